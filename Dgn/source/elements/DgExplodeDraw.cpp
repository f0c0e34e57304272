#include "DgExplodeDraw.h"

#include "DgDatabase.h"
#include "DgExplodeCollector.h"
#include "DgHostAppServices.h"
#include "OdGeMatrix3d.h"
#include "OdRxObjectImpl.h"

namespace
{
// The database says it is exploding for the time of the drawing, on every
// way out.
struct ExplodingMark
{
  explicit ExplodingMark(OdDgDatabase* db) : m_db(db && !db->isExploding() ? db : nullptr)
  {
    if (m_db)
      m_db->setExploding(true);
  }
  ~ExplodingMark()
  {
    if (m_db)
      m_db->setExploding(false);
  }
  OdDgDatabase* m_db;
};
} // namespace

std::size_t odDgExplodeThroughDrawing(const OdDgElement& element, OdDgObjectArray& pieces)
{
  OdDgObjectArray made;
  {
    ExplodingMark mark(element.database());
    OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
    collector.explodeElement(element, made);
  }
  pieces.insert(pieces.end(), made.begin(), made.end());
  return made.size();
}

void odDgNotifyTagsOfTransform(const OdDgElement& element, const OdGeMatrix3d& xform)
{
  OdDgDatabase* db = element.database();
  if (!db || db->activeTransactionCount() == 0 || !db->appServices() ||
      !db->appServices()->getNotifyTagAssociations())
    return;
  const std::vector<OdDgElementReactorPtr> reactors = element.getReactors();
  for (const OdDgElementReactorPtr& reactor : reactors)
    if (OdDgTagAssociationReactor* tags = dynamic_cast<OdDgTagAssociationReactor*>(reactor.get()))
      tags->elementTransformed(&element, xform);
}

// Graphic elements without an explosion of their own explode into what they
// draw; other elements (models, tables, settings) have nothing to explode.
void OdDgElement::explodeGeometry(OdDgObjectArray& pieces) const
{
  if (dynamic_cast<const OdDgGraphicsElement*>(this))
    odDgExplodeThroughDrawing(*this, pieces);
}

#include "elements/DgExplodeDraw.h"

#include "database/DgDatabase.h"
#include "elements/DgExplodeCollector.h"
#include "database/DgHostAppServices.h"
#include "OdGeMatrix3d.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"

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

OdResult odDgExplodeWithCollector(OdGiDrawDgnElementForExplode& collector, const OdDgElement& element,
                                   OdDgObjectArray& pieces)
{
  OdDgObjectArray made;
  OdResult r;
  {
    ExplodingMark mark(element.database());
    r = collector.explodeElement(element, made);
  }
  for (const OdRxObjectPtr& piece : made)
    if (OdDgElement* e = dynamic_cast<OdDgElement*>(piece.get()))
      if (!(e->elementId().database() && e->elementId().getHandle() != 0))
        e->setDatabase(element.database());
  pieces.insert(pieces.end(), made.begin(), made.end());
  return r;
}

std::size_t odDgExplodeThroughDrawing(const OdDgElement& element, OdDgObjectArray& pieces)
{
  const std::size_t before = pieces.size();
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  odDgExplodeWithCollector(collector, element, pieces);
  return pieces.size() - before;
}

void OdDgTextElement::explodeGeometry(OdDgObjectArray& pieces) const
{
  OdStaticRxObject<OdGiDrawDgnTextForExplodeGeometry> collector;
  odDgExplodeWithCollector(collector, *this, pieces);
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

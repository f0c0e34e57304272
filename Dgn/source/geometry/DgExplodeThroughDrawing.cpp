/*
 * Draws an element into an explode collector and hands the resulting pieces back to the caller's
 * array. The hook entry point puts a collector on the stack and passes it to the shared routine,
 * which marks the database as exploding for the length of the drawing, then gives loose pieces the
 * element's database and appends them.
 */
#include "geometry/DgExplodeThroughDrawing.h"

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "geometry/DgExplodeCollector.h"
#include "OdRxObjectImpl.h"

namespace
{
// The database says it is exploding for the time of the drawing, on every
// way out.
struct ExplodingMark
{
  // A database already exploding leaves `m_db` null, so a nested explosion does not clear the mark
  // its outer one still needs.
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
  // Gathered apart from `pieces`, so the loop below touches new pieces and not what the caller
  // already had there.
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
  // The array may already hold pieces, so the count is the growth: 3 before and 8 after gives 5.
  const std::size_t before = pieces.size();
  OdStaticRxObject<OdGiDrawDgnElementForExplodeGeometry> collector;
  odDgExplodeWithCollector(collector, element, pieces);
  return pieces.size() - before;
}

void odDgRegisterExplodeThroughDrawing()
{
  odDgElementHooks().explodeThroughDrawing = &odDgExplodeThroughDrawing;
}

/*
 * Keeps a pool of plot styles in which a style equal to one already held gets that one's id.
 * findPlotStyle compares the given style with the held ones through isEqual and, when none
 * matches, adds it under a new stub. The container owns the stubs, and its two lists grow
 * together: m_stubs for freeing them, m_ids for iterating. Ids handed out point to those stubs, so
 * they are good only while the container lives.
 */
#include "linkages/DgPlotStyleContainer.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "OdError.h"
#include "OdMutex.h"

namespace
{
// Only the field that the kind selects counts, so a leftover rgb value in a color of kind 0 makes
// no difference. Other kinds are equal by kind alone.
bool sameColor(const OdDgPlotStyleColor& a, const OdDgPlotStyleColor& b)
{
  if (a.kind != b.kind)
    return false;
  if (a.kind == 0)
    return a.index == b.index;
  if (a.kind == 1)
    return a.rgb == b.rgb;
  return true;
}

bool sameWeight(const OdDgPlotStyleWeight& a, const OdDgPlotStyleWeight& b)
{
  if (a.kind != b.kind || (a.kind == 0 && a.weight != b.weight))
    return false;
  // The width counts for every kind, also for kind 0: 0.25 and 0.2505 are alike, 0.25 and 0.252
  // are not.
  return std::fabs(a.width - b.width) <= 0.001;
}

bool sameLineWidth(const OdDgPsWeightWidth& a, const OdDgPsWeightWidth& b)
{
  // Nothing is converted: widths in different units differ even if they measure the same.
  return a.unit == b.unit && std::fabs(a.width - b.width) <= 0.001;
}

bool sameLineStyle(const OdDgPlotStyleLineStyle& a, const OdDgPlotStyleLineStyle& b)
{
  return a.name == b.name && std::fabs(a.scale - b.scale) <= 1e-6;
}

// One override of both: differing use flags differ; neither in use is
// alike; both in use compare their values.
template <class Same>
bool alike(bool useA, bool useB, Same same)
{
  if (useA != useB)
    return false;
  // The values are fetched only here, with the override in use on both sides; values left behind
  // by an unused override never count.
  return !useA || same();
}
} // namespace

// A property left out here would let two styles that differ only in it share one id. Because of
// the tolerances equality does not carry over: widths 0.2500 and 0.2508 match, as do 0.2508 and
// 0.2516, but 0.2500 and 0.2516 do not.
bool isEqual(const OdDgInternalPlotStyle& a, const OdDgInternalPlotStyle& b)
{
  const OdDgPlotStyleData& x = a.getPlotStyleData();
  const OdDgPlotStyleData& y = b.getPlotStyleData();
  return a.getColorPolicy() == b.getColorPolicy() &&
         alike(x.hasColorOverride(), y.hasColorOverride(), [&] { return sameColor(x.getColor(), y.getColor()); }) &&
         alike(x.hasOverride8(), y.hasOverride8(),
               [&] { return sameWeight(x.getOverride8Value(), y.getOverride8Value()); }) &&
         alike(a.getUseLineWidth(), b.getUseLineWidth(),
               [&] { return sameLineWidth(a.getLineWidth(), b.getLineWidth()); }) &&
         alike(x.hasOverride9(), y.hasOverride9(),
               [&] { return sameLineStyle(x.getOverride9Value(), y.getOverride9Value()); }) &&
         alike(x.hasFillStyleOverride(), y.hasFillStyleOverride(),
               [&] { return x.getFillStyle() == y.getFillStyle(); }) &&
         alike(x.hasEndStyleOverride(), y.hasEndStyleOverride(), [&] { return x.getEndStyle() == y.getEndStyle(); }) &&
         alike(x.hasJoinStyleOverride(), y.hasJoinStyleOverride(),
               [&] { return x.getJoinStyle() == y.getJoinStyle(); }) &&
         alike(x.hasScreeningOverride(), y.hasScreeningOverride(),
               [&] { return x.getScreening() == y.getScreening(); }) &&
         alike(x.hasTextOverride(), y.hasTextOverride(), [&] { return x.getTextOverride() == y.getTextOverride(); }) &&
         // The fill switch travels with the style as well: two styles that
         // fill differently do not print alike.
         x.getFillFlag() == y.getFillFlag() &&
         alike(x.hasFillColorOverride(), y.hasFillColorOverride(),
               [&] { return sameColor(x.getFillColor(), y.getFillColor()); });
}

OdDgPSTContainer::~OdDgPSTContainer()
{
  // The ids point to the stubs deleted below, so they go first.
  m_ids.clear();
  for (OdDgElementStub* stub : m_stubs)
  {
    // A style that something else still holds outlives the container
    // without an id.
    if (OdDgElement* style = dynamic_cast<OdDgElement*>(stub->object.get()))
      if (style->elementId().stub() == stub)
        style->setElementId(OdDgElementId());
    // Comes after the id is cleared, because dropping this reference may destroy the style. An id
    // that names another stub was left alone above.
    stub->object.release();
    delete stub;
  }
  m_stubs.clear();
}

OdDgElementIteratorPtr OdDgPSTContainer::newIterator() const
{
  // The iterator is given the address of the member list, so the container must outlive its use.
  return odDgCreateElementIterator(&m_ids, true, false);
}

// The first equal style wins, and the given one is then left unchanged. Otherwise the given object
// itself is kept, not a copy, so later changes to it change the pooled style. A null style gives a
// null id and adds nothing.
OdDgElementId OdDgPSTContainer::findPlotStyle(OdDgInternalPlotStyle* style, OdDgDatabase* database)
{
  if (!style)
    return OdDgElementId();
  for (OdDgElementIteratorPtr it = newIterator(); !it->done(); it->step(true, false))
  {
    const OdDgElementId id = it->item();
    OdDgElementPtr object = id.openObject();
    if (object.isNull())
      continue;
    OdDgInternalPlotStyle* held = dynamic_cast<OdDgInternalPlotStyle*>(object.get());
    if (!held)
      throw OdError(eNotThatKindOfClass);
    if (isEqual(*held, *style))
      return id;
  }
  // Only while other threads work on a database of the shared mode do two
  // lookups race for the lists.
  const bool lock = database && odRunningThreadCount() > 1 && database->getMultithreadingMode() == 2;
  // The condition was worked out once, so the unlock below matches this lock even if the thread
  // count changes in between.
  if (lock)
    database->mutexPool().lock(this);
  OdDgElementStub* stub = new OdDgElementStub;
  stub->object = style;
  const OdDgElementId id(stub);
  // The style must carry this stub's id, since the destructor compares the two before it clears
  // the id.
  style->setElementId(id);
  m_stubs.push_back(stub);
  m_ids.push_back(id);
  if (lock)
    database->mutexPool().unlock(this);
  return id;
}

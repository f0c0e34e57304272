// Recalculation of associative regions bounded by listed elements: the
// boundary elements' end points must chain into closed loops; each boundary
// gets a closed copy, the copies are ordered into loops, every loop becomes
// one closed element, and the result takes the place of the region's old
// area children with the fill the region had.
#include "elements/DgElement.h"
#include "elements/DgGsModelNotify.h"
#include "elements/DgNewObject.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElementCopy.h"
#include "elements/DgGradientFill.h"
#include "OdError.h"
#include "OdGeTol.h"
#include "geometry/DgArcElements.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
// Slack in radians around a full turn: a sweep of 6.2831853071 still counts as full (off by about
// 8e-11), 6.283185 does not (off by about 1.8e-7).
constexpr double kSweepTol = 1e-10;
// Cells nest; a walk deeper than any drawing holds stops.
constexpr int kMaxNesting = 64;

// Compares with the default tolerance of isEqualTo, so joints that are off by rounding still count
// as touching. Every closure and chaining decision below rests on this one test.
bool same(const OdGePoint3d& a, const OdGePoint3d& b) { return a.isEqualTo(b); }

// The symbology of `from` on `to` (colour, weight, style, class, level).
void copyProperties(OdDgGraphicsElement& to, const OdDgElement& from)
{
  to.setColorIndex(from.getColorIndex());
  to.setLineWeight(from.getLineWeight());
  to.setLineStyleEntryId(from.getLineStyleEntryId());
  to.setElementClass(from.getElementClass());
  to.setLevelEntryId(from.getLevelEntryId());
}

// What a new boundary or area element takes from the element it stands
// for: colour, level, style and weight (its class stays its own).
void takeProperties(OdDgGraphicsElement& to, const OdDgElement& from)
{
  if (const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(&from))
    to.setPropertiesFrom(*g, true);
}

std::vector<OdDgElementPtr> liveChildren(const OdDgElement& e)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : e.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    if (OdDgElementPtr c = id.openObject())
      out.push_back(c);
  }
  return out;
}

// Appends one start and one end per curve found, so both lists grow together and share an index.
// Cells and chains add nothing of their own, only what their components add, and an element with
// no curve in it leaves the lists as they were.
void collect(const OdDgElement* e, std::vector<OdGePoint3d>& starts, std::vector<OdGePoint3d>& ends, int depth)
{
  if (!e || !e->isKindOf(OdDgGraphicsElement::desc()) || depth > kMaxNesting)
    return;
  if (e->isKindOf(OdDgCellHeader3d::desc()) || e->isKindOf(OdDgCellHeader2d::desc()))
  {
    for (const OdDgElementPtr& c : liveChildren(*e))
      collect(c.get(), starts, ends, depth + 1);
    return;
  }
  if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(e))
  {
    // A chain is taken apart so that the closure test sees the joints between its members too, not
    // just its two outer ends.
    for (const OdDgElementPtr& m : chain->getMembers(true))
      collect(m.get(), starts, ends, depth + 1);
    return;
  }
  if (const OdDgCurveElement2d* c2 = dynamic_cast<const OdDgCurveElement2d*>(e))
  {
    OdGePoint2d s, t;
    c2->getStartPoint(s);
    c2->getEndPoint(t);
    // 2D points are lifted to z = 0 so that they can be compared in the same lists as 3D ones.
    starts.emplace_back(s.x, s.y, 0.0);
    ends.emplace_back(t.x, t.y, 0.0);
    return;
  }
  if (const OdDgCurveElement3d* c3 = dynamic_cast<const OdDgCurveElement3d*>(e))
  {
    OdGePoint3d s, t;
    c3->getStartPoint(s);
    c3->getEndPoint(t);
    starts.push_back(s);
    ends.push_back(t);
  }
}

// A copy outside any database; chains copy their members.
OdDgElementPtr copyOf(const OdDgElement& e)
{
  if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(&e))
  {
    // A new chain of the same class starts empty and receives copies of the members, made by this
    // same function, so nested chains are copied all the way down. The source's own members are
    // never added to the copy.
    OdSmartPtr<OdDgComplexCurve> c(dynamic_cast<OdDgComplexCurve*>(e.isA()->create().get()));
    if (c.isNull())
      throw OdError(eNotThatKindOfClass);
    for (const OdDgElementPtr& m : chain->getMembers(true))
      if (OdDgElementPtr mc = copyOf(*m))
        if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(mc.get()))
          c->add(g);
    copyProperties(*c, e);
    return OdDgElementPtr(c.get());
  }
  OdDgElementPtr c = OdDgElement::cast(e.isA()->create().get());
  if (c.isNull())
    throw OdError(eNotThatKindOfClass);
  odDgCopyElement(*c, &e);
  return c;
}

// The sign counts: a sweep of minus one full turn does not pass.
bool fullSweep(double s) { return std::fabs(s - kTwoPi) <= kSweepTol; }

void odDgReverseBoundaryCurve(OdDgElement* e)
{
  if (OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(e))
    c3->reverseCurve();
  else if (OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(e))
    c2->reverseCurve();
}

// Sorts the elements into head-to-tail chains. The three input lists share one index, and an
// unused element starts a chain that grows only at its end. An element that touches with its far
// end is reversed in place, which is why the caller passes copies and not the drawing's own
// boundaries. Example: A-B, C-B, C-A starts at A and reaches B, reverses the second to B-C, then
// takes C-A and is closed. True only when every element was used.
bool odDgBuildBoundaryLoops(std::vector<OdDgElementPtr>& elements, std::vector<std::vector<OdDgElementPtr>>& loops,
                const std::vector<OdGePoint3d>& starts, const std::vector<OdGePoint3d>& ends)
{
  const std::size_t n = elements.size();
  std::vector<bool> used(n, false);
  bool found = true;
  while (found && n > 0)
  {
    found = false;
    for (std::size_t p = 0; p < n; ++p)
    {
      if (used[p])
        continue;
      std::vector<OdDgElementPtr> chain{elements[p]};
      used[p] = true;
      const OdGePoint3d chainStart = starts[p];
      OdGePoint3d chainEnd = ends[p];
      // An element whose ends meet is a loop by itself and skips the search.
      bool closed = same(chainStart, chainEnd);
      while (!closed)
      {
        bool matched = false;
        for (std::size_t j = 0; j < n; ++j)
        {
          // Closed elements are passed over here, so a circle that happens to touch a joint stays
          // a loop of its own and is not drawn into this chain.
          if (used[j] || same(starts[j], ends[j]))
            continue;
          if (same(starts[j], chainEnd))
          {
            chain.push_back(elements[j]);
            chainEnd = ends[j];
          }
          else if (same(ends[j], chainEnd))
          {
            odDgReverseBoundaryCurve(elements[j].get());
            chain.push_back(elements[j]);
            // After the reversal the old start is the new free end. The starts and ends lists keep
            // the old direction, which does no harm because a used element is not looked up again.
            chainEnd = starts[j];
          }
          else
            continue;
          used[j] = true;
          matched = true;
          // The first match in list order wins and is not revisited, so where more than two ends
          // meet, the order of the elements decides the path.
          break;
        }
        if (!matched)
          break;
        closed = same(chainEnd, chainStart);
      }
      if (closed)
      {
        loops.push_back(chain);
        found = true;
      }
      else if (found)
        loops.push_back(chain);
    }
  }
  for (bool u : used)
    if (!u)
      return false;
  return true;
}

bool isLinear(const OdDgElement& e)
{
  return e.isKindOf(OdDgLine2d::desc()) || e.isKindOf(OdDgLine3d::desc()) || e.isKindOf(OdDgLineString2d::desc()) ||
         e.isKindOf(OdDgLineString3d::desc());
}

bool odDgIsLinearLoop(const std::vector<OdDgElementPtr>& loop)
{
  for (const OdDgElementPtr& e : loop)
    if (!isLinear(*e))
      return false;
  return true;
}

// Expects the elements in loop order and already turned head to tail, as odDgBuildBoundaryLoops
// leaves them. Lines A-B, B-C, C-A give A, B, C, A: each inner joint appears once, while the
// closing point stays at the end.
std::vector<OdGePoint3d> odDgLinearLoopToPoints(const std::vector<OdDgElementPtr>& loop)
{
  std::vector<OdGePoint3d> out;
  bool first = true;
  for (const OdDgElementPtr& e : loop)
  {
    std::vector<OdGePoint3d> stretch;
    if (const OdDgLine2d* l2 = dynamic_cast<const OdDgLine2d*>(e.get()))
    {
      stretch.emplace_back(l2->getStartPoint().x, l2->getStartPoint().y, 0.0);
      stretch.emplace_back(l2->getEndPoint().x, l2->getEndPoint().y, 0.0);
    }
    else if (const OdDgLine3d* l3 = dynamic_cast<const OdDgLine3d*>(e.get()))
    {
      stretch.push_back(l3->getStartPoint());
      stretch.push_back(l3->getEndPoint());
    }
    else if (const OdDgMultiVertex2d* m2 = dynamic_cast<const OdDgMultiVertex2d*>(e.get()))
    {
      for (OdUInt32 i = 0; i < m2->getVerticesCount(); ++i)
        stretch.emplace_back(m2->getVertexAt(i).x, m2->getVertexAt(i).y, 0.0);
    }
    else if (const OdDgMultiVertex3d* m3 = dynamic_cast<const OdDgMultiVertex3d*>(e.get()))
    {
      for (OdUInt32 i = 0; i < m3->getVerticesCount(); ++i)
        stretch.push_back(m3->getVertexAt(i));
    }
    // An element that yields fewer than two points adds no stretch.
    if (stretch.size() < 2)
      continue;
    // The first stretch is taken whole; the joint test below needs a last point in the output to
    // compare with.
    if (first)
    {
      out = stretch;
      first = false;
      continue;
    }
    // The shared joint would otherwise appear twice. When the two points do not meet, both are
    // kept and the outline runs straight between them.
    if (same(out.back(), stretch.front()))
      out.pop_back();
    out.insert(out.end(), stretch.begin(), stretch.end());
  }
  return out;
}

void setInvisible(OdDgGraphicsElement& e, bool on) { e.setInvisibleFlag(on, false); }
} // namespace

void odDgCollectBoundaryEndPoints(const OdDgElement* element, std::vector<OdGePoint3d>& starts,
                                  std::vector<OdGePoint3d>& ends)
{
  collect(element, starts, ends, 0);
}

// Works on the points alone and changes no element. From the first unmarked segment it follows
// touching ends, in either direction, until it is back at the start, then begins again with the
// next unmarked one. One chain that cannot get back makes the whole answer false, and so does an
// empty list.
bool odDgBoundaryChainsAreClosed(const std::vector<OdGePoint3d>& starts, const std::vector<OdGePoint3d>& ends)
{
  const std::size_t n = std::min(starts.size(), ends.size());
  if (n == 0)
    return false;
  std::vector<bool> marked(n, false);
  for (;;)
  {
    std::size_t i = 0;
    while (i < n && marked[i])
      ++i;
    if (i == n)
      return true;
    marked[i] = true;
    const OdGePoint3d chainStart = starts[i];
    OdGePoint3d chainEnd = ends[i];
    bool progress = true;
    while (progress && !same(chainEnd, chainStart))
    {
      progress = false;
      for (std::size_t j = 0; j < n; ++j)
      {
        if (marked[j])
          continue;
        if (same(starts[j], chainEnd))
          chainEnd = ends[j];
        else if (same(ends[j], chainEnd))
          chainEnd = starts[j];
        else
          continue;
        // Each segment is consumed once, so the search ends after at most n steps even when many
        // ends meet in one point.
        marked[j] = true;
        progress = true;
        break;
      }
    }
    if (!same(chainEnd, chainStart))
      return false;
  }
}

// Returns a new element for any non-null input, never the element itself, so callers may reverse
// or restyle the result. A full arc becomes an ellipse, a closed line string a shape and a closed
// complex string a complex shape; everything else, open curves included, comes back as a plain
// copy.
OdDgElementPtr odDgMakeClosedBoundaryElement(const OdDgElement* element)
{
  if (!element)
    return OdDgElementPtr();
  if (const OdDgArc3d* a3 = dynamic_cast<const OdDgArc3d*>(element))
    if (fullSweep(a3->getSweepAngle()))
    {
      OdSmartPtr<OdDgEllipse3d> e = odDgNewObject<OdDgEllipse3d>();
      e->setOrigin(a3->getOrigin());
      e->setRotation(a3->getRotation());
      e->setPrimaryAxis(a3->getPrimaryAxis());
      e->setSecondaryAxis(a3->getSecondaryAxis());
      takeProperties(*e, *element);
      return OdDgElementPtr(e.get());
    }
  if (const OdDgArc2d* a2 = dynamic_cast<const OdDgArc2d*>(element))
    if (fullSweep(a2->getSweepAngle()))
    {
      OdSmartPtr<OdDgEllipse2d> e = odDgNewObject<OdDgEllipse2d>();
      e->setOrigin(a2->getOrigin());
      e->setRotationAngle(a2->getRotationAngle());
      e->setPrimaryAxis(a2->getPrimaryAxis());
      e->setSecondaryAxis(a2->getSecondaryAxis());
      takeProperties(*e, *element);
      return OdDgElementPtr(e.get());
    }
  if (const OdDgLineString3d* s3 = dynamic_cast<const OdDgLineString3d*>(element))
  {
    const OdUInt32 n = s3->getVerticesCount();
    // At least three vertices are needed, so a string that only repeats one point is not made a
    // shape. For A, B, C, A all four vertices are carried over, the closing one included.
    if (n > 2 && same(s3->getVertexAt(0), s3->getVertexAt(n - 1)))
    {
      OdSmartPtr<OdDgShape3d> shape = odDgNewObject<OdDgShape3d>();
      for (OdUInt32 i = 0; i < n; ++i)
        shape->addVertex(s3->getVertexAt(i));
      takeProperties(*shape, *element);
      return OdDgElementPtr(shape.get());
    }
  }
  if (const OdDgLineString2d* s2 = dynamic_cast<const OdDgLineString2d*>(element))
  {
    const OdUInt32 n = s2->getVerticesCount();
    if (n > 2 && s2->getVertexAt(0).isEqualTo(s2->getVertexAt(n - 1)))
    {
      OdSmartPtr<OdDgShape2d> shape = odDgNewObject<OdDgShape2d>();
      for (OdUInt32 i = 0; i < n; ++i)
        shape->addVertex(s2->getVertexAt(i));
      takeProperties(*shape, *element);
      return OdDgElementPtr(shape.get());
    }
  }
  if (const OdDgComplexString* cs = dynamic_cast<const OdDgComplexString*>(element))
  {
    OdGePoint3d s, t;
    // Both end points must be obtained before they are compared; if either call fails, the string
    // is copied as it is.
    if (cs->getStartPoint(s) == eOk && cs->getEndPoint(t) == eOk && same(s, t))
    {
      OdSmartPtr<OdDgComplexShape> shape = odDgNewObject<OdDgComplexShape>();
      for (const OdDgElementPtr& m : cs->getMembers(true))
        if (OdDgElementPtr mc = copyOf(*m))
          if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(mc.get()))
            shape->add(g);
      takeProperties(*shape, *element);
      return OdDgElementPtr(shape.get());
    }
  }
  return copyOf(*element);
}

// Works in two stages. First everything is built from copies: boundaries, loops, closed areas and
// their fill, and any failure there returns false with the region's contents as they were. Only
// after the database check does it touch the region, replacing the old areas and marking it
// changed.
bool OdDgAssocRegionRecalculatePE::recalculateByElements(OdDgGraphicsElement* region,
                                                         const std::vector<OdDgElementId>& ids)
{
  if (!region)
    return false;
  const bool threeD = region->isKindOf(OdDgCellHeader3d::desc());
  if (!threeD && !region->isKindOf(OdDgCellHeader2d::desc()))
    return false;
  // The cast rests on the two class checks above, which leave only 2D and 3D cells.
  OdDgCellHeaderElement& cell = static_cast<OdDgCellHeaderElement&>(*region);
  OdDgDatabase* db = region->database();
  const OdDgElementId regionId = region->elementId();

  // Gather: the usable boundary elements, their components' end points for
  // the closure test, and each element's own ends for the loop builder.
  std::vector<OdDgElementPtr> boundaries;
  std::vector<OdGePoint3d> starts, ends, elementStarts, elementEnds;
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    std::vector<OdGePoint3d> s, t;
    odDgCollectBoundaryEndPoints(e.get(), s, t);
    // An element without a curve in it cannot take part in a loop.
    if (s.empty())
      continue;
    boundaries.push_back(e);
    starts.insert(starts.end(), s.begin(), s.end());
    ends.insert(ends.end(), t.begin(), t.end());
    // A cell or chain counts as one piece here, from the start of its first component to the end
    // of its last. These two lists and boundaries must stay in step, since the loop builder finds
    // an element's ends by its index.
    elementStarts.push_back(s.front());
    elementEnds.push_back(t.back());
  }
  if (!odDgBoundaryChainsAreClosed(starts, ends))
    return false;

  std::vector<OdDgElementPtr> converted;
  // One result per boundary, in the same order; dropping an entry here would shift the indices
  // against elementStarts and elementEnds.
  for (const OdDgElementPtr& b : boundaries)
    converted.push_back(odDgMakeClosedBoundaryElement(b.get()));

  std::vector<std::vector<OdDgElementPtr>> loops;
  if (!odDgBuildBoundaryLoops(converted, loops, elementStarts, elementEnds))
    return false;

  std::vector<OdSmartPtr<OdDgGraphicsElement>> results;
  for (const std::vector<OdDgElementPtr>& loop : loops)
  {
    // An element that forms a loop alone needs no joining: where it could be closed,
    // odDgMakeClosedBoundaryElement has already given it its closed form.
    if (loop.size() == 1)
    {
      results.push_back(OdSmartPtr<OdDgGraphicsElement>(dynamic_cast<OdDgGraphicsElement*>(loop.front().get())));
      continue;
    }
    if (odDgIsLinearLoop(loop))
    {
      const std::vector<OdGePoint3d> points = odDgLinearLoopToPoints(loop);
      // The kind of region, not that of the boundary lines, decides the kind of shape; in a 2D
      // region the z of the points is dropped.
      if (threeD)
      {
        OdSmartPtr<OdDgShape3d> shape = odDgNewObject<OdDgShape3d>();
        for (const OdGePoint3d& p : points)
          shape->addVertex(p);
        takeProperties(*shape, *loop.front());
        results.push_back(OdSmartPtr<OdDgGraphicsElement>(shape.get()));
      }
      else
      {
        OdSmartPtr<OdDgShape2d> shape = odDgNewObject<OdDgShape2d>();
        for (const OdGePoint3d& p : points)
          shape->addVertex(OdGePoint2d(p.x, p.y));
        takeProperties(*shape, *loop.front());
        results.push_back(OdSmartPtr<OdDgGraphicsElement>(shape.get()));
      }
      continue;
    }
    // A loop with at least one curved piece keeps its pieces as members, in loop order. The
    // symbology comes from the first of them, as for the shapes above.
    OdSmartPtr<OdDgComplexShape> shape = odDgNewObject<OdDgComplexShape>();
    for (const OdDgElementPtr& e : loop)
      if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(e.get()))
        shape->add(g);
    takeProperties(*shape, *loop.front());
    results.push_back(OdSmartPtr<OdDgGraphicsElement>(shape.get()));
  }
  // The cast for a single-element loop can give null, and one such result gives up the whole
  // recalculation before the region is changed.
  for (const OdSmartPtr<OdDgGraphicsElement>& r : results)
    if (r.isNull())
      return false;
  if (results.empty())
    return false;

  // The fill of the old area (the region's own when it has none).
  const std::vector<OdDgElementPtr> children = liveChildren(*region);
  OdUInt32 fillType = 0, fillColor = 0;
  OdDgGradientFill gradient;
  const OdDgElement* fillSource = children.empty() ? region : children.front().get();
  if (fillSource->isKindOf(OdDgGraphicsElement::desc()))
  {
    fillType = fillSource->getFillType();
    fillColor = fillSource->getFillColor();
    if (fillType == 2)
      gradient = fillSource->getGradient();
  }
  auto applyFill = [&](OdDgGraphicsElement& e) {
    if (fillType == 1)
      e.setFillColor(fillColor, true);
    else if (fillType == 2)
      e.setGradientFill(gradient);
  };

  OdSmartPtr<OdDgGraphicsElement> geometry;
  OdSmartPtr<OdDgCellHeaderElement> holder;
  if (results.size() == 1)
  {
    geometry = results.front();
    // The flag is cleared first because the copy may have brought it along from an invisible
    // boundary; it is set again below when there is no fill to show.
    setInvisible(*geometry, false);
    applyFill(*geometry);
    if (fillType != 1 && fillType != 2)
      setInvisible(*geometry, true);
  }
  else
  {
    if (threeD)
      holder = OdSmartPtr<OdDgCellHeaderElement>(odDgNewObject<OdDgCellHeader3d>().get());
    else
      holder = OdSmartPtr<OdDgCellHeaderElement>(odDgNewObject<OdDgCellHeader2d>().get());
    takeProperties(*holder, *region);
    // The cell that holds the areas sits on level 0; its areas keep theirs.
    holder->setLevelEntryId(0, false);
    setInvisible(*holder, fillType == 0);
    // Only the first loop's area receives the fill; the others are told apart by the property bit.
    // With three loops it is clear on the first and set on the second and third.
    applyFill(*results.front());
    for (std::size_t j = 0; j < results.size(); ++j)
    {
      setInvisible(*results[j], fillType == 0);
      results[j]->setPropertyBit15(j != 0);
    }
    // From here one area and a cell of areas are placed by the same code; holder stays null in the
    // single case, which the last step tests.
    geometry = OdSmartPtr<OdDgGraphicsElement>(holder.get());
  }

  // The new geometry takes the place of the old area. A region outside a
  // database has nowhere to put it.
  if (!db)
    return false;
  if (children.size() <= 1)
  {
    if (children.size() == 1)
    {
      // The new area takes over the old one's id, place, owner and
      // reactors: whatever names the area still reaches it.
      children.front()->handOverTo(geometry.get());
    }
    else
    {
      // The reactor is attached by element id, so the geometry joins the region first.
      cell.add(geometry.get());
      odDgAttachAssocRegionItemReactor(geometry->elementId(), regionId);
    }
  }
  else
  {
    for (const OdDgElementPtr& c : children)
    {
      // The reactor is taken off while the old area is still live; the erase follows.
      odDgDetachAssocRegionItemReactor(c->elementId(), regionId);
      c->erase(true);
    }
    cell.add(geometry.get());
    odDgAttachAssocRegionItemReactor(geometry->elementId(), regionId);
  }
  // The areas join the holder only once the holder has its own place in the region.
  if (!holder.isNull())
    for (const OdSmartPtr<OdDgGraphicsElement>& r : results)
      holder->add(r.get());
  region->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  region->setModified(true);
  odDgTellGsModelModified(region);
  return true;
}

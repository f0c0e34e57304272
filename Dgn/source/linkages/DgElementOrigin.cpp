/*
 * Reduces an element to one representative point, or to the closed outlines it bounds.
 * getElementOrigin tests the element against a fixed sequence of classes and reads a stored point
 * where there is one; chains, surfaces and solids go to extentsOrigin, which measures them and, if
 * that gives nothing valid, measures again with the tree's invisible flags cleared. The clear and
 * restore pair offers a similar step keyed by element ids: clear, measure, then restore with the
 * same two vectors, also after a failure. Outlines come from a separate recursive walk that stops
 * at closed curves. The recursive walks are bounded by kMaxDepth.
 */
#include "linkages/DgElementOrigin.h"

#include <cmath>
#include <functional>

#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterHeaderElements.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgOwnRecordElements.h"
#include "tags/DgTagElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "cells/DgSharedCellElements.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "linkages/DgElementAnchorPoint.h"

namespace
{
// Owner chains in files nest a few levels; a chain deeper than this loops.
constexpr int kMaxDepth = 64;

OdGePoint3d flat(const OdGePoint2d& p)
{
  return OdGePoint3d(p.x, p.y, 0.0);
}

// The element and its descendants, parent before children.
void walkTree(OdDgElement* element, int depth, const std::function<void(OdDgElement&)>& visit)
{
  // The root has depth 0, so depths 0 to 64 are visited and depth 65 is cut off. A child that did
  // not open arrives here as null and ends its branch.
  if (!element || depth > kMaxDepth)
    return;
  visit(*element);
  OdDgElementIteratorPtr it = element->newChildIterator();
  if (it.isNull())
    return;
  for (; !it->done(); it->step())
  {
    // The smart pointer holds the child for this step of the loop; a visitor that needs the
    // element later must take its own reference.
    OdDgElementPtr child = it->item().openObject();
    walkTree(child.get(), depth + 1, visit);
  }
}

// Sets the invisible bit of one record as the file would hold it: no write
// check, no undo, no "modified" left behind. The record flags (open mode,
// modified, graphics changed) are put back as they were.
void setRecordInvisible(OdDgGraphicsElement& g, bool invisible)
{
  // Taken before anything is touched, because both the open mode and the marks left by the setter
  // have to be undone from this copy.
  const OdUInt16 flags = g.recordFlags();
  OdDgDatabase* db = g.database();
  // The former state is remembered rather than assumed off, so a caller that has already suspended
  // undo recording still finds it suspended afterwards. An element without a database skips this.
  const bool suspended = db ? db->isUndoRecordingSuspended() : false;
  if (db)
    db->setUndoRecordingSuspended(true);
  try
  {
    // Raised by hand so that the record passes as open for writing while the setter runs; the
    // element is not really reopened.
    g.setRecordFlags(OdDgRecordFlags::kOpenForWrite, true);
    g.subSetInvisibleFlag(invisible, false);
  }
  catch (...)
  {
    // Two calls are needed because one call either sets or clears the bits it is given: first all
    // 16 are cleared, then the saved ones are set. Without the first call, bits raised since the
    // copy would remain.
    g.setRecordFlags(0xFFFF, false);
    g.setRecordFlags(flags, true);
    if (db)
      db->setUndoRecordingSuspended(suspended);
    throw;
  }
  g.setRecordFlags(0xFFFF, false);
  g.setRecordFlags(flags, true);
  if (db)
    db->setUndoRecordingSuspended(suspended);
}

// The low corner of the extents; invisible parts (which give no extents)
// are made visible for the measurement and hidden again afterwards.
OdGePoint3d extentsOrigin(OdDgElement& element, const OdGePoint3d& defaultPoint)
{
  // The plain measurement comes first, so a tree with valid extents is answered without touching a
  // flag.
  OdGeExtents3d ext;
  if (element.getGeomExtents(ext) == eOk && ext.isValidExtents())
    return ext.minPoint();
  if (!element.isKindOf(OdDgGraphicsElement::desc()))
    throw OdError(eNotThatKindOfClass);

  // Each element is held by the walk's own reference until its flag is
  // back.
  struct Saved
  {
    OdDgElementPtr element;
    bool invisible;
  };
  std::vector<Saved> saved;
  try
  {
    // The walk only records; no flag changes until it is complete. If memory runs out here, the
    // tree is still as it was and there is nothing to restore. Children that are not graphic
    // elements are not saved, but their own children are still visited.
    walkTree(&element, 0, [&](OdDgElement& e) {
      OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(&e);
      if (g)
        saved.push_back({OdDgElementPtr(&e), g->getInvisibleFlag()});
    });
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  // The static_cast holds because the walk saved an element only after its dynamic_cast to the
  // graphic class succeeded.
  for (Saved& s : saved)
    setRecordInvisible(static_cast<OdDgGraphicsElement&>(*s.element), false);
  // Gives back the individual saved values, not one common value, since a tree can mix visible and
  // invisible parts.
  const auto restore = [&] {
    for (const Saved& s : saved)
      setRecordInvisible(static_cast<OdDgGraphicsElement&>(*s.element), s.invisible);
  };
  OdGeExtents3d again;
  OdResult r = eOk;
  try
  {
    r = element.getGeomExtents(again);
  }
  catch (...)
  {
    restore();
    throw;
  }
  // The flags go back before the result is judged, so both returns below leave the tree as it was
  // found.
  restore();
  if (r == eOk && again.isValidExtents())
    return again.minPoint();
  return defaultPoint;
}

// This overload and the next let bsplineOrigin serve 2D and 3D curves with one body: the point
// type picks the z value at compile time.
double zOf(const OdGePoint2d&)
{
  return 0.0;
}

double zOf(const OdGePoint3d& p)
{
  return p.z;
}

// Closed curves answer the low corner of their extents, open fit-point
// curves their first fit point, other open curves their first pole.
template <class Point, class Curve>
OdGePoint3d bsplineOrigin(const Curve& c, const OdGePoint3d& defaultPoint)
{
  Point p;
  // Closure is tested before the kind of curve, so a closed fit-point curve is answered by its
  // extents and not by its first fit point.
  if (c.getClosedFlag())
  {
    OdGeExtents3d ext;
    // Measured once, without the visibility step of extentsOrigin: a closed curve with no valid
    // extents gives defaultPoint.
    if (c.getGeomExtents(ext) == eOk && ext.isValidExtents())
      return ext.minPoint();
    return defaultPoint;
  }
  if (c.isInterpolationCurve())
  {
    if (c.numFitPoints() > 0 && c.getFitPointAt(0, p) == eOk)
      return OdGePoint3d(p.x, p.y, zOf(p));
    return defaultPoint;
  }
  if (c.numControlPoints() > 0 && c.getControlPointAt(0, p) == eOk)
    return OdGePoint3d(p.x, p.y, zOf(p));
  return defaultPoint;
}
} // namespace

// The casts run from stored points to measured extents, and the first match returns even when it
// has nothing to give: a line string with no vertices yields defaultPoint and is not tried against
// later classes.
OdGePoint3d getElementOrigin(const OdDgElementPtr& element, const OdGePoint3d& defaultPoint)
{
  OdDgElement* e = element.get();
  if (!e)
    return defaultPoint;
  // The order is the table's: a class derived from two listed ones takes
  // the first row it matches.
  if (const OdDgLine2d* l = dynamic_cast<const OdDgLine2d*>(e))
    return flat(l->getStartPoint());
  if (const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(e))
    return l->getStartPoint();
  if (const OdDgMultiVertex2d* m = dynamic_cast<const OdDgMultiVertex2d*>(e))
    return m->getVerticesCount() > 0 ? flat(m->getVertexAt(0)) : defaultPoint;
  if (const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(e))
    return m->getVerticesCount() > 0 ? m->getVertexAt(0) : defaultPoint;
  if (const OdDgBSplineCurve2d* c = dynamic_cast<const OdDgBSplineCurve2d*>(e))
    return bsplineOrigin<OdGePoint2d>(*c, defaultPoint);
  if (const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(e))
    return bsplineOrigin<OdGePoint3d>(*c, defaultPoint);
  OdGePoint3d placed;
  // Arcs, ellipses, texts, text nodes, cells and shared cell references are answered here by the
  // helper shared with the anchor point, so both agree on where such an element is placed.
  if (odDgGetPlacedOrigin(e, placed))
    return placed;
  if (const OdDgTagElement* t = dynamic_cast<const OdDgTagElement*>(e))
    return t->getOrigin();
  if (const OdDgDimension* d = dynamic_cast<const OdDgDimension*>(e))
    return d->getPointsCount() > 0 ? d->getPoint(0).getPoint() : defaultPoint;
  if (const OdDgRasterHeader2d* r = dynamic_cast<const OdDgRasterHeader2d*>(e))
  {
    const OdGePoint3d o = r->getOrigin();
    // The 2D header hands out a 3D point; its z is dropped to keep the rule that 2D answers have z
    // = 0.
    return OdGePoint3d(o.x, o.y, 0.0);
  }
  if (const OdDgRasterHeader3d* r = dynamic_cast<const OdDgRasterHeader3d*>(e))
    return r->getOrigin();
  if (const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(e))
  {
    // A frame stands where the image of its attachment begins.
    const OdDgElementId attachmentId = frame->getRasterReferenceId();
    // A frame with no attachment id, or whose attachment cannot be opened, falls back to
    // defaultPoint; an id that opens an element of another class is treated as an error instead.
    if (attachmentId.isNull())
      return defaultPoint;
    OdDgElementPtr opened = attachmentId.openObject();
    if (opened.isNull())
      return defaultPoint;
    const OdDgRasterAttachmentHeader* attachment = dynamic_cast<const OdDgRasterAttachmentHeader*>(opened.get());
    if (!attachment)
      throw OdError(eNotThatKindOfClass);
    OdGePoint3d origin;
    // getOrientation delivers the two axes along with the origin; they are not used here.
    OdGeVector3d u, v;
    attachment->getOrientation(origin, u, v);
    return origin;
  }
  if (const OdDgMultiline* m = dynamic_cast<const OdDgMultiline*>(e))
  {
    OdDgMultilinePoint p;
    if (m->getPointsCount() > 0 && m->getPoint(0, p) == eOk)
      return p.point;
    return defaultPoint;
  }
  // These classes are answered by the low corner of their extents. This is the branch that may
  // change invisible flags for a while, although the function otherwise only reads.
  if (e->isKindOf(OdDgComplexShape::desc()) || e->isKindOf(OdDgComplexString::desc()) ||
      e->isKindOf(OdDgCone::desc()) || e->isKindOf(OdDgMesh::desc()) || e->isKindOf(OdDgBSplineSurface::desc()) ||
      e->isKindOf(OdDgSolid::desc()) || e->isKindOf(OdDgSurface::desc()))
    return extentsOrigin(*e, defaultPoint);
  return defaultPoint;
}

void OdDgElementOutlineCollector::addElement(const OdDgElement* element, double deviation)
{
  add(element, deviation, 0);
}

void OdDgElementOutlineCollector::add(const OdDgElement* element, double deviation, int depth)
{
  if (!element || depth > kMaxDepth)
    return;
  // Zero stands for the fine default, so a negative, NaN or infinite deviation becomes 0. The
  // recursion below passes the raw value on and it is normalised again at the next level.
  const double tol = std::isfinite(deviation) && deviation > 0.0 ? deviation : 0.0;
  bool closed = element->isKindOf(OdDgShape2d::desc()) || element->isKindOf(OdDgShape3d::desc()) ||
                element->isKindOf(OdDgComplexShape::desc()) || element->isKindOf(OdDgEllipse2d::desc()) ||
                element->isKindOf(OdDgEllipse3d::desc());
  // For B-spline curves the class does not tell whether they close, so their own flag decides.
  if (const OdDgBSplineCurve2d* c2 = dynamic_cast<const OdDgBSplineCurve2d*>(element))
    closed = c2->getClosedFlag();
  else if (const OdDgBSplineCurve3d* c3 = dynamic_cast<const OdDgBSplineCurve3d*>(element))
    closed = c3->getClosedFlag();
  if (closed)
  {
    std::vector<OdGePoint3d> points;
    // Fewer than three points cannot bound an area, so such a stroke adds no outline.
    if (odDgStrokeCurveElement(element, tol, points) && points.size() >= 3)
      m_outlines.push_back(std::move(points));
    // Returns even when stroking failed: the components of a complex shape are parts of its one
    // boundary and are not searched for outlines of their own.
    return;
  }
  // Chains that do not close, and elements of no curve kind: their
  // components may bound areas (cells, text nodes, grouped holes).
  if (element->isKindOf(OdDgComplexString::desc()))
    return;
  // Open B-spline curves and simple open elements also get here; they add something only if they
  // have closed children.
  OdDgElementIteratorPtr it = element->newChildIterator();
  if (it.isNull())
    return;
  for (; !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    add(child.get(), deviation, depth + 1);
  }
}

bool getElementOutline(const OdDgElementPtr& element, std::vector<OdGePoint3d>& outline, double deviation)
{
  if (element.isNull() || !element->isKindOf(OdDgGraphicsElement::desc()))
    return false;
  OdDgElementOutlineCollector collector;
  collector.addElement(element.get(), deviation);
  if (collector.outlines().empty())
    return false;
  // Outlines are gathered depth first in child order, so the front one is the first met in the
  // tree, not the largest. The caller's vector is written only at this point, after success is
  // certain.
  outline = collector.outlines().front();
  return true;
}

namespace
{
constexpr OdUInt32 kTypeCellHeader = 2;
constexpr OdUInt32 kTypeComplexShape = 14;

// The members a measurement enters: those of cell headers and complex
// shapes only.
void forEachPatternMember(OdDgElement& element, int depth, const std::function<void(OdDgElement&, int)>& visit)
{
  // Both the clearing and the restoring walk take their members from here, so they visit the same
  // elements in the same order as long as the tree is unchanged between them.
  const OdUInt32 type = element.getElementType();
  if (type != kTypeCellHeader && type != kTypeComplexShape)
    return;
  OdDgElementIteratorPtr it = element.newChildIterator();
  if (it.isNull())
    return;
  for (; !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    if (!child.isNull())
      visit(*child, depth + 1);
  }
}

void clearBit7(OdDgElement& element, int depth, std::vector<OdDgElementId>& ids, std::vector<OdUInt8>& flags)
{
  if (depth > kMaxDepth)
    return;
  // A member that is not a graphic element stops the whole walk with an error. The elements
  // handled before it are already cleared and listed, so the caller can still restore them.
  OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(&element);
  if (!g)
    throw OdError(eNotThatKindOfClass);
  // The flag goes first: when memory runs out between the two, no id is
  // left without its flag for the restore.
  flags.push_back(g->getInvisibleFlag() ? 0x80 : 0);
  ids.push_back(element.elementId());
  // Cleared only after flag and id are both stored; if either push_back throws, this element still
  // has its own bit.
  setRecordInvisible(*g, false);
  forEachPatternMember(element, depth,
                       [&](OdDgElement& child, int d) { clearBit7(child, d, ids, flags); });
}

void restoreBit7(OdDgElement& element, int depth, const std::vector<OdDgElementId>& ids,
                 const std::vector<OdUInt8>& flags)
{
  if (depth > kMaxDepth)
    return;
  if (!ids.empty())
  {
    const OdDgElementId id = element.elementId();
    // The first match must win. If an element is met twice, the first visit saves 0x80 and clears
    // the bit, so the second saves 0; taking the later entry would leave the element visible.
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      if (ids[i] != id)
        continue;
      if (i >= flags.size())
        throw OdError(eInvalidIndex);
      if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(&element))
        setRecordInvisible(*g, flags[i] != 0);
      break;
    }
  }
  // Members are entered even when their owner is not listed, which lets a partly filled list from
  // a failed clearing be put back.
  forEachPatternMember(element, depth, [&](OdDgElement& child, int d) { restoreBit7(child, d, ids, flags); });
}
} // namespace

void clearTreePropertyBit7(OdDgElement& element, std::vector<OdDgElementId>& ids, std::vector<OdUInt8>& flags)
{
  try
  {
    // The vectors belong to the caller and keep what was appended before an exception; that is
    // what a restore after a failure works from.
    clearBit7(element, 0, ids, flags);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void restoreTreePropertyBit7(OdDgElement& element, const std::vector<OdDgElementId>& ids,
                             const std::vector<OdUInt8>& flags)
{
  restoreBit7(element, 0, ids, flags);
}

// Unlike extentsOrigin, this enters the members of cell headers and complex shapes only, and
// remembers elements by id instead of holding references to them.
OdGePoint3d odDgExtentsOriginMeasuredVisible(OdDgElement& element, const OdGePoint3d& defaultPoint)
{
  OdGeExtents3d ext;
  if (element.getGeomExtents(ext) == eOk && ext.isValidExtents())
    return ext.minPoint();
  if (!element.isKindOf(OdDgGraphicsElement::desc()))
    throw OdError(eNotThatKindOfClass);
  // Declared outside the try block so that the handler can see how far the clearing got.
  std::vector<OdDgElementId> ids;
  std::vector<OdUInt8> flags;
  OdGeExtents3d again;
  OdResult r = eOk;
  try
  {
    clearTreePropertyBit7(element, ids, flags);
    r = element.getGeomExtents(again);
  }
  catch (...)
  {
    // What was cleared before the failure is put back.
    restoreTreePropertyBit7(element, ids, flags);
    throw;
  }
  restoreTreePropertyBit7(element, ids, flags);
  if (r == eOk && again.isValidExtents())
    return again.minPoint();
  return defaultPoint;
}

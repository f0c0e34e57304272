// One lightweight polyline from a chain of DGN elements or geometric
// curves: straight pieces are vertices, circular arcs bulges, other curves
// sample points within the chain's tolerance, all in the plane the chain
// lies in.
#include "polylines/DgnChainPolylines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeExtents3d.h"
#include "OdGeInterval.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePolyline3d.h"
#include "curves/DgnCurveGeometry.h"
#include "curves/DgnImportedEntities.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "protocol/OdDgnImportPE.h"
#include "registry/DgnCreatedObjects.h"
#include "storage/DgElementIterator.h"
#include "symbology/DgnElementSymbology.h"
#include "extensions/DgContainerIterators.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958647692;
// The chain tolerance is this part of its extents' diagonal.
constexpr double kExtentsParts = 500.0;
// The tolerance of chains without extents and of profiles.
constexpr double kFallbackTolerance = 1e-6;
// Explosions of curve elements that yield curves again are not followed
// further than this.
constexpr int kMaxExplodeDepth = 1;
// Chains nested in chains are followed this deep at most.
constexpr int kMaxNestedChains = 8;

// Joints are judged by the import's zero test, not by the chain's sampling tolerance: a gap
// smaller than that tolerance but not zero still counts as a gap and keeps both its vertices.
bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b)
{
  return isImportZero(a.distanceTo(b));
}

// Adds the samples behind whatever the list already holds. A curve without bounds at both ends
// adds nothing, so its piece stays short of two points and buildPolylineSegment refuses it.
void appendSamples(const OdGeCurve3d& curve, double tolerance, OdGePoint3dArray& points)
{
  OdGeInterval interval;
  curve.getInterval(interval);
  if (!interval.isBounded())
    return;
  OdGeDoubleArray params;
  OdGePoint3dArray samples;
  curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), tolerance, samples, params);
  for (const OdGePoint3d& p : samples)
    points.push_back(p);
}

// The vertices read once: asked one by one, each answer checks the whole
// record again.
void appendVertices(const OdDgGraphicsElement* element, OdGePoint3dArray& points)
{
  std::vector<OdGePoint3d> vertices;
  bool flat = false;
  if (const OdDgMultiVertex2d* v2 = OdDgMultiVertex2d::cast(element))
  {
    vertices = v2->getVertices3d();
    flat = true;
  }
  else if (const OdDgMultiVertex3d* v3 = OdDgMultiVertex3d::cast(element))
    vertices = v3->getVertices3d();
  points.reserve(points.size() + static_cast<unsigned>(vertices.size()));
  // Vertices of a 2D element get z = 0 whatever their stored z is, so that all flat members share
  // one plane.
  for (const OdGePoint3d& p : vertices)
    points.push_back(flat ? OdGePoint3d(p.x, p.y, 0.0) : p);
}

// A circular arc of the chain as one bulge: its ends, its middle point and
// tan(sweep / 4) about the curve's own normal, which also tells which way
// round it runs.
void setArcSegment(const OdGeEllipArc3d& arc, PolylineSegment& segment)
{
  // The sweep keeps its sign, so an arc running backwards gets a negative bulge. A half circle has
  // sweep pi and bulge tan(pi / 4) = 1, a quarter circle tan(pi / 8), about 0.414.
  const double sweep = arc.endAng() - arc.startAng();
  segment.points.push_back(arc.startPoint());
  segment.points.push_back(arc.endPoint());
  segment.midPoint = arc.evalPoint(arc.startAng() + 0.5 * sweep);
  segment.bulge = std::tan(sweep * 0.25);
  segment.normal = arc.normal();
  if (!segment.normal.isZeroLength())
    segment.normal.normalize();
}

// Chooses between one bulge and samples. Only a circular arc that is neither empty nor a full turn
// can be a bulge: for a sweep of 2 pi the bulge would be tan(pi / 2), which has no finite value,
// and both ends would coincide. Ellipses and full circles are sampled instead. The axes are
// compared by size, so a negative axis does not make a circle look elliptic.
void arcSegment(const OdGeEllipArc3d& curve, double primary, double secondary, double sweep, double tolerance,
                PolylineSegment& segment)
{
  const bool circular = isImportZero(std::fabs(primary) - std::fabs(secondary));
  if (circular && !isImportZero(std::fabs(sweep) - kTwoPi) && !isImportZero(sweep))
    setArcSegment(curve, segment);
  else
    appendSamples(curve, tolerance, segment.points);
}

// Samples the curve's own geometry where it has one; otherwise explodes the element and lets the
// first piece stand for it, built by buildPolylineSegment like any other member. Returns false
// when neither way gives a usable piece.
bool curveSegment(const OdDgGraphicsElement* child, PolylineSegment& segment, double tolerance, int depth)
{
  OdGeNurbCurve3d geometry;
  bool found = false;
  if (const OdDgCurve2d* c2 = OdDgCurve2d::cast(child))
    found = c2->getCurveGeometry(geometry);
  else if (const OdDgCurve3d* c3 = OdDgCurve3d::cast(child))
    found = c3->getCurveGeometry(geometry);
  if (found)
  {
    appendSamples(geometry, tolerance, segment.points);
    return true;
  }
  if (depth >= kMaxExplodeDepth)
    return false;
  OdDgObjectArray pieces;
  if (child->explode(pieces) != eOk || pieces.empty())
    return false;
  const OdDgGraphicsElement* first = OdDgGraphicsElement::cast(pieces.front().get());
  if (!first)
    throw OdError(eNotThatKindOfClass);
  // A piece of the same type would come back here through buildPolylineSegment, which starts again
  // at depth 0; refusing it now is what ends the recursion.
  if (first->getElementType() == 11)
    return false;
  PolylineSegment piece;
  if (!buildPolylineSegment(first, piece, tolerance))
    return false;
  // The piece was built with its own element id. The id of the chain's member is put back before
  // the copy, because the vertex range is later registered under that id.
  piece.element = segment.element;
  segment = piece;
  return true;
}

// A break vertex of a line string, or anything the drawing cannot hold.
bool isDisconnect(const OdGePoint3d& p)
{
  return !isConvertiblePoint(p);
}

// Finds the two ends of a converted curve from its stored data, by kind. False means the ends are
// unknown, and the caller then treats the curve as not closing.
bool curveEnds(const OdDbCurve* curve, OdGePoint3d& start, OdGePoint3d& end)
{
  if (const OdDbLine* line = OdDbLine::cast(curve))
  {
    start = line->startPoint();
    end = line->endPoint();
    return true;
  }
  if (const OdDbArc* arc = OdDbArc::cast(curve))
  {
    start = arc->startPoint();
    end = arc->endPoint();
    return true;
  }
  if (const OdDbEllipse* ellipse = OdDbEllipse::cast(curve))
  {
    // The angles are parameters of the ellipse, not directions: t = 0 gives the end of the major
    // axis and t = pi / 2 the end of the minor axis, both measured from the centre.
    auto at = [ellipse](double t) {
      return ellipse->center() + ellipse->majorAxis() * std::cos(t) + ellipse->minorAxis() * std::sin(t);
    };
    start = at(ellipse->startAngle());
    end = at(ellipse->endAngle());
    return true;
  }
  if (const OdDbPolyline* polyline = OdDbPolyline::cast(curve))
  {
    if (polyline->numVerts() == 0)
      return false;
    polyline->getPointAt(0, start);
    polyline->getPointAt(polyline->numVerts() - 1, end);
    return true;
  }
  if (const OdDbPolylineBase* old = OdDbPolylineBase::cast(curve))
  {
    // These polylines keep their vertices as objects of their own, so the first and the last must
    // be opened to read their positions.
    const OdDbObjectIdArray vertices = old->vertexIds();
    if (vertices.isEmpty())
      return false;
    OdDbVertexPtr first = OdDbVertex::cast(vertices.first().openObject().get());
    OdDbVertexPtr last = OdDbVertex::cast(vertices.last().openObject().get());
    if (first.isNull() || last.isNull())
      return false;
    start = first->position();
    end = last->position();
    return true;
  }
  if (const OdDbSpline* spline = OdDbSpline::cast(curve))
  {
    // Fit points are asked first because the spline passes through them; control points serve only
    // when there are none.
    const int n = spline->numFitPoints();
    if (n > 0)
      return spline->getFitPointAt(0, start) == eOk && spline->getFitPointAt(n - 1, end) == eOk;
    const int m = spline->numControlPoints();
    return m > 0 && spline->getControlPointAt(0, start) == eOk && spline->getControlPointAt(m - 1, end) == eOk;
  }
  return false;
}

// The single member converted by its own importer stands for the chain
// when it closes; anything else it made goes again.
bool keepSingleMemberConversion(const OdDgGraphicsElement* element, const OdDgGraphicsElement* child,
                                OdDbBlockTableRecord* owner, OdDbEntityPtr& result)
{
  OdRxObjectPtr protocol(child->queryX(OdDgnImportPE::desc()), kOdRxAttach);
  OdDgnImportPE* importer = static_cast<OdDgnImportPE*>(protocol.get());
  if (!importer)
    return false;
  ImportedEntities added;
  // The watch starts before the importer runs. Each early return below leaves without keep(),
  // which is what takes the conversion back.
  added.watch(owner);
  importer->convertElement(const_cast<OdDgGraphicsElement*>(child), owner);
  // The importer returns nothing, so its result is looked up in the registry under the member's
  // id. Whatever is found there counts only if it is a curve.
  const OdDbObjectId id = findCreatedObject(child->elementId());
  OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
  OdDbCurve* curve = OdDbCurve::cast(entity.get());
  if (!curve)
    return false;
  OdGePoint3d start, end;
  bool closes = curve->isClosed();
  if (!closes && curveEnds(curve, start, end))
    closes = start.isEqualTo(end);
  if (!closes)
    return false;
  // A polyline whose ends merely meet gets its closed flag set; curves of other kinds stay as
  // their importer made them.
  if (OdDbPolyline* polyline = OdDbPolyline::cast(curve))
    polyline->setClosed(true);
  // The member was drawn with its own symbology; the chain's replaces it, since the entity now
  // stands for the whole chain.
  applyElementSymbology(element, entity);
  added.keep();
  result = entity;
  return true;
}

// Scales the sampling to the size of the chain: extents of 30 by 40 have a diagonal of 50 and give
// a tolerance of 0.1.
double chainTolerance(const OdDgGraphicsElement* element)
{
  OdGeExtents3d extents;
  element->getExtentsWithoutDrawing(extents);
  if (!extents.isValidExtents())
    return kFallbackTolerance;
  const double t = (extents.maxPoint() - extents.minPoint()).length() / kExtentsParts;
  // A chain of one point, or one too large for its diagonal, still gets a
  // tolerance the sampling can work with.
  if (!(t > 0.0) || !std::isfinite(t))
    return kFallbackTolerance;
  return t;
}

// The pieces of the members in order. A member that is a chain itself
// stands for its own members: leaving it out would cut the outline.
void collectSegments(OdDgElementIterator* children, double tolerance, PolylineSegmentArray& chain, int depth)
{
  // Members that are not graphics, or that give no usable piece, are passed over without failing
  // the chain. The pieces on either side of such a gap end up joined by a straight span.
  for (; children && !children->done(); children->step())
  {
    OdDgElementPtr child = children->item().openObject();
    const OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(child.get());
    if (!graphics)
      continue;
    if (const OdDgComplexCurve* nested = OdDgComplexCurve::cast(graphics))
    {
      // The limit bounds the recursion; a chain nested deeper than this contributes no pieces.
      if (depth < kMaxNestedChains)
      {
        OdDgElementIteratorPtr members = nested->createIterator(true, true);
        collectSegments(members.get(), tolerance, chain, depth + 1);
      }
      continue;
    }
    PolylineSegment segment;
    if (buildPolylineSegment(graphics, segment, tolerance))
      chain.push_back(std::move(segment));
  }
}

// Turns world points into the plane's own axes: x and y lie in the plane and z is the distance
// from the origin along the normal. Points of one plane therefore share one z, which becomes the
// polyline's elevation.
OdGeMatrix3d planeMatrix(const OdGeVector3d& normal)
{
  return OdGeMatrix3d::worldToPlane(normal);
}

// The points of all pieces of a chain.
std::size_t pointCountOf(const PolylineSegmentArray& chain)
{
  std::size_t count = 0;
  for (const PolylineSegment& segment : chain)
    count += segment.points.size();
  return count;
}

// Room for every vertex of the chain at once: each piece asking for just
// its own would copy the vertices gathered so far once a piece.
void reserveVertices(const PolylineSegmentArray& chain, PolylineVertices& vertices)
{
  // This is an upper bound, as joints shared by two pieces are later merged into one vertex.
  const std::size_t count = pointCountOf(chain);
  vertices.points.reserve(static_cast<unsigned>(count));
  vertices.bulges.reserve(static_cast<unsigned>(count));
}
} // namespace

// Fills the segment from one member, chosen by element type. Points are appended and never
// cleared, so the segment has to come in empty. The return values of the helpers are not needed: a
// member counts as a piece when it ends up with at least two points.
bool buildPolylineSegment(const OdDgGraphicsElement* child, PolylineSegment& segment, double tolerance)
{
  if (!child)
    return false;
  segment.element = child->elementId();
  segment.bulge = 0.0;
  switch (child->getElementType())
  {
  case 3:
    if (const OdDgLine2d* l2 = OdDgLine2d::cast(child))
    {
      const OdGePoint2d s = l2->getStartPoint(), e = l2->getEndPoint();
      segment.points.push_back(OdGePoint3d(s.x, s.y, 0.0));
      segment.points.push_back(OdGePoint3d(e.x, e.y, 0.0));
      return true;
    }
    if (const OdDgLine3d* l3 = OdDgLine3d::cast(child))
    {
      segment.points.push_back(l3->getStartPoint());
      segment.points.push_back(l3->getEndPoint());
    }
    break;
  case 4:
    // This mark lets importComplexChainAsPolyline tell breaks in such a member, which a closed
    // chain may pass over, from bad points in other members, which refuse the chain.
    segment.kind = 1;
    appendVertices(child, segment.points);
    break;
  case 6:
  case 22:
    appendVertices(child, segment.points);
    break;
  case 16:
    if (const OdDgArc2d* a2 = OdDgArc2d::cast(child))
      arcSegment(a2->getRecordEllipArc(), a2->getPrimaryAxis(), a2->getSecondaryAxis(), a2->getSweepAngle(),
                 tolerance, segment);
    else if (const OdDgArc3d* a3 = OdDgArc3d::cast(child))
      arcSegment(a3->getEllipArc(), a3->getPrimaryAxis(), a3->getSecondaryAxis(), a3->getSweepAngle(), tolerance,
                 segment);
    break;
  case 15:
    if (const OdDgEllipse2d* e2 = OdDgEllipse2d::cast(child))
      appendSamples(e2->getRecordEllipArc(), tolerance, segment.points);
    else if (const OdDgEllipse3d* e3 = OdDgEllipse3d::cast(child))
      appendSamples(e3->getEllipArc(), tolerance, segment.points);
    break;
  case 27:
  {
    OdGeNurbCurve3d nurbs;
    if (const OdDgBSplineCurve2d* b2 = OdDgBSplineCurve2d::cast(child))
      b2->getNurbCurve(nurbs);
    else if (const OdDgBSplineCurve3d* b3 = OdDgBSplineCurve3d::cast(child))
      b3->getNurbCurve(nurbs);
    // Without control points there is nothing to sample; the piece stays empty and is refused by
    // the count at the end.
    if (nurbs.numControlPoints() > 0)
      appendSamples(nurbs, tolerance, segment.points);
    break;
  }
  case 11:
    curveSegment(child, segment, tolerance, 0);
    break;
  default:
    break;
  }
  return segment.points.size() >= 2;
}

// Finds the plane of the whole chain from the points of all its pieces. On failure the caller's
// normal is left as it was.
bool getSegmentsNormal(const PolylineSegmentArray& chain, OdGeVector3d& normal, double tolerance)
{
  // Room for every point at once: a long chain would otherwise grow the
  // list many times over.
  OdGePoint3dArray points;
  // The extra room covers the middle points of arcs: an arc holds two points but contributes
  // three.
  points.reserve(static_cast<unsigned>(pointCountOf(chain) + 2 * chain.size()));
  for (const PolylineSegment& segment : chain)
  {
    if (!isImportZero(segment.bulge) && !segment.points.isEmpty())
    {
      points.push_back(segment.points.first());
      // The two ends of an arc only fix a line; the middle point shows which plane it bulges in. A
      // chain of one arc and its chord would have no plane without it.
      points.push_back(segment.midPoint);
      points.push_back(segment.points.last());
    }
    else
    {
      for (const OdGePoint3d& p : segment.points)
        points.push_back(p);
    }
  }
  OdGeVector3d found;
  if (!calculatePointListNormal(points, found, OdGeTol(tolerance, tolerance)))
    return false;
  // A normal equal to Z within tolerance is replaced by the exact axis, so flat chains keep their
  // world x and y instead of being turned by rounding noise.
  normal = found.isEqualTo(OdGeVector3d::kZAxis) ? OdGeVector3d::kZAxis : found;
  return true;
}

// Adds one piece to the gathered vertices and registers which of them came from its element.
// Pieces must come in chain order, with the same lastPoint and vertices passed each time. The
// points stay in world coordinates until they are projected here, so lastPoint is a world point
// too.
void appendSegmentToPolyline(const PolylineSegment& segment, PolylineVertices& vertices,
                             const OdDbObjectId& polylineId, OdGePoint3d& lastPoint, const OdGeVector3d& normal,
                             const OdGeMatrix3d& toPlane)
{
  if (segment.points.isEmpty())
    throw OdError(eInvalidIndex);
  // At a shared joint the earlier vertex goes and this piece's first point takes its place,
  // because a vertex carries the bulge of the span that starts at it. For a line (0,0)-(10,0)
  // followed by an arc from (10,0), the line's end with bulge 0 is replaced by the same point with
  // the arc's bulge.
  if (!vertices.points.isEmpty() && samePoint(segment.points.first(), lastPoint))
    vertices.removeLast();
  // Read after the joint is merged, so neighbours share that vertex: the line above covers
  // vertices 0 to 1 and the arc 1 to 2.
  const unsigned first = vertices.points.size();
  lastPoint = segment.points.last();
  double bulge = segment.bulge;
  // The sign of a bulge holds for the arc's own normal. When the polyline's normal points the
  // other way the arc runs the opposite way round, so 0.414 becomes -0.414.
  if (!isImportZero(bulge) && !segment.normal.isZeroLength() && normal.angleTo(segment.normal) > kPi / 2)
    bulge = -bulge;
  vertices.points.reserve(vertices.points.size() + segment.points.size());
  vertices.bulges.reserve(vertices.bulges.size() + segment.points.size());
  for (unsigned i = 0; i < segment.points.size(); ++i)
  {
    const OdGePoint3d p = toPlane * segment.points[i];
    vertices.points.push_back(OdGePoint2d(p.x, p.y));
    // The last point gets no bulge, as its span belongs to the next piece. If the next piece does
    // not touch, the gap is therefore bridged by a straight span.
    vertices.bulges.push_back(i + 1 == segment.points.size() ? 0.0 : bulge);
  }
  // Vertex ranges are registered only when both the source element and the polyline have ids.
  if (!segment.element.isNull() && !polylineId.isNull())
  {
    OdDgnImportPathData record;
    record.objectIds.push_back(polylineId);
    record.wholeElement = false;
    record.firstVertex = first;
    record.lastVertex = vertices.points.size() - 1;
    registerCreatedObjects(segment.element, record);
  }
}

// Picks the element whose colour, weight and line style the polyline shall show. For a complex
// string or shape whose members agree with each other but not with the header, that is the first
// member; in every other case it is the element itself. With a header of colour 0 and all members
// of colour 3, the polyline follows the members.
OdSmartPtr<OdDgGraphicsElement> getComplexSymbologySource(const OdDgGraphicsElement* element)
{
  OdSmartPtr<OdDgGraphicsElement> self(const_cast<OdDgGraphicsElement*>(element));
  const OdDgComplexCurve* chain = nullptr;
  if (OdDgComplexString::cast(element) || OdDgComplexShape::cast(element))
    chain = OdDgComplexCurve::cast(element);
  if (!chain)
    return self;
  OdDgElementIteratorPtr it = odDgCreateElementIterator(chain, true, false);
  OdSmartPtr<OdDgGraphicsElement> first;
  for (; !it.isNull() && !it->done(); it->step(true, false))
  {
    OdDgElementPtr child = it->item().openObject();
    OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(child.get());
    if (!graphics)
      continue;
    if (first.isNull())
    {
      // A first member that matches the header settles it: the others either match too or differ
      // among themselves, and both cases lead to the header.
      if (graphics->getColorIndex() == element->getColorIndex() &&
          graphics->getLineWeight() == element->getLineWeight() &&
          graphics->getLineStyleEntryId() == element->getLineStyleEntryId())
        return self;
      first = graphics;
      continue;
    }
    if (graphics->getColorIndex() != first->getColorIndex() || graphics->getLineWeight() != first->getLineWeight() ||
        graphics->getLineStyleEntryId() != first->getLineStyleEntryId())
      return self;
  }
  return first.isNull() ? self : first;
}

// Collects the pieces, drops or refuses bad points, finds the plane, and only then adds a polyline
// to the database. False means the chain was not converted and the caller may try another way.
// Entities are kept only at the very end, so a throw on the way leaves them unkept.
bool importComplexChainAsPolyline(const OdDgGraphicsElement* element, OdDgElementIterator* children,
                                   OdDbBlockTableRecord* owner, OdSmartPtr<OdDbEntity>& result, bool closed)
{
  if (!element || !owner)
    return false;
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  const double tolerance = chainTolerance(element);

  PolylineSegmentArray chain;
  collectSegments(children, tolerance, chain, 0);

  // Breaks of line strings open a string and are passed over in a shape;
  // any other point the drawing cannot hold refuses the chain.
  for (PolylineSegment& segment : chain)
  {
    for (unsigned i = 0; i < segment.points.size();)
    {
      if (!isDisconnect(segment.points[i]))
      {
        ++i;
        continue;
      }
      // In an open chain even a break in a line string refuses the conversion, since joining
      // across it would draw a span the element does not have.
      if (segment.kind != 1 || !closed)
        return false;
      // The index stays, because the next point has moved into this place.
      segment.points.removeAt(i);
    }
    if (!isConvertiblePoint(segment.midPoint) || !isUsableVector(segment.normal) || !std::isfinite(segment.bulge))
      return false;
  }
  // Removing breaks can leave a piece without points. It must go before the steps below, which
  // read the first point of the front piece, and before appendSegmentToPolyline, which throws on
  // an empty one.
  chain.erase(std::remove_if(chain.begin(), chain.end(),
                             [](const PolylineSegment& s) { return s.points.isEmpty(); }),
              chain.end());
  if (chain.empty())
    return false;

  // A chain of one piece may keep a truer form, such as an ellipse instead of samples, if its
  // member's own importer yields a closed curve. Otherwise the polyline is built as usual.
  if (chain.size() == 1)
  {
    OdDgElementPtr child = chain.front().element.openObject();
    const OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(child.get());
    if (graphics && keepSingleMemberConversion(element, graphics, owner, result))
      return true;
  }

  OdGeVector3d normal = OdGeVector3d::kZAxis;
  if (!getSegmentsNormal(chain, normal, tolerance))
    return false;

  const double thickness = element->getThickness();
  polyline->setNormal(normal);
  polyline->setThickness(std::isfinite(thickness) ? thickness : 0.0);
  const OdGeMatrix3d toPlane = planeMatrix(normal);
  // The vertices store only x and y in the plane, so the height goes here. For a flat chain at z =
  // 5 the point (2,3,5) becomes vertex (2,3) with elevation 5.
  polyline->setElevation((toPlane * chain.front().points.first()).z);

  // The vertices record the polyline's id for their members: it joins the
  // database first and the owner's list once complete.
  ImportedEntities added;
  setImportedEntityDefaults(polyline, owner);
  added.add(addImportedEntityToDatabase(polyline, owner));
  // The vertices are set in one step: the polyline keeps them as its
  // groups, rewritten on every edit.
  PolylineVertices vertices;
  reserveVertices(chain, vertices);
  // The start value is never compared, as the first piece finds no vertices to join.
  OdGePoint3d lastPoint(0.0, 0.0, 0.0);
  for (const PolylineSegment& segment : chain)
    appendSegmentToPolyline(segment, vertices, polyline->objectId(), lastPoint, normal, toPlane);
  // When the chain returns to its start, the last vertex repeats the first. Four lines of a square
  // gather five vertices; the fifth is dropped and the closed flag draws the last side. An arc
  // that closes the loop survives, because its bulge sits on the vertex before. This applies to
  // open strings as well.
  const bool joined =
      vertices.points.size() > 1 && samePoint(chain.front().points.first(), chain.back().points.last());
  if (joined)
    vertices.removeLast();
  polyline->addVertices(vertices.points, vertices.bulges);
  if (joined)
    polyline->setClosed(true);
  // A shape is closed even when its ends do not meet; the closing span is then straight.
  if (closed)
    polyline->setClosed(true);
  applyElementSymbology(getComplexSymbologySource(element), polyline);
  appendImportedEntity(polyline, owner);
  added.keep();
  result = polyline;
  return true;
}

// Fills a given polyline from geometric curves, exactly or not at all: lines, polylines and
// partial circular arcs are taken, anything else returns false instead of being sampled. The
// polyline is changed only after every curve has been accepted and the plane found. It is not
// closed here, and a repeated end vertex stays.
bool fillPolylineFromCurves(const OdGeCurve3dPtrArray& profile, OdDbPolyline* polyline)
{
  if (profile.isEmpty() || !polyline)
    return false;
  PolylineSegmentArray chain;
  for (const std::shared_ptr<OdGeCurve3d>& curve : profile)
  {
    if (!curve)
      return false;
    PolylineSegment segment;
    switch (curve->type())
    {
    case OdGe::kLineSeg3d:
    {
      const OdGeLineSeg3d& line = static_cast<const OdGeLineSeg3d&>(*curve);
      segment.points.push_back(line.startPoint());
      segment.points.push_back(line.endPoint());
      break;
    }
    case OdGe::kCircArc3d:
    {
      const OdGeCircArc3d& arc = static_cast<const OdGeCircArc3d&>(*curve);
      // A full circle or an arc without sweep cannot be written as one bulge between two different
      // points.
      if (arc.isClosed() || isImportZero(arc.endAng() - arc.startAng()))
        return false;
      setArcSegment(OdGeEllipArc3d(arc), segment);
      break;
    }
    case OdGe::kEllipArc3d:
    {
      const OdGeEllipArc3d& arc = static_cast<const OdGeEllipArc3d&>(*curve);
      if (!arc.isCircular() || arc.isClosed() || isImportZero(arc.endAng() - arc.startAng()))
        return false;
      setArcSegment(arc, segment);
      break;
    }
    case OdGe::kPolyline3d:
    {
      const OdGePolyline3d& line = static_cast<const OdGePolyline3d&>(*curve);
      for (int i = 0; i < line.numFitPoints(); ++i)
        segment.points.push_back(line.fitPointAt(i));
      break;
    }
    default:
      return false;
    }
    for (const OdGePoint3d& p : segment.points)
    {
      if (!isConvertiblePoint(p))
        return false;
    }
    if (segment.points.isEmpty())
      return false;
    chain.push_back(segment);
  }
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  if (!getSegmentsNormal(chain, normal, kFallbackTolerance))
    return false;
  polyline->setNormal(normal);
  const OdGeMatrix3d toPlane = planeMatrix(normal);
  polyline->setElevation((toPlane * chain.front().points.first()).z);
  PolylineVertices vertices;
  reserveVertices(chain, vertices);
  OdGePoint3d lastPoint(0.0, 0.0, 0.0);
  for (const PolylineSegment& segment : chain)
    appendSegmentToPolyline(segment, vertices, polyline->objectId(), lastPoint, normal, toPlane);
  polyline->addVertices(vertices.points, vertices.bulges);
  return true;
}

// Makes a closed polyline of straight sides that is not yet in any database. The points need not
// repeat the first one, as the closed flag adds the last side.
bool createClosedPolylineFromPoints(const OdGePoint3dArray& points, OdSmartPtr<OdDbPolyline>& result,
                                    double thickness)
{
  for (const OdGePoint3d& p : points)
  {
    if (!isConvertiblePoint(p))
      return false;
  }
  OdGeVector3d fitted;
  // Tests that the points have a plane at all, and keeps its normal for loops that have none of
  // their own.
  if (!calculatePointListNormal(points, fitted, OdGeGlobals::tolerance))
    return false;
  OdGeVector3d normal = polygonNormal(points);
  // A loop whose turns cancel out has no polygon normal; its plane has.
  if (normal.isZeroLength())
    normal = fitted;
  OdGeMatrix3d toPlane;
  // A loop facing -Z is given +Z as well. The matrix then stays the identity, so the vertices keep
  // their world x and y and the elevation is the world z.
  if (normal.isParallelTo(OdGeVector3d::kZAxis))
    normal = OdGeVector3d::kZAxis;
  else
    toPlane = planeMatrix(normal);
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->setThickness(std::isfinite(thickness) ? thickness : 0.0);
  polyline->setNormal(normal);
  polyline->setElevation((toPlane * points.first()).z);
  for (const OdGePoint3d& p : points)
  {
    const OdGePoint3d q = toPlane * p;
    polyline->addVertexAt(polyline->numVerts(), OdGePoint2d(q.x, q.y), 0.0, -1.0, -1.0);
  }
  polyline->setClosed(true);
  result = polyline;
  return true;
}
} // namespace TD_DGN_IMPORT

// Line strings. A 2D line string is one lightweight polyline; a 3D one is a
// line (one or two vertices), a polyline in the plane of its vertices, or
// a 3D polyline. A vertex the drawing cannot hold (not finite, or beyond
// the coordinate limit, which DGN uses for breaks in the chain) hands the
// element to the generic conversion, which draws the runs between breaks.
#include "curves/DgnCurveImporters.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "curves/DgnCurveGeometry.h"
#include "curves/DgnImportedEntities.h"
#include "geometry/DgLinearElements.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
template <class T> T* elementAs(OdDgElement* element)
{
  T* typed = T::cast(element);
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

// The plane a planar 3D line string lies in when the fit found none: the
// horizontal plane through the first vertex, or for vertices on a line
// that is not horizontal the vertical plane through that line.
OdGePlane planeOfCollinearPoints(const OdGePoint3dArray& points)
{
  OdGeVector3d longest(0.0, 0.0, 0.0);
  double longestSquared = 0.0;
  for (unsigned k = points.size() - 1; k >= 1; --k)
  {
    const OdGeVector3d d = points[k] - points[0];
    const double squared = d.dotProduct(d);
    if (squared > longestSquared)
    {
      longestSquared = squared;
      longest = d;
    }
  }
  if (isImportZero(longest.length()) || longest.isPerpendicularTo(OdGeVector3d::kZAxis))
    return OdGePlane(points[0], OdGeVector3d::kZAxis);
  return OdGePlane(points[0], longest, longest.perpVector());
}

OdDbEntityPtr planarPolyline(const OdGePoint3dArray& points, const OdGePlane& plane)
{
  const OdGeVector3d normal = plane.normal();
  // The elevation is the plane's distance from the origin along its normal.
  const double elevation = normal.dotProduct(plane.pointOnPlane().asVector());
  const OdGePlane rebuilt(OdGePoint3d::kOrigin + normal * elevation, normal);
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(rebuilt);
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->setNormal(normal);
  polyline->setElevation(elevation);
  OdGePoint2dArray flat;
  flat.reserve(points.size());
  for (unsigned k = 0; k < points.size(); ++k)
  {
    const OdGePoint3d inPlane = toPlane * points[k];
    flat.append(OdGePoint2d(inPlane.x, inPlane.y));
  }
  polyline->addVertices(flat);
  return polyline;
}

// Vertices need the polyline in the database: it goes there first, and
// out again when a vertex fails.
void import3dPolyline(const OdDgGraphicsElement* element, const OdGePoint3dArray& points, OdDbBlockTableRecord* owner)
{
  OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  ImportedEntities added;
  setImportedEntityDefaults(polyline, owner);
  added.add(addImportedEntityToDatabase(polyline, owner));
  for (const OdGePoint3d& point : points)
  {
    OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(point);
    polyline->appendVertex(vertex);
  }
  applyElementSymbology(element, polyline);
  const OdDbObjectId id = appendImportedEntity(polyline, owner);
  added.keep();
  registerCreatedObjects(element->elementId(), id);
}
} // namespace

void OdDgLineString2dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLineString2d* lineString = elementAs<OdDgLineString2d>(element);
  // Read once: each vertex asked for alone checks the whole record again.
  const std::vector<OdGePoint3d> vertices = lineString->getVertices3d();
  OdGePoint2dArray points;
  points.reserve(static_cast<unsigned>(vertices.size()));
  for (const OdGePoint3d& v : vertices)
  {
    if (!isUsableCoordinate(v.x) || !isUsableCoordinate(v.y))
    {
      OdDgnImportPE::convertElement(element, owner);
      return;
    }
    points.append(OdGePoint2d(v.x, v.y));
  }
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertices(points);
  addImportedEntity(lineString, polyline, owner);
}

void OdDgLineString3dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLineString3d* lineString = elementAs<OdDgLineString3d>(element);
  const std::vector<OdGePoint3d> vertices = lineString->getVertices3d();
  OdGePoint3dArray points;
  points.reserve(static_cast<unsigned>(vertices.size()));
  for (const OdGePoint3d& v : vertices)
  {
    if (!isConvertiblePoint(v))
    {
      OdDgnImportPE::convertElement(element, owner);
      return;
    }
    points.push_back(v);
  }
  if (points.isEmpty())
    return;
  if (points.size() <= 2)
  {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(points[0]);
    line->setEndPoint(points[points.size() - 1]);
    addImportedEntity(lineString, line, owner);
    return;
  }
  OdGePlane plane;
  switch (classifyPointList(points, plane, OdGeGlobals::tolerance))
  {
  case PointListPlane::kNonCoplanar:
    import3dPolyline(lineString, points, owner);
    return;
  case PointListPlane::kCollinear:
    plane = planeOfCollinearPoints(points);
    break;
  case PointListPlane::kCoincident:
    plane = OdGePlane(points[0], OdGeVector3d::kZAxis);
    break;
  case PointListPlane::kPlanar:
    break;
  }
  addImportedEntity(lineString, planarPolyline(points, plane), owner);
}

OdDgnImportPE* lineString2dImporter()
{
  static OdDgLineString2dImportPE importer;
  return &importer;
}

OdDgnImportPE* lineString3dImporter()
{
  static OdDgLineString3dImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT

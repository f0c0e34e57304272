// Lightweight polylines made from chains: the members of a DGN complex
// string or complex shape (lines, line strings, circular arcs as bulges,
// other curves as sample points), a profile of geometric curves, and a
// planar loop of points. A chain that cannot become one planar polyline
// gives false, and the caller converts the element another way.
#pragma once

#include "OdArray.h"
#include "OdGeDoubleArray.h"
#include "OdGePoint2dArray.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"
#include "OdSmartPtr.h"
#include "database/DgElementId.h"

#include <vector>

class OdDbBlockTableRecord;
class OdDbEntity;
class OdDbObjectId;
class OdDbPolyline;
class OdDgElement;
class OdDgElementIterator;
class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
// One piece of a chain as one member contributes it.
struct PolylineSegment
{
  // 1 for the vertices of a line string (only these can hold break
  // vertices), 0 for everything else.
  OdUInt8 kind = 0;
  // The member it came from; null for pieces of geometric curves.
  OdDgElementId element;
  // A 3D circular arc's normal; zero for everything else.
  OdGeVector3d normal{0.0, 0.0, 0.0};
  // tan(sweep / 4) of a circular arc; 0 for straight and sampled pieces.
  double bulge = 0.0;
  // A circular arc's point half way along; zero otherwise.
  OdGePoint3d midPoint{0.0, 0.0, 0.0};
  // The piece's points in order.
  OdGePoint3dArray points;
};
typedef std::vector<PolylineSegment> PolylineSegmentArray;

// The whole conversion of a complex element's members into one polyline
// in `owner` (with the symbology getComplexSymbologySource chooses);
// `closed` for shapes. True and `result` set when an entity was produced.
bool importComplexChainAsPolyline(const OdDgGraphicsElement* element, OdDgElementIterator* children,
                                   OdDbBlockTableRecord* owner, OdSmartPtr<OdDbEntity>& result, bool closed);
// One member as one piece; false when it gives fewer than two points
// (a 2D line always gives its two).
bool buildPolylineSegment(const OdDgGraphicsElement* child, PolylineSegment& segment, double tolerance);
// The plane normal of the chain's points; false (normal unchanged) when
// they are coincident, collinear or not in one plane. A normal within
// tolerance of +Z becomes exactly +Z.
bool getSegmentsNormal(const PolylineSegmentArray& chain, OdGeVector3d& normal, double tolerance);
// A polyline's vertices gathered before they are set in one step (the
// polyline rewrites its stored groups on every edit).
struct PolylineVertices
{
  OdGePoint2dArray points;
  OdGeDoubleArray bulges;
  void removeLast()
  {
    points.removeLast();
    bulges.removeLast();
  }
};
// Adds a piece's vertices to a polyline's vertices, sharing the vertex with
// the previous piece where they meet; `lastPoint` is the previous piece's
// end and becomes this one's. Records the vertex run for the member under
// the polyline's id. OdError(eInvalidIndex) for a piece without points.
// `toPlane` takes world points into the plane of `normal` (the same for
// every piece of a chain, so it is made once).
void appendSegmentToPolyline(const PolylineSegment& segment, PolylineVertices& vertices,
                             const OdDbObjectId& polylineId, OdGePoint3d& lastPoint, const OdGeVector3d& normal,
                             const OdGeMatrix3d& toPlane);
// The element whose symbology the polyline takes: the first graphics
// member when every member shares a colour, weight and line style that
// differ from the chain's own; else the chain itself.
OdSmartPtr<OdDgGraphicsElement> getComplexSymbologySource(const OdDgGraphicsElement* element);
// A profile of lines, circular arcs and 3D polylines into the given
// polyline (normal, elevation, vertices); neither closed nor appended.
bool fillPolylineFromCurves(const OdGeCurve3dPtrArray& profile, OdDbPolyline* polyline);
// A closed polyline of straight pieces through a planar loop of points,
// with the thickness; not appended, no symbology. False, nothing made,
// when the points are not in one plane.
bool createClosedPolylineFromPoints(const OdGePoint3dArray& points, OdSmartPtr<OdDbPolyline>& result,
                                    double thickness);
} // namespace TD_DGN_IMPORT

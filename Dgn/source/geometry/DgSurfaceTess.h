// Trimmed B-spline surfaces in their (u, v) parameter plane: the trimming
// loops gathered, tested, nested and marked as solid or hole; the grid of
// u and v lines (uniform lines and knot lines); and a triangle mesh of the
// trimmed region in which no triangle crosses a grid line, so that the
// surface drawing can evaluate the mesh vertices on the surface.
//
// Every count is bounded: loops and their points by the caps below, the grid
// by its density and the knots, the mesh by kMaxTriangles. Parameters that
// are not finite end the loops that meet them.
#pragma once

#include <vector>

#include "OdGeExtents2d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"

class OdDgBSplineSurface;
class OdGeNurbSurface;
class OdGiWorldDraw;

namespace NURBSTools2
{
constexpr std::size_t kMaxLoopPoints = 50000;
constexpr std::size_t kMaxTriangles = 2000000;
constexpr int kMaxGridLines = 1024;

struct Rect
{
  double uMin = 0, vMin = 0, uMax = 1, vMax = 1;
};

struct TrimLoop
{
  double minU = 1e20, minV = 1e20, maxU = -1e20, maxV = -1e20;
  std::vector<OdGePoint2d> points;
  std::vector<OdUInt32> contained;
  OdUInt32 group = 0;
  OdUInt32 depth = 0;
  bool hole = false;
};

// Even-odd crossing test of a point against a closed polygon; an edge
// vertical through the point does not count.
bool isPointInLoop(const OdGePoint2d& point, const std::vector<OdGePoint2d>& loop);
// Moves points that lie outside the rectangle back by one period (u < uMin
// becomes u + uMax, u > uMax becomes u - uMax, v alike) and answers whether
// the polygon encloses an area (twice the area above 1e-8 when strict,
// 1e-5 otherwise).
bool wrapBoundaryAndCheckArea(std::vector<OdGePoint2d>& points, const Rect& rect, bool strict);

// The loops of a surface: with trim-inside clear the rectangle first and
// every boundary a hole in it; with it set the boundaries themselves (the
// rectangle when there are none). Outputs the vertices (u, v, 0) of all
// loops in output order, the face list (count, negated for a hole, then
// indices), the box of every point taking part, and the loops.
void collectTrimLoops(const std::vector<std::vector<OdGePoint2d>>& boundaries, bool trimInside,
                      const Rect& rect, std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faceList,
                      OdGeExtents2d& extents, std::vector<TrimLoop>& loops);
// The loops of a surface element: its stored boundaries and its trim-inside
// flag, as above. A boundary the element cannot supply reads as empty and
// is dropped by the area check.
void collectTrimLoops(const OdDgBSplineSurface& surface, const Rect& rect, std::vector<OdGePoint3d>& vertices,
                      std::vector<OdInt32>& faceList, OdGeExtents2d& extents, std::vector<TrimLoop>& loops);

// The loops of a surface for its B-rep data, as stored: the parameter
// rectangle of `nurbs` first when trim-inside is clear, then every boundary
// (empty when the surface cannot give it), and the rectangle when there is
// nothing else. No checks, wrapping or nesting. `rectangleUsed` tells
// whether the rectangle is among them.
void collectBoundaryLoops(const OdDgBSplineSurface& surface, const OdGeNurbSurface& nurbs, bool& rectangleUsed,
                          std::vector<std::vector<OdGePoint2d>>& loops);

// The grid: tU and tV uniform lines from the density (single-span
// directions get halved or doubled counts below density 30), then every
// knot marks the line it meets within 1e-7 or adds a marked line (a marked
// line is stored negated). Arrays sorted by absolute value.
void buildGridLines(const std::vector<double>& uKnots, const std::vector<double>& vKnots, int density,
                    double uMin, double vMin, double uMax, double vMax, std::vector<double>& uLines,
                    std::vector<double>& vLines);
// The grid of a surface element: a negative density is the host's surface
// grid line count (10 without a host); with useRuleLines 1 the element's
// rule line counts less one, where above 1, replace the density per
// direction. The tessellation passes -1 and 0.
void buildGridLines(const OdDgBSplineSurface& surface, const std::vector<double>& uKnots,
                    const std::vector<double>& vKnots, std::vector<double>& uLines, std::vector<double>& vLines,
                    int density, double uMin, double vMin, double uMax, double vMax, int useRuleLines);

// A mesh of the trimmed region in parameter space: vertices (u, v, mark;
// mark -1 where the drawing must take the normal a little inside a
// triangle: on marked lines and on the grid's border), triangles as 3, a,
// b, c, and the triangles that touch marked vertices in the fix list.
struct Mesh
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faceList;
  std::vector<OdInt32> fixList;
  bool capped = false; // stopped at kMaxTriangles
};
void tessellateTrimmedSurface(const std::vector<std::vector<OdGePoint2d>>& boundaries, bool trimInside,
                             const Rect& rect, const std::vector<double>& uKnots, const std::vector<double>& vKnots,
                             int density, Mesh& mesh);
// The mesh of a surface element over its parameter rectangle: its loops,
// its knots and the host's grid density.
void tessellateTrimmedSurface(const OdDgBSplineSurface& surface, const OdGeNurbSurface& nurbs, const Rect& rect,
                             std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faceList,
                             std::vector<OdInt32>& fixList);

// The pieces of the line u = value (byU) or v = value inside the region the
// closed polygons bound (even-odd), as pairs of parameter points.
void clipLineByLoops(const std::vector<std::vector<OdGePoint2d>>& polygons, double value, bool byU,
                     std::vector<std::pair<OdGePoint2d, OdGePoint2d>>& pieces);
// The trimmed region normalised: the loops merged by the even-odd rule into
// outlines and holes that do not overlap.
void normaliseLoops(const std::vector<std::vector<OdGePoint2d>>& loops,
                    std::vector<std::vector<OdGePoint2d>>& contours, std::vector<bool>& holes);

// The wireframe of a trimmed surface (geometry/DgBSplineSurface.cpp): its
// rule lines inside the trimmed region, split at the repeated knots, and
// its trimming loops, drawn on `nurbs` within `rect`.
void drawTrimmedSurfaceWireframe(const OdDgBSplineSurface& surface, const OdGeNurbSurface& nurbs, const Rect& rect,
                                 OdGiWorldDraw* wd);
// The inside pieces of every rule line of one family (constant u when
// `byU`), one list per line, even when empty; each line's crossings join
// the loop polylines as vertices, so later lines and the boundary drawing
// pass through them.
void clipLinesByLoops(std::vector<std::vector<OdGePoint2d>>& polylines, const std::vector<double>& values,
                      std::vector<std::vector<std::pair<OdGePoint2d, OdGePoint2d>>>& segmentLists, bool byU);
// Every piece of every list that spans a repeated interior knot of the
// surface's isoline at 0.3 (along v for lines of constant u) split there.
void splitSegmentsAtKnots(const OdGeNurbSurface& surface,
                          std::vector<std::vector<std::pair<OdGePoint2d, OdGePoint2d>>>& segmentLists, bool byU);
// A trimming loop drawn on the surface: 100 surface points per edge longer
// than 1e-10, then the last vertex; nothing for fewer than three points.
void drawBoundaryCurve(const std::vector<OdGePoint2d>& poly, const OdGeNurbSurface& surface, OdGiWorldDraw* wd);
} // namespace NURBSTools2

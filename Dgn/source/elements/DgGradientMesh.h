// The coloured triangles of a gradient fill over a planar shell: its faces
// the outsides, its negative faces their holes. The boundary is collected
// one floor up (geometry/DgGradientBoundary.h).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"

class OdDgGradientFill;
struct OdDgGradientMeshCache;

// Turns the triangles of a boundary into triangles small enough for
// colours interpolated between their corners to show a gradient: a
// triangle with an edge longer than the maximum is split at the midpoint
// of its longest edge until none is. Midpoints of an edge are made once, so
// the triangles on both sides share them and the mesh stays connected.
// The vertices and faces (3, a, b, c per triangle) belong to the caller;
// each input vertex is copied once, in order of first use.
class OdDgGradientTriangulator
{
public:
  // Empties both outputs and reserves room for the triangles the box
  // needs; OdError(eInvalidInput) for a maximum edge length within 1e-10
  // of zero.
  OdDgGradientTriangulator(std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces, const OdGePoint3d& min,
                           const OdGePoint3d& max, double maxEdgeLength);
  OdDgGradientTriangulator(const OdDgGradientTriangulator&) = delete;
  OdDgGradientTriangulator& operator=(const OdDgGradientTriangulator&) = delete;

  // The vertices the triangles index (kept by the caller).
  void setInputVertices(const std::vector<OdGePoint3d>& input);
  // One triangle of three input indexes; OdError(eInvalidIndex) for an
  // index outside the input vertices. The normal plays no part.
  void triangleOut(const OdInt32* indices, const OdGeVector3d* normal = nullptr);

private:
  struct Triangle
  {
    OdInt32 v[3];
  };
  OdInt32 outputIndex(OdInt32 input);
  OdInt32 midpoint(OdInt32 a, OdInt32 b);

  double m_maxEdgeLength;
  std::vector<OdGePoint3d>& m_vertices;
  std::vector<OdInt32>& m_faces;
  const std::vector<OdGePoint3d>* m_input = nullptr;
  std::map<OdUInt32, OdInt32> m_vertexMap;
  std::map<std::pair<OdUInt32, OdUInt32>, OdInt32> m_midpoints;
  std::vector<Triangle> m_stack;
};

// Where a point of a gradient's boundary lies in the gradient's unit
// square: the boundary brought parallel to the drawing plane, its box (a
// square of the box's larger side, centred, for the round kinds) scaled to
// [0, 1] x [0, 1]. A 3D boundary in the drawing plane whose normal is +Z
// runs the gradient mirrored in u.
class OdDgGradientUnitSquare
{
public:
  OdDgGradientUnitSquare(const std::vector<OdGePoint3d>& boundary, const OdGePoint3d& min, const OdGePoint3d& max,
                         const OdGeVector3d& normal, bool threeD, bool radial);
  OdGePoint2d map(const OdGePoint3d& point) const;

private:
  OdGeMatrix3d m_toPlane;
  bool m_mirror = false;
  double m_sx = 1.0, m_sy = 1.0;
  OdGePoint2d m_corner;
};

// The colour of the gradient at (u, v) of its unit square: turned by the
// gradient's angle about the square's centre and scaled to stay within it,
// the parameter of its kind (linear u; curved and hemispherical
// 1 - ((u - 0.5)^2 + v^2), not below 0; cylindrical 1 - (2 (u - 0.5))^2;
// spherical 1 - (2 d)^2 with d the distance from the centre), inverted on
// request, then between the two keys about it (extrapolated past the last
// one), each channel rounded half up and at most 255. White without keys.
// The gradient's shift and white intensity play no part.
OdCmEntityColor odDgGradientColorAt(const OdDgGradientFill& gradient, double u, double v);

// The second half of building a gradient's mesh (odDgBuildGradientMesh,
// which collects the boundary first): fills `mesh` with the triangles of
// the boundary's shell and their corners' colours. The shell is a point
// list and a face list (a count, then that many indexes; a negative count
// a hole of the face before it), lo and hi the points' extents. False when
// it gives no usable planar area (no face, a point that is not finite, a
// degenerate plane, an outline that cannot be cut), and also, with
// *budgetSpent set, when cutting it would take more work than any drawing
// needs. No edge is longer than maxEdgeLength, or than a thirtieth of the
// boundary's largest span where that is longer (also where maxEdgeLength
// is no usable length): the mesh is then limited, and when the mesh held
// so far (the edgeLength `mesh` comes with, 0 without one) is no coarser
// than that thirtieth, the answer is false with `mesh` as it was but for
// its limited flag, which is set. Every
// edge of the triangles is marked invisible. `threeD` says the boundary is
// a 3D element's.
bool odDgMeshGradientBoundary(const std::vector<OdGePoint3d>& points, const std::vector<OdInt32>& faceList,
                              const OdGePoint3d& lo, const OdGePoint3d& hi, bool threeD,
                              const OdDgGradientFill& gradient, OdDgGradientMeshCache& mesh, double maxEdgeLength,
                              bool* budgetSpent = nullptr);

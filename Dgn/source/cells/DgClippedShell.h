// Planar loops turned into one filled shell: a vertex list and a face list
// in the shell form (a count, then that many vertex indices; a negative
// count marks a hole of the face before it). The area is what the loops
// enclose by the even-odd rule (a loop inside a loop is a hole, a loop
// inside a hole an island), computed by the polygon clipper in the loops'
// plane.
#pragma once

#include <vector>

#include "OdGePoint3d.h"
#include "OdGiGeometry.h"
#include "OdPlatformTypes.h"
#include "OdGeVector3d.h"

class OdGiCreateClippedShellContours
{
public:
  // Every kind of deviation the collector reports while it runs.
  double deviation = 0.0;

  // The shell of the last run; an earlier run's shell is dropped.
  const std::vector<OdGePoint3d>& vertices() const { return m_vertices; }
  const std::vector<OdInt32>& faces() const { return m_faces; }

  // Loop 0 is the outer boundary; the others cut holes (the area less
  // them, not the even-odd fill of the boundary stage). Loops are closed
  // implicitly; empty ones are passed over. False (both lists empty) when
  // no area remains, the normal is degenerate or a coordinate is not
  // finite.
  bool run(const std::vector<std::vector<OdGePoint3d>>& loops, const OdGeVector3d& normal);

  // The clip stage in small: while a complex boundary is pushed, a polygon
  // drawn is cut to the area inside the boundary's loops (even-odd, so a
  // loop inside a loop is a hole) in the boundary's clip space, and what
  // survives becomes the shell, mapped back to model space. Without a
  // complex boundary a polygon is kept whole. Coordinates that are not
  // finite or too far apart for the clipper give an empty shell.
  void pushClipBoundary(const OdGiClipBoundary& boundary, const OdGiAbstractClipBoundary* clipInfo);
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList);
  void popClipBoundary();

private:
  OdGiClipBoundary m_boundary;
  OdGiComplexClipBoundary m_complex;
  bool m_clipping = false;
  std::vector<OdGePoint3d> m_vertices;
  std::vector<OdInt32> m_faces;
};

// The loops as one complex boundary on the collector, a rectangle over
// them drawn through it: the shell is what survives, mapped back from the
// loops' plane (the collector's own lists are in plane coordinates where
// the plane is not square to Z). The loops' plane is the given normal's; without one (null or of no
// length) the normal of the first loop of more than three points, else the
// Z axis. Empty loops are passed over and a last point that repeats the
// first is dropped. points and faceList are cleared first. False with no
// faces, points then holding the loops' points as gathered, when the loops
// span no more than a hundredth of the tolerance across their plane in
// either direction, or (unless skipPlanarityCheck) stand further than the
// tolerance out of one plane; false with both lists empty when no area
// remains. The tolerance is also the collector's deviation.
bool odDgDrawWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                     const std::vector<std::vector<OdGePoint3d>>& loops, const OdGeVector3d* normal,
                                     bool skipPlanarityCheck, std::vector<OdGePoint3d>& points,
                                     std::vector<OdInt32>& faceList, double tolerance);

// Loops of a known plane taken as flat, at the drawing's deviation.
inline bool odDgDrawWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                            const std::vector<std::vector<OdGePoint3d>>& loops,
                                            const OdGeVector3d& normal, double deviation,
                                            std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces)
{
  return odDgDrawWithComplexClipBoundary(collector, loops, &normal, true, vertices, faces, deviation);
}

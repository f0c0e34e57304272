// Stroke output cut at the boundaries between the source segments of a
// path, so that selection and highlighting find everything under the
// marker of the segment it lies on.
//
// The path's source segments are the member curves of a composite curve or the
// segments between the vertices of a 3D polyline; any other curve is one
// segment. Where output crosses from one segment to the next,
// the two share the bisector plane of the corner: a point goes to a segment
// when it lies between the segment's planes and within the band of the
// widest stroke about the segment (or, for a wide stroke around a corner,
// in the wedge between the segment's cross-section at its end and the
// bisector plane).
#pragma once

#include <memory>
#include <vector>

#include "OdGeCurve3d.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiGeometry.h"
#include "OdPlatformTypes.h"

class OdGiDgLinetypeApplierImpl;

struct DgSegmentSplitter
{
  bool enabled = false;                          // off: everything passes unsplit
  OdInt32 firstSegment = 0;
  OdInt32 lastSegment = 0;
  double startParam = 0.0;                       // where the span starts on the path
  double endParam = 0.0;
  const OdGeCurve3d* path = nullptr;
  OdGiDgLinetypeApplierImpl* applier = nullptr;  // half widths, deviation, markers; may be null
  // The largest half width of the geometry being split, when the caller
  // knows it: the band never comes out narrower than what it has to hold
  // (widths from an element's modifiers are not the style's).
  double outputHalfWidth = 0.0;

  // A polyline: one per segment it crosses when splitting, else as it is
  // with marker -1.
  void emitPolyline(OdGiConveyorGeometry& target, OdInt32 numPoints, const OdGePoint3d* points,
                    const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion);
  // A polygon: one per segment it crosses when splitting, else as it is.
  void emitPolygon(OdGiConveyorGeometry& target, OdInt32 numPoints, const OdGePoint3d* points,
                   const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion);
  // The points kept for each segment of the span, emitted under that
  // segment's marker as a polygon (more than two points) or a polyline
  // (more than one point). Samples that do not reach a later segment, or a
  // segment the path does not have, give the points unsplit instead.
  void emitSplit(OdGiConveyorGeometry& target, OdInt32 numPoints, const OdGePoint3d* points,
                 const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion, bool polygonMode);
  // One shell whose faces carry the markers of the segments their vertices
  // lie on. The face list must be made of faces of the vertex count's
  // quadrilateral strip (as the stroke output builds it).
  void emitSplitShell(OdGiConveyorGeometry& target, OdInt32 numVertices, const OdGePoint3d* vertices,
                      OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData* pEdgeData);
  // Whether P lies in the wedge at the start (or end) of segment i between
  // the segment's cross-section there and the corner's bisector plane of
  // normal N, within band half width w.
  bool inCornerWedge(bool atStart, OdInt32 segment, const OdGeVector3d& planeNormal, const OdGePoint3d& point,
                     double bandHalfWidth) const;

  // The number of source segments of a path.
  static OdInt32 segmentCount(const OdGeCurve3d& path);
  // The source segment holding a path parameter. At the boundary between
  // two segments the later one, or with `preferEarlier` the one ending
  // there (a span that ends on a vertex ends in the segment before it).
  static OdInt32 segmentAt(const OdGeCurve3d& path, double param, bool preferEarlier = false);

  // The half width of the band about each segment that output may lie in:
  // a hundredth more than the widest stroke of the style (or of the output).
  double bandHalfWidth() const;

  // The faces of a shell's face list (holes are not faces of their own);
  // counting stops where the list runs short of a loop it announces.
  static std::size_t faceCount(OdInt32 faceListSize, const OdInt32* faceList);

private:
  struct Plane
  {
    OdGePoint3d point;
    OdGeVector3d normal;   // zero: every point passes
  };
  // The bisector planes at the ends of segments firstSegment ..
  // lastSegment - 1; false when the samples of the span do not reach them.
  bool boundaryPlanes(std::vector<Plane>& planes) const;
  // Whether the point goes to segment i (its start and end planes given).
  bool keeps(OdInt32 segment, const Plane* startPlane, const Plane* endPlane, const OdGePoint3d& point,
             double w) const;
  double distanceToSegment(OdInt32 segment, const OdGePoint3d& point) const;
  // The curve of segment i (null for one the path does not have), made
  // once per splitter.
  const OdGeCurve3d* segmentCurve(OdInt32 segment) const;
  void markSegment(OdInt32 segment) const;

  mutable std::vector<std::shared_ptr<OdGeCurve3d>> m_segments;
  mutable bool m_segmentsMade = false;
};

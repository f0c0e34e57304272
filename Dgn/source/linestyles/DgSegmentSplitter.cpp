// Output cut at the boundaries of a path's source segments.
#include "linestyles/DgSegmentSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "linestyles/DgLinetyper.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePolyline3d.h"

namespace
{
constexpr double kPlaneTol = 1e-8;
constexpr double kIntervalTol = 1e-12;
// A point within the band widened by a hundredth is on the segment.
constexpr double kBandShrink = 0.9900990099009901;
constexpr double kDefaultDeviation = 0.5;
constexpr double kPi = 3.14159265358979323846;

// A vector without a usable length gives the zero vector. Used as a plane normal it makes every
// signed distance 0, so such a plane cuts nothing off.
OdGeVector3d unit(const OdGeVector3d& v)
{
  const double length = v.length();
  return length > 0.0 && std::isfinite(length) ? v / length : OdGeVector3d();
}
} // namespace

// ---------------------------------------------------------------------------
// The applier's segment marker

void OdGiDgLinetypeApplierImpl::setSegmentMarker(OdInt32 segment)
{
  // Markers of source segments count from 1, so that 0 stays free.
  const OdGiSelectionMarker marker = OdGiSelectionMarker(1) + segment;
  if (m_ppTraitsContext && *m_ppTraitsContext)
  {
    // The node was handed the traits it draws with read-only; the marker is
    // the one trait the stroke output itself sets there.
    const_cast<OdGiSubEntityTraits*>(*m_ppTraitsContext)->setSelectionMarker(marker);
  }
  if (hasFlag(kTraitsNotify) && m_ppDrawContext && *m_ppDrawContext)
    (*m_ppDrawContext)->onTraitsModified();
}

// ---------------------------------------------------------------------------
// Segments of a path

OdInt32 DgSegmentSplitter::segmentCount(const OdGeCurve3d& path)
{
  if (path.type() == OdGe::kCompositeCrv3d)
    return static_cast<const OdGeCompositeCurve3d&>(path).numCurves();
  if (path.type() == OdGe::kPolyline3d)
    return std::max(static_cast<const OdGePolyline3d&>(path).numFitPoints() - 1, 1);
  return 1;
}

// Segments count from 0. preferEarlier decides who owns a shared end: on a polyline, where whole
// parameters are vertices, 2.0 belongs to segment 1 with it and to segment 2 without it. Polyline
// parameters off the ends are clamped to the first or last segment, so 4.0 on four segments gives
// 3.
OdInt32 DgSegmentSplitter::segmentAt(const OdGeCurve3d& path, double param, bool preferEarlier)
{
  if (!std::isfinite(param))
    return 0;
  if (path.type() == OdGe::kCompositeCrv3d)
  {
    const OdGeCompositeCurve3d& composite = static_cast<const OdGeCompositeCurve3d&>(path);
    double local = 0.0;
    OdInt32 member = composite.globalToLocalParam(param, local);
    if (member < 0)
      return 0;
    if (preferEarlier && member > 0)
    {
      // On the start of a member curve (within the interval tolerance):
      // the span ends in the one before it.
      double before = 0.0;
      // The step back grows with the parameter, as a fixed 1e-12 would vanish in rounding: near
      // 1e6 neighbouring doubles are about 1e-10 apart, while eps is 1e-6.
      const double eps = kIntervalTol * std::max(1.0, std::fabs(param));
      if (composite.globalToLocalParam(param - eps, before) < member)
        --member;
    }
    return member;
  }
  if (path.type() == OdGe::kPolyline3d)
  {
    const OdInt32 last = segmentCount(path) - 1;
    double whole = std::floor(param);
    if (preferEarlier && whole > 0.0 && std::fabs(param - whole) <= kIntervalTol)
      whole -= 1.0;
    return OdInt32(std::min(std::max(whole, 0.0), double(last)));
  }
  return 0;
}

const OdGeCurve3d* DgSegmentSplitter::segmentCurve(OdInt32 segment) const
{
  if (!path)
    return nullptr;
  // The list is built on the first call and reused while m_segmentsMade is set, so path has to be
  // in place before then. The returned pointer belongs to m_segments.
  if (!m_segmentsMade)
  {
    m_segmentsMade = true;
    m_segments.clear();
    if (path->type() == OdGe::kCompositeCrv3d)
    {
      OdGeCurve3dPtrArray members;
      static_cast<const OdGeCompositeCurve3d*>(path)->getCurveList(members);
      for (const std::shared_ptr<OdGeCurve3d>& member : members)
        m_segments.push_back(member);
    }
    else if (path->type() == OdGe::kPolyline3d)
    {
      const OdGePoint3dArray& vertices = static_cast<const OdGePolyline3d*>(path)->getFitPoints();
      for (unsigned i = 0; i + 1 < vertices.size(); ++i)
        m_segments.push_back(std::make_shared<OdGeLineSeg3d>(vertices[i], vertices[i + 1]));
    }
    else
      m_segments.push_back(std::shared_ptr<OdGeCurve3d>(path->copy()));
  }
  if (segment < 0 || std::size_t(segment) >= m_segments.size())
    return nullptr;
  return m_segments[std::size_t(segment)].get();
}

double DgSegmentSplitter::bandHalfWidth() const
{
  double widest = std::fabs(outputHalfWidth);
  if (applier)
    widest = std::max(widest, std::max(std::fabs(applier->leftHalfWidth()), applier->rightHalfWidth()));
  // The margin of 1.01 here and kBandShrink in keeps multiply: a half width of 10 gives 10.1, and
  // points up to 10.201 from the segment pass. A width that is not finite becomes 0.
  return std::isfinite(widest) ? 1.01 * widest : 0.0;
}

void DgSegmentSplitter::markSegment(OdInt32 segment) const
{
  if (applier)
    applier->setSegmentMarker(segment);
}

// ---------------------------------------------------------------------------
// Planes between segments

bool DgSegmentSplitter::boundaryPlanes(std::vector<Plane>& planes) const
{
  // Builds one plane per inner boundary, planes[n] lying between segment firstSegment + n and the
  // next. False means the span cannot be cut and the caller draws it whole; planes may then be
  // partly filled.
  planes.clear();
  if (!path || firstSegment < 0 || lastSegment < firstSegment || lastSegment >= segmentCount(*path))
    return false;
  // One segment needs no plane, so an empty list with true is a valid answer.
  if (lastSegment == firstSegment)
    return true;
  double deviation = applier ? applier->deviation() : kDefaultDeviation;
  if (!(deviation > 0.0) || !std::isfinite(deviation))
    deviation = kDefaultDeviation;
  OdGePoint3dArray samples;
  OdGeDoubleArray params;
  path->getSamplePoints(startParam, endParam, deviation, samples, params);
  if (samples.size() != params.size())
    return false;
  // Each sample's segment; one on a boundary closes the segment before it,
  // so that the corner itself is the last sample of that segment.
  std::vector<OdInt32> segmentOf(samples.size());
  for (unsigned k = 0; k < samples.size(); ++k)
    segmentOf[k] = segmentAt(*path, params[k], true);

  for (OdInt32 i = firstSegment; i < lastSegment; ++i)
  {
    unsigned k = 0;
    // k ends on the first sample beyond segment i, which makes sample k - 1 the corner.
    while (k < samples.size() && segmentOf[k] <= i)
      ++k;
    // Samples that never reach a later segment, or start past this one,
    // cannot place the boundary.
    if (k == 0 || k >= samples.size())
      return false;
    const OdGePoint3d& b = samples[k - 1];
    const OdGeVector3d outgoing = unit(samples[k] - b);
    OdGeVector3d incoming;
    // Looks back for the nearest sample that differs from the corner, since a repeated point gives
    // no direction. If there is none, incoming stays zero and the normal follows the outgoing
    // direction alone.
    for (unsigned j = k - 1; j-- > 0;)
      if (!samples[j].isEqualTo(b))
      {
        incoming = unit(b - samples[j]);
        break;
      }
    // The normal halves the turn and points along the path: from +X into +Y it is about (0.71,
    // 0.71, 0).
    planes.push_back(Plane{b, unit(incoming + outgoing)});
  }
  return true;
}

double DgSegmentSplitter::distanceToSegment(OdInt32 segment, const OdGePoint3d& point) const
{
  const OdGeCurve3d* curve = segmentCurve(segment);
  return curve ? curve->distanceTo(point) : HUGE_VAL;
}

// Decides whether an output point belongs to a segment's piece: between its planes first, then
// near its curve or in the outer corner. A point on a plane passes that test for both neighbours,
// so their pieces can share it.
bool DgSegmentSplitter::keeps(OdInt32 segment, const Plane* startPlane, const Plane* endPlane,
                              const OdGePoint3d& point, double w) const
{
  if (startPlane && (point - startPlane->point).dotProduct(startPlane->normal) < -kPlaneTol)
    return false;
  if (endPlane && (point - endPlane->point).dotProduct(endPlane->normal) > kPlaneTol)
    return false;
  if (distanceToSegment(segment, point) * kBandShrink <= w + kPlaneTol)
    return true;
  const bool wide = std::fabs(w) > kPlaneTol;
  if (startPlane && wide && inCornerWedge(true, segment, startPlane->normal, point, w))
    return true;
  return endPlane && wide && inCornerWedge(false, segment, endPlane->normal, point, w);
}

// Covers the mitred outer corner, which is farther from the curve than the band allows. With w =
// 2, a path along +X that turns to +Y at the origin has its outer corner at (2, -2): 2.83 from the
// first segment, yet 2 ahead of its end and 2 aside, so it is kept.
bool DgSegmentSplitter::inCornerWedge(bool atStart, OdInt32 segment, const OdGeVector3d& planeNormal,
                                      const OdGePoint3d& point, double w) const
{
  const OdGeCurve3d* curve = segmentCurve(segment);
  if (!curve)
    return false;
  OdGeInterval interval(kIntervalTol);
  curve->getInterval(interval);
  const double x = atStart ? interval.lowerBound() : interval.upperBound();
  OdGeVector3dArray derivs;
  const OdGePoint3d s = curve->evalPoint(x, 1, derivs);
  if (derivs.isEmpty())
    return false;
  // t points against the direction of travel. forward below therefore leads out of the segment at
  // either end: backwards at the start, onwards at the end.
  OdGeVector3d t = -derivs[0];
  const double tLength = t.length();
  if (!(tLength >= kPlaneTol))
    return false;
  t /= tLength;
  // beta is half the turn and alpha its complement, so the reach sin(beta) * w / sin(alpha) is w *
  // tan(beta): w for a right-angle turn, about 0.58 w for a 60 degree one. A full reversal brings
  // alpha to 0 and is refused before the division.
  const double beta = kPi - t.angleTo(planeNormal);
  const double alpha = kPi / 2.0 - beta;
  if (alpha <= kPlaneTol)
    return false;
  // The part of the plane normal at right angles to t. On a straight joint nothing is left of it,
  // and no wedge is needed.
  OdGeVector3d lateral = t.crossProduct(planeNormal).crossProduct(t);
  const double lateralLength = lateral.length();
  if (!(lateralLength >= kPlaneTol))
    return false;
  lateral /= lateralLength;
  const OdGeVector3d forward = atStart ? t : -t;
  const OdGeVector3d d = point - s;
  const double a = d.dotProduct(forward);
  if (a < -kPlaneTol || a > std::sin(beta) * w / std::sin(alpha) + kPlaneTol)
    return false;
  return std::fabs(d.dotProduct(lateral)) <= w + 1e-10;
}

// ---------------------------------------------------------------------------
// Emitting

std::size_t DgSegmentSplitter::faceCount(OdInt32 faceListSize, const OdInt32* faceList)
{
  // A negative count opens a hole of the face before it, not a face.
  std::size_t faces = 0;
  for (OdInt32 k = 0; k < faceListSize;)
  {
    // A face is a count followed by that many vertex indices: 4,0,1,2,3,3,4,5,6 holds two faces,
    // and with -3 as the second count only one.
    const OdInt32 count = faceList[k];
    // INT32_MIN has no positive counterpart for abs, and a count running past the list cannot be
    // followed. The faces found before a bad count still count.
    if (count == 0 || count == INT32_MIN || std::abs(count) > faceListSize - k - 1)
      break;
    if (count > 0)
      ++faces;
    k += std::abs(count) + 1;
  }
  return faces;
}

void DgSegmentSplitter::emitPolyline(OdGiConveyorGeometry& target, OdInt32 numPoints, const OdGePoint3d* points,
                                     const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion)
{
  if (enabled)
    emitSplit(target, numPoints, points, pNormal, pExtrusion, false);
  else
    target.polylineProc(numPoints, points, pNormal, pExtrusion, -1);
}

void DgSegmentSplitter::emitPolygon(OdGiConveyorGeometry& target, OdInt32 numPoints, const OdGePoint3d* points,
                                    const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion)
{
  if (enabled)
    emitSplit(target, numPoints, points, pNormal, pExtrusion, true);
  else
    target.polygonProc(numPoints, points, pNormal, pExtrusion);
}

// Sends the points out once per segment, each time only those the segment keeps and in their given
// order. No new points are computed where a plane crosses the outline.
void DgSegmentSplitter::emitSplit(OdGiConveyorGeometry& target, OdInt32 numPoints, const OdGePoint3d* points,
                                  const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion, bool polygonMode)
{
  if (numPoints <= 0 || !points)
    return;
  std::vector<Plane> planes;
  if (!boundaryPlanes(planes))
  {
    // The span cannot be placed on its segments: drawn whole.
    if (polygonMode)
      target.polygonProc(numPoints, points, pNormal, pExtrusion);
    else
      target.polylineProc(numPoints, points, pNormal, pExtrusion, -1);
    return;
  }
  const double w = bandHalfWidth();
  std::vector<OdGePoint3d> kept;
  kept.reserve(std::size_t(numPoints));
  for (OdInt32 i = firstSegment; i <= lastSegment; ++i)
  {
    // With firstSegment 2, segment 3 starts at planes[0] and ends at planes[1]; the outer ends of
    // the span have no plane.
    const Plane* startPlane = i > firstSegment ? &planes[std::size_t(i - firstSegment - 1)] : nullptr;
    const Plane* endPlane = i < lastSegment ? &planes[std::size_t(i - firstSegment)] : nullptr;
    kept.clear();
    for (OdInt32 k = 0; k < numPoints; ++k)
      if (keeps(i, startPlane, endPlane, points[k], w))
        kept.push_back(points[k]);
    markSegment(i);
    const OdInt32 n = OdInt32(kept.size());
    if (polygonMode && n > 2)
      target.polygonProc(n, kept.data(), pNormal, pExtrusion);
    else if (!polygonMode && n > 1)
      target.polylineProc(n, kept.data(), pNormal, pExtrusion, -1);
  }
}

// With splitting enabled a shell is still not cut: it goes out whole with one marker per face,
// taken from the segments its vertices fall in.
void DgSegmentSplitter::emitSplitShell(OdGiConveyorGeometry& target, OdInt32 numVertices, const OdGePoint3d* vertices,
                                       OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData* pEdgeData)
{
  if (numVertices <= 0 || !vertices || faceListSize <= 0 || !faceList)
    return;
  if (!enabled)
  {
    target.shellProc(numVertices, vertices, faceListSize, faceList, pEdgeData, nullptr, nullptr);
    return;
  }
  std::vector<Plane> planes;
  if (!boundaryPlanes(planes))
  {
    // The span cannot be placed on its segments: drawn whole.
    target.shellProc(numVertices, vertices, faceListSize, faceList, pEdgeData, nullptr, nullptr);
    return;
  }
  std::vector<OdInt32> segmentOf(std::size_t(numVertices), 0);
  {
    const double w = bandHalfWidth();
    std::vector<OdInt32> chosen;
    chosen.reserve(std::size_t(numVertices));
    for (OdInt32 i = firstSegment; i <= lastSegment; ++i)
    {
      const Plane* startPlane = i > firstSegment ? &planes[std::size_t(i - firstSegment - 1)] : nullptr;
      const Plane* endPlane = i < lastSegment ? &planes[std::size_t(i - firstSegment)] : nullptr;
      chosen.clear();
      for (OdInt32 k = 0; k < numVertices; ++k)
        if (keeps(i, startPlane, endPlane, vertices[k], w))
          chosen.push_back(k);
      markSegment(i);
      // Segments run upwards, so a vertex kept by two goes to the later one. Vertices claimed by
      // none stay at 0.
      if (chosen.size() > 2)
        for (OdInt32 k : chosen)
          segmentOf[std::size_t(k)] = std::max(segmentOf[std::size_t(k)], i);
    }
  }
  // The faces of the strip: a quadrilateral per pair of opposite vertices,
  // and a closing triangle for an odd count.
  const OdInt32 half = numVertices / 2;
  std::vector<OdGiSelectionMarker> markers;
  // Face k takes the segment of vertex k. Eight vertices give half = 4 and three quadrilaterals;
  // seven give half = 3, two quadrilaterals and the triangle.
  for (OdInt32 k = 0; k + 1 < half; ++k)
    markers.push_back(OdGiSelectionMarker(segmentOf[std::size_t(k)]) + 1);
  if (numVertices % 2 == 1 && half >= 1)
    markers.push_back(OdGiSelectionMarker(segmentOf[std::size_t(half - 1)]) + 1);
  // Whoever draws the shell reads one marker per face of the face list: a
  // list that is not the strip's own still gets one for each of its faces
  // (those past the strip's take the marker of its last face).
  if (!markers.empty())
  {
    const OdGiSelectionMarker lastFace = markers.back();
    markers.resize(faceCount(faceListSize, faceList), lastFace);
  }
  // data() is taken only after the resize, which may move the markers; they have to live until
  // shellProc returns.
  OdGiFaceData faceData;
  if (!markers.empty())
    faceData.setSelectionMarkers(markers.data());
  target.shellProc(numVertices, vertices, faceListSize, faceList, pEdgeData, markers.empty() ? nullptr : &faceData,
                   nullptr);
}

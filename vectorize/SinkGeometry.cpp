/*
 * Takes the figures the drawing toolkit sends and routes them: flat polylines and polygons go to
 * the dumper, flat circles, arcs and whole ellipses to currentOutputDevice, and most others to the
 * base simplifier. What the base breaks them into can come back through polylineOut, polygonOut
 * and polygonWithHolesOut, which feed the dumper. Whether a path is closed is recorded in the
 * shared viewDrawState before drawing, because outputPolyline is given points alone. Line type,
 * width and hatch settings are read from that same state, so they must be in place before a figure
 * arrives.
 */
#include <cmath>

#include "DriverState.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGiConveyorGeometryDumper.h"
#include "OdRxObjectImpl.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"

namespace
{
// Rounded to five decimals, so a full turn comes out near 360.000003 degrees; results should not
// be compared with 360 for equality.
constexpr double kDegreesPerRadian = 57.29578;
constexpr double kTwoPi = 6.283185307179586;

// Sets the closed switch for the call and hands over to the base simplifier
// when the figure is not drawn here.
void setClosed(bool closed)
{
  // The switch keeps its value after the figure is done, until the next one sets it.
  viewDrawState().closedPath = closed;
}

// The circular arc through three points; false when they bound none
// (collinear or coincident points), or its radius is no usable number.
bool circleThrough(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3, OdGeCircArc3d& arc)
{
  try
  {
    arc = OdGeCircArc3d(p1, p2, p3);
  }
  catch (...)
  {
    return false;
  }
  // A NaN radius already fails the first test; isfinite turns away an infinite one. The arc is fit
  // for use when the answer is true.
  return arc.radius() > 0.0 && std::isfinite(arc.radius());
}
} // namespace

OdSmartPtr<OdGiConveyorGeometryDumper> OdGiConveyorGeometryDumper::create(OdGiDumper* pDumper)
{
  OdSmartPtr<OdGiConveyorGeometryDumper> sink = OdRxObjectImpl<OdGiConveyorGeometryDumper>::createObject();
  sink->m_pDumper = pDumper;
  ViewDrawState& s = viewDrawState();
  // Without a device the font names in the shared state stay as they were, so the device has to be
  // chosen before the sink is made.
  if (currentOutputDevice != nullptr)
  {
    s.defaultFontName = std::string(currentOutputDevice->GetDefaultFont().c_str());
    s.defaultItalicFontName = std::string(currentOutputDevice->GetItalicFont().c_str());
  }
  return sink;
}

OdGiConveyorGeometryDumper::~OdGiConveyorGeometryDumper() = default;

bool OdGiConveyorGeometryDumper::isPlanar(const OdGeVector3d& normal)
{
  // Holds for a normal along -Z too, so code that depends on the direction of turn must look at
  // the sign of normal.z, as circularArcProc does. The figure's height plays no part.
  return normal.isParallelTo(OdGeVector3d::kZAxis);
}

void OdGiConveyorGeometryDumper::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* pXform,
                                           OdUInt32 fromIndex, OdUInt32 numSegs)
{
  // False even for a closed polyline: pieces the base sends back through this class set the switch
  // again themselves.
  setClosed(false);
  OdGiGeometrySimplifier::plineProc(polyline, pXform, fromIndex, numSegs);
}

void OdGiConveyorGeometryDumper::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                              const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion,
                                              OdGiSelectionMarker marker)
{
  // The count is tested first, as an empty list would otherwise read index -1. A single point
  // equals itself and counts as closed.
  setClosed(numPoints > 0 && vertexList != nullptr && vertexList[0].isEqualTo(vertexList[numPoints - 1]));
  // A missing normal is taken as flat. This route drops the normal, extrusion and marker, which
  // outputPolyline is not given.
  if ((pNormal == nullptr || isPlanar(*pNormal)) && m_pDumper.get() != nullptr)
    m_pDumper->outputPolyline(numPoints, vertexList);
  else
    OdGiGeometrySimplifier::polylineProc(numPoints, vertexList, pNormal, pExtrusion, marker);
}

void OdGiConveyorGeometryDumper::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                             const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion)
{
  setClosed(true);
  if ((pNormal == nullptr || isPlanar(*pNormal)) && m_pDumper.get() != nullptr)
    m_pDumper->outputPolyline(numPoints, vertexList);
  else
    OdGiGeometrySimplifier::polygonProc(numPoints, vertexList, pNormal, pExtrusion);
}

void OdGiConveyorGeometryDumper::xlineProc(const OdGePoint3d& a, const OdGePoint3d& b)
{
  setClosed(false);
  OdGiGeometrySimplifier::xlineProc(a, b);
}

void OdGiConveyorGeometryDumper::rayProc(const OdGePoint3d& a, const OdGePoint3d& b)
{
  setClosed(false);
  OdGiGeometrySimplifier::rayProc(a, b);
}

void OdGiConveyorGeometryDumper::meshProc(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertexList,
                                          const OdGiEdgeData* e, const OdGiFaceData* f, const OdGiVertexData* v)
{
  setClosed(false);
  OdGiGeometrySimplifier::meshProc(rows, columns, vertexList, e, f, v);
}

void OdGiConveyorGeometryDumper::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                                           const OdInt32* faceList, const OdGiEdgeData* e, const OdGiFaceData* f,
                                           const OdGiVertexData* v)
{
  setClosed(true);
  // Set before the base call, since the faces are broken down during it.
  viewDrawState().fillOn = true;
  OdGiGeometrySimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, e, f, v);
}

void OdGiConveyorGeometryDumper::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                            const OdGeVector3d* pExtrusion)
{
  ViewDrawState& s = viewDrawState();
  setClosed(false);
  if (!isPlanar(normal))
  {
    OdGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion);
    return;
  }
  if (currentOutputDevice != nullptr)
    currentOutputDevice->DrawCircle(s.hatchPending, s.lineTypeName, s.lineTypeContinuous, s.widthIsOwn,
                                    DrawPoint(center.x, center.y), radius, s.lineTypeScale, s.lineWidth);
  // Cleared after DrawCircle has been given it, so one figure uses it up, even with no device. The
  // tilted route above returns without clearing it.
  s.hatchPending = false;
}

void OdGiConveyorGeometryDumper::circleProc(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
                                            const OdGeVector3d* pExtrusion)
{
  setClosed(false);
  OdGeCircArc3d arc;
  if (!circleThrough(p1, p2, p3, arc))
  {
    // No circle passes through the points (collinear or coincident): the
    // base simplifier draws what they describe, as for any figure the sink
    // does not draw itself.
    OdGiGeometrySimplifier::circleProc(p1, p2, p3, pExtrusion);
    return;
  }
  circleProc(arc.center(), arc.radius(), arc.normal(), pExtrusion);
}

void OdGiConveyorGeometryDumper::circularArcProc(const OdGePoint3d& center, double radius,
                                                 const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                                 double sweepAngle, OdGiArcType arcType,
                                                 const OdGeVector3d* pExtrusion)
{
  ViewDrawState& s = viewDrawState();
  setClosed(false);
  if (!isPlanar(normal))
  {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
    return;
  }
  // Start angle in the XY plane, brought into 0 to 2 pi: a start vector of (0, -1) gives -pi/2 and
  // then 3 pi/2.
  double a = std::atan2(startVector.y, startVector.x);
  if (a < 0.0)
    a += kTwoPi;
  double start, end;
  if (normal.z > 0.0)
  {
    start = a;
    // Not wrapped at a full turn: a start at 270 degrees with a sweep of 180 gives 270 to 450.
    end = a + sweepAngle;
  }
  else
  {
    // Clockwise: the counter-clockwise arc between the same two points.
    end = a;
    // From (1, 0) with a sweep of pi/2 about -Z this gives -90 to 0 degrees, so start can be
    // negative.
    start = a - sweepAngle;
  }
  if (currentOutputDevice != nullptr)
    currentOutputDevice->DrawArc(DrawPoint(center.x, center.y), radius, start * kDegreesPerRadian,
                                 end * kDegreesPerRadian, s.lineTypeName, s.lineTypeScale, s.lineTypeContinuous,
                                 s.widthIsOwn, s.lineWidth);
}

void OdGiConveyorGeometryDumper::circularArcProc(const OdGePoint3d& p1, const OdGePoint3d& p2,
                                                 const OdGePoint3d& p3, OdGiArcType arcType,
                                                 const OdGeVector3d* pExtrusion)
{
  setClosed(false);
  // An arc at another height goes to the base even when it lies parallel to the XY plane; the test
  // is exact.
  if (p1.z != 0.0 || p2.z != 0.0 || p3.z != 0.0)
  {
    OdGiGeometrySimplifier::circularArcProc(p1, p2, p3, arcType, pExtrusion);
    return;
  }
  OdGeCircArc3d arc;
  // A sweep of 0.0 also stands for a failed construction, so one test below covers both.
  const double sweep = circleThrough(p1, p2, p3, arc) ? arc.endAng() - arc.startAng() : 0.0;
  if (!std::isfinite(sweep) || sweep == 0.0)
  {
    // No arc passes through the points: the base simplifier draws what they
    // describe (the straight run through collinear points).
    OdGiGeometrySimplifier::circularArcProc(p1, p2, p3, arcType, pExtrusion);
    return;
  }
  // Measuring from the centre to p1 makes the sweep start at p1. For (1, 0), (0, 1), (-1, 0) the
  // centre is the origin and the sweep pi, so DrawArc gets 0 to 180 degrees. A clockwise triple
  // arrives with a normal along -Z and takes the other branch there.
  circularArcProc(arc.center(), arc.radius(), arc.normal(), p1 - arc.center(), sweep, arcType, pExtrusion);
}

void OdGiConveyorGeometryDumper::ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                                              OdGiArcType arcType, const OdGeVector3d* pExtrusion)
{
  ViewDrawState& s = viewDrawState();
  setClosed(false);
  // Angles within 0.1 radian, nearly 6 degrees, of 0 and 2 pi count as a whole ellipse: 0.05 to
  // 6.25 passes. A full turn that starts elsewhere, such as pi to 3 pi, goes to the base.
  const bool whole =
    std::fabs(ellipArc.startAng()) < 0.1 && std::fabs(ellipArc.endAng() - 6.283185) < 0.1;
  if (!whole || !isPlanar(ellipArc.normal()))
  {
    OdGiGeometrySimplifier::ellipArcProc(ellipArc, endPointOverrides, arcType, pExtrusion);
    return;
  }
  // The rotation and both angles go to DrawEllipse in radians, unlike DrawArc, which is given
  // degrees.
  const double rotation = std::atan2(ellipArc.majorAxis().y, ellipArc.majorAxis().x);
  if (currentOutputDevice != nullptr)
    currentOutputDevice->DrawEllipse(s.lineTypeName, s.lineTypeContinuous, s.widthIsOwn,
                                     DrawPoint(ellipArc.center().x, ellipArc.center().y), ellipArc.majorRadius(),
                                     ellipArc.minorRadius(), ellipArc.startAng(), ellipArc.endAng(), rotation,
                                     s.lineTypeScale, s.lineWidth);
  s.hatchPending = false;
}

void OdGiConveyorGeometryDumper::nurbsProc(const OdGeNurbCurve3d& nurbsCurve)
{
  setClosed(false);
  OdGiGeometrySimplifier::nurbsProc(nurbsCurve);
}

void OdGiConveyorGeometryDumper::metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                              const void*, bool, bool)
{
  // The base is not called, so a metafile adds nothing to the output here.
  setClosed(false);
}

void OdGiConveyorGeometryDumper::polypointProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                               const OdCmEntityColor* pColors, const OdGiTransparency* pTransparency,
                                               const OdGeVector3d* pNormals, const OdGeVector3d* pExtrusions,
                                               const OdGiSelectionMarker* pSubEntMarkers, OdInt32 pointSize)
{
  setClosed(false);
  OdGiGeometrySimplifier::polypointProc(numPoints, vertexList, pColors, pTransparency, pNormals, pExtrusions,
                                        pSubEntMarkers, pointSize);
}

void OdGiConveyorGeometryDumper::rowOfDotsProc(OdInt32, const OdGePoint3d&, const OdGeVector3d&)
{
  setClosed(false);
}

void OdGiConveyorGeometryDumper::edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform)
{
  setClosed(false);
  OdGiGeometrySimplifier::edgeProc(edges, pXform);
}

void OdGiConveyorGeometryDumper::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList)
{
  // The ends are not compared here as in polylineProc: a run whose ends meet still counts as open.
  setClosed(false);
  if (m_pDumper.get() != nullptr)
    m_pDumper->outputPolyline(numPoints, vertexList);
}

void OdGiConveyorGeometryDumper::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*)
{
  setClosed(true);
  if (m_pDumper.get() != nullptr)
    m_pDumper->outputPolyline(numPoints, vertexList);
}

void OdGiConveyorGeometryDumper::polygonWithHolesOut(OdInt32 numContours, const OdInt32* contourCounts,
                                                     const OdGePoint3d* points)
{
  if (numContours <= 0 || contourCounts == nullptr || points == nullptr)
    return;
  ViewDrawState& s = viewDrawState();
  // Kept so that the earlier value is back in place on both ways out, the normal one and the
  // throw.
  const int saved = s.contourType;
  try
  {
    // Contours lie end to end in points. Counts of 4 and 3 send points 0 to 3 with contourType 1,
    // then points 4 to 6 with contourType 2.
    for (OdInt32 i = 0; i < numContours; ++i)
    {
      const OdInt32 n = contourCounts[i];
      // A negative count would move the pointer backwards; leaving the loop still reaches the
      // restore below.
      if (n < 0)
        break;
      // A single contour keeps the contourType set before the call.
      if (numContours > 1)
        s.contourType = i == 0 ? 1 : 2;
      polygonOut(n, points);
      points += n;
    }
  }
  catch (...)
  {
    s.contourType = saved;
    throw;
  }
  s.contourType = saved;
}

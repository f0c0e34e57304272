// OdGe: the constants, kinds and global tolerance of the geometry library.
// Every geometry header includes this one.
//
// What the folder offers:
//   values      OdGePoint2d/3d, OdGeVector2d/3d, OdGeScale3d, OdGeQuaternion,
//               OdGeTol (OdGeGlobals::tolerance), OdGeInterval, OdGeKnotVector
//   transforms  OdGeMatrix2d (3 x 3), OdGeMatrix3d (4 x 4)
//   boxes       OdGeExtents2d/3d (empty until a point is added)
//   arrays      OdGePoint2d/3dArray, OdGeVector2d/3dArray, OdGeDoubleArray
//   entities    OdGeEntity2d/3d -> OdGeCurve2d/3d (evaluation, sampling to a
//               deviation, length, closest point, extents, planarity)
//   curves      OdGeLine2d/3d, OdGeLineSeg2d/3d, OdGeCircArc2d/3d,
//               OdGeEllipArc2d/3d, OdGeNurbCurve2d/3d, OdGePolyline2d/3d,
//               OdGeCompositeCurve3d, OdGeOffsetCurve3d (a curve moved
//               sideways in a plane)
//   meeting     line, circle and ellipse intersections in a plane
//   surfaces    OdGePlane
// Definitions that make no geometric sense throw OdError(eInvalidInput) and
// leave the object as it was; checked indexes throw OdError_InvalidIndex.
#pragma once

#include "OdGeTol.h"

// Angles in radians. Long literals so that 2*pi and pi/2 round the same way
// everywhere they are compared.
constexpr double OdPI = 3.14159265358979323846;
constexpr double Od2PI = 6.28318530717958647692;
constexpr double OdHalfPI = 1.57079632679489661923;
constexpr double OdQuarterPI = 0.78539816339744830962;

namespace OdGe
{
  // Kinds of geometry entity. The numbered kinds are compared against by
  // modules that identify a curve or surface by its kind number, so their
  // values must not change; the others only need to be distinct.
  enum EntityId
  {
    kEntity2d = 1,
    kEntity3d = 2,
    kCircArc3d = 11,
    kEllipArc3d = 17,
    kLineSeg3d = 23,
    kPlane = 25,
    kCylinder = 30,
    kCone = 32,
    kNurbCurve2d = 36,
    kNurbCurve3d = 42,
    kNurbSurface = 49,
    kEllipCylinder = 74,

    kCurve2d = 100,
    kCurve3d,
    kLinearEnt2d,
    kLinearEnt3d,
    kLine2d,
    kLine3d,
    kLineSeg2d,
    kCircArc2d,
    kEllipArc2d,
    kSplineEnt2d,
    kSplineEnt3d,
    kPolyline2d,
    kPolyline3d,
    kSurface,
    kPointEnt2d,
    kPointEnt3d,
    kCompositeCrv3d,
    kOffsetCurve3d
  };

  // How fit points are given parameters when a curve is interpolated.
  enum OdGeKnotParameterization
  {
    kChord = 0,        // distance between consecutive fit points
    kSqrtChord = 1,    // square root of that distance
    kUniform = 2,      // equal steps
    kCustomParameterization = 15,
    kNotDefinedKnotParam = 16
  };

  // Why an operation that reports instead of throwing did not do its work.
  enum ErrorCondition
  {
    kOk = 0,
    k0This = 1,        // the object itself has zero length
    k0Arg1 = 2,        // the first argument has zero length
    k0Arg2 = 3,
    kPerpendicularArg1Arg2 = 4,
    kEqualArg1Arg2 = 5,
    kEqualArg1Arg3 = 6,
    kEqualArg2Arg3 = 7,
    kLinearlyDependentArg1Arg2Arg3 = 8,
    kArg1TooBig = 9,
    kArg1OnThis = 10,
    kArg1InsideThis = 11,
    kNonCoplanarGeometry = 12,
    kDegenerateGeometry = 13,
    kSingularPoint = 14
  };
}

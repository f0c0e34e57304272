// A profile of a surface or solid as loops of 3D curves: the boundary
// elements of one profile converted and chained end to end, a new loop
// opened wherever an element starts a separate closed boundary. The B-rep
// input walks these loops; every curve is a line segment, a circular or
// elliptical arc or a NURBS curve.
#pragma once

#include <memory>
#include <vector>

#include "elements/DgElement.h"
#include "OdGeCurve3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

struct OdDgProfileLoop
{
  // False for the first loop (its caller makes it), true for every loop the
  // converters open.
  bool isHole = false;
  std::vector<std::shared_ptr<OdGeCurve3d>> curves;

  // The first curve starts where the last one ends (tol for points and
  // vectors alike); false for an empty loop.
  bool isClosed(double tol) const;
  // Each curve's parametrisation reversed, then the order of the curves.
  void reverse();
  // Moves curve ends (or adds one line) until the loop closes; false when
  // an end curve is of a kind that cannot be moved.
  bool closeGap(double tol);
};

typedef std::vector<OdDgProfileLoop> OdDgProfile;

// Where a curve starts and ends (the origin for an unbounded end), for the
// walks that chain profile curves into loops and B-rep edges into faces.
OdGePoint3d odDgCurveStartPoint(const OdGeCurve3d& curve);
OdGePoint3d odDgCurveEndPoint(const OdGeCurve3d& curve);

// Converts one boundary element and chains its curves onto the last loop
// of the profile (the caller makes the first, empty loop). False for no
// element, an element kind without a converter or a failed conversion;
// the profile then keeps what had been appended.
bool odDgAppendElementCurves(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendCellCurves(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendLineCurve(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendLineStringCurves(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendShapeCurves(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendCurveElementCurve(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendComplexStringCurves(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendComplexShapeCurves(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendEllipseCurve(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendArcCurve(const OdDgGraphicsElement* element, OdDgProfile& profile);
bool odDgAppendBSplineCurve(const OdDgGraphicsElement* element, OdDgProfile& profile);

// Cells inside cells (and complexes inside cells) are followed this deep;
// deeper ones refuse the conversion with a warning to the database.
constexpr int kOdDgProfileCurveDepthLimit = 64;

// closeGap with 1e-6 on every loop in order; false at the first that fails.
bool odDgCloseProfileLoops(OdDgProfile& profile);

// The target becomes the source's loops turned by `angle` about the axis
// through `axisOrigin` along `axisDirection`, each reversed when asked.
void odDgRotateProfile(const OdDgProfile& source, OdDgProfile& target, const OdGeVector3d& axisDirection,
                       const OdGePoint3d& axisOrigin, bool reverse, double angle);

// The normal of the profile's plane. With a hint: turned to the hint's
// side, the hint itself when the points span no plane; always true.
// Without: turned so the points run counter-clockwise about it; false when
// they span no plane.
bool odDgGetProfileNormal(const OdDgProfile& profile, const OdGeVector3d* hint, OdGeVector3d& normal);

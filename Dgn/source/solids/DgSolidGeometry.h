// Small geometric routines that the B-rep input and the shell drawing of
// surfaces and solids share: copying a profile curve, a curve as a NURBS
// curve on the knot range [0, 1], the normal of a loop on a hint's side,
// whether a curve lies on a surface, drawing a body's children instead of
// the swept body, and the matrix of a stored quaternion.
#pragma once

#include <memory>
#include <vector>

#include "OdGeCurve3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePoint3d.h"
#include "OdGeSurface.h"
#include "OdGeVector3d.h"
#include "elements/DgElement.h"
#include "geometry/DgBrepBuilderData.h"
#include "solids/DgSurfaceSolid.h"

class OdGiWorldDraw;

// A new copy of a line segment, circular arc, elliptical arc or NURBS
// curve; an empty pointer for a null curve or any other kind (an unbounded
// line, a composite or offset curve).
std::shared_ptr<OdGeCurve3d> odDgCloneCurve(const OdGeCurve3d* curve);

// The curve as a NURBS curve whose knots run from 0 to 1: elliptical arcs
// and line segments by their exact NURBS form, circular arcs through the
// equal elliptical arc, NURBS curves as they are. Any other kind, a null
// pointer, and a curve without a NURBS form (an arc of no sweep) give an
// empty NURBS curve (no control points).
OdGeNurbCurve3d odDgCurveToNurbs(const std::shared_ptr<OdGeCurve3d>& curve);

// Replaces the curve of a builder edge, when it is a line segment, circular
// or elliptical arc, by its NURBS form on the knot range [0, 1]. Other
// kinds, NURBS curves included, stay; so does a curve that has no NURBS
// form. The edge's other fields are left as they are.
void odDgEdgeCurveToNurbs(OdDgBrepEdge& edge);

// The unit normal of the plane through the points as the point-list normal
// computes it, its sign kept (not turned towards positive z), negated when
// it makes more than a right angle with the hint. A zero hint leaves it as
// computed.
OdGeVector3d odDgOrientedLoopNormal(const std::vector<OdGePoint3d>& points, const OdGeVector3d& hint);

// Samples the curve at `numSamples` equal parameter steps and checks that
// each sample is, within `tol` (points and vectors), where the surface puts
// the parameter nearest to it. No samples (a count of 0 or an unbounded
// curve) counts as lying on it.
bool odDgCurveLiesOnSurface(const OdGeSurface& surface, const OdGeCurve3d& curve, int numSamples, double tol);

// One level of body drawing on this thread, for as long as the object
// lives. The children drawings below and the shell drawing of surfaces and
// solids each hold one, so that bodies nested through either count against
// the one cap. Past kOdDgBodyMaxNestingDepth the scope is refused (ok() is
// false) and a warning is reported once per outermost drawing, through the
// drawing context or else the element's database.
class OdDgBodyDrawScope
{
public:
  OdDgBodyDrawScope(const OdDgElement& element, OdGiWorldDraw* wd);
  ~OdDgBodyDrawScope();
  OdDgBodyDrawScope(const OdDgBodyDrawScope&) = delete;
  OdDgBodyDrawScope& operator=(const OdDgBodyDrawScope&) = delete;
  bool ok() const { return m_ok; }

private:
  bool m_ok = true;
};

// Draws each graphic child of a complex element through its own world
// drawing; false for an element that keeps no components (not complex) or
// when drawing throws.
// A child that cannot be opened is skipped. Nested deeper than
// kOdDgBodyMaxNestingDepth, nothing is drawn, a warning is reported and the
// result is false.
bool odDgDrawChildrenWireframe(const OdDgElementPtr& element, OdGiWorldDraw* wd);

// A surface or solid drawn as its boundaries and rule elements. False, with
// nothing drawn, for a body with a circular rule (a 3D arc of a rule class:
// a revolution, whose rules alone do not show it), for an element that is no
// surface or solid, and past the nesting depth above.
bool odDgDrawProjectionChildren(const OdDgElementPtr& element, OdGiWorldDraw* wd);

// Fills the matrix with the rotation of the stored quaternion (w, x, y, z),
// not normalised (a quaternion of norm n scales by n squared); columns are
// the images of the axes, no translation. A quaternion of four zeros gives
// a zero block.
OdGeMatrix3d& odDgQuaternionToMatrix(OdGeMatrix3d& matrix, const double quaternion[4]);

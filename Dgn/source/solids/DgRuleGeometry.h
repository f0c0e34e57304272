// What the rule elements of a surface or solid say about the sweep between
// two profiles: the direction of straight rules, the axis and angle of
// circular rules, and the side surface that two arcs and the straight rules
// between their ends span.
#pragma once

#include <memory>
#include <vector>

#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbSurface.h"
#include "OdGePoint3d.h"
#include "OdGeSurface.h"
#include "OdGeVector3d.h"
#include "solids/DgSolidProfiles.h"

// The unit direction of the first rule element that yields one, reversed:
// a 3D line gives start minus end (normalised; a line shorter than `tol` is
// passed over), a 3D arc the reversed unit tangent at its start angle, or at
// its end angle with `atEnd`. Other elements, 2D ones included, are passed
// over. True when one yielded a direction; otherwise the direction is the
// z axis and the result false.
bool odDgGetRuleDirection(const std::vector<OdSmartPtr<OdDgGraphicsElement>>& ruleElements,
                          OdGeVector3d& direction, bool atEnd, double tol);

// The revolution that the pair's first ellipse or arc rule describes: its
// centre (z = 0 for a 2D element), its local z axis (the element's own axes
// from its rotation) and its angle (a full turn for an ellipse, the sweep
// for an arc). False, the outputs untouched, when no rule is an ellipse or
// an arc.
bool odDgGetRuleRotation(const OdDgProfileElementPair& pair, OdGePoint3d& axisOrigin, OdGeVector3d& axisDirection,
                         double& angle);

// The side surface between two arcs of successive profiles joined by the
// straight rules `rule1` (between their start points) and `rule2` (between
// their end points). `surface` is emptied first and receives the result,
// which is also returned:
// - a cylinder (circular or elliptical) when the rules run parallel to the
//   line through the centres and the arcs lie on it;
// - a cone when the rules and that line meet in one apex, one arc is a
//   circle about that line and the other lies on the cone (a cone widening
//   from arc 1 to arc 2 is built from the apex's side, so that both ways of
//   a frustum are found);
// - otherwise a NURBS surface of the arcs' degree along them and of degree 1
//   between them, when the arcs have the same NURBS layout (an arc shrunk to
//   a point takes the other's); an empty pointer when they have not.
// `direction` is set when arc 1's normal makes less than a right angle with
// the way from its centre to arc 2's, for a NURBS surface it is `closed`.
std::shared_ptr<OdGeSurface> odDgMakeRuledSurfaceBetweenArcs(std::shared_ptr<OdGeSurface>& surface,
                                                              const OdGeEllipArc3d& arc1, const OdGeEllipArc3d& arc2,
                                                              const OdGeLineSeg3d& rule1, const OdGeLineSeg3d& rule2,
                                                              bool& direction, bool closed);

// The ruled NURBS surface between two curves: u along them (their knots
// rescaled to 0..1), v from the first (v = 0) to the second, of degree 1.
// A null curve is a curve shrunk to the point beside it, which takes the
// other's layout. `closed` marks the surface closed in u. Empty when both
// are points or when the two curves differ in degree, weighting, control
// point or knot count.
std::shared_ptr<OdGeNurbSurface> odDgMakeRuledNurbsSurface(const OdGeNurbCurve3d* a, const OdGePoint3d& aPoint,
                                                           const OdGeNurbCurve3d* b, const OdGePoint3d& bPoint,
                                                           bool closed);

// The same between two arcs, each in its NURBS form; an arc whose radii
// are both zero is the point at its centre. Empty also for an arc shrunk
// to a line.
std::shared_ptr<OdGeNurbSurface> odDgMakeRuledNurbsBetweenArcs(const OdGeEllipArc3d& arc1, const OdGeEllipArc3d& arc2,
                                                               bool closed);

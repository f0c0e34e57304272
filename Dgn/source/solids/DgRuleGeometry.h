// What the rule elements of a surface or solid say about the sweep between
// two profiles: the direction of straight rules, the axis and angle of
// circular rules, and the side surface that two arcs and the straight rules
// between their ends span.
#pragma once

#include <memory>
#include <vector>

#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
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

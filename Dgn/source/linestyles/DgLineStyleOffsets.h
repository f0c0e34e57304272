// The geometry a line-style component needs before and while its strokes
// are laid: the path moved sideways by the component's lateral offset (in
// the plane of the drawing normal), and the small vector routines of the
// stroking, the wide-stroke output and the symbol placement.
//
// Side convention: for a segment from A to B and the normal n, a positive
// distance moves towards B - A turned by +90 degrees about n (the left of
// the direction of travel, looking down from the tip of n), a negative one
// to the other side. Degenerate input never divides by zero: zero-length
// segments fall back to the perpendicular of the normal, corners sharper
// than the mitre limit keep their vertex, and coincident points are copied.
#pragma once

#include <memory>

#include "linestyles/DgLinetypeComponents.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGePoint3dArray.h"
#include "OdGePolyline3d.h"
#include "OdGeVector3d.h"

// The unit vector pointing to the offset side of the segment A to B; the
// normal's perpendicular for a zero-length segment, and a vector across
// both the segment and the normal when the segment runs almost along it.
OdGeVector3d offsetPerpendicular(const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& normal);

// How far and where a vertex moves per unit of offset, from the unit offset
// perpendiculars of the segments before and after it: along their bisector,
// lengthened so both offset segments meet there. The zero vector (the
// vertex stays) when the previous segment has no length or the corner is so
// sharp (mitre sine below 0.05) that the mitre would run away.
OdGeVector3d offsetMitre(const OdGeVector3d& prevPerp, const OdGeVector3d& nextPerp, const OdGeVector3d& normal,
                         const OdGeVector3d& prevSegment);

// The polyline's vertices offset by `distance`: `out` gets one point per
// vertex. Repeated vertices get the point of the distinct vertex before
// them (a leading repeat the offset start point); a polyline whose points
// all coincide, and a single point, are copied unchanged.
void offsetPolyline(const OdGePolyline3d& polyline, OdGePoint3dArray& out, const OdGeVector3d& normal,
                    double distance);

// A copy of a circular or elliptical arc whose radii grow by `distance` when
// its centre lies away from the offset side and shrink when it lies on it
// (never below zero). OdError(eInvalidIndex) when the arc gives no
// derivative at its start, OdError(eInvalidInput) for another kind of
// curve; `out` is then unchanged.
void offsetArcPiece(const OdGeCurve3d& arc, std::shared_ptr<OdGeCurve3d>& out, const OdGeVector3d& normal,
                    double distance);

// The pieces of the composite offset by `distance`, appended to `out` in
// order: arcs by offsetArcPiece, straight pieces as offset polylines (line
// segments when one point is left), other curves as the kit's offset curve.
// Where the offset pieces do not meet, an arc is trimmed at its
// intersection with its neighbour when that lies near the joint, else a
// short connector segment joins them (the piece then becomes a composite
// of connector, piece, connector).
void offsetCompositeCurve(const OdGeCompositeCurve3d& curve, OdGeCurve3dPtrArray& out, const OdGeVector3d& normal,
                          double distance);

// The unit direction of the path at the point that ends the polyline's
// segment at `param` (the vertex after it): the bisector of the incoming
// and outgoing directions, or the one of them that has a length (a closed
// polyline goes on past its closing vertex; an open one ends at the point).
// False, `direction` untouched, when neither has a length.
bool directionAtVertex(const OdGePolyline3d& polyline, const OdGePoint3d& point, double param,
                       OdGeVector3d& direction);

// The parameters t1 >= t2 at which the line P0 + t (P1 - P0) meets the
// sphere; `direction` gets P1 - P0. False when the line misses it, or when
// P0 and P1 coincide and nothing can be said.
bool lineSphereParameters(const OdGePoint3d& centre, double radius, const OdGePoint3d& p0, const OdGePoint3d& p1,
                          OdGeVector3d& direction, double& t1, double& t2);

// The vector scaled to `length`; the zero vector for one shorter than the
// global tolerance.
OdGeVector3d vectorOfLength(const OdGeVector3d& vector, double length);

// The stroke's length with the element's dash or gap scale applied, when
// the stroke is stretchable and the element's modifiers define that scale
// and apply.
double scaledStrokeLength(const OdGiDgLinetypeStroke& stroke, const OdGiDgLinetypeModifierState& state);

// A cone as boundary-representation builder input: the surfaces, edges,
// loops and faces from which a modeler builds the cone's solid or surface
// body. Three forms: a right circular cylinder, a right (possibly
// truncated) cone, and an oblique cone whose centre line leaves the
// rotation's axis, as a ruled NURBS surface between the end circles.
#pragma once

#include <memory>
#include <vector>

#include "DgEditorServices.h"
#include "DgElement.h"
#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdGeKnotVector.h"

// A face's surface, described by kind: a plane (origin, normal), a
// cylinder (origin on the axis, axis, reference axis, radius), a cone
// (base origin, axis of symmetry, reference axis, base radius and the
// cosine and sine of its half angle), or a NURBS surface (degrees, knots,
// poles U-major with `vCount` poles per U index, weights when rational).
// Cylinders and cones run unbounded along the axis and once round.
struct OdDgBrepSurface
{
  enum Kind
  {
    kPlane,
    kCylinder,
    kCone,
    kNurbs
  };
  Kind kind = kPlane;
  OdGePoint3d origin;
  OdGeVector3d axis;         // plane normal, cylinder or cone axis of symmetry
  OdGeVector3d refAxis;
  double radius = 0.0;
  double cosHalfAngle = 1.0;
  double sinHalfAngle = 0.0;
  int degreeU = 0;
  int degreeV = 0;
  int propsU = 0;            // 2 closed, 8 rational
  int propsV = 0;
  OdGeKnotVector knotsU;
  OdGeKnotVector knotsV;
  std::vector<OdGePoint3d> poles;
  std::vector<double> weights;
  int vCount = 0;
};

struct OdDgBrepCoedge
{
  int edge = 0;                            // index into the edge list
  bool reversed = false;
  std::shared_ptr<OdGeCurve2d> paramCurve; // optional
};

struct OdDgBrepFace
{
  OdDgBrepSurface surface;
  bool forward = true;
  std::vector<std::vector<OdDgBrepCoedge>> loops;
};

struct OdDgBrepShell
{
  std::vector<OdDgBrepFace> faces;
};

// What a builder is given: edges (no vertices) and complexes of shells of
// faces.
struct OdDgBrepBuilderInitialData
{
  std::vector<std::shared_ptr<OdGeCurve3d>> edges;
  std::vector<std::vector<OdDgBrepShell>> complexes;
};

// The same handed through the extension's generic entry, which takes any
// object (OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>).
class OdDgBrepBuilderInitialDataObject : public OdRxObject
{
public:
  OdDgBrepBuilderInitialData data;
};

class OdDgConeBrepBuilderInitialDataPE : public OdDgBrepBuilderInitialDataPE
{
  RX_DECLARE_MEMBERS(OdDgConeBrepBuilderInitialDataPE);

public:
  // Fills `data` (an OdDgBrepBuilderInitialDataObject) for a cone. False for no
  // element, a zero-length centre line, a centre line perpendicular to the
  // rotation's axis, or end circles whose NURBS forms do not match;
  // OdError(eNotThatKindOfClass) for an element that is no cone.
  bool getBrepBuilderInitialData(const OdDgElement* element, OdRxObject* data) const override;
  bool getBrepBuilderInitialData(const OdDgElement* element, OdDgBrepBuilderInitialData& data, double& scale) const;
};

// The three forms; each appends its edges and one complex with one shell.
bool odDgConeBuildCylinderBrepData(const OdGePoint3d& c1, const OdGePoint3d& c2, const OdGeVector3d& axis,
                                   const OdGeVector3d& x, bool caps, OdDgBrepBuilderInitialData& data, double radius);
bool odDgConeBuildTruncatedConeBrepData(const OdGePoint3d& c1, const OdGePoint3d& c2, const OdGeVector3d& axis,
                                        const OdGeVector3d& x, bool caps, OdDgBrepBuilderInitialData& data,
                                        double radius1, double radius2);
bool odDgConeBuildObliqueConeBrepData(const OdDgCone& cone, OdDgBrepBuilderInitialData& data);

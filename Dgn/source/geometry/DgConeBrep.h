// A cone as boundary-representation builder input: the surfaces, edges,
// loops and faces from which a modeler builds the cone's solid or surface
// body. Three forms: a right circular cylinder, a right (possibly
// truncated) cone, and an oblique cone whose centre line leaves the
// rotation's axis, as a ruled NURBS surface between the end circles.
#pragma once

#include "geometry/DgBrepBuilderData.h"
#include "elements/DgElement.h"
#include "elements/DgEditorServices.h"

class OdDgCone;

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

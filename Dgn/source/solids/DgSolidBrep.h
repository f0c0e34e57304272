// Surfaces and solids of projection and revolution as boundary-
// representation builder input. A projection body gives its profile edges,
// the rule edges between successive profiles, one side face per pair of
// corresponding curves and, for a solid, a planar cap at each end. A
// revolution body gives its profile once per run of turns about one axis,
// with the summed angle; the builder sweeps it.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgEditorServices.h"
#include "elements/DgElement.h"
#include "geometry/DgBrepBuilderData.h"
#include "solids/DgProfileCurves.h"
#include "solids/DgSolidBrepSides.h"
#include "solids/DgSolidProfiles.h"
#include "solids/DgSurfaceSolid.h"

// One run of a revolution body: the profile where it starts, that
// profile's face normal and the turn about one axis.
struct OdDgRevolutionPart
{
  OdDgProfile profile;
  OdGeVector3d capNormal;
  OdGePoint3d axisOrigin;
  OdGeVector3d axisDirection;
  double sweepAngle = 0.0;
};
typedef std::vector<OdDgRevolutionPart> OdDgRevolutionPartArray;
typedef std::vector<OdDgProfile> OdDgProfileArray;

// What surfaces and solids give the builder. One shared instance is
// attached to both element classes.
class OdDg3dSolidBrepBuilderInitialDataPE : public OdDgBrepBuilderInitialDataPE
{
  RX_DECLARE_MEMBERS(OdDg3dSolidBrepBuilderInitialDataPE);

public:
  // `builderData` is an OdDgBrepBuilderInitialDataObject. False for a body
  // whose rules are not all lines, fewer than two profiles, profiles of
  // different shapes or curves that do not convert; the data may then
  // hold part of the body. OdError(eInvalidInput) for an element that is
  // neither a surface nor a solid.
  bool getBrepBuilderInitialData(const OdDgElement* element, OdRxObject* builderData) const override;
  // Projection bodies nested in this one (surfaces and solids among its
  // children, at any depth) follow, each in a complex of its own. A nested
  // revolution body, or one of both kinds, takes no complex and does not
  // refuse the body around it: its input is its revolution parts, or none.
  bool getBrepBuilderInitialData(const OdDgElement* element, OdDgBrepBuilderInitialData& data) const;
  // 0 projection (rules all lines, or fewer than two profiles), 1
  // revolution (rules all arcs or ellipses), 2 both kinds mixed.
  virtual OdUInt8 getSweepType(const OdDgElement* element) const;
  // Appends the parts of every revolution body among the element and the
  // bodies nested in it, the element's own first, then depth first; each
  // part is swept on its own. False, nothing appended, when none is a
  // revolution body or one of them refuses.
  virtual bool getRevolutionParts(const OdDgElement* element, OdDgRevolutionPartArray& parts) const;
};
typedef OdSmartPtr<OdDg3dSolidBrepBuilderInitialDataPE> OdDg3dSolidBrepBuilderInitialDataPEPtr;

// Registers the extension's class and attaches its instance to surfaces
// and solids; `undo` receives the steps that take them back.
void odDgRegisterSolidBrepExtensions(std::vector<std::function<void()>>& undo);

// ---- profile preparation
bool odDgElementToProfile(const OdRxObject* element, OdDgProfile& profile);
bool odDgElementsToProfile(const std::vector<OdSmartPtr<OdDgGraphicsElement>>& elements, OdDgProfile& profile,
                           bool solid);
bool odDgCollectProfileCurves(const OdDgProfileElementPairArray& pairs, OdDgProfileArray& profiles, bool solid);
bool odDgProfilesMatch(const OdDgProfileArray& profiles);
bool odDgComputeCapNormals(const OdDgProfileElementPairArray& pairs, OdDgProfileArray& profiles,
                           OdGeVector3d& firstNormal, OdGeVector3d& lastNormal);
bool odDgOrientProfile(OdDgProfile& profile, const OdGeVector3d& hint, OdGeVector3d& normal);
bool odDgOrientSingleProfile(OdDgProfile& profile, OdGeVector3d& normal);
bool odDgOrientLoop(OdDgProfileLoop& loop, const OdGeVector3d& normal);

// ---- faces
// One edge per profile curve, profile by profile; `edgeCount` the edges of
// the first profile. False (the body refused) for a curve of a kind an
// edge cannot hold.
bool odDgAddProfileEdges(const OdDgProfileArray& profiles, OdDgBrepBuilderInitialData& data, OdUInt32& edgeCount);
// A planar face whose loops run over the edges from `firstEdge` on.
// OdError(eInvalidIndex) for an edge index past the edges.
void odDgAddPlanarCapFace(const OdDgProfile& profile, const OdGeVector3d& normal, OdUInt32 firstEdge,
                          OdDgBrepBuilderInitialData& data);
// One planar face from a profile whose loops close; false, with the edges
// of the loops before it kept, for a loop that does not close.
// OdError(eInvalidIndex) for a profile without curves.
bool odDgProfileToBrepData(const OdDgProfile& profile, const OdGeVector3d& capNormal, OdDgBrepBuilderInitialData& data);
bool odDgPlanarElementToBrepData(const OdRxObject* element, OdDgBrepBuilderInitialData& data);


// Surfaces and solids of projection or revolution drawn as shells: every
// profile is sampled into polylines at the drawing's tolerance, successive
// profiles are joined by strips of quadrilaterals and a solid gets planar
// caps on its first and last profile. The element's world drawing calls it
// last and ignores the result.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "solids/DgSolidTess.h"

class OdGiWorldDraw;

// True when the body was drawn. False for fewer than two profiles, a
// profile that cannot be sampled, or any error met while drawing (the
// strips already drawn stay drawn). `solid` is 0 for a surface (no caps)
// and 1 for a solid. The profiles come from the surface and solid
// accessor; the surfaces and solids among the children are drawn after
// the body's own shells, each as a body of its own, down to the depth cap
// the children drawing shares (kOdDgBodyMaxNestingDepth, with one warning
// past it); the result speaks for the body's own shells only. Past the cap
// the body draws nothing and is false. With the host's surface wireframe mode
// in standard display, and for extents of a body without arc rules, the
// children are drawn as they are instead.
bool odDgDrawSurfaceOrSolid(const OdSmartPtr<OdDgGraphicsElement>& element, OdGiWorldDraw* worldDraw,
                            OdUInt32 solid);

// The first profile sampled element by element and cut into loops; true
// when it has at least one loop. One list of smooth flags per loop.
bool odDgTessellateFirstProfile(const OdDgTessElementArray& elements, OdDgTessellatedProfile& profile,
                                std::vector<std::vector<OdUInt8>>& smoothFlags, const OdGeVector3d& hint,
                                double tolerance);
void odDgBuildTessellatedLoops(const std::vector<OdDgSampledCurve>& curves, OdDgTessellatedProfile& profile,
                               std::vector<std::vector<OdUInt8>>& smoothFlags, const OdGeVector3d& hint,
                               double tolerance);

// The loops cut into runs between corners. A loop without a corner is one
// closed smooth run; one that starts and ends inside a smooth stretch is
// turned to begin at a corner first. Parameters, when given, are cut the
// same way and written back (the first profile's texture parameters).
void odDgSplitLoopIntoRuns(OdDgTessellatedLoop& loop, std::vector<OdUInt8> flags, std::vector<double>* parameters);
void odDgSplitProfileIntoRuns(OdDgTessellatedProfile& profile, const std::vector<std::vector<OdUInt8>>& smoothFlags,
                              bool firstProfile, std::vector<OdDgLoopTextureParameters>& texture, bool textureSwitch);
// Later profiles without flags of their own take the first profile's.
void odDgSplitProfilesIntoRuns(std::vector<OdDgTessellatedProfile>& profiles,
                               const std::vector<std::vector<std::vector<OdUInt8>>>& smoothFlags,
                               std::vector<OdDgLoopTextureParameters>& texture, bool textureSwitch);

// The side faces of a projection body between two successive profiles:
// the rule edges joining corresponding curve ends and one face per curve
// pair, added to the B-rep builder input.
#pragma once

#include "geometry/DgBrepBuilderData.h"
#include "solids/DgProfileCurves.h"

// Side faces between profile a and the next profile b (rule edges and one
// face per curve); `lastPair` when b is the body's last profile, whose
// loops run backwards.
bool odDgAddProjectionSideFaces(const OdDgProfile& a, const OdDgProfile& b, OdUInt32 firstEdge, OdUInt32 edgeCount,
                                bool lastPair, OdDgBrepBuilderInitialData& data);
bool odDgAddRuledLineFace(OdDgBrepBuilderInitialData& data, OdUInt32 aEdge, OdUInt32 bEdge, OdUInt32 startRule,
                          OdUInt32 endRule, bool lastPair);
bool odDgAddRuledArcFace(const OdGeCurve3d& aCurve, OdDgBrepBuilderInitialData& data, OdUInt32 aEdge,
                         OdUInt32 bEdge, OdUInt32 startRule, OdUInt32 endRule, bool lastPair, bool closedSingle);
bool odDgAddRuledNurbsFace(OdDgBrepBuilderInitialData& data, OdUInt32 aEdge, OdUInt32 bEdge, OdUInt32 startRule,
                           OdUInt32 endRule, bool lastPair, bool closedSingle);
// The new face goes into the last shell of the last complex (one complex
// with one shell is made first when there is none).
void odDgAppendBrepFace(OdDgBrepBuilderInitialData& data, OdDgBrepFace face);

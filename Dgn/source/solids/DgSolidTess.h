// The steps of drawing a surface or solid of projection or revolution as
// shells: boundary elements sampled into curve records, later profiles
// sampled at the first profile's parameters, curves cut into loops, the
// orientation and smoothness of loops, the record of every pair of
// successive profiles, the planar caps and the normals of strip faces.
//
// Every step reports refusal by a false result and leaves partial output
// for the caller to discard. Fixed tolerances: 1e-10 for lengths and angles
// that count as zero, 1e-6 for comparing axes; a line-string vertex with a
// coordinate beyond 1e100 in absolute value is ignored (exactly 1e100
// counts); tangents within pi/10 of each other meet smoothly.
#pragma once

#include <cstddef>
#include <vector>

#include "OdError.h"
#include "OdGeLine3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "elements/DgElement.h"
#include "solids/DgSolidProfiles.h"

class OdGiWorldDraw;

typedef OdSmartPtr<OdDgGraphicsElement> OdDgTessElementPtr;
typedef std::vector<OdDgTessElementPtr> OdDgTessElementArray;

// No curve is sampled into more points than this, whatever the tolerance:
// a tolerance of zero or one far below the curve's size would otherwise ask
// for unbounded work.
constexpr std::size_t kOdDgMaxSamplesPerCurve = 4096;
// The most vertices one revolution strip makes, all its rings together.
constexpr std::size_t kOdDgMaxRevolutionVertices = std::size_t(1) << 20;
// The largest coordinate a line-string vertex may have and still be drawn.
constexpr double kOdDgTessVertexLimit = 1e100;

// One sampled element curve.
struct OdDgSampledCurve
{
  OdInt32 elementType = 0;           // 3, 4, 6, 11, 15, 16 or 27
  std::vector<OdGePoint3d> points;   // in curve order
  std::vector<double> parameters;    // one per point
  bool isClosed = false;
  bool inComplexChain = false;       // a component of a complex string or shape

  // One flag per point of this curve: 1 inside a smooth stretch, 0 at a
  // corner. `previous` and `next` are the neighbouring curves of the loop;
  // with `startSwitch` (`endSwitch`) a gap to the previous (next) curve is a
  // corner, without it the gap itself is the tangent compared.
  void appendSmoothFlags(const OdDgSampledCurve& previous, const OdDgSampledCurve& next,
                         std::vector<OdUInt8>& flags, bool startSwitch, bool endSwitch, double tolerance) const;
};

struct OdDgLoopTextureParameters
{
  std::vector<double> parameters;   // distance along the loop from its first point
  double divisor = 0.0;             // the loop's polyline length
};

struct OdDgTessellatedRun
{
  bool closedSmooth = false;        // the run is the whole loop, without a corner
  std::vector<OdGePoint3d> points;
};

struct OdDgTessellatedLoop
{
  bool oriented = false;
  std::vector<OdDgTessellatedRun> runs;
  std::vector<OdGePoint3d> points;
  std::vector<double> parameters;
  // For each curve, the loop's point count up to and including that curve.
  std::vector<OdInt32> curvePointCounts;
};

struct OdDgTessellatedProfile
{
  OdGeVector3d normal;
  std::vector<OdDgTessellatedLoop> loops;

  // Summed polyline length of the loops.
  double length() const;
  // One record per loop: cumulative distances and the loop length.
  void computeTextureParameters(std::vector<OdDgLoopTextureParameters>& out) const;
};

struct OdDgTessellatedPairRecord
{
  OdGeLine3d axis;
  double sweepAngle = 0.0;
  double ruleLength = 0.0;
  bool isRevolution = false;
  bool skip = false;
  OdInt32 partnerIndex = 0;
  std::vector<double> textureParameters;  // start and end v value
};

// What the strips read for texture coordinates: the first profile's loop
// parameters, the two v values of the pair being drawn and the running v.
struct OdDgTessTextureList
{
  std::vector<OdDgLoopTextureParameters> loops;
  std::vector<double> vValues;
  double runningV = 0.0;
};

// ---- checked reads

// The item at `index`; an index outside the list raises
// OdError(eInvalidIndex), the one error every index the tessellation reads
// gives.
template <class T> const T& odDgTessAt(const std::vector<T>& items, std::size_t index)
{
  if (index >= items.size())
    throw OdError(eInvalidIndex);
  return items[index];
}
template <class T> T& odDgTessAt(std::vector<T>& items, std::size_t index)
{
  if (index >= items.size())
    throw OdError(eInvalidIndex);
  return items[index];
}

// ---- sampling

// Appends the curves of one boundary element. False for an element that
// is not sampled (a 2D element, a kind without sampling).
bool odDgSampleElementCurves(const OdDgTessElementPtr& element, std::vector<OdDgSampledCurve>& curves,
                             double tolerance);
// Appends the element's points at the parameters of curve `counter` of the
// reference loop and advances the counter. False for a kind without
// sampling and for parameters the element cannot give (a line string with
// fewer vertices than the reference one); OdError(eInvalidIndex) for a
// counter or curve point counts outside the reference lists.
bool odDgSampleElementAtParameters(const OdDgTessElementPtr& element, std::vector<OdGePoint3d>& points,
                                   const std::vector<double>& referenceParameters,
                                   const std::vector<OdInt32>& referenceCurvePointCounts, OdInt32& counter,
                                   double tolerance);
void odDgGroupSampledCurves(const std::vector<OdDgSampledCurve>& curves,
                            std::vector<std::vector<OdDgSampledCurve>>& loops);
bool odDgCheckLoopOrientation(const std::vector<OdGePoint3d>& points, const OdGeVector3d& normal, bool wantPositive);
// The next profile with the first profile's loops and point counts.
// OdError(eNotImplementedYet) for an element kind without sampling.
bool odDgTessellateNextProfile(const OdDgTessElementArray& elements, const OdDgTessellatedProfile& first,
                               OdDgTessellatedProfile& next, const OdGeVector3d& hint, double tolerance);

// ---- pairs

// The direction of the first pair whose rules give one; (0, 0, -1) else.
void odDgGetDrawingHintNormal(const OdDgProfileElementPairArray& pairs, OdGeVector3d& normal,
                              double tolerance);
OdDgTessellatedPairRecord& odDgBuildPairRecord(OdDgTessellatedPairRecord& record, const OdDgTessElementArray& rules,
                                               const OdDgTessellatedProfile& previous,
                                               const OdDgTessellatedProfile& next, double& runningV,
                                               bool& textureSwitch);
// Successive revolutions about one axis over congruent profiles become one.
void odDgMergeRevolutionPairs(const std::vector<OdDgTessellatedProfile>& profiles,
                              std::vector<OdDgTessellatedPairRecord>& records, double tolerance);

// ---- caps and normals

void odDgDrawCap(OdGiWorldDraw* draw, const OdDgTessellatedProfile& profile, bool firstCap,
                 const OdGeVector3d& normal);
OdGeVector3d odDgFirstFaceNormal(const std::vector<OdGePoint3d>& points, const OdInt32 indices[4],
                                 bool directionSwitch, const OdGeVector3d& reference, bool& flipped);
OdGeVector3d odDgNextFaceNormal(const std::vector<OdGePoint3d>& points, const OdInt32 indices[4],
                                const OdGeVector3d& reference, bool negate, bool noShortcut);
std::vector<OdGePoint3d> odDgRevolvePoint(const OdGePoint3d& point, const OdGeLine3d& axis,
                                          const std::vector<double>& angles, bool& onAxis, double tolerance);
void odDgAddVertexNormal(std::vector<OdGeVector3d>& normals, std::vector<bool>& hasNormal, OdInt32 vertex,
                         const OdGeVector3d& faceNormal);
void odDgSetAxisVertexNormals(std::vector<OdGeVector3d>& normals, const std::vector<bool>& hasNormal,
                              const std::vector<std::vector<OdInt32>>& axisVertexLists, const OdGeLine3d& axis);

// ---- strips

void odDgDrawProjectionStrip(OdGiWorldDraw* draw, const OdDgTessellatedProfile& a, const OdDgTessellatedProfile& b,
                             const OdDgTessTextureList& texture, bool textureSwitch, bool shadeSwitch,
                             double tolerance);
void odDgDrawRevolutionStrip(OdGiWorldDraw* draw, const OdDgTessellatedProfile& a, OdDgTessellatedProfile& b,
                             const OdDgTessellatedPairRecord& record, const OdDgTessTextureList& texture,
                             bool textureSwitch, double sweepAngle, double tolerance, bool shadeSwitch);

// ---- the rule direction the drawing needs

// The direction of the first rule element that gives one, negated, as the
// shared rule direction (odDgGetRuleDirection) gives it for lines and arcs;
// an ellipse rule, which that one passes over, counts as an arc of a full
// turn: its tangent at the start, whatever `endSwitch` says. (0, 0, 1) and
// false when none gives one.
bool odDgTessRuleDirection(const OdDgTessElementArray& rules, OdGeVector3d& direction, bool endSwitch,
                           double tolerance);

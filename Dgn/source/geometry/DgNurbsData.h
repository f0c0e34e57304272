// The B-spline data of DGN files in the form the geometry library takes.
// A stored B-spline keeps only what uniform knots would not give (usually
// the interior knots), a closed one keeps its poles once around, and an
// interpolation curve keeps fit points and end tangents. These functions
// turn that compact form into a clamped NURBS (full knots, poles, weights)
// and back. They hold no state and know nothing of elements, so that
// curves and surfaces share them.
//
// Every count handed in is checked before it sizes anything: inconsistent
// data is refused with OdError(eInvalidInput), never a crash.
#pragma once

#include "OdGeDoubleArray.h"
#include "OdGeKnotVector.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"

// Knot-vector helpers.
//
// Removes leading knots <= 1e-10, then trailing knots >= 0.9999999999; a
// limit of 1 or more caps each removal at that many knots.
void trimKnotEnds(OdGeKnotVector& knots, int limit);
// `count` knots 1.0 at the end, then `count` knots 0.0 at the start.
void addClampKnots(OdGeKnotVector& knots, int count);
// The first and last order - 1 knots take the values of the domain ends.
void clampKnotEnds(OdGeKnotVector& knots, unsigned order);
// A copy, divided by its last knot when asked (eInvalidIndex for an empty
// vector), with the order - 1 knots at each end wrapped around the period
// when `periodic` and the vector is longer than twice the order.
OdGeKnotVector prepareKnotVector(const OdGeKnotVector& source, unsigned order, bool periodic, bool normalise);
// The form a B-spline keeps its knots in: normalised only, or trimmed of
// clamped ends (at most `limit` each) and emptied when uniform.
OdGeKnotVector makeStoredKnots(const OdGeKnotVector& source, int limit, bool normalise);
// Sum of c[i] * a^i; 0 for no coefficients.
double evaluatePowerSeries(const OdGeDoubleArray& c, double a);
// Uniform knots for a pole count and an order (see the .cpp for the three
// forms); false, knots empty, for an impossible request.
bool odDgGenerateUniformKnots(bool closed, bool full, int poleCount, int order, OdGeDoubleArray& knots);
// What the knots element regenerates its values with.
bool generateKnotArray(bool closed, bool full, int poleCount, int order, OdGeDoubleArray& knots);

namespace NURBSTools2
{
// Knots compare equal within this.
constexpr double kKnotTol = 1e-10;

// The full knot vector (tolerance 1e-9) of a DGN B-spline from its stored
// knots; data that fits no rule gets the default knots. Never throws for
// consistent counts (order >= 1, poles >= 1).
OdGeKnotVector makeKnotVector(const OdGeKnotVector& stored, int order, int poleCount, bool closed);
// Default knots; a non-empty array is left as it is.
void makeUniformKnots(int poleCount, OdGeDoubleArray& knots, int order, bool closed);
// Default knots of an interpolation curve through `fitCount` points.
void makeFitKnots(int fitCount, OdGeDoubleArray& knots, int order);

struct CurveData
{
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeDoubleArray knots;
  int order = 0;
  OdGeVector3d startTangent;
  OdGeVector3d endTangent;

  // The fit points followed by F0 + start tangent and Flast - end tangent;
  // `fitWeights` may be shorter than the points (or empty).
  void fromFitPoints(const OdGePoint3dArray& fitData, const OdGeDoubleArray& fitWeights,
                     const OdGeDoubleArray& knots, int order, bool closed);
  // A clamped curve: knots = poles + order afterwards. `weights` holds one
  // weight per pole.
  void fromPoles(const OdGePoint3dArray& poles, const OdGeDoubleArray& weights, const OdGeDoubleArray& knots,
                 int order, bool closed);
};

struct SurfaceData
{
  OdGePoint3dArray poles;   // U-major: pole (iU, iV) at iU * nV + iV
  OdGeDoubleArray weights;
  int nU = 0;
  int nV = 0;
  OdGeDoubleArray uKnots;
  OdGeDoubleArray vKnots;
  int uOrder = 0;
  int vOrder = 0;
  OdUInt8 uClosed = 0;
  OdUInt8 vClosed = 0;

  // A clamped surface: each knot vector = pole count + order afterwards.
  void fromPoles(const OdGePoint3dArray& poles, const OdGeDoubleArray& weights, int nU, int nV,
                 const OdGeDoubleArray& uKnots, const OdGeDoubleArray& vKnots, int uOrder, int vOrder,
                 bool uClosed, bool vClosed);
};

// Turns a closed clamped curve into the periodic form DGN stores (poles
// once around, poles + 1 knots); nothing when degree >= poles - 1.
void toPeriodicForm(int degree, OdGeKnotVector& knots, OdGePoint3dArray& poles, OdGeDoubleArray& weights);

} // namespace NURBSTools2

// The definition data the curve builders fill.
struct OdDgBSplineDefinitionData
{
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdGeDoubleArray knots;
  int order = 0;
  OdGeVector3d startTangent;
  OdGeVector3d endTangent;

  // Removes one knot, pole and weight wherever an interior knot value is
  // repeated `order` times, so the geometry library gets a curve it can
  // evaluate without a break in it.
  void reduceKnotMultiplicity();
};

// The fit points (with the two tangent points behind them), stored knots
// and order of an interpolation curve; OdError(eInvalidInput) for data
// that cannot be interpolated.
OdDgBSplineDefinitionData odDgBSplineBuildFitData(const OdGePoint3dArray& points, const OdGeDoubleArray& knots,
                                                  int order, bool closed);
// A clamped curve from stored poles, weights and knots.
OdDgBSplineDefinitionData odDgBSplineBuildNurbsData(const OdGePoint3dArray& poles, const OdGeDoubleArray& weights,
                                                    const OdGeDoubleArray& knots, int order, bool closed);
// The full knots from any given knots (stored, full or none).
OdGeKnotVector odDgBSplineBuildFullKnots(const OdGeKnotVector& knots, int order, int poleCount, bool closed,
                                         bool periodic);
OdGeKnotVector odDgBSplineKnotsToStoredForm(const OdGeKnotVector& knots, int order, bool normaliseOnly);
OdGeKnotVector odDgBSplineKnotsToPublicForm(const OdGeKnotVector& knots, int order, bool closed, bool normalise);
// Whether the closed polygon through the points crosses itself (segments
// that are not neighbours closer than `tol`). Compares every pair, so
// callers hand in bounded point counts.
bool odDgIsPolygonSelfIntersecting(const OdGePoint3dArray& points, double tol);

// The B-spline engine behind OdGeNurbCurve3d and OdGeNurbCurve2d: the
// definition (degree, knots, control points, optional weights), its
// validation, evaluation with derivatives, knot insertion, trimming and the
// cubic interpolation of fit points. Planar curves keep z = 0. Internal to
// the geometry library.
#pragma once

#include "OdGeDoubleArray.h"
#include "OdGeKnotVector.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3dArray.h"

class OdGeMatrix3d;

class GeNurbsCore
{
public:
  // Highest degree accepted. The evaluation costs the square of the degree
  // and real drawings stay far below this.
  static constexpr int kMaxDegree = 64;

  int degree = 0;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray ctrl;
  OdGeDoubleArray weights;   // empty: not rational

  // Fit data, kept when the curve was made by interpolation.
  OdGePoint3dArray fitPoints;
  OdGeVector3d startTangent;
  OdGeVector3d endTangent;
  bool tangentsExist = false;
  double fitTolerance = 1.e-10;
  OdGe::OdGeKnotParameterization knotParam = OdGe::kNotDefinedKnotParam;

  bool isEmpty() const { return ctrl.isEmpty(); }
  bool isRational() const { return !weights.isEmpty(); }

  // Throws OdError(eInvalidInput) unless: 1 <= degree <= kMaxDegree, at
  // least degree + 1 control points, exactly controls + degree + 1 knots,
  // knots finite and non-decreasing with a domain of non-zero length, no
  // weights or one finite positive weight per control point, finite points.
  static void validate(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& ctrl,
                       const OdGeDoubleArray& weights);
  // Validates, then replaces the definition and drops any fit data.
  void set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& ctrl,
           const OdGeDoubleArray& weights, bool periodic);

  double startParam() const { return knots[degree]; }
  double endParam() const { return knots[int(ctrl.size())]; }

  // Point and derivatives up to numDeriv (at most 8). Parameters outside the
  // domain are wrapped for a periodic curve and extrapolated otherwise.
  OdGePoint3d evaluate(double u, int numDeriv, OdGeVector3dArray& derivs) const;

  // Inserts u up to `times` times (never beyond a multiplicity of degree).
  void insertKnot(double u, int times);
  // Keeps [a, b] of the domain as a clamped curve. Throws eInvalidInput
  // unless startParam <= a < b <= endParam.
  void hardTrim(double a, double b);
  // Raises the degree by `plus` without changing the curve: the curve is
  // split into Bezier pieces, each piece is elevated, and the pieces are
  // joined again, so every interior knot keeps full multiplicity (exact, not
  // the fewest knots). Throws eInvalidInput for a negative amount or a
  // degree beyond kMaxDegree.
  void elevateDegree(int plus);
  // Inserts u once strictly inside the domain (the shape is kept), then
  // moves the control point that weighs most at u to p with weight w; a
  // weight other than 1 makes the curve rational. False, nothing changed,
  // for an empty or periodic curve, non-finite input, w <= 0, u not
  // strictly inside the domain or already of multiplicity degree there.
  bool addControlPoint(double u, const OdGePoint3d& p, double w);
  // Removes control point `index` and one interior knot near it (the
  // middle one of its support, kept within the interior), so the degree
  // and the domain stay. False, nothing changed, for a periodic curve, an
  // index out of range, or when fewer than degree + 1 would remain.
  bool deleteControlPoint(int index);
  void reverse();
  void transformBy(const OdGeMatrix3d& m);

  // Cubic interpolation through the fit points with the given end tangents
  // (a zero tangent is estimated from the neighbouring points). Consecutive
  // coincident fit points count once. Throws eInvalidInput for fewer than
  // two distinct points or non-finite input; the curve is unchanged then.
  void interpolate(const OdGePoint3dArray& points, const OdGeVector3d& startTan, const OdGeVector3d& endTan,
                   OdGe::OdGeKnotParameterization param, double fitTol);

private:
  int findSpan(double u) const;
};

// The B-spline basis functions of degree p (at most GeNurbsCore::kMaxDegree)
// and their derivatives up to n (at most p are computed) at u in the span
// `span` of the knots U: ders[k * (p + 1) + j] is the k-th derivative of
// N(span - p + j); ders holds (min(n, p) + 1) * (p + 1) values. A zero
// knot difference (no span) yields zero terms, not a division by zero.
void odGeBasisDerivatives(const double* U, int span, double u, int p, int n, double* ders);

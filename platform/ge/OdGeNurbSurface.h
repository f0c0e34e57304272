// OdGeNurbSurface: a tensor-product non-uniform rational B-spline surface,
// defined by a degree, a knot vector and a control point count per
// direction, the control points (V index running fastest: point (i, j) at
// i * numControlPointsInV + j) and optional weights. The parameter domain of
// each direction is [knot(degree), knot(count)].
//
// Definitions are validated before anything changes: inconsistent counts,
// decreasing or non-finite knots, an empty domain, non-positive or
// non-finite weights or non-finite points throw OdError(eInvalidInput) and
// leave the surface as it was. Indexed access out of range throws
// OdError_InvalidIndex. An empty surface (no definition) evaluates nothing:
// evaluation throws OdError(eInvalidInput).
#pragma once

#include "OdGeDoubleArray.h"
#include "OdGeInterval.h"
#include "OdGeKnotVector.h"
#include "OdGePoint2d.h"
#include "OdGePoint3dArray.h"
#include "OdGeSurface.h"
#include "OdGeTol.h"
#include "OdGeVector3dArray.h"

class OdGeNurbCurve3d;

class OdGeNurbSurface : public OdGeSurface
{
public:
  // Highest degree per direction; DGN orders stop at 33.
  static constexpr int kMaxDegree = 32;
  // Most control points a surface takes: the evaluation and the isolines
  // are linear in the count, and no real drawing comes near it.
  static constexpr int kMaxControlPoints = 4 * 1024 * 1024;

  OdGeNurbSurface() = default;
  OdGeNurbSurface(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
                  int numControlPointsInV, const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                  const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots,
                  const OdGeTol& tol = OdGeGlobals::tolerance);

  OdGeNurbSurface& set(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
                       int numControlPointsInV, const OdGePoint3dArray& controlPoints,
                       const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots,
                       const OdGeTol& tol = OdGeGlobals::tolerance);
  void getDefinition(int& degreeInU, int& degreeInV, int& propsInU, int& propsInV, int& numControlPointsInU,
                     int& numControlPointsInV, OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights,
                     OdGeKnotVector& uKnots, OdGeKnotVector& vKnots) const;

  OdGe::EntityId type() const override { return OdGe::kNurbSurface; }
  OdGeNurbSurface* copy() const override { return new OdGeNurbSurface(*this); }
  OdGeNurbSurface& transformBy(const OdGeMatrix3d& m) override;

  bool isEmpty() const { return m_ctrl.isEmpty(); }
  int degreeInU() const { return m_degU; }
  int degreeInV() const { return m_degV; }
  int orderInU() const { return m_degU + 1; }
  int orderInV() const { return m_degV + 1; }
  int numControlPointsInU() const { return m_numU; }
  int numControlPointsInV() const { return m_numV; }
  bool isRational() const { return !m_weights.isEmpty(); }
  int propertiesInU() const { return m_propsU; }
  int propertiesInV() const { return m_propsV; }
  OdGePoint3d controlPointAt(int uIndex, int vIndex) const;
  double weightAt(int uIndex, int vIndex) const;
  const OdGeKnotVector& uKnots() const { return m_uKnots; }
  const OdGeKnotVector& vKnots() const { return m_vKnots; }
  void getUKnots(OdGeKnotVector& knots) const { knots = m_uKnots; }
  void getVKnots(OdGeKnotVector& knots) const { knots = m_vKnots; }
  int numKnotsInU() const { return m_uKnots.length(); }
  int numKnotsInV() const { return m_vKnots.length(); }

  // The domain of each direction (unbounded intervals for an empty
  // surface), with the interval tolerance 1e-12.
  void getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const override;
  // Whether the edges u = lower and u = upper (v = ... for V) coincide,
  // sampled along the other direction.
  bool isClosedInU(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isClosedInV(const OdGeTol& tol = OdGeGlobals::tolerance) const;

  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  // The point and its partial derivatives up to `numDeriv` (at most 4), in
  // the order Su, Sv, Suu, Suv, Svv, Suuu, Suuv, Suvv, Svvv, ...
  OdGePoint3d evalPoint(const OdGePoint2d& param, int numDeriv, OdGeVector3dArray& derivatives) const;
  // The unit normal Su x Sv; where that vanishes (a collapsed edge) the
  // normal a little inside the domain; zero when there is none.
  OdGeVector3d normal(const OdGePoint2d& param) const;
  // The parameter of the surface point nearest to `point` (a bounded
  // search: a sample grid, then Newton steps).
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

  // The exact curve of constant u (running along V) and of constant v
  // (running along U).
  OdGeNurbCurve3d* makeIsoparamCurve(bool byU, double param) const;
  void computeUIsoLine(double u, OdGeNurbCurve3d& curve) const;
  void computeVIsoLine(double v, OdGeNurbCurve3d& curve) const;

private:
  int m_degU = 0, m_degV = 0, m_propsU = 0, m_propsV = 0, m_numU = 0, m_numV = 0;
  OdGePoint3dArray m_ctrl;
  OdGeDoubleArray m_weights;
  OdGeKnotVector m_uKnots, m_vKnots;
  OdGeTol m_tol;
};

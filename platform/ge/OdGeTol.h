// OdGeTol: the two tolerances every geometric comparison uses, and the global
// default tolerance (OdGeGlobals::tolerance).
#pragma once

class OdGeTol
{
public:
  // One value for both: points equal within it, vectors equal within it.
  constexpr OdGeTol(double t = 1.e-10) : m_equalPoint(t), m_equalVector(t) {}
  constexpr OdGeTol(double equalPoint, double equalVector)
    : m_equalPoint(equalPoint), m_equalVector(equalVector) {}

  // Two points are equal when they are no farther apart than this.
  double equalPoint() const { return m_equalPoint; }
  // Two vectors are equal when their difference is no longer than this;
  // parallel and perpendicular tests use it on unit vectors.
  double equalVector() const { return m_equalVector; }
  void setEqualPoint(double v) { m_equalPoint = v; }
  void setEqualVector(double v) { m_equalVector = v; }

private:
  double m_equalPoint;
  double m_equalVector;
};

// The library's global state: the default tolerance used wherever a caller
// names none. It is a plain global, set once at start-up if at all, and
// constant-initialised, so static objects of other files may use it.
struct OdGeGlobals
{
  static OdGeTol tolerance;
  static OdGeTol zeroTolerance;   // exact comparisons (1e-300)
};

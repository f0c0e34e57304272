// OdGeInterval: a parameter range, bounded or open at either end.
#pragma once

#include "OdGe.h"

// Describes a parameter range by two bounds, each with a flag that says whether it applies. A
// bound value has meaning only while its flag is set, so callers ask the isBounded family first.
// The tolerance widens contains() but leaves the bounds and the length alone.
class OdGeInterval
{
public:
  // Unbounded at both ends.
  explicit OdGeInterval(double tol = 1.e-12) : m_tol(tol) {}
  OdGeInterval(double lower, double upper, double tol = 1.e-12)
    : m_lower(lower), m_upper(upper), m_boundedBelow(true), m_boundedAbove(true), m_tol(tol)
  {
    // Reversed bounds are swapped: (5, 2) becomes [2, 5].
    if (m_lower > m_upper) { double t = m_lower; m_lower = m_upper; m_upper = t; }
  }

  double lowerBound() const { return m_lower; }
  double upperBound() const { return m_upper; }
  void getBounds(double& lower, double& upper) const { lower = m_lower; upper = m_upper; }
  bool isBounded() const { return m_boundedBelow && m_boundedAbove; }
  bool isBoundedBelow() const { return m_boundedBelow; }
  bool isBoundedAbove() const { return m_boundedAbove; }
  // A range open at one end only is neither bounded nor unbounded: both tests return false.
  bool isUnBounded() const { return !m_boundedBelow && !m_boundedAbove; }
  // Length of a bounded interval; -1 when it is unbounded.
  double length() const { return isBounded() ? m_upper - m_lower : -1.0; }
  double tolerance() const { return m_tol; }
  void setTolerance(double tol) { m_tol = tol; }

  // Passes m_tol on, as the constructor's default would otherwise reset the tolerance to 1e-12.
  OdGeInterval& set(double lower, double upper)
  {
    *this = OdGeInterval(lower, upper, m_tol);
    return *this;
  }
  // Clears only the flags; lowerBound() and upperBound() still return the old numbers.
  OdGeInterval& set() { m_boundedBelow = m_boundedAbove = false; return *this; }
  // Does not sort, so the caller keeps lower at or below upper.
  OdGeInterval& setLower(double lower) { m_lower = lower; m_boundedBelow = true; return *this; }
  OdGeInterval& setUpper(double upper) { m_upper = upper; m_boundedAbove = true; return *this; }

  // Inside within the interval's tolerance.
  bool contains(double value) const
  {
    return (!m_boundedBelow || value >= m_lower - m_tol) && (!m_boundedAbove || value <= m_upper + m_tol);
  }

private:
  double m_lower = 0.0;
  double m_upper = 0.0;
  bool m_boundedBelow = false;
  bool m_boundedAbove = false;
  double m_tol;
};

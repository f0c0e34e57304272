// Knot vectors of B-splines.

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeKnotVector.h"

// Keeps a list of knot values with one tolerance, m_tol, that decides when two of them count as
// the same knot. Positions are checked against length() and a bad one throws, but the editing
// calls neither enforce nor restore order, so isNonDecreasing() has to be asked for it. insert()
// and getDistinctKnots() count on non-decreasing values, and so do startParam(), endParam() and
// the rescaling built on them, which take the first and last entries as the range.
OdGeKnotVector::OdGeKnotVector(double tol) : m_tol(tol) {}

OdGeKnotVector::OdGeKnotVector(int size, const double* knots, double tol) : m_tol(tol)
{
  set(size, knots, tol);
}

OdGeKnotVector::OdGeKnotVector(const OdGeDoubleArray& knots, double tol) : m_knots(knots), m_tol(tol) {}

double OdGeKnotVector::operator[](int i) const
{
  if (i < 0 || i >= length())
    throw OdError_InvalidIndex();
  return m_knots.getPtr()[i];
}

double& OdGeKnotVector::operator[](int i)
{
  if (i < 0 || i >= length())
    throw OdError_InvalidIndex();
  return m_knots[unsigned(i)];
}

OdGeKnotVector& OdGeKnotVector::setLogicalLength(int n)
{
  if (n < 0)
    throw OdError_InvalidIndex();
  m_knots.resize(unsigned(n), 0.0);
  return *this;
}

OdGeKnotVector& OdGeKnotVector::set(int size, const double* knots, double tol)
{
  if (size < 0 || (size > 0 && !knots))
    throw OdError(eInvalidInput);
  // Filled before m_knots is touched, so knots may point into this vector's own storage.
  OdGeDoubleArray a;
  a.reserve(unsigned(size));
  for (int i = 0; i < size; ++i)
    a.append(knots[i]);
  m_knots = a;
  m_tol = tol;
  return *this;
}

OdGeKnotVector& OdGeKnotVector::append(double value)
{
  m_knots.append(value);
  return *this;
}

OdGeKnotVector& OdGeKnotVector::insertAt(int i, double value, int multiplicity)
{
  if (i < 0 || i > length())
    throw OdError_InvalidIndex();
  for (int k = 0; k < multiplicity; ++k)
    m_knots.insertAt(unsigned(i), value);
  return *this;
}

OdGeKnotVector& OdGeKnotVector::removeAt(int i)
{
  if (i < 0 || i >= length())
    throw OdError_InvalidIndex();
  m_knots.removeAt(unsigned(i));
  return *this;
}

OdGeKnotVector& OdGeKnotVector::insert(double value)
{
  // The search passes all equal knots, so a repeated value lands after its copies: 0 in {0, 0, 1,
  // 1} goes to index 2.
  int i = 0;
  while (i < length() && m_knots.getPtr()[i] <= value)
    ++i;
  return insertAt(i, value);
}

double OdGeKnotVector::startParam() const { return isEmpty() ? 0.0 : m_knots.getPtr()[0]; }
double OdGeKnotVector::endParam() const { return isEmpty() ? 0.0 : m_knots.getPtr()[length() - 1]; }

OdGeKnotVector& OdGeKnotVector::setRange(double lower, double upper)
{
  // Both ends are read first because the loop overwrites them. An empty, flat, descending or NaN
  // range leaves the knots as they are, without an error.
  const double a = startParam(), b = endParam();
  if (isEmpty() || !(b > a))
    return *this;
  // {0, 1, 4} set to 0..1 gives f = 0.25 and the knots 0, 0.25, 1.
  const double f = (upper - lower) / (b - a);
  double* k = m_knots.asArrayPtr();
  for (int i = 0; i < length(); ++i)
    k[i] = lower + (k[i] - a) * f;
  // Exact ends, whatever the rounding of the scale did.
  k[0] = lower;
  k[length() - 1] = upper;
  return *this;
}

OdGeKnotVector& OdGeKnotVector::reverse()
{
  if (isEmpty())
    return *this;
  const double a = startParam(), b = endParam();
  m_knots.reverse();
  double* k = m_knots.asArrayPtr();
  // Mirroring the values within the range makes the reversed list ascend again: {0, 1, 4} becomes
  // {4, 1, 0} and then {0, 3, 4}.
  for (int i = 0; i < length(); ++i)
    k[i] = a + b - k[i];
  return *this;
}

// The argument type picks the overload: multiplicityAt(1) counts copies of the knot at index 1,
// multiplicityAt(1.0) those of the value 1.
int OdGeKnotVector::multiplicityAt(int i) const
{
  return multiplicityAt((*this)[i]);
}

int OdGeKnotVector::multiplicityAt(double param) const
{
  int n = 0;
  for (int i = 0; i < length(); ++i)
    if (std::fabs(m_knots.getPtr()[i] - param) <= m_tol)
      ++n;
  return n;
}

bool OdGeKnotVector::isOn(double param) const { return multiplicityAt(param) > 0; }

int OdGeKnotVector::numIntervals() const
{
  int n = 0;
  for (int i = 1; i < length(); ++i)
    if (m_knots.getPtr()[i] - m_knots.getPtr()[i - 1] > m_tol)
      ++n;
  return n;
}

void OdGeKnotVector::getDistinctKnots(OdGeDoubleArray& knots, OdArray<int>* multiplicities) const
{
  knots.clear();
  if (multiplicities)
    multiplicities->clear();
  for (int i = 0; i < length(); ++i)
  {
    const double k = m_knots.getPtr()[i];
    // Compared with the first knot of the group, not the previous one, so a group cannot drift:
    // with tolerance 0.1, the knots 0, 0.06, 0.12 give 0 twice and 0.12 once.
    if (!knots.isEmpty() && std::fabs(k - knots.last()) <= m_tol)
    {
      if (multiplicities)
        ++(*multiplicities)[multiplicities->size() - 1];
      continue;
    }
    knots.append(k);
    if (multiplicities)
      multiplicities->append(1);
  }
}

bool OdGeKnotVector::isNonDecreasing() const
{
  for (int i = 0; i < length(); ++i)
  {
    const double k = m_knots.getPtr()[i];
    // NaN needs its own test, as k < previous is false for it. An empty vector passes.
    if (!std::isfinite(k) || (i > 0 && k < m_knots.getPtr()[i - 1]))
      return false;
  }
  return true;
}

bool OdGeKnotVector::isEqualTo(const OdGeKnotVector& other) const
{
  if (length() != other.length())
    return false;
  // The larger tolerance is used so that swapping the two vectors cannot change the answer.
  for (int i = 0; i < length(); ++i)
    if (std::fabs(m_knots.getPtr()[i] - other.m_knots.getPtr()[i]) > std::max(m_tol, other.m_tol))
      return false;
  return true;
}

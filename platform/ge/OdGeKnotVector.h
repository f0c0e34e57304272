// OdGeKnotVector: the knots of a B-spline, a non-decreasing list of
// parameters, with the tolerance within which two knots count as one.
// Indexed access is checked: an index outside the vector throws
// OdError_InvalidIndex.
#pragma once

#include "OdGe.h"
#include "OdGeDoubleArray.h"
#include "OdGeInterval.h"

class OdGeKnotVector
{
public:
  explicit OdGeKnotVector(double tol = 1.e-9);
  OdGeKnotVector(int size, const double* knots, double tol = 1.e-9);
  OdGeKnotVector(const OdGeDoubleArray& knots, double tol = 1.e-9);

  double operator[](int i) const;
  double& operator[](int i);
  double knotAt(int i) const { return (*this)[i]; }
  OdGeKnotVector& setKnotAt(int i, double value) { (*this)[i] = value; return *this; }

  int length() const { return int(m_knots.size()); }
  int logicalLength() const { return length(); }
  bool isEmpty() const { return m_knots.isEmpty(); }
  OdGeKnotVector& setLogicalLength(int n);
  OdGeKnotVector& set(int size, const double* knots, double tol = 1.e-9);
  OdGeKnotVector& append(double value);
  // Inserts value before index i, `multiplicity` times.
  OdGeKnotVector& insertAt(int i, double value, int multiplicity = 1);
  OdGeKnotVector& removeAt(int i);
  // Inserts value at its sorted place.
  OdGeKnotVector& insert(double value);

  double startParam() const;   // first knot; 0 for an empty vector
  double endParam() const;     // last knot; 0 for an empty vector
  double tolerance() const { return m_tol; }
  OdGeKnotVector& setTolerance(double tol) { m_tol = tol; return *this; }

  // Maps the knots affinely so that the first becomes lower and the last
  // upper. A vector whose knots are all equal is left unchanged.
  OdGeKnotVector& setRange(double lower, double upper);
  OdGeKnotVector& reverse();

  // How many knots equal (within tolerance) the knot at index i.
  int multiplicityAt(int i) const;
  int multiplicityAt(double param) const;
  bool isOn(double param) const;
  // Number of spans of non-zero length.
  int numIntervals() const;
  void getDistinctKnots(OdGeDoubleArray& knots, OdArray<int>* multiplicities = nullptr) const;
  // True when every knot is no smaller than the one before it and finite.
  bool isNonDecreasing() const;

  const double* getPtr() const { return m_knots.getPtr(); }
  const OdGeDoubleArray& getArray() const { return m_knots; }
  const double* asArrayPtr() const { return m_knots.getPtr(); }

  bool isEqualTo(const OdGeKnotVector& other) const;

private:
  OdGeDoubleArray m_knots;
  double m_tol;
};

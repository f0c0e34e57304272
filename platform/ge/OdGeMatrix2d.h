// OdGeMatrix2d: a 3 x 3 transformation of the plane. Points are column
// vectors; the last column holds the translation.
#pragma once

#include "OdGePoint2d.h"
#include "OdGeVector2d.h"

// Holds a plane transformation as nine doubles and offers ways to build, combine, compare and
// invert it. The array is the only state, so a write through an accessor takes effect at once.
// Operators forward to named methods, which keeps one definition of product order and of equality.
// The setTo methods work on an existing matrix, while the static functions return a new one by
// value. The line class is needed only by reference here, so a forward declaration is enough.
class OdGeLine2d;

class OdGeMatrix2d
{
public:
  double entry[3][3];

  constexpr OdGeMatrix2d() : entry{ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } {}   // identity

  static const OdGeMatrix2d kIdentity;

  // Row and column must be 0 to 2, since nothing checks them; (0,2) and (1,2) are the x and y
  // translation.
  double operator()(unsigned row, unsigned column) const { return entry[row][column]; }
  double& operator()(unsigned row, unsigned column) { return entry[row][column]; }
  const double* operator[](unsigned row) const { return entry[row]; }
  double* operator[](unsigned row) { return entry[row]; }

  OdGeMatrix2d& setToIdentity();

  OdGeMatrix2d operator*(const OdGeMatrix2d& m) const;
  // The right factor acts first on a point. With T moving by (1,0) and S scaling by 2, T * S takes
  // (1,0) to (3,0), but S * T takes it to (4,0).
  OdGeMatrix2d& operator*=(const OdGeMatrix2d& m) { return postMultBy(m); }
  OdGeMatrix2d& preMultBy(const OdGeMatrix2d& left);
  OdGeMatrix2d& postMultBy(const OdGeMatrix2d& right);
  OdGeMatrix2d& setToProduct(const OdGeMatrix2d& m1, const OdGeMatrix2d& m2);

  // Equality within a tolerance is not transitive: a may equal b and b equal c while a differs
  // from c, so do not use it for hashing or grouping.
  bool operator==(const OdGeMatrix2d& m) const { return isEqualTo(m); }
  bool operator!=(const OdGeMatrix2d& m) const { return !isEqualTo(m); }
  bool isEqualTo(const OdGeMatrix2d& m, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  double det() const;
  OdGeMatrix2d& transposeIt();
  OdGeMatrix2d transpose() const;
  // As OdGeMatrix3d: the flag form answers false on a pivot no larger than
  // tol; the others throw OdError(eInvalidInput) and change nothing.
  bool inverse(OdGeMatrix2d& result, double tol) const;
  OdGeMatrix2d inverse(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  OdGeMatrix2d& invert();
  bool isSingular(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isUniScaledOrtho(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isScaledOrtho(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  double scale() const;

  OdGeMatrix2d& setCoordSystem(const OdGePoint2d& origin, const OdGeVector2d& xAxis,
                               const OdGeVector2d& yAxis);
  void getCoordSystem(OdGePoint2d& origin, OdGeVector2d& xAxis, OdGeVector2d& yAxis) const;

  OdGeMatrix2d& setTranslation(const OdGeVector2d& v);
  OdGeVector2d translation() const;
  OdGeMatrix2d& setToTranslation(const OdGeVector2d& v);
  OdGeMatrix2d& setToRotation(double angle, const OdGePoint2d& center = OdGePoint2d::kOrigin);
  OdGeMatrix2d& setToScaling(double scale, const OdGePoint2d& center = OdGePoint2d::kOrigin);
  OdGeMatrix2d& setToMirroring(const OdGePoint2d& point);
  OdGeMatrix2d& setToMirroring(const OdGeLine2d& line);
  OdGeMatrix2d& setToAlignCoordSys(const OdGePoint2d& fromOrigin, const OdGeVector2d& fromXAxis,
                                   const OdGeVector2d& fromYAxis, const OdGePoint2d& toOrigin,
                                   const OdGeVector2d& toXAxis, const OdGeVector2d& toYAxis);

  // Static, unlike the member of the same name without arguments, which returns a vector.
  static OdGeMatrix2d translation(const OdGeVector2d& v);
  static OdGeMatrix2d rotation(double angle, const OdGePoint2d& center = OdGePoint2d::kOrigin);
  static OdGeMatrix2d scaling(double scale, const OdGePoint2d& center = OdGePoint2d::kOrigin);
  static OdGeMatrix2d mirroring(const OdGePoint2d& point);
  static OdGeMatrix2d mirroring(const OdGeLine2d& line);
};

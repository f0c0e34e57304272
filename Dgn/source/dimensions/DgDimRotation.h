// The orientation of a dimension or of the view it was placed in, in
// either of the two forms a dimension keeps: a quaternion for a 3D
// dimension, the upper-left 2 by 2 part of a matrix for a 2D one. The
// drawing and the import turn vectors and points through it and take a
// matrix from it without asking which form it holds.
#pragma once

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class EDimension;
class OdDgDimOption;
class OdDgDimension;

class OdDgDimRotation
{
public:
  // The identity: quaternion (1, 0, 0, 0), identity matrix, 3D form.
  OdDgDimRotation() = default;
  void setIdentity();

  // The dimension's own rotation, in the form its 3D flag says. A 3D
  // quaternion that is exactly a plain identity (x, y, z zero, |w| one)
  // carries no turn, and the matrix form takes over: a 2D-placed
  // dimension kept in a 3D file may still hold a turn in its matrix.
  void setFromDimension(const OdDgDimension& dimension);
  // The same from a record, with the form given.
  void setFromRecord(bool threeD, const EDimension& record);
  // The rotation a dimension's view option (type 12) holds, in the form
  // given; false, and the value left as it was, for a null option or one
  // of another class.
  bool setFromViewOption(bool threeD, const OdDgDimOption* option);

  // With the switch set, (a, b, c, d) is the quaternion (w, x, y, z);
  // without it the matrix is the identity with (0,0) = a, (1,0) = b,
  // (0,1) = c and (1,1) = d.
  void set(bool threeD, double a, double b, double c, double d);

  // A 3D rotation turns by the transpose of its quaternion's matrix (the
  // inverse turn), a 2D one by its matrix.
  OdGeVector3d rotateVector(const OdGeVector3d& v) const;
  OdGePoint3d rotatePoint(const OdGePoint3d& p) const;
  // The turn as a 4 by 4 matrix without translation: for a 2D rotation
  // the stored matrix read as a 2D transform (its third row and column
  // move to the fourth).
  OdGeMatrix3d getMatrix() const;

  bool is3d() const { return m_threeD; }
  // w, x, y, z as stored (not normalised).
  const double* quaternion() const { return m_q; }
  const OdGeMatrix3d& matrix() const { return m_matrix; }

private:
  // R of the quaternion as stored, rows first.
  void quaternionRows(double R[3][3]) const;

  double m_q[4] = {1.0, 0.0, 0.0, 0.0};
  OdGeMatrix3d m_matrix;
  bool m_threeD = true;
};

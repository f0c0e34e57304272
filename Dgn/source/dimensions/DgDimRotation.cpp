// The dimension rotation value and the dimension's view rotation.
#include "dimensions/DgDimRotation.h"

#include <array>
#include <cmath>

#include "dimensions/DgDimension.h"
#include "OdGeQuaternion.h"

void OdDgDimRotation::setIdentity() { *this = OdDgDimRotation(); }

void OdDgDimRotation::setFromDimension(const OdDgDimension& dimension)
{
  setFromRecord(dimension.get3dFlag(), dimension.kindRecord());
}

// Works in two steps: a 3D request copies the quaternion first and may then withdraw the 3D form,
// which sends it into the matrix branch as well. The form asked for and the form held can
// therefore differ; is3d() tells which one won.
void OdDgDimRotation::setFromRecord(bool threeD, const EDimension& record)
{
  m_threeD = threeD;
  if (m_threeD)
  {
    const std::array<double, 4>& q = record.rotationQuaternion();
    for (int i = 0; i < 4; ++i)
      m_q[i] = q[static_cast<std::size_t>(i)];
    if (q[1] == 0.0 && q[2] == 0.0 && q[3] == 0.0 && std::fabs(q[0]) == 1.0)
      m_threeD = false;
  }
  // Tests the member, not the parameter, so a 3D record whose quaternion was found to be a plain
  // identity also lands here. m_q keeps whatever it held before.
  if (!m_threeD)
  {
    const OdGeMatrix3d& m = record.rotationMatrix();
    // Starting from a fresh identity clears the entries of an earlier rotation, since just the
    // upper-left 2 by 2 part is copied.
    m_matrix = OdGeMatrix3d();
    m_matrix[0][0] = m[0][0];
    m_matrix[0][1] = m[0][1];
    m_matrix[1][0] = m[1][0];
    m_matrix[1][1] = m[1][1];
  }
}

void OdDgDimRotation::set(bool threeD, double a, double b, double c, double d)
{
  m_threeD = threeD;
  if (m_threeD)
  {
    m_q[0] = a;
    m_q[1] = b;
    m_q[2] = c;
    m_q[3] = d;
    return;
  }
  m_matrix = OdGeMatrix3d();
  // The four values fill the matrix column by column: set(false, 0, 1, -1, 0) turns (1, 0, 0) into
  // (0, 1, 0).
  m_matrix[0][0] = a;
  m_matrix[1][0] = b;
  m_matrix[0][1] = c;
  m_matrix[1][1] = d;
}

void OdDgDimRotation::quaternionRows(double R[3][3]) const
{
  const OdGeMatrix3d m = OdGeQuaternion(m_q[0], m_q[1], m_q[2], m_q[3]).getMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      R[i][j] = m[i][j];
}

OdGeVector3d OdDgDimRotation::rotateVector(const OdGeVector3d& v) const
{
  if (m_threeD)
  {
    double R[3][3];
    quaternionRows(R);
    return OdGeVector3d(R[0][0] * v.x + R[1][0] * v.y + R[2][0] * v.z, R[0][1] * v.x + R[1][1] * v.y + R[2][1] * v.z,
                        R[0][2] * v.x + R[1][2] * v.y + R[2][2] * v.z);
  }
  const OdGeMatrix3d& m = m_matrix;
  return OdGeVector3d(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                      m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

OdGePoint3d OdDgDimRotation::rotatePoint(const OdGePoint3d& p) const
{
  const OdGeVector3d v = rotateVector(OdGeVector3d(p.x, p.y, p.z));
  return OdGePoint3d(v.x, v.y, v.z);
}

OdGeMatrix3d OdDgDimRotation::getMatrix() const
{
  OdGeMatrix3d out;
  if (m_threeD)
  {
    double R[3][3];
    quaternionRows(R);
    // The swapped indices match rotateVector(), so matrix and vector results agree.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        out[i][j] = R[j][i];
    return out;
  }
  const OdGeMatrix3d& m = m_matrix;
  out[0][0] = m[0][0];
  out[0][1] = m[0][1];
  out[1][0] = m[1][0];
  out[1][1] = m[1][1];
  out[0][3] = m[0][2];
  out[1][3] = m[1][2];
  out[3][0] = m[2][0];
  out[3][1] = m[2][1];
  out[3][3] = m[2][2];
  return out;
}

bool OdDgDimRotation::setFromViewOption(bool threeD, const OdDgDimOption* option)
{
  // Another class under the view's type code holds no view rotation.
  const OdDgDimOptionView* view = dynamic_cast<const OdDgDimOptionView*>(option);
  // A null option fails the cast too, so both cases leave before set() can change the value.
  if (!view)
    return false;
  const OdGeQuaternion q = view->getRotationQuaternion();
  // The option keeps the view's turn; applied as the transpose, as every
  // 3D rotation here is, the negated scalar part gives that turn back.
  set(threeD, threeD ? -q.w : q.w, q.x, q.y, q.z);
  return true;
}

void OdDgDimension::getViewRotation(OdDgDimRotation& rotation) const
{
  // The result is ignored: without a usable view option the caller's rotation stays untouched, so
  // it must hold a sensible value beforehand.
  rotation.setFromViewOption(get3dFlag(), getOption(OdDgDimOption::kView).get());
}

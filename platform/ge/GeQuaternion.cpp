// Rotation quaternions and their matrices.

#include <algorithm>
#include <cmath>

#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"

// Converts between rotation matrices and quaternions held as w, x, y, z, and composes and applies
// them. set picks its root by the trace so that it never divides by a value near zero for a
// rotation matrix, and rotate goes through getMatrix. Nothing normalizes on its own: a quaternion
// of norm n gives a matrix that also scales by n squared, so normalize comes first where a pure
// rotation is wanted.
OdGeQuaternion& OdGeQuaternion::set(const OdGeMatrix3d& mat)
{
  const auto& m = mat.entry;
  const double t = m[0][0] + m[1][1] + m[2][2];
  if (t >= 0.0)
  {
    const double ww = std::sqrt(t + 1.0) / 2.0;
    const double f = 4.0 * ww;
    return set(ww, (m[2][1] - m[1][2]) / f, (m[0][2] - m[2][0]) / f, (m[1][0] - m[0][1]) / f);
  }
  // The largest diagonal element gives the best conditioned root.
  int i = 0;
  if (m[2][2] > std::max(m[0][0], m[1][1]))
    i = 2;
  else if (m[1][1] > m[0][0])
    i = 1;
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  // Half a turn about Z has the diagonal -1, -1, 1: i = 2, the radicand is 4, q[2] = 1 and ww = 0.
  const double radicand = m[i][i] - m[j][j] - m[k][k] + 1.0;
  // Positive for every matrix with a negative trace; only NaN entries fail.
  if (!(radicand > 0.0))
    return set(1.0, 0.0, 0.0, 0.0);
  double q[3];
  q[i] = std::sqrt(radicand) / 2.0;
  const double f = 4.0 * q[i];
  const double ww = (m[k][j] - m[j][k]) / f;
  q[j] = (m[i][j] + m[j][i]) / f;
  q[k] = (m[i][k] + m[k][i]) / f;
  return set(ww, q[0], q[1], q[2]);
}

void OdGeQuaternion::getMatrix(OdGeMatrix3d& mat) const
{
  // Only the upper 3x3 block is written below; this supplies the rest, with no translation.
  mat.setToIdentity();
  auto& m = mat.entry;
  m[0][0] = w * w + x * x - y * y - z * z;
  m[0][1] = 2.0 * (x * y - w * z);
  m[0][2] = 2.0 * (w * y + x * z);
  m[1][0] = 2.0 * (x * y + w * z);
  m[1][1] = w * w - x * x + y * y - z * z;
  m[1][2] = 2.0 * (y * z - w * x);
  m[2][0] = 2.0 * (x * z - w * y);
  m[2][1] = 2.0 * (y * z + w * x);
  m[2][2] = w * w - x * x - y * y + z * z;
}

OdGeMatrix3d OdGeQuaternion::getMatrix() const
{
  OdGeMatrix3d m;
  getMatrix(m);
  return m;
}

OdGeVector3d OdGeQuaternion::rotate(const OdGeVector3d& v) const { return getMatrix() * v; }

double OdGeQuaternion::norm() const { return std::sqrt(w * w + x * x + y * y + z * z); }

OdGeQuaternion& OdGeQuaternion::normalize()
{
  const double n = norm();
  // A zero quaternion has no direction and is left unchanged.
  if (n > 0.0)
    set(w / n, x / n, y / n, z / n);
  return *this;
}

// Hamilton product: the result rotates by q first, then by this quaternion.
OdGeQuaternion OdGeQuaternion::operator*(const OdGeQuaternion& q) const
{
  return OdGeQuaternion(w * q.w - x * q.x - y * q.y - z * q.z,
                        w * q.x + x * q.w + y * q.z - z * q.y,
                        w * q.y - x * q.z + y * q.w + z * q.x,
                        w * q.z + x * q.y - y * q.x + z * q.w);
}

bool OdGeQuaternion::isEqualTo(const OdGeQuaternion& q, const OdGeTol& tol) const
{
  // Compares component by component, so q and -q count as different although they give the same
  // matrix.
  const double t = tol.equalVector();
  return std::fabs(w - q.w) <= t && std::fabs(x - q.x) <= t && std::fabs(y - q.y) <= t && std::fabs(z - q.z) <= t;
}

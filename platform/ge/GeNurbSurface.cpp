#include "OdGeNurbSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "GeNurbsCore.h"
#include "OdGeNurbCurve3d.h"

namespace
{
constexpr int kMaxDeriv = 4;

void validateDirection(int degree, int count, const OdGeKnotVector& knots)
{
  if (degree < 1 || degree > OdGeNurbSurface::kMaxDegree || count < degree + 1 ||
      knots.length() != count + degree + 1 || !knots.isNonDecreasing())
    throw OdError(eInvalidInput);
  if (!(knots[count] > knots[degree]))
    throw OdError(eInvalidInput);
}

// The span of `u` in the domain, the last non-empty one at the upper end.
int findSpan(const OdGeKnotVector& knots, int degree, int count, double u)
{
  const double* k = knots.getPtr();
  if (u >= k[count])
  {
    int span = count - 1;
    while (span > degree && !(k[span] < k[span + 1]))
      --span;
    return span;
  }
  if (u <= k[degree])
  {
    int span = degree;
    while (span < count - 1 && !(k[span] < k[span + 1]))
      ++span;
    return span;
  }
  int low = degree, high = count;
  int mid = (low + high) / 2;
  while (u < k[mid] || u >= k[mid + 1])
  {
    if (u < k[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

double binomial(int n, int k)
{
  double r = 1.0;
  for (int i = 1; i <= k; ++i)
    r = r * (n - k + i) / i;
  return r;
}

struct Homog
{
  double x = 0, y = 0, z = 0, w = 0;
};

double clampTo(double value, double lower, double upper)
{
  return value < lower ? lower : (value > upper ? upper : value);
}
} // namespace

OdGeNurbSurface::OdGeNurbSurface(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
                                 int numControlPointsInV, const OdGePoint3dArray& controlPoints,
                                 const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots,
                                 const OdGeKnotVector& vKnots, const OdGeTol& tol)
{
  set(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU, numControlPointsInV, controlPoints, weights,
      uKnots, vKnots, tol);
}

OdGeNurbSurface& OdGeNurbSurface::set(int degreeInU, int degreeInV, int propsInU, int propsInV,
                                      int numControlPointsInU, int numControlPointsInV,
                                      const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                                      const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots,
                                      const OdGeTol& tol)
{
  validateDirection(degreeInU, numControlPointsInU, uKnots);
  validateDirection(degreeInV, numControlPointsInV, vKnots);
  // Counts are checked by division so that their product cannot overflow.
  if (numControlPointsInU > kMaxControlPoints / numControlPointsInV ||
      int(controlPoints.size()) != numControlPointsInU * numControlPointsInV)
    throw OdError(eInvalidInput);
  if (!weights.isEmpty() && weights.size() != controlPoints.size())
    throw OdError(eInvalidInput);
  for (const OdGePoint3d& p : controlPoints)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      throw OdError(eInvalidInput);
  for (double w : weights)
    if (!std::isfinite(w) || !(w > 0.0))
      throw OdError(eInvalidInput);
  m_degU = degreeInU;
  m_degV = degreeInV;
  m_propsU = propsInU;
  m_propsV = propsInV;
  m_numU = numControlPointsInU;
  m_numV = numControlPointsInV;
  m_ctrl = controlPoints;
  m_weights = weights;
  m_uKnots = uKnots;
  m_vKnots = vKnots;
  m_tol = tol;
  return *this;
}

void OdGeNurbSurface::getDefinition(int& degreeInU, int& degreeInV, int& propsInU, int& propsInV,
                                    int& numControlPointsInU, int& numControlPointsInV,
                                    OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights,
                                    OdGeKnotVector& uKnots, OdGeKnotVector& vKnots) const
{
  degreeInU = m_degU;
  degreeInV = m_degV;
  propsInU = m_propsU;
  propsInV = m_propsV;
  numControlPointsInU = m_numU;
  numControlPointsInV = m_numV;
  controlPoints = m_ctrl;
  weights = m_weights;
  uKnots = m_uKnots;
  vKnots = m_vKnots;
}

OdGeNurbSurface& OdGeNurbSurface::transformBy(const OdGeMatrix3d& m)
{
  OdGePoint3dArray moved = m_ctrl;
  for (OdGePoint3d& p : moved)
    p.transformBy(m);
  m_ctrl = moved;
  return *this;
}

OdGePoint3d OdGeNurbSurface::controlPointAt(int uIndex, int vIndex) const
{
  if (uIndex < 0 || uIndex >= m_numU || vIndex < 0 || vIndex >= m_numV)
    throw OdError_InvalidIndex();
  return m_ctrl[uIndex * m_numV + vIndex];
}

double OdGeNurbSurface::weightAt(int uIndex, int vIndex) const
{
  if (uIndex < 0 || uIndex >= m_numU || vIndex < 0 || vIndex >= m_numV)
    throw OdError_InvalidIndex();
  return m_weights.isEmpty() ? 1.0 : m_weights[uIndex * m_numV + vIndex];
}

void OdGeNurbSurface::getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const
{
  intervalU = OdGeInterval(1.e-12);
  intervalV = OdGeInterval(1.e-12);
  if (isEmpty())
    return;
  intervalU.set(m_uKnots[m_degU], m_uKnots[m_numU]);
  intervalV.set(m_vKnots[m_degV], m_vKnots[m_numV]);
}

OdGePoint3d OdGeNurbSurface::evalPoint(const OdGePoint2d& param) const
{
  OdGeVector3dArray none;
  return evalPoint(param, 0, none);
}

OdGePoint3d OdGeNurbSurface::evalPoint(const OdGePoint2d& param, int numDeriv, OdGeVector3dArray& derivatives) const
{
  if (isEmpty() || !std::isfinite(param.x) || !std::isfinite(param.y))
    throw OdError(eInvalidInput);
  const int d = std::max(0, std::min(numDeriv, kMaxDeriv));
  const double u = clampTo(param.x, m_uKnots[m_degU], m_uKnots[m_numU]);
  const double v = clampTo(param.y, m_vKnots[m_degV], m_vKnots[m_numV]);
  const int su = findSpan(m_uKnots, m_degU, m_numU, u);
  const int sv = findSpan(m_vKnots, m_degV, m_numV, v);
  double nu[(kMaxDeriv + 1) * (kMaxDegree + 1)], nv[(kMaxDeriv + 1) * (kMaxDegree + 1)];
  odGeBasisDerivatives(m_uKnots.getPtr(), su, u, m_degU, std::min(d, m_degU), nu);
  odGeBasisDerivatives(m_vKnots.getPtr(), sv, v, m_degV, std::min(d, m_degV), nv);
  const bool rational = isRational();
  // Homogeneous derivatives A[k][l]; beyond the degree they vanish.
  std::vector<std::vector<Homog>> a(d + 1, std::vector<Homog>(d + 1));
  for (int k = 0; k <= std::min(d, m_degU); ++k)
    for (int l = 0; l + k <= d && l <= m_degV; ++l)
    {
      Homog h;
      for (int r = 0; r <= m_degU; ++r)
      {
        const double bu = nu[k * (m_degU + 1) + r];
        if (bu == 0.0)
          continue;
        const int row = (su - m_degU + r) * m_numV + (sv - m_degV);
        for (int s = 0; s <= m_degV; ++s)
        {
          const double b = bu * nv[l * (m_degV + 1) + s];
          const OdGePoint3d& p = m_ctrl[row + s];
          const double w = rational ? m_weights[row + s] : 1.0;
          h.x += b * p.x * w;
          h.y += b * p.y * w;
          h.z += b * p.z * w;
          h.w += b * w;
        }
      }
      a[k][l] = h;
    }
  // The rational quotient rule, lower orders first.
  std::vector<std::vector<OdGeVector3d>> s(d + 1, std::vector<OdGeVector3d>(d + 1));
  const double w00 = a[0][0].w;
  for (int k = 0; k <= d; ++k)
    for (int l = 0; l + k <= d; ++l)
    {
      OdGeVector3d v3(a[k][l].x, a[k][l].y, a[k][l].z);
      for (int j = 1; j <= l; ++j)
        v3 -= s[k][l - j] * (binomial(l, j) * a[0][j].w);
      for (int i = 1; i <= k; ++i)
      {
        v3 -= s[k - i][l] * (binomial(k, i) * a[i][0].w);
        OdGeVector3d v2;
        for (int j = 1; j <= l; ++j)
          v2 += s[k - i][l - j] * (binomial(l, j) * a[i][j].w);
        v3 -= v2 * binomial(k, i);
      }
      s[k][l] = w00 != 0.0 ? v3 / w00 : OdGeVector3d();
    }
  derivatives.clear();
  for (int n = 1; n <= d; ++n)
    for (int k = n; k >= 0; --k)
      derivatives.append(s[k][n - k]);
  return OdGePoint3d(s[0][0].x, s[0][0].y, s[0][0].z);
}

OdGeVector3d OdGeNurbSurface::normal(const OdGePoint2d& param) const
{
  OdGeVector3dArray d;
  evalPoint(param, 1, d);
  OdGeVector3d n = d[0].crossProduct(d[1]);
  if (n.length() > 1e-12 * (1.0 + d[0].length() * d[1].length()))
    return n / n.length();
  // A collapsed edge: take the normal a little towards the domain's middle.
  OdGeInterval iu, iv;
  getEnvelope(iu, iv);
  const OdGePoint2d mid((iu.lowerBound() + iu.upperBound()) / 2, (iv.lowerBound() + iv.upperBound()) / 2);
  const OdGePoint2d near(param.x + (mid.x - param.x) * 1e-3, param.y + (mid.y - param.y) * 1e-3);
  evalPoint(near, 1, d);
  n = d[0].crossProduct(d[1]);
  const double len = n.length();
  return len > 0.0 && std::isfinite(len) ? n / len : OdGeVector3d();
}

OdGePoint2d OdGeNurbSurface::paramOf(const OdGePoint3d& point, const OdGeTol&) const
{
  if (isEmpty())
    throw OdError(eInvalidInput);
  const double u0 = m_uKnots[m_degU], u1 = m_uKnots[m_numU];
  const double v0 = m_vKnots[m_degV], v1 = m_vKnots[m_numV];
  const int nu = std::min(64, std::max(8, 2 * m_numU)), nv = std::min(64, std::max(8, 2 * m_numV));
  OdGePoint2d best(u0, v0);
  double bestDist = -1.0;
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j)
    {
      const OdGePoint2d p(u0 + (u1 - u0) * i / nu, v0 + (v1 - v0) * j / nv);
      const double dist = evalPoint(p).distanceTo(point);
      if (bestDist < 0.0 || dist < bestDist)
      {
        bestDist = dist;
        best = p;
      }
    }
  // Newton steps on the squared distance, bounded and kept in the domain.
  for (int iter = 0; iter < 30; ++iter)
  {
    OdGeVector3dArray d;
    const OdGePoint3d s = evalPoint(best, 2, d);
    const OdGeVector3d r = s - point;
    const OdGeVector3d &su = d[0], &sv = d[1], &suu = d[2], &suv = d[3], &svv = d[4];
    const double fu = r.dotProduct(su), fv = r.dotProduct(sv);
    const double j00 = su.dotProduct(su) + r.dotProduct(suu);
    const double j01 = su.dotProduct(sv) + r.dotProduct(suv);
    const double j11 = sv.dotProduct(sv) + r.dotProduct(svv);
    const double det = j00 * j11 - j01 * j01;
    if (!std::isfinite(det) || std::fabs(det) < 1e-300)
      break;
    const double du = -(fu * j11 - fv * j01) / det, dv = -(j00 * fv - j01 * fu) / det;
    if (!std::isfinite(du) || !std::isfinite(dv))
      break;
    const OdGePoint2d next(clampTo(best.x + du, u0, u1), clampTo(best.y + dv, v0, v1));
    const double step = std::fabs(next.x - best.x) + std::fabs(next.y - best.y);
    if (evalPoint(next).distanceTo(point) > evalPoint(best).distanceTo(point) * (1 + 1e-12) + 1e-15)
      break;
    best = next;
    if (step <= 1e-14 * (1.0 + std::fabs(u1 - u0) + std::fabs(v1 - v0)))
      break;
  }
  return best;
}

bool OdGeNurbSurface::isOn(const OdGePoint3d& point, const OdGeTol& tol) const
{
  if (isEmpty())
    return false;
  return evalPoint(paramOf(point, tol)).distanceTo(point) <= tol.equalPoint();
}

bool OdGeNurbSurface::isClosedInU(const OdGeTol& tol) const
{
  if (isEmpty())
    return false;
  const double u0 = m_uKnots[m_degU], u1 = m_uKnots[m_numU];
  const double v0 = m_vKnots[m_degV], v1 = m_vKnots[m_numV];
  for (int i = 0; i <= 8; ++i)
  {
    const double v = v0 + (v1 - v0) * i / 8;
    if (!evalPoint(OdGePoint2d(u0, v)).isEqualTo(evalPoint(OdGePoint2d(u1, v)), tol))
      return false;
  }
  return true;
}

bool OdGeNurbSurface::isClosedInV(const OdGeTol& tol) const
{
  if (isEmpty())
    return false;
  const double u0 = m_uKnots[m_degU], u1 = m_uKnots[m_numU];
  const double v0 = m_vKnots[m_degV], v1 = m_vKnots[m_numV];
  for (int i = 0; i <= 8; ++i)
  {
    const double u = u0 + (u1 - u0) * i / 8;
    if (!evalPoint(OdGePoint2d(u, v0)).isEqualTo(evalPoint(OdGePoint2d(u, v1)), tol))
      return false;
  }
  return true;
}

OdGeNurbCurve3d* OdGeNurbSurface::makeIsoparamCurve(bool byU, double param) const
{
  OdGeNurbCurve3d* curve = new OdGeNurbCurve3d();
  try
  {
    if (byU)
      computeUIsoLine(param, *curve);
    else
      computeVIsoLine(param, *curve);
  }
  catch (...)
  {
    delete curve;
    throw;
  }
  return curve;
}

void OdGeNurbSurface::computeUIsoLine(double u, OdGeNurbCurve3d& curve) const
{
  if (isEmpty() || !std::isfinite(u))
    throw OdError(eInvalidInput);
  u = clampTo(u, m_uKnots[m_degU], m_uKnots[m_numU]);
  const int su = findSpan(m_uKnots, m_degU, m_numU, u);
  double nu[kMaxDegree + 1];
  odGeBasisDerivatives(m_uKnots.getPtr(), su, u, m_degU, 0, nu);
  const bool rational = isRational();
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  points.reserve(m_numV);
  for (int j = 0; j < m_numV; ++j)
  {
    Homog h;
    for (int r = 0; r <= m_degU; ++r)
    {
      const int at = (su - m_degU + r) * m_numV + j;
      const double w = rational ? m_weights[at] : 1.0;
      h.x += nu[r] * m_ctrl[at].x * w;
      h.y += nu[r] * m_ctrl[at].y * w;
      h.z += nu[r] * m_ctrl[at].z * w;
      h.w += nu[r] * w;
    }
    points.append(OdGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w));
    if (rational)
      weights.append(h.w);
  }
  curve.set(m_degV, m_vKnots, points, weights);
}

void OdGeNurbSurface::computeVIsoLine(double v, OdGeNurbCurve3d& curve) const
{
  if (isEmpty() || !std::isfinite(v))
    throw OdError(eInvalidInput);
  v = clampTo(v, m_vKnots[m_degV], m_vKnots[m_numV]);
  const int sv = findSpan(m_vKnots, m_degV, m_numV, v);
  double nv[kMaxDegree + 1];
  odGeBasisDerivatives(m_vKnots.getPtr(), sv, v, m_degV, 0, nv);
  const bool rational = isRational();
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  points.reserve(m_numU);
  for (int i = 0; i < m_numU; ++i)
  {
    Homog h;
    for (int s = 0; s <= m_degV; ++s)
    {
      const int at = i * m_numV + (sv - m_degV + s);
      const double w = rational ? m_weights[at] : 1.0;
      h.x += nv[s] * m_ctrl[at].x * w;
      h.y += nv[s] * m_ctrl[at].y * w;
      h.z += nv[s] * m_ctrl[at].z * w;
      h.w += nv[s] * w;
    }
    points.append(OdGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w));
    if (rational)
      weights.append(h.w);
  }
  curve.set(m_degU, m_uKnots, points, weights);
}

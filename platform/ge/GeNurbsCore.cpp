// B-spline definition, evaluation (basis functions with derivatives, then
// the rational quotient rule), knot insertion, trimming and interpolation.

#include <algorithm>
#include <cmath>
#include <vector>

#include "GeNurbsCore.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
  void invalid(const wchar_t* what) { throw OdError(eInvalidInput, OdString(what)); }

  bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

  // A homogeneous control point: (w x, w y, w z, w).
  struct HPoint
  {
    double x, y, z, w;
    HPoint operator*(double s) const { return HPoint{ x * s, y * s, z * s, w * s }; }
    HPoint operator+(const HPoint& o) const { return HPoint{ x + o.x, y + o.y, z + o.z, w + o.w }; }
  };

  double binomial(int n, int k)
  {
    double r = 1.0;
    for (int i = 1; i <= k; ++i)
      r = r * (n - k + i) / i;
    return r;
  }
}

void odGeBasisDerivatives(const double* U, int span, double u, int p, int n, double* ders)
{
  // Fixed scratch: curves and surfaces evaluate this thousands of times a
  // length or a mesh, and a fresh triangle on the heap each time costs more
  // than the arithmetic.
  constexpr int kOrder = GeNurbsCore::kMaxDegree + 1;
  if (p < 0 || p > GeNurbsCore::kMaxDegree || n < 0)
    throw OdError(eInvalidInput, OdString(L"B-spline degree out of range"));
  n = std::min(n, p);
  const int w = p + 1;
  double ndu[kOrder][kOrder];
  double left[kOrder], right[kOrder];
  double a[2][kOrder];
  auto quotient = [](double num, double den) { return den != 0.0 ? num / den : 0.0; };
  ndu[0][0] = 1.0;
  left[0] = right[0] = 0.0;
  for (int j = 1; j <= p; ++j)
  {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r)
    {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = quotient(ndu[r][j - 1], ndu[j][r]);
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int j = 0; j <= p; ++j)
    ders[j] = ndu[j][p];
  for (int r = 0; r <= p; ++r)
  {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= n; ++k)
    {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k)
      {
        a[s2][0] = quotient(a[s1][0], ndu[pk + 1][rk]);
        d = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j)
      {
        a[s2][j] = quotient(a[s1][j] - a[s1][j - 1], ndu[pk + 1][rk + j]);
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk)
      {
        a[s2][k] = quotient(-a[s1][k - 1], ndu[pk + 1][r]);
        d += a[s2][k] * ndu[r][pk];
      }
      ders[k * w + r] = d;
      std::swap(s1, s2);
    }
  }
  double f = p;
  for (int k = 1; k <= n; ++k)
  {
    for (int j = 0; j <= p; ++j)
      ders[k * w + j] *= f;
    f *= (p - k);
  }
}

void GeNurbsCore::validate(int deg, const OdGeKnotVector& kv, const OdGePoint3dArray& pts, const OdGeDoubleArray& w)
{
  if (deg < 1 || deg > kMaxDegree)
    invalid(L"B-spline degree out of range");
  const int n = int(pts.size());
  if (n < deg + 1)
    invalid(L"B-spline has fewer control points than its order");
  if (kv.length() != n + deg + 1)
    invalid(L"B-spline knot count is not control points + degree + 1");
  if (!kv.isNonDecreasing())
    invalid(L"B-spline knots are not finite and non-decreasing");
  if (!(kv[n] > kv[deg]))
    invalid(L"B-spline parameter domain is empty");
  if (!w.isEmpty() && int(w.size()) != n)
    invalid(L"B-spline weight count differs from its control point count");
  for (unsigned i = 0; i < w.size(); ++i)
    if (!(w.getPtr()[i] > 0.0) || !std::isfinite(w.getPtr()[i]))
      invalid(L"B-spline weights must be finite and positive");
  for (unsigned i = 0; i < pts.size(); ++i)
    if (!finite(pts.getPtr()[i]))
      invalid(L"B-spline control points must be finite");
}

void GeNurbsCore::set(int deg, const OdGeKnotVector& kv, const OdGePoint3dArray& pts, const OdGeDoubleArray& w,
                      bool isPeriodic)
{
  validate(deg, kv, pts, w);
  degree = deg;
  knots = kv;
  ctrl = pts;
  weights = w;
  periodic = isPeriodic;
  fitPoints.clear();
  tangentsExist = false;
  startTangent = endTangent = OdGeVector3d();
  knotParam = OdGe::kNotDefinedKnotParam;
}

int GeNurbsCore::findSpan(double u) const
{
  const int n = int(ctrl.size()) - 1;
  const double* U = knots.getPtr();
  const int p = degree;
  if (u >= U[n + 1])
  {
    int s = n;
    while (s > p && !(U[s] < U[s + 1]))
      --s;
    return s;
  }
  if (u <= U[p])
  {
    int s = p;
    while (s < n && !(U[s] < U[s + 1]))
      ++s;
    return s;
  }
  int low = p, high = n + 1, mid = (low + high) / 2;
  while ((u < U[mid] || u >= U[mid + 1]) && high - low > 1)
  {
    if (u < U[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  return mid;
}

OdGePoint3d GeNurbsCore::evaluate(double u, int numDeriv, OdGeVector3dArray& derivs) const
{
  derivs.clear();
  if (isEmpty())
    return OdGePoint3d();
  const int nd = std::max(0, std::min(numDeriv, 8));  // kMaxDerivs below
  if (periodic && std::isfinite(u))
  {
    const double a = startParam(), b = endParam(), len = b - a;
    if (u < a || u > b)
      u = a + (u - a) - len * std::floor((u - a) / len);
  }
  const int p = degree;
  const int span = findSpan(u);
  const OdGePoint3d* P = ctrl.getPtr();
  const double* W = isRational() ? weights.getPtr() : nullptr;
  if (nd == 0)
  {
    // Points alone, as sampling asks for them: de Boor's triangle on the
    // homogeneous points of the span, without allocating.
    const double* U = knots.getPtr();
    HPoint d[kMaxDegree + 1];
    for (int j = 0; j <= p; ++j)
    {
      const int i = span - p + j;
      const double w = W ? W[i] : 1.0;
      d[j] = HPoint{ P[i].x * w, P[i].y * w, P[i].z * w, w };
    }
    for (int r = 1; r <= p; ++r)
      for (int j = p; j >= r; --j)
      {
        const int i = span - p + j;
        const double denom = U[i + p - r + 1] - U[i];
        const double alpha = denom != 0.0 ? (u - U[i]) / denom : 0.0;
        d[j] = d[j - 1] * (1.0 - alpha) + d[j] * alpha;
      }
    return OdGePoint3d(d[p].x / d[p].w, d[p].y / d[p].w, d[p].z / d[p].w);
  }
  constexpr int kMaxDerivs = 8;
  double ders[(kMaxDerivs + 1) * (kMaxDegree + 1)];
  const int bd = std::min(nd, p);
  odGeBasisDerivatives(knots.getPtr(), span, u, p, bd, ders);

  // Derivatives of the homogeneous curve; those above the degree are zero.
  HPoint A[kMaxDerivs + 1];
  for (int k = 0; k <= nd; ++k)
    A[k] = HPoint{ 0, 0, 0, 0 };
  for (int k = 0; k <= bd; ++k)
    for (int j = 0; j <= p; ++j)
    {
      const int i = span - p + j;
      const double w = W ? W[i] : 1.0;
      A[k] = A[k] + HPoint{ P[i].x * w, P[i].y * w, P[i].z * w, w } * ders[k * (p + 1) + j];
    }
  // Quotient rule: C(k) = (A(k) - sum_{i=1..k} C(k,i) w(i) C(k-i)) / w.
  OdGeVector3d C[kMaxDerivs + 1];
  for (int k = 0; k <= nd; ++k)
  {
    OdGeVector3d v(A[k].x, A[k].y, A[k].z);
    for (int i = 1; i <= k; ++i)
      v -= C[k - i] * (binomial(k, i) * A[i].w);
    C[k] = v / A[0].w;
  }
  for (int k = 1; k <= nd; ++k)
    derivs.append(C[k]);
  return OdGePoint3d(C[0].x, C[0].y, C[0].z);
}

void GeNurbsCore::insertKnot(double u, int times)
{
  if (isEmpty() || times <= 0 || !std::isfinite(u))
    return;
  const int p = degree;
  const int np = int(ctrl.size()) - 1;
  const int mp = np + p + 1;
  const double* U = knots.getPtr();
  if (u < U[p] || u > U[np + 1])
    invalid(L"knot outside the parameter domain");
  // The span holding u; at the end of the domain the last span, which u
  // closes. s counts the copies of u up to that span (the ones the
  // insertion formulas see); the multiplicity cap counts all of them.
  const int k = u == U[np + 1] ? np : findSpan(u);
  int s = 0, total = 0;
  for (int i = 0; i <= mp; ++i)
    if (U[i] == u)
    {
      ++total;
      if (i <= k)
        ++s;
    }
  const int r = std::min(times, p - total);
  if (r <= 0)
    return;

  std::vector<HPoint> Pw(np + 1);
  for (int i = 0; i <= np; ++i)
  {
    const double w = isRational() ? weights.getPtr()[i] : 1.0;
    const OdGePoint3d& q = ctrl.getPtr()[i];
    Pw[i] = HPoint{ q.x * w, q.y * w, q.z * w, w };
  }
  std::vector<double> UQ(mp + r + 1);
  std::vector<HPoint> Qw(np + r + 1);
  for (int i = 0; i <= k; ++i) UQ[i] = U[i];
  for (int i = 1; i <= r; ++i) UQ[k + i] = u;
  for (int i = k + 1; i <= mp; ++i) UQ[i + r] = U[i];
  for (int i = 0; i <= k - p; ++i) Qw[i] = Pw[i];
  for (int i = k - s; i <= np; ++i) Qw[i + r] = Pw[i];
  std::vector<HPoint> Rw(p - s + 1);
  for (int i = 0; i <= p - s; ++i) Rw[i] = Pw[k - p + i];
  int L = 0;
  for (int j = 1; j <= r; ++j)
  {
    L = k - p + j;
    for (int i = 0; i <= p - j - s; ++i)
    {
      const double alpha = (u - U[L + i]) / (U[i + k + 1] - U[L + i]);
      Rw[i] = Rw[i + 1] * alpha + Rw[i] * (1.0 - alpha);
    }
    Qw[L] = Rw[0];
    Qw[k + r - j - s] = Rw[p - j - s];
  }
  for (int i = L + 1; i < k - s; ++i)
    Qw[i] = Rw[i - L];

  OdGePoint3dArray newCtrl;
  OdGeDoubleArray newWeights;
  newCtrl.reserve(unsigned(Qw.size()));
  for (const HPoint& h : Qw)
  {
    newCtrl.append(OdGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w));
    if (isRational())
      newWeights.append(h.w);
  }
  OdGeKnotVector newKnots(int(UQ.size()), UQ.data(), knots.tolerance());
  ctrl = newCtrl;
  weights = newWeights;
  knots = newKnots;
}

void GeNurbsCore::hardTrim(double a, double b)
{
  if (isEmpty() || !(a < b) || a < startParam() || b > endParam())
    invalid(L"trim parameters outside the curve or in the wrong order");
  const int p = degree;
  // Raise both ends to multiplicity p: the curve then passes through one
  // control point at each, and everything beyond can be dropped.
  GeNurbsCore c(*this);
  c.insertKnot(a, p);
  c.insertKnot(b, p);
  const double* U = c.knots.getPtr();
  const int m = c.knots.length();
  int ja = -1, ib = -1;
  for (int i = 0; i < m; ++i)
  {
    if (U[i] == a)
      ja = i;
    if (U[i] == b && ib < 0)
      ib = i;
  }
  if (ja < p || ib < 1 || ib - 1 < ja - p)
    invalid(L"trim failed");
  OdGePoint3dArray newCtrl;
  OdGeDoubleArray newWeights;
  for (int i = ja - p; i <= ib - 1; ++i)
  {
    newCtrl.append(c.ctrl.getPtr()[i]);
    if (c.isRational())
      newWeights.append(c.weights.getPtr()[i]);
  }
  OdGeKnotVector newKnots(knots.tolerance());
  for (int i = 0; i <= p; ++i) newKnots.append(a);
  for (int i = ja + 1; i <= ib - 1; ++i) newKnots.append(U[i]);
  for (int i = 0; i <= p; ++i) newKnots.append(b);
  set(p, newKnots, newCtrl, newWeights, false);
}

void GeNurbsCore::elevateDegree(int plus)
{
  if (plus < 0 || degree + plus > kMaxDegree)
    invalid(L"degree elevation out of range");
  if (plus == 0 || isEmpty())
    return;
  const int p = degree;
  // Clamp both ends to the domain, then give every interior knot at least
  // multiplicity p: the control polygon then holds one Bezier piece per span.
  // Knots count as distinct here only when they differ at all: knot
  // insertion and the span walk below must agree on what one knot is, and
  // insertion works on exact values. Merging knots within the knot vector's
  // tolerance would leave spans without their full multiplicity.
  GeNurbsCore c(*this);
  c.hardTrim(startParam(), endParam());
  std::vector<double> interior;
  {
    const double* U = c.knots.getPtr();
    const int m = c.knots.length();
    for (int i = p + 1; i < m - p - 1; ++i)
      if (U[i] != U[i - 1])
        interior.push_back(U[i]);
  }
  for (double u : interior)
    c.insertKnot(u, p);
  // With every interior knot at least p times over, the p + 1 basis
  // functions of a non-empty span k are the Bernstein polynomials of that
  // span, so its Bezier piece is control points k - p .. k. Consecutive
  // pieces share their joining control point, except after a knot of
  // multiplicity p + 1, where the curve may jump and each piece keeps its
  // own; the elevated knot vector keeps that break (multiplicity q + 1).
  const double* U = c.knots.getPtr();
  const int numCtrl = int(c.ctrl.size());
  const int q = p + plus;
  std::vector<HPoint> out;
  OdGeKnotVector newKnots(knots.tolerance());
  int previousLast = -1;
  for (int k = p; k < numCtrl; ++k)
  {
    if (!(U[k] < U[k + 1]))
      continue;
    std::vector<HPoint> b(p + 1);
    for (int j = 0; j <= p; ++j)
    {
      const int i = k - p + j;
      const double w = c.isRational() ? c.weights.getPtr()[i] : 1.0;
      const OdGePoint3d& pt = c.ctrl.getPtr()[i];
      b[j] = HPoint{ pt.x * w, pt.y * w, pt.z * w, w };
    }
    // One degree at a time: Q(i) = i/(n+1) P(i-1) + (1 - i/(n+1)) P(i).
    for (int n = p; n < q; ++n)
    {
      std::vector<HPoint> e(n + 2);
      e[0] = b[0];
      e[n + 1] = b[n];
      for (int i = 1; i <= n; ++i)
      {
        const double a = double(i) / (n + 1);
        e[i] = b[i - 1] * a + b[i] * (1.0 - a);
      }
      b.swap(e);
    }
    const bool shared = previousLast == k - p;
    for (int i = shared ? 0 : -1; i < q; ++i)
      newKnots.append(U[k]);
    out.insert(out.end(), b.begin() + (shared ? 1 : 0), b.end());
    previousLast = k;
  }
  if (previousLast < 0)
    invalid(L"degree elevation failed");
  for (int i = 0; i <= q; ++i)
    newKnots.append(U[numCtrl]);

  OdGePoint3dArray newCtrl;
  OdGeDoubleArray newWeights;
  newCtrl.reserve(unsigned(out.size()));
  for (const HPoint& h : out)
  {
    newCtrl.append(OdGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w));
    if (c.isRational())
      newWeights.append(h.w);
  }
  set(q, newKnots, newCtrl, newWeights, false);
}

bool GeNurbsCore::addControlPoint(double u, const OdGePoint3d& p, double w)
{
  if (isEmpty() || periodic || !std::isfinite(u) || !finite(p) || !(w > 0.0) || !std::isfinite(w))
    return false;
  if (!(u > startParam() && u < endParam()))
    return false;
  GeNurbsCore c(*this);
  try
  {
    c.insertKnot(u, 1);
  }
  catch (const OdError&)
  {
    return false;
  }
  // A knot already full at u adds nothing; there is no new control point.
  if (c.ctrl.size() != ctrl.size() + 1)
    return false;
  // The control points that insertion recomputed are those whose basis
  // functions are non-zero at u; the one of them with the largest rational
  // basis value at u takes the new point, so the curve moves most where
  // the caller asked, and only over that control point's support.
  const int q = c.degree;
  const int span = c.findSpan(u);
  double N[kMaxDegree + 1];
  odGeBasisDerivatives(c.knots.getPtr(), span, u, q, 0, N);
  auto influence = [&](int j) { return N[j] * (c.isRational() ? c.weights.getPtr()[span - q + j] : 1.0); };
  int best = 0;
  for (int j = 1; j <= q; ++j)
    if (influence(j) > influence(best))
      best = j;
  const unsigned index = unsigned(span - q + best);
  c.ctrl[index] = p;
  if (w != 1.0 && !c.isRational())
    c.weights.resize(c.ctrl.size(), 1.0);
  if (c.isRational())
    c.weights[index] = w;
  // The fit points no longer lie on the edited curve.
  c.fitPoints.clear();
  c.tangentsExist = false;
  *this = c;
  return true;
}

bool GeNurbsCore::deleteControlPoint(int index)
{
  const int n = int(ctrl.size());
  const int p = degree;
  if (isEmpty() || periodic || index < 0 || index >= n || n - 1 < p + 1)
    return false;
  // Knot k lies in the middle of the pole's support [U(index), U(index + p
  // + 1)]. Keeping it within p + 1 .. n - 1 keeps U(p) and U(n), the ends
  // of the domain, and so the clamping of a clamped curve: deleting an end
  // pole makes its neighbour the new end point.
  const int k = std::min(std::max(index + (p + 2) / 2, p + 1), n - 1);
  OdGePoint3dArray newCtrl(ctrl);
  newCtrl.removeAt(unsigned(index));
  OdGeDoubleArray newWeights(weights);
  if (!newWeights.isEmpty())
    newWeights.removeAt(unsigned(index));
  OdGeKnotVector newKnots(knots);
  newKnots.removeAt(k);
  try
  {
    set(p, newKnots, newCtrl, newWeights, false);   // validates before it changes anything
  }
  catch (const OdError&)
  {
    return false;
  }
  return true;
}

void GeNurbsCore::reverse()
{
  ctrl.reverse();
  weights.reverse();
  knots.reverse();
  fitPoints.reverse();
  std::swap(startTangent, endTangent);
  startTangent = -startTangent;
  endTangent = -endTangent;
}

void GeNurbsCore::transformBy(const OdGeMatrix3d& m)
{
  for (OdGePoint3d& p : ctrl)
    p.transformBy(m);
  for (OdGePoint3d& p : fitPoints)
    p.transformBy(m);
  startTangent.transformBy(m);
  endTangent.transformBy(m);
}

void GeNurbsCore::interpolate(const OdGePoint3dArray& points, const OdGeVector3d& startTan, const OdGeVector3d& endTan,
                              OdGe::OdGeKnotParameterization param, double fitTol)
{
  std::vector<OdGePoint3d> Q;
  const double tol = fitTol > 0.0 ? fitTol : 1.e-10;
  for (const OdGePoint3d& p : points)
  {
    if (!finite(p))
      invalid(L"fit points must be finite");
    if (Q.empty() || p.distanceTo(Q.back()) > tol)
      Q.push_back(p);
  }
  if (Q.size() < 2)
    invalid(L"interpolation needs two distinct fit points");
  const int n = int(Q.size()) - 1;

  // Parameters: chord lengths, their square roots, or equal steps.
  std::vector<double> u(n + 1, 0.0);
  for (int k = 1; k <= n; ++k)
  {
    const double d = Q[k].distanceTo(Q[k - 1]);
    u[k] = u[k - 1] + (param == OdGe::kUniform ? 1.0 : (param == OdGe::kSqrtChord ? std::sqrt(d) : d));
  }
  double chord = 0.0;
  for (int k = 1; k <= n; ++k)
    chord += Q[k].distanceTo(Q[k - 1]);
  // End derivatives: the given directions scaled so that the speed matches
  // the average speed of the parameterisation; a missing one from the
  // parabola through the three end points (Bessel's end condition).
  const double speed = chord / u[n];
  auto delta = [&](int k) { return (Q[k + 1] - Q[k]) / (u[k + 1] - u[k]); };
  OdGeVector3d D0, Dn;
  if (!startTan.isZeroLength() && std::isfinite(startTan.length()))
    D0 = startTan.normal() * speed;
  else if (n == 1)
    D0 = delta(0);
  else
  {
    const double al = (u[1] - u[0]) / (u[2] - u[0]);
    D0 = delta(0) * 2.0 - (delta(0) * (1.0 - al) + delta(1) * al);
  }
  if (!endTan.isZeroLength() && std::isfinite(endTan.length()))
    Dn = endTan.normal() * speed;
  else if (n == 1)
    Dn = delta(0);
  else
  {
    const double be = (u[n - 1] - u[n - 2]) / (u[n] - u[n - 2]);
    Dn = delta(n - 1) * 2.0 - (delta(n - 2) * (1.0 - be) + delta(n - 1) * be);
  }

  // Cubic with knots u0 x4, u1 .. u(n-1), un x4 and n + 3 control points.
  // The two end pairs follow from the end points and derivatives; the
  // interior ones solve a tridiagonal system (at a simple knot only three
  // cubic basis functions are non-zero), which needs no pivoting because
  // collocation matrices of B-splines are totally positive.
  const int p = 3;
  std::vector<double> U;
  for (int i = 0; i < 4; ++i) U.push_back(u[0]);
  for (int k = 1; k < n; ++k) U.push_back(u[k]);
  for (int i = 0; i < 4; ++i) U.push_back(u[n]);
  std::vector<OdGePoint3d> P(n + 3);
  P[0] = Q[0];
  P[1] = Q[0] + D0 * ((u[1] - u[0]) / 3.0);
  P[n + 2] = Q[n];
  P[n + 1] = Q[n] - Dn * ((u[n] - u[n - 1]) / 3.0);
  if (n >= 2)
  {
    const int m = n - 1;   // unknowns P2 .. Pn
    std::vector<double> lo(m), di(m), up(m);
    std::vector<OdGeVector3d> rhs(m);
    for (int k = 1; k <= n - 1; ++k)
    {
      const int span = k + 3;
      double N[4];
      odGeBasisDerivatives(U.data(), span, u[k], p, 0, N);
      // At the simple knot u(k) = U[k + 3] only N(k), N(k + 1), N(k + 2)
      // are non-zero; N(k + 3) starts there with value 0.
      const int row = k - 1;
      OdGeVector3d r = Q[k].asVector();
      const double a = N[0], b = N[1], c = N[2];
      lo[row] = a; di[row] = b; up[row] = c;
      if (row == 0) { r -= P[1].asVector() * a; lo[row] = 0.0; }
      if (row == m - 1) { r -= P[n + 1].asVector() * c; up[row] = 0.0; }
      rhs[row] = r;
    }
    for (int i = 1; i < m; ++i)
    {
      const double f = lo[i] / di[i - 1];
      di[i] -= f * up[i - 1];
      rhs[i] -= rhs[i - 1] * f;
    }
    std::vector<OdGeVector3d> x(m);
    x[m - 1] = rhs[m - 1] / di[m - 1];
    for (int i = m - 2; i >= 0; --i)
      x[i] = (rhs[i] - x[i + 1] * up[i]) / di[i];
    for (int i = 0; i < m; ++i)
      P[i + 2] = OdGePoint3d::kOrigin + x[i];
  }
  OdGePoint3dArray newCtrl;
  for (const OdGePoint3d& q : P)
  {
    if (!finite(q))
      invalid(L"interpolation failed");
    newCtrl.append(q);
  }
  set(p, OdGeKnotVector(int(U.size()), U.data()), newCtrl, OdGeDoubleArray(), false);
  fitPoints = points;
  startTangent = startTan;
  endTangent = endTan;
  tangentsExist = !startTan.isZeroLength() || !endTan.isZeroLength();
  fitTolerance = fitTol;
  knotParam = param;
}

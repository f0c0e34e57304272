/*
 * Turns B-spline definitions in several stored shapes (interior knots only, closed with periodic
 * poles, fit points with trailing tangent points) into full knots, poles and weights, and back.
 * The pole builders complete the knots, unwrap closed directions by repeating poles, check order
 * and domain, then clamp both ends by knot insertion on homogeneous poles. toPeriodicForm goes the
 * other way: it guesses a periodic curve and accepts it only if clamping gives the same curve
 * again. The builders report unusable input by throwing eInvalidInput. A distance-based
 * self-intersection test for polygons stands apart at the end.
 */
#include "geometry/DgNurbsData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OdError.h"

namespace
{
// An absolute distance, not scaled by the domain: knots this close count as one value whatever the
// parameter range.
constexpr double kTol = NURBSTools2::kKnotTol;

bool eqKnot(double a, double b) { return std::fabs(a - b) <= kTol; }

OdGeDoubleArray toArray(const OdGeKnotVector& k) { return k.getArray(); }

// Points in homogeneous form, so that knot insertion is exact for
// rational curves too.
struct HPoint
{
  // x, y and z already carry the factor w. The default is the origin with weight 1.
  double x = 0, y = 0, z = 0, w = 1;
};
HPoint lerp(const HPoint& a, const HPoint& b, double t)   // (1 - t) a + t b
{
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The span of `u` (the last knot index k >= p with U[k] <= u) and how many
// times `u` already stands in the knots.
void spanOf(const std::vector<double>& U, int n, int p, double u, int& k, int& s)
{
  // The search stops at n, so the end of the domain falls in the last span and not past it. With
  // knots 0 0 0 1 2 2 2, p = 2 and n = 3, u = 1 gives k = 3 and s = 1.
  k = p;
  for (int i = p; i <= n; ++i)
    if (U[std::size_t(i)] <= u + kTol)
      k = i;
  s = 0;
  for (double knot : U)
    if (eqKnot(knot, u))
      ++s;
}

// One knot `u` inserted into a curve of degree p (Boehm).
void insertOnce(std::vector<double>& U, std::vector<HPoint>& P, int p, double u)
{
  // Poles up to k - p stay, those from k - p + 1 to k - s are blended, the rest move up by one.
  // For p = 1, knots 0 0 1 1, poles 0 and 10 and u = 0.5: k = 1, the blend factor is 0.5, and the
  // result is poles 0, 5, 10 with knots 0 0 0.5 1 1.
  const int n = int(P.size()) - 1;
  int k = 0, s = 0;
  spanOf(U, n, p, u, k, s);
  std::vector<HPoint> Q(std::size_t(n) + 2);
  for (int i = 0; i <= k - p; ++i)
    Q[std::size_t(i)] = P[std::size_t(i)];
  for (int i = std::max(k - p + 1, 0); i <= k - s; ++i)
  {
    // An empty knot interval would divide by zero; factor 0 takes the earlier pole unchanged
    // instead.
    const double den = U[std::size_t(i + p)] - U[std::size_t(i)];
    const double a = den > 0 ? (u - U[std::size_t(i)]) / den : 0.0;
    Q[std::size_t(i)] = lerp(P[std::size_t(i - 1)], P[std::size_t(i)], a);
  }
  for (int i = std::max(k - s + 1, 0); i <= n + 1; ++i)
    Q[std::size_t(i)] = P[std::size_t(i - 1)];
  U.insert(U.begin() + k + 1, u);
  P.swap(Q);
}

// The knot `u` inserted `r` times, as `r` single insertions would insert
// it, with the poles written once (the triangle of Boehm's insertion kept
// in a window of p + 1 poles): a clamp inserts up to p copies of a knot,
// and copying every pole for each made clamping long curves of high degree
// cost their degree times their length.
void insertTimes(std::vector<double>& U, std::vector<HPoint>& P, int p, double u, int r)
{
  const int n = int(P.size()) - 1;
  int k = 0, s = 0;
  spanOf(U, n, p, u, k, s);
  // The copy that brings the knot to p + 1 (a pole repeated) and any past
  // it go one at a time.
  const int inWindow = std::min(r, p - s);
  // inWindow is zero or negative when the knot already stands p times or more, or when r asks for
  // nothing; the window must not be built then.
  if (inWindow > 0)
  {
    // Example with p = 2, s = 0, r = 2: poles 0 to k - 2 are copied as they are, poles from k on
    // move up by two, and the places k - 1, k and k + 1 between them come from the window.
    std::vector<HPoint> Q(std::size_t(n) + 1 + std::size_t(inWindow));
    for (int i = 0; i <= k - p; ++i)
      Q[std::size_t(i)] = P[std::size_t(i)];
    for (int i = k - s; i <= n; ++i)
      Q[std::size_t(i + inWindow)] = P[std::size_t(i)];
    // The p - s + 1 poles that the insertion changes. Each round blends neighbours in place and
    // leaves one pole fewer, so R[i + 1] must still hold the value of the round before when R[i]
    // is computed.
    std::vector<HPoint> R(P.begin() + (k - p), P.begin() + (k - s) + 1);
    int L = k - p;
    for (int j = 1; j <= inWindow; ++j)
    {
      L = k - p + j;
      for (int i = 0; i <= p - j - s; ++i)
      {
        // The knots of the curve with j - 1 copies in, by their place in
        // the curve before.
        const double den = U[std::size_t(i + k + 1)] - U[std::size_t(L + i)];
        const double a = den > 0 ? (u - U[std::size_t(L + i)]) / den : 0.0;
        R[std::size_t(i)] = lerp(R[std::size_t(i)], R[std::size_t(i + 1)], a);
      }
      // The first and last pole of a round are not touched by later rounds, so they go to their
      // final places now, filling Q from both sides inwards.
      Q[std::size_t(L)] = R[0];
      Q[std::size_t(k + inWindow - j - s)] = R[std::size_t(p - j - s)];
    }
    // What the last round left between its two outer poles fills the gap that remains in the
    // middle.
    for (int i = L + 1; i < k - s; ++i)
      Q[std::size_t(i)] = R[std::size_t(i - L)];
    U.insert(U.begin() + k + 1, std::size_t(inWindow), u);
    P.swap(Q);
  }
  // The window count is raised to 0 before it is subtracted; a negative one would otherwise add
  // insertions.
  for (int times = r - std::max(inWindow, 0); times > 0; --times)
    insertOnce(U, P, p, u);
}

// Clamps the start of the domain: the domain start gets multiplicity p + 1
// and the knots and poles before it go.
void clampStart(std::vector<double>& U, std::vector<HPoint>& P, int p)
{
  // The domain starts at knot p, not at knot 0. For p = 2 and knots -2 -1 0 1 2 ..., c is 0 and
  // first = last = 2: two copies are inserted, then two knots and two poles are dropped from the
  // front.
  const double c = U[std::size_t(p)];
  int first = p;
  while (first > 0 && eqKnot(U[std::size_t(first - 1)], c))
    --first;
  int last = p;
  while (last + 1 < int(U.size()) && eqKnot(U[std::size_t(last + 1)], c))
    ++last;
  // Make the run exact before inserting so that the run stays one value.
  for (int i = first; i <= last; ++i)
    U[std::size_t(i)] = c;
  // The run found above already supplies last - first + 1 of the p + 1 copies. A run that is long
  // enough gives zero or less, and insertTimes then does nothing.
  insertTimes(U, P, p, c, (p + 1) - (last - first + 1));
  // As many knots as poles go, which keeps knots = poles + order.
  U.erase(U.begin(), U.begin() + first);
  P.erase(P.begin(), P.begin() + first);
}

// Reversing alone would leave the knots decreasing; the change of sign makes them rise again, as 0
// 0 1 3 becomes -3 -1 0 0. Applied twice it restores the curve.
void mirror(std::vector<double>& U, std::vector<HPoint>& P)
{
  std::reverse(U.begin(), U.end());
  for (double& u : U)
    u = -u;
  std::reverse(P.begin(), P.end());
}

// Clamps both ends of one curve in place. The caller has checked knots =
// poles + order, order >= 2 and a domain of non-zero length.
void clampCurve(std::vector<double>& U, std::vector<HPoint>& P, int order)
{
  const int p = order - 1;
  clampStart(U, P, p);
  // The end is clamped as the start of the mirrored curve, so one routine serves both ends. The
  // second mirror must follow, or the curve would come out running backwards.
  mirror(U, P);
  clampStart(U, P, p);
  mirror(U, P);
  // Cut to knots = poles + order (insertion past the end never adds more).
  U.resize(P.size() + std::size_t(order));
}

// Each point is multiplied by its weight. Points beyond the end of the weights get weight 1, so an
// empty list means a non-rational curve.
std::vector<HPoint> toHomogeneous(const OdGePoint3dArray& pts, const OdGeDoubleArray& w)
{
  std::vector<HPoint> h(pts.size());
  for (unsigned i = 0; i < pts.size(); ++i)
  {
    const double wi = i < w.size() ? w[i] : 1.0;
    h[i] = {pts[i].x * wi, pts[i].y * wi, pts[i].z * wi, wi};
  }
  return h;
}

// Divides the weights out again and fills w with one entry per pole, also for a curve that had no
// weights. A pole of weight 0 cannot be divided; its coordinates are taken as they are and 0 is
// stored.
void fromHomogeneous(const std::vector<HPoint>& h, OdGePoint3dArray& pts, OdGeDoubleArray& w)
{
  pts.clear();
  w.clear();
  for (const HPoint& q : h)
  {
    const double wi = q.w != 0 ? q.w : 1.0;
    pts.append(OdGePoint3d(q.x / wi, q.y / wi, q.z / wi));
    w.append(q.w);
  }
}

// Changes the knots in place. Each knot is compared with its already levelled predecessor, so 0.5,
// 0.49999999 becomes 0.5, 0.5, while 0.5, 0.4 throws.
void checkNonDecreasing(OdGeDoubleArray& knots)
{
  // A step backwards of up to 1e-7 is rounding and levelled; more is data
  // that describes no curve.
  for (unsigned i = 1; i < knots.size(); ++i)
  {
    if (!std::isfinite(knots[i]))
      throw OdError(eInvalidInput);
    if (knots[i] < knots[i - 1])
    {
      if (knots[i - 1] - knots[i] > 1e-7)
        throw OdError(eInvalidInput);
      knots[i] = knots[i - 1];
    }
  }
  // The loop starts at 1, so the first knot is tested here. A NaN there compares false in the loop
  // and would otherwise pass.
  if (!knots.isEmpty() && !std::isfinite(knots[0]))
    throw OdError(eInvalidInput);
}

// Extends the stored n + 1 knots of a closed curve periodically and
// repeats the first order - 1 poles behind the last.
void unwrapClosed(OdGePoint3dArray& poles, OdGeDoubleArray& weights, OdGeDoubleArray& knots, int k)
{
  // Example with k = 3, n = 4 and knots 0 0.25 0.5 0.75 1: -0.5 -0.25 go in front and 1.25 1.5
  // behind, making 9 knots for 4 + 2 poles, which is poles + order again. Fewer than k - 1 poles
  // would make the index n + 1 - k negative, hence the test.
  const int n = int(poles.size());
  if (int(knots.size()) != n + 1 || n < k - 1)
    throw OdError(eInvalidInput);
  const double c = knots[0], e = knots[unsigned(n)];
  OdGeDoubleArray out;
  out.reserve(unsigned(n + 2 * k - 1));
  for (int g = 0; g <= k - 2; ++g)
    out.append(knots[unsigned(n + 1 + g - k)] + c - e);
  for (int i = 0; i <= n; ++i)
    out.append(knots[unsigned(i)]);
  for (int i = 1; i <= k - 1; ++i)
    out.append(knots[unsigned(i)] - c + e);
  knots = out;
  for (int i = 0; i < k - 1; ++i)
  {
    poles.append(poles[unsigned(i % n)]);
    // An empty weight list stays empty, so that it still means a non-rational curve afterwards.
    if (!weights.isEmpty())
      weights.append(weights[unsigned(i % n)]);
  }
}
} // namespace

// Strips the clamps of knots that run from 0 to 1: values up to about 0 in front, values from
// about 1 on behind. A limit of 1 or more caps the count taken from each end; anything lower takes
// them all. With limit 3, 0 0 0 0.5 1 1 1 becomes 0.5.
void trimKnotEnds(OdGeKnotVector& knots, int limit)
{
  OdGeDoubleArray a = toArray(knots);
  unsigned lead = 0;
  while (lead < a.size() && a[lead] <= 1e-10 && (limit < 1 || int(lead) < limit))
    ++lead;
  a.erase(a.begin(), a.begin() + lead);
  unsigned trail = 0;
  while (trail < a.size() && a[a.size() - 1 - trail] >= 0.9999999999 && (limit < 1 || int(trail) < limit))
    ++trail;
  a.resize(a.size() - trail);
  knots = OdGeKnotVector(a, knots.tolerance());
}

void addClampKnots(OdGeKnotVector& knots, int count)
{
  for (int i = 0; i < count; ++i)
    knots.append(1.0);
  if (count > 0)
    knots.insertAt(0, 0.0, count);
}

// Overwrites the k - 1 outer knots at each end with the domain limits, keeping the length. With
// order 3, -2 -1 0 1 2 3 becomes 0 0 0 1 1 1. Unlike clampCurve it touches no poles.
void clampKnotEnds(OdGeKnotVector& knots, unsigned order)
{
  const int len = knots.length();
  const int k = int(order);
  if (k < 2 || len < k)
    return;
  const double lo = knots[k - 1], hi = knots[len - k];
  for (int i = 0; i <= k - 2; ++i)
  {
    knots[i] = lo;
    knots[len - 1 - i] = hi;
  }
}

OdGeKnotVector prepareKnotVector(const OdGeKnotVector& source, unsigned order, bool periodic, bool normalise)
{
  OdGeKnotVector v = source;
  const int len = v.length();
  if (normalise)
  {
    // Kept in a variable because the loop divides this very element too. A last knot of 0 leaves
    // the vector unscaled; the first knot is not moved to 0.
    const double last = v[len - 1];   // eInvalidIndex for an empty vector
    if (last != 0.0)
      for (int i = 0; i < len; ++i)
        v[i] = v[i] / last;
  }
  const int k = int(order);
  if (periodic && len > 2 * k && k != 1)
  {
    // The knot at the domain end serves as the period, which fits a domain starting at 0. With
    // order 3, 0 0 0 0.25 0.5 0.75 1 1 1 becomes -0.5 -0.25 0 0.25 0.5 0.75 1 1.25 1.5.
    const double L = v[len - k];
    // j must rise: with few interior knots, later passes read values that earlier ones have
    // already extended. For k = 4 and 9 knots, j = 0 writes v[6] and j = 2 reads it.
    for (int j = 0; j <= k - 2; ++j)
    {
      v[k - 2 - j] = v[len - 1 - k - j] - L;
      v[len - k + 1 + j] = L + v[k + j];
    }
  }
  return v;
}

OdGeKnotVector makeStoredKnots(const OdGeKnotVector& source, int limit, bool normalise)
{
  OdGeKnotVector v = source;
  if (normalise)
  {
    const int len = v.length();
    // An empty vector is returned as it is here, whereas prepareKnotVector throws when asked to
    // normalise one. This branch only scales; no clamps are trimmed.
    if (len > 0 && v[len - 1] != 0.0)
    {
      const double last = v[len - 1];
      for (int i = 0; i < len; ++i)
        v[i] = v[i] / last;
    }
    return v;
  }
  trimKnotEnds(v, limit);
  const int len = v.length();
  if (len == 0)
    return v;
  // In an evenly spaced interior the first knot equals the step, and the last lies one step before
  // 1. So 0.25 0.5 0.75 passes and 0.2 0.5 0.75 does not.
  const double s = v[0];
  bool uniform = std::fabs(1.0 - v[len - 1] - s) <= 1e-10;
  for (int i = 0; uniform && i < len; ++i)
  {
    if (i < len - 1 && (v[i] < 0.0 || v[i] > 1.0))
      uniform = false;
    if (i > 0 && std::fabs(v[i] - v[i - 1] - s) > 1e-10)
      uniform = false;
  }
  // Uniform knots are stored as an empty vector, which makeKnotVector turns back into uniform
  // ones.
  if (uniform)
    return OdGeKnotVector(v.tolerance());
  return v;
}

// Coefficients start with the constant term: c = 1, 2, 3 at a = 2 gives 1 + 4 + 12 = 17. No
// coefficients give 0.
double evaluatePowerSeries(const OdGeDoubleArray& c, double a)
{
  double sum = 0.0, power = 1.0;
  for (unsigned i = 0; i < c.size(); ++i)
  {
    sum += c[i] * power;
    power *= a;
  }
  return sum;
}

// The output is cleared first, so a false return leaves it empty. A closed curve ignores order and
// full and gets only the knots strictly between 0 and 1: four poles give 0.25 0.5 0.75.
bool odDgGenerateUniformKnots(bool closed, bool full, int poleCount, int order, OdGeDoubleArray& knots)
{
  knots.clear();
  const int n = poleCount - order;
  if (closed)
  {
    if (poleCount < 2)
      return false;
    const double f = 1.0 / poleCount;
    for (int i = 0; i < poleCount - 1; ++i)
      knots.append((i + 1) * f);
    return true;
  }
  if (order < 1 || poleCount < order)
    return false;
  // n interior knots divide the domain into n + 1 spans. Six poles of order 4 give 1/3 and 2/3;
  // with full set, four zeros and four ones around them make 10 = poles + order.
  const double f = 1.0 / (n + 1);
  if (!full)
  {
    for (int i = 0; i < n; ++i)
      knots.append((i + 1) * f);
    return true;
  }
  for (int i = 0; i < order; ++i)
    knots.append(0.0);
  for (int j = 1; j <= n; ++j)
    knots.append(j * f);
  for (int i = 0; i < order; ++i)
    knots.append(1.0);
  return true;
}

bool generateKnotArray(bool closed, bool full, int poleCount, int order, OdGeDoubleArray& knots)
{
  return odDgGenerateUniformKnots(closed, full, poleCount, order, knots);
}

namespace NURBSTools2
{
void makeUniformKnots(int n, OdGeDoubleArray& knots, int k, bool closed)
{
  // Only an empty array is filled; knots already present are left as given.
  if (!knots.isEmpty() || n < 1)
    return;
  // The closed form has n + 1 knots from 0 to 1, the count that unwrapClosed demands.
  if (closed)
  {
    for (int i = 0; i <= n; ++i)
      knots.append(double(i) / n);
    return;
  }
  for (int i = 0; i < k; ++i)
    knots.append(0.0);
  // For n = 5 and k = 3 this adds 1/3 and 2/3 between the clamps, 8 = n + k knots in all.
  for (int j = 1; j <= n - k; ++j)
    knots.append(double(j) / (n - k + 1));
  for (int i = 0; i < k; ++i)
    knots.append(1.0);
}

// Gives n + 2k - 2 knots for n fit points, the same count fromFitPoints requires of knots passed
// in. Four points of order 4 give 1/3 and 2/3 between four zeros and four ones.
void makeFitKnots(int n, OdGeDoubleArray& knots, int k)
{
  if (!knots.isEmpty() || n < 2)
    return;
  for (int i = 0; i < k; ++i)
    knots.append(0.0);
  for (int j = 1; j <= n - 2; ++j)
    knots.append(double(j) / (n - 1));
  for (int i = 0; i < k; ++i)
    knots.append(1.0);
}

OdGeKnotVector makeKnotVector(const OdGeKnotVector& stored, int k, int n, bool closed)
{
  OdGeKnotVector result(1e-9);
  const int L = stored.length();
  if (L > 0)
  {
    OdGeKnotVector v(stored.getArray(), 1e-9);
    bool matched = true;
    if (closed)
    {
      // A full closed vector has n + 2k - 1 knots. n - 1 stored knots are the interior alone and
      // lack k at each end; n + 1 include 0 and 1 and lack only k - 1.
      if (L == n - 1)
        addClampKnots(v, k);
      else if (L == n + 1)
        addClampKnots(v, k - 1);
      else
      {
        trimKnotEnds(v, -1);
        const int f = n + 2 * k - 1, d = f - v.length();
        matched = d % 2 == 0 && d / 2 >= k;
        if (matched)
          addClampKnots(v, d / 2);
      }
    }
    else
    {
      // The open form needs n + k knots: n - k stored ones are the interior alone, n + k are
      // complete and only have their ends levelled.
      if (L == n - k)
        addClampKnots(v, k);
      else if (L == n + k)
        clampKnotEnds(v, unsigned(k));
      else
      {
        // Any other count may be a partly clamped vector: the clamps are stripped and rebuilt
        // evenly. For n = 5, k = 3, 0 0 0.3 0.6 1 1 shrinks to 0.3 0.6, d is 6, and three knots go
        // to each end. An odd d, or less than k per end, fits no such vector.
        trimKnotEnds(v, -1);
        const int f = n + k, d = f - v.length();
        matched = d % 2 == 0 && d / 2 >= k;
        if (matched)
          addClampKnots(v, d / 2);
      }
    }
    if (matched)
      return v;
  }
  // Reached with no stored knots or with a count that matches nothing; such stored knots are given
  // up for uniform ones.
  OdGeDoubleArray u;
  makeUniformKnots(n, u, k, closed);
  return OdGeKnotVector(u, 1e-9);
}

void CurveData::fromFitPoints(const OdGePoint3dArray& fit, const OdGeDoubleArray& fitWeights,
                              const OdGeDoubleArray& givenKnots, int k, bool closed)
{
  const int m = int(fit.size());
  if (m < 3 || k < 2)
    throw OdError(eInvalidInput);
  // The last two entries are no curve points: fit[m - 2] marks the start tangent as seen from the
  // first point, fit[m - 1] the end tangent, which points from there to the last real point fit[m
  // - 3]. With m = 6, the curve points are 0 to 3.
  OdGeVector3d start = fit[unsigned(m - 2)] - fit[0];
  OdGeVector3d end = fit[unsigned(m - 3)] - fit[unsigned(m - 1)];
  if (closed && start.isZeroLength() && end.isZeroLength())
  {
    if (m < 4)
      throw OdError(eInvalidInput);
    // A closed curve without tangents takes the sum of its last and first chord at both ends, so
    // both share one direction at the seam. fit[m - 4] is read here, hence the need for at least
    // four entries.
    start = end = (fit[unsigned(m - 3)] - fit[unsigned(m - 4)]) + (fit[1] - fit[0]);
  }
  // A tangent of practically no length is kept as it is, since it has no direction to normalise.
  if (start.length() > 1e-10)
    start.normalize();
  if (end.length() > 1e-10)
    end.normalize();
  OdGePoint3dArray pts;
  OdGeDoubleArray w;
  for (int i = 0; i < m - 2; ++i)
  {
    pts.append(fit[unsigned(i)]);
    if (unsigned(i) < fitWeights.size())
      w.append(fitWeights[unsigned(i)]);
  }
  OdGeDoubleArray kn = givenKnots;
  if (!kn.isEmpty())
  {
    if (int(kn.size()) != (m - 2) + 2 * k - 2)
      throw OdError(eInvalidInput);
  }
  else
    makeFitKnots(m - 2, kn, k);
  // The members are assigned after the last check, so a rejected input leaves them as they were.
  poles = pts;
  weights = w;
  knots = kn;
  order = k;
  startTangent = start;
  endTangent = end;
}

void CurveData::fromPoles(const OdGePoint3dArray& givenPoles, const OdGeDoubleArray& givenWeights,
                          const OdGeDoubleArray& givenKnots, int k, bool closed)
{
  const int n = int(givenPoles.size());
  if (k < 2 || n < k)
    throw OdError(eInvalidInput);
  OdGePoint3dArray P = givenPoles;
  OdGeDoubleArray W = givenWeights;
  // A weight list of the wrong length is cut, or filled up with 1, to one weight per pole.
  if (!W.isEmpty() && W.size() != P.size())
    W.resize(P.size(), 1.0);
  OdGeDoubleArray K = givenKnots;
  // Tested this early because an open knot vector of the wrong count is later replaced without
  // checkNonDecreasing having seen it.
  for (unsigned i = 0; i < K.size(); ++i)
    if (!std::isfinite(K[i]))
      throw OdError(eInvalidInput);
  if (closed && !K.isEmpty() && P[0].distanceTo(P[unsigned(n - 1)]) <= 1e-10)
  {
    // A closed flag over an open clamped definition whose ends meet.
    const int L = int(K.size());
    int j = 0;
    while (j < L && eqKnot(K[unsigned(j)], 0.0))
      ++j;
    int ones = 0;
    for (int q = 0; q < L; ++q)
      if (eqKnot(K[unsigned(q)], 1.0))
        ++ones;
    // What is left without the zeros and ones is exactly an open interior. For n = 5 and k = 3, 0
    // 0 0 0.3 0.6 1 1 1 leaves 2 = n - k knots; they are kept, and the clamps are put back below
    // as for any open curve.
    if (L - j - ones == n - k)
    {
      OdGeDoubleArray inner;
      for (int q = j; q < L - ones; ++q)
        inner.append(K[unsigned(q)]);
      K = inner;
      closed = false;
    }
  }
  const int L = int(K.size());
  // n - 1 knots are a closed interior. With 0 and 1 added they reach the n + 1 that unwrapClosed
  // expects; it throws on any other count.
  if (closed && n == L + 1)
  {
    K.insertAt(0, 0.0);
    K.append(1.0);
  }
  else if (!closed && L == n - k && L > 0)
  {
    for (int i = 0; i < k; ++i)
    {
      K.insertAt(0, 0.0);
      K.append(1.0);
    }
  }
  if (K.isEmpty())
    makeUniformKnots(n, K, k, closed);
  if (closed)
    unwrapClosed(P, W, K, k);
  // After unwrapping, a closed curve fits this count, so the fallback to uniform knots concerns
  // open curves only.
  if (K.size() == P.size() + unsigned(k))
    checkNonDecreasing(K);
  else
  {
    K.clear();
    makeUniformKnots(int(P.size()), K, k, false);
  }
  // clampCurve needs a domain of non-zero length. P.size() already includes the poles repeated by
  // unwrapClosed, so the index points to the true domain end.
  if (!(K[unsigned(k - 1)] < K[P.size()]))
    throw OdError(eInvalidInput);
  std::vector<double> U(K.begin(), K.end());
  std::vector<HPoint> H = toHomogeneous(P, W);
  clampCurve(U, H, k);
  // What is stored is a clamped curve with one weight per pole, even if the caller gave none or
  // the curve was closed.
  fromHomogeneous(H, poles, weights);
  knots.clear();
  for (double u : U)
    knots.append(u);
  order = k;
}

namespace
{
// Completes the knots of one surface direction (see fromPoles).
void completeDirection(OdGeDoubleArray& K, int c, int k, bool closed)
{
  const int L = int(K.size());
  // Every closed branch that does not throw ends with c + 1 knots, from which unwrapDirection
  // continues.
  if (closed)
  {
    if (c == L + 1)
    {
      K.insertAt(0, 0.0);
      K.append(1.0);
    }
    else if (c <= 3)
    {
      if (L != 0)
        throw OdError(eInvalidInput);
      for (int i = 0; i <= c; ++i)
        K.append(double(i) / c);
    }
    else if (c == L + 3)
    {
      // The ends are doubled here: c = 5 with 0.3 0.6 becomes 0 0 0.3 0.6 1 1. Since c <= 3 was
      // handled before, L is at least 1 and the index is valid; the last knot must lie below the
      // ones appended after it.
      if (!(K[unsigned(L - 1)] < 1.0))
        throw OdError(eInvalidInput);
      K.insertAt(0, 0.0);
      K.insertAt(0, 0.0);
      K.append(1.0);
      K.append(1.0);
    }
    else
    {
      if (L != 0)
        throw OdError(eInvalidInput);
      for (int i = 0; i <= c; ++i)
        K.append(double(i) / c);
    }
    return;
  }
  if (L == c - k)
  {
    for (int i = 0; i < k; ++i)
    {
      K.insertAt(0, 0.0);
      K.append(1.0);
    }
    return;
  }
  if (L == 0)
  {
    makeUniformKnots(c, K, k, false);
    return;
  }
  int i0 = 0;
  while (i0 < L && eqKnot(K[unsigned(i0)], 0.0))
    ++i0;
  int t1 = 0, t0 = 0;
  for (int q = L - 1; q >= 0; --q)
  {
    if (eqKnot(K[unsigned(q)], 1.0) && t0 == 0)
      ++t1;
    else if (t1 == 0 && eqKnot(K[unsigned(q)], 0.0))
      ++t0;
    else
      break;
  }
  const int g = t1 != 0 ? t1 : t0;
  // The knots between the end runs must number c - k. For c = 5 and k = 3, 0 0 0.3 0.6 1 has i0 =
  // 2 and t1 = 1, leaving 2; one zero and two ones then complete the clamps.
  if (c - k != L - i0 - g)
    throw OdError(eInvalidInput);
  for (int q = i0; q < k; ++q)
    K.insertAt(0, 0.0);
  if (t1 == 0 && t0 < k)
  {
    for (unsigned q = K.size() - unsigned(t0); q < K.size(); ++q)
      K[q] = 1.0;
    for (int q = t0; q < k; ++q)
      K.append(1.0);
  }
  else if (t1 < k)
    for (int q = t1; q < k; ++q)
      K.append(1.0);
}

// Periodic extension of the knots of a closed surface direction.
void unwrapDirection(OdGeDoubleArray& K, int k)
{
  const int L = int(K.size());
  if (L < 2)
    throw OdError(eInvalidInput);
  // Places one knot in front and all the others behind, where unwrapClosed puts k - 1 on each
  // side. With k = 3, 0 0.25 0.5 0.75 1 becomes -0.25 0 0.25 0.5 0.75 1 1.25 1.5 1.75, each new
  // knot repeating the next span from the start.
  OdGeDoubleArray out;
  out.append(K[unsigned(L - 2)] - K[unsigned(L - 1)]);
  for (int i = 0; i < L; ++i)
    out.append(K[unsigned(i)]);
  for (int j = 0; int(out.size()) < L + 2 * k - 2; ++j)
    out.append(out[out.size() - 1] + out[unsigned(j + 2)] - out[unsigned(j + 1)]);
  out.resize(unsigned(L + 2 * k - 2));
  K = out;
}
} // namespace

void SurfaceData::fromPoles(const OdGePoint3dArray& P, const OdGeDoubleArray& W, int nu, int nv,
                            const OdGeDoubleArray& uk, const OdGeDoubleArray& vk, int uo, int vo, bool uc,
                            bool vc)
{
  // The signs are tested before the casts, and the product is formed in 64 bits so that large
  // counts cannot wrap round to a matching size.
  if (uo < 2 || vo < 2 || nu < 1 || nv < 1 || OdUInt64(nu) * OdUInt64(nv) != P.size() || nu < uo || nv < vo)
    throw OdError(eInvalidInput);
  OdGeDoubleArray U = uk, V = vk;
  completeDirection(U, nu, uo, uc);
  completeDirection(V, nv, vo, vc);
  if (uc)
    unwrapDirection(U, uo);
  if (vc)
    unwrapDirection(V, vo);
  // A closed direction repeats its first order - 1 rows of poles, the same number that
  // unwrapClosed adds to a curve.
  const int nu2 = nu + (uc ? uo - 1 : 0), nv2 = nv + (vc ? vo - 1 : 0);
  if (int(U.size()) != nu2 + uo || int(V.size()) != nv2 + vo)
    throw OdError(eInvalidInput);
  checkNonDecreasing(U);
  checkNonDecreasing(V);
  if (!(U[unsigned(uo - 1)] < U[unsigned(nu2)]) || !(V[unsigned(vo - 1)] < V[unsigned(nv2)]))
    throw OdError(eInvalidInput);
  // The grown grid, homogeneous.
  std::vector<HPoint> grid(std::size_t(nu2) * std::size_t(nv2));
  for (int iu = 0; iu < nu2; ++iu)
    for (int iv = 0; iv < nv2; ++iv)
    {
      // The poles are stored with v running fastest, and the remainders wrap the repeated rows:
      // for nu = 4 and nv = 5, iu = 4 and iv = 1 read pole 1 again.
      const unsigned src = unsigned((iu % nu) * nv + (iv % nv));
      const double w = src < W.size() ? W[src] : 1.0;
      const OdGePoint3d& p = P[src];
      grid[std::size_t(iu) * std::size_t(nv2) + std::size_t(iv)] = {p.x * w, p.y * w, p.z * w, w};
    }
  // Clamp every column (along U), then every row (along V).
  std::vector<double> newU;
  int cu = 0;
  std::vector<HPoint> g2;
  for (int iv = 0; iv < nv2; ++iv)
  {
    // clampCurve changes the knots in place, so each column needs a fresh copy. All columns start
    // from the same knots and so end with the same knots and pole count; those of the first are
    // kept for all.
    std::vector<double> Uc(U.begin(), U.end());
    std::vector<HPoint> col(static_cast<std::size_t>(nu2));
    for (int iu = 0; iu < nu2; ++iu)
      col[std::size_t(iu)] = grid[std::size_t(iu) * std::size_t(nv2) + std::size_t(iv)];
    clampCurve(Uc, col, uo);
    if (iv == 0)
    {
      newU = Uc;
      cu = int(col.size());
      g2.assign(std::size_t(cu) * std::size_t(nv2), HPoint());
    }
    for (int iu = 0; iu < cu; ++iu)
      g2[std::size_t(iu) * std::size_t(nv2) + std::size_t(iv)] = col[std::size_t(iu)];
  }
  std::vector<double> newV;
  int cv = 0;
  std::vector<HPoint> g3;
  for (int iu = 0; iu < cu; ++iu)
  {
    std::vector<double> Vc(V.begin(), V.end());
    // With v running fastest a row is one contiguous piece of g2. Rows can be clamped only after
    // the columns, since cu, the final number of rows, is known only then.
    std::vector<HPoint> row(g2.begin() + std::ptrdiff_t(iu) * nv2, g2.begin() + std::ptrdiff_t(iu + 1) * nv2);
    clampCurve(Vc, row, vo);
    if (iu == 0)
    {
      newV = Vc;
      cv = int(row.size());
      g3.assign(std::size_t(cu) * std::size_t(cv), HPoint());
    }
    for (int iv = 0; iv < cv; ++iv)
      g3[std::size_t(iu) * std::size_t(cv) + std::size_t(iv)] = row[std::size_t(iv)];
  }
  fromHomogeneous(g3, poles, weights);
  nU = cu;
  nV = cv;
  uKnots.clear();
  vKnots.clear();
  for (double u : newU)
    uKnots.append(u);
  for (double v : newV)
    vKnots.append(v);
  uOrder = uo;
  vOrder = vo;
  uClosed = uc ? 1 : 0;
  vClosed = vc ? 1 : 0;
}

namespace
{
// The clamped curve that periodic poles `q` with stored knots `stored`
// stand for (what building a closed curve does).
void clampPeriodic(const std::vector<HPoint>& q, const std::vector<double>& stored, int order,
                   std::vector<double>& U, std::vector<HPoint>& P)
{
  OdGePoint3dArray pts;
  OdGeDoubleArray w, k;
  for (const HPoint& h : q)
  {
    // The homogeneous coordinates pass through unwrapClosed undivided, as it only copies poles.
    // This lets poles of weight 0, as toPeriodicForm uses them, come through intact.
    pts.append(OdGePoint3d(h.x, h.y, h.z));
    w.append(h.w);
  }
  for (double v : stored)
    k.append(v);
  unwrapClosed(pts, w, k, order);
  U.assign(k.begin(), k.end());
  P.clear();
  for (unsigned i = 0; i < pts.size(); ++i)
    P.push_back({pts[i].x, pts[i].y, pts[i].z, w[i]});
  clampCurve(U, P, order);
}
} // namespace

void toPeriodicForm(int d, OdGeKnotVector& knots, OdGePoint3dArray& poles, OdGeDoubleArray& weights)
{
  const int m = int(poles.size());
  const int L = knots.length();
  // Takes a clamped curve with at least one interior knot; anything else returns with all three
  // arguments untouched.
  if (d < 1 || d >= m - 1 || L != m + d + 1)
    return;
  const std::vector<double> U(knots.getArray().begin(), knots.getArray().end());
  const std::vector<HPoint> C = toHomogeneous(poles, weights);
  const double c = U[std::size_t(d)], e = U[std::size_t(m)];
  if (!(c < e))
    return;
  // Starts at 1, so the tolerance in the final comparison grows with large coordinates but does
  // not drop below 1e-9 for small ones.
  double scale = 1.0;
  for (const HPoint& h : C)
    scale = std::max({scale, std::fabs(h.x), std::fabs(h.y), std::fabs(h.z), std::fabs(h.w)});
  // The seam of the periodic form repeats its knot s times (s = 1: the
  // curve is as smooth there as anywhere). Each candidate's stored knots
  // are the seam s times, the interior knots and the end; the candidate
  // that clamps back to exactly this curve is the periodic form.
  for (int s = 1; s <= d; ++s)
  {
    // The stored form has n + 1 knots. For d = 3 and m = 8 there are 4 interior knots, so s = 1
    // gives n = 5: the seam, four interior knots and the end.
    const int n = s + m - d - 1;
    // Finding the poles clamps the curve once per pole: beyond a bound on
    // that work the curve keeps its open form.
    if (n < d + 1 || double(n) * double(n) * double(d + 1) > 5e7)
      continue;
    std::vector<double> stored(std::size_t(s), c);
    stored.insert(stored.end(), U.begin() + d + 1, U.begin() + m);
    stored.push_back(e);
    // Which clamped pole each periodic pole comes out as unchanged: clamp
    // the unit poles one by one (the map is linear in homogeneous form).
    std::vector<double> Uc;
    std::vector<HPoint> Pc;
    std::vector<HPoint> unit(std::size_t(n), HPoint{0, 0, 0, 0});
    // A trial run with all-zero poles: the resulting knots do not depend on the poles, so a
    // candidate with wrong knots is rejected before the costly part.
    clampPeriodic(unit, stored, d + 1, Uc, Pc);
    if (Uc.size() != U.size() || Pc.size() != C.size())
      continue;
    bool sameKnots = true;
    for (std::size_t i = 0; i < U.size() && sameKnots; ++i)
      sameKnots = std::fabs(Uc[i] - U[i]) <= 1e-9 * (1.0 + std::fabs(U[i]));
    if (!sameKnots)
      continue;
    std::vector<HPoint> Q(static_cast<std::size_t>(n));
    std::vector<bool> found(std::size_t(n), false);
    // Column i of the linear map from periodic to clamped poles. Clamping
    // treats the four coordinates alike and apart, so four unit poles go
    // through one clamp, each in a coordinate of its own.
    std::vector<std::vector<double>> A(static_cast<std::size_t>(n));
    for (int first = 0; first < n; first += 4)
    {
      const int last = std::min(n, first + 4);
      for (int i = first; i < last; ++i)
      {
        HPoint& h = unit[std::size_t(i)];
        (i - first == 0 ? h.x : i - first == 1 ? h.y : i - first == 2 ? h.z : h.w) = 1;
      }
      clampPeriodic(unit, stored, d + 1, Uc, Pc);
      for (int i = first; i < last; ++i)
      {
        // Back to zero, or this pole would show up in the results of the next group of four.
        unit[std::size_t(i)] = {0, 0, 0, 0};
        A[std::size_t(i)].resize(Pc.size());
        for (std::size_t j = 0; j < Pc.size(); ++j)
        {
          const HPoint& h = Pc[j];
          A[std::size_t(i)][j] = i - first == 0 ? h.x : i - first == 1 ? h.y : i - first == 2 ? h.z : h.w;
        }
      }
    }
    // A clamped pole that only one periodic pole reaches, with factor 1,
    // is that pole.
    for (std::size_t j = 0; j < C.size(); ++j)
    {
      int only = -1, count = 0;
      for (int i = 0; i < n; ++i)
        if (A[std::size_t(i)][j] != 0.0)
        {
          only = i;
          ++count;
        }
      // The found test keeps a periodic pole from being set twice when several clamped poles equal
      // it.
      if (count == 1 && std::fabs(A[std::size_t(only)][j] - 1.0) <= 1e-12 && !found[std::size_t(only)])
      {
        Q[std::size_t(only)] = C[j];
        found[std::size_t(only)] = true;
      }
    }
    if (std::find(found.begin(), found.end(), false) != found.end())
    {
      // Short curves: every periodic pole is blended at the seam. Least
      // squares over the whole map (small systems only).
      if (n > 256)
        continue;
      // The normal equations, n columns wide, with four more columns for the right-hand sides x,
      // y, z and w, so one elimination solves all four.
      std::vector<std::vector<double>> N(std::size_t(n), std::vector<double>(std::size_t(n) + 4, 0.0));
      // Each clamped pole is reached by a few periodic poles only: the
      // products of the others are zeros, left out (the sums keep their
      // order). A pole with a factor that is not finite keeps them all, as
      // its zeros times that factor are no zeros.
      std::vector<std::vector<int>> reaching(C.size());
      for (std::size_t j = 0; j < C.size(); ++j)
      {
        bool finite = true;
        for (int a = 0; a < n; ++a)
          finite = finite && std::isfinite(A[std::size_t(a)][j]);
        for (int a = 0; a < n; ++a)
          if (!finite || A[std::size_t(a)][j] != 0.0)
            reaching[j].push_back(a);
      }
      for (std::size_t j = 0; j < C.size(); ++j)
        for (int a : reaching[j])
          for (int b : reaching[j])
            N[std::size_t(a)][std::size_t(b)] += A[std::size_t(a)][j] * A[std::size_t(b)][j];
      for (int a = 0; a < n; ++a)
      {
        for (std::size_t j = 0; j < C.size(); ++j)
        {
          const double f = A[std::size_t(a)][j];
          N[std::size_t(a)][std::size_t(n)] += f * C[j].x;
          N[std::size_t(a)][std::size_t(n) + 1] += f * C[j].y;
          N[std::size_t(a)][std::size_t(n) + 2] += f * C[j].z;
          N[std::size_t(a)][std::size_t(n) + 3] += f * C[j].w;
        }
      }
      bool singular = false;
      for (int col = 0; col < n && !singular; ++col)
      {
        // The largest entry of the column becomes the pivot, which limits rounding errors and
        // avoids dividing by a zero on the diagonal.
        int piv = col;
        for (int r = col + 1; r < n; ++r)
          if (std::fabs(N[std::size_t(r)][std::size_t(col)]) > std::fabs(N[std::size_t(piv)][std::size_t(col)]))
            piv = r;
        if (std::fabs(N[std::size_t(piv)][std::size_t(col)]) < 1e-14)
        {
          singular = true;
          break;
        }
        std::swap(N[std::size_t(piv)], N[std::size_t(col)]);
        // Rows above the pivot are cleared as well as those below, so only the diagonal remains
        // and each unknown is a single division at the end.
        for (int r = 0; r < n; ++r)
        {
          if (r == col)
            continue;
          const double f = N[std::size_t(r)][std::size_t(col)] / N[std::size_t(col)][std::size_t(col)];
          if (f != 0.0)
            for (std::size_t k = std::size_t(col); k < std::size_t(n) + 4; ++k)
              N[std::size_t(r)][k] -= f * N[std::size_t(col)][k];
        }
      }
      if (singular)
        continue;
      for (int i = 0; i < n; ++i)
      {
        const double piv = N[std::size_t(i)][std::size_t(i)];
        Q[std::size_t(i)] = {N[std::size_t(i)][std::size_t(n)] / piv, N[std::size_t(i)][std::size_t(n) + 1] / piv,
                             N[std::size_t(i)][std::size_t(n) + 2] / piv, N[std::size_t(i)][std::size_t(n) + 3] / piv};
      }
    }
    // Whichever way they were found, the periodic poles must clamp back
    // to exactly this curve.
    clampPeriodic(Q, stored, d + 1, Uc, Pc);
    bool same = Pc.size() == C.size();
    for (std::size_t j = 0; j < C.size() && same; ++j)
    {
      const double tol = 1e-9 * scale;
      same = std::fabs(Pc[j].x - C[j].x) <= tol && std::fabs(Pc[j].y - C[j].y) <= tol &&
             std::fabs(Pc[j].z - C[j].z) <= tol && std::fabs(Pc[j].w - C[j].w) <= tol;
    }
    if (!same)
      continue;
    OdGeDoubleArray w;
    // The arguments are changed only from here on, after a candidate has passed. Weights are
    // replaced only if the caller had some, so a non-rational curve keeps its empty list. The
    // return makes the smallest fitting s win.
    fromHomogeneous(Q, poles, w);
    if (!weights.isEmpty())
      weights = w;
    OdGeDoubleArray ka;
    for (double u : stored)
      ka.append(u);
    knots = OdGeKnotVector(ka, knots.tolerance());
    return;
  }
}
} // namespace NURBSTools2

void OdDgBSplineDefinitionData::reduceKnotMultiplicity()
{
  const int k = order;
  if (k < 2)
    return;
  // The scan leaves out the k knots at each end, whose full multiplicity is the clamp.
  int i = k;
  double prev = 0.0;
  int run = 0;
  while (i < int(knots.size()) - k)
  {
    const double u = knots[unsigned(i)];
    if (std::fabs(u - prev) > 1e-8)
    {
      prev = u;
      run = 1;
    }
    else
      ++run;
    // Lowers interior knots to at most k - 1 copies. For k = 3 and 0 0 0 0.5 0.5 0.5 1 1 1, the
    // third 0.5 is met at i = 5; knot 4 and point 2 go, leaving 8 knots and 5 points. Of the two
    // points meeting at that knot the later one stays.
    if (run >= k && i - k >= 0 && unsigned(i - k) < points.size())
    {
      knots.removeAt(unsigned(i - 1));
      points.removeAt(unsigned(i - k));
      if (!weights.isEmpty() && unsigned(i - k) < weights.size())
        weights.removeAt(unsigned(i - k));
      // The removal shifted the indices, so the count starts again from the first interior knot.
      i = k;
      prev = 0.0;
      run = 0;
      continue;
    }
    ++i;
  }
}

OdDgBSplineDefinitionData odDgBSplineBuildFitData(const OdGePoint3dArray& points, const OdGeDoubleArray& knots,
                                                  int order, bool closed)
{
  NURBSTools2::CurveData cd;
  // No weights are passed, so the result has none. Its points leave out the two tangent entries at
  // the end of the input.
  cd.fromFitPoints(points, OdGeDoubleArray(), knots, order, closed);
  OdDgBSplineDefinitionData d;
  d.points = cd.poles;
  d.weights = cd.weights;
  d.knots = cd.knots;
  d.order = cd.order;
  d.startTangent = cd.startTangent;
  d.endTangent = cd.endTangent;
  return d;
}

OdDgBSplineDefinitionData odDgBSplineBuildNurbsData(const OdGePoint3dArray& poles, const OdGeDoubleArray& weights,
                                                    const OdGeDoubleArray& knots, int order, bool closed)
{
  NURBSTools2::CurveData cd;
  // The result is clamped and has one weight per pole even when none were given, so its poles can
  // differ in number and place from those passed in.
  cd.fromPoles(poles, weights, knots, order, closed);
  OdDgBSplineDefinitionData d;
  d.points = cd.poles;
  d.weights = cd.weights;
  d.knots = cd.knots;
  d.order = cd.order;
  return d;
}

OdGeKnotVector odDgBSplineBuildFullKnots(const OdGeKnotVector& knots, int order, int poleCount, bool closed,
                                         bool periodic)
{
  if (order < 1 || poleCount < 1)
    return OdGeKnotVector(1e-9);
  OdGeKnotVector full = NURBSTools2::makeKnotVector(knots, order, poleCount, closed);
  // The clamped ends from makeKnotVector are replaced by a periodic continuation; normalise is off
  // so that the values inside keep their scale.
  if (periodic)
    full = prepareKnotVector(full, unsigned(order), true, false);
  return full;
}

OdGeKnotVector odDgBSplineKnotsToStoredForm(const OdGeKnotVector& knots, int order, bool normaliseOnly)
{
  // The order is the trim limit, so at most that many clamp knots go from each end.
  OdGeKnotVector v = makeStoredKnots(knots, order, normaliseOnly);
  v.setTolerance(1e-9);
  return v;
}

OdGeKnotVector odDgBSplineKnotsToPublicForm(const OdGeKnotVector& knots, int order, bool closed, bool normalise)
{
  // Handled first because prepareKnotVector reads the last knot when it normalises.
  if (knots.isEmpty())
    return OdGeKnotVector(1e-9);
  // An order below 1 is raised before the cast, as a negative one would become a huge unsigned
  // number. Order 1 has no outer knots to extend.
  OdGeKnotVector v = prepareKnotVector(knots, unsigned(std::max(order, 1)), closed, normalise);
  v.setTolerance(1e-9);
  return v;
}

namespace
{
double segSegDistance(const OdGePoint3d& p1, const OdGePoint3d& q1, const OdGePoint3d& p2, const OdGePoint3d& q2)
{
  // Closest points of two segments (clamped parameters).
  const OdGeVector3d d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  // a and e are squared lengths; near zero the segment is a mere point, and dividing by its length
  // must be avoided. Each of these cases is therefore handled on its own.
  const double a = d1.dotProduct(d1), e = d2.dotProduct(d2), f = d2.dotProduct(r);
  double s = 0, t = 0;
  if (a <= 1e-300 && e <= 1e-300)
    return p1.distanceTo(p2);
  if (a <= 1e-300)
    t = std::clamp(f / e, 0.0, 1.0);
  else
  {
    const double c = d1.dotProduct(r);
    if (e <= 1e-300)
      s = std::clamp(-c / a, 0.0, 1.0);
    else
    {
      const double b = d1.dotProduct(d2), den = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t is derived from it.
      s = den > 1e-300 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      // When t leaves the second segment it is held at that end, and s must be worked out anew for
      // that end point; the old s belonged to a point off the segment.
      if (t < 0)
      {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      }
      else if (t > 1)
      {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return (p1 + d1 * s).distanceTo(p2 + d2 * t);
}
} // namespace

bool odDgIsPolygonSelfIntersecting(const OdGePoint3dArray& pts, double tol)
{
  const int n = int(pts.size());
  // With three points or fewer every two segments are neighbours, so there is nothing to compare.
  if (n < 4)
    return false;
  // The closing segment joins the last point to the first unless they meet.
  const bool closedAlready = pts[0].distanceTo(pts[unsigned(n - 1)]) <= tol;
  // A square has 4 segments either way: given as 4 points the closing one is added, given as 5
  // with the first repeated it is already there.
  const int segs = closedAlready ? n - 1 : n;
  auto a = [&](int i) { return pts[unsigned(i % n)]; };
  auto b = [&](int i) { return closedAlready ? pts[unsigned(i + 1)] : pts[unsigned((i + 1) % n)]; };
  for (int i = 0; i < segs; ++i)
    for (int j = i + 2; j < segs; ++j)
    {
      if (i == 0 && j == segs - 1)
        continue;   // neighbours across the closing point
      // Touching, or passing within tol, counts as intersecting, not only a true crossing.
      if (segSegDistance(a(i), b(i), a(j), b(j)) <= tol)
        return true;
    }
  return false;
}

// Generic curve algorithms shared by the planar and the spatial curve bases:
// deviation sampling, arc length and closest parameter. Internal to the
// geometry library; curves with closed forms do not come here.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "OdGeDoubleArray.h"
#include "OdGePoint3dArray.h"

class OdGePlane;
class OdGeTol;

namespace GeCurveAlgorithms
{
  // Upper bound on the points one sampling call produces, whatever the
  // deviation asked for: 2^18 points keeps a runaway request at a few
  // megabytes and a fraction of a second instead of exhausting memory.
  constexpr unsigned kMaxSamples = 1u << 18;
  constexpr int kMaxDepth = 30;

  // Fits a plane through the points: the first point, the farthest from it,
  // and the farthest from the line through those two. False when the points
  // are not all within tol of that plane. Points on one line lie in the plane
  // through the line whose normal is the arbitrary-axis perpendicular.
  bool fitPlane(const OdGePoint3dArray& points, OdGePlane& plane, const OdGeTol& tol);

  template <class P>
  double distanceToSegment(const P& p, const P& a, const P& b)
  {
    const auto ab = b - a;
    const double len2 = ab.dotProduct(ab);
    if (!(len2 > 0.0))
      return p.distanceTo(a);
    double t = (p - a).dotProduct(ab) / len2;
    t = std::max(0.0, std::min(1.0, t));
    return p.distanceTo(a + ab * t);
  }

  // Sorted split parameters of [from, to]: the two ends and every break
  // strictly inside.
  inline std::vector<double> splitParams(double from, double to, const OdGeDoubleArray& breaks)
  {
    std::vector<double> s;
    s.push_back(from);
    for (unsigned i = 0; i < breaks.size(); ++i)
    {
      const double b = breaks.getPtr()[i];
      if (b > from && b < to)
        s.push_back(b);
    }
    s.push_back(to);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
  }

  // Adaptive chord sampling. eval(t) gives the point at t. A piece is split
  // while the curve at its quarter, middle or three-quarter parameter lies
  // farther than eps from the chord; every piece between breaks starts
  // split in four so that a curve returning to its chord is not missed.
  template <class P, class Eval, class PointArray>
  void sample(double from, double to, double eps, const OdGeDoubleArray& breaks, const Eval& eval,
              PointArray& points, OdGeDoubleArray& params)
  {
    points.clear();
    params.clear();
    if (!std::isfinite(from) || !std::isfinite(to))
      return;
    bool reversed = false;
    if (from > to)
    {
      std::swap(from, to);
      reversed = true;
    }
    if (from == to)
    {
      points.append(eval(from));
      params.append(from);
      return;
    }
    const std::vector<double> split = splitParams(from, to, breaks);

    if (!(eps > 0.0) || !std::isfinite(eps))
    {
      // No usable deviation: a thousandth of the size of the curve.
      double size = 0.0;
      const P p0 = eval(from);
      for (int i = 1; i <= 16; ++i)
        size = std::max(size, eval(from + (to - from) * i / 16.0).distanceTo(p0));
      eps = size > 0.0 ? size * 1.e-3 : 1.e-6;
    }

    // Collected in vectors and handed over once: the output arrays grow by a
    // fixed step, which would make a long sampling quadratic.
    struct Piece { double a, b; P pa, pb; int depth; };
    std::vector<Piece> stack;
    std::vector<P> outPoints;
    std::vector<double> outParams;
    outPoints.push_back(eval(from));
    outParams.push_back(from);
    for (size_t s = 0; s + 1 < split.size(); ++s)
    {
      const double a = split[s], b = split[s + 1];
      // Four starting pieces, pushed last-first so they come off in order.
      P q[5];
      for (int i = 0; i <= 4; ++i)
        q[i] = eval(i == 4 ? b : a + (b - a) * i / 4.0);
      for (int i = 3; i >= 0; --i)
        stack.push_back(Piece{ a + (b - a) * i / 4.0, i == 3 ? b : a + (b - a) * (i + 1) / 4.0, q[i], q[i + 1], 2 });
      while (!stack.empty())
      {
        const Piece pc = stack.back();
        stack.pop_back();
        bool split2 = false;
        if (pc.depth < kMaxDepth && outPoints.size() + stack.size() < kMaxSamples)
        {
          for (int k = 1; k <= 3 && !split2; ++k)
          {
            const P m = eval(pc.a + (pc.b - pc.a) * k / 4.0);
            split2 = distanceToSegment(m, pc.pa, pc.pb) > eps;
          }
        }
        if (split2)
        {
          const double mid = 0.5 * (pc.a + pc.b);
          const P pm = eval(mid);
          stack.push_back(Piece{ mid, pc.b, pm, pc.pb, pc.depth + 1 });
          stack.push_back(Piece{ pc.a, mid, pc.pa, pm, pc.depth + 1 });
        }
        else
        {
          outPoints.push_back(pc.pb);
          outParams.push_back(pc.b);
        }
      }
    }
    if (reversed)
    {
      std::reverse(outPoints.begin(), outPoints.end());
      std::reverse(outParams.begin(), outParams.end());
    }
    points.reserve(unsigned(outPoints.size()));
    params.reserve(unsigned(outParams.size()));
    for (size_t i = 0; i < outPoints.size(); ++i)
    {
      points.append(outPoints[i]);
      params.append(outParams[i]);
    }
  }

  // Arc length of the speed function over [a, b] by adaptive five-point
  // Gauss-Legendre quadrature.
  //
  // The subdivisions of one call share a budget: a curve whose speed never
  // settles (knots of hostile files, a cusp) would otherwise ask for
  // millions of evaluations before the depth limit stops it. Each span
  // hands its halves' sums down, so a subdivision costs ten evaluations.
  template <class Speed>
  double gaussLegendre5(const Speed& speed, double lo, double hi)
  {
    static const double xg[5] = { 0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640 };
    static const double wg[5] = { 0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891, 0.2369268850561891 };
    const double c = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
    double s = 0.0;
    for (int i = 0; i < 5; ++i)
      s += wg[i] * speed(c + h * xg[i]);
    return s * h;
  }

  // As integrateSpan, telling `leaf` (from, to, length) each piece whose
  // length it settles on (not in order): a search along the length
  // measures the curve once and then works inside one piece.
  template <class Speed, class Leaf>
  double integrateSpanLeaves(const Speed& speed, double a, double b, double whole, double tol, int depth,
                             int& budget, const Leaf& leaf)
  {
    const double mid = 0.5 * (a + b);
    const double left = gaussLegendre5(speed, a, mid), right = gaussLegendre5(speed, mid, b);
    const double halves = left + right;
    if (depth >= 20 || --budget <= 0 || std::fabs(whole - halves) <= tol * (1.0 + std::fabs(halves)) ||
        !std::isfinite(halves))
    {
      leaf(a, mid, left);
      leaf(mid, b, right);
      return halves;
    }
    return integrateSpanLeaves(speed, a, mid, left, tol * 0.5, depth + 1, budget, leaf) +
           integrateSpanLeaves(speed, mid, b, right, tol * 0.5, depth + 1, budget, leaf);
  }

  template <class Speed>
  double integrateSpan(const Speed& speed, double a, double b, double whole, double tol, int depth, int& budget)
  {
    return integrateSpanLeaves(speed, a, b, whole, tol, depth, budget, [](double, double, double) {});
  }

  template <class Speed>
  double integrate(const Speed& speed, double a, double b, double tol, int depth, int& budget)
  {
    return integrateSpan(speed, a, b, gaussLegendre5(speed, a, b), tol, depth, budget);
  }

  // About 10000 evaluations of the speed at most for one length.
  constexpr int kIntegrationBudget = 1024;

  template <class Speed>
  double integrate(const Speed& speed, double a, double b, double tol)
  {
    int budget = kIntegrationBudget;
    return integrate(speed, a, b, tol, 0, budget);
  }

  // Parameter in [from, to] of the curve point closest to p: the best of a
  // sampling, then refined by golden-section search around it.
  template <class P, class Eval>
  double closestParam(double from, double to, const OdGeDoubleArray& breaks, const P& p, const Eval& eval)
  {
    const std::vector<double> split = splitParams(from, to, breaks);
    std::vector<double> ts;
    for (size_t s = 0; s + 1 < split.size(); ++s)
      for (int i = 0; i < 32; ++i)
        ts.push_back(split[s] + (split[s + 1] - split[s]) * i / 32.0);
    ts.push_back(to);
    size_t best = 0;
    double bestD = eval(ts[0]).distanceTo(p);
    for (size_t i = 1; i < ts.size(); ++i)
    {
      const double d = eval(ts[i]).distanceTo(p);
      if (d < bestD) { bestD = d; best = i; }
    }
    double lo = ts[best > 0 ? best - 1 : 0];
    double hi = ts[best + 1 < ts.size() ? best + 1 : best];
    const double g = 0.6180339887498949;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = eval(x1).distanceTo(p), f2 = eval(x2).distanceTo(p);
    for (int it = 0; it < 200 && hi - lo > 1.e-15 * (1.0 + std::fabs(lo) + std::fabs(hi)); ++it)
    {
      if (f1 < f2) { hi = x2; x2 = x1; f2 = f1; x1 = hi - g * (hi - lo); f1 = eval(x1).distanceTo(p); }
      else { lo = x1; x1 = x2; f1 = f2; x2 = lo + g * (hi - lo); f2 = eval(x2).distanceTo(p); }
    }
    double t = 0.5 * (lo + hi);
    if (eval(t).distanceTo(p) > bestD)
      t = ts[best];
    return t;
  }

  // Newton steps on (C(t) - p) . C'(t) = 0 from t, kept inside [from, to]
  // and only while they bring the point closer: the golden-section search
  // finds the parameter only to the square root of the rounding error,
  // because the distance is flat at its minimum.
  template <class P, class V, class EvalD>
  double refineClosestParam(double t, double from, double to, const P& p, const EvalD& evalD)
  {
    P c;
    V d1, d2;
    evalD(t, c, d1, d2);
    double dist = c.distanceTo(p);
    for (int it = 0; it < 8; ++it)
    {
      const V r = c - p;
      const double g = r.dotProduct(d1);
      const double dg = d1.dotProduct(d1) + r.dotProduct(d2);
      if (!(std::fabs(dg) > 0.0))
        break;
      const double next = std::max(from, std::min(to, t - g / dg));
      P cn;
      V n1, n2;
      evalD(next, cn, n1, n2);
      const double nd = cn.distanceTo(p);
      if (!(nd <= dist) || next == t)
        break;
      t = next;
      c = cn;
      d1 = n1;
      d2 = n2;
      dist = nd;
    }
    return t;
  }
}

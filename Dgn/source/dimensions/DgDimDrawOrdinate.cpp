// The ordinate kind: every point shows its distance across the datum line
// through point 0, added to the start value, in a text at the end of a
// leader that runs from the point along the dimension's x axis. The
// stacked form sorts the points and pushes neighbouring texts apart.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dimensions/DgDimDrawPlane.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionKinds.h"
#include "models/DgModelRecord.h"
#include "database/DgDatabase.h"

using namespace dgdim;

namespace
{
constexpr double kZero = 1e-10;
constexpr double kPi = 3.14159265358979323846;

bool isZero(double v) { return std::fabs(v) <= kZero; }

// The datum line and the direction distances are measured along.
struct Datum
{
  OdGePoint3d origin;
  OdGeVector3d x, w, z;

  // The signed distance of `p` from the datum line along w: negative when
  // the point lies against w. A point whose line along w never meets the
  // datum line counts as lying on it.
  double signedDistance(const OdGePoint3d& p) const
  {
    const double den = x.crossProduct(w).dotProduct(z);
    if (std::fabs(den) <= kZero)
      return 0.0;
    const double s = (p - origin).crossProduct(w).dotProduct(z) / den;
    const OdGeVector3d d = p - (origin + s * x);
    const double l = d.length();
    if (l > kZero && d.angleTo(w) > 1e-4)
      return -l;
    return l;
  }
};

OdGePoint3d pointOf(double along, const OdGeVector3d& X, double across, const OdGeVector3d& W, const OdGePoint3d& L)
{
  return L + along * X + across * W;
}
} // namespace

bool OdDgDimension::drawOrdinate(const EDimension& record, OdGiWorldDraw* wd) const
{
  if (!KindDrawFrame::hasPoints(record, 1) || !wd)
    return true;
  const KindDrawFrame frame(*this, record, wd);
  const EDimension& r = frame.record();
  const auto& points = r.points();
  const std::size_t n = points.size();
  const OdDgDimDrawState state = OdDgDimDrawScope::stateOf(this);

  // Start value, with the first reference value the element carries.
  double S = getOrdinateValue();
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : getLinkageObjects())
  {
    if (l.isNull() || l->getPrimaryId() != 0x56DE)
      continue;
    const OdDgDimensionRefValueLinkageImpl* ref = dynamic_cast<const OdDgDimensionRefValueLinkageImpl*>(l.get());
    if (!ref)
      continue;
    double value = ref->getValue();
    if (std::fabs(value) > kZero)
    {
      OdDgElementId modelId = getRootModelId();
      if (modelId.isNull() && database())
        modelId = database()->getActiveModelId();
      OdDgElementPtr holder = modelId.openObject();
      if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(holder.get()))
        value = model->convertUORsToWorkingUnits(value);
    }
    S += value;
    break;
  }

  const OdGeVector3d X = frame.xAxis(), Y = frame.yAxis(), Z = frame.normal();
  OdGeVector3d N = Z;
  if (N.angleTo(frame.view().rotateVector(OdGeVector3d::kZAxis)) > kPi / 2)
    N = -N;
  const bool stacked = templateBit(r, 15);
  const OdGeVector3d turnedX = turnedAbout(X, kPi / 2, Z);
  const OdGeVector3d W = stacked ? turnedX : Y;
  OdGeVector3d vx, vy;
  frame.textAxes(N, vx, vy);
  const Datum datum{points[0]->getPoint(), X, W, Z};

  // Drawing order: as stored, or by distance from the datum line, rising
  // or falling as the dimension's y axis agrees with the measuring one.
  std::vector<std::size_t> order;
  std::vector<double> keys;
  const bool ascending = Y.angleTo(turnedX) <= kPi / 2;
  for (std::size_t i = 0; i < n; ++i)
  {
    if (!stacked)
    {
      order.push_back(i);
      continue;
    }
    const double key = i == 0 ? 0.0 : datum.signedDistance(points[i]->getPoint());
    std::size_t at = 0;
    while (at < keys.size() && (ascending ? keys[at] <= key : keys[at] >= key))
      ++at;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), i);
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
  }

  const bool freeLocation = getOrdinateSetting(kFreeTextLocation);
  const bool signedValues = getOrdinateSetting(kSignedValue);
  const bool centred = flagBits(r, 9, 1) != 0;
  const double textHeight = r.fixedPart().textHeight;
  const double m = distance(r, 3), lift = distance(r, 2), g = distance(r, 0);
  const double s = r.getNumberedInfoFlag(EDimension::kUseMinLeaderFlag, true) ? distance(r, 4) : 2 * distance(r, 5);
  const double q = textHeight + std::fabs(m);
  const double factor = valueUnitFactor(*this);
  // Each entry's distance from the datum line and its text offset across.
  std::vector<double> dist(order.size()), jog(order.size());
  for (std::size_t k = 0; k < order.size(); ++k)
  {
    dist[k] = datum.signedDistance(points[order[k]]->getPoint());
    jog[k] = points[order[k]]->getSecondOffset();
  }
  if (stacked && !freeLocation)
  {
    // Texts are pushed away from the datum line, each side walked from the
    // datum outwards after the datum's own text took its room: a text is
    // never pushed past one of a point farther out, and none lands on the
    // datum's text, whichever way the drawing order runs. Entries that are
    // not drawn take their room all the same.
    std::vector<std::size_t> outwards(order.size());
    for (std::size_t k = 0; k < outwards.size(); ++k)
      outwards[k] = k;
    std::stable_sort(outwards.begin(), outwards.end(),
                     [&](std::size_t a, std::size_t b) { return std::fabs(dist[a]) < std::fabs(dist[b]); });
    double lo = 0.0, hi = 0.0;
    if (std::find(dist.begin(), dist.end(), 0.0) != dist.end())
    {
      lo = -q;
      hi = q;
    }
    for (std::size_t k : outwards)
    {
      const double d = dist[k];
      if (d < 0.0)
      {
        if (d > lo)
          jog[k] = lo - d;
        lo = d + jog[k] - q;
      }
      else if (d > 0.0)
      {
        if (d < hi)
          jog[k] = hi - d;
        hi = d + jog[k] + q;
      }
    }
  }

  double a = X.angleTo(vx);
  if (isZero(a - kPi / 2))
    a = X.angleTo(vy) < kPi / 2 ? a - kPi / 4 : a + kPi / 4;
  const bool early = a < kPi / 2;

  for (std::size_t k = 0; k < order.size(); ++k)
  {
    const CDGDimensionPoint& P = *points[order[k]];
    const double o = P.getDimLineOffset();
    const double t = jog[k];
    const double d = dist[k];
    const double v = S + (signedValues ? d : std::fabs(d)) * factor;
    if (noWitnessLine(P) || (state.singleSegment && state.segmentIndex != k))
      continue;

    const OdUInt32 key = static_cast<OdUInt32>(k);
    const OdDgDimTextDrawHolder text = kindTextLayout(*this, r, wd, key, key, v, false, false, false);
    const double wt = text.isNull() ? 0.0 : text->getRightEdge(false);
    const double ht = text.isNull() ? 0.0 : text->getHeight(false);

    const OdGePoint3d L = P.getPoint();
    const double w = std::fabs(o);
    std::vector<OdGePoint3d> leader;
    OdGeVector3d e = vx;
    OdGePoint3d O = L;
    const auto at = [&](double along, double across) { return pointOf(along, X, across, W, L); };
    if (!isZero(t))
    {
      // The leader jogs across by t in its two last legs of length s.
      const double sign = o > 0.0 ? 1.0 : -1.0;
      const bool marginFirst = (o > 0.0) == early;
      const double mm = marginFirst ? m : 0.0;
      leader = {at(sign * g, 0.0), at(sign * (w - 2 * s - mm), 0.0), at(sign * (w - s - mm), t),
                at(sign * (w - mm), t)};
      e = sign * X;
      O = at(sign * (marginFirst ? w : w + m), t);
    }
    else if (!isZero(o))
    {
      const double sign = o > 0.0 ? 1.0 : -1.0;
      const bool marginFirst = (o > 0.0) == early;
      if (marginFirst)
      {
        if (w > std::fabs(m) + std::fabs(g))
          leader = {at(sign * g, 0.0), at(sign * (w - m), 0.0)};
        O = at(sign * w, 0.0);
      }
      else
      {
        if (std::fabs(g) < w)
          leader = {at(sign * g, 0.0), at(sign * w, 0.0)};
        O = at(sign * (w + m), 0.0);
      }
      e = sign * X;
    }
    if (!leader.empty())
      wd->geometry().polyline(static_cast<OdInt32>(leader.size()), leader.data());
    if (text.isNull())
      continue;

    const OdGeVector3d u = turnedAbout(e, kPi / 2, N);
    const bool dual = text->isDualUnit();
    if (!dual)
      O = centred ? O - 0.5 * ht * u : O + lift * u;
    if (readsBackwards(e, vx, N))
    {
      O = O + wt * e;
      if (!dual)
        O = centred ? O + ht * u : O - 2 * lift * u;
      e = -e;
    }
    drawTextAt(*this, wd, *text.get(), O, e, N);
    setMeasuredTextPlacement(key, O, e, true);
  }
  return true;
}

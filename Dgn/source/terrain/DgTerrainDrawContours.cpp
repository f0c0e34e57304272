// Minor and major contours: drawn as they are or smoothed, depression
// contours in their own symbology, labels set into gaps cut along them.
#include "terrain/DgTerrainDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdGeKnotVector.h"

namespace
{
// A text style with this colour index keeps the colour already on the traits, so its labels take
// the contour's own colour, or the depression colour.
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
// Besides bounding the digits shown, this limit keeps the built format string and the printed
// label within their fixed buffers.
constexpr OdUInt32 kMaxTextPrecision = 15;
// More labels than this on one contour are work a drawing cannot show: the
// contour is then drawn whole, without labels.
constexpr double kMaxLabelsPerContour = 10000.0;
// Vectors no longer than this count as having no direction and are not normalized.
constexpr double kZero = 1e-10;

// Empty and one-point lists have length 0, since the sum starts at the second point.
double lengthOf(const OdGePoint3dArray& points)
{
  double l = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i)
    l += points[i].distanceTo(points[i - 1]);
  return l;
}

// Cuts the polyline at arc length `at` (0 < at < its length): the stretch
// before and the stretch after, sharing the cut point.
void cutAt(const OdGePoint3dArray& points, double at, OdGePoint3dArray& before, OdGePoint3dArray& after)
{
  before.clear();
  after.clear();
  double run = 0.0;
  std::size_t i = 1;
  before.push_back(points[0]);
  // Walks to the segment that holds the cut. With points at 0, 4 and 10 on a line and `at` = 6,
  // the first segment leaves run = 4, the second gives f = (6 - 4) / 6 = 1/3, so before is 0, 4, 6
  // and after is 6, 10.
  for (; i < points.size(); ++i)
  {
    const double step = points[i].distanceTo(points[i - 1]);
    if (run + step >= at)
    {
      const double f = step > 0.0 ? (at - run) / step : 0.0;
      const OdGePoint3d cut = points[i - 1] + (points[i] - points[i - 1]) * f;
      before.push_back(cut);
      after.push_back(cut);
      // A cut that falls on a vertex must not put that vertex in `after` twice. When it is the
      // last vertex, `after` keeps a single point, which callers read as nothing left.
      if (!cut.isEqualTo(points[i]))
        after.push_back(points[i]);
      for (++i; i < points.size(); ++i)
        after.push_back(points[i]);
      return;
    }
    // If rounding keeps the summed length below `at`, the loop runs out with the whole polyline in
    // `before` and `after` empty.
    run += step;
    before.push_back(points[i]);
  }
}

// Two points never count as closed, even when they coincide; a ring repeats its first point at the
// end.
bool closedContour(const OdGePoint3dArray& points)
{
  return points.size() > 2 && points.first().isEqualTo(points.last());
}

// Both vectors must be unit length, or zero, which gives a right angle. The clamp matters because
// rounding can push the dot product just past 1, where acos returns NaN.
double angleBetween(const OdGeVector3d& a, const OdGeVector3d& b)
{
  const double c = std::max(-1.0, std::min(1.0, a.dotProduct(b)));
  return std::acos(c);
}

// A vector of almost no length comes back as it is, which happens for the sum of two opposite
// directions at a hairpin turn.
OdGeVector3d unit(const OdGeVector3d& v)
{
  OdGeVector3d u = v;
  if (!u.isZeroLength(OdGeTol(kZero)))
    u.normalize();
  return u;
}
} // namespace

OdString odDgTerrainContourLabel(double elevation, OdUInt32 precision)
{
  precision = std::min(precision, kMaxTextPrecision);
  char format[16];
  std::snprintf(format, sizeof format, "%%8.%uf", precision);
  char buffer[400];
  // The largest double has 309 digits before the point; with a sign, the point and 15 decimals it
  // still fits the buffer. An infinite or NaN elevation is written as 0.
  std::snprintf(buffer, sizeof buffer, format, std::isfinite(elevation) ? elevation : 0.0);
  std::string text(buffer);
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // The size test keeps a lone "0", as 0.0 at precision 0 gives. A negative value such as "-0.50"
  // starts with its sign and keeps its 0.
  if (text.size() > 1 && text[0] == '0')
    text.erase(0, 1);
  return OdString(text.c_str());
}

void OdDgTerrainDrawing::splitContourForLabels(const OdGePoint3dArray& points, OdArray<OdGePoint3dArray>& stretches,
                                               OdGePoint3dArray& labelPositions, OdGeVector3dArray& labelDirections,
                                               double textInterval, double gapLength)
{
  stretches.clear();
  labelPositions.clear();
  labelDirections.clear();
  if (points.size() < 2)
    return;
  // A gap or interval of no length would cut without end: the contour is
  // then drawn whole, without labels.
  const double total = lengthOf(points);
  // The negated comparisons also catch NaN, which would pass a plain `<= 0.0` test.
  if (!(textInterval > 0.0) || !(gapLength > 0.0) || !std::isfinite(textInterval) || !std::isfinite(gapLength) ||
      total / (textInterval + gapLength) > kMaxLabelsPerContour)
  {
    stretches.push_back(points);
    return;
  }
  OdGePoint3dArray rest = points;
  bool drawn = true;
  // Alternates between a drawn stretch and a gap, each time consuming the front of `rest`. A
  // length of 25 with interval 10 and gap 2 gives stretches 0-10, 12-22 and 24-25, with labels at
  // 10 and 22.
  while (rest.size() > 1)
  {
    const double length = lengthOf(rest);
    OdGePoint3dArray head, tail;
    if (drawn)
    {
      // The last stretch may be shorter than the interval and carries no label, as no gap follows
      // it.
      if (length <= textInterval)
      {
        stretches.push_back(rest);
        return;
      }
      cutAt(rest, textInterval, head, tail);
      if (head.size() > 1)
      {
        stretches.push_back(head);
        // A label is added as soon as some contour remains, even less than a full gap. There can
        // therefore be as many labels as stretches, and callers must not assume that a stretch
        // follows every label.
        if (tail.size() > 1)
        {
          labelPositions.push_back(head.last());
          OdGeVector3d d = head.last() - head[head.size() - 2];
          labelDirections.push_back(d.isZeroLength(OdGeTol(kZero)) ? OdGeVector3d::kXAxis : unit(d));
        }
      }
    }
    else
    {
      // A remainder no longer than the gap is left undrawn, since the label covers it.
      if (length <= gapLength)
        return;
      cutAt(rest, gapLength, head, tail);
    }
    if (tail.size() < 2)
      return;
    rest = tail;
    drawn = !drawn;
  }
}

OdGeNurbCurve3d OdDgTerrainDrawing::splineSmoothContour(const OdGePoint3dArray& points, OdUInt32 factor)
{
  const int n = static_cast<int>(points.size());
  if (n < 2)
    throw OdError_InvalidIndex();
  // The degree cannot exceed n - 1, the most that n control points support. With 5 points, factor
  // 1 gives degree 3, while factor 50 is cut to 10, asks for 12 and ends at 4. Two points give a
  // straight line.
  const int p = std::max(1, std::min(static_cast<int>(std::min<OdUInt32>(factor, 10)) + 2, n - 1));
  const double total = lengthOf(points);
  std::vector<double> t(n, 0.0);
  double run = 0.0;
  for (int i = 1; i < n; ++i)
  {
    run += points[i].distanceTo(points[i - 1]);
    // When all points coincide there is no chord length to divide by, so the parameters are spread
    // evenly.
    t[i] = total > 0.0 ? run / total : double(i) / (n - 1);
  }
  // Rounding in the running sum could miss 1 slightly; the end knots below rely on the exact
  // value.
  t[n - 1] = 1.0;
  // Every closed contour is periodic, the small rings round a peak or a
  // pit too (p = n - 1 still gives n - 1 + p controls on n + 2p knots).
  if (closedContour(points))
  {
    // The repeated closing point is left out, then the first p controls are added again so that
    // the curve runs over its own start.
    OdGePoint3dArray controls;
    for (int i = 0; i < n - 1; ++i)
      controls.push_back(points[i]);
    for (int i = 0; i < p; ++i)
      controls.push_back(points[i]);
    OdGeKnotVector knots;
    knots.setTolerance(1e-9);
    // The knots before 0 and after 1 are the contour's own parameters moved by one period. A
    // triangle (n = 4, p = 3) has t = 0, 1/3, 2/3, 1 and gets knots -1, -2/3, -1/3, then t, then
    // 4/3, 5/3, 2: 10 knots for 6 controls.
    for (int i = n - p - 1; i <= n - 2; ++i)
      knots.append(t[i] - 1.0);
    for (int i = 0; i < n; ++i)
      knots.append(t[i]);
    for (int i = 1; i <= p; ++i)
      knots.append(t[i] + 1.0);
    return OdGeNurbCurve3d(p, knots, controls, true);
  }
  // The kit wants the n + p + 1 knots of a clamped curve: the chord-length
  // values are spread over the interior by averaging p of them at a time.
  OdGeKnotVector knots;
  knots.setTolerance(1e-9);
  for (int i = 0; i <= p; ++i)
    knots.append(0.0);
  // For n = 6 and p = 3 this adds two interior knots, the means of t[1] to t[3] and of t[2] to
  // t[4]. With four knots at each end that makes the 10 needed.
  for (int j = 1; j <= n - p - 1; ++j)
  {
    double sum = 0.0;
    for (int i = j; i < j + p; ++i)
      sum += t[i];
    knots.append(sum / p);
  }
  for (int i = 0; i <= p; ++i)
    knots.append(1.0);
  return OdGeNurbCurve3d(p, knots, points, false);
}

OdGeNurbCurve3d OdDgTerrainDrawing::fitSmoothContour(const OdGePoint3dArray& input, OdUInt32 factor)
{
  // Points nearer than 1e-8 to the last one kept are dropped, because a segment of no length has
  // no direction for a tangent.
  OdGePoint3dArray pts;
  for (const OdGePoint3d& q : input)
    if (pts.isEmpty() || q.distanceTo(pts.last()) >= 1e-8)
      pts.push_back(q);
  const int n = static_cast<int>(pts.size());
  if (n < 2)
    throw OdError_InvalidIndex();
  // The factor is held to 1 to 10, so f runs from 0.28 to 1.0; factor 5 gives 0.6. Larger values
  // make the curve follow its tangents further.
  const double f = 0.08 * std::min<OdUInt32>(std::max<OdUInt32>(factor, 1), 10) + 0.2;
  const bool closed = n > 2 && pts.first().isEqualTo(pts.last());
  const double right = M_PI / 2;
  std::vector<OdGeVector3d> tangents(n);
  if (closed)
  {
    // The seam of a ring is handled as a corner between the last segment and the first.
    const OdGeVector3d a = unit(pts[1] - pts[0]), b = unit(pts[n - 1] - pts[n - 2]);
    // w is the inner angle at the corner: pi when the contour runs straight on, 0 when it doubles
    // back. Below a right angle the tangent is shortened by sin(w), which is 1 at the right angle
    // itself, so there is no jump.
    const double w = M_PI - angleBetween(a, b);
    const double f0 = w < right ? f * std::sin(w) : f;
    tangents[0] = unit(a + b) * f0;
  }
  else
    tangents[0] = unit(pts[1] - pts[0]) / f;
  for (int i = 1; i + 1 < n; ++i)
  {
    const OdGeVector3d a = unit(pts[i] - pts[i - 1]), b = unit(pts[i + 1] - pts[i]);
    const double w = M_PI - angleBetween(a, b);
    // Inner corners fall off faster than the seam: at an inner angle of 45 degrees the tangent
    // keeps (1/2)^3 = 1/8 of f. This keeps the curve from swinging wide at sharp turns.
    const double fi = w < right ? f * std::pow(w / right, 3) : f;
    tangents[i] = unit(a + b) * fi;
  }
  // Sharing one tangent at both ends lets a ring pass through its seam without a kink.
  tangents[n - 1] = closed ? tangents[0] : unit(pts[n - 1] - pts[n - 2]) * f;

  // The curve through every point with its tangent: one cubic stretch per
  // segment over the chord-length parameter, its inner control points a
  // third of the segment's parameter length along the tangents.
  OdGePoint3dArray controls;
  OdGeKnotVector knots;
  controls.push_back(pts[0]);
  for (int k = 0; k < 4; ++k)
    knots.append(0.0);
  double u = 0.0;
  for (int i = 0; i + 1 < n; ++i)
  {
    const double h = pts[i + 1].distanceTo(pts[i]);
    controls.push_back(pts[i] + tangents[i] * (h / 3.0));
    controls.push_back(pts[i + 1] - tangents[i + 1] * (h / 3.0));
    controls.push_back(pts[i + 1]);
    u += h;
    // Three equal knots at an inner point make the curve pass through it; the fourth at the end
    // clamps the curve there. Three points give 7 controls and 11 knots, the controls + 4 that a
    // cubic needs.
    for (int k = 0; k < (i + 2 < n ? 3 : 4); ++k)
      knots.append(u);
  }
  return OdGeNurbCurve3d(3, knots, controls, false);
}

void odDgTerrainContoursOf(const OdDgTerrainControlElement& control, const OdGePoint3dArray& vertices, bool major,
                           double interval, double majorInterval, OdDgTerrainPolylineArray& contours,
                           OdDgTerrainFlagArray& depressions)
{
  contours.clear();
  depressions.clear();
  // The control element would answer an interval of no length with what it
  // computed before, which belongs to another drawing: none is drawn. A
  // negative interval slices at its size.
  if (!(std::fabs(interval) > 1e-10) || !std::isfinite(interval))
    return;
  contours = major ? control.getMajorContours(vertices, depressions, interval)
                   : control.getMinorContours(vertices, depressions, interval, majorInterval);
}

OdDgElementPtr OdDgTerrainDrawing::ownLevel() const
{
  // The level id is translated with the auxiliary data found on the traits, so the level found is
  // the one this drawing uses. A null or erased level gives null.
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&m_wd->subEntityTraits());
  return odDgTerrainOpenChecked(translateIdForDrawing(m_terrain.getLevelId(), aux.get()),
                                OdDgLevelTableRecord::desc());
}

// Reads the option, slices the terrain into contours and sends each one down one of three ways:
// unsmoothed polyline, sampled curve with labels, or curve drawn directly.
void OdDgTerrainDrawing::drawContours(const OdGePoint3dArray& vertices, bool major)
{
  OdDgTerrainOptionsPtr held =
      m_terrain.getOptions(major ? kOdDgTerrainOptionMajorContour : kOdDgTerrainOptionMinorContour);
  // The major interval is read for minor contours too, as getMinorContours takes both. It stays 0
  // when the terrain has no major contour option.
  OdDgTerrainOptionsPtr majorHeld = m_terrain.getOptions(kOdDgTerrainOptionMajorContour);
  double majorInterval = 0.0;
  if (const auto* m = dynamic_cast<const OdDgTerrainOptionsMajorContour*>(majorHeld.get()))
    majorInterval = m->getInterval();
  // Both contour kinds share one interface shape; read the one at hand.
  double interval = 0.0, textInterval = 0.0;
  OdUInt32 smoothing = 0, factor = 1, style = 0, precision = 0, depColor = 0, depWeight = 0;
  OdInt32 depStyle = 0;
  bool text = false;
  // A generic lambda, since the two option classes are read through the same getter names but cast
  // separately. A missing option fails both casts and nothing is drawn.
  auto read = [&](const auto& o) {
    interval = o.getInterval();
    smoothing = o.getSmoothing();
    factor = o.getSmoothingFactor();
    text = o.getDisplayText();
    textInterval = o.getTextInterval();
    style = o.getTextStyleEntryId();
    precision = std::min(o.getTextPrecision(), kMaxTextPrecision);
    depColor = o.getDepressionColorIndex();
    depStyle = o.getDepressionLineStyleEntryId();
    depWeight = o.getDepressionLineWeight();
  };
  if (const auto* o = dynamic_cast<const OdDgTerrainOptionsMajorContour*>(held.get()))
    read(*o);
  else if (const auto* o = dynamic_cast<const OdDgTerrainOptionsMinorContour*>(held.get()))
    read(*o);
  else
    return;
  inOptionFrame(*held, [&]() {
    // A negative interval slices at its size; one of no length (or not a
    // number) slices nowhere.
    if (!(std::fabs(interval) > 1e-10) || !std::isfinite(interval))
    {
      warnOnce("Terrain contour interval of no length: no contours drawn");
      return;
    }
    OdDgTerrainPolylineArray contours;
    OdDgTerrainFlagArray depressions;
    odDgTerrainContoursOf(m_control, vertices, major, interval, majorInterval, contours, depressions);
    for (std::size_t i = 0; i < contours.size(); ++i)
    {
      // A contour without a flag of its own is drawn as an ordinary one.
      const bool d = i < depressions.size() && depressions[i];
      const OdGePoint3dArray& points = contours[i];
      if (smoothing == 0)
      {
        drawContourPolyline(points, text, precision, style, d, textInterval, depColor, depStyle, depWeight);
        continue;
      }
      // Mode 1 uses the spline and modes 2 and 3 both use the fitted curve; a higher mode draws
      // nothing.
      if (smoothing > 3 || points.size() < 2)
        continue;
      OdGeNurbCurve3d curve;
      // The catch sits inside the loop so that one contour without a curve does not stop the
      // others.
      try
      {
        curve = smoothing == 1 ? splineSmoothContour(points, factor)
                               : fitSmoothContour(points, factor);
      }
      catch (const OdError&)
      {
        // A contour of coincident points (or one the curve kit refuses)
        // has no curve: it is left out.
        warnOnce("Terrain contour that makes no smooth curve not drawn");
        continue;
      }
      // Gaps for labels can only be cut in a polyline, so a labelled curve is sampled first.
      if (text)
      {
        OdGeInterval range;
        curve.getInterval(range);
        double deviation = computeScaledDeviation(m_wd, kOdGiMaxDevForCurve, curve.evalPoint(range.lowerBound()));
        // A drawing that gives no deviation samples at a thousandth of
        // the contour's length, and none samples finer than a hundred
        // thousandth of it: the points stay a bounded number.
        const double length = lengthOf(points);
        if (!(deviation > 0.0))
          deviation = length / 1000.0;
        // For a contour 200 long the fallback deviation is 0.2 and the finest allowed is 0.002.
        // The 1e-9 keeps the value positive for a contour of no length.
        deviation = std::max({deviation, length / 1e5, 1e-9});
        OdGePoint3dArray samples;
        OdGeDoubleArray params;
        curve.getSamplePoints(range.lowerBound(), range.upperBound(), deviation, samples, params);
        drawContourPolyline(samples, true, precision, style, d, textInterval, depColor, depStyle, depWeight);
      }
      else
        drawSmoothedContour(curve, d, depColor, depStyle, depWeight);
    }
  });
}

void OdDgTerrainDrawing::drawContourPolyline(const OdGePoint3dArray& points, bool label, OdUInt32 precision,
                                             OdUInt32 textStyleEntryId, bool depression, double textInterval,
                                             OdUInt32 depressionColor, OdInt32 depressionLineStyle,
                                             OdUInt32 depressionWeight)
{
  if (!m_wd || points.isEmpty())
    return;
  OdGiSubEntityTraits& traits = m_wd->subEntityTraits();
  // Colour, line style and weight are kept here and put back at the end, so that a depression's
  // symbology or a label's colour does not carry over to the next contour.
  const OdCmEntityColor color = traits.trueColor();
  OdDbStub* const type = traits.lineType();
  const OdInt32 weight = traits.lineWeight();
  if (!depression && !label)
  {
    m_wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.getPtr());
    return;
  }
  OdGiContextForDgDatabase* context = odDgTerrainDgnContext(m_wd);
  OdDgElementPtr level = ownLevel();
  if (depression)
  {
    OdDgTerrainDrawOps::applyColorIndex(context, depressionColor, level.get(), traits, m_terrain.database());
    OdDgTerrainDrawOps::applyLineStyle(context, depressionLineStyle, level.get(), traits);
    OdDgTerrainDrawOps::applyLineWeight(context, depressionWeight, level.get(), traits);
  }
  // Without a usable text style the contour is still drawn, whole and without labels.
  OdSmartPtr<OdDgTextStyleTableRecord> record = label ? textStyleOf(textStyleEntryId) : OdSmartPtr<OdDgTextStyleTableRecord>();
  if (!label || record.isNull())
    m_wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.getPtr());
  else
  {
    OdGiTextStyle style;
    OdGeVector3d offset;
    makeGiTextStyle(style, *record, offset, m_unitsScale);
    // A contour lies at one elevation, so its first point gives the text for all its labels.
    const OdString text = odDgTerrainContourLabel(points[0].z, precision);
    const double charWidth = record->getWidth() * m_unitsScale;
    // The gap is one character wider than the label, and the offset of half a character splits
    // that space between both ends. Four characters of width 2 give a gap of 10 with 1 free on
    // each side.
    const double gap = (text.getLength() + 1) * charWidth;
    offset.x += 0.5 * charWidth;
    // Lowers the text by half its height so that the line meets it at mid-height.
    offset.y -= 0.5 * style.textSize();

    OdArray<OdGePoint3dArray> stretches;
    OdGePoint3dArray positions;
    OdGeVector3dArray directions;
    splitContourForLabels(points, stretches, positions, directions, textInterval, gap);
    for (const OdGePoint3dArray& stretch : stretches)
      m_wd->geometry().polyline(static_cast<OdInt32>(stretch.size()), stretch.getPtr());

    const OdCmEntityColor beforeText = traits.trueColor();
    if (record->getColorIndex() != kColorByCell && context)
      OdDgTerrainDrawOps::applyColorIndex(context, record->getColorIndex(), level.get(), traits, m_terrain.database());
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
      OdGePoint3d at = positions[i];
      OdGeVector3d dir = directions[i];
      // The label follows the straight line across its gap, which suits a bending contour better
      // than the last segment before it. That segment's direction remains when no stretch follows.
      if (i + 1 < stretches.size())
      {
        const OdGeVector3d chord = stretches[i + 1].first() - stretches[i].last();
        if (!chord.isZeroLength(OdGeTol(kZero)))
          dir = unit(chord);
      }
      // Text running towards negative x would read upside down, so it starts from the far end of
      // the gap and runs back. Cut at x = 20 heading for -x with a gap of 10, the label starts at
      // 10 and reads towards 20.
      if (dir.x < 0.0)
      {
        at += dir * gap;
        dir = -dir;
      }
      OdGeVector3d across = dir;
      across.rotateBy(M_PI / 2, OdGeVector3d::kZAxis);
      // drawStyledText takes the style by non-const reference, so each label gets a fresh copy.
      OdGiTextStyle one = style;
      drawStyledText(text, at + dir * offset.x + across * offset.y, dir, OdGeVector3d::kZAxis, one, m_unitsScale,
                     *record, level.get());
    }
    (void)beforeText;
  }
  setTraitsTrueColorUnlessLocked(color, &traits);
  traits.setLineType(type);
  traits.setLineWeight(weight);
}

// Draws the exact curve, for contours without labels. The traits are changed, and therefore
// restored, only for a depression.
void OdDgTerrainDrawing::drawSmoothedContour(const OdGeNurbCurve3d& curve, bool depression, OdUInt32 depressionColor,
                                             OdInt32 depressionLineStyle, OdUInt32 depressionWeight)
{
  if (!m_wd)
    return;
  OdGiSubEntityTraits& traits = m_wd->subEntityTraits();
  const OdCmEntityColor color = traits.trueColor();
  OdDbStub* const type = traits.lineType();
  const OdInt32 weight = traits.lineWeight();
  OdDgElementPtr level;
  if (depression)
  {
    OdGiContextForDgDatabase* context = odDgTerrainDgnContext(m_wd);
    level = ownLevel();
    OdDgTerrainDrawOps::applyColorIndex(context, depressionColor, level.get(), traits, m_terrain.database());
    OdDgTerrainDrawOps::applyLineStyle(context, depressionLineStyle, level.get(), traits);
    OdDgTerrainDrawOps::applyLineWeight(context, depressionWeight, level.get(), traits);
  }
  m_wd->geometry().nurbs(curve);
  if (depression)
  {
    setTraitsTrueColorUnlessLocked(color, &traits);
    traits.setLineType(type);
    traits.setLineWeight(weight);
  }
}

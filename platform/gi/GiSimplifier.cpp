// The geometry simplifier: curves, surfaces and text broken down into
// polylines and polygons.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "OdAnsiString.h"
#include "OdError.h"
#include "OdGeCurve2d.h"
#include "OdGeInterval.h"
#include "OdTextIterator.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiTextStyle.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool isFin(double v)
{
  // std::isfinite rejects NaN as well as both infinities, so one test covers both kinds of bad
  // coordinate.
  return std::isfinite(v);
}

bool isFin(const OdGePoint3d& p)
{
  return isFin(p.x) && isFin(p.y) && isFin(p.z);
}

bool isFin(const OdGeVector3d& v)
{
  return isFin(v.x) && isFin(v.y) && isFin(v.z);
}

// The circle through three points: false when they are (nearly) collinear.
bool circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePoint3d& center,
                   double& radius, OdGeVector3d& normal)
{
  // Worked example: a=(1,0,0), b=(0,1,0), c=(-1,0,0) give ab=(-1,1,0), ac=(-2,0,0) and n=(0,0,2).
  // The offset from a is then (-8,0,0)/8 = (-1,0,0), so the center is the origin and the radius 1.
  const OdGeVector3d ab = b - a, ac = c - a;
  const OdGeVector3d n = ab.crossProduct(ac);
  const double n2 = n.dotProduct(n);
  const double scale = std::max(ab.dotProduct(ab), ac.dotProduct(ac));
  // The limit is relative to the longer side, so the same triangle passes or fails at any drawing
  // scale. Writing it as a negated comparison also sends NaN input, for which every comparison is
  // false, to the failure return.
  if (!(n2 > 1e-20 * scale * scale) || !isFin(n2))
    return false;
  const OdGeVector3d toCenter =
    (n.crossProduct(ab) * ac.dotProduct(ac) + ac.crossProduct(n) * ab.dotProduct(ab)) / (2.0 * n2);
  center = a + toCenter;
  radius = toCenter.length();
  // The normal comes from ab x ac, so a, b and c run counterclockwise around it. The callers hand
  // this same normal to sweepThrough, which measures its angles about it.
  normal = n / std::sqrt(n2);
  return isFin(center) && isFin(radius);
}

// The sweep from a to c about normal through b.
double sweepThrough(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGePoint3d& a, const OdGePoint3d& b,
                    const OdGePoint3d& c)
{
  const OdGeVector3d va = a - center, vb = b - center, vc = c - center;
  // Angles are measured from a and brought up to zero or more, so that those of b and c can be
  // compared directly.
  auto angle = [&](const OdGeVector3d& v) {
    double t = va.angleTo(v, normal);
    return t < 0 ? t + 2 * kPi : t;
  };
  double ac = angle(vc), ab = angle(vb);
  // When c falls on a, the arc is a whole turn, not an empty one.
  if (ac <= 1e-12)
    ac = 2 * kPi;
  // If b is not met on the way from a to c, the arc must go round the other way. With b at 3*pi/2
  // and c at pi/2, the result is pi/2 - 2*pi = -3*pi/2, a clockwise sweep that passes b.
  return ab <= ac ? ac : ac - 2 * kPi;
}

// Gives a unit vector at right angles to the normal, which circles use as their zero-angle
// direction. A zero normal falls back to the Z axis, so the result still has a direction.
OdGeVector3d perpendicularIn(const OdGeVector3d& normal)
{
  OdGeVector3d n = normal;
  if (n.isZeroLength())
    n = OdGeVector3d::kZAxis;
  n.normalize();
  return n.perpVector().normalize();
}

// Maps glyph geometry from font units to the output and hands it to the
// simplifier's outputs.
class GlyphSink : public OdGiGeometry
{
public:
  // Keeps a reference to the simplifier without owning it, so the sink must not outlive it.
  // textProc holds the sink on its stack and calls place() before each character.
  GlyphSink(OdGiGeometrySimplifier& out, double deviation) : m_out(out), m_deviation(deviation) {}

  void place(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
  {
    m_origin = origin;
    m_x = xAxis;
    m_y = yAxis;
    // Arcs are sampled in font units, so the output deviation is divided by the scale of the axes.
    // With a deviation of 0.1 and axes of length 0.5, the font may deviate by 0.2. Taking the
    // longer axis gives the stricter limit when the two differ.
    const double s = std::max(xAxis.length(), yAxis.length());
    m_fontDeviation = s > 0 ? m_deviation / s : m_deviation;
  }

  // Only x and y of a glyph point count; z is dropped, and the axes carry scale, mirroring and
  // shear together.
  OdGePoint3d map(const OdGePoint3d& p) const { return m_origin + m_x * p.x + m_y * p.y; }

  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    if (n <= 0 || !pts)
      return;
    m_buf.resize(size_t(n));
    for (OdInt32 i = 0; i < n; ++i)
      m_buf[size_t(i)] = map(pts[i]);
    // The check runs after mapping because finite font coordinates can still overflow once scaled.
    // One bad point drops the whole polyline.
    if (odgiAllFinite(m_buf.data(), n))
      m_out.polylineOut(n, m_buf.data());
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    OdGePoint3d center;
    double r = 0;
    OdGeVector3d normal;
    if (!circleThrough(a, b, c, center, r, normal))
    {
      // Collinear points have no circle, so the arc becomes two straight pieces through the same
      // three points.
      const OdGePoint3d pts[3] = {a, b, c};
      polyline(3, pts, nullptr, nullptr, -1);
      return;
    }
    const double sweep = sweepThrough(center, normal, a, b, c);
    arc(center, r, normal, a - center, sweep);
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    // A circle is an arc of one full turn. Its start vector needs only a direction, because arc()
    // normalizes it and takes the radius separately.
    arc(center, radius, normal, perpendicularIn(normal) * radius, 2 * kPi);
  }
  void shell(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData*) override
  {
    // The buffer is the polylines' one: a text's glyphs share it instead of
    // each taking a list of its own.
    m_buf.resize(size_t(std::max(nv, 0)));
    for (OdInt32 i = 0; i < nv; ++i)
      m_buf[size_t(i)] = map(pts[i]);
    // Goes through shellProc, not straight to polygonOut, so that glyph faces get the same index
    // checks and hole handling as other shells. No face data is passed, so no glyph face is
    // hidden.
    m_out.shellProc(nv, m_buf.data(), fls, faces);
  }

private:
  // Samples the arc in font space and maps each point afterwards. A sheared or unevenly scaled
  // glyph therefore turns its circles into the right ellipses, which mapping only a center and a
  // radius could not do.
  void arc(const OdGePoint3d& center, double r, const OdGeVector3d& normal, const OdGeVector3d& start, double sweep)
  {
    const OdUInt32 n = OdGiGeometrySimplifier::arcPointCount(r, sweep, m_fontDeviation);
    // A count of 0 means non-finite input. Leaving here also keeps n - 1, the divisor below, from
    // being zero.
    if (n < 2)
      return;
    OdGeVector3d x = start, nn = normal;
    if (x.isZeroLength() || nn.isZeroLength())
      return;
    x.normalize();
    nn.normalize();
    // With x and the normal both of unit length, y is of unit length too and a positive sweep runs
    // counterclockwise about the normal.
    const OdGeVector3d y = nn.crossProduct(x);
    m_buf.resize(n);
    for (OdUInt32 i = 0; i < n; ++i)
    {
      const double t = sweep * i / (n - 1);
      m_buf[i] = map(center + x * (r * std::cos(t)) + y * (r * std::sin(t)));
    }
    if (odgiAllFinite(m_buf.data(), OdInt32(n)))
      m_out.polylineOut(OdInt32(n), m_buf.data());
  }

  OdGiGeometrySimplifier& m_out;
  double m_deviation;
  // Holds until place() sets a value that fits the current character.
  double m_fontDeviation = 0.01;
  OdGePoint3d m_origin;
  OdGeVector3d m_x, m_y;
  std::vector<OdGePoint3d> m_buf;
};

// Text codes of single-line text: %%d, %%p, %%c, %%%, %%nnn and the
// decoration switches %%u, %%o, %%k.
struct TextChar
{
  OdChar code;
  // Bits of OdShxTextParams, ready to be passed on as the drawing parameters of this one
  // character.
  OdUInt16 flags;
};

// Turns the message into characters that each carry their own decoration. With raw set, the
// iterator is told not to read codes, which shapeProc needs for its single shape number. A null
// message gives an empty list.
std::vector<TextChar> decodeText(const OdChar* msg, OdInt32 length, bool raw, OdUInt16 baseFlags)
{
  std::vector<TextChar> out;
  if (!msg)
    return out;
  OdTextIterator it(msg, length, raw);
  while (!it.done())
  {
    const OdChar c = it.getNextCharacter();
    // A switch at the very end leaves nothing to draw.
    if (c == 0 && it.done())
      break;
    // These properties belong to the character just fetched, so they are read after
    // getNextCharacter().
    const OdCharacterProperties& p = it.currProperties();
    // The switches are combined with the style by exclusive or: in a style that is already
    // underlined, a character marked as underlined in the text comes out without the line.
    OdUInt16 flags = baseFlags;
    if (p.bUnderlined)
      flags ^= OdShxTextParams::kUnderline;
    if (p.bOverlined)
      flags ^= OdShxTextParams::kOverline;
    if (p.bStriked)
      flags ^= OdShxTextParams::kStrikethrough;
    out.push_back({c, flags});
  }
  return out;
}
// The byte of a character in a single-byte code page (0 when the page has
// no such character). Fonts that are not Unicode number their glyphs by
// these bytes: the text is Unicode, the drawing's code page says which
// byte each character was.
OdUInt8 singleByteOf(OdChar c, OdCodePageId page)
{
  // The tables are shared by every caller in the process, so both the lookup and the first fill of
  // a page happen under this lock.
  static std::mutex mutex;
  static std::map<OdCodePageId, std::unordered_map<OdChar, OdUInt8>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(page);
  if (it == tables.end())
  {
    // Built once per page by decoding each upper byte and storing the result in reverse. ASCII is
    // not in the table, and the caller asks only for codes above 127. In Windows-1251, for
    // example, U+0410 is found as byte 0xC0.
    std::unordered_map<OdChar, OdUInt8> table;
    for (int b = 0x80; b <= 0xFF; ++b)
    {
      const char byte[2] = {char(b), 0};
      const OdString decoded(byte, 1, page);
      // A replacement character or a question mark is how a failed decode shows up; storing it
      // would map that character to a byte it does not stand for. If two bytes decode alike,
      // emplace keeps the lower one.
      if (decoded.getLength() == 1 && decoded[0] != 0xFFFD && decoded[0] != L'?')
        table.emplace(decoded[0], OdUInt8(b));
    }
    it = tables.emplace(page, std::move(table)).first;
  }
  const auto hit = it->second.find(c);
  return hit == it->second.end() ? 0 : hit->second;
}
} // namespace

// Chooses the font that draws a character and may rewrite code into that font's own numbering, so
// the caller must use the changed code with the returned font. The result is null only when the
// main font is null.
OdFont* odgiCharacterFont(OdFont* font, OdFont* bigFont, OdCodePageId page, OdChar& code)
{
  if (!font)
    return nullptr;
  // Fonts flagged this way are looked up by Unicode, so their codes skip both code page
  // conversions below.
  const bool unicodeFont = (font->getFlags() & (kOdGiFontTrueType | 0x002)) != 0;
  if (!unicodeFont && code > 127 && page != CP_UNDEFINED && odIsMultiByteCodePage(page) && bigFont)
  {
    const OdAnsiString bytes(OdString(&code, 1), page);
    if (bytes.getLength() == 2)
    {
      // Big fonts number their glyphs by the two bytes read as one value, lead byte first. Under
      // Shift-JIS, U+3042 has the bytes 0x82 and 0xA0 and becomes 0x82A0. A character that does
      // not encode to two bytes keeps its code and stays with the main font.
      code = OdChar((OdUInt8(bytes.c_str()[0]) << 8) | OdUInt8(bytes.c_str()[1]));
      return bigFont;
    }
  }
  else if (!unicodeFont && code > 127 && page != CP_UNDEFINED && odIsValidCodePage(page) &&
           !odIsMultiByteCodePage(page))
  {
    // Zero means that the page lacks the character; the Unicode value is then kept.
    if (const OdUInt8 b = singleByteOf(code, page))
      code = b;
  }
  else if (bigFont && code > 255 && bigFont->hasCharacter(code) && !font->hasCharacter(code))
    return bigFont;
  return font;
}

// Tests a whole list, since callers drop a shape entirely rather than draw it with a point
// missing. An empty list counts as finite, so callers that need points must check the count
// themselves.
bool odgiAllFinite(const OdGePoint3d* points, OdInt32 count)
{
  for (OdInt32 i = 0; i < count; ++i)
    if (!isFin(points[i]))
      return false;
  return true;
}

void OdGiGeometrySimplifier::setDeviation(double deviation)
{
  // Zero, negative and non-finite values are ignored and the former deviation stays, so the
  // fallback in deviation() remains usable.
  if (isFin(deviation) && deviation > 0)
    m_deviation = deviation;
}

// Asks the attached deviation source first, since it can answer by type and place. An answer that
// is not a positive finite number falls back to the fixed value.
double OdGiGeometrySimplifier::deviation(OdGiDeviationType type, const OdGePoint3d& point) const
{
  if (m_pDeviation)
  {
    const double d = m_pDeviation->deviation(type, point);
    if (isFin(d) && d > 0)
      return d;
  }
  return m_deviation;
}

// Counts the points, both ends included, for an arc whose chords stay within the deviation. It
// returns 0 for non-finite input and otherwise at least 2, so after checking for less than 2 a
// caller may divide by n - 1.
OdUInt32 OdGiGeometrySimplifier::arcPointCount(double radius, double sweep, double deviation)
{
  if (!isFin(radius) || !isFin(sweep) || !isFin(deviation))
    return 0;
  radius = std::fabs(radius);
  sweep = std::min(std::fabs(sweep), 2 * kPi);
  // A degenerate arc still gets two points, so it comes out as a dot instead of vanishing.
  if (radius == 0.0 || sweep == 0.0)
    return 2;
  // A relative floor keeps the count bounded for tiny deviations on huge
  // radii; beyond it the cap holds.
  deviation = std::max(std::fabs(deviation), radius * 1e-7);
  // A chord over the angle s lies r*(1 - cos(s/2)) off the arc, which is solved here for s. Radius
  // 1 and deviation 0.01 give a step of 0.283, so a full turn takes 23 segments and 24 points. A
  // deviation as large as the radius would push acos towards or past the end of its range, so it
  // is handled apart.
  double step = deviation >= radius ? kPi / 2 : 2.0 * std::acos(1.0 - deviation / radius);
  if (!(step > 0))
    step = kPi / 2;
  // However coarse the deviation, a full circle keeps at least eight segments.
  step = std::min(step, kPi / 4);
  const double segments = std::ceil(sweep / step);
  // The cap is tested while the count is still a double, because converting a too large or NaN
  // value to an integer is undefined.
  if (!(segments < double(kMaxCurvePoints - 1)))
    return kMaxCurvePoints;
  return std::max<OdUInt32>(2, OdUInt32(segments) + 1);
}

// Leaves the list empty on any failure, which is how ellipArcProc learns that there is nothing to
// draw.
void OdGiGeometrySimplifier::tessellateEllipArc(const OdGeEllipArc3d& arc, double deviation,
                                                std::vector<OdGePoint3d>& points)
{
  points.clear();
  const double R = arc.majorRadius(), r = arc.minorRadius();
  const double a0 = arc.startAng(), a1 = arc.endAng();
  if (!isFin(arc.center()) || !isFin(arc.majorAxis()) || !isFin(arc.minorAxis()) || !isFin(R) || !isFin(r) ||
      !isFin(a0) || !isFin(a1))
    return;
  OdGeVector3d major = arc.majorAxis(), minor = arc.minorAxis();
  if (major.isZeroLength() || minor.isZeroLength())
    return;
  // The radii are applied separately below, so the axes must carry direction only.
  major.normalize();
  minor.normalize();
  double sweep = a1 - a0;
  // More than one turn would retrace the curve, so the sweep is cut to one full turn in its own
  // direction. The small allowance leaves a full ellipse with rounding in its angles untouched.
  if (!(std::fabs(sweep) <= 2 * kPi + 1e-9))
    sweep = sweep > 0 ? 2 * kPi : -2 * kPi;
  // The larger radius sets the count, which keeps the long side within the deviation.
  const OdUInt32 n = arcPointCount(std::max(std::fabs(R), std::fabs(r)), sweep, deviation);
  if (n < 2)
    return;
  points.resize(n);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const double t = a0 + sweep * i / (n - 1);
    points[i] = arc.center() + major * (R * std::cos(t)) + minor * (r * std::sin(t));
  }
  // Finite radii and centers can still overflow when multiplied and added, so the results are
  // checked too.
  if (!odgiAllFinite(points.data(), OdInt32(n)))
    points.clear();
}

// Validates the curve completely before sampling it, then evaluates evenly spaced parameters. On
// invalid input the list stays empty.
void OdGiGeometrySimplifier::tessellateNurbs(const OdGeNurbCurve3d& curve, double deviation,
                                             std::vector<OdGePoint3d>& points)
{
  points.clear();
  const int degree = curve.degree();
  const int nCtrl = curve.numControlPoints();
  const int nKnots = curve.numKnots();
  // The evaluation below indexes knots and control points without further checks and relies on
  // this relation: a cubic with 4 control points must have exactly 8 knots.
  if (degree < 1 || degree > 25 || nCtrl < degree + 1 || nKnots != nCtrl + degree + 1)
    return;
  std::vector<double> knots(static_cast<size_t>(nKnots));
  for (int i = 0; i < nKnots; ++i)
  {
    knots[size_t(i)] = curve.knotAt(i);
    // A decreasing knot would break both the span search, which only moves forward, and the
    // blending intervals.
    if (!isFin(knots[size_t(i)]) || (i > 0 && knots[size_t(i)] < knots[size_t(i - 1)]))
      return;
  }
  // Weights are used only when there is one for each control point; otherwise all stay at 1 and
  // the curve is treated as non-rational.
  const bool rational = curve.isRational() && curve.numWeights() == nCtrl;
  std::vector<OdGePoint3d> ctrl(static_cast<size_t>(nCtrl));
  std::vector<double> w(static_cast<size_t>(nCtrl), 1.0);
  double polygonLength = 0;
  for (int i = 0; i < nCtrl; ++i)
  {
    ctrl[size_t(i)] = curve.controlPointAt(i);
    if (rational)
      w[size_t(i)] = curve.weightAt(i);
    // Positive weights keep the blended weight, by which every point is divided, above zero.
    if (!isFin(ctrl[size_t(i)]) || !isFin(w[size_t(i)]) || w[size_t(i)] <= 0)
      return;
    if (i > 0)
      polygonLength += ctrl[size_t(i)].distanceTo(ctrl[size_t(i - 1)]);
  }
  // The curve is defined only between these two knots. The ones outside them merely support the
  // first and last spans.
  const double t0 = knots[size_t(degree)], t1 = knots[size_t(nCtrl)];
  if (!(t1 > t0) || !isFin(polygonLength))
    return;
  // The control polygon bounds the curve's length; chords of length L on a
  // curve of bounded curvature deviate by about L^2 / 8R. Without the
  // curvature, ask for one chord per sqrt(8 dev L)-ish piece and cap.
  deviation = std::max(deviation, polygonLength * 1e-7);
  // A length of 100, a deviation of 0.01 and degree 3 give ceil(100 * 2) * 3 = 600 pieces and so
  // 601 points. The floor set above keeps the root bounded when the deviation is tiny.
  double pieces = std::ceil(std::sqrt(polygonLength / deviation) * 2.0) * degree;
  // Asks for at least two pieces for each possible knot span, so a short curve with many spans
  // keeps its shape.
  pieces = std::max(pieces, double(nCtrl - degree) * 2.0);
  const OdUInt32 n = pieces < double(kMaxCurvePoints - 1) ? OdUInt32(pieces) + 1 : kMaxCurvePoints;
  std::vector<double> hx(static_cast<size_t>(degree + 1)), hy(hx), hz(hx), hw(hx);
  points.reserve(n);
  int span = degree;
  for (OdUInt32 k = 0; k < n; ++k)
  {
    // The last sample takes t1 itself, so rounding cannot leave the curve short of its end or
    // carry it past.
    const double t = k + 1 == n ? t1 : t0 + (t1 - t0) * k / (n - 1);
    // The parameter only grows, so the span is carried from sample to sample instead of being
    // searched anew. Stopping at nCtrl - 1 lets t1 be evaluated in the last span, as no span
    // starts there.
    while (span < nCtrl - 1 && t >= knots[size_t(span + 1)])
      ++span;
    // de Boor in homogeneous coordinates.
    for (int j = 0; j <= degree; ++j)
    {
      // Only the degree + 1 control points that act on this span take part. They are multiplied by
      // their weights so that plain linear blending also holds for rational curves.
      const size_t c = size_t(span - degree + j);
      hw[size_t(j)] = w[c];
      hx[size_t(j)] = ctrl[c].x * w[c];
      hy[size_t(j)] = ctrl[c].y * w[c];
      hz[size_t(j)] = ctrl[c].z * w[c];
    }
    // Each round blends neighbours in place, and the point ends up in the last slot. The inner
    // loop runs downwards because slot j needs slot j - 1 as the previous round left it.
    for (int r = 1; r <= degree; ++r)
      for (int j = degree; j >= r; --j)
      {
        const double left = knots[size_t(span - degree + j)];
        const double right = knots[size_t(span + 1 + j - r)];
        // Repeated knots give an interval of no length; taking 0 there avoids dividing by zero.
        const double a = right > left ? (t - left) / (right - left) : 0.0;
        hx[size_t(j)] = (1 - a) * hx[size_t(j - 1)] + a * hx[size_t(j)];
        hy[size_t(j)] = (1 - a) * hy[size_t(j - 1)] + a * hy[size_t(j)];
        hz[size_t(j)] = (1 - a) * hz[size_t(j - 1)] + a * hz[size_t(j)];
        hw[size_t(j)] = (1 - a) * hw[size_t(j - 1)] + a * hw[size_t(j)];
      }
    const double ww = hw[size_t(degree)];
    if (!(ww > 0))
      continue;
    const OdGePoint3d p(hx[size_t(degree)] / ww, hy[size_t(degree)] / ww, hz[size_t(degree)] / ww);
    if (isFin(p))
      points.push_back(p);
  }
}

void OdGiGeometrySimplifier::outPoints(const std::vector<OdGePoint3d>& points, bool closed)
{
  // A tessellation that failed arrives here with no points and is dropped, so callers need no test
  // of their own.
  if (points.size() < 2)
    return;
  if (closed)
    polygonOut(OdInt32(points.size()), points.data());
  else
    polylineOut(OdInt32(points.size()), points.data());
}

// The base outputs discard what they are given. Everything the simplifier breaks down ends in
// these calls.
void OdGiGeometrySimplifier::polylineOut(OdInt32, const OdGePoint3d*) {}

void OdGiGeometrySimplifier::polygonOut(OdInt32, const OdGePoint3d*, const OdGeVector3d*) {}

// Contours lie one after another in a single point array, with their lengths in counts. This base
// version sends each one out as a polygon of its own, so a hole is not cut from its outline.
void OdGiGeometrySimplifier::polygonWithHolesOut(OdInt32 numContours, const OdInt32* counts, const OdGePoint3d* points)
{
  for (OdInt32 i = 0; i < numContours; ++i)
  {
    polygonOut(counts[i], points);
    points += counts[i];
  }
}

void OdGiGeometrySimplifier::plineProc(const OdGiPolyline& pl, const OdGeMatrix3d* pXform, OdUInt32 fromIndex,
                                       OdUInt32 numSegs)
{
  const OdUInt32 nv = pl.numVerts();
  if (nv == 0)
    return;
  // Read from right to left: a vertex is first lifted to the elevation, then turned from the
  // polyline's plane into the world, and pXform is applied last.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(pl.normal()) *
                               OdGeMatrix3d::translation(OdGeVector3d(0, 0, pl.elevation()));
  const OdGeMatrix3d xf = pXform ? *pXform * toWorld : toWorld;
  // A closed polyline has one more segment, from the last vertex back to the first.
  const OdUInt32 segCount = pl.isClosed() ? nv : nv - 1;
  // A numSegs of zero means all segments from fromIndex to the end.
  const OdUInt32 last = numSegs == 0 ? segCount : std::min(segCount, fromIndex + numSegs);
  std::vector<OdGePoint3d> pts;
  // Room for a polyline of straight segments, the usual kind.
  pts.reserve(std::max(last, fromIndex) - fromIndex + 2);
  auto vertex = [&](OdUInt32 i) {
    OdGePoint2d p;
    // The index wraps, so the closing segment finds vertex 0 as its end.
    pl.getPointAt(i % nv, p);
    return OdGePoint3d(p.x, p.y, 0.0);
  };
  // A single vertex has no segment to draw, so it is put out twice as a dot.
  if (nv == 1)
  {
    pts.push_back(xf * vertex(0));
    pts.push_back(pts.back());
  }
  // Each segment starts where the one before ended: its start is read once.
  OdGePoint3d b = vertex(fromIndex);
  for (OdUInt32 s = fromIndex; s < last; ++s)
  {
    const OdGePoint3d a = b;
    b = vertex(s + 1);
    const double bulge = pl.getBulgeAt(s);
    if (pts.empty())
      pts.push_back(xf * a);
    // Coincident ends leave no chord to build a circle on, so such a segment is treated as
    // straight, as is one with a non-finite bulge.
    if (isFin(bulge) && std::fabs(bulge) > 1e-10 && !a.isEqualTo(b))
    {
      // The bulge is the tangent of a quarter of the arc's angle, negative for clockwise. From
      // (0,0) to (2,0) with bulge 1 the sweep is pi, the radius 1 and the center (1,0), and the
      // arc passes through (1,-1).
      const double sweep = 4.0 * std::atan(bulge);
      const double chord = a.distanceTo(b);
      const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
      const OdGePoint3d mid((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
      OdGeVector3d toCenter(-(b.y - a.y), b.x - a.x, 0);
      toCenter.normalize();
      // The center lies on the chord's left normal for a positive sweep and on the other side for
      // a negative one. Past half a turn the cosine turns negative and moves it across the chord.
      const double h = r * std::cos(sweep / 2.0) * (sweep > 0 ? 1 : -1);
      const OdGePoint3d c = mid + toCenter * h;
      // The radius is scaled to output size, because that is where the deviation applies.
      const OdUInt32 n = arcPointCount(r * xf.scale(), sweep, deviation(kOdGiMaxDevForCurve, c));
      const double a0 = std::atan2(a.y - c.y, a.x - c.x);
      // Only inner points are added here. Both ends come from the vertices themselves, so
      // neighbouring segments meet exactly.
      for (OdUInt32 i = 1; i + 1 < n; ++i)
      {
        const double t = a0 + sweep * i / (n - 1);
        pts.push_back(xf * OdGePoint3d(c.x + r * std::cos(t), c.y + r * std::sin(t), 0));
      }
    }
    pts.push_back(xf * b);
  }
  if (pts.size() >= 2 && odgiAllFinite(pts.data(), OdInt32(pts.size())))
    polylineOut(OdInt32(pts.size()), pts.data());
}

void OdGiGeometrySimplifier::polylineProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                                          OdGiSelectionMarker)
{
  if (n > 0 && pts && odgiAllFinite(pts, n))
    polylineOut(n, pts);
}

void OdGiGeometrySimplifier::polygonProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal,
                                         const OdGeVector3d*)
{
  if (n > 0 && pts && odgiAllFinite(pts, n))
    polygonOut(n, pts, pNormal);
}

void OdGiGeometrySimplifier::xlineProc(const OdGePoint3d&, const OdGePoint3d&)
{
  // Infinite lines need the view to be bounded; the vectorizer cuts them to
  // its clip region before they reach a simplifier.
}

void OdGiGeometrySimplifier::rayProc(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiGeometrySimplifier::meshProc(OdInt32 rows, OdInt32 cols, const OdGePoint3d* pts, const OdGiEdgeData*,
                                      const OdGiFaceData* pFaceData, const OdGiVertexData*)
{
  // The product is formed in 64 bits because rows * cols may overflow 32. Meshes with more points
  // than the limit are dropped whole.
  if (rows < 1 || cols < 1 || !pts || OdInt64(rows) * cols > OdInt64(kMaxMeshLines) * 4)
    return;
  // A filled mesh goes out as one polygon per cell, otherwise as lines along its rows and columns.
  // Without a drawing context it is drawn as lines.
  const bool filled = m_pDrawCtx && m_pDrawCtx->effectiveTraits().fillType == kOdGiFillAlways;
  std::vector<OdGePoint3d> line;
  if (filled && rows > 1 && cols > 1)
  {
    for (OdInt32 r = 0; r + 1 < rows; ++r)
      for (OdInt32 c = 0; c + 1 < cols; ++c)
      {
        // Faces are numbered row by row with cols - 1 to a row. In a mesh of 3 rows and 4 columns,
        // the cell at r=1, c=2 is face 1*3 + 2 = 5.
        const size_t f = size_t(r) * size_t(cols - 1) + size_t(c);
        if (pFaceData && pFaceData->visibility() && !pFaceData->visibility()[f])
          continue;
        // The corners go around the cell; taking them in storage order would make the outline
        // cross itself.
        const OdGePoint3d quad[4] = {pts[r * cols + c], pts[r * cols + c + 1], pts[(r + 1) * cols + c + 1],
                                     pts[(r + 1) * cols + c]};
        if (odgiAllFinite(quad, 4))
          polygonOut(4, quad);
      }
    return;
  }
  for (OdInt32 r = 0; r < rows; ++r)
  {
    line.assign(pts + size_t(r) * size_t(cols), pts + size_t(r + 1) * size_t(cols));
    if (cols > 1 && odgiAllFinite(line.data(), cols))
      polylineOut(cols, line.data());
  }
  // With a single row each column would be one point, so only the row line is drawn.
  for (OdInt32 c = 0; c < cols && rows > 1; ++c)
  {
    line.clear();
    for (OdInt32 r = 0; r < rows; ++r)
      line.push_back(pts[size_t(r) * size_t(cols) + size_t(c)]);
    if (odgiAllFinite(line.data(), rows))
      polylineOut(rows, line.data());
  }
}

void OdGiGeometrySimplifier::shellProc(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces,
                                       const OdGiEdgeData*, const OdGiFaceData* pFaceData, const OdGiVertexData*)
{
  if (nv <= 0 || !pts || fls <= 0 || !faces)
    return;
  std::vector<OdGePoint3d> loopPts;
  std::vector<OdInt32> counts;
  // The working buffers are taken out of the members for the duration of the call, keeping their
  // capacity between shells. If an output leads back into shellProc, the inner call finds other
  // buffers and cannot overwrite these.
  loopPts.swap(m_shellPoints);
  counts.swap(m_shellCounts);
  OdInt32 faceIndex = -1;
  bool visible = true;
  // Sends out the face gathered so far, together with its holes, and empties the buffers. A face
  // is complete only when the next one starts or the list ends, so this runs in both places.
  auto flush = [&] {
    if (visible && !counts.empty())
    {
      if (counts.size() == 1)
        polygonOut(counts[0], loopPts.data());
      else
        polygonWithHolesOut(OdInt32(counts.size()), counts.data(), loopPts.data());
    }
    counts.clear();
    loopPts.clear();
  };
  OdInt32 i = 0;
  while (i < fls)
  {
    const OdInt32 count = faces[i++];
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (count == 0 || count == INT32_MIN)
      break;
    // A positive count starts a face and a negative one adds a hole to it. The list
    // {4,0,1,2,3,-3,4,5,6} is a quad with a triangular hole and leaves counts {4,3}.
    const OdInt32 n = count < 0 ? -count : count;
    // A face list is outside input for DGN and DXF meshes: a count that runs
    // past the list or an index outside the vertices ends the shell.
    if (n > fls - i)
      break;
    if (count > 0)
    {
      flush();
      // Only outer loops advance the index, because visibility is stored per face and holes have
      // no entry.
      ++faceIndex;
      visible = !(pFaceData && pFaceData->visibility() && !pFaceData->visibility()[faceIndex]);
    }
    else if (counts.empty())
      visible = false;  // a hole before any face belongs to nothing
    bool ok = true;
    const size_t start = loopPts.size();
    for (OdInt32 k = 0; k < n; ++k)
    {
      const OdInt32 idx = faces[i + k];
      if (idx < 0 || idx >= nv || !isFin(pts[idx]))
      {
        ok = false;
        break;
      }
      loopPts.push_back(pts[idx]);
    }
    i += n;
    if (!ok)
    {
      // The half-read loop is removed, but loops already finished for this face stay and go out in
      // the final flush.
      loopPts.resize(start);
      break;
    }
    counts.push_back(n);
  }
  // Besides drawing the last face, this empties both buffers, so the members get back cleared
  // vectors and the next call starts with no leftovers.
  flush();
  m_shellPoints.swap(loopPts);
  m_shellCounts.swap(counts);
}

void OdGiGeometrySimplifier::arcOut(const OdGePoint3d& center, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                                    double majorRadius, double minorRadius, double startAngle, double sweep,
                                    OdGiArcType arcType, OdGiDeviationType devType)
{
  // Axes are unit vectors here; the radii stay separate so that no product
  // of two large numbers can overflow.
  if (!isFin(center) || !isFin(majorRadius) || !isFin(minorRadius) || !isFin(startAngle) || !isFin(sweep))
    return;
  // More than a full turn would only retrace the arc.
  sweep = std::max(-2 * kPi, std::min(2 * kPi, sweep));
  const OdUInt32 n = arcPointCount(std::max(std::fabs(majorRadius), std::fabs(minorRadius)), sweep,
                                   deviation(devType, center));
  if (n < 2)
    return;
  std::vector<OdGePoint3d> pts(n);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const double t = startAngle + sweep * i / (n - 1);
    pts[i] = center + xAxis * (majorRadius * std::cos(t)) + yAxis * (minorRadius * std::sin(t));
  }
  if (!odgiAllFinite(pts.data(), OdInt32(n)))
    return;
  // A sector is closed through its center. A full turn is left without it, since the center would
  // add a line from the rim inwards and back.
  if (arcType == kOdGiArcSector && std::fabs(sweep) < 2 * kPi - 1e-12)
    pts.push_back(center);
  // Chord and sector arcs enclose an area and go out as polygons; only the simple kind is an open
  // line.
  if (arcType != kOdGiArcSimple)
    polygonOut(OdInt32(pts.size()), pts.data());
  else
    polylineOut(OdInt32(pts.size()), pts.data());
}

void OdGiGeometrySimplifier::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                        const OdGeVector3d*)
{
  if (!isFin(center) || !isFin(radius) || !isFin(normal) || normal.isZeroLength(OdGeTol(1e-300)))
    return;
  const OdGeVector3d x = perpendicularIn(normal);
  OdGeVector3d n = normal;
  n.normalize(OdGeTol(1e-300));
  // Both radii are the same and the sweep is a full turn, so the arbitrary start direction affects
  // only where the vertices fall.
  arcOut(center, x, n.crossProduct(x), std::fabs(radius), std::fabs(radius), 0.0, 2 * kPi, kOdGiArcSimple,
         kOdGiMaxDevForCircle);
}

void OdGiGeometrySimplifier::circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                        const OdGeVector3d* pExtrusion)
{
  OdGePoint3d center;
  double r;
  OdGeVector3d n;
  // When no circle fits, finite points are still joined by a polyline, while non-finite ones draw
  // nothing.
  if (circleThrough(a, b, c, center, r, n))
    circleProc(center, r, n, pExtrusion);
  else if (isFin(a) && isFin(b) && isFin(c))
  {
    const OdGePoint3d pts[3] = {a, b, c};
    polylineOut(3, pts);
  }
}

void OdGiGeometrySimplifier::circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                             const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                                             const OdGeVector3d*)
{
  if (!isFin(center) || !isFin(radius) || !isFin(normal) || !isFin(startVector) || !isFin(sweepAngle))
    return;
  OdGeVector3d n = normal, x = startVector;
  // The tiny tolerance accepts very short vectors as directions; only a practically zero length is
  // refused.
  if (n.isZeroLength(OdGeTol(1e-300)) || x.isZeroLength(OdGeTol(1e-300)))
    return;
  n.normalize(OdGeTol(1e-300));
  // Removes the part of the start vector along the normal, so that the arc lies in its plane. A
  // start vector parallel to the normal leaves nothing and the arc is dropped.
  x = x - n * x.dotProduct(n);
  if (x.isZeroLength(OdGeTol(1e-300)))
    return;
  x.normalize(OdGeTol(1e-300));
  // A negative sweep runs clockwise from the start.
  arcOut(center, x, n.crossProduct(x), std::fabs(radius), std::fabs(radius), 0.0, sweepAngle, arcType,
         kOdGiMaxDevForCurve);
}

void OdGiGeometrySimplifier::circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                             OdGiArcType arcType, const OdGeVector3d* pExtrusion)
{
  OdGePoint3d center;
  double r;
  OdGeVector3d n;
  // The vector from the center to a becomes the start, so the sweep, which is measured from a,
  // begins at the right place.
  if (circleThrough(a, b, c, center, r, n))
    circularArcProc(center, r, n, a - center, sweepThrough(center, n, a, b, c), arcType, pExtrusion);
  else if (isFin(a) && isFin(b) && isFin(c))
  {
    const OdGePoint3d pts[3] = {a, b, c};
    polylineOut(3, pts);
  }
}

void OdGiGeometrySimplifier::ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                                          OdGiArcType arcType, const OdGeVector3d*)
{
  std::vector<OdGePoint3d> pts;
  tessellateEllipArc(ellipArc, deviation(kOdGiMaxDevForCurve, ellipArc.center()), pts);
  if (pts.size() < 2)
    return;
  if (endPointOverrides && isFin(endPointOverrides[0]) && isFin(endPointOverrides[1]))
  {
    // Replaces the computed ends by the given points, so the arc meets its neighbours without a
    // rounding gap. This must come before the center is added, or the center would be overwritten
    // as the last point.
    pts.front() = endPointOverrides[0];
    pts.back() = endPointOverrides[1];
  }
  if (arcType == kOdGiArcSector)
    pts.push_back(ellipArc.center());
  outPoints(pts, arcType != kOdGiArcSimple);
}

void OdGiGeometrySimplifier::nurbsProc(const OdGeNurbCurve3d& curve)
{
  std::vector<OdGePoint3d> pts;
  // The deviation may depend on the place, and the first control point stands for the whole curve.
  const OdGePoint3d ref = curve.numControlPoints() > 0 ? curve.controlPointAt(0) : OdGePoint3d();
  tessellateNurbs(curve, deviation(kOdGiMaxDevForCurve, ref), pts);
  outPoints(pts, false);
}

void OdGiGeometrySimplifier::textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                                      const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pStyle,
                                      const OdGeVector3d*)
{
  if (!pStyle || !msg || !isFin(position) || !isFin(u) || !isFin(v))
    return;
  // The style record is loaded before the fonts are asked for. Without a drawing context it is
  // loaded with a null context.
  pStyle->loadStyleRec(m_pDrawCtx ? m_pDrawCtx->giContext() : nullptr);
  OdFontPtr font = pStyle->getFont();
  if (!font)
    return;
  OdFontPtr bigFont = pStyle->getBigFont();
  OdUInt16 baseFlags = 0;
  if (pStyle->isUnderlined())
    baseFlags |= OdShxTextParams::kUnderline;
  if (pStyle->isOverlined())
    baseFlags |= OdShxTextParams::kOverline;
  if (pStyle->isStriked())
    baseFlags |= OdShxTextParams::kStrikethrough;
  if (pStyle->isVertical())
    baseFlags |= OdShxTextParams::kVertical;
  const std::vector<TextChar> chars = decodeText(msg, length, raw, baseFlags);

  // The outputs of all characters come back to this simplifier through the one sink, with the
  // deviation taken once at the text's position.
  GlyphSink sink(*this, deviation(kOdGiMaxDevForCurve, position));
  // v's length is the text height; when it leans against the normal of u
  // the glyphs are sheared by that lean, keeping their height.
  OdGeVector3d vv = v;
  if (!u.isZeroLength(OdGeTol(1e-300)))
  {
    const OdGeVector3d uUnit = u / u.length();
    const OdGeVector3d across = v - uUnit * v.dotProduct(uUnit);
    const double h = v.length();
    if (across.length() > 1e-12 * h)
    {
      const OdGeVector3d n = across / across.length();
      // With u along x and v=(3,4,0), the height is 5 and the result (3.75,5,0): the same lean,
      // but a full 5 across the baseline. If v runs along u there is nothing to measure against
      // and v is used unchanged.
      vv = n * h + uUnit * (h * v.dotProduct(uUnit) / v.dotProduct(n));
    }
  }
  // Mirroring flips the axes themselves. The pen moves along the same axes, so backward text also
  // runs the opposite way from its position.
  OdGeVector3d du = pStyle->isBackward() ? -u : u;
  OdGeVector3d dv = pStyle->isUpsideDown() ? -vv : vv;
  const OdCodePageId page = pStyle->getCodePage();
  OdGePoint2d pen(0, 0);  // in text heights
  // The characters of one text share what each font carries between them.
  const std::unique_ptr<OdFontTextState> fontState = font->beginText();
  const std::unique_ptr<OdFontTextState> bigFontState = bigFont ? bigFont->beginText() : nullptr;
  for (const TextChar& tc : chars)
  {
    // A copy, because odgiCharacterFont may rewrite it for the chosen font.
    OdChar code = tc.code;
    OdFont* f = odgiCharacterFont(font.get(), bigFont.get(), page, code);
    // Font units are divided by the height above the baseline to give text heights; a font that
    // reports none is taken as 1 to avoid dividing by zero.
    const double above = f->getAbove() > 0 ? f->getAbove() : 1.0;
    OdShxTextParams params;
    params.flags = tc.flags;
    params.trackingFactor = pStyle->trackingPercent() > 0 ? pStyle->trackingPercent() : 1.0;
    sink.place(position + du * pen.x + dv * pen.y, du / above, dv / above);
    OdGePoint2d adv;
    // The text state must belong to the font that draws, so it is picked by comparing the chosen
    // font with the main one.
    int rc = f->drawTextCharacter(code, adv, &sink, params, f == font.get() ? fontState.get() : bigFontState.get());
    if (rc != OdFont::kOk && f != font.get())
      rc = font->drawTextCharacter(code, adv, &sink, params, fontState.get());
    if (rc != OdFont::kOk)
    {
      // Characters the font lacks keep their room, so the rest of the text
      // stays where it belongs.
      adv.set(0.6 * above, 0);
    }
    // Vertical text steps down by a full line of the font and ignores the character's own advance.
    if (pStyle->isVertical())
      pen.y -= (f->getAbove() + f->getBelow()) / above;
    else if (pStyle->isUseInterCharSpacing() && pStyle->isFixedInterCharSpacing())
      pen.x += pStyle->interCharSpacing();
    else
    {
      pen.x += adv.x / above + (pStyle->isUseInterCharSpacing() ? pStyle->interCharSpacing() : 0.0);
      pen.y += adv.y / above;
    }
  }
}

void OdGiGeometrySimplifier::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                                       int shapeNumber, const OdGiTextStyle* pStyle, const OdGeVector3d*)
{
  if (!pStyle || shapeNumber < 0 || shapeNumber > 0xFFFF)
    return;
  // Works on a copy, so marking the style as a shape file does not change the caller's style.
  OdGiTextStyle shapeStyle(*pStyle);
  shapeStyle.setShapeFile(true);
  const OdChar code = OdChar(shapeNumber);
  // A shape is drawn as a text of one character. Raw mode keeps its number from being read as a
  // text code.
  textProc(position, u, v, &code, 1, true, &shapeStyle);
}

void OdGiGeometrySimplifier::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                                             const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary,
                                             OdUInt32 numBoundPts, bool, double, double, double)
{
  // A line device shows the outline of an image: its boundary (pixel units
  // from the top-left corner), else its rectangle.
  if (!pImage || !isFin(origin) || !isFin(u) || !isFin(v))
    return;
  const double w = pImage->pixelWidth(), h = pImage->pixelHeight();
  if (uvBoundary && numBoundPts >= 3 && numBoundPts <= kMaxCurvePoints)
  {
    std::vector<OdGePoint3d> frame;
    frame.reserve(numBoundPts + 1);
    // Runs one step past the last point and wraps around, which closes the frame.
    for (OdUInt32 i = 0; i <= numBoundPts; ++i)
    {
      const OdGePoint2d& b = uvBoundary[i % numBoundPts];
      // Boundary rows count down from the top while v points up from the origin, so y is flipped:
      // in an image 100 pixels high, the point (10,20) lies at origin + 10u + 80v.
      frame.push_back(origin + u * b.x + v * (h - b.y));
    }
    if (odgiAllFinite(frame.data(), OdInt32(frame.size())))
      polylineOut(OdInt32(frame.size()), frame.data());
    return;
  }
  const OdGePoint3d frame[5] = {origin, origin + u * w, origin + u * w + v * h, origin + v * h, origin};
  polylineOut(5, frame);
}

void OdGiGeometrySimplifier::metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const void*,
                                          bool, bool)
{
}

void OdGiGeometrySimplifier::polypointProc(OdInt32 n, const OdGePoint3d* pts, const OdCmEntityColor*,
                                           const OdGiTransparency*, const OdGeVector3d*, const OdGeVector3d*,
                                           const OdGiSelectionMarker*, OdInt32)
{
  for (OdInt32 i = 0; pts && i < n; ++i)
  {
    // A point goes out as a polyline of two equal points. A non-finite one is skipped without
    // losing the rest.
    const OdGePoint3d dot[2] = {pts[i], pts[i]};
    if (isFin(pts[i]))
      polylineOut(2, dot);
  }
}

void OdGiGeometrySimplifier::rowOfDotsProc(OdInt32 n, const OdGePoint3d& start, const OdGeVector3d& step)
{
  if (n <= 0 || !isFin(start) || !isFin(step))
    return;
  n = std::min<OdInt32>(n, OdInt32(kMaxMeshLines));
  for (OdInt32 i = 0; i < n; ++i)
  {
    // Each position is computed from the start, so rounding errors do not add up along the row.
    const OdGePoint3d p = start + step * double(i);
    const OdGePoint3d dot[2] = {p, p};
    polylineOut(2, dot);
  }
}

// Joins the samples of all edges into one sequence, in the order of the array. It returns false
// only when no edge gave a usable point.
bool OdGiGeometrySimplifier::tessellateEdges(const OdGiEdge2dArray& edges, double deviation,
                                             std::vector<OdGePoint2d>& points)
{
  points.clear();
  if (!(deviation > 0) || !isFin(deviation))
    deviation = 1e-6;
  for (unsigned e = 0; e < edges.size(); ++e)
  {
    const OdGeCurve2d* curve = edges[e];
    if (!curve)
      continue;
    try
    {
      OdGeInterval range;
      curve->getInterval(range);
      const double t0 = range.lowerBound(), t1 = range.upperBound();
      if (!isFin(t0) || !isFin(t1) || t1 < t0)
        continue;
      // Sample uniformly, doubling the count until the middle of every
      // chord lies within the deviation of the curve, or the cap is hit.
      std::vector<OdGePoint2d> pts;
      for (OdUInt32 n = 4;; n *= 2)
      {
        pts.resize(n + 1);
        for (OdUInt32 i = 0; i <= n; ++i)
          pts[i] = curve->evalPoint(t0 + (t1 - t0) * i / n);
        // The next doubling would pass the cap, so the samples at hand are kept even if they are
        // coarser than asked.
        if (2 * n + 1 > kMaxCurvePoints)
          break;
        bool fine = true;
        for (OdUInt32 i = 0; i < n && fine; ++i)
        {
          const OdGePoint2d mid = curve->evalPoint(t0 + (t1 - t0) * (i + 0.5) / n);
          const OdGePoint2d chordMid((pts[i].x + pts[i + 1].x) / 2, (pts[i].y + pts[i + 1].y) / 2);
          // NaN fails this comparison, so a curve with bad values is refined up to the cap and its
          // bad points are filtered out below.
          fine = mid.distanceTo(chordMid) <= deviation;
        }
        if (fine)
          break;
      }
      for (const auto& p : pts)
        if (isFin(p.x) && isFin(p.y) && (points.empty() || !(points.back() == p)))
          points.push_back(p);
    }
    catch (const OdError&)
    {
      // An edge the geometry library refuses to evaluate is left out.
    }
  }
  return !points.empty();
}

void OdGiGeometrySimplifier::edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform)
{
  const double scale = pXform ? pXform->scale() : 1.0;
  std::vector<OdGePoint2d> pts2;
  // Edges are sampled before the transform, so the deviation is divided by its scale: 0.1 in the
  // output under a scale of 2 allows 0.05 here.
  if (!tessellateEdges(edges, scale > 0 && isFin(scale) ? deviation(kOdGiMaxDevForBoundary, OdGePoint3d()) / scale
                                                        : deviation(kOdGiMaxDevForBoundary, OdGePoint3d()),
                       pts2))
    return;
  std::vector<OdGePoint3d> pts;
  pts.reserve(pts2.size() + 1);
  for (const auto& p : pts2)
    pts.push_back(pXform ? *pXform * OdGePoint3d(p.x, p.y, 0) : OdGePoint3d(p.x, p.y, 0));
  if (!odgiAllFinite(pts.data(), OdInt32(pts.size())))
    return;
  if (m_pDrawCtx && m_pDrawCtx->effectiveTraits().fillType == kOdGiFillAlways)
    polygonOut(OdInt32(pts.size()), pts.data());
  else
  {
    // A polyline is not closed by itself, so the first point is repeated; polygonOut gets the loop
    // without that.
    pts.push_back(pts.front());
    polylineOut(OdInt32(pts.size()), pts.data());
  }
}

// The drawing context of a straight dimension segment and its three
// layouts (text along the line, horizontal text, vertical text).
#include "dimensions/DgDimSegmentDraw.h"

#include <algorithm>
#include <cmath>

#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiGeometry.h"
#include "OdGiDrawable.h"

using namespace dgdim;

namespace
{
// One threshold serves for lengths in drawing units and for angles in radians.
constexpr double kZero = 1e-10;
constexpr double kPi = 3.14159265358979323846;

OdGeVector3d turned(OdGeVector3d v, double angle, const OdGeVector3d& axis)
{
  v.rotateBy(angle, axis);
  return v;
}

void line(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
  // Ends closer than 1e-10 draw nothing, so callers can pass computed stub ends without checking
  // for an empty stub first.
  if (a.distanceTo(b) <= kZero)
    return;
  const OdGePoint3d pts[2] = {a, b};
  wd->geometry().polyline(2, pts);
}

// A line and its reverse cut a text box alike, so an angle between 0 and pi is brought into 0 to
// pi/2: 150 degrees becomes 30. The cosine that computeHorizontalTextSpan() divides by is then not
// negative.
double folded(double a) { return a > kPi / 2 ? kPi - a : a; }

bool fitFlagA(const EDimension& r) { return r.getNumberedInfoFlag(6, false); }
bool fitFlagB(const EDimension& r) { return r.getNumberedInfoFlag(4, false); }
// Two bits, so 0 to 3. In init() the value 1 makes the text vertical, 2 does so when the text is
// longer than the segment, and 0 and 3 leave the layout alone.
OdUInt32 textLocation(const EDimension& r) { return (r.getTemplateFlags() >> 24) & 3u; }

// Where segment a-b crosses segment c-d, both in the plane of the box
// (x, y coordinates); false when they do not within `tol`.
bool crossing(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d,
              const OdGeVector3d& X, const OdGeVector3d& Y, double tol, OdGePoint3d& at)
{
  const auto xy = [&](const OdGePoint3d& p, double& x, double& y) {
    x = (p - OdGePoint3d::kOrigin).dotProduct(X);
    y = (p - OdGePoint3d::kOrigin).dotProduct(Y);
  };
  double ax, ay, bx, by, cx, cy, dx, dy;
  xy(a, ax, ay);
  xy(b, bx, by);
  xy(c, cx, cy);
  xy(d, dx, dy);
  const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  // Solves a + t * r = c + s * (d - c) by cross products. For a (0,0), b (4,0), c (1,-1), d (1,1):
  // den is 8, t is 0.25, s is 0.5 and the crossing is (1,0). A den near zero means parallel or
  // empty segments, so overlapping collinear segments count as not crossing.
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) <= kZero * kZero)
    return false;
  const double t = ((cx - ax) * sy - (cy - ay) * sx) / den;
  const double s = ((cx - ax) * ry - (cy - ay) * rx) / den;
  const double lr = std::sqrt(rx * rx + ry * ry), ls = std::sqrt(sx * sx + sy * sy);
  // `tol` is a length while t and s are fractions of their segments, so it is divided by each
  // segment's length before the range test.
  const double tt = lr > 0 ? tol / lr : 0.0, ts = ls > 0 ? tol / ls : 0.0;
  if (t < -tt || t > 1 + tt || s < -ts || s > 1 + ts)
    return false;
  // The point is taken on a-b in space, not rebuilt from x and y. It lies in the box plane just
  // when a and b do, which is why drawDimensionLineAroundText() projects its ends first.
  at = a + t * (b - a);
  return true;
}

// The crossings of a-b with the box edges (left, top, right, bottom),
// at most two more than 1e-10 apart, none equal to `other` when given.
int boxCrossings(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d* C, const OdGeVector3d& X,
                 const OdGeVector3d& Y, double tol, OdGePoint3d* out, const OdGePoint3d* other)
{
  // Corner indices run 0 lower left, 1 lower right, 2 upper right, 3 upper left. The caller must
  // build its corner array in that order.
  const int edges[4][2] = {{0, 3}, {3, 2}, {2, 1}, {1, 0}};
  int n = 0;
  for (const auto& e : edges)
  {
    OdGePoint3d p;
    if (!crossing(a, b, C[e[0]], C[e[1]], X, Y, tol, p))
      continue;
    if (other && p.distanceTo(*other) <= kZero)
      continue;
    // A line through a corner meets two edges at the same point. Without this test that pair would
    // fill both slots and the real second crossing, on the opposite side, would be lost.
    if (n == 1 && p.distanceTo(out[0]) <= kZero)
      continue;
    out[n++] = p;
    if (n == 2)
      break;
  }
  return n;
}
} // namespace

// Decides whether text running along v would be upside down in the view. An angle to the view's x
// axis above 90 degrees says yes. At exactly 90 degrees the angle measured about the normal breaks
// the tie: with x to the right and the normal towards the viewer, a line pointing down reads
// backwards and one pointing up does not.
bool odDgDimReadsBackwards(const OdGeVector3d& v, const OdGeVector3d& viewX, const OdGeVector3d& normal)
{
  const double a = v.angleTo(viewX);
  if (a - kPi / 2 > kZero)
    return true;
  return std::fabs(a - kPi / 2) <= kZero && std::fabs(v.angleTo(viewX, normal) - a) <= kZero;
}

// Vectors no longer than 1e-10 give the fallback, which is returned as passed and so must already
// have unit length where the caller needs a direction.
OdGeVector3d OdDgDimSegmentDrawer::normalizeOrDefault(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  const double l = v.length();
  return l > kZero ? v / l : fallback;
}

// Measures how much of a dimension line is covered by a horizontal text of width w and height h
// when the line runs through the text's centre at angle a. The distances are taken between
// parallels to the box edges the line leaves through. Outputs that cannot be derived are not
// written, so callers must preset the three of them.
void computeHorizontalTextSpan(double& span, double& spanMargin, double& spanMarginB, double w, double h, double c,
                               double m, double a)
{
  const double ca = std::cos(a), sa = std::sin(a);
  const double x0 = w / 2, y0 = h / 2;
  // The parameter along the line where it meets x = X (or y = Y).
  const auto atX = [&](double X, double& t) {
    if (std::fabs(ca) <= kZero)
      return false;
    t = (X - x0) / ca;
    return true;
  };
  const auto atY = [&](double Yv, double& t) {
    if (std::fabs(sa) <= kZero)
      return false;
    t = (Yv - y0) / sa;
    return true;
  };
  double tl = 0.0;
  // A line leaving through the left edge is measured between vertical parallels. With w 4, h 2, m
  // 0.5 and a 0 the line meets x = 0 at -2, x = 0.5 at -1.5 and x = 5 at 3, giving a margin of 0.5
  // and a span of 5. `tl` is read after atX() has succeeded, so a vertical line skips the height
  // test.
  const bool left = atX(0.0, tl) && y0 + tl * sa >= -kZero && y0 + tl * sa <= h + kZero;
  if (left)
  {
    double tA, tB, tE;
    const bool A = atX(0.0, tA), B = atX(w + 2 * m, tB), E = atX(m, tE);
    if (A && E)
      spanMargin = std::fabs(tE - tA);
    if (A && B)
      span = std::fabs(tB - tA);
    return;
  }
  double tP, tQ, tR, tS;
  // Steep lines are measured between horizontal parallels, and here the two margins can differ.
  // With h 2, m 0.5, c 1 and a at 90 degrees, tP is -1, tQ 2, tR 1.5 and tS 2, so the span is 3
  // and both margins are 0.5.
  const bool P = atY(0.0, tP), Q = atY(h + 2 * m, tQ), R = atY(h + m, tR), S = atY(h + m + c / 2, tS);
  if (R && S)
    spanMargin = std::fabs(tS - tR);
  if (P && Q)
    span = std::fabs(tQ - tP);
  if (Q && R)
    spanMarginB = std::fabs(tR - tQ);
}

// Must run before draw(): it copies the record's settings and the text's size into members and
// settles which of the three layouts applies. The order matters, because the leader length, the
// text span and the choice of vertical text each build on members read earlier.
void OdDgDimSegmentDrawer::init(const OdDgDimension* dim, const EDimension* record, const OdDgDimTextDraw* text,
                                const OdGePoint3d& start, const OdGePoint3d& end, const OdGeVector3d& viewX)
{
  // Cleared first, so that an init() leaving early makes the following draw() do nothing instead
  // of using the settings of a previous segment.
  m_valid = false;
  if (!dim || !record || !text)
    return;
  const EDimension& r = *record;
  m_fitFlagA = fitFlagA(r);
  m_fitFlagB = fitFlagB(r);
  m_textPlacement = r.getExtendedMode();
  m_fitOption = r.getInfoCode3();
  m_minLeader = distance(r, 4);
  m_terminatorWidth = distance(r, 5);
  m_terminatorHeight = distance(r, 6);
  m_textHeight = text->getHeight(false);
  m_secondaryTextHeight = text->getHeight(true);
  m_textWidth = text->getRightEdge(false);
  m_textMargin = distance(r, 3);
  m_textLift = distance(r, 2);
  m_charWidth = r.fixedPart().textWidth;
  m_innerLineFlag = flagBits(r, 0, 1) != 0;
  m_horizontalText = isTextHorizontal(r);
  m_centredTextShift = r.getCentredTextShift() * m_textHeight;
  m_hasElbowLength = r.hasElbowLength();
  m_elbowLength = m_hasElbowLength ? dim->kindRecord().getElbowLength(*dim) : 0.0;
  m_textVertical = false;
  const OdUInt32 location = textLocation(r);
  m_useMinLeader = r.getNumberedInfoFlag(EDimension::kUseMinLeaderFlag, true);
  // Without its own minimum the leader is two terminator widths long, for example 6 for a width of
  // 3, so m_terminatorWidth has to be read before this.
  if (!m_useMinLeader)
    m_minLeader = 2 * m_terminatorWidth;
  // From here on the placement is 0 as for centred text, and m_textPlacement no longer equals the
  // record's extended mode. Later code has to ask the member, not the record.
  if (m_textPlacement == 1 && flagBits(r, 9, 1) != 0)
  {
    m_textPlacement = 0;
    m_fitFlagB = false;
  }
  m_textSpan = m_textWidth;
  // Presets for computeHorizontalTextSpan(), which leaves the second margin unwritten when the
  // line crosses the left edge of the text.
  m_spanMargin = m_spanMarginB = m_textMargin;
  if (m_horizontalText)
  {
    const OdGeVector3d u = normalizeOrDefault(end - start, OdGeVector3d::kXAxis);
    computeHorizontalTextSpan(m_textSpan, m_spanMargin, m_spanMarginB, m_textWidth, m_textHeight, m_charWidth,
                              m_textMargin, folded(u.angleTo(viewX)));
  }
  else
    m_textSpan = m_textWidth + 2 * m_textMargin;
  // Needs the final m_textSpan: with width 8 and margin 1 an aligned text spans 10, so location 2
  // turns it vertical on a segment of length 9. m_horizontalText is cleared because draw() tests
  // it before m_textVertical.
  if (location == 1 || (location == 2 && m_textSpan > start.distanceTo(end)))
  {
    m_textVertical = true;
    m_horizontalText = false;
  }
  m_valid = true;
}

// Picks one layout by the flags init() settled. The layouts overwrite members such as
// m_textPlacement, m_centredTextShift and m_fitOption, so the values read from the record hold for
// one draw and init() has to come before the next.
void OdDgDimSegmentDrawer::draw(const OdDgDimension* dim, const EDimension* record, OdGiWorldDraw* wd,
                                OdDgDimTextDrawHolder text, OdUInt32 j, double p, double o,
                                OdDgDimSegmentGeometry seg)
{
  if (text.isNull() || !dim || !record || !wd || !m_valid)
    return;
  if (m_horizontalText)
    drawWithHorizontalText(*dim, *record, wd, text, j, p, o, seg);
  else if (m_textVertical)
    drawWithVerticalText(*dim, *record, wd, text, j, p, seg);
  else
    drawWithAlignedText(*dim, *record, wd, text, j, p, o, seg);
}

// Packs the members into the input of dgdim::computeFit() and unpacks its answer. `fit.innerLine`
// goes in as well as out, so the caller sets it from m_innerLineFlag before the call. The length
// comes back unchanged.
double OdDgDimSegmentDrawer::computeFit(OdUInt32 terminatorMode, bool centred, bool strictMargins,
                                        OdDgDimFitResult& fit, double length) const
{
  SegmentFitInput in;
  in.fitOption = m_fitOption;
  in.terminatorMode = terminatorMode;
  in.fitFlagA = m_fitFlagA;
  in.fitFlagB = m_fitFlagB;
  in.useMinLeader = m_useMinLeader;
  in.centred = centred;
  in.strictMargins = strictMargins;
  in.innerLine = fit.innerLine;
  in.span = m_textSpan;
  in.minLeader = m_minLeader;
  in.margin = m_textMargin;
  in.spanMargin = m_spanMargin;
  in.spanMarginB = m_spanMarginB;
  const SegmentFit r = dgdim::computeFit(in, length);
  fit.textInside = r.textInside;
  fit.terminatorsInside = r.terminatorsInside;
  fit.innerLine = r.innerLine;
  fit.textMayMove = r.textMayMove;
  fit.leaderOutsideStart = r.leaderOutsideStart;
  fit.innerTerminators = r.innerTerminators;
  fit.terminatorsFlipped = r.terminatorsFlipped;
  return length;
}

void OdDgDimSegmentDrawer::getTextPositionAlongLine(OdUInt32 j, bool textInside, bool terminatorsInside,
                                                    double& position, double length, double charWidth) const
{
  SegmentFit fit;
  fit.textInside = textInside;
  fit.terminatorsInside = terminatorsInside;
  // `position` is read as well as written: the caller's value goes in as the last argument, so it
  // must be set beforehand.
  position = textPositionAlongLine(j, fit, m_useMinLeader, length, charWidth, m_textSpan, m_minLeader, position);
}

void OdDgDimSegmentDrawer::getTerminatorTypes(const EDimension& record, bool first, bool continued,
                                              OdUInt32& start, OdUInt32& end)
{
  terminatorTypes(record, first, continued, start, end);
}

void OdDgDimSegmentDrawer::readTextOffsetSettings(const EDimension& record, bool noPointOffset,
                                                  OdDgDimTextOffsetSettings& t) const
{
  // Starting from defaults means a dimension without an offset option returns with no trace of
  // earlier settings.
  t = OdDgDimTextOffsetSettings();
  const OdSmartPtr<OdDgDimOption> option = record.getOption(OdDgDimOption::kOffset);
  if (option.isNull())
    return;
  const OdDgDimOptionOffset* offset = dynamic_cast<const OdDgDimOptionOffset*>(option.get());
  // An option of another class under the offset code is an error here and throws, whereas a
  // missing option is an ordinary case that keeps the defaults.
  if (!offset)
    throw OdError(eNotThatKindOfClass);
  t.offsetByRecord = record.getOffsetFitValue();
  // The offset is in force when the record asks for it or when the point carries its own. The
  // layouts pass `noPointOffset` as true for an offset of at most 1e-10.
  t.offsetActive = t.offsetByRecord || !noPointOffset;
  t.chainType = offset->getBits4to7();
  // Terminator kinds above 4 fall back to 0, so a stored 7 gives 0.
  t.leaderTerminator = offset->getBits0to3() > 4 ? 0 : offset->getBits0to3();
  t.alignment = offset->getBits9to10();
  if (offset->getBit8())
    t.elbowLength = m_hasElbowLength ? m_elbowLength : m_minLeader;
}

void OdDgDimSegmentDrawer::placeAndDrawText(const OdDgDimension& dim, OdGiWorldDraw* wd, const OdDgDimTextDraw& text,
                                            const OdDgDimSegmentGeometry& seg, const OdGePoint3d& origin,
                                            const OdGeVector3d& xDir, bool inside) const
{
  // The three layouts all place their text through here, so the placement kept under the segment's
  // text key uses the same origin and direction as the text drawn.
  dim.setMeasuredTextPlacement(seg.textKey, origin, xDir, inside);
  drawTextAt(dim, wd, text, origin, xDir, seg.normal);
}

// --- Text along the line -------------------------------------------------------

void OdDgDimSegmentDrawer::placeOffsetText(const EDimension& r, const OdGeVector3d& u, const OdGeVector3d& viewX,
                                           const OdGeVector3d& normal, OdUInt32 j, double half,
                                           OdDgDimTextOffsetSettings& t, double& p, double& o) const
{
  const double h = r.fixedPart().textHeight;
  // The distance across the line: lift 1, distance 1 and a text height of 4 give 1 + 1 + 1 = 3. On
  // a line that reads backwards the text axes are reversed and the text grows the other way from
  // its origin, so one more text height is added below, giving 7.
  o = m_textLift + distance(r, 1) + 0.25 * h;
  p = half;
  const bool swapped = odDgDimReadsBackwards(u, viewX, normal);
  if (swapped)
    o += h;
  // Other justifications keep the text at the middle and leave the side flags as they came in.
  if (j < 1 || j > 4)
    return;
  const double S = m_textSpan, e = t.elbowLength;
  // Justifications 1 and 2 belong to the start side and 3 and 4 to the end side as the reader sees
  // them, so a line that reads backwards swaps the sides: 1 then goes to the end side.
  const bool startSide = (j <= 2) != swapped;
  if (startSide)
  {
    t.textOnStartSide = true;
    // The text first moves sideways by 0.3 of its offset, then clears the elbow. With half 10, o
    // 2, S 5, e 1 and a chain type other than 1, p is 10 - 0.6 - 6 = 3.4, so that the span ends at
    // 8.4 and the elbow reaches 9.4.
    p -= 0.3 * o;
    if (t.chainType == 1 && (t.alignment == 0 || t.alignment == 1))
    {
      p -= S + e;
      t.textBeforeLeader = true;
    }
    else if (t.chainType == 1 && t.alignment == 2)
    {
      p += e;
      t.textBeforeLeader = false;
    }
    else if (t.chainType != 1)
    {
      t.textBeforeLeader = true;
      p -= S + e;
    }
  }
  else
  {
    t.textOnStartSide = false;
    p += 0.3 * o;
    if (t.chainType == 1 && (t.alignment == 0 || t.alignment == 2))
    {
      t.textBeforeLeader = false;
      p += e;
    }
    else if (t.chainType == 1 && t.alignment == 1)
    {
      t.textBeforeLeader = true;
      p -= S + e;
    }
    else if (t.chainType != 1)
    {
      t.textBeforeLeader = false;
      p += e;
    }
  }
}

void OdDgDimSegmentDrawer::placeOffsetTextAtMiddle(OdDgDimTextOffsetSettings& t, double& p, double&, double x) const
{
  t.textBeforeLeader = t.textOnStartSide = false;
  const double e = t.elbowLength;
  // The text starts at p and its elbow runs back to p - e. It counts as on the start side when
  // that elbow end lies before the middle x.
  const auto asChain0 = [&]() { t.textOnStartSide = x > p - e; };
  if (t.chainType == 0 || (t.chainType == 1 && t.alignment == 2))
    asChain0();
  else if ((t.chainType == 1 && t.alignment == 1) || x > p)
  {
    t.textBeforeLeader = true;
    // Here the text ends at p and the elbow runs on to p + e, so the side must be tested before p
    // is moved back by the span. With x 10, p 4, e 1 and S 5 the side is the start side (10 > 5)
    // and p becomes -1, putting the span at -1 to 4.
    t.textOnStartSide = x > p + e;
    p -= m_textSpan;
  }
  else
    asChain0();
}

void OdDgDimSegmentDrawer::computeTextOrigin(const OdGeVector3d& u, const OdGeVector3d& w, const OdGeVector3d& viewX,
                                             const OdGeVector3d& normal, const OdGePoint3d& start, bool doubleUnit,
                                             double p, double o, OdGePoint3d& origin, OdGeVector3d& X,
                                             OdGeVector3d& Y) const
{
  X = u;
  // Reversed text starts at the far end of the same stretch. With p 2, width 6 and margin 1 the
  // origin is at 9 and the text runs back to 3, just where forward text would run from 3 to 9.
  if (odDgDimReadsBackwards(u, viewX, normal))
  {
    X = -u;
    p += m_textWidth;
  }
  Y = turned(X, kPi / 2, normal);
  origin = start + (p + m_textMargin) * u + o * w;
  // Dual text keeps its origin on the line: its box is centred on the origin, as
  // drawDimensionLineAroundText() assumes for its corners.
  if (doubleUnit)
    return;
  // Single text has its origin on the baseline. Placement 0 lowers it by half a height to centre
  // it. Placement 2 belongs on the side of w, so when Y points away from w it is moved by lift
  // plus height, which leaves the top of the text one lift away from the line.
  if (m_textPlacement == 0)
    origin += (-m_textHeight / 2 + m_centredTextShift) * Y;
  else if (m_textPlacement == 2 && Y.angleTo(w) > kPi / 2)
    origin += -(m_textLift + m_textHeight) * Y;
  else
    origin += m_textLift * Y;
}

// Draws the dimension line with a gap where the text box lies, widened by `margin`. The result is
// true when the line meets the box and false when it is empty or misses the box, in which case a
// line that is not empty is drawn whole.
bool drawDimensionLineAroundText(OdGiWorldDraw* wd, bool doubleUnit, double h, double w, double margin,
                                 const OdGePoint3d& start0, const OdGePoint3d& end0, const OdGePoint3d& origin,
                                 const OdGeVector3d& X, const OdGeVector3d& Y)
{
  if (start0.distanceTo(end0) <= kZero)
    return false;
  OdGePoint3d C[4];
  C[0] = doubleUnit ? origin - (h / 2) * Y : origin;
  C[1] = C[0] + w * X;
  C[2] = C[1] + h * Y;
  C[3] = C[2] - w * X;
  const OdGeVector3d n = OdDgDimSegmentDrawer::normalizeOrDefault(X.crossProduct(Y), OdGeVector3d::kZAxis);
  // Both ends are projected into the text's plane, so that crossings found from x and y alone are
  // real points on the line.
  const OdGePoint3d start = start0 - (start0 - origin).dotProduct(n) * n;
  const OdGePoint3d end = end0 - (end0 - origin).dotProduct(n) * n;
  const double tol = h / 10000000;
  OdGePoint3d I[2];
  const int count = boxCrossings(start, end, C, X, Y, tol, I, nullptr);
  const auto towards = [&](const OdGePoint3d& from, const OdGePoint3d& to, double len) {
    // A negative or zero length draws nothing, which covers a line end lying closer to the box
    // than the margin.
    if (len > kZero)
      line(wd, from, from + len * OdDgDimSegmentDrawer::normalizeOrDefault(to - from, X));
  };
  if (count == 2)
  {
    OdGePoint3d A = I[0], B = I[1];
    // The crossings come in edge order, left edge first, so on a line running right to left they
    // must be swapped. With start 0, box 3 to 7, end 10 and margin 1, the pieces are 0 to 2 and 10
    // to 8.
    if (A.distanceTo(start) > B.distanceTo(start))
      std::swap(A, B);
    towards(start, A, A.distanceTo(start) - margin);
    towards(end, B, end.distanceTo(B) - margin);
    return true;
  }
  if (count == 1)
  {
    const OdGePoint3d E = I[0];
    const double diag = std::sqrt(w * w + h * h);
    const OdGeVector3d u = OdDgDimSegmentDrawer::normalizeOrDefault(end - start, X);
    OdGePoint3d F[2], B[2];
    // A single crossing means one end lies inside the box or the line touches a corner. Each end
    // in turn is pushed out by the box diagonal, 5 for a 3 by 4 box, which is enough to leave the
    // box from inside. A new crossing ahead shows that `end` is inside, so the piece from `start`
    // remains; one behind shows the reverse. With neither, the line merely touches and is drawn
    // whole.
    const bool forward = boxCrossings(start, end + diag * u, C, X, Y, tol, F, &E) > 0;
    const bool backward = boxCrossings(start - diag * u, end, C, X, Y, tol, B, &E) > 0;
    if (forward && !backward)
    {
      if (E.distanceTo(start) > margin)
        towards(start, E, E.distanceTo(start) - margin);
      return true;
    }
    if (backward && !forward)
    {
      if (end.distanceTo(E) > margin)
        towards(end, E, end.distanceTo(E) - margin);
      return true;
    }
    if (!forward && !backward)
      line(wd, start, end);
    return true;
  }
  line(wd, start, end);
  return false;
}

namespace
{
// What the shared drawing of dimension line and terminators needs.
struct LineGroups
{
  // The pointers refer to the objects of the layout call that builds the struct, so it must not
  // outlive that call.
  const OdDgDimension* dim;
  const EDimension* record;
  OdGiWorldDraw* wd;
  const OdDgDimSegmentDrawer* ctx;
  const OdDgDimSegmentGeometry* seg;
  OdGeVector3d u, X, Y;
  OdGePoint3d origin;
  double L;
  bool doubleUnit;
  // Set when the line may run through the text without a gap; inner() then skips the search for
  // the box crossings.
  bool wholeInner;
  OdUInt32 ts, te;

  // A distance along the line from its start: negative values lie before the segment and values
  // above L beyond it.
  OdGePoint3d at(double k) const { return seg->start + k * u; }
  void term(OdUInt32 kind, const OdGePoint3d& p, const OdGeVector3d& dir) const
  {
    dim->drawTerminator(*record, wd, kind, p, dir, ctx->m_terminatorWidth, ctx->m_terminatorHeight, seg->normal);
  }
  void broken() const
  {
    drawDimensionLineAroundText(wd, doubleUnit, ctx->m_textHeight, ctx->m_textWidth, ctx->m_spanMargin, seg->start,
                                seg->end, origin, X, Y);
  }
  void inner() const
  {
    if (wholeInner)
      line(wd, seg->start, seg->end);
    else
      broken();
  }
  void outerLeaders() const
  {
    line(wd, seg->start, seg->start - ctx->m_minLeader * u);
    line(wd, seg->end, seg->end + ctx->m_minLeader * u);
  }
  void outerTerminators() const
  {
    term(ts, seg->start, -u);
    term(te, seg->end, u);
  }
  void insideGroup() const
  {
    // The inner line is dropped when fit flag A is set and the segment is too short for two
    // leaders and the text: with leader 3 and span 10 that is below 16. The terminators are drawn
    // regardless.
    if (L >= 2 * ctx->m_minLeader + ctx->m_textSpan || !ctx->m_fitFlagA)
      inner();
    term(ts, seg->start, u);
    term(te, seg->end, -u);
  }
  void outsideGroup() const
  {
    inner();
    outerLeaders();
    outerTerminators();
  }
  // The choice of groups; true when the text lies outside the segment
  // without an offset (the caller then continues the line under it).
  bool choose(bool within, OdDgDimFitResult& F, const OdDgDimTextOffsetSettings& T, double p) const
  {
    if (within && F.terminatorsInside)
      insideGroup();
    else if (within)
    {
      if (T.offsetActive || F.innerLine)
        outsideGroup();
      else
      {
        outerLeaders();
        outerTerminators();
      }
    }
    else
    {
      if (p > L && F.leaderOutsideStart)
        F.terminatorsInside = false;
      if (p < 0 && F.leaderOutsideStart)
      {
        if (!T.offsetActive)
          return true;
        outsideGroup();
      }
      else if (T.offsetActive)
      {
        if (F.terminatorsInside)
          insideGroup();
        else
          outsideGroup();
      }
      else
        return true;
    }
    return false;
  }
  // The text outside the segment without an offset: the line, stubs or
  // leaders and the terminators.
  void outsideText(const OdDgDimFitResult& F, double p) const
  {
    const double d = ctx->m_minLeader, s = ctx->m_spanMargin, tw = ctx->m_textWidth, S = ctx->m_textSpan;
    // Flipped terminators that lie inside get two short stubs, one leader length from each end, in
    // place of the full line.
    if (!F.terminatorsFlipped && (F.innerLine || F.terminatorsInside))
      broken();
    else if (F.terminatorsFlipped && F.terminatorsInside)
    {
      line(wd, seg->start, seg->start + d * u);
      line(wd, seg->end, seg->end - d * u);
    }
    if (F.terminatorsInside)
    {
      term(ts, seg->start, u);
      term(te, seg->end, -u);
      return;
    }
    if (F.innerTerminators)
    {
      // Text lifted off the line and lying outside the segment is underlined: the leader on its
      // side is stretched to the far end of the text when its normal length falls short.
      const bool lifted = ctx->m_textPlacement != 0 && !F.textInside;
      OdGePoint3d startTo = seg->start - d * u;
      if (lifted && p < 0)
      {
        const bool forwards = X.angleTo(u) <= 1e-4;
        // With p -12, s 1 and d 3 the start leader runs to -11, where the text begins, instead of
        // to -3.
        if (forwards && std::fabs(p) > d)
          startTo = at(p + s);
        else if (!forwards && std::fabs(p) > d)
          startTo = at(p + S - tw - s);
      }
      double e = d;
      if (lifted && p + tw + s > L && p + tw + s - L > d)
        e = p + tw + s - L;
      line(wd, seg->start, startTo);
      line(wd, seg->end, seg->end + e * u);
    }
    outerTerminators();
  }
};
} // namespace

void OdDgDimSegmentDrawer::drawOffsetLeader(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                            const OdDgDimTextOffsetSettings& T, const OdDgDimSegmentGeometry& seg,
                                            const OdGeVector3d& u, const OdGeVector3d& w, const OdGePoint3d& a0,
                                            double L, const OdGeVector3d& X, const OdGeVector3d& Y, bool horizontal,
                                            double o) const
{
  OdGePoint3d a = a0;
  const double e = T.elbowLength;
  // The elbow runs along the line for aligned text, along the text for
  // horizontal text.
  const OdGeVector3d elbowDir = horizontal ? X : u;
  // The elbow leaves the text end at a0, and the leader proper continues from the elbow's far end.
  // Without an elbow it starts at a0 itself.
  if (std::fabs(e) > kZero)
  {
    const OdGePoint3d b = T.textBeforeLeader ? a + e * elbowDir : a - e * elbowDir;
    line(wd, a, b);
    a = b;
  }
  const OdGePoint3d m = seg.start + (L / 2) * u;
  // v is the direction in which the leader reaches the middle of the segment. The curved forms may
  // replace it, and the terminator at the end of the method is turned by it. When a and m
  // coincide, w stands in.
  OdGeVector3d v = normalizeOrDefault(m - a, w);
  const auto straight = [&]() { line(wd, a, m); };
  const auto curve = [&](const OdGeVector3d& startTangent) {
    if (a.distanceTo(m) <= kZero)
      return;
    OdGePoint3dArray fit;
    fit.append(a);
    fit.append(m);
    // The curve's constructor can throw for a pair of points or tangents it cannot use. The
    // straight leader then takes its place and the rest of the dimension is still drawn.
    try
    {
      const OdGeNurbCurve3d c(fit, startTangent, v);
      wd->geometry().nurbs(c);
    }
    catch (const OdError&)
    {
      straight();
    }
  };
  // Types 1, 2 and 3 draw a straight line, a quarter ellipse and a fitted curve. Other types add
  // nothing between elbow and middle, but still get the terminator.
  if (T.chainType == 1)
    straight();
  else if (T.chainType == 2 && !horizontal)
  {
    const OdGeVector3d major = T.textOnStartSide ? u : -u;
    // The point a lies o off the line, so Pythagoras gives its distance along the line: 5 from m
    // with o 3 gives R 4. The quarter ellipse centred R from m starts at m for angle 0 and ends at
    // a for 90 degrees.
    const double sq = a.distanceTo(m) * a.distanceTo(m) - o * o;
    const double R = sq > 0 ? std::sqrt(sq) : 0.0;
    if (R <= kZero || std::fabs(o) <= kZero)
      straight();
    else
    {
      const OdGeVector3d minor = o > 0 ? w : -w;
      wd->geometry().ellipArc(OdGeEllipArc3d(m - R * major, major, minor, R, std::fabs(o), 0.0, kPi / 2));
    }
    v = T.textOnStartSide ? -w : w;
  }
  else if (T.chainType == 2)
  {
    // The corner where the line through m along the text meets the line
    // through a across it.
    const OdGeVector3d n = X.crossProduct(Y);
    const double den = X.crossProduct(Y).dotProduct(n);
    bool drawn = false;
    if (std::fabs(den) > kZero)
    {
      const double s = (a - m).crossProduct(Y).dotProduct(n) / den;
      // Moving from m along the text by the X part of a - m gives the corner: m (0,0) and a (3,4)
      // give C (3,0) and radii 3 and 4. If either radius vanishes, a and m share a row or column,
      // there is no quarter ellipse and a straight leader is drawn.
      const OdGePoint3d C = m + s * X;
      const double rM = m.distanceTo(C), rm = a.distanceTo(C);
      if (rM > kZero && rm > kZero)
      {
        wd->geometry().ellipArc(OdGeEllipArc3d(C, (m - C) / rM, (a - C) / rm, rM, rm, 0.0, kPi / 2));
        v = -((a - C) / rm);
        drawn = true;
      }
    }
    if (!drawn)
      straight();
  }
  else if (T.chainType == 3)
  {
    const OdGeVector3d dir = horizontal ? X : u;
    curve(T.textBeforeLeader ? dir : -dir);
  }
  // -v points from the middle back along the leader, the same sense in which an inside terminator
  // gets the direction running into the segment.
  dim.drawTerminator(record, wd, T.leaderTerminator, m, -v, m_terminatorWidth, m_terminatorHeight, seg.normal);
}

void OdDgDimSegmentDrawer::drawWithAlignedText(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                               OdDgDimTextDrawHolder text, OdUInt32 j, double p, double o,
                                               const OdDgDimSegmentGeometry& seg)
{
  const double L = seg.start.distanceTo(seg.end);
  const OdGeVector3d u = L <= kZero ? OdGeVector3d::kXAxis : (seg.end - seg.start) / L;
  const OdGeVector3d w = normalizeOrDefault(seg.witnessDirection, OdGeVector3d::kYAxis);
  OdDgDimFitResult F;
  F.innerLine = m_innerLineFlag;
  computeFit(terminatorMode(record), m_textPlacement == 0, false, F, L);
  OdDgDimTextOffsetSettings T;
  readTextOffsetSettings(record, std::fabs(o) <= kZero, T);

  // At most one of `kept` and `normal` becomes true: `kept` for a position set by the offset
  // rules, `normal` for one found along the line. Both stay false when the offset at the middle
  // proves too small.
  bool kept = false, normal = false, keepOffset = false;
  if (T.offsetActive && T.offsetByRecord && j != 0)
  {
    if (F.textInside)
    {
      // The record's offset gives way to text that fits, but the point's
      // own text offset still moves the text across the line.
      T.offsetActive = false;
      normal = true;
      keepOffset = true;
    }
    else
    {
      placeOffsetText(record, u, seg.viewXDirection, seg.normal, j, L / 2, T, p, o);
      kept = true;
    }
  }
  else if (T.offsetActive && !T.offsetByRecord)
  {
    if (j != 0)
    {
      m_textPlacement = 0;
      normal = true;
    }
    else
    {
      placeOffsetTextAtMiddle(T, p, o, L / 2);
      // Text taller than its offset would overlap the line, for example height 4 at offset 3. The
      // offset and its leader are then given up and the text sits on the line at the p already
      // worked out.
      if (m_textHeight > std::fabs(o))
      {
        o = 0.0;
        T.offsetActive = false;
      }
      else
        kept = true;
    }
  }
  else
    normal = true;
  if (normal)
  {
    if (!T.offsetActive && !keepOffset)
      o = 0.0;
    // Justification 0 keeps the position passed in, and the text may then lie outside the segment,
    // which is what textMayMove tells the drawing below. Other justifications get a computed
    // position.
    if (j == 0)
      F.textMayMove = true;
    else
      getTextPositionAlongLine(j, F.textInside, F.terminatorsInside, p, L, m_charWidth);
  }
  if (kept)
  {
    // Placement 0 without a shift makes computeTextOrigin() centre the text at exactly o from the
    // line, with no lift added on top.
    m_textPlacement = 0;
    m_centredTextShift = 0.0;
    F.textMayMove = false;
  }

  const double p0 = p;
  const bool doubleUnit = text->isDualUnit();
  const bool wants = text->wantsSeparatorLine();
  OdGePoint3d O;
  OdGeVector3d X, Y;
  computeTextOrigin(u, w, seg.viewXDirection, seg.normal, seg.start, doubleUnit, p, o, O, X, Y);
  placeAndDrawText(dim, wd, *text.get(), seg, O, X, F.textInside);
  if (doubleUnit && m_textPlacement == 0 && (wants || T.offsetActive))
  {
    OdGePoint3d a, b;
    if (text->getSeparatorLine(a, b, O, X, Y))
      line(wd, a, b);
  }

  LineGroups G{&dim, &record, wd, this, &seg, u, X, Y, O, L, doubleUnit, doubleUnit && !wants, 0, 0};
  getTerminatorTypes(record, seg.firstSegment != 0, seg.continued != 0, G.ts, G.te);
  const double tw = m_textWidth, s = m_spanMargin, d = m_minLeader;
  // The text ends at p0 + s + tw. With L 20, tw 10 and s 1 it counts as within for p0 from 0 to 9.
  const bool within = p0 >= 0 && p0 + tw + s <= L;
  if (G.choose(within, F, T, p0))
  {
    G.outsideText(F, p0);
    if (F.textMayMove)
    {
      const bool offLine = m_textPlacement != 0 && !(doubleUnit && wants);
      const bool outside = !F.terminatorsInside;
      // Joins the text to the nearer end of the segment. For p0 -12, tw 6 and s 1 the text covers
      // -11 to -5: lifted text is underlined as far as -11, while text on the line stops the line
      // at -4, one margin short of it.
      if (p0 < 0)
      {
        if (offLine && p0 + s <= 0)
          line(wd, seg.start, G.at(p0 + s));
        else if (!offLine && p0 + tw + s <= 0)
          line(wd, seg.start, G.at(p0 + tw + 2 * s));
        if (outside)
          line(wd, seg.end, seg.end + d * u);
      }
      else
      {
        if (offLine)
        {
          // Lifted text ending within one leader length of the segment's end needs no longer line:
          // with L 10, d 3 and a text end at 12 the ordinary leader to 13 already passes under it.
          if (outside && L + d > p0 + tw + s)
            line(wd, seg.end, seg.end + d * u);
          else
            line(wd, seg.end, G.at(p0 + tw + s));
        }
        else if (p0 >= L)
          line(wd, seg.end, G.at(p0));
        if (outside)
          line(wd, seg.start, seg.start - d * u);
      }
    }
  }

  if (T.offsetActive)
  {
    OdGePoint3d a = O;
    // Moves the leader's start to mid height of the text; a dual text has its origin there
    // already.
    if (!doubleUnit)
      a += (m_textHeight / 2) * Y;
    const double g = m_textMargin;
    // The leader leaves one margin beyond the text end that faces it. When X runs against u, the
    // end further along the line is the text's origin, so the two cases trade places.
    if (X.angleTo(u) > kPi / 2)
      a += T.textBeforeLeader ? -g * X : (tw + g) * X;
    else
      a += T.textBeforeLeader ? (tw + g) * X : -g * X;
    drawOffsetLeader(dim, record, wd, T, seg, u, w, a, L, X, Y, false, o);
  }
}

// --- Horizontal text -----------------------------------------------------------

void OdDgDimSegmentDrawer::placeOffsetTextHorizontal(const EDimension& r, const OdGeVector3d& u,
                                                     const OdGeVector3d& w, const OdGeVector3d& viewX,
                                                     const OdGeVector3d& normal, double half, bool parallel,
                                                     OdDgDimTextOffsetSettings& t, double& p, double& o,
                                                     double& z) const
{
  const double h = r.fixedPart().textHeight;
  const bool backwards = odDgDimReadsBackwards(u, viewX, normal);
  o = m_textLift + distance(r, 1) + 0.25 * h + (backwards ? h : 0.0);
  const double tw = m_textWidth, g = m_textMargin, e = t.elbowLength;
  const bool chosen = t.chainType == 1 && t.alignment != 0;
  if (parallel)
  {
    // On a parallel line the text slides along itself through z. With e 2, tw 6 and g 1, z is -10:
    // the text covers -9 to -3 from the middle and, after its margin, leaves the elbow -2 to 0.
    p = half;
    z = 0.0;
    if (std::fabs(e) > kZero)
      z = -e - tw - 2 * g;
    if (backwards)
      z += 2 * g + tw;
    t.textBeforeLeader = chosen ? t.alignment == 1 : std::fabs(e) > kZero;
    return;
  }
  // computeHorizontalTextOrigin() adds half the span back, so the text's centre starts at the
  // middle of the segment. z then shifts it sideways by elbow, margin and half a width, to the
  // side w leans to.
  p = half - m_textSpan / 2;
  z = tw / 2 + e + g;
  const double b = w.angleTo(viewX);
  if (b > kPi / 2)
    z = -z;
  // A forced alignment mirrors the text about its leader point. With tw 6, e 2 and g 1, z goes
  // from 6 to -2: the text moves from 3 to 9 over to -5 to 1, and the leader point stays at 2.
  if (chosen && t.alignment == 1)
  {
    t.textBeforeLeader = true;
    if (b < kPi / 2)
      z -= 2 * g + tw;
  }
  else if (chosen && t.alignment == 2)
  {
    t.textBeforeLeader = false;
    if (b > kPi / 2)
      z += 2 * g + tw;
  }
  else
    t.textBeforeLeader = b > kPi / 2;
}

void OdDgDimSegmentDrawer::placeOffsetTextHorizontalAtMiddle(const OdGePoint3d& start, const OdGePoint3d& middle,
                                                             const OdGeVector3d& u, const OdGeVector3d& w,
                                                             const OdGeVector3d& viewX, OdDgDimTextOffsetSettings& t,
                                                             double& p, double& o, double& z) const
{
  // The side follows from where the text point lies as seen from the middle; if the two coincide,
  // the text goes to the right. With width 6 and margin 1 its centre moves by 4 to that side.
  const OdGeVector3d toText = normalizeOrDefault(start + p * u + o * w - middle, viewX);
  const double c = viewX.angleTo(toText);
  p -= m_textSpan / 2;
  z += m_textWidth / 2 + m_textMargin;
  if (c > kPi / 2)
    z -= 2 * m_textMargin + m_textWidth;
  t.textBeforeLeader = (t.chainType == 1 && t.alignment != 0) ? t.alignment == 1 : c > kPi / 2;
}

void OdDgDimSegmentDrawer::computeHorizontalTextOrigin(const OdGeVector3d& u, const OdGeVector3d& w,
                                                       const OdGeVector3d& viewX, const OdGeVector3d& viewY,
                                                       const OdGeVector3d& normal, const OdGePoint3d& start,
                                                       bool parallel, bool doubleUnit, double p, double o, double z,
                                                       OdGePoint3d& origin, OdGeVector3d& X, OdGeVector3d& Y) const
{
  if (parallel)
  {
    computeTextOrigin(u, w, viewX, normal, start, doubleUnit, p, o, origin, X, Y);
    // computeTextOrigin() returns for dual text before applying the centred shift, so it is added
    // here.
    if (doubleUnit && m_textPlacement < 2 && std::fabs(m_centredTextShift) > kZero)
      origin += m_centredTextShift * Y;
  }
  else
  {
    X = viewX;
    Y = turned(X, kPi / 2, normal);
    const double a = folded(viewX.angleTo(u));
    const double tw = m_textWidth, th = m_textHeight, g = m_textMargin, S = m_textSpan;
    if (m_textPlacement > 1 && !doubleUnit)
    {
      origin = start + (p + S / 2) * u;
      // Clears a slanted line with the corner of the text. For a flat line `along` is 0 and k is
      // the lift. For a vertical one k is half the width plus the margin, which leaves the text
      // edge one margin away, and `along` centres the text's height on its point.
      const double along = std::sin(a) * th / 2;
      origin += (u.angleTo(Y) - kPi / 2 > kZero ? along : -along) * u;
      const double k = std::cos(a) * m_textLift + (tw / 2 + g) * std::sin(a);
      // Placement 2 stays on the side of w. Higher placements go to the side that is up in the
      // view, so they move against w when w points down.
      if (m_textPlacement == 2 || w.angleTo(viewY) - kPi / 2 <= 1e-4)
        origin += k * w;
      else
        origin -= k * w;
      origin -= (tw / 2) * X;
    }
    else
    {
      origin = start + (p + S / 2) * u - (tw / 2) * X;
      if (!doubleUnit)
        origin -= (th / 2) * Y;
    }
    // The parallel branch has o already applied by computeTextOrigin(), so adding it after both
    // branches would count it twice.
    origin += o * w;
  }
  origin += z * X;
}

void OdDgDimSegmentDrawer::drawWithHorizontalText(const OdDgDimension& dim, const EDimension& record,
                                                  OdGiWorldDraw* wd, OdDgDimTextDrawHolder text, OdUInt32 j,
                                                  double p, double o, const OdDgDimSegmentGeometry& seg)
{
  const double L = seg.start.distanceTo(seg.end);
  const OdGeVector3d u = L <= kZero ? OdGeVector3d::kXAxis : (seg.end - seg.start) / L;
  const OdGeVector3d w = normalizeOrDefault(seg.witnessDirection, OdGeVector3d::kYAxis);
  const OdGeVector3d& viewX = seg.viewXDirection;
  const bool doubleUnit = text->isDualUnit();
  const bool wants = text->wantsSeparatorLine();
  const double ang = u.angleTo(viewX);
  bool P = false, centred = false;
  // P holds when the line runs along the view's x axis in either direction, except for dual text
  // with a separator line, which is laid out like text on a slanted line.
  if (ang > kZero && std::fabs(ang - kPi) > kZero)
    centred = m_textPlacement == 0;
  else
  {
    P = !(doubleUnit && wants);
    centred = (m_textPlacement == 1 && P) || m_textPlacement == 0;
  }
  OdDgDimFitResult F;
  F.innerLine = m_innerLineFlag;
  computeFit(terminatorMode(record), centred, true, F, L);
  OdDgDimTextOffsetSettings T;
  readTextOffsetSettings(record, std::fabs(o) <= kZero, T);

  double z = 0.0;
  bool kept = false, normal = false;
  if (T.offsetActive && T.offsetByRecord && j != 0)
  {
    if (F.textInside)
    {
      // Text that fits loses its offset here completely: o is zeroed further down, while the
      // aligned layout keeps the point's own offset in this case.
      T.offsetActive = false;
      normal = true;
    }
    else
    {
      placeOffsetTextHorizontal(record, u, w, viewX, seg.normal, L / 2, P, T, p, o, z);
      kept = true;
    }
  }
  else if (T.offsetActive && !T.offsetByRecord && j != 0)
  {
    m_textPlacement = 0;
    if (!(doubleUnit && P))
      m_centredTextShift = 0.0;
    normal = true;
  }
  else if (T.offsetActive && !T.offsetByRecord)
  {
    placeOffsetTextHorizontalAtMiddle(seg.start, seg.start + 0.5 * (seg.end - seg.start), u, w, viewX, T, p, o, z);
    if (m_textHeight > std::fabs(o))
    {
      o = 0.0;
      T.offsetActive = false;
    }
    else
      kept = true;
  }
  else
    normal = true;
  if (kept)
  {
    m_textPlacement = 0;
    // The order of the two steps matters. Single text ends with half the secondary height as its
    // shift, dual text on a slanted line with none, and dual text on a parallel line keeps the one
    // from init().
    if (!doubleUnit || !P)
      m_centredTextShift = 0.0;
    F.textMayMove = false;
    if (!doubleUnit)
      m_centredTextShift = 0.5 * m_secondaryTextHeight;
  }
  if (normal)
  {
    if (!T.offsetActive)
      o = 0.0;
    if (j == 0)
      F.textMayMove = true;
    else
      getTextPositionAlongLine(j, F.textInside, F.terminatorsInside, p, L, m_charWidth);
  }

  const double p0 = p;
  OdGePoint3d O;
  OdGeVector3d X, Y;
  computeHorizontalTextOrigin(u, w, viewX, seg.viewYDirection, seg.normal, seg.start, P, doubleUnit, p, o, z, O, X,
                              Y);
  placeAndDrawText(dim, wd, *text.get(), seg, O, X, F.textInside);
  if (doubleUnit && m_textPlacement <= 1)
  {
    OdGePoint3d a, b;
    if (text->getSeparatorLine(a, b, O, X, Y))
      line(wd, a, b);
  }

  LineGroups G{&dim, &record, wd, this, &seg, u, X, Y, O, L, doubleUnit, doubleUnit && P && !wants, 0, 0};
  getTerminatorTypes(record, seg.firstSegment != 0, seg.continued != 0, G.ts, G.te);
  if (T.offsetActive)
    F.innerLine = true;
  if ((p0 < 0 || p0 > L) && F.leaderOutsideStart)
    F.terminatorsInside = false;
  const double tw = m_textWidth, s = m_spanMargin, s2 = m_spanMarginB, S = m_textSpan, d = m_minLeader;
  // The length the text takes from p0 up to its far side, without the margin beyond. On a slanted
  // line with S 12, s 1 and s2 2 it is 11.
  const double E = P ? s + tw : s + (S - s2);
  const bool within = p0 >= 0 && p0 + E <= L;
  if (G.choose(within, F, T, p0))
  {
    G.outsideText(F, p0);
    if (F.textMayMove)
    {
      // On a slanted line placement 1 is laid out centred like 0, so the text counts as off the
      // line from placement 2 on.
      const bool offLine = (P && m_textPlacement != 0) || (!P && m_textPlacement > 1);
      const bool outside = !F.terminatorsInside;
      if (p0 < 0)
      {
        if (offLine)
          line(wd, seg.start, G.at(F.terminatorsInside ? p0 + S - s2 : p0 + s2));
        else if (p0 + S <= 0)
          line(wd, seg.start, G.at(p0 + S));
      }
      else
      {
        if (offLine)
          line(wd, seg.end, G.at(P ? p0 + S - s2 : p0 + s2));
        else if (p0 >= L)
          line(wd, seg.end, G.at(p0));
        if (outside)
          line(wd, seg.start, seg.start - d * u);
      }
    }
  }

  if (T.offsetActive)
  {
    OdGePoint3d a = O;
    // The origin of dual text may include the centred shift, which is taken off again to reach mid
    // height. X follows the view here, so the text ends need no swap for a backwards line.
    a += doubleUnit ? -m_centredTextShift * Y : (m_textHeight / 2) * Y;
    a += T.textBeforeLeader ? (tw + m_textMargin) * X : -m_textMargin * X;
    drawOffsetLeader(dim, record, wd, T, seg, u, w, a, L, X, Y, true, o);
  }
}

// --- Vertical text -------------------------------------------------------------

void OdDgDimSegmentDrawer::drawWithVerticalText(const OdDgDimension& dim, const EDimension& record,
                                                OdGiWorldDraw* wd, OdDgDimTextDrawHolder text, OdUInt32 j, double p,
                                                const OdDgDimSegmentGeometry& seg)
{
  const double L = seg.start.distanceTo(seg.end);
  const OdGeVector3d u = L <= kZero ? OdGeVector3d::kXAxis : (seg.end - seg.start) / L;
  const OdGeVector3d w = normalizeOrDefault(seg.witnessDirection, OdGeVector3d::kYAxis);
  bool lineFirst, lineAnyway;
  OdUInt32 fitOption = m_fitOption;
  // lineFirst puts the terminators inside the segment; lineAnyway asks for the inner line when
  // they are outside. Fit option 1 selects outside terminators, but with drawInnerLine off it is
  // treated as 2 and they go inside.
  if (seg.drawInnerLine)
  {
    lineFirst = fitOption != 1;
    lineAnyway = fitOption == 1 ? true : m_innerLineFlag;
  }
  else
  {
    if (fitOption == 1)
      fitOption = 2;
    lineFirst = true;
    lineAnyway = m_innerLineFlag;
  }
  m_fitOption = fitOption;
  // On a segment of length 10 the justifications 1 to 4 give 0, 5, 5 and 10. Other values keep the
  // position passed in.
  if (j == 1)
    p = 0.0;
  else if (j == 2 || j == 3)
    p = L / 2;
  else if (j == 4)
    p = L;

  const bool doubleUnit = text->isDualUnit();
  const double tw = m_textWidth, th = m_textHeight;
  OdGeVector3d X = w;
  // The text runs along w, starting c from the line. With character width 2, distance 1 and text
  // width 6, c is 2, or 8 for reversed text; either way the text covers 2 to 8.
  double c = m_charWidth / 2 + distance(record, 1);
  if (odDgDimReadsBackwards(w, seg.viewXDirection, seg.normal))
  {
    X = -w;
    c += tw;
  }
  const OdGeVector3d Y = turned(X, kPi / 2, seg.normal);
  OdGePoint3d O;
  double q = p;
  if (m_textPlacement == 0 || m_textPlacement == 2)
  {
    if (doubleUnit)
      q = p - th / 2;
    if (m_textPlacement == 2)
      c += th / 2 + m_textLift;
    O = seg.start + q * u + c * w;
  }
  else
    O = seg.start + p * u + c * w + (m_textLift + (doubleUnit ? th / 2 : 0.0)) * Y;
  placeAndDrawText(dim, wd, *text.get(), seg, O, X, true);
  if (doubleUnit && m_textPlacement == 0)
  {
    OdGePoint3d a, b;
    if (text->getSeparatorLine(a, b, O, X, Y))
      line(wd, a, b);
  }

  OdUInt32 ts = 0, te = 0;
  getTerminatorTypes(record, seg.firstSegment != 0, seg.continued != 0, ts, te);
  const auto term = [&](OdUInt32 kind, const OdGePoint3d& at, const OdGeVector3d& dir) {
    dim.drawTerminator(record, wd, kind, at, dir, m_terminatorWidth, m_terminatorHeight, seg.normal);
  };
  const double d = m_minLeader;
  const auto outer = [&]() {
    line(wd, seg.start, seg.start - d * u);
    line(wd, seg.end, seg.end + d * u);
    term(ts, seg.start, -u);
    term(te, seg.end, u);
  };
  // Tests q, not p, at the start, because centring a dual text moves it back by half its height
  // and can push it before the segment.
  const bool room = q >= 0 && L >= p + tw + m_spanMargin;
  if (room && lineFirst)
  {
    if (L >= 2 * d + m_textSpan || !m_fitFlagA)
      line(wd, seg.start, seg.end);
    term(ts, seg.start, u);
    term(te, seg.end, -u);
  }
  else if (room)
  {
    if (lineAnyway)
      line(wd, seg.start, seg.end);
    outer();
  }
  else
  {
    // Without room the fit flag A is not consulted: the inner line is drawn unless the terminators
    // are outside and it was not asked for.
    if (lineFirst || lineAnyway)
      line(wd, seg.start, seg.end);
    if (lineFirst)
    {
      term(ts, seg.start, u);
      term(te, seg.end, -u);
    }
    else
      outer();
  }
}

// --- Fit of a horizontal text --------------------------------------------------

bool OdDgDimension::isTextOutside(const EDimension& record, const OdGePoint3d& start, const OdGePoint3d& end,
                                  const CDGDimensionPoint& point, const OdGeVector3d& normal, double length,
                                  double tw, double th) const
{
  const double g = distance(record, 3);
  const bool useMin = record.getNumberedInfoFlag(EDimension::kUseMinLeaderFlag, true);
  // The same leader rule as in OdDgDimSegmentDrawer::init(), repeated because this test runs
  // without a drawer. The two must stay in step, or text and line would disagree about the fit.
  const double d = useMin ? distance(record, 4) : 2 * distance(record, 5);
  Rotation view;
  viewRotation(*this, record, view);
  const OdGeVector3d viewX = view.rotateVector(OdGeVector3d::kXAxis);
  OdGeVector3d u = OdDgDimSegmentDrawer::normalizeOrDefault(end - start, OdGeVector3d::kXAxis);
  double span = tw, sm = g, smB = g;
  computeHorizontalTextSpan(span, sm, smB, tw, th, record.fixedPart().textWidth, g, folded(u.angleTo(viewX)));
  // Justified text has no free position, so the fit rules alone decide. Text with justification 0
  // is tested by where its offset really puts it.
  if (justification(point) != 0)
    return !fitsByFitOption(fitFlagA(record), useMin, fitFlagB(record), span, length, d, g, sm, smB);
  // With span 10, leader 3 and margin 1 this asks for 16, or 15 without the minimum leader flag. A
  // segment at least that long counts as holding the text, whatever the point's offset.
  const double room = useMin ? span + 2 * d : span + 2 * g + d;
  if (length >= room)
    return false;
  OdGePoint3d anchor = start + (point.getDimLineOffset() + sm) * u;
  // Reversed text is measured from its other end. With offset 2, sm 1, span 8 and tw 6 the anchor
  // moves from 3 to 9 and the ends tested are 10 and 2, the same stretch as for forward text.
  if (odDgDimReadsBackwards(u, viewX, normal))
  {
    anchor += tw * u;
    u = -u;
  }
  const auto onSegment = [&](const OdGePoint3d& p) {
    const OdGeVector3d s = end - start;
    const double len2 = s.dotProduct(s);
    const double tol = OdGeGlobals::tolerance.equalPoint();
    if (len2 <= kZero * kZero)
      return p.distanceTo(start) <= tol;
    // k is a fraction of the segment. It is multiplied by the length before the comparison because
    // the tolerance is a distance. An empty segment would divide by zero here, so it is handled
    // above by comparing with its start.
    const double k = (p - start).dotProduct(s) / len2;
    return p.distanceTo(start + k * s) <= tol && k * std::sqrt(len2) >= -tol &&
           k * std::sqrt(len2) <= std::sqrt(len2) + tol;
  };
  return !(onSegment(anchor - sm * u) && onSegment(anchor + (span - sm) * u));
}

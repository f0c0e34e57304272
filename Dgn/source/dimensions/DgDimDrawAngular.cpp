// The angular kinds: each segment an arc about the vertex from the start
// direction to an end direction, with its witness lines and its text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dimensions/DgDimDrawAngular.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimSegmentDraw.h"
#include "dimensions/DgDimension.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeTol.h"

namespace dgdim
{
namespace
{
using namespace vec;

// Whether a text direction reads backwards in the view: turned more than a
// quarter from the view's x direction, or exactly a quarter and pointing
// down the view.
bool readsBackwards(const OdGeVector3d& x, const OdGeVector3d& viewX, const OdGeVector3d& viewY)
{
  // angleTo gives an unsigned angle from 0 to pi, so at exactly a quarter turn it cannot tell up
  // from down; the dot product with the view's y direction settles that case.
  const double g = x.angleTo(viewX);
  return g - kPi / 2 > kZero || (std::fabs(g - kPi / 2) <= kZero && x.dotProduct(viewY) < 0.0);
}

void drawLine(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
  if (a.distanceTo(b) <= kZero)
    return;
  const OdGePoint3d pts[2] = {a, b};
  wd->geometry().polyline(2, pts);
}

// The arc about `C` from the direction `from` over `sweep` (either sense);
// nothing for a sweep or radius of 0.
void drawArc(OdGiWorldDraw* wd, const OdGePoint3d& C, double R, const OdGeVector3d& M, const OdGeVector3d& from,
             double sweep)
{
  // Written as a negated comparison so that a radius that is not a number is turned away as well.
  if (std::fabs(sweep) <= kZero || !(R > kZero))
    return;
  // The arc call gets a start direction and a positive sweep, so a negative sweep is drawn from
  // its far end: from 90 degrees over -30 it starts at 60 and sweeps 30, covering the same points.
  if (sweep < 0.0)
    wd->geometry().circularArc(C, R, M, turned(from, sweep, M), -sweep, kOdGiArcSimple);
  else
    wd->geometry().circularArc(C, R, M, from, sweep, kOdGiArcSimple);
}

// The dimension's offset option as an angular segment reads it.
struct OffsetSettings
{
  // 1 draws a straight leader, 2 a quarter ellipse, 3 a fitted curve; with 0 or a higher value
  // there is no leader line.
  OdUInt32 chainType = 0;
  OdUInt32 leaderTerminator = 0;
  // Read only for an aligned text with chain type 1, where 1 or 2 can move the text to the other
  // side of the arc's middle.
  OdUInt32 alignment = 0;
  // 0 means that the leader has no elbow.
  double elbowLength = 0.0;
  // Lets the fit decide whether a justified text leaves the arc, see arcTextOffsetActive.
  bool byRecord = false;
};

// OdError(eNotThatKindOfClass) for an option of the offset's type that is
// no offset option.
OffsetSettings readOffsetSettings(const OdDgDimension& dim, const EDimension& record, double minLeader)
{
  // Without an offset option the defaults stand: no leader line, no elbow, and the text leaves the
  // arc only through the point's own offset.
  OffsetSettings s;
  OdSmartPtr<OdDgDimOption> option = record.getOption(OdDgDimOption::kOffset);
  if (option.isNull())
    return s;
  const OdDgDimOptionOffset* offset = dynamic_cast<const OdDgDimOptionOffset*>(option.get());
  if (!offset)
    throw OdError(eNotThatKindOfClass);
  s.byRecord = record.getOffsetFitValue();
  s.chainType = offset->getBits4to7();
  s.leaderTerminator = offset->getBits0to3();
  s.alignment = offset->getBits9to10();
  if (offset->getBit8())
    s.elbowLength = record.hasElbowLength() ? record.getElbowLength(dim) : minLeader;
  return s;
}

// The leader from the text's end `b` to the arc's middle `mid` by chain
// type, with the leader terminator at the middle.
void drawOffsetLeader(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                      const OffsetSettings& offset, OdGePoint3d b, const OdGePoint3d& mid, const OdGeVector3d& X,
                      const OdGeVector3d& Vy, const OdGeVector3d& M, const OdGeVector3d& tangent, bool side,
                      double tw, double th)
{
  // The elbow runs along the text direction away from the text: forwards when the leader leaves
  // the text's far end, backwards when it leaves the origin end. b moves with it, so the rest of
  // the leader starts at the elbow's tip.
  if (std::fabs(offset.elbowLength) > kZero)
  {
    const OdGePoint3d e = b + (side ? offset.elbowLength : -offset.elbowLength) * X;
    drawLine(wd, b, e);
    b = e;
  }
  // The direction in which the leader arrives at the arc. The quarter ellipse replaces it below,
  // because it arrives at another angle than the straight line would.
  OdGeVector3d v = unitOr(mid - b, X);
  bool drawn = false;
  if (offset.chainType == 3 && b.distanceTo(mid) > kZero)
  {
    OdGePoint3dArray fit;
    fit.push_back(b);
    fit.push_back(mid);
    try
    {
      // The curve leaves the text along its reading direction and reaches the middle along the
      // straight connection, so the terminator's direction still holds.
      wd->geometry().nurbs(OdGeNurbCurve3d(fit, side ? X : -X, v));
      drawn = true;
    }
    catch (const OdError&)
    {
      // A curve that cannot be fitted is drawn straight.
    }
  }
  else if (offset.chainType == 2)
  {
    // The corner where the line through the middle along the arc's tangent
    // meets the line through the text's end along the view's y direction,
    // both in the arc's plane.
    const OdGeVector3d up = unitOr(Vy - Vy.dotProduct(M) * M, Vy);
    // Crossing both sides of mid + s * tangent = b + t * up with up removes t. With mid (0,0), b
    // (3,5), tangent (1,0) and up (0,1), den is 1 and s is 3, so the corner is (3,0) with radii 3
    // and 5. A den of 0 means the two lines are parallel and there is no corner.
    const double den = tangent.crossProduct(up).dotProduct(M);
    if (std::fabs(den) > kZero)
    {
      const double s = (b - mid).crossProduct(up).dotProduct(M) / den;
      const OdGePoint3d corner = mid + s * tangent;
      const double ra = corner.distanceTo(mid), rb = corner.distanceTo(b);
      if (ra > kZero && rb > kZero)
      {
        try
        {
          wd->geometry().ellipArc(
            OdGeEllipArc3d(corner, (mid - corner) / ra, (b - corner) / rb, ra, rb, 0.0, kPi / 2), nullptr,
            kOdGiArcSimple);
          // The ellipse is centred on the corner with its axes towards mid and b, so at mid it
          // runs parallel to the line from the corner to b; the terminator has to follow that
          // direction.
          v = -((b - corner) / rb);
          drawn = true;
        }
        catch (const OdError&)
        {
        }
      }
    }
  }
  // Only the three chain types have a leader; a curve or corner that
  // cannot be made falls back to the straight one.
  if (!drawn && offset.chainType >= 1 && offset.chainType <= 3)
    drawLine(wd, b, mid);
  // Reached with or without a leader line. The direction is negated so that it points from the arc
  // back along the leader.
  dim.drawTerminator(record, wd, offset.leaderTerminator, mid, -v, tw, th, M);
}
} // namespace

// Intersects the arc's circle with two side lines of the text box, the ones on the side the box's
// reference points to, and picks a crossing by its angle from the box centre's direction. The
// sides count as endless lines, so a hit may lie beyond a box corner. `result` is left untouched
// when nothing is found.
bool findArcTextBoxIntersection(const AngularArc& arc, OdGePoint3d& result, bool smallest, double textWidth,
                                double textHeight, const ArcTextBox& box)
{
  const OdGeVector3d n = unitOr(box.normal, OdGeVector3d::kZAxis);
  const OdGeVector3d x = unitOr(box.xAxis, OdGeVector3d::kXAxis);
  const OdGeVector3d y = unitOr(box.yAxis, OdGeVector3d::kYAxis);
  const OdGeVector3d an = unitOr(arc.normal, n);
  const OdGePoint3d horizontal = box.centre + (box.reference.angleTo(y) > kPi / 2 ? -0.5 : 0.5) * textHeight * y;
  const OdGePoint3d vertical = box.centre + (box.reference.angleTo(x) > kPi / 2 ? -0.5 : 0.5) * textWidth * x;
  const std::pair<OdGePoint3d, OdGeVector3d> lines[2] = {{horizontal, x}, {vertical, y}};
  const OdGeVector3d from = unitOr(box.centre - arc.centre, unitOr(arc.start, OdGeVector3d::kXAxis));
  // A sweep of 0 stands for the whole circle here, as does a full turn, and then no crossing is
  // dropped for lying off the arc.
  const bool whole = arc.sweep <= kZero || arc.sweep >= 2 * kPi - kZero;
  bool found = false;
  double best = 0.0;
  for (const auto& line : lines)
  {
    const OdGeVector3d w = line.first - arc.centre;
    const double b = 2 * w.dotProduct(line.second), c = w.dotProduct(w) - arc.radius * arc.radius;
    const double disc = b * b - 4 * c;
    // A line that just touches the circle can give a tiny negative discriminant through rounding;
    // it is let through here and raised to 0 before the root.
    if (disc < -1e-12 || !(arc.radius > 0.0))
      continue;
    const double root = std::sqrt(std::max(disc, 0.0));
    for (double t : {(-b - root) / 2, (-b + root) / 2})
    {
      const OdGePoint3d p = line.first + t * line.second;
      // Angles run from 0 to 2 pi, so a point shortly before the arc's start reads as nearly a
      // full turn and is dropped too.
      if (!whole && angleAbout(unitOr(arc.start, from), p - arc.centre, an) > arc.sweep + kZero)
        continue;
      // Measured from the text's direction, the smallest angle is the next crossing after the text
      // and the largest is the last one before it.
      const double a = angleAbout(from, p - arc.centre, n);
      if (!found || (smallest ? a < best : a > best))
      {
        best = a;
        result = p;
        found = true;
      }
    }
  }
  return found;
}

// Decides whether terminators and text stay between the arc's ends. L is the arc's length, d the
// minimum leader, tA the text's length along the arc, g the text margin, tw the straight text
// width and R the radius.
ArcFit arcFitByOption(OdUInt32 fitOption, double L, double d, double tA, double g, double tw, double R)
{
  ArcFit f;
  // Room for two leaders and the text with both margins: d = 2, tA = 6 and g = 1 need 4 + 6 + 2 =
  // 12.
  const double F = 2 * d + tA + 2 * g;
  switch (fitOption)
  {
  case 4:
    // This option never sends the text outside; only the terminators give way.
    f.terminatorsInside = L >= F;
    f.textInside = true;
    break;
  case 5:
    // The text gives way first. With d = 2 and F = 12, an arc of length 5 keeps its terminators
    // but not its text.
    f.terminatorsInside = L >= F || L > 2 * d;
    f.textInside = L >= F;
    break;
  case 6:
    // Text and terminators move together: both inside or both outside.
    f.terminatorsInside = f.textInside = L >= F;
    break;
  case 7:
    // When both do not fit, the one needing more room goes out and the other stays if it fits
    // alone. With d = 2, tA = 6 and g = 1 the text needs 8 against 4 for the leaders, so a length
    // of 10 keeps the text inside and puts the terminators outside; a length of 7 puts both
    // outside.
    if (L >= F)
      f.terminatorsInside = f.textInside = true;
    else if (2 * d > 2 * g + tA)
    {
      f.terminatorsInside = L >= 2 * d;
      f.textInside = false;
    }
    else
    {
      f.terminatorsInside = false;
      f.textInside = L >= 2 * g + tA;
    }
    break;
  case 0:
  case 1:
  case 2:
  case 3:
    // These options count one leader and the straight width instead of the arc length. With tw =
    // 6, d = 2 and g = 1, both fit from 10 on; at 9 only the text stays, and at exactly 8 it goes
    // out as well, the last test being strict.
    if (L >= tw + d + 2 * g)
      f.terminatorsInside = f.textInside = true;
    else
    {
      f.terminatorsInside = false;
      f.textInside = L > 2 * g + tw;
    }
    break;
  default:
    f.terminatorsInside = true;
    // For other option values the text only has to be no wider than the circle's diameter.
    f.textInside = tw <= 2 * R;
    break;
  }
  return f;
}

// Tells whether the text is set off the arc. When the record's flag moves a justified text off,
// the justification is also changed to 0 for the caller, so the layout then places the text from
// its stored offsets. A justified text that fits stays on the arc even if it has an offset.
bool arcTextOffsetActive(bool offsetByRecord, OdUInt32& justification, double textOffset, bool textInside)
{
  if (offsetByRecord && justification != 0)
  {
    if (textInside)
      return false;
    justification = 0;
    return true;
  }
  return std::fabs(textOffset) > kZero;
}

double textArcLength(double width, double radius)
{
  // The arc over a chord as long as the text: width 10 on radius 10 gives 20 * asin(0.5), about
  // 10.47. A text wider than the diameter has no such chord and keeps its own width.
  if (width <= 2 * radius && radius > kZero)
    return 2 * radius * std::asin(std::min(1.0, width / (2 * radius)));
  return width;
}

double chordAngle(double width, double radius)
{
  if (!(radius > kZero))
    return 0.0;
  // The law of cosines for two radii and a chord: width equal to the radius gives 0.5, which is 60
  // degrees. A width of 0, or of the diameter and more, ends in angle 0, so terminators are then
  // not tilted.
  const double c = 1.0 - width * width / (2 * radius * radius);
  return (c > -1.0 && c < 1.0) ? std::acos(c) : 0.0;
}
} // namespace dgdim

using namespace dgdim;

// Takes the sizes the layout needs from the record and the text. It has to succeed before draw,
// which does nothing while m_valid is false. The values are copies, so a changed record or text
// needs another init.
void OdDgDimAngularSegmentDrawer::init(const OdDgDimension* dimension, const EDimension* record,
                                       const OdDgDimTextDraw* text)
{
  m_valid = false;
  if (!dimension || !record || !text)
    return;
  m_textPlacement = record->getExtendedMode();
  m_fitOption = record->getInfoCode3();
  m_terminatorWidth = distance(*record, 5);
  m_terminatorHeight = distance(*record, 6);
  // With the minimum leader switched off, the leader becomes twice the terminator width.
  m_minLeader = record->getNumberedInfoFlag(EDimension::kUseMinLeaderFlag, true) ? distance(*record, 4)
                                                                                   : 2 * m_terminatorWidth;
  m_textMargin = distance(*record, 3);
  m_textLift = distance(*record, 2);
  // Part 1 of the text block: the value alone, without its tolerance, so
  // that the arc's gap is sized by the value.
  m_textWidth = text->getRightEdge(true);
  m_textHeight = text->getHeight(true);
  // The placement lock centres the text only where the record asks for placement 1; placement 2
  // stays.
  if (m_textPlacement == 1 && flagBits(*record, 9, 1) != 0)
    m_textPlacement = 0;
  m_valid = true;
}

// Repairs ends that coincide with the centre, then chooses the layout by the record's horizontal
// text flag. Such an end has no direction, so the start is put on the view's x direction at the
// other end's distance, and a lost end takes over the start. With both ends on the centre there is
// no radius and nothing is drawn.
void OdDgDimAngularSegmentDrawer::draw(const OdDgDimension* dimension, const EDimension* record, OdGiWorldDraw* wd,
                                       const OdDgDimTextDraw* text, OdUInt32 j, double k, double o, double a,
                                       OdGePoint3d As, OdGePoint3d Ae, const OdGePoint3d& C, const OdGeVector3d& M,
                                       const OdGeVector3d& Vx, const OdGeVector3d& Vy, bool first) const
{
  if (!text || !dimension || !record || !wd || !m_valid)
    return;
  if (As.distanceTo(C) <= kZero)
  {
    if (Ae.distanceTo(C) <= kZero)
      return;
    As = C + Ae.distanceTo(C) * Vx;
  }
  if (Ae.distanceTo(C) <= kZero)
    Ae = As;
  const OdDgDimTextDraw* own = text;
  if (isTextHorizontal(*record))
    drawWithHorizontalText(dimension, record, wd, own, j, k, o, a, As, Ae, C, M, Vx, Vy, first);
  else
    drawWithAlignedText(dimension, record, wd, own, j, k, o, a, As, Ae, C, M, Vx, Vy, first);
}

void OdDgDimAngularSegmentDrawer::drawWithAlignedText(const OdDgDimension* dimension, const EDimension* record,
                                                      OdGiWorldDraw* wd, const OdDgDimTextDraw* text, OdUInt32 j,
                                                      double k, double o, double a, const OdGePoint3d& As,
                                                      const OdGePoint3d& Ae, const OdGePoint3d& C,
                                                      const OdGeVector3d& M, const OdGeVector3d& Vx,
                                                      const OdGeVector3d& Vy, bool first) const
{
  // Both text orientations share one layout and differ only in the last argument; the checks are
  // repeated because this can be called without going through draw.
  if (text && dimension && record && wd && m_valid)
    layout(*dimension, *record, wd, *text, j, k, o, a, As, Ae, C, M, Vx, Vy, first, false);
}

void OdDgDimAngularSegmentDrawer::drawWithHorizontalText(const OdDgDimension* dimension, const EDimension* record,
                                                         OdGiWorldDraw* wd, const OdDgDimTextDraw* text,
                                                         OdUInt32 j, double k, double o, double a,
                                                         const OdGePoint3d& As, const OdGePoint3d& Ae,
                                                         const OdGePoint3d& C, const OdGeVector3d& M,
                                                         const OdGeVector3d& Vx, const OdGeVector3d& Vy,
                                                         bool first) const
{
  if (text && dimension && record && wd && m_valid)
    layout(*dimension, *record, wd, *text, j, k, o, a, As, Ae, C, M, Vx, Vy, first, true);
}

// Places and draws one arc with its text. j is the justification, k the stored text position along
// the arc, o its distance off the arc, and a the measured angle. Steps depend on order: the text's
// span gives the fit, the fit decides between off the arc, on it or beyond an end, and each of
// those branches sets origin, X and Y for the common text drawing at the end.
void OdDgDimAngularSegmentDrawer::layout(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                         const OdDgDimTextDraw& text, OdUInt32 j, double k, double o, double a,
                                         const OdGePoint3d& As, const OdGePoint3d& Ae, const OdGePoint3d& C,
                                         const OdGeVector3d& Min, const OdGeVector3d& Vx, const OdGeVector3d& Vy,
                                         bool first, bool horizontal) const
{
  const OdGeVector3d M = unitOr(Min, OdGeVector3d::kZAxis);
  const double R = As.distanceTo(C);
  const OdGeVector3d r1 = unitOr(As - C, Vx), r2 = unitOr(Ae - C, r1);
  double theta = angleAbout(r1, r2, M);
  // Coinciding ends measure as 0 whether the arc is empty or a full circle; a measured angle other
  // than 0 means the full circle.
  if (std::fabs(theta) <= kZero && std::fabs(a) > kZero)
    theta = 2 * kPi;
  const double L = theta * R;
  const double tw = m_textWidth, th = m_textHeight;
  double tA = textArcLength(tw, R);
  // t1 and t2 are the tangents at the two ends, both pointing into the arc. Used as they are they
  // serve terminators inside it, negated those outside.
  const OdGeVector3d t1 = turned(unitOr(C - As, -r1), -kPi / 2, M);
  const OdGeVector3d t2 = turned(unitOr(C - Ae, -r2), kPi / 2, M);
  const double d = m_minLeader, g = m_textMargin;
  const double h = std::fabs(record.fixedPart().textHeight);
  const bool dual = text.isDualUnit();
  // Each arc has its own left and right terminators; the first arc may
  // start with the first terminator instead.
  const OdUInt32 ts = first && templateTerminator(record, 0) != 0 ? templateTerminator(record, 0)
                                                                   : templateTerminator(record, 1);
  const OdUInt32 te = templateTerminator(record, 2);
  const OffsetSettings offset = readOffsetSettings(dim, record, d);
  const bool innerLine = flagBits(record, 0, 1) != 0;
  const double w = m_terminatorWidth, wh = m_terminatorHeight;
  // The angle a terminator's width spans on the arc. Half of it turns the tangent onto the chord
  // under the terminator, so that a straight terminator follows the curve.
  const double alpha = chordAngle(w, R);
  const double lead = R > kZero ? d / R : 2 * kPi;

  // The view's z direction, about which the text's y direction is built.
  Rotation view;
  viewRotation(dim, record, view);
  const OdGeVector3d Vz = unitOr(view.rotateVector(OdGeVector3d::kZAxis), M);
  const auto upOf = [&](const OdGeVector3d& x) { return turned(x, kPi / 2, Vz); };
  const auto at = [&](double angle) { return C + R * turned(r1, angle, M); };
  const auto radialAt = [&](double angle) { return turned(r1, angle, M); };

  // The horizontal layout measures the text's span on the arc where it
  // crosses the box; the aligned one takes the arc of its chord.
  double phi = 0.0;
  double gapStart = 0.0, gapEnd = 0.0;
  const auto horizontalGap = [&](double angle) {
    ArcFrame frame;
    frame.centre = C;
    frame.normal = M;
    frame.reference = r1;
    frame.xAxis = Vx;
    frame.yAxis = Vy;
    // Where the box does not cross the circle the gap shrinks to a single angle, so tA becomes 0
    // and only the margins remain.
    if (!getArcTextGap(gapStart, gapEnd, R, angle, tw, th, frame))
      gapStart = gapEnd = angle;
  };
  if (horizontal && R > kZero)
  {
    const double e1 = std::max(0.0, 3 * h);
    switch (j)
    {
    case 0:
      phi = k / R;
      break;
    case 1:
      phi = e1 / R;
      break;
    case 4:
      phi = (L - e1) / R;
      break;
    default:
      phi = L / (2 * R);
      break;
    }
    // The first guess puts the box's centre three text heights from the arc's end. The crossing
    // found further in from that end becomes the new centre, which moves the box away from the
    // end; without a crossing the guess stands.
    if (j == 1 || j == 4)
    {
      AngularArc arc;
      arc.centre = C;
      arc.radius = R;
      arc.normal = M;
      arc.start = r1;
      arc.sweep = theta;
      ArcTextBox box;
      box.centre = at(phi);
      box.reference = -radialAt(phi);
      box.xAxis = Vx;
      box.yAxis = Vy;
      box.normal = M;
      OdGePoint3d hit;
      if (findArcTextBoxIntersection(arc, hit, j == 1, tw, th, box))
        phi = angleAbout(r1, hit - C, M);
    }
    horizontalGap(phi);
    // Replaces the chord estimate by the arc the box really covers, so this has to come before the
    // fit.
    tA = std::fabs(gapEnd - gapStart) * R;
  }

  // The fit for the arc, then whether the text goes off the arc.
  const ArcFit fit = arcFitByOption(m_fitOption, L, d, tA, g, tw, R);
  const bool TI = fit.terminatorsInside;
  const bool XI = fit.textInside;
  // Option 4 keeps the text inside even when its span is longer than the arc; centring it spreads
  // the excess over both ends. The gap must be measured again for the new angle.
  if (horizontal && m_fitOption == 4 && tA > L && j != 0 && R > kZero)
  {
    j = 2;
    phi = L / (2 * R);
    horizontalGap(phi);
  }
  // With an offset option the record's text-offset flag may set the text
  // off (or keep it on the arc where it fits); else the point's text
  // offset alone does.
  const bool offsetActive = arcTextOffsetActive(offset.byRecord, j, o, XI);

  OdGePoint3d origin = C;
  OdGeVector3d X = Vx, Y = Vy;
  // Turns a text that reads backwards by half a turn in place: the origin goes to the other end
  // first, while X still has its old sense, then both axes are reversed. Lifts along Y that come
  // after a call use the reversed axis, and callers tracking a text end must swap it when this
  // returns true.
  const auto flipIfBackwards = [&]() {
    if (!readsBackwards(X, Vx, Vy))
      return false;
    origin += tw * X;
    X = -X;
    Y = -Y;
    return true;
  };
  const auto terminators = [&](const OdGeVector3d& d1, const OdGeVector3d& d2) {
    dim.drawTerminator(record, wd, ts, As, d1, w, wh, M);
    dim.drawTerminator(record, wd, te, Ae, d2, w, wh, M);
  };
  // The outer leaders before the start and after the end, terminators
  // pointing outwards.
  const auto outerLeaders = [&]() {
    drawArc(wd, C, R, M, turned(r1, -lead, M), lead);
    drawArc(wd, C, R, M, r2, lead);
  };
  const bool textOnArc = m_textPlacement == 0;

  // Here the fit no longer matters for the arc: it is drawn whole, with both terminators inside
  // and without the chord tilt.
  if (offsetActive)
  {
    const OdGeVector3d rho = radialAt(theta / 2);
    const OdGePoint3d mid = C + R * rho;
    const OdGeVector3d tangent = turned(rho, kPi / 2, M);
    X = horizontal ? (rho.dotProduct(Vx) >= 0.0 ? Vx : -Vx) : tangent;
    Y = upOf(X);
    const double below = rho.angleTo(Vy) > kPi / 2 ? h : 0.0;
    const bool chain1 = offset.chainType == 1;
    if (horizontal)
    {
      // Beside the middle of the arc, a little out along the view's x
      // direction on the side the middle faces.
      const double H = 2 * h;
      const double sign = rho.dotProduct(Vx) >= 0.0 ? 1.0 : -1.0;
      X = Vx;
      Y = upOf(X);
      const OdGePoint3d beside = C + (R + 0.98 * H) * rho + sign * 0.2 * H * Vx;
      // origin is the text's left end. On the left side the text's width is taken off as well, so
      // that its right end keeps the same margin: with tw = 6 and g = 1 the origin lies 7 to the
      // left.
      origin = sign > 0.0 ? beside + g * Vx : beside - (tw + g) * Vx;
      if (!dual)
        origin -= (th / 2) * Y;
      const bool side = sign < 0.0;
      OdGePoint3d b = origin + (dual ? 0.0 : th / 2) * Y;
      b += side ? (tw + g) * X : -g * X;
      drawOffsetLeader(dim, record, wd, offset, b, mid, X, Vy, M, tangent, side, w, wh);
    }
    else if (j != 0 && record.getTextFormatFlag0() != 0)
    {
      // The text clears the arc by two margins and the witness extension, plus a text height when
      // the middle faces down in the view. With extension 2, margin 1 and height 3 that is 4 or 7;
      // the leader drawn below is 3 long and so ends a margin short of the nearer distance.
      const double hh = 2 * g + distance(record, 1) + below;
      origin = mid + hh * rho - (tw / 2) * X;
      flipIfBackwards();
      drawLine(wd, mid, mid + (distance(record, 1) + g) * rho);
      dim.drawTerminator(record, wd, offset.leaderTerminator, mid, rho, w, wh, M);
    }
    else
    {
      bool side = false;
      if (j != 0)
      {
        const double hh = 2 * g + h + below - (dual ? 0.0 : th / 2);
        origin = mid + hh * rho;
        double K;
        if (X.angleTo(Vx) < kPi / 2)
        {
          // Slides the text along the tangent, the sign following which way the tangent runs in
          // the view. With hh = 4, g = 1 and tw = 6 the shift is -9; alignment 2 of a straight
          // leader adds 8, giving -1, and the leader then leaves the text's other end.
          K = -2 * hh - g + (chain1 && offset.alignment == 2 ? 2 * g + tw : 0.0);
          side = !(chain1 && offset.alignment == 2);
        }
        else
        {
          K = 2 * hh + g - (chain1 && offset.alignment == 1 ? 2 * g + tw : 0.0);
          side = chain1 && offset.alignment == 1;
        }
        origin += K * X;
        // The flip exchanges the text's ends, so the end the leader starts from changes with it.
        if (flipIfBackwards())
          side = !side;
      }
      else
      {
        const double kr = R > kZero ? k / R : 0.0;
        const OdGePoint3d anchor = C + (R + o) * turned(r1, kr, M);
        // The text starts at k but takes the tangent half its length further on, so that the
        // straight text lies evenly along the curve.
        X = turned(radialAt(R > kZero ? (k + tA / 2) / R : 0.0), kPi / 2, M);
        Y = upOf(X);
        origin = anchor - g * X;
        flipIfBackwards();
        // The leader leaves the text's end nearer the arc's middle.
        side = (mid - origin).dotProduct(X) > tw / 2;
      }
      OdGePoint3d b = origin + (dual ? 0.0 : th / 2) * Y;
      b += side ? (tw + g) * X : -g * X;
      drawOffsetLeader(dim, record, wd, offset, b, mid, X, Vy, M, tangent, side, w, wh);
    }
    drawArc(wd, C, R, M, r1, theta);
    terminators(t1, t2);
  }
  else if (XI)
  {
    if (!horizontal)
    {
      const double e = std::max(0.0, 3 * h - g);
      switch (j)
      {
      case 0:
        phi = (k + g) / R;
        break;
      case 1:
        // phi is the angle of the text's middle. With h = 1, g = 0.5 and tA = 6, e is 2.5 and the
        // middle lies 9 half-units, or 6 minus the 1.5 already held in e and g, past nothing else:
        // the text itself starts three text heights from the arc's start.
        phi = (e + g + tA / 2) / R;
        break;
      case 4:
        phi = (L - e - g - tA / 2) / R;
        break;
      case 2:
      case 3:
        phi = L / (2 * R);
        break;
      default:
        phi = 0.0;
        break;
      }
      if (!(R > kZero))
        phi = 0.0;
    }
    // The gap is the text's span with a margin on either side. It is measured in angles from the
    // arc's start, so values below 0 or above theta lie off the arc.
    const double phi1 = horizontal ? gapStart - g / R : phi - (tA / 2 + g) / R;
    const double phi2 = horizontal ? gapEnd + g / R : phi + (tA / 2 + g) / R;
    const OdGePoint3d P = at(phi);
    X = horizontal ? Vx : turned(radialAt(phi), kPi / 2, M);
    Y = upOf(X);
    origin = P - (tw / 2) * X;
    flipIfBackwards();
    // Across the text: by the text placement, the chord's sag kept off
    // the arc.
    const double s = (!horizontal && tw < 2 * R) ? R - std::sqrt(R * R - tw * tw / 4) : 0.0;
    const bool outward = Y.angleTo(P - C) < kPi / 2;
    double v;
    if (m_textPlacement == 0)
      v = (outward ? -s : s) - (dual ? 0.0 : th / 2);
    else if (m_textPlacement == 2)
      v = outward ? th / 2 : -1.5 * th;
    else
      v = th / 2 + (outward ? 0.0 : s);
    origin += v * Y;

    const bool gapInArc = phi1 >= 0.0 && phi2 <= theta;
    // Terminators that fit by length still go outside when the text's gap runs past an end, since
    // there is then no arc left beside the text.
    if (TI && gapInArc)
    {
      if (!textOnArc)
        drawArc(wd, C, R, M, r1, theta);
      else
      {
        drawArc(wd, C, R, M, r1, phi1);
        drawArc(wd, C, R, M, radialAt(phi2), theta - phi2);
      }
      terminators(turned(t1, alpha / 2, M), turned(t2, -alpha / 2, M));
    }
    else
    {
      outerLeaders();
      // With the terminators outside, the arc between the ends is drawn only when the record's
      // inner line flag asks for it.
      if (innerLine)
      {
        if (gapInArc && textOnArc)
        {
          drawArc(wd, C, R, M, r1, phi1);
          drawArc(wd, C, R, M, radialAt(phi2), theta - phi2);
        }
        else
          drawArc(wd, C, R, M, r1, theta);
      }
      terminators(turned(-t1, -alpha / 2, M), turned(-t2, alpha / 2, M));
    }
  }
  else
  {
    // The text beyond one end of the arc, reading away from it.
    double psi = 0.0;
    // psi is where the text starts, as an angle from the arc's start: negative before the start,
    // positive past it. With R = 10, L = 15, d = 2 and g = 1, justification 3 or 4 gives 1.8 and 1
    // or 2 gives -0.3, which leaves room for the outer leader and a margin.
    if (R > kZero)
    {
      if (j == 0)
        psi = k > 0.0 ? (k - tA / 2 + g) / R : (tA / 2 + k - g) / R;
      else if (j == 3 || j == 4)
        psi = (L + d + g) / R;
      else if (j == 1 || j == 2)
        psi = -(d + g) / R;
    }
    const bool after = psi > 0.0;
    const OdGePoint3d anchor = at(psi);
    const OdGeVector3d along = turned(radialAt(psi), after ? kPi / 2 : -kPi / 2, M);
    X = horizontal ? (along.angleTo(Vx) > kPi / 2 ? -Vx : Vx) : along;
    Y = upOf(X);
    origin = anchor + g * X;
    flipIfBackwards();
    double v = 0.0;
    if (m_textPlacement != 0 && R > kZero)
    {
      // The angle the text with its margins spans, folded into 0 to pi. J is the arc's rise over
      // it: a span of 10.47 on radius 10 is 60 degrees and lifts the text by about 1.34.
      double gamma = std::fmod((2 * g + tw) / R, 2 * kPi);
      if (gamma < 0.0)
        gamma += 2 * kPi;
      if (gamma > kPi)
        gamma = 2 * kPi - gamma;
      const double J = (1.0 - std::cos(gamma / 2)) * R;
      v = (m_textPlacement == 2 && Y.angleTo(anchor - C) > kPi / 2) ? -J : J;
    }
    else if (m_textPlacement == 0)
      v = dual ? 0.0 : -th / 2;
    origin += v * Y;

    if (TI)
    {
      // The arc is carried on to where the text starts, so the text stays attached to it: past the
      // end in one sweep, or before the start as a second piece.
      if (after)
        drawArc(wd, C, R, M, r1, std::max(psi, theta));
      else
      {
        drawArc(wd, C, R, M, r1, theta);
        drawArc(wd, C, R, M, radialAt(psi), -psi);
      }
      terminators(turned(t1, alpha / 2, M), turned(t2, -alpha / 2, M));
    }
    else
    {
      outerLeaders();
      if (innerLine)
        drawArc(wd, C, R, M, r1, theta);
      terminators(turned(-t1, -alpha / 2, M), turned(-t2, alpha / 2, M));
    }
  }

  // Where the text went, the text itself, and the line between the two
  // values of a double-unit text on the arc.
  dim.setMeasuredTextPlacement(m_textKey, origin, X, XI);
  // The placement has been recorded by now, so a text without width still leaves its position
  // behind.
  if (tw <= 0.0)
    return;
  const OdGeVector3d textNormal = unitOr(X.crossProduct(Y), M);
  drawTextAt(dim, wd, text, origin, X, textNormal);
  if (dual && m_textPlacement == 0)
  {
    OdGePoint3d s, e;
    if (text.getSeparatorLine(s, e, origin, X, Y))
      drawLine(wd, s, e);
  }
}

// Point 0 is the vertex, point 1 the first start, and each later point ends a segment. The first
// segment fixes the plane, the text axes and the radius for those after it. A return of true does
// not mean that something was drawn: too few points or no drawing target give it as well.
bool OdDgDimension::drawAngular(const EDimension& given, OdGiWorldDraw* wd) const
{
  if (given.points().size() <= 2 || !wd)
    return true;
  // The element stays locked while its segments make their texts.
  OdDgDimensionDrawLock lock;
  // Declared before the frame, so it is released after the frame and its scaled record are gone.
  lock.lock(this, database());
  const dgdim::KindDrawFrame frame(*this, given, wd);
  const EDimension& record = frame.record();
  const auto& points = record.points();
  const std::size_t n = points.size();
  const OdDgDimDrawState state = OdDgDimDrawScope::stateOf(this);

  const Rotation rot = dimensionRotation(*this, record);
  Rotation view;
  viewRotation(*this, record, view);
  const OdGeVector3d X0 = unitOr(rot.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  const OdGeVector3d N0 = unitOr(rot.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
  const OdGeVector3d viewX = view.rotateVector(OdGeVector3d::kXAxis);
  const OdGeVector3d viewY = view.rotateVector(OdGeVector3d::kYAxis);

  const OdGePoint3d C = points[0]->getPoint();
  OdGePoint3d S = absoluteLocation(*points[1], C);
  const double k = points[1]->getDimLineOffset();
  const bool alternate = useAlternateWitness(*points[0]);
  const double g = distance(record, 0), ext = distance(record, 1);

  const bool stacked = templateBit(record, 15);
  const double textHeight = record.fixedPart().textHeight;
  double spacing = 0.0;
  if (stacked)
  {
    // The record's stack offset wins; without one the arcs stand 2 text heights apart, or 4 with
    // template bit 19: for height 3 that is 6 or 12.
    if (std::fabs(distance(record, 7)) > kZero)
      spacing = distance(record, 7);
    else
      spacing = std::fabs((templateBit(record, 19) ? 4 : 2) * textHeight);
  }
  const bool reversedAngle = ((static_cast<OdUInt16>(record.getAuxShort()) >> 4) & 1u) != 0;
  const OdInt32 kind = getKindTypeCode();
  const double textScale = odDgDimTextCacheScale(*this, wd);

  OdGePoint3d Q = S;
  const CDGDimensionPoint* startPoint = points[1].get();
  double R = 0.0;
  OdGeVector3d N = N0, Vx = viewX, Vy = viewY;
  for (std::size_t i = 2; i < n; ++i)
  {
    const CDGDimensionPoint& pe = *points[i];
    const OdGePoint3d E = absoluteLocation(pe, C);
    OdGeVector3d ds = unitOr(S - C, X0), de = unitOr(E - C, X0);
    const OdGeVector3d dq = unitOr(Q - C, X0);
    const OdGeVector3d current = i == 2 ? N0 : N;
    double a = dq.angleTo(de);
    const OdGeVector3d qe = dq.crossProduct(de);
    // angleTo never exceeds pi, so a cross product against the current normal marks the longer way
    // round: a quarter turn in the opposite sense counts as 270 degrees. Parallel directions have
    // no cross product and keep 0 or pi.
    if (qe.length() > kZero && qe.angleTo(current) > kPi / 2 + kZero)
      a = 2 * kPi - a;
    // When only one segment is wanted the others still run through the loop, because the radius,
    // the plane and the start point are carried from one to the next.
    const bool drawn = !state.singleSegment || i == state.segmentIndex + 2;

    if (i == 2)
    {
      // For more than half a turn the cross product points the wrong way, so one direction is
      // reversed to keep the normal on the side the angle is measured about.
      N = ds.crossProduct(a > kPi ? -de : de);
      N = unitOr(N, N0);
      // The text axes are the view's axes laid into the arc's plane. If the view's x direction is
      // perpendicular to that plane, the y direction is used and x derived from it.
      const OdGeVector3d px = viewX - viewX.dotProduct(N) * N;
      if (px.length() > kZero)
      {
        Vx = px / px.length();
        Vy = turned(Vx, kPi / 2, N);
      }
      else
      {
        Vy = unitOr(viewY - viewY.dotProduct(N) * N, OdGeVector3d::kYAxis);
        Vx = turned(Vy, -kPi / 2, N);
      }
      R = std::fabs(S.distanceTo(C) + k);
    }
    else
      R += spacing;

    OdGeVector3d M = N;
    const OdGeVector3d se = ds.crossProduct(de);
    if (se.length() > kZero)
      M = se / se.length();
    // The segment's own normal is kept on the first segment's side, so the arcs of all segments
    // run in the same sense.
    if (M.angleTo(N) > kPi / 2)
      M = -M;

    const double r = S.distanceTo(C);
    // Has to come before ds and de may be reversed below, as the arc's ends need the outward
    // directions.
    OdGePoint3d As = C + R * ds, Ae = C + R * de;
    // A point on the arc has its witness line turned by nothing but the
    // rounding of its coordinates: a move of the whole dimension must not
    // flip it. The test allows for rounding at the size of the coordinates.
    const double roundingS = kZero * std::max({1.0, C.asVector().length(), S.asVector().length()});
    const double roundingE = kZero * std::max({1.0, C.asVector().length(), E.asVector().length()});
    // Reversing the direction lets one formula serve both cases. With the point at 10, gap 1 and
    // extension 2, an arc at 15 gets a witness line from 11 to 17, and an arc at 6 one from 9 to
    // 4.
    if (R > S.distanceTo(C) + roundingS)
      ds = -ds;
    if (R > E.distanceTo(C) + roundingE)
      de = -de;
    OdGePoint3d Sw = S, Ew = E;
    // Exchanging the ends while the normal stays makes the arc cover the rest of the circle, so
    // the angle shown becomes its complement to a full turn.
    if (reversedAngle)
    {
      std::swap(ds, de);
      std::swap(As, Ae);
      std::swap(Sw, Ew);
      a = 2 * kPi - a;
    }
    OdGePoint3d centre = C;
    if (n == 3 && record.getDimensionType() == 6 && record.getTextFormatFlag0() == 0 && a < kPi &&
        templateBit(record, 31))
    {
      // Witness lines parallel to the bisector, the arc moved along it.
      const OdGeVector3d b = turned(ds, a / 2, N);
      const double p = k < 0.0 ? -1.0 : 1.0;
      if (drawn)
      {
        const OdGePoint3d W0 = C - p * r * ds - g * b, W1 = C - p * r * de - g * b;
        const double len = ext + k - g;
        if (!noWitnessLine(*startPoint))
          drawWitnessLine(record, wd, alternate, W0, W0 - p * len * b);
        if (!noWitnessLine(pe))
          drawWitnessLine(record, wd, alternate, W1, W1 - p * len * b);
      }
      As = C - p * (r * ds + k * b);
      Ae = C - p * (r * de + k * b);
      // The centre moves by the same amount as both ends, so the arc keeps the start point's
      // radius r. The drawer takes its radius from these points and must get this centre, not the
      // vertex.
      centre = C - p * k * b;
    }
    else if (drawn)
    {
      if (!noWitnessLine(*startPoint))
        drawWitnessLine(record, wd, alternate, Sw - g * ds, As - ext * ds);
      if (!noWitnessLine(pe))
        drawWitnessLine(record, wd, alternate, Ew - g * de, Ae - ext * de);
    }

    // The segment's text, made once and kept.
    const OdUInt32 segment = static_cast<OdUInt32>(i - 2);
    // The text's index is the segment number when the record holds text items for it, else the
    // index of the end point.
    const OdUInt32 t = record.getTextItemCount(segment) != 0 ? segment : static_cast<OdUInt32>(i);
    const OdDgDimTextDrawHolder text = odDgDimTextLayoutFor(*this, segment, textScale, [&]() {
      try
      {
        OdDgDimTextDrawCreator creator;
        OdDgDimTextDrawHolder made = creator.createTextDraw(*this, record, t, true, false, false);
        // A length text shows the arc's length in master units, as the
        // linear kinds show theirs: the radius is a coordinate distance.
        made->computeTexts(*this, &record, wd, t, a, r * valueUnitFactor(*this));
        return made;
      }
      catch (const OdError&)
      {
        // A text that cannot be laid out is left out; nothing is cached.
        return OdDgDimTextDrawHolder();
      }
    });

    if (drawn)
    {
      const OdGeTol tol;
      // With both ends on the centre there is no radius to lay an arc out with, so this case has
      // its own drawing.
      if (As.isEqualTo(Ae, tol) && As.isEqualTo(centre, tol))
        drawCollapsedAngular(record, wd, S, E, centre, M, distance(record, 2), Vx, Vy, text.get());
      else if (!text.isNull())
      {
        OdDgDimAngularSegmentDrawer drawer;
        drawer.init(this, &record, text.get());
        // Files the text's placement under the segment's number, the same key its layout is cached
        // with.
        drawer.setTextKey(segment);
        try
        {
          // Justification and text offsets come from the segment's end point, while the radius
          // came from the offset of point 1.
          drawer.draw(this, &record, wd, text.get(), justification(pe), pe.getDimLineOffset(), pe.getSecondOffset(), a, As, Ae,
                      centre, M, Vx, Vy, i == 2);
        }
        catch (const OdError&)
        {
          // A foreign offset option: the segment is left out, the others
          // are drawn.
        }
      }
    }
    // Kinds 7 and 8 keep measuring from the first start point, the others from the previous end.
    // For directions at 0, 30 and 70 degrees that gives 30 and 70, or 30 and 40.
    if (kind != 7 && kind != 8)
      Q = E;
    // Stacked arcs all begin at the first start point, each further out by the spacing; otherwise
    // the next segment begins where this one ended.
    if (!stacked)
    {
      S = E;
      startPoint = &pe;
    }
  }
  return true;
}

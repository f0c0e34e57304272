// Dimension drawing shared by every kind: the frame, terminators and
// witness lines with their symbology overrides, the proxy cell, the centre
// mark, the fit decisions, and the entry that picks a kind's layout.
#include "dimensions/DgDimDraw.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "database/DgDatabase.h"
#include "levels/DgElementDrawSymbology.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgExplodeCollector.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "OdCmEntityColor.h"
#include "OdError.h"
#include "OdGeQuaternion.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"
#include "OdGeExtents3d.h"
#include "OdGsDevice.h"

namespace dgdim
{
namespace
{
using namespace vec;

// Inclusive tolerance test: a value of exactly kZero counts as zero. drawCellTerminator relies on
// it to avoid dividing by a vanishing cell extent.
bool isZero(double v) { return std::fabs(v) <= kZero; }
} // namespace

Rotation dimensionRotation(const OdDgDimension& dim, const EDimension& record)
{
  // The record's rotation was read in the element's own form.
  Rotation r;
  r.setFromRecord(dim.is3d(), record);
  return r;
}

void viewRotation(const OdDgDimension& dim, const EDimension& record, Rotation& rotation)
{
  // The option's smart pointer is a temporary that lives until the end of this statement, so the
  // raw pointer may be used during the call but must not be kept beyond it.
  rotation.setFromViewOption(dim.is3d(), record.getOption(OdDgDimOption::kView).get());
}

OdUInt32 justification(const CDGDimensionPoint& p)
{
  // Bits 6 and 7 hold the base choice, and bit 0x4000 splits choice 2 into two results. Flags of
  // 0x4080 give (0x4080 >> 6) & 3 = 2 and, with 0x4000 set, return 3; 0x0080 alone returns 2.
  // textPositionAlongLine treats 2 and 3 alike for text inside, but sends 2 past the start and 3
  // past the end when the text is outside.
  switch ((p.flags() >> 6) & 3u)
  {
  case 1:
    return 1;
  case 2:
    return (p.flags() & 0x4000u) ? 3 : 2;
  case 3:
    return 4;
  default:
    return 0;
  }
}

OdGePoint3d absoluteLocation(const CDGDimensionPoint& p, const OdGePoint3d& base)
{
  // A relative point stores an offset, so the base is added; an absolute point ignores the base
  // altogether.
  return isRelative(p) ? base + p.getPoint().asVector() : p.getPoint();
}

bool fitsByFitOption(const FitSettings& fit, double n, double a, double d, double m1, double m2, double m3)
{
  // Modes 1 to 3 fix the placement by themselves, so no room is measured. computeFit honours the
  // same three modes by letting them replace the fit option.
  if (fit.terminatorMode >= 1 && fit.terminatorMode <= 3)
    return true;
  const bool use = fit.useMinLeader;
  switch (fit.fitOption)
  {
  // Here n is the length needed and a the length available. With n = 10, a = 12, m2 = 1.5 and both
  // flags clear, the minimum leader asks for 13 and the text does not fit; without it 10 is
  // enough. Either flag lets the text in as soon as a exceeds n, whatever the leader wants.
  case 0:
    if ((fit.innerFlag || fit.outerFlag) && a > n)
      return true;
    return use ? a >= n + 2 * m2 : a >= n;
  case 5:
  // Options 5 and 6 look at innerFlag alone; outerFlag has no effect here. With n = 10, d = 3 and
  // m1 = 1 the bound is 16 with the minimum leader and 15 without it.
  case 6:
    if (fit.innerFlag && a > n)
      return true;
    return use ? a >= n + 2 * d : a >= n + 2 * m1 + d;
  case 7:
  {
    if ((fit.innerFlag || fit.outerFlag) && a > n)
      return true;
    const double L = use ? n + 4 : n + 6 * m1 + 1 - 2 * m3;
    return L <= a || a >= n;
  }
  default:
    // Options 1 to 4 and numbers above 7 set no condition on the room and report a fit.
    return true;
  }
}

bool isTextOutsideAligned(const EDimension& record, const FitSettings& fit, const OdGePoint3d& start,
                          const OdGePoint3d& end, const CDGDimensionPoint& point, const OdGeVector3d& normal,
                          double available, double textLength, double reference, bool hasOffsetOption,
                          const OdGeVector3d& viewX)
{
  const double margin = distance(record, 3);
  const bool use = fit.useMinLeader;
  // The two sources differ in scale: distance 4 is taken as it is, distance 5 is doubled.
  const double d = use ? distance(record, 4) : 2 * distance(record, 5);
  const double needed = textLength + 2 * margin;
  // Justified text is decided by the fit option alone. The geometric test further down is for
  // justification 0, where the text sits at an offset stored in the point.
  if (justification(point) != 0)
    return !fitsByFitOption(fit, needed, available, d, margin, margin, margin);
  const double t = point.getSecondOffset();
  // A second offset that still equals the reference counts as text in its place, so it is reported
  // as not outside without measuring anything.
  if (hasOffsetOption && std::fabs(t - reference) <= kZero)
    return false;
  // Ample room ends the test early. With textLength 10, margin 1 and distance 5 equal to 2, d is
  // 4, needed is 12 and room is 2 + 4 = 6, so from 18 upwards the text is not outside wherever it
  // was put along the line.
  const double room = use ? 2 * d : 2 * margin + d;
  if (available >= needed + room)
    return false;

  OdGeVector3d u = end - start;
  // A segment of no length keeps its short vector here, since normalizing it would divide by zero;
  // onSegment handles that case separately.
  if (u.length() > kZero)
    u.normalize();
  const double o = point.getDimLineOffset() + margin;
  OdGePoint3d base = start + o * u;
  const double A = u.angleTo(viewX);
  // The text direction is turned round when the line makes more than a right angle with the view's
  // X axis, so that it does not run against the view.
  bool reverse = A - kPi / 2 > kZero;
  // At a right angle the unsigned angle cannot tell the two perpendicular directions apart. The
  // angle measured about the normal does: it equals A for one of them and 2 pi - A for the other,
  // so one of the pair is reversed and the other is not.
  if (!reverse && std::fabs(A - kPi / 2) <= kZero)
    reverse = std::fabs(u.angleTo(viewX, normal) - A) <= kZero;
  if (reverse)
  {
    // The start moves to the far end of the text before the direction is flipped; in the other
    // order the shift would go the wrong way.
    base = base + textLength * u;
    u = -u;
  }
  // The box is the text with a margin on both sides. With an offset of 2, margin 1 and textLength
  // 10 the base lies at 3 and the box runs from 2 to 14, so a segment shorter than 14 leaves one
  // end off the line and the text counts as outside.
  const OdGePoint3d boxStart = base - margin * u;
  const OdGePoint3d boxEnd = base + (margin + textLength) * u;
  const auto onSegment = [&](const OdGePoint3d& p) {
    const OdGeVector3d s = end - start;
    const double len2 = s.dotProduct(s);
    // Guards the division by len2 below: on a segment of no length, a point is on it when it
    // coincides with the start.
    if (len2 <= kZero * kZero)
      return p.distanceTo(start) <= kZero;
    // k is the position as a fraction of the segment, 0 at start and 1 at end, so its tolerance is
    // relative to the length, while the distance to the foot is compared in drawing units.
    const double k = (p - start).dotProduct(s) / len2;
    const OdGePoint3d foot = start + k * s;
    return k >= -kZero && k <= 1 + kZero && foot.distanceTo(p) <= 1e-6;
  };
  return !(onSegment(boxStart) && onSegment(boxEnd));
}

// Decides on which side of the ends the text and the terminators go. x is the length available and
// in.span, called L below, the length the text takes. The result feeds textPositionAlongLine,
// which turns textInside and terminatorsInside into a position.
SegmentFit computeFit(const SegmentFitInput& in, double x)
{
  SegmentFit r;
  r.innerLine = in.innerLine;
  OdUInt32 option = in.fitOption;
  if (in.terminatorMode >= 1 && in.terminatorMode <= 3)
  {
    // The mode's number takes the place of the stored option, so modes 1 to 3 run cases 1 to 3 of
    // the switch, and the text is pinned.
    option = in.terminatorMode;
    r.textMayMove = false;
  }
  // An unknown option leaves the defaults of SegmentFit, apart from innerLine and textMayMove set
  // above.
  if (option > 7)
    return r;
  const double L = in.span, d = in.minLeader, g = in.margin, s = in.spanMargin, s2 = in.spanMarginB;
  const bool either = in.fitFlagA || in.fitFlagB;
  const auto both = [&](bool inside) {
    r.textInside = inside;
    r.terminatorsInside = inside;
  };
  // Handles a length too short for both. Text that fits stays in and sends the terminators out;
  // text that does not goes out, and the terminators stay if they have W. With L = 10 and W = 4, x
  // = 12 keeps the text, x = 8 keeps the terminators and x = 3 keeps neither.
  const auto tail = [&](double W) {
    if (x < L)
    {
      r.textInside = false;
      r.terminatorsInside = x >= W;
    }
    else
    {
      r.textInside = true;
      r.terminatorsInside = false;
    }
  };
  // The room for text and terminators together, used by options 4 and 6. L = 10, d = 3 and g = 1
  // give 16 with the minimum leader and 15 without it.
  const double V = in.useMinLeader ? L + 2 * d : L + 2 * g + d;
  switch (option)
  {
  case 0:
    if (either && x > L)
      both(true);
    else
    {
      // Option 0 has one bound for the terminators and another for the text. With the minimum
      // leader, L = 10, d = 3 and g = s = s2 = 1, T is 16 and U is 12: x = 17 holds both, x = 13
      // holds the text with the terminators outside, and x = 11 holds neither.
      const double T = in.useMinLeader ? L + 2 * d - 2 * s2 + 2 * g : L + 2 * g + d;
      const double U = in.useMinLeader ? L + 2 * s : L;
      r.terminatorsInside = x >= T;
      if (x < U)
      {
        r.textInside = false;
        // Text pushed out is pinned there unless it is centred; text that stays inside keeps the
        // textMayMove it had.
        if (!in.centred)
          r.textMayMove = false;
      }
      else
        r.textInside = true;
    }
    break;
  case 1:
    r.innerLine = true;
    r.textInside = true;
    if (!in.centred)
      r.terminatorsInside = false;
    else if (x > L - 2 * s2 + 2 * s)
    {
      r.terminatorsInside = false;
      r.leaderOutsideStart = true;
    }
    else
    {
      r.terminatorsInside = true;
      r.terminatorsFlipped = true;
    }
    break;
  case 2:
    both(true);
    // Centred text may still lose its terminators. L = 10, s = 2 and s2 = 1 give a bound of 12: at
    // x = 11 the terminators are neither placed inside nor drawn as inner ones, while the text
    // stays where it is.
    if (in.centred && L - 2 * s2 + 2 * s > x)
    {
      r.terminatorsInside = false;
      r.innerTerminators = false;
    }
    break;
  case 3:
    r.textInside = true;
    r.terminatorsInside = false;
    break;
  case 4:
    if (either && x > L)
      both(true);
    else
    {
      r.textInside = true;
      r.terminatorsInside = x >= V;
    }
    break;
  case 5:
    if (in.fitFlagB && x > L)
      both(true);
    else
    {
      // Option 5 favours the terminators: they need W, and the text needs W on top of its own
      // length. With the minimum leader, d = 2 and L = 10, W is 4, so from 4 up to 14 the
      // terminators are inside and the text is outside, and from 14 on both are inside.
      const double W = in.useMinLeader ? 2 * d : 2 * g + d;
      r.terminatorsInside = x >= W;
      r.textInside = x >= W + L;
    }
    break;
  case 6:
    if (in.fitFlagB && x > L)
      both(true);
    else
      both(x >= V);
    break;
  default: // 7
    if (either && x > L)
      both(true);
    else if (in.useMinLeader)
    {
      if (x >= L + 2 * d)
        both(true);
      else if (2 * d > L && in.strictMargins)
      {
        // Reached when the terminators alone need more than the text. With L = 10 and d = 6 they
        // need 12: x = 9 holds neither, x = 11 holds the text, and x = 15 holds the terminators
        // with the text outside. The tail rule would have kept the text at 15 instead.
        if (x < 2 * d)
        {
          r.terminatorsInside = false;
          r.textInside = x > L;
        }
        else
        {
          r.terminatorsInside = true;
          r.textInside = false;
        }
      }
      else
        tail(2 * d);
    }
    else if (x >= 4 * g + d + L - 2 * s2)
      both(true);
    else
      tail(2 * g + d);
    break;
  }
  return r;
}

// Gives the start of the text measured from the start of the line. Here L is the length of the
// line and S that of the text, unlike computeFit, where L is the span to be fitted. Justification
// 0 returns the stored position unchanged in every case.
double textPositionAlongLine(OdUInt32 justification, const SegmentFit& fit, bool useMinLeader, double L, double w,
                             double S, double d, double stored)
{
  // Covers text inside, and text outside together with its terminators. With L = 20, S = 6, w = 1
  // and d = 2, inside text starts at 3, 7, 7 or 11 for justifications 1 to 4; outside text starts
  // at -8 for 1 and 2 and at 22 for 3 and 4.
  if (fit.textInside || !fit.terminatorsInside)
  {
    const bool in = fit.textInside;
    switch (justification)
    {
    case 1:
      return in ? 3 * w : -d - S;
    case 2:
      return in ? (L - S) / 2 : -d - S;
    case 3:
      return in ? (L - S) / 2 : L + d;
    case 4:
      return in ? L - 3 * w - S : L + d;
    default:
      return stored;
    }
  }
  // Text outside with the terminators inside. Nothing but the gap lies between the text and the
  // end of the line, and it is halved without the minimum leader: with L = 20, S = 6 and d = 2 the
  // text starts at -7 or 21.
  const double dd = useMinLeader ? d : d / 2;
  switch (justification)
  {
  case 1:
  case 2:
    return -dd - S;
  case 3:
  case 4:
    return L + dd;
  default:
    return stored;
  }
}

void terminatorTypes(const EDimension& record, bool first, bool continued, OdUInt32& start, OdUInt32& end)
{
  start = templateTerminator(record, 1);
  end = templateTerminator(record, 2);
  // Template entry 3 is the terminator where two segments meet, and entry 0 a special one for the
  // very start. A zero in either leaves entry 1 in force for the start.
  const OdUInt32 joint = templateTerminator(record, 3);
  if (first && templateTerminator(record, 0) != 0)
    start = templateTerminator(record, 0);
  else if (!first && joint != 0)
    start = joint;
  // The next segment draws the joint as its own start, so this one draws no end; otherwise two
  // terminators would lie on the same point. With entries 0, 1, 1, 4 a continued first segment
  // gets 1 and 0, and the last one gets 4 and 1.
  if (continued && joint != 0)
    end = 0;
}

// Finds the part of a dimension arc that its text covers, by cutting the circle with the edges of
// the text box. Both angles count from frame.reference about the normal, the smaller first. On
// false both are zero and there is no gap to leave.
bool getArcTextGap(double& startAngle, double& endAngle, double radius, double textAngle, double textWidth,
                   double textHeight, const ArcFrame& frame)
{
  startAngle = endAngle = 0.0;
  // Normalized because angleAbout needs a unit normal to give true angles; a vanishing normal is
  // replaced by the Z axis.
  const OdGeVector3d n = frame.normal.length() > kZero ? frame.normal / frame.normal.length() : OdGeVector3d::kZAxis;
  OdGeVector3d D = frame.reference;
  D.rotateBy(textAngle, n);
  if (D.length() <= kZero || !(radius > 0.0))
    return false;
  D.normalize();
  const OdGePoint3d boxCentre = frame.centre + radius * D;
  // K1 and K2 are opposite corners, so two lines through each of them, along the box axes, carry
  // all four edges.
  const OdGePoint3d K1 = boxCentre - (textWidth / 2) * frame.xAxis - (textHeight / 2) * frame.yAxis;
  const OdGePoint3d K2 = boxCentre + (textWidth / 2) * frame.xAxis + (textHeight / 2) * frame.yAxis;
  const std::pair<OdGePoint3d, OdGeVector3d> lines[4] = {
    {K1, frame.xAxis}, {K1, frame.yAxis}, {K2, frame.xAxis}, {K2, frame.yAxis}};
  std::vector<OdGePoint3d> hits;
  for (const auto& line : lines)
  {
    const OdGeVector3d dir = line.second;
    const double aa = dir.dotProduct(dir);
    if (aa <= kZero * kZero)
      continue;
    const OdGeVector3d w = line.first - frame.centre;
    // Coefficients of the quadratic for |w + t * dir| = radius. The lines are endless, so they
    // also meet the circle far from the box; the search for the nearest hits below discards those
    // points.
    const double b = 2 * w.dotProduct(dir), c = w.dotProduct(w) - radius * radius;
    const double disc = b * b - 4 * aa * c;
    // A slightly negative discriminant is rounding on a tangent line and still counts; it is
    // clamped to zero before the root is taken. A clear miss is skipped.
    if (disc < -1e-12)
      continue;
    const double root = std::sqrt(std::max(disc, 0.0));
    hits.push_back(line.first + ((-b - root) / (2 * aa)) * dir);
    // A tangent line touches once, so its point is not stored twice.
    if (root > kZero)
      hits.push_back(line.first + ((-b + root) / (2 * aa)) * dir);
  }
  if (hits.empty())
    return false;
  std::size_t i = 0, j = 0;
  double bestAfter = 1e300, bestBefore = 1e300;
  for (std::size_t k = 0; k < hits.size(); ++k)
  {
    // Picks the hit closest to the text direction D on each side, measuring from D all the way
    // round. For radius 10, a box 4 wide and 2 high upright at 90 degrees, the vertical edges meet
    // the circle at about 78.5 and 101.5 degrees, nearer than the lower edge at 64 and 116, so
    // they bound the gap.
    const double a = angleAbout(D, hits[k] - frame.centre, n);
    if (a < bestAfter)
    {
      bestAfter = a;
      i = k;
    }
    if (2 * kPi - a < bestBefore)
    {
      bestBefore = 2 * kPi - a;
      j = k;
    }
  }
  // One hit serving as the nearest on both sides bounds no stretch of the arc.
  if (i == j)
    return false;
  const double ai = angleAbout(frame.reference, hits[i] - frame.centre, n);
  const double aj = angleAbout(frame.reference, hits[j] - frame.centre, n);
  startAngle = std::min(ai, aj);
  endAngle = std::max(ai, aj);
  return true;
}

namespace
{
// The symbology a drawing step changes on the traits and puts back.
struct SavedTraits
{
  // Takes the values at construction, so it must be made before the first change. It has no
  // destructor that restores: each user puts back what it changed, and the traits must outlive
  // this object.
  explicit SavedTraits(OdGiSubEntityTraits& t)
    : traits(t), color(t.trueColor()), weight(t.lineWeight()), style(t.lineType()), fill(t.fillType()),
      flags(t.drawFlags()), fillColor(t.secondaryTrueColor())
  {
  }
  OdGiSubEntityTraits& traits;
  OdCmEntityColor color;
  int weight;
  OdDbStub* style;
  OdGiFillType fill;
  OdUInt32 flags;
  OdCmEntityColor fillColor;
};

// DGN colour indices, by level and by cell as the kit counts them.
bool applyColor(OdGiSubEntityTraits& traits, OdUInt32 color)
{
  if (color == 0xFFFFFFFFu)
    traits.setTrueColor(OdCmEntityColor(OdCmEntityColor::kByLayer));
  else if (color == 0xFFFFFFFEu)
    traits.setTrueColor(OdCmEntityColor(OdCmEntityColor::kByBlock));
  else if (color <= 255)
  {
    OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
    // setColor takes the colour method in the top byte and the index in the low one, so the method
    // has to be repeated here or it would be overwritten.
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | color);
    traits.setTrueColor(c);
  }
  else
    return false;
  return true;
}

bool applyWeight(OdGiSubEntityTraits& traits, OdUInt32 weight)
{
  // The signed view turns 0xFFFFFFFF into -1 and 0xFFFFFFFE into -2, which are accepted along with
  // 0 to 31. Anything else is refused and the traits keep their weight.
  const OdInt32 w = static_cast<OdInt32>(weight);
  if (w < -2 || w > 31)
    return false;
  traits.setLineWeight(w);
  return true;
}

bool applyStyle(OdGiSubEntityTraits& traits, OdDgDatabase* db, OdUInt32 style)
{
  // Without a database there is no table to look the style up in; the false result makes the
  // caller clear its switch, so the old style is not needlessly set again.
  if (!db)
    return false;
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
  if (styles.isNull())
    return false;
  traits.setLineType(reinterpret_cast<OdDbStub*>(styles->getAt(style).stub()));
  return true;
}

// The overrides to apply; each switch is cleared when its value cannot be
// applied, so that only what was changed is put back.
struct SymbologyOverrides
{
  bool useColor = false, useWeight = false, useStyle = false;
  OdUInt32 color = 0, weight = 0, style = 0;
};

void applyDimSymbologyOverrides(OdGiWorldDraw* wd, const OdDgDimension& dim, OdDgDatabase* db,
                                SymbologyOverrides& o)
{
  // In a DGN drawing the level and view symbology decide what is drawn;
  // elsewhere the dimension's own values are taken as they are.
  if (db && OdGiContextForDgDatabase::fromContext(wd->context()))
  {
    applyDimensionSymbology(wd, dim.getLevelId(), db, o.color, o.weight, static_cast<OdInt32>(o.style), o.useColor,
                            o.useWeight, o.useStyle);
    return;
  }
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  if (o.useColor)
    o.useColor = applyColor(traits, o.color);
  if (o.useWeight)
    o.useWeight = applyWeight(traits, o.weight);
  if (o.useStyle)
    o.useStyle = applyStyle(traits, db, o.style);
}

void restoreOverridden(const SavedTraits& saved, const SymbologyOverrides& o)
{
  // Covers colour, weight and line style. Fill type, draw flags and secondary colour are not part
  // of the overrides, and a step that changes them restores them itself.
  if (o.useColor)
    saved.traits.setTrueColor(saved.color);
  if (o.useWeight)
    saved.traits.setLineWeight(saved.weight);
  if (o.useStyle)
    saved.traits.setLineType(saved.style);
}

// The style of a kind (1 arrow to 4 dot, 5 note) in the terminators option.
OdUInt32 terminatorStyle(const OdDgDimOptionTerminators& t, OdUInt32 kind)
{
  if (kind < 1 || kind > 4)
    return 0;
  // Each kind has three bits, kind 1 in the lowest. Flags of 0x11 give style 1 for kind 1 and,
  // shifted by 3, style 2 for kind 2. Values of 4 and above are read as 0, which means the
  // built-in shape; 1 is a font symbol, 2 a cell fitted to the box and 3 a scaled cell.
  const OdUInt32 v = (t.getFlags() >> (3 * (kind - 1))) & 7u;
  return (v & 4u) ? 0 : v;
}

} // namespace
} // namespace dgdim

using namespace dgdim;

void OdDgDimension::drawTerminator(const EDimension& record, OdGiWorldDraw* wd, OdUInt32 kind,
                                   const OdGePoint3d& point, const OdGeVector3d& direction, double width,
                                   double height, const OdGeVector3d& normal) const
{
  // Kinds above 4 become 0, which draws nothing, so the note's kind 5 is drawn by calling
  // drawTerminatorGeometry directly.
  drawTerminatorGeometry(record, wd, kind > 4 ? 0 : kind, point, direction, width, height, normal);
}

void OdDgDimension::drawTerminatorGeometry(const EDimension& record, OdGiWorldDraw* wd, OdUInt32 kind,
                                           const OdGePoint3d& point, const OdGeVector3d& direction, double width,
                                           double height, const OdGeVector3d& normal) const
{
  if (!wd || kind == 0 || kind > 5)
    return;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();

  OdUInt32 color = getColorIndex();
  SymbologyOverrides o;
  OdSmartPtr<OdDgDimOption> symOption = record.getOption(OdDgDimOption::kTerminatorSymbology);
  if (const OdDgDimOptionTerminatorSymbology* sym =
        dynamic_cast<const OdDgDimOptionTerminatorSymbology*>(symOption.get()))
  {
    if (sym->getUseColor())
    {
      color = sym->getColor();
      o.useColor = true;
      o.color = color;
    }
    o.useStyle = sym->getUseStyle();
    o.style = sym->getStyle();
    o.useWeight = sym->getUseWeight();
    o.weight = sym->getWeight();
  }

  // The copy must precede the overrides, or the overridden values would be restored as the old
  // ones.
  const SavedTraits saved(traits);
  applyDimSymbologyOverrides(wd, *this, database(), o);
  // Outlines are drawn unfilled; fillAndDraw turns filling on for the shapes that need it.
  traits.setFillType(kOdGiFillNever);

  const OdUInt32 A = arrowheadType(record);
  // Reduces the arrowhead type to 0 open, 1 closed outline or 2 filled. Types from 3 up keep their
  // parity alone: 3 becomes 1 and 4 becomes 0.
  const OdUInt32 N = A < 3 ? A : (A & 1u);
  const OdGeVector3d D = unitOr(direction, OdGeVector3d::kXAxis);
  OdGeVector3d Q = D;
  Q.rotateBy(kPi / 2, normal);

  // Changes the fill type, secondary colour and draw flags and leaves them changed; the end of the
  // method restores them. The fill takes the traits' current colour, so the overrides must have
  // been applied before.
  const auto fillAndDraw = [&](const std::function<void()>& draw) {
    traits.setFillType(kOdGiFillAlways);
    traits.setSecondaryTrueColor(traits.trueColor());
    traits.setDrawFlags(traits.drawFlags() | OdGiSubEntityTraits::kDrawContourFill);
    draw();
  };

  OdSmartPtr<OdDgDimOption> termOption = record.getOption(OdDgDimOption::kTerminators);
  const OdDgDimOptionTerminators* terms = dynamic_cast<const OdDgDimOptionTerminators*>(termOption.get());
  OdUInt32 style = terms ? terminatorStyle(*terms, kind) : 0;
  OdUInt64 slot = 0;
  OdUInt32 symbolFont = 0, symbolChar = 0;
  if (terms && kind == 5)
  {
    // The note's terminator is an entry of its own beside the four.
    const OdInt32 type = terms->getExtraTerminatorType();
    // The extra terminator's type is mapped to the same numbers as terminatorStyle: 0, 2 and 3 are
    // kept and anything else becomes a font symbol.
    style = type == 0 ? 0u : (type == 2 || type == 3) ? static_cast<OdUInt32>(type) : 1u;
    symbolFont = static_cast<OdUInt32>(terms->getExtraTerminatorFont());
    symbolChar = static_cast<OdUInt32>(terms->getExtraTerminatorChar());
    slot = static_cast<OdUInt64>(terms->getExtraTerminatorCell().getHandle());
  }
  else if (style != 0)
  {
    // A symbol keeps its font in the low 32 bits of the kind's slot and its
    // character in the 16 bits above them.
    slot = terms->getCellHandle(static_cast<int>(kind - 1));
    // A slot of 0x0000004100000007 gives font 7 and character 0x41. For the two cell styles the
    // same slot is used whole, as the cell's handle, and these two values are ignored.
    symbolFont = static_cast<OdUInt32>(slot & 0xFFFFFFFFull);
    symbolChar = static_cast<OdUInt32>((slot >> 32) & 0xFFFFu);
  }
  if (style != 0)
  {
    // Kinds 3 and 4 are round, so a cell standing for them gets a square box, the height serving
    // as width too. A symbol keeps the width it was given.
    const bool round = kind == 3 || kind == 4;
    if (style == 1)
      drawSymbolTerminator(wd, symbolFont, symbolChar, point, D, width, height, normal);
    else if (style == 2)
      drawCellTerminator(record, wd, slot, point, D, round ? height : width, height, 1.0, normal, true, color);
    else
      drawCellTerminator(record, wd, slot, point, D, round ? height : width, height, terms->getScale(), normal,
                         false, color);
  }
  else
  {
    const OdGePoint3d& P = point;
    const double W = width, H = height;
    switch (kind)
    {
    case 1:
    case 5:
    {
      // The tip is at the point and the head opens along the direction. With W = 3, H = 2, the
      // direction along X and the normal along Z, the corners are (3, 1) and (3, -1) from the tip.
      const OdGePoint3d C0 = P + W * D + (H / 2) * Q;
      const OdGePoint3d C2 = P + W * D - (H / 2) * Q;
      if (N == 0)
      {
        const OdGePoint3d pts[3] = {C0, P, C2};
        wd->geometry().polyline(3, pts);
      }
      else
      {
        // The first corner is repeated so that the polyline closes.
        const OdGePoint3d pts[4] = {C0, P, C2, C0};
        if (N == 1)
          wd->geometry().polyline(4, pts);
        else
          fillAndDraw([&] { wd->geometry().polygon(4, pts); });
      }
      break;
    }
    case 2:
    {
      const OdGeVector3d Qn = unitOr(Q, OdGeVector3d::kYAxis);
      // A slanted stroke centred on the point: W = H = 2 along X runs from (-1, -1) to (1, 1).
      const OdGePoint3d pts[2] = {P - (W / 2) * D - (H / 2) * Qn, P + (W / 2) * D + (H / 2) * Qn};
      wd->geometry().polyline(2, pts);
      break;
    }
    case 3:
      wd->geometry().circle(P, H / 2, normal);
      break;
    case 4:
      // The dot's radius is an eighth of the height, against half of it for the open circle: H = 4
      // gives 0.5 and 2.
      if (N == 2)
        fillAndDraw([&] { wd->geometry().circle(P, H * 0.125, normal); });
      else
        wd->geometry().circle(P, H * 0.125, normal);
      break;
    default:
      break;
    }
  }

  // Fill type, draw flags and secondary colour are restored unconditionally because they may
  // change without an override; colour, weight and style go back through the switches.
  traits.setFillType(saved.fill);
  restoreOverridden(saved, o);
  traits.setDrawFlags(saved.flags);
  traits.setSecondaryTrueColor(saved.fillColor);
}

void OdDgDimension::drawSymbolTerminator(OdGiWorldDraw* wd, OdUInt32 fontNumber, OdUInt32 charCode,
                                         const OdGePoint3d& point, const OdGeVector3d& direction, double width,
                                         double height, const OdGeVector3d& normal) const
{
  // The height divides the width below, so a height of zero must not get past this point.
  if (!wd || height <= 0.0)
    return;
  const OdChar chars[2] = {static_cast<OdChar>(charCode), 0};
  // The drawing's default text style gives what the terminator does not
  // set itself (without one the kit's defaults stay).
  OdGiTextStyle style;
  OdDgDatabase* db = database();
  if (db)
  {
    try
    {
      const OdDgTextStyleTableRecordPtr defaultStyle = OdDgTextStyleTable::defaultStyleOf(db);
      if (!defaultStyle.isNull())
        defaultStyle->getGiTextStyle(style);
    }
    catch (const OdError&)
    {
      // A default style of a foreign class: the kit's defaults do.
    }
  }
  // Set after the default style has been read, which would otherwise replace them. The symbol is
  // stretched to its box by the X scale: width 3 and height 2 give 1.5.
  style.setTextSize(height);
  style.setXScale(width / height);
  if (db)
  {
    OdSmartPtr<OdDgFontTable> fonts = db->getFontTable();
    OdDgFontTableRecordPtr font = fonts.isNull() ? OdDgFontTableRecordPtr() : fonts->getFont(fontNumber);
    // A font number that is not in the table leaves the default style's font, and the symbol is
    // still drawn.
    if (!font.isNull())
    {
      style.setFileName(font->getName());
      if (font->getType() == 2)
        style.setFont(font->getName(), false, false);
      style.loadStyleRec(wd->context());
    }
  }
  const OdGeVector3d D = unitOr(direction, OdGeVector3d::kXAxis);
  // The text runs along -D, and U is its upward direction. The start is shifted by half the box
  // both ways so that the box is centred on the point: with D along X, the normal along Z, width 4
  // and height 2, it lies at (2, 1) from the point.
  OdGeVector3d U = -D;
  U.rotateBy(kPi / 2, normal);
  const OdGePoint3d start = point + (width / 2) * D - (height / 2) * U;
  wd->geometry().text(start, normal, -D, chars, 1, true, &style);
}

void OdDgDimension::drawCellTerminator(const EDimension& record, OdGiWorldDraw* wd, OdUInt64 cellHandle,
                                       const OdGePoint3d& point, const OdGeVector3d& direction, double width,
                                       double height, double scale, const OdGeVector3d& normal, bool fitToBox,
                                       OdUInt32 color) const
{
  OdDgDatabase* db = database();
  if (!wd || cellHandle == 0 || !db)
    return;
  OdDgElementId modelId = getRootModelId();
  // The active model stands in for a dimension that has neither a root model nor an element id.
  // One that has an id but no model goes on with a null model, and the scale is then not
  // converted.
  if (modelId.isNull() && elementId().isNull())
    modelId = db->getActiveModelId();
  OdDgElementPtr modelElement = modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(modelElement.get());
  const OdDgElementId defId = db->getElementId(cellHandle);
  OdDgElementPtr cell = defId.openObject();
  // Type 34 is the shared cell definition; a handle that leads to nothing or to another element
  // draws no terminator.
  if (cell.isNull() || cell->getElementType() != 34)
    return;
  const OdDgSharedCellDefinition* def = dynamic_cast<const OdDgSharedCellDefinition*>(cell.get());
  if (!def)
    return;

  // Extents start empty; a definition without geometry keeps them so and
  // counts as no extent at all.
  OdGeExtents3d box(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  OdGeExtents3d measured;
  if (def->getGeomExtents(measured) == eOk && measured.isValidExtents())
    box = measured;
  OdGeVector3d size;
  if (box.isValidExtents())
    size = box.maxPoint() - box.minPoint();
  const OdGeVector3d D = unitOr(direction, OdGeVector3d::kXAxis);
  // The cell's X axis points against the direction, and its Y axis is that axis turned by a right
  // angle about the normal.
  OdGeVector3d X0 = -D, Y0 = -D;
  Y0.rotateBy(kPi / 2, normal);
  const OdGeVector3d Z0 = unitOr(normal, OdGeVector3d::kZAxis);
  double sx = 1.0, sy = 1.0;
  // The value of the scale, not fitToBox, chooses here. Any scale but 1 applies to X and Y alike
  // and ignores the box; a scale of 1 stretches each axis to the box, so a width of 3 over an
  // extent of 6 gives 0.5. An axis without extent keeps 1.
  if (std::fabs(scale - 1.0) > kZero)
  {
    sx = sy = model ? model->convertUORsToWorkingUnits(scale) : scale;
  }
  else
  {
    sx = isZero(size.x) ? 1.0 : width / size.x;
    sy = isZero(size.y) ? 1.0 : height / size.y;
  }
  const double sz = isZero(size.z) ? 1.0 : std::min(width, height) / size.z * scale;
  OdGeMatrix3d m;
  // Orientation and size only: the matrix is built at the origin, and the position goes to the
  // reference separately as the point.
  m.setCoordSystem(OdGePoint3d::kOrigin, X0 * sx, Y0 * sy, Z0 * sz);

  // A fitted cell takes the terminator's colour and weight, a scaled one
  // the dimension's own.
  OdUInt32 weight = getDimensionLineWeight();
  OdSmartPtr<OdDgDimOption> symOption = record.getOption(OdDgDimOption::kTerminatorSymbology);
  if (const OdDgDimOptionTerminatorSymbology* sym =
        dynamic_cast<const OdDgDimOptionTerminatorSymbology*>(symOption.get()))
    if (fitToBox && sym->getUseWeight())
      weight = sym->getWeight();
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const OdDgSharedCellReferencePtr ref =
    makeTerminatorCellReference(*this, *def, defId, m, point, fitToBox ? color : getColorIndex(), weight,
                                lineStyleEntryOf(traits, getLineStyleEntryId()));
  if (ref.isNull())
    return;

  // The collector is asked for only while the record is being exploded; in ordinary drawing it
  // stays null and the reference goes to the geometry.
  OdGiDrawDimensionDgnElementForExplode* collector =
    record.isExploding() ? dynamic_cast<OdGiDrawDimensionDgnElementForExplode*>(record.explodeCollector()) : nullptr;
  if (collector)
  {
    // The collector keeps the reference as an element of its own; its
    // symbology follows the traits at hand-over.
    const SavedTraits saved(traits);
    SymbologyOverrides o;
    // A fitted cell finds the terminator's overrides already on the traits, set by
    // drawTerminatorGeometry. A scaled one replaces colour and weight with the dimension's own for
    // the hand-over, and they are restored right after it.
    o.useColor = !fitToBox;
    o.color = getColorIndex();
    o.useWeight = !fitToBox;
    o.weight = weight;
    applyDimSymbologyOverrides(wd, *this, db, o);
    collector->addElementByValue(OdDgElementPtr(ref.get()), true);
    restoreOverridden(saved, o);
    return;
  }
  ref->setDatabase(db);
  ref->storeModelId(modelId);
  // The reference belongs to no model: it must not take the active
  // model's units for its line styles when the dimension has no model of
  // its own.
  ref->setNoActiveModelScale(true);
  // The cell lies on the dimension's level, which the dimension has found
  // already: a reference made for this one drawing would otherwise search
  // the level table for it every time a terminator is drawn.
  ref->setLevelId(getLevelId());
  ref->setDefinitionForDrawing(defId);
  wd->geometry().draw(ref.get());
}

void OdDgDimension::drawWitnessLine(const EDimension& record, OdGiWorldDraw* wd, bool useAlternate,
                                    const OdGePoint3d& from, const OdGePoint3d& to) const
{
  if (!wd)
    return;
  // The alternate symbology is the fixed part's own triple; a value of 0
  // leaves the current one.
  const EDimensionFixedPart& f = record.fixedPart();
  SymbologyOverrides o;
  // With useAlternate false all three switches stay off, and the line is drawn with the traits as
  // they are.
  o.useStyle = useAlternate && f.lineStyle != 0;
  o.style = f.lineStyle;
  o.useColor = useAlternate && f.color != 0;
  o.color = f.color;
  o.useWeight = useAlternate && f.lineWeight != 0;
  o.weight = f.lineWeight;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const SavedTraits saved(traits);
  applyDimSymbologyOverrides(wd, *this, database(), o);
  const OdGePoint3d pts[2] = {from, to};
  wd->geometry().polyline(2, pts);
  restoreOverridden(saved, o);
}

bool OdDgDimension::drawProxyCell(const EDimension& record, OdGiWorldDraw* wd) const
{
  OdDgDatabase* db = database();
  // False tells drawKind to lay the dimension out from its points; true means the cell was drawn
  // in place of the whole layout.
  if (!record.isProxyCellValid() || !db || !wd)
    return false;
  // Measuring wants the layouts the dimension's own drawing makes, and a
  // cell found gone once is not looked for again.
  if (OdDgDimDrawScope::stateOf(this).measuring || !m_useProxyCell || m_proxyCellUnresolved)
    return false;
  OdSmartPtr<OdDgDimOption> option = record.getOption(OdDgDimOption::kProxyCell);
  const OdDgDimOptionProxyCell* proxy = dynamic_cast<const OdDgDimOptionProxyCell*>(option.get());
  OdDgElementPtr cell;
  if (proxy && !proxy->getProxyCellId().isNull())
    cell = proxy->getProxyCellId().openObject();
  const OdDgSharedCellDefinition* def =
    cell.get() && cell->getElementType() == 34 ? dynamic_cast<const OdDgSharedCellDefinition*>(cell.get()) : nullptr;
  if (!def)
  {
    // A block of another class or a cell that no longer answers: the
    // dimension draws from its points. The record keeps its byte, so that
    // a save writes what was read; the drawing remembers instead.
    m_proxyCellUnresolved = true;
    // The remembered failure also reaches subSetAttributes, which stops raising its proxy bit once
    // this has been set.
    return false;
  }
  double s = 1.0;
  OdDgElementPtr modelElement = getRootModelId().openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(modelElement.get()))
    s = model->convertUORsToWorkingUnits(1.0);
  OdGeMatrix3d S, T;
  S.setToScaling(s);
  T.setToTranslation(proxy->getOrigin().asVector());
  OdGeMatrix3d R = proxy->getTransformation();
  // The position comes from the option's origin through T, so a translation left in the matrix
  // would move the cell a second time.
  R[0][3] = R[1][3] = R[2][3] = 0.0;
  // The rightmost factor acts first: the cell is turned about its own origin, moved, and then
  // shape and position are scaled together. With s = 0.001, an origin at x = 5000 and no rotation,
  // a vertex at x = 100 lands at 5.1. The push needs its pop below, or later geometry would be
  // transformed as well.
  wd->geometry().pushModelTransform(S * T * R);
  wd->geometry().draw(def);
  wd->geometry().popModelTransform();
  return true;
}

bool OdDgDimension::drawCenterMark(const EDimension& record, OdGiWorldDraw* wd) const
{
  const auto& points = record.points();
  if (points.empty() || !wd)
    return true;
  const OdGePoint3d C = points[0]->getPoint();
  // A mark of one point has no radius: it draws its cross alone.
  double R = -1.0;
  if (points.size() >= 2)
  {
    const CDGDimensionPoint& p1 = *points[1];
    // A relative second point holds the vector from the centre, whose length is the radius; an
    // absolute one is measured from the centre.
    R = isRelative(p1) ? p1.getPoint().asVector().length() : C.distanceTo(p1.getPoint());
  }
  Rotation view;
  viewRotation(*this, record, view);
  const OdGeVector3d X = view.rotateVector(OdGeVector3d::kXAxis);
  const OdGeVector3d Y = view.rotateVector(OdGeVector3d::kYAxis);
  const double m = distance(record, 8);
  const OdGePoint3d h[2] = {C - m * X, C + m * X};
  const OdGePoint3d v[2] = {C - m * Y, C + m * Y};
  wd->geometry().polyline(2, h);
  wd->geometry().polyline(2, v);
  // The arms start a gap beyond the cross and end a little past the circle. With a cross
  // half-length of 1, distances 0 and 1 both 0.5 and a radius of 5, each arm runs from 1.5 to 5.5.
  // A radius no larger than the starting distance gets the cross alone.
  const double o = distance(record, 0) + m;
  const double e = distance(record, 1);
  if (R > o)
  {
    const OdGeVector3d dirs[4] = {-X, X, Y, -Y};
    // Template bits 27 to 30 switch the arms one by one, in the order of dirs, so the array must
    // not be reordered.
    for (int i = 0; i < 4; ++i)
      if (templateBit(record, 27 + i))
      {
        const OdGePoint3d arm[2] = {C + o * dirs[i], C + (R + e) * dirs[i]};
        wd->geometry().polyline(2, arm);
      }
  }
  return true;
}

bool OdDgDimension::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  const EDimension record = dimensionRecord();
  // A suppressed dimension reports itself as drawn; subGetGeomExtentsForView tests the same word
  // and gives no extents for it.
  if (record.fixedPart().suppressed != 0)
    return true;
  // Must stay alive until the drawing ends, so it is declared outside the try block and covers
  // each step of drawKind.
  OdDgContextSymbologyFix fix(&wd->subEntityTraits(), false, wd->context());
  // Nothing a step of the drawing throws leaves the draw: what was drawn
  // before it stays, and the dimension counts as drawn.
  try
  {
    return drawKind(record, wd);
  }
  catch (const OdError&)
  {
    return true;
  }
  catch (const std::exception&)
  {
    return true;
  }
}

bool OdDgDimension::drawKind(const EDimension& record, OdGiWorldDraw* wd) const
{
  // The proxy cell comes before any layout, whatever the kind; the switch is reached when there is
  // none to draw.
  if (drawProxyCell(record, wd))
    return true;
  switch (getKindTypeCode())
  {
  case 1:
  case 2:
  case 15:
    return drawLinear(record, wd, false);
  case 3:
    return drawLinear(record, wd, true);
  case 4:
    return drawStacked(record, wd);
  case 11:
  case 17:
    return drawRadial(record, wd, true);
  case 12:
  case 18:
    return drawRadial(record, wd, false);
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
  case 10:
  case 50:
  case 51:
    return drawAngular(record, wd);
  case 13:
    return drawDiameterParallel(record, wd);
  case 14:
    return drawDiameterPerpendicular(record, wd);
  case 19:
    return drawCenterMark(record, wd);
  case 16:
    return drawOrdinate(record, wd);
  case 52:
    return drawLabelLine(record, wd);
  case 53:
    return drawNote(record, wd);
  default:
    // A kind without a drawing of its own:
    // nothing is shown rather than something wrong.
    return true;
  }
}

OdUInt32 OdDgDimension::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 flags = OdDgGraphicsElement::subSetAttributes(traits);
  // These tests repeat those with which drawProxyCell decides to use the cell, save for its
  // measuring check, so a change to one belongs in the other as well.
  if (m_record->isProxyCellValid() && database() && m_useProxyCell && !m_proxyCellUnresolved)
    flags |= 4u;
  return flags;
}

OdResult OdDgDimension::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  if (!isVisibleInView(view))
    return eInvalidExtents;
  // The suppression word lies 24 bytes into the fixed part.
  if (holdsFixedPart() && fixedU32(24) != 0)
    return eInvalidExtents;
  // What the graphics system keeps answers first; extents it keeps
  // inverted on any axis are no answer, and the drawing is not asked then.
  if (const OdGsCache* node = gsNode())
  {
    OdGeExtents3d kept;
    // A node that holds no extents falls through to the base class below, just as a dimension
    // without a node does.
    if (node->extents(kept))
    {
      const OdGePoint3d lo = kept.minPoint(), hi = kept.maxPoint();
      if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z)
        return eInvalidExtents;
      extents = kept;
      return eOk;
    }
  }
  return OdDgGraphicsElement::subGetGeomExtents(extents);
}

namespace dgdim::vec
{
OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  const double l = v.length();
  // The fallback is returned as it stands, so it has to be a unit vector for the result to be one.
  return l > kZero ? v / l : fallback;
}

OdGeVector3d turned(OdGeVector3d v, double angle, const OdGeVector3d& axis)
{
  // The vector was passed by value, so the caller's own is not turned.
  v.rotateBy(angle, axis);
  return v;
}

// The angle from `from` to `to` about `normal`, 0 to 2 pi.
double angleAbout(const OdGeVector3d& from, const OdGeVector3d& to, const OdGeVector3d& normal)
{
  // The cross product along the normal gives the sine and the dot product the cosine, both scaled
  // by the same lengths, so from and to need not be unit vectors but the normal must be. From X to
  // -Y about Z, atan2(-1, 0) is -90 degrees and becomes 270.
  const double a = std::atan2(from.crossProduct(to).dotProduct(normal), from.dotProduct(to));
  return a < 0.0 ? a + 2 * kPi : a;
}
} // namespace dgdim::vec

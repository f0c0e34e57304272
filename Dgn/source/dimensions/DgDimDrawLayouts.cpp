// The layouts of the straight kinds: the dimension text of a segment, the
// linear kinds segment by segment and the radius and diameter kinds, whose
// dimension lines the segment drawing context draws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "database/DgDatabase.h"
#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimSegmentDraw.h"
#include "dimensions/DgDimOptions.h"
#include "OdCmEntityColor.h"
#include "OdError.h"
#include "OdGiDrawable.h"

namespace dgdim
{
namespace
{
using namespace vec;

// The dimension's distances (in the units its model's coordinates are
// kept in) to its model's master units: the unit its values are shown in.
// The dimension's own scale is the text layout's to apply.
double masterUnitFactor(const OdDgDimension& dim)
{
  // The factor stays 1.0 when no model can be opened, so values then show in the stored units. The
  // dimension's own root model goes first and the database's active model stands in only when that
  // id is null.
  double f = 1.0;
  OdDgElementId modelId = dim.getRootModelId();
  if (modelId.isNull() && dim.database())
    modelId = dim.database()->getActiveModelId();
  OdDgElementPtr modelElement = modelId.openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(modelElement.get()))
    f = model->getUnitConversionFactor(model->getWorkingUnitKind(), 3);
  // A zero, negative, infinite or NaN factor would spoil every value multiplied by it, so it is
  // replaced by 1.0.
  return (std::isfinite(f) && f > 0.0) ? f : 1.0;
}

// The view's x and y axes projected onto the plane of `normal`: the text
// directions of the dimension.
void textAxes(const OdGeVector3d& normal, const Rotation& view, OdGeVector3d& tx, OdGeVector3d& ty)
{
  const OdGeVector3d vx = view.rotateVector(OdGeVector3d::kXAxis);
  const OdGeVector3d vy = view.rotateVector(OdGeVector3d::kYAxis);
  const OdGeVector3d px = vx - vx.dotProduct(normal) * normal;
  // A view x axis along the normal projects to nothing and cannot be normalised. The view's y axis
  // then leads and x is turned back from it, which keeps tx, ty and the normal right-handed: with
  // an unrotated view and normal (1,0,0), ty is (0,1,0) and tx is (0,0,-1).
  if (px.length() > kZero)
  {
    tx = px / px.length();
    ty = turned(tx, kPi / 2, normal);
    return;
  }
  const OdGeVector3d py = vy - vy.dotProduct(normal) * normal;
  ty = unitOr(py, OdGeVector3d::kYAxis);
  tx = turned(ty, -kPi / 2, normal);
}
} // namespace

// The layout is requested by dimension, segment and text scale; `value` reaches only the lambda
// that builds it. Callers asking for the same segment must therefore agree on the value, as
// drawLinear and drawLinearSegment do. The result may be a null holder, which callers have to test
// before reading sizes.
OdDgDimTextDrawHolder segmentTextLayout(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                        OdUInt32 segment, double value)
{
  const double textScale = odDgDimTextCacheScale(dim, wd);
  return odDgDimTextLayoutFor(dim, segment, textScale, [&]() {
    try
    {
      OdDgDimTextDrawCreator creator;
      OdDgDimTextDrawHolder made = creator.createTextDraw(dim, record, segment, false, false, false);
      made->computeTexts(dim, &record, wd, segment, value, 0.0);
      return made;
    }
    catch (const OdError&)
    {
      // A text that cannot be laid out (a foreign segment linkage) is left
      // out of the drawing, which goes on without it; nothing is cached.
      return OdDgDimTextDrawHolder();
    }
  });
}

// Gives code outside this unnamed namespace the same factor the linear and radial kinds use, so
// the point 0 text and the label line show values in the same unit.
double valueUnitFactor(const OdDgDimension& dim) { return masterUnitFactor(dim); }
} // namespace dgdim

using namespace dgdim;

namespace
{
// Where the witness line through `p` along `w` meets the line through
// `origin` along `x`, all in the plane of `z`; false when they are
// parallel.
bool footOn(const OdGePoint3d& p, const OdGeVector3d& w, const OdGePoint3d& origin, const OdGeVector3d& x,
            const OdGeVector3d& z, OdGePoint3d& foot)
{
  // Crossing origin + s * x = p + k * w with w removes k and leaves s as a quotient of two cross
  // products. With origin (0,0), x (1,0), p (3,4) and w (0,1), den is 1 and s is 3, so the foot is
  // (3,0). On a false return `foot` is left as it was.
  const double den = x.crossProduct(w).dotProduct(z);
  if (std::fabs(den) <= 1e-10)
    return false;
  const double s = (p - origin).crossProduct(w).dotProduct(z) / den;
  foot = origin + s * x;
  return true;
}

OdGePoint3d projected(const OdGePoint3d& p, const OdGePoint3d& origin, const OdGeVector3d& z)
{
  // Removes the part of p that lies along z, which must have unit length: (3,4,5) seen from the
  // origin with z (0,0,1) becomes (3,4,0).
  return p - (p - origin).dotProduct(z) * z;
}
} // namespace

namespace
{
// The dimension's axes, its witness direction and the view's x axis.
struct LinearFrame
{
  OdGeVector3d X, Y, Z, W, viewX;
  Rotation view;
};

LinearFrame linearFrame(const OdDgDimension& dim, const EDimension& record)
{
  LinearFrame f;
  const Rotation rot = dimensionRotation(dim, record);
  viewRotation(dim, record, f.view);
  f.X = unitOr(rot.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  f.Y = unitOr(rot.rotateVector(OdGeVector3d::kYAxis), OdGeVector3d::kYAxis);
  f.Z = unitOr(rot.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
  // The extension angle counts from X: at 90 degrees W is Y itself, at 60 degrees it leans 30
  // degrees from Y towards X. At 0 it falls onto X, and footOn then finds no crossing.
  f.W = turned(f.Y, record.getExtensionLineAngle() - kPi / 2, f.Z);
  f.viewX = f.view.rotateVector(OdGeVector3d::kXAxis);
  return f;
}

// A point made absolute from `base`, its relative mode cleared.
CDGDimensionPoint absolutePoint(const CDGDimensionPoint& p, const OdGePoint3d& base)
{
  CDGDimensionPoint q = p;
  q.setPoint(absoluteLocation(p, base));
  // Without clearing these bits, a second pass through this function would add the base again.
  // drawLinear relies on that, since it carries an already absolute point into the next round.
  q.setFlags(static_cast<OdUInt16>(p.flags() & ~0x6u));
  return q;
}

bool drawsSegment(const OdDgDimension& dim, std::size_t i)
{
  const OdDgDimDrawState state = OdDgDimDrawScope::stateOf(&dim);
  // The state counts segments from 0 while the loops count from 1, the index of the segment's end
  // point: segmentIndex 0 lets only i == 1 through.
  return !state.singleSegment || i == state.segmentIndex + 1;
}
} // namespace

bool OdDgDimension::drawLinear(const EDimension& given, OdGiWorldDraw* wd, bool locationMode) const
{
  // Bit 15 alone decides between the chain and the stack. drawStacked makes the opposite test on
  // the same record, so the two cannot hand the work back and forth. The test comes before the
  // frame is built, so the delegate receives the unscaled record and sets up its own frame.
  if (templateBit(given, 15))
    return drawStacked(given, wd);
  if (given.points().size() < 2 || !wd)
    return true;
  // The frame has to outlive the drawing: it holds the draw lock and the scale state, and `record`
  // may refer to the scaled copy it owns.
  const KindDrawFrame frame(*this, given, wd);
  const EDimension& record = frame.record();
  const auto& points = record.points();
  const std::size_t n = points.size();
  const LinearFrame f = linearFrame(*this, record);

  const CDGDimensionPoint& p0 = *points[0];
  const OdGePoint3d P0 = p0.getPoint();
  const OdUInt32 mode = terminatorMode(record);
  const OdUInt32 fitOption = record.getInfoCode3();
  // Lines can be lifted only with terminator mode 0 and a fit option outside 1 to 4; isFitOff
  // overrules even that.
  bool noFit = true;
  if (mode == 0 && fitOption != 2 && fitOption != 4)
    noFit = fitOption == 1 || fitOption == 3;
  if (dgdim::isFitOff(record))
    noFit = true;

  const bool horizontal = dgdim::isTextHorizontal(record);
  const double textHeight = record.fixedPart().textHeight;
  const double margin = distance(record, 3);
  double S = distance(record, 7);
  // A stack distance of zero means it is derived from the text. With margin 0.5 and text height 2,
  // horizontal text gives 0.5 + 3 = 3.5 and aligned text 2.5; the extended mode adds 2 more and a
  // secondary units option 4.
  if (std::fabs(S) <= kZero)
  {
    S = std::fabs(margin) + (horizontal ? 1.5 * textHeight : textHeight);
    if (record.getExtendedMode() != 0)
      S += textHeight;
    if (!record.getOption(OdDgDimOption::kSecondaryUnits).isNull())
      S += 2 * textHeight;
  }
  if (mode == 1 || mode == 2)
    S = 0.0;

  // D0 fixes the dimension line: the line runs through it along X, and the feet of the points are
  // found on it.
  const OdGePoint3d D0 = P0 + p0.getDimLineOffset() * f.W;
  const double factor = masterUnitFactor(*this);
  const bool hasOffsetOption = !record.getOption(OdDgDimOption::kOffset).isNull();
  CDGDimensionPoint Pp = p0;
  double a = 0.0;
  // noFit and S live across the rounds. Once a segment sets noFit, the later ones are not lifted
  // either, and an S enlarged for one text stays enlarged for those that follow.
  for (std::size_t i = 1; i < n; ++i)
  {
    const CDGDimensionPoint& pc = *points[i];
    // With an offset option the record's text-offset flag keeps the lines
    // in place, as does a free text moved off its point.
    if (hasOffsetOption && (record.getOffsetFitValue() || (std::fabs(pc.getSecondOffset()) > kZero && justification(pc) == 0)))
      noFit = true;
    const CDGDimensionPoint prev = absolutePoint(Pp, P0);
    const CDGDimensionPoint cur = absolutePoint(pc, P0);
    const OdGePoint3d pp = projected(prev.getPoint(), P0, f.Z), cc = projected(cur.getPoint(), P0, f.Z);
    OdGePoint3d Fp, Fc;
    // The crossing depends only on the directions W and X, which are the same for all points, so
    // it fails for the whole chain or not at all. A witness direction parallel to the dimension
    // line thus draws no segment.
    if (!footOn(pp, f.W, D0, f.X, f.Z, Fp) || !footOn(cc, f.W, D0, f.X, f.Z, Fc))
      continue;
    const OdGeVector3d toFoot = Fp - pp;
    double o = toFoot.length();
    // The offset is signed along W because drawLinearSegment multiplies it by W again. With W
    // (0,1), a point at y = 5 and the line at y = 2, it is -3. A foot on the point itself is left
    // out, as a zero vector has no angle.
    if (o > kZero && toFoot.angleTo(f.W) > kPi / 2)
      o = -o;
    if (i == 1)
    {
      const double b = (Fc - Fp).angleTo(f.viewX);
      // Only the first segment sets this angle to the view's x axis. It is folded into 0 to 90
      // degrees, so 150 becomes 30.
      a = b > kPi / 2 ? kPi - b : b;
    }
    const double length = Fc.distanceTo(Fp);
    // Distances are taken between feet, so they count along X only: points (0,0) and (3,4) with W
    // along Y measure 3, not 5. A location chain measures from D0, a size chain from the previous
    // foot.
    const double value = (locationMode ? Fc.distanceTo(D0) : length) * factor;
    const OdDgDimTextDrawHolder text = segmentTextLayout(*this, record, wd, static_cast<OdUInt32>(i), value);
    const double w = text.isNull() ? 1.0 : text->getRightEdge(false);
    const double t = text.isNull() ? 1.0 : text->getHeight(false);
    // The first segment keeps the line that point 0 gives; only later ones can be lifted when
    // their text does not fit.
    if (i > 1 && !noFit)
    {
      const OdGePoint3d from = locationMode ? D0 : Fp;
      const bool outside = horizontal
                             ? isTextOutside(record, from, Fc, pc, f.Z, length, w, t)
                             : isTextOutsideAligned(record, from, Fc, pc, f.Z, length, w,
                                                    (S > 0.0 && t > S) ? textHeight + t : S);
      if (outside)
      {
        // A location chain with no positive stack offset keeps its lines
        // where they are; a size chain still lifts past the text.
        if (S > 0.0 && horizontal)
          S = std::max(S, std::sin(a) * (2 * margin + w));
        if ((S > 0.0 || !locationMode) && t > S)
          S = textHeight + t;
        // S is added to an offset measured afresh from the common line, so lifts do not add up
        // from segment to segment. With t = 5, S = 3.5 and text height 2, S has become 7 and the
        // segment sits 7 off that line.
        o += S;
      }
    }
    // Only the drawing is skipped for segments not asked for. The fit tests above still run for
    // them, because they shape S and noFit, and a segment drawn alone must land where the whole
    // chain would put it.
    if (drawsSegment(*this, i))
      drawLinearSegment(record, wd, locationMode ? p0 : prev, prev, cur, o, i == 1, i == n - 1,
                        static_cast<OdUInt32>(i), false);
    Pp = cur;
  }
  return true;
}

bool OdDgDimension::drawLinearSegment(const EDimension& record, OdGiWorldDraw* wd, const CDGDimensionPoint& base,
                                      const CDGDimensionPoint& previous, const CDGDimensionPoint& current,
                                      double offset, bool first, bool last, OdUInt32 segment,
                                      bool /*lockHeld*/) const
{
  // The text layout is made under the element's draw lock whether or not
  // the caller holds it: the lock is recursive (odDgDimTextLayoutFor).
  if (!wd)
    return false;
  // The points must arrive absolute and the record already scaled, as no frame is made here. A
  // false return comes before anything is drawn.
  const LinearFrame f = linearFrame(*this, record);
  const OdGePoint3d B = base.getPoint();
  const OdGePoint3d pp = projected(previous.getPoint(), B, f.Z);
  OdGePoint3d cc = projected(current.getPoint(), B, f.Z);
  // The offset belongs to the previous point and fixes the dimension line; the current point's
  // foot is then found on that line, whatever its own distance from it.
  const OdGePoint3d Fs = pp + offset * f.W;
  OdGePoint3d Fe;
  if (!footOn(cc, f.W, Fs, f.X, f.Z, Fe))
    return false;
  // Fb is where the measured value starts, Fs where the line starts. They differ in a location
  // chain, whose third point shows the distance from point 0 while its line runs only from the
  // second point.
  OdGePoint3d Fb = Fs;
  if (B.distanceTo(pp) > kZero && !footOn(B, f.W, Fs, f.X, f.Z, Fb))
    return false;
  // Here the line ends at the off-plane point itself. Point and foot then coincide, so the witness
  // line below has no direction of its own and takes W.
  if (current.getPoint().distanceTo(cc) > 1e-6 && templateBit(record, 15) && flagBits(record, 12, 3) == 3)
    cc = Fe = current.getPoint();

  const double g = distance(record, 0), e = distance(record, 1);
  const auto witness = [&](const CDGDimensionPoint& pt, const OdGePoint3d& at, const OdGePoint3d& foot) {
    if (noWitnessLine(pt))
      return;
    const OdGeVector3d d = unitOr(foot - at, f.W);
    // A gap of zero or more counts from the measured point, a negative one back from the foot.
    // With the point at 0, the foot at 10 and an extension of 2, a gap of 1 draws from 1 to 12 and
    // a gap of -2 from 8 to 12. The direction runs from point to foot, so negative offsets work
    // too.
    const OdGePoint3d from = g >= 0.0 ? at + g * d : foot + g * d;
    const OdGePoint3d to = foot + e * d;
    if (from.distanceTo(to) > kZero)
      drawWitnessLine(record, wd, useAlternateWitness(pt), from, to);
  };
  witness(previous, pp, Fs);
  witness(current, cc, Fe);

  OdGeVector3d N = f.Z;
  // The normal is turned to the viewer's side before the text axes are derived from it; otherwise
  // a dimension seen from behind would get mirrored text.
  if (N.angleTo(f.view.rotateVector(OdGeVector3d::kZAxis)) > kPi / 2)
    N = -N;
  OdGeVector3d tx, ty;
  textAxes(N, f.view, tx, ty);
  // This must equal the value drawLinear passed for the same segment, since both ask for one
  // layout.
  const double value = Fb.distanceTo(Fe) * masterUnitFactor(*this);
  const OdDgDimTextDrawHolder text = segmentTextLayout(*this, record, wd, segment, value);

  OdDgDimSegmentDrawer drawer;
  drawer.init(this, &record, text.get(), Fs, Fe, tx);
  OdDgDimSegmentGeometry seg;
  seg.start = Fs;
  seg.end = Fe;
  seg.normal = N;
  seg.witnessDirection = f.W;
  seg.viewXDirection = tx;
  seg.viewYDirection = ty;
  seg.drawInnerLine = 1;
  seg.firstSegment = first ? 1 : 0;
  seg.continued = last ? 0 : 1;
  seg.textKey = segment;
  // Segment i takes its justification and text offsets from its end point, not from the point it
  // starts at.
  drawer.draw(this, &record, wd, text, justification(current), current.getDimLineOffset(), current.getSecondOffset(), seg);
  return true;
}

bool OdDgDimension::drawStacked(const EDimension& given, OdGiWorldDraw* wd) const
{
  if (!templateBit(given, 15))
    return drawLinear(given, wd, true);
  if (given.points().size() < 2 || !wd)
    return true;
  const KindDrawFrame frame(*this, given, wd);
  const EDimension& record = frame.record();
  const auto& points = record.points();
  const std::size_t n = points.size();
  const LinearFrame f = linearFrame(*this, record);
  const CDGDimensionPoint& p0 = *points[0];
  const double o0 = p0.getDimLineOffset();
  const double stack = distance(record, 7), margin = distance(record, 3);
  const double textHeight = record.fixedPart().textHeight;
  const bool stacked = std::fabs(stack) > kZero;
  // Without a stored stack distance the step follows the text: height 2 and margin 0.5 give 4.5.
  const double B = stacked ? stack : 2 * textHeight + std::fabs(margin);
  double A = 0.0;
  for (std::size_t i = 1; i < n; ++i)
  {
    const CDGDimensionPoint cur = absolutePoint(*points[i], p0.getPoint());
    // Point 0 is both base and previous point, so every line starts at its witness line and shows
    // the distance from it.
    if (drawsSegment(*this, i))
      drawLinearSegment(record, wd, p0, p0, cur, o0 + A, i == 1, i == n - 1, static_cast<OdUInt32>(i), false);
    const OdDgDimTextDrawHolder text = getTextLayout(static_cast<OdUInt32>(i), odDgDimTextCacheScale(*this, wd));
    double r = 0.0;
    if (dgdim::isTextHorizontal(record) && !text.isNull())
    {
      const double b = (cur.getPoint() - p0.getPoint()).angleTo(f.viewX);
      // Horizontal text needs room according to the line's slope: along the view's x axis none, at
      // 90 degrees its full width plus two margins, so 7 for width 6 and margin 0.5.
      r = std::sin(b > kPi / 2 ? kPi - b : b) * (2 * margin + text->getRightEdge(true));
    }
    if (!stacked && !text.isNull() && text->isDualUnit())
    {
      double h = text->getHeight(false);
      if (flagBits(record, 2, 1) || flagBits(record, 1, 1))
        h += record.fixedPart().textWidth;
      r = std::max(r, std::fabs(2 * margin) + h);
    }
    // The step is added after the segment is drawn, so a text pushes only the lines after it. A
    // stored stack distance is kept even if the text is larger; a derived one gives way, so B =
    // 4.5 and r = 7 step by 7.
    A += stacked ? B : (r > B ? r : B);
  }
  return true;
}

bool OdDgDimension::drawRadial(const EDimension& given, OdGiWorldDraw* wd, bool radiusMode) const
{
  if (given.points().size() <= 2 || !wd)
    return true;
  const KindDrawFrame frame(*this, given, wd);
  const EDimension& record = frame.record();
  const auto& points = record.points();
  const std::size_t n = points.size();
  const Rotation rot = dimensionRotation(*this, record);
  Rotation view;
  viewRotation(*this, record, view);
  const OdGeVector3d X = unitOr(rot.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  const OdGeVector3d N = unitOr(rot.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);

  const OdGePoint3d C = points[0]->getPoint();
  const CDGDimensionPoint& p1 = *points[1];
  const CDGDimensionPoint& p2 = *points[2];
  // A relative point 1 holds the vector from the centre, so its length is already the radius.
  const double r = isRelative(p1) ? p1.getPoint().asVector().length() : C.distanceTo(p1.getPoint());
  const OdGePoint3d P2 = absoluteLocation(p2, C);
  const OdGeVector3d d = unitOr(P2 - C, X);
  const double q = C.distanceTo(P2);
  OdGeVector3d Tx, Ty;
  textAxes(N, view, Tx, Ty);

  const double v = (radiusMode ? r : 2 * r) * masterUnitFactor(*this);
  const OdDgDimTextDrawHolder text = segmentTextLayout(*this, record, wd, 0, v);
  // Without a layout the text counts as 1 by 1 and nothing is drawn.
  const double w = text.isNull() ? 1.0 : text->getRightEdge(false);
  const double t = text.isNull() ? 1.0 : text->getHeight(false);

  std::vector<OdGePoint3d> leader{C, P2};
  for (std::size_t i = 3; i < n; ++i)
    leader.push_back(absoluteLocation(*points[i], C));

  const OdUInt32 m = radialMode(record);
  const bool k = radiusMode && dgdim::isInsideFlag(record);
  // The leader's first point depends on the mode. With centre (0,0), r = 5 and d (1,0), mode 0
  // starts at (5,0), mode 2 at (-5,0) and the others at the centre. The inside flag, heeded for
  // radii only, swaps the first two and moves the last to (-5,0).
  if (m == 0)
    leader[0] = k ? C - r * d : C + r * d;
  else if (m == 2)
    leader[0] = k ? C + r * d : C - r * d;
  else
    leader[0] = k ? C - r * d : C;

  const OdGePoint3d onCircle = k ? C - r * d : C + r * d;
  if (dgdim::isTextHorizontal(record))
  {
    const OdGePoint3d first = leader[0];
    // The last piece's direction must be taken from the circle, not from the mode's start point,
    // which matters when the leader has just two points. With r = 5 and the text point at (3,0) it
    // runs towards -x, so a text width of 1 extends the leader to (1,0). The real start is put
    // back afterwards.
    leader[0] = onCircle;
    const OdGeVector3d last = unitOr(leader.back() - leader[leader.size() - 2], Tx);
    const double width = record.fixedPart().textWidth;
    leader.push_back(leader.back() + (last.angleTo(Tx) <= kPi / 2 ? 2 * width : -2 * width) * Tx);
    leader[0] = first;
  }

  const OdUInt32 termKind = templateTerminator(record, 2);
  const double tw = distance(record, 5), th = distance(record, 6);
  if (r > q && !radiusMode)
  {
    // A diameter whose text point lies inside the circle: one dimension
    // line through the centre, drawn by the segment drawing context.
    frame.drawSegment(text, C - r * d, C + r * d, N, turned(d, kPi / 2, N), Tx, Ty, 0);
  }
  else
  {
    std::vector<std::vector<OdGePoint3d>> lines;
    struct Term
    {
      OdGePoint3d at;
      OdGeVector3d dir;
    };
    std::vector<Term> terms;
    const std::vector<OdGePoint3d> tail(leader.begin() + 1, leader.end());
    // The text point lies inside the circle. The line across the circle and the rest of the leader
    // may be separate here, and each terminator's direction points from the circle into its line.
    if (r > q && radiusMode)
    {
      if (m == 0)
      {
        lines.push_back(leader);
        terms.push_back({leader[0], k ? d : -d});
      }
      else if (m == 2)
      {
        lines.push_back({C - r * d, C + r * d});
        terms.push_back({C - r * d, d});
        terms.push_back({C + r * d, -d});
        if (leader.size() > 2)
          lines.push_back(tail);
      }
      else
      {
        // With r = 5, d (1,0) and the text point at (3,0), the line runs from the centre to (5,0),
        // or with the inside flag from (3,0) through the centre to (-5,0).
        const OdGePoint3d A = k ? leader[1] : C, B = k ? C - r * d : C + r * d;
        lines.push_back({A, B});
        terms.push_back({B, k ? d : -d});
        if (leader.size() > 2)
          lines.push_back(tail);
      }
    }
    else
    {
      lines.push_back(leader);
      if (m == 0)
        terms.push_back({leader[0], d});
      else if (m == 1)
        terms.push_back({leader[0] + r * d, d});
      else if (m == 3)
      {
        if (r > tw)
          terms.push_back(k ? Term{leader[0], d} : Term{leader[0] + r * d, -d});
        else
          terms.push_back(k ? Term{leader[0], -d} : Term{leader[0] - r * d, d});
      }
      else
      {
        terms.push_back({C + r * d, -d});
        terms.push_back({C - r * d, d});
      }
    }

    // The text at the leader's end, reading from the view's left.
    if (!text.isNull())
    {
      std::vector<OdGePoint3d> l = leader;
      l[0] = onCircle;
      const OdGeVector3d e = unitOr(l.back() - l[l.size() - 2], OdGeVector3d::kXAxis);
      const double gAngle = e.angleTo(Tx);
      // Text reads backwards past 90 degrees from Tx, or at 90 degrees when it would run down the
      // view. It is then turned round and starts at its far end: a leader ending at x = -10
      // towards -x, with width 6 and margin 0.5, starts the text at -16.5 and ends it at -10.5.
      const bool backwards = gAngle - kPi / 2 > kZero ||
                             (std::fabs(gAngle - kPi / 2) <= kZero && e.dotProduct(Ty) < 0.0);
      const OdGeVector3d dir = backwards ? -e : e;
      const double s = backwards ? w : 0.0;
      const OdGeVector3d U = turned(dir, kPi / 2, N);
      // The margin is taken as stored: a negative one draws the text back
      // over the leader's end.
      OdGePoint3d P = l.back() + (s + distance(record, 3)) * e;
      // Above the leader the text is lifted and, unless it reads
      // horizontally, ends at the leader's end; centred on it, it is
      // centred on its height. Two units place their own lines.
      const OdUInt32 placement = textPlacement(record);
      if (!text->isDualUnit())
      {
        if (placement != 0)
          P += distance(record, 2) * U;
        else
          P -= (t / 2) * U;
        if (placement != 0 && !dgdim::isTextHorizontal(record))
          P -= w * e;
      }
      drawTextAt(*this, wd, *text.get(), P, dir, N);
      // The placement is recorded after the shifts above, so it matches where the text was drawn.
      setMeasuredTextPlacement(0, P, dir);
      OdGePoint3d from, to;
      if (placement == 0 && text->isDualUnit() && text->getSeparatorLine(from, to, P, dir, U))
      {
        const OdGePoint3d separator[2] = {from, to};
        wd->geometry().polyline(2, separator);
      }
    }

    // The branches above yield one or two terminators, which indices 0 and 1 cover; a third would
    // not be drawn.
    if (!terms.empty())
      drawTerminator(record, wd, termKind, terms[0].at, terms[0].dir, tw, th, N);
    for (const std::vector<OdGePoint3d>& line : lines)
      if (line.size() >= 2)
        wd->geometry().polyline(static_cast<OdInt32>(line.size()), line.data());
    if (terms.size() > 1)
      drawTerminator(record, wd, termKind, terms[1].at, terms[1].dir, tw, th, N);
  }

  // The mark stands outside both branches, so a diameter drawn as a single segment gets it as
  // well.
  if (templateBit(record, 26))
    drawCenterMark(record, wd);
  return true;
}

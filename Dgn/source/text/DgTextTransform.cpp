/*
 * Scales and transforms text and text node records and converts them between 2D and 3D. A 2D
 * record keeps a rotation angle, a 3D one a quaternion whose matrix rows are the text's axes, so
 * the helpers turn either form into axis vectors, work on those and store them back. A transform
 * maps the axes, settles mirroring, scales the sizes and derives a new slant when the matrix
 * shears. A text node is changed first and then hands the same matrix to its child texts. The
 * property block is edited as a copy, which has to be set back before the properties are packed.
 */
#include "text/DgTextTransform.h"

#include <cmath>

#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "record/DgIntRange.h"
#include "text/DgTextStoredMultipliers.h"
#include "text/DgTextStyle.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"

namespace
{
const double kPi = 3.14159265358979323846;

bool isZero(double v)
{
  return v >= -1e-10 && v <= 1e-10;
}

// The axes are read as matrix rows, hence the minus sign: under the usual quaternion matrix a
// quarter turn gives row x = (0, 1, 0) and row y = (-1, 0, 0), the axes of a text turned by +90
// degrees.
OdGeQuaternion quaternionOfAngle(double a)
{
  return OdGeQuaternion(std::cos(a / 2), 0.0, 0.0, -std::sin(a / 2));
}

// The rows of the rotation matrix of q: the axes of a 3D text.
void rows(const OdGeQuaternion& q, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
  const OdGeMatrix3d m = odDgQuaternionMatrix(q);
  x.set(m(0, 0), m(0, 1), m(0, 2));
  y.set(m(1, 0), m(1, 1), m(1, 2));
  z.set(m(2, 0), m(2, 1), m(2, 2));
}

// The quaternion whose rotation matrix has the rows x, y, z.
OdGeQuaternion quaternionOfRows(const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z)
{
  OdGeMatrix3d m;
  const OdGeVector3d r[3] = {x, y, z};
  for (unsigned i = 0; i < 3; ++i)
  {
    m(i, 0) = r[i].x;
    m(i, 1) = r[i].y;
    m(i, 2) = r[i].z;
  }
  return OdGeQuaternion(m);
}

// Counter-clockwise angle from a to b about Z, in [0, 2 pi).
double ccw(const OdGeVector3d& a, const OdGeVector3d& b)
{
  double t = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  if (t < 0)
    t += 2 * kPi;
  return t;
}

// Undirected angle in [0, pi]. A vector of no length gives 0, not a right angle, so shears() and
// storeSlant() take a single collapsed axis for a lean of 90 degrees.
double angleBetween(const OdGeVector3d& a, const OdGeVector3d& b)
{
  const double la = a.length(), lb = b.length();
  if (la <= 1e-300 || lb <= 1e-300)
    return 0.0;
  double c = a.dotProduct(b) / (la * lb);
  // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
  c = std::max(-1.0, std::min(1.0, c));
  return std::acos(c);
}

// Uses the linear part alone: a direction must not pick up the translation in column 3, which the
// point overload adds.
OdGeVector3d apply(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
  return OdGeVector3d(m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
                      m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z);
}

OdGePoint3d apply(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
  const OdGeVector3d v = apply(m, OdGeVector3d(p.x, p.y, p.z));
  return OdGePoint3d(v.x + m(0, 3), v.y + m(1, 3), v.z + m(2, 3));
}

void normalizeUnlessZero(OdGeVector3d& v)
{
  if (v.length() > 1e-10)
    v.normalize();
}

// The slant and italic switch the text's style gives a text the transform
// leans, for a text in a drawing that carries style overrides and has not
// overridden both (bit 0x8000: italic, 0x10: slant angle). The style is the
// one the text names, else the drawing's default style. False, slant 0,
// when nothing is looked up.
bool getStyleSlant(const OdDgTextRecord& text, const OdDgTextEnvironment& env, double& slant)
{
  slant = 0.0;
  const CDGTextParams& b = text.textPropertyBlock();
  if (!env.styles || !b.overridesFlag)
    return false;
  if ((b.overrideFlags0 & 0x8000u) && (b.overrideFlags0 & 0x10u))
    return false;
  const CDGTextStyle* style = nullptr;
  if (b.textStyleFlag && b.textStyleEntryId > 0)
    style = env.styles->getAtEntryId(static_cast<OdUInt32>(b.textStyleEntryId));
  if (!style)
    style = env.styles->getDefaultStyle();
  if (!style)
    return false;
  OdDgTextStyleData d;
  // When resolving through the parents fails, the style's own values stand in.
  if (style->getResolvedData(env.styles->lookup(), d) != eOk)
    d = style->data();
  // Each override bit withdraws its own half of the answer. With 0x10 set and 0x8000 clear, an
  // italic style answers true with slant 0; the other way round the answer is false with the
  // style's angle.
  bool italic = false;
  if (!(b.overrideFlags0 & 0x8000u))
    italic = d.hasFlag(OdDgTextStyleData::kItalics);
  if (!(b.overrideFlags0 & 0x10u))
    slant = d.slant;
  return italic;
}

// v turned by `angle` about the unit axis n.
OdGeVector3d turned(const OdGeVector3d& v, const OdGeVector3d& n, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  // Rodrigues' formula; n must have length 1. A negative angle about Z leans an up axis to the
  // right: (0, 1, 0) turned by -30 degrees becomes (0.5, 0.866, 0).
  return v * c + n.crossProduct(v) * s + n * (n.dotProduct(v) * (1.0 - c));
}

// A new lean from the text's axes, stored when it differs from the one the
// text was leaning by: the angle, the slant switch (for a lean other than
// 0) and the overrides that keep both from the style.
void storeSlant(CDGTextParams& b, const OdGeVector3d& across, const OdGeVector3d& along, double before)
{
  // Perpendicular axes mean no lean. An up axis 60 degrees from the baseline gives pi/6, one at
  // 120 degrees gives -pi/6.
  const double slant = kPi / 2 - angleBetween(across, along);
  // An unchanged lean leaves before any override bit is set, so the text goes on following its
  // style.
  if (std::fabs(slant - before) <= 1e-10)
    return;
  b.slantAngle = slant;
  // A lean of 0 leaves the slant switch and its override alone, but the angle's override below is
  // still set; without it the style's slant would apply again.
  if (!isZero(slant))
  {
    b.slant = 1;
    b.overrideFlags0 |= 0x8000u;
  }
  b.overrideFlags0 |= 0x10u;
  b.overridesFlag = 1;
}

// Whether the matrix leans what it maps: the images of the X and Y axes,
// not both zero, stand at other than a right angle.
bool shears(const OdGeMatrix3d& m)
{
  // Columns 0 and 1 are the images of X and Y. A rotation keeps them at 90 degrees; a matrix
  // sending X to (1, 0, 0) and Y to (1, 1, 0) leaves 45 and counts as a shear.
  const OdGeVector3d mx(m(0, 0), m(1, 0), m(2, 0)), my(m(0, 1), m(1, 1), m(2, 1));
  return !(mx.length() <= 1e-10 && my.length() <= 1e-10) && std::fabs(angleBetween(mx, my) - kPi / 2) > 1e-10;
}

// Flattens a 3D record by looking down Z. Foreshortening goes into the multipliers, and since 2D
// has one angle, y is rebuilt perpendicular to x whatever angle the projection left between them.
template <class Record>
void toTwoD(const Record& source, Record& out, double& heightShiftOut, OdGeVector3d& yOut)
{
  OdGeVector3d x, y, z;
  rows(source.getOrientation(), x, y, z);
  x.z = 0.0;
  y.z = 0.0;
  bool mirrored = true;
  double lengthMult = OdDgStoredMultipliers::length(source), heightMult = OdDgStoredMultipliers::height(source);
  if (x.length() > 1e-10)
  {
    // A baseline tilted 60 degrees out of the plane keeps half its length, so the length
    // multiplier halves. One seen end-on falls back to the X axis with its multiplier unchanged.
    lengthMult *= x.length();
    x.normalize();
  }
  else
    x = OdGeVector3d::kXAxis;
  if (y.length() <= 1e-10)
  {
    y = OdGeVector3d(-x.y, x.x, 0.0);
    mirrored = false;
  }
  else
  {
    heightMult *= y.length();
    y.normalize();
    // Less than half a turn from x to y is the normal reading direction. Otherwise y lies
    // clockwise of x, as when the text is seen from behind, and y keeps that side.
    if (ccw(x, y) < kPi)
    {
      y = OdGeVector3d(-x.y, x.x, 0.0);
      mirrored = false;
    }
    else
      y = OdGeVector3d(x.y, -x.x, 0.0);
  }
  // This assignment replaces the whole of `out`, so the multipliers and the angle have to be set
  // after it.
  out = source.convertedCopy(false);
  OdDgStoredMultipliers::setLength(out, lengthMult);
  OdDgStoredMultipliers::setHeight(out, heightMult);
  // ccw() runs from x back to the X axis, so the angle is what remains of a full turn: x at 30
  // degrees gives 360 - 330 = 30, and x along X gives 2 pi, not 0.
  out.setRotationAngle(2 * kPi - ccw(x, OdGeVector3d::kXAxis));
  heightShiftOut = mirrored ? 0.006 * heightMult : 0.0;
  yOut = y;
}
} // namespace

// The components of v weigh the rows, so a vector given in the text's own axes comes out in
// drawing coordinates.
OdGeVector3d odDgRotateByQuaternion(const OdGeQuaternion& q, const OdGeVector3d& v)
{
  OdGeVector3d x, y, z;
  rows(q, x, y, z);
  return x * v.x + y * v.y + z * v.z;
}

OdDgTextRecord odDgTextTo3d(const OdDgTextRecord& text)
{
  OdDgTextRecord out = text.convertedCopy(true);
  out.setOrientation(quaternionOfAngle(text.getRotationAngle()));
  return out;
}

OdDgTextNodeRecord odDgTextNodeTo3d(const OdDgTextNodeRecord& node)
{
  OdDgTextNodeRecord out = node.convertedCopy(true);
  out.setOrientation(quaternionOfAngle(node.getRotationAngle()));
  return out;
}

OdDgTextRecord odDgTextTo2d(const OdDgTextRecord& text)
{
  OdDgTextRecord out;
  double shift = 0.0;
  OdGeVector3d y;
  toTwoD(text, out, shift, y);
  // The angle cannot express a y axis clockwise of x, so a mirrored text has its origin moved
  // along that y instead.
  if (shift != 0.0)
    out.setOrigin(out.getOrigin() + y * shift);
  return out;
}

OdDgTextNodeRecord odDgTextNodeTo2d(const OdDgTextNodeRecord& node)
{
  // A node draws no glyphs of its own: its origin stays where it is, and
  // its texts move for themselves.
  OdDgTextNodeRecord out;
  double shift = 0.0;
  OdGeVector3d y;
  toTwoD(node, out, shift, y);
  return out;
}

// Scales about the coordinate origin, so the position moves along with the sizes.
void scaleBy(OdDgTextRecord& text, double f)
{
  const OdGePoint3d o = text.getOrigin();
  text.setOrigin(OdGePoint3d(o.x * f, o.y * f, o.z * f));
  text.scaleSizes(f);
  // Indentation is only kept as changed when it was there.
  const bool indented = text.getIndentationChanged();
  text.setFirstIndent(text.getFirstIndent() * f);
  text.setSecondIndent(text.getSecondIndent() * f);
  std::vector<double> tabs = text.getTabStops();
  for (double& t : tabs)
    t *= f;
  text.setTabStops(tabs);
  text.setIndentationChanged(indented);
}

void scaleAboutJustificationPoint(OdDgTextRecord& text, double f, const OdDgTextEnvironment& env,
                                  bool inDatabase)
{
  if (inDatabase)
  {
    const OdGePoint3d o = text.getOrigin();
    // The point must be found before scaleSizes below, while the text still has its old extent. A
    // left bottom text has its origin there and so does not move.
    const OdGePoint3d centre = text.getJustification() == kLeftBottom ? o : getJustificationPoint(text, env);
    // Keeps the centre fixed: with the origin at (0, 0), the centre at (4, 1) and f = 2, the
    // origin goes to (-4, -1).
    text.setOrigin(centre + (o - centre) * f);
  }
  text.scaleSizes(f);
}

// With `mirrorText` a reflecting matrix leaves the glyphs mirrored; without it the text stays
// readable and its origin moves to the other end or side of the area it covers.
void transformText(OdDgTextRecord& text, const OdGeMatrix3d& m, bool mirrorText, const OdDgTextEnvironment& env)
{
  CDGTextParams b = text.textPropertyBlock();
  const bool slanted = shears(m);
  double styleLean = 0.0;
  const bool styleLeans = slanted && getStyleSlant(text, env, styleLean);
  if (!text.is3d())
  {
    const double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    bool flipX = b.backwards || text.getLengthMultiplier() < 0.0;
    bool flipY = b.upsideDown || text.getHeightMultiplier() < 0.0;
    const double r = text.getRotationAngle();
    OdGeVector3d u(std::cos(r), std::sin(r), 0.0), v(-std::sin(r), std::cos(r), 0.0);
    // A text leaning by its style's slant leans its y axis before the
    // matrix takes it.
    if (styleLeans)
      v = turned(v, OdGeVector3d::kZAxis, -styleLean);
    // From here u and v point the way the glyphs run, mirror switches included.
    if (flipX)
      u = -u;
    if (flipY)
      v = -v;
    const OdGeVector3d uPrev = u, vPrev = v;
    OdGeMatrix3d plane = m;
    // Cuts the coupling with z, so that the images of u and v stay in the plane.
    plane(2, 0) = plane(2, 1) = plane(0, 2) = plane(1, 2) = 0.0;
    plane(2, 2) = 1.0;
    u = apply(plane, u);
    v = apply(plane, v);
    const bool collapsed = u.length() <= 1e-10 && v.length() <= 1e-10;
    if (collapsed)
    {
      // Both axes collapse: the old axes stay.
      u = uPrev;
      v = vPrev;
    }
    normalizeUnlessZero(u);
    normalizeUnlessZero(v);
    OdGePoint3d origin = apply(m, text.getOrigin());
    if (det < 0.0)
    {
      // For a pure reflection the bisector of the old and new baseline lies on the mirror line.
      // When the baseline is exactly reversed the sum vanishes and the up axes serve instead.
      OdGeVector3d bis = (u + uPrev) / 2.0;
      if (bis.length() <= 1e-10)
        bis = (v + vPrev) / 2.0;
      normalizeUnlessZero(bis);
      double a = angleBetween(bis, u);
      if (a > kPi / 2)
        a = kPi - a;
      const OdDgTextMeasure measure = measureText(text, env, true);
      // A mirror line more than 45 degrees off the baseline swaps left and right, otherwise top
      // and bottom. Mapping x to -x on a level text gives 90 degrees, hence backwards; y to -y
      // gives 0, hence upside down.
      if (a > kPi / 4)
      {
        if (mirrorText)
        {
          b.backwards = !b.backwards;
          flipX = !flipX;
          text.setLengthMultiplier(-text.getLengthMultiplier());
        }
        else
        {
          // A level text 10 wide at 0, mirrored in x, runs from 0 to -10; starting it at -10 with
          // u reversed covers the same stretch and reads normally.
          origin += u * measure.boxWidth;
          u = -u;
        }
      }
      else if (mirrorText)
      {
        b.upsideDown = !b.upsideDown;
        flipY = !flipY;
        text.setHeightMultiplier(-text.getHeightMultiplier());
      }
      else
      {
        origin += v * measure.height;
        v = -v;
      }
    }
    // A 2D text grows evenly by the larger axis scale: 2 along x and 3 along y give 3 for both
    // width and height.
    const double s = std::max(std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0)),
                              std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1)));
    text.setTextWidth(text.getTextWidth() * s);
    text.setTextHeight(text.getTextHeight() * s);
    text.setLengthMultiplier(text.getLengthMultiplier() * s);
    text.setHeightMultiplier(text.getHeightMultiplier() * s);
    if (s > 0.0)
      odDgScaleTextParameterLengths(b, s, s);
    // The flips are taken out again, because the switches and multiplier signs carry them; the
    // rotation describes the unmirrored baseline.
    if (flipX)
      u = -u;
    if (flipY)
      v = -v;
    if (slanted && !collapsed)
      storeSlant(b, v, u, styleLean);
    double rotation = std::atan2(u.y, u.x);
    if (rotation < 0)
      rotation += 2 * kPi;
    text.setRotationAngle(rotation);
    text.setOrigin(origin);
    text.setTextPropertyBlock(b);
    text.packTextProperties();
    return;
  }

  OdGeVector3d u, v, w;
  rows(text.getOrientation(), u, v, w);
  if (styleLeans)
    v = turned(v, w, -styleLean);
  const OdGeVector3d uPrev = u, vPrev = v;
  OdGePoint3d origin = apply(m, text.getOrigin());
  u = apply(m, u);
  v = apply(m, v);
  w = apply(m, w);
  const bool collapsed = u.length() <= 1e-10 && v.length() <= 1e-10;
  // With the old axes back, both factors below come out as 1 and the sizes stay.
  if (collapsed)
    rows(text.getOrientation(), u, v, w);
  // Unlike the 2D branch, length and height scale separately, each by the stretch of its own axis.
  const double sx = uPrev.length() > 1e-10 ? u.length() / uPrev.length() : 1.0;
  const double sy = vPrev.length() > 1e-10 ? v.length() / vPrev.length() : 1.0;
  normalizeUnlessZero(u);
  normalizeUnlessZero(v);
  normalizeUnlessZero(w);
  // A negative triple product means the mapped axes are left-handed, so the matrix mirrors. The
  // normal is then turned over, which by itself shows the text mirrored.
  const double det = u.crossProduct(v).dotProduct(w);
  if (det < 0.0)
  {
    OdGeVector3d bis = (u + uPrev) / 2.0;
    if (bis.length() <= 1e-10)
      bis = (v + vPrev) / 2.0;
    normalizeUnlessZero(bis);
    double a = angleBetween(bis, u);
    if (a > kPi / 2)
      a = kPi - a;
    w = u.crossProduct(v);
    if (!mirrorText)
    {
      const OdDgTextMeasure measure = measureText(text, env, true);
      if (a > kPi / 4)
      {
        text.setLengthMultiplier(-text.getLengthMultiplier());
        // The sign is tested after the negation: a multiplier that was positive is now negative,
        // so its glyphs run against u and the origin moves forward by the width.
        origin += u * (text.getLengthMultiplier() < 0 ? measure.boxWidth : -measure.boxWidth);
      }
      else
      {
        text.setHeightMultiplier(-text.getHeightMultiplier());
        origin += v * (text.getHeightMultiplier() < 0 ? measure.height : -measure.height);
      }
    }
  }
  // The lean is read off the transformed axes, each turned as its
  // multiplier's sign turns the glyphs.
  OdGeVector3d across = v, along = u;
  // Keep the axes a right-handed frame: the text's y follows from its
  // normal and x.
  v = w.crossProduct(u);
  normalizeUnlessZero(v);
  if (slanted && !collapsed)
  {
    // One negative multiplier turns the angle into its supplement and so reverses the lean; two
    // cancel out. `across` was saved before v was made perpendicular, since that v would show no
    // lean.
    if (text.getHeightMultiplier() < 0.0)
      across = -across;
    if (text.getLengthMultiplier() < 0.0)
      along = -along;
    storeSlant(b, across, along, styleLean);
  }
  text.setOrientation(quaternionOfRows(u, v, w));
  text.setOrigin(origin);
  text.setTextWidth(text.getTextWidth() * sx);
  text.setLengthMultiplier(text.getLengthMultiplier() * sx);
  text.setTextHeight(text.getTextHeight() * sy);
  text.setHeightMultiplier(text.getHeightMultiplier() * sy);
  if (sx > 0.0 || sy > 0.0)
    odDgScaleTextParameterLengths(b, sx, sy);
  text.setTextPropertyBlock(b);
  text.packTextProperties();
}

// Indents and tab stops follow x, line spacing follows y. `mirrorText` runs parallel to
// `children`, and a child beyond its end counts as false.
void odDgTransformTextNode(OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                           const OdGeMatrix3d& m, const OdDgTextEnvironment& env, const std::vector<bool>& mirrorText)
{
  CDGTextParams b = node.textPropertyBlock();
  const bool plainSpacing = b.lineSpacingType == 3;
  double sx = 1.0, sy = 1.0;
  if (!node.is3d())
  {
    const double a = std::max(std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0)),
                              std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1)));
    sx = sy = a;
    const OdGePoint3d o = node.getOrigin();
    node.setOrigin(OdGePoint3d(m(0, 0) * o.x + m(0, 1) * o.y + m(0, 3), m(1, 0) * o.x + m(1, 1) * o.y + m(1, 3), 0.0));
    const double r = node.getRotationAngle();
    const OdGeVector3d w(m(0, 0) * std::cos(r) + m(0, 1) * std::sin(r), m(1, 0) * std::cos(r) + m(1, 1) * std::sin(r),
                         0.0);
    // A baseline that the matrix collapses has no direction, so the old angle stays.
    if (w.length() > 1e-10)
      node.setRotationAngle(std::atan2(w.y, w.x));
  }
  else
  {
    OdGeVector3d x, y, z;
    rows(node.getOrientation(), x, y, z);
    node.setOrigin(apply(m, node.getOrigin()));
    OdGeVector3d tx = apply(m, x), ty = apply(m, y), tz = apply(m, z);
    sx = x.length() > 1e-10 ? tx.length() / x.length() : 1.0;
    sy = y.length() > 1e-10 ? ty.length() / y.length() : 1.0;
    normalizeUnlessZero(tx);
    normalizeUnlessZero(ty);
    normalizeUnlessZero(tz);
    node.setOrientation(quaternionOfRows(tx, ty, tz));
  }
  node.setStoredLengthMultiplier(node.getStoredLengthMultiplier() * sx);
  node.setStoredHeightMultiplier(node.getStoredHeightMultiplier() * sy);
  // Spacing of type 3 is a plain number, not a length, and must not follow the scale.
  if (!plainSpacing)
    node.setLineSpacing(std::fabs(node.getLineSpacing() * sy));
  node.setFirstIndent(node.getFirstIndent() * sx);
  node.setSecondIndent(node.getSecondIndent() * sx);
  std::vector<double> tabs = node.getTabStops();
  for (double& t : tabs)
    t *= sx;
  node.setTabStops(tabs);
  if (sx > 0.0 || sy > 0.0)
    odDgScaleTextParameterLengths(b, sx, sy);
  node.setTextPropertyBlock(b);
  node.packTextProperties();
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    OdDgTextRecord* child = children[i];
    // Null children and those of the other dimension are left untouched.
    if (!child || child->is3d() != node.is3d())
      continue;
    if (child->getIndentationChanged() || !child->getTabStops().empty() || !isZero(child->getFirstIndent()) ||
        !isZero(child->getSecondIndent()))
    {
      // Saved before the setters and put back after them, so that scaling does not itself decide
      // whether the indentation counts as changed.
      const bool changed = child->getIndentationChanged();
      child->setFirstIndent(child->getFirstIndent() * sx);
      child->setSecondIndent(child->getSecondIndent() * sx);
      std::vector<double> childTabs = child->getTabStops();
      for (double& t : childTabs)
        t *= sx;
      child->setTabStops(childTabs);
      child->setIndentationChanged(changed);
    }
    // Each child maps its own origin by the full matrix, so it needs nothing from the node's new
    // position.
    transformText(*child, m, i < mirrorText.size() && mirrorText[i], env);
  }
}

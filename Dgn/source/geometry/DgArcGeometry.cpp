/*
 * Reads, patches and rebuilds the byte records of elements, and computes ellipse arc lengths and
 * the line that a flattened conic collapses to. In-place edits find an element's own fields
 * through fieldsAt; makeLine builds a fresh record through giveNewRecord, while lineFromProjection
 * reshapes a source's record through convertRecord. New records are assembled in a local buffer
 * whose size words are set before the key is read from it and an element parses it. The line
 * classes must be registered before either kind of line can be made.
 */
#include "geometry/DgArcGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "elements/DgRecordFields.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"

namespace OdDgArcGeometry
{
std::size_t fieldsAt(const OdDgElement& element)
{
  return element.displayHeader().size();
}

bool fieldBytes(const OdDgElement& element, int type, std::size_t size, OdDgByteArray& out)
{
  if (element.getElementType() != type)
    return false;
  // Both offsets are unsigned, so their order is checked before the subtraction; a record ending
  // inside its head would otherwise wrap to a huge size.
  const std::size_t at = fieldsAt(element), end = OdDgRecordFields::fieldsEnd(element);
  if (end < at || end - at < size)
    return false;
  const OdUInt8* p = element.recordBytes().data() + at;
  out.assign(p, p + size);
  return true;
}

OdResult writeFieldBytes(OdDgElement& element, const OdDgByteArray& bytes)
{
  const std::size_t at = fieldsAt(element), end = OdDgRecordFields::fieldsEnd(element);
  if (end < at || end - at < bytes.size())
    return eInvalidInput;
  element.assertWriteEnabled();
  if (!element.patchRecord(at, bytes.data(), bytes.size()))
    return eInvalidInput;
  element.setModified(true);
  return eOk;
}

void giveNewRecord(OdDgElement& element, const OdDgByteArray& fields)
{
  OdDgByteArray record;
  element.writeRecord(record);
  // Cuts the record back to its head and display block, so old fields and linkages are gone before
  // the new fields are appended.
  record.resize(element.displayHeader().size());
  record.insert(record.end(), fields.begin(), fields.end());
  // Record lengths are stored in 16-bit words, so an odd byte count is padded before the sizes are
  // set.
  if (record.size() & 1)
    record.push_back(0);
  OdDgRecordEditor(record).setSizes(record.size());
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  element.readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  element.setRecordFlags(OdDgRecordFlags::kNewRecord, true);
}

namespace
{
// Length along [t0, t1] (within one quarter turn) of the unit-scaled
// ellipse: 16 panels of 5-point Gauss-Legendre.
double quarterLength(double a, double b, double t0, double t1)
{
  // Nodes and weights are for the interval [-1, 1]. The weights add up to 2, hence the factor half
  // that brings them to a panel's width.
  static const double xg[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
  static const double wg[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                               0.2369268850561891};
  constexpr int kPanels = 16;
  const double h = (t1 - t0) / kPanels;
  double sum = 0.0;
  for (int p = 0; p < kPanels; ++p)
  {
    const double c = t0 + h * (p + 0.5), half = 0.5 * h;
    for (int i = 0; i < 5; ++i)
    {
      const double t = c + half * xg[i];
      const double st = std::sin(t), ct = std::cos(t);
      sum += wg[i] * std::sqrt(a * a * st * st + b * b * ct * ct) * half;
    }
  }
  return sum;
}

// Length from 0 to t, 0 <= t <= 2 pi, split where the speed may bend.
double lengthFromZero(double a, double b, double t)
{
  double len = 0.0, from = 0.0;
  // A flat ellipse (b = 0) has speed |sin t| with corners at multiples of pi; cutting at quarter
  // turns keeps them on panel ends, where the rule stays accurate. For t = 2 the pieces are [0,
  // pi/2] and [pi/2, 2].
  for (int q = 1; q <= 4 && from < t; ++q)
  {
    const double to = std::min(t, q * OdHalfPI);
    len += quarterLength(a, b, from, to);
    from = to;
  }
  return len;
}
} // namespace

// The order of the two parameters does not matter. For a = b = 2 from 0 to 5 pi, the radii scale
// to 1, the end splits into 2 turns and a remainder of pi, and the sum 2 * 2 pi + pi times the
// scale 2 gives 10 pi.
double ellipseLength(double a, double b, double from, double to)
{
  if (!std::isfinite(from) || !std::isfinite(to))
    return std::numeric_limits<double>::quiet_NaN();
  a = std::fabs(a);
  b = std::fabs(b);
  const double scale = std::max(a, b);
  if (!(scale > 0.0) || !std::isfinite(scale))
    return scale > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
  // With the larger radius at 1, the squares in quarterLength neither overflow nor vanish together
  // for extreme radii; the length is scaled back on return.
  a /= scale;
  b /= scale;
  if (from > to)
    std::swap(from, to);
  const double perimeter = lengthFromZero(a, b, Od2PI);
  // Positions within the turn of each end, and the whole turns between.
  auto split = [](double t, double& turns) {
    // Rounding down also serves negative parameters: -pi/2 becomes turn -1 with remainder 3 pi/2.
    // The clamp catches rounding that would push the remainder just outside the turn.
    turns = std::floor(t / Od2PI);
    double r = t - turns * Od2PI;
    return std::min(std::max(r, 0.0), Od2PI);
  };
  double turnsFrom = 0.0, turnsTo = 0.0;
  const double rf = split(from, turnsFrom), rt = split(to, turnsTo);
  const double len = (turnsTo - turnsFrom) * perimeter + lengthFromZero(a, b, rt) - lengthFromZero(a, b, rf);
  return std::fabs(len) * scale;
}

double ellipseLength(const OdGeEllipArc3d& arc, double from, double to)
{
  return ellipseLength(arc.majorRadius(), arc.minorRadius(), from, to);
}

double scaledDeviation(const OdGiCommonDraw& ctx, OdGiDeviationType kind, const OdGePoint3d& at,
                       const OdGiGeometry& geometry)
{
  const double d = ctx.deviation(kind, at) * largestAxisScale(geometry.getModelToWorldTransform());
  // A NaN or infinite product becomes 0, so callers must be ready for a zero deviation.
  return std::isfinite(d) ? d : 0.0;
}

OdDgElementPtr makeLine(bool threeD, const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdRxClass* cls = threeD ? OdDgLine3d::desc() : OdDgLine2d::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr line = OdDgElement::cast(cls->create().get());
  if (line.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgByteArray fields;
  OdDgRecordFields::putPoint(fields, a, threeD);
  OdDgRecordFields::putPoint(fields, b, threeD);
  giveNewRecord(*line, fields);
  return line;
}
} // namespace OdDgArcGeometry

namespace OdDgArcGeometry
{
OdDgElementPtr convertRecord(const OdDgElement& source, OdRxClass* cls, int type, bool threeD,
                             std::size_t oldFieldSize, const OdDgByteArray& fields)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  // The record as it is to be stored: linkages added since it was read are
  // in it.
  OdDgByteArray bytes;
  source.writeRecord(bytes);
  const std::size_t at = fieldsAt(source);
  if (bytes.size() < at)
    throw OdError(eInvalidInput);
  // An attribute start beyond the bytes counts as no linkage area; everything behind the head is
  // then treated as fields.
  const OdUInt64 attrStart = source.header().attributeStart();
  const bool hasArea = attrStart <= bytes.size();
  const std::size_t attr = hasArea ? static_cast<std::size_t>(attrStart) : bytes.size();
  // The replaced stretch stops at the linkages even if oldFieldSize reaches further. With at = 36,
  // oldFieldSize = 40 and attr = 70, oldEnd is 70 rather than 76, and no bytes are carried over
  // between fields and linkages.
  const std::size_t oldEnd = std::min(std::max(at + oldFieldSize, at), std::max(attr, at));
  OdDgByteArray rec(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  rec.insert(rec.end(), fields.begin(), fields.end());
  if (oldEnd < attr)
    rec.insert(rec.end(), bytes.begin() + static_cast<std::ptrdiff_t>(oldEnd),
               bytes.begin() + static_cast<std::ptrdiff_t>(attr));
  const std::size_t newAttr = rec.size();
  rec.insert(rec.end(), bytes.begin() + static_cast<std::ptrdiff_t>(attr), bytes.end());
  if (rec.size() & 1)
    rec.push_back(0);
  OdDgRecordEditor head(rec);
  // The count leaves out the first 4 bytes, so a 100-byte record has 48 words to follow. The
  // attribute offset is measured from the same place and equals the word count when there is no
  // linkage area, pointing at the record's end.
  const OdUInt32 words = static_cast<OdUInt32>((rec.size() - 4) / 2);
  head.setWordsToFollow(words);
  head.setAttributeOffset(hasArea ? static_cast<OdUInt32>((newAttr - 4) / 2) : words);
  head.setType(static_cast<OdInt16>(type));
  // The properties word exists only with a display block, and the size check makes sure both of
  // its bytes can be read.
  if (source.displayHeader().hasDisplayBlock() && rec.size() >= OdDgRecord::kPropertiesAt + 2)
  {
    OdUInt16 props = OdByteReader(rec.data(), rec.size()).u16At(OdDgRecord::kPropertiesAt);
    props = static_cast<OdUInt16>(threeD ? (props | OdDgRecord::k3dProperty) : (props & ~OdDgRecord::k3dProperty));
    head.setProperties(props);
  }
  OdDgElementPtr made = OdDgElement::cast(cls->create().get());
  if (made.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgRecordKey key;
  key.read(rec.data(), rec.size(), 0);
  made->readRecord(key, rec.data(), static_cast<OdUInt32>(rec.size()));
  made->setXAttributeSet(source.xAttributeSet());
  made->setRecordFlags(OdDgRecordFlags::kNewRecord, true);
  return made;
}

OdDgElementPtr lineFromProjection(const OdDgElement& source, const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdDgByteArray fields;
  OdDgRecordFields::putPoint(fields, a, false);
  OdDgRecordFields::putPoint(fields, b, false);
  // The line keeps the source's head (symbology, level, class) and
  // linkages; what describes an area or a thickness goes, the thickness
  // itself stays as a value.
  const std::size_t at = fieldsAt(source), end = OdDgRecordFields::fieldsEnd(source);
  // The old size passed is everything between head and field end, so nothing of the conic's own
  // fields is left behind the two points.
  OdDgElementPtr line = convertRecord(source, OdDgLine2d::desc(), 3, false, end > at ? end - at : 0, fields);
  line->removeLinkages(0x7D28);
  line->removeLinkages(0x56D4);
  if (line->getFillType() == 1)
    line->setFillType(0);
  // The value comes from the source because the line has just lost linkages.
  line->setThickness(source.getThickness());
  return line;
}

void projectedLineEnds(const OdGeEllipArc3d& projected, const OdGePoint3d& origin, const OdGeExtents3d& box,
                       bool fromLow, OdGePoint3d& a, OdGePoint3d& b)
{
  // The point at the origin is the answer for each early return below.
  a = b = OdGePoint3d(origin.x, origin.y, 0.0);
  if (!box.isValidExtents())
    return;
  const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  if (OdGePoint3d(lo.x, lo.y, 0).distanceTo(OdGePoint3d(hi.x, hi.y, 0)) <= kZero)
    return;
  // Direction from the centre to the high corner, or to the low one when the centre sits on the
  // high corner.
  OdGeVector3d d(hi.x - origin.x, hi.y - origin.y, 0.0);
  if (d.length() <= kZero)
    d.set(lo.x - origin.x, lo.y - origin.y, 0.0);
  // Refuses radii near zero, huge ones and NaN, for which both comparisons fail; the axis of such
  // a radius is not used as a direction.
  auto usable = [](double r) { return std::fabs(r) > kZero && std::fabs(r) < 1.e25; };
  OdGeVector3d dir;
  if (usable(projected.majorRadius()))
    dir = projected.majorAxis();
  else if (usable(projected.minorRadius()))
    dir = projected.minorAxis();
  else
    return;
  dir.z = 0.0;
  // For a centre at (0, 0) and a box from (-3, -2) to (3, 2), d is (3, 2). An axis along (3, 2)
  // gives the line (3, 2) to (-3, -2), swapped by fromLow; an axis along (3, -2) takes the other
  // diagonal, (3, -2) to (-3, 2).
  if (!dir.isZeroLength() && !d.isZeroLength() && dir.isParallelTo(d))
  {
    a.set(hi.x, hi.y, 0.0);
    b.set(lo.x, lo.y, 0.0);
    if (fromLow)
      std::swap(a, b);
  }
  else
  {
    a.set(hi.x, lo.y, 0.0);
    b.set(lo.x, hi.y, 0.0);
  }
}
} // namespace OdDgArcGeometry

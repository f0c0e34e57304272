#include <algorithm>
#include <cmath>

#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "OdCmEntityColor.h"
#include "OdError.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"

using namespace OdDgRecordFields;

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSmall = 1e-10;

void putU8(std::vector<OdUInt8>& out, OdUInt8 v) { out.push_back(v); }

double reduceAngle(double a)
{
  if (!std::isfinite(a))
    return a;
  // Far angles are brought near in one step, so that the loops below run
  // at most once each.
  if (std::fabs(a) > 4 * kTwoPi)
    a = std::fmod(a, kTwoPi);
  while (a < -kTwoPi)
    a += kTwoPi;
  while (a > kTwoPi)
    a -= kTwoPi;
  return a;
}

std::size_t fieldsAt(const OdDgElement& e)
{
  return e.displayHeader().size();
}
} // namespace


bool OdDgMultilineData::read(const OdUInt8* bytes, std::size_t size, bool threeD)
{
  OdByteReader r(bytes, size);
  if (!r.canRead(kFixedSize))
    return false;
  OdDgMultilineData d;
  d.originCapAngle = r.readDouble();
  d.endCapAngle = r.readDouble();
  d.drawSuppression = r.readU32();
  const OdUInt16 pointCount = r.readU16();
  d.marker = r.readU8();
  const OdUInt8 profileCount = r.readU8();
  d.reservedByte = r.readU8();
  const OdUInt8 breakCount = r.readU8();
  d.flags = r.readI16();
  for (OdInt8& b : d.reservedBytes)
    b = r.readI8();
  d.justification = r.readI8();
  d.justificationOffset = r.readDouble();
  d.styleHandle = r.readU64();
  d.reservedDouble = r.readDouble();
  readMultilineSymbologyBlock(r, d.originCap);
  readMultilineSymbologyBlock(r, d.endCap);
  readMultilineSymbologyBlock(r, d.middleCap);
  for (OdUInt32& w : d.reservedWords)
    w = r.readU32();
  d.zVector.x = r.readDouble();
  d.zVector.y = r.readDouble();
  d.zVector.z = r.readDouble();
  // The counts are checked against the bytes before anything is made.
  if (profileCount > r.remaining() / 32)
    return false;
  d.profiles.resize(profileCount);
  d.profileWords.resize(profileCount);
  for (std::size_t k = 0; k < d.profiles.size(); ++k)
  {
    OdDgMultilineProfile& p = d.profiles[k];
    p.distance = r.readDouble();
    d.profileWords[k] = r.readU32();
    readMultilineSymbologyBlock(r, p.symbology());
    // A profile line's scale is 0 until its linkage gives one.
    p.symbology().lineStyleScale = 0.0;
  }
  if (pointCount > r.remaining() / 40)
    return false;
  d.points.resize(pointCount);
  for (OdDgMultilinePoint& p : d.points)
  {
    p.point.x = r.readDouble();
    p.point.y = r.readDouble();
    p.point.z = threeD ? r.readDouble() : (r.readDouble(), 0.0);
    p.reserved = r.readU32();
    p.firstBreak = r.readU16();
    p.breakCount = r.readU16();
    p.reserved2 = r.readU32();
    p.reserved3 = r.readU32();
  }
  // Breaks that the bytes do not hold are left out, and every point then
  // has none: what is kept matches what was stored or is nothing.
  if (breakCount > 0 && breakCount <= r.remaining() / 32)
  {
    std::vector<OdDgMultilineBreak> all(breakCount);
    for (OdDgMultilineBreak& b : all)
    {
      b.linesMask = r.readU32();
      b.flags = r.readU32();
      b.offset = r.readDouble();
      b.length = r.readDouble();
      b.thirdValue = r.readDouble();
    }
    std::size_t total = 0;
    for (OdDgMultilinePoint& p : d.points)
      for (OdUInt32 k = 0; k < p.breakCount && total <= 255; ++k)
        if (static_cast<OdUInt32>(p.firstBreak) + k < breakCount)
        {
          p.breaks.push_back(all[p.firstBreak + k]);
          ++total;
        }
    // Points that share breaks could give more than the one-byte total
    // can count: such a break part is damaged, and no point keeps any.
    if (total > 255)
      for (OdDgMultilinePoint& p : d.points)
        p.breaks.clear();
  }
  *this = std::move(d);
  return true;
}

std::vector<OdUInt8> OdDgMultilineData::toBytes() const
{
  std::vector<OdUInt8> out;
  out.reserve(kFixedSize + profiles.size() * 32 + points.size() * 40);
  std::size_t breaks = 0;
  for (const OdDgMultilinePoint& p : points)
    breaks += p.breaks.size();
  putDouble(out, originCapAngle);
  putDouble(out, endCapAngle);
  putU32(out, drawSuppression);
  putU16(out, static_cast<OdUInt16>(points.size()));
  putU8(out, 3);
  putU8(out, static_cast<OdUInt8>(profiles.size()));
  putU8(out, reservedByte);
  putU8(out, static_cast<OdUInt8>(breaks));
  putU16(out, static_cast<OdUInt16>(flags));
  for (OdInt8 b : reservedBytes)
    putU8(out, static_cast<OdUInt8>(b));
  putU8(out, static_cast<OdUInt8>(justification));
  putDouble(out, justificationOffset);
  putU64(out, styleHandle);
  putDouble(out, reservedDouble);
  writeMultilineSymbologyBlock(out, originCap);
  writeMultilineSymbologyBlock(out, endCap);
  writeMultilineSymbologyBlock(out, middleCap);
  for (OdUInt32 w : reservedWords)
    putU32(out, w);
  putDouble(out, zVector.x);
  putDouble(out, zVector.y);
  putDouble(out, zVector.z);
  for (std::size_t k = 0; k < profiles.size(); ++k)
  {
    putDouble(out, profiles[k].distance);
    putU32(out, k < profileWords.size() ? profileWords[k] : 0u);
    writeMultilineSymbologyBlock(out, profiles[k].symbology());
  }
  std::size_t running = 0;
  for (const OdDgMultilinePoint& p : points)
  {
    putDouble(out, p.point.x);
    putDouble(out, p.point.y);
    putDouble(out, p.point.z);
    putU32(out, p.reserved);
    putU16(out, static_cast<OdUInt16>(running));
    putU16(out, static_cast<OdUInt16>(p.breaks.size()));
    putU32(out, p.reserved2);
    putU32(out, p.reserved3);
    running += p.breaks.size();
  }
  for (const OdDgMultilinePoint& p : points)
    for (const OdDgMultilineBreak& b : p.breaks)
    {
      putU32(out, b.linesMask);
      putU32(out, b.flags);
      putDouble(out, b.offset);
      putDouble(out, b.length);
      putDouble(out, b.thirdValue);
    }
  return out;
}

OdDgMultiline::OdDgMultiline()
{
  initNewRecord(36, 0, true);
  // A new multiline holds the default fields, so that vertices and
  // profile lines can be added to it; a record read later replaces them.
  // Its three cap blocks are written all zero (weight 0, level 0), not
  // with the defaults a symbology value starts from.
  OdDgMultilineData fresh;
  for (OdDgMultilineSymbology* cap : {&fresh.originCap, &fresh.endCap, &fresh.middleCap})
  {
    cap->weight = 0;
    cap->levelEntryId = 0;
  }
  replaceOwnFields(fresh.toBytes());
}

bool OdDgMultiline::setHatchPattern(const OdDgHatchPatternEntry& pattern)
{
  assertWriteEnabled(false, false);
  addHatchPattern(pattern);
  return true;
}

OdDgMultilineData OdDgMultiline::data() const
{
  OdDgMultilineData d;
  const std::size_t at = fieldsAt(*this), end = fieldsEnd(*this);
  if (end > at && d.read(recordBytes().data() + at, end - at, is3d()))
  {
    applyLineStyleModifications(d);
    rebuildAssociations(d);
  }
  return d;
}

OdResult OdDgMultiline::getPoint(OdUInt32 index, OdDgMultilinePoint& point) const
{
  const OdDgMultilineData d = data();
  if (index >= d.points.size())
    throw OdError(eInvalidIndex);
  point = d.points[index];
  return eOk;
}

OdResult OdDgMultiline::getProfile(OdUInt32 index, OdDgMultilineProfile& profile) const
{
  const OdDgMultilineData d = data();
  if (index >= d.profiles.size())
    throw OdError(eInvalidInput);
  profile = d.profiles[index];
  profile.symbology() = d.profiles[index].symbology().givenOut(OdDgMultilineSymbology::kProfileFlagBits);
  return eOk;
}

OdResult OdDgMultiline::change(const std::function<bool(OdDgMultilineData&)>& edit)
{
  const std::size_t at = fieldsAt(*this), end = fieldsEnd(*this);
  OdDgMultilineData d;
  if (end <= at || !d.read(recordBytes().data() + at, end - at, is3d()))
    return eInvalidInput;
  applyLineStyleModifications(d);
  rebuildAssociations(d);
  const OdDgMultilineData before = d;
  const std::size_t oldSize = before.toBytes().size();
  if (!edit(d))
    return eInvalidInput;
  const std::vector<OdUInt8> bytes = d.toBytes();
  assertWriteEnabled();
  if (bytes.size() == oldSize && at + bytes.size() <= end)
  {
    if (!patchRecord(at, bytes.data(), bytes.size()))
      return eInvalidInput;
  }
  else
  {
    // Another size: the record is rebuilt around the new fields, the bytes
    // the old ones left after them dropped and the linkages kept.
    if (replaceFields(bytes) != eOk)
      return eInvalidInput;
  }
  bool styleChanged = d.profiles.size() != before.profiles.size() ||
                      !odDgSameMultilineLineStyle(d.originCap, before.originCap) ||
                      !odDgSameMultilineLineStyle(d.endCap, before.endCap) ||
                      !odDgSameMultilineLineStyle(d.middleCap, before.middleCap);
  for (std::size_t k = 0; !styleChanged && k < d.profiles.size(); ++k)
    styleChanged = !odDgSameMultilineLineStyle(d.profiles[k].symbology(), before.profiles[k].symbology());
  if (styleChanged)
    writeLineStyleLinkages(d);
  followAssociationChanges(before, d);
  setModified(true);
  return eOk;
}

OdResult OdDgMultiline::setOriginCapAngle(double angle)
{
  return change([&](OdDgMultilineData& d) {
    d.originCapAngle = reduceAngle(angle);
    return true;
  });
}

OdResult OdDgMultiline::setEndCapAngle(double angle)
{
  return change([&](OdDgMultilineData& d) {
    d.endCapAngle = reduceAngle(angle);
    return true;
  });
}

OdResult OdDgMultiline::setClosedFlag(bool closed)
{
  return change([&](OdDgMultilineData& d) {
    d.flags = static_cast<OdInt16>(closed ? (d.flags | 1) : (d.flags & ~1));
    return true;
  });
}

OdResult OdDgMultiline::setFlagBit15(bool on)
{
  return change([&](OdDgMultilineData& d) {
    const OdUInt16 word = static_cast<OdUInt16>(d.flags);
    d.flags = static_cast<OdInt16>(on ? (word | 0x8000u) : (word & 0x7FFFu));
    return true;
  });
}

OdResult OdDgMultiline::setZVector(const OdGeVector3d& normal)
{
  return change([&](OdDgMultilineData& d) {
    d.zVector = normal;
    return true;
  });
}

OdResult OdDgMultiline::setDrawSuppression(OdUInt32 value)
{
  return change([&](OdDgMultilineData& d) {
    d.drawSuppression = value;
    return true;
  });
}

OdResult OdDgMultiline::setPoint(OdUInt32 index, const OdDgMultilinePoint& point)
{
  assertWriteEnabled();
  if (index >= getPointsCount())
    throw OdError(eInvalidIndex);
  return change([&](OdDgMultilineData& d) {
    if (index >= d.points.size())
      return false;
    // Another number of breaks changes the record's size; the one-byte
    // total must still count them all.
    std::size_t breaks = point.breaks.size();
    for (std::size_t k = 0; k < d.points.size(); ++k)
      if (k != index)
        breaks += d.points[k].breaks.size();
    if (breaks > 255)
      return false;
    OdDgMultilinePoint& p = d.points[index];
    p.point = point.point;
    if (!is3d())
      p.point.z = 0.0;
    p.breaks = point.breaks;
    p.association = point.association;
    return true;
  });
}

OdResult OdDgMultiline::setProfileDistance(OdUInt32 index, double distance)
{
  return change([&](OdDgMultilineData& d) {
    if (index >= d.profiles.size())
      return false;
    d.profiles[index].distance = distance;
    return true;
  });
}

OdDgElementPtr OdDgMultiline::convertTo(bool threeD) const
{
  if (getPropertyBit11() == threeD && is3d() == threeD)
    return OdDgElementPtr(const_cast<OdDgMultiline*>(this));
  OdDgElementPtr made = OdDgElement::cast(isA()->create().get());
  OdDgMultiline* ml = dynamic_cast<OdDgMultiline*>(made.get());
  if (!ml)
    throw OdError(eWrongObjectType);
  ml->copyRecordFrom(*this);
  ml->setElementId(OdDgElementId());
  ml->storeOwnerId(OdDgElementId());
  // The copy stays outside any database but belongs with the source's, so
  // that its levels, colours and styles can still be looked up.
  ml->setDatabase(database());
  ml->setOpenMode(kDgForWrite);
  ml->m_threeD = threeD;
  ml->m_disp.setPropertyBit(11, threeD);
  ml->syncHeaderBytes();
  // A 2D multiline reads its vertices flattened; writing them back puts
  // z = 0 into the record as well. Going to 3D keeps the vertices.
  if (!threeD)
  {
    const OdResult r = ml->change([](OdDgMultilineData& d) {
      for (OdDgMultilinePoint& p : d.points)
        p.point.z = 0.0;
      return true;
    });
    if (r != eOk)
      throw OdError(r);
  }
  ml->setModified(true);
  return made;
}

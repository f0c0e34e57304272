/*
 * Turns a multiline style record into its byte form and back, and edits its name and profiles.
 * Reading and writing walk the same fields in the same order, a 256-byte fixed part followed by 32
 * bytes per profile, so a change to one side needs the same change to the other. Caps and profiles
 * share one symbology block. The profile methods that return a result code check their arguments
 * before they touch anything, and the inherit and use pairs come down to one bit of a profile's
 * flag word.
 */
#include "linestyles/DgMultilineStyle.h"

#include "linestyles/DgLineStyleRecord.h"
#include <cstring>

#include "record/DgRecordBytes.h"
#include "record/DgUtf16Text.h"
#include "OdError.h"

namespace
{
void putU8(std::vector<OdUInt8>& out, OdUInt8 v) { out.push_back(v); }
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putDouble;
} // namespace

// Fills only the five stored words; the scale, the width and their switches keep what s held
// before.
void readMultilineSymbologyBlock(OdByteReader& r, OdDgMultilineSymbology& s)
{
  s.flags = r.readU32();
  s.lineStyle = r.readU32();
  s.weight = r.readU32();
  s.colorIndex = r.readU32();
  s.levelEntryId = r.readU32();
}

void writeMultilineSymbologyBlock(std::vector<OdUInt8>& out, const OdDgMultilineSymbology& s)
{
  putU32(out, s.flags);
  putU32(out, s.lineStyle);
  putU32(out, s.weight);
  putU32(out, s.colorIndex);
  putU32(out, s.levelEntryId);
}

void OdDgMultilineProfile::readStyleProfile(OdByteReader& r)
{
  distance = r.readDouble();
  r.readU32();
  readMultilineSymbologyBlock(r, m_symbology);
}

void OdDgMultilineProfile::writeStyleProfile(std::vector<OdUInt8>& out) const
{
  putDouble(out, distance);
  putU32(out, 0);
  writeMultilineSymbologyBlock(out, m_symbology);
}

void CDGMultiLineStyle::readFields(OdByteReader& reader)
{
  // The fixed part adds up to 256: 160 bytes through the cap angles, 60 for three caps, 12 for
  // three words, 4 single bytes, 8 through m_short2 and 12 for the last words. After this one
  // check the reads up to the profiles cannot run out.
  if (!reader.canRead(kFixedSize))
    throw OdError(eEndOfFile);
  const std::size_t start = reader.position();
  // Filled aside and taken over whole, so a record cut short changes nothing.
  CDGMultiLineStyle next(*this);
  // Starting from a copy keeps what the body does not carry, such as the name linkage and the
  // caps' scale and width.
  next.m_word1 = reader.readU32();
  next.m_word2 = reader.readU32();
  next.m_short1 = reader.readI16();
  std::vector<OdUInt16> units;
  bool ended = false;
  // All 64 units are read even after the zero that ends the name, so the reader stands at the
  // style flags whatever the name's length. Without a zero all 64 belong to the name.
  for (int i = 0; i < kNameUnits; ++i)
  {
    const OdUInt16 u = reader.readU16();
    ended = ended || u == 0;
    if (!ended)
      units.push_back(u);
  }
  next.m_name = odDgFromUtf16(units);
  next.m_styleFlags = reader.readU16();
  next.m_word3 = reader.readU32();
  next.m_originCapAngle = reader.readDouble();
  next.m_endCapAngle = reader.readDouble();
  readMultilineSymbologyBlock(reader, next.m_originCap);
  readMultilineSymbologyBlock(reader, next.m_endCap);
  readMultilineSymbologyBlock(reader, next.m_middleCap);
  next.m_word4 = reader.readU32();
  next.m_word5 = reader.readU32();
  next.m_word6 = reader.readU32();
  const OdUInt8 count = reader.readU8();
  next.m_byte1 = reader.readU8();
  next.m_byte2 = reader.readU8();
  next.m_byte3 = reader.readU8();
  next.m_fillColor = reader.readU32();
  next.m_fillFlags = reader.readU16();
  next.m_short2 = reader.readI16();
  next.m_word7 = reader.readU32();
  next.m_word8 = reader.readU32();
  next.m_word9 = reader.readU32();
  // The count is one byte, so at most 255 * 32 = 8160 bytes are asked for. On failure the reader
  // goes back to the record's start as well.
  if (!reader.canRead(std::size_t(count) * kProfileSize))
  {
    reader.seek(start);
    throw OdError(eEndOfFile);
  }
  // Drops the profiles that came over with the copy; otherwise reading into a used record would
  // append to them.
  next.m_profiles.clear();
  next.m_profiles.reserve(count);
  for (unsigned i = 0; i < count; ++i)
  {
    OdDgMultilineProfile p;
    p.readStyleProfile(reader);
    next.m_profiles.push_back(p);
  }
  *this = std::move(next);
}

void CDGMultiLineStyle::writeFields(std::vector<OdUInt8>& out) const
{
  if (m_profiles.size() > 255)
    throw OdError(eInvalidInput);
  // The name field takes 128 bytes whatever the name: a longer one is cut at 64 units, a shorter
  // one filled up with zeros.
  std::vector<OdUInt16> units = odDgToUtf16(m_name);
  if (units.size() > std::size_t(kNameUnits))
    units.resize(kNameUnits);
  putU32(out, m_word1);
  putU32(out, m_word2);
  putU16(out, OdUInt16(m_short1));
  for (int i = 0; i < kNameUnits; ++i)
    putU16(out, std::size_t(i) < units.size() ? units[std::size_t(i)] : 0);
  putU16(out, m_styleFlags);
  putU32(out, m_word3);
  putDouble(out, m_originCapAngle);
  putDouble(out, m_endCapAngle);
  writeMultilineSymbologyBlock(out, m_originCap);
  writeMultilineSymbologyBlock(out, m_endCap);
  writeMultilineSymbologyBlock(out, m_middleCap);
  putU32(out, m_word4);
  putU32(out, m_word5);
  putU32(out, m_word6);
  putU8(out, OdUInt8(m_profiles.size()));
  putU8(out, m_byte1);
  putU8(out, m_byte2);
  putU8(out, m_byte3);
  putU32(out, m_fillColor);
  putU16(out, m_fillFlags);
  putU16(out, OdUInt16(m_short2));
  putU32(out, m_word7);
  putU32(out, m_word8);
  putU32(out, m_word9);
  for (const OdDgMultilineProfile& p : m_profiles)
    p.writeStyleProfile(out);
}

// Sets the body copy and the linkage together. Example: 62 plain characters followed by one beyond
// the BMP would need 64 units, so the loop stops at 62 characters. An empty name switches the
// linkage off.
void CDGMultiLineStyle::setName(const OdString& name)
{
  // At most 63 characters, so the stored name always ends in a zero unit;
  // a character beyond the BMP takes two units and is kept or dropped whole.
  int chars = 0, units = 0;
  while (chars < name.getLength() && chars < kMaxSetName)
  {
    const int width = OdUInt32(name.getAt(chars)) > 0xFFFF ? 2 : 1;
    if (units + width > kMaxSetName)
      break;
    units += width;
    ++chars;
  }
  const OdString kept = chars < name.getLength() ? OdString(name.c_str(), chars) : name;
  m_name = kept;
  m_hasNameLinkage = kept.getLength() != 0;
  m_nameLinkage = kept;
}

// Null means the record has no linkage, while an empty string counts as one that is present. The
// body's name is not touched, so the two can differ after loading.
void CDGMultiLineStyle::setNameLinkage(const OdString* text)
{
  m_hasNameLinkage = text != nullptr;
  m_nameLinkage = text ? *text : OdString();
}

// Appends a default profile at distance 0 with no flag bit set, and hands back its position: with
// 3 profiles present, index becomes 3.
OdResult CDGMultiLineStyle::addProfile(OdUInt32* index)
{
  if (!index)
    return eInvalidInput;
  *index = OdUInt32(m_profiles.size());
  m_profiles.push_back(OdDgMultilineProfile());
  return eOk;
}

OdResult CDGMultiLineStyle::removeProfile(OdUInt32 index)
{
  if (!valid(index))
    return eInvalidIndex;
  m_profiles.erase(m_profiles.begin() + std::ptrdiff_t(index));
  return eOk;
}

OdResult CDGMultiLineStyle::getProfileDistance(OdUInt32 index, double* distance) const
{
  if (!distance)
    return eInvalidInput;
  if (!valid(index))
    return eInvalidIndex;
  *distance = m_profiles[index].distance;
  return eOk;
}

OdResult CDGMultiLineStyle::setProfileDistance(OdUInt32 index, double distance)
{
  if (!valid(index))
    return eInvalidIndex;
  m_profiles[index].distance = distance;
  return eOk;
}

OdResult CDGMultiLineStyle::getProfileLevelEntryId(OdUInt32 index, OdUInt32* level) const
{
  if (!level)
    return eInvalidInput;
  if (!valid(index))
    return eInvalidIndex;
  *level = m_profiles[index].symbology().levelEntryId;
  return eOk;
}

// Reports the opposite of the stored bit: a set bit means the profile's own value applies and
// gives 0, a clear one gives 1.
OdResult CDGMultiLineStyle::inherits(OdUInt32 index, OdUInt32 bit, OdUInt32* out) const
{
  if (!out)
    return eInvalidInput;
  if (!valid(index))
    return eInvalidIndex;
  *out = (m_profiles[index].symbology().flags & bit) ? 0 : 1;
  return eOk;
}

// Only the value 1 sets the bit; 0 and any other number clear it. The stored colour, style or
// weight stays, so setting the bit again brings it back into force.
OdResult CDGMultiLineStyle::use(OdUInt32 index, OdUInt32 bit, OdUInt32 value)
{
  if (!valid(index))
    return eInvalidIndex;
  OdUInt32& flags = m_profiles[index].symbology().flags;
  flags = value == 1 ? (flags | bit) : (flags & ~bit);
  return eOk;
}

OdResult CDGMultiLineStyle::getProfileInheritsColor(OdUInt32 i, OdUInt32* v) const { return inherits(i, kOwnColor, v); }
OdResult CDGMultiLineStyle::setProfileUseColor(OdUInt32 i, OdUInt32 v) { return use(i, kOwnColor, v); }
OdResult CDGMultiLineStyle::getProfileInheritsLineStyle(OdUInt32 i, OdUInt32* v) const { return inherits(i, kOwnStyle, v); }
OdResult CDGMultiLineStyle::setProfileUseLineStyle(OdUInt32 i, OdUInt32 v) { return use(i, kOwnStyle, v); }
OdResult CDGMultiLineStyle::getProfileInheritsLineWeight(OdUInt32 i, OdUInt32* v) const { return inherits(i, kOwnWeight, v); }
OdResult CDGMultiLineStyle::setProfileUseLineWeight(OdUInt32 i, OdUInt32 v) { return use(i, kOwnWeight, v); }

OdResult CDGMultiLineStyle::getProfileColorIndex(OdUInt32 index, OdUInt32* color) const
{
  if (!color)
    return eInvalidInput;
  if (!valid(index))
    return eInvalidIndex;
  *color = m_profiles[index].symbology().colorIndex;
  return eOk;
}

// Storing a colour also sets the own-colour bit, since without it the stored value would not
// apply. The style and weight setters below do the same with their bits.
OdResult CDGMultiLineStyle::setProfileColorIndex(OdUInt32 index, OdUInt32 color)
{
  if (!valid(index))
    return eInvalidIndex;
  m_profiles[index].symbology().colorIndex = color;
  return use(index, kOwnColor, 1);
}

OdResult CDGMultiLineStyle::getProfileLineStyleEntryId(OdUInt32 index, OdUInt32* style) const
{
  if (!style)
    return eInvalidInput;
  if (!valid(index))
    return eInvalidIndex;
  *style = m_profiles[index].symbology().lineStyle;
  return eOk;
}

OdResult CDGMultiLineStyle::setProfileLineStyleEntryId(OdUInt32 index, OdUInt32 style)
{
  if (!valid(index))
    return eInvalidIndex;
  m_profiles[index].symbology().lineStyle = style;
  return use(index, kOwnStyle, 1);
}

OdResult CDGMultiLineStyle::getProfileLineWeight(OdUInt32 index, OdUInt32* weight) const
{
  if (!weight)
    return eInvalidInput;
  if (!valid(index))
    return eInvalidIndex;
  *weight = m_profiles[index].symbology().weight;
  return eOk;
}

OdResult CDGMultiLineStyle::setProfileLineWeight(OdUInt32 index, OdUInt32 weight)
{
  if (!valid(index))
    return eInvalidIndex;
  m_profiles[index].symbology().weight = weight;
  return use(index, kOwnWeight, 1);
}

void CDGMultiLineStyle::getProfile(OdUInt32 index, OdDgMultilineProfile& profile) const
{
  if (!valid(index))
    throw OdError(eInvalidIndex);
  profile = m_profiles[index];
}

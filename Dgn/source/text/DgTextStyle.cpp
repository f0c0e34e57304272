/*
 * Holds the data of a text style, moves it between memory and its stored record, and works out the
 * values it has once its parents are taken in. Reading keeps the raw name bytes and whatever
 * follows them, so that writing an unrenamed style gives them back unchanged. Resolving follows
 * the parent ids through a lookup the caller supplies, then merges from the topmost style down,
 * with the bits of the override word deciding which values a style keeps. Setters, unit scaling,
 * transforms and reference mapping all work on the same data block, which can be saved before a
 * change and restored once after it.
 */
#include "text/DgTextStyle.h"

#include <cmath>
#include <cstring>
#include <set>

#include "linkages/DgConversions.h"
#include "elements/DgRecordFields.h"
#include "record/DgSymbologyTriple.h"

using namespace OdDgRecordFields;

namespace
{
// The background, underline and overline each store a symbology triple;
// the style keeps its three values as fields of their own.
void readTriple(OdByteReader& in, OdUInt32& style, OdUInt32& weight, OdUInt32& color)
{
  // The line style is signed in the triple and unsigned in the style's fields. The casts here and
  // in writeTriple keep its bits, so -1 is held as 0xFFFFFFFF and goes back out as -1.
  CDGSymbology symbology;
  readSymbology(symbology, in);
  style = static_cast<OdUInt32>(symbology.lineStyle);
  weight = symbology.lineWeight;
  color = symbology.color;
}

void writeTriple(std::vector<OdUInt8>& out, OdUInt32 style, OdUInt32 weight, OdUInt32 color)
{
  CDGSymbology symbology;
  symbology.lineStyle = static_cast<OdInt32>(style);
  symbology.lineWeight = weight;
  symbology.color = color;
  writeSymbology(symbology, out);
}

// Stores the colour only when it is accepted: 255 goes into the field, while 256 is refused and
// leaves the old index standing.
OdResult refuseColor(OdUInt32 color, OdUInt32& field)
{
  // Colour indexes name one of 256 table entries; anything else would be
  // drawn with a colour nobody chose.
  if (color >= 256)
    return eInvalidInput;
  field = color;
  return eOk;
}

// Override bits of a style, by the property they guard while resolving.
enum Guard : unsigned
{
  // The values are bit positions in the stored 64-bit override word, so they cannot be renumbered.
  // Bits 13 to 18 have no names here because the merge reaches them by counting up from 13.
  kGuardFont = 0,
  kGuardBigFont = 1,
  kGuardWidth = 2,
  kGuardHeight = 3,
  kGuardSlant = 4,
  kGuardLineSpacing = 5,
  kGuardCharacterSpacing = 6,
  kGuardUnderlineOffset = 7,
  kGuardOverlineOffset = 8,
  kGuardJustification = 9,
  kGuardShort2 = 10,
  kGuardShort3 = 11,
  kGuardDirection = 12,
  kGuardFixedWidth = 19,
  kGuardBackground = 20,
  kGuardBackgroundLineStyle = 21,
  kGuardBackgroundWeight = 22,
  kGuardBackgroundColor = 23,
  kGuardBackgroundFill = 24,
  kGuardBackgroundBorder = 25,
  kGuardUnderlineWeight = 27,
  kGuardUnderlineColor = 28,
  kGuardOverlineWeight = 30,
  kGuardOverlineColor = 31,
  kGuardTextOffset = 32,
  kGuardFlag10 = 33,
  kGuardOverlineStyle = 34,
  kGuardUnderlineStyle = 35,
  kGuardTextColor = 36,
  kGuardColorFlag = 38,
  kGuardLineSpacingType = 40
};
} // namespace

void OdDgTextStyleData::readTextStyleData(OdByteReader& in)
{
  // The whole block is checked at once, so a short one throws before any field has changed. The
  // reads below follow the stored order, and writeTextStyleData has to keep the same one.
  if (!in.canRead(kSize))
    throw OdError(eEndOfFile);
  fontEntryId = in.readU32();
  bigFontEntryId = in.readU32();
  width = in.readDouble();
  height = in.readDouble();
  slant = in.readDouble();
  lineSpacing = in.readDouble();
  characterSpacing = in.readDouble();
  underlineOffset = in.readDouble();
  overlineOffset = in.readDouble();
  unnamedDouble1 = in.readDouble();
  textOffsetX = in.readDouble();
  textOffsetY = in.readDouble();
  justification = in.readU16();
  shortValue2 = in.readU16();
  shortValue3 = in.readU16();
  textDirection = in.readU16();
  readTriple(in, backgroundLineStyle, backgroundWeight, backgroundColor);
  backgroundFillColor = in.readU32();
  backgroundBorderX = in.readDouble();
  backgroundBorderY = in.readDouble();
  readTriple(in, underlineLineStyle, underlineWeight, underlineColor);
  readTriple(in, overlineLineStyle, overlineWeight, overlineColor);
  parentEntryId = in.readU32();
  flags = in.readU32();
  overrideFlags = in.readU64();
  textColor = in.readU32();
  // Values without a known meaning are carried along too, so that a style read and written again
  // does not lose them.
  for (OdUInt32& word : unnamedWords)
    word = in.readU32();
  unnamedDouble2 = in.readDouble();
}

void OdDgTextStyleData::writeTextStyleData(std::vector<OdUInt8>& out) const
{
  putU32(out, fontEntryId);
  putU32(out, bigFontEntryId);
  for (double d : {width, height, slant, lineSpacing, characterSpacing, underlineOffset, overlineOffset,
                   unnamedDouble1, textOffsetX, textOffsetY})
    putDouble(out, d);
  for (OdUInt16 s : {justification, shortValue2, shortValue3, textDirection})
    putU16(out, s);
  writeTriple(out, backgroundLineStyle, backgroundWeight, backgroundColor);
  putU32(out, backgroundFillColor);
  putDouble(out, backgroundBorderX);
  putDouble(out, backgroundBorderY);
  writeTriple(out, underlineLineStyle, underlineWeight, underlineColor);
  writeTriple(out, overlineLineStyle, overlineWeight, overlineColor);
  putU32(out, parentEntryId);
  putU32(out, flags);
  putU64(out, overrideFlags);
  putU32(out, textColor);
  for (OdUInt32 word : unnamedWords)
    putU32(out, word);
  putDouble(out, unnamedDouble2);
}

// Every stored value counts, the unnamed ones and the override word included.
bool OdDgTextStyleData::operator==(const OdDgTextStyleData& other) const
{
  // Compared in the stored form, so that two blocks equal byte for byte
  // compare equal whatever their doubles hold (NaN included).
  std::vector<OdUInt8> a, b;
  writeTextStyleData(a);
  other.writeTextStyleData(b);
  return a == b;
}

// Changes the value alone, like the other setters here: the override word stays as it is. In a
// style with a parent, resolving replaces the value unless its override bit (9 for the
// justification) is set as well.
OdResult CDGTextStyle::setJustification(OdUInt16 value)
{
  m_data.justification = value;
  return eOk;
}

OdResult CDGTextStyle::setShortValue2(OdUInt16 value)
{
  m_data.shortValue2 = value;
  return eOk;
}

OdResult CDGTextStyle::setShortValue3(OdUInt16 value)
{
  m_data.shortValue3 = value;
  return eOk;
}

OdResult CDGTextStyle::setTextDirection(OdUInt16 value)
{
  m_data.textDirection = value;
  return eNotImplementedYet;
}

OdResult CDGTextStyle::setTextOffset(double x, double y)
{
  m_data.textOffsetX = x;
  m_data.textOffsetY = y;
  return eOk;
}

OdResult CDGTextStyle::setLineSpacing(double value)
{
  m_data.lineSpacing = value;
  return eOk;
}

OdResult CDGTextStyle::setFontEntryId(OdUInt32 value)
{
  m_data.fontEntryId = value;
  return eOk;
}

OdResult CDGTextStyle::setCharacterSpacing(double value)
{
  m_data.characterSpacing = value;
  return eOk;
}

OdResult CDGTextStyle::setParentEntryId(OdUInt32 value)
{
  m_data.parentEntryId = value;
  return eOk;
}

OdResult CDGTextStyle::setSlant(double value)
{
  m_data.slant = value;
  return eOk;
}

OdResult CDGTextStyle::setWidth(double value)
{
  m_data.width = value;
  return eOk;
}

OdResult CDGTextStyle::setHeight(double value)
{
  m_data.height = value;
  return eOk;
}

OdResult CDGTextStyle::setBackgroundBorder(double x, double y)
{
  m_data.backgroundBorderX = x;
  m_data.backgroundBorderY = y;
  return eOk;
}

OdResult CDGTextStyle::setBackgroundFillColor(OdUInt32 color)
{
  const OdResult res = refuseColor(color, m_data.backgroundFillColor);
  return res == eOk ? eNotImplementedYet : res;
}

OdResult CDGTextStyle::setBackgroundColor(OdUInt32 color)
{
  return refuseColor(color, m_data.backgroundColor);
}

OdResult CDGTextStyle::setBackgroundLineStyle(OdUInt32 style)
{
  m_data.backgroundLineStyle = style;
  return eOk;
}

OdResult CDGTextStyle::setBackgroundWeight(OdUInt32 weight)
{
  m_data.backgroundWeight = weight;
  return eOk;
}

OdResult CDGTextStyle::setOverlineColor(OdUInt32 color)
{
  return refuseColor(color, m_data.overlineColor);
}

OdResult CDGTextStyle::setOverlineLineStyle(OdUInt32 style)
{
  m_data.overlineLineStyle = style;
  return eOk;
}

OdResult CDGTextStyle::setOverlineWeight(OdUInt32 weight)
{
  m_data.overlineWeight = weight;
  // Marks the style as having overline symbology of its own. While the flag is set, a merge leaves
  // the overline line style to the child.
  m_data.setFlag(OdDgTextStyleData::kOverlineStyle, true);
  return eOk;
}

OdResult CDGTextStyle::setOverlineOffset(double value)
{
  m_data.overlineOffset = value;
  m_data.setFlag(OdDgTextStyleData::kOverlineStyle, true);
  return eOk;
}

OdResult CDGTextStyle::setUnderlineColor(OdUInt32 color)
{
  const OdResult res = refuseColor(color, m_data.underlineColor);
  // A refused colour must not mark the symbology, so the flag is raised only after the index has
  // been stored.
  if (res == eOk)
    m_data.setFlag(OdDgTextStyleData::kUnderlineStyle, true);
  return res;
}

OdResult CDGTextStyle::setUnderlineLineStyle(OdUInt32 style)
{
  m_data.underlineLineStyle = style;
  m_data.setFlag(OdDgTextStyleData::kUnderlineStyle, true);
  return eOk;
}

OdResult CDGTextStyle::setUnderlineWeight(OdUInt32 weight)
{
  m_data.underlineWeight = weight;
  m_data.setFlag(OdDgTextStyleData::kUnderlineStyle, true);
  return eOk;
}

OdResult CDGTextStyle::setUnderlineOffset(double value)
{
  m_data.underlineOffset = value;
  return eOk;
}

bool CDGTextStyle::readFields(const OdUInt8* bytes, std::size_t size)
{
  // The least a record can hold: two 4-byte ids, the data block and the 2-byte name length. An
  // empty name passes.
  if (!bytes || size < 8 + OdDgTextStyleData::kSize + 2)
    return false;
  OdByteReader in(bytes, size);
  // Everything is read into a temporary first, so an exception on the way leaves this style
  // untouched. The members are then copied one by one, which keeps data set aside by saveData out
  // of it.
  CDGTextStyle read;
  read.m_entryId = in.readU32();
  read.m_linkedStyle = in.readU32();
  read.m_data.readTextStyleData(in);
  std::size_t nameLength = in.readU16();
  // A length past the record's bytes takes what is there.
  if (nameLength > in.remaining())
    nameLength = in.remaining();
  read.m_name = decodeDgnTextString(in.current(), nameLength);
  read.m_storedName.assign(in.current(), in.current() + nameLength);
  // What follows the name, padding or otherwise, is kept as raw bytes for writeFields.
  read.m_storedTail.assign(in.current() + nameLength, in.current() + in.remaining());
  m_entryId = read.m_entryId;
  m_linkedStyle = read.m_linkedStyle;
  m_data = read.m_data;
  m_name = read.m_name;
  m_storedName = read.m_storedName;
  m_storedTail = read.m_storedTail;
  return true;
}

// Appends the record to `out`; `position` is the offset at which it will stand in its surroundings
// and matters only for the padding. The name takes one of three forms: its stored bytes while they
// still decode to the current name, single bytes for plain ASCII, or 16-bit units.
OdResult CDGTextStyle::writeFields(std::vector<OdUInt8>& out, std::size_t position) const
{
  std::vector<OdUInt8> name;
  bool singleBytes = true;
  for (int i = 0; i < m_name.getLength(); ++i)
    if (static_cast<OdUInt32>(m_name.c_str()[i]) > 0x7F)
      singleBytes = false;
  const bool keptName =
      !m_storedName.empty() && decodeDgnTextString(m_storedName.data(), m_storedName.size()) == m_name;
  if (keptName)
    name = m_storedName;
  else if (singleBytes)
  {
    for (int i = 0; i < m_name.getLength(); ++i)
      name.push_back(static_cast<OdUInt8>(m_name.c_str()[i]));
  }
  else
  {
    // A name beyond ASCII keeps every character in the 16-bit form rather
    // than losing them to an 8-bit code page.
    name = {0xFF, 0xFE};
    for (int i = 0; i < m_name.getLength(); ++i)
    {
      const OdUInt32 c = static_cast<OdUInt32>(m_name.c_str()[i]);
      if (c > 0xFFFF)
      {
        // A character past 0xFFFF becomes a surrogate pair. For 0x1F600, v is 0xF600, which gives
        // 0xD83D and then 0xDE00.
        const OdUInt32 v = c - 0x10000;
        putU16(name, static_cast<OdUInt16>(0xD800 + (v >> 10)));
        putU16(name, static_cast<OdUInt16>(0xDC00 + (v & 0x3FF)));
      }
      else
        putU16(name, static_cast<OdUInt16>(c));
    }
  }
  // The length field has 16 bits. The test stands before the first write, so a refused name leaves
  // `out` as it was. In the 16-bit form, with its two leading bytes, 32766 units still fit.
  if (name.size() > 0xFFFF)
    return eInvalidInput;
  const std::size_t start = out.size();
  putU32(out, m_entryId);
  putU32(out, m_linkedStyle);
  m_data.writeTextStyleData(out);
  putU16(out, static_cast<OdUInt16>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  // The stored tail belongs to the stored name: a renamed style drops it and is padded instead. If
  // the record would end at offset 21, three zero bytes bring it to 24.
  if (keptName)
    out.insert(out.end(), m_storedTail.begin(), m_storedTail.end());
  // Stored records end where they ended; new ones on eight bytes.
  while (!keptName && (position + out.size() - start) % 8)
    out.push_back(0);
  return eOk;
}

// Multiplies the values that are lengths. The slant is an angle and stays. With f = 1000 a width
// of 2.5 becomes 2500, while a spacing factor of 1.2 remains 1.2.
void CDGTextStyle::applyUnitScale(double f)
{
  OdDgTextStyleData& d = m_data;
  d.width *= f;
  d.height *= f;
  d.underlineOffset *= f;
  d.overlineOffset *= f;
  d.textOffsetX *= f;
  d.textOffsetY *= f;
  d.backgroundBorderX *= f;
  d.backgroundBorderY *= f;
  // Line spacing of type 3 does not change with the units; transformBy makes the same exception.
  if (d.lineSpacingType() != 3)
    d.lineSpacing *= f;
  if (!d.hasFlag(OdDgTextStyleData::kFactorSpacing))
    d.characterSpacing *= f;
}

void CDGTextStyle::transformBy(const OdGeMatrix3d& m)
{
  // The lengths of the first two matrix columns say how far the x and y axes are stretched.
  // Columns (0, 2, 0) and (-3, 0, 0) give sx = 2 and sy = 3. A pure rotation gives 1 for both and
  // changes no size, and a mirroring leaves no sign behind.
  const double sx = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0));
  const double sy = std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1) + m(2, 1) * m(2, 1));
  OdDgTextStyleData& d = m_data;
  d.width *= sx;
  if (!d.hasFlag(OdDgTextStyleData::kFactorSpacing))
    d.characterSpacing *= sx;
  d.textOffsetX *= sx;
  d.backgroundBorderX *= sx;
  d.height *= sy;
  if (d.lineSpacingType() != 3)
    d.lineSpacing *= sy;
  d.underlineOffset *= sy;
  d.overlineOffset *= sy;
  d.textOffsetY *= sy;
  d.backgroundBorderY *= sy;
}

// Fills the child `c` from its parent `p`, which must already be resolved, since only this one
// level is looked at. A set override bit keeps the child's value and a clear one takes the
// parent's. The child's parent id and override word stay, so it can be resolved again later.
void odDgMergeTextStyleParent(const OdDgTextStyleData& p, OdDgTextStyleData& c)
{
  // The guards are read from the child's bits as they were before the
  // merge: the merge itself never changes the override word.
  const OdDgTextStyleData own = c;
  auto take = [&](unsigned guard) { return !own.isOverridden(guard); };
  // Copies the flag in both states: a switch that is off in the parent also goes off in the child.
  auto copyFlag = [&](unsigned guard, OdUInt32 bit) {
    if (take(guard))
      c.setFlag(bit, p.hasFlag(bit));
  };
  if (take(kGuardFont))
    c.fontEntryId = p.fontEntryId;
  if (take(kGuardBigFont))
    c.bigFontEntryId = p.bigFontEntryId;
  if (take(kGuardWidth))
    c.width = p.width;
  if (take(kGuardHeight))
    c.height = p.height;
  if (take(kGuardSlant))
    c.slant = p.slant;
  if (take(kGuardLineSpacing))
    c.lineSpacing = p.lineSpacing;
  if (take(kGuardCharacterSpacing))
    c.characterSpacing = p.characterSpacing;
  if (take(kGuardUnderlineOffset))
    c.underlineOffset = p.underlineOffset;
  if (take(kGuardOverlineOffset))
  {
    c.overlineOffset = p.overlineOffset;
    c.setFlag(OdDgTextStyleData::kOverlineStyle, true);
  }
  if (take(kGuardJustification))
    c.justification = p.justification;
  if (take(kGuardShort2))
    c.shortValue2 = p.shortValue2;
  if (take(kGuardShort3))
    c.shortValue3 = p.shortValue3;
  if (take(kGuardDirection))
    c.textDirection = p.textDirection;
  // The first six flag bits are guarded by override bits 13 to 18 in the same order, so flag bit 3
  // is kept by override bit 16.
  for (unsigned bit = 0; bit <= 5; ++bit)
    copyFlag(13 + bit, 1u << bit);
  copyFlag(kGuardFixedWidth, OdDgTextStyleData::kFixedWidthSpacing);
  copyFlag(kGuardBackground, OdDgTextStyleData::kBackground);
  if (take(kGuardBackgroundWeight))
    c.backgroundWeight = p.backgroundWeight;
  // A parent value from 256 up is no table index, so the child keeps its own colour even without
  // an override. The fill, underline and overline colours follow the same rule.
  if (take(kGuardBackgroundColor) && p.backgroundColor < 256)
    c.backgroundColor = p.backgroundColor;
  if (take(kGuardBackgroundFill) && p.backgroundFillColor < 256)
    c.backgroundFillColor = p.backgroundFillColor;
  if (take(kGuardBackgroundBorder))
  {
    c.backgroundBorderX = p.backgroundBorderX;
    c.backgroundBorderY = p.backgroundBorderY;
  }
  if (take(kGuardBackgroundLineStyle))
    c.backgroundLineStyle = p.backgroundLineStyle;
  // The underline and overline line styles come from the parent while the
  // child has no symbology of its own for them (its style flag, as the
  // rows before have left it). Taking the underline style marks the
  // underline symbology, as its setter does.
  if (!c.hasFlag(OdDgTextStyleData::kUnderlineStyle))
  {
    c.underlineLineStyle = p.underlineLineStyle;
    c.setFlag(OdDgTextStyleData::kUnderlineStyle, true);
  }
  if (take(kGuardUnderlineWeight))
  {
    c.underlineWeight = p.underlineWeight;
    c.setFlag(OdDgTextStyleData::kUnderlineStyle, true);
  }
  if (take(kGuardUnderlineColor) && p.underlineColor < 256)
  {
    c.underlineColor = p.underlineColor;
    c.setFlag(OdDgTextStyleData::kUnderlineStyle, true);
  }
  // The overline offset row above may have raised this flag already; the child's line style then
  // stays.
  if (!c.hasFlag(OdDgTextStyleData::kOverlineStyle))
    c.overlineLineStyle = p.overlineLineStyle;
  if (take(kGuardOverlineWeight))
  {
    c.overlineWeight = p.overlineWeight;
    c.setFlag(OdDgTextStyleData::kOverlineStyle, true);
  }
  if (take(kGuardOverlineColor) && p.overlineColor < 256)
    c.overlineColor = p.overlineColor;
  if (take(kGuardTextOffset))
  {
    c.textOffsetX = p.textOffsetX;
    c.textOffsetY = p.textOffsetY;
  }
  copyFlag(kGuardFlag10, OdDgTextStyleData::kFlag10);
  // These two come after the rows that raise the style flags. Without override bit 34 or 35 the
  // parent's flag therefore has the last word, and moving them up would change the result.
  copyFlag(kGuardOverlineStyle, OdDgTextStyleData::kOverlineStyle);
  copyFlag(kGuardUnderlineStyle, OdDgTextStyleData::kUnderlineStyle);
  if (take(kGuardTextColor))
    c.textColor = p.textColor;
  copyFlag(kGuardColorFlag, OdDgTextStyleData::kColor);
  // Only the bits of the line spacing type are replaced; the other flags in the word keep what the
  // rows above gave them.
  if (take(kGuardLineSpacingType))
    c.flags = (c.flags & ~OdDgTextStyleData::kLineSpacingTypeMask) | (p.flags & OdDgTextStyleData::kLineSpacingTypeMask);
}

// Leaves this style unchanged and writes the result to `out`, which is simply its own data when it
// has no parent or the lookup is empty. The pointers the lookup returns are held until the merging
// is done, so they must stay valid for the whole call.
OdResult CDGTextStyle::getResolvedData(const OdDgTextStyleLookup& lookup, OdDgTextStyleData& out) const
{
  out = m_data;
  if (!m_data.parentEntryId || !lookup)
    return eOk;
  // The chain from this style up to the first style without a parent.
  // When the parents loop, the first style met a second time hands on its
  // own values and ends the chain, as a style whose resolution is already
  // running would; a style that names itself takes nothing.
  std::vector<const CDGTextStyle*> chain{this};
  std::set<const CDGTextStyle*> seen{this};
  // Ids are remembered beside the pointers because a lookup may hand out another object for the
  // same style; the pointers alone would then miss a loop.
  std::set<OdUInt32> seenIds;
  if (m_entryId)
    seenIds.insert(m_entryId);
  auto same = [](const CDGTextStyle* a, const CDGTextStyle* b) {
    return a == b || (a->m_entryId != 0 && a->m_entryId == b->m_entryId);
  };
  for (OdUInt32 parent = m_data.parentEntryId; parent;)
  {
    const CDGTextStyle* style = lookup(parent);
    // A parent that cannot be found ends the chain without an error, and the styles gathered so
    // far are still merged.
    if (!style)
      break;
    const bool metBefore = !seen.insert(style).second;
    if (!seenIds.insert(parent).second || metBefore)
    {
      // If A names B and B names A, the chain becomes A, B, A: B takes in A's own values, then A
      // takes in that B. A style naming itself is already the last entry and is not added again.
      if (!same(style, chain.back()))
        chain.push_back(style);
      break;
    }
    chain.push_back(style);
    parent = style->m_data.parentEntryId;
  }
  // From the top down: each style takes in its resolved parent.
  OdDgTextStyleData resolved = chain.back()->m_data;
  // Starts at the entry below the top one and ends at this style. A chain of three merges index 1,
  // then 0; a chain of one merges nothing.
  for (std::size_t i = chain.size() - 1; i-- > 0;)
  {
    OdDgTextStyleData child = chain[i]->m_data;
    odDgMergeTextStyleParent(resolved, child);
    resolved = child;
  }
  out = resolved;
  return eOk;
}

// There is one slot: a second save replaces the first. It covers the data block, not the name, the
// ids or the linked style.
void CDGTextStyle::saveData()
{
  m_saved = m_data;
  m_dataSaved = true;
}

void CDGTextStyle::restoreData()
{
  if (!m_dataSaved)
    return;
  // A save can be restored once; a second call without a new save does nothing.
  m_dataSaved = false;
  m_data = m_saved;
}

// Overwrites the style's own values with the resolved ones. Call saveData first if the unresolved
// values are needed again.
OdResult CDGTextStyle::resolveParent(const OdDgTextStyleLookup& lookup)
{
  OdDgTextStyleData resolved;
  const OdResult res = getResolvedData(lookup, resolved);
  if (res == eOk)
    m_data = resolved;
  return res;
}

// Reports ids as they are, zeros included, so the callback has to cope with them. A line style is
// reported only when its part is switched on and overridden here, by bits 20, 29 and 26; otherwise
// the value does not count as the style's own.
void CDGTextStyle::collectReferences(const std::function<void(Reference, OdUInt32)>& report) const
{
  const OdDgTextStyleData& d = m_data;
  report(Reference::kTextStyle, m_linkedStyle);
  report(Reference::kFont, d.fontEntryId);
  if (d.hasFlag(OdDgTextStyleData::kBackground) && d.isOverridden(20))
    report(Reference::kLineStyle, d.backgroundLineStyle);
  if (d.hasFlag(OdDgTextStyleData::kOverlineStyle) && d.isOverridden(29))
    report(Reference::kLineStyle, d.overlineLineStyle);
  if (d.hasFlag(OdDgTextStyleData::kUnderlineStyle) && d.isOverridden(26))
    report(Reference::kLineStyle, d.underlineLineStyle);
  report(Reference::kFont, d.bigFontEntryId);
}

// Replaces ids and colour indexes by what `map` answers, under the same conditions
// collectReferences uses for line styles. The two must stay in step, or an id would be reported
// and never translated.
void CDGTextStyle::translateReferences(const std::function<OdUInt32(Reference, OdUInt32)>& map)
{
  // Decided on the flags as they were before anything was mapped.
  const OdDgTextStyleData d = m_data;
  m_linkedStyle = map(Reference::kTextStyle, m_linkedStyle);
  setFontEntryId(map(Reference::kFont, d.fontEntryId));
  if (d.hasFlag(OdDgTextStyleData::kBackground) && d.isOverridden(20))
  {
    setBackgroundLineStyle(map(Reference::kLineStyle, d.backgroundLineStyle));
    // A mapped colour from 256 up is refused by the setter, and the old index stays.
    setBackgroundColor(map(Reference::kColor, d.backgroundColor));
    setBackgroundFillColor(map(Reference::kColor, d.backgroundFillColor));
  }
  if (d.hasFlag(OdDgTextStyleData::kOverlineStyle) && d.isOverridden(29))
  {
    setOverlineLineStyle(map(Reference::kLineStyle, d.overlineLineStyle));
    setOverlineColor(map(Reference::kColor, d.overlineColor));
  }
  if (d.hasFlag(OdDgTextStyleData::kUnderlineStyle) && d.isOverridden(26))
  {
    // The setters mark the underline symbology; it was marked already.
    setUnderlineLineStyle(map(Reference::kLineStyle, d.underlineLineStyle));
    setUnderlineColor(map(Reference::kColor, d.underlineColor));
  }
  setBigFontEntryId(map(Reference::kFont, d.bigFontEntryId));
  // The text colour is mapped only while the style's colour flag is on; no override bit is asked
  // for here.
  if (d.hasFlag(OdDgTextStyleData::kColor))
    refuseColor(map(Reference::kColor, d.textColor), m_data.textColor);
}

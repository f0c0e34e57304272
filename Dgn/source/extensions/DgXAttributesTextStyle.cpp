/*
 * Keeps the stored bytes (m_data) of two text X-attributes in step with their decoded values. For
 * the text style data, setters change a member and call rewrite, which rebuilds the bytes as a
 * style id, a mask and the values the mask names; dataChanged walks the same mask to fill the
 * members from bytes. The two walks must agree on bit order and value sizes, since nothing in the
 * bytes marks where a value starts. The default text style holds an element and its record side by
 * side, dropping the record's first four bytes on the way in and putting zeros back to rebuild the
 * element.
 */
#include "extensions/DgXAttributesTextStyle.h"
#include "extensions/DgXAttributeBytes.h"

#include <cmath>
#include <cstring>

#include "elements/DgElement.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleTable.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"

RX_CONS_DEFINE_MEMBERS(OdDgTextStyleDataXAttribute, OdDgXAttribute, OdDgTextStyleDataXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTextFieldXAttribute, OdDgXAttribute, OdDgTextFieldXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgDefaultTextStyleXAttribute, OdDgXAttribute, OdDgDefaultTextStyleXAttribute)

namespace
{
typedef std::vector<OdUInt8> Bytes;

// Zero, subnormal, infinite and NaN doubles read as 0.

bool significant(double v)
{
  // A value within 1e-10 of 0 counts as absent: 5e-11 gets no mask bit, 1e-9 does. NaN fails the
  // comparison, so it is absent too.
  return std::fabs(v) > 1e-10;
}

// Flag word B as written: bits 7 and 8 are not stored.
constexpr OdUInt16 kWrittenFlagsB = 0x3E7F;
// Applied on reading as well as on writing, so bits outside 1 to 5 are dropped both ways.
constexpr OdUInt16 kFlagsA = 0x003E;

// The word of each 32-bit value from bit 15 on (0x8000 to 0x2000000):
// background line style, weight, colour and fill colour, then underline
// style, weight and colour and overline style, weight and colour.
int wordAt(int bit)
{
  // Bit 15 gives word 0, 18 gives 3, 20 gives 4 and 25 gives 9. Bit 19 lies inside the range but
  // holds the padding, a pair of doubles, so it has no word and the words after it shift by one
  // more.
  return bit >= 15 && bit <= 18 ? bit - 15 : (bit >= 20 && bit <= 25 ? bit - 16 : -1);
}
} // namespace

OdDgTextStyleDataXAttribute::OdDgTextStyleDataXAttribute()
{
  // The rewrite that follows gives a new object stored bytes at once: with all values 0 they are
  // just the four bytes of the style id.
  setClassValue(kHandlerId);
  rewrite();
}

// `word` refers to one of the two flag members, so the change must be made before rewrite reads
// them.
void OdDgTextStyleDataXAttribute::setFlag(OdUInt16& word, int bit, bool on)
{
  word = static_cast<OdUInt16>(on ? (word | (1u << bit)) : (word & ~(1u << bit)));
  rewrite();
}

void OdDgTextStyleDataXAttribute::setIsSuperScript(bool on)
{
  // The other bit is cleared directly, not through its setter, so that the bytes are rebuilt once,
  // by setFlag, with both changes in them. Switching superscript off leaves subscript as it is.
  if (on)
    m_flagsB = static_cast<OdUInt16>(m_flagsB & ~0x20u);
  setFlag(m_flagsB, 4, on);
}

void OdDgTextStyleDataXAttribute::setIsSubScript(bool on)
{
  if (on)
    m_flagsB = static_cast<OdUInt16>(m_flagsB & ~0x10u);
  setFlag(m_flagsB, 5, on);
}

void OdDgTextStyleDataXAttribute::setFromTextStyle(const OdSmartPtr<OdDgElement>& style)
{
  if (style.isNull())
    return;
  // Nothing has been set up to this point, so a record that can't be read leaves values and bytes
  // untouched.
  CDGTextStyle record;
  if (!odDgReadTextStyleRecord(*style, record))
    return;
  // The table lives while the lookup runs: its lookup refers to it.
  const CDGTextStyleTable table = odDgLoadTextStyles(style->database());
  setFromTextStyle(record, table.lookup());
}

void OdDgTextStyleDataXAttribute::setFromTextStyle(const CDGTextStyle& style,
                                                   const std::function<const CDGTextStyle*(OdUInt32)>& lookup)
{
  // Resolved into a local first: a failed lookup returns before the first setter runs, and no
  // half-filled state can remain.
  OdDgTextStyleData d;
  if (lookup)
  {
    if (style.getResolvedData(lookup, d) != eOk)
      return;
  }
  else
    d = style.data();
  setTextStyleId(style.getEntryId());
  setFontNumber(d.fontEntryId);
  setBigFontNumber(d.bigFontEntryId);
  setWidth(d.width);
  setHeight(d.height);
  setSlant(d.slant);
  setLineSpacing(d.lineSpacing);
  setCharacterSpacing(d.characterSpacing);
  setUnderlineOffset(d.underlineOffset);
  setOverlineOffset(d.overlineOffset);
  setValue10(OdGeVector2d(d.textOffsetX, d.textOffsetY));
  setValue11(static_cast<OdInt32>(d.shortValue3));
  // Through its setter, so that the margin flag follows the code.
  setJustification(static_cast<OdInt32>(d.justification));
  setValue13(d.shortValue2);
  // The direction bits sit at the same positions as in flag word A: 0x24 sets bits 2 and 5,
  // vertical and backwards.
  const OdUInt16 dir = d.textDirection;
  setFlagA1((dir & 0x2) != 0);
  setIsVertical((dir & 0x4) != 0);
  setFlagA3((dir & 0x8) != 0);
  setIsBackwards((dir & 0x20) != 0);
  setIsUpsideDown((dir & 0x10) != 0);
  setBackgroundBorderLineStyle(d.backgroundLineStyle);
  setBackgroundBorderWeight(d.backgroundWeight);
  setBackgroundBorderColor(d.backgroundColor);
  setBackgroundFillColor(d.backgroundFillColor);
  setBackgroundBorderPadding(OdGeVector2d(d.backgroundBorderX, d.backgroundBorderY));
  setUnderlineColor(d.underlineColor);
  setUnderlineLineStyle(d.underlineLineStyle);
  setUnderlineWeight(d.underlineWeight);
  setOverlineColor(d.overlineColor);
  setOverlineLineStyle(d.overlineLineStyle);
  setOverlineWeight(d.overlineWeight);
  setColor(d.textColor);
  // In bit order through the setters: a style with both superscript and
  // subscript ends with subscript alone.
  setIsUnderlined(d.hasFlag(OdDgTextStyleData::kUnderline));
  setIsOverlined(d.hasFlag(OdDgTextStyleData::kOverline));
  setIsItalic(d.hasFlag(OdDgTextStyleData::kItalics));
  setIsBold(d.hasFlag(OdDgTextStyleData::kBold));
  setIsSuperScript(d.hasFlag(OdDgTextStyleData::kSuperscript));
  setIsSubScript(d.hasFlag(OdDgTextStyleData::kSubscript));
  setShowBackground(d.hasFlag(OdDgTextStyleData::kBackground));
  setFlagB7(d.hasFlag(OdDgTextStyleData::kOverlineStyle));
  setFlagB8(d.hasFlag(OdDgTextStyleData::kUnderlineStyle));
  setFixedWidthSpacing(d.hasFlag(OdDgTextStyleData::kFixedWidthSpacing));
  setFlagB10(d.hasFlag(OdDgTextStyleData::kFlag10));
  setHasColor(d.hasFlag(OdDgTextStyleData::kColor));
  setFactorSpacing(d.hasFlag(OdDgTextStyleData::kFactorSpacing));
  setLineSpacingType(static_cast<OdInt32>(d.lineSpacingType()));
}

void OdDgTextStyleDataXAttribute::setLineSpacingType(OdInt32 type)
{
  m_lineSpacingType = type;
  rewrite();
}

void OdDgTextStyleDataXAttribute::setJustification(OdInt32 code)
{
  m_justification = code;
  // Code 4 turns the margin flag on, code 12 turns it off.
  m_margin = (code >= 3 && code <= 5) || (code >= 9 && code <= 11);
  rewrite();
}

void OdDgTextStyleDataXAttribute::setMarginJustification(bool on)
{
  m_margin = on;
  // Entries at the same index are two forms of one code. Switching on turns 1 into 4 and 12 into
  // 9; switching off turns 10 into 13. A code already in the wanted form, or in neither list, such
  // as 6, stays while the flag still changes.
  static const OdInt32 plain[] = {0, 1, 2, 12, 13, 14};
  static const OdInt32 margin[] = {3, 4, 5, 9, 10, 11};
  for (int i = 0; i < 6; ++i)
    if (m_justification == (on ? plain[i] : margin[i]))
    {
      m_justification = on ? margin[i] : plain[i];
      break;
    }
  rewrite();
}

void OdDgTextStyleDataXAttribute::rewrite()
{
  const OdUInt16 flagsA = static_cast<OdUInt16>(m_flagsA & kFlagsA);
  // The spacing type shares the word with the flags: type 2 with bold gives 0x8000 | 0x0008 =
  // 0x8008. A type other than 0 therefore makes bit 27 present even with no flag set.
  const OdUInt16 flagsB = static_cast<OdUInt16>((m_flagsB & kWrittenFlagsB) | ((m_lineSpacingType & 3) << 14));
  OdUInt32 mask = 0;
  auto presentIf = [&](int bit, bool on) {
    if (on)
      mask |= 1u << bit;
  };
  presentIf(0, m_font != 0);
  presentIf(1, m_bigFont != 0);
  for (int i = 0; i < 7; ++i)
    presentIf(2 + i, significant(m_doubles[i]));
  presentIf(9, m_value9 != 0);
  presentIf(10, significant(m_value10.x) || significant(m_value10.y));
  // Tested on the low 16 bits because only those are written.
  presentIf(11, (m_value11 & 0xFFFF) != 0);
  presentIf(12, (m_justification & 0xFFFF) != 0);
  presentIf(13, m_value13 != 0);
  presentIf(14, flagsA != 0);
  // Bit 19 is passed over here, as it has no word, and is set from the padding below.
  for (int bit = 15; bit <= 25; ++bit)
    if (wordAt(bit) >= 0)
      presentIf(bit, m_words[wordAt(bit)] != 0);
  presentIf(19, significant(m_padding.x) || significant(m_padding.y));
  presentIf(27, flagsB != 0);
  presentIf(29, m_color != 0);

  Bytes out;
  dgxattr::putU32(out, m_styleId);
  // With no value to store, the bytes end after the style id, without mask or filler; dataChanged
  // accepts that short form.
  if (mask)
  {
    dgxattr::putU32(out, mask);
    dgxattr::putU32(out, 0);
    // Values follow in ascending bit order. A height alone sets bit 3, so the mask is 0x8 and the
    // size is 12 + 8 = 20 bytes, which the zeros at the end bring to 24.
    for (int bit = 0; bit < 32; ++bit)
    {
      if (!(mask & (1u << bit)))
        continue;
      if (bit == 0)
        dgxattr::putU32(out, m_font);
      else if (bit == 1)
        dgxattr::putU32(out, m_bigFont);
      else if (bit >= 2 && bit <= 8)
        dgxattr::putDouble(out, m_doubles[bit - 2]);
      else if (bit == 9)
        dgxattr::putU32(out, m_value9);
      else if (bit == 10 || bit == 19)
      {
        const OdGeVector2d& v = bit == 10 ? m_value10 : m_padding;
        dgxattr::putDouble(out, v.x);
        dgxattr::putDouble(out, v.y);
      }
      else if (bit == 11)
        dgxattr::putU16(out, static_cast<OdUInt16>(m_value11));
      else if (bit == 12)
        dgxattr::putU16(out, static_cast<OdUInt16>(m_justification));
      else if (bit == 13)
        dgxattr::putU16(out, m_value13);
      else if (bit == 14)
        dgxattr::putU16(out, flagsA);
      else if (wordAt(bit) >= 0)
        dgxattr::putU32(out, m_words[wordAt(bit)]);
      else if (bit == 27)
      {
        dgxattr::putU16(out, flagsB);
        dgxattr::putU16(out, 0);
      }
      else if (bit == 29)
        dgxattr::putU32(out, m_color);
    }
    while (out.size() % 8)
      out.push_back(0);
  }
  // Replaces the bytes directly, so dataChanged does not run and the members are not decoded again
  // from what they just produced.
  m_data.swap(out);
}

void OdDgTextStyleDataXAttribute::dataChanged()
{
  // Values are stored as they are read: data that end early keep what came
  // before the end and leave the rest as it was.
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    m_styleId = r.readU32();
    // The short form that rewrite makes when the mask would be 0.
    if (r.atEnd())
      return;
    const OdUInt32 mask = r.readU32();
    r.skip(4);
    for (int bit = 0; bit < 32; ++bit)
    {
      if (!(mask & (1u << bit)))
        continue;
      if (bit == 0)
        m_font = r.readU32();
      else if (bit == 1)
        m_bigFont = r.readU32();
      else if (bit >= 2 && bit <= 8)
        m_doubles[bit - 2] = dgxattr::checkedDouble(r);
      else if (bit == 9)
        m_value9 = r.readU32();
      else if (bit == 10 || bit == 19)
      {
        // Read in a statement of its own: C++ does not fix the order in which arguments are
        // evaluated, so two reads inside one constructor call could swap x and y.
        const double x = dgxattr::checkedDouble(r);
        (bit == 10 ? m_value10 : m_padding) = OdGeVector2d(x, dgxattr::checkedDouble(r));
      }
      else if (bit == 11)
        m_value11 = r.readI16();
      else if (bit == 12)
        m_justification = r.readI16();
      else if (bit == 13)
        m_value13 = r.readU16();
      else if (bit == 14)
        m_flagsA = static_cast<OdUInt16>(r.readU16() & kFlagsA);
      else if (wordAt(bit) >= 0)
        m_words[wordAt(bit)] = r.readU32();
      else if (bit == 27)
      {
        const OdUInt16 word = r.readU16();
        r.skip(2);
        // Splits the shared word again: 0x8008 gives flags 0x0008 and spacing type 2. Bits 7 and 8
        // are kept in the member, though rewrite leaves them out.
        m_flagsB = static_cast<OdUInt16>(word & 0x3FFF);
        m_lineSpacingType = word >> 14;
      }
      else if (bit == 29)
        m_color = r.readU32();
    }
  }
  catch (const OdError&)
  {
  }
}

// ---------------------------------------------------------------------------

namespace
{
// A text style record made from `record`; null for anything else, errors of
// the record reader included.
OdSmartPtr<OdDgElement> textStyleFrom(const Bytes& record)
{
  try
  {
    OdSmartPtr<OdDgElement> e = odDgCreateElementFromRecord(record);
    // The class descriptor is tested before it is used; without one the element can't be
    // recognised and the result is null.
    if (!e.isNull() && OdDgTextStyleTableRecord::desc() && e->isKindOf(OdDgTextStyleTableRecord::desc()))
      return e;
  }
  catch (const OdError&)
  {
  }
  return OdSmartPtr<OdDgElement>();
}
} // namespace

OdDgDefaultTextStyleXAttribute::OdDgDefaultTextStyleXAttribute()
{
  setClassValue(kHandlerId);
}

OdDgDefaultTextStyleXAttribute::~OdDgDefaultTextStyleXAttribute() = default;

OdSmartPtr<OdDgElement> OdDgDefaultTextStyleXAttribute::getDefaultTextStyle() const
{
  return m_style;
}

void OdDgDefaultTextStyleXAttribute::setDefaultTextStyle(const OdSmartPtr<OdDgElement>& style)
{
  // Thrown before anything is released, so a null argument leaves the previous style and its bytes
  // in place.
  if (style.isNull())
    throw OdError(eNullObjectPointer);
  // The previous style goes with its bytes: a set that fails leaves no
  // style, and nothing of the old one to be written as if it were there.
  m_style.release();
  m_data.clear();
  Bytes record;
  style->writeRecord(record);
  // The copy is built from the written record, so the kept style is a separate element and later
  // edits to the caller's one don't reach it.
  OdSmartPtr<OdDgElement> copy = textStyleFrom(record);
  if (copy.isNull())
    throw OdError(eNotThatKindOfClass);
  m_style = copy;
  // Assigned directly, without a pass through dataChanged: the style made from this record is
  // already held.
  m_data.assign(record.begin() + 4, record.end());
}

void OdDgDefaultTextStyleXAttribute::readRawData(const OdBinaryData& data, OdDgDatabase* db)
{
  // Holding a reference keeps the old element alive during the read. Its address can't be reused
  // by a new one, so equal pointers below reliably mean that no new style was made.
  const OdSmartPtr<OdDgElement> before = m_style;
  OdDgXAttribute::readRawData(data, db);
  if (m_style.get() == before.get() || !db)
    return;
  // The raw pointer stays valid after the temporary from the cast is gone, because m_style still
  // holds the element.
  if (OdDgTextStyleTableRecord* style = OdDgTextStyleTableRecord::cast(m_style.get()).get())
    style->setRecordDatabase(db);
}

void OdDgDefaultTextStyleXAttribute::writeRawData(OdBinaryData& data) const
{
  // Bytes read that make no style are still written back as they were.
  if (m_style.isNull() && m_data.empty())
    return;
  OdDgXAttribute::writeRawData(data);
}

void OdDgDefaultTextStyleXAttribute::dataChanged()
{
  // The record's leading value is not stored: it is 0.
  Bytes record(4, 0);
  // With 96 stored bytes the rebuilt record has 100. The zeros restore the offsets that
  // setDefaultTextStyle shifted by cutting four bytes.
  record.insert(record.end(), m_data.begin(), m_data.end());
  OdSmartPtr<OdDgElement> style = textStyleFrom(record);
  if (!style.isNull())
    m_style = style;
}

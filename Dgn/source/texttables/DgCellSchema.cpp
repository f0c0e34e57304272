// The cell schema: its members with the null-flags word kept in step by
// the setters, the fixed record with the XML text block at its end, and
// the named values of the generic road.
#include <cstring>
#include <string>
#include <vector>

#include "texttables/DgMemberSchema.h"
#include "texttables/DgTableSchemas.h"
#include "extensions/DgXAttributeBytes.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// The properties in item order: five integers, four margins, the text.
const OdDgMemberSchemaField kFields[10] = {
  {L"RowIndex", 5},  {L"ColIndex", 5},     {L"FillKey", 5},    {L"Align", 5},       {L"Orient", 5},
  {L"MarginTop", 4}, {L"MarginBottom", 4}, {L"MarginLeft", 4}, {L"MarginRight", 4}, {L"TextBlock", 9}};
const OdDgMemberSchemaShape kShape = {L"CellData", kFields, 10, false};
const int kFirstMargin = 5;

// Each bit number is the item's index in kFields: FillKey is item 2, TextBlock item 9. Moving an
// item in the table means moving its bit as well.
enum
{
  kFillBit = 2,
  kAlignBit = 3,
  kOrientBit = 4,
  kFirstMarginBit = 5,
  kTextBlockBit = 9
};

// Where the text of a fixed record starts, counted from its null-flags word.
const OdUInt32 kTextStart = 64;
} // namespace

// Gives the XML text that both the fixed record and the generic value carry. An empty list or
// empty XML gives an empty string without the declaration line, and getData takes that as "no
// text".
OdString odDgCellTextBlockText(const OdDgProcessedXmlItemList& list)
{
  if (list.size() == 0)
    return OdString();
  OdString xml;
  writeItemListToXml(xml, list, CP_UTF_8);
  if (xml.isEmpty())
    return OdString();
  std::wstring text(xml.c_str(), xml.getLength());
  // XML ending in "\r\n" is made to end in "\n" alone; the size test keeps the index from wrapping
  // on a one-character text.
  if (text.size() >= 2 && text[text.size() - 2] == L'\r')
    text.erase(text.size() - 2, 1);
  return OdString(std::wstring(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + text);
}

// An optional value's state is held twice: in the members (m_noFill, m_marginDefault,
// m_noTextBlock, or a zero alignment or orientation) and as a bit of m_flags. The setters write
// both sides, while a load fills the word first and derives the members from it. A new optional
// property needs its bit handled on both ways.
class OdDgCellTableElementSchemaImpl : public OdDgMemberSchemaOver<OdDgCellTableElementSchema>
{
public:
  OdUInt32 getType() const override { return 1; }
  OdUInt32 getNullFlags() const override { return m_flags; }
  void setNullFlags(OdUInt32 flags) override
  {
    Base::setNullFlags(flags);
    m_flags = flags;
  }

  OdBinaryData getData() override
  {
    if (!m_fixed)
      return Base::getData();
    Bytes b;
    b.reserve(2048);
    writeFixedHeader(b, m_lastHeaderByte);
    dgxattr::putU32(b, m_flags);
    // The order here is the order in which setData fills its pointer list; the two must change
    // together.
    for (OdInt32 v : {m_rowIndex, m_colIndex, m_fillKey, m_align, m_orient})
      dgxattr::putU32(b, static_cast<OdUInt32>(v));
    for (double m : m_margins)
      dgxattr::putDouble(b, m);
    const std::string text = odDgCellTextBlockText(m_textBlock).toUtf8();
    // The flags word, five integers, four doubles and two offsets take 4 + 20 + 32 + 8 = 64 bytes,
    // so the text starts at 64. Ten bytes of text give the end 64 + 1 + 10 = 75, the 1 being the
    // closing zero.
    dgxattr::putU32(b, kTextStart);
    dgxattr::putU32(b, text.empty() ? kTextStart : static_cast<OdUInt32>(kTextStart + 1 + text.size()));
    if (!text.empty())
    {
      b.insert(b.end(), text.begin(), text.end());
      b.push_back(0);
    }
    return toBinary(b);
  }

  // The fixed record. Every length comes from the record and is checked
  // against what it holds: a short or damaged record throws eEndOfFile.
  void setData(const OdBinaryData& data) override
  {
    OdByteReader r(data.getPtr(), data.size());
    readFixedHead(r);
    r.skip(4);
    // Kept only so that getData can hand it back to writeFixedHeader.
    m_lastHeaderByte = r.readU8();
    m_flags = r.readU32();
    OdInt32* ints[5] = {&m_rowIndex, &m_colIndex, &m_fillKey, &m_align, &m_orient};
    for (OdInt32* v : ints)
      *v = r.readI32();
    for (double& m : m_margins)
      m = dgxattr::checkedDouble(r);
    // Has to follow the reading of the values: a set bit overrides what the record stored, so a
    // top margin of 2.5 with bit 5 set becomes 0.
    applyNullFlags();
    m_noTextBlock = bit(kTextBlockBit);
    r.readU32(); // the start of the text, always right after the end offset
    const OdUInt32 end = r.readU32();
    // Equal offsets are the form getData writes for a cell without text, so nothing is parsed.
    if (end == kTextStart)
    {
      m_noTextBlock = true;
      return;
    }
    // An end before the text's start is a damaged record.
    if (end < kTextStart)
      throw OdError(eEndOfFile);
    const OdBinaryData bytes = r.readBinary(end - kTextStart);
    // The bytes include the closing zero, which must not reach the XML parser. Without a zero the
    // whole span is taken.
    std::size_t n = 0;
    while (n < bytes.size() && bytes[static_cast<OdUInt32>(n)] != 0)
      ++n;
    const OdString xml(reinterpret_cast<const char*>(bytes.getPtr()), static_cast<int>(n), CP_UTF_8);
    parseXmlToItemList(xml, m_textBlock, false, CP_UTF_8);
  }

  OdInt32 getRowIndex() const override { return m_rowIndex; }
  void setRowIndex(OdInt32 v) override { m_rowIndex = v; }
  OdInt32 getColIndex() const override { return m_colIndex; }
  void setColIndex(OdInt32 v) override { m_colIndex = v; }
  OdInt32 getFillKey() const override { return m_fillKey; }
  void setFillKey(OdInt32 v) override
  {
    // Giving a key also turns the fill on: the word 0xFFFFFFFC becomes 0xFFFFFFF8, with bit 2
    // cleared.
    m_fillKey = v;
    m_noFill = false;
    setBit(kFillBit, false);
  }
  OdInt32 getAlign() const override { return m_align; }
  void setAlign(OdInt32 v) override
  {
    m_align = v;
    // Zero counts as "not set" here, so storing 0 raises the null bit and any other value clears
    // it.
    setBit(kAlignBit, v == 0);
  }
  OdInt32 getOrient() const override { return m_orient; }
  void setOrient(OdInt32 v) override
  {
    m_orient = v;
    setBit(kOrientBit, v == 0);
  }
  bool getHasFill() const override { return !m_noFill; }
  void setHasFill(bool v) override
  {
    // The key itself stays in m_fillKey; it drops to 0 only when the flags are applied on a load.
    m_noFill = !v;
    setBit(kFillBit, m_noFill);
  }
  double getMarginTop() const override { return m_margins[0]; }
  bool getMarginTopUsesDefault() const override { return m_marginDefault[0]; }
  void setMarginTop(bool useDefault, double v) override { setMargin(0, useDefault, v); }
  double getMarginBottom() const override { return m_margins[1]; }
  bool getMarginBottomUsesDefault() const override { return m_marginDefault[1]; }
  void setMarginBottom(bool useDefault, double v) override { setMargin(1, useDefault, v); }
  double getMarginLeft() const override { return m_margins[2]; }
  bool getMarginLeftUsesDefault() const override { return m_marginDefault[2]; }
  void setMarginLeft(bool useDefault, double v) override { setMargin(2, useDefault, v); }
  double getMarginRight() const override { return m_margins[3]; }
  bool getMarginRightUsesDefault() const override { return m_marginDefault[3]; }
  void setMarginRight(bool useDefault, double v) override { setMargin(3, useDefault, v); }
  bool getHasTextBlock() const override { return !m_noTextBlock; }
  void setHasTextBlock(bool v) override
  {
    m_noTextBlock = !v;
    setBit(kTextBlockBit, m_noTextBlock);
  }
  OdDgProcessedXmlItemList getTextBlock() const override { return m_textBlock; }
  void setTextBlock(const OdDgProcessedXmlItemList& list) override
  {
    m_textBlock.assign(list);
    // A list without a name counts as no text, whatever else it holds.
    m_noTextBlock = list.getName().isEmpty();
    setBit(kTextBlockBit, m_noTextBlock);
  }

protected:
  const OdDgMemberSchemaShape& shape() const override { return kShape; }

  void handValuesToBase(const OdDgPrototypeSchema*) override
  {
    Base::setNullFlags(m_flags);
    const OdInt32 ints[5] = {m_rowIndex, m_colIndex, m_fillKey, m_align, m_orient};
    for (int i = 0; i < 5; ++i)
      handValueToBase(OdDgSchemaValue(kFields[i].key, ints[i]));
    for (int i = 0; i < 4; ++i)
      handValueToBase(OdDgSchemaValue(kFields[kFirstMargin + i].key, m_margins[i]));
    handValueToBase(OdDgSchemaValue(kFields[9].key, odDgCellTextBlockText(m_textBlock)));
  }

  void takeValuesFromBase(const OdDgTablePrototypeData&) override
  {
    m_flags = Base::getNullFlags();
    OdInt32* ints[5] = {&m_rowIndex, &m_colIndex, &m_fillKey, &m_align, &m_orient};
    OdDgSchemaValue v;
    // A value the base does not have leaves its member as it was.
    for (int i = 0; i < 5; ++i)
      if (baseValue(kFields[i], v))
        *ints[i] = v.getInt32();
    for (int i = 0; i < 4; ++i)
      if (baseValue(kFields[kFirstMargin + i], v))
        m_margins[i] = v.getDouble();
    applyNullFlags();
    // On this road the presence of a non-empty string decides, not bit 9 of the word.
    m_noTextBlock = true;
    if (baseValue(kFields[9], v) && !v.getString().isEmpty())
    {
      parseXmlToItemList(v.getString(), m_textBlock, false, CP_UTF_8);
      m_noTextBlock = false;
    }
    // From here on getData leaves the writing to the base class.
    m_fixed = false;
  }

private:
  bool bit(int n) const { return ((m_flags >> n) & 1u) != 0; }
  void setBit(int n, bool on) { m_flags = on ? (m_flags | (1u << n)) : (m_flags & ~(1u << n)); }

  // With useDefault the number passed in is ignored and the old margin stays in memory. The left
  // margin is index 2, so its bit is 5 + 2 = 7.
  void setMargin(int i, bool useDefault, double v)
  {
    m_marginDefault[i] = useDefault;
    if (!useDefault)
      m_margins[i] = v;
    setBit(kFirstMarginBit + i, useDefault);
  }

  // Derives the member states from m_flags and zeroes the values whose bits are set. It relies on
  // both the word and the values being loaded already. The text bit is left to the callers, which
  // settle it in different ways.
  void applyNullFlags()
  {
    for (int i = 0; i < 4; ++i)
    {
      m_marginDefault[i] = bit(kFirstMarginBit + i);
      if (m_marginDefault[i])
        m_margins[i] = 0.0;
    }
    if (bit(kOrientBit))
      m_orient = 0;
    if (bit(kAlignBit))
      m_align = 0;
    m_noFill = bit(kFillBit);
    if (m_noFill)
      m_fillKey = 0;
  }

  // Only bits 0 and 1 are clear: a new cell has a row and a column, while its fill, alignment,
  // orientation and margins start as null, matching the defaults below.
  OdUInt32 m_flags = 0xFFFFFFFCu;
  OdInt32 m_rowIndex = 0;
  OdInt32 m_colIndex = 0;
  OdInt32 m_fillKey = 0;
  OdInt32 m_align = 0;
  OdInt32 m_orient = 0;
  OdUInt8 m_lastHeaderByte = 1;
  double m_margins[4] = {0.0, 0.0, 0.0, 0.0};
  bool m_marginDefault[4] = {true, true, true, true};
  bool m_noFill = true;
  bool m_noTextBlock = false;
  OdDgProcessedXmlItemList m_textBlock;
};

RX_CONS_DEFINE_MEMBERS(OdDgCellTableElementSchema, OdDgPrototypeBasedElementSchema, OdDgCellTableElementSchemaImpl)

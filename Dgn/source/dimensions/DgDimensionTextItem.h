// The dimension text item linkage (id 0x56DE, sub-type 5): one text of a
// dimension with its positioning values, the text's attribute block (an
// embedded text attribute linkage, id 0x80D4, kept here whole as its
// bytes) and whatever follows it. The values are guarded by an item mask;
// reading sets mask bits 1 to 7 whatever was stored, so a linkage read and
// written again carries every value.
#pragma once

#include "dimensions/DgDimensionKinds.h"
#include "elements/DgTextPropertyBlock.h"
#include "OdString.h"

class OdDgDimensionTextItemLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionTextItemLinkage, 5>
{
public:
  OdDgDimensionTextItemLinkageImpl();
  static OdSmartPtr<OdDgDimensionTextItemLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionTextItemLinkageImpl> cast(const OdRxObject* o);

  OdUInt32 getItemWord() const { return m_itemWord; }
  void setItemWord(OdUInt32 v) { m_itemWord = v; }
  OdUInt32 getItemMask() const { return m_mask; }
  void setItemMask(OdUInt32 v) { m_mask = v; }
  OdInt32 getValue1() const { return m_value1; }
  void setValue1(OdInt32 v)
  {
    m_value1 = v;
    m_mask |= 0x2u;
  }
  void getValue2(double& a, double& b) const
  {
    a = m_value2[0];
    b = m_value2[1];
  }
  void setValue2(double a, double b)
  {
    m_value2[0] = a;
    m_value2[1] = b;
    m_mask |= 0xCu;
  }
  double getValue4() const { return m_values[0]; }
  void setValue4(double v) { storeValue(4, v); }
  double getValue5() const { return m_values[1]; }
  void setValue5(double v) { storeValue(5, v); }
  double getValue6() const { return m_values[2]; }
  void setValue6(double v) { storeValue(6, v); }
  double getValue7() const { return m_values[3]; }
  void setValue7(double v) { storeValue(7, v); }
  OdString getText() const { return m_text; }
  void setText(const OdString& t) { m_text = t; }
  OdUInt16 getTrailingWord() const { return m_trailingWord; }
  void setTrailingWord(OdUInt16 v) { m_trailingWord = v; }
  const OdDgLinkageBytes& getTrailingBytes() const { return m_trailing; }
  void setTrailingBytes(const OdDgLinkageBytes& b) { m_trailing = b; }
  OdUInt8 getTextCode() const { return m_textCode; }
  void setTextCode(OdUInt8 c) { m_textCode = static_cast<OdUInt8>(c & 7u); }
  // The text attribute block: a whole linkage (header included). A
  // replacement must be one: OdError(eInvalidInput) otherwise.
  OdDgLinkageBytes getTextAttributes() const
  {
    OdDgLinkageBytes whole;
    writeTextAttributes(whole);
    return whole;
  }
  void setTextAttributes(const OdDgLinkageBytes& whole);

  // The stored form of the text this system writes: FF FE 01 00, then
  // UTF-8, which the reading of stored DGN text gives back as it was.
  static OdDgLinkageBytes encodeText(const OdString& text);

  // The attribute block unpacked into the 58 fields of a text property
  // block, field by field. The stored block stays the truth until a field
  // is set: an unedited linkage writes its block back byte for byte.
  // Reads the block from a whole attribute linkage (its header says how
  // long) and unpacks it; eEndOfFile or eInvalidInput leave all as it was.
  OdResult readTextAttributes(const OdUInt8* bytes, std::size_t size);
  // Packs the fields into the block and appends it, whole, to `out`.
  void writeTextAttributes(OdDgLinkageBytes& out) const;
  const CDGTextParams& textProperties() const;

  // Fields by their number (1 to 58); the setters add the flags their field
  // implies. Byte and 32-bit fields go through the integer pair, fields 33
  // to 37, 43, 44, 46 and 54 through the double pair; OdError(eInvalidIndex)
  // for a number of the other kind or out of range, and for the fields only
  // the group setters set (40 to 45, 48 to 53).
  OdUInt32 getBlockField(int field) const;
  void setBlockField(int field, OdUInt32 value);
  double getBlockDouble(int field) const;
  void setBlockDouble(int field, double value);
  // Fields 36 and 37 together.
  void setBlockPair(double x, double y);
  // Bits of flag word A (field 55, bits 0-31) and B (field 56, bits 0-11);
  // setting one also sets field 21.
  bool getBlockFlagA(int bit) const;
  void setBlockFlagA(int bit, bool on);
  bool getBlockFlagB(int bit) const;
  void setBlockFlagB(int bit, bool on);
  void getBlockFlagWords(OdUInt32& a, OdUInt32& b) const;
  // The same bits by name, as dimension code calls them.
#define VT_FLAG(W, n)                                                                                                  \
  bool getBlockFlag##W##n() const { return getBlockFlag##W(n); }                                                       \
  void setBlockFlag##W##n(bool on) { setBlockFlag##W(n, on); }
  VT_FLAG(A, 0) VT_FLAG(A, 1) VT_FLAG(A, 2) VT_FLAG(A, 3) VT_FLAG(A, 4) VT_FLAG(A, 5) VT_FLAG(A, 6) VT_FLAG(A, 7) VT_FLAG(A, 8) VT_FLAG(A, 9) VT_FLAG(A, 10) VT_FLAG(A, 11) VT_FLAG(A, 12) VT_FLAG(A, 13) VT_FLAG(A, 14) VT_FLAG(A, 15) VT_FLAG(A, 16) VT_FLAG(A, 17) VT_FLAG(A, 18) VT_FLAG(A, 19) VT_FLAG(A, 20) VT_FLAG(A, 21) VT_FLAG(A, 22) VT_FLAG(A, 23) VT_FLAG(A, 24) VT_FLAG(A, 25) VT_FLAG(A, 26) VT_FLAG(A, 27) VT_FLAG(A, 28) VT_FLAG(A, 29) VT_FLAG(A, 30) VT_FLAG(A, 31)
  VT_FLAG(B, 0) VT_FLAG(B, 1) VT_FLAG(B, 2) VT_FLAG(B, 3) VT_FLAG(B, 4) VT_FLAG(B, 5) VT_FLAG(B, 6) VT_FLAG(B, 7) VT_FLAG(B, 8) VT_FLAG(B, 9) VT_FLAG(B, 10) VT_FLAG(B, 11)
#undef VT_FLAG
  void setLineGroup1(OdUInt32 f41, OdUInt32 f42, OdUInt32 f40, OdUInt32 f45, double f43, double f44);
  void setLineGroup2(OdUInt32 f48, OdUInt32 f49, OdUInt32 f50);
  void setLineGroup3(OdUInt32 f51, OdUInt32 f52, OdUInt32 f53);
  // Field 33 with the selector of fields 1, 2 and 25 (0: none of them).
  void getValue33AndSelector(double& value, int& selector) const;
  void setValue33AndSelector(double value, int selector);

  // Everything but the text code, the attribute block through its fields.
  void copyFrom(const OdDgDimensionTextItemLinkageImpl* other);
  void copyFrom(const OdSmartPtr<OdDgDimensionTextItemLinkageImpl>& other) { copyFrom(other.get()); }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  // Values 4 to 7 sit in one array, each guarded by its own mask bit.
  void storeValue(int n, double v)
  {
    m_values[n - 4] = v;
    m_mask |= 1u << n;
  }
  CDGTextParams& editBlock();
  void setFieldRaw(int field, OdUInt32 value);

  OdUInt32 m_itemWord = 0;
  OdUInt32 m_mask = 0x3FF;
  OdInt32 m_value1 = 0;
  double m_value2[2] = {};
  double m_values[4] = {0.0, 1.0, 1.0, 1.0};
  OdString m_text;
  OdDgLinkageBytes m_attributes;
  OdUInt16 m_trailingWord = 0;
  OdDgLinkageBytes m_trailing;
  OdUInt8 m_textCode = 0;
  // The unpacked block, made on first use; `m_blockEdited` once a field was
  // set, so that writing packs it into the stored block.
  mutable CDGTextParams m_block;
  mutable bool m_blockRead = false;
  bool m_blockEdited = false;
};

OdDgAttributeLinkagePtr odDgCreateDimensionTextItemKind(const OdUInt8* bytes, std::size_t size);

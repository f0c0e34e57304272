// The dimension text item linkage (id 0x56DE, sub-type 5): one text of a
// dimension with its positioning values, the text's attribute block (an
// embedded text attribute linkage, id 0x80D4, kept here whole as its
// bytes) and whatever follows it. The values are guarded by an item mask;
// reading sets mask bits 1 to 7 whatever was stored, so a linkage read and
// written again carries every value.
#pragma once

#include "DgDimensionKinds.h"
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
  // Values 4 to 7.
  double getValue(int n) const;
  void setValue(int n, double v);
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
  const OdDgLinkageBytes& getTextAttributes() const { return m_attributes; }
  void setTextAttributes(const OdDgLinkageBytes& whole);

  // Texts of dimension linkages: the forms string linkages store (empty,
  // 8-bit, 16-bit after FF F1..FF, 8-bit after FF xx 01 00).
  static OdString decodeText(const OdUInt8* bytes, std::size_t n);
  // The stored form this system writes: FF FE 01 00, then UTF-8.
  static OdDgLinkageBytes encodeText(const OdString& text);

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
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
};

OdDgAttributeLinkagePtr odDgCreateDimensionTextItemKind(const OdUInt8* bytes, std::size_t size);

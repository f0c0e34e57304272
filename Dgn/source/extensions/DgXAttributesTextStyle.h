// Text X-attributes: the text style data (0x5801/1), the text field
// (0x5705/0) and the default text style (0x586B/1).
//
// The text style data X-attribute (0x5801/1): the values of a text style as
// they were when the X-attribute was filled, with a mask of the values
// stored. It keeps the bytes it was read from until a setter runs; then it
// writes the values that are not 0.
#pragma once

#include <functional>

#include "extensions/DgExtensionClasses.h"
#include "OdGeVector2d.h"
#include "OdSmartPtr.h"

// Declared only: this header is read inside the extension class list,
// which the element header itself may include.
class OdDgElement;
class CDGTextStyle;

class OdDgTextStyleDataXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTextStyleDataXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58010001;
  OdDgTextStyleDataXAttribute();

#define DG_TSD_VALUE(Type, Name, member)                                                                               \
  Type get##Name() const { return member; }                                                                           \
  void set##Name(Type value)                                                                                           \
  {                                                                                                                    \
    member = value;                                                                                                    \
    rewrite();                                                                                                         \
  }
  DG_TSD_VALUE(OdUInt32, TextStyleId, m_styleId)
  DG_TSD_VALUE(OdUInt32, FontNumber, m_font)
  DG_TSD_VALUE(OdUInt32, BigFontNumber, m_bigFont)
  DG_TSD_VALUE(OdUInt32, Value9, m_value9)
  DG_TSD_VALUE(double, Width, m_doubles[0])
  DG_TSD_VALUE(double, Height, m_doubles[1])
  DG_TSD_VALUE(double, Slant, m_doubles[2])
  DG_TSD_VALUE(double, LineSpacing, m_doubles[3])
  DG_TSD_VALUE(double, CharacterSpacing, m_doubles[4])
  DG_TSD_VALUE(double, UnderlineOffset, m_doubles[5])
  DG_TSD_VALUE(double, OverlineOffset, m_doubles[6])
  DG_TSD_VALUE(OdInt32, Value11, m_value11)
  DG_TSD_VALUE(OdUInt16, Value13, m_value13)
  DG_TSD_VALUE(OdUInt32, BackgroundBorderLineStyle, m_words[0])
  DG_TSD_VALUE(OdUInt32, BackgroundBorderWeight, m_words[1])
  DG_TSD_VALUE(OdUInt32, BackgroundBorderColor, m_words[2])
  DG_TSD_VALUE(OdUInt32, BackgroundFillColor, m_words[3])
  DG_TSD_VALUE(OdUInt32, UnderlineLineStyle, m_words[4])
  DG_TSD_VALUE(OdUInt32, UnderlineWeight, m_words[5])
  DG_TSD_VALUE(OdUInt32, UnderlineColor, m_words[6])
  DG_TSD_VALUE(OdUInt32, OverlineLineStyle, m_words[7])
  DG_TSD_VALUE(OdUInt32, OverlineWeight, m_words[8])
  DG_TSD_VALUE(OdUInt32, OverlineColor, m_words[9])
  DG_TSD_VALUE(OdUInt32, Color, m_color)
  DG_TSD_VALUE(OdGeVector2d, Value10, m_value10)
  DG_TSD_VALUE(OdGeVector2d, BackgroundBorderPadding, m_padding)
#undef DG_TSD_VALUE

  // Flag word A: bits 1 to 5.
#define DG_TSD_FLAG(Name, word, bit)                                                                                   \
  bool get##Name() const { return ((word >> bit) & 1u) != 0; }                                                         \
  void set##Name(bool on) { setFlag(word, bit, on); }
  DG_TSD_FLAG(FlagA1, m_flagsA, 1)
  DG_TSD_FLAG(IsVertical, m_flagsA, 2)
  DG_TSD_FLAG(FlagA3, m_flagsA, 3)
  DG_TSD_FLAG(IsUpsideDown, m_flagsA, 4)
  DG_TSD_FLAG(IsBackwards, m_flagsA, 5)
  // Flag word B: bits 0 to 13 (bits 7 and 8 are read but never written).
  DG_TSD_FLAG(IsUnderlined, m_flagsB, 0)
  DG_TSD_FLAG(IsOverlined, m_flagsB, 1)
  DG_TSD_FLAG(IsItalic, m_flagsB, 2)
  DG_TSD_FLAG(IsBold, m_flagsB, 3)
  DG_TSD_FLAG(ShowBackground, m_flagsB, 6)
  DG_TSD_FLAG(FlagB7, m_flagsB, 7)
  DG_TSD_FLAG(FlagB8, m_flagsB, 8)
  DG_TSD_FLAG(FixedWidthSpacing, m_flagsB, 9)
  DG_TSD_FLAG(FlagB10, m_flagsB, 10)
  DG_TSD_FLAG(HasColor, m_flagsB, 11)
  DG_TSD_FLAG(FactorSpacing, m_flagsB, 12)
  DG_TSD_FLAG(IsFullJustification, m_flagsB, 13)
#undef DG_TSD_FLAG
  // Superscript and subscript exclude each other when set.
  bool getIsSuperScript() const { return (m_flagsB & 0x10) != 0; }
  void setIsSuperScript(bool on);
  bool getIsSubScript() const { return (m_flagsB & 0x20) != 0; }
  void setIsSubScript(bool on);
  // 0 to 3, bits 14 and 15 of flag word B.
  OdInt32 getLineSpacingType() const { return m_lineSpacingType; }
  void setLineSpacingType(OdInt32 type);

  // Codes 3 to 5 and 9 to 11 are the margin forms of 0 to 2 and 12 to 14.
  OdInt32 getJustification() const { return m_justification; }
  void setJustification(OdInt32 code);
  bool getMarginJustification() const { return m_margin; }
  void setMarginJustification(bool on);

  // Fills the values from a text style as texts see it: the style's own
  // values, its parents' where it does not override them. The style id is
  // the style's entry id; value9, full justification and the X-attribute
  // id stay. A null element, or one that is no readable text style
  // record, changes nothing; parents are looked up among the text styles
  // of the element's database.
  void setFromTextStyle(const OdSmartPtr<OdDgElement>& style);
  // The same from a style record, its parents found through `lookup` (no
  // lookup: the style's own values). A chain of parents that loops changes
  // nothing.
  void setFromTextStyle(const CDGTextStyle& style, const std::function<const CDGTextStyle*(OdUInt32)>& lookup);

protected:
  void dataChanged() override;

private:
  void setFlag(OdUInt16& word, int bit, bool on);
  void rewrite();
  OdUInt32 m_styleId = 0;
  OdUInt32 m_font = 0;
  OdUInt32 m_bigFont = 0;
  OdUInt32 m_value9 = 0;
  double m_doubles[7] = {};
  OdGeVector2d m_value10;
  OdInt32 m_value11 = 0;
  OdInt32 m_justification = 0;
  bool m_margin = false;
  OdUInt16 m_value13 = 0;
  OdUInt16 m_flagsA = 0;
  OdUInt32 m_words[10] = {};
  OdGeVector2d m_padding;
  OdUInt16 m_flagsB = 0;
  OdInt32 m_lineSpacingType = 0;
  OdUInt32 m_color = 0;
};
typedef OdSmartPtr<OdDgTextStyleDataXAttribute> OdDgTextStyleDataXAttributePtr;

// The text field X-attribute keeps its bytes as they are.
class OdDgTextFieldXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgTextFieldXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x57050000;
  OdDgTextFieldXAttribute() { setClassValue(kHandlerId); }
  std::vector<OdUInt8> getTextFieldData() const { return m_data; }
  void setTextFieldData(const std::vector<OdUInt8>& data) { setData(data); }
};
typedef OdSmartPtr<OdDgTextFieldXAttribute> OdDgTextFieldXAttributePtr;

// The default text style of a drawing: a text style record, stored as its
// element record without the record's first 4 bytes.
class OdDgDefaultTextStyleXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDefaultTextStyleXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x586B0001;
  OdDgDefaultTextStyleXAttribute();
  ~OdDgDefaultTextStyleXAttribute() override;
  // Null when none; the record belongs to no database.
  OdSmartPtr<OdDgElement> getDefaultTextStyle() const;
  // Keeps a copy of the element's record as a new element;
  // OdError(eNotThatKindOfClass), with no style kept, when that is no text
  // style record; OdError(eNullObjectPointer) for null.
  void setDefaultTextStyle(const OdSmartPtr<OdDgElement>& style);
  // The style read from the bytes is made for `db`: it resolves its
  // parents and fonts in that drawing though it is in none of its tables.
  void readRawData(const OdBinaryData& data, OdDgDatabase* db) override;
  // One with neither a style nor stored bytes writes nothing: `data`
  // stays as it was.
  void writeRawData(OdBinaryData& data) const override;

protected:
  // Data that make no text style record leave the style as it was.
  void dataChanged() override;

private:
  OdSmartPtr<OdDgElement> m_style;
};
typedef OdSmartPtr<OdDgDefaultTextStyleXAttribute> OdDgDefaultTextStyleXAttributePtr;

// Geometry-cache actions: the steps of a cached drawing (set traits, text,
// by-level or gradient data, geometry). Each action carries a modified mark
// (set in a new action, cleared when the cache reader fills one) and, for
// the kinds here, presence words whose bits say which optional values
// count: clearing a bit keeps the value, and a value setter sets its bit.
// Setters mark the action modified.
#pragma once

#include <utility>

#include "DgExtensionBase.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdString.h"

class OdDgGeometryCacheAction : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgGeometryCacheAction);

public:
  // The kind's type code in the cache.
  OdUInt32 getTypeCode() const { return m_classValue; }
  bool isModified() const { return m_modified; }
  void setModified(bool modified) { m_modified = modified; }

protected:
  void mark() { m_modified = true; }
  static bool bitOf(OdUInt32 word, int n) { return ((word >> n) & 1u) != 0; }
  static void setBitOf(OdUInt32& word, int n, bool on) { word = on ? (word | (1u << n)) : (word & ~(1u << n)); }
  bool m_modified = true;
};

// A line-style modifier block: its own flag word and values, and the scale.
struct OdDgLineStyleModifiers
{
  OdUInt32 flags = 0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  double dashScale = 1.0;
  double gapScale = 1.0;
  double shift = 0.0;
};

// Type 28: presence word bits 6-15 guard fill type, colour index, fill
// colour, line weight, line style, transparency, face number, material,
// true colour and line-style modifiers; bits 0-5 are reserved.
class OdDgSetTraitsDataGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgSetTraitsDataGeometryCacheAction);

public:
  OdDgSetTraitsDataGeometryCacheAction() { setClassValue(28); }
  OdUInt16 getPresenceWord() const { return static_cast<OdUInt16>(m_presence); }

#define DG_TRAITS_VALUE(Name, Type, Bit)                                                           \
  bool has##Name() const { return bitOf(m_presence, Bit); }                                        \
  void setHas##Name(bool on)                                                                       \
  {                                                                                                \
    setBitOf(m_presence, Bit, on);                                                                 \
    mark();                                                                                        \
  }                                                                                                \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(Type value)                                                                       \
  {                                                                                                \
    setHas##Name(true);                                                                            \
    m_##Name = value;                                                                              \
  }
  DG_TRAITS_VALUE(FillType, OdUInt32, 6)
  DG_TRAITS_VALUE(ColorIndex, OdUInt32, 7)
  DG_TRAITS_VALUE(FillColor, OdUInt32, 8)
  DG_TRAITS_VALUE(LineWeight, OdUInt32, 9)
  DG_TRAITS_VALUE(LineStyle, OdInt32, 10)
  DG_TRAITS_VALUE(Transparency, double, 11)
  DG_TRAITS_VALUE(FaceNumber, OdUInt32, 12)
  DG_TRAITS_VALUE(Material, OdUInt64, 13)
  DG_TRAITS_VALUE(TrueColor, OdUInt32, 14)
#undef DG_TRAITS_VALUE
  bool hasLineStyleModifiers() const { return bitOf(m_presence, 15); }
  void setHasLineStyleModifiers(bool on)
  {
    setBitOf(m_presence, 15, on);
    mark();
  }
  void getLineStyleModifiers(OdDgLineStyleModifiers& out) const { out = m_modifiers; }
  void setLineStyleModifiers(const OdDgLineStyleModifiers& modifiers)
  {
    setHasLineStyleModifiers(true);
    m_modifiers = modifiers;
  }
  double getLineStyleScale() const { return m_scale; }
  void setLineStyleScale(double scale)
  {
    m_scale = scale;
    mark();
  }

private:
  OdUInt32 m_presence = 0;
  OdUInt32 m_FillType = 0;
  OdUInt32 m_ColorIndex = 0;
  OdUInt32 m_FillColor = 0;
  OdUInt32 m_LineWeight = 0;
  OdInt32 m_LineStyle = 0;
  double m_Transparency = 0.0;
  OdUInt32 m_FaceNumber = 0;
  OdUInt64 m_Material = ~OdUInt64(0);
  OdUInt32 m_TrueColor = 0;
  OdDgLineStyleModifiers m_modifiers;
  double m_scale = 1.0;
};

// Type 40: a content word (bit 0 gradient statement, bit 1 by-level data)
// and a by-level word (bit 0 colour, 1 fill colour, 2 line style, 3 line
// weight follow the level).
class OdDgByLevelOrGradientDataGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgByLevelOrGradientDataGeometryCacheAction);

public:
  OdDgByLevelOrGradientDataGeometryCacheAction() { setClassValue(40); }
#define DG_WORD_FLAG(Get, Set, Word, Bit)                                                          \
  bool Get() const { return bitOf(Word, Bit); }                                                    \
  void Set(bool on)                                                                                \
  {                                                                                                \
    setBitOf(Word, Bit, on);                                                                       \
    mark();                                                                                        \
  }
  DG_WORD_FLAG(hasGradientStatement, setHasGradientStatement, m_content, 0)
  DG_WORD_FLAG(hasByLevelData, setHasByLevelData, m_content, 1)
  DG_WORD_FLAG(isColorByLevel, setColorByLevel, m_byLevel, 0)
  DG_WORD_FLAG(isFillColorByLevel, setFillColorByLevel, m_byLevel, 1)
  DG_WORD_FLAG(isLineStyleByLevel, setLineStyleByLevel, m_byLevel, 2)
  DG_WORD_FLAG(isLineWeightByLevel, setLineWeightByLevel, m_byLevel, 3)
  OdUInt32 getByLevelWord() const { return m_byLevel; }
  bool getNoGradient() const { return m_noGradient; }
  // Setting the flag also says that the action carries a gradient statement.
  void setNoGradient(bool on)
  {
    m_noGradient = on;
    if (on)
      setBitOf(m_content, 0, true);
    mark();
  }

private:
  OdUInt32 m_content = 0;
  OdUInt32 m_byLevel = 0;
  bool m_noGradient = false;
};

// Type 37: the text with its position, rotation, size, word and font, a
// text flag word and a presence word over the optional values.
class OdDgTextGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgTextGeometryCacheAction);

public:
  OdDgTextGeometryCacheAction() { setClassValue(37); }
#define DG_TEXT_FIXED(Name, Type)                                                                  \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(const Type& value)                                                                \
  {                                                                                                \
    m_##Name = value;                                                                              \
    mark();                                                                                        \
  }
  DG_TEXT_FIXED(Text, OdString)
  DG_TEXT_FIXED(Position, OdGePoint3d)
  DG_TEXT_FIXED(Rotation, OdGeQuaternion)
  DG_TEXT_FIXED(Width, double)
  DG_TEXT_FIXED(Height, double)
  DG_TEXT_FIXED(TextWord, OdUInt32)
  DG_TEXT_FIXED(FontNumber, OdUInt32)
  DG_TEXT_FIXED(TextFlags, OdUInt32)
#undef DG_TEXT_FIXED
  OdUInt32 getPresenceWord() const { return m_presence; }

#define DG_TEXT_OPTIONAL(Name, Type, Bit)                                                          \
  bool has##Name() const { return bitOf(m_presence, Bit); }                                        \
  void setHas##Name(bool on)                                                                       \
  {                                                                                                \
    setBitOf(m_presence, Bit, on);                                                                 \
    mark();                                                                                        \
  }                                                                                                \
  Type get##Name() const { return m_##Name; }                                                      \
  void set##Name(const Type& value)                                                                \
  {                                                                                                \
    setHas##Name(true);                                                                            \
    m_##Name = value;                                                                              \
  }
  DG_TEXT_OPTIONAL(SecondFontNumber, OdUInt32, 15)
  DG_TEXT_OPTIONAL(ScriptScale, double, 14)
  DG_TEXT_OPTIONAL(SlantAngle, double, 16)
  DG_TEXT_OPTIONAL(LineWeight, OdUInt32, 19)
  DG_TEXT_OPTIONAL(UnderlineValue1, OdUInt32, 0)
  DG_TEXT_OPTIONAL(UnderlineValue2, OdUInt32, 1)
  DG_TEXT_OPTIONAL(UnderlineValue3, OdUInt32, 2)
  DG_TEXT_OPTIONAL(UnderlineOffset, double, 3)
  DG_TEXT_OPTIONAL(OverlineValue1, OdUInt32, 4)
  DG_TEXT_OPTIONAL(OverlineValue2, OdUInt32, 5)
  DG_TEXT_OPTIONAL(OverlineValue3, OdUInt32, 6)
  DG_TEXT_OPTIONAL(OverlineOffset, double, 7)
  DG_TEXT_OPTIONAL(BackgroundValue2, OdUInt32, 9)
  DG_TEXT_OPTIONAL(BackgroundValue1, OdUInt32, 8)
  DG_TEXT_OPTIONAL(BackgroundValue3, OdUInt32, 10)
  DG_TEXT_OPTIONAL(BackgroundValue4, OdUInt32, 11)
  typedef std::pair<double, double> DoublePair;
  DG_TEXT_OPTIONAL(BackgroundMargins, DoublePair, 12)
  DG_TEXT_OPTIONAL(ValuePair, DoublePair, 18)
  DG_TEXT_OPTIONAL(ScriptKind, bool, 13)
#undef DG_TEXT_OPTIONAL

#define DG_TEXT_FLAG(Name, Bit)                                                                    \
  bool get##Name() const { return bitOf(m_TextFlags, Bit); }                                       \
  void set##Name(bool on)                                                                          \
  {                                                                                                \
    setBitOf(m_TextFlags, Bit, on);                                                                \
    mark();                                                                                        \
  }
  DG_TEXT_FLAG(BackgroundFlag, 0)
  DG_TEXT_FLAG(UnderlineFlag, 1)
  DG_TEXT_FLAG(UnderlineSymbologyFlag, 2)
  DG_TEXT_FLAG(OverlineFlag, 3)
  DG_TEXT_FLAG(OverlineSymbologyFlag, 4)
  DG_TEXT_FLAG(BoldFlag, 5)
  DG_TEXT_FLAG(ItalicFlag, 6)
  DG_TEXT_FLAG(ScriptFlag, 7)
  DG_TEXT_FLAG(TextFlag8, 8)
  DG_TEXT_FLAG(TextFlag9, 9)
  DG_TEXT_FLAG(VerticalFlag, 10)
#undef DG_TEXT_FLAG
#undef DG_WORD_FLAG

private:
  OdString m_Text;
  OdGePoint3d m_Position;
  OdGeQuaternion m_Rotation;
  double m_Width = 0.0;
  double m_Height = 0.0;
  OdUInt32 m_TextWord = 0;
  OdUInt32 m_FontNumber = 0;
  OdUInt32 m_TextFlags = 0;
  OdUInt32 m_presence = 0;
  OdUInt32 m_SecondFontNumber = 0;
  double m_ScriptScale = 0.0;
  double m_SlantAngle = 0.0;
  OdUInt32 m_LineWeight = 0;
  OdUInt32 m_UnderlineValue1 = 0, m_UnderlineValue2 = 0, m_UnderlineValue3 = 0;
  double m_UnderlineOffset = 0.0;
  OdUInt32 m_OverlineValue1 = 0, m_OverlineValue2 = 0, m_OverlineValue3 = 0;
  double m_OverlineOffset = 0.0;
  OdUInt32 m_BackgroundValue1 = 0, m_BackgroundValue2 = 0, m_BackgroundValue3 = 0, m_BackgroundValue4 = 0;
  DoublePair m_BackgroundMargins{0.0, 0.0};
  DoublePair m_ValuePair{0.0, 0.0};
  bool m_ScriptKind = false;
};

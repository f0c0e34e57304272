// Geometry-cache actions: the steps of a cached drawing (set traits, text,
// by-level or gradient data, geometry). Each action carries a modified mark
// (set in a new action, cleared when the cache reader fills one) and, for
// the kinds here, presence words whose bits say which optional values
// count: clearing a bit keeps the value, and a value setter sets its bit.
// Setters mark the action modified.
//
// In the cache each action is one record: a 16-bit type code, a 32-bit
// size that counts itself and the payload, then the payload. Kinds that
// read their payload keep it as read only when it does not parse (the raw
// form, written back byte for byte); structural kinds and kinds read by
// no class here always keep it as they got it.
#pragma once

#include <utility>
#include <vector>

#include "DgExtensionBase.h"
#include "DgGradientFill.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdString.h"

class OdByteReader;

class OdDgGeometryCacheAction : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgGeometryCacheAction);

public:
  // The kind's type code in the cache.
  OdUInt32 getTypeCode() const { return m_classValue; }
  OdUInt32 getType() const { return m_classValue; }
  bool isModified() const { return m_modified; }
  void setModified(bool modified) { m_modified = modified; }
  // Takes one record's payload; answers the raw flag: true when the kind
  // reads its payload and this one did not read (short, or values the
  // kind does not accept). Its fields are then the kind's defaults.
  bool setData(const std::vector<OdUInt8>& payload);
  bool isRawData() const { return m_raw; }
  // The payload as it was given.
  const std::vector<OdUInt8>& getRawPayload() const { return m_payload; }
  // Multiplies the distances the kind holds by `factor` (the element was
  // scaled); the modified mark stays.
  virtual void scaleBy(double) {}

protected:
  // Kinds that read their payload answer true and read it in
  // readPayload, which throws OdError for bytes it cannot take.
  virtual bool parsesPayload() const { return false; }
  virtual void readPayload(OdByteReader&) {}
  // Back to the kind's defaults, before a read and after a failed one.
  virtual void resetFields() {}
  static void scaleTranslation(OdGeMatrix3d& m, double factor)
  {
    for (int row = 0; row < 3; ++row)
      m[row][3] *= factor;
  }

  void mark() { m_modified = true; }
  static bool bitOf(OdUInt32 word, int n) { return ((word >> n) & 1u) != 0; }
  static void setBitOf(OdUInt32& word, int n, bool on) { word = on ? (word | (1u << n)) : (word & ~(1u << n)); }
  bool m_modified = true;
  bool m_raw = false;
  std::vector<OdUInt8> m_payload;
};
typedef OdSmartPtr<OdDgGeometryCacheAction> OdDgGeometryCacheActionPtr;

// A new action of the kind with that type code, with the kind's defaults;
// a proxy that keeps the code for codes no kind has.
OdDgGeometryCacheActionPtr createGeometryCacheAction(OdUInt16 type);

// Kinds no class reads: the code they were read with and their bytes.
class OdDgProxyGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgProxyGeometryCacheAction);

public:
  void setType(OdUInt32 type) { m_classValue = type; }
};

// Types 1, 9 (3D) and 2, 10 (2D): a run of vertices; polygons lead with a
// filled byte, 2D runs carry a depth (the display priority of what is made
// of them) before the count.
template <class Point> struct OdDgCacheVertexRun
{
  std::vector<Point> points;
  OdUInt8 filled = 1;
  double depth = 0.0;
  void read(OdByteReader& r, bool polygon, bool twoD);
  void scale(double factor)
  {
    for (Point& p : points)
      p.scaleBy(factor);
  }
};

#define DG_CACHE_VERTEX_ACTION(Name, Code, Point, Polygon, TwoD)                                   \
  class Name : public OdDgGeometryCacheAction                                                      \
  {                                                                                                \
    RX_DECLARE_MEMBERS(Name);                                                                      \
                                                                                                   \
  public:                                                                                          \
    Name() { setClassValue(Code); }                                                                \
    OdUInt32 getVertexCount() const { return static_cast<OdUInt32>(m_run.points.size()); }        \
    Point getVertexAt(OdUInt32 i) const { return i < m_run.points.size() ? m_run.points[i] : Point(); } \
    void addVertex(const Point& p)                                                                 \
    {                                                                                              \
      m_run.points.push_back(p);                                                                   \
      mark();                                                                                      \
    }                                                                                              \
    bool getFilledFlag() const { return m_run.filled != 0; }                                       \
    double getDepth() const { return m_run.depth; }                                                \
    void scaleBy(double factor) override { m_run.scale(factor); }                                  \
                                                                                                   \
  protected:                                                                                       \
    bool parsesPayload() const override { return true; }                                           \
    void readPayload(OdByteReader& r) override { m_run.read(r, Polygon, TwoD); }                   \
    void resetFields() override { m_run = OdDgCacheVertexRun<Point>(); }                           \
                                                                                                   \
  private:                                                                                         \
    OdDgCacheVertexRun<Point> m_run;                                                               \
  };
DG_CACHE_VERTEX_ACTION(OdDgPolyline3dGeometryCacheAction, 1, OdGePoint3d, false, false)
DG_CACHE_VERTEX_ACTION(OdDgPolyline2dGeometryCacheAction, 2, OdGePoint2d, false, true)
DG_CACHE_VERTEX_ACTION(OdDgPolygon3dGeometryCacheAction, 9, OdGePoint3d, true, false)
DG_CACHE_VERTEX_ACTION(OdDgPolygon2dGeometryCacheAction, 10, OdGePoint2d, true, true)
#undef DG_CACHE_VERTEX_ACTION

// Type 13: a matrix the geometry after it is placed by, up to its pop
// (type 14, which holds nothing).
class OdDgPushTransformGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgPushTransformGeometryCacheAction);

public:
  OdDgPushTransformGeometryCacheAction() { setClassValue(13); }
  OdGeMatrix3d getTransform() const { return m_transform; }
  void setTransform(const OdGeMatrix3d& m)
  {
    m_transform = m;
    mark();
  }
  void scaleBy(double factor) override { scaleTranslation(m_transform, factor); }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override { m_transform = OdGeMatrix3d(); }

private:
  OdGeMatrix3d m_transform;
};

// Type 34: where the cache of another element (named by a dependency
// linkage of the element) is placed: a whole matrix (a payload of exactly
// 100 bytes), or an origin with an optional rotation.
class OdDgOriginAndRotationGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgOriginAndRotationGeometryCacheAction);

public:
  OdDgOriginAndRotationGeometryCacheAction() { setClassValue(34); }
  OdGePoint3d getOrigin() const { return m_origin; }
  bool hasRotation() const { return m_hasRotation; }
  // w, x, y, z.
  void getRotation(double q[4]) const
  {
    for (int i = 0; i < 4; ++i)
      q[i] = m_rotation[i];
  }
  bool hasTransform() const { return m_hasTransform; }
  OdGeMatrix3d getTransform() const { return m_transform; }
  // The placement: the matrix, or the move to the origin after the
  // rotation whose rows the quaternion gives.
  OdGeMatrix3d placement() const;
  void scaleBy(double factor) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override;

private:
  OdUInt32 m_lead = 0;
  OdGePoint3d m_origin;
  double m_rotation[4] = {1.0, 0.0, 0.0, 0.0};
  OdGeMatrix3d m_transform;
  bool m_hasRotation = false;
  bool m_hasTransform = false;
};

// Type 41: the start of a section of further data; in its integer form
// (value kind 8) the value is the level of the elements that follow.
class OdDgExtraDataSectionBeginGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgExtraDataSectionBeginGeometryCacheAction);

public:
  OdDgExtraDataSectionBeginGeometryCacheAction() { setClassValue(41); }
  bool isIntegerForm() const { return !m_dataForm; }
  OdUInt32 getIntegerValue() const { return m_value; }
  OdUInt16 getValueKind() const { return m_kind; }
  OdUInt32 getSectionLength() const { return m_sectionLength; }
  const std::vector<OdUInt8>& getDataBlock() const { return m_block; }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override;

private:
  bool m_dataForm = false;
  OdUInt32 m_sectionLength = 0;
  OdUInt32 m_tag = 0x59190000;
  OdUInt16 m_kind = 8;
  OdUInt32 m_value = 0;
  std::vector<OdUInt8> m_block;
};

// Type 24: a boundary-representation body with its placement, a flag word
// (bit 0 solid, else surface) and a further value (the body's scale).
class OdDgBrepGeometryCacheAction : public OdDgGeometryCacheAction
{
  RX_DECLARE_MEMBERS(OdDgBrepGeometryCacheAction);

public:
  OdDgBrepGeometryCacheAction() { setClassValue(24); }
  OdGeMatrix3d getTransformation() const { return m_transform; }
  const std::vector<OdUInt8>& getBrepData() const { return m_body; }
  bool isSolid() const { return (m_flags & 1u) != 0; }
  OdUInt32 getFlags() const { return m_flags; }
  double getTrailingValue() const { return m_trailing; }
  void scaleBy(double factor) override { scaleTranslation(m_transform, factor); }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override
  {
    m_transform = OdGeMatrix3d();
    m_body.clear();
  }

private:
  OdGeMatrix3d m_transform;
  OdUInt32 m_flags = 0;
  std::vector<OdUInt8> m_body;
  double m_trailing = 0.0;
};

// A line-style modifier block: its own flag word and values, and the scale.
struct OdDgLineStyleModifiers
{
  OdUInt32 flags = 0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  double dashScale = 1.0;
  double gapScale = 1.0;
  // The distance phase (flag 0x20) and the fraction phase (flag 0x40).
  double shift = 0.0;
  double fraction = 0.0;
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

  // The distance phase, and the widths when they are true widths.
  void scaleBy(double factor) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override;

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

  // The gradient of a gradient statement that does not switch gradients
  // off.
  const OdDgGradientFill& getGradient() const { return m_gradient; }

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override
  {
    m_content = 0;
    m_byLevel = 0;
  }

private:
  OdUInt32 m_content = 0;
  OdUInt32 m_byLevel = 0;
  bool m_noGradient = false;
  OdDgGradientFill m_gradient;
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
  void scaleBy(double factor) override;

protected:
  bool parsesPayload() const override { return true; }
  void readPayload(OdByteReader& r) override;
  void resetFields() override;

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

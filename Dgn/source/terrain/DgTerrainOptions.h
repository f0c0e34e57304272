// The display options of a terrain element: one small reference-counted
// object per kind of terrain feature (triangles, points, flow arrows,
// contours, source lines), each saying whether its feature is drawn, with
// which level, colour, line style, line weight and transparency, and what
// its kind adds (symbols, labels, contour intervals). Every kind has an
// abstract interface registered under its own name and one implementation;
// the terrain element keeps one option of each kind for its whole life and
// takes new values only by copying them (copyOptionsFrom).
#pragma once

#include "extensions/DgExtensionBase.h"
#include "OdError.h"
#include "OdGeScale3d.h"
#include "OdRxObjectImpl.h"
#include "OdString.h"
#include "OdSmartPtr.h"

class OdDgTerrainOptions;
typedef OdSmartPtr<OdDgTerrainOptions> OdDgTerrainOptionsPtr;

// The option codes, the value of getType.
enum OdDgTerrainOptionCode : OdUInt32
{
#define DG_TERRAIN_OPTION(Code, Kind, Group) kOdDgTerrainOption##Kind = Code,
#include "terrain/DgTerrainOptionKinds.def"
#undef DG_TERRAIN_OPTION
  kOdDgTerrainOptionCount = 14
};

class OdDgTerrainOptions : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgTerrainOptions);

public:
  virtual OdUInt32 getType() const = 0;
  virtual OdUInt32 getLevelEntryId() const = 0;
  virtual void setLevelEntryId(OdUInt32 id) = 0;
  virtual OdUInt32 getColorIndex() const = 0;
  virtual void setColorIndex(OdUInt32 index) = 0;
  virtual OdInt32 getLineStyleEntryId() const = 0;
  virtual void setLineStyleEntryId(OdInt32 id) = 0;
  virtual OdUInt32 getLineWeight() const = 0;
  virtual void setLineWeight(OdUInt32 weight) = 0;
  // 0 opaque to 1 fully transparent; stored as given (the drawing clamps).
  virtual double getTransparency() const = 0;
  virtual void setTransparency(double transparency) = 0;
  virtual bool getDisplayOn() const = 0;
  virtual void setDisplayOn(bool on) = 0;
  // Takes every value of `source` when it is an option of the same code;
  // a source of another code (or none) changes nothing.
  virtual void copyOptionsFrom(const OdDgTerrainOptionsPtr& source) = 0;

  // Options are copied by copyOptionsFrom only: the generic copy fails
  // with eNotApplicable.
  void copyFrom(const OdRxObject* source) override;
};

// The own settings of each group: F(Type, Argument, Name, Default). The
// accessors are getName (by value) and setName (Argument).
#define DG_TERRAIN_TRIANGLE_FIELDS(F)                                                                                  \
  F(OdUInt64, OdUInt64, MaterialHandle, 0)                                                                             \
  F(OdUInt32, OdUInt32, DisplayStyleEntryId, 0)
#define DG_TERRAIN_POINT_FIELDS(F)                                                                                     \
  F(bool, bool, DisplayText, false)                                                                                    \
  F(OdGeScale3d, const OdGeScale3d&, Scale, OdGeScale3d(1.0, 1.0, 1.0))                                                \
  F(OdUInt32, OdUInt32, DisplayKind, 0)                                                                                \
  F(OdUInt32, const OdUInt32&, Character, 0)                                                                           \
  F(OdUInt32, OdUInt32, TextStyleEntryId, 0)                                                                           \
  F(OdString, const OdString&, CellName, OdString())                                                                   \
  F(OdString, const OdString&, TextPrefix, OdString())                                                                 \
  F(OdString, const OdString&, TextSuffix, OdString())
#define DG_TERRAIN_LOW_POINT_FIELDS(F) F(double, double, MinimumDepth, 0.0)
#define DG_TERRAIN_FLOW_ARROW_FIELDS(F)                                                                                \
  F(OdGeScale3d, const OdGeScale3d&, Scale, OdGeScale3d(1.0, 1.0, 1.0))                                                \
  F(OdUInt32, OdUInt32, DisplayKind, 0)                                                                                \
  F(OdUInt32, const OdUInt32&, Character, 0)                                                                           \
  F(OdString, const OdString&, CellName, OdString())
// The smoothing factor sits between Smoothing and DisplayText; its setter
// tests its value, so it is written out by hand.
#define DG_TERRAIN_CONTOUR_HEAD_FIELDS(F)                                                                              \
  F(double, double, Interval, 1.0)                                                                                     \
  F(OdUInt32, const OdUInt32&, Smoothing, 0)
#define DG_TERRAIN_CONTOUR_TAIL_FIELDS(F)                                                                              \
  F(bool, bool, DisplayText, false)                                                                                    \
  F(double, double, TextInterval, 500.0)                                                                               \
  F(double, double, ContourReal1, 1.0)                                                                                 \
  F(OdUInt32, OdUInt32, TextStyleEntryId, 0)                                                                           \
  F(bool, bool, ContourFlag, false)                                                                                    \
  F(double, double, ContourReal2, 1.0)                                                                                 \
  F(OdUInt32, OdUInt32, TextPrecision, 2)                                                                              \
  F(OdUInt32, OdUInt32, DepressionColorIndex, 0xFFFFFFFFu)                                                             \
  F(OdInt32, OdInt32, DepressionLineStyleEntryId, 0x7FFFFFFF)                                                          \
  F(OdUInt32, OdUInt32, DepressionLineWeight, 0xFFFFFFFFu)
#define DG_TERRAIN_SOURCE_LINE_FIELDS(F)

#define DG_TERRAIN_PURE_ACCESSORS(Type, Arg, Name, Default)                                                            \
  virtual Type get##Name() const = 0;                                                                                  \
  virtual void set##Name(Arg value) = 0;
#define DG_TERRAIN_CONTOUR_FIELDS_PURE                                                                                 \
  DG_TERRAIN_CONTOUR_HEAD_FIELDS(DG_TERRAIN_PURE_ACCESSORS)                                                            \
  /* 1 to 10; OdError(eOutOfRange), with the factor kept, for any other. */                                            \
  virtual OdUInt32 getSmoothingFactor() const = 0;                                                                     \
  virtual void setSmoothingFactor(OdUInt32 factor) = 0;                                                                \
  DG_TERRAIN_CONTOUR_TAIL_FIELDS(DG_TERRAIN_PURE_ACCESSORS)

#define DG_TERRAIN_GROUP_PURE_Triangles DG_TERRAIN_TRIANGLE_FIELDS(DG_TERRAIN_PURE_ACCESSORS)
#define DG_TERRAIN_GROUP_PURE_Points DG_TERRAIN_POINT_FIELDS(DG_TERRAIN_PURE_ACCESSORS)
#define DG_TERRAIN_GROUP_PURE_LowPoints                                                                                \
  DG_TERRAIN_POINT_FIELDS(DG_TERRAIN_PURE_ACCESSORS) DG_TERRAIN_LOW_POINT_FIELDS(DG_TERRAIN_PURE_ACCESSORS)
#define DG_TERRAIN_GROUP_PURE_FlowArrows DG_TERRAIN_FLOW_ARROW_FIELDS(DG_TERRAIN_PURE_ACCESSORS)
#define DG_TERRAIN_GROUP_PURE_Contours DG_TERRAIN_CONTOUR_FIELDS_PURE
#define DG_TERRAIN_GROUP_PURE_SourceLines

// The fourteen kind interfaces.
#define DG_TERRAIN_OPTION(Code, Kind, Group)                                                                           \
  class OdDgTerrainOptions##Kind : public OdDgTerrainOptions                                                           \
  {                                                                                                                    \
    RX_DECLARE_MEMBERS(OdDgTerrainOptions##Kind);                                                                      \
                                                                                                                       \
  public:                                                                                                              \
    static constexpr OdUInt32 kCode = Code;                                                                            \
    DG_TERRAIN_GROUP_PURE_##Group                                                                                      \
  };                                                                                                                   \
  typedef OdSmartPtr<OdDgTerrainOptions##Kind> OdDgTerrainOptions##Kind##Ptr;
#include "terrain/DgTerrainOptionKinds.def"
#undef DG_TERRAIN_OPTION

// The six settings every option has, with their defaults.
class OdDgTerrainOptionsBaseImpl
{
public:
  virtual ~OdDgTerrainOptionsBaseImpl() {}
  OdUInt32 getLevelEntryId() const { return m_levelEntryId; }
  void setLevelEntryId(OdUInt32 id) { m_levelEntryId = id; }
  OdUInt32 getColorIndex() const { return m_colorIndex; }
  void setColorIndex(OdUInt32 index) { m_colorIndex = index; }
  OdInt32 getLineStyleEntryId() const { return m_lineStyleEntryId; }
  void setLineStyleEntryId(OdInt32 id) { m_lineStyleEntryId = id; }
  OdUInt32 getLineWeight() const { return m_lineWeight; }
  void setLineWeight(OdUInt32 weight) { m_lineWeight = weight; }
  double getTransparency() const { return m_transparency; }
  void setTransparency(double transparency) { m_transparency = transparency; }
  bool getDisplayOn() const { return m_displayOn; }
  void setDisplayOn(bool on) { m_displayOn = on; }

private:
  OdUInt32 m_levelEntryId = 64;
  OdUInt32 m_colorIndex = 0xFFFFFFFFu;
  OdInt32 m_lineStyleEntryId = 0x7FFFFFFF;
  OdUInt32 m_lineWeight = 0xFFFFFFFFu;
  double m_transparency = 0.0;
  bool m_displayOn = false;
};

// What every implementation shares: the code, the common settings member
// and the copy of the common settings.
template <class Kind>
class OdDgTerrainOptionsCommonImpl : public Kind
{
public:
  OdUInt32 getType() const override { return Kind::kCode; }
  OdUInt32 getLevelEntryId() const override { return m_base.getLevelEntryId(); }
  void setLevelEntryId(OdUInt32 id) override { m_base.setLevelEntryId(id); }
  OdUInt32 getColorIndex() const override { return m_base.getColorIndex(); }
  void setColorIndex(OdUInt32 index) override { m_base.setColorIndex(index); }
  OdInt32 getLineStyleEntryId() const override { return m_base.getLineStyleEntryId(); }
  void setLineStyleEntryId(OdInt32 id) override { m_base.setLineStyleEntryId(id); }
  OdUInt32 getLineWeight() const override { return m_base.getLineWeight(); }
  void setLineWeight(OdUInt32 weight) override { m_base.setLineWeight(weight); }
  double getTransparency() const override { return m_base.getTransparency(); }
  void setTransparency(double transparency) override { m_base.setTransparency(transparency); }
  bool getDisplayOn() const override { return m_base.getDisplayOn(); }
  void setDisplayOn(bool on) override { m_base.setDisplayOn(on); }

  void copyOptionsFrom(const OdDgTerrainOptionsPtr& source) override
  {
    if (source.isNull() || source->getType() != Kind::kCode)
      return;
    // The kind interface is taken first (and held to the end), so a
    // source of the right code but another class copies nothing.
    const Kind* kind = dynamic_cast<const Kind*>(source.get());
    if (!kind)
      return;
    m_base.setLevelEntryId(source->getLevelEntryId());
    m_base.setColorIndex(source->getColorIndex());
    m_base.setLineStyleEntryId(source->getLineStyleEntryId());
    m_base.setLineWeight(source->getLineWeight());
    m_base.setTransparency(source->getTransparency());
    m_base.setDisplayOn(source->getDisplayOn());
    copyOwnFrom(*kind);
  }

protected:
  // The kind's own fields, stored directly (no setter test).
  virtual void copyOwnFrom(const Kind& source) { (void)source; }
  OdDgTerrainOptionsBaseImpl m_base;
};

#define DG_TERRAIN_FIELD_MEMBER(Type, Arg, Name, Default) Type m_##Name = Default;
#define DG_TERRAIN_FIELD_ACCESSORS(Type, Arg, Name, Default)                                                           \
  Type get##Name() const override { return m_##Name; }                                                                 \
  void set##Name(Arg value) override { m_##Name = value; }
#define DG_TERRAIN_FIELD_COPY(Type, Arg, Name, Default) m_##Name = source.get##Name();

#define DG_TERRAIN_GROUP_IMPL(Fields)                                                                                  \
public:                                                                                                                \
  Fields(DG_TERRAIN_FIELD_ACCESSORS)                                                                                   \
                                                                                                                       \
protected:                                                                                                             \
  void copyOwnFrom(const Kind& source) override { Fields(DG_TERRAIN_FIELD_COPY) }                                      \
                                                                                                                       \
private:                                                                                                               \
  Fields(DG_TERRAIN_FIELD_MEMBER)

#define DG_TERRAIN_LOW_POINT_ALL_FIELDS(F) DG_TERRAIN_POINT_FIELDS(F) DG_TERRAIN_LOW_POINT_FIELDS(F)
#define DG_TERRAIN_CONTOUR_PLAIN_FIELDS(F) DG_TERRAIN_CONTOUR_HEAD_FIELDS(F) DG_TERRAIN_CONTOUR_TAIL_FIELDS(F)

template <class Kind>
class OdDgTerrainOptionsTrianglesGroupImpl : public OdDgTerrainOptionsCommonImpl<Kind>
{
public:
  // Triangles are drawn by default.
  OdDgTerrainOptionsTrianglesGroupImpl() { this->m_base.setDisplayOn(true); }
  DG_TERRAIN_GROUP_IMPL(DG_TERRAIN_TRIANGLE_FIELDS)
};

template <class Kind>
class OdDgTerrainOptionsPointsGroupImpl : public OdDgTerrainOptionsCommonImpl<Kind>
{
  DG_TERRAIN_GROUP_IMPL(DG_TERRAIN_POINT_FIELDS)
};

template <class Kind>
class OdDgTerrainOptionsLowPointsGroupImpl : public OdDgTerrainOptionsCommonImpl<Kind>
{
  DG_TERRAIN_GROUP_IMPL(DG_TERRAIN_LOW_POINT_ALL_FIELDS)
};

template <class Kind>
class OdDgTerrainOptionsFlowArrowsGroupImpl : public OdDgTerrainOptionsCommonImpl<Kind>
{
  DG_TERRAIN_GROUP_IMPL(DG_TERRAIN_FLOW_ARROW_FIELDS)
};

// Minor contours start with colour index 2, major contours with 3.
template <class Kind>
class OdDgTerrainOptionsContoursGroupImpl : public OdDgTerrainOptionsCommonImpl<Kind>
{
public:
  OdDgTerrainOptionsContoursGroupImpl()
  {
    this->m_base.setColorIndex(Kind::kCode == kOdDgTerrainOptionMinorContour ? 2u : 3u);
  }
  OdUInt32 getSmoothingFactor() const override { return m_SmoothingFactor; }
  void setSmoothingFactor(OdUInt32 factor) override
  {
    if (factor < 1 || factor > 10)
      throw OdError(eOutOfRange);
    m_SmoothingFactor = factor;
  }
  DG_TERRAIN_CONTOUR_HEAD_FIELDS(DG_TERRAIN_FIELD_ACCESSORS)
  DG_TERRAIN_CONTOUR_TAIL_FIELDS(DG_TERRAIN_FIELD_ACCESSORS)

protected:
  void copyOwnFrom(const Kind& source) override
  {
    DG_TERRAIN_CONTOUR_HEAD_FIELDS(DG_TERRAIN_FIELD_COPY)
    m_SmoothingFactor = source.getSmoothingFactor();
    DG_TERRAIN_CONTOUR_TAIL_FIELDS(DG_TERRAIN_FIELD_COPY)
  }

private:
  DG_TERRAIN_CONTOUR_HEAD_FIELDS(DG_TERRAIN_FIELD_MEMBER)
  OdUInt32 m_SmoothingFactor = 5;
  DG_TERRAIN_CONTOUR_TAIL_FIELDS(DG_TERRAIN_FIELD_MEMBER)
};

template <class Kind>
class OdDgTerrainOptionsSourceLinesGroupImpl : public OdDgTerrainOptionsCommonImpl<Kind>
{
};

// The fourteen implementations.
#define DG_TERRAIN_OPTION(Code, Kind, Group)                                                                           \
  class OdDgTerrainOptions##Kind##Impl : public OdDgTerrainOptions##Group##GroupImpl<OdDgTerrainOptions##Kind>         \
  {                                                                                                                    \
  };
#include "terrain/DgTerrainOptionKinds.def"
#undef DG_TERRAIN_OPTION

// A new option of `code` (1 to 14) with the defaults of its kind and one
// reference; an empty pointer for any other code. The kinds need not be
// registered.
OdDgTerrainOptionsPtr createTerrainOptions(OdUInt32 code);

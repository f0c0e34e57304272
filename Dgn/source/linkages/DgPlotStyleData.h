// One print-style override entry: what a print style replaces in the
// symbology of the element being drawn (colour, line weight, line style).
// Whoever prints keeps a stack of them on the print-style drawing context;
// the top entry is the one in force.
#pragma once

#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgDatabase;

class OdDgPlotStyleData
{
public:
  // Colour kinds: an index of the database's colour table, or RGB with
  // red in the low byte; any other kind names no colour of its own.
  enum ColorKind : OdUInt8
  {
    kColorIndex = 0,
    kColorRgb = 1,
    kColorOther = 2
  };

  bool hasColorOverride() const { return m_hasColor; }
  void setColorOverride(OdUInt8 kind, OdUInt32 value)
  {
    m_hasColor = true;
    m_colorKind = kind;
    m_colorValue = value;
  }
  void clearColorOverride() { m_hasColor = false; }
  OdUInt8 getColorKind() const { return m_colorKind; }
  OdUInt32 getColorValue() const { return m_colorValue; }
  // An index or RGB colour as an entity colour; false for any other kind.
  bool resolveColor(const OdDgDatabase* database, OdCmEntityColor& out) const;

  // The weight override: a kind and a weight; a non-zero kind means the
  // entry has no weight of its own and the drawing decides.
  bool hasOverride8() const { return m_hasWeight; }
  void setOverride8(OdUInt32 kind, OdInt32 weight)
  {
    m_hasWeight = true;
    m_weightKind = kind;
    m_weight = weight;
  }
  void clearOverride8() { m_hasWeight = false; }
  void getOverride8Value(OdUInt32& kind, OdInt32& weight) const
  {
    kind = m_weightKind;
    weight = m_weight;
  }

  // The line style override: a line style entry id.
  bool hasOverride9() const { return m_hasLineStyle; }
  void setOverride9(OdInt32 entryId)
  {
    m_hasLineStyle = true;
    m_lineStyle = entryId;
  }
  void clearOverride9() { m_hasLineStyle = false; }
  // The entry id as set, whether the database knows it or not.
  OdInt32 getOverride9Value() const { return m_lineStyle; }
  // The entry id when the database's line style table knows it (the
  // standard styles 0 to 7 always); false otherwise.
  bool resolveLineStyle(OdDgDatabase* database, OdInt32& entryId) const;

  // The transparency override: a percentage (0 opaque, 100 clear).
  bool hasTransparencyOverride() const { return m_hasTransparency; }
  void setTransparencyOverride(double percent)
  {
    m_hasTransparency = true;
    m_transparency = percent;
  }
  void clearTransparencyOverride() { m_hasTransparency = false; }
  double getTransparencyOverride() const { return m_transparency; }

  // The display priority override: a plot orders the element by this
  // priority instead of its own. It orders, it changes nothing drawn, so it
  // does not count against isTrivial.
  bool hasPriorityOverride() const { return m_hasPriority; }
  void setHasPriorityOverride(bool on) { m_hasPriority = on; }
  OdInt32 getPriority() const { return m_priority; }
  void setPriority(OdInt32 priority)
  {
    m_hasPriority = true;
    m_priority = priority;
  }

  // The fill colour override: an index or RGB colour of its own (kinds as
  // above), or kFillGray: the fill keeps its own colour turned to its grey
  // level.
  static constexpr OdUInt8 kFillGray = 2;
  bool hasGrayOverride() const { return m_hasFillColor; }
  void setGrayOverride(OdUInt8 kind, OdUInt32 value = 0)
  {
    m_hasFillColor = true;
    m_fillColorKind = kind;
    m_fillColorValue = value;
  }
  void clearGrayOverride() { m_hasFillColor = false; }
  OdUInt8 getFillColorKind() const { return m_fillColorKind; }
  OdUInt32 getFillColorValue() const { return m_fillColorValue; }
  // The fill colour the override gives: its index colour (through the
  // database's colour table) or RGB colour, both replacing `color`; or, for
  // kFillGray, `color` itself (RGB, or an index of the database's colour
  // table) as the grey of its brightness: 30 % red, 59 % green, 11 % blue.
  // False, `color` unchanged, without an override, for another kind, or
  // for a colour with no value of its own (by level, by block and such).
  bool resolveFillColor(OdCmEntityColor& color, const OdDgDatabase* database) const;

  // The fill switch: printed areas are filled.
  bool getFillFlag() const { return m_fill; }
  void setFillFlag(bool on) { m_fill = on; }

  // The text substitution: every text printed reads this instead.
  bool hasTextOverride() const { return m_hasText; }
  const OdString& getTextOverride() const { return m_text; }
  void setTextOverride(const OdString& text)
  {
    m_hasText = true;
    m_text = text;
  }
  void clearTextOverride()
  {
    m_hasText = false;
    m_text = OdString();
  }

  // Overrides nothing at all.
  bool isTrivial() const
  {
    return !m_hasColor && !m_hasFillColor && !m_hasWeight && !m_hasLineStyle && !m_hasTransparency && !m_fill &&
           !m_hasText;
  }

private:
  bool m_hasColor = false;
  OdUInt8 m_colorKind = kColorIndex;
  OdUInt32 m_colorValue = 0;
  bool m_hasFillColor = false;
  OdUInt8 m_fillColorKind = kColorIndex;
  OdUInt32 m_fillColorValue = 0;
  bool m_hasWeight = false;
  OdUInt32 m_weightKind = 0;
  OdInt32 m_weight = 0;
  bool m_hasLineStyle = false;
  OdInt32 m_lineStyle = 0;
  bool m_hasTransparency = false;
  double m_transparency = 0.0;
  bool m_hasPriority = false;
  OdInt32 m_priority = 0;
  bool m_fill = false;
  bool m_hasText = false;
  OdString m_text;
};

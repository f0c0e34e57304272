// Print-style overrides: what a pen table replaces in the symbology of the
// element being printed. Thirteen switches, each with its value; a value
// means something only while its switch is on. Whoever prints keeps a
// stack of them on the print-style drawing context; the top entry is the
// one in force.
#pragma once

#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgDatabase;

// A colour of a print style: kind 0 a DGN colour index, 1 a true colour
// (red in bits 0 to 7, green 8 to 15, blue 16 to 23), 2 the grey of the
// element's own colour.
struct OdDgPlotStyleColor
{
  OdInt32 kind = 0;
  OdInt32 index = 0;
  OdUInt32 rgb = 0;
};

// A weight of a print style: kind 0 a DGN line weight number, 1 a width in
// millimetres, 2 a width in inches.
struct OdDgPlotStyleWeight
{
  OdInt32 kind = 0;
  OdInt32 weight = 0;
  double width = 0.0;
};

// A line style of a print style: a one-digit standard style number or the
// name of a line style, a scale, and a flag that travels with it.
struct OdDgPlotStyleLineStyle
{
  OdString name;
  double scale = 1.0;
  bool flag = false;

  // A name of exactly one character is a standard line style number: "0",
  // or a digit 1 to 7 (anything else reads as no number).
  static bool parseLineStyleNumber(const OdString& name, OdInt32& number);
};

// The same test on a line style value; hands out the number.
bool odDgStandardLineStyleNumber(const OdDgPlotStyleLineStyle& value, OdInt32& number);

// A printed width: unit 0 millimetres, 1 inches.
struct OdDgPsWeightWidth
{
  double width = 0.0;
  OdInt32 unit = 0;
};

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
  // The switches in their stored order.
  enum Switch
  {
    kNoPlot = 0,
    kPriority,
    kFill,
    kColor,
    kFillColor,
    kScreening,
    kTransparency,
    kFillStyle,
    kWeight,
    kLineStyle,
    kEndStyle,
    kJoinStyle,
    kNamePair,
    kSwitchCount
  };
  // The values the drawing uses when nothing overrides them.
  static constexpr OdInt32 kDefaultFillStyle = 73;
  static constexpr OdInt32 kDefaultEndStyle = 4;
  static constexpr OdInt32 kDefaultJoinStyle = 5;

  OdDgPlotStyleData() = default;
  // Back to the state of a new record.
  void reset() { *this = OdDgPlotStyleData(); }
  // No switch 0 to 11 on; the name pair does not count.
  bool isEmpty() const;
  bool getSwitch(Switch which) const { return m_switches[which] != 0; }

  // Takes the source's overrides into the target: a do-not-plot source
  // gives only that; otherwise every switch on in the source copies its
  // value. A fill style drops the fill colour and turns the fill off.
  // `priorityChanged` is set when the source overrides the priority.
  static void merge(OdDgPlotStyleData& target, const OdDgPlotStyleData& source, bool& priorityChanged);

  // Switch 0: the element is not printed.
  bool isNoPlot() const { return m_switches[kNoPlot] != 0; }
  void setNoPlot(bool on) { m_switches[kNoPlot] = on; }

  // Switch 1: a plot orders the element by this priority instead of its
  // own. It orders, it changes nothing drawn, so it does not count against
  // isTrivial.
  bool hasPriorityOverride() const { return m_switches[kPriority] != 0; }
  void setHasPriorityOverride(bool on) { m_switches[kPriority] = on; }
  OdInt32 getPriority() const { return m_priority; }
  void setPriority(OdInt32 priority) { set(kPriority, m_priority, priority); }

  // Switch 2: areas filled (mode 1) or not (any other mode).
  bool hasFillOverride() const { return m_switches[kFill] != 0; }
  void setHasFillOverride(bool on) { m_switches[kFill] = on; }
  OdInt32 getFill() const { return m_fill; }
  void setFill(OdInt32 mode) { set(kFill, m_fill, mode); }
  // Printed areas are filled: the override is on with mode 1. Switching
  // it off drops the override.
  bool getFillFlag() const { return hasFillOverride() && m_fill == 1; }
  void setFillFlag(bool on)
  {
    if (on)
      setFill(1);
    else
      setHasFillOverride(false);
  }

  // Switch 3: the element colour.
  bool hasColorOverride() const { return m_switches[kColor] != 0; }
  void setHasColorOverride(bool on) { m_switches[kColor] = on; }
  const OdDgPlotStyleColor& getColor() const { return m_color; }
  void setColor(const OdDgPlotStyleColor& color) { set(kColor, m_color, color); }
  // The colour by kind and one value (the index or the RGB).
  void setColorOverride(OdUInt8 kind, OdUInt32 value) { setColor(colorOf(kind, value)); }
  void clearColorOverride() { setHasColorOverride(false); }
  OdUInt8 getColorKind() const { return static_cast<OdUInt8>(m_color.kind); }
  OdUInt32 getColorValue() const { return valueOf(m_color); }
  // An index or RGB colour as a true colour of the database's colour
  // table; false for any other kind.
  bool resolveColor(const OdDgDatabase* database, OdCmEntityColor& out) const;
  // The override as an entity colour: an index as a DGN index colour, an
  // RGB as a true colour; `notHandled` false then. Another kind: false,
  // `notHandled` set. Without the override: false, nothing touched.
  bool resolveColor(OdCmEntityColor& color, bool& notHandled) const;

  // Switch 4: the fill colour, an index or RGB colour of its own (kinds as
  // above), or kFillGray: the fill keeps its own colour turned to its grey
  // level.
  static constexpr OdUInt8 kFillGray = 2;
  bool hasFillColorOverride() const { return m_switches[kFillColor] != 0; }
  void setHasFillColorOverride(bool on) { m_switches[kFillColor] = on; }
  const OdDgPlotStyleColor& getFillColor() const { return m_fillColor; }
  void setFillColor(const OdDgPlotStyleColor& color) { set(kFillColor, m_fillColor, color); }
  bool hasGrayOverride() const { return hasFillColorOverride(); }
  void setGrayOverride(OdUInt8 kind, OdUInt32 value = 0) { setFillColor(colorOf(kind, value)); }
  void clearGrayOverride() { setHasFillColorOverride(false); }
  OdUInt8 getFillColorKind() const { return static_cast<OdUInt8>(m_fillColor.kind); }
  OdUInt32 getFillColorValue() const { return valueOf(m_fillColor); }
  // The fill colour the override gives: its index colour (through the
  // database's colour table) or RGB colour, both replacing `color`; or, for
  // kFillGray, `color` itself (RGB, or an index of the database's colour
  // table) as the grey of its brightness: 30 % red, 59 % green, 11 % blue.
  // False, `color` unchanged, without an override, for another kind, or
  // for a colour with no value of its own (by level, by block and such).
  bool resolveFillColor(OdCmEntityColor& color, const OdDgDatabase* database) const;

  // Switch 5: screening, a percentage.
  bool hasScreeningOverride() const { return m_switches[kScreening] != 0; }
  void setHasScreeningOverride(bool on) { m_switches[kScreening] = on; }
  OdUInt8 getScreening() const { return m_screening; }
  void setScreening(OdUInt8 percent) { set(kScreening, m_screening, percent); }

  // Switch 6: transparency, a percentage (0 opaque, 100 clear).
  bool hasTransparencyOverride() const { return m_switches[kTransparency] != 0; }
  void setHasTransparencyOverride(bool on) { m_switches[kTransparency] = on; }
  OdUInt8 getTransparency() const { return m_transparency; }
  void setTransparency(OdUInt8 percent) { set(kTransparency, m_transparency, percent); }
  // The same as a real percentage, kept within 0 to 100.
  void setTransparencyOverride(double percent);
  void clearTransparencyOverride() { setHasTransparencyOverride(false); }
  double getTransparencyOverride() const { return m_transparency; }
  // The transparency as a real percentage; false without the override.
  bool resolveTransparency(double& percent) const;

  // Switch 7: the fill style code.
  bool hasFillStyleOverride() const { return m_switches[kFillStyle] != 0; }
  void setHasFillStyleOverride(bool on) { m_switches[kFillStyle] = on; }
  OdInt32 getFillStyle() const { return m_fillStyle; }
  void setFillStyle(OdInt32 style) { set(kFillStyle, m_fillStyle, style); }

  // Switch 8: the weight; a non-zero kind means a width, not a number.
  bool hasOverride8() const { return m_switches[kWeight] != 0; }
  void setHasOverride8(bool on) { m_switches[kWeight] = on; }
  const OdDgPlotStyleWeight& getOverride8Value() const { return m_weight; }
  void setOverride8Value(const OdDgPlotStyleWeight& weight) { set(kWeight, m_weight, weight); }
  void setOverride8(OdUInt32 kind, OdInt32 weight)
  {
    OdDgPlotStyleWeight w;
    w.kind = static_cast<OdInt32>(kind);
    w.weight = weight;
    setOverride8Value(w);
  }
  void clearOverride8() { setHasOverride8(false); }
  void getOverride8Value(OdUInt32& kind, OdInt32& weight) const
  {
    kind = static_cast<OdUInt32>(m_weight.kind);
    weight = m_weight.weight;
  }
  // Kind 0 gives the weight number; another kind sets `isWidth` instead.
  // Whether the override is on.
  bool resolveWeight(OdInt32& weight, bool& isWidth) const;

  // Switch 9: the line style.
  bool hasOverride9() const { return m_switches[kLineStyle] != 0; }
  void setHasOverride9(bool on) { m_switches[kLineStyle] = on; }
  const OdDgPlotStyleLineStyle& getOverride9Value() const { return m_lineStyle; }
  void setOverride9Value(const OdDgPlotStyleLineStyle& style)
  {
    set(kLineStyle, m_lineStyle, style);
    m_lineStyleByEntry = false;
  }
  // The line style by the entry id of the database's line style table
  // (written as its number, scale 1).
  void setOverride9(OdInt32 entryId);
  void clearOverride9() { setHasOverride9(false); }
  // The line style id and scale the override gives in `database`: a
  // standard style number with scale 1, else the record of that name in
  // the line style table (or its resource style) with the stored scale.
  // False without the override, a name, a database or a table.
  bool resolveLineStyle(OdInt32& entryId, double& scale, OdDgDatabase* database) const;
  // The entry id alone. An override given by entry id needs a record of
  // that entry id (the standard styles 0 to 7 always resolve).
  bool resolveLineStyle(OdDgDatabase* database, OdInt32& entryId) const;

  // Switch 10: the line end style code.
  bool hasEndStyleOverride() const { return m_switches[kEndStyle] != 0; }
  void setHasEndStyleOverride(bool on) { m_switches[kEndStyle] = on; }
  OdInt32 getEndStyle() const { return m_endStyle; }
  void setEndStyle(OdInt32 style) { set(kEndStyle, m_endStyle, style); }

  // Switch 11: the line join style code.
  bool hasJoinStyleOverride() const { return m_switches[kJoinStyle] != 0; }
  void setHasJoinStyleOverride(bool on) { m_switches[kJoinStyle] = on; }
  OdInt32 getJoinStyle() const { return m_joinStyle; }
  void setJoinStyle(OdInt32 style) { set(kJoinStyle, m_joinStyle, style); }

  // Switch 12: two names, carried and merged only.
  bool hasNamePairOverride() const { return m_switches[kNamePair] != 0; }
  void setHasNamePairOverride(bool on) { m_switches[kNamePair] = on; }
  void getNamePair(OdString& first, OdString& second) const
  {
    first = m_name1;
    second = m_name2;
  }
  void setNamePair(const OdString& first, const OdString& second)
  {
    m_switches[kNamePair] = 1;
    m_name1 = first;
    m_name2 = second;
  }

  // Screening, fill, end or join style: overrides that only a print style
  // object carries to the drawing.
  bool hasPlotStyleOnlyOverride() const
  {
    return hasScreeningOverride() || hasFillStyleOverride() || hasEndStyleOverride() || hasJoinStyleOverride();
  }

  // The text substitution of the pen table pass: every text printed reads
  // this instead. Not one of the switches; isEmpty does not see it.
  bool hasTextOverride() const { return m_hasText; }
  // The flag alone; the text stays.
  void setHasTextOverride(bool on) { m_hasText = on; }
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

  // Changes nothing drawn: no switch but the priority and the name pair,
  // no text substitution.
  bool isTrivial() const;

private:
  template <class T>
  void set(Switch which, T& field, const T& value)
  {
    field = value;
    m_switches[which] = 1;
  }
  static OdDgPlotStyleColor colorOf(OdUInt8 kind, OdUInt32 value)
  {
    OdDgPlotStyleColor c;
    c.kind = kind;
    if (kind == kColorIndex)
      c.index = static_cast<OdInt32>(value);
    else
      c.rgb = value;
    return c;
  }
  static OdUInt32 valueOf(const OdDgPlotStyleColor& c)
  {
    return c.kind == kColorIndex ? static_cast<OdUInt32>(c.index) : c.rgb;
  }

  OdUInt8 m_switches[kSwitchCount] = {};
  OdInt32 m_priority = 0;
  OdInt32 m_fill = 0;
  OdDgPlotStyleColor m_color;
  OdDgPlotStyleColor m_fillColor;
  OdUInt8 m_screening = 0;
  OdUInt8 m_transparency = 0;
  OdInt32 m_fillStyle = kDefaultFillStyle;
  OdDgPlotStyleWeight m_weight;
  OdDgPlotStyleLineStyle m_lineStyle;
  OdInt32 m_endStyle = kDefaultEndStyle;
  OdInt32 m_joinStyle = kDefaultJoinStyle;
  OdString m_name1;
  OdString m_name2;
  // The line style was given by entry id (setOverride9).
  bool m_lineStyleByEntry = false;
  bool m_hasText = false;
  OdString m_text;
};

// The outcome of the pen table pass for one element: the overrides, and
// the text the element's text is replaced by when the flag is set.
struct OdDgPlotStyleResult
{
  OdDgPlotStyleData data;
  OdString text;
  bool textSubstituted = false;

  bool isEmpty() const { return data.isEmpty() && text.isEmpty() && !textSubstituted; }
};

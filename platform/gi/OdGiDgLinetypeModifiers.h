// Per-element overrides of a DGN line style as drawing applies them: dash
// and gap scales, a constant or tapered width, a phase shift and how the
// pattern treats corners. A group that is not defined leaves the line
// style's own values in force.
#pragma once

// Holds plain values with no logic: a setter stores one member and its getter returns it, so
// nothing is checked, clamped or derived here. Dash scale, gap scale and width each carry a
// separate flag, while shift and corners use their zero enumerator for "no override". Traits may
// keep only a pointer to this object, so it must outlive the drawing that uses it.
class OdGiDgLinetypeModifiers
{
public:
  enum WidthMode
  {
    kLsNoWidth = 0,
    kLsWidthConstant = 1,
    kLsWidthTapered = 2
  };
  enum ShiftMode
  {
    kLsNoShift = 0,
    kLsShiftDistance = 1,
    kLsShiftFraction = 2,
    kLsShiftCentered = 3
  };
  enum CornersMode
  {
    kLsCornersFromLS = 0,
    kLsBreakAtCorners = 1,
    kLsRunThroughCorners = 2
  };

  bool getDashScaleFlag() const { return m_dashScaleDefined; }
  // Independent of the value: after setDashScale(2.0) alone, getDashScale() gives 2.0 but this
  // flag is still false, so set both.
  void setDashScaleFlag(bool on) { m_dashScaleDefined = on; }
  double getDashScale() const { return m_dashScale; }
  void setDashScale(double v) { m_dashScale = v; }

  bool getGapScaleFlag() const { return m_gapScaleDefined; }
  void setGapScaleFlag(bool on) { m_gapScaleDefined = on; }
  double getGapScale() const { return m_gapScale; }
  void setGapScale(double v) { m_gapScale = v; }

  bool getWidthFlag() const { return m_widthDefined; }
  void setWidthFlag(bool on) { m_widthDefined = on; }
  WidthMode getWidthMode() const { return m_widthMode; }
  // Leaves the width flag and both widths untouched; kLsWidthConstant does not copy the start
  // width to the end width.
  void setWidthMode(WidthMode mode) { m_widthMode = mode; }
  double getStartWidth() const { return m_startWidth; }
  void setStartWidth(double v) { m_startWidth = v; }
  double getEndWidth() const { return m_endWidth; }
  void setEndWidth(double v) { m_endWidth = v; }
  bool getTrueWidthFlag() const { return m_trueWidth; }
  void setTrueWidthFlag(bool on) { m_trueWidth = on; }

  ShiftMode getShiftMode() const { return m_shiftMode; }
  // Distance and fraction are stored side by side; changing the mode neither converts nor clears
  // them.
  void setShiftMode(ShiftMode mode) { m_shiftMode = mode; }
  double getShiftDistance() const { return m_shiftDistance; }
  void setShiftDistance(double v) { m_shiftDistance = v; }
  double getShiftFraction() const { return m_shiftFraction; }
  void setShiftFraction(double v) { m_shiftFraction = v; }

  CornersMode getCornersMode() const { return m_cornersMode; }
  void setCornersMode(CornersMode mode) { m_cornersMode = mode; }

private:
  bool m_dashScaleDefined = false;
  bool m_gapScaleDefined = false;
  bool m_widthDefined = false;
  bool m_trueWidth = false;
  // Scales start at 1.0, the neutral factor, so raising a flag alone changes no lengths.
  double m_dashScale = 1.0;
  double m_gapScale = 1.0;
  double m_startWidth = 0.0;
  double m_endWidth = 0.0;
  double m_shiftDistance = 0.0;
  double m_shiftFraction = 0.0;
  WidthMode m_widthMode = kLsNoWidth;
  ShiftMode m_shiftMode = kLsNoShift;
  CornersMode m_cornersMode = kLsCornersFromLS;
};

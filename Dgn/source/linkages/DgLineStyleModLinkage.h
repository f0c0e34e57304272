// The per-element line-style overrides (id 0x79F9): a modifiers word whose
// presence bits say which values follow it, then only those values, then,
// for multilines, which profile lines or which cap the overrides apply to.
#pragma once

#include <vector>

#include "linkages/DgLinkageKinds.h"
#include "OdGiDgLinetypeModifiers.h"

class OdDgElement;
struct OdDgMultilineSymbology;

class OdDgLineStyleModificationLinkageImpl : public OdDgTypedLinkage<OdDgLineStyleModificationLinkage>
{
public:
  enum Bits : OdUInt32
  {
    kScale = 0x1,
    kDashScale = 0x2,
    kGapScale = 0x4,
    kStartWidth = 0x8,
    kEndWidth = 0x10,
    kShiftDistance = 0x20,
    kShiftFraction = 0x40,
    kShiftCentered = 0x80,
    kMultiline = 0x800,
    kMultilineTwoWords = 0x1000,
    kTrueWidth = 0x2000,
    kBreakAtCorners = 0x40000000,
    kRunThroughCorners = 0x80000000
  };

  static OdSmartPtr<OdDgLineStyleModificationLinkageImpl> createObject();
  static OdSmartPtr<OdDgLineStyleModificationLinkageImpl> cast(const OdRxObject* o);

  OdUInt32 getModifiers() const { return m_modifiers; }

  bool getScaleFlag() const { return bit(kScale); }
  void setScaleFlag(bool on) { setBits(kScale, on); }
  bool getDashScaleFlag() const { return bit(kDashScale); }
  void setDashScaleFlag(bool on) { setBits(kDashScale, on); }
  bool getGapScaleFlag() const { return bit(kGapScale); }
  void setGapScaleFlag(bool on) { setBits(kGapScale, on); }
  bool getTrueWidthFlag() const { return bit(kTrueWidth); }
  void setTrueWidthFlag(bool on) { setBits(kTrueWidth, on); }

  // The scale setters keep a value of (near) zero out and mark the value
  // present only when it is not (near) 1; they never clear the mark.
  double getScale() const { return m_scale; }
  void setScale(double v) { setScaleValue(m_scale, kScale, v); }
  double getDashScale() const { return m_dashScale; }
  void setDashScale(double v) { setScaleValue(m_dashScale, kDashScale, v); }
  double getGapScale() const { return m_gapScale; }
  void setGapScale(double v) { setScaleValue(m_gapScale, kGapScale, v); }

  double getStartWidth() const { return m_startWidth; }
  // Marks a width present when the start or the end width is not zero.
  void setStartWidth(double v);
  double getEndWidth() const { return m_endWidth; }
  // A non-zero end width makes the width tapered.
  void setEndWidth(double v);
  double getShiftDistance() const { return m_shiftDistance; }
  void setShiftDistance(double v) { m_shiftDistance = v; }
  double getShiftFraction() const { return m_shiftFraction; }
  void setShiftFraction(double v) { m_shiftFraction = v; }

  // Values outside the enumerations act as no width, no shift, corners from
  // the line style.
  OdGiDgLinetypeModifiers::WidthMode getWidthMode() const;
  void setWidthMode(OdGiDgLinetypeModifiers::WidthMode mode);
  OdGiDgLinetypeModifiers::ShiftMode getShiftMode() const;
  void setShiftMode(OdGiDgLinetypeModifiers::ShiftMode mode);
  OdGiDgLinetypeModifiers::CornersMode getCornersMode() const;
  void setCornersMode(OdGiDgLinetypeModifiers::CornersMode mode);

  bool getMultilineFlag() const { return (m_modifiers & (kMultiline | kMultilineTwoWords)) != 0; }
  void setMultilineFlag(bool on) { setBits(kMultiline | kMultilineTwoWords, on); }
  // 0 the profile lines of the line list, 1 the origin cap, 2 the middle
  // cap, 3 the end cap; stored unchecked.
  OdInt32 getMultilineTarget() const { return m_target; }
  void setMultilineTarget(OdInt32 target) { m_target = target; }
  // False, `lines` untouched, when the list is empty.
  bool getMultilineLines(std::vector<OdUInt32>& lines) const;
  // Unchecked; only indices below 32 are written.
  void setMultilineLines(const std::vector<OdUInt32>& lines) { m_lines = lines; }

  // The overall scale is not part of the record: the element keeps it.
  OdGiDgLinetypeModifiers getLinetypeModifiers() const;
  // Groups the record does not define leave bits and values as they are.
  void setLinetypeModifiers(const OdGiDgLinetypeModifiers& modifiers);

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  bool bit(OdUInt32 mask) const { return (m_modifiers & mask) != 0; }
  void setBits(OdUInt32 mask, bool on) { m_modifiers = on ? (m_modifiers | mask) : (m_modifiers & ~mask); }
  void setScaleValue(double& field, OdUInt32 mask, double v);
  void writeSelector(OdDgLinkageBytes& out, bool twoWords) const;

  // Bits without data of their own pass through unchanged.
  OdUInt32 m_modifiers = 0;
  double m_scale = 1.0;
  double m_dashScale = 1.0;
  double m_gapScale = 1.0;
  double m_startWidth = 0.0;
  double m_endWidth = 0.0;
  double m_shiftDistance = 0.0;
  double m_shiftFraction = 0.0;
  OdInt32 m_target = 0;
  std::vector<OdUInt32> m_lines;
  // The stored bytes after the last field read, written back after the
  // fields.
  OdDgLinkageBytes m_tail;
};

// The parts of a multiline, an element or a style, whose line-style scale and
// width travel in modification linkages marked for a multiline: the three caps
// by part number, the profile lines through a linkage's line list.
template <class Symbology>
struct OdDgMultilineModifierParts
{
  Symbology* originCap = nullptr;
  Symbology* endCap = nullptr;
  Symbology* middleCap = nullptr;
  std::vector<Symbology*> profiles;
};

// The part numbers a multiline's modification names; any other number names
// profile lines through the line list.
constexpr OdInt32 kOdDgMultilineOriginCapPart = 1;
constexpr OdInt32 kOdDgMultilineEndCapPart = 2;
constexpr OdInt32 kOdDgMultilineMiddleCapPart = 3;

// Gives the parts the scale and width of each of `record`'s modifications
// marked for a multiline; other modifications, linkages that do not read as
// one and lines the parts do not have are passed over. A part a linkage names
// without a scale has its scale reset to 1. `namedLineScaled`: a profile line
// a linkage names counts its scale as given even without one (elements read
// it so; styles keep the mark as the linkage has it).
void odDgReadMultilineModifiers(const OdDgElement& record, OdDgMultilineModifierParts<OdDgMultilineSymbology>& parts,
                                bool namedLineScaled);

// Replaces `record`'s modifications marked for a multiline by one per cap
// that has a scale or a width and one per group of profile lines that agree on
// both (within 1e-10); the first `lineLimit` profile lines take part. The
// record's own modification and linkages that do not read as one follow, in
// their order. Nothing is touched when there is nothing to write and nothing
// was written before.
void odDgWriteMultilineModifiers(OdDgElement& record, const OdDgMultilineModifierParts<const OdDgMultilineSymbology>& parts,
                                 std::size_t lineLimit);

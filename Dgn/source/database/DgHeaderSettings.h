// The settings of a DGN file kept in its design file header element (type
// 9): typed accessors over the element's record, one per setting of
// DgHeaderSettings.def. Setters change the record, so a save writes them.
#pragma once

#include "elements/DgElement.h"
#include "OdGePoint3d.h"

#include <vector>

// The line style settings: a 32-bit value and four doubles.
struct OdDgLineStyleInfo
{
  OdInt32 intValue = 0;
  double values[4] = {0.0, 0.0, 0.0, 0.0};
};

// A light's colour and intensity.
struct OdDgHeaderColor
{
  double red = 0.0, green = 0.0, blue = 0.0, intensity = 0.0;
};

// An angle as degrees, minutes and seconds.
struct OdDgDegMinSec
{
  OdInt16 degrees = 0;
  OdUInt8 minutes = 0;
  OdUInt8 seconds = 0;
  double angle() const { return degrees + minutes / 60.0 + seconds / 3600.0; }
};

class OdDgHeaderSettings
{
public:
  // Over the design file header element; a null element, or a record too
  // short for the settings block, reads every setting as 0 and sets nothing.
  explicit OdDgHeaderSettings(OdDgElement* header);

  // The settings block starts after the element header and is this long.
  static constexpr std::size_t kFieldsStart = 36;
  static constexpr std::size_t kFieldsSize = 10312;
  bool isValid() const;

#define DG_HEADER_SETTING(Name, Offset, Type)                                                       \
  Type get##Name() const { return read<Type>(Offset); }                                             \
  bool set##Name(Type value) { return write<Type>(Offset, value); }
#include "database/DgHeaderSettings.def"
#undef DG_HEADER_SETTING

  // The 32-bit value at 0x00DC and the four doubles at 0x00F0.
  OdDgLineStyleInfo getLineStyleInfo() const;
  bool setLineStyleInfo(const OdDgLineStyleInfo& info);

  // Bits of the lighting flag word; each setter changes its bit only.
  bool getAmbientLightOn() const { return bit(0x1568, 0); }
  bool setAmbientLightOn(bool on) { return setBit(0x1568, 0, on); }
  bool getSolarLightOn() const { return bit(0x1568, 1); }
  bool setSolarLightOn(bool on) { return setBit(0x1568, 1, on); }
  bool getViewLightOn() const { return bit(0x1568, 2); }
  bool setViewLightOn(bool on) { return setBit(0x1568, 2, on); }
  bool getLightingFlag7() const { return bit(0x1568, 7); }
  bool setLightingFlag7(bool on) { return setBit(0x1568, 7, on); }
  bool getSolarDirectionFixed() const { return bit(0x1568, 12); }
  bool setSolarDirectionFixed(bool on) { return setBit(0x1568, 12, on); }

  OdDgDegMinSec getSolarLatitude() const { return degMinSec(0x1570); }
  bool setSolarLatitude(const OdDgDegMinSec& value) { return setDegMinSec(0x1570, value); }
  OdDgDegMinSec getSolarLongitude() const { return degMinSec(0x1574); }
  bool setSolarLongitude(const OdDgDegMinSec& value) { return setDegMinSec(0x1574, value); }

  // Parts of the solar date and time word: day (bits 0-7), hour (8-15),
  // minute (16-23), month - 1 (24-27, cut to 4 bits), afternoon (28),
  // daylight saving (29) and flag 30. A setter replaces its bits only.
  OdUInt8 getSolarDay() const { return OdUInt8(field(0, 8)); }
  bool setSolarDay(OdUInt8 v) { return setField(0, 8, v); }
  OdUInt8 getSolarHour() const { return OdUInt8(field(8, 8)); }
  bool setSolarHour(OdUInt8 v) { return setField(8, 8, v); }
  OdUInt8 getSolarMinute() const { return OdUInt8(field(16, 8)); }
  bool setSolarMinute(OdUInt8 v) { return setField(16, 8, v); }
  OdUInt8 getSolarMonth() const { return OdUInt8(field(24, 4)); }
  bool setSolarMonth(OdUInt8 v) { return setField(24, 4, v); }
  bool getSolarTimePM() const { return field(28, 1) != 0; }
  bool setSolarTimePM(bool on) { return setField(28, 1, on); }
  bool getSolarDaylightSaving() const { return field(29, 1) != 0; }
  bool setSolarDaylightSaving(bool on) { return setField(29, 1, on); }
  bool getSolarFlag30() const { return field(30, 1) != 0; }
  bool setSolarFlag30(bool on) { return setField(30, 1, on); }

  // Texts of 511 characters at most held in 512 16-bit positions: the one
  // at 0x02D0, at 0x06D0, at 0x0AD8 and at 0x0F0E (also read as its Alt
  // name). The getter stops at the first zero; the setter stores at most 511
  // characters and a zero behind them, so a longer text never runs into the
  // next setting.
  OdString getText2D0() const { return text(0x02D0); }
  bool setText2D0(const OdString& value) { return setText(0x02D0, value); }
  OdString getText6D0() const { return text(0x06D0); }
  bool setText6D0(const OdString& value) { return setText(0x06D0, value); }
  OdString getTextAD8() const { return text(0x0AD8); }
  bool setTextAD8(const OdString& value) { return setText(0x0AD8, value); }
  OdString getTextF0E() const { return text(0x0F0E); }
  bool setTextF0E(const OdString& value) { return setText(0x0F0E, value); }
  OdString getTextF0EAlt() const { return getTextF0E(); }
  bool setTextF0EAlt(const OdString& value) { return setTextF0E(value); }
  static constexpr std::size_t kTextPositions = 512;

  // The name of the image background: narrow text of at most 255 bytes
  // held in 256; a longer name keeps its first 255 bytes.
  OdString getImageBackgroundName() const;
  bool setImageBackgroundName(const OdString& name);

  // The units code given to the host: a stored code above 20 (one a host
  // cannot know) reads as 0; the setter stores any code.
  OdUInt16 getUnitsCode() const
  {
    const OdUInt16 code = static_cast<OdUInt16>(read<OdInt16>(0x25DC));
    return code > 20 ? 0 : code;
  }
  bool setUnitsCode(OdUInt16 code) { return write<OdInt16>(0x25DC, static_cast<OdInt16>(code)); }
  // A 16-bit value kept in 32 bits: stored zero-extended.
  OdInt32 getField2C0() const { return read<OdInt32>(0x02C0); }
  bool setField2C0(OdUInt16 value) { return write<OdInt32>(0x02C0, static_cast<OdInt32>(value)); }

  // Bit 0 of the flag word at 0x02C6; the setter changes that bit only.
  bool getField2C6Bit0() const { return bit(0x02C6, 0); }
  bool setField2C6Bit0(bool on) { return setBit(0x02C6, 0, on); }

  // The active text style parameters: a text style's 192-byte parameter
  // block at 0x0138, copied whole between the header and text styles.
  // Empty when the header is too short; the setter takes only a whole block.
  static constexpr std::size_t kActiveTextStyleAt = 0x0138;
  static constexpr std::size_t kTextStyleBlockSize = 192;
  std::vector<OdUInt8> getActiveTextStyleData() const;
  bool setActiveTextStyleData(const std::vector<OdUInt8>& block);

  // Points and vectors of three doubles, colours of four.
  OdGePoint3d getField090() const { return point(0x0090); }
  bool setField090(const OdGePoint3d& p) { return setPoint(0x0090, p); }
  OdGePoint3d getField0A8() const { return point(0x00A8); }
  bool setField0A8(const OdGePoint3d& p) { return setPoint(0x00A8, p); }
  OdGePoint3d getSolarDirection() const { return point(0x1588); }
  bool setSolarDirection(const OdGePoint3d& p) { return setPoint(0x1588, p); }
  OdGePoint3d getField15A0() const { return point(0x15A0); }
  bool setField15A0(const OdGePoint3d& p) { return setPoint(0x15A0, p); }
  OdGePoint3d getField1630() const { return point(0x1630); }
  bool setField1630(const OdGePoint3d& p) { return setPoint(0x1630, p); }
  OdDgHeaderColor getSolarLightColor() const { return color(0x15B8); }
  bool setSolarLightColor(const OdDgHeaderColor& c) { return setColor(0x15B8, c); }
  OdDgHeaderColor getAmbientLightColor() const { return color(0x15D8); }
  bool setAmbientLightColor(const OdDgHeaderColor& c) { return setColor(0x15D8, c); }
  OdDgHeaderColor getViewLightColor() const { return color(0x15F8); }
  bool setViewLightColor(const OdDgHeaderColor& c) { return setColor(0x15F8, c); }

private:
  OdGePoint3d point(std::size_t offset) const;
  bool setPoint(std::size_t offset, const OdGePoint3d& p);
  OdDgHeaderColor color(std::size_t offset) const;
  bool setColor(std::size_t offset, const OdDgHeaderColor& c);
  OdString text(std::size_t offset) const;
  bool setText(std::size_t offset, const OdString& value);
  bool bit(std::size_t offset, int index) const { return (OdUInt16(read<OdInt16>(offset)) >> index) & 1; }
  bool setBit(std::size_t offset, int index, bool on);
  OdDgDegMinSec degMinSec(std::size_t offset) const;
  bool setDegMinSec(std::size_t offset, const OdDgDegMinSec& value);
  OdUInt32 field(int shift, int width) const;
  bool setField(int shift, int width, OdUInt32 value);

  template <class T>
  T read(std::size_t offset) const;
  template <class T>
  bool write(std::size_t offset, T value);

  OdDgElementPtr m_header;
};

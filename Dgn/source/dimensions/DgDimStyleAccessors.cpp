// The accessors of a dimension style's data block by property: the plain
// ones expanded from DgDimStyleAccessors.def, the ones with rules of their
// own written out below.
#include <cmath>
#include <cstring>

#include "dimensions/DgDimStyleRecordBody.h"
#include "OdError.h"
#include "record/DgDimStyleFields.h"

namespace
{
using namespace OdDgDimStyleBody;
constexpr std::size_t kMiscFlagsAt = 428;
constexpr std::size_t kSecondaryAltFormatAt = 464;
constexpr std::size_t kSecondaryAltThresholdAt = 460;

constexpr OdUInt32 fieldMask(int shift, int width)
{
  return static_cast<OdUInt32>(((width >= 32 ? 0xFFFFFFFFull : ((1ull << width) - 1)) << shift) & 0xFFFFFFFFull);
}

// The block's doubles, little-endian like every word of it.
double blockDouble(const CDGDimStyle& s, std::size_t at)
{
  const OdUInt64 bits = static_cast<OdUInt64>(s.u32(at)) | (static_cast<OdUInt64>(s.u32(at + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void setBlockDouble(CDGDimStyle& s, std::size_t at, double value)
{
  OdUInt64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  s.setU32(at, static_cast<OdUInt32>(bits));
  s.setU32(at + 4, static_cast<OdUInt32>(bits >> 32));
}

OdUInt32 field(const CDGDimStyle& s, std::size_t at, int shift, int width)
{
  return (s.u32(at) & fieldMask(shift, width)) >> shift;
}

void setField(CDGDimStyle& s, std::size_t at, int shift, int width, OdUInt32 value)
{
  const OdUInt32 mask = fieldMask(shift, width);
  s.setU32(at, (s.u32(at) & ~mask) | ((value << shift) & mask));
}

void setBit(CDGDimStyle& s, std::size_t at, int bit, bool on) { setField(s, at, bit, 1, on ? 1u : 0u); }

void setBit16(CDGDimStyle& s, std::size_t at, int bit, bool on)
{
  const OdUInt16 mask = static_cast<OdUInt16>(1u << bit);
  s.setU16(at, static_cast<OdUInt16>(on ? (s.u16(at) | mask) : (s.u16(at) & ~mask)));
}

std::size_t templateAt(OdUInt32 typeCode)
{
  return OdDgDimStyleFields::kToolTemplatesAt + 4u * static_cast<std::size_t>(OdDgDimStyleFields::toolTemplateSlot(typeCode));
}


double threshold(const CDGDimStyle& s, std::size_t at) { return s.u32(at) / kAltThresholdScale; }

void setThreshold(CDGDimStyle& s, std::size_t at, double value)
{
  // Truncated toward zero, then its low 32 bits; a value no integer can
  // hold keeps the word as it was.
  const double scaled = std::trunc(value * kAltThresholdScale);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
    return;
  s.setU32(at, static_cast<OdUInt32>(static_cast<OdInt64>(scaled)));
}

template <class View>
OdResult copyView(const View& view, View* out)
{
  if (!out)
    return eInvalidInput;
  *out = view;
  return eOk;
}
} // namespace

#define DG_STYLE_U32(Name, at)                                                                                        \
  OdUInt32 CDGDimStyle::get##Name() const { return u32(at); }                                                        \
  void CDGDimStyle::set##Name(OdUInt32 value) { setU32(at, value); }
#define DG_STYLE_U16(Name, at)                                                                                        \
  OdUInt16 CDGDimStyle::get##Name() const { return u16(at); }                                                        \
  void CDGDimStyle::set##Name(OdUInt16 value) { setU16(at, value); }
#define DG_STYLE_DOUBLE(Name, at, scaled)                                                                             \
  double CDGDimStyle::get##Name() const { return blockDouble(*this, at); }                                           \
  void CDGDimStyle::set##Name(double value) { setBlockDouble(*this, at, value); }
#define DG_STYLE_BIT(Name, at, bit)                                                                                   \
  bool CDGDimStyle::get##Name() const { return field(*this, at, bit, 1) != 0; }                                      \
  void CDGDimStyle::set##Name(OdUInt32 on) { setBit(*this, at, bit, odDgDimStyleSwitchOn(on)); }
#define DG_STYLE_BIT16(Name, at, bit)                                                                                 \
  bool CDGDimStyle::get##Name() const { return ((u16(at) >> (bit)) & 1u) != 0; }                                     \
  void CDGDimStyle::set##Name(OdUInt32 on) { setBit16(*this, at, bit, odDgDimStyleSwitchOn(on)); }
#define DG_STYLE_CODE(Name, at, shift, width)                                                                         \
  OdUInt32 CDGDimStyle::get##Name() const { return field(*this, at, shift, width); }                                 \
  void CDGDimStyle::set##Name(OdUInt32 value) { setField(*this, at, shift, width, value); }
#define DG_STYLE_CAPPED(Name, at, shift, width, max)                                                                  \
  OdUInt32 CDGDimStyle::get##Name() const { return field(*this, at, shift, width); }                                 \
  void CDGDimStyle::set##Name(OdUInt32 value)                                                                        \
  {                                                                                                                  \
    if (value <= (max))                                                                                              \
      setField(*this, at, shift, width, value);                                                                      \
  }
// Setting one of a pair of exclusive switches clears the other; clearing
// it leaves the other alone.
#define DG_STYLE_EXCLUSIVE(Name, at, bit, otherAt, otherBit)                                                          \
  bool CDGDimStyle::get##Name() const { return field(*this, at, bit, 1) != 0; }                                      \
  void CDGDimStyle::set##Name(OdUInt32 value)                                                                       \
  {                                                                                                                  \
    const bool on = odDgDimStyleSwitchOn(value);                                                                     \
    setBit(*this, at, bit, on);                                                                                      \
    if (on)                                                                                                          \
      setBit(*this, otherAt, otherBit, false);                                                                       \
  }
#define DG_STYLE_MIRRORED(Name, at, bit, otherAt, otherBit)                                                           \
  bool CDGDimStyle::get##Name() const { return field(*this, at, bit, 1) != 0; }                                      \
  void CDGDimStyle::set##Name(OdUInt32 value)                                                                       \
  {                                                                                                                  \
    const bool on = odDgDimStyleSwitchOn(value);                                                                     \
    setBit(*this, at, bit, on);                                                                                      \
    setBit(*this, otherAt, otherBit, on);                                                                            \
  }
#define DG_STYLE_TEMPLATE_CODE(Name, shift, width)                                                                    \
  OdUInt32 CDGDimStyle::get##Name(OdUInt32 typeCode) const { return field(*this, templateAt(typeCode), shift, width); } \
  void CDGDimStyle::set##Name(OdUInt32 typeCode, OdUInt32 value)                                                     \
  {                                                                                                                  \
    setField(*this, templateAt(typeCode), shift, width, value);                                                      \
  }
#define DG_STYLE_TEMPLATE_BIT(Name, bit)                                                                              \
  bool CDGDimStyle::get##Name(OdUInt32 typeCode) const { return field(*this, templateAt(typeCode), bit, 1) != 0; }   \
  void CDGDimStyle::set##Name(OdUInt32 typeCode, OdUInt32 on)                                                     \
  {                                                                                                                  \
    setBit(*this, templateAt(typeCode), bit, odDgDimStyleSwitchOn(on));                                              \
  }
#include "dimensions/DgDimStyleAccessors.def"

void CDGDimStyle::scaleBy(double factor)
{
#define DG_STYLE_DOUBLE(Name, at, scaled)                                                                             \
  if (scaled)                                                                                                        \
    set##Name(get##Name() * factor);
#include "dimensions/DgDimStyleAccessors.def"
}

OdResult CDGDimStyle::setStrictGeneralFlag4(OdUInt32 value)
{
  if (value > 1)
    return eInvalidInput;
  setGeneralFlag4(value == 1);
  return eOk;
}

OdResult CDGDimStyle::setStrictExtendedFlag10(OdUInt32 value)
{
  if (value > 1)
    return eInvalidInput;
  setExtendedFlag10(value == 1);
  return eOk;
}

OdUInt16 CDGDimStyle::getCharacterCode(int number) const
{
  if (number < 1 || number > 8)
    return 0;
  return u16(kCharacterCodesAt + 2u * static_cast<std::size_t>(number - 1));
}

OdResult CDGDimStyle::setCharacterCode(int number, OdUInt32 value)
{
  if (number < 1 || number > 8)
    return eInvalidIndex;
  setU16(kCharacterCodesAt + 2u * static_cast<std::size_t>(number - 1), static_cast<OdUInt16>(value));
  return eOk;
}

OdUInt32 CDGDimStyle::getUnitFormatCode() const
{
  static const OdUInt32 kRead[8] = {0, 2, 3, 4, 1, 0, 0, 0};
  return kRead[u16(kUnitFormatWordAt) & 7u];
}

void CDGDimStyle::setUnitFormatCode(OdUInt32 code)
{
  static const OdUInt16 kStored[5] = {0, 4, 1, 2, 3};
  if (code > 4)
    return;
  setU16(kUnitFormatWordAt, static_cast<OdUInt16>((u16(kUnitFormatWordAt) & ~7u) | kStored[code]));
}

OdUInt32 CDGDimStyle::getFractionAccuracy() const
{
  static const OdUInt32 kRead[8] = {0x88, 0, 0x81, 0x82, 0x84, 0x88, 0x90, 0xA0};
  return kRead[(u16(kUnitFormatWordAt) >> 8) & 7u];
}

void CDGDimStyle::setFractionAccuracy(OdUInt32 code)
{
  OdUInt16 stored;
  switch (code)
  {
  case 0: stored = 1; break;
  case 0x81: stored = 2; break;
  case 0x82: stored = 3; break;
  case 0x84: stored = 4; break;
  case 0x88: stored = 0; break;
  case 0x90: stored = 6; break;
  case 0xA0: stored = 7; break;
  default: return;
  }
  setU16(kUnitFormatWordAt, static_cast<OdUInt16>((u16(kUnitFormatWordAt) & ~0x700u) | (stored << 8)));
}

double CDGDimStyle::getPrimaryAltThreshold() const { return threshold(*this, kPrimaryAltThresholdAt); }
void CDGDimStyle::setPrimaryAltThreshold(double value) { setThreshold(*this, kPrimaryAltThresholdAt, value); }
double CDGDimStyle::getSecondaryAltThreshold() const { return threshold(*this, kSecondaryAltThresholdAt); }
void CDGDimStyle::setSecondaryAltThreshold(double value) { setThreshold(*this, kSecondaryAltThresholdAt, value); }

bool CDGDimStyle::getMiscFlag7() const { return field(*this, kMiscFlagsAt, 7, 1) == 0; }
void CDGDimStyle::setMiscFlag7(OdUInt32 on) { setBit(*this, kMiscFlagsAt, 7, !odDgDimStyleSwitchOn(on)); }

bool CDGDimStyle::getSymbolSlotFlag(int slot) const
{
  if (slot < 0 || slot > 7)
    return false;
  return field(*this, kSymbolKindsAt, 4 * slot, 4) != 0;
}

void CDGDimStyle::setSymbolSlotFlag(int slot, OdInt32 value)
{
  if (slot < 0 || slot > 7 || value > 3)
    return;
  setField(*this, kSymbolKindsAt, 4 * slot, 4, value == 0 ? 0u : 0xFu);
}

OdString CDGDimStyle::getSymbolCellName(int symbolIndex) const
{
  if (symbolIndex < 0 || symbolIndex > 5)
    return OdString();
  return m_cellNames[static_cast<std::size_t>(symbolIndex)];
}

void CDGDimStyle::setSymbolCellName(int symbolIndex, const OdString& name)
{
  if (symbolIndex < 0 || symbolIndex > 5)
    return;
  m_cellNames[static_cast<std::size_t>(symbolIndex)] = name;
}

OdResult CDGDimStyle::getDimLineSettings(CDGDimLineImp* settings) const { return copyView(m_lineView, settings); }
OdResult CDGDimStyle::getTextSettings(CDGDimTextSettings* settings) const { return copyView(m_textView, settings); }
OdResult CDGDimStyle::getExtSettings(CDGDimExtSettings* settings) const { return copyView(m_extView, settings); }
OdResult CDGDimStyle::getTerminatorSettings(CDGDimTerminatorSettings* settings) const
{
  return copyView(m_terminatorView, settings);
}
OdResult CDGDimStyle::getToleranceSettings(CDGToleranceSettings* settings) const
{
  return copyView(m_toleranceView, settings);
}
OdResult CDGDimStyle::getUnitsSettings(CDGUnitsSettings* settings) const { return copyView(m_unitsView, settings); }
OdResult CDGDimStyle::getUnitFormatSettings(CDGDimUnitFormatSettings* settings) const
{
  return copyView(m_unitFormatView, settings);
}
OdResult CDGDimStyle::getPlacementSettings(CDGDimPlacementSettings* settings) const
{
  return copyView(m_placementView, settings);
}
OdResult CDGDimStyle::getLeaderSettings(CDGDimLeaderSettings* settings) const
{
  return copyView(m_leaderView, settings);
}

OdResult CDGDimStyle::getToolSettings(int index, OdRxObjectPtr* settings) const
{
  if (!settings)
    return eInvalidInput;
  *settings = OdRxObjectPtr();
  return index >= 1 && index <= 19 ? eNotImplementedYet : eInvalidIndex;
}

OdResult CDGDimStyle::getSymbol(int kind, CDGDimSymbol** symbolView)
{
  if (!symbolView)
    return eInvalidInput;
  if (kind < 0 || kind > 7)
  {
    *symbolView = nullptr;
    return eInvalidInput;
  }
  *symbolView = &m_symbols[static_cast<std::size_t>(kind)];
  return eOk;
}

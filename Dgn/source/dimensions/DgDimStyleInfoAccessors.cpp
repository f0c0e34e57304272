// The settings of a dimension style that live wholly or in part in its
// dimension info linkage: the text justification, the extended mode and
// the override code at bits 10-11 (each a field of the block that hands
// its larger values to the linkage), and the linkage's own values
// (DgDimStyleInfoValues.def).
//
// Every setter works on a copy of the linkage (CDGDimStyle::getInfoLinkage)
// and hands the changed copy back; the element's raw linkage follows when
// the style is written.
#include <cmath>

#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "elements/DgElement.h"
#include "OdError.h"

namespace
{
using namespace OdDgDimStyleBody;
using InfoPtr = OdSmartPtr<OdDgDimensionInfoLinkageImpl>;

// Absolute, not relative: 1e-11 counts as 0. Above about a million, neighbouring doubles lie
// further apart than this, so there the comparison amounts to exact equality.
constexpr double kTolerance = 1e-10;
// Stands in as the divisor and multiplier of the storage distance when no root model gives a
// usable unit factor.
constexpr double kUorsPerUnitWithoutModel = 1e10;
// The justification takes bits 5-6 of the general flags, so the mask is 0x60.
constexpr OdUInt32 kJustificationShift = 5;
constexpr OdUInt32 kJustificationMask = 3u << kJustificationShift;
// An inverted switch: set means extended mode 0, clear means mode 1 or whatever larger mode the
// linkage holds.
constexpr OdUInt32 kExtendedModeBit = 1u << 12;
// Bits 10-11 of the override flags, mask 0xC00. Two bits hold 0 to 3, and the stored 3 doubles as
// the sign to look in the linkage for a larger code.
constexpr OdUInt32 kOverrideCodeShift = 10;
constexpr OdUInt32 kOverrideCodeMask = 3u << kOverrideCodeShift;
// Bits 20-21 of the linkage's flag word B, tested to see whether a linkage holds a mode that must
// be reset.
constexpr OdUInt32 kWordBModeMask = 3u << 20;

// Keys of the values without a stored place, and the number of the
// justification flag among the unplaced flags (clear of the numbered info
// flags 3 to 17).
enum UnplacedKey
{
  kAnnotationScaleKey = 1,
  kInfoDistance1Key,
  kInfoCode1Key,
  kInfoCode5Key,
  kInfoCode6Key,
  kInfoCode7Key,
  kInfoCode8Key,
  kOverrideCodeKey
};
constexpr int kJustificationFlag = 24;

// Where a value with a use flag lives: a double of the linkage (its
// presence bit is the use flag), one of its two 16-bit values, or an
// unplaced value (present while held).
struct Slot
{
  enum Where
  {
    kDouble,
    kShort,
    kUnplaced
  } where;
  // For a double and a 16-bit value this is also the number of the presence bit, so both kinds
  // draw on one numbering. For an unplaced value it is the key.
  int index;

  // True only when the value is in use. The generated getters ask this first and return the
  // setting's fallback when it is false, so a number left behind with its use flag cleared is not
  // reported.
  bool has(const OdDgDimensionInfoLinkageImpl& l) const
  {
    return where == kUnplaced ? l.hasUnplacedValue(index) : l.hasValue(index);
  }
  double get(const OdDgDimensionInfoLinkageImpl& l) const
  {
    switch (where)
    {
    case kDouble: return l.getDouble(index);
    case kShort: return index == 0 ? l.getValue0() : l.getValue1();
    // The 0.0 matters only for a key that is not held, which the generated getters rule out by
    // calling has() first.
    default: return l.getUnplacedValue(index, 0.0);
    }
  }
  // Stores the value and sets the use flag as given.
  void put(OdDgDimensionInfoLinkageImpl& l, double value, bool used) const
  {
    switch (where)
    {
    case kDouble:
      // The value goes in before the use flag, so that `used` has the last word on presence
      // whatever the value is.
      l.setDouble(index, value);
      l.setHasValue(index, used);
      return;
    case kShort:
    {
      // The conversion drops a fraction toward zero: 2.7 is stored as 2 and reads back as 2.
      const OdInt16 v = static_cast<OdInt16>(static_cast<OdInt32>(value));
      if (index == 0)
        l.setValue0(v);
      else
        l.setValue1(v);
      l.setHasValue(index, used);
      return;
    }
    default:
      // An unplaced value has no separate use flag; being held is the flag. An unused value is
      // therefore removed and the number passed in is dropped, whereas the other two kinds keep
      // the number beside a cleared flag.
      if (used)
        l.setUnplacedValue(index, value);
      else
        l.clearUnplacedValue(index);
    }
  }
};

constexpr Slot doubleSlot(int n) { return Slot{Slot::kDouble, n}; }
constexpr Slot shortSlot(int n) { return Slot{Slot::kShort, n}; }
constexpr Slot unplacedSlot(int key) { return Slot{Slot::kUnplaced, key}; }

// Where a switch of the linkage lives: three have a flag bit with its own accessor, the rest are
// unplaced flags told apart by number. The number is ignored for the first three.
enum FlagPlace
{
  kFlagA1,
  kFlagB18,
  kFlagB22,
  kNumberedFlag
};

// Where a small code lives: in a field of flag word C or B, or as an unplaced value under a key.
// The key is ignored for the word fields.
enum CodePlace
{
  kCodeC0,
  kCodeB0,
  kCodeB3,
  kUnplacedCode
};

// The fallback serves only a numbered flag that is not held. For the three placed flags an
// existing linkage always answers with its own bit, even where the setting's fallback differs from
// it.
bool readFlag(const OdDgDimensionInfoLinkageImpl& l, FlagPlace place, int number, bool fallback)
{
  switch (place)
  {
  case kFlagA1: return l.getFlagA1();
  case kFlagB18: return l.getFlagB18();
  case kFlagB22: return l.getFlagB22();
  default: return l.hasUnplacedFlag(number) ? l.getUnplacedFlag(number) : fallback;
  }
}

// A numbered flag is written as held even when switched off, so readFlag then returns the explicit
// false rather than the fallback.
void writeFlag(OdDgDimensionInfoLinkageImpl& l, FlagPlace place, int number, bool on)
{
  switch (place)
  {
  case kFlagA1: l.setFlagA1(on); return;
  case kFlagB18: l.setFlagB18(on); return;
  case kFlagB22: l.setFlagB22(on); return;
  default: l.setUnplacedFlag(number, on);
  }
}

// The fallback is returned both when the word that carries the field is absent and when an
// unplaced code is not held, so the caller cannot tell these cases apart from a stored code equal
// to the fallback.
OdUInt32 readCode(const OdDgDimensionInfoLinkageImpl& l, CodePlace place, int key, OdUInt32 fallback)
{
  // A linkage without the code's word says no more than no linkage.
  if ((place == kCodeC0 && !l.hasValue19()) || ((place == kCodeB0 || place == kCodeB3) && !l.hasValue10()))
    return fallback;
  switch (place)
  {
  case kCodeC0: return static_cast<OdUInt32>(l.getFieldC0());
  case kCodeB0: return static_cast<OdUInt32>(l.getFieldB0());
  case kCodeB3: return static_cast<OdUInt32>(l.getFieldB3());
  default: return static_cast<OdUInt32>(l.getUnplacedValue(key, static_cast<double>(fallback)));
  }
}

void writeCode(OdDgDimensionInfoLinkageImpl& l, CodePlace place, int key, OdUInt32 code)
{
  switch (place)
  {
  case kCodeC0:
    // Word C has to be marked present, because readCode returns the fallback for this place as
    // long as hasValue19() is false.
    l.setHasValue19(true);
    l.setFieldC0(static_cast<int>(code));
    return;
  case kCodeB0: l.setFieldB0(static_cast<int>(code)); return;
  case kCodeB3: l.setFieldB3(static_cast<int>(code)); return;
  // A code goes through a double, which holds every 32-bit unsigned value exactly, so the cast
  // back in readCode returns the same code.
  default: l.setUnplacedValue(key, static_cast<double>(code));
  }
}

// False when either side is NaN, so the setters turn away non-finite values before they compare.
bool near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

// Asks the element's root model how many working units one storage unit is, and inverts the
// answer: 0.0001 units per storage unit gives 10000 storage units per working unit. A null
// element, a null model id, an object that is not a model or a factor that is not finite and
// positive all end in the fixed factor.
double uorsPerWorkingUnit(const OdDgElement* styleElement)
{
  if (styleElement)
  {
    const OdDgElementId modelId = styleElement->getRootModelId();
    // The smart pointer keeps the opened object alive while the raw model pointer taken from it is
    // in use below.
    OdDgElementPtr opened = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get()))
    {
      const double one = model->convertUORsToWorkingUnits(1.0);
      // Guards the division: zero, negative, infinite or NaN factors must not reach the
      // reciprocal.
      if (std::isfinite(one) && one > 0.0)
        return 1.0 / one;
    }
  }
  return kUorsPerUnitWithoutModel;
}
} // namespace

// A change of the linkage copy, handed back. With `create` a style without
// a linkage gets one; without it, such a style stays as it is.
#define DG_STYLE_CHANGE_INFO(create, body)                                                                            \
  do                                                                                                                 \
  {                                                                                                                  \
    InfoPtr linkage_ = getInfoLinkage(create);                                                                       \
    if (linkage_.isNull())                                                                                           \
      break;                                                                                                         \
    OdDgDimensionInfoLinkageImpl& l = *linkage_;                                                                     \
    body;                                                                                                            \
    setInfoLinkage(linkage_.get());                                                                                  \
  } while (false)

// Four values share two bits plus one linkage flag. Stored 1 is 1 and stored 3 is 4; anything else
// means 2, or 3 when the linkage flag is on. A stored 0 thus reads as 2 or 3 as well.
OdUInt32 CDGDimStyle::getTextJustification() const
{
  const OdUInt32 stored = (u32(kGeneralFlagsAt) & kJustificationMask) >> kJustificationShift;
  if (stored == 1)
    return 1;
  if (stored == 3)
    return 4;
  const OdDgDimensionInfoLinkageImpl* l = info();
  return l && l->getUnplacedFlag(kJustificationFlag) ? 3 : 2;
}

// Values 2 and 3 write the same bits and differ only in the linkage flag. Setting 3 stores 2 in
// the block (0x40 under the mask) and turns the flag on; the getter puts the two together again.
// Values outside 1 to 4 leave both places untouched.
void CDGDimStyle::setTextJustification(OdUInt32 value)
{
  OdUInt32 stored;
  switch (value)
  {
  case 1: stored = 1; break;
  case 2:
  case 3: stored = 2; break;
  case 4: stored = 3; break;
  default: return;
  }
  // Only the two justification bits are replaced; the other general flags share this word and must
  // survive.
  setU32(kGeneralFlagsAt, (u32(kGeneralFlagsAt) & ~kJustificationMask) | (stored << kJustificationShift));
  // Only 3 may create a linkage. The other values merely turn off a flag that is on, which 2
  // depends on: with the flag left on it would read back as 3.
  if (value == 3)
  {
    const OdDgDimensionInfoLinkageImpl* held = info();
    if (!held || !held->getUnplacedFlag(kJustificationFlag))
      DG_STYLE_CHANGE_INFO(true, l.setUnplacedFlag(kJustificationFlag, true));
  }
  else if (info() && info()->getUnplacedFlag(kJustificationFlag))
    DG_STYLE_CHANGE_INFO(false, l.setUnplacedFlag(kJustificationFlag, false));
}

OdUInt32 CDGDimStyle::getExtendedMode() const
{
  // The block's bit wins over the linkage, so a larger mode is seen only while this bit is clear.
  if (u32(kExtendedFlagsAt) & kExtendedModeBit)
    return 0;
  const OdDgDimensionInfoLinkageImpl* l = info();
  return l ? static_cast<OdUInt32>(l->getFieldB20()) : 1u;
}

// Modes 0 and 1 are expressed by the block's bit alone, modes 2 and 3 need the linkage. Larger
// modes are ignored.
void CDGDimStyle::setExtendedMode(OdUInt32 mode)
{
  if (mode > 3)
    return;
  const OdUInt32 flags = u32(kExtendedFlagsAt);
  if (mode <= 1)
  {
    setU32(kExtendedFlagsAt, mode == 0 ? (flags | kExtendedModeBit) : (flags & ~kExtendedModeBit));
    const OdDgDimensionInfoLinkageImpl* held = info();
    // A mode left from an earlier call would outlive the change: after 2 and then 1 the bit is
    // clear, and the getter would still find 2 in the linkage. The word is tested first so that a
    // linkage without a mode is not copied and handed back for nothing.
    if (held && held->hasValue10() && (held->getFlagsB() & kWordBModeMask) != 0)
      DG_STYLE_CHANGE_INFO(false, l.setFieldB20(1));
    return;
  }
  // The bit has to be cleared for modes 2 and 3 too, or the getter would return 0 without looking
  // at the linkage.
  setU32(kExtendedFlagsAt, flags & ~kExtendedModeBit);
  DG_STYLE_CHANGE_INFO(true, l.setFieldB20(static_cast<int>(mode)));
}

OdUInt32 CDGDimStyle::getOverrideCode10() const
{
  const OdUInt32 stored = (u32(kOverrideFlagsAt) & kOverrideCodeMask) >> kOverrideCodeShift;
  // Codes 0 to 2 are complete in the block; a linkage value is not consulted for them.
  if (stored < 3)
    return stored;
  const OdDgDimensionInfoLinkageImpl* l = info();
  // Zero stands for no larger code, whether the key is missing or there is no linkage, and the
  // stored 3 is then taken literally.
  const OdUInt32 linked = l ? static_cast<OdUInt32>(l->getUnplacedValue(kOverrideCodeKey, 0.0)) : 0u;
  return linked != 0 ? linked : 3u;
}

// Code 5, for example, stores 3 in the block and 5 in the linkage, and reads back as 5. A code up
// to 3 is stored as it is.
void CDGDimStyle::setOverrideCode10(OdUInt32 code)
{
  const OdUInt32 stored = code <= 3 ? code : 3u;
  setU32(kOverrideFlagsAt, (u32(kOverrideFlagsAt) & ~kOverrideCodeMask) | (stored << kOverrideCodeShift));
  if (code <= 3)
  {
    // Needed above all for code 3: if an earlier 5 stayed in the linkage, the stored 3 would send
    // the getter to it and 5 would come back.
    if (info())
      DG_STYLE_CHANGE_INFO(false, l.clearUnplacedValue(kOverrideCodeKey));
    return;
  }
  DG_STYLE_CHANGE_INFO(true, l.setUnplacedValue(kOverrideCodeKey, static_cast<double>(code)));
}

// Values with a use flag. Form A: a value equal to the fallback only
// clears a use flag that is set; any other value makes the linkage. Form
// B: the linkage is made only for a value other than the fallback, and an
// existing one always takes the value, its use flag saying whether it
// differs from the fallback.
#define DG_STYLE_INFO_SCALAR(Name, slot, fallback, form, lowRule)                                                     \
  double CDGDimStyle::get##Name() const                                                                              \
  {                                                                                                                  \
    const OdDgDimensionInfoLinkageImpl* l = info();                                                                  \
    return l && (slot).has(*l) ? (slot).get(*l) : (fallback);                                                        \
  }                                                                                                                  \
  void CDGDimStyle::set##Name(double value)                                                                          \
  {                                                                                                                  \
    if (!std::isfinite(value) || ((lowRule) == 1 && near(value, 0.0)) || ((lowRule) == 2 && value < 0.0))            \
      return;                                                                                                        \
    const bool differs = !near(value, (fallback));                                                                   \
    if ((form) == 'A' && !differs)                                                                                   \
    {                                                                                                                \
      const OdDgDimensionInfoLinkageImpl* held = info();                                                             \
      if (held && (slot).has(*held))                                                                                 \
        DG_STYLE_CHANGE_INFO(false, (slot).put(l, value, false));                                                   \
      return;                                                                                                        \
    }                                                                                                                \
    DG_STYLE_CHANGE_INFO(differs, (slot).put(l, value, differs));                                                   \
  }
// Whole numbers with 0 as the fallback. Setting 0 never makes a linkage; it only takes a value out
// of use. Any other number creates the linkage if need be and sets the use flag. The number
// travels through a double because the slot deals in doubles, which hold every 32-bit integer
// exactly.
#define DG_STYLE_INFO_INTEGER(Name, slot)                                                                             \
  OdInt32 CDGDimStyle::get##Name() const                                                                             \
  {                                                                                                                  \
    const OdDgDimensionInfoLinkageImpl* l = info();                                                                  \
    return l && (slot).has(*l) ? static_cast<OdInt32>((slot).get(*l)) : 0;                                           \
  }                                                                                                                  \
  void CDGDimStyle::set##Name(OdInt32 value)                                                                         \
  {                                                                                                                  \
    if (value == 0)                                                                                                  \
    {                                                                                                                \
      const OdDgDimensionInfoLinkageImpl* held = info();                                                             \
      if (held && (slot).has(*held))                                                                                 \
        DG_STYLE_CHANGE_INFO(false, (slot).put(l, 0.0, false));                                                     \
      return;                                                                                                        \
    }                                                                                                                \
    DG_STYLE_CHANGE_INFO(true, (slot).put(l, static_cast<double>(value), true));                                    \
  }
// A linkage is created only for a state that differs from the fallback: with fallback true and no
// linkage, switching on changes nothing and switching off creates one. A linkage that exists takes
// the state either way, so an earlier opposite state is overwritten.
#define DG_STYLE_INFO_FLAG(Name, place, number, fallback)                                                             \
  bool CDGDimStyle::get##Name() const                                                                                \
  {                                                                                                                  \
    const OdDgDimensionInfoLinkageImpl* l = info();                                                                  \
    return l ? readFlag(*l, place, number, fallback) : (fallback);                                                   \
  }                                                                                                                  \
  void CDGDimStyle::set##Name(OdUInt32 value)                                                                       \
  {                                                                                                                  \
    const bool on = odDgDimStyleSwitchOn(value);                                                                     \
    DG_STYLE_CHANGE_INFO(on != (fallback), writeFlag(l, place, number, on));                                         \
  }
// Created on the same terms as a switch, only for a code other than the fallback. An existing
// linkage has the code written even when it equals the fallback; unlike a scalar in an unplaced
// slot, it is then held and not removed.
#define DG_STYLE_INFO_CODE(Name, place, key, fallback)                                                                \
  OdUInt32 CDGDimStyle::get##Name() const                                                                            \
  {                                                                                                                  \
    const OdDgDimensionInfoLinkageImpl* l = info();                                                                  \
    return l ? readCode(*l, place, key, fallback) : static_cast<OdUInt32>(fallback);                                 \
  }                                                                                                                  \
  void CDGDimStyle::set##Name(OdUInt32 code)                                                                         \
  {                                                                                                                  \
    DG_STYLE_CHANGE_INFO(code != static_cast<OdUInt32>(fallback), writeCode(l, place, key, code));                   \
  }
#include "dimensions/DgDimStyleInfoValues.def"

// The linkage keeps this distance in storage units, the caller sees working units. Without a
// linkage or with the use flag clear it is 0.
double CDGDimStyle::getInfoStorageDistance(const OdDgElement* styleElement) const
{
  const OdDgDimensionInfoLinkageImpl* l = info();
  if (!l || !l->hasValue4())
    return 0.0;
  return l->getValue4() / uorsPerWorkingUnit(styleElement);
}

// The inverse of the getter: at 10000 storage units per working unit, 2.5 is stored as 25000 and
// read back as 2.5. Both calls need an element whose root model gives the same factor, since the
// factor itself is not kept; a null element uses the fixed one.
void CDGDimStyle::setInfoStorageDistance(double value, const OdDgElement* styleElement)
{
  if (!std::isfinite(value))
    return;
  // The test is made in working units, before scaling. A distance this small never creates a
  // linkage, since without one the getter returns 0 anyway.
  if (near(value, 0.0))
  {
    const OdDgDimensionInfoLinkageImpl* held = info();
    // The linkage's own setter clears the use flag for a value this small.
    if (held && held->hasValue4())
      DG_STYLE_CHANGE_INFO(false, l.setValue4(value));
    return;
  }
  const double uors = value * uorsPerWorkingUnit(styleElement);
  DG_STYLE_CHANGE_INFO(true, l.setValue4(uors));
}

#undef DG_STYLE_CHANGE_INFO

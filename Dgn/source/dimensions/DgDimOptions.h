// Dimension options: the optional blocks of a dimension record (tolerance,
// terminators, symbols, units, alternate formats, view, offset, proxy cell).
//
// A block opens with two bytes, its length in 16-bit words (the two bytes
// included) and its type code; the option's fields follow in a fixed order.
// The dimension's reader consumes the two bytes and picks the option by the
// type; the option reads the rest and writes all of it again. Fields that no
// accessor names are kept and written back as read.
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "extensions/DgExtensionBase.h"
#include "record/DgSymbologyTriple.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdString.h"

class OdDgFiler;

// The dimension an option belongs to, as the option sees it: told after a
// change, unless the option's updates are suspended.
class OdDgDimOptionOwner
{
public:
  virtual ~OdDgDimOptionOwner() = default;
  // `markModified`: whether the change is one the dimension records as a
  // modification (some settings only refresh what depends on them).
  virtual void optionModified(bool markModified) = 0;
};

class OdDgDimOption : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgDimOption);

public:
  enum Type
  {
    kNone = 0,
    kTolerance = 1,
    kTerminators = 2,
    kPrefixSymbol = 3,
    kSuffixSymbol = 4,
    kDiameterSymbol = 7,
    kPrefixSuffix = 8,
    kPrimaryUnits = 9,
    kSecondaryUnits = 10,
    kTerminatorSymbology = 11,
    kView = 12,
    kPrimaryAltFormat = 13,
    kOffset = 14,
    kSecondaryAltFormat = 15,
    kAltPrefixSeparator = 16,
    kAltSuffixSeparator = 17,
    kProxyCell = 18
  };
  Type getType() const { return static_cast<Type>(m_classValue); }

  // A new option of a type code; null for a code without an option class.
  static OdSmartPtr<OdDgDimOption> createObject(int type);

  // The block length in 16-bit words, the two header bytes included.
  virtual OdUInt8 blockLength() const { return 1; }
  // Reads the fields; the caller has consumed the two header bytes. What the
  // filer throws (a block cut short) passes on.
  virtual void readData(OdDgFiler* filer);
  // Writes the whole block: length, type, fields.
  void writeData(OdDgFiler* filer) const;
  // The same two under the names the dimension's readers use.
  void readOption(OdDgFiler* filer) { readData(filer); }
  void writeOption(OdDgFiler* filer) const { writeData(filer); }

  // Scaling of the distances an option keeps, when its dimension is scaled
  // by one factor or by one factor along its x and another along its y
  // direction. Kinds without distances keep theirs; the owner is not told.
  virtual void applyScale(double /*factor*/) {}
  virtual void applyScales(double /*factorX*/, double /*factorY*/) {}

  void setOwner(OdDgDimOptionOwner* owner) { m_owner = owner; }
  OdDgDimOptionOwner* owner() const { return m_owner; }
  void setUpdateSuspended(bool suspended) { m_suspended = suspended; }
  bool isUpdateSuspended() const { return m_suspended; }

protected:
  virtual void writeFields(OdDgFiler* filer) const;
  void onModified(bool markModified);

private:
  OdDgDimOptionOwner* m_owner = nullptr;
  bool m_suspended = false;
};
typedef OdSmartPtr<OdDgDimOption> OdDgDimOptionPtr;

// Type 1, 32 words: a flag word, a 32-bit value, six doubles and four
// 16-bit words. What the values mean is the dimension's business.
class OdDgDimOptionTolerance : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionTolerance);

public:
  OdDgDimOptionTolerance();
  OdUInt8 blockLength() const override { return 32; }
  void readData(OdDgFiler* filer) override;
  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags);
  // Values 0-5; OdError(eInvalidIndex) outside.
  double getValue(int index) const;
  void setValue(int index, double value);
  // Words 0-3; OdError(eInvalidIndex) outside.
  OdInt32 getWord(int index) const;
  void setWord(int index, OdInt32 value);
  // The six values and the three small values (words 0-2) one by one.
  void setValue1(double value) { setValue(0, value); }
  void setValue2(double value) { setValue(1, value); }
  void setValue3(double value) { setValue(2, value); }
  void setValue4(double value) { setValue(3, value); }
  void setValue5(double value) { setValue(4, value); }
  void setValue6(double value) { setValue(5, value); }
  void setByte1(OdUInt8 value) { setWord(0, value); }
  void setByte2(OdUInt8 value) { setWord(1, value); }
  void setByte3(OdUInt8 value) { setWord(2, value); }
  // The values by what they hold: the tolerance text width and height,
  // the lower (positive for a minus tolerance) and upper tolerance; flag
  // bit 0 shows equal tolerances stacked.
  double getTextWidth() const { return getValue(0); }
  double getTextHeight() const { return getValue(1); }
  double getLowerValue() const { return getValue(2); }
  double getUpperValue() const { return getValue(3); }
  bool getStackEqualFlag() const { return (m_flags & 1u) != 0; }

  // The flag word by its fields: bit 0, bits 1-2 kept in place (a get
  // answers them unshifted, a set takes them from value & 6) and bit 3.
  // The whole word keeps the low 16 bits of what it is given.
  bool getFlag0() const { return (m_flags & 1u) != 0; }
  void setFlag0(bool on) { setFlags(static_cast<OdUInt16>(on ? (m_flags | 1u) : (m_flags & ~1u))); }
  OdUInt32 getFlags1to2() const { return m_flags & 6u; }
  void setFlags1to2(OdUInt32 value) { setFlags(static_cast<OdUInt16>((m_flags & ~6u) | (value & 6u))); }
  bool getFlag3() const { return (m_flags & 8u) != 0; }
  void setFlag3(bool on) { setFlags(static_cast<OdUInt16>(on ? (m_flags | 8u) : (m_flags & ~8u))); }
  OdUInt32 getToleranceFlags() const { return m_flags; }
  void setToleranceFlags(OdUInt32 flags) { setFlags(static_cast<OdUInt16>(flags & 0xFFFFu)); }
  // The font of the tolerance texts (the block's 32-bit value).
  OdUInt32 getFontEntryId() const { return m_value; }
  void setFontEntryId(OdUInt32 font);
  double getValue1() const { return m_values[0]; }
  double getValue2() const { return m_values[1]; }
  double getValue3() const { return m_values[2]; }
  double getValue4() const { return m_values[3]; }
  double getValue5() const { return m_values[4]; }
  double getValue6() const { return m_values[5]; }
  // Words 1-3 are held wide and stored as their low 16 bits; word 4 is an
  // unsigned 16-bit value.
  OdInt32 getWord1() const { return m_words[0]; }
  OdInt32 getWord2() const { return m_words[1]; }
  OdInt32 getWord3() const { return m_words[2]; }
  void setWord1(OdInt32 value) { setWord(0, value); }
  void setWord2(OdInt32 value) { setWord(1, value); }
  void setWord3(OdInt32 value) { setWord(2, value); }
  OdUInt16 getWord4() const { return static_cast<OdUInt16>(m_words[3]); }
  void setWord4(OdUInt32 value) { setWord(3, static_cast<OdInt32>(value & 0xFFFFu)); }

  // Values 1, 5 and 6 are lengths along the dimension's x direction, 2 to
  // 4 along its y direction.
  void applyScale(double factor) override;
  void applyScales(double factorX, double factorY) override;

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  OdUInt16 m_flags = 0;
  OdUInt32 m_value = 0;
  double m_values[6] = {0.75, 1.0, 0.0, 0.0, 0.5, 0.5};
  OdInt32 m_words[4] = {};
};

// The accessors of one of the four terminators, by its slot: the type
// field of the flag word and the 64-bit slot, which holds a symbol's font
// in bits 0-31 and its character in bits 32-47, or a cell's handle.
#define DG_DIM_TERMINATOR_ACCESSORS(Name, Index)                                                                    \
  OdUInt32 get##Name##Type() const { return getTerminatorStyle(Index); }                                            \
  void set##Name##Type(OdUInt32 type) { setTerminatorStyle(Index, type); }                                          \
  OdUInt32 get##Name##SymbolFont() const { return static_cast<OdUInt32>(m_cells[Index] & 0xFFFFFFFFull); }          \
  void set##Name##SymbolFont(OdUInt32 font) { setSlotFont(Index, font); }                                          \
  OdUInt32 get##Name##SymbolChar() const { return static_cast<OdUInt32>(m_cells[Index] >> 32); }                    \
  void set##Name##SymbolChar(OdUInt32 character) { setSlotChar(Index, character); }                                 \
  OdUInt64 get##Name##CellId() const { return m_cells[Index]; }                                                     \
  void set##Name##CellId(OdUInt64 handle) { setCellHandle(Index, handle); }

// Type 2, 24 words: a flag word, a 32-bit value, the four terminators'
// slots and the scale of scaled cells. The changes refresh what depends on
// them without counting as a modification of the dimension.
class OdDgDimOptionTerminators : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionTerminators);

public:
  OdDgDimOptionTerminators() { setClassValue(kTerminators); }
  OdUInt8 blockLength() const override { return 24; }
  void readData(OdDgFiler* filer) override;
  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags);
  // The whole flag word, set without telling the owner.
  OdUInt16 getTerminatorFlags() const { return m_flags; }
  void setTerminatorFlags(OdUInt16 flags) { m_flags = flags; }
  // Slots 0-3 (arrow, stroke, origin, dot); OdError(eInvalidIndex) outside.
  OdUInt64 getCellHandle(int index) const;
  void setCellHandle(int index, OdUInt64 handle);
  double getScale() const { return m_scale; }
  void setScale(double scale);
  double getTerminatorScale() const { return getScale(); }
  void setTerminatorScale(double scale) { setScale(scale); }
  // The types of terminators 0-3, 3-bit fields of the flags (bits 0-2,
  // 3-5, 6-8, 9-11): 0 default, 1 symbol, 2 cell, 3 scaled cell; a stored 4
  // or more reads 0, a type above 7 keeps its low three bits.
  // OdError(eInvalidIndex) outside the four.
  OdUInt32 getTerminatorStyle(int index) const;
  void setTerminatorStyle(int index, OdUInt32 style);
  // A symbol terminator: font and character into the terminator's slot.
  void setTerminatorSymbol(int index, OdUInt32 font, OdUInt32 character);
  void setTerminatorCellId(int index, OdUInt64 handle) { setCellHandle(index, handle); }

  DG_DIM_TERMINATOR_ACCESSORS(Arrow, 0)
  DG_DIM_TERMINATOR_ACCESSORS(Stroke, 1)
  DG_DIM_TERMINATOR_ACCESSORS(Origin, 2)
  DG_DIM_TERMINATOR_ACCESSORS(Dot, 3)

  // A fifth terminator, with the types of the four others. It is not part
  // of the block: the dimension keeps it in its info linkage.
  OdInt32 getExtraTerminatorType() const { return m_extraType; }
  void setExtraTerminatorType(OdInt32 type);
  OdInt32 getExtraTerminatorFont() const { return m_extraFont; }
  void setExtraTerminatorFont(OdInt32 font);
  OdInt32 getExtraTerminatorChar() const { return m_extraChar; }
  void setExtraTerminatorChar(OdInt32 character);
  OdDgElementId getExtraTerminatorCell() const { return m_extraCell; }
  void setExtraTerminatorCell(const OdDgElementId& cell);

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  void setSlotFont(int index, OdUInt32 font);
  void setSlotChar(int index, OdUInt32 character);
  OdUInt16 m_flags = 0;
  OdUInt32 m_value = 0;
  OdUInt64 m_cells[4] = {};
  double m_scale = 1.0;
  OdInt32 m_extraType = 0;
  OdInt32 m_extraFont = 0;
  OdInt32 m_extraChar = 0;
  OdDgElementId m_extraCell;
};
#undef DG_DIM_TERMINATOR_ACCESSORS

// Type 8, 8 words: a flag word and six characters, held as signed values
// widened from their 16 bits and written back as the low 16 bits.
class OdDgDimOptionPrefixSuffix : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionPrefixSuffix);

public:
  OdDgDimOptionPrefixSuffix() { setClassValue(kPrefixSuffix); }
  OdUInt8 blockLength() const override { return 8; }
  void readData(OdDgFiler* filer) override;
  // Characters 1-6; OdError(eInvalidIndex) outside.
  OdInt32 getChar(int number) const;
  void setChar(int number, OdInt32 code);
  OdInt32 getChar1() const { return getChar(1); }
  OdInt32 getChar2() const { return getChar(2); }
  OdInt32 getChar3() const { return getChar(3); }
  OdInt32 getChar4() const { return getChar(4); }
  OdInt32 getChar5() const { return getChar(5); }
  OdInt32 getChar6() const { return getChar(6); }
  // The value's prefix and suffix characters (0 none).
  OdInt32 getPrefixChar() const { return getChar(1); }
  OdInt32 getSuffixChar() const { return getChar(2); }
  void setChar1(OdInt32 code) { setChar(1, code); }
  void setChar2(OdInt32 code) { setChar(2, code); }
  void setChar3(OdInt32 code) { setChar(3, code); }
  void setChar4(OdInt32 code) { setChar(4, code); }
  void setChar5(OdInt32 code) { setChar(5, code); }
  void setChar6(OdInt32 code) { setChar(6, code); }

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  OdInt32 m_flags = 0;
  OdInt32 m_chars[6] = {};
};

// Type 11, 10 words: a reserved word (written as 0), the use flags (bit 0
// style, 1 weight, 2 colour) and the symbology triple.
class OdDgDimOptionTerminatorSymbology : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionTerminatorSymbology);

public:
  OdDgDimOptionTerminatorSymbology() { setClassValue(kTerminatorSymbology); }
  OdUInt8 blockLength() const override { return 10; }
  void readData(OdDgFiler* filer) override;
  bool getUseStyle() const { return (m_flags & 1u) != 0; }
  void setUseStyle(bool on) { setFlag(1u, on); }
  bool getUseWeight() const { return (m_flags & 2u) != 0; }
  void setUseWeight(bool on) { setFlag(2u, on); }
  bool getUseColor() const { return (m_flags & 4u) != 0; }
  void setUseColor(bool on) { setFlag(4u, on); }
  void setStyleFlag(bool on) { setUseStyle(on); }
  void setWeightFlag(bool on) { setUseWeight(on); }
  void setColorFlag(bool on) { setUseColor(on); }
  OdUInt32 getStyle() const { return static_cast<OdUInt32>(m_symbology.lineStyle); }
  void setStyle(OdUInt32 style);
  OdUInt32 getWeight() const { return m_symbology.lineWeight; }
  void setWeight(OdUInt32 weight);
  OdUInt32 getColor() const { return m_symbology.color; }
  void setColor(OdUInt32 color);

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  void setFlag(OdUInt32 bit, bool on);
  OdUInt32 m_flags = 0;
  CDGSymbology m_symbology;
};

// Type 12, 20 words: three kept words and the view rotation as four doubles.
class OdDgDimOptionView : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionView);

public:
  OdDgDimOptionView() { setClassValue(kView); }
  OdUInt8 blockLength() const override { return 20; }
  void readData(OdDgFiler* filer) override;
  // The four values in stored order, as (w, x, y, z).
  OdGeQuaternion getRotationQuaternion() const;
  void setRotationQuaternion(const OdGeQuaternion& q);
  // The four values as the upper 2 x 2 block of a 2D matrix, row by row;
  // the rest of the matrix is the identity's and is not stored.
  OdGeMatrix2d getRotation() const;
  void setRotation(const OdGeMatrix2d& m);
  // A 3D dimension's view as its four values (w, x, y, z); a 2D one's as
  // the upper 2 x 2 block of the matrix, row by row.
  void setRotation3d(double w, double x, double y, double z) { setRotationQuaternion(OdGeQuaternion(w, x, y, z)); }
  void setRotation2d(const OdGeMatrix3d& m);

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  OdUInt16 m_words[3] = {};
  double m_rotation[4] = {1.0, 0.0, 0.0, 0.0};
};

// Type 14, 3 words: a kept first word and a flag word of small fields.
class OdDgDimOptionOffset : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionOffset);

public:
  OdDgDimOptionOffset() { setClassValue(kOffset); }
  OdUInt8 blockLength() const override { return 3; }
  void readData(OdDgFiler* filer) override;
  OdUInt32 getBits0to3() const { return m_flags & 0xFu; }
  OdUInt32 getBits4to7() const { return (m_flags >> 4) & 0xFu; }
  OdUInt32 getBits9to10() const { return (m_flags >> 9) & 3u; }
  bool getBit8() const { return (m_flags & 0x100u) != 0; }
  bool getBit11() const { return (m_flags & 0x800u) != 0; }
  // A value wider than its field keeps its low bits.
  void setBits0to3(OdUInt32 value) { setField(0, 0xF, value); }
  void setBits4to7(OdUInt32 value) { setField(4, 0xF, value); }
  void setBits9to10(OdUInt32 value) { setField(9, 3, value); }
  void setBit8(bool on) { setField(8, 1, on ? 1 : 0); }
  void setBit11(bool on) { setField(11, 1, on ? 1 : 0); }
  OdUInt16 getFirstWord() const { return m_first; }
  void setFirstWord(OdUInt16 word) { m_first = word; }
  // The whole flag word, set without telling the owner.
  OdUInt16 getOffsetFlags() const { return m_flags; }
  void setOffsetFlags(OdUInt16 flags) { m_flags = flags; }

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  void setField(int shift, OdUInt32 mask, OdUInt32 value);
  OdUInt16 m_first = 0;
  OdUInt16 m_flags = 0;
};

// Type 18, 56 words: three kept words, the origin, the rotation (nine
// doubles, row by row) and four words, the first one public. The proxy
// cell's element id is kept beside the block.
class OdDgDimOptionProxyCell : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionProxyCell);

public:
  OdDgDimOptionProxyCell() { setClassValue(kProxyCell); }
  OdUInt8 blockLength() const override { return 56; }
  void readData(OdDgFiler* filer) override;
  OdGePoint3d getOrigin() const { return m_origin; }
  void setOrigin(const OdGePoint3d& origin) { m_origin = origin; }
  // Only the upper 3 by 3 part reaches the file.
  OdGeMatrix3d getTransformation() const { return m_transformation; }
  void setTransformation(const OdGeMatrix3d& m) { m_transformation = m; }
  OdUInt16 getExtraWord() const { return m_trailing[0]; }
  void setExtraWord(OdUInt16 word) { m_trailing[0] = word; }
  OdDgElementId getProxyCellId() const { return m_cellId; }
  void setProxyCellId(const OdDgElementId& id) { m_cellId = id; }
  // Bit 0 of the first kept word: set in every stored proxy cell option
  // (the drawings carry 1 or 3 there); attaching a proxy cell sets it.
  // The word's other bits are kept.
  bool getProxyCellSwitch() const { return (m_words[0] & 1u) != 0; }
  void setProxyCellSwitch(bool on)
  {
    m_words[0] = static_cast<OdUInt16>(on ? (m_words[0] | 1u) : (m_words[0] & ~1u));
  }

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  OdUInt16 m_words[3] = {};
  OdGePoint3d m_origin;
  OdGeMatrix3d m_transformation;
  OdUInt16 m_trailing[4] = {};
  OdDgElementId m_cellId;
};

// A unit of a units option: base and system codes, numerator over
// denominator units in one metre, and a label (not stored in the block).
struct OdDgDimUnitDefinition
{
  OdUInt32 base = 1;
  OdUInt32 system = 1;
  double numerator = 1.0;
  double denominator = 1.0;
  OdString label = OdString(L"m");
};

// Types 9 and 10, 28 words: a flag word, the packed master and sub unit
// words (bits 0-2 base, 3-5 system, the rest kept), a kept word, the value,
// and numerator and denominator of each unit.
class OdDgDimOptionUnits : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionUnits);

public:
  OdUInt8 blockLength() const override { return 28; }
  void readData(OdDgFiler* filer) override;
  bool getFlag0() const { return (m_flags & 1u) != 0; }
  void setFlag0(bool on);
  // Base reported as 1 or 0, system as 1, 2 or 0; a stored code outside
  // those stays in the record until the unit is set.
  void getMasterUnit(OdDgDimUnitDefinition& unit) const { report(m_master, unit); }
  void setMasterUnit(const OdDgDimUnitDefinition& unit) { store(m_master, unit); }
  void getSubUnit(OdDgDimUnitDefinition& unit) const { report(m_sub, unit); }
  void setSubUnit(const OdDgDimUnitDefinition& unit) { store(m_sub, unit); }
  // The labels alone (the dimension keeps them in its string linkages);
  // setting one reports a change like the unit setters.
  OdString getMasterLabel() const { return m_master.label; }
  void setMasterLabel(const OdString& label);
  OdString getSubLabel() const { return m_sub.label; }
  void setSubLabel(const OdString& label);
  double getValue() const { return m_value; }
  void setValue(double value);

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  static void report(const OdDgDimUnitDefinition& stored, OdDgDimUnitDefinition& out);
  void store(OdDgDimUnitDefinition& stored, const OdDgDimUnitDefinition& given);
  OdUInt16 m_flags = 0;
  OdUInt32 m_masterWord = 0;
  OdUInt32 m_subWord = 0;
  OdUInt32 m_kept = 0;
  double m_value = 0.0;
  // A new option's units are the standard metre: base 1, system 2 (a
  // metric unit), one unit in one metre, labelled "m".
  OdDgDimUnitDefinition m_master{1, 2, 1.0, 1.0, OdString(L"m")};
  OdDgDimUnitDefinition m_sub{1, 2, 1.0, 1.0, OdString(L"m")};
};

// Types 13 and 15, 8 words: a flag word (bits 0-7 accuracy, 8-14 flags, 15
// a flag stored inverted), a kept word and the threshold distance.
class OdDgDimOptionAltFormat : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionAltFormat);

public:
  OdUInt8 blockLength() const override { return 8; }
  void readData(OdDgFiler* filer) override;
  OdUInt16 getAccuracy() const { return m_flags & 0xFFu; }
  // Codes of 256 and more are refused with OdError(eInvalidInput).
  void setAccuracy(OdUInt16 accuracy);
  bool getFlag(int bit) const;
  // Bits 8-14; OdError(eInvalidIndex) for another bit.
  void setFlag(int bit, bool on);
  // The seven flags one by one; the pair for bit 15 stands before bit 14's.
  bool getFlag8() const { return getFlag(8); }
  void setFlag8(bool on) { setFlag(8, on); }
  bool getFlag9() const { return getFlag(9); }
  void setFlag9(bool on) { setFlag(9, on); }
  bool getFlag10() const { return getFlag(10); }
  void setFlag10(bool on) { setFlag(10, on); }
  bool getFlag11() const { return getFlag(11); }
  void setFlag11(bool on) { setFlag(11, on); }
  bool getFlag12() const { return getFlag(12); }
  void setFlag12(bool on) { setFlag(12, on); }
  bool getFlag13() const { return getFlag(13); }
  void setFlag13(bool on) { setFlag(13, on); }
  bool getNotFlag15() const { return (m_flags & 0x8000u) == 0; }
  void setNotFlag15(bool on);
  bool getFlag14() const { return getFlag(14); }
  void setFlag14(bool on) { setFlag(14, on); }
  double getThreshold() const { return m_threshold; }
  void setThreshold(double value);
  // The threshold is a distance: it follows a scale by one factor (a scale
  // by two factors leaves it, the dimension then scales it by its x factor).
  void applyScale(double factor) override { m_threshold *= factor; }
  // The flags by what they say: the comparison includes equality (12),
  // a zero master part shows (13), the comparison is "greater" (14), a
  // zero sub part shows (bit 15 clear).
  bool getComparisonOrEqual() const { return getFlag(12); }
  bool getShowZeroMaster() const { return getFlag(13); }
  bool getComparisonGreater() const { return getFlag(14); }
  bool getShowZeroSub() const { return getNotFlag15(); }

protected:
  void writeFields(OdDgFiler* filer) const override;

private:
  OdUInt16 m_flags = 0;
  OdUInt32 m_kept = 0;
  double m_threshold = 0.0;
};

// Types 7, 16 and 17 (and the prefix and suffix symbols), 4 words: the
// symbol font entry id, a signed 16-bit value widened (and written back as
// its low 16 bits), then the character code as a 32-bit value.
class OdDgDimOptionSymbol : public OdDgDimOption
{
  RX_DECLARE_MEMBERS(OdDgDimOptionSymbol);

public:
  OdUInt8 blockLength() const override { return 4; }
  void readData(OdDgFiler* filer) override;
  OdUInt32 getSymbolChar() const { return m_char; }
  virtual void setSymbolChar(OdUInt32 code);
  OdInt32 getSymbolFont() const { return m_font; }
  virtual void setSymbolFont(OdInt32 font);

protected:
  void writeFields(OdDgFiler* filer) const override;
  OdInt32 m_font = 0;
  OdUInt32 m_char = 0;
};

// Types 3 and 4: a symbol that is a character (kind 1) or a cell (kind 2,
// by handle and scale). Only a character symbol reaches the file; one read
// from a file is a character symbol.
class OdDgDimOptionPrefixSuffixSymbol : public OdDgDimOptionSymbol
{
  RX_DECLARE_MEMBERS(OdDgDimOptionPrefixSuffixSymbol);

public:
  enum Kind
  {
    kNoSymbol = 0,
    kCharacter = 1,
    kCell = 2
  };
  void readData(OdDgFiler* filer) override;
  void setSymbolChar(OdUInt32 code) override;
  void setSymbolFont(OdInt32 font) override;
  OdUInt32 getSymbolKind() const { return m_kind; }
  void setSymbolKind(OdUInt32 kind);
  OdUInt64 getCellHandle() const { return m_cell; }
  void setCellHandle(OdUInt64 handle);
  // The same kind as a presence code (0 nothing, 1 character, 2 cell; any
  // value is kept), and the cell by its element id, whose handle is the
  // one the cell symbol keeps.
  OdUInt32 getPresence() const { return getSymbolKind(); }
  void setPresence(OdUInt32 presence) { setSymbolKind(presence); }
  OdDgElementId getCellId() const { return m_cellId; }
  void setCellId(const OdDgElementId& cell);
  double getCellScale() const { return m_scale; }
  void setCellScale(double scale);

private:
  OdUInt32 m_kind = kNoSymbol;
  OdUInt64 m_cell = 0;
  OdDgElementId m_cellId;
  double m_scale = 1.0;
};

// The option area of a dimension record: blocks one after the other, each
// opening with its length in words and its type. Blocks of a type without
// an option class, or whose length is not the one their class reads, are
// kept as their bytes and written back unchanged.
class OdDgDimOptionArea
{
public:
  struct Block
  {
    OdUInt8 type = 0;
    OdDgDimOptionPtr option;          // null for a block kept as bytes
    std::vector<OdUInt8> bytes;       // the whole block when kept as bytes
  };

  // Splits an area into blocks. A length of 0 (which would never advance)
  // or one that runs past the area makes the area malformed: false, and
  // the area is left empty.
  bool read(const OdUInt8* data, std::size_t size);
  // Every block in order.
  void write(std::vector<OdUInt8>& out) const;

  const std::vector<Block>& blocks() const { return m_blocks; }
  // The first option of the type, or null.
  OdDgDimOption* find(OdDgDimOption::Type type) const;
  // Replaces the option of its type, or appends it.
  void set(OdDgDimOption* option);
  // Removes every block of the type; how many went.
  std::size_t remove(OdUInt8 type);

private:
  std::vector<Block> m_blocks;
};

// The member-less dimension options (units, alternate formats, symbols).
#define DG_EXT_KINDS_UNDER_OdDgDimOption ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionUnits ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionAltFormat ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionSymbol ~, 1
#define DG_EXT_KINDS_UNDER_OdDgDimOptionPrefixSuffixSymbol ~, 1
#include "extensions/DgExtensionKindRows.h"
#undef DG_EXT_KINDS_UNDER_OdDgDimOptionPrefixSuffixSymbol
#undef DG_EXT_KINDS_UNDER_OdDgDimOptionSymbol
#undef DG_EXT_KINDS_UNDER_OdDgDimOptionAltFormat
#undef DG_EXT_KINDS_UNDER_OdDgDimOptionUnits
#undef DG_EXT_KINDS_UNDER_OdDgDimOption

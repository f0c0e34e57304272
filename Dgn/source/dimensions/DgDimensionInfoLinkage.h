// The dimension info linkage (id 0x56DE, sub-type 6): up to nineteen
// values of a dimension, each guarded by a bit of a presence word; values
// 5, 10 and 19 are flag words (A, B and C) packed with flags and small
// coded fields. Getters answer the stored value whatever its bit; the
// setters of the flag words' flags and fields keep each word's presence
// bit in step with the word.
#pragma once

#include <map>

#include "dimensions/DgDimensionKinds.h"

class OdDgDimensionInfoLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionInfoLinkage, 6>
{
public:
  OdDgDimensionInfoLinkageImpl();
  static OdSmartPtr<OdDgDimensionInfoLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionInfoLinkageImpl> cast(const OdRxObject* o);

  OdUInt32 getPresenceFlags() const { return m_presence; }
  // Presence bits by value. False for 10 resets field B20 first and keeps
  // bit 10 while flags B is not 0; false for 19 clears field C0 and keeps
  // bit 19 while flags C has other bits; false for 11 and 12 zeroes the
  // value.
  bool hasValue0() const { return present(0); }
  void setHasValue0(bool on) { setPresent(0, on); }
  bool hasValue1() const { return present(1); }
  void setHasValue1(bool on) { setPresent(1, on); }
  bool hasValue2() const { return present(2); }
  void setHasValue2(bool on) { setPresent(2, on); }
  bool hasValue3() const { return present(3); }
  void setHasValue3(bool on) { setPresent(3, on); }
  bool hasValue4() const { return present(4); }
  void setHasValue4(bool on) { setPresent(4, on); }
  bool hasValue5() const { return present(5); }
  void setHasValue5(bool on) { setPresent(5, on); }
  bool hasValue6() const { return present(6); }
  void setHasValue6(bool on) { setPresent(6, on); }
  bool hasValue7() const { return present(7); }
  void setHasValue7(bool on) { setPresent(7, on); }
  bool hasValue8() const { return present(8); }
  void setHasValue8(bool on) { setPresent(8, on); }
  bool hasValue9() const { return present(9); }
  void setHasValue9(bool on) { setPresent(9, on); }
  bool hasValue10() const { return present(10); }
  void setHasValue10(bool on) { setPresent(10, on); }
  bool hasValue11() const { return present(11); }
  void setHasValue11(bool on) { setPresent(11, on); }
  bool hasValue12() const { return present(12); }
  void setHasValue12(bool on) { setPresent(12, on); }
  bool hasValue13() const { return present(13); }
  void setHasValue13(bool on) { setPresent(13, on); }
  bool hasValue14() const { return present(14); }
  void setHasValue14(bool on) { setPresent(14, on); }
  bool hasValue15() const { return present(15); }
  void setHasValue15(bool on) { setPresent(15, on); }
  bool hasValue16() const { return present(16); }
  void setHasValue16(bool on) { setPresent(16, on); }
  bool hasValue18() const { return present(18); }
  void setHasValue18(bool on) { setPresent(18, on); }
  bool hasValue19() const { return present(19); }
  void setHasValue19(bool on) { setPresent(19, on); }

  // Values 0 and 1 (16-bit signed); the setters set their bits.
  OdInt16 getValue0() const { return static_cast<OdInt16>(m_int[0]); }
  void setValue0(OdInt16 v);
  OdInt16 getValue1() const { return static_cast<OdInt16>(m_int[1]); }
  void setValue1(OdInt16 v);
  // Doubles 2-4, 6-9, 13, 14, 16, 18. Setters of 2 and 3 leave the bit;
  // setValue4 follows its own rule.
  double getValue2() const { return m_double[2]; }
  void setValue2(double v) { setDoubleValue(2, v); }
  double getValue3() const { return m_double[3]; }
  void setValue3(double v) { setDoubleValue(3, v); }
  double getValue6() const { return m_double[6]; }
  void setValue6(double v) { setDoubleValue(6, v); }
  double getValue7() const { return m_double[7]; }
  void setValue7(double v) { setDoubleValue(7, v); }
  double getValue8() const { return m_double[8]; }
  void setValue8(double v) { setDoubleValue(8, v); }
  double getValue9() const { return m_double[9]; }
  void setValue9(double v) { setDoubleValue(9, v); }
  double getValue13() const { return m_double[13]; }
  void setValue13(double v) { setDoubleValue(13, v); }
  double getValue14() const { return m_double[14]; }
  void setValue14(double v) { setDoubleValue(14, v); }
  double getValue16() const { return m_double[16]; }
  void setValue16(double v) { setDoubleValue(16, v); }
  double getValue18() const { return m_double[18]; }
  void setValue18(double v) { setDoubleValue(18, v); }
  double getValue4() const { return m_double[4]; }
  // Within 1e-10 of 0: clears bit 4 and flags A bit 0 (and bit 5 when
  // flags A becomes 0); else sets bits 4 and 5 and flags A bit 0.
  void setValue4(double v);
  // Values 11 (32-bit), 12 and 15 (16-bit): stored only.
  OdUInt32 getValue11() const { return m_int[11]; }
  void setValue11(OdUInt32 v) { m_int[11] = v; }
  OdUInt16 getValue12() const { return static_cast<OdUInt16>(m_int[12]); }
  void setValue12(OdUInt16 v) { m_int[12] = v; }
  OdUInt16 getValue15() const { return static_cast<OdUInt16>(m_int[15]); }
  void setValue15(OdUInt16 v) { m_int[15] = v; }

  OdUInt16 getFlagsA() const { return static_cast<OdUInt16>(m_int[5]); }
  OdUInt32 getFlagsB() const { return m_int[10]; }
  OdUInt32 getFlagsC() const { return m_int[19]; }
  void setFlagsA(OdUInt16 v) { m_int[5] = v; }
  void setFlagsB(OdUInt32 v) { m_int[10] = v; }
  void setFlagsC(OdUInt32 v) { m_int[19] = v; }

  // Single flags: A bits 1, 9-14; B bits 15, 18, 22; C bits 3-9, 11. A
  // getter answers false while its word is absent.
  bool getFlagA1() const { return flag(5, 1); }
  void setFlagA1(bool on) { setFlag(5, 1, on); }
  bool getFlagA9() const { return flag(5, 9); }
  void setFlagA9(bool on) { setFlag(5, 9, on); }
  bool getFlagA10() const { return flag(5, 10); }
  void setFlagA10(bool on) { setFlag(5, 10, on); }
  bool getFlagA11() const { return flag(5, 11); }
  void setFlagA11(bool on) { setFlag(5, 11, on); }
  bool getFlagA12() const { return flag(5, 12); }
  void setFlagA12(bool on) { setFlag(5, 12, on); }
  bool getFlagA13() const { return flag(5, 13); }
  void setFlagA13(bool on) { setFlag(5, 13, on); }
  bool getFlagA14() const { return flag(5, 14); }
  void setFlagA14(bool on) { setFlag(5, 14, on); }
  bool getFlagB15() const { return flag(10, 15); }
  void setFlagB15(bool on) { setFlag(10, 15, on); }
  bool getFlagB18() const { return flag(10, 18); }
  void setFlagB18(bool on) { setFlag(10, 18, on); }
  bool getFlagB22() const { return flag(10, 22); }
  void setFlagB22(bool on) { setFlag(10, 22, on); }
  bool getFlagC3() const { return flag(19, 3); }
  void setFlagC3(bool on) { setFlag(19, 3, on); }
  bool getFlagC4() const { return flag(19, 4); }
  void setFlagC4(bool on) { setFlag(19, 4, on); }
  bool getFlagC5() const { return flag(19, 5); }
  void setFlagC5(bool on) { setFlag(19, 5, on); }
  bool getFlagC6() const { return flag(19, 6); }
  void setFlagC6(bool on) { setFlag(19, 6, on); }
  bool getFlagC7() const { return flag(19, 7); }
  void setFlagC7(bool on) { setFlag(19, 7, on); }
  bool getFlagC8() const { return flag(19, 8); }
  void setFlagC8(bool on) { setFlag(19, 8, on); }
  bool getFlagC9() const { return flag(19, 9); }
  void setFlagC9(bool on) { setFlag(19, 9, on); }
  bool getFlagC11() const { return flag(19, 11); }
  void setFlagC11(bool on) { setFlag(19, 11, on); }
  bool getFlagNotB19() const;
  void setFlagNotB19(bool on);

  // Coded fields.
  int getFieldA2() const;
  void setFieldA2(int v);
  int getFieldA7() const;
  void setFieldA7(int v);
  int getFieldB0() const;
  void setFieldB0(int v);
  int getFieldB3() const;
  void setFieldB3(int v);
  int getFieldB5() const;
  void setFieldB5(int v);
  int getFieldB7() const { return fieldB4Bits(7); }
  void setFieldB7(int v) { setFieldB4Bits(7, v); }
  int getFieldB11() const { return fieldB4Bits(11); }
  void setFieldB11(int v) { setFieldB4Bits(11, v); }
  int getFieldB16() const;
  void setFieldB16(int v);
  int getFieldB20() const;
  void setFieldB20(int v);
  int getFieldB23() const;
  void setFieldB23(int v);
  int getFieldC0() const { return static_cast<int>(m_int[19] & 7u); }
  void setFieldC0(int v);

  // Flags the public interface names by number (InfoFlag4 ... and the
  // use-minimum-leader flag, 3) whose place in the stored linkage no
  // description gives. They live with the object, copy with it and count
  // for emptiness, but are never written, so that no file gets a bit whose
  // meaning to other readers is unknown.
  bool hasUnplacedFlag(int n) const { return n >= 0 && n < 32 && ((m_unplacedSet >> n) & 1u); }
  bool getUnplacedFlag(int n) const { return hasUnplacedFlag(n) && ((m_unplacedOn >> n) & 1u); }
  void setUnplacedFlag(int n, bool on);

  // Values by number, for callers that name their values by place: the
  // presence bit of value 0 to 16, 18 or 19 (OdError(eInvalidIndex) for
  // another number, as the numbered setters), and the doubles (2-4, 6-9,
  // 13, 14, 16, 18; another number reads 0.0 and its setter throws
  // OdError(eInvalidIndex)). setDouble marks the value present as the
  // numbered setters do.
  bool hasValue(int n) const { return present(n); }
  void setHasValue(int n, bool on) { setPresent(n, on); }
  double getDouble(int n) const { return isDoubleValue(n) ? m_double[n] : 0.0; }
  void setDouble(int n, double v) { setDoubleValue(n, v); }

  // Values a dimension style names (its settings beyond the data block)
  // whose place in the stored linkage no description gives, by a key of
  // the style's choosing. Like the unplaced flags they live with the
  // object, copy with it and count for emptiness, but are never written.
  bool hasUnplacedValue(int key) const { return m_unplacedValues.count(key) != 0; }
  // `fallback` while the value is absent.
  double getUnplacedValue(int key, double fallback) const;
  void setUnplacedValue(int key, double value) { m_unplacedValues[key] = value; }
  void clearUnplacedValue(int key) { m_unplacedValues.erase(key); }

  // The unplaced flags and values of the other, replacing this one's.
  void copyUnplacedFrom(const OdDgDimensionInfoLinkageImpl& other)
  {
    m_unplacedSet = other.m_unplacedSet;
    m_unplacedOn = other.m_unplacedOn;
    m_unplacedValues = other.m_unplacedValues;
  }

  bool isEmpty() const;
  // Empty as the file sees it: nothing that has a stored place is held.
  bool isStoredEmpty() const;
  // Takes every value the other has present (flags words whole); without
  // the other's flags A, this one's flags A bit 0 goes.
  void copyFrom(const OdDgDimensionInfoLinkageImpl* other);
  void copyFrom(const OdSmartPtr<OdDgDimensionInfoLinkageImpl>& other) { copyFrom(other.get()); }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  bool present(int n) const { return n >= 0 && n < 20 && ((m_presence >> n) & 1u); }
  void setPresent(int n, bool on);
  void setDoubleValue(int n, double v);
  static bool isDoubleValue(int n);
  bool flag(int word, int bit) const { return present(word) && ((m_int[word] >> bit) & 1u); }
  void setFlag(int word, int bit, bool on);
  // Sets the word's presence bit, replaces the field's bits by `code`, and
  // clears the presence bit again when no code went in and the word is 0.
  void setField(int word, OdUInt32 mask, OdUInt32 code, bool mayClear);
  void presenceFollowsWord(int word)
  {
    if (m_int[word] == 0)
      m_presence &= ~(1u << word);
  }
  int fieldB4Bits(int shift) const;
  void setFieldB4Bits(int shift, int v);

  OdUInt32 m_presence = 0;
  OdUInt32 m_unplacedSet = 0;
  OdUInt32 m_unplacedOn = 0;
  std::map<int, double> m_unplacedValues;
  double m_double[20] = {};
  OdUInt32 m_int[20] = {};
};

OdDgAttributeLinkagePtr odDgCreateDimensionInfoKind(const OdUInt8* bytes, std::size_t size);

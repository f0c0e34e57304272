// The dimension info linkage (id 0x56DE, sub-type 6): up to nineteen
// values of a dimension, each guarded by a bit of a presence word; values
// 5, 10 and 19 are flag words (A, B and C) packed with flags and small
// coded fields. Getters answer the stored value whatever its bit; the
// setters of the flag words' flags and fields keep each word's presence
// bit in step with the word.
#pragma once

#include "dimensions/DgDimensionKinds.h"

class OdDgDimensionInfoLinkageImpl : public OdDgDimensionKindImpl<OdDgDimensionInfoLinkage, 6>
{
public:
  OdDgDimensionInfoLinkageImpl();
  static OdSmartPtr<OdDgDimensionInfoLinkageImpl> createObject();
  static OdSmartPtr<OdDgDimensionInfoLinkageImpl> cast(const OdRxObject* o);

  OdUInt32 getPresenceFlags() const { return m_presence; }
  bool hasValue(int n) const { return n >= 0 && n < 20 && ((m_presence >> n) & 1u); }
  // False for 10 resets field B20 first and keeps bit 10 while flags B is
  // not 0; false for 19 clears field C0 and keeps bit 19 while flags C has
  // other bits; false for 11 and 12 zeroes the value.
  void setHasValue(int n, bool on);

  // Values 0 and 1 (16-bit signed); the setters set their bits.
  OdInt16 getValue0() const { return static_cast<OdInt16>(m_int[0]); }
  void setValue0(OdInt16 v);
  OdInt16 getValue1() const { return static_cast<OdInt16>(m_int[1]); }
  void setValue1(OdInt16 v);
  // Doubles 2-4, 6-9, 13, 14, 16, 18. Setters of 2 and 3 leave the bit;
  // setValue(4) follows its own rule (see setValue4).
  double getDouble(int n) const;
  void setDouble(int n, double v);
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
  bool getFlagA(int bit) const { return flag(5, bit); }
  void setFlagA(int bit, bool on) { setFlag(5, bit, on); }
  bool getFlagB(int bit) const { return flag(10, bit); }
  void setFlagB(int bit, bool on) { setFlag(10, bit, on); }
  bool getFlagC(int bit) const { return flag(19, bit); }
  void setFlagC(int bit, bool on) { setFlag(19, bit, on); }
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

  bool isEmpty() const;
  // Takes every value the other has present (flags words whole); without
  // the other's flags A, this one's flags A bit 0 goes.
  void copyFrom(const OdDgDimensionInfoLinkageImpl* other);

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  static bool isDoubleValue(int n);
  bool flag(int word, int bit) const { return hasValue(word) && ((m_int[word] >> bit) & 1u); }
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
  double m_double[20] = {};
  OdUInt32 m_int[20] = {};
};

OdDgAttributeLinkagePtr odDgCreateDimensionInfoKind(const OdUInt8* bytes, std::size_t size);

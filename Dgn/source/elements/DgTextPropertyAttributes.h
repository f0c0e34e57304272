// The text attribute part of texts and text nodes: two flag words and the
// values they announce, stored as one raw linkage of primary id 0x80D4 in
// the element's linkage store (not a linkage object of the factory).
//
// Stored form after the 4-byte linkage header: the first flag word, a
// reserved word, the second flag word, then only the values whose flag is
// set, in a fixed order, and zeros up to the size the header encodes. The
// values stay in memory while their flag is clear; whether one reaches the
// file depends only on the flags when it is written.
#pragma once

#include <vector>

#include "elements/DgAttributeLinkage.h"
#include "record/DgLinkageStore.h"
#include "OdResult.h"

class CDGAttribText
{
public:
  static constexpr OdUInt16 kPrimaryId = 0x80D4;

  CDGAttribText();
  virtual ~CDGAttribText() = default;

  OdUInt16 firstFlags() const { return m_flags1; }
  OdUInt32 secondFlags() const { return m_flags2; }

  // First flag word. A flag setter sets its bit for 1 and clears it for any
  // other value.
  virtual bool getFlag0() const { return bit1(0); }
  virtual OdResult setFlag0(OdUInt32 on) { return setBit1(0, on); }
  virtual double getDouble1() const { return m_double1; }
  // Below 0: eInvalidInput, nothing changes; 0 clears flag 0 and keeps the
  // value; anything else sets flag 0 and the value.
  virtual OdResult setDouble1(double value);
  virtual bool getFlag1() const { return bit1(1); }
  virtual OdResult setFlag1(OdUInt32 on) { return setBit1(1, on); }
  virtual bool getFlag2() const { return bit1(2); }
  // Also resets double 6 (either way).
  virtual OdResult setFlag2(OdUInt32 on);
  virtual double getDouble6() const { return m_double6; }
  virtual OdResult setDouble6(double value) { return store(m_double6, value); }
  virtual bool getExtFlag0() const { return bit2(0); }
  // Also resets double 7 (either way).
  virtual OdResult setExtFlag0(OdUInt32 on);
  virtual double getDouble7() const { return m_double7; }
  virtual OdResult setDouble7(double value) { return store(m_double7, value); }
  virtual bool getFlag3() const { return bit1(3); }
  virtual OdResult setFlag3(OdUInt32 on) { return setBit1(3, on); }
  virtual double getDouble2() const { return m_double2; }
  virtual OdResult setDouble2(double value) { return store(m_double2, value); }
  virtual bool getFlag4() const { return bit1(4); }
  virtual OdResult setFlag4(OdUInt32 on) { return setBit1(4, on); }
  virtual bool getFlag5() const { return bit1(5); }
  virtual OdResult setFlag5(OdUInt32 on) { return setBit1(5, on); }
  virtual bool hasCodePage() const { return bit1(9); }
  // 0 while the code page flag is clear, whatever is stored.
  virtual OdUInt32 getCodePage() const { return bit1(9) ? m_codePage : 0; }
  // Non-zero: sets the flag and the value; 0 clears the flag and stores 1251.
  virtual OdResult setCodePage(OdUInt32 codePage);
  virtual bool getFlag11() const { return bit1(11); }
  // Also resets the whole group of flag 11 (ints 2-5, doubles 3 and 4).
  virtual OdResult setFlag11(OdUInt32 on);
  virtual OdUInt32 getInt2() const { return m_int[2]; }
  virtual OdResult setInt2(OdUInt32 v) { return storeInt(2, v); }
  virtual OdUInt32 getInt3() const { return m_int[3]; }
  virtual OdResult setInt3(OdUInt32 v) { return storeInt(3, v); }
  virtual OdUInt32 getInt4() const { return m_int[4]; }
  virtual OdResult setInt4(OdUInt32 v) { return storeInt(4, v); }
  virtual OdUInt32 getInt5() const { return m_int[5]; }
  virtual OdResult setInt5(OdUInt32 v) { return storeInt(5, v); }
  virtual double getDouble3() const { return m_double3; }
  virtual OdResult setDouble3(double value) { return store(m_double3, value); }
  virtual double getDouble4() const { return m_double4; }
  virtual OdResult setDouble4(double value) { return store(m_double4, value); }
  virtual bool getFlag12() const { return bit1(12); }
  virtual OdResult setFlag12(OdUInt32 on) { return setBit1(12, on); }
  virtual bool getFlag13() const { return bit1(13); }
  virtual OdResult setFlag13(OdUInt32 on) { return setBit1(13, on); }
  virtual bool getFlag15() const { return bit1(15); }
  virtual OdResult setFlag15(OdUInt32 on) { return setBit1(15, on); }
  virtual OdInt32 getInt1() const { return static_cast<OdInt32>(m_int[1]); }
  virtual OdResult setInt1(OdInt32 v) { return storeInt(1, static_cast<OdUInt32>(v)); }
  // Bits 7-14 of the second flag word.
  virtual OdUInt8 getExtByte7() const { return static_cast<OdUInt8>(m_flags2 >> 7); }
  virtual OdResult setExtByte7(OdUInt8 value);
  virtual bool getExtFlag15() const { return bit2(15); }
  virtual OdResult setExtFlag15(OdUInt32 on) { return setBit2(15, on); }
  virtual bool getExtFlag16() const { return bit2(16); }
  // Also resets ints 6-8 (either way).
  virtual OdResult setExtFlag16(OdUInt32 on);
  virtual OdUInt32 getInt6() const { return m_int[6]; }
  virtual OdResult setInt6(OdUInt32 v) { return storeInt(6, v); }
  virtual OdUInt32 getInt7() const { return m_int[7]; }
  virtual OdResult setInt7(OdUInt32 v) { return storeInt(7, v); }
  virtual OdUInt32 getInt8() const { return m_int[8]; }
  virtual OdResult setInt8(OdUInt32 v) { return storeInt(8, v); }
  virtual bool getExtFlag17() const { return bit2(17); }
  // Also resets ints 9-11 (either way).
  virtual OdResult setExtFlag17(OdUInt32 on);
  virtual OdUInt32 getInt9() const { return m_int[9]; }
  virtual OdResult setInt9(OdUInt32 v) { return storeInt(9, v); }
  virtual OdUInt32 getInt10() const { return m_int[10]; }
  virtual OdResult setInt10(OdUInt32 v) { return storeInt(10, v); }
  virtual OdUInt32 getInt11() const { return m_int[11]; }
  virtual OdResult setInt11(OdUInt32 v) { return storeInt(11, v); }
  virtual bool getExtFlag19() const { return bit2(19); }
  virtual OdResult setExtFlag19(OdUInt32 on) { return setBit2(19, on); }
  virtual double getDouble5() const { return m_double5; }
  virtual void setDouble5(double value) { m_double5 = value; }
  virtual bool getExtFlag20() const { return bit2(20); }
  virtual OdResult setExtFlag20(OdUInt32 on) { return setBit2(20, on); }
  virtual bool getExtFlag21() const { return bit2(21); }
  virtual OdResult setExtFlag21(OdUInt32 on) { return setBit2(21, on); }
  virtual OdUInt32 getInt12() const { return m_int[12]; }
  virtual OdResult setInt12(OdUInt32 v) { return storeInt(12, v); }
  virtual bool getExtFlag22() const { return bit2(22); }
  virtual OdResult setExtFlag22(OdUInt32 on) { return setBit2(22, on); }
  virtual bool getExtFlag25() const { return bit2(25); }
  virtual OdResult setExtFlag25(OdUInt32 on) { return setBit2(25, on); }
  virtual bool getExtFlag26() const { return bit2(26); }
  virtual OdResult setExtFlag26(OdUInt32 on) { return setBit2(26, on); }
  virtual bool getExtFlag18() const { return bit2(18); }
  virtual OdResult setExtFlag18(OdUInt32 on) { return setBit2(18, on); }
  virtual OdUInt32 getInt14() const { return m_int[14]; }
  virtual OdResult setInt14(OdUInt32 v) { return storeInt(14, v); }
  virtual OdUInt32 getInt13() const { return m_int[13]; }
  virtual OdResult setInt13(OdUInt32 v) { return storeInt(13, v); }
  virtual bool getFlag10() const { return bit1(10); }
  virtual OdResult setFlag10(OdUInt32 on) { return setBit1(10, on); }
  virtual OdUInt32 getInt15() const { return m_int[15]; }
  virtual OdResult setInt15(OdUInt32 v) { return storeInt(15, v); }
  virtual bool getFlag8() const { return bit1(8); }
  virtual OdResult setFlag8(OdUInt32 on) { return setBit1(8, on); }
  virtual void getDoublePair(double& x, double& y) const
  {
    x = m_pair[0];
    y = m_pair[1];
  }
  virtual OdResult setDoublePair(double x, double y);
  // Bits 23-24 of the second flag word.
  virtual OdUInt32 getExtField23() const { return (m_flags2 >> 23) & 3u; }
  virtual void setExtField23(OdUInt32 value);

  // The three 2-bit fields of the second flag word at bits 1, 3 and 5,
  // which no accessor of the part names.
  OdUInt32 getExtBits(int shift) const { return (m_flags2 >> shift) & 3u; }
  void setExtBits(int shift, OdUInt32 value);

  // A factor of 0 or less: eInvalidInput, nothing changes.
  OdResult scaleBy(double factor);
  OdResult scaleByXY(double xFactor, double yFactor);

  // The lengths that scaling changes, wherever they are held (here, or
  // unpacked in a text's property block): double 1 (left alone while
  // extended flag 22 makes it no length), double 3 and the pair's x by x;
  // doubles 4, 5, 6, 7 and the pair's y by y.
  struct Lengths
  {
    bool fixedDouble1;
    double &double1, &double3, &pairX, &double4, &double5, &double6, &double7, &pairY;
  };
  // The scaling rule of both forms: a factor of 0 or less is eInvalidInput
  // and changes nothing.
  static OdResult scaleLengths(const Lengths& lengths, double xFactor, double yFactor);

  // The flag words and the present values (offsets 4 onwards of the
  // linkage), without header or padding.
  void writeFields(OdDgLinkageBytes& out) const;
  // The whole linkage: header (its flags kept, size and id set), fields,
  // zeros up to the encoded size.
  OdDgLinkageBytes writeLinkage();
  // Reads a whole linkage. Bytes that end before the values their flags
  // announce give eEndOfFile: what was read stays, the rest keeps its
  // previous content.
  OdResult readLinkage(const OdUInt8* bytes, std::size_t size);

  // The first linkage 0x80D4 of the store; eKeyNotFound (the part
  // unchanged) without one.
  OdResult loadFromLinkages(const OdDgLinkageMultimap& store);
  // Both flag words 0: the store's first 0x80D4 linkage goes. Otherwise it
  // is replaced in place, or added.
  void saveToLinkages(OdDgLinkageMultimap& store);
  // Both flag words 0: the part has no linkage of its own to store.
  bool holdsNothing() const { return m_flags1 == 0 && m_flags2 == 0; }

private:
  bool bit1(int n) const { return ((m_flags1 >> n) & 1u) != 0; }
  bool bit2(int n) const { return ((m_flags2 >> n) & 1u) != 0; }
  OdResult setBit1(int n, OdUInt32 on);
  OdResult setBit2(int n, OdUInt32 on);
  static OdResult store(double& field, double value)
  {
    field = value;
    return eOk;
  }
  OdResult storeInt(int n, OdUInt32 value)
  {
    m_int[n] = value;
    return eOk;
  }

  OdUInt16 m_flags1 = 0;
  OdUInt16 m_reserved = 0;
  OdUInt32 m_flags2 = 0;
  double m_double1 = 0.0;
  double m_double2 = 0.0;
  OdUInt32 m_codePage = 1251;
  // Ints 1 to 15 by number (slot 0 unused); int 1 is the text style entry
  // id, -1 for none.
  OdUInt32 m_int[16] = {};
  double m_double3 = 0.0;
  double m_double4 = 0.0;
  double m_double5 = 0.0;
  double m_double6 = 0.0;
  double m_double7 = 0.0;
  double m_pair[2] = {0.0, 0.0};
  OdDgAttributeLinkageHeader m_header;
};

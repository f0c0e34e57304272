// Clip, section and detailing X-attributes with fixed layouts: the clip
// volume settings (0x5862/0, four groups of three flags and a style id), the
// section clip data (0x006D/0) and its extension (0x006D/1, two vectors),
// and the detailing symbol data (0x5700/0). Each keeps the bytes it was
// read from until a setter runs.
#pragma once

#include "extensions/DgExtensionClasses.h"
#include "OdGeMatrix3d.h"
#include "OdGeVector3d.h"

class OdDgClipVolumeSettingsXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgClipVolumeSettingsXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58620000;
  OdDgClipVolumeSettingsXAttribute();

  // Each group's three flags and style id, named by group (1 to 4).
#define DG_CLIP_VOLUME_GROUP(N)                                                                                        \
  bool getFirstFlag##N() const { return getFirstFlag(N); }                                                            \
  void setFirstFlag##N(bool on) { setFirstFlag(N, on); }                                                              \
  bool getSecondFlag##N() const { return getSecondFlag(N); }                                                          \
  void setSecondFlag##N(bool on) { setSecondFlag(N, on); }                                                            \
  bool getThirdFlag##N() const { return getThirdFlag(N); }                                                            \
  void setThirdFlag##N(bool on) { setThirdFlag(N, on); }                                                              \
  OdInt32 getStyleId##N() const { return getStyleId(N); }                                                             \
  void setStyleId##N(OdInt32 id) { setStyleId(N, id); }
  DG_CLIP_VOLUME_GROUP(1)
  DG_CLIP_VOLUME_GROUP(2)
  DG_CLIP_VOLUME_GROUP(3)
  DG_CLIP_VOLUME_GROUP(4)
#undef DG_CLIP_VOLUME_GROUP

  // The same by a group number, for callers that walk the groups; another
  // group reads false and -1 and sets nothing.
  bool getFirstFlag(int group) const;
  void setFirstFlag(int group, bool on);
  bool getSecondFlag(int group) const;
  void setSecondFlag(int group, bool on);
  bool getThirdFlag(int group) const;
  void setThirdFlag(int group, bool on);
  OdInt32 getStyleId(int group) const;
  void setStyleId(int group, OdInt32 id);

protected:
  void dataChanged() override;

private:
  struct Group
  {
    bool first, second, third;
    OdInt32 styleId;
  };
  Group* group(int n) { return n >= 1 && n <= 4 ? &m_groups[n - 1] : nullptr; }
  const Group* group(int n) const { return n >= 1 && n <= 4 ? &m_groups[n - 1] : nullptr; }
  void rewrite();
  Group m_groups[4] = {{true, true, true, -1}, {true, true, true, -1}, {false, true, true, -1}, {false, false, false, -1}};
};
typedef OdSmartPtr<OdDgClipVolumeSettingsXAttribute> OdDgClipVolumeSettingsXAttributePtr;

class OdDgSectionClipDataExtXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgSectionClipDataExtXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x006D0001;
  OdDgSectionClipDataExtXAttribute();
  OdGeVector3d getExtVector1() const { return m_v1; }
  void setExtVector1(const OdGeVector3d& v);
  OdGeVector3d getExtVector2() const { return m_v2; }
  void setExtVector2(const OdGeVector3d& v);

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdGeVector3d m_v1;
  OdGeVector3d m_v2 = OdGeVector3d(1, 0, 0);
};
typedef OdSmartPtr<OdDgSectionClipDataExtXAttribute> OdDgSectionClipDataExtXAttributePtr;

// The section clip data X-attribute (0x006D/0): seven flags in bits 0-6 of
// a 32-bit word (the other bits stay as they are), a value kept as read,
// four distances and the clip's rotation. The file holds the upper-left
// 3x3 of the rotation turned a quarter turn about x (R x Rx(-pi/2)); the
// other entries of the matrix are never stored and stay as they are.
class OdDgSectionClipDataXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgSectionClipDataXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x006D0000;
  OdDgSectionClipDataXAttribute();
  OdUInt32 getFlagWord() const { return m_flags; }
  void setFlagWord(OdUInt32 flags);
#define DG_CLIP_FLAG(N)                                                                                                \
  bool getClipFlag##N() const { return ((m_flags >> N) & 1u) != 0; }                                                   \
  void setClipFlag##N(bool on) { setFlagWord(on ? (m_flags | (1u << N)) : (m_flags & ~(1u << N))); }
  DG_CLIP_FLAG(6)
  DG_CLIP_FLAG(0)
  DG_CLIP_FLAG(1)
  DG_CLIP_FLAG(4)
  DG_CLIP_FLAG(5)
  DG_CLIP_FLAG(2)
  DG_CLIP_FLAG(3)
#undef DG_CLIP_FLAG
  double getClipDistance1() const { return m_distances[0]; }
  void setClipDistance1(double d) { setDistance(0, d); }
  double getClipDistance2() const { return m_distances[1]; }
  void setClipDistance2(double d) { setDistance(1, d); }
  double getClipDistance3() const { return m_distances[2]; }
  void setClipDistance3(double d) { setDistance(2, d); }
  double getClipDistance4() const { return m_distances[3]; }
  void setClipDistance4(double d) { setDistance(3, d); }
  OdGeMatrix3d getClipRotation() const { return m_rotation; }
  void setClipRotation(const OdGeMatrix3d& rotation);

protected:
  void dataChanged() override;

private:
  void setDistance(int index, double d);
  void rewrite();
  OdUInt32 m_flags = 0;
  OdUInt32 m_value = 2;
  double m_distances[4] = {0.0, 0.0, 0.0, 0.0};
  OdGeMatrix3d m_rotation;
};
typedef OdSmartPtr<OdDgSectionClipDataXAttribute> OdDgSectionClipDataXAttributePtr;

// The detailing symbol X-attribute (0x5700/0). Its X-attribute id picks
// the layout: 4 the second, anything else the first (written back as id 1).
// Each layout is a presence word, then only the values whose bits are set.
// First layout: bit 0 the symbol word (flags in bits 2-5), bit 2 value 2,
// bit 1 the double, bit 3 value 3, bit 4 value 1, bit 5 value 4, in that
// order. Second layout: bit 0 the symbol word (a 3-bit number in bits 0-2,
// flags in bits 6 and 7), bit 1 an element id, bits 2-4 three doubles,
// bit 5 a short, bits 6, 8 and 9 three more doubles. The symbol flags change
// only their bits; the value setters set their presence bits.
class OdDgDetailingSymbolXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDetailingSymbolXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x57000000;
  OdDgDetailingSymbolXAttribute();

  bool isSecondForm() const { return m_xAttrId == 4; }
  // 2 for the second layout, 1 for the first; setting it picks the layout.
  OdUInt32 getDetailingKind() const { return isSecondForm() ? 2 : 1; }
  void setDetailingKind(OdUInt32 kind);
  OdUInt32 getPresenceWord(bool secondForm) const { return secondForm ? m_presence2 : m_presence1; }
  OdUInt16 getSymbolWord(bool secondForm) const { return secondForm ? m_word2 : m_word1; }
  // Writes the layout of the X-attribute id into the stored bytes.
  void writeData() { rewrite(); }
  // The stored bytes, as every X-attribute hands them out.
  using OdDgXAttribute::writeRawData;

  // First layout.
  bool getSymbolFlag2() const { return bit16(m_word1, 2); }
  bool getSymbolFlag3() const { return bit16(m_word1, 3); }
  bool getSymbolFlag4() const { return bit16(m_word1, 4); }
  bool getSymbolFlag5() const { return bit16(m_word1, 5); }
  void setSymbolFlag2(bool on) { setBit16(m_word1, 2, on); }
  void setSymbolFlag3(bool on) { setBit16(m_word1, 3, on); }
  void setSymbolFlag4(bool on) { setBit16(m_word1, 4, on); }
  void setSymbolFlag5(bool on) { setBit16(m_word1, 5, on); }
  bool hasSymbolValue() const { return (m_presence1 & 2u) != 0; }
  void setHasSymbolValue(bool on);
  double getKind1Double() const { return m_value; }
  void setKind1Double(double value);
  OdUInt32 getKind1Value1() const { return m_values[0]; }
  void setKind1Value1(OdUInt32 v) { setKind1Value(0, 4, v); }
  OdUInt32 getKind1Value2() const { return m_values[1]; }
  void setKind1Value2(OdUInt32 v) { setKind1Value(1, 2, v); }
  OdUInt32 getKind1Value3() const { return m_values[2]; }
  void setKind1Value3(OdUInt32 v) { setKind1Value(2, 3, v); }
  OdUInt32 getKind1Value4() const { return m_values[3]; }
  void setKind1Value4(OdUInt32 v) { setKind1Value(3, 5, v); }

  // Second layout.
  OdUInt32 getSymbolNumber() const { return m_word2 & 7u; }
  // Keeps bits 3-15; higher bits of the number are dropped.
  void setSymbolNumber(OdInt32 number);
  bool getSymbolFlag6() const { return bit16(m_word2, 6); }
  void setSymbolFlag6(bool on) { setBit16(m_word2, 6, on); }
  bool getSymbolFlag7() const { return bit16(m_word2, 7); }
  void setSymbolFlag7(bool on) { setBit16(m_word2, 7, on); }
  // Present when not 0.
  OdUInt64 getKind2Id() const { return m_id2; }
  void setKind2Id(OdUInt64 id);
  // Present when it differs from 1.
  double getKind2Double1() const { return m_doubles2[0]; }
  void setKind2Double1(double v);
  // Present when not 0.
  double getKind2Double2() const { return m_doubles2[1]; }
  void setKind2Double2(double v) { setKind2Double(1, 3, v); }
  double getKind2Double3() const { return m_doubles2[2]; }
  void setKind2Double3(double v) { setKind2Double(2, 4, v); }
  OdUInt16 getKind2Short() const { return m_short2; }
  void setKind2Short(OdUInt16 v);

protected:
  void dataChanged() override;

private:
  static bool bit16(OdUInt16 w, int n) { return ((w >> n) & 1u) != 0; }
  void setBit16(OdUInt16& w, int n, bool on);
  void setPresence(OdUInt32& word, int bit, bool on);
  void setKind1Value(int index, int bit, OdUInt32 v);
  void setKind2Double(int index, int bit, double v);
  void rewrite();
  OdUInt32 m_presence1 = 1;
  OdUInt16 m_word1 = 1;
  double m_value = 1.0;
  OdUInt32 m_values[4] = {0, 0, 0, 0};
  OdUInt32 m_presence2 = 0x69;
  OdUInt16 m_word2 = 1;
  OdUInt64 m_id2 = 0;
  // Doubles of bits 2, 3, 4, 6, 8 and 9.
  double m_doubles2[6] = {1.0, 5000.0, 0.0, -1.0, 1.0, 0.0};
  OdUInt16 m_short2 = 15;
};
typedef OdSmartPtr<OdDgDetailingSymbolXAttribute> OdDgDetailingSymbolXAttributePtr;

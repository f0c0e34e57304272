// A multiline style record: the parallel lines (profiles) of a multiline
// with their offsets and symbology, its caps, cap angles and fill. Stored
// words nobody here interprets are kept so a record writes back as read.
#pragma once

#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdString.h"

// Symbology of one line or cap. Flag bits 16, 17 and 18: the record's own
// line style, weight and colour apply (clear: the multiline's own do).
struct OdDgMultilineSymbology
{
  OdUInt32 flags = 0;
  OdUInt32 lineStyle = 0;
  OdUInt32 weight = 1;
  OdUInt32 colorIndex = 0;
  OdUInt32 levelEntryId = 0xFFFFFFFF;
  double lineStyleScale = 1.0;
  double lineStyleWidth = 0.0;
  OdUInt8 scalePresent = 0;
  OdUInt8 widthPresent = 0;

  OdUInt32 getLineStyleEntryId() const { return lineStyle; }
  void setLineStyleEntryId(OdUInt32 style) { lineStyle = style; }
  OdUInt32 getLineWeight() const { return weight; }
  void setLineWeight(OdUInt32 w) { weight = w; }
  OdUInt32 getColorIndex() const { return colorIndex; }
  void setColorIndex(OdUInt32 color) { colorIndex = color; }
  OdUInt32 getLevelEntryId() const { return levelEntryId; }
  void setLevelEntryId(OdUInt32 level) { levelEntryId = level; }
  bool getUseStyleFlag() const { return getFlagBit(16); }
  void setUseStyleFlag(bool on) { setFlagBit(16, on); }
  bool getUseWeightFlag() const { return getFlagBit(17); }
  void setUseWeightFlag(bool on) { setFlagBit(17, on); }
  bool getUseColorFlag() const { return getFlagBit(18); }
  void setUseColorFlag(bool on) { setFlagBit(18, on); }
  bool getFlagBit19() const { return getFlagBit(19); }
  void setFlagBit19(bool on) { setFlagBit(19, on); }
  bool getFlagBit20() const { return getFlagBit(20); }
  void setFlagBit20(bool on) { setFlagBit(20, on); }
  bool getFlagBit21() const { return getFlagBit(21); }
  void setFlagBit21(bool on) { setFlagBit(21, on); }
  bool getFlagBit22() const { return getFlagBit(22); }
  void setFlagBit22(bool on) { setFlagBit(22, on); }
  bool getFlagBit23() const { return getFlagBit(23); }
  void setFlagBit23(bool on) { setFlagBit(23, on); }
  bool getFlagBit24() const { return getFlagBit(24); }
  void setFlagBit24(bool on) { setFlagBit(24, on); }
  bool getFlagBit31() const { return getFlagBit(31); }
  void setFlagBit31(bool on) { setFlagBit(31, on); }
  // The line style's scale and its second modifier (the width), each with
  // the switch that says it applies.
  double getLineStyleScale() const { return lineStyleScale; }
  void setLineStyleScale(double scale) { lineStyleScale = scale; }
  bool getUseLineStyleScaleFlag() const { return scalePresent != 0; }
  void setUseLineStyleScaleFlag(bool on) { scalePresent = on ? 1 : 0; }
  void setUseLineStyleScale(bool on) { setUseLineStyleScaleFlag(on); }
  double getWidth() const { return lineStyleWidth; }
  void setWidth(double width) { lineStyleWidth = width; }
  void setLineStyleModifier2(double width) { setWidth(width); }
  bool getUseWidthFlag() const { return widthPresent != 0; }
  void setUseWidthFlag(bool on) { widthPresent = on ? 1 : 0; }
  void setUseLineStyleModifier2(bool on) { setUseWidthFlag(on); }
  bool getFlagBit(int bit) const { return ((flags >> bit) & 1u) != 0; }
  void setFlagBit(int bit, bool on) { flags = on ? (flags | (1u << bit)) : (flags & ~(1u << bit)); }

  // The flag bits a multiline's cap and joint blocks hand out and take in
  // (16 to 24 and 31), and those of its profile lines: the same without the
  // arc and cross-line bits 19 to 21, which only caps and joints draw.
  static constexpr OdUInt32 kCapFlagBits = 0x01FF0000u | 0x80000000u;
  static constexpr OdUInt32 kProfileFlagBits = kCapFlagBits & ~0x00380000u;
  // The value handed out for a stored block: every field, of the flags
  // only the `bits` named (the others stay with the record).
  OdDgMultilineSymbology givenOut(OdUInt32 bits) const
  {
    OdDgMultilineSymbology out = *this;
    out.flags = flags & bits;
    return out;
  }
  // A stored block taking `given`: every field, of the flags the `bits`
  // named; its other flag bits stay as they were.
  void takeIn(const OdDgMultilineSymbology& given, OdUInt32 bits)
  {
    const OdUInt32 kept = flags & ~bits;
    *this = given;
    flags = kept | (given.flags & bits);
  }
};

// The 20-byte stored form of a symbology (flags, style, weight, colour,
// level), shared by style records and multiline elements; scale and width
// travel in linkages.
void readMultilineSymbologyBlock(OdByteReader& r, OdDgMultilineSymbology& s);
void writeMultilineSymbologyBlock(std::vector<OdUInt8>& out, const OdDgMultilineSymbology& s);

struct OdDgMultilineProfile
{
  double distance = 0.0;
  OdDgMultilineSymbology m_symbology;

  // The embedded symbology itself, for change in place.
  OdDgMultilineSymbology& symbology() { return m_symbology; }
  const OdDgMultilineSymbology& symbology() const { return m_symbology; }
  OdDgMultilineSymbology getSymbology() const { return m_symbology; }
  void setSymbology(const OdDgMultilineSymbology& s) { m_symbology = s; }
  OdDgMultilineSymbology& symbologyRef() { return m_symbology; }
  const OdDgMultilineSymbology& symbologyConst() const { return m_symbology; }
  double getDistance() const { return distance; }
  void setDistance(double d) { distance = d; }
  // The 32-byte form inside a multiline style record: the distance, a word
  // written as 0 and skipped on read, then the symbology block.
  void readStyleProfile(OdByteReader& r);
  void writeStyleProfile(std::vector<OdUInt8>& out) const;
};

class CDGMultiLineStyle
{
public:
  static constexpr std::size_t kFixedSize = 256;
  static constexpr std::size_t kProfileSize = 32;
  static constexpr int kNameUnits = 64;
  static constexpr int kMaxSetName = 63;

  // Reads the body; eEndOfFile when the fixed part or the profiles its count
  // announces do not fit, and then the record is left as it was.
  void readFields(OdByteReader& reader);
  // Appends the body. More than 255 profiles cannot be counted in the body's
  // one-byte count, so writing them is refused (eInvalidInput) rather than
  // storing a count that disagrees with what follows.
  void writeFields(std::vector<OdUInt8>& out) const;

  // The name is the text of the name string linkage; the body's copy is
  // written for readers that look there.
  OdString getName() const { return m_hasNameLinkage ? m_nameLinkage : OdString(); }
  void setName(const OdString& name);
  OdString bodyName() const { return m_name; }
  // A loaded record's name linkage (none when the file had none).
  void setNameLinkage(const OdString* text);

  OdUInt32 getEntryId() const { return 0xFFFFFFFF; }   // a multiline style has none
  void setEntryId(OdUInt32) {}

  OdUInt32 getFillColorIndex() const { return m_fillColor; }
  OdResult setFillColorIndex(OdUInt32 index) { m_fillColor = index; return eOk; }
  bool isFilled() const { return (m_fillFlags & 2) != 0; }
  bool isActive() const { return (m_styleFlags & 1) != 0; }
  void setActive(bool on) { m_styleFlags = OdUInt16(on ? (m_styleFlags | 1) : (m_styleFlags & ~1u)); }
  double originCapAngle() const { return m_originCapAngle; }
  double endCapAngle() const { return m_endCapAngle; }
  void setCapAngles(double origin, double end) { m_originCapAngle = origin; m_endCapAngle = end; }
  OdDgMultilineSymbology& originCap() { return m_originCap; }
  OdDgMultilineSymbology& endCap() { return m_endCap; }
  OdDgMultilineSymbology& middleCap() { return m_middleCap; }
  const OdDgMultilineSymbology& originCap() const { return m_originCap; }
  const OdDgMultilineSymbology& endCap() const { return m_endCap; }
  const OdDgMultilineSymbology& middleCap() const { return m_middleCap; }
  const std::vector<OdDgMultilineProfile>& profiles() const { return m_profiles; }
  // The symbology of profile `index` (below the count) for change.
  OdDgMultilineSymbology& profileSymbology(std::size_t index) { return m_profiles[index].symbology(); }
  void setFillFlag(bool on) { m_fillFlags = OdUInt16(on ? (m_fillFlags | 2) : (m_fillFlags & ~2u)); }
  // The whole profile, modifiers and marks included; eInvalidIndex (thrown)
  // for an index at or beyond the count, and the target is left alone.
  void getProfile(OdUInt32 index, OdDgMultilineProfile& profile) const;
  void addProfile(const OdDgMultilineProfile& profile) { m_profiles.push_back(profile); }
  void removeAllProfiles() { m_profiles.clear(); }

  OdResult addProfile(OdUInt32* index);
  OdResult removeProfile(OdUInt32 index);
  OdResult getProfileDistance(OdUInt32 index, double* distance) const;
  OdResult setProfileDistance(OdUInt32 index, double distance);
  OdResult getProfileLevelEntryId(OdUInt32 index, OdUInt32* level) const;
  OdResult getProfileInheritsColor(OdUInt32 index, OdUInt32* inherits) const;
  OdResult setProfileUseColor(OdUInt32 index, OdUInt32 use);
  OdResult getProfileColorIndex(OdUInt32 index, OdUInt32* color) const;
  OdResult setProfileColorIndex(OdUInt32 index, OdUInt32 color);
  OdResult getProfileInheritsLineStyle(OdUInt32 index, OdUInt32* inherits) const;
  OdResult setProfileUseLineStyle(OdUInt32 index, OdUInt32 use);
  OdResult getProfileLineStyleEntryId(OdUInt32 index, OdUInt32* style) const;
  OdResult setProfileLineStyleEntryId(OdUInt32 index, OdUInt32 style);
  OdResult getProfileInheritsLineWeight(OdUInt32 index, OdUInt32* inherits) const;
  OdResult setProfileUseLineWeight(OdUInt32 index, OdUInt32 use);
  OdResult getProfileLineWeight(OdUInt32 index, OdUInt32* weight) const;
  OdResult setProfileLineWeight(OdUInt32 index, OdUInt32 weight);

  // Cloning: the scratch word is cleared and the line styles (bit 16) and
  // colours (bit 18) of caps and profiles go through the given maps.
  template <class StyleMap, class ColorMap> void translateReferences(StyleMap style, ColorMap color)
  {
    m_word2 = 0;
    auto one = [&](OdDgMultilineSymbology& s) {
      if (s.flags & kOwnStyle)
        s.lineStyle = style(s.lineStyle);
      if (s.flags & kOwnColor)
        s.colorIndex = color(s.colorIndex);
    };
    one(m_originCap);
    one(m_endCap);
    one(m_middleCap);
    for (OdDgMultilineProfile& p : m_profiles)
      one(p.symbology());
  }
  OdUInt32 storedWord2() const { return m_word2; }

  static constexpr OdUInt32 kOwnStyle = 1u << 16;
  static constexpr OdUInt32 kOwnWeight = 1u << 17;
  static constexpr OdUInt32 kOwnColor = 1u << 18;

private:
  OdResult inherits(OdUInt32 index, OdUInt32 bit, OdUInt32* out) const;
  OdResult use(OdUInt32 index, OdUInt32 bit, OdUInt32 value);
  bool valid(OdUInt32 index) const { return index < m_profiles.size(); }

  OdUInt32 m_word1 = 0, m_word2 = 0;
  OdInt16 m_short1 = 0;
  OdString m_name;
  bool m_hasNameLinkage = false;
  OdString m_nameLinkage;
  OdUInt16 m_styleFlags = 0;
  OdUInt32 m_word3 = 0;
  double m_originCapAngle = 0.0, m_endCapAngle = 0.0;
  OdDgMultilineSymbology m_originCap, m_endCap, m_middleCap;
  OdUInt32 m_word4 = 0, m_word5 = 0, m_word6 = 0;
  OdUInt8 m_byte1 = 0, m_byte2 = 0, m_byte3 = 0;
  OdUInt32 m_fillColor = 0;
  OdUInt16 m_fillFlags = 0;
  OdInt16 m_short2 = 0;
  OdUInt32 m_word7 = 0, m_word8 = 0, m_word9 = 0;
  std::vector<OdDgMultilineProfile> m_profiles;
};

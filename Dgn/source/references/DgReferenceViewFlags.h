// The display flags an attachment keeps for one view of its host: two
// words with the flags in the bit positions of the view element's own two
// flag words, so that they copy to and from a view bit for bit.
#pragma once

#include "OdPlatformTypes.h"

class OdDgView;

class OdDgReferenceViewFlags
{
public:
  // A new view's flags: bits 3, 4, 5, 6, 9, 12, 13, 15, 16 and 18 of the
  // first word, none of the second.
  static constexpr OdUInt32 kDefaultWord1 = 0x0005B278;
  OdDgReferenceViewFlags() = default;
  OdDgReferenceViewFlags(OdUInt32 word1, OdUInt32 word2) : m_word1(word1), m_word2(word2) {}

  OdUInt32 getWord1() const { return m_word1; }
  void setWord1(OdUInt32 word) { m_word1 = word; }
  OdUInt32 getWord2() const { return m_word2; }
  void setWord2(OdUInt32 word) { m_word2 = word; }
  bool operator==(const OdDgReferenceViewFlags& o) const { return m_word1 == o.m_word1 && m_word2 == o.m_word2; }
  bool operator!=(const OdDgReferenceViewFlags& o) const { return !(*this == o); }

  // One bit of a word (1 or 2); setting it leaves the others.
  bool getBit(int word, int bit) const { return ((wordOf(word) >> bit) & 1u) != 0; }
  void setBit(int word, int bit, bool on)
  {
    OdUInt32& w = word == 1 ? m_word1 : m_word2;
    w = on ? (w | (1u << bit)) : (w & ~(1u << bit));
  }

#define DG_REF_VIEW_FLAG(word, bit, copied)                                          \
  bool getWord##word##Bit##bit() const { return getBit(word, bit); }                 \
  void setWord##word##Bit##bit(bool on) { setBit(word, bit, on); }
#define DG_REF_VIEW_FLAG_CLEAR(word, bit, copied)                                    \
  bool getWord##word##Bit##bit##Clear() const { return !getBit(word, bit); }         \
  void setWord##word##Bit##bit##Clear(bool on) { setBit(word, bit, !on); }
#include "references/DgReferenceViewFlagBits.def"
#undef DG_REF_VIEW_FLAG
#undef DG_REF_VIEW_FLAG_CLEAR

  // Bits 23 to 28 of the first word: the view's display mode.
  OdUInt32 getWord1Field23() const { return (m_word1 >> 23) & 0x3Fu; }
  void setWord1Field23(OdUInt32 value) { m_word1 = (m_word1 & ~(0x3Fu << 23)) | ((value & 0x3Fu) << 23); }

private:
  OdUInt32 wordOf(int word) const { return word == 1 ? m_word1 : m_word2; }
  OdUInt32 m_word1 = kDefaultWord1;
  OdUInt32 m_word2 = 0;
};

// A view's flags, bit by bit for those that follow a view (all listed but
// the second word's bits 13 and 14 and the display mode), over the
// defaults.
OdDgReferenceViewFlags odDgReferenceViewFlagsFromView(const OdDgView& view);
// The same bits written into the view; a view not open for write is opened
// for the writes and closed down again after them.
void odDgApplyReferenceViewFlags(const OdDgReferenceViewFlags& flags, OdDgView& view);

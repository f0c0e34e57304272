// The template of a dimension: its one-byte kind code and the 32-bit
// template word with the kind's settings, the ordinate settings of a bare
// template (a dimension keeps its own in its info linkage), and the tool
// interface through which a kind offers the part of the template that
// belongs to it, with the own settings of notes and label lines.
//
// Template word: bits 0-2, 3-5, 6-8, 9-11 terminators 1-4 (0 none, 1
// arrow, 2 stroke, 3 origin, 4 dot; bits 0-2 are also the radial code of
// the radial kinds), 12-14 and 16-18 small values (0-5), 15, 19, 22, 23
// and 31 flags, 24-25 a two-bit value, 26 the centre mark and 27-30 its
// left, right, top and bottom extensions.
//
// This is the template as the dimension kinds define it; where the word
// lives in a dimension's record is the dimension record's business.
#pragma once

#include <memory>

#include "OdPlatformTypes.h"
#include "OdResult.h"

class OdDgDimension;

class OdDgDimTemplate
{
public:
  // Kind codes 0-19 and 50-53 are accepted; another code is refused with
  // eInvalidInput and nothing changes.
  OdResult setDimensionType(OdUInt32 code);
  OdUInt32 getDimensionType() const { return m_type; }
  // The template common to every kind, then the kind's own settings.
  void setDefaultTemplate();
  OdUInt32 word() const { return m_word; }
  void setWord(OdUInt32 word) { m_word = word; }

  bool getBit(int bit) const { return ((m_word >> bit) & 1u) != 0; }
  void setBit(int bit, bool on);
  // 0 for a stored 5, 6 or 7; a value above 4 is ignored.
  OdUInt32 getTerminator(int number) const;
  void setTerminator(int number, OdUInt32 code);
  // 0 for a stored 6 or 7; a value above 5 is ignored.
  OdUInt32 getBits12to14() const { return small(12); }
  void setBits12to14(OdUInt32 value) { setSmall(12, value); }
  OdUInt32 getBits16to18() const { return small(16); }
  void setBits16to18(OdUInt32 value) { setSmall(16, value); }
  // Keeps the low two bits of the value.
  OdUInt32 getBits24to25() const { return (m_word >> 24) & 3u; }
  void setBits24to25(OdUInt32 value) { m_word = (m_word & ~(3u << 24)) | ((value & 3u) << 24); }
  // 0 when bit 2 is set; a value above 3 is ignored.
  OdUInt32 getRadialCode() const { return (m_word & 4u) ? 0 : (m_word & 7u); }
  void setRadialCode(OdUInt32 code);

  bool getOrdinateFlag1() const { return m_ordFlag1; }
  void setOrdinateFlag1(bool on) { m_ordFlag1 = on; }
  bool getOrdinateFlag2() const { return m_ordFlag2; }
  void setOrdinateFlag2(bool on) { m_ordFlag2 = on; }
  double getOrdinateValue() const { return m_ordValue; }
  void setOrdinateValue(double value) { m_ordValue = value; }

private:
  OdUInt32 small(int shift) const;
  void setSmall(int shift, OdUInt32 value);
  OdUInt32 m_type = 0;
  OdUInt32 m_word = 0;
  bool m_ordFlag1 = false;
  bool m_ordFlag2 = false;
  double m_ordValue = 0.0;
};

// The 21 get/set pairs a dimension kind may offer. A pair the kind does not
// offer answers false, 0 or 0.0 and its setter changes nothing; a setter
// that changes the template tells the dimension through `modified`.
class OdDgDimTool
{
public:
  enum Pair
  {
    kBit15 = 1, kBit22, kBit23, kCenterMark, kCenterLeft, kCenterRight, kCenterTop, kCenterBottom, kBit19, kBit31,
    kTerminator1, kTerminator2, kTerminator3, kTerminator4, kBits24to25, kBits12to14, kBits16to18,
    kOrdinateFlag1, kOrdinateFlag2, kOrdinateValue, kRadialCode
  };
  // The tool of a kind code over a template; `modified` (may be null) is
  // called after each change.
  OdDgDimTool(OdUInt32 kindCode, OdDgDimTemplate& tmpl, void (*modified)(void*) = nullptr, void* context = nullptr);
  // A tool offering every pair over the template of `dimension`, whatever
  // its kind: the form converters use to reach all settings alike.
  static std::unique_ptr<OdDgDimTool> allPairsOf(OdDgDimension& dimension);
  virtual ~OdDgDimTool() = default;
  // A tool is bound to one template; a copy would alias it.
  OdDgDimTool(const OdDgDimTool&) = delete;
  OdDgDimTool& operator=(const OdDgDimTool&) = delete;
  // Whether the kind offers the pair.
  bool offers(Pair pair) const { return (m_pairs >> pair) & 1u; }
  static OdUInt32 pairsOfKind(OdUInt32 kindCode);

  // The named settings, getter before setter, over the pairs below. A pair
  // the kind does not offer answers false, 0 or 0.0 and ignores writes. A
  // setter of an offered pair tells the dimension of the change even when
  // the value is refused; only a value taken makes its proxy cell stale.
  // The ordinate settings live in the dimension's info linkage: the signed
  // value flag (flag word A bit 1), the free text location flag (word B bit
  // 18) and the start value, given in working units and kept in storage
  // units (through the dimension's model; 1e10 per unit without one).
  virtual bool getStackedFlag() const { return getTemplateBit15(); }
  virtual void setStackedFlag(bool on) { setTemplateBit15(on); }
  virtual bool getLeftWitnessLineFlag() const { return getTemplateBit22(); }
  virtual void setLeftWitnessLineFlag(bool on) { setTemplateBit22(on); }
  virtual bool getRightWitnessLineFlag() const { return getTemplateBit23(); }
  virtual void setRightWitnessLineFlag(bool on) { setTemplateBit23(on); }
  virtual bool getCenterMarkFlag() const { return getCenterMark(); }
  virtual void setCenterMarkFlag(bool on) { setCenterMark(on); }
  virtual bool getCenterMarkLeftFlag() const { return getCenterMarkLeftExtension(); }
  virtual void setCenterMarkLeftFlag(bool on) { setCenterMarkLeftExtension(on); }
  virtual bool getCenterMarkRightFlag() const { return getCenterMarkRightExtension(); }
  virtual void setCenterMarkRightFlag(bool on) { setCenterMarkRightExtension(on); }
  virtual bool getCenterMarkTopFlag() const { return getCenterMarkTopExtension(); }
  virtual void setCenterMarkTopFlag(bool on) { setCenterMarkTopExtension(on); }
  virtual bool getCenterMarkBottomFlag() const { return getCenterMarkBottomExtension(); }
  virtual void setCenterMarkBottomFlag(bool on) { setCenterMarkBottomExtension(on); }
  virtual bool getArcSymbolFlag() const { return getTemplateBit19(); }
  virtual void setArcSymbolFlag(bool on) { setTemplateBit19(on); }
  virtual bool getChordAlignFlag() const { return getTemplateBit31(); }
  virtual void setChordAlignFlag(bool on) { setTemplateBit31(on); }
  virtual OdUInt32 getFirstTerminator() const { return getTerminator(1); }
  virtual void setFirstTerminator(OdUInt32 code) { setTerminator(1, code); }
  virtual OdUInt32 getLeftTerminator() const { return getTerminator(2); }
  virtual void setLeftTerminator(OdUInt32 code) { setTerminator(2, code); }
  virtual OdUInt32 getRightTerminator() const { return getTerminator(3); }
  virtual void setRightTerminator(OdUInt32 code) { setTerminator(3, code); }
  virtual OdUInt32 getJointTerminator() const { return getTerminator(4); }
  virtual void setJointTerminator(OdUInt32 code) { setTerminator(4, code); }
  virtual OdUInt32 getTextLocation() const { return getTemplateBits24to25(); }
  virtual void setTextLocation(OdUInt32 location) { setTemplateBits24to25(location); }
  virtual OdUInt32 getPrefixSign() const { return getTemplateBits12to14(); }
  virtual void setPrefixSign(OdUInt32 sign) { setTemplateBits12to14(sign); }
  virtual OdUInt32 getSuffixSign() const { return getTemplateBits16to18(); }
  virtual void setSuffixSign(OdUInt32 sign) { setTemplateBits16to18(sign); }
  virtual bool getSignedValueFlag() const { return getOrdinateFlag1(); }
  virtual void setSignedValueFlag(bool on) { setOrdinateFlag1(on); }
  virtual bool getFreeTextLocationFlag() const { return getOrdinateFlag2(); }
  virtual void setFreeTextLocationFlag(bool on) { setOrdinateFlag2(on); }
  virtual double getStartValue() const { return getOrdinateValue(); }
  virtual void setStartValue(double value) { setOrdinateValue(value); }
  virtual OdUInt32 getRadialMode() const { return getRadialCode(); }
  virtual void setRadialMode(OdUInt32 mode) { setRadialCode(mode); }

  bool getTemplateBit15() const { return flag(kBit15, 15); }
  void setTemplateBit15(bool on) { setFlag(kBit15, 15, on); }
  bool getTemplateBit22() const { return flag(kBit22, 22); }
  void setTemplateBit22(bool on) { setFlag(kBit22, 22, on); }
  bool getTemplateBit23() const { return flag(kBit23, 23); }
  void setTemplateBit23(bool on) { setFlag(kBit23, 23, on); }
  bool getCenterMark() const { return flag(kCenterMark, 26); }
  void setCenterMark(bool on) { setFlag(kCenterMark, 26, on); }
  bool getCenterMarkLeftExtension() const { return flag(kCenterLeft, 27); }
  void setCenterMarkLeftExtension(bool on) { setFlag(kCenterLeft, 27, on); }
  bool getCenterMarkRightExtension() const { return flag(kCenterRight, 28); }
  void setCenterMarkRightExtension(bool on) { setFlag(kCenterRight, 28, on); }
  bool getCenterMarkTopExtension() const { return flag(kCenterTop, 29); }
  void setCenterMarkTopExtension(bool on) { setFlag(kCenterTop, 29, on); }
  bool getCenterMarkBottomExtension() const { return flag(kCenterBottom, 30); }
  void setCenterMarkBottomExtension(bool on) { setFlag(kCenterBottom, 30, on); }
  bool getTemplateBit19() const { return flag(kBit19, 19); }
  void setTemplateBit19(bool on) { setFlag(kBit19, 19, on); }
  bool getTemplateBit31() const { return flag(kBit31, 31); }
  void setTemplateBit31(bool on) { setFlag(kBit31, 31, on); }
  OdUInt32 getTerminator(int number) const;
  void setTerminator(int number, OdUInt32 code);
  OdUInt32 getTerminator1() const { return getTerminator(1); }
  void setTerminator1(OdUInt32 code) { setTerminator(1, code); }
  OdUInt32 getTerminator2() const { return getTerminator(2); }
  void setTerminator2(OdUInt32 code) { setTerminator(2, code); }
  OdUInt32 getTerminator3() const { return getTerminator(3); }
  void setTerminator3(OdUInt32 code) { setTerminator(3, code); }
  OdUInt32 getTerminator4() const { return getTerminator(4); }
  void setTerminator4(OdUInt32 code) { setTerminator(4, code); }
  OdUInt32 getTemplateBits24to25() const { return offers(kBits24to25) ? m_t.getBits24to25() : 0; }
  void setTemplateBits24to25(OdUInt32 value);
  OdUInt32 getTemplateBits12to14() const { return offers(kBits12to14) ? m_t.getBits12to14() : 0; }
  void setTemplateBits12to14(OdUInt32 value);
  OdUInt32 getTemplateBits16to18() const { return offers(kBits16to18) ? m_t.getBits16to18() : 0; }
  void setTemplateBits16to18(OdUInt32 value);
  // A tool of a dimension keeps these in the dimension's info linkage, a
  // tool over a bare template in the template.
  bool getOrdinateFlag1() const;
  void setOrdinateFlag1(bool on);
  bool getOrdinateFlag2() const;
  void setOrdinateFlag2(bool on);
  double getOrdinateValue() const;
  void setOrdinateValue(double value);

  OdUInt32 getRadialCode() const { return offers(kRadialCode) ? m_t.getRadialCode() : 0; }
  void setRadialCode(OdUInt32 code);

protected:
  // The dimension this tool is the second base of; null for a tool over a
  // bare template.
  OdDgDimension* toolDimension();
  const OdDgDimension* toolDimension() const;

private:
  bool flag(Pair pair, int bit) const { return offers(pair) && m_t.getBit(bit); }
  void setFlag(Pair pair, int bit, bool on);
  // The change notice; a refused value leaves the proxy cell as it was.
  void changed(bool taken);
  OdUInt32 m_pairs;
  OdDgDimTemplate& m_t;
  void (*m_modified)(void*);
  void* m_context;
  // The dimension of a tool that is not one of the dimension's own bases.
  OdDgDimension* m_bound = nullptr;
};

// The tool interface of each dimension kind: the second base of the kind's
// element class. It adds no data; the kind code it is made with fixes the
// pairs the kind offers (the X and Y axis kinds share one tool class).
#define DG_DIM_TOOL_CLASS(Name)                                                                     \
  class Name : public OdDgDimTool                                                                 \
  {                                                                                               \
  protected:                                                                                      \
    Name(OdUInt32 kindCode, OdDgDimTemplate& tmpl, void (*modified)(void*), void* context)        \
        : OdDgDimTool(kindCode, tmpl, modified, context)                                          \
    {                                                                                             \
    }                                                                                             \
  };
DG_DIM_TOOL_CLASS(OdDgDimToolSizeArrow)
DG_DIM_TOOL_CLASS(OdDgDimToolSizeStroke)
DG_DIM_TOOL_CLASS(OdDgDimToolSingleLocation)
DG_DIM_TOOL_CLASS(OdDgDimToolStackedLocation)
DG_DIM_TOOL_CLASS(OdDgDimToolAngleSize)
DG_DIM_TOOL_CLASS(OdDgDimToolArcSize)
DG_DIM_TOOL_CLASS(OdDgDimToolAngleLocation)
DG_DIM_TOOL_CLASS(OdDgDimToolArcLocation)
DG_DIM_TOOL_CLASS(OdDgDimToolAngleLines)
DG_DIM_TOOL_CLASS(OdDgDimToolAngleAxis)
DG_DIM_TOOL_CLASS(OdDgDimToolRadius)
DG_DIM_TOOL_CLASS(OdDgDimToolRadiusExtended)
DG_DIM_TOOL_CLASS(OdDgDimToolDiameter)
DG_DIM_TOOL_CLASS(OdDgDimToolDiameterExtended)
DG_DIM_TOOL_CLASS(OdDgDimToolDiameterParallel)
DG_DIM_TOOL_CLASS(OdDgDimToolPerpendicular)
DG_DIM_TOOL_CLASS(OdDgDimToolCustomLinear)
DG_DIM_TOOL_CLASS(OdDgDimToolOrdinate)
DG_DIM_TOOL_CLASS(OdDgDimToolCenter)
#undef DG_DIM_TOOL_CLASS

// Notes and label lines offer none of the pairs; their own settings live in
// the dimension's info linkage and its 16-bit option word. They change the
// record without the write check. Setters marked "notice" send the
// record's change notice; every setter that writes the info linkage makes
// the proxy cell stale, those of the option word leave it as it was.
class OdDgDimToolNote : public OdDgDimTool
{
public:
  // > 0 (1.0 while absent); notice.
  double getNoteScaleFactor() const;
  void setNoteScaleFactor(double scale);
  // Terminator kinds 0-4 and 5, the note terminator (1 while absent); notice.
  OdUInt32 getNoteTerminator() const;
  void setNoteTerminator(OdUInt32 terminator);
  // 0 or 1 can be stored; 2 while absent; notice.
  OdUInt32 getNoteElbowMode() const;
  void setNoteElbowMode(OdUInt32 mode);
  // Notice; false on a dimension without an info linkage makes none.
  bool getNoteCurvedLeaderFlag() const;
  void setNoteCurvedLeaderFlag(bool on);
  // Optional distances: true and the value when one is stored, else false
  // with `value` untouched.
  bool getNoteElbowLength(double& value) const;
  void setNoteElbowLength(double value);
  bool getNoteTextGap(double& value) const;
  void setNoteTextGap(double value);
  bool getNoteSecondGap(double& value) const;
  void setNoteSecondGap(double value);
  // Codes 0-3 in bits 7-9 of the option word (code + 1); codes 4-10 also
  // in the info linkage, which answers first.
  OdUInt32 getNoteTextPlacement() const;
  void setNoteTextPlacement(OdUInt32 placement);
  // 0-7 (2 while absent).
  OdUInt32 getNoteFirstAttachment() const;
  void setNoteFirstAttachment(OdUInt32 attachment);
  OdUInt32 getNoteSecondAttachment() const;
  void setNoteSecondAttachment(OdUInt32 attachment);
  // 0-3 (0 while absent).
  OdUInt32 getNoteAuxiliaryValue() const;
  void setNoteAuxiliaryValue(OdUInt32 value);
  // Bit 5 of the option word, set when the elbow is left out.
  bool getNoteElbowFlag() const;
  void setNoteElbowFlag(bool on);

protected:
  OdDgDimToolNote(OdUInt32 kindCode, OdDgDimTemplate& tmpl, void (*modified)(void*), void* context)
      : OdDgDimTool(kindCode, tmpl, modified, context)
  {
  }
};

class OdDgDimToolLabelLine : public OdDgDimTool
{
public:
  // The arrangement of the two texts, 0-7 (0 while absent).
  OdUInt32 getLabelLineMode() const;
  void setLabelLineMode(OdUInt32 mode);

protected:
  OdDgDimToolLabelLine(OdUInt32 kindCode, OdDgDimTemplate& tmpl, void (*modified)(void*), void* context)
      : OdDgDimTool(kindCode, tmpl, modified, context)
  {
  }
};

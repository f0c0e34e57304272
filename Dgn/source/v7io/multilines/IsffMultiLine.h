// Multilines (element type 36): parallel profile lines along a list of
// points, with gaps (breaks) per point, three caps, a fill and, after the
// element's data, sub-linkages of their own: fill patterns and custom line
// styles per profile line and per cap.
#pragma once

#include <memory>

#include "OdArray.h"
#include "OdBinaryData.h"
#include "v7io/IsffRecord.h"
#include "v7io/linkages/IsffLinkages.h"

class CIsffInStream;

struct IsffMultiLineProfile
{
  double offset = 0.0;
  OdUInt32 symbology = 0;
};

struct IsffMultiLineBreak
{
  OdInt16 value1 = 0; // lines mask
  OdInt16 value2 = 0; // flags
  double value3 = 0.0; // offset
  double value4 = 0.0; // length
};

struct IsffMultiLinePoint
{
  IsffAssocPoint point;
  // Bits 0-1: the association kind.
  OdUInt16 flags = 0;
  OdArray<IsffMultiLineBreak> breaks;
};

class I_dgMultiLine
{
public:
  virtual IsffMultiLinePoint& getPoint(OdUInt32 index, OdUInt32& assocKind) = 0;
  virtual double getReal2() const = 0;
  virtual void getCap2Symbology(OdUInt32& symbology) const = 0;
  virtual void getCap3Symbology(OdUInt32& symbology) const = 0;
  virtual OdUInt32 getNumProfiles() const = 0;
  virtual void getProfile(OdUInt32 index, OdUInt32& symbology, double& offset) const = 0;
  virtual OdUInt32 getNumPoints() const = 0;
  virtual double getReal1() const = 0;
  virtual void getCap1Symbology(OdUInt32& symbology) const = 0;
  virtual bool getFlag0() const = 0;
  virtual bool isFilled() const = 0;
  virtual void setReal2(double v) = 0;
  virtual void setCap2Symbology(const OdUInt32& symbology) = 0;
  virtual void setCap3Symbology(const OdUInt32& symbology) = 0;
  virtual void setNumProfiles(OdUInt32 count) = 0;
  // 0xFFFFFFFF (-1) while the fill flag is clear.
  virtual OdUInt32 getFillColor() const = 0;
  virtual void setProfile(OdUInt32 index, const OdUInt32& symbology, double offset) = 0;
  virtual IsffMultiLinePoint& setPoint(OdUInt32 index, const IsffAssocPoint& point, OdUInt32 assocKind) = 0;
  virtual void setNumPoints(OdUInt32 count) = 0;
  virtual void setReal1(double v) = 0;
  virtual void setCap1Symbology(const OdUInt32& symbology) = 0;
  virtual void setFlag0(bool on) = 0;
  virtual void setFilled(bool on) = 0;
  virtual IsffMultiLineBreak& getBreak(OdUInt32 pointIndex, OdUInt32 breakIndex) = 0;
  virtual OdUInt32 getNumBreaks(OdUInt32 pointIndex) const = 0;
  virtual void setNumBreaks(OdUInt32 pointIndex, OdUInt32 count) = 0;
  virtual void setNumPatterns(OdUInt32 count) = 0;
  virtual OdUInt32 getNumPatterns() const = 0;
  virtual I_dgPatternAttrib* getPattern(OdUInt32 index) = 0;
  virtual I_dgCustStyleAttrib* getLineStyle(OdUInt32 slot) = 0;
  virtual I_dgCustStyleAttrib* getOrCreateLineStyle(OdUInt32 slot) = 0;

protected:
  ~I_dgMultiLine() = default;
};

class CIsffMultiLine : public CDispHeader, public I_dgMultiLine
{
public:
  // Line style slots: 0-15 the profile lines, then the three caps.
  static constexpr OdUInt32 kLineStyleSlots = 19;
  static constexpr OdUInt32 kFirstCapSlot = 16;

  CIsffMultiLine() = default;
  explicit CIsffMultiLine(OdUInt16 headerWord) : CDispHeader(headerWord) {}

  void* getTypedInterface() override { return static_cast<I_dgMultiLine*>(this); }

  // The association id and fill live in the multiline's own fields; no
  // linkage is built for them.
  bool getAssocId(OdUInt32& id) const override
  {
    id = m_assocId;
    return true;
  }
  void setAssocId(OdUInt32 id) override { m_assocId = id; }
  OdUInt32 getFillColor() const override { return static_cast<OdUInt32>(getFillColorValue()); }
  void setFillColor(OdUInt8 color) override { setFillColorValue(color); }

  IsffMultiLinePoint& getPoint(OdUInt32 index, OdUInt32& assocKind) override;
  double getReal2() const override { return m_real2; }
  void getCap2Symbology(OdUInt32& symbology) const override { symbology = m_cap[1]; }
  void getCap3Symbology(OdUInt32& symbology) const override { symbology = m_cap[2]; }
  OdUInt32 getNumProfiles() const override { return m_profiles.size(); }
  void getProfile(OdUInt32 index, OdUInt32& symbology, double& offset) const override;
  OdUInt32 getNumPoints() const override { return m_points.size(); }
  double getReal1() const override { return m_real1; }
  void getCap1Symbology(OdUInt32& symbology) const override { symbology = m_cap[0]; }
  bool getFlag0() const override { return (m_flags & 1) != 0; }
  bool isFilled() const override { return (m_flags & 2) != 0; }
  void setReal2(double v) override { m_real2 = v; }
  void setCap2Symbology(const OdUInt32& symbology) override { m_cap[1] = symbology; }
  void setCap3Symbology(const OdUInt32& symbology) override { m_cap[2] = symbology; }
  void setNumProfiles(OdUInt32 count) override;
  void setProfile(OdUInt32 index, const OdUInt32& symbology, double offset) override;
  IsffMultiLinePoint& setPoint(OdUInt32 index, const IsffAssocPoint& point, OdUInt32 assocKind) override;
  void setNumPoints(OdUInt32 count) override;
  void setReal1(double v) override { m_real1 = v; }
  void setCap1Symbology(const OdUInt32& symbology) override { m_cap[0] = symbology; }
  void setFlag0(bool on) override { setFlag(1, on); }
  void setFilled(bool on) override { setFlag(2, on); }
  IsffMultiLineBreak& getBreak(OdUInt32 pointIndex, OdUInt32 breakIndex) override;
  OdUInt32 getNumBreaks(OdUInt32 pointIndex) const override;
  void setNumBreaks(OdUInt32 pointIndex, OdUInt32 count) override;
  void setNumPatterns(OdUInt32 count) override;
  OdUInt32 getNumPatterns() const override { return static_cast<OdUInt32>(m_patterns.size()); }
  I_dgPatternAttrib* getPattern(OdUInt32 index) override;
  I_dgCustStyleAttrib* getLineStyle(OdUInt32 slot) override;
  I_dgCustStyleAttrib* getOrCreateLineStyle(OdUInt32 slot) override;

  // The fill colour, -1 while the fill flag (bit 1) is clear; a negative
  // colour clears the flag and stores 0.
  OdInt32 getFillColorValue() const { return isFilled() ? static_cast<OdInt32>(m_fillColor) : -1; }
  void setFillColorValue(OdInt32 color);
  // The colour byte as the file holds it, whatever the flag says.
  OdUInt8 getStoredFillColor() const { return m_fillColor; }
  void setStoredFillColor(OdUInt8 color) { m_fillColor = color; }

  // The fields kept as read.
  OdUInt8* threeBytes() { return m_bytes3; }
  OdInt16* fiveWords() { return m_words5; }
  OdInt16* eightWords() { return m_words8; }
  OdInt32 getInt32Value() const { return m_int32; }
  void setInt32Value(OdInt32 v) { m_int32 = v; }
  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags) { m_flags = flags; }
  CPatternAttrib& patternAt(OdUInt32 index);
  // Appends an empty pattern linkage and answers it.
  CPatternAttrib& addPattern(OdUInt8 flags, OdUInt8 length, OdUInt16 id);

private:
  void setFlag(OdUInt16 bit, bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | bit) : (m_flags & ~bit)); }
  IsffMultiLinePoint& pointAt(OdUInt32 index);

  double m_real1 = 0.0;
  double m_real2 = 0.0;
  OdUInt8 m_bytes3[3] = {0, 0, 0};
  OdUInt8 m_fillColor = 0;
  OdUInt16 m_flags = 0;
  OdInt16 m_words5[5] = {0, 0, 0, 0, 0};
  OdUInt32 m_cap[3] = {0, 0, 0};
  OdInt16 m_words8[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  OdInt32 m_int32 = 0;
  OdUInt32 m_assocId = 0;
  OdArray<IsffMultiLineProfile> m_profiles;
  OdArray<IsffMultiLinePoint> m_points;
  std::vector<std::unique_ptr<CPatternAttrib>> m_patterns;
  std::unique_ptr<std::unique_ptr<CCustStyleAttrib>[]> m_lineStyles;
};

// Reads a multiline element (the reader at word 2) into `record`: display
// header and linkages, the fixed part, profiles, points with their breaks
// and, when the element holds more than those, its sub-linkages. Counts
// and sub-linkage lengths are bounded by the element.
CIsffInStream& readMultiLine(CIsffInStream& in, CIsffMultiLine* record);

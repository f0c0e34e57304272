// One point of a dimension: where it measures, its two offsets, the flag
// word that says which override texts it has, and the texts themselves.
// The fixed 48 bytes go through the filer; the texts live in the record's
// text area and are read and written by the record.
#pragma once

#include <array>

#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdGePoint3d.h"
#include "OdString.h"

// A stored double of a dimension as the filer's rule reads it (denormals,
// infinities and NaNs as zero), but a zero keeps its sign, so that a record
// written back is the one read.
double odDgDimensionStoredDouble(OdUInt64 bits);

class OdDgFiler;

class CDGDimensionPoint
{
public:
  static constexpr std::size_t kStoredSize = 48;
  static constexpr OdUInt16 kNoText = 0xFFFF;
  // Override texts, in the order they follow each other in the text area.
  enum Text
  {
    kPrimary = 0,
    kPrimaryUpper,
    kPrimaryLower,
    kSecondary,
    kSecondaryUpper,
    kSecondaryLower,
    kTextCount
  };

  // Location, offsets and text position as stored; what the filer throws
  // (a point cut short) passes on.
  void readFields(OdDgFiler* filer);
  void writeFields(OdDgFiler* filer) const;

  // The location and the offsets; setters take any value and answer eOk.
  double getX() const { return m_location.x; }
  OdResult setX(double x) { m_location.x = x; return eOk; }
  double getY() const { return m_location.y; }
  OdResult setY(double y) { m_location.y = y; return eOk; }
  double getZ() const { return m_location.z; }
  OdResult setZ(double z) { m_location.z = z; return eOk; }
  const OdGePoint3d& getPoint() const { return m_location; }
  OdResult setPoint(const OdGePoint3d& p) { m_location = p; return eOk; }
  double getDimLineOffset() const { return m_offset; }
  OdResult setDimLineOffset(double v) { m_offset = v; return eOk; }
  double getSecondOffset() const { return m_secondOffset; }
  OdResult setSecondOffset(double v) { m_secondOffset = v; return eOk; }
  // Where the point's texts begin in the text area, 0xFFFF without any.
  OdUInt16 getTextAreaOffset() const { return m_textOffset; }
  void setTextAreaOffset(OdUInt16 v) { m_textOffset = v; }
  OdUInt16 flags() const { return m_flags; }
  void setFlags(OdUInt16 v) { m_flags = v; }
  OdUInt32 extraValue() const { return m_extra; }

  // Bits 8 to 13 of the flag word say which texts are present.
  bool hasText(int which) const { return which >= 0 && which < kTextCount && (m_flags & (0x100u << which)) != 0; }
  const OdString& text(int which) const { return m_texts[static_cast<std::size_t>(which)]; }
  // Stores the text and sets its presence bit; OdError(eInvalidIndex)
  // outside the six texts.
  void setText(int which, const OdString& text);
  // Clears the text and its presence bit.
  void removeText(int which);
  // A text by its place, as the caller's copy: eOk while its presence bit
  // is set, else eInvalidInput with `out` left as it was.
  OdResult getText(int which, OdString& out) const;

  // Each text by its name: the getter as getText, the setter stores the
  // text (an empty one too), sets its presence bit and answers eOk.
#define DG_DIM_POINT_TEXT(Name, which)                                                                                \
  OdResult get##Name(OdString& out) const { return getText(which, out); }                                            \
  OdResult set##Name(const OdString& text)                                                                           \
  {                                                                                                                  \
    setText(which, text);                                                                                            \
    return eOk;                                                                                                      \
  }
  DG_DIM_POINT_TEXT(PrimaryText, kPrimary)
  DG_DIM_POINT_TEXT(PrimaryUpperText, kPrimaryUpper)
  DG_DIM_POINT_TEXT(PrimaryLowerText, kPrimaryLower)
  DG_DIM_POINT_TEXT(SecondaryText, kSecondary)
  DG_DIM_POINT_TEXT(SecondaryUpperText, kSecondaryUpper)
  DG_DIM_POINT_TEXT(SecondaryLowerText, kSecondaryLower)
#undef DG_DIM_POINT_TEXT

  // The named fields of the flag word (DgDimensionPointFlags.def): getters
  // answer the field; setters take the field's value or refuse.
#define DG_DIM_POINT_FIELD(getter, setter, bit, width)                                                                \
  OdUInt32 getter() const { return field(bit, width); }                                                              \
  OdResult setter(OdUInt32 value) { return setField(bit, width, value); }
#include "dimensions/DgDimensionPointFlags.def"
  // The six texts empty and their presence bits clear.
  void clearTexts();

  bool operator==(const CDGDimensionPoint& o) const;
  bool operator!=(const CDGDimensionPoint& o) const { return !(*this == o); }

private:
  OdUInt32 field(int bit, int width) const { return (m_flags >> bit) & ((1u << width) - 1u); }
  OdResult setField(int bit, int width, OdUInt32 value);
  OdGePoint3d m_location;
  double m_offset = 0.0;
  double m_secondOffset = 0.0;
  OdUInt16 m_textOffset = 0;
  OdUInt16 m_flags = 0;
  OdUInt32 m_extra = 0;
  std::array<OdString, kTextCount> m_texts;
};

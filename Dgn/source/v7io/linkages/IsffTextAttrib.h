// The text options linkage (0x80D4) of texts and text nodes: line and
// character spacing, slant angle and underline spacing, each present by a
// flag bit. The linkage split builds it like every other kind; the text
// records read their options from it.
#pragma once

#include "v7io/linkages/IsffLinkages.h"

struct DG_TEXT_OPTIONS
{
  OdUInt16 flags = 0;
  double distance1 = 0.0;
  double distance2 = 0.0;
  double distance3 = 0.0;
  double angle = 0.0;
};

class CTextAttrib : public CBaseAttrib, public DG_TEXT_OPTIONS
{
public:
  enum Flag : OdUInt16
  {
    kDistance = 0x0001,
    kSecondDistance = 0x0002,
    kThirdDistance = 0x0004,
    kAngle = 0x0008,
    kNoThirdDistance = 0x0010
  };
  // Spacings are stored in the file as units of 0.006 of a coordinate unit.
  static constexpr double kDistanceUnit = 0.006;

  CTextAttrib() : CBaseAttrib(0x10, 3, kIsffTextOptionsLinkage, 1) {}
  CTextAttrib(OdUInt8 flags, OdUInt8 length) : CBaseAttrib(flags, length, kIsffTextOptionsLinkage, 1) {}
  // 3 words, and 2 for each value the flags announce.
  OdUInt32 getLength() const override;

  const DG_TEXT_OPTIONS& options() const { return *this; }
  void setOptions(const DG_TEXT_OPTIONS& options) { static_cast<DG_TEXT_OPTIONS&>(*this) = options; }
};

// The first text options linkage of a list (null when none) and the
// options it holds (all zero without one).
CTextAttrib* findTextOptions(const CBaseAttribArray& list);
DG_TEXT_OPTIONS getTextOptions(const CBaseAttribArray& list);
// Copies the options into the first text options linkage; with none, a
// new one is appended unless the flags are 0.
void setTextOptions(CBaseAttribArray& list, const DG_TEXT_OPTIONS& options);

void writeTextOptionsLinkage(IsffLinkageWriter& out, const CTextAttrib& linkage);

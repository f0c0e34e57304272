// The plot style record a drawing context hands the drawing for a pen
// number or a plot style id: the colour, what the colour means, screening,
// line type, fill, end and join styles and the printed line weight.
#pragma once

#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"

class OdPsPlotStyleData
{
public:
  // Flag values: the colour is greyed (2), the colour is one of its own
  // rather than white (4).
  static constexpr OdUInt16 kGrayscale = 2;
  static constexpr OdUInt16 kOwnColor = 4;
  // The line weight that keeps the object's own.
  static constexpr double kObjectLineWeight = -1.0;

  // White, no flags, full screening, the object's line type, fill, end
  // and join styles and line weight.
  OdPsPlotStyleData();

  // The record every drawing context starts from and hands out when it
  // has no plot style of its own.
  static const OdPsPlotStyleData& kDefault();

  OdCmEntityColor color;
  OdUInt16 flags = 0;
  OdUInt8 value8 = 0;
  OdUInt16 screening = 100;
  OdInt16 value16a = -1;
  OdInt16 value16b = -1;
  OdUInt16 lineType = 31;
  OdUInt16 fillStyle = 73;
  OdUInt16 endStyle = 4;
  OdUInt16 joinStyle = 5;
  double value = 0.0;
  double lineWeight = kObjectLineWeight;

  bool hasFlag(OdUInt16 flag) const { return (flags & flag) != 0; }
  void setFlag(OdUInt16 flag, bool on) { flags = on ? OdUInt16(flags | flag) : OdUInt16(flags & ~flag); }
  // Flag 4 follows the colour (set unless it is pure white) and is never
  // set together with flag 2.
  void updateOwnColorFlag();
};

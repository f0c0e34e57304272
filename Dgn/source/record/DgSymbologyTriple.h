// Line style entry id, line weight and colour, as the display block and
// the records that embed them (text styles, view groups, dimensions and
// their terminator options) store them: three 32-bit values in this order.
// One reader and one writer for the triple, so that no record spells the
// three fields out on its own.
#pragma once

#include <vector>

#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdPlatformTypes.h"

struct CDGSymbology
{
  OdInt32 lineStyle = 0;
  OdUInt32 lineWeight = 0;
  OdUInt32 color = 0;

  bool operator==(const CDGSymbology& other) const
  {
    return lineStyle == other.lineStyle && lineWeight == other.lineWeight && color == other.color;
  }
};

// Twelve bytes at the reader's position; eEndOfFile (through the reader)
// when fewer remain.
inline void readSymbology(CDGSymbology& symbology, OdByteReader& in)
{
  symbology.lineStyle = in.readI32();
  symbology.lineWeight = in.readU32();
  symbology.color = in.readU32();
}

inline void writeSymbology(const CDGSymbology& symbology, std::vector<OdUInt8>& out)
{
  OdDgRecordFields::putU32(out, static_cast<OdUInt32>(symbology.lineStyle));
  OdDgRecordFields::putU32(out, symbology.lineWeight);
  OdDgRecordFields::putU32(out, symbology.color);
}

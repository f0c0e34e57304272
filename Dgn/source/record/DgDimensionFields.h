// The own fields of a dimension element (type 33) that lie at fixed places:
// the 200 bytes of fixed fields that open them, and the check sum the proxy
// cell keeps over the whole stored element. Points (48 bytes each) follow the
// fixed fields, then the option blocks (a size in words, the block's own
// two-byte head included, and a type code), then the text area.
#pragma once

#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

namespace OdDgDimensionFields
{
constexpr std::size_t kFixedSize = 200;
constexpr std::size_t kPointSize = 48;
// The type code of the proxy cell's option block.
constexpr OdUInt8 kProxyCellOption = 18;
// Offsets inside the fixed fields of the counts the check sum walks by.
constexpr std::size_t kVersionAt = 28;
constexpr std::size_t kPointCountAt = 31;
constexpr std::size_t kOptionCountAt = 32;
// The flag word; its bit 31 is a working bit of the record in memory.
constexpr std::size_t kDimFlagsAt = 160;
// The size byte of an option block counts its words, the two-byte head
// included, modulo 256: a size of 1 holds no payload, a size of 0 stands
// for 256 words.
constexpr std::size_t optionPayloadSize(OdUInt8 sizeByte) { return ((sizeByte + 255u) % 256u) * 2u; }
constexpr OdUInt8 optionSizeByte(std::size_t payloadSize) { return static_cast<OdUInt8>((payloadSize / 2 + 1) % 256); }

// One text of the text area. Stored as 8-bit characters and a zero byte;
// a text with a character beyond 8 bits (or a zero character) in the wide
// form instead, 0xFF 0xFE, then 16-bit characters and a zero character
// (zero characters are left out, characters beyond 16 bits keep their low
// 16 bits). A third form marks
// 8-bit text: 0xFF 0xFE 0x01 0x00, then the characters and a zero byte.
// Reading takes any of the three, 8-bit characters as Latin-1; eEndOfFile
// (through the reader) when the text's end does not lie inside the bytes.
OdString readText(OdByteReader& r);
void putText(std::vector<OdUInt8>& out, const OdString& text);

// A stored double as dimensions take it: one whose exponent bits are all
// zeros or all ones reads as a zero of its sign.
double storedDouble(OdUInt64 bits);

} // namespace OdDgDimensionFields

// The fixed fields, one by one as stored.
struct OdDgDimensionFixedFields
{
  // kFixedSize bytes at the reader's position; eEndOfFile (through the
  // reader, which keeps its position) when fewer remain, nothing changed.
  void read(OdByteReader& r);
  // The fixed fields appended to `out`; the flag word goes whole, bit 31
  // included, since files carry it and must keep it across a save.
  void write(std::vector<OdUInt8>& out) const;

  OdUInt64 dimStyleHandle;
  OdUInt32 textStyleEntryId;
  OdUInt32 preservedWord;
  double scaleFactor;
  OdUInt32 suppressed;
  OdUInt8 version;
  OdUInt8 dimensionType;
  OdUInt8 auxByte;
  OdUInt8 pointCount;
  OdUInt8 optionCount;
  OdUInt8 preservedByte;
  OdInt16 auxShort;
  OdUInt32 lineStyle;
  OdUInt32 lineWeight;
  OdUInt32 color;
  double textWidth;
  double textHeight;
  OdUInt32 textFontEntryId;
  OdUInt32 textColor;
  OdUInt32 textWeight;
  OdUInt32 textFlags;
  OdUInt16 accuracy;
  OdUInt32 textFormatFlags;
  OdInt16 preservedShort;
  double geometryDistances[9];
  OdUInt32 dimFlags;
  OdUInt32 templateFlags;
  // A quaternion (scalar first) for a 3D dimension, a 2x2 matrix in row
  // order for a 2D one.
  double storedRotation[4];
};

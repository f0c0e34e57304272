// The frame of a DGN V8 element record: the 36-byte element header, the
// optional 72-byte display block and the values the loader needs from them
// (type, subtype, 3D flag, child count). The fields behind the frame belong
// to the element classes.
#pragma once

#include <cstddef>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"

namespace OdDgRecord
{
constexpr OdUInt16 kGraphicFlag = 0x1000;
constexpr OdUInt16 kComplexFlag = 0x2000;
constexpr OdUInt16 kApplicationExtraFlag = 0x4000;
constexpr OdUInt16 k3dProperty = 0x0800;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kDisplayBlockSize = 72;
} // namespace OdDgRecord

struct OdDgElementHeader
{
  OdUInt32 firstWord = 0;
  OdInt16 type = 0;
  OdUInt16 flags = 0;
  OdUInt32 wordsToFollow = 0;
  OdUInt32 attributeOffset = 0;
  OdUInt32 levelOrSubtype = 0;
  OdUInt64 elementId = 0;
  double lastModified = 0.0;

  // 2 × words to follow + 4, in 64-bit arithmetic: a file can claim up to
  // 8 GB for one record, which callers check against what remains.
  OdUInt64 recordSize() const { return 2ull * wordsToFollow + 4ull; }
  OdUInt64 attributeStart() const { return 2ull * attributeOffset + 4ull; }
  bool isGraphic() const { return (flags & OdDgRecord::kGraphicFlag) != 0; }
  bool isComplex() const { return (flags & OdDgRecord::kComplexFlag) != 0; }
  // Whether the display block follows the header.
  bool hasDisplayBlock() const;

  void read(OdByteReader& reader);                 // 36 bytes; eEndOfFile when fewer
};

// What the loader reads of a record before choosing its class. Throws
// eEndOfFile (through the reader) when the record is too short for a field
// its header says it has.
struct OdDgRecordKey
{
  OdDgElementHeader header;
  OdUInt32 subtype = 0;
  bool threeD = false;
  OdUInt32 childCount = 0;                         // descendants of a complex record

  // `record` spans exactly one record. `tableSubtype` is the subtype of the
  // last table record (type 96) read before this one in the same chunk, used
  // by table entries (type 95) that carry none of their own.
  void read(const OdUInt8* record, std::size_t size, OdUInt32 tableSubtype);
};

// The column of the element type table a key selects.
OdUInt32 odDgElementColumn(OdInt32 type, OdUInt32 subtype, bool threeD);

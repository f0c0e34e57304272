// The frame of a DGN V8 element record: the 36-byte element header, the
// optional 72-byte display block and the values the loader needs from them
// (type, subtype, 3D flag, child count). The fields behind the frame belong
// to the element classes.
#pragma once

#include <cstddef>

#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdPlatformTypes.h"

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
  // Whether the header announces the display block (OdDgRecordView's rule).
  bool hasDisplayBlock() const { return OdDgRecordView::announcesDisplayBlock(type, flags, attributeStart()); }
  // Where the child count of a complex record, or the own fields of any
  // other, begin.
  std::size_t headSize() const { return hasDisplayBlock() ? OdDgRecord::kHeadWithBlockSize : OdDgRecord::kHeaderSize; }

  void read(OdByteReader& reader);                 // 36 bytes; eEndOfFile when fewer
  void read(const OdDgRecordView& record);         // eEndOfFile when under 36 bytes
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

// The child count a complex record stores, read from its raw bytes
// without the display block rule of the loader's walk: after the display
// block for a graphic record (not a reference attachment, type 100, which
// has none), else right after the header. 0 for a record that is not
// complex, or one too short to hold the count.
OdUInt32 rawComplexChildCount(const OdUInt8* record, std::size_t size, const OdDgElementHeader& header);

// The column of the element type table a key selects.
OdUInt32 odDgElementColumn(OdInt32 type, OdUInt32 subtype, bool threeD);

/*
 * Decodes the frame of a raw record into plain values and maps type, subtype and 3D flag to a
 * table column. The header is read first because its type decides where the subtype comes from.
 * rawComplexChildCount stands apart from that path and works on the bytes with a header already
 * read.
 */
#include "record/DgElementRecord.h"

#include <cstring>

#include "OdError.h"

void OdDgElementHeader::read(OdByteReader& reader)
{
  // The view is laid straight over the reader's bytes, so all 36 must be known to be there before
  // it is made.
  reader.requireCount(OdDgRecord::kHeaderSize, 1);
  read(OdDgRecordView(reader.current(), OdDgRecord::kHeaderSize));
  reader.skip(OdDgRecord::kHeaderSize);
}

void OdDgElementHeader::read(const OdDgRecordView& record)
{
  if (!record.holdsHeader())
    throw OdError(eEndOfFile);
  firstWord = record.firstWord();
  type = record.type();
  flags = record.flags();
  wordsToFollow = record.wordsToFollow();
  attributeOffset = record.attributeOffset();
  levelOrSubtype = record.levelOrSubtype();
  elementId = record.elementId();
  const OdUInt64 bits = record.lastModifiedBits();
  static_assert(sizeof(double) == sizeof(OdUInt64), "64-bit doubles");
  std::memcpy(&lastModified, &bits, 8);
}

void OdDgRecordKey::read(const OdUInt8* record, std::size_t size, OdUInt32 tableSubtype)
{
  const OdDgRecordView view(record, size);
  header.read(view);
  threeD = view.isThreeD();
  OdByteReader reader = view.reader();
  switch (header.type)
  {
  case 33:
    reader.seek(137);
    subtype = reader.readU8();
    break;
  case 91:
    reader.seek(36);
    // Widened with its sign: a stored -1 becomes 0xFFFFFFFF, which odDgElementColumn cuts to 255.
    subtype = static_cast<OdUInt32>(static_cast<OdInt32>(reader.readI16()));
    break;
  case 95:
    subtype = header.levelOrSubtype ? header.levelOrSubtype : tableSubtype;
    break;
  case 105:
    reader.seek(112);
    subtype = reader.readU32();
    break;
  default:
    subtype = header.levelOrSubtype;
    break;
  }
  childCount = view.childCount();
}

OdUInt32 rawComplexChildCount(const OdUInt8* record, std::size_t size, const OdDgElementHeader& header)
{
  if (!record || !header.isComplex())
    return 0;
  const std::size_t at = header.isGraphic() && header.type != 100 ? OdDgRecord::kHeadWithBlockSize
                                                                  : OdDgRecord::kHeaderSize;
  // The count ends at byte 112 behind a display block and at byte 40 without one.
  if (size < at + 4)
    return 0;
  return OdByteReader(record, size).u32At(at);
}

OdUInt32 odDgElementColumn(OdInt32 type, OdUInt32 subtype, bool threeD)
{
  switch (type)
  {
  case 39:
    return subtype == 28 ? 28 : 0;
  case 2: case 3: case 4: case 6: case 7: case 11: case 13: case 15: case 16: case 17: case 21:
  case 22: case 27: case 87:
    return threeD ? 1 : 0;
  case 5: case 33: case 66: case 91: case 95: case 96: case 105:
    // Only the low byte selects: subtype 0x0105 gives column 5.
    return subtype & 0xFF;
  default:
    return 0;
  }
}

/*
 * Decodes the fixed header of an element record and derives from it the key used to classify the
 * record: dimension, subtype and child count. The header must be read first, because its type and
 * flags decide where the other values lie.
 */
#include "DgElementRecord.h"

bool OdDgElementHeader::hasDisplayBlock() const
{
  if (isGraphic() && type != 100)
    return true;
  // Shared cell references carry a display block without the graphic flag
  // when their attribute start leaves room for one.
  return type == 35 && (attributeStart() < 188 || attributeStart() >= 260);
}

void OdDgElementHeader::read(OdByteReader& reader)
{
  // The whole header is checked before a field is assigned. The reads below take 36 bytes in
  // stored order, with the element id at 20 and the time at 28.
  reader.requireCount(OdDgRecord::kHeaderSize, 1);
  firstWord = reader.readU32();
  type = reader.readI16();
  flags = reader.readU16();
  wordsToFollow = reader.readU32();
  attributeOffset = reader.readU32();
  levelOrSubtype = reader.readU32();
  elementId = reader.readU64();
  lastModified = reader.readDouble();
}

void OdDgRecordKey::read(const OdUInt8* record, std::size_t size, OdUInt32 tableSubtype)
{
  OdByteReader reader(record, size);
  header.read(reader);
  const bool display = header.isGraphic() || (header.type == 35 && header.hasDisplayBlock());
  threeD = false;
  if (display && size >= OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize)
  {
    reader.seek(44);
    threeD = (reader.readU16() & OdDgRecord::k3dProperty) != 0;
  }
  switch (header.type)
  {
  case 33:
    reader.seek(137);
    subtype = reader.readU8();
    break;
  case 91:
    reader.seek(36);
    // Sign-extends the stored value: 0xFFFF becomes 0xFFFFFFFF, of which odDgElementColumn keeps
    // 255.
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
  childCount = 0;
  if (header.isComplex())
  {
    // The child count follows the display block where there is one, otherwise the header directly.
    reader.seek(header.hasDisplayBlock() ? OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize
                                         : OdDgRecord::kHeaderSize);
    childCount = reader.readU32();
  }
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
    // Just the low byte counts, so subtype 0x0103 gives column 3.
    return subtype & 0xFF;
  default:
    return 0;
  }
}

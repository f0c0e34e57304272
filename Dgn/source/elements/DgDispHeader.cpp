/*
 * Moves an element's head between memory and a filer, one typed call per field. readFields clears
 * the head, reads the 36-byte header and decides from it and the record size whether the 72-byte
 * display block is read; writeFields goes the same way, asking the head whether it has a block.
 * The two functions of a read and write pair must keep the same order and widths, or the fields
 * after a mismatch shift. The filer's type matters too: copies lose the element id on reading,
 * conversions change the 3D bit on writing.
 */
#include "elements/DgDispHeader.h"

#include "OdTimeStamp.h"

#include <cstring>

#include "OdError.h"

void readSymbology(CDGSymbology& symbology, OdDgFiler* filer)
{
  symbology.lineStyle = filer->readInt32();
  symbology.lineWeight = static_cast<OdUInt32>(filer->readInt32());
  symbology.color = static_cast<OdUInt32>(filer->readInt32());
}

void writeSymbology(const CDGSymbology& symbology, OdDgFiler* filer)
{
  filer->writeInt32(symbology.lineStyle);
  filer->writeInt32(static_cast<OdInt32>(symbology.lineWeight));
  filer->writeInt32(static_cast<OdInt32>(symbology.color));
}

void readElementHeader(CDGElmHeader& header, OdDgFiler* filer)
{
  header.firstWord = static_cast<OdUInt32>(filer->readInt32());
  header.type = filer->readInt16();
  header.flags = static_cast<OdUInt16>(filer->readInt16());
  header.wordsToFollow = static_cast<OdUInt32>(filer->readInt32());
  header.attributeOffset = static_cast<OdUInt32>(filer->readInt32());
  header.levelEntryId = static_cast<OdUInt32>(filer->readInt32());
  header.handle = static_cast<OdUInt64>(filer->readInt64());
  // The time is opaque here: its bits come back unchanged, as written.
  const OdUInt64 timeBits = filer->readRaw64();
  std::memcpy(&header.lastModified, &timeBits, 8);
}

void writeElementHeader(const CDGElmHeader& header, OdDgFiler* filer)
{
  filer->writeInt32(static_cast<OdInt32>(header.firstWord));
  filer->writeInt16(header.type);
  filer->writeInt16(static_cast<OdInt16>(header.flags));
  filer->writeInt32(static_cast<OdInt32>(header.wordsToFollow));
  filer->writeInt32(static_cast<OdInt32>(header.attributeOffset));
  filer->writeInt32(static_cast<OdInt32>(header.levelEntryId));
  filer->writeInt64(static_cast<OdInt64>(header.handle));
  OdUInt64 timeBits = 0;
  std::memcpy(&timeBits, &header.lastModified, 8);
  filer->writeRaw64(timeBits);
}

void readDisplayBlock(CDGDispHeader& block, OdDgFiler* filer)
{
  // Each field is read in a statement of its own, because C++ does not fix the order in which call
  // arguments are evaluated; reads placed inside the takeBlockAsRead call could come out swapped.
  const OdUInt32 group = static_cast<OdUInt32>(filer->readInt32());
  const OdInt32 secondWord = filer->readInt32();
  const OdUInt16 props = static_cast<OdUInt16>(filer->readInt16());
  const OdUInt16 thirdWord = static_cast<OdUInt16>(filer->readInt16());
  CDGSymbology symbology;
  readSymbology(symbology, filer);
  OdInt64 range[6];
  for (OdInt64& v : range)
    v = filer->readInt64();
  block.takeBlockAsRead(group, secondWord, props, thirdWord, symbology.lineStyle, symbology.lineWeight,
                        symbology.color, IntRange::fromValues(range));
}

void writeDisplayBlock(const CDGDispHeader& block, OdDgFiler* filer)
{
  filer->writeInt32(static_cast<OdInt32>(block.groupWord()));
  filer->writeInt32(block.getPriority());
  // Works on a copy, so the block keeps its own word. With 0x0800 as the 3D bit, 0x0C00 goes out
  // as 0x0400 to 2D, and 0x0400 as 0x0C00 to 3D.
  OdUInt16 properties = block.propertiesWord();
  if (filer->filerType() == OdDgFiler::k3dTo2dFiler)
    properties = static_cast<OdUInt16>(properties & ~0x0800u);
  else if (filer->filerType() == OdDgFiler::k2dTo3dFiler)
    properties = static_cast<OdUInt16>(properties | 0x0800u);
  filer->writeInt16(static_cast<OdInt16>(properties));
  filer->writeInt16(static_cast<OdInt16>(block.reservedWord()));
  CDGSymbology symbology;
  symbology.lineStyle = block.lineStyleWord();
  symbology.lineWeight = block.lineWeightWord();
  symbology.color = block.colorWord();
  writeSymbology(symbology, filer);
  OdInt64 range[6];
  block.getRawRange(range);
  for (OdInt64 v : range)
    filer->writeInt64(v);
}

void CDGDispHeader::readFields(OdDgFiler* filer, OdUInt64 recordSize)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  // Nothing of the head as it was stays: a record without a block reads
  // as non-graphic.
  static_cast<OdDgDisplayHead&>(*this) = OdDgDisplayHead();
  // Has to come first: the test for a block uses the type, flags and attribute start filled in
  // here.
  readElementHeader(*this, filer);
  if (OdDgRecordView::announcesDisplayBlock(type, flags, attributeStart()) &&
      recordSize >= OdDgRecord::kHeadWithBlockSize)
    readDisplayBlock(*this, filer);
  // The marker lies outside the OdDgDisplayHead part reset above, so it is cleared by itself.
  m_blockMarker = 0;
  const int kind = filer->filerType();
  // Cleared only after the read, so the filer has still passed over the id's eight bytes.
  if (kind == OdDgFiler::kCopyFiler || kind == OdDgFiler::kWblockCloneFiler)
    handle = 0;
}

double currentTimeMilliseconds()
{
  // Universal time read directly: the same instant as the local time
  // converted back, without a zone lookup for every new element.
  const OdTimeStamp now(OdTimeStamp::kInitUniversalTime);
  // Five seconds after the start of 1970 gives 5000.0; elements made within the same second get
  // the same time.
  return static_cast<double>(now.secondsSince1970()) * 1000.0;
}

void CDGDispHeader::writeFields(OdDgFiler* filer) const
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  // The header goes out as it stands: wordsToFollow and attributeOffset are not worked out here,
  // so they must already fit the record.
  writeElementHeader(*this, filer);
  if (hasDisplayBlock())
    writeDisplayBlock(*this, filer);
}

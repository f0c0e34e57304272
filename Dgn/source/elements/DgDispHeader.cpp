#include "elements/DgDispHeader.h"

#include "OdTimeStamp.h"

#include <cstring>

#include "OdError.h"

void CDGDispHeader::readFields(OdDgFiler* filer, OdUInt64 recordSize)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  OdUInt8 head[OdDgRecord::kHeadWithBlockSize] = {};
  filer->readBytes(head, OdDgRecord::kHeaderSize);
  std::size_t size = OdDgRecord::kHeaderSize;
  if (OdDgRecordView(head, size).announcesDisplayBlock() && recordSize >= OdDgRecord::kHeadWithBlockSize)
  {
    filer->readBytes(head + size, OdDgRecord::kDisplayBlockSize);
    size = OdDgRecord::kHeadWithBlockSize;
  }
  read(OdDgRecordView(head, size));
  m_blockMarker = 0;
  const int kind = filer->filerType();
  if (kind == OdDgFiler::kCopyFiler || kind == OdDgFiler::kWblockCloneFiler)
    handle = 0;
}

double currentTimeMilliseconds()
{
  // Universal time read directly: the same instant as the local time
  // converted back, without a zone lookup for every new element.
  const OdTimeStamp now(OdTimeStamp::kInitUniversalTime);
  return static_cast<double>(now.secondsSince1970()) * 1000.0;
}

void CDGDispHeader::writeFields(OdDgFiler* filer) const
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  filer->writeInt32(static_cast<OdInt32>(firstWord));
  filer->writeInt16(type);
  filer->writeInt16(static_cast<OdInt16>(flags));
  filer->writeInt32(static_cast<OdInt32>(wordsToFollow));
  filer->writeInt32(static_cast<OdInt32>(attributeOffset));
  filer->writeInt32(static_cast<OdInt32>(levelEntryId));
  filer->writeInt64(static_cast<OdInt64>(handle));
  OdUInt64 timeBits = 0;
  std::memcpy(&timeBits, &lastModified, 8);
  filer->writeRaw64(timeBits);
  if (!hasDisplayBlock())
    return;
  filer->writeInt32(static_cast<OdInt32>(groupWord()));
  filer->writeInt32(getPriority());
  OdUInt16 properties = propertiesWord();
  if (filer->filerType() == OdDgFiler::k3dTo2dFiler)
    properties = static_cast<OdUInt16>(properties & ~0x0800u);
  else if (filer->filerType() == OdDgFiler::k2dTo3dFiler)
    properties = static_cast<OdUInt16>(properties | 0x0800u);
  filer->writeInt16(static_cast<OdInt16>(properties));
  filer->writeInt16(static_cast<OdInt16>(reservedWord()));
  filer->writeInt32(lineStyleWord());
  filer->writeInt32(static_cast<OdInt32>(lineWeightWord()));
  filer->writeInt32(static_cast<OdInt32>(colorWord()));
  OdInt64 range[6];
  getRawRange(range);
  for (OdInt64 v : range)
    filer->writeInt64(v);
}

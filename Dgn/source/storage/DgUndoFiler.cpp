#include "DgUndoFiler.h"

#include <cstdint>
#include <limits>

#include "DgDatabase.h"
#include "DgElement.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
OdUInt64 identityOf(const void* p)
{
  return static_cast<OdUInt64>(reinterpret_cast<std::uintptr_t>(p));
}
} // namespace

OdSmartPtr<OdDgUndoFiler> OdDgUndoFiler::createForWriting(OdDgDatabase* database)
{
  // The host services offer no undo stream of their own, so records live
  // in memory.
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create(OdMemoryStream::kDefaultPageSize);
  OdSmartPtr<OdDgUndoFiler> filer(new OdRxObjectImpl<OdDgUndoFiler>(), kOdRxAttach);
  filer->init(stream.get(), database);
  filer->writeInt32(-1);
  filer->m_trailerSize = static_cast<OdUInt32>(filer->tell());
  filer->rewind();
  return filer;
}

OdSmartPtr<OdDgUndoFiler> OdDgUndoFiler::createForReading(OdStreamBuf* stream, OdDgDatabase* database)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdDgUndoFiler> filer(new OdRxObjectImpl<OdDgUndoFiler>(), kOdRxAttach);
  filer->init(stream, database);
  filer->rewind();
  return filer;
}

void OdDgUndoFiler::writeId(const OdDgElementId& id)
{
  const OdUInt64 identity = identityOf(id.stub());
  if (identity)
    m_known.insert(identity);
  writeRaw64(identity);
}

OdDgElementId OdDgUndoFiler::readId()
{
  const OdUInt64 identity = readRaw64();
  if (!identity || !m_known.count(identity))
    return OdDgElementId();
  return OdDgElementId(reinterpret_cast<OdDgElementStub*>(static_cast<std::uintptr_t>(identity)));
}

void OdDgUndoFiler::writeClass(const OdRxClass* pClass)
{
  const OdUInt64 identity = identityOf(pClass);
  if (identity)
    m_known.insert(identity);
  writeRaw64(identity);
}

const OdRxClass* OdDgUndoFiler::readClass()
{
  const OdUInt64 identity = readRaw64();
  if (!identity || !m_known.count(identity))
    return nullptr;
  return reinterpret_cast<const OdRxClass*>(static_cast<std::uintptr_t>(identity));
}

void OdDgUndoFiler::trustIdentitiesOf(const OdDgUndoFiler& writer)
{
  m_known.insert(writer.m_known.begin(), writer.m_known.end());
}

void OdDgUndoFiler::writeHead(OdUInt64 object, bool full)
{
  const OdUInt64 start = tell();
  // Back-links are 32-bit: a stream past that cannot link its records.
  if (start > static_cast<OdUInt64>(std::numeric_limits<OdInt32>::max()))
    throw OdError(eOutOfMemory);
  writeInt32(m_lastRecordStart);
  m_lastRecordStart = static_cast<OdInt32>(start);
  writeRaw64(object);
  writeInt8(full ? 1 : 0);
}

void OdDgUndoFiler::writeObjectRecord(const OdDgElement* element, bool full)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  const OdDgElementId id = element->elementId();
  const OdUInt64 identity = identityOf(id.stub());
  if (identity)
    m_known.insert(identity);
  writeHead(identity, full);
  if (!full)
    return;
  const OdDgByteArray& record = element->recordBytes();
  if (record.size() > static_cast<size_t>(std::numeric_limits<OdInt32>::max()))
    throw OdError(eOutOfMemory);
  writeInt32(static_cast<OdInt32>(record.size()));
  if (!record.empty())
    writeBytes(record.data(), static_cast<OdUInt32>(record.size()));
}

void OdDgUndoFiler::writeDatabaseRecord(bool full)
{
  writeHead(kDatabaseObject, full);
}

OdDgUndoFiler::RecordHead OdDgUndoFiler::readRecordHead()
{
  RecordHead head;
  head.backLink = readInt32();
  const OdUInt64 object = readRaw64();
  head.full = readInt8() != 0;
  if (object == kDatabaseObject)
    head.database = true;
  else if (object && m_known.count(object))
    head.object = OdDgElementId(reinterpret_cast<OdDgElementStub*>(static_cast<std::uintptr_t>(object)));
  return head;
}

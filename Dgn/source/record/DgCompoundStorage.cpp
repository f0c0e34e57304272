// Storage, stream and iterator objects over the compound-file kit, and the
// callbacks that let the kit work on a kit stream.
#include "record/DgCompoundStorage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "OdError.h"
#include "OdRxClass.h"

const wchar_t* const kDgRightsProtectionEntry = L"Dgn~ULC";

RX_NO_CONS_DEFINE_MEMBERS(OdDgOle2Stream, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgOle2Storage, OdRxObject)

namespace
{
// How the open functions answer the kit's result codes. 3 (no compound file)
// is no error: the caller reads such bytes as a V7 file.
void throwOpenFailure(int code, const OdString& fileName)
{
  // Every case throws, so control never goes back to the caller; it must be called with failure
  // codes only.
  switch (code)
  {
  case kCfbCannotOpen:
    throw OdError_FileNotFound(fileName);
  case kCfbAccessMode:
    throw OdError_FileException(eFileAccessErr, fileName);
  case kCfbOutOfMemory:
    throw OdError(eOutOfMemory);
  case kCfbIllegalCall:
    throw OdError_FileNotFound(OdString(L"openStructuredStorageEx(): SSTG_ERROR_ILLEGAL_CALL"));
  default:
  {
    OdString text;
    text.format(L"openStructuredStorageEx(): error %d", code);
    throw OdError(text);
  }
  }
}

// The shared end of opening by file name. Two cases give a null pointer and no exception: a file
// that is no compound file, and one whose root storage cannot be had.
OdDgOle2StoragePtr openRoot(int code, CfbFile* pFile, const OdString& fileName,
                            OdDgOle2StoragePtr (*wrap)(CfbStorage*, CfbFile*, OdDgOle2Storage*))
{
  if (code != kCfbOk && code != kCfbNotCompoundFile)
    throwOpenFailure(code, fileName);
  CfbStorage* pRoot = nullptr;
  if (!pFile || getRootStorage(pFile, &pRoot) != kCfbOk)
  {
    closeStructuredStorage(&pFile);
    return OdDgOle2StoragePtr();
  }
  // A root is wrapped with its file and without a parent. That pairing is what the destructor and
  // file() later recognise it by.
  return wrap(pRoot, pFile, nullptr);
}

// Reads one entry record of the kit; false when the kit fails.
template <class Handle, class Getter>
bool entryInfo(Handle* pHandle, Getter getter, OdString* pName, OdUInt64* pSize)
{
  EntryInfo* pInfo = nullptr;
  if (!pHandle || getter(pHandle, &pInfo) != kCfbOk || !pInfo)
    return false;
  // Name and size have to be taken before the record is freed below; either pointer may be null
  // when the caller does not want that value.
  if (pName)
    *pName = OdString(pInfo->name);
  if (pSize)
    *pSize = pInfo->size;
  freeEntryInfo(&pInfo, 1);
  return true;
}

// The handle is cast unchecked, so it must have been stored as an OdStreamBuf pointer. It is null
// once closeCallback has run, which is why the callbacks test the result.
OdStreamBuf* streamOf(SSRWIS* block)
{
  return static_cast<OdStreamBuf*>(block->userHandle);
}

std::size_t readCallback(void* buffer, std::size_t elementSize, std::size_t count, SSRWIS* block)
{
  OdStreamBuf* pStream = streamOf(block);
  if (!pStream || elementSize == 0)
    return 0;
  // Only whole elements that the stream still holds: the kit stream throws
  // on a short read, and the kit asks for sizes it learned from the stream.
  const OdUInt64 left = pStream->length() - std::min(pStream->length(), pStream->tell());
  // Counts elements, not bytes: with 10 bytes left, a request for 5 elements of 4 bytes reads 8
  // bytes and returns 2.
  const std::size_t whole = static_cast<std::size_t>(std::min<OdUInt64>(count, left / elementSize));
  if (whole)
    pStream->getBytes(buffer, OdUInt64(whole) * elementSize);
  return whole;
}

// Like fwrite, answers in elements; an element size or count of 0 writes nothing.
std::size_t writeCallback(const void* buffer, std::size_t elementSize, std::size_t count, SSRWIS* block)
{
  OdStreamBuf* pStream = streamOf(block);
  if (!pStream)
    return 0;
  if (elementSize && count)
    pStream->putBytes(buffer, OdUInt64(elementSize) * count);
  return count;
}

int closeCallback(SSRWIS* block)
{
  // The kit stream belongs to the caller: it is neither closed nor released.
  block->userHandle = nullptr;
  // With the functions cleared too, the block keeps no way back to a stream the caller may already
  // have released.
  block->read = nullptr;
  block->write = nullptr;
  block->close = nullptr;
  block->seek = nullptr;
  block->tell = nullptr;
  block->setSize = nullptr;
  return 0;
}

// Writes at the current position, so the caller has to move to the end first.
void appendZeros(OdStreamBuf* pStream, OdUInt64 n)
{
  try
  {
    // One buffer of at most 64 KB serves all rounds: 150000 zeros go out as 65536, 65536 and
    // 18928.
    std::vector<OdUInt8> zeros(static_cast<std::size_t>(std::min<OdUInt64>(n, 65536)), 0);
    while (n)
    {
      const OdUInt64 step = std::min<OdUInt64>(n, zeros.size());
      pStream->putBytes(zeros.data(), step);
      n -= step;
    }
  }
  catch (const std::bad_alloc&)
  {
    // Callers deal in OdError, so running out of memory for the buffer is reported as one.
    throw OdError(eOutOfMemory);
  }
}

int seekCallback(SSRWIS* block, OdInt64 offset, int origin)
{
  OdStreamBuf* pStream = streamOf(block);
  if (!pStream)
    return -1;
  // Kit streams allow no position past their end: grow them first.
  if (origin == 0 && offset > 0 && OdUInt64(offset) > pStream->length())
  {
    const OdUInt64 length = pStream->length();
    pStream->seek(0, OdDb::kSeekFromEnd);
    appendZeros(pStream, OdUInt64(offset) - length);
  }
  // The origin is passed on by a plain cast, so the kit's origin numbers have to match the values
  // of FilerSeekType.
  pStream->seek(offset, static_cast<OdDb::FilerSeekType>(origin));
  return 0;
}

OdInt64 tellCallback(SSRWIS* block)
{
  OdStreamBuf* pStream = streamOf(block);
  return pStream ? static_cast<OdInt64>(pStream->tell()) : -1;
}

int setSizeCallback(SSRWIS* block, OdUInt64 newSize)
{
  OdStreamBuf* pStream = streamOf(block);
  if (!pStream)
    return -1;
  const OdUInt64 length = pStream->length();
  if (newSize == length)
    return 0;
  // Resizing must not move the position the kit works from, so it is noted here and put back after
  // either branch.
  const OdUInt64 position = pStream->tell();
  if (newSize > length)
  {
    // Growing needs no cut, which not every kit stream can do.
    pStream->seek(0, OdDb::kSeekFromEnd);
    appendZeros(pStream, newSize - length);
    pStream->seek(static_cast<OdInt64>(position), OdDb::kSeekFromStart);
    return 0;
  }
  // Shrinking: the stream is cut at the new size (the kit refuses streams that cannot be cut).
  pStream->seek(static_cast<OdInt64>(newSize), OdDb::kSeekFromStart);
  // Cuts at the current position, which is why the seek comes first.
  pStream->truncate();
  // A position beyond the cut moves to the new end: 900 becomes 512 when the stream shrinks to 512
  // bytes.
  pStream->seek(static_cast<OdInt64>(std::min(position, newSize)), OdDb::kSeekFromStart);
  return 0;
}

// Opens or creates a compound file over a callback block. `taken` tells
// whether the kit took the block (it frees it when the file closes).
OdDgOle2StoragePtr rootOverBlock(SSRWIS* pStreamIO, bool create, bool& taken,
                                 OdDgOle2StoragePtr (*wrap)(CfbStorage*, CfbFile*, OdDgOle2Storage*))
{
  // Cleared before anything can throw, because withBlock reads it in its catch clause to decide
  // who frees the block.
  taken = false;
  if (pStreamIO)
    OdDgOle2StoragePortableImpl::fillStreamBufCallbacks(pStreamIO);
  CfbFile* pFile = nullptr;
  const int code = create ? createStructuredStorageEx(pStreamIO, kCfbReadWrite, &pFile, 0)
                          : openStructuredStorageEx(pStreamIO, kCfbRead, &pFile);
  // Opening throws for real failures and gives null for bytes that are no compound file. Creating
  // gives null for every failure code.
  if (code != kCfbOk)
  {
    if (!create && code != kCfbNotCompoundFile)
      throwOpenFailure(code, OdString(L"SSRWIS* pStreamIO"));
    return OdDgOle2StoragePtr();
  }
  // Must be set before the root is asked for: from here on closing the file frees the block, and a
  // caller freeing it as well would free it twice.
  taken = true;
  CfbStorage* pRoot = nullptr;
  if (getRootStorage(pFile, &pRoot) != kCfbOk)
  {
    closeStructuredStorage(&pFile);
    return OdDgOle2StoragePtr();
  }
  return wrap(pRoot, pFile, nullptr);
}

// A malloc'ed block over pStream; freed here unless the kit took it.
OdDgOle2StoragePtr withBlock(OdStreamBuf* pStream, bool create,
                             OdDgOle2StoragePtr (*wrap)(CfbStorage*, CfbFile*, OdDgOle2Storage*))
{
  // Both stream overloads come through here. The block is this function's until rootOverBlock
  // reports it taken, and the kit's from then on.
  if (!pStream)
    throw OdError(eNullObjectPointer);
  // Allocated with calloc and not new, since the kit frees the block itself; the zeros also leave
  // unset fields null.
  SSRWIS* pBlock = static_cast<SSRWIS*>(std::calloc(1, sizeof(SSRWIS)));
  if (!pBlock)
    throw std::bad_alloc();
  // A bare pointer, with no reference counted: the stream has to outlive the storage opened over
  // it.
  pBlock->userHandle = pStream;
  bool taken = false;
  try
  {
    OdDgOle2StoragePtr pRoot = rootOverBlock(pBlock, create, taken, wrap);
    if (!taken)
      std::free(pBlock);
    return pRoot;
  }
  catch (...)
  {
    // When wrap throws it has already closed the file, and the block went with it; `taken` is then
    // true and nothing is freed here.
    if (!taken)
      std::free(pBlock);
    throw;
  }
}
} // namespace

// ---------------------------------------------------------------------------
// Storage

OdDgOle2StoragePortableImpl::OdDgOle2StoragePortableImpl(CfbStorage* pStorage, CfbFile* pFile,
                                                         OdDgOle2Storage* pParent)
  : m_pStorage(pStorage)
  , m_pFile(pFile)
  , m_pParent(pParent)
{
}

// A root owns the file and closes only that, while a child closes only its own entry. Results are
// ignored here, so a writer that must know about failures calls odDgOle2Commit first. The body
// runs before the parent pointer is released, so a child's entry is closed while its parent is
// still held.
OdDgOle2StoragePortableImpl::~OdDgOle2StoragePortableImpl()
{
  if (m_pStorage && !m_pFile)
    closeStorageEntry(&m_pStorage);
  if (m_pFile)
    closeStructuredStorage(&m_pFile);
}

// Takes over the handles it is given, even when it fails: if the object cannot be made, the file
// of a root or the entry of a child is closed before the exception goes on.
OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::wrap(CfbStorage* pStorage, CfbFile* pFile,
                                                     OdDgOle2Storage* pParent)
{
  OdDgOle2StoragePortableImpl* pImpl = nullptr;
  try
  {
    pImpl = new OdRxObjectImpl<OdDgOle2StoragePortableImpl, OdDgOle2Storage>(pStorage, pFile, pParent);
  }
  catch (...)
  {
    if (pFile)
      closeStructuredStorage(&pFile);
    else
      closeStorageEntry(&pStorage);
    throw;
  }
  return OdDgOle2StoragePtr(static_cast<OdDgOle2Storage*>(pImpl), kOdRxAttach);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::openFile(const OdString& fileName)
{
  CfbFile* pFile = nullptr;
  const int code = openStructuredStorage(fileName.c_str(), kCfbRead, &pFile);
  return openRoot(code, pFile, fileName, &wrap);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::openFileForWriting(const OdString& fileName)
{
  CfbFile* pFile = nullptr;
  const int code = openStructuredStorage(fileName.c_str(), kCfbReadWrite, &pFile);
  return openRoot(code, pFile, fileName, &wrap);
}

// When the kit does not take the block it stays the caller's; nothing here frees it.
OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::openStreamBuf(SSRWIS* pStreamIO)
{
  bool taken = false;
  return rootOverBlock(pStreamIO, false, taken, &wrap);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::openStreamBuf(OdStreamBuf* pStream)
{
  return withBlock(pStream, false, &wrap);
}

// Unlike openFile, reports every failure code by a null pointer, so the caller has to test the
// result.
OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::createFile(const OdString& fileName)
{
  CfbFile* pFile = nullptr;
  if (createStructuredStorage(fileName.c_str(), kCfbReadWrite, &pFile, 0) != kCfbOk)
    return OdDgOle2StoragePtr();
  CfbStorage* pRoot = nullptr;
  if (getRootStorage(pFile, &pRoot) != kCfbOk)
  {
    closeStructuredStorage(&pFile);
    return OdDgOle2StoragePtr();
  }
  return wrap(pRoot, pFile, nullptr);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::createStreamBuf(SSRWIS* pStreamIO)
{
  bool taken = false;
  return rootOverBlock(pStreamIO, true, taken, &wrap);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::createStreamBuf(OdStreamBuf* pStream)
{
  return withBlock(pStream, true, &wrap);
}

// Sets the functions only. The block's userHandle must already hold the stream, because every
// callback finds it there.
void OdDgOle2StoragePortableImpl::fillStreamBufCallbacks(SSRWIS* pStreamIO)
{
  pStreamIO->read = &readCallback;
  pStreamIO->write = &writeCallback;
  pStreamIO->close = &closeCallback;
  pStreamIO->seek = &seekCallback;
  pStreamIO->tell = &tellCallback;
  pStreamIO->setSize = &setSizeCallback;
}

OdString OdDgOle2StoragePortableImpl::name()
{
  OdString result;
  // A failing kit gives an empty name rather than an exception.
  if (!entryInfo(m_pStorage, &getStorageEntryInfo, &result, nullptr))
    return OdString();
  return result;
}

OdDgOle2StreamPtr OdDgOle2StoragePortableImpl::createStream(const OdString& name)
{
  CfbStream* pStream = nullptr;
  if (createStreamEntry(m_pStorage, name.c_str(), &pStream) != kCfbOk)
    return OdDgOle2StreamPtr();
  // The stream gets this storage as its parent, so it can be kept after the caller lets go of the
  // storage.
  return OdDgOle2StreamPortableImpl::wrap(pStream, this);
}

OdDgOle2StreamPtr OdDgOle2StoragePortableImpl::openStream(const OdString& name)
{
  CfbStream* pStream = nullptr;
  if (openStreamEntry(m_pStorage, name.c_str(), &pStream) != kCfbOk)
    return OdDgOle2StreamPtr();
  return OdDgOle2StreamPortableImpl::wrap(pStream, this);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::createStorage(const OdString& name)
{
  CfbStorage* pChild = nullptr;
  if (createStorageEntry(m_pStorage, name.c_str(), &pChild) != kCfbOk)
    return OdDgOle2StoragePtr();
  // The null file marks a child: its destructor closes only the entry, and file() climbs through
  // the parent given here.
  return wrap(pChild, nullptr, this);
}

OdDgOle2StoragePtr OdDgOle2StoragePortableImpl::openStorage(const OdString& name)
{
  CfbStorage* pChild = nullptr;
  if (openStorageEntry(m_pStorage, name.c_str(), &pChild) != kCfbOk)
    return OdDgOle2StoragePtr();
  return wrap(pChild, nullptr, this);
}

// Does nothing; odDgOle2Commit is the call that flushes the compound file.
void OdDgOle2StoragePortableImpl::flush()
{
}

// Climbs from parent to parent until a storage holds the file. A storage two levels below the root
// takes two steps; null comes back when the chain ends without a file.
CfbFile* OdDgOle2StoragePortableImpl::file() const
{
  const OdDgOle2StoragePortableImpl* p = this;
  // Every storage of a file is of this class; the chain ends at the root.
  while (p && !p->m_pFile)
    p = static_cast<const OdDgOle2StoragePortableImpl*>(p->m_pParent.get());
  return p ? p->m_pFile : nullptr;
}

// Any storage of the tree will do, since the whole file behind it is flushed. The storage must be
// an OdDgOle2StoragePortableImpl, because the cast is not checked.
void odDgOle2Commit(OdDgOle2Storage* pStorage)
{
  if (!pStorage)
    throw OdError(eNullObjectPointer);
  CfbFile* pFile = static_cast<OdDgOle2StoragePortableImpl*>(pStorage)->file();
  // A storage without a file is reported through the same error as a failed flush.
  const int code = pFile ? flushStructuredStorage(pFile) : kCfbIllegalCall;
  if (code != kCfbOk)
    throw OdError(eFileAccessErr, OdString("The compound file could not be written (error ") +
                                    OdString(std::to_string(code)) + OdString(")"));
}

// The times are ignored.
void OdDgOle2StoragePortableImpl::setElementTimes(const OdString&, const OdTimeStamp&, const OdTimeStamp&,
                                                  const OdTimeStamp&)
{
}

OdRxIteratorPtr OdDgOle2StoragePortableImpl::entries()
{
  return OdDgOle2StoragePortableIterator::create(this);
}

// ---------------------------------------------------------------------------
// Stream

OdDgOle2StreamPortableImpl::OdDgOle2StreamPortableImpl(CfbStream* pStream, OdDgOle2Storage* pParent)
  : m_pStream(pStream)
  , m_pParent(pParent)
{
}

OdDgOle2StreamPortableImpl::~OdDgOle2StreamPortableImpl()
{
  if (m_pStream)
    closeStreamEntry(&m_pStream);
}

// As with storages, the handle is taken over and is closed when the object cannot be made.
OdDgOle2StreamPtr OdDgOle2StreamPortableImpl::wrap(CfbStream* pStream, OdDgOle2Storage* pParent)
{
  OdDgOle2StreamPortableImpl* pImpl = nullptr;
  try
  {
    pImpl = new OdRxObjectImpl<OdDgOle2StreamPortableImpl, OdDgOle2Stream>(pStream, pParent);
  }
  catch (...)
  {
    closeStreamEntry(&pStream);
    throw;
  }
  return OdDgOle2StreamPtr(static_cast<OdDgOle2Stream*>(pImpl), kOdRxAttach);
}

OdUInt32 OdDgOle2StreamPortableImpl::size()
{
  OdUInt64 result = 0;
  // A size of 0 can therefore mean an empty stream or a failed query.
  if (!entryInfo(m_pStream, &getStreamEntryInfo, nullptr, &result))
    return 0;
  return static_cast<OdUInt32>(result);
}

OdString OdDgOle2StreamPortableImpl::name()
{
  OdString result;
  if (!entryInfo(m_pStream, &getStreamEntryInfo, &result, nullptr))
    return OdString();
  return result;
}

void OdDgOle2StreamPortableImpl::getBytes(void* buffer, OdUInt32 count)
{
  OdUInt64 left = 0;
  // All or nothing: with 10 bytes left, a request for 12 throws before any byte is read.
  if (getStreamBytesLeft(m_pStream, &left) != kCfbOk || count > left)
    throw OdError(eInvalidInput);
  OdUInt32 read = count;
  // `read` goes in as the wanted count and comes back as the real one, so a short read is caught
  // even when the kit reports success.
  if (readStreamBytes(m_pStream, buffer, &read) != kCfbOk || read != count)
    throw OdError(eInvalidInput);
}

void OdDgOle2StreamPortableImpl::putBytes(const void* buffer, OdUInt32 count)
{
  OdUInt32 written = count;
  if (writeStreamBytes(m_pStream, buffer, &written) != kCfbOk)
    throw OdError(eInvalidInput);
}

void OdDgOle2StreamPortableImpl::setLength(OdUInt32 length)
{
  if (setStreamSize(m_pStream, length) != kCfbOk)
    throw OdError(eInvalidInput);
}

// ---------------------------------------------------------------------------
// Iterator

OdDgOle2StoragePortableIterator::OdDgOle2StoragePortableIterator(OdDgOle2StoragePortableImpl* pStorage)
  : m_pStorage(pStorage ? pStorage->handle() : nullptr)
  , m_pOwner(pStorage)
{
  OdUInt32 count = 0;
  // The entries are listed once, here, so the iterator walks a snapshot. The upper limit keeps the
  // count within the signed index.
  if (m_pStorage && listStorageEntries(m_pStorage, &m_pEntries, &count) == kCfbOk && count <= 0x7FFFFFFFu)
  {
    m_nEntries = static_cast<OdInt32>(count);
  }
  else
  {
    freeEntryInfo(&m_pEntries, count);
    // A failed listing looks like an empty storage: done() is true from the start.
    m_nEntries = 0;
  }
}

OdDgOle2StoragePortableIterator::~OdDgOle2StoragePortableIterator()
{
  // The array is freed with the count it was listed with, so m_nEntries must not change in
  // between.
  freeEntryInfo(&m_pEntries, static_cast<OdUInt32>(m_nEntries));
}

OdRxIteratorPtr OdDgOle2StoragePortableIterator::create(OdDgOle2StoragePortableImpl* pStorage)
{
  return OdRxIteratorPtr(static_cast<OdRxIterator*>(
                           new OdRxObjectImpl<OdDgOle2StoragePortableIterator, OdRxIterator>(pStorage)),
                         kOdRxAttach);
}

bool OdDgOle2StoragePortableIterator::done() const
{
  return !m_pEntries || m_nIndex >= m_nEntries;
}

bool OdDgOle2StoragePortableIterator::next()
{
  // Stops at the end however often it is called. With two entries and the index at 0, the first
  // call returns true, the second false, and later ones stay false.
  if (!done())
    ++m_nIndex;
  return !done();
}

int OdDgOle2StoragePortableIterator::currentKind() const
{
  // Kind and name come from the listed record, so asking for them opens nothing. Past the end they
  // are kCfbOtherKind and an empty string.
  return done() ? kCfbOtherKind : m_pEntries[m_nIndex].kind;
}

OdString OdDgOle2StoragePortableIterator::currentName() const
{
  return done() ? OdString() : OdString(m_pEntries[m_nIndex].name);
}

// Opens the current entry anew on each call, and each result owns its handle. Null stands for the
// end, for an entry that is neither storage nor stream, and for one that cannot be opened.
OdRxObjectPtr OdDgOle2StoragePortableIterator::object() const
{
  if (done())
    return OdRxObjectPtr();
  const EntryInfo& entry = m_pEntries[m_nIndex];
  OdDgOle2Storage* pOwner = m_pOwner.get();
  if (entry.kind == kCfbStorageKind)
  {
    CfbStorage* pChild = nullptr;
    if (openStorageEntry(m_pStorage, entry.name, &pChild) != kCfbOk)
      return OdRxObjectPtr();
    // The owner, not the iterator, becomes the parent, so the object stays usable after the
    // iterator is gone.
    return OdRxObjectPtr(OdDgOle2StoragePortableImpl::wrap(pChild, nullptr, pOwner));
  }
  if (entry.kind == kCfbStreamKind)
  {
    CfbStream* pChild = nullptr;
    if (openStreamEntry(m_pStorage, entry.name, &pChild) != kCfbOk)
      return OdRxObjectPtr();
    return OdRxObjectPtr(OdDgOle2StreamPortableImpl::wrap(pChild, pOwner));
  }
  return OdRxObjectPtr();
}

bool odDgOle2IsRightsProtected(OdDgOle2Storage* pRoot)
{
  if (!pRoot)
    return false;
  const OdString name(kDgRightsProtectionEntry);
  // The entry counts whether it is a storage or a stream; the stream is tried only when no storage
  // opens. Both are temporaries, closed again when the statement ends.
  return !pRoot->openStorage(name).isNull() || !pRoot->openStream(name).isNull();
}

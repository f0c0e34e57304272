/*
 * Reads a compound file into a tree of blocks (storages) holding chunks (streams), and writes such
 * a tree back. OdDgFile opens a path or a byte array, takes the root storage and calls load, which
 * recurses: each storage's name picks the block class before its streams become chunks. The
 * streams are read into memory during load, so the file is closed before the open calls return.
 * indexChunks then flattens the tree into a table of 1-based numbers. Saving walks the same tree,
 * and the guards close each handle even when an exception leaves the function.
 */
#include "DgBlock.h"

#include <cstdlib>
#include <cstring>

#include "OdCompoundFile.h"
#include "OdError.h"

namespace
{
// Closes what the compound-file kit opened, on every path out.
struct StorageGuard
{
  CfbStorage* storage = nullptr;
  ~StorageGuard()
  {
    if (storage)
      closeStorageEntry(&storage);
  }
};
struct StreamGuard
{
  CfbStream* stream = nullptr;
  ~StreamGuard()
  {
    if (stream)
      closeStreamEntry(&stream);
  }
};
struct FileGuard
{
  CfbFile* file = nullptr;
  ~FileGuard()
  {
    if (file)
      closeStructuredStorage(&file);
  }
};
// The entry list and its count are filled together by listStorageEntries, and both are needed to
// free it, so they live in one guard.
struct EntriesGuard
{
  EntryInfo* entries = nullptr;
  OdUInt32 count = 0;
  ~EntriesGuard()
  {
    if (entries)
      freeEntryInfo(&entries, count);
  }
};

// False means the stream could not be opened, measured or read in full; an empty stream is a
// success with empty bytes. `bytes` may already be resized when the read itself fails, so use it
// only on true.
bool readStream(CfbStorage* storage, const wchar_t* name, OdDgByteArray& bytes)
{
  StreamGuard stream;
  if (openStreamEntry(storage, name, &stream.stream) != kCfbOk)
    return false;
  // The length is 64-bit but the read call takes a 32-bit count, so a longer stream is refused
  // here before the cast below could cut it.
  OdUInt64 left = 0;
  if (getStreamBytesLeft(stream.stream, &left) != kCfbOk || left > 0xFFFFFFFFull)
    return false;
  bytes.resize(static_cast<std::size_t>(left));
  OdUInt32 count = static_cast<OdUInt32>(left);
  if (count && (readStreamBytes(stream.stream, bytes.data(), &count) != kCfbOk || count != left))
    return false;
  return true;
}

// The compound-file kit's open codes as the errors callers see.
void throwOpenError(int rc, const OdString& fileName)
{
  switch (rc)
  {
  case kCfbCannotOpen:
    throw OdError_FileNotFound(fileName);
  case kCfbAccessMode:
    throw OdError_FileException(eFileAccessErr, fileName);
  case kCfbOutOfMemory:
    throw OdError(eOutOfMemory);
  default:
    throw OdError(OdString("The compound file ") + fileName + OdString(" is damaged (error ") +
                  OdString(std::to_string(rc)) + OdString(")"));
  }
}

// Holds a pointer to the caller's array, not a copy: the array must stay alive and unchanged until
// the file opened over it is closed. memClose deletes this object.
struct MemoryIo
{
  const OdDgByteArray* bytes;
  OdInt64 pos;
};

// Hands out whole elements only, as fread does, and returns their number. With 10 bytes left,
// elementSize 4 and count 5, n is 2 and pos moves on by 8. A position past the end makes avail 0,
// so nothing is copied.
std::size_t memRead(void* buffer, std::size_t elementSize, std::size_t count, SSRWIS* block)
{
  MemoryIo* io = static_cast<MemoryIo*>(block->userHandle);
  if (elementSize == 0)
    return 0;
  const OdInt64 size = static_cast<OdInt64>(io->bytes->size());
  const OdInt64 avail = io->pos < size ? size - io->pos : 0;
  std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(avail) / elementSize);
  if (n)
    std::memcpy(buffer, io->bytes->data() + io->pos, n * elementSize);
  io->pos += static_cast<OdInt64>(n * elementSize);
  return n;
}
// The callbacks serve reading only: a write reports 0 elements done, and memSetSize refuses any
// change of size.
std::size_t memWrite(const void*, std::size_t, std::size_t, SSRWIS*)
{
  return 0;
}
int memClose(SSRWIS* block)
{
  delete static_cast<MemoryIo*>(block->userHandle);
  block->userHandle = nullptr;
  return 0;
}
// Origin 0 counts from the start, 1 from the current position, any other value from the end: with
// 100 bytes, origin 2 and offset -10 give position 90. A target before the start fails and leaves
// pos as it was; one past the end is accepted, and memRead then returns 0.
int memSeek(SSRWIS* block, OdInt64 offset, int origin)
{
  MemoryIo* io = static_cast<MemoryIo*>(block->userHandle);
  const OdInt64 size = static_cast<OdInt64>(io->bytes->size());
  OdInt64 base = origin == 0 ? 0 : origin == 1 ? io->pos : size;
  if (base + offset < 0)
    return -1;
  io->pos = base + offset;
  return 0;
}
OdInt64 memTell(SSRWIS* block)
{
  return static_cast<MemoryIo*>(block->userHandle)->pos;
}
int memSetSize(SSRWIS*, OdUInt64)
{
  return -1;
}
} // namespace

// ---------------------------------------------------------------------------

OdDgBaseBlockPtr OdDgBaseBlock::createForStorage(const OdString& name)
{
  OdDgBaseBlock* block = nullptr;
  if (name.isEmpty())
    block = new OdRxObjectImpl<OdDgBaseBlock>();
  else if (name.getAt(0) == L'#')
    block = new OdRxObjectImpl<OdDgModelBlock>();
  else if (name.compare("Dgn^Nm") == 0 || name.compare("Dgn^G") == 0 || name.compare("Dgn^C") == 0)
    block = new OdRxObjectImpl<OdDgElementBlock>();
  else if (name.compare("Dgn^NmA") == 0 || name.compare("Dgn^GA") == 0 || name.compare("Dgn^CA") == 0)
    block = new OdRxObjectImpl<OdDgXAttributeBlock>();
  else
    block = new OdRxObjectImpl<OdDgBaseBlock>();
  block->setName(name);
  return OdDgBaseBlockPtr(block, kOdRxAttach);
}

OdDgBaseBlock* OdDgBaseBlock::getBlock(OdUInt32 index) const
{
  if (index >= m_blocks.size())
    throw OdError(eInvalidIndex);
  return m_blocks[index].get();
}

// Looks at direct children only and returns the first match, or null. Names are not checked for
// duplicates when blocks are added, so a later block of the same name is reached only by index.
OdDgBaseBlock* OdDgBaseBlock::findBlock(const OdString& name) const
{
  for (const OdDgBaseBlockPtr& b : m_blocks)
    if (b->m_name.compare(name) == 0)
      return b.get();
  return nullptr;
}

OdDgBaseChunk* OdDgBaseBlock::getChunk(OdUInt32 index) const
{
  if (index >= m_chunks.size())
    throw OdError(eInvalidIndex);
  return m_chunks[index].get();
}

OdDgBaseChunk* OdDgBaseBlock::findChunk(const OdString& name) const
{
  for (const OdDgBaseChunkPtr& c : m_chunks)
    if (c->name().compare(name) == 0)
      return c.get();
  return nullptr;
}

void OdDgBaseBlock::addBlock(OdDgBaseBlock* block)
{
  if (!block)
    throw OdError(eNullObjectPointer);
  m_blocks.emplace_back(block);
}

void OdDgBaseBlock::addChunk(OdDgBaseChunk* chunk)
{
  if (!chunk)
    throw OdError(eNullObjectPointer);
  m_chunks.emplace_back(chunk);
}

OdUInt64 OdDgBaseBlock::numElements() const
{
  OdUInt64 n = 0;
  for (const OdDgBaseBlockPtr& b : m_blocks)
    n += b->numElements();
  for (const OdDgBaseChunkPtr& c : m_chunks)
    if (c->kind() == OdDgBaseChunk::kElement)
      n += static_cast<OdDgElementChunk*>(c.get())->getRecordCount();
  return n;
}

// Appends to `chunks` without clearing it, a block's own chunks before those of its nested blocks.
// This order sets the numbers indexChunks gives, so changing it renumbers the chunks.
void OdDgBaseBlock::gatherChunks(std::vector<OdDgBaseChunk*>& chunks) const
{
  for (const OdDgBaseChunkPtr& c : m_chunks)
    chunks.push_back(c.get());
  for (const OdDgBaseBlockPtr& b : m_blocks)
    b->gatherChunks(chunks);
}

void OdDgBaseBlock::load(CfbStorage* storage, bool summaryOnly, bool deferParse, int depth)
{
  if (!storage)
    throw OdError(eNullObjectPointer);
  // Bounds the recursion, so a file with extremely deep nesting ends in an error rather than
  // exhausting the stack.
  if (depth > kMaxDepth)
    throw OdError(eInvalidInput, OdString("The compound file nests its storages too deeply for a DGN file"));
  EntriesGuard list;
  // A storage that cannot be listed leaves the block empty without an error; likewise, single
  // entries that cannot be opened or read are skipped below and the rest still load.
  if (listStorageEntries(storage, &list.entries, &list.count) != kCfbOk)
    return;
  for (OdUInt32 i = 0; i < list.count; ++i)
  {
    const EntryInfo& e = list.entries[i];
    const OdString name(e.name ? e.name : L"");
    if (e.kind == kCfbStorageKind)
    {
      if (summaryOnly)
        continue;
      StorageGuard child;
      if (openStorageEntry(storage, e.name, &child.storage) != kCfbOk)
        continue;
      OdDgBaseBlockPtr block = createForStorage(name);
      // Passes false for summaryOnly because a summary load has already skipped every storage
      // above. The child joins the tree only after it has loaded, so an exception inside it leaves
      // no half-filled block behind.
      block->load(child.storage, false, deferParse, depth + 1);
      addBlock(block.get());
    }
    else if (e.kind == kCfbStreamKind)
    {
      if (summaryOnly && name.compare(OdString(L"\x0005SummaryInformation")) != 0)
        continue;
      OdDgByteArray bytes;
      if (!readStream(storage, e.name, bytes))
        continue;
      loadChunkBytes(name, bytes, deferParse);
    }
  }
}

void OdDgBaseBlock::loadChunkBytes(const OdString& name, const OdDgByteArray& bytes, bool deferParse)
{
  // A chunk that fails to inflate keeps its stored bytes and its result;
  // the loader reports it instead of losing its records unsaid.
  addChunk(OdDgBaseChunk::createFromBytes(name, bytes, deferParse).get());
}

void OdDgXAttributeBlock::loadChunkBytes(const OdString& name, const OdDgByteArray& bytes, bool deferParse)
{
  OdDgBaseChunkPtr chunk;
  // Only names starting with '$' hold attribute records; others, such as the "^AH" header, stay
  // generic chunks. The bytes are loaded at once, whatever deferParse says.
  if (!name.isEmpty() && name.getAt(0) == L'$')
    chunk = OdDgBaseChunkPtr(OdDgXAttributeChunk::create(name).get());
  else
    chunk = OdDgBaseChunk::create(name);
  (void)deferParse;
  chunk->load(bytes);
  addChunk(chunk.get());
}

// Nested storages are written before this block's own streams. The first failure throws, which
// abandons the save with the entries written so far already in the target.
void OdDgBaseBlock::save(CfbStorage* storage) const
{
  if (!storage)
    throw OdError(eNullObjectPointer);
  for (const OdDgBaseBlockPtr& b : m_blocks)
  {
    StorageGuard child;
    const std::wstring name = b->m_name.toStdWString();
    int rc = createStorageEntry(storage, name.c_str(), &child.storage);
    if (rc != kCfbOk)
      throw OdError(OdString("Cannot create the storage ") + b->m_name);
    b->save(child.storage);
  }
  for (const OdDgBaseChunkPtr& c : m_chunks)
  {
    StreamGuard stream;
    const std::wstring name = c->name().toStdWString();
    if (createStreamEntry(storage, name.c_str(), &stream.stream) != kCfbOk)
      throw OdError(OdString("Cannot create the stream ") + c->name());
    OdDgByteArray bytes;
    OdResult res = c->save(bytes);
    if (res != eOk)
      throw OdError(res);
    OdUInt32 count = static_cast<OdUInt32>(bytes.size());
    // count goes in as the wanted length and comes back as the written one, so a short write is
    // caught even when the call reports success.
    if (count && (writeStreamBytes(stream.stream, bytes.data(), &count) != kCfbOk || count != bytes.size()))
      throw OdError(OdString("Cannot write the stream ") + c->name());
  }
}

// ---------------------------------------------------------------------------

OdDgElementChunk* OdDgElementBlock::newChunk()
{
  // Numbering starts at 1: the first chunk of an empty block is "$1". The linked attribute chunk
  // takes the same name, which keeps the pair matched in the file.
  const OdString name = OdString("$") + OdString(std::to_string(numChunks() + 1));
  OdDgElementChunkPtr chunk = OdDgElementChunk::create(name);
  addChunk(chunk.get());
  if (m_xattr)
  {
    OdSmartPtr<OdDgXAttributeChunk> xa = OdDgXAttributeChunk::create(name);
    m_xattr->addChunk(xa.get());
    chunk->setLinkedChunk(xa.get());
  }
  return chunk.get();
}

// Only the last chunk is considered for appending, which keeps records in order. The limits are
// tested once for the whole batch, so its records stay together: a chunk of 990 takes 9 more
// (999), while 10 more open a new one. An empty chunk accepts any batch.
OdDgElementChunk* OdDgElementBlock::appendRecords(const OdDgByteArray& records, OdUInt32 recordCount)
{
  OdDgElementChunk* chunk = nullptr;
  if (!m_chunks.empty() && m_chunks.back()->kind() == OdDgBaseChunk::kElement)
    chunk = static_cast<OdDgElementChunk*>(m_chunks.back().get());
  // The limits writers keep: at most 999 records and about 512 KB a chunk.
  if (!chunk || (chunk->getRecordCount() > 0 &&
                 (chunk->getRecordCount() + recordCount > 999 || chunk->size() > 0x7FFFF)))
    chunk = newChunk();
  std::size_t offset = 0;
  OdByteReader reader(records.data(), records.size());
  for (OdUInt32 i = 0; i < recordCount; ++i)
  {
    reader.seek(offset);
    OdDgElementHeader h;
    h.read(reader);
    const OdUInt64 size = h.recordSize();
    // Checked before the copy, since the size comes from the record's own header and may claim
    // more bytes than are left.
    if (offset + size > records.size())
      throw OdError(eInvalidInput);
    chunk->appendRecord(records.data() + offset, static_cast<OdUInt32>(size));
    offset += static_cast<std::size_t>(size);
  }
  return chunk;
}

void OdDgXAttributeBlock::writeHeader()
{
  OdDgBaseChunkPtr chunk = OdDgBaseChunk::create(OdString("^AH"));
  // Counted before the header chunk is added, so the header leaves itself out; call this after the
  // last attribute chunk exists. The bytes are little-endian on any host: 300 chunks (0x12C) give
  // 2C 01 00 00.
  const OdUInt32 count = numChunks();
  const OdUInt8 bytes[4] = {static_cast<OdUInt8>(count), static_cast<OdUInt8>(count >> 8),
                            static_cast<OdUInt8>(count >> 16), static_cast<OdUInt8>(count >> 24)};
  chunk->write(0, bytes, 4);
  addChunk(chunk.get());
}

// ---------------------------------------------------------------------------

OdDgFilePtr OdDgFile::createNew(const OdString& name)
{
  OdDgFilePtr file(new OdRxObjectImpl<OdDgFile>(), kOdRxAttach);
  file->setName(name);
  return file;
}

namespace
{
OdDgFilePtr loadOpened(CfbFile* opened, const OdString& name, bool summaryOnly, bool deferParse, bool index)
{
  // Takes over `opened` first, so the file is closed on the null return, on an exception from load
  // and on success alike.
  FileGuard file;
  file.file = opened;
  CfbStorage* root = nullptr;
  if (getRootStorage(file.file, &root) != kCfbOk)
    return OdDgFilePtr();
  OdDgFilePtr result = OdDgFile::createNew(name);
  result->load(root, summaryOnly, deferParse);
  if (index)
    result->indexChunks();
  return result;
}
} // namespace

OdDgFilePtr OdDgFile::open(const OdString& fileName, bool summaryOnly, bool deferParse, bool index)
{
  CfbFile* file = nullptr;
  const std::wstring wname = fileName.toStdWString();
  const int rc = openStructuredStorage(wname.c_str(), kCfbRead, &file);
  if (rc == kCfbNotCompoundFile || rc == kCfbBadHeader)
  {
    // Too short for a compound file, or not one: the caller tries V7.
    if (file)
      closeStructuredStorage(&file);
    return OdDgFilePtr();
  }
  if (rc != kCfbOk)
  {
    if (file)
      closeStructuredStorage(&file);
    throwOpenError(rc, fileName);
  }
  return loadOpened(file, fileName, summaryOnly, deferParse, index);
}

OdDgFilePtr OdDgFile::openBytes(const OdDgByteArray& bytes, bool deferParse, bool index)
{
  SSRWIS* block = static_cast<SSRWIS*>(std::malloc(sizeof(SSRWIS)));
  if (!block)
    throw OdError(eOutOfMemory);
  // Stores the address of the caller's array; this holds because loadOpened closes the file before
  // openBytes returns.
  block->userHandle = new MemoryIo{&bytes, 0};
  block->read = memRead;
  block->write = memWrite;
  block->close = memClose;
  block->seek = memSeek;
  block->tell = memTell;
  block->setSize = memSetSize;
  CfbFile* file = nullptr;
  const int rc = openStructuredStorageEx(block, kCfbRead, &file);
  if (rc != kCfbOk)
  {
    // A failed open leaves the block with us.
    memClose(block);
    std::free(block);
    if (rc == kCfbNotCompoundFile || rc == kCfbBadHeader)
      return OdDgFilePtr();
    throwOpenError(rc, OdString("memory"));
  }
  return loadOpened(file, OdString(), false, deferParse, index);
}

void OdDgFile::saveAs(const OdString& fileName) const
{
  const OdString target = fileName.isEmpty() ? m_name : fileName;
  FileGuard file;
  const std::wstring wname = target.toStdWString();
  if (createStructuredStorage(wname.c_str(), kCfbReadWrite, &file.file, 0) != kCfbOk)
    throw OdError_FileException(eFileAccessErr, target);
  CfbStorage* root = nullptr;
  if (getRootStorage(file.file, &root) != kCfbOk)
    throw OdError_FileException(eFileAccessErr, target);
  save(root);
  // Closed by hand rather than left to the guard, whose destructor drops the result: a failure
  // while finishing the file has to reach the caller.
  if (closeStructuredStorage(&file.file) != kCfbOk)
    throw OdError_FileException(eFileAccessErr, target);
}

// The table holds plain pointers owned by the blocks. Chunks added later have no entry until this
// runs again, and it must also be rerun after chunks are removed.
void OdDgFile::indexChunks()
{
  m_table.clear();
  gatherChunks(m_table);
  for (std::size_t i = 0; i < m_table.size(); ++i)
    m_table[i]->setIndex(static_cast<OdInt32>(i + 1));
}

// Index 0 means no chunk and gives null, as does any number past the table: with three chunks, 3
// returns m_table[2] and 4 returns null. Before indexChunks has run, every index gives null.
OdDgBaseChunk* OdDgFile::chunkByIndex(OdUInt32 index) const
{
  if (index == 0 || index > m_table.size())
    return nullptr;
  return m_table[index - 1];
}

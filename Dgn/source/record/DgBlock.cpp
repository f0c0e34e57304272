/*
 * Holds a compound file as a tree in which a storage is a block and a stream is a chunk. load
 * walks the storages recursively, createForStorage picks the block class by name, loadChunkBytes
 * makes the chunk, and save writes the tree back. New records enter through OdDgElementBlock,
 * which fills its last chunk up to a limit and then opens another, paired with an attribute chunk
 * where such a block is linked. OdDgFile is the root: it opens and commits the file and numbers
 * the chunks for lookup.
 */
#include "record/DgBlock.h"

#include <cstdlib>
#include <cstring>

#include "record/DgCompoundStorage.h"
#include "record/DgRecordBytes.h"
#include "OdCompoundFile.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdFlatMemStream.h"

// Blocks are made as a container file is read or written, never through a
// class.
RX_NO_CONS_DEFINE_MEMBERS(OdDgBlock, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgBaseBlock, OdDgBlock)
RX_NO_CONS_DEFINE_MEMBERS(OdDgFile, OdDgBaseBlock)
RX_NO_CONS_DEFINE_MEMBERS(OdDgElementBlock, OdDgBaseBlock)
RX_NO_CONS_DEFINE_MEMBERS(OdDgModelBlock, OdDgBaseBlock)
RX_NO_CONS_DEFINE_MEMBERS(OdDgXAttributeBlock, OdDgBaseBlock)

namespace
{
// A stream whole, as its directory entry records it; false when it cannot be
// read (the stream is left out then, as an unreadable one was before).
bool readStream(OdDgOle2Stream* stream, OdDgByteArray& bytes)
{
  try
  {
    bytes.resize(stream->size());
    // An empty stream is a success with no bytes. Only an OdError becomes false; other exceptions
    // pass through.
    if (!bytes.empty())
      stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}
} // namespace

// ---------------------------------------------------------------------------

OdDgBaseBlockPtr OdDgBaseBlock::createForStorage(const OdString& name)
{
  // The empty name is handled first because the next test looks at the first character. The Dgn^
  // names must match whole, since "Dgn^Nm" and "Dgn^NmA" differ only at the end and need different
  // classes. An unknown name gives a plain block, so its content is kept and written back.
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
  // Attaching takes over the reference the new object already has. Counting another one here would
  // keep the block from ever being freed.
  return OdDgBaseBlockPtr(block, kOdRxAttach);
}

OdDgBaseBlock* OdDgBaseBlock::getBlock(OdUInt32 index) const
{
  if (index >= m_blocks.size())
    throw OdError(eInvalidIndex);
  return m_blocks[index].get();
}

// Looks at direct children only; the first exact match wins and null means none. The block keeps
// ownership of what it returns.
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
  // The list takes a reference of its own, so the caller's smart pointer may go away afterwards,
  // as it does in load.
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
  // The kind is checked before the cast, because attribute and plain chunks stand in the same list
  // and hold no element records.
  for (const OdDgBaseChunkPtr& c : m_chunks)
    if (c->kind() == OdDgBaseChunk::kElement)
      n += static_cast<OdDgElementChunk*>(c.get())->getRecordCount();
  return n;
}

// A block's own chunks come before those of its sub-blocks. indexChunks numbers the chunks in this
// order, so changing it changes their indices.
void OdDgBaseBlock::gatherChunks(std::vector<OdDgBaseChunk*>& chunks) const
{
  for (const OdDgBaseChunkPtr& c : m_chunks)
    chunks.push_back(c.get());
  for (const OdDgBaseBlockPtr& b : m_blocks)
    b->gatherChunks(chunks);
}

void OdDgBaseBlock::load(OdDgOle2Storage* storage, bool summaryOnly, bool deferParse, int depth)
{
  if (!storage)
    throw OdError(eNullObjectPointer);
  // depth grows by one with each nested storage, so the limit bounds the recursion and a deeply
  // nested file ends in an error, not in an exhausted stack.
  if (depth > kMaxDepth)
    throw OdError(eInvalidInput, OdString("The compound file nests its storages too deeply for a DGN file"));
  // Entries are picked by kind and name before anything of them is opened.
  OdRxIteratorPtr it = storage->entries();
  auto* entries = dynamic_cast<OdDgOle2StoragePortableIterator*>(it.get());
  if (!entries)
    throw OdError(eNotThatKindOfClass);
  for (; !entries->done(); entries->next())
  {
    const OdString name = entries->currentName();
    if (entries->currentKind() == kCfbStorageKind)
    {
      if (summaryOnly)
        continue;
      // A storage that cannot be opened is passed over and the rest still loads, but an error
      // thrown inside a child's load ends the whole load.
      OdDgOle2StoragePtr child = storage->openStorage(name);
      if (child.isNull())
        continue;
      OdDgBaseBlockPtr block = createForStorage(name);
      // The child is filled before it is added, so a load that throws leaves no half-read block in
      // the tree.
      block->load(child.get(), false, deferParse, depth + 1);
      addBlock(block.get());
    }
    else if (entries->currentKind() == kCfbStreamKind)
    {
      // The name starts with the control character 5. The escape ends before the S, which is no
      // hexadecimal digit.
      if (summaryOnly && name.compare(OdString(L"\x0005SummaryInformation")) != 0)
        continue;
      OdDgOle2StreamPtr stream = storage->openStream(name);
      OdDgByteArray bytes;
      if (stream.isNull() || !readStream(stream.get(), bytes))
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
  // Streams such as "$1" become attribute chunks; others, such as the "^AH" that writeHeader
  // makes, stay plain chunks.
  if (!name.isEmpty() && name.getAt(0) == L'$')
    chunk = OdDgBaseChunkPtr(OdDgXAttributeChunk::create(name).get());
  else
    chunk = OdDgBaseChunk::create(name);
  if (deferParse)
    chunk->loadRaw(bytes);
  else
    chunk->load(bytes);
  addChunk(chunk.get());
}

// Sub-blocks are written before the block's own streams. An error leaves the storage partly
// written, and the callers in OdDgFile then never reach their commit.
void OdDgBaseBlock::save(OdDgOle2Storage* storage) const
{
  if (!storage)
    throw OdError(eNullObjectPointer);
  for (const OdDgBaseBlockPtr& b : m_blocks)
  {
    OdDgOle2StoragePtr child = storage->createStorage(b->m_name);
    if (child.isNull())
      throw OdError(OdString("Cannot create the storage ") + b->m_name);
    b->save(child.get());
  }
  for (const OdDgBaseChunkPtr& c : m_chunks)
  {
    OdDgOle2StreamPtr stream = storage->createStream(c->name());
    if (stream.isNull())
      throw OdError(OdString("Cannot create the stream ") + c->name());
    OdDgByteArray bytes;
    OdResult res = c->save(bytes);
    if (res != eOk)
      throw OdError(res);
    // The length is passed on as 32 bits. Without this test a stream of 0x100000000 bytes would be
    // cast to a length of 0.
    if (bytes.size() > 0xFFFFFFFFull)
      throw OdError(OdString("Cannot write the stream ") + c->name());
    try
    {
      if (!bytes.empty())
        stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    }
    catch (const OdError& e)
    {
      // The stream's name is added and the original error is kept as the cause.
      throw OdError(OdString("Cannot write the stream ") + c->name(), e);
    }
  }
}

// ---------------------------------------------------------------------------

OdString makeChunkStreamName(OdUInt32 index)
{
  // Counted from 1: "$1" is the first chunk of a section.
  return OdString("$") + OdString(std::to_string(static_cast<OdUInt64>(index) + 1));
}

OdDgElementChunk* OdDgElementBlock::newChunk()
{
  // The name must be made before the chunk is added: with two chunks present it is "$3".
  const OdString name = makeChunkStreamName(numChunks());
  OdDgElementChunkPtr chunk = OdDgElementChunk::create(name);
  addChunk(chunk.get());
  if (m_xattr)
  {
    // The attribute chunk gets the same stream name as its element chunk, in the other block, and
    // is linked to it.
    OdSmartPtr<OdDgXAttributeChunk> xa = OdDgXAttributeChunk::create(name);
    m_xattr->addChunk(xa.get());
    chunk->setLinkedChunk(xa.get());
  }
  return chunk.get();
}

OdDgElementChunk* OdDgElementBlock::appendRecords(const OdDgByteArray& records, OdUInt32 recordCount,
                                                  OdUInt32 elementCount)
{
  // A count of 0 means that the records themselves are counted against the limit.
  if (!elementCount)
    elementCount = recordCount;
  // Only the last chunk can be continued. With 990 records in it, 9 more elements still fit and 10
  // open a new chunk. A chunk without records takes a batch of whatever size. The data size is
  // tested before the batch goes in, so a chunk may end up above 0x7FFFF bytes.
  OdDgElementChunk* chunk = nullptr;
  if (!m_chunks.empty() && m_chunks.back()->kind() == OdDgBaseChunk::kElement)
    chunk = static_cast<OdDgElementChunk*>(m_chunks.back().get());
  // The limits writers keep: at most 999 records and about 512 KB a chunk.
  if (!chunk || (chunk->getRecordCount() > 0 &&
                 (chunk->getRecordCount() + elementCount > 999 || chunk->getDataSize() > 0x7FFFF)))
    chunk = newChunk();
  std::size_t offset = 0;
  OdByteReader reader(records.data(), records.size());
  // The limits were tested once for the batch, so its records all go into the same chunk. Each
  // header gives the size that leads to the next record.
  for (OdUInt32 i = 0; i < recordCount; ++i)
  {
    reader.seek(offset);
    OdDgElementHeader h;
    h.read(reader);
    const OdUInt64 size = h.recordSize();
    // Records appended before the one that runs past the buffer stay in the chunk.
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
  std::vector<OdUInt8> count;
  // The header is added after counting and so does not count itself: with three chunks present it
  // holds 3. Chunks added later are missing from the number, so this call belongs after the last
  // newChunk.
  OdDgRecordFields::putU32(count, numChunks());
  chunk->write(0, count.data(), static_cast<OdUInt32>(count.size()));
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
OdDgFilePtr loadOpened(OdDgOle2Storage* root, const OdString& name, bool summaryOnly, bool deferParse, bool index)
{
  if (!root)
    return OdDgFilePtr();             // no compound file: the caller tries V7
  OdDgFilePtr result = OdDgFile::createNew(name);
  result->load(root, summaryOnly, deferParse);
  // Indexing has to follow load, since the table is built from the chunks found in the tree.
  if (index)
    result->indexChunks();
  return result;
}
} // namespace

OdDgFilePtr OdDgFile::open(const OdString& fileName, bool summaryOnly, bool deferParse, bool index)
{
  // The file is read whole at the open and closed again with the last object.
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(fileName);
  return loadOpened(root.get(), fileName, summaryOnly, deferParse, index);
}

OdDgFilePtr OdDgFile::openBytes(const OdDgByteArray& bytes, bool deferParse, bool index)
{
  OdSmartPtr<OdFlatMemStream> memory =
    OdFlatMemStream::create(static_cast<const void*>(bytes.data()), bytes.size());
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openStreamBuf(memory.get());
  // The file gets no name here, so a later saveAs must be given one.
  return loadOpened(root.get(), OdString(), false, deferParse, index);
}

void OdDgFile::saveAs(const OdString& fileName) const
{
  // An empty name saves under the name the file was created or opened with.
  const OdString target = fileName.isEmpty() ? m_name : fileName;
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::createFile(target);
  if (root.isNull())
    throw OdError_FileException(eFileAccessErr, target);
  save(root.get());
  // The write is committed here, where its failure can be reported; the
  // release of the root then has nothing left to write.
  try
  {
    odDgOle2Commit(root.get());
  }
  catch (const OdError&)
  {
    throw OdError_FileException(eFileAccessErr, target);
  }
}

void OdDgFile::saveTo(OdStreamBuf* stream) const
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::createStreamBuf(stream);
  if (root.isNull())
    throw OdError(eFileAccessErr, OdString("The compound file cannot be created in the stream"));
  // The commit is explicit as in saveAs, but its OdError reaches the caller unchanged.
  save(root.get());
  odDgOle2Commit(root.get());
}

// The table is a snapshot of plain pointers whose chunks are owned by the blocks. addChunk does
// not update it, so index again after adding chunks.
void OdDgFile::indexChunks()
{
  std::vector<OdDgBaseChunk*> table;
  gatherChunks(table);
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i]->setIndex(static_cast<OdInt32>(i + 1));
  setChunkTable(std::move(table));
}

OdDgBaseChunk* OdDgFile::chunkByIndex(OdUInt32 index) const
{
  // Indices count from 1, so index 1 is m_table[0]. With an empty table every index gives null.
  if (index == 0 || index > m_table.size())
    return nullptr;
  return m_table[index - 1];
}

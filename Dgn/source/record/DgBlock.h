// Blocks: the storages of a DGN V8 compound file held in memory, one block
// per storage and one chunk per stream. Reading loads the whole tree and
// closes the file again; the loaders then find what they need by name.
#pragma once

#include "OdStreamBuf.h"

#include <utility>
#include <vector>

#include "record/DgChunk.h"
#include "record/DgElementChunk.h"

class OdDgBaseBlock;
typedef OdSmartPtr<OdDgBaseBlock> OdDgBaseBlockPtr;
class OdDgOle2Storage;

// What every block of a container is, for class tests.
class OdDgBlock : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgBlock);

};

class OdDgBaseBlock : public OdDgBlock
{
  RX_DECLARE_MEMBERS(OdDgBaseBlock);

public:
  enum Kind
  {
    kPlain,
    kElement,
    kXAttribute,
    kModel,
    kFile
  };

  // The block class a storage name asks for (compared case-sensitively).
  static OdDgBaseBlockPtr createForStorage(const OdString& name);

  virtual Kind kind() const { return kPlain; }
  OdString name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }

  OdUInt32 numBlocks() const { return static_cast<OdUInt32>(m_blocks.size()); }
  OdDgBaseBlock* getBlock(OdUInt32 index) const;    // eInvalidIndex past the end
  OdDgBaseBlock* findBlock(const OdString& name) const;
  OdUInt32 numChunks() const { return static_cast<OdUInt32>(m_chunks.size()); }
  OdDgBaseChunk* getChunk(OdUInt32 index) const;    // eInvalidIndex past the end
  OdDgBaseChunk* findChunk(const OdString& name) const;
  void addBlock(OdDgBaseBlock* block);
  void addChunk(OdDgBaseChunk* chunk);

  // Element records in this block's tree.
  OdUInt64 numElements() const;
  // This block's chunks, then each sub-block's, depth first.
  void gatherChunks(std::vector<OdDgBaseChunk*>& chunks) const;

  // Reads a storage's tree into this block. With `deferParse` the streams'
  // bytes are only copied; parsing is left to the caller. A DGN file nests
  // four storages deep; a tree deeper than kMaxDepth is refused with
  // OdError(eInvalidInput) instead of being walked.
  static constexpr int kMaxDepth = 32;
  virtual void load(OdDgOle2Storage* storage, bool summaryOnly, bool deferParse, int depth = 0);
  // Writes this block's tree: sub-storages first, then streams.
  void save(OdDgOle2Storage* storage) const;

protected:
  // One stream read into a new chunk of the class its name asks for.
  virtual void loadChunkBytes(const OdString& name, const OdDgByteArray& bytes, bool deferParse);

  std::vector<OdDgBaseBlockPtr> m_blocks;
  std::vector<OdDgBaseChunkPtr> m_chunks;
  OdString m_name;
};

class OdDgXAttributeBlock;

// The stream name of the element chunk at `index` (from 0) of a section:
// "$" and index + 1 in decimal.
OdString makeChunkStreamName(OdUInt32 index);

class OdDgElementBlock : public OdDgBaseBlock
{
  RX_DECLARE_MEMBERS(OdDgElementBlock);

public:
  Kind kind() const override { return kElement; }
  OdDgXAttributeBlock* xAttributeBlock() const { return m_xattr; }
  void setXAttributeBlock(OdDgXAttributeBlock* block) { m_xattr = block; }

  // Writing: a new chunk named by makeChunkStreamName, and whole records
  // spread over chunks of at most 999 records.
  OdDgElementChunk* newChunk();
  // Appends one element with its components (`recordCount` records in
  // `records`) to the last chunk, starting a new one when the element's
  // count (`elementCount`, the records when 0) would take it past the
  // limit. Returns the chunk that took them.
  OdDgElementChunk* appendRecords(const OdDgByteArray& records, OdUInt32 recordCount, OdUInt32 elementCount = 0);

private:
  OdDgXAttributeBlock* m_xattr = nullptr;  // a sibling in the same parent
};

class OdDgXAttributeBlock : public OdDgBaseBlock
{
  RX_DECLARE_MEMBERS(OdDgXAttributeBlock);

public:
  Kind kind() const override { return kXAttribute; }
  // Appends "^AH": the number of X-attribute chunks, after them.
  void writeHeader();

protected:
  // X-attribute chunks ("$n") are parsed as they are read unless parsing is
  // deferred, as element chunks are: the loader's workers inflate them.
  void loadChunkBytes(const OdString& name, const OdDgByteArray& bytes, bool deferParse) override;
};

class OdDgModelBlock : public OdDgBaseBlock
{
  RX_DECLARE_MEMBERS(OdDgModelBlock);

public:
  Kind kind() const override { return kModel; }
};

class OdDgFile : public OdDgBaseBlock
{
  RX_DECLARE_MEMBERS(OdDgFile);

public:
  Kind kind() const override { return kFile; }

  // Reads a whole compound file. Null when the file is no compound file
  // (too short for its signature, or without it). OdError_FileNotFound
  // when it cannot be opened; OdError for a damaged compound file (a
  // header cut short or with reserved bytes set included), with the errors
  // of OdDgOle2StoragePortableImpl::openFile.
  static OdSmartPtr<OdDgFile> open(const OdString& fileName, bool summaryOnly, bool deferParse, bool index);
  // The same over bytes in memory.
  static OdSmartPtr<OdDgFile> openBytes(const OdDgByteArray& bytes, bool deferParse, bool index);
  static OdSmartPtr<OdDgFile> createNew(const OdString& name);

  // Writes the tree as a new compound file; OdError_FileException when the
  // file cannot be created or written (a failed write is not left unsaid).
  void saveAs(const OdString& fileName) const;
  // The same into a stream, written from its start (what it held beyond
  // the new end is cut); OdError when the stream refuses the write.
  void saveTo(OdStreamBuf* stream) const;

  // Numbers every chunk from 1 (this block's chunks first, then depth first)
  // and makes them the chunk table.
  void indexChunks();
  // The table chunkByIndex answers from: chunk n at position n - 1. The
  // chunks stay their blocks'; the table holds no reference to them.
  void setChunkTable(std::vector<OdDgBaseChunk*> table) { m_table = std::move(table); }
  void clearChunkTable() { m_table.clear(); }
  // Null for 0 and past the table's end.
  OdDgBaseChunk* chunkByIndex(OdUInt32 index) const;

private:
  std::vector<OdDgBaseChunk*> m_table;
};
typedef OdSmartPtr<OdDgFile> OdDgFilePtr;

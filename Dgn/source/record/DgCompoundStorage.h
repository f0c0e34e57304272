// The DGN library's object view of a compound file (a DGN V8 file, a cell
// library): reference-counted storages and streams over the compound-file
// kit of platform/cfb, an iterator over a storage's entries, and the adapter
// that lets the kit read or write any OdStreamBuf.
//
// Lifetime: every storage and stream object keeps the storage it came from
// alive, and the root object (the one the open and create functions return)
// owns the file. The file is therefore closed, and a created file written,
// only when the last object of the file goes, whatever the order in which
// callers release them.
//
// The run-time classes "OdDgOle2Storage" and "OdDgOle2Stream" are registered
// by the DGN module's start (rxInit) like every other class of the library.
#pragma once

#include "OdCompoundFile.h"
#include "OdRxIterator.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include "OdString.h"
#include "OdTimeStamp.h"

class OdDgOle2Stream;
class OdDgOle2Storage;
typedef OdSmartPtr<OdDgOle2Stream> OdDgOle2StreamPtr;
typedef OdSmartPtr<OdDgOle2Storage> OdDgOle2StoragePtr;

// The name of the rights-protection entry (a storage or a stream in the root)
// of a protected DGN file, whose content this system cannot read.
extern const wchar_t* const kDgRightsProtectionEntry; // "Dgn~ULC"

class OdDgOle2Stream : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgOle2Stream)

public:
  // The size recorded in the stream's directory entry (for a stream being
  // written: at its last close); 0 when the entry cannot be had.
  virtual OdUInt32 size() = 0;
  // The entry's name; empty when the entry cannot be had.
  virtual OdString name() = 0;
  // Exactly count bytes from the position: OdError(eInvalidInput), before
  // anything is read, when fewer remain or the kit fails.
  virtual void getBytes(void* buffer, OdUInt32 count) = 0;
  // OdError(eInvalidInput) when the kit refuses (a read-only file).
  virtual void putBytes(const void* buffer, OdUInt32 count) = 0;
};

class OdDgOle2Storage : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgOle2Storage)

public:
  // The entry's name; empty when the kit fails.
  virtual OdString name() = 0;
  // Null when there is no such entry or the kit refuses.
  virtual OdDgOle2StreamPtr createStream(const OdString& name) = 0;
  virtual OdDgOle2StreamPtr openStream(const OdString& name) = 0;
  virtual OdDgOle2StoragePtr createStorage(const OdString& name) = 0;
  virtual OdDgOle2StoragePtr openStorage(const OdString& name) = 0;
  // Without effect: the file is written when its last object goes. A writer
  // that must know whether that write succeeds calls odDgOle2Commit first.
  virtual void flush() = 0;
  virtual void setElementTimes(const OdString& name, const OdTimeStamp& created,
                               const OdTimeStamp& modified, const OdTimeStamp& accessed) = 0;
  // The entries in stored order; each object() is a new OdDgOle2Storage or
  // OdDgOle2Stream (null for entries of another kind or when the open fails).
  virtual OdRxIteratorPtr entries() = 0;
};

class OdDgOle2StoragePortableImpl : public OdDgOle2Storage
{
public:
  // Read-only opens. Null when the bytes are no compound file (the caller
  // reads them as a V7 file then). Throws for everything else:
  // OdError_FileNotFound (name) when the file cannot be opened,
  // OdError_FileException(eFileAccessErr), OdError(eOutOfMemory),
  // OdError_FileNotFound("openStructuredStorageEx(): SSTG_ERROR_ILLEGAL_CALL")
  // and OdError("openStructuredStorageEx(): error %d") for damaged files.
  static OdDgOle2StoragePtr openFile(const OdString& fileName);
  // The same for changing the file in place: what is written through its
  // objects goes back into the file at odDgOle2Commit or the last release.
  static OdDgOle2StoragePtr openFileForWriting(const OdString& fileName);
  // pStreamIO must come from malloc() and hold the kit stream as its user
  // handle; its callbacks are filled here. On success the kit owns the
  // block; on failure (null or a throw) the caller frees it.
  static OdDgOle2StoragePtr openStreamBuf(SSRWIS* pStreamIO);
  // The same over a kit stream, with the block handled here.
  static OdDgOle2StoragePtr openStreamBuf(OdStreamBuf* pStream);

  // New files for writing (512-byte sectors); null when the kit refuses.
  static OdDgOle2StoragePtr createFile(const OdString& fileName);
  static OdDgOle2StoragePtr createStreamBuf(SSRWIS* pStreamIO);
  static OdDgOle2StoragePtr createStreamBuf(OdStreamBuf* pStream);

  // Fills the six callbacks of a block so that the kit reads and writes the
  // kit stream held as its user handle (which the block does not own).
  static void fillStreamBufCallbacks(SSRWIS* pStreamIO);

  OdString name() override;
  OdDgOle2StreamPtr createStream(const OdString& name) override;
  OdDgOle2StreamPtr openStream(const OdString& name) override;
  OdDgOle2StoragePtr createStorage(const OdString& name) override;
  OdDgOle2StoragePtr openStorage(const OdString& name) override;
  void flush() override;
  void setElementTimes(const OdString& name, const OdTimeStamp& created, const OdTimeStamp& modified,
                       const OdTimeStamp& accessed) override;
  OdRxIteratorPtr entries() override;

  // The kit's storage handle (for the iterator and the stream objects).
  CfbStorage* handle() const { return m_pStorage; }
  // The file this storage belongs to (held by its root object).
  CfbFile* file() const;

protected:
  // A storage beneath pParent (no file), or the root of pFile (pParent null).
  OdDgOle2StoragePortableImpl(CfbStorage* pStorage, CfbFile* pFile, OdDgOle2Storage* pParent);
  ~OdDgOle2StoragePortableImpl() override;

private:
  friend class OdRxObjectImpl<OdDgOle2StoragePortableImpl, OdDgOle2Storage>;
  friend class OdDgOle2StoragePortableIterator;
  static OdDgOle2StoragePtr wrap(CfbStorage* pStorage, CfbFile* pFile, OdDgOle2Storage* pParent);

  CfbStorage* m_pStorage;
  CfbFile* m_pFile;                // only the root object owns the file
  OdDgOle2StoragePtr m_pParent;    // keeps the storage this one was opened from alive
};

class OdDgOle2StreamPortableImpl : public OdDgOle2Stream
{
public:
  OdUInt32 size() override;
  OdString name() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  // Cuts the stream or grows it with zero bytes (a position past the new end
  // moves to it); OdError(eInvalidInput) when the kit refuses (a read-only file).
  void setLength(OdUInt32 length);

protected:
  OdDgOle2StreamPortableImpl(CfbStream* pStream, OdDgOle2Storage* pParent);
  ~OdDgOle2StreamPortableImpl() override;

private:
  friend class OdRxObjectImpl<OdDgOle2StreamPortableImpl, OdDgOle2Stream>;
  friend class OdDgOle2StoragePortableImpl;
  friend class OdDgOle2StoragePortableIterator;
  static OdDgOle2StreamPtr wrap(CfbStream* pStream, OdDgOle2Storage* pParent);

  CfbStream* m_pStream;
  OdString m_name;                 // unused by the operations
  OdDgOle2StoragePtr m_pParent;    // keeps the file open while the stream lives
};

class OdDgOle2StoragePortableIterator : public OdRxIterator
{
public:
  // Lists pStorage now; an iterator whose listing fails is done at once.
  static OdRxIteratorPtr create(OdDgOle2StoragePortableImpl* pStorage);

  bool done() const override;
  bool next() override;
  OdRxObjectPtr object() const override;

  // The kind (CfbEntryKind) and name of the current entry; for callers that
  // pick entries before opening them. Only while !done().
  int currentKind() const;
  OdString currentName() const;

protected:
  explicit OdDgOle2StoragePortableIterator(OdDgOle2StoragePortableImpl* pStorage);
  ~OdDgOle2StoragePortableIterator() override;

private:
  friend class OdRxObjectImpl<OdDgOle2StoragePortableIterator, OdRxIterator>;

  CfbStorage* m_pStorage;          // borrowed from m_pOwner
  EntryInfo* m_pEntries = nullptr;
  OdInt32 m_nEntries = 0;
  OdInt32 m_nIndex = 0;
  OdDgOle2StoragePtr m_pOwner;     // the listed storage stays open while the iterator lives
};

// Writes the compound file that pStorage (any storage of it) belongs to now,
// with everything applied so far, keeping every object open. Throws
// OdError(eFileAccessErr) when the write fails: the write at the release of
// the last object cannot report a failure, so a caller that must know (a
// save) commits first; the release then writes only later changes.
void odDgOle2Commit(OdDgOle2Storage* pStorage);

// Whether the root storage of a DGN file holds the rights-protection entry
// (as a storage or a stream): such a file is refused by the loader.
bool odDgOle2IsRightsProtected(OdDgOle2Storage* pRoot);

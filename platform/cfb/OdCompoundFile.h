// OdCompoundFile: our reader and writer of compound files ([MS-CFB], the
// "structured storage" container of DGN V8 files and their cell libraries).
//
// The interface is a small C-style kit: opaque handles for a file, its
// storages and its streams, and plain functions that answer an integer
// result code (kCfbOk, 0, for success). The DGN library wraps it in
// reference-counted objects; nothing here throws.
//
// Reading: the whole file is taken into memory when it is opened and every
// sector chain, stream size and directory link is checked against it then
// (bounds, cycles, sectors claimed twice), so a file that opens can be read
// without further surprises. Storages list their entries in the order the
// directory stores them (pre-order of each storage's sibling tree), each
// name once: of siblings a damaged directory gives the same name, only the
// first is listed (and opened by it), so that a listed size is always the
// size of the stream that opens under the listed name.
//
// Writing: a created file is kept in memory and written out whole when it is
// closed: 512-byte sectors (4096 on request), 64-byte mini sectors and a
// mini-stream cut-off of 4096 bytes.
//
// Handles: a storage or stream handle is ended by its own close, by the close
// of the storage it was opened from, or by the close of the file. An ended
// handle stays safe to pass (calls answer kCfbIllegalCall) until the file is
// closed; after that every handle of the file is gone.
//
// Names are wide strings (wchar_t, 32-bit here) of at most 31 UTF-16 units,
// without '/', '\\', ':' or '!'. Names are matched without regard to case,
// as the format compares them.
#pragma once

#include <cstddef>

#include "OdPlatformTypes.h"

// Result codes. The numbers are fixed: callers compare against them.
enum CfbResult
{
  kCfbOk = 0,
  kCfbCannotOpen = 1,       // the file cannot be opened (or read)
  kCfbAccessMode = 2,       // the access mode does not allow the call
  kCfbNotCompoundFile = 3,  // no compound-file signature or byte-order mark
  kCfbBadHeader = 4,        // header truncated or its reserved bytes not zero; file cannot be created
  kCfbOutOfMemory = 5,
  kCfbIllegalCall = 6,      // null or empty argument, missing callback, ended handle
  kCfbCorrupt = 7,          // sector tables, chains or directory inconsistent with the file
  kCfbIoError = 8,          // a read or write callback failed while the file was open
  kCfbBadName = 9,          // a name too long or holding a character the format forbids
  kCfbEntryExists = 10,     // create with a name the storage already holds
  kCfbNotFound = 11,        // no entry of that name and kind
  kCfbTooLarge = 12         // a stream would outgrow what the file's version can record
};

// Access modes of the open and create calls.
enum CfbAccessMode
{
  kCfbRead = 0,
  kCfbWrite = 1,
  kCfbReadWrite = 2
};

// Kinds of entry records.
enum CfbEntryKind
{
  kCfbStorageKind = 0,      // a storage or the root storage
  kCfbStreamKind = 1,
  kCfbOtherKind = 2         // a directory entry of another type; cannot be opened
};

struct CfbFile;             // one open compound file
struct CfbStorage;          // a storage handle
struct CfbStream;           // a stream handle (each has its own position)

// Caller-given input and output through which a compound file is read from,
// or written to, something other than a named file. All seven fields must be
// set (the user handle may be null). After a successful open or create the
// kit owns the block: when the file is closed it calls `close` and then frees
// the block with free(), so the block must come from malloc(). After a failed
// open or create the block stays with the caller.
struct SSRWIS
{
  void* userHandle;
  // Element-wise like fread/fwrite: answers the number of whole elements moved.
  std::size_t (*read)(void* buffer, std::size_t elementSize, std::size_t count, SSRWIS* block);
  std::size_t (*write)(const void* buffer, std::size_t elementSize, std::size_t count, SSRWIS* block);
  int (*close)(SSRWIS* block);
  // origin: 0 from the start, 1 from the current position, 2 from the end. 0 for success.
  int (*seek)(SSRWIS* block, OdInt64 offset, int origin);
  OdInt64 (*tell)(SSRWIS* block);
  int (*setSize)(SSRWIS* block, OdUInt64 newSize);
};

// One directory entry as the kit reports it. Records come in arrays that the
// kit allocates; release them with freeEntryInfo.
struct EntryInfo
{
  wchar_t* name;            // a copy, zero-terminated, freed with the record
  int kind;                 // CfbEntryKind
  OdUInt64 size;            // streams: the size recorded at the stream's last close
  OdUInt64 creationTime;    // FILETIME values as stored (0 when unset)
  OdUInt64 modificationTime;
  int accessMode;           // the file's CfbAccessMode
  OdUInt8 classId[16];
};

// Files. mode: kCfbRead, kCfbReadWrite (any other value gives kCfbAccessMode).
// A file shorter than the 8-byte signature, or without it, is kCfbNotCompoundFile:
// that is how callers tell a compound file from anything else.
int openStructuredStorage(const wchar_t* fileName, int mode, CfbFile** file);
// As openStructuredStorage, reading through the callbacks; kCfbIllegalCall
// when the block or one of its six callbacks is missing.
int openStructuredStorageEx(SSRWIS* io, int mode, CfbFile** file);
// Creates (or truncates) the file. mode: kCfbWrite or kCfbReadWrite (others
// become kCfbReadWrite). sectorSize 0 means 512; 512 and 4096 are the sizes
// the format knows, anything else is kCfbIllegalCall. kCfbBadHeader when the
// file cannot be created.
int createStructuredStorage(const wchar_t* fileName, int mode, CfbFile** file, unsigned sectorSize);
int createStructuredStorageEx(SSRWIS* io, int mode, CfbFile** file, unsigned sectorSize);
// Writes the whole file when anything was created or written, ends every
// handle, releases the file (and the callback block) and clears *file. A
// failed write is reported (kCfbIoError) but everything is released anyway.
int closeStructuredStorage(CfbFile** file);
// Writes the whole file now, when anything was created or written since the
// last write, and keeps every handle open: the way to learn whether a write
// succeeded while the file stays in use (a later close writes again only
// what changed after). kCfbOk when there is nothing to write; kCfbIoError
// (or the failure of laying the file out) when the write fails.
int flushStructuredStorage(CfbFile* file);

// The root storage of a file. The handle belongs to the file: it is ended by
// closeStructuredStorage only (closeStorageEntry refuses it).
int getRootStorage(CfbFile* file, CfbStorage** storage);

// Children of a storage.
int openStorageEntry(CfbStorage* storage, const wchar_t* name, CfbStorage** child);
int openStreamEntry(CfbStorage* storage, const wchar_t* name, CfbStream** child);
// kCfbIllegalCall unless the file was opened or created for writing.
int createStorageEntry(CfbStorage* storage, const wchar_t* name, CfbStorage** child);
int createStreamEntry(CfbStorage* storage, const wchar_t* name, CfbStream** child);
// The storage's entries in stored order; no array and a count of 0 for an
// empty storage.
int listStorageEntries(CfbStorage* storage, EntryInfo** entries, OdUInt32* count);

int getStorageEntryInfo(CfbStorage* storage, EntryInfo** info);
int getStreamEntryInfo(CfbStream* stream, EntryInfo** info);
// Frees the records and their names and clears *entries.
int freeEntryInfo(EntryInfo** entries, OdUInt32 count);

// Reads up to *count bytes from the stream's position; *count becomes the
// number read (fewer at the end of the stream).
int readStreamBytes(CfbStream* stream, void* buffer, OdUInt32* count);
// Writes *count bytes at the position, growing the stream; kCfbIllegalCall
// unless the file is writable.
int writeStreamBytes(CfbStream* stream, const void* buffer, OdUInt32* count);
// The stream's size less its position.
int getStreamBytesLeft(CfbStream* stream, OdUInt64* left);
// Cuts the stream to `size` bytes or grows it with zero bytes; a position
// past the new end moves to it. kCfbIllegalCall unless the file is writable,
// kCfbTooLarge beyond what the file's version can record.
int setStreamSize(CfbStream* stream, OdUInt64 size);

// End a handle and clear it. Closing a storage ends every handle opened
// through it. Closing a stream of a writable file records its size.
int closeStreamEntry(CfbStream** stream);
int closeStorageEntry(CfbStorage** storage);

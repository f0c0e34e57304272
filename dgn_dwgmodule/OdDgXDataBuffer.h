// Drawing-style XData on DGN elements: the form kept in the element's
// linkage 22244 (0x56E4) and the in-memory buffer between that form and
// the OdResBuf chains callers give and receive.
//
// Linkage payload, little-endian except the application handle:
//   u32 L (bytes of records that follow), then records back to back:
//   u16 group code, u16 value bytes n, u32 reserved (0), n value bytes.
// An application starts with a 1001 record whose 8 value bytes are its
// RegApp record's handle, most significant byte first; its items follow
// until the next 1001 record or the end of the L bytes. Texts and layer
// names are narrow text in the default code page ending in a zero byte,
// handles 8-byte integers, points three doubles.
//
// The file keeps applications by handle and levels by name; the buffer
// keeps applications by handle too and layer-name items as the level's
// handle; chains carry names for both.
#pragma once

#include <cstddef>
#include <vector>

#include "OdResBuf.h"
#include "OdString.h"

class OdByteReader;
class OdDgDatabase;

// The items of one application in the buffer's own encoding: per item a
// 16-bit group code and the value (texts and binary chunks with a 16-bit
// byte count first); layer-name items hold the level's handle. Items are
// only ever made and read through this iterator.
class OdDgXDataIterator
{
public:
  explicit OdDgXDataIterator(std::vector<OdUInt8>& items) : m_items(items) {}
  bool atEnd() const { return m_pos >= m_items.size(); }
  // The current item's group code (0 at the end).
  int curRestype() const;
  // The current item as a new resbuf, then advances. A layer-name item
  // becomes the name of the level whose handle it holds in `db`, the empty
  // text when that is no level.
  OdResBufPtr getResBuf(OdDgDatabase* db);
  // Appends an item made from `rb`; a layer name is stored as the handle
  // of the level of that name in `db` (0 when none). False for a group
  // code of no known type (nothing is appended).
  bool setFromResBuf(const OdResBuf* rb, OdDgDatabase* db);
  // The plain forms, without level translation.
  void appendText(int code, const OdString& text);
  void appendHandle(int code, OdUInt64 handle);
  void appendInt(int code, OdInt64 value);
  void appendDouble(int code, double value);
  void appendPoint(int code, const OdGePoint3d& point);
  void appendBinary(int code, const OdUInt8* bytes, std::size_t size);

  // The encoded size of every item (what the per-application bound counts).
  std::size_t size() const { return m_items.size(); }

private:
  void putU16(OdUInt16 value);
  void putBytes(const void* bytes, std::size_t size);

  std::vector<OdUInt8>& m_items;
  std::size_t m_pos = 0;
};

class OdDgXDataBuffer
{
public:
  // One application's items under its RegApp record's handle.
  struct Block
  {
    OdUInt64 appHandle = 0;
    std::vector<OdUInt8> items;
  };
  // One application takes at most this many item bytes.
  static constexpr std::size_t kMaxItemBytes = 16383;

  OdDgXDataBuffer() = default;

  // Appends the applications of the record stream (positioned after the
  // length word; its span is the records). Reading stops quietly at a
  // record that does not fit in what is left, at a 0/0 record and at a
  // value of no known type. An application handle that names nothing in
  // `db` is given the RegApp record "_APP" + its upper-case hexadecimal
  // digits (made once, in the RegApp table), whose handle the block keeps.
  void readRecords(OdByteReader& filer, OdDgDatabase* db);
  // Reads one value of `n` bytes and appends it; false for a type of none
  // of the stored kinds or a value that does not fit its count.
  bool readItem(OdByteReader& filer, OdDgXDataIterator& items, OdDgDatabase* db, OdUInt16 code, OdUInt16 n);
  // Appends every block as records.
  void writeRecords(std::vector<OdUInt8>& out, OdDgDatabase* db) const;
  // The value bytes of one item as the file stores them (a layer name as
  // its level's name, nothing when there is none); false for a type of
  // none of the stored kinds.
  static bool writeItem(std::vector<OdUInt8>& value, const OdResBuf& item);

  // The chain of the application of that name (letter case aside), or of
  // every application in order for the empty name; null for none.
  OdResBufPtr getXData(OdDgDatabase* db, const OdString& appName) const;
  // Merges the chain by application: a group with items replaces (or
  // appends) that application's block, a group of its 1001 item alone
  // removes it. OdError(eInvalidResBuf) when the chain does not start with
  // 1001, eXdataSizeExceeded past kMaxItemBytes for one application,
  // eRegappIdNotFound for a name the RegApp table lacks. The buffer is
  // unchanged when it throws.
  void setXData(OdDgDatabase* db, const OdResBuf* chain);
  // Replaces the block's items by `size` bytes (0 removes the block);
  // answers the block's index, or the block count once it is removed.
  std::size_t resizeBlock(std::size_t index, std::size_t size);
  // The name of the block's RegApp record; empty when the handle names no
  // RegApp record of `db`.
  static OdString blockName(const Block& block, OdDgDatabase* db);

  const std::vector<Block>& blocks() const { return m_blocks; }
  bool empty() const { return m_blocks.empty(); }

private:
  // The handle of the RegApp record for an application handle of the file.
  // OdError(eNotInitializedYet) when a record is to be made and its class
  // is not registered, eRegappIdNotFound when none can be had.
  static OdUInt64 resolveApplication(OdDgDatabase* db, OdUInt64 handle);
  std::size_t find(OdDgDatabase* db, const OdString& name) const;
  OdResBufPtr chainOf(const Block& block, OdDgDatabase* db) const;

  std::vector<Block> m_blocks;
};

// The element's XData linkage as a buffer: the first linkage 22244 whose
// length word is neither 0 nor beyond its bytes; empty otherwise.
class OdDgElement;
OdDgXDataBuffer odDgReadXDataBuffer(const OdDgElement* element);
// The buffer as a linkage payload (length word first); just the length
// word 0 for an empty buffer.
std::vector<OdUInt8> odDgWriteXDataPayload(const OdDgXDataBuffer& buffer, OdDgDatabase* db);

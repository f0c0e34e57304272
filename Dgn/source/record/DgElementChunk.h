// Element chunks: the "$n" streams of an element storage. After inflation a
// chunk is a 16-byte header followed by element records laid end to end;
// the record offset table indexes them without parsing them.
#pragma once

#include <atomic>
#include <vector>

#include "record/DgChunk.h"
#include "record/DgElementRecord.h"

class OdDgElementChunk : public OdDgZipChunk
{
  RX_DECLARE_MEMBERS(OdDgElementChunk);

public:
  static OdSmartPtr<OdDgElementChunk> create(const OdString& name);

  Kind kind() const override { return kElement; }
  OdResult load(const OdDgByteArray& streamBytes) override;
  // Inflates, reads the chunk header and builds the record offset table.
  // Every record must lie wholly inside the chunk; the walk stops at the
  // first that does not, and droppedRecords() tells how many the header
  // promised beyond it. Once parsed, a chunk parses no more.
  OdResult parse() override;

  // Takes data that is inflated already (a chunk built in memory) and
  // indexes it as parse does.
  void setInflatedData(const OdDgByteArray& data);

  bool getHeaderFlagBit0() const { return m_flagBit0; }
  bool getHeaderFlagBit2() const { return m_flagBit2; }
  OdUInt32 headerRecordCount() const { return m_headerCount; }
  OdUInt32 droppedRecords() const { return m_dropped; }
  // The most records the chunk's bytes could hold, each needing at least
  // its header. A header count beyond it is junk and tells nothing of how
  // many records were lost.
  OdUInt32 recordCapacity() const;
  bool recordCountTooLarge() const { return m_headerCount > recordCapacity(); }

  OdUInt32 getRecordCount() const { return static_cast<OdUInt32>(m_offsets.size()); }
  OdUInt32 getRecordOffset(OdUInt32 index) const { return index < m_offsets.size() ? m_offsets[index] : 0; }
  // Size of the record at an offset known to the table (0 when unknown).
  OdUInt32 recordSizeAt(OdUInt32 offset) const;

  // Extends the table by `count` records starting at `start`, which must be
  // the end of the last known record (eInvalidInput thrown otherwise).
  void buildRecordOffsets(OdUInt32 start, OdUInt32 count);
  void clearRecordOffsets() { m_offsets.clear(); }

  // Appends one record (whole, header included) and indexes it; used when
  // writing a chunk.
  void appendRecord(const OdUInt8* record, OdUInt32 size);
  // The header of a chunk that gets its first record: record count 0, flag
  // word 2, the number its name carries after the first character, second
  // count 0. Whatever the chunk held is dropped.
  void writeNewHeader();
  // Adds `count` to both record counts of the header (eInvalidInput when
  // the chunk has no header yet).
  void addToRecordCounts(OdUInt32 count);

  // The header word carried from a table record to its entries while a
  // chunk is restored in record order.
  OdUInt32 currentTableSubtype() const { return m_tableSubtype; }
  void setCurrentTableSubtype(OdUInt32 subtype) { m_tableSubtype = subtype; }

private:
  std::vector<OdUInt32> m_offsets;
  std::vector<OdUInt32> m_sizes;
  bool m_flagBit0 = false;
  bool m_flagBit2 = false;
  OdUInt32 m_headerCount = 0;
  OdUInt32 m_dropped = 0;
  OdUInt32 m_tableSubtype = 0;
};
typedef OdSmartPtr<OdDgElementChunk> OdDgElementChunkPtr;

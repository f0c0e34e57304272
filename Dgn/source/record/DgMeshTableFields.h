// The own fields of the records that hold a mesh element's tables: matrix
// headers (type 101, complex: a child count comes first), and their
// integer-data (102) and double-data (103) children. Each opens with a
// 16-bit word and 70 reserved bytes, kept as read. A header then names its
// table in five words; a data record counts its values, gives a value word,
// a flag word and one more word, then the values (32-bit integers or
// doubles). Stored records may close the values with a few bytes before
// the linkages: they are kept as the tail, so that an unchanged table is
// written back as it was read.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdPlatformTypes.h"

namespace OdDgMeshTableFields
{
constexpr OdInt16 kHeaderType = 101;
constexpr OdInt16 kIntegerType = 102;
constexpr OdInt16 kDoubleType = 103;
constexpr std::size_t kReservedSize = 72;
constexpr std::size_t kHeaderWordsSize = 20;
constexpr std::size_t kHeaderFieldsSize = kReservedSize + kHeaderWordsSize;
constexpr std::size_t kDataWordsSize = 16;
// Where a data record's values begin, from the start of its own fields.
constexpr std::size_t kValuesAt = kReservedSize + kDataWordsSize;

typedef std::array<OdUInt8, kReservedSize> Reserved;

// Where a table record's own fields begin: behind the head and, for a
// complex record, its child count.
inline std::size_t fieldsAt(std::size_t headSize, bool complex) { return headSize + (complex ? 4 : 0); }
// A reader over the own fields of a table record (to its attribute start);
// false when the record holds no header or its fields would end before
// they begin.
bool ownFields(const OdDgRecordView& record, OdByteReader& out);
// The reserved block at the reader's position; eEndOfFile when fewer bytes
// remain.
Reserved readReserved(OdByteReader& r);
} // namespace OdDgMeshTableFields

struct OdDgMatrixHeaderFields
{
  // kHeaderFieldsSize bytes at the reader's position; eEndOfFile (through
  // the reader, which keeps its position) when fewer remain, nothing
  // changed.
  void readFields(OdByteReader& r);
  // False, nothing changed, for a record of another type or too short.
  bool read(const OdDgRecordView& record);
  // The reserved block and the five words (not the child count).
  void write(std::vector<OdUInt8>& out) const;

  OdDgMeshTableFields::Reserved reserved{};
  OdInt32 valuesPerItem = 0;
  OdInt32 itemsPerRow = 0;
  OdInt32 tableType = 0;
  OdInt32 word4 = 0;
  OdInt32 word5 = 0;
};

// What both data records hold beside their values.
struct OdDgMatrixDataWords
{
  OdDgMeshTableFields::Reserved reserved{};
  OdUInt32 valueWord = 0;
  OdUInt32 flags = 0;
  OdUInt32 further = 0;
  std::vector<OdUInt8> tail;
};

// The fields of an integer-data record. Reading takes everything up to the
// reader's end: the value count is checked against the bytes that hold the
// values before anything is allocated (eEndOfFile), what follows the values
// is the tail. Writing gives the count as the number of values held.
struct OdDgMatrixIntegerFields : OdDgMatrixDataWords
{
  void readFields(OdByteReader& r);
  bool read(const OdDgRecordView& record);
  void write(std::vector<OdUInt8>& out) const;

  std::vector<OdInt32> values;
};

// The same for a double-data record; doubles are taken as stored.
struct OdDgMatrixDoubleFields : OdDgMatrixDataWords
{
  void readFields(OdByteReader& r);
  bool read(const OdDgRecordView& record);
  void write(std::vector<OdUInt8>& out) const;

  std::vector<double> values;
};

// The own fields of a dimension style record (type 95, table kind 5): one
// 728-byte block after the element header. The block is kept whole and
// reached by offset; the fields named here are the ones the style's
// classes and the new-style defaults touch. Four unit blocks of 24 bytes
// close the block's known part: a code word (bits 0-2 the base, bits 3-5
// the system), a word kept as read, then the unit's denominator and
// numerator as doubles.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"

namespace OdDgDimStyleFields
{
constexpr std::size_t kBodySize = 728;
constexpr std::size_t kEntryIdAt = 0;
constexpr std::size_t kTextStyleAt = 24;
constexpr std::size_t kGeneralFlagsAt = 48;
constexpr std::size_t kToolTemplatesAt = 156;
constexpr int kToolTemplateCount = 25;
constexpr std::size_t kSymbolKindsAt = 424;
constexpr std::size_t kUnitBlocksAt = 480;
constexpr std::size_t kUnitBlockSize = 24;
constexpr int kUnitBlockCount = 4;
// The header flags dimension styles carry in files.
constexpr OdUInt16 kRecordFlags = 0x4440;
constexpr OdInt16 kRecordType = 95;
constexpr OdUInt32 kTableKind = 5;

typedef std::array<OdUInt8, kBodySize> Body;

// Words of the block by offset; OdError(eInvalidIndex), nothing changed,
// for a field that does not lie wholly inside it.
OdUInt16 u16(const Body& body, std::size_t at);
OdUInt32 u32(const Body& body, std::size_t at);
void setU16(Body& body, std::size_t at, OdUInt16 value);
void setU32(Body& body, std::size_t at, OdUInt32 value);

struct UnitBlock
{
  OdUInt32 base() const { return codes & 7u; }
  OdUInt32 system() const { return (codes >> 3) & 7u; }

  // 24 bytes at the reader's position; eEndOfFile (through the reader)
  // when fewer remain.
  void read(OdByteReader& r);

  OdUInt32 codes = 0;
  OdUInt32 keptWord = 0;
  double denominator = 0.0;
  double numerator = 0.0;
};
// Unit block 0 to 3 (0 primary master, 1 primary sub, 2 secondary master,
// 3 secondary sub); OdError(eInvalidIndex) for another number.
UnitBlock unitBlock(const Body& body, int which);
void setUnitBlock(Body& body, int which, const UnitBlock& block);

// The template word slot of a dimension kind, by its type code. Kinds
// without a word of their own share slot 21; the two angle-axis kinds
// (50, 51) share the slot of kind 10.
int toolTemplateSlot(OdUInt32 typeCode);

// The block of a new style: its default values.
std::vector<OdUInt8> defaultBody();
// The whole record of a new style: header and default block, no linkages.
std::vector<OdUInt8> newRecord();
} // namespace OdDgDimStyleFields

#include "record/DgDimStyleFields.h"

#include <algorithm>

#include "record/DgRecordView.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace OdDgDimStyleFields
{
namespace
{
// A field outside the block is a caller's wrong offset, not a short file.
void requireInside(std::size_t at, std::size_t n)
{
  if (at > kBodySize || n > kBodySize - at)
    throw OdError(eInvalidIndex);
}

std::size_t unitBlockAt(int which)
{
  if (which < 0 || which >= kUnitBlockCount)
    throw OdError(eInvalidIndex);
  return kUnitBlocksAt + kUnitBlockSize * static_cast<std::size_t>(which);
}

// The template word a new style gives each kind: the common template
// (bits 3-5 and 6-8 at 1, bits 22 and 23 set) with the kind's own changes.
struct KindTemplate
{
  OdUInt32 code;
  OdUInt32 word;
};
const KindTemplate kDefaultTemplates[] = {
  {1, 0xC00048},  {2, 0xC00090},  {3, 0xC00043},  {4, 0xC08048},  {5, 0xC00048},  {6, 0xC00048},
  {7, 0xC08048},  {8, 0xC08048},  {9, 0xC08048},  {10, 0xC08048}, {11, 0xC02048}, {17, 0xC0204A},
  {12, 0xC0124B}, {18, 0xC0124B}, {13, 0xC01249}, {14, 0xC01249}, {15, 0xC00048}, {16, 0xC00048},
  {19, 0xC00000}, {52, 0xC00000}, {53, 0xC00000},
};

// The other non-zero values of a new style's block.
struct DefaultWord
{
  std::size_t at;
  OdUInt32 value;
};
const DefaultWord kDefaultWords[] = {
  {40, 0x8888},      // primary and secondary accuracy codes
  {48, 0xD0},        // general flags
  {152, 0x60100008},
  {392, 0x2000},
  {428, 0x8},
  {452, 0x880000},   // accuracy codes of the alternate formats
  {464, 0x880000},
};
struct DefaultDouble
{
  std::size_t at;
  double value;
};
const DefaultDouble kDefaultDoubles[] = {
  {80, 1.0},   // text height
  {112, 1.0},  // first tolerance factor
  {120, 0.5},  // witness line offset
  {128, 0.5},  // witness line extension
  {136, 1.0},  // scale factor
  {144, 3.5},  // minimum leader
  {328, 0.5},  // text lift
  {336, 0.5},  // text margin
  {352, 0.5},
  {360, 0.5},
  {368, 0.5},  // terminator height
  {376, 1.0},  // terminator width
  {384, 1.0},  // text width
};
constexpr std::size_t kDefaultU16At = 272;
} // namespace

OdUInt16 u16(const Body& body, std::size_t at)
{
  requireInside(at, 2);
  return OdByteReader(body.data(), body.size()).u16At(at);
}

OdUInt32 u32(const Body& body, std::size_t at)
{
  requireInside(at, 4);
  return OdByteReader(body.data(), body.size()).u32At(at);
}

void setU16(Body& body, std::size_t at, OdUInt16 value)
{
  requireInside(at, 2);
  OdByteWriter(body.data(), body.size()).u16At(at, value);
}

void setU32(Body& body, std::size_t at, OdUInt32 value)
{
  requireInside(at, 4);
  OdByteWriter(body.data(), body.size()).u32At(at, value);
}

void UnitBlock::read(OdByteReader& r)
{
  OdByteReader b = r.subReader(kUnitBlockSize);
  codes = b.readU32();
  keptWord = b.readU32();
  denominator = b.readDouble();
  numerator = b.readDouble();
}

UnitBlock unitBlock(const Body& body, int which)
{
  OdByteReader r(body.data(), body.size());
  r.seek(unitBlockAt(which));
  UnitBlock b;
  b.read(r);
  return b;
}

void setUnitBlock(Body& body, int which, const UnitBlock& block)
{
  const std::size_t at = unitBlockAt(which);
  OdByteWriter w(body.data(), body.size());
  w.u32At(at, block.codes);
  w.u32At(at + 4, block.keptWord);
  w.doubleAt(at + 8, block.denominator);
  w.doubleAt(at + 16, block.numerator);
}

int toolTemplateSlot(OdUInt32 typeCode)
{
  if (typeCode >= 1 && typeCode <= 11)
    return static_cast<int>(typeCode) - 1;
  switch (typeCode)
  {
  case 17: return 11;
  case 12: return 12;
  case 18: return 13;
  case 13: return 14;
  case 14: return 15;
  case 15: return 16;
  case 16: return 17;
  case 19: return 18;
  case 50:
  case 51: return 9;
  case 52: return 19;
  case 53: return 20;
  default: return 21;
  }
}

std::vector<OdUInt8> defaultBody()
{
  Body b{};
  OdByteWriter w(b.data(), b.size());
  for (const DefaultWord& d : kDefaultWords)
    w.u32At(d.at, d.value);
  for (const DefaultDouble& d : kDefaultDoubles)
    w.doubleAt(d.at, d.value);
  for (const KindTemplate& k : kDefaultTemplates)
    w.u32At(kToolTemplatesAt + 4 * static_cast<std::size_t>(toolTemplateSlot(k.code)), k.word);
  w.u16At(kDefaultU16At, 1);
  // Metric units, 1/1; their labels (string linkages) stay empty.
  UnitBlock metric;
  metric.codes = 0x11;
  metric.denominator = 1.0;
  metric.numerator = 1.0;
  for (int i = 0; i < kUnitBlockCount; ++i)
    setUnitBlock(b, i, metric);
  return std::vector<OdUInt8>(b.begin(), b.end());
}

std::vector<OdUInt8> newRecord()
{
  const std::size_t size = OdDgRecord::kHeaderSize + kBodySize;
  std::vector<OdUInt8> r(OdDgRecord::kHeaderSize, 0);
  const std::vector<OdUInt8> body = defaultBody();
  r.insert(r.end(), body.begin(), body.end());
  OdDgRecordEditor head(r);
  head.setType(kRecordType);
  head.setFlags(kRecordFlags);
  head.setSizes(size);
  head.setLevelOrSubtype(kTableKind);
  return r;
}
} // namespace OdDgDimStyleFields

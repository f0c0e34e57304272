// The own fields of a colour table element (type 5, subtype word 1), 836
// bytes after the element header: a 16-bit table word, the 256 colours as
// RGB triples (the background, entry 255, first and entries 0 to 254 after
// it: the order palette files keep too), then a 16-bit name length and 64
// bytes of the name of the palette file the colours came from.
//
// Colours are red in the low byte, then green, then blue.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdPlatformTypes.h"

namespace OdDgColorTableFields
{
constexpr std::size_t kColorCount = 256;
// The triples alone: what a palette file holds.
constexpr std::size_t kTriplesSize = kColorCount * 3;
constexpr std::size_t kNameBytes = 64;
// Offsets inside the fields.
constexpr std::size_t kWordAt = 0;
constexpr std::size_t kTriplesAt = 2;
constexpr std::size_t kNameLengthAt = kTriplesAt + kTriplesSize;
constexpr std::size_t kNameAt = kNameLengthAt + 2;
constexpr std::size_t kFieldSize = kNameAt + kNameBytes;

// 256 colours from the triples at the reader's position (768 bytes, through
// the reader, which throws eEndOfFile when fewer remain).
std::vector<OdUInt32> readTriples(OdByteReader& r);
// The first 256 colours of `palette` as triples at `at`; eInvalidInput for
// fewer colours, eEndOfFile (nothing written) when the triples do not fit.
void putTriples(OdByteWriter& w, std::size_t at, const std::vector<OdUInt32>& palette);

// The palette of the standard colour numbers, which file kinds 3 and 4 draw
// with instead of a colour table.
const std::vector<OdUInt32>& standardColorNumbers();
} // namespace OdDgColorTableFields

struct OdDgColorTableRecordFields
{
  // The fields at the reader's position; eEndOfFile (through the reader)
  // when fewer than kFieldSize bytes remain. A name length the field cannot
  // hold (negative or above 64) is taken as the whole field.
  void readFields(OdByteReader& r);
  // kFieldSize bytes; the name cut to 64 bytes, the bytes after it zero.
  // eInvalidInput for fewer than 256 colours.
  std::vector<OdUInt8> toBytes() const;

  OdUInt16 tableWord = 0;
  std::vector<OdUInt32> palette = std::vector<OdUInt32>(OdDgColorTableFields::kColorCount, 0);
  std::string name;
};

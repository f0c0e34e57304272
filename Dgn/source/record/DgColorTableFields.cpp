/*
 * Converts the own fields of a colour table element between stored bytes and a palette with a
 * name. Reading and writing share one layout, in which the last colour is stored first, so
 * readTriples and putTriples must keep mirroring each other.
 */
#include "record/DgColorTableFields.h"

#include <algorithm>

#include "OdError.h"

namespace OdDgColorTableFields
{
namespace
{
const std::vector<OdUInt32> kStandardColorNumbers = {
#include "record/DgColorTableSecondPalette.inc"
};

OdUInt32 readRgb(OdByteReader& r)
{
  // Two statements fix the order of the reads: bytes 11 22 33 (hex) give 0x332211.
  const OdUInt32 low = r.readU16();
  return low | (OdUInt32(r.readU8()) << 16);
}
} // namespace

std::vector<OdUInt32> readTriples(OdByteReader& r)
{
  r.requireCount(kColorCount, 3);
  std::vector<OdUInt32> palette(kColorCount);
  palette[kColorCount - 1] = readRgb(r);
  for (std::size_t i = 0; i + 1 < kColorCount; ++i)
    palette[i] = readRgb(r);
  return palette;
}

void putTriples(OdByteWriter& w, std::size_t at, const std::vector<OdUInt32>& palette)
{
  if (palette.size() < kColorCount)
    throw OdError(eInvalidInput);
  // The whole range is checked before the first byte goes out.
  if (!w.fits(at, kTriplesSize))
    throw OdError(eEndOfFile);
  auto put = [&w](std::size_t p, OdUInt32 c) {
    w.u16At(p, static_cast<OdUInt16>(c & 0xFFFFu));
    w.u8At(p + 2, static_cast<OdUInt8>(c >> 16));
  };
  put(at, palette[kColorCount - 1]);
  // Entry 0 lands at at + 3 and entry 254 at at + 765, behind the background.
  for (std::size_t i = 0; i + 1 < kColorCount; ++i)
    put(at + 3 * (i + 1), palette[i]);
}

const std::vector<OdUInt32>& standardColorNumbers() { return kStandardColorNumbers; }
} // namespace OdDgColorTableFields

void OdDgColorTableRecordFields::readFields(OdByteReader& r)
{
  using namespace OdDgColorTableFields;
  OdByteReader f = r.subReader(kFieldSize);
  const OdUInt16 word = f.readU16();
  std::vector<OdUInt32> colors = readTriples(f);
  OdInt16 n = f.readI16();
  // A stored length of -1 or 100 both become 64.
  if (n < 0 || n > static_cast<OdInt16>(kNameBytes))
    n = static_cast<OdInt16>(kNameBytes);
  std::string text(static_cast<std::size_t>(n), '\0');
  f.readBytes(&text[0], text.size());
  // The members change only after every read has succeeded, so a throw leaves the old values.
  tableWord = word;
  palette.swap(colors);
  name.swap(text);
}

std::vector<OdUInt8> OdDgColorTableRecordFields::toBytes() const
{
  using namespace OdDgColorTableFields;
  std::vector<OdUInt8> out(kFieldSize, 0);
  OdByteWriter w(out.data(), out.size());
  w.u16At(kWordAt, tableWord);
  putTriples(w, kTriplesAt, palette);
  const std::size_t n = std::min(name.size(), kNameBytes);
  // The length stored is that of the cut name: 70 characters are written as 64.
  w.u16At(kNameLengthAt, static_cast<OdUInt16>(n));
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), out.begin() + kNameAt);
  return out;
}

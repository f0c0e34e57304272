#include "dimensions/DgDimensionCheckWord.h"

#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimOptions.h"

#include "record/DgLinkageStore.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"

namespace
{
constexpr std::size_t kVersionAt = 28, kPointCountAt = 31, kOptionCountAt = 32;
constexpr std::size_t kPointSize = 48;
constexpr OdUInt8 kProxyCellBlock = 18;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kProxyCellDependency = 7;

// Adds the whole words of [from, to) and, when the range is odd, its last
// byte.
void addRange(const OdByteReader& record, std::size_t from, std::size_t to, OdUInt32& acc)
{
  std::size_t at = from;
  for (; at + 2 <= to; at += 2)
    acc += record.u16At(at);
  if (at < to)
    acc += record.u8At(at);
}

// Where the option blocks begin, or 0 when the fixed part and the points do
// not fit in the own data that ends at `ownEnd`.
std::size_t firstBlockAt(const OdByteReader& record, std::size_t ownEnd)
{
  if (ownEnd < kDgDimensionOwnDataAt + kDgDimensionFixedPartSize)
    return 0;
  const std::size_t at = kDgDimensionOwnDataAt + kDgDimensionFixedPartSize +
                         kPointSize * record.u8At(kDgDimensionOwnDataAt + kPointCountAt);
  return at <= ownEnd ? at : 0;
}

// Walks the option blocks; `visit` gets each block's start, length and type.
// A size of 0 stands for 256 words, as the record reader takes it, when
// `zeroIsFull`; otherwise (the sum's walk) it adds nothing and never
// advances, so the walk stays there. A block running past the own data
// ends the walk. Returns where the walk ended.
template <class F>
std::size_t walkBlocks(const OdByteReader& record, std::size_t start, std::size_t ownEnd, bool zeroIsFull, F&& visit)
{
  const OdUInt8 count = record.u8At(kDgDimensionOwnDataAt + kOptionCountAt);
  std::size_t at = start;
  for (OdUInt8 i = 0; i < count; ++i)
  {
    if (at + 2 > ownEnd)
      break;
    const OdUInt8 words = record.u8At(at);
    const std::size_t length = 2u * (words == 0 && zeroIsFull ? 256u : words);
    if (length == 0 || length > ownEnd - at)
      break;
    if (visit(at, length, record.u8At(at + 1)))
      break;
    at += length;
  }
  return at;
}
} // namespace

bool EDimension::computeProxyCellChecksum(const OdUInt8* bytes, std::size_t size, std::size_t linkageSize, OdUInt16& sum)
{
  sum = 0;
  if (!bytes || linkageSize > size)
    return false;
  const OdByteReader record(bytes, size);
  const std::size_t ownEnd = size - linkageSize;
  const std::size_t blocks = firstBlockAt(record, ownEnd);
  if (!blocks)
    return false;
  OdUInt32 acc = 0;
  addRange(record, kDgDimensionOwnDataAt, blocks, acc);
  bool cellBlock = false, cellDependency = false;
  const std::size_t after = walkBlocks(record, blocks, ownEnd, false, [&](std::size_t at, std::size_t length, OdUInt8 type) {
    if (type == kProxyCellBlock)
      cellBlock = true;
    else
      addRange(record, at, at + length, acc);
    return false;
  });
  // The text area and padding; the odd byte of an odd own data.
  addRange(record, after, ownEnd, acc);

  const OdUInt8 version = record.u8At(kDgDimensionOwnDataAt + kVersionAt);
  std::size_t at = ownEnd;
  while (size - at >= 4)
  {
    const OdUInt16 word = record.u16At(at);
    const std::size_t length = OdDgLinkageHeader::lengthAt(bytes + at, size - at);
    if (length == 0)
      break;
    bool skip = false;
    if ((word & OdDgLinkageHeader::kUserData) && length >= 10 && record.u16At(at + 2) == kDependencyLinkage &&
        record.u16At(at + 6) == kProxyCellDependency)
    {
      const OdUInt16 flags = record.u16At(at + 8);
      if (((flags >> 10) & 0xF) == 0)
      {
        cellDependency = true;
        const unsigned setting = (flags >> 8) & 3u;
        skip = (setting == 3 && version <= 10) || (setting != 0 && version == 11);
      }
    }
    if (!skip)
      addRange(record, at, at + length, acc);
    at += length;
  }
  sum = static_cast<OdUInt16>(acc & 0xFFFFu);
  return cellBlock && cellDependency;
}

std::size_t odDgDimensionCheckWordAt(const OdUInt8* bytes, std::size_t size, std::size_t linkageSize)
{
  if (!bytes || linkageSize > size)
    return 0;
  const OdByteReader record(bytes, size);
  const std::size_t ownEnd = size - linkageSize;
  const std::size_t blocks = firstBlockAt(record, ownEnd);
  if (!blocks)
    return 0;
  std::size_t found = 0;
  walkBlocks(record, blocks, ownEnd, true, [&](std::size_t at, std::size_t length, OdUInt8 type) {
    // The word must lie behind the block's own header word.
    if (type != kProxyCellBlock || length < 10)
      return false;
    found = at + length - 8;
    return true;
  });
  return found;
}

void EDimension::checkProxyCellChecksum(OdUInt16 checksum)
{
  const OdSmartPtr<OdDgDimOption> option = getOption(OdDgDimOption::kProxyCell);
  const OdDgDimOptionProxyCell* cell = dynamic_cast<const OdDgDimOptionProxyCell*>(option.get());
  if (cell)
    m_proxyCellValid = cell->getExtraWord() == checksum;
}

bool EDimension::patchProxyCellChecksum(OdUInt8* record, std::size_t size, std::size_t linkageSize, OdUInt16 sum)
{
  const std::size_t at = odDgDimensionCheckWordAt(record, size, linkageSize);
  OdByteWriter out(record, size);
  if (!at || !out.fits(at, 2))
    return false;
  out.u16At(at, sum);
  return true;
}

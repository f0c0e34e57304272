// Finding the last block of a raw deflate stream (see PieceDeflate.h): the
// blocks are walked as an inflater walks them, every code decoded, but no
// byte of the data is made.
#include <cstdint>
#include <cstring>
#include <memory>

#include "PieceDeflate.h"

namespace pdfdeflate
{
namespace
{
// Codes up to this many bits are decoded by one table look-up; longer ones
// (rare by their nature: a code that long stands for a rare symbol) bit by bit.
const unsigned kTableBits = 10;
const unsigned kMaxCodeBits = 15;

// Bits of a stream, lowest bit of each byte first. Reading past the end gives
// zeros; overrun() tells.
class BitReader
{
public:
  BitReader(const unsigned char* data, size_t size) : data(data), size(size) {}

  // At least 56 bits in hand afterwards.
  void refill()
  {
    if (!refillInside())
      refillAtEnd();
  }
  // The same, and true, while eight more bytes are there to load; false
  // (and nothing loaded) near the end. No overrun before that end.
  bool refillInside()
  {
    if (next + 8 <= size)
    {
      std::uint64_t word;
      std::memcpy(&word, data + next, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      word = __builtin_bswap64(word);
#endif
      bits |= word << count;
      next += (63 - count) >> 3;
      count |= 56;
      return true;
    }
    return false;
  }
  void refillAtEnd()
  {
    while (count <= 56)
    {
      if (next < size)
        bits |= std::uint64_t(data[next]) << count;
      ++next;
      count += 8;
    }
  }
  unsigned peek(unsigned n) const { return static_cast<unsigned>(bits & ((std::uint64_t(1) << n) - 1)); }
  std::uint64_t peekAll() const { return bits; }
  void drop(unsigned n)
  {
    bits >>= n;
    count -= n;
  }
  unsigned take(unsigned n)
  {
    const unsigned v = peek(n);
    drop(n);
    return v;
  }
  // Bits read so far.
  std::uint64_t position() const { return std::uint64_t(next) * 8 - count; }
  // Moves to a bit position (at most the end of the stream).
  void seek(std::uint64_t bit)
  {
    next = static_cast<size_t>(bit >> 3);
    bits = 0;
    count = 0;
    refill();
    drop(static_cast<unsigned>(bit & 7));
  }
  // True when what was taken reaches past the end of the stream.
  bool overrun() const { return position() > std::uint64_t(size) * 8; }

private:
  const unsigned char* data;
  size_t size;
  size_t next = 0; // the next byte to load
  std::uint64_t bits = 0;
  unsigned count = 0;
};

const unsigned char kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned char kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The extra bits that follow each code of an alphabet: of the lengths
// (literals and lengths), of the distances, or none (code lengths).
enum class Alphabet
{
  kLengths,
  kDistances,
  kCodeLengths
};

unsigned ExtraBits(Alphabet alphabet, unsigned symbol)
{
  if (alphabet == Alphabet::kLengths)
    return symbol >= 257 && symbol < 286 ? kLengthExtra[symbol - 257] : 0;
  if (alphabet == Alphabet::kDistances)
    return symbol < 30 ? kDistanceExtra[symbol] : 0;
  return 0;
}

// A canonical Huffman code: counts of codes per length and the symbols in
// code order (for the long codes), and the table of the short ones, indexed
// by the code's bits as they come: the symbol shifted by 8 and the bits of
// the code and of the extra bits behind it (which are skipped, never read);
// 0 where a longer code (or none) begins.
class HuffmanCode
{
public:
  // False for lengths that over-subscribe the code. An incomplete code is
  // taken: decoding a missing code fails then.
  bool build(const unsigned char* lengths, unsigned symbols, Alphabet alphabet)
  {
    std::memset(counts, 0, sizeof counts);
    for (unsigned s = 0; s < symbols; ++s)
      ++counts[lengths[s]];
    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
    {
      left = left * 2 - counts[len];
      if (left < 0)
        return false;
    }
    unsigned short offsets[kMaxCodeBits + 2];
    offsets[1] = 0;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
      offsets[len + 1] = static_cast<unsigned short>(offsets[len] + counts[len]);
    for (unsigned s = 0; s < symbols; ++s)
      if (lengths[s] != 0)
        sorted[offsets[lengths[s]]++] = static_cast<unsigned short>(s);
    std::memset(table, 0, sizeof table);
    // The codes in canonical order: by length, then by symbol.
    unsigned code = 0;
    unsigned index = 0;
    for (unsigned len = 1; len <= kTableBits; ++len)
    {
      for (unsigned i = 0; i < counts[len]; ++i, ++index, ++code)
      {
        unsigned reversed = 0;
        for (unsigned b = 0; b < len; ++b)
          reversed |= ((code >> b) & 1u) << (len - 1 - b);
        const unsigned symbol = sorted[index];
        const std::uint32_t entry = (symbol << 8) | (len + ExtraBits(alphabet, symbol));
        for (unsigned at = reversed; at < (1u << kTableBits); at += 1u << len)
          table[at] = entry;
      }
      code <<= 1;
    }
    return true;
  }

  // The table entry of the next bits (kTableBits of them).
  std::uint32_t entry(unsigned bits) const { return table[bits]; }

  // The symbol of a code longer than the table's (or of none: -1), from the
  // next bits of the stream; used is the length of its code.
  int decodeLong(std::uint64_t bits, unsigned& used) const
  {
    // Bit by bit, counting the codes of each length (as in the canonical
    // construction): code is the code read so far, first the first code of
    // its length and index the place of that code among the symbols.
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
    {
      code |= static_cast<int>(bits & 1u);
      bits >>= 1;
      const int count = counts[len];
      if (code - count < first)
      {
        used = len;
        return sorted[index + (code - first)];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

  // The next symbol, its code and extra bits taken; -1 for a code that does
  // not exist. The reader holds at least 15 bits and the extra ones.
  int decode(BitReader& in, Alphabet alphabet) const
  {
    const std::uint32_t found = table[in.peek(kTableBits)];
    if (found != 0)
    {
      in.drop(found & 0xFFu);
      return static_cast<int>(found >> 8);
    }
    unsigned used = 0;
    const int symbol = decodeLong(in.peekAll(), used);
    if (symbol >= 0)
      in.drop(used + ExtraBits(alphabet, static_cast<unsigned>(symbol)));
    return symbol;
  }

private:
  unsigned short counts[kMaxCodeBits + 1];
  unsigned short sorted[288];
  std::uint32_t table[1u << kTableBits];
};

// Walks the codes of one compressed block up to its end code. The reader is
// a copy of the caller's, so that its state stays in registers.
bool SkipCodes(BitReader& reader, const HuffmanCode& lengths, const HuffmanCode& distances)
{
  BitReader in = reader;
  bool ended = false;
  for (;;)
  {
    // Past the end every code is read from zeros, which may well never
    // give the end code. A length, its extra bits, a distance and its extra
    // bits take at most 48 bits.
    if (!in.refillInside())
    {
      in.refillAtEnd();
      if (in.overrun())
        break;
    }
    const int symbol = lengths.decode(in, Alphabet::kLengths);
    if (symbol < 256)
    {
      if (symbol < 0)
        break;
      continue;
    }
    if (symbol == 256)
    {
      ended = true;
      break;
    }
    if (symbol > 285)
      break;
    const int distance = distances.decode(in, Alphabet::kDistances);
    if (distance < 0 || distance >= 30)
      break;
  }
  reader = in;
  return ended && !reader.overrun();
}

bool FixedCodes(HuffmanCode& lengths, HuffmanCode& distances)
{
  unsigned char bits[288];
  std::memset(bits, 8, 144);
  std::memset(bits + 144, 9, 112);
  std::memset(bits + 256, 7, 24);
  std::memset(bits + 280, 8, 8);
  unsigned char distanceBits[30];
  std::memset(distanceBits, 5, sizeof distanceBits);
  return lengths.build(bits, 288, Alphabet::kLengths) && distances.build(distanceBits, 30, Alphabet::kDistances);
}

// Reads the code lengths of a dynamic block's header and builds its codes.
bool DynamicCodes(BitReader& in, HuffmanCode& lengths, HuffmanCode& distances)
{
  static const unsigned char kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  in.refill();
  const unsigned literalCount = in.take(5) + 257;
  const unsigned distanceCount = in.take(5) + 1;
  const unsigned lengthCodeCount = in.take(4) + 4;
  if (literalCount > 286 || distanceCount > 30)
    return false;
  unsigned char codeLengths[19] = {};
  for (unsigned i = 0; i < lengthCodeCount; ++i)
  {
    in.refill();
    codeLengths[kOrder[i]] = static_cast<unsigned char>(in.take(3));
  }
  HuffmanCode lengthCode;
  if (!lengthCode.build(codeLengths, 19, Alphabet::kCodeLengths))
    return false;
  unsigned char bits[286 + 30] = {};
  const unsigned total = literalCount + distanceCount;
  for (unsigned i = 0; i < total;)
  {
    in.refill();
    const int symbol = lengthCode.decode(in, Alphabet::kCodeLengths);
    if (symbol < 0)
      return false;
    if (symbol < 16)
    {
      bits[i++] = static_cast<unsigned char>(symbol);
      continue;
    }
    unsigned char value = 0;
    unsigned repeat;
    if (symbol == 16)
    {
      if (i == 0)
        return false;
      value = bits[i - 1];
      repeat = 3 + in.take(2);
    }
    else if (symbol == 17)
      repeat = 3 + in.take(3);
    else
      repeat = 11 + in.take(7);
    if (i + repeat > total)
      return false;
    std::memset(bits + i, value, repeat);
    i += repeat;
  }
  if (bits[256] == 0 || in.overrun())
    return false; // a block without an end code
  return lengths.build(bits, literalCount, Alphabet::kLengths) &&
         distances.build(bits + literalCount, distanceCount, Alphabet::kDistances);
}
} // namespace

bool FindLastBlock(const unsigned char* data, size_t size, std::uint64_t& lastBlockBit, std::uint64_t& endBit)
{
  BitReader in(data, size);
  in.refill();
  // Two codes of the size of a block's codes: about 5 KB, on the heap.
  struct Codes
  {
    HuffmanCode lengths;
    HuffmanCode distances;
  };
  std::unique_ptr<Codes> codes(new Codes);
  for (;;)
  {
    in.refill();
    const std::uint64_t start = in.position();
    const bool last = in.take(1) != 0;
    const unsigned type = in.take(2);
    if (type == 0)
    {
      // Stored: the rest of the byte, then the length and its complement.
      in.drop(static_cast<unsigned>((8 - (in.position() & 7)) & 7));
      const unsigned length = in.take(16);
      const unsigned complement = in.take(16);
      if (in.overrun() || (length ^ 0xFFFFu) != complement)
        return false;
      const std::uint64_t after = in.position() + std::uint64_t(length) * 8;
      if (after > std::uint64_t(size) * 8)
        return false;
      in.seek(after);
    }
    else if (type == 1)
    {
      if (!FixedCodes(codes->lengths, codes->distances) || !SkipCodes(in, codes->lengths, codes->distances))
        return false;
    }
    else if (type == 2)
    {
      if (!DynamicCodes(in, codes->lengths, codes->distances) || !SkipCodes(in, codes->lengths, codes->distances))
        return false;
    }
    else
      return false;
    if (last)
    {
      lastBlockBit = start;
      endBit = in.position();
      return true;
    }
  }
}

bool EndWithSyncFlush(unsigned char* data, size_t& size)
{
  std::uint64_t lastBlock = 0, end = 0;
  if (!FindLastBlock(data, size, lastBlock, end))
    return false;
  // The last block is no longer the last: its first bit says so.
  data[lastBlock >> 3] &= static_cast<unsigned char>(~(1u << (lastBlock & 7)));
  // Then an empty stored block: three zero bits, zeros to the byte's end,
  // and the length 0 with its complement.
  const size_t endByte = static_cast<size_t>(end >> 3);
  const unsigned used = static_cast<unsigned>(end & 7);
  if (used != 0)
    data[endByte] &= static_cast<unsigned char>((1u << used) - 1);
  else
    data[endByte] = 0;
  const size_t flushed = static_cast<size_t>((end + 3 + 7) >> 3);
  if (flushed > endByte + 1)
    data[endByte + 1] = 0;
  const unsigned char emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(data + flushed, emptyStored, 4);
  size = flushed + 4;
  return true;
}
} // namespace pdfdeflate

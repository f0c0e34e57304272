#include "dwg/DwgCompression.h"

#include <algorithm>
#include <cstring>

#include "OdError.h"

namespace {

[[noreturn]] void fail(const char* what)
{
  throw OdError(eDwgObjectImproperlyRead, OdString(what));
}

// The input cursor both decompressors share: every byte read is checked.
class Input
{
public:
  Input(const OdUInt8* data, std::size_t size) : m_data(data), m_size(size) {}
  bool atEnd() const { return m_pos >= m_size; }
  std::size_t remaining() const { return m_size - m_pos; }
  std::size_t position() const { return m_pos; }
  OdUInt8 next()
  {
    if (m_pos >= m_size)
      fail("compressed DWG page ends inside an instruction");
    return m_data[m_pos++];
  }
  const OdUInt8* take(std::size_t n)
  {
    if (n > m_size - m_pos)
      fail("compressed DWG page ends inside a literal run");
    const OdUInt8* p = m_data + m_pos;
    m_pos += n;
    return p;
  }

private:
  const OdUInt8* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

class Output
{
public:
  Output(OdUInt8* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t position() const { return m_pos; }
  void literal(const OdUInt8* src, std::size_t n)
  {
    if (n > m_size - m_pos)
      fail("compressed DWG page expands beyond its stated size");
    dwgCopyBytes(m_data + m_pos, src, n);
    m_pos += n;
  }
  // Back-references may overlap their own output (a run): the bytes repeat
  // with the period of the distance. They are copied in whole periods, each
  // copy twice as long as the one before, so that a long run of a short
  // pattern (pages of zeros) costs a few block copies, not one a byte.
  void copy(std::size_t distance, std::size_t n)
  {
    if (distance == 0 || distance > m_pos)
      fail("compressed DWG page refers before its start");
    if (n > m_size - m_pos)
      fail("compressed DWG page expands beyond its stated size");
    const OdUInt8* from = m_data + m_pos - distance;
    OdUInt8* to = m_data + m_pos;
    // `done` stays a multiple of the period until the last piece, and the
    // source of each piece ends where its destination starts.
    std::size_t done = 0;
    while (done < n)
    {
      const std::size_t piece = std::min(n - done, done + distance);
      dwgCopyBytes(to + done, from, piece);
      done += piece;
    }
    m_pos += n;
  }
  OdUInt8* at() { return m_data + m_pos; }
  std::size_t room() const { return m_size - m_pos; }
  void advance(std::size_t n) { m_pos += n; }

private:
  OdUInt8* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// A zero byte extends a length by 255 for as long as zeros follow; the first
// non-zero byte ends it.
std::size_t longLength(Input& in)
{
  std::size_t value = 0;
  OdUInt8 b = in.next();
  while (b == 0)
  {
    value += 0xFF;
    b = in.next();
  }
  return value + b;
}

std::size_t literalLength2004(Input& in, OdUInt8 opcode)
{
  std::size_t length = opcode & 0x0F;
  if (length == 0)
    length = 0x0F + longLength(in);
  return length + 3;
}

} // namespace

std::size_t dwgDecompressR2004(const OdUInt8* input, std::size_t inputSize, OdUInt8* output,
                               std::size_t outputSize)
{
  Input in(input, inputSize);
  Output out(output, outputSize);
  OdUInt8 opcode = in.next();
  if ((opcode & 0xF0) == 0)
  {
    const std::size_t n = literalLength2004(in, opcode);
    out.literal(in.take(n), n);
    opcode = in.next();
  }
  while (opcode != 0x11)
  {
    std::size_t count = 0;
    std::size_t distance = 0;
    std::size_t literals = 0;
    if (opcode >= 0x40)
    {
      count = ((opcode & 0xF0) >> 4) - 1;
      const OdUInt8 b = in.next();
      distance = (std::size_t(b) << 2) | ((opcode & 0x0C) >> 2);
      literals = opcode & 0x03;
    }
    else if (opcode >= 0x20)
    {
      count = opcode == 0x20 ? longLength(in) + 0x21 : opcode - 0x1E;
      const OdUInt8 b1 = in.next();
      const OdUInt8 b2 = in.next();
      distance = (b1 >> 2) | (std::size_t(b2) << 6);
      literals = b1 & 0x03;
    }
    else if (opcode >= 0x10)
    {
      count = opcode & 0x07;
      count = count == 0 ? longLength(in) + 9 : count + 2;
      const OdUInt8 b1 = in.next();
      const OdUInt8 b2 = in.next();
      distance = ((b1 >> 2) | (std::size_t(b2) << 6)) + ((std::size_t(opcode) & 0x08) << 11) + 0x3FFF;
      literals = b1 & 0x03;
    }
    else
    {
      fail("compressed DWG page holds a literal run where a copy belongs");
    }
    out.copy(distance + 1, count);
    if (literals == 0)
    {
      opcode = in.next();
      if ((opcode & 0xF0) == 0)
      {
        const std::size_t n = literalLength2004(in, opcode);
        out.literal(in.take(n), n);
        opcode = in.next();
      }
    }
    else
    {
      out.literal(in.take(literals), literals);
      opcode = in.next();
    }
  }
  return out.position();
}

namespace {

// 2007 literal runs are stored in groups of 32 bytes and a shorter last
// group. Each group is cut into chunks of 8, 4 and 1 bytes that are written
// in reverse order; how a group of each length is cut is fixed by the
// format (found by matching known texts of the test drawings):
// kLiteralChunks[n] lists the chunks of a group of n bytes in stored order.
const char* const kLiteralChunks[33] = {
  "",         "1",        "11",      "111",     "4",       "41",      "141",     "1411",
  "8",        "81",       "181",     "1811",    "84",      "841",     "1841",    "18411",
  "88",       "818",      "1881",    "88111",   "884",     "8841",    "88411",   "884111",
  "888",      "8818",     "88181",   "881811",  "8884",    "88841",   "888411",  "1188841",
  "8888"};

void unscrambleGroup(const OdUInt8* src, OdUInt8* dst, std::size_t n)
{
  std::size_t starts[32];
  std::size_t sizes[32];
  std::size_t count = 0;
  std::size_t at = 0;
  for (const char* p = kLiteralChunks[n]; *p; ++p)
  {
    starts[count] = at;
    sizes[count] = static_cast<std::size_t>(*p - '0');
    at += sizes[count];
    ++count;
  }
  std::size_t out = 0;
  while (count-- > 0)
  {
    std::memcpy(dst + out, src + starts[count], sizes[count]);
    out += sizes[count];
  }
}

void reversedCopy(const OdUInt8* src, OdUInt8* dst, std::size_t n)
{
  while (n >= 32)
  {
    unscrambleGroup(src, dst, 32);
    src += 32;
    dst += 32;
    n -= 32;
  }
  unscrambleGroup(src, dst, n);
}

std::size_t literalLength2007(Input& in, OdUInt8 opcode)
{
  std::size_t length = std::size_t(opcode) + 8;
  if (length == 0x17)
  {
    std::size_t n = in.next();
    length += n;
    if (n == 0xFF)
    {
      do
      {
        n = in.next();
        n |= std::size_t(in.next()) << 8;
        length += n;
      } while (n == 0xFFFF);
    }
  }
  return length;
}

void instruction2007(Input& in, OdUInt8& opcode, std::size_t& distance, std::size_t& length)
{
  switch (opcode >> 4)
  {
  case 0:
  {
    length = (opcode & 0x0F) + 0x13;
    distance = in.next();
    opcode = in.next();
    length += (opcode >> 3) & 0x10;
    distance += ((std::size_t(opcode) & 0x78) << 5) + 1;
    break;
  }
  case 1:
  {
    length = (opcode & 0x0F) + 3;
    distance = in.next();
    opcode = in.next();
    distance += ((std::size_t(opcode) & 0xF8) << 5) + 1;
    break;
  }
  case 2:
  {
    distance = in.next();
    distance |= std::size_t(in.next()) << 8;
    length = opcode & 7;
    if ((opcode & 8) == 0)
    {
      opcode = in.next();
      length += opcode & 0xF8;
    }
    else
    {
      ++distance;
      length += std::size_t(in.next()) << 3;
      opcode = in.next();
      length += ((std::size_t(opcode) & 0xF8) << 8) + 0x100;
    }
    break;
  }
  default:
  {
    length = opcode >> 4;
    distance = opcode & 0x0F;
    opcode = in.next();
    distance += ((std::size_t(opcode) & 0xF8) << 1) + 1;
    break;
  }
  }
}

} // namespace

std::size_t dwgDecompressR2007(const OdUInt8* input, std::size_t inputSize, OdUInt8* output,
                               std::size_t outputSize)
{
  Input in(input, inputSize);
  Output out(output, outputSize);
  std::size_t length = 0;
  std::size_t distance = 0;
  OdUInt8 opcode = in.next();
  if ((opcode & 0xF0) == 0x20)
  {
    in.take(2);
    length = in.next() & 0x07;
  }
  while (!in.atEnd())
  {
    if (length == 0)
      length = literalLength2007(in, opcode);
    const OdUInt8* src = in.take(length);
    if (length > out.room())
      fail("compressed DWG page expands beyond its stated size");
    reversedCopy(src, out.at(), length);
    out.advance(length);
    if (in.atEnd())
      break;
    length = 0;
    opcode = in.next();
    instruction2007(in, opcode, distance, length);
    for (;;)
    {
      out.copy(distance, length);
      length = opcode & 0x07;
      if (length != 0 || in.atEnd())
        break;
      opcode = in.next();
      if ((opcode >> 4) == 0)
        break;
      if ((opcode >> 4) == 0x0F)
        opcode &= 0x0F;
      instruction2007(in, opcode, distance, length);
    }
  }
  return out.position();
}

std::vector<OdUInt8> dwgDeinterleaveR2007(const OdUInt8* input, std::size_t inputSize,
                                          std::size_t blockCount, std::size_t dataPerBlock)
{
  if (dataPerBlock > 255 || blockCount == 0 || blockCount > inputSize / 255)
    fail("DWG page too short for its Reed-Solomon blocks");
  std::vector<OdUInt8> data(blockCount * dataPerBlock);
  for (std::size_t block = 0; block < blockCount; ++block)
    for (std::size_t i = 0; i < dataPerBlock; ++i)
      data[block * dataPerBlock + i] = input[i * blockCount + block];
  return data;
}

OdUInt32 dwgPageChecksum(OdUInt32 seed, const OdUInt8* data, std::size_t size)
{
  OdUInt32 sum1 = seed & 0xFFFF;
  OdUInt32 sum2 = seed >> 16;
  while (size != 0)
  {
    const std::size_t chunk = size < 0x15B0 ? size : 0x15B0;
    size -= chunk;
    for (std::size_t i = 0; i < chunk; ++i)
    {
      sum1 += *data++;
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

namespace {

// The reflected CRC-16 with polynomial 0xA001 ("CRC-16/ARC" family) of
// each byte value: a byte then costs one look-up instead of eight shifts,
// and every object of a drawing and every section is checked.
struct Crc16Table
{
  OdUInt16 of[256];
  constexpr Crc16Table() : of()
  {
    for (int n = 0; n < 256; ++n)
    {
      OdUInt16 crc = static_cast<OdUInt16>(n);
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? static_cast<OdUInt16>((crc >> 1) ^ 0xA001) : static_cast<OdUInt16>(crc >> 1);
      of[n] = crc;
    }
  }
};
constexpr Crc16Table kCrc16;

} // namespace

OdUInt16 dwgCrc16(OdUInt16 seed, const OdUInt8* data, std::size_t size)
{
  OdUInt16 crc = seed;
  for (std::size_t i = 0; i < size; ++i)
    crc = static_cast<OdUInt16>((crc >> 8) ^ kCrc16.of[(crc ^ data[i]) & 0xFF]);
  return crc;
}

namespace {

// Writes the instructions of the 2004 form. A copy's instruction holds the
// count of up to three literals that follow it, so each copy is kept back
// until the literals after it are known.
class Compressor
{
public:
  explicit Compressor(std::vector<OdUInt8>& out) : m_out(out) {}

  // Literals before the first copy (at least 4) or after a copy.
  void literals(const OdUInt8* data, std::size_t n)
  {
    if (n == 0)
      return;
    if (m_hasCopy && n <= 3)
    {
      flushCopy(n);
      m_out.insert(m_out.end(), data, data + n);
      return;
    }
    flushCopy(0);
    // A run of n >= 4: its length less 3 in the opcode, or 0 and the rest
    // in the long form.
    const std::size_t value = n - 3;
    if (value <= 0x0F)
      m_out.push_back(static_cast<OdUInt8>(value));
    else
    {
      m_out.push_back(0);
      longLength(value - 0x0F);
    }
    m_out.insert(m_out.end(), data, data + n);
  }

  // A copy of `count` bytes from `back` bytes before (count >= 3; 4 or
  // more beyond 0x4000, where a 3-byte copy would read as the end mark).
  void copy(std::size_t back, std::size_t count)
  {
    flushCopy(0);
    m_pending.clear();
    const std::size_t distance = back - 1;
    if (count <= 14 && distance <= 0x3FF)
    {
      m_pending.push_back(static_cast<OdUInt8>(((count + 1) << 4) | ((distance & 3) << 2)));
      m_pending.push_back(static_cast<OdUInt8>(distance >> 2));
      m_literalsAt = 0;
    }
    else if (distance <= 0x3FFF)
    {
      if (count <= 0x21)
        m_pending.push_back(static_cast<OdUInt8>(count + 0x1E));
      else
      {
        m_pending.push_back(0x20);
        pendingLongLength(count - 0x21);
      }
      m_literalsAt = m_pending.size();
      m_pending.push_back(static_cast<OdUInt8>((distance & 0x3F) << 2));
      m_pending.push_back(static_cast<OdUInt8>(distance >> 6));
    }
    else
    {
      const std::size_t far = distance - 0x3FFF;
      const OdUInt8 high = static_cast<OdUInt8>((far >> 14) & 1) << 3;
      if (count <= 9)
        m_pending.push_back(static_cast<OdUInt8>(0x10 | high | (count - 2)));
      else
      {
        m_pending.push_back(static_cast<OdUInt8>(0x10 | high));
        pendingLongLength(count - 9);
      }
      m_literalsAt = m_pending.size();
      m_pending.push_back(static_cast<OdUInt8>((far & 0x3F) << 2));
      m_pending.push_back(static_cast<OdUInt8>((far >> 6) & 0xFF));
    }
    m_hasCopy = true;
  }

  void end()
  {
    flushCopy(0);
    m_out.push_back(0x11);
  }

private:
  // A length in the long form: zeros for each 255, then the rest (1..255).
  static void appendLongLength(std::vector<OdUInt8>& out, std::size_t value)
  {
    while (value > 0xFF)
    {
      out.push_back(0);
      value -= 0xFF;
    }
    out.push_back(static_cast<OdUInt8>(value));
  }
  void longLength(std::size_t value) { appendLongLength(m_out, value); }
  void pendingLongLength(std::size_t value) { appendLongLength(m_pending, value); }

  void flushCopy(std::size_t literalCount)
  {
    if (!m_hasCopy)
      return;
    m_pending[m_literalsAt] |= static_cast<OdUInt8>(literalCount);
    m_out.insert(m_out.end(), m_pending.begin(), m_pending.end());
    m_hasCopy = false;
  }

  std::vector<OdUInt8>& m_out;
  std::vector<OdUInt8> m_pending;
  std::size_t m_literalsAt = 0;                   // the byte of the copy that counts its literals
  bool m_hasCopy = false;
};

} // namespace

std::vector<OdUInt8> dwgCompressR2004(const OdUInt8* input, std::size_t inputSize)
{
  if (inputSize > 0 && inputSize < 4)
    throw OdError(eInvalidInput, OdString("a DWG page of 1 to 3 bytes cannot be compressed"));
  std::vector<OdUInt8> out;
  out.reserve(inputSize / 2 + 16);
  Compressor c(out);
  // Matches are found through chains of earlier places with the same three
  // bytes; a bounded walk keeps saving linear in the page's size.
  const std::size_t kHashBits = 14;
  const int kMaxChain = 8;
  const std::size_t kMaxBack = 0x3FFF + 0x7FFF;   // what the far form reaches
  const std::size_t kMaxCount = 0xFFFF;
  std::vector<std::int32_t> head(std::size_t(1) << kHashBits, -1);
  std::vector<std::int32_t> previous(inputSize, -1);
  auto hashAt = [&](std::size_t i) {
    const OdUInt32 v = input[i] | (OdUInt32(input[i + 1]) << 8) | (OdUInt32(input[i + 2]) << 16);
    return static_cast<std::size_t>((v * 2654435761u) >> (32 - kHashBits));
  };
  auto insert = [&](std::size_t i) {
    if (i + 3 > inputSize)
      return;
    const std::size_t h = hashAt(i);
    previous[i] = head[h];
    head[h] = static_cast<std::int32_t>(i);
  };
  std::size_t literalStart = 0;
  std::size_t i = 0;
  while (i + 3 <= inputSize)
  {
    std::size_t bestCount = 0, bestBack = 0;
    // The first run of literals is at least 4 bytes long: no copy before.
    if (i >= 4 || literalStart != 0)
    {
      const std::size_t limit = std::min(kMaxCount, inputSize - i);
      std::int32_t candidate = head[hashAt(i)];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain)
      {
        const std::size_t from = static_cast<std::size_t>(candidate);
        const std::size_t back = i - from;
        if (back > kMaxBack)
          break;
        std::size_t n = 0;
        while (n < limit && input[from + n] == input[i + n])
          ++n;
        const std::size_t needed = back > 0x4000 ? 4 : 3;
        if (n >= needed && n > bestCount)
        {
          bestCount = n;
          bestBack = back;
          if (n == limit)
            break;
        }
        candidate = previous[from];
      }
    }
    if (bestCount == 0)
    {
      insert(i);
      ++i;
      continue;
    }
    c.literals(input + literalStart, i - literalStart);
    c.copy(bestBack, bestCount);
    for (std::size_t k = 0; k < bestCount; ++k)
      insert(i + k);
    i += bestCount;
    literalStart = i;
  }
  c.literals(input + literalStart, inputSize - literalStart);
  c.end();
  return out;
}

// The piece-wise deflater must give one zlib stream that inflates, in one
// go and with its adler32 checked, to exactly the data, whatever the piece
// boundaries, the thread count and the kind of data.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PieceDeflate.h"

namespace
{
std::string Deflated(const std::string& data, int level, size_t pieceSize, unsigned threads, bool& ok)
{
  std::string out;
  ok = pdfdeflate::DeflateInPieces(reinterpret_cast<const unsigned char*>(data.data()), data.size(), level, pieceSize,
                                   threads, [&out](const unsigned char* bytes, size_t size) {
                                     out.append(reinterpret_cast<const char*>(bytes), size);
                                     return true;
                                   });
  return out;
}

// Inflates with the zlib reader; "!" and the status when the stream is not
// one complete, checked zlib stream.
std::string Inflated(const std::string& stream, size_t expected)
{
  std::string out(expected + 64, '\0');
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return "!init";
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&zs, Z_FINISH);
  const size_t produced = zs.total_out;
  const uInt left = zs.avail_in;
  inflateEnd(&zs);
  if (status != Z_STREAM_END)
    return "!" + std::to_string(status);
  if (left != 0)
    return "!trailing";
  out.resize(produced);
  return out;
}

// Content-stream-like text (numbers and operators), with many repeats
// reaching across piece boundaries.
std::string PageLikeText(size_t size)
{
  std::string s;
  std::uint64_t state = 7;
  while (s.size() < size)
  {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    s += std::to_string(state >> 54) + "." + std::to_string((state >> 40) & 0xFF) + " " +
         std::to_string((state >> 20) & 0x3FF) + " m " + std::to_string(state & 0x3FF) + " 12.5 l S\n";
  }
  s.resize(size);
  return s;
}

// Where zlib's own reader, stopping at every block boundary, finds the last
// block of a raw deflate stream to begin and to end, in bits; false when it
// does not read it as one whole stream.
bool ZlibLastBlock(const std::string& raw, std::uint64_t& lastBlock, std::uint64_t& end)
{
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK)
    return false;
  std::string out(1 << 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  zs.avail_in = static_cast<uInt>(raw.size());
  lastBlock = 0; // the first block begins at the first bit
  bool found = false;
  for (;;)
  {
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&zs, Z_BLOCK);
    if (status != Z_OK && status != Z_BUF_ERROR)
      break;
    if ((zs.data_type & 128) != 0)
    {
      // At a block boundary: the bits taken, less those not used yet.
      const std::uint64_t at = std::uint64_t(zs.total_in) * 8 - (zs.data_type & 63);
      if ((zs.data_type & 64) != 0)
      {
        end = at;
        found = true;
        break;
      }
      lastBlock = at;
    }
    else if (status == Z_BUF_ERROR && zs.avail_in == 0)
      break;
  }
  inflateEnd(&zs);
  return found;
}

// A piece as libdeflate deflates it on its own; every piece but the last
// then ends as a sync flush ends: the last block's first bit cleared, and
// the three bits, the zeros to the byte's end and the 00 00 FF FF of an
// empty stored block behind its end. "!" when something failed.
std::string ReferencePiece(const std::string& data, size_t offset, size_t size, int level, bool last)
{
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (!compressor)
    return "!";
  std::string piece(libdeflate_deflate_compress_bound(compressor, size), '\0');
  const char nothing = 0;
  const size_t made = libdeflate_deflate_compress(compressor, size > 0 ? data.data() + offset : &nothing, size,
                                                  &piece[0], piece.size());
  libdeflate_free_compressor(compressor);
  if (made == 0)
    return "!";
  piece.resize(made);
  if (last)
    return piece;
  std::uint64_t lastBlock = 0, end = 0;
  if (!ZlibLastBlock(piece, lastBlock, end))
    return "!";
  piece[lastBlock / 8] = static_cast<char>(piece[lastBlock / 8] & ~(1 << (lastBlock % 8)));
  std::string bits = piece.substr(0, end / 8);
  if (end % 8 != 0)
    bits += static_cast<char>(piece[end / 8] & ((1 << (end % 8)) - 1));
  if (end % 8 > 5)
    bits += '\0'; // the three bits reach into the next byte
  if (end % 8 == 0)
    bits += '\0';
  return bits + std::string("\0\0\xFF\xFF", 4);
}

// The stream made the plain way, for comparison: every piece deflated on its
// own (see ReferencePiece), behind the zlib header zlib writes for the level
// and before the adler32 of the whole data. "!" when something failed.
std::string ReferencePieces(const std::string& data, int level, const std::vector<size_t>& sizes);

std::string ReferencePieces(const std::string& data, int level, size_t pieceSize)
{
  std::vector<size_t> sizes;
  for (size_t offset = 0; offset < data.size() || sizes.empty(); offset += pieceSize)
    sizes.push_back(std::min(pieceSize, data.size() - offset));
  return ReferencePieces(data, level, sizes);
}

// The same with pieces of the given sizes, in order (they add up to the data).
std::string ReferencePieces(const std::string& data, int level, const std::vector<size_t>& sizes)
{
  z_stream probe{};
  if (deflateInit(&probe, level) != Z_OK)
    return "!";
  std::string out(2, '\0');
  probe.next_in = nullptr;
  probe.avail_in = 0;
  probe.next_out = reinterpret_cast<Bytef*>(&out[0]);
  probe.avail_out = 2;
  deflate(&probe, Z_NO_FLUSH); // writes the two header bytes only
  deflateEnd(&probe);
  if (probe.total_out != 2)
    return "!";
  size_t offset = 0;
  for (size_t index = 0; index < sizes.size(); ++index)
  {
    const size_t size = sizes[index];
    if (offset + size > data.size())
      return "!";
    const std::string piece = ReferencePiece(data, offset, size, level, index + 1 == sizes.size());
    if (piece == "!")
      return "!";
    out += piece;
    offset += size;
  }
  if (offset != data.size())
    return "!";
  const uLong adler =
    adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

std::string RandomBytes(size_t size)
{
  std::string s(size, '\0');
  std::uint64_t state = 99;
  for (char& c : s)
  {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    c = static_cast<char>(state >> 56);
  }
  return s;
}
} // namespace

TEST(PieceDeflateTest, JoinedPiecesInflateToTheDataInOneStream)
{
  struct Case
  {
    const char* what;
    std::string data;
    size_t pieceSize;
    unsigned threads;
    int level;
  };
  const std::string text = PageLikeText(300000);
  const Case cases[] = {
    {"many pieces, more than the threads", text, 10000, 4, 4},
    {"pieces smaller than the window", text, 1000, 3, 4},
    {"one piece", text, 1u << 20, 8, 4},
    {"data an exact number of pieces", text.substr(0, 200000), 50000, 2, 4},
    {"last piece one byte", text.substr(0, 100001), 50000, 8, 4},
    {"one thread", text, 30000, 1, 4},
    {"incompressible bytes", RandomBytes(200000), 40000, 4, 4},
    {"fastest level", text, 40000, 4, 1},
    {"best level", text, 40000, 4, 9},
    {"no compression", text.substr(0, 50000), 20000, 2, 0},
    {"empty", std::string(), 1000, 4, 4},
  };
  for (const Case& c : cases)
  {
    bool ok = false;
    const std::string stream = Deflated(c.data, c.level, c.pieceSize, c.threads, ok);
    ASSERT_TRUE(ok) << c.what;
    ASSERT_GE(stream.size(), 6u) << c.what;
    // The header is the one deflate itself writes for the level.
    EXPECT_EQ(0, ((static_cast<unsigned char>(stream[0]) << 8) | static_cast<unsigned char>(stream[1])) % 31) << c.what;
    EXPECT_EQ(Inflated(stream, c.data.size()), c.data) << c.what;
  }
}

TEST(PieceDeflateTest, PiecesCostLittleSizeAgainstOneDeflate)
{
  const std::string text = PageLikeText(2000000);
  bool ok = false;
  const std::string pieces = Deflated(text, 4, 512 * 1024, 4, ok);
  ASSERT_TRUE(ok);
  uLongf whole = compressBound(static_cast<uLong>(text.size()));
  std::vector<Bytef> buffer(whole);
  ASSERT_EQ(compress2(buffer.data(), &whole, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uLong>(text.size()), 4),
            Z_OK);
  EXPECT_LT(double(pieces.size()), double(whole) * 1.01);
}

TEST(PieceDeflateTest, RefusalsAndBadLevelsAreReported)
{
  const std::string text = PageLikeText(100000);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  int calls = 0;
  // A sink that refuses the second write stops the work and is called no more.
  EXPECT_FALSE(pdfdeflate::DeflateInPieces(bytes, text.size(), 4, 10000, 4, [&calls](const unsigned char*, size_t) {
    return ++calls < 2;
  }));
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_FALSE(pdfdeflate::DeflateInPieces(bytes, text.size(), 12, 10000, 4, [&calls](const unsigned char*, size_t) {
    ++calls;
    return true;
  }));
  EXPECT_EQ(calls, 0);
  EXPECT_GE(pdfdeflate::DefaultThreads(), 1u);
  EXPECT_LE(pdfdeflate::DefaultThreads(), pdfdeflate::kMaxThreads);
}

namespace
{
// The stream of data handed to a StreamDeflater in parts of the given sizes
// (cycled), the rest given to finish.
std::string StreamDeflated(const std::string& data, int level, size_t pieceSize, unsigned threads,
                           const std::vector<size_t>& parts, bool& ok)
{
  pdfdeflate::StreamDeflater deflater(level, pieceSize, threads);
  size_t at = 0;
  for (size_t i = 0; !parts.empty() && at + parts[i % parts.size()] < data.size(); ++i)
  {
    deflater.add(data.data() + at, parts[i % parts.size()]);
    at += parts[i % parts.size()];
  }
  std::string out;
  ok = deflater.finish(data.data() + at, data.size() - at, [&out](const unsigned char* bytes, size_t size) {
    out.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  });
  return out;
}
} // namespace

TEST(PieceDeflateTest, StreamedDataGivesTheStreamOfTheWholeData)
{
  struct Case
  {
    const char* what;
    size_t size;
    size_t pieceSize;
    unsigned threads;
    std::vector<size_t> parts;
  };
  const std::string text = PageLikeText(400000);
  const Case cases[] = {
    {"all at the end", 300000, 10000, 4, {}},
    {"parts of whole pieces", 300000, 10000, 4, {20000}},
    {"parts across piece ends", 300000, 10000, 4, {7777, 1, 15000}},
    {"an exact number of pieces", 200000, 50000, 3, {50000}},
    {"one byte past the pieces", 200001, 50000, 8, {50000}},
    {"parts of one byte", 5000, 1000, 2, {1}},
    {"more pieces than threads can hold", 400000, 1000, 2, {3000}},
    {"one thread", 300000, 30000, 1, {12345}},
    {"empty", 0, 1000, 4, {100}},
  };
  for (const Case& c : cases)
  {
    const std::string data = text.substr(0, c.size);
    bool ok = false;
    const std::string streamed = StreamDeflated(data, 4, c.pieceSize, c.threads, c.parts, ok);
    ASSERT_TRUE(ok) << c.what;
    bool wholeOk = false;
    EXPECT_EQ(streamed, Deflated(data, 4, c.pieceSize, c.threads, wholeOk)) << c.what;
    EXPECT_TRUE(wholeOk) << c.what;
    EXPECT_EQ(Inflated(streamed, data.size()), data) << c.what;
  }
}

TEST(PieceDeflateTest, StreamRefusalsAreReported)
{
  const std::string text = PageLikeText(100000);
  bool ok = true;
  StreamDeflated(text, 12, 10000, 4, {25000}, ok);
  EXPECT_FALSE(ok) << "a bad level";

  pdfdeflate::StreamDeflater deflater(4, 10000, 4);
  deflater.add(text.data(), 50000);
  int calls = 0;
  EXPECT_FALSE(deflater.finish(text.data() + 50000, 50000, [&calls](const unsigned char*, size_t) {
    return ++calls < 2;
  }));
  EXPECT_EQ(calls, 2) << "a sink that refuses is called no more";
  EXPECT_FALSE(deflater.finish(nullptr, 0, [](const unsigned char*, size_t) { return true; }))
    << "a second finish";
}

// Each thread keeps one compressor for all the pieces it takes: the bytes
// are still those of a fresh compressor per piece, made one after another,
// for pieces of every kind, whole or streamed, at every level.
TEST(PieceDeflateTest, ThreadsReusingTheirStateWriteThePlainStream)
{
  struct Case
  {
    const char* what;
    std::string data;
    size_t pieceSize;
    unsigned threads;
    int level;
  };
  const std::string text = PageLikeText(600000);
  std::string mixed = text.substr(0, 150000) + RandomBytes(100000) + text.substr(150000, 150000);
  const Case cases[] = {
    {"many pieces per thread", text, 20000, 3, 4},
    {"one thread for all", text, 50000, 1, 4},
    {"incompressible between text", mixed, 30000, 2, 4},
    {"fastest level", text, 40000, 4, 1},
    {"best level", text.substr(0, 200000), 40000, 4, 9},
    {"stored", text.substr(0, 100000), 30000, 2, 0},
  };
  for (const Case& c : cases)
  {
    const std::string reference = ReferencePieces(c.data, c.level, c.pieceSize);
    ASSERT_NE(reference, "!") << c.what;
    bool ok = false;
    EXPECT_EQ(Deflated(c.data, c.level, c.pieceSize, c.threads, ok), reference) << c.what;
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(StreamDeflated(c.data, c.level, c.pieceSize, c.threads, {7000, 65000}, ok), reference) << c.what;
    EXPECT_TRUE(ok) << c.what;
  }
}

namespace
{
// Packed bytes of the tests: pairs of a character and a count, expanded into
// that many of the character.
void ExpandRuns(const std::string& packed, std::string& text)
{
  for (size_t i = 0; i + 1 < packed.size(); i += 2)
    text.append(static_cast<unsigned char>(packed[i + 1]), packed[i]);
}

// Runs for size bytes of varied text (deflate finds matches in it, some
// reaching back into earlier parts).
std::string Runs(size_t size, std::uint64_t& state)
{
  std::string packed;
  size_t made = 0;
  while (made < size)
  {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const size_t count = std::min<size_t>(size - made, 1 + ((state >> 33) % 7));
    packed += static_cast<char>('a' + (state >> 59));
    packed += static_cast<char>(count);
    made += count;
  }
  return packed;
}
} // namespace

// Bytes made on the deflating threads from packed parts, after plain bytes
// or alone: one stream that inflates to the plain bytes and the expanded
// parts in order, byte for byte the stream of pieces cut where the parts
// meet (the plain bytes in whole pieces and the rest before the first part),
// also from parts of a few bytes.
TEST(PieceDeflateTest, PackedPartsAreExpandedInOrderIntoOneStream)
{
  struct Case
  {
    const char* what;
    size_t plain;
    size_t pieceSize;
    unsigned threads;
    std::vector<size_t> parts; // expanded sizes; the last is given to finishPacked
  };
  const Case cases[] = {
    {"parts alone", 0, 50000, 4, {100000, 80000, 120000, 1000}},
    {"after plain pieces and a rest", 70000, 30000, 3, {5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 40000, 3000}},
    {"after whole plain pieces", 60000, 30000, 2, {70000, 20000}},
    {"one thread", 45000, 20000, 1, {30000, 0, 50000, 0}},
    {"tiny parts, many threads", 1000, 20000, 8, {10, 300, 7, 20000, 1, 1, 5000, 2}},
    {"the last part empty", 0, 10000, 2, {40000, 0}},
  };
  const std::string text = PageLikeText(200000);
  for (const Case& c : cases)
  {
    std::uint64_t state = 77;
    const std::string plain = text.substr(0, c.plain);
    std::string whole = plain;
    std::vector<size_t> pieces;
    for (size_t offset = 0; offset < c.plain; offset += c.pieceSize)
      pieces.push_back(std::min(c.pieceSize, c.plain - offset));
    pdfdeflate::StreamDeflater deflater(2, c.pieceSize, c.threads);
    // The plain bytes in two parts, the second crossing a piece end.
    deflater.add(plain.data(), plain.size() / 3);
    deflater.add(plain.data() + plain.size() / 3, plain.size() - plain.size() / 3);
    std::string out;
    bool ok = false;
    for (size_t i = 0; i < c.parts.size(); ++i)
    {
      // The room of a part expanded before, as a page takes it, is empty.
      std::string packed = deflater.takeSpareText();
      EXPECT_TRUE(packed.empty()) << c.what;
      packed += Runs(c.parts[i], state);
      ExpandRuns(packed, whole);
      pieces.push_back(c.parts[i]);
      if (i + 1 < c.parts.size())
        deflater.addPacked(std::move(packed), ExpandRuns);
      else
        ok = deflater.finishPacked(std::move(packed), ExpandRuns, [&out](const unsigned char* bytes, size_t size) {
          out.append(reinterpret_cast<const char*>(bytes), size);
          return true;
        });
    }
    ASSERT_TRUE(ok) << c.what;
    EXPECT_EQ(Inflated(out, whole.size()), whole) << c.what;
    EXPECT_EQ(out, ReferencePieces(whole, 2, pieces)) << c.what;
  }
}

// Once packed parts were given, plain bytes are refused: finish() fails and
// add() leaves the stream as it was.
TEST(PieceDeflateTest, PlainBytesAfterPackedPartsAreRefused)
{
  std::uint64_t state = 5;
  std::string whole;
  pdfdeflate::StreamDeflater deflater(4, 10000, 2);
  std::string packed = Runs(30000, state);
  ExpandRuns(packed, whole);
  deflater.addPacked(std::move(packed), ExpandRuns);
  deflater.add("ignored", 7);
  std::string out;
  auto sink = [&out](const unsigned char* bytes, size_t size) {
    out.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  };
  EXPECT_FALSE(deflater.finish("x", 1, sink));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(deflater.finishPacked(std::string(), ExpandRuns, sink));
  EXPECT_EQ(Inflated(out, whole.size()), whole);
}

namespace
{
// Inflates a raw deflate stream; "!" when it is not one whole stream.
std::string InflatedRaw(const std::string& raw, size_t expected)
{
  std::string out(expected + 64, '\0');
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK)
    return "!";
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return status == Z_STREAM_END ? out : "!";
}
} // namespace

// The last block of libdeflate's streams, found where zlib's reader finds it,
// for stored, fixed and dynamic blocks, long matches and single bytes, at
// every level; the stream turned to go on takes one more block and inflates
// to the data.
TEST(PieceDeflateTest, TheLastBlockIsFoundWhereZlibFindsIt)
{
  const std::string text = PageLikeText(300000);
  const struct
  {
    const char* what;
    std::string data;
  } kinds[] = {
    {"empty", std::string()},
    {"one byte", "x"},
    {"a short text", "0 0 m 10 10 l S\n"},
    {"page text", text},
    {"incompressible", RandomBytes(100000)},
    {"long runs", std::string(70000, 'a') + std::string(70000, 'b') + text.substr(0, 3000)},
    {"text and noise", text.substr(0, 50000) + RandomBytes(40000) + text.substr(0, 50000)},
  };
  // An empty last block of fixed codes: the last bit, type 1, the end code.
  const std::string emptyLastBlock("\x03\x00", 2);
  for (const auto& kind : kinds)
    for (int level = 0; level <= 12; ++level)
    {
      const std::string piece = ReferencePiece(kind.data, 0, kind.data.size(), level, true);
      ASSERT_NE(piece, "!") << kind.what << " at " << level;
      std::uint64_t expectedStart = 0, expectedEnd = 0, start = 1, end = 1;
      ASSERT_TRUE(ZlibLastBlock(piece, expectedStart, expectedEnd)) << kind.what << " at " << level;
      const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
      ASSERT_TRUE(pdfdeflate::FindLastBlock(bytes, piece.size(), start, end)) << kind.what << " at " << level;
      EXPECT_EQ(start, expectedStart) << kind.what << " at " << level;
      EXPECT_EQ(end, expectedEnd) << kind.what << " at " << level;

      std::string goingOn = piece + std::string(5, '\x55');
      size_t size = piece.size();
      ASSERT_TRUE(pdfdeflate::EndWithSyncFlush(reinterpret_cast<unsigned char*>(&goingOn[0]), size));
      goingOn.resize(size);
      EXPECT_EQ(goingOn, ReferencePiece(kind.data, 0, kind.data.size(), level, false)) << kind.what << " at " << level;
      EXPECT_EQ(InflatedRaw(goingOn + emptyLastBlock, kind.data.size()), kind.data) << kind.what << " at " << level;
      EXPECT_EQ(InflatedRaw(goingOn, kind.data.size()), "!") << "no longer ends: " << kind.what;
    }
}

// What is not a whole deflate stream is refused, without reading past it.
TEST(PieceDeflateTest, BrokenStreamsHaveNoLastBlock)
{
  const std::string text = PageLikeText(100000);
  const std::string whole = ReferencePiece(text, 0, text.size(), 6, true);
  const std::string stored = ReferencePiece(text, 0, 5000, 0, true);
  const std::string junk = RandomBytes(4000);
  const struct
  {
    const char* what;
    std::string data;
  } cases[] = {
    {"nothing", std::string()},
    {"cut in half", whole.substr(0, whole.size() / 2)},
    {"cut by one byte", whole.substr(0, whole.size() - 1)},
    {"stored, cut", stored.substr(0, stored.size() - 10)},
    {"stored, length not complemented", std::string("\x01\x05\x00\x00\x00hello", 10)},
    {"a block of type 3", std::string("\x07\x00", 2)},
    {"not the last block only", std::string("\x02\x00", 2)}, // fixed codes, end code, not last
    {"noise", junk},
    {"all ones", std::string(300, '\xFF')},
  };
  for (const auto& c : cases)
  {
    // Copied to a buffer of exactly its size, so that a read past it shows
    // under the address checks.
    std::vector<unsigned char> bytes(c.data.begin(), c.data.end());
    std::uint64_t start = 0, end = 0;
    EXPECT_FALSE(pdfdeflate::FindLastBlock(bytes.data(), bytes.size(), start, end)) << c.what;
    size_t size = bytes.size();
    EXPECT_FALSE(pdfdeflate::EndWithSyncFlush(bytes.data(), size)) << c.what;
    EXPECT_EQ(size, bytes.size()) << c.what;
  }
}

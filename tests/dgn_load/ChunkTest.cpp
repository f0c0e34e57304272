#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "record/DgChunk.h"
#include "record/DgElementChunk.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "OdFlatMemStream.h"

using namespace dgtest;

TEST(DgChunk, FactoryPicksTheClassByExactName)
{
  struct Case
  {
    const wchar_t* name;
    OdDgBaseChunk::Kind kind;
    OdUInt32 prefix;
  } cases[] = {
    {L"", OdDgBaseChunk::kPlain, 0},        {L"Dgn~H", OdDgBaseChunk::kZip, 20},
    {L"dgn~h", OdDgBaseChunk::kPlain, 0},   {L"Dgn~Mf", OdDgBaseChunk::kZip, 0},
    {L"Dgn~Mh", OdDgBaseChunk::kZip, 0},    {L"Dgn~Mix", OdDgBaseChunk::kZip, 0},
    {L"$", OdDgBaseChunk::kElement, 16},    {L"$12", OdDgBaseChunk::kElement, 16},
    {L"Dgn~S", OdDgBaseChunk::kPlain, 0},   {L"\x0005SummaryInformation", OdDgBaseChunk::kPlain, 0},
  };
  for (const Case& c : cases)
  {
    OdDgBaseChunkPtr chunk = OdDgBaseChunk::createForStream(OdString(c.name));
    EXPECT_EQ(chunk->kind(), c.kind) << OdAnsiString(OdString(c.name)).c_str();
    if (c.kind != OdDgBaseChunk::kPlain)
    {
      EXPECT_EQ(static_cast<OdDgZipChunk*>(chunk.get())->plainPrefix(), c.prefix);
    }
    EXPECT_EQ(chunk->size(), 0u);
    EXPECT_EQ(chunk->name().compare(OdString(c.name)), 0);
  }
}

TEST(DgChunk, ZipChunkSavesAndLoadsBack)
{
  std::vector<OdUInt8> data(824);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<OdUInt8>(i * 7);
  OdSmartPtr<OdDgZipChunk> a = OdDgZipChunk::create(OdString("Dgn~H"), 20);
  a->write(0, data.data(), static_cast<OdUInt32>(data.size()));
  OdDgByteArray stored;
  ASSERT_EQ(a->save(stored), eOk);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 20, stored.begin()));  // plain prefix
  OdDgBaseChunkPtr b = OdDgBaseChunk::createFromBytes(OdString("Dgn~H"), stored, false);
  EXPECT_EQ(b->bytes(), data);
  // A chunk of exactly its prefix parses to itself; an empty zip chunk saves nothing.
  OdDgBaseChunkPtr c = OdDgBaseChunk::createFromBytes(OdString("Dgn~H"), OdDgByteArray(20, 5), false);
  EXPECT_EQ(c->bytes(), OdDgByteArray(20, 5));
  OdSmartPtr<OdDgZipChunk> empty = OdDgZipChunk::create(OdString("Dgn~Mf"), 0);
  EXPECT_EQ(empty->save(stored), eOk);
  EXPECT_TRUE(stored.empty());
}

// Bytes come from a stream's position on and go where write would put
// them; a stream that cannot give them all leaves the chunk as it was.
TEST(DgChunk, WritingFromAStreamGrowsLikeWriteAndRefusesShortStreams)
{
  struct Case
  {
    const char* what;
    std::string before;    // the chunk's bytes
    const char* stream;    // null: no stream
    OdUInt64 position;
    OdUInt32 offset, count;
    OdResult result;
    std::string after;     // '?' where a grown chunk's bytes are not defined
    OdUInt64 positionAfter;
  } cases[] = {
    {"inside", "abcdef", "0123456789", 3, 1, 2, eOk, "a34def", 5},
    {"past the end, with a gap", "ab", "0123456789", 2, 4, 3, eOk, "ab??234", 5},
    {"at the end", "ab", "xyz", 0, 2, 3, eOk, "abxyz", 3},
    {"the stream's last bytes", "", "0123", 1, 0, 3, eOk, "123", 4},
    {"a stream too short", "ab", "012", 1, 0, 5, eEndOfFile, "ab", 1},
    {"a stream at its end", "ab", "012", 3, 0, 1, eEndOfFile, "ab", 3},
    {"no stream", "ab", nullptr, 0, 0, 3, eInvalidInput, "ab", 0},
    {"nothing to read, no stream", "ab", nullptr, 0, 4, 0, eOk, "ab??", 0},
    {"past 32 bits", "ab", "0123", 0, 0xFFFFFFFEu, 3, eOutOfRange, "ab", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgBaseChunkPtr chunk = OdDgBaseChunk::create(OdString("Dgn~S"));
    chunk->write(0, c.before.data(), static_cast<OdUInt32>(c.before.size()));
    OdStreamBufPtr in;
    if (c.stream)
    {
      in = OdFlatMemStream::create(static_cast<const void*>(c.stream), std::strlen(c.stream));
      in->seek(static_cast<OdInt64>(c.position), OdDb::kSeekFromStart);
    }
    EXPECT_EQ(chunk->writeFromStream(c.offset, in.get(), c.count), c.result);
    ASSERT_EQ(chunk->size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i)
      if (c.after[i] != '?')
        EXPECT_EQ(chunk->bytes()[i], static_cast<OdUInt8>(c.after[i])) << "byte " << i;
    if (in.get())
      EXPECT_EQ(in->tell(), c.positionAfter);
  }
}

TEST(DgChunk, WritableDataIsTheChunksOwnBuffer)
{
  OdDgBaseChunkPtr chunk = OdDgBaseChunk::create(OdString("Dgn~S"));
  EXPECT_EQ(chunk->writableData(), nullptr);
  const OdUInt8 bytes[3] = {1, 2, 3};
  chunk->write(0, bytes, 3);
  OdUInt8* w = chunk->writableData();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, chunk->data());
  w[1] = 9;
  EXPECT_EQ(chunk->bytes(), (OdDgByteArray{1, 9, 3}));
  EXPECT_EQ(chunk->getData(), (OdDgByteArray{1, 9, 3}));
  EXPECT_EQ(chunk->getDataSize(), 3u);
  // A chunk made from another's bytes has a buffer of its own.
  OdDgBaseChunkPtr copy = OdDgBaseChunk::createFromBytes(OdString("Dgn~S"), chunk->bytes(), false);
  copy->writableData()[0] = 7;
  EXPECT_EQ(chunk->bytes(), (OdDgByteArray{1, 9, 3}));
  EXPECT_EQ(copy->bytes(), (OdDgByteArray{7, 9, 3}));
  chunk->resize(0);
  EXPECT_EQ(chunk->writableData(), nullptr);
}

TEST(DgChunk, DeferredChunkParsesOnce)
{
  OdDgByteArray data(100, 9);
  OdDgBaseChunkPtr c = OdDgBaseChunk::createFromBytes(OdString("Dgn~Mf"), stream(data, 0), true);
  EXPECT_NE(c->bytes(), data);
  EXPECT_EQ(c->parse(), eOk);
  EXPECT_EQ(c->bytes(), data);
  EXPECT_EQ(c->parse(), eOk);   // a second parse must not inflate inflated bytes
  EXPECT_EQ(c->bytes(), data);
}

TEST(DgInflate, HighRatioAndLimits)
{
  // Ten times (and far more) the compressed size inflates in one pass.
  std::vector<OdUInt8> zeros(1 << 20, 0);
  std::vector<OdUInt8> packed = zlibPack(zeros);
  OdDgByteArray out;
  ASSERT_EQ(OdDgZipChunk::inflateData(packed.data(), packed.size(), out), eOk);
  EXPECT_EQ(out, zeros);
  // The same data against a smaller cap: stopped, nothing kept.
  EXPECT_EQ(OdDgZipChunk::inflateData(packed.data(), packed.size(), out, 1000), eOutOfRange);
  EXPECT_TRUE(out.empty());
  // Truncated and garbage input are damaged data, not "out of memory".
  EXPECT_EQ(OdDgZipChunk::inflateData(packed.data(), packed.size() / 2, out), eInvalidInput);
  const OdUInt8 junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(OdDgZipChunk::inflateData(junk, sizeof(junk), out), eInvalidInput);
  EXPECT_EQ(OdDgZipChunk::inflateData(nullptr, 0, out), eInvalidInput);
}

TEST(DgChunk, DamagedZipChunkKeepsItsBytesAndSaysWhy)
{
  OdDgByteArray bad(40, 0xAB);
  OdDgBaseChunkPtr c = OdDgBaseChunk::createFromBytes(OdString("$1"), bad, false);
  OdDgElementChunk* ec = static_cast<OdDgElementChunk*>(c.get());
  EXPECT_EQ(ec->parseResult(), eInvalidInput);
  EXPECT_EQ(ec->bytes(), bad);
  EXPECT_EQ(ec->getRecordCount(), 0u);
}

// Parsing keeps the plain prefix and puts what the compressed rest held
// after it; damaged data leaves every byte where it was.
TEST(DgChunk, ParsingReplacesOnlyTheCompressedRest)
{
  OdDgByteArray prefix(20);
  for (std::size_t i = 0; i < prefix.size(); ++i)
    prefix[i] = static_cast<OdUInt8>(0xC0 + i);
  OdDgByteArray body(5000);
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<OdUInt8>(i % 251);
  auto join = [&](const OdDgByteArray& rest) {
    OdDgByteArray d = prefix;
    d.insert(d.end(), rest.begin(), rest.end());
    return d;
  };
  const OdDgByteArray packed = zlibPack(body);
  struct Case
  {
    const char* what;
    OdDgByteArray stored;
    OdResult result;
    OdDgByteArray after;
  } cases[] = {
    {"a body", join(packed), eOk, join(body)},
    {"a body of nothing", join(zlibPack({})), eOk, prefix},
    {"a prefix alone", prefix, eOk, prefix},
    {"a truncated body", join(OdDgByteArray(packed.begin(), packed.begin() + packed.size() / 2)), eInvalidInput,
     join(OdDgByteArray(packed.begin(), packed.begin() + packed.size() / 2))},
    {"a body that is no zlib stream", join(OdDgByteArray(64, 0xAB)), eInvalidInput, join(OdDgByteArray(64, 0xAB))},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgBaseChunkPtr chunk = OdDgBaseChunk::createFromBytes(OdString("Dgn~H"), c.stored, true);
    EXPECT_EQ(chunk->bytes(), c.stored);
    EXPECT_EQ(chunk->parse(), c.result);
    EXPECT_EQ(chunk->bytes(), c.after);
    EXPECT_EQ(static_cast<OdDgZipChunk*>(chunk.get())->parseResult(), c.result);
  }
}

// ---------------------------------------------------------------------------

namespace
{
OdDgElementChunkPtr parsed(const std::vector<OdUInt8>& data)
{
  OdDgBaseChunkPtr c = OdDgBaseChunk::createFromBytes(OdString("$1"), stream(data, 16), false);
  return OdDgElementChunkPtr(static_cast<OdDgElementChunk*>(c.get()));
}
} // namespace

TEST(DgElementChunk, RecordOffsetTable)
{
  auto r1 = record(3, 0x1000, 120, 0x10);
  auto r2 = record(4, 0x1000, 200, 0x11);
  auto r3 = record(17, 0x1000, 150, 0x12);
  OdDgElementChunkPtr c = parsed(chunkData({r1, r2, r3}, 3, 3));
  ASSERT_EQ(c->getRecordCount(), 3u);
  EXPECT_EQ(c->getRecordOffset(0), 16u);
  EXPECT_EQ(c->getRecordOffset(1), 136u);
  EXPECT_EQ(c->getRecordOffset(2), 336u);
  EXPECT_EQ(c->getRecordOffset(3), 0u);
  EXPECT_EQ(c->recordSizeAt(136), 200u);
  EXPECT_TRUE(c->getHeaderFlagBit0());
  EXPECT_FALSE(c->getHeaderFlagBit2());
  EXPECT_EQ(c->droppedRecords(), 0u);
}

TEST(DgElementChunk, ParsingAgainKeepsTheTable)
{
  auto r1 = record(3, 0x1000, 120, 0x10);
  auto r2 = record(4, 0x1000, 200, 0x11);
  OdDgElementChunkPtr c = parsed(chunkData({r1, r2}, 2));
  ASSERT_EQ(c->getRecordCount(), 2u);
  EXPECT_EQ(c->parse(), eOk);
  EXPECT_EQ(c->getRecordCount(), 2u);
  EXPECT_EQ(c->getRecordOffset(1), 136u);
  EXPECT_EQ(c->droppedRecords(), 0u);
  // Left raw at the read, it parses once when asked, and once only.
  OdDgBaseChunkPtr raw = OdDgBaseChunk::createFromBytes(OdString("$1"), stream(chunkData({r1, r2}, 2), 16), true);
  OdDgElementChunk* deferred = static_cast<OdDgElementChunk*>(raw.get());
  EXPECT_EQ(deferred->getRecordCount(), 0u);
  for (int round = 0; round < 2; ++round)
  {
    EXPECT_EQ(deferred->parse(), eOk);
    EXPECT_EQ(deferred->getRecordCount(), 2u);
    EXPECT_EQ(deferred->bytes(), c->bytes());
  }
}

TEST(DgElementChunk, RecordsThatDoNotFitAreDroppedAndCounted)
{
  auto r1 = record(3, 0x1000, 120, 0x10);
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> data;
    OdUInt32 table;
    OdUInt32 dropped;
  };
  auto tooLong = record(4, 0x1000, 200, 0x11);
  putU32(tooLong, 8, 500);                          // claims 1004 bytes in a 200-byte rest
  auto huge = record(4, 0x1000, 200, 0x11);
  putU32(huge, 8, 0xFFFFFFFFu);                     // 8 GB: must not wrap around
  auto marked = record(4, 0x1000, 200, 0x11);
  putU32(marked, 0, 1);                             // a non-zero first word ends the records
  std::vector<Case> cases = {
    {"record past the chunk", chunkData({r1, tooLong}, 2), 1, 1},
    {"size that overflows 32 bits", chunkData({r1, huge}, 2), 1, 1},
    {"end marker", chunkData({r1, marked}, 2), 1, 1},
    {"count beyond the records", chunkData({r1}, 5), 1, 4},
    {"count of zero", chunkData({r1}, 0), 0, 0},
  };
  for (const Case& c : cases)
  {
    OdDgElementChunkPtr chunk = parsed(c.data);
    EXPECT_EQ(chunk->getRecordCount(), c.table) << c.what;
    EXPECT_EQ(chunk->droppedRecords(), c.dropped) << c.what;
  }
  // Shorter than the chunk header: nothing at all.
  OdDgBaseChunkPtr tiny = OdDgBaseChunk::createFromBytes(OdString("$1"), OdDgByteArray(6, 0), false);
  EXPECT_EQ(static_cast<OdDgElementChunk*>(tiny.get())->getRecordCount(), 0u);
}

TEST(DgElementChunk, AHeaderCountIsBelievedOnlyAsFarAsTheBytesCanHoldRecords)
{
  // 120 bytes of records hold three at most (36 bytes a header).
  auto r1 = record(3, 0x1000, 120, 0x10);
  struct Case
  {
    OdUInt32 count;
    bool tooLarge;
  } cases[] = {{0, false}, {1, false}, {3, false}, {4, true}, {0xFFFFFFF0u, true}};
  for (const Case& c : cases)
  {
    OdDgElementChunkPtr chunk = parsed(chunkData({r1}, c.count));
    EXPECT_EQ(chunk->recordCapacity(), 3u) << c.count;
    EXPECT_EQ(chunk->recordCountTooLarge(), c.tooLarge) << c.count;
    EXPECT_EQ(chunk->getRecordCount(), c.count ? 1u : 0u) << c.count;
  }
}

TEST(DgElementChunk, AppendingExtendsOnlyAtTheEnd)
{
  OdDgElementChunkPtr c = OdDgElementChunk::create(OdString("$1"));
  auto r1 = record(3, 0x1000, 120, 1);
  auto r2 = record(3, 0x1000, 40, 2);
  c->appendRecord(r1.data(), 120);
  c->appendRecord(r2.data(), 40);
  EXPECT_EQ(c->getRecordCount(), 2u);
  EXPECT_EQ(c->headerRecordCount(), 2u);
  EXPECT_EQ(c->size(), 16u + 160u);
  EXPECT_THROW(c->buildRecordOffsets(100, 1), OdError);
  // Saved and parsed again: the same table.
  OdDgByteArray stored;
  ASSERT_EQ(c->save(stored), eOk);
  OdDgBaseChunkPtr back = OdDgBaseChunk::createFromBytes(OdString("$1"), stored, false);
  EXPECT_EQ(static_cast<OdDgElementChunk*>(back.get())->getRecordCount(), 2u);
  EXPECT_EQ(back->bytes(), c->bytes());
}

TEST(DgElementChunk, AFirstRecordGetsTheNewHeaderAndEveryRecordIsCounted)
{
  OdDgElementChunkPtr c = OdDgElementChunk::create(OdString("$37"));
  auto r1 = record(3, 0x1000, 120, 1);
  auto r2 = record(3, 0x1000, 40, 2);
  c->appendRecord(r1.data(), 120);
  c->appendRecord(r2.data(), 40);
  const OdUInt8* d = c->data();
  OdByteReader h(d, 16);
  EXPECT_EQ(h.u32At(0), 2u);                        // record count
  EXPECT_EQ(h.u32At(4), 2u);                        // flag word
  EXPECT_EQ(h.u32At(8), 37u);                       // number from the name
  EXPECT_EQ(h.u32At(12), 2u);                       // second count
  EXPECT_TRUE(std::equal(r1.begin(), r1.end(), d + 16));
  EXPECT_EQ(c->getRecordOffset(1), 136u);

  // The counts grow by what is added; a fresh header starts from nothing.
  c->addToRecordCounts(3);
  EXPECT_EQ(c->headerRecordCount(), 5u);
  EXPECT_EQ(OdByteReader(c->data(), 16).u32At(12), 5u);
  c->writeNewHeader();
  EXPECT_EQ(c->size(), 16u);
  EXPECT_EQ(c->headerRecordCount(), 0u);
  EXPECT_EQ(c->getRecordCount(), 0u);
  OdDgElementChunkPtr none = OdDgElementChunk::create(OdString("$2"));
  EXPECT_THROW(none->addToRecordCounts(1), OdError);
}

namespace
{
// One X-attribute set: its head and `entries` entries of `size` bytes.
std::vector<OdUInt8> xaSet(OdUInt64 handle, OdUInt32 entries, OdUInt32 size)
{
  std::vector<OdUInt8> s(28, 0);
  putU32(s, 4, 4 + entries * (16 + size));
  putU64(s, 16, handle);
  putU32(s, 24, entries);
  for (OdUInt32 e = 0; e < entries; ++e)
  {
    std::vector<OdUInt8> entry(16 + size, static_cast<OdUInt8>(e + 1));
    putU32(entry, 0, 0x57090000);
    putU32(entry, 4, e);
    putU32(entry, 8, 0x80000000u | size);
    putU32(entry, 12, 0);
    s.insert(s.end(), entry.begin(), entry.end());
  }
  return s;
}

std::vector<OdUInt8> xaChunkData(const std::vector<std::vector<OdUInt8>>& sets, OdUInt32 count)
{
  std::vector<OdUInt8> d(16, 0);
  putU32(d, 0, count);
  putU32(d, 4, 3);
  for (const auto& s : sets)
  {
    d.insert(d.end(), s.begin(), s.end());
    d.insert(d.end(), {1, 0, 0, 0});
  }
  return d;
}
} // namespace

TEST(DgXAttributeChunk, SetsByHandleDamagedSetEndsTheChunk)
{
  auto a = xaSet(0x71, 2, 10);
  auto b = xaSet(0x72, 1, 3);
  auto damaged = xaSet(0x73, 1, 3);
  putU32(damaged, 28 + 8, 0x80000000u | 5000);      // an entry claiming more than the chunk holds
  auto later = xaSet(0x71, 1, 1);
  OdSmartPtr<OdDgXAttributeChunk> c = OdDgXAttributeChunk::create(OdString("$1"));
  c->load(stream(xaChunkData({a, b, damaged, later}, 4), 16));
  EXPECT_EQ(c->numSets(), 2u);
  EXPECT_EQ(c->droppedSets(), 2u);
  ASSERT_NE(c->findSet(0x72), nullptr);
  EXPECT_EQ(c->findSet(0x72)->bytes, b);
  EXPECT_EQ(c->findSet(0x73), nullptr);
  // A later set of the same handle takes over the lookup; both are written.
  c->addSet(later);
  EXPECT_EQ(c->findSet(0x71)->bytes, later);
  OdDgByteArray stored;
  ASSERT_EQ(c->save(stored), eOk);
  EXPECT_EQ(OdDgByteArray(stored.begin(), stored.begin() + 16),
            (OdDgByteArray{3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}));
  OdSmartPtr<OdDgXAttributeChunk> back = OdDgXAttributeChunk::create(OdString("$1"));
  back->load(stored);
  EXPECT_EQ(back->numSets(), 3u);
  EXPECT_EQ(back->droppedSets(), 0u);
  EXPECT_EQ(back->findSet(0x71)->bytes, later);
  // Parsing again walks nothing again: the set added since stays.
  EXPECT_EQ(c->parse(), eOk);
  EXPECT_EQ(c->numSets(), 3u);
  EXPECT_EQ(c->findSet(0x71)->bytes, later);
  // A count that cannot be backed by the bytes does not allocate for it.
  auto bogus = xaSet(0x74, 0, 0);
  putU32(bogus, 24, 0xFFFFFFF0u);
  OdSmartPtr<OdDgXAttributeChunk> d = OdDgXAttributeChunk::create(OdString("$1"));
  d->load(stream(xaChunkData({bogus}, 1), 16));
  EXPECT_EQ(d->numSets(), 0u);
}

// Saving writes the header and every set whole, however many bytes they
// take, and leaves the chunk that was saved as it was.
TEST(DgXAttributeChunk, SavingLargeSetsWritesThemWholeAndKeepsTheChunk)
{
  const std::vector<std::vector<OdUInt8>> sets = {xaSet(0x91, 3, 3000), xaSet(0x92, 1, 1), xaSet(0x93, 2, 7000)};
  OdSmartPtr<OdDgXAttributeChunk> c = OdDgXAttributeChunk::create(OdString("$7"));
  ASSERT_EQ(c->load(stream(xaChunkData(sets, 3), 16)), eOk);
  ASSERT_EQ(c->numSets(), 3u);
  const OdDgByteArray before = c->bytes();
  OdDgByteArray stored;
  ASSERT_EQ(c->save(stored), eOk);
  EXPECT_EQ(c->bytes(), before);
  EXPECT_EQ(c->numSets(), 3u);
  // The written stream: the four header words plain, then each set and
  // the word 1 after it, compressed.
  std::vector<OdUInt8> expected(16, 0);
  putU32(expected, 0, 3);
  putU32(expected, 4, 2);
  putU32(expected, 12, 3);
  for (const auto& set : sets)
  {
    expected.insert(expected.end(), set.begin(), set.end());
    expected.insert(expected.end(), {1, 0, 0, 0});
  }
  ASSERT_GT(expected.size(), 4u * 4096u); // several pages of the stream it goes through
  ASSERT_GE(stored.size(), 16u);
  EXPECT_EQ(OdDgByteArray(stored.begin(), stored.begin() + 16), OdDgByteArray(expected.begin(), expected.begin() + 16));
  OdDgByteArray payload;
  ASSERT_EQ(OdDgZipChunk::inflateData(stored.data() + 16, stored.size() - 16, payload), eOk);
  EXPECT_EQ(payload, OdDgByteArray(expected.begin() + 16, expected.end()));
  // Saving again gives the same stream.
  OdDgByteArray again;
  ASSERT_EQ(c->save(again), eOk);
  EXPECT_EQ(again, stored);
}

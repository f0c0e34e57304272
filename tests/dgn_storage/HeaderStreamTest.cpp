// The database header stream "Dgn~H" with its stamp, and the two streams
// kept as raw bytes ("Dgn~S", "Dgn~Mf"): their stored form, their defaults,
// and what a load and a save do with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdTimeStamp.h"
#include "OdMemoryStream.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgDispHeader.h"
#include "module/DgModule.h"
#include "record/DgBlock.h"
#include "storage/DgDatabaseHeaderData.h"
#include "storage/DgFileStamp.h"

namespace
{
// Byte i is seed + 7 * i, cut to 8 bits: seed 3 gives 3, 10, 17 and so on. As 7 is odd, values
// repeat only after 256 bytes. A byte depends on its index and the seed but not on the size, so a
// shorter pattern is a prefix of a longer one with the same seed.
OdDgByteArray pattern(std::size_t size, OdUInt8 seed)
{
  OdDgByteArray b(size);
  for (std::size_t i = 0; i < size; ++i)
    b[i] = static_cast<OdUInt8>(seed + i * 7);
  return b;
}

// A header whose time field holds an ordinary time, so that the pattern
// around it reads back as it is.
OdDgByteArray headerBytes(std::size_t size, OdUInt8 seed, double time = 1.6e12)
{
  OdDgByteArray b = pattern(size, seed);
  // The size has to reach past the time field. Left to the pattern, these eight bytes could form a
  // double that is not a normal number, which the header reads as 0.
  OdByteWriter(b.data(), b.size()).doubleAt(kDgHeaderLastSaveTimeAt, time);
  return b;
}

// Empty bytes still add a chunk with that name, so a stream that is present but empty can be told
// from one that is absent.
void addStream(OdDgBaseBlock* file, const char* name, const OdDgByteArray& bytes)
{
  OdDgBaseChunkPtr c = OdDgBaseChunk::createForStream(OdString(name));
  if (!bytes.empty())
    c->write(0, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  file->addChunk(c.get());
}

// A recipe for a file. The defaults describe one that loads, so a test changes just the member it
// is about.
struct Streams
{
  bool header = true, settings = true, secondSettings = true;
  std::size_t headerSize = kDgHeaderStoredSize;
  // The two streams differ in size and seed, so exchanging them would be noticed.
  OdDgByteArray settingsBytes = pattern(64, 3), secondSettingsBytes = pattern(32, 9);
};

// The file in memory, through its stored form, as a load reads it.
OdMemoryStreamPtr fileWith(const Streams& s)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString("header.dgn"));
  if (s.header)
    addStream(file.get(), "Dgn~H", headerBytes(s.headerSize, 1));
  if (s.settings)
    addStream(file.get(), "Dgn~S", s.settingsBytes);
  if (s.secondSettings)
    addStream(file.get(), "Dgn~Mf", s.secondSettingsBytes);
  OdMemoryStreamPtr out = OdMemoryStream::create();
  file->saveTo(out.get());
  // Saving leaves the position behind the last byte written, and the load has to start at the
  // front.
  out->rewind();
  return out;
}

// Saves the database and opens the result as a file of its own, so that the checks see the stored
// streams and not the objects in memory.
OdDgFilePtr saved(OdDgDatabase* db)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  db->writeFile(out.get());
  OdDgByteArray bytes(static_cast<std::size_t>(out->length()));
  // The length is taken first to size the buffer; the position then goes back to the start, or
  // there would be nothing left to copy.
  out->rewind();
  out->getBytes(bytes.data(), bytes.size());
  return OdDgFile::openBytes(bytes, false, false);
}

// Turns an OdError into its code and a normal return into eOk, so that refusal and success can be
// compared in one expression. Other exceptions pass through and fail the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class HeaderStream : public ::testing::Test
{
protected:
  // Declared before the services, so it is constructed before them and destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

// Checks a new record byte by byte: the listed words have their defaults, the time is that of
// construction, and the bytes outside the known fields are zero.
TEST(HeaderRecord, ANewRecordHoldsTheDefaultsInTheirPlaces)
{
  // Taken before the record is constructed. Its time must lie between this reading and one taken
  // afterwards, since the exact value cannot be known.
  const double before = currentTimeMilliseconds();
  CDGDatabaseHeaderData header;
  const OdDgByteArray b = header.storedBytes();
  ASSERT_EQ(b.size(), 1596u);
  const OdByteReader r(b.data(), b.size());
  struct Word
  {
    std::size_t at;
    OdUInt32 value;
  };
  // Offset and expected value of each 32-bit word. The 0xFFFFFFFF at 308 is the last model id,
  // which the getter further down reports as -1.
  const Word words[] = {{292, 0}, {296, 8}, {300, 104}, {304, 2}, {308, 0xFFFFFFFFu}, {312, 0},
                        {332, 0}, {336, 1}, {340, 0},   {808, 2}, {812, 0},           {820, 0}};
  EXPECT_EQ(r.u16At(0), 1u);
  EXPECT_EQ(r.u16At(2), 4u);
  for (const Word& w : words)
    EXPECT_EQ(r.u32At(w.at), w.value) << w.at;
  // The handle seed takes eight bytes, 316 to 323, directly in front of the save time at 324.
  EXPECT_EQ(r.u64At(316), 0u);
  EXPECT_GE(r.doubleAt(324), before);
  EXPECT_LE(r.doubleAt(324), currentTimeMilliseconds());
  // Everything else is zero.
  for (std::size_t i = 4; i < b.size(); ++i)
  {
    // These ranges were compared above: the words from 292 up to the end of the time at 331, then
    // the words at 336 and 808. The loop starts at 4 because the first two 16-bit words hold 1 and
    // 4.
    const bool field = (i >= 292 && i < 332) || (i >= 336 && i < 340) || (i >= 808 && i < 812);
    if (!field)
      EXPECT_EQ(b[i], 0) << i;
  }
  EXPECT_EQ(header.getLastModelEntryId(), -1);
  EXPECT_FALSE(header.getFlag());
  EXPECT_EQ(header.getSavedByVersion(), 0u);
}

// Reads a patterned record and compares each getter with the bytes at its offset, then checks how
// the flag word is set and read.
TEST(HeaderRecord, StoredFormReadsBackFieldByField)
{
  // Every byte distinct enough that a field read from a neighbour's place
  // shows.
  const OdDgByteArray stored = headerBytes(kDgHeaderStoredSize, 0x21);
  CDGDatabaseHeaderData header;
  header.readFromBytes(stored.data(), stored.size());
  // Comparing the whole record also covers the bytes that have no getter, such as those between
  // the words at 340 and 808; they must survive a read and a write unchanged.
  EXPECT_EQ(header.storedBytes(), stored);
  const OdByteReader r(stored.data(), stored.size());
  EXPECT_EQ(header.getNewModelWord1(), r.u32At(296));
  EXPECT_EQ(header.getNewModelWord2(), r.u32At(300));
  EXPECT_EQ(header.getWord304(), r.u32At(304));
  EXPECT_EQ(header.getLastModelEntryId(), static_cast<OdInt32>(r.u32At(308)));
  EXPECT_EQ(header.getDefaultModelEntryId(), r.u32At(312));
  EXPECT_EQ(header.getHandleSeed(), r.u64At(316));
  EXPECT_EQ(header.getLastSaveTime(), 1.6e12);
  EXPECT_EQ(header.getWord332(), r.u32At(332));
  EXPECT_EQ(header.getNextTextNodeNumber(), r.u32At(336));
  EXPECT_EQ(header.getWord808(), r.u32At(808));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(header.getWord812(i), r.u32At(812 + 4 * i));
  EXPECT_EQ(header.getExtensionWord(0), r.u32At(824));
  // The last extension word: 824 + 4 * 192 = 1592, whose four bytes end the record at 1596.
  EXPECT_EQ(header.getExtensionWord(192), r.u32At(1592));

  // The flag word answers whether it is 1 and keeps the low byte it is
  // given.
  header.setFlag(0x101);
  EXPECT_TRUE(header.getFlag());
  EXPECT_EQ(OdByteReader(header.storedBytes().data(), 1596).u32At(292), 1u);
  header.setFlag(0x102);
  // The word now holds 2. It is not zero, but the flag answers true for 1 alone.
  EXPECT_FALSE(header.getFlag());
  EXPECT_EQ(header.storedBytes()[292], 2);
}

// The first 824 bytes are required; the extension block behind them is read whole or not at all.
TEST(HeaderRecord, ShortStreamsKeepTheExtensionBlockAndTooShortOnesAreRefused)
{
  struct Case
  {
    std::size_t size;
    bool readsExtension;
  };
  // The sizes lie around the two limits. At 1595 a single byte is short and none of the block is
  // read; at 1700 the 104 bytes past the record are ignored.
  const Case cases[] = {{824, false}, {1000, false}, {1595, false}, {1596, true}, {1700, true}};
  const OdDgByteArray first = headerBytes(kDgHeaderStoredSize, 0x40);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    CDGDatabaseHeaderData header;
    // The first read fills the extension block with known values. After the second read they show
    // whether the block was replaced or left alone.
    header.readFromBytes(first.data(), first.size());
    const OdDgByteArray second = headerBytes(c.size, 0x90);
    header.readFromBytes(second.data(), second.size());
    const OdDgByteArray& source = c.readsExtension ? second : first;
    const OdByteReader r(source.data(), source.size());
    for (int i : {0, 96, 192})
      EXPECT_EQ(header.getExtensionWord(i), r.u32At(824 + 4 * i)) << i;
    // The fixed part is always the new one's.
    const OdDgByteArray out = header.storedBytes();
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + 824, out.begin()));
  }
  for (std::size_t size : {0u, 1u, 823u})
  {
    SCOPED_TRACE(size);
    CDGDatabaseHeaderData header;
    // The buffer has at least 824 bytes because headerBytes writes the time into it. The shorter
    // length is passed to readFromBytes separately, and the refusal must come from that argument.
    const OdDgByteArray bytes = headerBytes(std::max<std::size_t>(size, 824), 0x11);
    EXPECT_EQ(codeOf([&] { header.readFromBytes(bytes.data(), size); }), eInvalidInput);
  }
}

// NaN, the infinities and denormal values are replaced by 0 on reading. Negative times and the
// smallest normal double are kept, so the test is for a normal number and not for a plausible
// date.
TEST(HeaderRecord, ASaveTimeThatIsNoNormalNumberReadsAsZero)
{
  struct Case
  {
    double stored;
    double read;
  };
  const Case cases[] = {
    {std::numeric_limits<double>::quiet_NaN(), 0.0},
    {std::numeric_limits<double>::infinity(), 0.0},
    {-std::numeric_limits<double>::infinity(), 0.0},
    {std::numeric_limits<double>::denorm_min(), 0.0},
    {0.0, 0.0},
    {1.6e12, 1.6e12},
    {-3.5, -3.5},
    {std::numeric_limits<double>::min(), std::numeric_limits<double>::min()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored);
    // 824 bytes is the shortest record accepted, and the time field lies within it.
    const OdDgByteArray bytes = headerBytes(824, 5, c.stored);
    CDGDatabaseHeaderData header;
    header.readFromBytes(bytes.data(), bytes.size());
    // A NaN that got through would fail here too, since it compares unequal to everything.
    EXPECT_EQ(header.getLastSaveTime(), c.read);
  }
}

// Follows a record into a file, through the stored form and back, and then shows when the saving
// version is known: the stamp has to be there and to belong to the record's save time.
TEST(HeaderRecord, WrittenAndReadBackThroughAFileWithItsStamp)
{
  CDGDatabaseHeaderData header;
  header.setHandleSeed(0x123456789AULL);
  header.setLastModelEntryId(7);
  header.setDefaultModelEntryId(3);
  header.setNextTextNodeNumber(42);
  header.setWord332(9);
  header.setWord808(5);
  header.setWord812(2, 77);
  // An older time, which the write must replace; if it were kept, the comparison with the time
  // before the write would fail.
  header.setLastSaveTime(1.5e12);
  OdDgFilePtr file = OdDgFile::createNew(OdString("h.dgn"));
  const double before = currentTimeMilliseconds();
  header.writeToFile(file.get());
  // Writing stamps the record with the time of the save.
  EXPECT_GE(header.getLastSaveTime(), before);
  EXPECT_LE(header.getLastSaveTime(), currentTimeMilliseconds());
  const OdDgBaseChunk* stored = file->findChunk(OdString("Dgn~H"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->kind(), OdDgBaseChunk::kZip);
  EXPECT_EQ(stored->size(), 1596u);
  // One call to writeToFile adds two chunks, the record and its stamp. The stamp depends on the
  // save time, so the time has to be set before the stamp is made.
  const OdDgBaseChunk* stamp = file->findChunk(OdString("Ziv~SH"));
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->size(), kDgFileStampSize);

  // Through the stored file: the zip chunk's compression changes nothing.
  OdMemoryStreamPtr out = OdMemoryStream::create();
  file->saveTo(out.get());
  OdDgByteArray bytes(static_cast<std::size_t>(out->length()));
  out->rewind();
  out->getBytes(bytes.data(), bytes.size());
  OdDgFilePtr back = OdDgFile::openBytes(bytes, false, false);
  ASSERT_FALSE(back.isNull());
  CDGDatabaseHeaderData read;
  read.readFromFile(back.get());
  // The write updated the record in memory as well, so both sides hold the new save time and can
  // be compared as a whole.
  EXPECT_EQ(read.storedBytes(), header.storedBytes());
  EXPECT_EQ(read.getLastSaveTime(), header.getLastSaveTime());
  // The version comes from the stamp and is not part of the 1596 bytes.
  EXPECT_EQ(read.getSavedByVersion(), odDgFileStampVersion());

  // A stamp keyed to another time is foreign: no version, no error.
  read.setLastSaveTime(header.getLastSaveTime() + 1000.0);
  OdDgFilePtr moved = OdDgFile::createNew(OdString("m.dgn"));
  addStream(moved.get(), "Dgn~H", read.storedBytes());
  // The stamp made for the first save is put beside a record whose time is 1000 ms later, so the
  // two no longer match.
  moved->addChunk(back->findChunk(OdString("Ziv~SH")));
  read.readFromFile(moved.get());
  // This object still held the version from the earlier file, so reading has to reset it and not
  // just leave it unset.
  EXPECT_EQ(read.getSavedByVersion(), 0u);
  // Without a stamp, also none.
  OdDgFilePtr bare = OdDgFile::createNew(OdString("b.dgn"));
  addStream(bare.get(), "Dgn~H", header.storedBytes());
  CDGDatabaseHeaderData fromBare;
  fromBare.readFromFile(bare.get());
  EXPECT_EQ(fromBare.getSavedByVersion(), 0u);
  // The record's own fields are read as usual when no stamp is present.
  EXPECT_EQ(fromBare.getHandleSeed(), 0x123456789AULL);

  EXPECT_EQ(codeOf([&] { read.readFromFile(nullptr); }), eInvalidInput);
  // A file without a "Dgn~H" stream is refused with the same code as a null file.
  EXPECT_EQ(codeOf([&] { read.readFromFile(OdDgFile::createNew(OdString("e.dgn")).get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { header.writeToFile(nullptr); }), eInvalidInput);
}

// The default functions bring a stream to its fixed length, 276 bytes for "Dgn~Mf" and 208 for
// "Dgn~S", whether it was shorter or longer before.
TEST(RawStream, NewHoldersAndDefaultsFollowTheirTables)
{
  const CDGRawStream mf = CDGRawStream::newMfStream();
  EXPECT_EQ(mf.name(), OdString("Dgn~Mf"));
  OdDgByteArray expectedMf(276, 0);
  expectedMf[0] = 16;
  expectedMf[1] = 1;
  EXPECT_EQ(mf.bytes(), expectedMf);
  const CDGRawStream s = CDGRawStream::newSStream();
  EXPECT_EQ(s.name(), OdString("Dgn~S"));
  EXPECT_EQ(s.bytes(), OdDgByteArray(208, 0xFF));

  // Bytes below the old length keep their values; added ones take the
  // fill; the first two of "Dgn~Mf" are set again.
  CDGRawStream shortMf(OdString("Dgn~Mf"));
  shortMf.setBytes(OdDgByteArray(10, 0xAA));
  shortMf.initMfDefault();
  // Ten bytes of 0xAA grow to 276: bytes 2 to 9 keep 0xAA, the rest is zero, and bytes 0 and 1 are
  // overwritten with 16 and 1.
  OdDgByteArray grown(276, 0);
  std::fill(grown.begin(), grown.begin() + 10, 0xAA);
  grown[0] = 16;
  grown[1] = 1;
  EXPECT_EQ(shortMf.bytes(), grown);
  CDGRawStream longS(OdString("Dgn~S"));
  // Longer than the default, so it is cut: the first 208 of the 300 bytes stay and no fill is
  // needed.
  longS.setBytes(pattern(300, 4));
  longS.initSDefault();
  const OdDgByteArray p = pattern(208, 4);
  EXPECT_EQ(longS.bytes(), p);
  CDGRawStream shortS(OdString("Dgn~S"));
  shortS.setBytes(OdDgByteArray(3, 1));
  shortS.initSDefault();
  EXPECT_EQ(shortS.bytes().size(), 208u);
  EXPECT_EQ(shortS.bytes()[2], 1);
  // Index 2 is the last byte that was there before, index 3 the first one added, so the fill
  // starts exactly at the old length.
  EXPECT_EQ(shortS.bytes()[3], 0xFF);
}

// Raw streams are copied without interpretation, so any length is accepted. What is refused is a
// null file or a file without the stream of that name.
TEST(RawStream, ReadsAndWritesTheStreamWholeOrRefuses)
{
  OdDgFilePtr file = OdDgFile::createNew(OdString("r.dgn"));
  addStream(file.get(), "Dgn~Mf", pattern(333, 8));
  CDGRawStream mf = CDGRawStream::newMfStream();
  mf.readFromFile(file.get());
  // The holder had its 276 default bytes before the read; 333 afterwards shows that the content is
  // replaced, length included.
  EXPECT_EQ(mf.bytes(), pattern(333, 8));
  OdDgFilePtr out = OdDgFile::createNew(OdString("w.dgn"));
  mf.writeToFile(out.get());
  const OdDgBaseChunk* written = out->findChunk(OdString("Dgn~Mf"));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->kind(), OdDgBaseChunk::kZip);
  EXPECT_EQ(written->bytes(), pattern(333, 8));

  CDGRawStream s(OdString("Dgn~S"));
  // The file has a "Dgn~Mf" stream but none with this holder's name.
  EXPECT_EQ(codeOf([&] { s.readFromFile(file.get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { s.readFromFile(nullptr); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { s.writeToFile(nullptr); }), eInvalidInput);
}

// Leaves out one stream at a time, and then makes the header too short. Each load must end with
// the same error and leave the database without models.
TEST_F(HeaderStream, AFileWithoutOneOfItsThreeStreamsIsRefusedBeforeAnyModel)
{
  struct Case
  {
    const char* what;
    Streams streams;
  };
  Streams noHeader, noSettings, noSecond, shortHeader;
  noHeader.header = false;
  noSettings.settings = false;
  noSecond.secondSettings = false;
  // One byte below the 824 that a header needs at least.
  shortHeader.headerSize = 823;
  const Case cases[] = {{"no header", noHeader},
                        {"no settings", noSettings},
                        {"no second settings", noSecond},
                        {"a header of 823 bytes", shortHeader}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr db = services->createDatabase();
    OdMemoryStreamPtr in = fileWith(c.streams);
    EXPECT_EQ(codeOf([&] { db->readFile(in.get()); }), eInvalidInput);
    EXPECT_EQ(db->numModels(), 0u);
  }
  // All three there: it loads.
  OdDgDatabasePtr db = services->createDatabase();
  // The unchanged recipe must load; otherwise the refusals above could have some other cause than
  // the stream left out.
  OdMemoryStreamPtr in = fileWith(Streams());
  EXPECT_EQ(codeOf([&] { db->readFile(in.get()); }), eOk);
}

// Saves a database that was initialized and never loaded, and checks the three streams it writes
// against the defaults and against the database's own values.
TEST_F(HeaderStream, ANewDatabaseWritesTheDefaultStreams)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const double before = currentTimeMilliseconds();
  OdDgFilePtr file = saved(db.get());
  const double after = currentTimeMilliseconds();
  ASSERT_FALSE(file.isNull());
  const OdDgBaseChunk* mf = file->findChunk(OdString("Dgn~Mf"));
  const OdDgBaseChunk* s = file->findChunk(OdString("Dgn~S"));
  const OdDgBaseChunk* h = file->findChunk(OdString("Dgn~H"));
  ASSERT_TRUE(mf && s && h);
  ASSERT_EQ(mf->size(), 276u);
  EXPECT_EQ(mf->bytes()[0], 16);
  EXPECT_EQ(mf->bytes()[1], 1);
  // All bytes but the first two: 276 - 2 = 274 zeros.
  EXPECT_EQ(std::count(mf->bytes().begin() + 2, mf->bytes().end(), 0), 274);
  EXPECT_EQ(s->bytes(), OdDgByteArray(208, 0xFF));
  ASSERT_EQ(h->size(), 1596u);
  CDGDatabaseHeaderData header;
  header.readFromFile(file.get());
  EXPECT_EQ(header.getNewModelWord1(), 8u);
  EXPECT_EQ(header.getNewModelWord2(), 104u);
  EXPECT_EQ(header.getWord304(), 2u);
  EXPECT_EQ(header.getWord808(), 2u);
  EXPECT_EQ(header.getLastModelEntryId(), db->getLastModelId());
  // The model's view group was made with it: the save hands out no
  // handle and the file keeps the seed.
  EXPECT_EQ(header.getHandleSeed(), db->getHandleSeed());
  // The file holds the time of the save, not that of the database's making.
  EXPECT_GE(header.getLastSaveTime(), before);
  EXPECT_LE(header.getLastSaveTime(), after);
  // The time of making is a lower bound here, because the save puts its own later time into the
  // record.
  EXPECT_GE(header.getLastSaveTime(), db->getHeaderTimeStamp());
  EXPECT_EQ(header.getSavedByVersion(), odDgFileStampVersion());
}

// Loads streams of unusual sizes and saves them again. The header is completed to its full size,
// while the two raw streams come out as they went in.
TEST_F(HeaderStream, AShortHeaderIsSavedWholeAndRawStreamsKeepTheirBytes)
{
  Streams odd;
  odd.headerSize = 824;
  odd.settingsBytes = pattern(17, 0x31);
  odd.secondSettingsBytes = pattern(501, 0x52);
  OdDgDatabasePtr db = services->createDatabase();
  OdMemoryStreamPtr in = fileWith(odd);
  db->readFile(in.get());
  // Loading keeps the header bytes at the length they had; the record grows to 1596 bytes when it
  // is saved.
  ASSERT_EQ(db->headerData().size(), 824u);
  const double before = currentTimeMilliseconds();
  OdDgFilePtr file = saved(db.get());
  const double after = currentTimeMilliseconds();
  ASSERT_FALSE(file.isNull());
  const OdDgBaseChunk* h = file->findChunk(OdString("Dgn~H"));
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->size(), 1596u);
  // The fixed part as read but for the save time, then the extension
  // block's defaults.
  const OdDgByteArray savedBytes = h->bytes();
  const double savedTime = OdByteReader(savedBytes.data(), savedBytes.size()).doubleAt(kDgHeaderLastSaveTimeAt);
  EXPECT_GE(savedTime, before);
  EXPECT_LE(savedTime, after);
  // Rebuilds the header that was loaded, with the same seed 1 that fileWith uses, and puts the new
  // save time in. The 824 bytes can then be compared in one go.
  const OdDgByteArray read = headerBytes(824, 1, savedTime);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), h->bytes().begin()));
  // The loaded header had no extension block, so the 772 bytes behind the fixed part hold the
  // default, zero.
  EXPECT_EQ(std::count(h->bytes().begin() + 824, h->bytes().end(), 0), 1596 - 824);
  EXPECT_EQ(file->findChunk(OdString("Dgn~S"))->bytes(), odd.settingsBytes);
  EXPECT_EQ(file->findChunk(OdString("Dgn~Mf"))->bytes(), odd.secondSettingsBytes);

  // A stored time that is no number loads as 0.
  OdDgFilePtr nan = OdDgFile::createNew(OdString("nan.dgn"));
  addStream(nan.get(), "Dgn~H", headerBytes(824, 1, std::numeric_limits<double>::quiet_NaN()));
  // Both raw streams have to be added although the test is about the time, because a load is
  // refused when one of them is absent.
  addStream(nan.get(), "Dgn~S", odd.settingsBytes);
  addStream(nan.get(), "Dgn~Mf", odd.secondSettingsBytes);
  OdMemoryStreamPtr nanStream = OdMemoryStream::create();
  nan->saveTo(nanStream.get());
  nanStream->rewind();
  OdDgDatabasePtr fromNan = services->createDatabase();
  fromNan->readFile(nanStream.get());
  EXPECT_EQ(fromNan->getHeaderTimeStamp(), 0.0);
}

// A new database is made at the current universal time, in milliseconds
// since 1970, whatever zone the machine keeps its clock in.
TEST_F(HeaderStream, ANewDatabaseHoldsTheUniversalTimeOfItsMaking)
{
  // In these POSIX zone strings a positive number means west of Greenwich, so XST-14 is 14 hours
  // ahead of universal time, YST11 is 11 hours behind it and ZST-5:30 is five and a half hours
  // ahead.
  const char* zones[] = {"UTC0", "XST-14", "YST11", "ZST-5:30"};
  const char* kept = std::getenv("TZ");
  // The value is copied because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string keptZone = kept ? kept : "";
  for (const char* zone : zones)
  {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    // Makes the C library take over the zone just set; changing the variable does not guarantee
    // that by itself.
    tzset();
    // Read from the clock the database reads: time() is a coarser clock
    // that may still show the second before the one the stamp got.
    const auto nowMs = [] {
      // Whole seconds turned into milliseconds, the same resolution on both sides of the
      // comparison, so the bounds may equal the stamp.
      return static_cast<double>(OdTimeStamp(OdTimeStamp::kInitUniversalTime).secondsSince1970()) * 1000.0;
    };
    const double before = nowMs();
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    const double after = nowMs();
    // A stamp taken from local time would miss this window by hours: in XST-14 it would be 14 *
    // 3600 * 1000 = 50,400,000 ms too late.
    EXPECT_GE(db->getHeaderTimeStamp(), before);
    EXPECT_LE(db->getHeaderTimeStamp(), after);
  }
  // The environment belongs to the whole process, so the earlier zone is put back for the tests
  // that follow. A variable that was not set is removed again, since an empty value is not the
  // same as none.
  if (kept)
    setenv("TZ", keptZone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The stamp a save writes into "Ziv~SH" and reads back under the file's
// save time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "storage/DgFileStamp.h"
#include "database/DgHostAppServices.h"
#include "elements/DgDispHeader.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
// Writes one stamp into a fresh memory stream and returns what the stream then holds. The length
// is taken from the stream rather than from `kDgFileStampSize`, so a test can check the size
// itself.
std::vector<OdUInt8> stampBytes(OdUInt8 seed)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  writeFileStamp(out.get(), seed);
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(out->length()));
  out->rewind();
  if (!bytes.empty())
    out->getBytes(bytes.data(), bytes.size());
  return bytes;
}

// Feeds the given bytes to `readFileStamp` and returns its version, where 0 means that no stamp
// was recognised. `endedAt`, when given, receives the stream position after the read, which lets a
// caller check how far the reader went.
OdUInt32 readBack(const std::vector<OdUInt8>& bytes, OdUInt8 seed, OdUInt64* endedAt = nullptr)
{
  OdMemoryStreamPtr in = OdMemoryStream::create();
  if (!bytes.empty())
    in->putBytes(bytes.data(), bytes.size());
  in->rewind();
  const OdUInt32 version = readFileStamp(in.get(), seed);
  if (endedAt)
    *endedAt = in->tell();
  return version;
}

// Four different bytes, so a version stored in the wrong byte order or with a byte repeated would
// not compare equal.
OdUInt32 fixedVersion()
{
  return 0x04030201u;
}
} // namespace

TEST(FileStamp, ReadsBackUnderItsKeyAlone)
{
  // The keys include both ends of the byte range and the two values around the sign bit, 0x7F and
  // 0x80, where signed arithmetic on the key would show.
  for (int seed : {0, 1, 0x5A, 0x7F, 0x80, 0xFF})
  {
    SCOPED_TRACE(seed);
    const std::vector<OdUInt8> bytes = stampBytes(static_cast<OdUInt8>(seed));
    ASSERT_EQ(bytes.size(), kDgFileStampSize);
    EXPECT_EQ(readBack(bytes, static_cast<OdUInt8>(seed)), kDgLibraryStampVersion);
    // Another key unchains the first byte differently: the text is lost.
    EXPECT_EQ(readBack(bytes, static_cast<OdUInt8>(seed ^ 0x01)), 0u);
    EXPECT_EQ(readBack(bytes, static_cast<OdUInt8>(seed ^ 0x80)), 0u);
    // The bytes are chained: stamps under two keys share no byte position.
    const std::vector<OdUInt8> other = stampBytes(static_cast<OdUInt8>(seed + 1));
    // For the key 0xFF the cast above wraps `seed + 1` to 0, so the last round compares the stamps
    // of keys 0xFF and 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      EXPECT_NE(bytes[i], other[i]) << i;
  }
}

TEST(FileStamp, CutShortOrForeignStampsReadAsNone)
{
  const std::vector<OdUInt8> good = stampBytes(0x33);
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> bytes;
  };
  std::vector<Case> cases{{"empty", {}},
                          {"eight bytes", std::vector<OdUInt8>(good.begin(), good.begin() + 8)},
                          {"text without version", std::vector<OdUInt8>(good.begin(), good.begin() + 11)}};
  // Each round starts again from `good` and flips one bit of one byte, so a case fails on that
  // byte alone and a text position the reader ignored would show up.
  for (std::size_t i = 0; i < kDgFileStampTextSize; ++i)
  {
    Case c{"a text byte changed", good};
    c.bytes[i] ^= 0x10;
    cases.push_back(c);
  }
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdUInt64 endedAt = 0;
    EXPECT_EQ(readBack(c.bytes, 0x33, &endedAt), 0u);
    // Even when a stamp is refused, the reader must not move past the bytes it was given; for the
    // empty case that means it stays at 0.
    EXPECT_LE(endedAt, c.bytes.size());
  }
  EXPECT_EQ(readFileStamp(nullptr, 0), 0u);
  EXPECT_THROW(writeFileStamp(nullptr, 0), OdError);
  // Filler changes do not matter: only text and version are read.
  std::vector<OdUInt8> filler = good;
  filler[15] ^= 0xFF;
  EXPECT_EQ(readBack(filler, 0x33), kDgLibraryStampVersion);
}

TEST(FileStamp, AnInstalledHookGivesTheVersionBytes)
{
  // The hook is shared state that outlasts this test. It is set just for the one stamp and cleared
  // before the checks, so the read below gets 0x04030201 from the stamp's bytes and not from the
  // hook.
  odDgSetFileStampVersionHook(&fixedVersion);
  const std::vector<OdUInt8> bytes = stampBytes(9);
  odDgSetFileStampVersionHook(nullptr);
  EXPECT_EQ(readBack(bytes, 9), 0x04030201u);
  EXPECT_EQ(odDgFileStampVersion(), kDgLibraryStampVersion);
  EXPECT_EQ(readBack(stampBytes(9), 9), kDgLibraryStampVersion);
}

TEST(FileStamp, TheKeyIsTheByteSumOfTheWholeSeconds)
{
  struct Case
  {
    double ms;
    int key;
  };
  // The key adds the four bytes of the seconds and keeps the low byte. For 1609459200, which is
  // 0x5FEE6600, that is 0x00 + 0x66 + 0xEE + 0x5F = 0x1B3, so the key is 0xB3. Negative and
  // non-finite times have no such seconds and must give 0; C++ leaves their conversion to an
  // unsigned integer undefined.
  const Case cases[] = {
    {0.0, 0},
    {1999.0, 1},                                   // whole seconds only
    {1000.0 * 0x01020304, 0x0A},                   // 4 + 3 + 2 + 1
    {1000.0 * 0x1FF, 0x00},                        // 0xFF + 0x01, carried out
    {1000.0 * 1609459200.0, (0x5FEE6600 + 0x5FEE66 + 0x5FEE + 0x5F) & 0xFF},
    {-5000.0, 0},
    {std::numeric_limits<double>::quiet_NaN(), 0},
    {std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(odDgFileStampKey(c.ms), c.key) << c.ms;
}

TEST(FileStamp, ANewDatabaseIsSavedStampedAndReadsItBack)
{
  // Declared first so that it is destroyed last, after the services, the databases and the file
  // opened below.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  ASSERT_TRUE(db->fileStamp().empty());
  EXPECT_EQ(db->getSavedByVersion(), 0u);
  // The process id keeps test runs that happen at the same time from writing to the same file.
  const std::string path = "/tmp/vt_dgn_stamp_" + std::to_string(getpid()) + ".dgn";
  // The two clock readings enclose the save, so the time stored in the file can be checked as a
  // range without knowing its exact value.
  const double before = currentTimeMilliseconds();
  db->writeFile(OdString(path));
  const double after = currentTimeMilliseconds();

  OdDgFilePtr file = OdDgFile::open(OdString(path), false, false, false);
  ASSERT_FALSE(file.isNull());
  OdDgBaseChunk* chunk = file->findChunk(OdString("Ziv~SH"));
  ASSERT_NE(chunk, nullptr);
  const OdDgByteArray stored = chunk->bytes();
  ASSERT_EQ(stored.size(), kDgFileStampSize);

  // The file holds the time of the save, and the stamp is keyed to it.
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  EXPECT_GE(back->getHeaderTimeStamp(), before);
  EXPECT_LE(back->getHeaderTimeStamp(), after);
  // The key comes from the time as read back from the file. If the save stamped with one time and
  // stored another, the stored bytes would normally not decode here.
  const OdUInt8 key = odDgFileStampKey(back->getHeaderTimeStamp());
  EXPECT_EQ(readBack(std::vector<OdUInt8>(stored.begin(), stored.end()), key), kDgLibraryStampVersion);
  EXPECT_EQ(back->getSavedByVersion(), kDgLibraryStampVersion);
  EXPECT_EQ(back->fileStamp(), stored);
  // A database that was read is stamped again when it is saved again.
  back->writeFile(OdString(path));
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(path));
  // Not strictly greater, since both saves can fall within the same clock tick.
  EXPECT_GE(again->getHeaderTimeStamp(), back->getHeaderTimeStamp());
  EXPECT_EQ(again->getSavedByVersion(), kDgLibraryStampVersion);
  std::remove(path.c_str());
}

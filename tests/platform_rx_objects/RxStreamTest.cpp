// Memory streams, flat streams over borrowed bytes, file streams and the
// system services' file and environment calls.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "OdRxSystemServices.h"

namespace
{
// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on, wrapping from 255 at i = 36 to 6 at i = 37.
// As 7 is odd, no value repeats within 256 bytes, so a byte shifted by a few places is noticed.
std::vector<OdUInt8> pattern(size_t n)
{
  std::vector<OdUInt8> bytes(n);
  for (size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<OdUInt8>(i * 7 + 3);
  return bytes;
}

// A folder of its own for each test, removed afterwards.
struct TempFolder
{
  std::string path;
  TempFolder()
  {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/rx_stream_XXXXXX";
    path = ::mkdtemp(name);
  }
  // Removes the folder with its contents. The tests declare the folder before their streams, so
  // the streams are destroyed first.
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  OdString file(const char* name) const { return OdString((path + "/" + name).c_str()); }
};
} // namespace

TEST(RxMemoryStreams, PagesAreAllocatedAsBytesArrive)
{
  OdMemoryStreamPtr pDefault = OdMemoryStream::create();
  EXPECT_EQ(pDefault->pageDataSize(), 8192u);

  OdMemoryStreamPtr pStream = OdMemoryStream::create(256);
  // A page is allocated when a byte needs it, not when the stream is created.
  EXPECT_EQ(pStream->numPages(), 0u);
  const std::vector<OdUInt8> bytes = pattern(1000);
  // Exactly one full page: the second must not appear before byte 257 arrives.
  pStream->putBytes(bytes.data(), 256);
  EXPECT_EQ(pStream->numPages(), 1u);
  pStream->putByte(bytes[256]);
  EXPECT_EQ(pStream->numPages(), 2u);
  pStream->putBytes(bytes.data() + 257, bytes.size() - 257);
  // 1000 bytes need three full pages of 256, which hold 768, and a fourth for the other 232.
  EXPECT_EQ(pStream->numPages(), 4u);
  EXPECT_EQ(pStream->length(), 1000u);
  EXPECT_TRUE(pStream->isEof());

  // Reads across page borders give back what was written.
  pStream->rewind();
  std::vector<OdUInt8> back(1000);
  // The first read crosses the border at 256, and the last one, from 301 to 1000, crosses those at
  // 512 and 768.
  pStream->getBytes(back.data(), 300);
  back[300] = pStream->getByte();
  pStream->getBytes(back.data() + 301, 699);
  EXPECT_EQ(back, bytes);

  // Overwriting in the middle keeps the length.
  pStream->seek(510, OdDb::kSeekFromStart);
  const OdUInt8 patch[4] = {0xAA, 0xBB, 0xCC, 0xDD};
  // The four bytes cover 510 to 513 and so straddle the border at 512.
  pStream->putBytes(patch, 4);
  EXPECT_EQ(pStream->length(), 1000u);
  // 1000 - 490 = 510, the first patched byte. Reading it moves the position to 511.
  pStream->seek(-490, OdDb::kSeekFromEnd);
  EXPECT_EQ(pStream->getByte(), 0xAA);
  EXPECT_EQ(pStream->tell(), 511u);
}

TEST(RxMemoryStreams, ReadingPastTheEndFailsCleanly)
{
  OdMemoryStreamPtr pStream = OdMemoryStream::create(16);
  const std::vector<OdUInt8> bytes = pattern(40);
  pStream->putBytes(bytes.data(), bytes.size());
  pStream->seek(30, OdDb::kSeekFromStart);
  std::vector<OdUInt8> buffer(64, 0);
  // From 30 only 10 of the 40 bytes are left, so 11 is one too many.
  EXPECT_EQ(codeOf([&] { pStream->getBytes(buffer.data(), 11); }), eEndOfFile);
  EXPECT_EQ(pStream->tell(), 40u) << "a failed read leaves the stream at its end";
  EXPECT_EQ(buffer[0], 0) << "nothing is delivered by a failed read";
  EXPECT_EQ(codeOf([&] { pStream->getByte(); }), eEndOfFile);
  // A huge request is refused before anything is touched.
  pStream->rewind();
  // The largest 64-bit length: a check that added it to a position could wrap round and let it
  // through. The buffer holds only 64 bytes.
  EXPECT_EQ(codeOf([&] { pStream->getBytes(buffer.data(), ~0ull); }), eEndOfFile);
  OdMemoryStreamPtr pEmpty = OdMemoryStream::create();
  EXPECT_EQ(codeOf([&] { pEmpty->getByte(); }), eEndOfFile);
}

TEST(RxMemoryStreams, SeekLimits)
{
  OdMemoryStreamPtr pStream = OdMemoryStream::create(8);
  const std::vector<OdUInt8> bytes = pattern(20);
  pStream->putBytes(bytes.data(), bytes.size());
  // Positions from 0 up to the length are valid, so 20 is allowed and 21 is not. From the end, -21
  // would give -1. The two extreme offsets must be refused without the sum overflowing.
  struct Case
  {
    OdInt64 offset;
    OdDb::FilerSeekType from;
    OdUInt64 expected; // ~0 for an error
  } cases[] = {
    {0, OdDb::kSeekFromStart, 0},       {20, OdDb::kSeekFromStart, 20},
    {21, OdDb::kSeekFromStart, ~0ull},  {-1, OdDb::kSeekFromStart, ~0ull},
    {-20, OdDb::kSeekFromEnd, 0},       {-21, OdDb::kSeekFromEnd, ~0ull},
    {1, OdDb::kSeekFromEnd, ~0ull},     {INT64_MIN, OdDb::kSeekFromEnd, ~0ull},
    {INT64_MAX, OdDb::kSeekFromStart, ~0ull},
  };
  for (const Case& c : cases)
  {
    // Each row starts from 5, a position no row expects, so a refused seek that moved would show.
    pStream->seek(5, OdDb::kSeekFromStart);
    if (c.expected == ~0ull)
    {
      EXPECT_EQ(codeOf([&] { pStream->seek(c.offset, c.from); }), eInvalidInput) << c.offset;
      EXPECT_EQ(pStream->tell(), 5u) << "a refused seek does not move";
    }
    else
    {
      EXPECT_EQ(pStream->seek(c.offset, c.from), c.expected) << c.offset;
    }
  }
  pStream->seek(5, OdDb::kSeekFromStart);
  // 5 + 3 = 8, and 8 - 8 = 0 in the next line.
  EXPECT_EQ(pStream->seek(3, OdDb::kSeekFromCurrent), 8u);
  EXPECT_EQ(pStream->seek(-8, OdDb::kSeekFromCurrent), 0u);
}

TEST(RxMemoryStreams, TruncateAndCopy)
{
  OdMemoryStreamPtr pStream = OdMemoryStream::create(10);
  const std::vector<OdUInt8> bytes = pattern(35);
  pStream->putBytes(bytes.data(), bytes.size());
  EXPECT_EQ(pStream->numPages(), 4u);
  pStream->seek(12, OdDb::kSeekFromStart);
  // Cuts at the current position, 12. Two pages of 10 are enough for that, so the other two of the
  // four are given back.
  pStream->truncate();
  EXPECT_EQ(pStream->length(), 12u);
  EXPECT_EQ(pStream->numPages(), 2u);

  OdMemoryStreamPtr pCopy = OdMemoryStream::create();
  // The end of the range is excluded: 2 to 7 copies the five bytes 2, 3, 4, 5 and 6.
  pStream->copyDataTo(pCopy, 2, 7);
  EXPECT_EQ(pStream->tell(), 12u) << "the ranged copy restores the position";
  ASSERT_EQ(pCopy->length(), 5u);
  pCopy->rewind();
  for (int i = 2; i < 7; ++i)
    EXPECT_EQ(pCopy->getByte(), bytes[i]);

  pStream->seek(10, OdDb::kSeekFromStart);
  // Without a range the copy runs from the current position to the end, here bytes 10 and 11.
  // Reading had left pCopy at its end, so they are appended: 5 + 2 = 7.
  pStream->copyDataTo(pCopy);
  EXPECT_EQ(pCopy->length(), 7u);
  EXPECT_TRUE(pStream->isEof());
  // The range ends at 13, beyond the length of 12.
  EXPECT_EQ(codeOf([&] { pStream->copyDataTo(pCopy, 5, 13); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { pStream->copyDataTo(pStream); }), eInvalidInput);
}

TEST(RxMemoryStreams, PageSizeRules)
{
  EXPECT_EQ(codeOf([] { OdMemoryStream::create(0); }), eInvalidInput);
  OdMemoryStreamPtr pStream = OdMemoryStream::create();
  // Allowed while the stream has no pages. Once the first byte has allocated one, a change of size
  // is refused.
  pStream->setPageDataSize(1024);
  EXPECT_EQ(pStream->pageDataSize(), 1024u);
  pStream->putByte(1);
  EXPECT_EQ(codeOf([&] { pStream->setPageDataSize(256); }), eNotApplicable);
  pStream->reserve(5000);
  // Four pages of 1024 hold 4096 bytes, so 5000 need a fifth.
  EXPECT_EQ(pStream->numPages(), 5u);
  EXPECT_EQ(pStream->length(), 1u) << "reserving adds no bytes";
}

TEST(RxFlatMemStreams, ReadsAndWritesInPlaceWithinTheBytes)
{
  std::vector<OdUInt8> bytes = pattern(10);
  // The cast chooses the overload: a void pointer gives a writable stream, a const one further
  // down a stream that refuses writes. The stream uses the caller's bytes directly, so they must
  // outlive it.
  OdFlatMemStreamPtr pStream = OdFlatMemStream::create(static_cast<void*>(bytes.data()), bytes.size());
  EXPECT_EQ(pStream->length(), 10u);
  EXPECT_EQ(pStream->getByte(), bytes[0]);
  pStream->seek(8, OdDb::kSeekFromStart);
  pStream->putByte(0x42);
  EXPECT_EQ(bytes[8], 0x42) << "writes go to the borrowed bytes";
  const OdUInt8 two[2] = {1, 2};
  // One byte is left at position 9. The write of two is refused as a whole and the position stays,
  // whereas the failed read below moves to the end.
  EXPECT_EQ(codeOf([&] { pStream->putBytes(two, 2); }), eEndOfFile);
  EXPECT_EQ(pStream->tell(), 9u);
  OdUInt8 out[4];
  EXPECT_EQ(codeOf([&] { pStream->getBytes(out, 2); }), eEndOfFile);
  EXPECT_TRUE(pStream->isEof());

  const std::vector<OdUInt8> constant = pattern(4);
  // The last argument is the starting position. It may not exceed the length, so 5 of 4 is refused
  // below.
  OdFlatMemStreamPtr pReadOnly = OdFlatMemStream::create(static_cast<const void*>(constant.data()), 4, 1);
  EXPECT_EQ(pReadOnly->tell(), 1u);
  EXPECT_EQ(codeOf([&] { pReadOnly->putByte(0); }), eNotApplicable);
  EXPECT_EQ(codeOf([&] { OdFlatMemStream::create(static_cast<const void*>(constant.data()), 4, 5); }),
            eInvalidInput);
  EXPECT_EQ(codeOf([] { OdFlatMemStream::create(static_cast<const void*>(nullptr), 4); }), eInvalidInput);
  // Null is accepted when the length is 0, which makes an empty stream.
  OdFlatMemStreamPtr pEmpty = OdFlatMemStream::create(static_cast<const void*>(nullptr), 0);
  EXPECT_TRUE(pEmpty->isEof());
}

TEST(RxFileStreams, NamesThatAreNotUtf8OpenTheirFiles)
{
  // File names are bytes: one taken in as text must open the same file.
  TempFolder folder;
  // The byte 0xFF never occurs in UTF-8. The literal is split because the hex escape would
  // otherwise take in the following "a" as another digit.
  const std::string bytes = folder.path + "/pl\xFF" "an.bin";
  const OdString name = odFileNameToString(bytes);
  {
    // The block ends the stream before the file is examined and opened again.
    OdStreamBufPtr pOut =
      odrxSystemServices()->createFile(name, OdFileMode::kFileWrite, OdFileMode::kShareDenyNo, OdFileMode::kCreateAlways);
    pOut->putByte(42);
  }
  struct stat st;
  // Checks with the raw bytes through the system call, so a wrong conversion of the name cannot
  // hide itself.
  ASSERT_EQ(::stat(bytes.c_str(), &st), 0) << "the file has the name's own bytes";
  EXPECT_EQ(st.st_size, 1);
  EXPECT_TRUE(odrxSystemServices()->accessFile(name, OdFileMode::kFileRead));
  OdStreamBufPtr pIn = odrxSystemServices()->createFile(name);
  EXPECT_EQ(pIn->getByte(), 42);
}

TEST(RxFileStreams, WriteThenReadBack)
{
  TempFolder folder;
  const OdString name = folder.file("data.bin");
  // More than 65536 bytes, so a length cut to 16 bits would show.
  const std::vector<OdUInt8> bytes = pattern(70000);
  {
    OdStreamBufPtr pOut =
      odrxSystemServices()->createFile(name, OdFileMode::kFileWrite, OdFileMode::kShareDenyNo, OdFileMode::kCreateAlways);
    pOut->putBytes(bytes.data(), bytes.size());
    EXPECT_EQ(pOut->length(), bytes.size());
    EXPECT_EQ(pOut->fileName(), name);
  }
  EXPECT_TRUE(odrxSystemServices()->accessFile(name, OdFileMode::kFileRead));

  // With only a name given, the file is opened for reading and must exist.
  OdStreamBufPtr pIn = odrxSystemServices()->createFile(name);
  EXPECT_EQ(pIn->length(), bytes.size());
  std::vector<OdUInt8> back(bytes.size());
  pIn->getBytes(back.data(), back.size());
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(pIn->isEof());
  EXPECT_EQ(codeOf([&] { pIn->getByte(); }), eEndOfFile);
  // Seeking still works after the failed read: 70000 - 3 = 69997.
  pIn->seek(-3, OdDb::kSeekFromEnd);
  EXPECT_EQ(pIn->getByte(), bytes[bytes.size() - 3]);
  EXPECT_EQ(codeOf([&] { pIn->putByte(1); }), eNotApplicable) << "a read stream refuses writes";
}

TEST(RxFileStreams, ReadWriteMixAndTruncate)
{
  TempFolder folder;
  const OdString name = folder.file("rw.bin");
  // kOpenAlways creates the file here, as the new folder is empty.
  OdFileStreamPtr pFile = OdFileStream::create(name, OdFileMode::kFileRead | OdFileMode::kFileWrite, OdFileMode::kShareDenyNo,
                                                   OdFileMode::kOpenAlways);
  const std::vector<OdUInt8> bytes = pattern(100);
  pFile->putBytes(bytes.data(), 100);
  pFile->seek(10, OdDb::kSeekFromStart);
  EXPECT_EQ(pFile->getByte(), bytes[10]);
  // The read moved the position to 11, and the write must land there without a seek in between.
  pFile->putByte(0xEE); // at 11, right after a read
  pFile->seek(11, OdDb::kSeekFromStart);
  EXPECT_EQ(pFile->getByte(), 0xEE);
  pFile->seek(50, OdDb::kSeekFromStart);
  pFile->truncate();
  EXPECT_EQ(pFile->length(), 50u);
  pFile->close();
  // A closed stream object still exists but refuses to be read.
  EXPECT_EQ(codeOf([&] { pFile->getByte(); }), eNotApplicable);

  // Opened afresh by name, to see that the shorter length reached the file itself.
  OdStreamBufPtr pIn = odrxSystemServices()->createFile(name);
  EXPECT_EQ(pIn->length(), 50u);
}

TEST(RxFileStreams, OpenFailures)
{
  TempFolder folder;
  const OdString existing = folder.file("there.bin");
  // The returned pointer is a temporary, so the stream ends with this statement and leaves an
  // empty file behind.
  odrxSystemServices()->createFile(existing, OdFileMode::kFileWrite, OdFileMode::kShareDenyNo, OdFileMode::kCreateNew);
  // Three kinds of failure are told apart: nothing to open gives eFileNotFound; a file that must
  // not exist yet, or a folder, gives eFileAccessErr; and arguments that make no sense together,
  // such as an empty name, no access at all or creating with read access only, give eInvalidInput.
  struct Case
  {
    OdString name;
    OdUInt32 access;
    OdUInt32 creation;
    OdResult code;
  } cases[] = {
    {folder.file("missing.bin"), OdFileMode::kFileRead, OdFileMode::kOpenExisting, eFileNotFound},
    {folder.file("missing.bin"), OdFileMode::kFileWrite, OdFileMode::kTruncateExisting, eFileNotFound},
    {existing, OdFileMode::kFileWrite, OdFileMode::kCreateNew, eFileAccessErr},
    {OdString(folder.path.c_str()), OdFileMode::kFileRead, OdFileMode::kOpenExisting, eFileAccessErr},
    {OdString(), OdFileMode::kFileRead, OdFileMode::kOpenExisting, eInvalidInput},
    {existing, 0, OdFileMode::kOpenExisting, eInvalidInput},
    {existing, OdFileMode::kFileRead, OdFileMode::kCreateAlways, eInvalidInput},
    {existing, OdFileMode::kFileRead, 99, eInvalidInput},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(codeOf([&] { odrxSystemServices()->createFile(c.name, c.access, OdFileMode::kShareDenyNo, c.creation); }),
              c.code)
      << c.name.toUtf8();
  }
  try
  {
    // The same failure again, this time for the file name that the error carries.
    odrxSystemServices()->createFile(folder.file("missing.bin"));
    ADD_FAILURE();
  }
  catch (const OdError_FileNotFound& e)
  {
    EXPECT_EQ(e.fileName(), folder.file("missing.bin"));
  }
  EXPECT_FALSE(odrxSystemServices()->accessFile(folder.file("missing.bin"), OdFileMode::kFileRead));
  EXPECT_FALSE(odrxSystemServices()->accessFile(OdString(folder.path.c_str()), OdFileMode::kFileRead))
    << "a folder is not a readable file";
  EXPECT_FALSE(odrxSystemServices()->accessFile(OdString(), OdFileMode::kFileRead));
}

TEST(RxFileStreams, NamedPipeNeverBlocksTheOpen)
{
  // Nobody writes to or reads from the pipe: a blocking open would wait
  // forever. Reading finds no bytes; writing finds no reader.
  TempFolder folder;
  const OdString pipeName = folder.file("pipe");
  ASSERT_EQ(::mkfifo(pipeName.toUtf8().c_str(), 0600), 0);
  // Must return at once although the pipe has no writer; such a pipe then looks like an empty
  // file.
  OdStreamBufPtr pIn = odrxSystemServices()->createFile(pipeName, OdFileMode::kFileRead);
  EXPECT_EQ(pIn->length(), 0u);
  EXPECT_EQ(codeOf([&] { pIn->getByte(); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { odrxSystemServices()->createFile(OdString(L"/nonexistent-dir/x"), OdFileMode::kFileWrite,
                                                           OdFileMode::kShareDenyNo, OdFileMode::kCreateAlways); }),
            eFileNotFound);
  // The pipe's only reader must be gone first, because the next line expects an open for writing
  // to find none.
  pIn.release();
  EXPECT_EQ(codeOf([&] { odrxSystemServices()->createFile(pipeName, OdFileMode::kFileWrite); }), eFileAccessErr);
}

TEST(RxSystemServices, EnvironmentAndMessages)
{
  OdRxSystemServices* pServices = odrxSystemServices();
  OdString value("unchanged");
  EXPECT_EQ(pServices->getEnvVar(OdString("RX_TEST_UNSET_VARIABLE"), value), eKeyNotFound);
  // A failed lookup leaves the caller's string as it was.
  EXPECT_EQ(value, OdString("unchanged"));
  EXPECT_EQ(pServices->setEnvVar(OdString("RX_TEST_VARIABLE"), OdString("a:b")), eOk);
  EXPECT_EQ(pServices->getEnvVar(OdString("RX_TEST_VARIABLE"), value), eOk);
  EXPECT_EQ(value, OdString("a:b"));
  // Setting an empty value removes the variable, so the lookup that follows does not find it.
  EXPECT_EQ(pServices->setEnvVar(OdString("RX_TEST_VARIABLE"), OdString()), eOk);
  EXPECT_EQ(pServices->getEnvVar(OdString("RX_TEST_VARIABLE"), value), eKeyNotFound);
  // The environment separates a name from its value with "=", so a name cannot contain one.
  EXPECT_EQ(pServices->setEnvVar(OdString("A=B"), OdString("x")), eInvalidInput);
  EXPECT_EQ(pServices->formatMessage(eEndOfFile), OdString(odResultDescription(eEndOfFile)));
  EXPECT_GT(pServices->currentTimeSeconds(), 1600000000);
}

TEST(RxSystemServices, InstalledServicesReplaceTheDefault)
{
  // Overrides accessFile alone and inherits the other services.
  struct Counting : public OdRxSystemServices
  {
    int calls = 0;
    bool accessFile(const OdString&, OdUInt32) override
    {
      ++calls;
      return true;
    }
  };
  // A static object on the stack: references taken and released on it while it is installed must
  // not try to free it.
  OdStaticRxObject<Counting> mine;
  OdRxSystemServices* pDefault = odrxSystemServices();
  odrxInitialize(&mine);
  EXPECT_EQ(odrxSystemServices(), &mine);
  // No such file exists, so the answer true can only come from the installed object.
  EXPECT_TRUE(odrxSystemServices()->accessFile(OdString("/no/such/file"), OdFileMode::kFileRead));
  EXPECT_EQ(mine.calls, 1);
  // Has to happen before the local object goes out of scope, and it brings back the same default
  // object as before.
  odrxUninitialize();
  EXPECT_EQ(odrxSystemServices(), pDefault);
}

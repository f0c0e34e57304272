// Handles of the kit: names, modes, sizes, and what closing leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CfbTestSupport.h"
#include "OdCompoundFile.h"

using namespace cfbtest;

namespace
{
// Five entries in three levels: closing "st" has to reach "x" directly and "y" through "sub",
// while "big" lies outside it.
Bytes fixture()
{
  return buildFile({{"big", true, pattern(5000, 1)}, {"st", false, {}}, {"st/x", true, pattern(10, 3)},
                    {"st/sub", false, {}}, {"st/sub/y", true, pattern(20, 4)}});
}

// Keeps a file open for the length of a test and closes it even when an ASSERT returns early. The
// root handle needs no release of its own, since it goes with the file.
struct OpenFile
{
  CfbFile* file = nullptr;
  CfbStorage* root = nullptr;
  // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor. After a failed open the pointers may be null and the test body still runs.
  explicit OpenFile(const Bytes& bytes)
  {
    EXPECT_EQ(kCfbOk, openBytes(bytes, &file));
    EXPECT_EQ(kCfbOk, getRootStorage(file, &root));
  }
  ~OpenFile()
  {
    if (file)
      closeStructuredStorage(&file);
  }
};
} // namespace

// A handle depends on the storage it was opened through, at any depth. Ending it is not the same
// as freeing it: the caller's pointer remains usable for calls, which answer kCfbIllegalCall,
// until it is closed or the file is.
TEST(CfbHandles, ClosingAStorageEndsWhatWasOpenedThroughIt)
{
  OpenFile f(fixture());
  CfbStorage* st = nullptr;
  CfbStorage* sub = nullptr;
  CfbStream* x = nullptr;
  CfbStream* y = nullptr;
  CfbStream* big = nullptr;
  ASSERT_EQ(kCfbOk, openStorageEntry(f.root, L"st", &st));
  ASSERT_EQ(kCfbOk, openStorageEntry(st, L"sub", &sub));
  ASSERT_EQ(kCfbOk, openStreamEntry(st, L"x", &x));
  ASSERT_EQ(kCfbOk, openStreamEntry(sub, L"y", &y));
  ASSERT_EQ(kCfbOk, openStreamEntry(f.root, L"big", &big));

  ASSERT_EQ(kCfbOk, closeStorageEntry(&st));
  EXPECT_EQ(nullptr, st);
  // Handles beneath are ended but stay safe to pass and to close.
  char buffer[4];
  // The count goes in as the bytes wanted and comes back as the bytes read, so it is set again
  // before the later read.
  OdUInt32 n = sizeof buffer;
  EXPECT_EQ(kCfbIllegalCall, readStreamBytes(x, buffer, &n));
  OdUInt64 left = 0;
  EXPECT_EQ(kCfbIllegalCall, getStreamBytesLeft(y, &left));
  EntryInfo* info = nullptr;
  OdUInt32 count = 0;
  EXPECT_EQ(kCfbIllegalCall, listStorageEntries(sub, &info, &count));
  // Closing an ended handle still succeeds, so callers can release their handles in any order, the
  // parent first included.
  EXPECT_EQ(kCfbOk, closeStreamEntry(&y));
  EXPECT_EQ(kCfbOk, closeStorageEntry(&sub));
  // x is left for the file's close to release. A handle from elsewhere lives on.
  n = sizeof buffer;
  EXPECT_EQ(kCfbOk, readStreamBytes(big, buffer, &n));
  EXPECT_EQ(sizeof buffer, n);
  EXPECT_EQ(kCfbOk, closeStreamEntry(&big));
  // The first close set the pointer to null, so a second close is reported as a bad call rather
  // than touching released memory.
  EXPECT_EQ(kCfbIllegalCall, closeStreamEntry(&big));   // already cleared
}

TEST(CfbHandles, RootIsClosedOnlyWithTheFile)
{
  OpenFile f(fixture());
  // A copy is passed so that a close which cleared the pointer would show up against f.root.
  CfbStorage* root = f.root;
  EXPECT_EQ(kCfbIllegalCall, closeStorageEntry(&root));
  EXPECT_EQ(f.root, root);
  EntryInfo* info = nullptr;
  ASSERT_EQ(kCfbOk, getStorageEntryInfo(root, &info));
  EXPECT_EQ(std::wstring(L"Root Entry"), info->name);
  EXPECT_EQ(kCfbStorageKind, info->kind);
  // The caller owns the returned info and frees it with the number of entries it holds, one here;
  // the pointer is cleared.
  freeEntryInfo(&info, 1);
  EXPECT_EQ(nullptr, info);
}

TEST(CfbHandles, NamesAndLookUps)
{
  OpenFile f(fixture());
  CfbStream* s = nullptr;
  CfbStorage* st = nullptr;
  EXPECT_EQ(kCfbOk, openStreamEntry(f.root, L"BIG", &s));      // the format ignores case
  closeStreamEntry(&s);
  EXPECT_EQ(kCfbNotFound, openStreamEntry(f.root, L"missing", &s));
  EXPECT_EQ(nullptr, s);
  // An entry of the wrong kind counts as not found, and the same holds for a stream asked for as a
  // storage. Only an empty or null name, or a null parent, is an illegal call.
  EXPECT_EQ(kCfbNotFound, openStreamEntry(f.root, L"st", &s));   // a storage, not a stream
  EXPECT_EQ(kCfbNotFound, openStorageEntry(f.root, L"big", &st));
  EXPECT_EQ(kCfbIllegalCall, openStreamEntry(f.root, L"", &s));
  EXPECT_EQ(kCfbIllegalCall, openStreamEntry(f.root, nullptr, &s));
  EXPECT_EQ(kCfbIllegalCall, openStreamEntry(nullptr, L"big", &s));
}

// openBytes opens for reading only. Changes are refused with kCfbIllegalCall, not with the
// kCfbAccessMode that a write-only file gives for reads.
TEST(CfbHandles, ReadOnlyFilesRefuseChanges)
{
  OpenFile f(fixture());
  CfbStream* s = nullptr;
  CfbStorage* st = nullptr;
  EXPECT_EQ(kCfbIllegalCall, createStreamEntry(f.root, L"new", &s));
  EXPECT_EQ(kCfbIllegalCall, createStorageEntry(f.root, L"new", &st));
  ASSERT_EQ(kCfbOk, openStreamEntry(f.root, L"big", &s));
  OdUInt32 n = 1;
  EXPECT_EQ(kCfbIllegalCall, writeStreamBytes(s, "z", &n));
  closeStreamEntry(&s);
}

TEST(CfbHandles, CreatingChecksNames)
{
  // Declared before the file because the block writes into it, so it has to outlive the close at
  // the end.
  Bytes out;
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, createStructuredStorageEx(memoryBlock(&out), kCfbReadWrite, &file, 0));
  CfbStorage* root = nullptr;
  ASSERT_EQ(kCfbOk, getRootStorage(file, &root));
  struct Case
  {
    const wchar_t* name;
    int expected;
  };
  const Case cases[] = {
    {L"Dgn~H", kCfbOk},
    {L"dgn~h", kCfbEntryExists},
    {L"0123456789012345678901234567890", kCfbOk},       // 31 units
    {L"01234567890123456789012345678901", kCfbBadName}, // 32 units
    {L"a/b", kCfbBadName},
    {L"a\\b", kCfbBadName},
    {L"a:b", kCfbBadName},
    {L"a!b", kCfbBadName},
    {L"", kCfbIllegalCall},
    {L"\x05SummaryInformation", kCfbOk},
  };
  for (const Case& c : cases)
  {
    CfbStream* s = nullptr;
    EXPECT_EQ(c.expected, createStreamEntry(root, c.name, &s)) << std::string(c.name, c.name + wcslen(c.name));
    EXPECT_EQ(c.expected == kCfbOk, s != nullptr);
    // For a refused name s is still null; the close then only returns an error, which is ignored.
    closeStreamEntry(&s);
  }
  EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));
}

// The info reports the size recorded in the directory, which lags behind the data until the stream
// is closed, while the bytes left follow the live stream. After writing 100 bytes the info still
// says 0, and nothing is left because the position stands at the end.
TEST(CfbHandles, RecordedSizeChangesWhenTheStreamIsClosed)
{
  Bytes out;
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, createStructuredStorageEx(memoryBlock(&out), kCfbReadWrite, &file, 0));
  CfbStorage* root = nullptr;
  getRootStorage(file, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(kCfbOk, createStreamEntry(root, L"s", &s));
  const Bytes data = pattern(100, 9);
  OdUInt32 n = 100;
  ASSERT_EQ(kCfbOk, writeStreamBytes(s, data.data(), &n));
  EntryInfo* info = nullptr;
  ASSERT_EQ(kCfbOk, getStreamEntryInfo(s, &info));
  EXPECT_EQ(0u, info->size);
  freeEntryInfo(&info, 1);
  // Starts at 1 so that the 0 checked below must have been written by the call.
  OdUInt64 left = 1;
  EXPECT_EQ(kCfbOk, getStreamBytesLeft(s, &left));
  EXPECT_EQ(0u, left);
  closeStreamEntry(&s);

  ASSERT_EQ(kCfbOk, openStreamEntry(root, L"s", &s));
  ASSERT_EQ(kCfbOk, getStreamEntryInfo(s, &info));
  EXPECT_EQ(100u, info->size);
  freeEntryInfo(&info, 1);
  Bytes back(150);
  // Asks for more than the stream holds. A short read is a success, and the count tells how much
  // arrived: 100 of 150.
  n = 150;
  ASSERT_EQ(kCfbOk, readStreamBytes(s, back.data(), &n));
  EXPECT_EQ(100u, n);                                      // stops at the end
  back.resize(100);
  EXPECT_EQ(data, back);
  closeStreamEntry(&s);
  EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));
}

TEST(CfbHandles, FileCallsCheckTheirArguments)
{
  CfbFile* file = nullptr;
  Bytes out;
  EXPECT_EQ(kCfbIllegalCall, openStructuredStorage(nullptr, kCfbRead, &file));
  EXPECT_EQ(kCfbIllegalCall, openStructuredStorage(L"", kCfbRead, &file));
  EXPECT_EQ(kCfbAccessMode, openStructuredStorage(L"x", 7, &file));
  // The same unreachable directory gives different codes: kCfbCannotOpen when opening,
  // kCfbBadHeader when creating. Neither call may set the file pointer, which is checked once
  // after all of them.
  EXPECT_EQ(kCfbCannotOpen, openStructuredStorage(L"/nonexistent/dir/file.dgn", kCfbRead, &file));
  EXPECT_EQ(kCfbBadHeader, createStructuredStorage(L"/nonexistent/dir/file.dgn", kCfbReadWrite, &file, 0));
  EXPECT_EQ(nullptr, file);

  SSRWIS* block = memoryBlock(&out);
  EXPECT_EQ(kCfbIllegalCall, createStructuredStorageEx(block, kCfbReadWrite, &file, 1000));
  EXPECT_EQ(kCfbIllegalCall, createStructuredStorageEx(block, kCfbReadWrite, &file, 1024));
  // A block without its setSize callback is refused even for reading, where nothing would be
  // resized. The pointer is put back so that the next open fails for its contents alone.
  auto setSize = block->setSize;
  block->setSize = nullptr;
  EXPECT_EQ(kCfbIllegalCall, openStructuredStorageEx(block, kCfbRead, &file));
  block->setSize = setSize;
  // A failed open leaves the block with the caller (empty bytes: no compound file).
  EXPECT_EQ(kCfbNotCompoundFile, openStructuredStorageEx(block, kCfbRead, &file));
  // close comes first because it is reached through the structure that free then releases.
  block->close(block);
  std::free(block);
  EXPECT_EQ(kCfbIllegalCall, closeStructuredStorage(&file));
  EXPECT_EQ(kCfbIllegalCall, getRootStorage(nullptr, nullptr));
}

// Both ways to read are closed: an open handle refuses to read, and an existing stream cannot be
// opened again, although creating it was allowed.
TEST(CfbHandles, WriteOnlyFilesRefuseReads)
{
  Bytes out;
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, createStructuredStorageEx(memoryBlock(&out), kCfbWrite, &file, 0));
  CfbStorage* root = nullptr;
  getRootStorage(file, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(kCfbOk, createStreamEntry(root, L"s", &s));
  char c = 0;
  OdUInt32 n = 1;
  EXPECT_EQ(kCfbAccessMode, readStreamBytes(s, &c, &n));
  closeStreamEntry(&s);
  EXPECT_EQ(kCfbAccessMode, openStreamEntry(root, L"s", &s));
  EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));
}

TEST(CfbHandles, ReadWriteOpenChangesTheFileInPlace)
{
  const std::string path = tempPath("readwrite.cfb");
  writeFile(path, fixture());
  // Widens byte by byte, which is right only for an ASCII path.
  const std::wstring wpath(path.begin(), path.end());
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, openStructuredStorage(wpath.c_str(), kCfbReadWrite, &file));
  CfbStorage* root = nullptr;
  getRootStorage(file, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(kCfbOk, createStreamEntry(root, L"added", &s));
  OdUInt32 n = 5;
  ASSERT_EQ(kCfbOk, writeStreamBytes(s, "hello", &n));
  // Left open: the file's close records the stream with everything else.
  ASSERT_EQ(kCfbOk, closeStructuredStorage(&file));

  // Reopening from disk shows what was really stored: the five fixture entries with their
  // contents, plus "added", which makes six.
  ASSERT_EQ(kCfbOk, openStructuredStorage(wpath.c_str(), kCfbRead, &file));
  std::map<std::string, Bytes> contents;
  const std::vector<std::string> listing = listTree(file, &contents);
  closeStructuredStorage(&file);
  EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), contents["added"]);
  EXPECT_EQ(pattern(5000, 1), contents["big"]);
  EXPECT_EQ(pattern(20, 4), contents["st/sub/y"]);
  EXPECT_EQ(6u, listing.size());
  std::remove(path.c_str());
}

// Streams are cut or grown in place; a read-only file refuses.
TEST(CfbHandles, StreamSizesAreSetInPlace)
{
  const std::string path = tempPath("resize.cfb");
  writeFile(path, fixture());
  const std::wstring wpath(path.begin(), path.end());
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, openStructuredStorage(wpath.c_str(), kCfbRead, &file));
  CfbStorage* root = nullptr;
  getRootStorage(file, &root);
  CfbStream* s = nullptr;
  ASSERT_EQ(kCfbOk, openStreamEntry(root, L"big", &s));
  EXPECT_EQ(kCfbIllegalCall, setStreamSize(s, 10));
  // s is still open here; the file's close releases it, and both s and root are assigned again
  // from the next open.
  closeStructuredStorage(&file);

  ASSERT_EQ(kCfbOk, openStructuredStorage(wpath.c_str(), kCfbReadWrite, &file));
  getRootStorage(file, &root);
  ASSERT_EQ(kCfbOk, openStreamEntry(root, L"big", &s));
  Bytes head(100);
  OdUInt32 n = 100;
  ASSERT_EQ(kCfbOk, readStreamBytes(s, head.data(), &n));   // the position is 100
  ASSERT_EQ(kCfbOk, setStreamSize(s, 10));                  // cut below the position
  // With the position at 100 and the size now 10, the answer must be 0 and not the wrapped result
  // of 10 - 100.
  OdUInt64 left = 1;
  ASSERT_EQ(kCfbOk, getStreamBytesLeft(s, &left));
  EXPECT_EQ(0u, left);
  // 0x100000000 is one more than 32 bits can hold. The refusal must leave the stream at 10 bytes,
  // which the growth to 16 then builds on.
  EXPECT_EQ(kCfbTooLarge, setStreamSize(s, 0x100000000ull));
  ASSERT_EQ(kCfbOk, setStreamSize(s, 16));                  // grown with zero bytes
  ASSERT_EQ(kCfbOk, closeStructuredStorage(&file));

  ASSERT_EQ(kCfbOk, openStructuredStorage(wpath.c_str(), kCfbRead, &file));
  std::map<std::string, Bytes> contents;
  listTree(file, &contents);
  closeStructuredStorage(&file);
  const Bytes big = pattern(5000, 1);
  // Bytes 0 to 9 are the original ones and 10 to 15 must be zero, so old data past the cut may not
  // reappear. The stream has also dropped below the 4096-byte cutoff and now belongs in the mini
  // stream, so "st/sub/y", which lives there too, is checked for being intact.
  Bytes expected(big.begin(), big.begin() + 10);
  expected.resize(16, 0);
  EXPECT_EQ(expected, contents["big"]);
  EXPECT_EQ(pattern(20, 4), contents["st/sub/y"]);
  EXPECT_EQ(kCfbIllegalCall, setStreamSize(nullptr, 1));
  std::remove(path.c_str());
}

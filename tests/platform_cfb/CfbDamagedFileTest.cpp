// Damaged and hostile files: each is refused with its code, never read past
// its bytes, and never sends the reader round a cycle or down a deep stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "CfbTestSupport.h"
#include "OdCompoundFile.h"

using namespace cfbtest;

namespace
{
// "big" (5000 bytes, sectors of its own), "small" (100 bytes, in the mini
// stream) and a storage "st" holding "x".
Bytes fixture()
{
  // Five entries with the root, so the directory fills two 512-byte sectors of four slots each.
  // "big" takes 10 sectors (5000 / 512, rounded up); "small" is under the 4096-byte cutoff and
  // takes two 64-byte mini sectors. Several cases below depend on these sizes.
  return buildFile({{"big", true, pattern(5000, 1)},
                    {"small", true, pattern(100, 2)},
                    {"st", false, {}},
                    {"st/x", true, pattern(10, 3)}});
}

// Header offset 76 names the first FAT sector, whose entries are 4 bytes each. Only that sector is
// consulted, so the result holds for sector numbers below 128, which covers the small fixture.
std::uint32_t fatEntryOffset(const Bytes& b, std::uint32_t sector)
{
  return std::uint32_t(sectorOffset(get32(b, 76)) + 4 * sector);
}

// Turns the file offset of a directory entry back into its id. It counts 128-byte entries from the
// first directory sector (header offset 48), so it holds only while the directory's sectors lie
// one after another in the file.
std::uint32_t entryId(const Bytes& b, std::size_t at)
{
  return std::uint32_t((at - sectorOffset(get32(b, 48))) / 128);
}

// Reports only the open's code. The handle is closed when one was given, so the intact case does
// not leak its file.
int openResult(const Bytes& bytes)
{
  CfbFile* file = nullptr;
  const int result = openBytes(bytes, &file);
  if (file)
    closeStructuredStorage(&file);
  return result;
}
} // namespace

TEST(CfbDamagedFile, RefusedWithTheirCodes)
{
  struct Case
  {
    const char* name;
    std::function<void(Bytes&)> damage;
    int expected;
  };
  // The length cases fix the boundaries: under 8 bytes there is no signature, 8 to 75 bytes is a
  // bad header, and 300 bytes passes as a header but is corrupt. In a directory entry, 64 is the
  // name length in bytes, 68, 72 and 76 are the left, right and child links, 116 is the start
  // sector and 120 the size. The sizes beyond a chain stay on their side of the cutoff: 6000 bytes
  // need 12 sectors where "big" has 10, and 3000 need 47 mini sectors where "small" has two.
  const Case cases[] = {
    {"intact", [](Bytes&) {}, kCfbOk},
    {"bad signature", [](Bytes& b) { b[3] ^= 1; }, kCfbNotCompoundFile},
    {"empty", [](Bytes& b) { b.clear(); }, kCfbNotCompoundFile},
    {"shorter than the signature", [](Bytes& b) { b.resize(7); }, kCfbNotCompoundFile},
    {"signature only", [](Bytes& b) { b.resize(8); }, kCfbBadHeader},
    {"header cut at 75 bytes", [](Bytes& b) { b.resize(75); }, kCfbBadHeader},
    {"header cut at 300 bytes", [](Bytes& b) { b.resize(300); }, kCfbCorrupt},
    {"byte-order mark", [](Bytes& b) { b[28] = 0xFF; b[29] = 0xFE; }, kCfbNotCompoundFile},
    {"reserved header bytes", [](Bytes& b) { b[36] = 1; }, kCfbBadHeader},
    {"sector shift", [](Bytes& b) { b[30] = 10; }, kCfbCorrupt},
    {"FAT sector count beyond the file", [](Bytes& b) { put32(b, 44, 0x10000000); }, kCfbCorrupt},
    {"FAT sector out of range", [](Bytes& b) { put32(b, 76, 5000); }, kCfbCorrupt},
    {"directory start out of range", [](Bytes& b) { put32(b, 48, 0x00FFFFFF); }, kCfbCorrupt},
    {"directory chain cycle",
     [](Bytes& b) {
       // The first directory sector becomes its own successor, so following the chain would never
       // reach an end mark.
       const std::uint32_t dir = get32(b, 48);
       put32(b, fatEntryOffset(b, dir), dir);
     },
     kCfbCorrupt},
    {"FAT cycle in a stream",
     [](Bytes& b) {
       // The second sector of "big" leads back to its first. This counts on the writer laying the
       // stream's sectors out consecutively, so that start + 1 belongs to the chain.
       const std::uint32_t start = get32(b, findDirEntry(b, u"big") + 116);
       put32(b, fatEntryOffset(b, start + 1), start);
     },
     kCfbCorrupt},
    {"two streams share a sector",
     [](Bytes& b) {
       const std::uint32_t start = get32(b, findDirEntry(b, u"big") + 116);
       put32(b, fatEntryOffset(b, start + 2), start + 1);
     },
     kCfbCorrupt},
    {"stream sector out of range", [](Bytes& b) { put32(b, findDirEntry(b, u"big") + 116, 100000); }, kCfbCorrupt},
    {"mini sector out of range", [](Bytes& b) { put32(b, findDirEntry(b, u"small") + 116, 1000); }, kCfbCorrupt},
    {"stream size beyond the file", [](Bytes& b) { put32(b, findDirEntry(b, u"big") + 120, 0x7FFFFFF0); }, kCfbCorrupt},
    {"stream size beyond its chain", [](Bytes& b) { put32(b, findDirEntry(b, u"big") + 120, 6000); }, kCfbCorrupt},
    {"mini stream size beyond its chain", [](Bytes& b) { put32(b, findDirEntry(b, u"small") + 120, 3000); }, kCfbCorrupt},
    {"file cut inside a stream", [](Bytes& b) { b.resize(b.size() - 700); }, kCfbCorrupt},
    {"name length beyond its field", [](Bytes& b) { b[findDirEntry(b, u"big") + 64] = 66; }, kCfbCorrupt},
    {"directory link out of range", [](Bytes& b) { put32(b, sectorOffset(get32(b, 48)) + 76, 999); }, kCfbCorrupt},
    {"storage that holds itself",
     [](Bytes& b) {
       // The child link of "st" is set to its own id, so descending into it would arrive at the
       // same storage forever.
       const std::size_t st = findDirEntry(b, u"st");
       put32(b, st + 76, entryId(b, st));
     },
     kCfbCorrupt},
    {"sibling link back to the root",
     [](Bytes& b) {
       // Id 0 is the root entry. As the left sibling of "x" it would make the whole tree a
       // descendant of itself.
       const std::size_t x = findDirEntry(b, u"x");
       put32(b, x + 68, 0);
     },
     kCfbCorrupt},
    {"link to an unused entry",
     [](Bytes& b) {
       // Ids 0 to 4 are in use, so 7 is inside the directory but names an empty slot. A range
       // check alone would let it pass.
       const std::size_t x = findDirEntry(b, u"x");
       put32(b, x + 72, 7);                   // the fixture has 5 entries in 8 slots
     },
     kCfbCorrupt},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so one case's damage cannot cause the next one's result.
    Bytes b = fixture();
    c.damage(b);
    EXPECT_EQ(c.expected, openResult(b));
  }
}

TEST(CfbDamagedFile, ListShapedSiblingTreeIsWalkedWithoutRecursion)
{
  // 20000 siblings re-linked into one long right-leaning list: legal links,
  // a worst case for any reader that recurses over the tree.
  const int count = 20000;
  std::vector<Entry> tree;
  for (int i = 0; i < count; ++i)
    tree.push_back({"e" + std::to_string(i), true, {}});
  Bytes b = buildFile(tree);
  const std::size_t dirBase = sectorOffset(get32(b, 48));
  // Directory ids 1..count are the root's children in creation order.
  put32(b, dirBase + 76, 1);
  // Each entry loses its left link and gets the next id as its right one; the last ends the list.
  // The order stays legal because shorter names sort first, so e9 comes before e10 as the numbers
  // do. A list this long cannot have equal black heights, so the open must succeed without
  // demanding a balanced tree.
  for (int id = 1; id <= count; ++id)
  {
    put32(b, dirBase + 128 * id + 68, 0xFFFFFFFF);
    put32(b, dirBase + 128 * id + 72, id < count ? std::uint32_t(id + 1) : 0xFFFFFFFF);
  }
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, openBytes(b, &file));
  const std::vector<std::string> listing = listTree(file);
  ASSERT_EQ(std::size_t(count), listing.size());
  // ASSERT stops at the first wrong name instead of reporting thousands of them. Every stream is
  // empty, hence "=0".
  for (int i = 0; i < count; ++i)
    ASSERT_EQ("e" + std::to_string(i) + "=0", listing[i]);
  closeStructuredStorage(&file);
}

TEST(CfbDamagedFile, DeeplyNestedStoragesOpen)
{
  std::vector<Entry> tree;
  std::string path = "d";
  // Each storage is added before anything inside it. After the loop path has 301 parts, one more
  // than the storages made, and the stream takes that last name at the very bottom.
  for (int i = 0; i < 300; ++i, path += "/d")
    tree.push_back({path, false, {}});
  tree.push_back({path, true, pattern(10, 1)});
  const Bytes b = buildFile(tree);
  CfbFile* file = nullptr;
  ASSERT_EQ(kCfbOk, openBytes(b, &file));
  const std::vector<std::string> listing = listTree(file);
  ASSERT_EQ(tree.size(), listing.size());
  EXPECT_EQ(path + "=10", listing.back());
  closeStructuredStorage(&file);
}

TEST(CfbDamagedFile, EntriesOfOneNameAreListedOnceWithTheSizeTheyRead)
{
  // A damaged directory gives two streams of one storage the same name
  // (names compare without case): only the first in stored order can be
  // opened by it, so only that one is listed, and the file written back
  // keeps it alone.
  Bytes b = buildFile({{"a1", true, pattern(10, 1)}, {"b1", true, pattern(300, 2)}, {"c1", true, pattern(20, 3)}});
  // Names are stored as UTF-16 with the low byte first, so changing one byte turns "b1" into "A1",
  // which equals "a1" when case is ignored.
  b[findDirEntry(b, u"b1")] = 'A';
  std::vector<std::string> first;
  {
    SSRWIS* block = memoryBlock(&b);
    CfbFile* file = nullptr;
    ASSERT_EQ(kCfbOk, openStructuredStorageEx(block, kCfbReadWrite, &file));
    std::map<std::string, Bytes> contents;
    first = listTree(file, &contents);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0] == "a1=10" || first[0] == "A1=300") << first[0];
    EXPECT_EQ(first[1], "c1=20");
    CfbStorage* root = nullptr;
    ASSERT_EQ(kCfbOk, getRootStorage(file, &root));
    CfbStream* marker = nullptr;
    // Adding a stream changes the file, so the close has a directory to write back into b, and the
    // reopened copy can be told from the damaged one by its marker.
    ASSERT_EQ(kCfbOk, createStreamEntry(root, L"marker", &marker));
    closeStreamEntry(&marker);
    ASSERT_EQ(kCfbOk, closeStructuredStorage(&file));
  }
  CfbFile* again = nullptr;
  ASSERT_EQ(kCfbOk, openBytes(b, &again));
  std::map<std::string, Bytes> contents;
  std::vector<std::string> listed = listTree(again, &contents);
  std::vector<std::string> expected = first;
  expected.push_back("marker=0");
  // Both lists are sorted because the place of "marker" among its siblings is not what is being
  // tested.
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  closeStructuredStorage(&again);
}

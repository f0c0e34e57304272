// The compound-file kit: files written by it read back identically (also by
// olefile), damaged files are refused with the right code, handles behave.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CfbTestSupport.h"
#include "OdCompoundFile.h"

using namespace cfbtest;

namespace
{
// A tree with streams around every size boundary of the format (mini
// sectors, the mini-stream cut-off, whole sectors) and nested storages.
std::vector<Entry> sampleTree()
{
  std::vector<Entry> t;
  const std::size_t sizes[] = {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 70000};
  unsigned seed = 1;
  // Each seed is used once, so two streams that came back swapped would show up as different
  // bytes. The 70000-byte stream fills 137 sectors of 512 bytes, more than the 128 entries one FAT
  // sector of that size holds.
  for (std::size_t size : sizes)
    t.push_back({"s" + std::to_string(size), true, pattern(size, seed++)});
  // Storages stand before what they hold, because buildFile looks the parent up among the storages
  // it has already made and throws if it is absent.
  t.push_back({"Dgn-Md", false, {}});
  t.push_back({"Dgn-Md/#000000", false, {}});
  t.push_back({"Dgn-Md/#000000/Dgn~Mh", true, pattern(300, seed++)});
  t.push_back({"Dgn-Md/#000000/Dgn^G", false, {}});
  t.push_back({"Dgn-Md/#000000/Dgn^G/$1", true, pattern(9000, seed++)});
  t.push_back({"Dgn-Md/Empty", false, {}});
  // The hex escape ends at S, which is no hex digit; a name going on with a letter from A to F
  // would be swallowed by it.
  t.push_back({"\x05SummaryInformation", true, pattern(200, seed++)});
  return t;
}

std::map<std::string, Bytes> expectedContents(const std::vector<Entry>& tree)
{
  std::map<std::string, Bytes> m;
  for (const Entry& e : tree)
    if (e.isStream)
      m[e.path] = e.content;
  return m;
}

std::vector<std::string> sortedPaths(std::vector<std::string> v)
{
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> expectedListing(const std::vector<Entry>& tree)
{
  // Rows take the form listTree gives, such as "s63=63" for a stream and "Dgn-Md" for a storage.
  // Both sides get sorted, since the stored order need not be the order of creation.
  std::vector<std::string> v;
  for (const Entry& e : tree)
    v.push_back(e.isStream ? e.path + "=" + std::to_string(e.content.size()) : e.path);
  return sortedPaths(v);
}
} // namespace

TEST(CfbKit, WrittenTreeReadsBackWithEveryByte)
{
  for (unsigned sectorSize : {0u, 4096u})
  {
    SCOPED_TRACE(sectorSize);
    const std::vector<Entry> tree = sampleTree();
    const Bytes image = buildFile(tree, sectorSize);
    CfbFile* file = nullptr;
    ASSERT_EQ(kCfbOk, openBytes(image, &file));
    std::map<std::string, Bytes> contents;
    const std::vector<std::string> listing = listTree(file, &contents);
    EXPECT_EQ(expectedListing(tree), sortedPaths(listing));
    EXPECT_EQ(expectedContents(tree), contents);
    EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));
    EXPECT_EQ(nullptr, file);
    // Header: sector shift, mini sector shift, mini-stream cut-off.
    EXPECT_EQ(sectorSize == 4096 ? 12 : 9, image[30]);
    // The shifts are powers of two: 9 gives 512-byte sectors, 12 gives 4096, and 6 gives mini
    // sectors of 64 bytes.
    EXPECT_EQ(6, image[32]);
    EXPECT_EQ(4096u, get32(image, 56));
    EXPECT_EQ(0u, image.size() % (sectorSize ? sectorSize : 512));
  }
}

TEST(CfbKit, OlefileReadsWhatWeWrite)
{
  struct Case
  {
    const char* name;
    std::vector<Entry> tree;
    unsigned sectorSize;
  };
  std::vector<Entry> wide;                       // several directory sectors, deep sibling trees
  // Sizes wrap below 5000, so they fall on both sides of the 4096 cut-off: entry 0 is empty, entry
  // 111 has 4107 bytes and entry 136 has 32.
  for (int i = 0; i < 300; ++i)
    wide.push_back({"entry" + std::to_string(i), true, pattern(std::size_t(i * 37 % 5000), unsigned(i))});
  // 8 MiB make 16384 sectors of 512 bytes, which need 128 FAT sectors, while the header has room
  // for 109.
  std::vector<Entry> big{{"big", true, pattern(8u << 20, 7)}}; // more FAT sectors than the header lists
  const Case cases[] = {
    {"sample", sampleTree(), 0},
    {"sample4096", sampleTree(), 4096},
    {"empty", {}, 0},
    {"wide", wide, 0},
    {"big", big, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Bytes image = buildFile(c.tree, c.sectorSize);
    const std::string path = tempPath(std::string(c.name) + ".cfb");
    writeFile(path, image);
    bool ok = false;
    const std::vector<std::string> lines = olefileListing(path, &ok);
    ASSERT_TRUE(ok);
    // The sector line stays in front and out of the sort, as the script prints it before its
    // sorted rows.
    std::vector<std::string> expected{"sector=" + std::to_string(c.sectorSize ? c.sectorSize : 512)};
    std::vector<std::string> rows;
    for (const Entry& e : c.tree)
    {
      if (!e.isStream)
      {
        rows.push_back(e.path + "\t1");
        continue;
      }
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08x", unsigned(crc32Of(e.content)));
      rows.push_back(e.path + "\t2\t" + std::to_string(e.content.size()) + "\t" + crc);
    }
    std::sort(rows.begin(), rows.end());
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_EQ(expected, lines);
    std::remove(path.c_str());
  }
}

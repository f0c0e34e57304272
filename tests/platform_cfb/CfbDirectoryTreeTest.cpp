// The sibling trees our writer stores are valid red-black trees ordered as
// the format compares names, so that readers which search by name find
// every entry.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "CfbTestSupport.h"

using namespace cfbtest;

namespace
{
struct RawEntry
{
  std::string name;                    // ASCII names only in these fixtures
  int type = 0;
  bool red = false;
  std::uint32_t left = 0, right = 0, child = 0;
};

std::vector<RawEntry> directoryOf(const Bytes& b)
{
  std::vector<RawEntry> entries;
  std::uint32_t sector = get32(b, 48);
  const std::uint32_t fat0 = get32(b, 76);
  for (int guard = 0; sector < 0xFFFFFFFA && guard < 100000; ++guard)
  {
    for (std::size_t i = 0; i < 4; ++i)
    {
      const std::size_t at = sectorOffset(sector) + i * 128;
      RawEntry e;
      const std::size_t units = (b[at + 64] | b[at + 65] << 8) / 2;
      for (std::size_t k = 0; k + 1 < units; ++k)
        e.name.push_back(char(b[at + 2 * k]));
      e.type = b[at + 66];
      e.red = b[at + 67] == 0;
      e.left = get32(b, at + 68);
      e.right = get32(b, at + 72);
      e.child = get32(b, at + 76);
      entries.push_back(e);
    }
    sector = get32(b, sectorOffset(fat0) + 4 * sector);
  }
  return entries;
}

// The format's order: shorter names first, then by upper-cased characters.
bool before(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return a.size() < b.size();
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    const int x = std::toupper(static_cast<unsigned char>(a[i]));
    const int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y)
      return x < y;
  }
  return false;
}

// Checks the subtree at id; answers its black height, and appends its names in order.
int checkTree(const std::vector<RawEntry>& d, std::uint32_t id, bool parentRed, std::vector<std::string>& inOrder)
{
  if (id == 0xFFFFFFFF)
    return 1;
  EXPECT_LT(id, d.size());
  if (id >= d.size())
    return 0;
  const RawEntry& e = d[id];
  EXPECT_FALSE(parentRed && e.red) << "red node under a red node: " << e.name;
  const int left = checkTree(d, e.left, e.red, inOrder);
  inOrder.push_back(e.name);
  const int right = checkTree(d, e.right, e.red, inOrder);
  EXPECT_EQ(left, right) << "unequal black heights under " << e.name;
  return left + (e.red ? 0 : 1);
}
} // namespace

TEST(CfbDirectoryTree, SiblingTreesAreOrderedRedBlackTrees)
{
  for (int n = 1; n <= 40; ++n)
  {
    SCOPED_TRACE(n);
    std::vector<Entry> tree;
    tree.push_back({"st", false, {}});
    for (int i = 0; i < n; ++i)
    {
      // Names of mixed lengths and cases, created out of order.
      const int k = i % 2 == 0 ? i / 2 : n - 1 - i / 2;
      std::string name = std::string(1 + k % 5, char('a' + k % 26)) + std::to_string(k);
      if (k % 3 == 0)
        name[0] = char(std::toupper(name[0]));
      tree.push_back({"st/" + name, true, {}});
    }
    const std::vector<RawEntry> d = directoryOf(buildFile(tree));
    ASSERT_FALSE(d.empty());
    for (const RawEntry& storage : d)
    {
      if (storage.type != 1 && storage.type != 5)
        continue;
      if (storage.child == 0xFFFFFFFF)
        continue;
      EXPECT_FALSE(d[storage.child].red) << "red root under " << storage.name;
      std::vector<std::string> names;
      checkTree(d, storage.child, false, names);
      for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_TRUE(before(names[i - 1], names[i])) << names[i - 1] << " before " << names[i];
    }
  }
}

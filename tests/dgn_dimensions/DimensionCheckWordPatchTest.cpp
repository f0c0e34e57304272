// Writing the proxy cell's check word into a dimension record whose layout
// may lie: the walk takes at most as many blocks as the record counts, stays
// inside the dimension's own data, and writes only into a proxy cell block
// that lies wholly inside it. Everything else in the record stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/DgDimensionCheckWord.h"
#include "dimensions/DgDimensionRecord.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// The own data: fixed part, `points` points, then blocks (size in words,
// type); `linkageBytes` of linkage area follow, filled with a pattern that
// itself looks like a proxy cell block.
struct Layout
{
  OdUInt8 points = 1;
  OdUInt8 optionCount = 2;
  std::vector<std::pair<unsigned, unsigned>> blocks = {{4, 1}, {8, 18}};
  std::size_t padding = 4;
  std::size_t linkageBytes = 16;
  // Bytes written over the blocks once they are laid out (offset from the
  // blocks' start, value): sizes that lie about the blocks.
  std::vector<std::pair<std::size_t, OdUInt8>> pokes;

  static constexpr std::size_t kOwn = kDgDimensionOwnDataAt;

  std::size_t blocksAt() const { return kOwn + kDgDimensionFixedPartSize + 48u * points; }
  Bytes bytes() const
  {
    std::size_t blockBytes = 0;
    for (const auto& b : blocks)
      blockBytes += 2u * (b.first == 0 ? 256u : b.first);
    Bytes r(blocksAt() + blockBytes + padding + linkageBytes, 0);
    for (std::size_t i = kOwn; i < r.size(); ++i)
      r[i] = static_cast<OdUInt8>(i * 5 + 1);
    r[kOwn + 31] = points;
    r[kOwn + 32] = optionCount;
    std::size_t at = blocksAt();
    for (const auto& b : blocks)
    {
      r[at] = static_cast<OdUInt8>(b.first);
      r[at + 1] = static_cast<OdUInt8>(b.second);
      at += 2u * (b.first == 0 ? 256u : b.first);
    }
    for (const auto& p : pokes)
      r[blocksAt() + p.first] = p.second;
    // The linkage area opens with what a proxy cell block would look like.
    const std::size_t linkagesAt = r.size() - linkageBytes;
    if (linkageBytes >= 2)
    {
      r[linkagesAt] = 8;
      r[linkagesAt + 1] = 18;
    }
    return r;
  }
};
} // namespace

TEST(DimensionCheckWordPatch, OnlyAProxyBlockTheWalkReachesInsideTheOwnDataTakesTheWord)
{
  struct Case
  {
    const char* name;
    Layout layout;
    long expectedAt; // offset from the blocks' start, -1 for no write
  };
  std::vector<Case> cases;
  cases.push_back({"second block is the proxy cell", Layout(), 8 + 16 - 8});
  {
    Layout l;
    l.optionCount = 1; // the proxy block lies past the counted blocks
    cases.push_back({"count stops before it", l, -1});
  }
  {
    Layout l;
    l.optionCount = 255; // the walk ends where the proxy block is found
    cases.push_back({"count larger than the blocks", l, 8 + 16 - 8});
  }
  {
    Layout l;
    l.optionCount = 255;
    l.blocks = {{4, 1}, {4, 2}};
    l.padding = 0; // no proxy block in the own data; the linkages hold a look-alike
    cases.push_back({"look-alike in the linkages", l, -1});
  }
  {
    Layout l;
    l.pokes = {{8, 30}}; // 60 bytes from a block 28 bytes before the linkages
    cases.push_back({"proxy block reaching past the own data", l, -1});
  }
  {
    Layout l;
    l.blocks = {{4, 1}, {4, 18}};
    cases.push_back({"proxy block too short for its word", l, -1});
  }
  {
    Layout l;
    l.pokes = {{0, 0}};
    cases.push_back({"a block of size 0 (256 words) reaching past the own data", l, -1});
  }
  {
    Layout l;
    l.blocks = {{0, 1}, {8, 18}};
    cases.push_back({"a block of size 0 holding 256 words before the proxy cell", l, 512 + 16 - 8});
  }
  {
    Layout l;
    l.points = 200;
    l.blocks = {};
    l.optionCount = 2;
    cases.push_back({"points reaching past the record", l, -1});
  }
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bytes r = c.layout.bytes();
    std::size_t linkages = c.layout.linkageBytes;
    if (c.layout.points == 200)
      r.resize(Layout::kOwn + kDgDimensionFixedPartSize + 100 + linkages, 0x33);
    const Bytes before = r;
    const bool wrote = EDimension::patchProxyCellChecksum(r.data(), r.size(), linkages, 0xBEEF);
    if (c.expectedAt < 0)
    {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(odDgDimensionCheckWordAt(r.data(), r.size(), linkages), 0u);
      EXPECT_EQ(r, before);
      continue;
    }
    ASSERT_TRUE(wrote);
    const std::size_t at = c.layout.blocksAt() + static_cast<std::size_t>(c.expectedAt);
    EXPECT_EQ(odDgDimensionCheckWordAt(r.data(), r.size(), linkages), at);
    EXPECT_EQ(r[at], 0xEF);
    EXPECT_EQ(r[at + 1], 0xBE);
    for (std::size_t i = 0; i < r.size(); ++i)
    {
      if (i == at || i == at + 1)
        continue;
      ASSERT_EQ(r[i], before[i]) << i;
    }
  }
}

TEST(DimensionCheckWordPatch, RecordsTooShortOrWithoutBytesAreLeftAlone)
{
  Bytes r = Layout().bytes();
  EXPECT_FALSE(EDimension::patchProxyCellChecksum(nullptr, r.size(), 0, 1));
  // A linkage area larger than the record.
  EXPECT_FALSE(EDimension::patchProxyCellChecksum(r.data(), r.size(), r.size() + 1, 1));
  // Cut inside the fixed part.
  const Bytes before = r;
  EXPECT_FALSE(EDimension::patchProxyCellChecksum(r.data(), Layout::kOwn + 100, 0, 1));
  EXPECT_EQ(r, before);
}

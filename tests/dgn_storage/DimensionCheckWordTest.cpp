// The check word a dimension's proxy cell block keeps: what it sums, what it
// leaves out, where it lies, and how loading and saving treat it.
#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "dimensions/DgDimensionCheckWord.h"
#include "dimensions/DgDimensionHooks.h"
#include "dimensions/DgDimensionRecord.h"
#include "record/DgElementRecord.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "storage/Dgn8FileController.h"
#include "OdRxObjectImpl.h"

namespace
{
void put16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
void put32(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
OdUInt16 get16(const std::vector<OdUInt8>& b, std::size_t at)
{
  return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8));
}

// A dimension record: header and display block, the fixed part, one point,
// an option block of type 1 (4 words), the proxy cell block (type 18, 8
// words), a three-byte text area; then a dependency linkage and another
// linkage.
struct Dimension
{
  OdUInt8 version = 11;
  OdUInt8 proxyType = 18;
  OdUInt16 appValue = 7;
  OdUInt16 dependencyFlags = 0x0100;                // setting 1, root type 0
  bool withDependency = true;
  OdUInt8 firstBlockSize = 4;

  static constexpr std::size_t kOwn = kDgDimensionOwnDataAt;
  static constexpr std::size_t kBlocks = kOwn + kDgDimensionFixedPartSize + 48;
  static constexpr std::size_t kProxy = kBlocks + 8;
  // Odd text areas occur only in sums over raw bytes: a record's header
  // counts its own data in words.
  std::size_t textBytes = 3;
  std::size_t kOwnEnd = kProxy + 16 + 3;
  std::size_t dependencyAt = 0, otherAt = 0, linkages = 0;

  std::vector<OdUInt8> bytes()
  {
    kOwnEnd = kProxy + 16 + textBytes;
    std::vector<OdUInt8> b(kOwnEnd, 0);
    for (std::size_t i = kOwn; i < kOwnEnd; ++i)
      b[i] = static_cast<OdUInt8>(i * 7 + 3);
    b[kOwn + 28] = version;
    b[kOwn + 31] = 1;                               // points
    b[kOwn + 32] = 2;                               // option blocks
    b[kBlocks] = firstBlockSize;
    b[kBlocks + 1] = 1;
    b[kProxy] = 8;
    b[kProxy + 1] = proxyType;
    if (withDependency)
    {
      dependencyAt = b.size();
      std::vector<OdUInt8> dep(12, 0);
      put16(dep, 0, 0x1000 | 5);                    // user data, 2 x 5 + 2 bytes
      put16(dep, 2, 0x56D0);
      put16(dep, 4, 0x1111);
      put16(dep, 6, appValue);
      put16(dep, 8, dependencyFlags);
      put16(dep, 10, 0x2222);
      b.insert(b.end(), dep.begin(), dep.end());
    }
    otherAt = b.size();
    std::vector<OdUInt8> other(8, 0);
    put16(other, 0, 0x1000 | 3);
    put16(other, 2, 0x1234);
    put16(other, 4, 0x4321);
    put16(other, 6, 0x0F0F);
    b.insert(b.end(), other.begin(), other.end());
    linkages = b.size() - kOwnEnd;
    // The element header: type 33, a graphic record of these sizes.
    put16(b, 4, 33);
    put16(b, 6, OdDgRecord::kGraphicFlag);
    put32(b, 8, static_cast<OdUInt32>((b.size() - 4) / 2));
    put32(b, 12, static_cast<OdUInt32>((kOwnEnd - 4) / 2));
    b[kOwnEnd - 1] = 0x5A;
    return b;
  }
  // The sum by hand: every word of the own data and the linkages but the
  // proxy cell block (and the dependency when `skipDependency`), the odd
  // last byte of the own data as a byte.
  OdUInt16 expected(const std::vector<OdUInt8>& b, bool skipDependency) const
  {
    OdUInt32 acc = 0;
    for (std::size_t i = kOwn; i + 1 < kOwnEnd; i += 2)
      if (i < kProxy || i >= kProxy + 16)
        acc += get16(b, i);
    if ((kOwnEnd - kOwn) & 1u)
      acc += b[kOwnEnd - 1];
    for (std::size_t i = kOwnEnd; i < b.size(); i += 2)
      if (!(skipDependency && withDependency && i >= dependencyAt && i < dependencyAt + 12))
        acc += get16(b, i);
    return static_cast<OdUInt16>(acc);
  }
};
} // namespace

TEST(DimensionCheckWord, SumsTheRecordButTheProxyCellAndItsDependency)
{
  struct Case
  {
    const char* what;
    OdUInt8 version;
    OdUInt16 flags;
    bool skipped;
  };
  // Which dependencies the sum passes over: setting 3 up to version 10,
  // any setting but 0 in version 11.
  const Case cases[] = {
    {"v11, setting 1", 11, 0x0100, true},  {"v11, setting 0", 11, 0x0000, false},
    {"v10, setting 1", 10, 0x0100, false}, {"v10, setting 3", 10, 0x0300, true},
    {"v12, setting 3", 12, 0x0300, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Dimension d;
    d.version = c.version;
    d.dependencyFlags = c.flags;
    const std::vector<OdUInt8> b = d.bytes();
    OdUInt16 sum = 0;
    EXPECT_TRUE(EDimension::computeProxyCellChecksum(b.data(), b.size(), d.linkages, sum));
    EXPECT_EQ(sum, d.expected(b, c.skipped));
  }
}

TEST(DimensionCheckWord, WithoutProxyCellBlockOrDependencyThereIsNone)
{
  struct Case
  {
    const char* what;
    OdUInt8 proxyType;
    bool dependency;
    OdUInt16 appValue, flags;
  };
  const Case cases[] = {
    {"no proxy cell block", 19, true, 7, 0x0100},
    {"no dependency", 18, false, 7, 0x0100},
    {"a dependency of another application", 18, true, 8, 0x0100},
    {"a dependency of another root type", 18, true, 7, 0x0500},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Dimension d;
    d.proxyType = c.proxyType;
    d.withDependency = c.dependency;
    d.appValue = c.appValue;
    d.dependencyFlags = c.flags;
    std::vector<OdUInt8> b = d.bytes();
    OdUInt16 sum = 0;
    EXPECT_FALSE(EDimension::computeProxyCellChecksum(b.data(), b.size(), d.linkages, sum));
    // The sum is given all the same: a dependency that is not the proxy
    // cell's is summed like any linkage.
    if (c.proxyType == 18)
      EXPECT_EQ(sum, d.expected(b, false));
    if (c.proxyType != 18)
    {
      // A block of another type is summed and there is no word to patch.
      EXPECT_EQ(odDgDimensionCheckWordAt(b.data(), b.size(), d.linkages), 0u);
      EXPECT_FALSE(EDimension::patchProxyCellChecksum(b.data(), b.size(), d.linkages, 0x1234));
    }
  }
}

TEST(DimensionCheckWord, OnlyTheProxyCellBlockIsLeftOut)
{
  // The same record with the block of type 18 and with a block of another
  // type in its place: the other block's words join the sum.
  Dimension cell, other;
  other.proxyType = 19;
  const std::vector<OdUInt8> a = cell.bytes(), b = other.bytes();
  OdUInt16 withCell = 0, withOther = 0;
  ASSERT_TRUE(EDimension::computeProxyCellChecksum(a.data(), a.size(), cell.linkages, withCell));
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(b.data(), b.size(), other.linkages, withOther));
  OdUInt32 block = 0;
  for (std::size_t i = Dimension::kProxy; i < Dimension::kProxy + 16; i += 2)
    block += get16(b, i);
  EXPECT_EQ(withOther, static_cast<OdUInt16>(withCell + block));
}

TEST(DimensionCheckWord, ALinkageCutShortEndsTheWalkThere)
{
  // The last linkage claims 8 bytes where 6 are left: the sum stops before
  // it, and the block and dependency already seen still count.
  Dimension d;
  const std::vector<OdUInt8> b = d.bytes();
  OdUInt16 cut = 0, without = 0;
  EXPECT_TRUE(EDimension::computeProxyCellChecksum(b.data(), b.size() - 2, d.linkages - 2, cut));
  EXPECT_TRUE(EDimension::computeProxyCellChecksum(b.data(), d.otherAt, d.otherAt - d.kOwnEnd, without));
  EXPECT_EQ(cut, without);
  // A block size of 0 adds nothing and leaves the walk there: what follows
  // is summed as text area.
  std::vector<OdUInt8> zero = b;
  zero[Dimension::kBlocks] = 0;
  OdUInt16 sum = 0;
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(zero.data(), zero.size(), d.linkages, sum));
  OdUInt32 acc = 0;
  for (std::size_t i = Dimension::kOwn; i + 1 < d.kOwnEnd; i += 2)
    acc += get16(zero, i);
  acc += zero[d.kOwnEnd - 1];
  for (std::size_t i = d.kOwnEnd; i < zero.size(); i += 2)
    if (i < d.dependencyAt || i >= d.dependencyAt + 12)
      acc += get16(zero, i);
  EXPECT_EQ(sum, static_cast<OdUInt16>(acc));
}

TEST(DimensionCheckWord, PatchingWritesTheWordAndLeavesTheSum)
{
  Dimension d;
  std::vector<OdUInt8> b = d.bytes();
  OdUInt16 sum = 0;
  ASSERT_TRUE(EDimension::computeProxyCellChecksum(b.data(), b.size(), d.linkages, sum));
  const std::size_t at = odDgDimensionCheckWordAt(b.data(), b.size(), d.linkages);
  EXPECT_EQ(at, Dimension::kProxy + 16 - 8);
  const std::vector<OdUInt8> was = b;
  ASSERT_TRUE(EDimension::patchProxyCellChecksum(b.data(), b.size(), d.linkages, sum));
  EXPECT_EQ(get16(b, at), sum);
  for (std::size_t i = 0; i < b.size(); ++i)
    if (i != at && i != at + 1)
      EXPECT_EQ(b[i], was[i]) << i;
  OdUInt16 again = 0;
  ASSERT_TRUE(EDimension::computeProxyCellChecksum(b.data(), b.size(), d.linkages, again));
  EXPECT_EQ(again, sum);
}

TEST(DimensionCheckWord, DamagedLayoutsStayInsideTheRecord)
{
  Dimension d;
  const std::vector<OdUInt8> good = d.bytes();
  OdUInt16 sum = 1;
  // Too short for the fixed part, or for the points it counts.
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(good.data(), kDgDimensionOwnDataAt + 100, 0, sum));
  EXPECT_EQ(sum, 0u);
  std::vector<OdUInt8> points = good;
  points[Dimension::kOwn + 31] = 255;
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(points.data(), points.size(), d.linkages, sum));
  EXPECT_EQ(odDgDimensionCheckWordAt(points.data(), points.size(), d.linkages), 0u);
  // A block size of 0 ends the walk before the proxy cell block; one that
  // runs past the own data too.
  for (OdUInt8 size : {0, 200})
  {
    SCOPED_TRACE(static_cast<int>(size));
    std::vector<OdUInt8> b = good;
    b[Dimension::kBlocks] = size;
    EXPECT_FALSE(EDimension::computeProxyCellChecksum(b.data(), b.size(), d.linkages, sum));
    EXPECT_EQ(odDgDimensionCheckWordAt(b.data(), b.size(), d.linkages), 0u);
  }
  // A linkage area larger than the record, a null record.
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(good.data(), good.size(), good.size() + 2, sum));
  EXPECT_FALSE(EDimension::computeProxyCellChecksum(nullptr, 0, 0, sum));
  // A linkage claiming more than is left stops the linkage walk.
  std::vector<OdUInt8> longLinkage = good;
  put16(longLinkage, d.otherAt, 0x1000 | 100);
  EXPECT_TRUE(EDimension::computeProxyCellChecksum(longLinkage.data(), longLinkage.size(), d.linkages, sum));
}

TEST(DimensionCheckWord, ALoadedMatchIsWrittenAgainAndAMismatchIsNot)
{
  OdDgModuleScope module;
  for (bool matching : {true, false})
  {
    SCOPED_TRACE(matching);
    Dimension d;
    d.textBytes = 4;
    std::vector<OdUInt8> b = d.bytes();
    OdUInt16 sum = 0;
    ASSERT_TRUE(EDimension::computeProxyCellChecksum(b.data(), b.size(), d.linkages, sum));
    EDimension::patchProxyCellChecksum(b.data(), b.size(), d.linkages, matching ? sum : static_cast<OdUInt16>(sum + 1));
    OdSmartPtr<OdDgDimension> dim(new OdRxObjectImpl<OdDgDimension>(), kOdRxAttach);
    OdDgRecordKey key;
    key.read(b.data(), b.size(), 0);
    dim->readRecord(key, b.data(), static_cast<OdUInt32>(b.size()));
    odDgNoteDimensionCheckWord(dim.get(), b.data(), b.size(), (d.kOwnEnd - 4) / 2);
    EXPECT_EQ(dim->hasCheckWordMatch(), matching);

    // The record as the save writes it, with a stale word in it.
    OdDgByteArray written;
    dim->writeRecord(written);
    ASSERT_EQ(written.size(), b.size());
    const std::size_t at = odDgDimensionCheckWordAt(written.data(), written.size(), d.linkages);
    ASSERT_NE(at, 0u);
    written[at] ^= 0xFF;
    const OdDgByteArray stale = written;
    odDgRefreshDimensionCheckWord(*dim, written);
    OdUInt16 now = 0;
    ASSERT_TRUE(EDimension::computeProxyCellChecksum(written.data(), written.size(), d.linkages, now));
    if (matching)
      EXPECT_EQ(get16(std::vector<OdUInt8>(written.begin(), written.end()), at), now);
    else
      EXPECT_EQ(written, stale);
    // A changed stored value clears the match: the word stays as it was.
    if (matching)
    {
      dim->setCheckWordMatch(true);
      dim->setDimensionColorIndex(5);
      EXPECT_FALSE(dim->hasCheckWordMatch());
      OdDgByteArray after = stale;
      odDgRefreshDimensionCheckWord(*dim, after);
      EXPECT_EQ(after, stale);
    }
  }
  // Other elements are left alone.
  OdSmartPtr<OdDgDimension> fresh(new OdRxObjectImpl<OdDgDimension>(), kOdRxAttach);
  EXPECT_FALSE(fresh->hasCheckWordMatch());
}

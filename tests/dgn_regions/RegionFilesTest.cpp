// The associative regions of the V8 test drawings: every cell that carries
// a region linkage loads as a region, with its values and boundaries, and
// writes back as it was read.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "cells/DgAssocRegionElements.h"

namespace
{
OdUInt16 u16(const OdDgByteArray& b, std::size_t at) { return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8)); }

// The oracle, read from the raw record: the offsets of the user-data
// linkages of `id` (a header word with the user-data flag, then the id),
// looked for after the element header and display block.
std::vector<std::size_t> rawLinkages(const OdDgByteArray& record, OdUInt16 id)
{
  std::vector<std::size_t> found;
  for (std::size_t at = 108; at + 4 <= record.size(); at += 2)
    if ((u16(record, at) & 0x1000) && u16(record, at + 2) == id)
      found.push_back(at);
  return found;
}

class DgRegionFiles : public DgnV8FilesFixture
{
protected:
  std::string problemDims() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/problem_dims.dgn"; }
};
} // namespace

TEST_F(DgRegionFiles, ProblemDimsYieldsItsRegionsWithTheirLinkageValues)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(problemDims().c_str()));
  std::size_t expected = 0, regions = 0, withBoundaries = 0, resolved = 0;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    // The element type: the 16-bit word after the record's first word.
    if (e.isNull() || e->recordBytes().size() < 108 || u16(e->recordBytes(), 4) != 2)
      return;
    const OdDgByteArray& raw = e->recordBytes();
    const std::vector<std::size_t> params = rawLinkages(raw, 0x56D8);
    const bool isRegion = e->isKindOf(OdDgAssocRegion2d::desc()) || e->isKindOf(OdDgAssocRegion3d::desc());
    if (params.empty())
    {
      EXPECT_FALSE(isRegion);
      return;
    }
    ++expected;
    ASSERT_TRUE(isRegion) << e->isA()->name().c_str();
    ++regions;
    // The flag word and the primary distance as stored.
    ASSERT_LE(params.front() + 16, raw.size());
    const OdUInt32 word = u16(raw, params.front() + 4) | (static_cast<OdUInt32>(u16(raw, params.front() + 6)) << 16);
    double distance = 0;
    std::memcpy(&distance, raw.data() + params.front() + 8, 8);
    const OdUInt32 type = (word & 0x4000) ? 0u : (word & 3u) + 1u;
    std::vector<OdDgElementId> boundaries;
    if (OdDgAssocRegion3d* r3 = dynamic_cast<OdDgAssocRegion3d*>(e.get()))
    {
      EXPECT_EQ(r3->getRegionType(), type);
      EXPECT_EQ(r3->getRegionFlag(), (word & 0x400) != 0);
      EXPECT_DOUBLE_EQ(r3->getPrimaryDistance(), distance);
      boundaries = r3->getBoundaryIds();
    }
    else
    {
      OdDgAssocRegion2d* r2 = dynamic_cast<OdDgAssocRegion2d*>(e.get());
      EXPECT_EQ(r2->getRegionType(), type);
      EXPECT_EQ(r2->getRegionFlag(), (word & 0x400) != 0);
      EXPECT_DOUBLE_EQ(r2->getPrimaryDistance(), distance);
      boundaries = r2->getBoundaryIds();
    }
    // The boundaries: the dependency linkage of application id 10002 (its
    // id word, value word, root type word, count, then 64-bit handles).
    std::vector<OdUInt64> handles;
    for (std::size_t at : rawLinkages(raw, 0x56D0))
    {
      if (at + 12 > raw.size() || u16(raw, at + 4) != 10002)
        continue;
      const std::size_t n = u16(raw, at + 10);
      for (std::size_t i = 0; i < n && at + 12 + 8 * (i + 1) <= raw.size(); ++i)
      {
        OdUInt64 h = 0;
        std::memcpy(&h, raw.data() + at + 12 + 8 * i, 8);
        handles.push_back(h);
      }
      break;
    }
    ASSERT_EQ(boundaries.size(), handles.size());
    withBoundaries += !handles.empty();
    for (std::size_t i = 0; i < handles.size(); ++i)
    {
      // A handle that names no element of the drawing gives a null id.
      if (boundaries[i].isNull())
        EXPECT_TRUE(db->getElementId(handles[i]).isNull());
      else
      {
        EXPECT_EQ(boundaries[i].getHandle(), handles[i]);
        ++resolved;
      }
    }
    // Read and not edited: the record goes back as it came.
    OdDgByteArray written;
    e->writeRecord(written);
    EXPECT_EQ(written, raw);
  });
  std::printf("regions %zu of %zu, %zu with boundaries, %zu boundaries resolved\n", regions, expected,
              withBoundaries, resolved);
  EXPECT_GT(withBoundaries, 0u);
  EXPECT_GT(resolved, 0u);
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(regions, expected);
}

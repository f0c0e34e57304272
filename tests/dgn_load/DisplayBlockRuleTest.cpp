#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "record/DgRecordView.h"
#include "DgnFixtures.h"

using namespace dgtest;

namespace
{
// Whether a record carries a display block, and where the child count of a
// complex one lies, decides both what the loader nests under it and what
// the element reads as its colour, group and range: one table for both.
struct Row
{
  OdInt16 type;
  OdUInt16 flags;
  OdUInt32 attributeStart;    // even; the record has no linkages
  OdUInt32 size;
  bool block;                 // a display block the element reads
  OdUInt32 childCountAt;      // 0: not complex
};

constexpr OdUInt16 G = 0x1000;  // graphic
constexpr OdUInt16 C = 0x2000;  // complex

const Row kRows[] = {
  // Shared cell references: with the graphic flag always a block, whatever
  // the attribute start.
  {35, G, 260, 260, true, 0},
  {35, G, 188, 188, true, 0},
  {35, G | C, 200, 200, true, 108},
  {35, G | C, 258, 258, true, 108},
  // Without the flag, a block unless the attribute start lies in 188..259.
  {35, 0, 186, 186, true, 0},
  {35, C, 188, 188, false, 36},
  {35, C, 258, 258, false, 36},
  {35, C, 260, 260, true, 108},
  // Other kinds go by the graphic flag alone; type 100 never has a block.
  {3, G, 120, 120, true, 0},
  {12, C, 200, 200, false, 36},
  {12, G | C, 200, 200, true, 108},
  {100, G | C, 200, 200, false, 36},
  // A block announced but cut short is not read.
  {3, G, 100, 100, false, 0},
};

// Colour, group and range written where a display block keeps them; the
// child count 1 where a bare header ends and 2 where a block ends, each
// also read as the group value or a range word by the other reading.
std::vector<OdUInt8> recordFor(const Row& row, OdUInt64 id)
{
  std::vector<OdUInt8> r = record(row.type, row.flags, row.size, id, 16);
  putU32(r, 12, (row.attributeStart - 4) / 2);
  putU32(r, 36, 1);
  if (r.size() >= 60)
    putU32(r, 56, 5);
  for (std::size_t k = 0; k < 6 && 60 + 8 * k + 8 <= r.size(); ++k)
    putU64(r, 60 + 8 * k, 10 + k);
  if (r.size() >= 112)
    putU32(r, 108, 2);
  return r;
}

void PrintTo(const Row& r, std::ostream* os)
{
  *os << "type " << r.type << ", flags 0x" << std::hex << r.flags << std::dec << ", attribute start "
      << r.attributeStart << ", size " << r.size;
}

class DgDisplayBlockRule : public ::testing::TestWithParam<Row>
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_P(DgDisplayBlockRule, LoaderNestingAndElementFieldsFollowOneRule)
{
  const Row row = GetParam();
  const std::vector<OdUInt8> rec = recordFor(row, 0x40);
  // Three lines after the record under test: those its child count claims
  // become its children, the others stay in the model.
  std::vector<std::vector<OdUInt8>> records{rec};
  for (OdUInt64 i = 0; i < 3; ++i)
    records.push_back(record(3, G, 120, 0x50 + i));
  const OdUInt32 children = row.childCountAt == 0 ? 0 : row.childCountAt == 36 ? 1 : 2;

  const OdDgRecordView view(rec);
  EXPECT_EQ(view.hasDisplayBlock(), row.block);
  if (row.childCountAt)
  {
    EXPECT_EQ(view.childCountOffset(), row.childCountAt);
    EXPECT_EQ(view.childCount(), children);
  }

  // Each row runs in a process of its own, side by side with the others.
  const std::string path = tempPath("display-block-rule-" + std::to_string(::getpid()) + ".dgn");
  writeV8(path, {{"$1", stream(chunkData(records, 4), 16)}});
  // In turn, on the thread pool, and partially (the deferred loader nests
  // stubs by the same count).
  for (int way : {0, 1, 2})
  {
    SCOPED_TRACE(way == 0 ? "in turn" : way == 1 ? "thread pool" : "partial");
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(way == 1 ? 1 : 0);
    db->readFile(OdString(path), way == 2);
    ASSERT_EQ(db->numModels(), 1u);
    EXPECT_EQ(db->modelAt(0)->graphicElementIds().size(), 4u - children);
    OdDgElementPtr element = db->getElementId(0x40).openObject();
    ASSERT_FALSE(element.isNull());
    EXPECT_EQ(element->childIds().size(), children);

    EXPECT_EQ(element->getLevelEntryId(), 16u);
    EXPECT_EQ(element->getColorIndex(), row.block ? 5u : 0xFFFFFFFFu);
    EXPECT_EQ(element->getGroupValue(), row.block ? 1u : 0xFFFFFFFFu);
    double range[6] = {0, 0, 0, 0, 0, 0};
    const OdResult got = element->displayHeader().getRange(range);
    EXPECT_EQ(got, row.block ? eOk : eInvalidInput);
    if (row.block)
      EXPECT_EQ(range[3], 10.0 + 13.0);
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Records, DgDisplayBlockRule, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           const Row& r = info.param;
                           return "type" + std::to_string(r.type) + "_flags" + std::to_string(r.flags >> 12) +
                                  "_attr" + std::to_string(r.attributeStart) + "_size" + std::to_string(r.size);
                         });

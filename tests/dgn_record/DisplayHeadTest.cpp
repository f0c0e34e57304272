// The element head and display block as the record view reads them and
// the display head writes them back.
#include <gtest/gtest.h>

#include <vector>

#include "record/DgDisplayHead.h"
#include "OdError.h"
#include "RecordBuilder.h"

using namespace rectest;

namespace
{
Head symbologyHead()
{
  Head h = graphicHead(4, true);
  h.level = 63;
  h.elementId = 0x0102030405060708ull;
  h.lastModified = 1234.5;
  h.group = 17;
  h.priority = -3;
  h.reserved = 0xBEEF;
  h.lineStyle = 0x7FFFFFFF;
  h.lineWeight = 5;
  h.color = 0xFFFFFFFF;
  const OdInt64 range[6] = {-100, -200, -300, 400, 500, 600};
  std::copy(range, range + 6, h.range);
  return h;
}
} // namespace

TEST(DisplayHead, WritesBackTheBytesItReadWithAndWithoutABlock)
{
  Head withBlock = symbologyHead();
  Head bare = graphicHead(9, false);
  bare.flags = 0;
  bare.displayBlock = false;
  for (const Head& h : {withBlock, bare})
  {
    const std::vector<OdUInt8> fields(10, 0x5A);
    const std::vector<OdUInt8> record = makeRecord(h, fields, userLinkage(0x10, 2));
    const OdDgRecordView view(record);
    ASSERT_EQ(view.hasDisplayBlock(), h.displayBlock);
    OdDgDisplayHead head;
    head.read(view);
    std::vector<OdUInt8> out;
    head.write(out);
    ASSERT_EQ(out.size(), view.headSize());
    EXPECT_EQ(out, std::vector<OdUInt8>(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(out.size())));
  }
}

TEST(DisplayHead, ReadsTheFieldsOfTheBlock)
{
  const std::vector<OdUInt8> record = makeRecord(symbologyHead(), {});
  OdDgDisplayHead head;
  head.read(OdDgRecordView(record));
  EXPECT_EQ(head.type, 4);
  EXPECT_EQ(head.levelEntryId, 63u);
  EXPECT_EQ(head.handle, 0x0102030405060708ull);
  EXPECT_EQ(head.lastModified, 1234.5);
  EXPECT_EQ(head.getGroupValue(), 17u);
  EXPECT_EQ(head.getPriority(), -3);
  EXPECT_EQ(head.getLineWeight(), 5);
  EXPECT_EQ(head.getColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(head.is3d());
  double range[6];
  ASSERT_EQ(head.getRange(range), eOk);
  EXPECT_EQ(range[0], -100.0);
  EXPECT_EQ(range[3], 300.0);
  EXPECT_EQ(range[5], 300.0);
}

TEST(DisplayHead, ARecordShorterThanAHeaderIsRefused)
{
  const std::vector<OdUInt8> record = makeRecord(symbologyHead(), {});
  for (std::size_t size : {std::size_t(0), std::size_t(12), OdDgRecord::kHeaderSize - 1})
  {
    OdDgDisplayHead head;
    EXPECT_THROW(head.read(OdDgRecordView(record.data(), size)), OdError) << size;
  }
}

TEST(DisplayHead, ABlockCutShortIsNotRead)
{
  // The header announces the block; the bytes end inside it.
  std::vector<OdUInt8> record = makeRecord(symbologyHead(), {});
  record.resize(OdDgRecord::kHeadWithBlockSize - 2);
  OdDgDisplayHead head;
  head.read(OdDgRecordView(record));
  EXPECT_FALSE(head.hasDisplayBlock());
  EXPECT_EQ(head.getColor(), 0xFFFFFFFFu);
  std::vector<OdUInt8> out;
  head.write(out);
  EXPECT_EQ(out.size(), OdDgRecord::kHeaderSize);
}

TEST(RecordView, OwnFieldsEndWhereTheAttributesBegin)
{
  const std::vector<OdUInt8> fields(20, 0x11);
  const std::vector<OdUInt8> record = makeRecord(graphicHead(3, false), fields, userLinkage(0x22, 3));
  const OdDgRecordView view(record);
  EXPECT_EQ(view.fieldsEnd(), OdDgRecord::kHeadWithBlockSize + fields.size());
  OdByteReader r;
  ASSERT_TRUE(view.ownFields(fields.size(), r));
  EXPECT_EQ(r.size(), fields.size());
  EXPECT_EQ(r.readU8(), 0x11);
  EXPECT_FALSE(view.ownFields(fields.size() + 2, r));
  std::size_t begin = 0, end = 0;
  ASSERT_TRUE(view.linkageArea(begin, end));
  EXPECT_EQ(begin, view.fieldsEnd());
  EXPECT_EQ(end, record.size());
}

TEST(RecordView, AnAttributeStartInsideTheHeadLeavesNoFields)
{
  std::vector<OdUInt8> record = makeRecord(graphicHead(3, false), std::vector<OdUInt8>(20, 0));
  // 2 × 20 + 4 = 44: inside the display block.
  ASSERT_TRUE(OdDgRecordEditor(record).setAttributeOffset(20));
  const OdDgRecordView view(record);
  OdByteReader r;
  EXPECT_FALSE(view.ownFields(2, r));
  std::size_t begin = 0, end = 0;
  EXPECT_FALSE(view.linkageArea(begin, end));
}

TEST(RecordView, LinkagesHiddenByAnAttributeOffsetPastTheEndAreFoundWhereTheyFillTheTail)
{
  // A registered application as some writers store it: a bare header, 36
  // bytes of own fields, its linkages, and an attribute offset (52) that
  // counts a display block the record does not hold.
  Head h;
  h.type = 95;
  h.flags = 0x4440;
  h.displayBlock = false;
  const std::vector<OdUInt8> zeros(36, 0);
  std::vector<OdUInt8> two = userLinkage(0x56D2, 6);
  const std::vector<OdUInt8> second = userLinkage(0x22, 2);
  two.insert(two.end(), second.begin(), second.end());
  std::vector<OdUInt8> junkTail = userLinkage(0x56D2, 6);
  junkTail.push_back(0);
  junkTail.push_back(0);
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> linkages;
    OdUInt32 attributeOffset;  // 0: as the builder set it
    bool found;
  } const cases[] = {
      {"one linkage behind the fields", userLinkage(0x56D2, 6), 52, true},
      {"two linkages behind the fields", two, 52, true},
      {"a tail the linkages do not fill", junkTail, 52, false},
      {"an attribute offset inside the record", userLinkage(0x56D2, 6), 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdUInt8> record = makeRecord(h, zeros, c.linkages);
    if (c.attributeOffset)
    {
      ASSERT_TRUE(OdDgRecordEditor(record).setAttributeOffset(c.attributeOffset));
    }
    const OdDgRecordView view(record);
    std::size_t begin = 0, end = 0;
    if (c.attributeOffset)
    {
      EXPECT_FALSE(view.linkageArea(begin, end));
    }
    std::size_t at = 0;
    EXPECT_EQ(view.misplacedLinkageStart(at), c.found);
    if (c.found)
    {
      EXPECT_EQ(at, OdDgRecord::kHeaderSize + zeros.size());
    }
  }
  // An attribute offset equal to the words to follow means no linkages.
  std::vector<OdUInt8> none = makeRecord(h, std::vector<OdUInt8>(40, 0));
  OdDgRecordEditor edit(none);
  ASSERT_TRUE(edit.setAttributeOffset(edit.view().wordsToFollow()));
  std::size_t at = 0;
  EXPECT_FALSE(OdDgRecordView(none).misplacedLinkageStart(at));
}

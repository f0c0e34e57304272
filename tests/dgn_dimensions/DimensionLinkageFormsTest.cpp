// The stored form of the seven dimension linkages (id 0x56DE): the bytes
// each kind gives after its header, the header's size, and that a linkage
// read back from those bytes holds what was written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionTextItem.h"
#include "elements/DgTextPropertyAttributes.h"
#include "module/DgModule.h"

namespace
{
class DgDimensionLinkageForms : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdDgLinkageBytes dataOf(const OdDgAttributeLinkage& l)
{
  OdDgLinkageBytes d;
  l.getData(d);
  return d;
}

OdUInt32 u32At(const OdDgLinkageBytes& d, std::size_t at)
{
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<OdUInt32>(d[at + 3]) << 24);
}

double doubleAt(const OdDgLinkageBytes& d, std::size_t at)
{
  double v = 0.0;
  std::memcpy(&v, d.data() + at, sizeof v);
  return v;
}
} // namespace

TEST_F(DgDimensionLinkageForms, EachKindGivesItsFixedLayout)
{
  struct Case
  {
    const char* name;
    std::function<OdDgAttributeLinkagePtr()> make;
    std::size_t size;
    OdUInt16 subType;
    std::size_t flagsAt; // 0: no flag word checked
    OdUInt32 flags;
  };
  const Case cases[] = {
      {"new overall", [] { return OdDgAttributeLinkagePtr(OdDgDimensionOverallLinkageImpl::createObject().get()); },
       12, 0, 8, 0},
      {"overall with only the annotation scale",
       [] {
         OdSmartPtr<OdDgDimensionOverallLinkageImpl> l = OdDgDimensionOverallLinkageImpl::createObject();
         l->setValue4(2.0);
         return OdDgAttributeLinkagePtr(l.get());
       },
       20, 0, 8, 0x10},
      {"overall angle near zero leaves no value",
       [] {
         OdSmartPtr<OdDgDimensionOverallLinkageImpl> l = OdDgDimensionOverallLinkageImpl::createObject();
         l->setValue3(1e-11);
         return OdDgAttributeLinkagePtr(l.get());
       },
       12, 0, 8, 0},
      {"overall with all five",
       [] {
         OdSmartPtr<OdDgDimensionOverallLinkageImpl> l = OdDgDimensionOverallLinkageImpl::createObject();
         l->setValue0(1.5);
         l->setValue1(2.5);
         l->setValue2(7);
         l->setValue3(0.5);
         l->setValue4(3.0);
         return OdDgAttributeLinkagePtr(l.get());
       },
       12 + 8 + 8 + 2 + 8 + 8, 0, 8, 0x1F},
      {"new segment", [] { return OdDgAttributeLinkagePtr(OdDgDimensionSegmentLinkageImpl::createObject().get()); },
       24, 1, 8, 3},
      {"new point", [] { return OdDgAttributeLinkagePtr(OdDgDimensionPointLinkageImpl::createObject().get()); }, 28,
       2, 4, 0x1E},
      {"segment flags",
       [] {
         OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> l = OdDgDimensionSegmentFlagsLinkageImpl::createObject();
         l->setFlag2(true);
         l->setFlag5(true);
         return OdDgAttributeLinkagePtr(l.get());
       },
       8, 3, 4, 0x24},
      {"reference value",
       [] {
         OdSmartPtr<OdDgDimensionRefValueLinkageImpl> l = OdDgDimensionRefValueLinkageImpl::createObject();
         l->setValue(4.5);
         return OdDgAttributeLinkagePtr(l.get());
       },
       20, 4, 8, 1},
      {"new info", [] { return OdDgAttributeLinkagePtr(OdDgDimensionInfoLinkageImpl::createObject().get()); }, 12, 6,
       8, 0},
  };
  for (const Case& c : cases)
  {
    OdDgAttributeLinkagePtr l = c.make();
    ASSERT_FALSE(l.isNull()) << c.name;
    EXPECT_EQ(l->getPrimaryId(), 0x56DE) << c.name;
    const OdDgLinkageBytes d = dataOf(*l);
    ASSERT_EQ(d.size(), c.size) << c.name;
    EXPECT_EQ(d[0] | (d[1] << 8), c.subType) << c.name;
    EXPECT_EQ(d[2] | (d[3] << 8), 0) << c.name;
    if (c.flagsAt)
      EXPECT_EQ(u32At(d, c.flagsAt), c.flags) << c.name;
    // The header with its size counts the 4 header bytes too, raised to a
    // multiple of 8 as a record stores the linkage.
    EXPECT_EQ(l->getHeader(true).getSizeInBytes(), (c.size + 4 + 7) / 8 * 8) << c.name;
    // Whatever the kind writes, it reads back to the same bytes.
    const OdDgLinkageBytes raw = l->toRawData();
    OdDgAttributeLinkagePtr back = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
    ASSERT_FALSE(back.isNull()) << c.name;
    EXPECT_EQ(dataOf(*back), d) << c.name;
    OdDgDimensionLinkage* dim = OdDgDimensionLinkage::cast(back.get()).get();
    ASSERT_NE(dim, nullptr) << c.name;
    EXPECT_EQ(static_cast<OdUInt16>(dim->getType()), c.subType) << c.name;
  }
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> scale = OdDgDimensionOverallLinkageImpl::createObject();
  scale->setValue4(2.0);
  EXPECT_EQ(doubleAt(dataOf(*scale), 12), 2.0);
  OdSmartPtr<OdDgDimensionRefValueLinkageImpl> ref = OdDgDimensionRefValueLinkageImpl::createObject();
  ref->setValue(4.5);
  EXPECT_EQ(doubleAt(dataOf(*ref), 12), 4.5);
}

TEST_F(DgDimensionLinkageForms, InfoDataSizeAndPaddingFollowThePresentValues)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimensionInfoLinkageImpl&)> set;
    OdUInt16 dataSize;
    std::size_t total;
  };
  const Case cases[] = {
      {"nothing", [](OdDgDimensionInfoLinkageImpl&) {}, 0, 12},
      {"bit 0", [](OdDgDimensionInfoLinkageImpl& l) { l.setValue0(5); }, 2, 16},
      {"bit 10", [](OdDgDimensionInfoLinkageImpl& l) { l.setHasValue10(true); }, 4, 20},
      {"bits 0, 1 and 5",
       [](OdDgDimensionInfoLinkageImpl& l) {
         l.setValue0(1);
         l.setValue1(2);
         l.setHasValue5(true);
       },
       6, 18},
      {"bit 6", [](OdDgDimensionInfoLinkageImpl& l) { l.setValue6(2.0); }, 8, 20},
      {"bits 0 and 6",
       [](OdDgDimensionInfoLinkageImpl& l) {
         l.setValue0(1);
         l.setValue6(2.0);
       },
       10, 24},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = OdDgDimensionInfoLinkageImpl::createObject();
    c.set(*l);
    const OdDgLinkageBytes d = dataOf(*l);
    EXPECT_EQ(d[2] | (d[3] << 8), c.dataSize) << c.name;
    EXPECT_EQ(d.size(), c.total) << c.name;
    // The padding is zero.
    for (std::size_t i = 12 + c.dataSize; i < d.size(); ++i)
      EXPECT_EQ(d[i], 0) << c.name << " byte " << i;
  }
}

TEST_F(DgDimensionLinkageForms, ATextItemKeepsItsLengthWordInStepWithItsText)
{
  // A new item: no text, yet its attribute block and 16-bit value follow.
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::createObject();
  EXPECT_EQ(item->getItemMask(), 1023u);
  OdDgLinkageBytes d = dataOf(*item);
  const std::size_t values = 4 + 8 + 8 + 4 * 8;
  ASSERT_GE(d.size(), 12u + 2u + values + 2u);
  EXPECT_EQ(d[0] | (d[1] << 8), 5);
  EXPECT_EQ(u32At(d, 8), 1023u);
  EXPECT_EQ(d[12] | (d[13] << 8), 0) << "no text: the length word announces none";
  const std::size_t blockAt = 12 + 2 + values;
  const std::size_t blockSize = d[blockAt] | (d[blockAt + 1] << 8);
  EXPECT_EQ(d.size(), blockAt + 2 + blockSize + 2);
  EXPECT_EQ(d[blockAt + 2 + 2] | (d[blockAt + 2 + 3] << 8), 0x80D4) << "the block is a text attribute linkage";

  // With a text and a code, the word counts the marker and the text bytes.
  item->setText(OdString(L"12.5"));
  item->setTextCode(3);
  item->setTrailingWord(0x1234);
  d = dataOf(*item);
  EXPECT_EQ(d[12] | (d[13] << 8), 3 + 8 * (4 + 4));
  const std::size_t textAt = 12 + 2 + values;
  EXPECT_EQ(d[textAt], 0xFF);
  EXPECT_EQ(d[textAt + 1], 0xFE);
  EXPECT_EQ(d[textAt + 2], 0x01);
  EXPECT_EQ(d[textAt + 3], 0x00);
  EXPECT_EQ(std::string(d.begin() + textAt + 4, d.begin() + textAt + 8), "12.5");
  EXPECT_EQ(d[d.size() - 2] | (d[d.size() - 1] << 8), 0x1234);
  const OdDgLinkageBytes raw = item->toRawData();
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> back = OdDgDimensionTextItemLinkageImpl::cast(
      OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size()).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getText(), OdString(L"12.5"));
  EXPECT_EQ(back->getTextCode(), 3);
  EXPECT_EQ(back->getTrailingWord(), 0x1234);

  // Without bit 0 neither the word nor the text is written, so a reader
  // never takes text bytes for the values behind them.
  item->setItemMask(1023u & ~1u);
  d = dataOf(*item);
  EXPECT_EQ(d.size(), 12u + values + 2u + blockSize + 2u);
}

// The header without its size is the one kept: a linkage stored with zero
// fill behind its values keeps that size until asked to count its data.
TEST_F(DgDimensionLinkageForms, TheHeaderCountsTheDataOnlyWhenAsked)
{
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> fresh = OdDgDimensionOverallLinkageImpl::createObject();
  OdDgLinkageBytes raw = fresh->toRawData();
  ASSERT_EQ(raw.size(), 16u);
  raw.insert(raw.end(), 16, 0);
  const OdDgAttributeLinkageHeader padded = OdDgAttributeLinkageHeader::constructWithIdAndSize(0x56DE, 32);
  raw[0] = static_cast<OdUInt8>(padded.word() & 0xFF);
  raw[1] = static_cast<OdUInt8>(padded.word() >> 8);
  OdDgAttributeLinkagePtr read = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  ASSERT_FALSE(OdDgDimensionOverallLinkageImpl::cast(read.get()).isNull());
  EXPECT_EQ(read->getHeader(false).getSizeInBytes(), 32u);
  EXPECT_EQ(read->getHeader(true).getSizeInBytes(), 32u) << "unchanged, the stored bytes with their fill";
  EXPECT_EQ(read->getHeader(false).getPrimaryId(), 0x56DE);
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> changed = OdDgDimensionOverallLinkageImpl::cast(read.get());
  changed->setValue4(2.0);
  EXPECT_EQ(read->getHeader(true).getSizeInBytes(), 24u) << "12 bytes, 8 of the scale and the header";
  EXPECT_EQ(read->getHeader(false).getSizeInBytes(), 32u) << "the kept header is not recounted";
}

namespace
{
OdSmartPtr<OdDgDimensionTextItemLinkageImpl> readItem(const OdDgLinkageBytes& raw)
{
  return OdDgDimensionTextItemLinkageImpl::cast(OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size()).get());
}

// The text attribute part of an item as its attribute block stores it.
CDGAttribText attributesOf(const OdDgDimensionTextItemLinkageImpl& item)
{
  CDGAttribText part;
  const OdDgLinkageBytes block = item.getTextAttributes();
  EXPECT_EQ(part.readLinkage(block.data(), block.size()), eOk);
  return part;
}
} // namespace

// Block field 54 is the double the attribute block keeps with its flag
// (field 22): set, it reaches the stored block and comes back when read.
TEST_F(DgDimensionLinkageForms, ATextItemsField54GoesIntoItsAttributeBlockAndComesBack)
{
  const struct
  {
    const char* name;
    std::function<void(OdDgDimensionTextItemLinkageImpl&)> before;
    double value;
  } cases[] = {
      {"a new item", [](OdDgDimensionTextItemLinkageImpl&) {}, 90.0},
      {"an item with other attributes", [](OdDgDimensionTextItemLinkageImpl& l) {
         l.setBlockDouble(35, 0.5);
         l.setBlockField(57, 14);
       }, -2.25},
      {"a zero length", [](OdDgDimensionTextItemLinkageImpl&) {}, 0.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::createObject();
    item->setText(OdString(L"t"));
    c.before(*item);
    // Through a stored form first, as an item read from a file.
    item = readItem(item->toRawData());
    ASSERT_FALSE(item.isNull());
    item->setBlockDouble(54, c.value);
    EXPECT_EQ(item->getBlockDouble(54), c.value);
    EXPECT_EQ(item->getBlockField(22), 1u);
    const CDGAttribText part = attributesOf(*item);
    EXPECT_TRUE(part.getExtFlag19());
    EXPECT_EQ(part.getDouble5(), c.value);

    const OdDgLinkageBytes raw = item->toRawData();
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> back = readItem(raw);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getBlockDouble(54), c.value);
    EXPECT_EQ(back->getBlockField(22), 1u);
    EXPECT_TRUE(back->toRawData() == raw) << "read and written again, the bytes stay";
    // A copy takes it through the attribute block too.
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> copy = OdDgDimensionTextItemLinkageImpl::createObject();
    copy->copyFrom(back.get());
    EXPECT_EQ(copy->getBlockDouble(54), c.value);
    // Another field set later leaves it as it was.
    back->setBlockDouble(46, 0.75);
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> again = readItem(back->toRawData());
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->getBlockDouble(54), c.value);
    EXPECT_EQ(again->getBlockDouble(46), 0.75);
  }
}

// A stored item whose attribute block carries the double reads it as field
// 54 and, unchanged, writes its bytes back as they were.
TEST_F(DgDimensionLinkageForms, AStoredTextItemsField54IsReadAndItsBytesStay)
{
  CDGAttribText part;
  ASSERT_EQ(part.setExtFlag19(1), eOk);
  part.setDouble5(12.5);
  ASSERT_EQ(part.setDouble6(0.25), eOk);
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::createObject();
  item->setText(OdString(L"x"));
  item->setTextAttributes(part.writeLinkage());
  const OdDgLinkageBytes raw = item->toRawData();

  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> read = readItem(raw);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->getBlockDouble(54), 12.5);
  EXPECT_EQ(read->getBlockField(22), 1u);
  EXPECT_TRUE(read->toRawData() == raw);
  // A value set to what it holds changes nothing that is stored.
  read->setBlockDouble(54, 12.5);
  EXPECT_TRUE(read->toRawData() == raw);
}

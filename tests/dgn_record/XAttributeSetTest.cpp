// Stored X-attribute sets: the strict parse and the walk by handler id.
#include <gtest/gtest.h>

#include <vector>

#include "record/DgRecordBytes.h"
#include "record/DgXAttributes.h"

namespace
{
OdDgXAttributeEntry entry(OdUInt32 handler, std::size_t dataSize, OdUInt8 fill)
{
  OdDgXAttributeEntry e;
  e.handlerId = handler;
  e.data.assign(dataSize, fill);
  return e;
}

OdDgXAttributeBytes threeEntries()
{
  OdDgRawXAttributeSet set;
  set.setOwnerHandle(0xABCDEF);
  set.add(entry(0x22220001, 6, 0x01));
  set.add(odDgExtendedTypeXAttribute(0xEC340000));
  set.add(entry(0x22220001, 10, 0x02));
  return set.toBytes();
}
} // namespace

TEST(XAttributeSet, ParsesWhatItWrites)
{
  const OdDgXAttributeBytes bytes = threeEntries();
  OdDgRawXAttributeSet set;
  ASSERT_TRUE(set.parse(bytes.data(), bytes.size()));
  EXPECT_EQ(set.ownerHandle(), 0xABCDEFu);
  ASSERT_EQ(set.entries().size(), 3u);
  // Ids are handed out per handler, from 0.
  EXPECT_EQ(set.entries()[0].xAttributeId, 0u);
  EXPECT_EQ(set.entries()[2].xAttributeId, 1u);
  EXPECT_EQ(set.entries()[2].data, std::vector<OdUInt8>(10, 0x02));
  EXPECT_EQ(set.toBytes(), bytes);
}

TEST(XAttributeSet, TheWalkNamesHandlersInOrderAndFindsTheExtendedType)
{
  const OdDgXAttributeBytes bytes = threeEntries();
  EXPECT_EQ(odDgXAttributeHandlers(bytes), (std::vector<OdUInt32>{0x22220001, 0x56EC0000, 0x22220001}));
  OdUInt32 type = 0;
  ASSERT_TRUE(odDgExtendedElementType(bytes, type));
  EXPECT_EQ(type, 0xEC340000u);
}

TEST(XAttributeSet, ACutSetIsRefusedWholeButWalkedAsFarAsItHolds)
{
  const OdDgXAttributeBytes bytes = threeEntries();
  // The last entry (16-byte head, 10 bytes of data) loses its last byte,
  // then its data, then half its head.
  for (std::size_t cut : {std::size_t(1), std::size_t(10), std::size_t(18)})
  {
    SCOPED_TRACE(cut);
    const OdDgXAttributeBytes shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
    OdDgRawXAttributeSet set;
    EXPECT_FALSE(set.parse(shorter.data(), shorter.size()));
    EXPECT_TRUE(set.entries().empty());
    EXPECT_EQ(odDgXAttributeHandlers(shorter), (std::vector<OdUInt32>{0x22220001, 0x56EC0000}));
  }
  // Cut inside the head: nothing to walk.
  const OdDgXAttributeBytes head(bytes.begin(), bytes.begin() + 27);
  EXPECT_TRUE(odDgXAttributeHandlers(head).empty());
  OdUInt32 type = 7;
  EXPECT_FALSE(odDgExtendedElementType(head, type));
  EXPECT_EQ(type, 7u);
}

TEST(XAttributeSet, ACountBeyondTheBytesIsRefusedBeforeAnythingIsKept)
{
  OdDgXAttributeBytes bytes = threeEntries();
  // The count follows the 16-byte head and the owner's handle.
  std::vector<OdUInt8> count;
  OdDgRecordFields::putU32(count, 0xFFFFFFFFu);
  std::copy(count.begin(), count.end(), bytes.begin() + 24);
  OdDgRawXAttributeSet set;
  EXPECT_FALSE(set.parse(bytes.data(), bytes.size()));
  // The walk stops where the bytes do.
  EXPECT_EQ(odDgXAttributeHandlers(bytes).size(), 3u);
}

TEST(XAttributeSet, AnEntryLargerThanWhatRemainsEndsTheWalk)
{
  OdDgXAttributeBytes bytes = threeEntries();
  // The first entry's size word (low 24 bits) claims more than the set.
  std::vector<OdUInt8> size;
  OdDgRecordFields::putU32(size, 0x00FFFFFFu);
  std::copy(size.begin(), size.end(), bytes.begin() + 28 + 8);
  EXPECT_TRUE(odDgXAttributeHandlers(bytes).empty());
  OdDgRawXAttributeSet set;
  EXPECT_FALSE(set.parse(bytes.data(), bytes.size()));
}

// An entry without an id takes one past the highest its handler has in the
// set (given or read); the first of a handler is number 0, also again once
// the handler's entries were removed.
TEST(XAttributeSet, EntriesWithoutAnIdAreNumberedPerHandlerFromZero)
{
  const OdUInt32 handler = 0x58EC012C, other = 0x58EC012D;
  OdDgRawXAttributeSet set;
  for (int i = 0; i < 3; ++i)
    set.add(entry(handler, 2, 0x01));
  set.add(entry(other, 1, 0x02));
  ASSERT_EQ(set.entries().size(), 4u);
  EXPECT_EQ(set.entries()[0].xAttributeId, 0u);
  EXPECT_EQ(set.entries()[1].xAttributeId, 1u);
  EXPECT_EQ(set.entries()[2].xAttributeId, 2u);
  EXPECT_EQ(set.entries()[3].xAttributeId, 0u);

  // A set as read: ids 5 and 7 of the handler.
  OdDgRawXAttributeSet stored;
  OdDgXAttributeEntry five = entry(handler, 1, 0x05), seven = entry(handler, 1, 0x07);
  five.xAttributeId = 5;
  seven.xAttributeId = 7;
  stored.add(five);
  stored.add(seven);
  const OdDgXAttributeBytes bytes = stored.toBytes();
  OdDgRawXAttributeSet read;
  ASSERT_TRUE(read.parse(bytes.data(), bytes.size()));
  read.add(entry(handler, 1, 0x08));
  ASSERT_EQ(read.entries().size(), 3u);
  EXPECT_EQ(read.entries()[2].xAttributeId, 8u);

  read.removeByHandler(handler);
  read.add(entry(handler, 1, 0x09));
  ASSERT_EQ(read.entries().size(), 1u);
  EXPECT_EQ(read.entries()[0].xAttributeId, 0u);
}

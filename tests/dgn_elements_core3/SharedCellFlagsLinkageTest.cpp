/*
 * Checks a linkage made of a four-byte header and one 32-bit flag word. Raw bytes go through
 * odDgCreateLinkage(), the result is cast to the specific type, and the flag, the emptiness test
 * and the bytes written back are compared with the input. Data too short for the flag word still
 * gives a linkage, but not one of this type.
 */
#include <gtest/gtest.h>

#include "DgExtensionRegistries.h"
#include "DgModule.h"
#include "DgSharedCellFlagsLinkage.h"

namespace
{
std::vector<OdUInt8> raw(OdUInt32 flags)
{
  // Header word: user data, 4 words after the first (8 bytes); then the id.
  std::vector<OdUInt8> b{0x03, 0x10, 0xEA, 0x56};
  // The lowest byte goes first, so 4 becomes 04 00 00 00.
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(flags >> (8 * i)));
  return b;
}

class SharedCellFlagsLinkage : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(SharedCellFlagsLinkage, TheReaderBuildsItAndBitTwoIsTheFlag)
{
  struct Case
  {
    OdUInt32 word;
    bool flag;
    bool empty;
  };
  // Word 1 separates the two questions: the flag is the bit of value 4 and is off, yet the linkage
  // is not empty because another bit is set.
  for (const Case& c : {Case{4, true, false}, Case{0, false, true}, Case{1, false, false}, Case{0xFFFFFFFF, true, false}})
  {
    const std::vector<OdUInt8> bytes = raw(c.word);
    OdDgAttributeLinkagePtr made = odDgCreateLinkage(bytes.data(), bytes.size());
    OdDgSharedCellFlagsLinkagePtr l = OdDgSharedCellFlagsLinkage::cast(made.get());
    ASSERT_TRUE(l.get()) << c.word;
    EXPECT_EQ(l->getPrimaryId(), 0x56EA);
    EXPECT_EQ(l->getFlag(), c.flag) << c.word;
    EXPECT_EQ(l->isEmpty(), c.empty) << c.word;
    // Read and written again, the linkage is its bytes.
    EXPECT_EQ(l->toRawData(), bytes) << c.word;
  }
}

TEST_F(SharedCellFlagsLinkage, SettingTheFlagKeepsTheOtherBitsAndTheSizeIsEight)
{
  const std::vector<OdUInt8> bytes = raw(1);
  OdDgSharedCellFlagsLinkagePtr l = OdDgSharedCellFlagsLinkage::cast(odDgCreateLinkage(bytes.data(), bytes.size()).get());
  ASSERT_TRUE(l.get());
  l->setFlag(true);
  // 1 with the bit of value 4 added is 5, and clearing that bit returns to 1.
  EXPECT_EQ(l->getFlagWord(), 5u);
  l->setFlag(false);
  EXPECT_EQ(l->getFlagWord(), 1u);
  OdDgLinkageBytes data;
  l->getData(data);
  // The data is the flag word alone; the four header bytes bring the total to 8.
  EXPECT_EQ(data.size(), 4u);
  EXPECT_EQ(l->getHeader(true).getSizeInBytes(), 8u);

  // A new one: the right id and an empty word.
  OdDgSharedCellFlagsLinkagePtr fresh = OdDgSharedCellFlagsLinkage::createObject();
  EXPECT_EQ(fresh->getPrimaryId(), 0x56EA);
  EXPECT_TRUE(fresh->isEmpty());
}

TEST_F(SharedCellFlagsLinkage, ATruncatedLinkageStaysAProxyWithItsBytes)
{
  const std::vector<OdUInt8> shortBytes{0x01, 0x10, 0xEA, 0x56};
  OdDgAttributeLinkagePtr made = odDgCreateLinkage(shortBytes.data(), shortBytes.size());
  ASSERT_TRUE(made.get());
  EXPECT_FALSE(OdDgSharedCellFlagsLinkage::cast(made.get()));
  EXPECT_EQ(made->toRawData(), shortBytes);
}

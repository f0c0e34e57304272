// The dimension info linkage: presence rules, the coded fields of its flag
// words, emptiness and merging.
#include <gtest/gtest.h>

#include "DgDimensionInfoLinkage.h"
#include "DgExtensionRegistries.h"
#include "DgModule.h"
#include "LinkageBytes.h"

using namespace lk;

namespace
{
class DgInfoLinkage : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  // A new, unshared linkage on each call, so a test can start again from the default state part
  // way through.
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> fresh() { return OdDgDimensionInfoLinkageImpl::createObject(); }
};
} // namespace

TEST_F(DgInfoLinkage, NewAndReadForms)
{
  Bytes out;
  fresh()->getData(out);
  EXPECT_EQ(out, (Bytes{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Presence 0x11 with value 4 = 0: value 0 present, bits 4 and 5 clear.
  Bytes d;
  put16(d, 6);
  put16(d, 0);
  put32(d, 0);
  // Bits 0 and 4 are announced, but value 4 is stored as 0.0 and so counts as absent after
  // reading. The raw data still returns the bytes as they came, including that zero.
  put32(d, 0x11);
  // Value 0 is a signed 16-bit number, so 0xFFFE reads as -2.
  put16(d, 0xFFFE);
  putD(d, 0.0);
  const Bytes raw = linkage(0x56DE, d);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l =
      OdDgDimensionInfoLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(l->getPresenceFlags(), 0x1u);
  EXPECT_EQ(l->getValue0(), -2);
  EXPECT_EQ(l->toRawData(), raw);

  // Cut short: the generic class keeps the bytes.
  OdDgAttributeLinkagePtr cut = odDgCreateLinkage(raw.data(), 4 + 14);
  EXPECT_TRUE(OdDgDimensionInfoLinkageImpl::cast(cut.get()).isNull());
}

TEST_F(DgInfoLinkage, FlagsKeepTheirWordsPresenceInStep)
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = fresh();
  // Word A has presence bit 5 (0x20). The bit comes on with the first flag set and goes off when
  // the word returns to 0.
  l->setFlagA(9, true);
  EXPECT_EQ(l->getPresenceFlags(), 0x20u);
  EXPECT_EQ(l->getFlagsA(), 0x200);
  l->setFlagA(9, false);
  EXPECT_EQ(l->getPresenceFlags(), 0u);
  EXPECT_EQ(l->getFlagsA(), 0);

  // The field starts at bit 5, so 2 is stored as 0x40. Setting and clearing flag 18 leaves it
  // alone; when the field goes to 0 the word is empty and presence bit 10 goes with it.
  l->setFieldB5(2);
  l->setFlagB(18, true);
  l->setFlagB(18, false);
  EXPECT_EQ(l->getFlagsB(), 0x40u);
  l->setFieldB5(0);
  EXPECT_FALSE(l->hasValue(10));

  l = fresh();
  l->setFlagsB(0x80001);
  l->setHasValue(10, true);
  // This flag is inverted: true means bit 19 is clear. 0x80001 becomes 1, and a new linkage
  // already answers true.
  l->setFlagNotB19(true);
  EXPECT_EQ(l->getFlagsB(), 1u);
  EXPECT_TRUE(l->hasValue(10));
  EXPECT_TRUE(fresh()->getFlagNotB19());

  l = fresh();
  // Value 7 is spread over both words, 0x400 in B and 0x40 in A, so both presence bits come on.
  // Setting the next field to 6 then swaps 0x40 in A for 0x20.
  l->setFieldB7(7);
  EXPECT_EQ(l->getFlagsB(), 0x400u);
  EXPECT_EQ(l->getFlagsA(), 0x40);
  EXPECT_EQ(l->getPresenceFlags(), (1u << 5) | (1u << 10));
  EXPECT_EQ(l->getFieldB7(), 7);
  l->setFieldB11(6);
  EXPECT_EQ(l->getFlagsA(), 0x20);
  EXPECT_EQ(l->getFieldB11(), 6);

  l = fresh();
  // The code is not the value: 1 is stored as 0, the default that needs no word, and 0 is stored
  // as 1. A value out of range, such as 9, ends up as 5.
  l->setFieldB0(1);
  EXPECT_EQ(l->getFlagsB(), 0u);
  EXPECT_FALSE(l->hasValue(10));
  EXPECT_EQ(l->getFieldB0(), 1);
  l->setFieldB0(0);
  EXPECT_EQ(l->getFlagsB(), 1u);
  EXPECT_EQ(l->getFieldB0(), 0);
  l->setFieldB0(9);
  EXPECT_EQ(l->getFieldB0(), 5);

  l = fresh();
  l->setFlagsB(0x100008);
  l->setHasValue(10, true);
  // Switching the word off clears bit 20 but not bit 3. As 8 remains, the word still counts as
  // present.
  l->setHasValue(10, false);
  EXPECT_EQ(l->getFlagsB(), 8u);
  EXPECT_TRUE(l->hasValue(10));
}

TEST_F(DgInfoLinkage, CodedFieldsRoundTrip)
{
  struct Case
  {
    const char* label;
    // Pointers to member functions let one loop drive fields with different accessors; each value
    // gets a new linkage, so no earlier field can affect it.
    void (OdDgDimensionInfoLinkageImpl::*set)(int);
    int (OdDgDimensionInfoLinkageImpl::*get)() const;
    std::vector<int> values;
  } cases[] = {
    {"A2", &OdDgDimensionInfoLinkageImpl::setFieldA2, &OdDgDimensionInfoLinkageImpl::getFieldA2, {1, 2, 3, 4, 5, 6, 7}},
    {"A7", &OdDgDimensionInfoLinkageImpl::setFieldA7, &OdDgDimensionInfoLinkageImpl::getFieldA7, {1, 2, 3}},
    {"B3", &OdDgDimensionInfoLinkageImpl::setFieldB3, &OdDgDimensionInfoLinkageImpl::getFieldB3, {1, 2}},
    {"B16", &OdDgDimensionInfoLinkageImpl::setFieldB16, &OdDgDimensionInfoLinkageImpl::getFieldB16, {1, 2, 3}},
    {"B20", &OdDgDimensionInfoLinkageImpl::setFieldB20, &OdDgDimensionInfoLinkageImpl::getFieldB20, {1, 2, 3}},
    {"B23", &OdDgDimensionInfoLinkageImpl::setFieldB23, &OdDgDimensionInfoLinkageImpl::getFieldB23,
     {4, 5, 6, 7, 8, 9, 10}},
    {"C0", &OdDgDimensionInfoLinkageImpl::setFieldC0, &OdDgDimensionInfoLinkageImpl::getFieldC0, {0, 3, 7}},
  };
  for (const Case& c : cases)
    for (int v : c.values)
    {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(v));
      OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = fresh();
      (l.get()->*c.set)(v);
      EXPECT_EQ((l.get()->*c.get)(), v);
      // Written and read again, the field holds.
      const Bytes whole = odDgLinkageStoredForm(*l);
      OdSmartPtr<OdDgDimensionInfoLinkageImpl> back =
          OdDgDimensionInfoLinkageImpl::cast(odDgCreateLinkage(whole.data(), whole.size()).get());
      ASSERT_FALSE(back.isNull());
      EXPECT_EQ((back.get()->*c.get)(), v);
    }
}

TEST_F(DgInfoLinkage, ValuesEmptinessAndMerging)
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = fresh();
  EXPECT_TRUE(l->isEmpty());
  l->setDouble(8, 2.0);
  l->setHasValue(8, false);
  // The value is switched off but its number is still held, and that is enough for the linkage not
  // to be empty.
  EXPECT_FALSE(l->isEmpty());

  l = fresh();
  // Value 4 also sets bit 0 of word A, so two presence bits appear: 0x10 for the value and 0x20
  // for the word. Setting 0.0 takes both away.
  l->setValue4(2.5);
  EXPECT_EQ(l->getPresenceFlags(), 0x30u);
  EXPECT_EQ(l->getFlagsA(), 1);
  l->setValue4(0.0);
  EXPECT_EQ(l->getPresenceFlags(), 0u);
  // Storing a number here does not mark value 2 as present.
  l->setDouble(2, 7.0);
  EXPECT_FALSE(l->hasValue(2));
  l->setValue11(5);
  l->setHasValue(11, true);
  // Once switched off, value 11 reads as 0 and not as the 5 it was given.
  l->setHasValue(11, false);
  EXPECT_EQ(l->getValue11(), 0u);

  OdSmartPtr<OdDgDimensionInfoLinkageImpl> other = fresh();
  other->setDouble(16, 4.0);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> target = fresh();
  // The target's own flag C 5 (0x20) must survive the merge, because the other linkage has nothing
  // for that word.
  target->setFlagC(5, true);
  target->copyFrom(other.get());
  EXPECT_EQ(target->getDouble(16), 4.0);
  EXPECT_TRUE(target->hasValue(16));
  EXPECT_EQ(target->getFlagsC(), 0x20u);
  // Number 5 belongs to flag word A, not to a double, so asking for it as one throws.
  EXPECT_THROW(target->getDouble(5), OdError);
}

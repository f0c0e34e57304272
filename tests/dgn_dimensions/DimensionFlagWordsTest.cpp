// The dimension's flag word and option word: each named switch lands in its
// own bits and no other, two-bit codes keep their low bits, setters check
// write access first and count as a record change, and the flag word's top
// bit travels with the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
OdSmartPtr<OdDgDimension> newDimension(OdUInt32 code)
{
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    if (row.code == code)
      return OdDgDimension::cast(row.desc()->create().get());
  return OdSmartPtr<OdDgDimension>();
}

struct BitCase
{
  const char* name;
  bool (OdDgDimension::*get)() const;
  void (OdDgDimension::*set)(bool);
  int bit;
};

#define DG_DIM_FLAG_BIT(getter, setter, bit) {#getter, &OdDgDimension::getter, &OdDgDimension::setter, bit},
#define DG_DIM_FLAG_PAIR(getter, setter, lowBit)
#define DG_DIM_OPTION_BIT(getter, setter, bit)
const BitCase kFlagBits[] = {
#include "dimensions/DgDimensionFlagWords.def"
};
#define DG_DIM_FLAG_BIT(getter, setter, bit)
#define DG_DIM_FLAG_PAIR(getter, setter, lowBit)
#define DG_DIM_OPTION_BIT(getter, setter, bit) {#getter, &OdDgDimension::getter, &OdDgDimension::setter, bit},
const BitCase kOptionBits[] = {
#include "dimensions/DgDimensionFlagWords.def"
};

// The bits the table must name, written out apart from it so that a row
// at a wrong position shows.
const int kNamedFlagBits[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 16, 17, 18, 19, 20, 23, 24, 27, 28, 29, 30, 31};
} // namespace

TEST(DimensionFlagWords, EveryNamedFlagBitStandsAlone)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(1);
  ASSERT_FALSE(d.isNull());
  ASSERT_EQ(sizeof(kFlagBits) / sizeof(kFlagBits[0]), sizeof(kNamedFlagBits) / sizeof(kNamedFlagBits[0]));
  for (std::size_t i = 0; i < sizeof(kFlagBits) / sizeof(kFlagBits[0]); ++i)
    EXPECT_EQ(kFlagBits[i].bit, kNamedFlagBits[i]) << kFlagBits[i].name;
  // Over a word of alternating bits each switch turns its own bit both
  // ways and reads it back; the others keep theirs.
  for (OdUInt32 background : {0u, 0xFFFFFFFFu, 0xA5A5A5A5u})
    for (const BitCase& c : kFlagBits)
    {
      SCOPED_TRACE(c.name);
      d->setFlagWord(background);
      const OdUInt32 mask = 1u << c.bit;
      (d.get()->*c.set)(true);
      EXPECT_EQ(d->getFlagWord(), background | mask);
      EXPECT_TRUE((d.get()->*c.get)());
      (d.get()->*c.set)(false);
      EXPECT_EQ(d->getFlagWord(), background & ~mask);
      EXPECT_FALSE((d.get()->*c.get)());
      EXPECT_EQ(d->getOptionWord(), 0u) << "the option word is another field";
    }
}

TEST(DimensionFlagWords, EveryNamedOptionBitStandsAlone)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(5);
  ASSERT_FALSE(d.isNull());
  int expected = 0;
  for (const BitCase& c : kOptionBits)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bit, expected++);
    for (OdUInt16 background : {OdUInt16(0), OdUInt16(0xFFFF), OdUInt16(0x5A5A)})
    {
      d->setOptionWord(background);
      d->setFlagWord(0x12345678u);
      const OdUInt16 mask = static_cast<OdUInt16>(1u << c.bit);
      (d.get()->*c.set)(true);
      EXPECT_EQ(d->getOptionWord(), background | mask);
      EXPECT_TRUE((d.get()->*c.get)());
      (d.get()->*c.set)(false);
      EXPECT_EQ(d->getOptionWord(), background & ~mask);
      EXPECT_FALSE((d.get()->*c.get)());
      EXPECT_EQ(d->getFlagWord(), 0x12345678u);
    }
  }
  // The reversed angle is option bit 4 as the angular drawing reads it.
  d->setOptionWord(0x10);
  EXPECT_TRUE(d->isReversedAngle());
  EXPECT_FALSE(d->getOptionBit3());
}

TEST(DimensionFlagWords, TwoBitCodesKeepTheirLowBits)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(1);
  ASSERT_FALSE(d.isNull());
  struct Case
  {
    const char* name;
    OdUInt32 (OdDgDimension::*get)() const;
    void (OdDgDimension::*set)(OdUInt32);
    int lowBit;
    OdUInt32 value;
    OdUInt32 stored;
  };
  const Case cases[] = {
      {"arrowhead 6", &OdDgDimension::getArrowheadType, &OdDgDimension::setArrowheadType, 14, 6, 2},
      {"arrowhead 3", &OdDgDimension::getArrowheadType, &OdDgDimension::setArrowheadType, 14, 3, 3},
      {"terminator mode 5", &OdDgDimension::getTerminatorMode, &OdDgDimension::setTerminatorMode, 21, 5, 1},
      {"terminator mode 2", &OdDgDimension::getTerminatorMode, &OdDgDimension::setTerminatorMode, 21, 2, 2},
      {"projection 3", &OdDgDimension::getProjectionMode, &OdDgDimension::setProjectionMode, 12, 3, 3},
      {"projection 0xFFFFFFFC", &OdDgDimension::getProjectionMode, &OdDgDimension::setProjectionMode, 12,
       0xFFFFFFFCu, 0},
  };
  for (const Case& c : cases)
    for (OdUInt32 background : {0u, 0xFFFFFFFFu})
    {
      SCOPED_TRACE(c.name);
      d->setFlagWord(background);
      (d.get()->*c.set)(c.value);
      EXPECT_EQ((d.get()->*c.get)(), c.stored);
      const OdUInt32 mask = 3u << c.lowBit;
      EXPECT_EQ(d->getFlagWord() & ~mask, background & ~mask);
      EXPECT_EQ(d->getFlagWord() & mask, c.stored << c.lowBit);
    }
}

TEST(DimensionFlagWords, TheTopBitIsKeptAndTheRestUntouched)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(3);
  ASSERT_FALSE(d.isNull());
  d->setFlagWord(0x2A5A5A5Au);
  d->setFlagBit31(true);
  EXPECT_EQ(d->getFlagWord(), 0xAA5A5A5Au);
  EXPECT_TRUE(d->getFlagBit31());
  // The record written and read again keeps it.
  OdDgByteArray written;
  d->writeRecord(written);
  OdSmartPtr<OdDgDimension> back = newDimension(3);
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  back->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  EXPECT_EQ(back->getFlagWord(), 0xAA5A5A5Au);
}

TEST(DimensionFlagWords, SettersNeedWriteAccessAndChangeNothingWithout)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(1);
  ASSERT_FALSE(d.isNull());
  d->setFlagWord(0x00000F0Fu);
  d->setOptionWord(0x0003);
  d->setOpenMode(kDgForRead);
  auto code = [](auto&& call) {
    try
    {
      call();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(code([&] { d->setInnerLineFlag(false); }), eNotOpenForWrite);
  EXPECT_EQ(code([&] { d->setFlagBit31(true); }), eNotOpenForWrite);
  EXPECT_EQ(code([&] { d->setArrowheadType(2); }), eNotOpenForWrite);
  EXPECT_EQ(code([&] { d->setReversedAngle(true); }), eNotOpenForWrite);
  EXPECT_EQ(code([&] { d->setFlagWord(0); }), eNotOpenForWrite);
  EXPECT_EQ(code([&] { d->setOptionWord(0); }), eNotOpenForWrite);
  // Getters read without any open check.
  EXPECT_EQ(d->getFlagWord(), 0x00000F0Fu);
  EXPECT_TRUE(d->getInnerLineFlag());
  EXPECT_EQ(d->getOptionWord(), 0x0003u);
  EXPECT_FALSE(d->isReversedAngle());
}

TEST(DimensionFlagWords, ASetterCountsAsAChangeOfTheRecord)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(1);
  ASSERT_FALSE(d.isNull());
  d->setFlagWord(0);
  d->setCheckWordMatch(true);
  d->setToleranceFlag(true);
  EXPECT_FALSE(d->hasCheckWordMatch()) << "a changed record no longer matches its proxy cell";
  d->setCheckWordMatch(true);
  d->setOptionBit2(true);
  EXPECT_FALSE(d->hasCheckWordMatch());
}

// The drawings that store the top bit read it through its getter, and a
// change of another switch leaves it set.
TEST_F(DgnV8FilesFixture, StoredTopBitsReadAsStored)
{
  int withTopBit = 0;
  forEachOfType(33, [&](OdDgElement& e) {
    OdDgDimension* dim = dynamic_cast<OdDgDimension*>(&e);
    if (!dim || !dim->holdsFixedPart() || !dim->getFlagBit31())
      return;
    ++withTopBit;
    EXPECT_NE(dim->getFlagWord() & 0x80000000u, 0u);
    dim->setOpenMode(kDgForWrite);
    dim->setFlagBit29(!dim->getFlagBit29());
    EXPECT_TRUE(dim->getFlagBit31());
  });
  EXPECT_GE(withTopBit, 2);
}

// Saved again, a dimension changed since it was read leaves the top bit out
// of the file while the element keeps it; the dimensions left alone are
// written as they were read, top bit and all.
TEST_F(DgnV8FilesFixture, AChangedDimensionIsSavedWithoutTheTopBit)
{
  int checked = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    std::vector<OdUInt64> withTopBit;
    std::map<OdUInt64, OdDgByteArray> readBytes;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgDimension* dim = dynamic_cast<OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      readBytes[stub.handle] = e->recordBytes();
      if (dim->getFlagBit31())
        withTopBit.push_back(stub.handle);
    });
    if (withTopBit.empty())
      continue;
    // The first is changed, every other dimension is only read.
    {
      OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(db->getElementId(withTopBit[0]).openObject(kDgForWrite).get());
      ASSERT_FALSE(dim.isNull());
      dim->setFlagBit29(!dim->getFlagBit29());
      EXPECT_TRUE(dim->getFlagBit31());
    }
    OdMemoryStreamPtr stream = OdMemoryStream::create();
    db->writeFile(stream.get());
    stream->seek(0, OdDb::kSeekFromStart);
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(stream.get());
    OdSmartPtr<OdDgDimension> changed = OdDgDimension::cast(back->getElementId(withTopBit[0]).openObject().get());
    ASSERT_FALSE(changed.isNull());
    EXPECT_FALSE(changed->getFlagBit31());
    OdSmartPtr<OdDgDimension> before = OdDgDimension::cast(db->getElementId(withTopBit[0]).openObject().get());
    EXPECT_EQ(changed->getFlagWord(), before->getFlagWord() & 0x7FFFFFFFu);
    EXPECT_TRUE(before->getFlagBit31()) << "the element in memory keeps the bit";
    for (const auto& [handle, bytes] : readBytes)
    {
      if (handle == withTopBit[0])
        continue;
      OdSmartPtr<OdDgDimension> kept = OdDgDimension::cast(back->getElementId(handle).openObject().get());
      ASSERT_FALSE(kept.isNull()) << handle;
      EXPECT_TRUE(kept->recordBytes() == bytes) << handle;
      ++checked;
    }
    EXPECT_EQ(std::count_if(withTopBit.begin() + 1, withTopBit.end(),
                            [&](OdUInt64 h) {
                              OdDgElementPtr e = back->getElementId(h).openObject();
                              return OdDgDimension::cast(e.get())->getFlagBit31();
                            }),
              static_cast<std::ptrdiff_t>(withTopBit.size() - 1));
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no dimension left alone beside one that stores the top bit";
}

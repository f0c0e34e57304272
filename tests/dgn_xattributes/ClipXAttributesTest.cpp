// The clip volume settings, section clip data (and its extension) and
// detailing symbol X-attributes, by fixtures and over the drawings' ones.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesClip.h"

namespace
{
// Checks clip and detailing X-attribute objects against payloads built by hand. Small helpers put
// the little-endian bytes together, and made() sends them through the X-attribute factory, so
// choosing the class by handler id is tested along with the reading. The tests compare getters
// with known values, then change fields and compare getData() with the expected bytes, which pins
// the stored layout from both directions. The last test repeats the round trip on X-attributes
// found in the test drawings and is skipped when there are no drawings.
typedef std::vector<OdUInt8> Bytes;

class DgClipXAttributes : public ::testing::Test
{
protected:
  // Constructed before a test body and destroyed after it, so smart pointers local to the body are
  // released while the module scope still exists.
  OdDgModuleScope module;
};

// Shifting fixes the order as low byte first whatever the host's own order: 0x45 becomes 45 00 00
// 00.
Bytes words(std::initializer_list<OdUInt32> ws)
{
  Bytes out;
  for (OdUInt32 w : ws)
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<OdUInt8>(w >> (8 * i)));
  return out;
}

// The bit pattern is copied out with memcpy, then split by shifts, low byte first, so the
// comparison with stored data is exact to the bit.
Bytes doubles(std::initializer_list<double> ds)
{
  Bytes out;
  for (double d : ds)
  {
    OdUInt64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i)
      out.push_back(static_cast<OdUInt8>(bits >> (8 * i)));
  }
  return out;
}

Bytes u16(OdUInt16 v)
{
  return Bytes{static_cast<OdUInt8>(v), static_cast<OdUInt8>(v >> 8)};
}

// Takes the left side by value and appends to that copy, so chains such as words + u16 + doubles
// leave their operands unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Reads a payload as stored data of class T. A failed cast is reported with EXPECT because ASSERT
// cannot be used in a function that returns a value; the caller then gets a null pointer. The id
// matters for detailing symbols, where it picks the layout.
template <class T>
OdSmartPtr<T> made(const Bytes& data, OdUInt32 xAttrId = 0)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(T::kHandlerId, xAttrId, data.data(), data.size());
  OdSmartPtr<T> t = T::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}
} // namespace

TEST_F(DgClipXAttributes, ClipVolumeGroupsStoreTheirFlagsInverted)
{
  OdDgClipVolumeSettingsXAttributePtr c = OdDgClipVolumeSettingsXAttribute::createObject();
  const OdUInt32 none = 0xFFFFFFFFu;
  // One leading word, then a flag word and a style id for groups 1 to 4. An unset style id is -1,
  // stored as 0xFFFFFFFF.
  EXPECT_EQ(c->getData(), words({0, 1, none, 1, none, 0, none, 6, none}));

  OdDgClipVolumeSettingsXAttributePtr r = made<OdDgClipVolumeSettingsXAttribute>(words({9, 7, 12, 0, 3, 1, 4, 6, 5}));
  // Bit 0 gives the first flag directly, while bits 1 and 2 give the second and third inverted.
  // Group 1 holds 7, so its first flag is true and the other two are false.
  EXPECT_TRUE(r->getFirstFlag(1));
  EXPECT_FALSE(r->getSecondFlag(1));
  EXPECT_FALSE(r->getThirdFlag(1));
  EXPECT_EQ(r->getStyleId(1), 12);
  EXPECT_FALSE(r->getFirstFlag(2));
  EXPECT_TRUE(r->getThirdFlag(2));
  EXPECT_EQ(r->getStyleId(4), 5);
  // Groups count from 1 to 4. Outside that range the getters answer false and -1, and the setter
  // below leaves the bytes alone, including the leading 9.
  EXPECT_FALSE(r->getFirstFlag(5));
  EXPECT_EQ(r->getStyleId(0), -1);
  r->setStyleId(5, 1);
  EXPECT_EQ(r->getData(), words({9, 7, 12, 0, 3, 1, 4, 6, 5}));
  r->setSecondFlag(2, false);
  // Turning the second flag off sets bit 1, so group 2 goes from 0 to 2. The leading word changes
  // from 9 to 0 because the rebuild does not keep the value read.
  EXPECT_EQ(r->getData(), words({0, 7, 12, 2, 3, 1, 4, 6, 5}));

  // Cut short: the groups before the cut are read.
  OdDgClipVolumeSettingsXAttributePtr cut = made<OdDgClipVolumeSettingsXAttribute>(words({0, 7, 3, 0}));
  EXPECT_EQ(cut->getStyleId(1), 3);
  // Group 2 has its flag word but no style id, so neither is taken: the stored 0 would give false,
  // and the true seen here is the default flag word 1.
  EXPECT_TRUE(cut->getFirstFlag(2));
}

TEST_F(DgClipXAttributes, ClipVolumeGroupsAnswerByTheirOwnNames)
{
  typedef OdDgClipVolumeSettingsXAttribute C;
  // Callables rather than raw member pointers: the sanitizer build's
  // compiler lost the loop index of the member-pointer form.
  struct Group
  {
    std::function<bool(const C&)> first, second, third;
    std::function<OdInt32(const C&)> style;
    std::function<void(C&, bool)> setThird;
    std::function<void(C&, OdInt32)> setStyle;
  };
  // The initializers fill Group by position. Several members share a type, so two swapped getters
  // would still compile and show up just as failed expectations.
  const std::vector<Group> groups = {
      {&C::getFirstFlag1, &C::getSecondFlag1, &C::getThirdFlag1, &C::getStyleId1, &C::setThirdFlag1, &C::setStyleId1},
      {&C::getFirstFlag2, &C::getSecondFlag2, &C::getThirdFlag2, &C::getStyleId2, &C::setThirdFlag2, &C::setStyleId2},
      {&C::getFirstFlag3, &C::getSecondFlag3, &C::getThirdFlag3, &C::getStyleId3, &C::setThirdFlag3, &C::setStyleId3},
      {&C::getFirstFlag4, &C::getSecondFlag4, &C::getThirdFlag4, &C::getStyleId4, &C::setThirdFlag4, &C::setStyleId4}};
  // Flag words 1, 2, 4 and 7: each group its own pattern and style id.
  OdDgClipVolumeSettingsXAttributePtr r =
      made<OdDgClipVolumeSettingsXAttribute>(words({0, 1, 11, 2, 22, 4, 33, 7, 44}));
  // Rows follow the flag words 1, 2, 4 and 7. For example 4 has bit 0 clear, bit 1 clear and bit 2
  // set, which gives false, true, false.
  const bool expected[4][3] = {{true, true, true}, {false, false, true}, {false, true, false}, {true, false, false}};
  for (std::size_t n = 0; n < groups.size(); ++n)
  {
    const C& c = *r;
    EXPECT_EQ(groups[n].first(c), expected[n][0]) << n + 1;
    EXPECT_EQ(groups[n].second(c), expected[n][1]) << n + 1;
    EXPECT_EQ(groups[n].third(c), expected[n][2]) << n + 1;
    EXPECT_EQ(groups[n].style(c), OdInt32(11 * (n + 1))) << n + 1;
  }
  // A setter of one group writes that group's words alone.
  groups[2].setThird(*r, true);
  groups[3].setStyle(*r, -5);
  // Setting the third flag of group 3 clears bit 2, turning 4 into 0, and -5 is stored as
  // 0xFFFFFFFB.
  EXPECT_EQ(r->getData(), words({0, 1, 11, 2, 22, 0, 33, 7, 0xFFFFFFFBu}));
}

TEST_F(DgClipXAttributes, SectionClipExtensionsHoldTwoVectors)
{
  OdDgSectionClipDataExtXAttributePtr s = OdDgSectionClipDataExtXAttribute::createObject();
  // Two vectors of three 8-byte doubles: 2 * 3 * 8 = 48.
  ASSERT_EQ(s->getData().size(), 48u);
  OdDgSectionClipDataExtXAttributePtr back = made<OdDgSectionClipDataExtXAttribute>(s->getData());
  EXPECT_TRUE(back->getExtVector1().isZeroLength());
  EXPECT_EQ(back->getExtVector2(), OdGeVector3d(1, 0, 0));
  s->setExtVector1(OdGeVector3d(2, 3, 4));
  EXPECT_EQ(made<OdDgSectionClipDataExtXAttribute>(s->getData())->getExtVector1(), OdGeVector3d(2, 3, 4));
}

TEST_F(DgClipXAttributes, SectionClipDataStoreTheirRotationAQuarterTurnAboutX)
{
  OdDgSectionClipDataXAttributePtr s = OdDgSectionClipDataXAttribute::createObject();
  // Identity held: rows (1, 0, 0), (0, 0, 1), (0, -1, 0) stored.
  EXPECT_EQ(s->getData(), words({0, 2}) + doubles({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0}));
  EXPECT_TRUE(made<OdDgSectionClipDataXAttribute>(s->getData())->getClipRotation().isEqualTo(OdGeMatrix3d::kIdentity));

  // A stored identity is held as the quarter turn the other way.
  const Bytes stored = words({0x45, 7}) + doubles({1.5, 2.5, 3.5, 4.5, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  OdDgSectionClipDataXAttributePtr r = made<OdDgSectionClipDataXAttribute>(stored);
  // Just the four cells of the y and z block are assigned; the rest must come from the default
  // constructor as identity cells.
  OdGeMatrix3d quarter;
  quarter(1, 1) = 0;
  quarter(1, 2) = -1;
  quarter(2, 1) = 1;
  quarter(2, 2) = 0;
  EXPECT_TRUE(r->getClipRotation().isEqualTo(quarter));
  // 0x45 is binary 1000101, so bits 0, 2 and 6 are set and bit 1 is clear.
  EXPECT_TRUE(r->getClipFlag0());
  EXPECT_TRUE(r->getClipFlag2());
  EXPECT_TRUE(r->getClipFlag6());
  EXPECT_FALSE(r->getClipFlag1());
  EXPECT_EQ(r->getClipDistance1(), 1.5);
  EXPECT_EQ(r->getClipDistance2(), 2.5);
  EXPECT_EQ(r->getClipDistance3(), 3.5);
  EXPECT_EQ(r->getClipDistance4(), 4.5);
  // The value after the flags travels as read; every setter writes all.
  r->setClipDistance3(9.0);
  EXPECT_EQ(r->getData(), words({0x45, 7}) + doubles({1.5, 2.5, 9.0, 4.5, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
  r->setClipFlag0(false);
  EXPECT_EQ(r->getData()[0], 0x44);

  // Cut inside the rotation: the distances are read, the rotation stays.
  const Bytes cut(stored.begin(), stored.begin() + 60);
  // The two words and four distances take 8 + 32 = 40 bytes, leaving 20 of the rotation's 72. The
  // two whole doubles there are not used, so no half-read matrix results.
  OdDgSectionClipDataXAttributePtr c = made<OdDgSectionClipDataXAttribute>(cut);
  EXPECT_EQ(c->getClipDistance4(), 4.5);
  EXPECT_TRUE(c->getClipRotation().isEqualTo(OdGeMatrix3d::kIdentity));
}

TEST_F(DgClipXAttributes, DetailingSymbolsReadTheLayoutTheirIdPicks)
{
  OdDgDetailingSymbolXAttributePtr d = OdDgDetailingSymbolXAttribute::createObject();
  EXPECT_EQ(d->getXAttributeId(), 1u);
  EXPECT_EQ(d->getDetailingKind(), 1u);
  EXPECT_EQ(d->getData(), words({1}) + u16(1));
  // Changing the kind also moves the object to id 4 and to the second layout, with that layout's
  // defaults.
  d->setDetailingKind(2);
  EXPECT_EQ(d->getXAttributeId(), 4u);
  // 0x69 has four bits set, matching the four values that follow: 4 + 2 + 8 + 2 + 8 = 24 bytes.
  EXPECT_EQ(d->getData(), words({0x69}) + u16(1) + doubles({5000.0}) + u16(15) + doubles({-1.0}));
  EXPECT_EQ(d->getData().size(), 24u);

  // Presence bits follow the second layout's setters.
  d->setKind2Double1(1.0);
  // A value equal to its default of 1.0 is left out of the data, so bit 2 stays clear until
  // another value is set.
  EXPECT_EQ(d->getPresenceWord(true) & 4u, 0u);
  d->setKind2Double1(2.0);
  EXPECT_EQ(d->getPresenceWord(true) & 4u, 4u);
  d->setKind2Id(0x1234);
  d->setKind2Short(0);
  d->setKind2Double2(0.0);
  // From 0x69, the double has added bit 2 and the id adds bit 1, while the zero short and zero
  // double drop bits 3 and 5, leaving 0x47.
  EXPECT_EQ(d->getPresenceWord(true), 0x47u);
  OdDgDetailingSymbolXAttributePtr second = made<OdDgDetailingSymbolXAttribute>(d->getData(), 4);
  EXPECT_EQ(second->getKind2Id(), 0x1234u);
  EXPECT_EQ(second->getKind2Double1(), 2.0);
  EXPECT_EQ(second->getPresenceWord(true), 0x47u);
  EXPECT_EQ(second->getData(), d->getData());

  // First layout: values in the order bit 0, 2, 1, 3, 4, 5.
  const Bytes first = words({0x3F}) + u16(0x14) + words({22}) + doubles({2.5}) + words({33, 11, 44});
  OdDgDetailingSymbolXAttributePtr one = made<OdDgDetailingSymbolXAttribute>(first, 1);
  // The 16-bit value 0x14 has bits 2 and 4 set. Flag 3 is already clear in it, so clearing it
  // below gives the same bytes.
  EXPECT_TRUE(one->getSymbolFlag2());
  EXPECT_TRUE(one->getSymbolFlag4());
  EXPECT_EQ(one->getKind1Value1(), 11u);
  EXPECT_EQ(one->getKind1Value2(), 22u);
  EXPECT_EQ(one->getKind1Value3(), 33u);
  EXPECT_EQ(one->getKind1Value4(), 44u);
  EXPECT_EQ(one->getKind1Double(), 2.5);
  one->setSymbolFlag3(false);
  EXPECT_EQ(one->getData(), first);
  OdDgDetailingSymbolXAttributePtr grown = OdDgDetailingSymbolXAttribute::createObject();
  grown->setKind1Value3(5);
  // Presence word 9 is bit 0 for the 16-bit value and bit 3 for value 3; values left at their
  // defaults take no space.
  EXPECT_EQ(grown->getData(), words({9}) + u16(1) + words({5}));

  // Another id reads nothing, and is written back as id 1.
  OdDgDetailingSymbolXAttributePtr nine = made<OdDgDetailingSymbolXAttribute>(first, 9);
  EXPECT_EQ(nine->getKind1Value1(), 0u);
  // The given bytes are kept until writeData() rebuilds them, and that rebuild replaces them with
  // the defaults of the first layout.
  EXPECT_EQ(nine->getData(), first);
  nine->writeData();
  EXPECT_EQ(nine->getXAttributeId(), 1u);
  EXPECT_EQ(nine->getData(), words({1}) + u16(1));

  // Cut short: what came before the cut is read.
  OdDgDetailingSymbolXAttributePtr cut = made<OdDgDetailingSymbolXAttribute>(Bytes(first.begin(), first.begin() + 10), 1);
  EXPECT_EQ(cut->getKind1Value2(), 22u);
  // Ten bytes cover the presence word, the 16-bit value and value 2 (4 + 2 + 4). The double keeps
  // its default although its presence bit is set.
  EXPECT_EQ(cut->getKind1Double(), 1.0);
}

TEST_F(DgClipXAttributes, ClipXAttributesOfTheDrawingsWriteBackFromTheirFields)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int seen = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
      {
        // This local hides the made() helper. The class is not known beforehand here, so the casts
        // below find out which kind the factory built.
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        if (OdDgClipVolumeSettingsXAttributePtr c = OdDgClipVolumeSettingsXAttribute::cast(made.get()))
        {
          // Putting a value back unchanged makes the object rebuild its bytes from its fields;
          // without it, getData() could return the bytes as read and the comparison would prove
          // nothing.
          c->setStyleId(1, c->getStyleId(1));
          EXPECT_EQ(c->getData(), x.data);
          ++seen;
        }
        if (OdDgSectionClipDataExtXAttributePtr s = OdDgSectionClipDataExtXAttribute::cast(made.get()))
        {
          s->setExtVector1(s->getExtVector1());
          EXPECT_EQ(s->getData(), x.data);
          ++seen;
        }
        if (OdDgSectionClipDataXAttributePtr s = OdDgSectionClipDataXAttribute::cast(made.get()))
        {
          s->setFlagWord(s->getFlagWord());
          EXPECT_EQ(s->getData(), x.data);
          ++seen;
        }
        if (OdDgDetailingSymbolXAttributePtr d = OdDgDetailingSymbolXAttribute::cast(made.get()))
        {
          d->writeData();
          EXPECT_EQ(d->getData(), x.data);
          ++seen;
        }
      }
    });
  }
  // Guards against a pass in which no drawing held an X-attribute of these kinds: at least three
  // must have been compared.
  EXPECT_GT(seen, 2);
}

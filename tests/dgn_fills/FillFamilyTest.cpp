#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
// The 12 data bytes of a fill-family linkage: kind word, second word and
// an 8-byte value.
std::vector<OdUInt8> family(OdUInt16 kind, OdUInt16 second, OdInt64 value)
{
  std::vector<OdUInt8> d(12, 0);
  putU16(d, 0, kind);
  putU16(d, 2, second);
  putI64(d, 4, value);
  return d;
}

std::vector<OdUInt16> kinds(const OdDgElement& e)
{
  std::vector<OdUInt16> out;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x41))
    out.push_back(getU16(*b, 4));
  return out;
}

class FillFamily : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());

  void add(OdUInt16 kind, OdInt64 value)
  {
    const std::vector<OdUInt8> d = family(kind, 1, value);
    ASSERT_EQ(e->addRawLinkage(0x41, d.data(), d.size()), eOk);
  }
};
} // namespace

TEST_F(FillFamily, DisplayStyleIsTheLastLinkageAndIsReplacedInPlace)
{
  EXPECT_EQ(e->getDisplayStyleIndex(), -1);
  add(9, 0);    // transparency
  add(16, 3);   // display style 3
  add(14, 0x77);  // material kind 2
  add(16, 5);   // a later display style wins on reading
  EXPECT_EQ(e->getDisplayStyleIndex(), 5);

  // The first display style linkage goes; the new one follows the others.
  ASSERT_EQ(e->setDisplayStyleIndex(7), eOk);
  EXPECT_EQ(kinds(*e), (std::vector<OdUInt16>{9, 14, 16, 16}));
  EXPECT_EQ(e->getDisplayStyleIndex(), 7);
  const OdDgLinkageBytes added = *e->linkages().linkages(0x41).back();
  ASSERT_EQ(added.size(), 16u);
  EXPECT_EQ(getU16(added, 6), 1u);
  EXPECT_EQ(getU32(added, 8), 7u);
  EXPECT_EQ(getU32(added, 12), 0u);

  // -1 removes one linkage and adds none; the rest stay in order.
  ASSERT_EQ(e->setDisplayStyleIndex(-1), eOk);
  EXPECT_EQ(kinds(*e), (std::vector<OdUInt16>{9, 14, 16}));
  ASSERT_EQ(e->setDisplayStyleIndex(-1), eOk);
  EXPECT_EQ(kinds(*e), (std::vector<OdUInt16>{9, 14}));
  EXPECT_EQ(e->getDisplayStyleIndex(), -1);
}

TEST_F(FillFamily, SettingTheStoredValueRewritesNothing)
{
  add(16, 4);
  add(13, 0x55);
  e->setModified(false);
  const std::vector<const OdDgLinkageBytes*> before = e->linkages().linkages(0x41);
  const std::vector<OdDgLinkageBytes> bytes{*before[0], *before[1]};
  ASSERT_EQ(e->setDisplayStyleIndex(4), eOk);
  ASSERT_EQ(e->setInternalMaterial(1, 0x55), eOk);
  EXPECT_FALSE(e->isModified());
  const std::vector<const OdDgLinkageBytes*> after = e->linkages().linkages(0x41);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(*after[0], bytes[0]);
  EXPECT_EQ(*after[1], bytes[1]);
}

TEST_F(FillFamily, InternalMaterialsOfEachKindAreIndependent)
{
  add(12, 0x10);
  add(13, 0x11);
  add(14, 0x12);
  add(16, 2);
  const struct
  {
    int kind;
    OdUInt64 handle;
  } expected[] = {{0, 0x10}, {1, 0x11}, {2, 0x12}};
  for (const auto& c : expected)
    EXPECT_EQ(e->getInternalMaterial(c.kind), c.handle) << c.kind;

  // Handle 0 for kind 1 removes that linkage only.
  ASSERT_EQ(e->setInternalMaterial(1, 0), eOk);
  EXPECT_EQ(kinds(*e), (std::vector<OdUInt16>{12, 14, 16}));
  EXPECT_EQ(e->getInternalMaterial(0), 0x10u);
  EXPECT_EQ(e->getInternalMaterial(1), 0u);
  EXPECT_EQ(e->getInternalMaterial(2), 0x12u);

  // A new handle of a kind: the full 64 bits are kept.
  ASSERT_EQ(e->setInternalMaterial(2, 0x1122334455667788ull), eOk);
  EXPECT_EQ(kinds(*e), (std::vector<OdUInt16>{12, 16, 14}));
  EXPECT_EQ(e->getInternalMaterial(2), 0x1122334455667788ull);

  // Kinds outside 0..2 are refused and change nothing.
  for (int bad : {-1, 3})
  {
    EXPECT_EQ(e->setInternalMaterial(bad, 5), eInvalidInput);
    EXPECT_EQ(e->getInternalMaterial(bad), 0u);
  }
  EXPECT_EQ(kinds(*e), (std::vector<OdUInt16>{12, 16, 14}));
}

TEST_F(FillFamily, ShortFamilyLinkagesAreNotReadAsValues)
{
  // A 4-byte family linkage has a kind word but no room for a value.
  std::vector<OdUInt8> d(4, 0);
  putU16(d, 0, 16);
  ASSERT_EQ(e->addRawLinkage(0x41, d.data(), d.size()), eOk);
  ASSERT_EQ(e->linkages().linkages(0x41)[0]->size(), 8u);
  EXPECT_EQ(e->getDisplayStyleIndex(), -1);
  ASSERT_EQ(e->setDisplayStyleIndex(2), eOk);
  EXPECT_EQ(e->linkages().count(0x41), 2u);
  EXPECT_EQ(e->getDisplayStyleIndex(), 2);
}

namespace
{
// The data of a material linkage: length word, 30 name bytes, a word, the
// material value, the two markers; cut to `size` bytes.
std::vector<OdUInt8> material(OdInt16 length, const std::string& bytes, OdUInt16 value, std::size_t size = 44)
{
  std::vector<OdUInt8> d(44, 0);
  putU16(d, 0, static_cast<OdUInt16>(length));
  for (std::size_t i = 0; i < bytes.size() && i < 30; ++i)
    d[2 + i] = static_cast<OdUInt8>(bytes[i]);
  putU16(d, 34, value);
  putU32(d, 36, 0x4F5A1017);
  putU32(d, 40, 0x0020EBA0);
  d.resize(size);
  return d;
}
} // namespace

TEST_F(FillFamily, MaterialNameAndValueComeFromTheFirstWholeMaterialLinkage)
{
  EXPECT_EQ(e->getMaterialName(), OdString());
  EXPECT_EQ(e->getMaterialNumber(), 0u);
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
  const struct
  {
    const char* name;
    std::vector<std::vector<OdUInt8>> linkages;
    const char* expected;
    OdUInt16 value;
  } cases[] = {
      {"plain", {material(5, "Steel", 7)}, "Steel", 7},
      {"zero bytes are gaps", {material(6, std::string("Ab\0cd", 5), 1)}, "Abcd", 1},
      // Words up to and including word n/2 are taken.
      {"length cuts by words", {material(2, thirty, 0)}, "ABCD", 0},
      {"negative length takes every word", {material(-1, thirty, 3)}, thirty.c_str(), 3},
      {"a 40-byte linkage has no value", {material(5, "Glass", 9, 36)}, "Glass", 0},
      {"a linkage without its whole name field is skipped",
       {material(5, "Oak", 2, 8), material(4, "Pine", 4)}, "Pine", 4},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr m = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    for (const auto& l : c.linkages)
      ASSERT_EQ(m->addRawLinkage(0x4F5A, l.data(), l.size()), eOk);
    EXPECT_EQ(m->getMaterialName(), OdString(c.expected));
    EXPECT_EQ(m->getMaterialNumber(), c.value);
  }
}

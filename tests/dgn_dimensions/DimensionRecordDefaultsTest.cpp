// The record every dimension starts from: the defaults of a dimension made
// in memory, the kind's code and template stamped by each kind class, the
// validating setters, and a stored fixed part read field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dimensions/DgDimensionRecord.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdAnsiString.h"

using namespace dgel;

namespace
{
constexpr std::size_t kFields = 108;

void putDouble(std::vector<OdUInt8>& b, std::size_t at, double v)
{
  OdUInt64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  putI64(b, at, static_cast<OdInt64>(bits));
}

void expectNewRecordDefaults(const EDimension& r)
{
  const EDimensionFixedPart& f = r.fixedPart();
  EXPECT_EQ(1.0, r.getScaleFactor());
  EXPECT_EQ(11u, r.getVersion());
  EXPECT_EQ(0u, f.dimStyleHandle);
  EXPECT_EQ(0u, r.getPointCount());
  EXPECT_EQ(0u, r.getOptionCount());
  EXPECT_EQ(0u, f.lineStyle);
  EXPECT_EQ(0u, f.lineWeight);
  EXPECT_EQ(0u, f.color);
  EXPECT_EQ(0.0, f.textHeight);
  EXPECT_EQ(0u, f.dimFlags);
  for (double q : f.storedRotation)
    EXPECT_EQ(0.0, q);
  EXPECT_TRUE(r.points().empty());
  EXPECT_TRUE(r.proxyOptions().empty());
  EXPECT_EQ(0u, r.knownOptionsHeld());
  EXPECT_EQ((std::array<double, 4>{{1.0, 0.0, 0.0, 0.0}}), r.rotationQuaternion());
  EXPECT_TRUE(r.rotationMatrix() == OdGeMatrix3d::kIdentity);
  EXPECT_FALSE(r.isProxyCellValid());
  // A new record writes its info linkage and its text items (none yet)
  // at its first write; the overall linkage waits for a setter.
  EXPECT_TRUE(r.linkageFlag(0));
  EXPECT_FALSE(r.linkageFlag(1));
  EXPECT_TRUE(r.linkageFlag(2));
  EXPECT_EQ(0u, r.workingFlag1());
  EXPECT_EQ(1u, r.workingFlag2());
}
} // namespace

TEST(DimensionRecord, ANewRecordHasScaleOneVersionElevenAndNothingElse)
{
  const EDimension r;
  expectNewRecordDefaults(r);
  EXPECT_EQ(0u, r.getDimensionType());
  EXPECT_EQ(0u, r.getTemplateFlags());
}

TEST(DimensionRecord, KindCodesOutsideTheKnownRangesAreRefused)
{
  struct Case
  {
    OdUInt32 code;
    OdResult result;
  } cases[] = {{0, eOk},   {1, eOk},  {10, eOk},           {19, eOk},           {50, eOk},
               {53, eOk},  {20, eInvalidInput},  {49, eInvalidInput}, {54, eInvalidInput},
               {255, eInvalidInput}, {0x103, eInvalidInput}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    EDimension r;
    EXPECT_EQ(c.result, r.setDimensionType(c.code));
    EXPECT_EQ(c.result == eOk ? c.code : 0u, r.getDimensionType());
    EXPECT_EQ(0u, r.getTemplateFlags()) << "the kind code alone leaves the template";
  }
}

TEST(DimensionRecord, OnlyAPositiveFiniteScaleIsTaken)
{
  const double refused[] = {0.0, -0.0, -1.0, -1e-300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double s : refused)
  {
    SCOPED_TRACE(s);
    EDimension r;
    r.setProxyCellValid(true);
    EXPECT_EQ(eInvalidInput, r.setScaleFactor(s));
    EXPECT_EQ(1.0, r.getScaleFactor());
    EXPECT_TRUE(r.isProxyCellValid()) << "a refused value changes nothing";
  }
  EDimension r;
  r.setProxyCellValid(true);
  EXPECT_EQ(eOk, r.setScaleFactor(2.5));
  EXPECT_EQ(2.5, r.getScaleFactor());
  EXPECT_FALSE(r.isProxyCellValid());
}

// Each kind class starts from the record's defaults with its own code and
// the template its tool edits; the element is a type 33 graphic element in
// the dimension class.
TEST(DimensionRecord, EveryKindStampsItsCodeAndTemplateIntoTheRecord)
{
  OdDgModuleScope module;
  struct Case
  {
    OdRxClass* cls;
    OdUInt32 code;
  } cases[] = {{OdDgDimSizeArrow::desc(), 1},          {OdDgDimSizeStroke::desc(), 2},
               {OdDgDimSingleLocation::desc(), 3},     {OdDgDimStackedLocation::desc(), 4},
               {OdDgDimAngleSize::desc(), 5},          {OdDgDimArcSize::desc(), 6},
               {OdDgDimAngleLocation::desc(), 7},      {OdDgDimArcLocation::desc(), 8},
               {OdDgDimAngleLines::desc(), 9},         {OdDgDimRadius::desc(), 11},
               {OdDgDimDiameter::desc(), 12},          {OdDgDimDiameterParallel::desc(), 13},
               {OdDgDimDiameterPerpendicular::desc(), 14}, {OdDgDimCustomLinear::desc(), 15},
               {OdDgDimOrdinate::desc(), 16},          {OdDgDimRadiusExtended::desc(), 17},
               {OdDgDimDiameterExtended::desc(), 18},  {OdDgDimCenter::desc(), 19},
               {OdDgDimAngleAxisX::desc(), 50},        {OdDgDimAngleAxisY::desc(), 51},
               {OdDgDimLabelLine::desc(), 52},         {OdDgDimNote::desc(), 53}};
  for (const Case& c : cases)
  {
    ASSERT_NE(nullptr, c.cls);
    SCOPED_TRACE(static_cast<const char*>(OdAnsiString(c.cls->name(), CP_UTF_8)));
    OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(c.cls->create().get());
    ASSERT_FALSE(dim.isNull());
    EXPECT_EQ(33, dim->getElementType());
    EXPECT_EQ(3u, dim->displayHeader().getElementClass());
    EXPECT_FALSE(dim->holdsFixedPart());
    const EDimension r = dim->dimensionRecord();
    expectNewRecordDefaults(r);
    EXPECT_EQ(c.code, r.getDimensionType());
    EXPECT_EQ(dim->dimTemplate().word(), r.getTemplateFlags());
    // An edit through the kind's template is what the record answers.
    dim->dimTemplate().setBit(31, !dim->dimTemplate().getBit(31));
    EXPECT_EQ(dim->dimTemplate().word(), dim->dimensionRecord().getTemplateFlags());
  }
  // Two templates the kinds are known by.
  EXPECT_EQ(0x00C00043u, OdDgDimSingleLocation::createObject()->dimensionRecord().getTemplateFlags());
  EXPECT_EQ(0x04C00000u, OdDgDimCenter::createObject()->dimensionRecord().getTemplateFlags());
}

// A stored dimension answers its fixed part as the record holds it: each
// field at its offset, the flag word whole (its top bit as stored), and a
// double that is no number as 0.0.
TEST(DimensionRecord, AStoredFixedPartIsReadFieldByField)
{
  OdDgModuleScope module;
  const OdUInt32 size = kFields + 200;
  std::vector<OdUInt8> rec = graphicRecord(33, size, size, 0x93);
  putI64(rec, kFields + 0, 0x1122334455667788LL);
  putU32(rec, kFields + 8, 7);
  putDouble(rec, kFields + 16, 2.0);
  rec[kFields + 28] = 8;
  rec[kFields + 29] = 3;
  rec[kFields + 31] = 2;
  rec[kFields + 32] = 1;
  putU16(rec, kFields + 34, 0xFFFE);
  putU32(rec, kFields + 44, 5);
  putDouble(rec, kFields + 48, 0.5);
  putDouble(rec, kFields + 56, 0.25);
  putU16(rec, kFields + 80, 0x0302);
  putDouble(rec, kFields + 88 + 8 * 8, 4.5);
  putU32(rec, kFields + 160, 0x80000011u);
  putU32(rec, kFields + 164, 0x00C00043u);
  putDouble(rec, kFields + 168, std::numeric_limits<double>::quiet_NaN());
  putDouble(rec, kFields + 176, 0.5);

  OdDgRecordKey key;
  key.read(rec.data(), rec.size(), 0);
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSingleLocation::desc()->create().get());
  dim->readRecord(key, rec.data(), static_cast<OdUInt32>(rec.size()));
  ASSERT_TRUE(dim->holdsFixedPart());
  const EDimension r = dim->dimensionRecord();
  const EDimensionFixedPart& f = r.fixedPart();
  EXPECT_EQ(0x1122334455667788ull, f.dimStyleHandle);
  EXPECT_EQ(7u, f.textStyleEntryId);
  EXPECT_EQ(2.0, r.getScaleFactor());
  EXPECT_EQ(8u, r.getVersion()) << "a stored version is kept";
  EXPECT_EQ(3u, r.getDimensionType());
  EXPECT_EQ(2u, r.getPointCount());
  EXPECT_EQ(1u, r.getOptionCount());
  EXPECT_EQ(-2, f.auxShort);
  EXPECT_EQ(5u, f.color);
  EXPECT_EQ(5u, dim->getDimensionColorIndex());
  EXPECT_EQ(0.5, f.textWidth);
  EXPECT_EQ(0.25, f.textHeight);
  EXPECT_EQ(0x0302u, f.accuracy);
  EXPECT_EQ(4.5, f.geometryDistances[8]);
  EXPECT_EQ(0x80000011u, f.dimFlags);
  EXPECT_EQ(0x80000011u, dim->getFlagWord());
  EXPECT_EQ(0xFFFEu, dim->getOptionWord());
  EXPECT_EQ(0x00C00043u, r.getTemplateFlags());
  EXPECT_EQ(0.0, f.storedRotation[0]);
  EXPECT_EQ(0.5, f.storedRotation[1]);

  // A change of a stored field is what the record answers next.
  dim->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, dim->setDimensionColorIndex(9));
  EXPECT_EQ(9u, dim->dimensionRecord().fixedPart().color);
}

TEST(DimensionRecord, AShortFixedPartIsNotRead)
{
  std::vector<OdUInt8> bytes(EDimension::kFixedPartSize - 1, 0xAB);
  EDimension r;
  EXPECT_FALSE(r.readFixedPart(bytes.data(), bytes.size()));
  EXPECT_FALSE(r.readFixedPart(nullptr, EDimension::kFixedPartSize));
  expectNewRecordDefaults(r);
}

#include "../dgn_testkit/DgnV8FilesFixture.h"

// Every dimension of the drawings answers the fixed part it stores: its
// kind code is its class's, its counts and scale are sane, and the record
// agrees with the element's own symbology getters.
TEST_F(DgnV8FilesFixture, EveryStoredDimensionAnswersItsFixedPart)
{
  int dims = 0;
  int topBit = 0;
  forEachOfType(33, [&](OdDgElement& e) {
    // A kind code without a class of its own stays a plain element.
    OdDgDimension* dim = dynamic_cast<OdDgDimension*>(&e);
    if (!dim || !dim->holdsFixedPart())
      return;
    const EDimension r = dim->dimensionRecord();
    EXPECT_EQ(static_cast<OdUInt32>(dim->getKindTypeCode()), r.getDimensionType());
    EXPECT_GT(r.getVersion(), 0u);
    EXPECT_GE(r.getScaleFactor(), 0.0);
    EXPECT_EQ(dim->getDimensionColorIndex(), r.fixedPart().color);
    EXPECT_EQ(dim->getDimensionLineWeight(), r.fixedPart().lineWeight);
    EXPECT_EQ(dim->getDimensionLineStyleEntryId(), r.fixedPart().lineStyle);
    EXPECT_EQ(dim->dimTemplate().word(), r.getTemplateFlags());
    topBit += (r.fixedPart().dimFlags & 0x80000000u) != 0;
    ++dims;
  });
  EXPECT_GT(dims, 0);
  // dim_cust_text.dgn and dim_radial_note.dgn store the top bit of the flag
  // word; it reads as stored.
  EXPECT_GE(topBit, 2);
}

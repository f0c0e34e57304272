// The dimension kinds: each made through its class carries its code and
// its default template, and every dimension of the real drawings loads as
// the kind its stored code names.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "registry/DgElementTypeTable.h"

namespace
{
OdSmartPtr<OdDgDimension> make(OdRxClass* cls)
{
  OdRxObjectPtr made = cls->create();
  return OdDgDimension::cast(made.get());
}

std::string baseName(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// The kind that files hold under code 10 is an angle lines dimension of its
// own class, with the plain set of settings, and it reports 10. Code 10 has
// no record of its own, so a new one starts with the common template alone:
// not stacked, unlike a new angle lines dimension.
TEST(DgDimensionKinds, CodeTenIsAnAngleLinesKindOfItsOwn)
{
  OdDgModuleScope module;
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->lookup(kOdDgDimensionElementType, 10), OdDgDimAngleLines10::desc());

  OdSmartPtr<OdDgDimension> ten = make(OdDgDimAngleLines10::desc());
  OdSmartPtr<OdDgDimension> nine = make(OdDgDimAngleLines::desc());
  ASSERT_FALSE(ten.isNull());
  ASSERT_FALSE(nine.isNull());
  EXPECT_EQ(ten->getKindTypeCode(), 10);
  EXPECT_EQ(ten->getDimensionType(), 10u);
  EXPECT_EQ(ten->getElementType(), 33u);
  EXPECT_EQ(ten->dimTemplate().word(), 0x00C00048u) << std::hex << ten->dimTemplate().word();
  EXPECT_EQ(ten->dimensionRecord().getTemplateFlags(), 0x00C00048u);
  EXPECT_FALSE(ten->dimTemplate().getBit(15));
  EXPECT_EQ(nine->dimTemplate().word(), 0x00C08048u);
  EXPECT_EQ(OdDgDimTool::pairsOfKind(10), OdDgDimTool::pairsOfKind(9));
  OdDgDimToolAngleLines* tool = dynamic_cast<OdDgDimToolAngleLines*>(ten.get());
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->getStackedFlag());
  EXPECT_EQ(tool->getLeftTerminator(), 1u);
  EXPECT_EQ(tool->getFirstTerminator(), 0u); // not in the plain set
}

// Each kind's class makes a dimension whose subtype, kind code and template
// are its own; the template is the common default with the kind's changes.
TEST(DgDimensionKinds, EachKindStartsWithItsDefaultTemplate)
{
  OdDgModuleScope module;
  // Common: witness lines on (bits 22, 23), left and right arrows.
  const OdUInt32 common = (1u << 22) | (1u << 23) | (1u << 3) | (1u << 6);
  const OdUInt32 noSides = common & ~((7u << 3) | (7u << 6));
  const std::map<OdUInt32, OdUInt32> expected = {
    {1, common},
    {2, (common & ~((7u << 3) | (7u << 6))) | (2u << 3) | (2u << 6)},
    {3, (common & ~(7u << 3)) | 3u},
    {4, common | 0x8000u},
    {5, common},
    {6, common},
    {7, common | 0x8000u},
    {8, common | 0x8000u},
    {9, common | 0x8000u},
    {10, common},
    {11, common | 1u | (2u << 12)},
    {12, common | 3u | (1u << 9) | (1u << 12)},
    {13, common | 1u | (1u << 9) | (1u << 12)},
    {14, common | 1u | (1u << 9) | (1u << 12)},
    {15, common},
    {16, common},
    {17, common | 2u | (2u << 12)},
    {18, common | 3u | (1u << 9) | (1u << 12)},
    {19, noSides | (1u << 26)},
    {50, common | 0x8000u},
    {51, common | 0x8000u},
    {52, noSides},
    {53, noSides},
  };
  std::set<OdUInt32> seen;
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
  {
    SCOPED_TRACE(row.code);
    OdSmartPtr<OdDgDimension> dim = make(row.desc());
    ASSERT_FALSE(dim.isNull());
    EXPECT_EQ(static_cast<OdUInt32>(dim->getKindTypeCode()), row.code);
    EXPECT_EQ(dim->getDimensionType(), row.code);
    ASSERT_TRUE(expected.count(row.code));
    EXPECT_EQ(dim->dimTemplate().word(), expected.at(row.code)) << std::hex << dim->dimTemplate().word();
    EXPECT_EQ(dim->kindRecord().getTemplateFlags(), dim->dimTemplate().word());
    seen.insert(row.code);
  }
  EXPECT_EQ(seen.size(), expected.size());
}

// A new ordinate dimension holds an info linkage from the start (its start
// value 0.0); the other kinds hold none.
TEST(DgDimensionKinds, OnlyANewOrdinateHasAnInfoLinkage)
{
  OdDgModuleScope module;
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
  {
    SCOPED_TRACE(row.code);
    OdSmartPtr<OdDgDimension> dim = make(row.desc());
    ASSERT_FALSE(dim.isNull());
    EXPECT_EQ(dim->kindRecord().hasInfoLinkage(), row.code == 16);
  }
  OdSmartPtr<OdDgDimension> ordinate = make(OdDgDimOrdinate::desc());
  OdDgDimTool* tool = dynamic_cast<OdDgDimTool*>(ordinate.get());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->getStartValue(), 0.0);
  EXPECT_FALSE(tool->getSignedValueFlag());
  EXPECT_FALSE(tool->getFreeTextLocationFlag());
}

// Every dimension of the test drawings loads as a dimension of the kind its
// stored code names, none as a proxy: 425 in all, in the files and kinds
// they are known to hold.
TEST(DgDimensionKindsFiles, EveryDimensionLoadsAsItsKind)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int total = 0, asKind = 0;
  std::map<int, int> byKind;
  std::map<std::string, int> byFile;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != kOdDgDimensionElementType)
        return;
      ++total;
      ++byFile[baseName(path)];
      const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(e.get());
      ASSERT_NE(dim, nullptr) << "a type 33 element that is no dimension: " << std::hex << e->elementId().getHandle();
      const int code = dim->getDimensionType();
      EXPECT_EQ(dim->getKindTypeCode(), code) << std::hex << dim->elementId().getHandle();
      EXPECT_NE(dynamic_cast<const OdDgDimTool*>(dim), nullptr);
      if (dim->getKindTypeCode() == code && code != 0)
        ++asKind;
      ++byKind[code];
    });
  });
  EXPECT_EQ(total, 425);
  EXPECT_EQ(asKind, 425);
  EXPECT_EQ(byKind[1], 81);
  EXPECT_EQ(byKind[53], 268);
  EXPECT_EQ(byKind[19], 6);
  for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 50, 51, 52})
  {
    EXPECT_GE(byKind[code], 2) << "kind " << code;
    EXPECT_LE(byKind[code], 4) << "kind " << code;
  }
  EXPECT_EQ(byKind[10], 4);
  const std::map<std::string, int> expectedFiles = {
    {"2dMetricGeneral.dgn", 74},
    {"problem_dims.dgn", 314},
    {"TerrainVolumeWithHoles.dgn", 25},
    {"AnnotationAttachment_Section_Plan_Elevantion.dgn", 2},
    {"dim_ord_from_export.dgn", 3},
    {"dim_center.dgn", 1},
    {"dim_radial_center.dgn", 1},
    {"dim_cust_text.dgn", 1},
    {"dim_radial_note.dgn", 1},
    {"dim_with_dflt_txt_and_zero_style_size.dgn", 1},
    {"leader.dgn", 1},
    {"leader_only.dgn", 1},
  };
  EXPECT_EQ(byFile, expectedFiles);
}

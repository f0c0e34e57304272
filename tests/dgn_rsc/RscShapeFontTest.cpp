// The shape font of the RSC map's point symbols: V7 symbols are read into
// cells by the V7 module, V8 symbols from their element records, both in a
// temporary database; without the module there is no font at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "rsc/DgLineStyleRscMap.h"
#include "linestyles/DgLineStyleShapeFont.h"
#include "linestyles/DgLineStyleTable.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "OdShxFont.h"
#include "RscLineStyleFixtures.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace rsctest;

namespace
{
// Stands in for the V7 element reader: a symbol's V7 bytes become one line
// as long in x as there are bytes.
class V7Reader : public OdDgn7IOModule
{
public:
  static int reads;
  void initApp() override {}
  void uninitApp() override {}
  void readFile(OdDgDatabase*, const OdString&) override { notImplemented(); }
  void readStream(OdDgDatabase*, OdStreamBuf*) override { notImplemented(); }
  void notImplemented() override { throw OdError(eNotImplementedYet); }
  bool getMtConversion() const override { return false; }
  void setMtConversion(bool) override {}
  OdInt32 getConversionThreads() const override { return 0; }
  void setConversionThreads(OdInt32) override {}
  void readElementData(const OdRxObjectPtr& owner, OdBinaryData& bytes) override
  {
    ++reads;
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(double(bytes.size()), 0, 0));
    dynamic_cast<OdDgCellHeaderElement&>(*owner.get()).add(line.get());
  }
};
int V7Reader::reads = 0;

// A module under the V7 module's name that is no V7 reader.
class NoV7Reader : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};

// A V8 line record without its leading word, as point symbols keep them.
std::vector<std::uint8_t> lineRecord()
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(2, 1, 0));
  const OdDgByteArray& record = line->recordBytes();
  return std::vector<std::uint8_t>(record.begin() + 4, record.end());
}

class RscShapeFont : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();

  static void SetUpTestSuite() { odShxInitFontClasses(); }
  static void TearDownTestSuite() { odShxUninitFontClasses(); }

  void SetUp() override
  {
    // Symbols: V7 ones with 6 and 3 bytes, one V8 line (all of scale 0 and
    // a stored range 2 by 1).
    const auto file = buildLineStyleFile({{kLsPS, {{70, pointSymbol(0.0, {1, 2, 3, 4, 5, 6})},
                                                   {71, pointSymbol(0.0, {7, 8, 9})}}},
                                          {kL8PS, {{5, pointSymbol(0.0, lineRecord())}}}});
    map->readRscBytes(file.data(), file.size(), OdString("mem.rsc"));
    ASSERT_EQ(map->getIdMap(2).size(), 2u);
    ASSERT_EQ(map->getIdMap(1).size(), 1u);
  }

  OdDgPointSymbolResource* symbol(int typeIndex, OdUInt32 id) const
  {
    const OdDgRscLineStyleDefPtr def = map->getDefinitionAt(map->getIdMap(typeIndex).at(id), typeIndex);
    return dynamic_cast<OdDgPointSymbolResource*>(def->getResource());
  }
};
} // namespace

TEST_F(RscShapeFont, WithoutTheV7ModuleThereIsNoFont)
{
  // The library enters the V7 module at its start; a module of that name
  // that reads no V7 data stands for a program without it.
  odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName);
  odrxDynamicLinker()->registerStaticModule(kOdDgn7IOModuleName, &OdRxStaticModule<NoV7Reader>::createModule);
  ShapeFontBuilder builder;
  EXPECT_TRUE(odDgLsCreateRscShapeFont(builder, services.get(), map.get()).isNull());
  EXPECT_FALSE(symbol(2, 70)->getShapeRecord());
  EXPECT_FALSE(symbol(1, 5)->getShapeRecord());
  map->loadFromHostServices(services.get(), {});
  EXPECT_TRUE(map->getShapeFont().isNull());
  while (odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName))
    ;
}

TEST_F(RscShapeFont, V7SymbolsComeFirstThenV8Symbols)
{
  odrxDynamicLinker()->registerStaticModule(kOdDgn7IOModuleName, &OdRxStaticModule<V7Reader>::createModule);
  V7Reader::reads = 0;
  ShapeFontBuilder builder;
  OdFontPtr font = odDgLsCreateRscShapeFont(builder, services.get(), map.get());
  ASSERT_FALSE(font.isNull());
  EXPECT_EQ(V7Reader::reads, 2);
  const auto* shx = dynamic_cast<const OdShxFont*>(font.get());
  ASSERT_NE(shx, nullptr);
  EXPECT_EQ(shx->entryCount(), 3u);
  const struct
  {
    int typeIndex;
    OdUInt32 id;
    OdUInt16 number;
  } expected[] = {{2, 70, 1}, {2, 71, 2}, {1, 5, 3}};
  for (const auto& e : expected)
  {
    SCOPED_TRACE(e.id);
    const auto& record = symbol(e.typeIndex, e.id)->getShapeRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->shapeFlags, OdDgLineStyleShapeFlags::kShape);
    EXPECT_EQ(record->shapeNumber, e.number);
    // RSC symbols take no unit factor; a scale of 0 counts as 1.
    EXPECT_GT(record->shapeScale, 0.0);
    EXPECT_TRUE(font->hasCharacter(e.number));
  }
  // The V8 symbol spans 2 by 1 (its line and its stored range alike).
  EXPECT_DOUBLE_EQ(symbol(1, 5)->getShapeRecord()->shapeScale, 2.0);
  // Converted symbols are not converted again.
  ShapeFontBuilder again;
  OdFontPtr second = odDgLsCreateRscShapeFont(again, services.get(), map.get());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(dynamic_cast<const OdShxFont*>(second.get())->entryCount(), 0u);
  EXPECT_EQ(V7Reader::reads, 2);
  // Without host or map: none.
  EXPECT_TRUE(odDgLsCreateRscShapeFont(again, nullptr, map.get()).isNull());
  EXPECT_TRUE(odDgLsCreateRscShapeFont(again, services.get(), nullptr).isNull());
  odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName);
}

// A style of the RSC files whose line point places a converted symbol: the
// half dash that carries it takes the symbol's shape and the RSC shape
// style of the database it is drawn in; without a database only the dash
// is marked.
TEST_F(RscShapeFont, DashesOfRscStylesCarryTheRscShape)
{
  odrxDynamicLinker()->registerStaticModule(kOdDgn7IOModuleName, &OdRxStaticModule<V7Reader>::createModule);
  const auto file = buildLineStyleFile({
    {kLsPS, {{70, pointSymbol(0.0, {1, 2, 3, 4, 5, 6})}}},
    {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}})}}},
    {kLsLP, {{40, linePoint(kLsLC, 50, {{kLsPS, 70, 0, 0x2, 0.1, 0.2, 0.0}})}}},
    {kLsNM, {{1, nameTable({{kLsLP, 40, "Chain"}})}}},
  });
  OdDgLineStyleDefRscMapPtr chain = OdDgLineStyleDefRscMap::createObject();
  chain->readRscBytes(file.data(), file.size(), OdString("chain.rsc"));
  ShapeFontBuilder builder;
  ASSERT_FALSE(odDgLsCreateRscShapeFont(builder, services.get(), chain.get()).isNull());

  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLineStyleTableImpl table;
  table.setRscMap(chain.get());
  for (bool withDatabase : {true, false})
  {
    SCOPED_TRACE(withDatabase);
    OdDgLineStyleTableRecordImpl style;
    style.setName(OdString("Chain"));
    ASSERT_TRUE(table.buildSimpleDashes(style, withDatabase ? db.get() : nullptr));
    const std::vector<OdDgLineStyleSimpleDash>& dashes = style.simpleDashes();
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_FALSE(dashes[0].carriesSymbol);
    EXPECT_TRUE(dashes[1].carriesSymbol);
    EXPECT_EQ(dashes[0].shapeFlags, 0);
    EXPECT_EQ(dashes[2].shapeFlags, 0);
    if (!withDatabase)
    {
      EXPECT_EQ(dashes[1].shapeFlags, 0);
      continue;
    }
    EXPECT_EQ(dashes[1].shapeFlags, OdDgLineStyleShapeFlags::kShape);
    EXPECT_EQ(dashes[1].shapeNumber, 1);
    EXPECT_DOUBLE_EQ(dashes[1].shapeOffsetX, 0.1);
    EXPECT_DOUBLE_EQ(dashes[1].shapeOffsetY, 0.2);
    EXPECT_EQ(dashes[1].shapeStyle, db->getLineStyleTable()->rscShapeStyleId());
    EXPECT_FALSE(dashes[1].shapeStyle.isNull());
  }
  odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName);
}

// Line styles of RSC files reached through the line style table: records
// made on first use, numbered from their RSC position, kept apart from the
// file's own records.
#include <gtest/gtest.h>

#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "linestyles/DgLineStyleTable.h"
#include "OdError.h"

using namespace rsctest;

namespace
{
// Definitions load compounds first, then line codes: "Alpha" (a compound)
// sits at position 0, "Beta" (a line code) at 1; "Code1" names built-in
// line code 1 by its raw id.
OdDgLineStyleDefRscMapPtr styleMap()
{
  const std::vector<std::uint8_t> bytes = buildLineStyleFile({
      {kLsLS, {{30, compound({{kLsLC, 50, 0.0}})}}},
      {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}})}}},
      {kLsNM, {{1, nameTable({{kLsLS, 30, "Alpha"}, {kLsLC, 50, "Beta"}, {0, 0x80000001, "Code1"}})}}},
  });
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscBytes(bytes.data(), bytes.size(), OdString(L"/styles/alpha.rsc"));
  return map;
}
}

TEST(LineStyleRscRecords, RecordsAreMadeOnceAndNumberedFromTheirPosition)
{
  const OdDgLineStyleDefRscMapPtr map = styleMap();
  ASSERT_EQ(map->getCount(), 3u);
  ASSERT_EQ(map->getIndex(OdString(L"Alpha")), 0);
  ASSERT_EQ(map->getIndex(OdString(L"Beta")), 1);
  OdDgLineStyleTableImpl table;
  table.setRscMap(map.get());
  EXPECT_EQ(table.getRscLineStyleCount(), 3u);

  OdDgLineStyleTableRecordImpl* beta = table.getRscLineStyle(OdString(L"Beta"));
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->getEntryId(), 1u + 0xFF00);
  EXPECT_FALSE(beta->getFlagBit0());
  EXPECT_EQ(beta->getDefinitionKind(), 3u);                      // a line code
  EXPECT_EQ(beta->getDefinitionHandle(), 0u);
  EXPECT_EQ(beta->getRscFileName(), OdString(L"/styles/alpha.rsc"));
  EXPECT_EQ(table.rscFileNameOf(*beta), OdString(L"/styles/alpha.rsc"));
  EXPECT_EQ(table.getRscLineStyle(OdString(L"Beta")), beta);     // the same record again
  EXPECT_EQ(table.getAtEntryId(0xFF01), beta);
  // Outside the file's records: not found by name there, not written.
  EXPECT_EQ(table.getAt(OdString(L"Beta")), nullptr);
  EXPECT_TRUE(table.fileRecords().empty());
  EXPECT_EQ(table.rscRecords().size(), 1u);

  // Position 0 is out of reach by name but reached by order.
  EXPECT_EQ(table.getRscLineStyle(OdString(L"Alpha")), nullptr);
  OdDgLineStyleTableRecordImpl* alpha = table.getRscLineStyleAt(0);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->getName(), OdString(L"Alpha"));
  EXPECT_EQ(alpha->getEntryId(), 0xFF00u);
  EXPECT_EQ(alpha->getDefinitionKind(), 2u);                     // a compound
  EXPECT_EQ(table.getRscLineStyleAt(1), beta);

  // A built-in code named in the RSC file.
  OdDgLineStyleTableRecordImpl* code = table.getRscLineStyle(OdString(L"Code1"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->getEntryId(), 1u);
  EXPECT_EQ(table.getAtEntryId(1), table.standardRecord(1));     // numbers 0 to 7 stay standard

  EXPECT_EQ(table.getRscLineStyle(OdString(L"Nobody")), nullptr);
  EXPECT_EQ(table.getRscLineStyleAt(3), nullptr);
  EXPECT_EQ(table.rscRecords().size(), 3u);
}

TEST(LineStyleRscRecords, WithoutAnyMapEverythingIsEmpty)
{
  odDgReleaseRscLineStyleMap();
  OdDgLineStyleTableImpl table;
  EXPECT_EQ(table.getRscLineStyleCount(), 0u);
  EXPECT_EQ(table.getRscLineStyleAt(0), nullptr);
  EXPECT_EQ(table.getRscLineStyle(OdString(L"Beta")), nullptr);
  EXPECT_TRUE(table.rscRecords().empty());
}

TEST(LineStyleRscRecords, FileStoredDefinitionKeepsItsOwnRscFileName)
{
  OdDgLineStyleTableImpl table;
  const OdDgLineStyleDefRscMapPtr map = styleMap();
  table.setRscMap(map.get());
  OdDgLineStyleTableRecordImpl rec;
  rec.setName(OdString(L"Beta"));
  rec.setRscFileName(OdString(L"own.rsc"));
  EXPECT_EQ(table.rscFileNameOf(rec), OdString(L"/styles/alpha.rsc"));
  rec.setFlagBit0(true);
  EXPECT_EQ(table.rscFileNameOf(rec), OdString(L"own.rsc"));
}

namespace
{
// "Code" a line code of a dash 1.0 and a gap 0.5; "Point" a line point on
// it with a symbol at the end of stroke 0; "Both" a compound of the two.
OdDgLineStyleDefRscMapPtr dashMap()
{
  const std::vector<std::uint8_t> bytes = buildLineStyleFile({
      {kLsPS, {{70, pointSymbol(0.0, {1, 2, 3})}}},
      {kLsLS, {{30, compound({{kLsLP, 40, 0.0}, {kLsLC, 50, 0.0}})}}},
      {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}})}}},
      {kLsLP, {{40, linePoint(kLsLC, 50, {{kLsPS, 70, 0, 0x2, 0.0, 0.0, 0.0}})}}},
      {kLsNM, {{1, nameTable({{kLsLS, 30, "Both"}, {kLsLC, 50, "Code"}, {kLsLP, 40, "Point"}})}}},
  });
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscBytes(bytes.data(), bytes.size(), OdString(L"dash.rsc"));
  return map;
}
}

TEST(LineStyleRscRecords, SimpleDashesFromLineCodesLinePointsAndCompounds)
{
  const OdDgLineStyleDefRscMapPtr map = dashMap();
  OdDgLineStyleTableImpl table;
  table.setRscMap(map.get());

  OdDgLineStyleTableRecordImpl* code = table.getRscLineStyle(OdString(L"Code"));
  ASSERT_NE(code, nullptr);
  ASSERT_TRUE(table.buildSimpleDashes(*code));
  ASSERT_EQ(code->simpleDashes().size(), 2u);
  EXPECT_EQ(code->simpleDashes()[0].length, 1.0);
  EXPECT_EQ(code->simpleDashes()[1].length, -0.5);
  EXPECT_EQ(code->simplePatternLength(), 1.5);
  EXPECT_TRUE(code->drawingDataValid());

  // Stroke placement 2 on stroke 0: the dash is halved and the second half
  // carries the symbol. The line point alone makes the symbol's stroke a gap
  // (the symbol is drawn instead); a compound keeps the line code's dash.
  struct Case { const wchar_t* name; double half; };
  for (const Case& c : {Case{L"Point", -0.5}, Case{L"Both", 0.5}})
  {
    const wchar_t* name = c.name;
    OdDgLineStyleTableRecordImpl* rec = table.getRscLineStyle(OdString(name));
    ASSERT_NE(rec, nullptr) << name;
    ASSERT_TRUE(table.buildSimpleDashes(*rec)) << name;
    ASSERT_EQ(rec->simpleDashes().size(), 3u) << name;
    EXPECT_EQ(rec->simpleDashes()[0].length, c.half) << name;
    EXPECT_EQ(rec->simpleDashes()[1].length, c.half) << name;
    EXPECT_EQ(rec->simpleDashes()[2].length, -0.5) << name;
    EXPECT_FALSE(rec->simpleDashes()[0].carriesSymbol) << name;
    EXPECT_TRUE(rec->simpleDashes()[1].carriesSymbol) << name;
  }
}

TEST(LineStyleRscRecords, BuiltDashesAreKeptUntilTheCacheIsCleared)
{
  const OdDgLineStyleDefRscMapPtr map = dashMap();
  OdDgLineStyleTableImpl table;
  table.setRscMap(map.get());
  OdDgLineStyleTableRecordImpl* code = table.getRscLineStyle(OdString(L"Code"));
  ASSERT_TRUE(table.buildSimpleDashes(*code));
  code->clearSimpleDashes();                     // stands for a stale copy
  EXPECT_FALSE(table.buildSimpleDashes(*code));  // still valid: not rebuilt
  code->invalidateCache();
  EXPECT_TRUE(table.buildSimpleDashes(*code));
  EXPECT_EQ(code->simpleDashes().size(), 2u);

  // A style the map does not define builds nothing and says so.
  OdDgLineStyleTableRecordImpl orphan;
  orphan.setName(OdString(L"Orphan"));
  EXPECT_FALSE(table.buildSimpleDashes(orphan));
  EXPECT_TRUE(orphan.drawingDataValid());
}

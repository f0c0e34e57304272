// RSC line styles through the line style table's class: each style of the
// shared map becomes a record kept with the table, found again by name and
// entry id, never a component of the table.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "rsc/DgLineStyleRscMap.h"
#include "module/DgModule.h"
#include "RscFixtures.h"
#include "RscLineStyleFixtures.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace rsctest;

namespace
{
std::vector<std::uint8_t> styles()
{
  return buildLineStyleFile({
      {kLsLS, {{30, compound({{kLsLC, 50, 0.0}})}}},
      {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}})}}},
      {kLsNM, {{1, nameTable({{kLsLS, 30, "Rail"}, {kLsLC, 50, "Dashes"}, {0, 0x80000003, "Builtin3"}})}}},
  });
}
} // namespace

TEST(RscLineStyleClass, StylesOfTheMapBecomeRecordsKeptWithTheTable)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());

  odDgReleaseRscLineStyleMap();
  EXPECT_EQ(table->getRscLineStyleCount(), 0u);
  EXPECT_TRUE(table->getRscLineStyle(OdString("Rail")).isNull());
  TempFile file("rsc_ls_class.rsc", styles());
  OdDgLineStyleDefRscMap::loadFile(file.od());
  ASSERT_EQ(table->getRscLineStyleCount(), odDgGetRscLineStyleCount());

  // The style at RSC position 0 is reached by ordinal only.
  const char* named = nullptr;
  for (const char* candidate : {"Rail", "Dashes"})
  {
    if (odDgGetRscLineStyleIndex(OdString(candidate)) > 0)
      named = candidate;
    else
      EXPECT_TRUE(table->getRscLineStyle(OdString(candidate)).isNull()) << candidate;
  }
  ASSERT_NE(named, nullptr);
  OdDgLineStyleTableRecordPtr rail = table->getRscLineStyle(OdString(named));
  ASSERT_FALSE(rail.isNull());
  EXPECT_EQ(rail->getName(), OdString(named));
  EXPECT_FALSE(rail->getFlagBit0());
  EXPECT_EQ(rail->getRscFileName(), file.od());
  EXPECT_EQ(rail->getDefinitionKind(), odDgGetRscLineStyleDefinition(OdString(named))->getResourceKind());
  EXPECT_NE(rail->getDefinitionKind(), 0u);
  const OdUInt32 entryId = static_cast<OdUInt32>(odDgGetRscLineStyleIndex(OdString(named))) + 0xFF00u;
  EXPECT_EQ(rail->getEntryId(), entryId);
  // Asked again, the same record; found by its entry id, not by the table's
  // components or the database.
  EXPECT_EQ(table->getRscLineStyle(OdString(named)).get(), rail.get());
  EXPECT_EQ(table->getAt(entryId), rail->elementId());
  EXPECT_TRUE(rail->elementId().database() == nullptr);
  EXPECT_EQ(table->childIds().size(), 0u);

  // Its dashes come from the map: the compound's line code, a dash and a
  // gap; built once.
  EXPECT_TRUE(rail->buildSimpleDashes());
  EXPECT_TRUE(rail->drawingDataValid());
  EXPECT_FALSE(rail->simpleDashes().empty());
  EXPECT_TRUE(rail->buildSimpleDashes());
  // A raw built-in code named in the file maps to entry id 1.
  OdDgLineStyleTableRecordPtr builtin = table->getRscLineStyle(OdString("Builtin3"));
  ASSERT_FALSE(builtin.isNull());
  EXPECT_EQ(builtin->getEntryId(), 1u);
  EXPECT_TRUE(table->getRscLineStyle(OdString("Nowhere")).isNull());
  // By ordinal: every name of the map, each once.
  for (OdUInt32 n = 0; n < table->getRscLineStyleCount(); ++n)
  {
    OdDgLineStyleTableRecordPtr r = table->getRscLineStyleAt(n);
    ASSERT_FALSE(r.isNull()) << n;
    EXPECT_EQ(r->getName(), odDgGetRscLineStyleName(n));
    EXPECT_EQ(table->getRscLineStyleAt(n).get(), r.get());
  }
  EXPECT_TRUE(table->getRscLineStyleAt(table->getRscLineStyleCount()).isNull());
  odDgReleaseRscLineStyleMap();
}

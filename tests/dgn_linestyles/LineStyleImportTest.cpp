// Importing the line styles of an RSC file into a drawing: records with
// their definitions copied into the definition table, references turned
// into handles, replaced definitions erased.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleImport.h"
#include "linestyles/DgLineStyleRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
namespace rt = rsctest;

// "Rail": a compound of one line point that sits on its own line code with
// one placed symbol; "Twin": a compound whose two line points share that
// line code; "Mark": a point symbol alone (not imported).
std::vector<std::uint8_t> railFile()
{
  return rt::buildLineStyleFile({
      {rt::kLsPS, {{70, rt::pointSymbol(2.0, {1, 2, 3})}}},
      {rt::kLsLS, {{30, rt::compound({{rt::kLsLP, 40, 0.0}})}, {31, rt::compound({{rt::kLsLC, 50, 0.0}, {rt::kLsLC, 50, 1.0}})}}},
      {rt::kLsLC, {{50, rt::lineCode({{1.0, true}, {0.5, false}})}}},
      {rt::kLsLP, {{40, rt::linePoint(rt::kLsLC, 50, {{rt::kLsPS, 70, 0, 0x2, 0.0, 0.0, 0.0}})}}},
      {rt::kLsNM,
       {{1, rt::nameTable({{rt::kLsLS, 30, "Rail"}, {rt::kLsLS, 31, "Twin"}, {rt::kLsPS, 70, "Mark"}})}}},
  });
}

class LineStyleImport : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  std::string path;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    path = "/tmp/vt_dgn_lsimport_" + std::to_string(getpid()) + ".rsc";
    writeFile(railFile());
  }
  void TearDown() override { std::remove(path.c_str()); }

  void writeFile(const std::vector<std::uint8_t>& bytes)
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::vector<OdDgLineStyleDefTableRecordPtr> liveDefinitions()
  {
    std::vector<OdDgLineStyleDefTableRecordPtr> out;
    for (const OdDgElementId& id : db->getLineStyleDefTable()->childIds())
      if (!id.isErased())
        if (OdDgLineStyleDefTableRecordPtr d = OdDgLineStyleDefTableRecord::cast(id.openObject().get()))
          out.push_back(d);
    return out;
  }

  OdDgLineStyleTableRecordPtr style(const char* name)
  {
    const OdDgElementId id = db->getLineStyleTable()->getAt(OdString(name));
    return id.isNull() ? OdDgLineStyleTableRecordPtr() : OdDgLineStyleTableRecord::cast(id.openObject().get());
  }
};
} // namespace

TEST_F(LineStyleImport, StylesBecomeRecordsWithTheirDefinitionsByHandle)
{
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  OdDgLineStyleTableRecordPtr rail = style("Rail");
  ASSERT_FALSE(rail.isNull());
  EXPECT_TRUE(rail->getFlagBit0());
  EXPECT_EQ(rail->getUnitsType(), 1u);
  EXPECT_EQ(rail->getDefinitionKind(), OdDgLineStyleResource::kCompound);
  EXPECT_GE(rail->getEntryId(), 9u);
  EXPECT_EQ(rail->getRscFileName(), OdString(path.c_str()));
  EXPECT_TRUE(style("Mark").isNull());             // a point symbol alone is no style

  // Rail: the compound, its line point, that one's line code and symbol;
  // Twin: its compound and two copies of the shared line code.
  EXPECT_EQ(liveDefinitions().size(), 7u);
  OdDgLineStyleDefTableRecordPtr compound = OdDgLineStyleDefTableRecord::cast(rail->getDefinitionId().openObject().get());
  ASSERT_FALSE(compound.isNull());
  const OdDgLineStyleResourcePtr resource = compound->getResource();
  ASSERT_EQ(resource->getKind(), OdDgLineStyleResource::kCompound);
  OdDgCompoundComponentInfo c;
  ASSERT_TRUE(static_cast<const OdDgCompoundLineStyleResource&>(*resource).getComponent(0, c));
  EXPECT_EQ(c.getId(), 0);
  OdDgLineStyleDefTableRecordPtr point = OdDgLineStyleDefTableRecord::cast(db->getElementId(c.handle).openObject().get());
  ASSERT_FALSE(point.isNull());
  const OdDgLineStyleResourcePtr pointResource = point->getResource();
  ASSERT_EQ(pointResource->getKind(), OdDgLineStyleResource::kLinePoint);
  const auto& lp = static_cast<const OdDgLinePointResource&>(*pointResource);
  EXPECT_EQ(lp.getLineCodeId(), 0);
  EXPECT_FALSE(db->getElementId(lp.getLineCodeHandle()).isNull());
  OdDgLinePointSymbolInfo s;
  ASSERT_TRUE(lp.getSymbol(0, s));
  EXPECT_EQ(s.getId(), 0);
  EXPECT_FALSE(db->getElementId(s.getHandle()).isNull());

  // The imported style draws from the drawing's own definitions.
  EXPECT_TRUE(rail->buildSimpleDashes());
  OdGiDgLinetypeTraits traits;
  EXPECT_TRUE(rail->fillDgLinetypeTraits(traits));
  OdDgLineStyleTableRecordPtr twin = style("Twin");
  ASSERT_FALSE(twin.isNull());
  ASSERT_TRUE(twin->fillDgLinetypeTraits(traits));
  EXPECT_EQ(traits.components().size(), 2u);
}

TEST_F(LineStyleImport, ImportingAgainReplacesTheDefinitionsAndKeepsTheEntryId)
{
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  const OdUInt32 entryId = style("Rail")->getEntryId();
  const OdDgElementId firstDefinition = style("Rail")->getDefinitionId();
  const std::size_t count = liveDefinitions().size();

  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  EXPECT_EQ(style("Rail")->getEntryId(), entryId);
  EXPECT_NE(style("Rail")->getDefinitionId(), firstDefinition);
  EXPECT_TRUE(firstDefinition.isErased());
  // The first run's definitions are all gone: nobody else used them.
  EXPECT_EQ(liveDefinitions().size(), count);
}

TEST_F(LineStyleImport, DefinitionsNoRecordUsesGoOnceAStyleIsReplaced)
{
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  // A stray definition of the drawing that no style names.
  OdDgLineStyleDefTableRecordPtr stray = OdDgLineStyleDefTableRecord::createWithResourceKind(3);
  stray->setName(OdString("Stray"));
  OdDgElementPtr defs = db->getLineStyleDefTable(kDgOpenForWrite);
  db->addElement(stray.get(), 0, defs->elementId());
  odDgAppendTableRecord(defs.get(), stray.get());

  DefinitionUserMap users;
  users.build(*db->getLineStyleTable(), *defs);
  ASSERT_NE(users.usersOf(stray->elementId()), nullptr);
  EXPECT_TRUE(users.usersOf(stray->elementId())->empty());
  const OdDgElementId rail = style("Rail")->getDefinitionId();
  ASSERT_NE(users.usersOf(rail), nullptr);
  EXPECT_EQ(*users.usersOf(rail), std::vector<OdDgElementId>{rail});

  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  EXPECT_TRUE(stray->elementId().isErased());
}

TEST_F(LineStyleImport, EmptyPathsAndFilesWithoutNames)
{
  EXPECT_FALSE(odDgLsImportRscFile(db.get(), OdString()));
  const std::size_t before = liveDefinitions().size();
  EXPECT_TRUE(odDgLsImportRscFile(db.get(), OdString("/nonexistent/none.rsc")));
  writeFile(rt::buildLineStyleFile({{rt::kLsLC, {{50, rt::lineCode({{1.0, true}})}}}}));
  EXPECT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  EXPECT_EQ(liveDefinitions().size(), before);
}

TEST_F(LineStyleImport, ReferencesThatLoopAreCopiedABoundedNumberOfTimes)
{
  // A compound that names itself twice: each copy would copy it again.
  writeFile(rt::buildLineStyleFile({
      {rt::kLsLS, {{30, rt::compound({{rt::kLsLS, 30, 0.0}, {rt::kLsLS, 30, 0.0}})}}},
      {rt::kLsNM, {{1, rt::nameTable({{rt::kLsLS, 30, "Loop"}})}}},
  }));
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  EXPECT_FALSE(style("Loop").isNull());
  EXPECT_LE(liveDefinitions().size(), OdDgLsImportState::kMaxCopies + 1);
}

namespace
{
// A line's whole record without its first 32-bit word, as V8 symbols keep it.
std::vector<std::uint8_t> lineSymbolBytes()
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(2, 1, 0));
  const OdDgByteArray record = line->recordBytes();
  return std::vector<std::uint8_t>(record.begin() + 4, record.end());
}

// The live symbol cells of the definition table.
std::vector<OdDgElementPtr> symbolCells(OdDgDatabase& db)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : db.getLineStyleDefTable()->childIds())
    if (!id.isErased())
      if (OdDgElementPtr e = id.openObject())
        if (e->isKindOf(OdDgCellHeader3d::desc()) || e->isKindOf(OdDgCellHeader2d::desc()))
          out.push_back(e);
  return out;
}
} // namespace

TEST_F(LineStyleImport, ASymbolPlacedSeveralTimesHasItsCellCopiedOnce)
{
  // "Fence": two line points on one line code; the first places the V8
  // symbol 70 twice, the second once.
  writeFile(rt::buildLineStyleFile({
      {rt::kL8PS, {{70, rt::pointSymbol(1.0, lineSymbolBytes())}}},
      {rt::kLsLS, {{30, rt::compound({{rt::kLsLP, 40, 0.0}, {rt::kLsLP, 41, 1.0}})}}},
      {rt::kLsLC, {{50, rt::lineCode({{1.0, true}, {0.5, false}})}}},
      {rt::kLsLP,
       {{40, rt::linePoint(rt::kLsLC, 50, {{rt::kL8PS, 70, 0, 0x2, 0.0, 0.0, 0.0}, {rt::kL8PS, 70, 1, 0x2, 0.0, 0.0, 0.0}})},
        {41, rt::linePoint(rt::kLsLC, 50, {{rt::kL8PS, 70, 0, 0x2, 0.0, 0.0, 0.0}})}}},
      {rt::kLsNM, {{1, rt::nameTable({{rt::kLsLS, 30, "Fence"}})}}},
  }));
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  ASSERT_FALSE(style("Fence").isNull());

  // Each reference is its own definition copy: the compound, two line
  // points, two line codes and three point symbols, but one cell.
  EXPECT_EQ(liveDefinitions().size(), 8u);
  const std::vector<OdDgElementPtr> cells = symbolCells(*db);
  ASSERT_EQ(cells.size(), 1u);
  const OdUInt64 cellHandle = cells[0]->elementId().getHandle();
  EXPECT_NE(cellHandle, 0u);
  EXPECT_EQ(cells[0]->ownerId(), db->getLineStyleDefTableId());
  // The copy carries the symbol's geometry.
  const OdDgCellHeaderElement& header = static_cast<const OdDgCellHeaderElement&>(*cells[0]);
  const std::vector<OdDgElementPtr> members = header.members();
  ASSERT_EQ(members.size(), 1u);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::cast(members[0].get());
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(line->getEndPoint(), OdGePoint3d(2, 1, 0));

  // Every copied point symbol names that cell by handle, which the record
  // keeps (its element bytes are not stored).
  int symbols = 0;
  for (const OdDgLineStyleDefTableRecordPtr& d : liveDefinitions())
  {
    const OdDgLineStyleResourcePtr r = d->getResource();
    if (r.isNull() || r->getKind() != OdDgLineStyleResource::kPointSymbol)
      continue;
    ++symbols;
    EXPECT_EQ(static_cast<const OdDgPointSymbolResource&>(*r).getSymbolHandle(), cellHandle);
    EXPECT_EQ(static_cast<const OdDgPointSymbolResource&>(*r).getSymbolCellId(db.get(), 0, false), cells[0]->elementId());
  }
  EXPECT_EQ(symbols, 3);

  // The import's symbol bytes leave no cell in the cache of the shared
  // map's symbols.
  EXPECT_TRUE(db->getLineStyleDefTable()->findSymbolCell(false, 70u | 0x80000000u).isNull());
  EXPECT_TRUE(db->getLineStyleDefTable()->findSymbolCell(false, 0x80000000u).isNull());
}

TEST_F(LineStyleImport, EachImportCopiesTheCellOfItsOwnSymbols)
{
  writeFile(rt::buildLineStyleFile({
      {rt::kL8PS, {{70, rt::pointSymbol(1.0, lineSymbolBytes())}}},
      {rt::kLsLP, {{40, rt::linePoint(rt::kLsLC, 50, {{rt::kL8PS, 70, 0, 0x2, 0.0, 0.0, 0.0}})}}},
      {rt::kLsLC, {{50, rt::lineCode({{1.0, true}, {0.5, false}})}}},
      {rt::kLsNM, {{1, rt::nameTable({{rt::kLsLP, 40, "Dots"}})}}},
  }));
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  ASSERT_EQ(symbolCells(*db).size(), 1u);
  ASSERT_TRUE(odDgLsImportRscFile(db.get(), OdString(path.c_str())));
  // The second run reads the file afresh: its symbol gets a cell of its own.
  EXPECT_EQ(symbolCells(*db).size(), 2u);
}

// The cells that carry point-symbol geometry: found by the symbol's cell
// handle, else built once per symbol id and form from the V8 element
// records the symbol keeps, and the reading of those records into a cell.
#include <gtest/gtest.h>

#include "../dgn_testkit/V7FixtureBuilder.h"

#include <cstdio>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "linestyles/DgLineStyleSymbolCells.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// The smart pointer owns the new symbol, so a test that works through a reference to it has to
// keep the pointer alive as well.
OdSmartPtr<OdDgPointSymbolResource> newSymbol()
{
  return OdRxObjectImpl<OdDgPointSymbolResource>::createObject();
}

class LineStyleSymbolCells : public ::testing::Test
{
protected:
  // Members are built in declaration order and destroyed in reverse, so the module is up before
  // the services and the database exist and outlives both. Keep this order.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }

  // A line's whole record without its first 32-bit word, as symbols keep it.
  static void appendLine(OdBinaryData& out, double x)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(x, 0, 0));
    line->setEndPoint(OdGePoint3d(x + 1, 1, 0));
    appendRecord(out, line->recordBytes());
  }
  static void appendRecord(OdBinaryData& out, const OdDgByteArray& record)
  {
    // Starting at byte 4 leaves out the first 32-bit word, so every offset in the appended bytes
    // is 4 less than in the full record.
    for (std::size_t i = 4; i < record.size(); ++i)
      out.push_back(record[i]);
  }
  // A cell header record announcing `members` records after it.
  static void appendCell(OdBinaryData& out, OdUInt32 members)
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    OdDgByteArray record = cell->recordBytes();
    // Bytes 6 and 7 form a little-endian 16-bit value whose bit 0x1000 decides where the member
    // count lies: at byte 108 when set, else at 36. These offsets hold for the full record, so the
    // count has to be written before appendRecord drops the first word; afterwards it lies at 104
    // or 32.
    const std::size_t at = (record[6] | (record[7] << 8)) & 0x1000 ? 108 : 36;
    EXPECT_GE(record.size(), at + 4);
    // Lowest byte first: 2 members are stored as 02 00 00 00.
    for (int i = 0; i < 4; ++i)
      record[at + i] = OdUInt8(members >> (8 * i));
    appendRecord(out, record);
  }

  // An id that opens nothing, or something other than a cell header, gives an empty list, so a
  // wrong id shows up as a wrong size and not as a crash.
  static std::vector<OdDgElementPtr> membersOf(const OdDgElementId& id)
  {
    OdDgElementPtr e = id.openObject();
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e.get());
    return cell ? cell->members(false) : std::vector<OdDgElementPtr>();
  }
};
} // namespace

TEST_F(LineStyleSymbolCells, RecordsOfACellHeaderAndItsMembersMakeOneNestedCell)
{
  OdBinaryData bytes;
  // The header claims the next two records, the lines at 0 and 5. The line at 9 comes after the
  // count is used up, so the owner ends with two direct members: the nested cell and that line.
  appendCell(bytes, 2);
  appendLine(bytes, 0);
  appendLine(bytes, 5);
  appendLine(bytes, 9);        // after the cell: the owner's own
  OdSmartPtr<OdDgCellHeader3d> owner = OdDgCellHeader3d::createObject();
  odDgAddElementsFromRecords(owner.get(), bytes);
  // The reader takes what it has read out of the array it is given; the next test relies on the
  // same behaviour to see what was left unread.
  EXPECT_TRUE(bytes.isEmpty());
  const std::vector<OdDgElementPtr> top = owner->members(false);
  ASSERT_EQ(top.size(), 2u);
  const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(top[0].get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->members(false).size(), 2u);
  const OdDgLine3d* last = dynamic_cast<const OdDgLine3d*>(top[1].get());
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->getStartPoint().x, 9.0);
}

TEST_F(LineStyleSymbolCells, BrokenRecordsEndTheReadingAndKeepWhatWasRead)
{
  struct Case
  {
    const char* what;
    // Used only when garbage is false.
    int cut;                  // bytes taken off the end of the second record
    bool garbage;             // a record's word count claims more than there is
  };
  const Case cases[] = {
      {"second record cut short", 10, false},
      {"a tail shorter than a header", 0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdBinaryData bytes;
    appendLine(bytes, 0);
    if (c.garbage)
      for (int i = 0; i < 7; ++i)
        bytes.push_back(0xFF);
    else
    {
      appendLine(bytes, 3);
      // The second line keeps its beginning but loses its last 10 bytes, so its record is longer
      // than what remains.
      bytes.resize(bytes.size() - c.cut);
    }
    OdSmartPtr<OdDgCellHeader3d> owner = OdDgCellHeader3d::createObject();
    EXPECT_NO_THROW(odDgAddElementsFromRecords(owner.get(), bytes));
    // In both cases only the first line arrives; the incomplete record adds no partial element.
    EXPECT_EQ(owner->members(false).size(), 1u);
    EXPECT_FALSE(bytes.isEmpty());      // the unread rest is left
  }
  // A record of no words would never end: nothing is read.
  OdBinaryData zeros;
  for (int i = 0; i < 64; ++i)
    zeros.push_back(0);
  OdSmartPtr<OdDgCellHeader3d> owner = OdDgCellHeader3d::createObject();
  // If zero-length records were not stopped, this call would hang instead of failing an
  // expectation.
  odDgAddElementsFromRecords(owner.get(), zeros);
  EXPECT_TRUE(owner->members(false).empty());
  // Broken bytes are tolerated quietly, but a null owner is an error of the caller and throws.
  EXPECT_THROW(odDgAddElementsFromRecords(nullptr, zeros), OdError);
}

TEST_F(LineStyleSymbolCells, SymbolCellsAreBuiltOncePerIdAndForm)
{
  OdSmartPtr<OdDgPointSymbolResource> symbolPtr = newSymbol();
  OdDgPointSymbolResource& symbol = *symbolPtr;
  OdBinaryData bytes;
  appendLine(bytes, 0);
  appendLine(bytes, 2);
  symbol.setSymbolData(bytes);

  // No handle has been set, so the cell can only come from the two line records.
  const OdDgElementId first = symbol.getSymbolCellId(db.get(), 4, false);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(membersOf(first).size(), 2u);
  EXPECT_EQ(symbol.getSymbolCellId(db.get(), 4, false), first);     // cached
  EXPECT_NE(symbol.getSymbolCellId(db.get(), 5, false), first);     // another id
  // The cell is no element of the file: a save writes nothing more.
  EXPECT_EQ(first.getHandle(), 0u);
  EXPECT_EQ(symbol.getSymbolHandle(), 0u);                       // the handle stays

  // V7 symbols are read by the V7 module, into cells of their own form:
  // the same id names another cell, kept like the V8 one.
  OdSmartPtr<OdDgPointSymbolResource> v7symbol = newSymbol();
  {
    v7test::V7FileBuilder element(false, false);
    element.element(3, 1).range(0, 0, 0, 100, 0, 0).display(0, 0, 0, 0).int32(0).int32(0).int32(100).int32(0).done();
    const std::vector<std::uint8_t> v7bytes = element.bytes(false);
    OdBinaryData data;
    for (std::uint8_t b : v7bytes)
      data.push_back(b);
    v7symbol->setSymbolData(data);
  }
  // Id 4 already names the V8 cell in this database. A cache keyed by the id alone would return
  // `first` here, so the form has to be part of the key.
  const OdDgElementId v7cell = v7symbol->getSymbolCellId(db.get(), 4, true);
  ASSERT_FALSE(v7cell.isNull());
  EXPECT_NE(v7cell, first);
  EXPECT_EQ(v7symbol->getSymbolCellId(db.get(), 4, true), v7cell);
  EXPECT_EQ(v7cell.getHandle(), 0u);
  // No bytes, nothing to build.
  OdSmartPtr<OdDgPointSymbolResource> empty = newSymbol();
  // Id 7 has not been used in this database, so no cell cached earlier can answer in place of the
  // missing bytes.
  EXPECT_TRUE(empty->getSymbolCellId(db.get(), 7, false).isNull());
  EXPECT_TRUE(symbol.getSymbolCellId(nullptr, 4, false).isNull());

  // Another database builds its own.
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  // Symbol, id and form are the same as for `first`; only the database differs. A cell remembered
  // without regard to its database would be caught here.
  const OdDgElementId there = symbol.getSymbolCellId(other.get(), 4, false);
  ASSERT_FALSE(there.isNull());
  EXPECT_NE(there, first);
}

TEST_F(LineStyleSymbolCells, TheCellHandleWinsOverTheBytes)
{
  OdDgLineStyleDefTablePtr table = db->getLineStyleDefTable(kDgOpenForWrite);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  // Adding the cell to the table has to come before its handle is read below, since that handle is
  // what the symbol looks up.
  table->addSymbolCell(cell.get());
  OdSmartPtr<OdDgPointSymbolResource> symbolPtr = newSymbol();
  OdDgPointSymbolResource& symbol = *symbolPtr;
  OdBinaryData bytes;
  appendLine(bytes, 0);
  // The symbol now has both a handle and usable bytes, so the check below shows which of them is
  // preferred.
  symbol.setSymbolData(bytes);
  symbol.setSymbolHandle(cell->elementId().getHandle());
  EXPECT_EQ(symbol.getSymbolCellId(db.get(), 1, false), cell->elementId());
  // A handle the database does not know falls back to the bytes.
  symbol.setSymbolHandle(0x7FFFFF00);
  const OdDgElementId built = symbol.getSymbolCellId(db.get(), 1, false);
  ASSERT_FALSE(built.isNull());
  EXPECT_NE(built, cell->elementId());
  // One member matches the single line in the bytes; the cell added to the table was given none.
  EXPECT_EQ(membersOf(built).size(), 1u);
}

TEST(LineStyleSymbolCellsFiles, PointSymbolsOfRealFilesFindTheirCells)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int symbols = 0, byHandle = 0, built = 0, none = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      // A file that cannot be read is passed over, so this test judges only symbols of files that
      // load.
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    OdDgElementPtr table = db->getLineStyleDefTable();
    if (table.isNull())
      continue;
    // Stands in for the symbol id. It restarts with each file's new database and grows only for
    // point symbols, so no two symbols of one database share a cached cell.
    OdUInt32 ordinal = 0;
    for (const OdDgElementId& id : table->childIds())
    {
      // Erased ids are never opened; they become a null record, which the next check skips
      // together with resources of other kinds.
      OdDgLineStyleDefTableRecordPtr def =
          id.isErased() ? OdDgLineStyleDefTableRecordPtr() : OdDgLineStyleDefTableRecord::cast(id.openObject().get());
      if (def.isNull() || def->getResourceKind() != OdDgLineStyleResource::kPointSymbol)
        continue;
      ++symbols;
      OdDgLineStyleResourcePtr r = def->getResource();
      // The cast relies on the kind checked above, and the reference is valid only while `r` holds
      // the resource.
      const auto& symbol = static_cast<const OdDgPointSymbolResource&>(*r.get());
      const OdDgElementId cell = symbol.getSymbolCellId(db.get(), ordinal, false);
      // Handle 0 means the symbol names no cell. A handle the database cannot resolve also leaves
      // `known` null, and the symbol is then counted by what its records give.
      const OdDgElementId known =
          symbol.getSymbolHandle() ? db->getElementId(symbol.getSymbolHandle()) : OdDgElementId();
      if (!known.isNull())
      {
        EXPECT_EQ(cell, known);
        ++byHandle;
      }
      else if (!cell.isNull())
      {
        ++built;
        EXPECT_EQ(symbol.getSymbolCellId(db.get(), ordinal, false), cell);
      }
      else
        ++none;
      ++ordinal;
    }
  }
  std::printf("point symbols %d: cells by handle %d, built from records %d, none %d\n", symbols, byHandle, built,
              none);
  if (symbols > 0)
  {
    // Single symbols may end without a cell; the test fails only if not one symbol in all the
    // files gets one.
    EXPECT_GT(byHandle + built, 0);
  }
}

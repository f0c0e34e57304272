// Tables read from DWG files of every version become the same table entity
// their DXF twins give (rows, columns, cell texts, the block that draws
// them), and survive DWG copies.
#include <gtest/gtest.h>

#include <sstream>

#include "DbDxfText.h"
#include "DwgTestBits.h"
#include "DwgTestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

// What a table holds, as the database's DXF gives it: sizes and the text of
// every cell (the value's text from 2007 on, else its own).
struct TableShown
{
  int rows = -1, columns = -1;
  std::vector<std::string> texts;
  std::vector<int> kinds;
};

std::map<OdUInt64, TableShown> tablesOf(OdDbDatabase* pDb)
{
  std::map<OdUInt64, TableShown> out;
  std::istringstream in(odDbWriteDxf(pDb, false, OdDb::vAC24));
  std::string codeLine, value, marker;
  bool on = false, inValue = false;
  OdUInt64 handle = 0;
  TableShown* t = nullptr;
  std::string valueText, shown;
  while (std::getline(in, codeLine) && std::getline(in, value))
  {
    const int code = std::atoi(codeLine.c_str());
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    const std::string trimmed(odDbDxfTrimmed(value));
    if (code == 0)
    {
      on = trimmed == "ACAD_TABLE";
      handle = 0;
      t = nullptr;
      continue;
    }
    if (!on)
      continue;
    if (code == 5 && !handle)
    {
      handle = std::strtoull(trimmed.c_str(), nullptr, 16);
      t = &out[handle];
    }
    else if (code == 100)
      marker = trimmed;
    if (!t || marker != "AcDbTable")
      continue;
    if (inValue)
    {
      if (code == 304)
      {
        inValue = false;
        t->texts.back() = !shown.empty() ? shown : valueText;
      }
      else if (code == 302)
        shown = value;
      else if (code == 1)
        valueText = value;
      continue;
    }
    if (code == 91 && t->texts.empty() && t->rows < 0)
      t->rows = std::atoi(trimmed.c_str());
    else if (code == 92 && t->texts.empty() && t->columns < 0)
      t->columns = std::atoi(trimmed.c_str());
    else if (code == 171)
    {
      t->texts.emplace_back();
      t->kinds.push_back(std::atoi(trimmed.c_str()));
    }
    else if (code == 1 && !t->texts.empty())
      t->texts.back() = value;
    else if (code == 301 && !t->texts.empty())
    {
      inValue = true;
      valueText.clear();
      shown.clear();
    }
  }
  return out;
}

// Entities in the block a table draws as.
int drawnEntities(OdDbDatabase* pDb, OdUInt64 table)
{
  OdDbTablePtr pTable = OdDbTable::cast(pDb->getOdDbObjectId(OdDbHandle(table)).openObject().get());
  if (pTable.isNull())
    return -1;
  OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(pTable->blockTableRecord().openObject().get());
  if (pBlock.isNull())
    return -1;
  int n = 0;
  for (OdDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}

const char* const kPairs[][2] = {
  {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1015_ascii.dxf"},
  {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1018_ascii.dxf"},
  {"acadsharp/sample_AC1021.dwg", "acadsharp/sample_AC1021_ascii.dxf"},
  {"acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1024_ascii.dxf"},
  {"acadsharp/sample_AC1027.dwg", "acadsharp/sample_AC1027_ascii.dxf"},
  {"acadsharp/sample_AC1032.dwg", "acadsharp/sample_AC1032_ascii.dxf"},
  {"libredwg/example_2000.dwg", "libredwg/example_2000.dxf"},
  {"libredwg/example_2004.dwg", "libredwg/example_2004.dxf"},
  {"libredwg/example_2007.dwg", "libredwg/example_2007.dxf"},
  {"libredwg/example_2010.dwg", "libredwg/example_2010.dxf"},
  {"libredwg/example_2013.dwg", "libredwg/example_2013.dxf"},
  {"libredwg/example_2018.dwg", "libredwg/example_2018.dxf"},
  {"libredwg/2000/TS1.dwg", "libredwg/2000/TS1.dxf"},
};

TEST(DwgTables, AgreeWithTheirDxfTwins)
{
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  int compared = 0;
  for (const auto& pair : kPairs)
  {
    SCOPED_TRACE(pair[0]);
    const std::vector<OdUInt8> dwg = readAll(testdataDir() / "dwg" / pair[0]);
    const std::vector<OdUInt8> dxf = readAll(testdataDir() / "dxf" / pair[1]);
    OdDbAuditInfo audit, dxfAudit;
    OdDbDatabasePtr pDwg = odDbReadDwg(dwg.data(), dwg.size(), &audit);
    OdDbDatabasePtr pDxf = odDbReadDxf(dxf.data(), dxf.size(), &dxfAudit);
    const auto twins = tablesOf(pDxf.get());
    const auto read = tablesOf(pDwg.get());
    ASSERT_FALSE(twins.empty());
    EXPECT_EQ(read.size(), twins.size());
    for (const auto& [handle, twin] : twins)
    {
      SCOPED_TRACE(handle);
      const auto it = read.find(handle);
      ASSERT_NE(it, read.end());
      const TableShown& t = it->second;
      EXPECT_EQ(t.rows, twin.rows);
      EXPECT_EQ(t.columns, twin.columns);
      EXPECT_EQ(t.kinds, twin.kinds);
      ASSERT_EQ(t.texts.size(), static_cast<std::size_t>(t.rows * t.columns));
      EXPECT_EQ(t.texts, twin.texts);
      // The table draws through the same block as its twin.
      const int drawn = drawnEntities(pDwg.get(), handle);
      EXPECT_GT(drawn, 0);
      EXPECT_EQ(drawn, drawnEntities(pDxf.get(), handle));
      OdDbTablePtr pTable = OdDbTable::cast(pDwg->getOdDbObjectId(OdDbHandle(handle)).safeOpenObject().get());
      ASSERT_FALSE(pTable.isNull());
      EXPECT_EQ(pTable->numRows(), static_cast<OdUInt32>(twin.rows));
      EXPECT_EQ(pTable->numColumns(), static_cast<OdUInt32>(twin.columns));
      ++compared;
    }
  }
  EXPECT_GE(compared, 19);
}

// No table of the test data is left as stored bytes.
TEST(DwgTables, EveryTableOfTheTestDataIsRead)
{
  const std::vector<fs::path> files = testDwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << testdataDir();
  int tables = 0;
  for (const fs::path& path : files)
  {
    const std::vector<OdUInt8> bytes = readAll(path);
    try
    {
      const DwgDrawing drawing = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
      for (const auto& [handle, o] : drawing.objects())
        if (o.dxfName == "ACAD_TABLE")
        {
          ++tables;
          EXPECT_TRUE(o.decoded) << path.filename() << " " << std::hex << handle << ": " << o.problem;
        }
    }
    catch (const OdError&)
    {
      // Files that do not open are counted elsewhere.
    }
  }
  EXPECT_GE(tables, 24);
}

// Copies in the versions of 2000 and 2004 keep the table as it is, and so
// does a copy in the version the table was read from; other later versions
// keep it whole as DXF data, with a note.
TEST(DwgTables, SurviveDwgCopies)
{
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::pair<const char*, OdDb::DwgVersion> kFiles[] = {
    {"acadsharp/sample_AC1015.dwg", OdDb::vAC15}, {"acadsharp/sample_AC1021.dwg", OdDb::vAC21},
    {"libredwg/example_2004.dwg", OdDb::vAC18},   {"acadsharp/sample_AC1024.dwg", OdDb::vAC24},
    {"libredwg/example_2018.dwg", OdDb::vAC32}};
  for (const auto& [name, own] : kFiles)
  {
    SCOPED_TRACE(name);
    const std::vector<OdUInt8> dwg = readAll(testdataDir() / "dwg" / name);
    OdDbDatabasePtr pDwg = odDbReadDwg(dwg.data(), dwg.size());
    const auto read = tablesOf(pDwg.get());
    ASSERT_FALSE(read.empty());
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
    {
      SCOPED_TRACE(OdDb::versionName(version));
      const DwgWriteResult written = odDbWriteDwg(pDwg.get(), version);
      OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
      const auto copied = tablesOf(pCopy.get());
      bool noted = false;
      for (const std::string& note : written.notes)
      {
        EXPECT_EQ(note.find("ACAD_TABLE record left out"), std::string::npos) << note;
        noted = noted || note.find("ACAD_TABLE") != std::string::npos;
      }
      const bool kept = version < OdDb::vAC24 || version == own;
      EXPECT_EQ(noted, !kept);
      for (const auto& [handle, table] : read)
      {
        SCOPED_TRACE(handle);
        OdDbBlockReferencePtr pRef =
          OdDbBlockReference::cast(pCopy->getOdDbObjectId(OdDbHandle(handle)).openObject().get());
        ASSERT_FALSE(pRef.isNull());
        OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(pRef->blockTableRecord().openObject().get());
        ASSERT_FALSE(pBlock.isNull());
        EXPECT_EQ(pBlock->objectId().handle(),
                  OdDbBlockReference::cast(pDwg->getOdDbObjectId(OdDbHandle(handle)).safeOpenObject().get())
                    ->blockTableRecord()
                    .handle());
        if (!kept)
          continue;
        const auto it = copied.find(handle);
        ASSERT_NE(it, copied.end());
        EXPECT_EQ(it->second.rows, table.rows);
        EXPECT_EQ(it->second.columns, table.columns);
        EXPECT_EQ(it->second.kinds, table.kinds);
        EXPECT_EQ(it->second.texts, table.texts);
      }
    }
  }
}

// A table of a 2007 DXF file (texts in cell values) saved as DWG keeps its
// texts.
TEST(DwgTables, TablesOfDxfDrawingsAreSaved)
{
  const fs::path path = testdataDir() / "dxf/acadsharp/sample_AC1021_ascii.dxf";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> dxf = readAll(path);
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDxf = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  const auto before = tablesOf(pDxf.get());
  ASSERT_EQ(before.size(), 2u);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18})
  {
    const DwgWriteResult written = odDbWriteDwg(pDxf.get(), version);
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    const auto after = tablesOf(pCopy.get());
    ASSERT_EQ(after.size(), before.size()) << OdDb::versionName(version);
    for (const auto& [handle, table] : before)
    {
      ASSERT_EQ(after.count(handle), 1u);
      EXPECT_EQ(after.at(handle).texts, table.texts) << OdDb::versionName(version);
      EXPECT_EQ(after.at(handle).rows, table.rows);
    }
  }
}

// A table of a 2000 file built by hand: a text cell with overrides and a
// block cell, a table override; then the same object with counts its data
// cannot hold.
std::vector<OdUInt8> tableObject(int rows, int columns)
{
  TestBitWriter data;
  data.bs(500);                                     // the first class: ACAD_TABLE
  const std::size_t sizeAt = data.bitCount();
  data.rl(0);                                       // patched below
  data.handle(0, 0x77);
  data.bs(0);                                       // no extended data
  data.bit(false);                                  // no graphics
  data.bits(2, 2);                                  // model space
  data.bl(0);                                       // reactors
  data.bit(true);                                   // no links
  data.bs(256);
  data.bd(1.0);
  data.bits(0, 2);
  data.bits(0, 2);
  data.bs(0);
  data.rc(29);
  // The block reference.
  data.bd(10.0);
  data.bd(20.0);
  data.bd(0.0);
  data.bits(3, 2);                                  // scale 1
  data.bd(0.0);                                     // rotation
  data.bd(0.0);
  data.bd(0.0);
  data.bd(1.0);                                     // extrusion
  data.bit(false);                                  // no attributes
  // The table.
  data.bs(22);
  data.bd(1.0);
  data.bd(0.0);
  data.bd(0.0);
  data.bl(columns);
  data.bl(rows);
  data.bd(30.0);
  data.bd(40.0);
  data.bd(8.0);
  // A text cell, its text height and background colour overridden.
  data.bs(1);
  data.rc(0);
  data.bit(false);
  data.bit(false);
  data.bl(1);
  data.bl(1);
  data.bd(0.0);
  data.tv("Cell A");
  data.bit(true);                                   // overrides
  data.bl(0x24);
  data.rc(0);
  data.bs(0);                                       // background colour, in the full form
  data.bl(static_cast<int32_t>(0xC3000005u));
  data.rc(0);
  data.bd(2.5);                                     // text height
  // A block cell.
  data.bs(2);
  data.rc(0);
  data.bit(false);
  data.bit(true);
  data.bl(1);
  data.bl(1);
  data.bd(0.0);
  data.bd(0.5);                                     // block scale
  data.bit(false);                                  // no attributes
  data.bit(false);                                  // no overrides
  // Table overrides: a horizontal margin.
  data.bit(true);
  data.bl(0x08);
  data.bd(0.75);
  data.bit(false);
  data.bit(false);
  data.bit(false);
  const std::size_t handlesAt = data.bitCount();
  data.handle(3, 0);                                // no extension dictionary
  data.handle(5, 0x10);                             // layer
  data.handle(5, 0x80);                             // the table's block
  data.handle(5, 0x81);                             // its style
  data.handle(5, 0);                                // the text cell's field
  data.handle(5, 0x82);                             // the block cell's block
  std::vector<OdUInt8> bytes = data.bytes();
  for (int i = 0; i < 32; ++i)
  {
    const std::size_t bit = sizeAt + i;
    if ((static_cast<OdUInt32>(handlesAt) >> (8 * (i / 8) + 7 - i % 8)) & 1)
      bytes[bit / 8] |= static_cast<OdUInt8>(0x80 >> (bit % 8));
  }
  std::vector<OdUInt8> object;
  object.push_back(static_cast<OdUInt8>(bytes.size() & 0xFF));  // MS size: one 16-bit word
  object.push_back(static_cast<OdUInt8>((bytes.size() >> 8) & 0x7F));
  object.insert(object.end(), bytes.begin(), bytes.end());
  object.push_back(0);
  object.push_back(0);
  return object;
}

std::vector<DwgClass> tableClass()
{
  DwgClass c;
  c.number = 500;
  c.dxfName = "ACAD_TABLE";
  c.isEntity = true;
  return {c};
}

TEST(DwgTables, HandMadeTableReadsWithItsCellsAndOverrides)
{
  const DwgObject o = DwgDrawing::readObject(tableObject(1, 2), 0, DwgVersion::kR2000, CP_ANSI_1252, tableClass());
  EXPECT_EQ(o.problem, "");
  ASSERT_TRUE(o.decoded);
  std::vector<std::string> flat;
  for (const DwgGroup& g : o.groups)
    flat.push_back(std::to_string(g.code) + "=" + g.value);
  const std::vector<std::string> want = {
    "2=",     "10=10",   "20=20",   "30=0",    "210=0",   "220=0",   "230=1",   "342=81",  "343=80",  "11=1",
    "21=0",   "31=0",    "90=22",   "91=1",    "92=2",    "93=8",    "94=0",    "95=0",    "96=0",    "40=0.75",
    "141=8",  "142=30",  "142=40",  "171=1",   "172=0",   "173=0",   "174=0",   "175=1",   "176=1",   "177=36",
    "178=0",  "145=0",   "1=Cell A", "63=5",   "140=2.5", "171=2",   "172=0",   "173=0",   "174=1",   "175=1",
    "176=1",  "177=0",   "178=0",   "145=0",   "340=82",  "144=0.5", "179=0"};
  EXPECT_EQ(flat, want);
}

// The tables of a DWG file as stored: per handle the kind its type names,
// the bytes after the type (which a copy may renumber) and the size of the
// handle stream.
struct StoredObject
{
  std::string kind;
  std::string bytes;
  OdUInt64 handleBits = 0;
  int type = 0;
};

std::map<OdUInt64, StoredObject> storedTables(const std::string& file, DwgVersion& version)
{
  const DwgDrawing drawing =
    DwgDrawing::read(DwgFile::open(reinterpret_cast<const OdUInt8*>(file.data()), file.size()));
  version = drawing.version();
  std::map<OdUInt64, StoredObject> out;
  for (const auto& [handle, o] : drawing.objects())
  {
    if (o.dxfName != "ACAD_TABLE" && o.dxfName != "INSERT")
      continue;
    DwgBitReader in(reinterpret_cast<const OdUInt8*>(o.data.data()), o.data.size(), version);
    in.readOT();
    const std::size_t typeBytes = static_cast<std::size_t>(in.bitPosition() / 8);
    out[handle] = {o.dxfName, o.data.substr(typeBytes), o.handleBits, o.type};
  }
  return out;
}

OdDb::DwgVersion databaseVersion(DwgVersion version)
{
  return version == DwgVersion::kR2018 ? OdDb::vAC32 : version == DwgVersion::kR2013 ? OdDb::vAC27 : OdDb::vAC24;
}

bool notesTables(const DwgWriteResult& written)
{
  for (const std::string& note : written.notes)
    if (note.find("ACAD_TABLE") != std::string::npos)
      return true;
  return false;
}

void expectSameTables(const std::map<OdUInt64, TableShown>& a, const std::map<OdUInt64, TableShown>& b)
{
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [handle, table] : a)
  {
    SCOPED_TRACE(handle);
    const auto it = b.find(handle);
    ASSERT_NE(it, b.end());
    EXPECT_EQ(it->second.rows, table.rows);
    EXPECT_EQ(it->second.columns, table.columns);
    EXPECT_EQ(it->second.kinds, table.kinds);
    EXPECT_EQ(it->second.texts, table.texts);
  }
}

// Every table of a 2010 or later file goes into a copy of the same version
// as it was stored, and the copy of that copy still holds the same bytes.
TEST(DwgTables, SameVersionCopiesKeepTheStoredTables)
{
  const std::vector<fs::path> files = testDwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << testdataDir();
  int copied = 0;
  for (const fs::path& path : files)
  {
    const std::vector<OdUInt8> bytes = readAll(path);
    const std::string file(bytes.begin(), bytes.end());
    DwgVersion version = DwgVersion::kUnknown;
    std::map<OdUInt64, StoredObject> stored;
    OdDbDatabasePtr pDwg;
    try
    {
      stored = storedTables(file, version);
      if (version < DwgVersion::kR2010)
        continue;
      pDwg = odDbReadDwg(bytes.data(), bytes.size());
    }
    catch (const OdError&)
    {
      continue;                                     // damaged files: the recovery tests' part
    }
    const auto shown = tablesOf(pDwg.get());
    if (shown.empty())
      continue;
    SCOPED_TRACE(path.filename().string());
    for (int generation = 0; generation < 2; ++generation)
    {
      SCOPED_TRACE(generation);
      const DwgWriteResult written = odDbWriteDwg(pDwg.get(), databaseVersion(version));
      EXPECT_FALSE(notesTables(written));
      DwgVersion copyVersion = DwgVersion::kUnknown;
      const auto copyStored = storedTables(written.bytes, copyVersion);
      EXPECT_EQ(copyVersion, version);
      for (const auto& [handle, table] : shown)
      {
        SCOPED_TRACE(handle);
        ASSERT_EQ(copyStored.count(handle), 1u);
        const StoredObject& a = stored.at(handle);
        const StoredObject& b = copyStored.at(handle);
        EXPECT_EQ(b.kind, "ACAD_TABLE");
        EXPECT_EQ(b.handleBits, a.handleBits);
        EXPECT_TRUE(b.bytes == a.bytes);
      }
      pDwg = odDbReadDwg(written.bytes.data(), written.bytes.size());
      expectSameTables(shown, tablesOf(pDwg.get()));
    }
    ++copied;
  }
  EXPECT_GE(copied, 7);
}

// A table changed after reading, or one that came from a DXF file, cannot
// go back as stored bytes: it is kept whole as DXF data, with a note, and
// reads back as the table it was; the tables left alone still go back as
// stored.
TEST(DwgTables, ChangedTablesAreNotWrittenAsStored)
{
  const fs::path path = testdataDir() / "dwg/acadsharp/sample_AC1024.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> bytes = readAll(path);
  struct Edit
  {
    const char* what;
    void (*apply)(OdDbTable*);
  };
  const Edit kEdits[] = {
    {"colour", [](OdDbTable* p) { p->setColorIndex(p->colorIndex() == 3 ? 4 : 3); }},
    {"cell text", [](OdDbTable* p) { p->dxfGroupsForWrite().set(1, "changed", "AcDbTable"); }},
    {"body opened, nothing changed", nullptr},
  };
  for (const Edit& edit : kEdits)
  {
    SCOPED_TRACE(edit.what);
    OdDbDatabasePtr pDwg = odDbReadDwg(bytes.data(), bytes.size());
    const auto shown = tablesOf(pDwg.get());
    ASSERT_GE(shown.size(), 2u);
    const OdUInt64 edited = shown.begin()->first;
    {
      OdDbTablePtr pTable =
        OdDbTable::cast(pDwg->getOdDbObjectId(OdDbHandle(edited)).openObject(OdDb::kForWrite).get());
      ASSERT_FALSE(pTable.isNull());
      if (edit.apply)
        edit.apply(pTable.get());
      else
        pTable->dxfGroupsForWrite();
    }
    const DwgWriteResult written = odDbWriteDwg(pDwg.get(), OdDb::vAC24);
    EXPECT_EQ(notesTables(written), edit.apply != nullptr);
    DwgVersion version = DwgVersion::kUnknown;
    const auto copyStored = storedTables(written.bytes, version);
    for (const auto& [handle, table] : shown)
    {
      ASSERT_EQ(copyStored.count(handle), 1u);
      EXPECT_EQ(copyStored.at(handle).kind, "ACAD_TABLE") << handle;
      // The changed table is a proxy (498) of its DXF data; the others are
      // of their class, as stored.
      EXPECT_EQ(copyStored.at(handle).type == 498, handle == edited && edit.apply != nullptr) << handle;
    }
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    const auto copied = tablesOf(pCopy.get());
    ASSERT_EQ(copied.size(), shown.size());
    for (const auto& [handle, table] : copied)
    {
      EXPECT_EQ(table.rows, shown.at(handle).rows) << handle;
      EXPECT_EQ(table.columns, shown.at(handle).columns) << handle;
      if (handle != edited || !edit.apply)
        EXPECT_EQ(table.texts, shown.at(handle).texts) << handle;
    }
  }

  // The databases read above are gone: one read now may take the same
  // address, and must not find their bytes.
  const fs::path dxfPath = testdataDir() / "dxf/acadsharp/sample_AC1024_ascii.dxf";
  if (!fs::exists(dxfPath))
    return;
  const std::vector<OdUInt8> dxf = readAll(dxfPath);
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDxf = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  const auto fromDxf = tablesOf(pDxf.get());
  ASSERT_FALSE(fromDxf.empty());
  const DwgWriteResult written = odDbWriteDwg(pDxf.get(), OdDb::vAC24);
  EXPECT_TRUE(notesTables(written));
  DwgVersion version = DwgVersion::kUnknown;
  const auto copyStored = storedTables(written.bytes, version);
  for (const auto& [handle, table] : fromDxf)
  {
    ASSERT_EQ(copyStored.count(handle), 1u);
    EXPECT_EQ(copyStored.at(handle).kind, "ACAD_TABLE");
  }
  OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
  expectSameTables(fromDxf, tablesOf(pCopy.get()));
}

TEST(DwgTables, CountsBeyondTheDataLeaveTheTableAsStored)
{
  for (const auto& [rows, columns] : {std::pair<int, int>{1000000, 2}, {1, 40000000}, {-5, 2}, {3, 2}})
  {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    const DwgObject o =
      DwgDrawing::readObject(tableObject(rows, columns), 0, DwgVersion::kR2000, CP_ANSI_1252, tableClass());
    EXPECT_EQ(o.handle, 0x77u);
    EXPECT_FALSE(o.decoded);
    EXPECT_TRUE(o.bodyError);
    EXPECT_FALSE(o.problem.empty());
    EXPECT_FALSE(o.data.empty());
  }
}

} // namespace

/*
 * Checks the 256-entry colour palette along its whole path: the default shared by the process, the
 * current palette of a database, and the colour table element that stores it in a file. Tables are
 * found through the database, opened by id in paletteOf and compared entry by entry with an
 * expected palette. The tests cover reading existing files, creating and saving a table, the
 * palette chosen by file kind, and replacing the default from a file. The last one changes
 * process-wide state, so it has to put both the default palette and the environment back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "tables/DgColorTable.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "geometry/DgColorTableElement.h"

using dbtest::codeOf;

namespace
{
// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back. "/data/leader.dgn" gives "leader.dgn".
std::string baseName(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}

OdDgPalette paletteOf(const OdDgElementId& id)
{
  OdDgPalette palette;
  OdDgElementPtr table = id.openObject();
  // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
  // function that returns a palette. A failed read is reported and the caller's comparison still
  // runs.
  EXPECT_TRUE(odDgColorTablePalette(table.get(), palette));
  return palette;
}

class DgnColorTable : public dbtest::FreshDatabase
{
};
} // namespace

TEST_F(DgnColorTable, TheDefaultPaletteIsTheOneFilesHoldUnchanged)
{
  const OdDgPalette def = odDgDefaultPalette();
  // Has to stop the test on failure, because entries up to 255 are indexed below.
  ASSERT_EQ(def.size(), 256u);
  // Red in the low byte: white, blue, green, red, yellow, the black background.
  EXPECT_EQ(def[0], 0xFFFFFFu);
  EXPECT_EQ(def[1], 0xFF0000u);
  EXPECT_EQ(def[2], 0x00FF00u);
  EXPECT_EQ(def[3], 0x0000FFu);
  EXPECT_EQ(def[4], 0x00FFFFu);
  EXPECT_EQ(def[255], 0x000000u);

  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  // These files keep the colour table their program starts with; leader.dgn
  // has changed colours of its own.
  const std::vector<std::string> unchanged = {"Barrier.cel", "CellsCountSample.dgn", "PlaceCell.dgn",
                                              "Solidmodeling.dgn", "SystemCells.dgnlib"};
  int withTable = 0, asDefault = 0, changed = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      // A skipped file adds to none of the counters, so the totals after the loop show whether
      // enough files were really read.
      continue;                                    // protected or unreadable: other tests' concern
    }
    const OdDgElementId id = db->getColorTableId();
    if (id.isNull())
    {
      // Without a table of its own, a database draws with the default palette.
      EXPECT_EQ(odDgCurrentPalette(db.get()), def);
      continue;
    }
    ++withTable;
    const OdDgPalette own = paletteOf(id);
    EXPECT_EQ(odDgCurrentPalette(db.get()), own);
    const std::string name = baseName(path);
    if (std::find(unchanged.begin(), unchanged.end(), name) != unchanged.end())
    {
      EXPECT_EQ(own, def);
      ++asDefault;
    }
    if (name == "leader.dgn")
    {
      EXPECT_NE(own, def);
      ++changed;
    }
  }
  EXPECT_GE(withTable, 10);
  // One for each name in the unchanged list: once there is test data, all five files must be
  // present, readable and hold a table.
  EXPECT_EQ(asDefault, 5);
  EXPECT_EQ(changed, 1);
}

TEST_F(DgnColorTable, ANewTableTakesTheCurrentPaletteAndIsSaved)
{
  // Asking for read must not create the table. Both checks have to come before the open for write,
  // which does create it.
  EXPECT_TRUE(db->getColorTable(kDgOpenForRead).isNull());
  EXPECT_TRUE(db->getColorTableId().isNull());
  OdSmartPtr<OdDgColorTable> table = db->getColorTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(db->getColorTable(kDgOpenForRead).get(), table.get());
  EXPECT_EQ(db->getColorTableId(), table->elementId());
  EXPECT_EQ(paletteOf(table->elementId()), odDgDefaultPalette());

  // Colours changed in the table are what the database's colours stand for
  // and are written with it.
  OdDgPalette mine = odDgDefaultPalette();
  mine[7] = 0x123456;
  mine[255] = 0xABCDEF;
  // One entry short of 256, so it is refused.
  EXPECT_EQ(codeOf([&] { odDgSetColorTablePalette(table.get(), OdDgPalette(255, 0)); }), eInvalidInput);
  odDgSetColorTablePalette(table.get(), mine);
  EXPECT_EQ(odDgCurrentPalette(db.get()), mine);

  const std::string path = "/tmp/vt_dgn_colortable_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  // Removed before the assertions, so a failed one leaves no file behind.
  std::remove(path.c_str());
  ASSERT_FALSE(back->getColorTableId().isNull());
  EXPECT_EQ(paletteOf(back->getColorTableId()), mine);
  OdDgElementPtr stored = back->getColorTableId().openObject();
  EXPECT_EQ(stored->recordBytes().size(), OdDgColorTableRecord::kRecordSize);
}

TEST_F(DgnColorTable, FileKindsThreeAndFourUseTheDrawingPalette)
{
  const OdDgPalette drawing = odDgDrawingPalette();
  // Colour number 1 is red, 5 blue (red in the low byte).
  EXPECT_EQ(drawing[1], 0x0000FFu);
  EXPECT_EQ(drawing[5], 0xFF0000u);
  for (OdInt32 kind : {3, 4})
  {
    OdDgDatabasePtr other = services->createDatabase();
    other->initialize();
    // Set before the table is asked for, since a new table takes the palette current at that
    // moment.
    other->setFileKind(kind);
    EXPECT_EQ(odDgCurrentPalette(other.get()), drawing);
    OdSmartPtr<OdDgColorTable> table = other->getColorTable(kDgOpenForWrite);
    EXPECT_EQ(paletteOf(table->elementId()), drawing);
  }
  // The fixture's own database is unaffected by the file kinds set on the others.
  EXPECT_EQ(odDgCurrentPalette(db.get()), odDgDefaultPalette());
  EXPECT_EQ(odDgCurrentPalette(nullptr), odDgDefaultPalette());
  // Records too short for their colours are not read as a palette.
  OdDgPalette untouched(3, 9);
  EXPECT_FALSE(odDgColorTablePalette(nullptr, untouched));
  EXPECT_EQ(untouched.size(), 3u);
}

TEST_F(DgnColorTable, APaletteFileOfExactly768BytesReplacesTheDefault)
{
  // Taken before any load, as the reference for both the refused files and the final reset.
  const OdDgPalette builtin = odDgDefaultPalette();
  char dirTemplate[] = "/tmp/vt_dgn_palette_XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  // Byte i holds i % 251, so the expected colours can be worked out from their offsets.
  auto writeFile = [&](const std::string& name, std::size_t size) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (std::size_t i = 0; i < size; ++i)
      std::fputc(static_cast<int>(i % 251), f);
    std::fclose(f);
  };
  writeFile("good.tbl", 768);
  writeFile("short.tbl", 767);
  writeFile("long.tbl", 769);
  const char* old = std::getenv("ZIV_DG");
  // Copied because a later setenv may invalidate the pointer getenv returned. Afterwards old only
  // tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("ZIV_DG", dir.c_str(), 1);

  for (const char* name : {"short.tbl", "long.tbl", "missing.tbl"})
  {
    services->setColorTableFile(OdString(name));
    odDgLoadColorPalette(services.get());
    EXPECT_EQ(odDgDefaultPalette(), builtin) << name;
  }
  services->setColorTableFile(OdString("good.tbl"));
  odDgLoadColorPalette(services.get());
  const OdDgPalette loaded = odDgDefaultPalette();
  // The first triple is the background, the next ones entries 0 on.
  EXPECT_EQ(loaded[255], 0x020100u);
  EXPECT_EQ(loaded[0], 0x050403u);
  // Entry 254 is the last triple, bytes 765 to 767, holding 12, 13 and 14: 0x0E0D0C.
  EXPECT_EQ(loaded[254], OdUInt32((765 % 251) | ((766 % 251) << 8) | ((767 % 251) << 16)));
  // A new colour table takes the replaced palette.
  EXPECT_EQ(paletteOf(db->getColorTable(kDgOpenForWrite)->elementId()), loaded);

  // Without services the load changes nothing, so the replaced palette stays.
  odDgLoadColorPalette(nullptr);
  EXPECT_EQ(odDgDefaultPalette(), loaded);
  // The default palette outlives this test, so it has to be reset here or later tests would start
  // from the replaced one.
  services->setColorTableFile(OdString());
  odDgLoadColorPalette(services.get());
  EXPECT_EQ(odDgDefaultPalette(), builtin);

  // A variable that was unset is removed again, which is not the same as setting it to an empty
  // value.
  if (old)
    setenv("ZIV_DG", saved.c_str(), 1);
  else
    unsetenv("ZIV_DG");
  for (const char* name : {"good.tbl", "short.tbl", "long.tbl"})
    std::remove((dir + "/" + name).c_str());
  // rmdir takes only an empty directory, so the files go first.
  rmdir(dir.c_str());
}

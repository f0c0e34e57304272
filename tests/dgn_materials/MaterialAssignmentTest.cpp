#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "database/DgMaterialAssignments.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "levels/DgLevelClasses.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// A scratch folder of its own per test, removed with what is in it.
class DgnMaterialFile : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    dbtest::FreshDatabase::SetUp();
    char tmpl[] = "/tmp/vt_dgn_mat_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Materials need a material table in the file.
    db->getMaterialTable(kDgOpenForWrite);
    walls = odDgCreateLevelRecord(OdString("Walls"), 65);
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    db->addElement(walls.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), walls.get());
  }
  void TearDown() override
  {
    for (const std::string& f : made)
      std::remove(f.c_str());
    rmdir(dir.c_str());
  }
  std::string path(const std::string& name)
  {
    const std::string p = dir + "/" + name;
    if (std::find(made.begin(), made.end(), p) == made.end())
      made.push_back(p);
    return p;
  }
  void put(const std::string& name, const std::string& bytes)
  {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name)
  {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) { return access(path(name).c_str(), F_OK) == 0; }
  // The drawing saved as `name` and read back into a new database.
  OdDgDatabasePtr saveAndRead(const std::string& name, const std::string& mat)
  {
    db->materialAssignments().writeMaterialFile = false;
    db->writeFile(OdString(path(name + ".dgn")));
    db->materialAssignments().writeMaterialFile = true;
    path(name + ".mat");
    if (!mat.empty())
      put(name + ".mat", mat);
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path(name + ".dgn")));
    return back;
  }
  // The assignments the level record holds, in their order.
  std::vector<std::pair<OdInt32, OdString>> wallsOf(OdDgDatabase* d)
  {
    const OdDgElementId level = odDgTableGetAt(d->getLevelTable().get(), OdString("Walls"));
    OdDgLevelTableRecordPtr record = OdDgLevelTableRecord::cast(level.openObject().get());
    std::vector<std::pair<OdInt32, OdString>> pairs;
    for (OdUInt32 i = 0; record.get() && i < record->getMaterialAssignmentCount(); ++i)
      pairs.push_back(record->getMaterialAssignment(i));
    return pairs;
  }
  OdDgLevelTableRecordPtr wallsFor(OdDgDatabase* d)
  {
    return OdDgLevelTableRecord::cast(d->openForWrite(walls->elementId()).get());
  }

  std::string dir;
  std::vector<std::string> made;
  OdDgElementPtr walls;
};
} // namespace

TEST_F(DgnMaterialFile, AssignmentsAreReadOnlyFromCarriageReturnLines)
{
  struct Case
  {
    const char* name;
    std::string text;
    std::vector<std::pair<OdInt32, const char*>> expected;
  };
  const std::vector<Case> cases = {
    {"crlf", "MV_AS--0\r\nassign\r\nWood\r\n\"Walls\" 3\r\nend\r\n", {{3, "Wood"}}},
    {"lf", "MV_AS--0\nassign\nWood\n\"Walls\" 3\nend\n", {}},
    // A level keeps one material per colour, in colour order.
    {"digits", "MV_AS--0\r\nassign\r\nWood\r\n\"Walls\" 12abc\r\n\"Walls\" abc\r\nend\r\n", {{0, "Wood"}, {12, "Wood"}}},
    // No material yet, no closing quote, nothing after the blank, a level
    // that is not there, and a foreign first line.
    {"ignored", "MV_AS--0\r\nassign\r\n\"Walls\" 1\r\nStone\r\n\"Walls 2\r\n\"Walls\"\r\n\"Walls\" \r\n\"Roof\" 4\r\nend\r\n", {}},
    {"foreign", "MV_AS--1\r\nassign\r\nWood\r\n\"Walls\" 3\r\nend\r\n", {}},
    // After "end" the material is forgotten; the last line has no line end.
    {"end", "MV_AS--0\r\nassign\r\nWood\r\nend\r\nassign\r\n\"Walls\" 5\r\nGlass\r\n\"Walls\" 6\r\n\"Walls\" 7", {{6, "Glass"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDatabasePtr back = saveAndRead(c.name, c.text);
    const std::vector<std::pair<OdInt32, OdString>> got = wallsOf(back.get());
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
      EXPECT_EQ(got[i].first, c.expected[i].first);
      EXPECT_EQ(got[i].second, OdString(c.expected[i].second));
    }
  }
}

TEST_F(DgnMaterialFile, RenderingParametersTakeAnyCaseKeyAndLoseQuotesAndTabs)
{
  OdDgDatabasePtr back = saveAndRead(
    "render", "MV_AS--0\r\nrendering_parameters\r\nFront\t\"Sky\"\t\r\nBOTTOM\tGround\r\nside\tx\r\nTop no tab\r\nend\r\n");
  // They belong to the material table.
  OdSmartPtr<OdDgMaterialTable> m = back->getMaterialTable(kDgOpenForRead);
  ASSERT_FALSE(m.isNull());
  EXPECT_TRUE(m->getHasRenderingParameters());
  EXPECT_EQ(m->getRenderingParameter(OdDgMaterialTable::kRenderFront), OdString("Sky"));
  EXPECT_EQ(m->getRenderingParameter(OdDgMaterialTable::kRenderBottom), OdString("Ground"));
  EXPECT_TRUE(m->getRenderingParameter(OdDgMaterialTable::kRenderTop).isEmpty());
  // A database without a rendering block has none.
  EXPECT_FALSE(db->getMaterialTable(kDgOpenForRead)->getHasRenderingParameters());
}

TEST_F(DgnMaterialFile, PaletteFilesAreRegisteredOnceAndDgnPalettesNotRead)
{
  put("woods.pal", "material Oak\r\ncolor 1\r\nmaterial Pine\r\nmaterial Tail");
  put("lib.DGN", "material Never\r\n");
  OdDgDatabasePtr back = saveAndRead(
    "pal", "MV_AS--0\r\npalette woods.pal\r\npalette woods.pal\r\npalette lib.DGN\r\npalette ../woods.pal\r\npalette none.pal\r\n");
  const OdDgMaterialAssignments& m = back->materialAssignments();
  ASSERT_EQ(m.loadedPalettes.size(), 2u);
  ASSERT_EQ(m.paletteMaterials.size(), 2u);
  EXPECT_EQ(m.paletteMaterials[0].first, OdString("Oak"));
  EXPECT_EQ(m.paletteMaterials[1].first, OdString("Pine"));
  EXPECT_EQ(m.paletteMaterials[0].second, OdString(path("woods.pal")));
}

TEST_F(DgnMaterialFile, SavingWritesTheBlocksAndKeepsOtherLines)
{
  // Nothing to say and saved to its own path: nothing is written.
  db->materialAssignments().writeMaterialFile = false;
  db->writeFile(OdString(path("own.dgn")));
  db->materialAssignments().writeMaterialFile = true;
  db->writeFile(OdString(path("own.dgn")));
  EXPECT_FALSE(exists("own.mat"));

  // Under a new name the old file's lines are copied; its assignment block
  // (each of them) gives way to the new, empty one and its rendering block
  // goes.
  put("own.mat", "MV_AS--0\r\npalette woods.pal\r\nassign\r\nOld\r\n\"Walls\" 1\r\nend\r\nnote\r\n"
                 "rendering_parameters\r\nFront\tSky\r\nend\r\nassign\r\nend\r\n");
  db->writeFile(OdString(path("copy.dgn")));
  EXPECT_EQ(get("copy.mat"), "MV_AS--0\r\npalette woods.pal\r\nassign\r\nend\r\nnote\r\nassign\r\nend\r\n");

  // Assignments made through the level (which keeps them in colour order)
  // are grouped by material in order of first appearance; the material table's rendering parameters are no
  // block of a file under a new name that had none.
  {
    OdDgLevelTableRecordPtr level = wallsFor(db.get());
    level->addMaterialAssignment(std::make_pair(3, OdString("Wood")));
    level->addMaterialAssignment(std::make_pair(-2, OdString("Glass")));
    level->addMaterialAssignment(std::make_pair(7, OdString("Wood")));
  }
  OdSmartPtr<OdDgMaterialTable> materials = db->getMaterialTable(kDgOpenForWrite);
  materials->setHasRenderingParameters(true);
  materials->setRenderingParameter(OdDgMaterialTable::kRenderFront, OdString("Sky"));
  db->writeFile(OdString(path("fresh.dgn")));
  EXPECT_EQ(get("fresh.mat"), "MV_AS--0\r\npalette woods.pal\r\nassign\r\nGlass\r\n\"Walls\" -2\r\nWood\r\n\"Walls\" 3\r\n"
                              "\"Walls\" 7\r\nend\r\nnote\r\nassign\r\nGlass\r\n\"Walls\" -2\r\nWood\r\n\"Walls\" 3\r\n"
                              "\"Walls\" 7\r\nend\r\n");
  // The database now names fresh.dgn; its material file reads back.
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path("fresh.dgn")));
  // Both blocks name the same three pairs.
  const std::vector<std::pair<OdInt32, OdString>> got = wallsOf(back.get());
  const std::vector<std::pair<OdInt32, OdString>> three = {
    {-2, OdString("Glass")}, {3, OdString("Wood")}, {7, OdString("Wood")}};
  EXPECT_EQ(got, three);

  // Without an old file: the signature, an empty line and the block.
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgElementPtr defaultLevel = odDgTableGetAt(other->getLevelTable().get(), OdString("Default")).openObject();
  OdDgLevelTableRecord::cast(other->openForWrite(defaultLevel->elementId()).get())
    ->addMaterialAssignment(std::make_pair(1, OdString("Brick")));
  other->writeFile(OdString(path("new.dgn")));
  EXPECT_EQ(get("new.mat"), "MV_AS--0\r\n\r\nassign\r\nBrick\r\n\"Default\" 1\r\nend\r\n");
}

TEST(DgnMaterialFileNames, TheLastFourCharactersGiveWayToMat)
{
  EXPECT_EQ(odDgMaterialFileName(OdString("/a/b.dgn")), OdString("/a/b.mat"));
  EXPECT_EQ(odDgMaterialFileName(OdString("/a/b.cel")), OdString("/a/b.mat"));
  EXPECT_EQ(odDgMaterialFileName(OdString("x")), OdString(".mat"));
  EXPECT_EQ(odDgReadMaterialFileLines("a\rXb\r\nc").size(), 2u);
  EXPECT_EQ(odDgReadMaterialFileLines("a\rXb\r\nc")[1], "b");
}

TEST_F(DgnMaterialFile, AReadGivesTheLevelsTheirMaterialsByColourIndex)
{
  // Every line adds its pair to the level, which keeps one material per
  // colour (a later line for a colour replaces the earlier one), in colour
  // order; 300 (no colour index) is kept as the file gave it.
  OdDgDatabasePtr back = saveAndRead(
      "levels", "MV_AS--0\r\nassign\r\nWood\r\n\"Walls\" 3\r\n\"Walls\" 300\r\nStone\r\n\"Walls\" 3\r\n"
                "\"Walls\" 9\r\nend\r\n");
  const std::vector<std::pair<OdInt32, OdString>> expected = {
    {3, OdString("Stone")}, {9, OdString("Stone")}, {300, OdString("Wood")}};
  EXPECT_EQ(wallsOf(back.get()), expected);
  // The database's assignments hear of the colour indexes among them.
  OdSmartPtr<OdDgMaterialTable> table = back->getMaterialTable(kDgOpenForRead);
  ASSERT_FALSE(table.isNull());
  bool stone = false;
  for (OdUInt32 i = 0; i < OdDgMaterialAssignmentElementPE::getMaterialAssignmentCount(table.get()); ++i)
  {
    const OdDgMaterialAssignment a = OdDgMaterialAssignmentElementPE::getMaterialAssignment(table.get(), i);
    if (a.getMaterialName() == OdString("Stone") && a.getLevelDataCount() == 1)
      stone = a.getLevelMaterialAssignment(0).getColorFlag(9) && a.getLevelMaterialAssignment(0).getColorFlag(3);
  }
  EXPECT_TRUE(stone);
  // Saved under its own name again, the file lists what the level holds.
  back->writeFile(OdString(path("levels.dgn")));
  EXPECT_EQ(get("levels.mat"), "MV_AS--0\r\nassign\r\nStone\r\n\"Walls\" 3\r\n\"Walls\" 9\r\nWood\r\n"
                               "\"Walls\" 300\r\nend\r\n");
}

TEST_F(DgnMaterialFile, TheActiveLevelOfAReadCountsAsUsed)
{
  db->setActiveLevelEntryId(65);
  OdDgDatabasePtr back = saveAndRead("active", "");
  OdSmartPtr<OdDgLevelTable> levels = back->getLevelTable();
  OdDgLevelTableRecordPtr active = OdDgLevelTableRecord::cast(levels->getAt(OdUInt32(65)).openObject().get());
  OdDgLevelTableRecordPtr other = OdDgLevelTableRecord::cast(levels->getAt(OdUInt32(64)).openObject().get());
  ASSERT_TRUE(active.get() && other.get());
  EXPECT_TRUE(active->getIsUsed());
  EXPECT_FALSE(other->getIsUsed());
}

// Palette files are looked for in the host's palette folders, which a host
// may keep apart from its material file folders.
TEST_F(DgnMaterialFile, PalettesAreFoundInThePaletteFolders)
{
  struct PaletteHost : OdDgHostAppServices
  {
    std::vector<OdString> palettes;
    void getPaletteFolders(std::vector<OdString>& folders) const override
    {
      folders.insert(folders.end(), palettes.begin(), palettes.end());
    }
  };
  const std::string pals = dir + "/pals", mats = dir + "/mats";
  ASSERT_EQ(mkdir(pals.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(mats.c_str(), 0700), 0);
  const std::string palette = pals + "/woods.pal", decoy = mats + "/woods.pal";
  std::ofstream(palette, std::ios::binary) << "material Oak\r\n";
  std::ofstream(decoy, std::ios::binary) << "material Decoy\r\n";
  OdSmartPtr<PaletteHost> host(new OdRxObjectImpl<PaletteHost>(), kOdRxAttach);
  host->palettes = {OdString(pals)};
  host->setMaterialPaths({OdString(mats)});
  host->setDefaultPalettes({OdString("woods.pal")});

  db->materialAssignments().writeMaterialFile = false;
  db->writeFile(OdString(path("pal.dgn")));
  // Named by the material file, and taken by a drawing without one.
  put("pal.mat", "MV_AS--0\r\npalette woods.pal\r\n");
  for (bool withFile : {true, false})
  {
    SCOPED_TRACE(withFile ? "material file" : "default palettes");
    if (!withFile)
      std::remove(path("pal.mat").c_str());
    OdDgDatabasePtr back = host->createDatabase();
    back->readFile(OdString(path("pal.dgn")));
    const OdDgMaterialAssignments& m = back->materialAssignments();
    ASSERT_EQ(m.loadedPalettes.size(), 1u);
    EXPECT_EQ(m.loadedPalettes[0], OdString(palette));
    ASSERT_EQ(m.paletteMaterials.size(), 1u);
    EXPECT_EQ(m.paletteMaterials[0].first, OdString("Oak"));
  }
  std::remove(palette.c_str());
  std::remove(decoy.c_str());
  rmdir(pals.c_str());
  rmdir(mats.c_str());
}

// A material file that cannot be written whole leaves the one there was:
// the write stops half-way (the process may write no more than a few
// bytes to a file) and the old file is still all there, with no file left
// beside it.
TEST_F(DgnMaterialFile, AFailedWriteKeepsTheOldFile)
{
  const std::string old = "MV_AS--0\r\npalette woods.pal\r\nassign\r\nOld\r\n\"Walls\" 1\r\nend\r\n";
  put("kept.mat", old);
  {
    OdDgLevelTableRecordPtr level = wallsFor(db.get());
    for (int colour = 1; colour < 40; ++colour)
      level->addMaterialAssignment(std::make_pair(colour, OdString("A material of a long name")));
  }
  struct rlimit before;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
  void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 64;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  bool threw = false;
  try
  {
    odDgWriteMaterialAssignmentFile(db.get(), OdString(path("kept.dgn")));
  }
  catch (const OdError&)
  {
    threw = true;
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_TRUE(threw) << "the failure is told";
  EXPECT_EQ(old, get("kept.mat"));
  EXPECT_FALSE(exists("kept.mat.part"));

  // With room to write, the same call replaces it.
  odDgWriteMaterialAssignmentFile(db.get(), OdString(path("kept.dgn")));
  EXPECT_NE(get("kept.mat").find("A material of a long name"), std::string::npos);
  EXPECT_FALSE(exists("kept.mat.part"));
}

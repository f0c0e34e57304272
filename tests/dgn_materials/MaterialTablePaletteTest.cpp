// The material table: records added by name, lookups that fall back on the
// palette table and its palette files, palettes written from a table, and
// the names a palette file holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgMaterialAssignments.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialPalette.h"
#include "materials/DgMaterialTable.h"
#include "module/DgModule.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
typedef OdSmartPtr<OdDgMaterialTableRecord> MaterialPtr;

class MaterialTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  std::string root;

  void SetUp() override
  {
    char pattern[] = "/tmp/vt-material-table-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    services->setMaterialPaths({OdString(root.c_str())});
    db = services->createDatabase();
    db->initialize();
  }
  void TearDown() override
  {
    db = nullptr;
    const std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const char* name) const { return root + "/" + name; }
  std::string read(const std::string& file) const
  {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static OdSmartPtr<OdDgMaterialTableRecord> material(const char* name, double diffuse = 0.5)
  {
    OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
    m->setName(OdString(name));
    m->setDiffuseFactor(diffuse);
    return m;
  }
  OdDgMaterialTablePtr table() { return db->getMaterialTable(kDgOpenForWrite); }
  MaterialPtr open(const OdDgElementId& id)
  {
    return OdDgMaterialTableRecord::cast(id.openObject().get());
  }
  // A palette file holding the materials given (each with its diffuse
  // factor), written by a table of a scratch database.
  void writePalette(const char* name, std::initializer_list<std::pair<const char*, double>> materials)
  {
    OdDgDatabasePtr scratch = services->createDatabase();
    scratch->initialize();
    OdDgMaterialTablePtr t = scratch->getMaterialTable(kDgOpenForWrite);
    for (const auto& m : materials)
      t->add(material(m.first, m.second).get());
    t->writePalette(OdString(path(name).c_str()));
  }
  void assign(const char* material, const char* palette)
  {
    db->materialAssignments().paletteMaterials.emplace_back(OdString(material), OdString(path(palette).c_str()));
  }
};
} // namespace

TEST_F(MaterialTable, EntryIdsStartAtTwoAndANamesakeTakesTheOldPlace)
{
  OdDgMaterialTablePtr t = table();
  OdSmartPtr<OdDgMaterialTableRecord> brick = material("Brick", 0.1);
  t->add(brick.get());
  EXPECT_EQ(brick->getEntryId(), 2u);
  OdSmartPtr<OdDgMaterialTableRecord> wood = material("Wood");
  t->add(wood.get());
  EXPECT_EQ(wood->getEntryId(), 3u);
  const OdDgElementId brickId = brick->elementId();
  EXPECT_EQ(t->getAt(OdString("Brick")), brickId);

  // A new Brick takes the old one's id and entry id; the id opens it.
  OdSmartPtr<OdDgMaterialTableRecord> again = material("Brick", 0.9);
  t->add(again.get());
  EXPECT_EQ(again->elementId(), brickId);
  EXPECT_EQ(again->getEntryId(), 2u);
  EXPECT_EQ(t->getAt(OdString("Brick")), brickId);
  EXPECT_EQ(t->getRecordCount(), 2u);
  MaterialPtr opened = open(brickId);
  ASSERT_FALSE(opened.isNull());
  EXPECT_EQ(opened.get(), again.get());
  EXPECT_DOUBLE_EQ(opened->getDiffuseFactor(), 0.9);
  EXPECT_NE(brick->elementId(), brickId);

  // An erased namesake gives way too and comes back as the new record.
  OdSmartPtr<OdDgMaterialTableRecord> stone = material("Stone");
  t->add(stone.get());
  const OdDgElementId stoneId = stone->elementId();
  const OdUInt32 stoneEntry = stone->getEntryId();
  EXPECT_EQ(stoneEntry, 4u);
  db->eraseElement(stoneId);
  OdSmartPtr<OdDgMaterialTableRecord> stone2 = material("Stone", 0.3);
  t->add(stone2.get());
  EXPECT_EQ(stone2->elementId(), stoneId);
  EXPECT_FALSE(stoneId.isErased());
  EXPECT_EQ(stone2->getEntryId(), stoneEntry);

  // Only material records join, and a rename onto another name is refused.
  EXPECT_THROW(t->add(OdDgMaterialTable::createObject().get()), OdError);
  try
  {
    open(t->getAt(OdString("Wood")))->setName(OdString("Brick"));
    ADD_FAILURE() << "renamed onto an existing material";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eDuplicateRecordName);
  }
  EXPECT_FALSE(t->getAt(OdString("Wood")).isNull());
}

TEST_F(MaterialTable, AnErasedMaterialsEntryIdIsFreeForANewName)
{
  OdDgMaterialTablePtr t = table();
  OdSmartPtr<OdDgMaterialTableRecord> brick = material("Brick");
  OdSmartPtr<OdDgMaterialTableRecord> wood = material("Wood");
  OdSmartPtr<OdDgMaterialTableRecord> stone = material("Stone");
  t->add(brick.get());
  t->add(wood.get());
  t->add(stone.get());
  ASSERT_EQ(wood->getEntryId(), 3u);
  db->eraseElement(wood->elementId());

  // The first free id from 2 upward: Wood's 3, not the 5 above every id.
  OdSmartPtr<OdDgMaterialTableRecord> glass = material("Glass");
  t->add(glass.get());
  EXPECT_EQ(glass->getEntryId(), 3u);
  EXPECT_EQ(t->getAt(OdString("Glass")), glass->elementId());
  EXPECT_EQ(t->getAt(OdString("Stone")), stone->elementId());
  OdSmartPtr<OdDgMaterialTableRecord> metal = material("Metal");
  t->add(metal.get());
  EXPECT_EQ(metal->getEntryId(), 5u);
}

TEST_F(MaterialTable, PalettesAreReadOnceWhenANameIsFirstAskedFor)
{
  writePalette("a.pal", {{"Brick", 0.25}, {"Wood", 0.5}});
  writePalette("b.pal", {{"Brick", 0.75}});
  assign("Brick", "a.pal");
  assign("Wood", "a.pal");
  assign("Brick", "b.pal");
  assign("Ghost", "b.pal");
  OdDgMaterialTablePtr t = table();
  OdDgElementPtr palettes = db->getBuiltinTable(kDgSecondMaterialTable, kDgOpenForRead);
  ASSERT_TRUE(OdDgMaterialTable::cast(palettes.get())->isPaletteTable());
  EXPECT_FALSE(t->isPaletteTable());

  // A name no palette holds reads nothing.
  EXPECT_TRUE(t->getAt(OdString("Nothing")).isNull());
  EXPECT_EQ(OdDgMaterialTable::cast(palettes.get())->getRecordCount(), 0u);
  EXPECT_TRUE(db->materialAssignments().palettesRead.empty());

  // Brick is in both palettes: both are read, in list order, so the
  // second one's Brick is the one kept.
  const OdDgElementId brick = t->getAt(OdString("Brick"));
  ASSERT_FALSE(brick.isNull());
  EXPECT_DOUBLE_EQ(open(brick)->getDiffuseFactor(), 0.75);
  EXPECT_EQ(db->materialAssignments().palettesRead,
            (std::vector<OdString>{OdString(path("a.pal").c_str()), OdString(path("b.pal").c_str())}));
  OdDgMaterialTablePtr filled = OdDgMaterialTable::cast(db->getBuiltinTable(kDgSecondMaterialTable, kDgOpenForRead).get());
  EXPECT_EQ(filled->getRecordCount(), 2u);
  // Wood came with the first palette: found without reading again.
  std::remove(path("a.pal").c_str());
  EXPECT_FALSE(t->getAt(OdString("Wood")).isNull());
  // A name whose palette was read but does not hold it stays unknown.
  EXPECT_TRUE(t->getAt(OdString("Ghost")).isNull());
  EXPECT_EQ(db->materialAssignments().palettesRead.size(), 2u);
  // The file's table holds none of them.
  EXPECT_TRUE(t->baseGetAt(OdString("Brick")).isNull());
}

// Code that knows the table only as a table (a table pointer, the free
// look-up) gets the material rules all the same.
TEST_F(MaterialTable, ThePlainTableRoadsFollowTheMaterialRules)
{
  writePalette("a.pal", {{"Oak", 0.4}});
  assign("Oak", "a.pal");
  OdDgMaterialTablePtr held = table();
  OdDgTable* plain = held.get();
  const std::function<OdDgElementId(const char*)> roads[] = {
      [&](const char* name) { return held->getAt(OdString(name)); },
      [&](const char* name) { return plain->getAt(OdString(name)); },
      [&](const char* name) { return odDgTableGetAt(plain, OdString(name)); },
  };

  OdSmartPtr<OdDgMaterialTableRecord> brick = material("Brick", 0.1);
  plain->add(brick.get());
  EXPECT_EQ(brick->getEntryId(), 2u);
  const OdDgElementId brickId = brick->elementId();
  // A namesake added through the table pointer takes the old place.
  OdSmartPtr<OdDgMaterialTableRecord> again = material("Brick", 0.9);
  plain->add(again.get());
  EXPECT_EQ(again->elementId(), brickId);
  EXPECT_EQ(again->getEntryId(), 2u);
  EXPECT_EQ(plain->getRecordCount(), 1u);
  EXPECT_EQ(open(brickId).get(), again.get());
  // A table record of another kind does not join.
  try
  {
    plain->add(OdDgDictionaryTableRecord::createObject().get());
    ADD_FAILURE() << "a dictionary record joined the material table";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  EXPECT_EQ(plain->getRecordCount(), 1u);

  int road = 0;
  for (const auto& find : roads)
  {
    SCOPED_TRACE(road++);
    EXPECT_EQ(find("Brick"), brickId);
    // Oak is only in the palette: found there, read once.
    const OdDgElementId oak = find("Oak");
    ASSERT_FALSE(oak.isNull());
    EXPECT_NEAR(open(oak)->getDiffuseFactor(), 0.4, 1e-4);
    EXPECT_NE(oak.openObject()->ownerId(), held->elementId());
    EXPECT_TRUE(find("Nothing").isNull());
  }
  EXPECT_EQ(db->materialAssignments().palettesRead.size(), 1u);
  EXPECT_TRUE(plain->baseGetAt(OdString("Oak")).isNull());
}

TEST_F(MaterialTable, LoadPaletteTakesOnlyFilesOfThePaletteFoldersAndVersionLines)
{
  writePalette("good.pal", {{"Oak", 0.4}});
  {
    std::ofstream bad(path("bad.pal"), std::ios::binary);
    bad << "MS_PL--2\r\nmaterial Pine\r\nend\r\n";
  }
  {
    std::ofstream flat(path("flat.pal"), std::ios::binary);
    flat << "MS_PL--0\r\nmaterial Elm\r\ndiffuse 0.6\r\nend\r\n";
  }
  OdDgMaterialTablePtr t = table();
  struct Case
  {
    const char* file;
    const char* material;
    bool found;
  } cases[] = {{"good.pal", "Oak", true},   {"bad.pal", "Pine", false}, {"flat.pal", "Elm", true},
               {"missing.pal", "Oak", true}, {"../etc/passwd", "root", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    t->loadPalette(OdString(c.file));
    EXPECT_EQ(!t->baseGetAt(OdString(c.material)).isNull(), c.found);
  }
  EXPECT_EQ(t->getRecordCount(), 2u);
}

TEST_F(MaterialTable, AnExportedPaletteStartsWithItsVersionAndReadsBack)
{
  OdDgMaterialTablePtr t = table();
  t->add(material("Brick", 0.2).get());
  t->add(material("Wood", 0.8).get());
  OdDgElementId gone = t->getAt(OdString("Wood"));
  db->eraseElement(gone);
  t->add(material("Glass", 0.6).get());
  t->writePalette(OdString(path("out.pal").c_str()));
  const std::string bytes = read(path("out.pal"));
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("MS_PL--1\r\n\r\n"));

  // Erased records are left out; the names list finds the others.
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  stream->putBytes(bytes.data(), bytes.size());
  stream->rewind();
  std::vector<OdString> names;
  listPaletteMaterialNames(*stream, names);
  EXPECT_EQ(names, (std::vector<OdString>{OdString("Brick"), OdString("Glass")}));

  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgMaterialTablePtr back = other->getMaterialTable(kDgOpenForWrite);
  back->loadPalette(OdString("out.pal"));
  ASSERT_EQ(back->getRecordCount(), 2u);
  MaterialPtr glass = OdDgMaterialTableRecord::cast(back->getAt(OdString("Glass")).openObject().get());
  ASSERT_FALSE(glass.isNull());
  EXPECT_NEAR(glass->getDiffuseFactor(), 0.6, 1e-4);
  // Without a database nothing is written.
  OdDgMaterialTablePtr loose = OdDgMaterialTable::createObject();
  loose->writePalette(OdString(path("loose.pal").c_str()));
  EXPECT_NE(access(path("loose.pal").c_str(), F_OK), 0);
}

TEST(MaterialPaletteNames, EachMaterialWordUpToItsCarriageReturn)
{
  const struct
  {
    const char* text;
    std::vector<OdString> names;
  } cases[] = {
      {"material Brick\r\nmaterial Wood\r\n", {OdString("Brick"), OdString("Wood")}},
      {"material Brick\r\nmaterial Wood", {OdString("Brick")}},          // no CR after it ends the scan
      {"material\rmaterial Oak\r\n", {OdString("Oak")}},                 // a name of negative length is skipped
      {"material \r\n", {OdString()}},
      {"nothing here\r\n", {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(odDgReadPaletteMaterials(c.text), c.names);
  }
}

// The names are those of the whole palette, wherever the stream stands,
// added to what the list holds.
TEST(MaterialPaletteNames, TheWholeStreamIsListedWhereverItStands)
{
  const std::string text = "MS_PL--1\r\n\r\nmaterial Brick\r\nend\r\nmaterial Wood\r\nend\r\n";
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  stream->putBytes(text.data(), text.size());
  for (const OdUInt64 at : {OdUInt64(0), OdUInt64(14), OdUInt64(text.size())})
  {
    SCOPED_TRACE(at);
    stream->seek(static_cast<OdInt64>(at), OdDb::kSeekFromStart);
    std::vector<OdString> names{OdString("Kept")};
    listPaletteMaterialNames(*stream, names);
    EXPECT_EQ(names, (std::vector<OdString>{OdString("Kept"), OdString("Brick"), OdString("Wood")}));
  }
  OdMemoryStreamPtr empty = OdMemoryStream::create();
  std::vector<OdString> none;
  listPaletteMaterialNames(*empty, none);
  EXPECT_TRUE(none.empty());
}

// A line the reader does not return leaves nothing in `line`.
TEST(MaterialPaletteLines, ALineWithoutItsCarriageReturnLeavesTheLineEmpty)
{
  const struct
  {
    const char* text;
    bool read;
    const char* line;
  } cases[] = {{"abc", false, ""}, {"", false, ""}, {"x\r\n", true, "x"}, {"\r\n", true, ""}, {"y\r", true, "y"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    OdMemoryStreamPtr stream = OdMemoryStream::create();
    stream->putBytes(c.text, std::strlen(c.text));
    stream->rewind();
    OdString line("stale");
    EXPECT_EQ(OdDgMaterialPalette::readPaletteLine(*stream, line), c.read);
    EXPECT_EQ(line, OdString(c.line));
  }
}

// A palette the list names for a material is looked for as any palette
// name is: inside the palette folders, by its last part when it carries
// folders of another machine, never where an outside path points.
TEST_F(MaterialTable, PalettesForANameAreFoundByThePaletteSearch)
{
  writePalette("woods.pal", {{"Oak", 0.4}});
  char pattern[] = "/tmp/vt-material-outside-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string outside = std::string(pattern) + "/stones.pal";
  {
    std::ofstream out(outside, std::ios::binary);
    out << "MS_PL--1\r\n\r\nmaterial Slate\r\nend\r\n";
  }
  OdDgMaterialAssignments& store = db->materialAssignments();
  store.paletteMaterials.emplace_back(OdString("Oak"), OdString("C:\\Materials\\woods.pal"));
  store.paletteMaterials.emplace_back(OdString("Slate"), OdString(outside.c_str()));
  OdDgMaterialTablePtr t = table();
  const OdDgElementId oak = t->getAt(OdString("Oak"));
  ASSERT_FALSE(oak.isNull());
  EXPECT_NEAR(open(oak)->getDiffuseFactor(), 0.4, 1e-4);
  // The outside palette counts as read, and brought nothing.
  EXPECT_TRUE(t->getAt(OdString("Slate")).isNull());
  EXPECT_EQ(store.palettesRead, (std::vector<OdString>{OdString("C:\\Materials\\woods.pal"),
                                                       OdString(outside.c_str())}));
  const std::string command = std::string("rm -rf '") + pattern + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(MaterialTable, TheEnvironmentMapsKeepTheirSixNames)
{
  OdDgMaterialTablePtr t = table();
  OdDgMaterialEnvironmentMaps maps;
  maps.top = OdString("sky.jpg");
  maps.bottom = OdString("ground.jpg");
  maps.front = OdString("f.jpg");
  maps.back = OdString("b.jpg");
  maps.left = OdString("l.jpg");
  maps.right = OdString("r.jpg");
  t->setEnvironmentMaps(maps);
  EXPECT_EQ(t->getTop(), OdString("sky.jpg"));
  EXPECT_EQ(t->getRenderingParameter(OdDgMaterialTable::kRenderBottom), OdString("ground.jpg"));
  EXPECT_EQ(t->getRight(), OdString("r.jpg"));
  const OdDgMaterialEnvironmentMaps back = t->getEnvironmentMaps();
  EXPECT_EQ(back.front, OdString("f.jpg"));
  EXPECT_EQ(back.left, OdString("l.jpg"));
  EXPECT_EQ(back.back, OdString("b.jpg"));
  EXPECT_FALSE(t->hasEnvironment());
  t->setHasEnvironment(true);
  EXPECT_TRUE(t->getHasRenderingParameters());
}

TEST_F(MaterialTable, ANewTableKeepsTwentyEightZeroBytesOfItsOwn)
{
  OdDgElementPtr made = odDgCreateTable(18);
  OdDgMaterialTablePtr t = OdDgMaterialTable::cast(made.get());
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t->getRawData(), OdDgByteArray(28, 0));
}

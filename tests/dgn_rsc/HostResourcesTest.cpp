// The DGN host services' resource settings: fast font, main and additional
// resource files, and how databases made by the services bring the
// process-wide font map, RSC line-style map and palette in line with them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tables/DgColorTable.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "rsc/DgLineStyleRscMap.h"
#include "module/DgModule.h"
#include "rsc/DgFontTable.h"
#include "rsc/DgRscFontMap.h"
#include "OdError.h"
#include "OdRxSystemServices.h"
#include "RscFixtures.h"
#include "rsc/RscFont.h"
#include "RscLineStyleFixtures.h"

using namespace rsctest;

namespace
{
// Services whose file search knows only the files a test gives them.
class MappedHost : public OdDgHostAppServices
{
public:
  std::map<OdString, OdString> files;
  // Found by the general search (no hint) only, not by the font search.
  std::map<OdString, OdString> generalOnly;
  OdString findFile(const OdString& name, const OdDgDatabase* = nullptr, FindFileHint hint = kDefault) const override
  {
    auto it = files.find(name);
    if (it != files.end())
      return it->second;
    if (hint == kDefault && generalOnly.count(name))
      return generalOnly.at(name);
    // A path found before is found as it is, as a search finds a file
    // named by its path.
    for (const auto* found : {&files, &generalOnly})
      for (const auto& entry : *found)
        if (entry.second == name)
          return name;
    return OdString();
  }
};

FontFixture font(std::uint32_t number, const std::string& name, std::uint32_t index = 0)
{
  FontFixture f;
  f.number = number;
  f.name = name;
  f.index = index;
  f.emSize = 10;
  f.cellHeight = 10;
  f.chars = {{65, 10, {1, 2, 0, 0, 5, 5}}};
  return f;
}

std::vector<std::uint8_t> styleFile(const std::string& name)
{
  return buildLineStyleFile({
    {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}})}}},
    {kLsNM, {{1, nameTable({{kLsLC, 50, name}})}}},
  });
}

class HostResources : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odDgInitRscFontClass();
    OdDgRscFontMap::releaseInstance();
    odDgReleaseRscLineStyleMap();
    host = OdSmartPtr<MappedHost>(new OdRxObjectImpl<MappedHost>(), kOdRxAttach);
  }
  void TearDown() override
  {
    host = nullptr;
    OdDgRscFontMap::releaseInstance();
    odDgReleaseRscLineStyleMap();
    odDgClearRscFonts();
    odDgClearRegisteredFontNames();
    odDgUninitRscFontClass();
    // The palette of a later test is the built-in one again.
    OdSmartPtr<OdDgHostAppServices> plain(new OdRxObjectImpl<OdDgHostAppServices>(), kOdRxAttach);
    odDgLoadColorPalette(plain.get());
  }
  OdDgModuleScope module;
  OdSmartPtr<MappedHost> host;
};
} // namespace

TEST_F(HostResources, SettingsStartAtTheirDefaultsAndListGettersAppend)
{
  EXPECT_EQ(host->getFastFont(), OdString("CHAR_FAST_FONT"));
  EXPECT_EQ(host->getResourceFileName(), OdString("ustation.rsc"));
  EXPECT_EQ(host->getDefaultRuleLines(), 10);
  EXPECT_TRUE(host->getFontMapName().isEmpty());
  EXPECT_TRUE(host->getNameSetting().isEmpty());
  std::vector<OdString> list;
  host->getResourceFiles(list);
  host->getPathList2(list);
  host->getPathList5(list);
  EXPECT_TRUE(list.empty());

  host->setResourceFiles({OdString("a.rsc"), OdString("b.rsc")});
  host->setPathList3({OdString("/p")});
  std::vector<OdString> out{OdString("kept")};
  host->getResourceFiles(out);
  host->getResourceFiles(out);
  EXPECT_EQ(out, (std::vector<OdString>{OdString("kept"), OdString("a.rsc"), OdString("b.rsc"), OdString("a.rsc"),
                                        OdString("b.rsc")}));
  // A setter replaces the whole list.
  host->setResourceFiles({OdString("c.rsc")});
  out.clear();
  host->getResourceFiles(out);
  EXPECT_EQ(out, std::vector<OdString>{OdString("c.rsc")});
  out.clear();
  host->getPathList3(out);
  host->getPathList4(out);
  EXPECT_EQ(out, std::vector<OdString>{OdString("/p")});
  // The font and material search lists append as well.
  host->setFontPaths({OdString("/fonts")});
  host->setMaterialPaths({OdString("/materials")});
  out.assign(1, OdString("kept"));
  host->getFontPaths(out);
  host->getFontPaths(out);
  host->getMaterialPaths(out);
  host->getMaterialPaths(out);
  EXPECT_EQ(out, (std::vector<OdString>{OdString("kept"), OdString("/fonts"), OdString("/fonts"), OdString("/materials"),
                                        OdString("/materials")}));

  // The fast font answers for every font that is not found.
  EXPECT_EQ(host->getSubstituteFont(OdString("ANY"), 1), OdString("CHAR_FAST_FONT"));
  host->setFastFont(OdString("MYFAST"));
  EXPECT_EQ(host->getAlternateFontName(), OdString("MYFAST"));
  EXPECT_EQ(host->getSubstituteFont(OdString("ANY"), 0), OdString("MYFAST"));
  host->setDefaultRuleLines(4);
  EXPECT_EQ(host->getSurfaceGridLines(), 4);
}

TEST_F(HostResources, MessagesOfTheLibraryCodes)
{
  EXPECT_EQ(host->formatMessage(901, OdString("out.dgn")), OdString("Saving to out.dgn ... "));
  EXPECT_EQ(host->formatMessage(902), OdString("Auditing..."));
  EXPECT_EQ(host->formatMessage(903), OdString("Loading DGN file..."));
  EXPECT_EQ(host->formatMessage(904), OdString("Unknown message (code: 904)"));
  EXPECT_EQ(host->formatMessage(12345), OdString("Unknown message (code: 12345)"));
  EXPECT_EQ(host->formatMessage(eOutOfMemory), odrxSystemServices()->formatMessage(eOutOfMemory));
}

TEST_F(HostResources, NewDatabasesLoadTheFontsTheServicesName)
{
  TempFile main("host_res_main.rsc", buildFontFile({font(5, "FIVE"), font(7, "SEVEN", 1)}));
  TempFile extra("host_res_extra.rsc", buildFontFile({font(9, "NINE")}));
  host->files[OdString("ustation.rsc")] = main.od();
  host->files[OdString("extra.rsc")] = extra.od();
  host->setFastFont(OdString("QUICK"));

  ASSERT_TRUE(OdDgRscFontMap::isAbsent());
  OdDgDatabasePtr db = host->createDatabase();
  EXPECT_TRUE(OdDgRscFontMap::hasFileFonts());
  EXPECT_EQ(OdDgRscFontMap::getFontName(5), OdString("FIVE"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(7), OdString("SEVEN"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(127), OdString("QUICK"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(9), OdString());

  // A map that holds fonts of a file keeps them: a file named later takes
  // effect only once the map has been dropped.
  host->setResourceFiles({OdString("extra.rsc")});
  OdDgDatabasePtr second = host->createDatabase();
  EXPECT_EQ(OdDgRscFontMap::getFontName(9), OdString());
  EXPECT_EQ(OdDgRscFontMap::getFontName(5), OdString("FIVE"));

  // The reset drops the map and loads the host's files again.
  OdDgRscFontMap::setFontName(5, OdString("CHANGED"));
  host->resetResourceFonts();
  EXPECT_EQ(OdDgRscFontMap::getFontName(5), OdString("FIVE"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(9), OdString("NINE"));

  // Dropped for a map of the fast font alone, the files wait for the next
  // database; one made after it finds them all read and loads nothing.
  host->releaseResourceFonts();
  EXPECT_FALSE(OdDgRscFontMap::hasFileFonts());
  EXPECT_EQ(OdDgRscFontMap::getFontName(127), OdString("QUICK"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(5), OdString());
  OdDgDatabasePtr third = host->createDatabase();
  EXPECT_EQ(OdDgRscFontMap::getFontName(5), OdString("FIVE"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(9), OdString("NINE"));
  OdDgRscFontMap::setFontName(9, OdString("KEPT"));
  OdDgDatabasePtr fourth = host->createDatabase();
  EXPECT_EQ(OdDgRscFontMap::getFontName(9), OdString("KEPT"));
}

TEST_F(HostResources, WithoutReadableFilesOnlyTheFastFontIsThere)
{
  OdDgDatabasePtr db = host->createDatabase();
  EXPECT_FALSE(OdDgRscFontMap::isAbsent());
  EXPECT_FALSE(OdDgRscFontMap::hasFileFonts());
  EXPECT_EQ(OdDgRscFontMap::getFontName(127), OdString("CHAR_FAST_FONT"));
  // No resource files named: no line-style map is made.
  EXPECT_FALSE(odDgRscLineStyleMapExists());
  // A file that is not there is not added.
  EXPECT_FALSE(host->addResourceFontFile(OdString("nowhere.rsc")));
  EXPECT_FALSE(host->addLineStyleFile(OdString("nowhere.rsc")));
}

TEST_F(HostResources, AddedFontFilesJoinTheMap)
{
  TempFile more("host_res_more.rsc", buildFontFile({font(11, "ELEVEN")}));
  host->files[OdString("more.rsc")] = more.od();
  OdDgDatabasePtr db = host->createDatabase();
  EXPECT_TRUE(host->addResourceFontFile(OdString("more.rsc")));
  EXPECT_EQ(OdDgRscFontMap::getFontName(11), OdString("ELEVEN"));
}

// The file the general search finds is the one read, even where the font
// search would not find its name.
TEST_F(HostResources, AnAddedFontFileIsReadFromThePathTheSearchFound)
{
  TempFile more("host_res_general.rsc", buildFontFile({font(12, "TWELVE")}));
  host->generalOnly[OdString("general.rsc")] = more.od();
  OdDgDatabasePtr db = host->createDatabase();
  EXPECT_TRUE(host->addResourceFontFile(OdString("general.rsc")));
  EXPECT_EQ(OdDgRscFontMap::getFontName(12), OdString("TWELVE"));
}

TEST_F(HostResources, LineStylesComeFromTheAdditionalResourceFiles)
{
  TempFile styles("host_res_styles.rsc", styleFile("Rail"));
  TempFile more("host_res_more_styles.rsc", styleFile("Track"));
  TempFile empty("host_res_no_styles.rsc", buildFontFile({font(3, "THREE")}));
  host->files[OdString("styles.rsc")] = styles.od();
  host->files[OdString("more.rsc")] = more.od();
  host->files[OdString("fonts.rsc")] = empty.od();
  host->setResourceFiles({OdString("styles.rsc")});

  OdDgDatabasePtr db = host->createDatabase();
  ASSERT_TRUE(odDgRscLineStyleMapExists());
  EXPECT_FALSE(odDgGetRscLineStyleDefinition(OdString("Rail")).isNull());
  EXPECT_TRUE(odDgGetRscLineStyleDefinition(OdString("Track")).isNull());

  EXPECT_TRUE(host->addLineStyleFile(OdString("more.rsc")));
  EXPECT_FALSE(odDgGetRscLineStyleDefinition(OdString("Track")).isNull());
  // A file without line styles adds nothing.
  EXPECT_FALSE(host->addLineStyleFile(OdString("fonts.rsc")));

  // Reloading rebuilds the map from the host's own files only.
  host->reloadLineStyleResources();
  EXPECT_FALSE(odDgGetRscLineStyleDefinition(OdString("Rail")).isNull());
  EXPECT_TRUE(odDgGetRscLineStyleDefinition(OdString("Track")).isNull());
  host->releaseLineStyleResources();
  EXPECT_FALSE(odDgRscLineStyleMapExists());
}

TEST_F(HostResources, NewDatabasesTakeThePaletteFile)
{
  const OdDgPalette builtin = odDgDefaultPalette();
  std::vector<std::uint8_t> triples(768);
  for (std::size_t i = 0; i < triples.size(); ++i)
    triples[i] = static_cast<std::uint8_t>(i % 253);
  TempFile palette("host_res_palette.tbl", triples);
  host->files[OdString("colors.tbl")] = palette.od();
  host->setColorTableFile(OdString("colors.tbl"));
  OdDgDatabasePtr db = host->createDatabase();
  const OdDgPalette loaded = odDgDefaultPalette();
  EXPECT_NE(loaded, builtin);
  // The first triple is the background colour 255.
  EXPECT_EQ(loaded[255], 0x020100u);
  host->setColorTableFile(OdString());
  OdDgDatabasePtr again = host->createDatabase();
  EXPECT_EQ(odDgDefaultPalette(), builtin);
}

TEST_F(HostResources, ContentsModesAndReadingThroughTheServices)
{
  OdDgDatabasePtr empty = host->createDatabase(0);
  OdDgDatabasePtr filled = host->createDatabase(1);
  EXPECT_TRUE(empty->getActiveModelId().isNull());
  EXPECT_FALSE(filled->getActiveModelId().isNull());

  // A file that is not there: the error comes through, no database.
  EXPECT_THROW(host->readFile(OdString("/no/such/file.dgn")), OdError);
  OdDgByteArray bitmap;
  EXPECT_FALSE(host->loadThumbnail(OdString("/no/such/file.dgn"), bitmap));
  // Reading the thumbnail alone reports the missing file as an error.
  EXPECT_THROW(host->readThumbnail(OdString("/no/such/file.dgn"), bitmap), OdError);

  // What the services read takes its threading mode from the option word.
  const std::string out = std::string(::testing::TempDir()) + "host_res_saved.dgn";
  filled->writeFile(OdString(out.c_str()));
  for (OdUInt16 options : {OdUInt16(0), OdUInt16(1)})
  {
    host->setOptionFlags(options);
    OdDgDatabasePtr back = host->readFile(OdString(out.c_str()));
    EXPECT_EQ(back->getMultithreadingMode(), options ? 1 : 0);
    EXPECT_EQ(back->numModels(), filled->numModels());
  }
  // The thumbnail written into the file is what reading it gives.
  EXPECT_FALSE(host->readThumbnail(OdString(out.c_str()), bitmap));
  const OdDgByteArray picture{40, 0, 0, 0, 1, 2, 3};
  ASSERT_TRUE(host->writeThumbnail(OdString(out.c_str()), picture));
  ASSERT_TRUE(host->readThumbnail(OdString(out.c_str()), bitmap));
  EXPECT_EQ(bitmap, picture);
  OdDgByteArray loaded;
  ASSERT_TRUE(host->loadThumbnail(OdString(out.c_str()), loaded));
  EXPECT_EQ(loaded, picture);
  std::remove(out.c_str());
}

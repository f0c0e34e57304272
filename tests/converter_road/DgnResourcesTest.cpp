// A DGN input takes the RSC files of the font folder as its resource fonts
// and line styles, as the import is told to.
#include "RoadRig.h"

#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "rsc/DgLineStyleRscMap.h"
#include "rsc/DgRscFontMap.h"
#include "DgnServices.h"
#include "OdRxObjectImpl.h"

namespace
{
using roadtest::Road;

rsctest::FontFixture font(std::uint32_t number, const std::string& name)
{
  rsctest::FontFixture f;
  f.number = number;
  f.name = name;
  f.emSize = 10;
  f.cellHeight = 10;
  f.chars = {{65, 10, {1, 2, 0, 0, 5, 5}}};
  return f;
}

std::vector<std::uint8_t> styleFile(const std::string& name)
{
  using namespace rsctest;
  return buildLineStyleFile({
      {kLsLC, {{50, lineCode({{1.0, true}, {0.5, false}})}}},
      {kLsNM, {{1, nameTable({{kLsLC, 50, name}})}}},
  });
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

class DgnResources : public Road
{
protected:
  void SetUp() override
  {
    Road::SetUp();
    OdDgRscFontMap::releaseInstance();
    odDgReleaseRscLineStyleMap();
  }
  void TearDown() override
  {
    OdDgRscFontMap::releaseInstance();
    odDgReleaseRscLineStyleMap();
    Road::TearDown();
  }
};

TEST_F(DgnResources, TheFontFoldersRscFilesAreTheDrawingsFontsAndLineStyles)
{
  const std::string fonts = path("fonts");
  fs::create_directories(fonts);
  writeFile(fonts + "/symbols.rsc", rsctest::buildFontFile({font(41, "ROADSIGN")}));
  writeFile(fonts + "/styles.RSC", styleFile("Kerbline"));
  // Not a resource file by its name: never read.
  writeFile(fonts + "/other.dat", rsctest::buildFontFile({font(42, "IGNORED")}));
  std::ofstream(path("site.dgn")) << "dgn";

  const Outcome o = convert(path("site.dgn"), path("site.svg"), 1016,
                            [&](CDrawingConverter& c) { c.SetFontPath(utf8ToOdString(fonts)); });
  // The file is no DGN file: the import prepares its services, then its
  // read fails the run.
  EXPECT_EQ(o.read, -1) << o.log;
  EXPECT_NE(o.log.find("Unknown error"), std::string::npos) << o.log;
  EXPECT_EQ(OdDgRscFontMap::getFontName(41), OdString("ROADSIGN"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(42), OdString());
  ASSERT_TRUE(odDgRscLineStyleMapExists());
  EXPECT_FALSE(odDgGetRscLineStyleDefinition(OdString("Kerbline")).isNull());
}

TEST_F(DgnResources, AFontFolderWithoutRscFilesLeavesNoStylesAndOnlyTheFastFont)
{
  // What an earlier drawing left is not carried into the next one.
  OdDgRscFontMap::setFontName(41, OdString("STALE"));
  const std::string fonts = path("empty");
  fs::create_directories(fonts);
  std::ofstream(path("site.dgn")) << "dgn";
  const Outcome o = convert(path("site.dgn"), path("site.svg"), 1016,
                            [&](CDrawingConverter& c) { c.SetFontPath(utf8ToOdString(fonts)); });
  // The file is no DGN file: the import prepares its services, then its
  // read fails the run.
  EXPECT_EQ(o.read, -1) << o.log;
  EXPECT_NE(o.log.find("Unknown error"), std::string::npos) << o.log;
  EXPECT_FALSE(OdDgRscFontMap::hasFileFonts());
  EXPECT_EQ(OdDgRscFontMap::getFontName(41), OdString());
  EXPECT_EQ(OdDgRscFontMap::getFontName(127), OdString("CHAR_FAST_FONT"));
  EXPECT_FALSE(odDgRscLineStyleMapExists());
}

TEST_F(DgnResources, TheImportsPreparationDropsTheFontMapAndTheDatabasesMadeFillItOnce)
{
  // What an earlier drawing left is dropped; the first database made over
  // the prepared services (here the line styles' own) reads the files
  // named, and later ones read nothing more, even for another list.
  OdDgModuleScope library;
  OdDgRscFontMap::setFontName(41, OdString("STALE"));
  const std::string file = path("signs.rsc");
  writeFile(file, rsctest::buildFontFile({font(41, "ROADSIGN")}));
  const std::string other = path("other.rsc");
  writeFile(other, rsctest::buildFontFile({font(42, "OTHER")}));
  // Services that find a file under its own path.
  struct Finding : OdDgHostAppServices
  {
    OdString findFile(const OdString& name, const OdDgDatabase*, FindFileHint) const override
    {
      return fs::exists(name.toStdWString()) ? name : OdString();
    }
  };
  OdSmartPtr<OdDgHostAppServices> services(new OdRxObjectImpl<Finding>(), kOdRxAttach);
  prepareDgnServicesForRead(*services, {utf8ToOdString(file)}, OdString("QUICK"), false);
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_TRUE(OdDgRscFontMap::hasFileFonts());
  EXPECT_EQ(OdDgRscFontMap::getFontName(41), OdString("ROADSIGN"));
  EXPECT_EQ(OdDgRscFontMap::getFontName(127), OdString("QUICK"));
  services->setResourceFiles({utf8ToOdString(other)});
  OdDgDatabasePtr next = services->createDatabase();
  EXPECT_EQ(OdDgRscFontMap::getFontName(42), OdString());
  EXPECT_EQ(OdDgRscFontMap::getFontName(41), OdString("ROADSIGN"));
}

TEST_F(DgnResources, TheImportsPreparationSetsOnlyWhatItIsGiven)
{
  struct Case
  {
    const char* what;
    std::vector<OdString> files;
    OdString fastFont;
    bool showNewLevels;
    std::vector<OdString> expectedFiles;
    OdString expectedFastFont;
  } cases[] = {
      {"nothing given keeps the lists", {}, OdString(), false, {OdString("kept.rsc")}, OdString("CHAR_FAST_FONT")},
      {"files and font given", {OdString("a.rsc"), OdString("b.rsc")}, OdString("QUICK"), true,
       {OdString("a.rsc"), OdString("b.rsc")}, OdString("QUICK")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgHostAppServices> services(new OdRxObjectImpl<OdDgHostAppServices>(), kOdRxAttach);
    services->setResourceFiles({OdString("kept.rsc")});
    services->setLevelDisplayDefault(!c.showNewLevels);
    prepareDgnServicesForRead(*services, c.files, c.fastFont, c.showNewLevels);
    std::vector<OdString> files;
    services->getResourceFiles(files);
    EXPECT_EQ(files, c.expectedFiles);
    EXPECT_EQ(services->getFastFont(), c.expectedFastFont);
    EXPECT_EQ(services->getFlagSetting7(), c.showNewLevels);
    // The fonts are loaded afresh: the fast font is in the map.
    EXPECT_EQ(OdDgRscFontMap::getFontName(127), c.expectedFastFont);
  }
}
} // namespace

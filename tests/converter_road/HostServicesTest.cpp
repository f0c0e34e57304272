// Where the host services look for files: the lists, the joining of names,
// and lookups that never leave the drawing's folder and the given folders.
#include <sys/stat.h>
#include <unistd.h>

#include <FreeImage.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "DrawingConverter.h"
#include "HostServices.h"
#include "OdDbFontServices.h"
#include "OdRxDictionary.h"
#include "RasterImages.h"
#include "RoadRig.h"

namespace
{
using roadtest::Road;

TEST(RoadServices, JoiningNamesToFolders)
{
  const struct
  {
    const char* folder;
    const char* name;
    const char* expect;
  } cases[] = {
    {"/a/b/", "../ref.dwg", "/a/ref.dwg"}, {"/a/b/", "./ref.dwg", "/a/b/ref.dwg"}, {"", "ref.dwg", "ref.dwg"},
    {"/a/b", "ref.dwg", "/a/b/ref.dwg"},    {"/a/b/", "/ref.dwg", "/a/b/ref.dwg"}, {"/a/b/", "", "/a/b/"},
  };
  for (const auto& k : cases)
  {
    OdString folder(k.folder);
    joinPath(folder, OdString(k.name));
    EXPECT_EQ(odStringToUtf8(folder), k.expect) << k.folder << " + " << k.name;
  }
}

TEST(RoadServices, ListsTakeEachFolderOnceWithItsSeparator)
{
  MyServices s;
  s.setXRefPaths(OdString("p1;;p2;"));
  ASSERT_EQ(s.xrefPaths().size(), 2u);
  EXPECT_EQ(odStringToUtf8(s.xrefPaths()[0]), "p1/");
  EXPECT_EQ(odStringToUtf8(s.xrefPaths()[1]), "p2/");
  s.addFontPath(OdString("fonts"));
  s.addFontPath(OdString("fonts"));
  ASSERT_EQ(s.fontPaths().size(), 1u);
  EXPECT_EQ(odStringToUtf8(s.fontPaths()[0]), "fonts/");
  // A folder ending with a backslash keeps it as a reference folder; as a font
  // folder it gets "/" as well.
  const struct
  {
    const char* folder;
    const char* xref;
    const char* font;
  } separators[] = {
    {"a/", "a/", "a/"},
    {"b\\", "b\\", "b\\/"},
    {"c", "c/", "c/"},
  };
  for (const auto& c : separators)
  {
    SCOPED_TRACE(c.folder);
    MyServices t;
    t.addXRefPath(OdString(c.folder));
    t.addFontPath(OdString(c.folder));
    ASSERT_EQ(t.xrefPaths().size(), 1u);
    ASSERT_EQ(t.fontPaths().size(), 1u);
    EXPECT_EQ(odStringToUtf8(t.xrefPaths()[0]), c.xref);
    EXPECT_EQ(odStringToUtf8(t.fontPaths()[0]), c.font);
  }
}

// The default reference folders: the folder parts of the input folder and
// of the working directory, then the first folder, when relative, resolved
// against both.
TEST(RoadServices, DefaultReferenceFoldersFollowTheFirstFolder)
{
  const struct
  {
    const char* xpath;
    const char* working;
    const char* input;
    std::vector<std::string> expect;
  } cases[] = {
    {"refs", "/home/work", "/data/in/", {"refs/", "/data/in/", "/home/", "/data/in/refs/", "/home/work/refs/"}},
    {"refs", "/work", "/data/in/", {"refs/", "/data/in/", "/data/in/refs/"}},
    {"", "/home/work", "/data/in/", {"/data/in/", "/home/"}},
    {"../common", "/home/work", "/data/in/", {"../common/", "/data/in/", "/home/", "/data/common/"}},
    {"./sub", "/home/work", "/data/in/", {"./sub/", "/data/in/", "/home/", "/data/in/sub/", "/home/sub/"}},
    {"/abs/refs", "/home/work", "/data/in/", {"/abs/refs/", "/data/in/", "/home/"}},
    {"", "/home/work", "a.dwg", {"/home/"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.xpath) + " | " + c.working + " | " + c.input);
    MyServices s;
    if (*c.xpath)
      s.setXRefPaths(OdString(c.xpath));
    s.addDefaultXRefPaths(OdString(c.working), OdString(c.input));
    std::vector<std::string> got;
    for (const OdString& f : s.xrefPaths())
      got.push_back(odStringToUtf8(f));
    EXPECT_EQ(got, c.expect);
  }
}

TEST_F(Road, LookupsStayInsideTheirFolders)
{
  fs::create_directories(path("drawing/refs"));
  fs::create_directories(path("fonts"));
  fs::create_directories(path("secret"));
  std::ofstream(path("drawing/ref.dwg")) << "r";
  std::ofstream(path("drawing/refs/deep.png")) << "p";
  std::ofstream(path("fonts/romans.shx")) << "f";
  std::ofstream(path("secret/key.dwg")) << "s";
  fs::create_symlink(path("secret/key.dwg"), path("drawing/link.dwg"));
  MyServices s;
  s.setDrawingFolder(utf8ToOdString(path("drawing")));
  s.setFontPaths(utf8ToOdString(path("fonts")));
  const auto find = [&](const std::string& name, OdDbBaseHostAppServices::FindFileHint hint) {
    return odStringToUtf8(s.findFile(utf8ToOdString(name), nullptr, hint));
  };
  const std::string real = fs::canonical(folder).string();
  const struct
  {
    const char* what;
    std::string name;
    OdDbBaseHostAppServices::FindFileHint hint;
    std::string expect;
  } cases[] = {
    {"reference beside the drawing", "ref.dwg", OdDbBaseHostAppServices::kDefault, real + "/drawing/ref.dwg"},
    {"Windows folder of the author", "C:\\plans\\ref.dwg", OdDbBaseHostAppServices::kDefault,
     real + "/drawing/ref.dwg"},
    {"sub folder of the drawing", "refs/deep.png", OdDbBaseHostAppServices::kDefault,
     real + "/drawing/refs/deep.png"},
    {"font without extension", "romans", OdDbBaseHostAppServices::kCompiledShapeFile, real + "/fonts/romans.shx"},
    {"double extension", "romans.shx.shx", OdDbBaseHostAppServices::kDefault, real + "/fonts/romans.shx"},
    {"a bare extension", ".SHX", OdDbBaseHostAppServices::kDefault, ""},
    {"climbing out with ..", "../secret/key.dwg", OdDbBaseHostAppServices::kDefault, ""},
    {"absolute path elsewhere", path("secret/key.dwg"), OdDbBaseHostAppServices::kDefault, ""},
    {"link leading out", "link.dwg", OdDbBaseHostAppServices::kDefault, ""},
    {"missing", "nothere.dwg", OdDbBaseHostAppServices::kDefault, ""},
  };
  for (const auto& k : cases)
    EXPECT_EQ(find(k.name, k.hint), k.expect) << k.what;
  // With the repository switch the folder a drawing names is never used.
  s.setRepoMode(true);
  EXPECT_EQ(find(path("drawing/refs/deep.png"), OdDbBaseHostAppServices::kDefault), "");
  EXPECT_EQ(find("/anywhere/ref.dwg", OdDbBaseHostAppServices::kDefault), real + "/drawing/ref.dwg");
}

// A name is asked for once per text of a drawing, so answers are remembered;
// a remembered answer never outlives its file, its folders or a link put in
// its place, and a name not found is searched for again (the import writes
// fonts as it goes).
TEST_F(Road, RememberedAnswersFollowTheFileSystem)
{
  fs::create_directories(path("drawing"));
  fs::create_directories(path("fontsA"));
  fs::create_directories(path("fontsB"));
  fs::create_directories(path("secret"));
  std::ofstream(path("secret/romans.shx")) << "s";
  MyServices s;
  s.setDrawingFolder(utf8ToOdString(path("drawing")));
  s.setFontPaths(utf8ToOdString(path("fontsA")));
  const auto find = [&](const char* name) {
    return odStringToUtf8(s.findFile(OdString(name), nullptr, OdDbBaseHostAppServices::kCompiledShapeFile));
  };
  const std::string real = fs::canonical(folder).string();
  EXPECT_EQ(find("romans"), "");
  std::ofstream(path("fontsA/romans.shx")) << "f";
  EXPECT_EQ(find("romans"), real + "/fontsA/romans.shx") << "a name not found is searched again";
  EXPECT_EQ(find("romans"), real + "/fontsA/romans.shx");
  fs::remove(path("fontsA/romans.shx"));
  EXPECT_EQ(find("romans"), "") << "the file went";
  std::ofstream(path("fontsA/romans.shx")) << "f";
  EXPECT_EQ(find("romans"), real + "/fontsA/romans.shx");
  fs::remove(path("fontsA/romans.shx"));
  fs::create_symlink(path("secret/romans.shx"), path("fontsA/romans.shx"));
  EXPECT_EQ(find("romans"), "") << "a link leading out took the file's place";
  fs::remove(path("fontsA/romans.shx"));
  std::ofstream(path("fontsA/romans.shx")) << "f";
  std::ofstream(path("fontsB/romans.shx")) << "g";
  EXPECT_EQ(find("romans"), real + "/fontsA/romans.shx");
  s.setFontPaths(utf8ToOdString(path("fontsB")));
  EXPECT_EQ(find("romans"), real + "/fontsB/romans.shx") << "the folders changed";
}

// A relative name, and a relative search folder, are found from the working
// folder: a remembered answer is handed out only from the working folder it
// was found from.
TEST_F(Road, RememberedAnswersHoldForTheWorkingFolderTheyWereFoundFrom)
{
  for (const char* sub : {"one/refs", "two/refs"})
    fs::create_directories(path(sub));
  for (const char* file : {"one/bare.dwg", "two/bare.dwg", "one/refs/plan.dwg", "two/refs/plan.dwg"})
    std::ofstream(path(file)) << "x";
  const std::string real = fs::canonical(folder).string();
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  MyServices s;
  // Both working folders are search roots; "refs" is a folder relative to
  // whichever is current.
  s.setXRefPaths(utf8ToOdString("refs;" + path("one") + ";" + path("two")));
  const auto findFrom = [&](const char* working, const char* name) {
    EXPECT_EQ(::chdir(path(working).c_str()), 0);
    return odStringToUtf8(s.findFile(OdString(name)));
  };
  EXPECT_EQ(findFrom("one", "bare.dwg"), real + "/one/bare.dwg");
  EXPECT_EQ(findFrom("two", "bare.dwg"), real + "/two/bare.dwg") << "a bare name from another working folder";
  EXPECT_EQ(findFrom("one", "bare.dwg"), real + "/one/bare.dwg");
  EXPECT_EQ(findFrom("one", "C:\\old\\plan.dwg"), real + "/one/refs/plan.dwg");
  EXPECT_EQ(findFrom("two", "C:\\old\\plan.dwg"), real + "/two/refs/plan.dwg")
      << "a relative search folder from another working folder";
  ASSERT_EQ(::chdir(saved), 0);
}

// The search never reads the database that asks: a name gives the same file
// to every database, and a remembered answer is the one a new search would
// give that database.
TEST_F(Road, EveryDatabaseGetsTheAnswerOfItsOwnSearch)
{
  for (const char* sub : {"a", "b", "drawing"})
    fs::create_directories(path(sub));
  // A font beside each database and one beside the drawing being converted.
  for (const char* file : {"a/romans.shx", "b/romans.shx", "drawing/romans.shx"})
    std::ofstream(path(file)) << "f";
  MyServices s;
  s.setDrawingFolder(utf8ToOdString(path("drawing")));
  OdDbDatabasePtr databases[2];
  const char* names[2] = {"a/a.dxf", "b/b.dxf"};
  for (int i = 0; i < 2; ++i)
  {
    s.createDatabase()->writeFile(utf8ToOdString(path(names[i])), OdDb::kDxf, OdDb::kDHL_CURRENT);
    databases[i] = s.readFile(utf8ToOdString(path(names[i])));
    ASSERT_FALSE(databases[i].isNull());
    ASSERT_EQ(odStringToUtf8(databases[i]->getFilename()), path(names[i]));
  }
  const auto find = [](MyServices& services, OdDbDatabase* db) {
    return odStringToUtf8(services.findFile(OdString("romans"), db, OdDbBaseHostAppServices::kCompiledShapeFile));
  };
  const std::string beside = fs::canonical(path("drawing/romans.shx")).string();
  EXPECT_EQ(find(s, databases[0].get()), beside);
  EXPECT_EQ(find(s, databases[1].get()), beside);
  EXPECT_EQ(find(s, nullptr), beside);
  MyServices fresh;
  fresh.setDrawingFolder(utf8ToOdString(path("drawing")));
  EXPECT_EQ(find(fresh, databases[1].get()), find(s, databases[1].get()));
}

// Draws search from several threads while a folder may change: every answer
// is the file of one of the folder lists in force, and once the changes
// stop, the answers follow the last list.
TEST_F(Road, SearchesWhileTheFoldersChangeSeeOneListOrTheOther)
{
  fs::create_directories(path("fontsA"));
  fs::create_directories(path("fontsB"));
  std::ofstream(path("fontsA/romans.shx")) << "a";
  std::ofstream(path("fontsB/romans.shx")) << "b";
  const std::string inA = fs::canonical(path("fontsA/romans.shx")).string();
  const std::string inB = fs::canonical(path("fontsB/romans.shx")).string();
  MyServices s;
  s.setFontPaths(utf8ToOdString(path("fontsA")));
  std::atomic<bool> changing{true};
  std::atomic<int> strays{0}, answers{0};
  std::vector<std::thread> draws;
  for (int t = 0; t < 4; ++t)
    draws.emplace_back([&] {
      do
      {
        const std::string got =
            odStringToUtf8(s.findFile(OdString("romans"), nullptr, OdDbBaseHostAppServices::kCompiledShapeFile));
        if (got != inA && got != inB)
          ++strays;
        ++answers;
        (void)s.fontPaths().size();
        // Draws search now and then, not back to back: readers that always
        // overlap would keep the folders' writer out for good.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      } while (changing);
    });
  for (int i = 0; i < 200; ++i)
  {
    s.setFontPaths(utf8ToOdString(path(i % 2 ? "fontsA" : "fontsB")));
    s.addXRefPath(utf8ToOdString(path("ref" + std::to_string(i))));
    s.setDrawingFolder(utf8ToOdString(path(i % 2 ? "fontsB" : "fontsA")));
  }
  s.setFontPaths(utf8ToOdString(path("fontsB")));
  s.setDrawingFolder(OdString());
  changing = false;
  for (std::thread& t : draws)
    t.join();
  EXPECT_EQ(strays.load(), 0);
  EXPECT_GT(answers.load(), 0);
  EXPECT_EQ(odStringToUtf8(s.findFile(OdString("romans"), nullptr, OdDbBaseHostAppServices::kCompiledShapeFile)), inB);
}
} // namespace

namespace
{
// A relative name keeps its folders and is joined onto each reference and
// font folder, as its text says, but never reaches beyond every search
// folder; a "\U+" code in a file name is no folder; the bare name is tried
// in the working folder before the lists.
TEST_F(Road, RelativeNamesAreJoinedOntoTheSearchFolders)
{
  for (const char* sub : {"lib/plans/sub", "lib/common", "lib/fonts", "secret", "drawing", "work"})
    fs::create_directories(path(sub));
  for (const char* file : {"lib/common/t.dxf", "lib/plans/sub/deep.dwg", "lib/common/romans.shx", "secret/t.dxf",
                           "drawing/caf\\U+00E9.dwg", "work/bare.dwg"})
    std::ofstream(path(file)) << "x";
  const std::string real = fs::canonical(folder).string();
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(::chdir(path("work").c_str()), 0);
  const struct
  {
    const char* what;
    const char* xpath;
    bool repo;
    const char* name;
    OdDbBaseHostAppServices::FindFileHint hint;
    std::string expect;
  } cases[] = {
    {"up from a folder into another listed one", "lib/plans;lib", false, "../common/t.dxf",
     OdDbBaseHostAppServices::kDefault, real + "/lib/common/t.dxf"},
    {"the author's spelling", "lib/plans;lib", false, "..\\common\\t.dxf", OdDbBaseHostAppServices::kDefault,
     real + "/lib/common/t.dxf"},
    {"down into a folder's sub folder", "lib/plans", false, "./sub/deep.dwg", OdDbBaseHostAppServices::kDefault,
     real + "/lib/plans/sub/deep.dwg"},
    {"a font up and over", "lib/plans;lib", false, "../common/romans", OdDbBaseHostAppServices::kCompiledShapeFile,
     real + "/lib/common/romans.shx"},
    {"out of every listed folder", "lib/plans", false, "../common/t.dxf", OdDbBaseHostAppServices::kDefault, ""},
    {"far out of every listed folder", "lib/plans;lib", false, "../../secret/t.dxf",
     OdDbBaseHostAppServices::kDefault, ""},
    {"the repository ignores the folders", "lib/plans;lib", true, "../common/t.dxf",
     OdDbBaseHostAppServices::kDefault, ""},
    {"a \\U+ code in the file part", "", false, "C:\\plans\\caf\\U+00E9.dwg", OdDbBaseHostAppServices::kDefault,
     real + "/drawing/caf\\U+00E9.dwg"},
    {"the bare name in the working folder", "", true, "C:\\old\\bare.dwg", OdDbBaseHostAppServices::kDefault,
     real + "/work/bare.dwg"},
  };
  for (const auto& k : cases)
  {
    MyServices s;
    std::vector<std::string> items;
    split(items, k.xpath, ";");
    std::string xpath;
    for (const std::string& item : items)
      xpath += path(item) + ";";
    s.setXRefPaths(utf8ToOdString(xpath));
    s.setFontPaths(utf8ToOdString(path("lib/fonts") + ";" + path("work")));
    s.setDrawingFolder(utf8ToOdString(path("drawing")));
    s.setRepoMode(k.repo);
    EXPECT_EQ(odStringToUtf8(s.findFile(utf8ToOdString(k.name), nullptr, k.hint)), k.expect) << k.what;
  }
  ASSERT_EQ(::chdir(saved), 0);
}

// Fonts the system has installed are found by bare name after the font
// folders; a folder in the requested name never steers that search.
TEST_F(Road, InstalledFontsAreFoundByTheirBareName)
{
  MyServices services;
  OdDbFontServicesPtr fonts = OdDbFontServices::cast(odrxSysRegistry()->getAt(OdString(L"OdDbFontServices")).get());
  ASSERT_FALSE(fonts.isNull());
  const OdString installed = fonts->getFontFilePath(OdString("DejaVuSans.ttf"), &services);
  if (installed.isEmpty())
    GTEST_SKIP() << "no DejaVu font installed";
  const std::string expected = odStringToUtf8(installed);
  EXPECT_EQ(odStringToUtf8(services.findFile(OdString("DejaVuSans.ttf"))), expected);
  EXPECT_EQ(odStringToUtf8(services.findFile(OdString("DejaVuSans"), nullptr,
                                             OdDbBaseHostAppServices::kTrueTypeFontFile)),
            expected);
  EXPECT_EQ(odStringToUtf8(services.findFile(OdString("C:\\Windows\\Fonts\\DejaVuSans.ttf"))), expected);
  // A font in a given folder comes first.
  std::ofstream(path("DejaVuSans.ttf")) << "not really a font";
  services.setFontPaths(utf8ToOdString(folder));
  char real[4096];
  ASSERT_NE(::realpath(path("DejaVuSans.ttf").c_str(), real), nullptr);
  EXPECT_EQ(odStringToUtf8(services.findFile(OdString("DejaVuSans.ttf"))), std::string(real));
  // SHX fonts are never the system's; an unknown name stays unfound.
  EXPECT_TRUE(services.findFile(OdString("romans.shx")).isEmpty());
  EXPECT_TRUE(services.findFile(OdString("no-such-font-anywhere.ttf")).isEmpty());
}
} // namespace

namespace
{
// With tracing on, a search can be followed line by line in the log.
TEST_F(Road, TracedSearchesNameEveryStep)
{
  ::mkdir(path("refs").c_str(), 0700);
  ::mkdir(path("fonts").c_str(), 0700);
  std::ofstream(path("refs/plan.dwg")) << "x";
  std::ofstream(path("fonts/romans.ttf")) << "x";
  MyServices services;
  services.setXRefPaths(utf8ToOdString(path("refs")));
  services.setFontPaths(utf8ToOdString(path("fonts")));
  const bool before = traceMode;
  traceMode = true;
  testing::internal::CaptureStdout();
  const OdString plan = services.findFile(OdString("C:\\old\\plan"));
  const OdString romans = services.findFile(OdString("romans"), nullptr, OdDbBaseHostAppServices::kFontFile);
  const OdString none = services.findFile(OdString("nothing.dwg"));
  const std::string log = testing::internal::GetCapturedStdout();
  traceMode = before;
  EXPECT_FALSE(plan.isEmpty());
  EXPECT_FALSE(romans.isEmpty());
  EXPECT_TRUE(none.isEmpty());
  for (const std::string& line :
       std::vector<std::string>{"-------------------------------------", "Checking File: plan", "*** No extension found",
        "Checking newPath: " + path("refs/plan"), "Found XRef: ", "File Found: ", "Font Path Count: 1",
        "Check Font Path Item #: 1", "   Path: " + path("fonts/"), "Checking: " + path("fonts/romans"),
        "Found TTF Font: ", "File Not Found: nothing.dwg"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
} // namespace

namespace
{
// Once the converter has started, a raster image that is not where its name
// says is looked for in the run's search paths too, as any file a drawing
// references; the size and the flip keep to the name's own folder.
TEST_F(Road, RasterImagesAreAlsoLookedForInTheSearchPaths)
{
  fs::create_directories(path("refs"));
  FIBITMAP* bitmap = FreeImage_Allocate(3, 2, 24);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(FreeImage_Save(FIF_BMP, bitmap, path("refs/scan.bmp").c_str(), 0));
  FreeImage_Unload(bitmap);
  CDrawingConverter converter;
  hostServices().clear();
  hostServices().setXRefPaths(utf8ToOdString(path("refs")));
  EXPECT_EQ(ConvertToPNG("C:\\scans\\scan.bmp", path("scan.png"), 50), 0);
  EXPECT_EQ(FreeImage_GetFileType(path("scan.png").c_str(), 0), FIF_PNG);
  uint64_t width = 0, height = 0;
  EXPECT_FALSE(getRasterImageSize("C:\\scans\\scan.bmp", width, height));
  hostServices().clear();
}
} // namespace

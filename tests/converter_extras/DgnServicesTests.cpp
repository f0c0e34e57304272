/*
 * Exercises the services object behind the reading of DGN files: where it looks for references,
 * fonts and resources, how many threads it reports and the progress meter it lends to a load. The
 * search lists begin with an option's entries and are then widened with the input folder and the
 * working directory; findFile goes through them by file name. Several tests swap the buffer of
 * cout to read what is printed, and put it back before they look at the text. The last test hands
 * an imported drawing to the converter and follows its level lists.
 */
#include "DgnServices.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "ExtrasSupport.h"
#include "OdRxObjectImpl.h"
#include "MessageLog.h"
#include "ProcessState.h"
#include "TextConversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string roadText(const std::string& path)
{
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> texts(const std::vector<OdString>& list)
{
  std::vector<std::string> out;
  for (const OdString& s : list)
    out.push_back(odStringToUtf8(s));
  return out;
}

TEST(DgnServices, ReferenceListsFromTheOptionAndTheFolders)
{
  // The list is the option's entries, the input folder, the working directory cut back to its last
  // slash ("/home/w" gives "/home/"), then the first entry joined to both folders if it is
  // relative. "../x" climbs one level: "/in/dir/" gives "/in/x/" and "/home/" gives "/x/". An
  // absolute first entry such as "/abs" adds nothing more. Entries get a closing slash, except
  // those of one character such as "a".
  struct Case
  {
    const char* option;
    std::vector<std::string> expected;
  } cases[] = {
      // The first entry is relative: the input folder and the working
      // directory each get it joined on.
      {"refs;../common", {"refs/", "../common/", "/in/dir/", "/home/", "/in/dir/refs/", "/home/w/refs/"}},
      // No option: one empty entry, then the folders themselves.
      {"", {"", "/in/dir/", "/home/", "/home/w/"}},
      {"../x", {"../x/", "/in/dir/", "/home/", "/in/x/", "/x/"}},
      {"./x", {"./x/", "/in/dir/", "/home/", "/in/dir/x/", "/home/x/"}},
      {"/abs;b", {"/abs/", "b", "/in/dir/", "/home/"}},
      {"a", {"a", "/in/dir/", "/home/", "/in/dir/a/", "/home/w/a/"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.option);
    OdStaticRxObject<MyDgnServices> services;
    // The option is set first, because initXrefPath adds to the list that setMyXrefPath begins.
    services.setMyXrefPath(OdString(c.option));
    services.initXrefPath(OdString("/home/w"), OdString("/in/dir/"));
    EXPECT_EQ(texts(services.xrefList()), c.expected);
    EXPECT_EQ(services.xrefCount(), static_cast<int>(c.expected.size()));
  }
  // Setting the list again starts it afresh.
  OdStaticRxObject<MyDgnServices> services;
  services.setMyXrefPath(OdString("p;q"));
  services.setMyXrefPath(OdString("r\\"));
  EXPECT_EQ(texts(services.xrefList()), std::vector<std::string>{"r\\"});
  EXPECT_EQ(services.xrefCount(), 1);
}

TEST(DgnServices, FontListFromTheOptionAndTheFolders)
{
  OdStaticRxObject<MyDgnServices> services;
  services.setMyXrefPath(OdString());
  // Of the four pieces the empty one and the repeated "/fonts/" are dropped, which leaves two, and
  // the folders add three.
  services.initFontPath(OdString("/home/w"), OdString("/in/dir/"), OdString("/fonts;;/more/;/fonts/"));
  EXPECT_EQ(texts(services.fontList()),
            (std::vector<std::string>{"/fonts/", "/more/", "/in/dir/", "/home/", "/home/w/"}));
  EXPECT_EQ(services.fontCount(), 5);
  services.setFontPaths(OdString("x"));
  EXPECT_EQ(texts(services.fontList()), std::vector<std::string>{"x/"});
}

// A folder tree with "refs" for references and "fonts" for resources, and "secret.dgn" beside
// them, outside both. Only those two folders are given to the services, so finding the secret file
// would mean having left them.
class DgnSearch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ::mkdir(scratch.file("refs").c_str(), 0700);
    ::mkdir(scratch.file("fonts").c_str(), 0700);
    put("refs/site.dgn");
    put("refs/plain");
    put("refs/paint.mat");
    put("refs/only.rsc");
    put("fonts/font.rsc");
    put("secret.dgn");
    ASSERT_EQ(::symlink(scratch.file("secret.dgn").c_str(), scratch.file("refs/link.dgn").c_str()), 0);
    services.setMyXrefPath(utf8ToOdString(scratch.file("refs")));
    services.setFontPaths(utf8ToOdString(scratch.file("fonts")));
  }
  void put(const std::string& name) { std::ofstream(scratch.file(name)) << "x"; }
  std::string find(const char* name) { return odStringToUtf8(services.findFile(OdString(name))); }
  // findFile answers with the resolved path, so the expected one is resolved as well, in case the
  // scratch folder lies behind a link. The "?" for a file that does not exist cannot be mistaken
  // for the empty string of a failed search.
  std::string real(const std::string& name)
  {
    char buffer[4096];
    return ::realpath(scratch.file(name).c_str(), buffer) ? buffer : "?";
  }

  ScratchFolder scratch;
  OdStaticRxObject<MyDgnServices> services;
};

// The folders of the given name, with either kind of slash, are thrown away, and the last part is
// searched for in "refs".
TEST_F(DgnSearch, NamesFromOtherMachinesAreFoundByTheirFileName)
{
  EXPECT_EQ(find("C:\\proj\\ref\\site"), real("refs/site.dgn"));   // ".dgn" appended
  EXPECT_EQ(find("C:\\proj\\ref\\site.dgn"), real("refs/site.dgn"));
  EXPECT_EQ(find("/elsewhere/plain"), real("refs/plain"));
  EXPECT_EQ(find("missing.dgn"), "");
  EXPECT_EQ(find(""), "");
}

TEST_F(DgnSearch, MaterialsAndResourcesHaveTheirOwnRules)
{
  EXPECT_EQ(find("paint.mat"), "");   // left to the base search alone
  EXPECT_EQ(find("D:\\x\\font.rsc"), real("fonts/font.rsc"));
  EXPECT_EQ(find("only.rsc"), "");    // the reference folders are not asked for resources
}

TEST_F(DgnSearch, ResourceNamesInAnotherCaseAreLookedForInTheFontFoldersToo)
{
  put("fonts/SYMBOLS.RSC");
  put("refs/other.Rsc");
  // An extension that is not exactly ".rsc" is tried in the font folders first and then in the
  // reference folders, which is why "other.Rsc" in "refs" is found and "only.rsc" beside it is
  // not.
  const struct
  {
    const char* name;
    std::string found;
  } cases[] = {
      {"C:\\ms\\SYMBOLS.RSC", real("fonts/SYMBOLS.RSC")},
      {"SYMBOLS.RSC", real("fonts/SYMBOLS.RSC")},
      // Not among the fonts: then where other files are.
      {"other.Rsc", real("refs/other.Rsc")},
      {"missing.RSC", ""},
      // The exact extension still keeps to the font folders.
      {"only.rsc", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find(c.name), c.found) << c.name;
}

TEST_F(DgnSearch, NamesNeverLeadOutOfTheirFolder)
{
  // The file exists at "refs/../secret.dgn", so an empty answer is a refusal and not a plain miss.
  // The second name would reach it once ".dgn" is appended.
  EXPECT_EQ(find("../secret.dgn"), "");
  EXPECT_EQ(find("../secret"), "");
  EXPECT_EQ(find("link.dgn"), "");   // a link inside pointing outside
}

// Services with drawing-database services behind them hand TrueType
// lookups on, with the TrueType hint (a bare face name finds its ".ttf").
TEST_F(DgnSearch, TrueTypeLookupsGoToTheDrawingServicesBehind)
{
  put("fonts/Face.ttf");
  struct Forwarding : public OdExDgnHostAppServices
  {
    OdDbHostAppServices* getDbHostAppServices() const override { return &behind; }
    mutable OdDbHostAppServices behind;
  };
  OdStaticRxObject<Forwarding> forwarding;
  OdString file;
  ASSERT_TRUE(forwarding.findTrueTypeFile(utf8ToOdString(scratch.file("fonts/Face")), file));
  EXPECT_EQ(odStringToUtf8(file), scratch.file("fonts/Face.ttf"));
  file = "kept";
  EXPECT_FALSE(forwarding.findTrueTypeFile(utf8ToOdString(scratch.file("fonts/Missing")), file));
  EXPECT_EQ(file, OdString("kept"));
}

// Options are bits of one word. A mask of 0 asks whether the word is empty, so it is true at first
// and false once bit 1 is on. numThreads gives 1 while its option is off, and a stored count, such
// as 3, shows only while it is on. Setting a count for 7 leaves the 3 of option 1 alone.
TEST(DgnServices, ThreadCountsAndOptions)
{
  OdStaticRxObject<MyDgnServices> services;
  EXPECT_TRUE(services.isOptionSet(0));   // no bit set
  EXPECT_FALSE(services.isOptionSet(1));
  EXPECT_EQ(services.numThreads(1), 1);
  EXPECT_EQ(services.numThreads(2), 1);
  services.setOption(1, true);
  EXPECT_TRUE(services.isOptionSet(1));
  EXPECT_FALSE(services.isOptionSet(0));
  EXPECT_FALSE(services.isOptionSet(2));
  EXPECT_GE(services.numThreads(1), 1);   // processor count
  services.setNumThreads(1, 3);
  services.setNumThreads(7, 9);
  EXPECT_EQ(services.numThreads(1), 3);
  EXPECT_EQ(services.numThreads(2), 1);   // its option is off
  services.setOption(2, true);
  services.setNumThreads(2, 5);
  EXPECT_EQ(services.numThreads(2), 5);
  services.setOption(1, false);
  EXPECT_EQ(services.numThreads(1), 1);
  services.setOption(0, true);   // mask 0 clears the word
  EXPECT_TRUE(services.isOptionSet(0));
  EXPECT_EQ(services.getDbHostAppServices(), nullptr);
  OdString file = "untouched";
  EXPECT_FALSE(services.findTrueTypeFile("Arial", file));
  EXPECT_EQ(file, OdString("untouched"));
  EXPECT_EQ(services.newProgressMeter(), &services.meter());

  // The count stored through the library's own services is the one read:
  // a caller holding the library's class reaches the same store.
  services.setOption(1, true);
  OdDgHostAppServices& library = services;
  library.setNumThreads(1, 4);
  EXPECT_EQ(services.numThreads(1), 4);
}

TEST(DgnServices, ProgressMeterPrintsItsStepsUnlessSwitchedOff)
{
  OdExDgnHostAppProgressMeter meter;
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  meter.start(OdString("Load"));
  // Each of the 200 steps is 0.5 %. A line is printed once the progress is more than 0.5 past the
  // last one printed, so three steps give the single line for 1.00%.
  meter.setLimit(200);
  meter.meterProgress();   // 0.5 %: not yet
  meter.meterProgress();   // 1 %
  meter.meterProgress();   // 1.5 %: 0.5 past the last printed
  meter.stop();
  meter.disableOutput(true);
  meter.start(OdString("Quiet"));
  meter.setLimit(10);
  meter.meterProgress();
  meter.stop();
  std::cout.rdbuf(saved);
  EXPECT_EQ(out.str(), "------- Started Load\nMeter Limit: 200\nProgress: 1.00%\n------- Stopped\n");
  // Counting goes on with the output off, and it began again for the second run: 1, not 4.
  EXPECT_EQ(meter.count(), 1);
  EXPECT_EQ(meter.limit(), 10);
}

// The DGN library's file controller takes the services' meter when it
// reads a V8 file: the load is reported on standard output.
TEST(DgnServices, ReadingADgnFileReportsThroughTheMeter)
{
  const std::string file = testdata("dgn/v8/tika/testDGN8.dgn");
  if (access(file.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no test data";
  // Declared first and so destroyed last, after the services and the databases read through them.
  OdDgModuleScope library;
  OdStaticRxObject<OdExDgnHostAppServices> services;
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  OdDgDatabasePtr db;
  try
  {
    db = services.readFile(utf8ToOdString(file));
  }
  catch (...)
  {
    // cout must not be left writing to a local stream that the exception is about to destroy.
    std::cout.rdbuf(saved);
    throw;
  }
  std::cout.rdbuf(saved);
  ASSERT_FALSE(db.isNull());
  const std::string text = out.str();
  EXPECT_EQ(text.find("------- Started Loading DGN file...\n"), 0u) << text;
  const std::string limit = "Meter Limit: " + std::to_string(services.meter().limit()) + "\n";
  EXPECT_NE(text.find(limit), std::string::npos) << text;
  EXPECT_GT(services.meter().limit(), 0);
  EXPECT_GT(services.meter().count(), 0);
  EXPECT_LE(services.meter().count(), services.meter().limit());
  EXPECT_NE(text.find("------- Stopped\n"), std::string::npos) << text;

  // Switched off, as the converter's run does, the load prints nothing.
  services.disableProgressMeterOutput(true);
  std::ostringstream quiet;
  saved = std::cout.rdbuf(quiet.rdbuf());
  OdDgDatabasePtr again = services.readFile(utf8ToOdString(file));
  std::cout.rdbuf(saved);
  EXPECT_EQ(quiet.str(), "");
  EXPECT_GT(services.meter().count(), 0);
}

TEST(DgnServices, DebugModeNamesEachCall)
{
  OdStaticRxObject<MyDgnServices> services;
  const bool before = debugMode;
  debugMode = true;
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  services.setInputPath(OdString("/in/"));
  services.setMyXrefPath(OdString("r"));
  services.initXrefPath(OdString(), OdString("/in/"));
  std::cout.rdbuf(saved);
  debugMode = before;
  const std::string text = out.str();
  EXPECT_NE(text.find("DGN Services: setInputPath\n"), std::string::npos);
  EXPECT_NE(text.find("DGN Services: setMyXrefPath\n"), std::string::npos);
  EXPECT_NE(text.find("DGN Services: addXrefItem - r\n"), std::string::npos);
  EXPECT_NE(text.find("DGN Services: initXrefPath -    /in/ / \n"), std::string::npos);
}

TEST(DgnImportResult, LevelListsNameTheImportedLayersAndTheDrawingIsTaken)
{
  OdDbDatabasePtr db = newDrawing();
  for (const char* name : {"Level 3", "Design_Level 3", "Walls"})
  {
    addLayer(db, name);
    OdDbEntityPtr line = OdDbEntity::cast(addLine(db, 0, 0, 1, 1).openObject(OdDb::kForWrite).get());
    line->setLayer(OdString(name));
  }
  // The level "3" is widened to the imported layers that carry it, "Level 3" and "Design_Level 3".
  // "Walls" exists as a layer, yet matches no level name and drops out of the parts list.
  CDrawingConverter c;
  c.AddLayersOff(OdString("3"));
  c.AddPartOn(OdString("Walls"));
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  EXPECT_EQ(c.AcceptDgnImport(db), 0);
  std::cout.rdbuf(saved);
  EXPECT_TRUE(inputIsDgn);
  EXPECT_EQ(odStringToUtf8(c.GetLayersOffText()), "Level 3;Design_Level 3");
  EXPECT_EQ(c.GetLayersOff(), (std::vector<std::string>{"Level 3", "Design_Level 3"}));
  EXPECT_TRUE(c.GetPartOn().empty());   // "Walls" is no level

  // The failure is recorded beside the output, here a scratch folder.
  ScratchFolder scratch;
  // The path names the output file, and the log is written into its folder.
  setLogFolder(utf8ToOdString(scratch.file("out.svg")));
  CDrawingConverter empty;
  saved = std::cout.rdbuf(out.rdbuf());
  EXPECT_EQ(empty.AcceptDgnImport(OdDbDatabasePtr()), -1);
  std::cout.rdbuf(saved);
  EXPECT_NE(roadText(scratch.file("critical_errors.log")).find("File Not Successfully Imported"), std::string::npos);
  // The log folder is global, and the scratch folder goes away at the end of the test.
  setLogFolder(OdString());
}
} // namespace

// What the converter sets up when it is built: the handler of failed
// internal checks and the site's character mapping (adinit.dat).
#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "HostServices.h"
#include "OdAssert.h"
#include "OdCharMapper.h"
#include "OdRxDynamicLinker.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "ProcessState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace
{
// Collects what is printed to std::cout during its lifetime. Declared before a converter it also
// catches the constructor's messages; declared after one it sees only what follows.
class Captured
{
public:
  Captured() : m_saved(std::cout.rdbuf(m_text.rdbuf())) {}
  ~Captured() { std::cout.rdbuf(m_saved); }
  std::string text() const { return m_text.str(); }

private:
  // Must stay declared before m_saved: members are built in this order, and the initializer of
  // m_saved already uses this stream's buffer.
  std::ostringstream m_text;
  std::streambuf* m_saved;
};

// A program folder of our own, with or without a mapping file; the log
// prints every line (so a message seen by an earlier test shows again).
class Startup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vt_startup_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The closing slash is needed because file names are appended to the folder without a
    // separator.
    dir = std::string(pattern) + "/";
    savedFolder = programFolder;
    savedDebug = debugMode;
    // Has to be set before a test builds its converter, since the constructor looks for adinit.dat
    // there.
    programFolder = dir;
    debugMode = true;
  }
  void TearDown() override
  {
    programFolder = savedFolder;
    debugMode = savedDebug;
    // Not every test writes both files; removing one that does not exist merely fails, and the
    // folder must be empty for rmdir.
    for (const char* name : {"adinit.dat", "plan.dxf"})
      std::remove((dir + name).c_str());
    ::rmdir(dir.c_str());
    // The mapping is shared by the whole process, so a leftover would change the texts of later
    // tests.
    OdCharMapper::clear();
  }
  void write(const std::string& name, const std::string& text)
  {
    // Binary mode keeps the line ends and the bytes above 7F exactly as the test gives them.
    std::ofstream(dir + name, std::ios::binary) << text;
  }
  std::string dir, savedFolder;
  bool savedDebug = false;
};

std::wstring wide(const char* bytes, OdCodePageId page)
{
  // The length is counted up to the first zero byte, so a text with a zero inside would be cut
  // there.
  return odMultiByteToWide(bytes, std::char_traits<char>::length(bytes), page);
}

// Covers the accepted spellings in one text: comments after # and ;, section names in either case,
// numbers with and without 0x.
const char* kMapping = "# site corrections\n"
                       "[CP_ANSI_1252]\n"
                       "80 2122   ; the old symbol font's trademark\n"
                       "[cp_ansi_932]\n"
                       "0x8160 0xFF5E\n";
} // namespace

TEST_F(Startup, FailedChecksArePrintedOnlyInDebugModeAndTheRunGoesOn)
{
  struct Case
  {
    bool debug;
    const char* expected;
  };
  const Case cases[] = {
      {false, ""},
      {true, "\nAssertion Failed: count > 0\nfile: reader.cpp\nline: 42\n"},
  };
  for (const Case& c : cases)
  {
    CDrawingConverter converter;
    // Changed after the constructor has run: the handler must look at the flag when a check fails,
    // not when it is installed.
    debugMode = c.debug;
    Captured out;
    odAssert("count > 0", "reader.cpp", 42);
    EXPECT_EQ(out.text(), c.expected) << "debug " << c.debug;
  }
  // Once the converter is gone, nobody listens.
  Captured out;
  odAssert("count > 0", "reader.cpp", 42);
  EXPECT_EQ(out.text(), "");
}

TEST_F(Startup, MissingMappingIsReportedAndTheBuiltInTablesStay)
{
  // Has to stand before the converter, because the message comes from its constructor.
  Captured out;
  CDrawingConverter converter;
  EXPECT_NE(out.text().find("adinit.dat is NOT found"), std::string::npos) << out.text();
  EXPECT_FALSE(OdCharMapper::hasMapping(CP_ANSI_1252));
  // Without a mapping, byte 80 is the euro sign of the built-in table; the tests with a mapping
  // turn the same byte into the trademark sign.
  EXPECT_EQ(wide("\x80", CP_ANSI_1252), L"\u20AC");
}

TEST_F(Startup, MappingFromTheProgramFolderRulesTextsWhileTheConverterLives)
{
  write("adinit.dat", kMapping);
  {
    Captured out;
    CDrawingConverter converter;
    EXPECT_EQ(out.text().find("adinit.dat is NOT found"), std::string::npos) << out.text();
    EXPECT_TRUE(OdCharMapper::hasMapping(CP_ANSI_1252));
    EXPECT_FALSE(OdCharMapper::hasMapping(CP_ANSI_1251));
    // Mapped bytes take the file's character, the others keep the table's.
    EXPECT_EQ(wide("A\x80\xE9", CP_ANSI_1252), L"A\u2122\u00E9");
    // The mapping also works backwards: 2122 becomes byte 80 again, while E9 goes through the
    // built-in table.
    EXPECT_EQ(odWideToMultiByte(L"\u2122\u00E9", 2, CP_ANSI_1252), "\x80\xE9");
    // Two-byte codes match only on character boundaries: in 81 81 60 the
    // first character is 81 81 and 81 60 is not a code of the text.
    EXPECT_EQ(wide("\x82\xA0\x81\x60", CP_ANSI_932), L"\u3042\uFF5E");
    // The leftover 60 is read as a plain backquote. A search for the bytes 81 60 without regard to
    // characters would wrongly find FF5E here.
    EXPECT_EQ(wide("\x81\x81\x60", CP_ANSI_932), L"\uFF1D`");
    EXPECT_EQ(odWideToMultiByte(L"\uFF5E\u3042", 2, CP_ANSI_932), "\x81\x60\x82\xA0");
    // Pages without a section are untouched.
    EXPECT_EQ(wide("\xC0", CP_ANSI_1251), L"\u0410");
  }
  // The converter's end takes the mapping with it, and byte 80 is the euro sign again.
  EXPECT_FALSE(OdCharMapper::hasMapping(CP_ANSI_1252));
  EXPECT_EQ(wide("\x80", CP_ANSI_1252), L"\u20AC");
}

TEST_F(Startup, DrawingTextsInTheDrawingsCodePageFollowTheMapping)
{
  // Written before the converter is built, as the mapping is loaded only then.
  write("adinit.dat", kMapping);
  // An R2000 drawing stores its texts in its code page.
  write("plan.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n"
                    "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n2A\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n1\nBrand\x80 caf\xE9\n"
                    "0\nENDSEC\n0\nEOF\n");
  CDrawingConverter converter;
  converter.readyToConvert = true;
  Captured out;
  ASSERT_EQ(converter.ReadInputFile(OdString((dir + "plan.dxf").c_str())), 0) << out.text();
  // The drawing read is reached through a global pointer, which the next line follows, so a null
  // has to stop the test here.
  ASSERT_FALSE(drawingDb.isNull());
  OdDbBlockTableRecordPtr model = drawingDb->getModelSpaceId().safeOpenObject();
  std::vector<std::wstring> texts;
  // The cast gives null for entities that are not texts, so those are passed over.
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    if (OdDbTextPtr text = OdDbText::cast(it->entity().get()))
      texts.push_back(text->textString().c_str());
  // Both sources meet in one string: byte 80 comes from the mapping file, E9 from the built-in
  // table.
  EXPECT_EQ(texts, std::vector<std::wstring>{L"Brand\u2122 caf\u00E9"});
  converter.ReleaseDatabase();
}

TEST_F(Startup, BrokenMappingFilesAreRefusedWholeWithTheirLine)
{
  struct Case
  {
    const char* text;
    const char* reason;
  };
  // The last three rows depend on the page: 8160 needs two bytes but 1252 has one-byte codes, 41
  // does not begin a two-byte character in 932, and 10000 is longer than two bytes. D800 is a
  // surrogate, and 110000 lies just past the last Unicode character.
  const Case cases[] = {
      {"80 2122\n", "line 1: a mapping before the first [code page] section"},
      {"[CP_ANSI_1252\n", "line 1: a section name must end with ']'"},
      {"[CP_UTF_8]\n", "line 1: \"CP_UTF_8\" is no code page that can be mapped"},
      {"[CP_KLINGON]\n", "line 1: \"CP_KLINGON\" is no code page that can be mapped"},
      {"[CP_ANSI_1252]\n80 2122\n81\n", "line 3: expected a hexadecimal code and a hexadecimal character"},
      {"[CP_ANSI_1252]\n80 2122 7\n", "line 2: expected a hexadecimal code and a hexadecimal character"},
      {"[CP_ANSI_1252]\nzz 2122\n", "line 2: expected a hexadecimal code and a hexadecimal character"},
      {"[CP_ANSI_1252]\n80 D800\n", "line 2: the character is not a Unicode character"},
      {"[CP_ANSI_1252]\n80 110000\n", "line 2: the character is not a Unicode character"},
      {"[CP_ANSI_1252]\n0 41\n", "line 2: code 0 ends texts and cannot be mapped"},
      {"[CP_ANSI_1252]\n8160 FF5E\n", "line 2: the code does not fit the code page"},
      {"[CP_ANSI_932]\n4160 FF5E\n", "line 2: the code does not fit the code page"},
      {"[CP_ANSI_932]\n10000 41\n", "line 2: the code does not fit the code page"},
  };
  for (const Case& c : cases)
  {
    std::string error;
    EXPECT_EQ(OdCharMapper::initializeFromText(c.text, &error), eInvalidInput) << c.text;
    EXPECT_EQ(error, c.reason) << c.text;
    EXPECT_FALSE(OdCharMapper::hasMapping(CP_ANSI_1252)) << c.text;
  }
  std::string error;
  // 2 << 20 is 2097152 characters. They form a single comment with no faulty entry, so it is the
  // size that gets refused.
  EXPECT_EQ(OdCharMapper::initializeFromText(std::string(2 << 20, '#'), &error), eInvalidInput);

  // The converter names the file and carries on with the built-in tables.
  write("adinit.dat", "\xEF\xBB\xBF[CP_ANSI_1252]\n80 ++\n");
  Captured out;
  CDrawingConverter converter;
  EXPECT_NE(out.text().find("Character mapping not used, adinit.dat line 2: expected a hexadecimal code"),
            std::string::npos)
      << out.text();
  EXPECT_EQ(wide("\x80", CP_ANSI_1252), L"\u20AC");
}

TEST_F(Startup, OnlyBareSupportNamesAreTakenFromTheProgramFolder)
{
  write("adinit.dat", kMapping);
  // The file really exists, so an empty answer below means that it was refused, not that it was
  // absent.
  write("plan.dxf", "0\nEOF\n");
  CDrawingConverter converter;
  MyServices& services = hostServices();
  services.clear();
  EXPECT_FALSE(services.findFile(OdString("adinit.dat")).isEmpty());
  // Drawings and fonts are not looked for there, nor names with a folder.
  EXPECT_TRUE(services.findFile(OdString("plan.dxf")).isEmpty());
  EXPECT_TRUE(services.findFile(OdString("sub/../adinit.dat")).isEmpty());
  EXPECT_TRUE(services.findFile(OdString("..adinit.dat")).isEmpty());
}

TEST_F(Startup, TheModulesOfThisBuildAreLoadedByName)
{
  CDrawingConverter converter;
  for (const char* name : {"TD_Dwf7Import", "TD_PdfImport", "WinBitmap.txv", "PlotSettingsValidator"})
  {
    // Asked before loading, so the answer does not depend on the module having been loaded by this
    // round.
    EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(OdString(name))) << name;
    EXPECT_FALSE(odrxDynamicLinker()->loadModule(OdString(name), true).isNull()) << name;
    // Each load is paired with an unload, so no module stays loaded on this test's account.
    odrxDynamicLinker()->unloadModule(OdString(name));
  }
}

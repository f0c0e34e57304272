// Dimension styles, coordinate systems and multileader styles are read with
// their values: the same values their DXF twin stores, kept through a DWG
// copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "DwgTestFiles.h"
#include "OdDbHostAppServices.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbMlineStyle.h"
#include "dwg/DwgDrawing.h"
#include "dwg/DwgFile.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// Strips what surrounds a value in a DXF line: the padding before a group code and the carriage
// return that getline leaves in files with CRLF line ends. For example, "  0\r" becomes "0", and a
// line of blanks becomes an empty string.
std::string trimmed(std::string s)
{
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  const std::size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

// The records of one kind (a table record or an object) in an ASCII DXF
// file, by handle.
std::map<OdUInt64, Groups> dxfRecords(const std::string& text, const std::string& kind)
{
  std::map<OdUInt64, Groups> out;
  std::istringstream in(text);
  std::string code, value;
  // Null means that the lines being read belong to no wanted record. Once the handle is known it
  // points into the map, where later insertions do not move existing entries.
  Groups* current = nullptr;
  // DXF is a sequence of line pairs, a code and then its value, so both lines are taken in one
  // step. Reading them singly would let the two get out of step.
  while (std::getline(in, code) && std::getline(in, value))
  {
    const int c = std::atoi(trimmed(code).c_str());
    value = trimmed(value);
    // Code 0 starts a new record or marks a section or table, so it ends the current record in
    // either case.
    if (c == 0)
    {
      current = nullptr;
      if (value == kind)
      {
        // The handle comes first; the record is filed under it once seen.
        static Groups pending;
        // The buffer is static and still holds whatever an earlier record left in it. It must be
        // empty, because an empty buffer is what tells the code below that the handle is yet to
        // come.
        pending.clear();
        current = &pending;
      }
      continue;
    }
    if (!current)
      continue;
    // Dimension styles carry their handle under 105, since 5 has another meaning there, and other
    // records use 5. Testing for an empty record means that a 5 arriving after other groups is
    // kept as ordinary data.
    if ((c == 5 || c == 105) && current->empty())
    {
      // Handles are written in hexadecimal, so "B0" is filed under 176. The handle becomes the key
      // and is not stored among the groups.
      Groups& record = out[std::strtoull(value.c_str(), nullptr, 16)];
      current = &record;
      continue;
    }
    current->push_back({c, value});
  }
  return out;
}

std::string readText(const fs::path& path)
{
  const std::vector<OdUInt8> bytes = readAll(path);
  return std::string(bytes.begin(), bytes.end());
}

// The whole text must be a number: "2.5" passes, but "2.5 mm" does not, as parsing stops before
// the end. The empty string needs its own test because strtod consumes nothing and the end pointer
// already stands on the terminator.
bool isNumber(const std::string& s, double& value)
{
  char* end = nullptr;
  value = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

// Compares the groups the DWG record holds with those of its twin, code by
// code (first occurrence); returns how many values were compared.
int compareRecord(const std::vector<DwgGroup>& dwg, const Groups& dxf, const std::string& where,
                  std::vector<std::string>& faults)
{
  // The loop follows the DXF side, so a group that only the DWG record holds is not reported.
  // Differences are added to the fault list instead of asserted, which lets one run show them for
  // all records of a file.
  int compared = 0;
  for (const auto& [code, want] : dxf)
  {
    // Names, flags, class markers, owners and reactors are compared
    // elsewhere; 70 also holds the text fill colour, which DXF alone keeps
    // as an index.
    if (code == 2 || code == 70 || code == 100 || code == 102 || code == 330 || code >= 1000)
      continue;
    // Counted before the lookup, so a group missing from the DWG record is included in the total.
    ++compared;
    const auto got = std::find_if(dwg.begin(), dwg.end(), [&](const DwgGroup& g) { return g.code == code; });
    if (got == dwg.end())
    {
      faults.push_back(where + " group " + std::to_string(code) + ": missing, DXF has " + want);
      continue;
    }
    double a = 0, b = 0;
    bool same;
    // Three ways to compare. Codes 340 to 347 hold handles and are compared as hexadecimal
    // numbers, so "0A" equals "a". Two numbers may differ by 1e-9, scaled up for values above 1:
    // the limit is 1e-6 at 1000 but stays 1e-9 at 0.18. This absorbs different spellings such as
    // "2.50" and "2.5". Anything else must match as text.
    if (code >= 340 && code <= 347)
      same = std::strtoull(got->value.c_str(), nullptr, 16) == std::strtoull(want.c_str(), nullptr, 16);
    else if (isNumber(got->value, a) && isNumber(want, b))
      same = std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    else
      same = got->value == want;
    if (!same)
      faults.push_back(where + " group " + std::to_string(code) + ": " + got->value + " vs " + want);
  }
  return compared;
}

TEST(DwgStyleRecords, StylesHoldTheValuesOfTheirDxfTwin)
{
  const char* const kPairs[][2] = {
    {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1015_ascii.dxf"},
    {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1018_ascii.dxf"},
    {"acadsharp/sample_AC1021.dwg", "acadsharp/sample_AC1021_ascii.dxf"},
    {"acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1024_ascii.dxf"},
    {"acadsharp/sample_AC1027.dwg", "acadsharp/sample_AC1027_ascii.dxf"},
    {"acadsharp/sample_AC1032.dwg", "acadsharp/sample_AC1032_ascii.dxf"},
    {"acadsharp/geoloc.dwg", "acadsharp/geoloc.dxf"},
    {"acadsharp/BLOCKVISIBILITYPARAMETER.dwg", "acadsharp/BLOCKVISIBILITYPARAMETER.dxf"},
    {"acadsharp/BLOCKPOLARPARAMETER.dwg", "acadsharp/BLOCKPOLARPARAMETER.dxf"},
    {"acadsharp/BLOCKLOOKUPPARAMETER.dwg", "acadsharp/BLOCKLOOKUPPARAMETER.dxf"},
  };
  // Only a missing test data folder skips the test. When the folder is there, a missing file of a
  // pair is a failure, so the list cannot shrink unnoticed.
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  // Summed over all pairs because a single drawing need not have a multileader style, but the
  // whole set must have at least one.
  int multileaderStyles = 0;
  for (const auto& pair : kPairs)
  {
    const fs::path dwgPath = testdataDir() / "dwg" / pair[0];
    const fs::path dxfPath = testdataDir() / "dxf" / pair[1];
    ASSERT_TRUE(fs::exists(dwgPath) && fs::exists(dxfPath)) << pair[0];
    const std::vector<OdUInt8> bytes = readAll(dwgPath);
    const DwgDrawing drawing = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
    const std::string text = readText(dxfPath);
    std::vector<std::string> faults;
    int records = 0, values = 0;
    // The DXF twin decides which records are expected. Each is then looked up in the DWG by the
    // same handle, which the two files share.
    for (const char* kind : {"DIMSTYLE", "MLEADERSTYLE"})
      for (const auto& [handle, groups] : dxfRecords(text, kind))
      {
        const DwgObject* object = drawing.object(handle);
        ASSERT_NE(object, nullptr) << pair[0] << " " << std::hex << handle;
        ASSERT_EQ(object->dxfName, kind) << pair[0];
        // Checked before the groups are compared, so that a decoding failure shows its own reason
        // and not a long list of missing groups.
        ASSERT_TRUE(object->decoded) << pair[0] << ": " << object->problem;
        ++records;
        if (std::string(kind) == "MLEADERSTYLE")
          ++multileaderStyles;
        // The stream stays in hexadecimal after the handle, which does no harm here because the
        // handle is the last thing written to it.
        std::ostringstream where;
        where << pair[0] << " " << kind << " " << std::hex << handle;
        values += compareRecord(object->groups, groups, where.str(), faults);
      }
    // Without these two checks a pair with no matching records, or with records whose groups are
    // all skipped, would pass without having compared anything.
    EXPECT_GT(records, 0) << pair[0];
    EXPECT_GT(values, 0) << pair[0];
    std::string listed;
    // At most 12 differences are printed to keep the message readable. The total number is given
    // with them.
    for (std::size_t i = 0; i < faults.size() && i < 12; ++i)
      listed += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << pair[0] << ": " << faults.size() << " differences" << listed;
  }
  EXPECT_GT(multileaderStyles, 0);
}

// R14 still names arrow blocks in the record and keeps colours as plain
// indexes; the drawing is the one of the sample pairs above, saved older.
TEST(DwgStyleRecords, R14DimensionStylesReadByValue)
{
  const fs::path path = testdataDir() / "dwg" / "acadsharp" / "sample_AC1014.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> bytes = readAll(path);
  const DwgDrawing drawing = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
  struct Case
  {
    const char* style;
    std::vector<std::pair<int, std::string>> groups;
  };
  // The expected values are the exact texts the reader yields, so a change in number formatting
  // fails this test too. Group 5 in the third style holds an arrow block by name, and groups 176
  // to 178 hold colours as plain indexes.
  const Case kCases[] = {
    {"ISO-25", {{41, "2.5"}, {42, "0.625"}, {43, "3.75"}, {78, "8"}, {284, "8"}, {171, "3"}, {172, "1"}, {77, "1"}, {340, "11"}}},
    {"CUSTOM_DIM_STYLE", {{176, "86"}, {177, "183"}, {178, "151"}, {41, "0.18"}}},
    {"CUSTOM_STYLE_LTYPES", {{5, "BOXBLANK"}, {176, "4"}, {177, "6"}}},
  };
  for (const Case& c : kCases)
  {
    const DwgObject* found = nullptr;
    // The cases know the styles by name and not by handle, so all objects are searched for a
    // dimension style with that name.
    for (const auto& [handle, object] : drawing.objects())
      if (object.dxfName == "DIMSTYLE" && object.name.toUtf8() == c.style)
        found = &object;
    ASSERT_NE(found, nullptr) << c.style;
    ASSERT_TRUE(found->decoded) << found->problem;
    for (const auto& [code, want] : c.groups)
    {
      const auto got = std::find_if(found->groups.begin(), found->groups.end(),
                                    [&](const DwgGroup& g) { return g.code == code; });
      // This must stop the test when the group is missing, since the next line uses the iterator.
      ASSERT_NE(got, found->groups.end()) << c.style << " group " << code;
      EXPECT_EQ(got->value, want) << c.style << " group " << code;
    }
  }
}

// Wraps table text in the least DXF needed here: a header that states the version, one TABLES
// section and the end mark. The text passed in must hold complete tables, from TABLE to ENDTAB,
// and end with a line break, or the closing groups would run into it. The audit results are
// dropped, so callers have to check the values themselves.
OdDbDatabasePtr dxfWithTables(const std::string& tables)
{
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                          "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  return odDbReadDxf(dxf.data(), dxf.size(), &audit);
}

// A style and a coordinate system with values off every default go through
// DWG twice (each copy read back by value) and come out as they went in.
TEST(DwgStyleRecords, ValuesSurviveDwgCopies)
{
  // Each record names its table as owner: A0 belongs to table 7 and B0 to table A. The coordinate
  // system has its X axis at (0, 1, 0) and its Y axis at (-1, 0, 0), a quarter turn about Z, so
  // swapped or defaulted axes would show.
  const std::string tables =
    "0\nTABLE\n2\nUCS\n5\n7\n70\n1\n"
    "0\nUCS\n5\nA0\n330\n7\n100\nAcDbSymbolTableRecord\n100\nAcDbUCSTableRecord\n2\nTilted\n70\n0\n"
    "10\n1.5\n20\n-2.25\n30\n3\n11\n0\n21\n1\n31\n0\n12\n-1\n22\n0\n32\n0\n79\n0\n146\n7.5\n71\n2\n"
    "0\nENDTAB\n"
    "0\nTABLE\n2\nDIMSTYLE\n5\nA\n70\n1\n"
    "0\nDIMSTYLE\n105\nB0\n330\nA\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n2\nWide\n70\n0\n"
    "3\n<> mm\n40\n2.5\n41\n0.375\n42\n0.125\n44\n0.3\n140\n0.35\n147\n0.2\n77\n1\n172\n1\n176\n3\n"
    "177\n5\n271\n3\n273\n4\n278\n44\n371\n25\n"
    "0\nENDTAB\n";
  OdDbDatabasePtr pDb = dxfWithTables(tables);
  ASSERT_FALSE(pDb.isNull());
  struct Expect
  {
    const char* kind;
    const char* name;
    std::vector<std::pair<int, double>> values;
  };
  // The numbers repeat those in the table text above and must be changed together with them. The
  // text group 3 does not fit this list of doubles and is checked on its own below.
  const Expect kExpected[] = {
    {"UCS", "Tilted", {{10, 1.5}, {20, -2.25}, {30, 3}, {11, 0}, {21, 1}, {12, -1}, {22, 0}, {146, 7.5}, {71, 2}}},
    {"DIMSTYLE", "Wide", {{40, 2.5}, {41, 0.375}, {42, 0.125}, {44, 0.3}, {140, 0.35}, {147, 0.2}, {77, 1},
                          {172, 1}, {176, 3}, {177, 5}, {271, 3}, {273, 4}, {278, 44}, {371, 25}}},
  };
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
  {
    // Each version starts again from the database read from DXF, so a loss in one version cannot
    // affect the next.
    OdDbDatabasePtr current = pDb;
    // The first pass tests writing what came from DXF, the second writing what came from DWG. A
    // value that is written properly but lost when the database is loaded shows only in the
    // second.
    for (int copy = 0; copy < 2; ++copy)
    {
      const DwgWriteResult written = odDbWriteDwg(current.get(), version);
      const DwgDrawing drawing = DwgDrawing::read(
        DwgFile::open(reinterpret_cast<const OdUInt8*>(written.bytes.data()), written.bytes.size()));
      // The written bytes are examined as raw records before they are loaded into a database, so a
      // wrong value is seen as it stands in the file.
      for (const Expect& e : kExpected)
      {
        const DwgObject* found = nullptr;
        for (const auto& [handle, object] : drawing.objects())
          if (object.dxfName == e.kind && object.name.toUtf8() == e.name)
            found = &object;
        ASSERT_NE(found, nullptr) << e.name << " in version " << version << " copy " << copy;
        ASSERT_TRUE(found->decoded) << found->problem;
        for (const auto& [code, want] : e.values)
        {
          const auto got = std::find_if(found->groups.begin(), found->groups.end(),
                                        [&](const DwgGroup& g) { return g.code == code; });
          ASSERT_NE(got, found->groups.end()) << e.name << " group " << code;
          // Comparing as doubles serves both real and integer groups: "3" and "3.0" are equal
          // here.
          EXPECT_DOUBLE_EQ(std::stod(got->value), want) << e.name << " group " << code << " version " << version;
        }
        if (std::string(e.kind) == "DIMSTYLE")
        {
          // Group 3 holds the text put around a measured value, with <> standing for the
          // measurement. It must come back unchanged, including the space.
          const auto post = std::find_if(found->groups.begin(), found->groups.end(),
                                         [](const DwgGroup& g) { return g.code == 3; });
          ASSERT_NE(post, found->groups.end());
          EXPECT_EQ(post->value, "<> mm");
        }
      }
      // The copy becomes the source for the next pass.
      current = odDbReadDwg(written.bytes.data(), written.bytes.size());
      ASSERT_FALSE(current.isNull());
    }
  }
}

// Multiline and multileader styles of a DWG become the database's own style
// classes, found under their dictionaries with the values the file holds.
TEST(DwgStyleRecords, StylesBecomeTheirDatabaseClasses)
{
  const fs::path path = testdataDir() / "dwg" / "acadsharp" / "geoloc.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> bytes = readAll(path);
  OdDbDatabasePtr pDb = odDbReadDwg(bytes.data(), bytes.size());
  ASSERT_FALSE(pDb.isNull());
  OdDbDictionaryPtr pLeaderStyles = OdDbDictionary::cast(pDb->getMLeaderStyleDictionaryId(false).openObject().get());
  ASSERT_FALSE(pLeaderStyles.isNull());
  // The cast is the real test: an entry that exists under this name but was loaded as some other
  // class gives a null pointer here.
  OdDbMLeaderStylePtr pLeader = OdDbMLeaderStyle::cast(pLeaderStyles->getAt(L"Standard", OdDb::kForRead).get());
  ASSERT_FALSE(pLeader.isNull()) << "Standard is not a multileader style";
  EXPECT_DOUBLE_EQ(pLeader->landingGap(), 0.09);
  EXPECT_DOUBLE_EQ(pLeader->doglegLength(), 0.36);
  EXPECT_DOUBLE_EQ(pLeader->arrowSize(), 0.18);
  EXPECT_DOUBLE_EQ(pLeader->textHeight(), 0.18);
  EXPECT_EQ(pLeader->contentType(), OdDbMLeaderStyle::kMTextContent);
  // Comparing ids shows that the handle stored in the style was resolved to the text style of this
  // same database.
  EXPECT_EQ(pLeader->textStyleId(), pDb->getTextStyleStandardId());
  OdDbDictionaryPtr pLineStyles = OdDbDictionary::cast(pDb->getMLStyleDictionaryId(false).openObject().get());
  ASSERT_FALSE(pLineStyles.isNull());
  // For the multiline style only its presence and class are checked. Its values are covered by the
  // test of a style made in a drawing.
  EXPECT_FALSE(OdDbMlineStyle::cast(pLineStyles->getAt(L"Standard", OdDb::kForRead).get()).isNull());
}

// Multileader styles are saved to DWG again: each version's copy holds the
// same styles with the same values (those the older versions have fields for).
TEST(DwgStyleRecords, MultileaderStylesSurviveDwgCopies)
{
  const fs::path path = testdataDir() / "dwg" / "acadsharp" / "geoloc.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> bytes = readAll(path);
  const DwgDrawing original = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
  // The expected groups by style handle, taken from the raw records of the source file. Styles
  // that could not be decoded are left out, as they offer no values to compare with.
  std::map<OdUInt64, std::vector<DwgGroup>> styles;
  for (const auto& [handle, object] : original.objects())
    if (object.dxfName == "MLEADERSTYLE" && object.decoded)
      styles[handle] = object.groups;
  // Guards the loops below, which would pass with nothing to compare if no style had been decoded.
  ASSERT_GE(styles.size(), 2u);
  OdDbDatabasePtr pDb = odDbReadDwg(bytes.data(), bytes.size());
  ASSERT_FALSE(pDb.isNull());
  // All versions are written from the same loaded database, so these copies are not chained and a
  // failure belongs to the version it names.
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
  {
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    // The writer returns notes with its result. One that mentions this kind of object fails the
    // test even when the values compared below agree.
    for (const std::string& note : written.notes)
      EXPECT_EQ(note.find("MLEADERSTYLE"), std::string::npos) << note;
    const DwgDrawing copy = DwgDrawing::read(
      DwgFile::open(reinterpret_cast<const OdUInt8*>(written.bytes.data()), written.bytes.size()));
    std::size_t found = 0;
    for (const auto& [handle, object] : copy.objects())
    {
      if (object.dxfName != "MLEADERSTYLE")
        continue;
      ASSERT_TRUE(object.decoded) << object.problem;
      const auto expected = styles.find(handle);
      ASSERT_NE(expected, styles.end()) << std::hex << handle;
      ++found;
      // The loop goes over the groups of the copy and not those of the original. A group that an
      // older version has no field for is simply absent and passes, while one the original never
      // had fails.
      for (const DwgGroup& g : object.groups)
      {
        const auto want = std::find_if(expected->second.begin(), expected->second.end(),
                                       [&](const DwgGroup& e) { return e.code == g.code; });
        ASSERT_NE(want, expected->second.end()) << g.code;
        // Values are compared as text, so they must be spelled alike too. The switch back to
        // decimal is needed because the stream would otherwise print the group code and version in
        // hexadecimal.
        EXPECT_EQ(g.value, want->value) << std::hex << handle << std::dec << " group " << g.code << " version " << version;
      }
    }
    // The loop above only judges styles that are present. This count catches those that were lost
    // on the way.
    EXPECT_EQ(found, styles.size()) << "version " << version;
  }
}

} // namespace

// A multiline style made in a drawing keeps its caps, joints, fill, angles
// and lines through DWG copies of every version, and the current style
// stays current.
TEST(DwgStyleRecords, AMadeMultilineStyleAndTheCurrentOneSurviveDwgCopies)
{
  // Declared before the database so that it is destroyed after it.
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.createDatabase();
  // Opened for writing because the new style is added to this dictionary further down.
  OdDbDictionaryPtr pStyles = OdDbDictionary::cast(pDb->getMLStyleDictionaryId(true).openObject(OdDb::kForWrite).get());
  ASSERT_FALSE(pStyles.isNull());
  OdDbMlineStylePtr pWall = OdDbMlineStyle::createObject();
  pWall->setName(L"Wall");
  // The start and the end get different caps: square with inner arcs at the start, round at the
  // end. If a copy mixed up the two ends or two of the flags, at least one check below would fail.
  pWall->setShowMiters(true);
  pWall->setStartSquareCap(true);
  pWall->setStartInnerArcs(true);
  pWall->setEndRoundCap(true);
  // The angles are 60 and 135 degrees in radians. They differ from each other, so exchanged ends
  // would show, and neither is the usual right angle.
  pWall->setStartAngle(M_PI / 3);
  pWall->setEndAngle(3 * M_PI / 4);
  pWall->setFilled(true);
  OdCmEntityColor fill;
  fill.setColorIndex(4);
  pWall->setFillColor(fill);
  OdCmEntityColor red;
  red.setColorIndex(1);
  pWall->addElement(5.0, red, pDb->getLinetypeContinuousId());
  // This line is given no linetype at all. After a copy it is expected to have the ByLayer
  // linetype, as the last check of the test states.
  pWall->addElement(-5.0, OdCmEntityColor(OdCmEntityColor::kByLayer), OdDbObjectId());
  pStyles->setAt(L"Wall", pWall.get());
  // Both objects are let go before the database is saved, so that neither is still open for
  // writing at that point.
  pStyles.release();
  pWall.release();
  // The current style is held in the header by name, as text under group 2, so it has to match the
  // dictionary key exactly.
  pDb->setHeaderText("$CMLSTYLE", 2, L"Wall");

  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
  {
    SCOPED_TRACE(version);
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    ASSERT_FALSE(pCopy.isNull());
    EXPECT_EQ(pCopy->headerText("$CMLSTYLE"), OdString(L"Wall"));
    OdDbDictionaryPtr pRead = OdDbDictionary::cast(pCopy->getMLStyleDictionaryId(false).openObject().get());
    ASSERT_FALSE(pRead.isNull());
    OdDbMlineStylePtr pStyle = OdDbMlineStyle::cast(pRead->getAt(L"Wall", OdDb::kForRead).get());
    ASSERT_FALSE(pStyle.isNull());
    EXPECT_TRUE(pStyle->showMiters());
    EXPECT_TRUE(pStyle->startSquareCap());
    EXPECT_TRUE(pStyle->startInnerArcs());
    // Flags that were never set are checked as well, so a copy that turned on every cap would not
    // pass.
    EXPECT_FALSE(pStyle->startRoundCap());
    EXPECT_FALSE(pStyle->endSquareCap());
    EXPECT_TRUE(pStyle->endRoundCap());
    // The angles get a tolerance of 1e-9 radians, while the line offsets below must match to
    // double precision.
    EXPECT_NEAR(pStyle->startAngle(), M_PI / 3, 1e-9);
    EXPECT_NEAR(pStyle->endAngle(), 3 * M_PI / 4, 1e-9);
    EXPECT_TRUE(pStyle->filled());
    EXPECT_EQ(pStyle->fillColor().colorIndex(), 4);
    // Must hold before the elements are fetched, since the indexes 0 and 1 used below depend on
    // it.
    ASSERT_EQ(pStyle->numElements(), 2);
    double offset = 0;
    OdCmEntityColor color;
    OdDbObjectId linetype;
    // The three variables are filled by the call and used again for the second line. The order of
    // the lines matters: the one at 5.0 was added first and must come back first.
    pStyle->getElementAt(0, offset, color, linetype);
    EXPECT_DOUBLE_EQ(offset, 5.0);
    EXPECT_EQ(color.colorIndex(), 1);
    // Ids belong to one database, so the linetype is compared with that of the copy and not with
    // that of the source.
    EXPECT_EQ(linetype, pCopy->getLinetypeContinuousId());
    pStyle->getElementAt(1, offset, color, linetype);
    EXPECT_DOUBLE_EQ(offset, -5.0);
    EXPECT_TRUE(color.isByLayer());
    EXPECT_EQ(linetype, pCopy->getLinetypeByLayerId());
  }
}

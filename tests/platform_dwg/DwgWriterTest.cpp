// Saving drawings as DWG: what is written reads back through the DWG reader
// with the same records, handles, layers, texts and coordinates.
#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "DbDxfText.h"
#include "DwgTestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "dwg/DwgBitReader.h"
#include "dwg/DwgBitWriter.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

// Per handle: record name, layer, text and the first point, as the DXF
// writer shows them.
struct Shown
{
  std::string kind, layer, text, point;
  std::string all;                                 // every group, for drawings read from DWG both times
  bool operator==(const Shown& o) const
  {
    return kind == o.kind && layer == o.layer && text == o.text && samePoint(point, o.point);
  }
  // Numbers as values: "0.0" and "0" are the same coordinate.
  static bool samePoint(const std::string& a, const std::string& b)
  {
    std::istringstream ia(a), ib(b);
    double x, y;
    for (;;)
    {
      const bool more = static_cast<bool>(ia >> x), moreB = static_cast<bool>(ib >> y);
      if (more != moreB)
        return false;
      if (!more)
        return true;
      if (std::fabs(x - y) > 1e-12 * std::max(1.0, std::fabs(x)))
        return false;
    }
  }
};

std::map<OdUInt64, Shown> shownRecords(OdDbDatabase* pDb)
{
  // 2010 DXF holds texts in UTF-8, whatever the drawing's code page.
  const std::string dxf = odDbWriteDxf(pDb, false, OdDb::vAC24);
  std::map<OdUInt64, Shown> out;
  std::istringstream in(dxf);
  std::string codeLine, value;
  Shown current;
  OdUInt64 handle = 0;
  bool inRecord = false;
  bool textDone = false, pointDone = false, threeIsText = false;
  std::string chunks;
  std::string section;
  std::string blockName;
  auto close = [&] {
    // A block's path repeating its name is no path (DWG keeps none then).
    if (current.kind == "BLOCK" && current.text == blockName)
      current.text.clear();
    if (inRecord && handle)
      out[handle] = current;
  };
  while (std::getline(in, codeLine) && std::getline(in, value))
  {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    const int code = std::atoi(codeLine.c_str());
    if (code == 0)
    {
      close();
      current = Shown();
      current.kind = value;
      chunks.clear();
      pointDone = false;
      textDone = false;
      threeIsText = current.kind == "MTEXT";         // elsewhere 3 is a prompt, a font, a description
      handle = 0;
      inRecord = section == "ENTITIES" || section == "BLOCKS" || section == "TABLES" || section == "OBJECTS";
      if (value == "SECTION" || value == "TABLE" || value == "ENDTAB" || value == "ENDSEC")
        inRecord = false;
      continue;
    }
    if (current.kind == "SECTION" && code == 2)
      section = value;
    if (code == 2)
      blockName = value;
    current.all += std::to_string(code) + "=" + value + ";";
    if ((code == 5 || code == 105) && !handle)
      handle = std::strtoull(value.c_str(), nullptr, 16);
    else if (code == 8 && current.layer.empty())
      current.layer = value;
    // Long texts come in chunks (3 groups, then 1); how a writer cuts them
    // does not matter. An escape and its character are the same text.
    else if ((code == 1 || (code == 3 && threeIsText)) && !textDone)
    {
      chunks += value;
      if (code == 1)
      {
        current.text = odDbDxfDecodeText(chunks).toUtf8();
        textDone = true;
      }
    }
    // A polyline's own point is a placeholder DWG files do not keep (only
    // its elevation).
    else if ((code == 10 || code == 20) && !pointDone && current.kind != "POLYLINE")
    {
      current.point += value + " ";
      pointDone = code == 20;
    }
  }
  close();
  return out;
}

// Kinds the writer stores (what else a drawing holds is left out and noted).
const std::set<std::string> kStoredKinds = {
  "TEXT", "ATTRIB", "ATTDEF", "BLOCK", "ENDBLK", "SEQEND", "INSERT", "VERTEX", "POLYLINE", "ARC", "CIRCLE",
  "LINE", "POINT", "3DFACE", "SOLID", "TRACE", "ELLIPSE", "SPLINE", "RAY", "XLINE", "MTEXT", "LWPOLYLINE",
  "DICTIONARY", "BLOCK_RECORD", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE",
  "GROUP", "MLINESTYLE", "ACDBPLACEHOLDER", "ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "LAYOUT", "DIMENSION", "ARC_DIMENSION", "VIEWPORT", "XRECORD", "TOLERANCE", "LEADER", "MLINE", "IMAGE", "IMAGEDEF", "WIPEOUT", "HELIX",
  "HATCH"};

// Kinds the writer left out, over every drawing of a test (for its log).
std::map<std::string, long> g_leftOut;

struct RoundTrip
{
  std::string failure;                             // empty when the copy read back
  std::size_t compared = 0;
  std::vector<std::string> differences;
};

RoundTrip roundTrip(OdDbDatabase* pDb, OdDb::DwgVersion version)
{
  RoundTrip out;
  const DwgWriteResult written = odDbWriteDwg(pDb, version);
  if (written.version != version)
    out.failure = "written as another version";
  for (const std::string& note : written.notes)
  {
    // "<count> <kind> record(s) left out: ..."
    std::istringstream words(note);
    long count = 0;
    std::string kind;
    if (words >> count >> kind)
      g_leftOut[kind] += count;
  }
  OdDbDatabasePtr pCopy;
  try
  {
    pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
  }
  catch (const OdError& e)
  {
    out.failure = e.description().toUtf8();
    return out;
  }
  const std::map<OdUInt64, Shown> before = shownRecords(pDb), after = shownRecords(pCopy.get());
  for (const auto& [handle, shown] : before)
  {
    if (!kStoredKinds.count(shown.kind))
      continue;
    ++out.compared;
    const auto it = after.find(handle);
    if (it == after.end())
      out.differences.push_back("handle " + std::to_string(handle) + " (" + shown.kind + ") lost");
    else if (!(it->second == shown) &&
             !(shown.point.empty() && it->second.kind == shown.kind && it->second.layer == shown.layer &&
               it->second.text == shown.text))          // a record without a point may gain the default one
      out.differences.push_back("handle " + std::to_string(handle) + " " + shown.kind + " [" + shown.layer + "|" +
                                shown.text + "|" + shown.point + "] became " + it->second.kind + " [" +
                                it->second.layer + "|" + it->second.text + "|" + it->second.point + "]");
  }
  return out;
}

// Both formats the writer stores: R2000 and the 2004 one. The test drawings
// are taken in four shards (every fourth file), so ctest spreads them over
// the cores.
const int kShards = 4;

class DwgWriterVersions : public ::testing::TestWithParam<std::tuple<OdDb::DwgVersion, int>>
{
protected:
  OdDb::DwgVersion version() const { return std::get<0>(GetParam()); }
  // This test's shard of the sorted files.
  std::vector<fs::path> shard(std::vector<fs::path> files) const
  {
    std::sort(files.begin(), files.end());
    std::vector<fs::path> mine;
    for (std::size_t i = 0; i < files.size(); ++i)
      if (int(i % kShards) == std::get<1>(GetParam()))
        mine.push_back(files[i]);
    return mine;
  }
};

TEST_P(DwgWriterVersions, TestDataDrawingsSurviveADwgRoundTrip)
{
  const fs::path root = testdataDir() / "dwg";
  if (!fs::exists(root))
    GTEST_SKIP() << "no test data at " << root;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().extension() == ".dwg")
      files.push_back(entry.path());
  files = shard(files);
  std::size_t tried = 0, good = 0;
  for (const fs::path& path : files)
  {
    const std::vector<OdUInt8> bytes = readAll(path);
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
    }
    catch (const OdError&)
    {
      continue;                                     // unreadable inputs are the reader's tests' business
    }
    ++tried;
    const RoundTrip trip = roundTrip(pDb.get(), version());
    EXPECT_TRUE(trip.failure.empty()) << path << ": " << trip.failure;
    EXPECT_TRUE(trip.differences.empty()) << path << ": " << trip.differences.size() << " differences, first "
                                          << (trip.differences.empty() ? "" : trip.differences.front());
    if (trip.failure.empty() && trip.differences.empty())
      ++good;
  }
  EXPECT_GT(tried, 100u / kShards);
  std::printf("DWG round trips: %zu of %zu drawings kept every stored record\n", good, tried);
  for (const auto& [kind, count] : g_leftOut)
    std::printf("  left out: %ld %s\n", count, kind.c_str());
  g_leftOut.clear();
}


// Drawings read from DXF files (every version the DXF reader takes) saved
// as DWG keep what the writer stores.
TEST_P(DwgWriterVersions, DxfDrawingsSurviveADwgRoundTrip)
{
  const fs::path root = testdataDir() / "dxf";
  if (!fs::exists(root))
    GTEST_SKIP() << "no test data at " << root;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().extension() == ".dxf" && fs::file_size(entry.path()) < 20'000'000)
      files.push_back(entry.path());
  files = shard(files);
  std::size_t tried = 0, good = 0;
  for (const fs::path& path : files)
  {
    const std::vector<OdUInt8> bytes = readAll(path);
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = odDbReadDxf(bytes.data(), bytes.size(), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    ++tried;
    RoundTrip trip;
    try
    {
      trip = roundTrip(pDb.get(), version());
    }
    catch (const OdError& e)
    {
      trip.failure = "write failed: " + e.description().toUtf8();
    }
    EXPECT_TRUE(trip.failure.empty()) << path << ": " << trip.failure;
    EXPECT_TRUE(trip.differences.empty()) << path << ": " << trip.differences.size() << " differences, first "
                                          << (trip.differences.empty() ? "" : trip.differences.front());
    if (trip.failure.empty() && trip.differences.empty())
      ++good;
  }
  EXPECT_GT(tried, 10u / kShards);
  std::printf("DXF to DWG round trips: %zu of %zu drawings kept every stored record\n", good, tried);
}

INSTANTIATE_TEST_SUITE_P(Formats, DwgWriterVersions,
                         ::testing::Combine(::testing::Values(OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27,
                                                              OdDb::vAC32),
                                            ::testing::Range(0, kShards)));

} // namespace
namespace {

OdDbDatabasePtr dxfFixture(const std::string& entities, const std::string& tables = std::string())
{
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n" +
                          (tables.empty() ? std::string() : "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n") +
                          "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  return odDbReadDxf(dxf.data(), dxf.size(), &audit);
}

// The read-back drawing's groups as "code=value;" (both trimmed).
std::string savedAndReadBack(OdDbDatabase* pDb)
{
  const DwgWriteResult written = odDbWriteDwg(pDb, OdDb::vAC15);
  OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
  std::istringstream in(odDbWriteDxf(pCopy.get(), false, OdDb::vAC24));
  std::string code, value, out;
  while (std::getline(in, code) && std::getline(in, value))
    out += std::to_string(std::atoi(code.c_str())) + "=" + std::string(odDbDxfTrimmed(value)) + ";";
  return out;
}

// Values past what the format's fields hold are cut to fit, never written
// with lengths or counts that wrap and corrupt what follows.
TEST(DwgWriter, ValuesBeyondTheFormatsFieldsAreCutToFit)
{
  const std::string longText(40000, 'x');
  OdDbDatabasePtr pDb = dxfFixture("0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n1\n1\n" + longText + "\n0\nLINE\n8\n0\n10\n5\n20\n6\n11\n7\n21\n8\n");
  const std::string back = savedAndReadBack(pDb.get());
  EXPECT_NE(back.find(std::string(0x7FFE, 'x')), std::string::npos);
  EXPECT_EQ(back.find(std::string(0x7FFF, 'x')), std::string::npos);
  // What follows the long text is intact.
  EXPECT_NE(back.find("100=AcDbLine;10=5;20=6;"), std::string::npos);

  std::string dashes;
  for (int i = 0; i < 300; ++i)
    dashes += "49\n0.5\n74\n0\n";
  OdDbDatabasePtr pLinetypes = dxfFixture(
    "0\nLINE\n8\n0\n6\nMANY\n10\n0\n20\n0\n11\n1\n21\n1\n",
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nMANY\n70\n0\n3\nmany dashes\n72\n65\n73\n300\n40\n150\n" + dashes + "0\nENDTAB\n");
  const std::string linetypes = savedAndReadBack(pLinetypes.get());
  const std::size_t at = linetypes.find("2=MANY;");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(linetypes.find("73=255;", at), std::string::npos);
}

// Counts in a record that its groups cannot hold leave the record out
// (noted) rather than make the writer loop or allocate for them.
TEST(DwgWriter, CountsBeyondTheRecordLeaveItOut)
{
  const char* const kRecords[] = {
    "0\nHATCH\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n1\n72\n4\n94\n3\n73\n0\n74\n0\n95\n2000000000\n96\n4\n",
    "0\nHATCH\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n1500000000\n",
    "0\nHATCH\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n900000000\n",
  };
  for (const char* record : kRecords)
  {
    OdDbDatabasePtr pDb = dxfFixture(std::string(record) + "0\nLINE\n8\n0\n10\n5\n20\n6\n11\n7\n21\n8\n");
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), OdDb::vAC15);
    bool noted = false;
    for (const std::string& note : written.notes)
      noted = noted || note.find("HATCH") != std::string::npos;
    EXPECT_TRUE(noted);
    EXPECT_NO_THROW(odDbReadDwg(written.bytes.data(), written.bytes.size()));
  }
}

// Each kind the writer stores, with the values that need care, reads back
// with those values.
TEST(DwgWriter, EntityValuesReadBack)
{
  struct Case
  {
    const char* name;
    const char* entity;
    std::vector<const char*> expected;           // texts the read-back DXF holds
  };
  const Case cases[] = {
    {"text with alignment", "0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n2.5\n1\nhello\n72\n1\n11\n3\n21\n4\n", {"1=hello;", "72=1;11=3;21=4;"}},
    {"closed polyline with bulges", "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n1\n20\n0\n10\n1\n20\n1\n", {"90=3;70=1;10=0;20=0;42=0.5;10=1;20=0;10=1;20=1;"}},
    {"arc in degrees", "0\nARC\n8\n0\n10\n1\n20\n1\n40\n2\n50\n30\n51\n120\n", {"50=29.999999999999996;51=119.99999999999999;"}},
    {"3D line", "0\nLINE\n8\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n", {"10=1;20=2;30=3;11=4;21=5;31=6;"}},
    {"solid hatch with a polyline path",
     "0\nHATCH\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n97\n0\n75\n0\n76\n1\n98\n0\n",
     {"2=SOLID;70=1;71=0;91=1;92=2;72=0;73=1;93=3;10=0;20=0;10=4;20=0;10=4;20=3;97=0;"}},
    {"multi-line text in chunks", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n3\nfirst chunk \n1\nlast chunk\n", {"first chunk last chunk"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbDatabasePtr pDb = dxfFixture(c.entity);
    const std::string back = savedAndReadBack(pDb.get());
    for (const char* text : c.expected)
      EXPECT_NE(back.find(text), std::string::npos) << text << "\n" << back.substr(back.find("ENTITIES"), 800);
  }
}

// A save that fails leaves the file that was there as it was, and no
// partial file beside it.
TEST(DwgWriter, AFailedSaveLeavesTheOldFile)
{
  odDbInstallDwgWriter();
  const fs::path dir = fs::temp_directory_path() / ("vt_dwg_write_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "drawing.dwg";
  OdDbDatabasePtr pDb = dxfFixture("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n");
  pDb->writeFile(OdString(target.string()), OdDb::kDwg, OdDb::vAC15);
  const std::vector<OdUInt8> good = readAll(target);
  ASSERT_FALSE(good.empty());
  EXPECT_NO_THROW(odDbReadDwg(good.data(), good.size()));
  // A database without model and paper space cannot be saved.
  OdDbDatabasePtr pEmpty = OdDbDatabase::createEmpty();
  EXPECT_THROW(pEmpty->writeFile(OdString(target.string()), OdDb::kDwg, OdDb::vAC15), OdError);
  EXPECT_EQ(readAll(target), good);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
  fs::remove_all(dir);
}

} // namespace
namespace {

// Versions without a writer of their own are saved as the nearest one that
// has one, and the result says so; the file's tag is the version written.
TEST(DwgWriter, VersionsAreSavedAsTheNearestWrittenOne)
{
  OdDbDatabasePtr pDb = dxfFixture("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n");
  struct Case
  {
    OdDb::DwgVersion asked, written;
    const char* tag;
  };
  const Case cases[] = {{OdDb::vAC14, OdDb::vAC15, "AC1015"}, {OdDb::vAC15, OdDb::vAC15, "AC1015"},
                        {OdDb::vAC18, OdDb::vAC18, "AC1018"}, {OdDb::vAC21, OdDb::vAC24, "AC1024"},
                        {OdDb::vAC24, OdDb::vAC24, "AC1024"}, {OdDb::vAC27, OdDb::vAC27, "AC1027"},
                        {OdDb::vAC32, OdDb::vAC32, "AC1032"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdDb::versionName(c.asked));
    const DwgWriteResult result = odDbWriteDwg(pDb.get(), c.asked);
    EXPECT_EQ(result.version, c.written);
    ASSERT_GE(result.bytes.size(), 6u);
    EXPECT_EQ(result.bytes.substr(0, 6), c.tag);
    bool noted = false;
    for (const std::string& note : result.notes)
      noted = noted || note.find("saved as") != std::string::npos;
    EXPECT_EQ(noted, c.asked != c.written);
    EXPECT_NO_THROW(odDbReadDwg(result.bytes.data(), result.bytes.size()));
  }
}

} // namespace

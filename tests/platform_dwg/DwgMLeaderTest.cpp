// Multileaders read from DWG as the same entity the DXF reader makes, and
// written back: copies in every version keep each one with its leader
// lines, text and references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OdDbHostAppServices.h"
#include "DwgTestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "dwg/DwgFile.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

// Reduces multileaders to plain strings keyed by handle, so that drawings read from different
// files or versions can be compared with ==. One view takes what the entity's methods report, the
// other takes the raw groups out of a DXF export. The tests compare DWG files with their DXF
// twins, copies of test drawings in six versions with their sources, and a multileader built in
// code with the values it was given. The views hold strings and no pointers, so they stay valid
// after their database is gone.
std::string fmt(double v)
{
  char buffer[40];
  // Nine significant digits hide rounding noise, so 0.1 + 0.2 prints as 0.3. Values under 1e-12 in
  // size become plain 0, which also keeps a negative zero from printing as "-0" and failing the
  // comparison.
  std::snprintf(buffer, sizeof buffer, "%.9g", std::abs(v) < 1e-12 ? 0.0 : v);
  return buffer;
}

std::string fmt(const OdGePoint3d& p) { return "(" + fmt(p.x) + "," + fmt(p.y) + "," + fmt(p.z) + ")"; }

// What a multileader shows: where its lines run, its text and where it
// stands, the style and block it refers to.
struct Shown
{
  // Numbers are held as formatted by fmt, so equality means equal to nine digits. Style and
  // content are handles in decimal, which can be compared between two databases where object ids
  // cannot.
  std::string block, layer, lines, text, location, height, style, content;
  bool operator==(const Shown& o) const
  {
    return block == o.block && layer == o.layer && lines == o.lines && text == o.text && location == o.location &&
           height == o.height && style == o.style && content == o.content;
  }
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
  return out << s.block << " " << s.layer << " lines " << s.lines << " text '" << s.text << "' at " << s.location
             << " h " << s.height << " style " << s.style << " content " << s.content;
}

// Goes through the records of the block table and not just model space, so multileaders in layouts
// and in ordinary blocks are found too. A block without any adds nothing to the map.
std::map<OdUInt64, Shown> multileaders(OdDbDatabase* pDb)
{
  std::map<OdUInt64, Shown> out;
  OdDbSymbolTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr pBlock = it->getRecord();
    for (OdDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
      OdDbMLeaderPtr pLeader = OdDbMLeader::cast(e->entity().get());
      if (!pLeader)
        continue;
      Shown s;
      s.block = pBlock->getName().toUtf8();
      // Block names do not depend on case, and two files may spell the same one differently, such
      // as *Model_Space and *MODEL_SPACE.
      std::transform(s.block.begin(), s.block.end(), s.block.begin(), ::toupper);
      s.layer = pLeader->layer().toUtf8();
      // Each line becomes one bracketed run of points, such as [(0,0,0)(10,5,0)], so a vertex that
      // moves from one line to the next shows as a difference even when the points are the same.
      for (const OdGePoint3dArray& line : pLeader->leaderLines())
      {
        s.lines += "[";
        for (unsigned k = 0; k < line.length(); ++k)
          s.lines += fmt(line[k]);
        s.lines += "]";
      }
      s.text = pLeader->textContents().toUtf8();
      s.location = fmt(pLeader->textLocation());
      s.height = fmt(pLeader->textHeight());
      s.style = std::to_string(static_cast<OdUInt64>(pLeader->MLeaderStyle().handle()));
      s.content = std::to_string(static_cast<OdUInt64>(pLeader->blockContentId().handle()));
      out[static_cast<OdUInt64>(pLeader->objectId().handle())] = s;
    }
  }
  return out;
}

// Each multileader's own groups as DXF writes them, by handle.
std::map<std::string, std::string> multileaderGroups(OdDbDatabase* pDb)
{
  std::map<std::string, std::string> out;
  // The export is in one fixed version whatever the drawing came from, so two results differ by
  // their data and not by the form of the DXF.
  std::istringstream in(odDbWriteDxf(pDb, false, OdDb::vAC24));
  std::string codeLine, value, handle, body;
  bool inLeader = false, own = false;
  while (std::getline(in, codeLine) && std::getline(in, value))
  {
    const int code = std::atoi(codeLine.c_str());
    // Trailing blanks and carriage returns go first. A value of blanks is then empty, and the
    // erase below has nothing left to remove.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
      value.pop_back();
    value.erase(0, value.find_first_not_of(' '));
    if (code == 0)
    {
      // A record ends where the next group 0 begins, so its groups are stored at that point. The
      // last multileader is stored too, because ENDSEC follows it with a group 0.
      if (inLeader)
        out[handle] = body;
      inLeader = value == "MULTILEADER";
      own = false;
      body.clear();
      continue;
    }
    if (!inLeader)
      continue;
    // The handle comes from the part before the AcDbMLeader marker and becomes the key. Other
    // groups before the marker, such as the layer, are left out of the body, and so is extended
    // data, whose codes start at 1000.
    if (code == 5)
      handle = value;
    else if (code == 100 && value == "AcDbMLeader")
      own = true;
    else if (own && code < 1000)
      body += std::to_string(code) + "=" + value + ";";
  }
  return out;
}

// An OdError from the reader passes through to the caller; the test of the copies relies on this
// to skip drawings the reader refuses.
OdDbDatabasePtr readDwgFile(const fs::path& path)
{
  const std::vector<OdUInt8> bytes = readAll(path);
  OdDbAuditInfo audit;
  return odDbReadDwg(bytes.data(), bytes.size(), &audit);
}

} // namespace

// The DWG and DXF files of one drawing show the same multileaders.
TEST(DwgMLeaders, ReadAsTheirDxfTwins)
{
  static const char* const kPairs[][2] = {
    {"libredwg/2000/Leader.dwg", "libredwg/2000/Leader.dxf"},
    {"libredwg/2004/Leader.dwg", "libredwg/2004/Leader.dxf"},
    {"libredwg/2007/Leader.dwg", "libredwg/2007/Leader.dxf"},
    {"libredwg/2010/Leader.dwg", "libredwg/2010/Leader.dxf"},
    {"libredwg/2013/Leader.dwg", "libredwg/2013/Leader.dxf"},
    {"libredwg/example_2000.dwg", "libredwg/example_2000.dxf"},
    {"libredwg/example_2010.dwg", "libredwg/example_2010.dxf"},
    {"libredwg/example_2013.dwg", "libredwg/example_2013.dxf"},
    {"libredwg/example_2018.dwg", "libredwg/example_2018.dxf"},
    {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1015_ascii.dxf"},
    {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1018_ascii.dxf"},
    {"acadsharp/sample_AC1021.dwg", "acadsharp/sample_AC1021_ascii.dxf"},
    {"acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1024_ascii.dxf"},
    {"acadsharp/sample_AC1027.dwg", "acadsharp/sample_AC1027_ascii.dxf"},
    {"acadsharp/sample_AC1032.dwg", "acadsharp/sample_AC1032_ascii.dxf"},
  };
  if (!fs::exists(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data at " << testdataDir();
  std::size_t compared = 0;
  for (const auto& pair : kPairs)
  {
    const fs::path dwgPath = testdataDir() / "dwg" / pair[0], dxfPath = testdataDir() / "dxf" / pair[1];
    // Pairs that are not on disk are passed over; the count at the end of the test keeps a nearly
    // empty data folder from passing.
    if (!fs::exists(dwgPath) || !fs::exists(dxfPath))
      continue;
    const std::map<OdUInt64, Shown> fromDwg = multileaders(readDwgFile(dwgPath).get());
    const std::vector<OdUInt8> dxf = readAll(dxfPath);
    OdDbDatabasePtr pDxf = odDbReadDxf(dxf.data(), dxf.size());
    const std::map<OdUInt64, Shown> fromDxf = multileaders(pDxf.get());
    EXPECT_FALSE(fromDxf.empty()) << pair[1];
    // What the DXF reader made goes into DWG as well.
    const DwgWriteResult written = odDbWriteDwg(pDxf.get(), OdDb::vAC24);
    const std::map<OdUInt64, Shown> viaDwg =
      multileaders(odDbReadDwg(written.bytes.data(), written.bytes.size()).get());
    EXPECT_EQ(viaDwg.size(), fromDxf.size()) << pair[1];
    for (const auto& [handle, shown] : fromDxf)
      if (viaDwg.count(handle))
        EXPECT_EQ(viaDwg.at(handle), shown) << pair[1] << " as DWG " << std::hex << handle;
      else
        ADD_FAILURE() << pair[1] << " as DWG lacks " << std::hex << handle;
    // Equal sizes, together with the lookup of each DXF handle below, prove that both maps hold
    // the same handles. With the DXF side alone looped over, an extra multileader in the DWG would
    // otherwise go unseen.
    ASSERT_EQ(fromDwg.size(), fromDxf.size()) << pair[0];
    for (const auto& [handle, shown] : fromDxf)
    {
      const auto it = fromDwg.find(handle);
      ASSERT_NE(it, fromDwg.end()) << pair[0] << " lacks " << std::hex << handle;
      EXPECT_EQ(it->second, shown) << pair[0] << " " << std::hex << handle;
      // The counter goes up for each pair compared, and the first one is printed as a sample.
      if (!compared++)
        std::printf("first: %s\n", ::testing::PrintToString(shown).c_str());
    }
  }
  EXPECT_GT(compared, 50u);
}

// The copies of every test drawing in six versions take minutes under the
// sanitizers: the drawings are split so that ctest runs the parts side by side.
constexpr int kMLeaderShards = 4;
class DwgMLeaderShards : public ::testing::TestWithParam<int>
{
};

// Every drawing's multileaders come back from a DWG copy in each version
// this system saves, with the same handles, lines, text and references.
TEST_P(DwgMLeaderShards, CopiesInEveryVersionKeepThem)
{
  const fs::path root = testdataDir() / "dwg";
  if (!fs::exists(root))
    GTEST_SKIP() << "no test data at " << testdataDir();
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().extension() == ".dwg")
      files.push_back(entry.path());
  // The order of a directory walk is unspecified. Each part lists the files for itself, so without
  // sorting the parts could disagree and leave drawings out or test them twice.
  std::sort(files.begin(), files.end());
  std::size_t drawings = 0, kept = 0, exact = 0;
  // With four parts, part 1 takes files 1, 5, 9 and so on.
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kMLeaderShards)
  {
    const fs::path& path = files[i];
    OdDbDatabasePtr pDb;
    try
    {
      pDb = readDwgFile(path);
    }
    catch (const OdError&)
    {
      continue;                                     // versions this reader refuses
    }
    const std::map<OdUInt64, Shown> before = multileaders(pDb.get());
    if (before.empty())
      continue;
    ++drawings;
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC21, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
    {
      DwgWriteResult written;
      try
      {
        written = odDbWriteDwg(pDb.get(), version);
      }
      catch (const OdError& error)
      {
        ADD_FAILURE() << path << " v" << version << ": " << error.description().toUtf8();
        // A failed write is reported and the next version is still tried.
        continue;
      }
      OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
      const std::map<OdUInt64, Shown> after = multileaders(pCopy.get());
      // Copies in other versions are held to the shorter Shown comparison below. A drawing whose
      // own version is not among the six adds nothing to exact.
      if (written.version == pDb->originalFileVersion())
      {
        // Written in its own version, every group comes back as read.
        EXPECT_EQ(multileaderGroups(pCopy.get()), multileaderGroups(pDb.get())) << path << " v" << version;
        ++exact;
      }
      ASSERT_EQ(after.size(), before.size()) << path << " v" << version;
      for (const auto& [handle, shown] : before)
      {
        const auto it = after.find(handle);
        ASSERT_NE(it, after.end()) << path << " v" << version << " lost " << std::hex << handle;
        EXPECT_EQ(it->second, shown) << path << " v" << version << " " << std::hex << handle;
        ++kept;
      }
    }
  }
  // Each part holds about a quarter of the drawings with multileaders (23 in
  // all, 19 of them copied exactly in their own version).
  EXPECT_GT(drawings, 3u);
  EXPECT_GT(exact, 2u);
  std::printf("multileaders kept: %zu in %zu drawings, %zu copies exact\n", kept, drawings, exact);
}

// Range leaves out its end, so the parts are 0 to 3 and together they cover each file once.
INSTANTIATE_TEST_SUITE_P(Shards, DwgMLeaderShards, ::testing::Range(0, kMLeaderShards));

// A multileader built in code goes into DWG and comes back with its lines,
// landing, text, arrow size and attachments, in the versions before and
// after the leader lines took their own settings.
TEST(DwgMLeaders, BuiltInCodeSurviveDwg)
{
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.createDatabase(true, OdDb::kMetric);
  {
    // The block around this part lets go of the pointers opened for write before the database is
    // written.
    OdDbBlockTableRecordPtr pSpace = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbMLeaderPtr pLeader = OdDbMLeader::createObject();
    pLeader->setDatabaseDefaults(pDb);
    pSpace->appendOdDbEntity(pLeader);
    OdDbMTextPtr pText = OdDbMText::createObject();
    // The text holds a single backslash: \P is the paragraph break of MTEXT, so this is two lines.
    pText->setContents(OdString(L"ONE\\PTWO"));
    pText->setLocation(OdGePoint3d(12, 6, 0));
    pText->setTextHeight(2.0);
    pText->setAttachment(OdDbMText::kTopLeft);
    pLeader->setMText(pText);
    int line = -1;
    pLeader->addLeaderLine(OdGePoint3d(10, 5, 0), line);
    // The arrow end goes in front of the point given to addLeaderLine, so the line runs from
    // (0,0,0) to (10,5,0) and has the two vertices checked below.
    pLeader->addFirstVertex(line, OdGePoint3d(0, 0, 0));
    pLeader->setDoglegLength(line, 1.5);
    pLeader->setArrowSize(0.75);
    pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentBottomLine, OdDbMLeaderStyle::kLeftLeader);
  }
  for (OdDb::DwgVersion version : {OdDb::vAC21, OdDb::vAC24, OdDb::vAC27})
  {
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    ASSERT_FALSE(pCopy.isNull()) << version;
    OdDbBlockTableRecordPtr pSpace = pCopy->getModelSpaceId().safeOpenObject();
    int found = 0;
    for (OdDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
    {
      OdDbMLeaderPtr pLeader = OdDbMLeader::cast(it->entity().get());
      if (pLeader.isNull())
        continue;
      ++found;
      // Stops the test on a wrong count, since the calls below use index 0.
      ASSERT_EQ(pLeader->numLeaderLines(), 1) << version;
      EXPECT_EQ(pLeader->numVertices(0), 2) << version;
      EXPECT_EQ(pLeader->firstVertex(0), OdGePoint3d(0, 0, 0)) << version;
      EXPECT_DOUBLE_EQ(pLeader->doglegLength(0), 1.5) << version;
      EXPECT_EQ(pLeader->textContents(), OdString(L"ONE\\PTWO")) << version;
      EXPECT_EQ(pLeader->textLocation(), OdGePoint3d(12, 6, 0)) << version;
      EXPECT_DOUBLE_EQ(pLeader->arrowSize(), 0.75) << version;
      EXPECT_EQ(pLeader->textAttachmentType(OdDbMLeaderStyle::kLeftLeader), OdDbMLeaderStyle::kAttachmentBottomLine)
          << version;
    }
    // Without this count a copy that lost the multileader would pass, as the checks in the loop
    // would not run.
    EXPECT_EQ(found, 1) << version;
  }
}

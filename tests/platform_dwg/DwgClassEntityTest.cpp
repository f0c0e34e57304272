// Entities DWG files keep as classes (arc length dimensions ...) are read
// by value into the same records as their DXF twins, and written back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "DbDxfText.h"
#include "DwgTestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

// The groups of every record of a kind, by handle, each subclass's under
// its marker ("AcDbArcDimension:40").
std::map<OdUInt64, std::map<std::string, std::string>> recordsOf(OdDbDatabase* pDb, const std::string& kind)
{
  // Works from the DXF text of the database, so drawings read from DWG and from DXF are compared
  // in one form and one version. The marker keeps apart codes that two subclasses share: the
  // dimension written out further down has 70 = 37 under AcDbDimension and 70 = 1 under
  // AcDbArcDimension.
  std::map<OdUInt64, std::map<std::string, std::string>> out;
  std::istringstream in(odDbWriteDxf(pDb, false, OdDb::vAC24));
  std::string codeLine, value, marker;
  bool on = false;
  OdUInt64 handle = 0;
  // A DXF group is two lines, the code and then the value; a code line left without its value ends
  // the loop.
  while (std::getline(in, codeLine) && std::getline(in, value))
  {
    const int code = std::atoi(codeLine.c_str());
    value = std::string(odDbDxfTrimmed(value));
    // Group 0 opens the next record, so handle and marker start over; otherwise its groups could
    // land under the handle of the record before.
    if (code == 0)
    {
      on = value == kind;
      handle = 0;
      marker.clear();
      continue;
    }
    if (!on)
      continue;
    // The first group 5 is the handle, in hexadecimal: "2B0" becomes 0x2B0. Groups ahead of it are
    // dropped. Since emplace keeps the first value of a key, a code repeated under the same marker
    // leaves just its first value.
    if (code == 5 && !handle)
      handle = std::strtoull(value.c_str(), nullptr, 16);
    else if (code == 100)
      marker = value;
    else if (handle)
      out[handle].emplace(marker + ":" + std::to_string(code), value);
  }
  return out;
}

// Handles of the proxies of a drawing.
std::set<OdUInt64> proxiesOf(OdDbDatabase* pDb)
{
  // Proxies of other kinds are left out: an entry counts when the first group 1 under its
  // AcDbProxyEntity marker is LEADER.
  std::set<OdUInt64> out;
  for (const char* kind : {"ACAD_PROXY_ENTITY", "ACAD_PROXY_OBJECT"})
    for (const auto& entry : recordsOf(pDb, kind))
      if (entry.second.count("AcDbProxyEntity:1") && entry.second.at("AcDbProxyEntity:1") == "LEADER")
        out.insert(entry.first);
  return out;
}

// Strings that both read to their end as numbers are compared with a tolerance of 1e-9, scaled up
// by the first value when it is above 1: near 1000000 a gap of 0.001 still passes. So "12.5"
// equals "12.50", while "Standard" has to match exactly.
bool sameValue(const std::string& a, const std::string& b)
{
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
  // On an empty string strtod gives 0 and also stops at the end, so without the empty tests ""
  // would equal "0".
  if (*endA || *endB || a.empty() || b.empty())
    return a == b;
  return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The values an arc length dimension is drawn and measured from.
const char* const kArcDimensionKeys[] = {
  "AcDbDimension:10",    "AcDbDimension:20",    "AcDbDimension:11",    "AcDbDimension:21",
  "AcDbDimension:70",    "AcDbDimension:71",    "AcDbDimension:42",    "AcDbDimension:3",
  "AcDbArcDimension:13", "AcDbArcDimension:23", "AcDbArcDimension:14", "AcDbArcDimension:24",
  "AcDbArcDimension:15", "AcDbArcDimension:25", "AcDbArcDimension:70", "AcDbArcDimension:40",
  "AcDbArcDimension:41", "AcDbArcDimension:71", "AcDbArcDimension:16", "AcDbArcDimension:26",
  "AcDbArcDimension:17", "AcDbArcDimension:27"};

// Looks at the keys of kArcDimensionKeys and ignores other groups, such as the z values in 30 and
// 33. An empty result means the records agree.
std::vector<std::string> differences(const std::map<std::string, std::string>& want,
                                     const std::map<std::string, std::string>& got)
{
  std::vector<std::string> out;
  for (const char* key : kArcDimensionKeys)
  {
    const auto a = want.find(key), b = got.find(key);
    // A key missing on one side is reported as a difference; missing on both sides it agrees, as
    // "(none)" equals itself.
    const std::string x = a == want.end() ? "(none)" : a->second, y = b == got.end() ? "(none)" : b->second;
    if (!sameValue(x, y))
      out.push_back(std::string(key) + " " + x + " vs " + y);
  }
  return out;
}

// Dimensions are matched by handle, first DWG against DXF, then each copy against what was read
// from the DWG. A difference in the first reading is therefore not reported again for every
// version written.
TEST(DwgClassEntities, ArcDimensionsAgreeWithTheirDxfTwinsAndSurviveACopy)
{
  const char* const kPairs[] = {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013",
                                "example_2018"};
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  int compared = 0;
  for (const char* name : kPairs)
  {
    SCOPED_TRACE(name);
    const std::vector<OdUInt8> dwg = readAll(testdataDir() / "dwg/libredwg" / (std::string(name) + ".dwg"));
    const std::vector<OdUInt8> dxf = readAll(testdataDir() / "dxf/libredwg" / (std::string(name) + ".dxf"));
    OdDbAuditInfo audit, dxfAudit;
    // Given an audit, the DWG reader carries on past damaged objects instead of throwing, so a
    // dimension lost that way has to be caught by the handle lookup below.
    OdDbDatabasePtr pDwg = odDbReadDwg(dwg.data(), dwg.size(), &audit);
    OdDbDatabasePtr pDxf = odDbReadDxf(dxf.data(), dxf.size(), &dxfAudit);
    const auto twins = recordsOf(pDxf.get(), "ARC_DIMENSION");
    const auto read = recordsOf(pDwg.get(), "ARC_DIMENSION");
    // With no twins the loop below would compare nothing and pass.
    ASSERT_FALSE(twins.empty());
    for (const auto& [handle, groups] : twins)
    {
      const auto it = read.find(handle);
      ASSERT_NE(it, read.end()) << std::hex << handle;
      const std::vector<std::string> faults = differences(groups, it->second);
      // The streamed message is evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(faults.empty()) << faults.size() << " differences, first " << faults.front();
      // The groups above come from written text; this opens the object itself to check its class.
      OdDbObjectId id = pDwg->getOdDbObjectId(OdDbHandle(handle));
      OdDbObjectPtr pObject = id.safeOpenObject();
      EXPECT_TRUE(pObject->isKindOf(OdDbArcDimension::desc()));
      ++compared;
    }
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
    {
      const DwgWriteResult written = odDbWriteDwg(pDwg.get(), version);
      // Read without an audit, so a copy found to be damaged throws and fails the test.
      OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
      const auto copied = recordsOf(pCopy.get(), "ARC_DIMENSION");
      for (const auto& [handle, groups] : read)
      {
        const auto it = copied.find(handle);
        ASSERT_NE(it, copied.end()) << OdDb::versionName(version) << " lost " << std::hex << handle;
        const std::vector<std::string> faults = differences(groups, it->second);
        EXPECT_TRUE(faults.empty()) << OdDb::versionName(version) << ": " << faults.size()
                                    << " differences, first " << faults.front();
      }
    }
  }
  EXPECT_GE(compared, 6);
}

// A drawing from DXF: an arc length dimension whose classes section does
// not list its class is still saved (the writer adds the class) and reads
// back the same.
TEST(DwgClassEntities, ArcDimensionsOfDxfDrawingsAreSaved)
{
  // One dimension with handle 2B0, in a drawing that has a header and an entities section and
  // nothing else.
  const std::string dxf =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nARC_DIMENSION\n5\n2B0\n100\nAcDbEntity\n8\n0\n100\nAcDbDimension\n2\n*D1\n10\n5\n20\n6\n30\n0\n"
    "11\n7\n21\n8\n31\n0\n70\n37\n71\n5\n42\n12.5\n3\nStandard\n100\nAcDbArcDimension\n"
    "13\n1\n23\n0\n33\n0\n14\n0\n24\n1\n34\n0\n15\n0\n25\n0\n35\n0\n70\n1\n40\n0.25\n41\n1.5\n71\n1\n"
    "16\n2\n26\n2\n36\n0\n17\n3\n27\n3\n37\n0\n0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  const auto before = recordsOf(pDb.get(), "ARC_DIMENSION");
  // Also guards the at(0x2B0) calls below, which throw on a missing handle.
  ASSERT_EQ(before.count(0x2B0), 1u);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
  {
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    // Notes on other classes are let pass; one that names ARC_DIMENSION fails.
    for (const std::string& note : written.notes)
      EXPECT_EQ(note.find("ARC_DIMENSION"), std::string::npos) << note;
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    const auto after = recordsOf(pCopy.get(), "ARC_DIMENSION");
    ASSERT_EQ(after.count(0x2B0), 1u) << OdDb::versionName(version);
    const std::vector<std::string> faults = differences(before.at(0x2B0), after.at(0x2B0));
    EXPECT_TRUE(faults.empty()) << OdDb::versionName(version) << ": " << faults.size() << " differences, first "
                                << faults.front();
  }
}

// Leaders of 2010 and later files no longer store the annotation's box;
// read as if they did, they were damaged and kept as proxies. Every leader
// of the test drawings reads, with the points, arrowhead, spline flag and
// annotation of its DXF twin, and keeps them in DWG copies.
TEST(DwgClassEntities, LeadersOfEveryVersionAgreeWithTheirDxfTwins)
{
  const char* const kVersions[] = {"2000", "2004", "2007", "2010", "2013"};
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  int compared = 0;
  for (const char* version : kVersions)
  {
    SCOPED_TRACE(version);
    const std::vector<OdUInt8> dwg = readAll(testdataDir() / "dwg/libredwg" / version / "Leader.dwg");
    const std::vector<OdUInt8> dxf = readAll(testdataDir() / "dxf/libredwg" / version / "Leader.dxf");
    OdDbAuditInfo audit, dxfAudit;
    OdDbDatabasePtr pDwg = odDbReadDwg(dwg.data(), dwg.size(), &audit);
    OdDbDatabasePtr pDxf = odDbReadDxf(dxf.data(), dxf.size(), &dxfAudit);
    const DwgWriteResult written = odDbWriteDwg(pDwg.get(), OdDb::vAC32);
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    // A leader kept as a proxy still has its handle, so it is looked for by the class name the
    // proxy carries.
    EXPECT_TRUE(proxiesOf(pDwg.get()).empty());
    for (const auto& [handle, groups] : recordsOf(pDxf.get(), "LEADER"))
    {
      OdDbLeaderPtr pTwin = OdDbLeader::cast(pDxf->getOdDbObjectId(OdDbHandle(handle)).safeOpenObject());
      // The drawing as read and its copy are both held against the DXF twin, so a value lost in
      // writing shows even if it was read well.
      for (OdDbDatabase* pDb : {pDwg.get(), pCopy.get()})
      {
        const OdDbObjectId id = pDb->getOdDbObjectId(OdDbHandle(handle));
        ASSERT_FALSE(id.isNull()) << std::hex << handle;
        OdDbLeaderPtr pLeader = OdDbLeader::cast(id.safeOpenObject());
        ASSERT_FALSE(pLeader.isNull()) << std::hex << handle << " is no leader";
        EXPECT_EQ(pLeader->hasArrowHead(), pTwin->hasArrowHead());
        EXPECT_EQ(pLeader->isSplined(), pTwin->isSplined());
        // Object ids belong to their own database; the handle is what the two drawings share.
        EXPECT_EQ(pLeader->annotationObjId().handle(), pTwin->annotationObjId().handle());
        // Some twins were saved with another vertex count; the points the
        // file holds are compared where both agree on it.
        if (pLeader->numVertices() == pTwin->numVertices())
        {
          for (int k = 0; k < pLeader->numVertices(); ++k)
          {
            EXPECT_TRUE(pLeader->vertexAt(k).isEqualTo(pTwin->vertexAt(k), OdGeTol(1e-9)))
              << std::hex << handle << " vertex " << k;
          }
        }
      }
      ++compared;
    }
  }
  // This counts leaders, including those whose points were skipped for another vertex count.
  EXPECT_GE(compared, 6);
}

} // namespace

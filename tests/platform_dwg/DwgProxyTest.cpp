// Proxies saved as DWG: objects and entities of classes this system does not
// decode go back into a DWG copy with their class and bytes; where the bytes
// belong to another version the copy keeps the record, its class and its
// drawing instructions, and says what it dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "DbDxfText.h"
#include "DwgTestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "dwg/DwgBitReader.h"
#include "dwg/DwgDrawing.h"
#include "dwg/DwgFile.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

struct ProxyShown
{
  std::string kind;
  std::string layer;
  std::vector<std::pair<int, std::string>> groups;   // after the proxy's own marker
  std::string graphics;                              // hex of the drawing instructions (92 then 310)
  std::string joined() const
  {
    std::string out;
    for (const auto& [code, value] : groups)
      out += std::to_string(code) + "=" + value + ";";
    return out;
  }
  std::string value(int code) const
  {
    for (const auto& [c, v] : groups)
      if (c == code)
        return v;
    return std::string();
  }
};

// Every proxy record of a drawing, by handle, as its DXF shows it.
std::map<OdUInt64, ProxyShown> proxies(OdDbDatabase* pDb)
{
  std::map<OdUInt64, ProxyShown> out;
  std::istringstream in(odDbWriteDxf(pDb, false, OdDb::vAC24));
  std::string codeLine, value;
  ProxyShown current;
  OdUInt64 handle = 0;
  bool inProxy = false, own = false, inGraphics = false;
  auto close = [&] {
    if (inProxy && handle)
      out[handle] = current;
  };
  while (std::getline(in, codeLine) && std::getline(in, value))
  {
    const int code = std::atoi(codeLine.c_str());
    value = std::string(odDbDxfTrimmed(value));
    if (code == 0)
    {
      close();
      current = ProxyShown();
      current.kind = value;
      inProxy = value == "ACAD_PROXY_ENTITY" || value == "ACAD_PROXY_OBJECT";
      own = inGraphics = false;
      handle = 0;
      continue;
    }
    if (!inProxy)
      continue;
    if (code == 5 && !handle)
      handle = std::strtoull(value.c_str(), nullptr, 16);
    else if (code == 8 && !own)
      current.layer = value;
    else if (code == 100 && (value == "AcDbProxyEntity" || value == "AcDbProxyObject"))
      own = true;
    else if (own)
    {
      current.groups.push_back({code, value});
      if (code == 92)
        inGraphics = true;
      else if (code == 310 && inGraphics)
        current.graphics += value;
      else
        inGraphics = false;
    }
  }
  close();
  return out;
}

std::string bytesOfHex(const std::string& hex)
{
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The groups of a stored object other than its type, and its bytes split
// into the type and the rest (bit for bit; before 2010 the handle stream's
// start after the type moves with the type's size).
struct StoredObject
{
  std::string groups;                              // every group but the type (91) and the bytes (93, 310)
  int typeInData = -1;
  int type = -1;
  std::string rest;                                // the bits after the type, as '0' and '1'
};

StoredObject storedObject(const ProxyShown& shown, DwgVersion version)
{
  StoredObject out;
  std::string hex;
  bool data = false;
  for (const auto& [code, value] : shown.groups)
  {
    if (code == 91)
      out.type = std::atoi(value.c_str());
    else if (code == 93)
      data = true;
    else if (code == 310 && data)
      hex += value;
    else
      data = false;
    if (code != 91 && code != 93 && !(code == 310 && data))
      out.groups += std::to_string(code) + "=" + value + ";";
  }
  const std::string bytes = bytesOfHex(hex);
  if (bytes.empty())
    return out;
  DwgBitReader in(reinterpret_cast<const OdUInt8*>(bytes.data()), bytes.size(), version);
  out.typeInData = in.readOT();
  const OdUInt64 typeBits = in.bitPosition();
  if (version < DwgVersion::kR2010)
    out.rest = std::to_string(static_cast<OdUInt32>(in.readRL()) - typeBits) + ":";
  while (in.bitsRemaining() > 0)
    out.rest += in.readB() ? '1' : '0';
  // A type of another size moves the end; what pads the last byte does not count.
  while (!out.rest.empty() && out.rest.back() == '0')
    out.rest.pop_back();
  return out;
}

OdDb::DwgVersion writtenVersionOf(const std::vector<OdUInt8>& bytes)
{
  const std::string tag = DwgFile::versionTag(bytes.data(), bytes.size());
  if (tag == "AC1015") return OdDb::vAC15;
  if (tag == "AC1018") return OdDb::vAC18;
  if (tag == "AC1024") return OdDb::vAC24;
  if (tag == "AC1027") return OdDb::vAC27;
  if (tag == "AC1032") return OdDb::vAC32;
  return OdDb::kDHL_Unknown;
}

// The same object: same groups and bytes, the type in the bytes the one
// the record names (class numbers may change from file to file).
bool sameStored(const StoredObject& a, const StoredObject& b)
{
  return a.groups == b.groups && a.rest == b.rest && a.typeInData == a.type && b.typeInData == b.type;
}

OdDbDatabasePtr copyOf(OdDbDatabase* pDb, OdDb::DwgVersion version, std::vector<std::string>* notes = nullptr)
{
  const DwgWriteResult written = odDbWriteDwg(pDb, version);
  if (notes)
    *notes = written.notes;
  return odDbReadDwg(written.bytes.data(), written.bytes.size());
}

std::vector<fs::path> testDrawings() { return testDwgFiles(); }

// The copies of every test drawing take minutes under the sanitizers: the
// work is split so that ctest runs the parts side by side.
constexpr int kProxyShards = 4;
class DwgProxyShards : public ::testing::TestWithParam<int>
{
};

// A copy in the version the drawing was read from holds every proxy with
// every group as read: its class, stored bytes and drawing instructions.
TEST_P(DwgProxyShards, CopiesOfTheSameVersionKeepEveryProxyAsStored)
{
  const std::vector<fs::path> files = testDrawings();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << testdataDir();
  std::size_t drawings = 0, kept = 0, objects = 0, entities = 0;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kProxyShards)
  {
    const fs::path& path = files[i];
    const std::vector<OdUInt8> bytes = readAll(path);
    const OdDb::DwgVersion version = writtenVersionOf(bytes);
    if (version == OdDb::kDHL_Unknown)
      continue;
    const DwgVersion dwgVersion = dwgVersionFromTag(DwgFile::versionTag(bytes.data(), bytes.size()));
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    const std::map<OdUInt64, ProxyShown> before = proxies(pDb.get());
    if (before.empty())
      continue;
    ++drawings;
    std::vector<std::string> notes;
    OdDbDatabasePtr pCopy;
    ASSERT_NO_THROW(pCopy = copyOf(pDb.get(), version, &notes)) << path;
    for (const std::string& note : notes)
      EXPECT_EQ(note.find("Proxy"), std::string::npos) << path << ": " << note;
    const std::map<OdUInt64, ProxyShown> after = proxies(pCopy.get());
    std::size_t lost = 0, changed = 0;
    for (const auto& [handle, shown] : before)
    {
      const auto it = after.find(handle);
      if (it == after.end())
        ++lost;
      else if (it->second.kind != shown.kind || it->second.layer != shown.layer ||
               !sameStored(storedObject(shown, dwgVersion), storedObject(it->second, dwgVersion)))
      {
        if (!changed++)
          ADD_FAILURE() << path << " first change " << std::hex << handle << "\n" << shown.kind << " " << shown.layer
                        << " " << shown.joined().substr(0, 300) << "\n" << it->second.kind << " " << it->second.layer
                        << " " << it->second.joined().substr(0, 300);
      }
      else
      {
        ++kept;
        ++(shown.kind == "ACAD_PROXY_ENTITY" ? entities : objects);
      }
    }
    EXPECT_EQ(lost, 0u) << path << ": proxies lost of " << before.size();
    EXPECT_EQ(changed, 0u) << path << ": proxies changed of " << before.size();
  }
  // Each part holds a quarter of the drawings with proxies (118 in all,
  // with 11,126 objects and some 200 entities; tables and the other
  // entities read by value since are no longer among them).
  EXPECT_GT(drawings, 20u);
  EXPECT_GT(objects, 1000u);
  EXPECT_GT(entities, 10u);
  std::printf("proxies kept as stored: %zu objects and %zu entities in %zu drawings\n", objects, entities, drawings);
}

INSTANTIATE_TEST_SUITE_P(Shards, DwgProxyShards, ::testing::Range(0, kProxyShards));

// Into another version the bytes cannot go: the records stay (handle,
// kind, layer, class, drawing instructions) and a note says what was lost.
TEST(DwgProxies, CopiesOfAnotherVersionKeepTheRecordsAndTheirGraphics)
{
  const std::vector<fs::path> files = testDrawings();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << testdataDir();
  std::size_t drawings = 0, withGraphics = 0, records = 0;
  // Every fourth drawing: the kinds of proxies repeat, the time does not.
  for (std::size_t i = 0; i < files.size(); i += 4)
  {
    const std::vector<OdUInt8> bytes = readAll(files[i]);
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    const std::map<OdUInt64, ProxyShown> before = proxies(pDb.get());
    if (before.empty())
      continue;
    const OdDb::DwgVersion other = writtenVersionOf(bytes) == OdDb::vAC15 ? OdDb::vAC32 : OdDb::vAC15;
    ++drawings;
    std::vector<std::string> notes;
    OdDbDatabasePtr pCopy;
    ASSERT_NO_THROW(pCopy = copyOf(pDb.get(), other, &notes)) << files[i];
    const bool noted = std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
      return n.find("Proxy data of") == 0 && n.find("cannot be carried into") != std::string::npos;
    });
    EXPECT_TRUE(noted) << files[i];
    const std::map<OdUInt64, ProxyShown> after = proxies(pCopy.get());
    for (const auto& [handle, shown] : before)
    {
      const auto it = after.find(handle);
      ASSERT_NE(it, after.end()) << files[i] << ": proxy " << std::hex << handle << " lost";
      EXPECT_EQ(it->second.kind, shown.kind) << files[i];
      EXPECT_EQ(it->second.layer, shown.layer) << files[i];
      EXPECT_EQ(it->second.graphics, shown.graphics) << files[i] << ": proxy " << std::hex << handle;
      ++records;
      if (!shown.graphics.empty())
        ++withGraphics;
    }
  }
  EXPECT_GT(drawings, 10u);
  EXPECT_GT(withGraphics, 0u);
  std::printf("proxies kept across versions: %zu in %zu drawings, %zu with graphics\n", records, drawings,
              withGraphics);
}

// R2000 files chain each block's entities through links in the entities.
// Entities written back as stored keep links to their old neighbours, so
// the chains the writer makes go around them: every link of a copy leads to
// an entity that links back.
TEST(DwgProxies, R2000ChainsOfEntitiesLeaveStoredProxiesOut)
{
  const std::vector<fs::path> files = testDrawings();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << testdataDir();
  std::size_t drawings = 0, stored = 0, links = 0;
  for (const fs::path& path : files)
  {
    const std::vector<OdUInt8> bytes = readAll(path);
    if (writtenVersionOf(bytes) != OdDb::vAC15)
      continue;
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    const std::map<OdUInt64, ProxyShown> before = proxies(pDb.get());
    const bool anyEntity = std::any_of(before.begin(), before.end(),
                                       [](const auto& p) { return p.second.kind == "ACAD_PROXY_ENTITY"; });
    if (!anyEntity)
      continue;
    ++drawings;
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), OdDb::vAC15);
    const DwgDrawing copy =
      DwgDrawing::read(DwgFile::open(reinterpret_cast<const OdUInt8*>(written.bytes.data()), written.bytes.size()));
    std::set<OdUInt64> storedEntities;
    for (const auto& [handle, shown] : before)
      if (shown.kind == "ACAD_PROXY_ENTITY" && !shown.value(1).empty())
        storedEntities.insert(handle);
    stored += storedEntities.size();
    for (const auto& [handle, object] : copy.objects())
    {
      if (!object.isEntity || storedEntities.count(handle))
        continue;
      for (const OdUInt64 link : {object.previous, object.next})
      {
        if (!link)
          continue;
        ++links;
        EXPECT_FALSE(storedEntities.count(link)) << path << ": " << std::hex << handle << " links to a stored proxy";
        const DwgObject* neighbour = copy.object(link);
        ASSERT_TRUE(neighbour) << path << ": " << std::hex << handle << " links to a missing " << link;
        EXPECT_TRUE(neighbour->previous == handle || neighbour->next == handle)
          << path << ": " << std::hex << link << " does not link back to " << handle;
      }
    }
  }
  EXPECT_GT(drawings, 2u);
  EXPECT_GT(stored, 5u);
  EXPECT_GT(links, 1000u);
}

// A proxy of a DXF file (class, drawing instructions, data in bits, the
// objects it names) is saved as the format's own proxy and reads back the
// same in every version written.
TEST(DwgProxies, DxfProxiesAreSavedAsTheFormatsProxies)
{
  const std::string dxf =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n"
    "0\nSECTION\n2\nCLASSES\n0\nCLASS\n1\nACME_WIDGET\n2\nAcmeWidget\n3\nAcme\n90\n0\n280\n1\n281\n1\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n1F0\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
    "0\nACAD_PROXY_ENTITY\n5\n1F1\n100\nAcDbEntity\n8\n0\n100\nAcDbProxyEntity\n90\n498\n91\n500\n"
    "92\n8\n310\n0800000000000000\n93\n20\n310\nABCDE0\n340\n1F0\n94\n0\n95\n25\n70\n0\n"
    "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  ASSERT_EQ(proxies(pDb.get()).count(0x1F1), 1u);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
  {
    SCOPED_TRACE(OdDb::versionName(version));
    std::vector<std::string> notes;
    OdDbDatabasePtr pCopy = copyOf(pDb.get(), version, &notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    const std::map<OdUInt64, ProxyShown> after = proxies(pCopy.get());
    const auto it = after.find(0x1F1);
    ASSERT_NE(it, after.end());
    const ProxyShown& p = it->second;
    EXPECT_EQ(p.kind, "ACAD_PROXY_ENTITY");
    EXPECT_EQ(p.value(90), "498");
    EXPECT_EQ(p.value(91), "500");
    EXPECT_EQ(p.graphics, "0800000000000000");
    EXPECT_EQ(p.value(93), "20");
    EXPECT_EQ(p.value(340), "1F0");
    EXPECT_EQ(p.value(95), "25");
    EXPECT_EQ(p.value(70), "0");
    // The data: the 310 group after the bit count.
    const auto data = std::find_if(p.groups.begin(), p.groups.end(), [](const auto& g) { return g.first == 93; });
    ASSERT_TRUE(data != p.groups.end() && data + 1 != p.groups.end());
    EXPECT_EQ((data + 1)->first, 310);
    EXPECT_EQ((data + 1)->second, "ABCDE0");
  }
}

// What a proxy holds, however its DXF spells it (92 or 160 for the drawing
// instructions, 93 or 162 for the data, 161 for its texts).
struct ProxyContent
{
  std::string classId, graphics, data, strings, dataBits, stringBits;
  int references = 0;
  bool operator==(const ProxyContent& o) const
  {
    return classId == o.classId && graphics == o.graphics && data == o.data && strings == o.strings &&
           dataBits == o.dataBits && stringBits == o.stringBits && references == o.references;
  }
};

ProxyContent contentOf(const ProxyShown& shown)
{
  ProxyContent c;
  std::string* binary = nullptr;
  bool dataSeen = false;
  for (const auto& [code, value] : shown.groups)
  {
    if (code == 310 || code == 311)
    {
      if (binary)
        *binary += value;
      continue;
    }
    binary = nullptr;
    if (code == 91)
      c.classId = value;
    else if (code == 92 || code == 160)
      binary = &c.graphics;
    else if (code == 93 || code == 162)
    {
      binary = &c.data;
      c.dataBits = value;
      dataSeen = true;
    }
    else if (code == 161)
    {
      binary = &c.strings;
      c.stringBits = value;
    }
    else if (dataSeen && code >= 330 && code <= 369)
      ++c.references;
  }
  // Bits past the count only pad the last byte.
  auto bits = [](const std::string& hex, const std::string& count) {
    std::string out;
    for (char h : hex)
    {
      const int v = std::stoi(std::string(1, h), nullptr, 16);
      for (int b = 3; b >= 0; --b)
        out += ((v >> b) & 1) ? '1' : '0';
    }
    out.resize(std::min<std::size_t>(out.size(), std::strtoull(count.c_str(), nullptr, 10)));
    return out;
  };
  c.data = bits(c.data, c.dataBits);
  c.strings = bits(c.strings, c.stringBits);
  return c;
}

// Proxies of DXF files of 2010 and later (drawing instructions, data and
// texts in the groups of those files) are saved as the format's proxies and
// read back whole in the versions that keep texts apart.
TEST(DwgProxies, ProxiesOfTestDxfFilesSurviveDwgCopies)
{
  const char* const kFiles[] = {"libredwg/2013/gh109_1.dxf", "libredwg/2010/gh209_1.dxf"};
  if (!fs::is_directory(testdataDir() / "dxf"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  std::size_t compared = 0, withTexts = 0;
  for (const char* name : kFiles)
  {
    const std::vector<OdUInt8> bytes = readAll(testdataDir() / "dxf" / name);
    OdDbAuditInfo audit;
    OdDbDatabasePtr pDb = odDbReadDxf(bytes.data(), bytes.size(), &audit);
    const std::map<OdUInt64, ProxyShown> before = proxies(pDb.get());
    ASSERT_FALSE(before.empty()) << name;
    for (OdDb::DwgVersion version : {OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
    {
      const std::map<OdUInt64, ProxyShown> after = proxies(copyOf(pDb.get(), version).get());
      for (const auto& [handle, shown] : before)
      {
        const auto it = after.find(handle);
        ASSERT_NE(it, after.end()) << name << " as " << OdDb::versionName(version) << ": " << std::hex << handle;
        const ProxyContent want = contentOf(shown), got = contentOf(it->second);
        EXPECT_TRUE(want == got) << name << " as " << OdDb::versionName(version) << ": " << std::hex << handle
                                 << " class " << want.classId << "/" << got.classId << " data bits "
                                 << want.dataBits << "/" << got.dataBits << " text bits " << want.stringBits << "/"
                                 << got.stringBits << " references " << want.references << "/" << got.references;
        ++compared;
        if (!want.strings.empty())
          ++withTexts;
      }
    }
  }
  EXPECT_GT(compared, 50u);
  EXPECT_GT(withTexts, 0u);
}

// A proxy whose groups do not hold what they announce (data shorter than
// its bit count, text that is not hex) is left out with a note, never
// written with made-up bytes.
TEST(DwgProxies, ProxiesWithBrokenDataAreLeftOut)
{
  const char* const kBodies[] = {"90\n499\n91\n500\n93\n64\n310\nABCD\n94\n0\n",
                                 "90\n499\n91\n500\n93\n8\n310\nXYZ1\n94\n0\n"};
  for (const char* body : kBodies)
  {
    const std::string dxf = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n"
                                        "0\nSECTION\n2\nOBJECTS\n"
                                        "0\nACAD_PROXY_OBJECT\n5\n2A0\n330\n0\n100\nAcDbProxyObject\n") +
                            body + "0\nENDSEC\n0\nEOF\n";
    OdDbAuditInfo audit;
    OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
    std::vector<std::string> notes;
    OdDbDatabasePtr pCopy = copyOf(pDb.get(), OdDb::vAC18, &notes);
    EXPECT_EQ(proxies(pCopy.get()).count(0x2A0), 0u) << body;
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
      return n.find("ACAD_PROXY_OBJECT record left out") != std::string::npos;
    })) << body;
  }
}

} // namespace

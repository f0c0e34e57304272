// The DWG reader on the real drawings of the test data: every file reads
// without a crash, and drawings that also come as DXF agree with their twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "DwgTestFiles.h"
#include "OdError.h"
#include "dwg/DwgDrawing.h"

namespace fs = std::filesystem;

namespace {

// Runs the DWG reader over the test drawings and checks it in two ways. The first two tests read
// each file found through readDrawing(), which turns a thrown OdError into an outcome, and check
// that outcome against the version tag. The other two read a DWG and its DXF twin and compare
// them, by handle through compareWithTwin() or by counting entity kinds. These open the drawing
// directly, so a refusal there fails the test. Without the test data the tests are skipped.
enum class Outcome { kFull, kRecovered, kRefused };

struct ReadResult
{
  // Starts as refused, so a result counts as read only once the reader has returned.
  Outcome outcome = Outcome::kRefused;
  std::string version;
  std::string message;
  // Entries in the object map, against the objects in the drawing below; the two must match for a
  // file that was read.
  std::size_t mapped = 0;
  std::size_t read = 0;
  std::size_t kept = 0;                            // objects whose own data stayed as stored
};

// Reads one drawing and sums up how it went. Only OdError is caught: another exception leaves this
// function and fails the calling test.
ReadResult readDrawing(const std::vector<OdUInt8>& bytes)
{
  ReadResult result;
  // Taken before the try block, so a refused file still reports its version and the tests can tell
  // an old release from a failure.
  result.version = DwgFile::versionTag(bytes.data(), bytes.size());
  try
  {
    const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
    const DwgDrawing drawing = DwgDrawing::read(file);
    result.mapped = drawing.objectMap().size();
    result.read = drawing.objects().size();
    // A single problem is enough for kRecovered; notes do not count against the file and only feed
    // the kept figure.
    result.outcome = drawing.problems().empty() ? Outcome::kFull : Outcome::kRecovered;
    result.kept = drawing.notes().size();
    if (!drawing.problems().empty())
      result.message = drawing.problems().front();
  }
  catch (const OdError& error)
  {
    result.outcome = Outcome::kRefused;
    result.message = error.description().toUtf8();
  }
  return result;
}

// Lists the drawings in sorted order, since directory iteration has no fixed one. A missing
// directory gives an empty list, which the tests take as a reason to skip; iterating over it would
// throw.
std::vector<fs::path> dwgFiles()
{
  std::vector<fs::path> files;
  const fs::path dir = testdataDir() / "dwg";
  if (!fs::is_directory(dir))
    return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".dwg")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DwgTestdata, EveryFileReadsOrIsRefusedWithAReason)
{
  const std::vector<fs::path> files = dwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << testdataDir();
  // Totals for one version tag. The set folds equal messages, so a reason shared by many files is
  // printed once.
  struct Row { int full = 0, recovered = 0, refused = 0; std::size_t objects = 0, kept = 0; std::set<std::string> reasons; };
  std::map<std::string, Row> table;
  for (const fs::path& path : files)
  {
    const ReadResult r = readDrawing(readAll(path));
    // Files without a tag share the row "?". The row is created at zero when a version is first
    // seen.
    Row& row = table[r.version.empty() ? "?" : r.version];
    row.objects += r.read;
    row.kept += r.kept;
    switch (r.outcome)
    {
    case Outcome::kFull: ++row.full; break;
    case Outcome::kRecovered: ++row.recovered; row.reasons.insert(r.message); break;
    case Outcome::kRefused: ++row.refused; row.reasons.insert(r.message); break;
    }
    const DwgVersion version = dwgVersionFromTag(r.version);
    if (version == DwgVersion::kUnknown)
    {
      // Releases before R13 are refused, and the message names them.
      EXPECT_EQ(r.outcome, Outcome::kRefused) << path;
      EXPECT_NE(r.message.find(r.version), std::string::npos) << path << ": " << r.message;
    }
    else if (r.outcome != Outcome::kRefused)
    {
      // Every object the map lists is read (as itself or kept as stored).
      EXPECT_EQ(r.read, r.mapped) << path << ": " << r.message;
      // Without this check a drawing with an empty object map would pass, as 0 objects read equals
      // 0 mapped.
      EXPECT_GT(r.read, 0u) << path;
    }
  }
  // The table goes to the log whether or not the checks above held, as EXPECT failures do not end
  // the test.
  std::ostringstream report;
  report << "version  full  recovered  refused  objects  kept-as-stored  reasons\n";
  for (const auto& [version, row] : table)
  {
    report << version << "   " << row.full << "     " << row.recovered << "          " << row.refused << "        "
           << row.objects << "    " << row.kept << "  ";
    for (const std::string& reason : row.reasons)
      report << "[" << reason << "] ";
    report << "\n";
  }
  std::cout << report.str();
}

// Stricter than the test above, which accepts a refusal of a known version: here each file with a
// known tag has to be read, though it may be with problems.
TEST(DwgTestdata, OnlyReleasesBeforeR13AreRefused)
{
  const std::vector<fs::path> files = dwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << testdataDir();
  for (const fs::path& path : files)
  {
    const ReadResult r = readDrawing(readAll(path));
    const DwgVersion version = dwgVersionFromTag(r.version);
    if (version != DwgVersion::kUnknown)
    {
      EXPECT_NE(r.outcome, Outcome::kRefused) << path << ": " << r.message;
    }
  }
}

// A drawing saved as DWG and as DXF by the same program: the objects of the
// kinds below carry the same handles, kinds, layers, names and texts.
struct TwinCheck
{
  std::vector<std::string> faults;
  // Records looked up, including those that turned out missing; the caller uses it to reject a
  // comparison that covered next to nothing.
  int compared = 0;
};

// Spells a line break as a backslash and an n. The oracle prints one record per line, so its texts
// cannot hold a real line break, and both sides need the same spelling.
std::string escapeNewlines(const std::string& text)
{
  std::string out;
  for (char c : text)
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// DXF writers number anonymous blocks ("*U3"), the DWG keeps "*U".
bool sameBlockName(const std::string& dwg, const std::string& dxf)
{
  if (dwg == dxf)
    return true;
  // The DXF name must start with the whole DWG name, and the rest must be digits: "*U" matches
  // "*U3" but not "*Ux" or "*D3". Names without the leading asterisk must be equal.
  if (dwg.empty() || dwg[0] != '*' || dxf.compare(0, dwg.size(), dwg) != 0)
    return false;
  return std::all_of(dxf.begin() + dwg.size(), dxf.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// DXF files of 2007 and later may spell characters "\U+00B0".
std::string decodeUnicodeEscapes(const std::string& text)
{
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    // The escape is seven characters long, and the length test keeps the digit check inside the
    // string. A cut-off one such as "\U+00B" is copied as plain text.
    if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size() &&
        std::all_of(text.begin() + i + 3, text.begin() + i + 7, ::isxdigit))
    {
      const unsigned code = std::stoul(text.substr(i + 3, 4), nullptr, 16);
      std::wstring w(1, static_cast<wchar_t>(code));
      out += OdString(w).toUtf8();
      // With the loop's own increment this steps over all seven characters.
      i += 6;
    }
    else
    {
      out += text[i];
    }
  }
  return out;
}

// Looks up each DXF record in the drawing by handle and collects the differences instead of
// stopping at the first. It works one way: objects found only in the DWG are not reported.
TwinCheck compareWithTwin(const DwgDrawing& drawing, const DxfTwin& twin)
{
  static const std::set<std::string> kKinds = {
    "LINE",   "CIRCLE", "ARC",       "TEXT",   "MTEXT",  "INSERT",   "LWPOLYLINE", "POINT",
    "SOLID",  "ELLIPSE", "SPLINE",   "DIMENSION", "VERTEX", "POLYLINE", "ATTRIB",   "ATTDEF",
    "3DFACE", "VIEWPORT", "HATCH",   "LAYER",  "BLOCK_RECORD", "LTYPE", "STYLE", "LAYOUT"};
  TwinCheck check;
  // With a DWG seed of 0x500 and a twin seed of 0x4F0, handle 0x4EF is compared and 0x4F0 is
  // skipped. A twin seed of 0 sets no limit.
  for (const auto& [handle, record] : twin.records)
  {
    // Handles from either seed on were given by the DXF side (objects its
    // writer or reader added).
    if (!kKinds.count(record.kind) || handle >= drawing.handseed() || (twin.handseed && handle >= twin.handseed))
      continue;
    ++check.compared;
    const DwgObject* object = drawing.object(handle);
    std::ostringstream where;
    where << std::hex << std::uppercase << handle << " " << record.kind;
    if (!object)
    {
      check.faults.push_back(where.str() + ": missing");
      continue;
    }
    if (object->dxfName != record.kind)
    {
      check.faults.push_back(where.str() + ": read as " + object->dxfName);
      continue;
    }
    // An object that was not decoded still had its presence and kind checked, but its name, text
    // and layer are not compared.
    if (!object->decoded)
      continue;
    const std::string& kind = record.kind;
    if (kind == "LAYER" || kind == "LTYPE" || kind == "STYLE" || kind == "LAYOUT")
    {
      if (object->name.toUtf8() != record.text)
        check.faults.push_back(where.str() + ": name " + object->name.toUtf8() + " vs " + record.text);
    }
    else if (kind == "BLOCK_RECORD")
    {
      if (!sameBlockName(object->name.toUtf8(), record.text))
        check.faults.push_back(where.str() + ": name " + object->name.toUtf8() + " vs " + record.text);
    }
    else if (kind == "TEXT" || kind == "MTEXT")
    {
      // Either side may spell a character as an escape.
      std::string text = decodeUnicodeEscapes(escapeNewlines(object->text.toUtf8()));
      // Escapes are decoded before "^J" is replaced. The replacement is the same two characters
      // escapeNewlines() produces, and it holds no "^J", so the loop ends.
      std::string expected = decodeUnicodeEscapes(record.text);
      // DXF writes a line break inside MTEXT as "^J".
      for (std::size_t p; (p = expected.find("^J")) != std::string::npos;)
        expected.replace(p, 2, "\\n");
      if (text != expected)
        check.faults.push_back(where.str() + ": text '" + text + "' vs '" + expected + "'");
    }
    if (object->isEntity && !record.layer.empty())
    {
      // The entity stores its layer as a handle, so the name comes from a second lookup. A handle
      // that leads nowhere shows up as "(none)" in the fault.
      const DwgObject* layer = drawing.object(object->layer);
      const std::string name = layer ? layer->name.toUtf8() : std::string("(none)");
      if (name != record.layer)
        check.faults.push_back(where.str() + ": layer " + name + " vs " + record.layer);
    }
  }
  return check;
}

// Each pair is compared by records and then by header variables, with both kinds of difference
// gathered in one list.
TEST(DwgTestdata, TwinsAgreeWithTheirDxf)
{
  const char* const kPairs[][2] = {
    {"libredwg/example_2000.dwg", "libredwg/example_2000.dxf"},
    {"libredwg/example_2004.dwg", "libredwg/example_2004.dxf"},
    {"libredwg/example_2007.dwg", "libredwg/example_2007.dxf"},
    {"libredwg/example_2010.dwg", "libredwg/example_2010.dxf"},
    {"libredwg/2007/Text.dwg", "libredwg/2007/Text.dxf"},
    {"libredwg/2007/Leader.dwg", "libredwg/2007/Leader.dxf"},
    {"libredwg/example_2013.dwg", "libredwg/example_2013.dxf"},
    {"libredwg/example_2018.dwg", "libredwg/example_2018.dxf"},
    {"libredwg/sample_2000.dwg", "libredwg/sample_2000.dxf"},
    {"libredwg/sample_2018.dwg", "libredwg/sample_2018.dxf"},
    {"libredwg/2000/TS1.dwg", "libredwg/2000/TS1.dxf"},
    {"libredwg/2000/PolyLine2D.dwg", "libredwg/2000/PolyLine2D.dxf"},
    {"libredwg/2000/entities-2d.dwg", "libredwg/2000/entities-2d.dxf"},
    {"libredwg/2000/entities-3d.dwg", "libredwg/2000/entities-3d.dxf"},
    {"libredwg/2004/Surface.dwg", "libredwg/2004/Surface.dxf"},
    {"libredwg/2010/Leader.dwg", "libredwg/2010/Leader.dxf"},
    {"libredwg/2013/gh109_1.dwg", "libredwg/2013/gh109_1.dxf"},
    {"libredwg/2018/LiveSection1.dwg", "libredwg/2018/LiveSection1.dxf"},
    {"acadsharp/BLOCKVISIBILITYPARAMETER.dwg", "acadsharp/BLOCKVISIBILITYPARAMETER.dxf"},
    {"acadsharp/geoloc.dwg", "acadsharp/geoloc.dxf"},
  };
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  for (const auto& pair : kPairs)
  {
    const fs::path dwg = testdataDir() / "dwg" / pair[0];
    const fs::path dxf = testdataDir() / "dxf" / pair[1];
    ASSERT_TRUE(fs::exists(dwg) && fs::exists(dxf)) << pair[0];
    const std::vector<OdUInt8> bytes = readAll(dwg);
    const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
    const DwgDrawing drawing = DwgDrawing::read(file);
    const DxfTwin twin = readDxfTwin(dxf);
    ASSERT_TRUE(twin.ok) << twin.error;
    TwinCheck check = compareWithTwin(drawing, twin);
    // Header variables: the same values. Extents are left out: each save
    // recomputes them (and some leave them empty).
    for (const auto& [name, groups] : drawing.headerVariables())
    {
      // Only variables that both sides have are compared; the oracle passes on just a few.
      const auto expected = twin.header.find(name);
      if (expected == twin.header.end() || name == "$EXTMIN" || name == "$EXTMAX")
        continue;
      const std::size_t count = expected->second.size();
      // Stops at the shorter of the two lists, so a differing number of values is not itself a
      // fault.
      for (std::size_t i = 0; i < count && i < groups.size(); ++i)
      {
        const double got = std::stod(groups[i].value);
        const double want = expected->second[i];
        // The tolerance is relative for large values and absolute below 1: 1000 may differ by
        // 1e-6, 0.001 by 1e-9.
        if (std::fabs(got - want) > 1e-9 * std::max(1.0, std::fabs(want)))
          check.faults.push_back(name + ": " + groups[i].value + " vs " + std::to_string(want));
      }
    }
    // Guards against a pass on an empty comparison, for example when the twin held no records of
    // the listed kinds.
    EXPECT_GT(check.compared, 5) << pair[0];
    std::string faults;
    // The message shows at most ten faults, while the count before them covers all.
    for (std::size_t i = 0; i < check.faults.size() && i < 10; ++i)
      faults += "\n  " + check.faults[i];
    EXPECT_TRUE(check.faults.empty()) << pair[0] << ": " << check.faults.size() << " differences" << faults;
  }
}

// The sample drawings of each release were saved to DXF in another session,
// so handles of a few late objects differ: compare how many entities of each
// kind there are.
TEST(DwgTestdata, SampleDrawingsHoldTheEntitiesOfTheirDxf)
{
  const char* const kVersions[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  static const std::set<std::string> kKinds = {"LINE", "CIRCLE", "ARC", "TEXT", "MTEXT", "INSERT",
                                               "LWPOLYLINE", "POINT", "ELLIPSE", "SPLINE"};
  for (const char* version : kVersions)
  {
    const fs::path dwg = testdataDir() / "dwg/acadsharp" / (std::string("sample_") + version + ".dwg");
    const fs::path dxf = testdataDir() / "dxf/acadsharp" / (std::string("sample_") + version + "_ascii.dxf");
    const std::vector<OdUInt8> bytes = readAll(dwg);
    const DwgDrawing drawing = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
    const DxfTwin twin = readDxfTwin(dxf);
    ASSERT_TRUE(twin.ok) << twin.error;
    // A kind gets an entry only when it is seen, so one that both files lack does not matter,
    // while one found on a single side makes the maps differ.
    std::map<std::string, int> dwgCount, dxfCount;
    for (const auto& entry : drawing.objects())
      if (kKinds.count(entry.second.dxfName))
        ++dwgCount[entry.second.dxfName];
    for (const auto& entry : twin.records)
      if (kKinds.count(entry.second.kind))
        ++dxfCount[entry.second.kind];
    EXPECT_EQ(dwgCount, dxfCount) << version;
  }
}

} // namespace

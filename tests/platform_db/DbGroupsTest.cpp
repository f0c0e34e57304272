// The DXF group store every object keeps its class data in: sections by
// subclass marker, typed reads, replacing and adding groups in place,
// binary chunks kept as bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "OdDbDxfGroups.h"

namespace
{
OdDbDxfGroups sample()
{
  OdDbDxfGroups g;
  g.append(100, std::string_view("AcDbCircle"));
  g.append(10, std::string_view("1.5"));
  g.append(20, std::string_view(" 2.5 "));
  g.append(30, std::string_view("0"));
  g.append(40, std::string_view("3"));
  g.append(100, std::string_view("AcDbArc"));
  g.append(50, std::string_view("90"));
  g.append(40, std::string_view("7"));
  g.append(1001, std::string_view("APP"));
  g.append(1000, std::string_view("data"));
  g.append(1040, std::string_view("40"));
  return g;
}

std::string dump(const OdDbDxfGroups& g)
{
  std::string s;
  for (auto it = g.begin(); it != g.end(); ++it)
    s += std::to_string((*it).code) + "=" + std::string((*it).value) + ";";
  return s;
}
} // namespace

TEST(DbDxfGroups, ReadsBySectionAndNeverFromExtendedData)
{
  const OdDbDxfGroups g = sample();
  EXPECT_EQ(g.count(), 11u);
  EXPECT_DOUBLE_EQ(g.getDouble(40, 0, "AcDbCircle"), 3.0);
  EXPECT_DOUBLE_EQ(g.getDouble(40, 0, "AcDbArc"), 7.0);
  EXPECT_DOUBLE_EQ(g.getDouble(40, -1, "AcDbNothing"), -1.0);
  const OdGePoint3d p = g.getPoint(10, OdGePoint3d(), "AcDbCircle");
  EXPECT_DOUBLE_EQ(p.y, 2.5);
  // 1040 is extended data; a search for 40 outside any section stops there.
  OdDbDxfGroups noMarkers;
  noMarkers.append(10, std::string_view("1"));
  noMarkers.append(1001, std::string_view("APP"));
  noMarkers.append(40, std::string_view("5")); // belongs to no class data
  EXPECT_FALSE(noMarkers.has(40));
  EXPECT_TRUE(noMarkers.has(10, "AcDbLine")); // no markers at all: the whole body
  EXPECT_EQ(std::string(g.getText(1000)), "");
}

// A section and the start of extended data are found in one walk: whether
// the extended data was looked for before or not, each section must run
// from its marker to the next marker or to the extended data, a marker
// inside extended data is none, and the start of extended data is its
// first 1001 group (the end when there is none).
TEST(DbDxfGroups, SectionsAndExtendedDataFoundTogetherAreWhereTheirGroupsAre)
{
  using Body = std::vector<std::pair<int, const char*>>;
  const Body bodies[] = {
      {{100, "AcDbA"}, {10, "1"}, {40, "3"}, {100, "AcDbB"}, {50, "90"}, {1001, "APP"}, {1000, "x"}},
      {{100, "AcDbA"}, {10, "1"}, {100, "AcDbB"}, {50, "90"}, {40, "2"}},
      {{100, "AcDbA"}, {10, "1"}, {1001, "APP"}, {100, "AcDbB"}, {1000, "x"}},
      {{10, "1"}, {20, "2"}, {1001, "APP"}, {1000, "x"}},
      {{1001, "APP"}, {100, "AcDbA"}},
      {{10, "1"}},
      {},
  };
  const char* const markers[] = {"AcDbA", "AcDbB", "AcDbC"};
  for (std::size_t b = 0; b < std::size(bodies); ++b)
  {
    auto make = [&] {
      OdDbDxfGroups g;
      for (const auto& [code, value] : bodies[b])
        g.append(code, std::string_view(value));
      return g;
    };
    // Where everything is, from the groups' offsets one by one.
    const OdDbDxfGroups reference = make();
    std::vector<std::pair<int, std::size_t>> at;
    for (auto it = reference.begin(); it != reference.end(); ++it)
      at.emplace_back((*it).code, it.offset());
    std::size_t xdata = reference.byteSize();
    for (const auto& [code, offset] : at)
      if (code == 1001)
      {
        xdata = offset;
        break;
      }
    for (const char* marker : markers)
    {
      SCOPED_TRACE(std::to_string(b) + " " + marker);
      OdDbDxfGroups::Section expected;
      bool anyMarker = false;
      for (std::size_t i = 0; i < at.size() && at[i].second < xdata; ++i)
      {
        if (at[i].first != 100)
          continue;
        anyMarker = true;
        if (expected.found())
        {
          expected.end = at[i].second;
          break;
        }
        if (reference.at(at[i].second).value == marker)
          expected.begin = i + 1 < at.size() ? at[i + 1].second : reference.byteSize();
      }
      if (expected.found() && expected.end == OdDbDxfGroups::npos)
        expected.end = xdata;
      if (!expected.found() && !anyMarker && xdata > 0)
        expected = OdDbDxfGroups::Section{0, xdata};
      for (const bool extendedDataFirst : {false, true})
      {
        SCOPED_TRACE(extendedDataFirst ? "extended data looked for first" : "section looked for first");
        const OdDbDxfGroups g = make();
        if (extendedDataFirst)
          EXPECT_EQ(g.xdataOffset(), xdata);
        const OdDbDxfGroups::Section s = g.section(marker);
        EXPECT_EQ(s.begin, expected.begin);
        EXPECT_EQ(s.end, expected.end);
        EXPECT_EQ(g.xdataOffset(), xdata);
      }
    }
  }
}

TEST(DbDxfGroups, SettersReplaceInPlaceOrAddToTheirSection)
{
  OdDbDxfGroups g = sample();
  g.setDouble(40, 4.25, "AcDbArc");
  g.setInt(51, 180, "AcDbArc");
  g.setPoint(10, OdGePoint3d(-1, -2, -3), "AcDbCircle");
  g.set(1, "new section", "AcDbText");
  EXPECT_EQ(dump(g), "100=AcDbCircle;10=-1.0;20=-2.0;30=-3.0;40=3;100=AcDbArc;50=90;40=4.25;51=180;"
                     "100=AcDbText;1=new section;1001=APP;1000=data;1040=40;");
  g.remove(40, "AcDbCircle");
  EXPECT_FALSE(g.has(40, "AcDbCircle"));
  EXPECT_TRUE(g.has(40, "AcDbArc"));
  // Points of old files with their coordinates apart are put together.
  OdDbDxfGroups old;
  old.append(10, std::string_view("1"));
  old.append(11, std::string_view("2"));
  old.append(20, std::string_view("3"));
  old.setPoint(10, OdGePoint3d(5, 6, 7));
  EXPECT_EQ(dump(old), "10=5.0;20=6.0;30=7.0;11=2;");
  // An empty body gets the marker before its first group.
  OdDbDxfGroups fresh;
  fresh.setPoint(10, OdGePoint3d(1, 2, 3), "AcDbLine");
  EXPECT_EQ(dump(fresh), "100=AcDbLine;10=1.0;20=2.0;30=3.0;");
}

TEST(DbDxfGroups, PointsKeepEveryCoordinateWhole)
{
  // The longest numbers a coordinate prints as, and those that print with
  // an added decimal point, read back as they were set.
  const double values[] = {-1.2345678901234567e-308, 1.7976931348623157e308, -0.1234567890123456,
                           123456789012345680.0, 5e-324, -0.0, 42.0, 1e22};
  for (const double x : values)
  {
    SCOPED_TRACE(x);
    OdDbDxfGroups g;
    g.append(1, std::string_view("before"));
    g.setPoint(10, OdGePoint3d(x, -x, x / 3));
    const OdGePoint3d p = g.getPoint(10);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, -x);
    EXPECT_EQ(p.z, x / 3);
    EXPECT_EQ(std::string(g.getText(10)), OdDbDxfGroups::formatDouble(x));
    EXPECT_EQ(std::string(g.getText(1)), "before");
  }
  // What is no number is written as nought.
  OdDbDxfGroups g;
  g.setPoint(10, OdGePoint3d(std::nan(""), 2, -1.0 / 0.0));
  EXPECT_EQ(dump(g), "10=0.0;20=2.0;30=0.0;");
}

TEST(DbDxfGroups, NumbersParseAndPrintExactly)
{
  struct Case
  {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"1", true, 1},     {" -2.5e3 ", true, -2500},      {"+4", true, 4}, {"", false, 0},
               {"abc", false, 0},  {"1e400", false, 0},            {"1e-400", true, 0},
               {"0.1", true, 0.1}, {"nan", false, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    double v = -99;
    EXPECT_EQ(OdDbDxfGroups::parseDouble(c.text, v), c.ok);
    if (c.ok)
      EXPECT_DOUBLE_EQ(v, c.value);
  }
  for (double v : {0.1, 1.0 / 3.0, 1e-300, 123456789.125, -0.0})
  {
    double back = 1;
    ASSERT_TRUE(OdDbDxfGroups::parseDouble(OdDbDxfGroups::formatDouble(v), back));
    EXPECT_EQ(back, v);
  }
  EXPECT_EQ(OdDbDxfGroups::formatDouble(2.0), "2.0");
  OdInt64 i = 0;
  EXPECT_TRUE(OdDbDxfGroups::parseInt("1.0", i)); // reals where integers belong
  EXPECT_EQ(i, 1);
  OdUInt64 h = 0;
  EXPECT_TRUE(OdDbDxfGroups::parseHandle("1A2b", h));
  EXPECT_EQ(h, 0x1A2Bu);
  EXPECT_FALSE(OdDbDxfGroups::parseHandle("12345678901234567", h)); // more than 64 bits
  EXPECT_FALSE(OdDbDxfGroups::parseHandle("G1", h));
  EXPECT_EQ(OdDbDxfGroups::formatHandle(0x2F), "2F");
}

namespace
{
// Upper-case hex of n bytes counting up from first.
std::string hexRun(std::size_t n, int first = 0)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
  {
    const unsigned b = unsigned(first + int(i)) & 0xFF;
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// The same groups kept as text throughout: insert() never keeps bytes.
OdDbDxfGroups asText(const std::vector<std::pair<int, std::string>>& groups)
{
  OdDbDxfGroups g;
  for (const auto& p : groups)
    g.insert(g.byteSize(), p.first, p.second);
  return g;
}

OdDbDxfGroups appended(const std::vector<std::pair<int, std::string>>& groups)
{
  OdDbDxfGroups g;
  for (const auto& p : groups)
    g.append(p.first, std::string_view(p.second));
  return g;
}
} // namespace

TEST(DbDxfGroups, BinaryChunksReadAsTheTextTheyCameAs)
{
  const std::string lower = [] {
    std::string s = hexRun(40, 0xA0);
    for (char& c : s)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }();
  struct Case
  {
    const char* name;
    int code;
    std::string text;
    bool keptAsBytes;
  } cases[] = {
      {"upper-case hex", 310, hexRun(127), true},
      {"extended data chunk", 1004, hexRun(64, 7), true},
      {"other chunk codes", 319, hexRun(200, 3), true},
      {"lower-case hex", 310, lower, false},
      {"odd length", 310, hexRun(40) + "A", false},
      {"blank inside", 310, hexRun(20) + " " + hexRun(20), false},
      {"not hex at the end", 310, hexRun(40) + "0G", false},
      {"short chunk", 310, hexRun(4), false},
      {"empty chunk", 310, "", false},
      {"hex in a text group", 1, hexRun(100), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbDxfGroups g;
    g.append(100, std::string_view("AcDbProxyEntity"));
    g.append(c.code, std::string_view(c.text));
    g.append(90, std::string_view("12"));
    // Offsets count every group as its text, as walkers stepping by the
    // value's size expect.
    EXPECT_EQ(g.byteSize(), 3 * OdDbDxfGroups::kHeader + 15 + c.text.size() + 2);
    std::vector<int> codes;
    for (std::size_t pos = 0; pos < g.byteSize(); pos += OdDbDxfGroups::kHeader + g.at(pos).value.size())
      codes.push_back(g.at(pos).code);
    EXPECT_EQ(codes, (std::vector<int>{100, c.code, 90}));
    EXPECT_EQ(std::string(g.getText(c.code)), c.text);
    EXPECT_EQ(g.getInt(90), 12);
    std::string_view bytes;
    const std::size_t at = g.find(c.code);
    EXPECT_EQ(g.binaryAt(at, bytes), c.keptAsBytes);
    EXPECT_FALSE(g.binaryAt(0, bytes));
    if (c.keptAsBytes)
    {
      ASSERT_TRUE(g.binaryAt(at, bytes));
      EXPECT_EQ(bytes.size() * 2, c.text.size());
      EXPECT_EQ(static_cast<unsigned char>(bytes[1]), std::stoul(c.text.substr(2, 2), nullptr, 16));
      EXPECT_LT(g.storedSize(), g.byteSize());
    }
    else
      EXPECT_EQ(g.storedSize(), g.byteSize());
  }
  // Bytes given as bytes read as upper-case hex; a few stay text.
  OdDbDxfGroups g;
  const std::string raw = std::string("\x00\x01\x7F\x80\xFF\xAB", 6) + std::string(40, '\x5A');
  g.appendBinary(310, raw.data(), raw.size());
  g.appendBinary(311, "\x0F\xF0", 2);
  std::string expected = "00017F80FFAB";
  for (int i = 0; i < 40; ++i)
    expected += "5A";
  EXPECT_EQ(std::string(g.getText(310)), expected);
  EXPECT_EQ(std::string(g.getText(311)), "0FF0");
}

TEST(DbDxfGroups, EditsAroundChunksKeptAsBytesMatchTheSameEditsOnText)
{
  const std::vector<std::pair<int, std::string>> start = {
      {100, "AcDbEntity"}, {8, "0"},          {100, "AcDbProxyEntity"}, {90, "498"},
      {92, "381"},         {310, hexRun(127)}, {310, hexRun(127, 9)},   {310, hexRun(127, 77)},
      {93, "5"},           {310, hexRun(60, 1)}, {1001, "APP"},         {1004, hexRun(50, 5)},
      {1000, "tail"}};
  OdDbDxfGroups kept = appended(start), text = asText(start);
  ASSERT_LT(kept.storedSize(), text.storedSize());
  ASSERT_EQ(dump(kept), dump(text));
  EXPECT_TRUE(kept == text);
  // Each edit on both; the two must read the same after each.
  const std::function<void(OdDbDxfGroups&)> edits[] = {
      [](OdDbDxfGroups& g) { g.setInt(92, 1000, "AcDbProxyEntity"); },       // longer text before chunks
      [](OdDbDxfGroups& g) { g.set(8, "LAYER", "AcDbEntity"); },            // before every chunk
      [](OdDbDxfGroups& g) { g.setInt(95, 7, "AcDbProxyEntity"); },         // added after the chunks
      [](OdDbDxfGroups& g) { g.insert(g.find(93), 94, "between"); },        // between chunks
      [](OdDbDxfGroups& g) { g.remove(310, "AcDbProxyEntity"); },           // the chunks go
      [](OdDbDxfGroups& g) { g.setPoint(10, OdGePoint3d(1, 2, 3), "AcDbProxyEntity"); },
      [](OdDbDxfGroups& g) { g.eraseRange(g.find(1004), g.next(g.find(1004))); },
  };
  for (std::size_t i = 0; i < sizeof(edits) / sizeof(edits[0]); ++i)
  {
    SCOPED_TRACE(i);
    OdDbDxfGroups a = appended(start), b = asText(start);
    // Views into the kept groups are made before each edit, as callers do.
    EXPECT_EQ(std::string(a.getText(310)), hexRun(127));
    for (std::size_t k = 0; k <= i; ++k)
    {
      edits[k](a);
      edits[k](b);
      ASSERT_EQ(dump(a), dump(b)) << "after edit " << k;
      ASSERT_EQ(a.byteSize(), b.byteSize());
      ASSERT_TRUE(a == b);
    }
  }
  // Copies, moves and joins keep what is kept as bytes.
  OdDbDxfGroups copy(kept);
  EXPECT_EQ(copy.storedSize(), kept.storedSize());
  OdDbDxfGroups joined = kept;
  joined.appendAll(kept);
  OdDbDxfGroups joinedText = text;
  joinedText.appendAll(text);
  EXPECT_EQ(dump(joined), dump(joinedText));
  EXPECT_EQ(joined.storedSize(), 2 * kept.storedSize());
  OdDbDxfGroups moved(std::move(copy));
  EXPECT_EQ(dump(moved), dump(text));
  OdDbDxfGroups each;
  for (auto it = kept.begin(); it != kept.end(); ++it)
    each.appendCopy(kept, it.offset());
  EXPECT_EQ(each.storedSize(), kept.storedSize());
  EXPECT_EQ(dump(each), dump(text));
  // A different chunk is a difference.
  OdDbDxfGroups other = appended(start);
  other.set(1004, hexRun(50, 6));
  EXPECT_FALSE(other == kept);
}

TEST(DbDxfGroups, TextOfAChunkStaysValidWhileTheGroupsAreOnlyRead)
{
  OdDbDxfGroups g = appended({{310, hexRun(100)}, {310, hexRun(100, 50)}, {1, "x"}});
  const std::string_view first = g.getText(310);
  std::size_t total = 0;
  for (int round = 0; round < 50; ++round)
    for (auto it = g.begin(); it != g.end(); ++it)
      total += (*it).value.size();
  EXPECT_EQ(total, 50u * (200 + 200 + 1));
  EXPECT_EQ(std::string(first), hexRun(100));
}

TEST(DbDxfGroups, ValuesOfTheSameGroupsCanBeAddedBack)
{
  // Values read from a block, added back to it while it grows (and drops
  // the texts it made), come out whole.
  OdDbDxfGroups g = appended({{100, "AcDbXrecord"}, {1, "first text"}, {310, hexRun(100)}});
  for (int i = 0; i < 20; ++i)
  {
    g.append(1, g.getText(1));
    g.append(310, g.getText(310));
    g.appendText(1, g.getText(1));
    g.appendCopy(g, g.find(310));
  }
  g.set(2, g.getText(310), "AcDbXrecord");
  g.appendAll(g);
  std::size_t ones = 0, chunks = 0;
  for (auto it = g.begin(); it != g.end(); ++it)
  {
    const OdDbDxfGroups::Group grp = *it;
    if (grp.code == 1)
      ones += grp.value == "first text" ? 1 : 1000;
    else if (grp.code == 310)
      chunks += grp.value == hexRun(100) ? 1 : 1000;
  }
  EXPECT_EQ(ones, 2u * 41);
  EXPECT_EQ(chunks, 2u * 41);
  EXPECT_EQ(std::string(g.getText(2)), hexRun(100));
}

// The DXF group store every object keeps its class data in: sections by
// subclass marker, typed reads, replacing and adding groups in place.

#include <gtest/gtest.h>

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

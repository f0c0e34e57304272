// CTB and STB files: writing, reading back, the text forms the reader
// accepts and the damaged files it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "OdError.h"
#include "OdPsPlotStylesImpl.h"
#include "PlotStyleFixtures.h"

using namespace ps;

namespace
{
// The text of a table: `tableLines`, then an optional ACI table, styles
// (each a list of key lines) and custom lineweight lines.
std::string styleText(const std::string& name, const std::string& keys = "")
{
  return " 0{\n  name=\"" + name + "\n  localized_name=\"" + name + "\n" + keys + " }\n";
}

OdPsPlotStyleTablePtr readText(const std::string& text, bool ctb = true)
{
  return read(file(text, ctb));
}

// A CTB table whose 255 styles are "Color_1" ... "Color_255".
OdPsPlotStyleTablePtr colourTable()
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  t->setAciTableAvailable(true);
  for (int i = 1; i <= 255; ++i)
  {
    OdString name;
    name.format(L"Color_%d", i);
    OdPsPlotStylePtr s = t->createPlotStyle(name);
    OdPsPlotStyleSettings st;
    s->settings(st);
    st.color.setColorIndex(OdInt16(i));
    st.colorPolicy = 5;
    s->setSettings(st);
  }
  return t;
}
} // namespace

TEST(PlotStyleFile, ColourTableRoundTrip)
{
  OdPsPlotStyleTablePtr t = colourTable();
  t->setDescription(OdString(L"pens for A1"));
  t->setScaleFactor(1.25);
  t->setApplyFactor(true);
  t->setCustomLineweightDisplayUnits(true);
  t->setCustomLineweight(3, 0.123456789);
  OdPsPlotStylePtr seven = t->plotStyle(6);
  OdPsPlotStyleSettings st = settingsOf(seven);
  st.screen = 40;
  st.physicalPenNumber = 7;
  st.virtualPenNumber = 12;
  st.linetype = 5;
  st.adaptiveLinetype = true;
  st.lineweight = 9;
  st.linePatternSize = 0.33;
  st.fillStyle = 64;
  st.endStyle = 1;
  st.joinStyle = 2;
  seven->setSettings(st);
  seven->setDescription(OdString(L"white pen"));

  OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
  services()->writePlotStyleTable(out.get(), t.get());
  EXPECT_EQ(out->tell(), 60u) << "the stream is left after the header numbers";
  const Bytes bytes = bytesOf(out.get());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 48), "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec");
  const std::string text = textOf(bytes);
  EXPECT_NE(text.find("aci_table{\n 0=\"Color_1\n"), std::string::npos);
  EXPECT_NE(text.find("  color=-1006698496\n  mode_color=3288268800\n"), std::string::npos) << "colour number 1";
  EXPECT_NE(text.find("scale_factor=1.25\n"), std::string::npos);
  EXPECT_NE(text.find("custom_lineweight_table{\n  0=0.0\n  1=0.05\n"), std::string::npos);

  OdPsPlotStyleTablePtr r = read(bytes);
  ASSERT_FALSE(r.isNull());
  EXPECT_TRUE(r->aciTableAvailable());
  EXPECT_EQ(r->description(), OdString(L"pens for A1"));
  EXPECT_DOUBLE_EQ(r->scaleFactor(), 1.25);
  EXPECT_TRUE(r->applyFactor());
  EXPECT_TRUE(r->customLineweightDisplayUnits());
  EXPECT_DOUBLE_EQ(r->customLineweight(3), 0.123456789);
  EXPECT_DOUBLE_EQ(r->customLineweight(26), 2.11);
  ASSERT_EQ(r->plotStyleCount(), 255u);
  // The file keeps the RGB of each colour: it reads back as the lowest
  // colour number of that RGB (10 as 1), white as white by colour.
  for (unsigned i = 0; i < 255; ++i)
  {
    const OdPsPlotStyleSettings s = settingsOf(r->plotStyle(i));
    const OdUInt32 rgb = (OdUInt32(s.color.red()) << 16) | (OdUInt32(s.color.green()) << 8) | s.color.blue();
    EXPECT_EQ(rgb, OdCmEntityColor::lookUpRGB(OdUInt8(i + 1))) << i;
    if (rgb != 0xFFFFFF)
    {
      EXPECT_EQ(s.color.colorIndex(), OdCmEntityColor::lookUpACI(s.color.red(), s.color.green(), s.color.blue()));
    }
  }
  EXPECT_EQ(settingsOf(r->plotStyle(0)).color.color(), 0xC3000001u);
  const OdPsPlotStyleSettings back = settingsOf(r->plotStyle(6));
  EXPECT_EQ(back.screen, 40);
  EXPECT_EQ(back.physicalPenNumber, 7);
  EXPECT_EQ(back.virtualPenNumber, 12);
  EXPECT_EQ(back.linetype, 5);
  EXPECT_TRUE(back.adaptiveLinetype);
  EXPECT_DOUBLE_EQ(back.lineweight, 9);
  EXPECT_DOUBLE_EQ(back.linePatternSize, 0.33);
  EXPECT_EQ(back.fillStyle, 64);
  EXPECT_EQ(back.endStyle, 1);
  EXPECT_EQ(back.joinStyle, 2);
  EXPECT_EQ(r->plotStyle(6)->description(), OdString(L"white pen"));

  // Written again, the file says the same.
  EXPECT_EQ(textOf(write(r.get())), text);
}

TEST(PlotStyleFile, NamedTableRoundTrip)
{
  OdPsPlotStyleTablePtr t = services()->newPlotStyleTable();
  t->createPlotStyle(OdString(L"Normal"));
  OdPsPlotStylePtr red = t->createPlotStyle(OdString(L"Red Ink"));
  OdPsPlotStyleSettings st = settingsOf(red);
  st.color.setRGB(255, 0, 0);
  st.colorPolicy = 4;
  st.lineweight = 2.5;
  red->setSettings(st);
  OdPsPlotStylePtr odd = t->createPlotStyle(OdString(L"Grün\nline2=7"));
  odd->setDescription(OdString(L"tab\there"));

  const Bytes bytes = write(t.get());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 48), "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec");
  const std::string text = textOf(bytes);
  EXPECT_EQ(text.find("aci_table{"), std::string::npos);

  OdPsPlotStyleTablePtr r = read(bytes);
  ASSERT_FALSE(r.isNull());
  EXPECT_FALSE(r->aciTableAvailable());
  ASSERT_EQ(r->plotStyleCount(), 3u);
  EXPECT_EQ(r->plotStyle(0)->name(), OdString(L"Normal"));
  const OdPsPlotStyleSettings back = settingsOf(r->lookupPlotStyle(OdString(L"red ink")));
  EXPECT_EQ(back.color.colorIndex(), 1);
  EXPECT_TRUE(back.color.isByACI());
  EXPECT_EQ(back.colorPolicy & 4, 4);
  // The lineweight is a position: a value written as 2.5 reads back as its whole part.
  EXPECT_DOUBLE_EQ(back.lineweight, 2.0);
  // Control characters cannot break a line of the file.
  EXPECT_EQ(r->plotStyle(2)->name(), OdString(L"Grün line2=7"));
  EXPECT_EQ(r->plotStyle(2)->description(), OdString(L"tab here"));
}

TEST(PlotStyleFile, ColourNumbers)
{
  OdPsPlotStyleSettings s;
  EXPECT_EQ(colorToFileValue(s.color), -1006632961);
  OdCmEntityColor red;
  red.setColorIndex(1);
  EXPECT_EQ(colorToFileValue(red), -1006698496);
  red.setRGB(1, 2, 3);
  EXPECT_EQ(colorToFileValue(red), OdInt32(0xC3010203u));

  s.colorPolicy = 4;
  colorFromFileValue(-1006632961, s);
  EXPECT_EQ(s.color.color(), 0xC2FFFFFFu);
  EXPECT_EQ(s.colorPolicy, 0);
  colorFromFileValue(OdInt32(0xC3010203u), s);
  EXPECT_TRUE(s.color.isByColor()) << "no palette entry matches exactly";
  EXPECT_EQ(s.colorPolicy, 4);
  s.colorPolicy = 2;
  colorFromFileValue(-1006698496, s);
  EXPECT_TRUE(s.color.isByACI());
  EXPECT_EQ(s.colorPolicy, 2);
}

TEST(PlotStyleFile, TextRules)
{
  const std::string head = "description=\"d\naci_table_available=TRUE\nscale_factor= 2.5\napply_factor=TRUE\n";
  // The colour-policy rule at the close of a style.
  const struct
  {
    const char* keys;
    OdUInt32 color;
    int policy;
  } cases[] = {{"  color=-1006698496\n", 0xC3000001u, 4},
               {"  color=-1006698496\n  color_policy=6\n", 0xC2FFFFFFu, 1},
               {"  color=-1006698496\n  color_policy=0\n", 0xC2FFFFFFu, 0},
               {"  color_policy=2\n  mode_color=3288268800\n", 0xC3000001u, 2},
               {"  color=-1006698496\n  mode_color=-1\n", 0xC3000001u, 4},
               {"  color=-1006632961\n", 0xC2FFFFFFu, 0}};
  for (const auto& c : cases)
  {
    OdPsPlotStyleTablePtr t = readText(head + "plot_style{\n" + styleText("s", c.keys) + "}\n");
    ASSERT_FALSE(t.isNull()) << c.keys;
    ASSERT_EQ(t->plotStyleCount(), 1u);
    const OdPsPlotStyleSettings s = settingsOf(t->plotStyle(0));
    EXPECT_EQ(s.color.color(), c.color) << c.keys;
    EXPECT_EQ(s.colorPolicy, c.policy) << c.keys;
    EXPECT_DOUBLE_EQ(t->scaleFactor(), 2.5) << "a blank after = is skipped";
    EXPECT_TRUE(t->aciTableAvailable());
  }

  // Integers keep their low 16 bits; an unreadable value leaves the field.
  OdPsPlotStyleTablePtr t =
    readText("plot_style{\n" + styleText("s", "  screen=65537\n  linetype=x\n  linepattern_size=abc\n") + "}\n");
  const OdPsPlotStyleSettings s = settingsOf(t->plotStyle(0));
  EXPECT_EQ(s.screen, 1);
  EXPECT_EQ(s.linetype, 31);
  EXPECT_DOUBLE_EQ(s.linePatternSize, 0.0);

  // The lineweight is a whole position: digits up to the first other character.
  const struct
  {
    const char* line;
    double lineweight;
  } weights[] = {{"  lineweight=0.25\n", 0.0}, {"  lineweight=5\n", 5.0},  {"  lineweight=-1\n", -1.0},
                 {"  lineweight=12.9\n", 12.0}, {"  lineweight= 3\n", 3.0}, {"  lineweight=x\n", -1.0}};
  for (const auto& w : weights)
  {
    OdPsPlotStyleTablePtr wt = readText("plot_style{\n" + styleText("s", w.line) + "}\n");
    ASSERT_EQ(wt->plotStyleCount(), 1u) << w.line;
    EXPECT_DOUBLE_EQ(settingsOf(wt->plotStyle(0)).lineweight, w.lineweight) << w.line;
  }

  // An empty line right after "plot_style{" is passed over, not read as
  // the opening line of a style.
  t = readText("plot_style{\n\n" + styleText("a") + styleText("b") + "}\n");
  ASSERT_EQ(t->plotStyleCount(), 2u);
  EXPECT_EQ(t->plotStyle(0)->name(), OdString(L"a"));
  EXPECT_EQ(t->plotStyle(1)->localizedName(), OdString(L"b"));

  // A carriage return stays part of the line.
  t = readText("aci_table_available=TRUE\r\nplot_style{\n}\n");
  EXPECT_FALSE(t->aciTableAvailable());
}

TEST(PlotStyleFile, TheKindComesFromTheStyles)
{
  // STB header, switch on, an ACI table and no "Normal": colour-dependent.
  std::string aci = "aci_table{\n 0=\"a\n 1=\"b\n}\n";
  std::string styles = "plot_style{\n" + styleText("a") + styleText("b") + "}\n";
  OdPsPlotStyleTablePtr t = readText("aci_table_available=TRUE\n" + aci + styles, false);
  EXPECT_TRUE(t->aciTableAvailable());
  // Only two of 255 names: the styles stay in the order read.
  ASSERT_EQ(t->plotStyleCount(), 2u);
  EXPECT_EQ(t->plotStyle(0)->name(), OdString(L"a"));

  // A style named "NORMAL" makes it a named table whatever the switch says.
  styles = "plot_style{\n" + styleText("b") + styleText("NORMAL") + "}\n";
  t = readText("aci_table_available=TRUE\n" + aci + styles);
  EXPECT_FALSE(t->aciTableAvailable());
  EXPECT_EQ(t->plotStyleCount(), 2u);

  // All 255 names found: the presented list follows the ACI table.
  aci = "aci_table{\n";
  styles = "plot_style{\n";
  for (int i = 254; i >= 0; --i)
    styles += styleText("p" + std::to_string(i));
  for (int i = 0; i < 255; ++i)
    aci += " " + std::to_string(i) + "=\"p" + std::to_string(i) + "\n";
  aci += "}\n";
  styles += "}\n";
  t = readText("aci_table_available=TRUE\n" + aci + styles);
  ASSERT_EQ(t->plotStyleCount(), 255u);
  EXPECT_EQ(t->plotStyle(0)->name(), OdString(L"p0"));
  EXPECT_EQ(t->plotStyle(254)->name(), OdString(L"p254"));
}

TEST(PlotStyleFile, CustomLineweightSection)
{
  OdPsPlotStyleTablePtr t = readText("plot_style{\n}\ncustom_lineweight_table{\n  0= 0.7\n  27=9.0\n  +2=0.5\n  -1=3.0\n\n  3=4.0\n}\n");
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t->customLineweightCount(), 27u);
  EXPECT_DOUBLE_EQ(t->customLineweight(0), 0.7);
  EXPECT_DOUBLE_EQ(t->customLineweight(2), 0.5) << "a signed position";
  // Positions 27 and -1 name no entry: every other value stays.
  EXPECT_DOUBLE_EQ(t->customLineweight(1), 0.05);
  EXPECT_DOUBLE_EQ(t->customLineweight(26), 2.11);
  EXPECT_DOUBLE_EQ(t->customLineweight(3), 0.10) << "an empty line ends the section";
}

TEST(PlotStyleFile, DamagedFilesAreRefused)
{
  const std::string text = "description=\"x\nplot_style{\n" + styleText("a") + "}\n";
  const Bytes good = file(text);
  ASSERT_FALSE(read(good).isNull());

  std::vector<std::pair<const char*, Bytes>> cases;
  cases.push_back({"text length 0", file(text, true, 0)});
  cases.push_back({"compressed length 0", file(text, true, -1, 0)});
  cases.push_back({"compressed length past the end", file(text, true, -1, 100000)});
  cases.push_back({"text length beyond any ratio", file(text, true, 0x7FFFFFFF)});
  Bytes bad = good;
  for (std::size_t i = 62; i < bad.size(); ++i)
    bad[i] ^= 0x5A;
  cases.push_back({"damaged zlib data", bad});
  bad = good;
  bad.resize(40);
  cases.push_back({"shorter than the header", bad});
  cases.push_back({"empty", Bytes()});
  for (const auto& c : cases)
  {
    OdPsPlotStyleTablePtr t;
    EXPECT_NO_THROW(t = read(c.second)) << c.first;
    EXPECT_TRUE(t.isNull()) << c.first;
  }

  // The text ends at its stated length: damage after it (here in the zlib
  // trailer's checksum) is never read, like the header's checksum.
  bad = good;
  bad.back() ^= 0xFF;
  bad[48] ^= 0xFF;
  OdPsPlotStyleTablePtr trailer = read(bad);
  ASSERT_FALSE(trailer.isNull());
  ASSERT_EQ(trailer->plotStyleCount(), 1u);
  EXPECT_EQ(trailer->plotStyle(0)->name(), OdString(L"a"));
  // A stated length past the real text still finds the damage.
  EXPECT_TRUE(read([&] {
                Bytes longer = file(text, true, long(text.size()) + 5);
                longer.back() ^= 0xFF;
                return longer;
              }()).isNull());

  // Every truncation reads cleanly or not at all.
  for (std::size_t n = 0; n < good.size(); ++n)
  {
    Bytes cut(good.begin(), good.begin() + long(n));
    EXPECT_NO_THROW(read(cut)) << n;
  }
  EXPECT_TRUE(services()->readPlotStyleTable(nullptr).isNull());
}

TEST(PlotStyleFile, RealTables)
{
  const std::string dir = std::string(VT_TESTDATA);
  const struct
  {
    const char* file;
    bool colourDependent;
  } cases[] = {{"/ctb/ezdxf/ctbtest.ctb", true}, {"/stb/ezdxf/stbtest.stb", false}};
  int found = 0;
  for (const auto& c : cases)
  {
    std::ifstream in(dir + c.file, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
      continue;
    ++found;
    OdPsPlotStyleTablePtr t = read(bytes);
    ASSERT_FALSE(t.isNull()) << c.file;
    EXPECT_EQ(t->aciTableAvailable(), c.colourDependent) << c.file;
    if (c.colourDependent)
    {
      EXPECT_EQ(t->plotStyleCount(), 255u) << c.file;
    }
    else
    {
      EXPECT_FALSE(t->lookupPlotStyle(OdString(L"Normal")).isNull()) << c.file;
    }
    EXPECT_EQ(t->customLineweightCount(), 27u);
    // What we write reads back to the same table.
    OdPsPlotStyleTablePtr again = read(write(t.get()));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(textOf(write(again.get())), textOf(write(t.get()))) << c.file;
  }
  if (!found)
    GTEST_SKIP() << "no plot style test files under " << dir;
}

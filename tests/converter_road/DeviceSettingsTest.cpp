// The output settings of the parameters reach the device and change what it
// writes: the random id prefix, one file per layer, the text shown as empty
// and the smallest text drawn.
#include <regex>

#include "RoadRig.h"
#include "TRANS_BASE2.h"

namespace
{
using roadtest::Road;

TEST_F(Road, TheOutputSettingsOfTheParametersReachTheSvg)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  auto modelSpace = [](CDrawingConverter& c) { c.SetModelSpaceMode(); };

  // Without the settings: plain ids, one file, the text as it is.
  ASSERT_EQ(convert(plan, path("plain.svg"), 1016, modelSpace).convert, 0);
  const std::string plain = roadtest::readText(path("plain.svg"));
  EXPECT_NE(plain.find("--brwbPostFix: 0;"), std::string::npos);
  EXPECT_TRUE(std::regex_search(plain, std::regex("id=\"lm_[0-9]+\""))) << plain.substr(0, 2000);
  EXPECT_NE(plain.find(">Hello road</text>"), std::string::npos);

  const struct
  {
    const char* name;
    std::function<void(CDrawingConverter&)> set;
  } cases[] = {
    {"postfix", [](CDrawingConverter& c) { c.SetPostfix(); }},
    {"blank", [](CDrawingConverter& c) { c.SetBlankAttributes(OdString(L"HELLO ROAD")); }},
    {"small", [](CDrawingConverter& c) { c.SetMinFontSize(1e6); }},
    {"tiny", [](CDrawingConverter& c) { c.SetMinFontSize(1e-3); }},
    {"layers", [](CDrawingConverter& c) { c.SetBreakByLayer(true); }},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.name);
    const std::string out = path(std::string(k.name) + ".svg");
    const Outcome o = convert(plan, out, 1016, [&](CDrawingConverter& c) {
      c.SetModelSpaceMode();
      k.set(c);
    });
    ASSERT_EQ(o.convert, 0) << o.log;
    const std::string svg = roadtest::readText(out);
    const std::string name = k.name;
    if (name == "postfix")
    {
      // Three random characters after "lm_", declared in the style block.
      std::smatch m;
      ASSERT_TRUE(std::regex_search(svg, m, std::regex("--brwPostFix: \"([A-Za-z0-9]{3})\";"))) << svg.substr(0, 2000);
      EXPECT_NE(svg.find("id=\"lm_" + m[1].str() + "_"), std::string::npos);
      EXPECT_NE(svg.find("lumvero_multiPages_" + m[1].str()), std::string::npos);
    }
    else if (name == "blank")
    {
      // The text equal to the blank text (in any letter case) is written empty.
      EXPECT_EQ(svg.find("Hello road"), std::string::npos);
      EXPECT_TRUE(std::regex_search(svg, std::regex("<text id=\"lm_[0-9]+\" [^>]*></text>"))) << svg;
    }
    else if (name == "small")
    {
      // A smallest size above every text: the text is not drawn at all.
      EXPECT_EQ(svg.find("Hello road"), std::string::npos);
      EXPECT_EQ(svg.find("<text id=\"lm_"), std::string::npos);
      EXPECT_NE(svg.find("lmjs:layerName=\"A\""), std::string::npos) << "the rest is drawn";
    }
    else if (name == "tiny")
    {
      // A smallest size below the text keeps it.
      EXPECT_NE(svg.find(">Hello road</text>"), std::string::npos);
    }
    else
    {
      // One file per layer beside the output name, each a document of its own.
      EXPECT_FALSE(fs::exists(out)) << "no file of the whole view";
      const std::string a = roadtest::readText(path("layers__A.svg"));
      const std::string c = roadtest::readText(path("layers__C.svg"));
      EXPECT_NE(a.find("lmjs:layerName=\"A\""), std::string::npos) << a.substr(0, 400);
      EXPECT_EQ(a.find("Hello road"), std::string::npos);
      EXPECT_NE(c.find("Hello road"), std::string::npos) << c.substr(0, 400);
      for (const std::string* file : {&a, &c})
      {
        ASSERT_GE(file->size(), 11u);
        EXPECT_EQ(file->substr(file->size() - 10), "</g></svg>");
      }
    }
  }
}

// Each view loads the drawing's palette for its background into the device:
// the dark palette over black, the light one otherwise, with the colour that
// stands for the background and its contrast. The drawing colour 7 contrasts
// with the background whatever the device's flag for it does to its own
// table.
TEST_F(Road, EachViewLoadsThePaletteOfItsBackground)
{
  const std::string drawing = fixture("colours.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0))
msp.add_line((0, 10), (100, 10), dxfattribs={'color': 1})
doc.saveas(path)
)");
  if (drawing.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const struct
  {
    int background;
    bool dark;
    const char* colourSeven; // stroke of the colour-7 line
    int substitute, substituted;
  } cases[] = {
      {255, false, "#000", 7, 0}, // white stands for the background, black contrasts
      {-1, false, "#000", 7, 0},  // a background never chosen is white
      {0, true, "#FFF", 7, 0},    // black stands for the background, white contrasts
      {254, true, "#000", -1, -1},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.background);
    bool dark = !k.dark, substitution = false;
    int substitute = -9, substituted = -9;
    size_t colours = 0;
    const Outcome o = convert(
        drawing, path("c.svg"), 1016,
        [&](CDrawingConverter& c) {
          c.SetModelSpaceMode();
          c.SetBackground(k.background);
        },
        [&](CDrawingConverter& c) {
          const TRANS_BASE2* device = c.GetOutputDevice();
          ASSERT_NE(device, nullptr);
          dark = device->IsDarkBackground();
          substitution = device->paletteSubstitution;
          substitute = device->substituteColor;
          substituted = device->substitutedColor;
          colours = device->colorTable.size();
        });
    ASSERT_EQ(o.convert, 0) << o.log;
    EXPECT_EQ(dark, k.dark);
    EXPECT_TRUE(substitution);
    EXPECT_EQ(substitute, k.substitute);
    EXPECT_EQ(substituted, k.substituted);
    EXPECT_GE(colours, 256u);
    const std::string svg = roadtest::readText(path("c.svg"));
    std::smatch m;
    // The first line drawn is the colour-7 one.
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("stroke=\"([^\"]+)\"[^>]*>\\s*<path [^>]*d=\"M"))) << svg;
    EXPECT_EQ(m[1].str(), k.colourSeven);
    EXPECT_NE(svg.find("stroke=\"#F00\""), std::string::npos) << "colour 1 stays red";
  }
}

// The converter's numbers that the device only keeps reach it as given.
TEST_F(Road, TheDeviceKeepsTheThumbnailThreshold)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  for (double threshold : {0.02, 0.125})
  {
    SCOPED_TRACE(threshold);
    double kept = -1.0;
    const Outcome o = convert(
        plan, path("t.svg"), 1016,
        [&](CDrawingConverter& c) {
          c.SetModelSpaceMode();
          c.SetThumbnailThreshold(threshold);
        },
        [&](CDrawingConverter& c) { kept = c.GetOutputDevice()->thumbnailFraction; });
    ASSERT_EQ(o.convert, 0) << o.log;
    EXPECT_EQ(kept, threshold);
  }
}
} // namespace

namespace {
// The settings of the run that the device only keeps reach it as given, and
// keep their defaults when the run does not give them.
TEST_F(Road, TheDeviceKeepsTheRunSettingsItIsHandedOnly)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  struct Kept
  {
    double brightness = -1.0;
    bool scriptUnicode = false, csvLayerList = false;
    double strokeFactor = -1.0;
  };
  const struct
  {
    bool given;
    double brightness;
    bool flags;
  } cases[] = {{false, 0.0, false}, {true, 40.0, true}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.given);
    Kept kept;
    const Outcome o = convert(
        plan, path("k.svg"), 1016,
        [&](CDrawingConverter& c) {
          c.SetModelSpaceMode();
          if (k.given)
          {
            c.SetBrightness(k.brightness);
            c.SetJSUnicode();
            c.SetCSV();
          }
        },
        [&](CDrawingConverter& c) {
          const TRANS_BASE2* device = c.GetOutputDevice();
          ASSERT_NE(device, nullptr);
          kept = {device->GetImageBrightness(), device->GetScriptUnicode(), device->GetCsvLayerList(),
                  device->GetLayerStrokeFactor()};
        });
    ASSERT_EQ(o.convert, 0) << o.log;
    EXPECT_EQ(kept.brightness, k.brightness);
    EXPECT_EQ(kept.scriptUnicode, k.flags);
    EXPECT_EQ(kept.csvLayerList, k.flags);
    EXPECT_EQ(kept.strokeFactor, 0.02);
  }
}
} // namespace

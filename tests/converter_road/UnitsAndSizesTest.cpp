// Unit factors, view sizes and extents arithmetic of the road: tables of
// cases, with the degenerate sizes that must never give NaN or infinity.
#include <cmath>
#include <limits>

#include "RoadRig.h"

namespace
{
using roadtest::Road;

TEST(RoadUnits, EveryUnitCodeHasItsTrueFactor)
{
  // One converter takes all the codes in turn, so each call has to replace the factor the code
  // before it left. Codes 0 and 1 both give 1.0.
  CDrawingConverter c;
  const struct
  {
    int code;
    double factor;  // drawing units per inch
  } cases[] = {
    {0, 1.0}, {1, 1.0}, {2, 1.0 / 12.0}, {3, 1.0 / 36.0}, {4, 1.0 / 63360.0},
    {5, 25.4}, {6, 2.54}, {7, 0.254}, {8, 0.0254},
  };
  for (const auto& u : cases)
  {
    c.SetInputUnits(u.code);
    EXPECT_DOUBLE_EQ(c.GetInputUnitsFactor(), u.factor) << "code " << u.code;
  }
  // Unknown codes keep the factor they found.
  c.SetInputUnits(5);
  // Code 5 comes first so that the kept factor is 25.4: a reset to 1.0 would show here, which it
  // would not after code 0 or 1.
  c.SetInputUnits(42);
  EXPECT_DOUBLE_EQ(c.GetInputUnitsFactor(), 25.4);
}

TEST(RoadViewSize, SizesFollowTheRequestedRasterAndTheDrawingsShape)
{
  // With dpi 0 the requested raster rules: a square request is fitted to the drawing's shape (4:3
  // in 2500 gives 2500 by 1875), an unequal one stays as it is. With a dpi the size is inches
  // times dpi: 10.5 by 7 at 100 gives 1050 by 700. Format 2101 raises 1050 to 1056, the next
  // multiple of 8. 10 by 5 at 100000 dpi passes the limit, so the longer side becomes 30000 and
  // the other keeps the 2:1 shape.
  const struct
  {
    const char* what;
    OdInt64 width, height;
    int dpi;
    int units;
    int format;
    double dx, dy;
    double expectW, expectH;
  } cases[] = {
    {"4:3 into the default square", 2500, 2500, 0, 0, 1016, 4, 3, 2500, 1875},
    {"3:4 into the default square", 2500, 2500, 0, 0, 1016, 3, 4, 1875, 2500},
    {"unequal request kept", 2000, 1000, 0, 0, 1016, 1, 5, 2000, 1000},
    {"too large request capped", 90000, 90000, 0, 0, 1016, 1, 1, 30000, 30000},
    {"100 dpi on inches", 0, 0, 100, 1, 1016, 10.5, 7, 1050, 700},
    {"CALS widths are whole bytes", 0, 0, 100, 1, 2101, 10.5, 7, 1056, 700},
    {"dpi beyond the size limit", 0, 0, 100000, 1, 1016, 10, 5, 30000, 15000},
    {"zero-size drawing", 2500, 2500, 0, 0, 1016, 0, 0, 2500, 2500},
    {"NaN drawing", 2500, 2500, 0, 0, 1016, std::nan(""), 3, 2500, 2500},
    {"infinite drawing", 2500, 2500, 0, 0, 1016, std::numeric_limits<double>::infinity(), 1, 2500, 2500},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    // CalculateViewSize also changes the width and height the converter holds, so each case needs
    // a new one.
    CDrawingConverter c;
    c.SetWidth(k.width);
    c.SetHeight(k.height);
    c.SetOutputFormat(k.format);
    if (k.units)
      c.SetInputUnits(k.units);
    if (k.dpi)
    {
      std::ostringstream sink;
      // The sink lives only in this block, so std::cout must get its own buffer back before the
      // block ends.
      std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
      c.SetDpi(k.dpi);
      c.CalculateViewSize(k.dx, k.dy);
      std::cout.rdbuf(saved);
    }
    else
      c.CalculateViewSize(k.dx, k.dy);
    EXPECT_DOUBLE_EQ(c.GetViewWidth(), k.expectW);
    EXPECT_DOUBLE_EQ(c.GetViewHeight(), k.expectH);
    // The computed size replaces the request: after the 4:3 case GetHeight gives 1875, not 2500.
    EXPECT_EQ(c.GetWidth(), OdInt64(k.expectW));
    EXPECT_EQ(c.GetHeight(), OdInt64(k.expectH));
    EXPECT_TRUE(c.IsViewPrepared());
  }
}

// The extents grow at the scale between them and the drawn box: 200 over 100 is 2 in x, and 100
// over 50 is 2 in y. A frame reaching 10 further on the left and right therefore moves those sides
// by 20, to -20 and 220, while y stays.
TEST(RoadExtents, RecalculatedExtentsGrowOnlyWhereTheFrameReachesFurther)
{
  const OdGeExtents3d drawn(OdGePoint3d(10, 10, 0), OdGePoint3d(110, 60, 0));
  const struct
  {
    const char* what;
    OdGeExtents3d frame;
    OdGeExtents3d expect;
  } cases[] = {
    {"frame inside", OdGeExtents3d(OdGePoint3d(20, 20, 0), OdGePoint3d(100, 50, 0)),
     OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(200, 100, 0))},
    {"frame wider on both sides", OdGeExtents3d(OdGePoint3d(0, 10, 0), OdGePoint3d(120, 60, 0)),
     OdGeExtents3d(OdGePoint3d(-20, 0, 0), OdGePoint3d(220, 100, 0))},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    // The call changes this box in place, so every case starts from a new one.
    OdGeExtents3d e(OdGePoint3d(0, 0, 0), OdGePoint3d(200, 100, 0));
    EXPECT_EQ(CDrawingConverter::RecalculateExtents(e, drawn, k.frame), 1);
    EXPECT_NEAR(e.minPoint().x, k.expect.minPoint().x, 1e-9);
    EXPECT_NEAR(e.maxPoint().x, k.expect.maxPoint().x, 1e-9);
    EXPECT_NEAR(e.minPoint().y, k.expect.minPoint().y, 1e-9);
    EXPECT_NEAR(e.maxPoint().y, k.expect.maxPoint().y, 1e-9);
  }
  // Invalid boxes refuse; a drawn box without size gives no NaN.
  OdGeExtents3d e(OdGePoint3d(0, 0, 0), OdGePoint3d(200, 100, 0));
  EXPECT_EQ(CDrawingConverter::RecalculateExtents(e, OdGeExtents3d(), drawn), 0);
  const OdGeExtents3d point(OdGePoint3d(5, 5, 0), OdGePoint3d(5, 5, 0));
  // The drawn box is 0 wide and 0 high, so a scale taken from it would divide by zero. Only finite
  // results are asked for here, not a return value.
  CDrawingConverter::RecalculateExtents(e, point, OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(9, 9, 0)));
  EXPECT_TRUE(std::isfinite(e.minPoint().x) && std::isfinite(e.maxPoint().x));
  EXPECT_TRUE(std::isfinite(e.minPoint().y) && std::isfinite(e.maxPoint().y));
}
} // namespace

namespace
{
// The width and height the SVG root names, as numbers.
bool svgSize(const std::string& svg, double& w, double& h)
{
  // False means no svg root, a missing attribute or a size that is not positive.
  const size_t root = svg.find("<svg");
  if (root == std::string::npos)
    return false;
  // Cutting at the first closing bracket keeps the search off the widths of later elements.
  const std::string tag = svg.substr(root, svg.find('>', root) - root);
  // The line break and the space before the names are part of the match, so a name such as
  // stroke-width is not taken for the width.
  const size_t wAt = tag.find("\nwidth=\""), hAt = tag.find(" height=\"");
  if (wAt == std::string::npos || hAt == std::string::npos)
    return false;
  // 8 and 9 are the lengths of the two search strings, so atof starts at the first digit and stops
  // at the closing quote.
  w = std::atof(tag.c_str() + wAt + 8);
  h = std::atof(tag.c_str() + hAt + 9);
  return w > 0 && h > 0;
}

using roadtest::Road;

// The plan is 100 by 50. On A4 portrait the width is 2000 * 210 / 297, about 1414, and the height
// half of that, about 707; landscape gets the full 2000.
TEST_F(Road, ANamedSheetGivesTheOutputItsProportion)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  struct Case
  {
    const char* what;
    int size, orientation;
    double width;   // the drawing (twice as wide as high) fills the sheet's width
  } cases[] = {
      {"no sheet", 0, 0, 2000.0},
      {"A4 portrait", 10, 0, 2000.0 * 210.0 / 297.0},
      {"letter portrait", 1, 0, 2000.0 * 8.5 / 11.0},
      {"ANSI B landscape", 2, 1, 2000.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string out = path(std::string("sheet") + std::to_string(c.size) + ".svg");
    const Outcome o = convert(plan, out, 1016, [&](CDrawingConverter& k) {
      k.SetWidth(2000);
      k.SetHeight(2000);
      k.SetDrawingSize(c.size);
      k.SetOrientation(c.orientation);
    });
    ASSERT_EQ(o.read, 0) << o.log;
    ASSERT_EQ(o.convert, 0) << o.log;
    double w = 0, h = 0;
    const std::string svg = roadtest::readText(out);
    ASSERT_TRUE(svgSize(svg, w, h)) << svg.substr(svg.find("<svg"), 300);
    // The tolerance leaves room for sizes rounded to whole pixels.
    EXPECT_NEAR(w, c.width, 1.5) << w << " x " << h;
    EXPECT_NEAR(h, w / 2.0, 1.5) << w << " x " << h;
  }
}
} // namespace

namespace
{
// A traced run names the steps of the view setup and the walk, so that a
// wrong size or an empty view can be followed in the log.
TEST_F(Road, ATracedRunNamesTheViewAndSizeSteps)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const bool before = traceMode;
  traceMode = true;
  const Outcome o = convert(plan, path("traced.svg"), 1016, [](CDrawingConverter& k) { k.SetDrawingSize(10); });
  // The flag is global and the fixture does not reset it. It goes back before the first assertion,
  // since a failed ASSERT leaves the test at once.
  traceMode = before;
  ASSERT_EQ(o.convert, 0) << o.log;
  // Each text is searched for on its own, so their order in the log is not checked.
  for (const char* line : {"    after setupActiveLayoutViews", "    getEXTMIN/getEXTMAX", "SetPaperSize: 10",
                           "SetPaperMode: 0", "FixPaperSize", "CheckExistingPoints", "Garbage Collection",
                           "Exit ConvertToVectorByView"})
    EXPECT_NE(o.log.find(line), std::string::npos) << line;
}
} // namespace

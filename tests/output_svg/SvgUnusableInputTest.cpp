// Drawings of every origin: NaN, infinite and absurd numbers and names with
// bytes XML cannot carry must still give a well-formed file whose numbers are
// all finite, with the good geometry of the view in place.
#include "SvgTestSupport.h"

#include <cctype>
#include <functional>
#include <limits>

using namespace svgtest;

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// "nan" or "inf" as a word of its own, the way a stream prints a number that
// is not finite ("brwMinFixedLineWidth" holds "inf" inside a word).
bool HasNonFiniteText(const std::string& svg)
{
  auto letter = [&](size_t i) { return i < svg.size() && std::isalpha(static_cast<unsigned char>(svg[i])) != 0; };
  for (size_t i = 0; i + 3 <= svg.size(); ++i)
  {
    std::string word = svg.substr(i, 3);
    for (char& c : word)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((word == "nan" || word == "inf") && (i == 0 || !letter(i - 1)) && !letter(i + 3))
      return true;
  }
  return false;
}

} // namespace

TEST_F(SvgDeviceTest, UnusableNumbersAndNamesGiveAWellFormedFiniteFile)
{
  const OdString lt("CONTINUOUS");
  struct Case
  {
    const char* name;
    std::function<void(DRAWSVG&)> draw;
  };
  const Case cases[] = {
    {"arc with infinite radius", [&](DRAWSVG& d) { d.DrawArc(DrawPoint(1e308, 50), kInf, 0, 90, lt, 1, true, 0, 0); }},
    {"ellipse with infinite axis",
     [&](DRAWSVG& d) { d.DrawEllipse(lt, true, 0, DrawPoint(50, 50), kInf, 5, 0, 6.28, 0.5, 1, 0); }},
    {"ellipse turned by 1e90 radians",
     [&](DRAWSVG& d) { d.DrawEllipse(lt, true, 0, DrawPoint(50, 50), 10, 5, 0, 6.28, 1e90, 1, 0); }},
    {"circle with NaN centre", [&](DRAWSVG& d) { d.DrawCircle(false, lt, true, 0, DrawPoint(kNaN, 50), 5, 1, 0); }},
    {"line of huge weight", [&](DRAWSVG& d) { d.DrawLine(DrawPoint(10, 10), DrawPoint(30, 30), lt, 1, true, 1, 1e300); }},
    {"hatch with an infinite hole",
     [&](DRAWSVG& d) {
       d.DrawPolyline({{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}}, true, 1, lt, true, 1, 0, 0);
       d.DrawPolyline({{20, 20}, {kInf, 20}, {30, 30}, {20, 20}}, true, 2, lt, true, 1, 0, 0);
     }},
    {"text in a font named with U+FFFF and a stray byte",
     [&](DRAWSVG& d) {
       TextDescription t;
       t.position = DrawPoint(20, 20);
       t.text = OdString(L"Room");
       t.height = 5;
       t.fontName = "Ari\xEF\xBF\xBF" "al\xFF\"";
       d.AddText(t);
     }},
    {"view frame with a NaN corner", [&](DRAWSVG& d) { d.SetViewFrame(kNaN, 0, 100, 100); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NewRun("plan.svg");
    ASSERT_EQ(0, device->BeginOutput());
    BeginView("ModelSpace", 1);
    Frame();
    Layer("Walls", 1);
    c.draw(*device);
    ASSERT_EQ(0, EndView("ModelSpace", true));
    device->EndOutput();
    const std::string file = Path("plan.svg");
    ASSERT_TRUE(Exists(file));
    EXPECT_TRUE(WellFormed(file));
    const std::string svg = ReadText(file);
    EXPECT_FALSE(HasNonFiniteText(svg));
    // The frame square still spans the whole canvas.
    EXPECT_NE(std::string::npos, svg.find("viewBox=\"0 0 100 100\""));
  }
}

TEST(SvgRotateDegrees, AnglesBeyondAnIntegerAreReducedFirst)
{
  const struct
  {
    double rotation;
    int degrees;
  } cases[] = {
    {0.0, 360}, {90.0, 270}, {400.0, -40}, {-30.5, 390}, {1e12 * 360.0 + 30.0, 330}, {-1e300, 360}, {kNaN, 0},
    {kInf, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.degrees, DRAWSVG::RotateDegrees(c.rotation)) << c.rotation;
}

// Whole views through the device base, checked as a browser would see them:
// well-formed XML, the ids and classes the viewer relies on, and the picture
// rsvg-convert draws at a few probe points.
#include "SimpleSvgFixture.h"

namespace {

class SimpleSvgRenderTest : public SimpleSvgTest
{
protected:
  // A 100 x 100 drawing on a 200 x 200 canvas: drawing (x, y) lands on the
  // SVG pixel (2x, 200 - 2y).
  std::string DrawScene(const char* output)
  {
    SetOutput(output);
    device->SetOutputWidth(200);
    device->SetOutputHeight(200);
    BeginView(L"Model", 1);
    Layer("0", 0);
    device->DrawPolyline({DrawPoint(0, 0), DrawPoint(100, 0), DrawPoint(100, 100), DrawPoint(0, 100), DrawPoint(0, 0)},
                         false, 0, OdString("CONTINUOUS"), true, 1.0, 0.0, 0);
    Layer("Hatch", 1);
    device->DrawPolyline(Square(10, 10, 90, 70), true, 1, OdString("CONTINUOUS"), true, 1.0, 0.0, 0);
    device->DrawPolyline(Square(40, 30, 60, 50), true, 2, OdString("CONTINUOUS"), true, 1.0, 0.0, 0);
    Layer("Walls", 5);
    // On a pixel's middle (SVG y 40.5), so that even a one-unit stroke
    // covers the probe pixel fully.
    device->DrawLine(DrawPoint(5, 79.75), DrawPoint(95, 79.75), OdString("CONTINUOUS"), 1.0, true, 0, 30.0);
    device->DrawCircle(false, OdString("CONTINUOUS"), true, 0, DrawPoint(80, 90), 5.0, 1.0, 0.0);
    Layer("Off", 3);
    device->DrawLine(DrawPoint(5, 5), DrawPoint(95, 95), OdString("CONTINUOUS"), 1.0, true, 0, 30.0);
    Layer("Text", 7);
    TextDescription text;
    text.position = DrawPoint(20, 85);
    text.text = OdString(L"Caf\u00e9 <1> & \"2\"");
    text.fontName = "txt";
    text.fontStyle = "txt.shx";
    text.height = 5;
    text.widthFactor = 1.0;
    device->AddText(text);
    EXPECT_EQ(0, EndView(true));
    return Path(std::string(output).substr(0, std::string(output).rfind('.')) + ".svg");
  }

  void ExpectPixel(const std::string& png, int x, int y, int r, int g, int b)
  {
    int pr = -1, pg = -1, pb = -1;
    ASSERT_TRUE(Pixel(png, x, y, pr, pg, pb));
    EXPECT_NEAR(r, pr, 40) << "red at " << x << "," << y;
    EXPECT_NEAR(g, pg, 40) << "green at " << x << "," << y;
    EXPECT_NEAR(b, pb, 40) << "blue at " << x << "," << y;
  }
};

TEST_F(SimpleSvgRenderTest, WellFormedWithTheViewerIdsAndClasses)
{
  const std::string svg = DrawScene("scene.dwg");
  ASSERT_TRUE(std::filesystem::exists(svg));
  ASSERT_EQ("", XmlErrors(svg));
  EXPECT_EQ("lm_main_drawing", XPath(svg, "string(/*[local-name()='svg']/*[local-name()='g']/@id)"));
  EXPECT_EQ("lm_styles", XPath(svg, "string(//*[local-name()='style']/@id)"));
  EXPECT_EQ("", XPath(svg, "string(/*[local-name()='svg']/@id)")); // the root has no id
  EXPECT_EQ("1.1", XPath(svg, "string(/*[local-name()='svg']/@version)"));
  EXPECT_EQ("evenodd", XPath(svg, "string(/*[local-name()='svg']/@fill-rule)"));
  EXPECT_EQ("200", XPath(svg, "string(/*[local-name()='svg']/@width)"));
  EXPECT_EQ("0 0 200 200", XPath(svg, "string(/*[local-name()='svg']/@viewBox)"));
  // Colour groups only, with lmclr_ ids, directly in the main group.
  EXPECT_EQ("0", XPath(svg, "count(//*[local-name()='g'][@id='lm_main_drawing']/*[not(starts-with(@id,'lmclr_')) "
                            "and not(@style) and not(@font-size)])"));
  // The hatch and its island are one path: two subpaths.
  const std::string hatch = XPath(svg, "string(//*[local-name()='g'][@fill='#F00']/*[local-name()='path']/@d)");
  EXPECT_EQ(2u, CountOf(hatch, "M")) << hatch;
  EXPECT_EQ("ZW", XPath(svg, "string(//*[local-name()='circle']/@class)"));
  EXPECT_EQ("nZW sLW_3_0", XPath(svg, "string(//*[local-name()='g'][@stroke='#F0F']/*[local-name()='path']/@class)"));
  // The layer that is off is not written; the text keeps its characters.
  EXPECT_EQ("0", XPath(svg, "count(//*[local-name()='g'][@stroke='#0F0'])"));
  EXPECT_EQ("Caf\xc3\xa9 <1> & \"2\"", XPath(svg, "string(//*[local-name()='text'][starts-with(@id,'lm_')])"));
  // The requested SHX name first, the browser fallbacks last.
  const std::string family =
      XPath(svg, "substring-after(string(//*[local-name()='g'][@style]/@style),'font-family: ')");
  EXPECT_EQ(0u, family.find("txt.shx, arial")) << family;
  EXPECT_EQ(family.size() - 21, family.rfind("helvetica, sans-serif")) << family;
  // No hyperlink, no handle of the viewer SVG.
  EXPECT_EQ("0", XPath(svg, "count(//*[local-name()='a'])"));
  EXPECT_EQ(std::string::npos, ReadFile(svg).find("lmjs:handle"));
}

TEST_F(SimpleSvgRenderTest, RendersFillsHolesAndLines)
{
  const std::string svg = DrawScene("render.dwg");
  const std::string png = Path("render.png");
  ASSERT_TRUE(Render(svg, png)) << "rsvg-convert could not draw " << svg;
  ExpectPixel(png, 40, 160, 255, 0, 0);    // hatch at (20, 20)
  ExpectPixel(png, 100, 120, 255, 255, 255); // the island at (50, 40) stays open
  ExpectPixel(png, 170, 60, 255, 0, 0);    // hatch at (85, 70 - 2.5)
  ExpectPixel(png, 100, 40, 255, 0, 255);  // the wall line
  ExpectPixel(png, 190, 10, 255, 255, 255); // background at (95, 95)
  ExpectPixel(png, 30, 180, 255, 255, 255); // the hidden layer's diagonal at (15, 10)
}

// A line type whose name holds "&": the class attribute reads sLt_R&D once
// XML has read its entity, and the rule of the style block (CDATA, where no
// entity is read) must select exactly that class, or the line is drawn solid.
TEST_F(SimpleSvgRenderTest, DashRuleMatchesAClassWithAnAmpersand)
{
  linetypeDashTable = {{"R&D", {50.0, -50.0}}};
  SetOutput("dashes.dwg");
  device->SetOutputWidth(200);
  device->SetOutputHeight(200);
  BeginView(L"Model", 1);
  Layer("0", 0);
  device->DrawPolyline({DrawPoint(0, 0), DrawPoint(100, 0), DrawPoint(100, 100), DrawPoint(0, 100), DrawPoint(0, 0)},
                       false, 0, OdString("CONTINUOUS"), true, 1.0, 0.0, 0);
  Layer("Walls", 5);
  device->DrawLine(DrawPoint(0, 50.25), DrawPoint(100, 50.25), OdString("R&D"), 1.0, false, 0, 30.0);
  ASSERT_EQ(0, EndView(true));
  const std::string svg = Path("dashes.svg");
  ASSERT_EQ("", XmlErrors(svg));
  EXPECT_NE(std::string::npos, ReadFile(svg).find("\t\t.sLt_R\\&D {\n"));
  EXPECT_EQ("sLt_R&D nZW sLW_3_0",
            XPath(svg, "string(//*[local-name()='g'][@stroke='#F0F']/*[local-name()='path']/@class)"));
  const std::string png = Path("dashes.png");
  ASSERT_TRUE(Render(svg, png));
  // Dashes and gaps of 50 x 0.08 (small drawing) x 4.5 / 0.625 = 28.8 pixels.
  ExpectPixel(png, 14, 99, 255, 0, 255);    // first dash
  ExpectPixel(png, 43, 99, 255, 255, 255);  // first gap
  ExpectPixel(png, 72, 99, 255, 0, 255);    // second dash
}

} // namespace

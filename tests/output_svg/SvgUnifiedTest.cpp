// The unified file: every view a hidden page whose drawing lies in an XML
// comment that the viewer takes out and parses.
#include "SvgTestSupport.h"

using namespace svgtest;

namespace
{
// The body of the comment inside the element with the given id.
std::string CommentOf(const std::string& svg, const std::string& id)
{
  const size_t at = svg.find("<g id=\"" + id + "\">");
  if (at == std::string::npos)
    return std::string();
  const size_t open = svg.find("<!--", at);
  const size_t close = svg.find("-->", open);
  if (open == std::string::npos || close == std::string::npos)
    return std::string();
  return svg.substr(open + 4, close - open - 4);
}
} // namespace

TEST_F(SvgDeviceTest, UnifiedFileHoldsEveryViewAsAHiddenPage)
{
  database->layers["x--y"] = DeviceLayerState();
  device->SetUnifiedOutput(true);
  device->AddPage(OdString("Ground--floor"), OdString("/srv/plans/ground.svg"));
  device->SetUniqueIds();
  for (int page = 1; page <= 2; ++page)
  {
    const std::string name = page == 1 ? "ModelSpace" : "Sheet--2";
    BeginView(name, page == 1 ? 1 : 3);
    Frame();
    Layer("x--y", 1);
    AddText("a--b-", 20, 50);
    linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
    ASSERT_EQ(0, EndView(name, page == 1));
  }
  device->FinishHeader();
  device->ClearDrawing();

  const std::string file = Path("plan.svg");
  ASSERT_TRUE(WellFormed(file));
  const std::string svg = ReadText(file);
  EXPECT_NE(std::string::npos, svg.find("width=\"2500\" height=\"2500\" viewBox=\"0 0 2500 2500\" "));
  EXPECT_EQ("none", XPath(file, "string(//*[@id='lumvero_page1']/@display)"));
  EXPECT_EQ("none", XPath(file, "string(//*[@id='lumvero_page2']/@display)"));
  EXPECT_EQ("Empty Drawing", XPath(file, "normalize-space(//*[@id='lm_empty_drawing'])"));
  EXPECT_EQ("Sheet-&#x002D;2", XPath(file, "string(//*[@id='lumvero_page2_name']/comment())"));
  // The pages text is JSON with the page list.
  const std::string pages = XPath(file, "string(//*[starts-with(@id,'lumvero_multiPages')])");
  EXPECT_NE(std::string::npos, pages.find("{ \"fileName\":\"ground.svg\", \"pageName\":\"Ground--floor\"}")) << pages;

  // Ids carry the same random prefix everywhere.
  const std::string marker = "<text id=\"lumvero_multiPages_";
  const size_t at = svg.find(marker);
  ASSERT_NE(std::string::npos, at);
  const std::string prefix = svg.substr(at + marker.size(), 3);
  EXPECT_EQ("\">", svg.substr(at + marker.size() + 3, 2));
  const std::string styles = CommentOf(svg, "lumvero_page2_defs");
  EXPECT_NE(std::string::npos, styles.find("&#x002D;&#x002D;brwPostFix: \"" + prefix + "\";")) << styles;
  EXPECT_NE(std::string::npos, styles.find(".sLt_DASHED {")) << styles;

  // Taken out of its comment, a page's drawing is well-formed SVG again and
  // its texts read as they were drawn.
  for (const char* page : {"lumvero_page1_drawing", "lumvero_page2_drawing"})
  {
    const std::string drawing = CommentOf(svg, page);
    ASSERT_FALSE(drawing.empty()) << page;
    EXPECT_NE(std::string::npos, drawing.find("id=\"layer_" + prefix + "_x_2D__2D_y\"")) << drawing;
    EXPECT_NE(std::string::npos, drawing.find("<path id=\"lm_" + prefix + "_")) << drawing;
    const std::string extracted = Path(std::string(page) + ".svg");
    std::ofstream(extracted) << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:lmjs=\"urn:x\" "
                                "xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                             << drawing << "</svg>";
    ASSERT_TRUE(WellFormed(extracted));
    EXPECT_EQ("a--b-", XPath(extracted, "string(//*[local-name()='text'])"));
    EXPECT_EQ("x--y", XPath(extracted, "string(//*[contains(@id,'_x_2D_')]/@*[local-name()='layerName'])"));
  }
}

TEST_F(SvgDeviceTest, AnUnfinishedUnifiedFileIsClosedCompletely)
{
  device->SetUnifiedOutput(true);
  BeginView("ModelSpace", 1);
  Frame();
  ASSERT_EQ(0, EndView("ModelSpace", true));
  device.reset(); // the run ends without the driver's FinishHeader
  currentOutputDevice = nullptr;
  EXPECT_TRUE(WellFormed(Path("plan.svg")));
}

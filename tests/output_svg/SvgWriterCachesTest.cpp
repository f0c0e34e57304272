// The SVG writer keeps a few texts it made (the class part of solid strokes,
// the font-family list of a text group) to hand out again: a kept text must
// always be the one its inputs give, also once more inputs were met than are
// kept and when an input changes between views.
#include "SvgTestSupport.h"

using namespace svgtest;

namespace
{

// The class attributes of the path elements, in the order of the file.
std::vector<std::string> PathClasses(const std::string& svg)
{
  std::vector<std::string> classes;
  const std::string open = "<path id=\"lm_";
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + open.size()))
  {
    const size_t start = svg.find("class=\"", at);
    if (start == std::string::npos)
      break;
    const size_t end = svg.find('"', start + 7);
    classes.push_back(svg.substr(start + 7, end - start - 7));
  }
  return classes;
}

// The font-family lists of the text groups, in the order of the file.
std::vector<std::string> FamilyLists(const std::string& svg)
{
  std::vector<std::string> lists;
  const std::string open = "<g style=\"font-family: ";
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + open.size()))
    lists.push_back(svg.substr(at + open.size(), svg.find('"', at + open.size()) - at - open.size()));
  return lists;
}

} // namespace

TEST_F(SvgDeviceTest, EveryStrokeNamesItsOwnWidthAlsoPastTheHeadsKept)
{
  // Twenty widths (more than the writer keeps heads for), up and down again,
  // each line an element of its own.
  const int kWidths = 20;
  std::vector<int> order;
  for (int k = 1; k <= kWidths; ++k)
    order.push_back(k);
  for (int k = kWidths - 1; k >= 1; --k) // two lines of one width in a row would share an element
    order.push_back(k);
  database->layers["Lines"] = DeviceLayerState();
  BeginView("ModelSpace", 1);
  Frame();
  Layer("Lines", 1);
  double y = 2;
  for (int k : order)
  {
    Line(10, y, 20, y, 10.0 * k); // lineweight 10 k draws k units wide
    y += 2;
  }
  ASSERT_EQ(0, EndView("ModelSpace", true));

  const std::string svg = ReadText(Path("plan.svg"));
  std::vector<std::string> strokes;
  for (const std::string& classes : PathClasses(svg))
    if (classes.find("nZW") != std::string::npos)
      strokes.push_back(classes);
  ASSERT_EQ(order.size(), strokes.size()) << svg;
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ("nZW sLW_" + std::to_string(order[i]) + "_0", strokes[i]) << "line " << i;
}

TEST_F(SvgDeviceTest, TextGroupsNameTheirOwnFontFamilyInEveryView)
{
  struct Text
  {
    const char* layer;
    const char* font;
    const char* style;
  };
  // Layers in a row with the same font, another style, another font, and
  // the first font again: each group names the family of its own texts.
  const std::vector<Text> texts = {{"T1", "times", ""},    {"T2", "times", ""},  {"T3", "times", "Bold"},
                                   {"T4", "courier", ""},  {"T5", "times", ""}};
  auto draw = [&]() {
    BeginView("ModelSpace", 1);
    Frame();
    double y = 10;
    for (const Text& t : texts)
    {
      database->layers[t.layer] = DeviceLayerState();
      Layer(t.layer, 1);
      TextDescription d;
      d.position = DrawPoint(10, y);
      d.text = OdString(L"label");
      d.height = 5.0;
      d.widthFactor = 1.0;
      d.fontName = t.font;
      d.fontStyle = t.style;
      device->AddText(d);
      y += 10;
    }
  };

  device->SetDefaultFont(OdAnsiString("arial"));
  draw();
  ASSERT_EQ(0, EndView("ModelSpace", true));
  EXPECT_EQ((std::vector<std::string>{"times, arial, helvetica, sans-serif", "times, arial, helvetica, sans-serif",
                                      "bold, times, arial, helvetica, sans-serif",
                                      "courier, arial, helvetica, sans-serif", "times, arial, helvetica, sans-serif"}),
            FamilyLists(ReadText(Path("plan.svg"))));

  // Another default font: the same fonts give other lists.
  NewRun("second.svg");
  device->SetDefaultFont(OdAnsiString("courier"));
  draw();
  ASSERT_EQ(0, EndView("ModelSpace", true));
  EXPECT_EQ(
    (std::vector<std::string>{"times, courier, helvetica, sans-serif", "times, courier, helvetica, sans-serif",
                              "bold, times, courier, helvetica, sans-serif", "courier, helvetica, sans-serif",
                              "times, courier, helvetica, sans-serif"}),
    FamilyLists(ReadText(Path("second.svg"))));
}

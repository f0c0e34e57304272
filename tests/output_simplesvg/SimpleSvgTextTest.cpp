// Text and image writers of the simplified SVG, with the drawing origin at
// (0, 100): output x is x, output y is 100 - y.
#include "SimpleSvgFixture.h"
#include "SvgSafeText.h"

namespace {

DrawText Text(const wchar_t* content, double x = 10, double y = 20)
{
  DrawText t;
  t.text = OdString(content);
  t.position = DrawPoint(x, y);
  t.widthFactor = 0.9;
  return t;
}

struct FamilyCase
{
  const char* name;
  const char* requested;
  const char* defaultFont;
  const char* expected;
};

TEST_F(SimpleSvgTest, FontFamilyListTable)
{
  const FamilyCase cases[] = {
      {"txt", "txt.shx", "arial", "txt.shx, arial,txt, helvetica, sans-serif"},
      {"romans", "romans", "arial", "romans, arial, helvetica, sans-serif"},
      {"C:\\Fonts\\Times Roman.ttf", "", "arial", "arial,times roman, times, serif"},
      {"simplex", "simplex.shx", "arial", "simplex.shx, arial, arial, helvetica, sans-serif"},
      {"", "", "arial", "arial, helvetica, sans-serif"},
      {"ARIAL", "", "Arial", "arial, helvetica, sans-serif"},
  };
  for (const FamilyCase& c : cases) {
    device->SetDefaultFont(OdAnsiString(c.defaultFont));
    EXPECT_EQ(c.expected, device->FontFamilyList(c.name, c.requested)) << c.name;
  }
}

TEST_F(SimpleSvgTest, FontGroupsByFamilyAndSize)
{
  WriteToString();
  device->fillColor = "#FFF";
  std::list<DrawFont> fonts(4);
  auto it = fonts.begin();
  it->name = "txt";
  it->size = 10;
  it->texts.push_back(Text(L"a"));
  (++it)->name = "txt";
  it->size = 20;
  it->texts.push_back(Text(L"b"));
  (++it)->name = "empty";
  (++it)->name = "simplex\"; fill:red";
  it->size = 1;
  it->texts.push_back(Text(L"c"));
  // A family from a drawing with a stray byte and U+FFFF (no XML character).
  fonts.emplace_back();
  fonts.back().name = "Ari\xFF" "al\xEF\xBF\xBF";
  fonts.back().size = 1;
  fonts.back().texts.push_back(Text(L"d"));
  EXPECT_EQ(1, device->OutputFontGroups(fonts, std::string()));
  const std::string text = written.str();
  EXPECT_EQ(3u, CountOf(text, "<g style=\"font-family: "));
  EXPECT_EQ(4u, CountOf(text, "<g font-size=\""));
  EXPECT_NE(std::string::npos, text.find(",ari\xEF\xBF\xBD" "al, helvetica"));
  EXPECT_EQ(std::string::npos, text.find("\xEF\xBF\xBF"));
  EXPECT_NE(std::string::npos, text.find("<g font-size=\"9\" stroke=\"none\" fill=\"#FFF\">\n<text id=\"lm_1\""));
  EXPECT_NE(std::string::npos, text.find("<g font-size=\"18\" "));
  // A font name cannot end the style attribute or add a declaration.
  EXPECT_EQ(std::string::npos, text.find("fill:red\""));
  EXPECT_EQ(std::string::npos, text.find("; fill"));
  EXPECT_EQ(7u + 4u, CountOf(text, "</g>") + CountOf(text, "</text>"));
  for (const DrawFont& f : fonts)
    EXPECT_TRUE(f.written);
}

TEST_F(SimpleSvgTest, TextPositionAndTransforms)
{
  WriteToString();
  std::vector<DrawText> texts = {Text(L"plain"), Text(L"turned"), Text(L"wide")};
  texts[1].rotation = 30;
  texts[2].widthFactor = 1.0;
  device->OutputTexts(texts, std::string(), false);
  EXPECT_EQ("<text id=\"lm_1\" x=\"10\" y=\"80\" >plain</text>\n"
            "<text id=\"lm_2\" x=\"10\" y=\"80\" transform=\"rotate(330 10 80) \" >turned</text>\n"
            "<text id=\"lm_3\" x=\"10\" y=\"80\" transform=\"translate(10 -80) scale(1.11111 1) translate(-10 80) \" "
            ">wide</text>\n",
            written.str());

  // Small rotated texts are left out; small unrotated ones are written.
  written.str("");
  std::vector<DrawText> small = {Text(L"r"), Text(L"u")};
  small[0].rotation = 90;
  EXPECT_TRUE(device->OutputTexts(small, std::string(), true));
  EXPECT_EQ(std::string::npos, written.str().find(">r<"));
  EXPECT_NE(std::string::npos, written.str().find(">u<"));
}

// Texts in a row with the same width factor share one scale text; a change
// of factor, back and forth, must show in every text's own scale.
TEST_F(SimpleSvgTest, WidthScalesFollowEveryChangeOfFactor)
{
  WriteToString();
  const double factors[] = {1.0, 1.0, 1.8, 1.8, 1.0, 0.45, 1.0};
  const char* const scales[] = {"1.11111", "1.11111", "2", "2", "1.11111", "0.5", "1.11111"};
  std::vector<DrawText> texts;
  for (double factor : factors) {
    texts.push_back(Text(L"w"));
    texts.back().widthFactor = factor;
  }
  device->OutputTexts(texts, std::string(), false);
  const std::string text = written.str();
  size_t at = 0;
  for (const char* scale : scales) {
    const size_t found = text.find("scale(", at);
    ASSERT_NE(std::string::npos, found) << scale;
    EXPECT_EQ(std::string(scale) + " 1)", text.substr(found + 6, std::string(scale).size() + 3)) << found;
    at = found + 6;
  }
  EXPECT_EQ(std::string::npos, text.find("scale(", at));
}

TEST_F(SimpleSvgTest, TextAttributesTagsAndContentEscapes)
{
  WriteToString();
  std::vector<DrawText> texts = {Text(L"x<1 \\(a\\\\b) & a-b"), Text(L"caf\u00e9\tA\\u0001\\u00e9"),
                                 Text(L"value"), Text(L"  Room 12  ")};
  texts[0].decoration = 1;
  texts[0].italic = true;
  texts[0].bold = true;
  texts[2].tag = OdString(L"A>B'C\"x+y\u00e9");
  texts[2].hidden = true;
  device->OutputTexts(texts, std::string(), false);
  const std::string text = written.str();
  EXPECT_NE(std::string::npos, text.find("text-decoration=\"underline\" font-style=\"italic\" font-weight=\"bold\" "
                                         ">x&lt;1 (a\\b) &amp; a-b</text>"));
  // Control characters become "_"; a written code of a control character is
  // dropped too, or the file would not be XML.
  EXPECT_NE(std::string::npos, text.find(">caf&#x00E9;_A_&#x00e9;</text>")) << text;
  // Blanks around a text go, on the short way of plain texts as on the long one.
  EXPECT_NE(std::string::npos, text.find(">Room 12</text>")) << text;
  EXPECT_NE(std::string::npos, text.find(" class=\"lmjs_attribute\" lmjs:tag='A&gt;B&apos;C&quot;x+y\\u00E9' "
                                         "style=\"visibility: hidden;\" >value</text>"));

  // The whole set inside a document is well-formed.
  const std::string file = Path("texts.svg");
  std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:lmjs=\"" << kViewerNamespace << "\">"
                      << text << "</svg>";
  EXPECT_EQ("", XmlErrors(file));
}

TEST_F(SimpleSvgTest, HiddenTextAndTooltips)
{
  WriteToString();
  device->SetHiddenText(OdString(L"SECRET"));
  device->SetDoTooltips();
  std::vector<DrawText> texts = {Text(L"secret"), Text(L"shown")};
  device->OutputTexts(texts, std::string(), false);
  EXPECT_NE(std::string::npos, written.str().find("><title></title></text>"));
  EXPECT_NE(std::string::npos, written.str().find(">shown<title>shown</title></text>"));
}

// A small PNG made with the image library, so the file is ours to delete.
std::string MakePng(const std::string& path)
{
  FIBITMAP* image = FreeImage_Allocate(4, 4, 24);
  FreeImage_Save(FIF_PNG, image, path.c_str(), 0);
  FreeImage_Unload(image);
  return path;
}

TEST_F(SimpleSvgTest, ImagesWithClipPathsAndRotation)
{
  WriteToString();
  const std::string png = MakePng(Path("pic.png"));
  const int before = svgClipPathCounter;
  std::vector<DrawImage> images(3);
  for (DrawImage& image : images) {
    image.file = png;
    image.corner1 = DrawPoint(10, 10);
    image.corner2 = DrawPoint(60, 40);
  }
  images[0].clip = {DrawPoint(10, 10), DrawPoint(20, 5)};
  images[1].clip = {DrawPoint(10, 10), DrawPoint(20, 10), DrawPoint(20, 20)};
  images[2].clip = images[0].clip;
  images[2].rotation = 0.5;
  device->OutputEmbeddedImages(images);
  const std::string text = written.str();
  const std::string first = "Clip_" + std::to_string(before + 1);
  const std::string second = "Clip_" + std::to_string(before + 2);
  EXPECT_NE(std::string::npos, text.find("<clipPath id=\"" + first + "\">\n   <path d=\"M10,90h10v5h-10v-5\" />\n"
                                         "</clipPath>\n"));
  EXPECT_NE(std::string::npos, text.find("<path d=\"M10,90L20,90L20,80L10,90\" />"));
  EXPECT_NE(std::string::npos, text.find("clip-path=\"url(#" + second + ")\" />"));
  EXPECT_EQ(before + 2, svgClipPathCounter); // the rotated image has none
  EXPECT_NE(std::string::npos, text.find("<image x=\"10\" y=\"60\" width=\"50\" height=\"30\" transform=\"rotate(-29 10 90)\""));
  EXPECT_EQ(3u, CountOf(text, "xlink:href=\"data:image/png;base64,iVBORw0KGgo"));
  EXPECT_TRUE(std::filesystem::exists(png)); // not a temporary file
}

TEST_F(SimpleSvgTest, TemporaryImagesAreDeletedOnlyWhenTheRunMadeThem)
{
  WriteToString();
  const std::string made = MakePng(Path("made.png"));
  const std::string foreign = MakePng(Path("foreign.png"));
  device->MarkCreatedFile(made);
  std::vector<DrawImage> images(3);
  images[0].file = made;
  images[0].flag = true;
  images[1].file = foreign; // flagged but not written by this run: kept
  images[1].flag = true;
  images[2].file = Path("missing.png");
  device->OutputEmbeddedImages(images);
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::exists(foreign));
  // A missing file leaves an empty data address and a complete element.
  EXPECT_NE(std::string::npos, written.str().find("base64,\" \n/>\n"));
}

} // namespace

// The family and font-size texts of the groups are kept from bucket to
// bucket: each group must still name its own family when the default font
// changes between buckets, and its own size when more sizes are met than
// are kept, up and down again.
TEST_F(SimpleSvgTest, FontGroupsKeepTheirOwnFamilyAndSizeFromBucketToBucket)
{
  WriteToString();
  device->fillColor = "#FFF";
  auto group = [&](const char* fontName, double size) {
    std::list<DrawFont> fonts(1);
    fonts.front().name = fontName;
    fonts.front().size = size;
    fonts.front().texts.push_back(Text(L"a"));
    written.str("");
    EXPECT_EQ(1, device->OutputFontGroups(fonts, std::string()));
    return written.str();
  };
  auto family = [](const std::string& text) {
    const std::string open = "<g style=\"font-family: ";
    const size_t at = text.find(open);
    return at == std::string::npos ? std::string() : text.substr(at + open.size(), text.find('"', at + open.size()) - at - open.size());
  };
  auto fontSize = [](const std::string& text) {
    const std::string open = "<g font-size=\"";
    const size_t at = text.find(open);
    return at == std::string::npos ? std::string() : text.substr(at + open.size(), text.find('"', at + open.size()) - at - open.size());
  };

  // What the list is made of, asked afresh each time.
  auto listOf = [&](const char* fontName) { return CssFamilyName(device->FontFamilyList(fontName, "")); };
  device->SetDefaultFont(OdAnsiString("arial"));
  const std::string romansArial = listOf("romans");
  EXPECT_EQ(romansArial, family(group("romans", 10)));
  EXPECT_EQ(romansArial, family(group("romans", 10)));
  device->SetDefaultFont(OdAnsiString("courier"));
  const std::string romansCourier = listOf("romans");
  EXPECT_NE(romansArial, romansCourier);
  EXPECT_EQ(romansCourier, family(group("romans", 10)));
  EXPECT_EQ(listOf("txt"), family(group("txt", 10)));
  EXPECT_EQ(romansCourier, family(group("romans", 10)));

  // Twenty sizes, more than are kept, up and down again.
  std::vector<int> order;
  for (int k = 1; k <= 20; ++k)
    order.push_back(k);
  for (int k = 19; k >= 1; --k)
    order.push_back(k);
  for (int k : order)
    EXPECT_EQ(FormatNumber(0.9 * 10.0 * k), fontSize(group("txt", 10.0 * k))) << "size " << 10 * k;
}

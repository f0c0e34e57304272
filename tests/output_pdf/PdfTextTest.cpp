// Texts, the choice of their fonts, and images, on the content stream.
#include "PdfDeviceFixture.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace
{
DrawText Text(const wchar_t* text, double x = 10, double y = 20)
{
  DrawText t;
  t.text = OdString(text);
  t.position = DrawPoint(x, y);
  return t;
}

// The file of the font a content stream's last Tf selects is not visible in
// the content; the resource name is, and each font file gets its own.
std::vector<std::string> FontResources(const std::string& content)
{
  std::vector<std::string> names;
  for (size_t at = content.find(" Tf\n"); at != std::string::npos; at = content.find(" Tf\n", at + 1))
  {
    size_t line = content.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    names.push_back(content.substr(line, content.find(' ', line) - line));
  }
  return names;
}
} // namespace

TEST_F(PdfDeviceTest, TextRotationWidthAndSkippedTexts)
{
  OpenPage();
  device->SelectPathColor(1);
  std::list<DrawFont> fonts(1);
  fonts.front().name = "DejaVu Sans";
  fonts.front().size = 10;
  DrawText rotated = Text(L"R", 100, 200);
  rotated.rotation = 90;
  rotated.widthFactor = 0.8;
  fonts.front().texts = {rotated, Text(L"**EMPTY**"), Text(L"plain \\U+2205", 5, 6)};
  EXPECT_TRUE(device->OutputFonts(fonts));
  const std::string c = Content();
  EXPECT_NE(c.find("1 0 0 rg\n1 0 0 RG\nBT\n80 Tz\n"), std::string::npos) << c;
  EXPECT_NE(c.find(" 8 Tf\n0 1 -1 0 100 200 Tm\n<"), std::string::npos) << "size x 0.8, rotated by 90 degrees";
  EXPECT_NE(c.find("> Tj\n100 Tz\nET\n"), std::string::npos);
  EXPECT_EQ(Count(c, "Tj\n"), 2u) << "**EMPTY** is not written";
  EXPECT_NE(c.find("BT\n1 0 0 rg\n"), std::string::npos) << "the unrotated text at 100 %, in the path colour";
  EXPECT_NE(c.find("1 0 0 1 5 6 Tm\n"), std::string::npos);
  device->pdfWriter->EndPageContentContext(device->pageContext);
  device->pdfWriter->WritePage(device->pdfPage.get());
  device->EndOutput();
  std::string output;
  if (pdfcheck::toolExists("pdftotext"))
  {
    pdfcheck::run("/usr/bin/pdftotext " + pdfcheck::shellQuote(folder + "/writers.pdf") + " -", output);
    EXPECT_NE(output.find("plain \xC3\x98"), std::string::npos) << "the diameter code becomes its letter: " << output;
  }
}

TEST_F(PdfDeviceTest, BoldTextUsesTheBoldFaceAndRegularTextTheRecordsFont)
{
  OpenPage();
  std::list<DrawFont> fonts(1);
  fonts.front().name = "DejaVu Sans";
  fonts.front().size = 10;
  DrawText bold = Text(L"bold");
  bold.bold = true;
  fonts.front().texts = {bold, Text(L"regular")};
  device->OutputFonts(fonts);
  const std::vector<std::string> used = FontResources(Content());
  ASSERT_EQ(used.size(), 2u);
  EXPECT_NE(used[0], used[1]);
  ASSERT_EQ(device->fontCache.size(), 2u);
  EXPECT_EQ(device->fontCache[1].name, OdString("dejavu sans Bold"));
  EXPECT_NE(device->fontCache[1].font->GetFontFilePath().find("Bold"), std::string::npos);
}

TEST_F(PdfDeviceTest, FontNamesAreNormalisedAndLookedUpOnce)
{
  OpenPage();
  const char* spellings[] = {"DejaVu Sans.TTF", "dejavu sans__", "DEJAVU SANS", "SansSerif", "fonts/../DejaVu Sans"};
  for (const char* spelling : spellings)
  {
    OdString name(spelling);
    EXPECT_TRUE(device->SetPdfFont(name, false, false)) << spelling;
    EXPECT_EQ(name, OdString("dejavu sans")) << spelling;
  }
  EXPECT_EQ(device->fontCache.size(), 1u) << "one lookup for every spelling of the name";
  EXPECT_TRUE(device->missingFonts.empty());
  OdString empty;
  EXPECT_FALSE(device->SetPdfFont(empty, false, false));

  // An unknown font takes the default font and is reported once.
  for (int i = 0; i < 2; ++i)
  {
    OdString missing("No Such Font 12345");
    EXPECT_TRUE(device->SetPdfFont(missing, false, false));
  }
  ASSERT_EQ(device->missingFonts.size(), 1u);
  EXPECT_EQ(device->missingFonts[0], OdString("no such font 12345.ttf"));
  EXPECT_EQ(device->fontCache.back().font, device->fontCache.front().font);
  // An unknown bold face: the caller keeps the regular face.
  for (int i = 0; i < 2; ++i)
  {
    OdString boldMissing("No Such Font 12345");
    EXPECT_FALSE(device->SetPdfFont(boldMissing, true, false));
  }
  EXPECT_EQ(device->unavailableFonts.size(), 1u) << "a failed search is not repeated";
}

TEST_F(PdfDeviceTest, FontFolderIsSearchedForTheRequestedFont)
{
  OpenPage();
  OdString probe("DejaVu Sans");
  ASSERT_TRUE(device->SetPdfFont(probe, false, false));
  const std::string source = device->fontCache[0].font->GetFontFilePath();
  std::filesystem::create_directories(folder + "/Fonts");
  std::filesystem::copy_file(source, folder + "/Fonts/myplanfont.ttf");
  device->SetFontFolder(OdString(folder + "/Fonts"));
  OdString name("MyPlanFont");
  ASSERT_TRUE(device->SetPdfFont(name, false, false));
  EXPECT_EQ(device->fontCache.back().font->GetFontFilePath(), folder + "/Fonts/myplanfont.ttf");
  EXPECT_TRUE(device->missingFonts.empty()) << "found under its own name: not a substitution";
}

TEST_F(PdfDeviceTest, ImageRotationAndClipping)
{
  OpenPage();
  const std::string png = folder + "/r.png";
  FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 24);
  FreeImage_Save(FIF_PNG, bitmap, png.c_str(), PNG_DEFAULT);
  FreeImage_Unload(bitmap);
  std::vector<DrawImage> images(3);
  for (DrawImage& image : images)
  {
    image.file = png;
    image.corner1 = DrawPoint(40, 80);
    image.corner2 = DrawPoint(80, 120);
    image.width = image.height = 4;
    image.clip = {DrawPoint(0, 0), DrawPoint(50, 0), DrawPoint(50, 50)};
  }
  images[0].rotation = 0.5; // rotated: no clip
  images[1].rotation = -0.5;
  images[2].width = 0; // no pixels: not written
  device->OutputImages(images);
  const std::string c = Content();
  EXPECT_EQ(c.find(" W\n"), std::string::npos) << "rotated images are not clipped";
  EXPECT_EQ(Count(c, " Do\n"), 2u);
  // Ten points per pixel, image placed at corner1 / 10, turned by 0.5 and by
  // 2 pi - 0.5 radians about its lower-left corner.
  EXPECT_NE(c.find("q\n10 0 0 10 0 0 cm\nq\n1 0 0 1 4 8 cm\n0.87758256 0.47942554 -0.47942554 0.87758256 0 0 cm\n"
                   "4 0 0 4 0 0 cm\n"),
            std::string::npos)
    << c;
  EXPECT_NE(c.find("0.87758241 -0.47942581 0.47942581 0.87758241 0 0 cm\n"), std::string::npos) << c;
}

TEST_F(PdfDeviceTest, ImagesLandWhereTheirCornersSay)
{
  // The image is placed at corner1 / s under a scale of s points per pixel:
  // the product must give corner1 back even for an s with many decimals.
  OpenPage();
  const std::string png = folder + "/p.png";
  FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 24);
  FreeImage_Save(FIF_PNG, bitmap, png.c_str(), PNG_DEFAULT);
  FreeImage_Unload(bitmap);
  const struct
  {
    double x, width;
    int pixels;
  } cases[] = {{5000, 37, 3000}, {12000, 1, 7}, {300, 250, 4}};
  for (const auto& k : cases)
  {
    std::vector<DrawImage> images(1);
    images[0].file = png;
    images[0].corner1 = DrawPoint(k.x, 10);
    images[0].corner2 = DrawPoint(k.x + k.width, 20);
    images[0].width = k.pixels;
    images[0].height = 4;
    const size_t before = Content().size();
    device->OutputImages(images);
    std::istringstream ops(Content().substr(before));
    std::string q1, q2;
    double s, b, c, d, e, f, one, zero1, zero2, one2, tx, ty;
    std::string cm1, cm2;
    ops >> q1 >> s >> b >> c >> d >> e >> f >> cm1 >> q2 >> one >> zero1 >> zero2 >> one2 >> tx >> ty >> cm2;
    ASSERT_EQ(q1 + cm1 + q2 + cm2, "qcmqcm") << Content().substr(before);
    EXPECT_NEAR(s * tx, k.x, 0.01) << k.x;
    EXPECT_NEAR(s * k.pixels, k.width, 0.001) << k.x;
  }
}

TEST_F(PdfDeviceTest, OddWidthFactorsAndRotationsStayWellFormed)
{
  OpenPage();
  device->SelectPathColor(1);
  const double nan = std::nan("");
  const struct
  {
    double rotation, widthFactor;
    const char* expected; // what the text's content must hold
  } cases[] = {
    {0, nan, "BT\n1 0 0 rg\n"},               // not a number: unscaled, unrotated
    {nan, 1, "BT\n1 0 0 rg\n"},               // a rotation that is not a number: unrotated
    {0, 1e300, "BT\n1000000 Tz\n"},           // bounded before it becomes an int
    {0, -1e300, "BT\n-1000000 Tz\n"},
    {0, 0.5, "BT\n50 Tz\n"},
  };
  for (const auto& c : cases)
  {
    std::list<DrawFont> fonts(1);
    fonts.front().name = "DejaVu Sans";
    fonts.front().size = 10;
    DrawText t = Text(L"x");
    t.rotation = c.rotation;
    t.widthFactor = c.widthFactor;
    fonts.front().texts = {t};
    const size_t before = Content().size();
    EXPECT_TRUE(device->OutputFonts(fonts));
    const std::string written = Content().substr(before);
    EXPECT_NE(written.find(c.expected), std::string::npos) << c.rotation << " " << c.widthFactor << "\n" << written;
    EXPECT_EQ(written.find("nan"), std::string::npos);
    EXPECT_EQ(Count(written, "Tj\n"), 1u);
  }
}

// Font lists in a row: each gets the font of its own name, and a list
// without a name or named "SansSerif" the default font of its time, also when
// the default font changes between two lists of the same name.
TEST_F(PdfDeviceTest, EachFontListGetsTheFontOfItsNameAndTime)
{
  OpenPage();
  auto list = [](const char* name) {
    std::list<DrawFont> fonts(1);
    fonts.front().name = name;
    fonts.front().size = 10;
    fonts.front().texts = {Text(L"x")};
    return fonts;
  };
  device->SetDefaultFont(OdAnsiString("DejaVu Sans"));
  for (const char* name : {"", "SansSerif", "DejaVu Sans", "Liberation Serif", "Liberation Serif", "SansSerif"})
  {
    std::list<DrawFont> fonts = list(name);
    EXPECT_TRUE(device->OutputFonts(fonts)) << name;
  }
  device->SetDefaultFont(OdAnsiString("Liberation Serif"));
  std::list<DrawFont> defaultAgain = list("SansSerif");
  EXPECT_TRUE(device->OutputFonts(defaultAgain));
  const std::vector<std::string> used = FontResources(Content());
  ASSERT_EQ(used.size(), 7u);
  const std::string sans = used[0], serif = used[3];
  EXPECT_NE(sans, serif);
  EXPECT_EQ(used, (std::vector<std::string>{sans, sans, sans, serif, serif, sans, serif}));
}

// An ASCII text is taken byte for byte, any other converted: the glyphs of
// its letters are the same either way, and the text reads back as written.
TEST_F(PdfDeviceTest, AsciiAndOtherTextsShowTheSameGlyphs)
{
  OpenPage();
  std::list<DrawFont> fonts(1);
  fonts.front().name = "DejaVu Sans";
  fonts.front().size = 10;
  fonts.front().texts = {Text(L"Walls 12.5 [x]", 5, 6), Text(L"Walls 12.5 [x]\u00e9", 5, 30)};
  EXPECT_TRUE(device->OutputFonts(fonts));
  const std::string c = Content();
  const size_t first = c.find("> Tj\n");
  ASSERT_NE(first, std::string::npos) << c;
  const size_t firstStart = c.rfind('<', first);
  const size_t second = c.find("> Tj\n", first + 1);
  ASSERT_NE(second, std::string::npos) << c;
  const size_t secondStart = c.rfind('<', second);
  const std::string ascii = c.substr(firstStart + 1, first - firstStart - 1);
  const std::string other = c.substr(secondStart + 1, second - secondStart - 1);
  EXPECT_EQ(ascii.size(), 14u * 4);
  EXPECT_EQ(other.size(), 15u * 4);
  EXPECT_EQ(other.substr(0, ascii.size()), ascii);
  device->pdfWriter->EndPageContentContext(device->pageContext);
  device->pdfWriter->WritePage(device->pdfPage.get());
  device->EndOutput();
  std::string output;
  if (pdfcheck::toolExists("pdftotext"))
  {
    pdfcheck::run("/usr/bin/pdftotext " + pdfcheck::shellQuote(folder + "/writers.pdf") + " -", output);
    EXPECT_NE(output.find("Walls 12.5 [x]\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Walls 12.5 [x]\xC3\xA9"), std::string::npos) << output;
  }
}

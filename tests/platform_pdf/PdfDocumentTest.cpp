/*
 * Drives PDFWriter from StartPDF through page content to EndPDF, then judges the result by the
 * operators in the content stream, by the bytes of the finished file and by what outside tools
 * read or render from it. Every test of the fixture works in its own temporary folder, made before
 * it and removed after. Order matters: GetContent is read while the page content is still open,
 * and a finished document is read only after EndPDF. Checks with outside tools mostly run where
 * the tool is installed, though some tests require it. The failure test also relies on a writer
 * being destroyed without EndPDF.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include "PDFWriter.h"
#include "PdfChecks.h"

namespace
{
// A sans-serif TrueType font found through Fontconfig by family name.
std::string findSansFont()
{
  // An empty result means no usable font; callers then skip the test instead of failing it.
  if (!FcInit())
    return std::string();
  for (const char* family : {"DejaVu Sans", "Liberation Sans"})
  {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // Fontconfig expects both substitutions before FcFontMatch: the first applies the current
    // configuration's rules (nullptr selects it), the second fills in defaults for what the
    // pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file, matchedFamily;
    FcChar8* value = nullptr;
    // The returned string belongs to the match pattern, so it is copied into a std::string before
    // that pattern is destroyed below.
    if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
      file = reinterpret_cast<const char*>(value);
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
      matchedFamily = reinterpret_cast<const char*>(value);
    if (match)
      FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    // FcFontMatch returns the nearest font even when the family is not installed, so the family
    // that came back must equal the one asked for; otherwise the next name is tried. The length
    // test keeps size() - 4 from wrapping on a short or empty path, and the suffix turns away .otf
    // and .ttc files.
    if (matchedFamily == family && file.size() > 4 && file.substr(file.size() - 4) == ".ttf")
      return file;
  }
  return std::string();
}

// A 4 x 2 PNG: left half opaque magenta, right half fully transparent.
std::string writeTestPng(const std::string& folder)
{
  std::string path = folder + "/half.png";
  FIBITMAP* bitmap = FreeImage_Allocate(4, 2, 32);
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 4; ++x)
    {
      RGBQUAD q;
      q.rgbRed = 255;
      q.rgbGreen = 0;
      q.rgbBlue = 255;
      // Columns 0 and 1 get alpha 255, columns 2 and 3 alpha 0. The transparent pixels stay
      // magenta underneath, so a drawing that ignored alpha would show magenta where the page
      // should remain white.
      q.rgbReserved = x < 2 ? 255 : 0;
      FreeImage_SetPixelColor(bitmap, x, y, &q);
    }
  FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT);
  FreeImage_Unload(bitmap);
  return path;
}

typedef PageContentContext::GraphicOptions Options;

class PdfDocumentTest : public ::testing::Test
{
protected:
  void SetUp() override { folder = pdfcheck::makeTempFolder("pdfkit"); }
  void TearDown() override
  {
    // Setting this variable keeps the folder, so the produced PDFs can be opened by hand after a
    // run.
    if (std::getenv("VT_KEEP_TEST_FILES"))
      return;
    std::string out;
    pdfcheck::run("rm -rf " + pdfcheck::shellQuote(folder), out);
  }
  std::string folder;
};
} // namespace

// One page holding every kind of figure the kit draws, checked by the
// tools a user would open it with.
TEST_F(PdfDocumentTest, PageWithFiguresTextAndImagePassesTheTools)
{
  std::string fontPath = findSansFont();
  if (fontPath.empty())
    GTEST_SKIP() << "no DejaVu Sans or Liberation Sans through Fontconfig";
  std::string pdf = folder + "/figures.pdf";
  std::string png = writeTestPng(folder);

  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  // The title combines what needs escaping in a literal string (parentheses, a backslash) with a
  // non-ASCII letter, which moves it to the hexadecimal UTF-16BE form. pdfinfo must give back the
  // same text below.
  writer.GetDocumentInfo().Title = "Plan (draft) \\ B\xC3\xBCro";
  writer.GetDocumentInfo().Producer = "vt2020";
  PDFUsedFont* font = writer.GetFontForFile(fontPath);
  ASSERT_NE(font, nullptr);
  // Asking for the same path again must return the same font object, not load a second one.
  EXPECT_EQ(writer.GetFontForFile(fontPath), font);

  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 400, 300));
  PageContentContext* content = writer.StartPageContentContext(&page);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(writer.StartPageContentContext(&page), content);
  // Cap style 0 is a butt cap: lines and dashes end exactly at their end points, with nothing
  // added for the line width.
  content->J(0);
  content->j(2);
  // Filled square.
  content->DrawRectangle(50, 50, 100, 100, Options(PageContentContext::eFill, PageContentContext::eRGB, 0xFF0000));
  // A square with a square hole, filled even-odd.
  content->q();
  content->rg(0, 0, 1);
  content->m(200, 50);
  content->l(300, 50);
  content->l(300, 150);
  content->l(200, 150);
  content->h();
  // The inner square runs in the same direction as the outer one. Under the nonzero winding rule
  // the hole would count 2 and be filled; even-odd leaves it empty, so the probe at (250, 100)
  // tells f* from f.
  content->m(230, 80);
  content->l(270, 80);
  content->l(270, 120);
  content->l(230, 120);
  content->h();
  content->fStar();
  content->Q();
  // A thick green line and a dashed black one.
  content->DrawPath({{20, 250}, {380, 250}}, Options(PageContentContext::eStroke, PageContentContext::eRGB, 0x00FF00, 10));
  // 20 units on, 20 off, starting at phase 0. The line begins at x = 0, so the first dash covers 0
  // to 20 and the first gap 20 to 40; the probes at x = 10 and x = 30 sit in the middle of each.
  content->d({20, 20}, 0);
  content->DrawPath({{0, 200}, {400, 200}}, Options(PageContentContext::eStroke, PageContentContext::eGray, 0, 8));
  // The dash pattern stays in the graphics state until it is replaced; an empty array returns to
  // solid lines.
  content->d({}, 0);
  content->DrawCircle(350, 100, 30, Options(PageContentContext::eFill, PageContentContext::eGray, 128));
  // Text with accents and a Greek letter.
  EXPECT_TRUE(content->WriteText(20, 160, "B\xC3\xBCro \xCE\xA9",
                                 PageContentContext::TextOptions(font, 30, PageContentContext::eRGB, 0)));
  // The image at 10 units per pixel.
  content->q();
  // The matrix scales the position as well as the size: (32, 2) lands at (320, 20), and the 4 x 2
  // pixels cover 320 to 360 by 20 to 40. The opaque half ends at x = 340.
  content->cm(10, 0, 0, 10, 0, 0);
  EXPECT_EQ(content->DrawImage(32, 2, png), eSuccess);
  content->Q();

  const std::string& text = content->GetContent();
  // Each piece is searched for on its own, so the order between pieces is not checked. Within a
  // piece the line breaks matter: they tie the red fill colour directly to its rectangle and the
  // closed path to f*.
  for (const char* expected : {"0 J\n", "2 j\n", "1 0 0 rg\n50 50 100 100 re\nf\n", "h\nf*\n", "10 w\n", "[20 20] 0 d\n",
                               "0 G\n", "BT\n", " Tf\n", "1 0 0 1 20 160 Tm\n", "> Tj\nET\n", " Do\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  EXPECT_EQ(writer.EndPageContentContext(content), eSuccess);
  EXPECT_EQ(writer.WritePage(&page), eSuccess);
  EXPECT_EQ(writer.WritePage(&page), eFailure) << "a page is written once";
  ASSERT_EQ(writer.EndPDF(), eSuccess);
  ASSERT_TRUE(pdfcheck::fileExists(pdf));

  std::string bytes = pdfcheck::readFile(pdf);
  EXPECT_EQ(bytes.compare(0, 8, "%PDF-1.3"), 0);
  EXPECT_EQ(bytes.find("50 50 100 100 re"), std::string::npos) << "content streams are compressed";
  EXPECT_NE(bytes.find("/Title <FEFF"), std::string::npos) << "non-ASCII information text is UTF-16BE";
  // The half-transparent image needs a soft mask. The header keeps the requested 1.3, and the
  // later version is given by the catalog's /Version entry, which takes precedence over it.
  EXPECT_NE(bytes.find("/Version /1.4"), std::string::npos) << "a soft mask needs PDF 1.4";
  EXPECT_EQ(pdfcheck::fileExists(pdf + ".log"), false);
  EXPECT_EQ(pdfcheck::fileExists("PDFWriterLog.txt"), false) << "no log unless asked for";

  std::string output;
  if (pdfcheck::toolExists("qpdf"))
  {
    EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
  }
  if (pdfcheck::toolExists("pdffonts"))
  {
    std::vector<pdfcheck::FontLine> fonts = pdfcheck::fonts(pdf);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(fonts[0].embedded);
    EXPECT_TRUE(fonts[0].unicode);
    EXPECT_EQ(fonts[0].type, "CID TrueType");
    // A subset tag is six letters and a plus sign, as in ABCDEF+Name, so the plus must be at index
    // 6. A name without a tag gives npos and fails too.
    EXPECT_EQ(fonts[0].name.find('+'), 6u) << "a subset carries its tag: " << fonts[0].name;
  }
  if (pdfcheck::toolExists("pdftotext"))
  {
    ASSERT_EQ(pdfcheck::run("/usr/bin/pdftotext " + pdfcheck::shellQuote(pdf) + " -", output), 0);
    // The page shows glyph numbers, not characters, so this text comes back only if the font's
    // Unicode map is right.
    EXPECT_NE(output.find("B\xC3\xBCro \xCE\xA9"), std::string::npos) << output;
  }
  if (pdfcheck::toolExists("pdfinfo"))
  {
    ASSERT_EQ(pdfcheck::run("/usr/bin/pdfinfo " + pdfcheck::shellQuote(pdf), output), 0);
    EXPECT_NE(output.find("Plan (draft) \\ B\xC3\xBCro"), std::string::npos) << output;
  }
  // Rendering comes last because the skip ends the test; the checks above have already run by
  // then.
  if (!pdfcheck::toolExists("pdftoppm"))
    GTEST_SKIP() << "pdftoppm missing";
  pdfcheck::Raster raster;
  ASSERT_TRUE(pdfcheck::render(pdf, 1, raster));
  // Probe positions are in the same page units as the drawing calls. For example x = 215 lies
  // between the outer edge at 200 and the hole's edge at 230, and gray 128 is 0x80 in each
  // channel.
  const struct
  {
    double x, y;
    unsigned long colour;
    const char* what;
  } probes[] = {
    {100, 100, 0xFF0000, "filled square"},  {215, 100, 0x0000FF, "outside the hole"},
    {250, 100, 0xFFFFFF, "the hole"},       {100, 250, 0x00FF00, "thick line"},
    {10, 200, 0x000000, "first dash"},      {30, 200, 0xFFFFFF, "first gap"},
    {350, 100, 0x808080, "gray disc"},      {330, 30, 0xFF00FF, "opaque half of the image"},
    {350, 30, 0xFFFFFF, "transparent half"}, {390, 290, 0xFFFFFF, "empty corner"},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(pdfcheck::near(raster.at(p.x, p.y), p.colour)) << p.what << ": " << std::hex << raster.at(p.x, p.y);
}

TEST_F(PdfDocumentTest, UncompressedStreamsAndLogOnRequest)
{
  std::string pdf = folder + "/plain.pdf";
  std::string log = folder + "/plain.pdf.log";
  PDFWriter writer;
  // These settings store the content stream uncompressed, which lets the operators be searched for
  // in the file bytes below.
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13, LogConfiguration(true, true, log), PDFCreationSettings(false, true)),
            eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(-10, -10, 110, 60));
  PageContentContext* content = writer.StartPageContentContext(&page);
  // Cyan is the top byte of a CMYK colour, so 0xFF000000 must be written as 1 0 0 0 K.
  content->DrawRectangle(0, 0, 20, 20, Options(PageContentContext::eStroke, PageContentContext::eCMYK, 0xFF000000u, 2));
  ASSERT_EQ(writer.WritePage(&page), eSuccess) << "writing the page ends its open content";
  ASSERT_EQ(writer.EndPDF(), eSuccess);
  std::string bytes = pdfcheck::readFile(pdf);
  EXPECT_NE(bytes.find("1 0 0 0 K\n2 w\n0 0 20 20 re\nS\n"), std::string::npos);
  EXPECT_NE(bytes.find("/MediaBox [-10 -10 110 60]"), std::string::npos);
  std::string logText = pdfcheck::readFile(log);
  // The log starts with the UTF-8 byte-order mark.
  EXPECT_EQ(logText.compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_NE(logText.find("complete, 1 pages"), std::string::npos) << logText;
  std::string output;
  if (pdfcheck::toolExists("qpdf"))
  {
    EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
  }
}

TEST_F(PdfDocumentTest, FailuresAreCleanAndLeaveNoHalfFile)
{
  PDFWriter idle;
  PDFPage page;
  EXPECT_EQ(idle.StartPageContentContext(&page), nullptr) << "no document yet";
  EXPECT_EQ(idle.EndPDF(), eFailure);
  EXPECT_EQ(idle.WritePage(&page), eFailure);

  // Unwritable targets.
  PDFWriter writer;
  // The parent folder does not exist and must not be created; the folder listing at the end of
  // this test would show it.
  EXPECT_EQ(writer.StartPDF(folder + "/missing/sub/x.pdf", ePDFVersion13), eFailure);
  EXPECT_EQ(writer.StartPDF(folder, ePDFVersion13), eFailure) << "a folder is not a file";
  EXPECT_EQ(writer.StartPDF("", ePDFVersion13), eFailure);

  // A good file stays as it was when a new document is abandoned.
  std::string pdf = folder + "/keep.pdf";
  {
    std::ofstream good(pdf);
    good << "previous";
  }
  {
    // This block ends without EndPDF, so the writer's destructor has run before the old file and
    // the folder are examined.
    PDFWriter abandoned;
    ASSERT_EQ(abandoned.StartPDF(pdf, ePDFVersion13), eSuccess);
    EXPECT_EQ(abandoned.StartPDF(pdf, ePDFVersion13), eFailure) << "one document per writer";
    PDFPage empty;
    EXPECT_EQ(abandoned.WritePage(&empty), eFailure) << "a zero-size page is refused";
    PDFPage inverted;
    // Every ordered comparison with NaN is false, so a check such as "height <= 0" would let this
    // box through. It has to be refused as well.
    inverted.SetMediaBox(PDFRectangle(0, 0, 100, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(abandoned.WritePage(&inverted), eFailure);
    // Files that are not fonts or not PNG images.
    EXPECT_EQ(abandoned.GetFontForFile(pdf), nullptr);
    EXPECT_EQ(abandoned.GetFontForFile(folder + "/none.ttf"), nullptr);
    PDFPage page2;
    page2.SetMediaBox(PDFRectangle(0, 0, 100, 100));
    PageContentContext* content = abandoned.StartPageContentContext(&page2);
    EXPECT_EQ(content->DrawImage(0, 0, pdf), eFailure);
    EXPECT_EQ(content->DrawImage(0, 0, folder + "/none.png"), eFailure);
    EXPECT_FALSE(content->Tj("x")) << "no font selected";
    EXPECT_FALSE(content->Tf(nullptr, 10));
    EXPECT_EQ(content->GetContent(), "") << "failed calls leave nothing behind";
  }
  EXPECT_EQ(pdfcheck::readFile(pdf), "previous");
  std::string listing;
  pdfcheck::run("ls " + pdfcheck::shellQuote(folder), listing);
  // The whole listing is compared, so a leftover from any attempt in this test would fail it, not
  // just one from the abandoned document.
  EXPECT_EQ(listing, "keep.pdf\n") << "no partial file is left";
}

TEST_F(PdfDocumentTest, DocumentWithoutPagesStillEnds)
{
  std::string pdf = folder + "/empty.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 10, 10));
  // The stream holds a q without its Q, and its page never reaches WritePage; neither may spoil
  // the finished document.
  writer.StartPageContentContext(&page)->q();
  ASSERT_EQ(writer.EndPDF(), eSuccess) << "content of a page never written is dropped";
  EXPECT_EQ(writer.EndPDF(), eFailure);
  EXPECT_NE(pdfcheck::readFile(pdf).find("/Count 1"), std::string::npos) << "one blank page, so readers open it";
  std::string output;
  if (pdfcheck::toolExists("pdfinfo"))
  {
    EXPECT_EQ(pdfcheck::run("/usr/bin/pdfinfo " + pdfcheck::shellQuote(pdf), output), 0) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
  }
  pdfcheck::Raster raster;
  if (pdfcheck::toolExists("pdftoppm"))
  {
    ASSERT_TRUE(pdfcheck::render(pdf, 1, raster, 10));
    EXPECT_TRUE(pdfcheck::near(raster.at(300, 400), 0xFFFFFF));
  }
}

TEST_F(PdfDocumentTest, SecondDocumentOfOneWriterIsComplete)
{
  std::string fontPath = findSansFont();
  if (fontPath.empty())
    GTEST_SKIP() << "no DejaVu Sans or Liberation Sans through Fontconfig";
  PDFWriter writer;
  // The font is loaded before any document is open and then used in both. The second file must
  // carry its own copy of the font data and object references, not rely on what the first one
  // wrote.
  PDFUsedFont* font = writer.GetFontForFile(fontPath);
  ASSERT_NE(font, nullptr);
  for (const char* name : {"/first.pdf", "/second.pdf"})
  {
    ASSERT_EQ(writer.StartPDF(folder + name, ePDFVersion13), eSuccess);
    PDFPage page;
    page.SetMediaBox(PDFRectangle(0, 0, 100, 50));
    // name + 1 skips the slash, so the pages read "first.pdf" and "second.pdf".
    writer.StartPageContentContext(&page)->WriteText(
      5, 5, name + 1, PageContentContext::TextOptions(font, 10, PageContentContext::eGray, 0));
    ASSERT_EQ(writer.WritePage(&page), eSuccess);
    ASSERT_EQ(writer.EndPDF(), eSuccess);
    std::string output;
    if (pdfcheck::toolExists("qpdf"))
    {
      EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(folder + name), output), 0) << output;
    }
    if (pdfcheck::toolExists("pdftotext"))
    {
      pdfcheck::run("/usr/bin/pdftotext " + pdfcheck::shellQuote(folder + name) + " -", output);
      EXPECT_NE(output.find(name + 1), std::string::npos) << output;
    }
  }
}

// Texts in a row set font and size each: a size that changes and changes back
// is written every time, with the font's resource name.
TEST_F(PdfDocumentTest, EachTextSetsItsOwnFontSize)
{
  std::string fontPath = findSansFont();
  if (fontPath.empty())
    GTEST_SKIP() << "no DejaVu Sans or Liberation Sans through Fontconfig";
  PDFWriter writer;
  PDFUsedFont* font = writer.GetFontForFile(fontPath);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(writer.StartPDF(folder + "/sizes.pdf", ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 200, 100));
  PageContentContext* content = writer.StartPageContentContext(&page);
  ASSERT_NE(content, nullptr);
  // The repeated 10 catches a writer that omits Tf when nothing changed; 10, 12, 10 catches one
  // that remembers a stale size.
  const double sizes[] = {10, 10, 12, 10, 7.5};
  double y = 5;
  for (double size : sizes)
  {
    ASSERT_TRUE(content->WriteText(5, y, "Abc", PageContentContext::TextOptions(font, size, PageContentContext::eGray, 0)));
    y += 15;
  }
  std::vector<std::string> tf;
  const std::string& text = content->GetContent();
  // Takes the line in front of each " Tf", such as "/name 7.5", from just after the preceding line
  // break. If the operator is on the first line, rfind gives npos and the unsigned arithmetic
  // wraps to start 0 and length at, which is still the right piece.
  for (size_t at = text.find(" Tf\n"); at != std::string::npos; at = text.find(" Tf\n", at + 1))
    tf.push_back(text.substr(text.rfind('\n', at) + 1, at - text.rfind('\n', at) - 1));
  ASSERT_EQ(5u, tf.size()) << text;
  // The resource name is taken from the first entry, so the test does not depend on how fonts are
  // named, only on all five using the same name.
  const std::string resource = tf[0].substr(0, tf[0].find(' '));
  EXPECT_EQ('/', resource[0]);
  EXPECT_EQ((std::vector<std::string>{resource + " 10", resource + " 10", resource + " 12", resource + " 10",
                                      resource + " 7.5"}),
            tf);
  ASSERT_EQ(writer.EndPageContentContext(content), eSuccess);
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);
  std::string output;
  EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(folder + "/sizes.pdf"), output), 0) << output;
}

// A text shows every character by its glyph number, four hex digits each:
// Latin-1 characters (looked up once per font) and others alike, the glyph 0
// for a character the font lacks, the same glyph again for a repeated one,
// and the characters come back out of the finished document.
TEST_F(PdfDocumentTest, TextShowsTheGlyphOfEveryCharacter)
{
  std::string fontPath = findSansFont();
  if (fontPath.empty())
    GTEST_SKIP() << "no DejaVu Sans or Liberation Sans through Fontconfig";
  PDFWriter writer;
  PDFUsedFont* font = writer.GetFontForFile(fontPath);
  ASSERT_NE(font, nullptr);
  const std::string pdf = folder + "/glyphs.pdf";
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 300, 100));
  PageContentContext* content = writer.StartPageContentContext(&page);
  ASSERT_NE(content, nullptr);
  // A, O with stroke (Latin-1), the euro sign, A again, a private-use
  // character no font has, and y with diaeresis (the last Latin-1 code).
  const std::string text = "A\xC3\x98\xE2\x82\xAC" "A\xEE\x80\x80\xC3\xBF";
  // The same six characters as code points; the bytes C3 98, for instance, decode to (3 << 6) +
  // 0x18 = 0xD8.
  const unsigned long codes[] = {'A', 0xD8, 0x20AC, 'A', 0xE000, 0xFF};
  std::string expected = "<";
  char hex[8];
  for (unsigned long code : codes)
  {
    // Expected numbers come from the font itself, so the test holds whichever font was found.
    // Padding to four digits matters: glyph 0 is written as 0000.
    std::snprintf(hex, sizeof hex, "%04X", font->GetGlyphIndex(code));
    expected += hex;
  }
  expected += "> Tj\n";
  // Without these checks, a font object that returned 0 for everything would still match the
  // expected string.
  EXPECT_NE(font->GetGlyphIndex('A'), 0u);
  EXPECT_NE(font->GetGlyphIndex(0x20AC), 0u);
  EXPECT_EQ(font->GetGlyphIndex(0xE000), 0u);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(content->WriteText(5, 10 + 40 * i, text, PageContentContext::TextOptions(font, 12, PageContentContext::eGray, 0)));
  // Plain ASCII (taken without decoding): every printable character, its
  // own glyph.
  std::string ascii;
  std::string asciiExpected = "<";
  // 0x20 to 0x7E is 95 characters, including parentheses and the backslash, which need no escape
  // in a hexadecimal string.
  for (unsigned long code = 0x20; code < 0x7F; ++code)
  {
    ascii += static_cast<char>(code);
    std::snprintf(hex, sizeof hex, "%04X", font->GetGlyphIndex(code));
    asciiExpected += hex;
  }
  asciiExpected += "> Tj\n";
  ASSERT_TRUE(content->WriteText(5, 90, ascii, PageContentContext::TextOptions(font, 12, PageContentContext::eGray, 0)));
  EXPECT_NE(content->GetContent().find(asciiExpected), std::string::npos) << content->GetContent();
  const std::string& written = content->GetContent();
  const size_t first = written.find(expected);
  ASSERT_NE(first, std::string::npos) << written;
  // Searching from first + 1 finds only a further occurrence, so both texts must be present.
  EXPECT_NE(written.find(expected, first + 1), std::string::npos) << "the second text, from the looked-up glyphs";
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);
  std::string output;
  ASSERT_TRUE(pdfcheck::toolExists("pdftotext"));
  pdfcheck::run("/usr/bin/pdftotext " + pdfcheck::shellQuote(pdf) + " -", output);
  // What stands for the private-use character is left open, so the text is checked in two parts
  // around it. The literal is split because "A" would otherwise be read as another hex digit of
  // \xAC.
  EXPECT_NE(output.find("A\xC3\x98\xE2\x82\xAC" "A"), std::string::npos) << output;
  EXPECT_NE(output.find("\xC3\xBF"), std::string::npos) << output;
}

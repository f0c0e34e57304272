// Fonts and images from files: every PNG pixel format, and font files that
// are damaged.
#include <gtest/gtest.h>

#include <random>

#include "PDFWriter.h"
#include "PdfChecks.h"

namespace
{
typedef PageContentContext::GraphicOptions Options;

class PdfResourcesTest : public ::testing::Test
{
protected:
  void SetUp() override { folder = pdfcheck::makeTempFolder("pdfres"); }
  void TearDown() override
  {
    // With this variable set, the generated images, fonts and PDFs stay on disk for a closer look.
    if (std::getenv("VT_KEEP_TEST_FILES"))
      return;
    std::string out;
    pdfcheck::run("rm -rf " + pdfcheck::shellQuote(folder), out);
  }
  std::string folder;
};

// A 2 x 2 PNG of one colour in the given pixel format.
std::string writePng(const std::string& path, int bits, bool palette, bool gray, unsigned long rgb)
{
  FIBITMAP* colour = FreeImage_Allocate(2, 2, 24);
  RGBQUAD q;
  q.rgbRed = (rgb >> 16) & 0xFF;
  q.rgbGreen = (rgb >> 8) & 0xFF;
  q.rgbBlue = rgb & 0xFF;
  q.rgbReserved = 255;
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 2; ++x)
      FreeImage_SetPixelColor(colour, x, y, &q);
  FIBITMAP* saved = colour;
  // The flags are tested in order: gray wins over palette, and palette over bits. The bit count
  // therefore matters only for 32 and 48; with 24 the original bitmap is saved as it is.
  if (gray)
    saved = FreeImage_ConvertToGreyscale(colour);
  else if (palette)
    saved = FreeImage_ColorQuantize(colour, FIQ_WUQUANT);
  else if (bits == 32)
    saved = FreeImage_ConvertTo32Bits(colour);
  else if (bits == 48)
    saved = FreeImage_ConvertToRGB16(colour);
  FreeImage_Save(FIF_PNG, saved, path.c_str(), PNG_DEFAULT);
  // When no conversion took place, both pointers name the same bitmap, and unloading both would
  // free it twice.
  if (saved != colour)
    FreeImage_Unload(saved);
  FreeImage_Unload(colour);
  return path;
}
} // namespace

TEST_F(PdfResourcesTest, EveryPngPixelFormatIsPlaced)
{
  const struct
  {
    const char* name;
    int bits;
    bool palette, gray;
    unsigned long rgb, expected;
  } cases[] = {
    {"rgb", 24, false, false, 0x00C000, 0x00C000},   {"rgba", 32, false, false, 0x0000FF, 0x0000FF},
    {"palette", 8, true, false, 0xFF8000, 0xFF8000}, {"gray", 8, false, true, 0x404040, 0x404040},
    {"rgb16", 48, false, false, 0xFF0000, 0xFF0000},
  };
  std::string pdf = folder + "/images.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 300, 100));
  PageContentContext* content = writer.StartPageContentContext(&page);
  double x = 10;
  for (const auto& c : cases)
  {
    std::string png = writePng(folder + "/" + c.name + ".png", c.bits, c.palette, c.gray, c.rgb);
    content->q();
    content->cm(20, 0, 0, 20, 0, 0);
    // Dividing by 20 cancels the matrix scale: x = 10 becomes 0.5 and lands at 10 again, while 1
    // lands at y = 20. Each 2 x 2 image covers 40 x 40 units, so a step of 50 leaves a gap of 10,
    // and the last one ends at 250 on the 300-wide page.
    EXPECT_EQ(content->DrawImage(x / 20, 1, png), eSuccess) << c.name;
    content->Q();
    x += 50;
  }
  // The same file twice is one image object.
  content->DrawImage(0, 0, folder + "/rgb.png");
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);
  const std::string bytes = pdfcheck::readFile(pdf);
  size_t images = 0;
  // Six draws must give five objects. A soft mask is itself an image object, so an unneeded mask
  // for the RGBA file would raise the count to six.
  for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos; at = bytes.find("/Subtype /Image", at + 1))
    ++images;
  EXPECT_EQ(images, 5u) << "one image object per file; an opaque alpha channel needs no mask";
  std::string output;
  if (pdfcheck::toolExists("qpdf"))
  {
    EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
  }
  if (!pdfcheck::toolExists("pdftoppm"))
    GTEST_SKIP() << "pdftoppm missing";
  pdfcheck::Raster raster;
  ASSERT_TRUE(pdfcheck::render(pdf, 1, raster, 36));
  x = 10;
  for (const auto& c : cases)
  {
    // (x + 20, 40) is the centre of each image, away from edges that rendering may blend with the
    // page.
    EXPECT_TRUE(pdfcheck::near(raster.at(x + 20, 40), c.expected, 12)) << c.name << ": " << std::hex << raster.at(x + 20, 40);
    x += 50;
  }
}

// Damaged copies of a real font: each is refused or embedded, never a crash
// or a read outside the font's bytes (the sanitizer build checks the latter).
TEST_F(PdfResourcesTest, DamagedFontFilesFailCleanly)
{
  const std::string original = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // A missing font fails this test instead of skipping it, so the damaged-font rounds cannot drop
  // out unnoticed.
  if (!pdfcheck::fileExists(original))
    FAIL() << "DejaVu Sans is missing; scripts/setup.sh installs fonts-dejavu-core";
  const std::string bytes = pdfcheck::readFile(original);
  // A fixed seed makes every run damage the same bytes, so a failing round number is enough to
  // reproduce it.
  std::mt19937 random(2020);
  for (int round = 0; round < 12; ++round)
  {
    std::string damaged = bytes;
    // Round 0 keeps a third of the file and round 1 only 200 bytes. The others keep the length and
    // overwrite up to 400 bytes from offset 12 on; the 12-byte header stays intact, so the file
    // still looks like TrueType and the damage reaches the table directory and the tables.
    if (round == 0)
      damaged.resize(damaged.size() / 3);
    else if (round == 1)
      damaged.resize(200);
    else
      for (int k = 0; k < 400; ++k)
        damaged[12 + random() % (damaged.size() - 12)] = static_cast<char>(random());
    const std::string path = folder + "/damaged" + std::to_string(round) + ".ttf";
    {
      // The block closes the stream, so all bytes are on disk before the font is opened.
      std::ofstream out(path, std::ios::binary);
      out << damaged;
    }
    const std::string pdf = folder + "/damaged" + std::to_string(round) + ".pdf";
    PDFWriter writer;
    ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
    PDFPage page;
    page.SetMediaBox(PDFRectangle(0, 0, 200, 50));
    PageContentContext* content = writer.StartPageContentContext(&page);
    PDFUsedFont* font = writer.GetFontForFile(path);
    // Both outcomes are accepted: a refused font leaves a blank page, and the result of WriteText
    // is not checked because damaged tables may make it fail. Either way the page must be written
    // and the document must end well.
    if (font)
      content->WriteText(5, 5, "B\xC3\xBCro \xCE\xA9 %&@ 0123",
                         PageContentContext::TextOptions(font, 12, PageContentContext::eGray, 0));
    ASSERT_EQ(writer.WritePage(&page), eSuccess);
    ASSERT_EQ(writer.EndPDF(), eSuccess) << "round " << round;
    std::string output;
    if (pdfcheck::toolExists("qpdf"))
    {
      EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0)
        << "round " << round << output;
    }
  }
}

// Content streams: colours and widths written only when they change, and a
// page too large for one deflate buffer written piece by piece with its length
// as an object of its own.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "PDFWriter.h"
#include "PdfChecks.h"
#include "PdfSyntax.h"

namespace
{
typedef PageContentContext::GraphicOptions Options;

class PdfContentStreamTest : public ::testing::Test
{
protected:
  void SetUp() override { folder = pdfcheck::makeTempFolder("pdfcontent"); }
  void TearDown() override
  {
    if (std::getenv("VT_KEEP_TEST_FILES"))
      return;
    std::string out;
    pdfcheck::run("rm -rf " + pdfcheck::shellQuote(folder), out);
  }
  std::string folder;
};

size_t countOf(const std::string& text, const std::string& part)
{
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// The data of the one stream whose dictionary starts with `dictionary`,
// inflated; empty when it is not there or does not inflate.
std::string inflatedStream(const std::string& pdf, const std::string& dictionary)
{
  const size_t at = pdf.find(dictionary);
  if (at == std::string::npos)
    return std::string();
  const size_t begin = pdf.find(">>\nstream\n", at);
  const size_t end = pdf.find("\nendstream", begin);
  if (begin == std::string::npos || end == std::string::npos)
    return std::string();
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return std::string();
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + begin + 10));
  zs.avail_in = static_cast<uInt>(end - begin - 10);
  std::string out;
  char buffer[65536];
  int status = Z_OK;
  while (status == Z_OK)
  {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    status = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
  }
  inflateEnd(&zs);
  return status == Z_STREAM_END ? out : std::string();
}
} // namespace

TEST_F(PdfContentStreamTest, ColourAndWidthAreWrittenOnlyWhenTheyChange)
{
  const std::string pdf = folder + "/state.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 100, 100));
  PageContentContext* content = writer.StartPageContentContext(&page);
  ASSERT_NE(content, nullptr);
  const Options red(PageContentContext::eStroke, PageContentContext::eRGB, 0xFF0000, 4);
  const Options blue(PageContentContext::eStroke, PageContentContext::eRGB, 0x0000FF, 4);
  // Three red lines of one width: colour and width once.
  for (double y : {10.0, 20.0, 30.0})
    content->DrawPath({{10, y}, {90, y}}, red);
  // A blue line inside q ... Q; after Q the state is the one saved at q, so
  // red and its width are written again for the next red line.
  content->q();
  content->DrawPath({{10, 50}, {90, 50}}, blue);
  content->Q();
  content->DrawPath({{10, 70}, {90, 70}}, red);
  // Same numbers in another colour space, a changed width, a text object.
  content->G(0);
  content->RG(0, 0, 0);
  content->RG(0, 0, 0);
  content->w(4);
  content->w(1);
  content->BT();
  content->ET();
  content->RG(0, 0, 0);
  // Fill colours are apart from stroke colours.
  content->rg(0, 0, 0);
  content->DrawRectangle(0, 80, 5, 5, Options(PageContentContext::eFill, PageContentContext::eRGB, 0));
  EXPECT_EQ(content->GetContent(), "1 0 0 RG\n4 w\n10 10 m\n90 10 l\nS\n"
                                   "10 20 m\n90 20 l\nS\n"
                                   "10 30 m\n90 30 l\nS\n"
                                   "q\n0 0 1 RG\n4 w\n10 50 m\n90 50 l\nS\nQ\n"
                                   "1 0 0 RG\n4 w\n10 70 m\n90 70 l\nS\n"
                                   "0 G\n0 0 0 RG\n1 w\nBT\nET\n0 0 0 RG\n"
                                   "0 0 0 rg\n0 80 5 5 re\nf\n");
  ASSERT_EQ(writer.WritePage(&page), eSuccess);

  // A new page starts from nothing remembered.
  PDFPage second;
  second.SetMediaBox(PDFRectangle(0, 0, 100, 100));
  content = writer.StartPageContentContext(&second);
  content->DrawPath({{10, 10}, {90, 10}}, red);
  EXPECT_EQ(content->GetContent(), "1 0 0 RG\n4 w\n10 10 m\n90 10 l\nS\n");
  ASSERT_EQ(writer.WritePage(&second), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);

  if (!pdfcheck::toolExists("pdftoppm"))
    GTEST_SKIP() << "pdftoppm missing";
  pdfcheck::Raster raster;
  ASSERT_TRUE(pdfcheck::render(pdf, 1, raster, 72));
  EXPECT_TRUE(pdfcheck::near(raster.at(50, 30), 0xFF0000)) << std::hex << raster.at(50, 30);
  EXPECT_TRUE(pdfcheck::near(raster.at(50, 50), 0x0000FF)) << std::hex << raster.at(50, 50);
  EXPECT_TRUE(pdfcheck::near(raster.at(50, 70), 0xFF0000)) << "red again after Q: " << std::hex << raster.at(50, 70);
}

// 200,000 lines: the content deflates to far more than one buffer, so the
// stream goes to the file in pieces and its /Length is an indirect object.
// The colour of the drawing options is remembered to skip its operator for
// the next figure of that colour: a change of one component alone, of the
// colour space alone, of fill against stroke, an operator written between
// them and q, Q or a text object each write the colour again.
TEST_F(PdfContentStreamTest, OptionColoursAreWrittenAgainWhenAnythingChanges)
{
  const std::string pdf = folder + "/options.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 100, 100));
  PageContentContext* content = writer.StartPageContentContext(&page);
  ASSERT_NE(content, nullptr);
  auto stroke = [](PageContentContext::EColorSpace space, unsigned long value) {
    return Options(PageContentContext::eStroke, space, value, 1);
  };
  const auto rgb = PageContentContext::eRGB;
  const auto gray = PageContentContext::eGray;
  const auto cmyk = PageContentContext::eCMYK;
  const struct
  {
    Options options;
    const char* before; // an operator called before the figure ("" none)
    const char* written;
  } steps[] = {
    {stroke(rgb, 0x336699), "", "0.2 0.4 0.6 RG\n1 w\n"},
    {stroke(rgb, 0x336699), "", ""},
    {stroke(rgb, 0x33669A), "", "0.2 0.4 0.6039 RG\n"},
    {stroke(rgb, 0x34669A), "", "0.2039 0.4 0.6039 RG\n"},
    {stroke(rgb, 0x34679A), "", "0.2039 0.4039 0.6039 RG\n"},
    {stroke(gray, 0x34679A), "", "0.6039 G\n"},
    {stroke(gray, 0x00009A), "", ""}, // the same level: G is in force
    {stroke(cmyk, 0x0000009A), "", "0 0 0 0.6039 K\n"},
    {stroke(rgb, 0x34679A), "", "0.2039 0.4039 0.6039 RG\n"},
    {stroke(rgb, 0x34679A), "RG", "0 0 0 RG\n0.2039 0.4039 0.6039 RG\n"},
    {stroke(rgb, 0x34679A), "rg", "0 0 0 rg\n"},
    {stroke(rgb, 0x34679A), "q", "q\n0.2039 0.4039 0.6039 RG\n1 w\n"},
    {stroke(rgb, 0x34679A), "BT", "BT\n0.2039 0.4039 0.6039 RG\n1 w\n"},
    {Options(PageContentContext::eFill, rgb, 0x34679A), "", "0.2039 0.4039 0.6039 rg\n"},
    {Options(PageContentContext::eFill, rgb, 0x34679A), "", ""},
    {stroke(rgb, 0x34679A), "", ""},
  };
  for (const auto& step : steps)
  {
    const std::string before = step.before;
    const size_t start = content->GetContent().size();
    if (before == "RG")
      content->RG(0, 0, 0);
    else if (before == "rg")
      content->rg(0, 0, 0);
    else if (before == "q")
      content->q();
    else if (before == "BT")
      content->BT();
    content->DrawRectangle(0, 0, 5, 5, step.options);
    const bool fill = step.options.drawingType == PageContentContext::eFill;
    EXPECT_EQ(content->GetContent().substr(start), step.written + std::string(fill ? "0 0 5 5 re\nf\n" : "0 0 5 5 re\nS\n"))
      << step.written;
  }
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);
}

// Every level of a colour component is written as the number writer writes
// level / 255, in each colour space, for stroking and for filling.
TEST_F(PdfContentStreamTest, EveryComponentLevelHasItsNumber)
{
  const std::string pdf = folder + "/levels.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 100, 100));
  PageContentContext* content = writer.StartPageContentContext(&page);
  ASSERT_NE(content, nullptr);
  for (unsigned long n = 0; n < 256; ++n)
  {
    const std::string level = pdfsyntax::number(n / 255.0);
    const std::string next = pdfsyntax::number(((n + 1) & 0xFF) / 255.0);
    const unsigned long rgb = (n << 16) | (((n + 1) & 0xFF) << 8) | n;
    size_t start = content->GetContent().size();
    content->q(); // nothing remembered: every operator is written
    content->DrawRectangle(0, 0, 5, 5, Options(PageContentContext::eStroke, PageContentContext::eRGB, rgb, 1));
    content->DrawRectangle(0, 0, 5, 5, Options(PageContentContext::eFill, PageContentContext::eGray, n));
    content->DrawRectangle(0, 0, 5, 5, Options(PageContentContext::eFill, PageContentContext::eCMYK, rgb << 8));
    content->Q();
    EXPECT_EQ(content->GetContent().substr(start),
              "q\n" + level + " " + next + " " + level + " RG\n1 w\n0 0 5 5 re\nS\n" + level + " g\n0 0 5 5 re\nf\n" +
                level + " " + next + " " + level + " 0 k\n0 0 5 5 re\nf\nQ\n")
      << n;
  }
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);
}

TEST_F(PdfContentStreamTest, LargePageIsStreamedAndPassesTheChecks)
{
  const std::string pdf = folder + "/large.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 2000, 2000));
  PageContentContext* content = writer.StartPageContentContext(&page);
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(state >> 40) / double(1ULL << 24) * 2000.0;
  };
  for (int i = 0; i < 200000; ++i)
  {
    const unsigned long colour = (static_cast<unsigned long>(i / 1000) * 0x9E3779u) & 0xFFFFFFu;
    content->DrawPath({{next(), next()}, {next(), next()}},
                      Options(PageContentContext::eStroke, PageContentContext::eRGB, colour, 0.5 + (i / 5000)));
  }
  ASSERT_EQ(writer.EndPageContentContext(content), eSuccess);
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);

  const std::string bytes = pdfcheck::readFile(pdf);
  const size_t length = bytes.find("<< /Length 3 0 R /Filter /FlateDecode >>");
  ASSERT_NE(length, std::string::npos) << bytes.substr(0, 200);
  // The content went to the compressor while it was made (it outgrew 4 MB):
  // the stream holds all of it, colour and width written once per change.
  const std::string written = inflatedStream(bytes, "<< /Length 3 0 R /Filter /FlateDecode >>");
  EXPECT_EQ(countOf(written, " RG\n"), 200u);
  EXPECT_EQ(countOf(written, " w\n"), 40u);
  EXPECT_EQ(countOf(written, " l\n"), 200000u);
  // The length object follows the stream and holds the stream's byte count.
  const size_t begin = bytes.find("stream\n", length) + 7;
  const size_t end = bytes.find("\nendstream", begin);
  EXPECT_NE(bytes.find("endobj\n3 0 obj\n" + std::to_string(end - begin) + "\nendobj\n", end), std::string::npos);
  if (!pdfcheck::toolExists("qpdf"))
    GTEST_SKIP() << "qpdf missing";
  std::string output;
  EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
}

// A single segment is written exactly as the two-point path it stands for,
// under every way of painting, with the colour and width state carried over.
TEST_F(PdfContentStreamTest, SegmentIsWrittenAsItsTwoPointPath)
{
  const Options cases[] = {
    Options(PageContentContext::eStroke, PageContentContext::eRGB, 0x102030, 0.25),
    Options(PageContentContext::eStroke, PageContentContext::eRGB, 0x102030, 0.25),
    Options(PageContentContext::eStroke, PageContentContext::eCMYK, 0x10203040, 2, true),
    Options(PageContentContext::eFill, PageContentContext::eRGB, 0xFFFFFF),
    Options(PageContentContext::eClip, PageContentContext::eRGB, 0),
    Options(PageContentContext::eStroke, PageContentContext::eRGB, 0x102030, 1e-5),
  };
  const std::string pdf = folder + "/segments.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage pathPage, segmentPage;
  pathPage.SetMediaBox(PDFRectangle(0, 0, 100, 100));
  segmentPage.SetMediaBox(PDFRectangle(0, 0, 100, 100));
  PageContentContext* paths = writer.StartPageContentContext(&pathPage);
  PageContentContext* segments = writer.StartPageContentContext(&segmentPage);
  ASSERT_NE(paths, nullptr);
  ASSERT_NE(segments, nullptr);
  double x = 1.0 / 3.0;
  for (const Options& options : cases)
  {
    paths->DrawPath({{x, -x}, {x * 1e6, 12.5}}, options);
    segments->DrawSegment(x, -x, x * 1e6, 12.5, options);
    x *= 7.1;
  }
  EXPECT_EQ(paths->GetContent(), segments->GetContent());
  EXPECT_EQ(countOf(segments->GetContent(), " m\n"), std::size(cases));
  ASSERT_EQ(writer.EndPageContentContext(paths), eSuccess);
  ASSERT_EQ(writer.EndPageContentContext(segments), eSuccess);
  ASSERT_EQ(writer.WritePage(&pathPage), eSuccess);
  ASSERT_EQ(writer.WritePage(&segmentPage), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);
}

// A page whose content is deflated in many pieces: the checking tool finds
// the stream sound, and the reader draws what comes in the last piece, so it
// inflated the whole stream across every piece boundary.
TEST_F(PdfContentStreamTest, PageDeflatedInPiecesIsReadToItsEnd)
{
  const std::string pdf = folder + "/pieces.pdf";
  PDFWriter writer;
  ASSERT_EQ(writer.StartPDF(pdf, ePDFVersion13), eSuccess);
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, 2000, 2000));
  PageContentContext* content = writer.StartPageContentContext(&page);
  std::uint64_t state = 99;
  auto next = [&state](double range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(state >> 40) / double(1ULL << 24) * range;
  };
  const Options black(PageContentContext::eStroke, PageContentContext::eRGB, 0, 0.5);
  // Lines over the left half only, five pieces of them.
  while (content->GetContent().size() < 2600u * 1024)
    content->DrawSegment(next(900), next(2000), next(900), next(2000), black);
  // Last of all: a green square on the right half, empty until now.
  content->DrawRectangle(1400, 800, 400, 400, Options(PageContentContext::eFill, PageContentContext::eRGB, 0x00C000));
  const std::string written = content->GetContent();
  ASSERT_EQ(writer.EndPageContentContext(content), eSuccess);
  ASSERT_EQ(writer.WritePage(&page), eSuccess);
  ASSERT_EQ(writer.EndPDF(), eSuccess);

  const std::string bytes = pdfcheck::readFile(pdf);
  EXPECT_EQ(inflatedStream(bytes, "<< /Length 3 0 R /Filter /FlateDecode >>"), written);
  if (!pdfcheck::toolExists("qpdf") || !pdfcheck::toolExists("pdftoppm"))
    return;
  std::string output;
  EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
  pdfcheck::Raster raster;
  ASSERT_TRUE(pdfcheck::render(pdf, 1, raster, 10));
  EXPECT_TRUE(pdfcheck::near(raster.at(1600, 1000), 0x00C000)) << std::hex << raster.at(1600, 1000);
  EXPECT_TRUE(pdfcheck::near(raster.at(1600, 1600), 0xFFFFFF)) << std::hex << raster.at(1600, 1600);
}

// A page of more than 4 MB is compressed while it is made: the content kept in
// hand stays small, and the stream written inflates to exactly the content the
// same drawing gives uncompressed, read to its last figure.
TEST_F(PdfContentStreamTest, PageCompressedWhileMadeEqualsThePlainPage)
{
  struct Drawn
  {
    std::string pdf;
    size_t largestInHand = 0;
  };
  auto draw = [this](const std::string& name, bool compress) {
    Drawn drawn;
    drawn.pdf = folder + "/" + name;
    PDFWriter writer;
    EXPECT_EQ(writer.StartPDF(drawn.pdf, ePDFVersion13, LogConfiguration(), PDFCreationSettings(compress, true)),
              eSuccess);
    PDFPage page;
    page.SetMediaBox(PDFRectangle(0, 0, 2000, 2000));
    PageContentContext* content = writer.StartPageContentContext(&page);
    std::uint64_t state = 4242;
    auto next = [&state](double range) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return double(state >> 40) / double(1ULL << 24) * range;
    };
    // Segments in runs of one colour and width, between paths and segments
    // of other kinds, so that the order of everything written is checked.
    for (int i = 0; i < 230000; ++i)
    {
      const Options stroke(PageContentContext::eStroke, PageContentContext::eRGB,
                           static_cast<unsigned long>(i / 1000) * 0x10101u, 0.5 + (i / 7000) * 0.25);
      content->DrawSegment(next(900), next(2000), next(900), next(2000), stroke);
      if (i % 5000 == 4999)
        content->DrawPath({{next(900), next(2000)}, {next(900), next(2000)}, {next(900), next(2000)}}, stroke);
      if (i % 3001 == 3000)
        content->DrawSegment(next(900), next(2000), next(900), next(2000),
                             Options(PageContentContext::eFill, PageContentContext::eRGB, 0xFF0000));
      drawn.largestInHand = std::max(drawn.largestInHand, content->GetContent().size());
    }
    content->DrawRectangle(1400, 800, 400, 400,
                           Options(PageContentContext::eFill, PageContentContext::eRGB, 0x00C000));
    EXPECT_EQ(writer.EndPageContentContext(content), eSuccess);
    EXPECT_EQ(writer.WritePage(&page), eSuccess);
    EXPECT_EQ(writer.EndPDF(), eSuccess);
    return drawn;
  };
  const Drawn plain = draw("plain.pdf", false);
  const Drawn compressed = draw("compressed.pdf", true);
  EXPECT_GT(plain.largestInHand, 8u << 20) << "the drawing is large enough to be handed over twice";
  EXPECT_LE(compressed.largestInHand, 5u << 20);

  const std::string plainBytes = pdfcheck::readFile(plain.pdf);
  const size_t begin = plainBytes.find(">>\nstream\n");
  const size_t end = plainBytes.find("\nendstream", begin);
  ASSERT_NE(end, std::string::npos);
  const std::string expected = plainBytes.substr(begin + 10, end - begin - 10);
  EXPECT_EQ(inflatedStream(pdfcheck::readFile(compressed.pdf), "<< /Length 3 0 R /Filter /FlateDecode >>"), expected);
  if (!pdfcheck::toolExists("qpdf"))
    return;
  std::string output;
  EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(compressed.pdf), output), 0) << output;
}

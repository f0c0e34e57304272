// PDFs written by our own PDF kit import back to the geometry drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <zlib.h>

#include "PDFWriter.h"
#include "PdfTestSupport.h"
#include "PdfTextFixtures.h"

namespace
{
namespace fs = std::filesystem;
using Sink = OdImportRecordingSink;

// Read by the text test alone. That test fails instead of skipping when the font is absent, so a
// machine without it cannot pass unnoticed.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string tempPath(const std::string& name)
{
  return importTempPath("vt_pdfimport_", name);
}

// Writes one A4 page; draw fills its content.
template <class Draw>
std::string writePdf(const std::string& name, Draw draw)
{
  // The checks here are EXPECT and not ASSERT because gtest's fatal checks return void and cannot
  // stand in a function that returns a string. After a failed write the path is therefore still
  // returned, and the test goes on to import whatever is there.
  const std::string path = tempPath(name);
  PDFWriter writer;
  EXPECT_EQ(writer.StartPDF(path, ePDFVersion14), eSuccess);
  PDFPage page;
  // The page size in points. The width comes back in the layout check of the switches test: 595 *
  // 25.4 / 72 is about 209.9 mm.
  page.SetMediaBox(PDFRectangle(0, 0, 595, 842));
  PageContentContext* content = writer.StartPageContentContext(&page);
  draw(writer, *content);
  // The order matters: the content is closed before its page is written, and the page is written
  // before the document is ended.
  EXPECT_EQ(writer.EndPageContentContext(content), eSuccess);
  EXPECT_EQ(writer.WritePage(&page), eSuccess);
  EXPECT_EQ(writer.EndPDF(), eSuccess);
  return path;
}

// A PNG of RGB pixels, written by hand: signature, IHDR, one IDAT, IEND.
void writePng(const std::string& path, unsigned w, unsigned h, const std::vector<OdUInt8>& rgb)
{
  // PNG stores its integers with the highest byte first, so the shifts run 24, 16, 8, 0: a width
  // of 2 becomes 00 00 00 02.
  auto be32 = [](std::string& s, uLong v) {
    for (int i = 3; i >= 0; --i)
      s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The length counts the data alone, while the checksum covers the type and the data but not the
  // length. Hence type and data are joined in body first. An empty chunk such as IEND still gets
  // its zero length, its type and its checksum.
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
  };
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  // The explicit length is needed: built from the literal alone, the string would end at the first
  // zero byte and the header would be three bytes short of its 13.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  std::string raw;
  for (unsigned y = 0; y < h; ++y)
  {
    // Each PNG row begins with a filter byte, and 0 means the pixels follow unfiltered. A picture
    // of 2 by 2 pixels thus gives 2 * (1 + 6) = 14 bytes to compress.
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(&rgb[y * w * 3]), w * 3);
  }
  // compressBound gives an upper limit for the buffer. compress then puts the real size into zlen,
  // and the resize below cuts off the unused zeros, which would otherwise end up in the IDAT
  // chunk.
  uLongf zlen = compressBound(raw.size());
  std::string z(zlen, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &zlen, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  z.resize(zlen);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the caller hands the path to the PDF writer.
  std::ofstream(path, std::ios::binary) << png;
}

// Points are compared in the units of the PDF page, since an import with default settings keeps
// the drawn coordinates. Both checks are non-fatal, so a miss in x does not hide one in y.
void expectNear(const OdGePoint2d& p, double x, double y, double tol = 0.01)
{
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(PdfImportFixtures, CircleAndQuarterArcComeBackAsCircleAndArc)
{
  const std::string path = writePdf("arcs.pdf", [](PDFWriter&, PageContentContext& c) {
    c.DrawCircle(200, 300, 50);
    // A quarter arc of radius 40 around (400, 400), counterclockwise from 0 degrees.
    const double k = 0.5522847498 * 40;
    // k is about 22.09, the usual handle length for a quarter circle of radius 40 drawn as one
    // cubic curve. The control points are (440, 422.09) and (422.09, 440), each on the tangent at
    // its end of the arc.
    c.m(440, 400);
    c.c(440, 400 + k, 400 + k, 440, 400, 440);
    c.S();
  });
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  // The counts are asserted before the loop because the loop checks just the records it meets:
  // with no circle or arc at all it would pass without testing anything.
  ASSERT_EQ(run.sink->count(Sink::kCircle), 1u);
  ASSERT_EQ(run.sink->count(Sink::kArc), 1u);
  for (const Sink::Record& r : run.sink->records)
  {
    if (r.kind == Sink::kCircle)
    {
      expectNear(r.center, 200, 300);
      EXPECT_NEAR(r.radius, 50, 0.01);
    }
    if (r.kind == Sink::kArc)
    {
      expectNear(r.center, 400, 400);
      EXPECT_NEAR(r.radius, 40, 0.01);
      // Angles are in radians, counterclockwise from the x axis, so the quarter arc runs from 0 to
      // pi / 2.
      EXPECT_NEAR(r.startAngle, 0.0, 1e-3);
      EXPECT_NEAR(r.endAngle, M_PI / 2, 1e-3);
    }
  }

  // Without arc finding the curves are flattened into polylines.
  PdfRun flat = runPdfImport(path, {{"JoinLineAndArcSegments", OdVariant(false)}});
  ASSERT_EQ(flat.result, kImportSuccess);
  EXPECT_EQ(flat.sink->count(Sink::kCircle), 0u);
  EXPECT_EQ(flat.sink->count(Sink::kArc), 0u);
  // One polyline for the circle and one for the quarter arc: each path stays a single object,
  // however many segments the flattening gives it.
  EXPECT_EQ(flat.sink->count(Sink::kPolyline), 2u);
}

TEST(PdfImportFixtures, ArcsOnOneCircleMergeAndTouchingRunsJoin)
{
  const std::string path = writePdf("joined.pdf", [](PDFWriter&, PageContentContext& c) {
    // A half circle of radius 40 around (300, 300) as two quarter arcs,
    // counterclockwise from (340, 300); then a line and a second run that
    // starts where the first ended.
    const double k = 0.5522847498 * 40;
    // The first curve ends at (300, 340), where the second begins, with the same centre and
    // radius. The two sweeps of 90 degrees can therefore become one arc of 180.
    c.m(340, 300);
    c.c(340, 300 + k, 300 + k, 340, 300, 340);
    c.c(300 - k, 340, 260, 300 + k, 260, 300);
    c.S();
    // Two subpaths within one stroke: the second moveto goes to the point already reached. Joined,
    // they have the three vertices (100, 100), (150, 100) and (150, 150), with the shared point
    // kept once.
    c.m(100, 100);
    c.l(150, 100);
    c.m(150, 100);
    c.l(150, 150);
    c.S();
  });
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  ASSERT_EQ(run.sink->count(Sink::kArc), 1u);
  ASSERT_EQ(run.sink->count(Sink::kPolyline), 1u);
  for (const Sink::Record& r : run.sink->records)
  {
    if (r.kind == Sink::kArc)
    {
      expectNear(r.center, 300, 300);
      EXPECT_NEAR(r.radius, 40, 0.01);
      // The sweep is compared and not the two angles, so the check does not depend on how the
      // start angle is expressed.
      EXPECT_NEAR(r.endAngle - r.startAngle, M_PI, 1e-3);
    }
    if (r.kind == Sink::kPolyline)
    {
      ASSERT_EQ(r.polyline.vertices.size(), 3u);
      expectNear(r.polyline.vertices[2].point, 150, 150);
    }
  }
  // With the same switch off, the touching runs stay two separate lines of one segment each.
  PdfRun apart = runPdfImport(path, {{"JoinLineAndArcSegments", OdVariant(false)}});
  EXPECT_EQ(apart.sink->count(Sink::kLine), 2u);
}

TEST(PdfImportFixtures, FilledPathWithHoleIsOneHatchOfTwoLoops)
{
  const std::string path = writePdf("hole.pdf", [](PDFWriter&, PageContentContext& c) {
    c.rg(1, 0, 0);
    // The outer square runs counterclockwise and the inner one clockwise. The fill below uses the
    // even-odd rule, by which the inner square is a hole whatever its direction.
    c.m(100, 100); c.l(300, 100); c.l(300, 300); c.l(100, 300); c.h();
    c.m(150, 150); c.l(150, 250); c.l(250, 250); c.l(250, 150); c.h();
    c.fStar();
    // A path of its own, painted by its own operator. A single outline of three corners without a
    // hole comes back as a solid, which sets it apart from the hatch above.
    c.m(400, 100); c.l(500, 100); c.l(450, 200); c.h();
    c.f();
  });
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  ASSERT_EQ(run.sink->count(Sink::kHatch), 1u);
  ASSERT_EQ(run.sink->count(Sink::kSolid), 1u);
  for (const Sink::Record& r : run.sink->records)
  {
    if (r.kind == Sink::kHatch)
    {
      ASSERT_EQ(r.loops.size(), 2u);
      // Four vertices for a closed square: the closing point is implied and not repeated. The
      // loops keep the order in which they were drawn, so the hole is at index 1.
      EXPECT_EQ(r.loops[0].vertices.size(), 4u);
      EXPECT_EQ(r.loops[1].vertices.size(), 4u);
      expectNear(r.loops[1].vertices[0].point, 150, 150);
      EXPECT_TRUE(r.style.color == OdImportColor::fromRgb(255, 0, 0));
    }
    if (r.kind == Sink::kSolid)
    {
      ASSERT_EQ(r.points.size(), 3u);
      expectNear(r.points[2], 450, 200);
    }
  }
  // The triangle now becomes a hatch too, which makes two with the square and its hole.
  PdfRun hatches = runPdfImport(path, {{"ConvertSolidsToHatches", OdVariant(true)}});
  EXPECT_EQ(hatches.sink->count(Sink::kHatch), 2u);
  EXPECT_EQ(hatches.sink->count(Sink::kSolid), 0u);
  // A page that yields nothing because of a switch is still a successful import, not a failure.
  PdfRun none = runPdfImport(path, {{"ImportSolidFills", OdVariant(false)}});
  EXPECT_EQ(none.result, kImportSuccess);
  EXPECT_TRUE(none.sink->records.empty());
}

TEST(PdfImportFixtures, TextWithAccentsKeepsItsStringFontAndSize)
{
  if (!fs::exists(kFont))
    GTEST_FAIL() << "the DejaVu font of fonts-dejavu-core is needed: " << kFont;
  const std::string path = writePdf("text.pdf", [](PDFWriter& w, PageContentContext& c) {
    PDFUsedFont* font = w.GetFontForFile(kFont);
    // A fatal check in a lambda leaves the lambda, not the test. writePdf would still finish the
    // file, with no text on its page, and the count of text records below would then fail.
    ASSERT_NE(font, nullptr);
    c.WriteText(72, 700, "Größe café", ContentOptions::TextOptions(font, 12, ContentOptions::eRGB, 0));
  });
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  ASSERT_EQ(run.sink->count(Sink::kText), 1u);
  const Sink::Record& r = run.sink->records.front();
  EXPECT_EQ(r.text.text, "Größe café");
  // The height is the font size given to WriteText, and the position is the point where the text
  // was started, not the corner of a box around the glyphs.
  EXPECT_NEAR(r.text.height, 12.0, 1e-3);
  EXPECT_NEAR(r.text.rotation, 0.0, 1e-6);
  expectNear(r.text.position, 72, 700);
  // A part of the name is enough, since the font name in a PDF can carry a subset tag in front or
  // a style behind it.
  EXPECT_NE(r.text.fontName.find("DejaVu"), std::string::npos) << r.text.fontName;

  PdfRun geometry = runPdfImport(path, {{"ImportTrueTypeTextAsGeometry", OdVariant(true)}});
  ASSERT_EQ(geometry.result, kImportSuccess);
  EXPECT_EQ(geometry.sink->count(Sink::kText), 0u);
  // The two words have nine visible glyphs, five and four, and the space draws nothing. The
  // accented letters must come as one record each or fewer than expected would not be noticed by
  // this lower bound.
  EXPECT_GE(geometry.sink->count(Sink::kHatch), 8u) << "one filled outline per visible glyph";

  PdfRun off = runPdfImport(path, {{"ImportTrueTypeText", OdVariant(false)}});
  EXPECT_EQ(off.sink->count(Sink::kText), 0u);
}

TEST(PdfImportFixtures, ImageComesBackWithItsPixelsAndPlace)
{
  const std::string png = tempPath("pixels.png");
  // Row 0 (top): red, green; row 1: blue, white.
  writePng(png, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  const std::string path = writePdf("image.pdf", [&](PDFWriter&, PageContentContext& c) {
    ContentOptions::ImageOptions options;
    // The matrix scales the image by 50 in both directions. Two pixels at that scale make 100
    // units, which the checks of u and v below expect.
    options.transformationMethod = ContentOptions::eImageTransformationMatrix;
    options.matrix[0] = 50;
    options.matrix[3] = 50;
    EXPECT_EQ(c.DrawImage(100, 200, png, options), eSuccess);
  });
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  ASSERT_EQ(run.sink->count(Sink::kImage), 1u);
  const OdImportImage& img = run.sink->records.front().image;
  ASSERT_EQ(img.width, 2u);
  ASSERT_EQ(img.height, 2u);
  // Two by two pixels of four bytes each. The PNG has no alpha channel, so every fourth byte must
  // come back as 255, fully opaque.
  ASSERT_EQ(img.rgba.size(), 16u);
  const std::vector<OdUInt8> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(img.rgba, expected);
  // The origin is the lower left corner on the page, although the pixel rows start at the top. u
  // and v span the whole image, not one pixel.
  expectNear(img.origin, 100, 200);
  EXPECT_NEAR(img.u.x, 100, 0.01);
  EXPECT_NEAR(img.v.y, 100, 0.01);
  PdfRun off = runPdfImport(path, {{"ImportRasterImages", OdVariant(false)}});
  EXPECT_EQ(off.sink->count(Sink::kImage), 0u);
}

TEST(PdfImportFixtures, SwitchesActOnWeightScaleRotationAndBlock)
{
  const std::string path = writePdf("line.pdf", [](PDFWriter&, PageContentContext& c) {
    c.w(2);
    c.m(100, 100);
    c.l(200, 100);
    c.S();
  });
  PdfRun plain = runPdfImport(path);
  ASSERT_EQ(plain.result, kImportSuccess) << plain.allMessages();
  ASSERT_EQ(plain.sink->count(Sink::kLine), 1u);
  // Line widths are drawn in points and reported in millimetres: 2 * 25.4 / 72 is about 0.706.
  EXPECT_NEAR(plain.sink->records[0].style.lineWeightMm, 2 * 25.4 / 72, 1e-6);
  EXPECT_NEAR(plain.sink->layoutWidthMm, 595 * 25.4 / 72, 1e-6);

  PdfRun noWeight = runPdfImport(path, {{"ApplyLineweight", OdVariant(false)}});
  // A negative weight means that none was applied. at() throws when there is no record, where
  // plain indexing would read past the end, as no count is asserted for this run.
  EXPECT_LT(noWeight.sink->records.at(0).style.lineWeightMm, 0.0);

  PdfRun scaled = runPdfImport(path, {{"Scaling", OdVariant(2.0)}, {"Rotation", OdVariant(90.0)}});
  ASSERT_EQ(scaled.sink->count(Sink::kLine), 1u);
  // The page is scaled by 2 and turned by 90 degrees counterclockwise about the origin, so (x, y)
  // becomes (-2y, 2x): (100, 100) goes to (-200, 200) and (200, 100) to (-200, 400).
  expectNear(scaled.sink->records[0].points[0], -200, 200);
  expectNear(scaled.sink->records[0].points[1], -200, 400);

  PdfRun block = runPdfImport(path, {{"ImportAsBlock", OdVariant(true)}});
  ASSERT_EQ(block.sink->blocks.size(), 1u);
  ASSERT_EQ(block.sink->count(Sink::kInsert), 1u);
  // The line is recorded inside the block and the insert that places it comes last, so the first
  // and the last record must name the same block.
  EXPECT_EQ(block.sink->records[0].block, block.sink->blocks[0]);
  EXPECT_EQ(block.sink->records.back().insertedBlock, block.sink->blocks[0]);

  PdfRun vectorsOff = runPdfImport(path, {{"ImportVectorGeometry", OdVariant(false)}});
  EXPECT_EQ(vectorsOff.sink->count(Sink::kLine), 0u);
}

// A one-page PDF written by hand, for what the kit does not write (optional
// content, clips, soft masks). The cross-reference table is left out; the
// reader rebuilds it, as it must for files that lost theirs.
std::string writeRawPdf(const std::string& name, const std::string& catalogExtra, const std::string& resources,
                        const std::string& content, const std::string& moreObjects)
{
  // Objects 1 to 4 are the catalog, the page tree, the page and its content, so moreObjects must
  // number its own from 5. The stream length counts the content without the line break before
  // endstream. The trailer has to name the root, as there is no table to find it by.
  const std::string path = tempPath(name);
  std::ofstream(path, std::ios::binary)
    << "%PDF-1.5\n"
       "1 0 obj << /Type /Catalog /Pages 2 0 R "
    << catalogExtra
    << " >> endobj\n"
       "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
       "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << "
    << resources << " >> >> endobj\n"
    << "4 0 obj << /Length " << content.size() << " >> stream\n"
    << content << "\nendstream endobj\n"
    << moreObjects << "trailer << /Root 1 0 R >>\n%%EOF\n";
  return path;
}

TEST(PdfImportFixtures, OptionalContentGroupsBecomeLayers)
{
  const std::string path =
    writeRawPdf("ocg.pdf", "/OCProperties << /OCGs [5 0 R] /D << /ON [5 0 R] >> >>", "/Properties << /oc1 5 0 R >>",
                "/OC /oc1 BDC 10 10 m 100 10 l S EMC 10 50 m 100 50 l S", "5 0 obj << /Type /OCG /Name (Walls) >> endobj\n");
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  // The marked content refers to oc1, which the page's properties resolve to object 5, and the
  // layer takes the name from there. The second line is drawn after EMC, belongs to no group and
  // keeps an empty layer name.
  ASSERT_EQ(run.sink->layers.size(), 1u);
  EXPECT_EQ(run.sink->layers[0].name, "Walls");
  ASSERT_EQ(run.sink->count(Sink::kLine), 2u);
  EXPECT_EQ(run.sink->records[0].style.layer, "Walls");
  EXPECT_EQ(run.sink->records[1].style.layer, "");
}

TEST(PdfImportFixtures, FillsOutsideOptionalContentShareTheSolidFillsLayer)
{
  const std::string path = writeRawPdf(
    "fills.pdf", "/OCProperties << /OCGs [5 0 R] /D << /ON [5 0 R] >> >>", "/Properties << /oc1 5 0 R >>",
    "0 0 10 10 re f /OC /oc1 BDC 20 0 10 10 re f EMC 40 0 10 10 re f 0 50 m 10 50 l S",
    "5 0 obj << /Type /OCG /Name (Walls) >> endobj\n");
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  // Three fills and one stroke. The checks below go by index, which relies on the records keeping
  // the order of the content stream.
  ASSERT_EQ(run.sink->records.size(), 4u);
  EXPECT_EQ(run.sink->records[0].style.layer, "PDF_Solid Fills");
  EXPECT_EQ(run.sink->records[1].style.layer, "Walls");
  EXPECT_EQ(run.sink->records[2].style.layer, "PDF_Solid Fills");
  EXPECT_EQ(run.sink->records[3].style.layer, ""); // strokes stay on the default layer
  // The layer is announced once, before its first use.
  int announced = 0;
  for (const Sink::Layer& l : run.sink->layers)
    announced += l.name == "PDF_Solid Fills" ? 1 : 0;
  // Two of the fills use this layer, so announcing it at each use would give 2 here.
  EXPECT_EQ(announced, 1);
}

TEST(PdfImportFixtures, ClippedAwayContentAndSoftMaskShapesAreNotDrawn)
{
  // Inside the clip of the square (0,0)-(50,50) only the second line shows;
  // after Q the clip is gone again.
  const std::string clipped = writeRawPdf(
    "clip.pdf", "", "", "q 0 0 50 50 re W n 100 100 m 150 150 l S 10 10 m 40 40 l S Q 100 100 m 150 100 l S", "");
  PdfRun run = runPdfImport(clipped);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  // The line from (100, 100) to (150, 150) lies wholly outside the clip and must leave no record,
  // not even an empty one.
  ASSERT_EQ(run.sink->count(Sink::kLine), 2u);
  expectNear(run.sink->records[0].points[1], 40, 40);
  expectNear(run.sink->records[1].points[1], 150, 100);

  // A rectangle clip cuts what crosses it: the line to its width, the
  // square to the overlap, the circle to the arcs inside.
  const std::string cut = writeRawPdf(
    "cut.pdf", "", "",
    "q 10 10 100 100 re W n -50 50 m 200 50 l S 80 80 m 150 80 l 150 150 l 80 150 l h f "
    "110 60 m 110 87.614 87.614 110 60 110 c 32.386 110 10 87.614 10 60 c S Q",
    "");
  PdfRun cutRun = runPdfImport(cut);
  ASSERT_EQ(cutRun.result, kImportSuccess) << cutRun.allMessages();
  // The line at y = 50 runs from -50 to 200 and is cut to 10 to 110. The square from 80 to 150
  // keeps the part up to 110. The half circle about (60, 60) with radius 50 just touches the
  // clip's edges at 10 and 110.
  ASSERT_EQ(cutRun.sink->count(Sink::kLine), 1u);
  ASSERT_EQ(cutRun.sink->count(Sink::kSolid), 1u);
  for (const Sink::Record& r : cutRun.sink->records)
  {
    if (r.kind == Sink::kLine)
    {
      expectNear(r.points[0], 10, 50);
      expectNear(r.points[1], 110, 50);
    }
    if (r.kind == Sink::kSolid)
    {
      // The overlap is again a rectangle, so it stays a solid of four corners. The order of the
      // corners is left open, and each one is checked against the bounds instead.
      ASSERT_EQ(r.points.size(), 4u);
      for (const OdGePoint2d& p : r.points)
      {
        EXPECT_GE(p.x, 80 - 1e-6);
        EXPECT_LE(p.x, 110 + 1e-6);
        EXPECT_GE(p.y, 80 - 1e-6);
        EXPECT_LE(p.y, 110 + 1e-6);
      }
    }
  }
  // The half circle lies inside the clip and keeps its arcs.
  EXPECT_EQ(cutRun.sink->count(Sink::kArc), 1u);

  // The white square defines the soft mask; only the line is drawn.
  const std::string group = "1 g 0 0 200 200 re f";
  // Object 6 names the form in object 5 as its mask, and the gs operator activates it. The group's
  // fill gives the mask its brightness; it is not page content, so neither a solid nor a hatch may
  // appear.
  const std::string masked = writeRawPdf(
    "mask.pdf", "", "/ExtGState << /gs1 6 0 R >>", "/gs1 gs 0 0 m 50 50 l S", 
    "5 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency /CS /DeviceGray >> "
    "/Length " + std::to_string(group.size()) + " >> stream\n" + group + "\nendstream endobj\n"
    "6 0 obj << /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 5 0 R >> >> endobj\n");
  PdfRun maskRun = runPdfImport(masked);
  ASSERT_EQ(maskRun.result, kImportSuccess) << maskRun.allMessages();
  EXPECT_EQ(maskRun.sink->count(Sink::kLine), 1u);
  EXPECT_EQ(maskRun.sink->count(Sink::kSolid), 0u);
  EXPECT_EQ(maskRun.sink->count(Sink::kHatch), 0u);
}

// The span along x of a line record, lowest first.
std::pair<double, double> spanX(const Sink::Record& r)
{
  // Cutting may turn a line around, so its ends are put in order before they are compared.
  return {std::min(r.points[0].x, r.points[1].x), std::max(r.points[0].x, r.points[1].x)};
}

// Signed: the holes a clip leaves turn against their outlines.
double loopArea(const OdImportPolyline& loop)
{
  // The shoelace sum, positive for a counterclockwise loop. The modulo joins the last vertex to
  // the first. For (0, 0), (100, 0), (0, 100) the middle term alone is not zero: 100 * 100 =
  // 10000, and half of it is 5000. Just the vertex points count, so bulged segments are measured
  // as straight ones.
  double a = 0;
  for (std::size_t i = 0; i < loop.vertices.size(); ++i)
  {
    const OdGePoint2d& p = loop.vertices[i].point;
    const OdGePoint2d& q = loop.vertices[(i + 1) % loop.vertices.size()].point;
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

double recordArea(const Sink::Record& r)
{
  if (r.kind == Sink::kSolid)
  {
    OdImportPolyline pl;
    for (const OdGePoint2d& p : r.points)
      pl.vertices.push_back(OdImportVertex{p});
    return std::fabs(loopArea(pl));
  }
  // The signs are summed first and dropped at the end, so that holes are subtracted: a frame gives
  // 10000 - 2500 = 7500. Taking the absolute value of each loop would give 12500.
  double a = 0;
  for (const OdImportPolyline& l : r.loops)
    a += loopArea(l);
  return std::fabs(a);
}

TEST(PdfImportFixtures, NonRectangularClipsCutToTheirOutline)
{
  struct Case
  {
    const char* what;
    const char* clip;
    double y;                                     // a horizontal line at y from x = -10 to 110
    std::vector<std::pair<double, double>> spans; // what shows of it
    double filledArea;                            // of the square (0,0)-(100,100), cut
  };
  // The numbers follow from the outlines. The triangle's long side is x + y = 100, so at y = 50 it
  // shows 0 to 50. The L is the full square less a quarter, 10000 - 2500. The frame's hole splits
  // the line into 0 to 25 and 75 to 100. The two small squares add up to 2 * 2500.
  const std::vector<Case> cases = {
    {"triangle", "0 0 m 100 0 l 0 100 l h W n", 50, {{0, 50}}, 5000},
    {"L shape", "0 0 m 100 0 l 100 50 l 50 50 l 50 100 l 0 100 l h W n", 75, {{0, 50}}, 7500},
    {"L shape, lower arm", "0 0 m 100 0 l 100 50 l 50 50 l 50 100 l 0 100 l h W n", 25, {{0, 100}}, 7500},
    {"frame by the even-odd rule", "0 0 100 100 re 25 25 50 50 re W* n", 50, {{0, 25}, {75, 100}}, 7500},
    {"two squares by the non-zero rule", "0 0 50 50 re 50 50 50 50 re W n", 25, {{0, 50}}, 5000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The line and the square are drawn under the same clip, so one import tests both the cutting
    // of strokes and of fills.
    const std::string content = std::string("q ") + c.clip + " -10 " + std::to_string(c.y) + " m 110 " +
                                std::to_string(c.y) + " l S 0 0 100 100 re f Q";
    PdfRun run = runPdfImport(writeRawPdf("nonrect.pdf", "", "", content, ""));
    ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
    std::vector<std::pair<double, double>> spans;
    // The area is summed over all fill records, so a cut fill may come back in one piece or in
    // several.
    double area = 0;
    for (const Sink::Record& r : run.sink->records)
    {
      if (r.kind == Sink::kLine)
      {
        spans.push_back(spanX(r));
        EXPECT_NEAR(r.points[0].y, c.y, 1e-3);
      }
      if (r.kind == Sink::kSolid || r.kind == Sink::kHatch)
        area += recordArea(r);
    }
    // The pieces of a cut line may come in any order; the expected spans are listed from left to
    // right.
    std::sort(spans.begin(), spans.end());
    // Fatal, because the loop below indexes both lists by the same count.
    ASSERT_EQ(spans.size(), c.spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
      EXPECT_NEAR(spans[i].first, c.spans[i].first, 1e-3);
      EXPECT_NEAR(spans[i].second, c.spans[i].second, 1e-3);
    }
    EXPECT_NEAR(area, c.filledArea, 0.5);
  }

  // Inside a circle clip, a line through the centre keeps its diameter; a
  // small square wholly inside keeps its own corners, a half circle its arc.
  PdfRun circle = runPdfImport(writeRawPdf(
    "circleclip.pdf", "", "",
    "q 150 100 m 150 127.614 127.614 150 100 150 c 72.386 150 50 127.614 50 100 c "
    "50 72.386 72.386 50 100 50 c 127.614 50 150 72.386 150 100 c h W n "
    "0 100 m 200 100 l S 90 90 10 10 re f 120 100 m 120 111.046 111.046 120 100 120 c S Q",
    ""));
  ASSERT_EQ(circle.result, kImportSuccess) << circle.allMessages();
  // The clip is a circle of radius 50 about (100, 100), so the line at y = 100 shows from 50 to
  // 150. The last path is a quarter arc of radius 20 about the same centre, well inside.
  ASSERT_EQ(circle.sink->count(Sink::kLine), 1u);
  ASSERT_EQ(circle.sink->count(Sink::kSolid), 1u);
  EXPECT_EQ(circle.sink->count(Sink::kArc), 1u);
  for (const Sink::Record& r : circle.sink->records)
  {
    if (r.kind == Sink::kLine)
    {
      EXPECT_NEAR(spanX(r).first, 50, 0.05);
      EXPECT_NEAR(spanX(r).second, 150, 0.05);
    }
    if (r.kind == Sink::kSolid)
    {
      // The clip's outline does not meet this square of side 10, so its area must stay exact,
      // hence the much tighter tolerance than for the cut line.
      EXPECT_NEAR(recordArea(r), 100, 1e-6);
    }
  }

  // Nested clips: the triangle inside the L keeps what both show.
  PdfRun nested = runPdfImport(writeRawPdf(
    "nested.pdf", "", "",
    "q 0 0 m 100 0 l 100 50 l 50 50 l 50 100 l 0 100 l h W n 0 0 m 100 0 l 0 100 l h W n 0 0 100 100 re f Q", ""));
  ASSERT_EQ(nested.result, kImportSuccess) << nested.allMessages();
  double nestedArea = 0;
  for (const Sink::Record& r : nested.sink->records)
    nestedArea += recordArea(r);
  // The corner missing from the L touches the triangle at the point (50, 50) and nowhere else, so
  // the triangle survives whole. Were the second clip to replace nothing and the L alone to hold,
  // the area would be 7500.
  EXPECT_NEAR(nestedArea, 5000, 0.5);
}

TEST(PdfImportFixtures, TextUsedAsAClipCutsToItsGlyphs)
{
  // Text rendering mode 7 adds the glyph "I" to the clip; the square filled
  // then shows only inside the glyph's stem.
  const std::string path = writeRawPdf(
    "textclip.pdf", "", "/Font << /F1 5 0 R >>",
    "q BT /F1 50 Tf 7 Tr 10 10 Td (I) Tj ET 0 0 200 200 re f Q 0 150 m 10 150 l S",
    "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n");
  PdfRun run = runPdfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  double area = 0;
  // The limits start inverted, so the first point seen replaces them all.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  std::size_t fills = 0;
  for (const Sink::Record& r : run.sink->records)
  {
    if (r.kind != Sink::kSolid && r.kind != Sink::kHatch)
      continue;
    ++fills;
    area += recordArea(r);
    auto grow = [&](const OdGePoint2d& p) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    };
    // A solid keeps its corners in points and a hatch in its loops. Both are walked, as the cut
    // fill may be either.
    for (const OdGePoint2d& p : r.points)
      grow(p);
    for (const OdImportPolyline& l : r.loops)
      for (const OdImportVertex& v : l.vertices)
        grow(v.point);
  }
  ASSERT_EQ(fills, 1u);
  // Helvetica's "I": a stem about 4.6 wide and 36 high at 50 points.
  EXPECT_GT(area, 100.0);
  // A stem of 4.6 by 36 has an area of about 166. The limits are wide because the font is not
  // embedded and the reader has to use a substitute, whose stem may differ. The uncut square would
  // have 40000.
  EXPECT_LT(area, 300.0);
  EXPECT_GE(minX, 10.0);
  EXPECT_LE(maxX, 25.0);
  // The text starts at (10, 10), so the glyph stands on y = 10; the limit of 9 leaves a little
  // room for its outline.
  EXPECT_GE(minY, 9.0);
  EXPECT_LE(maxY, 50.0);
  // After Q the clip is gone: the line outside the glyph is drawn whole.
  EXPECT_EQ(run.sink->count(Sink::kLine), 1u);
}

TEST(PdfImportFixtures, GradientFillsBecomeImagesOnlyWhenAsked)
{
  const std::string path = writeRawPdf(
    "shade.pdf", "", "/Shading << /sh1 5 0 R >>", "q 0 0 100 50 re W n /sh1 sh Q",
    "5 0 obj << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> endobj\n");
  PdfRun off = runPdfImport(path);
  ASSERT_EQ(off.result, kImportSuccess) << off.allMessages();
  // No switch is given here, so this also fixes that gradients are left out by default.
  EXPECT_EQ(off.sink->count(Sink::kImage), 0u);
  PdfRun on = runPdfImport(path, {{"ImportGradientFills", OdVariant(true)}});
  ASSERT_EQ(on.result, kImportSuccess) << on.allMessages();
  ASSERT_EQ(on.sink->count(Sink::kImage), 1u);
  const OdImportImage& img = on.sink->records[0].image;
  expectNear(img.origin, 0, 0, 0.5);
  EXPECT_NEAR(img.u.x, 100, 0.5);
  // The shading itself has no limit in y; the height of 50 comes from the clip rectangle.
  EXPECT_NEAR(img.v.y, 50, 0.5);
  ASSERT_GE(img.width, 2u);
  // Red on the left, blue on the right.
  const OdUInt8* left = &img.rgba[0];
  // The last pixel of the first row, at four bytes a pixel. Index 0 is red and index 2 is blue.
  // The limits of 200 and 60 leave room because a pixel near the edge need not have the pure end
  // colour.
  const OdUInt8* right = &img.rgba[(img.width - 1) * 4];
  EXPECT_GT(left[0], 200);
  EXPECT_LT(left[2], 60);
  EXPECT_GT(right[2], 200);
  EXPECT_LT(right[0], 60);
}

TEST(PdfImportFixtures, EncryptedFileNeedsTheRightPassword)
{
  const std::string plain = writePdf("secret-plain.pdf", [](PDFWriter&, PageContentContext& c) {
    c.m(10, 10);
    c.l(20, 20);
    c.S();
  });
  const std::string secret = tempPath("secret.pdf");
  // The first word after the option is the user password and the second the owner password. The
  // quotes keep paths with spaces in one piece for the shell.
  const std::string cmd = "qpdf --encrypt opensesame owner 256 -- '" + plain + "' '" + secret + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "qpdf (scripts/setup.sh) is needed: " << cmd;

  PdfRun right = runPdfImport(secret, {{"Password", OdVariant(OdString("opensesame"))}});
  EXPECT_EQ(right.result, kImportSuccess) << right.allMessages();
  EXPECT_EQ(right.sink->count(Sink::kLine), 1u);

  PdfRun wrong = runPdfImport(secret, {{"Password", OdVariant(OdString("guess"))}});
  EXPECT_EQ(wrong.result, kImportBadPassword);
  EXPECT_EQ(wrong.pageCount, 0);
  EXPECT_TRUE(wrong.sink->records.empty());
  EXPECT_NE(wrong.allMessages().find("password is wrong"), std::string::npos) << wrong.allMessages();

  PdfRun missing = runPdfImport(secret);
  EXPECT_EQ(missing.result, kImportBadPassword);
  // A wrong and a missing password give the same result code, so the message is what tells them
  // apart.
  EXPECT_NE(missing.allMessages().find("no password"), std::string::npos) << missing.allMessages();

  // Locked only against changes (an empty user password): no password needed.
  const std::string ownerOnly = tempPath("owner-only.pdf");
  const std::string cmd2 = "qpdf --encrypt '' owner 256 -- '" + plain + "' '" + ownerOnly + "'";
  ASSERT_EQ(std::system(cmd2.c_str()), 0) << cmd2;
  PdfRun open = runPdfImport(ownerOnly);
  EXPECT_EQ(open.result, kImportSuccess) << open.allMessages();
  EXPECT_EQ(open.sink->count(Sink::kLine), 1u);
}

TEST(PdfImportFixtures, APageTreeClaimingMorePagesThanTheFileHoldsIsRefused)
{
  // Every page is an object of its own: a count beyond the objects of the
  // file is damage, refused before anything is sized by it.
  struct Case
  {
    const char* count;
    OdImportResult expected;
    int pages;
  };
  // The largest signed 32-bit number and a modest count must both be refused, so the check cannot
  // rest on overflow alone. The last case shows that the same file is good when its count is true.
  const Case cases[] = {{"2147483647", kImportBadFile, 0}, {"1000", kImportBadFile, 0}, {"1", kImportSuccess, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.count);
    const std::string path = tempPath(std::string("claims") + c.count + ".pdf");
    std::ofstream(path, std::ios::binary) << pdftest::pdfClaimingPages(c.count);
    PdfRun run = runPdfImport(path);
    EXPECT_EQ(run.result, c.expected) << run.allMessages();
    EXPECT_EQ(run.pageCount, c.pages);
    // The refusal must quote the claimed count; a successful run need not say anything about it.
    if (c.expected != kImportSuccess)
      EXPECT_NE(run.allMessages().find(std::string("claims ") + c.count + " pages"), std::string::npos)
        << run.allMessages();
  }
}

TEST(PdfImportFixtures, BadInputsGiveTheirResults)
{
  const std::string path = writePdf("one.pdf", [](PDFWriter&, PageContentContext& c) {
    c.m(10, 10);
    c.l(20, 20);
    c.S();
  });
  struct Case
  {
    const char* what;
    std::string file;
    std::vector<std::pair<const char*, OdVariant>> props;
    OdImportResult expected;
  };
  const std::string garbage = tempPath("garbage.pdf");
  std::ofstream(garbage, std::ios::binary) << "this is not a PDF at all";
  const std::string truncated = tempPath("truncated.pdf");
  {
    // The block closes the input file before the cases run. Forty bytes keep the header but none
    // of the structure a reader could rebuild the file from.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 40);
  }
  // Page numbers start at 1, so on a file of one page both 0 and 2 are just outside the range.
  // These two cases use the good file, so the page number is the sole reason for failing.
  const std::vector<Case> cases = {
    {"page beyond the last", path, {{"PageNumber", OdVariant(OdInt64(2))}}, kImportPageNotFound},
    {"page zero", path, {{"PageNumber", OdVariant(OdInt64(0))}}, kImportPageNotFound},
    {"missing file", tempPath("nothing-here.pdf"), {}, kImportCantOpenFile},
    {"not a PDF", garbage, {}, kImportBadFile},
    {"cut after its header", truncated, {}, kImportBadFile},
  };
  for (const Case& c : cases)
  {
    PdfRun run = runPdfImport(c.file, c.props);
    EXPECT_EQ(run.result, c.expected) << c.what << "\n" << run.allMessages();
    EXPECT_TRUE(run.sink->records.empty()) << c.what;
    EXPECT_FALSE(run.messages.empty()) << c.what << ": a failure says why";
  }

  // Without a sink there is nothing to import into.
  OdPdfImportPtr importer = newPdfImporter();
  // The path is set to a good file, so the missing sink is what makes the import fail.
  putProperty(importer->properties().get(), "PdfPath", OdVariant(OdString(path.c_str())));
  EXPECT_EQ(importer->import(), kImportFail);
}

TEST(PdfImportProperties, AllSettingsExistWithTheirKindsAndDefaults)
{
  OdPdfImportPtr importer = newPdfImporter();
  ASSERT_FALSE(importer.isNull());
  OdRxDictionaryPtr props = importer->properties();
  struct Expect
  {
    const char* name;
    OdVariant value;
  };
  const std::vector<Expect> expected = {
    {"PdfPath", OdVariant(OdString())},       {"PageNumber", OdVariant(OdInt64(1))},
    {"Rotation", OdVariant(0.0)},             {"Scaling", OdVariant(1.0)},
    {"ImportVectorGeometry", OdVariant(true)}, {"ImportSolidFills", OdVariant(true)},
    {"ImportTrueTypeText", OdVariant(true)},  {"ImportRasterImages", OdVariant(true)},
    {"ImportGradientFills", OdVariant(false)}, {"ImportAsBlock", OdVariant(false)},
    {"JoinLineAndArcSegments", OdVariant(true)}, {"ConvertSolidsToHatches", OdVariant(false)},
    {"ApplyLineweight", OdVariant(true)},     {"ImportTrueTypeTextAsGeometry", OdVariant(false)},
    {"UseGeometryOptimization", OdVariant(true)}, {"Password", OdVariant(OdString())},
  };
  for (const Expect& e : expected)
  {
    OdRxVariantPtr v = OdRxVariant::cast(props->getAt(OdString(e.name)).get());
    // Fatal, since the next check dereferences the pointer.
    ASSERT_FALSE(v.isNull()) << e.name;
    EXPECT_TRUE(static_cast<const OdVariant&>(*v) == e.value) << e.name;
  }
  // Checked for presence alone; it has no default to compare with in the table above.
  EXPECT_TRUE(props->has(OdString("Database")));
  EXPECT_EQ(importer->getPageCount(), 0);

  // Kinds: a 32-bit page number widens, a bool on a double is refused, an
  // unknown name is not a property.
  putProperty(props.get(), "PageNumber", OdVariant(OdInt32(3)));
  // Read back as 64 bits although 32 were put in: the property keeps its own kind and converts
  // what it is given.
  EXPECT_EQ(OdRxVariant::cast(props->getAt(OdString("PageNumber")).get())->getInt64(), 3);
  EXPECT_THROW(putProperty(props.get(), "Scaling", OdVariant(true)), OdError);
  EXPECT_THROW(putProperty(props.get(), "NoSuchSwitch", OdVariant(true)), OdError);
}
} // namespace

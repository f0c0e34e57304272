// The PDF device driven through the device base like the conversion driver
// does: a small scene of two views becomes a two-page document that the PDF
// tools accept.
#include "PdfDeviceFixture.h"
#include "OutputFiles.h"

#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

namespace
{
// Spelled like the continuousLineType the fixture sets, not like the "Continuous" of its database.
const OdString kContinuous("CONTINUOUS");

// The first corner is repeated at the end to close the outline. With x0 < x1 and y0 < y1 the
// corners run counter-clockwise, so two nested squares have the same direction and differ in their
// hatchLoop number.
void Square(DRAWPDF& d, double x0, double y0, double x1, double y1, bool filled, int hatchLoop)
{
  d.DrawPolyline({DrawPoint(x0, y0), DrawPoint(x1, y0), DrawPoint(x1, y1), DrawPoint(x0, y1), DrawPoint(x0, y0)},
                 filled, hatchLoop, kContinuous, true, 1, 0, 0);
}

// One view as the driver converts it: reset, define, size, draw, save, fit.
template <class Draw> void ConvertView(DRAWPDF& d, const char* name, double width, double height, Draw draw)
{
  // The shapes must be drawn after DefineView and before SaveViewSettings to belong to this view.
  // A return of 0 from FitAndOutputDrawing does not promise a page: the view 3 points wide in
  // PageLevelCases returns 0 too and leaves none.
  d.ResetViewState();
  d.DefineView(OdString(name), 3);
  d.SetOutputSize(width, height);
  draw();
  d.SaveViewSettings(OdString());
  EXPECT_EQ(d.FitAndOutputDrawing(true), 0);
}
} // namespace

TEST_F(PdfDeviceTest, TwoViewsBecomeTwoCheckedPages)
{
  // Written in lower case against the layer "Hidden", which also shows that the match ignores
  // letter case.
  device->hiddenLayers.push_back("hidden");
  // Lines wide enough to be seen at 72 dpi: 7.2 x 0.5 x 200 x (8 / 288) = 20
  // points, times 0.24 for a page of 600 points (less than 2500).
  viewportScales = {1.0};
  device->SetLineWidthScale(200);
  OdString name(folder + "/plan.dwg");
  // The name is changed in place: plan.dwg goes in and plan.pdf comes out, in the same folder.
  EXPECT_EQ(device->GetDefaultExtension(name), 0);
  EXPECT_EQ(name, OdString(folder + "/plan.pdf"));
  device->SetOutputFileName(name);
  ASSERT_EQ(device->BeginOutput(), 0);

  ConvertView(*device, "Model", 800, 600, [&] {
    device->SetViewFrame(0, 0, 100, 75);
    // Drawing of 100 x 75 units on a canvas of 800 x 600 points: 8 points a unit.
    device->SetLayerName(OdString("Walls"));
    device->SetColor(1);
    device->DrawLine(DrawPoint(0, 0), DrawPoint(100, 0), kContinuous, 1, true, 0, 50);
    device->DrawLine(DrawPoint(100, 75), DrawPoint(0, 75), kContinuous, 1, true, 0, 50);
    device->DrawLine(DrawPoint(5, 60), DrawPoint(45, 60), kContinuous, 1, true, 0, 50);
    device->DrawArc(DrawPoint(70, 60), 8, 0, 180, kContinuous, 1, true, 0, 50);
    device->SetLayerName(OdString("Hatch"));
    device->SetColor(4);
    Square(*device, 10, 10, 40, 40, true, 1);
    Square(*device, 20, 20, 30, 30, true, 2); // same direction as the outer loop
    device->SetLayerName(OdString("Hidden"));
    device->SetColor(3);
    // Covers 480 to 720 by 80 to 320 points on the page, so the white probe at (600, 200) would be
    // painted if the layer were written.
    Square(*device, 60, 10, 90, 40, true, 0);
    device->SetLayerName(OdString("Text"));
    device->SetColor(0);
    TextDescription text;
    // One letter from Latin-1 and one from Greek, so the text comes back from pdftotext intact
    // only if the font's mapping to Unicode goes beyond one byte a character.
    text.text = OdString(L"B\u00fcro \u03a9");
    text.position = DrawPoint(5, 48);
    text.height = 6;
    text.fontName = "DejaVu Sans";
    device->AddText(text);
  });
  ConvertView(*device, "Layout1", 400, 300, [&] {
    device->SetViewFrame(0, 0, 40, 30);
    device->SetLayerName(OdString("Walls"));
    device->SetColor(1);
    // At 10 points a unit this diagonal crosses the page centre (200, 150), the point probed on
    // page 2. The circle around the same centre runs 50 points away from it.
    device->DrawLine(DrawPoint(0, 0), DrawPoint(40, 30), kContinuous, 1, true, 0, 50);
    device->DrawCircle(false, kContinuous, true, 0, DrawPoint(20, 15), 5, 1, 0);
  });
  EXPECT_EQ(device->EndOutput(), 0);

  const std::string pdf = folder + "/plan.pdf";
  ASSERT_TRUE(pdfcheck::fileExists(pdf));
  // The kit's log goes beside the PDF on every run, with its byte order mark.
  ASSERT_TRUE(pdfcheck::fileExists(pdf + ".log"));
  const std::string kitLog = pdfcheck::readFile(pdf + ".log");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the log begins with these three bytes.
  EXPECT_EQ(kitLog.rfind("\xEF\xBB\xBF", 0), 0u) << kitLog;
  EXPECT_NE(kitLog.find("complete, 2 pages"), std::string::npos) << kitLog;
  std::string output;
  // A missing tool is reported as a failure by toolExists itself; the condition here just keeps
  // the dependent checks from running without it.
  if (pdfcheck::toolExists("qpdf"))
  {
    EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
  }
  if (pdfcheck::toolExists("pdfinfo"))
  {
    // tr squeezes the padding of pdfinfo's columns to single blanks, so the expected strings do
    // not depend on the column width.
    pdfcheck::run("/usr/bin/pdfinfo -f 1 -l 2 " + pdfcheck::shellQuote(pdf) + " | tr -s ' '", output);
    EXPECT_NE(output.find("Pages: 2"), std::string::npos) << output;
    EXPECT_NE(output.find("Page 1 size: 800 x 600 pts"), std::string::npos) << output;
    EXPECT_NE(output.find("Page 2 size: 400 x 300 pts"), std::string::npos) << output;
  }
  if (pdfcheck::toolExists("pdffonts"))
  {
    std::vector<pdfcheck::FontLine> fonts = pdfcheck::fonts(pdf);
    // The scene has one text in one font, so a second entry would mean the font was written twice.
    // The count is asserted because fonts[0] is read next.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(fonts[0].embedded);
  }
  if (pdfcheck::toolExists("pdftotext"))
  {
    pdfcheck::run("/usr/bin/pdftotext -f 1 -l 1 " + pdfcheck::shellQuote(pdf) + " -", output);
    EXPECT_NE(output.find("B\xC3\xBCro \xCE\xA9"), std::string::npos) << output;
  }
  if (!pdfcheck::toolExists("pdftoppm"))
    return; // toolExists has failed the test
  pdfcheck::Raster page1;
  // At 72 dpi one pixel is one point, so the probes below can be given in page points.
  ASSERT_TRUE(pdfcheck::render(pdf, 1, page1, 72));
  // Probe positions are drawing units times 8, with y counted upwards. The hatch runs from 80 to
  // 320 and its hole from 160 to 240, so (120, 200) is in the ring and (200, 200) in the hole. The
  // inner wall lies at y = 60 x 8 = 480. The arc is centred on (560, 480) with a radius of 64,
  // which puts its top at 544 and leaves (560, 500) inside.
  const struct
  {
    double x, y;
    unsigned long colour;
    const char* what;
  } probes[] = {
    {120, 200, 0x0000FF, "hatch ring"},     {200, 200, 0xFFFFFF, "hatch hole"},
    {600, 200, 0xFFFFFF, "hidden layer"},   {200, 480, 0xFF0000, "inner wall"},
    {560, 544, 0xFF0000, "top of the arc"}, {560, 500, 0xFFFFFF, "inside the arc"},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(pdfcheck::near(page1.at(p.x, p.y), p.colour)) << p.what << ": " << std::hex << page1.at(p.x, p.y);
  pdfcheck::Raster page2;
  ASSERT_TRUE(pdfcheck::render(pdf, 2, page2, 72));
  EXPECT_TRUE(pdfcheck::near(page2.at(200, 150), 0xFF0000)) << std::hex << page2.at(200, 150);
}

// A page side may not exceed 14400 points. For a width of 20000 the factor is 14400 / 20000 =
// 0.72, applied to both directions, so the height becomes 500 x 0.72 = 360.
TEST_F(PdfDeviceTest, OversizedPageIsScaledToFitNotCut)
{
  device->SetOutputFileName(OdString(folder + "/wide.pdf"));
  ASSERT_EQ(device->BeginOutput(), 0);
  // A known value to compare with once the page has been written.
  device->SetDashScale(1.0);
  ConvertView(*device, "Wide", 20000, 500, [&] {
    device->SetColor(1);
    // The line's own extents of 400 x 10 fill the canvas exactly, at 20000 / 400 = 500 / 10 = 50
    // points a unit, so its far end lands on the canvas corner (20000, 500).
    device->DrawLine(DrawPoint(0, 0), DrawPoint(400, 10), kContinuous, 1, true, 0, 50);
  });
  EXPECT_DOUBLE_EQ(device->GetDashScale(), 1.0) << "the page's dash reduction is not kept for later pages";
  device->EndOutput();
  std::string output;
  // The qdf form has uncompressed streams and a fixed layout, so the page can be searched as plain
  // text. It is asserted because q.pdf is read next.
  ASSERT_EQ(pdfcheck::run("/usr/bin/qpdf --qdf --object-streams=disable " +
                            pdfcheck::shellQuote(folder + "/wide.pdf") + " " + pdfcheck::shellQuote(folder + "/q.pdf"),
                          output),
            0)
    << output;
  const std::string plain = pdfcheck::readFile(folder + "/q.pdf");
  EXPECT_NE(plain.find("/MediaBox [\n    0\n    0\n    14400\n    360\n  ]"), std::string::npos) << plain;
  // The whole canvas, up to its far corner, is drawn under the fitting scale.
  EXPECT_NE(plain.find("q\n0.72 0 0 0.72 0 0 cm\n"), std::string::npos);
  // Coordinates stay in canvas units; the reduction is carried by the cm operator alone.
  EXPECT_NE(plain.find("0 0 m\n20000 500 l\nS\n"), std::string::npos);
}

TEST_F(PdfDeviceTest, PageLevelCases)
{
  device->SetOutputFileName(OdString(folder + "/pages.pdf"));
  ASSERT_EQ(device->BeginOutput(), 0);
  // A positive entry is a dash and a negative one a gap, which the PDF dash array writes as a
  // plain length: 0.5 and -0.25 end up as 46.08 and 23.04.
  linetypeDashTable.push_back(LinetypeDashRecord{"DASHED", {0.5, -0.25}});
  // The margin widens the page box by 10 on each side, from 2500 x 1000 to -10..2510 by -10..1010.
  // The canvas and the background rectangle keep their size.
  device->SetMargin(10);
  device->SetBackgroundColor(0); // black
  auto dashedView = [&] {
    device->SetColor(1);
    device->DrawLine(DrawPoint(0, 0), DrawPoint(100, 40), OdString("DASHED"), 1, false, 0, 0);
  };
  // Two views of 2500 x 1000: each page gets the same reduction (0.4).
  ConvertView(*device, "One", 2500, 1000, dashedView);
  // The repeat shows whether the reduction of the first page leaks into the second. If it did, the
  // dash would shrink again, from 46.08 to 46.08 x 0.4 = 18.432.
  ConvertView(*device, "Two", 2500, 1000, dashedView);
  // Too small for a page.
  ConvertView(*device, "Thin", 3, 1000, dashedView);
  device->EndOutput();
  std::string output;
  ASSERT_EQ(pdfcheck::run("/usr/bin/qpdf --qdf --object-streams=disable " +
                            pdfcheck::shellQuote(folder + "/pages.pdf") + " " + pdfcheck::shellQuote(folder + "/q.pdf"),
                          output),
            0)
    << output;
  const std::string plain = pdfcheck::readFile(folder + "/q.pdf");
  // The line break in the search text keeps the "/Type /Pages" node of the page tree out of the
  // count.
  EXPECT_EQ(Count(plain, "/Type /Page\n"), 2u) << "the thin view leaves no page";
  EXPECT_EQ(Count(plain, "/MediaBox [\n    -10\n    -10\n    2510\n    1010\n  ]"), 2u);
  // 0.5 / 0.625 x 0.4 x 0.5 / (1 / 288)
  EXPECT_EQ(Count(plain, "[46.08 23.04] 0 d"), 2u) << "both pages have the same dash scale";
  // The search text begins with the fill colour and ends with the fill, so it also fixes the
  // order: colour, rectangle over the whole canvas, fill.
  EXPECT_EQ(Count(plain, "0 0 0 rg\n0 0 2500 1000 re\nf\n"), 2u) << "black background first";
}

TEST_F(PdfDeviceTest, LayerSelection)
{
  // The cases pin down which list wins. A layer named in only is written even if skip names it
  // too, and a non-empty only shuts out the layers it lacks. hidden beats visible, visible beats
  // the off state in the drawing, and a layer the database does not know is not written. Letter
  // case and blanks around a name do not count.
  const struct
  {
    const char* layer;
    std::vector<std::string> only, skip, hidden, visible;
    bool written;
  } cases[] = {
    {"Walls", {}, {}, {}, {}, true},
    {"brwExtraLayerDoNotCONVERT", {"brwextralayerdonotconvert"}, {}, {}, {}, false},
    {"Walls", {"walls"}, {"WALLS"}, {}, {}, true},
    {"Hatch", {"walls"}, {}, {}, {}, false},
    {"Walls", {}, {"walls"}, {}, {}, false},
    {"Walls", {}, {}, {"WALLS"}, {"walls"}, false},
    {"Off", {}, {}, {}, {}, false},
    {"Off", {}, {}, {}, {"off"}, true},
    {"Unknown", {}, {}, {}, {}, false},
    {"  Walls  ", {}, {}, {}, {}, true},
    {"Fa\xC3\xA7" "ade", {}, {}, {}, {}, true},
    {" Fa\xC3\xA7" "ade Off", {}, {}, {}, {}, false},
    {"Fa\xC3\xA7" "ade Off ", {}, {}, {}, {"fa\xC3\xA7" "ade off"}, true},
  };
  // The literal is split after \xA7 because the letters "ade" are hexadecimal digits and would be
  // read as part of the escape.
  database->layers["Fa\xC3\xA7" "ade"] = DeviceLayerState();
  database->layers["Fa\xC3\xA7" "ade Off"].off = true;
  OpenPage();
  for (const auto& c : cases)
  {
    device->onlyLayers = c.only;
    device->skipLayers = c.skip;
    device->hiddenLayers = c.hidden;
    device->visibleLayers = c.visible;
    device->DefineView(OdString("Selection"), 1);
    DrawLayerList& layers = device->currentView->layers;
    // The list is cut to a single fresh layer, so growth of the content can come from this case
    // alone.
    layers.assign(1, DrawLayer());
    layers.front().name = OdString(c.layer);
    layers.front().paths.emplace_back();
    layers.front().paths.back().color = 1;
    layers.front().paths.back().lines.push_back(DrawLineShape(DrawPoint(0, 0), DrawPoint(10, 10)));
    // Comes after the name is set and before the output, as the labels are made from the name,
    // with the blanks around it removed.
    device->LabelLayers();
    // The content keeps growing over the cases on the one open page, so a layer counts as written
    // when its call adds bytes. The path holds a line for that reason: an empty layer could add
    // nothing even when chosen.
    const size_t before = Content().size();
    device->OutputLayers(layers, false);
    EXPECT_EQ(Content().size() > before, c.written) << c.layer;
  }
}

// The two passes of a page over one layer list: the background pass decides
// which layers are written and keeps its answers, the foreground pass writes
// the same layers from them, one answer per layer in the list's order.
TEST_F(PdfDeviceTest, ForegroundPassWritesTheLayersTheBackgroundPassChose)
{
  OpenPage();
  device->hiddenLayers = {"hatch"};
  device->DefineView(OdString("Passes"), 1);
  DrawLayerList& layers = device->currentView->layers;
  // Two layers that are to be written enclose two that are not, for different reasons: "Off" is
  // off in the database and "Hatch" is in hiddenLayers. Answers shifted by one place would
  // therefore show.
  const struct
  {
    const char* name;
    int color;
  } drawn[] = {{"Walls", 1}, {"Off", 3}, {"Hatch", 5}, {"Text", 4}};
  for (const auto& d : drawn)
  {
    layers.emplace_back();
    layers.back().name = OdString(d.name);
    layers.back().paths.emplace_back();
    DrawPath& path = layers.back().paths.back();
    path.color = d.color;
    // Each path has a fill for the background pass and a line for the foreground pass, so the two
    // passes can be told apart by their operators.
    path.fills.push_back(Poly({DrawPoint(0, 0), DrawPoint(10, 0), DrawPoint(10, 10)}));
    // The colour number is added to the end point to give each layer a line of its own: Walls ends
    // at y = 11, Off at 13, Text at 14 and Hatch at 15.
    path.lines.push_back(DrawLineShape(DrawPoint(0, 0), DrawPoint(10, 10 + d.color)));
  }
  device->LabelLayers();
  std::vector<char> chosen;
  device->OutputLayers(layers, true, chosen);
  EXPECT_EQ(chosen, (std::vector<char>{1, 0, 0, 1}));
  const std::string background = Content();
  // The same vector goes in again. If the second pass appended its own answers, there would be
  // eight entries instead of four.
  device->OutputLayers(layers, false, chosen);
  EXPECT_EQ(chosen.size(), 4u) << "the answers are taken, not asked again";
  // Both passes write to one growing stream; cutting off the background's length leaves what the
  // second pass added.
  const std::string foreground = Content().substr(background.size());
  EXPECT_EQ(Count(background, "f\n"), 2u) << background;
  EXPECT_EQ(Count(foreground, " l\nS\n"), 2u) << foreground;
  EXPECT_NE(foreground.find("10 11 l\n"), std::string::npos) << "Walls";
  EXPECT_NE(foreground.find("10 14 l\n"), std::string::npos) << "Text";
  EXPECT_EQ(foreground.find("10 13 l\n"), std::string::npos) << "Off is off in the drawing";
  EXPECT_EQ(foreground.find("10 15 l\n"), std::string::npos) << "Hatch is hidden";
}

TEST_F(PdfDeviceTest, StartFailureAndDebugLog)
{
  // The folder in this path does not exist, so the file cannot be created. BeginOutput then
  // returns 1 and leaves no writer behind, and OutputPages has to cope with that state.
  device->SetOutputFileName(OdString(folder + "/no/such/folder/x.pdf"));
  EXPECT_EQ(device->BeginOutput(), 1);
  EXPECT_EQ(device->pdfWriter, nullptr);
  EXPECT_EQ(device->OutputPages(), 0) << "no document: nothing to write, no crash";

  // The flag is program-wide. It is set before the second device is constructed and cleared again
  // before the checks, so that later tests run without it.
  debugMode = true;
  DRAWPDF debugging;
  debugging.SetOutputFileName(OdString(folder + "/debug.pdf"));
  EXPECT_EQ(debugging.BeginOutput(), 0);
  EXPECT_EQ(debugging.EndOutput(), 0);
  debugMode = false;
  EXPECT_TRUE(pdfcheck::fileExists(folder + "/debug.pdf"));
  EXPECT_TRUE(pdfcheck::fileExists(folder + "/debug.pdf.log")) << "the kit's log is written in debug mode too";
  // A run that wrote no page still leaves a file readers open.
  std::string output;
  if (pdfcheck::toolExists("pdfinfo"))
  {
    EXPECT_EQ(pdfcheck::run("/usr/bin/pdfinfo " + pdfcheck::shellQuote(folder + "/debug.pdf"), output), 0) << output;
    // The blanks are matched as pdfinfo prints them, since this output is not squeezed by tr as it
    // is elsewhere.
    EXPECT_NE(output.find("Pages:           1\n"), std::string::npos) << output;
  }
}

// The log's name may already be a link to another file. The log replaces
// the name whole and never writes into the file behind it in place; a link to
// the drawing being converted is refused as every output is.
TEST_F(PdfDeviceTest, TheKitLogReplacesItsNameWhole)
{
  const std::string kept = folder + "/kept.txt";
  // The first round links the log's name to an unrelated file, the second to the file registered
  // as the input. Both must leave that file's bytes alone and still produce the PDF.
  for (const bool input : {false, true})
  {
    SCOPED_TRACE(input ? "a symbolic link of the input" : "a hard link of another file");
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before it is linked.
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << "keep me\n";
    const std::string log = folder + "/linked.pdf.log";
    // link and symlink fail when the name is already taken, and the second round would find the
    // first round's log there.
    std::remove(log.c_str());
    ASSERT_EQ(input ? ::symlink(kept.c_str(), log.c_str()) : ::link(kept.c_str(), log.c_str()), 0);
    // The empty string means no protected file. The setting is program-wide, so it is cleared
    // again below once the device is done.
    protectInputFile(input ? kept : std::string());
    DRAWPDF pdf;
    pdf.SetOutputFileName(OdString((folder + "/linked.pdf").c_str()));
    // Both calls return 0 in the second round as well: a refused log does not make the conversion
    // fail.
    EXPECT_EQ(pdf.BeginOutput(), 0);
    EXPECT_EQ(pdf.EndOutput(), 0);
    protectInputFile(std::string());
    EXPECT_EQ(pdfcheck::readFile(kept), "keep me\n");
    EXPECT_TRUE(pdfcheck::fileExists(folder + "/linked.pdf"));
    // In the second round this follows the symbolic link and reads "keep me" from the input, so
    // the closing message of the log must be absent. In the first round the name holds a new file
    // with the complete log.
    const std::string written = pdfcheck::readFile(log);
    EXPECT_EQ(written.find("complete, 1 pages") != std::string::npos, !input) << written;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().rfind(".vt2020-", 0), std::string::npos) << "no scratch file is left";
}

TEST_F(PdfDeviceTest, OnlyImagesTheRunCreatedAreDeleted)
{
  OpenPage();
  const std::string own = folder + "/own.png", drawing = folder + "/drawing.PNG";
  // Both files are real PNG images, as the format is passed explicitly and does not depend on the
  // ending. They differ in the case of the ending and in who is said to have made them.
  for (const std::string& path : {own, drawing})
  {
    FIBITMAP* bitmap = FreeImage_Allocate(2, 2, 24);
    FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT);
    FreeImage_Unload(bitmap);
  }
  // Only own.png is registered as made by the run; drawing.PNG stands for an image the drawing
  // refers to.
  device->MarkCreatedFile(own);
  std::vector<DrawImage> images(3);
  for (DrawImage& image : images)
  {
    image.corner1 = DrawPoint(0, 0);
    image.corner2 = DrawPoint(100, 100);
    image.width = image.height = 2;
    image.flag = true;
  }
  images[0].file = own;
  images[1].file = drawing;
  // This file is never created; its ending alone has to keep it from being placed.
  images[2].file = folder + "/photo.jpg";
  // Two opposite corners of the clip rectangle. They come out as origin and size: 10 10, then 50 -
  // 10 = 40 and 60 - 10 = 50.
  images[1].clip = {DrawPoint(10, 10), DrawPoint(50, 60)};
  device->OutputImages(images);
  const std::string c = Content();
  EXPECT_EQ(Count(c, " Do\n"), 2u) << "PNG in any letter case; no JPEG";
  // The clip is set before the image matrix and inside its own q, so it does not touch later
  // images. The factor 50 is the width of 100 divided by the image's 2 pixels.
  EXPECT_NE(c.find("q\n10 10 40 50 re\nW\nn\nq\n50 0 0 50 0 0 cm\n"), std::string::npos) << c;
  // OpenPage started this page by hand, so it is ended and written by hand too, in this order,
  // before EndOutput closes the document.
  device->pdfWriter->EndPageContentContext(device->pageContext);
  device->pdfWriter->WritePage(device->pdfPage.get());
  device->EndOutput();
  EXPECT_FALSE(pdfcheck::fileExists(own));
  EXPECT_TRUE(pdfcheck::fileExists(drawing)) << "an image of the drawing is never deleted";
}

TEST_F(PdfDeviceTest, LayerLabels)
{
  device->DefineView(OdString("Labels"), 1);
  const struct
  {
    const wchar_t* name;
    const char* nameText;
    const wchar_t* displayName;
  } cases[] = {
    {L"  Walls  ", "Walls", L"Walls"},
    {L"Fa\u00e7ade #1", "Fa\xC3\xA7" "ade #1", L"Facade_1"},
    {L"Stra\u00dfe (\u00c6)", "Stra\xC3\x9F" "e (\xC3\x86)", L"StraSSe_AE_"},
    {L"\u00bdA\\U+00e9", "\xC2\xBD" "A\\U+00e9", L"_A\\u00e9"},
    // Names that stay as they are, and the nearest ones that do not.
    {L"LAYER_07", "LAYER_07", L"LAYER_07"},
    {L"A_B_C", "A_B_C", L"A_B_C"},
    {L"A__B", "A__B", L"A_B"},
    {L"_", "_", L"_"},
    {L"", "", L""},
    {L"Walls~", "Walls~", L"Walls~"},
    {L"Walls-1", "Walls-1", L"Walls_1"},
    {L"Walls\t", "Walls", L"Walls"},
    {L"Walls\\x", "Walls\\x", L"Walls\\x"},
    {L"Walls\u007f", "Walls\x7f", L"Walls\u007f"},
    {L"Walls\u00e9", "Walls\xC3\xA9", L"Wallse"},
  };
  // Each name gets a fresh layer, so labels left from the case before cannot pass for new ones.
  for (const auto& c : cases)
  {
    device->currentView->layers.assign(1, DrawLayer());
    device->currentView->layers.front().name = OdString(c.name);
    device->LabelLayers();
    EXPECT_EQ(device->currentView->layers.front().nameText, c.nameText);
    EXPECT_EQ(device->currentView->layers.front().displayName, OdString(c.displayName));
  }
  // Every printable ASCII character between two letters: the blanks become
  // "_", every other character stays, whichever way the name is labelled.
  const std::wstring blanks = L" #&()-.$[]|?@!%^*{}";
  // Runs from the blank to "~". The delete character 0x7F is left out here and has its own case
  // above.
  for (wchar_t c = 0x20; c < 0x7F; ++c)
  {
    // The letters on both sides keep the character inside the name, where a blank is not trimmed:
    // "A B" stays as it is in nameText and becomes "A_B" in displayName.
    const std::wstring name = std::wstring(L"A") + c + L"B";
    device->currentView->layers.assign(1, DrawLayer());
    device->currentView->layers.front().name = OdString(name.c_str());
    device->LabelLayers();
    const bool blank = blanks.find(c) != std::wstring::npos;
    EXPECT_EQ(device->currentView->layers.front().nameText, std::string("A") + char(c) + "B") << int(c);
    EXPECT_EQ(device->currentView->layers.front().displayName, OdString(blank ? L"A_B" : name.c_str())) << int(c);
  }
}

TEST_F(PdfDeviceTest, PaletteShorterThanEightEntries)
{
  // A palette without colour 7: the fallback colour of paths and of the
  // background must not be read from beyond the table.
  device->SetOutputFileName(OdString(folder + "/short.pdf"));
  ASSERT_EQ(device->BeginOutput(), 0);
  const int rgb[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Colours index the rows from 0, so the three rows serve colours 0 to 2 and colour 1 is the
  // green one, written as "0 1 0 RG".
  device->LoadPalette(rgb, 3);
  // Far outside the three entries, and the fallback colour 7 is outside as well, so no background
  // is painted.
  device->SetBackgroundColor(300);
  ConvertView(*device, "Short", 500, 400, [&] {
    device->SetColor(1);
    device->DrawLine(DrawPoint(0, 0), DrawPoint(100, 40), kContinuous, 1, true, 0, 0);
  });
  // Colour 5 is missing and so is its fallback 7, which leaves black as the last resort.
  device->SelectPathColor(5);
  EXPECT_EQ(device->pathRed + device->pathGreen + device->pathBlue, 0u) << "black in place of the missing colour 7";
  device->EndOutput();
  std::string output;
  ASSERT_EQ(pdfcheck::run("/usr/bin/qpdf --qdf --object-streams=disable " +
                            pdfcheck::shellQuote(folder + "/short.pdf") + " " + pdfcheck::shellQuote(folder + "/q.pdf"),
                          output),
            0)
    << output;
  const std::string plain = pdfcheck::readFile(folder + "/q.pdf");
  EXPECT_EQ(Count(plain, "/Type /Page\n"), 1u);
  // The background would be the one rectangle on this page, so the absence of the re operator
  // shows that it was left out.
  EXPECT_EQ(plain.find(" re\n"), std::string::npos) << "no background rectangle from outside the table";
  EXPECT_NE(plain.find("0 1 0 RG\n"), std::string::npos) << "the line in its own colour: " << plain;
}

// NaN, infinite and absurd numbers from a damaged drawing drop their primitive
// in the device base: the page keeps the size the good geometry gives and no
// number of the content is "nan" or "inf".
TEST_F(PdfDeviceTest, UnusableNumbersLeaveAValidPage)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  device->SetOutputFileName(OdString(folder + "/bad.pdf"));
  ASSERT_EQ(device->BeginOutput(), 0);
  ConvertView(*device, "Model", 800, 600, [&] {
    device->SetLayerName(OdString("Walls"));
    device->SetColor(1);
    // The one usable outline. With no view frame set, its 100 x 75 units alone must give the
    // extents, at 8 points a unit on the 800 x 600 canvas; a bad number that got into them would
    // spoil the whole page.
    Square(*device, 0, 0, 100, 75, false, 0);
    // From here on each call has an unusable number in a different place, such as an end point, a
    // radius, a vertex, a line width or a text height, with the rest of its arguments mostly
    // ordinary.
    device->DrawLine(DrawPoint(0, 0), DrawPoint(nan, 10), kContinuous, 1, true, 0, 50);
    device->DrawArc(DrawPoint(1e308, 0), inf, 0, 90, kContinuous, 1, true, 0, 50);
    device->DrawCircle(true, kContinuous, true, 0, DrawPoint(50, 40), inf, 1, 0);
    device->DrawEllipse(kContinuous, true, 0, DrawPoint(50, 40), 10, 5, 0, 6.28, nan, 1, 0);
    device->DrawPolyline({DrawPoint(10, 10), DrawPoint(-inf, 10), DrawPoint(20, 20), DrawPoint(10, 10)}, true, 1,
                         kContinuous, true, 1, inf, 1);
    device->DrawLine(DrawPoint(10, 70), DrawPoint(90, 70), kContinuous, nan, true, 1, 1e300);
    TextDescription text;
    text.text = OdString(L"Room");
    text.position = DrawPoint(5, 48);
    text.height = inf;
    text.fontName = "DejaVu Sans";
    device->AddText(text);
  });
  EXPECT_EQ(device->EndOutput(), 0);
  const std::string pdf = folder + "/bad.pdf";
  ASSERT_TRUE(pdfcheck::fileExists(pdf));
  if (!pdfcheck::toolExists("qpdf"))
    return; // toolExists has failed the test
  std::string output;
  EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
  const std::string plain = folder + "/plain.pdf";
  ASSERT_EQ(pdfcheck::run("/usr/bin/qpdf --qdf --object-streams=disable " + pdfcheck::shellQuote(pdf) + " " +
                            pdfcheck::shellQuote(plain),
                          output),
            0)
    << output;
  const std::string content = pdfcheck::readFile(plain);
  // These are the usual printed forms of numbers that are not finite. The blank or minus sign in
  // front keeps longer words that contain the same letters from matching.
  for (const char* word : {" nan", "-nan", " inf", "-inf"})
    EXPECT_EQ(content.find(word), std::string::npos) << word;
  if (pdfcheck::toolExists("pdfinfo"))
  {
    pdfcheck::run("/usr/bin/pdfinfo " + pdfcheck::shellQuote(pdf) + " | tr -s ' '", output);
    // The page keeps the size that was set, so the dropped shapes have not stretched it.
    EXPECT_NE(output.find("Page size: 800 x 600 pts"), std::string::npos) << output;
  }
}

// A view of one horizontal line or of vertical lines only has
// extents of no height or width: it still gets its page, with the line drawn
// across the middle and no NaN anywhere, both on a set page size and on the
// size the drawing gives.
TEST_F(PdfDeviceTest, FlatViewsGetAPage)
{
  device->SetOutputFileName(OdString(folder + "/flat.pdf"));
  ASSERT_EQ(device->BeginOutput(), 0);
  // Extents of 100 x 0 leave the width to set the scale: 400 / 100 = 4 points a unit. The line
  // runs the full width and is centred at y = 200 / 2 = 100, as the last check expects.
  auto horizontal = [&] {
    device->SetColor(1);
    device->DrawLine(DrawPoint(0, 5), DrawPoint(100, 5), kContinuous, 1, true, 0, 0);
  };
  // Two pieces at the same x make extents of 0 x 80, so the width is zero even with more than one
  // shape in the view.
  auto vertical = [&] {
    device->SetColor(1);
    device->DrawLine(DrawPoint(3, 0), DrawPoint(3, 40), kContinuous, 1, true, 0, 0);
    device->DrawLine(DrawPoint(3, 40), DrawPoint(3, 80), kContinuous, 1, true, 0, 0);
  };
  // Capturing starts before the first view, so that an "Empty View" message from any of the three
  // is caught.
  testing::internal::CaptureStdout();
  ConvertView(*device, "Horizontal", 400, 200, horizontal);
  ConvertView(*device, "Vertical", 400, 200, vertical);
  // Without a page size the padded extents give the page.
  device->ResetViewState();
  // Written out instead of calling ConvertView, which would set an output size.
  device->DefineView(OdString("Unsized"), 3);
  horizontal();
  device->SaveViewSettings(OdString());
  EXPECT_EQ(device->FitAndOutputDrawing(true), 0);
  EXPECT_EQ(device->EndOutput(), 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("Empty View"), std::string::npos) << printed;

  std::string output;
  ASSERT_EQ(pdfcheck::run("/usr/bin/qpdf --qdf --object-streams=disable " + pdfcheck::shellQuote(folder + "/flat.pdf") +
                            " " + pdfcheck::shellQuote(folder + "/q.pdf"),
                          output),
            0)
    << output;
  const std::string plain = pdfcheck::readFile(folder + "/q.pdf");
  // One page for each of the three views: horizontal, vertical and the one without a size.
  EXPECT_EQ(Count(plain, "/Type /Page\n"), 3u) << plain.substr(0, 2000);
  EXPECT_EQ(Count(plain, "nan"), 0u);
  EXPECT_EQ(Count(plain, "inf"), 0u);
  // The horizontal line spans the page across its middle.
  EXPECT_NE(plain.find("0 100 m\n400 100 l"), std::string::npos) << plain;
}

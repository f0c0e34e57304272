/*
 * Runs the extents output device against a made-up model database and checks the JSON it writes. A
 * test usually opens a device on a temporary folder, puts a FakeModel into the shared
 * drawingDatabase, converts one or more views and destroys the device before reading the file
 * back. ConvertView keeps the call order of a view: reset, define, draw, set the frame, save the
 * settings, output, clear. The first output call on a device passes true and later ones pass
 * false. Console output is captured around the conversions, partly to keep it out of the test log
 * and partly to be checked itself.
 */
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <rapidjson/document.h>

#include "DRAWEXTENTS.h"
#include "TestDevice.h"
#include "TestFolder.h"

namespace {

// Only the origin and the entity list carry data. The two lookups return false and leave their
// output argument untouched, and there are no text styles. Entities are handed out as a copy in
// list order, which the tests rely on when they index the written lists.
class FakeModel : public DeviceDatabase
{
public:
  DevicePoint3 ucs;
  std::vector<DeviceEntity> entities;

  bool FindLayer(const OdString&, DeviceLayerState&) const override { return false; }
  bool ContinuousLineTypeName(OdString&) const override { return false; }
  DevicePoint3 UcsOrigin() const override { return ucs; }
  std::vector<DeviceTextStyle> TextStyles() const override { return {}; }
  std::vector<DeviceEntity> ModelSpaceEntities() const override { return entities; }
};

// The extents are the square around the circle: Circle(50, 25, 10) runs from 40,15 to 60,35. Tests
// also change the kind or the erased flag of the result to get other entities with a known box.
DeviceEntity Circle(double x, double y, double r)
{
  DeviceEntity e;
  e.kind = DeviceEntityKind::Circle;
  e.centre = {x, y, 0};
  e.radius = r;
  e.hasExtents = true;
  e.minimum = {x - r, y - r, 0};
  e.maximum = {x + r, y + r, 0};
  return e;
}

// Needs at least one vertex, because the box starts from vertices.front().
DeviceEntity Polyline(DeviceEntityKind kind, std::vector<DevicePoint3> vertices, bool closed)
{
  DeviceEntity e;
  e.kind = kind;
  e.vertices = vertices;
  e.closed = closed;
  e.hasExtents = true;
  // Starting at the first vertex instead of at zero keeps the origin out of the box: 10,10 and
  // 30,10 give 10,10 to 30,10.
  e.minimum = e.maximum = vertices.front();
  for (const DevicePoint3& p : vertices) {
    e.minimum = {std::min(e.minimum.x, p.x), std::min(e.minimum.y, p.y), 0};
    e.maximum = {std::max(e.maximum.x, p.x), std::max(e.maximum.y, p.y), 0};
  }
  return e;
}

// Drives the device through one view as the conversion driver does.
void ConvertView(DRAWEXTENTS& d, const wchar_t* name, double minX, double minY, double maxX, double maxY,
                 bool first)
{
  d.ResetViewState();
  d.DefineView(OdString(name), 1);
  d.DrawLine(DrawPoint(minX, minY), DrawPoint(maxX, maxY), Continuous(), 1, true, 0, 0);
  // The frame is given explicitly, so a test can pass a zero width or height and know the scale
  // that must follow from it.
  d.SetViewFrame(minX, minY, maxX, maxY);
  d.SaveViewSettings(OdString(name));
  EXPECT_EQ(0, d.FitAndOutputDrawing(first));
  d.ClearDrawing();
}

// The caller owns the device. The model is assigned to drawingDatabase after this call, so that
// the driver reset in here comes first.
std::unique_ptr<DRAWEXTENTS> OpenDevice(const TestFolder& folder, const char* name = "plan.dwg")
{
  ResetDriverState();
  auto d = std::make_unique<DRAWEXTENTS>();
  OdString output(folder.Path(name).c_str());
  // Rewrites the name in place, from plan.dwg to plan.extents, so it has to run before the name is
  // handed to the device.
  EXPECT_EQ(0, d->GetDefaultExtension(output));
  d->SetOutputFileName(output);
  EXPECT_EQ(0, d->BeginOutput());
  return d;
}

// The root must be an object, and text left over after it counts as a parse error, so a list
// closed twice fails here.
bool ValidJson(const std::string& text)
{
  rapidjson::Document doc;
  return !doc.Parse(text.c_str()).HasParseError() && doc.IsObject();
}

} // namespace

TEST(OutputExtents, HooksAndNames)
{
  ResetDriverState();
  DRAWEXTENTS d;
  OdString name(L"out/plan.dwg");
  EXPECT_EQ(0, d.GetDefaultExtension(name));
  EXPECT_TRUE(name == OdString(L"out/plan.extents"));
  EXPECT_TRUE(d.outputBaseName == OdString(L"out/plan"));
  EXPECT_EQ(1019, d.GetFormatCode());
  EXPECT_TRUE(d.SupportsEllipses());
  EXPECT_TRUE(d.MayAddColors());
  // This device gives strokes no width, whatever the lineweight.
  EXPECT_DOUBLE_EQ(0.0, d.LineWidthFromLineweight(1, true, 30));
  EXPECT_EQ(0, d.EndOutput());
  EXPECT_DOUBLE_EQ(0.01, d.minSegment);
  EXPECT_FALSE(d.GetGroupBlocks());
  EXPECT_EQ(2500, d.GetOutputWidth());
  d.SetHyperlink(OdString(L"u"), OdString(L"n"), 1);
  d.ClearHyperlink(); // keeps the stored link
  EXPECT_TRUE(d.hyperlinkUrl == OdString(L"u"));
  // Adds 0.99 and cuts towards zero: -5 becomes -4.01 and then -4, where rounding down would give
  // -5; 10.3 becomes 11.29 and then 11.
  EXPECT_EQ(-4, DRAWEXTENTS::RasterRound(-5.0));
  EXPECT_EQ(11, DRAWEXTENTS::RasterRound(10.3));

  // The folder does not exist, so opening fails; the failure is reported by the return value 1 and
  // two console lines.
  d.SetOutputFileName(OdString(L"/no/such/folder/plan.extents"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, d.BeginOutput());
  EXPECT_EQ("Output File Open Error\nFile May Be In Use By Another Program\n", testing::internal::GetCapturedStdout());
}

TEST(OutputExtents, ModelSpaceDocumentIsExact)
{
  TestFolder folder("extents_exact");
  auto model = std::make_shared<FakeModel>();
  model->entities = {Circle(50, 25, 10)};
  auto d = OpenDevice(folder);
  drawingDatabase = model;
  testing::internal::CaptureStdout();
  ConvertView(*d, L"ModelSpace", 0, 0, 100, 50, true);
  testing::internal::GetCapturedStdout();
  d.reset();
  // The raster box uses 25 pixels per unit on both axes, and y counts down from the top of 2500
  // rows. The left edge is 40 * 25 = 1000, the lower edge 2500 - 15 * 25 = 2125 and the upper edge
  // 2500 - 35 * 25 = 1625. The lower drawing edge therefore has the larger raster number.
  const std::string expected =
    "{\n"
    "\"Views\":\n"
    "  [ \n"
    "    { \n"
    "    \"View_Name\": \"ModelSpace\",\n"
    "    \"DWG_Min_Point\": {\n"
    "       \"x\": \"0\",\n"
    "       \"y\": \"0\"\n"
    "        },\n"
    "    \"DWG_Max_Point\": {\n"
    "       \"x\": \"100\",\n"
    "       \"y\": \"50\"\n"
    "        },\n"
    "    \"Raster_Width\": \"2500\",\n"
    "    \"Raster_Height\": \"2500\",\n"
    "    \"Scale_X\": \"25\",\n"
    "    \"Scale_Y\": \"50\",\n"
    "\"Texts\":\n"
    "  [ \n"
    "\n"
    "  ],\n"
    "\"Circles\":\n"
    "  [ \n"
    "    { \n"
    "    \"Center\": {\n"
    "            \"x\": 50,\n"
    "            \"y\": 25,\n"
    "            \"z\": 0\n"
    "            },\n"
    "    \"Radius\": \"10\",\n"
    "    \"Entity_Extents\": {\n"
    "        \"Minimum_Point\": {\n"
    "            \"x\": 40,\n"
    "            \"y\": 15,\n"
    "            \"z\": 0\n"
    "            },\n"
    "        \"Maximum_Point\": {\n"
    "            \"x\": 60,\n"
    "            \"y\": 35,\n"
    "            \"z\": 0\n"
    "            },\n"
    "        \"Min_Raster_X\": \"1000\",\n"
    "        \"Min_Raster_Y\": \"2125\",\n"
    "        \"Max_Raster_X\": \"1500\",\n"
    "        \"Max_Raster_Y\": \"1625\"\n"
    "        }\n"
    "    }\n"
    "  ],\n"
    "\"BlockInserts\":\n"
    "  [ \n"
    "\n"
    "  ],\n"
    "\"Polylines\":\n"
    "  [ \n"
    "\n"
    "  ] \n"
    "    } \n"
    "  ] \n"
    "} \n";
  EXPECT_EQ(expected, folder.Read("plan.extents"));
  EXPECT_TRUE(ValidJson(folder.Read("plan.extents")));
  EXPECT_FALSE(folder.Exists("plan_new.png")); // no check image beside the output
}

TEST(OutputExtents, UcsOffsetPolylinesTextsAndPaperViews)
{
  TestFolder folder("extents_lists");
  auto model = std::make_shared<FakeModel>();
  // The origin is subtracted from the written drawing coordinates, so a minimum of 0,0 reads
  // -10,-20. Raster values are taken from the coordinates before that shift.
  model->ucs = {10, 20, 0};
  DeviceEntity text;
  text.kind = DeviceEntityKind::MText;
  text.contents = OdString(L"{\\fArial|b0;Room \"101\"}");
  text.hasExtents = true;
  text.minimum = {0, 0, 0};
  text.maximum = {10, 10, 0};
  // The frame starts at x = 1 and the extents at x = 0, so the raster value shows which was used:
  // 1 * 25 = 25 against 0.
  text.boundingPoints = {{1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {1, 3, 0}};
  DeviceEntity insert = Circle(30, 30, 5);
  insert.kind = DeviceEntityKind::BlockReference;
  DeviceEntity erased = Circle(1, 1, 1);
  erased.erased = true;
  // The polylines cover a closed outline, a single vertex, a 3d kind and a 2d one whose end lies
  // at 10.3 pixels, where the two ways of rounding give different results.
  model->entities = {
    text,
    insert,
    erased,
    Polyline(DeviceEntityKind::Polyline, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true),
    Polyline(DeviceEntityKind::Polyline, {{5, 5, 0}}, false),
    Polyline(DeviceEntityKind::Polyline3d, {{0, 0, 0}, {10, 10, 0}}, false),
    Polyline(DeviceEntityKind::Polyline2d, {{0, 0, 0}, {10.3 / 25.0, 0, 0}}, false),
  };
  auto d = OpenDevice(folder);
  drawingDatabase = model;
  testing::internal::CaptureStdout();
  // The name is in capitals to show that model space is recognised regardless of case.
  ConvertView(*d, L"MODELSPACE", 0, 0, 100, 100, true);
  ConvertView(*d, L"Layout \"A\"", 0, 0, 297, 210, false);
  const std::string console = testing::internal::GetCapturedStdout();
  d.reset();
  const std::string json = folder.Read("plan.extents");
  ASSERT_TRUE(ValidJson(json)) << json;

  rapidjson::Document doc;
  doc.Parse(json.c_str());
  const auto& views = doc["Views"];
  ASSERT_EQ(2u, views.Size());
  const auto& model0 = views[0];
  EXPECT_STREQ("-10", model0["DWG_Min_Point"]["x"].GetString());
  EXPECT_STREQ("-20", model0["DWG_Min_Point"]["y"].GetString());
  ASSERT_EQ(1u, model0["Texts"].Size());
  EXPECT_STREQ("\\fArial|b0;Room \"101\"", model0["Texts"][0]["Contents"].GetString());
  // The raster box of an MText is the box of its text frame, not its extents.
  EXPECT_STREQ("25", model0["Texts"][0]["Entity_Extents"]["Min_Raster_X"].GetString());
  EXPECT_DOUBLE_EQ(-10, model0["Texts"][0]["Entity_Extents"]["Minimum_Point"]["x"].GetDouble());
  EXPECT_EQ(0u, model0["Circles"].Size()); // the erased circle is left out
  ASSERT_EQ(1u, model0["BlockInserts"].Size());
  const auto& polylines = model0["Polylines"];
  ASSERT_EQ(4u, polylines.Size());
  ASSERT_TRUE(polylines[0].HasMember("Raster_Vertices"));
  const auto& closed = polylines[0]["Raster_Vertices"];
  // Four vertices give five entries, as a closed outline repeats its first point at the end.
  ASSERT_EQ(5u, closed.Size());
  EXPECT_STREQ(closed[0]["x"].GetString(), closed[4]["x"].GetString());
  EXPECT_STREQ("250", closed[1]["x"].GetString());
  // A polyline with a single vertex and a 3d polyline stay in the list, but without raster
  // vertices.
  EXPECT_FALSE(polylines[1].HasMember("Raster_Vertices"));
  EXPECT_FALSE(polylines[2].HasMember("Raster_Vertices"));
  // Vertices round with 0.49, box edges with 0.99.
  EXPECT_STREQ("10", polylines[3]["Raster_Vertices"][1]["x"].GetString());
  EXPECT_STREQ("11", polylines[3]["Entity_Extents"]["Max_Raster_X"].GetString());
  // Each polyline's kind is named twice: by the walk before the entry and by
  // the reader of its vertices.
  auto countLines = [&](const std::string& line) {
    size_t n = 0;
    // The search goes on one character after the last hit, so two equal lines in a row can share
    // the newline between them. Matching whole lines keeps "2d Polyline" out of the count for
    // "Polyline".
    for (size_t at = console.find("\n" + line + "\n"); at != std::string::npos;
         at = console.find("\n" + line + "\n", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(4u, countLines("Polyline")) << console;
  EXPECT_EQ(2u, countLines("2d Polyline")) << console;
  EXPECT_EQ(2u, countLines("3d Polyline")) << console;

  const auto& paper = views[1];
  EXPECT_STREQ("Layout \"A\"", paper["View_Name"].GetString());
  EXPECT_STREQ("297", paper["DWG_Max_Point"]["x"].GetString()); // no offset outside model space
  EXPECT_FALSE(paper.HasMember("Texts"));

  bool ran = false;
  const std::string out = RunPython("import json,sys\nd=json.load(open(sys.argv[1]))\nprint(len(d['Views']))\n",
                                    folder.Path("plan.extents"), ran);
  // A second parser reads the file where Python could be run; otherwise this check is passed over.
  if (ran) {
    EXPECT_EQ("2\n", out);
  }
}

TEST(OutputExtents, DegenerateFramesGiveNoNaN)
{
  TestFolder folder("extents_degenerate");
  auto d = OpenDevice(folder);
  drawingDatabase = std::make_shared<FakeModel>();
  testing::internal::CaptureStdout();
  ConvertView(*d, L"ModelSpace", 5, 5, 5, 5, true);    // one point
  ConvertView(*d, L"Line", 0, 0, 100, 0, false);        // zero height
  d->ResetViewState();                                  // no frame at all
  d->DefineView(OdString(L"NoFrame"), 4);
  d->SaveViewSettings(OdString());
  d->FitAndOutputDrawing(false);
  d->ClearDrawing();
  testing::internal::GetCapturedStdout();
  d.reset();
  const std::string json = folder.Read("plan.extents");
  // The raw text is searched because many numbers are written as quoted strings, and a scale of
  // "nan" would still be valid JSON.
  EXPECT_EQ(std::string::npos, json.find("nan"));
  EXPECT_EQ(std::string::npos, json.find("inf"));
  ASSERT_TRUE(ValidJson(json));
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  EXPECT_STREQ("25", doc["Views"][1]["Scale_X"].GetString());
  // With no height to divide by, the scale of the width is used: 2500 / 100 = 25.
  EXPECT_STREQ("25", doc["Views"][1]["Scale_Y"].GetString());
  EXPECT_EQ(3u, doc["Views"].Size());
}

TEST(OutputExtents, ContentsEscapeTable)
{
  struct Case
  {
    const wchar_t* in;
    const char* out;
  };
  // A single backslash is doubled while a pair stays a pair. A real line break and the two
  // characters \n both become an escaped \P, and the outer braces are dropped.
  const std::vector<Case> cases = {
    {L"{\\fArial|b0;Room 101}", "\\\\fArial|b0;Room 101"},
    {L"A\nB", "A\\\\PB"},
    {L"A\\nB", "A\\\\PB"},
    {L"tab\there", "tab&#x9;here"},
    {L"say \"x\"", "say \\\"x\\\""},
    {L"", ""},
    {L"\\\\", "\\\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.out, DRAWEXTENTS::EscapeContents(OdString(c.in))) << OdString(c.in).toUtf8();
}

TEST(OutputExtents, CheckImageIsMarkedIntoACopy)
{
  TestFolder folder("extents_image");
  FreeImage_Initialise(FALSE);
  FIBITMAP* bmp = FreeImage_Allocate(100, 100, 24);
  // The image has to lie beside the output under the same base name before the view is converted.
  FreeImage_Save(FIF_PNG, bmp, folder.Path("plan.png").c_str(), 0);
  FreeImage_Unload(bmp);
  const std::string original = folder.Read("plan.png");

  auto model = std::make_shared<FakeModel>();
  model->entities = {Circle(50, 50, 10),
                     Polyline(DeviceEntityKind::Polyline, {{10, 10, 0}, {30, 10, 0}}, false)};
  auto d = OpenDevice(folder);
  // With 100 pixels for 100 units, one unit is one pixel, so drawing coordinates can be used as
  // pixel positions below.
  d->SetOutputSize(100, 100);
  drawingDatabase = model;
  testing::internal::CaptureStdout();
  ConvertView(*d, L"ModelSpace", 0, 0, 100, 100, true);
  testing::internal::GetCapturedStdout();
  d.reset();
  EXPECT_EQ(original, folder.Read("plan.png"));
  ASSERT_TRUE(folder.Exists("plan_new.png"));
  FreeImage_Initialise(FALSE);
  FIBITMAP* marked = FreeImage_Load(FIF_PNG, folder.Path("plan_new.png").c_str(), 0);
  ASSERT_NE(nullptr, marked);
  RGBQUAD c;
  // FreeImage counts rows from the bottom, as the drawing does; 40,40 is the lower left corner of
  // the circle's box.
  ASSERT_TRUE(FreeImage_GetPixelColor(marked, 40, 40, &c));
  EXPECT_EQ(50, c.rgbRed);
  EXPECT_EQ(200, c.rgbGreen);
  EXPECT_EQ(50, c.rgbBlue);
  ASSERT_TRUE(FreeImage_GetPixelColor(marked, 40, 41, &c)); // dotted: every second pixel
  EXPECT_EQ(0, c.rgbGreen);
  ASSERT_TRUE(FreeImage_GetPixelColor(marked, 10, 10, &c)); // polyline segment start
  EXPECT_EQ(255, c.rgbRed);
  FreeImage_Unload(marked);
  FreeImage_DeInitialise();
}

TEST(OutputExtents, CallWithoutViewsWritesAnEmptyViewsArray)
{
  TestFolder folder("extents_no_views");
  auto d = OpenDevice(folder);
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, d->OutputDrawing(true));
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, console.find("Set View"));
  // The device is still open, so its buffered text must be flushed before the file is read. The
  // closing brackets are already there at this point.
  d->GetStream()->flush();
  EXPECT_EQ("{\n\"Views\":\n  [ \n\n  ] \n} \n", folder.Read("plan.extents"));

  // A view converted afterwards joins the same array.
  drawingDatabase = std::make_shared<FakeModel>();
  testing::internal::CaptureStdout();
  ConvertView(*d, L"Layout1", 0, 0, 100, 50, false);
  testing::internal::GetCapturedStdout();
  d.reset();
  const std::string json = folder.Read("plan.extents");
  ASSERT_TRUE(ValidJson(json)) << json;
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_EQ(1u, doc["Views"].Size());
  EXPECT_STREQ("Layout1", doc["Views"][0]["View_Name"].GetString());
}

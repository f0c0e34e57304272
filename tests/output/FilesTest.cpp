/*
 * Checks what the output device does around its files: compressing a finished drawing, deriving
 * names and layer lists from strings, choosing the paper size, and keeping the tables of stroke
 * fonts and pages. The tests call the device and then read its members or the files in a
 * TestFolder. Gunzip unpacks with zlib directly, so the compressed content is judged independently
 * of the device.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <zlib.h>

#include "TestDevice.h"
#include "TestFolder.h"

namespace {

std::string Gunzip(const std::string& path)
{
  gzFile in = gzopen(path.c_str(), "rb");
  std::string text;
  if (in == nullptr)
    return text;
  char buffer[512];
  int n;
  // gzread returns 0 at the end and -1 on an error, so n is signed and both end the loop; inside
  // it n is positive and the cast cannot wrap.
  while ((n = gzread(in, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(n));
  gzclose(in);
  return text;
}

} // namespace

TEST(OutputFiles, GzipWritesCompleteFileOrNothing)
{
  TestFolder folder("gzip");
  std::string svg;
  // 100 lines of 24 characters each, newline included, make the 2400 bytes that the report and
  // FileSize must show.
  for (int i = 0; i < 100; ++i)
    svg += "<path d=\"M0,0L10,10\" />\n";
  const std::string source = folder.Write("plan.svg", svg);
  ResetDriverState();
  TestDevice d;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(d.gzipFile(OdString(source.c_str()), OdString((source + "z").c_str())));
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_EQ(svg, Gunzip(source + "z"));
  EXPECT_NE(std::string::npos, report.find("Read 2400 bytes, Wrote "));
  EXPECT_NE(std::string::npos, report.find("Compression factor"));
  EXPECT_FALSE(folder.Exists("plan.svgz.part"));
  // A target name within a few bytes of the longest a folder entry may have
  // is written too, and no private file of the compression stays behind.
  const std::string longTarget = folder.Path(std::string(250, 'n') + ".svgz");
  // 250 + 5 = 255 characters, the usual limit for a name on Linux file systems, so a temporary
  // name made by lengthening the target's would not fit.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(d.gzipFile(OdString(source.c_str()), OdString(longTarget.c_str())));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(svg, Gunzip(longTarget));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
    EXPECT_NE(entry.path().filename().string().rfind(".vt2020-", 0), 0u) << entry.path();

  // A missing source or an unwritable target: false, nothing written, the
  // source kept for the caller.
  EXPECT_FALSE(d.gzipFile(OdString(folder.Path("absent.svg").c_str()), OdString(folder.Path("absent.svgz").c_str())));
  EXPECT_FALSE(folder.Exists("absent.svgz"));
  EXPECT_FALSE(d.gzipFile(OdString(source.c_str()), OdString(folder.Path("no/such/dir/x.svgz").c_str())));
  // Source and target are the same file: this must be refused before the target is opened for
  // writing, which would truncate the source.
  EXPECT_FALSE(d.gzipFile(OdString(source.c_str()), OdString(source.c_str())));
  EXPECT_EQ(svg, folder.Read("plan.svg"));

  // An empty source still counts as success, and the factor must come out as 0.00% although there
  // are no bytes read to divide by.
  const std::string empty = folder.Write("empty.svg", "");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(d.gzipFile(OdString(empty.c_str()), OdString((empty + "z").c_str())));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Compression factor 0.00%"));
  EXPECT_EQ(0, TRANS_BASE2::FileSize(folder.Path("absent.svg")));
  EXPECT_EQ(2400, TRANS_BASE2::FileSize(source));
}

TEST(OutputFiles, NamesAndLayerLists)
{
  ResetDriverState();
  TestDevice d;
  // The first file name also sets the base name, less its last extension; a later one leaves the
  // base name alone.
  d.SetOutputFileName(OdString(L"plan.main.svg"));
  EXPECT_TRUE(d.outputBaseName == OdString(L"plan.main"));
  d.SetOutputFileName(OdString(L"other.svg"));
  EXPECT_TRUE(d.outputBaseName == OdString(L"plan.main"));
  EXPECT_TRUE(d.GetOutputFileName() == OdString(L"other.svg"));

  struct BaseCase
  {
    const wchar_t* in;
    const wchar_t* out;
  };
  // A dot counts only behind the last slash or backslash: a.b.c loses .c, while the dot in
  // out.v2/plan belongs to a folder and stays.
  const std::vector<BaseCase> bases = {
    {L"out/plan.dwg", L"out/plan"}, {L"out.v2/plan", L"out.v2/plan"}, {L"C:\\a.b\\plan", L"C:\\a.b\\plan"},
    {L"plan", L"plan"}, {L"a.b.c", L"a.b"}};
  for (const BaseCase& c : bases) {
    // A copy that can be changed, since SetOutputBaseName shortens the caller's string as well as
    // the member.
    OdString name(c.in);
    d.SetOutputBaseName(name);
    EXPECT_TRUE(name == OdString(c.out)) << name.toUtf8();
    EXPECT_TRUE(d.outputBaseName == OdString(c.out));
  }

  d.SetRoomLayers(OdString(L"A;b"));
  d.SetRoomLayers(OdString(L"c"));
  EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), d.roomLayers);
  d.SetLayersOnList(OdString(L"Only"));
  d.SetLayersOffList(OdString(L"Skip"));
  d.SetPartialOnList(OdString(L"Shown"));
  d.SetPartialOffList(OdString(L"Hidden"));
  EXPECT_EQ(std::vector<std::string>{"Only"}, d.onlyLayers);
  EXPECT_EQ(std::vector<std::string>{"Skip"}, d.skipLayers);
  EXPECT_EQ(std::vector<std::string>{"Shown"}, d.visibleLayers);
  EXPECT_EQ(std::vector<std::string>{"Hidden"}, d.hiddenLayers);
  // Empty lists and stray separators add no empty layer name: an "only" list holding
  // "" would hide every layer of the drawing.
  d.SetLayersOnList(OdString(L""));
  d.SetLayersOnList(OdString(L";Second;"));
  d.SetLayersOffList(OdString(L""));
  EXPECT_EQ((std::vector<std::string>{"Only", "Second"}), d.onlyLayers);
  EXPECT_EQ(std::vector<std::string>{"Skip"}, d.skipLayers);
  d.SetTextLayers(OdString(L"RoomText"));
  EXPECT_TRUE(d.IsTextLayer(OdString(L"ROOMTEXT")));
  EXPECT_FALSE(d.IsTextLayer(OdString(L"Rooms")));
}

TEST(OutputFiles, PaperSizes)
{
  struct Case
  {
    int code, format, orientation;
    bool known;
    double w, h;
  };
  // Code 10 in format 1007 is its size in format 1016 times 72 / 25.4: 210 gives
  // 595.2755905511812. Orientation 1 swaps width and height; codes 0 and 19 are unknown and must
  // leave both values at -1.
  const std::vector<Case> cases = {
    {10, 1007, 0, true, 595.2755905511812, 841.8897637795276},
    {10, 1007, 1, true, 841.8897637795276, 595.2755905511812},
    {10, 1016, 0, true, 210, 297},
    {1, 1007, 0, true, 612, 792},
    {18, 1016, 1, true, 14, 8.5},
    {0, 1007, 0, false, -1, -1},
    {19, 1007, 0, false, -1, -1},
  };
  for (const Case& c : cases) {
    double w = -1, h = -1;
    EXPECT_EQ(c.known, TRANS_BASE2::PaperSizeFromCode(c.code, c.format, c.orientation, w, h)) << c.code;
    EXPECT_NEAR(c.w, w, 1e-9) << c.code;
    EXPECT_NEAR(c.h, h, 1e-9) << c.code;
  }
  auto d = MakeDevice();
  d->SetPaperSizeCode(10);
  // The extents of this line, 10 wide and 50 high, decide the orientation while none is set; the
  // explicit orientation further down wins over them.
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 50), Continuous(), 1, true, 0, 0);
  double w = 0, h = 0;
  ASSERT_TRUE(d->GetPaperSize(w, h)); // higher than wide: portrait
  EXPECT_DOUBLE_EQ(210, w);
  d->SetPaperOrientation(1);
  d->GetPaperSize(w, h);
  EXPECT_DOUBLE_EQ(297, w);
}

TEST(OutputFiles, StrokeFontsAndPages)
{
  ResetDriverState();
  TestDevice d;
  d.strokeFonts = {OdString(L"txt.shx"), OdString(L"simplex")};
  // The asked name is trimmed, cut to the part behind the last separator and compared without
  // case; its extension counts, so txt does not match txt.shx.
  EXPECT_TRUE(d.IsStrokeFont(OdString(L"  C:\\fonts\\TXT.SHX ")));
  EXPECT_TRUE(d.IsStrokeFont(OdString(L"/usr/share/simplex")));
  EXPECT_FALSE(d.IsStrokeFont(OdString(L"txt")));
  EXPECT_FALSE(d.IsStrokeFont(OdString(L"  ")));

  // AddPage returns the number of pages so far, while the lookups take and return an index from 0,
  // so page 1 is index 0.
  EXPECT_EQ(1, d.AddPage(OdString(L"Layout1"), OdString(L"out/plan_Layout1.svg")));
  EXPECT_EQ(2, d.AddPage(OdString(L"B\u00FCro"), OdString(L"C:\\out\\a.svg")));
  EXPECT_EQ(3, d.AddPage(OdString(L"x"), OdString(L"ab")));
  EXPECT_TRUE(d.GetPageFile(0) == OdString(L"plan_Layout1.svg"));
  EXPECT_TRUE(d.GetPageFile(1) == OdString(L"a.svg"));
  EXPECT_TRUE(d.GetPageFile(2) == OdString(L"ab"));
  EXPECT_TRUE(d.GetPageName(3).isEmpty());
  EXPECT_TRUE(d.GetPageName(-1).isEmpty());
  EXPECT_EQ(1, d.FindPageByName(OdString(L"b\\u00fcRO")));
  EXPECT_EQ(0, d.FindPageByName(OdString(L"LAYOUT1")));
  EXPECT_EQ(-1, d.FindPageByName(OdString(L"Layout2")));
  d.AddPage(OdString(L"P"), OdString(L"PLAN.SVG"));
  // The lookup changes path to its bare file name, in the caller's spelling and not in that of the
  // page found.
  OdString path(L"out/plan.svg");
  EXPECT_EQ(3, d.FindPageByFile(path));
  EXPECT_TRUE(path == OdString(L"plan.svg"));

  EXPECT_FALSE(d.geoOriginSet);
  d.WritePageSize(0, 0, 1, 5, 6, 7, 8);
  EXPECT_TRUE(d.geoOriginSet);
  EXPECT_DOUBLE_EQ(6, d.geoOriginY);
  d.SetGeoLocation(1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(d.HasGeoLocation());
  d.ResetViewState();
  EXPECT_FALSE(d.HasGeoLocation());
  d.SetHiddenText(OdString(L"DRAFT"));
  EXPECT_TRUE(d.HasHiddenText());
  d.SetOutputWidth(300);
  EXPECT_EQ(300, d.GetOutputWidth());
  EXPECT_TRUE(d.outputSizeSet);
}

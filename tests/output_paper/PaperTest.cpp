// The sheet a drawing size names decides the output size; the walk's
// drawing extents, page number and per-view housekeeping on the device.
#include "../output/TestDevice.h"

#include <cmath>

namespace
{
const DrawPath& FirstPath(const TestDevice& d)
{
  return d.views.front().layers.front().paths.front();
}

TEST(OutputPaper, SheetSizesFitTheOutput)
{
  const double pt = 72 / 25.4;  // points to the millimetre
  struct Case
  {
    const char* what;
    int format, code, mode, orientation;
    double extentW, extentH;  // the view's drawing extents; 0 when none were given
    double w, h;
    double expectW, expectH;
  } cases[] = {
      {"no sheet", 1016, 0, 0, 0, 0, 0, 800, 600, 800, 600},
      {"unknown sheet", 1016, 26, 1, 0, 0, 0, 800, 600, 800, 600},
      {"letter portrait keeps the long side", 1016, 1, 0, 0, 0, 0, 1100, 500, 1100 * 8.5 / 11, 1100},
      {"letter landscape", 1016, 1, 0, 1, 0, 0, 500, 1100, 1100, 1100 * 8.5 / 11},
      // Orientation -1: the drawing's extents turn the sheet, whatever shape
      // was requested.
      {"A4 of a wide drawing", 1016, 10, 1, -1, 30, 10, 1000, 2970, 2970, 2100},
      {"A4 of a tall drawing", 1016, 10, 1, -1, 10, 30, 2970, 1000, 2100, 2970},
      {"A4 of a square drawing is landscape", 1016, 10, 1, -1, 10, 10, 1000, 2970, 2970, 2100},
      {"A4 in points", 1016, 10, 2, 0, 0, 0, 5, 5, 210 * pt, 297 * pt},
      {"ANSI D in points, landscape", 1016, 4, 2, 1, 0, 0, 5, 5, 34 * 72, 22 * 72},
      // Under DIN the American sheets are the DIN sheets of their rank.
      {"letter under DIN is A4", 1016, 1, 1, 0, 0, 0, 1100, 500, 1100 * 210.0 / 297, 1100},
      {"ANSI E under DIN is A0", 1016, 5, 1, 0, 0, 0, 1189, 5, 841, 1189},
      {"architectural B under DIN is A3", 1016, 13, 1, 1, 0, 0, 420, 5, 420, 297},
      {"legal has no DIN sheet of its rank", 1016, 18, 1, 0, 0, 0, 1400, 5, 850, 1400},
      {"A4 stays A4 under ANSI", 1016, 10, 0, 0, 0, 0, 2970, 5, 2100, 2970},
      {"letter in points keeps its sheet", 1016, 1, 2, 0, 0, 0, 5, 5, 8.5 * 72, 11 * 72},
      // A PDF page is the sheet in points under every standard.
      {"PDF letter", 1007, 1, 0, 0, 0, 0, 2500, 2500, 8.5 * 72, 11 * 72},
      {"PDF A4 of a wide drawing", 1007, 10, 1, -1, 30, 10, 1000, 2970, 297 * pt, 210 * pt},
      {"PDF letter under DIN is A4", 1007, 1, 1, 1, 0, 0, 2500, 2500, 297 * pt, 210 * pt},
      {"PDF A3 in points", 1007, 9, 2, 0, 0, 0, 5, 5, 297 * pt, 420 * pt},
      {"PDF without a sheet", 1007, 0, 0, 0, 0, 0, 2500, 1250, 2500, 1250},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto d = MakeDevice();
    d->formatCode = c.format;
    d->SetPaperSizeCode(c.code);
    d->SetPaperMode(c.mode);
    d->SetPaperOrientation(c.orientation);
    if (c.extentW > 0)
      d->SetDrawingExtents(100, 200, 100 + c.extentW, 200 + c.extentH);
    double w = c.w, h = c.h;
    d->FixPaperSize(w, h);
    EXPECT_NEAR(w, c.expectW, 1e-9);
    EXPECT_NEAR(h, c.expectH, 1e-9);
  }
  // Sizes that cannot be fitted are left for the caller's own checks.
  auto d = MakeDevice();
  d->SetPaperSizeCode(10);
  for (double bad : {0.0, -5.0, double(NAN), double(INFINITY)})
  {
    double w = bad, h = 100;
    d->FixPaperSize(w, h);
    EXPECT_TRUE(std::isnan(bad) ? std::isnan(w) : w == bad);
    EXPECT_EQ(h, 100);
  }
}

TEST(OutputPaper, DrawingExtentsAndPageNumberAreKept)
{
  auto d = MakeDevice();
  double a = 0, b = 0, c = 0, e = 0;
  EXPECT_FALSE(d->GetDrawingExtents(a, b, c, e));
  d->SetDrawingExtents(-1, 2, 30, 40);
  ASSERT_TRUE(d->GetDrawingExtents(a, b, c, e));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 30);
  EXPECT_EQ(e, 40);
  EXPECT_EQ(d->GetCurrentPage(), 0);
  d->SetCurrentPage(3);
  EXPECT_EQ(d->GetCurrentPage(), 3);
}

// The page origin belongs to the view that set it: the next view starts
// without one, as it starts without a geolocation.
TEST(OutputPaper, EachViewStartsWithoutThePageOriginOfTheOneBefore)
{
  auto d = MakeDevice();
  d->WritePageSize(0, 0, 1, 5, 6, 7, 8);
  d->SetGeoLocation(1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 1, 0);
  ASSERT_TRUE(d->geoOriginSet);
  EXPECT_EQ(d->geoOriginX, 5);
  EXPECT_EQ(d->geoOriginY, 6);
  d->ResetViewState();
  EXPECT_FALSE(d->geoOriginSet);
  EXPECT_FALSE(d->geoLocationSet);
  d->WritePageSize(0, 0, 1, -3, 4, 0, 9);
  EXPECT_TRUE(d->geoOriginSet);
  EXPECT_EQ(d->geoOriginX, -3);
  EXPECT_EQ(d->geoOriginY, 4);
}

TEST(OutputPaper, PendingPointsAreCountedKeptOrDropped)
{
  auto d = MakeDevice();
  d->AddPoint(1, 2);
  d->AddPoint(3, 4);
  EXPECT_EQ(d->CheckExistingPoints(OdString(), 1.0, 0.0, true, false), 2);
  EXPECT_EQ(d->CheckExistingPoints(OdString(L"No such view"), 1.0, 0.0, true, false), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(d->CheckExistingPoints(OdString(), 1.0, 0.0, false, true), 2);
  const std::string listed = testing::internal::GetCapturedStdout();
  EXPECT_NE(listed.find("Point: 3, 4"), std::string::npos) << listed;
  EXPECT_EQ(d->CheckExistingPoints(OdString(), 1.0, 0.0, true, false), 0);
}

TEST(OutputPaper, GarbageCollectionKeepsWhatIsDrawn)
{
  auto d = MakeDevice();
  for (int i = 0; i < 5; ++i)
    d->DrawLine(DrawPoint(i, 0), DrawPoint(i, 10), Continuous(), 1, true, 0, 0);
  d->DrawPolyline({DrawPoint(0, 0), DrawPoint(5, 5), DrawPoint(9, 1)}, false, 0, Continuous(), true, 1, 0, 0);
  d->CollectGarbage();   // not fitted yet: left as it grows
  ASSERT_EQ(0, d->FitAndOutputDrawing(true));
  const DrawPath before = FirstPath(*d);
  d->CollectGarbage();
  const DrawPath& after = FirstPath(*d);
  EXPECT_EQ(after.lines.capacity(), after.lines.size());
  ASSERT_EQ(after.lines.size(), before.lines.size());
  for (size_t i = 0; i < after.lines.size(); ++i)
  {
    EXPECT_EQ(after.lines[i].start.x, before.lines[i].start.x);
    EXPECT_EQ(after.lines[i].end.y, before.lines[i].end.y);
  }
  ASSERT_EQ(after.polylines.size(), 1u);
  EXPECT_EQ(after.polylines[0].points.size(), before.polylines[0].points.size());
}
} // namespace

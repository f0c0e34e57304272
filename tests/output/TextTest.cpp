#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "TestDevice.h"
#include "TestFolder.h"

namespace {

TextDescription Text(const wchar_t* text, double height = 2.0)
{
  TextDescription d;
  d.text = OdString(text);
  d.height = height;
  d.fontName = "Arial";
  d.fontStyle = "Arial";
  return d;
}

const DrawPath& FirstPath(const TestDevice& d)
{
  return d.views.front().layers.front().paths.front();
}

size_t TextCount(const TestDevice& d)
{
  size_t n = 0;
  if (d.views.front().layers.empty())
    return 0;
  for (const DrawFont& f : FirstPath(d).fonts)
    n += f.texts.size();
  return n;
}

} // namespace

TEST(OutputText, ReferenceLinksEmptyTextsAndLowTextsAreDropped)
{
  auto d = MakeDevice();
  d->AddText(Text(L"XREF C:\\plans\\a.dwg"));
  d->AddText(Text(L""));
  EXPECT_EQ(0u, TextCount(*d));
  d->AddText(Text(L"see a.dwg"));
  d->AddText(Text(L"xref"));
  EXPECT_EQ(2u, TextCount(*d));
  d->SetMinTextHeight(1.5);
  d->AddText(Text(L"low", 1.0));
  d->AddText(Text(L"exact", 1.5));
  EXPECT_EQ(3u, TextCount(*d));
}

// Plain ASCII texts are judged without a conversion to UTF-8; every other
// text through it. Both ways must give the same answer.
TEST(OutputText, ReferenceLinksAreFoundInEveryKindOfText)
{
  const struct
  {
    std::wstring text;
    bool dropped;
  } cases[] = {
    {L"XrEf plan.DWG", true},
    {L"xref.dwg", true},          // the name may follow the word at once
    {L"xre.dwg", false},
    {L"xref a.dw", false},
    {L"xref a.dwgx", true},       // anywhere after the word
    {L" xref a.dwg", false},      // only at the start
    {L"xref \u00e9t\u00e9.dwg", true},
    {L"x\u00e9ref a.dwg", false},
    {L"xref \u00e9t\u00e9.dw", false},
    {std::wstring(L"xref a") + L'\0' + L".dwg", false}, // the text ends at a zero
  };
  for (const auto& c : cases)
  {
    auto d = MakeDevice();
    d->AddText(Text(c.text.c_str()));
    EXPECT_EQ(c.dropped ? 0u : 1u, TextCount(*d)) << std::string(c.text.begin(), c.text.end());
  }
}

// The width estimate counts the points of the text's UTF-8: a code that is
// no character keeps its low byte there, and a low byte of '.' is a point.
// Narrow letters keep the count estimate the longer one.
TEST(OutputText, WidthEstimateCountsPointsOfEveryKindOfText)
{
  const double expected = 0.6 * 0.67 * 2 * 9; // ten characters, two points
  for (const std::wstring& text : {std::wstring(L"iiiiiiii.."), std::wstring(L"iiiiiii\u00e9.."),
                                   std::wstring(L"iiiiiiii") + wchar_t(-210) + L"."})
  {
    auto d = MakeDevice();
    d->AddText(Text(text.c_str(), 2.0));
    ASSERT_EQ(1u, TextCount(*d));
    EXPECT_NEAR(expected, d->viewExtents.maxX, 1e-9);
  }
}

TEST(OutputText, FontsAreSharedBySizeAndTxtUsesTheDefault)
{
  auto d = MakeDevice();
  d->SetDefaultFont(OdAnsiString("Liberation Sans"));
  d->AddText(Text(L"one"));
  d->AddText(Text(L"two"));
  TextDescription bigger = Text(L"three", 3.0);
  d->AddText(bigger);
  TextDescription txt = Text(L"four");
  txt.fontName = "TXT";
  d->AddText(txt);
  TextDescription none = Text(L"five");
  none.fontName.clear();
  d->AddText(none);
  const auto& fonts = FirstPath(*d).fonts;
  ASSERT_EQ(3u, fonts.size());
  auto f = fonts.begin();
  EXPECT_EQ("Arial", f->name);
  EXPECT_EQ(2u, f->texts.size());
  ++f;
  EXPECT_DOUBLE_EQ(3.0, f->size);
  ++f;
  EXPECT_EQ("Liberation Sans", f->name);
  EXPECT_EQ(2u, f->texts.size());

  // The font map is looked up with the lower-cased name.
  d->fontMap[OdString(L"romans")] = FontMapEntry{OdString(L"  DejaVu Sans "), 1, 1};
  TextDescription mapped = Text(L"six");
  mapped.fontName = "ROMANS";
  d->AddText(mapped);
  EXPECT_EQ("DejaVu Sans", FirstPath(*d).fonts.back().name);
}

TEST(OutputText, CodesOfTheDrawingAreRewritten)
{
  struct Case
  {
    const wchar_t* in;
    const wchar_t* out;
  };
  const std::vector<Case> cases = {
    {L"A\\U+00E9B", L"A\\u00E9B"},     {L"C:\\temp", L"C:\\\\temp"},   {L"\\'quoted\\'", L"'quoted'"},
    {L"plan%2Edwg", L"plan.dwg"},       {L"Brand\\M+19900", L"Brand\\u2122"}, {L"it''s", L"it\"s"},
    {L"\\(x\\)", L"(x)"},
  };
  for (const Case& c : cases) {
    auto d = MakeDevice();
    d->AddText(Text(c.in));
    ASSERT_EQ(1u, TextCount(*d));
    EXPECT_TRUE(FirstPath(*d).fonts.front().texts.front().text == OdString(c.out))
      << FirstPath(*d).fonts.front().texts.front().text.toUtf8();
  }
}

TEST(OutputText, RecordCarriesDescriptionAndExtentsEstimate)
{
  auto d = MakeDevice();
  d->SetAttributeTag(OdString(L"ROOM"), true);
  d->SetEntityHandle(std::string("3C"));
  TextDescription t = Text(L"0123456789", 2.0);
  t.marker = true;
  t.decoration = 1;
  d->AddText(t);
  const DrawText& rec = FirstPath(*d).fonts.front().texts.front();
  EXPECT_TRUE(rec.tag == OdString(L"ROOM"));
  EXPECT_TRUE(rec.hidden);
  EXPECT_TRUE(rec.marker);
  EXPECT_EQ(1, rec.decoration);
  EXPECT_EQ("3C", rec.handle);
  // Ten digits of 0.556 of the size each, as a sans-serif face draws them:
  // longer than the count estimate (8.04).
  EXPECT_NEAR(11.12, d->viewExtents.maxX, 1e-9);
  EXPECT_NEAR(0.96, d->viewExtents.maxY, 1e-9);

  auto dots = MakeDevice();
  dots->AddText(Text(L"01234567..", 2.0));
  EXPECT_NEAR(2 * (8 * 0.556 + 2 * 0.278), dots->viewExtents.maxX, 1e-9);

  auto node = MakeDevice();
  node->SetLayerName(OdString(L"NODE_X1"));
  node->SetAttributes();
  node->AddText(Text(L"ignored"));
  EXPECT_TRUE(node->views.front().layers.empty());
}

// A line of wide letters reaches as far as a sans-serif face draws it (W is
// 0.944 of the size), whichever way the text is turned (counter-clockwise
// degrees); only the first paragraph counts, and the box of a turned text
// holds all four of its corners.
TEST(OutputText, ExtentsTakeTheDrawnLineOfWideLettersInEveryTurn)
{
  const double run = 4 * 0.944, up = 0.6 * 0.8;
  const struct
  {
    const wchar_t* text;
    double rotation, minX, minY, maxX, maxY;
  } cases[] = {
      {L"WWWW", 0.0, 0.0, 0.0, run, up},
      {L"WWWW\\PWWWWWWWW", 0.0, 0.0, 0.0, run, up},
      {L"WWWW", 90.0, -up, 0.0, 0.0, run},
      {L"WWWW", 180.0, -run, -up, 0.0, 0.0},
      {L"WWWW", 270.0, 0.0, -run, up, 0.0},
  };
  for (const auto& c : cases)
  {
    auto d = MakeDevice();
    TextDescription t = Text(c.text, 1.0);
    t.rotation = c.rotation;
    d->AddText(t);
    ASSERT_EQ(1u, TextCount(*d));
    // Degrees turn into radians by the device's five-digit factor.
    const std::string label = std::to_string(c.rotation);
    EXPECT_NEAR(c.minX, d->viewExtents.minX, 1e-3) << label;
    EXPECT_NEAR(c.minY, d->viewExtents.minY, 1e-3) << label;
    EXPECT_NEAR(c.maxX, d->viewExtents.maxX, 1e-3) << label;
    EXPECT_NEAR(c.maxY, d->viewExtents.maxY, 1e-3) << label;
  }
}

TEST(OutputText, RoomLabelsAreScaledAndKept)
{
  auto d = MakeDevice();
  d->coordinateFactor = 2.0;
  DrawRoomLabel label;
  label.text = OdString(L"101");
  label.point = DrawPoint(1, 2);
  label.secondPoint = DrawPoint(1, 2);
  d->AddRoomLabel(label);
  ASSERT_EQ(1u, roomLabels.size());
  EXPECT_DOUBLE_EQ(4, roomLabels.front().point.y);
  EXPECT_DOUBLE_EQ(2, roomLabels.front().secondPoint.x);
}

namespace {

std::string WritePng(const TestFolder& folder, const std::string& name, int w, int h)
{
  FreeImage_Initialise(FALSE);
  FIBITMAP* bmp = FreeImage_Allocate(w, h, 24);
  RGBQUAD red{0, 0, 255, 0};
  FreeImage_SetPixelColor(bmp, 0, 0, &red); // bottom row of the stored image
  const std::string path = folder.Path(name);
  FreeImage_Save(FIF_PNG, bmp, path.c_str(), 0);
  FreeImage_Unload(bmp);
  FreeImage_DeInitialise();
  return path;
}

} // namespace

TEST(OutputImages, UpsideDownImageIsFlippedIntoANewFileOnly)
{
  TestFolder folder("images");
  const std::string source = WritePng(folder, "drawing_logo.png", 4, 2);
  const std::string before = folder.Read("drawing_logo.png");
  std::string flipped;
  {
    auto d = MakeDevice();
    d->SetOutputFileName(OdString(folder.Path("plan.svg").c_str()));
    d->AddImage(source, 100, 50, {}, 0, 0, 10, 10, 0, 0.0);
    const DrawImage& image = FirstPath(*d).images.front();
    EXPECT_DOUBLE_EQ(0, image.corner1.y);
    EXPECT_DOUBLE_EQ(10, image.corner2.y);
    EXPECT_DOUBLE_EQ(0.1, image.scale);
    EXPECT_NE(source, image.file);
    EXPECT_TRUE(image.flag);
    flipped = image.file;
    EXPECT_EQ(0u, flipped.find(folder.Folder())); // inside the output folder
    EXPECT_TRUE(folder.Exists(flipped.substr(folder.Folder().size())));
    // An unclipped image widens only the extents of everything.
    EXPECT_TRUE(d->viewExtents.IsEmpty());
    EXPECT_DOUBLE_EQ(10, d->allExtents.maxY);
    d->AddImage(source, 100, 50, {DrawPoint(1, 1), DrawPoint(2, 2)}, 0, 0, 0, 10, 10, 0.0);
    EXPECT_DOUBLE_EQ(2, d->viewExtents.maxX);
    EXPECT_EQ(2, FirstPath(*d).images.back().ClipCount());
    EXPECT_EQ(source, FirstPath(*d).images.back().file);
  }
  EXPECT_EQ(before, folder.Read("drawing_logo.png")); // the drawing's image untouched
  EXPECT_TRUE(folder.Exists("drawing_logo.png"));
  EXPECT_FALSE(std::filesystem::exists(flipped)); // the run's copy is removed
}

// A bucket with texts in many heights and names: every text joins the first
// font of its name and height, as a walk over the bucket's fonts finds it,
// however the heights alternate.
TEST(OutputText, ManyFontsInOneBucketEachTextFindsItsOwn)
{
  auto d = MakeDevice();
  const char* names[] = {"Arial", "DejaVu Sans"};
  const int kHeights = 40;
  std::uint32_t state = 1;
  std::map<std::pair<std::string, double>, size_t> want;
  for (int i = 0; i < 2000; ++i)
  {
    state = state * 1664525u + 1013904223u;
    TextDescription t = Text(L"T", 1.0 + double((state >> 8) % kHeights) * 0.25);
    t.fontName = names[(state >> 20) & 1];
    d->AddText(t);
    ++want[{t.fontName, t.height}];
  }
  const std::list<DrawFont>& fonts = FirstPath(*d).fonts;
  EXPECT_EQ(want.size(), fonts.size());
  std::map<std::pair<std::string, double>, size_t> got;
  for (const DrawFont& f : fonts)
  {
    EXPECT_EQ(0u, got.count({f.name, f.size})) << f.name << " " << f.size << " twice";
    got[{f.name, f.size}] = f.texts.size();
  }
  EXPECT_EQ(want, got);

  // A copied bucket finds fonts in its own list, never in the one copied.
  DrawPath copy = FirstPath(*d);
  for (int i = 0; i < 2; ++i)
  {
    DrawFont* found = copy.fontIndex.Find(copy.fonts, "Arial", 1.0 + 0.25 * 7);
    ASSERT_NE(nullptr, found);
    bool inCopy = false;
    for (DrawFont& f : copy.fonts)
      inCopy = inCopy || &f == found;
    EXPECT_TRUE(inCopy);
    EXPECT_EQ("Arial", found->name);
  }
  EXPECT_EQ(nullptr, copy.fontIndex.Find(copy.fonts, "Arial", 99.0));
  // Emptied and filled again, the bucket does not follow pointers to fonts gone.
  copy.Clear();
  EXPECT_EQ(nullptr, copy.fontIndex.Find(copy.fonts, "Arial", 1.25));
  for (int i = 0; i < 20; ++i)
  {
    copy.fonts.emplace_back();
    copy.fonts.back().name = "Arial";
    copy.fonts.back().size = double(i);
  }
  DrawFont* again = copy.fontIndex.Find(copy.fonts, "Arial", 19.0);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(&copy.fonts.back(), again);
  // A zero size and a negative zero are one size, as a walk compares them.
  copy.fonts.front().size = -0.0;
  copy.fontIndex.Reset();
  EXPECT_EQ(&copy.fonts.front(), copy.fontIndex.Find(copy.fonts, "Arial", 0.0));
}

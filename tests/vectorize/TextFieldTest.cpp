// Text fields, stroke switches for big fonts and percent placement.
#include <ctime>

#include "TextFields.h"
#include "Variables.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
// Gives today's local date in a strftime format. strftime returns the number of characters
// written, which sets the string's length.
std::string Today(const char* format)
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[80];
  return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &local));
}
} // namespace

TEST(TextFields, FieldsAndTheirValues)
{
  // The list of variables is global and can override built-in fields, as sysdate does further
  // down, so it has to be empty here.
  variableList.clear();
  EXPECT_EQ("X", textFieldName("$$$X$$$"));
  // A name may be closed by "%%%" as well as by "$$$". With nothing between the marks, or with no
  // closing mark, the name is empty.
  EXPECT_EQ("name", textFieldName("$$$name%%%"));
  EXPECT_EQ("", textFieldName("$$$$$$"));
  EXPECT_EQ("", textFieldName("$$$name"));

  struct Case
  {
    const char* text;
    bool multiLine;
    bool replaced;
    std::string out;
  };
  const std::string prefix = "This drawing is originated from drawing ";
  // Field names match in any case. The drawing's name comes bare for multi-line text; single-line
  // text gets the prefix in front and the dot written as %2E.
  const Case cases[] = {
    {"$$$USERNAME$$$", false, true, "Lumvero"},
    {"$$$dwgspec$$$", true, true, "A-101.dwg"},
    {"%%%DWGSPEC$$$", false, true, prefix + "A-101%2Edwg"},
    {"$$$unknown$$$", false, false, ""},
    {"$$$sysdate$$$", false, true, Today("%d-%b-%Y")},
    {"plain text", false, false, ""},
  };
  for (const Case& c : cases)
  {
    std::string out;
    EXPECT_EQ(c.replaced, substituteTextField(c.text, c.multiLine, "C:/plans/A-101.dwg", c.multiLine ? "" : prefix, out)) << c.text;
    // The text is compared where a substitution took place; for unknown fields and plain text the
    // result value alone counts.
    if (c.replaced)
      EXPECT_EQ(c.out, out) << c.text;
  }

  // The input's name as the shared path split gives it: the backslash of a
  // "\U+" escape is no folder separator, a name without extension is whole.
  struct NameCase
  {
    const char* input;
    bool multiLine;
    std::string out;
  };
  // The input without an extension shows the difference between the modes: multi-line text gets
  // the whole path, single-line text the prefix with nothing after it.
  const NameCase names[] = {
    {"C:\\plans\\Plan\\U+00C4.dwg", true, "Plan\\U+00C4.dwg"},
    {"C:\\plans\\Plan\\U+00C4.dwg", false, prefix + "Plan\\U+00C4%2Edwg"},
    {"/data/plans/README", true, "/data/plans/README"},
    {"/data/plans/README", false, prefix},
  };
  for (const NameCase& c : names)
  {
    std::string out;
    ASSERT_TRUE(substituteTextField("$$$dwgspec$$$", c.multiLine, c.input, c.multiLine ? "" : prefix, out)) << c.input;
    EXPECT_EQ(c.out, out) << c.input;
  }

  CVariable job;
  job.name = "JOB";
  job.prefix = "Job: ";
  job.value = "42/nB";
  job.AddVariable();
  CVariable date;
  date.name = "sysdate";
  date.value = "%Y/%m/%d";
  date.AddVariable();
  std::string out;
  ASSERT_TRUE(substituteTextField("$$$job$$$", false, "", prefix, out));
  // The variable's own prefix is used, not the one passed in, and "/n" in the value becomes the
  // paragraph code \P.
  EXPECT_EQ("Job: 42\\PB", out);
  ASSERT_TRUE(substituteTextField("$$$SYSDATE$$$", false, "", prefix, out));
  // For sysdate the variable's value is a date format: it replaces the built-in day-month-year
  // form.
  EXPECT_EQ(Today("%Y/%m/%d"), out);
  variableList.clear();
}

TEST(TextFields, WalkSubstitutesPlacesAndRestores)
{
  Rig rig;
  OdString seen;
  OdGePoint3d seenAt;
  // Runs while the entity is being drawn, the one time the override can be seen, so text and
  // position are copied out for the checks below.
  auto legend = Entity(EntityFacts::kText, "TEXT", [&](OdGiWorldDraw*, const FakeEntity& self) {
    seen = self.drawText;
    seenAt = self.drawPosition;
  });
  // The marker in front makes the position a percentage of the view's extents and is cut from the
  // text. With a box of 200 by 80, 50 percent gives x = 100 and 100 percent gives y = 80.
  legend->content = OdString(L"%% USE PERCENT %%Legend");
  legend->position = OdGePoint3d(50, 100, 0);
  modelSpaceActive = false; // keep the measured extents as set
  // The view's extents so far: a box of 200 by 80.
  rig.simpleView().beginViewVectorization();
  viewDrawState().currentSpace = 0;
  // Set after beginViewVectorization, so that the draw below works with this box.
  viewDrawState().entityExtents = {OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(200, 80, 0))};
  viewDrawState().entityExtentsSet = {true};
  rig.simpleView().draw(legend.get());
  EXPECT_EQ(std::string("Legend"), seen.toUtf8());
  EXPECT_DOUBLE_EQ(100, seenAt.x);
  EXPECT_DOUBLE_EQ(80, seenAt.y);
  EXPECT_TRUE(legend->drawText.isEmpty()) << "the override ends with the drawing";

  // A character beyond the 8-bit range with a big font strokes the text.
  bool stroked = false;
  auto wide = Entity(EntityFacts::kText, "TEXT", [&](OdGiWorldDraw*, const FakeEntity&) {
    // The switch is read during the draw, when it has to be in force.
    stroked = viewDrawState().forceStroke;
  });
  wide->content = OdString(std::wstring(1, wchar_t(0x4E2D)));
  wide->styleFile = OdString(L"txt");
  wide->styleBigFont = OdString(L"bigfont");
  rig.simpleView().draw(wide.get());
  EXPECT_TRUE(stroked);
  EXPECT_EQ("txt", viewDrawState().forcedFontFile) << "short names are kept";
  // Unlike the main font's name, the big font's short name gets the .shx extension.
  EXPECT_EQ("bigfont.shx", viewDrawState().forcedBigFontFile);
  // Restores the global that was switched off above, for the tests that follow.
  modelSpaceActive = true;
}

// A field whose value is empty shows nothing, not its placeholder; the
// override still ends with the drawing.
TEST(TextFields, EmptyValueDrawsAsEmpty)
{
  variableList.clear();
  // No value is assigned, so the field is known but empty.
  CVariable blank;
  blank.name = "BLANK";
  blank.AddVariable();
  Rig rig;
  bool set = false;
  // Starts with a text of its own, so that an empty result can only come from the draw.
  OdString seen(L"unseen");
  auto legend = Entity(EntityFacts::kText, "TEXT", [&](OdGiWorldDraw*, const FakeEntity& self) {
    // An empty drawText looks the same with and without an override; this flag tells the two
    // apart.
    set = self.drawTextSet;
    seen = self.drawText;
  });
  legend->content = OdString(L"$$$BLANK$$$");
  rig.simpleView().beginViewVectorization();
  rig.simpleView().draw(legend.get());
  EXPECT_TRUE(set) << "an empty value is still an override";
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_FALSE(legend->drawTextSet) << "the override ends with the drawing";
  variableList.clear();
}

/*
 * Adds text watermarks to new drawings and inspects the entity that AddWatermark leaves in model
 * space. Smaller functions are tested alone: whether a watermark applies to a view, which colour
 * index it gets and how date tokens are filled in. AddWatermark returns a null id when it adds
 * nothing, so the refusal tests check the id and the entity count together. WatermarkScope is
 * tested last, as the owner that removes the entity again.
 */
#include "ExtrasSupport.h"
#include "OdGsDevice.h"
#include "TextConversion.h"
#include "Watermark.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
WatermarkSettings textOnly(const char* text)
{
  WatermarkSettings s;
  s.text = OdString(text);
  return s;
}

// The iterator is created at the end of the block, so its first entity is the last one added. An
// empty model space gives a null pointer.
OdDbEntityPtr lastModelEntity(OdDbDatabase* db)
{
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
  OdDbObjectIteratorPtr it = model->newIterator(false);
  return it->done() ? OdDbEntityPtr() : it->entity();
}

// An empty text never applies. Without a layout the watermark goes on model space and the last
// saved view, but not on a paper layout; with one it goes on that layout alone. Names are compared
// without regard to case.
TEST(Watermark, AppliesOnlyToItsLayoutOrView)
{
  struct Case
  {
    const char* text;
    const char* layout;
    const char* view;
    bool applies;
  } cases[] = {
      {"", "", "ModelSpace", false},         {"W", "", "modelspace", true},
      {"W", "", "Last Saved View", true},    {"W", "", "Layout1", false},
      {"W", "Layout1", "LAYOUT1", true},     {"W", "Layout1", "ModelSpace", false},
  };
  for (const Case& c : cases)
  {
    WatermarkSettings s = textOnly(c.text);
    s.layout = c.layout;
    EXPECT_EQ(watermarkApplies(s, OdString(c.view)), c.applies) << c.text << "/" << c.layout << "/" << c.view;
  }
  OdDbDatabasePtr db = newDrawing();
  WatermarkSettings other = textOnly("W");
  other.layout = "Layout1";
  // The layout does not match the view here, so AddWatermark has to give a null id and leave the
  // drawing empty.
  EXPECT_TRUE(AddWatermark(other, db, OdString("ModelSpace"), nullptr, 0).isNull());
  EXPECT_EQ(countModelEntities(db), 0);
}

TEST(Watermark, ColourIndexFromRgbTextOrSetting)
{
  // Works on a copy, because the next line changes an entry and odcmLightPalette() is shared.
  std::vector<ODCOLORREF> palette(odcmLightPalette(), odcmLightPalette() + 256);
  palette[0] = ODRGB(250, 0, 0);   // near red, but entry 1 is pure red
  struct Case
  {
    const char* rgb;
    int index;
    int expected;
  } cases[] = {
      {"(255,0,0)", 0, 1}, {"255, 0 ,0", 0, 1}, {"300,0,0", 9, 7}, {"10,20", 9, 7},
      {"", 0, 7},          {"", 256, 7},        {"", 42, 42},      {"-1,0,0", 0, 7},
  };
  for (const Case& c : cases)
  {
    WatermarkSettings s = textOnly("W");
    // Colour text takes precedence over the index, even when it is unusable: "300,0,0" with index
    // 9 gives 7, not 9. Without colour text the index counts, but 0 and 256 fall back to 7 while
    // 42 is kept.
    s.rgb = c.rgb;
    s.colorIndex = c.index;
    EXPECT_EQ(watermarkColorIndex(s, palette.data(), 256), c.expected) << c.rgb << " " << c.index;
  }
  // Ties go to the lower entry.
  ODCOLORREF two[] = {ODRGB(10, 10, 10), ODRGB(10, 10, 10)};
  WatermarkSettings s = textOnly("W");
  s.rgb = "10,10,10";
  EXPECT_EQ(watermarkColorIndex(s, two, 2), 0);
}

// The kind of token found first decides. With %%%sysdate%%% present, each of its occurrences is
// replaced and $$$systime$$$ stays as it is; alone, $$$systime$$$ gives date and time.
TEST(Watermark, OnlyTheFirstKindOfDateTokenIsReplaced)
{
  struct tm when = {};
  // The fields of tm are offset: years count from 1900, so 124 is 2024, and months from 0, so 2 is
  // March.
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  // Lets mktime work out daylight saving time. The moment is built from local time, so the
  // expected 14:07:09 holds in whatever time zone the test runs.
  when.tm_isdst = -1;
  const time_t t = mktime(&when);
  EXPECT_EQ(watermarkReplaceDates(OdString("Drawn on %%%sysdate%%%"), t), OdString("Drawn on 05-Mar-2024"));
  EXPECT_EQ(watermarkReplaceDates(OdString("%%%sysdate%%% $$$systime$$$ %%%sysdate%%%"), t),
            OdString("05-Mar-2024 $$$systime$$$ 05-Mar-2024"));
  EXPECT_EQ(watermarkReplaceDates(OdString("at $$$systime$$$"), t), OdString("at 05-Mar-2024  14:07:09"));
  EXPECT_EQ(watermarkReplaceDates(OdString("plain"), t), OdString("plain"));
}

TEST(Watermark, SingleLineTextTakesTheSettings)
{
  OdDbDatabasePtr db = newDrawing();
  WatermarkSettings s = textOnly("DRAFT");
  // A position is read up to where the number ends: "12.5mm" gives 12.5, and "abc", with no number
  // at all, gives 0.
  s.x = "12.5mm";
  s.y = "abc";
  s.angle = 0.25;
  s.colorIndex = 3;
  s.styleName = "Standard";
  OdDbObjectId id = AddWatermark(s, db, OdString("ModelSpace"), nullptr, 0);
  OdDbTextPtr text = OdDbText::cast(id.openObject().get());
  ASSERT_FALSE(text.isNull());
  EXPECT_EQ(text->textString(), OdString("DRAFT"));
  EXPECT_EQ(text->position(), OdGePoint3d(12.5, 0, 0));
  EXPECT_DOUBLE_EQ(text->height(), 10.0);   // height 0 means 10
  EXPECT_DOUBLE_EQ(text->rotation(), 0.25);
  EXPECT_EQ(text->colorIndex(), 3);
  EXPECT_EQ(text->layer(), OdString("0"));
  EXPECT_EQ(text->textStyle(), db->getTextStyleStandardId());
  EXPECT_EQ(text->horizontalMode(), OdDb::kTextLeft);
  EXPECT_EQ(text->verticalMode(), OdDb::kTextBottom);
}

TEST(Watermark, PercentPositionsCarryTheMarker)
{
  OdDbDatabasePtr db = newDrawing();
  WatermarkSettings s = textOnly("W");
  s.x = "50%";
  s.y = "10";
  OdDbTextPtr text = OdDbText::cast(AddWatermark(s, db, OdString("ModelSpace"), nullptr, 0).openObject().get());
  ASSERT_FALSE(text.isNull());
  EXPECT_EQ(text->textString(), OdString("%% USE PERCENT %%W"));
  // The percentage is not resolved here: 50 is stored as the raw coordinate, and the marker before
  // the text says so. One percent sign in either position is enough, as y is a plain 10.
  EXPECT_EQ(text->position(), OdGePoint3d(50, 10, 0));
}

TEST(Watermark, ParagraphsMakeAMultiLineTextWithoutTheMarker)
{
  OdDbDatabasePtr db = newDrawing();
  // Gives the drawing extents of 200 x 100, which the percentages below are taken from.
  addLine(db, 0, 0, 200, 100);
  WatermarkSettings s = textOnly("Line1/PLine2");
  s.x = "50%";
  s.y = "10%";
  s.height = 4;
  OdDbMTextPtr mtext = OdDbMText::cast(AddWatermark(s, db, OdString("ModelSpace"), nullptr, 0).openObject().get());
  ASSERT_FALSE(mtext.isNull());
  // The "/P" in the setting has become the paragraph code of multiline text.
  EXPECT_EQ(mtext->contents(), OdString("Line1\\PLine2"));
  // Percentages are resolved at once for this kind of text: 50% of 200 is 100 and 10% of 100 is
  // 10. That is why no marker is needed.
  EXPECT_EQ(mtext->location(), OdGePoint3d(100, 10, 0));
  EXPECT_DOUBLE_EQ(mtext->textHeight(), 4.0);
  EXPECT_DOUBLE_EQ(mtext->lineSpacingFactor(), 0.8);
  EXPECT_EQ(mtext->attachment(), OdDbMText::kBottomLeft);
  EXPECT_EQ(mtext->textStyle(), db->getTEXTSTYLE());   // unknown style name

  // A text that opens with a paragraph break stays a single-line text.
  OdDbTextPtr text = OdDbText::cast(AddWatermark(textOnly("\\Pfirst"), db, OdString("ModelSpace"), nullptr, 0)
                                        .openObject()
                                        .get());
  EXPECT_FALSE(text.isNull());
}

TEST(Watermark, AnchorsPlaceRelativeToPointsAndLinesOnly)
{
  OdDbDatabasePtr db = newDrawing();
  OdDbObjectId line = addLine(db, 10, 20, 5, 30);
  OdDbObjectId circle = addCircle(db, 0, 0, 1);
  WatermarkSettings s = textOnly("A");
  s.x = "1";
  s.y = "2";
  s.anchor = odStringToUtf8(line.handle().ascii());
  OdDbTextPtr text = OdDbText::cast(AddWatermark(s, db, OdString("ModelSpace"), nullptr, 0).openObject().get());
  ASSERT_FALSE(text.isNull());
  // The offset counts from the lower left corner of the line's box, not from its start point. The
  // line runs from (10, 20) to (5, 30), so the corner is (5, 20), and adding (1, 2) gives (6, 22).
  EXPECT_EQ(text->position(), OdGePoint3d(6, 22, 0));

  const int before = countModelEntities(db);
  // Three ways to fail: an entity of the wrong type, a well-formed handle that names no object,
  // and a text that is no hexadecimal number.
  for (std::string anchor : {odStringToUtf8(circle.handle().ascii()), std::string("FFFFFF"), std::string("zz")})
  {
    s.anchor = anchor;
    EXPECT_TRUE(AddWatermark(s, db, OdString("ModelSpace"), nullptr, 0).isNull()) << anchor;
  }
  // An erased anchor names nothing.
  {
    // The inner block closes the line again before its handle is looked up below.
    OdDbObjectPtr gone = line.openObject(OdDb::kForWrite);
    gone->erase();
  }
  s.anchor = odStringToUtf8(line.handle().ascii());
  EXPECT_TRUE(AddWatermark(s, db, OdString("ModelSpace"), nullptr, 0).isNull());
  // The erased line accounts for the one entity less; the refused watermarks added nothing.
  EXPECT_EQ(countModelEntities(db), before - 1);
}

TEST(Watermark, TheScopeTakesTheWatermarkOutAgainOnEveryExit)
{
  OdDbDatabasePtr db = newDrawing();
  addLine(db, 0, 0, 1, 1);
  // Runs once to its normal end and once into an exception. The watermark is present while the
  // scope lives, two entities in total, and its destructor has to remove it on both ways out.
  auto drawView = [&](bool fail) {
    WatermarkScope scope(AddWatermark(textOnly("W"), db, OdString("ModelSpace"), nullptr, 0));
    EXPECT_EQ(countModelEntities(db), 2);
    if (fail)
      throw std::runtime_error("view failed");
  };
  drawView(false);
  EXPECT_EQ(countModelEntities(db), 1);
  EXPECT_THROW(drawView(true), std::runtime_error);
  EXPECT_EQ(countModelEntities(db), 1);
  OdDbEntityPtr last = lastModelEntity(db);
  // A count of 1 does not say which entity is left, so this makes sure it is the original line and
  // not the watermark.
  EXPECT_FALSE(OdDbLine::cast(last.get()).isNull());
}
} // namespace

// Texts drawn while an element is exploded: single-line or multi-line, the
// codes that carry the style into a multi-line text, and what is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DgnImport.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGiTextStyle.h"
#include "OdRxObjectImpl.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The static wrapper allows a reference-counted class to live on the stack of a test.
typedef OdStaticRxObject<OdTGDrawObjectForExplode> Explode;

std::string narrow(const OdString& s)
{
  return s.toUtf8();
}

// Width and tracking of 1 and no slant are the neutral values: they give the codes \W1.0000000000;
// and \T1.0000000000; and no \Q code. Tests start from this style and change only what they look
// at.
OdGiTextStyle plainStyle()
{
  OdGiTextStyle style;
  style.setXScale(1.0);
  style.setTrackingPercent(1.0);
  style.setObliquingAngle(0.0);
  return style;
}

// What the explode made of one styled text.
OdRxObjectPtrArray drawText(const OdString& text, const OdGiTextStyle* style, bool raw = false,
                            const OdGeVector3d& direction = OdGeVector3d::kXAxis)
{
  // A new object for each call, so that the result holds only this text.
  Explode explode;
  // The length is passed as -1 with a zero-terminated string. The point (1, 2, 0) is the location
  // a test below expects on the entity.
  explode.text(OdGePoint3d(1, 2, 0), OdGeVector3d::kZAxis, direction, text.c_str(), -1, raw, style);
  OdRxObjectPtrArray out;
  // The text is held by the explode object until collectEntities hands it over.
  explode.collectEntities(out);
  return out;
}
} // namespace

TEST(ExplodeText, CodeNumbersHaveTenDecimals)
{
  // A value that is not a number is written as zero, so the word nan never ends up inside a code.
  struct Case
  {
    double value;
    const char* expected;
  } cases[] = {{1.0, "1.0000000000"}, {-0.5, "-0.5000000000"}, {0.25, "0.2500000000"}, {NAN, "0.0000000000"}};
  for (const Case& c : cases)
    EXPECT_EQ(narrow(formatMTextCodeNumber(c.value)), c.expected);
}

TEST(ExplodeText, MultiLineContentsCarryTheStyle)
{
  OdDgModuleScope module;
  // The codes come in a fixed order: width, tracking, slant, overline, underline, then the text.
  // \Q is written when the slant differs from zero, even if ten decimals show only zeros, while
  // the last two codes are always there, upper case for on and lower case for off.
  struct Case
  {
    const char* name;
    double width, tracking, oblique;
    bool underline, overline;
    const char* text;
    const char* expected;
  } cases[] = {
    {"plain", 1, 1, 0, false, false, "Door", "\\W1.0000000000;\\T1.0000000000;\\o\\lDoor"},
    {"slanted", 0.8, 1.5, 0.1, false, false, "Door",
     "\\W0.8000000000;\\T1.5000000000;\\Q0.1000000000;\\o\\lDoor"},
    {"tiny slant still coded", 1, 1, 1e-12, false, false, "x", "\\W1.0000000000;\\T1.0000000000;\\Q0.0000000000;\\o\\lx"},
    {"underlined and overlined", 1, 1, 0, true, true, "Door", "\\W1.0000000000;\\T1.0000000000;\\O\\LDoor"},
    {"lone brace", 1, 1, 0, false, false, "{", "\\W1.0000000000;\\T1.0000000000;\\o\\l\\{"},
    {"lone backslash", 1, 1, 0, false, false, "\\", "\\W1.0000000000;\\T1.0000000000;\\o\\l\\\\"},
    {"braces in a longer text", 1, 1, 0, false, false, "{a}", "\\W1.0000000000;\\T1.0000000000;\\o\\l{a}"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiTextStyle style = plainStyle();
    style.setXScale(c.width);
    style.setTrackingPercent(c.tracking);
    style.setObliquingAngle(c.oblique);
    style.setUnderlined(c.underline);
    style.setOverlined(c.overline);
    // The style names no font and no drawing is passed, so the contents begin directly with \W. A
    // backslash is put before a brace only when it is the whole text: { becomes \{ but {a} stays
    // as it is.
    EXPECT_EQ(narrow(mtextContents(style, OdString(c.text), nullptr)), c.expected);
  }
}

TEST(ExplodeText, FontCodes)
{
  OdDgModuleScope module;
  // A style with neither typeface nor file gives no font code at all.
  OdGiTextStyle none = plainStyle();
  EXPECT_TRUE(mtextFontCode(none, nullptr).isEmpty());

  // An SHX-kind font: the file name, ".shx" added when it has no point.
  struct Case
  {
    const char* file;
    const char* expected;
  } shx[] = {{"romans", "\\Fromans.shx;"}, {"romans.shx", "\\Fromans.shx;"}, {"my.font", "\\Fmy.font;"}};
  // Any point in the name stops the addition, so my.font is kept although it does not end in .shx.
  for (const Case& c : shx)
  {
    SCOPED_TRACE(c.file);
    OdGiTextStyle style = plainStyle();
    style.setFileName(OdString(c.file));
    EXPECT_EQ(narrow(mtextFontCode(style, nullptr)), c.expected);
  }
}

TEST(ExplodeText, TrueTypeFontCode)
{
  OdDgModuleScope module;
  // Character set and pitch and family travel with the typeface.
  struct Case
  {
    bool bold, italic;
    int charset, pitch;
    const char* expected;
  } cases[] = {{true, false, 0, 34, "\\fArial|b1|i0|c0|p34;"},
               {false, true, 0, 0, "\\fArial|b0|i1|c0|p0;"},
               {false, false, 161, 18, "\\fArial|b0|i0|c161|p18;"}};
  // A typeface uses the lower case \f, where the SHX names above use \F, and its fields follow as
  // bold, italic, character set and pitch with family.
  for (const Case& c : cases)
  {
    OdGiTextStyle style = plainStyle();
    style.setFont(OdString("Arial"), c.bold, c.italic, c.charset, c.pitch);
    EXPECT_EQ(narrow(mtextFontCode(style, nullptr)), c.expected);
  }
  // Without a typeface the TrueType file names the font.
  OdGiTextStyle file = plainStyle();
  // The .ttf ending selects the typeface form of the code, with all four fields at zero because no
  // font was set.
  file.setFileName(OdString("DejaVuSans.ttf"));
  EXPECT_EQ(narrow(mtextFontCode(file, nullptr)), "\\fDejaVuSans.ttf|b0|i0|c0|p0;");
}

TEST(ExplodeText, SingleLineStrings)
{
  struct Case
  {
    const char* text;
    bool raw, underline, overline;
    const char* expected;
  } cases[] = {
    {"50%%d", true, false, false, "50%%%%d"},
    {"50%%d", false, false, false, "50%%d"},
    {"a", false, true, false, "%%Ua"},
    {"a", false, false, true, "%%Oa"},
    {"a", false, true, true, "%%O%%Ua"},
  };
  // Raw text has each percent sign doubled, so 50%%d is shown as written; otherwise %%d passes
  // through and keeps its meaning as a code. The overline prefix goes before the underline prefix.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    OdGiTextStyle style = plainStyle();
    style.setUnderlined(c.underline);
    style.setOverlined(c.overline);
    EXPECT_EQ(narrow(singleLineTextString(style, OdString(c.text), c.raw)), c.expected);
  }
}

TEST(ExplodeText, StyledTextsBecomeTextsOrMultiLineTexts)
{
  OdDgModuleScope module;
  OdGiTextStyle style = plainStyle();
  style.setTextSize(2.5);

  // Trailing blanks go; nothing is left of blanks alone.
  EXPECT_TRUE(drawText(OdString("   "), &style).empty());
  EXPECT_TRUE(drawText(OdString(""), &style).empty());
  // The text runs along Y with the normal on Z, which has to come out as a rotation of a quarter
  // turn. The two blanks at the end must be gone from the contents.
  OdRxObjectPtrArray out = drawText(OdString("Door  "), &style, false, OdGeVector3d::kYAxis);
  ASSERT_EQ(out.size(), 1u);
  const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(out[0].get());
  ASSERT_NE(mtext, nullptr);
  EXPECT_EQ(narrow(mtext->contents()), "\\W1.0000000000;\\T1.0000000000;\\o\\lDoor");
  EXPECT_EQ(mtext->attachment(), OdDbMText::kBottomLeft);
  EXPECT_TRUE(std::fabs(mtext->rotation() - M_PI / 2) < 1e-9);
  EXPECT_EQ(mtext->textHeight(), 2.5);
  EXPECT_TRUE(mtext->location().isEqualTo(OdGePoint3d(1, 2, 0)));

  // Without a style the default one is taken.
  out = drawText(OdString("Door"), nullptr);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(dynamic_cast<const OdDbMText*>(out[0].get()), nullptr);

  // Any one of these three flags is enough to turn the result from a multi-line into a single-line
  // text.
  struct Case
  {
    const char* name;
    bool backward, upsideDown, vertical;
  } single[] = {{"backward", true, false, false}, {"upside down", false, true, false}, {"vertical", false, false, true}};
  for (const Case& c : single)
  {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so no flag carries over from the one before.
    OdGiTextStyle s = style;
    s.setBackward(c.backward);
    s.setUpsideDown(c.upsideDown);
    s.setVertical(c.vertical);
    s.setUnderlined(true);
    out = drawText(OdString("50%%d "), &s, true);
    ASSERT_EQ(out.size(), 1u);
    const OdDbText* text = dynamic_cast<const OdDbText*>(out[0].get());
    ASSERT_NE(text, nullptr);
    // The blank at the end is dropped and the percent signs of the raw text are doubled, but the
    // %%U prefix is not, so it still works as a code.
    EXPECT_EQ(narrow(text->textString()), "%%U50%%%%d");
    EXPECT_EQ(text->height(), 2.5);
    // The vertical case has to leave both mirror flags off.
    EXPECT_EQ(text->isMirroredInX(), c.backward);
    EXPECT_EQ(text->isMirroredInY(), c.upsideDown);
  }
}

TEST(ExplodeText, StringTextsKeepTheirString)
{
  Explode explode;
  // This form takes height, width factor and slant directly instead of a style. The blank and the
  // tab at the end are cut off, %%d stays single, and the direction against X gives a rotation of
  // half a turn.
  explode.text(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(-1, 0, 0), 3.0, 0.5, 0.2,
               OdString("50%%d \t"));
  // A text of blanks alone adds nothing, which is why two calls leave one entity.
  explode.text(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 3.0, 0.5, 0.2, OdString(" "));
  OdRxObjectPtrArray out;
  explode.collectEntities(out);
  ASSERT_EQ(out.size(), 1u);
  const OdDbText* text = dynamic_cast<const OdDbText*>(out[0].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(narrow(text->textString()), "50%%d");
  EXPECT_EQ(text->height(), 3.0);
  EXPECT_EQ(text->widthFactor(), 0.5);
  EXPECT_EQ(text->oblique(), 0.2);
  EXPECT_TRUE(std::fabs(text->rotation() - M_PI) < 1e-9);
}

TEST(ExplodeText, MatchingTextStylesOfTheDrawing)
{
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  OdDbSymbolTablePtr table = drawing->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  auto addStyle = [&](const char* name, const char* file, double size, bool backward) {
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(OdString(name));
    style->setFileName(OdString(file));
    style->setTextSize(size);
    style->setIsBackwards(backward);
    return table->add(style.get());
  };
  // Plain and Twin differ only in name, so the order in which they are added decides between them
  // when the style gives no name. Back and Sized each differ from Plain in one property.
  const OdDbObjectId plain = addStyle("Plain", "romans.shx", 0.0, false);
  const OdDbObjectId twin = addStyle("Twin", "romans.shx", 0.0, false);
  const OdDbObjectId back = addStyle("Back", "romans.shx", 0.0, true);
  const OdDbObjectId sized = addStyle("Sized", "romans.shx", 2.5, false);
  struct Case
  {
    const char* name;
    const char* styleName;
    double size;
    bool backward, upsideDown;
    OdDbObjectId expected;
  } cases[] = {
    {"first match in table order", "", 0.0, false, false, plain},
    {"its own name first", "Twin", 0.0, false, false, twin},
    {"a name that does not match is passed over", "Back", 0.0, false, false, plain},
    {"backward", "", 0.0, true, false, back},
    {"size", "", 2.5, false, false, sized},
    {"none upside down", "", 0.0, false, true, OdDbObjectId()},
  };
  // The name is a preference and not a condition: Twin wins over the earlier Plain when asked for,
  // but Back is backward, does not fit the style and gives way to Plain.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiTextStyle style;
    // The records hold romans.shx in lower case, so a match here shows that the case of file names
    // does not count.
    style.setFileName(OdString("ROMANS.SHX"));
    style.setTextSize(c.size);
    style.setBackward(c.backward);
    style.setUpsideDown(c.upsideDown);
    style.setStyleName(OdString(c.styleName));
    EXPECT_EQ(findMatchingTextStyle(drawing.get(), style), c.expected);
  }
  // Without a drawing there is nothing to search, and the answer is a null id, the same as for a
  // style that no record fits.
  EXPECT_TRUE(findMatchingTextStyle(nullptr, OdGiTextStyle()).isNull());
}

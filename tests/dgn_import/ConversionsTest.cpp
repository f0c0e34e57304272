// Cell transformations made orthogonal, code pages to character sets,
// empty enter-data fields, justifications, white-space codes and the
// guarded width over height.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DgnImport.h"
#include "OdDbSymbolTableRecord.h"
#include "TextTestKit.h"
#include "OdGeVector3d.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The origin defaults to a point away from zero, so a transformation that loses its translation is
// noticed.
OdGeMatrix3d axes(const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z,
                  const OdGePoint3d& origin = OdGePoint3d(5, 6, 7))
{
  OdGeMatrix3d m;
  m.setCoordSystem(origin, x, y, z);
  return m;
}

void expectVector(const OdGeVector3d& actual, const OdGeVector3d& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
  EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TEST(CellTransforms, OrthogonalisedAxes)
{
  // The axes are turned by 0.5 radians about Z, so X and Y have mixed components and a result that
  // merely snaps to the world axes fails. ux, uy and uz form a right-handed set of unit vectors.
  const double c = std::cos(0.5), s = std::sin(0.5);
  const OdGeVector3d ux(c, s, 0), uy(-s, c, 0), uz(0, 0, 1);
  // A shear: Y leans towards X.
  const OdGeVector3d shearedY = uy * 3.0 + ux * 1.5;
  // Per axis, each axis keeps its own length; uniform, all three take the length of X, so lengths
  // 2, 3, 1 become 2, 2, 2. X keeps its direction and Y is turned perpendicular to it: the sheared
  // Y has length sqrt(3² + 1.5²), about 3.354, and that length goes onto uy. Z is rebuilt only
  // when the axes were not orthogonal, which is why a mirrored set stays mirrored in one case and
  // not in the other. Axes that are zero or parallel give false and come back as they were.
  struct Case
  {
    const char* what;
    OdGeMatrix3d in;
    bool uniform;
    bool result;
    OdGeVector3d x, y, z; // expected axes
  } cases[] = {
      {"scaled 2 x 3, per axis", axes(ux * 2, uy * 3, uz), false, true, ux * 2, uy * 3, uz},
      {"scaled 2 x 3, uniform", axes(ux * 2, uy * 3, uz), true, true, ux * 2, uy * 2, uz * 2},
      {"sheared, per axis", axes(ux * 2, shearedY, uz * 4), false, true, ux * 2, uy * shearedY.length(), uz * 4},
      {"sheared, uniform", axes(ux * 2, shearedY, uz * 4), true, true, ux * 2, uy * 2, uz * 2},
      {"mirrored but orthogonal stays", axes(ux, uy, -uz), false, true, ux, uy, -uz},
      {"mirrored and sheared comes out unmirrored", axes(ux, shearedY, -uz), false, true, ux, uy * shearedY.length(),
       uz},
      {"zero X", axes(OdGeVector3d(), uy, uz), true, false, OdGeVector3d(), uy, uz},
      {"zero Y", axes(ux, OdGeVector3d(), uz), false, false, ux, OdGeVector3d(), uz},
      {"X parallel to Y", axes(ux, ux * 2, uz), false, false, ux, ux * 2, uz},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    // The function changes its argument in place, so each case works on a copy.
    OdGeMatrix3d m = k.in;
    EXPECT_EQ(orthogonalizeTransform(m, k.uniform), k.result);
    OdGePoint3d origin;
    OdGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    // The origin must survive both success and failure.
    EXPECT_EQ(origin, OdGePoint3d(5, 6, 7));
    expectVector(x, k.x);
    expectVector(y, k.y);
    expectVector(z, k.z);
  }
}

TEST(CellTransforms, MatrixWithoutNumbersIsLeftAlone)
{
  OdGeMatrix3d m;
  // Element (0, 1) is the x component of the Y axis. NaN compares false with everything, itself
  // included, so the check below uses isnan instead of equality.
  m(0, 1) = std::numeric_limits<double>::quiet_NaN();
  const OdGeMatrix3d before = m;
  EXPECT_FALSE(orthogonalizeTransform(m, true));
  EXPECT_TRUE(std::isnan(m(0, 1)));
  EXPECT_EQ(m(1, 1), before(1, 1));
}

TEST(CellTransforms, CodePagesToCharacterSets)
{
  // Codes without a character set of their own give 238. That includes 31, which lies between
  // codes that do have one, as well as 0 and 999.
  const struct
  {
    OdUInt32 codePage;
    OdUInt32 charset;
  } cases[] = {{29, 204}, {30, 2},   {32, 161}, {33, 162}, {34, 177}, {35, 178}, {36, 186}, {37, 222},
               {38, 128}, {39, 134}, {40, 129}, {41, 136}, {28, 238}, {31, 238}, {0, 238},  {999, 238}};
  for (const auto& k : cases)
    EXPECT_EQ(getCharsetForCodePage(k.codePage), k.charset) << k.codePage;
}

TEST(CellTransforms, EmptyDataFieldsShowUnderscores)
{
  // The start counts from 1: start 3 and length 3 in "ab   cd" cover the third to fifth
  // characters. Only blanks inside the field turn into underscores, so "a b c" keeps its letters,
  // and a length of 10 from character 3 of a four-character text covers just two.
  const struct
  {
    const wchar_t* text;
    OdUInt8 start, length;
    const wchar_t* expected;
  } cases[] = {
      {L"ab   cd", 3, 3, L"ab___cd"},
      {L"abcdefg", 3, 3, L"abcdefg"},   // no blanks: unchanged
      {L"ab   ", 3, 3, L"ab___"},       // the field reaches the end: no suffix
      {L"ab  ", 3, 10, L"ab__"},        // a field past the end stops there
      {L"  cd", 0, 2, L"__cd"},         // start 0 counts as the first character
      {L"ab", 9, 3, L"ab"},             // a field after the text changes nothing
      {L"a b c", 1, 5, L"a_b_c"},
      {L"", 1, 3, L""},
  };
  for (const auto& k : cases)
  {
    // The casts make the OdUInt8 values print as numbers; a stream would write them as characters.
    SCOPED_TRACE(testing::Message() << "'" << OdString(k.text).c_str() << "' " << int(k.start) << "," << int(k.length));
    const OdString result = markEmptyDataField(OdString(k.text), DgnDataField{k.start, k.length});
    EXPECT_STREQ(result.c_str(), k.expected);
  }
}

TEST(TextConversions, JustificationsToAttachments)
{
  // The position in the array is the justification code, so code 6 gives 2 and code 9 gives 3.
  // Several codes share an attachment, and a code beyond the table, such as 1000, falls back to 7.
  const OdUInt8 expected[25] = {1, 4, 7, 1, 4, 7, 2, 5, 8, 3, 6, 9, 3, 6, 9, 7, 7, 7, 7, 7, 8, 7, 7, 7, 9};
  for (OdUInt32 code = 0; code < 25; ++code)
    EXPECT_EQ(getMTextAttachment(code), expected[code]) << code;
  EXPECT_EQ(getMTextAttachment(1000), 7);
}

TEST(TextConversions, WhiteSpaceCodes)
{
  // Code 0 becomes a tab, and 1 and 2 both become the two characters \P, the paragraph break of
  // MText. Other codes add nothing: 0, 1, 5, 2 gives tab, \P, nothing, \P.
  const struct
  {
    std::vector<OdUInt32> codes;
    const wchar_t* text;
  } cases[] = {
      {{0, 1, 5, 2}, L"\t\\P\\P"},
      {{}, L""},
      {{5, 7}, L""},
      {{2, 0, 0}, L"\\P\t\t"},
  };
  for (const auto& k : cases)
    EXPECT_STREQ(whiteSpacesToText(k.codes).c_str(), k.text);
}

TEST(TextConversions, WhiteSpaceOfTextsAndNodesOnly)
{
  // Declared first so that it is destroyed last, after the smart pointers below have let go of
  // their objects.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  db->addElement(node.get(), 0);
  // The codes are stored in this order, and the text must follow it: \P first, then the tab.
  ASSERT_EQ(node->setWhiteSpaceCodes({1, 0}), eOk);
  EXPECT_STREQ(getTextWhiteSpaceText(node.get()).c_str(), L"\\P\t");
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  // An element that is neither text nor node, a null pointer, and a text without codes all give an
  // empty string.
  EXPECT_TRUE(getTextWhiteSpaceText(line.get()).isEmpty());
  EXPECT_TRUE(getTextWhiteSpaceText(nullptr).isEmpty());
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  EXPECT_TRUE(getTextWhiteSpaceText(text.get()).isEmpty());
}

TEST(TextConversions, DivisorsNearZeroCountAsOne)
{
  // A divisor of 1e-11 leaves the numerator at 2.0 instead of giving 2e11. The negative one gives
  // 2.0 too, so its sign is dropped, while -1.5 is large enough to divide as usual.
  const struct
  {
    double numerator, divisor, expected;
  } cases[] = {{2.0, 2.5, 0.8}, {2.0, 0.0, 2.0}, {2.0, 1e-11, 2.0}, {2.0, -1e-11, 2.0}, {3.0, -1.5, -2.0}};
  for (const auto& k : cases)
    EXPECT_DOUBLE_EQ(divideOrKeep(k.numerator, k.divisor), k.expected) << k.divisor;
}
} // namespace

namespace
{
// Adds nothing to its base, which supplies the drawings, the fonts and the text() helper. The
// separate name gives these tests their own suite.
class TextStyleForElement : public texttest::TextDrawings
{
};

TEST_F(TextStyleForElement, HeightAndWidthMakeTheStyle)
{
  texttest::ImportScope import;
  OdSmartPtr<OdDgText2d> t = text(L"A", 1.0, 1.0, shxFont);
  // The width factor is width over height, 2.0 / 2.5 = 0.8. A height of zero counts as one in that
  // division, so the factor is the width itself, while the style's text size stays 0.
  const struct
  {
    double height, width, size, xScale;
  } cases[] = {{2.5, 2.0, 2.5, 0.8}, {1.0, 3.0, 1.0, 3.0}, {0.0, 2.0, 0.0, 2.0}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.height << " x " << k.width);
    // The same text serves all cases, so the styles differ only through the height and width
    // passed in, not through the element's own size of 1.0.
    const OdDbObjectId id = getTextStyleForElement(t.get(), db, k.height, k.width);
    ASSERT_FALSE(id.isNull());
    OdDbTextStyleTableRecordPtr style = id.safeOpenObject();
    EXPECT_DOUBLE_EQ(style->xScale(), k.xScale);
    EXPECT_DOUBLE_EQ(style->textSize(), k.size);
    // Asked again, the same style is found rather than made twice.
    EXPECT_EQ(getTextStyleForElement(t.get(), db, k.height, k.width), id);
  }
  // Without an element or without a target drawing the result is a null id.
  EXPECT_TRUE(getTextStyleForElement(nullptr, db, 1.0, 1.0).isNull());
  EXPECT_TRUE(getTextStyleForElement(t.get(), nullptr, 1.0, 1.0).isNull());
}

TEST_F(TextStyleForElement, TheElementsStyleGivesTheFontUnlessTheElementOverridesIt)
{
  texttest::ImportScope import;
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"Typeface");
  style->setFontEntryId(trueTypeFont);
  OdSmartPtr<OdDgTextStyleTable> table = dgn->getTextStyleTable(kDgOpenForWrite);
  const OdDgElementId styleId = table->add(style.get());
  ASSERT_FALSE(styleId.isNull());
  // Elements refer to a text style by its entry id, so the number is read from the record stored
  // in the table.
  const OdUInt32 entryId = OdDgTextStyleTableRecord::cast(styleId.openObject().get())->getEntryId();
  // The style holds the TrueType font and the text its own SHX font, so the name found tells which
  // of them won. The names are in lower case because the comparison lowers the other side.
  const struct
  {
    bool fontOverride;
    const wchar_t* name; // the font the drawing style names
  } cases[] = {{false, L"dejavu sans"}, {true, L"simplex"}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.fontOverride);
    // A fresh text for each case keeps the override flag of the previous one from carrying over.
    OdSmartPtr<OdDgText2d> t = text(L"A", 1.0, 1.0, shxFont);
    ASSERT_EQ(t->setTextStyleEntryId(entryId), eOk);
    t->setFontOverrideFlag(k.fontOverride);
    const OdDbObjectId id = getTextStyleForElement(t.get(), db, 1.0, 1.0);
    ASSERT_FALSE(id.isNull());
    OdDbTextStyleTableRecordPtr record = id.safeOpenObject();
    OdString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    record->font(typeface, bold, italic, charset, pitch);
    // A drawing style may name its font by typeface or by file, so both are joined and searched
    // together. The bar keeps a match from running across the two.
    const OdString named = typeface + L"|" + record->fileName();
    // find gives -1 when the name is missing, hence the comparison with 0.
    EXPECT_GE(OdString(named).makeLower().find(k.name), 0) << named.c_str();
  }
}

TEST_F(TextStyleForElement, TypefaceFontsKeepTheirName)
{
  texttest::ImportScope import;
  OdSmartPtr<OdDgText2d> shx = text(L"A", 1.0, 1.0, shxFont);
  OdSmartPtr<OdDgText2d> trueType = text(L"A", 1.0, 1.0, trueTypeFont);
  // With the override set on both, each element's own font decides.
  shx->setFontOverrideFlag(true);
  trueType->setFontOverrideFlag(true);
  const OdDbObjectId a = getTextStyleForElement(shx.get(), db, 1.0, 1.0);
  const OdDbObjectId b = getTextStyleForElement(trueType.get(), db, 1.0, 1.0);
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  // Height and width are equal, so only the font can tell the two styles apart.
  EXPECT_NE(a, b);
  // A typeface font is named by its typeface; any other font by its file.
  OdDbTextStyleTableRecordPtr shxStyle = a.safeOpenObject();
  OdDbTextStyleTableRecordPtr typefaceStyle = b.safeOpenObject();
  OdString typeface;
  bool bold = true, italic = true;
  int charset = 0, pitch = 0;
  typefaceStyle->font(typeface, bold, italic, charset, pitch);
  // Compared exactly, so the typeface must also keep its capitals.
  EXPECT_STREQ(typeface.c_str(), L"DejaVu Sans");
  // Other fonts keep their name without bold and italic.
  shxStyle->font(typeface, bold, italic, charset, pitch);
  const OdString named = typeface + L"|" + shxStyle->fileName();
  EXPECT_GE(OdString(named).makeLower().find(L"simplex"), 0) << named.c_str();
  EXPECT_FALSE(bold);
  EXPECT_FALSE(italic);
}
} // namespace

// A cell's text: style states laid over texts and text nodes, the text
// node a cell builds from its "TextBlock" document, and its measurement.
#include <gtest/gtest.h>

#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "texttables/DgTableCellContent.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

namespace
{
typedef OdDgTableCellContentTextStyleAndOverrides Style;

class CellText : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A style 3 wide and 1.5 high (before the unit scale), with or without a
  // colour of its own.
  OdUInt32 addStyle(const wchar_t* name, bool withColor = false)
  {
    OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
    style->setName(name);
    style->setHeight(1.5);
    style->setWidth(3.0);
    if (withColor)
      style->setColorIndex(9);
    styles->add(style.get());
    return style->getEntryId();
  }

  template <class T> OdSmartPtr<T> inDatabase()
  {
    OdSmartPtr<T> e = T::createObject();
    e->setOpenMode(kDgForWrite);
    e->setDatabase(db.get());
    return e;
  }
};

TEST_F(CellText, SizesFollowTheHeightOverrideInTheirProportion)
{
  Style s;
  s.setTextStyle(addStyle(L"Sizes"));
  s.setDouble(Style::kTextHeight, 2.0);

  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 10.0);
  EXPECT_NEAR(20.0, text->getTextHeight(), 1e-9);
  EXPECT_NEAR(40.0, text->getTextWidth(), 1e-9);

  // A node reads its proportion after the height changed: its width stays.
  OdSmartPtr<OdDgTextNode3d> node = inDatabase<OdDgTextNode3d>();
  s.applyToTextNode(node.get(), 10.0);
  EXPECT_NEAR(20.0, node->getTextHeight(), 1e-9);
  EXPECT_NEAR(30.0, node->getTextWidth(), 1e-9);

  // A width factor replaces the proportion on both.
  s.setDouble(Style::kWidthFactor, 0.5);
  s.applyToText(text.get(), 10.0);
  s.applyToTextNode(node.get(), 10.0);
  EXPECT_NEAR(10.0, text->getTextWidth(), 1e-9);
  EXPECT_NEAR(10.0, node->getTextWidth(), 1e-9);
}

TEST_F(CellText, CharacterSpacingTakesTheUnitScaleUnlessItIsAFactor)
{
  const OdUInt32 id = addStyle(L"Spacing");
  struct Case
  {
    OdUInt32 type;
    double unitScale;
    double expected;
  } cases[] = {{3, 10.0, 0.5}, {3, 1.0, 0.5}, {1, 10.0, 5.0}, {2, 4.0, 2.0}};
  for (const Case& c : cases)
  {
    Style s;
    s.setTextStyle(id);
    s.setUInt(Style::kCharacterSpacingType, c.type);
    s.setDouble(Style::kCharacterSpacingValue, 0.5);
    OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
    s.applyToText(text.get(), c.unitScale);
    double value = 0.0;
    OdDgTextProperties::SpacingType type = OdDgTextProperties::kSpacingNone;
    text->getCharacterSpacing(value, type);
    EXPECT_EQ(static_cast<int>(c.type), static_cast<int>(type));
    EXPECT_NEAR(c.expected, value, 1e-9);
  }
}

TEST_F(CellText, ATextWithoutAnyColourTakesTheDefaultOne)
{
  Style s;
  s.setTextStyle(addStyle(L"Plain"));
  s.setDefaultColor(4);
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 1.0);
  EXPECT_EQ(4u, text->getColorIndex());
  // Only the element's colour: the text still has none of its own.
  EXPECT_FALSE(text->getColorFlag());

  // A node keeps what its style gives it.
  OdSmartPtr<OdDgTextNode3d> node = inDatabase<OdDgTextNode3d>();
  const OdUInt32 before = node->getColorIndex();
  s.applyToTextNode(node.get(), 1.0);
  EXPECT_EQ(before, node->getColorIndex());

  // A style with a colour keeps it on the text; an override wins.
  Style coloured;
  coloured.setTextStyle(addStyle(L"Coloured", true));
  coloured.setDefaultColor(4);
  OdSmartPtr<OdDgText3d> second = inDatabase<OdDgText3d>();
  coloured.applyToText(second.get(), 1.0);
  EXPECT_NE(4u, second->getColorIndex());
  coloured.setUInt(Style::kColor, 7);
  coloured.applyToText(second.get(), 1.0);
  EXPECT_EQ(7u, second->getColorIndex());
}

TEST_F(CellText, OffsetsAndLineStylesLeaveTheLinesSwitchedAsTheyWere)
{
  Style s;
  s.setTextStyle(addStyle(L"Lines"));
  s.setDouble(Style::kUnderlineOffset, 0.25);
  s.setUInt(Style::kOverlineColor, 3);
  s.setUInt(Style::kBackgroundFillColor, 6);
  s.setBackgroundBorderPadding(OdGePoint2d(0.5, 1.0));
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 2.0);
  EXPECT_FALSE(text->getUnderlineFlag());
  EXPECT_FALSE(text->getOverlineFlag());
  EXPECT_FALSE(text->getBackgroundFlag());
  // With the line switched on by the state it stays on.
  // With the lines switched on by the state they stay on and keep their
  // values, lengths times the unit scale.
  s.setBool(Style::kIsUnderlined, true);
  s.setBool(Style::kIsOverlined, true);
  s.setBool(Style::kShowBackground, true);
  s.applyToText(text.get(), 2.0);
  EXPECT_TRUE(text->getUnderlineFlag());
  EXPECT_TRUE(text->getOverlineFlag());
  EXPECT_TRUE(text->getBackgroundFlag());
  EXPECT_NEAR(0.5, text->getUnderlineOffset(), 1e-9);
  EXPECT_EQ(6u, text->getBackgroundFillColor());
  EXPECT_NEAR(1.0, text->getBackgroundBorderPadding().x, 1e-9);
  EXPECT_NEAR(2.0, text->getBackgroundBorderPadding().y, 1e-9);
}

TEST_F(CellText, MirroredTextsEndWithNegativeSizes)
{
  Style s;
  s.setTextStyle(addStyle(L"Mirrored"));
  s.setBool(Style::kIsBackwards, true);
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 1.0);
  EXPECT_TRUE(text->getBackwardsFlag());
  EXPECT_LT(text->getTextWidth(), 0.0);
  EXPECT_GT(text->getTextHeight(), 0.0);
  s.setBool(Style::kIsUpsideDown, true);
  s.applyToText(text.get(), 1.0);
  EXPECT_LT(text->getTextHeight(), 0.0);
}

TEST_F(CellText, UnknownStylesFallBackAndElementsOutsideADatabaseStayAsTheyAre)
{
  // No style of id 77: the default style's sizes are taken.
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr def = OdDgTextStyleTableRecord::createObject();
  def->setName(L"Default");
  def->setHeight(2.5);
  def->setWidth(1.25);
  styles->setDefaultStyle(def.get());
  Style s;
  s.setTextStyle(77);
  OdSmartPtr<OdDgText3d> text = inDatabase<OdDgText3d>();
  s.applyToText(text.get(), 2.0);
  EXPECT_NEAR(5.0, text->getTextHeight(), 1e-9);
  EXPECT_NEAR(2.5, text->getTextWidth(), 1e-9);

  Style bold;
  bold.setBool(Style::kIsBold, true);
  bold.setDouble(Style::kTextHeight, 9.0);
  OdSmartPtr<OdDgText3d> loose = OdDgText3d::createObject();
  loose->setOpenMode(kDgForWrite);
  const double height = loose->getTextHeight();
  bold.applyToText(loose.get(), 1.0);
  EXPECT_FALSE(loose->getBoldFlag());
  EXPECT_EQ(height, loose->getTextHeight());
  bold.applyToText(nullptr, 1.0);
  bold.applyToTextNode(nullptr, 1.0);
}
} // namespace

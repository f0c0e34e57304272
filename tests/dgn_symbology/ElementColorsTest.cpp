// Colours of graphic elements as red, green and blue, through the colour
// table of their database.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "cells/DgCellHeaderElements.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"

using namespace levelfixture;

namespace
{
// Elements from add are in the test database, while those from make belong to none; the
// conversions below depend on that difference.
class ElementColors : public DatabaseTest
{
protected:
  // A value that no palette entry holds, so that it needs an extended colour.
  OdUInt32 freshRgb()
  {
    // The loop ends only when a value is not found. Each step changes all three colour bytes, and
    // the masks keep the result to 24 bits.
    for (OdUInt32 rgb = 0x123457;; rgb += 0x010203)
    {
      OdUInt32 index = 0;
      if (!OdDgColorTable::findColorIndexByRGB(db.get(), rgb & 0xFFFFFF, index))
        return rgb & 0xFFFFFF;
    }
  }
};
} // namespace

TEST_F(ElementColors, OutsideADatabaseNothingConverts)
{
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  // Reading and writing fail differently here: a colour that cannot be looked up is not
  // applicable, while setting one reports the missing owner.
  EXPECT_EQ(errorOf([&] { line->getColor(); }), eNotApplicable);
  EXPECT_EQ(errorOf([&] { line->setColor(0x0000FFu, false); }), eOwnerNotSet);
  EXPECT_EQ(errorOf([&] { line->setColor(OdDgCmColor(OdDgCmColor::kByDgnIndex), false); }), eOwnerNotSet);
  EXPECT_EQ(line->getColorIndex(), 0u) << "a refused conversion leaves the colour";
}

TEST_F(ElementColors, PaletteValuesGiveTheirIndexAndOthersAnExtendedColour)
{
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  for (OdUInt32 index : {1u, 5u, 200u})
  {
    SCOPED_TRACE(index);
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(db.get(), index);
    ASSERT_EQ(line->setColor(rgb, false), eOk);
    // A palette may hold the same value at several indexes, and setting by value takes the first.
    // The expected index is therefore looked up and not assumed to be the one the value came from.
    OdUInt32 first = 0;
    ASSERT_TRUE(OdDgColorTable::findColorIndexByRGB(db.get(), rgb, first));
    EXPECT_EQ(line->getColorIndex(), first);
    EXPECT_EQ(line->getColor(), rgb);
  }
  const OdUInt32 rgb = freshRgb();
  const OdUInt32 before = OdDgColorTable::getExtendedColorCount(db.get());
  ASSERT_EQ(line->setColor(rgb, false), eOk);
  // Indexes below 256 belong to the palette; extended colours start at 256.
  EXPECT_GE(line->getColorIndex(), 256u);
  EXPECT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), before + 1);
  EXPECT_EQ(line->getColor(), rgb);
  // The same value again reuses the colour.
  OdSmartPtr<OdDgLine3d> other = add<OdDgLine3d>();
  ASSERT_EQ(other->setColor(rgb, false), eOk);
  EXPECT_EQ(other->getColorIndex(), line->getColorIndex());
  EXPECT_EQ(OdDgColorTable::getExtendedColorCount(db.get()), before + 1);
}

TEST_F(ElementColors, AnIndexTheDatabaseDoesNotKnowIsNotApplicable)
{
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // Extended colours are numbered above the low byte, so this lies past the last one: with 2 in
  // the table it is (2 + 5) x 256 = 1792. Setting the index is accepted unchecked, and only
  // reading the colour fails.
  const OdUInt32 unknown = (OdDgColorTable::getExtendedColorCount(db.get()) + 5) * 256;
  ASSERT_EQ(line->setColorIndex(unknown), eOk);
  EXPECT_EQ(errorOf([&] { line->getColor(); }), eNotApplicable);
}

TEST_F(ElementColors, ByLevelAnswersTheLevelsColour)
{
  OdDgLevelTableRecordPtr level = addLevel("Red");
  level->setElementColorIndex(3);
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // The level has to be assigned for by level to mean anything: the colour is read as element,
  // level, index 3, palette value.
  line->setLevelId(level->elementId(), false);
  ASSERT_EQ(line->setColorIndex(0xFFFFFFFFu), eOk);
  EXPECT_EQ(line->getColor(), OdDgColorTable::lookupRGB(db.get(), 3));
  // A level that is itself by level has no colour to give.
  level->setElementColorIndex(0xFFFFFFFFu);
  EXPECT_EQ(errorOf([&] { line->getColor(); }), eNotApplicable);
}

TEST_F(ElementColors, ColourObjectsByTheirMethod)
{
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  OdDgCmColor index(OdDgCmColor::kByDgnIndex);
  index.setColorIndex(42);
  ASSERT_EQ(line->setColor(index, false), eOk);
  EXPECT_EQ(line->getColorIndex(), 42u);

  // By level and by cell keep their reserved values, not black.
  ASSERT_EQ(line->setColor(OdDgCmColor(OdDgCmColor::kByLevel), false), eOk);
  EXPECT_EQ(line->getColorIndex(), 0xFFFFFFFFu);
  ASSERT_EQ(line->setColor(OdDgCmColor(OdDgCmColor::kByCell), false), eOk);
  EXPECT_EQ(line->getColorIndex(), 0xFFFFFFFEu);

  // A true colour and a colour book colour go by their value.
  const OdUInt32 rgb = freshRgb();
  OdDgCmColor book;
  // Red comes from the low byte: 0x123457 splits into red 0x57, green 0x34 and blue 0x12. The
  // names set next do not change which index is chosen.
  book.setRGB(static_cast<OdUInt8>(rgb), static_cast<OdUInt8>(rgb >> 8), static_cast<OdUInt8>(rgb >> 16));
  ASSERT_TRUE(book.setNames(OdString("Ochre"), OdString("Earth")));
  ASSERT_EQ(line->setColor(book, false), eOk);
  EXPECT_GE(line->getColorIndex(), 256u);
  EXPECT_EQ(line->getColor(), rgb);
}

TEST_F(ElementColors, ChildrenFollowWhenAsked)
{
  OdSmartPtr<OdDgCellHeader3d> cell = add<OdDgCellHeader3d>();
  OdDgElementPtr child = cell->addNewChild(OdDgLine3d::desc());
  ASSERT_FALSE(child.isNull());
  const OdUInt32 rgb = OdDgColorTable::lookupRGB(db.get(), 9);
  OdUInt32 expected = 0;
  ASSERT_TRUE(OdDgColorTable::findColorIndexByRGB(db.get(), rgb, expected));
  ASSERT_EQ(cell->setColor(rgb, false), eOk);
  EXPECT_EQ(cell->getColorIndex(), expected);
  // Holds only because a new child does not start with the expected colour; otherwise the check
  // after the second call would prove nothing.
  EXPECT_NE(child->getColorIndex(), expected);
  ASSERT_EQ(cell->setColor(rgb, true), eOk);
  EXPECT_EQ(child->getColorIndex(), expected);
}

TEST_F(ElementColors, ReadOnlyElementsRefuse)
{
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->setColorIndex(4);
  // The colour is set first, since the element refuses changes from here on; reading still works.
  line->setOpenMode(kDgForRead);
  EXPECT_EQ(errorOf([&] { line->setColor(0xFFFFFFu, false); }), eNotOpenForWrite);
  EXPECT_EQ(line->getColorIndex(), 4u);
  EXPECT_NO_THROW(line->getColor());
}

/*
 * Checks the sheet definition's defaults, its guarded setters, its three separate change flags,
 * the standard size table and the way the size name travels in a model's header. The first two
 * tests drive a bare SheetDefinition in memory, where each step builds on the state left by the
 * one before. The last test writes a CDGModel to bytes and reads them into a second one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "models/DgSheetDefinition.h"

TEST(DgSheetDefinition, DefaultsAndCheckedSetters)
{
  SheetDefinition s;
  EXPECT_EQ(297.0, s.getWidth());
  EXPECT_EQ(210.0, s.getHeight());
  EXPECT_EQ(1.0, s.getAnnotationScale());
  EXPECT_EQ(OdString("mm"), s.getSheetUnit().label);
  EXPECT_EQ(1000.0, s.getSheetUnit().numerator);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 1e-11 is positive yet refused, so the lower limit lies a little above zero. NaN needs its own
  // case because a test such as "value < limit" is false for it and would let it through.
  for (double bad : {0.0, -5.0, 1e-11, nan})
  {
    s.setWidth(bad);
    s.setHeight(bad);
    s.setAnnotationScale(bad);
  }
  EXPECT_EQ(297.0, s.getWidth());
  EXPECT_EQ(210.0, s.getHeight());
  EXPECT_FALSE(s.sheetLinkageChanged());
  EXPECT_FALSE(s.annotationScaleLinkageChanged());
  for (double bad : {-0.5, nan})
    s.setTopMargin(bad);
  EXPECT_FALSE(s.sheetLinkageChanged());
  // Zero is a legal margin though not a legal width, and it raises the flag even though the margin
  // was already 0.
  s.setTopMargin(0.0);
  EXPECT_TRUE(s.sheetLinkageChanged());
  s.setAnnotationScale(2.0);
  EXPECT_TRUE(s.annotationScaleLinkageChanged());
  EXPECT_FALSE(s.extensionLinkageChanged());
  s.setExtensionValue(3);
  EXPECT_TRUE(s.extensionLinkageChanged());
  s.clearChangeFlags();
  EXPECT_FALSE(s.sheetLinkageChanged() || s.annotationScaleLinkageChanged() || s.extensionLinkageChanged());
}

TEST(DgSheetDefinition, StandardSizesPrintAreaAndScale)
{
  SheetDefinition s;
  s.setStandardSheetSize(22);  // nothing, not even the name
  EXPECT_TRUE(s.getSizeName().isEmpty());
  // Size 0 sets only the name: the dimensions stay, and the sheet does not count as changed.
  s.setStandardSheetSize(0);
  EXPECT_EQ(OdString("CUSTOM"), s.getSizeName());
  EXPECT_EQ(297.0, s.getWidth());
  EXPECT_FALSE(s.sheetLinkageChanged());

  s.setShowPrintArea(true);
  EXPECT_FALSE(s.isPrintAreaShown());  // all margins 0
  s.setStandardSheetSize(2);
  EXPECT_EQ(OdString("ANSI A (Cut Sheet)"), s.getSizeName());
  EXPECT_EQ(0.2794, s.getWidth());
  EXPECT_EQ(0.2159, s.getHeight());
  for (double m : {s.getTopMargin(), s.getLeftMargin(), s.getBottomMargin(), s.getRightMargin()})
    EXPECT_EQ(0.00635, m);
  EXPECT_TRUE(s.isPrintAreaShown());
  s.setShowPrintArea(false);
  EXPECT_FALSE(s.isPrintAreaShown());
  s.setStandardSheetSize(21);
  EXPECT_EQ(OdString("ISO A4"), s.getSizeName());
  // A standard size sets the margins as well, so the 0.00635 left by the previous size is gone.
  EXPECT_EQ(0.297, s.getWidth());
  EXPECT_EQ(0.0, s.getTopMargin());

  s.setOrigin(1.0, 2.0);
  s.setRotation(0.5);
  s.setLeftMargin(0.25);
  // Lengths and positions are multiplied, the angle is not: 0.297 becomes 0.594 while the rotation
  // stays 0.5. Doubling is exact in binary floating point, so exact comparison works.
  s.scale(2.0);
  EXPECT_EQ(2.0, s.getOriginX());
  EXPECT_EQ(4.0, s.getOriginY());
  EXPECT_EQ(0.594, s.getWidth());
  EXPECT_EQ(0.42, s.getHeight());
  EXPECT_EQ(0.5, s.getLeftMargin());
  EXPECT_EQ(0.5, s.getRotation());
}

// The sheet size name travels as string key 53 of sheet models only.
TEST(DgSheetDefinition, SizeNameInTheModelHeader)
{
  // A sheet model writes its changed sheet through the linkage classes.
  OdDgModuleScope module;
  for (int type : {0, 1})
  {
    CDGModel m;
    m.setType(type);
    m.sheetDefinition().setStandardSheetSize(20);
    const OdDgModelBytes s = m.toStream(1, 5.0);
    CDGModel back;
    ASSERT_EQ(0, back.readFromStream(&s));
    EXPECT_EQ(type == 1 ? OdString("ISO A3") : OdString(), back.sheetDefinition().getSizeName()) << type;
    // Reading fills the fields without raising the flag, so a loaded sheet does not look edited.
    EXPECT_FALSE(back.sheetDefinition().sheetLinkageChanged());
  }
}

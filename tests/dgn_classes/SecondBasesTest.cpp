// The registration flags of the element classes, and the second bases of
// the dimension kinds (their tools) and of the raster classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "dimensions/DgDimensionTemplate.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterHeaderElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"
#include "cells/DgSharedCellElements.h"

namespace
{
class DgSecondBases : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

template <class T>
OdSmartPtr<T> make()
{
  return OdSmartPtr<T>(T::desc()->create());
}
} // namespace

TEST_F(DgSecondBases, CustomFlagsOfTheRegisteredClasses)
{
  struct Case
  {
    const char* name;
    OdRxClass* (*desc)();
    OdUInt32 flags;
  };
  const std::vector<Case> cases = {
    {"line", &OdDgLine2d::desc, 3},
    {"graphics base", &OdDgGraphicsElement::desc, 3},
    {"dimension base", &OdDgDimension::desc, 3},
    {"dimension kind", &OdDgDimNote::desc, 3},
    {"shared cell definition", &OdDgSharedCellDefinition::desc, 5},
    {"shared cell reference", &OdDgSharedCellReference::desc, 3},
    {"raster attachment component base", &OdDgRasterAttachmentComponent::desc, 0},
    {"binary component", &OdDgRasterAttachmentComponentBinary::desc, 0},
    {"mask component", &OdDgRasterAttachmentComponentMask::desc, 0},
    {"raster attachment header", &OdDgRasterAttachmentHeader::desc, 3},
    {"mesh", &OdDgMeshQuadGrid::desc, 3},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(c.desc(), nullptr) << c.name;
    EXPECT_EQ(c.desc()->customFlags(), c.flags) << c.name;
  }
}

TEST_F(DgSecondBases, EveryDimensionKindCarriesItsToolOverItsOwnTemplate)
{
  struct Kind
  {
    OdRxClass* (*desc)();
    OdUInt32 code;
  };
  const std::vector<Kind> kinds = {
    {&OdDgDimSizeArrow::desc, 1},       {&OdDgDimSizeStroke::desc, 2},          {&OdDgDimSingleLocation::desc, 3},
    {&OdDgDimStackedLocation::desc, 4}, {&OdDgDimAngleSize::desc, 5},           {&OdDgDimArcSize::desc, 6},
    {&OdDgDimAngleLocation::desc, 7},   {&OdDgDimArcLocation::desc, 8},         {&OdDgDimAngleLines::desc, 9},
    {&OdDgDimRadius::desc, 11},         {&OdDgDimDiameter::desc, 12},           {&OdDgDimDiameterParallel::desc, 13},
    {&OdDgDimDiameterPerpendicular::desc, 14}, {&OdDgDimCustomLinear::desc, 15}, {&OdDgDimOrdinate::desc, 16},
    {&OdDgDimRadiusExtended::desc, 17}, {&OdDgDimDiameterExtended::desc, 18},   {&OdDgDimCenter::desc, 19},
    {&OdDgDimAngleAxisX::desc, 50},     {&OdDgDimAngleAxisY::desc, 51},         {&OdDgDimLabelLine::desc, 52},
    {&OdDgDimNote::desc, 53},
  };
  for (const Kind& k : kinds)
  {
    OdRxObjectPtr obj = k.desc()->create();
    OdDgDimension* dim = OdDgDimension::cast(obj.get()).get();
    ASSERT_NE(dim, nullptr) << k.code;
    OdDgDimTool* tool = dynamic_cast<OdDgDimTool*>(dim);
    ASSERT_NE(tool, nullptr) << k.code;
    EXPECT_EQ(dim->dimTemplate().getDimensionType(), k.code);
    EXPECT_EQ(tool->pairsOfKind(k.code), OdDgDimTool::pairsOfKind(k.code));
    // The template a fresh kind gets is the kind's default.
    OdDgDimTemplate expected;
    expected.setDimensionType(k.code);
    expected.setDefaultTemplate();
    EXPECT_EQ(dim->dimTemplate().word(), expected.word()) << k.code;
  }
}

TEST_F(DgSecondBases, ToolSettersReachTheDimensionAndMarkItModified)
{
  OdSmartPtr<OdDgDimSizeArrow> arrow = make<OdDgDimSizeArrow>();
  OdDgDimToolSizeArrow& tool = *arrow;
  arrow->setModified(false);
  tool.setTerminator1(4);
  EXPECT_EQ(arrow->dimTemplate().getTerminator(1), 4u);
  EXPECT_TRUE(arrow->isModified());

  // A pair the kind does not offer changes nothing.
  OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
  OdDgDimToolNote& noteTool = *note;
  const OdUInt32 before = note->dimTemplate().word();
  note->setModified(false);
  noteTool.setTemplateBit15(true);
  EXPECT_EQ(note->dimTemplate().word(), before);
  EXPECT_FALSE(note->isModified());
  EXPECT_FALSE(noteTool.getTemplateBit15());
}

TEST_F(DgSecondBases, AxisKindsShareOneToolAndOnlyRasterClassesAreRasters)
{
  OdSmartPtr<OdDgDimAngleAxisX> x = make<OdDgDimAngleAxisX>();
  OdSmartPtr<OdDgDimAngleAxisY> y = make<OdDgDimAngleAxisY>();
  EXPECT_NE(dynamic_cast<OdDgDimToolAngleAxis*>(x.get()), nullptr);
  EXPECT_NE(dynamic_cast<OdDgDimToolAngleAxis*>(y.get()), nullptr);
  EXPECT_EQ(dynamic_cast<OdDgDimToolAngleLines*>(x.get()), nullptr);
  // The abstract dimension makes nothing.
  EXPECT_EQ(OdDgDimension::desc()->create().get(), nullptr);

  EXPECT_NE(dynamic_cast<OdDgRaster*>(make<OdDgRasterHeader2d>().get()), nullptr);
  EXPECT_NE(dynamic_cast<OdDgRaster*>(make<OdDgRasterHeader3d>().get()), nullptr);
  EXPECT_NE(dynamic_cast<OdDgRaster*>(make<OdDgRasterComponent>().get()), nullptr);
  EXPECT_EQ(dynamic_cast<OdDgRaster*>(make<OdDgRasterAttachmentHeader>().get()), nullptr);
  EXPECT_EQ(dynamic_cast<OdDgRaster*>(make<OdDgRasterFrame>().get()), nullptr);
  // The raster classes keep their element type and subtype.
  EXPECT_EQ(make<OdDgRasterHeader3d>()->getElementType(), 87);
  EXPECT_TRUE(make<OdDgRasterHeader3d>()->is3d());
  EXPECT_FALSE(make<OdDgRasterHeader2d>()->is3d());
  EXPECT_EQ(make<OdDgRasterComponent>()->getElementType(), 88);
}

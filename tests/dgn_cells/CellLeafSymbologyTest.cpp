// A 3D cell drawn as one object (here a smart solid) takes its first
// leaf's level as its layer and a material from the leaf's colour: the
// level's own assignment, the material table's assignment by level name,
// or the white material for a pure white palette colour.
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "cells/DgCellLeafSymbology.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgComplexElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgElementRedirection.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "../dgn_testkit/DgRecordingDraw.h"

namespace
{
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

// Traits that are a drawing too, as a vectorizer's are, drawing through a
// context.
class DrawingTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  void setAuxData(OdGiAuxiliaryData* data) override { aux = data; }
  OdGiAuxiliaryData* auxData() const override { return aux; }
  OdGiContext* ctx = nullptr;
  OdGiAuxiliaryData* aux = nullptr;
};

class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};
class ScreenContext : public OdGiContextForDgDatabase
{
};

class DgCellLeafSymbology : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(levels.isNull());
    level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Steelwork"), 0).get());
    ASSERT_FALSE(level.isNull());
    levelId = levels->add(level.get());
    ASSERT_FALSE(levelId.isNull());
    materials = db->getMaterialTable(kDgOpenForWrite);
    ASSERT_FALSE(materials.isNull());
  }
  OdDgElementId addMaterial(const char* name)
  {
    OdSmartPtr<OdDgMaterialTableRecord> m =
        OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    m->setName(OdString(name));
    const OdDgElementId id = db->addElement(m.get(), 0, materials->elementId());
    materials->appendChildId(id);
    return id;
  }
  // A smart solid whose only member is a line of that colour on the level.
  OdSmartPtr<OdDgCellHeader3d> solidWithLeaf(OdUInt32 color)
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    db->addElement(cell.get(), 0);
    EXPECT_EQ(cell->setName(OdString("Smart Solid")), eOk);
    OdSmartPtr<OdDgLine3d> leaf = OdDgLine3d::createObject();
    leaf->setEndPoint(OdGePoint3d(1, 0, 0));
    EXPECT_EQ(leaf->setColorIndex(color), eOk);
    EXPECT_EQ(leaf->setLevelEntryId(level->getEntryId()), eOk);
    cell->add(leaf.get());
    EXPECT_TRUE(cell->isBRepEntity());
    return cell;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTableRecordPtr level;
  OdDgElementId levelId;
  OdSmartPtr<OdDgMaterialTable> materials;
};
} // namespace

TEST_F(DgCellLeafSymbology, TheLeafsLevelIsTheLayerAndItsAssignmentTheMaterial)
{
  const OdDgElementId steel = addMaterial("Steel");
  level->addMaterialAssignment(std::make_pair(OdInt32(5), OdString("Steel")));
  OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(5);
  OdGiDummySubEntityTraits traits;
  cell->setAttributes(&traits);
  EXPECT_EQ(traits.layer(), stubOf(levelId));
  EXPECT_EQ(traits.material(), stubOf(steel));
  EXPECT_EQ(traits.lineType(), nullptr);          // a body has no line style

  // A material the traits already carry stays.
  OdGiDummySubEntityTraits preset;
  OdDbStub* given = stubOf(addMaterial("Given"));
  preset.setMaterial(given);
  odDgApplyLeafLayerAndMaterial(*cell, *OdDgElementId(cell->childIds().front()).openObject(), preset);
  EXPECT_EQ(preset.material(), given);
}

TEST_F(DgCellLeafSymbology, TheMaterialTableAssignsByLevelNameAndColour)
{
  const OdDgElementId glass = addMaterial("Glass");
  OdSmartPtr<OdDgMaterialTableExtXAttribute> settings =
      OdDgMaterialTableExtXAttribute::cast(OdDgMaterialTableExtXAttribute::desc()->create().get());
  ASSERT_FALSE(settings.isNull());
  OdDgMaterialAssignment a;
  a.setMaterialName(OdString("Glass"));
  OdDgLevelMaterialAssignmentData onLevel;
  onLevel.setLevelName(OdString("Steelwork"));
  onLevel.setColorFlag(7, true);
  a.addLevelData(onLevel);
  OdDgLevelMaterialAssignmentData elsewhere;
  elsewhere.setLevelName(OdString("Other"));
  elsewhere.setColorFlag(8, true);
  a.addLevelData(elsewhere);
  settings->addMaterialAssignment(a);
  const std::vector<OdUInt8> bytes = settings->getData();
  materials->addXAttribute(OdDgMaterialTableExtXAttribute::kHandlerId, 0, OdDgByteArray(bytes.begin(), bytes.end()));

  struct Case
  {
    OdUInt32 color;
    bool glass;
  } cases[] = {{7, true}, {8, false}, {9, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.color);
    OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(c.color);
    OdGiDummySubEntityTraits traits;
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.material() == stubOf(glass), c.glass);
  }
  OdDgDatabaseMaterialSources sources(db.get());
  EXPECT_EQ(sources.assignedByIndex(levelId, 7), glass);
  EXPECT_TRUE(sources.assignedByIndex(OdDgElementId(), 7).isNull());
  EXPECT_TRUE(sources.materialNamed(OdString("Nothing")).isNull());
}

TEST_F(DgCellLeafSymbology, APureWhitePaletteColourTakesTheWhiteMaterial)
{
  // Find a palette entry that is white and one that is not.
  OdUInt32 white = 256, other = 256;
  for (OdUInt32 i = 0; i < 256; ++i)
  {
    const bool isWhite = (OdDgColorTable::lookupRGB(db.get(), i) & 0xFFFFFF) == 0xFFFFFF;
    if (isWhite && white == 256)
      white = i;
    if (!isWhite && other == 256)
      other = i;
  }
  ASSERT_LT(white, 256u);
  ASSERT_LT(other, 256u);
  const OdDgElementId whiteMaterial = db->getDefaultWhiteMaterialId();
  ASSERT_FALSE(whiteMaterial.isNull());
  {
    OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(white);
    OdGiDummySubEntityTraits traits;
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.material(), stubOf(whiteMaterial));
  }
  OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(other);
  OdGiDummySubEntityTraits traits;
  cell->setAttributes(&traits);
  EXPECT_EQ(traits.material(), nullptr);
}

TEST_F(DgCellLeafSymbology, ByCellColoursOfLeavesInAModelOrOutsideReadAsIndexZero)
{
  OdSmartPtr<OdDgCellHeader3d> loose = OdDgCellHeader3d::createObject();
  OdSmartPtr<OdDgLine3d> leaf = OdDgLine3d::createObject();
  ASSERT_EQ(leaf->setColorIndex(0xFFFFFFFEu), eOk);
  EXPECT_EQ(odDgLeafDrawColor(*loose, *leaf), OdUInt32(0xC3000000));
  ASSERT_EQ(leaf->setColorIndex(0xFFFFFFFFu), eOk);
  EXPECT_EQ(odDgLeafDrawColor(*loose, *leaf), OdUInt32(0xC0000000));
  ASSERT_EQ(leaf->setColorIndex(12), eOk);
  EXPECT_EQ(odDgLeafDrawColor(*loose, *leaf), OdUInt32(0xC300000C));
  // A resident cell in no model keeps the by-cell method.
  OdSmartPtr<OdDgCellHeader3d> resident = OdDgCellHeader3d::createObject();
  db->addElement(resident.get(), 0);
  ASSERT_EQ(leaf->setColorIndex(0xFFFFFFFEu), eOk);
  EXPECT_EQ(odDgLeafDrawColor(*resident, *leaf), OdUInt32(0xC1000000));
}

TEST_F(DgCellLeafSymbology, APrintStyleColourReplacesTheLeafsColourAndItsMaterial)
{
  const OdDgElementId steel = addMaterial("Steel");
  level->addMaterialAssignment(std::make_pair(OdInt32(5), OdString("Steel")));
  OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(5);
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
  print->setDatabase(db.get());
  screen->setDatabase(db.get());
  const OdCmEntityColor printed = OdDgColorTable::lookupTrueColor(db.get(), 9);
  ASSERT_NE(printed.color(), OdDgColorTable::lookupTrueColor(db.get(), 5).color());

  struct Case
  {
    const char* what;
    bool printing;
    bool entry;
    int kind;
    bool leafColour;
  };
  const Case cases[] = {
    {"printed with an index colour", true, true, OdDgPlotStyleData::kColorIndex, false},
    {"printed with an RGB colour", true, true, OdDgPlotStyleData::kColorRgb, false},
    {"a colour of neither kind", true, true, OdDgPlotStyleData::kColorOther, true},
    {"printed without an entry", true, false, OdDgPlotStyleData::kColorIndex, true},
    {"shown on screen", false, true, OdDgPlotStyleData::kColorIndex, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.entry)
    {
      OdDgSymbologyCacheEntry e;
      // RGB value: red in the low byte.
      const OdUInt32 rgb = printed.red() | (OdUInt32(printed.green()) << 8) | (OdUInt32(printed.blue()) << 16);
      e.plotStyle.setColorOverride(static_cast<OdUInt8>(c.kind), c.kind == OdDgPlotStyleData::kColorRgb ? rgb : 9);
      cell->pushSymbologyCache(e);
    }
    DrawingTraits traits;
    traits.ctx = c.printing ? static_cast<OdGiContext*>(print.get()) : screen.get();
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.layer(), stubOf(levelId));
    if (c.leafColour)
    {
      EXPECT_EQ(traits.material(), stubOf(steel));
      EXPECT_NE(traits.trueColor().color(), printed.color());
    }
    else
    {
      EXPECT_EQ(traits.trueColor().color(), printed.color());
      // The leaf's colour index names the material no more.
      EXPECT_NE(traits.material(), stubOf(steel));
    }
    if (c.entry)
      cell->popSymbologyCache();
  }
}

// A cell drawn as one area with holes takes its outer member's symbology,
// but a material of the header's own stays; only the white material, which
// stands for none, gives way to the member's.
TEST_F(DgCellLeafSymbology, AGroupedHoleKeepsTheHeadersMaterialUnlessItIsTheWhiteOne)
{
  const OdDgElementId brick = addMaterial("Brick");
  const OdDgElementId tile = addMaterial("Tile");
  const OdDgElementId white = db->getDefaultWhiteMaterialId();
  ASSERT_FALSE(white.isNull());

  auto square = [](double x0, double size) {
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(x0, x0, 0), OdGePoint3d(x0 + size, x0, 0),
                                 OdGePoint3d(x0 + size, x0 + size, 0), OdGePoint3d(x0, x0 + size, 0),
                                 OdGePoint3d(x0, x0, 0)})
      s->addVertex(p);
    return s;
  };
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  OdSmartPtr<OdDgShape3d> outer = square(0, 10);
  ASSERT_TRUE(outer->setMaterial(tile));
  cell->add(outer.get());
  OdSmartPtr<OdDgShape3d> inner = square(2, 2);
  inner->setHoleFlag(true);
  cell->add(inner.get());
  ASSERT_EQ(cell->setPropertyBit15(true), eOk);
  ASSERT_TRUE(cell->isGroupedHole());

  struct Case
  {
    const char* what;
    OdDgElementId header;
    OdDgElementId expected;
  };
  const Case cases[] = {
      {"the header's own material", brick, brick},
      {"the white material yields to the member's", white, tile},
      {"no material of the header's", OdDgElementId(), tile},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The white material is no material table record: the header names
    // it by handle.
    if (c.header == white)
      ASSERT_EQ(cell->setInternalMaterial(2, white.getHandle()), eOk);
    else
      ASSERT_TRUE(cell->setMaterial(c.header));
    OdGiDummySubEntityTraits traits;
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.material(), stubOf(c.expected));
  }
}

namespace
{
// A drawing through a context whose traits name a print style; each member
// handed to the geometry notes whether a print style is in force then.
class PrintingDraw : public OdGiWorldDraw
{
public:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    void draw(const OdGiDrawable*) override { inForce.push_back(ctx->activePlotStyleData() != nullptr); }
    OdGiContextForDgDatabaseToPlotStyleSupport* ctx = nullptr;
    std::vector<bool> inForce;
  };
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiContext* context() const override { return m_geometry.ctx; }
  mutable Geometry m_geometry;
  mutable OdGiDummySubEntityTraits m_traits;
};
} // namespace

TEST_F(DgCellLeafSymbology, APrintStyleOfTheHeaderPrintsItsMembers)
{
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  ASSERT_FALSE(style.isNull());
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 6);
  const OdDgElementId styleId = db->addElement(style.get(), 0);
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(db.get());

  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  for (double x : {1.0, 2.0})
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(x, 0, 0));
    cell->add(line.get());
  }

  for (bool plotting : {true, false})
  {
    SCOPED_TRACE(plotting ? "plotting" : "on screen");
    print->setPlotGeneration(plotting);
    PrintingDraw draw;
    draw.m_geometry.ctx = print.get();
    draw.m_traits.setPlotStyleName(stubOf(styleId));
    EXPECT_TRUE(cell->worldDraw(&draw));
    EXPECT_EQ(draw.m_geometry.inForce, std::vector<bool>(2, plotting));
    // The context is as it was once the cell is drawn.
    EXPECT_EQ(print->activePlotStyleData(), nullptr);
  }
}

// A complex shape of members that differ and a text node draw their parts
// themselves: the print style of the composite reaches them as a cell's
// does its members.
TEST_F(DgCellLeafSymbology, APrintStyleOfAComplexShapeOrATextNodePrintsItsParts)
{
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  ASSERT_FALSE(style.isNull());
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 6);
  const OdDgElementId styleId = db->addElement(style.get(), 0);
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(db.get());

  OdSmartPtr<OdDgComplexShape> shape = OdDgComplexShape::createObject();
  db->addElement(shape.get(), 0);
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 3, 0)};
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgLine3d> side = OdDgLine3d::createObject();
    side->setStartPoint(corners[i]);
    side->setEndPoint(corners[(i + 1) % 3]);
    // Sides of their own colours: the shape draws them one by one.
    ASSERT_EQ(side->setColorIndex(static_cast<OdUInt32>(i + 1)), eOk);
    shape->add(side.get());
  }
  ASSERT_FALSE(shape->isSymbologyUniform());

  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  db->addElement(node.get(), 0);
  for (const char* words : {"one", "two"})
  {
    OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
    text->setText(OdString(words));
    text->setCharacterHeight(1.0);
    text->setCharacterWidth(1.0);
    node->add(text.get());
  }

  struct Case
  {
    const char* what;
    const OdDgElement* composite;
    std::size_t parts;
  };
  const Case cases[] = {{"complex shape", shape.get(), 3}, {"text node", node.get(), 2}};
  for (const Case& c : cases)
    for (bool plotting : {true, false})
    {
      SCOPED_TRACE(std::string(c.what) + (plotting ? ", plotting" : ", on screen"));
      print->setPlotGeneration(plotting);
      PrintingDraw draw;
      draw.m_geometry.ctx = print.get();
      draw.m_traits.setPlotStyleName(stubOf(styleId));
      c.composite->worldDraw(&draw);
      EXPECT_EQ(draw.m_geometry.inForce, std::vector<bool>(c.parts, plotting));
      EXPECT_EQ(print->activePlotStyleData(), nullptr);
    }
}

TEST_F(DgCellLeafSymbology, TheLeafGivesOnlyItsLayerColourAndWeight)
{
  // The leaf thick and heavy, the header of thickness 0 and weight 0: the
  // body takes the leaf's weight and the header's thickness.
  OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(5);
  OdDgElementPtr leaf = OdDgElementId(cell->childIds().front()).openObject(kDgForWrite);
  ASSERT_FALSE(leaf.isNull());
  leaf->setThickness(2.5);
  ASSERT_EQ(leaf->setLineWeight(6), eOk);
  OdGiDummySubEntityTraits leafTraits;
  leaf->setAttributes(&leafTraits);
  // A plain cell of the same symbology draws in the header's own traits.
  OdSmartPtr<OdDgCellHeader3d> plain = OdDgCellHeader3d::createObject();
  db->addElement(plain.get(), 0);
  ASSERT_FALSE(plain->isBRepEntity());
  ASSERT_EQ(plain->getLineWeight(), cell->getLineWeight());
  OdGiDummySubEntityTraits headerTraits;
  plain->setAttributes(&headerTraits);
  // Only a setup where leaf and header differ tells anything.
  ASSERT_NE(leafTraits.thickness(), headerTraits.thickness());
  ASSERT_NE(leafTraits.lineWeight(), headerTraits.lineWeight());

  OdGiDummySubEntityTraits traits;
  cell->setAttributes(&traits);
  EXPECT_EQ(traits.layer(), stubOf(levelId));
  EXPECT_EQ(traits.lineWeight(), leafTraits.lineWeight());
  EXPECT_EQ(traits.thickness(), headerTraits.thickness());
  EXPECT_EQ(traits.lineType(), nullptr); // a body has no line style
}

TEST_F(DgCellLeafSymbology, TheLeafsLevelIsTakenAsItIsDrawnWhereAnotherLevelStandsInForIt)
{
  // While a reference is drawn its level may stand in for the master's: the
  // body goes on the level standing in, with that level's material.
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr other = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Concrete"), 0).get());
  ASSERT_FALSE(other.isNull());
  const OdDgElementId otherId = levels->add(other.get());
  ASSERT_FALSE(otherId.isNull());
  const OdDgElementId steel = addMaterial("Steel");
  const OdDgElementId concrete = addMaterial("Concrete");
  level->addMaterialAssignment(std::make_pair(OdInt32(5), OdString("Steel")));
  other->addMaterialAssignment(std::make_pair(OdInt32(5), OdString("Concrete")));
  OdSmartPtr<OdDgCellHeader3d> cell = solidWithLeaf(5);
  OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
  screen->setDatabase(db.get());

  {
    DrawingTraits traits;
    traits.ctx = screen.get();
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.layer(), stubOf(levelId));
    EXPECT_EQ(traits.material(), stubOf(steel));
  }
  odDgRedirectElementId(levelId, otherId);
  {
    DrawingTraits traits;
    traits.ctx = screen.get();
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.layer(), stubOf(otherId));
    EXPECT_EQ(traits.material(), stubOf(concrete));
  }
  odDgRedirectElementId(levelId, OdDgElementId());
}

TEST_F(DgCellLeafSymbology, AByCellLeafOfASolidInAModelIsDrawnInColourIndexZero)
{
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject(kDgForWrite).get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  ASSERT_EQ(cell->setName(OdString("Smart Solid")), eOk);
  ASSERT_EQ(cell->setColorIndex(3), eOk);
  model->addElement(cell.get());
  OdSmartPtr<OdDgLine3d> leaf = OdDgLine3d::createObject();
  leaf->setEndPoint(OdGePoint3d(1, 0, 0));
  ASSERT_EQ(leaf->setColorIndex(0xFFFFFFFEu), eOk);
  ASSERT_EQ(leaf->setLevelEntryId(level->getEntryId()), eOk);
  cell->add(leaf.get());
  ASSERT_TRUE(cell->isBRepEntity());
  ASSERT_FALSE(cell->getRootModelId().isNull());

  // What colour index 0 on that level is drawn as, and what the header's
  // own colour is: the body must take the first and not the second.
  OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
  screen->setDatabase(db.get());
  OdCmEntityColor zero;
  ASSERT_TRUE(screen->resolveColor(0, zero, level.get(), nullptr, true, db.get()));
  OdCmEntityColor own;
  ASSERT_TRUE(screen->resolveColor(3, own, level.get(), nullptr, true, db.get()));
  ASSERT_NE(zero.color(), own.color());

  // With by-cell resolution on, a leaf drawn by itself would take the
  // header's colour; the body of a cell in a model does not.
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  for (bool byCell : {false, true})
  {
    SCOPED_TRACE(byCell);
    aux->setFlag10(byCell);
    DrawingTraits traits;
    traits.ctx = screen.get();
    traits.setAuxData(aux.get());
    cell->setAttributes(&traits);
    EXPECT_EQ(traits.layer(), stubOf(levelId));
    EXPECT_EQ(traits.trueColor().color(), zero.color());
  }
}

// A referenced drawing's layers as the host's levels and back: the weight
// table both ways, the switches, colours and linetypes that cross, and
// levels that find no layer.
#include <cmath>

#include "DwgDbModuleParts.h"
#include "DwgModuleTestKit.h"
#include "OdError.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTables.h"

using namespace dwgtest;

TEST(LayerWeights, DgnWeightsAndDrawingLineWeightsConvertByTheTable)
{
  // The pairs 7 and 8, and 35 and 36, stand on both sides of a step, so moving a limit by one
  // fails here. Negative line weights give 0.
  const struct
  {
    int lineWeight;
    OdUInt32 dgn;
  } toDgn[] = {{35, 2}, {36, 3}, {0, 0}, {-1, 0}, {211, 15}, {7, 0}, {8, 1}};
  for (const auto& c : toDgn)
    EXPECT_EQ(odDwgDbDgnWeightOfLineWeight(c.lineWeight), c.dgn) << c.lineWeight;
  // Several weights share a value: 11 to 13 give 158, and 15 and the tested weights up to 31 give
  // 211, while 32 and above give 0. Of the negatives only -1 and -2 pass through. The way back is
  // not exact: line weight 35 becomes 2, and 2 becomes 30.
  const struct
  {
    OdInt32 dgn;
    int lineWeight;
  } toDrawing[] = {{0, 0},    {1, 13},   {2, 30},   {3, 40},   {4, 53},   {5, 70},   {6, 80},   {7, 100}, {8, 106},
                   {9, 120},  {10, 140}, {11, 158}, {12, 158}, {13, 158}, {14, 200}, {15, 211}, {20, 211}, {31, 211},
                   {32, 0},   {40, 0},   {-1, -1},  {-2, -2},  {-3, 0}};
  for (const auto& c : toDrawing)
    EXPECT_EQ(odDwgDbLineWeightOfDgnWeight(c.dgn), c.lineWeight) << c.dgn;
}

namespace
{
struct Levels : public ModuleTest
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn;
  // Declared before the drawing, so that it is destroyed after it.
  OdDbHostAppServices drawingServices;
  OdDbDatabasePtr drawing;
  // Opened for writing in SetUp and held for the whole test. The imports fill it, and level()
  // looks names up in it.
  OdDgLevelTablePtr table;

  void SetUp() override
  {
    ModuleTest::SetUp();
    dgn = services->createDatabase();
    dgn->initialize();
    drawing = drawingServices.createDatabase();
    table = dgn->getLevelTable(kDgOpenForWrite);
  }
  // Returns the layer still open for writing, so a test can set its properties after it has joined
  // the table.
  OdDbLayerTableRecordPtr addLayer(const wchar_t* name)
  {
    OdDbObjectPtr layers = drawing->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(name));
    static_cast<OdDbSymbolTable*>(layers.get())->add(layer.get());
    return layer;
  }
  // Fetches the layer from the drawing by name, so the checks see what the drawing holds and not a
  // pointer kept from before.
  OdDbLayerTableRecordPtr layer(const wchar_t* name)
  {
    OdDbObjectPtr layers = drawing->getLayerTableId().openObject();
    const OdDbObjectId id = static_cast<OdDbSymbolTable*>(layers.get())->getAt(OdString(name));
    return OdDbLayerTableRecord::cast(id.openObject(OdDb::kForWrite).get());
  }
  OdSmartPtr<OdDgLevelTableRecord> level(const char* name)
  {
    const OdDgElementId id = table->getAt(OdString(name));
    // A name without a level gives a null pointer, which the tests check before they use it.
    return OdDgLevelTableRecord::cast(id.isNull() ? OdDgElementPtr().get() : dgn->openForWrite(id).get());
  }
};
} // namespace

TEST_F(Levels, LayersBecomeLevelsWithTheirSwitchesColourWeightAndLinetype)
{
  const OdDbObjectId dashed = addLinetype(drawing.get(), L"DASHED", {1.0, -1.0});
  OdDbLayerTableRecordPtr walls = addLayer(L"WALLS");
  walls->setIsLocked(true);
  walls->setIsFrozen(true);
  walls->setIsPlottable(false);
  walls->setDescription(L"outer walls");
  OdCmEntityColor red;
  red.setColorMethod(OdCmEntityColor::kByACI);
  red.setColorIndex(1);
  walls->setColor(red);
  walls->setLineWeight(OdDb::LineWeight(35));
  // Must be an id from the same drawing, hence the linetype is added to it first.
  walls->setLinetypeObjectId(dashed);
  OdDbLayerTableRecordPtr doors = addLayer(L"DOORS");
  doors->setIsOff(true);
  doors->setColor(OdCmEntityColor(0, 0, 255));
  doors->setLineWeight(OdDb::LineWeight(36));

  dwg()->importLayersAsLevels(drawing.get(), table.get());

  OdSmartPtr<OdDgLevelTableRecord> w = level("WALLS");
  ASSERT_FALSE(w.isNull());
  EXPECT_EQ(w->getDescription(), OdString("outer walls"));
  // Bit 14 carries the layer's frozen state, as the way back in the next test also shows.
  EXPECT_TRUE(w->getFlagBit14());
  // WALLS is frozen but not off. Display follows the off switch alone, so the two states stay
  // apart.
  EXPECT_TRUE(w->getIsDisplayed());
  // Access 1 stands for a locked layer and 0 for an unlocked one, as DOORS shows below.
  EXPECT_EQ(w->getElementAccess(), 1u);
  EXPECT_FALSE(w->getIsPlotted());
  // Colour number 1 is red: the level's colour is red (the DGN table keeps
  // red in the low byte), not the DGN colour 1, which is blue.
  ASSERT_EQ(OdCmEntityColor::lookUpRGB(1), 0xFF0000u);
  EXPECT_EQ(OdDgColorTable::lookupRGB(dgn.get(), w->getElementColorIndex()), 0x0000FFu);
  // Line weight 35 by the weight table. DOORS has 36 and lands one step higher, at 3.
  EXPECT_EQ(w->getElementLineWeight(), 2u);
  EXPECT_EQ(w->getElementLineStyleEntryId(), 0xFFFFCEu);
  // The linetype crosses by name, as text in linkage 70.
  EXPECT_EQ(w->getStringLinkageText(70), OdString("DASHED"));
  OdSmartPtr<OdDgLevelTableRecord> d = level("DOORS");
  ASSERT_FALSE(d.isNull());
  EXPECT_FALSE(d->getIsDisplayed());
  EXPECT_EQ(d->getElementAccess(), 0u);
  EXPECT_EQ(d->getElementLineWeight(), 3u);
  // Blue, given as (0, 0, 255), has its 255 in the high byte in the DGN order.
  EXPECT_EQ(OdDgColorTable::lookupRGB(dgn.get(), d->getElementColorIndex()), 0xFF0000u);
}

TEST_F(Levels, LevelsWriteTheirStateBackOntoTheLayersOfTheirNames)
{
  // Added up front under the name that line code 3 leads to, so the layer written later can find
  // it.
  addLinetype(drawing.get(), L"DGN3", {1.0, -0.5});
  OdDbLayerTableRecordPtr walls = addLayer(L"WALLS");
  walls->setIsLocked(true);
  addLayer(L"DOORS");
  dwg()->importLayersAsLevels(drawing.get(), table.get());
  // The lock comes back as it went.
  dwg()->applyLevelsToLayers(drawing.get(), table.get());
  // The import stored the lock in the level, and writing the level back keeps it.
  EXPECT_TRUE(layer(L"WALLS")->isLocked());

  OdSmartPtr<OdDgLevelTableRecord> d = level("DOORS");
  d->setIsDisplayed(false);
  d->setFlagBit14(true);
  d->setElementColorIndex(5);
  // Weight 12 is one of those that share line weight 158, which is checked below.
  d->setElementLineWeight(12);
  d->setElementLineStyleEntryId(3);
  // A level that names no layer changes nothing.
  OdDgElementPtr extra = odDgCreateLevelRecord(OdString("NOLAYER"), 500);
  dgn->addElement(extra.get(), 0, table->elementId());
  odDgAppendTableRecord(table.get(), extra.get());
  // Counted after the extra level is in the table and before the levels are applied, so a layer
  // made for it would show.
  const std::size_t layersBefore =
      static_cast<OdDbSymbolTable*>(drawing->getLayerTableId().openObject().get())->recordIds().size();

  dwg()->applyLevelsToLayers(drawing.get(), table.get());
  OdDbLayerTableRecordPtr doors = layer(L"DOORS");
  EXPECT_TRUE(doors->isOff());
  EXPECT_TRUE(doors->isFrozen());
  // Only display and bit 14 were changed on the level, and its access stayed as imported, so the
  // layer must not become locked.
  EXPECT_FALSE(doors->isLocked());
  EXPECT_TRUE(doors->color().isByACI());
  // The level's index 5 is written as colour number 5. On import the colour was matched by its
  // red, green and blue values instead.
  EXPECT_EQ(doors->color().colorIndex(), 5);
  EXPECT_EQ(int(doors->lineWeight()), 158);
  // No name in linkage 70 and line code 3: the drawing's "DGN3".
  OdDbObjectPtr dgn3 = doors->linetypeObjectId().openObject();
  ASSERT_FALSE(dgn3.isNull());
  EXPECT_EQ(static_cast<OdDbSymbolTableRecord*>(dgn3.get())->getName(), OdString(L"DGN3"));
  EXPECT_EQ(static_cast<OdDbSymbolTable*>(drawing->getLayerTableId().openObject().get())->recordIds().size(),
            layersBefore);
  // Not a drawing: nothing at all.
  EXPECT_NO_THROW(dwg()->applyLevelsToLayers(nullptr, table.get()));
  // A DGN database is given where a drawing is expected. The call must return without throwing, as
  // it does for the null above.
  EXPECT_NO_THROW(dwg()->importLayersAsLevels(dgn.get(), table.get()));
}

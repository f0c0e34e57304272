// Levels, blocks, block references and materials as host code sees them.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "hosting/DgHostAccessPE.h"
#include "levels/DgLevelRecord.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgSharedCellElements.h"
#include "levels/DgLevelClasses.h"
#include "references/DgReferenceAttachment.h"

using dbtest::codeOf;

namespace
{
class DgnHostAccessPE : public dbtest::FreshDatabase
{
protected:
  OdDgElementPtr addLevel(const char* name, OdUInt32 entry)
  {
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    return level;
  }
  OdDgElementPtr create(OdRxClass* cls) { return OdDgElement::cast(cls->create().get()); }
};
} // namespace

TEST_F(DgnHostAccessPE, LevelsTurnOffAndOnThroughTheirDisplayFlag)
{
  OdDbBaseLayerPE* pe = odDgLayerPE();
  OdDgElementPtr level = addLevel("Walls", 70);
  EXPECT_EQ(pe->getLayerName(level.get()), OdString("Walls"));
  // A new level is shown.
  ASSERT_TRUE(odDgReadLevel(*level).getIsDisplayed());
  EXPECT_FALSE(pe->isLayerOff(level.get()));
  const CDGLevel before = odDgReadLevel(*level);
  const std::size_t xattrs = level->xAttributeSet().size();

  db->startTransaction();
  pe->setLayerOff(level.get(), true);
  db->endTransaction();
  EXPECT_TRUE(pe->isLayerOff(level.get()));
  const CDGLevel after = odDgReadLevel(*level);
  // Only the display flag changed.
  EXPECT_EQ(after.getFlags(), static_cast<OdUInt16>(before.getFlags() & ~CDGLevel::kDisplayed));
  EXPECT_EQ(after.getEntryId(), 70u);
  EXPECT_EQ(pe->getLayerName(level.get()), OdString("Walls"));
  EXPECT_EQ(level->xAttributeSet().size(), xattrs);
  // The change was recorded: undo turns the level on again.
  ASSERT_TRUE(db->hasUndo());
  db->undo();
  EXPECT_FALSE(pe->isLayerOff(level->elementId().openObject().get()));

  OdDgElementPtr again = level->elementId().openObject();
  EXPECT_FALSE(pe->getLayerFlagBit14(again.get()));
  pe->setLayerFlagBit14(again.get(), true);
  EXPECT_TRUE(pe->getLayerFlagBit14(again.get()));
  EXPECT_FALSE(pe->isLayerOff(again.get()));

  OdDgBaseLinetype lt;
  lt.patternLength = 3.0;
  lt.dashes = {1.0, -1.0};
  lt.flags = 0x7;
  EXPECT_FALSE(pe->getLayerLinetype(again.get(), lt));
  EXPECT_EQ(lt.patternLength, 0.0);
  EXPECT_TRUE(lt.dashes.empty());
  EXPECT_EQ(lt.flags, 0x1u);

  // Null is no level; another element is the caller's mistake.
  EXPECT_TRUE(pe->getLayerName(nullptr).isEmpty());
  EXPECT_FALSE(pe->isLayerOff(nullptr));
  pe->setLayerOff(nullptr, true);
  EXPECT_EQ(codeOf([&] { pe->isLayerOff(db->modelAt(0)); }), eNotThatKindOfClass);
}

TEST_F(DgnHostAccessPE, BlocksReferencesAndMaterials)
{
  OdDbBaseBlockPE* block = odDgBlockPE();
  OdDgModel* model = db->modelAt(0);
  EXPECT_TRUE(block->isBlockDatabaseResident(model));
  EXPECT_EQ(block->getBlockName(model), model->getName());
  OdDgElementPtr loose = create(OdDgSharedCellDefinition::desc());
  EXPECT_FALSE(block->isBlockDatabaseResident(loose.get()));
  OdDgElementPtr line = create(OdDgLine3d::desc());
  EXPECT_TRUE(block->getBlockName(line.get()).isEmpty());
  EXPECT_TRUE(block->isBlockDatabaseResident(nullptr));

  OdDbBaseBlockRefPE* ref = odDgBlockRefPE();
  struct Case
  {
    OdRxClass* cls;
    bool blockReference;
    bool referenceKind;
  };
  const Case cases[] = {
    {OdDgLine3d::desc(), false, false},
    {OdDgSharedCellReference::desc(), true, true},
    {OdDgReferenceAttachmentHeader::desc(), true, true},
    {OdDgDimSizeArrow::desc(), false, true},
  };
  for (const Case& c : cases)
  {
    OdDgElementPtr e = create(c.cls);
    ASSERT_FALSE(e.isNull()) << c.cls->name();
    EXPECT_EQ(ref->isBlockReference(e.get()), c.blockReference) << c.cls->name();
    EXPECT_EQ(ref->isReferenceKind(e.get()), c.referenceKind) << c.cls->name();
    EXPECT_FALSE(ref->hasOwnBlock(e.get()));
  }
  EXPECT_TRUE(ref->getBlockId(line.get()).isNull());
  EXPECT_EQ(ref->getBlockTransform(line.get()), OdGeMatrix3d::kIdentity);

  OdDbBaseMaterialPE* material = odDgMaterialPE();
  OdDgElementPtr white = create(OdDgWhiteMaterial::desc());
  EXPECT_TRUE(material->isDefaultMaterial(white.get()));
  EXPECT_FALSE(material->isDefaultMaterial(create(OdDgMaterialTableRecord::desc()).get()));
  EXPECT_FALSE(material->isDefaultMaterial(nullptr));
  EXPECT_TRUE(material->getMaterialName(white.get()).isEmpty());
}

TEST_F(DgnHostAccessPE, TheDefaultLevelOfANewDatabaseIsShownAndPlotted)
{
  OdDgElementPtr table = db->getLevelTable();
  ASSERT_FALSE(table.isNull());
  OdDgElementPtr level;
  for (const OdDgElementId& id : table->childIds())
    if (odDgTableRecordEntryId(id.openObject().get()) == 64)
      level = id.openObject();
  ASSERT_FALSE(level.isNull());
  const CDGLevel fields = odDgReadLevel(*level);
  EXPECT_TRUE(fields.getIsDisplayed());
  EXPECT_TRUE(fields.getFlag(CDGLevel::kPlotted));
  EXPECT_FALSE(fields.getFlag(CDGLevel::kFrozen));
  EXPECT_FALSE(odDgLayerPE()->isLayerOff(level.get()));
}

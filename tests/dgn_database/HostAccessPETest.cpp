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
#include "groups/DgNamedGroup.h"
#include "cells/DgSharedCellElements.h"
#include "levels/DgLevelClasses.h"
#include "references/DgReferenceAttachment.h"
#include "cells/DgCellHeaderElements.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "../dgn_testkit/DgSharedCellBuild.h"

using dbtest::codeOf;

namespace
{
// Calls the host-facing extension objects directly on elements of a fresh database and compares
// their answers with the level, dimension and model data underneath. The fixture adds two helpers:
// one enters a named level in the level table, the other makes an element that belongs to no
// database. The tests ask an extension about elements of its own kind and, for the most part, also
// about null or an element of another kind, since the two are answered differently. One test
// checks instead that looking an extension up through a class descriptor leads to the same shared
// objects.
class DgnHostAccessPE : public dbtest::FreshDatabase
{
protected:
  // The level is first added to the database with the table as its owner, and only then entered in
  // the table, which has to be open for write. Handle 0 leaves the choice of handle to the
  // database.
  OdDgElementPtr addLevel(const char* name, OdUInt32 entry)
  {
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    return level;
  }
  // The returned smart pointer keeps the element alive once the temporary from cls->create() is
  // gone. It is null when the class does not make a DGN element.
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
  // Taken before the change, so that the checks below can show that turning the level off disturbs
  // neither its other flags nor its extended attributes.
  const CDGLevel before = odDgReadLevel(*level);
  const std::size_t xattrs = level->xAttributeSet().size();

  // The transaction is what gives undo() below a recorded step to take back.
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
  ASSERT_TRUE(db->hasUndoData());
  db->undo();
  // Opened again by id, so the answer comes from what the database holds after the undo.
  EXPECT_FALSE(pe->isLayerOff(level->elementId().openObject().get()));

  OdDgElementPtr again = level->elementId().openObject();
  EXPECT_FALSE(pe->getLayerFlagBit14(again.get()));
  pe->setLayerFlagBit14(again.get(), true);
  EXPECT_TRUE(pe->getLayerFlagBit14(again.get()));
  // Bit 14 is kept apart from the display flag: setting it does not turn the level off.
  EXPECT_FALSE(pe->isLayerOff(again.get()));

  // Filled with values that a reset has to overwrite. The call returns false, yet still leaves a
  // defined linetype behind: length 0, no dashes and flags 0x1 in place of 0x7.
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
  // There is no result to check: the call passes by returning without an exception.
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
  // The definition was created but never added, so it is not resident in a database, while the
  // model above is.
  EXPECT_FALSE(block->isBlockDatabaseResident(loose.get()));
  OdDgElementPtr line = create(OdDgLine3d::desc());
  EXPECT_TRUE(block->getBlockName(line.get()).isEmpty());
  // Null answers true here, so a true answer alone does not prove that there is a block.
  EXPECT_TRUE(block->isBlockDatabaseResident(nullptr));

  OdDbBaseBlockRefPE* ref = odDgBlockRefPE();
  // The two answers differ for a dimension. Its class makes it a reference kind, but it becomes a
  // block reference only once it has a proxy cell, so a new one gives false and true.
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
  // An element that refers to no block gets a null id and the identity, a transform that moves
  // nothing, instead of an error.
  EXPECT_TRUE(ref->getBlockId(line.get()).isNull());
  EXPECT_EQ(ref->getBlockTransform(line.get()), OdGeMatrix3d::kIdentity);

  OdDbBaseMaterialPE* material = odDgMaterialPE();
  // The white material counts as the default one even though it was never added to a database. It
  // has no name, so the name cannot be used to recognise it.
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
  // The default level is found by its entry id, 64. The assertion after the loop stops the test
  // when there is none, before a null pointer is dereferenced.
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

TEST_F(DgnHostAccessPE, BlockReferencesAnswerTheirBlockAndPlacement)
{
  OdDbBaseBlockRefPE* ref = odDgBlockRefPE();
  OdDgModel* model = db->modelAt(0);
  // A shared cell reference: its definition, placed at its origin.
  OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, OdString("BOLT"));
  OdDgSharedCellReferencePtr scr = dgntest::addSharedCellReference(*db, *model, OdString("BOLT"));
  // Matrices apply from right to left: a vector is doubled first and then turned by 0.5 radians
  // about z.
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0);
  ASSERT_EQ(scr->setTransformation(turn), eOk);
  ASSERT_EQ(scr->setOrigin(OdGePoint3d(10, 20, 30)), eOk);
  EXPECT_TRUE(ref->isBlockReference(scr.get()));
  // The reference was given only the name BOLT; the id shows that the name leads to the definition
  // added above.
  EXPECT_EQ(ref->getBlockId(scr.get()), def->elementId());
  const OdGeMatrix3d placed = ref->getBlockTransform(scr.get());
  // The translation stands on the left so that it applies last. The other way round, the origin
  // itself would be turned and doubled.
  EXPECT_TRUE(placed.isEqualTo(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30)) * scr->getTransformation()));
  // Worked through: (1, 0, 0) becomes about (1.755, 0.959, 0) after doubling and turning, and
  // lands near (11.755, 20.959, 30) once the origin is added.
  EXPECT_TRUE((placed * OdGePoint3d(1, 0, 0))
                  .isEqualTo(OdGePoint3d(10, 20, 30) + turn * OdGeVector3d(1, 0, 0)));
  // A reference to a name no definition has: no block.
  OdDgSharedCellReferencePtr orphan = dgntest::addSharedCellReference(*db, *model, OdString("NONE"));
  EXPECT_TRUE(ref->getBlockId(orphan.get()).isNull());

  // A dimension is a block reference only through a proxy cell.
  OdSmartPtr<OdDgDimension> dimension = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  // A new dimension gets its stored fields when it is first prepared.
  dimension->prepareForSave();
  model->addElement(dimension.get());
  OdDgDimension* dim = dimension.get();
  // With no proxy cell set, the dimension answers like any element that refers to no block. The
  // same three questions are asked again after setProxyCell.
  EXPECT_FALSE(ref->isBlockReference(dim));
  EXPECT_TRUE(ref->getBlockId(dim).isNull());
  EXPECT_EQ(ref->getBlockTransform(dim), OdGeMatrix3d::kIdentity);
  OdDgElementPtr proxy = create(OdDgCellHeader3d::desc());
  model->addElement(proxy.get());
  OdGeMatrix3d placement;
  // A quarter turn about z, written as axes: x goes to +y and y goes to -x, with the origin at (5,
  // 6, 7).
  placement.setCoordSystem(OdGePoint3d(5, 6, 7), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), OdGeVector3d(0, 0, 1));
  ASSERT_TRUE(OdDgDimension::setProxyCell(dim, proxy->elementId(), placement));
  EXPECT_TRUE(ref->isBlockReference(dim));
  EXPECT_EQ(ref->getBlockId(dim), proxy->elementId());
  // The size of one UOR in the model's working units. The block transform is expected in working
  // units, so the stored placement has to be scaled by it.
  const double m = model->convertUORsToWorkingUnits(1.0);
  OdGeMatrix3d rotation = placement;
  // Clearing the translation leaves the turn alone, so that the product below can apply each part
  // as a separate step.
  rotation.setTranslation(OdGeVector3d());
  // Turn, then move, then scale, so the scale also reaches the offset. For example, (1, 0, 0)
  // turns to (0, 1, 0), moves to (5, 7, 7) and ends at (5m, 7m, 7m).
  const OdGeMatrix3d expected =
      OdGeMatrix3d::scaling(m) * OdGeMatrix3d::translation(OdGeVector3d(5, 6, 7)) * rotation;
  EXPECT_TRUE(ref->getBlockTransform(dim).isEqualTo(expected));

  // Blocks by name: a definition, a named group, a model.
  OdDbBaseBlockPE* block = odDgBlockPE();
  EXPECT_EQ(block->getBlockName(def.get()), OdString("BOLT"));
  OdDgElementPtr group = create(OdDgNamedGroupHeader::desc());
  // A named group's block name comes from its string linkage 43, so setting that on a group
  // outside any database is enough.
  group->setStringLinkageText(43, OdString("Doors"));
  EXPECT_EQ(block->getBlockName(group.get()), OdString("Doors"));
}

TEST_F(DgnHostAccessPE, TheModuleAttachesEachExtensionToTheClassesThatAnswerIt)
{
  // Each row names a class, the extension asked of it and the object that must answer. A class may
  // share its object with others, as the model, the shared cell definition and the named group do
  // for blocks.
  const struct
  {
    OdRxClass* cls;
    OdRxClass* extension;
    OdRxObject* instance;
  } rows[] = {
      {OdDgDatabase::desc(), OdDbBaseDatabasePE::desc(), odDgDatabasePE()},
      {OdDgModel::desc(), OdDbBaseLayoutPE::desc(), odDgLayoutPE()},
      {OdDgModel::desc(), OdDbBaseBlockPE::desc(), odDgBlockPE()},
      {OdDgSharedCellDefinition::desc(), OdDbBaseBlockPE::desc(), odDgBlockPE()},
      {OdDgNamedGroupHeader::desc(), OdDbBaseBlockPE::desc(), odDgBlockPE()},
      {OdDgLine3d::desc(), OdDbBaseBlockRefPE::desc(), odDgBlockRefPE()},
      {OdDgSharedCellReference::desc(), OdDbBaseBlockRefPE::desc(), odDgBlockRefPE()},
      {OdDgReferenceAttachmentHeader::desc(), OdDbBaseBlockRefPE::desc(), odDgBlockRefPE()},
      {OdDgLevelTableRecord::desc(), OdDbBaseLayerPE::desc(), odDgLayerPE()},
      {OdDgMaterialTableRecord::desc(), OdDbBaseMaterialPE::desc(), odDgMaterialPE()},
      {OdDgWhiteMaterial::desc(), OdDbBaseMaterialPE::desc(), odDgMaterialPE()},
      {OdDgDisplayStyleTableRecord::desc(), OdDbBaseVisualStylePE::desc(), odDgVisualStylePE()},
  };
  for (const auto& r : rows)
  {
    // A null descriptor stops the test here, before name() and getX() are called through it.
    ASSERT_NE(r.cls, nullptr);
    ASSERT_NE(r.extension, nullptr);
    SCOPED_TRACE(r.cls->name());
    // Pointers are compared, so another object of the same extension class would not pass.
    EXPECT_EQ(r.cls->getX(r.extension).get(), r.instance);
  }
  // A level answers no block reference questions.
  EXPECT_TRUE(OdDgLevelTableRecord::desc()->getX(OdDbBaseBlockRefPE::desc()).isNull());
  // A database is asked through itself, and answers with the database side.
  const OdRxObjectPtr found(db->queryX(OdDbBaseDatabasePE::desc()), kOdRxAttach);
  EXPECT_EQ(found.get(), static_cast<OdRxObject*>(odDgDatabasePE()));
  EXPECT_EQ(odDgDatabasePE()->getFilename(db.get()), db->getFilename());
}

TEST_F(DgnHostAccessPE, VisualStylesAreDisplayStyles)
{
  OdDbBaseVisualStylePE* pe = odDgVisualStylePE();
  OdSmartPtr<OdDgDisplayStyleTableRecord> style = create(OdDgDisplayStyleTableRecord::desc());
  style->setName(OdString("Wireframe"));
  style->setHideInPickerFlag(false);
  EXPECT_EQ(pe->getVisualStyleName(style.get()), OdString("Wireframe"));
  // The switch follows the style's hide-in-picker flag: off while the style is offered, on once it
  // is hidden.
  EXPECT_FALSE(pe->getVisualStyleSwitch(style.get()));
  style->setHideInPickerFlag(true);
  EXPECT_TRUE(pe->getVisualStyleSwitch(style.get()));
  OdDgElementPtr line = create(OdDgLine3d::desc());
  EXPECT_TRUE(pe->getVisualStyleName(line.get()).isEmpty());
  // An element that is no display style answers as a hidden style does, so true does not prove
  // that a style was given.
  EXPECT_TRUE(pe->getVisualStyleSwitch(line.get()));
}

TEST_F(DgnHostAccessPE, LayoutsAnswerTheirExtentsAndWhetherTheirRangeIsABox)
{
  OdDbBaseLayoutPE* layout = odDgLayoutPE();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(model, nullptr);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(1, 2, 0));
  line->setEndPoint(OdGePoint3d(40, 30, 0));
  model->addElement(line.get());
  OdGeExtents3d own, answered;
  // The model's own answer is the yardstick, both result code and corners, so the test does not
  // depend on how extents are computed.
  const OdResult ownResult = model->getGeomExtents(own);
  EXPECT_EQ(layout->getModelExtents(model, answered), ownResult);
  EXPECT_EQ(answered.minPoint(), own.minPoint());
  EXPECT_EQ(answered.maxPoint(), own.maxPoint());
  // Null comes back as a result code here, while an element of the wrong kind makes hasValidRange
  // throw at the end of this test.
  EXPECT_EQ(layout->getModelExtents(nullptr, answered), eNullObjectPointer);

  // A new model stores no range yet.
  EXPECT_FALSE(layout->hasValidRange(model));
  EXPECT_FALSE(layout->hasValidRange(nullptr));
  // Equal corners still make a box, so the comparison on each axis allows equality. Each inverted
  // row breaks one axis only, so a check that skipped an axis would fail its row.
  struct Case
  {
    const char* what;
    OdGePoint3d low, high;
    bool box;
  } cases[] = {
    {"a box", {0, 0, 0}, {1000, 500, 0}, true},
    {"a point", {7, 7, 7}, {7, 7, 7}, true},
    {"x inverted", {10, 0, 0}, {0, 5, 0}, false},
    {"y inverted", {0, 5, 0}, {10, 0, 0}, false},
    {"z inverted", {0, 0, 5}, {10, 10, 0}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    model->setStoredRange(c.low, c.high);
    OdGePoint3d low, high;
    // Read back to show that inverted corners are stored as given and not sorted. The refusal
    // therefore comes from hasValidRange, not from a changed range.
    model->getStoredRange(low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(layout->hasValidRange(model), c.box);
  }
  OdDgElementPtr level = addLevel("Other", 77);
  EXPECT_EQ(codeOf([&] { layout->hasValidRange(level.get()); }), eNotThatKindOfClass);
}

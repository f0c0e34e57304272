// Operations on a model as a whole: adding elements, erasing it with its
// views, what it refers to, entry ids, sheet values and drawing order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "elements/DgGraphicsElementPE.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterAttachmentLink.h"
#include "references/DgReferenceRecord.h"
#include "tables/DgTables.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgCellRecord.h"
#include "linkages/DgLinkageKinds.h"
#include "geometry/DgLinearElements.h"
#include "references/DgRasterComponentElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdMemoryStream.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "models/DgModelReactor.h"
#include "storage/DgFiler.h"

namespace
{
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class ModelOperations : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    ASSERT_FALSE(db->models().empty());
    model = db->models().front();
  }

  // A second model in the table, with its own view group.
  OdDgModelPtr addModel(OdUInt32 entryId)
  {
    OdDgModelPtr m = OdDgModel::createObject();
    m->setEntryId(entryId);
    CDGModel record;
    record.setName(OdString("Second"));
    m->setHeaderData(record.toStreamAsIs());
    db->addElement(m.get(), 0);
    db->getModelTable()->add(m->elementId());
    return m;
  }
};

TEST_F(ModelOperations, ElementsJoinTheListOfTheirKind)
{
  model->graphicElementIds().clear();
  model->controlElementIds().clear();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdSmartPtr<OdDgVariablesList> variables = OdDgVariablesList::createObject();
  const OdDgElementId lineId = model->addElement(line.get());
  ASSERT_FALSE(lineId.isNull());
  EXPECT_EQ(db.get(), line->database());
  EXPECT_EQ(model->elementId(), line->ownerId());
  EXPECT_EQ(model->elementId(), line->getRootModelId());
  const OdDgElementId varId = model->addElement(variables.get());
  ASSERT_FALSE(varId.isNull());
  EXPECT_EQ(std::vector<OdDgElementId>{lineId}, model->graphicElementIds());
  EXPECT_EQ(std::vector<OdDgElementId>{varId}, model->controlElementIds());

  // The lists keep every addition, even of an element they hold.
  EXPECT_EQ(lineId, model->addElement(line.get()));
  EXPECT_EQ((std::vector<OdDgElementId>{lineId, lineId}), model->graphicElementIds());

  // A model has one variables list.
  OdSmartPtr<OdDgVariablesList> second = OdDgVariablesList::createObject();
  EXPECT_TRUE(model->addElement(second.get()).isNull());
  EXPECT_EQ(1u, model->controlElementIds().size());
  EXPECT_TRUE(second->elementId().isNull());
}

TEST_F(ModelOperations, AddingIsRefusedWhereTheElementCannotBelong)
{
  model->graphicElementIds().clear();
  EXPECT_EQ(eAlreadyInDb, codeOf([&] { model->addElement(nullptr); }));

  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdSmartPtr<OdDgLine3d> foreign = OdDgLine3d::createObject();
  other->addElement(foreign.get(), 0);
  EXPECT_EQ(eWrongDatabase, codeOf([&] { model->addElement(foreign.get()); }));

  // Owned by something other than the model.
  OdSmartPtr<OdDgLine3d> owned = OdDgLine3d::createObject();
  db->addElement(owned.get(), 0, db->getModelTable()->elementId());
  EXPECT_EQ(eInvalidOwnerObject, codeOf([&] { model->addElement(owned.get()); }));
  // An element of the database without an owner is taken.
  OdSmartPtr<OdDgLine3d> loose = OdDgLine3d::createObject();
  db->addElement(loose.get(), 0);
  EXPECT_EQ(loose->elementId(), model->addElement(loose.get()));

  model->setReadOnly(true);
  OdSmartPtr<OdDgLine3d> late = OdDgLine3d::createObject();
  EXPECT_EQ(eNotApplicable, codeOf([&] { model->addElement(late.get()); }));
  EXPECT_TRUE(late->elementId().isNull());
  EXPECT_EQ(std::vector<OdDgElementId>{loose->elementId()}, model->graphicElementIds());
}

TEST_F(ModelOperations, ErasingAModelTakesItsViewsAlong)
{
  EXPECT_EQ(eCannotBeErasedByCaller, model->erase(true));
  EXPECT_FALSE(model->elementId().isErased());

  OdDgModelPtr second = addModel(5);
  const OdDgElementId own = second->getViewGroup(true);
  ASSERT_FALSE(own.isNull());
  // A group of the default model with one view that shows the second.
  const OdDgElementId mixedId = model->getViewGroup(true);
  OdDgViewGroupPtr mixed = OdDgViewGroup::cast(mixedId.openObject().get());
  ASSERT_FALSE(mixed.isNull());
  const OdDgElementId movedId = mixed->getViewIds().back();
  OdDgView::cast(movedId.openObject().get())->setModelIndex(5);
  ASSERT_TRUE(mixed->hasViewsOfSeveralModels());
  EXPECT_EQ(std::vector<OdDgElementId>{own}, odDgModelViewGroupIds(*second));

  db->setActiveModelId(second->elementId());
  ASSERT_EQ(5u, db->getActiveModelEntryId());
  ASSERT_EQ(eOk, second->erase(true));
  EXPECT_TRUE(own.isErased());
  EXPECT_FALSE(mixedId.isErased());
  EXPECT_EQ(static_cast<OdInt32>(model->getEntryId()), OdDgView::cast(movedId.openObject().get())->getModelIndex());
  EXPECT_EQ(model->getEntryId(), db->getActiveModelEntryId());

  ASSERT_EQ(eOk, second->erase(false));
  EXPECT_FALSE(own.isErased());
  EXPECT_FALSE(second->elementId().isErased());
}

TEST_F(ModelOperations, ReferencesAndEntryIds)
{
  model->graphicElementIds().clear();
  model->controlElementIds().clear();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdSmartPtr<OdDgVariablesList> variables = OdDgVariablesList::createObject();
  model->addElement(line.get());
  model->addElement(variables.get());
  const OdDgElementId group = model->getViewGroup(true);
  OdDgModelPtr other = OdDgModel::createObject();
  db->addElement(other.get(), 0);
  model->setAcsElementId(other->elementId());
  // A standard line style is not reported.
  model->setDefaultLineStyle(3);
  const std::vector<OdDgElementId> refs = odDgModelCollectReferences(*model);
  ASSERT_GE(refs.size(), 4u);
  EXPECT_EQ(other->elementId(), refs[0]);
  EXPECT_EQ(line->elementId(), refs[1]);
  EXPECT_EQ(variables->elementId(), refs[2]);
  EXPECT_EQ(group, refs[3]);

  // The last assigned number is free: the next follows it.
  EXPECT_EQ(0u, odDgModelTableMaxEntryId(db.get()));
  db->setLastModelId(7);
  EXPECT_EQ(8u, odDgModelTableNextEntryId(db.get()));
  EXPECT_EQ(8, db->getLastModelId());
  // A live model carries the last number: the next follows the largest.
  OdDgModelPtr high = addModel(20);
  addModel(8);
  EXPECT_EQ(20u, odDgModelTableMaxEntryId(db.get()));
  EXPECT_EQ(21u, odDgModelTableNextEntryId(db.get()));
  // An erased model still counts for the largest.
  ASSERT_EQ(eOk, high->erase(true));
  EXPECT_EQ(20u, odDgModelTableMaxEntryId(db.get()));
  db->setLastModelId(0x7FFFFFFF);
  EXPECT_EQ(eInvalidIndex, codeOf([&] { odDgModelTableNextEntryId(db.get()); }));
  EXPECT_EQ(eNotInDatabase, codeOf([&] { odDgModelTableNextEntryId(nullptr); }));
}

TEST_F(ModelOperations, SheetValuesCheckedAndStoredInTheHeader)
{
  OdDgSheetModelValues sheet(*model);
  // A new model's sheet, even a design model's; only a sheet model's
  // header keeps it.
  EXPECT_EQ(297.0, sheet.getSheetWidth());
  model->setType(1);
  EXPECT_EQ(297.0, sheet.getSheetWidth());
  EXPECT_EQ(210.0, sheet.getSheetHeight());
  EXPECT_EQ(OdString("mm"), sheet.getSheetUnit().label);

  struct Case
  {
    std::function<void()> set;
    std::function<double()> get;
    double expected;
  } cases[] = {
    {[&] { sheet.setSheetWidth(0.0); }, [&] { return sheet.getSheetWidth(); }, 297.0},
    {[&] { sheet.setSheetWidth(-5.0); }, [&] { return sheet.getSheetWidth(); }, 297.0},
    {[&] { sheet.setSheetHeight(100.0); }, [&] { return sheet.getSheetHeight(); }, 100.0},
    {[&] { sheet.setTopMargin(-1.0); }, [&] { return sheet.getTopMargin(); }, 0.0},
    {[&] { sheet.setLeftMargin(2.5); }, [&] { return sheet.getLeftMargin(); }, 2.5},
    {[&] { sheet.setSheetRotation(0.5); }, [&] { return sheet.getSheetRotation(); }, 0.5},
  };
  for (const Case& c : cases)
  {
    c.set();
    EXPECT_EQ(c.expected, c.get());
  }
  // Through the stored header.
  CDGModel stored;
  ASSERT_EQ(0, stored.readFromStream(&model->headerData()));
  EXPECT_EQ(100.0, stored.sheetDefinition().getHeight());
  EXPECT_EQ(2.5, stored.sheetDefinition().getLeftMargin());

  sheet.setStandardSheetSize(2);
  EXPECT_EQ(OdString("ANSI A (Cut Sheet)"), sheet.getSheetSizeName());
  EXPECT_EQ(0.2794, sheet.getSheetWidth());
  EXPECT_EQ(0.00635, sheet.getBottomMargin());
  const OdDgByteArray before = model->headerData();
  sheet.setStandardSheetSize(22);
  EXPECT_EQ(before, model->headerData());
  sheet.setStandardSheetSize(0);
  EXPECT_EQ(OdString("CUSTOM"), sheet.getSheetSizeName());
  EXPECT_EQ(0.2794, sheet.getSheetWidth());

  sheet.setSheetOrigin(OdGePoint2d(1, 2));
  EXPECT_EQ(OdGePoint2d(1, 2), sheet.getSheetOrigin());

  model->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { sheet.setSheetWidth(10.0); }));
}

// The sheet model's own operations: checks as the sheet definition makes
// them, the values kept in its header through a save and a new read.
TEST_F(ModelOperations, SheetModelOperationsCheckAndKeepTheSheet)
{
  OdDgSheetModelPtr sheet = OdDgSheetModel::createObject();
  odDgModelTableAdd(db.get(), sheet.get(), false);
  sheet->setName(OdString("Paper"));
  EXPECT_EQ(1, sheet->getType());
  EXPECT_EQ(297.0, sheet->getSheetWidth());
  EXPECT_EQ(210.0, sheet->getSheetHeight());
  EXPECT_EQ(OdString("mm"), sheet->getSheetUnit().label);

  struct Case
  {
    const char* what;
    std::function<void()> set;
    std::function<double()> get;
    double expected;
  } cases[] = {
    {"zero width", [&] { sheet->setSheetWidth(0.0); }, [&] { return sheet->getSheetWidth(); }, 297.0},
    {"negative height", [&] { sheet->setSheetHeight(-5.0); }, [&] { return sheet->getSheetHeight(); }, 210.0},
    {"top margin 0", [&] { sheet->setTopMargin(0.0); }, [&] { return sheet->getTopMargin(); }, 0.0},
    {"negative right", [&] { sheet->setRightMargin(-1.0); }, [&] { return sheet->getRightMargin(); }, 0.0},
    {"rotation", [&] { sheet->setSheetRotation(0.25); }, [&] { return sheet->getSheetRotation(); }, 0.25},
    {"extension", [&] { sheet->setExtensionValue(7); }, [&] { return double(sheet->getExtensionValue()); }, 7.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_EQ(c.expected, c.get());
  }
  const OdDgByteArray unchanged = sheet->headerData();
  sheet->setStandardSheetSize(22);
  EXPECT_EQ(unchanged, sheet->headerData());
  sheet->setStandardSheetSize(2);
  EXPECT_EQ(OdString("ANSI A (Cut Sheet)"), sheet->getSheetSizeName());
  EXPECT_EQ(0.2794, sheet->getSheetWidth());
  EXPECT_EQ(0.2159, sheet->getSheetHeight());
  for (double m : {sheet->getLeftMargin(), sheet->getRightMargin(), sheet->getTopMargin(), sheet->getBottomMargin()})
    EXPECT_EQ(0.00635, m);
  sheet->setStandardSheetSize(0);
  EXPECT_EQ(OdString("CUSTOM"), sheet->getSheetSizeName());
  EXPECT_EQ(0.2794, sheet->getSheetWidth());
  sheet->setShowSheetBoundary(true);
  sheet->setShowPrintArea(true);
  sheet->setSheetOrigin(OdGePoint2d(3, 4));
  UnitDefinition inches = sheet->getSheetUnit();
  inches.label = OdString("in");
  inches.numerator = 1.0;
  inches.denominator = 0.0254;
  sheet->setSheetUnit(inches);
  // A unit alone is kept too (it is stored with the sheet's size).
  EXPECT_EQ(OdString("in"), sheet->getSheetUnit().label);

  const std::string path = ::testing::TempDir() + "vt_sheet_model_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDgSheetModelPtr read;
  for (const OdDgModelPtr& m : back->models())
    if (m->getName() == OdString("Paper"))
      read = OdDgSheetModel::cast(m.get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(OdString("CUSTOM"), read->getSheetSizeName());
  EXPECT_EQ(0.2159, read->getSheetHeight());
  EXPECT_EQ(0.00635, read->getBottomMargin());
  EXPECT_EQ(0.25, read->getSheetRotation());
  EXPECT_EQ(7, read->getExtensionValue());
  EXPECT_TRUE(read->getShowSheetBoundary());
  EXPECT_TRUE(read->getShowPrintArea());
  EXPECT_EQ(OdGePoint2d(3, 4), read->getSheetOrigin());
  EXPECT_EQ(OdString("in"), read->getSheetUnit().label);
  EXPECT_EQ(0.0254, read->getSheetUnit().denominator);

  read->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { read->setSheetWidth(10.0); }));
  EXPECT_EQ(0.2794, read->getSheetWidth());
}

TEST_F(ModelOperations, SheetBoundaryExtentsReplaceAnEmptyBoxAndGrowAValidOne)
{
  model->setType(1);
  OdDgSheetModelValues sheet(*model);
  sheet.setSheetWidth(10.0);
  sheet.setSheetHeight(5.0);
  sheet.setSheetOrigin(OdGePoint2d(1, 1));
  OdGeExtents3d empty;
  ASSERT_EQ(eOk, odDgModelGetSheetBoundaryExtents(*model, empty));
  EXPECT_EQ(OdGePoint3d(1, 1, 0), empty.minPoint());
  EXPECT_EQ(OdGePoint3d(11, 6, 0), empty.maxPoint());

  // The sheet is no content: a sheet model without elements has no box.
  model->graphicElementIds().clear();
  model->controlElementIds().clear();
  OdGeExtents3d content;
  EXPECT_EQ(eInvalidExtents, odDgSheetModelGetGeomExtents(*model, content));
  // A line string across its range draws the range's box.
  OdSmartPtr<OdDgLineString3d> shape = OdDgLineString3d::createObject();
  const OdInt64 range[6] = {0, 0, 0, 10, 5, 0};
  ASSERT_EQ(eOk, shape->setRange(range, false));
  ASSERT_EQ(eOk, shape->addVertex(OdGePoint3d(0, 0, 0)));
  ASSERT_EQ(eOk, shape->addVertex(OdGePoint3d(10, 5, 0)));
  model->addElement(shape.get());
  EXPECT_EQ(eOk, odDgSheetModelGetGeomExtents(*model, content));

  OdGeExtents3d grown(OdGePoint3d(-4, 0, -1), OdGePoint3d(0, 2, 1));
  ASSERT_EQ(eOk, odDgModelGetSheetBoundaryExtents(*model, grown));
  EXPECT_EQ(OdGePoint3d(-4, 0, -1), grown.minPoint());
  EXPECT_EQ(OdGePoint3d(11, 6, 1), grown.maxPoint());
}

TEST_F(ModelOperations, OnlyTheFirstViewGroupIsFittedToTheModel)
{
  const std::vector<OdDgElementId> erased = model->viewGroupIds();
  ASSERT_FALSE(erased.empty());
  for (const OdDgElementId& g : db->getViewGroupTable()->members())
    ASSERT_EQ(eOk, g.openObject()->erase(true));
  // Without a group that stands nothing is fitted.
  EXPECT_NO_THROW(model->applyFirstViewGroupSetting());

  model->graphicElementIds().clear();
  OdSmartPtr<OdDgLineString3d> shape = OdDgLineString3d::createObject();
  const OdInt64 range[6] = {0, 0, 0, 5000, 3000, 0};
  ASSERT_EQ(eOk, shape->setRange(range, false));
  ASSERT_EQ(eOk, shape->addVertex(OdGePoint3d(0, 0, 0)));
  ASSERT_EQ(eOk, shape->addVertex(OdGePoint3d(5000, 3000, 0)));
  model->addElement(shape.get());
  OdDgViewGroupTablePtr table = db->getViewGroupTable();
  const OdDgElementId firstId = table->createModelViewGroup(model.get());
  const OdDgElementId laterId = table->createModelViewGroup(model.get());
  auto firstView = [](const OdDgElementId& groupId) {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    return OdDgView::cast(group->getViewIds().front().openObject().get());
  };
  const std::array<double, 3> low{{-1, -1, -1}}, high{{1, 1, 1}};
  ASSERT_TRUE(firstView(firstId)->fitToExtents(low, high));
  ASSERT_TRUE(firstView(laterId)->fitToExtents(low, high));
  const std::array<double, 3> small = firstView(laterId)->getDelta();

  // The model's first group is the erased one: the groups behind it are
  // not fitted in its place.
  model->applyFirstViewGroupSetting();
  EXPECT_EQ(small, firstView(firstId)->getDelta());
  EXPECT_EQ(small, firstView(laterId)->getDelta());

  for (const OdDgElementId& g : erased)
    model->removeViewGroupId(g);
  ASSERT_EQ(firstId, model->viewGroupIds().front());
  model->applyFirstViewGroupSetting();
  EXPECT_GT(firstView(firstId)->getDelta()[0], 1000.0);
  EXPECT_EQ(small, firstView(laterId)->getDelta());
}

// A model added to the table with a view group has that group's views
// fitted to it: a new sheet's views show its paper.
TEST_F(ModelOperations, AModelAddedWithAViewGroupHasItsViewsFitted)
{
  auto firstView = [](const OdDgElementId& groupId) {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    return OdDgView::cast(group->getViewIds().front().openObject().get());
  };
  OdDgSheetModelPtr sheet = OdDgSheetModel::createObject();
  sheet->setName(OdString("Sheet"));
  odDgModelTableAdd(db.get(), sheet.get(), true);
  const OdDgElementId own = sheet->getViewGroup(false);
  ASSERT_FALSE(own.isNull());
  const std::array<double, 3> added = firstView(own)->getDelta();

  // A group made for the sheet without the fit keeps the volume it is
  // made with, which is not the one the add left.
  const OdDgElementId plain = db->getViewGroupTable()->createModelViewGroup(sheet.get());
  EXPECT_NE(added, firstView(plain)->getDelta());
  // Fitting the added group again changes nothing: it was fitted.
  OdDgViewGroup::cast(own.openObject().get())->fitAllViews();
  EXPECT_EQ(added, firstView(own)->getDelta());
}

TEST_F(ModelOperations, DrawingOrderOperationsMoveIdsInTheGraphicList)
{
  // Display order changes apply to two-dimensional models.
  model->setFlagBit0(false);
  model->graphicElementIds().clear();
  std::vector<OdDgElementId> ids;
  for (int i = 0; i < 3; ++i)
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    ids.push_back(model->addElement(line.get()));
  }
  EXPECT_TRUE(odDgModelBringToFront(*model, {ids[0]}));
  EXPECT_EQ((std::vector<OdDgElementId>{ids[1], ids[2], ids[0]}), model->graphicElementIds());
  EXPECT_TRUE(odDgModelSendToBack(*model, {ids[0]}));
  EXPECT_EQ((std::vector<OdDgElementId>{ids[0], ids[1], ids[2]}), model->graphicElementIds());
  EXPECT_TRUE(odDgModelBringInFrontOf(*model, {ids[0]}, {ids[1]}));
  EXPECT_EQ((std::vector<OdDgElementId>{ids[1], ids[0], ids[2]}), model->graphicElementIds());
  EXPECT_TRUE(odDgModelSendBehind(*model, {ids[2]}, {ids[1]}));
  EXPECT_EQ((std::vector<OdDgElementId>{ids[2], ids[1], ids[0]}), model->graphicElementIds());
  EXPECT_FALSE(odDgModelBringToFront(*model, {}));
}
} // namespace

namespace
{
TEST_F(ModelOperations, AnnotativeElementsTakeANewAnnotationScale)
{
  model->graphicElementIds().clear();
  OdSmartPtr<OdDgAnnotationCellHeader2d> annotative = OdDgAnnotationCellHeader2d::createObject();
  OdSmartPtr<OdDgAnnotationCellHeader2d> plain = OdDgAnnotationCellHeader2d::createObject();
  model->addElement(annotative.get());
  model->addElement(plain.get());
  annotative->setAnnotative(true);
  ASSERT_TRUE(annotative->isAnnotative());
  model->setAnnotationScale(2.5);
  EXPECT_EQ(2.5, model->getAnnotationScale());
  EXPECT_EQ(2.5, annotative->getAnnotationScale());
  EXPECT_EQ(1.0, plain->getAnnotationScale());
  EXPECT_FALSE(plain->isAnnotative());
}

TEST_F(ModelOperations, SymbologyCachesLoseTheirNewestEntry)
{
  model->graphicElementIds().clear();
  model->controlElementIds().clear();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdSmartPtr<OdDgVariablesList> variables = OdDgVariablesList::createObject();
  model->addElement(line.get());
  model->addElement(variables.get());
  OdDgSymbologyCacheEntry overriding;
  overriding.overrideFlags[0] = 1;
  for (OdDgElement* e : {static_cast<OdDgElement*>(line.get()), static_cast<OdDgElement*>(variables.get())})
  {
    e->pushSymbologyCache(OdDgSymbologyCacheEntry());
    e->pushSymbologyCache(overriding);
    ASSERT_TRUE(e->isSymbologyCacheInvalid());
  }
  odDgModelInvalidateSymbologyCaches(*model);
  for (OdDgElement* e : {static_cast<OdDgElement*>(line.get()), static_cast<OdDgElement*>(variables.get())})
  {
    EXPECT_EQ(1u, e->symbologyCacheDepth());
    EXPECT_FALSE(e->isSymbologyCacheInvalid());
  }
}
} // namespace

namespace
{
// A model added to the table starts its settings block with the two words
// its database's header data keeps for new models (offsets 296 and 300 of
// the stored header data), whatever the model held before; read drawings
// as well as a new database.
TEST_F(ModelOperations, AnAddedModelTakesTheNewModelWordsOfItsDatabase)
{
  auto headerWord = [](const OdDgDatabase& d, std::size_t at) {
    OdUInt32 v = 0;
    if (d.headerData().size() >= at + 4)
      std::memcpy(&v, d.headerData().data() + at, 4);
    return v;
  };
  std::vector<OdDgDatabasePtr> databases{db};
  const std::vector<std::string> files = dgntest::v8TestFiles();
  for (std::size_t i = 0; i < files.size() && databases.size() < 4; ++i)
  {
    OdDgDatabasePtr read = services->createDatabase();
    try
    {
      read->readFile(OdString(files[i].c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    databases.push_back(read);
  }
  for (const OdDgDatabasePtr& d : databases)
  {
    SCOPED_TRACE(d->getFilename().toUtf8());
    const OdUInt32 first = headerWord(*d, 296), second = headerWord(*d, 300);
    ASSERT_NE(0u, first | second) << "the header data holds no new-model words";
    CDGModel record;
    record.setName(OdString("Added"));
    record.setSettingsValues(0xDEAD, 0xBEEF);
    OdDgModelPtr added = OdDgModel::createObject();
    added->setHeaderData(record.toStreamAsIs());
    odDgModelTableAdd(d.get(), added.get(), false);
    EXPECT_EQ(first, added->fields().settingsValue1());
    EXPECT_EQ(second, added->fields().settingsValue2());
  }
}

TEST_F(ModelOperations, TheTableNumbersModelsAndMakesTheirViewGroups)
{
  ASSERT_EQ(0u, model->getEntryId());
  // The new database's own default model is named as the one made below.
  ASSERT_EQ(OdString("Model"), model->getName());
  model->setName(OdString("Design"));
  db->setLastModelId(0);
  OdDgModelPtr made = odDgCreateDefaultModel(db.get(), true);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(1u, made->getEntryId());
  EXPECT_EQ(OdString("Model"), made->getName());
  EXPECT_EQ(OdString("Default Model"), made->getDescription());
  EXPECT_TRUE(made->getFlagBit0());
  EXPECT_TRUE(db->getModelTable()->has(made->elementId()));
  EXPECT_EQ(db->getModelTable()->elementId(), made->ownerId());
  EXPECT_EQ(made->elementId().getHandle(), made->fields().getInfo().elementId);
  const std::vector<OdDgElementId> groups = odDgModelViewGroupIds(*made);
  ASSERT_EQ(1u, groups.size());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groups.front().openObject().get());
  EXPECT_EQ(OdString("Default for Model"), group->getName());

  // Without a view group, and numbered on.
  OdDgModelPtr plain = OdDgModel::createObject();
  EXPECT_EQ(2u, odDgModelTableAdd(db.get(), plain.get(), false));
  EXPECT_TRUE(odDgModelViewGroupIds(*plain).empty());

  // Found by name without regard to case (the first of equal names) and by
  // entry id; erased models are not found.
  plain->setName(OdString("model"));
  EXPECT_EQ(model->elementId(), odDgModelTableGetAt(db.get(), model->getName().makeUpper()));
  EXPECT_EQ(made->elementId(), odDgModelTableGetAt(db.get(), OdString("MODEL")));
  EXPECT_TRUE(odDgModelTableGetAt(db.get(), OdString()).isNull());
  EXPECT_EQ(plain->elementId(), odDgModelTableGetAtEntryId(db.get(), 2));
  ASSERT_EQ(eOk, made->erase(true));
  EXPECT_EQ(plain->elementId(), odDgModelTableGetAt(db.get(), OdString("Model")));
  EXPECT_TRUE(odDgModelTableGetAtEntryId(db.get(), 1).isNull());

  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgModelPtr foreign = OdDgModel::createObject();
  other->addElement(foreign.get(), 0);
  EXPECT_EQ(eWrongDatabase, codeOf([&] { odDgModelTableAdd(db.get(), foreign.get(), false); }));
  EXPECT_FALSE(db->getModelTable()->has(foreign->elementId()));
  EXPECT_EQ(eNotThatKindOfClass, codeOf([&] { odDgModelTableAdd(db.get(), nullptr, false); }));
}
} // namespace

namespace
{
// A raster frame and its attachment name each other once the frame joins
// the model; a second frame of the same attachment gets a copy of its own.
TEST_F(ModelOperations, RasterFramesAreBoundToAnAttachmentOfTheirOwn)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> attachment = OdDgRasterAttachmentHeader::createObject();
  model->addElement(attachment.get());
  // A new attachment comes with a frame of its own; the frames bound here
  // are the test's, so that one goes.
  const OdDgElementId made = odDgRasterAttachmentFrameId(*attachment);
  ASSERT_FALSE(made.isNull());
  attachment->setRasterFrameId(OdDgElementId());
  made.openObject()->erase(true);
  EXPECT_TRUE(odDgRasterAttachmentFrameId(*attachment).isNull());

  OdSmartPtr<OdDgRasterFrame> first = OdDgRasterFrame::createObject();
  first->setRasterReferenceId(attachment->elementId());
  model->addElement(first.get());
  EXPECT_EQ(first->elementId(), odDgRasterAttachmentFrameId(*attachment));
  EXPECT_EQ(attachment->elementId(), first->getRasterReferenceId());
  const std::size_t controls = model->controlElementIds().size();

  OdSmartPtr<OdDgRasterFrame> second = OdDgRasterFrame::createObject();
  second->setRasterReferenceId(attachment->elementId());
  model->addElement(second.get());
  ASSERT_EQ(controls + 1, model->controlElementIds().size()) << "the copy joins the model";
  const OdDgElementId copyId = model->controlElementIds().back();
  EXPECT_EQ(copyId, second->getRasterReferenceId());
  OdDgElementPtr copy = copyId.openObject();
  ASSERT_FALSE(copy.isNull());
  EXPECT_TRUE(copy->isKindOf(OdDgRasterAttachmentHeader::desc()));
  EXPECT_EQ(second->elementId(), odDgRasterAttachmentFrameId(*copy));
  EXPECT_EQ(first->elementId(), odDgRasterAttachmentFrameId(*attachment)) << "the original keeps its frame";
  EXPECT_EQ(1u, copy->linkages().linkages(0x56D0).size()) << "the copy's link is rewritten, not doubled";

  // A frame without an attachment adds nothing.
  OdSmartPtr<OdDgRasterFrame> alone = OdDgRasterFrame::createObject();
  model->addElement(alone.get());
  EXPECT_EQ(controls + 1, model->controlElementIds().size());
  EXPECT_TRUE(alone->getRasterReferenceId().isNull());
  EXPECT_EQ(codeOf([&] { odDgRasterAttachmentSetFrameId(*attachment, OdDgElementId()); }), eInvalidInput);
}

// Attachments that show a model of their own file are indexed by that
// model as they join a model; those of other files are not.
TEST_F(ModelOperations, AttachmentsOfTheirOwnFileJoinTheIndexOfTheModelTheyShow)
{
  OdDgModelPtr second = addModel(7);
  struct Case
  {
    const char* what;
    OdDgReferenceNameKey key;
    bool indexed;
  } cases[] = {{"a model of the host", kDgRefHostModelName, true}, {"a model of another file", kDgRefModelName, false}};
  for (const Case& c : cases)
  {
    OdDgElementPtr attachment = odDgNewReferenceAttachment(OdDgReferenceFields());
    attachment->setStringLinkageText(kDgRefFileName, OdString("other.dgn"));
    attachment->setStringLinkageText(c.key, OdString("Second"));
    model->addElement(attachment.get());
    EXPECT_EQ(c.indexed, db->referenceLinks().linksOf(second->elementId()).count(attachment->elementId()) == 1)
        << c.what;
  }
  EXPECT_EQ(1u, db->referenceLinks().linksOf(second->elementId()).size());
}

TEST_F(ModelOperations, ListedElementsAreBoundToTheModel)
{
  model->graphicElementIds().clear();
  // Owned by something that is not a model: no model up the chain.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  db->addElement(line.get(), 0, db->getLevelTableId());
  model->graphicElementIds().push_back(line->elementId());
  ASSERT_TRUE(line->getRootModelId().isNull());
  EXPECT_EQ(0, model->setLevelFromModel(false));
  EXPECT_TRUE(line->getRootModelId().isNull());
  EXPECT_EQ(0, model->setLevelFromModel(true));
  EXPECT_EQ(model->elementId(), line->getRootModelId());
}
} // namespace

// Making a model active makes a view group that shows it active: the
// active group while it shows the model, else the first group of that
// model alone, else the first group of several models with an open view of
// it; without one the active group stays.
TEST_F(ModelOperations, MakingAModelActiveMakesAViewGroupThatShowsItActive)
{
  const OdDgElementId first = model->getViewGroup(true);
  ASSERT_FALSE(first.isNull());
  db->setActiveViewGroupId(first);
  OdDgModelPtr second = addModel(5), third = addModel(6), fourth = addModel(7);
  const OdDgElementId own = second->getViewGroup(true);
  db->setActiveModelId(second->elementId());
  EXPECT_EQ(db->getActiveViewGroupId(), own);
  db->setActiveModelId(third->elementId());
  EXPECT_EQ(db->getActiveViewGroupId(), own);
  db->setActiveModelId(model->elementId());
  EXPECT_EQ(db->getActiveViewGroupId(), first);

  // A later group of the same model that is active stays active.
  const OdDgElementId later = db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
  db->setActiveViewGroupId(later);
  db->setActiveModelId(second->elementId());
  db->setActiveViewGroupId(later);
  db->setActiveModelId(model->elementId());
  EXPECT_EQ(db->getActiveViewGroupId(), later);

  // The first group shows the fourth model in one view: chosen only while
  // that view is open.
  OdDgViewGroupPtr mixed = OdDgViewGroup::cast(first.openObject().get());
  OdDgViewPtr view = OdDgView::cast(mixed->getViewIds().back().openObject().get());
  view->setModelIndex(7);
  ASSERT_TRUE(mixed->hasViewsOfSeveralModels());
  view->setViewFlag7(false);
  db->setActiveModelId(fourth->elementId());
  EXPECT_EQ(db->getActiveViewGroupId(), later);
  EXPECT_EQ(db->getActiveModelEntryId(), 7u);
  view->setViewFlag7(true);
  db->setActiveModelId(fourth->elementId());
  EXPECT_EQ(db->getActiveViewGroupId(), first);
}

namespace
{
struct ActiveModelLog : OdDgDatabaseReactor
{
  std::vector<int> kinds;
  void addRef() override {}
  void release() override {}
  void settingChanged(const OdDgDatabase*, int kind) override { kinds.push_back(kind); }
};
} // namespace

// No model active: the header names none, the active view group stays and
// nobody is told, since no model became active.
TEST_F(ModelOperations, MakingNoModelActiveKeepsTheViewGroupAndTellsNobody)
{
  const OdDgElementId group = model->getViewGroup(true);
  db->setActiveModelId(model->elementId());
  db->setActiveViewGroupId(group);
  ActiveModelLog log;
  db->addReactor(&log);
  db->setActiveModelId(OdDgElementId());
  db->removeReactor(&log);
  EXPECT_TRUE(log.kinds.empty());
  EXPECT_TRUE(db->getActiveModelId().isNull());
  EXPECT_EQ(db->getActiveViewGroupId(), group);
  // Making a model active again tells the reactors once.
  db->addReactor(&log);
  db->setActiveModelId(model->elementId());
  db->removeReactor(&log);
  EXPECT_EQ(log.kinds, std::vector<int>{1});
}

// An element of another class where a view group must be (in the view
// group table, or named by the header as the active group) is refused,
// not passed over.
TEST_F(ModelOperations, AViewGroupOfAnotherClassIsRefused)
{
  OdDgModelPtr second = addModel(5);
  const OdDgElementId own = second->getViewGroup(true);
  ASSERT_FALSE(own.isNull());
  const OdDgElementId stranger = db->getFontTable()->elementId();
  ASSERT_FALSE(stranger.isNull());

  struct Row
  {
    const char* name;
    std::function<void()> setUp;
  };
  const std::vector<Row> rows = {
    {"named as the active view group", [&] { db->headerSettings().setActiveViewGroupHandle(stranger.getHandle()); }},
    {"a member of the view group table", [&] {
       db->headerSettings().setActiveViewGroupHandle(0);
       OdDgViewGroupTablePtr table = db->getViewGroupTable(kDgOpenForWrite);
       std::vector<OdDgElementId> members = table->members();
       for (const OdDgElementId& id : members)
         table->removeElementId(id);
       table->add(stranger);
       for (const OdDgElementId& id : members)
         table->add(id);
     }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    row.setUp();
    const OdUInt64 activeBefore = db->getActiveViewGroupHandle();
    try
    {
      db->setActiveModelId(second->elementId());
      ADD_FAILURE() << "no error";
    }
    catch (const OdError_NotThatKindOfClass& e)
    {
      EXPECT_EQ(e.fromClass(), stranger.openObject()->isA());
      EXPECT_EQ(e.toClass(), OdDgViewGroup::desc());
    }
    EXPECT_EQ(db->getActiveViewGroupHandle(), activeBefore);
  }
}

namespace
{
void addBRepLinkage(OdDgElement& e, double scale)
{
  OdDgLinkageBytes d(12, 0);
  d[0] = 4;   // kind 4, mode 0
  std::memcpy(d.data() + 4, &scale, 8);
  ASSERT_EQ(e.addRawLinkage(0x522E, d.data(), d.size()), eOk);
}

double brepScale(const OdDgCellHeaderElement& cell)
{
  OdDgCellEmbeddedBRep b;
  return cell.getEmbeddedBRep(b) ? b.scale : -1.0;
}
} // namespace

// A solid that joins a model keeps its size: its body takes the ratio of
// the unit factor it had to the one the model gives it. Plain cells carry
// nothing, and a model working in design units changes nothing.
TEST_F(ModelOperations, ASolidJoiningAModelKeepsItsSize)
{
  struct Case
  {
    const char* name;
    int workingUnitKind;
    bool solid;
  };
  const Case cases[] = {
      {"solid, master units", 3, true},
      {"solid, design units", 0, true},
      {"plain cell, master units", 3, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A database of its own each time: a change of units rescales what the
    // model already holds.
    OdDgDatabasePtr own = services->createDatabase();
    own->initialize();
    OdDgModelPtr model = own->models().front();
    ASSERT_EQ(eOk, model->setWorkingUnitKind(c.workingUnitKind));
    const double uors = model->convertWorkingUnitsToUORs(1.0);
    if (c.workingUnitKind == 3)
      ASSERT_GT(std::fabs(uors - 1.0), 1e-6) << "the model's master units must differ from its design units";
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    OdSmartPtr<OdDgLine3d> edge = OdDgLine3d::createObject();
    edge->setEndPoint(OdGePoint3d(1, 0, 0));
    cell->add(edge.get());
    if (c.solid)
      addBRepLinkage(*cell, 2.0);
    ASSERT_NEAR(1.0, odDgGetElementScaleFactor(cell.get()), 1e-12);
    model->addElement(cell.get());
    if (c.solid)
      EXPECT_NEAR(2.0 / uors, brepScale(*cell), 1e-12);
    else
      EXPECT_FALSE(cell->hasLinkage(0x522E));
    EXPECT_EQ(model->elementId(), cell->getRootModelId());
  }
}

namespace
{
bool holds(const std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  return std::find(list.begin(), list.end(), id) != list.end();
}

std::vector<OdDgElementId> walk(OdDgElementIteratorPtr it)
{
  std::vector<OdDgElementId> out;
  for (; !it->done(); it->step(false, true))
    out.push_back(it->item());
  return out;
}

// A model lists the view groups and named views that show it: the group
// made with it, groups and named views that come to show it, and no longer
// those that go on to show another model.
TEST_F(ModelOperations, AModelListsTheViewGroupsAndNamedViewsThatShowIt)
{
  const OdDgElementId first = model->getViewGroup(false);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(std::vector<OdDgElementId>{first}, model->viewGroupIds());
  OdDgModelPtr second = OdDgModel::createObject();
  second->setName(OdString("Second"));
  const OdUInt32 entry = odDgModelTableAdd(db.get(), second.get(), true);
  const OdDgElementId own = second->getViewGroup(false);
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(std::vector<OdDgElementId>{own}, second->viewGroupIds());
  EXPECT_FALSE(holds(model->viewGroupIds(), own));

  // A group set to show the default model moves to its list.
  OdDgViewGroup::cast(own.openObject().get())->setModel(model->elementId());
  EXPECT_TRUE(second->viewGroupIds().empty());
  EXPECT_EQ((std::vector<OdDgElementId>{first, own}), model->viewGroupIds());

  // A named view goes where its model index points.
  OdDgViewPtr named = OdDgView::createObject();
  db->getNamedViewTable(kDgOpenForWrite)->add(named.get());
  named->setModelIndex(static_cast<OdInt32>(entry));
  EXPECT_EQ(std::vector<OdDgElementId>{named->elementId()}, second->namedViewIds());
  EXPECT_FALSE(holds(model->namedViewIds(), named->elementId()));
  named->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
  EXPECT_TRUE(second->namedViewIds().empty());
  EXPECT_TRUE(holds(model->namedViewIds(), named->elementId()));

  // What shows another model is refused; unchecked, a group is listed once.
  EXPECT_EQ(eInvalidInput, codeOf([&] { second->addViewGroupId(own, true); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { second->addNamedViewId(named->elementId()); }));
  EXPECT_TRUE(second->namedViewIds().empty());
  second->addViewGroupId(own, false);
  second->addViewGroupId(own, false);
  EXPECT_EQ(std::vector<OdDgElementId>{own}, second->viewGroupIds());
  second->removeViewGroupId(first);
  EXPECT_EQ(std::vector<OdDgElementId>{own}, second->viewGroupIds());
  second->removeViewGroupId(own);
  EXPECT_TRUE(second->viewGroupIds().empty());

  // The walks go over the lists; an erased group is passed over when asked.
  ASSERT_EQ(eOk, own.openObject()->erase(true));
  EXPECT_EQ((std::vector<OdDgElementId>{first}), walk(model->createViewGroupIterator(false, true)));
  EXPECT_EQ(own, model->createViewGroupIterator(false, false)->item());
  EXPECT_EQ(std::vector<OdDgElementId>{named->elementId()}, walk(model->createNamedViewIterator(false, true)));
  EXPECT_TRUE(second->createViewGroupIterator()->done());
}

// The level order is handed out and tested only.
TEST_F(ModelOperations, TheLevelOrderIsCompleteWhenEveryEntryReachesItsLength)
{
  const struct
  {
    std::vector<OdInt32> order;
    bool complete;
  } cases[] = {{{}, true}, {{3, 2, 1}, true}, {{2, 2, 1}, false}, {{1}, true}, {{0}, false}, {{-1, 5}, true}};
  for (const auto& c : cases)
  {
    model->setLevelOrder(c.order);
    EXPECT_EQ(c.order, model->getLevelOrder());
    EXPECT_EQ(c.complete, model->isLevelOrderComplete()) << c.order.size();
  }
}

TEST_F(ModelOperations, TheCheckedBackgroundColourIsTheBackgroundColour)
{
  model->setBackgroundColor(0x123456);
  model->setFlagBit4(true);
  OdUInt32 colour = 0;
  EXPECT_EQ(eOk, model->getBackgroundColorChecked(colour));
  EXPECT_EQ(model->getBackgroundColor(), colour);
  EXPECT_EQ(0x123456u, colour);
}
// The model's header flag 0x0800 is its read-only flag.
TEST_F(ModelOperations, TheModelsHeaderFlag0800IsItsReadOnlyFlag)
{
  model->setHeaderFlag0800(true);
  EXPECT_TRUE(model->isReadOnly());
  EXPECT_EQ(eNotApplicable, codeOf([&] { model->setName(OdString("Refused")); }));
  model->setHeaderFlag0800(false);
  EXPECT_FALSE(model->getHeaderFlag0800());
  model->setReadOnly(true);
  EXPECT_TRUE(model->getHeaderFlag0800());
  model->setReadOnly(false);
  EXPECT_EQ(eOk, codeOf([&] { model->setName(OdString("Taken")); }));
}

// A change of the model's own settings is undone and redone with them:
// its header (name, units), what it keeps apart and its unit kind.
TEST_F(ModelOperations, UndoAndRedoPutBackTheModelsOwnSettings)
{
  const OdString name = model->getName();
  const OdDgByteArray header = model->headerData();
  const int kind = model->getWorkingUnitKind();
  const int code = model->getMasterUnitCode();
  ASSERT_NE(12, code);
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startUndoRecord();
  model->setName(OdString("Renamed"));
  model->setMasterUnitCode(12);
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  const OdDgByteArray changed = model->headerData();
  ASSERT_NE(header, changed);

  db->undo();
  EXPECT_EQ(name, model->getName());
  EXPECT_EQ(header, model->headerData());
  EXPECT_EQ(kind, model->getWorkingUnitKind());
  EXPECT_EQ(code, model->getMasterUnitCode());
  db->redo();
  EXPECT_EQ(OdString("Renamed"), model->getName());
  EXPECT_EQ(changed, model->headerData());
  EXPECT_EQ(3, model->getWorkingUnitKind());
  EXPECT_EQ(12, model->getMasterUnitCode());
}

// The undo form read back by hand: a model outside any database takes it
// whole; a cut form is refused before anything changes.
TEST_F(ModelOperations, RestoringFromTheUndoFormTakesTheWholeForm)
{
  model->setName(OdString("Kept"));
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), db.get());
  model->preWriteFields(filer.get());
  const OdUInt64 length = filer->length();

  OdDgModelPtr free = OdDgModel::createObject();
  filer->rewind();
  EXPECT_EQ(eOk, free->restoreFromUndo(filer.get()));
  EXPECT_EQ(OdString("Kept"), free->getName());
  EXPECT_EQ(model->headerData(), free->headerData());

  // In a database the model is opened for write first.
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startUndoRecord();
  model->setName(OdString("Changed"));
  filer->rewind();
  EXPECT_EQ(eOk, model->restoreFromUndo(filer.get()));
  EXPECT_EQ(OdString("Kept"), model->getName());

  OdMemoryStreamPtr cut = OdMemoryStream::create(256);
  OdSmartPtr<OdDgUndoStateFiler> shortFiler = OdDgUndoStateFiler::createObject(cut.get(), db.get());
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(length));
  filer->rewind();
  filer->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  shortFiler->writeBytes(bytes.data(), static_cast<OdUInt32>(bytes.size() / 2));
  shortFiler->rewind();
  OdDgModelPtr other = OdDgModel::createObject();
  other->setName(OdString("Other"));
  const OdDgByteArray before = other->headerData();
  EXPECT_EQ(eEndOfFile, codeOf([&] { other->restoreFromUndo(shortFiler.get()); }));
  EXPECT_EQ(OdString("Other"), other->getName());
  EXPECT_EQ(before, other->headerData());
}

// The undo form of a model laid out by hand: the fixed part of `header`,
// the list flag and, when set, the graphic and control lists as handles,
// the working unit kind, the linkage area, and whether the model had its
// header.
OdSmartPtr<OdDgUndoStateFiler> undoForm(OdDgDatabase* db, const OdDgByteArray& header, bool lists,
                                        const std::vector<OdUInt64>& graphic, const std::vector<OdUInt64>& control,
                                        OdInt8 kind)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), db);
  filer->writeBytes(header.data(), static_cast<OdUInt32>(CDGModel::kFixedSize));
  filer->writeInt32(lists ? 1 : 0);
  if (lists)
    for (const std::vector<OdUInt64>* list : {&graphic, &control})
    {
      filer->writeInt32(static_cast<OdInt32>(list->size()));
      for (OdUInt64 handle : *list)
        filer->writeInt64(static_cast<OdInt64>(handle));
    }
  filer->writeInt8(kind);
  filer->writeBytes(header.data() + CDGModel::kFixedSize, static_cast<OdUInt32>(header.size() - CDGModel::kFixedSize));
  filer->writeInt8(1);
  filer->rewind();
  return filer;
}

std::vector<OdUInt64> handlesOf(const std::vector<OdDgElementId>& ids)
{
  std::vector<OdUInt64> handles;
  for (const OdDgElementId& id : ids)
    handles.push_back(id.getHandle());
  return handles;
}

// Through the undo filer the model's form carries its element lists when
// its flag is 1: they are rebuilt in stored order, without the handles the
// database does not hold. A flag 0 leaves them as they are, and so does a
// form read without a database, which still reads what follows the lists
// from its place.
TEST_F(ModelOperations, TheUndoFormRebuildsTheElementListsOnlyWhenItCarriesThem)
{
  OdSmartPtr<OdDgLine3d> a = OdDgLine3d::createObject();
  OdSmartPtr<OdDgLine3d> b = OdDgLine3d::createObject();
  model->addElement(a.get());
  model->addElement(b.get());
  const std::vector<OdDgElementId> graphic = model->graphicElementIds();
  const std::vector<OdDgElementId> control = model->controlElementIds();
  ASSERT_GE(graphic.size(), 2u);
  const OdUInt64 unknown = db->getHandleSeed() + 1000;
  ASSERT_TRUE(db->getElementId(unknown).isNull());
  const std::vector<OdUInt64> storedGraphic = {b->elementId().getHandle(), unknown, a->elementId().getHandle()};
  std::vector<OdUInt64> storedControl = handlesOf(control);
  std::reverse(storedControl.begin(), storedControl.end());
  std::vector<OdDgElementId> reversedControl = control;
  std::reverse(reversedControl.begin(), reversedControl.end());

  struct Case
  {
    const char* what;
    bool lists;
    bool withDatabase;
    OdInt8 kind;
    std::vector<OdDgElementId> graphic;
    std::vector<OdDgElementId> control;
  };
  const std::vector<Case> cases = {
      {"flag 0", false, true, 3, graphic, control},
      {"flag 1", true, true, 4, {b->elementId(), a->elementId()}, reversedControl},
      {"flag 1 without a database", true, false, 2, graphic, control},
  };
  ASSERT_NE(db->undoFiler(true), nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    db->startUndoRecord();
    model->graphicElementIds() = graphic;
    model->controlElementIds() = control;
    OdSmartPtr<OdDgUndoStateFiler> filer =
        undoForm(c.withDatabase ? db.get() : nullptr, model->headerData(), c.lists, storedGraphic, storedControl, c.kind);
    EXPECT_EQ(eOk, model->restoreFromUndo(filer.get()));
    EXPECT_EQ(c.graphic, model->graphicElementIds());
    EXPECT_EQ(c.control, model->controlElementIds());
    EXPECT_EQ(c.kind, model->getWorkingUnitKind());
    EXPECT_EQ(filer->length(), filer->tell());
  }
}

// The filer form keeps the working unit kind, the header times as they
// stand and the annotation scale; the stream form keeps no kind. A form
// without an annotation scale linkage gives the plain scale, and a form
// cut short leaves the record as it was.
TEST_F(ModelOperations, TheFilerFormKeepsTheUnitKindAndTheTimesAsTheyStand)
{
  CDGModel record;
  record.setName(OdString("Copied"));
  record.setWorkingUnitKind(3);
  record.sheetDefinition().setAnnotationScale(2.0);
  OdDgModelInfo info = record.getInfo();
  info.lastModified = 111.0;
  info.timeStamp = 222.0;
  record.setInfo(info);
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), db.get());
  EXPECT_EQ(0, record.writeToFiler(*filer));
  const OdUInt64 length = filer->length();

  CDGModel copy;
  copy.sheetDefinition().setAnnotationScale(5.0);
  filer->rewind();
  EXPECT_EQ(0, copy.readFromFiler(*filer));
  EXPECT_EQ(length, filer->tell());
  EXPECT_EQ(3, copy.getWorkingUnitKind());
  EXPECT_EQ(111.0, copy.getInfo().lastModified);
  EXPECT_EQ(222.0, copy.getInfo().timeStamp);
  EXPECT_EQ(OdString("Copied"), copy.getName());
  EXPECT_EQ(2.0, copy.sheetDefinition().getAnnotationScale());
  EXPECT_FALSE(copy.elementListsRead());
  EXPECT_EQ(record.toStreamAsIs(), copy.toStreamAsIs());

  CDGModel loaded;
  const OdDgModelBytes saved = record.toStream(1, 333.0);
  EXPECT_EQ(0, loaded.readFromStream(&saved));
  EXPECT_EQ(0, loaded.getWorkingUnitKind());

  CDGModel plain;
  OdMemoryStreamPtr plainStream = OdMemoryStream::create(256);
  OdSmartPtr<OdDgUndoStateFiler> plainFiler = OdDgUndoStateFiler::createObject(plainStream.get(), db.get());
  plain.writeToFiler(*plainFiler);
  plainFiler->rewind();
  copy.readFromFiler(*plainFiler);
  EXPECT_EQ(1.0, copy.sheetDefinition().getAnnotationScale());
  EXPECT_EQ(0, copy.getWorkingUnitKind());

  std::vector<OdUInt8> bytes(static_cast<std::size_t>(length));
  filer->rewind();
  filer->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  for (std::size_t cut : {std::size_t(100), CDGModel::kFixedSize + 2, bytes.size() - 2})
  {
    SCOPED_TRACE(cut);
    OdMemoryStreamPtr shortStream = OdMemoryStream::create(256);
    OdSmartPtr<OdDgUndoStateFiler> shortFiler = OdDgUndoStateFiler::createObject(shortStream.get(), db.get());
    shortFiler->writeBytes(bytes.data(), static_cast<OdUInt32>(cut));
    shortFiler->rewind();
    const OdDgModelBytes before = copy.toStreamAsIs();
    EXPECT_EQ(eEndOfFile, codeOf([&] { copy.readFromFiler(*shortFiler); }));
    EXPECT_EQ(before, copy.toStreamAsIs());
    EXPECT_EQ(0, copy.getWorkingUnitKind());
  }
}

class ScreenModel : public OdGsModel
{
public:
  void onModified(OdGiDrawable*, OdGiDrawable*) override {}
  void invalidate(OdGsCache*) override {}
  void refreshView(OdGiDrawable*) override {}
};

class ScreenNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};

struct ScaleCounter : public OdDgModelReactor
{
  int changes = 0;
  void scaleChanged(const OdDgModel*) override { ++changes; }
};

// Putting back a form whose scales differ from the model's tells the
// model's reactors, when a graphics system shows the model; a form with
// the same scales tells nobody. An undo of the database does the same.
TEST_F(ModelOperations, AnUndoneScaleIsToldToTheReactorsOfAModelOnScreen)
{
  OdSmartPtr<ScaleCounter> counter(new OdRxObjectImpl<ScaleCounter>(), kOdRxAttach);
  model->addReactor(counter.get());
  const double scale = model->getLineStyleScale();
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), db.get());
  model->preWriteFields(filer.get());

  OdSmartPtr<ScreenModel> gs = OdRxObjectImpl<ScreenModel>::createObject();
  OdSmartPtr<ScreenNode> node = OdRxObjectImpl<ScreenNode>::createObject();
  struct Case
  {
    const char* what;
    bool scaled;
    OdGsModel* owner;
    bool onScreen;
    int told;
  };
  const std::vector<Case> cases = {
      {"not drawn", true, nullptr, false, 0},
      {"a node of no graphics model", true, nullptr, true, 0},
      {"on screen", true, gs.get(), true, 1},
      {"same scales", false, gs.get(), true, 0},
  };
  ASSERT_NE(db->undoFiler(true), nullptr);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    db->startUndoRecord();
    if (c.scaled)
      model->setLineStyleScale(scale + 1.0);
    node->owner = c.owner;
    model->setGsNode(c.onScreen ? node.get() : nullptr);
    const int before = counter->changes;
    filer->rewind();
    EXPECT_EQ(eOk, model->restoreFromUndo(filer.get()));
    EXPECT_EQ(c.told, counter->changes - before);
    EXPECT_EQ(scale, model->getLineStyleScale());
  }
  // The database's undo puts the model's image back through the same step.
  db->startUndoRecord();
  model->setLineStyleScale(scale + 2.0);
  const int before = counter->changes;
  db->undo();
  EXPECT_EQ(scale, model->getLineStyleScale());
  EXPECT_EQ(1, counter->changes - before);
  model->setGsNode(nullptr);
  model->removeReactor(counter.get());
}
} // namespace

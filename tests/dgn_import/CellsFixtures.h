// A DGN database with a default model, a drawing, an importer and its
// context, and the cell importers attached for the test: what a cell's
// conversion needs around it.
#pragma once

#include <gtest/gtest.h>

#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "module/DgModule.h"

namespace cellstest
{
// Every test gets its own DGN database, drawing and importer, because they are members and gtest
// builds a new fixture object per test. Tests build elements in model and convert them into space.
class CellFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    // A null desc() is taken to mean that nobody has initialised the protocol class yet. It has to
    // exist before the import extensions are registered under it.
    if (!TD_DGN_IMPORT::OdDgnImportPE::desc())
    {
      TD_DGN_IMPORT::OdDgnImportPE::rxInit();
      ownsProtocolClass = true;
    }
    TD_DGN_IMPORT::registerElementImportPEs(false);
    TD_DGN_IMPORT::pushImportContext(&importer, false);
    space = drawing->getModelSpaceId().openObject(OdDb::kForWrite);
    ASSERT_FALSE(space.isNull());
  }
  void TearDown() override
  {
    // A loop rather than one pop, since a test that stopped early may have left further contexts
    // on the stack.
    while (TD_DGN_IMPORT::importContextDepth() > 0)
      TD_DGN_IMPORT::popImportContext();
    // TearDown also runs after a fatal failure in SetUp, possibly before the class was set up,
    // hence the check.
    if (TD_DGN_IMPORT::OdDgnImportPE::desc())
      TD_DGN_IMPORT::unregisterElementImportPEs();
    if (ownsProtocolClass)
      TD_DGN_IMPORT::OdDgnImportPE::rxUninit();
  }

  OdSmartPtr<OdDgLine2d> line(const OdGePoint2d& a, const OdGePoint2d& b)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  // The points go in as given and nothing closes the outline, so callers repeat the first point at
  // the end.
  OdSmartPtr<OdDgShape2d> shape(const std::vector<OdGePoint2d>& points)
  {
    OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : points)
      s->addVertex(p);
    return s;
  }
  // A 2D cell in the model, named and placed.
  OdSmartPtr<OdDgCellHeader2d> cell(const OdString& name, const OdGePoint3d& origin = OdGePoint3d())
  {
    OdSmartPtr<OdDgCellHeader2d> c = OdDgCellHeader2d::createObject();
    model->addElement(c.get());
    c->setName(name);
    c->setOrigin(origin);
    return c;
  }
  void import(OdDgElement* element)
  {
    // queryX hands over a counted reference, and kOdRxAttach takes it without counting again.
    OdRxObjectPtr protocol(element->queryX(TD_DGN_IMPORT::OdDgnImportPE::desc()), kOdRxAttach);
    // A failed assertion here leaves this helper alone; the calling test runs on.
    ASSERT_FALSE(protocol.isNull());
    static_cast<TD_DGN_IMPORT::OdDgnImportPE*>(protocol.get())->runImport(element, space.get());
  }
  // The entities come in the block's iteration order, and tests rely on back() being the newest.
  std::vector<OdDbEntityPtr> entitiesOf(const OdDbBlockTableRecord* block)
  {
    std::vector<OdDbEntityPtr> out;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      out.push_back(OdDbEntity::cast(it->objectId().openObject().get()));
    return out;
  }
  // Null for an entity of another kind and for a null argument.
  OdDbBlockTableRecordPtr blockOf(const OdDbEntity* reference)
  {
    const OdDbBlockReference* r = dynamic_cast<const OdDbBlockReference*>(reference);
    return r ? OdDbBlockTableRecordPtr(OdDbBlockTableRecord::cast(r->blockTableRecord().openObject().get()))
             : OdDbBlockTableRecordPtr();
  }
  bool hasBlock(const OdString& name)
  {
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(drawing->getBlockTableId().openObject().get());
    return table->has(name);
  }

  // Members are built in this order and destroyed in reverse, so the module outlives the databases
  // and the importer.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn;
  OdDgModelPtr model;
  TD_DGN_IMPORT::DgnImporter importer;
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr space;
  bool ownsProtocolClass = false;
};
} // namespace cellstest

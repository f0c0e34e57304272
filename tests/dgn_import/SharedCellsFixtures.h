// What the shared cell tests share: the curve import fixture with every
// element importer attached, so that the children of definitions reach
// their own importers, and helpers that make definitions and references.
#pragma once

#include "CurvesFixtures.h"
#include "OdDbSymbolTable.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImportSteps.h"
#include "protocol/OdDgnImportPE.h"
#include "sharedcells/DgnSharedCells.h"
#include "tables/DgTables.h"

namespace sharedcellstest
{
class SharedCellFixture : public curvestest::ImportFixture
{
protected:
  void SetUp() override
  {
    curvestest::ImportFixture::SetUp();
    ownsProtocol = TD_DGN_IMPORT::OdDgnImportPE::desc() == nullptr;
    if (ownsProtocol)
      TD_DGN_IMPORT::OdDgnImportPE::rxInit();
    TD_DGN_IMPORT::registerElementImportPEs(false);
    table = dgn->getSharedCellDefinitionTable(kDgOpenForWrite);
  }
  void TearDown() override
  {
    TD_DGN_IMPORT::unregisterElementImportPEs();
    if (ownsProtocol)
      TD_DGN_IMPORT::OdDgnImportPE::rxUninit();
  }

  // A definition holding one line from `from` to `to`.
  OdDgSharedCellDefinitionPtr definition(const OdString& name, const OdGePoint3d& from = OdGePoint3d(0, 0, 0),
                                         const OdGePoint3d& to = OdGePoint3d(4, 2, 0))
  {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    dgn->addElement(def.get(), nextHandle++);
    def->setName(name);
    def->setDescription(OdString(L"about ") + name);
    table->add(def.get());
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    def->add(line.get());
    return def;
  }

  // A reference to the definition of that name; inside `into` when given,
  // else in the model.
  OdSmartPtr<OdDgSharedCellReference> reference(const OdString& name, const OdGePoint3d& origin,
                                                OdDgSharedCellDefinition* into = nullptr)
  {
    OdSmartPtr<OdDgSharedCellReference> ref = OdDgSharedCellReference::createObject();
    if (into)
    {
      ref->setDefinitionName(name);
      into->add(ref.get());
    }
    else
    {
      add(ref);
      ref->setDefinitionName(name);
    }
    ref->setOrigin(origin);
    return ref;
  }

  // The drawing block of that name; null when there is none.
  OdDbBlockTableRecordPtr block(const OdString& name) const
  {
    OdDbBlockTablePtr blocks = OdDbBlockTable::cast(drawing->getBlockTableId().openObject().get());
    return OdDbBlockTableRecord::cast(blocks->getAt(name).openObject(OdDb::kForWrite).get());
  }

  OdDbBlockTableRecordPtr blockOf(const OdDgElement* definition) const
  {
    return OdDbBlockTableRecord::cast(recordedFor(definition).openObject(OdDb::kForWrite).get());
  }

  static std::vector<OdDbEntityPtr> contents(const OdDbBlockTableRecord* b)
  {
    std::vector<OdDbEntityPtr> result;
    for (OdDbObjectIteratorPtr it = b->newIterator(); !it->done(); it->step())
      result.push_back(it->entity());
    return result;
  }

  void importDefinitions()
  {
    TD_DGN_IMPORT::importSharedCellDefinitions(importer, dgn.get(), drawing.get(), false);
    TD_DGN_IMPORT::importSharedCellDefinitions(importer, dgn.get(), drawing.get(), true);
  }

  void runReference(OdDgElement* ref)
  {
    TD_DGN_IMPORT::sharedCellReferenceImporter()->runImport(ref, owner.get());
  }

  bool ownsProtocol = false;
  OdDgSharedCellDefinitionTablePtr table;
};
} // namespace sharedcellstest

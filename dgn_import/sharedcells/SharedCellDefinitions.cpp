// Shared cell definitions become blocks before the models are walked, so
// that every reference finds its block already made. Definitions named
// "_..." serve as dimension terminators: they come first and are brought to
// unit size, the size recorded for the references that place them.
#include <cmath>
#include <set>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgnCellImport.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnImporter.h"
#include "sharedcells/DgnSharedCells.h"
#include "sharedcells/SharedCellNesting.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTables.h"
#include "tables/DgnTableImport.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
namespace
{
thread_local std::vector<OdDgElementId> t_filling;

// Whether a call with these switches takes a definition.
bool takes(bool underscore, bool firstPass, bool secondPass)
{
  if (firstPass)
    return underscore;
  if (secondPass)
    return !underscore;
  return true;
}

OdDgSharedCellDefinitionPtr openDefinition(const OdDgElementId& id)
{
  OdDgElementPtr element = id.openObject();
  OdDgSharedCellDefinitionPtr definition = OdDgSharedCellDefinition::cast(element.get());
  if (definition.isNull())
    throw OdError(eNotThatKindOfClass);
  return definition;
}

// The block brought to unit size by its larger extent in X and Y; that
// size is recorded for the references. A block without a usable size keeps
// its geometry and records 1.
void normaliseBlock(OdDbBlockTableRecord* block)
{
  OdGeExtents3d extents;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity();
    OdGeExtents3d own;
    if (!entity.isNull() && entity->getGeomExtents(own) == eOk && own.isValidExtents())
      extents.addExt(own);
  }
  double size = 1.0;
  if (extents.isValidExtents())
  {
    const OdGeVector3d diagonal = extents.maxPoint() - extents.minPoint();
    const double larger = std::max(diagonal.x, diagonal.y);
    if (std::isfinite(larger) && larger > 1e-10)
      size = larger;
  }
  scaleBlockContents(block, 1.0 / size);
  setBlockScale(block->objectId(), size);
}
} // namespace

SharedCellFillScope::SharedCellFillScope(const OdDgElementId& definition)
{
  if (isBeingFilled(definition) || t_filling.size() >= kMaxSharedCellNesting)
    return;
  t_filling.push_back(definition);
  m_entered = true;
}

SharedCellFillScope::~SharedCellFillScope()
{
  if (m_entered)
    t_filling.pop_back();
}

bool SharedCellFillScope::isBeingFilled(const OdDgElementId& definition)
{
  for (const OdDgElementId& id : t_filling)
    if (id == definition)
      return true;
  return false;
}

void warnSharedCellRefused(const OdString& text)
{
  if (DgnImporter* importer = currentImporter())
    importer->countElementError(L"OdDgSharedCellReference", text);
}

OdString sharedCellBlockName(const OdString& definitionName, const OdDbDatabase* database)
{
  if (definitionName.isEmpty())
    return L"*U";
  if (definitionName[0] == L'*')
  {
    if (definitionName.getLength() == 1)
      return L"*U";
    if (definitionName.getLength() > 2)
      return definitionName.left(2);
    return definitionName;
  }
  return repairedSymbolName(definitionName, database);
}

bool isUnitSizeSharedCell(const OdString& blockName)
{
  return blockName.getLength() >= 2 && blockName[0] == L'_';
}

OdString anonymousBlockName(const OdDbSymbolTable* blocks)
{
  OdUInt32 number = 0;
  getNameCounter(L"*U", number);
  OdString name;
  do
  {
    name.format(L"*U%u", ++number);
  } while (blocks && blocks->has(name));
  setNameCounter(L"*U", number);
  return name;
}

void scaleBlockContents(OdDbBlockTableRecord* block, double factor)
{
  if (!block || !(std::fabs(factor - 1.0) > 1e-10))
    return;
  const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(factor, OdGePoint3d::kOrigin);
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
    if (!entity.isNull())
      entity->transformBy(scaling);
  }
}

void importSharedCellDefinitions(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, bool firstPass,
                                 bool secondPass)
{
  if (!dgnDb || !db)
    return;
  OdDgSharedCellDefinitionTablePtr table = dgnDb->getSharedCellDefinitionTable(kDgOpenForRead);
  if (table.isNull())
    return;
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);

  OdDgElementIdSet doneBefore;
  OdDgElementIdSet underscore;
  OdDgElementIteratorPtr it = table->createIterator(true, true);

  // Every block is made before any is filled, so that a definition placing
  // another finds that one's block whatever their order.
  for (; !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    try
    {
      if (!importer.getImportedObjectId(id).isNull())
      {
        doneBefore.insert(id);
        continue;
      }
      OdDgSharedCellDefinitionPtr definition = openDefinition(id);
      const OdString name = sharedCellBlockName(definition->getName(), db);
      const bool unitSize = isUnitSizeSharedCell(name);
      if (unitSize)
        underscore.insert(id);
      if (!takes(unitSize, firstPass, secondPass))
        continue;
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      if (block.isNull())
        throw OdError(eNotInitializedYet, L"OdDbOdDbBlockTableRecordis not loaded");
      block->setOrigin(definition->getOrigin());
      db->addOdDbObject(block.get());
      block->setComments(definition->getDescription());
      block->setName(name == L"*U" || blocks->has(name) ? anonymousBlockName(blocks.get()) : name);
      blocks->add(block.get());
      OdDgnImportPathData record;
      record.objectIds.append(block->objectId());
      importer.setImportedPath(id, record);
      registerResource(block->objectId());
    }
    catch (const OdError&)
    {
      // A definition that cannot be read or named is left out; the
      // references to it then place nothing.
      importer.countElementError(L"OdDgSharedCellDefinition", L"the definition could not become a block");
    }
  }

  for (it->start(true, true); !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    if (doneBefore.count(id) || !takes(underscore.count(id) != 0, firstPass, secondPass))
      continue;
    try
    {
      OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(importer.getImportedObjectId(id).openObject(OdDb::kForWrite).get());
      if (block.isNull())
        continue;
      OdDgSharedCellDefinitionPtr definition = openDefinition(id);
      {
        // The children go in as a cell's members do, so that a chain of
        // nested cells inside the definition meets the same depth limit.
        SharedCellFillScope filling(id);
        OdDgElementIteratorPtr children = definition->createIterator(true);
        importCellMembers(children.get(), block.get());
      }
      if (underscore.count(id))
        normaliseBlock(block.get());
    }
    catch (const OdError&)
    {
      importer.countElementError(L"OdDgSharedCellDefinition", L"the definition's block could not be filled");
    }
  }
}

// The run's first call takes the "_" definitions, its second all others.
void importSharedCellDefinitions(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, bool secondPass)
{
  importSharedCellDefinitions(importer, dgnDb, db, !secondPass, secondPass);
}
} // namespace TD_DGN_IMPORT

// A shared cell reference becomes one block reference. Without symbology
// overrides it places the block made for its definition; with them (its own
// or those of an enclosing reference) a variant block is built from the
// definition's children while the overrides are in force, once per
// distinct set of overrides.
#include <cmath>
#include <set>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbSpatialFilter.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgnCellImport.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "conversions/DgnCellTransforms.h"
#include "curves/DgnImportedEntities.h"
#include "registry/DgnCreatedObjects.h"
#include "sharedcells/DgnSharedCells.h"
#include "sharedcells/SharedCellNesting.h"
#include "storage/DgElementIterator.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
OdString keyPart(bool overridden, OdUInt32 value)
{
  if (!overridden)
    return L"_X";
  OdString part;
  part.format(L"_%d", static_cast<int>(value));
  return part;
}

bool placesBlock(const OdDbObjectId& block, const OdDbObjectId& target, std::set<OdDbObjectId>& visited)
{
  if (block == target)
    return true;
  if (!visited.insert(block).second)
    return false;
  OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject().get());
  if (record.isNull())
    return false;
  for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step())
  {
    OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->entity().get());
    if (!reference.isNull() && placesBlock(reference->blockTableRecord(), target, visited))
      return true;
  }
  return false;
}

// The clip of a clipped reference as the spatial filter of its block
// reference, in the reference's block coordinates.
void clipReference(const OdDgSharedCellReference* element, OdDbBlockReference* reference)
{
  OdGiClipBoundary boundary;
  boundary.m_vNormal = OdGeVector3d();
  boundary.m_ptPoint = OdGePoint3d();
  if (element->getClipBoundary(boundary))
    setReferenceClip(boundary, reference);
}
} // namespace

bool blockPlacesBlock(const OdDbObjectId& block, const OdDbObjectId& target)
{
  if (block.isNull() || target.isNull())
    return false;
  std::set<OdDbObjectId> visited;
  return placesBlock(block, target, visited);
}

OdString makeSharedCellBlockKey(const OdString& name)
{
  OdString key = name;
  key += keyPart(getOverrideColor(), getOverrideColorValue());
  key += keyPart(getOverrideLineStyle(), getOverrideLineStyleValue());
  key += keyPart(getOverrideWeight(), getOverrideWeightValue());
  key += getOverrideLevel() ? L"_0" : L"_X";
  return key;
}

OdDbObjectId createSharedCellBlock(const OdString& name, const OdDgElementId& definitionId, OdDbDatabase* database)
{
  if (definitionId.isNull() || !database)
    return OdDbObjectId();
  SharedCellFillScope filling(definitionId);
  if (!filling.entered())
  {
    warnSharedCellRefused(SharedCellFillScope::isBeingFilled(definitionId)
                              ? L"a shared cell definition places itself"
                              : L"shared cells are nested too deeply");
    return OdDbObjectId();
  }
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgElementPtr opened = definitionId.openObject();
  OdDgSharedCellDefinitionPtr definition = OdDgSharedCellDefinition::cast(opened.get());
  if (definition.isNull())
    throw OdError(eNotThatKindOfClass);

  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  if (block.isNull())
    throw OdError(eNotInitializedYet, L"OdDbOdDbBlockTableRecordis not loaded");
  block->setOrigin(definition->getOrigin());
  database->addOdDbObject(block.get());
  try
  {
    block->setComments(definition->getDescription());
    const bool anonymous = name.isEmpty() || name[0] == L'*' || blocks->has(name);
    block->setName(anonymous ? anonymousBlockName(blocks.get()) : name);
    blocks->add(block.get());
  }
  catch (...)
  {
    // A block that never joined the table is not left behind.
    block->erase();
    throw;
  }
  // The children go in as a cell's members do, under the override state in
  // force and within the same depth limit as nested cells.
  OdDgElementIteratorPtr children = definition->createIterator(true);
  importCellMembers(children.get(), block.get());
  return block->objectId();
}

void OdDgSharedCellReferenceImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgSharedCellReference* reference = OdDgSharedCellReference::cast(element).get();
  if (!reference || !owner)
    return;
  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  OdDgSharedCellDefinitionPtr definition = reference->findDefinition();
  const OdDgElementId definitionId = definition.isNull() ? OdDgElementId() : definition->elementId();
  const OdDbObjectId definitionBlock = findCreatedObject(definitionId);
  if (definitionBlock.isNull())
    return;

  const bool direct = !getOverrideLevel() && !getOverrideColor() && !getOverrideLineStyle() &&
                      !getOverrideWeight() && !reference->getOverrideBit0() && !reference->getOverrideBit3() &&
                      !reference->getOverrideBit4() && !reference->getOverrideBit5();
  OdDbObjectId block;
  if (direct)
  {
    // A block that holds, directly or through others, the block being
    // filled would contain itself.
    if (blockPlacesBlock(definitionBlock, owner->objectId()))
    {
      warnSharedCellRefused(L"a shared cell definition places itself");
      return;
    }
    block = definitionBlock;
  }
  else
  {
    // The overrides hold only while the variant is built: the block
    // reference itself takes the symbology outside them.
    DgnSharedCellOverridesScope overrides;
    if (reference->getOverrideBit3())
      overrides.overrideColor(reference->getColorIndex());
    if (reference->getOverrideBit5())
      overrides.overrideLineStyle(static_cast<OdUInt32>(reference->getLineStyleEntryId()));
    if (reference->getOverrideBit4())
      overrides.overrideWeight(static_cast<OdUInt32>(reference->getLineWeight()));
    if (reference->getOverrideBit0())
      overrides.overrideLevel();
    OdString name = definition->getName();
    if (name.isEmpty())
      name = L"*U";
    const OdString key = makeSharedCellBlockKey(name);
    block = findSharedCellBlock(key);
    if (block.isNull())
    {
      block = createSharedCellBlock(name, definitionId, database);
      if (block.isNull())
        return;
      setSharedCellBlock(key, block);
    }
  }

  OdGeMatrix3d placement = OdGeMatrix3d::translation(reference->getOrigin().asVector());
  placement.postMultBy(reference->getTransformation());
  if (direct)
  {
    const double scale = getBlockScale(block);
    if (scale - 1.0 > 1e-10 || scale - 1.0 < -1e-10)
      placement.postMultBy(OdGeMatrix3d::scaling(scale, OdGePoint3d::kOrigin));
  }
  orthogonalizeTransform(placement, false);

  // The block reference joins its owner only complete; one that fails on
  // the way is taken out again.
  OdDbBlockReferencePtr blockReference = OdDbBlockReference::createObject();
  if (blockReference.isNull())
    throw OdError(eNotInitializedYet, L"OdDbOdDbBlockReferenceis not loaded");
  ImportedEntities added;
  setImportedEntityDefaults(blockReference.get(), owner);
  added.add(addImportedEntityToDatabase(blockReference.get(), owner));
  applyElementSymbology(reference, blockReference.get());
  blockReference->setBlockTableRecord(block);
  blockReference->setBlockTransform(placement);
  clipReference(reference, blockReference.get());
  appendImportedEntity(blockReference.get(), owner);
  added.keep();
  registerCreatedObjects(reference->elementId(), blockReference->objectId());
}

OdDgnImportPE* sharedCellReferenceImporter()
{
  static OdDgSharedCellReferenceImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT

#include "cells/DgnCellImport.h"

#include <cmath>
#include <cwctype>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdDbSpatialFilter.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellBoundaryClip.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSmartSolid.h"
#include "context/DgnImportContext.h"
#include "conversions/DgnCellTransforms.h"
#include "context/DgnImportScopes.h"
#include "curves/DgnImportedEntities.h"
#include "database/DgDatabase.h"
#include "module/DgElementKinds.h"
#include "importer/DgnImporter.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "linkages/DgDependencyKinds.h"
#include "registry/DgnCreatedObjects.h"
#include "solids/DgnSolidImport.h"
#include "storage/DgElementIterator.h"
#include "support/DgnImportSupport.h"
#include "viewflags/OdDgnImportViewFlags.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr OdInt32 kCellHeaderType = 2;
// Below this an axis of the cell's transformation counts as collapsed.
constexpr double kCollapsedAxis = 1e-10;
// More blocks of one cell name than any drawing holds.
constexpr unsigned kMaxNameSteps = 1000000;

// The nesting of member imports on this thread (one import per process
// runs, but a test may run several threads' imports one after another).
thread_local unsigned s_cellNesting = 0;

class CellNestingScope
{
public:
  CellNestingScope() { ++s_cellNesting; }
  ~CellNestingScope() { --s_cellNesting; }
  CellNestingScope(const CellNestingScope&) = delete;
  CellNestingScope& operator=(const CellNestingScope&) = delete;
};

OdUInt32 bRepTypeOf(const OdDgCellHeader3d* cell)
{
  OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(cell);
  return pe.isNull() ? 0u : OdUInt32(pe->getBRepType(cell));
}

// A block record added to the block table, erased again unless the cell's
// conversion completes: a failed cell leaves no empty block behind.
class PendingBlock
{
public:
  explicit PendingBlock(const OdDbObjectId& id) : m_id(id) {}
  ~PendingBlock()
  {
    if (m_kept || m_id.isNull())
      return;
    try
    {
      OdDbObjectPtr block = m_id.openObject(OdDb::kForWrite);
      if (!block.isNull())
        block->erase(true);
    }
    catch (...)
    {
    }
  }
  PendingBlock(const PendingBlock&) = delete;
  PendingBlock& operator=(const PendingBlock&) = delete;
  void keep() { m_kept = true; }

private:
  OdDbObjectId m_id;
  bool m_kept = false;
};

// The element whose symbology the cell's block reference takes.
OdSmartPtr<OdDgGraphicsElement> symbologySourceOf(OdDgCellHeaderElement* cell)
{
  if (isClosedAreaCell(cell))
  {
    OdDgElementPtr first = findFirstGraphicsElement(cell->createIterator().get());
    if (OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(first.get()))
      return OdSmartPtr<OdDgGraphicsElement>(graphics);
  }
  else if (!cell->ownerId().isNull())
  {
    OdDgElementPtr owner = cell->ownerId().openObject();
    if (!owner.isNull() && owner->getElementType() == kCellHeaderType &&
        OdDgnCellHeaderImportPE<OdDgCellHeader2d>::isAssocRegion(owner.get()))
      return OdSmartPtr<OdDgGraphicsElement>(static_cast<OdDgGraphicsElement*>(owner.get()));
  }
  return OdSmartPtr<OdDgGraphicsElement>(cell);
}
// The name as a symbol name of the drawing may hold it; the name itself
// when the repair gives nothing.
OdString repairedBlockName(OdDbDatabase* database, const OdString& name)
{
  OdString repaired;
  if (OdDbSymUtil::repairSymbolName(repaired, name, database, false, L'_', true) == eOk && !repaired.isEmpty())
    return repaired;
  return name;
}
} // namespace

unsigned cellNestingDepth()
{
  return s_cellNesting;
}

void importCellMembers(OdDgElementIterator* members, OdDbBlockTableRecord* owner)
{
  if (!members || !owner)
    return;
  if (s_cellNesting >= kMaxCellNesting)
  {
    // A chain of cells this deep is damage; going on would only exhaust
    // the stack. The run reports it with the element errors.
    if (DgnImporter* importer = currentImporter())
      importer->countElementError(L"OdDgCellHeaderElement", L"cells nested too deep: members not imported");
    return;
  }
  CellNestingScope nesting;
  for (members->start(true, true); !members->done(); members->step(true, true))
  {
    OdDgElementPtr member = members->item().openObject();
    if (member.isNull())
      continue;
    OdRxObjectPtr protocol(member->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    if (OdDgnImportPE* importer = static_cast<OdDgnImportPE*>(protocol.get()))
      importer->runImport(member.get(), owner);
  }
}

OdString makeCellBlockName(OdDbDatabase* database, const OdString& cellName)
{
  if (!database)
    throw OdError(eNoDatabase);
  std::wstring name(cellName.c_str());
  std::size_t first = 0;
  while (first < name.size() && std::iswspace(wint_t(name[first])))
    ++first;
  std::size_t last = name.size();
  while (last > first && std::iswspace(wint_t(name[last - 1])))
    --last;
  OdString base = name.substr(first, last - first).c_str();
  if (base.isEmpty())
    base = L"AnonymusCell";

  OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForRead).get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  OdUInt32 counter = 1;
  getNameCounter(base, counter);
  // Uniqueness is tested on the repaired name: a repaired name may equal
  // one the table already has although the cell's name does not.
  OdString candidate = repairedBlockName(database, base);
  // Each step tries a new suffix; a repair that cuts names short could
  // make them all collide, so the search is bounded.
  unsigned steps = 0;
  while (table->has(candidate))
  {
    if (++steps > kMaxNameSteps)
      throw OdError(eDuplicateRecordName);
    candidate = repairedBlockName(database, base + OdString().format(L"_%u", unsigned(counter)));
    ++counter;
  }
  setNameCounter(base, counter + 1);
  return candidate;
}

OdGeMatrix3d cellWorldToBlockTransform(const OdGePoint3d& origin, const OdGeMatrix3d& transformation)
{
  OdGeMatrix3d m = transformation;
  OdGeVector3d x = m.getCsXAxis(), y = m.getCsYAxis(), z = m.getCsZAxis();
  if (x.length() <= kCollapsedAxis || y.length() <= kCollapsedAxis || z.length() <= kCollapsedAxis)
  {
    m.setToIdentity();
    x = m.getCsXAxis();
    y = m.getCsYAxis();
    z = m.getCsZAxis();
  }
  // The block reference takes the rotation and the X scale, uniformly; a
  // mirror becomes a turned-over Z axis, and any other stretch stays in
  // the block's content.
  const double sx = x.length(), sy = y.length();
  double sz = z.length();
  if (m.det() <= 0.0)
    sz = -sz;
  m.setCoordSystem(m.getCsOrigin(), x / sx, y / sy, z / sz);
  m.preMultBy(OdGeMatrix3d::scaling(std::fabs(sx)));

  OdGeMatrix3d w;
  if (!m.isSingular())
    w = m.inverse() * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - origin);
  if (!orthogonalizeTransform(w, true))
    w.setToIdentity();
  return w;
}

void transformBlockContent(OdDbBlockTableRecord* block, const OdGeMatrix3d& transform)
{
  if (!block)
    return;
  for (OdDbObjectIteratorPtr it = block->newIterator(true, true); !it->done(); it->step())
  {
    OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForWrite).get());
    if (!entity.isNull())
      entity->transformBy(transform);
  }
}

bool clipBlockReference(const OdDgElement* element, OdDbBlockReference* reference)
{
  if (!element || !reference)
    return false;
  OdSmartPtr<OdDgCellBoundaryClipPE> pe(element->isA()->getX(OdDgCellBoundaryClipPE::desc()));
  if (pe.isNull())
    throw OdError(eNotThatKindOfClass);
  OdGiClipBoundary boundary;
  boundary.m_vNormal = OdGeVector3d();
  boundary.m_ptPoint = OdGePoint3d();
  if (!pe->getClipBoundary(element, boundary))
    return false;
  return setReferenceClip(boundary, reference);
}

bool setReferenceClip(OdGiClipBoundary& boundary, OdDbBlockReference* reference)
{
  if (!reference)
    return false;
  boundary.m_xInverseBlockRefXForm = reference->blockTransform().inverse();
  OdDbSpatialFilterPtr filter;
  try
  {
    filter = OdDbSpatialFilter::createFilterOf(reference);
  }
  catch (const OdError&)
  {
    // An extension dictionary that is no dictionary: the reference stays
    // unclipped rather than losing its cell.
    return false;
  }
  if (filter.isNull())
    return false;
  filter->setDefinition(boundary, true);
  return true;
}

template <class CellHeader>
bool OdDgnCellHeaderImportPE<CellHeader>::isAssocRegion(const OdDgElement* element)
{
  return dynamic_cast<const OdDgAssocRegion2d*>(element) || dynamic_cast<const OdDgAssocRegion3d*>(element);
}

template <class CellHeader>
bool OdDgnCellHeaderImportPE<CellHeader>::isUnimportedNoteCell(const OdDgElement* cell)
{
  const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(cell);
  if (!graphics)
    return false;
  OdDgDatabase* database = graphics->database();
  if (!database)
    return false;
  for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : graphics->getLinkageObjects())
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::cast(linkage.get());
    if (dependency.isNull())
      continue;
    for (OdUInt32 i = 0; i < dependency->getCount(); ++i)
    {
      const OdDgElementId id = database->getElementId(dependency->getItemAt(i));
      if (id.isNull())
        continue;
      OdDgElementPtr element = id.openObject();
      if (!element.isNull() && dynamic_cast<const OdDgDimNote*>(element.get()) && findCreatedObject(id).isNull())
        return true;
    }
  }
  return false;
}

template <class CellHeader>
bool OdDgnCellHeaderImportPE<CellHeader>::canImportElement(OdDgElement* element)
{
  // Only whole-imported 3D cells are filtered here: the members of any
  // other cell pass their own importers' filters.
  OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(element);
  if (!cell)
    return true;
  if (bRepTypeOf(cell) == 0 && !isClosedAreaCell(cell))
    return true;
  if (getImportInvisibleElements())
    return true;
  if (cell->getInvisibleFlag())
    return false;
  OdUInt32 levelEntry = cell->getLevelEntryId();
  OdDgElementPtr leaf;
  findFirstLeafElement(cell->createIterator().get(), leaf);
  if (const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(leaf.get()))
    levelEntry = graphics->getLevelEntryId();
  if (OdDgDatabase* database = cell->database())
  {
    OdSmartPtr<OdDgLevelTable> levels = database->getLevelTable();
    if (!levels.isNull())
    {
      const OdDgElementId levelId = levels->getAt(levelEntry);
      OdDgElementPtr object = levelId.isNull() ? OdDgElementPtr() : levelId.openObject();
      if (const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(object.get()))
        if (!level->getIsDisplayed() || level->getFlagBit14())
          return false;
    }
  }
  if (hasLevelMask())
    return isLevelVisible(levelEntry, true);
  return true;
}

template <class CellHeader>
void OdDgnCellHeaderImportPE<CellHeader>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  CellHeader* cell = dynamic_cast<CellHeader*>(element);
  OdDbDatabase* database = owner ? owner->database() : nullptr;
  if (!cell || !database)
    return;
  if (isImportingCellElements())
  {
    // The cell's content is wanted, not a block: its members go straight
    // into the owner (boundaries of an enclosing cell's fill).
    importCellMembers(cell->createIterator().get(), owner);
    return;
  }
  // With the 3D object mode 1 a smart-solid cell becomes one body or solid
  // when a modeler builds it; otherwise it goes into its block exploded.
  if (OdDgCellHeader3d* cell3d = dynamic_cast<OdDgCellHeader3d*>(element))
  {
    const OdUInt32 bRepType = get3dObjectImportMode() == 1 ? bRepTypeOf(cell3d) : 0u;
    if (bRepType != 0 && importBRepCell(cell3d, owner, bRepType))
      return;
  }
  const OdDgElementId cellId = cell->elementId();
  if (isConsumedElement(cellId))
  {
    removeConsumedElement(cellId);
    return;
  }
  if (isUnimportedNoteCell(cell))
    return;
  OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (table.isNull())
    return;

  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(makeCellBlockName(database, cell->getName()));
  PendingBlock pendingBlock(table->add(block.get()));

  // The reference is in the database (it has an id for the owner path and
  // the records) but reaches the owner only when it is complete.
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(block->objectId());
  ImportedEntities added;
  added.add(addImportedEntityToDatabase(reference.get(), owner));
  registerCreatedObjects(cellId, reference->objectId());

  const OdGeMatrix3d toBlock = cellWorldToBlockTransform(getCellOrigin(cell), getCellTransform(cell));
  const OdGeMatrix3d blockTransform = toBlock.inverse();
  {
    DgnImportFlagScope invisible(getImportInvisibleElements, setImportInvisibleElements,
                                 getImportInvisibleElements() || isAssocRegion(cell));
    DgnCellTransformScope transform(blockTransform);
    if (isSpecialCell(cell))
    {
      if (isClosedAreaCell(cell))
        importCellFill(cell, block.get(), false);
      else
        OdDgnImportPE::convertElement(cell, block.get());
    }
    else
    {
      DgnOwnerPathScope path(reference->objectId());
      importCellMembers(cell->createIterator().get(), block.get());
      if (isAssocRegion(cell))
        importCellFill(cell, block.get(), true);
    }
  }
  if (toBlock != OdGeMatrix3d())
    transformBlockContent(block.get(), toBlock);
  reference->setBlockTransform(blockTransform);
  setImportedEntityDefaults(reference.get(), owner);
  applyElementSymbology(symbologySourceOf(cell).get(), reference.get());
  clipBlockReference(cell, reference.get());
  appendImportedEntity(reference.get(), owner);
  added.keep();
  pendingBlock.keep();
}

template class OdDgnCellHeaderImportPE<OdDgCellHeader2d>;
template class OdDgnCellHeaderImportPE<OdDgCellHeader3d>;

OdDgnImportPE* cellHeader2dImporter()
{
  static OdDgnCellHeaderImportPE<OdDgCellHeader2d> importer;
  return &importer;
}

OdDgnImportPE* cellHeader3dImporter()
{
  static OdDgnCellHeaderImportPE<OdDgCellHeader3d> importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT

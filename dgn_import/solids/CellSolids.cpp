#include "solids/DgnSolidImport.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbModelerEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSmartSolid.h"
#include "cells/DgnCellImport.h"
#include "storage/DgElementIterator.h"
#include "curves/DgnImportedEntities.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "support/DgnImportSupport.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr OdUInt32 kBodyBRepType = 2;
constexpr OdUInt32 kStreamBRepKind = 2;
constexpr OdUInt32 kModelerBRepKind = 1;
// The newest body format the drawing takes (low 16 bits of the version).
constexpr OdUInt32 kNewestBRepFormat = 0xA00;
// The DGN modeler's bodies name their kit in the version word: SAT words
// have bits 28-31 set and are handed over as source kind 1, the others
// (XT) as kind 7; the result is a body of this database (kind 2).
constexpr int kXtSource = 7;
constexpr int kSatSource = 1;
constexpr int kDatabaseBody = 2;

// Where a cell's entity goes, and whether it is to be moved there.
class BRepPlacement
{
public:
  // `entityMoves`: whether the entity's body can be transformed. Modeler
  // data kept as read cannot: such an entity goes unmoved into the block,
  // whose reference carries the placement, unless the placement is the
  // identity.
  BRepPlacement(OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner, double bRepScale, bool entityMoves)
      : m_target(owner), m_placement(brepCellPlacement(cell, bRepScale))
  {
    // Symbology of the body's first graphic member: the cell's own is
    // that of its wire frame's header.
    OdDgElementPtr leaf;
    findFirstLeafElement(cell->createIterator().get(), leaf);
    m_source = dynamic_cast<OdDgGraphicsElement*>(leaf.get());
    if (m_source.isNull())
      m_source = cell;
    m_moveEntity = m_placement.isUniScaledOrtho() && entityMoves;
    if (!m_moveEntity && m_placement != OdGeMatrix3d())
      placeInBlock(owner);
  }
  ~BRepPlacement()
  {
    if (m_kept)
      return;
    // The reference goes before the block it names.
    m_added.discard();
    if (m_block.isNull())
      return;
    try
    {
      m_block->erase(true);
    }
    catch (...)
    {
    }
  }
  BRepPlacement(const BRepPlacement&) = delete;
  BRepPlacement& operator=(const BRepPlacement&) = delete;

  // Appends the entity with its symbology and material, then moves it;
  // false when the entity cannot take the placement.
  bool place(OdDbEntity* entity, const OdDgCellHeader3d* cell)
  {
    OdDbDatabase* database = m_target->database();
    setImportedEntityDefaults(entity, m_target);
    m_added.add(addImportedEntityToDatabase(entity, m_target));
    applyElementSymbology(m_source.get(), entity);
    applyElementMaterial(cell, entity, database);
    appendImportedEntity(entity, m_target);
    if (m_moveEntity && entity->transformBy(m_placement) != eOk)
      return false;
    return true;
  }

  void keep(const OdDgElementId& cell)
  {
    m_kept = true;
    m_added.keep();
    if (!m_added.ids().empty())
      registerCreatedObjects(cell, m_added.ids().front());
  }

private:
  void placeInBlock(OdDbBlockTableRecord* owner)
  {
    OdDbDatabase* database = owner->database();
    OdSmartPtr<OdDbBlockTable> table =
        database ? OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get())
                 : OdSmartPtr<OdDbBlockTable>();
    // Without a block table the entity stays in the owner, unmoved.
    if (table.isNull())
      return;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(makeCellBlockName(database, OdString(L"TransformedSolid")));
    table->add(block.get());
    m_block = block;
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(block->objectId());
    reference->setBlockTransform(m_placement);
    setImportedEntityDefaults(reference.get(), owner);
    m_added.add(addImportedEntityToDatabase(reference.get(), owner));
    appendImportedEntity(reference.get(), owner);
    m_target = block.get();
  }

  OdDbBlockTableRecord* m_target;
  OdGeMatrix3d m_placement;
  bool m_moveEntity = true;
  bool m_kept = false;
  OdSmartPtr<OdDgGraphicsElement> m_source;
  OdDbBlockTableRecordPtr m_block;
  ImportedEntities m_added;
};

double bRepScaleOf(const OdDgCellHeader3d* cell)
{
  // 0.0 asks for the cell's own stored scale.
  return odDgBRepEntityPE(cell)->getBRepScale(cell, 0.0);
}

OdDbEntityPtr newBRepEntity(OdUInt32 bRepType)
{
  if (bRepType == kBodyBRepType)
    return OdDbBodyPtr(OdDbBody::createObject());
  return OdDb3dSolidPtr(OdDb3dSolid::createObject());
}

OdDgModelerGeometryCreator* dgnModelerCreator(OdRxObjectPtr& holder)
{
  const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString(L"OdDgModelerGeometryCreator"));
  OdRxClass* cls = dynamic_cast<OdRxClass*>(service.get());
  if (!cls)
    return nullptr;
  holder = cls->create();
  return dynamic_cast<OdDgModelerGeometryCreator*>(holder.get());
}

// A body the modeler or the stream cannot give is a cell imported without
// it, never a failed import: every error on the way answers false.
template <class Step> bool withoutErrors(Step step)
{
  try
  {
    return step();
  }
  catch (const OdError&)
  {
  }
  catch (const std::exception&)
  {
  }
  return false;
}

// A new body or solid for the cell, filled by `fill` and then placed; false
// when it takes nothing or cannot be placed, and then everything it added
// is taken back.
template <class Fill>
bool placeBRepEntity(OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner, OdUInt32 bRepType, bool entityMoves,
                     Fill fill)
{
  BRepPlacement placement(cell, owner, bRepScaleOf(cell), entityMoves);
  OdDbEntityPtr entity = newBRepEntity(bRepType);
  if (!fill(entity.get()))
    return false;
  if (!placement.place(entity.get(), cell))
    return false;
  placement.keep(cell->elementId());
  return true;
}
} // namespace

OdGeMatrix3d brepCellPlacement(const OdDgCellHeader3d* cell, double bRepScale)
{
  return OdGeMatrix3d::translation(getCellOrigin(cell) - OdGePoint3d::kOrigin) * getCellTransform(cell) *
         OdGeMatrix3d::scaling(bRepScale);
}

bool importBRepCell(OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner, OdUInt32 bRepType)
{
  if (!cell || !owner)
    return false;
  return withoutErrors([&] {
    OdDgBRepEntityPEPtr extension = odDgBRepEntityPE(cell);
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create(2048);
    // The drawing's bodies go no higher than format 0xA00: newer data is
    // asked for in that format, which its writer refuses, and the cell
    // becomes its block.
    OdUInt32 version = extension->getBRepDataVersion(cell);
    if ((version & 0xFFFFu) > kNewestBRepFormat)
      version = (version & 0xFFFF0000u) | kNewestBRepFormat;
    if (extension->writeBRepData(cell, version, stream.get()) != eOk)
      return false;
    stream->seek(0, OdDb::kSeekFromStart);
    if (stream->length() == 0)
      return false;
    switch (extension->getBRepDataKind(cell))
    {
    case kStreamBRepKind: return importBRepFromStream(stream.get(), cell, owner, bRepType);
    case kModelerBRepKind: return importBRepThroughModeler(stream.get(), cell, owner, bRepType);
    default: return false;
    }
  });
}

bool importBRepFromStream(OdStreamBuf* stream, OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner,
                          OdUInt32 bRepType)
{
  if (!stream || !cell || !owner)
    return false;
  return withoutErrors([&] {
    return placeBRepEntity(cell, owner, bRepType, false, [stream](OdDbEntity* entity) {
      // An entity that read nothing would stand for the cell empty: the
      // cell's block keeps what it shows instead.
      OdResult read = eInvalidInput;
      if (OdDbBody* body = OdDbBody::cast(entity).get())
        read = body->acisIn(stream);
      else if (OdDb3dSolid* solid = OdDb3dSolid::cast(entity).get())
        read = solid->acisIn(stream);
      return read == eOk;
    });
  });
}

bool importBRepThroughModeler(OdStreamBuf* stream, OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner,
                              OdUInt32 bRepType)
{
  if (!stream || !cell || !owner)
    return false;
  return withoutErrors([&] {
    OdRxObjectPtr dgnCreatorHolder;
    OdDgModelerGeometryCreator* dgnCreator = dgnModelerCreator(dgnCreatorHolder);
    if (!dgnCreator)
      return false;
    OdDgModelerGeometryPtrArray geometries;
    if (dgnCreator->createModelerGeometries(geometries, stream, nullptr, false) != eOk || geometries.isEmpty())
      return false;
    OdModelerGeometryCreatorPtr creator = modelerGeometryCreator();
    if (creator.isNull())
      return false;
    OdBrepBuilder builder;
    const int kind = bRepType == kBodyBRepType ? OdBrepBuilder::kOpenShell : OdBrepBuilder::kSolid;
    if (creator->initBrepBuilder(builder, kind) != eOk)
      return false;
    const OdBrBrepSource* source = dynamic_cast<const OdBrBrepSource*>(geometries[0].get());
    OdBrBrep brep;
    OdUInt32 versionWord = 0;
    if (!source || source->getBrep(brep, versionWord) != eOk)
      return false;
    OdBrepBuilderFiller filler;
    filler.setSourceKind((versionWord >> 28) == 0 ? kXtSource : kSatSource).setDestinationKind(kDatabaseBody);
    if (filler.initFrom(builder, brep) != eOk)
      return false;
    const OdRxObjectPtr built = builder.finish();
    OdModelerGeometryPtr body(dynamic_cast<OdModelerGeometry*>(built.get()));
    if (body.isNull())
      return false;

    return placeBRepEntity(cell, owner, bRepType, true, [&body](OdDbEntity* entity) {
      if (OdDbBody* b = OdDbBody::cast(entity).get())
        b->setBody(body);
      else if (OdDb3dSolid* s = OdDb3dSolid::cast(entity).get())
        s->setBody(body);
      return true;
    });
  });
}

void applyElementMaterial(const OdDgElement* element, OdDbEntity* entity, OdDbDatabase* database)
{
  const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(element);
  if (!graphics || !entity)
    return;
  const OdDgElementId material = getElementMaterialId(graphics);
  if (material.isNull())
    return;
  const OdDbObjectId imported = getMaterialForDgnMaterial(material, database);
  if (!imported.isNull())
    entity->setMaterial(imported);
}
} // namespace TD_DGN_IMPORT

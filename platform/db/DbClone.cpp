// Copying entities into another database (or another block of the same
// one): the entities with the records and block definitions they name.

#include <string>

#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdDbSymbolTable.h"
#include "OdRxClass.h"

// Copies entities, and whatever they depend on, into a target database. An entity is duplicated
// directly, and its layer, linetype and block are resolved on the way: records by name, blocks by
// copying their entities in turn, which can lead to further blocks. Objects kept in dictionaries
// are copied by filing them out and reading them back through a filer that swaps each reference
// for its counterpart in the target. The id mapping ties this together: it is the caller's result
// and also the memory that stops shared or cyclic objects from being copied again.
class DbCloner
{
public:
  DbCloner(OdDbDatabase* pDest, OdDbIdMapping& map, OdDb::DuplicateRecordCloning drc)
      : m_dest(pDest), m_map(map), m_drc(drc)
  {
  }

  OdDbObjectId cloneEntity(const OdDbObjectId& sourceId, const OdDbObjectId& ownerId, int depth);
  OdDbObjectId mapRecord(const OdDbObjectId& sourceId, const OdDbObjectId& destTableId, int depth);
  // An object a copied object points to (hard pointer or ownership): its
  // copy, made once.
  OdDbObjectId cloneReferenced(const OdDbObjectId& sourceId, int depth);
  // The target's table that stands for a table of the source; null for
  // one it has not.
  OdDbObjectId destTableOf(const OdDbObjectId& sourceTableId) const;

private:
  void cloneExtensionDictionary(const OdDbObject* pSource, OdDbObject* pCopy, int depth);
  OdDbObjectId cloneFiledObject(const OdDbObject* pSource, const OdDbObjectId& sourceId,
                                const OdDbObjectId& destDictionaryId, const OdString& key, int depth);
  OdDbObjectId destDictionary(const OdDbObjectId& sourceDictionaryId, int depth);
  OdDbObjectId cloneBlock(const OdDbObjectId& sourceId, int depth);
  // Gives the id of the copy, or null when the source object has none yet.
  OdDbObjectId mapped(const OdDbObjectId& id) const
  {
    OdDbIdMapping::IdPair pair{id, OdDbObjectId()};
    return m_map.compute(pair) ? pair.value : OdDbObjectId();
  }

  OdDbDatabase* m_dest;
  // Belongs to the caller and must outlive the cloner. Pairs already in it count as copies made.
  OdDbIdMapping& m_map;
  // Consulted only by cloneBlock; other records of an existing name are kept whatever it says.
  OdDb::DuplicateRecordCloning m_drc;
};

// Finds the target's record of the same name or creates it. An existing record is used as it
// stands, even if its properties differ from those of the source.
OdDbObjectId DbCloner::mapRecord(const OdDbObjectId& sourceId, const OdDbObjectId& destTableId, int depth)
{
  if (sourceId.isNull())
    return OdDbObjectId();
  // An id that already belongs to the target needs no translation.
  if (sourceId.database() == m_dest)
    return sourceId;
  const OdDbObjectId done = mapped(sourceId);
  if (!done.isNull())
    return done;
  const OdDbSymbolTableRecordPtr pSourceOpen = OdDbSymbolTableRecord::cast(sourceId.openObject().get());
  const OdDbSymbolTableRecord* pSource = pSourceOpen.get();
  if (!pSource)
    return OdDbObjectId();
  // A block definition is more than its record: its entities have to come too, which cloneBlock
  // sees to.
  if (pSource->isKindOf(OdDbBlockTableRecord::desc()))
    return cloneBlock(sourceId, depth);
  OdDbSymbolTablePtr pTable = destTableId.safeOpenObject(OdDb::kForWrite);
  OdDbObjectId id = pTable->getAt(pSource->getName());
  if (id.isNull())
  {
    OdDbObjectPtr pNew = pSource->isA()->create();
    OdDbSymbolTableRecord* pRec = static_cast<OdDbSymbolTableRecord*>(pNew.get());
    pRec->copyFrom(pSource);
    pRec->dxfGroupsForWrite() = pSource->dxfGroups();
    pRec->setName(pSource->getName());
    pRec->setFlags(pSource->flags());
    if (const OdDbLayerTableRecord* pLayer = OdDbLayerTableRecord::cast(pSource).get())
    {
      OdDbLayerTableRecord* pDestLayer = static_cast<OdDbLayerTableRecord*>(pRec);
      pDestLayer->setColor(pLayer->color());
      pDestLayer->setIsOff(pLayer->isOff());
      pDestLayer->setIsFrozen(pLayer->isFrozen());
      pDestLayer->setIsPlottable(pLayer->isPlottable());
      pDestLayer->setIsLocked(pLayer->isLocked());
      pDestLayer->setLineWeight(pLayer->lineWeight());
      // The layer must name a linetype of the target, so that record is found or made first,
      // through this same method.
      pDestLayer->setLinetypeObjectId(mapRecord(pLayer->linetypeObjectId(), m_dest->getLinetypeTableId(), depth));
    }
    else if (const OdDbTextStyleTableRecord* pStyle = OdDbTextStyleTableRecord::cast(pSource).get())
    {
      OdDbTextStyleTableRecord* p = static_cast<OdDbTextStyleTableRecord*>(pRec);
      p->setFileName(pStyle->fileName());
      p->setBigFontFileName(pStyle->bigFontFileName());
      p->setTextSize(pStyle->textSize());
      p->setXScale(pStyle->xScale());
      p->setObliquingAngle(pStyle->obliquingAngle());
    }
    else if (const OdDbLinetypeTableRecord* pLt = OdDbLinetypeTableRecord::cast(pSource).get())
    {
      OdDbLinetypeTableRecord* p = static_cast<OdDbLinetypeTableRecord*>(pRec);
      // The count goes in before the values of each dash, which are then written by index below
      // it.
      p->setNumDashes(pLt->numDashes());
      for (int i = 0; i < pLt->numDashes(); ++i)
      {
        p->setDashLengthAt(i, pLt->dashLengthAt(i));
        p->setShapeNumberAt(i, pLt->shapeNumberAt(i));
        p->setTextAt(i, pLt->textAt(i));
        p->setShapeOffsetAt(i, pLt->shapeOffsetAt(i));
        p->setShapeScaleAt(i, pLt->shapeScaleAt(i));
        p->setShapeRotationAt(i, pLt->shapeRotationAt(i));
      }
      p->setPatternLength(pLt->patternLength());
      p->setComments(pLt->comments());
    }
    id = pTable->add(pRec);
    // Mapped before the extension dictionary is followed, so anything in there that points back to
    // this record finds the copy instead of starting another.
    m_map.assign(OdDbIdMapping::IdPair{sourceId, id});
    // What the record keeps in its extension dictionary (a linetype's DGN
    // line style) comes along.
    cloneExtensionDictionary(pSource, pRec, depth + 1);
    return id;
  }
  // The target's own record stands in for the source's. Nothing is added to it, not even the
  // source's extension dictionary.
  m_map.assign(OdDbIdMapping::IdPair{sourceId, id});
  return id;
}

namespace
{
// Reads what an object filed, with every reference to the source's
// objects turned into one to their copies.
class DbTranslatingFiler : public OdDbDwgBitFiler
{
public:
  // The base class delivers ids of the source, and the overrides pass them through the cloner. The
  // depth is carried along so that objects copied during a read count towards the same nesting
  // limit.
  DbTranslatingFiler(OdDbDatabase* pSource, DbCloner& cloner, int depth)
      : OdDbDwgBitFiler(pSource), m_cloner(cloner), m_depth(depth)
  {
  }
  OdDbObjectId rdHardPointerId() override { return m_cloner.cloneReferenced(OdDbDwgBitFiler::rdHardPointerId(), m_depth); }
  OdDbObjectId rdHardOwnershipId() override
  {
    return m_cloner.cloneReferenced(OdDbDwgBitFiler::rdHardOwnershipId(), m_depth);
  }
  // A soft pointer does not make its object come along.
  OdDbObjectId rdSoftPointerId() override
  {
    const OdDbObjectId id = OdDbDwgBitFiler::rdSoftPointerId();
    // A depth of -1 makes cloneReferenced look in the mapping only. The pointer is kept if its
    // object has been copied by now and becomes null otherwise.
    return m_cloner.cloneReferenced(id, -1);
  }

private:
  DbCloner& m_cloner;
  int m_depth;
};

// Past this nesting the methods give back a null id instead of going deeper. cloneBlock and
// cloneEntity write the same limit as a literal, so a change here has to be made there too.
const int kMaxCloneDepth = 64;
} // namespace

OdDbObjectId DbCloner::destTableOf(const OdDbObjectId& sourceTableId) const
{
  OdDbDatabase* pSource = sourceTableId.database();
  if (!pSource)
    return OdDbObjectId();
  if (sourceTableId == pSource->getLinetypeTableId())
    return m_dest->getLinetypeTableId();
  if (sourceTableId == pSource->getLayerTableId())
    return m_dest->getLayerTableId();
  if (sourceTableId == pSource->getTextStyleTableId())
    return m_dest->getTextStyleTableId();
  if (sourceTableId == pSource->getBlockTableId())
    return m_dest->getBlockTableId();
  // Any other table has no counterpart here. wblockCloneObjects relies on this null to refuse
  // records of such tables, since it can't equal the owner asked for.
  return OdDbObjectId();
}

// Climbs from a source dictionary to the root and rebuilds the path in the target on the way back.
// For B inside A inside the root, the calls go B, A, root; then A is found or made in the target's
// root, and B in the target's A.
OdDbObjectId DbCloner::destDictionary(const OdDbObjectId& sourceDictionaryId, int depth)
{
  OdDbDatabase* pSource = sourceDictionaryId.database();
  if (!pSource || depth > kMaxCloneDepth)
    return OdDbObjectId();
  // The two roots stand for each other, which ends the climb.
  if (sourceDictionaryId == pSource->getNamedObjectsDictionaryId())
    return m_dest->getNamedObjectsDictionaryId();
  const OdDbObjectId done = mapped(sourceDictionaryId);
  if (!done.isNull())
    return done;
  // A dictionary of a dictionary is the target's of the same name, made
  // when it is missing; one owned by anything else is no place to copy to.
  OdDbDictionaryPtr pSourceDictionary = OdDbDictionary::cast(sourceDictionaryId.openObject().get());
  if (pSourceDictionary.isNull())
    return OdDbObjectId();
  const OdDbObjectId sourceParentId = pSourceDictionary->ownerId();
  OdDbDictionaryPtr pSourceParent = OdDbDictionary::cast(sourceParentId.openObject().get());
  if (pSourceParent.isNull())
    return OdDbObjectId();
  const OdString name = pSourceParent->nameAt(sourceDictionaryId);
  const OdDbObjectId destParentId = destDictionary(sourceParentId, depth + 1);
  OdDbDictionaryPtr pDestParent = OdDbDictionary::cast(destParentId.openObject(OdDb::kForWrite).get());
  if (name.isEmpty() || pDestParent.isNull())
    return OdDbObjectId();
  OdDbObjectId id = pDestParent->getAt(name);
  if (OdDbDictionary::cast(id.openObject().get()).isNull())
  {
    OdDbDictionaryPtr pNew = OdDbDictionary::createObject();
    // If the name is taken by something that is not a dictionary, that entry is left alone and the
    // result is null, so the object that wanted to go there is not copied.
    id = pDestParent->has(name) ? OdDbObjectId() : pDestParent->setAt(name, pNew.get());
    if (id.isNull())
      return OdDbObjectId();
  }
  // The next object from the same dictionary finds this pair and skips the climb.
  m_map.assign(OdDbIdMapping::IdPair{sourceDictionaryId, id});
  return id;
}

OdDbObjectId DbCloner::cloneFiledObject(const OdDbObject* pSource, const OdDbObjectId& sourceId,
                                        const OdDbObjectId& destDictionaryId, const OdString& key, int depth)
{
  OdDbDictionaryPtr pDictionary = OdDbDictionary::cast(destDictionaryId.openObject(OdDb::kForWrite).get());
  // Filing to a null filer only asks whether the object can file its fields at all. Asking before
  // anything is created leaves the target dictionary untouched when it can't.
  if (pDictionary.isNull() || key.isEmpty() || !pSource->saveOwnFields(nullptr) || !pSource->isA())
    return OdDbObjectId();
  OdDbObjectPtr pCopy = OdDbObject::cast(pSource->isA()->create().get());
  if (pCopy.isNull())
    return OdDbObjectId();
  // An entry of the target keeps its name and object: a copy of another
  // object under that name takes the next free one.
  OdString name = key;
  // With KEY taken the copy becomes KEY-1, and with that taken too, KEY-2.
  for (int i = 1; pDictionary->has(name); ++i)
    name = key + L"-" + OdString(std::to_wstring(i).c_str());
  // In the target and in the mapping before its references are followed:
  // they may lead back to it.
  const OdDbObjectId id = pDictionary->setAt(name, pCopy.get());
  m_map.assign(OdDbIdMapping::IdPair{sourceId, id});
  // Let go before the references are followed, as copying them may open this same dictionary for
  // writing again.
  pDictionary.release();
  DbTranslatingFiler filer(sourceId.database(), *this, depth + 1);
  // The source writes its own ids unchanged; translation happens as the copy reads them back. That
  // is why the filer has to be switched to reading between the two steps.
  pSource->saveOwnFields(&filer);
  filer.startReading();
  // A failed load ends the whole clone call instead of skipping the one object.
  if (pCopy->loadOwnFields(&filer) != eOk)
    throw OdError(eDwgObjectImproperlyRead);
  cloneExtensionDictionary(pSource, pCopy.get(), depth + 1);
  return id;
}

void DbCloner::cloneExtensionDictionary(const OdDbObject* pSource, OdDbObject* pCopy, int depth)
{
  OdDbDictionaryPtr pExtension = OdDbDictionary::cast(pSource->extensionDictionary().openObject().get());
  // An empty dictionary is not worth a copy, so the target object doesn't get one for it.
  if (pExtension.isNull() || pExtension->numEntries() == 0 || depth > kMaxCloneDepth)
    return;
  OdDbObjectId destId = pCopy->extensionDictionary();
  if (destId.isNull())
    destId = pCopy->createExtensionDictionary();
  // Needed by destDictionary as well: an extension dictionary is not owned by a dictionary, so
  // without this pair the climb would fail for objects that live in it.
  m_map.assign(OdDbIdMapping::IdPair{pSource->extensionDictionary(), destId});
  for (OdDbDictionaryIteratorPtr it = pExtension->newIterator(); !it->done(); it->next())
  {
    const OdDbObjectId entryId = it->objectId();
    // An entry may have come over already because an earlier one refers to it. Copying it again
    // would add a second object under a numbered name.
    if (!mapped(entryId).isNull())
      continue;
    OdDbObjectPtr pEntry = entryId.openObject();
    if (!pEntry.isNull())
      cloneFiledObject(pEntry.get(), entryId, destId, it->name(), depth);
  }
}

// Decides by the kind of object how a reference is carried over. Null and ids of the target pass
// unchanged, and an object already copied gives its copy.
OdDbObjectId DbCloner::cloneReferenced(const OdDbObjectId& sourceId, int depth)
{
  if (sourceId.isNull() || sourceId.database() == m_dest)
    return sourceId;
  const OdDbObjectId done = mapped(sourceId);
  // A negative depth asks for a lookup only; a depth over the limit is treated the same way, so
  // the reference becomes null unless a copy exists.
  if (!done.isNull() || depth < 0 || depth > kMaxCloneDepth)
    return done;
  OdDbObjectPtr pSource = sourceId.openObject();
  if (pSource.isNull())
    return OdDbObjectId();
  if (pSource->isKindOf(OdDbBlockTableRecord::desc()))
    return cloneBlock(sourceId, depth);
  if (pSource->isKindOf(OdDbSymbolTableRecord::desc()))
    return mapRecord(sourceId, destTableOf(pSource->ownerId()), depth);
  // Entities are not pulled in by a reference. One that has been copied was already answered from
  // the mapping above.
  if (pSource->isKindOf(OdDbEntity::desc()))
    return OdDbObjectId();
  // Any other object lives in a dictionary: the copy in the target's
  // dictionary of the same place.
  OdDbDictionaryPtr pOwner = OdDbDictionary::cast(pSource->ownerId().openObject().get());
  if (pOwner.isNull())
    return OdDbObjectId();
  const OdDbObjectId destOwnerId = destDictionary(pSource->ownerId(), depth + 1);
  if (destOwnerId.isNull())
    return OdDbObjectId();
  return cloneFiledObject(pSource.get(), sourceId, destOwnerId, pOwner->nameAt(sourceId), depth);
}

OdDbObjectId DbCloner::cloneBlock(const OdDbObjectId& sourceId, int depth)
{
  const OdDbBlockTableRecordPtr pSourceOpen = OdDbBlockTableRecord::cast(sourceId.openObject().get());
  const OdDbBlockTableRecord* pSource = pSourceOpen.get();
  // Each level of block nesting uses two steps of depth, one for the block and one for its
  // entities. From a top-level reference at 0, blocks sit at 1, 3, 5 and so on up to 63, so the
  // 32nd nested definition is the last one copied.
  if (!pSource || depth > 64)
    return OdDbObjectId();
  // A definition is copied once per copy, however many references (or a
  // cycle of references) come back to it: the mapping is made before its
  // entities are copied.
  const OdDbObjectId copied = mapped(sourceId);
  if (!copied.isNull())
    return copied;
  OdDbSymbolTablePtr pBlocks = m_dest->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdString name = pSource->getName();
  OdDbObjectId existing = pBlocks->getAt(name);
  // Named blocks already in the target are used as they are unless the
  // caller asked for a replacement; anonymous ones are always copied.
  if (!existing.isNull() && !pSource->isAnonymous() && m_drc != OdDb::kDrcReplace)
  {
    m_map.assign(OdDbIdMapping::IdPair{sourceId, existing});
    return existing;
  }
  if (!existing.isNull())
  {
    // Appends the first free number: Door becomes Door1, or Door2 if Door1 is there too, and *U5
    // becomes *U51.
    for (int i = 1;; ++i)
    {
      OdString candidate = name + OdString(std::to_wstring(i).c_str());
      if (!pBlocks->has(candidate))
      {
        name = candidate;
        break;
      }
    }
  }
  OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::createObject();
  // Named before it is added, because the table finds its records by name.
  pBlock->setName(name);
  pBlock->setPathName(pSource->pathName());
  const OdDbObjectId blockId = pBlocks->add(pBlock);
  pBlock->setOrigin(pSource->origin());
  m_map.assign(OdDbIdMapping::IdPair{sourceId, blockId});
  for (const OdDbObjectId& id : pSource->entityIds())
    if (!id.isErased())
      cloneEntity(id, blockId, depth + 1);
  return blockId;
}

// Copies one entity under the given owner with its vertices or attributes. It doesn't ask the
// mapping whether the entity was copied before, so each call makes a new copy.
OdDbObjectId DbCloner::cloneEntity(const OdDbObjectId& sourceId, const OdDbObjectId& ownerId, int depth)
{
  const OdDbEntity* pSource = OdDbEntity::cast(dbObjectOf(sourceId)).get();
  if (!pSource || depth > 64)
    return OdDbObjectId();
  OdDbEntityPtr pCopy = odDbCloneEntity(pSource);
  if (pCopy.isNull())
    return OdDbObjectId();
  // Records by name in the target.
  const bool sameDb = sourceId.database() == m_dest;
  // Within one database the layer and linetype ids copied with the entity remain valid. Across
  // databases they would point into the source, so they are mapped, while the plot style is
  // dropped.
  if (!sameDb)
  {
    pCopy->m_layerId = mapRecord(pSource->layerId(), m_dest->getLayerTableId(), depth);
    pCopy->m_linetypeId = mapRecord(pSource->linetypeId(), m_dest->getLinetypeTableId(), depth);
    pCopy->m_plotStyleId = OdDbObjectId();
  }
  OdDbBlockReference* pRef = OdDbBlockReference::cast(pCopy.get()).get();
  if (pRef)
  {
    const OdDbBlockReference* pSourceRef = static_cast<const OdDbBlockReference*>(pSource);
    // A copy in the same database shares the definition; in another one the definition is copied,
    // or matched by name, before the reference is added.
    pRef->m_blockId = sameDb ? pSourceRef->blockTableRecord() : cloneBlock(pSourceRef->blockTableRecord(), depth + 1);
  }
  const OdDbObjectId id = m_dest->addOdDbObject(pCopy, ownerId);
  m_map.assign(OdDbIdMapping::IdPair{sourceId, id});
  // The database records the owner, but the block's own list is what iteration reads, so the id
  // has to be entered there as well.
  if (OdDbBlockTableRecord* pOwner = OdDbBlockTableRecord::cast(dbObjectOf(ownerId)).get())
    pOwner->m_entities.push_back(id);
  // Parts that are objects of their own: vertices and attributes.
  if (const OdDbPolylineBase* pPoly = OdDbPolylineBase::cast(pSource).get())
  {
    OdDbPolylineBase* pNew = static_cast<OdDbPolylineBase*>(pCopy.get());
    for (const OdDbObjectId& v : pPoly->m_vertices)
    {
      OdDbEntityPtr pVertex = odDbCloneEntity(OdDbEntity::cast(dbObjectOf(v)).get());
      if (pVertex.isNull())
        continue;
      // Vertices take layer and linetype from the new polyline, not from the source vertex, so
      // nothing has to be mapped for each one.
      pVertex->m_layerId = pCopy->m_layerId;
      pVertex->m_linetypeId = pCopy->m_linetypeId;
      const OdDbObjectId vid = m_dest->addOdDbObject(pVertex, id);
      pNew->m_vertices.push_back(vid);
      m_map.assign(OdDbIdMapping::IdPair{v, vid});
    }
    // The end marker is made new instead of copied, and a polyline gets one even when it has no
    // vertices.
    OdDbSequenceEndPtr pEnd = OdDbSequenceEnd::createObject();
    pEnd->m_layerId = pCopy->m_layerId;
    pEnd->m_linetypeId = pCopy->m_linetypeId;
    pNew->m_seqEnd = m_dest->addOdDbObject(pEnd, id);
  }
  else if (pRef)
  {
    const OdDbBlockReference* pSourceRef = static_cast<const OdDbBlockReference*>(pSource);
    for (const OdDbObjectId& a : pSourceRef->m_attributes)
    {
      OdDbEntityPtr pAttr = odDbCloneEntity(OdDbEntity::cast(dbObjectOf(a)).get());
      if (pAttr.isNull())
        continue;
      if (!sameDb)
      {
        // Unlike vertices, attributes keep a layer and linetype of their own, so these are mapped
        // for each.
        pAttr->m_layerId = mapRecord(OdDbEntity::cast(dbObjectOf(a))->layerId(), m_dest->getLayerTableId(), depth);
        pAttr->m_linetypeId = mapRecord(OdDbEntity::cast(dbObjectOf(a))->linetypeId(), m_dest->getLinetypeTableId(), depth);
      }
      const OdDbObjectId aid = m_dest->addOdDbObject(pAttr, id);
      pRef->m_attributes.push_back(aid);
      m_map.assign(OdDbIdMapping::IdPair{a, aid});
    }
    // A reference without attributes has no sequence to close, so no end marker is made.
    if (!pRef->m_attributes.empty())
    {
      OdDbSequenceEndPtr pEnd = OdDbSequenceEnd::createObject();
      pEnd->m_layerId = pCopy->m_layerId;
      pEnd->m_linetypeId = pCopy->m_linetypeId;
      pRef->m_seqEnd = m_dest->addOdDbObject(pEnd, id);
    }
    // The definition has to know of its new reference: getBlockReferenceIds finds references only
    // through this list.
    if (OdDbBlockTableRecord* pBlock = OdDbBlockTableRecord::cast(dbObjectOf(pRef->m_blockId)).get())
      pBlock->addReferenceId(id);
  }
  return id;
}

// Called on the source database; the target is the one that ownerId belongs to. The owner also
// selects the mode: a symbol table takes records, a block takes entities, and anything else is
// refused.
void OdDbDatabase::wblockCloneObjects(const OdDbObjectIdArray& objectIds, const OdDbObjectId& ownerId,
                                      OdDbIdMapping& idMap, OdDb::DuplicateRecordCloning drc, bool)
{
  OdDbDatabase* pDest = ownerId.database();
  if (!pDest)
    throw OdError(eNullObjectId);
  idMap.setDestDb(pDest);
  // One cloner and one mapping serve the whole call, so a block used by several of the listed
  // entities is copied once.
  DbCloner cloner(pDest, idMap, drc);
  // Records into a table of the target: each by its name, a record of that
  // name there already kept; what a new record keeps in its extension
  // dictionary comes with it.
  if (OdDbSymbolTable::cast(dbObjectOf(ownerId)).get())
  {
    for (unsigned i = 0; i < objectIds.length(); ++i)
    {
      const OdDbObjectId& id = objectIds[i];
      // Each id is checked just before its own copy, so a wrong one throws after those ahead of it
      // have been copied.
      if (id.database() != this)
        throw OdError(eWrongDatabase);
      OdDbSymbolTableRecordPtr pRecord = OdDbSymbolTableRecord::cast(id.openObject().get());
      // The record's own table must be the counterpart of the one asked for: a layer can't be
      // copied into the linetype table.
      if (pRecord.isNull() || cloner.destTableOf(pRecord->ownerId()) != ownerId)
        throw OdError(eWrongObjectType);
      cloner.mapRecord(id, ownerId, 0);
    }
    return;
  }
  if (!OdDbBlockTableRecord::cast(dbObjectOf(ownerId)).get())
    throw OdError(eWrongObjectType);
  for (unsigned i = 0; i < objectIds.length(); ++i)
  {
    const OdDbObjectId& id = objectIds[i];
    if (id.database() != this)
      throw OdError(eWrongDatabase);
    // An id listed twice gives two copies.
    cloner.cloneEntity(id, ownerId, 0);
  }
}

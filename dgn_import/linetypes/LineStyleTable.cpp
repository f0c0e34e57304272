#include <map>
#include <utility>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbDictionary.h"
#include "OdDbFiler.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImporter.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "protocol/OdDgnImportPE.h"

namespace TD_DGN_IMPORT
{
namespace
{
OdDgLineStyleTableRecordPtr openStyle(const OdDgElementId& id)
{
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return OdDgLineStyleTableRecordPtr();
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(element.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  return style;
}

void recordLinetype(DgnImporter& importer, const OdDgElementId& style, const OdDbObjectId& linetype)
{
  DgnElementImportRecord record;
  record.objectIds.push_back(linetype);
  importer.registerElement(style, record);
}

// Copies a linetype's line-style definition with the components it
// reaches into another drawing: each object once, however often it is
// reached (a compound may list itself), the symbol blocks with their
// entities. Components keep their names; an internal line code the
// target holds already is the target's.
class LineStyleCopier
{
public:
  LineStyleCopier(OdDbDatabase* source, OdDbDatabase* target) : m_source(source), m_target(target) {}

  void copyDefinition(const OdDbLinetypeTableRecord* from, OdDbLinetypeTableRecord* to)
  {
    OdDbDictionaryPtr extension = OdDbDictionary::cast(from->extensionDictionary().openObject().get());
    if (extension.isNull())
      return;
    OdDbLSDefinitionPtr definition = OdDbLSDefinition::cast(extension->getAt(lineStyleDefinitionKey()).openObject().get());
    if (definition.isNull())
      return;
    OdDbLSDefinitionPtr copy = OdDbLSDefinition::cast(fieldCopy(definition.get()).get());
    if (copy.isNull())
      return;
    OdDbObjectId dictionaryId = to->extensionDictionary();
    if (dictionaryId.isNull())
      dictionaryId = to->createExtensionDictionary();
    OdDbDictionaryPtr target = OdDbDictionary::cast(dictionaryId.openObject(OdDb::kForWrite).get());
    if (target.isNull())
      throw OdError(eNotThatKindOfClass);
    target->setAt(lineStyleDefinitionKey(), copy.get());
    copy->setTopComponent(component(definition->topComponent()));
  }

private:
  // A new object of the same class holding the same fields (references
  // still naming the source's objects).
  OdDbObjectPtr fieldCopy(const OdDbLSObject* from)
  {
    OdDbObjectPtr made = OdDbObject::cast(from->isA()->create().get());
    OdDbLSObject* copy = OdDbLSObject::cast(made.get()).get();
    if (!copy)
      return OdDbObjectPtr();
    OdDbDwgBitFiler filer(m_source);
    from->saveOwnFields(&filer);
    filer.startReading();
    if (copy->loadOwnFields(&filer) != eOk)
      return OdDbObjectPtr();
    return made;
  }

  OdDbObjectId component(const OdDbObjectId& sourceId)
  {
    if (sourceId.isNull() || sourceId.database() != m_source)
      return OdDbObjectId();
    const auto done = m_copied.find(sourceId);
    if (done != m_copied.end())
      return done->second;
    OdDbLSComponentPtr from = OdDbLSComponent::cast(sourceId.openObject().get());
    OdDbDictionaryPtr sourceDictionary = getLineStyleComponentDictionary(m_source, OdDb::kForRead, false);
    if (from.isNull() || sourceDictionary.isNull())
      return OdDbObjectId();
    const OdString name = sourceDictionary->nameAt(sourceId);
    OdDbDictionaryPtr targetDictionary = getLineStyleComponentDictionary(m_target, OdDb::kForWrite, true);
    if (targetDictionary.isNull())
      throw OdError(eNotThatKindOfClass);
    if (OdDbLSInternalComponent::cast(from.get()).get())
    {
      const OdDbObjectId existing = targetDictionary->getAt(name);
      if (!OdDbLSComponent::cast(existing.openObject().get()).isNull())
        return m_copied[sourceId] = existing;
    }
    OdDbObjectPtr copy = fieldCopy(from.get());
    if (copy.isNull() || name.isEmpty())
      return OdDbObjectId();
    // Recorded before the references are followed: they may lead back.
    const OdDbObjectId copyId = targetDictionary->setAt(name, copy.get());
    m_copied[sourceId] = copyId;
    targetDictionary.release();
    if (OdDbLSCompoundComponent* compound = OdDbLSCompoundComponent::cast(copy.get()).get())
    {
      std::vector<std::pair<OdDbObjectId, double>> parts;
      for (OdUInt32 i = 0; i < compound->numComponents(); ++i)
        parts.emplace_back(compound->componentAt(i), compound->offsetAt(i));
      while (compound->numComponents() > 0)
        compound->removeComponent(0);
      for (const auto& part : parts)
      {
        const OdDbObjectId mapped = component(part.first);
        if (!mapped.isNull())
          compound->addComponent(mapped, part.second);
      }
    }
    else if (OdDbLSPointComponent* point = OdDbLSPointComponent::cast(copy.get()).get())
    {
      point->setBaseStrokeComponent(component(point->baseStrokeComponent()));
      for (OdUInt32 i = 0; i < point->numSymbols(); ++i)
      {
        OdDbLSSymbolPlacement* placement = point->symbolAt(i);
        placement->symbolComponent = component(placement->symbolComponent);
      }
    }
    else if (OdDbLSSymbolComponent* symbol = OdDbLSSymbolComponent::cast(copy.get()).get())
      symbol->setSymbolBlock(block(symbol->symbolBlock()));
    return copyId;
  }

  OdDbObjectId block(const OdDbObjectId& sourceId)
  {
    OdDbBlockTableRecordPtr from = OdDbBlockTableRecord::cast(sourceId.openObject().get());
    if (from.isNull() || sourceId.database() != m_source)
      return OdDbObjectId();
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(m_target->getBlockTableId().safeOpenObject(OdDb::kForWrite).get());
    if (blocks.isNull())
      throw OdError(eNotThatKindOfClass);
    OdString name;
    do
      name.format(L"*A%u", ++m_blocks);
    while (blocks->has(name));
    OdDbBlockTableRecordPtr copy = OdDbBlockTableRecord::createObject();
    copy->setName(name);
    const OdDbObjectId copyId = blocks->add(copy.get());
    OdDbObjectIdArray entities;
    for (const OdDbObjectId& id : from->entityIds())
      if (!id.isErased())
        entities.push_back(id);
    OdDbIdMapping mapping;
    if (entities.length() > 0)
      m_source->wblockCloneObjects(entities, copyId, mapping, OdDb::kDrcIgnore, false);
    return copyId;
  }

  OdDbDatabase* m_source;
  OdDbDatabase* m_target;
  std::map<OdDbObjectId, OdDbObjectId> m_copied;
  OdUInt32 m_blocks = 0;
};

// The linetype copied record for record with its line-style definition:
// a scratch database's linetype has no owner the drawing knows. A linetype
// of that name in the target is kept as it is.
OdDbObjectId copyLinetype(const OdDbLinetypeTableRecord* source, OdDbDatabase* target)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(target->getLinetypeTableId().safeOpenObject(OdDb::kForWrite).get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDbObjectId existing = table->getAt(source->getName());
  if (!existing.isNull())
    return existing;
  OdDbLinetypeTableRecordPtr copy = OdDbLinetypeTableRecord::createObject();
  copy->setName(source->getName());
  copy->setComments(source->comments());
  copy->setNumDashes(source->numDashes());
  for (int i = 0; i < source->numDashes(); ++i)
    copy->setDashLengthAt(i, source->dashLengthAt(i));
  copy->setPatternLength(source->patternLength());
  const OdDbObjectId id = table->add(copy.get());
  LineStyleCopier(source->database(), target).copyDefinition(source, copy.get());
  return id;
}

// The element importers for the length of one conversion by name, when
// no run has put them in place: a point symbol's cell is imported through
// them.
class ElementImportersScope
{
public:
  ElementImportersScope()
      : m_installed(OdDgnImportPE::desc() && OdDgElement::desc() &&
                    OdDgElement::desc()->getX(OdDgnImportPE::desc()).isNull())
  {
    if (m_installed)
      registerElementImportPEs(false);
  }
  ~ElementImportersScope()
  {
    if (m_installed)
      unregisterElementImportPEs();
  }
  ElementImportersScope(const ElementImportersScope&) = delete;
  ElementImportersScope& operator=(const ElementImportersScope&) = delete;

private:
  bool m_installed;
};
} // namespace

OdRxObjectPtr createLineStyleImporter() { return OdRxObjectPtr(OdDgnImportLineStyleImpl::createObject().get()); }

void importLineStyles(DgnImporter& importer, OdDgDatabase* dgn, OdDbDatabase* database)
{
  OdDgnImportLineStyleContext context(dgn, database);
  OdSmartPtr<OdDgLineStyleTable> table = dgn->getLineStyleTable();
  if (table.isNull())
    return;
  // Elements name the internal codes by number: their linetypes are made
  // but not recorded per record.
  for (OdUInt32 entryId = 0; entryId <= 7; ++entryId)
  {
    OdDgLineStyleTableRecordPtr style = openStyle(table->getAt(entryId));
    if (style.isNull())
      throw OdError(eNullObjectId);
    context.importLineStyle(style.get());
  }
  OdString continuousName;
  OdDbObjectPtr continuous = database->getLinetypeContinuousId().openObject();
  if (OdDbLinetypeTableRecord* record = OdDbLinetypeTableRecord::cast(continuous.get()).get())
    continuousName = record->getName() + L"_DGN";
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    try
    {
      OdDgLineStyleTableRecordPtr style = openStyle(id);
      if (style.isNull())
        continue;
      OdDbLinetypeTableRecordPtr linetype = context.importLineStyle(style.get());
      if (linetype.isNull())
      {
        // Not a resource: the drawing's Continuous is never erased.
        recordLinetype(importer, id, database->getLinetypeContinuousId());
        continue;
      }
      recordLinetype(importer, id, linetype->objectId());
      importer.addResource(linetype->objectId());
      if (!continuousName.isEmpty() && linetype->getName() == continuousName)
        importer.setDgnContinuousLinetypeId(linetype->objectId());
    }
    catch (const OdError&)
    {
      // A line style that cannot be read draws solid; the others still
      // come.
      recordLinetype(importer, id, database->getLinetypeContinuousId());
    }
  }
}

OdDgnImportLineStylePtr OdDgnImportLineStyleImpl::createObject()
{
  return OdDgnImportLineStylePtr(OdRxObjectImpl<OdDgnImportLineStyleImpl>::createObject());
}

OdDbObjectId OdDgnImportLineStyleImpl::importLineStyle(OdDgDatabase* dgn, OdDbDatabase* database,
                                                       const OdString& name)
{
  if (!dgn || !database || !database->appServices())
    return OdDbObjectId();
  OdSmartPtr<OdDgLineStyleTable> table = dgn->getLineStyleTable();
  if (table.isNull())
    return OdDbObjectId();
  OdDgElementId styleId;
  // "DGN0" to "DGN7" name the line codes by number; any other name, "DGN8"
  // or "DGN:" too, is a style of the file by that name: an entry id past
  // 7 would fetch the table's standard style instead.
  if (name.getLength() == 4 && name.left(3) == L"DGN" && name[3] >= L'0' && name[3] <= L'7')
  {
    if (name[3] == L'0')
      return database->getLinetypeContinuousId();
    styleId = table->getAt(OdUInt32(name[3] - L'0'));
  }
  else
    styleId = table->getAt(name);
  OdDgLineStyleTableRecordPtr style = openStyle(styleId);
  if (style.isNull())
    return OdDbObjectId();
  ElementImportersScope importers;
  OdDbDatabasePtr scratch = database->appServices()->createDatabase(true);
  OdDgnImportLineStyleContext context(dgn, scratch.get());
  OdDbLinetypeTableRecordPtr linetype = context.importLineStyle(style.get());
  if (linetype.isNull())
    return OdDbObjectId();
  return copyLinetype(linetype.get(), database);
}
} // namespace TD_DGN_IMPORT

#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbDictionary.h"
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
#include "tables/DgnTableRecords.h"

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
  OdDgnImportPathData record;
  record.objectIds.push_back(linetype);
  importer.setImportedPath(style, record);
}

// The linetype of the scratch database brought into the target's table by
// a write-block clone, with the line-style definition its extension
// dictionary holds and the components and symbol blocks that reaches. A
// linetype of that name in the target is kept as it is.
OdDbObjectId copyLinetype(const OdDbLinetypeTableRecord* source, OdDbDatabase* target)
{
  OdDbIdMapping mapping(OdDb::kDcWblockObjects);
  OdDbObjectIdArray ids;
  ids.push_back(source->objectId());
  source->database()->wblockCloneObjects(ids, target->getLinetypeTableId(), mapping, OdDb::kDrcIgnore, false);
  OdDbIdMapping::IdPair pair{source->objectId(), OdDbObjectId()};
  return mapping.compute(pair) ? pair.value : OdDbObjectId();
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

// One style of the table step or of a conversion by name. A program without the drawing's line-style
// module cannot give a linetype its exact form; the conversion says so with
// eNotInitializedYet after the linetype is made with its dashes, and a second
// conversion finds that linetype by its name.
OdDbLinetypeTableRecordPtr convertStyle(OdDgnImportLineStyleContext& context, const OdDgLineStyleTableRecord* style)
{
  try
  {
    return context.importLineStyle(style);
  }
  catch (const OdError& error)
  {
    if (error.code() != eNotInitializedYet)
      throw;
  }
  return context.importLineStyle(style);
}
} // namespace

OdRxObjectPtr createLineStyleImporter() { return OdRxObjectPtr(OdDgnImportLineStyleImpl::createObject().get()); }

void importLineStyles(DgnImporter& importer, OdDgDatabase* dgn, OdDbDatabase* database)
{
  importer.importLineStyles(dgn, database);
}

void DgnImporter::importLineStyles(OdDgDatabase* dgn, OdDbDatabase* database)
{
  DgnImporter& importer = *this;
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
    convertStyle(context, style.get());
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
      OdDbLinetypeTableRecordPtr linetype = convertStyle(context, style.get());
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
    catch (const OdError& error)
    {
      // A line style that cannot be read draws solid; the others still
      // come. Running out of memory or a missing drawing class ends the
      // run, as with the other tables.
      if (error.code() == eOutOfMemory || isMissingClassError(error))
        throw;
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
  OdDbLinetypeTableRecordPtr linetype = convertStyle(context, style.get());
  if (linetype.isNull())
    return OdDbObjectId();
  return copyLinetype(linetype.get(), database);
}
} // namespace TD_DGN_IMPORT

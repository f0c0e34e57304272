/*
 * Turns each live, named level of a design file into a drawing layer and copies the level's
 * settings onto it. importLevels picks or creates the layer, records it for the level and hands
 * both to setLayerFromLevel, which resolves linetype, colour and material. Linetypes and materials
 * come from the importer's records, so they have to be imported before the levels. Errors are
 * caught level by level, and only a missing drawing class ends the whole step.
 */
#include "OdCmEntityColor.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "colors/DgnColorIndexMap.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "importer/DgnImporter.h"
#include "levels/DgLevelClasses.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"

namespace TD_DGN_IMPORT
{
namespace
{
// These two ids are not entries of the line style table. They stand for the ByLayer and ByBlock
// linetypes in linetypeFromDgn, so they must never reach the table lookup.
constexpr OdUInt32 kByLevelLineStyle = 0x7FFFFFFF;
constexpr OdUInt32 kByCellLineStyle = 0x7FFFFFFE;

// Other line styles: the linetype the line-style step recorded, else a
// linetype of the style's name (for this layer only).
OdDbObjectId levelLinetype(DgnImporter& importer, OdDbDatabase* database, OdDgDatabase* dgn, OdUInt32 entryId)
{
  // These ids have fixed linetypes that need no importer record: 3, for example, is looked up as
  // "DGN3".
  if (entryId <= 7 || entryId == kByLevelLineStyle || entryId == kByCellLineStyle)
    return linetypeFromDgn(database, dgn, entryId);
  OdSmartPtr<OdDgLineStyleTable> styles = dgn ? dgn->getLineStyleTable() : OdSmartPtr<OdDgLineStyleTable>();
  if (styles.isNull())
    return OdDbObjectId();
  const OdDgElementId styleId = styles->getAt(entryId);
  OdDgElementPtr element = styleId.openObject();
  OdDgTableRecord* style = OdDgTableRecord::cast(element.get()).get();
  // getAt can answer an unknown id with another style, so the entry id is compared before the
  // style is used.
  if (!style || style->getEntryId() != entryId)
    return OdDbObjectId();
  OdDbObjectId id = importer.getImportedObjectId(styleId);
  if (id.isNull())
  {
    OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(database->getLinetypeTableId().openObject().get());
    if (!linetypes.isNull())
      id = linetypes->getAt(style->getName());
  }
  // A linetype found only by its name is marked as well, so that the erasing of unused resources
  // does not take it from the layer.
  importer.markResourceUsed(id);
  return id;
}

// With "Walls" in use and the file Site.dgn, the result is "Site_Walls", then "Site_Walls_1",
// "Site_Walls_2" and so on. A name that is still free comes back unchanged, without the file's
// prefix.
OdString freeLayerName(OdDbSymbolTable* layers, const OdString& name, const OdString& filePath,
                       const OdDbDatabase* database)
{
  OdString current = name;
  if (!layers->getAt(current).isNull())
    current = repairedSymbolName(referenceFileShortName(filePath) + L"_" + name, database);
  // The numbers are added to this fixed base; adding them to the current name would pile them up
  // as "_1_2".
  const OdString base = current;
  // Bounded by the table: one of count + 1 numbered names is free.
  const OdUInt32 limit = OdUInt32(layers->recordIds().size()) + 1;
  for (OdUInt32 counter = 1; !layers->getAt(current).isNull() && counter <= limit; ++counter)
    current.format(L"%ls_%u", base.c_str(), counter);
  return current;
}
} // namespace

// "C:\refs.old\Site.v2.dgn" gives "Site". The folders go before the cut at the dot, so a dot in a
// folder name does no harm, and turning backslashes into slashes first lets one search find the
// last separator of either kind.
OdString referenceFileShortName(const OdString& path)
{
  OdString name = path;
  name.replace(L'\\', L'/');
  const int slash = name.reverseFind(L'/');
  if (slash >= 0)
    name = name.mid(slash + 1);
  const int dot = name.find(L'.');
  if (dot >= 0)
    name = name.left(dot);
  return name;
}

void setLayerFromLevel(DgnImporter& importer, const OdDgLevelTableRecord* level, OdDbLayerTableRecord* layer)
{
  if (!level || !layer)
    throw OdError(eNullObjectPointer);
  OdDgDatabase* dgn = level->database();
  OdDbDatabase* database = layer->database();
  layer->setLineWeight(OdDb::LineWeight(convertLineWeight(OdInt32(level->getElementLineWeight()))));
  layer->setLinetypeObjectId(levelLinetype(importer, database, dgn, level->getElementLineStyleEntryId()));
  layer->setIsFrozen(level->getFlagBit14());
  layer->setIsOff(!level->getIsDisplayed());
  // Only the access value 1 locks the layer; any other value leaves it unlocked.
  layer->setIsLocked(level->getElementAccess() == 1);
  layer->setIsPlottable(level->getIsPlotted());
  layer->setColor(colorFromDgnIndex(dgn, level->getElementColorIndex()));
  OdCmTransparency transparency;
  transparency.serializeIn(level->getTransparency());
  // Alpha 0 would make the layer invisible: the layer keeps its own.
  if (!(transparency.isByAlpha() && transparency.alpha() == 0))
    layer->setTransparency(transparency);
  layer->setDescription(level->getDescription());
  // A level without a material leaves the layer's own material alone.
  const OdDgElementId material = level->getElementMaterialId();
  if (!material.isNull())
    layer->setMaterialId(usedRecordObject(importer, material));
}

void importLevels(DgnImporter& importer, OdDgLevelTable* levels, OdDbDatabase* database, bool prefixMode,
                  const OdString& filePath)
{
  if (!levels || !database)
    throw OdError(eNullObjectPointer);
  for (const OdDgElementId& id : liveRecords(levels))
  {
    try
    {
      OdDgElementPtr element = id.openObject();
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(element.get());
      if (level.isNull())
        throw OdError(eNotThatKindOfClass);
      OdString name = level->getName();
      if (name.isEmpty())
        continue;
      // This comes before the table lookup, so that "Default" meets the drawing's existing layer
      // 0. In prefix mode that name is in use, and the level gets a layer such as "Site_0".
      if (name.iCompare(L"default") == 0)
        name = L"0";
      name = repairedSymbolName(name, database);
      OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(database->getLayerTableId().openObject(OdDb::kForWrite).get());
      if (layers.isNull())
        throw OdError(eNotThatKindOfClass);
      // Outside prefix mode a layer of the same name is reused and its settings are overwritten.
      // Two levels whose repaired names match share one layer, and the later one in table order
      // decides its settings. In prefix mode the id stays null, so a new layer is made.
      OdDbObjectId layerId = prefixMode ? OdDbObjectId() : layers->getAt(name);
      if (prefixMode)
        name = freeLayerName(layers.get(), name, filePath, database);
      if (layerId.isNull())
      {
        // The message has to contain "is not loaded", because isMissingClassError recognises the
        // error by those words.
        if (!OdDbLayerTableRecord::desc())
          throw OdError(OdString(L"OdDbOdDbLayerTableRecordis not loaded"));
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(name);
        layerId = addRecordKeepingHandle(database, database->getLayerTableId(), layer.get(), id.getHandle());
      }
      // Recorded before the settings are copied, so a level whose settings throw is already tied
      // to its layer.
      recordTableObject(importer, id, layerId, true);
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject(OdDb::kForWrite).get());
      setLayerFromLevel(importer, level.get(), layer.get());
    }
    catch (const OdError& error)
    {
      if (isMissingClassError(error))
        throw;
      // A broken level leaves its elements on the current layer; the
      // other levels still come.
    }
  }
}
} // namespace TD_DGN_IMPORT

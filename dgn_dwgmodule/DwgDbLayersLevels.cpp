#include "DwgDbModuleParts.h"

#include <cmath>

#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgImportLineStylePE.h"
#include "linestyles/DgTableRecordClasses.h"
#include "storage/DgElementIterator.h"

namespace
{
// The string linkage key under which a level keeps its layer's linetype.
constexpr OdUInt32 kLinetypeNameKey = 70;
// The element line style of levels made from layers: none of the file's.
constexpr OdUInt32 kLayerLineStyle = 0xFFFFCE;

OdDbLayerTable* layerTableOf(OdDbDatabase* drawing, OdDbObjectPtr& held, OdDb::OpenMode mode)
{
  const OdDbObjectId id = drawing ? drawing->getLayerTableId() : OdDbObjectId();
  if (id.isNull())
    return nullptr;
  held = id.openObject(mode);
  OdDbLayerTable* table = dynamic_cast<OdDbLayerTable*>(held.get());
  if (!table)
    throw OdError(eNotThatKindOfClass);
  return table;
}

// The DGN colour table keeps red in bits 0 to 7 (its colour 1 is blue,
// 0xFF0000); a colour number's RGB packed with red on top would land on the
// colour with red and blue swapped.
OdUInt32 packRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
  return OdUInt32(r) | (OdUInt32(g) << 8) | (OdUInt32(b) << 16);
}
} // namespace

int odDwgDbLineWeightOfDgnWeight(OdInt32 weight)
{
  static const int kWeights[32] = {0,   13,  30,  40,  53,  70,  80,  100, 106, 120, 140,
                                   158, 158, 158, 200, 211, 211, 211, 211, 211, 211, 211,
                                   211, 211, 211, 211, 211, 211, 211, 211, 211, 211};
  if (weight == -1 || weight == -2)
    return weight;
  return weight >= 0 && weight < 32 ? kWeights[weight] : 0;
}

OdUInt32 odDwgDbDgnWeightOfLineWeight(int lineWeight)
{
  if (lineWeight <= 0)
    return 0;
  // Halves round upward.
  return OdUInt32(std::floor(lineWeight / 14.1 + 0.5));
}

void odDwgDbImportLayersAsLevels(OdDbDatabase* drawing, OdDgLevelTable* levels)
{
  OdDbObjectPtr held;
  OdDbLayerTable* layers = layerTableOf(drawing, held, OdDb::kForRead);
  if (!layers || !levels)
    return;
  OdDgDatabase* dgn = levels->database();
  for (const OdDbObjectId& id : layers->recordIds())
  {
    OdDbObjectPtr object = id.openObject();
    if (object.isNull())
      continue;
    const OdDbLayerTableRecord* layer = dynamic_cast<const OdDbLayerTableRecord*>(object.get());
    if (!layer)
      throw OdError(eNotThatKindOfClass);
    if (!dgn)
      continue;
    if (!OdDgLevelTableRecord::desc())
      throw OdError(eNotInitializedYet);
    OdSmartPtr<OdDgLevelTableRecord> level = OdDgLevelTableRecord::cast(OdDgLevelTableRecord::desc()->create().get());
    if (level.isNull())
      throw OdError(eNotInitializedYet);
    level->setName(layer->getName());
    level->setDescription(layer->description());
    level->setFlagBit14(layer->isFrozen());
    level->setIsDisplayed(!layer->isOff());
    level->setElementAccess(layer->isLocked() ? 1 : 0);
    level->setIsPlotted(layer->isPlottable());
    const OdCmEntityColor color = layer->color();
    OdUInt32 index = 0;
    if (color.isByACI())
    {
      const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(color.colorIndex()));
      index = OdDgColorTable::getColorIndexByRGB(dgn, packRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb)));
    }
    else if (color.isByColor())
    {
      index = OdDgColorTable::getColorIndexByRGB(dgn, packRGB(color.red(), color.green(), color.blue()));
    }
    level->setElementColorIndex(index);
    level->setElementLineWeight(odDwgDbDgnWeightOfLineWeight(int(layer->lineWeight())));
    level->setElementLineStyleEntryId(kLayerLineStyle);
    const OdDbObjectId linetypeId = layer->linetypeObjectId();
    if (!linetypeId.isNull())
    {
      OdDbObjectPtr linetype = linetypeId.openObject();
      const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(linetype.get());
      if (record && !record->getName().isEmpty())
        level->setStringLinkageText(kLinetypeNameKey, record->getName());
    }
    level->setTransparency(layer->transparency().serializeOut());
    levels->add(level.get());
  }
}

void odDwgDbApplyLevelsToLayers(OdDbDatabase* drawing, OdDgLevelTable* levels)
{
  OdDbObjectPtr held;
  OdDbLayerTable* layers = layerTableOf(drawing, held, OdDb::kForRead);
  if (!layers || !levels)
    return;
  OdDgDatabase* dgn = levels->database();
  OdDbObjectPtr linetypesHeld = drawing->getLinetypeTableId().isNull() ? OdDbObjectPtr()
                                                                          : drawing->getLinetypeTableId().openObject();
  const OdDbLinetypeTable* linetypes = dynamic_cast<const OdDbLinetypeTable*>(linetypesHeld.get());
  for (OdDgElementIteratorPtr it = levels->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    if (element.isNull())
      continue;
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(element.get());
    if (!level)
      throw OdError(eNotThatKindOfClass);
    const OdString name = level->getName();
    OdDbObjectPtr match;
    for (const OdDbObjectId& id : layers->recordIds())
    {
      OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
      const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
      if (record && record->getName() == name)
      {
        match = object;
        break;
      }
    }
    OdDbLayerTableRecord* layer = dynamic_cast<OdDbLayerTableRecord*>(match.get());
    if (!layer)
      continue;
    layer->setIsFrozen(level->getFlagBit14());
    layer->setIsLocked(level->getElementAccess() == 1);
    layer->setIsOff(!level->getIsDisplayed());
    layer->setIsPlottable(level->getIsPlotted());
    const OdUInt32 c = level->getElementColorIndex();
    OdCmEntityColor color;
    if (c > 255)
    {
      const OdUInt32 rgb = OdDgColorTable::lookupRGB(dgn, c);
      color.setRGB(OdUInt8(rgb), OdUInt8(rgb >> 8), OdUInt8(rgb >> 16));
    }
    else
    {
      color.setColorMethod(OdCmEntityColor::kByACI);
      color.setColorIndex(OdInt16(c));
    }
    layer->setColor(color);
    layer->setLineWeight(OdDb::LineWeight(odDwgDbLineWeightOfDgnWeight(OdInt32(level->getElementLineWeight()))));
    OdString linetypeName = level->getStringLinkageText(kLinetypeNameKey);
    const OdUInt32 style = level->getElementLineStyleEntryId();
    OdSmartPtr<OdDgLineStyleTable> styles = dgn ? dgn->getLineStyleTable(kDgOpenForRead) : OdSmartPtr<OdDgLineStyleTable>();
    if (linetypeName.isEmpty())
    {
      if (style <= 7)
        linetypeName.format(L"DGN%u", style);
      else if (!styles.isNull())
      {
        OdDgElementId styleId = styles->getAt(style);
        OdDgElementPtr record = styleId.isNull() ? OdDgElementPtr() : styleId.openObject();
        if (const OdDgTableRecord* r = dynamic_cast<const OdDgTableRecord*>(record.get()))
          linetypeName = r->getName();
      }
    }
    const OdDbObjectId linetype = linetypes && !linetypeName.isEmpty() ? linetypes->getAt(linetypeName) : OdDbObjectId();
    if (!linetype.isNull())
      layer->setLinetypeObjectId(linetype);
    else if (!linetypeName.isEmpty() && !styles.isNull())
    {
      // A host may make the missing linetype from the DGN line style.
      const OdDgElementId styleId = style < 8 ? styles->getAt(style) : styles->getAt(linetypeName);
      OdRxObjectPtr pe = OdDgImportLineStylePE::desc() ? styles->isA()->getX(OdDgImportLineStylePE::desc())
                                                       : OdRxObjectPtr();
      OdDgImportLineStylePE* importer = dynamic_cast<OdDgImportLineStylePE*>(pe.get());
      if (!styleId.isNull() && importer)
      {
        const OdDbObjectId made = importer->importLineStyle(dgn, drawing, linetypeName);
        if (!made.isNull())
          layer->setLinetypeObjectId(made);
      }
    }
    OdCmTransparency transparency;
    transparency.serializeIn(level->getTransparency());
    layer->setTransparency(transparency);
  }
}

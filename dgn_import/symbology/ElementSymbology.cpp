// The transfer of a DGN element's symbology onto a drawing entity, and the
// conversions it is made of.
#include "symbology/DgnElementSymbology.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdResBuf.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgSmartSolid.h"
#include "colors/DgnColorIndexMap.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "elements/DgElementXData.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgCurveElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "linestyles/DgTableRecordClasses.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgnMaterials.h"
#include "references/DgnReferenceImport.h"
#include "registry/DgnCreatedObjects.h"
#include "storage/DgElementIterator.h"
#include "support/DgnImportSupport.h"
#include "support/DgnNumbers.h"
#include "viewflags/OdDgnImportViewFlags.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "extensions/DgContainerIterators.h"

namespace TD_DGN_IMPORT
{
namespace
{

// The level record of an id; null for a null or unopenable id, and the
// not-that-kind-of-class error for a record that is no level.
OdDgLevelTableRecordPtr openLevel(const OdDgElementId& id)
{
  // Both "nothing there" cases come back as a null pointer, so callers only test isNull; the
  // exception is kept for an id that opens as something other than a level.
  if (id.isNull())
    return OdDgLevelTableRecordPtr();
  OdDgElementPtr object = id.openObject();
  if (object.isNull())
    return OdDgLevelTableRecordPtr();
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(object.get());
  if (level.isNull())
    throw OdError(eNotThatKindOfClass);
  return level;
}

// The record of the database's line-style table that carries exactly that
// entry id. The table answers "Solid" for numbers it does not know, which
// must not pass for the style asked for.
OdDgLineStyleTableRecordPtr findLineStyle(OdDgDatabase* database, OdUInt32 entryId)
{
  if (!database)
    return OdDgLineStyleTableRecordPtr();
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable();
  if (table.isNull())
    return OdDgLineStyleTableRecordPtr();
  const OdDgElementId id = table->getAt(entryId);
  if (id.isNull())
    return OdDgLineStyleTableRecordPtr();
  OdDgElementPtr object = id.openObject();
  if (object.isNull())
    return OdDgLineStyleTableRecordPtr();
  OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::cast(object.get());
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  // The record's own number is compared with the one asked for, because a record coming back does
  // not prove that the number exists. Callers may therefore take a non-null result as an exact
  // match.
  if (record->getEntryId() != entryId)
    return OdDgLineStyleTableRecordPtr();
  return record;
}

// The database's line-style scale, with 1.0 standing in for a null database or a scale near zero.
// The result is never near zero, so it can be multiplied with or divided by without a further
// test.
double globalLineStyleScale(const OdDgDatabase* database)
{
  const double s = database ? database->getLineStyleScale() : 0.0;
  return isNearZero(s) ? 1.0 : s;
}

// The model line-style scale the entity's linetype scale is multiplied by.
double modelLineStyleScale(const OdDgElement* element)
{
  // When the import context supplies a scale it decides alone and the models are not looked at; a
  // supplied value near zero means the database's scale instead.
  double scale = 0.0;
  if (getLineStyleScale(scale))
    return isNearZero(scale) ? globalLineStyleScale(element->database()) : scale;
  // Climbs the owner chain from the element. Each model met replaces the value found before, so
  // the outermost one counts; a model whose annotation scale is near zero ends the climb at once
  // with its database's scale. With no model on the way the factor is 1.0.
  double found = 1.0;
  OdDgElementId owner = element->ownerId();
  // The bound ends the climb when damaged ownership forms a loop.
  for (int depth = 0; depth < 4096 && !owner.isNull(); ++depth)
  {
    OdDgElementPtr object = owner.openObject();
    if (object.isNull())
      break;
    if (const OdDgModel* model = OdDgModel::cast(object.get()).get())
    {
      const double a = model->getAnnotationScale();
      if (isNearZero(a))
        return globalLineStyleScale(model->database());
      found = a;
    }
    owner = object->ownerId();
  }
  return found;
}

// Null when the entity is not in a database yet; the caller then leaves the layer alone.
OdDbObjectId layerZero(OdDbEntity* entity)
{
  OdDbDatabase* db = entity->database();
  return db ? db->getLayerZeroId() : OdDbObjectId();
}

OdDbObjectId continuous(OdDbDatabase* db) { return db ? db->getLinetypeContinuousId() : OdDbObjectId(); }

// A name the table does not hold gives a null id, not an error. The callers differ in what they
// make of it: getLinetypeForLineStyle falls back to Continuous, while transferElementSymbology
// throws for a missing line code.
OdDbObjectId linetypeNamed(OdDbDatabase* db, const OdString& name)
{
  if (!db)
    return OdDbObjectId();
  OdDbLinetypeTablePtr table = OdDbLinetypeTable::cast(db->getLinetypeTableId().openObject().get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  return table->getAt(name);
}

// Line code 3 becomes "DGN3". Only codes 1 to 7 are passed in; code 0 is solid and is drawn with
// Continuous.
OdString lineCodeName(OdUInt32 code)
{
  OdString name;
  name.format(L"DGN%u", code);
  return name;
}

// The plain width flag counts with or without the tapered one; the tapered flag alone does not.
bool modifiersCarryWidth(const OdDgLineStyleModifierValues& m)
{
  const OdUInt32 width = m.flags & (OdDgLineStyleModifierValues::kWidth | OdDgLineStyleModifierValues::kTaperedWidth);
  return width == OdDgLineStyleModifierValues::kWidth ||
         width == (OdDgLineStyleModifierValues::kWidth | OdDgLineStyleModifierValues::kTaperedWidth);
}

// The entity's transparency from the element's and its layer's.
OdCmTransparency entityTransparency(OdUInt32 value, const OdDbObjectId& layerId)
{
  // The top byte is the method and the low byte the alpha. Only method 2 carries an alpha, and 255
  // is opaque: kDgnOpaqueTransparency, 0x020000FF, splits into 2 and 255 and gives the default
  // transparency, as does each value with another method.
  const OdUInt32 method = value >> 24;
  const OdUInt32 alpha = value & 0xFF;
  if (method != 2 || isNearZero(alpha / 255.0 - 1.0))
    return OdCmTransparency();
  OdCmTransparency result;
  if (layerId.isNull())
  {
    // With no layer to combine with, the element's packed value is taken over unchanged.
    result.serializeIn(value);
    return result;
  }
  // The layer's alpha scales the element's; a layer that is not by alpha counts as 1.0. With 128
  // on both, 128/255 times 128/255 is about 0.252, which times 255 is cut down to 64, so
  // 0x02000040 is stored.
  double f = 1.0;
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject().get());
  if (!layer.isNull() && layer->transparency().isByAlpha())
    f = layer->transparency().alpha() / 255.0;
  const double v = f * (alpha / 255.0);
  const OdUInt32 a = v > 1.0 ? 255u : static_cast<OdUInt32>(v * 255.0) & 0xFF;
  result.serializeIn((2u << 24) | a);
  return result;
}

// What a cell, surface or solid gives the level test: the level entry to
// test (false: no test) and the class that stands for it.
bool contentLevel(const OdDgGraphicsElement* element, OdUInt32& levelEntry, OdUInt32& elementClass)
{
  // Expects levelEntry and elementClass to hold the element's own values already and replaces them
  // only where the content supplies others. The class can change even when the result is false,
  // and setEntityVisibility still uses it for its class switches.
  const OdDgCellHeaderElement* cell = nullptr;
  bool leafTaken = false;
  if (const OdDgCellHeader2d* cell2d = OdDgCellHeader2d::cast(element).get())
  {
    cell = cell2d;
    leafTaken = isClosedAreaCell(cell);
  }
  else if (const OdDgCellHeader3d* cell3d = OdDgCellHeader3d::cast(element).get())
  {
    cell = cell3d;
    // A cell takes the level of its content only when it stands for one shape: a closed area, or
    // in 3D a boundary representation as well. For other cells no level test is made.
    leafTaken = odDgBRepEntityPE(cell3d)->getBRepType(cell3d) != 0 || isClosedAreaCell(cell);
  }
  if (cell)
  {
    bool test = false;
    if (leafTaken)
    {
      OdDgElementPtr leaf;
      OdSmartPtr<OdDgElementIterator> it = odDgCreateElementIterator(cell);
      findFirstLeafElement(it.get(), leaf);
      if (!leaf.isNull())
      {
        levelEntry = leaf->getLevelEntryId();
        test = true;
      }
    }
    // A fresh iterator is needed because the leaf search above has already stepped the first one
    // forward. This search accepts a nested cell as well, so the class can come from another
    // element than the level.
    OdSmartPtr<OdDgElementIterator> it = odDgCreateElementIterator(cell);
    OdDgElementPtr first = findFirstGraphicsElement(it.get());
    if (!first.isNull())
      elementClass = first->getElementClass();
    return test;
  }
  const int type = element->getElementType();
  // Surfaces and solids are tested by the level of the first boundary element that is not null,
  // whatever levels the later ones are on. Without such an element there is no level test at all,
  // not even with the element's own level.
  if (type == 18 || type == 19)
  {
    try
    {
      OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(const_cast<OdDgGraphicsElement*>(element))};
      OdDgProfileElementPairArray profiles;
      accessor.collectProfiles(profiles);
      for (const OdDgProfileElementPair& profile : profiles)
        for (const OdSmartPtr<OdDgGraphicsElement>& e : profile.boundaryElements)
          if (!e.isNull())
          {
            levelEntry = e->getLevelEntryId();
            return true;
          }
    }
    catch (const OdError&)
    {
      // A damaged surface or solid only loses the level test.
    }
    return false;
  }
  // Whatever is neither a cell header nor a surface or solid is tested with the level entry the
  // caller put in.
  return true;
}
} // namespace

void convertDgnColor(const OdDgDatabase* database, OdCmColor& color, OdUInt32 colorIndex)
{
  // The two special values are markers and not table indices, so they must be dealt with before
  // the colour table is asked.
  if (colorIndex == kDgnColorByLevel)
  {
    color.setColorMethod(OdCmEntityColor::kByLayer);
    return;
  }
  if (colorIndex == kDgnColorByCell)
  {
    color.setColorMethod(OdCmEntityColor::kByBlock);
    return;
  }
  const OdCmEntityColor rgb = OdDgColorTable::lookupTrueColor(database, colorIndex);
  DgnColorMapEntry entry;
  // An indexed drawing colour needs four things: an index up to 255, conversion to true colours
  // switched off, an entry in the map, and that entry being exact. If one is missing, the colour
  // table's RGB value is written, so an approximate match never shifts the colour.
  if (colorIndex <= 255 && !getConvertColorIndicesToTrueColors() && lookupColorIndex(colorIndex, entry) &&
      !entry.inexact)
  {
    color.setColorIndex(entry.aci);
    return;
  }
  color.setRGB(rgb.red(), rgb.green(), rgb.blue());
}

void setEntityColor(const OdDgDatabase* database, OdDbEntity* entity, OdUInt32 colorIndex)
{
  // The override replaces the index before the conversion, so it may itself be one of the special
  // values: 0xFFFFFFFE still ends as by block.
  if (getOverrideColor())
    colorIndex = getOverrideColorValue();
  OdCmColor color;
  convertDgnColor(database, color, colorIndex);
  entity->setColor(color.entityColor());
}

void applyLevelOverrideSymbology(const OdDgElementId& level, OdUInt32& colorIndex, OdInt32& weight,
                                 OdUInt32& lineStyle, bool& styleFromLevel)
{
  OdDgLevelTableRecordPtr record = openLevel(level);
  // All four arguments stay as they were, styleFromLevel included, so the caller must initialise
  // that flag.
  if (record.isNull())
    return;
  if (record->getUseOverrideColor())
    colorIndex = record->getOverrideColorIndex();
  if (record->getUseOverrideLineWeight())
    weight = static_cast<OdInt32>(record->getOverrideLineWeight());
  if (record->getUseOverrideLineStyle())
  {
    // The number is an entry id of the level's own database. The flag records this, and
    // transferElementSymbology uses it to choose the table in which to look the number up.
    lineStyle = record->getOverrideLineStyleEntryId();
    styleFromLevel = true;
  }
  else
    styleFromLevel = false;
}

OdUInt32 getLevelOverrideColor(OdUInt32 colorIndex, const OdDgElementId& level)
{
  if (!OdDgnImportViewFlags::getCurrent().getLevelSymbology() || level.isNull())
    return colorIndex;
  // The level is mapped here, so callers pass the element's level as it is;
  // applyLevelOverrideSymbology in contrast opens the id it is given without mapping it.
  OdDgLevelTableRecordPtr record = openLevel(mapLevelId(level));
  if (!record.isNull() && record->getUseOverrideColor())
    return record->getOverrideColorIndex();
  return colorIndex;
}

OdUInt32 resolveLineStyleByLevel(const OdDgGraphicsElement* element)
{
  if (!element)
    return kDgnLineStyleByLevel;
  const OdUInt32 style = static_cast<OdUInt32>(element->getLineStyleEntryId());
  if (style != kDgnLineStyleByLevel)
    return style;
  OdDgLevelTableRecordPtr record = openLevel(mapLevelId(element->getLevelId()));
  // When the level cannot be opened the style stays "by level", which getLinetypeForLineStyle
  // turns into the by-layer linetype.
  return record.isNull() ? kDgnLineStyleByLevel : record->getElementLineStyleEntryId();
}

void getLinetypeForLineStyle(OdDbDatabase* drawing, const OdDgDatabase* dgn, OdUInt32 lineStyle,
                             OdDbObjectId& linetype)
{
  // Cleared first, so that an id left in the caller's variable cannot pass for a result.
  linetype = OdDbObjectId();
  if (drawing)
  {
    // The two special values are also greater than 7 and must be tested before the branch for
    // custom styles, which would look them up as entry ids.
    if (lineStyle == kDgnLineStyleByLevel)
      linetype = drawing->getLinetypeByLayerId();
    else if (lineStyle == kDgnLineStyleByCell)
      linetype = drawing->getLinetypeByBlockId();
    else if (lineStyle > kDgnHighestLineCode)
    {
      // A custom style is found through the object recorded for its table record, so its linetype
      // must have been created before; otherwise the fallback below applies.
      OdDgLineStyleTableRecordPtr record = findLineStyle(const_cast<OdDgDatabase*>(dgn), lineStyle);
      if (!record.isNull())
        linetype = findCreatedObject(record->elementId());
    }
    else if (lineStyle >= 1)
      linetype = linetypeNamed(drawing, lineCodeName(lineStyle));
  }
  // Takes in code 0, unknown styles and names missing from the table. With a null drawing there is
  // no Continuous either, and the id stays null.
  if (linetype.isNull())
    linetype = continuous(drawing);
}

double getLineStyleScaleCompensation(OdUInt32 lineStyle, const OdDgElement* element, const OdDgElementId& level)
{
  // "By level" is followed one step to the level's own style. That style can again be a special
  // value or a plain line code, which is why those are tested only afterwards.
  if (lineStyle == kDgnLineStyleByLevel)
  {
    if (level.isNull())
      return 1.0;
    OdDgLevelTableRecordPtr record = openLevel(level);
    if (record.isNull())
      return 1.0;
    lineStyle = record->getElementLineStyleEntryId();
  }
  if (lineStyle == kDgnLineStyleByCell || lineStyle == kDgnLineStyleByLevel || lineStyle <= kDgnHighestLineCode ||
      !element)
    return 1.0;
  OdDgLineStyleTableRecordPtr record = findLineStyle(element->database(), lineStyle);
  if (record.isNull() || !record->getFlagB7())
    return 1.0;
  const OdDgElementId modelId = findOwningModel(element);
  OdDgModelPtr model = modelId.isNull() ? OdDgModelPtr() : OdDgModel::cast(modelId.openObject().get());
  if (model.isNull())
    return 1.0;
  // With flag bit 13 the annotation scale and the model's own scale are multiplied, each counting
  // as 1 when near zero; with flag bit 5 alone the own scale is used; with neither, the annotation
  // scale. For annotation scale 10 and own scale 2 the results are 1/20, 1/2 and 1/10.
  double m = model->getAnnotationScale();
  const double own = model->getLineStyleScale();
  if (model->getFlagBit13())
    m = (isNearZero(m) ? 1.0 : m) * (isNearZero(own) ? 1.0 : own);
  else if (model->getFlagBit5())
    m = own;
  if (isNearZero(m))
    m = globalLineStyleScale(model->database());
  // The division is defined because a value near zero has just been replaced by the database
  // scale, which is itself never near zero.
  return 1.0 / m;
}

void setLineStyleModifiers(OdDbEntity* entity, const OdDgLineStyleModifierValues& modifiers, double scale)
{
  if (!entity)
    throw OdError(eNullPtr);
  writeDgnLineStyleXData(entity, modifiers, scale);
}

void setLineStyleModifiers(OdDbEntity* entity, const OdGiDgLinetypeModifiers& modifiers, double scale)
{
  setLineStyleModifiers(entity, odDgLineStyleModifierValuesOf(modifiers), scale);
}

OdUInt32 lineStyleModifierFlags(const OdGiDgLinetypeModifiers& modifiers)
{
  return odDgLineStyleModifierValuesOf(modifiers).flags;
}

namespace
{
// A reference to another model of the file being imported shows that
// file's materials again (from the same database, or from the file loaded
// a second time under the same handles): they are the ones the table step
// already brought and must not come again as numbered copies.
OdDgElementId sameMaterialOfTheImportedFile(const OdDgElementId& material)
{
  DgnImporter* importer = currentImporter();
  OdDgDatabase* imported = importer ? importer->dgnDatabase() : nullptr;
  OdDgDatabase* source = material.database();
  if (!imported || !source)
    return OdDgElementId();
  // The referenced model may be a model of the very database being
  // imported: its material is the one recorded before the nested map.
  if (imported == source)
    return material;
  const OdString file = canonicalFilePath(imported->getFilename());
  // An empty path is refused because two databases without a file name would otherwise compare as
  // the same file.
  if (file.isEmpty() || file != canonicalFilePath(source->getFilename()))
    return OdDgElementId();
  // Equal handles mean the same element only because both databases come from one file; the path
  // comparison above must therefore stay in front of this.
  return imported->getElementId(material.getHandle());
}
} // namespace

OdDbObjectId getMaterialForDgnMaterial(const OdDgElementId& material, OdDbDatabase* drawing)
{
  // The material table step registers each material of the file's table
  // under its DGN material; one met only now (a material a palette file
  // gave on demand) goes through the same conversion and is registered
  // the same way, so that the next element finds it.
  if (material.isNull() || !drawing)
    return OdDbObjectId();
  // The cheapest source comes first: the object recorded for this very material, then the one
  // recorded for its twin in the imported file, and only then a new conversion. Another order
  // could create the same material twice.
  OdDbObjectId id = findCreatedObject(material);
  if (id.isNull())
  {
    DgnImporter* importer = currentImporter();
    const OdDgElementId twin = sameMaterialOfTheImportedFile(material);
    if (importer && !twin.isNull())
    {
      id = importer->findOutermostElementObject(twin);
      importer->markResourceUsed(id);
    }
  }
  if (id.isNull())
  {
    DgnImporter* importer = currentImporter();
    // Outside an import the material is not even opened, so no record is found and the result is
    // null. This also guarantees a valid importer where it is dereferenced below.
    OdDgElementPtr element = importer ? material.openObject() : OdDgElementPtr();
    OdSmartPtr<OdDgMaterialTableRecord> record = OdDgMaterialTableRecord::cast(element.get());
    if (record.isNull())
      return OdDbObjectId();
    // The argument has the material dictionary created when the drawing lacks one; it is opened
    // for writing because the new material is added to it.
    OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(drawing->getMaterialDictionaryId(true).openObject(OdDb::kForWrite).get());
    if (dictionary.isNull())
      return OdDbObjectId();
    id = addDrawingMaterial(*importer, material, record.get(), dictionary.get());
    markResourceUsed(id);
  }
  // A recorded object may belong to another drawing, and an entity cannot refer to a material
  // outside its own database.
  if (!id.isNull() && id.database() != drawing)
    return OdDbObjectId();
  return id;
}

bool registerXDataApplications(const OdDbDxfGroups& chain, OdDbEntity* entity)
{
  if (chain.empty())
    return true;
  // Extended data must start with an application name (1001), since the values after it belong to
  // the name before them.
  if (chain.begin().code() != 1001)
    return false;
  for (auto it = chain.begin(); it != chain.end(); ++it)
  {
    if (it.code() != 1001)
      continue;
    // The names go into the table of the entity's database, so an entity outside a database cannot
    // take the chain.
    OdDbDatabase* db = entity ? entity->database() : nullptr;
    if (!db)
      return false;
    OdDbRegAppTablePtr table = OdDbRegAppTable::cast(db->getRegAppTableId().openObject().get());
    if (table.isNull())
      throw OdError(eNotThatKindOfClass);
    // The chain holds UTF-8 text; a value without data becomes an empty name, which is given a
    // generated one below.
    OdString name((*it).value.data() ? std::string((*it).value) : std::string(), CP_UTF_8);
    if (table->has(name))
      continue;
    if (name.isEmpty())
    {
      // Each empty name gets the first free generated one; the search ends
      // at the table's size plus one at the latest.
      for (unsigned n = 0;; ++n)
      {
        OdString candidate;
        candidate.format(L"RegApp%u", n);
        if (!table->has(candidate))
        {
          name = candidate;
          break;
        }
      }
    }
    OdString repaired;
    OdDbSymUtil::repairSymbolName(repaired, name, db, false, L'_', true);
    if (!repaired.isEmpty())
      name = repaired;
    // A generated or repaired name that meets an existing entry refuses the whole chain. Names
    // registered by earlier passes of the loop stay in the table.
    if (table->has(name))
      return false;
    if (!OdDbRegAppTableRecord::desc())
      throw OdError(OdString(L"OdDbOdDbRegAppTableRecordis not loaded"));
    OdDbRegAppTableRecordPtr record = OdDbRegAppTableRecord::createObject();
    record->setName(name);
    // The table is opened for reading and upgraded only when a record is really added, so the
    // usual case of known names does not open it for writing.
    table->upgradeOpen();
    table->add(record.get());
  }
  return true;
}

void setEntityVisibility(const OdDgGraphicsElement* element, OdDbEntity* entity)
{
  const bool invisible = element->getInvisibleFlag();
  OdUInt32 elementClass = element->getElementClass();
  entity->setVisibility(invisible ? OdDb::kInvisible : OdDb::kVisible);
  // The element's own flag is final: no level or view switch can make it visible again.
  if (invisible)
    return;

  const int type = element->getElementType();
  // Once getNoSheetModelsImported answers true, the mask applies only to elements on the default
  // level entry, 64; before that it applies to all elements.
  if (hasLevelMask() && (!getNoSheetModelsImported() || element->getLevelEntryId() == kDgnDefaultLevelEntryId))
  {
    OdUInt32 levelEntry = element->getLevelEntryId();
    bool test = true;
    if (type == 2 || type == 18 || type == 19)
      test = contentLevel(element, levelEntry, elementClass);
    if (test)
    {
      // A hidden level settles the matter. A visible one does not, because the view switches below
      // set the visibility once more.
      const bool visible = isLevelVisible(levelEntry, true);
      entity->setVisibility(visible ? OdDb::kVisible : OdDb::kInvisible);
      if (!visible)
        return;
    }
  }

  const OdDgnImportViewFlags flags = OdDgnImportViewFlags::getCurrent();
  // The class may be the content's, as contentLevel set it. Classes 2 and 1 follow the switches
  // for constructions and patterns, while 5 and 6 are hidden whatever the view says.
  bool hidden = (elementClass == 2 && !flags.getShowConstructions()) || elementClass == 5 || elementClass == 6 ||
                (elementClass == 1 && !flags.getShowPatterns());
  hidden = hidden || (type == 33 && !flags.getShowDimensions()) || (type == 37 && !flags.getShowTags()) ||
           ((type == 17 || type == 7) && !flags.getShowText());
  // A shared cell reference shows only when its definition has something
  // to show and the reference itself is visible.
  if (const OdDgSharedCellReference* reference = OdDgSharedCellReference::cast(element).get())
    hidden = hidden || !reference->isDisplayable();
  entity->setVisibility(hidden ? OdDb::kInvisible : OdDb::kVisible);
}

void findFirstLeafElement(OdDgElementIterator* iterator, OdDgElementPtr& result)
{
  // Cells nest only as deep as a file can hold them; the bound keeps a
  // damaged file whose cells contain themselves from recursing forever.
  struct Walk
  {
    // The recursion lives in a local function because it needs a depth counter, which the public
    // signature does not have.
    static bool run(OdDgElementIterator* it, OdDgElementPtr& out, int depth)
    {
      if (!it || depth > 64)
        return false;
      for (; !it->done(); it->step())
      {
        OdDgElementPtr e = it->item().openObject();
        if (e.isNull())
          continue;
        const OdDgCellHeaderElement* cell = nullptr;
        // Cells are graphics elements too, so they must be recognised before the general test, or
        // the cell itself would be returned as the leaf.
        if (const OdDgCellHeader3d* c3 = OdDgCellHeader3d::cast(e.get()).get())
          cell = c3;
        else if (const OdDgCellHeader2d* c2 = OdDgCellHeader2d::cast(e.get()).get())
          cell = c2;
        if (cell)
        {
          OdSmartPtr<OdDgElementIterator> children = odDgCreateElementIterator(cell);
          // A cell without a leaf does not end the search; the loop goes on with the next item on
          // the same level.
          if (run(children.get(), out, depth + 1))
            return true;
        }
        else if (OdDgGraphicsElement::cast(e.get()).get())
        {
          out = e;
          return true;
        }
      }
      return false;
    }
  };
  Walk::run(iterator, result, 0);
}

OdDgElementPtr findFirstGraphicsElement(OdDgElementIterator* iterator)
{
  if (!iterator)
    return OdDgElementPtr();
  // The iterator is left standing on the element found, or at its end, so it cannot be used for a
  // second search from the start.
  for (; !iterator->done(); iterator->step())
  {
    OdDgElementPtr e = iterator->item().openObject();
    if (!e.isNull() && OdDgGraphicsElement::cast(e.get()).get())
      return e;
  }
  return OdDgElementPtr();
}

namespace
{
// An old-style polyline is written as its header, its vertices and its
// sequence end, each with a layer, colour and line type of its own: a part
// left with the defaults would lie on layer 0 and follow that layer rather
// than its polyline.
void passOnToSubEntities(const OdDbEntity* entity)
{
  // Entities of other kinds, and a null entity after a failed call, end here without any effect.
  const OdDbPolylineBase* polyline = OdDbPolylineBase::cast(entity).get();
  if (!polyline)
    return;
  // The parts copy the header's present state, so this has to run after the header has its
  // properties, and it reaches only vertices already appended.
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
    it->entity(OdDb::kForWrite)->setPropertiesFrom(polyline);
  OdDbObjectPtr end = polyline->sequenceEnd().openObject(OdDb::kForWrite);
  if (OdDbEntity* sequenceEnd = OdDbEntity::cast(end.get()).get())
    sequenceEnd->setPropertiesFrom(polyline);
}

// Works from local copies of colour, weight and line style, which level and import overrides
// replace step by step; the DGN element is not changed. The order counts: the layer must be set
// before the transparency, and the linetype scale before the model's factor.
void transferElementSymbology(const OdDgGraphicsElement* element, OdDbEntity* entity)
{
  if (!element || !entity)
    throw OdError(eNullPtr);
  OdUInt32 color = element->getColorIndex();
  OdInt32 weight = element->getLineWeight();
  OdUInt32 style = static_cast<OdUInt32>(element->getLineStyleEntryId());
  // The mapped level serves the overrides, the layer and the choice of line-style table alike, so
  // these three agree with each other.
  const OdDgElementId level = mapLevelId(element->getLevelId());
  bool styleFromLevel = false;
  if (OdDgnImportViewFlags::getCurrent().getLevelSymbology())
    applyLevelOverrideSymbology(level, color, weight, style, styleFromLevel);

  setEntityColor(element->database(), entity, color);

  // While a level override is active the level is not looked up, and the entity goes to layer 0
  // like one whose level has no layer.
  OdDbObjectId layer = getOverrideLevel() ? OdDbObjectId() : findCreatedObject(level);
  if (!layer.isNull())
  {
    OdDbObjectPtr object = layer.openObject();
    // Only a layer of the entity's own database is accepted, as an id from another drawing cannot
    // be set on it.
    if (object.isNull() || !OdDbLayerTableRecord::cast(object.get()).get() || layer.database() != entity->database())
      layer = OdDbObjectId();
  }
  if (layer.isNull())
    layer = layerZero(entity);
  if (!layer.isNull())
    entity->setLayer(layer);

  // Takes the layer as finally chosen, because that layer's alpha is multiplied into the
  // element's.
  entity->setTransparency(entityTransparency(element->getTransparency(), layer));

  setEntityVisibility(element, entity);

  const OdDgElementId dgMaterial = getElementMaterialId(element);
  if (!dgMaterial.isNull())
  {
    const OdDbObjectId material = getMaterialForDgnMaterial(dgMaterial, entity->database());
    if (!material.isNull())
      entity->setMaterial(material);
  }

  // Stays at its defaults for elements other than curves and shared cell references; the linetype
  // choice further down reads it for every kind of element.
  OdDgLineStyleModifierValues modifiers;
  const OdDgCurveElement2d* curve2d = OdDgCurveElement2d::cast(element).get();
  const OdDgCurveElement3d* curve3d = curve2d ? nullptr : OdDgCurveElement3d::cast(element).get();
  const OdDgSharedCellReference* reference =
      curve2d || curve3d ? nullptr : OdDgSharedCellReference::cast(element).get();
  if (curve2d || curve3d || reference)
  {
    double scale = 1.0;
    if (curve2d)
    {
      scale = curve2d->getLineStyleScale();
      modifiers = odDgLineStyleModifierValuesOf(curve2d->getLineStyleModifiers());
    }
    else if (curve3d)
    {
      scale = curve3d->getLineStyleScale();
      modifiers = odDgLineStyleModifierValuesOf(curve3d->getLineStyleModifiers());
    }
    else
    {
      scale = reference->getLineStyleScale();
      modifiers = odDgLineStyleModifierValuesOf(reference->getLineStyleModifiers());
    }
    const OdDgElementId ownLevel = mapLevelId(element->getLevelId());
    // The compensation cancels the factor applied below. With an element scale of 2 and a single
    // model of annotation scale 10 with neither flag bit set, an exempt style gets 2 times 0.1,
    // which is 0.2, and the factor 10 brings it back to 2.
    scale *= getLineStyleScaleCompensation(style, element, ownLevel);
    entity->setLinetypeScale(scale);
    // The extended data receives the scale before the model's factor is multiplied in.
    setLineStyleModifiers(entity, modifiers, scale);
  }

  const double m = modelLineStyleScale(element);
  // Multiplies what the entity already has. Elements without a scale of their own never have it
  // reset above, so a second call for the same entity would apply the factor twice.
  if (!isNearZero(m))
    entity->setLinetypeScale(entity->linetypeScale() * m);

  entity->setLineWeight(static_cast<OdDb::LineWeight>(convertLineWeight(weight)));

  // The override comes after the scale compensation, which has therefore worked with the style of
  // the element or its level.
  if (getOverrideLineStyle())
    style = getOverrideLineStyleValue();
  OdDbDatabase* drawing = entity->database();
  // The linetypes "DGN1" to "DGN7" must exist in the drawing beforehand; a missing one is an error
  // here and is not replaced by Continuous.
  if (style >= 1 && style <= kDgnHighestLineCode)
  {
    const OdDbObjectId id = linetypeNamed(drawing, lineCodeName(style));
    if (id.isNull())
      throw OdError(eInvalidSymbolTableName);
    entity->setLinetype(id);
  }
  else
  {
    OdDbObjectId linetype;
    if (style == 0)
      linetype = continuous(drawing);
    else if (style == kDgnLineStyleByLevel)
      linetype = drawing ? drawing->getLinetypeByLayerId() : OdDbObjectId();
    else if (style == kDgnLineStyleByCell)
      linetype = drawing ? drawing->getLinetypeByBlockId() : OdDbObjectId();
    else if (OdDgDatabase* dgn = element->database())
    {
      OdDgDatabase* source = dgn;
      // Level mapping can lead to a level of another database, where the same entry id may stand
      // for another style; a style taken from the level is therefore looked up beside that level.
      if (styleFromLevel && !level.isNull() && level.database())
        source = level.database();
      OdDgLineStyleTableRecordPtr record = findLineStyle(source, style);
      if (!record.isNull())
      {
        // When no object is recorded for a style taken from the level, a linetype of the same name
        // in the drawing will do. The element's own styles get no such search by name.
        linetype = findCreatedObject(record->elementId());
        if (linetype.isNull() && styleFromLevel && drawing)
          linetype = linetypeNamed(drawing, record->getName());
      }
      // The importer's own linetype is kept only when the modifiers carry a width; otherwise it is
      // dropped and Continuous takes its place.
      if (!linetype.isNull() && linetype == getImporterLinetypeId() && !modifiersCarryWidth(modifiers))
        linetype = OdDbObjectId();
    }
    if (linetype.isNull())
      linetype = continuous(drawing);
    // Still null only when the entity has no database; its linetype is then left alone.
    if (!linetype.isNull())
      entity->setLinetype(linetype);
  }

  const OdRxObjectPtr xdata = odDgElementXData(element, OdString());
  if (const DgnXDataList* list = dynamic_cast<const DgnXDataList*>(xdata.get()))
  {
    // Registration must come first, because extended data can be attached only under application
    // names the database knows. A refused chain is left out without an error, and everything set
    // before remains.
    if (!list->groups.empty() && registerXDataApplications(list->groups, entity))
      entity->setXData(list->groups);
  }
  else if (const OdResBuf* chain = dynamic_cast<const OdResBuf*>(xdata.get()))
  {
    // The chain the DWG reference module hands out, as the entity keeps it.
    const OdDbDxfGroups groups = odDbResBufToDxfGroups(chain);
    if (!groups.empty() && registerXDataApplications(groups, entity))
      entity->setXData(groups);
  }
}
} // namespace

void applyElementSymbology(const OdDgGraphicsElement* element, OdDbEntity* entity)
{
  // The parts take every property the whole takes, also when a later step
  // fails: what was set before the failure holds for both.
  try
  {
    transferElementSymbology(element, entity);
  }
  catch (...)
  {
    passOnToSubEntities(entity);
    throw;
  }
  passOnToSubEntities(entity);
}
} // namespace TD_DGN_IMPORT

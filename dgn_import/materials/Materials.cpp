#include "materials/DgnMaterials.h"

#include <new>

#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbMaterial.h"
#include "OdDbSymUtil.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "importer/DgnImporter.h"
#include "importer/DgnImportSteps.h"
#include "materials/DgMaterialMapperData.h"
#include "tables/DgnTableRecords.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
namespace
{
// A channel's colour before the DGN material fills it: the object's own,
// at full strength.
OdGiMaterialColor defaultColor()
{
  return OdGiMaterialColor(OdGiMaterialColor::kInherit, 1.0, OdCmEntityColor(OdCmEntityColor::kByColor));
}

// A map that names a file source without a file has nothing to load: the
// drawing takes it from the scene instead.
void sceneWhenNoFile(OdGiMaterialMap& map)
{
  if (map.source() == OdGiMaterialMap::kFile && map.sourceFileName().isEmpty())
    map.setSource(OdGiMaterialMap::kScene);
}

OdString numbered(const OdString& base, int counter)
{
  OdString name;
  name.format(L"%ls_%d", base.c_str(), counter);
  return name;
}

// The first of `base`, "base_1", "base_2" ... that the dictionary does not
// hold (without `tryBase`, from "base_1" on).
OdString freeName(const OdDbDictionary* dictionary, const OdString& base, bool tryBase)
{
  if (tryBase && !dictionary->has(base))
    return base;
  for (int counter = 1;; ++counter)
  {
    const OdString candidate = numbered(base, counter);
    if (!dictionary->has(candidate))
      return candidate;
  }
}

OdString materialName(const OdDgMaterialTableRecord* dgnMaterial, const OdDbDictionary* dictionary)
{
  const OdString dgnName = dgnMaterial->getName();
  OdString name = dgnName.isEmpty() ? freeName(dictionary, L"DgnMaterial", false) : freeName(dictionary, dgnName, true);
  OdString repaired;
  if (OdDbSymUtil::repairSymbolName(repaired, name, dictionary->database(), false, L'_', true) == eOk &&
      !repaired.isEmpty() && repaired != name)
  {
    // The repair may make the name of a material already held (two DGN
    // names that differ only in characters a symbol name may not have):
    // the new one is numbered on from the repaired name then, so that
    // adding it never replaces the other.
    name = freeName(dictionary, repaired, true);
  }
  return name;
}
} // namespace

void convertMapProjection(OdGiMaterialMap& map)
{
  if (map.source() != OdGiMaterialMap::kFile)
    return;
  OdGiMapper mapper = map.mapper();
  switch (mapper.projection())
  {
  case OdDgMapperProjection::kParametric:
  case OdDgMapperProjection::kDgnPlanar: mapper.setProjection(OdDgMapperProjection::kPlanar); break;
  case OdDgMapperProjection::kDgnCylinder:
  case OdDgMapperProjection::kDgnCappedCylinder: mapper.setProjection(OdDgMapperProjection::kCylinder); break;
  case OdDgMapperProjection::kDgnSphere: mapper.setProjection(OdDgMapperProjection::kSphere); break;
  default: return;
  }
  map.setMapper(mapper);
}

bool importMaterial(const OdDgMaterialTableRecord* dgnMaterial, OdDbMaterial* material,
                    const OdDbDictionary* dictionary)
{
  if (!dgnMaterial || !material || !dictionary)
    return false;
  material->setName(materialName(dgnMaterial, dictionary));

  const OdString palette = dgnMaterial->getPaletteName();
  if (!palette.isEmpty())
    material->setDescription(OdString(L"Material Palette:") + palette);

  OdGiMaterialColor ambient = defaultColor();
  dgnMaterial->getAmbient(ambient);
  material->setAmbient(ambient);

  OdGiMaterialColor diffuse = defaultColor();
  OdDgMaterialMapperData diffuseData;
  dgnMaterial->getDiffuse(diffuse, diffuseData, false);
  OdGiMaterialMap diffuseMap = odDgPlainMaterialMap();
  diffuseData.applyTo(diffuseMap);
  // The scene test comes first: a map without a file keeps its DGN
  // projection.
  sceneWhenNoFile(diffuseMap);
  convertMapProjection(diffuseMap);
  material->setDiffuse(diffuse, diffuseMap);

  OdGiMaterialColor specular = defaultColor();
  OdGiMaterialMap specularMap = odDgPlainMaterialMap();
  specularMap.setSource(OdGiMaterialMap::kScene);
  double gloss = 0.0;
  dgnMaterial->getSpecular(specular, gloss);
  material->setSpecular(specular, specularMap, gloss);

  OdGiMaterialMap reflection = odDgPlainMaterialMap();
  dgnMaterial->getReflection(reflection);
  material->setReflection(reflection);
  material->setReflectanceScale(1.0);

  material->setOpacity(dgnMaterial->getOpacity(), odDgPlainMaterialMap());
  material->setRefraction(dgnMaterial->getRefraction(), odDgPlainMaterialMap());
  material->setTranslucence(dgnMaterial->getTranslucence());
  material->setSpecularGloss(dgnMaterial->getGloss());

  OdDgMaterialMapperData bumpData;
  dgnMaterial->getBump(bumpData, false);
  OdGiMaterialMap bumpMap = odDgPlainMaterialMap();
  bumpData.applyTo(bumpMap);
  // Here the projection is converted before the scene test, so a bump map
  // without a file still gets the drawing's projection.
  convertMapProjection(bumpMap);
  sceneWhenNoFile(bumpMap);
  material->setBump(bumpMap);

  material->setGlobalIllumination(dgnMaterial->getGlobalIlluminationFlag() ? OdDbMaterial::kGlobalIlluminationCastAndReceive
                                                                           : OdDbMaterial::kGlobalIlluminationNone);
  material->setTwoSided(true);
  return true;
}

OdDbObjectId addDrawingMaterial(DgnImporter& importer, const OdDgElementId& dgnId,
                                const OdDgMaterialTableRecord* dgnMaterial, OdDbDictionary* dictionary)
{
  if (!OdDbMaterial::desc())
    throw OdError(eNotInitializedYet, L"OdDbOdDbMaterialis not loaded");
  OdDbMaterialPtr material = OdDbMaterial::createObject();
  if (!importMaterial(dgnMaterial, material.get(), dictionary))
    return OdDbObjectId();
  const OdDbObjectId id = dictionary->setAt(material->name(), material.get());
  OdDgnImportPathData path;
  path.objectIds.push_back(id);
  importer.setImportedPath(dgnId, path);
  registerResource(id);
  return id;
}

void importMaterials(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db)
{
  if (!dgnDb || !db)
    return;
  // The dictionary is there after the step even when the file has no
  // materials.
  const OdDbObjectId dictionaryId = db->getMaterialDictionaryId(true);
  OdSmartPtr<OdDgMaterialTable> table = dgnDb->getMaterialTable(kDgOpenForRead);
  if (dictionaryId.isNull() || table.isNull())
    return;
  OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  for (const OdDgElementId& id : liveRecords(table.get()))
  {
    try
    {
      OdDgElementPtr element = id.openObject();
      OdSmartPtr<OdDgMaterialTableRecord> record = OdDgMaterialTableRecord::cast(element.get());
      // Another kind of record in the table is no material: passed over.
      if (record.isNull())
        continue;
      addDrawingMaterial(importer, id, record.get(), dictionary.get());
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
    catch (const OdError& error)
    {
      // One material that cannot be read or taken by the drawing is passed
      // over and the others still come; running out of memory or a
      // missing drawing class ends the run.
      if (error.code() == eOutOfMemory || isMissingClassError(error))
        throw;
    }
  }
}
} // namespace TD_DGN_IMPORT

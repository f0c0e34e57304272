// DGN materials into the drawing: one drawing material (OdDbMaterial) per
// DGN material, in the drawing's material dictionary. The table step
// (importMaterials, DgnImportSteps.h) carries the file's whole table; the
// element symbology carries a material it meets that the step did not (one
// a palette file gives on demand) through the same conversion.
#pragma once

#include "OdDbObjectId.h"
#include "database/DgElementId.h"

class OdDbDatabase;
class OdDbDictionary;
class OdDbMaterial;
class OdDgMaterialTableRecord;
class OdGiMaterialMap;

namespace TD_DGN_IMPORT
{
class DgnImporter;

// Fills `material` from the DGN material: a name free in `dictionary`
// (the DGN name, "<name>_1", "<name>_2" ... when it is taken, and
// "DgnMaterial_1", "DgnMaterial_2" ... for an unnamed one, repaired as a
// symbol name), its description ("Material Palette:" and the palette name),
// colours, maps, gloss, opacity, refraction, translucence, global
// illumination and two-sided. The material is not added to the dictionary.
// False, nothing touched, when any of the three is missing.
bool importMaterial(const OdDgMaterialTableRecord* dgnMaterial, OdDbMaterial* material,
                    const OdDbDictionary* dictionary);

// The drawing's own projection for a map taken from file: the DGN
// projections (parametric and planar, cylinder with or without caps,
// sphere) become planar, cylinder and sphere; others stay. Scene maps are
// left alone.
void convertMapProjection(OdGiMaterialMap& map);

// Converts one DGN material, adds it to the drawing's material dictionary
// under its name, records it for the DGN material in the importer's element
// map and enters it as a resource. The null id when it was dropped.
// OdError(eNotInitializedYet) without the drawing material class.
OdDbObjectId addDrawingMaterial(DgnImporter& importer, const OdDgElementId& dgnId,
                                const OdDgMaterialTableRecord* dgnMaterial, OdDbDictionary* dictionary);
} // namespace TD_DGN_IMPORT

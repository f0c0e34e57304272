// What a database's material table is told of the material assignments of
// its levels. The table's material settings X-attribute keeps, for each
// material, the levels and colour indexes that take it; a level's
// assignment of a material to a colour index (0 to 255) is one colour flag
// of that level's record under that material.
#pragma once

#include "elements/DgElement.h"

class OdDgMaterialAssignmentElementPE
{
public:
  // Sets the colour flag `key` of the level's record under `material` in
  // the settings of `materialTable` (open for write), creating the settings,
  // the material's entry and the level's record as needed. Keys outside 0
  // to 255 name no colour flag and change nothing; so does a level that
  // cannot be opened.
  static void addLevelAssignment(OdDgElement* materialTable, const OdDgElementId& levelId, OdInt32 key,
                                 const OdString& material);
  // Clears that flag; a level record left without colours goes, and so
  // does a material entry left without levels.
  static void removeLevelAssignment(OdDgElement* materialTable, const OdDgElementId& levelId, OdInt32 key,
                                    const OdString& material);
};

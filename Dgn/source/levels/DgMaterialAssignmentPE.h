// The material assignments of a database (which material the elements of a
// level and a colour take) as elements reach them: every service takes an
// element of the database first (in practice its material table) and works
// on that database's assignment store. Without an element or a database,
// ids are null, counts 0, assignments empty, and nothing changes.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "extensions/DgXAttributesMaterialTable.h"

// A protocol extension of the material table class, one instance for the
// process, registered while the DGN module runs. It holds no state: its
// services work on the database of the element they are given.
class OdDgMaterialAssignmentElementPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgMaterialAssignmentElementPE);

public:
  // The extension a material table object answers for the class;
  // OdError_NotThatKindOfClass when it answers none.
  static OdDgMaterialAssignmentElementPE* of(const OdDgElement& materialTable);
  // Registers the class and attaches the instance to the material table
  // class; `undo` takes both back.
  static void registerExtension(std::vector<std::function<void()>>& undo);

  static OdUInt32 getMaterialAssignmentCount(const OdDgElement* element);
  static OdDgMaterialAssignment getMaterialAssignment(const OdDgElement* element, OdUInt32 index);
  static OdDgMaterialAssignment getMaterialAssignment(const OdDgElement* element, const OdDgElementId& material);
  static OdDgMaterialAssignment getMaterialAssignment(const OdDgElement* element, const OdString& material);
  static void addMaterialAssignment(OdDgElement* element, const OdDgMaterialAssignment& assignment);
  static void setMaterialAssignment(OdDgElement* element, OdUInt32 index, const OdDgMaterialAssignment& assignment);
  static void setMaterialAssignment(OdDgElement* element, const OdDgElementId& material,
                                    const OdDgMaterialAssignment& assignment);
  static void setMaterialAssignment(OdDgElement* element, const OdString& material,
                                    const OdDgMaterialAssignment& assignment);
  static void deleteMaterialAssignment(OdDgElement* element, OdUInt32 index);
  static void deleteMaterialAssignment(OdDgElement* element, const OdDgElementId& material);
  static void deleteMaterialAssignment(OdDgElement* element, const OdString& material);
  static OdDgElementId getMaterialByColorIndex(const OdDgElement* element, const OdDgElementId& level,
                                               OdUInt32 index);
  static OdDgElementId getMaterialByTrueColor(const OdDgElement* element, const OdDgElementId& level, OdUInt32 rgb);
  static void addColorIndexMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 index,
                                    const OdString& material);
  static void addColorIndexMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 index,
                                    const OdDgElementId& material);
  static void deleteColorIndexMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 index,
                                       const OdString& material);
  static void deleteColorIndexMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 index,
                                       const OdDgElementId& material);
  static void addTrueColorMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 rgb,
                                   const OdString& material);
  static void addTrueColorMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 rgb,
                                   const OdDgElementId& material);
  static void deleteTrueColorMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 rgb,
                                      const OdString& material);
  static void deleteTrueColorMaterial(OdDgElement* element, const OdDgElementId& level, OdUInt32 rgb,
                                      const OdDgElementId& material);

  // What a level record reports of its own table: colour `key` of the
  // level takes `material`, or no longer does. Keys outside 0 to 255 name
  // no colour index and change nothing; so does a level that cannot be
  // opened.
  static void addLevelAssignment(OdDgElement* element, const OdDgElementId& levelId, OdInt32 key,
                                 const OdString& material);
  static void removeLevelAssignment(OdDgElement* element, const OdDgElementId& levelId, OdInt32 key,
                                    const OdString& material);

  // The database's side. After a read: the header's first material table
  // X-attribute fills the store (`data`, kept as the stored form), and at
  // the end of the read every assignment is applied again once the levels
  // are all there. Before a save: the stored form the header takes, made
  // anew from the store when it changed since (null when it is empty).
  static void loadStoredAssignments(OdDgDatabase& db, const OdRxObjectPtr& data);
  static void applyStoredAssignments(OdDgDatabase& db);
  static OdRxObjectPtr storedFormForSave(OdDgDatabase& db);
};

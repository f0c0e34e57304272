// How an importer adds the entities it makes for one DGN element to the
// block being filled. The usual order: the owner database's defaults, the
// entity added to that database as an object of the owner block, the
// element's symbology, the block appending the entity, and the record of
// which drawing object the element became. Importers that need another
// order call the single steps; addImportedEntity runs all of them.
//
// An entity reaches the owner only complete: its geometry is set before it
// is added. ImportedEntities keeps what one conversion added so far, so
// that a conversion that fails half way, or gives way to the generic
// conversion, removes its own entities first.
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "database/DgElementId.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbEntity;
class OdDgElement;
class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
// The defaults of the owner's database (layer, linetype, colour, weight and
// scale as the database sets them), without sub-entities. Nothing when the
// owner is in no database.
void setImportedEntityDefaults(OdDbEntity* entity, const OdDbBlockTableRecord* owner);
// Adds the entity to the owner's database as an object the owner block
// owns (no handle asked for); OdError(eNoDatabase) when the owner is in none.
OdDbObjectId addImportedEntityToDatabase(OdDbEntity* entity, OdDbBlockTableRecord* owner);
// The owner block appends the entity (already in its database or not).
OdDbObjectId appendImportedEntity(OdDbEntity* entity, OdDbBlockTableRecord* owner);
// Records that the element became this one drawing object (a whole
// element). Nothing for a null element id or a null object id.
void registerCreatedObjects(const OdDgElementId& element, const OdDbObjectId& object);

// All five steps in order: defaults, database, symbology of `element`,
// appending, registration (left to the caller without `record`). Answers
// the entity's id; an entity that fails on the way is taken out again.
OdDbObjectId addImportedEntity(const OdDgGraphicsElement* element, OdDbEntity* entity, OdDbBlockTableRecord* owner,
                               bool record = true);

// The entities one conversion added to its owner. Unless the conversion
// keeps them (keep()), they are erased when the record goes out of scope,
// also on an exception; discard() erases them at once, before a fallback.
class ImportedEntities
{
public:
  ImportedEntities() = default;
  ~ImportedEntities();
  ImportedEntities(const ImportedEntities&) = delete;
  ImportedEntities& operator=(const ImportedEntities&) = delete;

  // Also counts as added whatever the owner lists after its present
  // entities (hatches and exploded pieces that other steps append).
  void watch(const OdDbBlockTableRecord* owner);
  // Remembers an entity that the conversion added; null ids are ignored.
  void add(const OdDbObjectId& id);
  // Forgets one (the conversion erased or replaced it itself).
  void forget(const OdDbObjectId& id);
  // The conversion succeeded: its entities stay.
  void keep();
  // Erases what was added and not yet erased, last first; never throws.
  void discard();
  const std::vector<OdDbObjectId>& ids() const { return m_ids; }

private:
  std::vector<OdDbObjectId> m_ids;
  OdDbObjectId m_owner;
  std::size_t m_ownerCount = 0;
  bool m_kept = false;
};
} // namespace TD_DGN_IMPORT

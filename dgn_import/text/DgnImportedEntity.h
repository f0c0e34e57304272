// A text entity on its way into its owner block: it is in the owner's
// database from the start (its style and alignment look at the database)
// with the defaults and the element's symbology, but the block lists it
// only once it is complete; anything failing before that erases it again,
// so that a failed import keeps no half-made text. Once listed it is
// registered as what the element became.
#pragma once

#include "curves/DgnImportedEntities.h"

class OdDbBlockTableRecord;
class OdDbEntity;
class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
class ImportedEntity
{
public:
  ImportedEntity(OdDbEntity* entity, OdDbBlockTableRecord* owner, const OdDgGraphicsElement* element);
  ImportedEntity(const ImportedEntity&) = delete;
  ImportedEntity& operator=(const ImportedEntity&) = delete;

  // Appends and registers the entity.
  void complete();

private:
  OdDbEntity* m_entity;
  OdDbBlockTableRecord* m_owner;
  const OdDgGraphicsElement* m_element;
  ImportedEntities m_added;
};
} // namespace TD_DGN_IMPORT

// The prototype elements a variables list's stored form is laid out by:
// made when missing, and reported as the list's references.

#include "variables/DgVariablesList.h"

#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "storage/DgFiler.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgParameterValues.h"
#include "OdError.h"

using namespace OdDgParameterStorage;

namespace
{
// "DgnComponentSchema" prefers index 8; past it indices from 12 up, as 9
// is where a library's prototype element goes and 10 and 11 are taken by
// others.
const OdUInt16 kComponentPrototypeIndex = 8;
const OdUInt16 kFirstFollowingIndex = 12;

OdUInt16 componentPrototypeIndex(const OdDgPrototypeElementTable& table)
{
  if (table.getAtIndex(kComponentPrototypeIndex).isNull())
    return kComponentPrototypeIndex;
  OdUInt32 index = kFirstFollowingIndex;
  while (index < 0xFFFF && !table.getAtIndex(static_cast<OdUInt16>(index)).isNull())
    ++index;
  return static_cast<OdUInt16>(index);
}

void createComponentSchemaPrototype(OdDgDatabase& db)
{
  const OdDgPrototypeElementTablePtr table = db.getPrototypeElementTable(kDgOpenForWrite);
  OdRxClass* cls = OdDgPrototypeElement::desc();
  if (!cls || table.isNull())
    throw OdError(eNotInitializedYet);
  const OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(cls->create().get());
  if (prototype.isNull())
    throw OdError(eNotInitializedYet);
  prototype->setIndex(componentPrototypeIndex(*table));
  prototype->setName(componentPrototypeName());
  prototype->setHeaderData(prototype->getDefaultHeaderData());
  prototype->setFirstSetting(1);
  prototype->setSecondSetting(1);
  for (OdDgPrototypeSchema& schema : componentSchemas())
    prototype->setSchema(schema);
  table->add(prototype.get());
}

void ensureItemTypePrototype(OdDgDatabase& db, const OdDgElementId& libraryId, const OdString& itemTypeName)
{
  const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(libraryId);
  if (library.isNull())
    return;
  const OdDgPrototypeElementTablePtr table = db.getPrototypeElementTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNotInitializedYet);
  const OdDgElementId found = table->getAt(itemTypePrototypeName(library->getName()));
  if (found.isNull())
    createParameterPrototypeElement(&db, libraryId, itemTypeName);
  else
    updateParameterPrototypeSchemas(&db, libraryId, itemTypeName, found);
}
} // namespace

OdDgDatabase* OdDgVariablesList::parameterDatabase() const
{
  const OdDgElementId owner = ownerId();
  if (owner.database() && owner.getHandle() != 0)
    return owner.database();
  return database();
}

void OdDgVariablesList::ensureParameterSchemas()
{
  OdDgDatabase* db = parameterDatabase();
  if (!db)
    return;
  const OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable(kDgOpenForWrite);
  if (table.isNull() || table->getAt(componentPrototypeName()).isNull())
    createComponentSchemaPrototype(*db);
  if (!m_itemTypeLibraryId.isNull())
    ensureItemTypePrototype(*db, m_itemTypeLibraryId, m_itemTypeName);
}

void OdDgVariablesList::collectReferences(OdDgFiler* filer) const
{
  OdDgDatabase* db = parameterDatabase();
  if (!filer || !db)
    return;
  const OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  if (table.isNull())
    return;
  const OdDgElementId component = table->getAt(componentPrototypeName());
  OdDgElementId bound;
  const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(m_itemTypeLibraryId);
  if (!library.isNull())
    bound = table->getAt(itemTypePrototypeName(library->getName()));
  if (!component.isNull())
    filer->writeIdB(component);
  if (!bound.isNull())
    filer->writeIdB(bound);
}

OdDgItemTypeLibraryPtr odDgOpenItemTypeLibrary(const OdDgElementId& libraryId)
{
  if (libraryId.isNull())
    return OdDgItemTypeLibraryPtr();
  const OdDgElementPtr e = libraryId.openObject(true);
  if (e.isNull())
    return OdDgItemTypeLibraryPtr();
  OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::cast(e.get());
  if (library.isNull())
    throw OdError_NotThatKindOfClass(e->isA(), OdDgItemTypeLibrary::desc());
  return library;
}

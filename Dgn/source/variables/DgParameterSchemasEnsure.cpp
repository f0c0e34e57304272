// The prototype elements a variables list's stored form is laid out by
// and the schema container declaring a bound library's parameter classes:
// made when missing, the prototype elements reported as the list's
// references.

#include "variables/DgVariablesList.h"

#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeCustomAttributes.h"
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
  const OdRxObjectPtr made = cls->create();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  const OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(made.get());
  if (prototype.isNull())
    throw OdError_NotThatKindOfClass(made->isA(), OdDgPrototypeElement::desc());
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
// The record words of the parameter classes' container: nothing, then
// the handler id of the X-attributes that carry its classes' instances.
const OdUInt32 kContainerFirstSetting = 0;
const OdUInt32 kContainerHandlerId = 0x56FF0001;

OdDgItemTypePtr newItemType()
{
  OdRxClass* cls = OdDgItemType::desc();
  const OdRxObjectPtr made = cls ? cls->create() : OdRxObjectPtr();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  const OdDgItemTypePtr itemType = OdDgItemType::cast(made.get());
  if (itemType.isNull())
    throw OdError_NotThatKindOfClass(made->isA(), OdDgItemType::desc());
  return itemType;
}

// The three parameter classes of one item type of the library. The
// container's DisplayOptions are set again with each item type's first
// class, to the same value.
void addParameterClasses(OdDgXMLSchemaContainer& container, const OdString& itemTypeName)
{
  const OdString standard(OdDgItemTypeXml::kStandardNamespace);
  bool first = true;
  for (const ParameterClass& c : parameterClassesOf(itemTypeName))
  {
    const OdDgItemTypePtr t = newItemType();
    t->setName(c.name);
    t->setDisplayLabel(c.label);
    t->setCategory(OdDgItemType::kItemType);
    // No run-time id yet: the container gives one as the class joins.
    t->setRuntimeId(0);
    container.addContainerItemType(t.get());
    if (first)
      container.setContainerDisplayOptions(standard, true, false);
    first = false;
    for (const OdString& base : c.bases)
      t->addBaseClass(base);
    t->setDisplayOptions(standard, true, false);
    // The parameter classes are no entries of a library: no entry id, and
    // none of the custom attributes a new item type carries.
    t->setEntryId(0);
    t->setCustomImageSpecification(OdDgItemTypeXml::CustomImageAttribute());
    t->setInstanceLabelNamespace(OdString());
    t->setComponentNamespace(OdString());
  }
}

// An existing live container of the name is never updated, even when the
// library changed since; an erased one is made anew. The container joins
// the table only once all its classes were made, so that a failure leaves
// none behind.
void createParameterClassesContainer(OdDgDatabase* db, const OdDgElementId& libraryId)
{
  if (!db)
    return;
  const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(libraryId);
  if (library.isNull())
    return;
  const OdString libraryName = library->getName();
  const OdString name = itemTypePrototypeName(libraryName);
  {
    const OdDgTagDefinitionSetTablePtr sets = db->getTagDefinitionSetTable();
    if (sets.isNull())
      throw OdError(eNotInitializedYet);
    const OdDgElementId found = sets->getAt(name);
    if (!found.isNull() && !found.isErased())
      return;
  }
  OdRxClass* cls = OdDgXMLSchemaContainer::desc();
  const OdRxObjectPtr made = cls ? cls->create() : OdRxObjectPtr();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  const OdDgXMLSchemaContainerPtr container = OdDgXMLSchemaContainer::cast(made.get());
  if (container.isNull())
    throw OdError_NotThatKindOfClass(made->isA(), OdDgXMLSchemaContainer::desc());
  container->setContainerDescription(parameterClassesDescription(libraryName));
  container->setContainerName(name);
  container->setRecordSettings(kContainerFirstSetting, kContainerHandlerId);
  container->setProvider(parameterClassesProvider());
  container->setVersion(parameterClassesVersion());
  container->setLeadingData(std::vector<OdUInt8>(2, 0));
  container->setContainerSchemaReferences(parameterClassesSchemaReferences(libraryName));
  for (unsigned i = 0; i < library->getItemTypeCount(); ++i)
  {
    const OdDgItemTypePtr itemType = library->getItemType(i);
    if (!itemType.isNull() && itemType->getCategory() == OdDgItemType::kItemType)
      addParameterClasses(*container, itemType->getName());
  }
  // The table opened for write now: the container is complete.
  const OdDgTagDefinitionSetTablePtr sets = db->getTagDefinitionSetTable(kDgOpenForWrite);
  if (sets.isNull())
    throw OdError(eNotInitializedYet);
  sets->add(container.get());
}
} // namespace

OdDgDatabase* OdDgVariablesList::parameterDatabase() const
{
  const OdDgElementId owner = storedOwnerId();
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
  {
    ensureItemTypePrototype(*db, m_itemTypeLibraryId, m_itemTypeName);
    createParameterClassesContainer(db, m_itemTypeLibraryId);
  }
}

void OdDgVariablesList::collectReferences(OdDgFiler* filer) const
{
  // The element's own references come first, as for any element.
  OdDgElement::collectReferences(filer);
  OdDgDatabase* db = parameterDatabase();
  if (!filer || !db)
    return;
  OdDgElementId component, bound;
  bool bindsLibrary = false;
  const auto lookUp = [&] {
    const OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
    component = bound = OdDgElementId();
    if (table.isNull())
      return;
    component = table->getAt(componentPrototypeName());
    const OdDgItemTypeLibraryPtr library = odDgOpenItemTypeLibrary(m_itemTypeLibraryId);
    bindsLibrary = !library.isNull();
    if (bindsLibrary)
      bound = table->getAt(itemTypePrototypeName(library->getName()));
  };
  lookUp();
  // A list copied before its first save has no stored form yet: the
  // prototypes it will be laid out by are made now, so that the copy
  // takes them along.
  if (component.isNull() || (bindsLibrary && bound.isNull()))
  {
    const_cast<OdDgVariablesList*>(this)->ensureParameterSchemas();
    lookUp();
  }
  if (!component.isNull())
    filer->writeIdB(component);
  if (!bound.isNull())
    filer->writeIdB(bound);
}


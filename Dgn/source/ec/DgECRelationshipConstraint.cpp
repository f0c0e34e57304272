/*
 * Holds one end of a relationship and moves it between the object, its XML form and a binary
 * stream. The public setters for its settings and classes first call prepareForChange, which tells
 * the owner and sets the modified mark, and then store the value. The readers assign those fields
 * directly. Renames and removals that follow a change elsewhere do not make that call either; they
 * set the mark only when the class list or the custom attributes changed. XML items that are not
 * recognized are kept and written back last.
 */
#include "ec/DgECRelationshipConstraint.h"

#include "ec/DgECForms.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"

using namespace OdDgECForms;

RX_CONS_DEFINE_MEMBERS(OdDgECRelationship, OdRxObject, OdDgECRelationship)

void OdDgECRelationship::prepareForChange()
{
  // The owner is told before the value changes, so callers must call this first. While XML is
  // being read only the mark is set.
  if (!m_loading && m_owner)
    m_owner->prepareForChange();
  m_modified = true;
}

void OdDgECRelationship::setRoleLabel(const OdString& label)
{
  prepareForChange();
  m_roleLabel = label;
}

void OdDgECRelationship::setPolymorphic(bool polymorphic)
{
  prepareForChange();
  m_polymorphic = polymorphic;
}

void OdDgECRelationship::setCardinality(const OdString& cardinality)
{
  prepareForChange();
  m_cardinality = cardinality;
}

bool OdDgECRelationship::setClassAt(OdUInt32 index, const OdDgECClassReference& cls)
{
  prepareForChange();
  // Qualified because this member hides the helper of the same name that the using directive
  // brings in. The change is announced before the helper answers, so the mark is set even on a
  // refusal.
  return OdDgECForms::setClassAt(m_classes, index, cls);
}

bool OdDgECRelationship::addClass(const OdDgECClassReference& cls)
{
  prepareForChange();
  return OdDgECForms::addClass(m_classes, cls);
}

bool OdDgECRelationship::removeClassAt(OdUInt32 index)
{
  prepareForChange();
  return m_classes.removeAt(index);
}

void OdDgECRelationship::readXml(OdDgProcessedXmlItemList items, const OdDgECSchemaReferenceArray& references,
                                 const OdDgECSchemaReference& defaultSchema, OdDgDatabase* database)
{
  m_loading = true;
  m_roleLabel = takeText(items, L"roleLabel", L"");
  // Every end without one takes the same text: shared, not made each time.
  static const OdString kDefaultCardinality(L"(0,1)");
  if (!items.takeText(L"cardinality", m_cardinality))
    m_cardinality = kDefaultCardinality;
  m_polymorphic = takeFlag(items, L"polymorphic", false);
  readCustomAttributesXml(items, references, defaultSchema, database);
  // Emptied before collecting, or a second read would add to what the first one kept.
  m_keptItems = OdDgProcessedXmlItemList();
  // Walked once; the items are ours, so what is kept moves over.
  items.forEachItem([&](OdDgProcessedXmlItem& item) {
    if (item.isComplex() && item.hasName(L"Class"))
    {
      const OdString name = peekText(item.childList(), L"class", L"");
      const OdDgECClassReference cls = odDgResolveECClassName(name, references, defaultSchema);
      // A second entry of one class is dropped, as the class list holds
      // each class once.
      OdDgECForms::addClass(m_classes, cls);
    }
    else
      m_keptItems.insertAt(std::move(item), -1);
  });
  m_database = database;
  m_loading = false;
}

void OdDgECRelationship::writeXml(OdDgProcessedXmlItemList& element, const OdDgECSchemaReference& documentSchema) const
{
  if (m_polymorphic)
    appendAttribute(element, L"polymorphic", L"true");
  if (!m_roleLabel.isEmpty())
    appendAttribute(element, L"roleLabel", m_roleLabel);
  // Written even when empty, unlike the two above: a missing cardinality is read as (0,1), while a
  // missing flag or label is read as the very value that was left out.
  appendAttribute(element, L"cardinality", m_cardinality);
  writeCustomAttributesXml(element);
  for (const OdDgECClassReference& cls : entries(m_classes))
  {
    OdDgProcessedXmlItemList entry = OdDgProcessedXmlItemList::constructNamed(L"Class");
    appendAttribute(entry, L"class", classNameInDocument(cls, documentSchema.getSchemaName()));
    element.insertAt(OdDgProcessedXmlItem::constructComplex(entry), -1);
  }
  writeKeptItems(element);
}

OdUInt32 OdDgECRelationship::renameSchemaReferences(const OdDgECSchemaReference& oldSchema,
                                                    const OdDgECSchemaReference& newSchema)
{
  if (m_schemaReference.getSchemaName() == oldSchema.getSchemaName())
    m_schemaReference = newSchema;
  if (renameSchemaIn(m_classes, oldSchema.getSchemaName(), newSchema))
    m_modified = true;
  return getClassCount();
}

OdUInt32 OdDgECRelationship::renameClassReferences(const OdDgECClassReference& oldClass,
                                                   const OdDgECClassReference& newClass)
{
  if (renameClassIn(m_classes, oldClass, newClass))
    m_modified = true;
  return getClassCount();
}

OdUInt32 OdDgECRelationship::removeClassReferences(const OdDgECClassReference& target)
{
  // Done first and held in a variable so that both removals happen: as the right side of `||` it
  // would be skipped whenever a class was removed.
  const bool attributes = removeCustomAttributesOf(target);
  if (removeClassIn(m_classes, target) || attributes)
    m_modified = true;
  return getClassCount();
}

OdUInt32 OdDgECRelationship::removeSchemaReferences(const OdDgECSchemaReference& schema)
{
  const bool attributes = removeCustomAttributesOfSchema(schema.getSchemaName());
  if (removeSchemaIn(m_classes, schema.getSchemaName()) || attributes)
    m_modified = true;
  return getClassCount();
}

void OdDgECRelationship::writeInMemoryForm(OdDgFiler& filer) const
{
  // `readInMemoryForm` takes the same fields in the same order and widths, so the two must change
  // together.
  writeText(filer, m_roleLabel);
  writeText(filer, m_cardinality);
  filer.writeInt16(m_polymorphic ? 1 : 0);
  writeSchemaName(filer, m_schemaReference);
  filer.writeInt32(m_tag);
  writeKeptForm(filer);
  m_classes.writeFields(&filer);
  writeCustomAttributes(filer, customAttributes());
}

void OdDgECRelationship::setSchemaReference(const OdDgECSchemaReference& schema)
{
  // Copied before the assignment, since the loop needs the old name. Going from A to B, attributes
  // of A or of no schema become B's, and one of C stays.
  const OdString before = m_schemaReference.getSchemaName();
  m_schemaReference = schema;
  bool rekeyed = false;
  for (const OdDgECClassInstancePtr& ca : customAttributes().items())
  {
    OdDgECCustomClassInstance* generic = dynamic_cast<OdDgECCustomClassInstance*>(ca.get());
    if (!generic)
      continue;
    const OdDgECSchemaReference own = generic->getSchemaReference();
    const OdString held = own.getSchemaName();
    if ((!held.isEmpty() && held != before) || schema.getSchemaName().isEmpty())
      continue;
    // Equal in all three texts already, so there is nothing to store and no reason to reindex.
    if (held == schema.getSchemaName() && own.getVersion() == schema.getVersion() &&
        own.getPrefix() == schema.getPrefix())
      continue;
    generic->setSchemaReference(schema);
    rekeyed = true;
  }
  // The list finds its attributes by class and schema name.
  if (rekeyed)
    customAttributes().reindex();
  stampContainerSchema();
}

void OdDgECRelationship::readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database)
{
  m_roleLabel = readText(filer);
  m_cardinality = readText(filer);
  m_polymorphic = filer.readInt16() != 0;
  m_schemaReference = readSchemaName(filer);
  m_tag = filer.readInt32();
  readKeptForm(filer);
  readClassList(filer, m_classes);
  readCustomAttributes(filer, database, customAttributesToReplace());
  // `containerSchema` answers with the schema reference, so stamping waits until both that and the
  // attributes have been read.
  stampContainerSchema();
  m_database = database;
}

void OdDgECRelationship::bindItemsToDatabase(OdDgDatabase* database)
{
  m_database = database;
  bindCustomAttributes(database);
}

void OdDgECRelationship::setModified(bool modified)
{
  m_modified = modified;
  // `isModified` also asks the attributes, so clearing the own mark alone could leave the
  // constraint counted as changed. Setting the mark leaves theirs alone.
  if (!modified)
    clearCustomAttributeMarks();
}

bool OdDgECRelationship::isModified() const
{
  return m_modified || anyCustomAttributeChanged();
}

OdDgECRelationshipPtr OdDgECRelationship::clone() const
{
  OdDgECRelationshipPtr copy = createObject();
  // The copy has no owner yet, so these setters announce to nobody.
  copy->setRoleLabel(m_roleLabel);
  copy->setCardinality(m_cardinality);
  copy->setPolymorphic(m_polymorphic);
  copy->addCustomAttributesOf(*this);
  for (const OdDgECClassReference& cls : entries(m_classes))
    copy->addClass(cls);
  copy->copyKept(*this);
  return copy;
}

void OdDgECRelationship::copyFrom(const OdRxObject* source)
{
  const OdDgECRelationship* other = dynamic_cast<const OdDgECRelationship*>(source);
  // A null source or one of another type changes nothing. Copying onto itself stops here too,
  // before the loop below would add to the list it is walking.
  if (!other || other == this)
    return;
  m_roleLabel = other->m_roleLabel;
  m_cardinality = other->m_cardinality;
  m_polymorphic = other->m_polymorphic;
  addCustomAttributesOf(*other);
  for (const OdDgECClassReference& cls : entries(other->m_classes))
    addClass(cls);
  setModified(true);
}

OdDgECRelationshipPtr odDgCreateECRelationship()
{
  OdRxClass* cls = OdDgECRelationship::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  // The temporary from `create()` lives until the end of this statement, so the object is still
  // there while `cast` works on it.
  return OdDgECRelationship::cast(cls->create().get());
}

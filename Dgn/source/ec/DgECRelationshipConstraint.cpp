#include "ec/DgECRelationshipConstraint.h"

#include "ec/DgECForms.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"

using namespace OdDgECForms;

RX_CONS_DEFINE_MEMBERS(OdDgECRelationship, OdRxObject, OdDgECRelationship)

void OdDgECRelationship::prepareForChange()
{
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

OdDgECClassInstancePtr OdDgECRelationship::findCustomAttribute(const OdDgECClassName& cls) const
{
  return m_customAttributes.get(OdDgECItemKey(cls.className, cls.schema.name));
}

bool OdDgECRelationship::addCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  prepareForChange();
  return m_customAttributes.add(instance);
}

bool OdDgECRelationship::addOrReplaceCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  prepareForChange();
  return m_customAttributes.set(instance);
}

bool OdDgECRelationship::setCustomAttributeAt(OdUInt32 index, const OdDgECClassInstancePtr& instance)
{
  prepareForChange();
  return m_customAttributes.setAt(index, instance);
}

bool OdDgECRelationship::removeCustomAttribute(const OdDgECClassName& cls)
{
  prepareForChange();
  return m_customAttributes.remove(OdDgECItemKey(cls.className, cls.schema.name));
}

bool OdDgECRelationship::removeCustomAttributeAt(OdUInt32 index)
{
  prepareForChange();
  return m_customAttributes.removeAt(index);
}

OdDgECClassName OdDgECRelationship::getClassAt(OdUInt32 index) const
{
  return index < m_classes.size() ? m_classes[index] : OdDgECClassName();
}

bool OdDgECRelationship::setClassAt(OdUInt32 index, const OdDgECClassName& cls)
{
  prepareForChange();
  const int at = indexOfClass(m_classes, cls);
  if (index >= m_classes.size() || (at >= 0 && static_cast<OdUInt32>(at) != index))
    return false;
  m_classes[index] = cls;
  return true;
}

bool OdDgECRelationship::addClass(const OdDgECClassName& cls)
{
  prepareForChange();
  if (cls.className.isEmpty() || indexOfClass(m_classes, cls) >= 0)
    return false;
  m_classes.push_back(cls);
  return true;
}

bool OdDgECRelationship::removeClassAt(OdUInt32 index)
{
  prepareForChange();
  if (index >= m_classes.size())
    return false;
  m_classes.erase(m_classes.begin() + index);
  return true;
}

void OdDgECRelationship::readXml(const OdDgProcessedXmlItemList& element,
                                 const std::vector<OdDgECSchemaName>& references,
                                 const OdDgECSchemaName& defaultSchema, OdDgDatabase* database)
{
  m_loading = true;
  OdDgProcessedXmlItemList items(element);
  m_roleLabel = takeText(items, L"roleLabel", L"");
  m_cardinality = takeText(items, L"cardinality", L"(0,1)");
  m_polymorphic = readFlag(takeText(items, L"polymorphic", L"false"));
  m_keptCustomAttributes = OdDgProcessedXmlItemList();
  m_hasKeptCustomAttributes = takeCustomAttributes(items, m_keptCustomAttributes);
  m_keptItems = OdDgProcessedXmlItemList();
  for (unsigned i = 0; i < items.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = items.at(i);
    if (item.isComplex() && item.getName() == L"Class")
    {
      OdDgProcessedXmlItemList entry(item.childList());
      const OdString name = takeText(entry, L"class", L"");
      const OdDgECClassName cls = odDgResolveECClassName(name, references, defaultSchema);
      // A second entry of one class is dropped, as the class list holds
      // each class once.
      if (!cls.className.isEmpty() && indexOfClass(m_classes, cls) < 0)
        m_classes.push_back(cls);
    }
    else
      m_keptItems.insertAt(item, -1);
  }
  m_database = database;
  m_loading = false;
}

void OdDgECRelationship::writeXml(OdDgProcessedXmlItemList& element, const OdDgECSchemaName& documentSchema) const
{
  if (m_polymorphic)
    appendAttribute(element, L"polymorphic", L"true");
  if (!m_roleLabel.isEmpty())
    appendAttribute(element, L"roleLabel", m_roleLabel);
  appendAttribute(element, L"cardinality", m_cardinality);
  if (m_hasKeptCustomAttributes)
    element.insertAt(OdDgProcessedXmlItem::constructComplex(m_keptCustomAttributes), -1);
  for (const OdDgECClassName& cls : m_classes)
  {
    OdDgProcessedXmlItemList entry = OdDgProcessedXmlItemList::constructNamed(L"Class");
    appendAttribute(entry, L"class", classNameInDocument(cls, documentSchema.name));
    element.insertAt(OdDgProcessedXmlItem::constructComplex(entry), -1);
  }
  appendKept(element, m_keptItems);
}

OdUInt32 OdDgECRelationship::renameSchemaReferences(const OdDgECSchemaName& oldSchema,
                                                    const OdDgECSchemaName& newSchema)
{
  if (m_schemaReference.name == oldSchema.name)
    m_schemaReference = newSchema;
  for (OdDgECClassName& cls : m_classes)
    if (cls.schema.name == oldSchema.name)
    {
      cls.schema = newSchema;
      m_modified = true;
    }
  return getClassCount();
}

OdUInt32 OdDgECRelationship::renameClassReferences(const OdDgECClassName& oldClass, const OdDgECClassName& newClass)
{
  for (OdDgECClassName& cls : m_classes)
    if (sameClass(cls, oldClass))
    {
      cls = newClass;
      m_modified = true;
    }
  return getClassCount();
}

OdUInt32 OdDgECRelationship::removeClassReferences(const OdDgECClassName& target)
{
  while (m_customAttributes.remove(OdDgECItemKey(target.className, target.schema.name)))
    m_modified = true;
  for (size_t i = m_classes.size(); i-- > 0;)
    if (sameClass(m_classes[i], target))
    {
      m_classes.erase(m_classes.begin() + i);
      m_modified = true;
    }
  return getClassCount();
}

OdUInt32 OdDgECRelationship::removeSchemaReferences(const OdDgECSchemaName& schema)
{
  for (unsigned i = m_customAttributes.size(); i-- > 0;)
  {
    OdDgECClassInstancePtr ca = m_customAttributes.getAt(i);
    if (ca && ca->getSchemaName() == schema.name)
    {
      m_customAttributes.removeAt(i);
      m_modified = true;
    }
  }
  for (size_t i = m_classes.size(); i-- > 0;)
    if (m_classes[i].schema.name == schema.name)
    {
      m_classes.erase(m_classes.begin() + i);
      m_modified = true;
    }
  return getClassCount();
}

void OdDgECRelationship::writeInMemoryForm(OdDgFiler& filer) const
{
  writeText(filer, m_roleLabel);
  writeText(filer, m_cardinality);
  filer.writeInt16(m_polymorphic ? 1 : 0);
  writeSchemaName(filer, m_schemaReference);
  filer.writeInt32(m_tag);
  writeClassNames(filer, m_classes);
  writeCustomAttributes(filer, m_customAttributes);
}

void OdDgECRelationship::readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database)
{
  m_roleLabel = readText(filer);
  m_cardinality = readText(filer);
  m_polymorphic = filer.readInt16() != 0;
  m_schemaReference = readSchemaName(filer);
  m_tag = filer.readInt32();
  readClassNames(filer, m_classes);
  readCustomAttributes(filer, database, m_customAttributes);
  m_database = database;
}

void OdDgECRelationship::setModified(bool modified)
{
  m_modified = modified;
  if (!modified)
    for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
      if (ca)
        ca->setChanged(false);
}

bool OdDgECRelationship::isModified() const
{
  if (m_modified)
    return true;
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca && ca->isChanged())
      return true;
  return false;
}

OdDgECRelationshipPtr OdDgECRelationship::clone() const
{
  OdDgECRelationshipPtr copy = createObject();
  copy->setRoleLabel(m_roleLabel);
  copy->setCardinality(m_cardinality);
  copy->setPolymorphic(m_polymorphic);
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca)
      copy->addCustomAttribute(ca);
  for (const OdDgECClassName& cls : m_classes)
    copy->addClass(cls);
  copy->m_keptItems = m_keptItems;
  copy->m_keptCustomAttributes = m_keptCustomAttributes;
  copy->m_hasKeptCustomAttributes = m_hasKeptCustomAttributes;
  return copy;
}

void OdDgECRelationship::copyFrom(const OdRxObject* source)
{
  const OdDgECRelationship* other = dynamic_cast<const OdDgECRelationship*>(source);
  if (!other || other == this)
    return;
  m_roleLabel = other->m_roleLabel;
  m_cardinality = other->m_cardinality;
  m_polymorphic = other->m_polymorphic;
  for (const OdDgECClassInstancePtr& ca : other->m_customAttributes.items())
    if (ca)
      addCustomAttribute(ca);
  for (const OdDgECClassName& cls : other->m_classes)
    addClass(cls);
  setModified(true);
}

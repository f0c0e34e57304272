/*
 * Reads, writes, copies and edits one class of a custom schema together with its properties.
 * Reading XML works on a copy of the element's items: the class attributes are taken first, then
 * the custom attribute block, then the properties, and the remainder is kept for writing back. The
 * in-memory image is read into a separate object and taken over at the end. Renames and removals
 * of classes are passed on to the properties.
 */
#include "itemtypes/DgCustomItemType.h"

#include "ec/DgECForms.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"

using namespace OdDgItemTypeXml;

RX_CONS_DEFINE_MEMBERS(OdDgCustomItemType, OdRxObject, OdDgCustomItemType)

void OdDgCustomItemType::changeFlag(bool& flag, bool value)
{
  // A flag that already has the value returns before the write check, so such a call needs no
  // write access and leaves the class unmarked.
  if (flag == value)
    return;
  assertWriteEnabled();
  flag = value;
  m_modified = true;
}

OdSmartPtr<OdDgCustomItemType> OdDgCustomItemType::clone() const
{
  OdSmartPtr<OdDgCustomItemType> copy = createObject();
  OdDgCustomItemType& c = *copy;
  c.m_extraItems = m_extraItems;
  c.m_customAttributeItems = m_customAttributeItems;
  copyInto(c);
  return copy;
}

// Nothing here labels the values, so readFromCopyFiler has to take them in this same order: head,
// modified mark, custom attributes, extra items, properties.
void OdDgCustomItemType::writeToCopyFiler(OdDgFiler* f) const
{
  // The kind's flag byte is one no operation sets; the image keeps its place.
  writeImageHead(f, false);
  f->writeInt16(m_modified ? 1 : 0);
  writeItems(f, m_customAttributeItems.items());
  writeItems(f, m_extraItems.items());
  writePropertyImages(f);
}

void OdDgCustomItemType::readFromCopyFiler(OdDgFiler* f)
{
  OdSmartPtr<OdDgCustomItemType> read = createObject();
  OdDgCustomItemType& r = *read;
  r.readImageHead(f);
  r.m_modified = f->readInt16() != 0;
  readItems(f, r.m_customAttributeItems.items());
  readItems(f, r.m_extraItems.items());
  r.readPropertyImages(f);
  // Whole: take it over, the properties joining this custom item type.
  m_customAttributeItems = r.m_customAttributeItems;
  m_extraItems = r.m_extraItems;
  takeOver(r);
}

void OdDgCustomItemType::renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  renameSchemaInProperties(from, to);
}

void OdDgCustomItemType::renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  renameClassInProperties(from, to);
}

bool OdDgCustomItemType::removeClassReferences(const OdDgECClassReference& removed)
{
  // Within one schema a property names its type by the bare class name. A class of another schema
  // is looked for under its qualified name, so without a prefix there is nothing to match and the
  // result is false.
  if (removed.getSchemaName() == m_schemaReference.getSchemaName())
    return removePropertiesTypedWith(removed.getClassName());
  // A struct of another schema, named with its prefix, is gone as well.
  return !removed.getPrefix().isEmpty() && removePropertiesTypedWith(odDgQualifiedTypeName(removed));
}

void OdDgCustomItemType::readXml(const OdDgProcessedXmlItemList& element)
{
  m_loading = true;
  m_customAttributeItems.clear();
  m_extraItems.clear();
  OdDgProcessedXmlItemList rest(element);
  takeClassAttributes(rest);
  // A plain item of the name is no block: it stays among the items.
  OdDgProcessedXmlItemList attributes;
  if (OdDgECForms::takeElement(rest, L"ECCustomAttributes", attributes))
    attributes.forEachItem([this](const OdDgProcessedXmlItem& item) { m_customAttributeItems.add(item); });
  readProperties(rest, m_extraItems.items(), [](OdDgCustomItemTypeProperty&) {});
  m_modified = false;
  m_loading = false;
}

// The order is fixed: class attributes, custom attributes, properties, extra items. A kept item
// that stood between two properties when read therefore comes out after the last of them.
void OdDgCustomItemType::writeXml(OdDgProcessedXmlItemList& element, const OdString& /*schemaName*/)
{
  writeClassAttributes(element, false);
  if (!m_customAttributeItems.empty())
  {
    OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"ECCustomAttributes");
    m_customAttributeItems.appendTo(attributes);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);
  }
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
  {
    OdDgProcessedXmlItemList child;
    p->writeXml(child);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(child), -1);
  }
  m_extraItems.appendTo(element);
  m_modified = false;
}

/*
 * Holds one property of a custom item type and moves it between its setters, its XML element and
 * the in-memory image. The edits of type, name, label, description and flags first open the owner,
 * then change the fields and mark the property modified. The two update methods, which follow
 * renamed schemas and classes, change the fields directly and do neither. XML reading takes the
 * modelled parts out of a copy of the element and keeps the rest, which writeXml puts back after
 * them.
 */
#include "itemtypes/DgCustomItemTypeProperty.h"

#include "ec/DgECForms.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

using namespace OdDgItemTypeXml;

RX_CONS_DEFINE_MEMBERS(OdDgCustomItemTypeProperty, OdRxObject, OdDgCustomItemTypeProperty)

void OdDgCustomItemTypeProperty::assertWriteEnabled()
{
  // A property has no owner until setOwner gives it one, so the pointer passed here may be null.
  OdDgPropertyEdits::open(m_owner, m_loading);
}

// Type code and type name have to agree, so each of the two type setters derives the other half:
// this one gets the name from the code, with the current name as a second input, and setTypeName
// gets the code from the name.
void OdDgCustomItemTypeProperty::setType(const ItemTypeValueType& code)
{
  assertWriteEnabled();
  OdDgPropertyEdits::setType(*this, m_owner, m_attributes.name, typeFields(), code,
                             OdDgItemTypeProperty::typeNameFromCode(code, m_attributes.typeName));
  m_modified = true;
}

void OdDgCustomItemTypeProperty::setTypeName(const OdString& name)
{
  assertWriteEnabled();
  OdDgPropertyEdits::setType(*this, m_owner, m_attributes.name, typeFields(),
                             OdDgItemTypeProperty::typeCodeFromName(name), name);
  m_modified = true;
}

void OdDgCustomItemTypeProperty::setName(const OdString& name)
{
  assertWriteEnabled();
  OdDgPropertyEdits::rename(m_owner, m_attributes.name, m_attributes.displayLabel, name);
  m_modified = true;
}

OdString OdDgCustomItemTypeProperty::getDisplayLabel() const
{
  // The field holds the label in encoded form. Code that reads it directly, as setName and
  // writeToFiler do, sees the encoded text and not what the caller set.
  return odDgDecodeECName(m_attributes.displayLabel);
}

void OdDgCustomItemTypeProperty::setDisplayLabel(const OdString& label)
{
  change(m_attributes.displayLabel, odDgEncodeECName(label, true));
}

void OdDgCustomItemTypeProperty::setDescription(const OdString& description)
{
  // Unlike the class flags, change() does not compare first: setting the value already held still
  // opens the owner and marks the property modified.
  change(m_attributes.description, description);
}

void OdDgCustomItemTypeProperty::setReadOnlyFlag(bool flag)
{
  change(m_attributes.readOnly, flag);
}

void OdDgCustomItemTypeProperty::setArrayFlag(bool flag)
{
  change(m_isArray, flag);
}

void OdDgCustomItemTypeProperty::setIsStruct(bool flag)
{
  change(m_attributes.isStruct, flag);
}

OdUInt32 OdDgCustomItemTypeProperty::getPriority() const
{
  // The namespace text doubles as the sign that a priority exists. While it is empty, the number
  // beside it is neither reported nor written to XML.
  return m_propertyPriority.namespaceText.isEmpty() ? 0 : m_propertyPriority.priority;
}

void OdDgCustomItemTypeProperty::setPriority(OdUInt32 priority)
{
  // A namespace that is already there is kept; otherwise this call brings the fragment into being.
  // After setPriority(0) on a property without one, getPriority still returns 0, but writeXml now
  // writes a priority.
  if (m_propertyPriority.namespaceText.isEmpty())
    m_propertyPriority.namespaceText = L"EditorCustomAttributes.01.00";
  m_propertyPriority.priority = priority;
}

OdSmartPtr<OdDgCustomItemTypeProperty> OdDgCustomItemTypeProperty::clone() const
{
  OdSmartPtr<OdDgCustomItemTypeProperty> copy = createObject();
  // The owner, runtime id and modified mark are not carried over: the copy starts without an
  // owner, with id 0 and marked as modified.
  copy->m_typeCode = m_typeCode;
  copy->m_attributes = m_attributes;
  copy->m_isArray = m_isArray;
  copy->m_extraCustomAttributes = m_extraCustomAttributes;
  copy->m_extraItems = m_extraItems;
  copy->m_classReference = m_classReference;
  return copy;
}

// The values carry no labels, so readFromFiler must match both order and width: the type code and
// flags take 8 bits, the modified mark 16 and the runtime id 32.
void OdDgCustomItemTypeProperty::writeToFiler(OdDgFiler* f) const
{
  auto flag = [f](bool value) { f->writeInt8(value ? 1 : 0); };
  f->writeInt8(static_cast<OdInt8>(m_typeCode));
  for (const OdString* text : {&m_attributes.name, &m_attributes.typeName, &m_attributes.description,
                               &m_attributes.displayLabel})
    writeString(f, *text);
  flag(m_attributes.readOnly);
  flag(m_isArray);
  flag(m_attributes.isStruct);
  f->writeInt16(m_modified ? 1 : 0);
  writeString(f, m_classReference.getClassName());
  writeString(f, m_classReference.getSchemaName());
  writeString(f, m_classReference.getVersion());
  writeString(f, m_classReference.getPrefix());
  // The cast only changes the sign reading of the same 32 bits: id 4294967295 is written as -1 and
  // cast back to 4294967295 on reading.
  f->writeInt32(static_cast<OdInt32>(m_runtimeId));
  writeItems(f, m_extraCustomAttributes.items());
  writeItems(f, m_extraItems.items());
}

void OdDgCustomItemTypeProperty::readFromFiler(OdDgFiler* f)
{
  auto flag = [f]() { return f->readInt8() != 0; };
  // Everything goes into locals first, so a filer that throws part way leaves the members
  // untouched.
  const ItemTypeValueType typeCode = static_cast<ItemTypeValueType>(f->readInt8());
  PropertyAttributes a;
  for (OdString* text : {&a.name, &a.typeName, &a.description, &a.displayLabel})
    *text = readString(f);
  a.readOnly = flag();
  const bool isArray = flag();
  a.isStruct = flag();
  const bool modified = f->readInt16() != 0;
  const OdString className = readString(f);
  const OdString schemaName = readString(f);
  const OdString version = readString(f);
  const OdString prefix = readString(f);
  const OdUInt32 runtimeId = static_cast<OdUInt32>(f->readInt32());
  KeptItems attributes, items;
  readItems(f, attributes.items());
  readItems(f, items.items());
  // Whole: take it.
  m_typeCode = typeCode;
  m_attributes = a;
  m_isArray = isArray;
  m_modified = modified;
  m_classReference.set(className, schemaName, version, prefix);
  m_runtimeId = runtimeId;
  m_extraCustomAttributes = attributes;
  m_extraItems = items;
}

void OdDgCustomItemTypeProperty::updateSchemaReference(const OdDgECSchemaReference& from,
                                                       const OdDgECSchemaReference& to)
{
  // If the class reference lies in the renamed schema, it keeps its class name and gets the new
  // schema. Otherwise a custom type name may still point there through its prefix, and then just
  // that prefix is replaced.
  if (from.getSchemaName() == m_classReference.getSchemaName())
    m_classReference.setFromSchema(m_classReference.getClassName(), to);
  else if (m_typeCode == OdDgItemTypeProperty::kCustom)
    odDgRenameTypeNamePrefix(m_attributes.typeName, from.getPrefix(), to.getPrefix());
}

void OdDgCustomItemTypeProperty::updateClassReference(const OdDgECClassReference& from,
                                                      const OdDgECClassReference& to)
{
  if (from.getSchemaName() != m_classReference.getSchemaName())
  {
    // A struct of the other schema, named with its prefix.
    if (m_typeCode == OdDgItemTypeProperty::kCustom && !from.getPrefix().isEmpty() &&
        m_attributes.typeName == odDgQualifiedTypeName(from))
      m_attributes.typeName = odDgQualifiedTypeName(to);
    // The comparisons below use bare class names, which could also match a class of the same name
    // in this property's own schema, so a rename elsewhere must stop here.
    return;
  }
  // Type name and class reference are tested separately, as one can name the class without the
  // other. When Pipe becomes Tube, a type name Pipe changes while a class reference to Valve
  // stays.
  if (m_attributes.typeName == from.getClassName())
    m_attributes.typeName = to.getClassName();
  if (m_classReference.getClassName() == from.getClassName())
    m_classReference = to;
}

void OdDgCustomItemTypeProperty::readXml(const OdDgProcessedXmlItemList& element)
{
  m_loading = true;
  m_extraCustomAttributes.clear();
  m_extraItems.clear();
  OdDgProcessedXmlItemList rest(element);
  takePropertyAttributes(rest, m_attributes);
  // The code is derived from the type name, so this has to follow the reading of the attributes.
  m_typeCode = OdDgItemTypeProperty::typeCodeFromName(m_attributes.typeName);
  OdDgProcessedXmlItemList attributes;
  if (OdDgECForms::takeElement(rest, L"ECCustomAttributes", attributes))
  {
    OdDgProcessedXmlItem priority;
    // The priority is taken out before the loop below; left in the list, it would be kept as an
    // extra attribute too and written twice.
    if (takeItem(attributes, L"PropertyPriority", priority) && priority.isComplex())
      readFragment(priority.childList(), m_propertyPriority);
    for (unsigned i = 0; i < attributes.size(); ++i)
      m_extraCustomAttributes.add(attributes.at(i));
  }
  for (unsigned i = 0; i < rest.size(); ++i)
    m_extraItems.add(rest.at(i));
  m_modified = false;
  m_loading = false;
}

void OdDgCustomItemTypeProperty::writeXml(OdDgProcessedXmlItemList& element)
{
  writePropertyAttributes(element, m_attributes, m_isArray);
  // Either a priority or a kept attribute is enough to need the block; with neither, none is
  // written. The priority goes in ahead of the kept attributes, wherever it stood when read.
  if (!m_propertyPriority.namespaceText.isEmpty() || !m_extraCustomAttributes.empty())
  {
    OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"ECCustomAttributes");
    if (!m_propertyPriority.namespaceText.isEmpty())
      writeFragment(attributes, m_propertyPriority);
    m_extraCustomAttributes.appendTo(attributes);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);
  }
  m_extraItems.appendTo(element);
  m_modified = false;
}

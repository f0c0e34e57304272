/*
 * Moves an item type between three forms: the object in memory, its XML element and the flat image
 * used for copies and undo. Reading XML sorts the element's parts into known fields and keeps the
 * rest as raw items, which writing puts back after the known ones. Properties join by addProperty,
 * which numbers them, or by readXml, which keeps their numbers; both move the same two counters,
 * so a later addition follows on from what was read. Edits set m_modified, and readXml and
 * writeXml clear it when they finish.
 */
#include "itemtypes/DgItemType.h"

#include "ec/DgECForms.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

using namespace OdDgItemTypeXml;

RX_CONS_DEFINE_MEMBERS(OdDgItemType, OdRxObject, OdDgItemType)

namespace
{
// readXml looks for the block under this name and writeXml creates it under the same one, so the
// two must stay in step.
const wchar_t* const kAttributes = L"ECCustomAttributes";
const wchar_t* const kClassList = L"PropertiesThatReferenceAClass";
const wchar_t* const kPropertyList = L"PropertiesThatReferenceAProperty";

// True when a name went.
bool eraseAll(OdArray<OdString>& names, const OdString& name)
{
  OdArray<OdString> kept;
  for (const OdString& n : names)
    if (n != name)
      kept.push_back(n);
  if (kept.size() == names.size())
    return false;
  names = kept;
  return true;
}

void renameAll(OdArray<OdString>& names, const OdString& from, const OdString& to)
{
  for (OdString& n : names)
    if (n == from)
      n = to;
}
} // namespace

// An attribute is written only when its namespace is set, so the namespaces filled in here decide
// what a new item type writes. The host and display options namespaces stay empty, which leaves
// those two attributes out until a setter or readXml fills them.
OdDgItemType::OdDgItemType()
{
  m_customImage.namespaceText = kStandardNamespace;
  const OdString moniker = L"ECLiteralImage://CircumventImageLookupBySpecifyingNonExistentImageName";
  m_customImage.monikerDefault = moniker;
  m_customImage.monikerExpanded = moniker;
  m_customImage.monikerCollapsed = moniker;
  m_instanceLabelNamespace = kStandardNamespace;
  m_componentNamespace = kDgnNamespace;
}

OdDgItemType::Category OdDgItemType::getCategory() const
{
  // The custom attribute flag wins if the struct flag is set as well. With neither set the answer
  // is kItemType, whatever m_isDomainClass holds.
  return m_isCustomAttributeClass ? kCustomAttribute : m_isStruct ? kStruct : kItemType;
}

void OdDgItemType::setCategory(Category category)
{
  assertWriteEnabled();
  // A value outside the enum changes nothing. Past this check exactly one of the three flags ends
  // up true.
  if (category < kItemType || category > kCustomAttribute)
    return;
  m_isDomainClass = category == kItemType;
  m_isStruct = category == kStruct;
  m_isCustomAttributeClass = category == kCustomAttribute;
  m_modified = true;
}

void OdDgItemType::setItemIdentifiesHost(bool flag)
{
  assertWriteEnabled();
  m_itemIdentifiesHost = flag;
  // Set even when the flag is turned off. That does no harm, since writeXml asks for both the flag
  // and the namespace before it writes the marker.
  m_hostNamespace = kDgnNamespace;
  m_modified = true;
}

// Only ever moves the id counter up and the priority counter down. Starting from 1, ids 4, 9 and 6
// leave the next id at 5, 10 and 10. With the next priority at 500, a property of priority 480
// makes it 479, and one of 490 after that changes nothing.
void OdDgItemType::follow(const OdDgItemTypeProperty& property)
{
  if (property.getEntryId() >= m_nextPropertyId)
    m_nextPropertyId = property.getEntryId() + 1;
  const OdUInt32 priority = property.propertyPriority().priority;
  if (priority <= m_nextPriority)
    m_nextPriority = priority - 1;
}

void OdDgItemType::addProperty(OdDgItemTypeProperty* property)
{
  // Names are unique within an item type: a null property, one without a name or one whose name is
  // taken is ignored without an error. A caller that needs to know must look the name up
  // afterwards.
  if (!property || property->getName().isEmpty() || indexOf(property->getName()) >= 0)
    return;
  assertWriteEnabled();
  OdDgItemTypeProperty& p = *property;
  // The category is overwritten, whatever the property brought with it. Its label is the item
  // type's display label, or the class name when there is none, decoded from its stored form into
  // readable text.
  p.m_category.namespaceText = kEditorNamespace;
  p.m_category.displayLabel = odDgDecodeECName(m_displayLabel.isEmpty() ? m_name : m_displayLabel);
  p.m_category.priority = 100000;
  p.m_category.expand = true;
  p.m_componentNamespace = kDgnNamespace;
  p.m_propertyPriority.namespaceText = kEditorNamespace;
  // Id 0 means not numbered yet. In a new item type a property with id 0 gets 1; one that brings 7
  // keeps it and moves the counter to 8, which the next unnumbered property receives.
  if (p.getEntryId() == 0)
    p.setEntryId(m_nextPropertyId++);
  else if (p.getEntryId() >= m_nextPropertyId)
    m_nextPropertyId = p.getEntryId() + 1;
  // Priorities count down, so that a sort by descending priority shows the
  // properties in the order they were added.
  if (p.m_propertyPriority.priority == OdDgItemTypeProperty::kInitialPriority)
    p.m_propertyPriority.priority = m_nextPriority--;
  else if (p.m_propertyPriority.priority <= m_nextPriority)
    m_nextPriority = p.m_propertyPriority.priority - 1;
  appendProperty(property);
}

// Serves both clone and readFromCopyFiler, so a new field of this class has to be added here or
// both lose it. The counters go along too, so a copy continues the numbering where the original
// stood.
void OdDgItemType::copyOwnFields(OdDgItemType& c) const
{
  c.m_entryId = m_entryId;
  c.m_itemIdentifiesHost = m_itemIdentifiesHost;
  c.m_propertyReferenceProperties = m_propertyReferenceProperties;
  c.m_classReferenceProperties = m_classReferenceProperties;
  c.m_upgradedTagSet = m_upgradedTagSet;
  c.m_customImage = m_customImage;
  c.m_extraItems = m_extraItems;
  c.m_extraCustomAttributes = m_extraCustomAttributes;
  c.m_baseClasses = m_baseClasses;
  c.m_instanceLabelNamespace = m_instanceLabelNamespace;
  c.m_hostNamespace = m_hostNamespace;
  c.m_componentNamespace = m_componentNamespace;
  c.m_displayOptionsNamespace = m_displayOptionsNamespace;
  c.m_nextPropertyId = m_nextPropertyId;
  c.m_nextPriority = m_nextPriority;
  c.m_hidden = m_hidden;
  c.m_hideInstances = m_hideInstances;
}

OdSmartPtr<OdDgItemType> OdDgItemType::clone() const
{
  OdSmartPtr<OdDgItemType> copy = createObject();
  copyOwnFields(*copy);
  copyInto(*copy);
  return copy;
}

// readFromCopyFiler takes the values back by position alone. A field added, removed or moved here
// needs the same change there, or everything after it is misread.
void OdDgItemType::writeToCopyFiler(OdDgFiler* f) const
{
  auto flag = [f](bool value) { f->writeInt8(value ? 1 : 0); };
  auto names = [f](const ReferencePropertiesAttribute& a) {
    writeString(f, a.namespaceText);
    f->writeInt32(static_cast<OdInt32>(a.names.size()));
    for (const OdString& n : a.names)
      writeString(f, n);
  };
  writeImageHead(f, m_itemIdentifiesHost);
  for (const OdString* text : {&m_instanceLabelNamespace, &m_hostNamespace, &m_componentNamespace,
                               &m_displayOptionsNamespace})
    writeString(f, *text);
  names(m_propertyReferenceProperties);
  names(m_classReferenceProperties);
  writeString(f, m_upgradedTagSet.namespaceText);
  writeString(f, m_upgradedTagSet.setName);
  for (const OdString* text : {&m_customImage.namespaceText, &m_customImage.monikerCollapsed,
                               &m_customImage.monikerDefault, &m_customImage.monikerExpanded})
    writeString(f, *text);
  f->writeInt32(static_cast<OdInt32>(m_baseClasses.size()));
  for (const OdString& base : m_baseClasses)
    writeString(f, base);
  f->writeInt32(static_cast<OdInt32>(m_nextPropertyId));
  f->writeInt32(static_cast<OdInt32>(m_nextPriority));
  flag(m_hidden);
  flag(m_hideInstances);
  f->writeInt16(m_modified ? 1 : 0);
  writeItems(f, m_extraCustomAttributes);
  writeItems(f, m_extraItems);
  writePropertyImages(f);
}

void OdDgItemType::readFromCopyFiler(OdDgFiler* f)
{
  // Read into a new item type, so that an image that ends early changes
  // nothing here.
  OdSmartPtr<OdDgItemType> read = createObject();
  OdDgItemType& r = *read;
  auto flag = [f]() { return f->readInt8() != 0; };
  auto names = [f](ReferencePropertiesAttribute& a) {
    a.namespaceText = readString(f);
    a.names.clear();
    // The count comes from the image and is not yet trusted. A stored -1 turns into 4294967295
    // here, so it goes through requireEntries before the loop uses it.
    const OdUInt32 count = static_cast<OdUInt32>(f->readInt32());
    // Each name takes at least its ending zero.
    OdDgECForms::requireEntries(*f, count, 2);
    for (OdUInt32 i = 0; i < count; ++i)
      a.names.push_back(readString(f));
  };
  r.m_itemIdentifiesHost = r.readImageHead(f);
  for (OdString* text : {&r.m_instanceLabelNamespace, &r.m_hostNamespace, &r.m_componentNamespace,
                         &r.m_displayOptionsNamespace})
    *text = readString(f);
  names(r.m_propertyReferenceProperties);
  names(r.m_classReferenceProperties);
  r.m_upgradedTagSet.namespaceText = readString(f);
  r.m_upgradedTagSet.setName = readString(f);
  for (OdString* text : {&r.m_customImage.namespaceText, &r.m_customImage.monikerCollapsed,
                         &r.m_customImage.monikerDefault, &r.m_customImage.monikerExpanded})
    *text = readString(f);
  const OdUInt32 bases = static_cast<OdUInt32>(f->readInt32());
  // Base class names are strings like those above, hence the same least size of 2 for each.
  OdDgECForms::requireEntries(*f, bases, 2);
  for (OdUInt32 i = 0; i < bases; ++i)
    r.m_baseClasses.push_back(readString(f));
  r.m_nextPropertyId = static_cast<OdUInt32>(f->readInt32());
  r.m_nextPriority = static_cast<OdUInt32>(f->readInt32());
  r.m_hidden = flag();
  r.m_hideInstances = flag();
  r.m_modified = f->readInt16() != 0;
  readItems(f, r.m_extraCustomAttributes);
  readItems(f, r.m_extraItems);
  r.readPropertyImages(f);
  // Whole: take it over, the properties joining this item type.
  r.copyOwnFields(*this);
  // Comes after the last read from the filer, so a read that throws leaves this object untouched
  // and the half-filled one is released with its smart pointer.
  takeOver(r);
}

void OdDgItemType::setCustomImageSpecification(const CustomImageAttribute& image)
{
  assertWriteEnabled();
  m_customImage = image;
  m_modified = true;
}

// Names are kept in the order they were added, which is also the order writeXml puts them out.
void OdDgItemType::addBaseClass(const OdString& name)
{
  m_baseClasses.push_back(name);
  m_modified = true;
}

OdString OdDgItemType::getBaseClass(unsigned index) const
{
  return index < m_baseClasses.size() ? m_baseClasses[index] : OdString();
}

// With an empty namespace both flags still hold in memory and in the copy image, but writeXml
// leaves the attribute out.
void OdDgItemType::setDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances)
{
  m_displayOptionsNamespace = namespaceText;
  m_hidden = hidden;
  m_hideInstances = hideInstances;
  m_modified = true;
}

void OdDgItemType::renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  renameSchemaInProperties(from, to);
}

void OdDgItemType::renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  // Base classes and class-reference names are stored as class names without a schema, so they can
  // only mean this item type's own schema. Without this check, renaming a class of the same name
  // elsewhere would change them too. Properties can name classes of other schemas, so they are
  // handled in either case.
  if (from.getSchemaName() == m_schemaReference.getSchemaName())
  {
    renameAll(m_baseClasses, from.getClassName(), to.getClassName());
    renameAll(m_classReferenceProperties.names, from.getClassName(), to.getClassName());
  }
  renameClassInProperties(from, to);
}

bool OdDgItemType::removeClassReferences(const OdDgECClassReference& removed)
{
  // For a class of another schema only typed properties can be affected. Without a prefix there is
  // no qualified name to search for, and nothing is removed.
  if (removed.getSchemaName() != m_schemaReference.getSchemaName())
  {
    // Properties typed with a struct of another schema, named with its
    // prefix, would name a class nobody defines.
    const bool gone =
      !removed.getPrefix().isEmpty() && removePropertiesTypedWith(odDgQualifiedTypeName(removed));
    if (gone)
      m_modified = true;
    return gone;
  }
  bool gone = eraseAll(m_baseClasses, removed.getClassName());
  // The call stands before "|| gone" on purpose: the other way round, a hit among the base classes
  // would short-circuit and the remaining uses would stay. The next step follows the same pattern.
  gone = eraseAll(m_classReferenceProperties.names, removed.getClassName()) || gone;
  gone = removePropertiesTypedWith(removed.getClassName()) || gone;
  if (gone)
    m_modified = true;
  return gone;
}

OdDgProcessedXmlItem OdDgItemType::getCustomAttribute(unsigned index) const
{
  return index < m_extraCustomAttributes.size() ? m_extraCustomAttributes[index] : OdDgProcessedXmlItem();
}

OdDgProcessedXmlItem OdDgItemType::getExtraItem(unsigned index) const
{
  return index < m_extraItems.size() ? m_extraItems[index] : OdDgProcessedXmlItem();
}

void OdDgItemType::readXml(const OdDgProcessedXmlItemList& element)
{
  // Clears the namespaces the constructor filled in, so that an attribute missing from the element
  // is not added when it is written back. On an OdString, empty() clears the text; isEmpty() is
  // the test.
  m_itemIdentifiesHost = false;
  m_classReferenceProperties = ReferencePropertiesAttribute();
  m_propertyReferenceProperties = ReferencePropertiesAttribute();
  m_customImage = CustomImageAttribute();
  m_instanceLabelNamespace.empty();
  m_hostNamespace.empty();
  m_componentNamespace.empty();
  m_upgradedTagSet = UpgradedTagSetAttribute();
  m_displayOptionsNamespace.empty();
  m_extraCustomAttributes.clear();
  m_extraItems.clear();

  // Each take below removes what it finds, so the work is done on a copy. What is left at the end
  // goes to readProperties, with m_extraItems to hold what is not a property.
  OdDgProcessedXmlItemList rest(element);
  takeClassAttributes(rest);
  OdDgProcessedXmlItem item;
  while (takeItem(rest, L"BaseClass", item))
    m_baseClasses.push_back(item.getText());

  // A plain item of the name is no block: it stays among the items.
  OdDgProcessedXmlItemList attributes;
  if (OdDgECForms::takeElement(rest, kAttributes, attributes))
  {
    for (unsigned i = 0; i < attributes.size(); ++i)
    {
      const OdDgProcessedXmlItem& child = attributes.at(i);
      const OdString name = child.getName();
      const OdDgProcessedXmlItemList& fragment = child.childList();
      // Tested before the names, so a plain item is kept as it is even when it carries the name of
      // a known attribute. Unknown complex items are kept by the last branch.
      if (!child.isComplex())
        m_extraCustomAttributes.push_back(child);
      else if (name == L"ClassReferenceProperties")
        m_classReferenceProperties = readClassReferenceProperties(fragment);
      else if (name == L"PropertyReferenceProperties")
        m_propertyReferenceProperties = readPropertyReferenceProperties(fragment);
      else if (name == L"CustomImageSpecification")
        m_customImage = readCustomImageSpecification(fragment);
      else if (name == L"ClassLabelIsInstanceLabel")
        m_instanceLabelNamespace = readMarker(fragment);
      else if (name == L"ItemIdentifiesHost")
      {
        // The marker's presence is what sets the flag, which was reset to false at the start.
        m_hostNamespace = readMarker(fragment);
        m_itemIdentifiesHost = true;
      }
      else if (name == L"UpgradedTagSetAttributes")
        m_upgradedTagSet = readUpgradedTagSet(fragment);
      else if (name == L"ItemTypeLibraryComponentAttributes")
      {
        m_componentNamespace = readMarker(fragment);
        // The class's entry id is stored only inside this attribute. An element without the
        // attribute leaves m_entryId as it was.
        m_entryId = static_cast<OdUInt32>(numberOf(fragment, L"ID", L"0"));
      }
      else if (name == L"DisplayOptions")
      {
        DisplayOptionsAttribute options;
        readFragment(fragment, options);
        m_displayOptionsNamespace = options.namespaceText;
        m_hidden = options.hidden;
        m_hideInstances = options.hideInstances;
      }
      else
        m_extraCustomAttributes.push_back(child);
    }
  }

  // Properties as read keep their ids and priorities; the counters move
  // past them.
  readProperties(rest, m_extraItems, [this](OdDgItemTypeProperty& p) { follow(p); });
  // Cleared last, since the object now matches the element it was read from.
  m_modified = false;
}

// Not const: it clears m_modified, so a caller that builds the element and then discards it loses
// the sign that there were changes to save.
void OdDgItemType::writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName)
{
  writeClassAttributes(element, true);
  for (const OdString& base : m_baseClasses)
    element.appendComplexItem(L"BaseClass", base);

  OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(kAttributes);
  // Needs both a namespace and at least one name, so once removeClassReferences takes the last
  // name, the attribute disappears from the document.
  if (!m_classReferenceProperties.namespaceText.isEmpty() && !m_classReferenceProperties.names.empty())
    writeFragment(attributes, m_classReferenceProperties, L"ClassReferenceProperties", kClassList);
  if (!m_propertyReferenceProperties.namespaceText.isEmpty() && !m_propertyReferenceProperties.names.empty())
    writeFragment(attributes, m_propertyReferenceProperties, L"PropertyReferenceProperties", kPropertyList);
  if (!m_componentNamespace.isEmpty())
  {
    OdString id;
    // The id is cast to match %d, and readXml casts back to unsigned: id 12 is written as "12".
    id.format(L"%d", static_cast<OdInt32>(m_entryId));
    writeComponent(attributes, m_componentNamespace, id);
  }
  if (!m_customImage.namespaceText.isEmpty())
    writeFragment(attributes, m_customImage);
  if (!m_upgradedTagSet.namespaceText.isEmpty())
    writeFragment(attributes, m_upgradedTagSet);
  // A struct or custom attribute class still holds the namespace set by the constructor, but the
  // marker is written for domain classes only. Changing the category back brings it out again.
  if (m_isDomainClass && !m_instanceLabelNamespace.isEmpty())
    writeMarker(attributes, L"ClassLabelIsInstanceLabel", m_instanceLabelNamespace);
  if (m_itemIdentifiesHost && !m_hostNamespace.isEmpty())
    writeMarker(attributes, L"ItemIdentifiesHost", m_hostNamespace);
  if (!m_displayOptionsNamespace.isEmpty())
    writeFragment(attributes, DisplayOptionsAttribute{m_displayOptionsNamespace, m_hidden, m_hideInstances});
  for (const OdDgProcessedXmlItem& kept : m_extraCustomAttributes)
    attributes.insertAt(kept, -1);
  // No block at all is written when no attribute qualified.
  if (attributes.size())
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);

  for (OdDgItemTypePropertyPtr& p : m_properties)
  {
    OdDgProcessedXmlItemList child;
    // The property is handed the schema name, class name and entry id at this moment, so a rename
    // or a new id made since it was added reaches its output.
    p->writeXml(child, schemaName, m_name, m_entryId);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(child), -1);
  }
  for (const OdDgProcessedXmlItem& kept : m_extraItems)
    element.insertAt(kept, -1);
  m_modified = false;
}

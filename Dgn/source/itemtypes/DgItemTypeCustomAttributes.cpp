/*
 * Turns custom-attribute fragments held in processed XML lists into plain records and back.
 * Reading goes through textOf, flagOf and numberOf, which look a value up by name and fall back to
 * a given default, so a fragment with missing values still fills its record. Writing starts with
 * startFragment, adds the values and ends with finish, which appends the element to the list the
 * caller hands in. The writeFragment overloads do not test the namespace, so the owner must skip a
 * record whose namespace is empty. Further helpers write and read items in a binary image, pack
 * and unpack component IDs, and map units kinds to Standard numbers.
 */
#include "itemtypes/DgItemTypeCustomAttributes.h"

#include <cstdlib>

#include "OdError.h"
#include "ec/DgECForms.h"
#include "storage/DgFiler.h"

namespace OdDgItemTypeXml
{
// A const at namespace scope has internal linkage by default; the extern declarations in the
// header are what let other sources link to these four, so the header must stay included here.
const wchar_t* const kEditorNamespace = L"EditorCustomAttributes.01.03";
const wchar_t* const kStandardNamespace = L"Bentley_Standard_CustomAttributes.01.13";
const wchar_t* const kUnitsNamespace = L"Unit_Attributes.01.00";
const wchar_t* const kDgnNamespace = L"DgnCustomAttributes.01.00";

namespace
{
const wchar_t* const kXmlns = L"xmlns";
const wchar_t* const kTrue = L"True";
const wchar_t* const kFalse = L"False";
// A moniker that names no image, so hosts draw none rather than a default.
const wchar_t* const kNoImage = L"ECLiteralImage://CircumventImageLookupBySpecifyingNonExistentImageName";

// Fragment values use the capitalised words, the same constants flagOf matches against. Property
// attributes use lower-case true and false instead and do not come through here.
OdString flagText(bool flag)
{
  return flag ? OdString(kTrue) : OdString(kFalse);
}

// Taking 64 bits lets signed and unsigned 32-bit fields share this: an unsigned priority of
// 4294967295 prints as that number and not as -1.
OdString signedText(OdInt64 value)
{
  OdString text;
  text.format(L"%lld", static_cast<long long>(value));
  return text;
}

// A fragment element: its name, then its xmlns, then its values.
OdDgProcessedXmlItemList startFragment(const OdString& elementName, const OdString& namespaceText)
{
  OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed(elementName);
  // Position -1 appends, so the xmlns goes in before the values that the caller adds afterwards.
  element.insertAt(OdDgProcessedXmlItem::constructText(kXmlns, namespaceText), -1);
  return element;
}

void finish(OdDgProcessedXmlItemList& attributes, const OdDgProcessedXmlItemList& element)
{
  attributes.insertAt(OdDgProcessedXmlItem::constructComplex(element), -1);
}

// The children of `element` named `name`, in order: each taken from a
// working copy so that a repeated name yields the next one.
OdArray<OdDgProcessedXmlItemList> childrenNamed(const OdDgProcessedXmlItemList& element, const OdString& name)
{
  OdArray<OdDgProcessedXmlItemList> found;
  // takeItem removes what it finds. The copy leaves the caller's element whole, and the removal is
  // what moves the loop on and ends it.
  OdDgProcessedXmlItemList work(element);
  OdDgProcessedXmlItem item;
  while (takeItem(work, name, item))
    found.push_back(item.childList());
  return found;
}

// A text item of that name counts as not found, just like a missing one. Both give an empty list,
// so a caller may loop over the result without looking at the flag.
OdDgProcessedXmlItemList childNamed(const OdDgProcessedXmlItemList& element, const OdString& name, bool& found)
{
  OdDgProcessedXmlItem item;
  found = element.getItem(name, item) && item.isComplex();
  return found ? item.childList() : OdDgProcessedXmlItemList();
}
} // namespace

namespace
{
// The item form that the EC definitions carry as well.
void writeItem(OdDgFiler* filer, const OdDgProcessedXmlItem& item) { OdDgECForms::writeXmlItem(*filer, item); }

// Every item takes at least four bytes, so a count past a quarter of what
// is left cannot be honest.
OdUInt32 readCount(OdDgFiler* filer)
{
  // The cast turns a negative count into a huge one (-1 becomes 4294967295), so the single upper
  // limit below refuses it too.
  const OdUInt32 count = static_cast<OdUInt32>(filer->readInt32());
  // Both operands are unsigned: without the comparison, a position past the end would wrap to an
  // enormous remainder and let a bad count through.
  const OdUInt64 left = filer->length() > filer->tell() ? filer->length() - filer->tell() : 0;
  // With 40 bytes left a count of 10 passes and 11 throws. The four bytes are the least an item's
  // name terminator and its 16-bit complex flag take up.
  if (count > left / 4)
    throw OdError(eInvalidInput);
  return count;
}

OdDgProcessedXmlItem readItem(OdDgFiler* filer, int) { return OdDgECForms::readXmlItem(*filer); }
} // namespace

void writeString(OdDgFiler* filer, const OdString& text)
{
  filer->writeWideString(text);
  // readString passes no length, so this zero is what ends the text; without it the reader would
  // run on into the next field.
  filer->writeInt16(0);
}

OdString readString(OdDgFiler* filer)
{
  return filer->readWideString(-1);
}

// The count goes first because readItems checks it against the remaining bytes before it reads an
// item. The two must change together.
void writeItems(OdDgFiler* filer, const OdArray<OdDgProcessedXmlItem>& items)
{
  filer->writeInt32(static_cast<OdInt32>(items.size()));
  for (const OdDgProcessedXmlItem& item : items)
    writeItem(filer, item);
}

void readItems(OdDgFiler* filer, OdArray<OdDgProcessedXmlItem>& items)
{
  // The old items go before anything is read, so when a bad count throws the list is left empty,
  // and when a later item throws it holds the items read before it.
  items.clear();
  const OdUInt32 count = readCount(filer);
  for (OdUInt32 i = 0; i < count; ++i)
    items.push_back(readItem(filer, 0));
}

bool takeItem(OdDgProcessedXmlItemList& list, const OdString& name, OdDgProcessedXmlItem& item)
{
  // Although the call is named as a setter, it copies the found item out into the argument; the
  // final true makes it remove the item from the list as well.
  return list.setValueByName(name, item, true);
}

// On false the output list is left as the caller had it, whether the item was missing or was only
// text.
bool takeCustomAttributes(OdDgProcessedXmlItemList& rest, OdDgProcessedXmlItemList& attributes)
{
  OdDgProcessedXmlItem item;
  if (!takeItem(rest, L"ECCustomAttributes", item))
    return false;
  if (item.isComplex())
  {
    attributes = item.childList();
    return true;
  }
  // A text item was already taken out by the look-up, so it is put back to be kept with the rest.
  // It returns at the end of the list, not at its old place.
  rest.insertAt(item, -1);
  return false;
}

// Takes the known attributes out of the list, so that what remains afterwards is what this reader
// did not recognise and the owner can keep.
void takePropertyAttributes(OdDgProcessedXmlItemList& rest, PropertyAttributes& a)
{
  OdDgProcessedXmlItem item;
  // One item serves every look-up and is returned by reference, so its value must be read before
  // the next call overwrites it.
  auto take = [&](const wchar_t* name, const wchar_t* defaultText) -> OdDgProcessedXmlItem& {
    return OdDgProcessedXmlItemList::addTextItem(item, rest, name, defaultText, true);
  };
  a.name = take(L"propertyName", L"").getText();
  a.typeName = take(L"typeName", L"").getText();
  a.description = take(L"description", L"").getText();
  a.displayLabel = take(L"displayLabel", L"").getText();
  a.readOnly = take(L"readOnly", L"false").matchText(L"true", L"false", false);
  // The default is the value the caller put in the record beforehand. If that was true and the
  // attribute is missing, the result stays true; the other fields ignore what the record held.
  a.isStruct = take(L"isStruct", a.isStruct ? L"true" : L"false").matchText(L"true", L"false", false);
}

void writePropertyAttributes(OdDgProcessedXmlItemList& element, const PropertyAttributes& a, bool isArray)
{
  // Being an array wins over being a struct: an array of structs is named ECArrayProperty, and
  // only the isStruct attribute below tells it from an array of plain values.
  element.setName(isArray ? L"ECArrayProperty" : a.isStruct ? L"ECStructProperty" : L"ECProperty");
  auto set = [&](const wchar_t* name, const OdString& text) {
    element.setItem(OdDgProcessedXmlItem::constructText(name, text));
  };
  auto flag = [](bool value) { return value ? OdString(L"true") : OdString(L"false"); };
  set(L"description", a.description);
  set(L"typeName", a.typeName);
  set(L"readOnly", flag(a.readOnly));
  if (isArray && a.isStruct)
    set(L"isStruct", flag(true));
  set(L"propertyName", a.name);
  // An empty label is left out altogether, whereas an empty description or type name is still
  // written as an empty attribute.
  if (!a.displayLabel.isEmpty())
    set(L"displayLabel", a.displayLabel);
}

OdString textOf(const OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText)
{
  OdDgProcessedXmlItem item;
  // The local item holds the default when the name is missing, so the const list does not gain an
  // entry from being read.
  return OdDgProcessedXmlItemList::getItemOrDefault(item, list, name, defaultText).getText();
}

// The default is given as text and goes through the same match as a value from the file, so kTrue
// here means that a missing flag reads as true.
bool flagOf(const OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText)
{
  OdDgProcessedXmlItem item;
  return OdDgProcessedXmlItemList::getItemOrDefault(item, list, name, defaultText).matchText(kTrue, kFalse, false);
}

// The result is 64 bits wide; the readers that store it in 32-bit fields narrow it themselves.
OdInt64 numberOf(const OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText)
{
  OdDgProcessedXmlItem item;
  return OdDgProcessedXmlItemList::getItemOrDefault(item, list, name, defaultText).getInt64();
}

void readFragment(const OdDgProcessedXmlItemList& element, ArrayBehaviorAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  // A missing flag inside a fragment reads as true, while a record that was not filled keeps its
  // false. The two defaults differ on purpose of meaning: one is for a missing value, the other
  // for a missing fragment.
  record.oneElementAsArray = flagOf(element, L"OneElementAsArray", kTrue);
  record.showEmpty = flagOf(element, L"ShowEmpty", kTrue);
  record.supportsAddAndRemove = flagOf(element, L"SupportsAddAndRemove", kTrue);
}

void readFragment(const OdDgProcessedXmlItemList& element, CategoryAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  record.name = textOf(element, L"Name");
  record.displayLabel = textOf(element, L"DisplayLabel");
  // A fragment without a Priority gets 100000, not the 0 of a fresh record.
  record.priority = static_cast<OdInt32>(numberOf(element, L"Priority", L"100000"));
  record.expand = flagOf(element, L"Expand", kTrue);
}

void readFragment(const OdDgProcessedXmlItemList& element, StandardValuesAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  // The default has to stay false, because the writer leaves this value out when it is false.
  record.mustBeFromList = flagOf(element, L"MustBeFromList", kFalse);
  // Cleared before the search, so that a reused record does not keep old entries when the fragment
  // has no ValueMap.
  record.entries.clear();
  bool found = false;
  // Two levels share one name: an outer ValueMap holds one inner ValueMap for each entry. A list
  // of Red = 1 and Blue = 2 is one outer element with two inner ones.
  const OdDgProcessedXmlItemList outer = childNamed(element, L"ValueMap", found);
  if (!found)
    return;
  for (const OdDgProcessedXmlItemList& map : childrenNamed(outer, L"ValueMap"))
  {
    ValueMapEntry entry;
    entry.displayString = textOf(map, L"DisplayString");
    entry.value = static_cast<OdInt32>(numberOf(map, L"Value", L"0"));
    record.entries.push_back(entry);
  }
}

void readFragment(const OdDgProcessedXmlItemList& element, PropertyPriorityAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  // Read through 64 bits, so the upper half of the unsigned range survives: 4294967295 is stored
  // and written back as the same number.
  record.priority = static_cast<OdUInt32>(numberOf(element, L"Priority", L"0"));
}

void readFragment(const OdDgProcessedXmlItemList& element, CalculatedSpecAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  record.ecExpression = textOf(element, L"ECExpression");
  record.isDefaultValueOnly = flagOf(element, L"IsDefaultValueOnly", kTrue);
  record.enforceUnits = flagOf(element, L"EnforceUnits", kTrue);
}

void readFragment(const OdDgProcessedXmlItemList& element, UnitSpecAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  record.unitName = textOf(element, L"UnitName");
}

void readFragment(const OdDgProcessedXmlItemList& element, ExtendTypeAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  // A missing Standard reads as 0, which unitsKindFromStandard passes on as kind 0, for which
  // writeUnits writes nothing.
  record.standard = static_cast<OdInt32>(numberOf(element, L"Standard", L"0"));
}

void readFragment(const OdDgProcessedXmlItemList& element, UpgradedTagDefAttribute& record)
{
  // An empty namespace would mark the fragment as absent, so one that came without an xmlns is
  // given the standard text and is still known to exist. The image, tag set and reference readers
  // do likewise.
  record.namespaceText = textOf(element, kXmlns, kDgnNamespace);
  record.id = static_cast<OdInt32>(numberOf(element, L"ID", L"0"));
}

void readFragment(const OdDgProcessedXmlItemList& element, CustomImageAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns, kStandardNamespace);
  // A missing moniker is filled with the no-image text, so the writer then puts all three monikers
  // out explicitly.
  record.monikerDefault = textOf(element, L"Moniker_Default", kNoImage);
  record.monikerExpanded = textOf(element, L"Moniker_Expanded", kNoImage);
  record.monikerCollapsed = textOf(element, L"Moniker_Collapsed", kNoImage);
}

void readFragment(const OdDgProcessedXmlItemList& element, UpgradedTagSetAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns, kDgnNamespace);
  record.setName = textOf(element, L"SetName");
}

void readFragment(const OdDgProcessedXmlItemList& element, ReferencePropertiesAttribute& record,
                  const OdString& listName)
{
  record.namespaceText = textOf(element, kXmlns, kStandardNamespace);
  record.names.clear();
  bool found = false;
  // The found flag is not needed: without the list element an empty list comes back and the loop
  // adds no names.
  const OdDgProcessedXmlItemList names = childNamed(element, listName, found);
  for (const OdDgProcessedXmlItemList& name : childrenNamed(names, L"string"))
    record.names.push_back(name.getSecondText());
}

void readFragment(const OdDgProcessedXmlItemList& element, DisplayOptionsAttribute& record)
{
  record.namespaceText = textOf(element, kXmlns);
  record.hidden = flagOf(element, L"Hidden", kFalse);
  record.hideInstances = flagOf(element, L"HideInstances", kTrue);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const ArrayBehaviorAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"ArrayBehaviorAttributes", record.namespaceText);
  e.appendComplexItem(L"OneElementAsArray", flagText(record.oneElementAsArray));
  e.appendComplexItem(L"ShowEmpty", flagText(record.showEmpty));
  e.appendComplexItem(L"SupportsAddAndRemove", flagText(record.supportsAddAndRemove));
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const CategoryAttribute& record, const OdString& name)
{
  OdDgProcessedXmlItemList e = startFragment(L"Category", record.namespaceText);
  // The name comes from the argument; the one read into the record is not written.
  e.appendComplexItem(L"Name", name);
  e.appendComplexItem(L"DisplayLabel", record.displayLabel);
  e.appendComplexItem(L"Priority", signedText(record.priority));
  e.appendComplexItem(L"Expand", flagText(record.expand));
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const StandardValuesAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"StandardValues", record.namespaceText);
  // A list that is not binding is the files' default and is left out.
  if (record.mustBeFromList)
    e.appendComplexItem(L"MustBeFromList", kTrue);
  // The outer element is written even when there are no entries, so an empty list still has its
  // ValueMap.
  OdDgProcessedXmlItemList outer = OdDgProcessedXmlItemList::constructNamed(L"ValueMap");
  for (const ValueMapEntry& entry : record.entries)
  {
    OdDgProcessedXmlItemList map = OdDgProcessedXmlItemList::constructNamed(L"ValueMap");
    map.appendComplexItem(L"DisplayString", entry.displayString);
    map.appendComplexItem(L"Value", signedText(entry.value));
    outer.insertAt(OdDgProcessedXmlItem::constructComplex(map), -1);
  }
  e.insertAt(OdDgProcessedXmlItem::constructComplex(outer), -1);
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const PropertyPriorityAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"PropertyPriority", record.namespaceText);
  e.appendComplexItem(L"Priority", signedText(record.priority));
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const CalculatedSpecAttribute& record,
                   const OdString& expression)
{
  OdDgProcessedXmlItemList e = startFragment(L"CalculatedECPropertySpecification", record.namespaceText);
  // As with the category's name, the text comes from the owner and the record's own expression is
  // not written.
  e.appendComplexItem(L"ECExpression", expression);
  e.appendComplexItem(L"IsDefaultValueOnly", flagText(record.isDefaultValueOnly));
  e.appendComplexItem(L"EnforceUnits", flagText(record.enforceUnits));
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const UpgradedTagDefAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"UpgradedTagDefAttributes", record.namespaceText);
  e.appendComplexItem(L"ID", signedText(record.id));
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const CustomImageAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"CustomImageSpecification", record.namespaceText);
  e.appendComplexItem(L"Moniker_Default", record.monikerDefault);
  e.appendComplexItem(L"Moniker_Expanded", record.monikerExpanded);
  e.appendComplexItem(L"Moniker_Collapsed", record.monikerCollapsed);
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const UpgradedTagSetAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"UpgradedTagSetAttributes", record.namespaceText);
  e.appendComplexItem(L"SetName", record.setName);
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const ReferencePropertiesAttribute& record,
                   const OdString& elementName, const OdString& listName)
{
  OdDgProcessedXmlItemList e = startFragment(elementName, record.namespaceText);
  // The list name must be the one the matching reader passes to readFragment; under another name
  // the list would read back empty.
  OdDgProcessedXmlItemList names = OdDgProcessedXmlItemList::constructNamed(listName);
  for (const OdString& name : record.names)
    names.appendComplexItem(L"string", name);
  e.insertAt(OdDgProcessedXmlItem::constructComplex(names), -1);
  finish(attributes, e);
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const DisplayOptionsAttribute& record)
{
  OdDgProcessedXmlItemList e = startFragment(L"DisplayOptions", record.namespaceText);
  e.appendComplexItem(L"Hidden", flagText(record.hidden));
  e.appendComplexItem(L"HideInstances", flagText(record.hideInstances));
  finish(attributes, e);
}

OdDgECSchemaReference readSchemaReference(const OdDgProcessedXmlItemList& element)
{
  // A reference without a version is taken as version 01.00; a missing name or prefix stays empty.
  return OdDgECSchemaReference(textOf(element, L"name"), textOf(element, L"version", L"01.00"),
                               textOf(element, L"prefix"));
}

void writeSchemaReference(OdDgProcessedXmlItemList& schema, const OdDgECSchemaReference& reference)
{
  // Built without startFragment because a reference carries no xmlns. Its three values are
  // attributes made by constructText, and finish appends the element to the schema itself instead
  // of to a custom-attribute list.
  OdDgProcessedXmlItemList e = OdDgProcessedXmlItemList::constructNamed(L"ECSchemaReference");
  e.insertAt(OdDgProcessedXmlItem::constructText(L"name", reference.getSchemaName()), -1);
  e.insertAt(OdDgProcessedXmlItem::constructText(L"version", reference.getVersion()), -1);
  e.insertAt(OdDgProcessedXmlItem::constructText(L"prefix", reference.getPrefix()), -1);
  finish(schema, e);
}

OdString readMarker(const OdDgProcessedXmlItemList& element)
{
  return textOf(element, kXmlns);
}

void writeMarker(OdDgProcessedXmlItemList& attributes, const OdString& elementName, const OdString& namespaceText)
{
  finish(attributes, startFragment(elementName, namespaceText));
}

OdUInt32 componentPropertyEntryId(OdInt64 id)
{
  // 3145733 is 3 * 1048576 + 5, so the shift gives 3. The cast comes first so that an ID stored as
  // a negative number unpacks correctly: -2146435072 becomes 2148532224, which gives 2049.
  return static_cast<OdUInt32>(id) >> 20;
}

OdUInt32 componentPropertyId(OdUInt32 propertyEntryId, OdUInt32 itemTypeEntryId)
{
  // The factor is 2 to the power 20, the inverse of the shift above: entry 2 in item type 5 gives
  // 2097157. The item type's id must stay below 1048576, or it would spill into the property's
  // part, and the property's id below 4096, or its upper bits would be lost.
  return propertyEntryId * 1048576u + itemTypeEntryId;
}

void writeComponent(OdDgProcessedXmlItemList& attributes, const OdString& namespaceText, const OdString& idText)
{
  OdDgProcessedXmlItemList e = startFragment(L"ItemTypeLibraryComponentAttributes", namespaceText);
  e.appendComplexItem(L"ID", idText);
  finish(attributes, e);
}

OdInt32 standardFromUnitsKind(OdInt32 kind, bool isPoint)
{
  switch (kind)
  {
  case 2:
    // Kind 2 is the only one where being a point matters: 7 for a point, 8 for a single value.
    return isPoint ? 7 : 8;
  case 3:
    return 9;
  case 4:
    return 10;
  case 5:
    return 11;
  default:
    return 8;
  }
}

OdInt32 unitsKindFromStandard(OdInt32 standard)
{
  switch (standard)
  {
  case 7:
  case 8:
    // Both numbers fold into kind 2, so the point distinction is lost here; a caller that writes
    // the units again must supply it through isPoint.
    return 2;
  case 9:
    return 3;
  case 10:
    return 4;
  case 11:
    return 5;
  default:
    return standard;
  }
}

// Appends one fragment at most. The unit name and its namespace matter only for kind 1, isPoint
// and the extend namespace only for the kinds after it.
void writeUnits(OdDgProcessedXmlItemList& attributes, OdInt32 kind, const OdString& unitName, bool isPoint,
                const OdString& unitsNamespace, const OdString& extendNamespace)
{
  if (kind == 0)
    return;
  if (kind == 1)
  {
    OdDgProcessedXmlItemList e = startFragment(L"UnitSpecification",
                                                   unitsNamespace.isEmpty() ? OdString(kUnitsNamespace) : unitsNamespace);
    e.appendComplexItem(L"UnitName", unitName);
    finish(attributes, e);
    return;
  }
  // Working units of a single value are a member's extended type; a point
  // and the area, volume and angle kinds name the type itself.
  const OdString name = kind == 2 && !isPoint ? L"MemberExtendedType" : L"ExtendType";
  OdDgProcessedXmlItemList e =
    startFragment(name, extendNamespace.isEmpty() ? OdString(kEditorNamespace) : extendNamespace);
  // Element name and number go together: kind 2 gives MemberExtendedType with 8 for a single value
  // but ExtendType with 7 for a point, and kind 4 gives ExtendType with 10.
  e.appendComplexItem(L"Standard", signedText(standardFromUnitsKind(kind, isPoint)));
  finish(attributes, e);
}
} // namespace OdDgItemTypeXml

// The custom-attribute fragments that item types, their properties and
// libraries understand inside an "ECCustomAttributes" element. Each record
// starts with the fragment's xmlns text; an empty namespace means the owner
// has no such fragment and writes none. Owners keep every fragment they do
// not understand and write it back unchanged.
#pragma once

#include "OdArray.h"
#include "OdString.h"
#include "ec/DgECForms.h"
#include "ec/DgECReferences.h"
#include "xml/DgProcessedXml.h"

class OdDgFiler;

namespace OdDgItemTypeXml
{
struct ArrayBehaviorAttribute
{
  OdString namespaceText;
  bool oneElementAsArray = false;
  bool showEmpty = false;
  bool supportsAddAndRemove = false;
};

struct CategoryAttribute
{
  OdString namespaceText;
  OdString name;
  OdString displayLabel;
  OdInt32 priority = 0;
  bool expand = false;
};

struct ValueMapEntry
{
  OdString displayString;
  OdInt32 value = 0;
};

struct StandardValuesAttribute
{
  OdString namespaceText;
  bool mustBeFromList = false;
  OdArray<ValueMapEntry> entries;
};

struct PropertyPriorityAttribute
{
  OdString namespaceText;
  OdUInt32 priority = 0;
};

struct CalculatedSpecAttribute
{
  OdString namespaceText;
  OdString ecExpression;
  bool isDefaultValueOnly = false;
  bool enforceUnits = false;
};

struct UnitSpecAttribute
{
  OdString namespaceText;
  OdString unitName;
};

struct ExtendTypeAttribute
{
  OdString namespaceText;
  OdInt32 standard = 0;
};

struct UpgradedTagDefAttribute
{
  OdString namespaceText;
  OdInt32 id = 0;
};

struct CustomImageAttribute
{
  OdString namespaceText;
  OdString monikerDefault;
  OdString monikerExpanded;
  OdString monikerCollapsed;
};

struct UpgradedTagSetAttribute
{
  OdString namespaceText;
  OdString setName;
};

struct ReferencePropertiesAttribute
{
  OdString namespaceText;
  OdArray<OdString> names;
};

struct DisplayOptionsAttribute
{
  OdString namespaceText;
  bool hidden = false;
  bool hideInstances = true;
};

// The fragment's xmlns texts that setters put in place.
extern const wchar_t* const kEditorNamespace;    // "EditorCustomAttributes.01.03"
extern const wchar_t* const kStandardNamespace;  // "Bentley_Standard_CustomAttributes.01.13"
extern const wchar_t* const kUnitsNamespace;     // "Unit_Attributes.01.00"
extern const wchar_t* const kDgnNamespace;       // "DgnCustomAttributes.01.00"

// The first item of `name` in `list` (attribute or child alike) read as a
// value; a missing item gives the default. Flags take the file's "True"
// ignoring case; numbers read base 10, nothing readable giving 0.
OdString textOf(const OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText = OdString());
bool flagOf(const OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText);
OdInt64 numberOf(const OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText);

// Readers take the fragment element; writers append the fragment to the
// owner's ECCustomAttributes list.
void readFragment(const OdDgProcessedXmlItemList& element, ArrayBehaviorAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, CategoryAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, StandardValuesAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, PropertyPriorityAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, CalculatedSpecAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, UnitSpecAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, ExtendTypeAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, UpgradedTagDefAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, CustomImageAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, UpgradedTagSetAttribute& record);
void readFragment(const OdDgProcessedXmlItemList& element, ReferencePropertiesAttribute& record,
                  const OdString& listName);
void readFragment(const OdDgProcessedXmlItemList& element, DisplayOptionsAttribute& record);

// The item type's fragments, each read into a fresh record.
inline ReferencePropertiesAttribute readClassReferenceProperties(const OdDgProcessedXmlItemList& element)
{
  ReferencePropertiesAttribute record;
  readFragment(element, record, OdString(L"PropertiesThatReferenceAClass"));
  return record;
}
inline ReferencePropertiesAttribute readPropertyReferenceProperties(const OdDgProcessedXmlItemList& element)
{
  ReferencePropertiesAttribute record;
  readFragment(element, record, OdString(L"PropertiesThatReferenceAProperty"));
  return record;
}
inline CustomImageAttribute readCustomImageSpecification(const OdDgProcessedXmlItemList& element)
{
  CustomImageAttribute record;
  readFragment(element, record);
  return record;
}
inline UpgradedTagSetAttribute readUpgradedTagSet(const OdDgProcessedXmlItemList& element)
{
  UpgradedTagSetAttribute record;
  readFragment(element, record);
  return record;
}

void writeFragment(OdDgProcessedXmlItemList& attributes, const ArrayBehaviorAttribute& record);
// The Category's Name is given by the owner (a property writes its
// library's schema name, ":" and its item type's class name).
void writeFragment(OdDgProcessedXmlItemList& attributes, const CategoryAttribute& record, const OdString& name);
void writeFragment(OdDgProcessedXmlItemList& attributes, const StandardValuesAttribute& record);
void writeFragment(OdDgProcessedXmlItemList& attributes, const PropertyPriorityAttribute& record);
// The expression is given by the owner (a property's default value text).
void writeFragment(OdDgProcessedXmlItemList& attributes, const CalculatedSpecAttribute& record,
                   const OdString& expression);
void writeFragment(OdDgProcessedXmlItemList& attributes, const UpgradedTagDefAttribute& record);
void writeFragment(OdDgProcessedXmlItemList& attributes, const CustomImageAttribute& record);
void writeFragment(OdDgProcessedXmlItemList& attributes, const UpgradedTagSetAttribute& record);
void writeFragment(OdDgProcessedXmlItemList& attributes, const ReferencePropertiesAttribute& record,
                   const OdString& elementName, const OdString& listName);
void writeFragment(OdDgProcessedXmlItemList& attributes, const DisplayOptionsAttribute& record);

// "Localizable", "AlwaysExpand", "ClassLabelIsInstanceLabel",
// "ItemIdentifiesHost": nothing but the namespace.
OdString readMarker(const OdDgProcessedXmlItemList& element);
void writeMarker(OdDgProcessedXmlItemList& attributes, const OdString& elementName, const OdString& namespaceText);

// "ItemTypeLibraryComponentAttributes": a property's ID packs its own entry
// id above the item type's (20 bits); an item type's ID is its entry id.
OdUInt32 componentPropertyEntryId(OdInt64 id);
OdUInt32 componentPropertyId(OdUInt32 propertyEntryId, OdUInt32 itemTypeEntryId);
void writeComponent(OdDgProcessedXmlItemList& attributes, const OdString& namespaceText, const OdString& idText);

// Units kinds: 0 none, 1 a named unit, 2 to 5 the four working-unit texts;
// other kinds read from a file are kept as they are.
OdInt32 standardFromUnitsKind(OdInt32 kind, bool isPoint);
OdInt32 unitsKindFromStandard(OdInt32 standard);
// Appends the units fragment the kind calls for (none for kind 0), under
// the namespace the owner read (the standard ones when it read none).
void writeUnits(OdDgProcessedXmlItemList& attributes, OdInt32 kind, const OdString& unitName, bool isPoint,
                const OdString& unitsNamespace, const OdString& extendNamespace);

// The attributes every property element carries, read and written as an
// EC schema's properties are (ec/DgECForms.h), in the order of a library.
using OdDgECForms::PropertyAttributes;
using OdDgECForms::takePropertyAttributes;
void writePropertyAttributes(OdDgProcessedXmlItemList& element, const PropertyAttributes& attributes, bool isArray);

// Items kept as read and open to the caller. A position past the end reads
// as an empty item and changes nothing; the setters say whether they
// changed something.
class KeptItems
{
public:
  unsigned size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  OdDgProcessedXmlItem at(unsigned index) const
  {
    return index < m_items.size() ? m_items[index] : OdDgProcessedXmlItem();
  }
  bool set(unsigned index, const OdDgProcessedXmlItem& item)
  {
    if (index >= m_items.size())
      return false;
    m_items[index] = item;
    return true;
  }
  bool add(const OdDgProcessedXmlItem& item)
  {
    m_items.push_back(item);
    return true;
  }
  bool remove(unsigned index)
  {
    if (index >= m_items.size())
      return false;
    m_items.removeAt(index);
    return true;
  }
  void clear() { m_items.clear(); }
  // Appends every item to `list`, in order.
  void appendTo(OdDgProcessedXmlItemList& list) const
  {
    for (const OdDgProcessedXmlItem& item : m_items)
      list.insertAt(item, -1);
  }
  OdArray<OdDgProcessedXmlItem>& items() { return m_items; }
  const OdArray<OdDgProcessedXmlItem>& items() const { return m_items; }

private:
  OdArray<OdDgProcessedXmlItem> m_items;
};

// The five accessors a class or property offers on one of its kept lists
// (`Kind` CustomAttribute or ExtraItem): a change marks the holder's
// `m_modified` but does not open its owner for write.
#define DG_KEPT_ITEM_ACCESSORS(Kind, list)                                                                 \
  unsigned get##Kind##Count() const { return list.size(); }                                               \
  OdDgProcessedXmlItem get##Kind(unsigned index) const { return list.at(index); }                         \
  void set##Kind(unsigned index, const OdDgProcessedXmlItem& item) { m_modified |= list.set(index, item); } \
  void add##Kind(const OdDgProcessedXmlItem& item) { m_modified |= list.add(item); }                      \
  void remove##Kind(unsigned index) { m_modified |= list.remove(index); }

// The in-memory image of kept items (copies and undo): a string is its
// 16-bit units and a 16-bit zero; an item its name, a 16-bit complex flag,
// then for an element its name, a 16-bit text flag, the text when there is
// one, a 32-bit child count and the children, else its text. Reading
// refuses (OdError eInvalidInput) counts the image cannot hold and nesting
// past what a document may have.
void writeString(OdDgFiler* filer, const OdString& text);
OdString readString(OdDgFiler* filer);
void writeItems(OdDgFiler* filer, const OdArray<OdDgProcessedXmlItem>& items);
void readItems(OdDgFiler* filer, OdArray<OdDgProcessedXmlItem>& items);

// Takes the first item of `name` out of `list` (exact name): true when
// there was one.
bool takeItem(OdDgProcessedXmlItemList& list, const OdString& name, OdDgProcessedXmlItem& item);
} // namespace OdDgItemTypeXml

// The small forms that every EC definition reads and writes the same way:
// strings and class names in the in-memory form, flag texts of the XML form,
// attributes taken out of an element, and the element items a definition
// keeps without reading them.
#pragma once

#include <vector>

#include "ec/DgECProperty.h"

// The class of a custom-attribute element when its namespace
// ("Schema.01.00") names one of `references` (the version is not
// compared): the class name encoded, the schema as listed; the empty
// reference otherwise. The custom-attribute reader asks it first.
OdDgECClassReference odDgClassReferenceFromNamespace(const OdString& className, const OdString& namespaceText,
                                                     const OdDgECSchemaReferenceArray& references);
// The same for a namespace its reader has split already: splitNamespace's
// schema name and answer (whether the text held a dot).
OdDgECClassReference odDgClassReferenceFromSchemaName(const OdString& className, const OdString& schemaName,
                                                      bool split, const OdDgECSchemaReferenceArray& references);

namespace OdDgECForms
{
// Characters as 16-bit units followed by a 16-bit zero.
void writeText(OdDgFiler& filer, const OdString& text);
OdString readText(OdDgFiler& filer);
// Class name, schema name, version, prefix.
void writeClassName(OdDgFiler& filer, const OdDgECClassReference& c);
OdDgECClassReference readClassName(OdDgFiler& filer);
void writeSchemaName(OdDgFiler& filer, const OdDgECSchemaReference& s);   // name, version, prefix
OdDgECSchemaReference readSchemaName(OdDgFiler& filer);

// A custom-attribute list: its count, then each instance behind kind 7 (0
// for an empty slot) in the instances' binary form.
void writeCustomAttributes(OdDgFiler& filer, const OdDgECCustomAttributeList& list);
void readCustomAttributes(OdDgFiler& filer, OdDgDatabase* database, OdDgECCustomAttributeList& list);
// A processed-XML item as copies and undo carry it: its name and a 16-bit
// complex flag, then its text, or its list (the list's name, a 16-bit
// second-text flag and that text, the item count and every item). A count
// the stream cannot hold, or nesting deeper than any document reads, is
// refused (OdError(eInvalidInput)).
void writeXmlItem(OdDgFiler& filer, const OdDgProcessedXmlItem& item);
OdDgProcessedXmlItem readXmlItem(OdDgFiler& filer);
void writeXmlList(OdDgFiler& filer, const OdDgProcessedXmlItemList& list);
OdDgProcessedXmlItemList readXmlList(OdDgFiler& filer);
// OdError(eInvalidInput) unless `count` entries of at least `entryBytes`
// each fit in what the filer still holds.
void requireEntries(OdDgFiler& filer, OdUInt64 count, OdUInt64 entryBytes);

// The text of attribute `name`, taken out of `items`; `fallback` when absent.
OdString takeText(OdDgProcessedXmlItemList& items, const OdChar* name, const OdChar* fallback);
// The text takeText would take, left where it is: a reader judging an
// element before it takes the element apart.
OdString peekText(const OdDgProcessedXmlItemList& items, const OdChar* name, const OdChar* fallback);
// "true" is true, "false" and empty false, any other text true only when it
// is "true" in other letter cases.
bool readFlag(const OdString& text);
// readFlag of the text of attribute `name`, taken out of `items`;
// `fallback` when absent.
bool takeFlag(OdDgProcessedXmlItemList& items, const OdChar* name, bool fallback);
// Takes the first element child named `name` out of `items` into `out` (its
// list); false when there is none. Plain items of that name are attributes,
// not the element: they stay in their place.
bool takeElement(OdDgProcessedXmlItemList& items, const OdChar* name, OdDgProcessedXmlItemList& out);
void appendAttribute(OdDgProcessedXmlItemList& element, const OdChar* name, const OdString& text);
// A custom attribute's namespace "Schema.01.00": schema names hold no dot,
// versions do. False, the whole text the name and no version, without one.
bool splitNamespace(const OdString& text, OdString& schemaName, OdString& version);

// The attributes every property element carries, in EC schemas and item
// type libraries alike; name and texts are kept as written.
struct PropertyAttributes
{
  OdString name;
  OdString typeName;
  OdString description;
  OdString displayLabel;
  bool readOnly = false;
  bool isStruct = false;
};
// Takes them out of the element's items, each empty when absent, the flags
// read by readFlag ("readOnly" false when absent, "isStruct" as
// `attributes.isStruct` stood).
void takePropertyAttributes(OdDgProcessedXmlItemList& items, PropertyAttributes& attributes);
// The name takePropertyAttributes gives, with the element left as it is: a
// class moves in only the property elements it will take.
OdString propertyNameInXml(const OdDgProcessedXmlItemList& items);
// The two documents write them in orders of their own: a schema leaves out
// an empty description and puts the label second, a library writes the
// description always and the label last. Both write "isStruct" for an
// array of structs only, the label only when there is one, and name the
// element after its kind.
enum class PropertyAttributeOrder
{
  kSchema,
  kItemTypeLibrary
};
void writePropertyAttributes(OdDgProcessedXmlItemList& element, const PropertyAttributes& attributes, bool isArray,
                             PropertyAttributeOrder order);
// Appends copies of every item of `kept`.
void appendKept(OdDgProcessedXmlItemList& element, const OdDgProcessedXmlItemList& kept);

// A class list's stored form, read back: a count the stream cannot hold,
// or a stream that ends early, is refused (OdError(eInvalidInput)).
void readClassList(OdDgFiler& filer, OdDgECClassReferenceArray& list);
// Edits of a class list; each answers whether anything changed. The list
// holds each (class, schema) pair once, and no entry without a class name.
bool renameSchemaIn(OdDgECClassReferenceArray& list, const OdString& oldSchemaName,
                    const OdDgECSchemaReference& newSchema);
bool renameClassIn(OdDgECClassReferenceArray& list, const OdDgECClassReference& oldClass,
                   const OdDgECClassReference& newClass);
bool removeClassIn(OdDgECClassReferenceArray& list, const OdDgECClassReference& c);
bool removeSchemaIn(OdDgECClassReferenceArray& list, const OdString& schemaName);
// False out of range, as well as for a pair held at another index.
bool setClassAt(OdDgECClassReferenceArray& list, unsigned index, const OdDgECClassReference& c);
bool addClass(OdDgECClassReferenceArray& list, const OdDgECClassReference& c);

// Copies of the entries, in order, for walking a list.
std::vector<OdDgECClassReference> entries(const OdDgECClassReferenceArray& list);

bool sameClass(const OdDgECClassReference& a, const OdDgECClassReference& b);
// How a document names a class: bare in its own schema, else "prefix:name".
OdString classNameInDocument(const OdDgECClassReference& c, const OdString& documentSchemaName);
} // namespace OdDgECForms

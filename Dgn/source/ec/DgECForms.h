// The small forms that every EC definition reads and writes the same way:
// strings and class names in the in-memory form, flag texts of the XML form,
// attributes taken out of an element, and the element items a definition
// keeps without reading them.
#pragma once

#include <vector>

#include "ec/DgECProperty.h"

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
// "true" is true, "false" and empty false, any other text true only when it
// is "true" in other letter cases.
bool readFlag(const OdString& text);
// Takes the first "ECCustomAttributes" child out of `items`; false when none.
bool takeCustomAttributes(OdDgProcessedXmlItemList& items, OdDgProcessedXmlItemList& out);
void appendAttribute(OdDgProcessedXmlItemList& element, const OdChar* name, const OdString& text);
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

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
void writeClassName(OdDgFiler& filer, const OdDgECClassName& c);
OdDgECClassName readClassName(OdDgFiler& filer);
void writeSchemaName(OdDgFiler& filer, const OdDgECSchemaName& s);   // name, version, prefix
OdDgECSchemaName readSchemaName(OdDgFiler& filer);

// A custom-attribute list: its count, then each instance behind kind 7 (0
// for an empty slot) in the form the instance model installed.
void writeCustomAttributes(OdDgFiler& filer, const OdDgECCustomAttributeList& list);
void readCustomAttributes(OdDgFiler& filer, OdDgDatabase* database, OdDgECCustomAttributeList& list);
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

bool sameClass(const OdDgECClassName& a, const OdDgECClassName& b);
// How a document names a class: bare in its own schema, else "prefix:name".
OdString classNameInDocument(const OdDgECClassName& c, const OdString& documentSchemaName);
} // namespace OdDgECForms

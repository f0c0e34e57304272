// Names and look-ups of the named control elements that have no name field
// of their own: the members of the tag definition set table (tag sets, item
// type libraries, XML schema containers, EC schemas), element templates,
// display style records and prototype elements. Each keeps its name where
// its file format puts it (a string linkage, an X-attribute, an XML
// document); these read and change it there, and find an element of a
// name (or index) among the database's elements of its kind.
#pragma once

#include <functional>
#include <vector>

#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgElement.h"

class OdDgDatabase;
class OdDgNonDBROCollection;

// ---------------------------------------------------------------------------
// The tag definition set table.

// The name the table knows a member by: the library name X-attribute
// (0x56D2003D) when there is one, without the item type prefix
// "DgnCustomItemTypes_" when longer than it, else the string linkage of key 1.
OdString odDgTagSetTableEntryName(const OdDgElement& entry);
// The name the table knows a member by whose library name X-attribute holds
// `libraryName` (not empty).
OdString odDgTagSetTableEntryName(const OdString& libraryName);
// A tag set's name is its string linkage of key 1: OdError(eStringTooLong)
// above 32 characters. Item type libraries and schemas keep theirs.
void odDgSetTagDefinitionSetName(OdDgElement& set, const OdString& name);
// Only a tag set proper may take a new name: item type libraries and
// schemas are named in the element schemas that refer to them, and a file
// may hold a library (its library name X-attribute says so) as a tag set.
bool odDgTagSetTableEntryMayBeRenamed(const OdDgElement& entry);
// The first live member of that exact name (OdDgTagDefinitionSetTable::
// getAt); the null id for none, an empty name or another collection.
OdDgElementId odDgTagSetTableGetAt(const OdDgNonDBROCollection* table, const OdString& name);

// A tag set's own fields, after the header and the child count: six 32-bit
// words (the kind code second, the size of the complete data fifth, the
// size of the part this element holds sixth), then that part. False for a
// record too short for the words; the part is cut to what the record has.
struct OdDgTagSetFields
{
  static constexpr OdUInt32 kXmlKind = 0x584D4C66;
  OdUInt32 kind = 0;
  OdUInt32 totalSize = 0;
  OdUInt32 storedSize = 0;
  OdDgByteArray data;
};
bool odDgReadTagSetFields(const OdDgElement& set, OdDgTagSetFields& fields);
// The text of the XML document an XML set holds whole in its element (in
// its plain form or zlib-compressed); false for another kind, a document
// continued in components, or one that cannot be read.
bool odDgTagSetXmlText(const OdDgElement& set, OdString& text);

// ---------------------------------------------------------------------------
// Element templates. The header X-attribute (0x583B/1) holds name, number,
// group code and the parent's handle, of which it keeps 32 bits.

struct OdDgTemplateHeader
{
  OdString name;
  OdUInt32 number = 0;
  bool group = true;                 // a new template is a group
  OdUInt64 parentHandle = 0;
};
// False (and `header` untouched) for an element without a header X-attribute.
bool odDgReadTemplateHeader(const OdDgElement& element, OdDgTemplateHeader& header);
// Replaces the element's header X-attribute. A parent handle above 32 bits
// cannot be stored: OdError(eInvalidInput), nothing changed.
void odDgWriteTemplateHeader(OdDgElement& element, const OdDgTemplateHeader& header);
OdString odDgElementTemplateName(const OdDgElement& element);
// The templates a group holds: the templates of its database that name it
// as their parent, in table order.
std::vector<OdDgElementId> odDgElementTemplateChildren(const OdDgElement& group);
// Makes `child` a child of `group`: its parent handle becomes the group's
// and an unnumbered child the next number among the group's children (at
// least 1). OdError(eWrongObjectType) when `group` is no group or `child`
// no template, eWrongDatabase for a child of another database,
// eInvalidOwnerObject for one owned by another element.
void odDgElementTemplateAddChild(OdDgElement& group, OdDgElement& child);
// Depth first, pre-order: the top-level templates in table order, each
// followed by its descendants. Exact names; the null id for none.
OdDgElementId odDgElementTemplateTableGetAt(OdDgDatabase* db, const OdString& name);

// ---------------------------------------------------------------------------
// Display style records (displaystyles/DgDisplayStyleTable.h): their name,
// the "Name" of the style's document, and the table's look-up and add.
// OdError(eNotThatKindOfClass) for an element that is no display style
// record or table.

OdString odDgDisplayStyleName(const OdDgElement& record);
void odDgSetDisplayStyleName(OdDgElement& record, const OdString& name);
// The first live record of the table of that exact name.
OdDgElementId odDgDisplayStyleTableGetAt(const OdDgElement* table, const OdString& name);
// Files the record in the table (OdDgDisplayStyleTable::add).
void odDgDisplayStyleTableAdd(OdDgElement* table, OdDgElement* record, bool checkNames);
// The table's load and store of its styles (OdDgDisplayStyleTable).
void odDgLoadDisplayStyleRecords(OdDgDatabase& db, OdDgElement& table);
void odDgStoreDisplayStyleRecords(OdDgElement& table);
class OdDgElementTypeTable;

// The refinements of the named controls, each registered for its record
// type (tag set table members, 39, are refined by the item types, in
// itemtypes/DgItemTypeLibraryElements.h): application data (66: element templates, link sets, element id paths,
// print style records) and non-graphic extended elements (107: display
// style and environment map tables, variables, terrain controls,
// prototypes, reference level mask groups).
void odDgRegisterApplicationDataRefinement(OdDgElementTypeTable& table);
void odDgRegisterControlElementRefinement(OdDgElementTypeTable& table);
// Tag set table members (39) are restored with the queue of a partial load
// rather than at once when their chunk is walked; while unloaded, the
// item library is found by the name in its string linkage, and one without
// one is read at once.
void odDgRegisterTagSetLoadRules(std::vector<std::function<void()>>& undo);
// In a partial read, application data of element templates, link sets,
// element id paths and print styles (66), and the non-graphic extended
// elements the file needs (107: environment maps, display styles,
// prototypes, and those whose extended type does not read) are read at once.
void odDgRegisterApplicationDataLoadRules(std::vector<std::function<void()>>& undo);
void odDgRegisterControlElementLoadRules(std::vector<std::function<void()>>& undo);
// ---------------------------------------------------------------------------
// Prototype elements: index and name come from the description schema, the
// first element schema X-attribute (0xECDA0000) of prototype index 0 whose
// marker word is -16; each further one of marker -4 describes a schema.

struct OdDgPrototypeSchemaRef
{
  OdUInt16 id = 0;
  OdString name;
};
OdUInt16 odDgPrototypeIndex(const OdDgElement& prototype);
OdString odDgPrototypeName(const OdDgElement& prototype);
// Rewrites the index of the description. False when there is none.
bool odDgSetPrototypeIndex(OdDgElement& prototype, OdUInt16 index);
std::vector<OdDgPrototypeSchemaRef> odDgPrototypeSchemas(const OdDgElement& prototype);
// The first schema (in ascending id order) of that name; false for none.
bool odDgPrototypeSchemaByName(const OdDgElement& prototype, const OdString& name, OdDgPrototypeSchemaRef& out);
// The schema of that id; false for none.
bool odDgPrototypeSchemaById(const OdDgElement& prototype, OdUInt16 id, OdDgPrototypeSchemaRef& out);
// The schema at a position in ascending id order; false past the end.
bool odDgPrototypeSchemaAt(const OdDgElement& prototype, OdUInt32 position, OdDgPrototypeSchemaRef& out);
// The database's prototype elements by exact name, by index, and the
// lowest index from 1 up that none has.
OdDgElementId odDgPrototypeTableGetAt(OdDgDatabase* db, const OdString& name);
OdDgElementId odDgPrototypeTableGetAtIndex(OdDgDatabase* db, OdUInt16 index);
OdUInt16 odDgPrototypeTableFreeIndex(OdDgDatabase* db);
// The raw data of an element schema X-attribute begins with the
// prototype index and the schema id, 16 bits each.
bool odDgReadElementSchemaReference(const OdDgByteArray& data, OdUInt16& prototypeIndex, OdUInt16& schemaId);

// ---------------------------------------------------------------------------
// Dictionaries: a dictionary is named by its own name, else by what its
// database learnt when it built the tree, else by its string linkage of
// key 1 (where the table form keeps the name).

OdString odDgDictionaryName(const OdDgElement& dictionary);
bool odDgIsRootDictionary(const OdDgElement& dictionary);
// The direct entry of that exact name; the null id for none or an empty name.
OdDgElementId odDgDictionaryGetAt(const OdDgElement& dictionary, const OdString& name);
// Appends a dictionary as an entry; OdError(eNotThatKindOfClass) for
// anything else.
void odDgDictionaryAdd(OdDgElement& dictionary, OdDgElement& entry);

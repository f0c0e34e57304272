// The other forms of EC class instances: the XML items their values are
// read from and written to, the binary form of copies and undo in a DGN
// filer, and the factory rule that binds an instance to a database.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "elements/DgItemTypes.h"
#include "xml/DgProcessedXml.h"

class OdDgFiler;

// What reading values needs of a class definition: each property's
// (encoded) name and the type of its values. A struct property carries
// kClassInstance or kClassInstanceArray.
struct OdDgECPropertyShape
{
  OdString name;
  OdDgECPropertyInstance::ValueType type = OdDgECPropertyInstance::kString;
  // The class of a struct property's instances.
  OdDgECClassReference structClass;
};
struct OdDgECClassShape
{
  std::vector<OdDgECPropertyShape> properties;
  // Exact name; null when the class has no such property.
  const OdDgECPropertyShape* find(const OdString& name) const;
};

// The definition of an instance's class as the database holds it (an EC
// schema's class, an item type); false when there is none. Installed by the
// code that owns the schemas; with none installed values read without.
typedef std::function<bool(OdDgDatabase* db, const OdDgECClassInstance& instance, OdDgECClassShape& out)>
  OdDgECClassShapeLookup;
void odDgSetECClassShapeLookup(const OdDgECClassShapeLookup& lookup);
// The lookup installed now (empty when none): kept by code that installs
// another for a while and puts it back.
OdDgECClassShapeLookup odDgGetECClassShapeLookup();

// The handle of the schema-bearing element that holds a schema of that
// name (compared exactly, as stored); 0 when none. Installed likewise; with
// none installed the database's item type libraries are asked.
typedef std::function<OdUInt64(OdDgDatabase* db, const OdString& schemaName)> OdDgECSchemaElementLookup;
void odDgSetECSchemaElementLookup(const OdDgECSchemaElementLookup& lookup);
OdDgECSchemaElementLookup odDgGetECSchemaElementLookup();
// The schema an element of the database holds (name, version and prefix as
// stored), for the element of a handle; false when the handle names no
// schema-bearing element. Installed by the code that owns those elements.
typedef std::function<bool(OdDgDatabase* db, OdUInt64 handle, OdDgECSchemaReference& out)>
  OdDgECSchemaOfElementLookup;
void odDgSetECSchemaOfElementLookup(const OdDgECSchemaOfElementLookup& lookup);
OdDgECSchemaOfElementLookup odDgGetECSchemaOfElementLookup();
bool odDgFindECSchemaOfElement(OdDgDatabase* db, OdUInt64 handle, OdDgECSchemaReference& out);

// The lookup, and when it finds nothing for a name "DgnCustomItemTypes_X",
// the lookup of "X" (the name a library's schema is stored under). Without
// a database: 0.
OdUInt64 odDgFindECSchemaElement(OdDgDatabase* db, const OdString& schemaName);

// While one lives on this thread, odDgFindECSchemaElement answers each name
// of its database once: reading a document adds, erases and renames no
// schema element, and the custom attributes of a large schema ask for the
// same few schemas thousands of times (a name no element holds costs the
// table a rebuild of its index each time). Scopes nest; each forgets its
// answers when it ends.
class OdDgECSchemaElementLookupScope
{
public:
  explicit OdDgECSchemaElementLookupScope(OdDgDatabase* db);
  ~OdDgECSchemaElementLookupScope();
  OdDgECSchemaElementLookupScope(const OdDgECSchemaElementLookupScope&) = delete;
  OdDgECSchemaElementLookupScope& operator=(const OdDgECSchemaElementLookupScope&) = delete;

private:
  friend OdUInt64 odDgFindECSchemaElement(OdDgDatabase* db, const OdString& schemaName);
  OdDgDatabase* m_database;
  OdDgECSchemaElementLookupScope* m_outer;
  std::vector<std::pair<OdString, OdUInt64>> m_found;
};

// A new instance of the generic class, counted, holding nothing.
OdDgECClassInstancePtr odDgCreateGenericECClassInstance();
// The instance for a class reference under the binding rule: with `bind`
// and no schema element of the schema's name in `db`, a standard class
// gets its own class (bound to no database); otherwise the instance is
// generic, bound to `db`, filed in its registry, and carries the handle of
// the schema element found.
OdDgECClassInstancePtr odDgCreateECClassInstance(const OdString& schemaName, const OdString& prefix,
                                                 const OdString& schemaVersion, const OdString& className,
                                                 OdDgDatabase* db, bool bind);

// The text of a scalar value, as the XML items carry it: "True"/"False",
// signed decimals, doubles as the shortest text that reads back to the same
// number, points "x, y, z", date-times as their tick count, binary values as
// upper-case hex bytes separated by ",".
OdString odDgECValueText(const OdDgECPropertyInstance& value);
// Reads a scalar text into `value` as a value of `type` (a scalar code);
// false, leaving `value` as it was, when the text does not read whole.
// Booleans read "true" in any letter case.
bool odDgReadECValueText(const OdString& text, OdDgECPropertyInstance::ValueType type,
                         OdDgECPropertyInstance& value);
// Appends the items of one value (named after it) to `parent`: a scalar's
// text, or one entry per array element named after the element type. A
// struct value holds one item per nested instance, named after its class
// ("prefix:class" when its schema is not `contextSchema`), holding the
// nested values; null instances and empty values append nothing.
void odDgWriteECValueXml(const OdDgECPropertyInstance& value, OdDgProcessedXmlItemList& parent,
                         const OdString& contextSchema);
// Reads one property item (complex, named after the property) into
// `value`; false when it gives none. `definition` may be null; a struct
// property's instances are made for `db` (bind set) and read with their
// own class's definition. Without a definition, entries named after a
// class are a struct array of that class: a "prefix:Class" name of a
// standard schema's prefix, else of `context` (the reading instance's schema).
bool odDgReadECPropertyItem(const OdDgProcessedXmlItem& item, const OdDgECPropertyShape* definition,
                            OdDgDatabase* db, OdDgECPropertyInstance& value,
                            const OdDgECSchemaReference& context = OdDgECSchemaReference());

// Adapts `instance` to a class definition: its class reference becomes
// `cls` (names encoded), each value named after a property of the
// definition is reset to the empty value of the property's type, and with
// `addMissing` each property without a value gets one, in the definition's
// order. A struct property gets a new instance of its struct class, itself
// set up from that class's definition where `db` gives one (struct classes
// that hold themselves stop at a bounded depth). Other values stay.
void odDgInitECInstanceFromClassDefinition(OdDgECClassInstance& instance, const OdDgECClassReference& cls,
                                           const OdDgECClassShape& definition, OdDgDatabase* db, bool addMissing);

// The custom attributes of an XML element: takes the first item named
// "ECCustomAttributes" out of `items` (a second one stays for the caller to
// keep) and makes one instance per child, its class the child's name, its
// schema and version from the child's "xmlns" ("Schema.01.00"), its prefix
// from `schemas`; each made under the bind rule for `db` and holding the
// child's other items unparsed. A child named "prefix:Class" takes its
// schema from the prefix (a reference in `schemas`, else a standard
// schema) where it has no "xmlns". Children that name no class are not lost:
// with `unread` they are appended there in order.
std::vector<OdDgECClassInstancePtr> odDgReadECCustomAttributes(OdDgProcessedXmlItemList& items,
                                                               const OdDgECSchemaReferenceArray& schemas,
                                                               OdDgDatabase* db,
                                                               OdDgProcessedXmlItemList* unread = nullptr);

// An instance of `cls` under the bind rule for `db` holding `items`
// unparsed; a standard class that refuses them gives way to a generic
// instance, so nothing read is dropped.
OdDgECClassInstancePtr odDgCreateECInstanceHolding(const OdDgProcessedXmlItemList& items,
                                                   const OdDgECClassReference& cls, OdDgDatabase* db);

// For a generic instance: installs `schema` as its schema fields and answers
// the former one. Null and standard instances change nothing and answer
// the empty reference.
OdDgECSchemaReference odDgReplaceECSchemaReference(OdDgECClassInstance* instance,
                                                   const OdDgECSchemaReference& schema);

// The binary form: a 16-bit generic mark (1 generic, 0 standard), the
// class name, schema name, version and prefix (16-bit units and a 16-bit
// 0 each), a 32-bit count and the values. OdError(eInvalidInput) for a form
// that does not read (counts beyond the bytes left, nesting deeper than
// the reader allows); the filer's own error for bytes cut short.
void odDgWriteECInstanceToFiler(const OdDgECClassInstance& instance, OdDgFiler& filer);
OdDgECClassInstancePtr odDgReadECInstanceFromFiler(OdDgFiler& filer, OdDgDatabase* db);
void odDgWriteECValueToFiler(const OdDgECPropertyInstance& value, OdDgFiler& filer);
OdDgECPropertyInstance odDgReadECValueFromFiler(OdDgFiler& filer, OdDgDatabase* db);

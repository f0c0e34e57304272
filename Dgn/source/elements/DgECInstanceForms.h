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

// The definition of an instance's class as the database holds it (the
// class look-up of ec/DgECClassLookupHook.h); false when there is none or
// no look-up is installed, and values then read without one.
bool odDgFindECClassShape(OdDgDatabase* db, const OdDgECClassInstance& instance, OdDgECClassShape& out);
// The schema an element of the database holds (name, version and prefix as
// stored), for the element of a handle; false when the handle names no
// schema-bearing element.
bool odDgFindECSchemaOfElement(OdDgDatabase* db, OdUInt64 handle, OdDgECSchemaReference& out);

// The handle of the schema-bearing element that holds a schema of that
// name (compared exactly, as stored), through the installed schema
// look-up, else through the database's item type libraries; when that finds
// nothing for a name "DgnCustomItemTypes_X", the same for "X" (the name a
// library's schema is stored under). Without a database, or when none: 0.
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
// The same for a class reference (its schema name, prefix, version and
// class name).
inline OdDgECClassInstancePtr odDgCreateECClassInstance(const OdDgECClassReference& cls, OdDgDatabase* db, bool bind)
{
  return odDgCreateECClassInstance(cls.getSchemaName(), cls.getPrefix(), cls.getVersion(), cls.getClassName(), db,
                                   bind);
}

// The text of a scalar value, as the XML items carry it: "True"/"False",
// signed decimals, doubles as the shortest text that reads back to the same
// number, points "x, y, z", date-times as their tick count, binary values as
// upper-case hex bytes separated by ",".
OdString odDgECValueText(const OdDgECPropertyInstance& value);
// Reads a scalar text into `value` as a value of `type` (a scalar code).
// Numbers read their leading decimal number (blanks before it skipped; a
// text without one is 0, a number too large the nearest the type holds);
// a date-time is its tick count so read; a point takes up to three numbers
// separated by any run of commas and blanks, those missing 0; a boolean is
// true for "true" in any letter case, false for every other text. False,
// leaving `value` as it was, for a byte, 16-bit or binary text that does
// not read whole, and for a type without a text form.
bool odDgReadECValueText(const OdString& text, OdDgECPropertyInstance::ValueType type,
                         OdDgECPropertyInstance& value);
// The scalar value of a property element's text: a string without a
// definition; by the definition's type otherwise (odDgReadECValueText).
// False, nothing stored, for an array or struct definition.
bool odDgReadECPrimitiveValue(const OdString& text, const OdDgECPropertyShape* definition,
                              OdDgECPropertyInstance& value);
// The array value of an array element's items: every member element must
// bear the member name of the reader's type ("string", "double", "int",
// "long", "boolean", "dateTime", "point3d"); its text is read as a scalar
// of that type. The first member of another name, or whose text does not
// read, gives false with nothing stored. Attributes of the array element
// are no members and are passed over. No member: the empty array.
bool odDgReadECStringArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
bool odDgReadECDoubleArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
bool odDgReadECIntArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
bool odDgReadECLongArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
bool odDgReadECBooleanArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
bool odDgReadECDateTimeArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
bool odDgReadECPoint3dArray(const OdDgProcessedXmlItemList& items, OdDgECPropertyInstance& value);
// The struct array of an array element: every member element's name
// is the struct class's name, alone or after a "prefix:"; each becomes an
// instance of that class for `db`, read with its definition there. A
// struct class that names no schema takes the schema of the member's
// prefix (a standard schema's), else `context`. The first member
// of another name gives false with nothing stored; attributes are passed
// over. False as well for a struct class without a name.
bool odDgReadECStructArray(const OdDgProcessedXmlItemList& children, const OdDgECClassReference& structClass,
                           const OdDgECSchemaReference& context, OdDgDatabase* db,
                           OdDgECPropertyInstance& value, const OdDgECSchemaReferenceArray* schemas = nullptr);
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
// `schemas`, where given, resolves "prefix:Class" names first.
bool odDgReadECPropertyItem(const OdDgProcessedXmlItem& item, const OdDgECPropertyShape* definition,
                            OdDgDatabase* db, OdDgECPropertyInstance& value,
                            const OdDgECSchemaReference& context = OdDgECSchemaReference(),
                            const OdDgECSchemaReferenceArray* schemas = nullptr);

// Adapts `instance` to a class definition: its class reference becomes
// `cls` (names encoded), each value named after a property of the
// definition is reset to the empty value of the property's type, and with
// `addMissing` each property without a value gets one, in the definition's
// order. A struct property gets a new instance of its struct class, itself
// set up from that class's definition where `db` gives one (struct classes
// that hold themselves stop at a bounded depth). Other values stay.
// How deep struct values are set up inside one another.
const int kECMaxStructNesting = 32;
// What setting up struct values needs: a new instance of a struct class
// (null: the value holds none), and where its definition is known, the
// reference the instance takes and the definition (false: left empty).
struct OdDgECStructSetUp
{
  std::function<OdDgECClassInstancePtr(const OdDgECClassReference& structClass)> make;
  std::function<bool(const OdDgECClassReference& structClass, const OdDgECClassInstance& nested,
                     OdDgECClassReference& self, OdDgECClassShape& definition)>
    find;
};
// Adapts `instance` to `definition`: it takes `self` as its class; each
// value named after a property becomes the empty value of its type, a
// property without one gets one when `addMissing`, other values stay. A
// struct class already on `path` (the classes being set up further out), or
// nesting beyond kECMaxStructNesting, gets an instance left empty.
void odDgInitECInstanceFromShape(OdDgECClassInstance& instance, const OdDgECClassReference& self,
                                 const OdDgECClassShape& definition, bool addMissing, const OdDgECStructSetUp& structs,
                                 std::vector<OdDgECClassReference> path);
void odDgInitECInstanceFromClassDefinition(OdDgECClassInstance& instance, const OdDgECClassReference& cls,
                                           const OdDgECClassShape& definition, OdDgDatabase* db, bool addMissing);

// The custom attribute one child of an "ECCustomAttributes" element gives:
// an instance of the child's class, made under the bind rule for `db` and
// holding the child's other items unparsed; null for a child that names no
// class. The class is the child's name, its schema and version from the
// child's "xmlns" ("Schema.01.00"), the prefix from `schemas`
// (odDgClassReferenceFromNamespace). A child named
// "prefix:Class" takes its schema from the prefix (a reference in
// `schemas`, else a standard schema) where it has no "xmlns"; a prefix that
// names no schema names no class. Read from a schema document
// (`documentSchema`), a child without either is of the document's schema,
// and a namespace naming a schema of `schemas` or the document's own gives
// that reference as held; read from an element alone, such a child names
// no class and a namespace's version stands.
OdDgECClassInstancePtr odDgReadECCustomAttribute(const OdDgProcessedXmlItem& child,
                                                 const OdDgECSchemaReferenceArray& schemas, OdDgDatabase* db,
                                                 const OdDgECSchemaReference* documentSchema = nullptr);
// How a block of custom attributes is read beyond the element alone.
struct OdDgECCustomAttributeReading
{
  // Read from a schema document: its schema (odDgReadECCustomAttribute).
  const OdDgECSchemaReference* documentSchema = nullptr;
  // Receives the block as it was taken; left as it is without one.
  OdDgProcessedXmlItemList* block = nullptr;
  // Asked of each instance read: one it refuses is not answered, and its
  // child counts as unread.
  std::function<bool(const OdDgECClassInstancePtr&)> keep;
};
// The custom attributes of an XML element: takes its first
// "ECCustomAttributes" element out of `items` (a second one stays for the
// caller to keep) and reads each child (odDgReadECCustomAttribute), as an
// element alone unless `reading` names the document. Children that name no
// class are not lost: with `unread` they are appended there in order.
std::vector<OdDgECClassInstancePtr> odDgReadECCustomAttributes(
  OdDgProcessedXmlItemList& items, const OdDgECSchemaReferenceArray& schemas, OdDgDatabase* db,
  OdDgProcessedXmlItemList* unread = nullptr, const OdDgECCustomAttributeReading& reading = {});
// The same for the children of an "ECCustomAttributes" element already
// taken out (`reading.block` is not looked at).
std::vector<OdDgECClassInstancePtr> odDgReadECCustomAttributeBlock(
  const OdDgProcessedXmlItemList& block, const OdDgECSchemaReferenceArray& schemas, OdDgDatabase* db,
  OdDgProcessedXmlItemList* unread = nullptr, const OdDgECCustomAttributeReading& reading = {});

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

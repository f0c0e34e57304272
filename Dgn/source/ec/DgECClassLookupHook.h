// What the EC references and instances need of the code that owns the
// schema-bearing elements (EC schemas, item type libraries, custom schema
// containers) and the table of standard schemas, which live a floor above:
// one set of look-ups, each filled by its owner at module start and emptied
// at stop. An empty field finds nothing. They are plain function pointers
// read in place, so that the model read, which asks them thousands of
// times, copies nothing per call; they change only at module start and
// stop, and are read without locks in between.
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgECClass;
class OdDgECClassReference;
class OdDgECPropertyInstance;
class OdDgECSchemaReference;
class OdRxObject;

struct OdDgECClassLookupHooks
{
  // The element holding the schema of that name (compared exactly, as
  // stored; a library also under its name without the item-type prefix).
  OdDgElementId (*findSchema)(const OdString& schemaName, OdDgDatabase* db) = nullptr;
  // The class of a class reference as the database holds it: a schema's
  // class, or an item type seen as one. Instances take their class
  // definitions from it too.
  OdSmartPtr<OdDgECClass> (*findClass)(const OdDgECClassReference& cls, OdDgDatabase* db) = nullptr;
  // The schema an element holds (name, version and prefix as stored), for
  // the element of a handle; false when the handle names no
  // schema-bearing element.
  bool (*findSchemaOfElement)(OdDgDatabase* db, OdUInt64 handle, OdDgECSchemaReference& out) = nullptr;
  // A schema every database knows without a schema element, by its
  // namespace prefix: class names in a document may use one that the
  // document does not list.
  bool (*findStandardSchemaByPrefix)(const OdString& prefix, OdDgECSchemaReference& found) = nullptr;
  // A value given the name, type and default contents a property
  // definition (an EC property, item type property or custom item type
  // property) calls for.
  void (*initValueFromDefinition)(OdDgECPropertyInstance& value, const OdRxObject* definition,
                                  OdDgDatabase* db) = nullptr;
  // The class reference and the property definitions, in order, of an
  // item type or custom item type; false for any other object.
  bool (*itemTypeDefinition)(const OdRxObject* definition, OdDgECClassReference& cls,
                             std::vector<OdSmartPtr<OdRxObject>>& properties) = nullptr;

  // The other side of a change a schema-bearing element tells its
  // database: every schema element of the database that refers to the
  // schema or class follows (references renamed or dropped, item types'
  // uses of the class renamed or removed). The database's own instances
  // are its own business; these reach only the schema elements.
  void (*schemaRenamed)(OdDgDatabase* db, const OdDgECSchemaReference& from, const OdDgECSchemaReference& to) = nullptr;
  void (*classRenamed)(OdDgDatabase* db, const OdDgECClassReference& from, const OdDgECClassReference& to) = nullptr;
  void (*classRemoved)(OdDgDatabase* db, const OdDgECClassReference& removed) = nullptr;
  void (*schemaErased)(OdDgDatabase* db, const OdDgECSchemaReference& erased) = nullptr;
};

// The look-ups installed now.
const OdDgECClassLookupHooks& odDgECClassLookupHooks();
// Installs a whole set: an owner takes the current one, fills or empties
// its own fields and installs that, leaving the others' fields as they are.
void odDgSetECClassLookupHooks(const OdDgECClassLookupHooks& hooks);

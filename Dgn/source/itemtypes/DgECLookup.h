// Finding EC schemas and classes in a database. A class reaches a database
// in a schema-bearing element of the tag definition set table: an EC
// schema, an item type library (or XML schema container), an XML custom
// schema container. A library stands for the schema named
// "DgnCustomItemTypes_" followed by its name; the table lists it by its
// name alone, so a name with that leading text is tried once without it.
#pragma once

#include "database/DgElementId.h"
#include "ec/DgECClass.h"
#include "ec/DgECProperty.h"
#include "ec/DgECReferences.h"
#include "itemtypes/DgCustomItemType.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeProperty.h"

class OdDgDatabase;

// The schema element of that name: the name is encoded first (an encoded
// name stays as it is), then matched exactly in the tag definition set
// table. Null id without a database or when nothing matches.
OdDgElementId odDgFindECSchemaId(const OdString& schemaName, OdDgDatabase* db);
// The same for a name as stored (already encoded).
OdDgElementId odDgFindECSchemaIdAsStored(const OdString& storedName, OdDgDatabase* db);
OdDgElementId odDgFindECSchema(const OdDgECSchemaReference& schema, OdDgDatabase* db);

// Name, version and prefix of a schema element; the empty reference for a
// null id, an element that does not open or one of another kind. A
// library's name gains the leading "DgnCustomItemTypes_" unless it has it.
OdDgECSchemaReference odDgGetECSchemaReference(const OdDgElementId& id);
OdDgECSchemaReference odDgGetECSchemaReferenceByName(const OdString& schemaName, OdDgDatabase* db);

// The class object a reference names, as its schema element holds it: an
// OdDgECClass of an EC schema, an OdDgItemType of a library, an
// OdDgCustomItemType of a custom schema container. The element's model
// answers (the held object, the element opened for read), so an edit made
// through the element is seen before any save. Null when the database, the
// element or the class is missing.
OdRxObjectPtr odDgFindECClassObject(const OdDgECClassReference& cls, OdDgDatabase* db);
// The class a reference names as an EC class (item types converted); null
// when there is none. OdError(eNotThatKindOfClass) when the object the
// schema name finds is not an element.
OdDgECClassPtr odDgFindECClass(const OdDgECClassReference& cls, OdDgDatabase* db);
// The class's own property of that name (encoded before the look-up).
OdDgECPropertyPtr odDgFindECProperty(const OdDgECClassReference& cls, const OdString& name, OdDgDatabase* db);

// The reference of an EC class, relationship class or item type; empty for
// anything else.
OdDgECClassReference odDgGetECClassReference(const OdRxObject* object);

// The EC type of an item type property's type: codes 1 to 7 are the same
// primitive types; anything else is a struct (0) of the class named by the
// type name in the given schema.
OdDgECPropertyType odDgMapItemTypePropertyType(OdUInt32 typeCode, const OdString& typeName,
                                               const OdDgECSchemaReference& schema,
                                               OdDgECClassReference& structClass);
// New EC definitions made from item type ones; null for a null input.
OdDgECPropertyPtr odDgItemTypePropertyToECProperty(const OdDgItemTypeProperty* property,
                                                   const OdDgECSchemaReference& schema);
OdDgECClassPtr odDgItemTypeToECClass(const OdDgItemType* itemType);
OdDgECPropertyPtr odDgCustomItemTypePropertyToECProperty(const OdDgCustomItemTypeProperty* property,
                                                         const OdDgECSchemaReference& schema);
OdDgECClassPtr odDgCustomItemTypeToECClass(const OdDgCustomItemType* itemType);

// Initialises a value from a property definition: an OdDgECProperty or an
// OdDgItemTypeProperty (whose default a single value takes). The name, the
// value type and empty (or default) contents; a struct value holds a new
// instance of its class when the database has that class, none otherwise.
// Another object, or a type outside the known ones, sets only the name;
// a null definition changes nothing.
void odDgInitECValueFromDefinition(OdDgECPropertyInstance& value, const OdRxObject* definition, OdDgDatabase* db);

// Installs the look-ups the class instances use to find their schema
// element and their class's definition; the undo entry removes them.
void odDgRegisterECLookupHooks(std::vector<std::function<void()>>& undo);

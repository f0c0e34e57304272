// The prototype element "TextTableElementPrivateSchema" that lays out the
// element schemas of text tables: found by name, or made with its fixed
// definition (eight classes, 82 descriptions, ten schema records) when a
// database that saves or copies a table has none yet.
#pragma once

#include "OdString.h"

class OdDgDatabase;
class OdDgPrototypeElement;

namespace OdDgTablePrivateSchema
{
const wchar_t* const kName = L"TextTableElementPrivateSchema";
} // namespace OdDgTablePrivateSchema

// Builds the prototype in `db` under the lowest free index, which it
// answers; 0, nothing done, without a database. It does not look for a
// prototype of the name first. OdError(eNotInitializedYet) when a class it
// needs is not registered; what was attached by then stays.
OdUInt16 createTablePrivateSchema(OdDgDatabase* db);
// The index of the prototype of the name in `db`; 0 without a database or
// such a prototype.
OdUInt16 getTablePrivateSchemaIndex(OdDgDatabase* db);

// One description entry of the prototype, numbered `entry`, which then
// counts on. A property also takes the presence bit `bit` and the value
// offset `offset`, and moves both on by one bit and its type's size.
void addSchemaClassDescription(OdUInt32& entry, OdDgPrototypeElement& prototype);
void addSchemaPropertyDescription(OdUInt32& entry, OdUInt32& offset, OdUInt32& bit, const OdString& name,
                                  OdUInt32 typeCode, OdDgPrototypeElement& prototype);

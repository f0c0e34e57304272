// What a schema looked like before an edit, kept to tell which names the
// edit changed: the schema's reference, each class by its run-time id and
// each property by its id (with its class). Comparing two of them gives the
// renames, which then reach the database's live instances.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ec/DgECReferences.h"

class OdDgDatabase;

struct OdDgECSchemaSnapshot
{
  OdDgECSchemaReference schema;
  std::map<OdUInt32, OdDgECClassReference> classes;
  // Property id to (its class, its name).
  std::map<OdUInt32, std::pair<OdDgECClassReference, OdString>> properties;
};

struct OdDgECSchemaRenames
{
  // Old and new schema reference (at most one pair): the name or, under
  // the same name, the version changed.
  std::vector<std::pair<OdDgECSchemaReference, OdDgECSchemaReference>> schemas;
  // Old and new class reference of each class kept under its id with
  // another name; the old one names the schema as renamed.
  std::vector<std::pair<OdDgECClassReference, OdDgECClassReference>> classes;
  // The property's class after the edit, its old and its new name.
  struct Property
  {
    OdDgECClassReference owner;
    OdString oldName;
    OdString newName;
  };
  std::vector<Property> properties;
  bool empty() const { return schemas.empty() && classes.empty() && properties.empty(); }
};

// The renames from `before` to `after`: the schema when both name one and
// the names or the versions differ; classes and properties kept under
// their id whose names differ. Items only one side holds are no renames.
OdDgECSchemaRenames odDgCompareECSchemaSnapshots(const OdDgECSchemaSnapshot& before,
                                                 const OdDgECSchemaSnapshot& after);
// The renames reach every live instance in the database, schema first,
// then classes, then properties (each keyed as the one before left it).
// A null database does nothing.
void odDgApplyECSchemaChanges(const OdDgECSchemaSnapshot& before, const OdDgECSchemaSnapshot& after,
                              OdDgDatabase* db);

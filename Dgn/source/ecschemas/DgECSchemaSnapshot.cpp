/*
 * Works out which names an edit changed by matching classes and properties of two snapshots on
 * their ids, then replays the differences on a database. The comparison touches only its two
 * arguments; the apply step runs it and issues the renames. Both halves depend on one order,
 * schema, class, property, because each later key is built from names already changed.
 */
#include "ecschemas/DgECSchemaSnapshot.h"

#include "database/DgDatabase.h"

OdDgECSchemaRenames odDgCompareECSchemaSnapshots(const OdDgECSchemaSnapshot& before,
                                                 const OdDgECSchemaSnapshot& after)
{
  OdDgECSchemaRenames out;
  const OdString oldSchema = before.schema.getSchemaName(), newSchema = after.schema.getSchemaName();
  if (!oldSchema.isEmpty() && !newSchema.isEmpty() &&
      (oldSchema != newSchema || before.schema.getVersion() != after.schema.getVersion()))
    out.schemas.emplace_back(before.schema, after.schema);
  for (const auto& c : before.classes)
  {
    const auto now = after.classes.find(c.first);
    // Only class names are compared, so a schema rename alone yields no class entries.
    if (now == after.classes.end() || now->second.getClassName() == c.second.getClassName())
      continue;
    // After a schema rename the class is filed under the new schema name.
    OdDgECClassReference old(c.second.getClassName(), now->second);
    // With schema A renamed to B and class Pipe to Duct, the pair is B:Pipe to B:Duct.
    out.classes.emplace_back(old, now->second);
  }
  for (const auto& p : before.properties)
  {
    const auto now = after.properties.find(p.first);
    if (now == after.properties.end() || now->second.second == p.second.second)
      continue;
    // The owner comes from the later snapshot, since its class has been renamed by the time this
    // is applied.
    out.properties.push_back({now->second.first, p.second.second, now->second.second});
  }
  return out;
}

void odDgApplyECSchemaChanges(const OdDgECSchemaSnapshot& before, const OdDgECSchemaSnapshot& after,
                              OdDgDatabase* db)
{
  if (!db)
    return;
  // Through the database's renames, the path the item type libraries take
  // too: instances held by elements change with their element and are
  // written back with it.
  const OdDgECSchemaRenames renames = odDgCompareECSchemaSnapshots(before, after);
  // A version-only change passes the same name twice with the new version.
  for (const auto& s : renames.schemas)
    db->renameECSchemaInstances(s.first.getSchemaName(), s.second.getSchemaName(), s.second.getVersion());
  for (const auto& c : renames.classes)
    db->renameECClassInstances(OdDgECClassKey{c.first.getSchemaName(), c.first.getClassName()},
                      OdDgECClassKey{c.second.getSchemaName(), c.second.getClassName()});
  for (const auto& p : renames.properties)
    db->renameECProperty(OdDgECClassKey{p.owner.getSchemaName(), p.owner.getClassName()}, p.oldName, p.newName);
}

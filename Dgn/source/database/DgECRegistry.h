// The live EC class instances of a database (item type instances, custom
// attributes), by schema name and class name, so that a change of a
// schema, class or property reaches every instance without searching the
// file. While a file is read the registry only collects new instances;
// activating it after the read files them.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "elements/DgItemTypes.h"
#include "OdString.h"

class OdDgECClassRegistry
{
public:
  typedef std::set<OdDgECClassInstance*> Instances;

  // Files an instance: while inactive among the pending ones, else under
  // its key (an invalid key files nothing). Null does nothing.
  void registerInstance(OdDgECClassInstance* instance);
  // Takes an instance out again; nothing while the database is destroyed.
  void unregisterInstance(OdDgECClassInstance* instance);

  bool isActive() const;
  // A read switches the registry off at its start ...
  void deactivate();
  // ... and on again at its end: the pending instances are filed.
  void activate();
  // While set, unregistering does nothing (the database's own teardown).
  void setDestroying(bool destroying);
  // Every instance filed or pending forgets the database, so that one
  // outliving it leaves no registry; the registry is then empty.
  void releaseInstances();
  // Every filed instance, each once.
  std::vector<OdDgECClassInstance*> allInstances() const;
  // The class names filed under a schema.
  std::vector<OdString> classesOf(const OdString& schema) const;

  // A copy of the instances of a class; empty when there are none.
  Instances getInstances(const OdDgECClassKey& key) const;
  std::size_t numPending() const;
  bool hasClass(const OdDgECClassKey& key) const;
  bool hasSchema(const OdString& schema) const;

  // Every instance of the old class takes the new key; under a new class
  // name the instances join those already filed there.
  void renameClass(const OdDgECClassKey& oldKey, const OdDgECClassKey& newKey);
  // Every instance of every class of the old schema moves to the new one;
  // a non-empty version becomes theirs too (under the same name it is the
  // only change).
  void renameSchema(const OdString& oldSchema, const OdString& newSchema, const OdString& newVersion = OdString());
  // Every instance of the class renames the property.
  void renameProperty(const OdDgECClassKey& key, const OdString& oldName, const OdString& newName);
  // Every instance of the class drops the property.
  void removeProperty(const OdDgECClassKey& key, const OdString& name);

private:
  typedef std::map<OdString, Instances> Classes;
  void file(OdDgECClassInstance* instance);

  mutable std::recursive_mutex m_mutex;
  std::map<OdString, Classes> m_schemas;
  Instances m_pending;
  bool m_active = true;
  bool m_destroying = false;
};

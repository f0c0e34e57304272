/*
 * Keeps the EC class instances of a database filed by schema and then by class name, and carries
 * renames, conversions and removals of schemas, classes and properties to them. Instances
 * registered while the registry is inactive wait in a pending set, and activation files them under
 * their keys so that lookups find them. A change on the database's side takes a copy of the
 * affected set, lets the registry refile it where names change, and goes through the instances'
 * host elements so that their item-type caches are marked for writing. Schema and class changes
 * also call a lookup hook if one is set. One recursive mutex guards the registry's containers,
 * which hold plain pointers that the registry itself does not delete.
 */
#include "database/DgECRegistry.h"

#include <algorithm>
#include <vector>

// Takes no lock of its own: the caller must hold m_mutex, as registerInstance and activate do.
void OdDgECClassRegistry::file(OdDgECClassInstance* instance)
{
  const OdDgECClassKey key = instance->registryKey();
  // The key is checked before the maps are touched because operator[] creates missing entries, and
  // hasSchema would then report a schema that holds no instance. An instance without a valid key
  // is not filed.
  if (key.isValid())
    m_schemas[key.schema][key.className].insert(instance);
}

// While the registry is inactive the key is not even read. An instance may therefore get its class
// after it registers, and activate files it under the key it has by then.
void OdDgECClassRegistry::registerInstance(OdDgECClassInstance* instance)
{
  if (!instance)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_active)
    m_pending.insert(instance);
  else
    file(instance);
}

void OdDgECClassRegistry::unregisterInstance(OdDgECClassInstance* instance)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // With m_destroying set, the call leaves both containers as they are.
  if (!instance || m_destroying)
    return;
  if (!m_active)
  {
    m_pending.erase(instance);
    return;
  }
  const OdDgECClassKey key = instance->registryKey();
  auto schema = key.isValid() ? m_schemas.find(key.schema) : m_schemas.end();
  // The default iterator is only a placeholder. When the schema is missing, the condition below
  // finds that out first and short-circuits, so cls is not compared or dereferenced.
  auto cls = schema == m_schemas.end() ? Classes::iterator() : schema->second.find(key.className);
  if (schema == m_schemas.end() || cls == schema->second.end() || cls->second.count(instance) == 0)
  {
    // Its key changed since it was filed (a caller gave it another class):
    // it is looked for under every class, so that no entry outlives it.
    schema = m_schemas.end();
    // The break leaves only the inner loop; the outer one stops because schema no longer equals
    // end(). Both iterators then point at the entry that really holds the instance.
    for (auto s = m_schemas.begin(); s != m_schemas.end() && schema == m_schemas.end(); ++s)
      for (auto c = s->second.begin(); c != s->second.end(); ++c)
        if (c->second.count(instance))
        {
          schema = s;
          cls = c;
          break;
        }
    if (schema == m_schemas.end())
      return;
  }
  cls->second.erase(instance);
  // Keeps the rule that no empty class or schema stays in the maps, which hasSchema and classesOf
  // rely on. Removing the last instance of class B in schema A drops B, and drops A too if B was
  // its only class.
  if (cls->second.empty())
    schema->second.erase(cls);
  if (schema->second.empty())
    m_schemas.erase(schema);
}

// Cuts the link from filed and pending instances back to the database, then forgets them. The
// pointers must be cleared before the containers, which are the only way to reach the instances
// here.
void OdDgECClassRegistry::releaseInstances()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (auto& schema : m_schemas)
    for (auto& cls : schema.second)
      for (OdDgECClassInstance* instance : cls.second)
        instance->m_database = nullptr;
  for (OdDgECClassInstance* instance : m_pending)
    instance->m_database = nullptr;
  m_schemas.clear();
  m_pending.clear();
}

// Covers filed instances only; those still pending are counted by numPending.
std::vector<OdDgECClassInstance*> OdDgECClassRegistry::allInstances() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  std::vector<OdDgECClassInstance*> out;
  for (const auto& schema : m_schemas)
    for (const auto& cls : schema.second)
      out.insert(out.end(), cls.second.begin(), cls.second.end());
  return out;
}

std::vector<OdString> OdDgECClassRegistry::classesOf(const OdString& schema) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  std::vector<OdString> out;
  const auto it = m_schemas.find(schema);
  if (it != m_schemas.end())
    for (const auto& cls : it->second)
      out.push_back(cls.first);
  return out;
}

bool OdDgECClassRegistry::isActive() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_active;
}

// Later registrations are parked again, while instances already filed stay in the maps and are
// still found by lookups.
void OdDgECClassRegistry::deactivate()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_active = false;
}

void OdDgECClassRegistry::activate()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Each pending instance is filed under its present key. One whose key is invalid is not filed,
  // and it leaves the pending set with the rest.
  m_active = true;
  for (OdDgECClassInstance* instance : m_pending)
    file(instance);
  m_pending.clear();
}

void OdDgECClassRegistry::setDestroying(bool destroying)
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_destroying = destroying;
}

// Returns a copy, so a caller can loop over it without the lock while its own calls refile or
// unregister instances. An invalid key or an unknown schema or class gives an empty set.
OdDgECClassRegistry::Instances OdDgECClassRegistry::getInstances(const OdDgECClassKey& key) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto schema = m_schemas.find(key.schema);
  if (!key.isValid() || schema == m_schemas.end())
    return Instances();
  auto cls = schema->second.find(key.className);
  return cls == schema->second.end() ? Instances() : cls->second;
}

std::size_t OdDgECClassRegistry::numPending() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_pending.size();
}

bool OdDgECClassRegistry::hasClass(const OdDgECClassKey& key) const
{
  return !getInstances(key).empty();
}

bool OdDgECClassRegistry::hasSchema(const OdString& schema) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_schemas.count(schema) != 0;
}

// Moves the filed instances of one class to another key, possibly in another schema. Nothing
// happens if either key is invalid or the old class has no entry.
void OdDgECClassRegistry::renameClass(const OdDgECClassKey& oldKey, const OdDgECClassKey& newKey)
{
  if (!oldKey.isValid() || !newKey.isValid())
    return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto schema = m_schemas.find(oldKey.schema);
  if (schema == m_schemas.end())
    return;
  auto cls = schema->second.find(oldKey.className);
  if (cls == schema->second.end())
    return;
  // The set is taken out and its old entry erased before any instance gets its new key. This also
  // makes equal keys work: the entry is dropped and then built again from moved.
  Instances moved;
  moved.swap(cls->second);
  schema->second.erase(cls);
  if (schema->second.empty())
    m_schemas.erase(schema);
  for (OdDgECClassInstance* instance : moved)
    instance->setClassKey(newKey);
  // Inserting merges with a class already filed under the new key: moving {a, b} onto {c} leaves
  // {a, b, c}.
  m_schemas[newKey.schema][newKey.className].insert(moved.begin(), moved.end());
}

// Does up to two things: stamps a new version on the schema's instances, and moves its classes to
// a new name. An empty newVersion leaves the versions alone.
void OdDgECClassRegistry::renameSchema(const OdString& oldSchema, const OdString& newSchema,
                                       const OdString& newVersion)
{
  if (oldSchema.isEmpty() || newSchema.isEmpty())
    return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto schema = m_schemas.find(oldSchema);
  if (schema == m_schemas.end())
    return;
  // Runs before the check for equal names, so that a change of version alone still reaches the
  // instances. Those that already hold the new version are not marked as changed.
  if (!newVersion.isEmpty())
    for (auto& cls : schema->second)
      for (OdDgECClassInstance* instance : cls.second)
        if (instance->m_version != newVersion)
        {
          instance->m_version = newVersion;
          instance->m_changed = true;
        }
  if (oldSchema == newSchema)
    return;
  Classes moved;
  // Swapping the classes out first lets the old schema entry be erased while they are still needed
  // for the loop below.
  moved.swap(schema->second);
  m_schemas.erase(schema);
  Classes& target = m_schemas[newSchema];
  for (auto& cls : moved)
  {
    for (OdDgECClassInstance* instance : cls.second)
      instance->setClassKey(OdDgECClassKey{newSchema, cls.first});
    // If the new schema already has a class of this name, the two sets are merged; its other
    // classes are untouched.
    target[cls.first].insert(cls.second.begin(), cls.second.end());
  }
}

void OdDgECClassRegistry::renameProperty(const OdDgECClassKey& key, const OdString& oldName, const OdString& newName)
{
  for (OdDgECClassInstance* instance : getInstances(key))
    instance->renameProperty(oldName, newName);
}

void OdDgECClassRegistry::removeProperty(const OdDgECClassKey& key, const OdString& name)
{
  // A copy of the set is walked: an instance may leave the registry while
  // it drops the property.
  for (OdDgECClassInstance* instance : getInstances(key))
    instance->removeProperty(name);
}

// ---------------------------------------------------------------------------
// The database's side: registration by the instance factory, and the
// changes of schemas, classes and properties pushed to the instances.

#include "database/DgDatabase.h"
#include "ec/DgECClassLookupHook.h"
#include "ec/DgECReferences.h"
#include "elements/DgElement.h"

namespace
{
// Changes an instance where it lives: one held by an element's item-type
// cache changes with its element open for write (an element open for read
// only is upgraded for the change and downgraded afterwards), and the
// cache is marked for writing back; one without an element changes
// directly.
template <class Change>
void changeThroughHost(OdDgECClassInstance* instance, Change change)
{
  OdDgElement* host = instance->getHostElement();
  if (!host)
  {
    change(*instance);
    return;
  }
  // Remembers whether the mode was raised here, so that only then is it lowered again. An element
  // in any other mode keeps it.
  const bool upgraded = host->openMode() == kDgForRead;
  if (upgraded)
    host->setOpenMode(kDgForWrite);
  try
  {
    change(*instance);
    host->itemTypes().markChanged();
  }
  catch (...)
  {
    // The read mode is restored on failure too, before the exception goes on to the caller. If the
    // change itself threw, the cache has not been marked.
    if (upgraded)
      host->setOpenMode(kDgForRead);
    throw;
  }
  if (upgraded)
    host->setOpenMode(kDgForRead);
}

// Every element that holds an instance of the class loses its instances
// of it, each element once.
void removeFromHosts(const OdDgECClassRegistry::Instances& instances)
{
  // The pairs are gathered in full before anything is removed, so the second loop works from
  // elements and class keys and does not read an instance again.
  std::vector<std::pair<OdDgElement*, OdString>> hosts;
  for (OdDgECClassInstance* instance : instances)
  {
    OdDgElement* host = instance->getHostElement();
    if (!host)
      continue;
    const std::pair<OdDgElement*, OdString> entry(host, instance->classKey());
    // Two instances of one class on element E and one on element F give two entries, not three, so
    // each cache is asked once per class. Instances without an element are passed over.
    if (std::find(hosts.begin(), hosts.end(), entry) == hosts.end())
      hosts.push_back(entry);
  }
  for (const auto& h : hosts)
  {
    OdDgElement* host = h.first;
    const bool upgraded = host->openMode() == kDgForRead;
    if (upgraded)
      host->setOpenMode(kDgForWrite);
    try
    {
      OdDgItemTypeCache& cache = host->itemTypes();
      cache.removeItemTypeInstance(h.second);
      // Removing a class leaves the cache's mark alone: the element must
      // still lose the stored instances when it is written.
      cache.markChanged();
    }
    catch (...)
    {
      if (upgraded)
        host->setOpenMode(kDgForRead);
      throw;
    }
    if (upgraded)
      host->setOpenMode(kDgForRead);
  }
}
} // namespace

void OdDgDatabase::registerECInstance(OdDgECClassInstance* instance)
{
  m_ecRegistry.registerInstance(instance);
}

void OdDgDatabase::unregisterECInstance(OdDgECClassInstance* instance)
{
  m_ecRegistry.unregisterInstance(instance);
}

void OdDgDatabase::activateECRegistry()
{
  m_ecRegistry.activate();
}

OdDgECClassRegistry::Instances OdDgDatabase::getECClassInstances(const OdDgECClassKey& key) const
{
  return m_ecRegistry.getInstances(key);
}

void OdDgDatabase::renameECClassInstances(const OdDgECClassKey& oldKey, const OdDgECClassKey& newKey)
{
  if (!oldKey.isValid() || !newKey.isValid())
    return;
  // The copy must be taken before the rename. Afterwards the old key finds nothing, and the new
  // key would also return instances that were filed there already.
  const OdDgECClassRegistry::Instances instances = m_ecRegistry.getInstances(oldKey);
  // The registry moves the set; each instance's element writes it again.
  m_ecRegistry.renameClass(oldKey, newKey);
  for (OdDgECClassInstance* instance : instances)
    changeThroughHost(instance, [&](OdDgECClassInstance&) {});
}

void OdDgDatabase::renameECSchemaInstances(const OdString& oldSchema, const OdString& newSchema, const OdString& newVersion)
{
  // Equal names are let through when a version is given, since the instances still have to take
  // that version.
  if (oldSchema.isEmpty() || newSchema.isEmpty() || (oldSchema == newSchema && newVersion.isEmpty()))
    return;
  // Collected class by class under the old name, for after renameSchema that name may no longer be
  // in the registry.
  std::vector<OdDgECClassInstance*> moved;
  for (const OdString& cls : m_ecRegistry.classesOf(oldSchema))
  {
    const OdDgECClassRegistry::Instances set = m_ecRegistry.getInstances(OdDgECClassKey{oldSchema, cls});
    moved.insert(moved.end(), set.begin(), set.end());
  }
  // The registry makes the change itself; the empty callback that follows serves only to have each
  // host element's cache marked for writing.
  m_ecRegistry.renameSchema(oldSchema, newSchema, newVersion);
  for (OdDgECClassInstance* instance : moved)
    changeThroughHost(instance, [&](OdDgECClassInstance&) {});
}

void OdDgDatabase::renameECProperty(const OdDgECClassKey& key, const OdString& oldName, const OdString& newName)
{
  for (OdDgECClassInstance* instance : m_ecRegistry.getInstances(key))
    changeThroughHost(instance, [&](OdDgECClassInstance& i) { i.renameProperty(oldName, newName); });
}

void OdDgDatabase::changeECPropertyType(const OdDgECClassKey& key, const OdString& name,
                                        OdDgECPropertyInstance::ValueType type)
{
  // The type is captured by value, and the walk over instances and hosts is left to
  // convertECPropertyValues.
  convertECPropertyValues(key, name, [type](OdDgECPropertyInstance& p) { p.convertTo(type); });
}

void OdDgDatabase::convertECPropertyValues(const OdDgECClassKey& key, const OdString& name,
                                           const std::function<void(OdDgECPropertyInstance&)>& convert)
{
  // A copy of the set is walked: storing back may file instances anew.
  for (OdDgECClassInstance* instance : m_ecRegistry.getInstances(key))
  {
    // Looks for the property first, so that an element whose instance lacks it is neither opened
    // for write nor marked as changed.
    bool has = false;
    for (const OdDgECPropertyInstance& p : instance->properties())
      has = has || p.getName() == name;
    if (!has)
      continue;
    changeThroughHost(instance, [&](OdDgECClassInstance& i) {
      for (OdDgECPropertyInstance& p : i.properties())
        if (p.getName() == name)
        {
          // Only the first property of that name is converted. The instance is marked here, while
          // changeThroughHost marks the cache that holds it.
          convert(p);
          i.setChanged(true);
          break;
        }
    });
  }
}

void OdDgDatabase::removeECProperty(const OdDgECClassKey& key, const OdString& name)
{
  for (OdDgECClassInstance* instance : m_ecRegistry.getInstances(key))
  {
    // As with conversion, hosts of instances without the property are left alone.
    bool has = false;
    for (const OdDgECPropertyInstance& p : instance->properties())
      has = has || p.getName() == name;
    if (has)
      changeThroughHost(instance, [&](OdDgECClassInstance& i) { i.removeProperty(name); });
  }
}

void OdDgDatabase::removeECClassInstances(const OdDgECClassKey& key)
{
  if (!key.isValid())
    return;
  removeFromHosts(m_ecRegistry.getInstances(key));
}

void OdDgDatabase::removeECSchemaInstances(const OdString& schema)
{
  if (schema.isEmpty())
    return;
  // The class names are a copy, so the loop goes on undisturbed when removals drop classes from
  // the registry. Each class's set is fetched only when its turn comes.
  for (const OdString& cls : m_ecRegistry.classesOf(schema))
    removeFromHosts(m_ecRegistry.getInstances(OdDgECClassKey{schema, cls}));
}

void OdDgDatabase::renameECSchema(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  if (from.getSchemaName().isEmpty() || to.getSchemaName().isEmpty())
    return;
  // A change in either name or version is enough to go on. If the name stays and the new version
  // is empty, the instances are left as they are but the hook is still called.
  if (from.getSchemaName() == to.getSchemaName() && from.getVersion() == to.getVersion())
    return;
  // The instances name the schema by its version too: they are written
  // with the one they hold.
  renameECSchemaInstances(from.getSchemaName(), to.getSchemaName(), to.getVersion());
  // The hook is optional, and it runs after the instances have been renamed.
  if (const auto walk = odDgECClassLookupHooks().schemaRenamed)
    walk(this, from, to);
}

void OdDgDatabase::renameECClass(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  if (from.getSchemaName().isEmpty() || to.getSchemaName().isEmpty())
    return;
  renameECClassInstances(OdDgECClassKey{from.getSchemaName(), from.getClassName()},
                OdDgECClassKey{to.getSchemaName(), to.getClassName()});
  // When only the schema differs, the instances have been moved by now but the classRenamed hook
  // is not called.
  if (from.getClassName() == to.getClassName())
    return;
  if (const auto walk = odDgECClassLookupHooks().classRenamed)
    walk(this, from, to);
}

void OdDgDatabase::removeECClass(const OdDgECClassReference& removed)
{
  if (removed.getSchemaName().isEmpty())
    return;
  // Unlike in a rename, the hook comes first, so it runs before this call takes the instances from
  // their elements.
  if (const auto walk = odDgECClassLookupHooks().classRemoved)
    walk(this, removed);
  removeECClassInstances(OdDgECClassKey{removed.getSchemaName(), removed.getClassName()});
}

void OdDgDatabase::removeECSchema(const OdDgECSchemaReference& erased)
{
  if (erased.getSchemaName().isEmpty())
    return;
  // The same order as for a class: the hook runs before the instances of the schema are removed.
  if (const auto walk = odDgECClassLookupHooks().schemaErased)
    walk(this, erased);
  removeECSchemaInstances(erased.getSchemaName());
}

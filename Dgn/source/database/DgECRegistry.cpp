#include "database/DgECRegistry.h"

#include <vector>

void OdDgECClassRegistry::file(OdDgECClassInstance* instance)
{
  const OdDgECClassKey key = instance->registryKey();
  if (key.isValid())
    m_schemas[key.schema][key.className].insert(instance);
}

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
  if (!instance || m_destroying)
    return;
  if (!m_active)
  {
    m_pending.erase(instance);
    return;
  }
  const OdDgECClassKey key = instance->registryKey();
  if (!key.isValid())
    return;
  auto schema = m_schemas.find(key.schema);
  if (schema == m_schemas.end())
    return;
  auto cls = schema->second.find(key.className);
  if (cls == schema->second.end())
    return;
  cls->second.erase(instance);
  if (cls->second.empty())
    schema->second.erase(cls);
  if (schema->second.empty())
    m_schemas.erase(schema);
}

bool OdDgECClassRegistry::isActive() const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_active;
}

void OdDgECClassRegistry::deactivate()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_active = false;
}

void OdDgECClassRegistry::activate()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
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
  Instances moved;
  moved.swap(cls->second);
  schema->second.erase(cls);
  if (schema->second.empty())
    m_schemas.erase(schema);
  for (OdDgECClassInstance* instance : moved)
    instance->setClassKey(newKey);
  m_schemas[newKey.schema][newKey.className].insert(moved.begin(), moved.end());
}

void OdDgECClassRegistry::renameSchema(const OdString& oldSchema, const OdString& newSchema)
{
  if (oldSchema.isEmpty() || newSchema.isEmpty())
    return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto schema = m_schemas.find(oldSchema);
  if (schema == m_schemas.end())
    return;
  Classes moved;
  moved.swap(schema->second);
  m_schemas.erase(schema);
  Classes& target = m_schemas[newSchema];
  for (auto& cls : moved)
  {
    for (OdDgECClassInstance* instance : cls.second)
      instance->setClassKey(OdDgECClassKey{newSchema, cls.first});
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

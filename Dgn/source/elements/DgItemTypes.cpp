#include "DgItemTypes.h"

#include "DgElement.h"
#include "OdError.h"

namespace
{
const OdDgItemTypeXAttributeCodec* g_codec = nullptr;

const OdDgItemTypeXAttributeCodec& codec()
{
  if (!g_codec)
    throw OdError(eNotInitializedYet);
  return *g_codec;
}
} // namespace

void odDgSetItemTypeXAttributeCodec(const OdDgItemTypeXAttributeCodec* c)
{
  g_codec = c;
}

OdString OdDgECClassInstance::classKey() const
{
  OdString key = m_schema;
  key += OdString(".");
  key += m_version;
  key += OdString(":");
  key += m_class;
  return key;
}

void OdDgECClassInstance::setClassKey(const OdDgECClassKey& key)
{
  m_schema = key.schema;
  m_class = key.className;
  m_changed = true;
}

bool OdDgECClassInstance::renameProperty(const OdString& oldName, const OdString& newName)
{
  for (OdDgECPropertyInstance& p : m_properties)
    if (p.getName() == oldName)
    {
      p.setName(newName);
      m_changed = true;
      return true;
    }
  return false;
}

bool OdDgECClassInstance::removeProperty(const OdString& name)
{
  for (auto it = m_properties.begin(); it != m_properties.end(); ++it)
    if (it->getName() == name)
    {
      m_properties.erase(it);
      m_changed = true;
      return true;
    }
  return false;
}

void OdDgECClassInstance::setProperty(const OdDgECPropertyInstance& value)
{
  for (OdDgECPropertyInstance& p : m_properties)
    if (p.getName() == value.getName())
    {
      p = value;
      m_changed = true;
      return;
    }
  m_properties.push_back(value);
  m_changed = true;
}

std::shared_ptr<OdDgECClassInstance> OdDgECClassInstance::copy() const
{
  auto c = std::make_shared<OdDgECClassInstance>(m_schema, m_version, m_class);
  c->m_properties = m_properties;
  c->m_library = m_library;
  c->m_changed = m_changed;
  return c;
}

// ---------------------------------------------------------------------------

OdDgItemTypeCache::~OdDgItemTypeCache()
{
  for (const OdDgECClassInstancePtr& i : m_instances)
    leave(i);
}

OdDgECClassInstancePtr OdDgItemTypeCache::take(const OdDgECClassInstancePtr& instance) const
{
  OdDgECClassInstancePtr stored = instance->isFreeToTake() ? instance : instance->copy();
  if (!stored)
    throw OdError(eNotThatKindOfClass);
  stored->m_held = true;
  stored->m_detached = false;
  return stored;
}

void OdDgItemTypeCache::leave(const OdDgECClassInstancePtr& instance) const
{
  instance->m_held = false;
  instance->m_detached = true;
}

int OdDgItemTypeCache::indexOf(const OdString& classKey) const
{
  for (std::size_t i = 0; i < m_instances.size(); ++i)
    if (m_instances[i]->classKey() == classKey)
      return static_cast<int>(i);
  return -1;
}

void OdDgItemTypeCache::ensureLoaded()
{
  if (!m_loaded)
    load();
}

void OdDgItemTypeCache::load()
{
  for (const OdDgECClassInstancePtr& i : m_instances)
    leave(i);
  m_instances.clear();
  const std::vector<OdDgXAttributeEntry> stored = m_element.getXAttributes(kHandlerId);
  std::vector<OdDgECClassInstancePtr> built;
  for (const OdDgXAttributeEntry& e : stored)
  {
    OdDgItemTypeXAttributeData data;
    if (!codec().decode(e.data, data))
      throw OdError(eNotThatKindOfClass);
    OdDgECClassInstancePtr instance;
    const OdDgECClassInstance probe(data.schemaName, data.schemaVersion, data.className);
    for (const OdDgECClassInstancePtr& b : built)
      if (b->classKey() == probe.classKey())
        instance = b;
    const bool isNew = !instance;
    if (isNew)
    {
      instance = std::make_shared<OdDgECClassInstance>(data.schemaName, data.schemaVersion, data.className);
      instance->setLibraryHandle(data.libraryHandle);
    }
    for (const OdDgECPropertyInstance& p : data.properties)
      instance->setProperty(p);
    instance->setChanged(false);
    if (isNew)
    {
      instance->m_held = true;
      built.push_back(instance);
    }
  }
  m_instances.swap(built);
  m_loaded = true;
  m_writeBack = true;
}

void OdDgItemTypeCache::commit(const std::vector<OdDgECClassInstancePtr>& before)
{
  try
  {
    save();
  }
  catch (...)
  {
    // The stored X-attributes were not touched: the cache goes back to
    // what they hold, holders and all.
    for (const OdDgECClassInstancePtr& i : m_instances)
      leave(i);
    m_instances = before;
    for (const OdDgECClassInstancePtr& i : m_instances)
    {
      i->m_held = true;
      i->m_detached = false;
    }
    throw;
  }
}

void OdDgItemTypeCache::save()
{
  if (!m_writeBack)
    return;
  // Encoded first, so that a failure leaves the stored X-attributes alone.
  std::vector<std::pair<OdUInt32, std::vector<OdUInt8>>> encoded;
  for (std::size_t i = 0; i < m_instances.size(); ++i)
  {
    const OdDgECClassInstance& inst = *m_instances[i];
    if (inst.properties().empty())
      continue;
    OdDgItemTypeXAttributeData data;
    data.schemaName = inst.getSchemaName();
    data.schemaVersion = inst.getSchemaVersion();
    data.className = inst.getClassName();
    data.libraryHandle = inst.libraryHandle();
    data.properties = inst.properties();
    encoded.emplace_back(static_cast<OdUInt32>(i + 1), codec().encode(data));
  }
  m_element.removeXAttributes(kHandlerId);
  for (const auto& e : encoded)
    m_element.addXAttribute(kHandlerId, e.first, e.second);
}

OdUInt32 OdDgItemTypeCache::count()
{
  ensureLoaded();
  return static_cast<OdUInt32>(m_instances.size());
}

OdDgECClassInstancePtr OdDgItemTypeCache::at(OdUInt32 index)
{
  ensureLoaded();
  return index < m_instances.size() ? m_instances[index] : OdDgECClassInstancePtr();
}

OdDgECClassInstancePtr OdDgItemTypeCache::find(const OdString& classKey)
{
  ensureLoaded();
  const int i = indexOf(classKey);
  return i < 0 ? OdDgECClassInstancePtr() : m_instances[static_cast<std::size_t>(i)];
}

void OdDgItemTypeCache::setAt(OdUInt32 index, const OdDgECClassInstancePtr& instance)
{
  ensureLoaded();
  const std::vector<OdDgECClassInstancePtr> before = m_instances;
  if (!instance)
    throw OdError(eInvalidInput);
  const int same = indexOf(instance->classKey());
  if (same >= 0 && static_cast<OdUInt32>(same) != index)
    return;
  if (index >= m_instances.size())
    throw OdError(eInvalidIndex);
  OdDgECClassInstancePtr stored = take(instance);
  if (m_instances[index] != stored)
    leave(m_instances[index]);
  m_instances[index] = stored;
  m_writeBack = true;
  commit(before);
}

void OdDgItemTypeCache::add(const OdDgECClassInstancePtr& instance)
{
  ensureLoaded();
  const std::vector<OdDgECClassInstancePtr> before = m_instances;
  if (!instance)
    throw OdError(eInvalidInput);
  const int same = indexOf(instance->classKey());
  if (same < 0)
  {
    addNew(instance);
    return;
  }
  OdDgECClassInstancePtr stored = take(instance);
  if (m_instances[static_cast<std::size_t>(same)] != stored)
    leave(m_instances[static_cast<std::size_t>(same)]);
  m_instances[static_cast<std::size_t>(same)] = stored;
  m_writeBack = true;
  commit(before);
}

void OdDgItemTypeCache::addNew(const OdDgECClassInstancePtr& instance)
{
  ensureLoaded();
  const std::vector<OdDgECClassInstancePtr> before = m_instances;
  if (!instance)
    throw OdError(eInvalidInput);
  if (indexOf(instance->classKey()) >= 0)
    return;
  m_instances.push_back(take(instance));
  m_writeBack = true;
  commit(before);
}

void OdDgItemTypeCache::removeAt(OdUInt32 index)
{
  ensureLoaded();
  const std::vector<OdDgECClassInstancePtr> before = m_instances;
  if (index >= m_instances.size())
    return;
  leave(m_instances[index]);
  m_instances.erase(m_instances.begin() + index);
  m_writeBack = true;
  commit(before);
}

void OdDgItemTypeCache::remove(const OdString& classKey)
{
  ensureLoaded();
  const std::vector<OdDgECClassInstancePtr> before = m_instances;
  bool removed = false;
  for (std::size_t i = m_instances.size(); i-- > 0;)
    if (m_instances[i]->classKey() == classKey)
    {
      leave(m_instances[i]);
      m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  if (removed)
    commit(before);
}

OdDgItemTypeCache& OdDgElement::itemTypes()
{
  Caches& c = caches();
  if (!c.itemTypes)
    c.itemTypes = std::make_shared<OdDgItemTypeCache>(*this);
  return *c.itemTypes;
}

// ---------------------------------------------------------------------------
// References held in X-attributes. Without a codec there is no way to read
// item-type X-attributes, and their references stay as they are.

#include "DgDatabase.h"
#include "DgIdMapping.h"

void OdDgElement::collectXAttributeReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db || !g_codec)
    return;
  for (const OdDgXAttributeEntry& e : getXAttributes(OdDgItemTypeCache::kHandlerId))
  {
    OdDgItemTypeXAttributeData data;
    if (!g_codec->decode(e.data, data))
      throw OdError(eNotThatKindOfClass);
    if (data.libraryHandle == 0)
      continue;
    const OdDgElementId library = db->getElementId(data.libraryHandle);
    if (!library.isNull())
      report(library);
  }
}

bool OdDgElement::translateXAttributeReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin || !g_codec || m_xattr.empty())
    return false;
  OdDgRawXAttributeSet set;
  if (!set.parse(m_xattr.data(), m_xattr.size()))
    return false;
  // Changed in the parsed copy; the stored set changes only when every
  // entry was read.
  bool changed = false;
  for (std::size_t i = 0; i < set.entries().size(); ++i)
  {
    const OdDgXAttributeEntry& entry = set.entries()[i];
    if (entry.handlerId != OdDgItemTypeCache::kHandlerId)
      continue;
    OdDgItemTypeXAttributeData data;
    if (!g_codec->decode(entry.data, data))
      throw OdError(eNotThatKindOfClass);
    const OdUInt64 mapped = origin->remapElementHandle(data.libraryHandle, &mapping, false);
    if (data.libraryHandle != 0 && mapped != data.libraryHandle)
    {
      data.libraryHandle = mapped;
      set.setDataAt(i, g_codec->encode(data));
      changed = true;
    }
  }
  if (!changed)
    return false;
  assertWriteEnabled(false, false);
  OdDgByteArray bytes = set.toBytes();
  m_xattr.swap(bytes);
  if (m_caches)
    m_caches->itemTypes.reset();
  setModified(true);
  return true;
}

#include "elements/DgItemTypes.h"

#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
// The stored form's codec is the X-attribute kinds' and is installed at
// module start-up (extensions/DgItemTypeBinXmlCodec.h); code that keeps
// item types in another form installs its own.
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

void odDgInstallItemTypeXAttributeCodecIfNone(const OdDgItemTypeXAttributeCodec* c)
{
  if (!g_codec)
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
  std::shared_ptr<OdDgECClassInstance> c = odDgCreateECClassInstance(m_schema, m_version, m_class);
  if (!m_prefix.isEmpty())
    c->m_prefix = m_prefix;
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
      instance = odDgCreateECClassInstance(data.schemaName, data.schemaVersion, data.className);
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

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "storage/DgIdMapping.h"

namespace
{
constexpr OdUInt32 kElementSchemaHandler = 0xECDA0000;

// Item type libraries are tag definition sets, the named controls' kind.
OdDgElementId libraryByName(OdDgDatabase* db, const OdString& schemaName)
{
  const auto byName = odDgElementHooks().itemTypeLibraryByName;
  if (!db || schemaName.isEmpty() || !byName)
    return OdDgElementId();
  return byName(db, schemaName);
}

bool readSchemaReference(const OdDgByteArray& data, OdUInt16& prototype, OdUInt16& schema)
{
  const auto read = odDgElementHooks().readElementSchemaReference;
  return read && read(data, prototype, schema);
}

// The library's handle in the mapping's destination: its clone's, else
// the destination's library of the same name; the handle unchanged when
// neither is there.
OdUInt64 remapItemTypeLibrary(const OdDgItemTypeXAttributeData& data, const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  OdDgDatabase* destination = mapping.destinationDatabase();
  const OdUInt64 mapped = data.libraryHandle ? origin->remapElementHandle(data.libraryHandle, &mapping, false) : 0;
  if (mapped != data.libraryHandle || !destination || destination == origin)
    return mapped;
  const OdDgElementId named = libraryByName(destination, data.schemaName);
  return named.isNull() ? data.libraryHandle : named.getHandle();
}
} // namespace

void OdDgElement::collectXAttributeReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  for (const OdDgXAttributeEntry& e : getAllXAttributes())
  {
    if (e.handlerId == OdDgItemTypeCache::kHandlerId && g_codec)
    {
      OdDgItemTypeXAttributeData data;
      if (!g_codec->decode(e.data, data))
        throw OdError(eNotThatKindOfClass);
      const OdDgElementId library = data.libraryHandle ? db->getElementId(data.libraryHandle) : OdDgElementId();
      // A library the handle does not name is found by its name.
      const OdDgElementId found = library.isNull() ? libraryByName(db, data.schemaName) : library;
      if (!found.isNull())
        report(found);
    }
    else if (e.handlerId == kElementSchemaHandler)
    {
      OdUInt16 prototype = 0, schema = 0;
      const auto prototypeAt = odDgElementHooks().prototypeAtIndex;
      if (readSchemaReference(e.data, prototype, schema) && prototype != 0 && prototypeAt)
      {
        const OdDgElementId id = prototypeAt(db, prototype);
        if (!id.isNull())
          report(id);
      }
    }
  }
}

bool OdDgElement::translateXAttributeReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin || m_xattr.empty())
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
    if (entry.handlerId == kElementSchemaHandler)
    {
      OdUInt16 prototype = 0, schema = 0, newPrototype = 0, newSchema = 0;
      const auto remap = odDgElementHooks().remapElementSchemaReference;
      if (!readSchemaReference(entry.data, prototype, schema) || !remap ||
          !remap(prototype, schema, mapping, newPrototype, newSchema) ||
          (newPrototype == prototype && newSchema == schema))
        continue;
      OdDgXAttributeBytes data = entry.data;
      OdByteWriter w(data.data(), data.size());
      w.u16At(0, newPrototype);
      w.u16At(2, newSchema);
      set.setDataAt(i, data);
      changed = true;
      continue;
    }
    if (entry.handlerId != OdDgItemTypeCache::kHandlerId || !g_codec)
      continue;
    OdDgItemTypeXAttributeData data;
    if (!g_codec->decode(entry.data, data))
      throw OdError(eNotThatKindOfClass);
    const OdUInt64 mapped = remapItemTypeLibrary(data, mapping);
    if (mapped != data.libraryHandle)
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
  forgetXAttributeCaches();
  setModified(true);
  return true;
}

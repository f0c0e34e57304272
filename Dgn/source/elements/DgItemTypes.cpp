#include "elements/DgItemTypes.h"

#include "database/DgDatabase.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "record/DgXAttributes.h"
#include "xml/DgECNames.h"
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
      m_indexStale = true;
      m_changed = true;
      return true;
    }
  return false;
}

bool OdDgECClassInstance::removeProperty(const OdString& name)
{
  const auto& index = nameIndex();
  const auto it = index.find(name);
  return it != index.end() && removePropertyValueAt(it->second);
}

const std::map<OdString, OdUInt32>& OdDgECClassInstance::nameIndex() const
{
  if (m_indexStale)
  {
    // A later equal name wins, as a value set later replaces an earlier.
    m_index.clear();
    for (std::size_t i = 0; i < m_properties.size(); ++i)
      m_index[m_properties[i].getName()] = static_cast<OdUInt32>(i);
    m_indexStale = false;
  }
  return m_index;
}

OdDgECSchemaReference OdDgECClassInstance::getSchemaReference() const
{
  // The stored names are encoded already; encoding them again changes
  // nothing.
  return OdDgECSchemaReference(m_schema, m_version, m_prefix);
}

namespace
{
// Struct values nest instances; a chain deeper than this is not walked
// further (the values refuse a value that holds itself).
constexpr int kMaxNestedWalk = 64;

template <class F>
bool anyNested(const std::vector<OdDgECPropertyInstance>& values, int depth, const F& f)
{
  if (depth > kMaxNestedWalk)
    return false;
  for (const OdDgECPropertyInstance& v : values)
  {
    if (const OdDgECClassInstancePtr one = v.getClassInstance())
      if (f(*one, depth + 1))
        return true;
    for (const OdDgECClassInstancePtr& member : v.getClassInstanceArray())
      if (member && f(*member, depth + 1))
        return true;
  }
  return false;
}

void clearModified(OdDgECClassInstance& instance, int depth)
{
  instance.setChanged(false);
  anyNested(static_cast<const OdDgECClassInstance&>(instance).properties(), depth, [](OdDgECClassInstance& nested, int d) {
    clearModified(nested, d);
    return false;
  });
}

bool modified(const OdDgECClassInstance& instance, int depth)
{
  return instance.getModifiedFlag() ||
         anyNested(static_cast<const OdDgECClassInstance&>(instance).properties(), depth,
                   [](const OdDgECClassInstance& nested, int d) { return modified(nested, d); });
}
} // namespace

void OdDgECClassInstance::setModified(bool modified)
{
  if (modified)
    m_changed = true;
  else
    clearModified(*this, 0);
}

bool OdDgECClassInstance::isModified() const
{
  return modified(*this, 0);
}

OdString OdDgECClassInstance::getQualifiedClassName() const
{
  OdString name = m_class;
  name += OdString("_");
  name += m_schema;
  return name;
}

void OdDgECClassInstance::refile(const std::function<void()>& change)
{
  // The registry files an instance under its class: one that changes
  // class leaves its old place first.
  OdDgDatabase* db = m_database;
  if (db)
    db->unregisterECInstance(this);
  change();
  if (db)
    db->registerECInstance(this);
}

void OdDgECClassInstance::assignClassReference(const OdString& schemaName, const OdString& prefix,
                                               const OdString& schemaVersion, const OdString& className)
{
  refile([&] {
    m_schema = schemaName;
    m_prefix = prefix;
    m_version = schemaVersion;
    m_class = className;
  });
  m_changed = true;
}

void OdDgECClassInstance::setSchemaId(OdUInt64 handle)
{
  m_schemaHandle = handle;
  // The schema element, where the schema database has one there, names
  // the schema fields.
  OdDgECSchemaReference schema;
  if (odDgFindECSchemaOfElement(schemaLookupDatabase(), handle, schema))
    setSchemaReference(schema);
  m_changed = true;
}

void OdDgECClassInstance::setDatabase(OdDgDatabase* db)
{
  if (db == m_database)
    return;
  if (m_database)
    m_database->unregisterECInstance(this);
  m_database = db;
}

bool OdDgECClassInstance::setPropertyValue(const OdDgECPropertyInstance& value)
{
  const auto& index = nameIndex();
  const auto it = index.find(value.getName());
  if (it != index.end())
  {
    if (it->second >= m_properties.size())
      throw OdError(eInvalidIndex);
    m_properties[it->second] = value;
  }
  else
  {
    m_properties.push_back(value);
    m_index[value.getName()] = static_cast<OdUInt32>(m_properties.size() - 1);
  }
  m_changed = true;
  return true;
}

OdDgECPropertyInstance OdDgECClassInstance::getPropertyValueAt(OdUInt32 index) const
{
  return index < m_properties.size() ? m_properties[index] : OdDgECPropertyInstance();
}

OdDgECPropertyInstance OdDgECClassInstance::getPropertyValue(const OdString& name) const
{
  const auto& index = nameIndex();
  const auto it = index.find(odDgEncodeECName(name));
  if (it == index.end())
    return OdDgECPropertyInstance();
  if (it->second >= m_properties.size())
    throw OdError(eInvalidIndex);
  return m_properties[it->second];
}

bool OdDgECClassInstance::setPropertyValueAt(OdUInt32 index, const OdDgECPropertyInstance& value)
{
  if (m_properties.empty() || index >= m_properties.size())
    return false;
  const auto& names = nameIndex();
  const auto same = names.find(value.getName());
  if (same != names.end() && same->second != index)
    return false;
  m_index.erase(m_properties[index].getName());
  m_properties[index] = value;
  m_index[value.getName()] = index;
  m_changed = true;
  return true;
}

bool OdDgECClassInstance::removePropertyValue(const OdString& name)
{
  const auto& index = nameIndex();
  const auto it = index.find(odDgEncodeECName(name));
  if (it == index.end())
    return false;
  if (it->second >= m_properties.size())
    throw OdError(eInvalidIndex);
  return removePropertyValueAt(it->second);
}

bool OdDgECClassInstance::removePropertyValueAt(OdUInt32 index)
{
  if (index >= m_properties.size())
    return false;
  m_properties.erase(m_properties.begin() + index);
  m_indexStale = true;
  m_changed = true;
  return true;
}

bool OdDgECClassInstance::isEqualInstance(const OdDgECClassInstance& other) const
{
  if (m_schemaHandle && other.m_schemaHandle && m_schemaHandle != other.m_schemaHandle)
    return false;
  if (m_class != other.m_class || m_schema != other.m_schema || m_version != other.m_version ||
      m_prefix != other.m_prefix || m_properties.size() != other.m_properties.size())
    return false;
  for (const OdDgECPropertyInstance& v : m_properties)
  {
    const auto& names = other.nameIndex();
    const auto it = names.find(v.getName());
    if (it == names.end() || !v.isEqual(other.m_properties[it->second], true))
      return false;
  }
  return true;
}

void OdDgECClassInstance::copyFrom(const OdDgECClassInstance& other)
{
  if (&other == this)
    return;
  // Values first taken aside: `other` may share them with this one.
  const std::vector<OdDgECPropertyInstance> values = other.m_properties;
  const OdString schema = other.m_schema, prefix = other.m_prefix, version = other.m_version,
                 className = other.m_class;
  m_schemaHandle = other.m_schemaHandle;
  m_xml = other.m_xml;
  m_xmlLoaded = other.m_xmlLoaded;
  assignClassReference(schema, prefix, version, className);
  m_properties.clear();
  m_index.clear();
  m_indexStale = false;
  for (const OdDgECPropertyInstance& v : values)
    setPropertyValue(v);
}

std::shared_ptr<OdDgECClassInstance> OdDgECClassInstance::createCopy() const
{
  // Under the bind rule: a class whose schema the database stores gets a
  // generic copy filed there, a standard class its own class.
  std::shared_ptr<OdDgECClassInstance> c =
    odDgCreateECClassInstance(m_schema, m_prefix, m_version, m_class, schemaLookupDatabase(), true);
  if (!m_prefix.isEmpty())
    c->m_prefix = m_prefix;
  c->m_properties = m_properties;
  c->m_library = m_library;
  // A handle this one knows stands; else the copy keeps the one its
  // database gave it.
  if (m_schemaHandle)
    c->m_schemaHandle = m_schemaHandle;
  // The items stay read where they were: read again, they would take the
  // place of values edited since and mark the copy changed.
  c->m_xml = m_xml;
  c->m_xmlLoaded = m_xmlLoaded;
  c->m_indexStale = true;
  // Each value taken marks the copy changed: a copy that holds values is
  // changed whatever the source's flag; an empty one keeps the source's.
  c->m_changed = m_changed || !m_properties.empty();
  return c;
}

OdDgECClassInstance::~OdDgECClassInstance()
{
  if (m_database)
    m_database->unregisterECInstance(this);
}

// ---------------------------------------------------------------------------

namespace
{
OdDgDatabase* residentDatabase(const OdDgElement& e)
{
  return e.elementId().isNull() || e.elementId().getHandle() == 0 ? nullptr : e.database();
}

OdDgElementId libraryOfSchema(OdDgDatabase* db, const OdString& schemaName)
{
  const auto byName = odDgElementHooks().itemTypeLibraryByName;
  if (!db || schemaName.isEmpty() || !byName)
    return OdDgElementId();
  return byName(db, schemaName);
}
} // namespace

OdDgItemTypeCache::~OdDgItemTypeCache()
{
  for (const OdDgECClassInstancePtr& i : m_instances)
    leave(i);
}

OdDgECClassInstancePtr OdDgItemTypeCache::take(const OdDgECClassInstancePtr& instance) const
{
  OdDgECClassInstancePtr stored = instance->isFreeToTake() ? instance : instance->createCopy();
  if (!stored)
    throw OdError(eNotThatKindOfClass);
  stored->m_held = true;
  stored->m_detached = false;
  stored->m_host = &m_element;
  return stored;
}

void OdDgItemTypeCache::leave(const OdDgECClassInstancePtr& instance) const
{
  instance->m_held = false;
  instance->m_detached = true;
  if (instance->m_host == &m_element)
    instance->m_host = nullptr;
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
    loadItemTypeInstances(true);
}

void OdDgItemTypeCache::touch()
{
  // The change is the element's: its write check runs (undo, reactors)
  // and it is marked modified; the X-attributes follow when it is written.
  m_element.assertWriteEnabled(false, false);
  m_element.setModified(true);
  m_writeBack = true;
}

void OdDgItemTypeCache::markChanged()
{
  ensureLoaded();
  touch();
}

void OdDgItemTypeCache::loadItemTypeInstances(bool resolve)
{
  for (const OdDgECClassInstancePtr& i : m_instances)
    leave(i);
  m_instances.clear();
  const std::vector<OdDgXAttributeEntry> stored = m_element.getXAttributes(kHandlerId);
  if (stored.empty())
  {
    m_loaded = true;
    m_writeBack = true;
    return;
  }
  // Not while the database still reads its file with item types deferred,
  // nor while the element changes model: the next use builds the cache.
  OdDgDatabase* db = m_element.database();
  if ((db && db->isLoading() && db->defersItemTypeLoading()) ||
      (m_element.recordFlags() & OdDgRecordFlags::kMovingToModel))
    return;
  OdDgDatabase* resident = residentDatabase(m_element);
  m_loaded = true;
  std::vector<OdDgECClassInstancePtr> built;
  try
  {
    for (const OdDgXAttributeEntry& e : stored)
    {
      OdDgItemTypeXAttributeData data;
      if (!codec().decode(e.data, data))
        throw OdError(eNotThatKindOfClass);
      OdString schemaName = data.schemaName;
      OdString schemaVersion = data.schemaVersion;
      OdString schemaPrefix;
      // The library the X-attribute names decides the schema: its name,
      // and the version and prefix its document gives.
      if (resolve && data.libraryHandle && db)
      {
        const OdDgElementId library = db->getElementId(data.libraryHandle);
        const auto schemaOf = odDgElementHooks().itemTypeLibrarySchema;
        OdString name, version = schemaVersion, prefix;
        if (!library.isNull() && !library.isErased() && schemaOf && schemaOf(library, name, version, prefix) &&
            !name.isEmpty())
        {
          schemaName = name;
          schemaVersion = version;
          schemaPrefix = prefix;
        }
      }
      // An element holds one instance of a class key: a second X-attribute
      // of the same class, schema and version adds to the first's values
      // (one library gives one schema one prefix).
      OdDgECClassInstancePtr instance;
      for (const OdDgECClassInstancePtr& b : built)
        if (b->getClassName() == data.className && b->getSchemaName() == schemaName &&
            b->getSchemaVersion() == schemaVersion)
          instance = b;
      const bool isNew = !instance;
      if (isNew)
      {
        instance = odDgCreateECClassInstance(schemaName, schemaVersion, data.className, db);
        if (!schemaPrefix.isEmpty())
          instance->setSchemaPrefix(schemaPrefix);
        instance->setLibraryHandle(data.libraryHandle);
      }
      for (const OdDgECPropertyInstance& p : data.properties)
        instance->setProperty(p);
      instance->setChanged(false);
      if (isNew)
      {
        instance->m_held = true;
        instance->m_host = &m_element;
        built.push_back(instance);
        // A custom instance knows the element it describes.
        if (resident)
          if (OdDgECCustomClassInstance* custom = dynamic_cast<OdDgECCustomClassInstance*>(instance.get()))
            custom->bindToElement(m_element.elementId());
      }
    }
  }
  catch (...)
  {
    for (const OdDgECClassInstancePtr& i : built)
      leave(i);
    m_loaded = false;
    throw;
  }
  m_instances.swap(built);
  m_writeBack = true;
}

void OdDgItemTypeCache::saveItemTypeInstances()
{
  if (!m_writeBack)
    return;
  OdDgDatabase* db = m_element.database();
  // Encoded first, so that a failure leaves the stored X-attributes alone.
  std::vector<OdDgXAttributeEntry> encoded;
  for (std::size_t i = 0; i < m_instances.size(); ++i)
  {
    const OdDgECClassInstance& inst = *m_instances[i];
    if (inst.properties().empty())
      continue;
    OdDgItemTypeXAttributeData data;
    data.schemaName = inst.getSchemaName();
    data.schemaVersion = inst.getSchemaVersion();
    data.className = inst.getClassName();
    const OdDgElementId library = libraryOfSchema(db, inst.getSchemaName());
    data.libraryHandle = library.isNull() ? inst.libraryHandle() : library.getHandle();
    data.properties = inst.properties();
    OdDgXAttributeEntry entry;
    entry.handlerId = kHandlerId;
    entry.xAttributeId = static_cast<OdUInt32>(i + 1);
    entry.data = codec().encode(data);
    encoded.push_back(entry);
  }
  // Written as the element's stored form, not as a change of it: the
  // change was marked when the cache changed.
  OdDgRawXAttributeSet set;
  const OdDgByteArray& stored = m_element.xAttributeSet();
  if (!stored.empty() && !set.parse(stored.data(), stored.size()))
    throw OdError(eInvalidInput);
  const std::size_t removed = set.removeByHandler(kHandlerId);
  if (removed == 0 && encoded.empty())
    return;
  if (m_element.xAttributeSet().empty())
    set.setOwnerHandle(m_element.elementId().getHandle() ? m_element.elementId().getHandle()
                                                          : m_element.displayHeader().handle);
  for (const OdDgXAttributeEntry& e : encoded)
    set.append(e);
  OdDgByteArray bytes = encoded.empty() && set.entries().empty() ? OdDgByteArray() : set.toBytes();
  m_element.putXAttributeBytes(bytes);
}

void OdDgItemTypeCache::collectItemTypeReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  m_element.collectXAttributeReferences(report);
}

OdUInt32 OdDgItemTypeCache::getItemTypeInstanceCount()
{
  ensureLoaded();
  return static_cast<OdUInt32>(m_instances.size());
}

OdDgECClassInstancePtr OdDgItemTypeCache::getItemTypeInstanceAt(OdUInt32 index)
{
  ensureLoaded();
  return index < m_instances.size() ? m_instances[index] : OdDgECClassInstancePtr();
}

namespace
{
// Instances are told apart by the whole class reference (schema name,
// version, prefix and class name, exactly): two versions of one schema are
// two classes, and a caller who names one must not get or replace the other.
bool sameClass(const OdDgECClassInstance& instance, const OdDgECClassReference& r)
{
  return instance.getClassReference() == r;
}
} // namespace

int OdDgItemTypeCache::indexOf(const OdDgECClassReference& r) const
{
  for (std::size_t i = 0; i < m_instances.size(); ++i)
    if (sameClass(*m_instances[i], r))
      return static_cast<int>(i);
  return -1;
}

OdDgECClassInstancePtr OdDgItemTypeCache::findItemTypeInstance(const OdDgECClassReference& classReference)
{
  ensureLoaded();
  const int i = indexOf(classReference);
  return i < 0 ? OdDgECClassInstancePtr() : m_instances[static_cast<std::size_t>(i)];
}

void OdDgItemTypeCache::removeItemTypeInstance(const OdDgECClassReference& classReference)
{
  ensureLoaded();
  if (indexOf(classReference) < 0)
    return;
  // The element changes; the write-back mark stays as it was.
  m_element.assertWriteEnabled(false, false);
  m_element.setModified(true);
  for (std::size_t i = m_instances.size(); i-- > 0;)
    if (sameClass(*m_instances[i], classReference))
    {
      leave(m_instances[i]);
      m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

OdDgECClassInstancePtr OdDgItemTypeCache::findItemTypeInstance(const OdString& classKey)
{
  ensureLoaded();
  const int i = indexOf(classKey);
  return i < 0 ? OdDgECClassInstancePtr() : m_instances[static_cast<std::size_t>(i)];
}

void OdDgItemTypeCache::setItemTypeInstanceAt(OdUInt32 index, const OdDgECClassInstancePtr& instance)
{
  ensureLoaded();
  if (!instance)
    throw OdError(eInvalidInput);
  const int same = indexOf(instance->getClassReference());
  if (same >= 0 && static_cast<OdUInt32>(same) != index)
    return;
  if (index >= m_instances.size())
    throw OdError(eInvalidIndex);
  touch();
  OdDgECClassInstancePtr stored = take(instance);
  if (m_instances[index] != stored)
    leave(m_instances[index]);
  m_instances[index] = stored;
}

void OdDgItemTypeCache::addItemTypeInstance(const OdDgECClassInstancePtr& instance)
{
  ensureLoaded();
  if (!instance)
    throw OdError(eInvalidInput);
  const int same = indexOf(instance->getClassReference());
  if (same < 0)
  {
    addNewItemTypeInstance(instance);
    return;
  }
  touch();
  OdDgECClassInstancePtr stored = take(instance);
  if (m_instances[static_cast<std::size_t>(same)] != stored)
    leave(m_instances[static_cast<std::size_t>(same)]);
  m_instances[static_cast<std::size_t>(same)] = stored;
}

void OdDgItemTypeCache::addNewItemTypeInstance(const OdDgECClassInstancePtr& instance)
{
  ensureLoaded();
  if (!instance)
    throw OdError(eInvalidInput);
  if (indexOf(instance->getClassReference()) >= 0)
    return;
  touch();
  m_instances.push_back(take(instance));
}

void OdDgItemTypeCache::removeItemTypeInstanceAt(OdUInt32 index)
{
  ensureLoaded();
  if (index >= m_instances.size())
    return;
  touch();
  leave(m_instances[index]);
  m_instances.erase(m_instances.begin() + index);
}

void OdDgItemTypeCache::removeItemTypeInstance(const OdString& classKey)
{
  ensureLoaded();
  bool any = false;
  for (const OdDgECClassInstancePtr& i : m_instances)
    any = any || i->classKey() == classKey;
  if (!any)
    return;
  // The element changes; the write-back mark stays as it was.
  m_element.assertWriteEnabled(false, false);
  m_element.setModified(true);
  for (std::size_t i = m_instances.size(); i-- > 0;)
    if (m_instances[i]->classKey() == classKey)
    {
      leave(m_instances[i]);
      m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

OdDgItemTypeCache& OdDgElement::itemTypes()
{
  Caches& c = caches();
  if (!c.itemTypes)
    c.itemTypes = std::make_shared<OdDgItemTypeCache>(*this);
  return *c.itemTypes;
}

void OdDgElement::saveItemTypeInstances() const
{
  if (m_caches && m_caches->itemTypes)
    m_caches->itemTypes->saveItemTypeInstances();
}

// ---------------------------------------------------------------------------
// References held in X-attributes. Without a codec there is no way to read
// item-type X-attributes, and their references stay as they are.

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

// The triangles display settings of a terrain element name an element by
// handle (code 1001 at 0; at 36 the form, 1 for a 4-byte handle at 38,
// else an 8-byte one). The handle goes through the mapping like the other
// references an element keeps; one the mapping does not know stays.
constexpr OdUInt32 kTerrainGraphicsSettingsHandler = 0x58EC0136;
constexpr OdUInt16 kTrianglesRecordCode = 1001;
constexpr std::size_t kTrianglesHandleAt = 38;

OdUInt64 storedU64(const OdDgByteArray& data, std::size_t at, std::size_t size)
{
  OdUInt64 v = 0;
  for (std::size_t i = 0; i < size; ++i)
    v |= static_cast<OdUInt64>(data[at + i]) << (8 * i);
  return v;
}

// False when the record names no element, is not a triangles record or is
// too short for its handle, or when the handle maps to itself.
bool remapTrianglesHandle(const OdDgByteArray& data, const OdDgIdMapping& mapping, OdDgByteArray& out)
{
  if (data.size() < kTrianglesHandleAt + 4 || storedU64(data, 0, 2) != kTrianglesRecordCode)
    return false;
  const bool narrow = storedU64(data, 36, 2) == 1;
  const std::size_t width = narrow ? 4 : 8;
  if (data.size() < kTrianglesHandleAt + width)
    return false;
  const OdUInt64 handle = storedU64(data, kTrianglesHandleAt, width);
  if (handle == 0)
    return false;
  const OdUInt64 mapped = mapping.originDatabase()->remapElementHandle(handle, &mapping, false);
  if (mapped == handle)
    return false;
  out = data;
  if (narrow && mapped > 0xFFFFFFFFu)
  {
    // The 4-byte form cannot hold it: the body takes the 8-byte form (its
    // length word 10, form 2), the bytes behind the handle staying.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(kTrianglesHandleAt + 4), 4, 0);
    OdByteWriter w(out.data(), out.size());
    w.u16At(34, 10);
    w.u16At(36, 2);
    w.u64At(kTrianglesHandleAt, mapped);
    return true;
  }
  OdByteWriter w(out.data(), out.size());
  if (narrow)
    w.u32At(kTrianglesHandleAt, static_cast<OdUInt32>(mapped));
  else
    w.u64At(kTrianglesHandleAt, mapped);
  return true;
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
  OdUInt64 named = data.libraryHandle;
  odDgMapNamedObjectHandle(data.schemaName, data.libraryHandle, named, mapping);
  return named;
}
} // namespace

bool odDgMapNamedObjectHandle(const OdString& name, OdUInt64 sourceHandle, OdUInt64& handle,
                              const OdDgIdMapping& mapping)
{
  OdString named = name;
  OdDgDatabase* origin = mapping.originDatabase();
  if (named.isEmpty() && origin && sourceHandle != 0)
    if (const auto nameOf = odDgElementHooks().namedObjectName)
      named = nameOf(origin->getElementId(sourceHandle));
  if (named.isEmpty())
    return false;
  const OdDgElementId found = libraryByName(mapping.destinationDatabase(), named);
  if (found.isNull())
    return false;
  handle = found.getHandle();
  return true;
}

void OdDgElement::collectXAttributeReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;

  for (const OdDgXAttributeEntry& e : getAllXAttributes())
  {
    if (odDgNamesTemplate(e.handlerId))
    {
      // The element's template, or a template's parent, comes along.
      if (const OdUInt32 handle = odDgTemplateHandleOf(e.handlerId, e.data))
      {
        const OdDgElementId id = db->getElementId(handle);
        if (!id.isNull())
          report(id);
      }
    }
    else if (e.handlerId == OdDgItemTypeCache::kHandlerId && g_codec)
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
  // Then the libraries of the cached instances, which may name libraries
  // the stored X-attributes do not yet: a copy takes them along.
  if (m_caches && m_caches->itemTypes && m_caches->itemTypes->isLoaded())
    for (const OdDgECClassInstancePtr& i : m_caches->itemTypes->m_instances)
    {
      const OdDgElementId library = libraryByName(db, i->getSchemaName());
      if (!library.isNull())
        report(library);
    }
}

bool OdDgElement::translateXAttributeReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin || xAttributeSet().empty())
    return false;
  OdDgRawXAttributeSet set;
  if (!set.parse(xAttributeSet().data(), xAttributeSet().size()))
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
    if (entry.handlerId == kTerrainGraphicsSettingsHandler)
    {
      OdDgXAttributeBytes data;
      if (remapTrianglesHandle(entry.data, mapping, data))
      {
        set.setDataAt(i, data);
        changed = true;
      }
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
  putXAttributeBytes(bytes);
  forgetXAttributeCaches();
  setModified(true);
  return true;
}

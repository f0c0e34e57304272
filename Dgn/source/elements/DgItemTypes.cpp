#include "elements/DgItemTypes.h"

#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "extensions/DgXAttributesBinXml.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
typedef OdDgECPropertyInstance P;
typedef OdDgBECXMLVariant V;
typedef OdDgBinXMLVariantAccess A;

// EC booleans travel as the small values 0 and 1; empty strings and arrays
// keep their kind, so that they read back as what they were.
V toVariant(const P& p)
{
  V v;
  switch (p.getType())
  {
  case P::kBool: A::setSmall(v, p.getBool() ? 1 : 0); break;
  case P::kByte: A::setByte(v, p.getByte()); break;
  case P::kShort: A::setShort(v, p.getShort()); break;
  case P::kInt32: A::setInt32(v, p.getInt32()); break;
  case P::kInt64: A::setInt64(v, p.getInt64()); break;
  case P::kDouble: A::setDouble(v, p.getDouble()); break;
  case P::kDateTime: A::setDateTime(v, p.getDateTime()); break;
  case P::kString: A::setString(v, p.getString()); break;
  case P::kPoint3d: A::setPoint(v, p.getPoint()); break;
  case P::kBinary: A::setBinary(v, p.getBinary()); break;
  case P::kBoolArray: A::setBoolArray(v, p.getBoolArray()); break;
  case P::kByteArray: A::setByteArray(v, p.getByteArray()); break;
  case P::kShortArray: A::setShortArray(v, p.getShortArray()); break;
  case P::kInt32Array: A::setInt32Array(v, p.getInt32Array()); break;
  case P::kInt64Array: A::setInt64Array(v, p.getInt64Array()); break;
  case P::kDoubleArray: A::setDoubleArray(v, p.getDoubleArray()); break;
  case P::kDateTimeArray: A::setDateTimeArray(v, p.getDateTimeArray()); break;
  case P::kStringArray: A::setStringArray(v, p.getStringArray()); break;
  case P::kPoint3dArray: A::setPointArray(v, p.getPointArray()); break;
  case P::kBinaryArray: A::setBinaryArray(v, p.getBinaryArray()); break;
  default: break;
  }
  return v;
}

// Without the schema a small value cannot tell a boolean from a small
// integer; it reads as the integer, which loses nothing.
P fromVariant(const OdString& name, const V& v)
{
  P p(name);
  const OdUInt32 f = v.flags();
  if (f & V::kBool) p.setInt32(v.smallValue());
  else if (f & kDgBinXmlBooleanKind) p.setBool(A::boolean(v));
  else if (f & V::kByte) p.setByte(v.smallValue());
  else if (f & V::kShort) p.setShort(v.shortValue());
  else if (f & V::kInt32) p.setInt32(v.int32Value());
  else if (f & V::kInt64) p.setInt64(v.int64Value());
  else if (f & V::kDouble) p.setDouble(v.doubleValue());
  else if (f & V::kString) p.setString(v.stringValue());
  else if (f & V::kBinary) p.setBinary(v.binaryValue());
  else if (f & V::kPoint) p.setPoint(v.pointValue());
  else if (f & V::kDateTime) p.setDateTime(v.dateTimeValue());
  else if (f & V::kStringArray) p.setStringArray(v.stringArray());
  else if (f & V::kBoolArray) p.setBoolArray(v.boolArray());
  else if (f & V::kByteArray) p.setByteArray(v.byteArray());
  else if (f & V::kShortArray) p.setShortArray(v.shortArray());
  else if (f & V::kInt32Array) p.setInt32Array(v.int32Array());
  else if (f & V::kInt64Array) p.setInt64Array(v.int64Array());
  else if (f & V::kDoubleArray) p.setDoubleArray(v.doubleArray());
  else if (f & V::kDateTimeArray) p.setDateTimeArray(v.dateTimeArray());
  else if (f & V::kPointArray) p.setPointArray(v.pointArray());
  else if (f & V::kBinaryArray) p.setBinaryArray(v.binaryArray());
  return p;
}

// Item types as the files store them: one binary-XML document each, whose
// root's children are the property values. A nested node (a structure
// value) reads as a value of the class-instance kind without its members.
class BinXmlItemTypeCodec : public OdDgItemTypeXAttributeCodec
{
public:
  bool decode(const std::vector<OdUInt8>& data, OdDgItemTypeXAttributeData& out) const override
  {
    OdDgItemTypeXAttributeFields fields;
    if (!odDgReadItemTypeXAttribute(data, fields))
      return false;
    OdDgItemTypeXAttributeData read;
    read.schemaName = fields.schema;
    read.schemaVersion = fields.version;
    read.className = fields.document.getName();
    read.libraryHandle = fields.library;
    if (const OdDgBinXMLNodePtr root = fields.document.getRootNode())
      for (OdUInt32 i = 0; i < root->getChildCount(); ++i)
      {
        const OdDgBinXMLItemPtr child = root->getChild(i);
        if (child->isNode())
        {
          P p(child->getName());
          p.setClassInstanceKind(false);
          read.properties.push_back(p);
        }
        else
          read.properties.push_back(fromVariant(child->getName(), static_cast<const OdDgBinXMLValue&>(*child).value()));
      }
    out = read;
    return true;
  }

  std::vector<OdUInt8> encode(const OdDgItemTypeXAttributeData& in) const override
  {
    OdDgItemTypeXAttributeFields fields;
    fields.library = in.libraryHandle;
    fields.schema = in.schemaName;
    fields.version = in.schemaVersion;
    fields.document.setName(in.className);
    OdDgBinXMLNode root;
    for (const P& p : in.properties)
    {
      if (p.getType() == P::kClassInstance || p.getType() == P::kClassInstanceArray)
        root.addChildClone(OdDgBinXMLNode(p.getName()));
      else
        root.addChildCloneWithArg(OdDgBinXMLValue(p.getName(), toVariant(p)));
    }
    if (root.getChildCount())
      fields.document.setRootNode(root);
    return odDgWriteItemTypeXAttribute(fields);
  }
};

const OdDgItemTypeXAttributeCodec& binXmlCodec()
{
  static const BinXmlItemTypeCodec codec;
  return codec;
}

// The stored form is there from the start; code that keeps item types in
// another form installs its own codec.
const OdDgItemTypeXAttributeCodec* g_codec = &binXmlCodec();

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

const OdDgItemTypeXAttributeCodec& odDgBinXmlItemTypeXAttributeCodec()
{
  return binXmlCodec();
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

#include <cwchar>

#include "elements/DgCloneRemap.h"
#include "database/DgDatabase.h"
#include "storage/DgIdMapping.h"
#include "extensions/DgNamedControls.h"

namespace
{
constexpr OdUInt32 kElementSchemaHandler = 0xECDA0000;
const wchar_t kItemTypePrefix[] = L"DgnCustomItemTypes_";

// An item type names its library by the schema name, which carries the
// prefix the table's names go without.
OdString libraryNameOf(const OdString& schemaName)
{
  const int n = static_cast<int>(std::wcslen(kItemTypePrefix));
  if (schemaName.getLength() > n && schemaName.left(n) == OdString(kItemTypePrefix))
    return schemaName.mid(n);
  return schemaName;
}

OdDgElementId libraryByName(OdDgDatabase* db, const OdString& schemaName)
{
  if (!db || schemaName.isEmpty())
    return OdDgElementId();
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  return odDgTagSetTableGetAt(table.get(), libraryNameOf(schemaName));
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
      if (odDgReadElementSchemaReference(e.data, prototype, schema) && prototype != 0)
      {
        const OdDgElementId id = odDgPrototypeTableGetAtIndex(db, prototype);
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
      if (!odDgReadElementSchemaReference(entry.data, prototype, schema) ||
          !odDgRemapElementSchemaReference(prototype, schema, mapping, newPrototype, newSchema) ||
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

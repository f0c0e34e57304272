// Dictionaries: the standard one, the process-wide registry and the
// property dictionary over descriptors.

#include "OdRxDictionary.h"

#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "OdRxIterator.h"
#include "OdRxModule.h"
#include "OdRxObjectImpl.h"
#include "OdRxOverrule.h"
#include "OdRxSystemServices.h"
#include "OdRxThreadPoolService.h"
#include "OdStreamBuf.h"
#include "OdVariant.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxDictionaryIterator, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxIterator, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxDictionary, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxPropDesc, OdRxObject, nullptr)

namespace
{
struct Snapshot
{
  OdUInt32 id;
  OdString key;
  OdRxObjectPtr object;
};

// Iterator over entries copied when it was made.
class SnapshotIterator : public OdRxDictionaryIterator
{
public:
  std::vector<Snapshot> m_entries;
  size_t m_pos = 0;

  bool done() const override { return m_pos >= m_entries.size(); }
  bool next() override
  {
    if (m_pos < m_entries.size())
      ++m_pos;
    return m_pos < m_entries.size();
  }
  OdRxObjectPtr object() const override { return done() ? OdRxObjectPtr() : m_entries[m_pos].object; }
  OdString getKey() const override { return done() ? OdString() : m_entries[m_pos].key; }
  OdUInt32 id() const override { return done() ? OdRxDictionary::kNoId : m_entries[m_pos].id; }
};

OdRxDictionaryIteratorPtr makeIterator(std::vector<Snapshot>&& entries)
{
  OdSmartPtr<OdRxDictionaryIterator> pIter = OdRxObjectImpl<SnapshotIterator, OdRxDictionaryIterator>::createObject();
  static_cast<SnapshotIterator*>(pIter.get())->m_entries = std::move(entries);
  return pIter;
}

// The standard dictionary: entries by id in insertion order, an index by key.
// One mutex makes every operation atomic; objects leave through the returned
// smart pointers, so nothing is destroyed while the mutex is held.
class MapDictionary : public OdRxDictionary
{
  struct Entry
  {
    OdString key;
    OdRxObjectPtr object;
    bool used = false;
  };

  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  std::map<std::wstring, OdUInt32> m_index;
  OdUInt32 m_count = 0;
  bool m_caseSensitive = true;

  std::wstring indexKey(const OdString& key) const
  {
    std::wstring s(key.c_str());
    if (!m_caseSensitive)
    {
      for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    }
    return s;
  }
  OdUInt32 findId(const OdString& key) const
  {
    auto it = m_index.find(indexKey(key));
    return it == m_index.end() ? kNoId : it->second;
  }
  bool validId(OdUInt32 id) const { return id < m_entries.size() && m_entries[id].used; }

public:
  void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

  OdRxObjectPtr getAt(const OdString& key) const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    OdUInt32 id = findId(key);
    return id == kNoId ? OdRxObjectPtr() : m_entries[id].object;
  }
  OdRxObjectPtr getAt(OdUInt32 id) const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return validId(id) ? m_entries[id].object : OdRxObjectPtr();
  }
  OdRxObjectPtr putAt(const OdString& key, OdRxObject* pObject, OdUInt32* pRetId) override
  {
    OdRxObjectPtr pOld;
    std::lock_guard<std::mutex> lock(m_mutex);
    OdUInt32 id = findId(key);
    if (id == kNoId)
    {
      if (m_entries.size() >= kNoId)
        throw OdError(eOutOfMemory);
      id = static_cast<OdUInt32>(m_entries.size());
      Entry entry;
      entry.key = key;
      entry.object = pObject;
      entry.used = true;
      m_entries.push_back(std::move(entry));
      m_index[indexKey(key)] = id;
      ++m_count;
    }
    else
    {
      pOld = m_entries[id].object;
      m_entries[id].object = pObject;
    }
    if (pRetId)
      *pRetId = id;
    return pOld;
  }
  OdRxObjectPtr putAt(OdUInt32 id, OdRxObject* pObject) override
  {
    OdRxObjectPtr pOld;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!validId(id))
      throw OdError_InvalidIndex();
    pOld = m_entries[id].object;
    m_entries[id].object = pObject;
    return pOld;
  }
  OdRxObjectPtr remove(const OdString& key) override
  {
    OdRxObjectPtr pOld;
    std::lock_guard<std::mutex> lock(m_mutex);
    OdUInt32 id = findId(key);
    if (id != kNoId)
      pOld = removeId(id);
    return pOld;
  }
  OdRxObjectPtr remove(OdUInt32 id) override
  {
    OdRxObjectPtr pOld;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (validId(id))
      pOld = removeId(id);
    return pOld;
  }
  bool has(const OdString& key) const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return findId(key) != kNoId;
  }
  bool has(OdUInt32 id) const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return validId(id);
  }
  OdUInt32 idAt(const OdString& key) const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return findId(key);
  }
  OdString keyAt(OdUInt32 id) const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return validId(id) ? m_entries[id].key : OdString();
  }
  OdUInt32 numEntries() const override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }
  OdRxDictionaryIteratorPtr newIterator() const override
  {
    std::vector<Snapshot> entries;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      entries.reserve(m_count);
      for (OdUInt32 id = 0; id < m_entries.size(); ++id)
      {
        if (m_entries[id].used)
          entries.push_back(Snapshot{id, m_entries[id].key, m_entries[id].object});
      }
    }
    return makeIterator(std::move(entries));
  }
  bool isCaseSensitive() const override { return m_caseSensitive; }

private:
  // Called with the mutex held; the object goes to the caller.
  OdRxObjectPtr removeId(OdUInt32 id)
  {
    Entry& entry = m_entries[id];
    m_index.erase(indexKey(entry.key));
    OdRxObjectPtr pOld(entry.object.detach(), kOdRxAttach);
    entry.key = OdString();
    entry.used = false;
    --m_count;
    return pOld;
  }
};

struct Registry
{
  OdRxDictionaryPtr root;
  OdRxDictionaryPtr classes;
  OdRxDictionaryPtr services;
};

// Built once and never destroyed: descriptors and services may be released
// by other statics' destructors at exit, after this one would have gone.
Registry& registry()
{
  static Registry* s_pRegistry = [] {
    Registry* p = new Registry;
    p->root = odrxCreateRxDictionary();
    p->classes = odrxCreateRxDictionary();
    p->services = odrxCreateRxDictionary();
    p->root->putAt(OdString("ClassDictionary"), p->classes.get());
    p->root->putAt(OdString("ServiceDictionary"), p->services.get());
    return p;
  }();
  return *s_pRegistry;
}
} // namespace

OdRxDictionaryPtr odrxCreateRxDictionary(bool caseSensitive)
{
  OdSmartPtr<OdRxDictionary> pDict = OdRxObjectImpl<MapDictionary, OdRxDictionary>::createObject();
  static_cast<MapDictionary*>(pDict.get())->setCaseSensitive(caseSensitive);
  return pDict;
}

OdRxDictionaryPtr odrxSysRegistry()
{
  return registry().root;
}

// The class dictionary as the class factory reaches it: without making the
// platform's classes first, which would call the factory again.
OdRxDictionaryPtr odrxClassDictionaryForFactory()
{
  return registry().classes;
}

namespace
{
// The platform's own classes are in the class dictionary from its first use
// on, whether or not anything asked for their descriptors yet.
void ensurePlatformClasses()
{
  static const bool s_done = [] {
    const OdRxClass* classes[] = {
      OdRxObject::desc(), OdRxClass::desc(), OdRxDictionary::desc(), OdRxDictionaryIterator::desc(),
      OdRxPropDesc::desc(), OdRxOverrule::desc(), OdRxModule::desc(), OdRxDynamicLinker::desc(),
      OdStreamBuf::desc(), OdRxSystemServices::desc(), OdApcAtom::desc(), OdApcQueue::desc(),
      OdRxThreadPoolService::desc(), OdRxVariant::desc(),
    };
    return classes[0] != nullptr;
  }();
  (void)s_done;
}
} // namespace

OdRxDictionaryPtr odrxClassDictionary()
{
  ensurePlatformClasses();
  return registry().classes;
}

OdRxDictionaryPtr odrxServiceDictionary()
{
  return registry().services;
}

OdRxObjectPtr odrxGetService(const OdString& name)
{
  OdRxObjectPtr pService = registry().root->getAt(name);
  if (pService.isNull())
    pService = registry().services->getAt(name);
  return pService;
}

// ---------------------------------------------------------------------------
// Property dictionaries

namespace
{
OdRxPropDescPtr descriptorAt(const OdRxDictionaryPtr& pMap, const OdString& key)
{
  return pMap.isNull() ? OdRxPropDescPtr() : OdRxPropDesc::cast(pMap->getAt(key).get());
}
OdRxPropDescPtr descriptorAt(const OdRxDictionaryPtr& pMap, OdUInt32 id)
{
  return pMap.isNull() ? OdRxPropDescPtr() : OdRxPropDesc::cast(pMap->getAt(id).get());
}
} // namespace

OdRxObjectPtr OdRxNamedValueDictionary::getAt(const OdString& key) const
{
  OdRxPropDescPtr pDesc = descriptorAt(propertyMap(), key);
  return pDesc.isNull() ? OdRxObjectPtr() : pDesc->get(this);
}

OdRxObjectPtr OdRxNamedValueDictionary::getAt(OdUInt32 id) const
{
  OdRxPropDescPtr pDesc = descriptorAt(propertyMap(), id);
  return pDesc.isNull() ? OdRxObjectPtr() : pDesc->get(this);
}

OdRxObjectPtr OdRxNamedValueDictionary::putAt(const OdString& key, OdRxObject* pObject, OdUInt32* pRetId)
{
  OdRxDictionaryPtr pMap = propertyMap();
  OdRxPropDescPtr pDesc = descriptorAt(pMap, key);
  if (pDesc.isNull())
    throw OdError(eKeyNotFound);
  OdRxObjectPtr pOld = pDesc->get(this);
  pDesc->put(this, pObject);
  if (pRetId)
    *pRetId = pMap->idAt(key);
  return pOld;
}

OdRxObjectPtr OdRxNamedValueDictionary::putAt(OdUInt32 id, OdRxObject* pObject)
{
  OdRxPropDescPtr pDesc = descriptorAt(propertyMap(), id);
  if (pDesc.isNull())
    throw OdError_InvalidIndex();
  OdRxObjectPtr pOld = pDesc->get(this);
  pDesc->put(this, pObject);
  return pOld;
}

OdRxObjectPtr OdRxNamedValueDictionary::remove(const OdString&)
{
  throw OdError(eNotApplicable);
}

OdRxObjectPtr OdRxNamedValueDictionary::remove(OdUInt32)
{
  throw OdError(eNotApplicable);
}

bool OdRxNamedValueDictionary::has(const OdString& key) const
{
  OdRxDictionaryPtr pMap = propertyMap();
  return !pMap.isNull() && pMap->has(key);
}

bool OdRxNamedValueDictionary::has(OdUInt32 id) const
{
  OdRxDictionaryPtr pMap = propertyMap();
  return !pMap.isNull() && pMap->has(id);
}

OdUInt32 OdRxNamedValueDictionary::idAt(const OdString& key) const
{
  OdRxDictionaryPtr pMap = propertyMap();
  return pMap.isNull() ? kNoId : pMap->idAt(key);
}

OdString OdRxNamedValueDictionary::keyAt(OdUInt32 id) const
{
  OdRxDictionaryPtr pMap = propertyMap();
  return pMap.isNull() ? OdString() : pMap->keyAt(id);
}

OdUInt32 OdRxNamedValueDictionary::numEntries() const
{
  OdRxDictionaryPtr pMap = propertyMap();
  return pMap.isNull() ? 0 : pMap->numEntries();
}

OdRxDictionaryIteratorPtr OdRxNamedValueDictionary::newIterator() const
{
  std::vector<Snapshot> entries;
  OdRxDictionaryPtr pMap = propertyMap();
  if (!pMap.isNull())
  {
    for (OdRxDictionaryIteratorPtr pIt = pMap->newIterator(); !pIt->done(); pIt->next())
    {
      OdRxPropDescPtr pDesc = OdRxPropDesc::cast(pIt->object().get());
      if (!pDesc.isNull())
        entries.push_back(Snapshot{pIt->id(), pIt->getKey(), pDesc->get(this)});
    }
  }
  return makeIterator(std::move(entries));
}

bool OdRxNamedValueDictionary::isCaseSensitive() const
{
  OdRxDictionaryPtr pMap = propertyMap();
  return pMap.isNull() || pMap->isCaseSensitive();
}

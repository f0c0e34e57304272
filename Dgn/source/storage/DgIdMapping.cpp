/*
 * Keeps the pairs of a clone in a hash map by source stub, beside a list of keys that fixes the
 * iteration order. Removing a pair only unmarks its entry, so the list and the map go on naming
 * the same keys. Iterators walk the list and ask lookup about each key, which is how they pass by
 * the removed ones.
 */
#include "storage/DgIdMapping.h"

#include "OdError.h"
#include "OdRxObjectImpl.h"

RX_DEFINE_CLASS_MEMBERS(OdDgIdMapping, OdRxObject, "OdDgIdMapping", true)
RX_CONS_DEFINE_MEMBERS(OdDgIdMappingImpl, OdDgIdMapping, OdDgIdMappingImpl)
RX_NO_CONS_DEFINE_MEMBERS(OdDgIdMappingIter, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgIdMappingIterImpl, OdDgIdMappingIter)

OdDgIdMappingPtr OdDgIdMapping::createObject()
{
  OdRxClass* impl = OdDgIdMappingImpl::desc();
  if (!impl)
    throw OdError(eNotInitializedYet);
  OdDgIdMappingPtr m = OdDgIdMapping::cast(impl->create().get());
  if (m.isNull())
    throw OdError(eNotInitializedYet);
  return m;
}

OdRxObjectPtr OdDgIdMapping::pseudoConstructor()
{
  return OdRxObjectPtr(createObject().get());
}

OdDgIdMappingPtr OdDgIdMapping::createObject(int cloneContext)
{
  OdDgIdMappingPtr m = createObject();
  m->m_context = cloneContext;
  return m;
}

void OdDgIdMapping::assign(const OdDgIdPair& pair)
{
  OdDgElementStub* stub = pair.key.stub();
  if (!stub)
    throw OdError(eNullObjectId);
  auto it = m_entries.find(stub);
  if (it == m_entries.end())
  {
    // A key stays listed once, also after its pair was removed.
    m_keys.push_back(stub);
    it = m_entries.emplace(stub, Entry()).first;
  }
  // A second assign for a key replaces its value and flags but not its place: after assigning A
  // and B, removing A and assigning A again, iteration still gives A, then B.
  it->second.mapped = true;
  it->second.pair = pair;
}

bool OdDgIdMapping::lookup(OdDgIdPair& pair) const
{
  const auto it = m_entries.find(pair.key.stub());
  if (!pair.key.stub() || it == m_entries.end() || !it->second.mapped)
    return false;
  const OdDgIdPair& stored = it->second.pair;
  // Written only on success, so a failed lookup leaves the caller's pair as it was.
  pair.value = stored.value;
  pair.cloned = stored.cloned;
  pair.ownerTranslated = stored.ownerTranslated;
  pair.primary = stored.primary;
  return true;
}

bool OdDgIdMapping::remove(const OdDgElementId& key)
{
  const auto it = m_entries.find(key.stub());
  if (!key.stub() || it == m_entries.end() || !it->second.mapped)
    return false;
  it->second.mapped = false;
  it->second.pair = OdDgIdPair(key);
  return true;
}

OdDgIdMappingIterPtr OdDgIdMapping::newIterator() const
{
  OdDgIdMappingIterPtr it(new OdRxObjectImpl<OdDgIdMappingIterImpl>(), kOdRxAttach);
  it->m_mapping = this;
  // Needs m_mapping, which advance reads through; the iterator is handed out already at its first
  // pair, or done.
  it->start();
  return it;
}

void OdDgIdMappingIter::advance()
{
  const std::vector<OdDgElementStub*>& keys = m_mapping->m_keys;
  while (m_pos < keys.size())
  {
    // m_pos ends up one past the current key. Being an index, checked against the size each time,
    // it stays good when assign lengthens the list during an iteration.
    m_current = keys[m_pos++];
    OdDgIdPair p{OdDgElementId(m_current)};
    if (m_mapping->lookup(p))
      return;
  }
  m_current = nullptr;                        // the list is read to its end
}

void OdDgIdMappingIter::start()
{
  m_pos = 0;
  m_current = nullptr;
  advance();
}

void OdDgIdMappingIter::getPair(OdDgIdPair& pair) const
{
  // Reset first, so that a pair removed while the iterator stands on it reads as its key with
  // default value and flags.
  pair = OdDgIdPair(OdDgElementId(m_current));
  if (m_current)
    m_mapping->lookup(pair);
}

void OdDgIdMappingIter::next()
{
  if (!m_current)
    throw OdError(eOutOfRange);
  advance();
}

bool OdDgIdMappingIter::done() const
{
  return m_current == nullptr;
}

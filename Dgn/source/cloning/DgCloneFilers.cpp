#include "cloning/DgCloneFilers.h"

#include <cstring>

#include "database/DgDatabase.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

void OdDgMemoryCopyFiler::initMemory(OdDgDatabase* database)
{
  // Small pages: most records copied are a few hundred bytes.
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  init(stream.get(), database);
}

OdDgMemoryCopyFilerPtr OdDgMemoryCopyFiler::createObject(OdDgDatabase* database)
{
  OdDgMemoryCopyFilerPtr f(new OdRxObjectImpl<OdDgMemoryCopyFiler>(), kOdRxAttach);
  f->initMemory(database);
  return f;
}

void OdDgMemoryCopyFiler::setController(OdDgFilerController*)
{
  throw OdError(eNotApplicable);
}

void OdDgMemoryCopyFiler::seek(OdInt64 offset, int origin)
{
  OdInt64 base = 0;
  if (origin == 1)
    base = static_cast<OdInt64>(tell());
  else if (origin == 2)
    base = static_cast<OdInt64>(length());
  else if (origin != 0)
    throw OdError(eInvalidInput);
  const OdInt64 target = base + offset;
  if (target < 0 || static_cast<OdUInt64>(target) > length())
    throw OdError(eEndOfFile);
  OdDgFileFiler::seek(target, 0);
}

double OdDgMemoryCopyFiler::readDouble()
{
  const OdUInt64 bits = static_cast<OdUInt64>(readInt64());
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

void OdDgMemoryCopyFiler::writeDouble(double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  writeInt64(static_cast<OdInt64>(bits));
}

OdDgElementId OdDgMemoryCopyFiler::readId()
{
  const OdUInt64 slot = static_cast<OdUInt64>(readInt64());
  if (slot == 0 || slot > m_ids.size())
    return OdDgElementId();
  return m_ids[static_cast<std::size_t>(slot - 1)];
}

void OdDgMemoryCopyFiler::writeId(const OdDgElementId& id)
{
  if (id.isNull())
  {
    writeInt64(0);
    return;
  }
  m_ids.push_back(id);
  writeInt64(static_cast<OdInt64>(m_ids.size()));
}

OdDgXlateFilerPtr OdDgXlateFilerImpl::createObject(OdDgIdMapping* mapping)
{
  OdDgXlateFilerPtr f(new OdRxObjectImpl<OdDgXlateFilerImpl>(), kOdRxAttach);
  f->initMemory(nullptr);
  f->m_mapping = mapping;
  return f;
}

// ---------------------------------------------------------------------------

void OdDgCloneElementIdContainer::initQueue(OdDgIdMapping* mapping)
{
  if (!mapping)
    throw OdError(eNullObjectPointer);
  m_mapping = mapping;
}

OdDgDeepCloneFilerPtr OdDgDeepCloneFilerImpl::createObject(OdDgIdMapping* mapping)
{
  OdSmartPtr<OdDgDeepCloneFilerImpl> f(new OdRxObjectImpl<OdDgDeepCloneFilerImpl>(), kOdRxAttach);
  f->initClone(mapping);
  return OdDgDeepCloneFilerPtr(f.get());
}

OdDgWblockCloneFilerPtr OdDgWblockCloneFilerImpl::createObject(OdDgIdMapping* mapping)
{
  OdSmartPtr<OdDgWblockCloneFilerImpl> f(new OdRxObjectImpl<OdDgWblockCloneFilerImpl>(), kOdRxAttach);
  f->initClone(mapping);
  return OdDgWblockCloneFilerPtr(f.get());
}

void OdDgCloneElementIdContainer::follow(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return;
  OdDgIdPair pair(id);
  if (m_mapping->lookup(pair) && !pair.value.isNull())
  {
    if (pair.ownerTranslated)
      return;
    pair.ownerTranslated = true;
    m_mapping->assign(pair);
    return;
  }
  m_queue.push_back(id);
  pair.ownerTranslated = true;
  m_mapping->assign(pair);
}

void OdDgCloneElementIdContainer::markOwner(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return;
  OdDgIdPair pair(id);
  m_mapping->lookup(pair);
  if (pair.ownerTranslated)
    return;
  pair.ownerTranslated = true;
  m_mapping->assign(pair);
}

void OdDgCloneElementIdContainer::queueOnly(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return;
  OdDgIdPair pair(id);
  if (m_mapping->lookup(pair) && !pair.value.isNull())
    return;
  m_queue.push_back(id);
  m_mapping->assign(pair);
}

OdUInt64 OdDgCloneElementIdContainer::rewindIds()
{
  m_queuePos = 0;
  return 0;
}

bool OdDgCloneElementIdContainer::nextId(OdDgElementId& id)
{
  if (m_queuePos >= m_queue.size())
    return false;
  id = m_queue[m_queuePos++];
  return true;
}

void OdDgCloneElementIdContainer::cloneQueued(bool wblock)
{
  m_queuePos = 0;
  // The queue may grow while this runs: its size is read on every pass.
  while (m_queuePos < m_queue.size())
  {
    const OdDgElementId id = m_queue[m_queuePos++];
    OdDgElementPtr element = id.openObject();
    if (element.isNull())
      continue;
    // The mapping keeps what the clone made; the clone itself is not needed.
    if (wblock)
      element->wblockClone(*m_mapping);
    else
      element->deepClone(*m_mapping);
  }
}

void OdDgDeepCloneFilerImpl::writeIdA(const OdDgElementId& id)
{
  writeId(id);
  follow(id);
}

void OdDgDeepCloneFilerImpl::writeIdB(const OdDgElementId& id)
{
  writeId(id);
  follow(id);
}

void OdDgWblockCloneFilerImpl::writeIdA(const OdDgElementId& id)
{
  writeId(id);
  markOwner(id);
}

void OdDgWblockCloneFilerImpl::writeIdB(const OdDgElementId& id)
{
  follow(id);
}

void OdDgWblockCloneFilerImpl::writeIdD(const OdDgElementId& id)
{
  queueOnly(id);
}

RX_NO_CONS_DEFINE_MEMBERS(OdDgXlateFilerImpl, OdDgFiler)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDeepCloneFiler, OdDgFiler)
RX_NO_CONS_DEFINE_MEMBERS(OdDgWblockCloneFiler, OdDgDeepCloneFiler)

namespace
{
template <class T>
void registerFilerClass(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void odDgRegisterFilerClasses(std::vector<std::function<void()>>& undo)
{
  registerFilerClass<OdDgDeepCloneFiler>(undo);
  registerFilerClass<OdDgWblockCloneFiler>(undo);
  registerFilerClass<OdDgXlateFilerImpl>(undo);
}

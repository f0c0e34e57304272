// The scoped lock that an element's lazily built cache (arc geometry,
// B-spline definitions, face-loop caches) is built under while a database
// loads on several threads. Callers test their cache without the lock, take
// it, and test again, so that only the first thread builds. Outside
// multi-threaded access, with one thread running, or for a held companion
// stub, it takes nothing at all.
#pragma once

#include "database/DgDatabase.h"
#include "OdMutex.h"

class OdDgElementPoolLock : public OdDgScopedPoolLock
{
public:
  OdDgElementPoolLock(const OdDgElementId& key, OdDgDatabase* db)
  {
    OdDgElementStub* stub = key.stub();
    if (!stub || stub->hasFlag(OdDgStubFlags::kHeldCompanion) || odRunningThreadCount() <= 1 || !db ||
        db->getMultithreadingMode() != 2)
      return;
    take(db->mutexPool(), stub);
  }
};

// The same lock keyed by an element object rather than its stub: the
// reactor lists of an element belong to the object, which an id hand-over
// may move away from its stub.
class OdDgObjectPoolLock
{
public:
  OdDgObjectPoolLock(const void* object, OdDgDatabase* db)
  {
    if (!object || odRunningThreadCount() <= 1 || !db || db->getMultithreadingMode() != 2)
      return;
    m_pool = &db->mutexPool();
    m_key = object;
    m_pool->lock(m_key);
  }
  ~OdDgObjectPoolLock()
  {
    if (m_pool)
      m_pool->unlock(m_key);
  }
  bool isLocked() const { return m_pool != nullptr; }
  OdDgObjectPoolLock(const OdDgObjectPoolLock&) = delete;
  OdDgObjectPoolLock& operator=(const OdDgObjectPoolLock&) = delete;

private:
  OdDgMutexPool* m_pool = nullptr;
  const void* m_key = nullptr;
};

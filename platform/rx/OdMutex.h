// Mutexes: OdMutex (recursive), its scoped lock, the keyed mutex pool, and
// the process's count of running threads.
#ifndef OD_MUTEX_H
#define OD_MUTEX_H

#include <memory>
#include <mutex>
#include <vector>

#include "OdPlatformTypes.h"

// A recursive mutex: the thread that holds it may lock it again.
class OdMutex
{
public:
  OdMutex() = default;
  OdMutex(const OdMutex&) = delete;
  OdMutex& operator=(const OdMutex&) = delete;

  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool tryLock() { return m_mutex.try_lock(); }

private:
  std::recursive_mutex m_mutex;
};

class OdMutexAutoLock
{
public:
  explicit OdMutexAutoLock(OdMutex& mutex)
    : m_pMutex(&mutex)
  {
    m_pMutex->lock();
  }
  ~OdMutexAutoLock() { unlock(); }
  OdMutexAutoLock(const OdMutexAutoLock&) = delete;
  OdMutexAutoLock& operator=(const OdMutexAutoLock&) = delete;

  // Unlocks early; the destructor then does nothing.
  void unlock()
  {
    if (m_pMutex)
    {
      m_pMutex->unlock();
      m_pMutex = nullptr;
    }
  }

private:
  OdMutex* m_pMutex;
};

// A pool of recursive mutexes chosen by key (in practice an object's
// address), so that many objects can be locked one by one without a mutex
// each. Keys fall into buckets (low 32 bits of the key, shifted right by 4,
// modulo the bucket count); a bucket creates a key's mutex on first use and
// drops it when the last user of the key unlocks it.
class OdMutexPool
{
public:
  static constexpr OdUInt32 kDefaultBuckets = 97;

  explicit OdMutexPool(OdUInt32 numBuckets = kDefaultBuckets);
  ~OdMutexPool();
  OdMutexPool(const OdMutexPool&) = delete;
  OdMutexPool& operator=(const OdMutexPool&) = delete;

  OdUInt32 numBuckets() const { return static_cast<OdUInt32>(m_buckets.size()); }
  OdUInt32 bucketOf(const void* key) const;

  // Locks the key's mutex, creating it when the key is new. Recursive.
  // OdError(eInvalidInput) for a null key.
  void lock(const void* key);
  // Unlocks the key's mutex held by this thread; the key leaves its bucket
  // when nobody else uses it. A key that is not in use is ignored.
  void unlock(const void* key);
  // How many locks (held or waited for) the key has now; 0 when not in use.
  OdUInt32 useCount(const void* key) const;
  // Keys in use in all buckets.
  OdUInt32 numKeys() const;

private:
  struct Entry;
  struct Bucket;
  std::vector<std::unique_ptr<Bucket>> m_buckets;
};

// Holds the pool lock of one key; a null pool or key holds nothing.
class OdMutexPoolAutoLock
{
public:
  OdMutexPoolAutoLock(OdMutexPool* pPool, const void* key);
  ~OdMutexPoolAutoLock();
  OdMutexPoolAutoLock(const OdMutexPoolAutoLock&) = delete;
  OdMutexPoolAutoLock& operator=(const OdMutexPoolAutoLock&) = delete;

  // Releases now and forgets the key: a second release does nothing.
  void unlock();

private:
  OdMutexPool* m_pPool;
  const void* m_key;
};

// The number of threads running the program's work: 1 for the main thread
// plus the workers of the thread pool while they run (and any thread that
// registers itself with the two calls below). Locks that only matter when
// threads share objects are skipped while it is 1.
OdUInt32 odRunningThreadCount();
void odThreadsCounterIncrease();
void odThreadsCounterDecrease();

#endif // OD_MUTEX_H

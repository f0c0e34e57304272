// The keyed mutex pool and the running-thread counter.

#include "OdMutex.h"

#include <atomic>

#include "OdError.h"

// Exists while its key is held or waited for. A thread that locks a key twice counts twice and
// must unlock twice before the entry can go.
struct OdMutexPool::Entry
{
  const void* key = nullptr;
  std::recursive_mutex mutex;
  OdUInt32 useCount = 0;
};

struct OdMutexPool::Bucket
{
  // Guards the entry list and the use counts. The entries are allocated one by one, so a waiting
  // thread's pointer stays valid while the vector grows or shrinks.
  std::mutex mutex;
  // Few keys share a bucket at once; a short vector beats a map.
  std::vector<std::unique_ptr<Entry>> entries;

  Entry* find(const void* key)
  {
    for (auto& pEntry : entries)
    {
      if (pEntry->key == key)
        return pEntry.get();
    }
    return nullptr;
  }
};

OdMutexPool::OdMutexPool(OdUInt32 numBuckets)
{
  if (!numBuckets)
    throw OdError(eInvalidInput);
  m_buckets.reserve(numBuckets);
  for (OdUInt32 i = 0; i < numBuckets; ++i)
    m_buckets.push_back(std::make_unique<Bucket>());
}

OdMutexPool::~OdMutexPool() = default;

OdUInt32 OdMutexPool::bucketOf(const void* key) const
{
  // With 97 buckets, key 0x1240 gives 0x124 = 292, and 292 % 97 = 1. Keys that share a bucket
  // still get their own mutexes, since find() compares the whole key.
  const OdUInt32 low = static_cast<OdUInt32>(reinterpret_cast<OdUIntPtr>(key));
  return (low >> 4) % numBuckets();
}

void OdMutexPool::lock(const void* key)
{
  if (!key)
    throw OdError(eInvalidInput);
  Bucket& bucket = *m_buckets[bucketOf(key)];
  Entry* pEntry = nullptr;
  {
    std::lock_guard<std::mutex> guard(bucket.mutex);
    pEntry = bucket.find(key);
    if (!pEntry)
    {
      // Owned before the bucket grows: a bucket that cannot grow must not
      // leak the record.
      auto pNew = std::make_unique<Entry>();
      pNew->key = key;
      bucket.entries.push_back(std::move(pNew));
      pEntry = bucket.entries.back().get();
    }
    // Counted before the wait, so the entry cannot vanish while we wait.
    ++pEntry->useCount;
  }
  // Waits with the bucket mutex released: unlock() needs that mutex, so holding it here would keep
  // the owner from ever letting go.
  pEntry->mutex.lock();
}

void OdMutexPool::unlock(const void* key)
{
  if (!key)
    return;
  Bucket& bucket = *m_buckets[bucketOf(key)];
  std::lock_guard<std::mutex> guard(bucket.mutex);
  for (auto it = bucket.entries.begin(); it != bucket.entries.end(); ++it)
  {
    Entry* pEntry = it->get();
    if (pEntry->key != key)
      continue;
    // Unlocked before the erase, which destroys the mutex. The bucket mutex is still held, so no
    // thread can pick up the entry in between.
    pEntry->mutex.unlock();
    if (--pEntry->useCount == 0)
      bucket.entries.erase(it);
    return;
  }
}

OdUInt32 OdMutexPool::useCount(const void* key) const
{
  if (!key)
    return 0;
  Bucket& bucket = *m_buckets[bucketOf(key)];
  std::lock_guard<std::mutex> guard(bucket.mutex);
  Entry* pEntry = bucket.find(key);
  return pEntry ? pEntry->useCount : 0;
}

OdUInt32 OdMutexPool::numKeys() const
{
  OdUInt32 count = 0;
  // Buckets are locked one after another, so the sum is no snapshot while other threads lock and
  // unlock keys.
  for (const auto& pBucket : m_buckets)
  {
    std::lock_guard<std::mutex> guard(pBucket->mutex);
    count += static_cast<OdUInt32>(pBucket->entries.size());
  }
  return count;
}

// Each member tests the other argument, so either both are set or both are null.
OdMutexPoolAutoLock::OdMutexPoolAutoLock(OdMutexPool* pPool, const void* key)
  : m_pPool(key ? pPool : nullptr)
  , m_key(pPool ? key : nullptr)
{
  if (m_pPool)
    m_pPool->lock(m_key);
}

OdMutexPoolAutoLock::~OdMutexPoolAutoLock()
{
  unlock();
}

void OdMutexPoolAutoLock::unlock()
{
  if (m_pPool)
  {
    m_pPool->unlock(m_key);
    m_pPool = nullptr;
    m_key = nullptr;
  }
}

namespace
{
// Atomic, so threads can register and leave at the same time without a lock.
std::atomic<OdUInt32> g_threadsCounter{1};
} // namespace

OdUInt32 odRunningThreadCount()
{
  return g_threadsCounter.load();
}

void odThreadsCounterIncrease()
{
  g_threadsCounter.fetch_add(1);
}

void odThreadsCounterDecrease()
{
  g_threadsCounter.fetch_sub(1);
}

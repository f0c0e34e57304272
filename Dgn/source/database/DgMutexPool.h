// Locks by key for a database whose elements several threads open at once
// (multi-threading mode 2): keys (object addresses in practice) are spread
// over 97 buckets; each key in use has a recursive mutex of its own that
// lives while somebody holds or waits for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "OdString.h"

class OdDgMutexPool
{
public:
  static constexpr std::size_t kBuckets = 97;

  // Exactly kBuckets buckets (on) or the same buckets without keys (off).
  void setActive(bool active);
  bool isActive() const { return !m_buckets.empty(); }
  std::size_t numBuckets() const { return m_buckets.size(); }
  // Keys in use in the bucket of `key`; for tests and diagnostics.
  std::size_t keysInBucketOf(const void* key) const;
  static std::size_t bucketOf(const void* key, std::size_t buckets)
  {
    // The low 32 bits of the address: keys 16 bytes apart land in
    // neighbouring buckets on every platform alike.
    return static_cast<std::size_t>(static_cast<OdUInt32>(reinterpret_cast<std::uintptr_t>(key)) / 16 % buckets);
  }

  // Locks the key's mutex (recursive); nothing without buckets or key.
  void lock(const void* key);
  // Unlocks it; the key leaves its bucket with its last user.
  void unlock(const void* key);

  // A named lock around the loading of one reference attachment.
  void lockAttachment(const OdString& key);
  void unlockAttachment(const OdString& key);
  std::size_t numAttachmentLocks() const;

private:
  struct Key
  {
    std::recursive_mutex mutex;
    int users = 0;
  };
  struct Bucket
  {
    std::mutex mutex;
    std::map<const void*, std::unique_ptr<Key>> keys;
  };
  Key* enter(const void* key);
  void leave(const void* key);

  std::vector<std::unique_ptr<Bucket>> m_buckets;
  mutable std::mutex m_attachmentMutex;
  std::map<OdString, std::unique_ptr<int>> m_attachments;
};

// Holds a key of a pool for one scope; released at its end (nothing when
// no key was taken).
class OdDgScopedPoolLock
{
public:
  OdDgScopedPoolLock(OdDgMutexPool& pool, const void* key) { take(pool, key); }
  ~OdDgScopedPoolLock()
  {
    if (m_pool)
      m_pool->unlock(m_key);
    m_pool = nullptr;
    m_key = nullptr;
  }
  OdDgScopedPoolLock(const OdDgScopedPoolLock&) = delete;
  OdDgScopedPoolLock& operator=(const OdDgScopedPoolLock&) = delete;
  bool isLocked() const { return m_pool != nullptr; }

protected:
  // For locks that decide themselves whether to take a key.
  OdDgScopedPoolLock() = default;
  void take(OdDgMutexPool& pool, const void* key)
  {
    pool.lock(key);
    m_pool = &pool;
    m_key = key;
  }

private:
  OdDgMutexPool* m_pool = nullptr;
  const void* m_key = nullptr;
};

// Per-element recursive locks for a database used from several threads.
// Locks live in a pool of buckets chosen by the locked object's address;
// a lock node exists only while someone holds or waits for its element,
// and each bucket reuses one embedded node before it allocates.
#pragma once

#include <memory>
#include <mutex>

#include "OdPlatformTypes.h"

class OdDgElementLockPool
{
public:
  explicit OdDgElementLockPool(OdUInt32 bucketCount = 61);
  ~OdDgElementLockPool();
  OdDgElementLockPool(const OdDgElementLockPool&) = delete;
  OdDgElementLockPool& operator=(const OdDgElementLockPool&) = delete;

  // Lock nodes in use over all buckets (for checks).
  std::size_t nodesInUse() const;

private:
  friend class OdDgElementLock;
  struct Node
  {
    const void* key = nullptr;
    std::recursive_mutex mutex;
    OdUInt32 uses = 0;
    Node* next = nullptr;
    bool inUse = false;
    bool free = true;
  };
  struct Bucket
  {
    Node embedded;
    Node* list = nullptr;
    mutable std::mutex mutex;
  };
  Bucket& bucketFor(const void* key) const;

  std::unique_ptr<Bucket[]> m_buckets;
  OdUInt32 m_count;
};

// Holds the lock of one element (recursively: one thread may lock an
// element again) until destroyed or released.
class OdDgElementLock
{
public:
  OdDgElementLock(OdDgElementLockPool& pool, const void* key);
  ~OdDgElementLock() { release(); }
  OdDgElementLock(const OdDgElementLock&) = delete;
  OdDgElementLock& operator=(const OdDgElementLock&) = delete;

  // Gives the lock up; a second release does nothing.
  void release();
  bool isHolding() const { return m_key != nullptr; }

private:
  OdDgElementLockPool& m_pool;
  const void* m_key = nullptr;
  std::recursive_mutex* m_mutex = nullptr;
};

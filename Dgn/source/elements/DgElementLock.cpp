#include "elements/DgElementLock.h"

#include <cstdint>

OdDgElementLockPool::OdDgElementLockPool(OdUInt32 bucketCount)
  : m_buckets(new Bucket[bucketCount ? bucketCount : 1]), m_count(bucketCount ? bucketCount : 1)
{
}

OdDgElementLockPool::~OdDgElementLockPool()
{
  // Nodes still listed belong to locks that outlive the pool: a caller
  // error, but their memory is not left behind.
  for (OdUInt32 i = 0; i < m_count; ++i)
  {
    Node* n = m_buckets[i].list;
    while (n)
    {
      Node* next = n->next;
      if (n != &m_buckets[i].embedded)
        delete n;
      n = next;
    }
  }
}

OdDgElementLockPool::Bucket& OdDgElementLockPool::bucketFor(const void* key) const
{
  // Objects are at least 16-byte aligned, so the low bits say nothing.
  const OdUInt32 low = static_cast<OdUInt32>(reinterpret_cast<std::uintptr_t>(key));
  return m_buckets[(low / 16) % m_count];
}

std::size_t OdDgElementLockPool::nodesInUse() const
{
  std::size_t n = 0;
  for (OdUInt32 i = 0; i < m_count; ++i)
  {
    std::lock_guard<std::mutex> guard(m_buckets[i].mutex);
    for (const Node* node = m_buckets[i].list; node; node = node->next)
      ++n;
  }
  return n;
}

OdDgElementLock::OdDgElementLock(OdDgElementLockPool& pool, const void* key) : m_pool(pool)
{
  if (!key)
    return;
  OdDgElementLockPool::Bucket& bucket = pool.bucketFor(key);
  OdDgElementLockPool::Node* node = nullptr;
  {
    std::lock_guard<std::mutex> guard(bucket.mutex);
    for (node = bucket.list; node && node->key != key; node = node->next)
    {
    }
    if (!node)
    {
      if (bucket.embedded.free)
      {
        node = &bucket.embedded;
        node->free = false;
        node->inUse = true;
      }
      else
        node = new OdDgElementLockPool::Node();
      node->key = key;
      node->uses = 0;
      node->next = bucket.list;
      bucket.list = node;
    }
    // Counted before the bucket is let go: the node cannot vanish while
    // this thread waits for its mutex.
    ++node->uses;
  }
  node->mutex.lock();
  m_mutex = &node->mutex;
  m_key = key;
}

void OdDgElementLock::release()
{
  if (!m_key)
    return;
  // The element's mutex goes first, so the bucket mutex is never held
  // together with it.
  m_mutex->unlock();
  OdDgElementLockPool::Bucket& bucket = m_pool.bucketFor(m_key);
  {
    std::lock_guard<std::mutex> guard(bucket.mutex);
    OdDgElementLockPool::Node** link = &bucket.list;
    while (*link && (*link)->key != m_key)
      link = &(*link)->next;
    if (OdDgElementLockPool::Node* node = *link)
    {
      if (--node->uses == 0)
      {
        *link = node->next;
        node->next = nullptr;
        node->key = nullptr;
        if (node == &bucket.embedded)
        {
          node->free = true;
          node->inUse = false;
        }
        else
          delete node;
      }
    }
  }
  m_key = nullptr;
  m_mutex = nullptr;
}

/*
 * Gives each key in use a recursive mutex, found through a bucket whose own mutex guards just the
 * key map and the user counts. Locking counts the user in and then waits outside the bucket mutex;
 * unlocking releases first and then counts the user out, which drops the key at zero. Attachment
 * names take the same path, with the address of a per-name counter as the key.
 */
#include "database/DgMutexPool.h"

void OdDgMutexPool::setActive(bool active)
{
  // Switching is done by the thread that changes the mode while no other
  // thread opens elements of the database.
  if (active)
  {
    while (m_buckets.size() < kBuckets)
      m_buckets.emplace_back(new Bucket);
    m_buckets.resize(kBuckets);
    return;
  }
  for (auto& b : m_buckets)
  {
    std::lock_guard<std::mutex> lock(b->mutex);
    b->keys.clear();
  }
  m_buckets.clear();
}

std::size_t OdDgMutexPool::keysInBucketOf(const void* key) const
{
  if (m_buckets.empty())
    return 0;
  // The count covers every key sharing the bucket: addresses 4096 and 5648 both land in bucket 62
  // (256 % 97 and 353 % 97).
  Bucket& b = *m_buckets[bucketOf(key, m_buckets.size())];
  std::lock_guard<std::mutex> lock(b.mutex);
  return b.keys.size();
}

OdDgMutexPool::Key* OdDgMutexPool::enter(const void* key)
{
  Bucket& b = *m_buckets[bucketOf(key, m_buckets.size())];
  std::lock_guard<std::mutex> lock(b.mutex);
  std::unique_ptr<Key>& k = b.keys[key];
  if (!k)
    k.reset(new Key);
  ++k->users;
  return k.get();
}

void OdDgMutexPool::leave(const void* key)
{
  Bucket& b = *m_buckets[bucketOf(key, m_buckets.size())];
  std::lock_guard<std::mutex> lock(b.mutex);
  const auto it = b.keys.find(key);
  if (it != b.keys.end() && --it->second->users <= 0)
    b.keys.erase(it);
}

void OdDgMutexPool::lock(const void* key)
{
  if (!key || m_buckets.empty())
    return;
  // Entering counts the user before waiting, so the key's mutex outlives
  // every thread that waits for it.
  enter(key)->mutex.lock();
}

void OdDgMutexPool::unlock(const void* key)
{
  if (!key || m_buckets.empty())
    return;
  Key* k = nullptr;
  {
    Bucket& b = *m_buckets[bucketOf(key, m_buckets.size())];
    std::lock_guard<std::mutex> lock(b.mutex);
    const auto it = b.keys.find(key);
    if (it == b.keys.end())
      return;                                        // not locked through this pool
    k = it->second.get();
  }
  // Released before leave, which may destroy the mutex; this caller's own count keeps the Key
  // alive until then.
  k->mutex.unlock();
  leave(key);
}

void OdDgMutexPool::lockAttachment(const OdString& key)
{
  if (m_buckets.empty())
    return;
  int* counter = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_attachmentMutex);
    std::unique_ptr<int>& c = m_attachments[key];
    if (!c)
      c.reset(new int(0));
    ++*c;
    counter = c.get();
  }
  // The wait happens outside m_attachmentMutex, because unlockAttachment needs that mutex to
  // release the name.
  lock(counter);
}

void OdDgMutexPool::unlockAttachment(const OdString& key)
{
  if (m_buckets.empty())
    return;
  std::lock_guard<std::mutex> lock(m_attachmentMutex);
  const auto it = m_attachments.find(key);
  if (it == m_attachments.end())
    return;
  unlock(it->second.get());
  // With one holder and one waiter the counter drops from 2 to 1, so the entry and its address
  // stay for the waiter.
  if (--*it->second <= 0)
    m_attachments.erase(it);
}

std::size_t OdDgMutexPool::numAttachmentLocks() const
{
  std::lock_guard<std::mutex> lock(m_attachmentMutex);
  return m_attachments.size();
}

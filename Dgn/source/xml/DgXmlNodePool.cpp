/*
 * Takes nodes of 1 to 256 bytes from the calling thread's free list for their size class, or else
 * by moving a pointer through the thread's current 64 KB block. Threads share only the list of
 * blocks, whose mutex is locked just when a new block is needed. No size is stored with a node, so
 * the free must be given the size used to allocate, or the node lands in the wrong class.
 */
#include "xml/DgXmlNodePool.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Sizes are kept in classes of 16 bytes up to kLargest; larger nodes (none
// today) go to the heap.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 256;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlockSize = 64 * 1024;

struct FreeNode
{
  FreeNode* next;
};

// Every block stays listed here, so that it is reachable to the end.
struct Blocks
{
  std::mutex mutex;
  std::vector<void*> all;
};

Blocks& blocks()
{
  static Blocks* b = new Blocks;
  return *b;
}

struct ThreadPool
{
  FreeNode* free[kClasses] = {};
  char* next = nullptr;
  char* end = nullptr;
};

thread_local ThreadPool t_pool;

// Rounds up: 1 to 16 bytes give class 0, and 40 gives (40 + 15) / 16 - 1 = 2, a slot of 48 bytes.
// Size 0 would wrap around, so both callers send it to the heap first.
std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
} // namespace

void* odDgXmlNodeAllocate(std::size_t size)
{
  if (!kPooled || size > kLargest || size == 0)
    return ::operator new(size);
  const std::size_t c = classOf(size);
  ThreadPool& pool = t_pool;
  if (FreeNode* node = pool.free[c])
  {
    pool.free[c] = node->next;
    return node;
  }
  const std::size_t rounded = (c + 1) * kGrain;
  if (static_cast<std::size_t>(pool.end - pool.next) < rounded)
  {
    char* block = static_cast<char*>(::operator new(kBlockSize));
    {
      Blocks& b = blocks();
      std::lock_guard<std::mutex> lock(b.mutex);
      b.all.push_back(block);
    }
    // The tail of the old block, smaller than this request, is not used again.
    pool.next = block;
    pool.end = block + kBlockSize;
  }
  void* node = pool.next;
  pool.next += rounded;
  return node;
}

void odDgXmlNodeFree(void* node, std::size_t size)
{
  if (!node)
    return;
  if (!kPooled || size > kLargest || size == 0)
  {
    ::operator delete(node);
    return;
  }
  ThreadPool& pool = t_pool;
  FreeNode* f = static_cast<FreeNode*>(node);
  const std::size_t c = classOf(size);
  f->next = pool.free[c];
  pool.free[c] = f;
}

#include "DrawLineList.h"

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{
// One block, aligned to its size so that a kernel that hands out large pages
// on its own can back it with one. Large pages are not asked for: where the
// kernel compacts memory for such a request, the first view of a run stalled
// there longer than the page faults it saves.
void* AllocateBlock()
{
#if defined(__linux__)
  // Twice the size mapped, then trimmed to the aligned block inside it.
  const size_t size = DrawLinePool::kBlockBytes;
  void* mapped = mmap(nullptr, size * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + size - 1) & ~std::uintptr_t(size - 1);
  if (aligned > start)
    munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size * 2;
  if (end > aligned + size)
    munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_POPULATE_WRITE)
  // Every page of a block is written soon: taking them in one call costs far
  // less than a fault per page. A kernel without the advice faults as before.
  madvise(block, size, MADV_POPULATE_WRITE);
#endif
  return block;
#else
  return ::operator new(DrawLinePool::kBlockBytes, std::align_val_t(DrawLinePool::kBlockBytes));
#endif
}

void FreeBlock(void* block) noexcept
{
#if defined(__linux__)
  munmap(block, DrawLinePool::kBlockBytes);
#else
  ::operator delete(block, std::align_val_t(DrawLinePool::kBlockBytes));
#endif
}

// The first bytes of a block link it to the others.
constexpr size_t kBlockHead = 64;
} // namespace

// Taking a block's pages cost a tenth of collecting the records that fill
// it, all of it spent waiting on the kernel: a pool that has grown past its
// first block has the next one made by a thread of its own while it fills
// the current one. A block asked for that the thread has not begun yet (a
// busy machine) is made by the pool itself, so that waiting for the thread
// never costs more than making the block would. At most one block waits
// unused, given back with the pool.
class DrawBlockAhead
{
public:
  DrawBlockAhead() = default;
  DrawBlockAhead(const DrawBlockAhead&) = delete;
  DrawBlockAhead& operator=(const DrawBlockAhead&) = delete;
  ~DrawBlockAhead()
  {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (state == State::asked)
        state = State::idle;
      changed.wait(lock, [this] { return state != State::making; });
      stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
      worker.join();
    if (state == State::made && block != nullptr)
      FreeBlock(block);
  }
  // The block made ahead, or one made here (which throws std::bad_alloc as
  // it would have without a thread).
  void* Take()
  {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (state == State::asked)
        state = State::idle; // not begun: made here instead
      changed.wait(lock, [this] { return state != State::making; });
      if (state == State::made)
      {
        state = State::idle;
        void* made = block;
        block = nullptr;
        if (made != nullptr)
          return made;
      }
    }
    return AllocateBlock();
  }
  // Asks for the next block; without a thread to be had there is none ahead.
  void Prepare() noexcept
  {
    if (!worker.joinable())
    {
      try
      {
        worker = std::thread([this] { Run(); });
      }
      catch (...)
      {
        return;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (state != State::idle)
        return;
      state = State::asked;
    }
    changed.notify_all();
  }

private:
  enum class State { idle, asked, making, made };
  void Run()
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
      changed.wait(lock, [this] { return stopping || state == State::asked; });
      if (stopping)
        return;
      state = State::making;
      lock.unlock();
      void* made = nullptr;
      try
      {
        made = AllocateBlock();
      }
      catch (...)
      {
        // Taken as none made: the pool then tries itself and fails as it would have.
      }
      lock.lock();
      block = made;
      state = State::made;
      changed.notify_all();
    }
  }

  std::thread worker;
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::idle;
  bool stopping = false;
  void* block = nullptr;
};

DrawLinePool* DrawLinePool::Make(size_t recordBytes)
{
  // A block holds several of the largest segments.
  if (recordBytes == 0 || recordBytes > (kBlockBytes / 4 - kSegmentHead) >> (kClasses - 1))
    throw std::length_error("line record too large for its pool");
  return new DrawLinePool(recordBytes);
}

void DrawLinePool::Release() noexcept
{
  if (--refs == 0)
    delete this;
}

DrawLinePool::~DrawLinePool()
{
  delete ahead;
  while (blocks) {
    Block* next = blocks->next;
    FreeBlock(blocks);
    blocks = next;
  }
}

void* DrawLinePool::Take(int sizeClass)
{
  if (FreeSegment* reused = freeLists[sizeClass]) {
    freeLists[sizeClass] = reused->next;
    return reused;
  }
  const size_t bytes = SegmentBytes(sizeClass);
  if (cursor == nullptr || size_t(limit - cursor) < bytes) {
    KeepRest();
    NewBlock();
  }
  void* segment = cursor;
  cursor += bytes;
  return segment;
}

void DrawLinePool::Give(void* segment, int sizeClass) noexcept
{
  FreeSegment* freed = static_cast<FreeSegment*>(segment);
  freed->next = freeLists[sizeClass];
  freeLists[sizeClass] = freed;
}

void DrawLinePool::NewBlock()
{
  char* block = static_cast<char*>(ahead != nullptr ? ahead->Take() : AllocateBlock());
  Block* link = reinterpret_cast<Block*>(block);
  link->next = blocks;
  blocks = link;
  ++blockCount;
  // Segments start after the link, each aligned as the next one needs.
  cursor = block + kBlockHead;
  limit = block + kBlockBytes;
  // A drawing of one block asks for no second one it would not use.
  if (blockCount >= 2) {
    if (ahead == nullptr)
      ahead = new (std::nothrow) DrawBlockAhead;
    if (ahead != nullptr)
      ahead->Prepare();
  }
}

void DrawLinePool::KeepRest() noexcept
{
  for (int sizeClass = kClasses - 1; sizeClass >= 0 && cursor != nullptr; --sizeClass) {
    while (size_t(limit - cursor) >= SegmentBytes(sizeClass)) {
      Give(cursor, sizeClass);
      cursor += SegmentBytes(sizeClass);
    }
  }
  cursor = limit = nullptr;
}

void DrawNodePool::Release() noexcept
{
  if (--refs == 0)
    delete this;
}

DrawNodePool::~DrawNodePool()
{
  delete ahead;
  for (const Chunk& chunk : chunks) {
    if (chunk.block)
      FreeBlock(chunk.memory);
    else
      ::operator delete(chunk.memory);
  }
}

void DrawNodePool::NewChunk()
{
  // The largest chunks are whole blocks of the line pool's kind, their pages
  // taken in one call: a drawing of a hundred thousand layers filled its
  // chunks one page fault at a time, and the faults cost as much as making
  // the layers did.
  constexpr size_t kLargestChunk = DrawLinePool::kBlockBytes;
  const size_t most = std::max<size_t>(1, kLargestChunk / nodeBytes);
  chunkNodes = chunks.empty() ? std::min<size_t>(16, most) : std::min(chunkNodes * 2, most);
  const size_t bytes = chunkNodes * nodeBytes;
  const bool block = chunkNodes == most && most > 1;
  chunks.reserve(chunks.size() + 1); // first: a throw then leaves no chunk unowned
  char* chunk = static_cast<char*>(!block ? ::operator new(bytes) : ahead != nullptr ? ahead->Take() : AllocateBlock());
  chunks.push_back(Chunk{chunk, block});
  // Past the first chunk of a block's size the next one is made ahead, as
  // the line pool's blocks are.
  if (block && chunks.size() >= 2 && chunks[chunks.size() - 2].block) {
    if (ahead == nullptr)
      ahead = new (std::nothrow) DrawBlockAhead;
    if (ahead != nullptr)
      ahead->Prepare();
  }
  // What is left of the chunk before (less than a node) stays unused.
  cursor = chunk;
  limit = chunk + bytes;
}

#pragma once
// Line record storage that never moves a record once made. A large drawing
// holds a million line records in a few hundred thousand buckets; kept in
// growing arrays, every growth copied the records made so far and the memory
// was touched page by page as it arrived. Here a bucket's records lie in a
// chain of segments, each twice the size of the one before it (up to a
// limit), taken from a pool of large aligned blocks the device owns: the
// segments of a view that is dropped go back to the pool and serve the next
// view, and the blocks are given back when the device and every list taken
// from its pool are gone. A list without a pool takes its segments from the
// heap one by one, so a record list made on its own works as before.
//
// The layer lists of a device take their nodes from a pool of the same kind
// (DrawNodePool, at the end of this file).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A block made ready by another thread while the blocks before it fill (see
// DrawLineList.cpp).
class DrawBlockAhead;

// The pool of segment memory shared by the line lists of one device. Counted
// by hand: the lists of a device are made, copied and dropped on the device's
// own thread, as DrawName's counts are.
class DrawLinePool
{
public:
  // A segment of class k holds 1 << k records after a head of at most
  // kSegmentHead bytes, rounded up to kSegmentAlign: no room is lost to
  // rounding, as a drawing of one bucket per entity has mostly buckets of
  // one line.
  static constexpr size_t kSegmentHead = 24;
  static constexpr size_t kSegmentAlign = 8;
  static constexpr int kClasses = 12; // up to 2048 records a segment
  static constexpr size_t kBlockBytes = size_t(2) << 20;

  // A new pool for records of recordBytes (at most a few hundred), counted
  // once for the caller.
  static DrawLinePool* Make(size_t recordBytes);
  size_t RecordBytes() const noexcept { return recordBytes; }
  size_t SegmentBytes(int sizeClass) const noexcept
  {
    const size_t bytes = kSegmentHead + (size_t(1) << sizeClass) * recordBytes;
    return (bytes + kSegmentAlign - 1) / kSegmentAlign * kSegmentAlign;
  }
  void Retain() noexcept { ++refs; }
  void Release() noexcept;

  // sizeClass in [0, kClasses); throws std::bad_alloc when memory runs out.
  void* Take(int sizeClass);
  void Give(void* segment, int sizeClass) noexcept;

  // Figures for tests and measurements.
  size_t BlockCount() const noexcept { return blockCount; }

private:
  explicit DrawLinePool(size_t bytes) : recordBytes(bytes) {}
  ~DrawLinePool();
  DrawLinePool(const DrawLinePool&) = delete;
  DrawLinePool& operator=(const DrawLinePool&) = delete;

  struct FreeSegment
  {
    FreeSegment* next;
  };
  struct Block
  {
    Block* next;
  };
  void NewBlock();
  // Puts the rest of the current block on the free lists, largest class first.
  void KeepRest() noexcept;

  long refs = 1;
  size_t recordBytes;
  FreeSegment* freeLists[kClasses] = {};
  Block* blocks = nullptr; // every block, linked through its first bytes
  char* cursor = nullptr;  // the unused rest of the newest block
  char* limit = nullptr;
  size_t blockCount = 0;
  DrawBlockAhead* ahead = nullptr; // the next block, once the pool grows past its first
};

// Holds a device's pool for the device's lifetime.
class DrawLinePoolHandle
{
public:
  explicit DrawLinePoolHandle(size_t recordBytes) : pool(DrawLinePool::Make(recordBytes)) {}
  ~DrawLinePoolHandle() { pool->Release(); }
  DrawLinePoolHandle(const DrawLinePoolHandle&) = delete;
  DrawLinePoolHandle& operator=(const DrawLinePoolHandle&) = delete;
  DrawLinePool* get() const noexcept { return pool; }

private:
  DrawLinePool* pool;
};

// A sequence of records of type Record (a line record) in order of arrival.
// Past its first few records appending never moves or copies a record made
// before: pointers and references to the records of a list of kMoveBelow
// records or more stay valid until the record is removed or the list
// cleared.
template <typename Record>
class DrawSegmentList
{
  struct Segment
  {
    Segment* next;
    std::uint32_t count;
    std::int16_t sizeClass; // -1: from the heap, exactly capacity records
    std::uint32_t capacity;
    Record* records() noexcept { return std::launder(reinterpret_cast<Record*>(reinterpret_cast<char*>(this) + kHeader)); }
    const Record* records() const noexcept
    {
      return std::launder(reinterpret_cast<const Record*>(reinterpret_cast<const char*>(this) + kHeader));
    }
  };
  static constexpr size_t kHeader = (sizeof(Segment) + alignof(Record) - 1) / alignof(Record) * alignof(Record);
  static_assert(alignof(Record) <= alignof(std::max_align_t), "records fit the segment alignment");
  static_assert(kHeader <= DrawLinePool::kSegmentHead, "a segment's head fits the pool's room for it");
  static_assert(alignof(Record) <= DrawLinePool::kSegmentAlign, "records fit the pool's alignment");
  static constexpr std::uint32_t CapacityOf(int sizeClass) noexcept { return std::uint32_t(1) << sizeClass; }
  // Lists shorter than this move into a larger segment as they grow; longer
  // ones chain segments and never move a record.
  static constexpr std::uint32_t kMoveBelow = 8;

public:
  template <bool Const>
  class Iter
  {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const Record*, Record*>;
    using reference = std::conditional_t<Const, const Record&, Record&>;
    using SegmentPtr = std::conditional_t<Const, const Segment*, Segment*>;

    Iter() noexcept = default;
    // At the first record of s, which holds one at least; a null s is the end.
    explicit Iter(SegmentPtr s) noexcept
      : segment(s), at(s ? s->records() : nullptr), runEnd(s ? s->records() + s->count : nullptr)
    {
    }
    template <bool C = Const, typename = std::enable_if_t<C>>
    Iter(const Iter<false>& other) noexcept : segment(other.segment), at(other.at), runEnd(other.runEnd)
    {
    }
    reference operator*() const noexcept { return *at; }
    pointer operator->() const noexcept { return at; }
    // Within a segment a step is a pointer's; only the step past its last
    // record reads the segment again.
    Iter& operator++() noexcept
    {
      if (++at == runEnd)
        *this = Iter(segment->next);
      return *this;
    }
    Iter operator++(int) noexcept
    {
      Iter was = *this;
      ++*this;
      return was;
    }
    bool operator==(const Iter& other) const noexcept { return at == other.at; }
    bool operator!=(const Iter& other) const noexcept { return at != other.at; }

  private:
    friend class Iter<!Const>;
    SegmentPtr segment = nullptr;
    pointer at = nullptr;
    pointer runEnd = nullptr;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;
  using value_type = Record;
  using size_type = size_t;

  DrawSegmentList() noexcept = default;
  ~DrawSegmentList()
  {
    clear();
    if (pool)
      pool->Release();
  }
  DrawSegmentList(std::initializer_list<Record> records) : DrawSegmentList()
  {
    Append(records.begin(), records.end());
  }
  // Records gathered in an array elsewhere (a writer handed a ready list);
  // the list takes copies and no pool.
  DrawSegmentList(const std::vector<Record>& records) : DrawSegmentList() { Append(records.begin(), records.end()); }
  // A copy draws on the same pool.
  DrawSegmentList(const DrawSegmentList& other) : pool(other.pool)
  {
    if (pool)
      pool->Retain();
    Append(other.begin(), other.end());
  }
  DrawSegmentList(DrawSegmentList&& other) noexcept
    : pool(other.pool), head(other.head), tail(other.tail), count(other.count), tailCount(other.tailCount),
      tailCapacity(other.tailCapacity)
  {
    other.pool = nullptr;
    other.head = other.tail = nullptr;
    other.count = 0;
    other.tailCount = other.tailCapacity = 0;
  }
  DrawSegmentList& operator=(const DrawSegmentList& other)
  {
    if (this != &other) {
      DrawSegmentList copy(other);
      swap(copy);
    }
    return *this;
  }
  DrawSegmentList& operator=(DrawSegmentList&& other) noexcept
  {
    if (this != &other) {
      DrawSegmentList taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  void swap(DrawSegmentList& other) noexcept
  {
    std::swap(pool, other.pool);
    std::swap(head, other.head);
    std::swap(tail, other.tail);
    std::swap(count, other.count);
    std::swap(tailCount, other.tailCount);
    std::swap(tailCapacity, other.tailCapacity);
  }

  // Segments made from now on come from pool. Only a list without a pool takes
  // one, and only a pool of its records' size; segments it holds already stay
  // where they came from.
  void UsePool(DrawLinePool* newPool) noexcept
  {
    if (pool == nullptr && newPool != nullptr && newPool->RecordBytes() == sizeof(Record)) {
      pool = newPool;
      pool->Retain();
    }
  }
  DrawLinePool* Pool() const noexcept { return pool; }

  size_t size() const noexcept { return count; }
  bool empty() const noexcept { return count == 0; }
  // Starts fetching the first segment's head and first records. A walk over a
  // drawing of many layers meets a list of a few records at every step, each
  // at a place of its own in the pool, and waited on memory for each; asked
  // for a few lists ahead, the wait overlaps the work on the lists between.
  // Only a hint: nothing changes.
  void Prefetch() const noexcept
  {
    if (head != nullptr) {
      __builtin_prefetch(head);
      __builtin_prefetch(reinterpret_cast<const char*>(head) + 64);
    }
  }
  // The records the segments held hold room for.
  size_t capacity() const noexcept
  {
    size_t room = 0;
    for (const Segment* s = head; s; s = s->next)
      room += s->capacity;
    return room;
  }

  iterator begin() noexcept { return count ? iterator(head) : end(); }
  iterator end() noexcept { return iterator(); }
  const_iterator begin() const noexcept { return count ? const_iterator(head) : end(); }
  const_iterator end() const noexcept { return const_iterator(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  Record& front() noexcept { return head->records()[0]; }
  const Record& front() const noexcept { return head->records()[0]; }
  Record& back() noexcept { return tail->records()[tailCount - 1]; }
  const Record& back() const noexcept { return tail->records()[tailCount - 1]; }
  // Walks the segments: a few steps, as each is twice the one before it.
  Record& operator[](size_t i) noexcept { return const_cast<Record&>(std::as_const(*this)[i]); }
  const Record& operator[](size_t i) const noexcept
  {
    const Segment* s = head;
    while (i >= s->count) {
      i -= s->count;
      s = s->next;
    }
    return s->records()[i];
  }

  // The place of the next record is known from the list alone: appending
  // to a bucket reads nothing of its tail segment, whose cache line is then
  // only written. With records spread over many layers that line is rarely
  // still in the caches, and a read of it was a wait on memory for each
  // record.
  template <typename... Args>
  Record& emplace_back(Args&&... args)
  {
    if (tailCount == tailCapacity)
      RoomForOne();
    Record* made = new (tail->records() + tailCount) Record(std::forward<Args>(args)...);
    tail->count = ++tailCount;
    ++count;
    return *made;
  }
  void push_back(const Record& record) { emplace_back(record); }
  void push_back(Record&& record) { emplace_back(std::move(record)); }

  void pop_back() noexcept
  {
    tail->records()[tail->count - 1].~Record();
    --tail->count;
    --count;
    if (tail->count == 0 && tail != head) {
      Segment* before = head;
      while (before->next != tail)
        before = before->next;
      Free(tail);
      before->next = nullptr;
      tail = before;
    }
    KeepTail();
  }

  // Destroys every record and gives every segment back.
  void clear() noexcept
  {
    Segment* s = head;
    while (s) {
      Segment* next = s->next;
      // Records that need no destructor are not read at all: a view of a
      // million lines is given back segment by segment.
      if (!std::is_trivially_destructible<Record>::value) {
        Record* records = s->records();
        for (std::uint32_t i = 0; i < s->count; ++i)
          records[i].~Record();
      }
      Free(s);
      s = next;
    }
    head = tail = nullptr;
    count = 0;
    tailCount = tailCapacity = 0;
  }

  // Gives back the spare room: every segment but the last is full, so only
  // the last one's records move, into a segment of exactly their number from
  // the heap; the segment they leave goes back where it came from.
  void shrink_to_fit()
  {
    if (count == 0) {
      clear();
      return;
    }
    if (tail->count == tail->capacity)
      return;
    Segment* exact = Allocate(-1, tail->count);
    std::uint32_t made = 0;
    try {
      for (; made < tail->count; ++made)
        new (exact->records() + made) Record(std::move_if_noexcept(tail->records()[made]));
    } catch (...) {
      for (std::uint32_t i = 0; i < made; ++i)
        exact->records()[i].~Record();
      Free(exact);
      throw;
    }
    exact->count = made;
    for (std::uint32_t i = 0; i < tail->count; ++i)
      tail->records()[i].~Record();
    if (head == tail) {
      Free(tail);
      head = exact;
    } else {
      Segment* before = head;
      while (before->next != tail)
        before = before->next;
      Free(tail);
      before->next = exact;
    }
    tail = exact;
    KeepTail();
  }

private:
  // For constructors: a throw leaves nothing behind, as no destructor runs.
  template <typename It>
  void Append(It from, It to)
  {
    try {
      for (; from != to; ++from)
        push_back(*from);
    } catch (...) {
      clear();
      if (pool)
        pool->Release();
      pool = nullptr;
      throw;
    }
  }

  // What emplace_back needs of the tail segment, kept in the list.
  void KeepTail() noexcept
  {
    tailCount = tail ? tail->count : 0;
    tailCapacity = tail ? tail->capacity : 0;
  }

  // A new tail segment twice the size of the full one before it (called
  // only when the tail is full or there is none).
  void RoomForOne()
  {
    int sizeClass = 0;
    if (tail)
      sizeClass = ClassFor(tailCapacity + 1); // the next larger, or the largest
    Segment* s = Allocate(sizeClass, CapacityOf(sizeClass));
    if (tail && head == tail && tail->capacity < kMoveBelow && std::is_nothrow_move_constructible<Record>::value) {
      // A short list moves into the larger segment instead of chaining it:
      // most buckets of a drawing of many layers or colours hold a few
      // records, and a chain of small segments would hold twice their room.
      Record* from = tail->records();
      Record* to = s->records();
      for (std::uint32_t i = 0; i < tail->count; ++i) {
        new (to + i) Record(std::move(from[i]));
        from[i].~Record();
      }
      s->count = tail->count;
      tail->count = 0;
      Free(tail);
      head = tail = s;
      KeepTail();
      return;
    }
    if (tail)
      tail->next = s;
    else
      head = s;
    tail = s;
    KeepTail();
  }
  // The smallest class holding at least records.
  static int ClassFor(std::uint32_t records) noexcept
  {
    int sizeClass = 0;
    while (sizeClass + 1 < DrawLinePool::kClasses && CapacityOf(sizeClass) < records)
      ++sizeClass;
    return sizeClass;
  }
  Segment* Allocate(int sizeClass, std::uint32_t capacity)
  {
    void* memory;
    if (sizeClass >= 0 && pool)
      memory = pool->Take(sizeClass);
    else if (sizeClass >= 0)
      memory = ::operator new(kHeader + size_t(capacity) * sizeof(Record));
    else
      memory = ::operator new(kHeader + size_t(capacity) * sizeof(Record));
    Segment* s = new (memory) Segment;
    s->next = nullptr;
    s->count = 0;
    // A heap segment of a class still says so, to go back to the heap.
    s->sizeClass = std::int16_t(sizeClass >= 0 && pool ? sizeClass : -1);
    s->capacity = capacity;
    return s;
  }
  void Free(Segment* s) noexcept
  {
    const int sizeClass = s->sizeClass;
    s->~Segment();
    if (sizeClass >= 0)
      pool->Give(s, sizeClass);
    else
      ::operator delete(static_cast<void*>(s));
  }

  DrawLinePool* pool = nullptr;
  Segment* head = nullptr;
  Segment* tail = nullptr;
  size_t count = 0;
  // The tail segment's count and capacity (0 and 0 without one).
  std::uint32_t tailCount = 0;
  std::uint32_t tailCapacity = 0;
};

// Memory for the nodes of a device's layer lists, all of one size. A drawing
// of many layers makes a layer for nearly every entity: taken from the heap
// one by one, each node cost an allocation while collecting and a free while
// clearing, and the nodes lay between the other records of their time. Here
// they lie side by side in large chunks in the order they were made, which
// every walk over a view's layers reads in that order; the nodes of a cleared
// view serve the next one, and the chunks are given back when the device and
// every list using the pool are gone. Counted by hand, as DrawLinePool is.
class DrawNodePool
{
public:
  // A new pool, counted once for the caller.
  static DrawNodePool* Make() { return new DrawNodePool; }
  void Retain() noexcept { ++refs; }
  void Release() noexcept;

  // Whether the pool serves nodes of this size: the first size asked for is
  // the pool's size for good.
  bool Serves(size_t bytes) noexcept
  {
    if (nodeBytes == 0 && bytes >= sizeof(FreeNode) && bytes <= kLargestNode)
      nodeBytes = (bytes + kAlign - 1) / kAlign * kAlign;
    return nodeBytes != 0 && (bytes + kAlign - 1) / kAlign * kAlign == nodeBytes;
  }
  // Whether nodes of this size come from the pool, as Serves said when they
  // were made (it changes nothing).
  bool Holds(size_t bytes) const noexcept
  {
    return nodeBytes != 0 && (bytes + kAlign - 1) / kAlign * kAlign == nodeBytes;
  }
  // A node of the pool's size (Serves said so); throws std::bad_alloc.
  void* Take()
  {
    if (FreeNode* reused = freeNodes) {
      freeNodes = reused->next;
      return reused;
    }
    if (size_t(limit - cursor) < nodeBytes)
      NewChunk();
    void* node = cursor;
    cursor += nodeBytes;
    return node;
  }
  void Give(void* node) noexcept
  {
    FreeNode* freed = static_cast<FreeNode*>(node);
    freed->next = freeNodes;
    freeNodes = freed;
  }

  // Figures for tests.
  size_t ChunkCount() const noexcept { return chunks.size(); }
  size_t NodeBytes() const noexcept { return nodeBytes; }

  static constexpr size_t kAlign = alignof(std::max_align_t);
  static constexpr size_t kLargestNode = 4096;

private:
  DrawNodePool() = default;
  ~DrawNodePool();
  DrawNodePool(const DrawNodePool&) = delete;
  DrawNodePool& operator=(const DrawNodePool&) = delete;
  struct FreeNode
  {
    FreeNode* next;
  };
  // Each chunk twice the one before, from 16 nodes up to a block of the
  // line pool's size (DrawLinePool::kBlockBytes).
  void NewChunk();
  struct Chunk
  {
    void* memory;
    bool block; // a block of the line pool's kind, not the heap's
  };

  long refs = 1;
  size_t nodeBytes = 0;
  FreeNode* freeNodes = nullptr;
  char* cursor = nullptr;
  char* limit = nullptr;
  size_t chunkNodes = 0; // nodes in the newest chunk
  std::vector<Chunk> chunks;
  DrawBlockAhead* ahead = nullptr; // the next block chunk, once one was taken
};

// Holds a device's node pool for the device's lifetime.
class DrawNodePoolHandle
{
public:
  DrawNodePoolHandle() : pool(DrawNodePool::Make()) {}
  ~DrawNodePoolHandle() { pool->Release(); }
  DrawNodePoolHandle(const DrawNodePoolHandle&) = delete;
  DrawNodePoolHandle& operator=(const DrawNodePoolHandle&) = delete;
  DrawNodePool* get() const noexcept { return pool; }

private:
  DrawNodePool* pool;
};

// The allocator of a list whose nodes come from a DrawNodePool. Without a
// pool (a list made on its own) it is the heap's. Lists on the same pool (or
// both on none) may swap and move nodes between them; a list moved or
// swapped takes its allocator along.
template <typename T>
class DrawNodeAllocator
{
public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  DrawNodeAllocator() noexcept = default;
  explicit DrawNodeAllocator(DrawNodePool* nodePool) noexcept : pool(nodePool)
  {
    if (pool)
      pool->Retain();
  }
  DrawNodeAllocator(const DrawNodeAllocator& other) noexcept : DrawNodeAllocator(other.pool) {}
  template <typename U>
  DrawNodeAllocator(const DrawNodeAllocator<U>& other) noexcept : DrawNodeAllocator(other.Pool())
  {
  }
  DrawNodeAllocator& operator=(const DrawNodeAllocator& other) noexcept
  {
    if (pool != other.pool) {
      if (other.pool)
        other.pool->Retain();
      if (pool)
        pool->Release();
      pool = other.pool;
    }
    return *this;
  }
  ~DrawNodeAllocator()
  {
    if (pool)
      pool->Release();
  }

  T* allocate(size_t n)
  {
    if (n == 1 && pool && alignof(T) <= DrawNodePool::kAlign && pool->Serves(sizeof(T)))
      return static_cast<T*>(pool->Take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept
  {
    // The pool's size never changes once set: the same answer allocate had.
    if (n == 1 && pool && alignof(T) <= DrawNodePool::kAlign && pool->Holds(sizeof(T)))
      pool->Give(p);
    else
      ::operator delete(static_cast<void*>(p));
  }

  DrawNodePool* Pool() const noexcept { return pool; }
  template <typename U>
  bool operator==(const DrawNodeAllocator<U>& other) const noexcept
  {
    return pool == other.Pool();
  }
  template <typename U>
  bool operator!=(const DrawNodeAllocator<U>& other) const noexcept
  {
    return pool != other.Pool();
  }

private:
  DrawNodePool* pool = nullptr;
};

// OdArray: a reference-counted, copy-on-write array.
//
// The elements live in one block after a small header (reference count, grow
// step, physical and logical length). Copying an array shares the block and
// raises the count atomically; the first change through any holder of a
// shared block copies it first, so holders never see each other's changes.
// Every empty array without storage points at one static buffer, so creating
// empty arrays never allocates; that buffer is never freed.
//
// Growth: when a block must grow, a positive grow step rounds the new
// physical length up to a multiple of the step, and to at least one and a half
// times the current length so that appending stays linear; a negative step grows by that
// percentage of the current length (-100 doubles). Sizes that overflow, and
// allocations that fail, throw OdError(eOutOfMemory) and leave the array as
// it was. Index errors throw OdError_InvalidIndex.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "OdError.h"
#include "OdPlatformTypes.h"

// The block header shared by all element types.
struct OdArrayBuffer
{
  std::atomic<int> m_nRefCounter;
  int m_nGrowBy;
  unsigned int m_nAllocated;
  unsigned int m_nLength;

  // The shared empty buffer: reference counted like any other, never freed.
  static OdArrayBuffer g_empty_array_buffer;

  void addref() { m_nRefCounter.fetch_add(1, std::memory_order_relaxed); }
  bool isShared() const { return m_nRefCounter.load(std::memory_order_acquire) > 1; }
};

// Element policies. OdObjectsAllocator runs constructors and destructors;
// OdArrayBytewiseAllocator moves bytes and is meant for trivially copyable types.
// A constructor that throws part way through a run leaves nothing behind:
// the elements already made are destroyed before the exception passes on.
template <class T> struct OdObjectsAllocator
{
  static void defaultConstruct(T* p, unsigned int n) { constructRun(p, n, [](T* q, unsigned int) { ::new (static_cast<void*>(q)) T(); }); }
  static void constructn(T* p, unsigned int n, const T& v) { constructRun(p, n, [&v](T* q, unsigned int) { ::new (static_cast<void*>(q)) T(v); }); }
  static void copyConstruct(T* dst, const T* src, unsigned int n) { constructRun(dst, n, [src](T* q, unsigned int i) { ::new (static_cast<void*>(q)) T(src[i]); }); }
  static void moveConstruct(T* dst, T* src, unsigned int n) { constructRun(dst, n, [src](T* q, unsigned int i) { ::new (static_cast<void*>(q)) T(std::move(src[i])); }); }
  static void destroy(T* p, unsigned int n) { while (n) p[--n].~T(); }

private:
  template <class F> static void constructRun(T* p, unsigned int n, F make)
  {
    unsigned int i = 0;
    try
    {
      for (; i < n; ++i)
        make(p + i, i);
    }
    catch (...)
    {
      destroy(p, i);
      throw;
    }
  }
};

template <class T> struct OdArrayBytewiseAllocator
{
  static_assert(std::is_trivially_copyable<T>::value, "OdArrayBytewiseAllocator needs a trivially copyable type");
  static void defaultConstruct(T* p, unsigned int n) { if (n) std::memset(static_cast<void*>(p), 0, sizeof(T) * n); }
  static void constructn(T* p, unsigned int n, const T& v) { for (unsigned int i = 0; i < n; ++i) p[i] = v; }
  static void copyConstruct(T* dst, const T* src, unsigned int n) { if (n) std::memcpy(static_cast<void*>(dst), src, sizeof(T) * n); }
  static void moveConstruct(T* dst, T* src, unsigned int n) { if (n) std::memcpy(static_cast<void*>(dst), src, sizeof(T) * n); }
  static void destroy(T*, unsigned int) {}
};

// The plain allocator is the objects allocator: it is always correct.
template <class T> using OdArrayPlainAllocator = OdObjectsAllocator<T>;

template <class T, class A = OdObjectsAllocator<T>>
class OdArray
{
public:
  typedef unsigned int size_type;
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef T& reference;
  typedef const T& const_reference;

  // The grow step of arrays made without one.
  static constexpr int kDefaultGrowLength = 8;
  // The largest block an array allocates (1 TiB).
  static constexpr std::size_t kMaxBytes = std::size_t(1) << 40;

  explicit OdArray(size_type physicalLength = 0, int growLength = kDefaultGrowLength)
    : m_pData(emptyData())
  {
    OdArrayBuffer::g_empty_array_buffer.addref();
    if (growLength == 0)
      growLength = kDefaultGrowLength;
    if (physicalLength > 0)
    {
      OdArrayBuffer* b = allocate(physicalLength, growLength);
      releaseBuffer(buffer());
      m_pData = dataOf(b);
    }
    else if (growLength != kDefaultGrowLength)
    {
      // The empty buffer's grow step is shared; a different one needs a block.
      OdArrayBuffer* b = allocate(0, growLength);
      releaseBuffer(buffer());
      m_pData = dataOf(b);
    }
  }
  OdArray(const OdArray& other) : m_pData(other.m_pData) { buffer()->addref(); }
  OdArray(OdArray&& other) noexcept : m_pData(other.m_pData)
  {
    OdArrayBuffer::g_empty_array_buffer.addref();
    other.m_pData = emptyData();
  }
  OdArray(std::initializer_list<T> values) : OdArray(size_type(values.size()))
  {
    for (const T& v : values)
      push_back(v);
  }
  ~OdArray() { releaseBuffer(buffer()); }

  OdArray& operator=(const OdArray& other)
  {
    if (m_pData != other.m_pData)
    {
      other.buffer()->addref();
      releaseBuffer(buffer());
      m_pData = other.m_pData;
    }
    return *this;
  }
  OdArray& operator=(OdArray&& other) noexcept
  {
    if (this != &other)
    {
      // The moved-from array is left empty, not holding our old block.
      OdArrayBuffer::g_empty_array_buffer.addref();
      releaseBuffer(buffer());
      m_pData = other.m_pData;
      other.m_pData = emptyData();
    }
    return *this;
  }

  // Sizes.
  size_type size() const { return buffer()->m_nLength; }
  size_type length() const { return size(); }
  size_type logicalLength() const { return size(); }
  size_type physicalLength() const { return buffer()->m_nAllocated; }
  int growLength() const { return buffer()->m_nGrowBy; }
  bool isEmpty() const { return size() == 0; }
  bool empty() const { return isEmpty(); }
  // True when another array holds the same block.
  bool isShared() const { return buffer()->isShared(); }

  OdArray& setGrowLength(int growLength)
  {
    if (growLength == 0)
      throw OdError(eInvalidInput);
    if (growLength != buffer()->m_nGrowBy)
    {
      detach(physicalLength(), true);
      buffer()->m_nGrowBy = growLength;
    }
    return *this;
  }

  void reserve(size_type n)
  {
    if (n > physicalLength())
      detach(n, false);
  }
  OdArray& setPhysicalLength(size_type n)
  {
    if (n == physicalLength())
      return *this;
    if (n == 0 && buffer()->m_nGrowBy == kDefaultGrowLength)
    {
      releaseBuffer(buffer());
      OdArrayBuffer::g_empty_array_buffer.addref();
      m_pData = emptyData();
      return *this;
    }
    detach(n, false);
    return *this;
  }
  OdArray& setLogicalLength(size_type n) { resize(n); return *this; }
  void resize(size_type n)
  {
    size_type len = size();
    if (n == len)
      return;
    prepareForChange(n);
    if (n > len)
      A::defaultConstruct(m_pData + len, n - len);
    else
      A::destroy(m_pData + n, len - n);
    buffer()->m_nLength = n;
  }
  void resize(size_type n, const T& value)
  {
    size_type len = size();
    if (n <= len)
    {
      resize(n);
      return;
    }
    T copy(value);                       // value may live in this array
    prepareForChange(n);
    A::constructn(m_pData + len, n - len, copy);
    buffer()->m_nLength = n;
  }
  void clear() { resize(0); }

  // Element access. Reading never copies; non-const access copies a shared block.
  const T& at(size_type i) const { checkIndex(i); return m_pData[i]; }
  T& at(size_type i) { checkIndex(i); detach(physicalLength(), true); return m_pData[i]; }
  const T& operator[](size_type i) const { return at(i); }
  T& operator[](size_type i) { return at(i); }
  const T& getAt(size_type i) const { return at(i); }
  OdArray& setAt(size_type i, const T& value) { at(i) = value; return *this; }
  const T& first() const { return at(0); }
  T& first() { return at(0); }
  const T& last() const { return at(size() - 1); }
  T& last() { return at(size() - 1); }
  const T* getPtr() const { return isEmpty() ? nullptr : m_pData; }
  const T* asArrayPtr() const { return getPtr(); }
  T* asArrayPtr() { if (isEmpty()) return nullptr; detach(physicalLength(), true); return m_pData; }
  T* data() { return asArrayPtr(); }
  const T* data() const { return getPtr(); }

  iterator begin() { if (isEmpty()) return m_pData; detach(physicalLength(), true); return m_pData; }
  iterator end() { return begin() + size(); }
  const_iterator begin() const { return m_pData; }
  const_iterator end() const { return m_pData + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // Appending and inserting. Values may be elements of this same array.
  size_type append(const T& value) { push_back(value); return size() - 1; }
  OdArray& append(const OdArray& other)
  {
    if (other.isEmpty())
      return *this;
    OdArray keep(other);                 // other may be *this
    size_type len = size(), n = keep.size();
    size_type total = checkedSum(len, n);
    prepareForChange(total);
    A::copyConstruct(m_pData + len, keep.m_pData, n);
    buffer()->m_nLength = total;
    return *this;
  }
  T& append()
  {
    size_type len = size();
    prepareForChange(checkedSum(len, 1));
    A::defaultConstruct(m_pData + len, 1);
    buffer()->m_nLength = len + 1;
    return m_pData[len];
  }
  void push_back(const T& value)
  {
    size_type len = size();
    if (len < physicalLength() && !isShared())
    {
      A::constructn(m_pData + len, 1, value);
    }
    else
    {
      T copy(value);
      prepareForChange(checkedSum(len, 1));
      A::constructn(m_pData + len, 1, copy);
    }
    buffer()->m_nLength = len + 1;
  }
  void pop_back() { if (isEmpty()) throw OdError_InvalidIndex(); removeAt(size() - 1); }

  OdArray& insertAt(size_type index, const T& value)
  {
    size_type len = size();
    if (index > len)
      throw OdError_InvalidIndex();
    if (index == len)
    {
      push_back(value);
      return *this;
    }
    T copy(value);
    prepareForChange(checkedSum(len, 1));
    // Shift the tail up by one, last element first.
    A::moveConstruct(m_pData + len, m_pData + len - 1, 1);
    for (size_type i = len - 1; i > index; --i)
      m_pData[i] = std::move(m_pData[i - 1]);
    m_pData[index] = std::move(copy);
    buffer()->m_nLength = len + 1;
    return *this;
  }
  iterator insert(iterator before, const T& value)
  {
    size_type index = size_type(before - m_pData);
    insertAt(index, value);
    return m_pData + index;
  }

  // Removing.
  OdArray& removeAt(size_type index)
  {
    checkIndex(index);
    return removeSubArray(index, index);
  }
  // Removes the elements from startIndex to endIndex, both included.
  OdArray& removeSubArray(size_type startIndex, size_type endIndex)
  {
    size_type len = size();
    if (startIndex > endIndex || endIndex >= len)
      throw OdError_InvalidIndex();
    detach(physicalLength(), true);
    size_type n = endIndex - startIndex + 1;
    for (size_type i = startIndex; i + n < len; ++i)
      m_pData[i] = std::move(m_pData[i + n]);
    A::destroy(m_pData + len - n, n);
    buffer()->m_nLength = len - n;
    return *this;
  }
  OdArray& removeFirst() { return removeAt(0); }
  OdArray& removeLast() { if (isEmpty()) throw OdError_InvalidIndex(); return removeAt(size() - 1); }
  // Removes the first element equal to value at or after start; false when none.
  bool remove(const T& value, size_type start = 0)
  {
    size_type i;
    if (!find(value, i, start))
      return false;
    removeAt(i);
    return true;
  }
  iterator erase(iterator where)
  {
    size_type index = size_type(where - m_pData);
    removeAt(index);
    return m_pData + index;
  }
  iterator erase(iterator first, iterator last)
  {
    size_type a = size_type(first - m_pData), b = size_type(last - m_pData);
    if (a < b)
      removeSubArray(a, b - 1);
    return m_pData + a;
  }

  // Searching.
  bool find(const T& value, size_type& foundAt, size_type start = 0) const
  {
    for (size_type i = start; i < size(); ++i)
      if (m_pData[i] == value)
      {
        foundAt = i;
        return true;
      }
    return false;
  }
  bool contains(const T& value, size_type start = 0) const
  {
    size_type i;
    return find(value, i, start);
  }

  OdArray& setAll(const T& value)
  {
    if (isEmpty())
      return *this;
    T copy(value);
    detach(physicalLength(), true);
    for (size_type i = 0; i < size(); ++i)
      m_pData[i] = copy;
    return *this;
  }
  OdArray& reverse()
  {
    if (size() > 1)
    {
      detach(physicalLength(), true);
      std::reverse(m_pData, m_pData + size());
    }
    return *this;
  }
  OdArray& swap(size_type i, size_type j)
  {
    checkIndex(i);
    checkIndex(j);
    detach(physicalLength(), true);
    std::swap(m_pData[i], m_pData[j]);
    return *this;
  }

  bool operator==(const OdArray& other) const
  {
    if (size() != other.size())
      return false;
    for (size_type i = 0; i < size(); ++i)
      if (!(m_pData[i] == other.m_pData[i]))
        return false;
    return true;
  }
  bool operator!=(const OdArray& other) const { return !(*this == other); }

private:
  T* m_pData;

  // Element storage starts at this offset from the header, aligned for T.
  static constexpr std::size_t kDataOffset =
    (sizeof(OdArrayBuffer) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element types are not supported");

  static T* emptyData()
  {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(&OdArrayBuffer::g_empty_array_buffer) + kDataOffset);
  }
  static T* dataOf(OdArrayBuffer* b) { return reinterpret_cast<T*>(reinterpret_cast<char*>(b) + kDataOffset); }
  OdArrayBuffer* buffer() const
  {
    return reinterpret_cast<OdArrayBuffer*>(reinterpret_cast<char*>(m_pData) - kDataOffset);
  }
  void checkIndex(size_type i) const
  {
    if (i >= size())
      throw OdError_InvalidIndex();
  }
  static size_type checkedSum(size_type a, size_type b)
  {
    if (b > std::numeric_limits<size_type>::max() - a)
      throw OdError(eOutOfMemory);
    return a + b;
  }

  // A new block with room for n elements and no elements yet.
  static OdArrayBuffer* allocate(size_type n, int growBy)
  {
    // Elements are indexed by int-sized values throughout the platform, and
    // no block may exceed kMaxBytes: a size computed from damaged input then
    // fails here cleanly instead of asking the system for absurd amounts.
    const std::size_t maxElems = (kMaxBytes - kDataOffset) / sizeof(T);
    if (n > size_type(std::numeric_limits<int>::max()) || std::size_t(n) > maxElems)
      throw OdError(eOutOfMemory);
    void* mem = std::malloc(kDataOffset + std::size_t(n) * sizeof(T));
    if (!mem)
      throw OdError(eOutOfMemory);
    OdArrayBuffer* b = static_cast<OdArrayBuffer*>(mem);
    ::new (static_cast<void*>(&b->m_nRefCounter)) std::atomic<int>(1);
    b->m_nGrowBy = growBy;
    b->m_nAllocated = n;
    b->m_nLength = 0;
    return b;
  }
  static void releaseBuffer(OdArrayBuffer* b)
  {
    // fetch_sub returns the count before the decrement: the holder that took
    // it from 1 to 0 is the only one left and frees the block.
    if (b->m_nRefCounter.fetch_sub(1, std::memory_order_acq_rel) == 1 &&
        b != &OdArrayBuffer::g_empty_array_buffer)
    {
      A::destroy(dataOf(b), b->m_nLength);
      std::free(b);
    }
  }

  // The physical length to allocate when `needed` elements must fit.
  size_type grownLength(size_type needed) const
  {
    const OdArrayBuffer* b = buffer();
    std::size_t len = b->m_nLength;
    std::size_t target;
    if (b->m_nGrowBy > 0)
    {
      // A fixed step alone would make a long run of appends quadratic (big drawings
      // append millions of points), so past one step the block also grows by half.
      std::size_t step = std::size_t(b->m_nGrowBy);
      std::size_t wanted = std::max<std::size_t>(needed, len + len / 2);
      target = (wanted + step - 1) / step * step;
    }
    else
    {
      std::size_t percent = std::size_t(-(long long)b->m_nGrowBy);
      target = len + len * percent / 100;
      if (target < needed)
        target = needed;
    }
    if (target > std::size_t(std::numeric_limits<int>::max()))
      target = std::max<std::size_t>(needed, std::size_t(std::numeric_limits<int>::max()));
    return size_type(target);
  }

  // Makes the block private and able to hold `needed` elements, growing by the
  // grow step when it has to.
  void prepareForChange(size_type needed)
  {
    if (needed > physicalLength())
      detach(grownLength(needed), false);
    else
      detach(physicalLength(), true);
  }

  // Gives this array a private block of physical length n (keeping the first
  // min(n, length) elements). When `onlyIfShared` is set and the block is
  // already private and large enough, nothing happens.
  void detach(size_type n, bool onlyIfShared)
  {
    OdArrayBuffer* old = buffer();
    bool shared = old->isShared() || old == &OdArrayBuffer::g_empty_array_buffer;
    if (onlyIfShared && !shared && n <= old->m_nAllocated)
      return;
    if (!shared && n == old->m_nAllocated)
      return;
    size_type keep = std::min<size_type>(n, old->m_nLength);
    OdArrayBuffer* b = allocate(n, old->m_nGrowBy);
    T* dst = dataOf(b);
    try
    {
      if (shared)
        A::copyConstruct(dst, dataOf(old), keep);
      else
        A::moveConstruct(dst, dataOf(old), keep);
    }
    catch (...)
    {
      std::free(b);
      throw;
    }
    b->m_nLength = keep;
    if (!shared)
    {
      // The moved-from elements still need destroying; none was kept by anyone else.
      A::destroy(dataOf(old), old->m_nLength);
      old->m_nLength = 0;
    }
    m_pData = dst;
    releaseBuffer(old);
  }
};

template <class T>
using OdBytewiseArray = OdArray<T, OdArrayBytewiseAllocator<T>>;

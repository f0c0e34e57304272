// Storage for the nodes of processed-XML item lists. A schema document is
// tens of thousands of items, each one list node: taken from the general
// heap after a drawing's load, every node cost a search of its free
// chunks. Nodes here come from blocks kept for the program's life and are
// reused through a free list of each thread (a node freed on another thread
// joins that thread's list). Address-checked builds use the heap, so that
// its checks still see every node.
#pragma once

#include <cstddef>
#include <new>

void* odDgXmlNodeAllocate(std::size_t size);
void odDgXmlNodeFree(void* node, std::size_t size);

template <class T>
struct OdDgXmlNodeAllocator
{
  using value_type = T;

  OdDgXmlNodeAllocator() = default;
  template <class U>
  OdDgXmlNodeAllocator(const OdDgXmlNodeAllocator<U>&)
  {
  }

  T* allocate(std::size_t n)
  {
    if (n == 1)
      return static_cast<T*>(odDgXmlNodeAllocate(sizeof(T)));
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n)
  {
    if (n == 1)
      odDgXmlNodeFree(p, sizeof(T));
    else
      ::operator delete(p);
  }

  template <class U>
  bool operator==(const OdDgXmlNodeAllocator<U>&) const
  {
    return true;
  }
  template <class U>
  bool operator!=(const OdDgXmlNodeAllocator<U>&) const
  {
    return false;
  }
};

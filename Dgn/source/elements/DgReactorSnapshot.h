// The copy of a reactor list that a notice walks. Reactors told may add or
// remove reactors, so a notice goes over the list as it was when it
// started. An element or a database rarely has more than a few reactors
// and sends a notice for nearly every change: up to `Inline` entries are
// copied into the snapshot itself, and only a longer list is copied to the
// heap.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

template <class T, std::size_t Inline = 4>
class OdDgReactorSnapshot
{
public:
  // std::bad_alloc, as a copy of the list would, when a long list finds no
  // memory.
  explicit OdDgReactorSnapshot(const std::vector<T>& live) : m_size(live.size())
  {
    if (m_size <= Inline)
    {
      for (std::size_t i = 0; i < m_size; ++i)
        m_inline[i] = live[i];
      m_data = m_inline.data();
    }
    else
    {
      m_heap = live;
      m_data = m_heap.data();
    }
  }
  ~OdDgReactorSnapshot()
  {
    // Let go in list order, as a copied vector would: the snapshot may hold
    // the last reference to a reactor removed while it was told.
    if (m_size <= Inline)
      for (std::size_t i = 0; i < m_size; ++i)
        m_inline[i] = T();
  }
  OdDgReactorSnapshot(const OdDgReactorSnapshot&) = delete;
  OdDgReactorSnapshot& operator=(const OdDgReactorSnapshot&) = delete;

  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }
  std::size_t size() const { return m_size; }
  const T& operator[](std::size_t i) const { return m_data[i]; }

private:
  std::array<T, Inline> m_inline{};
  std::vector<T> m_heap;
  const T* m_data = nullptr;
  std::size_t m_size;
};

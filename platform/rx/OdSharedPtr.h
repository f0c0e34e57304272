// OdSharedPtr<T>: shared ownership of a heap object that is not an
// OdRxObject (colour values, for one). The count lives beside the object;
// the last owner to let go deletes it.
#ifndef OD_SHARED_PTR_H
#define OD_SHARED_PTR_H

#include <atomic>
#include <type_traits>
#include <utility>

template <class T>
class OdSharedPtr
{
  template <class U> friend class OdSharedPtr;

public:
  OdSharedPtr() = default;
  // Takes ownership of a new object (null stays empty). Should the count
  // itself not be had, the object is deleted before the exception leaves.
  explicit OdSharedPtr(T* object) : m_object(object)
  {
    if (!object)
      return;
    try
    {
      m_count = new std::atomic<long>(1);
    }
    catch (...)
    {
      delete object;
      throw;
    }
  }
  OdSharedPtr(const OdSharedPtr& other) : m_object(other.m_object), m_count(other.m_count) { addRef(); }
  OdSharedPtr(OdSharedPtr&& other) noexcept : m_object(other.m_object), m_count(other.m_count)
  {
    other.m_object = nullptr;
    other.m_count = nullptr;
  }
  template <class U, typename std::enable_if<std::is_convertible<U*, T*>::value, int>::type = 0>
  OdSharedPtr(const OdSharedPtr<U>& other) : m_object(other.m_object), m_count(other.m_count)
  {
    addRef();
  }
  ~OdSharedPtr() { release(); }

  OdSharedPtr& operator=(OdSharedPtr other) noexcept
  {
    std::swap(m_object, other.m_object);
    std::swap(m_count, other.m_count);
    return *this;
  }

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  bool isNull() const { return m_object == nullptr; }
  explicit operator bool() const { return m_object != nullptr; }
  // How many pointers share the object; 0 when empty.
  long refCount() const { return m_count ? m_count->load() : 0; }

private:
  void addRef()
  {
    if (m_count)
      m_count->fetch_add(1);
  }
  void release()
  {
    if (m_count && m_count->fetch_sub(1) == 1)
    {
      delete m_object;
      delete m_count;
    }
    m_object = nullptr;
    m_count = nullptr;
  }

  T* m_object = nullptr;
  std::atomic<long>* m_count = nullptr;
};

#endif // OD_SHARED_PTR_H

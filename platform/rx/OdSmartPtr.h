// OdSmartPtr<T>: a counted reference to an OdRxObject.
//
// Construction from a pointer of the same class (or a derived one) adds a
// reference; the attach form (kOdRxAttach) takes over one the caller
// holds. Construction from a pointer of any other class is a class-testing
// conversion: null stays null, otherwise the object is asked queryX(T::desc())
// and OdError_NotThatKindOfClass is thrown when it is not of the class. For a
// conversion that answers null instead, use T::cast.
#ifndef OD_SMART_PTR_H
#define OD_SMART_PTR_H

#include <cstddef>
#include <type_traits>
#include <utility>

#include "OdRxObject.h"

// Throws OdError_NotThatKindOfClass(pObj->isA(), pClass). Out of line so that
// this header does not pull in the error classes.
[[noreturn]] void odrxThrowNotThatKindOfClass(const OdRxObject* pObj, const OdRxClass* pClass);

template <class T>
class OdSmartPtr
{
  template <class U> friend class OdSmartPtr;

  template <class U>
  using IfConvertible = typename std::enable_if<std::is_convertible<U*, T*>::value, int>::type;
  template <class U>
  using IfNotConvertible = typename std::enable_if<!std::is_convertible<U*, T*>::value, int>::type;

  T* m_pObject = nullptr;

  void internalAddRef()
  {
    if (m_pObject)
      m_pObject->addRef();
  }

  // Class-testing conversion: queryX adds the reference this pointer keeps.
  template <class U>
  static T* queryOrThrow(const U* pObj)
  {
    if (!pObj)
      return nullptr;
    const OdRxObject* pRx = pObj;
    OdRxObject* pRes = pRx->queryX(T::desc());
    if (!pRes)
      odrxThrowNotThatKindOfClass(pRx, T::desc());
    return static_cast<T*>(pRes);
  }

public:
  OdSmartPtr() = default;

  OdSmartPtr(const T* pObject)
    : m_pObject(const_cast<T*>(pObject))
  {
    internalAddRef();
  }
  OdSmartPtr(const T* pObject, OdRxAttachMode)
    : m_pObject(const_cast<T*>(pObject))
  {
  }

  // Conversions from a pointer of another class.
  template <class U, IfNotConvertible<U> = 0>
  OdSmartPtr(const U* pObject)
    : m_pObject(queryOrThrow(pObject))
  {
  }
  // Attach form of the conversion: the caller's reference on pObject is given
  // up whatever the outcome (also when the conversion throws).
  template <class U, IfNotConvertible<U> = 0>
  OdSmartPtr(const U* pObject, OdRxAttachMode)
  {
    struct Releaser
    {
      const U* p;
      ~Releaser()
      {
        if (p)
          const_cast<U*>(p)->release();
      }
    } guard{pObject};
    m_pObject = queryOrThrow(pObject);
  }

  OdSmartPtr(const OdSmartPtr& other)
    : m_pObject(other.m_pObject)
  {
    internalAddRef();
  }
  OdSmartPtr(OdSmartPtr&& other) noexcept
    : m_pObject(other.m_pObject)
  {
    other.m_pObject = nullptr;
  }
  template <class U, IfConvertible<U> = 0>
  OdSmartPtr(const OdSmartPtr<U>& other)
    : m_pObject(other.m_pObject)
  {
    internalAddRef();
  }
  template <class U, IfConvertible<U> = 0>
  OdSmartPtr(OdSmartPtr<U>&& other) noexcept
    : m_pObject(other.m_pObject)
  {
    other.m_pObject = nullptr;
  }
  template <class U, IfNotConvertible<U> = 0>
  OdSmartPtr(const OdSmartPtr<U>& other)
    : m_pObject(queryOrThrow(other.m_pObject))
  {
  }

  ~OdSmartPtr() { release(); }

  OdSmartPtr& operator=(const OdSmartPtr& other)
  {
    assign(other.m_pObject);
    return *this;
  }
  OdSmartPtr& operator=(OdSmartPtr&& other) noexcept
  {
    if (this != &other)
    {
      T* pOld = m_pObject;
      m_pObject = other.m_pObject;
      other.m_pObject = nullptr;
      if (pOld)
        pOld->release();
    }
    return *this;
  }
  template <class U>
  OdSmartPtr& operator=(const OdSmartPtr<U>& other)
  {
    OdSmartPtr tmp(other);
    std::swap(m_pObject, tmp.m_pObject);
    return *this;
  }
  OdSmartPtr& operator=(const T* pObject)
  {
    assign(pObject);
    return *this;
  }
  template <class U, IfNotConvertible<U> = 0>
  OdSmartPtr& operator=(const U* pObject)
  {
    OdSmartPtr tmp(pObject);
    std::swap(m_pObject, tmp.m_pObject);
    return *this;
  }
  OdSmartPtr& operator=(std::nullptr_t)
  {
    release();
    return *this;
  }

  // Points at pObject, adding a reference, and drops the old one (in that
  // order, so that assigning an object to itself is safe).
  void assign(const T* pObject)
  {
    T* pNew = const_cast<T*>(pObject);
    if (pNew)
      pNew->addRef();
    T* pOld = m_pObject;
    m_pObject = pNew;
    if (pOld)
      pOld->release();
  }
  // Takes over a reference the caller holds.
  void attach(const T* pObject)
  {
    T* pOld = m_pObject;
    m_pObject = const_cast<T*>(pObject);
    if (pOld)
      pOld->release();
  }
  // Gives up the reference without releasing it; the caller now owns it.
  T* detach()
  {
    T* p = m_pObject;
    m_pObject = nullptr;
    return p;
  }
  void release()
  {
    T* p = m_pObject;
    m_pObject = nullptr;
    if (p)
      p->release();
  }

  T* get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  T& operator*() const { return *m_pObject; }
  operator T*() const { return m_pObject; }
  bool isNull() const { return m_pObject == nullptr; }

  bool operator==(const T* p) const { return m_pObject == p; }
  bool operator!=(const T* p) const { return m_pObject != p; }
  bool operator==(const OdSmartPtr& other) const { return m_pObject == other.m_pObject; }
  bool operator!=(const OdSmartPtr& other) const { return m_pObject != other.m_pObject; }
  bool operator==(std::nullptr_t) const { return m_pObject == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_pObject != nullptr; }
};

#endif // OD_SMART_PTR_H

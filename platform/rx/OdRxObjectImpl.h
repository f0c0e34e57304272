// Reference-counting wrappers that make a class derived from OdRxObject
// concrete.
//
//   OdRxObjectImpl<T, TInterface>  a 32-bit atomic count; the object is
//                                  destroyed by the release that ends it
//   OdStaticRxObject<T>            counts nothing; for objects that live as
//                                  statics until program exit
#ifndef OD_RX_OBJECT_IMPL_H
#define OD_RX_OBJECT_IMPL_H

#include <atomic>
#include <type_traits>
#include <utility>

#include "OdPlatformTypes.h"
#include "OdRxObject.h"

// Whether T keeps a release rule of its own: a member releaseReference
// (count) that answers whether the object is to go.
template <class T, class = void>
struct OdRxHasOwnRelease : std::false_type
{
};
template <class T>
struct OdRxHasOwnRelease<
  T, decltype(void(std::declval<T&>().releaseReference(std::declval<std::atomic<OdInt32>&>())))>
  : std::true_type
{
};

template <class T, class TInterface = T>
class OdRxObjectImpl : public T
{
  std::atomic<OdInt32> m_nRefCounter;

  template <class A>
  using IfNotSelf =
    typename std::enable_if<!std::is_same<typename std::decay<A>::type, OdRxObjectImpl>::value, int>::type;

public:
  // A new object holds one reference, which its creator takes over (see
  // createObject).
  OdRxObjectImpl()
  {
    m_nRefCounter.store(1);
  }
  // Passes its arguments on to T's constructor.
  template <class A1, class... Args, IfNotSelf<A1> = 0>
  explicit OdRxObjectImpl(A1&& a1, Args&&... args)
    : T(std::forward<A1>(a1), std::forward<Args>(args)...)
  {
    m_nRefCounter.store(1);
  }

  void addRef() override { m_nRefCounter.fetch_add(1); }

  // Acts on the value the decrement itself returns: two threads dropping the
  // last two references can never both see 0, nor both miss it.
  // A class with its own release rule is asked, and it does the decrement.
  void release() override
  {
    if constexpr (OdRxHasOwnRelease<T>::value)
    {
      if (T::releaseReference(m_nRefCounter))
        delete this;
    }
    else if (m_nRefCounter.fetch_sub(1) == 1)
      delete this;
  }

  long numRefs() const override { return static_cast<long>(m_nRefCounter.load()); }

  // A new object as a pointer to its interface, holding the only reference.
  static OdSmartPtr<TInterface> createObject()
  {
    return OdSmartPtr<TInterface>(static_cast<TInterface*>(new OdRxObjectImpl<T, TInterface>), kOdRxAttach);
  }
};

template <class T>
class OdStaticRxObject : public T
{
public:
  OdStaticRxObject() = default;
  template <class A1, class... Args,
            typename std::enable_if<!std::is_same<typename std::decay<A1>::type, OdStaticRxObject>::value,
                                    int>::type = 0>
  explicit OdStaticRxObject(A1&& a1, Args&&... args)
    : T(std::forward<A1>(a1), std::forward<Args>(args)...)
  {
  }

  void addRef() override {}
  void release() override {}
  // numRefs keeps the root's answer, 1.
};

#endif // OD_RX_OBJECT_IMPL_H

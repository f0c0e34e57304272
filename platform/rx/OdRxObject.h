// OdRxObject: the root of every reference-counted object of the platform and
// of the DGN library, with the run-time class macros that give a class its
// descriptor, type query, interface query and registration members.
//
// Reference counting is left to the wrappers of OdRxObjectImpl.h: a class
// derived from OdRxObject is abstract until one of them supplies addRef and
// release.
#ifndef OD_RX_OBJECT_H
#define OD_RX_OBJECT_H

#include "OdPlatformTypes.h"
#include "OdString.h"

class OdRxClass;
class OdRxObject;
template <class T> class OdSmartPtr;
typedef OdSmartPtr<OdRxObject> OdRxObjectPtr;

// Passed to a smart pointer to take over a reference the caller already holds
// instead of adding one.
enum OdRxAttachMode
{
  kOdRxAttach
};

namespace OdRx
{
// Result of OdRxObject::comparedTo.
enum Ordering
{
  kLessThan = -1,
  kEqual = 0,
  kGreaterThan = 1,
  kNotOrderable = 2
};
} // namespace OdRx

// Creation function of a class descriptor: a new object with one reference.
typedef OdRxObjectPtr (*OdRxPseudoConstructorFn)();
// Told when a class's application name changes on save (the second
// registration form hands one to the class factory).
typedef void (*AppNameChangeFuncPtr)(const OdRxClass* classObj, OdString& newAppName, int saveVer);

class OdRxObject
{
protected:
  OdRxObject() = default;
  // Shared objects go with their last reference: a delete through the root
  // would free an object others still hold, so only the classes that count
  // references (and the release they implement) may destroy one.
  virtual ~OdRxObject();

public:
  // Objects are shared through references, never copied by value.
  OdRxObject(const OdRxObject&) = delete;
  OdRxObject& operator=(const OdRxObject&) = delete;

  // Virtual slots, in this order: destructor, queryX, x, isA, addRef,
  // release, numRefs, copyFrom, comparedTo, isEqualTo.

  // The object itself (one reference added) for its own class or any class
  // of its chain, else a protocol extension attached under pClass to a class
  // of the chain, else null. Never throws; null pClass gives null.
  virtual OdRxObject* queryX(const OdRxClass* pClass) const;

  // Strict query: what queryX answers, with one reference added. Throws
  // OdError(eInvalidInput) for a null pClass and OdError_NotThatKindOfClass
  // (isA(), pClass) when queryX answers null.
  virtual OdRxObject* x(const OdRxClass* pClass) const;

  // The object's run-time class; the root class for objects of classes that
  // declare none of their own.
  virtual OdRxClass* isA() const;

  virtual void addRef() = 0;
  virtual void release() = 0;
  // 1 for objects that do not count (static objects).
  virtual long numRefs() const;

  // Copies the state of another object of the same class. The root has no
  // state to copy: an object of another class throws
  // OdError_NotThatKindOfClass, anything else does nothing.
  virtual void copyFrom(const OdRxObject* pSource);
  // kEqual for the same object, kNotOrderable otherwise.
  virtual OdRx::Ordering comparedTo(const OdRxObject* pOther) const;
  // Identity by default.
  virtual bool isEqualTo(const OdRxObject* pOther) const;

  // The root class descriptor "OdRxObject"; always exists.
  static OdRxClass* desc();
  static OdRxObjectPtr cast(const OdRxObject* pObj);
  // Whether the object's class is pClass or derives from it.
  bool isKindOf(const OdRxClass* pClass) const;
};

// Shared body of queryX for every class that declares a run-time class:
// pOwnClass (the class's own descriptor) and its protocol extensions answer
// first; nullptr means "ask the parent". Defined in OdRxClass.cpp.
OdRxObject* odrxQueryXOwn(const OdRxObject* pThis, const OdRxClass* pOwnClass, const OdRxClass* pClass);

// Run-time class members of a class. Use RX_DECLARE_MEMBERS in the class body
// of a class that is registered with rxInit (normally at module start), and
// one of the RX_DEFINE_* macros below in one .cpp file.
//
//   desc()             the descriptor slot; null while the class is not registered
//   isA()              desc()
//   queryX(pClass)     own class, own protocol extensions, then the parent's queryX
//   cast(pObj)         non-throwing conversion; null when pObj is not of the class
//   pseudoConstructor  new object (empty pointer for an abstract class)
//   createObject       new object as a typed pointer; OdError(eNotApplicable)
//                      for an abstract class
//   rxInit             registration: OdError(eExtendedError) when registered
//   rxUninit           removal: OdError(eNotInitializedYet) when not registered
//
// RX_DECLARE_MEMBERS_FIRST_FORM declares the same without the second form of
// rxInit, for classes whose registration does more than the kit's (they
// define it themselves, or with RX_DEFINE_CLASS_MEMBERS_FIRST_FORM).
#define RX_DECLARE_MEMBERS_FIRST_FORM(ClassName)                               \
public:                                                                        \
  static OdRxClass* desc();                                                    \
  OdRxClass* isA() const override;                                             \
  OdRxObject* queryX(const OdRxClass* pClass) const override;                  \
  static OdSmartPtr<ClassName> cast(const OdRxObject* pObj);                   \
  static OdRxObjectPtr pseudoConstructor();                                    \
  static OdSmartPtr<ClassName> createObject();                                 \
  static void rxInit();                                                        \
  static void rxUninit();                                                      \
                                                                               \
private:                                                                       \
  static OdRxClass* g_pDesc;                                                   \
                                                                               \
public:
#define RX_DECLARE_MEMBERS(ClassName)                                          \
  RX_DECLARE_MEMBERS_FIRST_FORM(ClassName)                                     \
  static void rxInit(AppNameChangeFuncPtr pAppNameChangeCallback);

// Run-time class members of a platform class whose descriptor always exists
// (created on first use and entered in the class dictionary then).
#define RX_DECLARE_BUILTIN_MEMBERS(ClassName)                                  \
public:                                                                        \
  static OdRxClass* desc();                                                    \
  OdRxClass* isA() const override;                                             \
  OdRxObject* queryX(const OdRxClass* pClass) const override;                  \
  static OdSmartPtr<ClassName> cast(const OdRxObject* pObj);

#endif // OD_RX_OBJECT_H

// The smart pointer needs the complete class above; it is included after the
// guard closes so that either header may be included first.
#include "OdSmartPtr.h"

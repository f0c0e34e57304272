// OdRxClass: the run-time class descriptor, its factory and deletion, and the
// macros that define the run-time class members declared with
// RX_DECLARE_MEMBERS (OdRxObject.h).
//
// A descriptor carries a name, a parent, a creation function, the module
// that was loading when it was made, its protocol extensions (objects
// attached under an extension class) and its overrule lists. The class
// dictionary (odrxClassDictionary, OdRxDictionary.h) holds every descriptor
// under its name from creation until deletion.
#ifndef OD_RX_CLASS_H
#define OD_RX_CLASS_H

#include "OdError.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxModule;
class OdRxOverrule;
class OdRxOverruleNode;
class OdRxMembersBuilder;
class OdRxMemberCollection;

// Builder of a class's member collection, handed to the class factory. The
// descriptor keeps it and its user data for whoever builds member
// collections; this layer calls neither.
typedef void (*OdRxMembersConstructorFn)(OdRxMembersBuilder& builder, void* pUserData);

class OdRxClass : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxClass)

public:
  ~OdRxClass() override;

  // Virtual so that a class standing in for another (a proxy class) can
  // answer with the name, ancestry and factory of what it stands for.
  virtual OdString name() const;
  // The parent descriptor; null only for the root "OdRxObject".
  OdRxClass* myParent() const;
  // True when this class is pClass or one of its descendants (walks the
  // parent chain; null pClass gives false).
  virtual bool isDerivedFrom(const OdRxClass* pClass) const;

  // A new object through the creation function. Throws OdError(eNotApplicable)
  // for a class registered without one.
  virtual OdRxObjectPtr create() const;
  OdRxPseudoConstructorFn constructor() const;

  // The module that was being loaded when the class was created, or null.
  OdRxModule* module() const;

  OdString dxfName() const;
  OdString appName() const;
  int dwgVersion() const;
  int maintenanceVersion() const;
  OdUInt32 proxyFlags() const;
  OdUInt32 customFlags() const;
  AppNameChangeFuncPtr appNameCallbackPtr() const;
  OdRxMembersConstructorFn memberConstructor() const;
  void* memberConstructorUserData() const;
  // The class's own members (not its parents'), made by its member
  // constructor on first use and kept until the class goes; null for a class
  // without a member constructor. See OdRxMember.h.
  OdRxMemberCollection* members() const;

  // Protocol extensions: at most one object per extension class.
  //
  // Attaches pProtocolObject under pProtocolClass (replacing the object held
  // there, or adding the key at the head of the list) and answers the object
  // that was replaced, if any. A null object detaches.
  OdRxObjectPtr addX(OdRxClass* pProtocolClass, OdRxObject* pProtocolObject);
  // The object attached under pProtocolClass to this class or, failing that,
  // to the nearest ancestor that has one; null when none has.
  OdRxObjectPtr getX(const OdRxClass* pProtocolClass) const;
  // Detaches and answers the object attached to this class under
  // pProtocolClass (null when there is none).
  OdRxObjectPtr delX(OdRxClass* pProtocolClass);

  // Head of this class's ordered list of overrules of the given family (the
  // overrule class directly below OdRxOverrule), or null. See OdRxOverrule.h.
  const OdRxOverruleNode* overrules(const OdRxClass* pFamily) const;

  struct Impl;

protected:
  OdRxClass();
  // For descriptors that are more than a class (value types): gives the
  // object made through the protected constructor its name, parent and
  // member constructor and enters it in the class dictionary, as the factory
  // does; the parent is counted until the descriptor is destroyed.
  // OdError(eExtendedError) when the name is taken.
  void initDerivedClass(const OdString& name, OdRxClass* pParent, OdRxMembersConstructorFn pMemberConstructor,
                        void* pUserData);

private:
  Impl* m_pImpl;

  friend class OdRxOverrule;
  friend OdRxObject* odrxQueryXOwn(const OdRxObject*, const OdRxClass*, const OdRxClass*);
  friend OdRxClass* odrxCreateClass(const OdString&, OdRxClass*, OdRxPseudoConstructorFn, int, int, int,
                                    const OdString&, const OdString&, AppNameChangeFuncPtr, int,
                                    OdRxMembersConstructorFn, void*);
  friend void odrxDeleteClass(OdRxClass*);
  friend OdRxClass* odrxBuiltinClass(const char*, OdRxClass*, OdRxPseudoConstructorFn);
  friend void odrxForgetModuleInClasses(OdRxModule*);

  static OdRxClass* make(const OdString& name, OdRxClass* pParent, OdRxPseudoConstructorFn pConstructor,
                         int dwgVersion, int maintenanceVersion, int proxyFlags, const OdString& dxfName,
                         const OdString& appName, AppNameChangeFuncPtr pCallback, int customFlags,
                         OdRxMembersConstructorFn pMemberConstructor, void* pUserData,
                         bool bPlatformClass);
};

typedef OdSmartPtr<OdRxClass> OdRxClassPtr;

// The class factory. Makes a descriptor from the twelve arguments, enters it
// in the class dictionary under its name, keeps a reference on the parent and
// on the module being loaded (if any) until deletion, and hands one reference
// to the caller. Throws OdError(eInvalidInput) for an empty name or a null
// parent, and OdError(eExtendedError) when a class of that name exists
// already (the existing one stays).
OdRxClass* odrxCreateClass(const OdString& name, OdRxClass* pParent, OdRxPseudoConstructorFn pConstructor,
                           int dwgVersion, int maintenanceVersion, int proxyFlags, const OdString& dxfName,
                           const OdString& appName, AppNameChangeFuncPtr pAppNameChangeCallback, int customFlags,
                           OdRxMembersConstructorFn pMemberConstructor, void* pUserData);

// Class deletion: removes the class from the class dictionary, gives back the
// references on its parent and module and the caller's reference. The
// descriptor itself lives on while anything else (a child class, a smart
// pointer) holds it. A null class is ignored.
void odrxDeleteClass(OdRxClass* pClass);

// Descriptor of a platform class that always exists; made on first use.
OdRxClass* odrxBuiltinClass(const char* name, OdRxClass* pParent, OdRxPseudoConstructorFn pConstructor);

// ---------------------------------------------------------------------------
// Definitions of the members declared by RX_DECLARE_MEMBERS. Pick one per
// class, in one .cpp file:
//
//   RX_NO_CONS_DEFINE_MEMBERS(Class, Parent)        abstract class
//   RX_CONS_DEFINE_MEMBERS(Class, Parent, Impl)     creatable; new objects are
//                                                   OdRxObjectImpl<Impl, Class>
//   RX_USER_CONS_DEFINE_MEMBERS(Class, Parent)      creatable; the class
//                                                   defines pseudoConstructor
//
// The registered name is the class identifier. A class registered under
// another name (a namespaced class) uses RX_DEFINE_CLASS_MEMBERS with the
// name, then RX_DEFINE_NO_PSEUDOCONSTRUCTOR, RX_DEFINE_PSEUDOCONSTRUCTOR or
// RX_DEFINE_USER_CREATE_OBJECT.
// ---------------------------------------------------------------------------

#define RX_DEFINE_RTTI_MEMBERS(ClassName, ParentName)                                                    \
  OdRxClass* ClassName::isA() const { return ClassName::desc(); }                                      \
  OdRxObject* ClassName::queryX(const OdRxClass* pClass) const                                         \
  {                                                                                                    \
    OdRxObject* pRes = ::odrxQueryXOwn(this, ClassName::desc(), pClass);                               \
    return pRes ? pRes : ParentName::queryX(pClass);                                                   \
  }                                                                                                    \
  OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* pObj)                                        \
  {                                                                                                    \
    if (!pObj)                                                                                         \
      return OdSmartPtr<ClassName>();                                                                  \
    return OdSmartPtr<ClassName>(static_cast<ClassName*>(pObj->queryX(ClassName::desc())), kOdRxAttach); \
  }

// The slot, desc and the registration pair. Registration checks the slot
// before anything else, so a second rxInit touches neither the parent nor
// the class dictionary.
#define RX_DEFINE_CLASS_MEMBERS(ClassName, ParentName, NameText, IsCreatable)                            \
  RX_DEFINE_CLASS_MEMBERS_FLAGGED(ClassName, ParentName, NameText, IsCreatable, 0)
// The same for a class registered with custom flags of its own.
#define RX_DEFINE_CLASS_MEMBERS_FLAGGED(ClassName, ParentName, NameText, IsCreatable, CustomFlags)      \
  void ClassName::rxInit() { ClassName::rxInit(nullptr); }                                             \
  RX_DEFINE_CLASS_REGISTRATION(ClassName, ParentName, NameText, IsCreatable, CustomFlags,              \
                               (AppNameChangeFuncPtr pAppNameChangeCallback), pAppNameChangeCallback)
// The same for a class declared with RX_DECLARE_MEMBERS_FIRST_FORM.
#define RX_DEFINE_CLASS_MEMBERS_FIRST_FORM(ClassName, ParentName, NameText, IsCreatable, CustomFlags)   \
  RX_DEFINE_CLASS_REGISTRATION(ClassName, ParentName, NameText, IsCreatable, CustomFlags, (), nullptr)
// The slot and the registration whose parameter list is Params, handing the
// kit Callback as the application-name-change function.
#define RX_DEFINE_CLASS_REGISTRATION(ClassName, ParentName, NameText, IsCreatable, CustomFlags, Params,   \
                                     Callback)                                                         \
  OdRxClass* ClassName::g_pDesc = nullptr;                                                             \
  OdRxClass* ClassName::desc() { return g_pDesc; }                                                     \
  void ClassName::rxInit Params                                                                        \
  {                                                                                                    \
    if (g_pDesc)                                                                                       \
      throw OdError(eExtendedError);                                                                   \
    OdRxClass* pParentClass = ParentName::desc();                                                      \
    const OdString className(NameText);                                                                \
    g_pDesc = ::odrxCreateClass(className, pParentClass, (IsCreatable) ? &ClassName::pseudoConstructor : nullptr, \
                                0, 0, 0, OdString(), OdString(), Callback, CustomFlags, nullptr, nullptr); \
  }                                                                                                    \
  void ClassName::rxUninit()                                                                           \
  {                                                                                                    \
    if (!g_pDesc)                                                                                      \
      throw OdError(eNotInitializedYet);                                                               \
    ::odrxDeleteClass(g_pDesc);                                                                        \
    g_pDesc = nullptr;                                                                                 \
  }                                                                                                    \
  RX_DEFINE_RTTI_MEMBERS(ClassName, ParentName)

#define RX_DEFINE_NO_PSEUDOCONSTRUCTOR(ClassName)                                                        \
  OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(); }                             \
  OdSmartPtr<ClassName> ClassName::createObject() { throw OdError(eNotApplicable); }

#define RX_DEFINE_PSEUDOCONSTRUCTOR(ClassName, ImplClass)                                                \
  OdSmartPtr<ClassName> ClassName::createObject() { return OdRxObjectImpl<ImplClass, ClassName>::createObject(); } \
  OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(ClassName::createObject()); }

#define RX_DEFINE_USER_CREATE_OBJECT(ClassName)                                                          \
  OdSmartPtr<ClassName> ClassName::createObject() { return OdSmartPtr<ClassName>(ClassName::pseudoConstructor()); }

#define RX_NO_CONS_DEFINE_MEMBERS(ClassName, ParentName)                                                 \
  RX_DEFINE_CLASS_MEMBERS(ClassName, ParentName, #ClassName, false)                                    \
  RX_DEFINE_NO_PSEUDOCONSTRUCTOR(ClassName)

#define RX_CONS_DEFINE_MEMBERS(ClassName, ParentName, ImplClass)                                         \
  RX_DEFINE_CLASS_MEMBERS(ClassName, ParentName, #ClassName, true)                                     \
  RX_DEFINE_PSEUDOCONSTRUCTOR(ClassName, ImplClass)

#define RX_USER_CONS_DEFINE_MEMBERS(ClassName, ParentName)                                               \
  RX_DEFINE_CLASS_MEMBERS(ClassName, ParentName, #ClassName, true)                                     \
  RX_DEFINE_USER_CREATE_OBJECT(ClassName)

// Members declared by RX_DECLARE_BUILTIN_MEMBERS. PseudoConstr is a creation
// function or nullptr. The registered name is the class identifier; a
// platform class known in the class dictionary under another name (the
// drawable base is "AcGiDrawable") uses RX_DEFINE_NAMED_BUILTIN_MEMBERS.
#define RX_DEFINE_NAMED_BUILTIN_MEMBERS(ClassName, ParentName, NameText, PseudoConstr)                   \
  OdRxClass* ClassName::desc()                                                                         \
  {                                                                                                    \
    static OdRxClass* const s_pDesc = ::odrxBuiltinClass(NameText, ParentName::desc(), PseudoConstr);  \
    return s_pDesc;                                                                                    \
  }                                                                                                    \
  RX_DEFINE_RTTI_MEMBERS(ClassName, ParentName)

#define RX_DEFINE_BUILTIN_MEMBERS(ClassName, ParentName, PseudoConstr)                                   \
  RX_DEFINE_NAMED_BUILTIN_MEMBERS(ClassName, ParentName, #ClassName, PseudoConstr)

#endif // OD_RX_CLASS_H

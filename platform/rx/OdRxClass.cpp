// The run-time class system: the root object's defaults, descriptors, their
// factory and deletion, protocol extensions and the per-class overrule lists.

#include "OdRxClass.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxMember.h"
#include "OdRxModule.h"
#include "OdRxOverrule.h"

// Defined with the dictionaries (OdRxDictionary.cpp).
OdRxDictionaryPtr odrxClassDictionaryForFactory();

namespace
{
// Guards every change of the class structure: creation and deletion of
// descriptors, protocol extension lists and overrule lists. Readers
// (queryX, overrule walks) take no lock: these structures change only while
// modules start and stop, when no other thread uses the classes.
// Never destroyed, like the set below: descriptors held by other statics
// die during exit and still lock it.
std::recursive_mutex& classMutex()
{
  static std::recursive_mutex* s_pMutex = new std::recursive_mutex;
  return *s_pMutex;
}

// Every descriptor alive, for handing overrules down to descendants and for
// forgetting a module that goes away.
std::set<OdRxClass*>& liveClasses()
{
  static std::set<OdRxClass*>* s_pClasses = new std::set<OdRxClass*>;
  return *s_pClasses;
}

struct ExtensionNode
{
  OdRxClassPtr key;
  OdRxObjectPtr object;
  ExtensionNode* next = nullptr;
};

OdString classNameOf(const OdRxClass* pClass)
{
  return pClass ? pClass->name() : OdString();
}
} // namespace

struct OdRxClass::Impl
{
  OdString name;
  OdRxClass* parent = nullptr; // counted until the class is deleted
  // The parent chain from the root down, the class itself left out: a
  // class is derived from the one at index d where d is that one's own
  // chain length. Kind tests run on every element at every release, and a
  // walk of the parents cost a pair of dependent loads per level. Kept in
  // step with parent under the class mutex (setParent, odrxDeleteClass).
  std::vector<const OdRxClass*> ancestors;

  void setParent(OdRxClass* pParent)
  {
    parent = pParent;
    ancestors = pParent->m_pImpl->ancestors;
    ancestors.push_back(pParent);
  }
  OdRxPseudoConstructorFn constructor = nullptr;
  OdRxModule* module = nullptr; // counted until the class is deleted
  OdString dxfName;
  OdString appName;
  int dwgVersion = 0;
  int maintenanceVersion = 0;
  OdUInt32 proxyFlags = 0;
  OdUInt32 customFlags = 0;
  AppNameChangeFuncPtr appNameCallback = nullptr;
  OdRxMembersConstructorFn memberConstructor = nullptr;
  void* memberUserData = nullptr;
  ExtensionNode* extensions = nullptr;
  // Built on first use under the class mutex; owned.
  OdRxMemberCollection* members = nullptr;
  bool membersBuilt = false;
  // Family class -> head of that family's list.
  std::map<const OdRxClass*, OdRxOverruleNode*> overrules;
};

// ---------------------------------------------------------------------------
// OdRxObject defaults

OdRxObject::~OdRxObject() = default;

OdRxObject* odrxQueryXOwn(const OdRxObject* pThis, const OdRxClass* pOwnClass, const OdRxClass* pClass)
{
  if (!pClass || !pOwnClass)
    return nullptr;
  if (pClass == pOwnClass)
  {
    OdRxObject* pSelf = const_cast<OdRxObject*>(pThis);
    pSelf->addRef();
    return pSelf;
  }
  for (const ExtensionNode* pNode = pOwnClass->m_pImpl->extensions; pNode; pNode = pNode->next)
  {
    if (pNode->key.get() == pClass)
    {
      OdRxObject* pX = pNode->object.get();
      if (pX)
        pX->addRef();
      return pX;
    }
  }
  return nullptr;
}

OdRxObject* OdRxObject::queryX(const OdRxClass* pClass) const
{
  return odrxQueryXOwn(this, OdRxObject::desc(), pClass);
}

OdRxObject* OdRxObject::x(const OdRxClass* pClass) const
{
  if (!pClass)
    throw OdError(eInvalidInput);
  OdRxObject* pRes = queryX(pClass);
  if (!pRes)
    throw OdError_NotThatKindOfClass(isA(), pClass);
  return pRes;
}

OdRxClass* OdRxObject::isA() const
{
  return OdRxObject::desc();
}

long OdRxObject::numRefs() const
{
  return 1;
}

void OdRxObject::copyFrom(const OdRxObject* pSource)
{
  if (pSource && pSource->isA() != isA())
    throw OdError_NotThatKindOfClass(pSource->isA(), isA());
}

bool OdRxObject::isEqualTo(const OdRxObject* pOther) const
{
  return pOther == this;
}

OdRx::Ordering OdRxObject::comparedTo(const OdRxObject* pOther) const
{
  return pOther == this ? OdRx::kEqual : OdRx::kNotOrderable;
}

OdRxClass* OdRxObject::desc()
{
  static OdRxClass* const s_pRoot = [] {
    odrxSetClassNameResolver(&classNameOf);
    return odrxBuiltinClass("OdRxObject", nullptr, nullptr);
  }();
  return s_pRoot;
}

OdRxObjectPtr OdRxObject::cast(const OdRxObject* pObj)
{
  return OdRxObjectPtr(pObj);
}

bool OdRxObject::isKindOf(const OdRxClass* pClass) const
{
  const OdRxClass* pMine = isA();
  return pMine && pMine->isDerivedFrom(pClass);
}

void odrxThrowNotThatKindOfClass(const OdRxObject* pObj, const OdRxClass* pClass)
{
  throw OdError_NotThatKindOfClass(pObj ? pObj->isA() : nullptr, pClass);
}

// ---------------------------------------------------------------------------
// OdRxClass

RX_DEFINE_BUILTIN_MEMBERS(OdRxClass, OdRxObject, nullptr)

OdRxClass::OdRxClass()
  : m_pImpl(new Impl)
{
}

OdRxClass::~OdRxClass()
{
  {
    std::lock_guard<std::recursive_mutex> lock(classMutex());
    liveClasses().erase(this);
  }
  ExtensionNode* pNode = m_pImpl->extensions;
  while (pNode)
  {
    ExtensionNode* pNext = pNode->next;
    delete pNode;
    pNode = pNext;
  }
  for (auto& family : m_pImpl->overrules)
  {
    OdRxOverruleNode* pO = family.second;
    while (pO)
    {
      OdRxOverruleNode* pNext = pO->m_pNext;
      pO->m_pOverrule->release();
      delete pO;
      pO = pNext;
    }
  }
  // A class destroyed without deletion (a builtin at exit) still holds these.
  if (m_pImpl->module)
    m_pImpl->module->release();
  if (m_pImpl->parent)
    m_pImpl->parent->release();
  odrxDeleteMemberCollection(m_pImpl->members);
  delete m_pImpl;
}

OdRxMemberCollection* OdRxClass::members() const
{
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  if (!m_pImpl->membersBuilt)
  {
    // Marked first: a member constructor that asks for its own class's
    // members gets null instead of building them again.
    m_pImpl->membersBuilt = true;
    if (m_pImpl->memberConstructor)
      m_pImpl->members = odrxBuildMemberCollection(this, m_pImpl->memberConstructor, m_pImpl->memberUserData);
  }
  return m_pImpl->members;
}

void OdRxClass::initDerivedClass(const OdString& name, OdRxClass* pParent, OdRxMembersConstructorFn pMemberConstructor,
                                 void* pUserData)
{
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  OdRxDictionaryPtr pDict = odrxClassDictionaryForFactory();
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  if (pDict->has(name))
    throw OdError(eExtendedError);
  m_pImpl->name = name;
  m_pImpl->memberConstructor = pMemberConstructor;
  m_pImpl->memberUserData = pUserData;
  if (pParent)
  {
    // Counted like any parent, released by the destructor.
    pParent->addRef();
    m_pImpl->setParent(pParent);
  }
  liveClasses().insert(this);
  pDict->putAt(name, this);
}

OdString OdRxClass::name() const { return m_pImpl->name; }
OdRxClass* OdRxClass::myParent() const { return m_pImpl->parent; }
OdRxPseudoConstructorFn OdRxClass::constructor() const { return m_pImpl->constructor; }
OdRxModule* OdRxClass::module() const { return m_pImpl->module; }
OdString OdRxClass::dxfName() const { return m_pImpl->dxfName; }
OdString OdRxClass::appName() const { return m_pImpl->appName; }
int OdRxClass::dwgVersion() const { return m_pImpl->dwgVersion; }
int OdRxClass::maintenanceVersion() const { return m_pImpl->maintenanceVersion; }
OdUInt32 OdRxClass::proxyFlags() const { return m_pImpl->proxyFlags; }
OdUInt32 OdRxClass::customFlags() const { return m_pImpl->customFlags; }
AppNameChangeFuncPtr OdRxClass::appNameCallbackPtr() const { return m_pImpl->appNameCallback; }
OdRxMembersConstructorFn OdRxClass::memberConstructor() const { return m_pImpl->memberConstructor; }
void* OdRxClass::memberConstructorUserData() const { return m_pImpl->memberUserData; }

bool OdRxClass::isDerivedFrom(const OdRxClass* pClass) const
{
  if (!pClass)
    return false;
  if (pClass == this)
    return true;
  const std::vector<const OdRxClass*>& mine = m_pImpl->ancestors;
  const std::size_t depth = pClass->m_pImpl->ancestors.size();
  return depth < mine.size() && mine[depth] == pClass;
}

OdRxObjectPtr OdRxClass::create() const
{
  if (!m_pImpl->constructor)
    throw OdError(eNotApplicable);
  return m_pImpl->constructor();
}

OdRxObjectPtr OdRxClass::addX(OdRxClass* pProtocolClass, OdRxObject* pProtocolObject)
{
  if (!pProtocolClass)
    throw OdError(eInvalidInput);
  if (!pProtocolObject)
    return delX(pProtocolClass);
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  for (ExtensionNode* pNode = m_pImpl->extensions; pNode; pNode = pNode->next)
  {
    if (pNode->key.get() == pProtocolClass)
    {
      OdRxObjectPtr pOld = pNode->object;
      pNode->object = pProtocolObject;
      return pOld;
    }
  }
  ExtensionNode* pNew = new ExtensionNode;
  pNew->key = pProtocolClass;
  pNew->object = pProtocolObject;
  pNew->next = m_pImpl->extensions;
  m_pImpl->extensions = pNew;
  return OdRxObjectPtr();
}

OdRxObjectPtr OdRxClass::getX(const OdRxClass* pProtocolClass) const
{
  if (!pProtocolClass)
    return OdRxObjectPtr();
  for (const OdRxClass* p = this; p; p = p->m_pImpl->parent)
  {
    for (const ExtensionNode* pNode = p->m_pImpl->extensions; pNode; pNode = pNode->next)
    {
      if (pNode->key.get() == pProtocolClass && !pNode->object.isNull())
        return pNode->object;
    }
  }
  return OdRxObjectPtr();
}

OdRxObjectPtr OdRxClass::delX(OdRxClass* pProtocolClass)
{
  if (!pProtocolClass)
    return OdRxObjectPtr();
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  ExtensionNode** ppLink = &m_pImpl->extensions;
  while (*ppLink)
  {
    ExtensionNode* pNode = *ppLink;
    if (pNode->key.get() == pProtocolClass)
    {
      *ppLink = pNode->next;
      OdRxObjectPtr pOld = pNode->object;
      delete pNode;
      return pOld;
    }
    ppLink = &pNode->next;
  }
  return OdRxObjectPtr();
}

const OdRxOverruleNode* OdRxClass::overrules(const OdRxClass* pFamily) const
{
  auto it = m_pImpl->overrules.find(pFamily);
  return it == m_pImpl->overrules.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Factory and deletion

namespace
{
// The descriptor object: a counted OdRxClass (whose constructor is
// protected, hence the shell).
class ClassObject : public OdRxClass
{
public:
  ClassObject() = default;
};
} // namespace

OdRxClass* OdRxClass::make(const OdString& name, OdRxClass* pParent, OdRxPseudoConstructorFn pConstructor,
                           int dwgVersion, int maintenanceVersion, int proxyFlags, const OdString& dxfName,
                           const OdString& appName, AppNameChangeFuncPtr pCallback, int customFlags,
                           OdRxMembersConstructorFn pMemberConstructor, void* pUserData,
                           bool bPlatformClass)
{
  OdRxDictionaryPtr pDict = odrxClassDictionaryForFactory();
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  // Names are unique: a second class under a name would make lookups by
  // name answer the wrong descriptor.
  if (pDict->has(name))
    throw OdError(eExtendedError);

  OdSmartPtr<OdRxClass> pClass = OdRxObjectImpl<ClassObject, OdRxClass>::createObject();
  Impl* pImpl = pClass->m_pImpl;
  pImpl->name = name;
  pImpl->constructor = pConstructor;
  pImpl->dxfName = dxfName;
  pImpl->appName = appName;
  pImpl->dwgVersion = dwgVersion;
  pImpl->maintenanceVersion = maintenanceVersion;
  pImpl->proxyFlags = static_cast<OdUInt32>(proxyFlags);
  pImpl->customFlags = static_cast<OdUInt32>(customFlags);
  pImpl->appNameCallback = pCallback;
  pImpl->memberConstructor = pMemberConstructor;
  pImpl->memberUserData = pUserData;
  if (pParent)
  {
    pParent->addRef();
    pImpl->setParent(pParent);
    // A new class starts with the overrules registered on its ancestors.
    for (const auto& family : pParent->m_pImpl->overrules)
    {
      OdRxOverruleNode** ppTail = &pImpl->overrules[family.first];
      for (const OdRxOverruleNode* pSrc = family.second; pSrc; pSrc = pSrc->m_pNext)
      {
        OdRxOverruleNode* pNode = new OdRxOverruleNode;
        pNode->m_pOverrule = pSrc->m_pOverrule;
        pNode->m_pOverrule->addRef();
        *ppTail = pNode;
        ppTail = &pNode->m_pNext;
      }
    }
  }
  // A platform class made on first use belongs to no module, whichever one
  // happens to be starting then.
  OdRxModule* pModule = bPlatformClass ? nullptr : odrxLoadingModule();
  if (pModule)
  {
    pModule->addRef();
    pImpl->module = pModule;
  }
  liveClasses().insert(pClass.get());
  pDict->putAt(name, pClass.get());
  return pClass.detach();
}

OdRxClass* odrxCreateClass(const OdString& name, OdRxClass* pParent, OdRxPseudoConstructorFn pConstructor,
                           int dwgVersion, int maintenanceVersion, int proxyFlags, const OdString& dxfName,
                           const OdString& appName, AppNameChangeFuncPtr pCallback, int customFlags,
                           OdRxMembersConstructorFn pMemberConstructor, void* pUserData)
{
  if (name.isEmpty() || !pParent)
    throw OdError(eInvalidInput);
  return OdRxClass::make(name, pParent, pConstructor, dwgVersion, maintenanceVersion, proxyFlags, dxfName,
                         appName, pCallback, customFlags, pMemberConstructor, pUserData, false);
}

OdRxClass* odrxBuiltinClass(const char* name, OdRxClass* pParent, OdRxPseudoConstructorFn pConstructor)
{
  return OdRxClass::make(OdString(name), pParent, pConstructor, 0, 0, 0, OdString(), OdString(), nullptr, 0,
                         nullptr, nullptr, true);
}

void odrxDeleteClass(OdRxClass* pClass)
{
  if (!pClass)
    return;
  OdRxObjectPtr pFromDict;
  OdRxClass* pParent = nullptr;
  OdRxModule* pModule = nullptr;
  {
    OdRxDictionaryPtr pDict = odrxClassDictionaryForFactory();
    std::lock_guard<std::recursive_mutex> lock(classMutex());
    // Only the entry that is this very descriptor goes: a name taken over by
    // a later class of the same name is left alone.
    if (pDict->getAt(pClass->m_pImpl->name).get() == pClass)
      pFromDict = pDict->remove(pClass->m_pImpl->name);
    pParent = pClass->m_pImpl->parent;
    pClass->m_pImpl->parent = nullptr;
    // The class heads its line now, and so it does for its descendants.
    const std::size_t depth = pClass->m_pImpl->ancestors.size();
    pClass->m_pImpl->ancestors.clear();
    if (depth != 0)
      for (OdRxClass* pLive : liveClasses())
      {
        std::vector<const OdRxClass*>& line = pLive->m_pImpl->ancestors;
        if (depth < line.size() && line[depth] == pClass)
          line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(depth));
      }
    pModule = pClass->m_pImpl->module;
    pClass->m_pImpl->module = nullptr;
  }
  pFromDict.release();
  if (pModule)
    pModule->release();
  if (pParent)
    pParent->release();
  pClass->release();
}

void odrxForgetModuleInClasses(OdRxModule* pModule)
{
  if (!pModule)
    return;
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  for (OdRxClass* pClass : liveClasses())
  {
    if (pClass->m_pImpl->module == pModule)
    {
      pClass->m_pImpl->module = nullptr;
      pModule->release();
    }
  }
}

// ---------------------------------------------------------------------------
// Overrule lists (the lists live in the descriptors)

namespace
{
OdRxClass* checkedFamily(OdRxClass* pClass, OdRxOverrule* pOverrule)
{
  if (!pClass || !pOverrule)
    throw OdError(eInvalidInput);
  OdRxClass* pFamily = OdRxOverrule::familyOf(pOverrule->isA());
  if (!pFamily)
    throw OdError(eInvalidInput);
  return pFamily;
}
} // namespace

void OdRxOverrule::addOverrule(OdRxClass* pClass, OdRxOverrule* pOverrule, bool bAddAtLast)
{
  OdRxClass* pFamily = checkedFamily(pClass, pOverrule);
  std::lock_guard<std::recursive_mutex> lock(classMutex());
  for (const OdRxOverruleNode* p = pClass->overrules(pFamily); p; p = p->next())
  {
    if (p->overrule() == pOverrule)
      throw OdError(eDuplicateKey);
  }
  for (OdRxClass* pTarget : liveClasses())
  {
    if (!pTarget->isDerivedFrom(pClass))
      continue;
    OdRxOverruleNode*& pHead = pTarget->m_pImpl->overrules[pFamily];
    bool bPresent = false;
    for (const OdRxOverruleNode* p = pHead; p; p = p->next())
      bPresent = bPresent || p->overrule() == pOverrule;
    if (bPresent)
      continue;
    OdRxOverruleNode* pNode = new OdRxOverruleNode;
    pNode->m_pOverrule = pOverrule;
    pOverrule->addRef();
    if (bAddAtLast)
    {
      OdRxOverruleNode** ppTail = &pHead;
      while (*ppTail)
        ppTail = &(*ppTail)->m_pNext;
      *ppTail = pNode;
    }
    else
    {
      pNode->m_pNext = pHead;
      pHead = pNode;
    }
  }
}

void OdRxOverrule::removeOverrule(OdRxClass* pClass, OdRxOverrule* pOverrule)
{
  OdRxClass* pFamily = checkedFamily(pClass, pOverrule);
  std::set<OdRxOverruleNode*> removed;
  {
    std::lock_guard<std::recursive_mutex> lock(classMutex());
    bool bOnClass = false;
    for (const OdRxOverruleNode* p = pClass->overrules(pFamily); p; p = p->next())
      bOnClass = bOnClass || p->overrule() == pOverrule;
    if (!bOnClass)
      throw OdError(eKeyNotFound);
    for (OdRxClass* pTarget : liveClasses())
    {
      if (!pTarget->isDerivedFrom(pClass))
        continue;
      auto it = pTarget->m_pImpl->overrules.find(pFamily);
      if (it == pTarget->m_pImpl->overrules.end())
        continue;
      OdRxOverruleNode** ppLink = &it->second;
      while (*ppLink)
      {
        OdRxOverruleNode* pNode = *ppLink;
        if (pNode->m_pOverrule == pOverrule)
        {
          *ppLink = pNode->m_pNext;
          removed.insert(pNode);
          break;
        }
        ppLink = &pNode->m_pNext;
      }
    }
  }
  for (OdRxOverruleNode* pNode : removed)
  {
    pNode->m_pOverrule->release();
    delete pNode;
  }
}

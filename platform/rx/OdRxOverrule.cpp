// Overrule registration on run-time classes and the overrule walk.

#include "OdRxOverrule.h"

#include <atomic>
#include <mutex>
#include <set>

#include "OdError.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxOverrule, OdRxObject, nullptr)

namespace
{
std::atomic<bool> g_bOverruling{false};
} // namespace

OdRxOverrule::OdRxOverrule() = default;
OdRxOverrule::~OdRxOverrule() = default;

void OdRxOverrule::setIsOverruling(bool bIsOverruling)
{
  g_bOverruling.store(bIsOverruling);
}

bool OdRxOverrule::isOverruling()
{
  return g_bOverruling.load(std::memory_order_relaxed);
}

OdRxClass* OdRxOverrule::familyOf(const OdRxClass* pOverruleClass)
{
  const OdRxClass* pRoot = OdRxOverrule::desc();
  for (const OdRxClass* p = pOverruleClass; p; p = p->myParent())
  {
    if (p->myParent() == pRoot)
      return const_cast<OdRxClass*>(p);
  }
  return nullptr;
}

OdRxOverrule* OdRxOverrule::findApplicable(const OdRxOverruleNode* pNode, const OdRxObject* pSubject)
{
  for (; pNode; pNode = pNode->next())
  {
    OdRxOverrule* pOverrule = pNode->overrule();
    if (pOverrule->isApplicable(pSubject))
    {
      pOverrule->setSuccessor(pNode->next());
      return pOverrule;
    }
  }
  return nullptr;
}

bool OdRxOverrule::hasOverrule(const OdRxObject* pSubject, const OdRxClass* pOverruleClass)
{
  if (!pSubject || !pSubject->isA())
    return false;
  const OdRxClass* pFamily = familyOf(pOverruleClass);
  if (!pFamily)
    return false;
  for (const OdRxOverruleNode* pNode = pSubject->isA()->overrules(pFamily); pNode; pNode = pNode->next())
  {
    if (pNode->overrule()->isApplicable(pSubject))
      return true;
  }
  return false;
}

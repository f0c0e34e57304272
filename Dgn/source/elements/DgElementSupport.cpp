#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"

bool OdDgSymbologyCacheEntry::overridesNothing() const
{
  for (OdUInt8 f : overrideFlags)
    if (f)
      return false;
  return overrideCount == 0 && overrideItems.empty() && !forced && plotStyle.isTrivial();
}

void OdDgElement::pushSymbologyCache(const OdDgSymbologyCacheEntry& entry)
{
  caches().symbologyStack.push_back(entry);
  m_caches->symbologyUsable = entry.overridesNothing();
}

void OdDgElement::popSymbologyCache()
{
  if (!m_caches)
    return;
  auto& stack = m_caches->symbologyStack;
  if (!stack.empty())
    stack.pop_back();
  m_caches->symbologyUsable = stack.empty() || stack.back().overridesNothing();
}

void odDgInvalidateOwnerExtents(const OdDgElementId& ownerId)
{
  OdDgElementPtr owner = ownerId.openObject();
  if (!owner.get())
    return;
  if (OdDgModel* model = dynamic_cast<OdDgModel*>(owner.get()))
  {
    model->setContentChanged(true);
    model->setExtentsStale(true);
  }
  else if (auto invalidate = odDgElementHooks().invalidateOwnerExtents)
    invalidate(*owner);
}

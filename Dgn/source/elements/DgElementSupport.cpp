#include "DgElement.h"

bool OdDgSymbologyCacheEntry::overridesNothing() const
{
  for (OdUInt8 f : overrideFlags)
    if (f)
      return false;
  return overrideCount == 0 && overrideItems.empty() && !forced;
}

void OdDgElement::pushSymbologyCache(const OdDgSymbologyCacheEntry& entry)
{
  m_symbologyStack.push_back(entry);
  m_symbologyUsable = entry.overridesNothing();
}

void OdDgElement::popSymbologyCache()
{
  if (!m_symbologyStack.empty())
    m_symbologyStack.pop_back();
  m_symbologyUsable = true;
  if (!m_symbologyStack.empty())
    m_symbologyUsable = m_symbologyStack.back().overridesNothing();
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
  else if (owner->isKindOf(OdDgSharedCellDefinition::desc()))
    owner->setExtentsStale(true);
}

#include "elements/DgPendingMembers.h"

#include "database/DgDatabase.h"

std::size_t odDgAdoptPendingMembers(OdDgElement& owner, std::vector<OdDgElementPtr>& pending,
                                    const std::function<void(OdDgElement&)>& adopted)
{
  OdDgDatabase* db = owner.elementId().database();
  if (!db || pending.empty())
    return 0;
  // The list is taken first: adding a member may reach this owner again
  // (a reactor, a nested member asking for its owner's children).
  std::vector<OdDgElementPtr> members;
  members.swap(pending);
  std::size_t count = 0;
  for (const OdDgElementPtr& e : members)
  {
    if (e.isNull())
      continue;
    OdDgElementId id = e->elementId();
    if (id.database() == nullptr)
      id = db->addElement(e.get(), 0, owner.elementId());
    if (id.isNull())
      continue;
    e->storeOwnerId(owner.elementId());
    if (!owner.hasChild(id))
      owner.appendChildId(id);
    ++count;
    if (adopted)
      adopted(*e);
  }
  return count;
}

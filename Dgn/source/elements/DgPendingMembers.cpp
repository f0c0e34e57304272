#include "elements/DgPendingMembers.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "OdError.h"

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
    // An erased member is gone from its owner: it does not come along (a
    // held one is marked in its record, as it has no id to erase).
    if (e.isNull() || (e->recordFlags() & OdDgRecordFlags::kErased) ||
        (!e->elementId().isNull() && e->elementId().isErased()))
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

// ---------------------------------------------------------------------------
// The pending list and the stubs an element owns for the free elements it
// holds there.

namespace
{
typedef std::vector<std::unique_ptr<OdDgElementStub>> OwnedStubList;

OwnedStubList::iterator findStub(OwnedStubList& stubs, const OdDgElementId& id)
{
  return std::find_if(stubs.begin(), stubs.end(),
                      [&id](const std::unique_ptr<OdDgElementStub>& s) { return s.get() == id.stub(); });
}
} // namespace

void OdDgElement::refreshHeldErasedState() const
{
  if (!m_rare)
    return;
  for (const std::unique_ptr<OdDgElementStub>& stub : m_rare->stubs.held)
    if (const OdDgElement* held = dynamic_cast<const OdDgElement*>(stub->object.get()))
    {
      if (held->recordFlags() & OdDgRecordFlags::kErased)
        stub->setFlag(OdDgStubFlags::kErased);
      else
        stub->clearFlag(OdDgStubFlags::kErased);
    }
}

OdDgElementIteratorPtr OdDgElement::newSecondListIterator(bool atBeginning, bool skipErased) const
{
  refreshHeldErasedState();
  return odDgCreateElementIterator(&m_pendingChildren, atBeginning, skipErased);
}

bool OdDgElement::hasSecondListChild(const OdDgElementId& id) const
{
  refreshHeldErasedState();
  return listHasChild(m_pendingChildren, id);
}

bool OdDgElement::hasChild(const OdDgElementId& id) const
{
  const std::vector<OdDgElementId>& ids = getChildIdArray();
  if (&ids == &m_pendingChildren)
    refreshHeldErasedState();
  return listHasChild(ids, id);
}

OdDgElementId OdDgElement::getSecondListItem(OdUInt32 index) const
{
  if (index >= m_pendingChildren.size())
    throw OdError(eInvalidIndex);
  return m_pendingChildren[index];
}

OdDgElementId OdDgElement::holdPendingChild(OdDgElement* child, bool list)
{
  if (!child)
    return OdDgElementId();
  OwnedStubs& owned = rare().stubs;
  for (const std::unique_ptr<OdDgElementStub>& stub : owned.held)
    if (stub->object.get() == child)
    {
      const OdDgElementId id(stub.get());
      if (list && std::find(m_pendingChildren.begin(), m_pendingChildren.end(), id) == m_pendingChildren.end())
        m_pendingChildren.push_back(id);
      return id;
    }
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub());
  stub->object = OdRxObjectPtr(child);
  stub->database = child->elementId().database();
  const OdDgElementId id(stub.get());
  owned.held.push_back(std::move(stub));
  if (list)
    m_pendingChildren.push_back(id);
  return id;
}

OdDgElement* OdDgElement::heldPendingChild(const OdDgElementId& id) const
{
  if (!m_rare || id.isNull())
    return nullptr;
  for (const std::unique_ptr<OdDgElementStub>& stub : m_rare->stubs.held)
    if (stub.get() == id.stub())
      return dynamic_cast<OdDgElement*>(stub->object.get());
  return nullptr;
}

std::vector<OdSmartPtr<OdDgElement>> OdDgElement::heldChildren() const
{
  std::vector<OdSmartPtr<OdDgElement>> out;
  for (const OdDgElementId& id : m_pendingChildren)
    if (OdDgElement* child = heldPendingChild(id))
      out.push_back(OdSmartPtr<OdDgElement>(child));
  return out;
}

std::unique_ptr<OdDgElementStub> OdDgElement::takeOwnedStub(const OdDgElementId& id)
{
  if (!m_rare || id.isNull())
    return nullptr;
  std::vector<std::unique_ptr<OdDgElementStub>>& held = m_rare->stubs.held;
  const auto at = findStub(held, id);
  if (at == held.end())
    return nullptr;
  m_pendingChildren.erase(std::remove(m_pendingChildren.begin(), m_pendingChildren.end(), id),
                          m_pendingChildren.end());
  // Taken out of the lists first: what follows may reach this element again.
  std::unique_ptr<OdDgElementStub> stub(std::move(*at));
  held.erase(at);
  return stub;
}

bool OdDgElement::releasePendingChild(const OdDgElementId& id)
{
  std::unique_ptr<OdDgElementStub> stub = takeOwnedStub(id);
  if (!stub)
    return false;
  // The element no longer answers to the id made for it.
  if (OdDgElement* element = dynamic_cast<OdDgElement*>(stub->object.get()))
    if (element->elementId().stub() == stub.get())
      element->setElementId(OdDgElementId());
  stub->object = nullptr;
  stub->setFlag(OdDgStubFlags::kErased | OdDgStubFlags::kNoElement);
  m_rare->stubs.released.push_back(std::move(stub));
  return true;
}

void OdDgElement::freeOwnedStubs()
{
  while (hasOwnedStubs())
    freeOwnedStub(OdDgElementId(m_rare->stubs.held.front().get()));
}

bool OdDgElement::freeOwnedStub(const OdDgElementId& id)
{
  std::unique_ptr<OdDgElementStub> stub = takeOwnedStub(id);
  if (!stub)
    return false;
  odDgDetachElementFromStub(stub.get());
  return true;
}

#include "elements/DgElementReactor.h"

#include <algorithm>
#include <new>

#include "elements/DgElement.h"
#include "elements/DgPoolLock.h"
#include "elements/DgReactorSnapshot.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElementReactor, OdRxObject)

void OdDgElement::addReactor(OdDgElementReactor* reactor)
{
  // Threads that share the database may attach reactors to one element
  // while it is drawn.
  const OdDgObjectPoolLock lock(this, database());
  if (reactor)
    m_reactors.emplace_back(reactor);
}

void OdDgElement::removeReactor(OdDgElementReactor* reactor)
{
  const OdDgObjectPoolLock lock(this, database());
  // Held while it goes: the list may hold its last reference.
  OdDgElementReactorPtr keep(reactor);
  auto it = std::find_if(m_reactors.begin(), m_reactors.end(),
                         [&](const OdDgElementReactorPtr& r) { return r.get() == reactor; });
  if (it != m_reactors.end())
    m_reactors.erase(it);
}

void OdDgElement::getReactors(std::vector<OdDgElementReactorPtr>& out) const
{
  // A copy taken while another thread attaches would read a list that is
  // moving.
  const OdDgObjectPoolLock lock(this, database());
  try
  {
    out = m_reactors;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

OdDgElementReactor* OdDgElement::findReactor(const OdRxClass* cls) const
{
  for (const OdDgElementReactorPtr& r : m_reactors)
    if (r->isA() == cls)
      return r.get();
  return nullptr;
}

void OdDgElement::addPersistentReactor(const OdDgElementId& id)
{
  const OdDgObjectPoolLock lock(this, database());
  const bool graphics = (m_recordFlags & OdDgRecordFlags::kGraphicsChanged) != 0;
  // A change like any other: checked, recorded for undo, marked modified
  // (an element outside a database too, which the write check leaves).
  assertWriteEnabled(true, true);
  setModified(true);
  rare().persistentReactors.push_back(id);
  // A reactor change is never a change of graphics.
  if (!graphics)
    m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~OdDgRecordFlags::kGraphicsChanged);
}

void OdDgElement::removePersistentReactor(const OdDgElementId& id)
{
  const OdDgObjectPoolLock lock(this, database());
  const bool graphics = (m_recordFlags & OdDgRecordFlags::kGraphicsChanged) != 0;
  assertWriteEnabled(true, true);
  setModified(true);
  if (m_rare)
  {
    std::vector<OdDgElementId>& ids = m_rare->persistentReactors;
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end())
      ids.erase(it);
  }
  if (!graphics)
    m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~OdDgRecordFlags::kGraphicsChanged);
}

bool OdDgElement::hasPersistentReactor(const OdDgElementId& id) const
{
  const std::vector<OdDgElementId>& ids = getPersistentReactors();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void OdDgElement::moveReactorsTo(OdDgElement& other)
{
  if (&other == this)
    return;
  other.m_reactors = std::move(m_reactors);
  if (m_rare)
  {
    other.rare().persistentReactors = std::move(m_rare->persistentReactors);
    m_rare->persistentReactors.clear();
  }
  else if (other.m_rare)
    other.m_rare->persistentReactors.clear();
  m_reactors.clear();
}

void OdDgElement::persistentEvent(const OdDgElement*, OdDgElementEvent, bool)
{
}

namespace
{
void tell(OdDgElementReactor& r, OdDgElement& e, OdDgElementEvent event, bool erasing)
{
  switch (event)
  {
  case kDgEventNotificationA: r.notificationA(&e); break;
  case kDgEventErased: r.erased(&e, erasing); break;
  case kDgEventBeingDeleted: r.beingDeleted(&e); break;
  case kDgEventOpenedForModify: r.openedForModify(&e); break;
  case kDgEventModified: r.modified(&e); break;
  case kDgEventModifiedGraphics: r.modifiedGraphics(&e); break;
  case kDgEventGraphicsChanged: r.graphicsChanged(&e); break;
  case kDgEventModifiedLinkages: r.modifiedLinkages(&e); break;
  case kDgEventNotificationB: r.notificationB(&e); break;
  case kDgEventModifyUndone: r.modifyUndone(&e); break;
  case kDgEventUnappended: r.unappended(&e); break;
  case kDgEventReappended: r.reappended(&e); break;
  case kDgEventClosed: r.closed(e.elementId()); break;
  }
}

// Sets the notifying mark for a scope.
class NotifyingMark
{
public:
  explicit NotifyingMark(OdUInt16& flags) : m_flags(flags) { m_flags |= OdDgRecordFlags::kNotifying; }
  ~NotifyingMark() { m_flags = static_cast<OdUInt16>(m_flags & ~OdDgRecordFlags::kNotifying); }

private:
  OdUInt16& m_flags;
};
} // namespace

// Friend access through the element's own members.
struct OdDgElementBroadcaster
{
  // The transient reactors attached when the walk starts; one that an
  // earlier reactor took off hears nothing.
  static void tellAttached(OdDgElement& element, OdDgElementEvent event, bool erasing)
  {
    if (element.m_reactors.empty())
      return;
    const OdDgReactorSnapshot<OdDgElementReactorPtr> reactors(element.m_reactors);
    for (const OdDgElementReactorPtr& r : reactors)
    {
      const auto& live = element.m_reactors;
      if (std::find(live.begin(), live.end(), r) != live.end())
        tell(*r, element, event, erasing);
    }
  }

  static void beingDeleted(OdDgElement& element)
  {
    NotifyingMark mark(element.m_recordFlags);
    tellAttached(element, kDgEventBeingDeleted, false);
  }

  static void run(OdDgElement& element, OdDgElementEvent event, bool erasing)
  {
    NotifyingMark mark(element.m_recordFlags);
    tellAttached(element, event, erasing);
    if (element.getPersistentReactors().empty())
      return;
    const OdDgReactorSnapshot<OdDgElementId> ids(element.getPersistentReactors());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      // A listener that took ids off the list under the walk leaves the
      // positions of the snapshot without a live entry: that is an error
      // of the listener, not the end of the walk.
      if (i >= element.getPersistentReactors().size())
        throw OdError(eInvalidIndex);
      if (element.getPersistentReactors()[i] == element.elementId())
        continue;
      // Erased listeners hear it too (an erase is itself a notice).
      OdDgElementPtr listener = ids[i].openObject(true);
      if (listener.get() && listener.get() != &element)
        listener->persistentEvent(&element, event, erasing);
    }
  }
};

void OdDgElementEventBroadcast(OdDgElement& element, OdDgElementEvent event, bool erasing)
{
  OdDgElementBroadcaster::run(element, event, erasing);
}

void OdDgElementBeingDeletedBroadcast(OdDgElement& element)
{
  OdDgElementBroadcaster::beingDeleted(element);
}

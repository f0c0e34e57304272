/*
 * Keeps the reactor list under a recursive mutex and finds the service object in the system
 * registry. Reactors are told apart by address, and the list holds smart pointers to them; fire
 * works on a copy of that list and asks hasReactor before each call.
 */
#include "database/DgRxEvent.h"

#include <algorithm>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"

RX_CONS_DEFINE_MEMBERS(OdDgRxEvent, OdRxObject, OdDgRxEvent)

void OdDgRxEvent::addReactor(OdDgRxEventReactor* reactor)
{
  if (!reactor)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const OdDgRxEventReactorPtr& r : m_reactors)
    if (r.get() == reactor)
      return;
  m_reactors.emplace_back(reactor);
}

void OdDgRxEvent::removeReactor(OdDgRxEventReactor* reactor)
{
  // Declared before the lock and so destroyed after it: if the list held the last other reference,
  // the reactor goes away with the mutex already released.
  OdDgRxEventReactorPtr keep(reactor);
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = std::find_if(m_reactors.begin(), m_reactors.end(),
                         [reactor](const OdDgRxEventReactorPtr& r) { return r.get() == reactor; });
  if (it != m_reactors.end())
    m_reactors.erase(it);
}

bool OdDgRxEvent::hasReactor(OdDgRxEventReactor* reactor) const
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const OdDgRxEventReactorPtr& r : m_reactors)
    if (r.get() == reactor)
      return true;
  return false;
}

OdDgRxEventPtr odDgRxEvent()
{
  OdRxDictionaryPtr registry = odrxSysRegistry();
  if (registry.isNull())
    return OdDgRxEventPtr();
  OdRxObjectPtr obj = registry->getAt(OdString("OdDgRxEvent"));
  // Null also answers for a class that has no description yet, since the cast below needs one to
  // test against.
  if (obj.isNull() || !OdDgRxEvent::desc())
    return OdDgRxEventPtr();
  OdDgRxEventPtr service = OdDgRxEvent::cast(obj.get());
  // Something else under the service's name is a broken set-up, not "no
  // reactors": whoever fires hears of it.
  if (service.isNull())
    throw OdError_NotThatKindOfClass(obj->isA(), OdDgRxEvent::desc());
  return service;
}

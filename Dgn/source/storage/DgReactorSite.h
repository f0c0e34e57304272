#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgPoolLock.h"
#include "storage/Dgn8FileController.h"

// Where the transient reactors of the element an id names are kept: on
// the element, or while a restore worker has yet to load it, on its
// resolver's pending list, which stays locked for as long as the site
// lives (the worker hands the list to the element when it is done). An
// element a partial read left unloaded is restored first. An erased
// element is left alone unless `openErased`: it keeps its reactors, so
// that its owner hears when it comes back.
class OdDgReactorSite
{
public:
  OdDgReactorSite(const OdDgElementId& id, bool openErased)
  {
    OdDgElementStub* stub = id.stub();
    const OdDgElementMTResolverPtr resolver = odDgWaitingResolver(stub);
    if (resolver.isNull() && stub && stub->hasFlag(OdDgStubFlags::kRestorePending))
    {
      // A worker has just put the element in the stub and is about to end
      // the wait.
      if (openErased || !id.isErased())
        m_element = OdDgElementPtr(dynamic_cast<OdDgElement*>(stub->object.get()));
      guardElement();
      return;
    }
    if (resolver.isNull() || resolver->isOnDemand())
    {
      m_element = id.openObject(openErased);
      guardElement();
      return;
    }
    m_lock = resolver->lockPendingReactors();
    if (!resolver->pendingReactorsTaken())
    {
      m_resolver = resolver;
      return;
    }
    // Restored on another thread since the stub was looked at.
    m_lock.unlock();
    if (openErased || !id.isErased())
      m_element = resolver->restoredElement();
    guardElement();
  }

  // False when the id names neither an element nor a record waiting for
  // a worker.
  bool isValid() const { return m_resolver.get() || m_element.get(); }
  std::vector<OdDgElementReactorPtr> reactors() const
  {
    if (m_resolver.get())
      return m_resolver->pendingReactors();
    std::vector<OdDgElementReactorPtr> out;
    if (m_element.get())
      m_element->getReactors(out);
    return out;
  }
  // False when there is neither element nor resolver to take it.
  bool add(OdDgElementReactor* reactor)
  {
    if (m_resolver.get())
      return m_resolver->addPendingReactor(reactor);
    if (m_element.isNull())
      return false;
    m_element->addReactor(reactor);
    return true;
  }
  void remove(OdDgElementReactor* reactor)
  {
    if (m_resolver.get())
      m_resolver->removePendingReactor(reactor);
    else if (m_element.get())
      m_element->removeReactor(reactor);
  }

private:
  // The look for a reactor and the add that follows are one step for
  // threads that share the database, as they are on the pending list.
  void guardElement()
  {
    if (m_element.get())
      m_elementLock.reset(new OdDgObjectPoolLock(m_element.get(), m_element->database()));
  }

  OdDgElementPtr m_element;
  // Released before the element: declared after it.
  std::unique_ptr<OdDgObjectPoolLock> m_elementLock;
  OdDgElementMTResolverPtr m_resolver;
  std::unique_lock<std::mutex> m_lock;
};


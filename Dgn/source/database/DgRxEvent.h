// The process-wide DGN event service: parties register reactors and hear
// when databases are created, read, saved and go away. Registered in the
// system registry under "OdDgRxEvent" (and "OdDgEditor") while the DGN
// module runs.
#pragma once

#include <mutex>
#include <vector>

#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgIdMapping;

class OdDgRxEventReactor : public OdRxObject
{
public:
  virtual void fileRead(OdDgDatabase*, const OdString&) {}
  virtual void loadCompleted(OdDgDatabase*) {}
  virtual void databaseCreated(OdDgDatabase*) {}
  virtual void databaseDestroying(OdDgDatabase*) {}
  virtual void saveStarting(OdDgDatabase*, const OdString&) {}
  virtual void saveCompleted(OdDgDatabase*, const OdString&) {}
  virtual void saveAborted(OdDgDatabase*) {}
  // Notifications 8 to 19 and 25 are never sent by this library: they are
  // slots of their own so that reactors written for the full interface
  // fit, in their places.
  virtual void notification8() {}
  virtual void notification9() {}
  virtual void notification10() {}
  virtual void notification11() {}
  virtual void notification12() {}
  virtual void notification13() {}
  virtual void notification14() {}
  virtual void notification15() {}
  virtual void notification16() {}
  virtual void notification17() {}
  virtual void notification18() {}
  virtual void notification19() {}
  // Clones: elements leave `source` for another database; elements arrive
  // in `destination`; ids are being translated; the clone failed or ended.
  virtual void wblockStarting(OdDgDatabase* /*source*/, OdDgIdMapping*) {}
  virtual void cloneStarting(OdDgDatabase* /*destination*/, OdDgIdMapping*) {}
  virtual void translationStarting(OdDgIdMapping*) {}
  virtual void cloneAborted(OdDgIdMapping*) {}
  virtual void cloneEnded(OdDgIdMapping*) {}
  virtual void notification25() {}
};
typedef OdSmartPtr<OdDgRxEventReactor> OdDgRxEventReactorPtr;

class OdDgRxEvent : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgRxEvent);

public:
  // Adds the reactor unless it is there already.
  void addReactor(OdDgRxEventReactor* reactor);
  // Removes it; nothing when it is absent.
  void removeReactor(OdDgRxEventReactor* reactor);
  bool hasReactor(OdDgRxEventReactor* reactor) const;

  // Calls `notify` on every reactor registered now. Reactors are called
  // outside the service's lock, so one may add or remove reactors, or wait
  // for a thread that does, without a deadlock; a reactor removed during
  // the firing is not called afterwards, one added during it is not called
  // by it.
  template <class Notify>
  void fire(Notify notify)
  {
    std::vector<OdDgRxEventReactorPtr> snapshot;
    {
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      snapshot = m_reactors;
    }
    for (const OdDgRxEventReactorPtr& r : snapshot)
      if (hasReactor(r.get()))
        notify(r.get());
  }

private:
  mutable std::recursive_mutex m_mutex;
  std::vector<OdDgRxEventReactorPtr> m_reactors;
};
typedef OdSmartPtr<OdDgRxEvent> OdDgRxEventPtr;

// The service of the running DGN module, or null when it is not running.
// OdError_NotThatKindOfClass when something else is registered under its
// name.
OdDgRxEventPtr odDgRxEvent();

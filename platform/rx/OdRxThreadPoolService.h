// The thread pool service: the module "ThreadPool", which the dynamic linker
// knows without a static table entry and which, while loaded, is also in the
// system registry under "ThreadPool".
//
// Work is an OdApcAtom; a queue runs the atoms added to it on up to its
// number of threads at once, and wait() returns when all of them have run.
// An exception thrown by an atom is caught on the worker and thrown again by
// wait() on the waiting thread (the first one, when several fail); the other
// atoms still run. An atom may hold (and drop) the last reference to its
// queue: the queued work still runs, on threads that then end by
// themselves. When no thread can be started for a queue that has none, post()
// runs the atom on the calling thread.
#ifndef OD_RX_THREAD_POOL_SERVICE_H
#define OD_RX_THREAD_POOL_SERVICE_H

#include "OdPlatformTypes.h"
#include "OdRxModule.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

typedef OdIntPtr OdApcParameter;

// One piece of work. The queue holds a reference while the atom waits and
// runs; the same atom may be added several times and then runs as often,
// possibly at once on several threads.
class OdApcAtom : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdApcAtom)

public:
  virtual void execute(OdApcParameter parameter) = 0;
};
typedef OdSmartPtr<OdApcAtom> OdApcAtomPtr;

class OdApcQueue : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdApcQueue)

public:
  // Schedules one call of pAtom->execute(parameter).
  // OdError(eInvalidInput) for a null atom.
  virtual void post(OdApcAtom* pAtom, OdApcParameter parameter = 1) = 0;
  // Returns when every atom added so far has run; throws again the first
  // exception an atom threw since the last wait. Called from inside an atom
  // of this queue it runs queued atoms itself and returns when all atoms
  // have run except those that are themselves waiting (its own included).
  virtual void wait() = 0;
  virtual OdUInt32 numThreads() const = 0;
};
typedef OdSmartPtr<OdApcQueue> OdApcQueuePtr;

class OdRxThreadPoolService : public OdRxModule
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxThreadPoolService)

public:
  // Processors of the machine (at least 1).
  virtual int numCPUs() const = 0;
  // A queue whose atoms run on up to numThreads threads at once (0: one per
  // processor). Its threads end when the queue is released. flags and
  // queueFlags are accepted for callers that pass them and change nothing.
  virtual OdApcQueuePtr newQueue(OdUInt32 flags = 0, int numThreads = 0, OdUInt32 queueFlags = 0) = 0;
};
typedef OdSmartPtr<OdRxThreadPoolService> OdRxThreadPoolServicePtr;

// The module name of the service.
#define OD_THREAD_POOL_SERVICE_NAME L"ThreadPool"

// Creator of the service module (the dynamic linker's built-in entry).
OdRxModule* odrxCreateThreadPoolModule(const OdString& moduleName);

#endif // OD_RX_THREAD_POOL_SERVICE_H

// The workers a load runs its threaded phases on, and the two kinds of work
// of a V8 file's load: inflating its chunks and restoring the element stubs
// the element readers queued.
//
// Every load of the process shares one queue of the thread pool, kept from
// its first use: a load does not start and join threads of its own, which
// on a busy machine took longer than restoring a mid-sized file. Each call
// that posts work waits for its own work only, and raises the first error
// its own work threw.
#ifndef DG_LOADING_WORKERS_H
#define DG_LOADING_WORKERS_H

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"
#include "OdSmartPtr.h"

class OdDgBaseChunk;
class OdDgn8FileController;
struct OdDgLoadingRun;

// Work for the loading workers: the queue calls execute, which runs run()
// and then tells the call that posted it (odDgRunOnLoadingWorkers) that one
// of its posts has ended. The same worker may be posted several times and
// then runs as often, possibly at once.
class OdDgLoadingWorker : public OdApcAtom
{
public:
  virtual void run() = 0;
  void execute(OdApcParameter parameter) final;

private:
  friend bool odDgRunOnLoadingWorkers(const std::vector<OdDgLoadingWorker*>& posts);
  std::shared_ptr<OdDgLoadingRun> m_run;
};

// The thread pool of the "ThreadPool" module, loaded without a report; null
// when the system has none. A module of that name that is no thread pool is
// a broken installation, not a missing one: OdError_NotThatKindOfClass.
OdRxThreadPoolServicePtr odDgLoadThreadPool();

// Posts each entry of `posts` once (a worker listed n times runs n times)
// and returns when all of them have run; the first error one of them threw
// is raised again here. False, running nothing, when the system has no
// thread pool or when called on a loading worker (a load started from
// inside one runs on its own thread).
bool odDgRunOnLoadingWorkers(const std::vector<OdDgLoadingWorker*>& posts);

// The processors of the thread pool (at least 1), or 0 when there is no
// pool to run on from here (none in the system, or on a loading worker).
int odDgLoadingProcessors();

// Runs `work` once on each of `threads` workers (0, or more than the pool's
// processors: one per processor) and waits for all of them, as
// odDgRunOnLoadingWorkers.
bool odDgRunOnThreadPool(int threads, const std::function<void()>& work);

// The chunks the unzip workers share, each handed out once through the
// next position.
struct OdDgUnzipJob
{
  std::atomic<OdUInt32> next{0};
  // The first of `count` chunk pointers; null for no chunks. The array does
  // not change while the workers run.
  OdDgBaseChunk* const* chunks = nullptr;
  OdUInt32 count = 0;
};

// Parses the chunks of its job, one position at a time, until the job is
// used up. A null entry is passed by: it stands for no chunk, and stopping
// there would leave the chunks after it unparsed whenever no other worker
// is left to take them.
class OdDgUnzipAndMarkThread : public OdDgLoadingWorker
{
public:
  static OdSmartPtr<OdDgUnzipAndMarkThread> create(OdDgUnzipJob* job);
  OdDgUnzipJob* job() const { return m_job; }
  void run() override;

protected:
  explicit OdDgUnzipAndMarkThread(OdDgUnzipJob* job) : m_job(job) {}

private:
  OdDgUnzipJob* m_job;
};

// Restores the stubs of a controller's restore queue, taking them one
// position at a time (nextStub) until the queue is used up. One worker
// serves every thread of the phase: the queue and its position are the
// controller's.
class OdDgRestoreElementsThread : public OdDgLoadingWorker
{
public:
  static OdSmartPtr<OdDgRestoreElementsThread> create(OdDgn8FileController* controller);
  OdDgn8FileController* controller() const { return m_controller; }
  void run() override;

protected:
  explicit OdDgRestoreElementsThread(OdDgn8FileController* controller) : m_controller(controller) {}

private:
  OdDgn8FileController* m_controller;
};

#endif // DG_LOADING_WORKERS_H

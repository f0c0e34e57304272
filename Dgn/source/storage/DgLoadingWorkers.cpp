#include "storage/DgLoadingWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "record/DgBlock.h"
#include "storage/Dgn8FileController.h"

// What one call of odDgRunOnLoadingWorkers waits for: the posts not yet
// ended and the first error. Shared by the call and its workers, so that it
// outlives whichever of them lets go last.
struct OdDgLoadingRun
{
  std::mutex mutex;
  std::condition_variable done;
  std::size_t left = 0;
  std::exception_ptr error;
};

OdRxThreadPoolServicePtr odDgLoadThreadPool()
{
  OdRxModulePtr module;
  try
  {
    // Loaded without a report when the system has none.
    module = odrxDynamicLinker()->loadModule(OD_THREAD_POOL_SERVICE_NAME, true);
  }
  catch (const OdError&)
  {
    return OdRxThreadPoolServicePtr();
  }
  if (module.isNull())
    return OdRxThreadPoolServicePtr();
  OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(module.get());
  if (pool.isNull())
    throw OdError_NotThatKindOfClass(module->isA(), OdRxThreadPoolService::desc());
  return pool;
}

namespace
{
struct LoadingQueue
{
  std::mutex mutex;
  OdApcQueuePtr queue;
  int size = 0;
};

LoadingQueue& loadingQueue()
{
  static LoadingQueue kept;
  return kept;
}

// Set on a loading worker while it runs a load's work.
thread_local bool t_onLoadingWorker = false;

// The kept queue and its thread count; a null queue when there is no pool.
OdApcQueuePtr keptQueue(int& size)
{
  LoadingQueue& kept = loadingQueue();
  std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.queue.isNull())
  {
    OdRxThreadPoolServicePtr pool = odDgLoadThreadPool();
    if (pool.isNull())
      return OdApcQueuePtr();
    kept.size = std::max(1, pool->numCPUs());
    kept.queue = pool->newQueue(1, kept.size, 1);
  }
  size = kept.size;
  return kept.queue;
}

class OdDgFunctionWorker : public OdDgLoadingWorker
{
public:
  explicit OdDgFunctionWorker(const std::function<void()>* work) : m_work(work) {}
  void run() override { (*m_work)(); }

private:
  const std::function<void()>* m_work;
};
} // namespace

void OdDgLoadingWorker::execute(OdApcParameter)
{
  // Held here: the posting call may return, and let go of its share, the
  // moment the count below reaches zero.
  const std::shared_ptr<OdDgLoadingRun> record = m_run;
  // Caught here so that no error crosses the worker's boundary; the first
  // one is raised again on the posting thread.
  std::exception_ptr failed;
  t_onLoadingWorker = true;
  try
  {
    run();
  }
  catch (...)
  {
    failed = std::current_exception();
  }
  t_onLoadingWorker = false;
  std::lock_guard<std::mutex> lock(record->mutex);
  // Let go of the error under the lock: the posting thread takes it and may
  // destroy it as soon as the count reaches zero.
  if (failed && !record->error)
    record->error = std::move(failed);
  failed = nullptr;
  if (--record->left == 0)
    record->done.notify_all();
}

bool odDgRunOnLoadingWorkers(const std::vector<OdDgLoadingWorker*>& posts)
{
  if (t_onLoadingWorker)
    return false;
  int size = 0;
  const OdApcQueuePtr queue = keptQueue(size);
  if (queue.isNull())
    return false;
  const std::shared_ptr<OdDgLoadingRun> record = std::make_shared<OdDgLoadingRun>();
  record->left = posts.size();
  // Every worker knows its run before the first post: a worker posted twice
  // may already be running when it is posted again.
  for (OdDgLoadingWorker* worker : posts)
    worker->m_run = record;
  for (std::size_t i = 0; i < posts.size(); ++i)
  {
    try
    {
      queue->post(posts[i], 1);
    }
    catch (...)
    {
      // Posts that did not happen are not waited for.
      std::lock_guard<std::mutex> lock(record->mutex);
      record->left -= posts.size() - i;
      break;
    }
  }
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(record->mutex);
    record->done.wait(lock, [&] { return record->left == 0; });
    // Taken out so that the worker dropping the record's last share later
    // does not destroy the error this thread is raising.
    error = std::move(record->error);
    record->error = nullptr;
  }
  if (error)
    std::rethrow_exception(error);
  return true;
}

int odDgLoadingProcessors()
{
  if (t_onLoadingWorker)
    return 0;
  int size = 0;
  return keptQueue(size).isNull() ? 0 : size;
}

bool odDgRunOnThreadPool(int threads, const std::function<void()>& work)
{
  const int processors = odDgLoadingProcessors();
  if (processors == 0)
    return false;
  if (threads <= 0 || threads > processors)
    threads = processors;
  OdSmartPtr<OdDgLoadingWorker> worker(new OdRxObjectImpl<OdDgFunctionWorker>(&work), kOdRxAttach);
  return odDgRunOnLoadingWorkers(std::vector<OdDgLoadingWorker*>(static_cast<std::size_t>(threads), worker.get()));
}

OdSmartPtr<OdDgUnzipAndMarkThread> OdDgUnzipAndMarkThread::create(OdDgUnzipJob* job)
{
  return OdSmartPtr<OdDgUnzipAndMarkThread>(new OdRxObjectImpl<OdDgUnzipAndMarkThread>(job), kOdRxAttach);
}

void OdDgUnzipAndMarkThread::run()
{
  for (OdUInt32 i = m_job->next.fetch_add(1); i < m_job->count; i = m_job->next.fetch_add(1))
    if (OdDgBaseChunk* chunk = m_job->chunks[i])
      chunk->parse(); // a chunk that fails keeps its result for the load to report
}

OdSmartPtr<OdDgRestoreElementsThread> OdDgRestoreElementsThread::create(OdDgn8FileController* controller)
{
  return OdSmartPtr<OdDgRestoreElementsThread>(new OdRxObjectImpl<OdDgRestoreElementsThread>(controller),
                                               kOdRxAttach);
}

void OdDgRestoreElementsThread::run()
{
  for (OdDgElementStub* stub = m_controller->nextStub(); stub; stub = m_controller->nextStub())
  {
    if (!stub->hasFlag(OdDgStubFlags::kRestorePending) || !stub->object.get())
      continue;
    // Stubs queued by the element readers hold the resolver of their record.
    if (!dynamic_cast<OdDgElementMTResolver*>(stub->object.get()))
      continue;
    m_controller->restoreWaiting(stub, true);
  }
}

/*
 * Runs the finishing and scaling steps of a load over lists of element stubs, either on the thread
 * pool or serially on the calling thread. The pool workers draw positions from a shared atomic
 * counter, so each entry goes to one worker but in no fixed order. Elements that may not be
 * finished in a thread are noted in per-worker lists, and their deferred step runs on the calling
 * thread after the workers have ended. The threaded functions return false without touching an
 * element when asked for one thread or when there is no pool to run on, which leaves the serial
 * functions to do the work.
 */
#include "storage/DgPostLoadPass.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <algorithm>

#include "elements/DgElement.h"
#include "storage/Dgn8FileController.h"
#include "storage/DgLoadingWorkers.h"
#include "storage/DgRecordTypeRules.h"
#include "OdError.h"

namespace
{
// The element of an entry to work on, or null for one to skip.
OdDgElement* loadedElement(OdDgElementStub* stub)
{
  // The flag is tested before the object is looked at; the cast then also gives null for a stub
  // that holds nothing or something other than an element.
  if (stub->hasFlag(OdDgStubFlags::kRestorePending))
    return nullptr;
  return dynamic_cast<OdDgElement*>(stub->object.get());
}

const OdDgElementId& ownerAt(const OdDgPostLoadWork& work, std::size_t index)
{
  if (index >= work.owners.size())
    throw OdError(eInvalidIndex);
  return work.owners[index];
}

// Two parallel lists: owners[i] belongs to stubs[i], so both are always pushed together.
struct Deferred
{
  std::vector<OdDgElementStub*> stubs;
  std::vector<OdDgElementId> owners;
};

void runDeferred(const std::vector<Deferred>& lists, const OdDgPostLoadSteps& steps)
{
  if (!steps.deferred)
    return;
  for (const Deferred& list : lists)
  {
    for (std::size_t i = 0; i < list.stubs.size(); ++i)
    {
      OdDgElementStub* stub = list.stubs[i];
      // Stubs are kept, not element pointers, so each is tested afresh here: one that is waiting
      // or holds no element by now is passed by.
      if (!stub || stub->hasFlag(OdDgStubFlags::kRestorePending))
        continue;
      if (OdDgElement* element = dynamic_cast<OdDgElement*>(stub->object.get()))
        steps.deferred(element, list.owners[i]);
    }
  }
}
} // namespace

bool odDgRunPostLoadPass(const OdDgPostLoadWork& work, int threads, const OdDgPostLoadSteps& steps)
{
  if (threads == 1)
    return false;
  if (work.stubs.empty())
    return true;
  // Zero is passed on and means one worker per pool processor. A positive count is held to the
  // number of entries: 8 threads for 3 stubs become 3.
  if (threads <= 0 || static_cast<std::size_t>(threads) > work.stubs.size())
    threads = threads <= 0 ? 0 : static_cast<int>(work.stubs.size());
  std::atomic<std::size_t> next{0};
  std::atomic<OdUInt32> deferredCount{0};
  // One list per worker, kept in the order the workers started: each
  // worker writes only its own.
  std::mutex listsMutex;
  // Held by pointer, because the vector may grow when another worker starts, and the list that
  // `mine` points to must not move.
  std::vector<std::unique_ptr<Deferred>> lists;
  const std::function<void()> worker = [&] {
    Deferred* mine = nullptr;
    {
      std::lock_guard<std::mutex> lock(listsMutex);
      lists.emplace_back(new Deferred());
      mine = lists.back().get();
    }
    for (;;)
    {
      const std::size_t index = next.fetch_add(1);
      if (index >= work.stubs.size())
        return;
      OdDgElementStub* stub = work.stubs[index];
      // Looked up before the stub is tested, so the owner list must reach as far as the positions
      // visited, even where the stub is null.
      const OdDgElementId& owner = ownerAt(work, index);
      if (!stub)
        return;
      OdDgElement* element = loadedElement(stub);
      if (!element)
        continue;
      if (steps.canFinishInThread && !steps.canFinishInThread(element))
      {
        deferredCount.fetch_add(1);
        // No lock is needed, as this list belongs to this worker alone. There is no skip
        // afterwards: a deferred element still gets the inWorker step below, and its deferred step
        // comes in addition.
        mine->stubs.push_back(stub);
        mine->owners.push_back(owner);
      }
      if (steps.inWorker)
        steps.inWorker(element, owner);
    }
  };
  // Returns only when all workers have ended, so the lists can be read below without the mutex. An
  // error thrown by a step is raised again here, and the deferred steps are then not run.
  if (!odDgRunOnThreadPool(threads, worker))
    return false;
  if (deferredCount.load())
  {
    std::vector<Deferred> collected;
    collected.reserve(lists.size());
    for (auto& list : lists)
      collected.push_back(std::move(*list));
    runDeferred(collected, steps);
  }
  return true;
}

void odDgRunPostLoadPassSerial(const OdDgPostLoadWork& work, const OdDgPostLoadSteps& steps)
{
  // A single list, so the deferred steps follow the order of the work, unlike the threaded pass,
  // where they go worker by worker.
  std::vector<Deferred> lists(1);
  for (std::size_t index = 0; index < work.stubs.size(); ++index)
  {
    OdDgElementStub* stub = work.stubs[index];
    const OdDgElementId& owner = ownerAt(work, index);
    if (!stub)
      break;
    OdDgElement* element = loadedElement(stub);
    if (!element)
      continue;
    if (steps.canFinishInThread && !steps.canFinishInThread(element))
    {
      lists[0].stubs.push_back(stub);
      lists[0].owners.push_back(owner);
    }
    if (steps.inWorker)
      steps.inWorker(element, owner);
  }
  runDeferred(lists, steps);
}

namespace
{
// The element of a scale entry, or null for one to skip.
OdDgElement* scalableElement(OdDgElementStub* stub)
{
  OdDgElement* element = loadedElement(stub);
  // Elements whose record type has the unit scale rule are left out of the scaling, as are those
  // not in memory yet.
  if (!element || odDgRecordTypeHasRule(element->recordType(), kDgRuleKeepsUnitScale))
    return nullptr;
  return element;
}

double factorAt(const OdDgScaleWork& work, std::size_t index)
{
  if (index >= work.factors.size())
    throw OdError(eInvalidIndex);
  return work.factors[index];
}
} // namespace

bool odDgRunScalePass(const OdDgScaleWork& work, int threads,
                      const std::function<void(OdDgElement*, double)>& scale)
{
  if (threads == 1)
    return false;
  if (work.stubs.empty())
    return true;
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1. The count
  // is settled before the limit below, so that also a default request is held to the number of
  // entries: 3 stubs on 8 processors give 3 workers.
  if (threads <= 0)
    threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Never more workers than entries.
  if (static_cast<std::size_t>(threads) > work.stubs.size())
    threads = static_cast<int>(work.stubs.size());
  std::atomic<std::size_t> next{0};
  const std::function<void()> worker = [&] {
    for (;;)
    {
      const std::size_t index = next.fetch_add(1);
      if (index >= work.stubs.size())
        return;
      const double factor = factorAt(work, index);
      OdDgElementStub* stub = work.stubs[index];
      if (!stub)
        return;
      if (OdDgElement* element = scalableElement(stub))
        scale(element, factor);
    }
  };
  return odDgRunOnThreadPool(threads, worker);
}

void odDgRunScalePassSerial(const OdDgScaleWork& work, const std::function<void(OdDgElement*, double)>& scale)
{
  for (std::size_t index = 0; index < work.stubs.size(); ++index)
  {
    // Read before the stub is tested, as in the threaded pass: a factor list that is too short
    // raises eInvalidIndex, but only after the entries before it have been scaled.
    const double factor = factorAt(work, index);
    OdDgElementStub* stub = work.stubs[index];
    if (!stub)
      break;
    if (OdDgElement* element = scalableElement(stub))
      scale(element, factor);
  }
}

// The work queue of the post-load passes: elements finished after a read,
// on the thread pool when there is one, each paired with an owner (its
// model's id, or null). Elements whose finishing touches other elements
// are only prepared on a worker and finished on the calling thread after
// the wait, in the order the workers met them.
#pragma once

#include <functional>
#include <vector>

#include "database/DgElementId.h"

class OdDgElement;

struct OdDgPostLoadWork
{
  std::vector<OdDgElementStub*> stubs;
  // Parallel to stubs; may be shorter only by mistake (eInvalidIndex).
  std::vector<OdDgElementId> owners;

  void add(OdDgElementStub* stub, const OdDgElementId& owner = OdDgElementId())
  {
    stubs.push_back(stub);
    owners.push_back(owner);
  }
};

struct OdDgPostLoadSteps
{
  // Whether the element may be finished off the calling thread (true when
  // not given).
  std::function<bool(OdDgElement*)> canFinishInThread;
  // Runs on a worker for every element taken.
  std::function<void(OdDgElement*, const OdDgElementId& owner)> inWorker;
  // Runs on the calling thread, after the wait, for each element that may
  // not be finished on a worker (erased ones included).
  std::function<void(OdDgElement*, const OdDgElementId& owner)> deferred;
};

// Runs the steps over the work on up to `threads` workers (0: one per
// processor; never more workers than entries). Workers take entries by an
// atomic next index; a null stub ends the worker that takes it; a stub still
// waiting for its restore or without a loaded element is skipped. An error
// on a worker is raised again here after the wait. Answers false, with
// nothing done, when there is no thread pool, `threads` is 1, or the call
// comes from a loading worker: the caller then runs the serial form.
bool odDgRunPostLoadPass(const OdDgPostLoadWork& work, int threads, const OdDgPostLoadSteps& steps);

// The same steps on the calling thread, in entry order.
void odDgRunPostLoadPassSerial(const OdDgPostLoadWork& work, const OdDgPostLoadSteps& steps);

// The unit-scale work of a read: each loaded element of a model whose
// units changed, with the factor of its model.
struct OdDgScaleWork
{
  std::vector<OdDgElementStub*> stubs;
  // Parallel to stubs; may be shorter only by mistake (eInvalidIndex).
  std::vector<double> factors;

  void add(OdDgElementStub* stub, double factor)
  {
    stubs.push_back(stub);
    factors.push_back(factor);
  }
};

// Scales every element of the work with `scale` on up to `threads` workers
// (0: one per processor; never more workers than entries), taking entries
// by an atomic next index. A null stub ends the worker that takes it;
// stubs still waiting for their record, without an element, and elements
// whose record type keeps its unit scale (DgRecordTypeRules.h) are
// skipped. An error on a worker is raised again here after the wait.
// False, nothing done, when there is no thread pool or `threads` is 1.
bool odDgRunScalePass(const OdDgScaleWork& work, int threads,
                      const std::function<void(OdDgElement*, double)>& scale);
// The same on the calling thread, in entry order.
void odDgRunScalePassSerial(const OdDgScaleWork& work, const std::function<void(OdDgElement*, double)>& scale);

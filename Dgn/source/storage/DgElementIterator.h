// Walks a list of element ids forward or backward, skipping erased ids on
// request. The iterator keeps a plain pointer to the list: the list must
// outlive it and stay unchanged while it is used.
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgElement;

class OdDgElementIterator : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgElementIterator);

public:
  // First entry (or last when not atBeginning), then past erased ids in
  // that direction when skipErased.
  virtual void start(bool atBeginning = true, bool skipErased = true) = 0;
  // True when the position designates no entry.
  virtual bool done() const = 0;
  // The id at the position; the null id when done.
  virtual OdDgElementId item() const = 0;
  // One entry on (nothing when done), then past erased ids in that direction.
  virtual void step(bool forward = true, bool skipErased = true) = 0;
  // The first entry equal to `id`: true and positioned there; else false and
  // done.
  virtual bool seek(const OdDgElementId& id) = 0;
  bool seek(const OdDgElement* element);
  // While not done and the id at the position is erased (or null), one
  // entry on in that direction.
  virtual void skipErased(bool forward = true);
  // A new iterator over the same list at the same position (an erased id
  // there stays under it); the two move apart from then on.
  virtual OdRxObjectPtr clone() const = 0;
};
typedef OdSmartPtr<OdDgElementIterator> OdDgElementIteratorPtr;

// An iterator over an array of ids, started as `start` does.
OdDgElementIteratorPtr odDgCreateElementIterator(const std::vector<OdDgElementId>* ids, bool atBeginning = true,
                                                 bool skipErased = true);
// An iterator over `ids` at the position of `source`, one that
// odDgCreateElementIterator made over a list of the same length (an
// iterator that keeps a copy of its list hands the copy here).
// OdError(eNotThatKindOfClass) for an iterator of another kind.
OdDgElementIteratorPtr odDgCloneElementIterator(const OdDgElementIterator& source,
                                                const std::vector<OdDgElementId>* ids);

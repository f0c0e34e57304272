/*
 * Iterates over a borrowed vector of element ids by index, in either direction. Starting and
 * stepping can pass over null and erased ids, whereas seeking looks at each entry as it stands.
 * Once an end is reached, stepping does nothing, so start or a successful seek is needed to get
 * back into the list. Copies take over the index and then move independently.
 */
#include "storage/DgElementIterator.h"

#include "elements/DgElement.h"
#include "elements/DgElementRedirection.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElementIterator, OdRxObject)

bool OdDgElementIterator::seek(const OdDgElement* element)
{
  return seek(element ? element->elementId() : OdDgElementId());
}

void OdDgElementIterator::skipErased(bool forward)
{
  // Passing false to step matters: with true it would call skipErased again from within this loop.
  // At the end item() gives a null id, so it is done() that stops the loop.
  for (OdDgElementId id = item(); !done() && (id.isNull() || id.isErased()); id = item())
    step(forward, false);
}

// The position is an index; -1 and size() are the two ends (done).
class OdDgElementIteratorImpl : public OdDgElementIterator
{
public:
  static OdDgElementIteratorPtr create(const std::vector<OdDgElementId>* ids, bool atBeginning, bool skipErased);

  const std::vector<OdDgElementId>* ids = nullptr;
  std::ptrdiff_t pos = 0;

  std::ptrdiff_t size() const { return ids ? static_cast<std::ptrdiff_t>(ids->size()) : 0; }

  void start(bool atBeginning, bool skipErased) override
  {
    // In an empty list this gives 0 or -1, and both count as done.
    pos = atBeginning ? 0 : size() - 1;
    if (skipErased)
      this->skipErased(atBeginning);
  }
  bool done() const override { return pos < 0 || pos >= size(); }
  OdDgElementId item() const override { return done() ? OdDgElementId() : (*ids)[static_cast<std::size_t>(pos)]; }
  void step(bool forward, bool skipErased) override
  {
    if (done())
      return;
    pos += forward ? 1 : -1;
    if (skipErased)
      this->skipErased(forward);
  }
  bool seek(const OdDgElementId& id) override
  {
    // Running out of entries leaves `pos` at size(), which is what makes a failed search done. The
    // previous position is lost either way.
    for (pos = 0; pos < size(); ++pos)
      if (odDgIsSameElementId((*ids)[static_cast<std::size_t>(pos)], id))
        return true;
    return false;
  }
  OdRxObjectPtr clone() const override { return OdRxObjectPtr(odDgCloneElementIterator(*this, ids).get()); }
  void skipErased(bool forward) override
  {
    while (!done())
    {
      const OdDgElementId id = (*ids)[static_cast<std::size_t>(pos)];
      if (!id.isNull() && !id.isErased())
        return;
      pos += forward ? 1 : -1;
    }
  }
};

OdDgElementIteratorPtr odDgCreateElementIterator(const std::vector<OdDgElementId>* ids, bool atBeginning,
                                                 bool skipErased)
{
  return OdDgElementIteratorImpl::create(ids, atBeginning, skipErased);
}

OdDgElementIteratorPtr OdDgElementIteratorImpl::create(const std::vector<OdDgElementId>* ids, bool atBeginning,
                                                       bool skipErased)
{
  if (!ids)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdDgElementIteratorImpl> it(new OdRxObjectImpl<OdDgElementIteratorImpl>(), kOdRxAttach);
  it->ids = ids;
  it->start(atBeginning, skipErased);
  return OdDgElementIteratorPtr(it.get());
}

OdDgElementIteratorPtr odDgCloneElementIterator(const OdDgElementIterator& source,
                                                const std::vector<OdDgElementId>* ids)
{
  const OdDgElementIteratorImpl* from = dynamic_cast<const OdDgElementIteratorImpl*>(&source);
  if (!from)
    throw OdError(eNotThatKindOfClass);
  if (!ids)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdDgElementIteratorImpl> it(new OdRxObjectImpl<OdDgElementIteratorImpl>(), kOdRxAttach);
  it->ids = ids;
  // The index is copied without calling start, which would reset it and might skip an erased id.
  // It is not checked against `ids`: index 5 in a list of 3 simply reads as done.
  it->pos = from->pos;
  return OdDgElementIteratorPtr(it.get());
}

// The way to the item-type instances of any element without knowing its
// class: one extension object attached to OdDgElement at module start,
// found through the element's class like any protocol extension. Every
// operation works on the element's item-type cache (DgItemTypes.h), which
// is built from the element's X-attributes on first use and written back
// into them before the element is written.
#pragma once

#include <atomic>

#include "ec/DgECReferences.h"
#include "elements/DgItemTypes.h"
#include "OdRxObject.h"

class OdDgElement;

// Instances are told apart by their class: the pair of class name and
// schema name (the version does not count). A null element makes the
// getters answer 0 or null and the setters do nothing; so does a null
// instance. Every setter checks the element for writing first.
//
// Storing: a free instance (its switch on) is kept as given; one another
// owner holds is copied. What the element stores is switched off; what it
// lets go (replaced or removed) is switched on again.
class OdDgECClassInstanceElementPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgECClassInstanceElementPE);

public:
  OdDgECClassInstanceElementPE() = default;

  // Counted in 64 bits; the object goes with its last reference. The one
  // object attached to OdDgElement does not count (see the .cpp).
  void addRef() override;
  void release() override;
  long numRefs() const override;

  virtual unsigned getECClassInstanceCount(const OdDgElement* element) const;
  // Null for an index not below the count.
  virtual OdDgECClassInstancePtr getECClassInstance(const OdDgElement* element, unsigned index) const;
  // The first instance of the reference's (class, schema) pair.
  virtual OdDgECClassInstancePtr getECClassInstance(const OdDgElement* element,
                                                    const OdDgECClassReference& classRef) const;
  // Replaces the instance at the index unless another index holds one of
  // the same class (then nothing changes); OdError_InvalidIndex for an
  // index not below the count.
  virtual void setECClassInstance(OdDgElement* element, unsigned index, const OdDgECClassInstancePtr& instance) const;
  // Replaces the instance of the same class, or appends.
  virtual void setECClassInstance(OdDgElement* element, const OdDgECClassInstancePtr& instance) const;
  // Appends unless the element has an instance of the class already.
  virtual void addECClassInstance(OdDgElement* element, const OdDgECClassInstancePtr& instance) const;
  // Nothing for an index not below the count.
  virtual void deleteECClassInstance(OdDgElement* element, unsigned index) const;
  // Removes the first instance of the class; nothing when there is none.
  virtual void deleteECClassInstance(OdDgElement* element, const OdDgECClassReference& classRef) const;

  // The object attached to OdDgElement, made on first use.
  static OdDgECClassInstanceElementPE& attached();

private:
  std::atomic<OdInt64> m_refs{0};
};
typedef OdSmartPtr<OdDgECClassInstanceElementPE> OdDgECClassInstanceElementPEPtr;

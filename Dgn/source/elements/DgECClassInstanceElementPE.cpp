#include "elements/DgECClassInstanceElementPE.h"

#include "elements/DgElement.h"
#include "OdError.h"

RX_USER_CONS_DEFINE_MEMBERS(OdDgECClassInstanceElementPE, OdRxObject)

OdRxObjectPtr OdDgECClassInstanceElementPE::pseudoConstructor()
{
  return OdRxObjectPtr(new OdDgECClassInstanceElementPE());
}

namespace
{
// The object every element class answers with. It is attached to the
// element class for as long as the module runs and never freed, so that no
// reference count can end it under a class that still points at it.
class AttachedECClassInstanceElementPE : public OdDgECClassInstanceElementPE
{
public:
  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }
};

// The cache of a const element: building the cache from the X-attributes
// on first use is no change of the element.
OdDgItemTypeCache& cacheOf(const OdDgElement* element)
{
  return const_cast<OdDgElement*>(element)->itemTypes();
}

bool sameClass(const OdDgECClassInstance& instance, const OdString& className, const OdString& schemaName)
{
  return instance.getClassName() == className && instance.getSchemaName() == schemaName;
}

// The first position holding an instance of the pair; -1 when none does.
long indexOfClass(OdDgItemTypeCache& cache, const OdString& className, const OdString& schemaName)
{
  const OdUInt32 n = cache.getItemTypeInstanceCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const OdDgECClassInstancePtr at = cache.getItemTypeInstanceAt(i);
    if (at && sameClass(*at, className, schemaName))
      return static_cast<long>(i);
  }
  return -1;
}

long indexOfClass(OdDgItemTypeCache& cache, const OdDgECClassInstance& instance)
{
  return indexOfClass(cache, instance.getClassName(), instance.getSchemaName());
}

// The cache of an element about to change, once its write check has
// passed; null when there is nothing to change (no element, or no
// instance to store).
OdDgItemTypeCache* changing(OdDgElement* element, bool hasInstance = true)
{
  if (!element)
    return nullptr;
  element->assertWriteEnabled();
  return hasInstance ? &element->itemTypes() : nullptr;
}
} // namespace

void OdDgECClassInstanceElementPE::addRef()
{
  m_refs.fetch_add(1, std::memory_order_relaxed);
}

void OdDgECClassInstanceElementPE::release()
{
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

long OdDgECClassInstanceElementPE::numRefs() const
{
  return static_cast<long>(m_refs.load(std::memory_order_relaxed));
}

OdDgECClassInstanceElementPE& OdDgECClassInstanceElementPE::attached()
{
  static AttachedECClassInstanceElementPE* object = new AttachedECClassInstanceElementPE();
  return *object;
}

unsigned OdDgECClassInstanceElementPE::getECClassInstanceCount(const OdDgElement* element) const
{
  return element ? cacheOf(element).getItemTypeInstanceCount() : 0;
}

OdDgECClassInstancePtr OdDgECClassInstanceElementPE::getECClassInstance(const OdDgElement* element,
                                                                       unsigned index) const
{
  return element ? cacheOf(element).getItemTypeInstanceAt(index) : OdDgECClassInstancePtr();
}

OdDgECClassInstancePtr OdDgECClassInstanceElementPE::getECClassInstance(const OdDgElement* element,
                                                                       const OdDgECClassReference& classRef) const
{
  if (!element)
    return OdDgECClassInstancePtr();
  OdDgItemTypeCache& cache = cacheOf(element);
  const long at = indexOfClass(cache, classRef.getClassName(), classRef.getSchemaName());
  return at < 0 ? OdDgECClassInstancePtr() : cache.getItemTypeInstanceAt(static_cast<OdUInt32>(at));
}

void OdDgECClassInstanceElementPE::setECClassInstance(OdDgElement* element, unsigned index,
                                                      const OdDgECClassInstancePtr& instance) const
{
  OdDgItemTypeCache* cache = changing(element, !!instance);
  if (!cache)
    return;
  const long same = indexOfClass(*cache, *instance);
  if (same >= 0 && static_cast<unsigned>(same) != index)
    return;
  if (index >= cache->getItemTypeInstanceCount())
    throw OdError_InvalidIndex();
  cache->setItemTypeInstanceAt(index, instance);
}

void OdDgECClassInstanceElementPE::setECClassInstance(OdDgElement* element,
                                                      const OdDgECClassInstancePtr& instance) const
{
  OdDgItemTypeCache* cache = changing(element, !!instance);
  if (!cache)
    return;
  const long same = indexOfClass(*cache, *instance);
  if (same >= 0)
    cache->setItemTypeInstanceAt(static_cast<OdUInt32>(same), instance);
  else
    cache->addNewItemTypeInstance(instance);
}

void OdDgECClassInstanceElementPE::addECClassInstance(OdDgElement* element,
                                                      const OdDgECClassInstancePtr& instance) const
{
  OdDgItemTypeCache* cache = changing(element, !!instance);
  if (!cache)
    return;
  if (indexOfClass(*cache, *instance) < 0)
    cache->addNewItemTypeInstance(instance);
}

void OdDgECClassInstanceElementPE::deleteECClassInstance(OdDgElement* element, unsigned index) const
{
  if (OdDgItemTypeCache* cache = changing(element))
    cache->removeItemTypeInstanceAt(index);
}

void OdDgECClassInstanceElementPE::deleteECClassInstance(OdDgElement* element,
                                                         const OdDgECClassReference& classRef) const
{
  OdDgItemTypeCache* cache = changing(element);
  if (!cache)
    return;
  const long at = indexOfClass(*cache, classRef.getClassName(), classRef.getSchemaName());
  if (at >= 0)
    cache->removeItemTypeInstanceAt(static_cast<OdUInt32>(at));
}

// Walks along an element's owner chain and down its component tree.
#include "elements/DgElement.h"
#include "elements/DgGsModelNotify.h"

#include "storage/DgElementIterator.h"
#include "OdError.h"
#include "OdGsDevice.h"

namespace
{
// Owner chains and component trees deeper than this are damaged (a loop
// through stubs).
constexpr int kMaxDepth = 64;

// Sets the id on an element before its components, depth first. The depth limit ends a looping
// tree quietly instead of exhausting the stack.
void setModelIdDown(OdDgElement* element, const OdDgElementId& modelId, int depth)
{
  if (!element || depth > kMaxDepth)
    return;
  element->storeModelId(modelId);
  OdDgElementIteratorPtr it = element->newChildIterator();
  if (it.isNull())
    return;
  for (; !it->done(); it->step())
  {
    OdRxObjectPtr child = it->item().openObject();
    // A component that does not open is skipped and its siblings still get the id, while an object
    // of another kind throws and leaves the elements already visited changed.
    if (child.isNull())
      continue;
    OdDgElement* e = dynamic_cast<OdDgElement*>(child.get());
    if (!e)
      throw OdError(eNotThatKindOfClass);
    setModelIdDown(e, modelId, depth + 1);
  }
}
} // namespace

OdDgElementId OdDgGraphicsElement::getTopOwnerId(const OdDgElement* element)
{
  if (!element)
    return OdDgElementId();
  OdDgElementId ownerId = element->storedOwnerId();
  for (int depth = 0; !ownerId.isNull() && depth <= kMaxDepth; ++depth)
  {
    // The smart pointer keeps the owner open while its node and its own owner id are read.
    OdRxObjectPtr o = ownerId.openObject();
    if (o.isNull())
      return OdDgElementId();
    const OdDgElement* owner = dynamic_cast<const OdDgElement*>(o.get());
    if (!owner)
      throw OdError(eNotThatKindOfClass);
    if (owner->gsNode())
      return ownerId;
    ownerId = owner->storedOwnerId();
  }
  return OdDgElementId();
}

void OdDgElement::setModelIdRecursive(OdDgElement* element, const OdDgElementId& modelId)
{
  // A null id is ignored, so this call cannot clear model ids.
  if (!element || modelId.isNull())
    return;
  setModelIdDown(element, modelId, 0);
}

void odDgTellGsModelModified(OdDgElement* element)
{
  if (!element)
    return;
  OdGsCache* node = element->gsNode();
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  // The model also gets the nearest owner with a node, or null when there is none. The smart
  // pointer holds that owner open until onModified returns.
  const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(element);
  const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
  model->onModified(element, parent.get());
}

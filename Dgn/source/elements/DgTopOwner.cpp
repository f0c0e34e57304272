#include "elements/DgTopOwner.h"

#include "OdError.h"

namespace
{
// Owner chains deeper than this are damaged (a loop through stubs).
constexpr int kMaxOwnerDepth = 64;
} // namespace

OdDgElementId getTopOwnerId(const OdDgElement* element)
{
  if (!element)
    return OdDgElementId();
  OdDgElementId ownerId = element->ownerId();
  for (int depth = 0; !ownerId.isNull() && depth <= kMaxOwnerDepth; ++depth)
  {
    OdRxObjectPtr o = ownerId.openObject();
    if (o.isNull())
      return OdDgElementId();
    const OdDgElement* owner = dynamic_cast<const OdDgElement*>(o.get());
    if (!owner)
      throw OdError(eNotThatKindOfClass);
    if (owner->gsNode())
      return ownerId;
    ownerId = owner->ownerId();
  }
  return OdDgElementId();
}

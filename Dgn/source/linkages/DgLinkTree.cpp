/*
 * Filters the X-attributes by class and id before decoding, so the codec is reached only for a
 * link-node X-attribute numbered 1.
 */
#include "linkages/DgLinkTree.h"

#include "elements/DgLinkNodes.h"
#include "linkages/DgLinkNodeXAttribute.h"

int odDgFindLinkTreeXAttribute(const std::vector<OdDgXAttributePtr>& xAttributes)
{
  for (std::size_t i = 0; i < xAttributes.size(); ++i)
  {
    const OdDgXAttribute* x = xAttributes[i].get();
    if (!x || !OdDgDgnLinkNodeXAttribute::desc() || !x->isKindOf(OdDgDgnLinkNodeXAttribute::desc()))
      continue;
    if (x->getXAttributeId() != 1)
      continue;
    // Fresh for each candidate, so nothing left by a rejected decode carries over to the next.
    OdDgLinkNodePtr node;
    std::vector<OdInt32> childIds;
    if (odDgDecodeLinkNodeXAttribute(x->getData(), node, childIds) && node && node->getType() == OdDgLinkNode::kFolder)
      return static_cast<int>(i);
  }
  return -1;
}

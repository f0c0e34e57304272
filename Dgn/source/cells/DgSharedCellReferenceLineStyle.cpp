/*
 * Replaces the line style modifiers that a shared cell reference carries in its linkages. The
 * first linkage of the kind is updated and written back in front, and the others follow it in
 * their old order.
 */
#include "cells/DgSharedCellElements.h"
#include "elements/DgAttributeLinkage.h"
#include "linkages/DgLineStyleModLinkage.h"

namespace
{
const OdUInt16 kLineStyleModLinkage = 0x79F9;
} // namespace

void OdDgSharedCellReference::setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers)
{
  assertWriteEnabled(false, false);
  std::vector<OdDgLinkageBytes> kept;
  for (const OdDgLinkageBytes* l : linkages().linkages(kLineStyleModLinkage))
    kept.push_back(*l);
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> linkage;
  if (!kept.empty())
  {
    OdDgAttributeLinkagePtr read = OdDgAttributeLinkage::createFromRawData(kept.front().data(), kept.front().size());
    linkage = OdDgLineStyleModificationLinkageImpl::cast(read.get());
  }
  // A first linkage that does not cast stays in kept, so it is added again behind the newly
  // created one.
  if (linkage.isNull())
    linkage = OdDgLineStyleModificationLinkageImpl::createObject();
  else
    kept.erase(kept.begin());
  // Groups the new modifiers leave undefined are cleared: the reference
  // takes all of them; the scale the linkage carries stays.
  linkage->setDashScaleFlag(false);
  linkage->setGapScaleFlag(false);
  linkage->setWidthMode(OdGiDgLinetypeModifiers::kLsNoWidth);
  linkage->setTrueWidthFlag(false);
  linkage->setLinetypeModifiers(modifiers);
  OdDgLinkageBytes data;
  linkage->getData(data);
  removeLinkages(kLineStyleModLinkage);
  addRawLinkage(kLineStyleModLinkage, data.data(), data.size());
  // The kept copies still begin with the four-byte linkage header, which addRawLinkage is not
  // given; copies shorter than that are dropped.
  for (const OdDgLinkageBytes& other : kept)
    if (other.size() >= 4)
      addRawLinkage(kLineStyleModLinkage, other.data() + 4, other.size() - 4);
}

#include "elements/DgAttributeLinkage.h"
#include "elements/DgElement.h"

OdResult OdDgGraphicsElement::addLinkage(OdUInt16 primaryId, const OdDgAttributeLinkage* linkage, bool notify)
{
  if (!linkage)
    return eInvalidInput;
  assertWriteEnabled(false, false);
  const OdDgLinkageBytes whole = linkage->toRawData();
  if (whole.size() < OdDgAttributeLinkage::headerSize())
    return eInvalidInput;
  m_linkages.insert(primaryId, whole);
  if (notify)
  {
    m_linkagesChanged = true;
    m_recordFlags |= OdDgRecordFlags::kLinkagesAdded;
  }
  // Caches built from the id's linkages (patterns, fills, ...) are stale
  // either way.
  forgetLinkageCaches(primaryId);
  setModified(true);
  return eOk;
}

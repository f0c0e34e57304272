#include "elements/DgAttributeLinkage.h"
#include "elements/DgElement.h"
#include "OdError.h"

OdResult OdDgGraphicsElement::addLinkage(OdUInt16 primaryId, const OdDgAttributeLinkage* linkage, bool notify)
{
  if (!linkage)
    return eInvalidInput;
  assertWriteEnabled(false, false);
  // The object's own header and id go into the store, sized and padded for
  // its data: a header that still said the size it was created with (none)
  // would be refused, or read back as reaching to the end of the linkages.
  // The id argument only chooses the form: 0 is the header-only one.
  if (primaryId == 0 && linkage->getHeader(false).getUserDataFlag())
    return eInvalidInput;
  OdDgLinkageBytes whole;
  try
  {
    whole = linkage->storedForm();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  m_linkages.insertRaw(whole.data(), whole.size());
  // Added with or without notice, the linkage is the record's now: the
  // record is written from the store again, so that it reaches the file.
  m_linkagesChanged = true;
  m_recordFlags |= OdDgRecordFlags::kLinkagesAdded;
  // What the element keeps of the id's linkages (patterns, fills, ...) is
  // read from the store again, with or without notice.
  (void)notify;
  onLinkageChanged(primaryId, true);
  if (linkage->getPrimaryId() != primaryId)
    onLinkageChanged(linkage->getPrimaryId(), true);
  setModified(true);
  return eOk;
}

// XData of elements: the extended data that drawing-database applications
// keep on a DGN element. The element core only marks the element (a
// linkage 0x56E4 with nothing the core reads); whoever knows the data's
// form attaches the extension that reads it.
#pragma once

#include "OdRxObject.h"
#include "OdString.h"

class OdDgElement;

class OdDgElementXDataPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgElementXDataPE);

public:
  // The linkage that tells an element carries XData.
  static constexpr OdUInt16 kMarkerLinkageId = 0x56E4;

  // The element's XData under `key` (an application name), or null.
  virtual OdRxObjectPtr getXData(const OdDgElement* element, const OdString& key) const = 0;
  // Stores a drawing-style XData list for the element (the caller passed
  // the write check).
  virtual void setXData(OdDgElement* element, const OdRxObject* list) const = 0;
};
typedef OdSmartPtr<OdDgElementXDataPE> OdDgElementXDataPEPtr;

// The element's XData under `key`, or null: only an element that carries
// the marker linkage is asked, and only through an extension attached to
// its class (or a parent of it). Null for no element.
OdRxObjectPtr odDgElementXData(const OdDgElement* element, const OdString& key);
// Stores a drawing-style XData list on the element through the extension
// attached to its class (or a parent of it); the element must be open for
// write. Without an extension nothing is stored and the answer is false.
bool odDgElementSetXData(OdDgElement* element, const OdRxObject* list);

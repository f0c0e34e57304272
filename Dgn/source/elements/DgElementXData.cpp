/*
 * Passes reads and writes of an element's XData to an extension looked up through the element's
 * runtime class, and reports null or false when none is attached.
 */
#include "elements/DgElementXData.h"

#include "elements/DgElement.h"
#include "OdRxClass.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElementXDataPE, OdRxObject)

OdRxObjectPtr odDgElementXData(const OdDgElement* element, const OdString& key)
{
  if (!element || !element->hasLinkage(OdDgElementXDataPE::kMarkerLinkageId))
    return OdRxObjectPtr();
  // No class registered: nobody can have attached a reader.
  OdRxClass* pe = OdDgElementXDataPE::desc();
  OdRxClass* cls = element->isA();
  if (!pe || !cls)
    return OdRxObjectPtr();
  OdRxObjectPtr reader = cls->getX(pe);
  if (!reader)
    return OdRxObjectPtr();
  return static_cast<OdDgElementXDataPE*>(reader.get())->getXData(element, key);
}

// Unlike the read, this does not ask for the marker linkage, so an element without it still
// reaches the extension.
bool odDgElementSetXData(OdDgElement* element, const OdRxObject* list)
{
  if (!element)
    return false;
  OdRxClass* pe = OdDgElementXDataPE::desc();
  OdRxClass* cls = element->isA();
  if (!pe || !cls)
    return false;
  OdRxObjectPtr writer = cls->getX(pe);
  if (!writer)
    return false;
  // The write check runs only once an extension is found, so a call that returns false never gets
  // to it.
  element->assertWriteEnabled();
  static_cast<OdDgElementXDataPE*>(writer.get())->setXData(element, list);
  return true;
}

void OdDgElement::setXData(const OdRxObject* list)
{
  (void)odDgElementSetXData(this, list);
}

/*
 * Two converters, record to XML text and XML text to attribute bytes, reach their callers through
 * the element hook table once the registration function has run.
 */
#include "materials/DgMaterialXmlHooks.h"

#include "elements/DgElementHooks.h"
#include "extensions/DgExtensionClasses.h"
#include "OdError.h"

namespace
{
// False leaves `text` untouched; an empty document still returns true.
bool materialXmlText(const OdDgElement& record, OdString& text)
{
  const std::vector<OdDgXAttributePtr> objects = record.getXAttributeObjects(0x57080000);
  if (objects.empty())
    return false;
  // Only the first counts; one of another class stays as it is.
  const OdDgXAttribute* first = objects.front().get();
  OdRxClass* cls = OdDgMaterialXAttribute::desc();
  // The static_cast below relies on this class test. A null class description reads as no document
  // here, while materialXmlData throws for it.
  if (!first || !cls || !first->isKindOf(cls))
    return false;
  text = static_cast<const OdDgXmlXAttribute*>(first)->getXmlString();
  return true;
}

OdDgByteArray materialXmlData(const OdString& text)
{
  OdRxClass* cls = OdDgMaterialXAttribute::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgMaterialXAttribute> x = OdDgMaterialXAttribute::cast(cls->create().get());
  if (x.isNull())
    throw OdError(eNotInitializedYet);
  x->setXmlString(text);
  // The reference may point into `x`, so the bytes are copied out before `x` is released.
  const std::vector<OdUInt8>& data = x->getData();
  return OdDgByteArray(data.begin(), data.end());
}
} // namespace

void odDgRegisterMaterialXmlHooks()
{
  odDgElementHooks().materialXmlText = &materialXmlText;
  odDgElementHooks().materialXmlData = &materialXmlData;
}

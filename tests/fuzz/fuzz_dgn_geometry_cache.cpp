// Geometry caches (X-attribute 0x57180000) over untrusted bytes: the
// records read into their kinds, the actions kept as they came write their
// bytes back, every action writes, scales and moves, the cache written
// reads again, and the element carrying it turns it into elements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "elements/DgElement.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "extensions/DgExtendedGraphicsElement.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

void ensureModule()
{
  static OdDgModuleScope module;
}

void exercise(const OdDgGeometryCacheActionPtr& a, const OdGeMatrix3d& m)
{
  if (a.isNull())
    std::abort();
  // What is kept as it came is written as it came.
  if (a->isRawData() && a->getData() != a->getRawPayload())
    std::abort();
  try
  {
    if (a->getData().size() != a->getDataSize() && a->getDataSize() != 0)
      std::abort();
  }
  catch (const OdError&)
  {
    // A rational curve short of its weights cannot be written.
  }
  a->scaleBy(0.5);
  a->transformBy(m);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  ensureModule();
  const Bytes in(data, data + size);
  OdSmartPtr<OdDgGeometryCacheXAttribute> x = OdDgGeometryCacheXAttribute::createObject();
  x->setData(in);
  OdGeMatrix3d m = OdGeMatrix3d::rotation(0.3, OdGeVector3d(1, 2, 3));
  m[0][3] = 5.0;
  Bytes written;
  try
  {
    x->writeData(written);
  }
  catch (const OdError&)
  {
    written.clear();
  }
  if (!written.empty())
  {
    OdSmartPtr<OdDgGeometryCacheXAttribute> again = OdDgGeometryCacheXAttribute::createObject();
    again->setData(written);
    if (!x->isTruncated() && again->getActionCount() != x->getActionCount())
      std::abort();
  }
  for (OdUInt32 i = 0; i < x->getActionCount(); ++i)
    exercise(x->getAction(i), m);

  OdDgElementPtr e = OdDgElement::cast(OdDgExtendedGraphicsElement::desc()->create().get());
  if (e.isNull())
    std::abort();
  e->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, in);
  try
  {
    e->buildGeometryCacheElements(e.get());
  }
  catch (const OdError&)
  {
    // Bad bytes may end the conversion with an error, never worse.
  }
  return 0;
}

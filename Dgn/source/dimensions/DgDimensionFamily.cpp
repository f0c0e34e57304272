#include "dimensions/DgDimensionFamily.h"

OdInt32 OdDgDimension::getKindTypeCode() const
{
  // Each kind's type code is the subtype it is registered under; a
  // descriptor is null until the classes are registered, so it is asked
  // each time.
  const OdRxClass* cls = isA();
  if (!cls)
    return 0;
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    if (row.desc() == cls)
      return static_cast<OdInt32>(row.code);
  return 0;
}

// The rotation and origin that close the fixed fields of texts and text
// nodes, through a filer: the form the filer's kind asks for (a conversion
// filer gets the rotation prepared for the other dimension).
#pragma once

#include "OdGePoint2d.h"
#include "OdGeQuaternion.h"
#include "record/DgRecordBytes.h"
#include "storage/DgFiler.h"

inline void odDgReadTextPlacement(OdDgFiler& filer, bool threeD, OdDgRecordPlacement& placement)
{
  if (threeD)
  {
    placement.rotation = filer.readQuaternion();
    placement.origin = filer.readPoint3d();
  }
  else
  {
    placement.angle = filer.readDouble();
    const OdGePoint2d p = filer.readPoint2d();
    placement.origin.set(p.x, p.y, 0.0);
  }
}

inline void odDgWriteTextPlacement(OdDgFiler& filer, bool threeD, const OdDgRecordPlacement& placement,
                                   double conversionAngle, const OdGeQuaternion& conversionRotation)
{
  switch (filer.filerType())
  {
  case OdDgFiler::k3dTo2dFiler:
    filer.writeDouble(conversionAngle);
    break;
  case OdDgFiler::k2dTo3dFiler:
    filer.writeQuaternion(conversionRotation);
    break;
  default:
    if (threeD)
      filer.writeQuaternion(placement.rotation);
    else
      filer.writeDouble(placement.angle);
  }
  if (threeD)
    filer.writePoint3d(placement.origin);
  else
    filer.writePoint2d(OdGePoint2d(placement.origin.x, placement.origin.y));
}

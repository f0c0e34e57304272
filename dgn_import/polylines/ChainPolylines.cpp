#include "polylines/DgnChainPolylines.h"

#include "OdDbEntities.h"
#include "OdDbBlockTableRecord.h"
#include "elements/DgElement.h"
#include "storage/DgElementIterator.h"

namespace TD_DGN_IMPORT
{
bool convertComplexChainToPolyline(const OdDgGraphicsElement*, OdDgElementIterator*, OdDbBlockTableRecord*,
                                   OdSmartPtr<OdDbEntity>&, bool)
{
  return false;
}

bool buildPolylineSegment(const OdDgGraphicsElement*, PolylineSegment&, double)
{
  return false;
}

bool getSegmentsNormal(const PolylineSegmentArray&, OdGeVector3d&, double)
{
  return false;
}

void appendSegmentToPolyline(const PolylineSegment&, OdDbPolyline*, OdGePoint3d&, const OdGeVector3d&)
{
}

OdSmartPtr<OdDgGraphicsElement> getComplexSymbologySource(const OdDgGraphicsElement* element)
{
  return OdSmartPtr<OdDgGraphicsElement>(element);
}

bool convertProfileToPolyline(const OdGeCurve3dPtrArray&, OdDbPolyline*)
{
  return false;
}

bool createClosedPolylineFromPoints(const OdGePoint3dArray&, OdSmartPtr<OdDbPolyline>&, double)
{
  return false;
}
} // namespace TD_DGN_IMPORT

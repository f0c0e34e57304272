// Regions of planar loops: made from curves, filed as modeller text data,
// drawn from it.

#include "DbEntityHelpers.h"
#include "OdError.h"

OdResult OdDbRegion::createFromCurves(const OdRxObjectPtrArray&, OdRxObjectPtrArray&) { return eNotImplementedYet; }
std::vector<OdGePoint3dArray> OdDbRegion::loopPoints(double) const { return {}; }
OdResult OdDbRegion::getNormal(OdGeVector3d&) const { return eNotImplementedYet; }
OdResult OdDbRegion::getArea(double&) const { return eNotImplementedYet; }
bool OdDbRegion::isNull() const { return true; }
OdResult OdDbRegion::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }
OdResult OdDbRegion::transformBy(const OdGeMatrix3d&) { return eNotApplicable; }

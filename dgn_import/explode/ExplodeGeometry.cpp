// Curves, polygons, fills, construction lines, rays and images of the
// explode vectorizer.
#include "explode/OdTGDrawObjectForExplode.h"

namespace TD_DGN_IMPORT
{
void OdTGDrawObjectForExplode::polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                                        OdGiSelectionMarker)
{
}

void OdTGDrawObjectForExplode::polygon(OdInt32, const OdGePoint3d*) {}

void OdTGDrawObjectForExplode::pline(const OdGiPolyline&, OdUInt32, OdUInt32) {}

void OdTGDrawObjectForExplode::xline(const OdGePoint3d&, const OdGePoint3d&) {}

void OdTGDrawObjectForExplode::ray(const OdGePoint3d&, const OdGePoint3d&) {}

void OdTGDrawObjectForExplode::circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) {}

void OdTGDrawObjectForExplode::circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                          const OdGeVector3d*)
{
}

void OdTGDrawObjectForExplode::circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&,
                                               double, OdGiArcType, const OdGeVector3d*)
{
}

void OdTGDrawObjectForExplode::rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                               const OdGiRasterImage*, const OdGePoint2d*, OdUInt32, bool, double,
                                               double, double)
{
}

void OdTGDrawObjectForExplode::polylineOut(OdInt32, const OdGePoint3d*) {}

OdDbEntityPtr OdTGDrawObjectForExplode::makePolylineEntity(OdInt32, const OdGePoint3d*) const
{
  return OdDbEntityPtr();
}

OdDbEntityPtr OdTGDrawObjectForExplode::makeFilledPolygon(OdInt32, const OdGePoint3d*)
{
  return OdDbEntityPtr();
}

OdDbEntityPtr OdTGDrawObjectForExplode::makeSecondaryColorFill(OdInt32, const OdGePoint3d*,
                                                               const OdCmEntityColor&) const
{
  return OdDbEntityPtr();
}

OdDbEntityPtr OdTGDrawObjectForExplode::makeCircle(const OdGePoint3d&, double, const OdGeVector3d&) const
{
  return OdDbEntityPtr();
}

OdDbEntityPtr makeSolidHatch(OdInt32, const OdGePoint3d*, OdGePoint2dArray&, OdGeDoubleArray&)
{
  return OdDbEntityPtr();
}

OdDbEntityPtr makeSolidMPolygon(OdInt32, const OdGePoint3d*, OdGePoint2dArray&, OdGeDoubleArray&)
{
  return OdDbEntityPtr();
}
} // namespace TD_DGN_IMPORT

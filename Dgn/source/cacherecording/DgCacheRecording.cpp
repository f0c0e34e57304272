// The recording vectorizer: construction, the routing of the kit's
// primitives and the drawing of one element.
#include "cacherecording/DgCacheRecording.h"

#include "geometry/DgMeshElements.h"

OdDgCreateGraphicsCacheTool::~OdDgCreateGraphicsCacheTool() = default;

OdSmartPtr<OdDgXAttribute> OdDgCreateGraphicsCacheTool::createGraphicsCache(const OdDgGraphicsElementPtr&, OdInt32,
                                                                            OdUInt16)
{
  return OdSmartPtr<OdDgXAttribute>();
}

OdGiDrawDgnElementToCreateCache::OdGiDrawDgnElementToCreateCache() {}
OdGiDrawDgnElementToCreateCache::~OdGiDrawDgnElementToCreateCache() {}

OdResult OdGiDrawDgnElementToCreateCache::recordElement(const OdDgGraphicsElementPtr&) { return OdResult(153); }
void OdGiDrawDgnElementToCreateCache::drawDgnElement(const OdDgGraphicsElementPtr&) {}
void OdGiDrawDgnElementToCreateCache::polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                                               OdGiSelectionMarker)
{
}
void OdGiDrawDgnElementToCreateCache::polygon(OdInt32, const OdGePoint3d*) {}
void OdGiDrawDgnElementToCreateCache::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double,
                                           double, double, const OdString&)
{
}
void OdGiDrawDgnElementToCreateCache::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                           const OdChar*, OdInt32, bool, const OdGiTextStyle*)
{
}
void OdGiDrawDgnElementToCreateCache::nurbs(const OdGeNurbCurve3d&) {}
void OdGiDrawDgnElementToCreateCache::pushClipBoundary(OdGiClipBoundary*) {}
void OdGiDrawDgnElementToCreateCache::pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) {}
void OdGiDrawDgnElementToCreateCache::popClipBoundary() {}
void OdGiDrawDgnElementToCreateCache::pushModelTransform(const OdGeMatrix3d&) {}
void OdGiDrawDgnElementToCreateCache::pushModelTransform(const OdGeVector3d&) {}
void OdGiDrawDgnElementToCreateCache::popModelTransform() {}
void OdGiDrawDgnElementToCreateCache::draw(const OdGiDrawable*) {}
void OdGiDrawDgnElementToCreateCache::circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*)
{
}
void OdGiDrawDgnElementToCreateCache::circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                                 const OdGeVector3d*)
{
}
void OdGiDrawDgnElementToCreateCache::circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&,
                                                      const OdGeVector3d&, double, OdGiArcType, const OdGeVector3d*)
{
}
void OdGiDrawDgnElementToCreateCache::circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                                                      OdGiArcType, const OdGeVector3d*)
{
}
void OdGiDrawDgnElementToCreateCache::ellipArcProc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType,
                                                   const OdGeVector3d*)
{
}
void OdGiDrawDgnElementToCreateCache::meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*,
                                               const OdGiFaceData*, const OdGiVertexData*)
{
}
void OdGiDrawDgnElementToCreateCache::shellProc(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*,
                                                const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*)
{
}
void OdGiDrawDgnElementToCreateCache::polylineOut(OdInt32, const OdGePoint3d*) {}
void OdGiDrawDgnElementToCreateCache::shellFaceOut(const OdInt32*, const OdInt32*) {}
OdCmEntityColor OdGiDrawDgnElementToCreateCache::dgnColorToEntityColor(OdUInt32, OdDgDatabase*)
{
  return OdCmEntityColor();
}
OdInt32 OdGiDrawDgnElementToCreateCache::lineStyleNumberOf(const OdDgElementId&) { return 0; }
OdUInt32 OdGiDrawDgnElementToCreateCache::levelNumberOf(const OdDgElementId&) { return 64; }
OdDgGraphicsElementPtr OdGiDrawDgnElementToCreateCache::firstGraphicChild(const OdDgElement&)
{
  return OdDgGraphicsElementPtr();
}
void OdGiDrawDgnElementToCreateCache::initTraitsFromElement(const OdDgGraphicsElementPtr&) {}
void OdGiDrawDgnElementToCreateCache::recordInitialTraits() {}
void OdGiDrawDgnElementToCreateCache::updateTraitsFromDrawing() {}
void OdGiDrawDgnElementToCreateCache::updateTraitsFromElement(const OdDgElement&) {}
void OdGiDrawDgnElementToCreateCache::recordPolyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*) {}
void OdGiDrawDgnElementToCreateCache::recordPolygon(OdInt32, const OdGePoint3d*) {}
void OdGiDrawDgnElementToCreateCache::recordCircle(const OdGePoint3d&, const OdGeVector3d&, double) {}
void OdGiDrawDgnElementToCreateCache::recordCircularArc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                                        double, double)
{
}
void OdGiDrawDgnElementToCreateCache::recordEllipticalArc(const OdGeEllipArc3d&) {}
void OdGiDrawDgnElementToCreateCache::recordText(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double,
                                                 double, double, const OdString&)
{
}
void OdGiDrawDgnElementToCreateCache::recordStyledText(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                                                       const OdChar*, OdInt32, bool, const OdGiTextStyle*)
{
}
bool OdGiDrawDgnElementToCreateCache::recordPlanarShell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*)
{
  return false;
}
void OdGiDrawDgnElementToCreateCache::recordShellWithHoles(const OdGePoint3d*, OdInt32, const OdInt32*) {}
void OdGiDrawDgnElementToCreateCache::recordPushTransform(const OdGeMatrix3d&) {}
void OdGiDrawDgnElementToCreateCache::recordPopTransform() {}
void OdGiDrawDgnElementToCreateCache::recordShell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*,
                                                  const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*)
{
}
void OdGiDrawDgnElementToCreateCache::recordMesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*,
                                                 const OdGiFaceData*, const OdGiVertexData*)
{
}
void OdGiDrawDgnElementToCreateCache::flushPendingMesh() {}
void OdGiDrawDgnElementToCreateCache::recordNurbs(const OdGeNurbCurve3d&) {}

// Curves, polygons, fills, construction lines, rays and images of the
// explode vectorizer.
#include <cmath>

#include "OdDbEntities.h"
#include "OdError.h"
#include "explode/ExplodePrimitives.h"
#include "explode/OdTGDrawObjectForExplode.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kTwoPi = 6.28318530717958647692;

// The plane of a normal and its in-plane coordinates of a world point.
OdGePoint2d inPlane(const OdGeMatrix3d& worldToPlane, const OdGePoint3d& p)
{
  OdGePoint3d q = p;
  q.transformBy(worldToPlane);
  return OdGePoint2d(q.x, q.y);
}

bool usableVector(const OdGeVector3d& v)
{
  return isConvertiblePoint(OdGePoint3d(v.x, v.y, v.z));
}

// The loop of a planar fill: the points in the plane of their normal, the
// entity normal and elevation. False for points in no plane.
bool planarLoop(OdInt32 n, const OdGePoint3d* pts, OdGeVector3d& normal, double& elevation, OdGePoint2dArray& vertices,
                OdGeDoubleArray& bulges)
{
  OdGeVector3d computed;
  if (n <= 2 || !planeNormalOf(n, pts, computed))
    return false;
  OdGeMatrix3d w;
  planeFrameOf(computed, normal, w);
  OdGePoint3d first = pts[0];
  first.transformBy(w);
  elevation = first.z;
  for (OdInt32 i = 0; i < n; ++i)
  {
    vertices.append(inPlane(w, pts[i]));
    bulges.append(0.0);
  }
  return true;
}
} // namespace

bool OdTGDrawObjectForExplode::fillsPolygons() const
{
  return effectiveTraits().fillType == kOdGiFillAlways;
}

// ---------------------------------------------------------------------------
// Drawing stage

void OdTGDrawObjectForExplode::polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal,
                                        const OdGeVector3d* pExtrusion, OdGiSelectionMarker marker)
{
  if (n <= 1 || !pts)
    return;
  if (m_clipA)
  {
    // The pipeline clips the primitive and hands the pieces back as
    // output; cleared meanwhile so that they are not sent round again.
    ValueScope<bool> scope(m_clipA, false);
    OdGiBaseVectorizer::polyline(n, pts, pNormal, pExtrusion, marker);
    return;
  }
  // The plane comes from the points: a drawable's normal may disagree.
  addModelPolyline(n, pts);
}

void OdTGDrawObjectForExplode::addModelPolyline(OdInt32 n, const OdGePoint3d* pts)
{
  OdDbEntityPtr entity = makePolylineEntity(n, pts);
  if (entity.isNull() || !entity->isKindOf(OdDb3dPolyline::desc()))
  {
    addEntity(entity.get(), true);
    return;
  }
  // A 3D polyline keeps its vertices apart until it is in a database, out
  // of reach of a transform: it is made of the points in world coordinates.
  const OdGeMatrix3d toWorld = getModelToWorldTransform();
  if (toWorld.isEqualTo(OdGeMatrix3d::kIdentity))
  {
    addEntity(entity.get(), false);
    return;
  }
  std::vector<OdGePoint3d> world(pts, pts + n);
  for (OdGePoint3d& p : world)
    p.transformBy(toWorld);
  addEntity(makePolylineEntity(n, world.data()).get(), false);
}

void OdTGDrawObjectForExplode::polygon(OdInt32 n, const OdGePoint3d* pts)
{
  polygon(n, pts, nullptr);
}

void OdTGDrawObjectForExplode::polygon(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal)
{
  if (n <= 0 || !pts)
    return;
  if (m_clipA)
  {
    ValueScope<bool> scope(m_clipA, false);
    OdGiBaseVectorizer::polygon(n, pts, pNormal);
    return;
  }
  if (!fillsPolygons() && !m_coneFlag)
  {
    std::vector<OdGePoint3d> outline(pts, pts + n);
    if (!outline.back().isEqualTo(outline.front()))
      outline.push_back(outline.front());
    addModelPolyline(OdInt32(outline.size()), outline.data());
    return;
  }
  // What the shell form adds for these points is in model coordinates too.
  ValueScope<bool> stage(m_modelStagePoints, true);
  if (effectiveTraits().drawFlags & 0x8000)
    addEntity(makeSecondaryColorFill(n, pts, effectiveTraits().secondaryTrueColor).get(), true);
  else
    addEntity(makeFilledPolygon(n, pts).get(), true);
}

void OdTGDrawObjectForExplode::pline(const OdGiPolyline& pl, OdUInt32 fromIndex, OdUInt32 numSegs)
{
  // The whole polyline is copied as a lightweight polyline: the drawing
  // interface hands over all it holds (vertices, bulges, plane, width).
  const unsigned n = pl.numVerts();
  if (fromIndex == 0 && numSegs == 0 && !m_clipA && n >= 1)
  {
    const OdGeVector3d normal = pl.normal();
    const double elevation = pl.elevation(), width = pl.getConstantWidth();
    bool usable = usableVector(normal) && !normal.isZeroLength() && std::isfinite(elevation) &&
                  std::isfinite(width) && n <= unsigned(kMaxConvertedVertices);
    OdDbPolylinePtr copy = OdDbPolyline::createObject();
    OdGePoint2dArray points;
    OdGeDoubleArray bulges;
    for (unsigned i = 0; usable && i < n; ++i)
    {
      OdGePoint2d p;
      pl.getPointAt(i, p);
      const double bulge = pl.getBulgeAt(i);
      usable = isConvertiblePoint(OdGePoint3d(p.x, p.y, 0.0)) && std::isfinite(bulge);
      points.append(p);
      bulges.append(bulge);
    }
    if (usable)
    {
      copy->addVertices(points, bulges);
      copy->setNormal(normal.normal());
      copy->setElevation(elevation);
      copy->setThickness(effectiveTraits().thickness);
      copy->setClosed(pl.isClosed());
      if (width != 0.0)
        copy->setConstantWidth(width);
      addEntity(copy.get(), true);
    }
    return;
  }
  // Pieces of it and clipped polylines come back as output.
  OdGiBaseVectorizer::pline(pl, fromIndex, numSegs);
}

namespace
{
template <class Infinite>
OdSmartPtr<Infinite> makeInfiniteLine(const OdGePoint3d& first, const OdGePoint3d& second)
{
  if (!isConvertiblePoint(first) || !isConvertiblePoint(second))
    return OdSmartPtr<Infinite>();
  OdGeVector3d dir = second - first;
  // Two equal points give no direction: nothing to draw.
  if (dir.isZeroLength())
    return OdSmartPtr<Infinite>();
  dir.normalize();
  OdSmartPtr<Infinite> line = Infinite::createObject();
  line->setBasePoint(first);
  line->setUnitDir(dir);
  return line;
}
} // namespace

void OdTGDrawObjectForExplode::xline(const OdGePoint3d& first, const OdGePoint3d& second)
{
  addEntity(makeInfiniteLine<OdDbXline>(first, second).get(), true);
}

void OdTGDrawObjectForExplode::ray(const OdGePoint3d& base, const OdGePoint3d& through)
{
  addEntity(makeInfiniteLine<OdDbRay>(base, through).get(), true);
}

// ---------------------------------------------------------------------------
// Output stage

void OdTGDrawObjectForExplode::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                          const OdGeVector3d* pExtrusion)
{
  if (m_clipA)
  {
    OdGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion);
    return;
  }
  addEntity(makeCircle(center, radius, normal).get(), false);
}

namespace
{
// The circle through three points: false when they are (nearly) on one
// line or not finite.
bool circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePoint3d& center,
                   double& radius, OdGeVector3d& normal)
{
  if (!isConvertiblePoint(a) || !isConvertiblePoint(b) || !isConvertiblePoint(c))
    return false;
  const OdGeVector3d ab = b - a, ac = c - a;
  const OdGeVector3d n = ab.crossProduct(ac);
  const double n2 = n.lengthSqrd();
  const double scale = std::max(ab.lengthSqrd(), ac.lengthSqrd());
  if (!(n2 > 1e-20 * scale * scale) || !std::isfinite(n2))
    return false;
  const OdGeVector3d toCenter =
      (n.crossProduct(ab) * ac.lengthSqrd() + ac.crossProduct(n) * ab.lengthSqrd()) / (2.0 * n2);
  center = a + toCenter;
  radius = toCenter.length();
  normal = n / std::sqrt(n2);
  return std::isfinite(radius) && radius > 0.0;
}
} // namespace

void OdTGDrawObjectForExplode::circleProc(const OdGePoint3d& first, const OdGePoint3d& second,
                                          const OdGePoint3d& third, const OdGeVector3d* pExtrusion)
{
  if (m_clipA)
  {
    OdGiGeometrySimplifier::circleProc(first, second, third, pExtrusion);
    return;
  }
  OdGePoint3d center;
  double radius = 0.0;
  OdGeVector3d normal;
  if (circleThrough(first, second, third, center, radius, normal))
    addEntity(makeCircle(center, radius, normal).get(), false);
}

void OdTGDrawObjectForExplode::circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                               const OdGeVector3d& startVector, double sweep, OdGiArcType arcType,
                                               const OdGeVector3d* pExtrusion)
{
  if (pExtrusion || m_clipA)
  {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweep, arcType, pExtrusion);
    return;
  }
  if (!std::isfinite(sweep) || !isConvertiblePoint(center) || !usableVector(normal) || !usableVector(startVector))
    return;
  if (std::fabs(std::fabs(sweep) - kTwoPi) <= 1e-10)
  {
    addEntity(makeCircle(center, radius, normal).get(), false);
    return;
  }
  const double r = std::fabs(radius);
  OdGeVector3d n = normal;
  // A zero radius, sweep or axis draws nothing worth an entity.
  if (!(r > 1e-10) || !std::isfinite(r) || std::fabs(sweep) <= 1e-10 || n.isZeroLength() ||
      startVector.isZeroLength())
    return;
  n.normalize();
  // Angles are measured from the x axis of the normal's plane.
  OdGeVector3d refDir = OdGeVector3d::kXAxis;
  refDir.transformBy(OdGeMatrix3d::planeToWorld(n));
  const double a = refDir.angleTo(startVector.orthoProject(n), n);
  // More than a full turn is a full turn; the arc cannot say more.
  const double s = std::fabs(sweep) > kTwoPi ? (sweep > 0 ? kTwoPi : -kTwoPi) : sweep;
  const double startAngle = s > 0 ? a : a + s;
  const double endAngle = s > 0 ? a + s : a;

  OdDbArcPtr arc = OdDbArc::createObject();
  arc->setCenter(center);
  arc->setNormal(n);
  arc->setRadius(r);
  arc->setThickness(effectiveTraits().thickness);
  arc->setStartAngle(startAngle);
  arc->setEndAngle(endAngle);
  OdDbHatchPtr fill;
  if (arcType == kOdGiArcSector || arcType == kOdGiArcChord)
  {
    // The closed area the arc bounds, as a SOLID hatch in the arc's plane:
    // the arc as one edge, closed through the centre or by its chord.
    const OdGeMatrix3d w = OdGeMatrix3d::worldToPlane(n);
    const OdGePoint3d ps = arc->startPoint(), pe = arc->endPoint();
    OdGePoint3d c = center;
    c.transformBy(w);
    fill = OdDbHatch::createObject();
    fill->setNormal(n);
    fill->setElevation(c.z);
    fill->setPattern(OdDbHatch::kPreDefined, L"SOLID");
    std::vector<OdDbHatch::Edge> edges;
    OdDbHatch::Edge curve;
    curve.type = OdDbHatch::kCirArc;
    const OdGePoint2d s2 = inPlane(w, ps), e2 = inPlane(w, pe);
    curve.center = OdGePoint2d(c.x, c.y);
    curve.radius = r;
    // The arc runs counter-clockwise from its start point in the plane of
    // its normal, over the arc's own sweep.
    curve.startAngle = std::atan2(s2.y - c.y, s2.x - c.x);
    curve.endAngle = curve.startAngle + (endAngle - startAngle);
    curve.counterClockwise = true;
    edges.push_back(curve);
    auto line = [](const OdGePoint2d& from, const OdGePoint2d& to) {
      OdDbHatch::Edge e;
      e.type = OdDbHatch::kLine;
      e.start = from;
      e.end = to;
      return e;
    };
    if (arcType == kOdGiArcSector)
    {
      edges.push_back(line(e2, curve.center));
      edges.push_back(line(curve.center, s2));
    }
    else
      edges.push_back(line(e2, s2));
    fill->appendLoop(OdDbHatch::kOutermost, edges);
  }
  addEntity(arc.get(), false);
  if (!fill.isNull())
    addEntity(fill.get(), false);
}

void OdTGDrawObjectForExplode::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                               const OdGeVector3d& v, const OdGiRasterImage* pImage,
                                               const OdGePoint2d*, OdUInt32, bool, double, double, double)
{
  OdDbDatabase* db = targetDatabase();
  if (!pImage || !db || !isConvertiblePoint(origin) || !usableVector(u) || !usableVector(v))
    return;
  const double w = double(pImage->pixelWidth()), h = double(pImage->pixelHeight());
  if (w <= 0.0 || h <= 0.0)
    return;
  OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
  frame->setDatabaseDefaults(db);
  if (!frame->embedRasterImage(*pImage, db))
    return;
  frame->setOutputQuality(OdDbOle2Frame::kHighGraphics);
  OdDbOle2Frame::Rectangle rect;
  rect.upperLeft = origin;
  rect.upperRight = origin + u * w;
  rect.lowerLeft = origin + v * h;
  rect.lowerRight = origin + u * w + v * h;
  frame->setPosition(rect);
  // The image arrives through the pipeline in world coordinates: the model
  // transform is already in its corners.
  addEntity(frame.get(), false);
}

void OdTGDrawObjectForExplode::polylineOut(OdInt32 n, const OdGePoint3d* pts)
{
  addEntity(makePolylineEntity(n, pts).get(), false);
}

void OdTGDrawObjectForExplode::polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*)
{
  // Pieces of a clipped polygon: filled as the polygon would have been,
  // else its outline.
  if (n <= 0 || !pts)
    return;
  if (!fillsPolygons() && !m_coneFlag)
  {
    std::vector<OdGePoint3d> outline(pts, pts + n);
    if (!outline.back().isEqualTo(outline.front()))
      outline.push_back(outline.front());
    addEntity(makePolylineEntity(OdInt32(outline.size()), outline.data()).get(), false);
    return;
  }
  ValueScope<bool> stage(m_modelStagePoints, false);
  if (effectiveTraits().drawFlags & 0x8000)
    addEntity(makeSecondaryColorFill(n, pts, effectiveTraits().secondaryTrueColor).get(), false);
  else
    addEntity(makeFilledPolygon(n, pts).get(), false);
}

// ---------------------------------------------------------------------------
// Builders

OdDbEntityPtr OdTGDrawObjectForExplode::makePolylineEntity(OdInt32 n, const OdGePoint3d* pts) const
{
  if (n < 2 || !pts || !areConvertiblePoints(n, pts))
    return OdDbEntityPtr();
  const double thickness = effectiveTraits().thickness;
  if (n == 2)
  {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(pts[0]);
    line->setEndPoint(pts[1]);
    line->setThickness(thickness);
    return line;
  }
  const bool closed = pts[n - 1].isEqualTo(pts[0]);
  const OdInt32 count = closed ? n - 1 : n;
  OdGeVector3d computed;
  if (!planeNormalOf(count, pts, computed))
  {
    OdDb3dPolylinePtr poly = OdDb3dPolyline::createObject();
    for (OdInt32 i = 0; i < count; ++i)
    {
      OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
      applyTraitsToEntity(vertex.get());
      vertex->setPosition(pts[i]);
      poly->appendVertexOrKeep(vertex.get());
    }
    poly->setClosed(closed);
    return poly;
  }
  OdGeVector3d normal;
  OdGeMatrix3d w;
  planeFrameOf(computed, normal, w);
  OdDbPolylinePtr poly = OdDbPolyline::createObject();
  poly->setThickness(thickness);
  poly->setNormal(normal);
  OdGePoint3d first = pts[0];
  first.transformBy(w);
  poly->setElevation(first.z);
  OdGePoint2dArray flat;
  flat.reserve(unsigned(count));
  for (OdInt32 i = 0; i < count; ++i)
    flat.append(inPlane(w, pts[i]));
  poly->addVertices(flat);
  poly->setClosed(closed);
  return poly;
}

OdDbEntityPtr OdTGDrawObjectForExplode::makeFilledPolygon(OdInt32 n, const OdGePoint3d* pts)
{
  if (n <= 2 || !pts || !areConvertiblePoints(n, pts))
    return OdDbEntityPtr();
  if (m_shapeMode == 0)
  {
    if (n <= 4)
    {
      OdDbSolidPtr solid = OdDbSolid::createObject();
      OdGeVector3d normal;
      if (planeNormalOf(n, pts, normal))
        solid->setNormal(normal);
      solid->setThickness(effectiveTraits().thickness);
      // Solid corners are drawn in the order 0, 1, 3, 2.
      solid->setPointAt(0, pts[0]);
      solid->setPointAt(1, pts[1]);
      solid->setPointAt(3, pts[2]);
      solid->setPointAt(2, n == 4 ? pts[3] : pts[2]);
      return solid;
    }
    OdGePoint2dArray vertices;
    OdGeDoubleArray bulges;
    OdDbEntityPtr hatch = makeSolidHatch(n, pts, vertices, bulges);
    if (hatch.isNull())
      return hatch;
    OdDbHatch::cast(hatch.get())->appendLoop(OdDbHatch::kPolyline | OdDbHatch::kOutermost, vertices, bulges);
    return hatch;
  }
  if (m_shapeMode == 1)
  {
    OdDbEntityPtr outline = makePolylineEntity(n, pts);
    OdDbPolylinePtr pl = OdDbPolyline::cast(outline.get());
    if (!pl.isNull())
    {
      // A polygon is closed whether or not its list repeats the first point.
      pl->setClosed(true);
      OdRxObjectPtrArray curves, regions;
      curves.append(OdRxObjectPtr(pl.get()));
      if (OdDbRegion::createFromCurves(curves, regions) == eOk && !regions.isEmpty())
      {
        OdDbRegionPtr region = OdDbRegion::cast(regions[0].get());
        if (!region.isNull())
          return OdDbEntityPtr(region.get());
      }
    }
  }
  // The shell form: one face of every point; the shell conversion adds its
  // own entities.
  std::vector<OdInt32> faces;
  faces.reserve(size_t(n) + 1);
  faces.push_back(n);
  for (OdInt32 i = 0; i < n; ++i)
    faces.push_back(i);
  ValueScope<bool> polyface(m_forcePolyface, true);
  shellProc(n, pts, OdInt32(faces.size()), faces.data());
  return OdDbEntityPtr();
}

OdDbEntityPtr OdTGDrawObjectForExplode::makeSecondaryColorFill(OdInt32 n, const OdGePoint3d* pts,
                                                               const OdCmEntityColor& secondaryColor) const
{
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  OdDbEntityPtr entity = makeSolidMPolygon(n, pts, vertices, bulges);
  OdDbMPolygonPtr mpolygon = OdDbMPolygon::cast(entity.get());
  if (mpolygon.isNull())
    return OdDbEntityPtr();
  // Crossings are excluded: the loop is the polygon's own outline.
  if (mpolygon->appendMPolygonLoop(vertices, bulges) != eOk)
    return OdDbEntityPtr();
  mpolygon->setPatternColor(convertTraitsColor(secondaryColor, getDatabase()).entityColor());
  return entity;
}

OdDbEntityPtr OdTGDrawObjectForExplode::makeCircle(const OdGePoint3d& center, double radius,
                                                   const OdGeVector3d& normal) const
{
  const double r = std::fabs(radius);
  OdGeVector3d n = normal;
  if (!isConvertiblePoint(center) || !usableVector(normal) || !std::isfinite(r) || !(r > 1e-10) || n.isZeroLength())
    return OdDbEntityPtr();
  n.normalize();
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setNormal(n);
  circle->setCenter(center);
  circle->setRadius(r);
  circle->setThickness(effectiveTraits().thickness);
  return circle;
}

OdDbEntityPtr makeSolidHatch(OdInt32 n, const OdGePoint3d* pts, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges)
{
  OdGeVector3d normal;
  double elevation = 0.0;
  OdGePoint2dArray v;
  OdGeDoubleArray b;
  if (!pts || !planarLoop(n, pts, normal, elevation, v, b))
    return OdDbEntityPtr();
  OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setNormal(normal);
  hatch->setElevation(elevation);
  hatch->setPattern(OdDbHatch::kPreDefined, L"SOLID");
  vertices.append(v);
  bulges.append(b);
  return hatch;
}

OdDbEntityPtr makeSolidMPolygon(OdInt32 n, const OdGePoint3d* pts, OdGePoint2dArray& vertices,
                                OdGeDoubleArray& bulges)
{
  OdGeVector3d normal;
  double elevation = 0.0;
  OdGePoint2dArray v;
  OdGeDoubleArray b;
  if (!pts || !planarLoop(n, pts, normal, elevation, v, b))
    return OdDbEntityPtr();
  OdDbMPolygonPtr mpolygon;
  try
  {
    mpolygon = OdDbMPolygon::createObject();
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  mpolygon->setNormal(normal);
  mpolygon->setElevation(elevation);
  mpolygon->setPattern(OdDbHatch::kPreDefined, L"SOLID");
  vertices.append(v);
  bulges.append(b);
  return mpolygon;
}
} // namespace TD_DGN_IMPORT

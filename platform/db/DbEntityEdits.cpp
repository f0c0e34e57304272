// Setters the importers fill entities with: materials, the drawing's
// current properties, transformed copies, block transforms, text flags,
// multi-line text planes, fit data, face edges and mesh grids.

#include <cmath>

#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeNurbCurve3d.h"

namespace
{
bool finiteVector(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finitePoint(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The material group sits among the common properties: before the first
// subclass marker of the body, where the reader leaves the common groups
// it does not interpret.
std::size_t materialGroupAt(const OdDbDxfGroups& g)
{
  std::size_t end = g.find(100);
  if (end == OdDbDxfGroups::npos)
    end = g.xdataOffset();
  return g.find(347, 0, end);
}
} // namespace

OdDbObjectId OdDbEntity::materialId() const
{
  const std::size_t at = materialGroupAt(m_groups);
  if (at == OdDbDxfGroups::npos)
    return OdDbObjectId();
  OdUInt64 h = 0;
  if (!OdDbDxfGroups::parseHandle(m_groups.at(at).value, h) || h == 0)
    return OdDbObjectId();
  OdDbDatabase* pDb = database();
  return pDb ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
}

void OdDbEntity::setMaterial(const OdDbObjectId& id)
{
  assertWriteEnabled();
  if (!id.isNull())
  {
    if (!id.stub() || !id.stub()->object)
      throw OdError(eNullObjectId);
    if (database() && id.database() != database())
      throw OdError(eWrongDatabase);
  }
  OdDbDxfGroups& g = dxfGroupsForWrite();
  for (std::size_t at = materialGroupAt(g); at != OdDbDxfGroups::npos; at = materialGroupAt(g))
    g.eraseRange(at, g.next(at));
  if (id.isNull())
    return;
  g.insert(0, 347, OdDbDxfGroups::formatHandle(OdUInt64(id.handle())));
}

void OdDbEntity::setDatabaseDefaults(OdDbDatabase* pDb)
{
  assertWriteEnabled();
  if (database())
    pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  OdDbObjectId layer = pDb->getCLAYER();
  if (layer.isNull())
    layer = pDb->getLayerZeroId();
  m_layerId = layer;
  // $CELTYPE names the current line type; a name the table lacks falls
  // back to by layer as the drawing would show it.
  OdDbObjectId lt = pDb->getLinetypeByLayerId();
  const OdDbObjectId named = odDbRecordNamedByHeader(pDb, pDb->getLinetypeTableId(), "$CELTYPE");
  if (!named.isNull())
    lt = named;
  m_linetypeId = lt;
  const OdInt64 color = pDb->headerInt("$CECOLOR", 256);
  OdCmEntityColor c;
  if (color == 0)
    c.setColorMethod(OdCmEntityColor::kByBlock);
  else if (color > 0 && color < 256)
  {
    c.setColorMethod(OdCmEntityColor::kByACI);
    c.setColorIndex(OdInt16(color));
  }
  else
    c.setColorMethod(OdCmEntityColor::kByLayer);
  m_color = c;
  m_colorName = OdString();
  const double ltScale = pDb->headerDouble("$CELTSCALE", 1.0);
  m_linetypeScale = std::isfinite(ltScale) && ltScale > 0 ? ltScale : 1.0;
  m_lineWeight = odDbLineWeightOf(pDb->headerInt("$CELWEIGHT", OdDb::kLnWtByLayer), OdDb::kLnWtByLayer);
  m_transparency = OdCmTransparency();
  m_visibility = OdDb::kVisible;
  m_plotStyleId = OdDbObjectId();
}

namespace
{
// A circle or arc under a transform that does not keep circles: the
// ellipse (arc) it becomes. The circle's two radii map to conjugate
// half-diameters a and b; the principal axes lie at the parameter t0 with
// tan 2 t0 = 2 a.b / (a.a - b.b).
OdDbEntityPtr ellipseOf(const OdGePoint3d& center, const OdGeVector3d& normal, double radius, double a0, double a1,
                        const OdGeMatrix3d& xform)
{
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  const OdGeVector3d a = xform * (toWorld * OdGeVector3d::kXAxis * radius);
  const OdGeVector3d b = xform * (toWorld * OdGeVector3d::kYAxis * radius);
  OdGeVector3d n = a.crossProduct(b);
  if (!(n.length() > 1e-300) || !finiteVector(n))
    return OdDbEntityPtr();
  n.normalize();
  double t0 = 0.5 * std::atan2(2 * a.dotProduct(b), a.dotProduct(a) - b.dotProduct(b));
  OdGeVector3d major = a * std::cos(t0) + b * std::sin(t0);
  OdGeVector3d minor = b * std::cos(t0) - a * std::sin(t0);
  if (minor.length() > major.length())
  {
    t0 += 3.14159265358979323846 / 2;
    major = a * std::cos(t0) + b * std::sin(t0);
    minor = b * std::cos(t0) - a * std::sin(t0);
  }
  const double ratio = minor.length() / major.length();
  if (!(ratio > 0) || !std::isfinite(ratio))
    return OdDbEntityPtr();
  OdGePoint3d c = center;
  c.transformBy(xform);
  OdDbEllipsePtr e = OdDbEllipse::createObject();
  e->set(c, n, major, std::min(1.0, ratio), a0 - t0, a1 - t0);
  return OdDbEntityPtr(e.get());
}
} // namespace

OdResult OdDbEntity::getTransformedCopy(const OdGeMatrix3d& xform, OdDbEntityPtr& pCopy) const
{
  pCopy = OdDbEntityPtr();
  // Circles and arcs scaled unevenly become ellipses.
  if (const OdDbCircle* c = OdDbCircle::cast(this).get())
  {
    OdDbCirclePtr probe = OdDbCircle::cast(odDbCloneEntity(c).get());
    if (!probe.isNull() && probe->transformBy(xform) == eCannotScaleNonUniformly)
    {
      OdDbEntityPtr e = ellipseOf(c->center(), c->normal(), c->radius(), 0.0, 2 * 3.14159265358979323846, xform);
      if (e.isNull())
        return eInvalidInput;
      e->setPropertiesFrom(this);
      pCopy = e;
      return eOk;
    }
  }
  if (const OdDbArc* c = OdDbArc::cast(this).get())
  {
    OdDbArcPtr probe = OdDbArc::cast(odDbCloneEntity(c).get());
    if (!probe.isNull() && probe->transformBy(xform) == eCannotScaleNonUniformly)
    {
      double a1 = c->endAngle();
      while (a1 <= c->startAngle())
        a1 += 2 * 3.14159265358979323846;
      OdDbEntityPtr e = ellipseOf(c->center(), c->normal(), c->radius(), c->startAngle(), a1, xform);
      if (e.isNull())
        return eInvalidInput;
      e->setPropertiesFrom(this);
      pCopy = e;
      return eOk;
    }
  }
  // Entities made of objects of their own (vertices) copy only through
  // their database.
  if (isKindOf(OdDbPolylineBase::desc()))
    return eExplodeBeforeTransform;
  OdDbEntityPtr p = odDbCloneEntity(this);
  if (p.isNull())
    return eNotApplicable;
  if (const OdDbBlockReference* pRef = OdDbBlockReference::cast(this).get())
    static_cast<OdDbBlockReference*>(p.get())->setBlockTableRecord(pRef->blockTableRecord());
  const OdResult r = p->transformBy(xform);
  if (r != eOk)
    return r;
  pCopy = p;
  return eOk;
}

void OdDbBlockReference::setBlockTransform(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(xform(r, c)))
        throw OdError(eInvalidInput);
  if (xform(3, 0) != 0.0 || xform(3, 1) != 0.0 || xform(3, 2) != 0.0 || xform(3, 3) != 1.0)
    throw OdError(eInvalidInput);
  const OdGeVector3d a0(xform(0, 0), xform(1, 0), xform(2, 0));
  const OdGeVector3d a1(xform(0, 1), xform(1, 1), xform(2, 1));
  const OdGeVector3d a2(xform(0, 2), xform(1, 2), xform(2, 2));
  const double l0 = a0.length(), l1 = a1.length(), l2 = a2.length();
  if (!(l0 > 1e-100) || !(l1 > 1e-100) || !(l2 > 1e-100))
    throw OdError(eInvalidInput);
  // Scales along the block's own axes only: the axes must stay square.
  const double skew = 1e-9;
  if (std::fabs(a0.dotProduct(a1)) > skew * l0 * l1 || std::fabs(a0.dotProduct(a2)) > skew * l0 * l2 ||
      std::fabs(a1.dotProduct(a2)) > skew * l1 * l2)
    throw OdError(eInvalidInput);
  const OdGeVector3d n = a2 / l2;
  // A left-handed matrix is a mirror: taken as a negative x scale.
  const bool mirrored = a0.crossProduct(a1).dotProduct(n) < 0;
  const OdGeVector3d dir = mirrored ? -(a0 / l0) : a0 / l0;
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(n);
  const OdGeVector3d ox = toWorld * OdGeVector3d::kXAxis, oy = toWorld * OdGeVector3d::kYAxis;
  const double rotation = std::atan2(dir.dotProduct(oy), dir.dotProduct(ox));
  OdGePoint3d base;
  if (OdDbObject* pBlock = dbObjectOf(m_blockId))
    if (pBlock->isKindOf(OdDbBlockTableRecord::desc()))
      base = static_cast<OdDbBlockTableRecord*>(pBlock)->origin();
  const OdGePoint3d position = xform * base;
  setNormal(n);
  setRotation(rotation);
  setScaleFactors(OdGeScale3d(mirrored ? -l0 : l0, l1, l2));
  setPosition(position);
}

void OdDbText::setMirroredInX(bool mirrored)
{
  const OdInt64 f = m_groups.getInt(71, 0);
  dxfGroupsForWrite().setInt(71, mirrored ? (f | 2) : (f & ~OdInt64(2)), "AcDbText");
}

void OdDbText::setMirroredInY(bool mirrored)
{
  const OdInt64 f = m_groups.getInt(71, 0);
  dxfGroupsForWrite().setInt(71, mirrored ? (f | 4) : (f & ~OdInt64(4)), "AcDbText");
}

void OdDbMText::setNormal(const OdGeVector3d& normal)
{
  if (!finiteVector(normal) || normal.isZeroLength())
    throw OdError(eInvalidInput);
  const OdGeVector3d n = normal.normal();
  // The direction stays where it can: projected into the new plane, else
  // the rotation about the new normal.
  OdGeVector3d d = direction();
  d -= n * d.dotProduct(n);
  const double rot = rotation();
  setNormalOf(dxfGroupsForWrite(), n, "AcDbMText");
  if (d.length() > 1e-10)
    setDirection(d);
  else
    setRotation(rot);
}

void OdDbMText::setDirection(const OdGeVector3d& direction)
{
  if (!finiteVector(direction))
    throw OdError(eInvalidInput);
  const OdGeVector3d n = normal();
  OdGeVector3d d = direction - n * direction.dotProduct(n);
  if (d.length() <= 1e-10 * std::max(1.0, direction.length()))
    throw OdError(eInvalidInput);
  d.normalize();
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.remove(50, "AcDbMText");
  g.setPoint(11, OdGePoint3d(d.x, d.y, d.z), "AcDbMText");
}

OdDbMText::LineSpacingStyle OdDbMText::lineSpacingStyle() const
{
  return m_groups.getInt(73, 1, "AcDbMText") == 2 ? kExactly : kAtLeast;
}

void OdDbMText::setLineSpacingStyle(LineSpacingStyle style)
{
  if (style != kAtLeast && style != kExactly)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(73, style, "AcDbMText");
}

// ---------------------------------------------------------------------------
// Spline fit data

bool OdDbSpline::hasFitData() const { return m_groups.getInt(74, 0, "AcDbSpline") > 0; }

void OdDbSpline::setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance,
                            const OdGeVector3d& startTangent, const OdGeVector3d& endTangent)
{
  if (fitPoints.length() < 2 || degree != 3 || !std::isfinite(fitTolerance) || fitTolerance < 0 ||
      !finiteVector(startTangent) || !finiteVector(endTangent))
    throw OdError(eInvalidInput);
  // A count files can hold and a solve that stays small.
  if (fitPoints.length() > 32767)
    throw OdError(eInvalidInput);
  for (unsigned i = 0; i < fitPoints.length(); ++i)
    if (!finitePoint(fitPoints[i]) || std::fabs(fitPoints[i].x) > 1e100 || std::fabs(fitPoints[i].y) > 1e100 ||
        std::fabs(fitPoints[i].z) > 1e100)
      throw OdError(eInvalidInput);
  for (unsigned i = 1; i < fitPoints.length(); ++i)
    if (fitPoints[i].isEqualTo(fitPoints[i - 1]))
      throw OdError(eInvalidInput);
  // The interpolation makes the cubic through the points; zero tangents
  // are estimated from the neighbouring points.
  OdGeNurbCurve3d curve(fitPoints, startTangent, endTangent, OdGe::kChord,
                        OdGeTol(fitTolerance > 0 ? fitTolerance : 1e-10));
  int d = 0;
  bool rational = false, periodic = false;
  OdGePoint3dArray control;
  OdGeDoubleArray weights;
  OdGeKnotVector knots;
  curve.getDefinitionData(d, rational, periodic, knots, control, weights);
  if (control.length() < 2)
    throw OdError(eInvalidInput);
  OdGeDoubleArray knotValues;
  for (int i = 0; i < knots.length(); ++i)
    knotValues.append(knots[i]);
  const bool closed = fitPoints.first().isEqualTo(fitPoints.last());
  setNurbsData(d, false, closed, false, control, knotValues, OdGeDoubleArray());
  OdDbDxfGroups& g = dxfGroupsForWrite();
  // Bit 1024 marks a curve defined by its fit points.
  g.setInt(70, g.getInt(70, 0, "AcDbSpline") | 1024, "AcDbSpline");
  g.setInt(74, OdInt64(fitPoints.length()), "AcDbSpline");
  g.setDouble(44, fitTolerance, "AcDbSpline");
  if (!startTangent.isZeroLength())
  {
    const OdGeVector3d t = startTangent.normal();
    g.setPoint(12, OdGePoint3d(t.x, t.y, t.z), "AcDbSpline");
  }
  if (!endTangent.isZeroLength())
  {
    const OdGeVector3d t = endTangent.normal();
    g.setPoint(13, OdGePoint3d(t.x, t.y, t.z), "AcDbSpline");
  }
  // The points go at the end of the section, after the control points.
  std::size_t at = g.section("AcDbSpline").end;
  for (unsigned i = 0; i < fitPoints.length(); ++i)
  {
    const OdGePoint3d& p = fitPoints[i];
    const double xyz[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k)
    {
      g.insert(at, 11 + 10 * k, OdDbDxfGroups::formatDouble(xyz[k]));
      at = g.next(at);
    }
  }
}

bool OdDbSpline::getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance, bool& tangentsExist,
                            OdGeVector3d& startTangent, OdGeVector3d& endTangent) const
{
  const OdDbDxfGroups::Section s = m_groups.section("AcDbSpline");
  if (!s.found())
    return false;
  fitPoints.clear();
  for (std::size_t at = m_groups.find(11, s.begin, s.end); at != OdDbDxfGroups::npos;
       at = m_groups.find(11, m_groups.next(at), s.end))
  {
    double x = 0, y = 0, z = 0;
    OdDbDxfGroups::parseDouble(m_groups.at(at).value, x);
    std::size_t k = m_groups.next(at);
    if (k < s.end && m_groups.codeAt(k) == 21)
    {
      OdDbDxfGroups::parseDouble(m_groups.at(k).value, y);
      k = m_groups.next(k);
      if (k < s.end && m_groups.codeAt(k) == 31)
        OdDbDxfGroups::parseDouble(m_groups.at(k).value, z);
    }
    fitPoints.append(OdGePoint3d(x, y, z));
  }
  if (fitPoints.isEmpty())
    return false;
  degree = int(m_groups.getInt(71, 3, "AcDbSpline"));
  fitTolerance = m_groups.getDouble(44, 1e-10, "AcDbSpline");
  const OdGePoint3d st = m_groups.getPoint(12, OdGePoint3d(), "AcDbSpline");
  const OdGePoint3d et = m_groups.getPoint(13, OdGePoint3d(), "AcDbSpline");
  startTangent = OdGeVector3d(st.x, st.y, st.z);
  endTangent = OdGeVector3d(et.x, et.y, et.z);
  tangentsExist = !startTangent.isZeroLength() || !endTangent.isZeroLength();
  return true;
}

// ---------------------------------------------------------------------------
// 3D face and polyface edges

bool OdDbFace::isEdgeVisibleAt(int index) const
{
  if (index < 0 || index > 3)
    throw OdError_InvalidIndex();
  return (m_groups.getInt(70, 0, "AcDbFace") & (1 << index)) == 0;
}

void OdDbFace::makeEdgeVisibleAt(int index)
{
  if (index < 0 || index > 3)
    throw OdError_InvalidIndex();
  const OdInt64 f = m_groups.getInt(70, 0, "AcDbFace");
  dxfGroupsForWrite().setInt(70, f & ~OdInt64(1 << index), "AcDbFace");
}

void OdDbFace::makeEdgeInvisibleAt(int index)
{
  if (index < 0 || index > 3)
    throw OdError_InvalidIndex();
  const OdInt64 f = m_groups.getInt(70, 0, "AcDbFace");
  dxfGroupsForWrite().setInt(70, f | (1 << index), "AcDbFace");
}

bool OdDbFaceRecord::isEdgeVisibleAt(int faceIndex) const { return getVertexAt(faceIndex) >= 0; }

void OdDbFaceRecord::makeEdgeVisibleAt(int faceIndex)
{
  const OdInt16 v = getVertexAt(faceIndex);
  if (v < 0)
    setVertexAt(faceIndex, OdInt16(-v));
}

void OdDbFaceRecord::makeEdgeInvisibleAt(int faceIndex)
{
  const OdInt16 v = getVertexAt(faceIndex);
  if (v > 0)
    setVertexAt(faceIndex, OdInt16(-v));
}

// ---------------------------------------------------------------------------
// Meshes

// Old-style polylines keep their groups without subclass markers, which
// the writer puts in by the flags (bit 16 makes a polygon mesh).
void OdDbPolygonMesh::setMSize(OdInt16 size)
{
  if (size < 1)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(71, size);
}

void OdDbPolygonMesh::setNSize(OdInt16 size)
{
  if (size < 1)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(72, size);
}

void OdDbPolygonMesh::setMClosed(bool closed)
{
  const int f = polylineFlags() | 16;
  dxfGroupsForWrite().setInt(70, closed ? (f | 1) : (f & ~1));
}

void OdDbPolygonMesh::setNClosed(bool closed)
{
  const int f = polylineFlags() | 16;
  dxfGroupsForWrite().setInt(70, closed ? (f | 32) : (f & ~32));
}

OdDbObjectId OdDbPolyFaceMesh::appendFaceRecord(OdDbFaceRecord* pFace)
{
  if (!pFace)
    throw OdError(eNullObjectPointer);
  return appendVertex(pFace);
}

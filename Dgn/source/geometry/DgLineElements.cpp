// Lines: two points, optionally infinite at one or both ends through the
// infinite-line linkage.
#include "elements/DgElement.h"

#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "geometry/DgMultiVertexRecord.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGiGeometry.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"

OdDgLine2d::OdDgLine2d() { initNewRecord(3, 0, true); }
OdDgLine3d::OdDgLine3d() { initNewRecord(3, 1, true); }

void OdDgLine2d::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCurveElement2d::readRecord(key, record, size);
  std::vector<OdUInt8> cleared;
  if (OdDgLineRecord::clearedRecord(*this, false, cleared))
    OdDgCurveElement2d::readRecord(key, cleared.data(), static_cast<OdUInt32>(cleared.size()));
}

void OdDgLine3d::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCurveElement3d::readRecord(key, record, size);
  std::vector<OdUInt8> cleared;
  if (OdDgLineRecord::clearedRecord(*this, true, cleared))
    OdDgCurveElement3d::readRecord(key, cleared.data(), static_cast<OdUInt32>(cleared.size()));
}

namespace
{
const OdUInt16 kInfiniteLineLinkage = 0x56E9;

OdDgLineRecord readLine(const OdDgElement& e, bool threeD)
{
  OdDgLineRecord r(threeD);
  if (!r.read(e))
    throw OdError(eInvalidInput);
  return r;
}

bool hasInfiniteLinkage(const OdDgElement& e) { return e.hasLinkage(kInfiniteLineLinkage); }

// The points for drawing and extents: false for a record too short to hold
// them, which then draws nothing and has no extents rather than failing
// whoever draws or measures a whole model.
bool tryReadLine(const OdDgElement& e, bool threeD, OdDgLineRecord& r)
{
  r = OdDgLineRecord(threeD);
  return r.read(e);
}

// The own fields with every coordinate of both points times `factor`;
// false for a record that cannot hold the points.
bool scaledLineFields(const OdDgElement& line, bool threeD, double factor, std::vector<OdUInt8>& fields)
{
  OdDgLineRecord r(threeD);
  if (!r.read(line))
    return false;
  for (OdGePoint3d* p : {&r.start, &r.end})
    p->set(p->x * factor, p->y * factor, threeD ? p->z * factor : 0.0);
  fields = r.toBytes();
  return true;
}

OdUInt32 infiniteKind(const OdDgElement& e)
{
  const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(kInfiniteLineLinkage);
  if (found.empty())
    return 0;
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(found.front()->data(), found.front()->size());
  OdSmartPtr<OdDgInfiniteLineLinkageImpl> typed = OdDgInfiniteLineLinkageImpl::cast(l.get());
  if (typed.isNull())
    throw OdError_NotThatKindOfClass(l.get() ? l->isA() : nullptr, OdDgInfiniteLineLinkage::desc());
  return static_cast<OdUInt32>(typed->getMode());
}

void setInfiniteKind(OdDgElement& e, OdUInt32 kind)
{
  e.removeLinkages(kInfiniteLineLinkage);
  if (kind == 0)
    return;
  OdSmartPtr<OdDgInfiniteLineLinkageImpl> l = OdDgInfiniteLineLinkageImpl::createObject();
  l->setMode(static_cast<OdInt32>(kind));
  OdDgLinkageBytes data;
  l->getData(data);
  e.addRawLinkage(kInfiniteLineLinkage, data.data(), data.size());
}

OdGeExtents3d lineExtents(const OdDgElement& e, const OdGePoint3d& s, const OdGePoint3d& t)
{
  OdGeExtents3d ext;
  if (!hasInfiniteLinkage(e))
    ext.addPoint(s).addPoint(t);
  return ext;
}

// The kind for drawing: a linkage that does not read as one counts as a
// kind that draws nothing.
OdUInt32 drawnKind(const OdDgElement& e)
{
  try
  {
    return infiniteKind(e);
  }
  catch (const OdError&)
  {
    return 0xFFFFFFFF;
  }
}

// Draws the ray or infinite line of the kind; nothing for extents.
bool drawInfinite(const OdDgElement& e, OdGiWorldDraw* wd, const OdGePoint3d& s, const OdGePoint3d& t)
{
  if (wd->regenType() == kOdGiForExtents)
    return true;
  switch (drawnKind(e))
  {
  case 1:
    wd->geometry().ray(t, s);
    break;
  case 2:
    wd->geometry().ray(s, t);
    break;
  case 3:
    wd->geometry().xline(t, s);
    break;
  default:
    break;
  }
  return true;
}

// The direction in which a thick 3D line is extruded: perpendicular to the
// line, in the plane through it and the z axis, on the side of positive z.
OdGeVector3d extrusionNormal(const OdGePoint3d& s, const OdGePoint3d& t)
{
  OdGeVector3d axis = OdGeVector3d::kZAxis;
  OdGeVector3d d = t - s;
  const double len = d.length();
  if (len >= -1e-10 && len <= 1e-10)
  {
    d = OdGeVector3d::kZAxis;
    axis = OdGeVector3d::kXAxis;
  }
  else
  {
    d /= len;
    if (d.isEqualTo(OdGeVector3d::kZAxis) || d.isEqualTo(-OdGeVector3d::kZAxis))
      axis = OdGeVector3d::kXAxis;
    else if (d.z < 0.0)
      d = -d;
  }
  OdGeVector3d c = d.crossProduct(axis);
  c /= c.length();
  // D turned a quarter about C (right-hand rule).
  return c.crossProduct(d);
}
} // namespace

// ---------------------------------------------------------------------------
// 2D

OdDgLineRecord OdDgLine2d::lineRecord() const { return readLine(*this, false); }
void OdDgLine2d::changeLine(const std::function<void(OdDgLineRecord&)>& change)
{
  assertWriteEnabled();
  OdDgLineRecord r = lineRecord();
  change(r);
  const OdResult res = storeOwnFields(r.toBytes());
  if (res != eOk)
    throw OdError(res);
  notifyGeometryChange(true);
}
OdGePoint2d OdDgLine2d::getStartPoint() const
{
  const OdGePoint3d p = lineRecord().start;
  return OdGePoint2d(p.x, p.y);
}
OdGePoint2d OdDgLine2d::getEndPoint() const
{
  const OdGePoint3d p = lineRecord().end;
  return OdGePoint2d(p.x, p.y);
}
void OdDgLine2d::setStartPoint(const OdGePoint2d& p)
{
  changeLine([&](OdDgLineRecord& r) { r.start.set(p.x, p.y, 0.0); });
}
void OdDgLine2d::setEndPoint(const OdGePoint2d& p)
{
  changeLine([&](OdDgLineRecord& r) { r.end.set(p.x, p.y, 0.0); });
}
OdGePoint2d OdDgLine2d::getVertexAt(OdUInt32 index) const
{
  if (index > 1)
    throw OdError(eInvalidInput);
  return index == 0 ? getStartPoint() : getEndPoint();
}
void OdDgLine2d::setVertexAt(OdUInt32 index, const OdGePoint2d& point)
{
  if (index > 1)
    throw OdError(eInvalidInput);
  if (index == 0)
    setStartPoint(point);
  else
    setEndPoint(point);
}
OdUInt32 OdDgLine2d::getInfiniteLineType() const { return infiniteKind(*this); }
void OdDgLine2d::setInfiniteLineType(const OdUInt32& kind)
{
  assertWriteEnabled();
  setInfiniteKind(*this, kind);
}
OdResult OdDgLine2d::getStartParam(double& param) const
{
  param = 0.0;
  return eOk;
}
OdResult OdDgLine2d::getEndParam(double& param) const
{
  param = getStartPoint().distanceTo(getEndPoint());
  return eOk;
}
OdResult OdDgLine2d::getStartPoint(OdGePoint2d& point) const
{
  point = getStartPoint();
  return eOk;
}
OdResult OdDgLine2d::getEndPoint(OdGePoint2d& point) const
{
  point = getEndPoint();
  return eOk;
}
OdResult OdDgLine2d::getPointAtParam(double param, OdGePoint2d& point) const
{
  const OdGePoint2d s = getStartPoint(), e = getEndPoint();
  const double len = s.distanceTo(e);
  if (!(len > 1e-300))
    return eDegenerateGeometry;
  point = s + (e - s) * (param / len);
  return eOk;
}
OdResult OdDgLine2d::getParamAtPoint(const OdGePoint2d& point, double& param) const
{
  const OdGePoint2d s = getStartPoint(), e = getEndPoint();
  const OdGeVector2d d = e - s;
  const double len = d.length();
  if (len >= -1e-10 && len <= 1e-10)
  {
    param = 0.0;
    return eDegenerateGeometry;
  }
  param = (point - s).dotProduct(d) / len;
  if (param < 0.0 || param > len + 1e-10 || std::isnan(param))
    return eInvalidInput;
  return eOk;
}
OdResult OdDgLine2d::getDistAtParam(double param, double& dist) const
{
  dist = param;
  return eOk;
}
OdResult OdDgLine2d::getParamAtDist(double dist, double& param) const
{
  param = dist;
  return eOk;
}
OdResult OdDgLine2d::getFirstDeriv(double, OdGeVector2d& deriv) const
{
  deriv = getEndPoint() - getStartPoint();
  return eOk;
}
OdResult OdDgLine2d::getSecondDeriv(double, OdGeVector2d& deriv) const
{
  deriv = OdGeVector2d();
  return eOk;
}
OdResult OdDgLine2d::getArea(double& area) const
{
  area = 0.0;
  return eOk;
}
OdResult OdDgLine2d::reverseCurve()
{
  changeLine([](OdDgLineRecord& r) { std::swap(r.start, r.end); });
  return eOk;
}
OdResult OdDgLine2d::getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol&) const
{
  const OdGePoint2d s = getStartPoint(), e = getEndPoint();
  if (!(s.distanceTo(e) > 1e-10))
    return eDegenerateGeometry;
  curve = new OdGeLineSeg2d(s, e);
  return eOk;
}
OdResult OdDgLine2d::setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol&)
{
  assertWriteEnabled();
  if (curve.type() != OdGe::kLineSeg2d)
    return eWrongObjectType;
  const OdGeLineSeg2d& seg = static_cast<const OdGeLineSeg2d&>(curve);
  changeLine([&](OdDgLineRecord& r) {
    r.start.set(seg.startPoint().x, seg.startPoint().y, 0.0);
    r.end.set(seg.endPoint().x, seg.endPoint().y, 0.0);
  });
  return eOk;
}
OdUInt32 OdDgLine2d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 r = OdDgCurveElement2d::subSetAttributes(traits);
  if (drawnKind(*this) != 0)
    r |= 0x100;
  return r;
}
bool OdDgLine2d::subWorldDraw(OdGiWorldDraw* wd) const
{
  OdDgLineRecord r(false);
  if (!tryReadLine(*this, false, r))
    return true;
  if (hasInfiniteLinkage(*this))
    return drawInfinite(*this, wd, r.start, r.end);
  const OdGePoint3d pts[2] = {r.start, r.end};
  wd->geometry().polyline(2, pts, nullptr, nullptr, -1);
  return true;
}
OdResult OdDgLine2d::subGetGeomExtents(OdGeExtents3d& extents) const
{
  OdDgLineRecord r(false);
  if (!tryReadLine(*this, false, r))
    return eInvalidExtents;
  extents = lineExtents(*this, r.start, r.end);
  return eOk;
}
OdResult OdDgLine2d::transformRecord(const OdGeMatrix3d& xform)
{
  OdDgLineRecord probe(false);
  if (!tryReadLine(*this, false, probe))
    return eInvalidInput;
  changeLine([&](OdDgLineRecord& r) {
    r.start.transformBy(xform);
    r.end.transformBy(xform);
    r.start.z = r.end.z = 0.0;
  });
  return eOk;
}
bool OdDgLine2d::getSamplePoints(OdGePoint3dArray& points, bool, double) const
{
  const OdDgLineRecord r = lineRecord();
  points.resize(2);
  points[0].set(r.start.x, r.start.y, 0.0);
  points[1].set(r.end.x, r.end.y, 0.0);
  return true;
}
OdResult OdDgLine2d::scaleBy(double factor)
{
  return scaleOwnFields(factor, [&] {
    assertWriteEnabled();
    std::vector<OdUInt8> fields;
    return scaledLineFields(*this, false, factor, fields) ? storeOwnFields(fields) : eInvalidInput;
  });
}
OdDgElementPtr OdDgLine2d::convertTo3d() const
{
  OdDgLineRecord r = lineRecord();
  OdDgLineRecord twin(true);
  twin.start = r.start;
  twin.end = r.end;
  OdSmartPtr<OdDgLine3d> made = OdDgLine3d::createObject();
  const OdResult res = made->takeTwinOf(*this, twin.toBytes());
  if (res != eOk)
    throw OdError(res);
  return OdDgElementPtr(made.get());
}

// ---------------------------------------------------------------------------
// 3D

OdDgLineRecord OdDgLine3d::lineRecord() const { return readLine(*this, true); }
void OdDgLine3d::changeLine(const std::function<void(OdDgLineRecord&)>& change)
{
  assertWriteEnabled();
  OdDgLineRecord r = lineRecord();
  change(r);
  const OdResult res = storeOwnFields(r.toBytes());
  if (res != eOk)
    throw OdError(res);
  notifyGeometryChange(true);
}
OdGePoint3d OdDgLine3d::getStartPoint() const { return lineRecord().start; }
OdGePoint3d OdDgLine3d::getEndPoint() const { return lineRecord().end; }
void OdDgLine3d::setStartPoint(const OdGePoint3d& p)
{
  changeLine([&](OdDgLineRecord& r) { r.start = p; });
}
void OdDgLine3d::setEndPoint(const OdGePoint3d& p)
{
  changeLine([&](OdDgLineRecord& r) { r.end = p; });
}
OdGePoint3d OdDgLine3d::getVertexAt(OdUInt32 index) const
{
  if (index > 1)
    throw OdError(eInvalidIndex);
  return index == 0 ? getStartPoint() : getEndPoint();
}
OdResult OdDgLine3d::setVertexAt(OdUInt32 index, const OdGePoint3d& point)
{
  if (index > 1)
    return eNotImplementedYet;
  if (index == 0)
    setStartPoint(point);
  else
    setEndPoint(point);
  return eOk;
}
bool OdDgLine3d::getSamplePoints(OdGePoint3dArray& points, bool, double) const
{
  const OdDgLineRecord r = lineRecord();
  points.resize(2);
  points[0] = r.start;
  points[1] = r.end;
  return true;
}
OdResult OdDgLine3d::scaleBy(double factor)
{
  return scaleOwnFields(factor, [&] {
    assertWriteEnabled();
    std::vector<OdUInt8> fields;
    return scaledLineFields(*this, true, factor, fields) ? storeOwnFields(fields) : eInvalidInput;
  });
}
OdUInt32 OdDgLine3d::getInfiniteLineType() const { return infiniteKind(*this); }
void OdDgLine3d::setInfiniteLineType(const OdUInt32& kind)
{
  assertWriteEnabled();
  setInfiniteKind(*this, kind);
}
OdResult OdDgLine3d::getStartParam(double& param) const
{
  param = 0.0;
  return eOk;
}
OdResult OdDgLine3d::getEndParam(double& param) const
{
  param = getStartPoint().distanceTo(getEndPoint());
  return eOk;
}
OdResult OdDgLine3d::getStartPoint(OdGePoint3d& point) const
{
  point = getStartPoint();
  return eOk;
}
OdResult OdDgLine3d::getEndPoint(OdGePoint3d& point) const
{
  point = getEndPoint();
  return eOk;
}
OdResult OdDgLine3d::getPointAtParam(double param, OdGePoint3d& point) const
{
  const OdGePoint3d s = getStartPoint(), e = getEndPoint();
  const double len = s.distanceTo(e);
  if (!(len > 1e-300))
    return eDegenerateGeometry;
  point = s + (e - s) * (param / len);
  return eOk;
}
OdResult OdDgLine3d::getParamAtPoint(const OdGePoint3d& point, double& param) const
{
  const OdGePoint3d s = getStartPoint(), e = getEndPoint();
  const double tol = OdGeGlobals::tolerance.equalPoint();
  if ((e - s).lengthSqrd() <= tol * tol)
  {
    param = 0.0;
    return eDegenerateGeometry;
  }
  const double len = s.distanceTo(e), d1 = s.distanceTo(point), d2 = e.distanceTo(point);
  const double gap = len - d1 - d2;
  if (!(gap <= 1e-10 && gap >= -1e-10))
    return eInvalidInput;
  param = d1;
  return eOk;
}
OdResult OdDgLine3d::getDistAtParam(double param, double& dist) const
{
  dist = param;
  return eOk;
}
OdResult OdDgLine3d::getParamAtDist(double dist, double& param) const
{
  param = dist;
  return eOk;
}
OdResult OdDgLine3d::getFirstDeriv(double, OdGeVector3d& deriv) const
{
  deriv = getEndPoint() - getStartPoint();
  return eOk;
}
OdResult OdDgLine3d::getSecondDeriv(double, OdGeVector3d& deriv) const
{
  deriv = OdGeVector3d();
  return eOk;
}
OdResult OdDgLine3d::getArea(double& area) const
{
  area = 0.0;
  return eOk;
}
OdResult OdDgLine3d::reverseCurve()
{
  changeLine([](OdDgLineRecord& r) { std::swap(r.start, r.end); });
  return eOk;
}
OdResult OdDgLine3d::getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol&) const
{
  const OdGePoint3d s = getStartPoint(), e = getEndPoint();
  if (!(s.distanceTo(e) > 1e-10))
    return eDegenerateGeometry;
  curve = new OdGeLineSeg3d(s, e);
  return eOk;
}
OdResult OdDgLine3d::setFromOdGeCurve(const OdGeCurve3d& curve, const void*, const OdGeTol&)
{
  assertWriteEnabled();
  if (curve.type() != OdGe::kLineSeg3d)
    return eWrongObjectType;
  const OdGeLineSeg3d& seg = static_cast<const OdGeLineSeg3d&>(curve);
  changeLine([&](OdDgLineRecord& r) {
    r.start = seg.startPoint();
    r.end = seg.endPoint();
  });
  return eOk;
}
OdUInt32 OdDgLine3d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 r = OdDgCurveElement3d::subSetAttributes(traits);
  if (drawnKind(*this) != 0)
    r |= 0x100;
  return r;
}
bool OdDgLine3d::subWorldDraw(OdGiWorldDraw* wd) const
{
  OdDgLineRecord r(true);
  if (!tryReadLine(*this, true, r))
    return true;
  if (hasInfiniteLinkage(*this))
    return drawInfinite(*this, wd, r.start, r.end);
  const OdGePoint3d pts[2] = {r.start, r.end};
  const double t = getThickness();
  if (t >= -1e-10 && t <= 1e-10)
    wd->geometry().polyline(2, pts, nullptr, nullptr, -1);
  else
  {
    const OdGeVector3d n = extrusionNormal(r.start, r.end);
    wd->geometry().polyline(2, pts, &n, nullptr, -1);
  }
  return true;
}
OdResult OdDgLine3d::subGetGeomExtents(OdGeExtents3d& extents) const
{
  OdDgLineRecord r(true);
  if (!tryReadLine(*this, true, r))
    return eInvalidExtents;
  extents = lineExtents(*this, r.start, r.end);
  return eOk;
}
OdResult OdDgLine3d::transformRecord(const OdGeMatrix3d& xform)
{
  OdDgLineRecord probe(true);
  if (!tryReadLine(*this, true, probe))
    return eInvalidInput;
  changeLine([&](OdDgLineRecord& r) {
    r.start.transformBy(xform);
    r.end.transformBy(xform);
  });
  return eOk;
}
OdDgElementPtr OdDgLine3d::convertTo2d() const
{
  OdDgLineRecord r = lineRecord();
  OdDgLineRecord twin(false);
  twin.start.set(r.start.x, r.start.y, 0.0);
  twin.end.set(r.end.x, r.end.y, 0.0);
  OdSmartPtr<OdDgLine2d> made = OdDgLine2d::createObject();
  const OdResult res = made->takeTwinOf(*this, twin.toBytes());
  if (res != eOk)
    throw OdError(res);
  return OdDgElementPtr(made.get());
}

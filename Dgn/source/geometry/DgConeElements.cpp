// Cone elements: read from their record, drawn as a side mesh with end caps
// (or a disc, or a line for a cone of no radius), drawn per viewport as end
// circles and silhouette lines, and exploded into their end circles and
// four rule lines.
#include "elements/DgElement.h"
#include "geometry/DgFlatCell.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/DgArcGeometry.h"
#include "geometry/DgConeRecord.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "elements/DgOwnRecordElements.h"
#include "linkages/DgGeometryUtils.h"

using namespace OdDgArcGeometry;

namespace
{
ECone coneFields(const OdDgElement& e, bool* read = nullptr)
{
  ECone f;
  const bool ok = f.read(e);
  if (read)
    *read = ok;
  return f;
}

OdResult changeCone(OdDgElement& e, const std::function<void(ECone&)>& change)
{
  e.assertWriteEnabled();
  ECone f;
  if (!f.read(e))
    return eInvalidInput;
  change(f);
  return f.write(e);
}

// The points of circle k at angles i * 2 pi / n, i = 0..n.
void circlePoints(const OdGePoint3d& c, double r, const OdGeVector3d& b, const OdGeVector3d& cc, unsigned n,
                  std::vector<OdGePoint3d>& out)
{
  for (unsigned i = 0; i <= n; ++i)
  {
    const double t = i * (Od2PI / n);
    out.push_back(c + (b * std::cos(t) + cc * std::sin(t)) * r);
  }
}


// A cone whose end circles coincide: a disc (or its outline).
void drawConeDisc(const OdDgElement& cone, const ECone& f, OdGiWorldDraw& wd)
{
  OdGeVector3d a, b, c;
  f.drawFrame(a, b, c);
  const OdGeVector3d n = b.crossProduct(c).normal();
  const double r = std::fabs(f.radius1);
  const OdGiRegenType regen = wd.regenType();
  if (!f.isSolid() || regen == kOdGiForExtents)
  {
    wd.geometry().circle(f.center1, r, n);
    return;
  }
  const unsigned count =
      odDgConeSegments(r, scaledDeviation(wd, kOdGiMaxDevForCircle, f.center1, wd.geometry()), regen, false);
  std::vector<OdGePoint3d> pts;
  circlePoints(f.center1, r, b, c, count, pts);

  // A material that asks for a mapper lays its texture in the cone's own
  // frame. The disc is a cap, whose points the material maps itself only
  // where the projection covers a cap: the parametric one and the capped
  // cylinder; any other leaves the lent mapper to the drawing.
  OdGiSubEntityTraits& traits = wd.subEntityTraits();
  OdDgMapperScope mapperScope(traits);
  OdGeVector3d x, y, z;
  f.axes(x, y, z);
  bool mapped = odDgLendMaterialMapper(cone, wd, odDgModelToWorldScale(wd.geometry()),
                                       OdDgMaterialMapperPlacement{f.center1, f.center1, x, y, z}, mapperScope);
  if (mapped)
  {
    const OdGiMapper* lent = traits.mapper();
    mapped = lent && (lent->projection() == OdDgMapperProjection::kParametric ||
                      lent->projection() == OdDgMapperProjection::kDgnCappedCylinder);
  }
  if (regen == kOdGiForExplode)
  {
    wd.geometry().circle(f.center1, r, n);
    return;
  }
  const OdGiFillType saved = traits.fillType();
  const bool shaded = regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand;
  if (shaded)
    traits.setFillType(kOdGiFillAlways);
  std::vector<OdGePoint3d> coords;
  const bool mapping = count > 2 && mapped;
  const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
  if (mapping && odDgComputeMaterialMapper(&materialId, pts, regen, traits, mapperScope, true, true, coords))
  {
    std::vector<OdInt32> faces{static_cast<OdInt32>(pts.size())};
    for (std::size_t i = 0; i < pts.size(); ++i)
      faces.push_back(static_cast<OdInt32>(i));
    const std::vector<OdGeVector3d> normals(shaded ? pts.size() : 0, n);
    OdGiVertexData vertexData;
    vertexData.setMappingCoords(coords.data());
    if (shaded)
      vertexData.setNormals(normals.data());
    wd.geometry().shell(static_cast<OdInt32>(pts.size()), pts.data(), static_cast<OdInt32>(faces.size()),
                        faces.data(), nullptr, nullptr, &vertexData);
  }
  else
  {
    // The disc faces along its axis: the normal of its frame when the
    // texture could not be laid, else the axis itself (unit already).
    wd.geometry().polygon(static_cast<OdInt32>(pts.size()), pts.data(), mapping ? &n : &a);
  }
  // The fill the traits had comes back: what this cone set must not reach
  // the next drawable.
  if (shaded)
    traits.setFillType(saved);
}

// The normal of a side quadrilateral of the cone, its sign as its corners
// run: the plane through its first long edge and the first corner off it,
// both judged against the drawing's deviation.
OdGeVector3d quadNormal(const OdGePoint3d* q, double deviation)
{
  return computePointListNormal(std::vector<OdGePoint3d>(q, q + 4), true, deviation, deviation);
}
} // namespace

OdDgCone::OdDgCone()
{
  initNewRecord(23, 0, true);
  // Cones are 3D only: the display block says so.
  m_disp.setPropertyBit(11, true);
  m_threeD = true;
  giveNewRecord(*this, ECone().toBytes());
}

bool OdDgCone::hasFields() const
{
  bool read = false;
  coneFields(*this, &read);
  return read;
}

OdGePoint3d OdDgCone::getCenter1() const { return coneFields(*this).center1; }
OdGePoint3d OdDgCone::getCenter2() const { return coneFields(*this).center2; }
void OdDgCone::setCenter1(const OdGePoint3d& c) { changeCone(*this, [&c](ECone& f) { f.center1 = c; }); }
void OdDgCone::setCenter2(const OdGePoint3d& c) { changeCone(*this, [&c](ECone& f) { f.center2 = c; }); }
double OdDgCone::getRadius1() const { return coneFields(*this).radius1; }
double OdDgCone::getRadius2() const { return coneFields(*this).radius2; }
OdResult OdDgCone::setRadius1(double r) { return changeCone(*this, [r](ECone& f) { f.radius1 = r; }); }
OdResult OdDgCone::setRadius2(double r) { return changeCone(*this, [r](ECone& f) { f.radius2 = r; }); }
OdGeQuaternion OdDgCone::getRotation() const { return coneFields(*this).rotation; }
void OdDgCone::setRotation(const OdGeQuaternion& q) { changeCone(*this, [&q](ECone& f) { f.rotation = q; }); }
bool OdDgCone::isCapped() const { return coneFields(*this).isSolid(); }
void OdDgCone::setCapped(bool capped) { changeCone(*this, [capped](ECone& f) { f.setSolid(capped); }); }
OdUInt16 OdDgCone::getConeType() const { return coneFields(*this).getConeType(); }
void OdDgCone::setConeType(OdUInt16 type) { changeCone(*this, [type](ECone& f) { f.setConeType(type); }); }
void OdDgCone::setSurfaceFlag(bool on)
{
  assertWriteEnabled();
  setPropertyBit15(on);
}
void OdDgCone::getFurtherWords(OdUInt16 words[3]) const
{
  const ECone f = coneFields(*this);
  std::copy(f.words, f.words + 3, words);
}

OdResult OdDgCone::scaleBy(double factor)
{
  return scaleOwnFields(factor, [&] { return changeCone(*this, [factor](ECone& f) { f.scaleBy(factor); }); });
}

OdResult OdDgCone::transformRecord(const OdGeMatrix3d& xform)
{
  return changeCone(*this, [&xform](ECone& f) { f.transformBy(xform); });
}

namespace
{
const OdDgHostAppServices* hostOf(const OdDgElement& e)
{
  const OdDgDatabase* db = e.database();
  return db ? db->appServices() : nullptr;
}
} // namespace

OdUInt32 OdDgCone::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 flags = OdDgGraphicsElement::subSetAttributes(traits) | 0x40;
  // Drawn per viewport and regenerated on every draw.
  const OdDgHostAppServices* host = hostOf(*this);
  if (host && host->getConeRegenOnEveryDraw() && host->getConeViewDependentDraw())
    flags |= 0x100;
  return flags;
}

bool OdDgCone::subWorldDraw(OdGiWorldDraw* wd) const
{
  bool read = false;
  const ECone f = coneFields(*this, &read);
  if (!wd || !read)
    return true;
  const OdGiRegenType regen = wd->regenType();
  // The host wants the silhouette of each view: the viewport drawing.
  const OdDgHostAppServices* host = hostOf(*this);
  if (host && host->getConeViewDependentDraw() && regen == kOdGiStandardDisplay)
    return false;
  const bool shaded = regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand;
  OdGeVector3d a, b, c;
  f.drawFrame(a, b, c);
  const OdGePoint3d c1 = f.center1, c2 = f.center2;
  const double r1 = std::fabs(f.radius1), r2 = std::fabs(f.radius2), rmax = std::max(r1, r2);
  OdGiWorldGeometry& geom = wd->geometry();
  if (r1 <= kZero && r2 <= kZero)
  {
    const OdGePoint3d line[2] = {c1, c2};
    geom.polyline(2, line, nullptr, nullptr, -1);
    return true;
  }
  if (c1.isEqualTo(c2) && std::fabs(r1 - r2) <= kZero)
  {
    drawConeDisc(*this, f, *wd);
    return true;
  }
  const unsigned n = odDgConeSegments(rmax, scaledDeviation(*wd, kOdGiMaxDevForCircle, c1, geom), regen, true);
  std::vector<OdGePoint3d> pts;
  pts.reserve(2 * (n + 1));
  circlePoints(c1, r1, b, c, n, pts);
  circlePoints(c2, r2, b, c, n, pts);
  const OdInt32 columns = static_cast<OdInt32>(n + 1);

  // A material that asks for a mapper: the projection of the mapper it
  // lends decides. A parametric one wraps the side (own texture) and lies
  // on the caps, a planar one of the file wraps the side only, a capped
  // cylinder lies on the caps only; others are left to the drawing
  // pipeline.
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  OdDgMapperScope mapperScope(traits);
  bool ownTexture = false, capMapping = false;
  OdGeVector3d x, y, z;
  f.axes(x, y, z);
  if (odDgLendMaterialMapper(*this, *wd, odDgModelToWorldScale(geom, true), OdDgMaterialMapperPlacement{c1, c1, x, y, z},
                             mapperScope))
    if (const OdGiMapper* lent = traits.mapper())
    {
      const OdInt32 projection = lent->projection();
      ownTexture = projection == OdDgMapperProjection::kParametric || projection == OdDgMapperProjection::kDgnPlanar;
      capMapping =
          projection == OdDgMapperProjection::kParametric || projection == OdDgMapperProjection::kDgnCappedCylinder;
    }
  // The side as a shell whose texture wraps once around: u along the
  // circumference, v down the height.
  auto drawTexturedSide = [&](const std::vector<OdGeVector3d>* normals) {
    const double height = (c2 - c1).length();
    const OdGiMapper* m = traits.mapper();
    double us = 1.0, vs = 1.0;
    if (m && m->autoTransform() == 2)
    {
      us = Od2PI * rmax;
      vs = height;
    }
    else if (m)
    {
      const OdGeMatrix3d& t = m->transform();
      double s = 0.0;
      for (unsigned col = 0; col < 3; ++col)
        s = std::max(s, std::sqrt(t(0, col) * t(0, col) + t(1, col) * t(1, col) + t(2, col) * t(2, col)));
      us = vs = s;
    }
    if (std::fabs(us) <= 1e-10)
      us = 1.0;
    if (std::fabs(vs) <= 1e-10)
      vs = 1.0;
    std::vector<OdGePoint3d> coords(pts.size());
    for (unsigned i = 0; i <= n; ++i)
    {
      const double u = i * (Od2PI / n) * rmax / us;
      coords[i].set(u, 0.0, 0.0);
      coords[n + 1 + i].set(u, -height / vs, 0.0);
    }
    std::vector<OdInt32> faces;
    for (unsigned i = 0; i < n; ++i)
      faces.insert(faces.end(), {4, OdInt32(i), OdInt32(i + 1), OdInt32(n + 2 + i), OdInt32(n + 1 + i)});
    OdGiVertexData vertexData;
    vertexData.setMappingCoords(coords.data());
    if (normals)
      vertexData.setNormals(normals->data());
    geom.shell(static_cast<OdInt32>(pts.size()), pts.data(), static_cast<OdInt32>(faces.size()), faces.data(), nullptr,
               nullptr, &vertexData);
  };

  OdGeVector3d d = c2 - c1;
  const bool plainSide = !shaded || d.isZeroLength() || d.normal().isPerpendicularTo(a);
  bool sideNormals = false;
  if (plainSide)
  {
    if (ownTexture)
      drawTexturedSide(nullptr);
    else
      geom.mesh(2, columns, pts.data());
  }
  else
  {
    const OdGeVector3d dn = d.normal();
    std::vector<OdGeVector3d> normals(pts.size());
    for (unsigned i = 0; i <= n; ++i)
    {
      OdGeVector3d e = pts[n + 1 + i] - pts[i];
      e = e.isZeroLength() ? dn : e.normal();
      OdGeVector3d p = pts[i] - c1;
      if (p.isZeroLength())
        p = pts[n + 1 + i] - c2;
      if (p.isZeroLength())
        p = e.perpVector();
      p.normalize();
      OdGeVector3d t = p.crossProduct(e);
      if (!t.isZeroLength())
        t.normalize();
      normals[i] = normals[n + 1 + i] = e.crossProduct(t);
    }
    sideNormals = true;
    if (ownTexture)
      drawTexturedSide(&normals);
    else
    {
      OdGiVertexData vertexData;
      vertexData.setNormals(normals.data());
      geom.mesh(2, columns, pts.data(), nullptr, nullptr, &vertexData);
    }
  }

  if (coneFields(*this).isSolid())
  {
    const OdGiFillType saved = traits.fillType();
    if (shaded)
      traits.setFillType(kOdGiFillAlways);
    // The axis turned to run from centre 1 toward centre 2 (as it is when
    // the centres coincide and no way along it is given).
    const OdGeVector3d n1 = !d.isZeroLength() && a.angleTo(d) > OdHalfPI ? -a : a;
    if (capMapping && n > 2)
    {
      // Each cap a textured shell where the material gives coordinates;
      // circle 1 faces along the axis into the cone, circle 2 against it.
      const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
      for (int cap = 0; cap < 2; ++cap)
      {
        const OdGePoint3d* capPoints = pts.data() + (cap == 0 ? 0 : n + 1);
        const std::vector<OdGePoint3d> capList(capPoints, capPoints + columns);
        std::vector<OdGePoint3d> coords;
        // A mapper fitted to one cap lasts for that cap: the next starts
        // from the cone's own again.
        OdDgMapperScope capScope(traits);
        if (odDgComputeMaterialMapper(&materialId, capList, regen, traits, capScope, true, true, coords))
        {
          std::vector<OdInt32> faces{columns};
          for (OdInt32 i = 0; i < columns; ++i)
            faces.push_back(i);
          const std::vector<OdGeVector3d> capNormals(sideNormals ? n + 1 : 0, cap == 0 ? n1 : -n1);
          OdGiVertexData vertexData;
          vertexData.setMappingCoords(coords.data());
          if (sideNormals)
            vertexData.setNormals(capNormals.data());
          geom.shell(columns, capPoints, static_cast<OdInt32>(faces.size()), faces.data(), nullptr, nullptr,
                     &vertexData);
        }
        else if (cap == 0)
          geom.polygon(columns, capPoints, &n1);
        else
        {
          std::vector<OdGePoint3d> back(capPoints, capPoints + columns);
          std::reverse(back.begin(), back.end());
          const OdGeVector3d n2 = -n1;
          geom.polygon(columns, back.data(), &n2);
        }
      }
    }
    else
    {
      // Circle 2 in its order, circle 1 the other way round: both caps
      // face out of the cone.
      geom.polygon(columns, pts.data() + n + 1, &n1);
      std::vector<OdGePoint3d> back(pts.begin(), pts.begin() + columns);
      std::reverse(back.begin(), back.end());
      const OdGeVector3d outOfCircle1 = -n1;
      geom.polygon(columns, back.data(), &outOfCircle1);
    }
    if (shaded)
      traits.setFillType(saved);
  }
  return true;
}

void OdDgCone::subViewportDraw(OdGiViewportDraw* vd) const
{
  bool read = false;
  const ECone f = coneFields(*this, &read);
  if (!vd || !read)
    return;
  OdGeVector3d a, b, c;
  f.drawFrame(a, b, c);
  const OdGeVector3d n = b.crossProduct(c).normal();
  const OdGePoint3d c1 = f.center1, c2 = f.center2;
  const double r1 = std::fabs(f.radius1), r2 = std::fabs(f.radius2);
  OdGiViewportGeometry& geom = vd->geometry();
  if (r1 <= kZero && r2 <= kZero)
  {
    const OdGePoint3d line[2] = {c1, c2};
    geom.polyline(2, line);
    return;
  }
  geom.circle(c1, r1, n);
  geom.circle(c2, r2, n);
  if (vd->regenType() == kOdGiForExtents || c1.isEqualTo(c2))
    return;
  OdGeVector3d v = vd->viewport().viewDir();
  OdGeVector3d nw = n;
  nw.transformBy(geom.getModelToWorldTransform());
  if (nw.length() <= kZero || v.isZeroLength())
    return;
  nw.normalize();
  if (std::fabs(r1 - r2) > kZero)
  {
    const double deviation = scaledDeviation(*vd, kOdGiMaxDevForCircle, c1, geom);
    const unsigned count = odDgConeSegments(std::max(r1, r2), deviation, vd->regenType(), true);
    std::vector<OdGePoint3d> q, t;
    circlePoints(c1, r1, b, c, count, q);
    circlePoints(c2, r2, b, c, count, t);
    auto angleAt = [&](unsigned i, unsigned j) {
      const OdGePoint3d quad[4] = {t[i], q[i], q[j], t[j]};
      const OdGeVector3d qn = quadNormal(quad, deviation);
      return qn.isZeroLength() ? OdHalfPI : v.angleTo(qn);
    };
    double a0 = angleAt(count - 1, 0);
    unsigned found[2];
    unsigned nFound = 0;
    for (unsigned i = 0; i < count && nFound < 2; ++i)
    {
      const double ai = angleAt(i, i + 1);
      if ((a0 < OdHalfPI && OdHalfPI <= ai) || (ai < OdHalfPI && OdHalfPI <= a0))
        found[nFound++] = i;
      a0 = ai;
    }
    if (nFound == 2)
      for (unsigned k : found)
      {
        const OdGePoint3d line[2] = {q[k], t[k]};
        geom.polyline(2, line);
      }
    return;
  }
  if (nw.isParallelTo(v))
    v = v.perpVector();
  OdGeVector3d s = nw.crossProduct(v);
  s.transformBy(geom.getWorldToModelTransform());
  if (s.isZeroLength())
    return;
  s.normalize();
  const OdGePoint3d side1[2] = {c1 + s * r1, c2 + s * r2};
  const OdGePoint3d side2[2] = {c1 - s * r1, c2 - s * r2};
  geom.polyline(2, side1);
  geom.polyline(2, side2);
}


void OdDgCone::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  bool read = false;
  const ECone f = coneFields(*this, &read);
  if (!read)
    return;
  OdRxClass* arcClass = OdDgArc3d::desc();
  if (!arcClass)
    throw OdError(eNotInitializedYet);
  auto symbology = [this](OdDgElement& e) {
    e.setColorIndex(getColorIndex());
    e.setElementClass(getElementClass());
    e.setLevelEntryId(getLevelEntryId());
    e.setLineStyleEntryId(0);
    e.setLineWeight(0);
  };
  for (int k = 0; k < 2; ++k)
  {
    OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::cast(arcClass->create().get());
    if (arc.isNull())
      throw OdError(eNotThatKindOfClass);
    const double r = k == 0 ? f.radius1 : f.radius2;
    arc->setOrigin(k == 0 ? f.center1 : f.center2);
    arc->setPrimaryAxis(r);
    arc->setSecondaryAxis(r);
    arc->setStartAngle(0.0);
    arc->setSweepAngle(Od2PI);
    arc->setRotation(f.rotation);
    symbology(*arc);
    pieces.push_back(OdRxObjectPtr(arc.get()));
  }
  OdGeVector3d a, b, c;
  f.drawFrame(a, b, c);
  const OdGeVector3d d0 = b;
  for (int j = 0; j < 4; ++j)
  {
    OdGeVector3d d = d0;
    d.rotateBy(j * OdHalfPI, a);
    OdDgElementPtr line = makeLine(true, f.center1 + d * f.radius1, f.center2 + d * f.radius2);
    symbology(*line);
    pieces.push_back(OdRxObjectPtr(line.get()));
  }
}

OdDgElementPtr odDgConvertConeTo2d(const OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  const OdDgCone* cone = dynamic_cast<const OdDgCone*>(element);
  if (!cone)
    throw OdError(eWrongObjectType);
  OdDgDatabase* db = odDgFlatCellDatabase(*cone);
  // The pieces are made before the cell joins the database, so that a cone
  // that cannot be exploded or converted leaves the database as it was.
  OdDgObjectArray pieces;
  std::vector<OdDgElementPtr> flat;
  if (cone->explode(pieces) == eOk)
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
      if (i == 3 || i == 5)
        continue;
      const OdDgElement* piece = dynamic_cast<const OdDgElement*>(pieces[i].get());
      if (!piece)
        throw OdError(eNotThatKindOfClass);
      OdDgElementPtr two;
      if (const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(piece))
        two = arc->convertTo2d();
      else if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(piece))
        two = line->convertTo2d();
      if (two.isNull())
        throw OdError(eNotThatKindOfClass);
      flat.push_back(two);
    }
  OdGeExtents3d ext;
  if (cone->getGeomExtents(ext) != eOk || !ext.isValidExtents())
  {
    // A cone without a stored range: the box of its end circles and rule
    // lines, which measure themselves.
    ext = OdGeExtents3d();
    for (const OdRxObjectPtr& o : pieces)
    {
      OdGeExtents3d box;
      const OdDgElement* piece = dynamic_cast<const OdDgElement*>(o.get());
      if (piece && piece->getGeomExtents(box) == eOk && box.isValidExtents())
        ext.addExt(box);
    }
  }
  return odDgMakeFlatCell(*cone, db, flat, ext);
}

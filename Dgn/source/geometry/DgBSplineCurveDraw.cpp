// How B-spline curves draw: the curve itself (filled when closed in shaded
// views), a planar 3D curve with thickness as an extruded polyline, the
// control polygon on request, and the extents of the sampled curve.
#include <cmath>

#include "geometry/DgBSplineCurveRecord.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdError.h"
#include "OdGePlane.h"
#include "geometry/DgBSplineCurveElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgClosedGradient.h"
#include "levels/DgElementDrawSymbology.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "elements/DgOwnRecordElements.h"

namespace
{
constexpr OdUInt32 kExtrudeFlag = 0x400000;

// The drawing's curve deviation at the point, in the curve's own units: a
// model transform that scales the curve down asks for a finer stroke.
double drawDeviation(const OdGiWorldDraw* wd, const OdGePoint3d& at, const OdDgBSplineCurveImpl& impl)
{
  const double d = computeScaledDeviation(wd, kOdGiMaxDevForCurve, at);
  // Drawings that give no deviation still get a bounded stroke.
  return d > 0.0 && std::isfinite(d) ? d : impl.fallbackDeviation();
}

void addDrawFlags(OdGiSubEntityTraits& traits, OdUInt32 flags) { traits.setDrawFlags(traits.drawFlags() | flags); }

// The normal of a thick curve's extrusion: from the plane of its points,
// or perpendicular to their line; false when they span no plane.
bool extrusionNormal(const OdGePoint3dArray& pts, OdGeVector3d& normal)
{
  const OdGeTol tol = OdGeGlobals::tolerance;
  const OdGePoint3d p0 = pts[0];
  bool haveP1 = false, havePlane = false;
  OdGePoint3d p1;
  OdGePlane plane;
  for (unsigned i = 1; i < pts.size(); ++i)
  {
    const OdGePoint3d& pi = pts[i];
    if (!haveP1)
    {
      if (pi.distanceTo(p0) > 1e-10)
      {
        p1 = pi;
        haveP1 = true;
      }
      continue;
    }
    if (!havePlane)
    {
      const OdGeVector3d d = (p1 - p0);
      const OdGeVector3d off = (pi - p0) - d * ((pi - p0).dotProduct(d) / d.lengthSqrd());
      if (off.length() <= tol.equalPoint())
        continue;
      OdGeVector3d n = (pi - p1).crossProduct(p0 - p1);
      if (n.length() > 1e-10)
        n.normalize();
      else
        n = OdGeVector3d::kZAxis;
      plane.set(p0, n);
      havePlane = true;
      continue;
    }
    if (!plane.isOn(pi, tol))
      return false;
  }
  if (!haveP1)
    return false;
  if (!havePlane)
  {
    OdGeVector3d d = (p1 - p0).normalize();
    OdGeVector3d r = OdGeVector3d::kZAxis;
    if (d.isParallelTo(OdGeVector3d::kZAxis))
      r = OdGeVector3d::kXAxis;
    else if (d.z < 0)
      d = -d;
    const OdGeVector3d axis = d.crossProduct(r);
    normal = d;
    normal.rotateBy(1.5707963267948966, axis);
    return true;
  }
  normal = plane.normal();
  if (normal.z < 0)
    normal = -normal;
  return true;
}

template <class Element> bool drawCurve(const Element& e, OdDgBSplineCurveImpl& impl, OdGiWorldDraw* wd)
{
  const OdGeNurbCurve3d* curve = impl.getNurbsCache();
  if (!curve || !wd)
    return true;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  OdGiGeometry& geom = wd->rawGeometry();
  const OdGiRegenType regen = wd->regenType();
  const bool closed = impl.isClosed();
  // A gradient that fills the curve stands for the curve.
  bool gradientOutline = false;
  if (closed && odDgDrawClosedGradient(e, wd, gradientOutline))
    return e.OdDgElement::subWorldDraw(wd);
  // The fill colour shows where the drawing shows fills; shaded and
  // rendered views fill closed curves always.
  const bool filled = closed && odDgIsClosedAreaFilled(wd);
  const OdGiFillType savedFill = traits.fillType();
  if (filled)
    traits.setFillType(kOdGiFillAlways);
  const bool curveDisplay = impl.getFlag5();
  try
  {
    const OdGeInterval iv = curve->interval();
    const bool thick = e.is3d() && std::fabs(e.getThickness()) > 1e-10;
    if (thick)
    {
      const OdGePoint3d start = curve->evalPoint(iv.lowerBound());
      OdGePoint3dArray pts;
      OdGeDoubleArray params;
      curve->getSamplePoints(iv.lowerBound(), iv.upperBound(), drawDeviation(wd, start, impl), pts, params);
      OdGeVector3d normal;
      if (pts.size() >= 2 && extrusionNormal(pts, normal) && curveDisplay)
      {
        addDrawFlags(traits, kExtrudeFlag);
        geom.polyline(OdInt32(pts.size()), pts.getPtr(), &normal, nullptr, -1);
      }
    }
    else if (curveDisplay && !closed)
      geom.nurbs(*curve);
    else if (curveDisplay)
    {
      OdGePoint3dArray pts;
      std::vector<OdInt32> faces;
      bool haveShell = false;
      if (filled && impl.isPlanarCached())
      {
        OdGePoint3dArray poles = impl.getPoles();
        const double dev = poles.isEmpty() ? 1e-6 : drawDeviation(wd, poles[0], impl);
        haveShell = impl.getFillShell(pts, faces, dev) && !faces.empty();
      }
      if (!haveShell)
      {
        OdGeDoubleArray params;
        const OdGePoint3d start = curve->evalPoint(iv.lowerBound());
        curve->getSamplePoints(iv.lowerBound(), iv.upperBound(), drawDeviation(wd, start, impl), pts, params);
        faces.clear();
        faces.push_back(OdInt32(pts.size()));
        for (unsigned i = 0; i < pts.size(); ++i)
          faces.push_back(OdInt32(i));
        if (!e.is3d())
          addDrawFlags(traits, kExtrudeFlag);
      }
      // A material that asks for a mapper textures the area: the shell
      // carries its coordinates.
      // Its mapper is laid in the area's own plane from the first point.
      std::vector<OdGePoint3d> coords;
      OdDgMapperScope mapperScope(traits);
      if (!pts.isEmpty() && traits.material() && regen != kOdGiStandardDisplay)
      {
        const std::vector<OdGePoint3d> face(pts.begin(), pts.end());
        const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
        if (odDgLendMaterialMapper(e, *wd, odDgModelToWorldScale(geom), odDgFacePlacement(face, face.front()),
                                   mapperScope) &&
            face.size() >= 2 &&
            !odDgComputeMaterialMapper(&materialId, face, regen, traits, mapperScope, false, true, coords))
          coords.clear();
      }
      OdGiVertexData vertexData;
      vertexData.setMappingCoords(coords.empty() ? nullptr : coords.data());
      if (!haveShell && !e.is3d() && coords.empty())
      {
        // A 2D curve without texture is a plain area.
        if (pts.size() >= 2)
          geom.polygon(OdInt32(pts.size()), pts.getPtr());
      }
      else if (!pts.isEmpty())
        geom.shell(OdInt32(pts.size()), pts.getPtr(), OdInt32(faces.size()), faces.data(), nullptr, nullptr,
                   coords.empty() ? nullptr : &vertexData);
    }
  }
  catch (const OdError&)
  {
    // The curve's own part ends; fill and control polygon are still done.
  }
  if (filled)
    traits.setFillType(savedFill);

  if (impl.getFlag6() && !impl.isInterpolationCurve())
  {
    const OdGePoint3dArray poles = impl.getPoles();
    const int savedWeight = traits.lineWeight();
    // The poles show as big dots: weight 50 where weights are drawing line
    // weights (print contexts and other drawings), DGN weight 5 in a DGN
    // screen context.
    if (OdGiContext* context = wd->context())
    {
      const OdGiContextForDgDatabase* dg = OdGiContextForDgDatabase::fromContext(context);
      traits.setLineWeight(dg && !dg->isKindOf(OdGiContextForDgDatabaseToPlotStyleSupport::desc()) ? 5 : 50);
    }
    for (const OdGePoint3d& p : poles)
      geom.polyline(1, &p, nullptr, nullptr, -1);
    traits.setLineWeight(savedWeight);
    OdDbStub* savedType = traits.lineType();
    if (OdDgDatabase* db = e.database())
    {
      OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable();
      if (!table.isNull())
      {
        const OdDgElementId style = table->getAt(2u);
        if (!style.isNull())
          traits.setLineType(reinterpret_cast<OdDbStub*>(style.stub()));
      }
    }
    addDrawFlags(traits, kExtrudeFlag);
    if (!poles.isEmpty())
      geom.polyline(OdInt32(poles.size()), poles.getPtr(), nullptr, nullptr, -1);
    traits.setLineType(savedType);
  }
  return e.OdDgElement::subWorldDraw(wd);
}

// The box of the curve sampled 15 times between distinct knots.
OdResult curveExtents(const OdDgBSplineCurveImpl& impl, OdGeExtents3d& extents, bool twoD)
{
  const OdGeNurbCurve3d* curve = impl.getNurbsCache();
  if (!curve)
    return twoD ? eDegenerateGeometry : eOk;
  const OdGeKnotVector& knots = curve->knots();
  if (knots.isEmpty())
    return eOk;
  std::vector<double> params{knots[0]};
  for (int i = 0; i < knots.length(); ++i)
  {
    const double last = params.back(), k = knots[i];
    if (std::fabs(k - last) > 1e-7)
    {
      for (int s = 1; s <= 15; ++s)
        params.push_back(last + s * (k - last) / 15.0);
      params.push_back(k);
    }
  }
  for (double u : params)
    extents.addPoint(curve->evalPoint(u));
  return eOk;
}
} // namespace

#define DG_BSPLINE_DRAW(Class, TwoD)                                                                          \
  OdUInt32 Class::subSetAttributes(OdGiSubEntityTraits* traits) const                                         \
  {                                                                                                           \
    const OdUInt32 flags = OdDgGraphicsElement::subSetAttributes(traits);                                     \
    return isClosed() ? (flags | 0x40) : flags;                                                               \
  }                                                                                                           \
  bool Class::subWorldDraw(OdGiWorldDraw* wd) const { return drawCurve(*this, impl(), wd); }                  \
  OdResult Class::subGetGeomExtents(OdGeExtents3d& extents) const { return curveExtents(impl(), extents, TwoD); }

DG_BSPLINE_DRAW(OdDgBSplineCurve2d, true)
DG_BSPLINE_DRAW(OdDgBSplineCurve3d, false)

// Grouped-hole cells drawn as one area with holes: the members' outlines
// become loops, the loops one shell (outer area less the holes), cached
// per drawing deviation, then the members' outlines are drawn on top when
// the shell alone does not show them.
#include "elements/DgElement.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "cells/DgClippedShell.h"
#include "database/DgDatabase.h"
#include "linkages/DgGeometryUtils.h"
#include "elements/DgPoolLock.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgArcGeometry.h"
#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdGeInterval.h"
#include "cells/DgAssocRegionElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgElementDrawSymbology.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "elements/DgOwnRecordElements.h"
#include <algorithm>

namespace
{
constexpr double kCoplanarAngle = 0.15707963267948966; // pi / 20
constexpr double kPi = 3.141592653589793;
constexpr OdUInt32 kFillColourFlag = 0x8000;

// The shell a cell was last drawn with. Kept on the cell as a transient reactor
// of its own, so that it lives and goes with the cell; a change of the
// cell's own graphics (a transformation) drops the shell.
class GroupedHoleShell : public OdDgElementReactor
{
public:
  double deviation = -1.0;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faces;
  void modifiedGraphics(const OdDgElement*) override { deviation = -1.0; }
};

GroupedHoleShell* findShell(const OdDgElement& cell)
{
  for (const OdDgElementReactorPtr& r : cell.getReactors())
    if (auto* s = dynamic_cast<GroupedHoleShell*>(r.get()))
      return s;
  return nullptr;
}

GroupedHoleShell& shellOf(const OdDgElement& cell)
{
  if (GroupedHoleShell* s = findShell(cell))
    return *s;
  OdSmartPtr<GroupedHoleShell> s = OdRxObjectImpl<GroupedHoleShell>::createObject();
  // The cache is no content of the cell: drawing may keep it.
  const_cast<OdDgElement&>(cell).addReactor(s.get());
  return *s;
}

// The drawing's deviation taken into the cell's own coordinates: a cell
// drawn under a scale (a shared cell instance, a reference) is stroked for
// the size it is seen at.
double drawDeviation(OdGiWorldDraw* wd, const OdGePoint3d& at)
{
  const double d = wd ? computeScaledDeviation(wd, kOdGiMaxDevForCurve, at) : 0.0;
  return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

OdGeVector3d pointsNormal(const std::vector<OdGePoint3d>& points)
{
  return computePointListNormal(points, false, 1e-5, 0.01);
}

OdGeVector3d vectorOf(const OdGeVector2d& v) { return OdGeVector3d(v.x, v.y, 0.0); }
OdGeVector3d vectorOf(const OdGeVector3d& v) { return v; }

template <class Element>
bool verticesDirection(const Element& e, OdGeVector3d& out)
{
  for (OdUInt32 i = 1; i < e.getVerticesCount(); ++i)
  {
    const OdGeVector3d d = vectorOf(e.getVertexAt(i) - e.getVertexAt(i - 1));
    if (d.length() > 1e-10)
    {
      out = d.normal();
      return true;
    }
  }
  return false;
}

// The tangent of the curve at its start, from its geometry-library form.
template <class CurveElement, class GeCurve>
bool startTangent(const CurveElement& e, OdGeVector3d& out)
{
  GeCurve* curve = nullptr;
  if (e.getOdGeCurve(curve) != eOk || !curve)
    return false;
  std::unique_ptr<GeCurve> held(curve);
  OdGeInterval range;
  curve->getInterval(range);
  typename std::conditional<std::is_same<GeCurve, OdGeCurve2d>::value, OdGeVector2dArray, OdGeVector3dArray>::type
      derivs;
  curve->evalPoint(range.lowerBound(), 1, derivs);
  if (derivs.empty())
    return false;
  const OdGeVector3d d = vectorOf(derivs[0]);
  if (!(d.length() > 1e-10))
    return false;
  out = d.normal();
  return true;
}

bool firstSegmentDirection(const OdDgElement* member, OdGeVector3d& out, int depth)
{
  if (!member)
    return false;
  if (auto* s = dynamic_cast<const OdDgShape2d*>(member))
    return verticesDirection(*s, out);
  if (auto* s = dynamic_cast<const OdDgShape3d*>(member))
    return verticesDirection(*s, out);
  if (auto* l = dynamic_cast<const OdDgLineString2d*>(member))
    return verticesDirection(*l, out);
  if (auto* l = dynamic_cast<const OdDgLineString3d*>(member))
    return verticesDirection(*l, out);
  if (auto* l = dynamic_cast<const OdDgLine2d*>(member))
    return verticesDirection(*l, out);
  if (auto* l = dynamic_cast<const OdDgLine3d*>(member))
    return verticesDirection(*l, out);
  auto turned2d = [&out](double angle) {
    out = OdGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    return true;
  };
  auto turned3d = [&out](const OdGeQuaternion& q) {
    OdGeVector3d x, y, z;
    OdDgArcGeometry::quaternionRows(q, x, y, z);
    if (!(x.length() > 1e-10))
      return false;
    out = x.normal();
    return true;
  };
  if (auto* a = dynamic_cast<const OdDgArc2d*>(member))
    return turned2d(a->getRotationAngle());
  if (auto* a = dynamic_cast<const OdDgEllipse2d*>(member))
    return turned2d(a->getRotationAngle());
  if (auto* a = dynamic_cast<const OdDgArc3d*>(member))
    return turned3d(a->getRotation());
  if (auto* a = dynamic_cast<const OdDgEllipse3d*>(member))
    return turned3d(a->getRotation());
  if (member->isKindOf(OdDgCurve2d::desc()) || member->isKindOf(OdDgBSplineCurve2d::desc()))
    return startTangent<OdDgCurveElement2d, OdGeCurve2d>(static_cast<const OdDgCurveElement2d&>(*member), out);
  if (member->isKindOf(OdDgCurve3d::desc()) || member->isKindOf(OdDgBSplineCurve3d::desc()))
    return startTangent<OdDgCurveElement3d, OdGeCurve3d>(static_cast<const OdDgCurveElement3d&>(*member), out);
  // A chain holding itself is refused when built; the depth guards a file
  // that nests one anyway.
  if (auto* chain = dynamic_cast<const OdDgComplexCurve*>(member))
  {
    if (depth > 64)
      return false;
    for (const OdDgElementPtr& m : chain->getMembers(true))
      if (firstSegmentDirection(m.get(), out, depth + 1))
        return true;
  }
  return false;
}

// Restores the traits' fill type on every way out.
class FillTypeScope
{
public:
  FillTypeScope(OdGiSubEntityTraits& t, bool set) : m_traits(t), m_old(t.fillType()), m_set(set)
  {
    if (m_set)
      m_traits.setFillType(kOdGiFillAlways);
  }
  ~FillTypeScope()
  {
    if (m_set)
      m_traits.setFillType(m_old);
  }
  FillTypeScope(const FillTypeScope&) = delete;
  FillTypeScope& operator=(const FillTypeScope&) = delete;

private:
  OdGiSubEntityTraits& m_traits;
  OdGiFillType m_old;
  bool m_set;
};
} // namespace

bool odDgComplexShapeNormal(const OdDgElement* element, OdGiWorldDraw* wd, std::vector<OdGePoint3d>& points,
                            OdGeVector3d& normal)
{
  normal = OdGeVector3d::kZAxis;
  points.clear();
  if (!element || !element->isKindOf(OdDgComplexShape::desc()))
    return false;
  OdGePoint3d start;
  if (!odDgGetElementStartPoint(element, start))
    return false;
  if (!odDgStrokeCurveElement(element, drawDeviation(wd, start), points))
    return false;
  normal = pointsNormal(points);
  return true;
}

bool odDgGetGroupedHoleLoop(const OdDgElement* member, OdGiWorldDraw* wd, std::vector<OdGePoint3d>& loop,
                            OdGeVector3d& normal, OdGeVector3d* direction)
{
  loop.clear();
  normal = OdGeVector3d::kZAxis;
  if (!member)
    return false;
  bool ok = false;
  if (const OdDgShape2d* s2 = dynamic_cast<const OdDgShape2d*>(member))
  {
    for (OdUInt32 i = 0; i < s2->getVerticesCount(); ++i)
      loop.emplace_back(s2->getVertexAt(i).x, s2->getVertexAt(i).y, 0.0);
    ok = true;
  }
  else if (const OdDgShape3d* s3 = dynamic_cast<const OdDgShape3d*>(member))
  {
    for (OdUInt32 i = 0; i < s3->getVerticesCount(); ++i)
      loop.push_back(s3->getVertexAt(i));
    normal = pointsNormal(loop);
    ok = true;
  }
  else if (member->isKindOf(OdDgComplexShape::desc()))
    ok = odDgComplexShapeNormal(member, wd, loop, normal);
  else if (member->isKindOf(OdDgEllipse2d::desc()) || member->isKindOf(OdDgEllipse3d::desc()) ||
           member->isKindOf(OdDgBSplineCurve2d::desc()) || member->isKindOf(OdDgBSplineCurve3d::desc()))
  {
    OdGePoint3d at;
    odDgGetElementStartPoint(member, at);
    ok = odDgStrokeCurveElement(member, drawDeviation(wd, at), loop);
    if (ok && member->isKindOf(OdDgEllipse3d::desc()))
    {
      OdGeVector3d n;
      if (static_cast<const OdDgEllipse3d*>(member)->getNormal(n) && n.length() > 1e-10)
        normal = n.normal();
    }
    else if (ok && member->isKindOf(OdDgBSplineCurve3d::desc()))
      normal = pointsNormal(loop);
  }
  if (ok && direction)
    *direction = odDgGetFirstSegmentDirection(member);
  return ok;
}

OdGeVector3d odDgGetFirstSegmentDirection(const OdDgElement* member)
{
  OdGeVector3d d;
  return firstSegmentDirection(member, d, 0) ? d : OdGeVector3d::kXAxis;
}

void odDgDropGroupedHoleShell(OdDgElement& cell)
{
  OdDgElementPoolLock lock(cell.elementId(), cell.database());
  if (GroupedHoleShell* s = findShell(cell))
  {
    s->deviation = -1.0;
    s->points.clear();
    s->faces.clear();
  }
}

bool odDgGroupedHoleDrawRefused(const OdDgElement& cell)
{
  const OdDgCellHeaderElement* header = dynamic_cast<const OdDgCellHeaderElement*>(&cell);
  return header && header->getPropertyBit15() && !header->isGroupedHole();
}

bool odDgDrawGroupedHoleCell(const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd, bool drawOption)
{
  if (!wd)
    return true;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const OdGiRegenType regen = wd->regenType();
  const bool fillColour = (traits.drawFlags() & kFillColourFlag) != 0;
  const bool hasLinkage = !cell.linkages().empty();
  const OdDgElementId cellId = cell.elementId();
  const bool resident = !cellId.isNull() && cellId.getHandle() != 0 && cellId.database();
  const bool cOrD = drawOption || resident;

  bool shellWanted = false;
  bool setFill = cOrD;
  if (regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand)
    shellWanted = cOrD;
  else if (!odDgIsFillVisible(static_cast<const OdGiCommonDraw*>(wd), regen))
  {
    // Where the drawing hides fills the area still shows as a shell, in
    // whatever fill the traits had.
    shellWanted = cOrD;
    setFill = false;
  }
  else
  {
    if (!fillColour && !hasLinkage)
      return false;
    shellWanted = fillColour && cOrD;
  }
  FillTypeScope fillScope(traits, setFill);
  if (fillColour)
    traits.setTrueColor(traits.secondaryTrueColor());

  // One loop per live member, in member order.
  std::vector<OdDgElementPtr> members;
  std::vector<std::vector<OdGePoint3d>> loops;
  OdGeVector3d firstDirection = OdGeVector3d::kXAxis;
  OdGeVector3d reference;
  bool haveReference = false;
  for (const OdDgElementId& id : cell.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr m = id.openObject();
    if (m.isNull())
      continue;
    std::vector<OdGePoint3d> loop;
    OdGeVector3d normal;
    // A member that gives no loop bounds no area: the cell draws its
    // members instead of an area that would show nothing.
    bool usable = odDgGetGroupedHoleLoop(m.get(), wd, loop, normal, members.empty() ? &firstDirection : nullptr) &&
                  loop.size() >= 3;
    if (usable)
    {
      if (!haveReference)
      {
        reference = normal;
        haveReference = true;
      }
      else
      {
        // A hole facing the other way still lies in the plane.
        const double angle = reference.angleTo(normal);
        usable = angle <= kCoplanarAngle || std::fabs(angle - kPi) <= kCoplanarAngle;
      }
    }
    if (!usable)
    {
      // From now on the cell is an ordinary cell: its drawing, traits and
      // kind tests no longer take it for one area.
      OdDgElementPoolLock lock(cellId, cell.database());
      cell.refuseGroupedHole();
      return false;
    }
    members.push_back(m);
    loops.push_back(loop);
  }
  if (members.empty())
    return true;

  if (shellWanted)
  {
    const OdGePoint3d at = loops.front().empty() ? OdGePoint3d() : loops.front().front();
    const double deviation = drawDeviation(wd, at);
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faces;
    {
      OdDgElementPoolLock lock(cellId, cell.database());
      GroupedHoleShell& cache = shellOf(cell);
      if (cache.deviation >= 0.0 && std::fabs(cache.deviation - deviation) <= 1e-10)
      {
        points = cache.points;
        faces = cache.faces;
      }
      else
      {
        OdStaticRxObject<OdGiCreateClippedShellContours> collector;
        if (!odDgDrawWithComplexClipBoundary(collector, loops, reference, deviation, points, faces))
        {
          // The loops as they are: the first outer, the others holes.
          points.clear();
          faces.clear();
          for (std::size_t i = 0; i < loops.size(); ++i)
          {
            const OdInt32 n = static_cast<OdInt32>(loops[i].size());
            faces.push_back(i == 0 ? n : -n);
            for (const OdGePoint3d& p : loops[i])
            {
              faces.push_back(static_cast<OdInt32>(points.size()));
              points.push_back(p);
            }
          }
        }
        cache.deviation = deviation;
        cache.points = points;
        cache.faces = faces;
      }
    }
    // A material that asks for a mapper textures the area instead of the
    // fill colour: its mapper is laid from the first loop's first point
    // along the world axes.
    OdDgMapperScope mapperScope(traits);
    std::vector<OdGePoint3d> coords;
    const OdGePoint3d origin = loops.front().empty() ? OdGePoint3d() : loops.front().front();
    if (odDgLendMaterialMapper(cell, *wd, odDgModelToWorldScale(wd->geometry()),
                               OdDgMaterialMapperPlacement{origin, origin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                                           OdGeVector3d::kZAxis},
                               mapperScope))
    {
      traits.setDrawFlags(traits.drawFlags() & ~kFillColourFlag);
      const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
      // The shell's vertices need not start where the outline does: the
      // texture is laid from the first loop's start along its first member.
      const std::vector<OdGePoint3d>& outline = loops.front();
      if (outline.size() > 2)
      {
        const OdDgMaterialMapperFrame frame{outline[0], firstDirection * outline[0].distanceTo(outline[1])};
        if (!odDgComputeMaterialMapper(&materialId, points, regen, traits, mapperScope, false, true, coords, &frame))
          coords.clear();
      }
    }
    if (!points.empty())
    {
      OdGiVertexData vertexData;
      vertexData.setMappingCoords(coords.empty() ? nullptr : coords.data());
      std::vector<OdUInt8> invisible;
      OdGiEdgeData edges;
      if (traits.drawFlags() & kFillColourFlag)
      {
        // One entry per edge: every loop's points count once.
        std::size_t edgesCount = 0;
        for (std::size_t i = 0; i < faces.size();)
        {
          const OdInt32 n = faces[i] < 0 ? -faces[i] : faces[i];
          edgesCount += static_cast<std::size_t>(n);
          i += static_cast<std::size_t>(n) + 1;
        }
        invisible.assign(edgesCount, 0);
        edges.setVisibility(invisible.data());
      }
      wd->geometry().shell(static_cast<OdInt32>(points.size()), points.data(), static_cast<OdInt32>(faces.size()),
                           faces.data(), invisible.empty() ? nullptr : &edges, nullptr,
                           coords.empty() ? nullptr : &vertexData);
    }
  }

  bool outlines = !shellWanted;
  if (regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand)
  {
    // Shaded with wireframe: the view shows the edges over the area.
    const OdGsView* view = dynamic_cast<const OdGsView*>(wd);
    outlines = outlines || (view && view->mode() >= OdGsView::kFlatShadedWithWireframe);
  }
  else
    outlines = outlines || (traits.drawFlags() & kFillColourFlag) != 0;
  if (outlines)
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      if (loops[i].empty())
        continue;
      members[i]->setAttributes(&traits);
      wd->geometry().polyline(static_cast<OdInt32>(loops[i].size()), loops[i].data(), nullptr, nullptr, -1);
    }
  return true;
}

// The gradient fill of a cell: the members' outlines become one planar
// area (the first member the outside, the others holes), cut into
// triangles whose corners carry the gradient's colours. The drawing of the
// fill itself, with its cache per tolerance, is the element core's.
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cells/DgCellGradientFill.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGradientMesh.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiGeometry.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
// Outlines longer than this are not filled: ear clipping is quadratic.
constexpr std::size_t kMaxOutlinePoints = 1500;
constexpr int kMaxNesting = 64;

int samplesFor(double length, double tolerance)
{
  if (!(tolerance > 0.0) || !std::isfinite(length))
    return 32;
  const double n = std::ceil(length / tolerance);
  return static_cast<int>(std::min(256.0, std::max(16.0, std::isfinite(n) ? n : 16.0)));
}

// Collects what a member draws as one run of points.
class OutlineGeometry : public OdGiWorldGeometry
{
public:
  std::vector<OdGePoint3d>* run = nullptr;
  OdGiWorldDraw* owner = nullptr;
  double tolerance = 0.0;
  int depth = 0;

  void add(const OdGePoint3d& p)
  {
    if (run && run->size() < kMaxOutlinePoints + 1 && std::isfinite(p.x) && std::isfinite(p.y) &&
        std::isfinite(p.z) && (run->empty() || !run->back().isEqualTo(p)))
      run->push_back(p);
  }
  void addCurve(const OdGeCurve3d& c, double length)
  {
    OdGePoint3dArray pts;
    c.getSamplePoints(samplesFor(length, tolerance), pts);
    for (const OdGePoint3d& p : pts)
      add(p);
  }
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    for (OdInt32 i = 0; v && i < n; ++i)
      add(v[i]);
  }
  void polygon(OdInt32 n, const OdGePoint3d* v) override { polyline(n, v, nullptr, nullptr, -1); }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    try
    {
      OdGeCircArc3d arc(a, b, c);
      addCurve(arc, arc.radius() * 2.0 * 3.2);
    }
    catch (const OdError&)
    {
      add(a), add(b), add(c);
    }
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    try
    {
      addCurve(OdGeCircArc3d(center, normal, radius), radius * 6.3);
    }
    catch (const OdError&)
    {
    }
  }
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d*, OdGiArcType) override
  {
    addCurve(arc, arc.majorRadius() * 6.3);
  }
  void nurbs(const OdGeNurbCurve3d& curve) override
  {
    OdGePoint3dArray pts;
    curve.getSamplePoints(64, pts);
    for (const OdGePoint3d& p : pts)
      add(p);
  }
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
  }
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
            const OdGiVertexData*) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle*) override
  {
  }
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void draw(const OdGiDrawable* d) override
  {
    if (d && owner && depth < kMaxNesting)
    {
      ++depth;
      d->worldDraw(owner);
      --depth;
    }
  }
};

class OutlineDraw : public OdGiWorldDraw
{
public:
  OutlineDraw() { m_geometry.owner = this; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  // Outlines only: no fill of a member draws itself into them.
  OdGiRegenType regenType() const override { return kOdGiForExtents; }
  mutable OutlineGeometry m_geometry;
};

} // namespace

// Builds the coloured mesh of a cell's gradient at the tolerance; false
// when the members give no usable planar outline.
bool odDgTriangulateCellGradient(const OdDgElement& boundary, double tolerance, OdDgGradientMeshCache& mesh)
{
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&boundary);
  if (!cell)
    return false;
  OdSmartPtr<OdDgElement> source = odDgGradientFillSource(boundary, true);
  if (source.isNull())
    return false;
  const OdDgGradientFill gradient = source->getGradient();

  std::vector<std::vector<OdGePoint3d>> runs;
  std::size_t total = 0;
  for (const OdDgElementPtr& m : cell->members(true))
  {
    std::vector<OdGePoint3d> run;
    OutlineDraw draw;
    draw.m_geometry.run = &run;
    draw.m_geometry.tolerance = tolerance;
    m->worldDraw(&draw);
    if (run.size() > 1 && run.front().isEqualTo(run.back()))
      run.pop_back();
    if (run.size() < 3)
      continue;
    total += run.size();
    if (total > kMaxOutlinePoints)
      return false;
    runs.push_back(run);
  }
  if (runs.empty())
    return false;

  return odDgGradientMeshOfLoops(runs, gradient, mesh, tolerance, boundary.is3d());
}

#include "solids/DgSolidTessDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "OdGeExtents3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "solids/DgSolidGeometry.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "symbology/DgDrawUtilities.h"

namespace
{
constexpr double kZero = 1e-10;
// The smallest tolerance a body is sampled with. A tolerance of zero (a
// profile without extents to size it by) or one far below the body's size
// would only run every curve into its cap of samples.
constexpr double kMinTolerance = 1e-6;

bool surfaceWireframeOn(const OdDgElement& element)
{
  OdDgDatabase* db = element.database();
  OdDgHostAppServices* services = db ? db->appServices() : nullptr;
  return services && services->getSurfaceWireframeMode();
}

// The box of a boundary element: its stored range, or, for an element that
// keeps none yet (one made in memory), the box of its own geometry.
bool boundaryExtents(const OdDgTessElementPtr& e, OdGeExtents3d& ext)
{
  ext = OdGeExtents3d();
  if (e.isNull())
    return false;
  if (e->getExtentsWithoutDrawing(ext) == eOk && ext.isValidExtents())
    return true;
  ext = OdGeExtents3d();
  if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(e.get()))
    ext = a->getEllipArc().getGeomExtents();
  else if (const OdDgEllipse3d* el = dynamic_cast<const OdDgEllipse3d*>(e.get()))
    ext = el->getEllipArc().getGeomExtents();
  else if (const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(e.get()))
    ext.addPoint(l->getStartPoint()).addPoint(l->getEndPoint());
  else if (const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(e.get()))
    for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
    {
      const OdGePoint3d p = m->getVertexAt(i);
      if (std::fabs(p.x) <= kOdDgTessVertexLimit && std::fabs(p.y) <= kOdDgTessVertexLimit &&
          std::fabs(p.z) <= kOdDgTessVertexLimit)
        ext.addPoint(p);
    }
  return ext.isValidExtents();
}

// The sampling tolerance of the body: the drawing's facet deviation at the
// centre of the first boundary element, or a share of the first profile's
// diagonal (a tenth of it for explode) when the context gives none or the
// first element has no extents; never below kMinTolerance.
double drawingTolerance(const OdDgProfileElementPair& first, OdGiWorldDraw* draw)
{
  const OdGiRegenType regen = draw->regenType();
  OdGeExtents3d ext;
  double t = 0.0;
  const bool valid = !first.boundaryElements.empty() && boundaryExtents(first.boundaryElements[0], ext);
  if (valid)
    t = computeScaledDeviation(draw, kOdGiMaxDevForFacet, ext.center());
  if (!(t >= kZero) || !std::isfinite(t))
  {
    OdGeExtents3d all;
    for (const OdDgTessElementPtr& e : first.boundaryElements)
    {
      OdGeExtents3d x;
      if (boundaryExtents(e, x))
        all.addExt(x);
    }
    t = all.isValidExtents() ? all.diagonal().length() * (regen == kOdGiForExplode ? 0.002 : 0.02) : 0.0;
  }
  if (!std::isfinite(t) || t < kMinTolerance)
    t = kMinTolerance;
  return t;
}
} // namespace

bool odDgTessellateFirstProfile(const OdDgTessElementArray& elements, OdDgTessellatedProfile& profile,
                                std::vector<std::vector<OdUInt8>>& smoothFlags, const OdGeVector3d& hint,
                                double tolerance)
{
  std::vector<OdDgSampledCurve> curves;
  for (const OdDgTessElementPtr& e : elements)
    odDgSampleElementCurves(e, curves, tolerance);
  odDgBuildTessellatedLoops(curves, profile, smoothFlags, hint, tolerance);
  return !profile.loops.empty();
}

void odDgBuildTessellatedLoops(const std::vector<OdDgSampledCurve>& curves, OdDgTessellatedProfile& profile,
                               std::vector<std::vector<OdUInt8>>& smoothFlags, const OdGeVector3d& hint,
                               double tolerance)
{
  std::vector<std::vector<OdDgSampledCurve>> loops;
  odDgGroupSampledCurves(curves, loops);
  const OdGeTol tol(tolerance, tolerance);
  for (std::size_t l = 0; l < loops.size(); ++l)
  {
    const std::vector<OdDgSampledCurve>& group = loops[l];
    OdDgTessellatedLoop loop;
    std::vector<OdUInt8> flags;
    for (std::size_t c = 0; c < group.size(); ++c)
    {
      const OdDgSampledCurve& curve = group[c];
      const OdDgSampledCurve& prev = group[c == 0 ? group.size() - 1 : c - 1];
      const OdDgSampledCurve& next = group[c + 1 == group.size() ? 0 : c + 1];
      if (c > 0 && !loop.points.empty() && !curve.points.empty() && curve.points.front().isEqualTo(loop.points.back(), tol))
      {
        // The joint takes the new curve's first point, flag and parameter.
        loop.points.pop_back();
        loop.parameters.pop_back();
        if (!flags.empty())
          flags.pop_back();
        if (!loop.curvePointCounts.empty())
          --loop.curvePointCounts.back();
      }
      loop.points.insert(loop.points.end(), curve.points.begin(), curve.points.end());
      loop.parameters.insert(loop.parameters.end(), curve.parameters.begin(), curve.parameters.end());
      loop.parameters.resize(loop.points.size(), 0.0);
      curve.appendSmoothFlags(prev, next, flags, c == 0, c + 1 == group.size(), tolerance);
      flags.resize(loop.points.size(), 0);
      loop.curvePointCounts.push_back(static_cast<OdInt32>(loop.points.size()));
    }
    if (l == 0)
      profile.normal = odDgOrientedLoopNormal(loop.points, hint);
    loop.oriented = odDgCheckLoopOrientation(loop.points, profile.normal, l != 0);
    profile.loops.push_back(loop);
    smoothFlags.push_back(flags);
  }
}

void odDgSplitLoopIntoRuns(OdDgTessellatedLoop& loop, std::vector<OdUInt8> flags, std::vector<double>* parameters)
{
  std::vector<OdGePoint3d> points = loop.points;
  loop.runs.clear();
  const bool allSmooth =
    flags.empty() || std::all_of(flags.begin(), flags.end(), [](OdUInt8 f) { return f != 0; });
  if (allSmooth || points.empty())
  {
    OdDgTessellatedRun run;
    run.closedSmooth = true;
    run.points = points;
    loop.runs.push_back(run);
    return;
  }
  flags.resize(points.size(), 0);
  std::vector<double> params;
  if (parameters)
  {
    params = *parameters;
    params.resize(points.size(), 0.0);
  }
  if (flags.front() != 0 && flags.back() != 0)
  {
    // Begin at a corner: the stretch across the seam is turned to the end.
    points.pop_back();
    flags.pop_back();
    if (parameters)
      params.pop_back();
    while (flags.front() != 0)
    {
      points.insert(points.begin(), points.back());
      points.pop_back();
      flags.insert(flags.begin(), flags.back());
      flags.pop_back();
      if (parameters)
      {
        params.insert(params.begin(), params.back());
        params.pop_back();
      }
    }
    points.push_back(points.front());
    flags.push_back(flags.front());
    if (parameters)
      params.push_back(params.front());
  }
  std::vector<double> built;
  OdDgTessellatedRun run;
  run.points.push_back(points[0]);
  if (parameters)
    built.push_back(params[0]);
  for (std::size_t k = 1; k < points.size(); ++k)
  {
    run.points.push_back(points[k]);
    if (parameters)
      built.push_back(params[k]);
    if (flags[k] == 0)
    {
      loop.runs.push_back(run);
      run = OdDgTessellatedRun();
      run.points.push_back(points[k]);
      if (parameters && k + 1 < points.size())
        built.push_back(params[k]);
    }
  }
  if (run.points.size() > 1)
    loop.runs.push_back(run);
  if (parameters)
    *parameters = built;
}

void odDgSplitProfileIntoRuns(OdDgTessellatedProfile& profile, const std::vector<std::vector<OdUInt8>>& smoothFlags,
                              bool firstProfile, std::vector<OdDgLoopTextureParameters>& texture, bool textureSwitch)
{
  for (std::size_t l = 0; l < profile.loops.size(); ++l)
  {
    const std::vector<OdUInt8> flags = l < smoothFlags.size() ? smoothFlags[l] : std::vector<OdUInt8>();
    std::vector<double>* params =
      (firstProfile && textureSwitch && l < texture.size()) ? &texture[l].parameters : nullptr;
    odDgSplitLoopIntoRuns(profile.loops[l], flags, params);
  }
}

void odDgSplitProfilesIntoRuns(std::vector<OdDgTessellatedProfile>& profiles,
                               const std::vector<std::vector<std::vector<OdUInt8>>>& smoothFlags,
                               std::vector<OdDgLoopTextureParameters>& texture, bool textureSwitch)
{
  for (std::size_t p = 0; p < profiles.size(); ++p)
  {
    // Every profile has the first one's points: later profiles without
    // flags of their own are cut where the first one is.
    const std::vector<std::vector<OdUInt8>>& flags =
      p < smoothFlags.size() && !smoothFlags[p].empty() ? smoothFlags[p] : odDgTessAt(smoothFlags, 0);
    odDgSplitProfileIntoRuns(profiles[p], flags, p == 0, texture, textureSwitch);
  }
}

namespace
{
// The body's own shells, its nested bodies left out.
bool drawBodyShells(const OdDgSurfaceSolidAccessor& accessor, OdGiWorldDraw* draw, OdUInt32 solid)
{
  const OdGiRegenType regen = draw->regenType();
  try
  {
    OdDgProfileElementPairArray pairs;
    accessor.collectProfiles(pairs);
    if (pairs.size() < 2)
      return false;
    const double tolerance = drawingTolerance(pairs[0], draw);

    const bool shade = regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand;
    bool textures = false;
    if (shade)
    {
      const OdGiMapper* mapper = draw->subEntityTraits().mapper();
      textures = mapper && (mapper->projection() == 50 || mapper->projection() == 51);
    }
    OdGeVector3d hint;
    odDgGetDrawingHintNormal(pairs, hint, tolerance);

    std::vector<OdDgTessellatedProfile> profiles;
    std::vector<std::vector<std::vector<OdUInt8>>> flags;
    std::vector<OdDgTessellatedPairRecord> records;
    OdDgTessTextureList texture;
    for (std::size_t p = 0; p < pairs.size(); ++p)
    {
      profiles.emplace_back();
      flags.emplace_back();
      if (p == 0)
      {
        if (!odDgTessellateFirstProfile(pairs[0].boundaryElements, profiles[0], flags[0], hint, tolerance))
          return false;
        if (textures)
          profiles[0].computeTextureParameters(texture.loops);
        continue;
      }
      OdGeVector3d direction;
      if (!odDgTessRuleDirection(pairs[p].ruleElements, direction, false, tolerance))
        direction = OdGeVector3d(0, 0, -1);
      if (!odDgTessellateNextProfile(pairs[p].boundaryElements, profiles[0], profiles[p], direction, tolerance))
        return false;
      OdDgTessellatedPairRecord record;
      odDgBuildPairRecord(record, pairs[p].ruleElements, profiles[p - 1], profiles[p], texture.runningV, textures);
      record.partnerIndex = static_cast<OdInt32>(p);
      records.push_back(record);
    }
    odDgSplitProfilesIntoRuns(profiles, flags, texture.loops, textures);

    // A surface has no cap: its material is laid over the plane of its
    // first loop instead. That mapper is lent to the traits for the rest
    // of this body, so the strips size their coordinates by it and the
    // device draws them with it; the host's own mapper comes back after.
    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    OdDgMapperScope mapperScope(traits);
    if (solid)
      odDgDrawCap(draw, profiles[0], true, hint);
    else if (traits.material() && traits.mapper() && !profiles[0].loops.empty())
    {
      const std::vector<OdGePoint3d>& first = profiles[0].loops[0].points;
      const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
      std::vector<OdGePoint3d> coords;
      if (first.size() >= 2)
        odDgComputeMaterialMapper(&materialId, first, regen, traits, mapperScope, true, true, coords);
    }
    if (!records.empty() && records.back().isRevolution && profiles.size() > 2)
      odDgMergeRevolutionPairs(profiles, records, tolerance);

    for (std::size_t p = 0; p < records.size() && p + 1 < profiles.size(); ++p)
    {
      const OdDgTessellatedPairRecord& record = records[p];
      if (record.skip)
        continue;
      if (textures)
        texture.vValues = record.textureParameters;
      if (record.isRevolution)
      {
        const std::size_t partner = static_cast<std::size_t>(std::max<OdInt32>(record.partnerIndex, 0));
        odDgDrawRevolutionStrip(draw, profiles[p], odDgTessAt(profiles, partner), record, texture, textures,
                                record.sweepAngle, tolerance, shade);
      }
      else
        odDgDrawProjectionStrip(draw, profiles[p], profiles[p + 1], texture, textures, shade, tolerance);
    }
    if (solid)
      odDgDrawCap(draw, profiles.back(), false, -hint);
    return true;
  }
  catch (...)
  {
    return false;
  }
}
} // namespace

bool odDgDrawSurfaceOrSolid(const OdSmartPtr<OdDgGraphicsElement>& element, OdGiWorldDraw* draw, OdUInt32 solid)
{
  if (element.isNull() || !draw)
    return false;
  const OdDgElementPtr self(element.get());
  const OdGiRegenType regen = draw->regenType();
  if (regen == kOdGiStandardDisplay && surfaceWireframeOn(*element))
    return odDgDrawChildrenWireframe(self, draw);
  if (regen == kOdGiForExtents && odDgDrawProjectionChildren(self, draw))
    return true;
  const OdDgBodyDrawScope scope(*element, draw);
  if (!scope.ok())
    return false;
  std::unique_ptr<OdDgSurfaceSolidAccessor> accessor;
  std::vector<OdDgElementPtr> nested;
  try
  {
    accessor.reset(new OdDgSurfaceSolidAccessor(self));
    accessor->collectNestedBodies(nested);
  }
  catch (...)
  {
    return false;
  }
  const bool drawn = drawBodyShells(*accessor, draw, solid);
  // A surface or solid among the children is a body of its own: it draws
  // its own shells, whether or not this one could, and the scope above
  // counts it one level deeper. What it draws is its own business: the
  // result speaks for this body alone.
  for (const OdDgElementPtr& body : nested)
  {
    if (draw->regenAbort())
      break;
    const OdSmartPtr<OdDgGraphicsElement> g(dynamic_cast<OdDgGraphicsElement*>(body.get()));
    odDgDrawSurfaceOrSolid(g, draw, body->getElementType() == 19 ? 1u : 0u);
  }
  return drawn;
}

/*
 * Turns surface and solid elements into input for a boundary-representation builder. The rule
 * elements between profiles decide the path: straight rules lead to edges and faces written
 * straight into the builder data, circular rules to a list of profiles with the turns that sweep
 * them. Both paths first run prepareProfiles, which converts the boundary elements to curves,
 * checks that the profiles correspond and orients them, because the later steps pair curves by
 * index and take their direction as given. Nested bodies are followed by recursion with a depth
 * limit. Edge indices count from the start of the shared edge array, so each body works from the
 * array's size on entry.
 */
#include "solids/DgSolidBrep.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgGeometryUtils.h"
#include "OdError.h"
#include "OdGeLineSeg3d.h"
#include "OdGePlane.h"
#include "OdGePoint3dArray.h"
#include "OdRxObjectImpl.h"
#include "solids/DgRuleGeometry.h"
#include "solids/DgSolidGeometry.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "storage/DgElementIterator.h"

RX_CONS_DEFINE_MEMBERS(OdDg3dSolidBrepBuilderInitialDataPE, OdDgBrepBuilderInitialDataPE,
                       OdDg3dSolidBrepBuilderInitialDataPE)

namespace
{
// Passed to odDgGetRuleDirection as the length below which a line rule gives no direction.
constexpr double kZero = 1e-10;
constexpr double kLoopTol = 1e-6;

typedef std::vector<OdSmartPtr<OdDgGraphicsElement>> GraphicsArray;


// The profile element pairs of a surface or solid and, when asked, the
// bodies nested in it (which belong to no profile).
void collectProfiles(const OdDgElement* element, OdDgProfileElementPairArray& pairs,
                     std::vector<OdDgElementPtr>* nested)
{
  const OdDgSurfaceSolidAccessor accessor(OdDgElementPtr(const_cast<OdDgElement*>(element)));
  accessor.collectProfiles(pairs);
  if (nested)
    accessor.collectNestedBodies(*nested);
}

// Clones each curve, so that the builder data does not share curve objects with the profile. Edges
// are appended in loop order, which odDgAddPlanarCapFace relies on when it numbers its coedges.
// After a refusal the edges already appended stay in the data.
bool appendLoopEdges(const OdDgProfileLoop& loop, OdDgBrepBuilderInitialData& data)
{
  for (const std::shared_ptr<OdGeCurve3d>& c : loop.curves)
  {
    std::shared_ptr<OdGeCurve3d> copy = odDgCloneCurve(c.get());
    // An edge without a curve would reach the builder as a hole in the
    // body: the body is refused instead.
    if (!copy)
      return false;
    data.edges.push_back(copy);
  }
  return true;
}

// A body's profiles as oriented curves with the normals of their end
// faces; false for fewer than two profiles, profiles of different shapes
// or curves that do not convert.
bool prepareProfiles(const OdDgElement* element, const OdDgProfileElementPairArray& pairs, OdDgProfileArray& profiles,
                     OdGeVector3d& firstNormal, OdGeVector3d& lastNormal)
{
  // The order of the terms matters: the curves must exist before they can be compared, and the
  // last call changes them, reversing the loops of the last profile. `profiles` has to come in
  // empty, since the collecting step appends and the normals need one profile per pair.
  return pairs.size() >= 2 &&
         odDgCollectProfileCurves(pairs, profiles, element->isKindOf(OdDgSolid::desc())) &&
         odDgProfilesMatch(profiles) && odDgComputeCapNormals(pairs, profiles, firstNormal, lastNormal);
}

// The profile edges, side faces and, for a solid, caps of one projection
// body.
bool addProjectionFaces(const OdDgElement* element, const OdDgProfileElementPairArray& pairs,
                        OdDgBrepBuilderInitialData& data)
{
  OdDgProfileArray profiles;
  OdGeVector3d firstNormal, lastNormal;
  if (!prepareProfiles(element, pairs, profiles, firstNormal, lastNormal))
    return false;
  const bool solid = element->isKindOf(OdDgSolid::desc());
  // Edges already in the data belong to bodies before this one.
  const OdUInt32 base = static_cast<OdUInt32>(data.edges.size());
  OdUInt32 perProfile = 0;
  // All profile edges go in before any side face, so profile p starts at base + perProfile * p.
  // With base 10 and three profiles of 4 curves, they start at 10, 14 and 18.
  if (!odDgAddProfileEdges(profiles, data, perProfile))
    return false;
  // Taken before the side faces are added, so it counts profile edges alone even if those add
  // edges of their own. In the example above it is 12, and the last cap starts at 10 + 12 - 4 =
  // 18.
  const OdUInt32 total = static_cast<OdUInt32>(data.edges.size()) - base;
  // The last argument but one is true just for the final pair, whose second profile runs the other
  // way since odDgComputeCapNormals reversed it.
  for (std::size_t p = 0; p + 1 < profiles.size(); ++p)
    if (!odDgAddProjectionSideFaces(profiles[p], profiles[p + 1], base + perProfile * OdUInt32(p), perProfile,
                                    p + 2 == profiles.size(), data))
      return false;
  if (solid)
  {
    // No reversal is needed for either cap: firstNormal and lastNormal come from the same step
    // that oriented the loops these edges were cloned from.
    odDgAddPlanarCapFace(profiles.front(), firstNormal, base, data);
    odDgAddPlanarCapFace(profiles.back(), lastNormal, base + total - perProfile, data);
  }
  return true;
}

// True, with the warning to the element's database, when a body nested at
// `depth` holds bodies past the nesting limit.
bool nestsTooDeep(const OdDgElement* element, int depth, const char* warning)
{
  // Callers ask this only once they have found a nested body, so a body at the deepest permitted
  // level is accepted as long as it holds none itself.
  if (depth + 1 < kOdDgBodyMaxNestingDepth)
    return false;
  if (OdDgDatabase* db = element->database())
    db->warning(OdString(warning));
  return true;
}

// A projection body, and the bodies nested in it each in a complex of its
// own. A nested body is a body of its own kind: a revolution body is swept
// from its revolution parts and a body of both kinds has no input, so
// neither takes a complex here nor refuses the body around it; the
// projection bodies nested in them still get theirs.
bool buildProjection(const OdDg3dSolidBrepBuilderInitialDataPE& pe, const OdDgElement* element,
                     OdDgBrepBuilderInitialData& data, int depth)
{
  OdDgProfileElementPairArray pairs;
  std::vector<OdDgElementPtr> nested;
  collectProfiles(element, pairs, &nested);
  if (pe.getSweepType(element) == 0)
  {
    // A body with fewer than two profiles also has sweep type 0 and is refused in here.
    if (!addProjectionFaces(element, pairs, data))
      return false;
  }
  else if (depth == 0)
    return false;
  else if (!data.complexes.empty() && data.complexes.back().empty())
    data.complexes.pop_back();
  for (const OdDgElementPtr& inner : nested)
  {
    if (nestsTooDeep(element, depth,
                     "A surface or solid nests bodies deeper than the B-rep input follows: it is left without one"))
      return false;
    // The complex is opened before the recursion so that it is there when the nested body adds its
    // faces. If that body turns out not to be a projection, the call removes the complex again
    // while it is still empty. A nested projection body that fails refuses the whole tree.
    data.complexes.emplace_back();
    if (!buildProjection(pe, inner.get(), data, depth + 1))
      return false;
  }
  return true;
}

// The parts of one revolution body.
bool ownRevolutionParts(const OdDgElement* element, const OdDgProfileElementPairArray& pairs,
                        OdDgRevolutionPartArray& parts)
{
  OdDgProfileArray profiles;
  OdGeVector3d firstNormal, lastNormal;
  if (!prepareProfiles(element, pairs, profiles, firstNormal, lastNormal))
    return false;
  struct Step
  {
    OdGePoint3d origin;
    OdGeVector3d direction;
    double angle = 0.0;
  };
  std::vector<Step> steps;
  // The rules of pair p + 1 describe the turn from profile p to profile p + 1. Each later profile
  // is replaced by the turned copy of the one before it, so the errors of separately stored
  // profiles do not enter the sweep. The steps must run in order, as each starts from the profile
  // the previous one produced.
  for (std::size_t p = 0; p + 1 < profiles.size(); ++p)
  {
    Step s;
    if (!odDgGetRuleRotation(pairs[p + 1], s.origin, s.direction, s.angle))
      return false;
    OdDgProfile turned;
    // The flag is true for the last profile alone, the one whose loops odDgComputeCapNormals
    // reversed.
    odDgRotateProfile(profiles[p], turned, s.direction, s.origin, p + 2 == profiles.size(), s.angle);
    profiles[p + 1] = std::move(turned);
    steps.push_back(s);
  }
  OdDgRevolutionPartArray found;
  // The face normal carried along the sweep, so that a part starting midway gets the normal of its
  // own starting profile.
  OdGeVector3d running = firstNormal;
  OdDgRevolutionPart part;
  for (std::size_t p = 0; p < steps.size(); ++p)
  {
    const Step& s = steps[p];
    // Successive turns about the same origin and codirectional axis merge into one part. Steps of
    // 90, 90 and 45 degrees, the third about another axis, give two parts: 180 degrees from
    // profile 0, and 45 degrees from profile 2 with the first normal turned by 180. The test on p
    // keeps the still empty part from being compared.
    if (p > 0 && s.origin.isEqualTo(part.axisOrigin) && s.direction.isCodirectionalTo(part.axisDirection))
      part.sweepAngle += s.angle;
    else
    {
      if (p > 0)
        found.push_back(part);
      part = OdDgRevolutionPart();
      part.profile = profiles[p];
      part.capNormal = running;
      part.axisOrigin = s.origin;
      part.axisDirection = s.direction;
      part.sweepAngle = s.angle;
    }
    // Needed after merged steps too, or the next part would start with a normal that lags behind
    // its profile.
    running.rotateBy(s.angle, s.direction);
  }
  // The loop stores a part only when the next one begins, so the last is still open here. There is
  // at least one step, because prepareProfiles demands two profiles.
  found.push_back(part);
  parts.insert(parts.end(), found.begin(), found.end());
  return true;
}

// The parts of every revolution body in the element's tree, the element's
// own first, then each nested body's, depth first. `any` is set when one
// of them is a revolution body. Projection bodies and bodies of both kinds
// add none: their input is the builder data, or nothing.
bool collectRevolutionParts(const OdDg3dSolidBrepBuilderInitialDataPE& pe, const OdDgElement* element,
                            OdDgRevolutionPartArray& parts, int depth, bool& any)
{
  OdDgProfileElementPairArray pairs;
  std::vector<OdDgElementPtr> nested;
  collectProfiles(element, pairs, &nested);
  if (pe.getSweepType(element) == 1)
  {
    if (!ownRevolutionParts(element, pairs, parts))
      return false;
    // Set only after the body's parts were found; a revolution body that refuses ends the whole
    // collection instead.
    any = true;
  }
  for (const OdDgElementPtr& inner : nested)
  {
    if (nestsTooDeep(element, depth,
                     "A surface or solid nests bodies deeper than its revolution parts follow: it is left "
                     "without them"))
      return false;
    if (!collectRevolutionParts(pe, inner.get(), parts, depth + 1, any))
      return false;
  }
  return true;
}
} // namespace

void odDgRegisterSolidBrepExtensions(std::vector<std::function<void()>>& undo)
{
  // The class must be registered before its descriptor is used below. Its removal is pushed ahead
  // of the detaching step, so running `undo` from back to front detaches the instance first.
  OdDg3dSolidBrepBuilderInitialDataPE::rxInit();
  undo.push_back([] { OdDg3dSolidBrepBuilderInitialDataPE::rxUninit(); });
  // One instance for the process, made on first use; it counts no
  // references, so detaching it at stop frees nothing.
  static OdStaticRxObject<OdDg3dSolidBrepBuilderInitialDataPE> instance;
  OdDgSolid::desc()->addX(OdDgBrepBuilderInitialDataPE::desc(), &instance);
  OdDgSurface::desc()->addX(OdDgBrepBuilderInitialDataPE::desc(), &instance);
  undo.push_back([] {
    // The checks let this step run even when a class descriptor is already gone.
    if (OdDgBrepBuilderInitialDataPE::desc())
    {
      if (OdDgSolid::desc())
        OdDgSolid::desc()->delX(OdDgBrepBuilderInitialDataPE::desc());
      if (OdDgSurface::desc())
        OdDgSurface::desc()->delX(OdDgBrepBuilderInitialDataPE::desc());
    }
  });
}

OdUInt8 OdDg3dSolidBrepBuilderInitialDataPE::getSweepType(const OdDgElement* element) const
{
  OdDgProfileElementPairArray pairs;
  collectProfiles(element, pairs, nullptr);
  // A sweep needs two profiles; with fewer, the rules are not looked at.
  if (pairs.size() < 2)
    return 0;
  bool lines = false, arcs = false;
  for (const OdDgProfileElementPair& pair : pairs)
    for (const OdSmartPtr<OdDgGraphicsElement>& rule : pair.ruleElements)
    {
      // Type 3 counts as a line, 15 and 16 as arcs, and other types have no say. Rules of types 3,
      // 3 and 16 give 2, rules of type 16 alone give 1, and rules of none of these types give 0.
      const OdUInt32 type = rule->getElementType();
      lines = lines || type == 3;
      arcs = arcs || type == 15 || type == 16;
    }
  return arcs ? (lines ? 2 : 1) : 0;
}

bool OdDg3dSolidBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement* element,
                                                                   OdRxObject* builderData) const
{
  // The cast yields null for a null pointer as well as for an object of another class, so both
  // throw instead of returning false.
  OdDgBrepBuilderInitialDataObject* holder = dynamic_cast<OdDgBrepBuilderInitialDataObject*>(builderData);
  if (!holder)
    throw OdError(eInvalidInput);
  return getBrepBuilderInitialData(element, holder->data);
}

bool OdDg3dSolidBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement* element,
                                                                   OdDgBrepBuilderInitialData& data) const
{
  return buildProjection(*this, element, data, 0);
}

bool OdDg3dSolidBrepBuilderInitialDataPE::getRevolutionParts(const OdDgElement* element,
                                                            OdDgRevolutionPartArray& parts) const
{
  // Gathered locally, so that a refusal deep in the tree leaves the caller's array as it was.
  OdDgRevolutionPartArray found;
  bool any = false;
  if (!collectRevolutionParts(*this, element, found, 0, any) || !any)
    return false;
  parts.insert(parts.end(), found.begin(), found.end());
  return true;
}

bool odDgElementToProfile(const OdRxObject* element, OdDgProfile& profile)
{
  const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(element);
  if (!g)
    return false;
  // Opens the loop that the element's curves go into. It stays in the profile even when the
  // conversion fails.
  profile.emplace_back();
  return odDgAppendElementCurves(g, profile);
}

bool odDgElementsToProfile(const GraphicsArray& elements, OdDgProfile& profile, bool solid)
{
  profile.emplace_back();
  for (const OdSmartPtr<OdDgGraphicsElement>& e : elements)
    if (!odDgAppendElementCurves(e.get(), profile))
      return false;
  // A solid's profile must close, and so must one with several loops. A surface's single loop may
  // stay open: a lone line as the profile of a surface is returned as it is.
  if (solid || profile.size() > 1)
    return odDgCloseProfileLoops(profile);
  return true;
}

bool odDgCollectProfileCurves(const OdDgProfileElementPairArray& pairs, OdDgProfileArray& profiles, bool solid)
{
  for (const OdDgProfileElementPair& pair : pairs)
  {
    // One profile per pair, in the same order: later steps use one index for both arrays.
    profiles.emplace_back();
    if (!odDgElementsToProfile(pair.boundaryElements, profiles.back(), solid))
      return false;
  }
  return true;
}

bool odDgProfilesMatch(const OdDgProfileArray& profiles)
{
  // Comparing neighbours is enough, since equal counts carry over from one to the next. The equal
  // curve counts are what allow one edge count to stand for every profile and curves to be paired
  // by index. The kinds of the curves are not compared.
  for (std::size_t p = 1; p < profiles.size(); ++p)
  {
    const OdDgProfile& a = profiles[p - 1];
    const OdDgProfile& b = profiles[p];
    if (a.size() != b.size())
      return false;
    for (std::size_t l = 0; l < a.size(); ++l)
      if (a[l].curves.size() != b[l].curves.size() || a[l].isHole != b[l].isHole)
        return false;
  }
  return true;
}

bool odDgComputeCapNormals(const OdDgProfileElementPairArray& pairs, OdDgProfileArray& profiles,
                           OdGeVector3d& firstNormal, OdGeVector3d& lastNormal)
{
  if (pairs.size() < 2 || profiles.size() != pairs.size())
    return false;
  std::vector<OdGeVector3d> hints(pairs.size());
  // The rules stored with a pair lead to it from the pair before, so pair q gives the hint for
  // profile q - 1. The last profile has no rule leaving it and takes the end of its own. With
  // three pairs the hints come from pair 1, pair 2 at its start, and pair 2 at its end.
  for (std::size_t q = 1; q < pairs.size(); ++q)
  {
    if (pairs[q].ruleElements.empty() || !odDgGetRuleDirection(pairs[q].ruleElements, hints[q - 1], false, kZero))
      return false;
  }
  if (!odDgGetRuleDirection(pairs.back().ruleElements, hints.back(), true, kZero))
    return false;
  std::vector<OdGeVector3d> normals(profiles.size());
  for (std::size_t p = 0; p < profiles.size(); ++p)
    if (!odDgOrientProfile(profiles[p], hints[p], normals[p]))
      return false;
  // The hints point against the sweep, which is out of the body at the first profile but into it
  // at the last. For a rule from z = 0 to z = 5 the hint is (0, 0, -1). Hence the last normal is
  // negated, and its loops are reversed with it to keep their sense about the normal.
  firstNormal = normals.front();
  lastNormal = -normals.back();
  for (OdDgProfileLoop& loop : profiles.back())
    loop.reverse();
  return true;
}

bool odDgOrientProfile(OdDgProfile& profile, const OdGeVector3d& hint, OdGeVector3d& normal)
{
  odDgGetProfileNormal(profile, &hint, normal);
  for (OdDgProfileLoop& loop : profile)
    if (!odDgOrientLoop(loop, normal))
      return false;
  return true;
}

bool odDgOrientSingleProfile(OdDgProfile& profile, OdGeVector3d& normal)
{
  // Without a hint, odDgGetProfileNormal alone settles which side the normal points to, and its
  // failure refuses the profile.
  if (!odDgGetProfileNormal(profile, nullptr, normal))
    return false;
  for (OdDgProfileLoop& loop : profile)
    if (!odDgOrientLoop(loop, normal))
      return false;
  return true;
}

bool odDgOrientLoop(OdDgProfileLoop& loop, const OdGeVector3d& normal)
{
  std::vector<OdGePoint3d> points;
  for (const std::shared_ptr<OdGeCurve3d>& c : loop.curves)
  {
    // A line is fully described by its two ends; other curves are sampled so that their bulge
    // counts in the area. A point shared by neighbouring curves appears twice, which adds no area.
    if (c->type() == OdGe::kLineSeg3d)
    {
      points.push_back(odDgCurveStartPoint(*c));
      points.push_back(odDgCurveEndPoint(*c));
    }
    else
    {
      OdGePoint3dArray samples;
      c->getSamplePoints(20, samples);
      points.insert(points.end(), samples.begin(), samples.end());
    }
  }
  if (points.size() < 2)
    return false;
  // Outer loops must have a positive area about the normal and holes a negative one. A value of 2
  // keeps an outer loop and reverses a hole, -2 does the opposite, and 0 leaves either as it is.
  const double area = computeDoubledSignedArea(points, normal);
  if ((area < 0.0 && !loop.isHole) || (area > 0.0 && loop.isHole))
    loop.reverse();
  return true;
}

bool odDgAddProfileEdges(const OdDgProfileArray& profiles, OdDgBrepBuilderInitialData& data, OdUInt32& edgeCount)
{
  edgeCount = 0;
  for (std::size_t p = 0; p < profiles.size(); ++p)
  {
    const std::size_t before = data.edges.size();
    for (const OdDgProfileLoop& loop : profiles[p])
      if (!appendLoopEdges(loop, data))
        return false;
    // Counted on the first profile only; it holds for the others because odDgProfilesMatch has
    // passed by then.
    if (p == 0)
      edgeCount = static_cast<OdUInt32>(data.edges.size() - before);
  }
  return true;
}

void odDgAddPlanarCapFace(const OdDgProfile& profile, const OdGeVector3d& normal, OdUInt32 firstEdge,
                          OdDgBrepBuilderInitialData& data)
{
  if (firstEdge >= data.edges.size() || !data.edges[firstEdge].curve)
    throw OdError(eInvalidIndex);
  OdDgBrepFace face;
  face.surface.kind = OdDgBrepSurface::kPlane;
  // Any point of the profile can fix the plane's position, as the normal gives the rest.
  face.surface.origin = odDgCurveStartPoint(*data.edges[firstEdge].curve);
  face.surface.axis = normal;
  face.forward = true;
  // Runs on across the loops without restarting: with firstEdge 18, a loop of 4 curves takes edges
  // 18 to 21 and the following hole of one curve takes 22. The edges must therefore have been
  // appended from this same profile, in the same order.
  OdUInt32 edge = firstEdge;
  for (const OdDgProfileLoop& loop : profile)
  {
    OdDgBrepLoop out;
    for (std::size_t i = 0; i < loop.curves.size(); ++i)
    {
      OdDgBrepCoedge c;
      c.edge = edge++;
      c.reversed = false;
      out.coedges.push_back(c);
    }
    face.loops.push_back(std::move(out));
  }
  odDgAppendBrepFace(data, std::move(face));
}

bool odDgProfileToBrepData(const OdDgProfile& profile, const OdGeVector3d& capNormal, OdDgBrepBuilderInitialData& data)
{
  const OdUInt32 base = static_cast<OdUInt32>(data.edges.size());
  const OdGeTol closing(1e-8, 1e-8);
  for (const OdDgProfileLoop& loop : profile)
  {
    if (loop.curves.empty())
      continue;
    OdGePoint3d start;
    // The loop closes when its first curve starts where its last one ends, within 1e-8. A single
    // closed curve is compared with itself. A curve without a start point is refused.
    if (!loop.curves.front()->hasStartPoint(start) || !start.isEqualTo(odDgCurveEndPoint(*loop.curves.back()), closing))
      return false;
    if (!appendLoopEdges(loop, data))
      return false;
  }
  // Edges before the call belong to other faces; this one starts after
  // them. A profile without curves has no edge there: the cap refuses it
  // with eInvalidIndex.
  odDgAddPlanarCapFace(profile, capNormal, base, data);
  return true;
}

bool odDgPlanarElementToBrepData(const OdRxObject* element, OdDgBrepBuilderInitialData& data)
{
  OdDgProfile profile;
  OdGeVector3d normal;
  // Orientation has to come before the edges are cloned, because the cap uses every edge
  // unreversed.
  if (!odDgElementToProfile(element, profile) || !odDgOrientSingleProfile(profile, normal))
    return false;
  const OdUInt32 base = static_cast<OdUInt32>(data.edges.size());
  for (const OdDgProfileLoop& loop : profile)
    if (!appendLoopEdges(loop, data))
      return false;
  odDgAddPlanarCapFace(profile, normal, base, data);
  return true;
}

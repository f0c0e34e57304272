/*
 * Draws hatch patterns into a geometry sink, and finds an element's patterns and its first level.
 * odDgDrawHatchPattern turns angles and spacings into a lattice over the loops' box, then lays
 * lines or symbols on it under a clip boundary or, where they would be too dense, fills the loops
 * instead. DWG patterns use the same clip but get their lines from odDgDrawDwgHatchLines. The box
 * stored with the loops is read here and not recomputed, so updateBox has to run after the points
 * change and before a draw. Loop points are in the pattern frame's coordinates.
 */
#include "symbology/DgPatternDraw.h"

#include "linkages/DgAreaLinkages.h"
#include "elements/DgElement.h"
#include "database/DgElementId.h"
#include "storage/DgElementIterator.h"
#include "registry/DgExtensionRegistries.h"

#include <cmath>

#include "OdError.h"
#include "OdGeTol.h"
#include "OdGiDrawable.h"

namespace
{
const double kPi = 3.14159265358979323846;

// Pops the boundary when the draw leaves, whatever way it leaves.
class ClipGuard
{
public:
  ClipGuard(OdGiGeometry& g, OdGiClipBoundary* b, OdGiAbstractClipBoundary* description, OdDgPatternDrawStats& stats)
    : m_g(g), m_stats(stats)
  {
    m_g.pushClipBoundary(b, description);
    ++m_stats.pushes;
  }
  ~ClipGuard()
  {
    m_g.popClipBoundary();
    ++m_stats.pops;
  }
  ClipGuard(const ClipGuard&) = delete;
  ClipGuard& operator=(const ClipGuard&) = delete;

private:
  OdGiGeometry& m_g;
  OdDgPatternDrawStats& m_stats;
};

// A loop of exactly three points whose first two are equal bounds nothing.
bool degenerate(const OdDgPatternLoop& loop)
{
  return loop.points.size() == 3 && loop.points[0].isEqualTo(loop.points[1]);
}

bool isFiniteValue(double v)
{
  return std::isfinite(v);
}

void segment(OdGiGeometry& g, const OdGeMatrix3d& toWorld, const OdGePoint3d& a, const OdGePoint3d& b)
{
  const OdGePoint3d pts[2] = {toWorld * a, toWorld * b};
  g.polyline(2, pts, nullptr, nullptr, -1);
}

} // namespace

// Builds one shell in which each usable loop becomes a face: its point count, negative for a hole,
// then its indices. A square with a triangular hole gives 4, 0, 1, 2, 3, -3, 4, 5, 6. Returns
// false, with the traits untouched, when no loop is left.
bool odDgDrawPatternFill(OdGiGeometry& g, OdGiSubEntityTraits* traits, const OdDgPatternLoops& loops,
                         const OdGeMatrix3d& toWorld, const OdCmEntityColor* color)
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  for (const OdDgPatternLoop& loop : loops.loops)
  {
    if (degenerate(loop) || loop.points.empty())
      continue;
    const OdInt32 n = static_cast<OdInt32>(loop.points.size());
    faces.push_back(loop.hole ? -n : n);
    for (const OdGePoint3d& p : loop.points)
    {
      faces.push_back(static_cast<OdInt32>(vertices.size()));
      vertices.push_back(toWorld * p);
    }
  }
  if (faces.empty())
    return false;
  OdGiFillType savedFill = kOdGiFillNever;
  OdUInt32 savedFlags = 0;
  OdCmEntityColor savedSecondary;
  // The traits are changed just for the shell and put back after it, so what is drawn next keeps
  // its own fill, colour and flags.
  if (traits)
  {
    savedFill = traits->fillType();
    savedFlags = traits->drawFlags();
    savedSecondary = traits->secondaryTrueColor();
    traits->setFillType(kOdGiFillAlways);
    traits->setSecondaryTrueColor(color ? *color : traits->trueColor());
    traits->setDrawFlags(savedFlags | 0x8000);
  }
  g.shell(static_cast<OdInt32>(vertices.size()), vertices.data(), static_cast<OdInt32>(faces.size()), faces.data());
  if (traits)
  {
    traits->setDrawFlags(savedFlags);
    traits->setSecondaryTrueColor(savedSecondary);
    traits->setFillType(savedFill);
  }
  return true;
}

// Starts from an inverted box, so without points the minimum stays above the maximum. With the box
// value as first argument, std::min and std::max keep it when a coordinate is NaN, because the
// comparison is then false.
void OdDgPatternLoops::updateBox()
{
  boxMin = OdGePoint3d(1e20, 1e20, 1e20);
  boxMax = OdGePoint3d(-1e20, -1e20, -1e20);
  for (const OdDgPatternLoop& loop : loops)
    for (const OdGePoint3d& p : loop.points)
    {
      boxMin.x = std::min(boxMin.x, p.x);
      boxMin.y = std::min(boxMin.y, p.y);
      boxMin.z = std::min(boxMin.z, p.z);
      boxMax.x = std::max(boxMax.x, p.x);
      boxMax.y = std::max(boxMax.y, p.y);
      boxMax.z = std::max(boxMax.z, p.z);
    }
}

OdGeMatrix3d OdDgPatternFrame::toWorld() const
{
  OdGeMatrix3d m;
  m.setCoordSystem(origin, xAxis, yAxis, zAxis);
  return m;
}

// Measures the four corners along the direction and across it (turned a quarter left), relative to
// origin. Direction (0, 2) and corner (3, 5) from origin (0, 0) give 5 along and -3 across. The
// first corner overwrites the caller's values, so they need no starting value.
void measurePatternExtents(const OdGePoint2d corners[4], double& min1, double& max1, double& min2, double& max2,
                           const OdGeVector2d& direction, const OdGePoint2d& origin)
{
  const double len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // A direction of no length gives no line to measure along: every corner
  // is skipped and the caller's values stay.
  if (!(len > 1e-300))
    return;
  const OdGeVector2d d(direction.x / len, direction.y / len);
  const OdGeVector2d p(-d.y, d.x);
  bool first = true;
  for (int i = 0; i < 4; ++i)
  {
    const OdGeVector2d v(corners[i].x - origin.x, corners[i].y - origin.y);
    const double along = v.x * d.x + v.y * d.y;
    const double across = v.x * p.x + v.y * p.y;
    if (first)
    {
      min1 = max1 = along;
      min2 = max2 = across;
      first = false;
      continue;
    }
    min1 = std::min(min1, along);
    max1 = std::max(max1, along);
    min2 = std::min(min2, across);
    max2 = std::max(max2, across);
  }
}

// Each entry is a family of parallel lines, one of them through line.base, spaced by the offset
// and cut into dashes. They are laid over the whole box and may run past its edges, so the outline
// has to come from the clip boundary that the caller pushed.
void odDgDrawDwgHatchLines(OdGiGeometry& g, const std::vector<DWGHatchLine>& lines, const OdDgPatternLoops& loops,
                           const OdGeMatrix3d& toWorld, double z0, std::size_t* lineCount)
{
  double xmin = loops.boxMin.x, ymin = loops.boxMin.y;
  const double xmax = loops.boxMax.x, ymax = loops.boxMax.y;
  if (std::isnan(xmin))
    xmin = xmax;
  if (std::isnan(ymin))
    ymin = ymax;
  const OdGePoint2d corners[4] = {OdGePoint2d(xmin, ymin), OdGePoint2d(xmax, ymin), OdGePoint2d(xmin, ymax),
                                  OdGePoint2d(xmax, ymax)};
  double total = 0.0;
  for (const DWGHatchLine& line : lines)
  {
    double dashSum = 0.0;
    std::size_t drawnDashes = 0;
    for (double dash : line.dashes)
    {
      // Negative values are gaps and count with their length: dashes 4, -2, 0, -2 repeat every 8,
      // with two of them drawn.
      dashSum += std::fabs(dash);
      if (dash >= 0.0)
        ++drawnDashes;
    }
    double offLen = std::sqrt(line.offset.x * line.offset.x + line.offset.y * line.offset.y);
    OdGeVector2d offDir(1.0, 0.0);
    if (std::fabs(offLen) > 1e-10)
      offDir = OdGeVector2d(line.offset.x / offLen, line.offset.y / offLen);
    else
      offLen = 1.0;
    const OdGeVector2d dir(std::cos(line.angle), std::sin(line.angle));
    const OdGeVector2d n(-dir.y, dir.x);
    double alongMin = 0, alongMax = 0, perpMin = 0, perpMax = 0;
    measurePatternExtents(corners, alongMin, alongMax, perpMin, perpMax, dir, line.base);
    double perpStep = (offDir.x * n.x + offDir.y * n.y) * offLen;
    // The spacing has to be positive for the line count below. Turning the whole offset round
    // keeps the same set of lines: angle 0 with offset (1, -2) becomes (-1, 2), so perpStep is 2
    // and alongShift is -1.
    if (perpStep < 0)
    {
      offDir = OdGeVector2d(-offDir.x, -offDir.y);
      perpStep = -perpStep;
    }
    const double alongShift = (offDir.x * dir.x + offDir.y * dir.y) * offLen;
    // The offset runs along the lines and would put them on top of each other, so its length
    // serves as the spacing instead.
    if (std::fabs(perpStep) <= 1e-10)
    {
      offDir = n;
      perpStep = offLen;
    }
    // Values that are no numbers lay no lines.
    if (!isFiniteValue(perpMin) || !isFiniteValue(perpMax) || !isFiniteValue(perpStep) || !isFiniteValue(alongMin) || !isFiniteValue(alongMax) ||
        !isFiniteValue(alongShift) || !isFiniteValue(dashSum) || !(perpStep > 0))
      continue;
    const double k0 = std::floor(perpMin / perpStep);
    const double firstPos = k0 * perpStep;
    const double span = std::ceil(std::fabs((perpMax - firstPos) / perpStep));
    // The negated comparison makes NaN fail too. It has to come before the cast, which is
    // undefined for a value that a long cannot hold.
    if (!(span <= static_cast<double>(kMaxLinesPerFamily)))
      throw OdError(eArithmeticOverflow);
    const long count = static_cast<long>(span);
    auto posAt = [&](long k) { return firstPos + static_cast<double>(k) * perpStep; };
    auto point = [&](double pos, double along) {
      return OdGePoint3d(line.base.x + pos * n.x + along * dir.x, line.base.y + pos * n.y + along * dir.y, z0);
    };
    if (std::fabs(dashSum) <= 1e-10)
    {
      total += span + 1;
      if (total > static_cast<double>(kMaxSegmentsPerPattern))
        throw OdError(eArithmeticOverflow);
      for (long k = 0; k <= count && posAt(k) <= perpMax; ++k)
      {
        segment(g, toWorld, point(posAt(k), alongMin), point(posAt(k), alongMax));
        if (lineCount)
          ++*lineCount;
      }
      continue;
    }
    // Only gaps: nothing to draw (and no walk over them).
    if (drawnDashes == 0)
      continue;
    // The line positions count toward the pattern's work as well, so that
    // many families of few dashes stay bounded too.
    total += span + 1;
    if (total > static_cast<double>(kMaxSegmentsPerPattern))
      throw OdError(eArithmeticOverflow);
    // The passes over the dashes that line k needs, and where they start;
    // the estimate and the drawing use the same numbers.
    auto passesAt = [&](long k, double& base) {
      // The shift uses the line's number counted from line.base, so a line keeps its dash phase
      // when the box changes. With alongMin 0, alongMax 10, dashSum 4 and shift 1, t is -1, base
      // is -7 and five passes reach 13, past the end.
      const double shift = (k0 + static_cast<double>(k)) * alongShift;
      const double t = std::floor((alongMin - shift) / dashSum);
      base = (t - 1) * dashSum + shift;
      const double rest = alongMax - base;
      return rest > 0 ? std::ceil(rest / dashSum) : 0.0;
    };
    // Dashed: estimate first, so that a family too fine to draw draws
    // nothing at all.
    double estimate = 0.0;
    for (long k = 0; k <= count && posAt(k) <= perpMax; ++k)
    {
      double base = 0.0;
      estimate += passesAt(k, base) * static_cast<double>(drawnDashes);
    }
    if (!(estimate <= static_cast<double>(kMaxDashesPerFamily)))
      throw OdError(eArithmeticOverflow);
    total += estimate;
    if (total > static_cast<double>(kMaxSegmentsPerPattern))
      throw OdError(eArithmeticOverflow);
    for (long k = 0; k <= count && posAt(k) <= perpMax; ++k)
    {
      const double pos = posAt(k);
      double base = 0.0;
      // Whole passes over the dashes, counted rather than walked: far from
      // the origin an added dash may not move a large coordinate at all.
      const long passes = static_cast<long>(passesAt(k, base));
      // The pass count fits in a long: at least one dash is drawn here, so the estimate tested
      // above is no smaller than it.
      for (long pass = 0; pass < passes; ++pass)
      {
        double along = base + static_cast<double>(pass) * dashSum;
        for (double dash : line.dashes)
        {
          // A gap just moves the position on; a dash of 0 gives a segment whose ends coincide.
          const double next = along + std::fabs(dash);
          if (dash >= 0.0)
          {
            segment(g, toWorld, point(pos, along), point(pos, next));
            if (lineCount)
              ++*lineCount;
          }
          along = next;
        }
      }
    }
  }
}

// Reads the parameters, gives up on unusable ones, builds the lattice, decides on a fill, and only
// then pushes the clip and draws. Both traits and hooks may be null, but symbol patterns draw
// nothing without a placeSymbol hook.
OdDgPatternDrawStats odDgDrawHatchPattern(OdGiGeometry& g, OdGiSubEntityTraits* traits,
                                          const OdDgHatchPatternValues& pattern, const OdDgPatternFrame& frame,
                                          const OdDgPatternLoops& loops, double pixelsPerUnit,
                                          const OdDgPatternDrawHooks* hooks)
{
  OdDgPatternDrawStats stats;
  const OdDgHatchPattern::PatternType type = pattern.getType();
  // Optional values are read only when present: a missing one counts as 0.
  const OdUInt32 flags = pattern.getOptionFlags();
  auto value = [flags](OdUInt32 bit, const std::function<double()>& get) { return (flags & bit) ? get() : 0.0; };
  const double angle = value(OdDgHatchPatternValues::kAngle, [&] { return pattern.getAngle(); });
  const double spacing = value(OdDgHatchPatternValues::kSpacing, [&] { return pattern.getSpacing(); });
  // Kind parameters.
  double a1 = 0, a2 = kPi / 2, s1 = 1, s2 = 1;
  bool single = false;
  switch (type)
  {
  // A single family needs a second direction just to complete the lattice, so it gets the
  // perpendicular with a step of 1.
  case OdDgHatchPattern::kLinearPattern:
    a1 = angle;
    a2 = a1 + kPi / 2;
    s1 = spacing;
    s2 = 1.0;
    break;
  case OdDgHatchPattern::kCrossPattern:
    a1 = angle;
    a2 = value(OdDgHatchPatternValues::kAngle2, [&] { return pattern.getAngle2(); });
    s1 = spacing;
    s2 = value(OdDgHatchPatternValues::kSpacing2, [&] { return pattern.getSpacing2(); });
    // Directions less than 0.1 radian apart (about 6 degrees) would give a badly stretched
    // lattice, so the second family is dropped and the pattern is drawn like a linear one.
    if (std::fabs(a1 - a2) < 0.1)
    {
      a2 = a1 + kPi / 2;
      s2 = 1.0;
      single = true;
    }
    break;
  case OdDgHatchPattern::kSymbolPattern:
  {
    if (!hooks || !hooks->placeSymbol)
      return stats;
    const double scale = value(OdDgHatchPatternValues::kSymbolScale, [&] { return pattern.getSymbolScale(); });
    a1 = angle;
    a2 = a1 + kPi / 2;
    // The step leaves room for the symbol itself: height 3 at scale 2 with spacing 1 gives 7.
    s1 = hooks->symbolHeight * scale + spacing;
    s2 = hooks->symbolWidth * scale +
         value(OdDgHatchPatternValues::kSpacing2, [&] { return pattern.getSpacing2(); });
    break;
  }
  // Keeps the starting values, a unit lattice along the axes, which pass the checks below; the
  // lines bring their own angles and offsets.
  case OdDgHatchPattern::kDWGPattern:
    break;
  default:
    // Proxies draw nothing.
    return stats;
  }
  // The negated test also turns away NaN angles. A zero spacing would make a lattice vector vanish
  // and leave L without an inverse.
  if (!(std::fabs(a1 - a2) >= 0.1) || s1 == 0.0 || s2 == 0.0 || !isFiniteValue(s1) || !isFiniteValue(s2) || !isFiniteValue(a1) ||
      !isFiniteValue(a2))
    return stats;
  // Spacing is measured square to the lines, while each vector runs along the other family, hence
  // the division by the sine. With a1 = 0, a2 = 30 degrees and s1 = 1, v has length 2 and rises by
  // 1 from line to line.
  const double sinA = std::sin(std::fabs(a1 - a2));
  const OdGeVector3d u = OdGeVector3d(std::cos(a1), std::sin(a1), 0) * (s2 / sinA);
  const OdGeVector3d v = OdGeVector3d(std::cos(a2), std::sin(a2), 0) * (s1 / sinA);
  const OdGeMatrix3d S = frame.toWorld();

  // The loops that bound anything.
  bool anyLoop = false;
  for (const OdDgPatternLoop& loop : loops.loops)
    anyLoop = anyLoop || (!degenerate(loop) && loop.points.size() >= 2);
  if (!anyLoop)
    return stats;

  const bool lineKind = type != OdDgHatchPattern::kDWGPattern;
  bool dense = false;
  if (lineKind && pixelsPerUnit > 0)
  {
    // Steps below 0.7 of a pixel count as dense: at 10 pixels per unit the threshold is 0.07
    // units, so a step of 0.05 becomes a fill. The u step matters only to patterns that repeat
    // along u. A pixelsPerUnit of 0 or less skips this test and leaves the count limits below.
    const double visible = 0.7 / pixelsPerUnit;
    dense = visible > v.length() ||
            (type != OdDgHatchPattern::kLinearPattern && !single && visible > u.length());
  }

  // Lattice: coordinates along u and v.
  OdGeMatrix3d L;
  // L takes whole numbers (i, j) to i * u + j * v in the frame; its inverse turns the box's
  // corners into the range of rows and columns to draw.
  L.setCoordSystem(OdGePoint3d(), u, v, OdGeVector3d::kZAxis);
  OdGeMatrix3d Linv;
  if (!L.inverse(Linv, 1e-300))
    return stats;
  const OdGePoint3d corners[4] = {
    Linv * OdGePoint3d(loops.boxMin.x, loops.boxMin.y, loops.boxMin.z),
    Linv * OdGePoint3d(loops.boxMax.x, loops.boxMax.y, loops.boxMax.z),
    Linv * OdGePoint3d(loops.boxMin.x, loops.boxMax.y, loops.boxMin.z),
    Linv * OdGePoint3d(loops.boxMax.x, loops.boxMin.y, loops.boxMin.z)};
  double lx0 = corners[0].x, lx1 = corners[0].x, ly0 = corners[0].y, ly1 = corners[0].y;
  for (const OdGePoint3d& c : corners)
  {
    lx0 = std::min(lx0, c.x);
    lx1 = std::max(lx1, c.x);
    ly0 = std::min(ly0, c.y);
    ly1 = std::max(ly1, c.y);
  }
  const double z0 = corners[0].z;
  // Lattice coordinates a rounding error away from a whole number count as
  // that number: a boundary on a lattice line does not gain a row outside.
  const double eps = 1e-9;
  // For ly0 = 0.4 and ly1 = 3.0000000001, y0 is 0 and ny is 3, so rows 0 to 3 are drawn, four
  // lines.
  const double x0 = std::floor(lx0 + eps), y0 = std::floor(ly0 + eps);
  const double nx = std::ceil(lx1 - eps) - x0, ny = std::ceil(ly1 - eps) - y0;
  if (lineKind)
  {
    // More lines than a family may have: as dense as a pattern below the
    // pixel, so it becomes the fill.
    const double limit = static_cast<double>(kMaxLinesPerFamily);
    const bool rowsOk = isFiniteValue(ny) && ny + 1 <= limit;
    const bool colsOk = type == OdDgHatchPattern::kLinearPattern || single || (isFiniteValue(nx) && nx + 1 <= limit);
    if (!rowsOk || !colsOk || !isFiniteValue(nx))
      dense = true;
    else if (type == OdDgHatchPattern::kSymbolPattern &&
             (nx + 1) * (ny + 1) > static_cast<double>(kMaxSymbolsPerPattern))
      dense = true;
  }
  if (dense)
  {
    // The fill gets the loops themselves as its outline, so it is drawn before a clip boundary is
    // pushed.
    if (hooks && hooks->denseFill)
    {
      hooks->denseFill(loops, S);
      stats.filled = true;
    }
    else
      stats.filled = odDgDrawPatternFill(g, traits, loops, S, nullptr);
    return stats;
  }

  // The clip boundary in the pattern's plane: every loop that bounds
  // anything, holes negative, in the description.
  OdGiClipBoundary clip;
  OdArray<OdInt32> counts;
  OdArray<OdGePoint2d> points;
  int holes = 0;
  for (const OdDgPatternLoop& loop : loops.loops)
  {
    if (degenerate(loop) || loop.points.empty())
      continue;
    holes += loop.hole ? 1 : 0;
    const OdInt32 n = static_cast<OdInt32>(loop.points.size());
    counts.push_back(loop.hole ? -n : n);
    for (const OdGePoint3d& p : loop.points)
      points.push_back(OdGePoint2d(p.x, p.y));
    if (clip.m_Points.isEmpty() && !loop.hole)
      for (const OdGePoint3d& p : loop.points)
        clip.m_Points.push_back(OdGePoint2d(p.x, p.y));
  }
  OdGiExtendedClipBoundary extended;
  OdGiComplexClipBoundary complex;
  // A lone loop or any hole takes the extended description; several loops without a hole take the
  // complex one. Both objects live until the function returns.
  OdGiExtendedClipBoundary& description = loops.loops.size() == 1 || holes > 0 ? extended : complex;
  description.m_loopCounts = counts;
  description.m_loopPoints = points;
  clip.m_vNormal = (-frame.zAxis).normal();
  clip.m_ptPoint = frame.origin;
  // Clip points are pattern-frame coordinates: the way from the model into
  // that frame is the frame's inverse.
  OdGeMatrix3d Sinv;
  clip.m_xToClipSpace = S.inverse(Sinv, 1e-300) ? Sinv : OdGeMatrix3d();
  clip.m_xInverseBlockRefXForm = S;
  const OdGeMatrix3d W = S * L;

  // Declared after clip, extended and complex, so it is destroyed first and pops the boundary
  // while they still exist. It also pops when odDgDrawDwgHatchLines throws on overflow.
  ClipGuard guard(g, &clip, &description, stats);
  if (type == OdDgHatchPattern::kDWGPattern)
  {
    odDgDrawDwgHatchLines(g, pattern.getHatchLines(), loops, S, loops.boxMin.z, &stats.lines);
    return stats;
  }
  const long rows = static_cast<long>(ny), cols = static_cast<long>(nx);
  if (type == OdDgHatchPattern::kSymbolPattern)
  {
    struct EndSymbols
    {
      const OdDgPatternDrawHooks& h;
      ~EndSymbols()
      {
        if (h.endSymbols)
          h.endSymbols();
      }
    };
    if (hooks->beginSymbols)
      hooks->beginSymbols();
    // Built after beginSymbols has returned, so endSymbols follows a completed begin even if
    // placeSymbol throws.
    EndSymbols end{*hooks};
    for (long i = 0; i <= cols; ++i)
      for (long j = 0; j <= rows; ++j)
      {
        hooks->placeSymbol(W * OdGePoint3d(x0 + i, y0 + j, z0));
        ++stats.symbols;
      }
    return stats;
  }
  if (hooks && hooks->symbology)
    hooks->symbology();
  for (long j = 0; j <= rows; ++j)
  {
    // Runs one step past the last column; the clip boundary cuts off the excess.
    segment(g, W, OdGePoint3d(x0, y0 + j, z0), OdGePoint3d(x0 + nx + 1, y0 + j, z0));
    ++stats.lines;
  }
  if (type == OdDgHatchPattern::kCrossPattern && !single)
    for (long i = 0; i <= cols; ++i)
    {
      segment(g, W, OdGePoint3d(x0 + i, y0, z0), OdGePoint3d(x0 + i, y0 + ny + 1, z0));
      ++stats.lines;
    }
  return stats;
}

namespace
{
void patternsOf(const OdDgElement& e, std::vector<OdSmartPtr<OdDgHatchPattern>>& out)
{
  // The element's own list carries the symbols of symbol patterns, which
  // live in other linkages than the pattern's.
  const std::size_t n = e.getHatchPatternCount();
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdDgHatchPatternEntry* entry = e.getHatchPatternAt(i);
    const OdDgHatchPattern* pattern = entry ? dynamic_cast<const OdDgHatchPattern*>(entry->pattern.get()) : nullptr;
    const OdDgHatchPatternValues* values = odDgPatternValues(pattern);
    if (!values)
      continue;
    // The symbol is set on a copy, so the element's own pattern stays as it is.
    OdSmartPtr<OdDgHatchPattern> copy = values->clone();
    if (OdDgHatchPatternValues* v = odDgPatternValues(copy.get()))
      if (entry->type == OdDgHatchPatternEntry::kSymbol)
        v->setSymbolCellHandle(entry->symbol);
    out.push_back(copy);
  }
  // The linkages are parsed only when the list gave nothing; otherwise a pattern present in both
  // would be returned twice.
  if (!out.empty())
    return;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(0x7D28))
  {
    OdSmartPtr<OdDgPatternLinkageImpl> l =
        OdDgPatternLinkageImpl::cast(odDgCreateLinkage(raw->data(), raw->size()).get());
    if (!l.isNull() && !l->getHatchPattern().isNull())
      out.push_back(l->getHatchPattern());
  }
}
} // namespace

// Looks at the element first and then at its direct owner, no further up. The host is the element
// the patterns came from and is left unset when there are none.
OdDgElementPatterns odDgCollectHatchPatterns(const OdDgElement& element)
{
  OdDgElementPatterns result;
  patternsOf(element, result.patterns);
  if (!result.patterns.empty())
  {
    result.host = OdSmartPtr<OdDgElement>(const_cast<OdDgElement*>(&element));
    return result;
  }
  if (element.storedOwnerId().isNull())
    return result;
  OdSmartPtr<OdDgElement> owner = element.storedOwnerId().openObject();
  if (owner.isNull() || owner->getElementType() != 2)
    return result;
  patternsOf(*owner, result.patterns);
  if (!result.patterns.empty())
    result.host = owner;
  return result;
}

namespace
{
// Searches depth first in the iterator's order: with a first child on entry 0 that holds one on
// entry 7, and a second child on entry 9, the level of entry 7 is returned. The iterator is
// advanced on the way, so it serves one search. The depth limit yields a null id and keeps the
// recursion bounded.
OdDgElementId firstLevelBelow(const OdDgElementIteratorPtr& it, int depth)
{
  if (depth > 64)
    return OdDgElementId();
  for (; !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    if (child.isNull() || !dynamic_cast<const OdDgGraphicsElement*>(child.get()))
      continue;
    if (child->getLevelEntryId() != 0)
      return child->getLevelId();
    const OdDgElementIteratorPtr below = child->newChildIterator();
    if (below.isNull())
      continue;
    const OdDgElementId found = firstLevelBelow(below, depth + 1);
    if (!found.isNull())
      return found;
  }
  return OdDgElementId();
}
} // namespace

OdDgElementId findFirstLevelId(const OdDgElement& element)
{
  // Only an element that keeps no components is its own answer: a complex
  // element whose members are all on level entry 0 (or that has none left)
  // has no level to give.
  const OdDgElementIteratorPtr it = element.newChildIterator();
  if (it.isNull())
    return element.getLevelId();
  return firstLevelBelow(it, 0);
}

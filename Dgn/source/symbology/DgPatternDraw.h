// Hatch patterns drawn inside an element's boundary: the boundary loops are
// pushed as a clip boundary, the pattern's lines are laid over the loops'
// bounding rectangle and clipped by the drawing pipeline, then the
// boundary is popped again, on every path (errors included).
//
// Everything here is bounded: a line family is never drawn with more than
// `kMaxLinesPerFamily` lines; a linear or cross pattern that would need
// more (or that is denser than 0.7 pixel per spacing) is drawn as a fill of
// the loops instead; DWG line families refuse more than 15000 lines or
// 150000 dashes with OdError(eArithmeticOverflow). Drawing changes no
// element and no database.
#pragma once

#include <functional>
#include <vector>

#include "linkages/DgHatchPatternKinds.h"
#include "OdCmEntityColor.h"
#include "OdGiGeometry.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdDgElement;
class OdGiSubEntityTraits;

// One boundary loop in pattern-frame coordinates (all points at one
// height); a hole loop is cut out of the area.
struct OdDgPatternLoop
{
  std::vector<OdGePoint3d> points;
  bool hole = false;
};

struct OdDgPatternLoops
{
  std::vector<OdDgPatternLoop> loops;
  // The loops' common bounding box; computed by `updateBox`.
  OdGePoint3d boxMin{1e20, 1e20, 1e20};
  OdGePoint3d boxMax{-1e20, -1e20, -1e20};
  void updateBox();
};

// The pattern frame S: origin P and axes C, B, -A (X, Y, Z of an unrotated
// pattern).
struct OdDgPatternFrame
{
  OdGePoint3d origin;
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
  OdGeVector3d zAxis = OdGeVector3d::kZAxis;
  OdGeMatrix3d toWorld() const;
};

// The limits of one pattern draw.
constexpr std::size_t kMaxLinesPerFamily = 15000;
constexpr std::size_t kMaxDashesPerFamily = 150000;
// All families of one DWG pattern together: a pattern may list thousands
// of families, each within its own limit.
constexpr std::size_t kMaxSegmentsPerPattern = 600000;

struct OdDgPatternDrawStats
{
  std::size_t lines = 0;
  std::size_t symbols = 0;
  std::size_t pushes = 0;
  std::size_t pops = 0;
  bool filled = false;
};

// What the element drawing adds to one pattern draw.
struct OdDgPatternDrawHooks
{
  // Called once the clip boundary is pushed, before the lines of a linear
  // or cross pattern.
  std::function<void()> symbology;
  // Symbol patterns: the symbol's width and height (they widen the
  // spacings), then the placements: `beginSymbols` once, `placeSymbol` for
  // every lattice point (world coordinates), `endSymbols` once, also when
  // a placement throws.
  double symbolWidth = 0.0;
  double symbolHeight = 0.0;
  std::function<void()> beginSymbols;
  std::function<void(const OdGePoint3d&)> placeSymbol;
  std::function<void()> endSymbols;
  // The fill that replaces a too dense pattern, given the loops and the
  // frame's way to world coordinates; without it the loops are filled in
  // the traits' current colour.
  std::function<void(const OdDgPatternLoops&, const OdGeMatrix3d&)> denseFill;
};

// No more symbols than these are placed for one pattern; a pattern that
// needs more is drawn as the fill of the loops.
constexpr std::size_t kMaxSymbolsPerPattern = 20000;

// Draws one linear, cross, symbol (with hooks) or DWG pattern inside the
// loops. The loops are pushed as a clip boundary in the pattern's plane
// (normal: the frame's -Z) with their description: every loop that bounds
// anything, its point count negated for a hole, as an extended description
// when there is one loop or a hole among them, else as a complex one; the
// boundary's own polygon is the first outer loop, for a geometry that
// takes no description. `pixelsPerUnit`
// is the view's pixels per drawing unit at the pattern (0: no view, no
// density test). `traits`, when given, receives the fill settings of a
// too-dense pattern and gets them back afterwards. Proxy patterns, and
// symbol patterns without hooks, draw nothing. A value the pattern does
// not hold counts as 0 (nothing is drawn for a missing spacing).
OdDgPatternDrawStats odDgDrawHatchPattern(OdGiGeometry& geometry, OdGiSubEntityTraits* traits,
                                          const OdDgHatchPatternValues& pattern, const OdDgPatternFrame& frame,
                                          const OdDgPatternLoops& loops, double pixelsPerUnit,
                                          const OdDgPatternDrawHooks* hooks = nullptr);

// The loops as one shell in world coordinates (`toWorld` from the pattern
// frame), holes left open, the traits' fill settings in force while it is
// drawn and put back after: fill always, bit 0x8000 of the draw flags, and
// the secondary colour `color` (the current true colour when null). Loops
// that bound nothing (three points, the first two equal) are left out;
// false when none is left and nothing was drawn.
bool odDgDrawPatternFill(OdGiGeometry& geometry, OdGiSubEntityTraits* traits, const OdDgPatternLoops& loops,
                         const OdGeMatrix3d& toWorld, const OdCmEntityColor* color);

// The signed extents of four corners measured from `origin` along the
// direction and along its perpendicular (left-hand normal).
void measurePatternExtents(const OdGePoint2d corners[4], double& min1, double& max1, double& min2, double& max2,
                           const OdGeVector2d& direction, const OdGePoint2d& origin);

// The DWG line families of a pattern over the loops' bounding rectangle,
// at height z0, mapped to world by the frame. Throws
// OdError(eArithmeticOverflow) for a family beyond the limits, or when the
// families together would pass `kMaxSegmentsPerPattern` (the families
// before it stay drawn).
void odDgDrawDwgHatchLines(OdGiGeometry& geometry, const std::vector<DWGHatchLine>& lines,
                           const OdDgPatternLoops& loops, const OdGeMatrix3d& frameToWorld, double z0,
                           std::size_t* lineCount = nullptr);

// The patterns an element is hatched with and the element that carries
// them (the host): its own pattern linkages in store order; an element
// without any takes those of its owner when the owner is a cell header
// (type 2). Linkages whose bytes hold no pattern are passed over.
struct OdDgElementPatterns
{
  std::vector<OdSmartPtr<OdDgHatchPattern>> patterns;
  OdSmartPtr<OdDgElement> host;
};
OdDgElementPatterns odDgCollectHatchPatterns(const OdDgElement& element);

// The level a pattern is drawn on for an element with components: the
// level of the first graphic component, depth first, whose level entry is
// set; for an element without components its own level. Null when none is
// found. Component trees deeper than 64 levels (or looping back on
// themselves) are not followed further.
OdDgElementId findFirstLevelId(const OdDgElement& element);

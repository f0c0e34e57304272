// Hatch patterns of an element drawn as the last step of its drawing: the
// element's boundary loops in the pattern's plane, the pattern's symbology
// resolved like element symbology (print-style overrides included), and
// symbol patterns placing their shared cell at every lattice point.
// Drawing reads elements only: no element is opened for write, nothing is
// marked modified and nothing is recorded for undo.
#pragma once

#include "symbology/DgDrawUtilities.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "symbology/DgPatternDraw.h"

class OdDgHatchPattern;

// ---- services of the pattern drawing

// The pattern's colour index as an entity colour: a print-style colour
// override in force wins (its entry resolving the colour, or the context
// when it cannot); otherwise the context's resolution (the plain colour
// table without a context). `level` is the level record drawn on.
bool resolvePatternColor(const OdDgElement& element, const OdGiContextForDgDatabase* context,
                         const OdGiAuxDataForDgDatabase* auxData, OdUInt32 color, OdCmEntityColor& out,
                         const OdDgElementPtr& level);
bool resolvePatternLineStyle(const OdDgElement& element, const OdGiContextForDgDatabase* context,
                             const OdGiAuxDataForDgDatabase* auxData, OdInt32 style, OdInt32& out,
                             const OdDgElementPtr& level);
bool resolvePatternLineWeight(const OdDgElement& element, const OdGiContextForDgDatabase* context,
                              const OdGiAuxDataForDgDatabase* auxData, OdInt32 weight, OdInt32& out,
                              const OdDgElementPtr& level);
// The print-style overrides in force pushed into a print-style context
// before symbols are drawn; true when something was pushed. No line style
// is ever pushed.
bool pushPlotStyleColor(const OdDgElement& element, OdGiContextForDgDatabase* context);
bool pushPlotStyleLineStyle(const OdDgElement& element, OdGiContextForDgDatabase* context);
bool pushPlotStyleLineWeight(const OdDgElement& element, OdGiContextForDgDatabase* context);

// Whether the element bounds an area: shapes, complex shapes, ellipses and
// closed B-spline curves; with `multilines` multilines (the band between
// two profile lines); with `cells` a cell by the lenient closed-area test
// of OdDgElementHelpers (its first member bounds an area and is no hole,
// unless the cell's area flag lets it be).
bool odDgIsClosedAreaElement(const OdDgElement& element, bool multilines, bool cells);

// Appends the element's boundary loops in world coordinates to `loops`
// and updates their box: cells member by member, a multiline's band
// between its profile lines `lowIndex` and `highIndex` (both 0: the
// outermost lines; an index past the profiles gives no band), other
// elements stroked at `deviation`. With `closedCheck` an element that
// bounds no area adds nothing; with `skipHoles` a hole element is left
// out (of a cell's members, the holes of an associative region are);
// loops of two points or fewer are dropped.
void odDgAddPatternLoops(const OdDgElement& element, OdInt32 lowIndex, OdInt32 highIndex, bool closedCheck,
                         bool skipHoles, double deviation, OdDgPatternLoops& loops);

// The element's boundary loops mapped into the plane system (origin,
// normal x axis, axis, -normal), every z replaced by the mean z, with
// their box. With `skipHoles` hole members are left out. Loops of two
// points or fewer are dropped; curves are stroked at `deviation` (a
// deviation that is no positive number takes 1/200 of the element's size).
// OdError(eNotThatKindOfClass) when the element bounds no area or an axis
// has no length, OdError(eInvalidInput) when the axes are not
// perpendicular.
OdDgPatternLoops odDgComputePatternLoops(const OdDgElement& element, const OdGePoint3d& origin,
                                         const OdGeVector3d& normal, const OdGeVector3d& axis, double deviation,
                                         bool skipHoles, OdInt32 lowIndex = 0, OdInt32 highIndex = 0);

// The origin point a pattern of `host` is laid from: the low corner of a
// cell's or complex shape's extents, a shape's first vertex, an ellipse's
// centre, the low corner of a B-spline curve's fit or control points, a
// multiline's first point, else (0, 0, 0).
OdGePoint3d odDgPatternOriginPoint(const OdDgElement& host);

// Draws one pattern of `host` over `element` (the element itself or a
// member of the host cell). `context` may be null. Errors of the DWG
// limits pass (the clip boundary popped).
void drawHatchPattern(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* context,
                      const OdDgHatchPattern& pattern, const OdDgElement& host);
// The same; an explode regeneration draws nothing for the pattern and
// collects the element's boundary loops (world coordinates) for the
// triangulating collector, handed out through `explodeBoundary` when given.
void drawHatchPattern(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* context,
                      const OdDgHatchPattern& pattern, const OdDgElement& host, OdDgPatternLoops* explodeBoundary);
// The fill that replaces a pattern too dense to see: the loops (pattern
// frame, `toWorld` to world coordinates) as one shell, holes open, in the
// pattern's colour where it has one and resolves (a symbol pattern's only
// with `symbolColor`), else the element's colour, else the traits' colour.
// The traits come back as they were. OdError(eNotThatKindOfClass) when the
// element's level is no level record.
void drawDenseHatchPatternAsFill(OdGiWorldDraw* wd, const OdDgElement& element, OdGiContextForDgDatabase* context,
                                 const OdDgPatternLoops& loops, const OdGeMatrix3d& toWorld,
                                 const OdDgHatchPattern& pattern, bool symbolColor);
// Every pattern of the element (or of its owner cell) drawn in order; a
// view or drawing data whose pattern switch (display flag bit 4) is off
// draws none.
void drawElementHatchPatterns(const OdDgElement& element, OdGiWorldDraw* wd, OdGiContextForDgDatabase* context);
// The drawing entry of elements: never lets an error of the patterns stop
// the element's drawing.
void odDgDrawElementPatternsSafely(const OdDgElement& element, OdGiWorldDraw* wd);

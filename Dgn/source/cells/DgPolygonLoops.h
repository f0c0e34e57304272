// Closed outlines that elements bound, shared by fills, hatches, gradients
// and clip boundaries: the test whether an element (or a cell of elements)
// bounds an area, and a set of point loops made from such an element,
// brought into its plane and, for a triangulator, merged into one loop.
// Nothing here draws: elements are read through their interfaces and their
// outlines stroked at a chord deviation.
#pragma once

#include "elements/DgElement.h"
#include "OdArray.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"

typedef OdSmartPtr<OdDgGraphicsElement> OdDgGraphicsElementPtr;

struct OdDgElementHelpers
{
  // Whether the element bounds an area. Shapes, complex shapes and ellipses
  // do; multilines when `multilineCounts`; B-spline curves when closed;
  // cells by their members:
  // - every member must bound an area (members are asked with the same
  //   `lenient` and neither of the other two); with `lenient` and the
  //   cell's area flag, members that do not are passed over;
  // - the first accepted member must not be a hole unless the area flag is
  //   set; every later one must be a hole unless the area flag is set and
  //   `strict` is clear;
  // - with `strict`, members that are cells are refused (passed over with
  //   `lenient` and the area flag), and more than one accepted non-cell
  //   member is needed: a solid followed by its holes;
  // - with `lenient`, the first accepted member settles it.
  // Detailing-symbol cells, cells without accepted members and a null
  // element bound none. A cell keeps its answer per option set.
  static bool isClosedAreaElement(const OdDgGraphicsElementPtr& element, bool strict, bool multilineCounts,
                                  bool lenient);
  static bool isClosedAreaElement(const OdDgGraphicsElement& element, bool strict, bool multilineCounts,
                                  bool lenient);
};

// Appends the outline of one element that bounds an area (shape, complex
// shape, ellipse, B-spline curve) as points at the chord deviation, in
// world coordinates (2D elements at z = 0); a closed outline ends on its
// first point again. False, nothing appended, for other kinds.
bool strokeOutline(const OdDgElement& element, double deviation, OdGePoint3dArray& points);

// The outline of a surface's or solid's profile: its profile elements are
// stroked at `tolerance` one after the other into `points` (a joint point
// that repeats the last collected one is dropped) until the points close.
// True when anything was collected. The accessor's errors pass through
// (OdError(eInvalidInput) for an element that is no surface or solid).
bool odDgCollectProfileOutline(OdGePoint3dArray& points, const OdDgElementPtr& element, double tolerance);

struct OdDgPolygonLoop
{
  // In stroking order; the hole merge expects a hole loop to end with its
  // first point repeated.
  OdGePoint3dArray points;
  bool hole = false;
  // Kept for the users of the loop set; nothing here changes it.
  OdInt32 tag = -1;
};

typedef OdArray<OdDgPolygonLoop> OdDgPolygonLoopArray;

class OdDgPolygonLoops
{
public:
  // The loops themselves, loop 0 the outer one, in the order their elements
  // were met; callers read and change loops through it.
  OdDgPolygonLoopArray& getLoops() { return m_loops; }
  const OdDgPolygonLoopArray& getLoops() const { return m_loops; }
  const OdGeVector3d& normal() const { return m_normal; }
  const OdGeVector3d& xAxis() const { return m_xAxis; }
  const OdGePoint3d& origin() const { return m_origin; }
  // Extents of the loops in plane coordinates; empty they are minimum
  // (1e20, 1e20, 1e20) and maximum (-1e20, -1e20, -1e20).
  const OdGePoint3d& extentsMin() const { return m_min; }
  const OdGePoint3d& extentsMax() const { return m_max; }

  // Appends the loops of one element: a cell's members one by one (holes
  // left out of associative regions; a member that is no graphic element
  // raises eNotThatKindOfClass), a multiline's band between its profile
  // lines `fromLine` and `toLine`, other elements stroked at `deviation`.
  // With `closedOnly` elements that bound no area are passed over, with
  // `skipHoles` hole elements; loops of two points or fewer are dropped.
  void addElement(const OdDgGraphicsElement& element, OdUInt32 fromLine, OdUInt32 toLine, bool closedOnly,
                  bool skipHoles, double deviation);
  // The loops of the element in the plane through `origin` with that normal
  // and first axis normal x xAxis, second xAxis. eNotThatKindOfClass when
  // the element bounds no area or an axis has no length, eInvalidInput when
  // the axes are further from perpendicular than a cosine of 0.01; the
  // loops held before stay then.
  void setFromElementInPlane(const OdDgGraphicsElement& element, const OdGePoint3d& origin,
                             const OdGeVector3d& normal, const OdGeVector3d& xAxis, OdUInt32 fromLine,
                             double deviation, OdUInt32 toLine, bool closedOnly, bool skipHoles);
  // The same in the plane the element's own points span (through the first
  // point); eInvalidInput when the element gives no loop or its points no
  // plane.
  void setFromElement(const OdDgGraphicsElement& element, double deviation);
  // Maps the loops into plane coordinates, every z the mean z, and takes
  // their extents.
  void transformToPlane();
  // Turns the outer loop and its holes into one loop: each hole spliced in
  // through a two-way bridge from the outer point nearest to it. A few-point
  // outer loop with more than one hole is densified first.
  void mergeHolesIntoOuterLoop();
  // Puts two points into every edge of loop 0 longer than a twentieth of
  // the loop's length.
  void densifyOuterLoop();

  // Appends a loop sharing the points (no hole, tag -1).
  void addLoop(const OdGePoint3dArray& points);
  OdDgPolygonLoop& appendLoop();
  // eInvalidIndex at or past the count.
  void removeLoop(unsigned index);
  OdDgPolygonLoop& loopAt(unsigned index);
  const OdDgPolygonLoop& loopAt(unsigned index) const;

private:
  void addElementAt(const OdDgGraphicsElement& element, OdUInt32 fromLine, OdUInt32 toLine, bool closedOnly,
                    bool skipHoles, double deviation, int depth);
  void setEmptyExtents();

  OdDgPolygonLoopArray m_loops;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGeVector3d m_xAxis = OdGeVector3d::kXAxis;
  OdGePoint3d m_origin;
  OdGePoint3d m_min{1e20, 1e20, 1e20};
  OdGePoint3d m_max{-1e20, -1e20, -1e20};
};

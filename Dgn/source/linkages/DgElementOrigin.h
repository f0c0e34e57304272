// One representative point of an element and the first closed outline it
// bounds. Tags remember the origin of the element they are attached to;
// raster frames turn their clip and mask elements into clip loops.
#pragma once

#include <vector>

#include "database/DgElementId.h"
#include "elements/DgElement.h"
#include "OdGePoint3d.h"

// The element's start point, origin, centre, first vertex or the low corner
// of its extents, by class (the first class of the table that the element
// is or derives from decides); `defaultPoint` for a null element, a class
// the table does not list, or one without a usable point. 2D answers have
// z = 0. For chains, surfaces, solids, cones, meshes and B-spline surfaces
// whose extents are not valid at once the invisible flags of the whole tree
// are cleared for the measurement and put back afterwards, so the tree must
// not be drawn or read by another thread meanwhile; OdError
// (eNotThatKindOfClass) when such an element is no graphic element.
OdGePoint3d getElementOrigin(const OdDgElementPtr& element, const OdGePoint3d& defaultPoint);

// The low corner of the element's extents; when they are not valid at once
// (an invisible tree has none), the invisible flags of the element and, for
// a cell or complex shape, of its members are cleared for a second
// measurement and put back (clearTreePropertyBit7 and
// restoreTreePropertyBit7 below), without an undo record or a modification
// mark. `defaultPoint` when neither
// measurement is valid; OdError(eNotThatKindOfClass) for an element that
// is no graphic element and has no valid extents.
OdGePoint3d odDgExtentsOriginMeasuredVisible(OdDgElement& element, const OdGePoint3d& defaultPoint);

// Properties bit 7 (the invisible bit) of an element tree, saved and cleared
// for a measurement, then put back. The tree is the element and, for a cell
// header (type 2) or a complex shape (type 14), its members, recursively,
// depth first in member order; other kinds are not entered. The bits are
// changed in the records only: no write check, no undo record and no
// modification mark, so the tree must not be drawn or read by another thread
// meanwhile.
//
// Appends each element's id to `ids` and its bit (0x80 or 0) to `flags`,
// then clears the bit.
void clearTreePropertyBit7(OdDgElement& element, std::vector<OdDgElementId>& ids, std::vector<OdUInt8>& flags);
// Gives each element of the tree the bit saved at the first position of
// `ids` that holds its id (a non-zero flag sets it); an element whose id is
// not listed keeps its bit. OdError(eInvalidIndex) when that position is
// beyond `flags`.
void restoreTreePropertyBit7(OdDgElement& element, const std::vector<OdDgElementId>& ids,
                             const std::vector<OdUInt8>& flags);

// Collects the closed outlines an element bounds: closed curves, shapes and
// chains give one each; cells, text nodes and other complex elements are
// walked component by component (nesting is bounded, so a looping owner
// chain ends). `deviation` is the chord tolerance for curved outlines
// (<= 0 or not finite takes the fine default).
class OdDgElementOutlineCollector
{
public:
  void addElement(const OdDgElement* element, double deviation);
  const std::vector<std::vector<OdGePoint3d>>& outlines() const { return m_outlines; }

private:
  void add(const OdDgElement* element, double deviation, int depth);
  std::vector<std::vector<OdGePoint3d>> m_outlines;
};

// The first closed outline of a graphic element: true with `outline`
// replaced by its points; false with `outline` untouched for a null
// element, one that is no graphic element, or one that bounds no outline.
bool getElementOutline(const OdDgElementPtr& element, std::vector<OdGePoint3d>& outline, double deviation);

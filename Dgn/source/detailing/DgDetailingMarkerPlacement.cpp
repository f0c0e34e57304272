// The placement operations of a detailing symbol's part, one pair for each
// dimension of the owner cell: a new origin, a new transformation, a
// transform and the rescale of a new annotation scale. The children move
// with the cell; a change that scales them asks for the symbol's children
// to be made again. An owner of the other dimension (or none) is not
// theirs: they do nothing.
#include "detailing/DgDetailingSymbol.h"
#include "detailing/DgDetailingParts.h"

#include <cmath>

#include "cells/DgCellHeaderElements.h"
#include "elements/DgElement.h"

namespace
{
typedef OdDgDetailingSymbolImpl Part;

// The class decides: a new 3D kind has a 2D head until its cell takes its
// first field or child.
OdDgCellHeaderElement* ownerOf(Part& part, bool threeD)
{
  OdDgCellHeaderElement* cell = part.owner();
  if (!cell || cell->isKindOf(OdDgCellHeader3d::desc()) != threeD)
    return nullptr;
  return cell;
}

OdResult transformOwner(Part& part, bool threeD, const OdGeMatrix3d& m)
{
  OdDgCellHeaderElement* cell = ownerOf(part, threeD);
  if (!cell)
    return eOk;
  OdDgDetailingBusyScope busy(part);
  // The cell's transform hook scales the lengths and asks for the update
  // when the matrix scales.
  return cell->transformBy(m);
}

void rescaleOwner(Part& part, bool threeD, double scale, double old)
{
  OdDgCellHeaderElement* cell = ownerOf(part, threeD);
  if (!cell || !std::isfinite(old) || std::fabs(old) <= 1e-10 || !std::isfinite(scale))
    return;
  OdDgDetailingBusyScope busy(part);
  // Each axis divided by the old scale, then multiplied by the new one;
  // the origin stays. The cell carries its children by the change from
  // the old axes to the new ones, the same move as undoing the old
  // placement and applying the new, without inverting a matrix that may
  // have no inverse.
  OdGeMatrix3d M = cell->getTransformation();
  const int axes = threeD ? 3 : 2;
  for (int c = 0; c < axes; ++c)
    for (int row = 0; row < 3; ++row)
      M(row, c) = M(row, c) / old * scale;
  cell->OdDgCellHeaderElement::setTransformation(M, true);
}
} // namespace

OdResult OdDgDetailingSymbolImpl::setOrigin2d(const OdGePoint3d& origin)
{
  return ownerOf(*this, false) ? moveOrigin(OdGePoint3d(origin.x, origin.y, 0.0)) : eOk;
}

OdResult OdDgDetailingSymbolImpl::setOrigin3d(const OdGePoint3d& origin)
{
  return ownerOf(*this, true) ? moveOrigin(origin) : eOk;
}

OdResult OdDgDetailingSymbolImpl::setTransformation2d(const OdGeMatrix3d& m, bool rebuildAxes)
{
  return ownerOf(*this, false) ? placeTransformation(m, rebuildAxes) : eOk;
}

OdResult OdDgDetailingSymbolImpl::setTransformation3d(const OdGeMatrix3d& m, bool rebuildAxes)
{
  return ownerOf(*this, true) ? placeTransformation(m, rebuildAxes) : eOk;
}

OdResult OdDgDetailingSymbolImpl::transformBy2d(const OdGeMatrix3d& m) { return transformOwner(*this, false, m); }

OdResult OdDgDetailingSymbolImpl::transformBy3d(const OdGeMatrix3d& m) { return transformOwner(*this, true, m); }

void OdDgDetailingSymbolImpl::rescaleCell2d(double scale, double old) { rescaleOwner(*this, false, scale, old); }

void OdDgDetailingSymbolImpl::rescaleCell3d(double scale, double old) { rescaleOwner(*this, true, scale, old); }

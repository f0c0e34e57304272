// The gradient fill of a cell: the members' boundaries become one planar
// area by the even-odd rule, cut into triangles whose corners carry the
// gradient's colours. The drawing of the fill itself, with its cache per
// tolerance, is the element core's.
#include "elements/DgElement.h"

#include "cells/DgCellGradientFill.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgGradientFill.h"
#include "geometry/DgGradientBoundary.h"

// Builds the coloured mesh of a cell's gradient at the tolerance, the
// members' outlines followed at the deviation of `context`; false when the
// members give no usable planar outline.
bool odDgTriangulateCellGradient(const OdDgElement& boundary, const OdGiCommonDraw* context, double tolerance,
                                 OdDgGradientMeshCache& mesh)
{
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&boundary);
  if (!cell)
    return false;
  OdSmartPtr<OdDgElement> source = odDgGradientFillSource(boundary, true);
  if (source.isNull())
    return false;
  return odDgBuildGradientMesh(source->getGradient(), boundary, context, tolerance, mesh);
}

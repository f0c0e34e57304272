// Where a dimension shows: views have a switch of their own for
// dimensions.
#include "dimensions/DgDimension.h"
#include "levels/DgElementVisibility.h"
#include "models/DgViewClasses.h"

#include <cmath>

bool OdDgDimension::isVisibleInView(const OdDgElementId& viewId) const
{
  if (!OdDgGraphicsElement::isVisibleInView(viewId))
    return false;
  if (viewId.isNull())
    return true;
  // An id of something other than a view raises, as the element's own
  // test does.
  const OdSmartPtr<OdDgView> view = odDgOpenDisplayView(viewId);
  if (view.isNull())
    return std::fabs(getThickness()) <= 1e-10;
  return OdDgDisplaySwitches::fromView(*view).dimensionsShown;
}

void OdDgDimension::setDatabaseDefaults(OdDgDatabase* database, bool children)
{
  assertWriteEnabled(true, true);
  OdDgGraphicsElement::setDatabaseDefaults(database, children);
}

#include <algorithm>
#include <cmath>

#include "DbLayoutSource.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGsLayoutHelper.h"
#include "views/DgnViews.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The frame a perspective view shows at its target, as the drawing
// places it: a lens of a 36 x 24 mm frame at the camera's distance, the
// view's proportions kept.
void perspectiveField(double distance, double lens, double aspect, double& width, double& height)
{
  if (aspect >= 1.5)
  {
    width = 36.0 * distance / lens;
    height = width / aspect;
  }
  else
  {
    height = 24.0 * distance / lens;
    width = height * aspect;
  }
}

// Whether any of the box (eye coordinates, relative to the target) falls
// within the view's frame.
bool showsAnyOf(const OdAbstractViewPE& pe, const OdRxObject* view, const OdGeExtents3d& box)
{
  const double w = pe.fieldWidth(view), h = pe.fieldHeight(view);
  const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  double x0 = lo.x, y0 = lo.y, x1 = hi.x, y1 = hi.y, width = w, height = h;
  if (pe.isPerspective(view))
  {
    const double d = pe.direction(view).length();
    const double lens = pe.lensLength(view);
    if (!(d > 0.0) || !(lens > 0.0) || !(h > 0.0))
      return true;
    // What lies behind the camera is not seen; a box reaching past the
    // camera's plane may fill the frame.
    if (lo.z >= d)
      return false;
    if (hi.z >= d)
      return true;
    perspectiveField(d, lens, w / h, width, height);
    x0 = y0 = 1e300;
    x1 = y1 = -1e300;
    for (int i = 0; i < 8; ++i)
    {
      const OdGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      const double s = d / (d - c.z);
      x0 = std::min(x0, c.x * s);
      x1 = std::max(x1, c.x * s);
      y0 = std::min(y0, c.y * s);
      y1 = std::max(y1, c.y * s);
    }
  }
  return x1 >= -width / 2 && x0 <= width / 2 && y1 >= -height / 2 && y0 <= height / 2;
}
} // namespace

bool fitActiveViewToModelSpace(OdDbDatabase* database)
{
  if (!database)
    return false;
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getViewportTableId().openObject().get());
  if (table.isNull())
    return false;
  const OdDbObjectId activeId = table->getAt(OdString(L"*Active"));
  if (activeId.isNull())
    return false;
  odDbRegisterViewportAbstractView();
  OdDbObjectPtr active = activeId.openObject(OdDb::kForWrite);
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(active.get());
  if (pe.isNull())
    return false;
  OdGeExtents3d eye;
  if (!pe->viewExtents(active.get(), eye) || !eye.isValidExtents() || showsAnyOf(*pe, active.get(), eye))
    return false;
  if (!pe->zoomToEyeExtents(active.get(), eye, 1.02))
    return false;
  if (pe->isPerspective(active.get()))
  {
    // Far enough back that the frame at the target takes the extents in,
    // and past their near side.
    const double w = pe->fieldWidth(active.get()), h = pe->fieldHeight(active.get());
    const double lens = pe->lensLength(active.get());
    OdGeVector3d direction = pe->direction(active.get());
    if (lens > 0.0 && !direction.isZeroLength())
    {
      const double distance = lens * std::max(w / 36.0, h / 24.0) + std::max(0.0, eye.maxPoint().z);
      direction.normalize();
      pe->setView(active.get(), pe->target(active.get()), direction * distance, pe->upVector(active.get()), w, h,
                  true);
    }
  }
  // Planes placed for the saved view mean nothing for the fitted one.
  pe->setFrontClipOn(active.get(), false);
  pe->setBackClipOn(active.get(), false);
  return true;
}
} // namespace TD_DGN_IMPORT

// A raster frame draws the image its attachment names; the attachment and
// the image services live with the references, which fill the hooks.
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"

bool OdDgRasterFrame::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (odDgElementHooks().rasterFrameWorldDraw)
    return odDgElementHooks().rasterFrameWorldDraw(*this, wd);
  return OdDgGraphicsElement::subWorldDraw(wd);
}

void OdDgRasterFrame::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (odDgElementHooks().rasterFrameViewportDraw)
    odDgElementHooks().rasterFrameViewportDraw(*this, vd);
  else
    OdDgGraphicsElement::subViewportDraw(vd);
}

// A raster frame draws the image its attachment names; the attachment and
// the image services live with the references, which fill the hooks.
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"
#include "database/DgDatabase.h"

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

OdResult OdDgRasterFrame::subGetGeomExtents(OdGeExtents3d& extents) const
{
  if (odDgElementHooks().rasterFrameExtents)
    return odDgElementHooks().rasterFrameExtents(*this, extents);
  return OdDgGraphicsElement::subGetGeomExtents(extents);
}

OdResult OdDgRasterFrame::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  if (odDgElementHooks().rasterFrameViewExtents)
    return odDgElementHooks().rasterFrameViewExtents(*this, view, extents);
  return OdDgGraphicsElement::subGetGeomExtentsForView(view, extents);
}

OdResult OdDgRasterFrame::subErase(bool erasing)
{
  // The link is asked for while the frame is not erased: an erased frame
  // no longer counts as its attachment's.
  const auto mutualAttachment = [&]() {
    return !m_erasingPartner && odDgElementHooks().rasterFrameMutualAttachment
               ? odDgElementHooks().rasterFrameMutualAttachment(*this)
               : OdDgElementId();
  };
  OdDgElementId attachmentId = erasing ? mutualAttachment() : OdDgElementId();
  const OdResult r = applyErasedState(erasing);
  if (!erasing && r == eOk)
    attachmentId = mutualAttachment();
  OdDgDatabase* db = elementId().database();
  if (r != eOk || attachmentId.isNull() || !db || attachmentId.isErased() == erasing)
    return r;
  // An erased attachment is opened as erased to be brought back.
  OdDgElementPtr attachment = erasing ? db->openForWrite(attachmentId) : attachmentId.openObject(true);
  if (attachment.isNull())
    return r;
  // The mark keeps the attachment's own erase from coming back here.
  m_erasingPartner = true;
  struct Clear
  {
    bool& mark;
    ~Clear() { mark = false; }
  } clear{m_erasingPartner};
  attachment->erase(erasing);
  return r;
}

// How a raster attachment draws, measures, erases and copies itself. An
// attachment that has a raster frame leaves the drawing to the frame.
#include <array>
#include <cmath>

#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgPoolLock.h"
#include "models/DgViewClasses.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterDrawKit.h"
#include "references/DgRasterImageDraw.h"

namespace
{
OdGeVector3d unitOrSame(const OdGeVector3d& v)
{
  const double n = v.length();
  return n > 0.0 ? v / n : v;
}

void addParallelogram(OdGeExtents3d& extents, const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v)
{
  extents.set(o, o);
  extents.addPoint(o + u);
  extents.addPoint(o + v);
  extents.addPoint(o + u + v);
}

std::vector<std::vector<OdGePoint2d>> loopsOf(const OdDgRasterAttachmentHeader& a, bool masks, double offU,
                                               double offV, double sx, double sy)
{
  std::vector<std::vector<OdGePoint2d>> loops;
  const OdUInt32 n = masks ? a.getClipMaskCount() : a.getClipBoundaryCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdGePoint2dArray points;
    if (!(masks ? a.getClipMask(i, points) : a.getClipBoundary(i, points)))
      continue;
    std::vector<OdGePoint2d> loop = odDgRasterCleanLoop(std::vector<OdGePoint2d>(points.begin(), points.end()), 1e-8);
    if (std::fabs(sx - 1.0) > 1e-10 || std::fabs(sy - 1.0) > 1e-10)
      for (OdGePoint2d& p : loop)
        p.set((p.x - offU) * sx, (p.y - offV) * sy);
    loops.push_back(loop);
  }
  return loops;
}
} // namespace

bool OdDgRasterAttachmentHeader::hasRenderComponent() const { return !render(false).isNull(); }

// The loops are numbered in 16 bits, as the records count them; an index
// outside the list leaves the points as they were and is no failure.
bool OdDgRasterAttachmentHeader::getClipBoundary(OdUInt32 index, OdGePoint2dArray& points) const
{
  index &= 0xFFFFu;
  if (index < getClipBoundaryCount())
    points = getClipBoundary(index);
  return true;
}

bool OdDgRasterAttachmentHeader::getClipMask(OdUInt32 index, OdGePoint2dArray& points) const
{
  index &= 0xFFFFu;
  if (index < getClipMaskCount())
    points = getClipMask(index);
  return true;
}

bool OdDgRasterAttachmentHeader::subWorldDraw(OdGiWorldDraw*) const { return false; }

OdUInt32 OdDgRasterAttachmentHeader::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  if (!isDrawnThroughFrame() && !getRasterFrameId().isNull())
    return 0;
  if (traits)
    traits->setLayer(nullptr);
  return 1;
}

void OdDgRasterAttachmentHeader::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  // 1. The frame draws the image of an attachment that has one.
  const OdDgElementId frameId = getRasterFrameId();
  if (!isDrawnThroughFrame() && !frameId.isNull())
    return;
  // 2. Clip loops changed on the frame come over first.
  if (isClipSyncPending())
    syncClipsFromFrame();
  // 3. The view switches (views 1 to 8).
  if (!odDgRasterShownInView(vd, [&](OdUInt32 index) { return getViewDisplay(index + 1); }))
    return;
  // 4. No file name, nothing.
  const OdString name = getFileName();
  if (name.isEmpty())
    return;

  OdGePoint3d origin;
  OdGeVector3d u, v;
  std::shared_ptr<OdGiRasterImage> image;
  // The part of a PDF page drawn against the frame's whole placement.
  OdGePoint2d ratio(1.0, 1.0), offset;
  {
    // 5. Loading under the element's lock while the database loads on
    // several threads.
    OdDgElementPoolLock lock(elementId(), database());
    if (odDgRasterIsPdfName(name))
    {
      // 6. A PDF page is shown only through the part of it the frame's
      // view needs; without a frame nothing.
      if (frameId.isNull())
        return;
      const OdDgElementPtr holder = frameId.openObject();
      const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(holder.get());
      if (!frame)
        return;
      OdGePoint3d f;
      OdGeVector3d fu, fv, fn;
      frame->getTransformation().getCoordSystem(f, fu, fv, fn);
      image = getImageHolder().getVisiblePdfImage(vd, frame, origin, u, v);
      if (!image || !odDgRasterPartInPlacement(origin, u, v, f, fu, fv, ratio, offset))
        return;
    }
    else
    {
      // 7. An image file.
      image = getImage();
      getOrientation(origin, u, v);
    }
  }
  // 8. Untransformed: along the model's X and Y axes.
  if (!isTransformed())
  {
    u = OdGeVector3d::kXAxis * u.length();
    v = OdGeVector3d::kYAxis * v.length();
  }
  // 9. The frame asks for the vectors in the view's eye plane.
  if (getFramePropertyBit12())
    odDgRasterAxesToEyePlane(vd, u, v);
  // 10. No image: nothing at all.
  if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0)
    return;

  OdDgRasterShow show(origin, u, v, image);
  show.transparent = getTransparencyOn();
  show.clipOn = getClipOn();
  const bool rendering = hasRenderComponent();
  OdGiSubEntityTraits& traits = vd->subEntityTraits();
  // 11. Two-colour images in the foreground and background colours.
  if (odDgRasterPaletteCount(*image) == 2)
  {
    OdUInt32 c0 = 0, c1 = 0xFFFFFF;
    odDgRasterTwoColors(*image, c0, c1);
    if (getInvertOn())
      std::swap(c0, c1);
    show.twoColor = true;
    show.firstColor = c1;
    show.secondColor = c0;
    if (rendering)
    {
      const OdUInt32 fg = getForegroundColor(), bg = getBackgroundColor();
      odDgRasterSetTrueColor(traits, odDgRasterTrueColor(fg));
      if (!show.transparent)
        odDgRasterSetTwoColorBackground(traits, odDgRasterTrueColor(bg));
      else
        odDgRasterKeepForegroundLegible(vd, traits, fg, false);
    }
  }
  // 12, 13. Clip boundaries and masks in pixels, cut against the image.
  const std::vector<std::vector<OdGePoint2d>> clips = loopsOf(*this, false, offset.x, offset.y, ratio.x, ratio.y);
  const std::vector<std::vector<OdGePoint2d>> masks = loopsOf(*this, true, offset.x, offset.y, ratio.x, ratio.y);
  std::vector<std::vector<OdGePoint3d>> polygons;
  odDgRasterClipLoops(show.boundary, image->pixelWidth(), image->pixelHeight(), clips, masks, polygons, false);
  // 14, 15. Pick outlines.
  odDgRasterDrawPickOutlines(vd, odDgRasterPixelToWorld(origin, u, v), polygons, false);
  // 16. Tint (the first stored colour) unless white.
  if (rendering)
  {
    const OdUInt32 t = getTransparentColor();
    show.tinted = true;
    show.tint = odDgRasterRgbOf(t);
    show.contrast = getLevelA();
    show.brightness = getLevelB();
  }
  // 17.
  odDgRasterDrawImage(vd, show);
}

OdResult OdDgRasterAttachmentHeader::subGetGeomExtents(OdGeExtents3d& extents) const
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  getOrientation(origin, u, v);
  const std::shared_ptr<OdGiRasterImage> image = getImage();
  if (image && image->pixelWidth() > 0 && image->pixelHeight() > 0)
  {
    u *= double(image->pixelWidth());
    v *= double(image->pixelHeight());
  }
  else
  {
    const OdGePoint2d extent = getExtent();
    u = unitOrSame(u) * extent.x;
    v = unitOrSame(v) * extent.y;
  }
  addParallelogram(extents, origin, u, v);
  return eOk;
}

OdResult OdDgRasterAttachmentHeader::subGetGeomExtentsForView(const OdDgElementId& viewId,
                                                             OdGeExtents3d& extents) const
{
  const std::shared_ptr<OdGiRasterImage> image = getImage();
  const bool hasImage = image && image->pixelWidth() > 0 && image->pixelHeight() > 0;
  OdDgElementPtr holder;
  const OdDgView* view = nullptr;
  if (getFramePropertyBit12() && !viewId.isNull())
  {
    holder = viewId.openObject();
    view = dynamic_cast<const OdDgView*>(holder.get());
  }
  if (!view)
    return hasImage ? subGetGeomExtents(extents) : eOk;
  // A camera view turns by its camera's rotation, others by their own.
  const std::array<double, 9> r = view->isCameraOn() ? view->getCameraRotation() : view->getRotation();
  OdGeMatrix3d rotation;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rotation(j, i) = r[3 * i + j];
  OdGePoint3d origin;
  OdGeVector3d u, v;
  getOrientation(origin, u, v);
  if (!hasImage)
    return eOk;
  u.transformBy(rotation);
  v.transformBy(rotation);
  addParallelogram(extents, origin, u * double(image->pixelWidth()), v * double(image->pixelHeight()));
  return eOk;
}

OdResult OdDgRasterAttachmentHeader::subErase(bool erasing)
{
  const OdResult r = applyErasedState(erasing);
  if (r != eOk || !erasing || m_erasingFrame)
    return r;
  OdDgDatabase* db = elementId().database();
  if (!db || elementId().getHandle() == 0)
    return r;
  const OdDgElementId frameId = getRasterFrameId();
  if (frameId.isNull() || frameId.isErased())
    return r;
  OdDgElementPtr frame = db->openForWrite(frameId);
  OdDgRasterFrame* f = dynamic_cast<OdDgRasterFrame*>(frame.get());
  if (!f || f->isErasingPartner())
    return r;
  // The mark keeps the frame's own erase from coming back here.
  m_erasingFrame = true;
  struct Clear
  {
    bool& mark;
    ~Clear() { mark = false; }
  } clear{m_erasingFrame};
  f->erase(true);
  return r;
}

OdDgElementPtr OdDgRasterAttachmentHeader::clone() const
{
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  OdDgRasterAttachmentHeader* made = dynamic_cast<OdDgRasterAttachmentHeader*>(copy.get());
  if (!made)
    throw OdError(eNotThatKindOfClass);
  const std::vector<OdDgElementPtr> parts = allComponents(false);
  made->resetComponents();
  for (const OdDgElementPtr& part : parts)
  {
    OdDgElementPtr partCopy = odDgCopyOfElement(*part);
    if (partCopy->isKindOf(OdDgRasterAttachmentComponentGeo::desc()) && made->m_keptGeo.isNull())
      made->m_keptGeo = partCopy;
    else if (partCopy->isKindOf(OdDgRasterAttachmentComponentRender::desc()) && made->m_keptRender.isNull())
      made->m_keptRender = partCopy;
    else
      made->m_keptOthers.push_back(partCopy);
  }
  // A copy never shares the frame of its source.
  made->setRasterFrameId(OdDgElementId());
  made->markAsClone();
  return copy;
}

// A raster frame and its raster attachment: the frame finds the attachment
// whose element-id dependency linkage (0x56D0) lists the frame's handle,
// links itself to another, tests that the link holds both ways, and copies
// settings between the two.
#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "database/DgDatabase.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterFrameClips.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
// Written into a new linkage only. The search below does not compare them: listsHandle goes by the
// handle alone, so a dependency linkage with another application id links the frame too when it
// lists the frame's handle.
constexpr OdUInt16 kFrameAppId = 10011;
constexpr OdUInt16 kFrameAppValue = 1;
// Option 1 in bits 8-9 of the linkage's first word.
constexpr OdUInt16 kFrameLinkFlags = 0x0100;
constexpr int kTypeRasterAttachment = 90;

// A zero handle belongs to a frame that has not been given one yet. It is refused before the
// linkage is parsed, so a stray zero root cannot link such a frame.
bool listsHandle(const OdDgLinkageBytes& linkage, OdUInt64 handle)
{
  OdDgElementIdDependency d;
  if (handle == 0 || !odDgReadElementIdDependency(linkage, d))
    return false;
  return std::find(d.roots.begin(), d.roots.end(), handle) != d.roots.end();
}

// The attachment's components of one class, in order.
template <class Component> std::vector<OdSmartPtr<Component>> componentsOf(const OdDgElement& attachment)
{
  std::vector<OdSmartPtr<Component>> out;
  for (const OdDgElementId& id : attachment.childIds())
  {
    // Erased components still have ids in the list. They are passed over so that tables.front() in
    // updateFromAttachment is the first live table.
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (Component* c = dynamic_cast<Component*>(e.get()))
      out.push_back(OdSmartPtr<Component>(c));
  }
  return out;
}

// The kind of image the attachment has loaded, by its colour depth: 9 two
// colours, 2 and 3 palettes (up to 4 and up to 8 bits), 1 true colour (up
// to 24 bits), 6 more; 0 while none is loaded. Nothing is loaded for it.
OdInt16 loadedImageKind(const OdDgRasterAttachmentHeader& raster)
{
  const std::shared_ptr<OdGiRasterImage> image = raster.getImageHolder().image;
  if (!image)
    return 0;
  const OdUInt32 depth = image->colorDepth();
  // The limits are tested from the smallest up, so each depth stops at the first that holds it: 8
  // bits gives 3, 24 gives 1 and 32 falls through to 6.
  if (depth <= 1)
    return 9;
  if (depth <= 4)
    return 2;
  if (depth <= 8)
    return 3;
  return depth <= 24 ? 1 : 6;
}

} // namespace

OdUInt8 odDgRasterFrameLevel(double fraction)
{
  // Infinities leave here with 0 as well, so the clamp below sees finite values only.
  if (!std::isfinite(fraction))
    return 0;
  const double scaled = std::min(std::max(fraction, 0.0), 1.0) * 255.0;
  const double whole = std::floor(scaled);
  // For 0.5 the scaled value is 127.5: the floor is 127, the remainder of 0.5 adds one and 128 is
  // stored. A fraction of 1 gives 255 with no remainder, so the sum stays within a byte.
  return static_cast<OdUInt8>(whole + (scaled - whole >= 0.5 ? 1.0 : 0.0));
}

// Answers from the last successful search or link and does not walk the model; null means not
// found so far, not that there is no attachment.
OdDgElementId OdDgRasterFrame::getCachedRasterReferenceId() const
{
  return m_referenceFound ? m_rasterReference : OdDgElementId();
}

// Walks the control elements of the frame's root model until a raster attachment has a dependency
// linkage that lists the frame's handle; the first match wins. A hit is kept, a miss is not, so an
// unlinked frame walks the model again at each call, and an attachment added later is still found.
OdDgElementId OdDgRasterFrame::getRasterReferenceId() const
{
  if (m_referenceFound)
    return m_rasterReference;
  const OdUInt64 own = elementId().isNull() ? 0 : elementId().getHandle();
  const OdDgElementId modelId = own == 0 ? OdDgElementId() : getRootModelId();
  OdDgElementPtr modelElement = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(modelElement.get());
  if (!model || own == 0)
    return OdDgElementId();
  for (auto it = model->createControlElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    OdDgElementPtr e = it->item().openObject();
    if (e.isNull() || e->getElementType() != kTypeRasterAttachment)
      continue;
    for (const OdDgLinkageBytes* b : e->linkages().linkages(kDependencyLinkage))
      if (listsHandle(*b, own))
      {
        m_rasterReference = it->item();
        m_referenceFound = true;
        return m_rasterReference;
      }
  }
  return OdDgElementId();
}

// A null id, or one that is no raster attachment, is ignored without an error, so this call cannot
// be used to unlink a frame.
void OdDgRasterFrame::setRasterReferenceId(const OdDgElementId& id)
{
  if (id.isNull())
    return;
  OdDgElementPtr next = id.openObject();
  if (next.isNull() || next->getElementType() != kTypeRasterAttachment)
    return;
  // The old attachment has to be looked up before anything is written, since its linkages must
  // stop listing this frame. Setting the same attachment again ends here and adds no second
  // linkage.
  const OdDgElementId old = getRasterReferenceId();
  if (old == id)
    return;
  const OdUInt64 own = elementId().isNull() ? 0 : elementId().getHandle();
  if (!old.isNull())
  {
    OdDgElementPtr previous = old.openObject();
    if (!previous.isNull())
    {
      previous->assertWriteEnabled();
      // Only the linkages that list this frame go; the others come back
      // in their order.
      std::vector<OdDgLinkageBytes> kept;
      // The linkages are copied by value first, because the pointers the loop walks refer to the
      // list that removeLinkages empties.
      for (const OdDgLinkageBytes* b : previous->linkages().linkages(kDependencyLinkage))
        if (!listsHandle(*b, own))
          kept.push_back(*b);
      previous->removeLinkages(kDependencyLinkage);
      // The first four bytes of a linkage are its header. The id is passed separately, so only
      // what follows the header is handed over, and a linkage with nothing behind it is dropped.
      for (const OdDgLinkageBytes& b : kept)
        if (b.size() > 4)
          previous->addRawLinkage(kDependencyLinkage, b.data() + 4, b.size() - 4);
    }
  }
  // A frame without a handle has nothing the linkage could list.
  if (own != 0)
  {
    next->assertWriteEnabled();
    OdDgElementIdDependency d;
    d.appId = kFrameAppId;
    d.appValue = kFrameAppValue;
    d.flags = kFrameLinkFlags;
    d.roots.push_back(own);
    const OdDgLinkageBytes whole = odDgMakeElementIdDependency(d);
    next->addRawLinkage(kDependencyLinkage, whole.data() + 4, whole.size() - 4);
  }
  // Kept even when no linkage was written, so a frame without a handle still answers with this id.
  m_rasterReference = id;
  m_referenceFound = true;
}

// Makes the link first, then copies settings: 2 reads the attachment into the frame, 1 goes
// through updateAttachment, and any other mode stops after the link.
void OdDgRasterFrame::setRasterReferenceId(const OdDgElementId& id, int mode)
{
  setRasterReferenceId(id);
  if (mode != 1 && mode != 2)
    return;
  if (mode == 2)
    updateFromAttachment(true, true, true);
  else
    updateAttachment(true, true, true);
  // The ids differ when the one-argument call refused `id`; that object must not be pointed back
  // at this frame.
  if (elementId().isNull() || elementId().getHandle() == 0 || getRasterReferenceId() != id)
    return;
  OdDgElementPtr e = id.openObject();
  if (OdDgRasterAttachmentHeader* raster = dynamic_cast<OdDgRasterAttachmentHeader*>(e.get()))
    if (raster->getRasterFrameId() != elementId())
      raster->setRasterFrameId(elementId());
}

// The link has two halves: the attachment's linkage lists the frame, which getRasterReferenceId
// establishes, and the attachment's own frame id names the frame. Settings pass from the frame to
// the attachment only when both agree.
bool OdDgRasterFrame::isLinkMutual() const
{
  if (elementId().isNull() || !elementId().database() || elementId().getHandle() == 0)
    return false;
  const OdDgElementId attachmentId = getRasterReferenceId();
  if (attachmentId.isNull())
    return false;
  OdDgElementPtr e = attachmentId.openObject(true);
  const OdDgRasterAttachmentHeader* raster = dynamic_cast<const OdDgRasterAttachmentHeader*>(e.get());
  return raster && raster->getRasterFrameId() == elementId();
}

void OdDgRasterFrame::updateFromAttachment(bool names, bool geometry, bool display)
{
  const OdDgElementId attachmentId = getRasterReferenceId();
  if (attachmentId.isNull())
    return;
  OdDgElementPtr e = attachmentId.openObject(true);
  // The setters below end in afterChange, which would push a half-copied state back to the
  // attachment. While this is false, updateAttachment returns at once. The attachment is opened
  // before the switch goes off, so a failure there leaves it untouched.
  m_attachmentSync = false;
  const OdDgRasterAttachmentHeader* raster = dynamic_cast<const OdDgRasterAttachmentHeader*>(e.get());
  try
  {
    if (raster && names)
    {
      // Layer overrides are kept by layer index and mean nothing for another file. They have to go
      // before setFileName makes the two names equal.
      if (raster->getFileName() != getFileName())
        clearPdfLayerVisibility();
      // Texts already alike stay as stored.
      if (getFileName() != raster->getFileName())
        setFileName(raster->getFileName());
      if (getAlternateFileName() != raster->getAlternateFileName())
        setAlternateFileName(raster->getAlternateFileName());
      if (getKey4Text() != raster->getKey4Text())
        setKey4Text(raster->getKey4Text());
      if (getKey2Text() != raster->getKey2Text())
        setKey2Text(raster->getKey2Text());
    }
    if (raster && geometry)
    {
      OdGePoint3d origin;
      OdGeVector3d u, v;
      raster->getOrientation(origin, u, v);
      OdGeMatrix3d m;
      m.setCoordSystem(origin, u, v, OdGeVector3d::kZAxis);
      setTransformation(m);
      setExtent(raster->getExtent());
      // A resolution that is not positive in both directions counts as unknown, and the frame
      // keeps its own.
      const OdGePoint2d dpi = raster->getScanResolution();
      if (dpi.x > 0.0 && dpi.y > 0.0)
        setScanResolution(dpi);
    }
    if (raster && display)
    {
      // Bit 22 is changed in a copy of the whole word, so the copy is written back before the
      // plane, view, transparency and clip setters run; written after them it would undo their
      // bits.
      OdUInt32 flags = getFrameDisplayFlags();
      flags = raster->getRenderBit22() ? (flags | (1u << 22)) : (flags & ~(1u << 22));
      setFrameDisplayFlags(flags);
      setRenderMode(raster->getRenderMode());
      setRenderValue1(raster->getRenderValue1());
      setRenderValue2(raster->getRenderValue2());
      setLevelA(raster->getLevelAByte());
      setLevelB(raster->getLevelBByte());
      setFrameDisplayPlane(raster->getDisplayPlane());
      OdDgDatabase* db = elementId().database() ? elementId().database() : database();
      // A colour the attachment does not hold (no rendering component for
      // the tint and the fourth colour) leaves the frame's as it is,
      // still waiting for its default.
      OdUInt32 rgb = 0;
      if (raster->getTintColor(rgb))
        setColorValue(1, OdDgColorTable::getColorIndexByRGB(db, rgb));
      setColorValue(3, OdDgColorTable::getColorIndexByRGB(db, raster->getForegroundColor()));
      setColorValue(2, OdDgColorTable::getColorIndexByRGB(db, raster->getBackgroundColor()));
      if (raster->getRenderColor4(rgb))
        setColorValue(4, OdDgColorTable::getColorIndexByRGB(db, rgb));
      // The attachment counts views from 1 and the frame from 0: view 1 becomes index 0, view 8
      // index 7.
      for (OdUInt32 view = 1; view <= 8; ++view)
        setViewDisplay(view - 1, raster->getViewDisplay(view));
      setTransparencyOn(raster->getTransparencyOn());
      setClipOn(raster->getClipOn());
      const OdInt16 imageKind = loadedImageKind(*raster);
      // The kind has to be set before the levels, because it decides where the frame stores them.
      // With no image loaded the kind is 0, and for 0 and 6 no branch below runs, so the levels
      // stay as they are.
      setImageKind(imageKind);
      const double opacity = raster->getOpacity();
      const OdInt16 kind = imageKind;
      if (kind == 9)
      {
        // The two pixel values' transparencies, swapped when the image is
        // shown inverted; an entry the table lacks counts as clear.
        const auto tables = componentsOf<OdDgRasterAttachmentComponentTransparency>(*raster);
        const OdUInt32 count = tables.empty() ? 0u : tables.front()->getEntriesCount();
        const double first = count > 0 ? tables.front()->getEntry(0).transparency : 0.0;
        const double second = count > 1 ? tables.front()->getEntry(1).transparency : 0.0;
        const bool inverted = raster->getInvertOn();
        // With entries of 0 and 0.5 the two levels become 0 and 128, or 128 and 0 when the image
        // is inverted.
        setTwoColorLevel(odDgRasterFrameLevel(inverted ? second : first));
        setTableTransparencyLevel(odDgRasterFrameLevel(inverted ? first : second));
      }
      else if (kind == 1)
      {
        const auto tables = componentsOf<OdDgRasterAttachmentComponentRGBTransparency>(*raster);
        if (!tables.empty() && tables.front()->getEntriesCount() > 0)
        {
          // The frame has room for one transparent colour, so only the first range is used, and of
          // that its second colour.
          const OdDgRasterRGBTransparencyEntry entry = tables.front()->getEntry(0);
          setTableTransparencyLevel(odDgRasterFrameLevel(entry.transparency));
          setTransparentRgb(entry.color2);
        }
        setOpacityLevel(odDgRasterFrameLevel(opacity));
      }
      else if (kind == 2 || kind == 3)
      {
        const auto tables = componentsOf<OdDgRasterAttachmentComponentTransparency>(*raster);
        if (!tables.empty() && tables.front()->getEntriesCount() > 0)
        {
          const OdDgRasterTransparencyEntry entry = tables.front()->getEntry(0);
          setTableTransparencyLevel(odDgRasterFrameLevel(entry.transparency));
          setTransparentIndex(entry.index);
        }
        setOpacityLevel(odDgRasterFrameLevel(opacity));
      }
    }
  }
  catch (...)
  {
    // The switch goes back on before the exception leaves; otherwise later setters would silently
    // stop reaching the attachment.
    m_attachmentSync = true;
    throw;
  }
  m_attachmentSync = true;
}

void OdDgRasterFrame::updateAttachment(bool names, bool geometry, bool display)
{
  // The switch is tested first because it costs nothing, while isLinkMutual may walk the model and
  // opens the attachment.
  if (!m_attachmentSync || !isLinkMutual())
    return;
  OdDgElementPtr e = getRasterReferenceId().openObject();
  OdDgRasterAttachmentHeader* raster = dynamic_cast<OdDgRasterAttachmentHeader*>(e.get());
  if (!raster)
    return;
  raster->assertWriteEnabled();
  // The names must be compared before updateFromFrame copies the frame's name over, since
  // afterwards they would no longer differ and the old file's layer overrides would stay.
  if (names && raster->getFileName() != getFileName())
    clearPdfLayerVisibility();
  raster->updateFromFrame(names, geometry, display);
}

// Only sets a mark on the attachment; no clip is copied here. Without a link that holds both ways
// nothing happens.
void OdDgRasterFrame::markAttachmentClipsChanged()
{
  if (elementId().isNull() || elementId().getHandle() == 0 || !isLinkMutual())
    return;
  OdDgElementPtr e = getRasterReferenceId().openObject();
  if (OdDgRasterAttachmentHeader* raster = dynamic_cast<OdDgRasterAttachmentHeader*>(e.get()))
  {
    raster->assertWriteEnabled();
    raster->setClipSyncPending(true);
  }
}

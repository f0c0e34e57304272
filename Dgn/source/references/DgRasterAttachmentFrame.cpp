// What a raster attachment does with its raster frame: it takes the
// frame's settings, passes its own to the frame, tells whatever draws the
// frame that it changed, makes its clip components anew from the frame's
// clip loops when the frame says they changed, and gets a frame of its own
// when it is new.
#include <cmath>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGsDevice.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "references/DgRasterComponentElements.h"

namespace
{
// The frame the attachment names, erased or not; an id that does not open
// gives none, one that opens to an element of another class is an error.
OdSmartPtr<OdDgRasterFrame> frameOf(const OdDgRasterAttachmentHeader& attachment)
{
  const OdDgElementId id = attachment.getRasterFrameId();
  if (id.isNull())
    return OdSmartPtr<OdDgRasterFrame>();
  OdDgElementPtr e = id.openObject(true);
  if (e.isNull())
    return OdSmartPtr<OdDgRasterFrame>();
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get());
  if (!frame)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<OdDgRasterFrame>(frame);
}
} // namespace

void OdDgRasterAttachmentHeader::updateFromFrame(bool names, bool geometry, bool display)
{
  OdSmartPtr<OdDgRasterFrame> frame = frameOf(*this);
  if (frame.isNull())
    return;
  assertWriteEnabled();
  struct Taking
  {
    bool& flag;
    bool was;
    explicit Taking(bool& f) : flag(f), was(f) { flag = true; }
    ~Taking() { flag = was; }
  } taking(m_takingFromFrame);
  if (names)
  {
    // Texts already alike stay as stored.
    if (getFileName() != frame->getFileName())
      setFileName(frame->getFileName());
    if (getAlternateFileName() != frame->getAlternateFileName())
      setAlternateFileName(frame->getAlternateFileName());
    if (getKey4Text() != frame->getKey4Text())
      setKey4Text(frame->getKey4Text());
    if (getKey2Text() != frame->getKey2Text())
      setKey2Text(frame->getKey2Text());
  }
  if (geometry)
  {
    const OdGeMatrix3d m = frame->getTransformation();
    const OdGeVector3d u(m.entry[0][0], m.entry[1][0], m.entry[2][0]);
    const OdGeVector3d v(m.entry[0][1], m.entry[1][1], m.entry[2][1]);
    setOrigin(OdGePoint3d(m.entry[0][3], m.entry[1][3], m.entry[2][3]));
    const OdGePoint2d dpi = frame->getScanResolution();
    if (dpi.x != 0.0 && dpi.y != 0.0)
      setScanResolution(dpi);
    setExtent(frame->getExtent());
    // The vectors last: the extent and resolution setters scale them.
    setUVector(u);
    setVVector(v);
    // The frame's vectors stand; the extent follows them as the vector
    // setters keep it in step with the pixels.
  }
  if (display)
  {
    setRenderBit22((frame->getFrameDisplayFlags() & (1u << 22)) != 0);
    setRenderMode(frame->getRenderMode());
    setRenderValue1(frame->getRenderValue1());
    setRenderValue2(frame->getRenderValue2());
    setLevelAByte(frame->getLevelA());
    setLevelBByte(frame->getLevelB());
    setDisplayPlane(frame->getFrameDisplayPlane());
    for (OdUInt32 view = 1; view <= 8; ++view)
      setViewDisplay(view, frame->getViewDisplay(view - 1));
    setTransparencyOn(frame->getTransparencyOn());
    // Only the colours the frame holds (a new frame waits for its
    // defaults): frame numbers 1 transparent, 2 background, 3 foreground,
    // 4 fourth.
    OdDgDatabase* db = frame->elementId().database() ? frame->elementId().database() : frame->database();
    if (frame->hasColor(1))
      setTransparentColor(OdDgColorTable::lookupRGB(db, frame->getColorValue(1)));
    if (frame->hasColor(3))
      setForegroundColor(OdDgColorTable::lookupRGB(db, frame->getColorValue(3)));
    if (frame->hasColor(2))
      setBackgroundColor(OdDgColorTable::lookupRGB(db, frame->getColorValue(2)));
    if (frame->hasColor(4))
      setFourthColor(OdDgColorTable::lookupRGB(db, frame->getColorValue(4)));
  }
}

void OdDgRasterAttachmentHeader::frameSettingsChanged(bool names, bool geometry, bool display) const
{
  if (m_takingFromFrame || getRasterFrameId().isNull())
    return;
  notifyFrame(names, geometry, display);
  notifyFrameGraphics();
}

void OdDgRasterAttachmentHeader::notifyFrame(bool names, bool geometry, bool display) const
{
  OdSmartPtr<OdDgRasterFrame> frame = frameOf(*this);
  if (frame.isNull())
    return;
  frame->assertWriteEnabled();
  frame->updateFromAttachment(names, geometry, display);
}

void OdDgRasterAttachmentHeader::notifyFrameGraphics() const
{
  OdSmartPtr<OdDgRasterFrame> frame = frameOf(*this);
  if (frame.isNull())
    return;
  OdGsCache* node = frame->gsNode();
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(frame.get());
  const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
  model->onModified(frame.get(), parent.get());
}

void OdDgRasterAttachmentHeader::syncClipsFromFrame() const
{
  if (!m_clipSyncPending)
    return;
  // Cleared first: the clip operations below ask for the sync themselves,
  // and an attachment without a frame has nothing to take, so its lists
  // stand as they are.
  m_clipSyncPending = false;
  OdSmartPtr<OdDgRasterFrame> frame = frameOf(*this);
  if (frame.isNull())
    return;
  OdDgRasterAttachmentHeader& self = const_cast<OdDgRasterAttachmentHeader&>(*this);
  // The loops come from the frame: the frame is not told of them.
  const bool taking = self.m_takingFromFrame;
  self.m_takingFromFrame = true;
  struct Restore
  {
    bool& flag;
    bool was;
    ~Restore() { flag = was; }
  } restore{self.m_takingFromFrame, taking};
  try
  {
    while (getClipBoundaryCount() > 0)
      self.removeClipBoundary(0, false);
    while (getClipMaskCount() > 0)
      self.removeClipMask(0, false);
    // The loops as the frame keeps them (model coordinates), curves stroked
    // at a fixed chord deviation of a tenth of a unit.
    constexpr double deviation = 0.1;
    // One loop per clip element of the frame, boundaries first.
    for (bool masks : {false, true})
      for (const OdGePoint2dArray& loop : frame->collectClipLoops(masks, OdGePoint2d(0, 0), deviation, 1.0, 1.0))
      {
        if (masks)
          self.addClipMask(loop, false);
        else
          self.addClipBoundary(loop, false);
      }
  }
  catch (...)
  {
    // Not done: asked again on the next use.
    m_clipSyncPending = true;
    throw;
  }
}

void OdDgRasterAttachmentHeader::clipsChangedForFrame(bool boundaries) const
{
  if (m_takingFromFrame)
    return;
  OdSmartPtr<OdDgRasterFrame> frame = frameOf(*this);
  if (frame.isNull())
    return;
  std::vector<OdDgElementId> ids;
  for (const OdDgElementId& id : childIds())
    ids.push_back(id);
  frame->assertWriteEnabled();
  // The frame keeps only the components of that kind among them.
  if (boundaries)
    frame->setClipBoundaryElements(ids);
  else
    frame->setClipMaskElements(ids);
  notifyFrameGraphics();
}

bool OdDgRasterAttachmentHeader::isFrameWanted() const
{
  return m_frameWanted && (recordFlags() & OdDgRecordFlags::kCloneMark) == 0;
}

void OdDgRasterAttachmentHeader::ensureRasterFrame()
{
  if (!isFrameWanted())
    return;
  const OdDgElementId modelId = getRootModelId().isNull() ? storedOwnerId() : getRootModelId();
  OdDgElementPtr modelElement = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
  OdDgModel* model = dynamic_cast<OdDgModel*>(modelElement.get());
  if (!model || elementId().isNull())
    return;
  m_frameWanted = false;
  if (!getRasterFrameId().isNull())
    return;
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::createObject();
  model->addElement(frame.get());
  setRasterFrameId(frame->elementId());
  frame->updateFromAttachment(true, true, true);
}

// The raster attachment's operations on its image, its two-colour
// transparencies, its angles and its frame link, in the form its users
// (the import, the models, the V7 conversion) call them.
#include <cmath>
#include <vector>

#include "OdError.h"
#include "OdGiGeometry.h"
#include "database/DgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterImageDraw.h"

namespace
{
// A vector of length zero comes back unchanged instead of being divided by zero, so a caller can
// test the length of the result to see that there was no direction.
OdGeVector3d unitOf(const OdGeVector3d& v)
{
  const double n = v.length();
  return n > 0.0 ? v / n : v;
}

// The negative Z axis does not count: a raster seen from behind takes the general branch of
// setRotationAngle.
bool isZAxis(const OdGeVector3d& n) { return n.isEqualTo(OdGeVector3d::kZAxis); }
} // namespace

// Without a rendering component the answer is false and rgb keeps the caller's value, which tells
// "no colour" apart from a stored black of 0.
bool OdDgRasterAttachmentHeader::getTintColor(OdUInt32& rgb) const
{
  if (!hasRenderComponent())
    return false;
  rgb = getTransparentColor();
  return true;
}

bool OdDgRasterAttachmentHeader::getRenderColor4(OdUInt32& rgb) const
{
  if (!hasRenderComponent())
    return false;
  rgb = getFourthColor();
  return true;
}

namespace
{
// The first entry with the index decides. An index without an entry reads as 0.0, the same as an
// entry that stores 0.0.
double entryTransparency(const OdDgRasterAttachmentHeader& a, OdUInt8 index)
{
  const OdUInt32 n = a.getTransparencyCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const OdDgRasterTransparencyEntry e = a.getTransparencyEntry(i);
    if (e.index == index)
      return e.transparency;
  }
  return 0.0;
}

// Rewrites the first entry with the index, the one entryTransparency reads, and appends a new
// entry when there is none. Setting the same index again therefore does not lengthen the table.
void setEntryTransparency(OdDgRasterAttachmentHeader& a, OdUInt8 index, double value)
{
  const OdUInt32 n = a.getTransparencyCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdDgRasterTransparencyEntry e = a.getTransparencyEntry(i);
    if (e.index == index)
    {
      e.transparency = value;
      a.setTransparencyEntry(i, e);
      return;
    }
  }
  OdDgRasterTransparencyEntry e;
  e.index = index;
  e.transparency = value;
  a.addTransparencyEntry(e);
}
} // namespace

double OdDgRasterAttachmentHeader::getBackgroundTransparency() const
{
  // Index 0 is the background and 1 the foreground; an inverted raster swaps them. The setter and
  // the foreground pair below must use the same mapping, or a value would be read back from the
  // other colour.
  return entryTransparency(*this, isInverted() ? 1 : 0);
}

void OdDgRasterAttachmentHeader::setBackgroundTransparency(double value)
{
  assertWriteEnabled();
  setEntryTransparency(*this, isInverted() ? 1 : 0, value);
}

double OdDgRasterAttachmentHeader::getForegroundTransparency() const
{
  return entryTransparency(*this, isInverted() ? 0 : 1);
}

void OdDgRasterAttachmentHeader::setForegroundTransparency(double value)
{
  assertWriteEnabled();
  setEntryTransparency(*this, isInverted() ? 0 : 1, value);
}

// The angle is absolute: both directions are built anew from the base axes of the raster's plane,
// so calling this twice with the same angle does not turn the raster twice.
void OdDgRasterAttachmentHeader::setRotationAngle(double angle)
{
  assertWriteEnabled();
  OdGePoint3d origin;
  OdGeVector3d u, v;
  getOrientation(origin, u, v);
  // The directions built below have length one, so the pixel sizes are saved here and multiplied
  // back in at the end.
  const double lu = u.length(), lv = v.length();
  // Parallel or zero vectors give a normal of length zero, and the world X and Y axes are then
  // used.
  const OdGeVector3d n = unitOf(unitOf(u).crossProduct(unitOf(v)));
  const double skew = getSkewAngle();
  OdGeVector3d nu, nv, axis;
  if (isZAxis(n) || n.length() == 0.0)
  {
    nu = OdGeVector3d::kXAxis;
    nv = OdGeVector3d::kYAxis;
    axis = OdGeVector3d::kZAxis;
  }
  else
  {
    nu = n.perpVector();
    nv = n.crossProduct(nu);
    axis = n;
  }
  nu.rotateBy(angle, axis);
  nv.rotateBy(angle, axis);
  // The skew turns V alone, on top of the rotation. With a rotation of 30 degrees and a skew of
  // 10, U points to 30 degrees and V to 90 + 30 + 10 = 130.
  nv.rotateBy(skew, axis);
  setOrientation(origin, nu * lu, nv * lv);
  setRotation(angle);
}

// V is turned by the difference from the stored skew: from 10 degrees to 15 it turns by 5. The
// stored angle must therefore be replaced after the turn, not before it.
void OdDgRasterAttachmentHeader::setSkewAngle(double angle)
{
  assertWriteEnabled();
  OdGePoint3d origin;
  OdGeVector3d u, v;
  getOrientation(origin, u, v);
  const OdGeVector3d n = unitOf(unitOf(u).crossProduct(unitOf(v)));
  // Without a normal there is no axis to turn about; the vectors stay and the angle is still
  // stored.
  if (n.length() > 0.0)
    v.rotateBy(angle - getSkewAngle(), n);
  setOrientation(origin, u, v);
  setSkew(angle);
}

// Without an image both arguments keep what the caller put in them, so they need a value
// beforehand.
void OdDgRasterAttachmentHeader::getImageSize(OdUInt32& width, OdUInt32& height) const
{
  if (const std::shared_ptr<OdGiRasterImage> image = getImage())
  {
    width = image->pixelWidth();
    height = image->pixelHeight();
  }
}

OdUInt32 OdDgRasterAttachmentHeader::getRasterFormat() const
{
  const std::shared_ptr<OdGiRasterImage> image = getImage();
  if (!image)
    return 0;
  // The bands are tested from the deepest down: 32 bits give 6, 24 give 1, 8 give 3, 4 give 2 and
  // 1 gives 9. The 0 above means no image.
  const OdUInt32 d = image->colorDepth();
  if (d > 24)
    return 6;
  if (d >= 9)
    return 1;
  if (d >= 5)
    return 3;
  if (d < 2)
    return 9;
  return 2;
}

OdUInt32 OdDgRasterAttachmentHeader::getPaletteSize() const
{
  const std::shared_ptr<OdGiRasterImage> image = getImage();
  // A palette entry takes four bytes, so 1024 bytes make 256 colours.
  return image ? image->paletteDataSize() / 4 : 0;
}

OdUInt32 OdDgRasterAttachmentHeader::getPaletteColor(OdUInt32 index) const
{
  const std::shared_ptr<OdGiRasterImage> image = getImage();
  if (!image)
    return 0;
  const OdUInt32 size = image->paletteDataSize();
  // Indices wrap at 256: 257 reads entry 1.
  const OdUInt32 i = index % 256;
  // Read only as far as the palette reaches.
  if (size > 4 * 256 || i >= size / 4)
    return 0;
  std::vector<OdUInt8> bytes(size, 0);
  image->paletteData(bytes.data());
  // The entry's third byte lands in bits 16 to 23 and its first in the lowest; the fourth is
  // ignored. Bytes 0x10, 0x20, 0x30 give 0x302010.
  return (OdUInt32(bytes[4 * i + 2]) << 16) | (OdUInt32(bytes[4 * i + 1]) << 8) | bytes[4 * i];
}

OdResult OdDgRasterAttachmentHeader::loadImage(bool assertWrite)
{
  return odDgRasterRequestImageLoad(*this, assertWrite);
}

void OdDgRasterAttachmentHeader::unloadImage(bool assertWrite) { odDgRasterRequestImageUnload(*this, assertWrite); }

// Mode 1 takes the frame's settings and then writes the link back into the frame with 0; mode 2
// writes the link back with 2 and takes nothing. With another mode, or a null frame, just the
// attachment's own side is set.
void OdDgRasterAttachmentHeader::setRasterFrameId(const OdDgElementId& frameId, int mode)
{
  setRasterFrameId(frameId);
  if (frameId.isNull() || (mode != 1 && mode != 2))
    return;
  if (mode == 1)
    updateFromFrame(true, true, true);
  // The frame can point back only to an attachment that has a handle in a database.
  if (elementId().isNull() || elementId().getHandle() == 0 || !elementId().database())
    return;
  OdDgElementPtr e = elementId().database()->openForWrite(frameId);
  if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get()))
    frame->setRasterReferenceId(elementId(), mode == 2 ? 2 : 0);
}

OdDgElementId OdDgRasterAttachmentHeader::getOrCreateRasterFrameId()
{
  const OdDgElementId modelId = getRootModelId().isNull() ? storedOwnerId() : getRootModelId();
  if (modelId.isNull())
    return OdDgElementId();
  const OdDgElementId existing = getRasterFrameId();
  if (!existing.isNull())
    return existing;
  if (!OdDgRasterFrame::desc())
    throw OdError(eNotInitializedYet);
  // Asked for, a frame is made whatever made the attachment: a copy, or one
  // whose first frame went, gets a new one as well.
  OdDgElementPtr modelElement = modelId.openObject(kDgForWrite);
  OdDgModel* model = dynamic_cast<OdDgModel*>(modelElement.get());
  if (!model)
    return OdDgElementId();
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::createObject();
  frame->setDatabaseDefaults(database() ? database() : model->database(), false);
  // The frame joins the model before its id is read for the link below.
  model->addElement(frame.get());
  m_frameWanted = false;
  setRasterFrameId(frame->elementId(), 2);
  return frame->elementId();
}

// An attachment that already belongs to a database accepts that same database or null and keeps
// its own; once it has a handle, even that is refused.
void OdDgRasterAttachmentHeader::setDatabase(OdDgDatabase* db)
{
  OdDgDatabase* own = database();
  if (!own && !db)
    throw OdError(eNoDatabase);
  if (own && db && own != db)
    throw OdError(eWrongDatabase);
  if (elementId().getHandle() != 0)
    throw OdError(eAlreadyInDb);
  OdDgElement::setDatabase(own ? own : db);
}

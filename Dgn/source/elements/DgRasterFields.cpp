// The record fields of raster headers and raster components, read and
// written in place in the element's own data.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordView.h"
#include "tables/DgTableRecord.h"

namespace
{
// Offsets into the raster fields, which follow the display block (and a
// complex header's component count).
constexpr std::size_t kFlagsAt = 0;
// Bytes 2 and 3 have no name here. They survive the setters because each one copies the fields
// whole before putting its value in.
constexpr std::size_t kBackgroundAt = 4;
constexpr std::size_t kForegroundAt = 5;
// Headers.
constexpr std::size_t kXExtentAt = 6;
constexpr std::size_t kYExtentAt = 8;
// The double starts at 12, which is not a multiple of eight, so fields are copied out with memcpy
// instead of being read through a typed pointer.
constexpr std::size_t kResolutionAt = 12;
constexpr std::size_t kScaleAt = 20;
constexpr std::size_t kOriginAt = 28;
// The fixed fields of a header end with its vertex count and word.
constexpr std::size_t kVertexCountAt = 52;
// The count takes bytes 52 to 55 and the word 56 to 59, so the vertices start at byte 60.
constexpr std::size_t kHeaderFields = 60;
// Coordinates beyond this mark a break between vertex runs.
constexpr double kDisconnect = 1e100;
// Components.
constexpr std::size_t kXOffsetAt = 6;
// Bytes 6 and 8 hold the extents in a header and the offsets in a component. The record type must
// therefore be checked before either is read or written.
constexpr std::size_t kYOffsetAt = 8;
constexpr std::size_t kPixelCountAt = 10;
constexpr std::size_t kComponentDataAt = 12;

// Two bits: bit 0 is right justification, bit 1 is lower justification.
constexpr OdUInt16 kJustification = 0x0003;
constexpr OdUInt16 kHorizontal = 0x0004;
// Five bits from bit 3 up, so a format lies between 0 and 31 and is shifted by 3 on its way in and
// out.
constexpr OdUInt16 kFormat = 0x00F8;
constexpr OdUInt16 kColor = 0x0100;
constexpr OdUInt16 kTransparent = 0x0200;
constexpr OdUInt16 kPositive = 0x0400;

// A field that does not lie wholly inside the data reads as zero, so a short record gives defaults
// instead of an error.
template <class T>
T valueAt(const OdDgByteArray& data, std::size_t at)
{
  T v{};
  if (at + sizeof(T) <= data.size())
    std::memcpy(&v, data.data() + at, sizeof(T));
  return v;
}

template <class T>
void putAt(OdDgByteArray& data, std::size_t at, T v)
{
  // Writing past the end grows the data with zeros first, which lets callers append by passing the
  // current size as the offset.
  if (data.size() < at + sizeof(T))
    data.resize(at + sizeof(T), 0);
  std::memcpy(data.data() + at, &v, sizeof(T));
}

// The own data begin with what every graphic record and every complex
// record holds before its kind's fields: the display block and the
// component count. The raster fields follow them.
std::size_t prefixSize(const OdDgElement& element)
{
  OdDgByteArray r;
  // The element is written out in full just to learn the length of its head, so callers that need
  // the prefix more than once should keep it.
  element.writeRecord(r);
  if (r.size() < OdDgRecord::kHeaderSize)
    return 0;
  const OdDgRecordView view(r);
  // The head size counts the record header, which the own data lack, so that is taken off again. A
  // complex record has four more bytes for its component count.
  return view.headSize() + (view.isComplex() ? 4 : 0) - OdDgRecord::kHeaderSize;
}

// The raster fields: the own data after the display block (and count).
OdDgByteArray rasterFields(const OdDgElement& element)
{
  // Returns a copy: changes to it reach the element only through storeOwnData.
  const OdDgByteArray own = odDgElementOwnData(element);
  const std::size_t prefix = prefixSize(element);
  return prefix < own.size() ? OdDgByteArray(own.begin() + static_cast<std::ptrdiff_t>(prefix), own.end())
                             : OdDgByteArray();
}

// The element's record with `fields` as its raster fields behind the
// display block (and count) it has; the record flags (new, modified, open
// mode) stay as they were.
void storeOwnData(OdDgElement& element, const OdDgByteArray& own, std::size_t prefix, const OdDgByteArray& fields)
{
  // Only the prefix is taken from the old data; everything behind it is replaced by the given
  // fields. If the own data are shorter than the prefix, the gap is filled with zeros so that the
  // fields still start at the right offset.
  OdDgByteArray data(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(std::min(prefix, own.size())));
  data.resize(prefix, 0);
  data.insert(data.end(), fields.begin(), fields.end());
  const OdDgByteArray record = odDgRecordWithOwnData(element, data);
  // Saved before the record is read back, since reading replaces the element's state with what the
  // bytes say.
  const OdUInt16 flags = element.recordFlags();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), element.recordSubType());
  element.readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  // All flags are cleared before the saved ones are set, so none that the reading turned on is
  // left over. The modified mark comes last, or restoring the old flags could wipe it out.
  element.setRecordFlags(0xFFFF, false);
  element.setRecordFlags(flags, true);
  element.setModified(true);
}

void storeOwnData(OdDgElement& element, const OdDgByteArray& fields)
{
  storeOwnData(element, odDgElementOwnData(element), prefixSize(element), fields);
}

// The own data, grown to the fixed fields of the element's kind.
OdDgByteArray fieldsOf(const OdDgElement& element, bool header)
{
  OdDgByteArray data = rasterFields(element);
  const std::size_t fixed = header ? kHeaderFields : kComponentDataAt;
  // Only ever grows: data already longer, such as vertices or pixel bytes behind the fixed fields,
  // stay whole.
  if (data.size() < fixed)
    data.resize(fixed, 0);
  return data;
}
} // namespace

const OdDgElement& OdDgRaster::rasterElement() const
{
  // The element methods are reached through the complete object, so this works only when the
  // raster interface is mixed into an element class. Anything else throws.
  const OdDgElement* element = dynamic_cast<const OdDgElement*>(this);
  if (!element)
    throw OdError(eNotThatKindOfClass);
  return *element;
}

OdDgElement& OdDgRaster::rasterElement()
{
  // Casting const away is sound here because this overload is only called on a non-const object.
  return const_cast<OdDgElement&>(static_cast<const OdDgRaster*>(this)->rasterElement());
}

bool OdDgRaster::isHeader() const
{
  return rasterElement().recordType() == 87;
}

OdUInt16 OdDgRaster::flags() const
{
  return valueAt<OdUInt16>(rasterFields(rasterElement()), kFlagsAt);
}

// Changes only the bits in the mask. With flags 0x0514, mask 0x00F8 and bits 0x0020, the format
// bits are cleared to give 0x0504 and the result is 0x0524: format 2 has become 4 and the other
// flags stand.
void OdDgRaster::setFlagBits(OdUInt16 mask, OdUInt16 bits)
{
  OdDgElement& element = rasterElement();
  element.assertWriteEnabled();
  OdDgByteArray data = fieldsOf(element, isHeader());
  const OdUInt16 f = valueAt<OdUInt16>(data, kFlagsAt);
  putAt<OdUInt16>(data, kFlagsAt, static_cast<OdUInt16>((f & ~mask) | (bits & mask)));
  storeOwnData(element, data);
}

// Does nothing on a component; only a header marks its image stale.
void OdDgRaster::imageFieldChanged()
{
  if (isHeader())
    markImageStale();
}

OdUInt32 OdDgRaster::getJustificationBits() const { return flags() & kJustification; }

void OdDgRaster::setJustificationBits(OdUInt32 bits)
{
  setFlagBits(kJustification, static_cast<OdUInt16>(bits & kJustification));
}

bool OdDgRaster::getRightJustified() const { return (getJustificationBits() & 1) != 0; }
// Greater than 1 means bit 1 is set, whatever bit 0 says: values 2 and 3 are both lower justified.
bool OdDgRaster::getLowerJustified() const { return getJustificationBits() > 1; }

// The write check holds also when the asked bit is there already; nothing
// is stored then.
void OdDgRaster::setRightJustified(bool on)
{
  rasterElement().assertWriteEnabled();
  const OdUInt32 j = getJustificationBits();
  // Only bit 0 changes, so the lower justification is kept: switching right on turns 2 into 3,
  // switching it off turns 3 back into 2.
  if (((j & 1) != 0) != on)
    setJustificationBits(on ? (j | 1) : (j & 2));
}

void OdDgRaster::setLowerJustified(bool on)
{
  rasterElement().assertWriteEnabled();
  const OdUInt32 j = getJustificationBits();
  // The mirror case: bit 1 changes and bit 0 is kept, so switching lower off turns 3 into 1.
  if ((j > 1) != on)
    setJustificationBits(on ? (j | 2) : (j & 1));
}
bool OdDgRaster::getHorizontalData() const { return (flags() & kHorizontal) != 0; }
void OdDgRaster::setHorizontalData(bool on) { setFlagBits(kHorizontal, on ? kHorizontal : 0); }
bool OdDgRaster::getColorFlag() const { return (flags() & kColor) != 0; }
void OdDgRaster::setColorFlag(bool on) { setFlagBits(kColor, on ? kColor : 0); }
bool OdDgRaster::getTransparent() const { return (flags() & kTransparent) != 0; }
void OdDgRaster::setTransparent(bool on)
{
  setFlagBits(kTransparent, on ? kTransparent : 0);
  imageFieldChanged();
}
bool OdDgRaster::getPositive() const { return (flags() & kPositive) != 0; }
void OdDgRaster::setPositive(bool on) { setFlagBits(kPositive, on ? kPositive : 0); }
OdUInt32 OdDgRaster::getFormat() const { return (flags() & kFormat) >> 3; }
void OdDgRaster::setFormat(OdUInt32 format)
{
  // Values above 31 lose their high bits before the shift, so 33 is stored as format 1 and cannot
  // spill into the colour flag.
  setFlagBits(kFormat, static_cast<OdUInt16>((format & 0x1F) << 3));
  imageFieldChanged();
}

OdUInt8 OdDgRaster::getForegroundColor() const
{
  return valueAt<OdUInt8>(rasterFields(rasterElement()), kForegroundAt);
}

void OdDgRaster::setForegroundColor(OdUInt8 color)
{
  OdDgElement& element = rasterElement();
  element.assertWriteEnabled();
  // The fields are sized for the element's own kind, so a short record gains all its fixed fields,
  // not just the bytes up to the colour.
  OdDgByteArray data = fieldsOf(element, isHeader());
  putAt<OdUInt8>(data, kForegroundAt, color);
  storeOwnData(element, data);
  imageFieldChanged();
}

OdUInt8 OdDgRaster::getBackgroundColor() const
{
  return valueAt<OdUInt8>(rasterFields(rasterElement()), kBackgroundAt);
}

void OdDgRaster::setBackgroundColor(OdUInt8 color)
{
  OdDgElement& element = rasterElement();
  element.assertWriteEnabled();
  OdDgByteArray data = fieldsOf(element, isHeader());
  putAt<OdUInt8>(data, kBackgroundAt, color);
  storeOwnData(element, data);
  imageFieldChanged();
}

namespace
{
// A field of one kind only: the element checked, then read or changed.
template <class T>
T kindValue(const OdDgElement& element, int type, std::size_t at)
{
  // The type test comes before the read because the same offset means something else in the other
  // kind.
  if (element.recordType() != type)
    throw OdError(eNotThatKindOfClass);
  return valueAt<T>(rasterFields(element), at);
}

template <class T>
void setKindValue(OdDgElement& element, int type, std::size_t at, T value)
{
  // A wrong kind is reported before the write check, so the caller gets the kind error even on an
  // element not open for writing.
  if (element.recordType() != type)
    throw OdError(eNotThatKindOfClass);
  element.assertWriteEnabled();
  OdDgByteArray data = fieldsOf(element, type == 87);
  putAt<T>(data, at, value);
  storeOwnData(element, data);
}
} // namespace

OdUInt16 OdDgRaster::getXExtent() const { return kindValue<OdUInt16>(rasterElement(), 87, kXExtentAt); }
void OdDgRaster::setXExtent(OdUInt16 pixels)
{
  setKindValue<OdUInt16>(rasterElement(), 87, kXExtentAt, pixels);
  // Reached only if the store succeeded, since a wrong kind or a failed write check throws first.
  imageFieldChanged();
}
OdUInt16 OdDgRaster::getYExtent() const { return kindValue<OdUInt16>(rasterElement(), 87, kYExtentAt); }
void OdDgRaster::setYExtent(OdUInt16 pixels)
{
  setKindValue<OdUInt16>(rasterElement(), 87, kYExtentAt, pixels);
  imageFieldChanged();
}
double OdDgRaster::getResolution() const { return kindValue<double>(rasterElement(), 87, kResolutionAt); }
void OdDgRaster::setResolution(double resolution)
{
  setKindValue<double>(rasterElement(), 87, kResolutionAt, resolution);
  imageFieldChanged();
}

void OdDgRaster::addComponent(OdDgElement* component)
{
  OdDgElement& element = rasterElement();
  if (element.recordType() != 87)
    throw OdError(eNotThatKindOfClass);
  element.assertWriteEnabled();
  // Marked directly, without imageFieldChanged, as the type test above has already proved this to
  // be a header.
  markImageStale();
  element.appendChild(component);
}
double OdDgRaster::getScale() const { return kindValue<double>(rasterElement(), 87, kScaleAt); }
void OdDgRaster::setScale(double scale) { setKindValue<double>(rasterElement(), 87, kScaleAt, scale); }

OdGePoint3d OdDgRaster::getOrigin() const
{
  const OdDgElement& element = rasterElement();
  // Three doubles in a row, at 28, 36 and 44, ending just where the vertex count begins at 52.
  return OdGePoint3d(kindValue<double>(element, 87, kOriginAt), kindValue<double>(element, 87, kOriginAt + 8),
                     kindValue<double>(element, 87, kOriginAt + 16));
}

void OdDgRaster::setOrigin(const OdGePoint3d& origin)
{
  OdDgElement& element = rasterElement();
  if (element.recordType() != 87)
    throw OdError(eNotThatKindOfClass);
  element.assertWriteEnabled();
  // All three coordinates go into one copy that is stored once; setting them singly would rebuild
  // the record three times.
  OdDgByteArray data = fieldsOf(element, true);
  putAt<double>(data, kOriginAt, origin.x);
  putAt<double>(data, kOriginAt + 8, origin.y);
  putAt<double>(data, kOriginAt + 16, origin.z);
  storeOwnData(element, data);
}

OdUInt16 OdDgRaster::getXOffset() const { return kindValue<OdUInt16>(rasterElement(), 88, kXOffsetAt); }
void OdDgRaster::setXOffset(OdUInt16 offset) { setKindValue<OdUInt16>(rasterElement(), 88, kXOffsetAt, offset); }
OdUInt16 OdDgRaster::getYOffset() const { return kindValue<OdUInt16>(rasterElement(), 88, kYOffsetAt); }
void OdDgRaster::setYOffset(OdUInt16 offset) { setKindValue<OdUInt16>(rasterElement(), 88, kYOffsetAt, offset); }
OdUInt16 OdDgRaster::getPixelCount() const { return kindValue<OdUInt16>(rasterElement(), 88, kPixelCountAt); }
void OdDgRaster::setPixelCount(OdUInt16 count) { setKindValue<OdUInt16>(rasterElement(), 88, kPixelCountAt, count); }

OdUInt32 OdDgRaster::getDataSize() const
{
  const OdDgElement& element = rasterElement();
  if (element.recordType() != 88)
    throw OdError(eNotThatKindOfClass);
  const OdDgByteArray data = rasterFields(element);
  // The size is not a stored field but whatever lies behind the fixed twelve bytes: 20 bytes of
  // fields mean 8 bytes of data. The pixel count plays no part in it.
  return data.size() > kComponentDataAt ? static_cast<OdUInt32>(data.size() - kComponentDataAt) : 0;
}

OdUInt32 OdDgRaster::copyData(OdUInt8* buffer, OdUInt32 size) const
{
  const OdDgElement& element = rasterElement();
  if (element.recordType() != 88)
    throw OdError(eNotThatKindOfClass);
  const OdDgByteArray data = rasterFields(element);
  if (data.size() <= kComponentDataAt || !buffer)
    return 0;
  // Copies at most what the buffer takes and returns the number of bytes copied, which may be less
  // than asked for. A null buffer gives 0.
  const OdUInt32 n = std::min<OdUInt32>(size, static_cast<OdUInt32>(data.size() - kComponentDataAt));
  std::memcpy(buffer, data.data() + kComponentDataAt, n);
  return n;
}

void OdDgRaster::setData(const OdUInt8* bytes, OdUInt32 size)
{
  OdDgElement& element = rasterElement();
  if (element.recordType() != 88)
    throw OdError(eNotThatKindOfClass);
  // A null pointer is accepted only with size zero, which empties the data.
  if (!bytes && size)
    throw OdError(eInvalidInput);
  element.assertWriteEnabled();
  OdDgByteArray data = fieldsOf(element, false);
  // Cuts off the old pixel bytes, so the new ones replace them instead of following them. The
  // fixed fields, the pixel count included, stay as they were.
  data.resize(kComponentDataAt);
  if (bytes && size)
    data.insert(data.end(), bytes, bytes + size);
  storeOwnData(element, data);
}

// Horizontal, coloured, positive, not justified: how every encoded row is
// stored.
void OdDgRaster::setRow(const Row& row)
{
  OdDgElement& element = rasterElement();
  if (element.recordType() != 88)
    throw OdError(eNotThatKindOfClass);
  element.assertWriteEnabled();
  // The record is read once: a row is written for every line of an image.
  const OdDgByteArray own = odDgElementOwnData(element);
  const std::size_t prefix = prefixSize(element);
  OdDgByteArray data =
      prefix < own.size() ? OdDgByteArray(own.begin() + static_cast<std::ptrdiff_t>(prefix), own.end()) : OdDgByteArray();
  // Drops the previous row's bytes or pads a short record, leaving exactly the fixed fields to
  // fill in.
  data.resize(kComponentDataAt, 0);
  const OdUInt16 f = valueAt<OdUInt16>(data, kFlagsAt);
  // Together these masks cover bits 0 to 10; bits 11 to 15 of the stored flags are carried over.
  const OdUInt16 mask = kJustification | kHorizontal | kFormat | kColor | kTransparent | kPositive;
  // For format 2 and a transparent row this gives 0x0004 + 0x0010 + 0x0100 + 0x0400 + 0x0200 =
  // 0x0714. The justification bits are in the mask but not here, so they end up zero.
  const OdUInt16 bits = static_cast<OdUInt16>(kHorizontal | ((row.format & 0x1F) << 3) | kColor | kPositive
                                              | (row.transparent ? kTransparent : 0));
  putAt<OdUInt16>(data, kFlagsAt, static_cast<OdUInt16>((f & ~mask) | bits));
  putAt<OdUInt8>(data, kBackgroundAt, row.background);
  putAt<OdUInt8>(data, kForegroundAt, row.foreground);
  putAt<OdUInt16>(data, kXOffsetAt, row.xOffset);
  putAt<OdUInt16>(data, kYOffsetAt, row.yOffset);
  putAt<OdUInt16>(data, kPixelCountAt, row.pixelCount);
  if (row.bytes && row.size)
    data.insert(data.end(), row.bytes, row.bytes + row.size);
  // Passes on the own data and prefix read above; the shorter overload would read both again for
  // each row.
  storeOwnData(element, own, prefix, data);
}

std::vector<OdGePoint3d> OdDgRaster::getHeaderVertices(bool threeD) const
{
  const OdDgElement& element = rasterElement();
  if (element.recordType() != 87)
    throw OdError(eNotThatKindOfClass);
  const OdDgByteArray data = rasterFields(element);
  std::vector<OdGePoint3d> out;
  if (data.size() < kHeaderFields)
    return out;
  const OdUInt32 stored = valueAt<OdUInt32>(data, kVertexCountAt);
  OdByteReader r(data.data() + kHeaderFields, data.size() - kHeaderFields);
  const std::size_t pointSize = threeD ? 24 : 16;
  // The stored count is not relied on: it is capped by the points that fit in the bytes present.
  // With a count of 5 but 40 bytes left, a 2D header yields 2 points. The caller must pass the
  // right dimension, as it sets the point size.
  const std::size_t count = std::min<std::size_t>(stored, r.remaining() / pointSize);
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
  {
    OdGePoint3d p;
    p.x = r.readDouble();
    p.y = r.readDouble();
    p.z = threeD ? r.readDouble() : 0.0;
    out.push_back(p);
  }
  return out;
}

void OdDgRaster::setHeaderVertices(const std::vector<OdGePoint3d>& points, bool threeD)
{
  OdDgElement& element = rasterElement();
  if (element.recordType() != 87)
    throw OdError(eNotThatKindOfClass);
  element.assertWriteEnabled();
  const OdDgByteArray old = fieldsOf(element, true);
  // What follows the points (nothing the header knows of) is kept.
  const std::size_t pointSize = threeD ? 24 : 16;
  const OdUInt32 oldCount = valueAt<OdUInt32>(old, kVertexCountAt);
  // End of the old points, held within the data. Three 2D points end at 60 + 3 * 16 = 108, and
  // what lies from byte 108 on is the tail to keep. The dimension must match the one the old
  // points were stored with, or the tail is cut at the wrong place.
  const std::size_t oldEnd =
      std::min<std::size_t>(old.size(), kHeaderFields + std::size_t(oldCount) * pointSize);
  OdDgByteArray data(old.begin(), old.begin() + kHeaderFields);
  putAt<OdUInt32>(data, kVertexCountAt, static_cast<OdUInt32>(points.size()));
  for (const OdGePoint3d& p : points)
  {
    // Taken once per point, because the first putAt already changes the size and the later offsets
    // count from the point's start.
    const std::size_t at = data.size();
    putAt<double>(data, at, p.x);
    putAt<double>(data, at + 8, p.y);
    if (threeD)
      putAt<double>(data, at + 16, p.z);
  }
  data.insert(data.end(), old.begin() + static_cast<std::ptrdiff_t>(oldEnd), old.end());
  storeOwnData(element, data);
}

// Unlike the getters and setters, a record of the wrong kind gives a result code here instead of
// an exception.
OdResult OdDgRaster::transformHeaderFields(const OdGeMatrix3d& xform, bool threeD)
{
  OdDgElement& element = rasterElement();
  if (element.recordType() != 87)
    return eNotApplicable;
  // One factor stands for the whole scaling, taken from the X axis: a transform that doubles X
  // doubles both resolution and scale.
  const double length = xform.getCsXAxis().length();
  std::vector<OdGePoint3d> points = getHeaderVertices(threeD);
  for (OdGePoint3d& p : points)
  {
    // Break marks are no real positions; transforming them could bring them under the limit and
    // join separate vertex runs.
    if (std::fabs(p.x) > kDisconnect || std::fabs(p.y) > kDisconnect || std::fabs(p.z) > kDisconnect)
      continue;
    // A 2D point takes only the planar terms and the translation, and its z stays zero.
    if (threeD)
      p.transformBy(xform);
    else
      p = OdGePoint3d(xform(0, 0) * p.x + xform(0, 1) * p.y + xform(0, 3),
                      xform(1, 0) * p.x + xform(1, 1) * p.y + xform(1, 3), 0.0);
  }
  OdGePoint3d origin = getOrigin();
  origin.transformBy(xform);
  // One stored record for all fields: the setters each rebuild it.
  OdDgByteArray data = fieldsOf(element, true);
  putAt<double>(data, kOriginAt, origin.x);
  putAt<double>(data, kOriginAt + 8, origin.y);
  putAt<double>(data, kOriginAt + 16, origin.z);
  putAt<double>(data, kResolutionAt, valueAt<double>(data, kResolutionAt) * length);
  putAt<double>(data, kScaleAt, valueAt<double>(data, kScaleAt) * length);
  element.assertWriteEnabled();
  storeOwnData(element, data);
  // Must follow the store above. It reads the record afresh and so keeps the new origin and
  // scales, whereas storing the older copy after it would bring back the untransformed vertices.
  setHeaderVertices(points, threeD);
  return eOk;
}

// This and the setters below adapt plain integers to the typed setters. They return eOk whenever
// they return, and failures arrive as exceptions from the setter called.
OdResult OdDgRaster::setPlacementBits(OdUInt32 value)
{
  setJustificationBits(value & 3u);
  return eOk;
}

OdResult OdDgRaster::setFlag2(OdUInt32 value)
{
  // Only exactly 1 switches the flag on; any other value, 2 for instance, switches it off. The
  // other flag setters below do the same.
  setHorizontalData(value == 1);
  return eOk;
}

OdResult OdDgRaster::setRasterFormat(OdUInt32 value)
{
  setFormat(value & 0x1Fu);
  return eOk;
}

OdResult OdDgRaster::setFlag8(OdUInt32 value)
{
  setColorFlag(value == 1);
  return eOk;
}

OdResult OdDgRaster::setFlag9(OdUInt32 value)
{
  setTransparent(value == 1);
  return eOk;
}

OdResult OdDgRaster::setFlag10(OdUInt32 value)
{
  setPositive(value == 1);
  return eOk;
}

OdResult OdDgRaster::setColorIndex1(OdUInt32 value)
{
  setBackgroundColor(static_cast<OdUInt8>(value & 0xFFu));
  return eOk;
}

OdResult OdDgRaster::setColorIndex2(OdUInt32 value)
{
  setForegroundColor(static_cast<OdUInt8>(value & 0xFFu));
  return eOk;
}

OdResult OdDgRaster::setLineNumber(OdUInt32 value)
{
  // The line number is kept in the Y offset, so this throws on a header.
  setYOffset(static_cast<OdUInt16>(value & 0xFFFFu));
  return eOk;
}

OdResult OdDgRaster::setDataSize(OdUInt32 count)
{
  // Zero is refused, so data cannot be emptied this way; setData with size zero does that.
  if (count == 0 || count > 65535)
    return eInvalidInput;
  std::vector<OdUInt8> bytes(count, 0);
  // The old bytes are copied over a zeroed buffer before being replaced. Growing from 10 to 16
  // keeps the ten and adds six zeros, and shrinking to 4 keeps the first four.
  copyData(bytes.data(), count);
  setData(bytes.data(), count);
  return eOk;
}

// The length is both input and output: the buffer's capacity going in, the number of bytes copied
// coming out.
OdResult OdDgRaster::getData(OdUInt8* buffer, OdUInt32* length) const
{
  if (!buffer || !length)
    throw OdError(eInvalidInput);
  *length = copyData(buffer, *length);
  return eOk;
}

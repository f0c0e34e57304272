// A raster frame's record: its fixed fields, read and changed in place in
// the element's bytes (so a frame read and written back keeps them as they
// came), the texts and PDF layer overrides it keeps in X-attributes, its
// colour defaults, scaling and transforming, and its own image cache.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdGiRasterImageFile.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgPoolLock.h"
#include "elements/DgRecordFields.h"
#include "extensions/DgXAttributesRaster.h"
#include "geometry/DgColorTableElement.h"
#include "record/DgUtf16Text.h"
#include "storage/DgFiler.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterFrameClips.h"
#include "references/DgRasterImageDraw.h"

namespace
{
// Length of the fixed part. The offsets below count from the end of the display header, not from
// the start of the record, so code that addresses the record directly has to add
// displayHeader().size().
constexpr std::size_t kFieldsSize = 920;
// Sixteen doubles, row after row, filling bytes 16 to 143 up to the page number.
constexpr std::size_t kTransformationAt = 16;
constexpr std::size_t kPageNumberAt = 144;
constexpr std::size_t kImageKindAt = 148;
constexpr std::size_t kExtentAt = 160;
constexpr std::size_t kScanResolutionAt = 176;
constexpr std::size_t kDisplayFlagsAt = 192;
constexpr std::size_t kRenderModeAt = 196;
constexpr std::size_t kRenderValue1At = 200;
constexpr std::size_t kRenderValue2At = 208;
// Four colour indexes of four bytes each, at 216, 220, 224 and 228.
constexpr std::size_t kFirstColorAt = 216;
// Field 22: one RGB word for true-colour kinds, four bytes for the others.
constexpr std::size_t kKindValueAt = 240;
constexpr std::size_t kKindDataAt = 244;
constexpr std::size_t kKindDataSize = 512;
constexpr std::size_t kOptionWordAAt = 760;
constexpr std::size_t kOptionWordBAt = 768;
// Each group has two doubles, so A takes 776 and 784, and B takes 792 and 800.
constexpr std::size_t kOptionValuesAAt = 776;
constexpr std::size_t kOptionValuesBAt = 792;
constexpr std::size_t kPositiveAAt = 808;
constexpr std::size_t kPositiveBAt = 816;

// Handler ids under which the four texts are stored. Drawings already written hold their texts
// under these values, so a changed id would make those texts read as empty.
constexpr OdUInt32 kFileNameXAttr = 0x570B0003;
constexpr OdUInt32 kAlternateNameXAttr = 0x570B0004;
constexpr OdUInt32 kKey4XAttr = 0x570B0005;
constexpr OdUInt32 kKey2XAttr = 0x570B0006;

// The plane takes bits 15 and 16 of the display flags. The switches below use bits 19, 21 and 23,
// and the eight views bits 24 to 31, so none of them overlap.
constexpr OdUInt32 kPlaneShift = 15;
constexpr OdUInt32 kPlaneMask = 0x3u << kPlaneShift;
constexpr OdUInt32 kTransparencyBit = 1u << 19;
constexpr OdUInt32 kClipBit = 1u << 21;
constexpr OdUInt32 kInvertBit = 1u << 23;

constexpr OdUInt32 kWhite = 0xFFFFFF;
constexpr OdUInt32 kCyanRgb = 0xFFFF00; // red lowest: green and blue full

// The fields of a new frame.
std::vector<OdUInt8> defaultFields()
{
  std::vector<OdUInt8> f(kFieldsSize, 0);
  OdByteWriter w(f.data(), f.size());
  w.u32At(4, 5);
  // Every fifth entry of a 4 x 4 matrix is on its diagonal: the ones go to bytes 16, 56, 96 and
  // 136 and make an identity.
  for (int i = 0; i < 4; ++i)
    w.doubleAt(kTransformationAt + 8 * (5 * i), 1.0);
  // Low byte of the two-byte kind. Kind 1 starts a new frame in the true-colour layout.
  f[kImageKindAt] = 1;
  // Bits 20 and 15: the plane reads 1, while the views, transparency, clipping and inversion start
  // off.
  w.u32At(kDisplayFlagsAt, 0x108000);
  w.u32At(kRenderModeAt, 1);
  w.doubleAt(kRenderValue1At, 1.0);
  w.doubleAt(kRenderValue2At, 1.0);
  // Six doubles from 776 to 816: both pairs of option values and the two positive values.
  for (std::size_t at = kOptionValuesAAt; at < kPositiveBAt + 8; at += 8)
    w.doubleAt(at, 1.0);
  return f;
}

template <class T> std::vector<OdUInt8> bytesOf(T value)
{
  std::vector<OdUInt8> b(sizeof(T));
  std::memcpy(b.data(), &value, sizeof(T));
  // The record is little-endian whatever the machine.
  if (OdUInt16(1) != *reinterpret_cast<const OdUInt8*>("\1\0"))
    std::reverse(b.begin(), b.end());
  return b;
}

// A text as its X-attribute holds it: UTF-16 code units (a character above
// U+FFFF as its surrogate pair, so that a path read back is the path set),
// low byte first, then one zero unit.
std::vector<OdUInt8> encodeText(const OdString& text)
{
  // The letter A becomes the bytes 41 00 00 00, and an empty text is the closing zero unit alone,
  // two bytes long.
  const std::vector<OdUInt16> units = odDgToUtf16(text);
  std::vector<OdUInt8> out;
  out.reserve(2 * units.size() + 2);
  for (OdUInt16 unit : units)
  {
    out.push_back(static_cast<OdUInt8>(unit & 0xFF));
    out.push_back(static_cast<OdUInt8>(unit >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// Data that ends with a zero unit ends its text at the first zero unit;
// otherwise every unit is a character. An odd last byte is no unit.
OdString decodeText(const std::vector<OdUInt8>& data)
{
  OdByteReader r(data.data(), data.size());
  const std::size_t count = data.size() / 2;
  // The units 41, 0, 42, 0 end in a zero and read as one character; 41, 0, 42 do not, and all
  // three are kept, the zero among them. Empty data has no last unit to test and gives an empty
  // text.
  const bool terminated = count > 0 && r.u16At(2 * (count - 1)) == 0;
  std::vector<OdUInt16> units;
  units.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
  {
    const OdUInt16 u = r.u16At(2 * i);
    if (terminated && u == 0)
      break;
    units.push_back(u);
  }
  return odDgFromUtf16(units);
}

// The linked attachment's image cache (its pending reload served first),
// when the frame finds an attachment; null otherwise.
// The attachment the frame is linked to; null when there is none.
OdSmartPtr<OdDgRasterAttachmentHeader> linkedAttachment(const OdDgRasterFrame& frame)
{
  // This may search the whole model while the frame has no known link, so a caller that needs the
  // attachment more than once does better to keep the result.
  const OdDgElementId id = frame.getRasterReferenceId();
  if (id.isNull() || id.isErased())
    return OdSmartPtr<OdDgRasterAttachmentHeader>();
  OdDgElementPtr e = id.openObject();
  return OdSmartPtr<OdDgRasterAttachmentHeader>(dynamic_cast<OdDgRasterAttachmentHeader*>(e.get()));
}

RasterImageCache* attachmentImageCache(const OdDgRasterFrame& frame)
{
  // Null tells the caller that there is no linked cache: imageCache then falls back to the frame's
  // own, while the PDF layer functions see no layers.
  const OdSmartPtr<OdDgRasterAttachmentHeader> raster = linkedAttachment(frame);
  // The attachment stays with its database, and its cache with it.
  return raster.isNull() ? nullptr : &raster->imageCache();
}

// The layers of the page the linked attachment's cache last rendered.
OdGiPdfLayerArray attachmentPdfLayers(const OdDgRasterFrame& frame)
{
  const RasterImageCache* linked = attachmentImageCache(frame);
  // The list is returned by value, so the indexes a caller works with stay the same even if the
  // page is rendered again meanwhile.
  const std::shared_ptr<OdGiPdfLayerArray> layers = linked ? linked->getPdfLayers() : nullptr;
  return layers ? *layers : OdGiPdfLayerArray();
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and the fixed fields

OdDgRasterFrame::OdDgRasterFrame()
  : m_imageCache(std::make_shared<RasterImageCache>())
{
  initNewRecord(94, 0, true);
  // A new frame holds the default fields, so that every setter finds them.
  replaceOwnFields(defaultFields());
}

OdDgRasterFrame::~OdDgRasterFrame()
{
  clearClipElements();
}

// Reads a value at an offset within the fixed part. A short record, or a value that would run past
// byte 920 (a double at 916, say), gives zero, so a caller cannot tell a missing field from a
// stored zero.
template <class T> T OdDgRasterFrame::fieldAt(std::size_t at) const
{
  // The fixed part is read whole or not at all: a record cut short has
  // none of its values.
  const std::size_t begin = displayHeader().size(), end = OdDgRecordFields::fieldsEnd(*this);
  if (end <= begin || end > recordBytes().size() || end - begin < kFieldsSize)
    return T{};
  OdByteReader r(recordBytes().data() + begin, end - begin);
  if (at + sizeof(T) > kFieldsSize)
    return T{};
  T v{};
  std::vector<OdUInt8> b(sizeof(T));
  for (std::size_t i = 0; i < sizeof(T); ++i)
    b[i] = r.u8At(at + i);
  if (OdUInt16(1) != *reinterpret_cast<const OdUInt8*>("\1\0"))
    std::reverse(b.begin(), b.end());
  // Copied byte by byte and not read through a cast pointer, since record offsets need not suit
  // the alignment of T.
  std::memcpy(&v, b.data(), sizeof(T));
  return v;
}

// The common way into the fixed part for the field setters. It overwrites bytes in place, does not
// lengthen the record, and refuses a range outside the fixed part with eInvalidInput. It does not
// tell the attachment; that is left to the setter, which knows when its last byte is in.
OdResult OdDgRasterFrame::putBytes(std::size_t at, const void* bytes, std::size_t size)
{
  assertWriteEnabled();
  const std::size_t begin = displayHeader().size(), end = OdDgRecordFields::fieldsEnd(*this);
  if (end <= begin || end - begin < kFieldsSize || at + size > kFieldsSize)
    return eInvalidInput;
  if (!patchRecord(begin + at, static_cast<const OdUInt8*>(bytes), size))
    return eInvalidInput;
  // Reached only after the patch succeeded, so a refused write does not mark the frame modified.
  setModified(true);
  return eOk;
}

// The width written is that of T, which is taken from the argument unless given. An OdUInt8
// changes one byte and an OdUInt32 four, so changing the type of a variable passed here also
// changes how many neighbouring bytes are overwritten.
template <class T> OdResult OdDgRasterFrame::putField(std::size_t at, T value)
{
  const std::vector<OdUInt8> b = bytesOf(value);
  return putBytes(at, b.data(), b.size());
}

// After a setter: the change passes on to the attachment under its switch.
void OdDgRasterFrame::afterChange(int sync)
{
  // 1 passes on the names, 2 the geometry and 3 the display settings; 0 passes on nothing. Setters
  // may call this without looking at the link, because updateAttachment does nothing while the
  // switch is off or the link does not hold both ways.
  if (sync > 0)
    updateAttachment(sync == 1, sync == 2, sync == 3);
}

// Turns each entry of the .def file into a getter and a setter over one offset. The type is named
// in both calls so that the same width is read and written, and the attachment is told only after
// a successful write.
#define DG_RASTER_FRAME_FIELD(Name, Type, At, Sync)        \
  Type OdDgRasterFrame::get##Name() const                  \
  {                                                        \
    return fieldAt<Type>(At);                              \
  }                                                        \
  OdResult OdDgRasterFrame::set##Name(Type value)          \
  {                                                        \
    const OdResult r = putField<Type>(At, value);          \
    if (r == eOk)                                          \
      afterChange(Sync);                                   \
    return r;                                              \
  }
#include "elements/DgRasterFrameFields.def"
#undef DG_RASTER_FRAME_FIELD

OdGeMatrix3d OdDgRasterFrame::getTransformation() const
{
  OdGeMatrix3d m;
  // Entry [r][c] is at 16 + 8 x (4r + c), so the x translation, entry [0][3], is at byte 40. For a
  // record cut short the loop yields sixteen zeros, a matrix without an inverse, which is why the
  // identity replaces it below.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m.entry[r][c] = fieldAt<double>(kTransformationAt + 8 * (4 * r + c));
  // A record cut short reads the identity.
  if (OdDgRecordFields::fieldsEnd(*this) < displayHeader().size() + kFieldsSize)
    m.setToIdentity();
  return m;
}

OdResult OdDgRasterFrame::setTransformation(const OdGeMatrix3d& matrix)
{
  // The 128 bytes are gathered first and patched in one call, so the record does not hold half of
  // each matrix and the attachment is told once.
  std::vector<OdUInt8> b;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      const std::vector<OdUInt8> d = bytesOf(matrix.entry[r][c]);
      b.insert(b.end(), d.begin(), d.end());
    }
  const OdResult res = putBytes(kTransformationAt, b.data(), b.size());
  if (res == eOk)
    afterChange(2);
  return res;
}

// The point fields: x, then y eight bytes on.
#define DG_RASTER_FRAME_POINT(Name, At)                                             \
  OdGePoint2d OdDgRasterFrame::get##Name() const                                    \
  {                                                                                 \
    return OdGePoint2d(fieldAt<double>(At), fieldAt<double>((At) + 8));               \
  }                                                                                 \
  OdResult OdDgRasterFrame::set##Name(const OdGePoint2d& point)                     \
  {                                                                                 \
    OdResult res = putField(At, point.x);                                           \
    if (res == eOk)                                                                 \
      res = putField((At) + 8, point.y);                                          \
    if (res == eOk)                                                                 \
      afterChange(2);                                                               \
    return res;                                                                     \
  }
// Both coordinates are written before afterChange runs, so the attachment does not see a new x
// beside an old y. The extent takes bytes 160 and 168, the resolution 176 and 184.
DG_RASTER_FRAME_POINT(Extent, kExtentAt)
DG_RASTER_FRAME_POINT(ScanResolution, kScanResolutionAt)
#undef DG_RASTER_FRAME_POINT

OdUInt32 OdDgRasterFrame::getPageNumber() const { return fieldAt<OdUInt32>(kPageNumberAt); }

OdResult OdDgRasterFrame::setPageNumber(OdUInt32 page)
{
  // Leaving here for the same page matters because the write below asks for a reload, which would
  // throw away a good image.
  if (page == getPageNumber())
    return eOk;
  const OdResult res = putField(kPageNumberAt, page);
  // Another page is another picture, so the image in use no longer fits. The request also reaches
  // a linked attachment, whose cache is the one shown.
  if (res == eOk)
    requestImageReload(true);
  return res;
}

OdInt16 OdDgRasterFrame::getImageKind() const { return fieldAt<OdInt16>(kImageKindAt); }

// Decides what the bytes from 240 on mean. Kinds 1 and 6 hold an RGB word there; every other kind,
// 0 included, holds four separate bytes. The accessors of those bytes ask here first, so reading
// them without this test mixes the two layouts.
bool OdDgRasterFrame::hasTrueColorLayout() const
{
  const OdInt16 kind = getImageKind();
  return kind == 1 || kind == 6;
}

OdResult OdDgRasterFrame::setImageKind(OdInt16 kind)
{
  // The values of the layout that goes are kept; those of the one that
  // comes move into the record.
  const OdUInt32 rgb = getTransparentRgb();
  // All five values are read while the old kind is still in the record, because their getters
  // choose between record and held copy by the current kind.
  const OdUInt8 index = getTransparentIndex(), rgbLevel = getTransparentRgbLevel(), spare = getSpareByte(),
                twoColor = getTwoColorLevel();
  const OdResult res = putField(kImageKindAt, kind);
  if (res != eOk)
    return res;
  // The held copies let a kind change be undone without loss. A frame of kind 3 with index 7 that
  // becomes kind 1 has its first byte overwritten by the colour, but m_heldIndex keeps 7, and a
  // return to kind 3 writes it back.
  m_heldRgb = rgb;
  m_heldIndex = index;
  m_heldRgbLevel = rgbLevel;
  m_heldSpare = spare;
  m_heldTwoColor = twoColor;
  // The new kind is already stored, so this asks about the layout that comes.
  if (hasTrueColorLayout())
  {
    // The colour is stored twice in this layout, at 240 and again at the start of the kind data,
    // with its level behind it at 248.
    putField(kKindValueAt, rgb);
    putField(kKindDataAt, rgb);
    putField(kKindDataAt + 4, rgbLevel);
  }
  else
  {
    // Byte order of the other layout: index at 240, level at 241, spare byte at 242, two-colour
    // level at 243.
    const OdUInt8 four[4] = {index, rgbLevel, spare, twoColor};
    putBytes(kKindValueAt, four, 4);
  }
  return eOk;
}

// Outside the true-colour layout the word at 240 is four unrelated bytes, so the colour comes from
// the held copy.
OdUInt32 OdDgRasterFrame::getTransparentRgb() const
{
  return hasTrueColorLayout() ? fieldAt<OdUInt32>(kKindValueAt) : m_heldRgb;
}

namespace
{
// The attachment that names the frame in return, opened for write while
// the frame passes a transparent colour on; null otherwise.
OdDgRasterAttachmentHeader* transparencyPartner(const OdDgRasterFrame& frame, OdDgElementPtr& holder)
{
  if (!frame.isAttachmentSyncEnabled() || !frame.isLinkMutual())
    return nullptr;
  // `holder` belongs to the caller and keeps the attachment open as long as the returned raw
  // pointer is used; it must not be declared in a narrower scope than that use.
  holder = frame.getRasterReferenceId().openObject();
  OdDgRasterAttachmentHeader* a = dynamic_cast<OdDgRasterAttachmentHeader*>(holder.get());
  if (!holder.isNull() && !a)
    throw OdError(eNotThatKindOfClass);
  if (a)
    a->assertWriteEnabled();
  return a;
}
} // namespace

OdResult OdDgRasterFrame::setTransparentRgb(OdUInt32 rgb)
{
  // Needed here because in the four-byte layout only the held copy changes and putBytes, which
  // makes the same check, is not reached.
  assertWriteEnabled();
  if (hasTrueColorLayout())
  {
    const OdResult res = putField(kKindValueAt, rgb);
    if (res != eOk)
      return res;
    // The second copy of the colour has to follow the first, or the two places would disagree.
    putField(kKindDataAt, rgb);
  }
  m_heldRgb = rgb;
  // The attachment's colour-range table follows: its first range becomes
  // this one colour (its transparency kept), or one is added.
  OdDgElementPtr holder;
  if (OdDgRasterAttachmentHeader* a = transparencyPartner(*this, holder))
  {
    if (a->getRGBTransparencyCount() > 0)
    {
      OdDgRasterRGBTransparencyEntry entry = a->getRGBTransparency(0);
      entry.color1 = entry.color2 = rgb;
      a->setRGBTransparency(0, entry);
    }
    else
    {
      OdDgRasterRGBTransparencyEntry entry;
      entry.color1 = entry.color2 = rgb;
      entry.transparency = getEntryTransparency();
      a->addRGBTransparency(entry);
    }
  }
  // Comes after the record and the attachment's table hold the new colour, so the update that
  // follows starts from finished values.
  afterChange(3);
  return eOk;
}

OdUInt8 OdDgRasterFrame::getTransparentIndex() const
{
  return hasTrueColorLayout() ? m_heldIndex : fieldAt<OdUInt8>(kKindValueAt);
}

OdResult OdDgRasterFrame::setTransparentIndex(OdUInt8 index)
{
  assertWriteEnabled();
  if (!hasTrueColorLayout())
  {
    // The argument is one byte wide, so only byte 240 changes and the level, spare byte and
    // two-colour level beside it stay.
    const OdResult res = putField(kKindValueAt, index);
    if (res != eOk)
      return res;
  }
  m_heldIndex = index;
  // The attachment's index table follows: its first entry takes this
  // index (its transparency kept), or one is added.
  OdDgElementPtr holder;
  // Runs in both layouts, so the attachment's table takes the index even while the frame merely
  // holds it.
  if (OdDgRasterAttachmentHeader* a = transparencyPartner(*this, holder))
  {
    if (a->getIndexTransparencyCount() > 0)
    {
      OdDgRasterTransparencyEntry entry = a->getIndexTransparency(0);
      entry.index = index;
      a->setIndexTransparency(0, entry);
    }
    else
    {
      OdDgRasterTransparencyEntry entry;
      entry.index = index;
      entry.transparency = getEntryTransparency();
      a->addIndexTransparency(entry);
    }
  }
  afterChange(3);
  return eOk;
}

OdUInt8 OdDgRasterFrame::getTransparentRgbLevel() const
{
  // This level has a place in both layouts, byte 248 for true colour and byte 241 otherwise, so it
  // is read from the record in either case.
  return hasTrueColorLayout() ? fieldAt<OdUInt8>(kKindDataAt + 4) : fieldAt<OdUInt8>(kKindValueAt + 1);
}

OdResult OdDgRasterFrame::setTransparentRgbLevel(OdUInt8 level)
{
  // Writes to the place the getter reads under the current kind; setImageKind carries the level
  // over when the kind changes.
  const OdResult res = putField(hasTrueColorLayout() ? kKindDataAt + 4 : kKindValueAt + 1, level);
  if (res == eOk)
  {
    m_heldRgbLevel = level;
    afterChange(3);
  }
  return res;
}

// The bytes of the four-byte layout: in the record while the image kind
// uses that layout, held by the frame while it uses the true-colour one.
#define DG_RASTER_FRAME_LAYOUT_BYTE(Name, At, Held)                                 \
  OdUInt8 OdDgRasterFrame::get##Name() const                                        \
  {                                                                                 \
    return hasTrueColorLayout() ? Held : fieldAt<OdUInt8>(At);                      \
  }                                                                                 \
  OdResult OdDgRasterFrame::set##Name(OdUInt8 value)                                \
  {                                                                                 \
    assertWriteEnabled();                                                           \
    if (!hasTrueColorLayout())                                                      \
    {                                                                               \
      const OdResult res = putField(At, value);                                     \
      if (res != eOk)                                                               \
        return res;                                                                 \
    }                                                                               \
    Held = value;                                                                   \
    afterChange(3);                                                                 \
    return eOk;                                                                     \
  }
// The level at byte 243. In the true-colour layout that byte is part of the colour word, so there
// the setter touches only the held copy, and setImageKind writes it out once a four-byte kind
// returns.
DG_RASTER_FRAME_LAYOUT_BYTE(TwoColorLevel, kKindValueAt + 3, m_heldTwoColor)
#undef DG_RASTER_FRAME_LAYOUT_BYTE

OdUInt8 OdDgRasterFrame::getSpareByte() const
{
  // Has no setter here, but setImageKind carries it across a change of layout so that its stored
  // value is not lost.
  return hasTrueColorLayout() ? m_heldSpare : fieldAt<OdUInt8>(kKindValueAt + 2);
}

// Returns 512 bytes whatever the kind, zeros for a record cut short. In the true-colour layout the
// block begins with the second copy of the transparent colour, and its level is at index 4.
std::vector<OdUInt8> OdDgRasterFrame::getKindData() const
{
  std::vector<OdUInt8> out(kKindDataSize);
  for (std::size_t i = 0; i < kKindDataSize; ++i)
    out[i] = fieldAt<OdUInt8>(kKindDataAt + i);
  return out;
}

// ---------------------------------------------------------------------------
// Display switches and option groups

bool OdDgRasterFrame::getViewDisplay(OdUInt32 index) const
{
  // The flags have bits for eight views. A higher index counts as shown here, and setViewDisplay
  // accepts it without storing anything.
  if (index > 7)
    return true;
  // The views run down from the top bit: index 0 is bit 31 and index 7 is bit 24.
  return (getFrameDisplayFlags() & (1u << (31 - index))) != 0;
}

OdResult OdDgRasterFrame::setViewDisplay(OdUInt32 index, bool on)
{
  if (index > 7)
    return eOk;
  const OdUInt32 bit = 1u << (31 - index);
  // The word is shared with the plane, transparency, clip and inversion, so it is read afresh and
  // only the one bit is changed.
  const OdUInt32 flags = getFrameDisplayFlags();
  return setFrameDisplayFlags(on ? (flags | bit) : (flags & ~bit));
}

bool OdDgRasterFrame::getTransparencyOn() const { return (getFrameDisplayFlags() & kTransparencyBit) != 0; }

OdResult OdDgRasterFrame::setTransparencyOn(bool on)
{
  const OdUInt32 flags = getFrameDisplayFlags();
  const OdResult res = setFrameDisplayFlags(on ? (flags | kTransparencyBit) : (flags & ~kTransparencyBit));
  if (res == eOk)
    afterChange(3);
  return res;
}

bool OdDgRasterFrame::getClipOn() const { return (getFrameDisplayFlags() & kClipBit) != 0; }

OdResult OdDgRasterFrame::setClipOn(bool on)
{
  const OdUInt32 flags = getFrameDisplayFlags();
  return setFrameDisplayFlags(on ? (flags | kClipBit) : (flags & ~kClipBit));
}

bool OdDgRasterFrame::getInvert() const { return (getFrameDisplayFlags() & kInvertBit) != 0; }

OdResult OdDgRasterFrame::setInvert(bool on)
{
  const OdUInt32 flags = getFrameDisplayFlags();
  return setFrameDisplayFlags(on ? (flags | kInvertBit) : (flags & ~kInvertBit));
}

OdUInt32 OdDgRasterFrame::getFrameDisplayPlane() const { return (getFrameDisplayFlags() & kPlaneMask) >> kPlaneShift; }

// Keeps the two low bits of whatever is passed: 5 is stored as 1, and 0 and 4 both as 0.
// setFrameDisplayPlane differs in that it does not store 0.
OdResult OdDgRasterFrame::setDisplayPlane(OdUInt32 plane)
{
  return setFrameDisplayFlags((getFrameDisplayFlags() & ~kPlaneMask) | ((plane & 0x3u) << kPlaneShift));
}

OdResult OdDgRasterFrame::setFrameDisplayPlane(OdUInt32 plane)
{
  // Values outside 1 to 3 become 1, so no masking is needed before the shift and no neighbouring
  // flag can be hit.
  if (plane < 1 || plane > 3)
    plane = 1;
  return setFrameDisplayFlags((getFrameDisplayFlags() & ~kPlaneMask) | (plane << kPlaneShift));
}

OdDgRasterFrameOptions OdDgRasterFrame::getOptions(int group) const
{
  // Group 0 is A; any other number means B.
  const OdUInt32 word = group == 0 ? getOptionWordA() : getOptionWordB();
  const std::size_t at = group == 0 ? kOptionValuesAAt : kOptionValuesBAt;
  OdDgRasterFrameOptions o;
  // The switch takes the three low bits and only the value 1 is on. The next three bits hold the
  // mode, where anything but 1 or 2 reads as 0. A word of 17, binary 010 001, is on with mode 2.
  o.enabled = (word & 0x7) == 1;
  const OdUInt32 mode = (word >> 3) & 0x7;
  o.mode = mode == 1 || mode == 2 ? static_cast<int>(mode) : 0;
  o.first = fieldAt<double>(at);
  o.second = fieldAt<double>(at + 8);
  return o;
}

OdResult OdDgRasterFrame::setOptions(int group, const OdDgRasterFrameOptions& options)
{
  const std::size_t wordAt = group == 0 ? kOptionWordAAt : kOptionWordBAt;
  const std::size_t at = group == 0 ? kOptionValuesAAt : kOptionValuesBAt;
  // Clears the switch and the mode, six bits in all, and keeps the bits above them as stored. On
  // with mode 2 then gives 1 + (2 x 8) = 17.
  OdUInt32 word = fieldAt<OdUInt32>(wordAt) & ~0x3Fu;
  word |= options.enabled ? 1u : 0u;
  word |= (options.mode == 1 || options.mode == 2 ? static_cast<OdUInt32>(options.mode) : 0u) << 3;
  // The two values go in before the word, so the group is not switched on when one of its values
  // could not be written.
  OdResult res = putField(at, options.first);
  if (res == eOk)
    res = putField(at + 8, options.second);
  if (res == eOk)
    res = putField(wordAt, word);
  return res;
}

double OdDgRasterFrame::getPositiveValueA() const { return fieldAt<double>(kPositiveAAt); }

OdResult OdDgRasterFrame::setPositiveValueA(double value)
{
  // Zero, a negative value and a NaN fail the comparison; they are ignored and still return eOk,
  // so a caller cannot learn from the result whether the value was taken.
  return value > 0.0 ? putField(kPositiveAAt, value) : eOk;
}

double OdDgRasterFrame::getPositiveValueB() const { return fieldAt<double>(kPositiveBAt); }

OdResult OdDgRasterFrame::setPositiveValueB(double value)
{
  // Follows the same rule as the first value: what is not above zero leaves the stored one in
  // place.
  return value > 0.0 ? putField(kPositiveBAt, value) : eOk;
}

// ---------------------------------------------------------------------------
// Colours

std::size_t OdDgRasterFrame::colorValueOffset(int number) const
{
  // Numbers run from 1 to 4. This throws where the field functions return a result, so a wrong
  // number ends the caller's operation.
  if (number < 1 || number > 4)
    throw OdError(eInvalidIndex);
  // Counts from the start of the record, header included, unlike the offsets given to fieldAt and
  // putField. Colour 3 is 224 bytes behind the header.
  return displayHeader().size() + kFirstColorAt + 4u * static_cast<std::size_t>(number - 1);
}

OdUInt32 OdDgRasterFrame::getColorValue(int number) const
{
  // The starting value is the answer when the record is too short for the field to be read.
  OdUInt32 color = 0;
  OdDgRecordFields::readU32(*this, colorValueOffset(number), color);
  return color;
}

OdResult OdDgRasterFrame::setColorValue(int number, OdUInt32 color)
{
  // Computed before the frame is opened for change, so a wrong number throws with nothing touched.
  const std::size_t at = colorValueOffset(number);
  assertWriteEnabled();
  if (!OdDgRecordFields::patchU32(*this, at, color))
    return eInvalidInput;
  setModified(true);
  // A colour that was set is no longer waiting for its default; without this the next save would
  // overwrite it in resolveColorDefaults.
  m_colorPending[number - 1] = false;
  afterChange(3);
  return eOk;
}

// Tells a colour that was set or read from one still waiting for its default. getColorValue alone
// cannot, since it returns the stored number in both cases.
bool OdDgRasterFrame::hasColor(int number) const
{
  if (number < 1 || number > 4)
    throw OdError(eInvalidIndex);
  return !m_colorPending[number - 1];
}

void OdDgRasterFrame::resolveColorDefaults()
{
  OdDgDatabase* db = odDgRasterFrameDatabase(*this);
  // The defaults are looked up in the colour table of a database, so a frame without one keeps its
  // colours pending until a later call.
  if (!db || !(m_colorPending[0] || m_colorPending[1] || m_colorPending[2] || m_colorPending[3]))
    return;
  // In the order of the colour numbers: white, the element's own colour, index 255 and cyan.
  const OdUInt32 defaults[4] = {OdDgColorTable::getColorIndexByRGB(db, kWhite), getColorIndex(), 255,
                                OdDgColorTable::getColorIndexByRGB(db, kCyanRgb)};
  // The defaults are the frame's own: nothing passes on to the attachment.
  const bool sync = m_attachmentSync;
  m_attachmentSync = false;
  // setColorValue clears each mark as it goes, so a second call finds nothing pending and returns
  // early.
  for (int n = 1; n <= 4; ++n)
    if (m_colorPending[n - 1])
      setColorValue(n, defaults[n - 1]);
  // The former state is put back instead of plain true, because the caller may itself have
  // switched the passing on off.
  m_attachmentSync = sync;
}

void OdDgRasterFrame::prepareForWrite()
{
  OdDgDatabase* db = odDgRasterFrameDatabase(*this);
  // A first colour of 0 is replaced by the index of white. Any other value stays as stored.
  if (!db || getColorValue(1) != 0)
    return;
  const OdUInt32 white = OdDgColorTable::getColorIndexByRGB(db, kWhite);
  // Patched directly and not through setColorValue, so the attachment is not told and the pending
  // mark stays. When white is itself index 0 there is nothing to change.
  if (white != 0 && OdDgRecordFields::patchU32(*this, colorValueOffset(1), white))
    setModified(true);
}

bool OdDgRasterFrame::translateReferences(OdDgIdMapping& mapping)
{
  bool changed = false;
  for (int n = 1; n <= 3; ++n)
  {
    const OdUInt32 was = getColorValue(n);
    // Colour indexes belong to one database's table. The mapping gives the index to use in the
    // other one, and a value it leaves alone is not rewritten, so a frame with no moved index is
    // not marked modified.
    const OdUInt32 mapped = OdDgDatabase::remapColorIndex(was, &mapping);
    if (mapped != was && OdDgRecordFields::patchU32(*this, colorValueOffset(n), mapped))
      changed = true;
  }
  if (changed)
    setModified(true);
  return changed;
}

// ---------------------------------------------------------------------------
// Reading, copying, saving

void OdDgRasterFrame::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  // The same fields read again (the database stamping the handle of a
  // frame made here) keep what lives beside them.
  const OdDgByteArray& held = recordBytes();
  // The comparison starts behind the display header, because a newly stamped handle changes the
  // header only.
  const std::size_t begin = displayHeader().size();
  // Has to be settled before the base class reads, since `held` refers to the bytes that call
  // replaces.
  const bool sameFields = record && !held.empty() && held.size() == size && begin <= size &&
                          std::equal(held.begin() + static_cast<std::ptrdiff_t>(begin), held.end(), record + begin);
  OdDgGraphicsElement::readRecord(key, record, size);
  if (sameFields)
    return;
  // A frame read holds its colours as stored; its clips come anew from
  // the X-attribute when next asked for.
  for (bool& p : m_colorPending)
    p = false;
  clearClipElements();
  m_clipsRead = false;
  m_clipDataChanged = false;
  // The held copies belonged to the previous record. They go back to their starting values, or a
  // later change of kind would write another record's transparency into this one.
  m_heldRgb = 0;
  m_heldIndex = m_heldRgbLevel = m_heldSpare = 0;
  m_heldTwoColor = 127;
}

void OdDgRasterFrame::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  if (const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(&other))
  {
    // The pending marks and held copies are kept beside the record, so copying the bytes does not
    // bring them along.
    std::copy(std::begin(f->m_colorPending), std::end(f->m_colorPending), std::begin(m_colorPending));
    m_heldRgb = f->m_heldRgb;
    m_heldIndex = f->m_heldIndex;
    m_heldRgbLevel = f->m_heldRgbLevel;
    m_heldSpare = f->m_heldSpare;
    m_heldTwoColor = f->m_heldTwoColor;
  }
  // Clip loops are not copied as objects. This frame drops its own and reads them again from the
  // copied data when they are next asked for.
  clearClipElements();
  m_clipsRead = false;
  m_clipDataChanged = false;
  // A resident frame takes a record of its own class back from an undo
  // image: its clips may be others now.
  if (dynamic_cast<const OdDgRasterFrame*>(&other) && elementId().getHandle() != 0)
    markAttachmentClipsChanged();
}

void OdDgRasterFrame::postReadFields(OdDgFiler* filer)
{
  OdDgGraphicsElement::postReadFields(filer);
  // An undo may bring back other clips, which the attachment's components then have to match;
  // reading from any other filer leaves the attachment alone.
  if (filer && filer->filerType() == OdDgFiler::kUndoFiler)
    markAttachmentClipsChanged();
}

void OdDgRasterFrame::prepareForSave()
{
  // A save gives pending colours their defaults and writes changed clips;
  // it never loads the image.
  resolveColorDefaults();
  // Runs after the pending colours are resolved, so it sees the final first colour and steps in
  // only when that is still 0.
  prepareForWrite();
  // Clips that were not changed are not written, so their stored data stays as it came.
  if (m_clipDataChanged)
    writeClipElements();
}

// ---------------------------------------------------------------------------
// Texts and the image cache

namespace
{
OdString textOf(const OdDgElement& e, OdUInt32 handler)
{
  // Only the first entry under the handler is read; with none the text is empty, so a missing text
  // and an empty one look the same.
  const std::vector<OdDgXAttributeEntry> x = e.getXAttributes(handler);
  return x.empty() ? OdString() : decodeText(x.front().data);
}
} // namespace

OdResult OdDgRasterFrame::setText(OdUInt32 handler, const OdString& text, bool names)
{
  assertWriteEnabled();
  const std::vector<OdUInt8> data = encodeText(text);
  const std::vector<OdDgXAttributeEntry> x = getXAttributes(handler);
  // One X-attribute keeps its place in the set; several become one.
  if (x.size() == 1)
    setXAttributeData(handler, x.front().xAttributeId, data);
  else
  {
    removeXAttributes(handler);
    addXAttribute(handler, 0, data);
  }
  setModified(true);
  // With `names` true the change passes on as group 1, otherwise not at all.
  afterChange(names ? 1 : 0);
  return eOk;
}

OdString OdDgRasterFrame::getFileName() const { return textOf(*this, kFileNameXAttr); }
OdString OdDgRasterFrame::getAlternateFileName() const { return textOf(*this, kAlternateNameXAttr); }
OdString OdDgRasterFrame::getKey4Text() const { return textOf(*this, kKey4XAttr); }
OdString OdDgRasterFrame::getKey2Text() const { return textOf(*this, kKey2XAttr); }

OdResult OdDgRasterFrame::setFileName(const OdString& name)
{
  const OdResult res = setText(kFileNameXAttr, name, true);
  // This is the frame's own cache even when an attachment is linked, so it is already right if the
  // frame has to load by itself later.
  RasterImageCache& own = *m_imageCache;
  // A loaded image is dropped only when the name really differs; setting the same name again costs
  // no reload.
  if (own.fileName != name && own.image)
    own.reset();
  own.fileName = name;
  // Cleared even for an unchanged name, which gives a file that could not be read another try.
  own.loadFailed = false;
  own.unloadRequested = false;
  return res;
}

OdResult OdDgRasterFrame::setAlternateFileName(const OdString& name)
{
  const OdResult res = setText(kAlternateNameXAttr, name, true);
  RasterImageCache& own = *m_imageCache;
  // The alternate name counts as much as the first, because the image may have been found through
  // it.
  if (own.alternateFileName != name && own.image)
    own.reset();
  own.alternateFileName = name;
  own.loadFailed = false;
  own.unloadRequested = false;
  return res;
}

// Both key texts pass on with the names, the same group in which updateFromAttachment copies them
// back.
OdResult OdDgRasterFrame::setKey4Text(const OdString& text) { return setText(kKey4XAttr, text, true); }
OdResult OdDgRasterFrame::setKey2Text(const OdString& text) { return setText(kKey2XAttr, text, true); }

RasterImageCache& OdDgRasterFrame::imageCache() const
{
  // A linked attachment's cache takes precedence, so frame and attachment show one image and the
  // frame's own cache is left as it is.
  if (RasterImageCache* linked = attachmentImageCache(*this))
    return *linked;
  RasterImageCache& own = *m_imageCache;
  // The names come with the record: the cache follows them.
  const OdString name = getFileName(), alternate = getAlternateFileName();
  own.setFileNames(name, alternate);
  // Tested without the lock first, so that the usual call with no reload pending does not wait.
  if (!own.reloadRequested)
    return own;
  // Two drawing threads do not reload it at once.
  const OdDgElementPoolLock lock(elementId(), odDgRasterFrameDatabase(*this));
  // Tested again under the lock, because another thread may have done the reload while this one
  // waited.
  if (!own.reloadRequested)
    return own;
  // Only an image that was loaded is loaded again here. If there was none, the mark is just
  // cleared and getImage does the loading when the image is wanted.
  if (own.image)
  {
    own.reset();
    own.loadImage(odDgRasterFrameDatabase(*this), this);
  }
  // Cleared last, so a thread arriving during the load still sees the mark and waits for the lock
  // instead of taking a cache that is half filled.
  own.reloadRequested = false;
  return own;
}

std::shared_ptr<OdGiRasterImage> OdDgRasterFrame::getImage() const
{
  RasterImageCache& cache = imageCache();
  // A load that failed before is not repeated by this first step. The result can still be null at
  // the end, and callers have to expect that.
  if (!cache.loadFailed && !cache.image)
    cache.loadImage(odDgRasterFrameDatabase(*this), this);
  // A file that was missing at the first try may have come since: the
  // loader is asked once more (it loads nothing while an unload stands).
  if (!cache.image)
    cache.loadImage(odDgRasterFrameDatabase(*this), this);
  return cache.image;
}

void OdDgRasterFrame::requestImageReload(bool on)
{
  // The attachment's holder takes the mark its own way, so a reload still
  // pending there is served before the new one is asked for.
  const OdSmartPtr<OdDgRasterAttachmentHeader> raster = linkedAttachment(*this);
  if (!raster.isNull())
    raster->markImageReload(on ? 1 : 0);
  // The frame's own cache takes the mark as well. It is served there only when imageCache finds no
  // linked attachment.
  m_imageCache->reloadRequested = on;
}

bool OdDgRasterFrame::isImageReloadRequested() const
{
  // Asks the same cache that imageCache would hand out, so the answer concerns the image actually
  // shown.
  if (RasterImageCache* linked = attachmentImageCache(*this))
    return linked->reloadRequested;
  return m_imageCache->reloadRequested;
}

// ---------------------------------------------------------------------------
// PDF layers

OdUInt32 OdDgRasterFrame::getPdfLayerCount() const
{
  // Layers are known only through a linked attachment whose cache has rendered a page; without one
  // the count is 0, even if the frame has overrides stored.
  return static_cast<OdUInt32>(attachmentPdfLayers(*this).size());
}

OdString OdDgRasterFrame::getPdfLayerName(OdUInt32 index) const
{
  const OdGiPdfLayerArray layers = attachmentPdfLayers(*this);
  return index < layers.size() ? layers[index].name : OdString();
}

// Gives the stored overrides by layer index, not by name. When several X-attributes name the same
// layer, the one read last decides.
std::map<OdUInt32, bool> OdDgRasterFrame::getPdfLayerOverrides() const
{
  std::map<OdUInt32, bool> out;
  for (const OdDgXAttributePtr& x : getXAttributeObjects(OdDgPdfLayerVisibilityDifXAttribute::kHandlerId))
  {
    const OdDgPdfLayerVisibilityDifXAttribute* layers = dynamic_cast<const OdDgPdfLayerVisibilityDifXAttribute*>(x.get());
    if (!layers)
      continue;
    for (OdUInt32 i = 0; i < layers->getLayerCount(); ++i)
    {
      OdUInt32 id = 0;
      bool visible = true;
      layers->getLayerAt(i, id, visible);
      out[id] = visible;
    }
  }
  return out;
}

void OdDgRasterFrame::writePdfOverrides(const std::map<OdUInt32, bool>& overrides)
{
  // Written once it holds something or came with the file; a frame that
  // never had an override keeps none.
  if (overrides.empty() && !hasXAttribute(OdDgPdfLayerVisibilityDifXAttribute::kHandlerId))
    return;
  // Checked before the old X-attribute is removed. If the class is not registered, the exception
  // leaves the stored overrides as they were.
  if (!OdDgPdfLayerVisibilityDifXAttribute::desc())
    throw OdError(eNotInitializedYet);
  OdDgPdfLayerVisibilityDifXAttributePtr x = OdDgPdfLayerVisibilityDifXAttribute::createObject();
  for (const auto& kv : overrides)
    x->setLayerVisibility(kv.first, kv.second);
  // The set is replaced as a whole, so several stored attributes become one. An empty map over an
  // existing attribute leaves an attribute with no layers in it, not none at all.
  removeXAttributes(OdDgPdfLayerVisibilityDifXAttribute::kHandlerId);
  addXAttribute(*x);
  setModified(true);
}

bool OdDgRasterFrame::getPdfLayerVisibility(const OdString& name) const
{
  const OdGiPdfLayerArray layers = attachmentPdfLayers(*this);
  // Names need not be unique; the first layer with the name decides. Its override wins over its
  // own state, and a name no layer has counts as visible.
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name)
    {
      const std::map<OdUInt32, bool> overrides = getPdfLayerOverrides();
      const auto it = overrides.find(static_cast<OdUInt32>(i));
      return it != overrides.end() ? it->second : layers[i].on;
    }
  return true;
}

OdResult OdDgRasterFrame::setPdfLayerVisibility(const OdString& name, bool visible)
{
  const OdGiPdfLayerArray layers = attachmentPdfLayers(*this);
  for (std::size_t i = 0; i < layers.size(); ++i)
  {
    // A name that matches no layer falls out of the loop and returns eOk with nothing stored.
    if (layers[i].name != name)
      continue;
    assertWriteEnabled();
    std::map<OdUInt32, bool> overrides = getPdfLayerOverrides();
    const OdUInt32 at = static_cast<OdUInt32>(i);
    // An override is kept only while it differs from the layer's own state. Hiding layer 2, which
    // is on, stores 2 as off; showing it again erases that entry, and showing it once more finds
    // nothing to erase and returns without a write or a reload.
    if (visible == layers[i].on)
    {
      if (overrides.erase(at) == 0)
        return eOk;
      requestImageReload(true);
    }
    else
    {
      // A layer that already has an override, or a reload already pending, needs no new request.
      if (!isImageReloadRequested() && overrides.count(at) == 0)
        requestImageReload(true);
      overrides[at] = visible;
    }
    writePdfOverrides(overrides);
    return eOk;
  }
  return eOk;
}

OdResult OdDgRasterFrame::clearPdfLayerVisibility()
{
  const std::map<OdUInt32, bool> overrides = getPdfLayerOverrides();
  // With no overrides the frame is neither opened for change nor reloaded. The two update
  // functions call this whenever the file name differs, so the empty case is common.
  if (overrides.empty())
    return eOk;
  assertWriteEnabled();
  requestImageReload(true);
  writePdfOverrides(std::map<OdUInt32, bool>());
  return eOk;
}

// ---------------------------------------------------------------------------
// Scaling and transforming

OdResult OdDgRasterFrame::scaleBy(double factor)
{
  // A factor of 0 would flatten the image to a point and leave a matrix that cannot be inverted.
  if (!std::isfinite(factor) || factor == 0.0)
    return eInvalidInput;
  // The scaling is applied after the frame's own matrix, so it works about the origin and moves
  // the frame too: with a factor of 2 an image at x = 10 goes to x = 20.
  const OdGeMatrix3d scaled = OdGeMatrix3d::scaling(factor) * getTransformation();
  const OdGePoint2d extent = getExtent();
  // Both are the frame's own: the attachment hears of neither.
  const bool sync = m_attachmentSync;
  m_attachmentSync = false;
  OdResult res = setTransformation(scaled);
  // The extent is stored apart from the matrix and has to be scaled with it; 4 by 3 becomes 8 by
  // 6. It is left alone if the matrix could not be written.
  if (res == eOk)
    res = setExtent(OdGePoint2d(extent.x * factor, extent.y * factor));
  m_attachmentSync = sync;
  return res;
}

OdResult OdDgRasterFrame::transformRecord(const OdGeMatrix3d& xform)
{
  const bool sync = m_attachmentSync;
  m_attachmentSync = false;
  // With the switch off the new matrix is not copied to the attachment. The attachment applies
  // `xform` itself further down, and a copy as well would move it twice.
  const OdResult res = setTransformation(xform * getTransformation());
  m_attachmentSync = sync;
  if (res != eOk)
    return res;
  const OdDgElementId attachmentId = getRasterReferenceId();
  if (attachmentId.isNull() || !isLinkMutual())
    return eOk;
  OdDgElementPtr e = attachmentId.openObject();
  OdDgRasterAttachmentHeader* raster = dynamic_cast<OdDgRasterAttachmentHeader*>(e.get());
  if (!raster)
    return eOk;
  // The attachment works out its own extent under the transformation, and the frame takes that
  // over so that the two agree. If the attachment refuses, the frame keeps its new matrix and old
  // extent and the call still returns eOk.
  if (raster->transformBy(xform) == eOk)
  {
    // Off again for the extent, which came from the attachment and need not be sent back to it.
    m_attachmentSync = false;
    setExtent(raster->getExtent());
    m_attachmentSync = sync;
  }
  return eOk;
}

// The raster attachment component kinds with fields of their own. Each
// component stores after the element header a component header (kind,
// version, a reserved word) and then the fields of its kind; a record too
// short for them (a new component, a damaged file) answers the defaults
// and is written whole at the first change. Bytes after the fields are
// not the component's to drop and are kept.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdGeMatrix3d.h"
#include "OdError.h"
#include "references/DgRasterComponentElements.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Eight bytes stand before the fields of a component: two for the kind, two for the version and
// four for the reserved word. headerOf, getComponentBytes and the zeroed arrays of the
// constructors use that size as a literal 8, so a change here has to be made there and in
// readHeader and writeHeader too.
struct ComponentHeader
{
  OdInt16 kind = 0;
  OdInt16 version = 0;
  OdUInt32 reserved = 0;
};

void putU8(OdDgByteArray& out, OdUInt8 v) { out.push_back(v); }
using OdDgRecordFields::putDouble;
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
// Stores the low byte first and leaves out the top one: 0x00123456 is written as 56, 34, 12. Bits
// 24 to 31 of a caller's value are dropped without notice and read back as zero.
void putColor(OdDgByteArray& out, OdUInt32 c)
{
  out.push_back(OdUInt8(c));
  out.push_back(OdUInt8(c >> 8));
  out.push_back(OdUInt8(c >> 16));
}
OdUInt32 readColor(OdByteReader& in)
{
  // Each read has its own declarator because it moves the reader on; inside one expression the
  // order of the three calls would not be fixed and the channels could change places.
  const OdUInt32 b0 = in.readU8(), b1 = in.readU8(), b2 = in.readU8();
  return b0 | b1 << 8 | b2 << 16;
}

void readHeader(OdByteReader& in, ComponentHeader& h)
{
  h.kind = in.readI16();
  h.version = in.readI16();
  h.reserved = in.readU32();
}
void writeHeader(OdDgByteArray& out, const ComponentHeader& h)
{
  putU16(out, OdUInt16(h.kind));
  putU16(out, OdUInt16(h.version));
  putU32(out, h.reserved);
}

// A transparency as its stored byte: 255 times the value, halves rounded up.
OdUInt8 transparencyByte(double t)
{
  // A NaN or an infinity counts as 0, even positive infinity. The two clamps below keep the cast
  // in range, as casting a double that a byte cannot hold is undefined. 0.5 gives 127.5 and is
  // stored as 128, which reads back as 128 / 255. A value that came from a stored byte returns to
  // that same byte, so rewriting a table leaves its untouched entries as they were.
  const double scaled = 255.0 * (std::isfinite(t) ? t : 0.0);
  if (scaled <= 0.0)
    return 0;
  if (scaled >= 255.0)
    return 255;
  const double whole = std::floor(scaled);
  return OdUInt8(whole + (scaled - whole >= 0.5 ? 1.0 : 0.0));
}

// Takes 152 bytes: the header, nine doubles, six words and six doubles. read and write walk the
// fields in one order, so neither can change without the other. The initial values serve twice:
// they are the content of a new component and the answer for a stored record that ends early.
struct GeoRecord
{
  ComponentHeader header{7, 2, 0};
  OdGePoint3d origin;
  OdGePoint2d extent;
  double first = 0.0;
  double second = 0.0;
  OdGePoint2d pair{96.0, 96.0};
  OdUInt32 words[6] = {};
  OdGeVector3d u{1.0, 0.0, 0.0};
  OdGeVector3d v{0.0, 1.0, 0.0};

  void read(OdByteReader& in)
  {
    // Overwrites the default header, so that a later write gives back the stored version and
    // reserved word and not 2 and 0.
    readHeader(in, header);
    origin.x = in.readDouble();
    origin.y = in.readDouble();
    origin.z = in.readDouble();
    extent.x = in.readDouble();
    extent.y = in.readDouble();
    first = in.readDouble();
    second = in.readDouble();
    pair.x = in.readDouble();
    pair.y = in.readDouble();
    for (OdUInt32& w : words)
      w = in.readU32();
    u.x = in.readDouble();
    u.y = in.readDouble();
    u.z = in.readDouble();
    v.x = in.readDouble();
    v.y = in.readDouble();
    v.z = in.readDouble();
  }
  void write(OdDgByteArray& out) const
  {
    writeHeader(out, header);
    for (double d : {origin.x, origin.y, origin.z, extent.x, extent.y, first, second, pair.x, pair.y})
      putDouble(out, d);
    for (OdUInt32 w : words)
      putU32(out, w);
    for (double d : {u.x, u.y, u.z, v.x, v.y, v.z})
      putDouble(out, d);
  }
};

// Takes 64 bytes: the header, the flag word, two bytes, four colors of three bytes, two bytes, a
// word and four doubles. Fields without a setter, such as byte4 and the last two doubles, are
// still read and written so that a change to another field does not lose them.
struct RenderRecord
{
  ComponentHeader header{8, 2, 0};
  // Bits 24 to 31 are set, so getViewFlag answers true for views 0 to 7. Bit 22 is set as well,
  // and bit 14 alone of the pair 14 and 15 makes getDisplayPlane answer 1. Bit 13 is clear.
  OdUInt32 flags = 0xFF404000u;
  OdUInt8 byte1 = 0, byte2 = 0;
  OdUInt32 colors[4] = {0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF};
  OdUInt8 byte3 = 255, byte4 = 0;
  OdUInt32 word = 1;
  double doubles[4] = {1.0, 1.0, 0.0, 0.0};

  void read(OdByteReader& in)
  {
    readHeader(in, header);
    flags = in.readU32();
    byte1 = in.readU8();
    byte2 = in.readU8();
    for (OdUInt32& c : colors)
      c = readColor(in);
    byte3 = in.readU8();
    byte4 = in.readU8();
    word = in.readU32();
    for (double& d : doubles)
      d = in.readDouble();
  }
  void write(OdDgByteArray& out) const
  {
    writeHeader(out, header);
    putU32(out, flags);
    putU8(out, byte1);
    putU8(out, byte2);
    for (OdUInt32 c : colors)
      putColor(out, c);
    putU8(out, byte3);
    putU8(out, byte4);
    putU32(out, word);
    for (double d : doubles)
      putDouble(out, d);
  }
};

// The fixed part takes 16 bytes and each point another 16. count is the number as stored and can
// differ from points.size(): read makes no more points than the bytes hold, and write puts count
// back as it stands instead of taking it from the array.
struct ClipRecord
{
  ComponentHeader header{4, 1, 0};
  OdUInt16 clipWord = 0;
  OdUInt16 count = 0;
  OdUInt32 value = 0;
  OdGePoint2dArray points;

  void read(OdByteReader& in)
  {
    readHeader(in, header);
    clipWord = in.readU16();
    count = in.readU16();
    value = in.readU32();
    // A count beyond the record keeps what is there: nothing is made for
    // points the bytes do not hold.
    const std::size_t n = std::min<std::size_t>(count, in.remaining() / 16);
    // With a count of 5 and 40 bytes left, n is 2. The last 8 bytes stay unread, and
    // changeComponent carries them over as bytes after the fields.
    for (std::size_t i = 0; i < n; ++i)
    {
      OdGePoint2d p;
      p.x = in.readDouble();
      p.y = in.readDouble();
      points.push_back(p);
    }
  }
  void write(OdDgByteArray& out) const
  {
    writeHeader(out, header);
    putU16(out, clipWord);
    putU16(out, count);
    putU32(out, value);
    for (const OdGePoint2d& p : points)
    {
      putDouble(out, p.x);
      putDouble(out, p.y);
    }
  }
};

// A table has a fixed number of slots, and count tells how many of them, from the front, are in
// use. EntryBytes must equal what the readEntry callback takes from the reader, because readTable
// checks for that many bytes before each call.
template <class Entry, OdUInt32 Slots, std::size_t EntryBytes> struct TableRecord
{
  ComponentHeader header;
  OdUInt32 count = 0;
  Entry entries[Slots] = {};
  OdUInt32 trailer = 0;
  // Entries the stored bytes hold: a cut table answers no more than these.
  OdUInt32 present = Slots;

  // The kind is passed in so that one template serves both tables; version 2 and a zero reserved
  // word hold until a stored header replaces them.
  explicit TableRecord(OdInt16 kind) { header = ComponentHeader{kind, 2, 0}; }
  // The entries in use: the stored count within the table and the bytes.
  OdUInt32 usable() const { return std::min(std::min(count, Slots), present); }
  // Reads what a cut table still holds, entry by entry; the trailer only
  // when it is there.
  template <class ReadEntry> void readTable(OdByteReader& in, ReadEntry readEntry)
  {
    // Only the header is read without a check: with fewer than 8 bytes the read throws and
    // readComponent answers an empty table. After it each read is guarded, since a throw part way
    // would discard the entries already read. With a count of 50 and bytes for just 10 entries,
    // present becomes 10 and so does usable().
    readHeader(in, header);
    count = in.canRead(4) ? in.readU32() : 0;
    present = 0;
    for (Entry& e : entries)
    {
      if (!in.canRead(EntryBytes))
        break;
      readEntry(e);
      ++present;
    }
    trailer = in.canRead(4) ? in.readU32() : 0;
  }
};

// An entry is two bytes, and a whole record is 8 + 4 + 256 * 2 + 4 = 528 bytes. The reading
// callback captures the same reader that readTable advances, which keeps the checks and the reads
// in step.
struct IndexTable : TableRecord<OdDgRasterTransparencyEntry, 256, 2>
{
  IndexTable() : TableRecord(9) {}
  void read(OdByteReader& in)
  {
    readTable(in, [&](OdDgRasterTransparencyEntry& e) {
      e.index = in.readU8();
      e.transparency = in.readU8() / 255.0;
    });
  }
  void write(OdDgByteArray& out) const
  {
    // All 256 slots are written whatever count says, so the trailer keeps its place at byte 524
    // and a table that was cut becomes full length.
    writeHeader(out, header);
    putU32(out, count);
    for (const OdDgRasterTransparencyEntry& e : entries)
    {
      putU8(out, e.index);
      putU8(out, transparencyByte(e.transparency));
    }
    putU32(out, trailer);
  }
};

// An entry is seven bytes, two colors of three and a transparency of one, and a whole record is 8
// + 4 + 32 * 7 + 4 = 240 bytes.
struct RGBTable : TableRecord<OdDgRasterRGBTransparencyEntry, 32, 7>
{
  RGBTable() : TableRecord(10) {}
  void read(OdByteReader& in)
  {
    readTable(in, [&](OdDgRasterRGBTransparencyEntry& e) {
      e.color1 = readColor(in);
      e.color2 = readColor(in);
      e.transparency = in.readU8() / 255.0;
    });
  }
  void write(OdDgByteArray& out) const
  {
    writeHeader(out, header);
    putU32(out, count);
    for (const OdDgRasterRGBTransparencyEntry& e : entries)
    {
      putColor(out, e.color1);
      putColor(out, e.color2);
      putU8(out, transparencyByte(e.transparency));
    }
    putU32(out, trailer);
  }
};

// The record of a component; the defaults when the stored one is short.
template <class R> R readComponent(const OdDgByteArray& data, std::size_t* consumed = nullptr)
{
  // The reader signals missing bytes by throwing OdError, and that is how a short record is
  // recognised; no length is compared beforehand. On success consumed is the offset just past the
  // fields, which is where the bytes to be kept begin.
  R r;
  try
  {
    OdByteReader in(data.data(), data.size());
    r.read(in);
    if (consumed)
      *consumed = in.position();
  }
  catch (const OdError&)
  {
    // read may have filled some fields before it threw, so the record starts afresh and stored
    // values never mix with defaults. Calling all the data consumed keeps changeComponent from
    // appending the short bytes behind the new record.
    r = R();
    if (consumed)
      *consumed = data.size();
  }
  return r;
}
} // namespace

// This runs before the constructor of a derived kind, which then makes the record again under its
// own subtype. storeComponentData builds on the record at hand, so initNewRecord has to come
// first.
OdDgRasterAttachmentComponent::OdDgRasterAttachmentComponent()
{
  initNewRecord(91, 0, false);
  // A component header of kind 0: the kinds kept as bytes take theirs from
  // the file.
  storeComponentData(OdDgByteArray(8, 0));
}

OdDgByteArray OdDgRasterAttachmentComponent::componentData() const
{
  return odDgElementOwnData(*this);
}

// Builds a whole element record around the given component bytes and reads it back into this
// element, so the new data goes through the same reading as a stored record. data replaces all the
// component bytes, which is why a caller must pass the header and any bytes to be kept as well.
void OdDgRasterAttachmentComponent::storeComponentData(const OdDgByteArray& data)
{
  const OdDgByteArray record = odDgRecordWithOwnData(*this, data);
  // Taken before the record is read again and put back afterwards, so that storing a component
  // field leaves the record flags unchanged.
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

namespace
{
// Reads the record of kind R, changes it and stores it with whatever
// followed its fields.
template <class R> void changeComponent(const OdDgByteArray& data, const std::function<void(R&)>& f,
                                        const std::function<void(const OdDgByteArray&)>& store)
{
  // A clip record of 60 bytes with two points has 16 + 32 = 48 bytes consumed and 12 left over. If
  // f sets three points, write gives 64 bytes and the 12 follow them, 76 in all. The tail is
  // placed by consumed and not by the new length, so it survives a record that grows or shrinks.
  std::size_t consumed = 0;
  R r = readComponent<R>(data, &consumed);
  f(r);
  OdDgByteArray out;
  r.write(out);
  if (consumed < data.size())
    out.insert(out.end(), data.begin() + std::ptrdiff_t(consumed), data.end());
  store(out);
}
} // namespace

// For use inside a member function: body runs as a lambda on the decoded record r and sees the
// caller's locals by reference. It may hold several statements parted by semicolons, but a comma
// outside parentheses would split the macro argument. The whole is one expression, so it can stand
// under an if without braces. It does not check write access; that is left to the caller.
#define VT_RASTER_CHANGE(Record, body)                                                            \
  changeComponent<Record>(componentData(), [&](Record& r) { body; },                              \
                          [this](const OdDgByteArray& d) { storeComponentData(d); })

// ---------------------------------------------------------------------------
// Geometry

OdDgRasterAttachmentComponentGeo::OdDgRasterAttachmentComponentGeo()
{
  // The subtype 7 repeats the kind in GeoRecord's default header, and the two are kept equal by
  // hand.
  initNewRecord(91, 7, false);
  OdDgByteArray data;
  GeoRecord().write(data);
  storeComponentData(data);
}

// Nothing is cached: a getter decodes the whole record for one field, and a setter decodes it,
// changes the field and stores it all again. Setting several fields one by one therefore repeats
// that work, while one VT_RASTER_CHANGE with several statements does it once, as in scaleBy.
#define VT_GEO_FIELD(Type, Get, Set, field)                                                       \
  Type OdDgRasterAttachmentComponentGeo::Get() const { return readComponent<GeoRecord>(componentData()).field; } \
  void OdDgRasterAttachmentComponentGeo::Set(Type value)                                          \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    VT_RASTER_CHANGE(GeoRecord, r.field = value);                                                 \
  }
// Differs from VT_GEO_FIELD only in that the setter takes its value by reference, for points and
// vectors.
#define VT_GEO_FIELD_REF(Type, Get, Set, field)                                                   \
  Type OdDgRasterAttachmentComponentGeo::Get() const { return readComponent<GeoRecord>(componentData()).field; } \
  void OdDgRasterAttachmentComponentGeo::Set(const Type& value)                                   \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    VT_RASTER_CHANGE(GeoRecord, r.field = value);                                                 \
  }
VT_GEO_FIELD_REF(OdGePoint3d, getOrigin, setOrigin, origin)
VT_GEO_FIELD_REF(OdGePoint2d, getExtent, setExtent, extent)
VT_GEO_FIELD(double, getFirstValue, setFirstValue, first)
VT_GEO_FIELD(double, getSecondValue, setSecondValue, second)
VT_GEO_FIELD_REF(OdGePoint2d, getSecondPair, setSecondPair, pair)
VT_GEO_FIELD_REF(OdGeVector3d, getUVector, setUVector, u)
VT_GEO_FIELD_REF(OdGeVector3d, getVVector, setVVector, v)

// ---------------------------------------------------------------------------
// Rendering

OdDgRasterAttachmentComponentRender::OdDgRasterAttachmentComponentRender()
{
  initNewRecord(91, 8, false);
  OdDgByteArray data;
  RenderRecord().write(data);
  storeComponentData(data);
}

// n must lie between 0 and 31, since a shift by more is undefined; the named flag methods pass
// constants and the view flags are checked first.
bool OdDgRasterAttachmentComponentRender::bit(int n) const
{
  return ((getDisplayFlags() >> n) & 1u) != 0;
}

void OdDgRasterAttachmentComponentRender::setBit(int n, bool on)
{
  assertWriteEnabled();
  // The unsigned 1u lets bit 31 be set without overflowing a signed int. Clearing bit 22 of
  // 0xFF404000 gives 0xFF004000, with the other bits untouched.
  VT_RASTER_CHANGE(RenderRecord, r.flags = on ? (r.flags | (1u << n)) : (r.flags & ~(1u << n)));
}

OdUInt32 OdDgRasterAttachmentComponentRender::getDisplayFlags() const
{
  return readComponent<RenderRecord>(componentData()).flags;
}

bool OdDgRasterAttachmentComponentRender::getFlagBit18() const { return bit(18); }
void OdDgRasterAttachmentComponentRender::setFlagBit18(bool on) { setBit(18, on); }
// Answers the opposite of bit 13, the same bit that getRotatedFlag reads directly. Setting either
// one changes the other.
bool OdDgRasterAttachmentComponentRender::getFlagBit13Clear() const { return !bit(13); }
void OdDgRasterAttachmentComponentRender::setFlagBit13Clear(bool on) { setBit(13, !on); }
bool OdDgRasterAttachmentComponentRender::getFlagBit21() const { return bit(21); }
void OdDgRasterAttachmentComponentRender::setFlagBit21(bool on) { setBit(21, on); }
bool OdDgRasterAttachmentComponentRender::getFlagBit22() const { return bit(22); }
void OdDgRasterAttachmentComponentRender::setFlagBit22(bool on) { setBit(22, on); }
bool OdDgRasterAttachmentComponentRender::getFlagBit23() const { return bit(23); }
void OdDgRasterAttachmentComponentRender::setFlagBit23(bool on) { setBit(23, on); }

bool OdDgRasterAttachmentComponentRender::getViewFlag(OdUInt32 view) const
{
  // Views run downwards from the top bit: view 0 is bit 31 and view 7 is bit 24. The range test
  // comes first, so a view of 8 or more answers false and never reaches the flags below.
  return view < 8 && bit(31 - int(view));
}

void OdDgRasterAttachmentComponentRender::setViewFlag(OdUInt32 view, bool on)
{
  // A view out of range is ignored without an error, and also without the write check, which is
  // made in setBit.
  if (view < 8)
    setBit(31 - int(view), on);
}

OdUInt32 OdDgRasterAttachmentComponentRender::getDisplayPlane() const
{
  return (getDisplayFlags() >> 14) & 3u;
}

void OdDgRasterAttachmentComponentRender::setDisplayPlane(OdUInt32 plane)
{
  assertWriteEnabled();
  // Both bits are cleared before the new value goes in, or the old plane would mix with it. Plane
  // 2 turns 0xFF404000 into 0xFF408000. Only the low two bits of plane count, so 5 is stored as 1.
  VT_RASTER_CHANGE(RenderRecord, r.flags = (r.flags & ~(3u << 14)) | ((plane & 3u) << 14));
}

// Works like the geometry macros. For the colors the stored form has three bytes, so the getter
// gives back a set value without its top byte.
#define VT_RENDER_FIELD(Type, Get, Set, field)                                                    \
  Type OdDgRasterAttachmentComponentRender::Get() const                                           \
  {                                                                                               \
    return readComponent<RenderRecord>(componentData()).field;                                    \
  }                                                                                               \
  void OdDgRasterAttachmentComponentRender::Set(Type value)                                       \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    VT_RASTER_CHANGE(RenderRecord, r.field = value);                                              \
  }
VT_RENDER_FIELD(OdUInt8, getFirstByte, setFirstByte, byte1)
VT_RENDER_FIELD(OdUInt8, getSecondByte, setSecondByte, byte2)
VT_RENDER_FIELD(OdUInt32, getColor1, setColor1, colors[0])
VT_RENDER_FIELD(OdUInt32, getColor2, setColor2, colors[1])
VT_RENDER_FIELD(OdUInt32, getColor3, setColor3, colors[2])
VT_RENDER_FIELD(OdUInt32, getColor4, setColor4, colors[3])
VT_RENDER_FIELD(OdUInt8, getThirdByte, setThirdByte, byte3)
VT_RENDER_FIELD(OdUInt32, getWordValue, setWordValue, word)
VT_RENDER_FIELD(double, getFirstDouble, setFirstDouble, doubles[0])
VT_RENDER_FIELD(double, getSecondDouble, setSecondDouble, doubles[1])

// ---------------------------------------------------------------------------
// Clip

OdDgRasterAttachmentComponentClip::OdDgRasterAttachmentComponentClip()
{
  initNewRecord(91, 4, false);
  OdDgByteArray data;
  ClipRecord().write(data);
  storeComponentData(data);
}

bool OdDgRasterAttachmentComponentClip::getClipFlag() const
{
  return (readComponent<ClipRecord>(componentData()).clipWord & 1u) != 0;
}

void OdDgRasterAttachmentComponentClip::setClipFlag(bool on)
{
  assertWriteEnabled();
  // Replaces the whole word and not just bit 0: it becomes 3 for on and 2 for off, so bit 1 is set
  // either way and bits 2 to 15 are cleared. A new component holds 0 until the first call.
  VT_RASTER_CHANGE(ClipRecord, r.clipWord = on ? 3 : 2);
}

OdUInt16 OdDgRasterAttachmentComponentClip::getClipPointCount() const
{
  // Counts the points actually read, which can be fewer than the stored count. The cast loses
  // nothing because read is bounded by a 16-bit count.
  return OdUInt16(readComponent<ClipRecord>(componentData()).points.size());
}

void OdDgRasterAttachmentComponentClip::setClipPointCount(OdUInt16 count)
{
  assertWriteEnabled();
  // Changes the number alone; no point is added or removed. With four points and a count of 2, all
  // four are still written, but the next read takes two and treats the other 32 bytes as bytes to
  // keep. Setting 4 again brings them back.
  VT_RASTER_CHANGE(ClipRecord, r.count = count);
}

void OdDgRasterAttachmentComponentClip::getClipPoints(OdGePoint2dArray& points) const
{
  points = readComponent<ClipRecord>(componentData()).points;
}

void OdDgRasterAttachmentComponentClip::setClipPoints(const OdGePoint2dArray& points)
{
  assertWriteEnabled();
  // The stored count has 16 bits, so 65536 points would be counted as 0. The test comes before the
  // change, which leaves the record as it was when it throws.
  if (points.size() > 0xFFFF)
    throw OdError(eInvalidInput);
  VT_RASTER_CHANGE(ClipRecord, r.points = points; r.count = OdUInt16(points.size()));
}

// ---------------------------------------------------------------------------
// Transparency tables

#define VT_TRANSPARENCY_TABLE(Class, Record, Entry)                                               \
  Class::Class()                                                                                  \
  {                                                                                               \
    initNewRecord(91, Record().header.kind, false);                                               \
    OdDgByteArray data;                                                                           \
    Record().write(data);                                                                         \
    storeComponentData(data);                                                                     \
  }                                                                                               \
  OdUInt32 Class::getEntriesCount() const                                                         \
  {                                                                                               \
    return readComponent<Record>(componentData()).usable();                                       \
  }                                                                                               \
  Entry Class::getEntry(OdUInt32 index) const                                                     \
  {                                                                                               \
    const Record r = readComponent<Record>(componentData());                                      \
    if (index >= r.usable())                                                                      \
      throw OdError(eInvalidIndex);                                                               \
    return r.entries[index];                                                                      \
  }                                                                                               \
  void Class::setEntry(const Entry& entry, OdUInt32 index)                                        \
  {                                                                                               \
    assertWriteEnabled();                                                                     \
    if (index >= getEntriesCount())                                                               \
      throw OdError(eInvalidIndex);                                                               \
    VT_RASTER_CHANGE(Record, r.entries[index] = entry);                                           \
  }                                                                                               \
  void Class::addEntry(const Entry& entry)                                                        \
  {                                                                                               \
    assertWriteEnabled();                                                                     \
    const OdUInt32 n = getEntriesCount();                                                         \
    if (n >= kMaxEntries)                                                                         \
      return;                                                                                     \
    VT_RASTER_CHANGE(Record, r.entries[n] = entry; r.count = n + 1);                              \
  }                                                                                               \
  void Class::removeEntry(OdUInt32 index)                                                         \
  {                                                                                               \
    assertWriteEnabled();                                                                     \
    const OdUInt32 n = getEntriesCount();                                                         \
    if (index >= n)                                                                               \
      return;                                                                                     \
    VT_RASTER_CHANGE(Record, for (OdUInt32 i = index; i + 1 < n; ++i) r.entries[i] = r.entries[i + 1];     \
                     r.entries[n - 1] = Entry(); r.count = n - 1);                                \
  }                                                                                               \
  OdUInt32 Class::getTrailerValue() const { return readComponent<Record>(componentData()).trailer; }

// getEntry and setEntry throw for an index outside the entries in use, while addEntry on a full
// table and removeEntry with a bad index return quietly. Removing entry 1 of 4 moves 2 and 3 down,
// resets slot 3 and stores a count of 3, so the used entries stay together and in order. addEntry
// does not look for duplicates. kMaxEntries must not exceed the record's Slots, as it is the only
// bound before entries[n] is written.
VT_TRANSPARENCY_TABLE(OdDgRasterAttachmentComponentTransparency, IndexTable, OdDgRasterTransparencyEntry)
VT_TRANSPARENCY_TABLE(OdDgRasterAttachmentComponentRGBTransparency, RGBTable, OdDgRasterRGBTransparencyEntry)

// ---------------------------------------------------------------------------
// The component header and the kinds kept as bytes

namespace
{
// The header alone; zeros for a record too short to hold it.
ComponentHeader headerOf(const OdDgByteArray& data)
{
  // Testing for 8 bytes avoids the throw, so a shorter record answers kind 0 here, while
  // readComponent would answer the default header of its kind.
  ComponentHeader h{0, 0, 0};
  OdByteReader in(data.data(), data.size());
  if (in.canRead(8))
    readHeader(in, h);
  return h;
}
} // namespace

OdInt16 OdDgRasterAttachmentComponent::getComponentType() const { return headerOf(componentData()).kind; }
OdInt16 OdDgRasterAttachmentComponent::getComponentVersion() const { return headerOf(componentData()).version; }
OdUInt32 OdDgRasterAttachmentComponent::getComponentReserved() const
{
  return headerOf(componentData()).reserved;
}

OdDgByteArray OdDgRasterAttachmentComponent::getComponentBytes() const
{
  const OdDgByteArray data = componentData();
  // Gives all that follows the header, so for a kind with fields these are the encoded fields
  // together with any bytes after them. A record of 8 bytes or less gives an empty array and keeps
  // begin() + 8 from passing the end.
  return data.size() <= 8 ? OdDgByteArray() : OdDgByteArray(data.begin() + 8, data.end());
}

// The subtype goes into the element record only; the component header is all zeros.
// getComponentType therefore answers 0 for a new component of these kinds, not the number given
// here.
#define VT_RASTER_RAW_COMPONENT(Name, Subtype)                                                    \
  Name::Name()                                                                                    \
  {                                                                                               \
    initNewRecord(91, Subtype, false);                                                            \
    storeComponentData(OdDgByteArray(8, 0));                                                      \
  }
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentBinary, 1)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentContinuous, 2)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentRGB, 3)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentColorTable, 5)
VT_RASTER_RAW_COMPONENT(OdDgRasterAttachmentComponentMask, 11)
#undef VT_RASTER_RAW_COMPONENT

// ---------------------------------------------------------------------------
// Geometry by what its values hold

double OdDgRasterAttachmentComponentGeo::getRotation() const { return getFirstValue(); }
// Shares its storage with setFirstValue, as the skew does with the second value and the scan
// resolution with the second pair. The write check is made in the setter called.
void OdDgRasterAttachmentComponentGeo::setRotation(double angle) { setFirstValue(angle); }
double OdDgRasterAttachmentComponentGeo::getSkew() const { return getSecondValue(); }
void OdDgRasterAttachmentComponentGeo::setSkew(double angle) { setSecondValue(angle); }
OdGePoint2d OdDgRasterAttachmentComponentGeo::getScanResolution() const { return getSecondPair(); }
void OdDgRasterAttachmentComponentGeo::setScanResolution(const OdGePoint2d& dpi) { setSecondPair(dpi); }

OdUInt32 OdDgRasterAttachmentComponentGeo::getGeoValue(int n) const
{
  // n counts from 1, so 1 is words[0] and 6 is words[5]. Any other n answers 0, which cannot be
  // told from a stored 0.
  return n >= 1 && n <= 6 ? readComponent<GeoRecord>(componentData()).words[n - 1] : 0u;
}

void OdDgRasterAttachmentComponentGeo::setGeoValue(int n, OdUInt32 value)
{
  // The check stands before the range test, so write access is needed even for an n that changes
  // nothing.
  assertWriteEnabled();
  if (n >= 1 && n <= 6)
    VT_RASTER_CHANGE(GeoRecord, r.words[n - 1] = value);
}

void OdDgRasterAttachmentComponentGeo::scaleBy(bool skip, double factor)
{
  // Leaves before the write check, so a skipped call also works on an element that is not open for
  // writing.
  if (skip)
    return;
  assertWriteEnabled();
  // All lengths are scaled in one store: the origin about zero, the extent and both vectors. The
  // rotation, the skew, the scan resolution and the six words keep their values.
  VT_RASTER_CHANGE(GeoRecord, r.origin = OdGePoint3d(r.origin.x * factor, r.origin.y * factor, r.origin.z * factor);
                   r.extent = OdGePoint2d(r.extent.x * factor, r.extent.y * factor); r.u *= factor; r.v *= factor);
}

OdResult OdDgRasterAttachmentComponentGeo::transformRecord(const OdGeMatrix3d& xform)
{
  // The extent is a pair of lengths and takes one factor, the shorter of the two transformed axes.
  // With x scaled by 2 and y by 3, an extent of (10, 4) becomes (20, 8), while the default u and v
  // become (2, 0, 0) and (0, 3, 0). A pure rotation gives 1 and leaves the extent alone.
  const double s = std::min(xform.getCsXAxis().length(), xform.getCsYAxis().length());
  VT_RASTER_CHANGE(GeoRecord, r.origin.transformBy(xform); r.extent = OdGePoint2d(r.extent.x * s, r.extent.y * s);
                   r.u.transformBy(xform); r.v.transformBy(xform));
  return eOk;
}

// ---------------------------------------------------------------------------
// Rendering: the rest of the flag word

void OdDgRasterAttachmentComponentRender::setDisplayFlags(OdUInt32 flags)
{
  assertWriteEnabled();
  // Replaces all 32 bits at once, and with them the view flags, the display plane and the single
  // flags that the other setters change one at a time.
  VT_RASTER_CHANGE(RenderRecord, r.flags = flags);
}

bool OdDgRasterAttachmentComponentRender::getRotatedFlag() const { return bit(13); }
void OdDgRasterAttachmentComponentRender::setRotatedFlag(bool on) { setBit(13, on); }
bool OdDgRasterAttachmentComponentRender::getRenderBit20() const { return bit(20); }
void OdDgRasterAttachmentComponentRender::setRenderBit20(bool on) { setBit(20, on); }
OdUInt8 OdDgRasterAttachmentComponentRender::getReservedByte() const
{
  return readComponent<RenderRecord>(componentData()).byte4;
}

// ---------------------------------------------------------------------------
// Clip: the rest of its words

OdUInt16 OdDgRasterAttachmentComponentClip::getClipFlags() const
{
  // The whole word, of which getClipFlag answers bit 0 alone; after setClipFlag it is 3 or 2.
  return readComponent<ClipRecord>(componentData()).clipWord;
}

OdUInt32 OdDgRasterAttachmentComponentClip::getClipValue() const
{
  return readComponent<ClipRecord>(componentData()).value;
}

void OdDgRasterAttachmentComponentClip::setClipValue(OdUInt32 value)
{
  assertWriteEnabled();
  VT_RASTER_CHANGE(ClipRecord, r.value = value);
}

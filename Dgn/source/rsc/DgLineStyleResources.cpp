/*
 * Turns line style resources into objects and back into bytes, with one class for each known kind
 * and one that keeps unknown kinds as raw bytes. createByKind or createByTypeCode makes an empty
 * object, readData fills it, the accessors and applyScale change it, and writeData appends it to a
 * buffer. The four known kinds start with the same 76-byte head and end their reading in finish,
 * which puts the reader at the end of the resource. Readers and writers take the fields in the
 * same order, so a change to one side needs its counterpart on the other.
 */
#include "rsc/DgLineStyleResources.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "OdByteWriter.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "linestyles/DgLineStyleRecord.h"

// Each kind is its own implementation: its class makes a new empty resource
// of the kind (an unknown one of kind 65535, without bytes).
RX_NO_CONS_DEFINE_MEMBERS(OdDgLineStyleResource, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgLineCodeResource, OdDgLineStyleResource, OdDgLineCodeResource)
RX_CONS_DEFINE_MEMBERS(OdDgLinePointResource, OdDgLineStyleResource, OdDgLinePointResource)
RX_CONS_DEFINE_MEMBERS(OdDgPointSymbolResource, OdDgLineStyleResource, OdDgPointSymbolResource)
RX_CONS_DEFINE_MEMBERS(OdDgCompoundLineStyleResource, OdDgLineStyleResource, OdDgCompoundLineStyleResource)
RX_CONS_DEFINE_MEMBERS(OdDgLineStyleUnknownResource, OdDgLineStyleResource, OdDgLineStyleUnknownResource)

namespace
{
// The position in the array is the type index, so the order must agree with the kLsType constants
// that are used to index it.
const OdUInt32 kTypeCodes[6] = {0, 0x6C385053, 0x6C735053, 0x6C734C53, 0x6C734C50, 0x6C734C43};

// Stored doubles with an exponent of all zeros or all ones (denormals,
// infinities, NaNs) read as 0.
double readDouble(OdByteReader& in)
{
  const OdUInt64 bits = in.readU64();
  // The mask drops the sign bit, so negative numbers are judged alike and -0.0 becomes 0.0. The
  // value 1.0 has exponent 0x3FF and passes through.
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

OdGePoint3d readPoint(OdByteReader& in)
{
  // Three statements rather than three arguments: C++ does not fix the order in which arguments
  // are evaluated, and x, y and z must be read in turn.
  const double x = readDouble(in);
  const double y = readDouble(in);
  const double z = readDouble(in);
  return OdGePoint3d(x, y, z);
}

// Little-endian appends, the mirror of the checked reads above.
void put(OdBinaryData& out, const void* data, std::size_t n)
{
  const OdUInt8* bytes = static_cast<const OdUInt8*>(data);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(bytes[i]);
}
void putU8(OdBinaryData& out, OdUInt8 v) { out.push_back(v); }
// The field is grown first, then written in place through the checked writer.
OdByteWriter grown(OdBinaryData& out, std::size_t n)
{
  // Resizing may move the buffer, so the writer returned is good only until the next append.
  // Callers note the old size first, as that is where the new field begins: with 76 bytes present,
  // putU32 grows the buffer to 80 and writes at 76.
  out.resize(out.size() + static_cast<unsigned>(n));
  return OdByteWriter(out.data(), out.size());
}
void putU16(OdBinaryData& out, OdUInt16 v) { const std::size_t at = out.size(); grown(out, 2).u16At(at, v); }
void putU32(OdBinaryData& out, OdUInt32 v) { const std::size_t at = out.size(); grown(out, 4).u32At(at, v); }
void putU64(OdBinaryData& out, OdUInt64 v) { const std::size_t at = out.size(); grown(out, 8).u64At(at, v); }
void putDouble(OdBinaryData& out, double d) { const std::size_t at = out.size(); grown(out, 8).doubleAt(at, d); }
void putPoint(OdBinaryData& out, const OdGePoint3d& p)
{
  putDouble(out, p.x);
  putDouble(out, p.y);
  putDouble(out, p.z);
}

// The reader ends at start + size whatever the fields took.
void finish(OdByteReader& in, std::size_t start, OdUInt32 size, OdUInt64& extent)
{
  // The extent is the larger of the bytes consumed and the size given. For start 100 and size 336,
  // fields that took 300 bytes give extent 336 and a step forward to 436; fields that took 340
  // give extent 340 and a step back to 436.
  extent = std::max<OdUInt64>(in.position() - start, size);
  const std::size_t end = start + size;
  if (in.position() != end)
    in.seek(end);
}
} // namespace

int odDgLsTypeCodeToTypeIndex(OdUInt32 code)
{
  for (int i = 0; i < 6; ++i)
    if (kTypeCodes[i] == code)
      return i;
  // The short codes 3 and 4 are accepted beside the long ones, but odDgLsTypeIndexToTypeCode gives
  // back only the long ones.
  if (code == 3)
    return kLsTypeLineCode;
  if (code == 4)
    return kLsTypeLinePoint;
  return -1;
}

OdUInt32 odDgLsTypeIndexToTypeCode(int typeIndex)
{
  return typeIndex >= 0 && typeIndex <= 5 ? kTypeCodes[typeIndex] : 0xFFFFFFFFu;
}

OdDgLineStyleResourcePtr OdDgLineStyleResource::createByKind(int kind)
{
  switch (kind)
  {
  case kPointSymbol:
    return OdRxObjectImpl<OdDgPointSymbolResource, OdDgLineStyleResource>::createObject();
  case kCompound:
    return OdRxObjectImpl<OdDgCompoundLineStyleResource, OdDgLineStyleResource>::createObject();
  case kLineCode:
    return OdRxObjectImpl<OdDgLineCodeResource, OdDgLineStyleResource>::createObject();
  case kLinePoint:
    return OdRxObjectImpl<OdDgLinePointResource, OdDgLineStyleResource>::createObject();
  default:
    return OdDgLineStyleResourcePtr();
  }
}

OdDgLineStyleResourcePtr OdDgLineStyleResource::createByTypeCode(OdUInt32 code)
{
  // Both point symbol codes lead to the same class. The short codes 3 and 4 also yield an index,
  // so the line code and line point cases compare the code itself and give null for them.
  switch (odDgLsTypeCodeToTypeIndex(code))
  {
  case kLsTypePointSymbolV8:
  case kLsTypePointSymbolV7:
    return createByKind(kPointSymbol);
  case kLsTypeCompound:
    return createByKind(kCompound);
  case kLsTypeLineCode:
    return code == kTypeCodes[kLsTypeLineCode] ? createByKind(kLineCode) : OdDgLineStyleResourcePtr();
  case kLsTypeLinePoint:
    return code == kTypeCodes[kLsTypeLinePoint] ? createByKind(kLinePoint) : OdDgLineStyleResourcePtr();
  default:
    return OdDgLineStyleResourcePtr();
  }
}

OdString OdDgLineStyleResource::getDescription() const
{
  std::string text;
  // The loop is bounded by the array because a description read from a file may fill all 64 bytes
  // and have no closing zero.
  for (OdUInt8 c : m_description)
  {
    if (!c)
      break;
    text.push_back(char(c));
  }
  return OdString(text, CP_UTF_8);
}

void OdDgLineStyleResource::setDescription(const OdString& text)
{
  // Clearing first leaves no remains of a longer old text, and copying at most 63 bytes keeps the
  // last one zero.
  std::memset(m_description, 0, 64);
  const std::string narrow = text.toUtf8();
  std::memcpy(m_description, narrow.data(), std::min<std::size_t>(narrow.size(), 63));
}

void OdDgLineStyleResource::readHead(OdByteReader& in)
{
  // 64 bytes of text, 8 and 4 make the 76 bytes that precede the fields of each known kind.
  in.readBytes(m_description, sizeof m_description);
  m_headValue = in.readU64();
  m_headWord = in.readU32();
}

void OdDgLineStyleResource::writeHead(OdBinaryData& out) const
{
  put(out, m_description, sizeof m_description);
  putU64(out, m_headValue);
  putU32(out, m_headWord);
}

void OdDgCompoundLineStyleResource::writeData(OdBinaryData& out) const
{
  writeHead(out);
  for (OdUInt32 w : m_words)
    putU32(out, w);
  // The count is taken from the vector, so it agrees with the components that follow even after a
  // deletion.
  putU32(out, OdUInt32(m_components.size()));
  for (const OdDgCompoundComponentInfo& c : m_components)
    c.writeData(out);
}

void OdDgCompoundComponentInfo::readData(OdByteReader& in)
{
  typeCode = in.readU32();
  id = in.readI32();
  for (OdUInt32& w : carried)
    w = in.readU32();
  offset = readDouble(in);
  // Carried words are read as integers, not through readDouble, so bit patterns that it would turn
  // into 0 are written back unchanged.
  for (OdUInt64& w : carriedWords)
    w = in.readU64();
}

void OdDgCompoundComponentInfo::writeData(OdBinaryData& out) const
{
  putU32(out, typeCode);
  putU32(out, OdUInt32(id));
  for (OdUInt32 w : carried)
    putU32(out, w);
  putDouble(out, offset);
  for (OdUInt64 w : carriedWords)
    putU64(out, w);
}

void OdDgPointSymbolResource::applyScale(double factor)
{
  // Scale and origin take the factor together: scale 2 and origin x 10 become 1 and 5 for a factor
  // of 0.5.
  m_scale *= factor;
  m_origin.x *= factor;
  m_origin.y *= factor;
  m_origin.z *= factor;
}

OdGeExtents3d OdDgPointSymbolResource::getRange() const
{
  // The corners are sorted axis by axis, since readData takes them in whatever order they were
  // stored: (5, 0, 0) and (1, 2, 0) give the box from (1, 0, 0) to (5, 2, 0).
  return OdGeExtents3d(OdGePoint3d(std::min(m_range1.x, m_range2.x), std::min(m_range1.y, m_range2.y),
                                   std::min(m_range1.z, m_range2.z)),
                       OdGePoint3d(std::max(m_range1.x, m_range2.x), std::max(m_range1.y, m_range2.y),
                                   std::max(m_range1.z, m_range2.z)));
}

bool OdDgCompoundLineStyleResource::deleteComponent(OdUInt32 i)
{
  if (i >= m_components.size())
    return false;
  // Later components move down by one, so indices a caller holds beyond i no longer fit.
  m_components.erase(m_components.begin() + i);
  return true;
}

void OdDgLineCodeResource::writeData(OdBinaryData& out) const
{
  writeHead(out);
  putU32(out, m_word);
  putDouble(out, m_phase);
  for (OdUInt64 w : m_carried)
    putU64(out, w);
  putU32(out, m_options);
  putU32(out, m_optionValue);
  putU32(out, m_carriedWord);
  putU32(out, OdUInt32(m_strokes.size()));
  for (const OdDgLineCodeStrokeInfo& s : m_strokes)
    s.writeData(out);
}

void OdDgLineCodeStrokeInfo::readData(OdByteReader& in)
{
  length = readDouble(in);
  startWidth = readDouble(in);
  endWidth = readDouble(in);
  for (OdUInt32& w : carried)
    w = in.readU32();
  strokeFlags = in.readU8();
  widthFlags = in.readU8();
  capCode = in.readU8();
  carriedByte = in.readU8();
}

void OdDgLineCodeStrokeInfo::writeData(OdBinaryData& out) const
{
  putDouble(out, length);
  putDouble(out, startWidth);
  putDouble(out, endWidth);
  for (OdUInt32 w : carried)
    putU32(out, w);
  putU8(out, strokeFlags);
  putU8(out, widthFlags);
  putU8(out, capCode);
  putU8(out, carriedByte);
}

namespace
{
// Only these four bits can be reached through the accessors. The test also keeps the shifts
// defined, as a negative bit or one above 31 is turned away before it is used.
bool isOptionBit(int bit) { return bit == 0 || bit == 3 || bit == 4 || bit == 5; }
} // namespace

bool OdDgLineCodeResource::getOptionBit(int bit) const
{
  return isOptionBit(bit) && (m_options >> bit & 1u) != 0;
}

void OdDgLineCodeResource::setOptionBit(int bit, bool on)
{
  if (!isOptionBit(bit))
    return;
  // The other bits of the word stay as they were read, so they survive being written back.
  m_options = on ? m_options | (1u << bit) : m_options & ~(1u << bit);
}

bool OdDgLineCodeResource::setStroke(OdUInt32 i, const OdDgLineCodeStrokeInfo& stroke)
{
  if (i >= m_strokes.size())
    return false;
  m_strokes[i] = stroke;
  return true;
}

bool OdDgLineCodeResource::deleteStroke(OdUInt32 i)
{
  if (i >= m_strokes.size())
    return false;
  m_strokes.erase(m_strokes.begin() + i);
  return true;
}

bool OdDgLinePointResource::deleteSymbol(OdUInt32 i)
{
  if (i >= m_symbols.size())
    return false;
  m_symbols.erase(m_symbols.begin() + i);
  return true;
}

bool OdDgPointSymbolResource::setShapeRecord(const std::shared_ptr<OdDgLineStyleSimpleDash>& record)
{
  // A shape can be given once: a second call, like a null record, returns false and leaves the
  // present one in place. The record is shared with the caller, not copied.
  if (m_shape || !record)
    return false;
  m_shape = record;
  return true;
}

void OdDgPointSymbolResource::setRange(const OdGePoint3d& minimum, const OdGePoint3d& maximum)
{
  // A range reversed on one axis is ignored without notice and the old one stays; equal values
  // pass, so a flat or single-point range is accepted.
  if (maximum.x < minimum.x || maximum.y < minimum.y || maximum.z < minimum.z)
    return;
  m_range1 = minimum;
  m_range2 = maximum;
}

// The fields before the symbols take 104 bytes and each symbol 88, so a resource with two symbols
// is 280 bytes long.
void OdDgLinePointResource::writeData(OdBinaryData& out) const
{
  writeHead(out);
  putU32(out, m_word);
  putU64(out, m_carried);
  putU32(out, m_lineCodeType);
  putU32(out, OdUInt32(m_lineCodeId));
  putU32(out, m_carriedWord);
  putU32(out, OdUInt32(m_symbols.size()));
  for (const OdDgLinePointSymbolInfo& s : m_symbols)
    s.writeData(out);
}

void OdDgLinePointSymbolInfo::writeData(OdBinaryData& out) const
{
  putU32(out, typeCode);
  putU32(out, OdUInt32(id));
  putU16(out, strokeNumber);
  putU16(out, flags);
  putU32(out, carried);
  putDouble(out, offsetX);
  putDouble(out, offsetY);
  for (OdUInt64 w : carriedA)
    putU64(out, w);
  putDouble(out, rotation);
  for (OdUInt64 w : carriedB)
    putU64(out, w);
}

// The symbol's element bytes are not written: the symbol cell the definition
// record refers to carries the geometry, so the count is 0 and the block
// ends with eight zero bytes, 336 bytes in all.
void OdDgPointSymbolResource::writeData(OdBinaryData& out) const
{
  writeHead(out);
  putU32(out, m_word);
  putPoint(out, m_range1);
  putPoint(out, m_range2);
  putPoint(out, m_origin);
  putDouble(out, m_scale);
  for (OdUInt64 w : m_carried)
    putU64(out, w);
  putU32(out, m_flags);
  // Read back, this count gives an empty m_bytes, and finish then steps over the eight zero bytes
  // that follow.
  putU32(out, 0);
  putU64(out, 0);
}

void OdDgLineStyleUnknownResource::writeData(OdBinaryData& out) const
{
  for (OdUInt8 b : m_bytes)
    out.push_back(b);
}

// The way to an unknown resource that carries its real kind; createByKind gives null for a kind it
// does not know.
OdSmartPtr<OdDgLineStyleUnknownResource> OdDgLineStyleUnknownResource::createWithKind(OdUInt16 kind)
{
  OdSmartPtr<OdDgLineStyleUnknownResource> r =
      OdRxObjectImpl<OdDgLineStyleUnknownResource, OdDgLineStyleUnknownResource>::createObject();
  r->setKind(kind);
  return r;
}

void OdDgCompoundLineStyleResource::readData(OdByteReader& in, OdUInt32 size)
{
  const std::size_t start = in.position();
  readHead(in);
  for (OdUInt32& w : m_words)
    w = in.readU32();
  const OdUInt32 count = in.readU32();
  // The count comes from the file, so it is checked against the bytes left, 56 for each component,
  // before assign allocates memory for it.
  in.requireCount(count, 56);
  m_components.assign(count, OdDgCompoundComponentInfo());
  for (OdDgCompoundComponentInfo& c : m_components)
    c.readData(in);
  finish(in, start, size, m_readExtent);
}

void OdDgCompoundLineStyleResource::applyScale(double factor)
{
  // Only the distance between components lies here. The components are named by type and id, so
  // the resources behind them are not scaled by this call.
  for (OdDgCompoundComponentInfo& c : m_components)
    c.offset *= factor;
}

bool OdDgCompoundLineStyleResource::getComponent(OdUInt32 i, OdDgCompoundComponentInfo& component) const
{
  if (i >= m_components.size())
    return false;
  component = m_components[i];
  return true;
}

bool OdDgCompoundLineStyleResource::setComponent(OdUInt32 i, const OdDgCompoundComponentInfo& component)
{
  if (i >= m_components.size())
    return false;
  m_components[i] = component;
  return true;
}

void OdDgLineCodeResource::readData(OdByteReader& in, OdUInt32 size)
{
  const std::size_t start = in.position();
  readHead(in);
  m_word = in.readU32();
  m_phase = readDouble(in);
  for (OdUInt64& w : m_carried)
    w = in.readU64();
  m_options = in.readU32();
  m_optionValue = in.readU32();
  m_carriedWord = in.readU32();
  const OdUInt32 count = in.readU32();
  in.requireCount(count, 48);
  // Replaces the strokes of an earlier read, so an object can be read into again. Each stroke
  // takes the 48 bytes just checked for.
  m_strokes.assign(count, OdDgLineCodeStrokeInfo());
  for (OdDgLineCodeStrokeInfo& s : m_strokes)
    s.readData(in);
  finish(in, start, size, m_readExtent);
}

void OdDgLineCodeResource::applyScale(double factor)
{
  // Everything measured along or across the line takes the factor: with 2, a stroke of length 0.5
  // and widths 0.1 becomes 1.0 and 0.2. Flags, cap code and options stay.
  m_phase *= factor;
  for (OdDgLineCodeStrokeInfo& s : m_strokes)
  {
    s.length *= factor;
    s.startWidth *= factor;
    s.endWidth *= factor;
  }
}

bool OdDgLineCodeResource::getStroke(OdUInt32 i, OdDgLineCodeStrokeInfo& stroke) const
{
  if (i >= m_strokes.size())
    return false;
  stroke = m_strokes[i];
  return true;
}

void OdDgLinePointResource::readData(OdByteReader& in, OdUInt32 size)
{
  const std::size_t start = in.position();
  readHead(in);
  m_word = in.readU32();
  m_carried = in.readU64();
  m_lineCodeType = in.readU32();
  m_lineCodeId = in.readI32();
  m_carriedWord = in.readU32();
  const OdUInt32 count = in.readU32();
  // 88 is the stored size of one symbol as OdDgLinePointSymbolInfo::readData takes it; a field
  // added there changes this number too.
  in.requireCount(count, 88);
  m_symbols.assign(count, OdDgLinePointSymbolInfo());
  for (OdDgLinePointSymbolInfo& s : m_symbols)
    s.readData(in);
  finish(in, start, size, m_readExtent);
}

void OdDgLinePointSymbolInfo::readData(OdByteReader& in)
{
  typeCode = in.readU32();
  id = in.readI32();
  strokeNumber = in.readU16();
  flags = in.readU16();
  carried = in.readU32();
  offsetX = readDouble(in);
  offsetY = readDouble(in);
  for (OdUInt64& w : carriedA)
    w = in.readU64();
  rotation = readDouble(in);
  for (OdUInt64& w : carriedB)
    w = in.readU64();
}

void OdDgLinePointResource::applyScale(double factor)
{
  // Offsets are distances and are scaled; the rotation keeps its value.
  for (OdDgLinePointSymbolInfo& s : m_symbols)
  {
    s.offsetX *= factor;
    s.offsetY *= factor;
  }
}

bool OdDgLinePointResource::getSymbol(OdUInt32 i, OdDgLinePointSymbolInfo& symbol) const
{
  if (i >= m_symbols.size())
    return false;
  symbol = m_symbols[i];
  return true;
}

bool OdDgLinePointResource::setSymbol(OdUInt32 i, const OdDgLinePointSymbolInfo& symbol)
{
  if (i >= m_symbols.size())
    return false;
  m_symbols[i] = symbol;
  return true;
}

void OdDgPointSymbolResource::readData(OdByteReader& in, OdUInt32 size)
{
  const std::size_t start = in.position();
  readHead(in);
  m_word = in.readU32();
  m_range1 = readPoint(in);
  m_range2 = readPoint(in);
  m_origin = readPoint(in);
  m_scale = readDouble(in);
  // A scale of practically zero would collapse the symbol, so it becomes 1. This also catches the
  // infinities and NaNs that readDouble returned as 0, while a negative scale such as -2 is kept.
  if (std::fabs(m_scale) <= 1e-10)
    m_scale = 1.0;
  for (OdUInt64& w : m_carried)
    w = in.readU64();
  m_flags = in.readU32();
  const OdUInt32 count = in.readU32();
  m_bytes = in.readBinary(count);
  finish(in, start, size, m_readExtent);
}

void OdDgLineStyleUnknownResource::readData(OdByteReader& in, OdUInt32 size)
{
  // No head is split off: all size bytes are kept as they are, so getDescription does not see a
  // text they may contain, and writeData returns them unaltered. The read takes exactly size
  // bytes, which leaves nothing for finish to do.
  m_bytes = in.readBinary(size);
  m_readExtent = size;
}

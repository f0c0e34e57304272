/*
 * Builds a V7 design file as bytes in memory, turning numbers, points, rotations and texts into
 * their stored forms. The typed writers all end in put, which stores at the current position; the
 * length counter's put moves the positions without storing anything. An element is opened by
 * beginElement with an empty length word, may get a display header with an empty attribute index,
 * and has both patched once the sizes are known. finishDisplayPart settles the index and appends
 * linkages, finishElement settles the length, and writeTermination closes the last element and
 * ends the file. The patches rely on m_bodyPos and m_attributePos lying directly behind the words
 * they fill.
 */
#include "v7io/writer/IsffOutStream.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "OdError.h"

namespace
{
constexpr double kQuaternionUnit = 2147483647.0;
// An entry of 1 is written as 214748, and one of 10000 reaches the end of int32.
constexpr double kCellMatrixUnit = 214748.36475;

// Cut toward zero into int32; values beyond it stop at its ends, and what
// is not a number is 0, so that no written value is undefined.
OdInt32 cutToInt32(double v)
{
  // Only NaN differs from itself.
  if (!(v == v))
    return 0;
  // A value a rounding error away from a whole number is that number: a
  // coordinate read, turned and divided again lands just beside it.
  const double whole = std::nearbyint(v);
  // So 4.9999999 is written as 5, while 4.9 is cut to 4.
  if (std::fabs(v - whole) < 1e-6)
    v = whole;
  // The range is tested before the cast, because converting a double outside int32 is undefined.
  if (v >= 2147483647.0)
    return std::numeric_limits<OdInt32>::max();
  if (v <= -2147483648.0)
    return std::numeric_limits<OdInt32>::min();
  return static_cast<OdInt32>(v);
}

// Rounded to the nearest integer, halves away from zero, within int32.
OdInt32 roundToInt(double v)
{
  // Adding the half away from zero lets the cut do the rounding: -2.5 becomes -3.0 and then -3,
  // and 2.4 becomes 2.9 and then 2.
  return cutToInt32(v < 0 ? v - 0.5 : v + 0.5);
}

// Least significant byte first on any host: 0x12345678 gives 78 56 34 12. The unsigned copy keeps
// the shifts well defined for negative values.
void putNative(OdUInt8* at, OdInt32 v)
{
  const OdUInt32 u = static_cast<OdUInt32>(v);
  at[0] = OdUInt8(u);
  at[1] = OdUInt8(u >> 8);
  at[2] = OdUInt8(u >> 16);
  at[3] = OdUInt8(u >> 24);
}

void putWordAt(OdUInt8* at, OdUInt16 v)
{
  at[0] = OdUInt8(v);
  at[1] = OdUInt8(v >> 8);
}

} // namespace

CIsffOutStream::CIsffOutStream(OdUInt64 capacity)
  : m_limited(true), m_capacity(capacity)
{
}

void CIsffOutStream::seek(OdUInt64 position)
{
  // The end itself is allowed, for appending. Going past it would leave a gap of bytes that were
  // not written.
  if (position > m_end)
    throw OdError(eEndOfFile);
  m_pos = position;
}

// Overwrites what lies at the current position and grows the buffer only where the data runs past
// it, which lets the patch methods rewrite earlier words.
void CIsffOutStream::put(const OdUInt8* data, OdUInt64 count)
{
  // Tested before anything changes, so a refused write leaves the bytes and positions as they
  // were.
  if (m_limited && m_pos + count > m_capacity)
    throw OdError(eEndOfFile);
  if (m_pos + count > m_bytes.size())
    m_bytes.resize(static_cast<std::size_t>(m_pos + count));
  std::memcpy(m_bytes.data() + m_pos, data, static_cast<std::size_t>(count));
  m_pos += count;
  // The end moves only forward; a patch in the middle does not shorten the file.
  if (m_pos > m_end)
    m_end = m_pos;
}

// Positions advance just as in the storing version, so tell, seek and the patches give the same
// lengths without a buffer.
void CIsffOutStreamLengthCounter::put(const OdUInt8*, OdUInt64 count)
{
  m_pos += count;
  if (m_pos > m_end)
    m_end = m_pos;
}

OdInt32 CIsffOutStream::scaled(double value) const
{
  return cutToInt32(value * m_scale);
}

CIsffOutStream& CIsffOutStream::writeByte(OdUInt8 value)
{
  put(&value, 1);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeWord(OdUInt16 value)
{
  OdUInt8 b[2];
  putWordAt(b, value);
  put(b, 2);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeInt32(OdInt32 value)
{
  // The more significant word first, each word least significant byte
  // first.
  const OdUInt32 u = static_cast<OdUInt32>(value);
  // 0x12345678 is stored as 34 12 78 56, unlike the 78 56 34 12 of writeNativeInt32.
  OdUInt8 b[4];
  putWordAt(b, OdUInt16(u >> 16));
  putWordAt(b + 2, OdUInt16(u));
  put(b, 4);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeOffsetInt32(OdInt32 value)
{
  // Flipping the sign bit makes the unsigned order match the signed one: -1 becomes 0x7FFFFFFF and
  // 0 becomes 0x80000000.
  return writeInt32(static_cast<OdInt32>(static_cast<OdUInt32>(value) ^ 0x80000000u));
}

CIsffOutStream& CIsffOutStream::writeNativeInt32(OdInt32 value)
{
  OdUInt8 b[4];
  putNative(b, value);
  put(b, 4);
  return *this;
}

// Splits the value into an exponent biased by 128 and a 56-bit mantissa whose top bit is implied.
// For 1.0, frexp gives 0.5 and 1, so E is 129 and M is 2 to the 55th; the bytes are 80 40 followed
// by six zeros.
void CIsffOutStream::encodeDFloat(double v, OdUInt8 b[8])
{
  std::memset(b, 0, 8);
  // What is not a number fails the test too and is written as 0.0.
  if (!(std::fabs(v) > 1e-7))
    return;
  int e = 0;
  const double m = std::frexp(v, &e);
  // frexp leaves the exponent unspecified for an infinity, so 256 is put in to reach the overflow
  // branch below.
  int E = std::isinf(v) ? 256 : e + 128;
  // Beyond the D-float exponent range (an infinity too): the largest
  // magnitude of the same sign, or none at all.
  if (E <= 0)
    return;
  OdUInt64 M = 0;
  if (E > 255)
  {
    E = 255;
    M = (OdUInt64(1) << 56) - 1;
  }
  else
    M = static_cast<OdUInt64>(std::ldexp(std::fabs(m), 56));
  // M stays below 2 to the 56th, so Mb[7] is zero and is not used. A double has 53 significant
  // bits, so scaling by 56 loses none.
  const OdUInt8 Mb[8] = {OdUInt8(M), OdUInt8(M >> 8), OdUInt8(M >> 16), OdUInt8(M >> 24),
                         OdUInt8(M >> 32), OdUInt8(M >> 40), OdUInt8(M >> 48), OdUInt8(M >> 56)};
  // The mask removes the implied top mantissa bit, and the lowest exponent bit takes its place.
  // The 16-bit words go most significant first, each low byte first.
  b[0] = OdUInt8((Mb[6] & 0x7F) | ((E & 1) << 7));
  b[1] = OdUInt8((E >> 1) | (m < 0 ? 0x80 : 0));
  b[2] = Mb[4];
  b[3] = Mb[5];
  b[4] = Mb[2];
  b[5] = Mb[3];
  b[6] = Mb[0];
  b[7] = Mb[1];
}

CIsffOutStream& CIsffOutStream::writeDFloat(double value)
{
  OdUInt8 b[8];
  encodeDFloat(value, b);
  put(b, 8);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeIeeeDouble(double value)
{
  OdUInt64 bits = 0;
  // Copying the bits and shifting them out gives least significant byte first whatever the host's
  // byte order.
  std::memcpy(&bits, &value, sizeof bits);
  OdUInt8 b[8];
  for (int i = 0; i < 8; ++i)
    b[i] = OdUInt8(bits >> (8 * i));
  put(b, 8);
  return *this;
}

CIsffOutStream& CIsffOutStream::writePoint2d(const OdGePoint2d& point)
{
  return writeInt32(scaled(point.x)).writeInt32(scaled(point.y));
}

CIsffOutStream& CIsffOutStream::writePoint2d(const OdGePoint3d& point)
{
  return writeInt32(scaled(point.x)).writeInt32(scaled(point.y));
}

CIsffOutStream& CIsffOutStream::writePoint3d(const OdGePoint3d& point)
{
  return writeInt32(scaled(point.x)).writeInt32(scaled(point.y)).writeInt32(scaled(point.z));
}

CIsffOutStream& CIsffOutStream::writePoint(const OdGePoint3d& point)
{
  // A 3D point takes 12 bytes and a 2D point 8, its z being left out.
  return m_3d ? writePoint3d(point) : writePoint2d(point);
}

CIsffOutStream& CIsffOutStream::writeRange(const CElHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  OdGePoint3d low, high;
  record->getRange(low, high);
  // All six values are written in 2D files too, so the range always takes 24 bytes.
  for (double v : {low.x, low.y, low.z, high.x, high.y, high.z})
    writeOffsetInt32(scaled(v));
  return *this;
}

// For a rotation matrix a, b, c and d are four times the squares of q, r, s and p. Dividing by the
// root of the largest keeps the divisor away from zero. The identity gives d = 4 and so p = 1; a
// quarter turn about z gives p = -0.7071 and s = 0.7071.
void CIsffOutStream::matrixToQuaternion(const OdGeMatrix3d& m, double& p, double& q, double& r, double& s)
{
  const double a = m(0, 0) - m(1, 1) - m(2, 2) + 1;
  const double b = m(1, 1) - m(0, 0) - m(2, 2) + 1;
  const double c = m(2, 2) - m(0, 0) - m(1, 1) + 1;
  const double d = m(0, 0) + m(1, 1) + m(2, 2) + 1;
  const double h = std::max(std::max(a, b), std::max(c, d));
  // The four terms add up to 4, so for ordinary entries the largest is at least 1. A NaN on the
  // diagonal makes all of them NaN and ends here with the identity.
  if (!(h > 1e-7))
  {
    p = 1;
    q = r = s = 0;
    return;
  }
  // Exact comparison works because h is a copy of one of the four; on a tie the first match is
  // taken.
  if (a == h)
  {
    q = std::sqrt(a / 4);
    r = (m(0, 1) + m(1, 0)) / (4 * q);
    s = (m(2, 0) + m(0, 2)) / (4 * q);
    p = (m(1, 2) - m(2, 1)) / (4 * q);
  }
  else if (b == h)
  {
    r = std::sqrt(b / 4);
    q = (m(0, 1) + m(1, 0)) / (4 * r);
    s = (m(1, 2) + m(2, 1)) / (4 * r);
    p = (m(2, 0) - m(0, 2)) / (4 * r);
  }
  else if (c == h)
  {
    s = std::sqrt(c / 4);
    q = (m(2, 0) + m(0, 2)) / (4 * s);
    r = (m(1, 2) + m(2, 1)) / (4 * s);
    p = (m(0, 1) - m(1, 0)) / (4 * s);
  }
  else
  {
    p = std::sqrt(d / 4);
    q = (m(1, 2) - m(2, 1)) / (4 * p);
    r = (m(2, 0) - m(0, 2)) / (4 * p);
    s = (m(0, 1) - m(1, 0)) / (4 * p);
  }
  // A quaternion and its negative mean the same rotation, so the one with s not negative is
  // chosen.
  if (s < 0)
  {
    p = -p;
    q = -q;
    r = -r;
    s = -s;
  }
}

CIsffOutStream& CIsffOutStream::writeRotation(const OdGeMatrix3d& rotation)
{
  if (m_3d)
  {
    double p, q, r, s;
    matrixToQuaternion(rotation, p, q, r, s);
    // Rounded, not cut: the values a file holds come back from the matrix
    // the reader made of them only within a fraction of a unit, on either
    // side, and cutting would take the ones just below down by one.
    for (double v : {p, q, r, s})
      writeInt32(roundToInt(v * kQuaternionUnit));
    return *this;
  }
  const double degrees = std::atan2(rotation(1, 0), rotation(1, 1)) * 180.0 / M_PI;
  // 45 degrees is stored as 16200000. Results stay within 64800000 either way, well inside int32.
  return writeInt32(cutToInt32(degrees * 360000.0));
}

CIsffOutStream& CIsffOutStream::writeCellMatrix(const OdGeMatrix3d& matrix)
{
  // A 2D file gets the four entries of the upper 2x2 part, a 3D file nine, row by row.
  const int n = m_3d ? 3 : 2;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col)
      writeInt32(cutToInt32(matrix(row, col) * kCellMatrixUnit));
  return *this;
}

CIsffOutStream& CIsffOutStream::writeTransformation(const OdGeMatrix3d& matrix)
{
  if (m_3d)
  {
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        writeDFloat(matrix(row, col));
    return *this;
  }
  writeDFloat(matrix(0, 0)).writeDFloat(matrix(0, 1)).writeDFloat(matrix(1, 0)).writeDFloat(matrix(1, 1));
  // The zeros bring the 2D form to nine doubles, the same 72 bytes as in 3D.
  for (int i = 0; i < 5; ++i)
    writeDFloat(0.0);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeCharField(const OdString& text, OdUInt32 width)
{
  // Exactly `width` bytes are written: with a width of 4, "ABCDE" gives ABCD without a closing
  // zero and "AB" gives AB and two zeros.
  const OdUInt32 n = std::min<OdUInt32>(static_cast<OdUInt32>(text.getLength()), width);
  for (OdUInt32 i = 0; i < n; ++i)
    writeByte(OdUInt8(text.getAt(int(i)) & 0xFF));
  for (OdUInt32 i = n; i < width; ++i)
    writeByte(0);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeText(const OdString& text)
{
  // Just the low byte of a character is kept. An empty text still writes its closing zero.
  for (int i = 0; i < text.getLength(); ++i)
    writeByte(OdUInt8(text.getAt(i) & 0xFF));
  return writeByte(0);
}

CIsffOutStream& CIsffOutStream::writeByteArray(const OdUInt8* bytes, OdUInt64 count)
{
  // An empty array may come with a null pointer, which must not reach memcpy.
  if (count)
    put(bytes, count);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeByteArray(const OdBinaryData& bytes)
{
  return writeByteArray(bytes.isEmpty() ? nullptr : bytes.getPtr(), bytes.size());
}

CIsffOutStream& CIsffOutStream::writeWordArray(const OdArray<OdUInt16>& words)
{
  for (OdUInt16 w : words)
    writeWord(w);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeInt32Array(const OdArray<OdInt32>& values)
{
  for (OdInt32 v : values)
    writeInt32(v);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeAssocPoint(const IsffStoredAssocPoint& point)
{
  writeNativeInt32(point.first);
  put(point.bytes, 8);
  return *this;
}

CIsffOutStream& CIsffOutStream::writeUnitValue(double value)
{
  return writeNativeInt32(scaled(value));
}

IsffStoredAssocPoint CIsffOutStream::encodeAssocPoint(const IsffAssocPoint& r, bool associative, double scale)
{
  IsffStoredAssocPoint s;
  // Bytes 4-11 of the stored form are bytes 0-7 of `s.bytes`; its 32-bit
  // values are native, least significant byte first.
  OdUInt8* b = s.bytes;
  // A free point is three rounded coordinates filling the 12 bytes; an associative one is an
  // element id, parameters that depend on the kind, and the kind in the last byte.
  if (!associative)
  {
    s.first = roundToInt(r.x * scale);
    putNative(b, roundToInt(r.y * scale));
    putNative(b + 4, roundToInt(r.z * scale));
    return s;
  }
  s.first = static_cast<OdInt32>(r.associationId);
  b[7] = OdUInt8(r.kind);
  switch (r.kind)
  {
  case IsffAssocPoint::kLinear:
    putWordAt(b, r.linearVertex);
    putWordAt(b + 2, r.linearNumerator);
    putWordAt(b + 4, r.linearDenominator);
    break;
  case IsffAssocPoint::kIntersection:
  case IsffAssocPoint::kIntersection2:
    putNative(b, static_cast<OdInt32>(r.secondAssociationId));
    b[4] = r.intersectionIndex;
    b[5] = r.firstVertex;
    b[6] = r.secondVertex;
    break;
  case IsffAssocPoint::kArc:
    b[4] = OdUInt8(r.arcKeyPoint);
    // A key point other than 0 replaces the angle, which is then stored as 0. Otherwise radians
    // become 1/360000 degree: a quarter turn is 32400000.
    putNative(b, r.arcKeyPoint ? 0 : cutToInt32(r.arcAngle * 180.0 / M_PI * 360000.0));
    break;
  case IsffAssocPoint::kMultiline:
    // Only the low 13 bits are stored.
    putWordAt(b + 4, OdUInt16(r.multilinePacked & 0x1FFF));
    putNative(b, cutToInt32(r.multilineOffset * kQuaternionUnit));
    break;
  case IsffAssocPoint::kBSpline:
    // Fractions are cut, not rounded: 0.5 is stored as 1073741823.
    putNative(b, cutToInt32(r.bsplineParameter * kQuaternionUnit));
    break;
  case IsffAssocPoint::kProjection:
    b[4] = OdUInt8(r.projectionVertex & 0x7F);
    putNative(b, cutToInt32(r.projectionFraction * kQuaternionUnit));
    break;
  default:
    break;
  }
  return s;
}

void CIsffOutStream::beginElement(const CRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  m_header.setHeaderWord(record->headerWord());
  // An element still open is closed here, so the writers need not call finishElement between
  // elements.
  if (m_bodyPos != 0 && m_bodyPos < tell())
    finishElement();
  OdUInt16 word = m_header.headerWord();
  // Bit 7 marks components; in the design file header it is the 3D flag.
  if (m_header.getType() != 9)
    word = m_depth > 0 ? OdUInt16(word | 0x80) : OdUInt16(word & ~0x80);
  m_header.setHeaderWord(word);
  writeWord(word);
  // Room for the words-to-follow count, which finishElement fills at m_bodyPos - 2; nothing may be
  // written between this word and setting m_bodyPos.
  writeWord(0);
  m_bodyPos = tell();
  m_attributePending = false;
  ++m_elementCount;
}

void CIsffOutStream::writeDisplayHeader(const CDispHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  writeRange(record);
  writeWord(record->getGraphicGroup());
  // Room for the attribute index, counted in words from the position noted next.
  writeWord(0);
  m_attributePos = tell();
  m_attributePending = true;
  writeWord(record->getProperties());
  writeWord(record->getSymbology());
}

void CIsffOutStream::finishDisplayPart(CDispHeader* record)
{
  m_attributePending = false;
  // The pad comes before the index is worked out, so that linkages start on a whole word.
  if (tell() & 1)
    writeByte(0);
  // With nothing but properties and symbology after the index, the distance is 4 bytes and the
  // index is 2.
  patchWord(m_attributePos - 2, OdUInt16((tell() - m_attributePos) / 2));
  if (record && (record->getProperties() & 0x0800))
    record->writeAttributes(*this);
}

void CIsffOutStream::finishElement()
{
  // Without an open element nothing happens, so calling it again does no harm.
  if (m_bodyPos == 0)
    return;
  // Counts only what follows the type and length words, since m_bodyPos lies behind them.
  OdUInt64 n = tell() - m_bodyPos;
  if (n & 1)
  {
    writeByte(0);
    ++n;
  }
  // The words-to-follow count is 16 bits: a longer element would be read
  // back cut short, so it is not written at all.
  if (n / 2 > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 element cannot hold 65536 or more words"));
  const OdUInt64 end = tell();
  patchWord(m_bodyPos - 2, OdUInt16(n / 2));
  // Still pending when a writer did not call finishDisplayPart, as with writeTag; the index then
  // points at the element's end, meaning no linkages.
  if (m_attributePending)
  {
    patchWord(m_attributePos - 2, OdUInt16((end - m_attributePos) / 2));
    m_attributePending = false;
  }
  seek(end);
  m_bodyPos = 0;
}

void CIsffOutStream::writeTermination()
{
  finishElement();
  writeWord(0xFFFF);
  // Zero words fill the last 512-byte block: a marker ending at 1002 is followed by 11 of them up
  // to 1024. Elements are padded to whole words, so the position is even and meets the boundary.
  while (tell() % 512)
    writeWord(0);
}

void CIsffOutStream::patchWord(OdUInt64 position, OdUInt16 value)
{
  // The position is put back afterwards, so a patch between two writes does not disturb the
  // second.
  const OdUInt64 back = tell();
  seek(position);
  writeWord(value);
  seek(back);
}

void CIsffOutStream::patchInt32(OdUInt64 position, OdInt32 value)
{
  const OdUInt64 back = tell();
  seek(position);
  // Stored in the word order of writeInt32, so it does not suit fields written with
  // writeNativeInt32.
  writeInt32(value);
  seek(back);
}

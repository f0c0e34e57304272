/*
 * Holds a whole V7 input in memory and turns its bytes into headers, numbers, points, text and
 * association points. readHeader moves from element to element by the word count in each header
 * and sets the limit that elementEnd reports. The value readers call need before they touch the
 * cursor, so a short element ends in an exception and not in bytes of its neighbour. The cursor,
 * the current header and the next position are shared state: readHeader has to come before the
 * reads of an element's body. The static decoders at the end work on values already read and use
 * none of that state.
 */
#include "v7io/IsffInStream.h"

#include <cmath>
#include <limits>

#include "OdError.h"
#include "OdRxSystemServices.h"

namespace
{
// 32-bit fractions of quaternions, B-spline values and association values
// stand for value x 2147483647.
constexpr double kSnap = 1e-9;

// Removes rounding noise from matrix entries: 0.9999999999 becomes 1.0, while 0.99999 is returned
// unchanged.
double snap(double v)
{
  for (double target : {0.0, 1.0, -1.0})
    if (std::fabs(v - target) <= kSnap)
      return target;
  return v;
}

// The int32 of the association forms: bytes i+2 and i+3 make the more
// significant word, bytes i and i+1 the less significant one.
OdInt32 assocWord32(const IsffStoredAssocPoint& p, int i)
{
  // Bytes 4 to 11 of the stored point are p.bytes[0] to p.bytes[7].
  const int k = i - 4;
  // The index i must lie between 4 and 8, or k + 3 leaves the eight stored bytes. Bytes 78 56 34
  // 12 give 0x12345678, so this is not the word-swapped order that readInt32 expects.
  const OdUInt32 low = OdUInt32(p.bytes[k]) | (OdUInt32(p.bytes[k + 1]) << 8);
  const OdUInt32 high = OdUInt32(p.bytes[k + 2]) | (OdUInt32(p.bytes[k + 3]) << 8);
  return static_cast<OdInt32>((high << 16) | low);
}

OdUInt16 assocWord16(const IsffStoredAssocPoint& p, int i)
{
  const int k = i - 4;
  return static_cast<OdUInt16>(p.bytes[k] | (p.bytes[k + 1] << 8));
}
} // namespace

CIsffInStream::CIsffInStream(const OdString& fileName)
{
  OdStreamBufPtr file;
  try
  {
    file = odrxSystemServices()->createFile(fileName, OdFileMode::kFileRead, OdFileMode::kShareDenyNo,
                                            OdFileMode::kOpenExisting);
  }
  catch (const OdError&)
  {
    // A failed open leaves the pointer null, so a throwing and a null-returning createFile both
    // end in the eFileNotFound below.
    file.release();
  }
  if (file.isNull())
    throw OdError(eFileNotFound, OdString(L"cannot open ") + fileName);
  const OdUInt64 size = file->length();
  if (size > 0x7FFFFFFFull)
    throw OdError(eOutOfRange, OdString(L"the file is too large: ") + fileName);
  m_bytes.resize(static_cast<unsigned>(size));
  file->rewind();
  if (size)
    file->getBytes(m_bytes.asArrayPtr(), size);
  // The cursor is made last, once the bytes are in place, because its size bounds every later
  // read. An empty file is accepted here, and its first readHeader reports the end of the design.
  m_cursor = OdByteReader(m_bytes);
}

CIsffInStream::CIsffInStream(const void* data, OdUInt64 length)
{
  if (!data && length)
    throw OdError(eInvalidInput);
  load(static_cast<const OdUInt8*>(data), length);
}

CIsffInStream::CIsffInStream(OdStreamBuf* stream)
{
  if (!stream)
    throw OdError(eInvalidInput);
  const OdUInt64 size = stream->length();
  if (size > 0x7FFFFFFFull)
    throw OdError(eOutOfRange, OdString(L"the stream is too large"));
  m_bytes.resize(static_cast<unsigned>(size));
  stream->rewind();
  if (size)
    stream->getBytes(m_bytes.asArrayPtr(), size);
  m_cursor = OdByteReader(m_bytes);
}

void CIsffInStream::load(const OdUInt8* data, OdUInt64 length)
{
  if (length > 0x7FFFFFFFull)
    throw OdError(eOutOfRange);
  // The bytes are copied, so the caller may free its buffer as soon as the constructor returns.
  m_bytes.resize(static_cast<unsigned>(length));
  if (length)
    std::copy(data, data + length, m_bytes.asArrayPtr());
  m_cursor = OdByteReader(m_bytes);
}

void CIsffInStream::setDivisor(double divisor)
{
  // Every coordinate is divided by it: a zero or non-finite divisor would
  // turn the whole file into infinities.
  if (!std::isfinite(divisor) || divisor == 0.0)
    throw OdError(eInvalidInput, OdString(L"coordinate divisor must be finite and non-zero"));
  m_divisor = divisor;
}

void CIsffInStream::seek(OdUInt64 position)
{
  // The position is clamped to the input, not to the element, so a seek can leave the element. The
  // next checked read then finds nothing left and throws.
  m_cursor.seek(static_cast<std::size_t>(std::min<OdUInt64>(position, m_cursor.size())));
}

OdUInt64 CIsffInStream::elementEnd() const
{
  if (!m_inElement)
    return m_cursor.size();
  // A word count may promise more than a cut-off file holds, so the end is the nearer of the two.
  return std::min<OdUInt64>(m_nextPos, m_cursor.size());
}

OdUInt64 CIsffInStream::remainingInElement() const
{
  const OdUInt64 end = elementEnd();
  // The comparison comes first because the unsigned difference would wrap to a huge number once
  // the cursor is past the end.
  return position() >= end ? 0 : end - position();
}

void CIsffInStream::need(OdUInt64 n) const
{
  if (n > remainingInElement())
    throw OdError(eEndOfFile, OdString(L"element data ends before its values"));
}

void CIsffInStream::requireCount(OdUInt64 count, OdUInt64 size) const
{
  // Dividing avoids the overflow that count * size could have. With 100 bytes left and items of 8
  // bytes, 100 / 8 is 12, so a count of 12 passes and 13 throws.
  if (size != 0 && count > remainingInElement() / size)
    throw OdError(eEndOfFile, OdString(L"a count is larger than the element"));
}

void CIsffInStream::enterNested()
{
  // The test precedes the increment, so level 32 is still entered and the next one throws without
  // changing the depth. A refused enterNested therefore must not be paired with leaveNested.
  if (m_nesting >= kMaxNesting)
    throw OdError(eInvalidInput, OdString(L"complex elements nested too deep"));
  ++m_nesting;
}

void CIsffInStream::leaveNested()
{
  if (m_nesting > 0)
    --m_nesting;
}

void CIsffInStream::noteDropped(const OdString& warning)
{
  // The counter goes on after the list of warnings is full, so it can exceed the number of
  // warnings kept.
  ++m_dropped;
  // One warning per drop, but a broken file cannot fill memory with them.
  if (m_warnings.size() < 1000)
    m_warnings.push_back(warning);
}

const CRecHeader& CIsffInStream::readHeader()
{
  // The end is sticky: once a header of type 127 has been met, further calls return it without
  // moving the cursor.
  if (m_header.getType() == 127)
    return m_header;
  // Clearing the flag lifts the previous element's limit. It stays cleared when the design ends,
  // so later reads are bounded by the input alone.
  m_inElement = false;
  seek(m_nextPos < length() ? m_nextPos : length());
  // A file that ends inside a header ends the design there.
  if (m_cursor.remaining() < 2)
  {
    m_header.setHeaderWord(0xFFFF);
    return m_header;
  }
  m_header.setHeaderWord(m_cursor.readU16());
  if (m_header.getType() == 127)
    return m_header;
  if (m_cursor.remaining() < 2)
  {
    m_header.setHeaderWord(0xFFFF);
    return m_header;
  }
  const OdUInt16 words = m_cursor.readU16();
  m_bodyPos = position();
  // The count is in 16-bit words and starts after itself. For a header at position 0 with a count
  // of 10, the body starts at 4 and the next element at 24. The dispatcher can go on from here
  // however much of the body was parsed.
  m_nextPos = m_bodyPos + 2ull * words;
  m_inElement = true;
  // Deleted elements are entered like others but do not advance the record count.
  if (!m_header.isDeleted())
    ++m_recordCount;
  return m_header;
}

OdUInt16 CIsffInStream::wordAt(OdUInt64 position) const
{
  if (position > m_cursor.size())
    throw OdError(eEndOfFile);
  return m_cursor.u16At(static_cast<std::size_t>(position));
}

OdUInt8 CIsffInStream::readByte()
{
  need(1);
  return m_cursor.readU8();
}

OdUInt16 CIsffInStream::readWord()
{
  need(2);
  return m_cursor.readU16();
}

CIsffInStream& CIsffInStream::readWord(OdUInt16& value)
{
  value = readWord();
  return *this;
}

CIsffInStream& CIsffInStream::readInt32(OdInt32& value)
{
  need(4);
  value = m_cursor.readI32WordSwapped();
  return *this;
}

CIsffInStream& CIsffInStream::readUInt32(OdUInt32& value)
{
  need(4);
  value = m_cursor.readU32WordSwapped();
  return *this;
}

CIsffInStream& CIsffInStream::readOffsetInt32(OdInt32& value)
{
  need(4);
  // Flipping bit 31 undoes the offset: stored 0x80000005 gives 5 and 0x7FFFFFFF gives -1.
  value = static_cast<OdInt32>(m_cursor.readU32WordSwapped() ^ 0x80000000u);
  return *this;
}

CIsffInStream& CIsffInStream::readNativeInt32(OdInt32& value)
{
  need(4);
  value = m_cursor.readI32();
  return *this;
}

double CIsffInStream::decodeDFloat(const OdUInt8* b)
{
  const int exponent = ((b[1] & 0x7F) << 1) | (b[0] >> 7);
  // Exponent 0 with the sign clear is a zero whatever the fraction holds;
  // with the sign set it reads by the same formula, a tiny negative value,
  // so that a value written back keeps its sign.
  if (exponent == 0 && !(b[1] & 0x80))
    return 0.0;
  // Bytes are swapped within each word, and 0x80 restores the leading fraction bit that is not
  // stored. For bytes 80 40 followed by zeros the exponent is 129 and the fraction is 2^55, which
  // scales to 0.5; 0.5 x 2^(129 - 128) is 1.0.
  const OdUInt64 fraction = (OdUInt64(b[0] | 0x80) << 48) | (OdUInt64(b[3]) << 40) | (OdUInt64(b[2]) << 32) |
                            (OdUInt64(b[5]) << 24) | (OdUInt64(b[4]) << 16) | (OdUInt64(b[7]) << 8) | OdUInt64(b[6]);
  const double m = std::ldexp(static_cast<double>(fraction), -56);
  const double v = std::ldexp(m, exponent - 128);
  return (b[1] & 0x80) ? -v : v;
}

CIsffInStream& CIsffInStream::readDFloat(double& value)
{
  need(8);
  OdUInt8 b[8];
  m_cursor.readBytes(b, 8);
  value = decodeDFloat(b);
  return *this;
}

double CIsffInStream::readCoordinate()
{
  OdInt32 v = 0;
  readInt32(v);
  return v / m_divisor;
}

OdGePoint2d CIsffInStream::readPoint2d()
{
  // Each coordinate is read in its own statement because C++ does not fix the order in which
  // constructor arguments are evaluated; reading inside the call could swap x and y.
  const double x = readCoordinate();
  const double y = readCoordinate();
  return OdGePoint2d(x, y);
}

OdGePoint3d CIsffInStream::readPoint3d()
{
  const double x = readCoordinate();
  const double y = readCoordinate();
  const double z = readCoordinate();
  return OdGePoint3d(x, y, z);
}

OdGePoint3d CIsffInStream::readPoint()
{
  if (m_3d)
    return readPoint3d();
  const OdGePoint2d p = readPoint2d();
  return OdGePoint3d(p.x, p.y, 0.0);
}

CIsffInStream& CIsffInStream::readRange(CElHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  OdInt32 v[6];
  // All six values are read whatever the file's dimension, so a range takes 24 bytes in 2D files
  // too.
  for (OdInt32& value : v)
    readOffsetInt32(value);
  record->setRange(OdGePoint3d(v[0], v[1], v[2]), OdGePoint3d(v[3], v[4], v[5]));
  return *this;
}

CIsffInStream& CIsffInStream::readDisplayHeader(CDispHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  readRange(record);
  record->setGraphicGroup(readWord());
  const OdUInt16 attrIndex = readWord();
  const OdUInt64 afterIndex = position();
  record->setProperties(readWord());
  record->setSymbology(readWord());
  // The linkages are read only when property bit 0x0800 is set and the index is not zero, which is
  // why the properties word has to be read first.
  if ((record->getProperties() & 0x0800) && attrIndex != 0)
  {
    // The index counts words from just after itself, so 2 points right behind the symbology. With
    // afterIndex at 32 and an index of 20 the linkages start at 72; if the element ends at 80,
    // they have 8 bytes. A start at or past the end is passed over without an error.
    const OdUInt64 start = afterIndex + 2ull * attrIndex;
    const OdUInt64 end = elementEnd();
    if (start < end)
    {
      const OdUInt64 back = position();
      seek(start);
      record->readAttributes(*this, static_cast<OdUInt32>(end - start));
      // The cursor returns to just after the symbology, where the element's own data goes on.
      seek(back);
    }
  }
  return *this;
}

CIsffInStream& CIsffInStream::readCharField(std::string& text, OdUInt32 n)
{
  need(n);
  text.clear();
  bool ended = false;
  for (OdUInt32 i = 0; i < n; ++i)
  {
    // All n bytes are consumed even after a zero, so the next field starts in the right place: six
    // bytes A B 0 C D E give "AB" and move the cursor by six.
    const char c = static_cast<char>(m_cursor.readU8());
    if (c == 0)
      ended = true;
    if (!ended)
      text.push_back(c);
  }
  return *this;
}

CIsffInStream& CIsffInStream::readCharField(OdString& text, OdUInt32 n)
{
  std::string bytes;
  readCharField(bytes, n);
  // No character set: each byte is the code point of its value.
  std::wstring wide;
  // The unsigned type matters: byte 0xE9 becomes code point 0xE9, where a signed char would be
  // extended to a negative value.
  for (unsigned char c : bytes)
    wide.push_back(static_cast<wchar_t>(c));
  text = OdString(wide.c_str());
  return *this;
}

CIsffInStream& CIsffInStream::readBytes(OdBinaryData& bytes)
{
  need(bytes.size());
  if (!bytes.isEmpty())
    m_cursor.readBytes(bytes.asArrayPtr(), bytes.size());
  return *this;
}

OdBinaryData CIsffInStream::readBytes(OdUInt64 n)
{
  need(n);
  OdBinaryData bytes;
  bytes.resize(static_cast<unsigned>(n));
  readBytes(bytes);
  return bytes;
}

CIsffInStream& CIsffInStream::skip(OdUInt64 n)
{
  need(n);
  m_cursor.skip(static_cast<std::size_t>(n));
  return *this;
}

CIsffInStream& CIsffInStream::readAssocPoint(IsffStoredAssocPoint& point)
{
  readNativeInt32(point.first);
  need(8);
  m_cursor.readBytes(point.bytes, 8);
  return *this;
}

void CIsffInStream::resolveAssocPoint(const IsffStoredAssocPoint& s, IsffAssocPoint& r, bool associative,
                                      double divisor)
{
  // An unusable divisor falls back to 1.0 here, while setDivisor throws for it.
  if (!std::isfinite(divisor) || divisor == 0.0)
    divisor = 1.0;
  const OdUInt8 k = s.kind();
  r.kind = k;
  // Without an association the twelve bytes are plain coordinates, so all three are divided by the
  // divisor and the id is left untouched.
  if (k == 0 || !associative)
  {
    r.kind = IsffAssocPoint::kNone;
    r.x = s.first / divisor;
    r.y = assocWord32(s, 4) / divisor;
    r.z = assocWord32(s, 8) / divisor;
    return;
  }
  r.associationId = static_cast<OdUInt32>(s.first);
  // Only the fields of the kind at hand are written; the others keep what the caller's object
  // held.
  switch (k)
  {
  case IsffAssocPoint::kLinear:
    r.linearVertex = assocWord16(s, 4);
    r.linearNumerator = assocWord16(s, 6);
    r.linearDenominator = assocWord16(s, 8);
    break;
  case IsffAssocPoint::kIntersection:
    r.secondAssociationId = static_cast<OdUInt32>(assocWord32(s, 4));
    r.intersectionIndex = 0;
    r.firstVertex = s.bytes[5];
    r.secondVertex = s.bytes[6];
    break;
  case IsffAssocPoint::kArc:
    r.arcKeyPoint = s.bytes[4];
    // The angle is stored in 1/360000 of a degree and counts only for key point 0: 32400000 is 90
    // degrees, or about 1.5708 radians.
    r.arcAngle = r.arcKeyPoint == 0 ? assocWord32(s, 4) / 360000.0 * M_PI / 180.0 : 0.0;
    break;
  case IsffAssocPoint::kMultiline:
    // The top three bits of the old value are kept and the low thirteen replaced. With s.bytes[4]
    // = 0x05 and s.bytes[5] = 0x12 those bits become 0x1205.
    r.multilinePacked = static_cast<OdUInt16>((r.multilinePacked & 0xE000) | s.bytes[4] |
                                              ((s.bytes[5] & 0x0F) << 8) | (((s.bytes[5] >> 4) & 1) << 12));
    r.multilineOffset = assocWord32(s, 4) / 2147483647.0;
    break;
  case IsffAssocPoint::kBSpline:
    r.bsplineParameter = assocWord32(s, 4) / 2147483647.0;
    break;
  case IsffAssocPoint::kProjection:
    r.projectionVertex = static_cast<OdUInt8>(s.bytes[4] & 0x7F);
    r.projectionFraction = assocWord32(s, 4) / 2147483647.0;
    break;
  case IsffAssocPoint::kIntersection2:
    r.secondAssociationId = static_cast<OdUInt32>(assocWord32(s, 4));
    r.intersectionIndex = s.bytes[4];
    r.firstVertex = s.bytes[5];
    r.secondVertex = s.bytes[6];
    break;
  // An unlisted kind keeps its number and its association id, and nothing more is decoded.
  default:
    break;
  }
}

void CIsffInStream::quaternionToMatrix(OdGeMatrix3d& m, double a, double b, double c, double d)
{
  m = OdGeMatrix3d();
  // The value a is the scalar part, so (1, 0, 0, 0) gives the identity. With a = d = 0.70710678
  // and b = c = 0, entry [0][1] is 1 and [1][0] is -1. The input is not normalised, so a
  // quaternion of another length would scale the matrix.
  const double v[3][3] = {
    {a * a + b * b - c * c - d * d, 2 * (a * d + b * c), 2 * (b * d - a * c)},
    {2 * (b * c - a * d), a * a - b * b + c * c - d * d, 2 * (a * b + c * d)},
    {2 * (b * d + a * c), 2 * (c * d - a * b), a * a - b * b - c * c + d * d},
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = snap(v[i][j]);
}

// The reading of one linkage's content within its own announced length,
// shared by the linkage split and the sub-linkages of multilines.
#pragma once

#include "OdBinaryData.h"
#include "OdByteReader.h"
#include "v7io/IsffInStream.h"
#include "v7io/linkages/IsffLinkages.h"

// The words of one user linkage after its id word, read within its own
// announced length: a content longer than its linkage says is malformed and
// throws OdError(eEndOfFile) here instead of reading its neighbour's words.
class IsffLinkageContent
{
public:
  IsffLinkageContent(const OdBinaryData& bytes, const CIsffInStream& in)
    : m_bytes(&bytes), m_reader(bytes.getPtr(), bytes.size()), m_3d(in.is3d()),
      m_divisor(in.divisor())
  {
  }
  OdUInt8 byte() { return m_reader.readU8(); }
  OdUInt16 word() { return m_reader.readU16(); }
  OdInt16 int16() { return m_reader.readI16(); }
  OdInt32 int32() { return m_reader.readI32WordSwapped(); }
  OdInt32 offsetInt32() { return static_cast<OdInt32>(m_reader.readU32WordSwapped() ^ 0x80000000u); }
  OdInt32 nativeInt32() { return m_reader.readI32(); }
  double dfloat()
  {
    OdUInt8 b[8];
    m_reader.readBytes(b, 8);
    return CIsffInStream::decodeDFloat(b);
  }
  void skip(std::size_t n) { m_reader.skip(n); }
  void requireCount(OdUInt64 count, std::size_t size) const { m_reader.requireCount(count, size); }
  std::size_t remaining() const { return m_reader.remaining(); }
  // The whole content, its buffer shared rather than copied.
  const OdBinaryData& bytes() const { return *m_bytes; }
  bool is3d() const { return m_3d; }
  double divisor() const { return m_divisor; }

private:
  const OdBinaryData* m_bytes;
  OdByteReader m_reader;
  bool m_3d;
  double m_divisor;
};


// The values of a pattern after its header and id word: the modifier
// words and what their bits announce.
void readPatternContent(IsffLinkageContent& c, CPatternAttrib& a);

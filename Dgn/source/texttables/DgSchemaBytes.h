// Little helpers for the fixed layouts of the prototype's own records: a
// growing little-endian byte sink, and names as 16-bit units.
#pragma once

#include <string>

#include "OdBinaryData.h"
#include "OdByteReader.h"
#include "OdString.h"

class OdDgSchemaByteSink
{
public:
  // Records of this kind stay small; room for the usual one up front.
  explicit OdDgSchemaByteSink(OdBinaryData& out) : m_out(out) { m_out.reserve(2048); }
  void u8(OdUInt8 v) { m_out.push_back(v); }
  void u16(OdUInt16 v) { put(v, 2); }
  void u32(OdUInt32 v) { put(v, 4); }
  void u64(OdUInt64 v) { put(v, 8); }
  void bytes(const OdBinaryData& b)
  {
    for (OdUInt32 i = 0; i < b.size(); ++i)
      m_out.push_back(b[i]);
  }
  // Each character as its low 16 bits, then a zero unit.
  void text16(const OdString& s)
  {
    for (int i = 0; i < s.getLength(); ++i)
      u16(static_cast<OdUInt16>(static_cast<OdUInt32>(s.getAt(i)) & 0xFFFF));
    u16(0);
  }

private:
  void put(OdUInt64 v, int n)
  {
    for (int i = 0; i < n; ++i)
      m_out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
  }
  OdBinaryData& m_out;
};

// The next `n` bytes as a name: each 16-bit unit up to the first zero one
// (or the end of the span) a character. OdError(eEndOfFile) when fewer
// than `n` bytes remain.
inline OdString odDgReadSchemaText16(OdByteReader& r, std::size_t n)
{
  OdByteReader span = r.subReader(n);
  std::wstring s;
  while (span.remaining() >= 2)
  {
    const OdUInt16 u = span.readU16();
    if (u == 0)
      break;
    s.push_back(static_cast<wchar_t>(u));
  }
  return OdString(s.c_str());
}

// OdByteWriter: little-endian stores at positions of a buffer whose size it
// knows, the counterpart of OdByteReader's position reads. A field that does
// not fit throws OdError(eEndOfFile) and writes nothing, as a read past the
// end throws; `fits` asks first where a caller would rather answer false.
//
// The writer does not own the bytes: they must outlive it.
#pragma once

#include <cstddef>

#include "OdLittleEndian.h"
#include "OdPlatformTypes.h"

class OdByteWriter
{
public:
  OdByteWriter(void* data, std::size_t size) : m_data(static_cast<OdUInt8*>(data)), m_size(size) {}

  std::size_t size() const { return m_size; }
  bool fits(std::size_t position, std::size_t n) const { return position <= m_size && n <= m_size - position; }

  void u8At(std::size_t position, OdUInt8 value) { put(position, value, 1); }
  void u16At(std::size_t position, OdUInt16 value) { put(position, value, 2); }
  void u32At(std::size_t position, OdUInt32 value) { put(position, value, 4); }
  void u64At(std::size_t position, OdUInt64 value) { put(position, value, 8); }
  void doubleAt(std::size_t position, double value);

private:
  [[noreturn]] static void endOfFile();
  void put(std::size_t position, OdUInt64 value, std::size_t n)
  {
    if (!fits(position, n))
      endOfFile();
    odStoreLittleEndian(m_data + position, value, n);
  }

  OdUInt8* m_data;
  std::size_t m_size;
};

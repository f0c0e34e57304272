#include "OdByteWriter.h"

#include <cstring>

#include "OdError.h"

void OdByteWriter::put(std::size_t position, OdUInt64 value, std::size_t n)
{
  if (!fits(position, n))
    throw OdError(eEndOfFile);
  for (std::size_t i = 0; i < n; ++i)
    m_data[position + i] = static_cast<OdUInt8>(value >> (8 * i));
}

void OdByteWriter::doubleAt(std::size_t position, double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  put(position, bits, 8);
}

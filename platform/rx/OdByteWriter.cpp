/*
 * Stores doubles by their bit pattern through the same checked put as the integer fields.
 */
#include "OdByteWriter.h"

#include <cstring>

#include "OdError.h"

void OdByteWriter::endOfFile() { throw OdError(eEndOfFile); }

void OdByteWriter::doubleAt(std::size_t position, double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  put(position, bits, 8);
}

/*
 * Walks backwards from endBit over the flag, the size and an optional high size word to the first
 * text, on a copy of the caller's reader.
 */
#include "dwg/DwgStreams.h"

#include "OdError.h"

DwgBitReader dwgStringStream(const DwgBitReader& data, OdUInt64 endBit)
{
  DwgBitReader in = data;
  if (endBit == 0 || endBit > in.bitLimit())
    throw OdError(eEndOfFile, OdString("DWG string stream outside its data"));
  in.seekBit(endBit - 1);
  if (!in.readB())
  {
    // With no texts, readClasses takes this position as the end of its records.
    in.seekBit(endBit);
    in.setBitLimit(endBit);
    return in;
  }
  if (endBit < 17)
    throw OdError(eEndOfFile, OdString("DWG string stream outside its data"));
  OdUInt64 pos = endBit - 1 - 16;
  in.seekBit(pos);
  OdUInt64 size = static_cast<OdUInt16>(in.readRS());
  if (size & 0x8000)
  {
    if (pos < 16)
      throw OdError(eEndOfFile, OdString("DWG string stream outside its data"));
    pos -= 16;
    in.seekBit(pos);
    const OdUInt64 high = static_cast<OdUInt16>(in.readRS());
    // Low word 0x8005 with high word 1 gives 5 + 32768 = 32773 bits.
    size = (size & 0x7FFF) | (high << 15);
  }
  // Keeps the unsigned pos - size below from wrapping.
  if (size > pos)
    throw OdError(eEndOfFile, OdString("DWG string stream larger than its data"));
  in.seekBit(pos - size);
  in.setBitLimit(pos);
  return in;
}

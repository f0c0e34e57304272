// DwgBitWriter: the writing twin of DwgBitReader. Values are packed most
// significant bit first and may start at any bit, in the compressed forms
// the reader expects (BS, BL, BD, DD, MC, MS, H ...).
#pragma once

#include <string>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdString.h"

class DwgBitWriter
{
public:
  OdUInt64 bitPosition() const { return m_bit; }
  const std::vector<OdUInt8>& bytes() const { return m_bytes; }
  std::vector<OdUInt8>& bytes() { return m_bytes; }

  void writeB(bool value);
  void writeBB(unsigned value);
  void writeBits(OdUInt64 value, unsigned count);  // up to 64 bits
  void writeRC(OdUInt8 value) { writeBits(value, 8); }
  void writeRS(OdUInt16 value);                    // little-endian
  void writeRL(OdUInt32 value);
  void writeRD(double value);
  void writeBS(OdInt16 value);
  void writeBL(OdInt32 value);
  void writeBD(double value);
  void writeDD(double value, double defaultValue);
  void writeBT(double thickness);                  // 2000 form: one bit for zero
  void writeBE(double x, double y, double z);      // 2000 form: one bit for (0,0,1)
  void write2RD(double x, double y);
  void write3BD(double x, double y, double z);
  void writeMC(OdInt64 value);
  void writeUMC(OdUInt64 value);
  void writeMS(OdUInt32 value);
  // A reference: the code (2 soft owner, 3 hard owner, 4 soft pointer,
  // 5 hard pointer, 0 the object's own handle) and the absolute handle.
  void writeH(unsigned code, OdUInt64 handle);
  // An 8-bit text (bytes in the drawing's code page), length first.
  void writeTV(const std::string& bytes);
  // A UTF-16 text (2007 and later), length first.
  void writeTU(const OdString& text);
  // The object type: a short before 2010, then a two-bit code and one or
  // two bytes.
  void writeOT(OdUInt16 type);
  void writeBytes(const void* data, std::size_t size);
  void alignToByte();
  // Appends every bit another writer holds, from the current position.
  void appendBits(const DwgBitWriter& other);
  // Overwrites 32 bits at a bit position already written (sizes known late).
  void patchRL(OdUInt64 bit, OdUInt32 value);

private:
  std::vector<OdUInt8> m_bytes;
  OdUInt64 m_bit = 0;
};

// DwgBitReader: the bit-level cursor over DWG object, header and class data.
//
// DWG packs its values most significant bit first and lets them start at any
// bit, so the byte cursor (OdByteReader) cannot read them; this reader takes
// its span from one and keeps the same contract: a read that would pass the
// limit throws OdError(eEndOfFile) and leaves the position unchanged, and
// every length read from the data is checked against the bits that remain
// before anything is allocated. The limit can be narrowed to the end of one
// object so that a damaged object never reads into its neighbour.
#pragma once

#include <cstddef>
#include <string>

#include "OdByteReader.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "dwg/DwgVersion.h"

// A reference to another object: the code says how it is stored (absolute,
// or relative to the referring object's own handle) and what kind of link it
// is (owner, soft/hard pointer or ownership).
struct DwgHandleRef
{
  OdUInt8 code = 0;
  OdUInt64 value = 0;
  // The handle it names, given the handle of the object it was read from.
  OdUInt64 absolute(OdUInt64 referrer) const;
};

// CMC and ENC colours: an index (0 by block, 256 by layer), optionally a true
// colour and, for entities, a transparency.
struct DwgColor
{
  OdInt16 index = 256;
  bool hasRgb = false;
  OdUInt32 rgb = 0;
  bool hasTransparency = false;
  OdUInt32 transparency = 0;
  bool hasBookReference = false;             // a colour-book handle follows in the handle stream
  OdString name;
  OdString bookName;
};

// An 8-bit text of a file before 2007: bytes in its code page, with
// \U+XXXX escapes for the characters outside it.
OdString dwgNarrowText(const std::string& bytes, OdCodePageId codePage);

class DwgBitReader
{
public:
  DwgBitReader() = default;
  // The bytes that remain in `bytes` (they must outlive this reader).
  DwgBitReader(const OdByteReader& bytes, DwgVersion version);
  DwgBitReader(const OdUInt8* data, std::size_t size, DwgVersion version);

  DwgVersion version() const { return m_version; }
  void setVersion(DwgVersion version) { m_version = version; }

  OdUInt64 bitPosition() const { return m_bit; }
  OdUInt64 bitLimit() const { return m_limit; }
  OdUInt64 bitsRemaining() const { return m_limit - m_bit; }
  std::size_t byteSize() const { return m_size; }
  const OdUInt8* data() const { return m_data; }
  // Throws eEndOfFile for a position beyond the limit.
  void seekBit(OdUInt64 bit);
  // The limit may only shrink to a position at or after the cursor, never
  // grow past the bytes.
  void setBitLimit(OdUInt64 bit);
  void alignToByte();

  bool readB();
  OdUInt8 readBB();
  OdUInt8 read3B();
  OdInt16 readBS();
  OdInt32 readBL();
  OdUInt64 readBLL();
  double readBD();
  OdUInt8 readRC();
  OdInt16 readRS();
  OdInt32 readRL();
  OdUInt64 readRLL();
  double readRD();
  OdInt64 readMC();                               // signed modular char
  OdUInt64 readUMC();                             // unsigned modular char
  OdUInt32 readMS();                              // modular short
  double readDD(double defaultValue);
  double readBT();                                // thickness
  OdGeVector3d readBE();                          // extrusion
  OdGePoint2d read2RD();
  OdGePoint2d read2BD();
  OdGePoint3d read3BD();
  OdGePoint3d read3RD();
  OdGePoint2d read2DD(const OdGePoint2d& defaults);
  OdUInt16 readOT();                              // object type (2010 and later; BS before)
  DwgHandleRef readH();
  // Text of the version's kind: 8-bit (TV, in `codePage`) before 2007,
  // UTF-16 (TU) from 2007 on.
  OdString readT(OdCodePageId codePage = CP_ANSI_1252);
  OdString readTV(OdCodePageId codePage = CP_ANSI_1252);
  OdString readTU();
  // From 2007 on the colour's names sit in the object's string stream:
  // `texts` reads them (this reader when null).
  DwgColor readCMC(OdCodePageId codePage = CP_ANSI_1252, DwgBitReader* texts = nullptr);
  DwgColor readENC();
  // n raw bytes at the bit position (checked before allocating).
  std::string readBytes(std::size_t n);
  void skipBits(OdUInt64 n);

private:
  OdUInt32 readBits(unsigned count);             // up to 32 bits, already checked
  void need(OdUInt64 bits) const;

  const OdUInt8* m_data = nullptr;
  std::size_t m_size = 0;
  OdUInt64 m_bit = 0;
  OdUInt64 m_limit = 0;
  DwgVersion m_version = DwgVersion::kR2000;
};

#include "dwg/DwgBitReader.h"

#include "DbDxfText.h"
#include "OdAnsiString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "OdCheckedMath.h"
#include "OdError.h"

namespace {

const char* const kVersionTags[] = {nullptr,  "AC1012", "AC1014", "AC1015", "AC1018",
                                    "AC1021", "AC1024", "AC1027", "AC1032"};
const char* const kVersionNames[] = {"unknown", "R13",  "R14",  "R2000", "R2004",
                                     "R2007",   "R2010", "R2013", "R2018"};

} // namespace

DwgVersion dwgVersionFromTag(const std::string& tag)
{
  for (int i = 1; i < 9; ++i)
    if (tag == kVersionTags[i])
      return static_cast<DwgVersion>(i);
  return DwgVersion::kUnknown;
}

bool dwgIsPreR13Tag(const std::string& tag)
{
  if (tag.size() < 5 || tag.compare(0, 2, "AC") != 0)
    return false;
  if (tag.compare(0, 4, "AC1.") == 0 || tag.compare(0, 4, "AC2.") == 0)
    return true;
  static const char* const kOld[] = {"AC1001", "AC1002", "AC1003", "AC1004", "AC1006", "AC1009"};
  for (const char* old : kOld)
    if (tag == old)
      return true;
  return false;
}

const char* dwgVersionTag(DwgVersion version)
{
  const int i = static_cast<int>(version);
  return (i > 0 && i < 9) ? kVersionTags[i] : "";
}

const char* dwgVersionName(DwgVersion version)
{
  const int i = static_cast<int>(version);
  return (i >= 0 && i < 9) ? kVersionNames[i] : "unknown";
}

int dwgFormatNumber(DwgVersion version)
{
  static const int kNumbers[] = {0, 19, 21, 23, 25, 27, 29, 31, 33};
  const int i = static_cast<int>(version);
  return (i >= 0 && i < 9) ? kNumbers[i] : 0;
}

OdUInt64 DwgHandleRef::absolute(OdUInt64 referrer) const
{
  // Codes 6, 8, 0xA and 0xC store the link as a step from the referrer so
  // that neighbouring objects cost a byte or none. A step past either end
  // of the handles names no object (handle 0), not one at the other end.
  OdUInt64 handle = 0;
  switch (code)
  {
  case 0x6: return odCheckedAdd(referrer, OdUInt64(1), handle) ? handle : 0;
  case 0x8: return odCheckedSub(referrer, OdUInt64(1), handle) ? handle : 0;
  case 0xA: return odCheckedAdd(referrer, value, handle) ? handle : 0;
  case 0xC: return odCheckedSub(referrer, value, handle) ? handle : 0;
  default: return value;
  }
}

DwgBitReader::DwgBitReader(const OdByteReader& bytes, DwgVersion version)
  : DwgBitReader(bytes.current(), bytes.remaining(), version)
{
}

DwgBitReader::DwgBitReader(const OdUInt8* data, std::size_t size, DwgVersion version)
  : m_data(data), m_size(size), m_limit(static_cast<OdUInt64>(size) * 8), m_version(version)
{
}

void DwgBitReader::need(OdUInt64 bits) const
{
  if (bits > m_limit - m_bit)
    throw OdError(eEndOfFile, OdString("DWG data ends inside a value"));
}

void DwgBitReader::seekBit(OdUInt64 bit)
{
  if (bit > m_limit)
    throw OdError(eEndOfFile, OdString("DWG position beyond its data"));
  m_bit = bit;
}

void DwgBitReader::setBitLimit(OdUInt64 bit)
{
  if (bit > static_cast<OdUInt64>(m_size) * 8 || bit < m_bit)
    throw OdError(eEndOfFile, OdString("DWG object size outside its data"));
  m_limit = bit;
}

void DwgBitReader::alignToByte()
{
  const OdUInt64 aligned = (m_bit + 7) & ~OdUInt64(7);
  need(aligned - m_bit);
  m_bit = aligned;
}

void DwgBitReader::skipBits(OdUInt64 n)
{
  need(n);
  m_bit += n;
}

OdUInt32 DwgBitReader::readBits(unsigned count)
{
  // As many bits of a byte at a time as the position leaves: most fields
  // are whole bytes or runs of them, read once per byte rather than once
  // per bit.
  OdUInt32 value = 0;
  while (count > 0)
  {
    const unsigned offset = static_cast<unsigned>(m_bit & 7);
    const unsigned take = std::min(count, 8u - offset);
    const unsigned byte = m_data[m_bit >> 3];
    value = (value << take) | ((byte >> (8u - offset - take)) & ((1u << take) - 1u));
    m_bit += take;
    count -= take;
  }
  return value;
}

bool DwgBitReader::readB()
{
  need(1);
  return readBits(1) != 0;
}

OdUInt8 DwgBitReader::readBB()
{
  need(2);
  return static_cast<OdUInt8>(readBits(2));
}

OdUInt8 DwgBitReader::read3B()
{
  // Up to three bits, stopping at the first zero: 0, 10, 110, 111.
  OdUInt8 value = 0;
  for (int i = 0; i < 3; ++i)
  {
    const bool bit = readB();
    value = static_cast<OdUInt8>((value << 1) | (bit ? 1 : 0));
    if (!bit)
      break;
  }
  return value;
}

OdUInt8 DwgBitReader::readRC()
{
  need(8);
  return static_cast<OdUInt8>(readBits(8));
}

OdInt16 DwgBitReader::readRS()
{
  need(16);
  const OdUInt32 lo = readBits(8);
  const OdUInt32 hi = readBits(8);
  return static_cast<OdInt16>(lo | (hi << 8));
}

OdInt32 DwgBitReader::readRL()
{
  need(32);
  OdUInt32 value = 0;
  for (int i = 0; i < 4; ++i)
    value |= readBits(8) << (8 * i);
  return static_cast<OdInt32>(value);
}

OdUInt64 DwgBitReader::readRLL()
{
  need(64);
  OdUInt64 value = 0;
  for (int i = 0; i < 8; ++i)
    value |= static_cast<OdUInt64>(readBits(8)) << (8 * i);
  return value;
}

double DwgBitReader::readRD()
{
  const OdUInt64 bits = readRLL();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

OdInt16 DwgBitReader::readBS()
{
  const OdUInt64 start = m_bit;
  switch (readBB())
  {
  case 0:
    try { return readRS(); } catch (...) { m_bit = start; throw; }
  case 1:
    try { return readRC(); } catch (...) { m_bit = start; throw; }
  case 2: return 0;
  default: return 256;
  }
}

OdInt32 DwgBitReader::readBL()
{
  const OdUInt64 start = m_bit;
  switch (readBB())
  {
  case 0:
    try { return readRL(); } catch (...) { m_bit = start; throw; }
  case 1:
    try { return readRC(); } catch (...) { m_bit = start; throw; }
  case 2: return 0;
  default:
    m_bit = start;
    throw OdError(eDwgObjectImproperlyRead, OdString("DWG long with the unused code 3"));
  }
}

OdUInt64 DwgBitReader::readBLL()
{
  const OdUInt64 start = m_bit;
  need(3);
  const unsigned count = readBits(3);
  if (count * 8u > m_limit - m_bit)
  {
    m_bit = start;
    need(OdUInt64(count) * 8 + 3);
  }
  OdUInt64 value = 0;
  for (unsigned i = 0; i < count; ++i)
    value |= static_cast<OdUInt64>(readBits(8)) << (8 * i);
  return value;
}

double DwgBitReader::readBD()
{
  const OdUInt64 start = m_bit;
  switch (readBB())
  {
  case 0:
    try { return readRD(); } catch (...) { m_bit = start; throw; }
  case 1: return 1.0;
  case 2: return 0.0;
  default:
    m_bit = start;
    throw OdError(eDwgObjectImproperlyRead, OdString("DWG double with the unused code 3"));
  }
}

double DwgBitReader::readDD(double defaultValue)
{
  const OdUInt64 start = m_bit;
  const OdUInt8 code = readBB();
  if (code == 3)
  {
    try { return readRD(); } catch (...) { m_bit = start; throw; }
  }
  if (code == 0)
    return defaultValue;
  // Codes 1 and 2 patch the low four, or the low six, bytes of the default:
  // close values then cost a little over half a double.
  OdUInt8 bytes[8];
  std::memcpy(bytes, &defaultValue, 8);
  const unsigned patched = code == 1 ? 4 : 6;
  if (patched * 8u > m_limit - m_bit)
  {
    m_bit = start;
    need(patched * 8 + 2);
  }
  if (code == 1)
  {
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<OdUInt8>(readBits(8));
  }
  else
  {
    bytes[4] = static_cast<OdUInt8>(readBits(8));
    bytes[5] = static_cast<OdUInt8>(readBits(8));
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<OdUInt8>(readBits(8));
  }
  double value;
  std::memcpy(&value, bytes, 8);
  return value;
}

double DwgBitReader::readBT()
{
  if (m_version >= DwgVersion::kR2000 && readB())
    return 0.0;
  return readBD();
}

OdGeVector3d DwgBitReader::readBE()
{
  if (m_version >= DwgVersion::kR2000 && readB())
    return OdGeVector3d(0.0, 0.0, 1.0);
  const double x = readBD();
  const double y = readBD();
  const double z = readBD();
  return OdGeVector3d(x, y, z);
}

OdGePoint2d DwgBitReader::read2RD()
{
  const double x = readRD();
  const double y = readRD();
  return OdGePoint2d(x, y);
}

OdGePoint2d DwgBitReader::read2BD()
{
  const double x = readBD();
  const double y = readBD();
  return OdGePoint2d(x, y);
}

OdGePoint3d DwgBitReader::read3BD()
{
  const double x = readBD();
  const double y = readBD();
  const double z = readBD();
  return OdGePoint3d(x, y, z);
}

OdGePoint3d DwgBitReader::read3RD()
{
  const double x = readRD();
  const double y = readRD();
  const double z = readRD();
  return OdGePoint3d(x, y, z);
}

OdGePoint2d DwgBitReader::read2DD(const OdGePoint2d& defaults)
{
  const double x = readDD(defaults.x);
  const double y = readDD(defaults.y);
  return OdGePoint2d(x, y);
}

OdInt64 DwgBitReader::readMC()
{
  // Seven bits a byte, least significant first; the high bit says another
  // byte follows and bit 6 of the last byte carries the sign.
  const OdUInt64 start = m_bit;
  OdUInt64 value = 0;
  for (int shift = 0; shift < 64; shift += 7)
  {
    OdUInt8 byte;
    try { byte = readRC(); } catch (...) { m_bit = start; throw; }
    const bool last = !(byte & 0x80);
    const OdUInt64 bits = byte & (last ? 0x3F : 0x7F);
    // Bits that would leave the 64 of the value, or a magnitude beyond
    // the signed range, are damage: kept, they would be lost or negated
    // out of range.
    if (shift > 57 && (bits >> (64 - shift)) != 0)
      break;
    value |= bits << shift;
    if (last)
    {
      if (value > OdUInt64(INT64_MAX))
        break;
      const bool negative = (byte & 0x40) != 0;
      return negative ? -static_cast<OdInt64>(value) : static_cast<OdInt64>(value);
    }
  }
  m_bit = start;
  throw OdError(eDwgObjectImproperlyRead, OdString("DWG modular number longer than 64 bits"));
}

OdUInt64 DwgBitReader::readUMC()
{
  const OdUInt64 start = m_bit;
  OdUInt64 value = 0;
  for (int shift = 0; shift < 64; shift += 7)
  {
    OdUInt8 byte;
    try { byte = readRC(); } catch (...) { m_bit = start; throw; }
    const OdUInt64 bits = byte & 0x7F;
    if (shift > 57 && (bits >> (64 - shift)) != 0)
      break;
    value |= bits << shift;
    if (!(byte & 0x80))
      return value;
  }
  m_bit = start;
  throw OdError(eDwgObjectImproperlyRead, OdString("DWG modular number longer than 64 bits"));
}

OdUInt32 DwgBitReader::readMS()
{
  const OdUInt64 start = m_bit;
  OdUInt64 value = 0;
  for (int shift = 0; shift < 32; shift += 15)
  {
    OdUInt16 word;
    try { word = static_cast<OdUInt16>(readRS()); } catch (...) { m_bit = start; throw; }
    value |= static_cast<OdUInt64>(word & 0x7FFF) << shift;
    if (!(word & 0x8000))
    {
      if (value > 0xFFFFFFFFull)
        break;
      return static_cast<OdUInt32>(value);
    }
  }
  m_bit = start;
  throw OdError(eDwgObjectImproperlyRead, OdString("DWG modular short longer than 32 bits"));
}

OdUInt16 DwgBitReader::readOT()
{
  if (m_version < DwgVersion::kR2010)
    return static_cast<OdUInt16>(readBS());
  const OdUInt64 start = m_bit;
  try
  {
    switch (readBB())
    {
    case 0: return readRC();
    case 1: return static_cast<OdUInt16>(readRC() + 0x1F0);
    default: return static_cast<OdUInt16>(readRS());
    }
  }
  catch (...)
  {
    m_bit = start;
    throw;
  }
}

DwgHandleRef DwgBitReader::readH()
{
  const OdUInt64 start = m_bit;
  DwgHandleRef ref;
  const OdUInt8 head = readRC();
  ref.code = head >> 4;
  const unsigned count = head & 0x0F;
  if (count > 8 || count * 8u > m_limit - m_bit)
  {
    m_bit = start;
    throw OdError(eDwgObjectImproperlyRead, OdString("DWG handle longer than its data"));
  }
  // The handle's bytes are stored most significant first.
  for (unsigned i = 0; i < count; ++i)
    ref.value = (ref.value << 8) | readBits(8);
  return ref;
}

std::string DwgBitReader::readBytes(std::size_t n)
{
  need(static_cast<OdUInt64>(n) * 8);
  std::string bytes(n, '\0');
  if (n == 0)
    return bytes;
  if ((m_bit & 7) == 0)
  {
    std::memcpy(&bytes[0], m_data + (m_bit >> 3), n);
    m_bit += static_cast<OdUInt64>(n) * 8;
  }
  else
  {
    // Off the byte grid each byte is the tail of one stored byte and the
    // head of the next, the same bits readBits(8) would take.
    const unsigned shift = static_cast<unsigned>(m_bit & 7);
    const OdUInt8* p = m_data + (m_bit >> 3);
    for (std::size_t i = 0; i < n; ++i)
      bytes[i] = static_cast<char>(static_cast<OdUInt8>((p[i] << shift) | (p[i + 1] >> (8u - shift))));
    m_bit += static_cast<OdUInt64>(n) * 8;
  }
  return bytes;
}

OdString dwgNarrowText(const std::string& bytes, OdCodePageId codePage)
{
  // Characters outside the code page are stored as \U+XXXX (or \M+nXXXX)
  // escapes, as in DXF files of these versions.
  if (bytes.find('\\') != std::string::npos &&
      (bytes.find("\\U+") != std::string::npos || bytes.find("\\u+") != std::string::npos ||
       bytes.find("\\M+") != std::string::npos || bytes.find("\\m+") != std::string::npos))
    return odDbDxfDecodeText(OdAnsiString(OdString(bytes, codePage), CP_UTF_8).str());
  return OdString(bytes, codePage);
}

OdString DwgBitReader::readTV(OdCodePageId codePage)
{
  const OdUInt64 start = m_bit;
  const OdUInt16 length = static_cast<OdUInt16>(readBS());
  std::string bytes;
  try { bytes = readBytes(length); } catch (...) { m_bit = start; throw; }
  // Writers store a terminating zero inside the length now and then.
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos)
    bytes.resize(zero);
  return dwgNarrowText(bytes, codePage);
}

OdString DwgBitReader::readTU()
{
  const OdUInt64 start = m_bit;
  const OdUInt16 length = static_cast<OdUInt16>(readBS());
  if (OdUInt64(length) * 16 > m_limit - m_bit)
  {
    m_bit = start;
    throw OdError(eEndOfFile, OdString("DWG text longer than its data"));
  }
  std::wstring text;
  text.reserve(length);
  for (OdUInt16 i = 0; i < length; ++i)
  {
    const OdUInt16 unit = static_cast<OdUInt16>(readRS());
    if (unit == 0)
    {
      m_bit += OdUInt64(length - i - 1) * 16;
      break;
    }
    text.push_back(static_cast<wchar_t>(unit));
  }
  return OdString(text);
}

OdString DwgBitReader::readT(OdCodePageId codePage)
{
  return m_version >= DwgVersion::kR2007 ? readTU() : readTV(codePage);
}

DwgColor DwgBitReader::readCMC(OdCodePageId codePage, DwgBitReader* texts)
{
  DwgColor color;
  color.index = readBS();
  if (m_version < DwgVersion::kR2004)
    return color;
  const OdUInt32 rgb = static_cast<OdUInt32>(readBL());
  const OdUInt8 flags = readRC();
  // The top byte says how the colour is given; 0xC2 marks a true colour.
  if ((rgb >> 24) == 0xC2)
  {
    color.hasRgb = true;
    color.rgb = rgb & 0xFFFFFF;
  }
  // From 2004 on the index field may stay 0 while the method byte gives the
  // colour: by layer, by block or an index in the low byte.
  else if ((rgb >> 24) == 0xC3)
    color.index = static_cast<OdInt16>(rgb & 0xFF);
  else if ((rgb >> 24) == 0xC0)
    color.index = 256;
  else if ((rgb >> 24) == 0xC1)
    color.index = 0;
  DwgBitReader& text = texts ? *texts : *this;
  if (flags & 1)
    color.name = text.readT(codePage);
  if (flags & 2)
    color.bookName = text.readT(codePage);
  return color;
}

DwgColor DwgBitReader::readENC()
{
  if (m_version < DwgVersion::kR2004)
    return readCMC();
  DwgColor color;
  const OdUInt16 value = static_cast<OdUInt16>(readBS());
  color.index = static_cast<OdInt16>(value & 0x1FF);
  // A colour from a colour book is given by the book's colour object alone
  // (its handle follows in the handle stream), even though it is a true colour.
  if (value & 0x4000)
    color.hasBookReference = true;
  else if (value & 0x8000)
  {
    color.hasRgb = true;
    color.rgb = static_cast<OdUInt32>(readBL()) & 0xFFFFFF;
  }
  if (value & 0x2000)
  {
    color.hasTransparency = true;
    color.transparency = static_cast<OdUInt32>(readBL());
  }
  return color;
}

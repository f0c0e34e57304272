#include "database/DgHeaderSettings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <cstring>
#include <type_traits>

#include "OdByteReader.h"
#include "OdByteWriter.h"

namespace
{
OdByteReader recordReader(const OdDgElement& header)
{
  const OdDgByteArray& r = header.recordBytes();
  return OdByteReader(r.data(), r.size());
}

// The bits of a little-endian value of 1, 2, 4 or 8 bytes.
OdUInt64 bitsAt(const OdByteReader& r, std::size_t at, std::size_t size)
{
  switch (size)
  {
  case 1: return r.u8At(at);
  case 2: return r.u16At(at);
  case 4: return r.u32At(at);
  default: return r.u64At(at);
  }
}
} // namespace

OdDgHeaderSettings::OdDgHeaderSettings(OdDgElement* header)
  : m_header(header)
{
}

bool OdDgHeaderSettings::isValid() const
{
  return m_header.get() && m_header->recordBytes().size() >= kFieldsStart + kFieldsSize;
}

std::vector<OdUInt8> OdDgHeaderSettings::getActiveTextStyleData() const
{
  if (!isValid())
    return std::vector<OdUInt8>();
  OdByteReader r = recordReader(*m_header);
  r.seek(kFieldsStart + kActiveTextStyleAt);
  std::vector<OdUInt8> block(kTextStyleBlockSize);
  r.readBytes(block.data(), block.size());
  return block;
}

bool OdDgHeaderSettings::setActiveTextStyleData(const std::vector<OdUInt8>& block)
{
  if (!isValid() || block.size() != kTextStyleBlockSize)
    return false;
  return m_header->patchRecord(kFieldsStart + kActiveTextStyleAt, block.data(), block.size());
}

template <class T>
T OdDgHeaderSettings::read(std::size_t offset) const
{
  if (!isValid())
    return T();
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "a stored width");
  const OdUInt64 bits = bitsAt(recordReader(*m_header), kFieldsStart + offset, sizeof(T));
  T value;
  if (std::is_floating_point<T>::value)
  {
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    // What the file holds as NaN, an infinity or a subnormal value reads as 0.
    if (!std::isnormal(d))
      d = 0.0;
    value = static_cast<T>(d);
  }
  else
  {
    // Sign-extend narrow signed types.
    typedef typename std::conditional<std::is_floating_point<T>::value, OdUInt64, T>::type Int;
    Int i;
    std::memcpy(&i, &bits, sizeof(Int));
    value = static_cast<T>(i);
  }
  return value;
}

template <class T>
bool OdDgHeaderSettings::write(std::size_t offset, T value)
{
  if (!isValid())
    return false;
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  // The low sizeof(T) bytes of the little-endian word are the field.
  OdUInt8 bytes[8];
  OdByteWriter(bytes, sizeof bytes).u64At(0, bits);
  return m_header->patchRecord(kFieldsStart + offset, bytes, sizeof(T));
}

OdDgLineStyleInfo OdDgHeaderSettings::getLineStyleInfo() const
{
  OdDgLineStyleInfo info;
  info.intValue = read<OdInt32>(0x00DC);
  for (int i = 0; i < 4; ++i)
    info.values[i] = read<double>(0x00F0 + 8 * i);
  return info;
}

bool OdDgHeaderSettings::setLineStyleInfo(const OdDgLineStyleInfo& info)
{
  if (!write<OdInt32>(0x00DC, info.intValue))
    return false;
  for (int i = 0; i < 4; ++i)
    write<double>(0x00F0 + 8 * i, info.values[i]);
  return true;
}

bool OdDgHeaderSettings::setBit(std::size_t offset, int index, bool on)
{
  OdUInt16 word = OdUInt16(read<OdInt16>(offset));
  word = on ? OdUInt16(word | (1u << index)) : OdUInt16(word & ~(1u << index));
  return write<OdInt16>(offset, OdInt16(word));
}

OdDgDegMinSec OdDgHeaderSettings::degMinSec(std::size_t offset) const
{
  OdDgDegMinSec v;
  v.degrees = read<OdInt16>(offset);
  v.minutes = read<OdUInt8>(offset + 2);
  v.seconds = read<OdUInt8>(offset + 3);
  return v;
}

bool OdDgHeaderSettings::setDegMinSec(std::size_t offset, const OdDgDegMinSec& value)
{
  return write<OdInt16>(offset, value.degrees) && write<OdUInt8>(offset + 2, value.minutes) &&
         write<OdUInt8>(offset + 3, value.seconds);
}

OdUInt32 OdDgHeaderSettings::field(int shift, int width) const
{
  const OdUInt32 word = OdUInt32(getSolarDateTimeWord());
  return (word >> shift) & ((1u << width) - 1);
}

bool OdDgHeaderSettings::setField(int shift, int width, OdUInt32 value)
{
  const OdUInt32 mask = ((1u << width) - 1) << shift;
  const OdUInt32 word = OdUInt32(getSolarDateTimeWord());
  return setSolarDateTimeWord(OdInt32((word & ~mask) | ((value << shift) & mask)));
}

// The positions hold UTF-16 units; characters past the basic plane take two.
OdString OdDgHeaderSettings::text(std::size_t offset) const
{
  if (!isValid())
    return OdString();
  const OdByteReader r = recordReader(*m_header);
  const std::size_t at = kFieldsStart + offset;
  std::wstring chars;
  for (std::size_t i = 0; i < kTextPositions; ++i)
  {
    OdUInt32 c = r.u16At(at + 2 * i);
    if (c == 0)
      break;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < kTextPositions)
    {
      const OdUInt32 low = r.u16At(at + 2 * i + 2);
      if (low >= 0xDC00 && low < 0xE000)
      {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    chars.push_back(static_cast<wchar_t>(c));
  }
  return OdString(chars);
}

bool OdDgHeaderSettings::setText(std::size_t offset, const OdString& value)
{
  if (!isValid())
    return false;
  std::vector<OdUInt16> units;
  for (int i = 0; i < value.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(value[i]);
    const bool pair = c > 0xFFFF && c <= 0x10FFFF;
    // A character that does not fit whole is left out with all behind it.
    if (units.size() + (pair ? 2 : 1) > kTextPositions - 1)
      break;
    if (pair)
    {
      units.push_back(static_cast<OdUInt16>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<OdUInt16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
      units.push_back(static_cast<OdUInt16>(c > 0x10FFFF ? 0xFFFD : c));
  }
  units.push_back(0);
  std::vector<OdUInt8> bytes(2 * units.size());
  OdByteWriter w(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < units.size(); ++i)
    w.u16At(2 * i, units[i]);
  return m_header->patchRecord(kFieldsStart + offset, bytes.data(), bytes.size());
}

OdGePoint3d OdDgHeaderSettings::point(std::size_t offset) const
{
  return OdGePoint3d(read<double>(offset), read<double>(offset + 8), read<double>(offset + 16));
}

bool OdDgHeaderSettings::setPoint(std::size_t offset, const OdGePoint3d& p)
{
  return write<double>(offset, p.x) && write<double>(offset + 8, p.y) && write<double>(offset + 16, p.z);
}

OdDgHeaderColor OdDgHeaderSettings::color(std::size_t offset) const
{
  OdDgHeaderColor c;
  c.red = read<double>(offset);
  c.green = read<double>(offset + 8);
  c.blue = read<double>(offset + 16);
  c.intensity = read<double>(offset + 24);
  return c;
}

bool OdDgHeaderSettings::setColor(std::size_t offset, const OdDgHeaderColor& c)
{
  return write<double>(offset, c.red) && write<double>(offset + 8, c.green) && write<double>(offset + 16, c.blue) &&
         write<double>(offset + 24, c.intensity);
}

OdString OdDgHeaderSettings::getImageBackgroundName() const
{
  if (!isValid())
    return OdString();
  OdByteReader r = recordReader(*m_header);
  r.seek(kFieldsStart + 0x1810);
  return OdString(r.readFixedString(256));
}

bool OdDgHeaderSettings::setImageBackgroundName(const OdString& name)
{
  if (!isValid())
    return false;
  std::string bytes = name.toUtf8();
  if (bytes.size() > 255)
  {
    // Cut at a character boundary, so the name stays valid text.
    std::size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
      --cut;
    bytes.resize(cut);
  }
  std::vector<OdUInt8> field(bytes.begin(), bytes.end());
  field.push_back(0);
  return m_header->patchRecord(kFieldsStart + 0x1810, field.data(), field.size());
}

// The stored types of the settings list.
template OdUInt8 OdDgHeaderSettings::read<OdUInt8>(std::size_t) const;
template bool OdDgHeaderSettings::write<OdUInt8>(std::size_t, OdUInt8);
template OdUInt16 OdDgHeaderSettings::read<OdUInt16>(std::size_t) const;
template bool OdDgHeaderSettings::write<OdUInt16>(std::size_t, OdUInt16);
template OdInt16 OdDgHeaderSettings::read<OdInt16>(std::size_t) const;
template OdInt32 OdDgHeaderSettings::read<OdInt32>(std::size_t) const;
template OdUInt64 OdDgHeaderSettings::read<OdUInt64>(std::size_t) const;
template double OdDgHeaderSettings::read<double>(std::size_t) const;
template bool OdDgHeaderSettings::write<OdInt16>(std::size_t, OdInt16);
template bool OdDgHeaderSettings::write<OdInt32>(std::size_t, OdInt32);
template bool OdDgHeaderSettings::write<OdUInt64>(std::size_t, OdUInt64);
template bool OdDgHeaderSettings::write<double>(std::size_t, double);

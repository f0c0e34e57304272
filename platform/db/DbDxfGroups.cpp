// Compact DXF group storage: encoding, lookups by code and subclass marker,
// and the number formats of DXF files.

#include "OdDbDxfGroups.h"
#include "DbDxfText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "OdError.h"

namespace
{
const char kMarkerCode = 100;

inline int readCode(const std::string& bytes, std::size_t pos)
{
  OdInt16 code;
  std::memcpy(&code, bytes.data() + pos, 2);
  return code;
}

inline std::size_t readLength(const std::string& bytes, std::size_t pos)
{
  OdUInt32 length;
  std::memcpy(&length, bytes.data() + pos + 2, 4);
  return length;
}

inline std::size_t nextOffset(const std::string& bytes, std::size_t pos)
{
  return pos + OdDbDxfGroups::kHeader + readLength(bytes, pos);
}

std::string encode(int code, std::string_view value)
{
  std::string out(OdDbDxfGroups::kHeader + value.size(), '\0');
  const OdInt16 c = OdInt16(code);
  const OdUInt32 n = OdUInt32(value.size());
  std::memcpy(&out[0], &c, 2);
  std::memcpy(&out[2], &n, 4);
  if (!value.empty())
    std::memcpy(&out[6], value.data(), value.size());
  return out;
}

std::string_view trimmed(std::string_view text) { return odDbDxfTrimmed(text); }

// A number's text as from_chars takes it: trimmed, a leading "+" dropped.
std::string_view numberText(std::string_view text)
{
  text = trimmed(text);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  return text;
}
} // namespace

OdDbDxfGroups::Group OdDbDxfGroups::Iterator::operator*() const
{
  Group g;
  g.code = readCode(*m_bytes, m_pos);
  g.value = std::string_view(m_bytes->data() + m_pos + kHeader, readLength(*m_bytes, m_pos));
  return g;
}

OdDbDxfGroups::Iterator& OdDbDxfGroups::Iterator::operator++()
{
  m_pos = nextOffset(*m_bytes, m_pos);
  return *this;
}

std::size_t OdDbDxfGroups::count() const
{
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < m_bytes.size(); pos = nextOffset(m_bytes, pos))
    ++n;
  return n;
}

void OdDbDxfGroups::append(int code, std::string_view value)
{
  if (value.size() > std::numeric_limits<OdUInt32>::max())
    throw OdError(eStringTooLong);
  const OdInt16 c = OdInt16(code);
  const OdUInt32 n = OdUInt32(value.size());
  changed();
  // Short values (nearly all) go in with their header in one append.
  char buffer[kHeader + 58];
  std::memcpy(buffer, &c, 2);
  std::memcpy(buffer + 2, &n, 4);
  if (value.size() <= sizeof(buffer) - kHeader)
  {
    std::memcpy(buffer + kHeader, value.data(), value.size());
    m_bytes.append(buffer, kHeader + value.size());
    return;
  }
  m_bytes.append(buffer, kHeader);
  m_bytes.append(value.data(), value.size());
}

void OdDbDxfGroups::append(int code, double value)
{
  append(code, formatDouble(value));
}

void OdDbDxfGroups::append(int code, OdInt64 value)
{
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  append(code, std::string_view(buf, std::size_t(r.ptr - buf)));
}

void OdDbDxfGroups::appendHandle(int code, OdUInt64 handle)
{
  append(code, formatHandle(handle));
}

void OdDbDxfGroups::appendPoint(int code, const OdGePoint3d& point)
{
  append(code, point.x);
  append(code + 10, point.y);
  append(code + 20, point.z);
}

std::size_t OdDbDxfGroups::xdataOffset() const
{
  if (m_xdata != npos)
    return m_xdata;
  for (std::size_t pos = 0; pos < m_bytes.size(); pos = nextOffset(m_bytes, pos))
    if (readCode(m_bytes, pos) == 1001)
      return m_xdata = pos;
  return m_xdata = m_bytes.size();
}

OdDbDxfGroups::Section OdDbDxfGroups::section(const char* marker) const
{
  if (marker && m_lastMarker && (marker == m_lastMarker || std::strcmp(marker, m_lastMarker) == 0))
    return m_lastSection;
  const Section s = findSection(marker);
  if (marker)
  {
    m_lastMarker = marker;
    m_lastSection = s;
  }
  return s;
}

OdDbDxfGroups::Section OdDbDxfGroups::findSection(const char* marker) const
{
  Section s;
  const std::size_t xdata = xdataOffset();
  if (!marker)
  {
    s.begin = 0;
    s.end = xdata;
    return s;
  }
  bool anyMarker = false;
  const std::string_view wanted(marker);
  for (std::size_t pos = 0; pos < xdata; pos = nextOffset(m_bytes, pos))
  {
    if (readCode(m_bytes, pos) != kMarkerCode)
      continue;
    if (s.begin != npos)
    {
      s.end = pos;
      return s;
    }
    anyMarker = true;
    if (at(pos).value == wanted)
      s.begin = nextOffset(m_bytes, pos);
  }
  if (s.begin != npos)
  {
    s.end = xdata;
    return s;
  }
  // A body without any marker is a file's without subclass data (R12):
  // the whole body is the section. An empty body (an object made in code)
  // has no section yet, so that setters add the marker first.
  if (!anyMarker && xdata > 0)
  {
    s.begin = 0;
    s.end = xdata;
  }
  return s;
}

std::size_t OdDbDxfGroups::find(int code, std::size_t from, std::size_t to) const
{
  if (to == npos || to > m_bytes.size())
    to = m_bytes.size();
  for (std::size_t pos = from; pos < to; pos = nextOffset(m_bytes, pos))
  {
    const int c = readCode(m_bytes, pos);
    if (c == code)
      return pos;
    if (c == 1001 && code < 1000)
      return npos;
  }
  return npos;
}

std::size_t OdDbDxfGroups::find(int code, const char* marker) const
{
  const Section s = section(marker);
  if (!s.found())
    return npos;
  return find(code, s.begin, s.end);
}

double OdDbDxfGroups::getDouble(int code, double def, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  double v;
  return pos != npos && parseDouble(at(pos).value, v) ? v : def;
}

OdInt64 OdDbDxfGroups::getInt(int code, OdInt64 def, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  OdInt64 v;
  return pos != npos && parseInt(at(pos).value, v) ? v : def;
}

std::string_view OdDbDxfGroups::getText(int code, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  return pos != npos ? at(pos).value : std::string_view();
}

OdUInt64 OdDbDxfGroups::getHandle(int code, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  OdUInt64 v;
  return pos != npos && parseHandle(at(pos).value, v) ? v : 0;
}

OdGePoint3d OdDbDxfGroups::getPoint(int code, const OdGePoint3d& def, const char* marker) const
{
  const Section s = section(marker);
  if (!s.found())
    return def;
  const std::size_t pos = find(code, s.begin, s.end);
  if (pos == npos)
    return def;
  OdGePoint3d p = def;
  double v;
  if (parseDouble(at(pos).value, v))
    p.x = v;
  // The coordinates follow each other; a missing z (2D points) keeps 0.
  std::size_t next = nextOffset(m_bytes, pos);
  if (next < s.end && readCode(m_bytes, next) == code + 10)
  {
    if (parseDouble(at(next).value, v))
      p.y = v;
    next = nextOffset(m_bytes, next);
    if (next < s.end && readCode(m_bytes, next) == code + 20 && parseDouble(at(next).value, v))
      p.z = v;
    else
      p.z = 0.0;
  }
  return p;
}

void OdDbDxfGroups::insert(std::size_t offset, int code, std::string_view value)
{
  changed();
  m_bytes.insert(offset, encode(code, value));
}

void OdDbDxfGroups::set(int code, std::string_view value, const char* marker)
{
  Section s = section(marker);
  if (!s.found())
  {
    const std::size_t xdata = xdataOffset();
    insert(xdata, kMarkerCode, marker);
    s.begin = s.end = nextOffset(m_bytes, xdata);
  }
  const std::size_t pos = find(code, s.begin, s.end);
  if (pos == npos)
  {
    insert(s.end, code, value);
    return;
  }
  const std::size_t oldLength = readLength(m_bytes, pos);
  changed();
  m_bytes.replace(pos, kHeader + oldLength, encode(code, value));
}

void OdDbDxfGroups::setDouble(int code, double value, const char* marker)
{
  set(code, formatDouble(value), marker);
}

void OdDbDxfGroups::setInt(int code, OdInt64 value, const char* marker)
{
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  set(code, std::string_view(buf, std::size_t(r.ptr - buf)), marker);
}

void OdDbDxfGroups::setHandle(int code, OdUInt64 handle, const char* marker)
{
  set(code, formatHandle(handle), marker);
}

void OdDbDxfGroups::setPoint(int code, const OdGePoint3d& point, const char* marker)
{
  // The three coordinates replace the old ones where x stood (or go at
  // the end of the section), always together and in order.
  Section s = section(marker);
  if (!s.found())
  {
    const std::size_t xdata = xdataOffset();
    insert(xdata, kMarkerCode, marker);
    s = section(marker);
  }
  std::size_t at = find(code, s.begin, s.end);
  if (at == npos)
    at = s.end;
  std::size_t pos = s.begin, end = s.end;
  while (pos < end)
  {
    const int c = readCode(m_bytes, pos);
    const std::size_t next = nextOffset(m_bytes, pos);
    if (c == code || c == code + 10 || c == code + 20)
    {
      const std::size_t n = next - pos;
      changed();
      m_bytes.erase(pos, n);
      end -= n;
      if (at > pos)
        at -= n;
      continue;
    }
    pos = next;
  }
  const std::string groups = encode(code, formatDouble(point.x)) + encode(code + 10, formatDouble(point.y)) +
                             encode(code + 20, formatDouble(point.z));
  changed();
  m_bytes.insert(at, groups);
}

void OdDbDxfGroups::remove(int code, const char* marker)
{
  Section s = section(marker);
  if (!s.found())
    return;
  std::size_t pos = s.begin;
  std::size_t end = s.end;
  while (pos < end)
  {
    const std::size_t next = nextOffset(m_bytes, pos);
    if (readCode(m_bytes, pos) == code)
    {
      const std::size_t n = next - pos;
      changed();
      m_bytes.erase(pos, n);
      end -= n;
    }
    else
      pos = next;
  }
}

std::string OdDbDxfGroups::formatDouble(double value)
{
  if (!std::isfinite(value))
    value = 0.0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  std::string s(buf, std::size_t(r.ptr - buf));
  // Readers of DXF expect a decimal point in real numbers.
  if (s.find_first_of(".eEn") == std::string::npos)
    s += ".0";
  return s;
}

std::string OdDbDxfGroups::formatHandle(OdUInt64 handle)
{
  char buf[20];
  std::snprintf(buf, sizeof(buf), "%llX", static_cast<unsigned long long>(handle));
  return buf;
}

bool OdDbDxfGroups::parseDouble(std::string_view text, double& value)
{
  text = numberText(text);
  if (text.empty())
    return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc::result_out_of_range)
  {
    // Tiny values read as 0; huge ones are no usable number.
    value = 0.0;
    return text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
  }
  if (r.ec != std::errc())
    return false;
  if (!std::isfinite(value))
    return false;
  return true;
}

bool OdDbDxfGroups::parseInt(std::string_view text, OdInt64& value)
{
  text = numberText(text);
  if (text.empty())
    return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc() && r.ptr == text.data() + text.size())
    return true;
  // Some writers put reals where integers belong ("1.0").
  double d;
  if (parseDouble(text, d) && d > -9.2e18 && d < 9.2e18)
  {
    value = OdInt64(d);
    return true;
  }
  return false;
}

bool OdDbDxfGroups::parseHandle(std::string_view text, OdUInt64& value)
{
  text = trimmed(text);
  if (text.empty() || text.size() > 16)
    return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

namespace
{
OdDbDxfGroups::Kind kindByRanges(int code);
}

// Every group's kind is asked for while reading: looked up in a table made
// once from the ranges below.
OdDbDxfGroups::Kind OdDbDxfGroups::kindOf(int code)
{
  static const auto table = [] {
    std::array<OdUInt8, 1072> t{};
    for (int c = 0; c < 1072; ++c)
      t[std::size_t(c)] = OdUInt8(kindByRanges(c));
    return t;
  }();
  if (code >= 0 && code < 1072)
    return Kind(table[std::size_t(code)]);
  return kText;
}

namespace
{
OdDbDxfGroups::Kind kindByRanges(int code)
{
  using K = OdDbDxfGroups;
  if (code >= 0 && code <= 9)
    return K::kText;
  if (code == 105)
    return K::kHandle;
  if (code >= 10 && code <= 59)
    return K::kDouble;
  if (code >= 60 && code <= 79)
    return K::kInt16;
  if (code >= 90 && code <= 99)
    return K::kInt32;
  if (code == 100 || code == 101 || code == 102)
    return K::kText;
  if (code >= 110 && code <= 149)
    return K::kDouble;
  if (code >= 160 && code <= 169)
    return K::kInt64;
  if (code >= 170 && code <= 179)
    return K::kInt16;
  if (code >= 210 && code <= 239)
    return K::kDouble;
  if (code >= 270 && code <= 289)
    return K::kInt16;
  if (code >= 290 && code <= 299)
    return K::kBool;
  if (code >= 300 && code <= 309)
    return K::kText;
  if (code >= 310 && code <= 319)
    return K::kBinary;
  if (code >= 320 && code <= 369)
    return K::kHandle;
  if (code >= 370 && code <= 389)
    return K::kInt16;
  if (code >= 390 && code <= 399)
    return K::kHandle;
  if (code >= 400 && code <= 409)
    return K::kInt16;
  if (code >= 410 && code <= 419)
    return K::kText;
  if (code >= 420 && code <= 429)
    return K::kInt32;
  if (code >= 430 && code <= 439)
    return K::kText;
  if (code >= 440 && code <= 449)
    return K::kInt32;
  if (code >= 450 && code <= 459)
    return K::kInt32;
  if (code >= 460 && code <= 469)
    return K::kDouble;
  if (code >= 470 && code <= 479)
    return K::kText;
  if (code >= 480 && code <= 481)
    return K::kHandle;
  if (code == 999)
    return K::kText;
  if (code >= 1000 && code <= 1003)
    return K::kText;
  if (code == 1004)
    return K::kBinary;
  if (code == 1005)
    return K::kHandle;
  if (code >= 1006 && code <= 1009)
    return K::kText;
  if (code >= 1010 && code <= 1059)
    return K::kDouble;
  if (code >= 1060 && code <= 1070)
    return K::kInt16;
  if (code == 1071)
    return K::kInt32;
  return K::kText;
}
} // namespace

bool OdDbDxfGroups::isHandleReference(int code)
{
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 ||
         code == 1005;
}

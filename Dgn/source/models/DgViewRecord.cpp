#include "DgViewRecord.h"

#include <cstring>

#include "OdByteReader.h"
#include "OdError.h"

namespace
{
// Subnormal, infinite and not-a-number values read as 0.0. A zero keeps
// its sign: files hold -0.0 in views, and the record must write back the
// bytes it read.
double filerDouble(OdByteReader& in)
{
  const OdUInt64 bits = in.readU64();
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  const bool zero = (bits & 0x7FFFFFFFFFFFFFFFULL) == 0;
  if (!zero && (exponent == 0 || exponent == 0x7FF))
    return 0.0;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void put(OdDgViewBytes& out, OdUInt64 v, int n)
{
  for (int i = 0; i < n; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

void putDouble(OdDgViewBytes& out, double d)
{
  OdUInt64 bits;
  std::memcpy(&bits, &d, 8);
  put(out, bits, 8);
}
} // namespace

void CDGView::readFields(const OdUInt8* data, std::size_t size)
{
  if (!data || size < kFieldsSize)
    throw OdError(eEndOfFile);
  OdByteReader in(data, kFieldsSize);
  CDGView v;  // read whole before the record changes
  v.m_dataWord = in.readU32();
  for (auto& d : v.m_rotation)
    d = filerDouble(in);
  for (auto& d : v.m_screenFraction)
    d = filerDouble(in);
  for (auto& d : v.m_origin)
    d = filerDouble(in);
  for (auto& d : v.m_delta)
    d = filerDouble(in);
  for (auto& d : v.m_cameraPosition)
    d = filerDouble(in);
  v.m_lensAngle = filerDouble(in);
  v.m_focalLength = filerDouble(in);
  v.m_viewDistance = filerDouble(in);
  for (auto& w : v.m_window)
    w = in.readU16();
  v.m_flags1 = in.readU32();
  v.m_flags2 = in.readU32();
  v.m_dataValue = in.readU32();
  v.m_dataShort = in.readI16();
  v.m_openState = in.readI16();
  v.m_viewIndex = in.readU16();
  v.m_dataShort2 = in.readI16();
  v.m_modelIndex = in.readI32();
  v.m_backgroundColor = in.readU32();
  for (auto& w : v.m_dataWords)
    w = in.readU32();
  v.m_parametersDirty = true;
  *this = v;
}

void CDGView::readRecord(const OdDgViewBytes& record)
{
  if (record.size() < kFieldsAt)
    throw OdError(eEndOfFile);
  readFields(record.data() + kFieldsAt, record.size() - kFieldsAt);
}

OdDgViewBytes CDGView::writeFields() const
{
  OdDgViewBytes out;
  out.reserve(kFieldsSize);
  put(out, m_dataWord, 4);
  for (double d : m_rotation)
    putDouble(out, d);
  for (double d : m_screenFraction)
    putDouble(out, d);
  for (double d : m_origin)
    putDouble(out, d);
  for (double d : m_delta)
    putDouble(out, d);
  for (double d : m_cameraPosition)
    putDouble(out, d);
  putDouble(out, m_lensAngle);
  putDouble(out, m_focalLength);
  putDouble(out, m_viewDistance);
  for (OdUInt16 w : m_window)
    put(out, w, 2);
  put(out, m_flags1, 4);
  put(out, m_flags2, 4);
  put(out, m_dataValue, 4);
  put(out, static_cast<OdUInt16>(m_dataShort), 2);
  put(out, static_cast<OdUInt16>(m_openState), 2);
  put(out, m_viewIndex, 2);
  put(out, static_cast<OdUInt16>(m_dataShort2), 2);
  put(out, static_cast<OdUInt32>(m_modelIndex), 4);
  put(out, m_backgroundColor, 4);
  for (OdUInt32 w : m_dataWords)
    put(out, w, 4);
  return out;
}

int CDGView::setIndex(OdUInt16 index)
{
  if (index != 0xFFFF && index > 7)
    return 5;
  m_viewIndex = index;
  return 0;
}

void CDGView::setViewOn(bool on)
{
  m_flags1 = on ? (m_flags1 | kViewOnBit) : (m_flags1 & ~kViewOnBit);
  m_openState = on ? 1 : 0;
}

int CDGView::setViewDistanceValue(double v)
{
  if (!(v > 0.0))
    return 5;
  m_viewDistance = v;
  return 0;
}

void CDGView::setFlag1Bit(int bit, bool on)
{
  if (bit < 0 || bit > 31)
    return;
  if (bit == 7)
  {
    setViewOn(on);
    return;
  }
  m_flags1 = on ? (m_flags1 | (1u << bit)) : (m_flags1 & ~(1u << bit));
  if (bit == 22)
    m_parametersDirty = true;
}

void CDGView::setFlag2Bit(int bit, bool on)
{
  if (bit < 0 || bit > 31)
    return;
  m_flags2 = on ? (m_flags2 | (1u << bit)) : (m_flags2 & ~(1u << bit));
  if (bit == 11 || bit == 18 || bit == 19)
    m_parametersDirty = true;
}

void CDGView::setRenderMode(OdUInt32 mode)
{
  m_flags1 = (m_flags1 & ~(0x3Fu << 23)) | ((mode & 0x3Fu) << 23);
  m_parametersDirty = true;
}

std::array<OdInt64, 4> CDGView::getDeviceRectangle() const
{
  return {{m_window[0], m_window[3], m_window[2], m_window[1]}};
}

void CDGView::setDeviceRectangle(const std::array<OdInt64, 4>& r)
{
  m_window = {{static_cast<OdUInt16>(r[0]), static_cast<OdUInt16>(r[3]), static_cast<OdUInt16>(r[2]),
               static_cast<OdUInt16>(r[1])}};
  m_parametersDirty = true;
}

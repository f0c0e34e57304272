// Small binary X-attributes of views and elements: the auxiliary coordinate
// system, the material projection, element templates and the extended
// element type. Each one has its bytes from the start, keeps the bytes it
// read until a setter runs, and then writes its layout from its fields.
#include "DgExtensionClasses.h"
#include "DgXAttributeBytes.h"
#include "OdError.h"

#include <algorithm>

using namespace dgxattr;

RX_CONS_DEFINE_MEMBERS(OdDgAcsXAttribute, OdDgXAttribute, OdDgAcsXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgMatProjectionXAttribute, OdDgXAttribute, OdDgMatProjectionXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTemplateHeaderXAttribute, OdDgXAttribute, OdDgTemplateHeaderXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTemplateIdXAttribute, OdDgXAttribute, OdDgTemplateIdXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgExtendedElementTypeXAttribute, OdDgXAttribute, OdDgExtendedElementTypeXAttribute)

// ---------------------------------------------------------------------------
// Auxiliary coordinate system.

OdDgAcsXAttribute::OdDgAcsXAttribute() : m_extra(40, 0)
{
  setClassValue(0x57170001);
  m_extra[16] = 0x0A;
  const double one = 1.0;
  std::memcpy(m_extra.data() + 32, &one, sizeof one);
  rewrite();
}

void OdDgAcsXAttribute::setAcsOrigin(const OdGePoint3d& origin)
{
  m_origin = origin;
  rewrite();
}
void OdDgAcsXAttribute::setAcsRotation(const OdGeMatrix3d& rotation)
{
  m_rotation = rotation;
  rewrite();
}
void OdDgAcsXAttribute::setAcsFlag(bool flag)
{
  m_flag = flag;
  rewrite();
}
void OdDgAcsXAttribute::setAcsType(const OdInt32& type)
{
  m_type = type;
  rewrite();
}
void OdDgAcsXAttribute::setAcsElementId(OdUInt64 id)
{
  m_elementId = id;
  rewrite();
}
void OdDgAcsXAttribute::setHasAcsExtra(bool has)
{
  m_hasExtra = has;
  rewrite();
}
void OdDgAcsXAttribute::setAcsExtra(const std::vector<OdUInt8>& extra)
{
  m_extra = extra;
  rewrite();
}
void OdDgAcsXAttribute::setAcsScale(double scale)
{
  m_scale = scale;
  rewrite();
}

void OdDgAcsXAttribute::dataChanged()
{
  // The fixed part is 124 bytes; data without it (a bare reserved word
  // included) leave every field as it was.
  if (m_data.size() < 124)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(4);
  m_type = static_cast<OdInt32>(r.readU32());
  m_flag = static_cast<OdInt32>(r.readU32()) > 0;
  m_origin = checkedPoint(r);
  m_scale = checkedDouble(r);
  m_rotation = OdGeMatrix3d();
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned c = 0; c < 3; ++c)
      m_rotation[row][c] = checkedDouble(r);
  m_elementId = r.readU64();
  m_hasExtra = false;
  if (r.remaining() >= 40)
  {
    m_extra.assign(r.current(), r.current() + 40);
    m_hasExtra = true;
  }
}

void OdDgAcsXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, 0);
  putU32(out, static_cast<OdUInt32>(m_type));
  putU32(out, m_flag ? 1 : 0);
  putPoint(out, m_origin);
  putDouble(out, m_scale);
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned c = 0; c < 3; ++c)
      putDouble(out, m_rotation[row][c]);
  putU64(out, m_elementId);
  if (m_hasExtra)
    out.insert(out.end(), m_extra.begin(), m_extra.end());
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Material projection.

OdDgMatProjectionXAttribute::OdDgMatProjectionXAttribute()
{
  setClassValue(0x56DF0002);
  rewrite();
}

void OdDgMatProjectionXAttribute::setProjectionMode(OdInt32 mode)
{
  m_mode = mode;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionFlag(bool flag)
{
  m_flag = flag;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionOffset(const OdGeVector3d& v)
{
  m_offset = v;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionScale(const OdGeVector3d& v)
{
  m_scale = v;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionAngles(const OdGeVector3d& v)
{
  m_angles = v;
  rewrite();
}

void OdDgMatProjectionXAttribute::dataChanged()
{
  if (m_data.size() < 8)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(4);
  const OdUInt32 size = r.readU32();
  // Only the parts that end within the stated size, and within the data.
  const std::size_t have = std::min<std::size_t>(size, r.remaining());
  if (have >= 8)
  {
    r.skip(4);
    m_mode = static_cast<OdInt16>(r.readU16());
    r.skip(2);
  }
  if (have >= 16)
  {
    m_flag = (r.readU16() & 1) != 0;
    r.skip(6);
  }
  if (have >= 40)
    m_offset = checkedVector(r);
  if (have >= 64)
    m_scale = checkedVector(r);
  if (have >= 88)
    m_angles = checkedVector(r);
}

void OdDgMatProjectionXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, 1);
  putU32(out, 88);
  putU32(out, 0);
  putU16(out, static_cast<OdUInt16>(m_mode));
  putU16(out, 0);
  putU16(out, m_flag ? 1 : 0);
  putU16(out, 0);
  putU32(out, 0);
  putVector(out, m_offset);
  putVector(out, m_scale);
  putVector(out, m_angles);
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Element templates.

OdDgTemplateHeaderXAttribute::OdDgTemplateHeaderXAttribute()
{
  setClassValue(0x583B0001);
  rewrite();
}

void OdDgTemplateHeaderXAttribute::setTemplateValue1(OdUInt32 v)
{
  m_value1 = v;
  rewrite();
}
void OdDgTemplateHeaderXAttribute::setTemplateValue2(OdUInt32 v)
{
  m_value2 = v;
  rewrite();
}
void OdDgTemplateHeaderXAttribute::setTemplateName(const OdString& name)
{
  m_name = name;
  rewrite();
}
void OdDgTemplateHeaderXAttribute::setTemplateValue3(OdUInt32 v)
{
  m_value3 = v;
  rewrite();
}

void OdDgTemplateHeaderXAttribute::dataChanged()
{
  if (m_data.size() < 20)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  const OdUInt32 word1 = r.readU32();
  const OdUInt32 word2 = r.readU32();
  const OdUInt32 value1 = r.readU32();
  const OdUInt32 value2 = r.readU32();
  const OdUInt32 n = r.readU32();
  // The count is checked against the data before anything is read for it.
  if (n > r.remaining() / 2 || 2 * std::size_t(n) + 1 > r.remaining())
    return;
  std::wstring name;
  for (OdUInt32 i = 0; i < n; ++i)
    name.push_back(static_cast<wchar_t>(r.readU16()));
  m_word1 = word1;
  m_word2 = word2;
  m_value1 = value1;
  m_value2 = value2;
  m_name = OdString(name);
  m_byte = r.readU8();
  m_value3 = r.remaining() >= 4 ? r.readU32() : 0;
}

void OdDgTemplateHeaderXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, m_word1);
  putU32(out, m_word2);
  putU32(out, m_value1);
  putU32(out, m_value2);
  putU32(out, static_cast<OdUInt32>(m_name.getLength()));
  for (int i = 0; i < m_name.getLength(); ++i)
    putU16(out, static_cast<OdUInt16>(m_name.c_str()[i]));
  out.push_back(m_byte);
  putU32(out, m_value3);
  m_data.swap(out);
}

OdDgTemplateIdXAttribute::OdDgTemplateIdXAttribute()
{
  setClassValue(0x583B0004);
  rewrite();
}

void OdDgTemplateIdXAttribute::setTemplateId(OdUInt32 id)
{
  m_id = id;
  rewrite();
}

void OdDgTemplateIdXAttribute::dataChanged()
{
  if (m_data.size() < 9)
    return;
  std::memcpy(m_header, m_data.data(), 5);
  OdByteReader r(m_data.data() + 5, m_data.size() - 5);
  m_id = r.readU32();
}

void OdDgTemplateIdXAttribute::rewrite()
{
  std::vector<OdUInt8> out(m_header, m_header + 5);
  putU32(out, m_id);
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Extended element type.

OdDgExtendedElementTypeXAttribute::OdDgExtendedElementTypeXAttribute()
{
  setClassValue(0x56EC0000);
  rewrite();
}

void OdDgExtendedElementTypeXAttribute::setExtendedTypeId(const OdUInt32& id)
{
  m_typeId = id;
  rewrite();
}

void OdDgExtendedElementTypeXAttribute::setExtendedTypeValue(OdInt32 value)
{
  m_value = value;
  rewrite();
}

void OdDgExtendedElementTypeXAttribute::dataChanged()
{
  if (m_data.size() < 8)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  m_typeId = r.readU32();
  m_value = static_cast<OdInt32>(r.readU32());
}

void OdDgExtendedElementTypeXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, m_typeId);
  putU32(out, static_cast<OdUInt32>(m_value));
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Display style azimuth and altitude.

RX_CONS_DEFINE_MEMBERS(OdDgDisplayStyleAzimuthAltitudeXAttribute, OdDgZippedXAttribute,
                       OdDgDisplayStyleAzimuthAltitudeXAttribute)

OdDgDisplayStyleAzimuthAltitudeXAttribute::OdDgDisplayStyleAzimuthAltitudeXAttribute()
{
  setClassValue(0x58EA1003);
  rewrite();
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::setAzimuth(double azimuth)
{
  m_azimuth = azimuth;
  rewrite();
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::setAltitude(double altitude)
{
  m_altitude = altitude;
  rewrite();
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::dataChanged()
{
  OdDgZippedXAttribute::dataChanged();
  const std::vector<OdUInt8>& plain = getUnzippedData();
  if (plain.size() < 16)
    return;
  OdByteReader r(plain.data(), plain.size());
  m_azimuth = checkedDouble(r);
  m_altitude = checkedDouble(r);
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::rewrite()
{
  std::vector<OdUInt8> plain;
  putDouble(plain, m_azimuth);
  putDouble(plain, m_altitude);
  setUnzippedData(plain);
}

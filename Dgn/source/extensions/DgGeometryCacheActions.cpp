#include "DgGeometryCacheActions.h"

#include <cstring>
#include <string>

#include "DgExtensionClasses.h"
#include "OdByteReader.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgGeometryCacheAction, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgProxyGeometryCacheAction, OdDgGeometryCacheAction, OdDgProxyGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolyline3dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolyline3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolyline2dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolyline2dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolygon3dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolygon3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolygon2dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolygon2dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPushTransformGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgPushTransformGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgOriginAndRotationGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgOriginAndRotationGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgExtraDataSectionBeginGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgExtraDataSectionBeginGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBrepGeometryCacheAction, OdDgGeometryCacheAction, OdDgBrepGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgSetTraitsDataGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgSetTraitsDataGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgByLevelOrGradientDataGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgByLevelOrGradientDataGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgTextGeometryCacheAction, OdDgGeometryCacheAction, OdDgTextGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgGeometryCacheXAttribute, OdDgXAttribute, OdDgGeometryCacheXAttribute)

// ---------------------------------------------------------------------------
// The common part.

bool OdDgGeometryCacheAction::setData(const std::vector<OdUInt8>& payload)
{
  m_payload = payload;
  m_raw = false;
  if (!parsesPayload())
    return false;
  resetFields();
  try
  {
    OdByteReader r(payload.data(), payload.size());
    readPayload(r);
  }
  catch (const OdError&)
  {
    resetFields();
    m_raw = true;
  }
  return m_raw;
}

namespace
{
// The double reader of the cache: zeros, subnormals, infinities and NaNs
// read as 0.
double readCacheDouble(OdByteReader& r)
{
  const double v = r.readDouble();
  OdUInt64 bits = 0;
  std::memcpy(&bits, &v, 8);
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  return exponent == 0 || exponent == 0x7FF ? 0.0 : v;
}

template <class Point> Point readCachePoint(OdByteReader& r);
template <> OdGePoint3d readCachePoint<OdGePoint3d>(OdByteReader& r)
{
  const double x = readCacheDouble(r);
  const double y = readCacheDouble(r);
  const double z = readCacheDouble(r);
  return OdGePoint3d(x, y, z);
}
template <> OdGePoint2d readCachePoint<OdGePoint2d>(OdByteReader& r)
{
  const double x = readCacheDouble(r);
  const double y = readCacheDouble(r);
  return OdGePoint2d(x, y);
}

// Rows 0 to 2 of a matrix, row by row; row 3 stays 0 0 0 1.
OdGeMatrix3d readCacheTransform(OdByteReader& r)
{
  r.requireCount(12, 8);
  OdGeMatrix3d m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      m[row][col] = readCacheDouble(r);
  return m;
}
} // namespace

namespace
{
struct ActionKind
{
  OdUInt16 type;
  OdRxClass* (*desc)();
};

// Every kind with a class of its own, by its code.
const ActionKind kKinds[] = {
  {1, &OdDgPolyline3dGeometryCacheAction::desc},
  {2, &OdDgPolyline2dGeometryCacheAction::desc},
  {5, &OdDgArc3dGeometryCacheAction::desc},
  {6, &OdDgArc2dGeometryCacheAction::desc},
  {7, &OdDgEllipse3dGeometryCacheAction::desc},
  {8, &OdDgEllipse2dGeometryCacheAction::desc},
  {9, &OdDgPolygon3dGeometryCacheAction::desc},
  {10, &OdDgPolygon2dGeometryCacheAction::desc},
  {11, &OdDgConeGeometryCacheAction::desc},
  {12, &OdDgTorusGeometryCacheAction::desc},
  {13, &OdDgPushTransformGeometryCacheAction::desc},
  {14, &OdDgPopTransformGeometryCacheAction::desc},
  {16, &OdDgBeginSolidGeometryCacheAction::desc},
  {17, &OdDgBeginExtrusionSolidGeometryCacheAction::desc},
  {18, &OdDgBeginRevolutionSolidGeometryCacheAction::desc},
  {19, &OdDgEndSolidGeometryCacheAction::desc},
  {20, &OdDgBeginComplexStringGeometryCacheAction::desc},
  {21, &OdDgBeginComplexGeometryCacheAction::desc},
  {22, &OdDgEndComplexGeometryCacheAction::desc},
  {23, &OdDgMarkHoleGeometryCacheAction::desc},
  {24, &OdDgBrepGeometryCacheAction::desc},
  {25, &OdDgMeshGeometryCacheAction::desc},
  {26, &OdDgBSplineCurve3dGeometryCacheAction::desc},
  {27, &OdDgBSplineSurfaceGeometryCacheAction::desc},
  {28, &OdDgSetTraitsDataGeometryCacheAction::desc},
  {30, &OdDgSlabSolidGeometryCacheAction::desc},
  {31, &OdDgSphereGeometryCacheAction::desc},
  {34, &OdDgOriginAndRotationGeometryCacheAction::desc},
  {35, &OdDgModifiedProfileBeginGeometryCacheAction::desc},
  {36, &OdDgModifiedProfileEndGeometryCacheAction::desc},
  {37, &OdDgTextGeometryCacheAction::desc},
  {40, &OdDgByLevelOrGradientDataGeometryCacheAction::desc},
  {41, &OdDgExtraDataSectionBeginGeometryCacheAction::desc},
  {44, &OdDgExtraDataSectionEndGeometryCacheAction::desc},
  {49, &OdDgHatchPatternGeometryCacheAction::desc},
};
} // namespace

OdDgGeometryCacheActionPtr createGeometryCacheAction(OdUInt16 type)
{
  for (const ActionKind& k : kKinds)
    if (k.type == type)
    {
      OdRxClass* cls = k.desc();
      if (!cls)
        throw OdError(eNotInitializedYet);
      OdDgGeometryCacheActionPtr a = OdDgGeometryCacheAction::cast(cls->create().get());
      if (a.isNull())
        throw OdError(eNotThatKindOfClass);
      return a;
    }
  if (!OdDgProxyGeometryCacheAction::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgProxyGeometryCacheAction> proxy = OdDgProxyGeometryCacheAction::createObject();
  proxy->setType(type);
  return proxy;
}

// ---------------------------------------------------------------------------
// The kinds.

template <class Point> void OdDgCacheVertexRun<Point>::read(OdByteReader& r, bool polygon, bool twoD)
{
  if (polygon)
    filled = r.readU8();
  if (twoD)
    depth = readCacheDouble(r);
  const OdUInt32 n = r.readU32();
  r.requireCount(n, twoD ? 16 : 24);
  points.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
    points.push_back(readCachePoint<Point>(r));
}
template struct OdDgCacheVertexRun<OdGePoint3d>;
template struct OdDgCacheVertexRun<OdGePoint2d>;

void OdDgPushTransformGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_transform = readCacheTransform(r);
}

// The string follows every property and the fixed part says where: a
// reader finds it past properties it does not know.
void OdDgTextGeometryCacheAction::readPayload(OdByteReader& r)
{
  r.readU8();
  const OdUInt32 stringOffset = r.readU32();
  const OdUInt32 stringBytes = r.readU32();
  m_Position = readCachePoint<OdGePoint3d>(r);
  // Stored x, y, z, then w with its sign inverted.
  const double x = readCacheDouble(r), y = readCacheDouble(r), z = readCacheDouble(r);
  m_Rotation = OdGeQuaternion(-readCacheDouble(r), x, y, z);
  m_Width = readCacheDouble(r);
  m_Height = readCacheDouble(r);
  m_TextWord = r.readU32();
  m_FontNumber = r.readU32();
  m_TextFlags = r.readU32();
  m_presence = r.readU32();
  // Bit 17 marks a payload the writers' readers do not take either.
  if (bitOf(m_presence, 17))
    throw OdError(eInvalidInput);
  const auto u32 = [&](int bit, OdUInt32& v) {
    if (bitOf(m_presence, bit))
      v = r.readU32();
  };
  const auto dbl = [&](int bit, double& v) {
    if (bitOf(m_presence, bit))
      v = readCacheDouble(r);
  };
  const auto pair = [&](int bit, DoublePair& v) {
    if (bitOf(m_presence, bit))
    {
      v.first = readCacheDouble(r);
      v.second = readCacheDouble(r);
    }
  };
  u32(0, m_UnderlineValue1);
  u32(1, m_UnderlineValue2);
  u32(2, m_UnderlineValue3);
  dbl(3, m_UnderlineOffset);
  u32(4, m_OverlineValue1);
  u32(5, m_OverlineValue2);
  u32(6, m_OverlineValue3);
  dbl(7, m_OverlineOffset);
  u32(8, m_BackgroundValue1);
  u32(9, m_BackgroundValue2);
  u32(10, m_BackgroundValue3);
  u32(11, m_BackgroundValue4);
  pair(12, m_BackgroundMargins);
  if (bitOf(m_presence, 13))
    m_ScriptKind = r.readU8() != 0;
  dbl(14, m_ScriptScale);
  u32(15, m_SecondFontNumber);
  dbl(16, m_SlantAngle);
  pair(18, m_ValuePair);
  u32(19, m_LineWeight);
  if (stringOffset > r.size() || stringBytes > r.size() - stringOffset)
    throw OdError(eEndOfFile);
  r.seek(stringOffset);
  std::wstring text;
  for (OdUInt32 i = 0; i < stringBytes / 2; ++i)
    if (const OdUInt16 unit = r.readU16())
      text.push_back(static_cast<wchar_t>(unit));
  m_Text = OdString(text.c_str());
}

void OdDgTextGeometryCacheAction::resetFields()
{
  m_Text = OdString();
  m_Position = OdGePoint3d();
  m_Rotation = OdGeQuaternion();
  m_Width = m_Height = 0.0;
  m_TextWord = m_FontNumber = m_TextFlags = m_presence = 0;
  m_SecondFontNumber = m_LineWeight = 0;
  m_ScriptScale = m_SlantAngle = 0.0;
  m_UnderlineValue1 = m_UnderlineValue2 = m_UnderlineValue3 = 0;
  m_OverlineValue1 = m_OverlineValue2 = m_OverlineValue3 = 0;
  m_UnderlineOffset = m_OverlineOffset = 0.0;
  m_BackgroundValue1 = m_BackgroundValue2 = m_BackgroundValue3 = m_BackgroundValue4 = 0;
  m_BackgroundMargins = m_ValuePair = DoublePair(0.0, 0.0);
  m_ScriptKind = false;
}

void OdDgTextGeometryCacheAction::scaleBy(double factor)
{
  m_Position.set(m_Position.x * factor, m_Position.y * factor, m_Position.z * factor);
  m_Width *= factor;
  m_Height *= factor;
  m_UnderlineOffset *= factor;
  m_OverlineOffset *= factor;
  m_ScriptScale *= factor;
  for (DoublePair* p : {&m_BackgroundMargins, &m_ValuePair})
  {
    p->first *= factor;
    p->second *= factor;
  }
}

void OdDgOriginAndRotationGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_lead = r.readU32();
  if (r.size() == 100)
  {
    m_transform = readCacheTransform(r);
    m_hasTransform = true;
    return;
  }
  m_origin = readCachePoint<OdGePoint3d>(r);
  if (r.size() > 28)
  {
    r.requireCount(4, 8);
    for (double& q : m_rotation)
      q = readCacheDouble(r);
    m_hasRotation = true;
  }
}

void OdDgOriginAndRotationGeometryCacheAction::resetFields()
{
  m_lead = 0;
  m_origin = OdGePoint3d();
  m_rotation[0] = 1.0;
  m_rotation[1] = m_rotation[2] = m_rotation[3] = 0.0;
  m_transform = OdGeMatrix3d();
  m_hasRotation = m_hasTransform = false;
}

OdGeMatrix3d OdDgOriginAndRotationGeometryCacheAction::placement() const
{
  if (m_hasTransform)
    return m_transform;
  OdGeMatrix3d m;
  if (m_hasRotation)
  {
    const double w = m_rotation[0], x = m_rotation[1], y = m_rotation[2], z = m_rotation[3];
    const double rows[3][3] = {{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (w * y + x * z)},
                               {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                               {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        m[i][j] = rows[i][j];
  }
  m[0][3] = m_origin.x;
  m[1][3] = m_origin.y;
  m[2][3] = m_origin.z;
  return m;
}

void OdDgOriginAndRotationGeometryCacheAction::scaleBy(double factor)
{
  if (m_hasTransform)
    scaleTranslation(m_transform, factor);
  else
    m_origin.scaleBy(factor);
}

void OdDgExtraDataSectionBeginGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_sectionLength = r.readU32();
  m_tag = r.readU32();
  m_kind = r.readU16();
  const OdUInt16 length = r.readU16();
  if (m_kind == 8)
  {
    m_dataForm = false;
    m_value = r.readU32();
    return;
  }
  m_dataForm = true;
  r.requireCount(length, 1);
  m_block.assign(r.current(), r.current() + length);
  r.skip(length);
}

void OdDgExtraDataSectionBeginGeometryCacheAction::resetFields()
{
  m_dataForm = false;
  m_sectionLength = 0;
  m_tag = 0x59190000;
  m_kind = 8;
  m_value = 0;
  m_block.clear();
}

void OdDgBrepGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_transform = readCacheTransform(r);
  m_flags = r.readU32();
  const OdUInt32 n = r.readU32();
  // A body of no bytes is no body.
  if (n == 0)
    throw OdError(eInvalidInput);
  r.requireCount(n, 1);
  m_body.assign(r.current(), r.current() + n);
  r.skip(n);
  if (r.remaining() >= 8)
    m_trailing = readCacheDouble(r);
  else if (r.remaining() >= 4)
    m_trailing = r.readFloat();
}

// Set traits: the values present by the mask, in stored order (not bit
// order); the modifier block counts its own length.
void OdDgSetTraitsDataGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_presence = r.readU16();
  if (m_presence & 0x3F)
    throw OdError(eInvalidInput);
  if (hasFillType())
    m_FillType = r.readU32();
  if (hasColorIndex())
    m_ColorIndex = r.readU32();
  if (hasFillColor())
    m_FillColor = r.readU32();
  if (hasLineWeight())
    m_LineWeight = r.readU32();
  if (hasTransparency())
    m_Transparency = readCacheDouble(r);
  if (hasFaceNumber())
    m_FaceNumber = r.readU32();
  if (hasMaterial())
    m_Material = r.readU64();
  if (hasLineStyle())
    m_LineStyle = r.readI32();
  if (hasTrueColor())
    m_TrueColor = r.readU32();
  if (!hasLineStyleModifiers())
    return;
  const OdUInt16 length = r.readU16();
  const std::size_t start = r.position();
  const OdUInt32 flags = r.readU32();
  if (flags & 0x3FFFC500u)
    throw OdError(eInvalidInput);
  OdDgLineStyleModifiers m;
  m.flags = flags;
  if (flags & 0x1)
    m_scale = readCacheDouble(r);
  if (flags & 0x2)
    m.dashScale = readCacheDouble(r);
  if (flags & 0x4)
    m.gapScale = readCacheDouble(r);
  if (flags & 0x8)
    m.startWidth = readCacheDouble(r);
  if (flags & 0x10)
    m.endWidth = readCacheDouble(r);
  if (flags & 0x20)
    m.shift = readCacheDouble(r);
  if (flags & 0x40)
    m.fraction = readCacheDouble(r);
  // The rotation and the component selection play no part in the elements
  // made of the cache.
  if (flags & 0x200)
    r.skip(32);
  if (flags & 0x800)
    r.skip(flags & 0x1000 ? 8 : 4);
  if (r.position() - start != length)
    throw OdError(eInvalidInput);
  m_modifiers = m;
}

void OdDgSetTraitsDataGeometryCacheAction::resetFields()
{
  m_presence = 0;
  m_FillType = m_ColorIndex = m_FillColor = m_LineWeight = m_FaceNumber = m_TrueColor = 0;
  m_LineStyle = 0;
  m_Transparency = 0.0;
  m_Material = ~OdUInt64(0);
  m_modifiers = OdDgLineStyleModifiers();
  m_scale = 1.0;
}

void OdDgSetTraitsDataGeometryCacheAction::scaleBy(double factor)
{
  m_modifiers.shift *= factor;
  if (m_modifiers.flags & 0x2000)
  {
    m_modifiers.startWidth *= factor;
    m_modifiers.endWidth *= factor;
  }
}

void OdDgByLevelOrGradientDataGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_content = r.readU32();
  if (m_content & 1u)
  {
    const OdUInt16 length = r.readU16();
    m_noGradient = length == 0;
    if (length)
    {
      OdDgGradientFill g;
      g.setAngle(readCacheDouble(r));
      g.setWhiteIntensity(readCacheDouble(r));
      g.setShift(readCacheDouble(r));
      const OdUInt16 keys = r.readU16();
      g.setType(r.readU16());
      g.setInvertFlag(r.readU16() == 1);
      r.skip(2);
      r.requireCount(keys, 16);
      std::vector<OdDgGradientKey> list;
      for (OdUInt16 i = 0; i < keys; ++i)
      {
        OdDgGradientKey k;
        k.position = readCacheDouble(r);
        // Stored with its second and third bytes exchanged.
        const OdUInt32 c = r.readU32();
        k.color = (c & 0xFF0000FFu) | ((c & 0xFF00u) << 8) | ((c >> 8) & 0xFF00u);
        r.skip(4);
        list.push_back(k);
      }
      g.setKeys(list);
      m_gradient = g;
    }
  }
  if (m_content & 2u)
    m_byLevel = r.readU32();
  if (m_content > 3)
    throw OdError(eInvalidInput);
}

// ---------------------------------------------------------------------------
// The X-attribute.

void OdDgGeometryCacheXAttribute::dataChanged()
{
  m_actions.clear();
  m_header = 0;
  m_truncated = false;
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    m_header = r.readU16();
    while (!r.atEnd())
    {
      const OdUInt16 type = r.readU16();
      const OdUInt32 size = r.readU32();
      if (size < 4)
        throw OdError(eInvalidInput);
      r.requireCount(size - 4, 1);
      const std::vector<OdUInt8> payload(r.current(), r.current() + (size - 4));
      r.skip(size - 4);
      OdDgGeometryCacheActionPtr action = createGeometryCacheAction(type);
      action->setData(payload);
      action->setModified(false);
      m_actions.push_back(action);
    }
  }
  catch (const OdError& e)
  {
    if (e.code() == eNotInitializedYet)
      throw;
    m_truncated = true;
  }
}

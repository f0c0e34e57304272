// Writing a linkage list back into the words of a linkage area.
#include <cmath>

#include "OdError.h"
#include "OdGeQuaternion.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/linkages/IsffTextAttrib.h"

namespace
{
constexpr double kUnitScale = 2147483647.0;

// A double to the nearest 32-bit integer, saturated: a value out of range
// must not wrap into one of the other sign.
OdInt32 toInt32(double v)
{
  if (!(v == v))
    return 0;
  const double r = std::floor(v + 0.5);
  if (r >= 2147483647.0)
    return 2147483647;
  if (r <= -2147483648.0)
    return static_cast<OdInt32>(-2147483647 - 1);
  return static_cast<OdInt32>(r);
}

std::size_t roundedLength(const CBaseAttrib& linkage)
{
  return (static_cast<std::size_t>(linkage.getLength()) + 3) / 4 * 4;
}
} // namespace

void IsffLinkageWriter::writeWord(OdUInt16 v)
{
  m_bytes.push_back(static_cast<OdUInt8>(v & 0xFF));
  m_bytes.push_back(static_cast<OdUInt8>(v >> 8));
}

void IsffLinkageWriter::writeInt32(OdInt32 v)
{
  const OdUInt32 u = static_cast<OdUInt32>(v);
  writeWord(static_cast<OdUInt16>(u >> 16));
  writeWord(static_cast<OdUInt16>(u & 0xFFFF));
}

void IsffLinkageWriter::writeOffsetInt32(OdInt32 v)
{
  writeInt32(static_cast<OdInt32>(static_cast<OdUInt32>(v) ^ 0x80000000u));
}

void IsffLinkageWriter::writeNativeInt32(OdInt32 v)
{
  const OdUInt32 u = static_cast<OdUInt32>(v);
  for (int i = 0; i < 4; ++i)
    m_bytes.push_back(static_cast<OdUInt8>(u >> (8 * i)));
}

void IsffLinkageWriter::writeDFloat(double v)
{
  OdUInt8 b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (std::fabs(v) > 1e-7 && v == v)
  {
    int e = 0;
    const double m = std::frexp(std::fabs(v), &e);
    int exponent = e + 128;
    OdUInt64 fraction = static_cast<OdUInt64>(std::ldexp(m, 56));
    if (exponent > 255 || std::isinf(v))
    {
      // Beyond the format: the largest value it holds, of the same sign.
      exponent = 255;
      fraction = (OdUInt64(1) << 56) - 1;
    }
    if (exponent >= 1)
    {
      auto byteOf = [fraction](int i) { return static_cast<OdUInt8>(fraction >> (8 * i)); };
      b[0] = static_cast<OdUInt8>((byteOf(6) & 0x7F) | ((exponent & 1) << 7));
      b[1] = static_cast<OdUInt8>((exponent >> 1) | (v < 0 ? 0x80 : 0));
      b[2] = byteOf(4);
      b[3] = byteOf(5);
      b[4] = byteOf(2);
      b[5] = byteOf(3);
      b[6] = byteOf(0);
      b[7] = byteOf(1);
    }
    // Below the format's smallest exponent the value is written as 0.0.
  }
  for (OdUInt8 x : b)
    m_bytes.push_back(x);
}

void IsffLinkageWriter::writeBytes(const OdBinaryData& bytes)
{
  for (OdUInt8 b : bytes)
    m_bytes.push_back(b);
}

void IsffLinkageWriter::padTo(std::size_t start, std::size_t words)
{
  while (m_bytes.size() < start + 2 * words)
    m_bytes.push_back(0);
}

// ---------------------------------------------------------------------------

void writeLinkageHeader(IsffLinkageWriter& out, const CBaseAttrib& linkage)
{
  out.writeByte(static_cast<OdUInt8>(roundedLength(linkage) - 1));
  out.writeByte(linkage.getFlags());
  out.writeWord(linkage.getId());
}

void writeFillLinkage(IsffLinkageWriter& out, const CFillAttrib& linkage)
{
  out.writeInt32(0x00010802);
  out.writeWord(linkage.getFillColor());
}

void writeAssociationLinkage(IsffLinkageWriter& out, const CAssocAttrib& linkage)
{
  out.writeNativeInt32(static_cast<OdInt32>(linkage.getAssocId()));
}

void writeUnknownLinkage(IsffLinkageWriter& out, const CUnknownAttrib& linkage)
{
  out.writeBytes(linkage.getBytes());
}

void writeVertexLinkage(IsffLinkageWriter& out, const CVertexAttrib& linkage)
{
  const int step = out.is3d() ? 3 : 2;
  out.writeWord(static_cast<OdUInt16>(linkage.getNumPoints() * step));
  out.writeWord(linkage.getKeptWord());
  for (const IsffDeltaPoint& p : linkage.points())
  {
    out.writeWord(static_cast<OdUInt16>(p.x));
    out.writeWord(static_cast<OdUInt16>(p.y));
    if (out.is3d())
      out.writeWord(static_cast<OdUInt16>(p.z));
  }
}

void writeCustomStyleLinkage(IsffLinkageWriter& out, const CCustStyleAttrib& linkage)
{
  out.writeOffsetInt32(static_cast<OdInt32>(linkage.getStyleNumber()));
  if (linkage.getLength() <= 4)
    return;
  const OdUInt32 style = linkage.getStyleFlags();
  out.writeOffsetInt32(static_cast<OdInt32>(isffFileFlagsFromStyle(style)));
  int real = 0, integer = 0;
  for (const IsffStyleFlagRow& row : isffStyleFlagRows())
  {
    const bool present = (style & row.styleBits) != 0;
    if (row.valueKind == 1)
    {
      if (present)
        out.writeDFloat(linkage.getRealValue(real));
      ++real;
    }
    else if (row.valueKind == 2)
    {
      if (present)
        out.writeInt32(toInt32(linkage.getIntegerValue(integer) * out.scale()));
      ++integer;
    }
  }
}

void writePatternLinkage(IsffLinkageWriter& out, const CPatternAttrib& linkage)
{
  const OdUInt16 m = linkage.getModifiers();
  const OdUInt16 n = linkage.getSecondModifiers();
  out.writeWord(m);
  out.writeWord(n);
  if (m & CPatternAttrib::kSpacing1)
    out.writeDFloat(linkage.getSpacing1());
  if (m & CPatternAttrib::kAngle1)
    out.writeDFloat(linkage.getAngle1());
  if (m & CPatternAttrib::kSpacing2)
    out.writeDFloat(linkage.getSpacing2());
  if (m & CPatternAttrib::kAngle2)
    out.writeDFloat(linkage.getAngle2());
  if (m & CPatternAttrib::kScale)
    out.writeDFloat(linkage.getScale());
  if (m & CPatternAttrib::kCell)
    out.writeInt32(static_cast<OdInt32>(linkage.getCellNameValue()));
  if (m & CPatternAttrib::kTolerance)
    out.writeNativeInt32(toInt32(linkage.getTolerance() * out.scale()));
  if (m & CPatternAttrib::kSymbology)
    out.writeWord(linkage.getPatternSymbology());
  if (m & CPatternAttrib::kRotation)
  {
    const OdGeMatrix3d& r = linkage.getRotation();
    double q[4];
    if (out.is3d())
    {
      // The stored matrix is the transpose of the quaternion's rotation.
      OdGeMatrix3d t;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          t[i][j] = r[j][i];
      const OdGeQuaternion quat(t);
      q[0] = quat.w;
      q[1] = quat.x;
      q[2] = quat.y;
      q[3] = quat.z;
    }
    else
    {
      q[0] = r[0][0];
      q[1] = r[0][1];
      q[2] = r[1][0];
      q[3] = r[1][1];
    }
    for (double v : q)
      out.writeNativeInt32(toInt32(v * kUnitScale));
  }
  if (m & CPatternAttrib::kOffset)
  {
    const OdGePoint3d p = linkage.getOffset();
    out.writeNativeInt32(toInt32(p.x * out.scale()));
    out.writeNativeInt32(toInt32(p.y * out.scale()));
    out.writeNativeInt32(toInt32(p.z * out.scale()));
  }
  if (m & CPatternAttrib::kHoleStyle)
    out.writeWord(linkage.getHoleStyle());
  if (n & CPatternAttrib::kThirdDouble)
    out.writeDFloat(linkage.getThirdDouble());
  if (n & CPatternAttrib::kThirdShort)
    out.writeWord(linkage.getThirdShort());
}

void writeTextOptionsLinkage(IsffLinkageWriter& out, const CTextAttrib& linkage)
{
  const OdUInt16 flags = linkage.flags;
  const double unit = out.scale() / CTextAttrib::kDistanceUnit;
  out.writeWord(flags);
  if (flags & CTextAttrib::kDistance)
    out.writeNativeInt32(
      toInt32(((flags & CTextAttrib::kSecondDistance) ? linkage.distance2 : linkage.distance1) * unit));
  if (flags & CTextAttrib::kAngle)
  {
    const double degrees = linkage.angle < 0 ? linkage.angle + 360.0 : linkage.angle;
    out.writeNativeInt32(toInt32(degrees * 360000.0));
  }
  if ((flags & CTextAttrib::kThirdDistance) && !(flags & CTextAttrib::kNoThirdDistance))
    out.writeNativeInt32(toInt32(linkage.distance3 * unit));
}

void writeLinkages(IsffLinkageWriter& out, const CBaseAttribArray& list)
{
  for (const CBaseAttrib* linkage : list)
  {
    if (!linkage)
      continue;
    if (const CDMRSAttrib* db = dynamic_cast<const CDMRSAttrib*>(linkage))
    {
      // In the order it is read: length byte low, flags byte high.
      out.writeByte(db->getLengthByte());
      out.writeByte(db->getFlags());
      out.writeWord(db->getWord1());
      out.writeWord(db->getWord2());
      out.writeWord(db->getWord3());
      continue;
    }
    const std::size_t start = out.size();
    writeLinkageHeader(out, *linkage);
    if (const CFillAttrib* fill = dynamic_cast<const CFillAttrib*>(linkage))
      writeFillLinkage(out, *fill);
    else if (const CAssocAttrib* assoc = dynamic_cast<const CAssocAttrib*>(linkage))
      writeAssociationLinkage(out, *assoc);
    else if (const CVertexAttrib* vertex = dynamic_cast<const CVertexAttrib*>(linkage))
      writeVertexLinkage(out, *vertex);
    else if (const CCustStyleAttrib* style = dynamic_cast<const CCustStyleAttrib*>(linkage))
      writeCustomStyleLinkage(out, *style);
    else if (const CPatternAttrib* pattern = dynamic_cast<const CPatternAttrib*>(linkage))
      writePatternLinkage(out, *pattern);
    else if (const CTextAttrib* text = dynamic_cast<const CTextAttrib*>(linkage))
      writeTextOptionsLinkage(out, *text);
    else if (const CUnknownAttrib* unknown = dynamic_cast<const CUnknownAttrib*>(linkage))
      writeUnknownLinkage(out, *unknown);
    out.padTo(start, roundedLength(*linkage));
  }
}


// ---------------------------------------------------------------------------
// Text options.

OdUInt32 CTextAttrib::getLength() const
{
  OdUInt32 words = 3;
  if (flags & kDistance)
    words += 2;
  if (flags & kAngle)
    words += 2;
  if ((flags & kThirdDistance) && !(flags & kNoThirdDistance))
    words += 2;
  return words;
}

CTextAttrib* findTextOptions(const CBaseAttribArray& list)
{
  for (CBaseAttrib* linkage : list)
    if (linkage && !linkage->isDatabaseLinkage() && linkage->getId() == kIsffTextOptionsLinkage)
      if (CTextAttrib* text = dynamic_cast<CTextAttrib*>(linkage))
        return text;
  return nullptr;
}

DG_TEXT_OPTIONS getTextOptions(const CBaseAttribArray& list)
{
  const CTextAttrib* text = findTextOptions(list);
  return text ? text->options() : DG_TEXT_OPTIONS();
}

void setTextOptions(CBaseAttribArray& list, const DG_TEXT_OPTIONS& options)
{
  if (CTextAttrib* text = findTextOptions(list))
  {
    text->setOptions(options);
    return;
  }
  if (options.flags == 0)
    return;
  CTextAttrib* text = new CTextAttrib();
  text->setOptions(options);
  addLinkage(list, text);
}

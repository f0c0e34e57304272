#include <cmath>
#include <cstring>

#include "DgGradientFill.h"
#include "DgXAttributeBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

OdDgGradientFill::OdDgGradientFill() : m_keys{{0.0, 0x000000}, {1.0, 0xFFFFFF}} {}

double OdDgGradientFill::setWhiteIntensity(double value)
{
  m_white = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  return m_white;
}

OdDgGradientFill::OdDgGradientType OdDgGradientFill::getType() const
{
  return m_type >= kLinear && m_type <= kHemispherical ? static_cast<OdDgGradientType>(m_type) : kLinear;
}

OdDgGradientKey OdDgGradientFill::getKey(OdUInt32 index) const
{
  const OdUInt16 i = static_cast<OdUInt16>(index);
  if (i >= m_keys.size())
    throw OdError(eInvalidIndex);
  return m_keys[i];
}

bool OdDgGradientFill::setKeyColor(OdUInt32 index, OdUInt32 color)
{
  const OdUInt16 i = static_cast<OdUInt16>(index);
  if (i >= m_keys.size())
    return false;
  m_keys[i].color = color;
  return true;
}

bool OdDgGradientFill::addKey(const OdDgGradientKey& key)
{
  if (!(key.position >= 0.0 && key.position <= 1.0))
    return false;
  auto at = m_keys.begin();
  while (at != m_keys.end() && at->position <= key.position)
    ++at;
  m_keys.insert(at, key);
  return true;
}

bool OdDgGradientFill::removeKey(OdUInt32 index)
{
  const OdUInt16 i = static_cast<OdUInt16>(index);
  if (i == 0 || i + 1u >= m_keys.size())
    return false;
  m_keys.erase(m_keys.begin() + i);
  return true;
}

void OdDgGradientFill::setKeys(const std::vector<OdDgGradientKey>& keys)
{
  if (keys.size() < 2)
    return;
  for (const OdDgGradientKey& k : keys)
    if (!(k.position >= -1e-10 && k.position <= 1.0 + 1e-10))
      return;
  m_keys = keys;
}

bool OdDgGradientFill::operator==(const OdDgGradientFill& other) const
{
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-10; };
  if (!near(m_angle, other.m_angle) || !near(m_white, other.m_white))
    return false;
  if (m_type != other.getType() || m_invert != other.m_invert || m_outline != other.m_outline)
    return false;
  if (m_keys.size() != other.m_keys.size())
    return false;
  for (std::size_t i = 0; i < m_keys.size(); ++i)
    if (!near(m_keys[i].position, other.m_keys[i].position) || m_keys[i].color != other.m_keys[i].color)
      return false;
  return true;
}

namespace
{
// Zero, subnormal, infinite and NaN doubles of a fill linkage read as 0.
double checkedDouble(OdByteReader& in)
{
  const OdUInt64 bits = in.readU64();
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The stored key colour exchanges green and blue; the exchange is its own
// inverse.
OdUInt32 swapGreenBlue(OdUInt32 c)
{
  return (c & 0xFF) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000);
}

using dgxattr::putU16;
using dgxattr::putU32;
using dgxattr::putDouble;
} // namespace

bool odDgReadGradientLinkage(const OdUInt8* linkage, std::size_t size, OdDgGradientFill& out)
{
  if (!linkage)
    return false;
  try
  {
    OdByteReader in(linkage, size);
    in.skip(4);
    if (in.readU16() != 8 || in.readU16() != 1)
      return false;
    OdDgGradientFill g;
    g.setAngle(checkedDouble(in));
    g.setWhiteIntensity(checkedDouble(in));
    g.setShift(checkedDouble(in));
    const OdUInt16 count = in.readU16();
    g.setType(in.readU16());
    const OdUInt32 flags = in.readU32();
    g.setInvertFlag((flags & 1u) != 0);
    g.setOutlineFlag((flags & 2u) != 0);
    // The count is checked against what the linkage holds before anything
    // is reserved for it.
    in.requireCount(count, 16);
    std::vector<OdDgGradientKey> keys;
    keys.reserve(count + 2u);
    for (OdUInt16 i = 0; i < count; ++i)
    {
      OdDgGradientKey k;
      k.position = checkedDouble(in);
      k.color = swapGreenBlue(in.readU32()) & 0xFFFFFF;
      in.skip(4);
      keys.push_back(k);
    }
    // Writers may leave out the ends of the gradient: the first key's
    // colour runs back to 0 and the last one's on to 1 (a lone key runs to
    // the grey of the white intensity).
    if (keys.empty())
      keys = {{0.0, 0x000000}, {1.0, 0xFFFFFF}};
    else
    {
      if (std::fabs(keys.front().position) > 1e-10)
        keys.insert(keys.begin(), OdDgGradientKey{0.0, keys.front().color});
      if (std::fabs(keys.back().position - 1.0) > 1e-10)
      {
        OdUInt32 c = keys.back().color;
        if (keys.size() == 1)
        {
          const OdUInt32 grey = static_cast<OdUInt32>(static_cast<int>(g.getWhiteIntensity() * 255.0)) & 0xFF;
          c = grey | grey << 8 | grey << 16;
        }
        keys.push_back(OdDgGradientKey{1.0, c});
      }
    }
    g.setKeys(keys);
    out = g;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

std::vector<OdUInt8> odDgGradientLinkageData(const OdDgGradientFill& g)
{
  std::vector<OdUInt8> out;
  out.reserve(36 + 16 * g.keys().size());
  putU16(out, 8);
  putU16(out, 1);
  putDouble(out, g.getAngle());
  putDouble(out, g.getWhiteIntensity());
  putDouble(out, g.getShift());
  putU16(out, g.getKeyCount());
  putU16(out, static_cast<OdUInt16>(g.getType()));
  putU32(out, (g.getInvertFlag() ? 1u : 0u) + (g.getOutlineFlag() ? 2u : 0u));
  for (const OdDgGradientKey& k : g.keys())
  {
    putDouble(out, k.position);
    putU32(out, swapGreenBlue(k.color) & 0xFFFFFF);
    putU32(out, 0);
  }
  return out;
}

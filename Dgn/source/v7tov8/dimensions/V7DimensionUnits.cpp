// The plain rules of the dimension conversion: terminator cell names, unit
// fractions, secondary unit numerators and the repair of a singular 2D
// rotation.
#include <cmath>

#include "v7tov8/dimensions/V7Dimension.h"

OdString odDgV7TerminatorCellName(const std::array<char, 7>& characters)
{
  // The name is what comes before the padding: trailing blanks (and the
  // zeros after a short name) go, a blank inside the name stays, so that a
  // name such as "AR W" finds its definition.
  int length = 0;
  for (int i = 0; i < 7; ++i)
  {
    const char c = characters[static_cast<std::size_t>(i)];
    if (c == 0)
      break;
    length = i + 1;
  }
  while (length > 0 && characters[static_cast<std::size_t>(length - 1)] == ' ')
    --length;
  OdString name;
  for (int i = 0; i < length; ++i)
    name += static_cast<OdChar>(static_cast<unsigned char>(characters[static_cast<std::size_t>(i)]));
  return name;
}

void odDgV7DimensionUnitFraction(OdUInt32 unitKind, double& n, double& d)
{
  struct Row
  {
    OdUInt32 kind;
    double n, d;
  };
  static const Row kRows[] = {
    {2, 1000, 1},       {4, 1, 10},         {5, 1, 100},       {6, 1, 1000},
    {7, 1, 1000000},    {10, 16093440, 10000}, {11, 9144, 10000}, {12, 3048, 10000},
    {13, 254, 10000},   {15, 12000, 39370}, {16, 254, 10000000000.0},
  };
  n = d = 1.0;
  for (const Row& r : kRows)
    if (r.kind == unitKind)
    {
      n = r.n;
      d = r.d;
    }
}

double odDgV7SecondaryUnitNumerator(double r, bool d17, bool d13, OdUInt32 c)
{
  if (d17)
  {
    if (d13)
      return c == 3 ? r / 0.3048 : r / 0.0254;
    return c == 7 ? r * 0.3048 : c == 3 ? r * 30.48 : r * 304.8;
  }
  if (d13)
    return c == 3 ? r / 304.8 : r / 25.4;
  return c == 7 ? r * 0.0254 : c == 3 ? r * 2.54 : r * 25.4;
}

OdGeMatrix3d odDgV7RepairRotation2d(const OdGeMatrix3d& rotation)
{
  OdGeMatrix3d m = rotation;
  const double m00 = m[0][0], m01 = m[0][1], m10 = m[1][0], m11 = m[1][1];
  const double len0 = m00 * m00 + m01 * m01, len1 = m10 * m10 + m11 * m11;
  const double cross = m00 * m11 - m01 * m10;
  const bool singular = len0 <= 1e-20 || len1 <= 1e-20 || std::fabs(cross) <= 1e-10 * std::sqrt(len0 * len1);
  if (!singular)
    return m;
  const bool firstOff = std::fabs(len0 - 1.0) > 1e-10, secondOff = std::fabs(len1 - 1.0) > 1e-10;
  if (secondOff && firstOff)
  {
    m[0][0] = 1.0;
    m[0][1] = 0.0;
    m[1][0] = 0.0;
    m[1][1] = 1.0;
  }
  else if (secondOff)
  {
    m[1][0] = -m01;
    m[1][1] = m00;
  }
  else
  {
    m[0][0] = m11;
    m[0][1] = -m10;
  }
  return m;
}


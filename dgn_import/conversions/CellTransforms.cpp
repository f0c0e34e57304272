#include "conversions/DgnCellTransforms.h"

#include <cmath>

#include "OdGeVector3d.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kZero = 1e-10;

bool isFinite(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c)))
        return false;
  return true;
}

// X keeps its direction, Y becomes the perpendicular in the plane of X and
// Y, Z follows the right hand (so a mirrored matrix comes out unmirrored).
// False, the axes untouched, when there is no such frame.
bool rightHandedFrame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
  OdGeVector3d nx = x, ny = y;
  nx.normalize();
  ny.normalize();
  OdGeVector3d nz = nx.crossProduct(ny);
  if (nz.isZeroLength())
    return false;
  nz.normalize();
  x = nx;
  y = nz.crossProduct(nx);
  z = nz;
  return true;
}
} // namespace

bool orthogonalizeTransform(OdGeMatrix3d& transform, bool uniform)
{
  // A matrix with a value that is no number has no axes to repair; writing
  // it back would spread the fault into the block reference.
  if (!isFinite(transform))
    return false;
  OdGePoint3d origin;
  OdGeVector3d x, y, z;
  if (uniform && !transform.isUniScaledOrtho())
  {
    transform.getCoordSystem(origin, x, y, z);
    const double s = x.length();
    if (x.isZeroLength() || y.isZeroLength() || !rightHandedFrame(x, y, z))
      return false;
    transform.setCoordSystem(origin, x * s, y * s, z * s);
  }
  if (transform.isScaledOrtho())
    return true;
  transform.getCoordSystem(origin, x, y, z);
  const double sx = x.length(), sy = y.length(), sz = z.length();
  if (sx <= kZero || sy <= kZero || !rightHandedFrame(x, y, z))
    return false;
  transform.setCoordSystem(origin, x * sx, y * sy, z * sz);
  return true;
}

OdUInt32 getCharsetForCodePage(OdUInt32 codePage)
{
  // The Windows character set numbers of the code pages that have one of
  // their own; every other page is taken as Central European.
  static const struct
  {
    OdUInt32 codePage;
    OdUInt32 charset;
  } kCharsets[] = {
      {29, 204}, // 1251 Cyrillic
      {30, 2},   // 1252 Western: the symbol set, as multi-line text fonts expect
      {32, 161}, // 1253 Greek
      {33, 162}, // 1254 Turkish
      {34, 177}, // 1255 Hebrew
      {35, 178}, // 1256 Arabic
      {36, 186}, // 1257 Baltic
      {37, 222}, // 874 Thai
      {38, 128}, // 932 Japanese
      {39, 134}, // 936 simplified Chinese
      {40, 129}, // 949 Korean
      {41, 136}, // 950 traditional Chinese
  };
  for (const auto& row : kCharsets)
    if (row.codePage == codePage)
      return row.charset;
  return 238;
}

OdString markEmptyDataField(const OdString& text, const DgnDataField& field)
{
  // The field is cut to the text: a start of 0 counts as the first
  // character and a field running past the end stops there, so that no
  // character is lost or written twice whatever the element stores.
  const int length = text.getLength();
  const int begin = field.start > 0 ? field.start - 1 : 0;
  const int end = std::min(length, begin + static_cast<int>(field.length));
  if (begin >= end)
    return text;
  OdString part = text.mid(begin, end - begin);
  if (part.replace(L' ', L'_') == 0)
    return text;
  return text.left(begin) + part + text.mid(end);
}
} // namespace TD_DGN_IMPORT

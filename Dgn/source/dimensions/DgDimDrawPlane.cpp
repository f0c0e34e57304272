// The plane workings of the note, label-line and ordinate drawings.
#include "dimensions/DgDimDrawPlane.h"

#include <cmath>

#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "OdError.h"
#include "OdGiDrawable.h"

namespace dgdim
{
namespace
{
constexpr double kZero = 1e-10;
constexpr double kPi = 3.14159265358979323846;
} // namespace

OdGeVector3d unitOrFallback(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  const double l = v.length();
  return l > kZero ? v / l : fallback;
}

OdGeVector3d turnedAbout(const OdGeVector3d& v, double angle, const OdGeVector3d& axis)
{
  OdGeVector3d r = v;
  r.rotateBy(angle, axis);
  return r;
}

bool readsBackwards(const OdGeVector3d& e, const OdGeVector3d& vx, const OdGeVector3d& normal)
{
  const double b = e.angleTo(vx);
  if (b - kPi / 2 > kZero)
    return true;
  if (std::fabs(b - kPi / 2) > kZero)
    return false;
  // Square to the view's x axis: backwards when it points down the view,
  // that is when the turn from it to vx about the normal is the short one.
  return std::fabs(e.angleTo(vx, normal) - b) <= kZero;
}

void drawTwoPointLine(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b)
{
  const OdGePoint3d pts[2] = {a, b};
  wd->geometry().polyline(2, pts);
}

OdDgDimTextDrawHolder kindTextLayout(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                     OdUInt32 key, OdUInt32 index, double value, bool angular, bool labelLine,
                                     bool note, bool ownKindOnly)
{
  const double textScale = odDgDimTextCacheScale(dim, wd);
  return odDgDimTextLayoutFor(dim, key, textScale, [&]() {
    try
    {
      OdDgDimTextDrawCreator creator;
      OdDgDimTextDrawHolder made = creator.createTextDraw(dim, record, index, angular, labelLine, note);
      if (!made.isNull() && ownKindOnly &&
          made->getLayoutKind() != OdDgDimTextDrawCreator::chooseLayout(dim, record, index, angular, labelLine, note))
        return OdDgDimTextDrawHolder();
      if (!made.isNull())
        made->computeTexts(dim, &record, wd, index, value, 0.0);
      return made;
    }
    catch (const OdError&)
    {
      // A text that cannot be laid out is left out; the drawing goes on.
      return OdDgDimTextDrawHolder();
    }
  });
}

} // namespace dgdim

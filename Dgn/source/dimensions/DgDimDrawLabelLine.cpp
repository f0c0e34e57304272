// The label-line kind: the length and the direction angle of the line from
// point 0 to point 1 as two texts, above and below the line or side by
// side. No line of its own is drawn.
#include <cmath>

#include "dimensions/DgDimDrawPlane.h"
#include "dimensions/DgDimension.h"
#include "OdError.h"

using namespace dgdim;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Where a text of a label line goes: not at all, above or below the line.
enum class Side
{
  none,
  above,
  below
};

struct Arrangement
{
  Side length = Side::none;
  Side angle = Side::none;
  bool sideBySide = false;
};

Arrangement arrangementOf(OdUInt32 mode)
{
  switch (mode)
  {
  case 0:
    return {Side::above, Side::below, false};
  case 1:
    return {Side::below, Side::above, false};
  case 2:
    return {Side::above, Side::none, false};
  case 3:
    return {Side::none, Side::above, false};
  case 4:
    return {Side::below, Side::none, false};
  case 5:
    return {Side::none, Side::below, false};
  case 6:
    return {Side::above, Side::above, true};
  default:
    // 7, and codes no mode has, put the pair below the line.
    return {Side::below, Side::below, true};
  }
}
} // namespace

bool OdDgDimension::drawLabelLine(const EDimension& record, OdGiWorldDraw* wd) const
{
  if (!KindDrawFrame::hasPoints(record, 2) || !wd)
    return true;
  const KindDrawFrame frame(*this, record, wd);
  const EDimension& r = frame.record();
  const auto& points = r.points();
  const OdGeVector3d N = frame.normal();
  OdGeVector3d vx, vy;
  frame.textAxes(N, vx, vy);

  const OdGePoint3d L0 = points[0]->getPoint(), L1 = points[1]->getPoint();
  const double o0 = points[0]->getDimLineOffset();
  // Two coinciding points give no direction to read the labels along:
  // refused before anything is drawn (the frame restores what it changed
  // on the way out).
  const OdGeVector3d d = L1 - L0;
  if (!(d.length() > 0.0))
    throw OdError(eInvalidInput);
  const OdGeVector3d u = d.normal();
  OdGeVector3d p = turnedAbout(u, kPi / 2, N);
  if (p.angleTo(vy) > kPi / 2)
    p = -p;
  const double lengthValue = L0.distanceTo(L1) * valueUnitFactor(*this);
  const double angleValue = vx.angleTo(u, N);

  // The angle text is made first, then the length text, both for point 0.
  const OdDgDimTextDrawHolder angleText = kindTextLayout(*this, r, wd, 1, 0, angleValue, true, true, false);
  const OdDgDimTextDrawHolder lengthText = kindTextLayout(*this, r, wd, 0, 0, lengthValue, false, true, false);
  const double w0 = lengthText.isNull() ? 0.0 : lengthText->getRightEdge(false);
  const double w1 = angleText.isNull() ? 0.0 : angleText->getRightEdge(false);

  const OdDgDimToolLabelLine* tool = dynamic_cast<const OdDgDimToolLabelLine*>(this);
  const Arrangement a = arrangementOf(tool ? tool->getLabelLineMode() : 0u);
  const double h = r.fixedPart().textHeight, c = r.fixedPart().textWidth, lift = distance(r, 2);
  const auto onSide = [&](const OdGePoint3d& place, Side side) {
    return side == Side::above ? place + lift * p : place - (lift + h) * p;
  };
  double along0 = o0 - w0 / 2, along1 = o0 - w1 / 2;
  if (a.sideBySide)
  {
    along0 = o0 - (w0 + 2 * c + w1) / 2;
    along1 = along0 + w0 + 2 * c;
  }
  OdGePoint3d O0 = onSide(L0 + along0 * u, a.length), O1 = onSide(L0 + along1 * u, a.angle);
  OdGeVector3d e = u;
  if (readsBackwards(u, vx, N))
  {
    // Turned to read along the view, the length text still comes first.
    if (a.sideBySide)
    {
      O0 += (w0 + w1 + 2 * c) * u;
      O1 += (w1 - w0 - 2 * c) * u;
    }
    else
    {
      O0 += w0 * u;
      O1 += w1 * u;
    }
    e = -u;
  }
  if (a.length != Side::none && !lengthText.isNull())
    drawTextAt(*this, wd, *lengthText.get(), O0, e, N);
  if (a.angle != Side::none && !angleText.isNull())
    drawTextAt(*this, wd, *angleText.get(), O1, e, N);
  return true;
}

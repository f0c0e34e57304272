#include <cmath>
#include <vector>

#include "Circle.h"
#include "DriverState.h"
#include "OdGiDumperImpl.h"
#include "OdRxObjectImpl.h"
#include "PointReduction.h"
#include "ProcessState.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"

OdSmartPtr<OdGiDumperImpl> OdGiDumperImpl::createObject()
{
  return OdRxObjectImpl<OdGiDumperImpl>::createObject();
}

namespace
{
constexpr double kTol = OdGiDumperImpl::kPointTolerance;

bool finitePoint(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

bool OdGiDumperImpl::drawDetectedCircle(int count, const OdGePoint3d* points)
{
  ViewDrawState& s = viewDrawState();
  TRANS_BASE2* device = currentOutputDevice;
  const Circle circle(OdGePoint2d(points[0].x, points[0].y),
                      OdGePoint2d(points[count / 3].x, points[count / 3].y),
                      OdGePoint2d(points[(2 * count) / 3].x, points[(2 * count) / 3].y));
  const double r = circle.radius();
  if (!(r > 0.0) || !std::isfinite(r))
    return false;
  // Three points fit many curves: only a closed run of points that all lie
  // on the circle is the circle. A clipped circle (an arc) or a shape that
  // merely passes through the three points stays a polyline.
  const double tol = std::max(kTol, r * 1e-3);
  const OdGePoint2d& c = circle.center();
  for (int i = 0; i < count; ++i)
  {
    const double d = std::hypot(points[i].x - c.x, points[i].y - c.y);
    if (!(std::fabs(d - r) <= tol))
      return false;
  }
  if (std::hypot(points[0].x - points[count - 1].x, points[0].y - points[count - 1].y) > tol && !s.closedPath)
    return false;

  // A radius of 0 from the walk would make the ratio infinite.
  const double ratio = s.circleRadius > 0.0 && std::isfinite(s.circleRadius) ? r / s.circleRadius : 1.0;
  double w = s.lineWidth;
  const int format = device ? device->GetFormatCode() : 0;
  if (format == 1016 || format == 1017)
    w = 0.75 * w;
  if (device)
  {
    if (w >= r || s.fillOn)
    {
      s.lineWidth = 0.0;
      device->DrawCircle(true, OdString(L"CONTINUOUS"), true, 1, DrawPoint(c.x, c.y), r, 1.0, 0.0);
    }
    else
    {
      double h = w;
      if (h > 50.0)
        h = std::fabs(2.0 * w * ratio);
      const double drawn = r - std::fabs(h / 2.0);
      device->DrawCircle(false, s.lineTypeName, s.lineTypeContinuous, s.widthIsOwn, DrawPoint(c.x, c.y), drawn,
                         s.lineTypeScale, h);
    }
  }
  return true;
}

void OdGiDumperImpl::outputPolyline(int count, const OdGePoint3d* points)
{
  ViewDrawState& s = viewDrawState();
  if (count <= 0 || points == nullptr)
    return;
  for (int i = 0; i < count; ++i)
  {
    if (!finitePoint(points[i]))
      return; // a broken primitive; the device would only reject it point by point
  }

  if (s.probeArmed)
  {
    // The extents probe: its two points are the box, nothing is drawn.
    s.probeExtents = OdGeExtents3d();
    s.probeExtents.comparingSet(points[0], points[count > 1 ? 1 : 0]);
    s.probeArmed = false;
    return;
  }
  if (s.drawingText)
  {
    s.lineTypeName = OdString(L"CONTINUOUS");
    s.lineTypeScale = 1.0;
    s.lineTypeContinuous = true;
    if (!lwTextMode)
      s.lineWidth = 0.0;
    s.widthIsOwn = 0;
  }
  if (count == 5 && s.skipNextFrame)
  {
    s.skipNextFrame = false;
    return;
  }
  TRANS_BASE2* device = currentOutputDevice;
  if (count == 5 && !s.pendingImageFile.empty())
  {
    OdGeExtents3d box;
    box.comparingSet(points[0], points[1]);
    box.addPoint(points[2]).addPoint(points[3]).addPoint(points[4]);
    // An image frame of no area places nothing (and would divide by zero
    // where the device scales the picture into it).
    if (device && box.maxPoint().x - box.minPoint().x > 0.0 && box.maxPoint().y - box.minPoint().y > 0.0)
    {
      device->AddImage(s.pendingImageFile, std::uint64_t(std::max(0L, s.pendingImageWidth)),
                       std::uint64_t(std::max(0L, s.pendingImageHeight)), {}, 1, box.minPoint().x,
                       box.minPoint().y, box.maxPoint().x, box.maxPoint().y, 0.0);
    }
    s.pendingImageFile.clear();
    return;
  }
  if (count > 20 && s.circlePending)
  {
    const bool drawn = drawDetectedCircle(count, points);
    s.circlePending = false;
    if (drawn)
      return;
  }
  s.circlePending = false;
  if (device == nullptr)
    return;

  // A dash of a line type is two points, often millions of them: the
  // reduction keeps both ends of such a dash anyway, so the point or line
  // goes to the device without a list made for it.
  if (count == 2 && s.widthIsOwn == 0)
  {
    const DrawPoint a(points[0].x, points[0].y), b(points[1].x, points[1].y);
    if (std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol)
      device->AddPoint(a.x, a.y);
    else
      device->DrawLine(a, b, s.lineTypeName, s.lineTypeScale, s.lineTypeContinuous, 0, s.lineWidth);
    return;
  }

  // Point reduction: what the device gets is the path without the points
  // that change nothing in it.
  std::vector<DrawPoint>& list = m_reducer.reduce(points, count, kTol);

  if (list.size() == 1)
  {
    device->AddPoint(list[0].x, list[0].y);
    return;
  }
  if (list.size() == 2)
  {
    if (std::fabs(list[0].x - list[1].x) < kTol && std::fabs(list[0].y - list[1].y) < kTol)
    {
      device->AddPoint(list[0].x, list[0].y);
      return;
    }
    if (s.widthIsOwn == 0)
    {
      device->DrawLine(list[0], list[1], s.lineTypeName, s.lineTypeScale, s.lineTypeContinuous, 0, s.lineWidth);
      return;
    }
  }
  if (s.closedPath)
    list.emplace_back(points[0].x, points[0].y);

  s.wipeoutFlag = false;
  bool restore = false;
  int remembered = 0;
  if (((s.drawingText && count == 4) || s.wipeoutPending) && count >= 4 &&
      std::fabs(points[3].x - points[0].x) > 0.0 && std::fabs(points[3].y - points[0].y) > 0.0 && s.fillOn &&
      s.closedPath)
  {
    // A mask is painted in the background colour.
    s.wipeoutFlag = true;
    remembered = device->GetColor();
    restore = true;
    if (device->IsDarkBackground())
      device->SetRGBColor(0, 0, 0);
    else
      device->SetRGBColor(255, 255, 255);
  }
  device->DrawPolyline(list, s.fillOn && s.closedPath, s.contourType, s.lineTypeName, s.lineTypeContinuous,
                       s.lineTypeScale, s.lineWidth, s.widthIsOwn);
  if (restore)
    device->SetColor(remembered);
}

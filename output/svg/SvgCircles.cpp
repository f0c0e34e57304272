// Circles, ellipses and points: circle and ellipse elements grouped by
// lineweight, and points as short strokes (or as circles of the point class).
#include <algorithm>
#include <iostream>
#include <string>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "SvgSafeText.h"

namespace
{
// Circles this small vanish at the viewer's zoom levels.
const double kSmallestRadius = 0.25;
// Strokes per path element of points.
const int kPointsPerPath = 250;
} // namespace

bool DRAWSVG::OutputCircles(std::vector<DrawEllipseShape>& shapes)
{
  if (shapes.empty())
    return false;
  std::vector<double> handled;
  bool any = false;
  for (const DrawEllipseShape& shape : shapes)
  {
    if (shape.Written())
      continue;
    if (std::find(handled.begin(), handled.end(), shape.Lineweight()) != handled.end())
      continue;
    handled.push_back(shape.Lineweight());
    if (OutputCirclesOfWidth(shapes, shape.Lineweight()))
      any = true;
  }
  return any;
}

bool DRAWSVG::OutputCirclesOfWidth(std::vector<DrawEllipseShape>& shapes, double lineweight)
{
  if (outputStream == nullptr)
    return false;
  WriterScope out(writer);
  bool any = false;
  for (DrawEllipseShape& shape : shapes)
  {
    ApplyContinuousSwitch(shape);
    if (shape.Lineweight() != lineweight || shape.Written())
      continue;
    shape.SetWritten(true);
    if (shape.Kind() == kShapeEllipse && shape.minorRadius == shape.majorRadius)
      shape.SetKind(kShapeCircle);
    if (shape.majorRadius <= kSmallestRadius)
      continue;
    const bool circle = shape.Kind() != kShapeEllipse;

    out << (circle ? "<circle id=\"" : "<ellipse id=\"") << NextElementId() << "\" ";
    if (handlesOn)
      out << "class=\"lmjs_handles " << SvgXmlText(shape.ClassName()) << " ";
    else
      out << "class=\"";
    out << ViewportAndLineTypeClasses(shape);
    if (shape.Lineweight() != 0.0)
      out << "nZW " << LineWidthClassName(StrokeWidthFor(shape, shape.Weighted()));
    else
      out << "ZW";
    out << "\" ";
    if (handlesOn)
    {
      out << "lmjs:handle='" << SvgXmlText(shape.Handle()) << "' ";
      if (!shape.BlockHandle().empty())
        out << "lmjs:bhandle='" << SvgXmlText(shape.BlockHandle()) << "' ";
      WriteCsvRow(elementCounter, shape.Handle(), shape.BlockHandle(), shape.ClassName());
    }
    std::string dashes;
    if (!shape.Continuous() && shape.LineTypeScale() != 1.0 && DashArray(shape.LineType(), dashes, shape.LineTypeScale()))
      out << "stroke-dasharray=\"" << dashes << "\" ";
    if (shape.filled)
      out << "fill=\"" << colorText << "\" ";
    const std::string cx = p2x(shape.centre.x - OriginX());
    const std::string cy = p2y(OriginY() - shape.centre.y);
    if (circle)
    {
      out << "cx=\"" << cx << "\" cy=\"" << cy << "\" r=\"" << shape.majorRadius << "\" />" << '\n';
    }
    else
    {
      out << "cx=\"" << cx << "\" cy=\"" << cy << "\" rx=\"" << shape.majorRadius << "\" ry=\"" << shape.minorRadius
          << "\" ";
      if (shape.rotation != 0.0)
        out << "transform=\"rotate(" << RotateDegrees(shape.rotation) << " " << cx << " " << cy << ")\"";
      out << " />" << '\n';
    }
    any = true;
  }
  return any;
}

int DRAWSVG::OutputPoints(const std::vector<DrawPoint>& points)
{
  if (points.empty() || outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  const double w = minLineWidth;
  // A point that prints where the one before it printed adds nothing to
  // the picture: tiny text and dense strokes far below the canvas
  // resolution give thousands of them at one spot.
  std::string lastX, lastY;
  const auto samePlace = [&](const DrawPoint& p) {
    // The device's own texts, compared in place: most points of a dense
    // run are dropped here, and copies of both texts cost more than that.
    const std::string& x = p2x(p.x - OriginX());
    const std::string& y = p2y(OriginY() - p.y);
    if (x == lastX && y == lastY)
      return true;
    lastX = x;
    lastY = y;
    return false;
  };
  if (writePoints != 0)
  {
    for (const DrawPoint& p : points)
    {
      if (samePlace(p))
        continue;
      out << "<circle id=\"" << NextElementId() << "\" class=\"brwPoints\" cx=\"" << lastX;
      out << "\" cy=\"" << lastY << "\" />" << '\n';
    }
    return 0;
  }
  out << "<path id=\"" << NextElementId() << "\" class=\"brwPoints\" d=\"";
  int n = 0;
  DrawPoint previous;
  for (const DrawPoint& p : points)
  {
    if (samePlace(p))
      continue;
    if (n >= kPointsPerPath)
    {
      out << "\" />" << '\n';
      out << "<path id=\"" << NextElementId() << "\" class=\"brwPoints\"  d=\"";
      n = 0;
    }
    else
    {
      ++n;
    }
    bool absolute = true;
    if (n > 1)
    {
      // The pen stands at the end of the previous stroke.
      if (p.x == previous.x + w / 2.0 && p.y == previous.y)
        continue;
      const double dx = p.x - (previous.x + w / 2.0);
      const double dy = previous.y - p.y;
      if (dx < 100.0 && dy < 100.0)
      {
        out << "m" << p2x(dx - w / 2.0);
        out << "," << p2y(dy);
        absolute = false;
      }
    }
    if (absolute)
    {
      out << "M" << p2x(p.x - w / 2.0 - OriginX());
      out << "," << p2y(OriginY() - p.y);
    }
    out << "h" << w;
    previous = p;
  }
  out << "\" />" << '\n';
  return 0;
}

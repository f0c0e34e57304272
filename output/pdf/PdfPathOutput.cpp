// DRAWPDF: colour, stroke width and dash state, and the writers of fills,
// polylines, lines, arcs and circles.
#include "DegreeFactor.h"
#include <cmath>

#include "CommonRoutines.h"
#include "DRAWPDF.h"

namespace
{
// Radians per degree as the device has always used it; arcs and text
// rotations share it.

// A point counts when it moved by at least the minimum segment along x or y.
bool Significant(const DrawPoint& p, const DrawPoint& reference, double minSegment)
{
  return std::fabs(p.x - reference.x) >= minSegment || std::fabs(p.y - reference.y) >= minSegment;
}
} // namespace

void DRAWPDF::SelectPathColor(int color)
{
  if (color < 0 || color >= static_cast<int>(colorTable.size()))
    color = 7;
  // A loaded palette may be shorter than eight entries; its missing colour 7
  // draws black.
  const DrawColor c = color < static_cast<int>(colorTable.size()) ? colorTable[color] : DrawColor(0, 0, 0);
  pathRed = static_cast<unsigned>(c.red) & 0xFF;
  pathGreen = static_cast<unsigned>(c.green) & 0xFF;
  pathBlue = static_cast<unsigned>(c.blue) & 0xFF;
  SetGraphicOptions(pathRed, pathGreen, pathBlue, 0);
}

int DRAWPDF::SetGraphicOptions(unsigned red, unsigned green, unsigned blue, double strokeWidth)
{
  PageContentContext::EColorSpace space = PageContentContext::eRGB;
  unsigned long value;
  if (IsGrayscale())
  {
    space = PageContentContext::eGray;
    value = static_cast<unsigned long>(Luminance(red, green, blue) + 0.5);
  }
  else if (IsMonochrome())
  {
    space = PageContentContext::eGray;
    value = (red > 250 && green > 250 && blue > 250) ? 255 : 0;
  }
  else
    value = (static_cast<unsigned long>(red) << 16) | (green << 8) | blue;
  fillOptions = PageContentContext::GraphicOptions(PageContentContext::eFill, space, value, 1.0, false);
  strokeOptions = PageContentContext::GraphicOptions(PageContentContext::eStroke, space, value, strokeWidth, false);
  return 0;
}

void DRAWPDF::SetStrokeWidth(double width)
{
  double w = dashScale * width;
  if (!(w >= 0.1))
    w = 0.1;
  SetGraphicOptions(pathRed, pathGreen, pathBlue, w);
}

bool DRAWPDF::GrayLevel(unsigned red, unsigned green, unsigned blue, unsigned& gray) const
{
  if (IsGrayscale())
  {
    gray = static_cast<unsigned>(Luminance(red, green, blue) + 0.5);
    return true;
  }
  if (IsMonochrome())
  {
    gray = (red > 250 && green > 250 && blue > 250) ? 255 : 0;
    return true;
  }
  if (red == 0 && green == 0 && blue == 0)
  {
    gray = 0;
    return true;
  }
  if (red == 255 && green == 255 && blue == 255)
  {
    gray = 255;
    return true;
  }
  return false;
}

void DRAWPDF::SetFillAndStrokeColor()
{
  unsigned gray;
  if (GrayLevel(pathRed, pathGreen, pathBlue, gray))
  {
    pageContext->g(gray / 255.0);
    pageContext->G(gray / 255.0);
  }
  else
  {
    pageContext->rg(pathRed / 255.0, pathGreen / 255.0, pathBlue / 255.0);
    pageContext->RG(pathRed / 255.0, pathGreen / 255.0, pathBlue / 255.0);
  }
}

double DRAWPDF::LineWidthFromLineweight(int viewport, bool weighted, double lineweight)
{
  if (weighted)
  {
    double w = lineWidthScale * lineweight * worldScale;
    if (minLineWidth > w)
      w = minLineWidth;
    return 7.2 * w;
  }
  // The layout's viewport scale, capped; with no layout scales (nothing set
  // up by the driver) the cap itself.
  double s = 0.01;
  if (!viewportScales.empty())
  {
    const size_t i = (viewport >= 0 && static_cast<size_t>(viewport) < viewportScales.size()) ? viewport : 0;
    s = std::min(viewportScales[i], 0.01);
  }
  // The pen table is keyed by whole lineweight codes; a lineweight outside
  // the int range (or not a number) has no entry and must not be converted.
  const bool penCode = !penWidths.empty() && lineweight > -2147483648.0 && lineweight < 2147483648.0;
  const auto pen = penCode ? penWidths.find(static_cast<int>(lineweight)) : penWidths.end();
  if (pen != penWidths.end())
  {
    double w = s * pen->second;
    if (minLineWidth > w)
      w = minLineWidth;
    return 7.2 * w * lineWidthScale;
  }
  double w = s * lineweight;
  if (minLineWidth > w)
    w = minLineWidth;
  return 7.2 * w * lineWidthScale * worldScale;
}

void DRAWPDF::SetDash(const OdString& lineType, double lineTypeScale)
{
  // Consecutive shapes nearly always repeat the line type exactly: that is
  // settled by a plain comparison before the case-folding one.
  // The pattern written depends on the name, its scale and the page's dash and
  // world scales: it is written again when any of them changed.
  // Records of one line type share its text, and the same text is the same name.
  const bool sameName = lineType.c_str() == dashLineType.c_str() || lineType == dashLineType ||
                        lineType.iCompare(dashLineType) == 0;
  if (sameName && lineTypeScale == dashLineTypeScale && dashScale == dashPageScale && worldScale == dashWorldScale)
    return;
  std::vector<double> dashes;
  DashPattern(lineType, dashes, lineTypeScale / 2);
  dashLineTypeScale = lineTypeScale;
  dashPageScale = dashScale;
  dashWorldScale = worldScale;
  pageContext->d(dashes, 0);
}

bool DRAWPDF::DashPattern(const OdString& lineType, std::vector<double>& dashes, double halfScale)
{
  dashes.clear();
  dashLineType = lineType;
  if (lineType.iCompare(continuousLineType) == 0)
    return true;
  const std::string name = odStringToUtf8(lineType);
  const double scale = worldScale > 0 ? worldScale : 1.0;
  for (const LinetypeDashRecord& pattern : linetypeDashTable)
  {
    if (!equalsIgnoreCase(pattern.name, name))
      continue;
    for (double c : pattern.dashes)
    {
      const double length = (c != 0) ? std::fabs(c) / 0.625 : 1.0;
      dashes.push_back(length * dashScale * halfScale / scale);
    }
  }
  return true;
}

bool DRAWPDF::OutputFills(const DrawPolyList& fills)
{
  bool drawn = false;
  try
  {
    DoubleAndDoublePairList points;
    bool open = false;    // a hatch is being built in the content stream
    bool pending = false; // a polygon has been started
    int previous = 0;
    for (const DrawPolyShape& fill : fills)
    {
      // A loop of a hatch continues the hatch's path; anything else first
      // finishes what was started. An inner loop with no hatch open is a
      // polygon of its own.
      if (pending && (fill.hatchLoop != 2 || !open))
      {
        if (open)
          pageContext->h();
        else
        {
          pageContext->DrawPath(points, fillOptions);
          drawn = true;
        }
        pending = false;
      }
      // Holes stay holes: the loops of one hatch are filled together with the
      // even-odd rule, whatever direction each loop runs in.
      if (fill.hatchLoop == 0 && previous != 0 && open)
      {
        pageContext->fStar();
        pageContext->Q();
        open = false;
      }
      if (fill.hatchLoop == 1)
      {
        if (open)
        {
          pageContext->fStar();
          pageContext->Q();
        }
        pageContext->q();
        SetFillAndStrokeColor();
        open = true;
      }
      previous = fill.hatchLoop;
      points.clear();

      const std::vector<DrawPoint>& p = fill.points;
      int counted = p.empty() ? 0 : 1;
      for (size_t i = 1, last = 0; i < p.size(); ++i)
        if (Significant(p[i], p[last], minSegment))
        {
          ++counted;
          last = i;
        }
      if (counted <= 1)
        continue;
      size_t last = 0;
      if (open && fill.hatchLoop != 0)
        pageContext->m(p[0].x, p[0].y);
      else
        points.push_back(DoubleAndDoublePair(p[0].x, p[0].y));
      for (size_t i = 1; i < p.size(); ++i)
      {
        if (!Significant(p[i], p[last], minSegment))
          continue;
        if (open && fill.hatchLoop != 0)
          pageContext->l(p[i].x, p[i].y);
        else
          points.push_back(DoubleAndDoublePair(p[i].x, p[i].y));
        last = i;
      }
      pending = true;
      drawn = drawn || (open && fill.hatchLoop != 0);
    }
    if (pending)
    {
      if (open)
        pageContext->h();
      else
      {
        pageContext->DrawPath(points, fillOptions);
        drawn = true;
      }
    }
    if (open)
    {
      pageContext->fStar();
      pageContext->Q();
    }
  }
  catch (...)
  {
    logMessage("Error in OutputPath");
  }
  return drawn;
}

bool DRAWPDF::OutputPath(const DrawPolyList& polylines)
{
  bool kept = false;
  try
  {
    double previousWeight = -1;
    for (const DrawPolyShape& polyline : polylines)
    {
      if (polyline.Lineweight() != previousWeight)
      {
        SetStrokeWidth(LineWidthFromLineweight(polyline.Viewport(), false, polyline.Lineweight()));
        previousWeight = polyline.Lineweight();
      }
      SetDash(polyline.LineType(), polyline.LineTypeScale());
      const std::vector<DrawPoint>& p = polyline.points;
      if (p.size() <= 1)
        continue;
      DoubleAndDoublePairList points;
      points.push_back(DoubleAndDoublePair(p[0].x, p[0].y));
      DrawPoint last = p[0];
      for (size_t i = 1; i < p.size(); ++i)
      {
        if (std::fabs(p[i].x - last.x) > minSegment || std::fabs(p[i].y - last.y) > minSegment)
        {
          points.push_back(DoubleAndDoublePair(p[i].x, p[i].y));
          last = p[i];
          kept = true;
        }
      }
      PageContentContext::GraphicOptions options = strokeOptions;
      options.close = polyline.closed;
      pageContext->DrawPath(points, options);
    }
  }
  catch (...)
  {
    logMessage("Error in OutputPath");
  }
  return kept;
}

bool DRAWPDF::OutputLines(const DrawLineList& lines)
{
  try
  {
    double previousWeight = -1;
    for (const DrawLineShape& line : lines)
    {
      const DrawStroke& stroke = line.Stroke();
      if (stroke.lineweight != previousWeight)
      {
        SetStrokeWidth(LineWidthFromLineweight(stroke.viewport, false, stroke.lineweight));
        previousWeight = stroke.lineweight;
      }
      SetDash(stroke.lineType, stroke.lineTypeScale);
      if (Significant(line.end, line.start, minSegment))
        pageContext->DrawSegment(line.start.x, line.start.y, line.end.x, line.end.y, strokeOptions);
    }
  }
  catch (...)
  {
    logMessage("Error in OutputPath");
  }
  return false;
}

bool DRAWPDF::OutputArcs(const DrawArcList& arcs)
{
  bool drawn = false;
  double previousWeight = -1;
  for (const DrawArcShape& arc : arcs)
  {
    if (arc.Lineweight() != previousWeight)
    {
      SetStrokeWidth(LineWidthFromLineweight(arc.Viewport(), false, arc.Lineweight()));
      previousWeight = arc.Lineweight();
    }
    SetDash(arc.LineType(), arc.LineTypeScale());
    const DrawPoint& c = arc.centre;
    const double r = arc.radius;
    double s = arc.startAngle, e = arc.endAngle;
    DoubleAndDoublePairList points;
    points.push_back(DoubleAndDoublePair(c.x + r * std::cos(s * kDegreeFactor), c.y + r * std::sin(s * kDegreeFactor)));
    const DoubleAndDoublePair end(c.x + r * std::cos(e * kDegreeFactor), c.y + r * std::sin(e * kDegreeFactor));
    if (s < 0)
    {
      s += 360;
      e += 360;
    }
    const double step = (e * kDegreeFactor - s * kDegreeFactor) / 36;
    for (int i = 1; i <= 35; ++i)
      points.push_back(DoubleAndDoublePair(c.x + r * std::cos(s * kDegreeFactor + i * step),
                                           c.y + r * std::sin(s * kDegreeFactor + i * step)));
    points.push_back(end);
    pageContext->DrawPath(points, strokeOptions);
    drawn = true;
  }
  return drawn;
}

bool DRAWPDF::OutputCircles(std::vector<DrawEllipseShape>& ellipses)
{
  bool drawn = false;
  for (DrawEllipseShape& ellipse : ellipses)
  {
    if (ellipse.Written())
      continue;
    ellipse.SetWritten(true);
    if (ellipse.Kind() != kShapeCircle || !(ellipse.majorRadius > 0.25))
      continue;
    // A filled circle keeps its fill (a dot or a filled disc of the drawing).
    pageContext->DrawCircle(ellipse.centre.x, ellipse.centre.y, ellipse.majorRadius,
                            ellipse.filled ? fillOptions : strokeOptions);
    drawn = true;
  }
  return drawn;
}

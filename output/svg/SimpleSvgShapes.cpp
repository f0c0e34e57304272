// The body of a simplified SVG file: visible layers as flat colour groups, and
// the writers of fills, polylines, lines, points, arcs, circles and ellipses.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

#include "CommonRoutines.h"
#include "DRAWSIMPLESVG.h"
#include "DrawRecordWalk.h"
#include "OutputText.h"
#include "SvgClassNames.h"
#include "SvgPathData.h"

std::string DRAWSIMPLESVG::ElementId()
{
  std::string id = "lm_";
  if (uniqueIds)
    id += idPrefix;
  id += std::to_string(++elementCounter);
  return id;
}

void DRAWSIMPLESVG::Newline()
{
  WriterScope(writer) << '\n';
}

void DRAWSIMPLESVG::WriteMove(const DrawPoint& p)
{
  writer.Commit(PutSvgMove(writer.Claim(kSvgPieceRoom), SvgPathFrame{OriginX(), OriginY(), precision}, p.x, p.y));
}

bool DRAWSIMPLESVG::WriteSegment(const DrawPoint& q, const DrawPoint& p, bool inclusive)
{
  char* start = writer.Claim(kSvgPieceRoom);
  char* end = PutSvgSegment(start, SvgPathFrame{OriginX(), OriginY(), precision}, minSegment, q.x, q.y, p.x, p.y,
                            inclusive, false);
  writer.Commit(end);
  return end != start;
}

double DRAWSIMPLESVG::StrokeWidth(const DrawShape& shape)
{
  if (!shape.Continuous() && IsDotLineType(shape.LineType()))
    return 0.2;
  return LineWidthFromLineweight(shape.Viewport(), shape.Weighted(), shape.Lineweight());
}

std::string DRAWSIMPLESVG::ShapeLineTypeClass(const DrawShape& shape) const
{
  if (shape.Continuous() || shape.LineTypeScale() != 1.0)
    return std::string();
  return LineTypeClassName(shape.LineType());
}

std::string DRAWSIMPLESVG::DashAttribute(const DrawShape& shape)
{
  if (shape.Continuous() || shape.LineTypeScale() == 1.0)
    return std::string();
  std::string dashes;
  if (!DashArray(shape.LineType(), dashes, shape.LineTypeScale() * dashScale * lineScaleFactor) || dashes.empty())
    return std::string();
  return "stroke-dasharray=\"" + dashes + "\" ";
}

bool DRAWSIMPLESVG::LayerIsWritten(const DrawLayer& layer)
{
  const std::string& name = layer.nameText;
  if (!onlyLayers.empty())
    return containsIgnoreCase(onlyLayers, name);
  if (!skipLayers.empty())
    return !containsIgnoreCase(skipLayers, name);
  bool visible = IsLayerVisible(layer.name);
  if (!visibleLayers.empty() && containsIgnoreCase(visibleLayers, name))
    visible = true;
  if (!hiddenLayers.empty() && containsIgnoreCase(hiddenLayers, name))
    visible = false;
  return visible;
}

int DRAWSIMPLESVG::WriteDrawing(DrawView& view, const OdString&)
{
  WriterScope out(writer);
  // Images lie under everything else of the view.
  // Each layer's selection is decided once (it asks the drawing's layer table).
  // Both walks meet the layers of the view in the same order, so the second
  // reads the decisions back in that order: no set of a drawing's hundred
  // thousand layers to build and search.
  std::vector<char> written;
  size_t nextDecision = 0;
  DrawRecordFunctions images;
  images.takes = [&](DrawLayer& layer) {
    const bool takes = LayerIsWritten(layer);
    written.push_back(takes ? 1 : 0);
    return takes;
  };
  images.bucket = [this](DrawPath& path, unsigned) {
    fillColor = ColorHex(path.color);
    OutputEmbeddedImages(path.images);
  };
  WalkLayers(view.layers, images, {kPartImages});

  const std::string prefix = uniqueIds ? idPrefix : std::string();
  DrawRecordFunctions layers;
  layers.takes = [&](DrawLayer& layer) {
    const bool takes = nextDecision < written.size() && written[nextDecision] != 0;
    ++nextDecision;
    return takes && !layer.paths.empty();
  };
  layers.begin = [](DrawLayer& layer) {
    // A line per layer, without a flush of the log for each of them.
    std::cout << layer.nameText << '\n';
    return true;
  };
  layers.bucket = [&](DrawPath& path, unsigned parts) {
    fillColor = ColorHex(path.color);
    if (parts == kPartTexts)
    {
      OutputFontGroups(path.fonts, std::string());
      return;
    }
    if (parts == kPartFills)
    {
      out << "<g id=\"lmclr_" << prefix << ++elementCounter << "\" stroke=\"none\" fill=\"" << fillColor
          << "\" opacity=\"1.\">";
      Newline();
      const ElementScope group(writer, "</g>\n");
      OutputFill(path.fills, 0.7);
      return;
    }
    out << "<g id=\"lmclr_" << prefix << ++elementCounter << "\" stroke=\"" << fillColor << "\" fill=\"none\">";
    Newline();
    const ElementScope group(writer, "</g>\n");
    OutputBucketStrokes(*this, path, 0);
  };
  WalkLayers(view.layers, layers, {kPartFills, kPartStrokes | kPartPoints, kPartTexts});
  return 0;
}

namespace {

bool IsDegenerateFill(const DrawPolyShape& fill)
{
  const std::vector<DrawPoint>& p = fill.points;
  if (p.size() == 3)
    return TriangleArea(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y) < 0.01;
  if (p.size() == 4)
    return TriangleArea(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y) < 0.01 &&
           TriangleArea(p[0].x, p[0].y, p[2].x, p[2].y, p[3].x, p[3].y) < 0.01;
  return false;
}

} // namespace

int DRAWSIMPLESVG::OutputFill(const DrawPolyList& fills, double)
{
  WriterScope out(writer);
  minSegment = 0.0;
  int wrote = 0;
  bool open = false;
  try {
    for (const DrawPolyShape& fill : fills) {
      if (fill.points.size() < 2)
        continue;
      if (IsDegenerateFill(fill)) {
        // Holes that follow a dropped outer loop must not be joined to the
        // outline of an earlier hatch.
        if (open && fill.hatchLoop != 2) {
          out << " Z \"/>";
          Newline();
          open = false;
        }
        wrote = 0;
        continue;
      }
      // The further loops of a hatch (islands) are subpaths of the element of
      // its outer loop, so that the even-odd rule of the root cuts them out
      // instead of painting them over.
      if (open && fill.hatchLoop == 2) {
        out << " Z ";
      } else {
        if (open) {
          out << " Z \"/>";
          Newline();
        }
        out << "<path id=\"" << ElementId() << "\" d=\"";
        open = true;
      }
      WriteMove(fill.points[0]);
      for (size_t i = 1; i < fill.points.size(); ++i)
        WriteSegment(fill.points[i - 1], fill.points[i], false);
      wrote = 1;
    }
    if (open) {
      out << " Z \"/>";
      Newline();
    }
  } catch (...) {
    logMessage("Error in OutputFill");
    return wrote;
  }
  minSegment = 0.001;
  return wrote;
}

int DRAWSIMPLESVG::OutputPath(const DrawPolyList& polylines, int)
{
  WriterScope out(writer);
  bool open = false;
  double lastLineweight = -1.0;
  int lastViewport = -1;
  DrawLineTypeName lastLineType; // compared by number
  double lastScale = 1.0;
  int previousLoop = 0;
  int wrote = 0;
  try {
    // By iterator: a record list is reached by number only by walking its segments.
    size_t index = 0;
    for (auto it = polylines.begin(); it != polylines.end(); ++it, ++index) {
      const DrawPolyShape& poly = *it;
      const bool takesPart = poly.points.size() > 1 && poly.Lineweight() >= 0.0;
      if (takesPart) {
        // A different line-type scale changes the dash array, which belongs
        // to the element: such a polyline starts an element of its own.
        const bool begin = poly.Lineweight() != lastLineweight || poly.Viewport() != lastViewport ||
                           poly.LineType() != lastLineType || poly.LineTypeScale() != lastScale || index == 0 ||
                           !poly.label.empty() ||
                           poly.area > 0.0 || poly.hatchLoop == 1 ||
                           (poly.hatchLoop == 0 && previousLoop != 0) || poly.points.size() > 999 || !open;
        if (begin) {
          lastViewport = poly.Viewport();
          if (open) {
            out << "\" />";
            Newline();
          }
          out << "<path id=\"" << ElementId() << "\" class=\"";
          if (poly.Lineweight() != 0.0)
            out << "nZW " << LineWidthClassName(StrokeWidth(poly));
          else
            out << "ZW";
          const std::string lineTypeClass = ShapeLineTypeClass(poly);
          if (!lineTypeClass.empty())
            out << " " << lineTypeClass;
          out << "\" " << DashAttribute(poly);
          lastLineType = poly.LineType();
          lastScale = poly.LineTypeScale();
          out << "d=\"";
          open = true;
        }
        previousLoop = poly.hatchLoop;
        WriteMove(poly.points[0]);
        wrote = 0;
        // Steps within the tolerance add up until together they exceed it.
        DrawPoint reference = poly.points[0];
        for (size_t i = 1; i < poly.points.size(); ++i) {
          if (WriteSegment(reference, poly.points[i], true)) {
            reference = poly.points[i];
            wrote = 1;
          }
        }
      }
      lastLineweight = poly.Lineweight();
    }
    if (open) {
      out << "\" />";
      Newline();
    }
  } catch (...) {
    logMessage("Error in OutputPath");
  }
  return wrote;
}

const std::string& DRAWSIMPLESVG::SolidLineHeadText(const DrawLineShape& line)
{
  const double width = StrokeWidth(line);
  for (size_t h = 0; h < solidLineHeadCount; ++h) {
    const SolidLineHead& head = solidLineHeads[h];
    // The width's class must still be in the document's table: the table of
    // a new document is made afresh, and a class is entered there when a
    // line of its width is first written.
    if (head.viewport == line.Viewport() && head.weighted == line.Weighted() && head.strokeText == line.StrokeText() &&
        SameBits(head.lineweight, line.Lineweight()) &&
        SameBits(head.width, width) &&
        (line.Lineweight() == 0.0 || widthClasses.count(width) != 0))
      return head.text;
  }
  SolidLineHead& head = solidLineHeads[solidLineHeadCount < kSolidLineHeads ? solidLineHeadCount++ : solidLineHeadNext];
  if (solidLineHeadCount == kSolidLineHeads)
    solidLineHeadNext = (solidLineHeadNext + 1) % kSolidLineHeads;
  ++solidLineHeadsMade;
  head.viewport = line.Viewport();
  head.weighted = line.Weighted();
  head.strokeText = line.StrokeText();
  head.lineweight = line.Lineweight();
  head.width = width;
  // As the general way of OutputLines writes it for a solid line: no
  // line-type class, no dashes.
  head.text = "\" class=\"";
  if (line.StrokeText())
    head.text += " STxt ";
  if (line.Lineweight() == 0.0)
    head.text += "ZW\" ";
  else
    head.text += "nZW " + LineWidthClassName(width) + "\" ";
  head.text += "d=\"";
  return head.text;
}

int DRAWSIMPLESVG::OutputLines(const DrawLineList& lines)
{
  WriterScope out(writer);
  const double tol = minSegment;
  const SvgPathFrame frame{OriginX(), OriginY(), precision};
  SvgNumberText pathNumbers; // the ids of this bucket's elements, one after another
  bool open = false;
  int openViewport = 0;
  DrawLineTypeName openLineType; // compared by number
  double openScale = 1.0;
  double previousLineweight = -1.0;
  DrawPoint lastEnd(0.0, 0.0);
  // The class part of a solid line's start tag depends on its weight alone:
  // the heads a bucket's lines take in turn are looked up once per bucket.
  struct HeadChoice
  {
    int viewport;
    bool weighted;
    bool strokeText;
    double lineweight;
    const std::string* text;
  };
  constexpr size_t kHeadChoices = 8;
  HeadChoice choices[kHeadChoices];
  size_t choiceCount = 0;
  std::uint64_t choicesMade = solidLineHeadsMade;
  auto solidHead = [&](const DrawLineShape& line) -> const std::string& {
    if (choicesMade == solidLineHeadsMade) {
      for (size_t h = 0; h < choiceCount; ++h)
        if (choices[h].viewport == line.Viewport() && choices[h].weighted == line.Weighted() &&
            choices[h].strokeText == line.StrokeText() &&
            SameBits(choices[h].lineweight, line.Lineweight()))
          return *choices[h].text;
    }
    const std::string& text = SolidLineHeadText(line);
    // A head made just now may have taken the place of one chosen before.
    if (choicesMade != solidLineHeadsMade) {
      choiceCount = 0;
      choicesMade = solidLineHeadsMade;
    }
    if (choiceCount < kHeadChoices)
      choices[choiceCount++] = HeadChoice{line.Viewport(), line.Weighted(), line.StrokeText(), line.Lineweight(), &text};
    return text;
  };
  const std::string& prefix = uniqueIds ? idPrefix : std::string();
  for (const DrawLineShape& line : lines) {
    const DrawStroke& stroke = line.Stroke();
    // Canvas coordinates are final: the coordinate factor was applied when
    // the line was collected and is not applied a second time here.
    const DrawPoint a = line.start;
    const DrawPoint b = line.end;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (std::fabs(dx) > tol || std::fabs(dy) > tol) {
      // A different line-type scale changes the dash array: a new element.
      const bool begin = !open || stroke.lineweight != previousLineweight || stroke.lineType != openLineType ||
                         stroke.viewport != openViewport || stroke.lineTypeScale != openScale;
      const bool far = begin || std::fabs(a.x - lastEnd.x) > tol || std::fabs(a.y - lastEnd.y) > tol;
      const std::string* head = nullptr;
      if (begin) {
        openViewport = stroke.viewport;
        openLineType = stroke.lineType;
        openScale = stroke.lineTypeScale;
        if (stroke.continuous) {
          head = &solidHead(line);
        } else {
          if (open) {
            out << "\" />";
            Newline();
          }
          // The id as ElementId makes it, written in place: one for every line.
          out << "<path id=\"lm_" << prefix << ++elementCounter << "\" class=\"";
          const std::string lineTypeClass = ShapeLineTypeClass(line);
          if (!lineTypeClass.empty())
            out << lineTypeClass << " ";
          if (line.StrokeText())
            out << " STxt ";
          if (line.Lineweight() == 0.0)
            out << "ZW\" ";
          else
            out << "nZW " << LineWidthClassName(StrokeWidth(line)) << "\" ";
          out << DashAttribute(line) << "d=\"";
          open = true;
        }
      }
      const size_t room = 2 * kSvgPieceRoom + (head != nullptr ? SvgPathStartRoom(prefix, *head) : 0);
      if (room <= OutputWriter::kLargestClaim) {
        // The whole element, or the rest of it, with one look at the room left.
        char* o = writer.Claim(room);
        if (head != nullptr) {
          o = PutSvgPathStart(o, open, prefix, pathNumbers, ++elementCounter, *head);
          open = true;
        }
        if (far)
          o = PutSvgMove(o, frame, a.x, a.y);
        o = PutSvgSegment(o, frame, tol, a.x, a.y, b.x, b.y, false, false);
        writer.Commit(o);
      } else {
        if (head != nullptr) {
          if (open) {
            out << "\" />";
            Newline();
          }
          out << "<path id=\"lm_" << prefix << ++elementCounter << *head;
          open = true;
        }
        if (far)
          WriteMove(a);
        WriteSegment(a, b, false);
      }
      lastEnd = b;
    }
    previousLineweight = line.Lineweight();
  }
  if (open) {
    out << "\" />";
    Newline();
  }
  return 0;
}

int DRAWSIMPLESVG::OutputPoints(std::vector<DrawPoint>& points)
{
  WriterScope out(writer);
  const double w = minLineWidth;
  if (points.empty())
    return 0;
  if (writePoints != 0) {
    for (const DrawPoint& p : points) {
      out << "<circle id=\"" << ElementId() << "\" class=\"brwPoints\" cx=\"" << p2x(p.x - OriginX())
          << "\" cy=\"" << p2y(OriginY() - p.y) << "\" />";
      Newline();
    }
    return 0;
  }
  out << "<path id=\"" << ElementId() << "\" class=\"brwPoints\" d=\"";
  for (const DrawPoint& p : points)
    out << "M" << p2x(p.x - w / 2.0 - OriginX()) << "," << p2y(OriginY() - p.y) << "h" << FormatNumber(w);
  out << "\" />";
  Newline();
  return 0;
}

int DRAWSIMPLESVG::OutputArcs(const DrawArcList& arcs)
{
  WriterScope out(writer);
  if (arcs.empty())
    return 0;
  double previousLineweight = -1.0;
  int openViewport = 0;
  DrawLineTypeName openLineType; // compared by number
  double openScale = 1.0;
  // By iterator: a record list is reached by number only by walking its segments.
  size_t index = 0;
  for (auto it = arcs.begin(); it != arcs.end(); ++it, ++index) {
    const DrawArcShape& arc = *it;
    // A different line-type scale changes the dash array: a new element.
    if (index == 0 || arc.Lineweight() != previousLineweight || arc.Viewport() != openViewport ||
        arc.LineType() != openLineType || arc.LineTypeScale() != openScale) {
      if (index > 0)
        out << "\" />";
      out << "<path id=\"" << ElementId() << "\" class=\"";
      if (!arc.Continuous() && arc.LineTypeScale() == 1.0)
        out << " " << LineTypeClassName(arc.LineType());
      if (arc.Lineweight() == 0.0)
        out << " ZW\" ";
      else
        out << " nZW " << LineWidthClassName(StrokeWidth(arc)) << "\" ";
      out << DashAttribute(arc) << "d=\"";
      openViewport = arc.Viewport();
      openLineType = arc.LineType();
      openScale = arc.LineTypeScale();
    }
    previousLineweight = arc.Lineweight();
    double sx = 0.0, sy = 0.0, ex = 0.0, ey = 0.0;
    pointOnCircle(arc.centre.x, arc.centre.y, arc.radius, arc.startAngle, sx, sy);
    pointOnCircle(arc.centre.x, arc.centre.y, arc.radius, arc.endAngle, ex, ey);
    const int large = arc.endAngle - arc.startAngle > 180.0 ? 1 : 0;
    out << "M" << p2x(sx - OriginX()) << "," << p2y(OriginY() - sy) << "A " << FormatNumber(arc.radius) << " "
        << FormatNumber(arc.radius) << " 0 " << large << " 0 " << p2x(ex - OriginX()) << " "
        << p2y(OriginY() - ey);
  }
  out << "\" />";
  Newline();
  return 0;
}

bool DRAWSIMPLESVG::OutputCircles(std::vector<DrawEllipseShape>& shapes)
{
  if (shapes.empty())
    return false;
  bool wrote = false;
  std::set<double> handled;
  for (const DrawEllipseShape& shape : shapes) {
    if (shape.Written() || !handled.insert(shape.Lineweight()).second)
      continue;
    if (OutputCirclesOfWidth(shapes, shape.Lineweight()))
      wrote = true;
  }
  return wrote;
}

bool DRAWSIMPLESVG::OutputCirclesOfWidth(std::vector<DrawEllipseShape>& shapes, double lineweight)
{
  WriterScope out(writer);
  bool wrote = false;
  for (DrawEllipseShape& shape : shapes) {
    if (shape.Lineweight() != lineweight || shape.Written())
      continue;
    shape.SetWritten(true);
    if (shape.Kind() == kShapeEllipse && shape.minorRadius == shape.majorRadius)
      shape.SetKind(kShapeCircle);
    // Circles and ellipses too small to see stay marked as written but add
    // nothing, not even a width class to the map.
    if (shape.majorRadius <= 0.25)
      continue;
    const std::string widthClass = shape.Lineweight() != 0.0 ? LineWidthClassName(StrokeWidth(shape)) : std::string();
    const std::string fill = shape.filled ? "fill=\"" + fillColor + "\" " : std::string();

    if (shape.Kind() == kShapeCircle) {
      out << "<circle id=\"" << ElementId() << "\" ";
      const std::string lineTypeClass = ShapeLineTypeClass(shape);
      if (!lineTypeClass.empty()) {
        out << "class=\"" << lineTypeClass << " ";
        if (shape.StrokeText())
          out << " STxt";
        out << (shape.Lineweight() != 0.0 ? " nZW" : "ZW");
      } else {
        out << (shape.Lineweight() != 0.0 ? "class=\"nZW" : "class=\"ZW");
      }
      if (shape.Lineweight() != 0.0)
        out << " " << widthClass;
      out << "\" " << DashAttribute(shape) << fill;
      out << "cx=\"" << p2x(shape.centre.x - OriginX()) << "\" cy=\"" << p2y(OriginY() - shape.centre.y)
          << "\" r=\"" << FormatNumber(shape.majorRadius) << "\" />";
      Newline();
      wrote = true;
    } else {
      out << "<ellipse id=\"" << ElementId() << "\" class=\"";
      if (!shape.Continuous())
        out << LineTypeClassName(shape.LineType()) << " ";
      if (shape.Lineweight() != 0.0)
        out << "nZW " << widthClass;
      else
        out << "ZW";
      if (shape.StrokeText())
        out << " STxt";
      out << "\" " << DashAttribute(shape) << fill;
      const std::string cx = p2x(shape.centre.x - OriginX());
      const std::string cy = p2y(OriginY() - shape.centre.y);
      out << "cx=\"" << cx << "\" cy=\"" << cy << "\" rx=\"" << FormatNumber(shape.majorRadius) << "\" ry=\""
          << FormatNumber(shape.minorRadius) << "\" ";
      if (shape.rotation != 0.0)
        out << "transform=\"rotate(" << IntegerPart(360.0 - shape.rotation) << " " << cx << " " << cy << ")\"";
      out << " />";
      Newline();
      wrote = true;
    }
  }
  return wrote;
}

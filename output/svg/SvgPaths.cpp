// Fills, lines and arcs as SVG path elements, and the rules every stroked
// element shares: id, class list, handle attributes, dash array and the path
// data with relative commands for short displacements.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "SvgPathData.h"
#include "SvgSafeText.h"

void DRAWSVG::ApplyContinuousSwitch(DrawShape& shape) const
{
  if (!continuousLines)
    return;
  // One text shared by every shape, not a new one for each.
  static const OdString kContinuous(L"CONTINUOUS");
  shape.SetLineType(kContinuous, true, shape.LineTypeScale());
}

double DRAWSVG::StrokeWidthFor(const DrawShape& shape, bool weighted)
{
  if (!shape.Continuous() && IsDotLineType(shape.LineType()))
    return 0.2;
  return LineWidthFromLineweight(shape.Viewport(), weighted, shape.Lineweight());
}

char* DRAWSVG::PutMove(char* o, double x, double y) const
{
  return PutSvgMove(o, SvgPathFrame{OriginX(), OriginY(), precision}, x, y);
}

char* DRAWSVG::PutSegment(char* o, double qx, double qy, double px, double py, bool inclusive) const
{
  return PutSvgSegment(o, SvgPathFrame{OriginX(), OriginY(), precision}, minSegment, qx, qy, px, py, inclusive, true);
}

void DRAWSVG::WriteMove(double x, double y)
{
  writer.Commit(PutMove(writer.Claim(kPieceRoom), x, y));
}

void DRAWSVG::WriteSegment(double qx, double qy, double px, double py, bool inclusive)
{
  writer.Commit(PutSegment(writer.Claim(kPieceRoom), qx, qy, px, py, inclusive));
}

std::string DRAWSVG::ViewportAndLineTypeClasses(const DrawShape& shape) const
{
  std::string classes;
  if (!modelSpaceActive)
    classes += "sLO_" + std::to_string(shape.Viewport()) + " ";
  if (!shape.Continuous() && shape.LineTypeScale() == 1.0)
  {
    const std::string lineTypeClass = LineTypeClassName(shape.LineType());
    if (!lineTypeClass.empty())
      classes += lineTypeClass + " ";
  }
  return classes;
}

const std::string& DRAWSVG::SolidStrokeHead(const StrokeHeadKey& key)
{
  for (size_t i = 0; i < strokeHeadCount; ++i)
    if (strokeHeads[i].key == key)
      return strokeHeads[i].text;
  size_t slot;
  if (strokeHeadCount < kStrokeHeads)
    slot = strokeHeadCount++;
  else
  {
    slot = strokeHeadNext;
    strokeHeadNext = (strokeHeadNext + 1) % kStrokeHeads;
  }
  ++strokeHeadsMade;
  // The same text WriteStrokeHead writes for a solid shape without handles.
  std::string& text = strokeHeads[slot].text;
  text = "\" class=\"";
  if (!key.modelSpace)
    text += "sLO_" + std::to_string(key.viewport) + ' ';
  if (key.strokeText)
    text += "STxt ";
  if (key.lineweight != 0.0)
    text += "nZW " + LineWidthClassName(key.strokeWidth);
  else
    text += "ZW";
  text += "\" d=\"";
  strokeHeads[slot].key = key;
  return text;
}

void DRAWSVG::WriteStrokeHead(DrawShape& shape, bool lineRecord, double strokeWidth)
{
  if (shape.Continuous() && !handlesOn)
  {
    // Kept apart from the general way below, whose texts and handles make
    // this, the way of nearly every stroke, dearer to enter.
    WriterScope out(writer);
    out << "<path id=\"lm_";
    if (uniqueIds)
      out << idPrefix;
    out << ++elementCounter
        << SolidStrokeHead(StrokeHeadKey{modelSpaceActive, lineRecord && shape.StrokeText(), shape.Viewport(),
                                         shape.Lineweight(), strokeWidth});
    return;
  }
  WriteStrokeHeadWithClasses(shape, lineRecord, strokeWidth);
}

void DRAWSVG::WriteStrokeHeadWithClasses(DrawShape& shape, bool lineRecord, double strokeWidth)
{
  WriterScope out(writer);
  out << "<path id=\"lm_" << IdPrefixText() << ++elementCounter << "\" class=\"";
  if (!modelSpaceActive)
    out << "sLO_" << shape.Viewport() << ' ';
  if (!shape.Continuous() && shape.LineTypeScale() == 1.0)
  {
    const std::string lineTypeClass = LineTypeClassName(shape.LineType());
    if (!lineTypeClass.empty())
      out << lineTypeClass << ' ';
  }
  if (lineRecord && shape.StrokeText())
    out << "STxt ";
  if (shape.Lineweight() != 0.0)
    out << "nZW " << LineWidthClassName(strokeWidth);
  else
    out << "ZW";
  if (handlesOn)
  {
    out << " lmjs_handles " << SvgXmlText(shape.ClassName()) << "\" lmjs:handle='" << SvgXmlText(shape.Handle()) << "' ";
    if (!shape.BlockHandle().empty())
      out << "lmjs:bhandle='" << SvgXmlText(shape.BlockHandle()) << "' ";
    WriteCsvRow(elementCounter, shape.Handle(), shape.BlockHandle(), shape.ClassName());
  }
  else
  {
    out << "\" ";
  }
  std::string dashes;
  if (!shape.Continuous() && shape.LineTypeScale() != 1.0 && DashArray(shape.LineType(), dashes, shape.LineTypeScale()))
    out << "stroke-dasharray=\"" << dashes << "\" ";
  out << "d=\"";
}

int DRAWSVG::OutputFill(DrawPolyList& fills)
{
  if (fills.empty() || outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  int result = 0;
  bool open = false;
  bool linkOpen = false;
  auto closeElement = [&]() {
    if (open)
      out << " Z \"/>" << '\n';
    if (linkOpen)
      out << "</a>" << '\n';
    open = false;
    linkOpen = false;
  };
  try
  {
    for (DrawPolyShape& fill : fills)
    {
      const std::vector<DrawPoint>& p = fill.points;
      if (p.size() < 2)
        continue;
      // Slivers left over from hatch boundaries are not worth an element.
      if (p.size() == 3 && TriangleArea(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y) < 0.01)
        continue;
      if (p.size() == 4 && TriangleArea(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y) < 0.01 &&
          TriangleArea(p[0].x, p[0].y, p[2].x, p[2].y, p[3].x, p[3].y) < 0.01)
        continue;

      // A further loop of a hatch joins the element of its outer loop, so that
      // the even-odd rule leaves it open as a hole (also inside a link).
      if (!open || fill.hatchLoop != 2)
      {
        closeElement();
        if (!fill.Hyperlink().empty() && !IsScriptLink(fill.Hyperlink()))
        {
          out << "<a href = \"" << SvgXmlText(fill.Hyperlink()) << "\" stroke=\"none\" fill=\"" << colorText << "\" >"
              << '\n';
          linkOpen = true;
        }
        out << "<path id=\"" << NextElementId() << "\" ";
        if (handlesOn)
        {
          if (modelSpaceActive)
            out << "class=\"lmjs_handles ";
          else
            out << "class=\"sLO_" << fill.Viewport() << " lmjs_handles ";
          out << SvgXmlText(fill.ClassName()) << "\" lmjs:handle='" << SvgXmlText(fill.Handle()) << "' ";
          if (!fill.BlockHandle().empty())
            out << "lmjs:bhandle='" << SvgXmlText(fill.BlockHandle()) << "' ";
          WriteCsvRow(elementCounter, fill.Handle(), fill.BlockHandle(), fill.ClassName());
        }
        else if (!modelSpaceActive)
        {
          out << "class=\"sLO_" << fill.Viewport() << "\" ";
        }
        out << "d=\"";
        open = true;
      }
      WriteMove(p[0].x, p[0].y);
      minSegment = 0.01;
      for (size_t i = 1; i < p.size(); ++i)
        WriteSegment(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
      result = 1;
    }
    closeElement();
  }
  catch (...)
  {
    logMessage("Error in OutputFill");
  }
  return result;
}

int DRAWSVG::OutputLines(DrawLineList& lines)
{
  if (lines.empty() || outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  bool open = false;
  double previousLineweight = -1.0;
  int openViewport = 0;
  DrawLineTypeName openLineType; // compared by number
  double openScale = 1.0;
  DrawPoint lastEnd(0.0, 0.0);
  // The solid heads met in this bucket by what picks them: the lines of a
  // bucket take a few weights in turn, and looking up the width and then the
  // head cost as much as writing the line. A head made since (which may have
  // taken the place of an older one) makes the list start afresh.
  struct SolidHeadChoice
  {
    int viewport;
    bool strokeText;
    double lineweight;
    const std::string* head;
  };
  constexpr size_t kSolidHeadChoices = 8;
  SolidHeadChoice choices[kSolidHeadChoices];
  size_t choiceCount = 0;
  std::uint64_t choicesMade = strokeHeadsMade;
  const std::string& prefix = IdPrefixText();
  const SvgPathFrame frame{OriginX(), OriginY(), precision};
  SvgNumberText pathNumbers; // the ids of this bucket's elements, one after another
  for (DrawLineShape& line : lines)
  {
    if (continuousLines)
      ApplyContinuousSwitch(line);
    const DrawStroke& stroke = line.Stroke();
    // The records are in canvas units after fitting; the coordinate factor was
    // applied when they were collected and is not applied a second time.
    const double x1 = line.start.x, y1 = line.start.y;
    const double x2 = line.end.x, y2 = line.end.y;
    const double tol = minSegment;
    if (blockBoxOn)
    {
      blockBox.AddPoint(x1, y1);
      blockBox.AddPoint(x2, y2);
    }
    if (std::fabs(x2 - x1) > tol || std::fabs(y2 - y1) > tol)
    {
      // A different line-type scale changes the dash array, which belongs to
      // the element: such a line starts an element of its own.
      const bool begin = !open || stroke.lineweight != previousLineweight || stroke.lineType != openLineType ||
                         stroke.viewport != openViewport || stroke.lineTypeScale != openScale || handlesOn;
      const bool far = begin || std::fabs(x1 - lastEnd.x) > tol || std::fabs(y1 - lastEnd.y) > tol;
      const std::string* head = nullptr;
      if (begin)
      {
        openViewport = stroke.viewport;
        openLineType = stroke.lineType;
        openScale = stroke.lineTypeScale;
        if (!stroke.continuous || handlesOn)
        {
          // Line types, dash arrays and handles: the general way.
          if (open)
            out << "\" />" << '\n';
          WriteStrokeHeadWithClasses(line, true, StrokeWidthFor(line, false));
          open = true;
        }
        else
        {
          if (choicesMade != strokeHeadsMade)
          {
            choiceCount = 0;
            choicesMade = strokeHeadsMade;
          }
          for (size_t c = 0; c < choiceCount; ++c)
          {
            const SolidHeadChoice& choice = choices[c];
            if (choice.viewport == stroke.viewport && choice.strokeText == line.StrokeText() &&
                SameBits(choice.lineweight, stroke.lineweight))
            {
              head = choice.head;
              break;
            }
          }
          if (head == nullptr)
          {
            // A solid stroke's width is that of its weight alone (StrokeWidthFor).
            const double width = LineWidthFromLineweight(stroke.viewport, false, stroke.lineweight);
            head = &SolidStrokeHead(
              StrokeHeadKey{modelSpaceActive, line.StrokeText(), stroke.viewport, stroke.lineweight, width});
            if (choicesMade != strokeHeadsMade)
            {
              choiceCount = 0;
              choicesMade = strokeHeadsMade;
            }
            if (choiceCount < kSolidHeadChoices)
              choices[choiceCount++] = SolidHeadChoice{stroke.viewport, line.StrokeText(), stroke.lineweight, head};
          }
        }
      }
      const size_t room =
        2 * kPieceRoom + (head != nullptr ? SvgPathStartRoom(prefix, *head) : 0);
      if (room <= OutputWriter::kLargestClaim)
      {
        // The whole element, or the rest of it, written with one look at the room left.
        char* o = writer.Claim(room);
        if (head != nullptr) {
          o = PutSvgPathStart(o, open, prefix, pathNumbers, ++elementCounter, *head);
          open = true;
        }
        if (far)
          o = PutSvgMove(o, frame, x1, y1);
        o = PutSvgSegment(o, frame, minSegment, x1, y1, x2, y2, false, true);
        writer.Commit(o);
      }
      else
      {
        if (head != nullptr)
        {
          if (open)
            out << "\" />" << '\n';
          out << "<path id=\"lm_" << prefix << ++elementCounter << *head;
          open = true;
        }
        if (far)
          WriteMove(x1, y1);
        WriteSegment(x1, y1, x2, y2);
      }
      lastEnd = DrawPoint(x2, y2);
    }
    previousLineweight = stroke.lineweight;
  }
  if (open)
    out << "\" />" << '\n';
  return 0;
}

int DRAWSVG::OutputArcs(DrawArcList& arcs)
{
  if (arcs.empty() || outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  double previousLineweight = -1.0;
  int openViewport = 0;
  DrawLineTypeName openLineType; // compared by number
  double openScale = 1.0;
  // By iterator: a record list is reached by number only by walking its segments.
  size_t i = 0;
  for (auto it = arcs.begin(); it != arcs.end(); ++it, ++i)
  {
    DrawArcShape& arc = *it;
    ApplyContinuousSwitch(arc);
    if (i == 0 || arc.Lineweight() != previousLineweight || arc.Viewport() != openViewport ||
        arc.LineType() != openLineType || arc.LineTypeScale() != openScale || handlesOn)
    {
      if (i > 0)
        out << "\" />";
      WriteStrokeHead(arc, false, StrokeWidthFor(arc, arc.Weighted()));
      openViewport = arc.Viewport();
      openLineType = arc.LineType();
      openScale = arc.LineTypeScale();
    }
    double sx, sy, ex, ey;
    pointOnCircle(arc.centre.x, arc.centre.y, arc.radius, arc.startAngle, sx, sy);
    pointOnCircle(arc.centre.x, arc.centre.y, arc.radius, arc.endAngle, ex, ey);
    const int largeArc = arc.endAngle - arc.startAngle > 180.0 ? 1 : 0;
    out << "M" << p2x(sx - OriginX());
    out << "," << p2y(OriginY() - sy);
    out << "A " << arc.radius << " " << arc.radius << " 0 " << largeArc << " 0 " << p2x(ex - OriginX());
    out << " " << p2y(OriginY() - ey);
    previousLineweight = arc.Lineweight();
  }
  out << "\" />" << '\n';
  return 0;
}

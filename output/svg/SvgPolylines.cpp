// Polylines of one colour bucket: ordinary polylines merged into as few path
// elements as their attributes allow, linked polylines (links to pictures show
// the picture on hover), viewport outlines, and the node and room outlines the
// viewer makes clickable.
#include <cmath>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "SvgSafeText.h"

namespace
{
// A path element holds at most this many points before a new one begins.
const size_t kMaxPointsPerElement = 999;

// The dot is part of the compared text, and only these three extensions count: a link ending in
// .jpeg is written as an ordinary link.
bool IsPictureLink(const std::string& link)
{
  const std::string extension = getLowerExtension(link);
  return extension == ".jpg" || extension == ".png" || extension == ".gif";
}
} // namespace

// Each polyline either joins the open path element as a further subpath or, when an attribute kept
// on the element differs, closes it and begins a new one. A nonzero nodeMode also splits by handle
// and adds the handle attributes. Returns 1 once the data of at least one polyline is written,
// otherwise 0.
int DRAWSVG::OutputPath(DrawPolyList& polylines, int nodeMode)
{
  if (polylines.empty() || outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  bool open = false;
  // Negative weights are skipped below, so no polyline that gets through can match this start
  // value.
  double lastLineweight = -1.0;
  int lastViewport = -1;
  DrawLineTypeName lastLineType; // compared by number
  double lastScale = 1.0;
  std::string lastHandle;
  int lastHatchLoop = 0;
  bool lastWasNode = false;
  bool lastContinuous = false;
  bool hyperimage = false;
  int result = 0;
  if (handlesOn)
    nodeMode = 1;
  const double x0 = OriginX();
  const double y0 = OriginY();
  // Does nothing when no element is open, so it can be called before every start and again at the
  // end.
  auto closeElement = [&]() {
    if (open)
      out << "\" />" << '\n';
    open = false;
  };

  try
  {
    // By iterator: a record list is reached by number only by walking its segments.
    size_t index = 0;
    for (auto it = polylines.begin(); it != polylines.end(); ++it, ++index)
    {
      DrawPolyShape& poly = *it;
      const std::vector<DrawPoint>& points = poly.points;
      if (points.size() < 2 || poly.Lineweight() < 0.0)
        continue;
      // A script link is not written as a link: the outline stays, inert.
      const std::string link = IsScriptLink(poly.Hyperlink()) ? std::string() : poly.Hyperlink().str();
      if (!link.empty())
      {
        // The link has to enclose a whole path element, so the one still open ends before the
        // anchor begins.
        closeElement();
        const std::string href = SvgXmlText(link);
        if (IsPictureLink(link))
        {
          hyperimage = true;
          out << "<a href=\"" << href << "\" target=\"_self\" class=\"hyperimage\">" << '\n';
          DrawBox box;
          poly.ComputeBox(box);
          // SVG y grows downwards, so y0 - maxY is the top of the outline and y0 - minY its
          // bottom. With y0 = 1000 and a box from 100 to 150, the picture starts at 650 and ends
          // at 850, right above the outline; with minY = 300 it starts at 700, right below it.
          const double y = box.minY < 200.0 ? y0 - box.maxY - 200.0 : y0 - box.minY;
          out << "<image xlink:href=\"" << href << "\" width=\"200\" height=\"200\" x=\"" << box.maxX - x0
              << "\" y=\"" << y << "\" />" << '\n';
        }
        else
        {
          hyperimage = false;
          out << "<a href=\"" << href << "\" target=\"_blank\">" << '\n';
        }
      }
      if (poly.room)
        nodeMode = 1;
      // Has to come before the line type is compared or read, because it may replace it.
      ApplyContinuousSwitch(poly);

      const bool viewportOutline = equalsIgnoreCase(poly.ClassName(), "AcDbViewport") && !modelSpaceActive;
      if (viewportOutline)
      {
        closeElement();
        out << "<path id=\"" << NextElementId() << "\" class=\"sLO_" << poly.Viewport() << " AcDbViewport nZW\" d=\"";
        open = true;
      }
      else
      {
        // Weight, viewport, line type and scale belong to the element, so only polylines that
        // agree in them can share one. hatchLoop 1 starts an element, and a following loop with
        // another nonzero value may join it. The point limit looks at this polyline's own count.
        const bool begin = (nodeMode != 0 && !equalsIgnoreCase(poly.Handle(), lastHandle)) || poly.room ||
                           poly.Lineweight() != lastLineweight || poly.Viewport() != lastViewport ||
                           poly.LineType() != lastLineType || poly.LineTypeScale() != lastScale ||
                           poly.Continuous() != lastContinuous || index == 0 || !poly.label.empty() ||
                           lastWasNode || poly.area > 0.0 || poly.hatchLoop == 1 ||
                           (poly.hatchLoop == 0 && lastHatchLoop != 0) || points.size() > kMaxPointsPerElement ||
                           !link.empty() || !open;
        if (begin)
        {
          // The last... values describe the open element. They change only here and further down
          // this branch, since a polyline that joins leaves the element's attributes as they are.
          lastViewport = poly.Viewport();
          lastHandle = poly.Handle();
          lastWasNode = false;
          closeElement();
          open = true;
          out << "<path id=\"" << NextElementId() << "\" ";
          const std::string lineTypeClass =
            (!poly.Continuous() && poly.LineTypeScale() == 1.0) ? LineTypeClassName(poly.LineType()) : std::string();
          const std::string widthClass = poly.Lineweight() != 0.0
                                           ? "nZW " + LineWidthClassName(StrokeWidthFor(poly, poly.Weighted()))
                                           : std::string("ZW");
          std::string dashes;
          // The line type shows either as a class, at scale 1.0 exactly, or as a dash array at any
          // other scale, never as both.
          const bool dashed = !poly.Continuous() && poly.LineTypeScale() != 1.0 &&
                              DashArray(poly.LineType(), dashes, poly.LineTypeScale());
          const std::string handle = SvgXmlText(poly.Handle());
          if (poly.label.empty())
          {
            out << "class=\"";
            if (!modelSpaceActive)
              out << "sLO_" << poly.Viewport() << " ";
            if (!link.empty())
              out << "hyperlink";
            if (poly.room)
              out << " sHB";
            out << " " << widthClass;
            if (!lineTypeClass.empty())
              out << " " << lineTypeClass;
            // Tells whether the attribute value written last still needs its closing quote: that
            // of class, or of lmjs:handle in node mode. The block handle branch closes it itself
            // and clears the flag.
            bool valueOpen = true;
            if (nodeMode != 0)
            {
              out << " ";
              if (!link.empty())
                out << "hyperlink ";
              if (!handlesOn)
                out << "lmjs_nodes ";
              out << "lmjs_handles " << SvgXmlText(poly.ClassName()) << "\"";
              if (!handlesOn)
                out << " lmjs:node='NODE_" << IdPrefixText() << ++svgNodeCounter << "' "
                    << " lmjs:roomName=\"" << handle << "\" lmjs:roomId=\"" << handle << "\"";
              out << " lmjs:handle=\"" << handle;
              if (!poly.BlockHandle().empty())
              {
                out << "\" " << "lmjs:bhandle='" << SvgXmlText(poly.BlockHandle()) << "' ";
                valueOpen = false;
              }
              WriteCsvRow(elementCounter, poly.Handle(), poly.BlockHandle(), poly.ClassName());
            }
            if (valueOpen)
              out << "\" ";
            if (dashed)
              out << "stroke-dasharray=\"" << dashes << "\" ";
          }
          else
          {
            out << "class=\"";
            if (!modelSpaceActive)
              out << "sLO_" << poly.Viewport() << " ";
            if (!link.empty() && !hyperimage)
              out << "hyperlink ";
            const bool scaled = poly.LineTypeScale() != 1.0;
            // Classes for line type and width are written only for a zero weight or for a broken
            // line type at scale 1.0. A continuous outline of weight 0.25 gets neither.
            if (!((poly.Continuous() || scaled) && poly.Lineweight() != 0.0))
            {
              if (!lineTypeClass.empty())
                out << " " << lineTypeClass << " ";
              out << (poly.Lineweight() != 0.0 ? widthClass : std::string(" ZW"));
            }
            out << " lmjs_nodes\" ";
            std::string roomId, roomText;
            RoomIdAndName(poly.label, roomId, roomText);
            out << "lmjs:node='NODE_" << IdPrefixText() << ++svgNodeCounter << "' lmjs:roomName='"
                << SvgXmlText(roomText) << "' lmjs:roomId='" << SvgXmlText(roomId) << "' ";
            // A transparent fill still takes the pointer, unlike none, so the whole inside of the
            // outline reacts and not just its stroke.
            out << "fill=\"transparent\" ";
            if (dashed)
              out << "stroke-dasharray=\"" << dashes << "\" ";
            // Makes the next polyline begin its own element, so that it does not become part of
            // this node.
            lastWasNode = true;
          }
          if (exportAreas && (!poly.label.empty() || (nodeMode != 0 && poly.area > 0.0)))
          {
            // Ten digits for the area alone, in the document's notation.
            const double area = std::isfinite(poly.area) ? poly.area : 0.0;
            out << "lmjs:area=\"";
            if (writer.numbersFixed)
              out << FixedNumber{area, 10};
            else
              out << GeneralNumber{area, 10};
            out << "\" ";
          }
          lastLineType = poly.LineType();
          lastScale = poly.LineTypeScale();
          lastContinuous = poly.Continuous();
          lastLineweight = poly.Lineweight();
          out << "d=\"";
        }
      }

      // Path data; runs of equal steps become one segment.
      lastHatchLoop = poly.hatchLoop;
      // Every polyline starts with its own move, which keeps joined ones from being connected by a
      // line.
      WriteMove(points[0].x, points[0].y);
      if (blockBoxOn)
        blockBox.AddPoint(points[0].x, points[0].y);
      DrawPoint last = points[0];
      const size_t n = points.size();
      size_t j = 1;
      while (j < n)
      {
        size_t g = j;
        if (blockBoxOn)
          blockBox.AddPoint(points[g].x, points[g].y);
        const double stepX = points[g].x - last.x;
        const double stepY = points[g].y - last.y;
        // Steps are compared with the first one of the run, not with their neighbour, so slow
        // bends cannot creep in. The last point is never taken into a run: x = 0, 1, 2, 3, 4 gives
        // one segment from 0 to 3 and another from 3 to 4.
        while (g + 1 < n - 1 && std::fabs(points[g + 1].x - points[g].x - stepX) <= 0.01 &&
               std::fabs(points[g + 1].y - points[g].y - stepY) <= 0.01)
          ++g;
        const double dx = points[g].x - last.x;
        const double dy = points[g].y - last.y;
        // A step that is too short leaves last where it was, so short steps add up. With
        // minSegment 0.5 and x = 0, 0.3, 0.7, the point at 0.3 is dropped and one segment runs
        // from 0 to 0.7.
        if (std::fabs(dx) > minSegment || std::fabs(dy) > minSegment)
        {
          WriteSegment(last.x, last.y, points[g].x, points[g].y, true);
          last = points[g];
        }
        j = g + 1;
      }
      result = 1;

      if (viewportOutline)
      {
        // The outline's element ends at once; the next ordinary polyline then finds none open and
        // begins its own.
        closeElement();
        if (!link.empty())
          out << "</a>" << '\n';
      }
      else if (!link.empty())
      {
        closeElement();
        out << "</a>" << '\n';
      }
    }
    closeElement();
  }
  catch (...)
  {
    // An exception ends this bucket but does not reach the caller; result stays 1 if a polyline
    // was finished before it.
    logMessage("Error in OutputPath");
  }
  return result;
}

// Sheet sizes, the walk's drawing extents, and the housekeeping the walk
// asks of the device after each view.
#include <cmath>
#include <iostream>

#include "TRANS_BASE2.h"

int TRANS_BASE2::SheetOfStandard(int code, int standard)
{
  if (standard != 1)
    return code;
  // ANSI A..E (1..5) and architectural A..E (12..16) by rank onto A4..A0.
  if (code >= 1 && code <= 5)
    return 11 - code;
  if (code >= 12 && code <= 16)
    return 22 - code;
  return code;
}

void TRANS_BASE2::FixPaperSize(double& width, double& height) const
{
  if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
    return;
  // The sheet of the size code, turned as the drawing asks; without one the
  // requested size stays.
  double sheetW = width, sheetH = height;
  if (!GetPaperSize(sheetW, sheetH))
    return;
  // A PDF page is the sheet itself, in points.
  if (GetFormatCode() == 1007)
  {
    width = sheetW;
    height = sheetH;
    return;
  }
  // The points standard gives every device the sheet in points.
  if (paperMode == 2)
  {
    PaperSizeFromCode(SheetOfStandard(paperSizeCode, paperMode), 1007, sheetW > sheetH ? 1 : 0, width, height);
    return;
  }
  // On a canvas of pixels the sheet's inches or millimetres would be a few
  // pixels wide: the longer requested side keeps its length and the other
  // takes the sheet's proportion, so the resolution asked for is kept.
  const double longest = width > height ? width : height;
  if (sheetW >= sheetH)
  {
    width = longest;
    height = longest * sheetH / sheetW;
  }
  else
  {
    height = longest;
    width = longest * sheetW / sheetH;
  }
}

void TRANS_BASE2::SetDrawingExtents(double minX, double minY, double maxX, double maxY)
{
  drawingExtents[0] = minX;
  drawingExtents[1] = minY;
  drawingExtents[2] = maxX;
  drawingExtents[3] = maxY;
  drawingExtentsSet = true;
}

bool TRANS_BASE2::GetDrawingExtents(double& minX, double& minY, double& maxX, double& maxY) const
{
  if (!drawingExtentsSet)
    return false;
  minX = drawingExtents[0];
  minY = drawingExtents[1];
  maxX = drawingExtents[2];
  maxY = drawingExtents[3];
  return true;
}

namespace
{
int checkPoints(DrawLayerList& layers, bool keep, bool list)
{
  int count = 0;
  for (DrawLayer& layer : layers)
    for (DrawPath& path : layer.paths)
    {
      count += static_cast<int>(path.points.size());
      if (list)
        for (const DrawPoint& p : path.points)
          std::cout << "Point: " << p.x << ", " << p.y << std::endl;
      if (!keep)
        std::vector<DrawPoint>().swap(path.points);
    }
  return count;
}

template <class T> void shrink(std::vector<T>& v)
{
  if (v.capacity() != v.size())
    v.shrink_to_fit();
}

template <class T> void shrink(DrawSegmentList<T>& records) { records.shrink_to_fit(); }

void shrinkLayers(DrawLayerList& layers)
{
  for (DrawLayer& layer : layers)
    for (DrawPath& path : layer.paths)
    {
      shrink(path.polylines);
      for (DrawPolyShape& poly : path.polylines)
        shrink(poly.points);
      shrink(path.fills);
      for (DrawPolyShape& poly : path.fills)
        shrink(poly.points);
      shrink(path.lines);
      shrink(path.arcs);
      shrink(path.points);
      shrink(path.ellipses);
      shrink(path.images);
    }
}
} // namespace

int TRANS_BASE2::CheckExistingPoints(const OdString& viewName, double, double, bool keep, bool list)
{
  PlaceQueuedLines();
  DrawView* view = currentView;
  if (!viewName.isEmpty())
  {
    view = nullptr;
    for (DrawView& v : views)
      if (v.name == viewName)
        view = &v;
  }
  if (view == nullptr || view->fitted)
    return 0;
  int count = checkPoints(view->layers, keep, list);
  for (DrawGroup& group : view->groups)
    count += checkPoints(group.layers, keep, list);
  return count;
}

void TRANS_BASE2::CollectGarbage()
{
  PlaceQueuedLines();
  for (DrawView& view : views)
  {
    if (!view.fitted)
      continue;
    shrinkLayers(view.layers);
    for (DrawGroup& group : view.groups)
      shrinkLayers(group.layers);
  }
}

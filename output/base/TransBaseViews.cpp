// Views: definition, frame, saving the extents, the drawing reset, fitting the
// collected records into the canvas, and the coordinate text of the writers.
#include <cmath>
#include <iostream>

#include "CommonRoutines.h"
#include "DeviceShared.h"
#include "OutputText.h"
#include "TRANS_BASE2.h"

namespace {

void ClearPathPointers(TRANS_BASE2& d)
{
  d.currentPolylines = nullptr;
  d.currentLines = nullptr;
  d.currentArcs = nullptr;
  d.currentPoints = nullptr;
  d.currentFills = nullptr;
  d.currentEllipses = nullptr;
  d.currentFonts = nullptr;
  d.currentImages = nullptr;
  d.currentFont = nullptr;
}

// The layers go with everything they hold in one pass: a pass that emptied
// every bucket first read each of a drawing's hundred thousand layers twice.
void ClearLayers(DrawLayerList& layers)
{
  // Front to back, so that the records of the layers ahead are fetched while
  // those of the one being dropped are given back.
  VisitLayersAhead(layers.begin(), layers.end(), 8, [&](DrawLayer&) {
    layers.pop_front();
    return true;
  });
}

std::ostream& PrintBox(std::ostream& out, const DrawBox& box)
{
  return out << box.minX << "/" << box.minY << "  " << box.maxX << "/" << box.maxY;
}

DrawPoint Transform(const DrawPoint& p, double s, double ox, double oy)
{
  return DrawPoint(p.x * s + ox, p.y * s + oy);
}

} // namespace

int TRANS_BASE2::DefineView(const OdString& name, int kind)
{
  PlaceQueuedLines();
  traceOdString("DefineView", name);
  if (currentView != nullptr && currentView->name.iCompare(name) == 0)
    return 0;
  bool matched = false;
  for (DrawView& view : views) {
    if (view.name == name) {
      currentView = &view;
      currentPath = nullptr;
      matched = true;
    }
  }
  if (!matched) {
    DrawView view;
    view.layers = DrawLayerList(DrawNodeAllocator<DrawLayer>(layerNodes.get()));
    view.name = name;
    view.kind = kind;
    views.push_back(std::move(view));
    currentView = &views.back();
    currentLayer = nullptr;
    currentPath = nullptr;
    ClearPathPointers(*this);
    pathColor = -1;
    savedLayer = nullptr;
    savedPath = nullptr;
    allExtentsRestart = true;
    viewExtentsRestart = true;
    lastLayerName.empty();
  }
  return 1;
}

void TRANS_BASE2::SetViewFrame(double minX, double minY, double maxX, double maxY)
{
  // A frame with an unusable corner would spoil the fit of the whole view; the
  // view keeps the frame it had (or its drawn extents).
  if (!IsUsablePoint(minX, minY) || !IsUsablePoint(maxX, maxY))
    return;
  frameMinX = minX;
  frameMinY = minY;
  frameMaxX = maxX;
  frameMaxY = maxY;
  frameSet = true;
}

int TRANS_BASE2::SaveViewSettings(const OdString&)
{
  PlaceQueuedLines();
  if (currentView != nullptr) {
    if (frameSet)
      currentView->frame.SetCorners(frameMinX, frameMinY, frameMaxX, frameMaxY);
    currentView->frameSet = frameSet ? 1 : 0;
    // A box still waiting to start again holds geometry that was already saved, maybe
    // the previous view's: a view that drew nothing keeps its own box (empty for a new
    // view), or an empty layout would be written with another view's extents.
    if (!allExtentsRestart)
      currentView->extents = allExtents;
    if (!viewExtentsRestart)
      currentView->viewBox = viewExtents;
    allExtentsRestart = true;
    viewExtentsRestart = true;
  }
  frameSet = false;
  return 1;
}

bool TRANS_BASE2::GetCurrentViewFrame(double& minX, double& minY, double& maxX, double& maxY) const
{
  if (currentView == nullptr || currentView->frameSet == 0)
    return false;
  minX = currentView->frame.minX;
  minY = currentView->frame.minY;
  maxX = currentView->frame.maxX;
  maxY = currentView->frame.maxY;
  return true;
}

int TRANS_BASE2::ClearDrawing()
{
  PlaceQueuedLines();
  for (DrawView& view : views) {
    ClearLayers(view.layers);
    for (DrawGroup& group : view.groups)
      ClearLayers(group.layers);
    view.groups.clear();
  }
  views.clear();
  // No record is left: the texts they shared go at once, and the tag cache
  // with them.
  entityTags = DrawEntityTagCache();
  recordNames.Clear();
  currentView = nullptr;
  try {
    lastLayerName.empty();
    ClearPathPointers(*this);
    currentColor = -1;
    inGroup = false;
    currentLayer = nullptr;
    currentPath = nullptr;
    currentGroup = nullptr;
    savedLayer = nullptr;
    savedPath = nullptr;
    SetColor(7);
    layerName.empty();
    allExtentsRestart = true;
    viewExtentsRestart = true;
    recentLineCount = 0;
    pathColor = -1;
    inNode = false;
    frameSet = false;
    currentLineType = OdString(L"CONTINUOUS");
  } catch (...) {
  }
  return 0;
}

namespace {

// A box with a side of no length (one horizontal line, vertical lines only, one
// point) gets the side the canvas' proportions give it, around its centre: the
// fit then scales by the side that has a length, as it would without the
// padding, and every size written from the box stays finite and above zero.
// Without a canvas the box becomes square, and a point a box of one unit.
void PadFlatBox(DrawBox& box, double W, double H)
{
  const bool canvas = W > 0.0 && H > 0.0;
  double dx = box.Width() > 0.0 ? box.Width() : 0.0;
  double dy = box.Height() > 0.0 ? box.Height() : 0.0;
  if (dx > 0.0)
    dy = canvas ? dx * H / W : dx;
  else if (dy > 0.0)
    dx = canvas ? dy * W / H : dy;
  else {
    dx = canvas ? W : 1.0;
    dy = canvas ? H : 1.0;
  }
  if (!std::isfinite(dx) || !std::isfinite(dy))
    dx = dy = std::isfinite(dx) ? dx : (std::isfinite(dy) ? dy : 1.0);
  const double cx = (box.minX + box.maxX) / 2.0;
  const double cy = (box.minY + box.maxY) / 2.0;
  const int count = box.count;
  box.SetCorners(cx - dx / 2.0, cy - dy / 2.0, cx + dx / 2.0, cy + dy / 2.0);
  box.count = count;
}

} // namespace

bool TRANS_BASE2::GetDrawnBox(double& minX, double& minY, double& maxX, double& maxY)
{
  PlaceQueuedLines();
  // A box waiting to start again holds what an earlier view saved, not this
  // view's drawing (see SaveViewSettings).
  if (currentView == nullptr || allExtentsRestart || allExtents.IsEmpty())
    return false;
  DrawBox box = allExtents;
  if (!(box.Width() > 0.0) || !(box.Height() > 0.0))
    PadFlatBox(box, static_cast<double>(outputWidth), static_cast<double>(outputHeight));
  // The records hold the primitives' coordinates times the factor.
  const double f = coordinateFactor;
  if (!(f > 0.0) || !std::isfinite(f))
    return false;
  const double x0 = box.minX / f, y0 = box.minY / f, x1 = box.maxX / f, y1 = box.maxY / f;
  if (!IsUsablePoint(x0, y0) || !IsUsablePoint(x1, y1))
    return false;
  minX = x0;
  minY = y0;
  maxX = x1;
  maxY = y1;
  return true;
}

int TRANS_BASE2::FitAndOutputDrawing(bool firstConversion)
{
  PlaceQueuedLines();
  const double W = static_cast<double>(outputWidth);
  const double H = static_cast<double>(outputHeight);
  const bool debug = isDebugMode();
  for (DrawView& view : views) {
    traceAnsiString("View", OdAnsiString(view.name));
    // A view is fitted once: fitting it again would apply the scale twice.
    if (view.fitted)
      continue;
    if (debug) {
      std::cout << "       Extents: ";
      PrintBox(std::cout, view.extents) << std::endl;
    }
    if (view.extents.IsEmpty()) {
      // Nothing was drawn: there is nothing to place on the canvas.
      view.fitted = true;
      continue;
    }
    if (!(view.extents.Width() > 0.0) || !(view.extents.Height() > 0.0))
      PadFlatBox(view.extents, W, H);
    const double DX = view.extents.maxX - view.extents.minX;
    const double DY = view.extents.maxY - view.extents.minY;
    // An axis without extent sets no limit; a view without any extent (one
    // point) keeps its size and is only centred.
    double S;
    const double SX = DX > 0.0 ? W / DX : 0.0;
    const double SY = DY > 0.0 ? H / DY : 0.0;
    if (DX > 0.0 && DY > 0.0)
      S = SY > SX ? SX : SY;
    else if (DX > 0.0)
      S = SX;
    else if (DY > 0.0)
      S = SY;
    else
      S = 1.0;
    if (!std::isfinite(S) || S <= 0.0)
      S = 1.0;
    if (debug)
      std::cout << "Scale: " << S << std::endl;

    const double CX = (view.extents.minX + view.extents.maxX) / 2.0;
    const double CY = (view.extents.minY + view.extents.maxY) / 2.0;
    const double LLX = CX - DX * S / 2.0;
    const double LLY = CY - DY * S / 2.0;
    const double LLX2 = W / 2.0 - DX * S / 2.0;
    const double LLY2 = H / 2.0 - DY * S / 2.0;
    if (debug) {
      std::cout << "DX: " << DX << "    DY: " << DY << std::endl;
      std::cout << "SX: " << SX << "    SY: " << SY << std::endl;
      std::cout << std::endl << "Existing Frame" << std::endl;
      std::cout << "CX: " << CX << "    CY: " << CY << std::endl;
      std::cout << "LLX: " << LLX << "    LLY: " << LLY << std::endl;
      std::cout << std::endl << "Recentered Frame" << std::endl;
      std::cout << "CX: " << W / 2.0 << "    CY: " << H / 2.0 << std::endl;
      std::cout << "LLX: " << LLX2 << "    LLY: " << LLY2 << std::endl;
    }
    const double OX = LLX2 - view.extents.minX * S;
    const double OY = LLY2 - view.extents.minY * S;

    ScaleLayers(view.layers, S, OX, OY);
    for (DrawGroup& group : view.groups)
      ScaleLayers(group.layers, S, OX, OY);
    if (&view == currentView || currentView == nullptr) {
      for (ViewportBox& box : viewportBoxes) {
        const DrawPoint a = Transform(DrawPoint(box.minX, box.minY), S, OX, OY);
        const DrawPoint b = Transform(DrawPoint(box.maxX, box.maxY), S, OX, OY);
        box = ViewportBox{a.x, a.y, b.x, b.y};
      }
    }
    // Room labels live for the whole run; each fit places them from their
    // original position, so the scale of an earlier view is never applied again.
    for (DrawRoomLabel& label : roomLabels)
      label.point = Transform(label.origin, S, OX, OY);

    const DrawBox before = view.viewBox;
    view.extents.SetCorners(LLX2, LLY2, LLX2 + DX * S, LLY2 + DY * S);
    if (debug) {
      std::cout << "       Extents: ";
      PrintBox(std::cout, view.extents) << std::endl;
      std::cout << "       ViewBox: ";
      PrintBox(std::cout, before) << std::endl;
    }
    view.viewBox = view.extents;
    if (debug) {
      std::cout << "       ViewBox: ";
      PrintBox(std::cout, view.viewBox) << std::endl;
    }
    viewExtents = view.viewBox;
    view.fitted = true;
  }
  return OutputDrawing(firstConversion);
}

void TRANS_BASE2::ScaleLayers(DrawLayerList& layers, double s, double ox, double oy)
{
  PlaceQueuedLines();
  // Most layers of a drawing of many hold a few records: the records of the
  // layers well ahead are asked for while these are scaled.
  VisitLayersAhead(layers.begin(), layers.end(), 8, [&](DrawLayer& layer) {
    for (DrawPath& path : layer.paths) {
      if (!path.polylines.empty()) {
        try { ScalePolylines(path.polylines, s, ox, oy); } catch (...) { logMessage("Error Scaling Polylines"); }
      }
      if (!path.lines.empty()) {
        try { ScaleLines(path.lines, s, ox, oy); } catch (...) { logMessage("Error Scaling Lines"); }
      }
      if (!path.images.empty()) {
        try { ScaleImages(path.images, s, ox, oy); } catch (...) { logMessage("Error Scaling Images"); }
      }
      if (!path.fills.empty()) {
        try { ScalePolylines(path.fills, s, ox, oy); } catch (...) { logMessage("Error Scaling Fills"); }
      }
      if (!path.fonts.empty()) {
        try { ScaleTexts(path.fonts, s, ox, oy); } catch (...) { logMessage("Error Scaling Fonts/Text"); }
      }
      if (!path.points.empty()) {
        try { ScalePoints(path.points, s, ox, oy); } catch (...) { logMessage("Error Scaling Points"); }
      }
      if (!path.arcs.empty()) {
        try { ScaleArcs(path.arcs, s, ox, oy); } catch (...) { logMessage("Error Scaling Arcs"); }
      }
      if (!path.ellipses.empty()) {
        try { ScaleEllipses(path.ellipses, s, ox, oy); } catch (...) { logMessage("Error Scaling Ellipses"); }
      }
    }
    return true;
  });
}

bool TRANS_BASE2::ScalePolylines(DrawPolyList& list, double s, double ox, double oy)
{
  bool changed = false;
  for (DrawPolyShape& poly : list) {
    for (DrawPoint& p : poly.points) {
      p = Transform(p, s, ox, oy);
      changed = true;
    }
  }
  return changed;
}

bool TRANS_BASE2::ScaleLines(DrawLineList& list, double s, double ox, double oy)
{
  for (DrawLineShape& line : list) {
    line.start = Transform(line.start, s, ox, oy);
    line.end = Transform(line.end, s, ox, oy);
  }
  return !list.empty();
}

bool TRANS_BASE2::ScaleImages(std::vector<DrawImage>& list, double s, double ox, double oy)
{
  for (DrawImage& image : list) {
    image.corner1 = Transform(image.corner1, s, ox, oy);
    image.corner2 = Transform(image.corner2, s, ox, oy);
    image.scale *= s;
    if (image.clip.size() >= 2) {
      for (DrawPoint& p : image.clip)
        p = Transform(p, s, ox, oy);
    }
  }
  return !list.empty();
}

bool TRANS_BASE2::ScaleTexts(std::list<DrawFont>& list, double s, double ox, double oy)
{
  bool changed = false;
  for (DrawFont& font : list) {
    if (font.texts.empty())
      continue;
    font.size *= s;
    for (DrawText& text : font.texts)
      text.position = Transform(text.position, s, ox, oy);
    changed = true;
  }
  return changed;
}

bool TRANS_BASE2::ScalePoints(std::vector<DrawPoint>& list, double s, double ox, double oy)
{
  for (DrawPoint& p : list)
    p = Transform(p, s, ox, oy);
  return !list.empty();
}

bool TRANS_BASE2::ScaleArcs(DrawArcList& list, double s, double ox, double oy)
{
  for (DrawArcShape& arc : list) {
    arc.centre = Transform(arc.centre, s, ox, oy);
    arc.radius *= s;
  }
  return !list.empty();
}

bool TRANS_BASE2::ScaleEllipses(std::vector<DrawEllipseShape>& list, double s, double ox, double oy)
{
  for (DrawEllipseShape& e : list) {
    e.centre = Transform(e.centre, s, ox, oy);
    e.majorRadius *= s;
    if (e.kind == kShapeEllipse)
      e.minorRadius *= s;
  }
  return !list.empty();
}

const std::string& TRANS_BASE2::p2x(double v)
{
  try {
    char text[kNumberTextCapacity];
    p2xText.assign(text, WriteTrimmedFixed(text, v, precision));
  } catch (...) {
    logMessage("Error in p2x");
  }
  return p2xText;
}

const std::string& TRANS_BASE2::p2y(double v)
{
  try {
    char text[kNumberTextCapacity];
    p2yText.assign(text, WriteTrimmedFixed(text, v, precision));
  } catch (...) {
    logMessage("Error in p2y");
  }
  return p2yText;
}

// The geometry primitives: filtered by the device's tolerance, turned into
// records of the current layer-and-colour bucket, with their points added to
// the extents. Nothing is written here; no failure reaches the bridge.
#include "DegreeFactor.h"
#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include "CommonRoutines.h"
#include "DeviceShared.h"
#include "OdError.h"
#include "TRANS_BASE2.h"

namespace {

// The degree factors as the viewer's files have always been computed (not pi/180
// to full precision), so coordinates stay identical to earlier conversions.
const double kRadiansToDegrees = 57.29578;
// 64 steps over the full turn for an ellipse drawn as a polyline.
const double kEllipseStep = 0.098174765625;
const double kFullTurn = 6.283185;
const double kQuarterTurn = 1.570796;
// Successive polyline points closer than this are merged (drawing units).
const double kPolylinePointTolerance = 0.0001;

} // namespace

int TRANS_BASE2::SetPathAttributesSlow(bool)
{
  try {
    SyncColor();
    SetAttributes();
  } catch (...) {
    logMessage("Error in SetPathAttributes");
  }
  return 0;
}

namespace {

// Pen widths are looked up by the weight as a whole number; a weight beyond a
// million has no meaning and would not convert.
const double kLargestLineweight = 1e6;

void FillHead(DrawShape& shape, TRANS_BASE2& device, const OdString& lineType, double lineTypeScale,
              bool continuous, bool weighted, double lineweight)
{
  if (!std::isfinite(lineweight))
    lineweight = 0.0;
  lineweight = std::max(-kLargestLineweight, std::min(kLargestLineweight, lineweight));
  if (!IsUsableNumber(lineTypeScale))
    lineTypeScale = 1.0;
  std::size_t* lineClass = nullptr;
  shape.stroke = device.recentStrokes.Number(lineType, continuous, lineTypeScale, weighted, device.currentViewport,
                                              lineweight, &lineClass);
  *lineClass = RegisterLineClass(weighted, device.currentViewport, lineweight, *lineClass);
  shape.strokeText = strokeTextActive;
  shape.handle.Assign(device.recordNames, device.entityHandle);
  shape.tag = device.entityTags.Of(device.recordNames, device.blockHandleName.Of(device.blockHandle),
                                   device.entityClassName.Of(device.entityClass));
  shape.written = false;
}

} // namespace

int TRANS_BASE2::DrawLine(const DrawPoint& start, const DrawPoint& end, const OdString& lineType,
                          double lineTypeScale, bool continuous, int weighted, double lineweight)
{
  if (!IsUsablePoint(start.x, start.y) || !IsUsablePoint(end.x, end.y))
    return 0;
  if (!IsDifferent(start.x, end.x) && !IsDifferent(start.y, end.y))
    return 0;
  const double dx = (end.x - start.x) * coordinateFactor;
  const double dy = (end.y - start.y) * coordinateFactor;
  if (!IsSignificant(std::fabs(dx)) && !IsSignificant(std::fabs(dy)))
    return 0;

  // A line drawn again in the same direction within the last five is a repeat
  // (overlapping entities, hatch borders drawn twice).
  for (int i = 0; i < recentLineCount; ++i) {
    const DrawLineShape& r = recentLines[i];
    if (std::fabs(start.x - r.start.x) < minSegment && std::fabs(start.y - r.start.y) < minSegment &&
        std::fabs(end.x - r.end.x) < minSegment && std::fabs(end.y - r.end.y) < minSegment)
      return 0;
  }
  // The five are a ring: the order among them never matters, so the newest
  // line takes the place of the oldest instead of every line moving up.
  int slot;
  if (recentLineCount < 5) {
    slot = recentLineCount++;
    recentLineOldest = recentLineCount % 5;
  } else {
    slot = recentLineOldest;
    recentLineOldest = (recentLineOldest + 1) % 5;
  }
  // Only the end points of the ring are ever compared.
  recentLines[slot].start = start;
  recentLines[slot].end = end;

  UpdateExtents(true, start.x, start.y);
  UpdateExtents(true, end.x, end.y);

  try {
    if (QueuesLine()) {
      // What placing the line would leave behind of the current state
      // (SetAttributes): the colour synchronised, an unnamed layer named "0".
      if (layerName.isEmpty())
        layerName = OdString(L"0");
      currentColor = selectedColor;
      QueuedLine& queued = queuedLines[queuedLineCount];
      queued.line = DrawLineShape(start, end);
      try {
        FillHead(queued.line, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
      } catch (...) {
        // As a line half made: its bucket chosen, the line dropped.
        PlaceQueuedLines();
        SetPathAttributes(false);
        throw;
      }
      queued.layer = layerName;
      queued.layerHandle = layerHandle;
      queued.hash = DrawLayerIndex::HashOf(layerName);
      queued.color = selectedColor;
      if (++queuedLineCount == kQueuedLines)
        PlaceQueuedLinesNow();
      return 0;
    }
    SetPathAttributes(false);
    if (currentLines == nullptr)
      return 0;
    // Made in its place: a record moved into the bucket costs as much again.
    DrawLineShape& line = currentLines->emplace_back(start, end);
    try {
      FillHead(line, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
    } catch (...) {
      currentLines->pop_back(); // a line half made is no line
      throw;
    }
  } catch (...) {
    std::cout << "Problem in DrawLine" << std::endl;
  }
  return 0;
}

namespace {

// Reads the cache lines of a layer that placing a line in it reads: its name
// and index key, its first bucket and, at its far end, the index of its
// buckets. What was read comes back, to be used so that the reads stay.
std::uintptr_t ReadLayerHead(const DrawLayer& layer) noexcept
{
  const auto byteAt = [](const void* place, size_t offset) {
    return static_cast<std::uintptr_t>(static_cast<const unsigned char*>(place)[offset]);
  };
  std::uintptr_t read =
    byteAt(&layer, 0) + byteAt(&layer.indexLink, sizeof(layer.indexLink) - 1) + byteAt(&layer.pathIndex, 0);
  if (!layer.paths.empty())
    read += layer.paths.front().lines.size() + static_cast<std::uintptr_t>(layer.paths.front().color);
  return read;
}

} // namespace

bool TRANS_BASE2::QueuesLine() const
{
  // A view or group of few layers first, as most are: a line is then placed
  // at once at the cost of this one look (inline in DrawLine). A line without
  // a view goes nowhere, a line of a node layer to the node, and an unset
  // colour becomes colour 7 only when the bucket changes: those are placed at
  // once too, as is a line of the bucket of the line before.
  if (currentView == nullptr)
    return false;
  const bool grouped = inGroup && currentGroup != nullptr;
  if ((grouped ? currentGroup->layers : currentView->layers).size() < kQueueFromLayers)
    return false;
  return QueuesLineInLargeList();
}

bool TRANS_BASE2::QueuesLineInLargeList() const
{
  if (selectedColor == -1)
    return false;
  if (layerName.getLength() >= 5 && std::char_traits<OdChar>::compare(layerName.c_str(), L"NODE_", 5) == 0)
    return false;
  if (queuedLineCount != 0)
    return true; // behind the queued ones, whatever its bucket
  return !(pathColor == selectedColor && (currentPath != nullptr || inNode) && !layerName.isEmpty() &&
           (layerName.c_str() == lastLayerName.c_str() || layerName == lastLayerName));
}

void TRANS_BASE2::PlaceQueuedLinesNow()
{
  const int count = queuedLineCount;
  queuedLineCount = 0; // what follows places lines at once
  const bool grouped = inGroup && currentGroup != nullptr;
  if (currentView != nullptr) {
    DrawLayerIndex& index = grouped ? currentGroup->layerIndex : currentView->layerIndex;
    DrawLayerList& layers = grouped ? currentGroup->layers : currentView->layers;
    // Each step reads, for every queued line, what the step before found, so
    // that the waits of the lines overlap instead of following one another.
    const DrawLayer* candidates[kQueuedLines];
    for (int i = 0; i < count; ++i)
      candidates[i] = index.Candidate(queuedLines[i].hash);
    std::uintptr_t read = 0;
    for (int i = 0; i < count; ++i)
      if (candidates[i] != nullptr)
        read += ReadLayerHead(*candidates[i]);
    // What placing each line finds next (a layer that a line before it
    // makes is not there yet: it is made on the way), then the last line of
    // its first bucket, where the line goes.
    const DrawLayer* found[kQueuedLines];
    const DrawLineShape* tails[kQueuedLines];
    try {
      for (int i = 0; i < count; ++i) {
        const DrawLayer* layer = index.Find(layers, queuedLines[i].layer, queuedLines[i].hash);
        found[i] = layer;
        tails[i] = layer != nullptr && !layer->paths.empty() && !layer->paths.front().lines.empty()
                       ? &layer->paths.front().lines.back()
                       : nullptr;
      }
    } catch (...) {
      // Only reading ahead: placing the lines meets the failure again.
      std::fill(found, found + count, nullptr);
      std::fill(tails, tails + count, nullptr);
    }
    // The first line too: a short list (most are) grows by moving its lines,
    // from behind the head of their segment.
    for (int i = 0; i < count; ++i)
      if (tails[i] != nullptr)
        read += static_cast<std::uintptr_t>(tails[i]->kind + found[i]->paths.front().lines.front().kind);
    // The layers found where the first slot named another.
    for (int i = 0; i < count; ++i)
      if (found[i] != nullptr && found[i] != candidates[i])
        read += ReadLayerHead(*found[i]);
    asm volatile("" : : "r"(read)); // the reads are what counts, not their sum
  }
  // The state each line was drawn with, then the state of now again.
  const OdString layerNow = layerName;
  const std::uint64_t handleNow = layerHandle;
  const int selectedNow = selectedColor;
  const int currentNow = currentColor;
  for (int i = 0; i < count; ++i) {
    QueuedLine& queued = queuedLines[i];
    layerName = queued.layer;
    layerHandle = queued.layerHandle;
    selectedColor = queued.color;
    placedLayerHash = &queued.hash;
    try {
      SetPathAttributes(false);
      if (currentLines != nullptr)
        currentLines->push_back(std::move(queued.line));
    } catch (...) {
      std::cout << "Problem in DrawLine" << std::endl;
    }
    placedLayerHash = nullptr;
  }
  layerName = layerNow;
  layerHandle = handleNow;
  selectedColor = selectedNow;
  currentColor = currentNow;
}

int TRANS_BASE2::DrawArc(const DrawPoint& centre, double radius, double startAngle, double endAngle,
                         const OdString& lineType, double lineTypeScale, bool continuous, int weighted,
                         double lineweight)
{
  PlaceQueuedLines();
  if (!IsSignificant(radius) || !IsUsableNumber(radius) || !IsUsablePoint(centre.x, centre.y) ||
      !IsUsablePoint(startAngle, endAngle))
    return 0;
  try {
    SetPathAttributes(false);
    double s = startAngle;
    double e = endAngle;
    if (s < 0.0)
      s += 360.0;
    if (e < 0.0)
      e += 360.0;
    if (s > e)
      s -= 360.0;
    const DrawPoint c(centre.x * coordinateFactor, centre.y * coordinateFactor);
    const double r = radius * coordinateFactor;
    const double sr = s * kDegreeFactor;
    const double er = e * kDegreeFactor;
    UpdateExtents(true, c.x + r * std::cos(sr), c.y + r * std::sin(sr));
    UpdateExtents(true, c.x + r * std::cos(er), c.y + r * std::sin(er));
    if (currentArcs == nullptr)
      return 0;
    // Made in its place, as a line is.
    DrawArcShape& arc = currentArcs->emplace_back();
    try {
      arc.centre = c;
      arc.radius = r;
      arc.startAngle = s;
      arc.endAngle = e;
      FillHead(arc, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
    } catch (...) {
      currentArcs->pop_back(); // an arc half made is no arc
      throw;
    }
  } catch (...) {
    // The arc is lost; like every primitive's failure it is reported each time
    // on the message stream and never reaches the bridge as an error (the
    // result tells a caller that asks).
    std::cout << "Problem in DrawArc" << std::endl;
    return -1;
  }
  return 0;
}

int TRANS_BASE2::DrawCircle(bool filled, const OdString& lineType, bool continuous, int weighted,
                            const DrawPoint& centre, double radius, double lineTypeScale, double lineweight)
{
  PlaceQueuedLines();
  try {
    if (!IsSignificant(radius) || !IsUsableNumber(radius) || !IsUsablePoint(centre.x, centre.y))
      return 0;
    SetPathAttributes(false);
    const double r = radius * coordinateFactor;
    const DrawPoint c(centre.x * coordinateFactor, centre.y * coordinateFactor);
    UpdateExtents(true, c.x + r, c.y + r);
    UpdateExtents(true, c.x - r, c.y - r);
    if (r > minSegment && currentEllipses != nullptr) {
      DrawEllipseShape circle(kShapeCircle);
      circle.centre = c;
      circle.majorRadius = r;
      circle.filled = filled;
      FillHead(circle, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
      MakeRoomForOne(*currentEllipses);
      currentEllipses->push_back(std::move(circle));
    }
  } catch (...) {
    std::cout << "Problem in DrawCircle" << std::endl;
  }
  return 0;
}

int TRANS_BASE2::DrawEllipse(const OdString& lineType, bool continuous, int weighted, const DrawPoint& centre,
                             double majorRadius, double minorRadius, double, double, double rotation,
                             double lineTypeScale, double lineweight)
{
  PlaceQueuedLines();
  if (!IsSignificant(majorRadius) || !IsSignificant(minorRadius))
    return 0;
  if (!IsUsablePoint(majorRadius, minorRadius) || !IsUsablePoint(centre.x, centre.y) || !IsUsableNumber(rotation))
    return 0;
  try {
    SetPathAttributes(false);
    const double a = majorRadius * coordinateFactor;
    const double b = minorRadius * coordinateFactor;
    const DrawPoint c(centre.x * coordinateFactor, centre.y * coordinateFactor);
    // The box of the unrotated ellipse, whatever the rotation.
    UpdateExtents(true, c.x + a, c.y + b);
    UpdateExtents(true, c.x - a, c.y - b);
    if (SupportsEllipses()) {
      if (a > minSegment && b > minSegment && currentEllipses != nullptr) {
        DrawEllipseShape ellipse(kShapeEllipse);
        ellipse.centre = c;
        ellipse.majorRadius = a;
        ellipse.minorRadius = b;
        ellipse.rotation = rotation * kRadiansToDegrees;
        ellipse.filled = false;
        FillHead(ellipse, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
        MakeRoomForOne(*currentEllipses);
        currentEllipses->push_back(std::move(ellipse));
      }
      return 0;
    }
    if (currentPolylines == nullptr)
      return 0;
    DrawPolyShape poly;
    const double r = rotation;
    // Radii and centre both in output units, like every other record.
    for (int i = 0; i < 64; ++i) {
      const double t = i * kEllipseStep;
      if (t > kFullTurn)
        break;
      const double x = std::cos(t) * (a * std::cos(r)) + std::sin(t) * (b * std::cos(r - kQuarterTurn)) + c.x;
      const double y = std::cos(t) * (a * std::sin(r)) + std::sin(t) * (b * std::sin(r - kQuarterTurn)) + c.y;
      poly.AddPoint(DrawPoint(x, y));
    }
    poly.closed = true;
    poly.hatchLoop = 0;
    FillHead(poly, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
    if (!hyperlinkUrl.isEmpty())
      poly.SetHyperlink(recordNames, DrawName(odStringToUtf8(hyperlinkUrl)));
    currentPolylines->push_back(std::move(poly));
  } catch (...) {
    std::cout << "Problem in DrawEllipse" << std::endl;
  }
  return 0;
}

int TRANS_BASE2::DrawPolyline(const std::vector<DrawPoint>& points, bool filled, int hatchLoop,
                              const OdString& lineType, bool continuous, double lineTypeScale, double lineweight,
                              int weighted)
{
  PlaceQueuedLines();
  try {
    DrawPolyShape poly;
    poly.strokeText = strokeTextActive;
    SetPathAttributes(filled);
    if (points.size() < 2)
      return 0;
    // One unusable vertex spoils the whole outline (and a hatch loop with it).
    for (const DrawPoint& p : points) {
      if (!IsUsablePoint(p.x, p.y))
        return 0;
    }
    poly.closed = points.size() >= 4 && points.front().x == points.back().x && points.front().y == points.back().y;

    // At most every point is kept: the room is made once.
    poly.points.reserve(points.size());
    const DrawPoint& first = points.front();
    UpdateExtents(true, first.x, first.y);
    poly.AddPoint(DrawPoint(first.x, first.y, coordinateFactor));
    DrawPoint kept = first;
    bool pending = false;
    DrawPoint pendingPoint;
    for (size_t i = 1; i < points.size(); ++i) {
      const DrawPoint& p = points[i];
      UpdateExtents(true, p.x, p.y);
      if (std::fabs(p.x - kept.x) >= kPolylinePointTolerance || std::fabs(p.y - kept.y) >= kPolylinePointTolerance) {
        poly.AddPoint(DrawPoint(p.x, p.y, coordinateFactor));
        kept = p;
        pending = false;
      } else {
        pendingPoint = p;
        pending = true;
      }
    }
    // The last input point is never lost.
    if (pending)
      poly.AddPoint(DrawPoint(pendingPoint.x, pendingPoint.y, coordinateFactor));

    FillHead(poly, *this, lineType, lineTypeScale, continuous, weighted != 0, lineweight);
    poly.hatchLoop = hatchLoop;
    if (!hyperlinkUrl.isEmpty())
      poly.SetHyperlink(recordNames, DrawName(odStringToUtf8(hyperlinkUrl)));
    double area = 0.0;
    if (GetHatchArea(poly.handle, area))
      poly.area = area;

    if (equalsIgnoreCase(poly.ClassName(), "AcDbViewport")) {
      ViewportBox box{poly.points[0].x, poly.points[0].y, poly.points[0].x, poly.points[0].y};
      for (const DrawPoint& p : poly.points) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
      }
      viewportBoxes.push_back(box);
    }
    DrawPolyList* target = filled ? currentFills : currentPolylines;
    if (target != nullptr)
      target->push_back(std::move(poly));
  } catch (...) {
    logMessage("Problem in DrawPolyline");
  }
  return 0;
}

int TRANS_BASE2::AddPoint(double x, double y)
{
  PlaceQueuedLines();
  if (!IsUsablePoint(x, y))
    return 0;
  const DrawPoint p(x * coordinateFactor, y * coordinateFactor);
  SetPathAttributes(false);
  if (currentPoints != nullptr)
    currentPoints->push_back(p);
  return 1;
}

int TRANS_BASE2::BeginGroup(const OdString& blockName)
{
  PlaceQueuedLines();
  inGroup = true;
  try {
    // Without a view there is no group list to open the group in.
    if (currentView == nullptr) {
      logMessageOdString("Error in BeginGroup", blockName);
      return 0;
    }
    DrawGroup group;
    group.layers = DrawLayerList(DrawNodeAllocator<DrawLayer>(layerNodes.get()));
    group.name = blockName;
    group.handle = entityHandle;
    currentView->groups.push_back(std::move(group));
    currentGroup = &currentView->groups.back();
    savedLayer = currentLayer;
    savedPath = currentPath;
    currentLayer = nullptr;
    currentPath = nullptr;
    lastLayerName.empty();
    pathColor = -1;
  } catch (...) {
    logMessageOdString("Error in BeginGroup", blockName);
  }
  return 0;
}

int TRANS_BASE2::EndGroup(const OdString& blockName)
{
  PlaceQueuedLines();
  currentLayer = savedLayer;
  currentPath = savedPath;
  savedLayer = nullptr;
  savedPath = nullptr;
  inGroup = false;
  try {
    lastLayerName.empty();
    pathColor = -1;
    currentGroup = nullptr;
    // The list pointers follow the path that is current again.
    currentPolylines = currentPath ? &currentPath->polylines : nullptr;
    currentLines = currentPath ? &currentPath->lines : nullptr;
    currentArcs = currentPath ? &currentPath->arcs : nullptr;
    currentPoints = currentPath ? &currentPath->points : nullptr;
    currentFills = currentPath ? &currentPath->fills : nullptr;
    currentEllipses = currentPath ? &currentPath->ellipses : nullptr;
    currentFonts = currentPath ? &currentPath->fonts : nullptr;
    currentImages = currentPath ? &currentPath->images : nullptr;
    currentFont = nullptr;
    if (currentLayer == nullptr)
      return 0;
    if (!currentLayer->name.isEmpty()) {
      SetLayerName(currentLayer->name);
      lastLayerName = currentLayer->name;
      if (currentPath != nullptr) {
        currentColor = currentPath->color;
        pathColor = currentPath->color;
      }
    }
  } catch (...) {
    logMessageOdString("Error in EndGroup", blockName);
  }
  return 0;
}

// Solid hatches: every loop becomes one closed polygon of a single area, the
// outer loop first and the others as its holes, placed by the hatch's full
// plane transform. The loops carry the hatch's handle; nothing after them
// does.
#include <cmath>
#include <iostream>
#include <limits>

#include "DriverState.h"
#include "ExGsSimpleDevice.h"
#include "MessageLog.h"
#include "TRANS_BASE2.h"
#include "TempDrawables.h"
#include "TextConversion.h"
#include "ViewDrawState.h"

namespace
{
constexpr double kTwoPi = 6.28318530718;
constexpr double kArcStep = 0.087265; // 5 degrees

// The sweep from start to end along the bulge's direction; start or end
// moves on by a full turn so that the sweep is not negative.
double bulgeSweep(double bulge, double& start, double& end)
{
  double sweep;
  if (bulge > 0.0)
  {
    if (start > end)
      end += kTwoPi;
    sweep = end - start;
  }
  else
  {
    if (end > start)
      start += kTwoPi;
    sweep = start - end;
  }
  if (sweep > kTwoPi)
    sweep -= kTwoPi;
  return sweep;
}

// A closing segment lists its angles within one turn from 0; its points are
// those of any other segment.
void appendArc(const OdGePoint2d& p0, const OdGePoint2d& p1, double bulge, std::vector<OdGePoint2d>& points,
               bool debug, double* radius, bool closing = false)
{
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double h = std::sqrt(dx * dx + dy * dy) / 2.0;
  const double sag = std::fabs(bulge * h);
  // A segment of no length (or a bulge that is not a number) has no arc:
  // its radius would be 0 / 0.
  if (!(h > 0.0) || !(sag > 0.0) || !std::isfinite(sag) || !std::isfinite(h))
  {
    points.push_back(p1);
    return;
  }
  const double r = (sag * sag + h * h) / (2.0 * sag);
  if (radius)
    *radius = r;
  const double a = std::atan2(dy, dx);
  const double n = bulge > 0.0 ? a + 1.570796 : a - 1.570796;
  const OdGePoint2d c((p0.x + p1.x) / 2.0 + (r - sag) * std::cos(n), (p0.y + p1.y) / 2.0 + (r - sag) * std::sin(n));
  double start = std::atan2(p0.y - c.y, p0.x - c.x);
  double end = std::atan2(p1.y - c.y, p1.x - c.x);
  double listedStart = start, listedEnd = end;
  const double sweep = bulgeSweep(bulge, start, end);
  double listedSweep = sweep;
  if (closing)
  {
    if (listedStart > listedEnd)
      listedEnd += kTwoPi;
    if (listedStart < 0.0)
      listedStart += kTwoPi;
    if (listedEnd < 0.0)
      listedEnd += kTwoPi;
    listedSweep = bulgeSweep(bulge, listedStart, listedEnd);
  }
  else
  {
    listedStart = start;
    listedEnd = end;
  }
  // A bulge so large that the radius overflows leaves no sweep to step.
  if (!(std::fabs(sweep) <= kTwoPi))
  {
    points.push_back(p1);
    return;
  }
  if (debug)
  {
    logMessageDouble("Bulge", bulge);
    std::cout << "Start Point : " << p0.x << "," << p0.y << '\n'
              << "End Point : " << p1.x << "," << p1.y << '\n'
              << "Center : " << c.x << "," << c.y << std::endl;
    logMessageDouble("Radius", r);
    logMessageDouble("Start Angle", listedStart * 57.29578);
    logMessageDouble("End Angle", listedEnd * 57.29578);
    logMessageDouble("Difference", listedSweep * 57.29578);
  }
  const int steps = std::max(1, int(std::fabs(sweep) / kArcStep + 0.99));
  const double step = std::fabs(sweep) / steps;
  for (int k = 1; k < steps; ++k)
  {
    const double t = bulge < 0.0 ? start - k * step : start + k * step;
    points.emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t));
  }
  points.push_back(p1);
}
// The debug listing of one loop as the drawing has it, given just before
// the loop's own segment and drawing lines.
void listLoop(const EntityFacts::HatchLoop& loop, size_t i)
{
  std::cout << '\n' << "    LoopType #" << i << ": " << loop.type << std::endl;
  logMessageInt("PolylineContourType", loop.outer ? 1 : 2);
  if (loop.type & 0x2)
  {
    logMessage("Loop Type kPolyline");
    logMessage(std::string(81, '=').c_str());
    std::cout << "Number of Vertices: " << loop.vertices.size() << '\n'
              << "Number of bulges: " << loop.bulgeCount << '\n';
    for (size_t k = 0; k < loop.bulgeCount && k < loop.vertices.size(); ++k)
      std::cout << "   Bulge #" << k << ": " << loop.vertices[k].bulge << '\n';
    std::cout << (loop.closed ? "Closed" : "Not Closed") << std::endl;
    return;
  }
  logMessage("Edge Pointers");
  std::cout << "    Number of EdgePtrs: " << loop.edgeTypes.size() << std::endl;
  logMessageInt("PolylineContourType", loop.outer ? 1 : 2);
  static const char* const kinds[] = {"      Line Segment", "      Circular Arc", "      Elliptical Arc",
                                      "      Nurb Curve2d"};
  for (size_t k = 0; k < loop.edgeTypes.size(); ++k)
  {
    const int kind = loop.edgeTypes[k];
    std::cout << '\n' << "Edge Counter: " << k << '\n' << "Edge Type: " << kind << std::endl;
    if (kind >= 1 && kind <= 4)
      std::cout << kinds[kind - 1] << std::endl;
    else
      logMessageInt("*** Other Edge Type ***", kind);
  }
}
// The points an edge loop lists as the drawing gives them: the first line's
// start, every line's end, each arc's samples and each spline's samples up
// to its end. The loop's own vertices leave every end to the next edge's
// start, and the closing point is not counted.
size_t edgeLoopCount(const EntityFacts::HatchLoop& loop)
{
  size_t count = loop.vertices.size();
  if (!loop.edgeTypes.empty() && loop.edgeTypes.front() == 1)
    ++count;
  for (int kind : loop.edgeTypes)
    if (kind == 4)
      ++count;
  return count;
}
} // namespace

OdGeMatrix3d entityPlaneToWorld(const OdGeVector3d& normal, double elevation)
{
  OdGeVector3d n = normal;
  const double len = n.length();
  if (!(len > 0.0) || !std::isfinite(len))
    n = OdGeVector3d::kZAxis;
  else
    n /= len;
  // The arbitrary-axis rule: near the Z axis the X axis comes from Y x N.
  const double limit = 1.0 / 64.0;
  OdGeVector3d ax = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? OdGeVector3d::kYAxis.crossProduct(n)
                                                                     : OdGeVector3d::kZAxis.crossProduct(n);
  ax.normalize();
  const OdGeVector3d ay = n.crossProduct(ax).normal();
  OdGeMatrix3d m;
  m.setCoordSystem(OdGePoint3d::kOrigin + n * elevation, ax, ay, n);
  return m;
}

void flattenBulgedLoop(const std::vector<EntityFacts::Vertex>& vertices, bool closed,
                       std::vector<OdGePoint2d>& points, bool debug, double* radius)
{
  if (vertices.empty())
    return;
  auto vertexLine = [&] {
    if (debug)
      std::cout << "   vertex #" << points.size() << ": " << points.back().x << "," << points.back().y << std::endl;
  };
  if (debug)
    logMessage("     Segment #0");
  points.push_back(vertices[0].point);
  for (size_t j = 1; j < vertices.size(); ++j)
  {
    if (debug)
      logMessageInt("     Segment #", int(j));
    const double bulge = vertices[j - 1].bulge;
    if (bulge == 0.0)
    {
      points.push_back(vertices[j].point);
      vertexLine();
    }
    else
      appendArc(vertices[j - 1].point, vertices[j].point, bulge, points, debug, radius);
  }
  if (closed && vertices.size() > 1)
  {
    if (debug)
      logMessage("Close the loop");
    const double bulge = vertices.back().bulge;
    if (bulge == 0.0)
      points.push_back(vertices[0].point);
    else
      appendArc(vertices.back().point, vertices[0].point, bulge, points, debug, radius, true);
  }
}

HatchColor readHatchColor(const EntityFacts& f)
{
  HatchColor hatch;
  hatch.index = f.colorIndex();
  hatch.color = f.color();
  if (hatch.index == 256)
  {
    hatch.index = f.layerColorIndex();
    hatch.color = f.layerColor();
  }
  hatch.byColor = hatch.color.isByColor();
  return hatch;
}

bool ExSimpleView::drawHatch(const OdGiDrawable*, const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  const bool debug = isDebugMode();
  if (debug)
  {
    const EntityFacts::HatchSummary summary = f.hatchSummary();
    std::cout << "   Hatch" << std::endl;
    std::cout << "--------------------------" << std::endl;
    std::cout << odStringToUtf8(summary.patternName) << std::endl;
    std::cout << odStringToUtf8(f.layerName()) << std::endl;
    std::cout << "Layer LineWidth: " << f.layerLineWeight() << std::endl;
    std::cout << (f.solidFill() ? "Solid" : "Not Solid") << std::endl;
    std::cout << "Pattern Space: " << summary.patternSpace << std::endl;
    std::cout << "Pattern Scale: " << summary.patternScale << std::endl;
    std::cout << "Number of Loops: " << summary.loopCount << std::endl;
    std::cout << "HatchStyle: " << summary.hatchStyle << std::endl;
    std::cout << "Handle: " << f.handle() << std::endl;
  }
  if (!f.solidFill())
  {
    if (debug)
      std::cout << "   *** Skipping Hatch ***" << std::endl;
    return false; // patterns are drawn by the vectorizer as lines
  }
  if (debug)
    std::cout << "   *** Processing Hatch ***" << std::endl;
  TRANS_BASE2* device = currentOutputDevice;
  const std::vector<EntityFacts::HatchLoop> loops = f.hatchLoops();
  const OdGeMatrix3d toWorld = entityPlaneToWorld(f.normal(), f.elevation());
  const HatchColor hatchColor = readHatchColor(f);
  const int color = hatchColor.index;
  const bool byColor = hatchColor.byColor;
  const unsigned rgb = byColor ? unsigned(hatchColor.color.red()) | (unsigned(hatchColor.color.green()) << 8) |
                                     (unsigned(hatchColor.color.blue()) << 16)
                               : 0u;

  // The loops of one hatch are one area: the first outer loop leads, all
  // others follow as its further loops, so that the device's even-odd fill
  // leaves islands open and fills islands within islands again.
  std::vector<const EntityFacts::HatchLoop*> order;
  for (const auto& loop : loops)
    if (loop.outer)
      order.push_back(&loop);
  for (const auto& loop : loops)
    if (!loop.outer)
      order.push_back(&loop);

  const std::string handle = f.handle();
  s.hatchHandle = handle;
  s.hatchHandleQueue.clear();
  const int savedContour = s.contourType;
  const bool savedFill = s.fillOn;
  const double savedWidth = s.lineWidth;
  const int savedWidthIsOwn = s.widthIsOwn;
  const double savedScale = s.lineTypeScale;
  struct Restore
  {
    ViewDrawState& s;
    int contour;
    bool fill;
    double width;
    int widthIsOwn;
    double scale;
    ~Restore()
    {
      s.lineWidth = width;
      s.widthIsOwn = widthIsOwn;
      s.lineTypeScale = scale;
      // Nothing after the hatch carries its handle, also when it drew no
      // loop or its drawing failed half way.
      s.hatchHandle.clear();
      s.hatchHandleQueue.clear();
      s.hatchPending = false;
      s.contourType = contour;
      s.fillOn = fill;
      s.wipeoutFlag = false;
      s.wipeoutPending = false;
    }
  } restore{s, savedContour, savedFill, savedWidth, savedWidthIsOwn, savedScale};

  // Polyline loops close with their last bulge only when the drawing says
  // they are closed; every polygon is closed as an area all the same.
  struct Flat
  {
    std::vector<OdGePoint2d> points;
    bool arc = false;
    double radius = 0.0;
  };
  auto flatten = [&](const EntityFacts::HatchLoop& loop, bool withLines) {
    const bool polylineLoop = (loop.type & 0x2) != 0;
    Flat flat;
    flat.radius = std::numeric_limits<double>::quiet_NaN();
    flattenBulgedLoop(loop.vertices, polylineLoop ? loop.closed : true, flat.points, withLines && polylineLoop,
                      &flat.radius);
    flat.arc = !std::isnan(flat.radius);
    return flat;
  };
  // A loop with fewer than three points has no area and draws nothing; its
  // points stay its own and never join the next loop's polygon.
  size_t drawn = 0;
  size_t leftOver = 0;
  for (const EntityFacts::HatchLoop* loop : order)
    if (flatten(*loop, false).points.size() >= 3)
      ++drawn;
  // One queue entry per loop polygon (a polygon made for drawing has the
  // handle "0"); each polygon takes one off as it is drawn, and the last
  // one ends the hatch on the device.
  for (size_t i = 0; i < drawn; ++i)
    s.hatchHandleQueue.push_back("0");
  if (device && drawn > 0)
    device->RaiseSkippedHatches();
  const double hatchWidth = entityLineWeight(f);
  const double hatchScale = f.lineTypeScale();
  bool first = true;
  for (const EntityFacts::HatchLoop* loop : order)
  {
    const bool polylineLoop = (loop->type & 0x2) != 0;
    if (debug)
      listLoop(*loop, size_t(loop - loops.data()));
    const Flat flat = flatten(*loop, debug);
    leftOver = flat.points.size() >= 3 ? 0 : flat.points.size();
    if (flat.points.size() < 3)
      continue;
    if (debug && !polylineLoop)
    {
      logMessageInt("Loop Type kOutermost", int(edgeLoopCount(*loop)));
      std::cout << "By Color: " << (byColor ? "true" : "false") << std::endl;
    }
    if (debug && polylineLoop && !flat.points.front().isEqualTo(flat.points.back()))
      std::cout << ">>> Close the polygon" << std::endl;
    if (debug && !polylineLoop)
      std::cout << "*** Draw Polygon: " << edgeLoopCount(*loop) << std::endl;
    auto polygon = makeTemp<TempPolyline>();
    polygon->closed = true;
    polygon->colorIndex = color;
    polygon->hasTrueColor = byColor;
    polygon->trueColor = rgb;
    for (const OdGePoint2d& p : flat.points)
    {
      OdGePoint3d q(p.x, p.y, 0.0);
      polygon->points.push_back(q.transformBy(toWorld));
    }
    // The first loop drawn is the outer one, also when it is the only one.
    s.contourType = first ? 1 : 2;
    s.fillOn = true;
    s.hatchPending = true;
    if (flat.arc)
      s.circleRadius = flat.radius;
    if (polylineLoop)
    {
      // A polyline loop is an area of its own: no line weight, plain scale.
      s.lineWidth = 0.0;
      s.widthIsOwn = 0;
      s.lineTypeScale = 1.0;
    }
    else
    {
      // An edge loop keeps the hatch's own line weight and scale, never
      // those of whatever was drawn before the hatch.
      s.lineWidth = hatchWidth;
      s.widthIsOwn = 0;
      s.lineTypeScale = hatchScale;
    }
    recordIdentity(handle);
    drawBase(polygon.get());
    first = false;
  }
  if (debug)
  {
    std::cout << "    Number of Vertices: " << leftOver << std::endl;
    logMessage("Done with Hatch");
  }
  return true;
}

// Solid hatches: every loop becomes one closed polygon of a single area, the
// outer loop first and the others as its holes, placed by the hatch's full
// plane transform. The loops carry the hatch's handle; nothing after them
// does.
#include <cmath>
#include <iostream>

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

void appendArc(const OdGePoint2d& p0, const OdGePoint2d& p1, double bulge, std::vector<OdGePoint2d>& points,
               bool debug)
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
  const double a = std::atan2(dy, dx);
  const double n = bulge > 0.0 ? a + 1.570796 : a - 1.570796;
  const OdGePoint2d c((p0.x + p1.x) / 2.0 + (r - sag) * std::cos(n), (p0.y + p1.y) / 2.0 + (r - sag) * std::sin(n));
  double start = std::atan2(p0.y - c.y, p0.x - c.x);
  double end = std::atan2(p1.y - c.y, p1.x - c.x);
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
    logMessageDouble("Start Angle", start * 57.29578);
    logMessageDouble("End Angle", end * 57.29578);
    logMessageDouble("Difference", sweep * 57.29578);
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
                       std::vector<OdGePoint2d>& points, bool debug)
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
      appendArc(vertices[j - 1].point, vertices[j].point, bulge, points, debug);
  }
  if (closed && vertices.size() > 1)
  {
    if (debug)
      logMessage("Close the loop");
    const double bulge = vertices.back().bulge;
    if (bulge == 0.0)
      points.push_back(vertices[0].point);
    else
      appendArc(vertices.back().point, vertices[0].point, bulge, points, debug);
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

  if (debug)
  {
    // The loops as the drawing lists them.
    for (size_t i = 0; i < loops.size(); ++i)
    {
      const EntityFacts::HatchLoop& loop = loops[i];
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
      }
      else
      {
        logMessage("Edge Pointers");
        std::cout << "    Number of EdgePtrs: " << loop.edgeTypes.size() << std::endl;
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
        logMessageInt("Loop Type kOutermost", int(loop.vertices.size()));
      }
    }
  }
  const std::string handle = f.handle();
  s.hatchHandle = handle;
  s.hatchHandleQueue.clear();
  const int savedContour = s.contourType;
  const bool savedFill = s.fillOn;
  struct Restore
  {
    ViewDrawState& s;
    int contour;
    bool fill;
    ~Restore()
    {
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
  } restore{s, savedContour, savedFill};

  // Polyline loops close with their last bulge only when the drawing says
  // they are closed; every polygon is closed as an area all the same.
  std::vector<std::pair<const EntityFacts::HatchLoop*, std::vector<OdGePoint2d>>> polygons;
  size_t leftOver = 0;
  for (const EntityFacts::HatchLoop* loop : order)
  {
    const bool polylineLoop = (loop->type & 0x2) != 0;
    std::vector<OdGePoint2d> flat;
    flattenBulgedLoop(loop->vertices, polylineLoop ? loop->closed : true, flat, debug && polylineLoop);
    leftOver = flat.size() >= 3 ? 0 : flat.size();
    if (flat.size() >= 3)
      polygons.emplace_back(loop, std::move(flat));
  }
  // One queue entry per loop polygon (a polygon made for drawing has the
  // handle "0"); each polygon takes one off as it is drawn, and the last
  // one ends the hatch on the device.
  for (size_t i = 0; i < polygons.size(); ++i)
    s.hatchHandleQueue.push_back("0");
  if (device && !polygons.empty())
    device->RaiseSkippedHatches();
  bool first = true;
  for (const auto& entry : polygons)
  {
    const std::vector<OdGePoint2d>& flat = entry.second;
    const bool polylineLoop = (entry.first->type & 0x2) != 0;
    if (debug && !polylineLoop)
      std::cout << "By Color: " << (byColor ? "true" : "false") << std::endl;
    if (debug && polylineLoop && !flat.front().isEqualTo(flat.back()))
      std::cout << ">>> Close the polygon" << std::endl;
    if (debug && !polylineLoop)
      std::cout << "*** Draw Polygon: " << flat.size() << std::endl;
    auto polygon = makeTemp<TempPolyline>();
    polygon->closed = true;
    polygon->colorIndex = color;
    polygon->hasTrueColor = byColor;
    polygon->trueColor = rgb;
    for (const OdGePoint2d& p : flat)
    {
      OdGePoint3d q(p.x, p.y, 0.0);
      polygon->points.push_back(q.transformBy(toWorld));
    }
    s.contourType = order.size() > 1 ? (first ? 1 : 2) : 0;
    s.fillOn = true;
    s.hatchPending = true;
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

// Entity styles: the entity's own widths, colour and line type move into the
// drawing state (the device draws them), and full ellipses and donut
// polylines are drawn as real circles.
#include <cmath>
#include <iostream>

#include "DriverState.h"
#include "ExGsSimpleDevice.h"
#include "MessageLog.h"
#include "OdGiPlotStyle.h"
#include "TRANS_BASE2.h"
#include "TempDrawables.h"
#include "ViewDrawState.h"

namespace
{
int resolvedColorIndex(const EntityFacts& f)
{
  const int index = f.colorIndex();
  return index == 256 ? f.layerColorIndex() : index;
}

// The area a polyline's vertices enclose, its closing segment included;
// bulged segments add (or take away) their circular segment. The vertices
// are added one by one in order; false for fewer than two of them or numbers
// that are not finite.
class PolylineArea
{
public:
  void add(const EntityFacts::Vertex& v)
  {
    if (m_count == 0)
      m_first = v;
    else
      addSegment(m_last, v);
    m_last = v;
    ++m_count;
  }
  bool result(double& area) const
  {
    if (m_count < 2)
      return false;
    PolylineArea closing = *this;
    closing.addSegment(m_last, m_first);
    area = std::fabs(closing.m_twice / 2.0 + closing.m_segments);
    return std::isfinite(area);
  }

private:
  void addSegment(const EntityFacts::Vertex& a, const EntityFacts::Vertex& b)
  {
    m_twice += a.point.x * b.point.y - b.point.x * a.point.y;
    if (a.bulge != 0.0)
    {
      const double chord = std::hypot(b.point.x - a.point.x, b.point.y - a.point.y);
      const double angle = 4.0 * std::atan(a.bulge);
      const double half = std::sin(angle / 2.0);
      if (chord > 0.0 && half != 0.0)
      {
        const double r = chord / (2.0 * half);
        m_segments += r * r / 2.0 * (angle - std::sin(angle));
      }
    }
  }
  EntityFacts::Vertex m_first, m_last;
  size_t m_count = 0;
  double m_twice = 0.0, m_segments = 0.0;
};

// Areas are worked out only for a device that exports them.
bool areasWanted()
{
  return currentOutputDevice != nullptr && currentOutputDevice->GetExportAreas();
}

void recordArea(const EntityFacts& f, const PolylineArea& sum)
{
  double area = 0.0;
  if (sum.result(area))
    currentOutputDevice->SetHatchArea(f.handle(), area);
}

void recordArea(const EntityFacts& f)
{
  if (!areasWanted())
    return;
  PolylineArea sum;
  f.forEachVertex([&sum](const EntityFacts::Vertex& v) { sum.add(v); });
  recordArea(f, sum);
}

// The pen of the plot style table for an entity of that colour number.
bool penFor(const OdGiContext* context, const EntityFacts& f, int color, OdGiPlotStylePen& pen)
{
  // Without a table the plot style name (a layer look-up) is not needed.
  if (context == nullptr || !context->hasPlotStyleTable() || color < 1 || color > 255)
    return false;
  OdGiSubEntityTraitsData traits;
  traits.trueColor.setColorIndex(OdInt16(color));
  traits.plotStyleName = f.plotStyleNameId();
  return context->plotStylePen(traits, pen);
}
} // namespace

bool ExSimpleView::styleCircle(const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  s.circlePending = true;
  s.circleRadius = f.radius();
  if (!s.hatchPending)
  {
    s.fillOn = false;
    s.fillOffOnce = true;
  }
  return false;
}

bool ExSimpleView::styleEllipse(const OdGiDrawable* pDrawable, const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  if (!s.hatchPending)
  {
    s.fillOn = false;
    s.fillOffOnce = true;
  }
  const double major = f.majorLength(), minor = f.minorLength();
  if (!(std::fabs(major - minor) < 0.01) || !(std::fabs(f.endParam() - f.startParam() - 6.28318530718) < 0.01) ||
      !(major > 0.0))
  {
    s.circlePending = false;
    return false;
  }
  s.circlePending = true;
  s.circleRadius = major;
  auto circle = makeTemp<TempCircle>();
  circle->center = f.center();
  circle->normal = f.normal();
  circle->radius = major;
  circle->standsFor = pDrawable;
  const int color = resolvedColorIndex(f);
  circle->colorIndex = color;
  if (color >= 0)
    if (ExGsSimpleDevice* device = simpleDevice())
      device->setColorIndex(OdUInt16(color));
  bool restoreLineType = false;
  // Undone however the drawing ends: the ellipse is drawn again in the next
  // view, and the next drawable made at the circle's address must not
  // inherit the circle's switches.
  struct Clear
  {
    ExSimpleView& view;
    const OdGiDrawable* drawable;
    const EntityFacts& entity;
    const bool& restore;
    ~Clear()
    {
      view.clearDrawOverrides(drawable);
      if (restore)
        entity.setDrawContinuous(false);
    }
  } clear{*this, circle.get(), f, restoreLineType};
  if (!styleStep(f, restoreLineType))
    return true;
  // The device draws the dashes it took from the ellipse; the vectorizer
  // draws the circle solid, as it would have drawn the ellipse.
  if (restoreLineType)
    drawOverridesFor(circle.get()).continuous = true;
  drawBase(circle.get());
  return true;
}

void ExSimpleView::style2dPolyline(const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  const EntityFacts& e = f;
  if (f.closed())
    recordArea(f);
  if (f.defaultStartWidth() > 0.0 || f.defaultEndWidth() > 0.0)
  {
    s.lineWidth = f.defaultStartWidth();
    s.widthIsOwn = 1;
    // The style step must not replace it by the line weight: the vectorizer
    // no longer draws the width, so it would be lost.
    s.ownWidthSet = true;
    e.setDrawWithoutWidths(true);
  }
  double widest = 0.0;
  f.forEachVertex(
    [&widest](const EntityFacts::Vertex& v) { widest = std::max(widest, std::max(v.startWidth, v.endWidth)); });
  if (widest > 0.0 && std::isfinite(widest))
  {
    s.lineWidth = widest;
    s.widthIsOwn = 1;
    s.ownWidthSet = true;
    e.setDrawWithoutWidths(true);
  }
}

bool ExSimpleView::stylePolyline(const OdGiDrawable*, const EntityFacts& f)
{
  ViewDrawState& s = viewDrawState();
  const EntityFacts& e = f;
  // One pass over the vertices finds all this needs of them: each pass reads
  // them all from the entity again, and a list of them costs a copy.
  const bool areas = areasWanted();
  PolylineArea sum;
  size_t count = 0;
  EntityFacts::Vertex firstTwo[2];
  // The width the vertices set: their widest finite width so far, taken
  // at each vertex where it is above zero.
  double widest = 0.0, vertexWidth = 0.0;
  bool vertexWidthSet = false;
  // Most polylines need no look at their vertices at all: no area asked
  // for, no widths and too many vertices for a donut.
  if (areas || f.vertexCount() == 2 || f.mayHaveVertexWidths())
    f.forEachVertex([&](const EntityFacts::Vertex& v) {
      if (areas)
        sum.add(v);
      if (count < 2)
        firstTwo[count] = v;
      ++count;
      widest = std::max(widest, std::max(v.startWidth, v.endWidth));
      if (widest > 0.0 && std::isfinite(widest))
      {
        vertexWidth = widest;
        vertexWidthSet = true;
      }
    });
  if (areas)
    recordArea(f, sum);
  double w = f.constantWidth();
  if (!(w > 0.0) || !std::isfinite(w))
  {
    w = entityLineWeight(f);
    w = w <= 13.0 ? 0.0 : w / 100.0;
  }
  const bool donut = count == 2 && ((firstTwo[0].bulge == 1.0 && firstTwo[1].bulge == 1.0) ||
                                     (firstTwo[0].bulge == -1.0 && firstTwo[1].bulge == -1.0));
  if (donut)
  {
    const OdGePoint2d p0 = firstTwo[0].point, p1 = firstTwo[1].point;
    const OdGePoint2d c((p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0);
    const double half = std::hypot(p0.x - c.x, p0.y - c.y);
    // Two coincident vertices describe no circle: the polyline is drawn as
    // it is (a dot) rather than as a disc of the width's size.
    if (half > 0.0 && std::isfinite(half))
    {
      s.fillOn = true;
      w = w / 25.4;
      const double r = half + w / 2.0;
      auto circle = makeTemp<TempCircle>();
      const OdGeMatrix3d toWorld = entityPlaneToWorld(f.normal(), f.elevation());
      OdGePoint3d centre(c.x, c.y, 0.0);
      circle->center = centre.transformBy(toWorld);
      circle->normal = f.normal();
      circle->radius = r;
      const int color = resolvedColorIndex(f);
      circle->colorIndex = color;
      if (r - w < 0.001)
      {
        s.lineWidth = 0.0;
        s.widthIsOwn = 1;
        s.hatchPending = true;
        // A disc has no dashes: its circle is drawn continuous.
        drawOverridesFor(circle.get()).continuous = true;
      }
      else if (w > 0.0)
      {
        s.lineWidth = w;
        s.widthIsOwn = 1;
        s.ownWidthSet = true;
        s.ownWidthCarry = true;
      }
      s.circleRadius = r;
      if (color >= 0)
        if (ExGsSimpleDevice* device = simpleDevice())
          device->setColorIndex(OdUInt16(color));
      s.circlePending = true;
      {
        // Cleared however the drawing ends: the next drawable made at this
        // address must not inherit it.
        struct Clear
        {
          ExSimpleView& view;
          const OdGiDrawable* drawable;
          ~Clear() { view.clearDrawOverrides(drawable); }
        } clear{*this, circle.get()};
        drawBase(circle.get());
      }
      s.hatchPending = false;
      return true;
    }
  }
  if (w > 0.0)
  {
    s.lineWidth = w;
    s.widthIsOwn = 1;
    s.ownWidthSet = true;
    e.setDrawWithoutWidths(true);
    return false;
  }
  if (vertexWidthSet)
  {
    s.lineWidth = vertexWidth;
    s.widthIsOwn = 1;
    s.ownWidthSet = true;
  }
  return false;
}

bool ExSimpleView::styleStep(const EntityFacts& f, bool& restoreLineType)
{
  ViewDrawState& s = viewDrawState();
  const EntityFacts& e = f;
  try
  {
    if (!f.visible())
      return false;
    int color = s.blockOnLayerZero == 0 && !blockNameStack.empty() && f.colorIndex() == 0 ? s.blockColorIndex
                                                                                           : f.colorIndex();
    if (color == 256)
      color = f.layerColorIndex();
    // A plot style table's pen decides the width and the line type; its
    // colour reaches the device through the vectorizer's traits.
    OdGiPlotStylePen pen;
    const bool penned = penFor(giContext(), f, color, pen);
    const EntityFacts::Kind kind = f.kind();
    if (!s.ownWidthSet)
    {
      // Texts keep the width their own rule gave them (the default weight
      // is 0.15 mm for them, not none).
      const int textWeight =
        kind == EntityFacts::kText || kind == EntityFacts::kMText ? textLineWeight(f) : -1;
      s.lineWidth = penned && pen.lineWeightMm >= 0.0 ? pen.lineWeightMm
                    : textWeight >= 0                  ? textWeight / 100.0
                                                       : entityLineWeight(f);
      s.widthIsOwn = 0;
    }
    if (kind == EntityFacts::kCircle || kind == EntityFacts::kArc)
      e.setDrawDefaultLineWeight(true);

    if (color >= 0 && color <= 256)
    {
      if (ExGsSimpleDevice* device = simpleDevice())
        device->setColorIndex(OdUInt16(color));
      if (s.dgnInput)
        s.noColorChange = true;
    }

    if (penned && pen.lineType != OdGiPlotStylePen::kUseObjectLinetype)
    {
      // Solid, or the pen's pattern, which the vectorizer draws.
      ResetLineType();
      return true;
    }
    OdString name = f.lineTypeName();
    const double scale = f.lineTypeScale();
    if (name.iCompare(L"CONTINUOUS") == 0)
    {
      ResetLineType();
      return true;
    }
    if (name.iCompare(L"BYBLOCK") == 0)
      name = !blockNameStack.empty() && !s.blockLineType.isEmpty() ? s.blockLineType : OdString(L"CONTINUOUS");
    else if (name.iCompare(L"BYLAYER") == 0)
      name = f.layerLineTypeName();
    if (name.iCompare(L"CONTINUOUS") != 0 && SetLineType(name, scale) == 1)
    {
      // The device draws the dashes: the vectorizer draws the entity solid.
      e.setDrawContinuous(true);
      restoreLineType = true;
    }
    else
      ResetLineType();
  }
  catch (...)
  {
    logMessage("Warning: Problem Setting Color and LineType");
  }
  return true;
}

// Direct conversion of simple DGN elements into cache actions: the
// dispatcher with its roll-back, the closed-element treatment and the
// hatch pattern action. The actions mirror the element's own definition,
// so the cache holds the geometry exactly instead of its tessellation.
#include "cacherecording/DgCacheRecording.h"

#include <cstdio>
#include <functional>

#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"

namespace
{
// The element as the class its type promises; a record of another class
// under that type is a corrupt element, which ends its drawing.
template <class T> const T& elementAs(const OdDgElementPtr& element)
{
  const T* typed = dynamic_cast<const T*>(element.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return *typed;
}

// The rotation a DGN quaternion (w, x, y, z) stands for; its rows are the
// axes of the element's frame.
OdGeMatrix3d rotationOfQuaternion(const OdGeQuaternion& q)
{
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  OdGeMatrix3d m;
  m[0][0] = w * w + x * x - y * y - z * z;
  m[0][1] = 2.0 * (x * y - w * z);
  m[0][2] = 2.0 * (x * z + w * y);
  m[1][0] = 2.0 * (x * y + w * z);
  m[1][1] = w * w - x * x + y * y - z * z;
  m[1][2] = 2.0 * (y * z - w * x);
  m[2][0] = 2.0 * (x * z - w * y);
  m[2][1] = 2.0 * (y * z + w * x);
  m[2][2] = w * w - x * x - y * y + z * z;
  return m;
}

// The frame as columns: the transpose of the quaternion's rotation.
OdGeMatrix3d frameOfQuaternion(const OdGeQuaternion& q) { return rotationOfQuaternion(q).transpose(); }

double priorityOf(const OdDgGraphicsElement& element)
{
  // Stored values outside the priority span mean none.
  return static_cast<double>(element.getDisplayHeaderValue());
}

// Conversions under way on this thread, composites counting once per
// level. Members nested deeper than the kit draws drawables are not
// converted: a file can nest surfaces and solids without end, and each
// level is a few frames of stack.
thread_local int t_conversionDepth = 0;

struct ConversionDepth
{
  ConversionDepth() { ++t_conversionDepth; }
  ~ConversionDepth() { --t_conversionDepth; }
  ConversionDepth(const ConversionDepth&) = delete;
  ConversionDepth& operator=(const ConversionDepth&) = delete;
  bool tooDeep() const { return t_conversionDepth > OdGiBaseVectorizer::kMaxNesting; }
};

// What a failed read of an element's definition is reported as: the code
// stays with the message, the element draws itself instead.
OdString unreadDefinition(const char* kind, const OdDgElement& element, OdResult code)
{
  char text[160];
  std::snprintf(text, sizeof(text), "graphics cache: the %s definition of element %llu does not read (code %d)", kind,
                static_cast<unsigned long long>(element.elementId().getHandle()), static_cast<int>(code));
  return OdString(text);
}
} // namespace

bool OdGiDrawDgnElementToCreateCache::convertElement(const OdDgElementPtr& element)
{
  if (element.isNull())
    return false;
  const ConversionDepth depth;
  if (depth.tooDeep())
  {
    onWarning(OdString("graphics cache: elements nested too deeply are drawn, not converted"));
    return false;
  }
  const std::size_t count = m_actions.size();
  const RecordedTraitsState saved = saveRecordedTraits();
  bool converted = false;
  try
  {
    switch (element->recordType())
    {
    case 2: converted = convertCell(element); break;
    case 3: converted = convertLine(element); break;
    case 4: converted = convertLineString(element); break;
    case 6: converted = convertShape(element); break;
    case 11: converted = convertCurve(element); break;
    case 12: converted = convertComplexString(element); break;
    case 14: converted = convertComplexShape(element); break;
    case 15: converted = convertEllipse(element); break;
    case 16: converted = convertArc(element); break;
    case 18:
    case 19: converted = convertSurfaceOrSolid(element); break;
    case 23: converted = convertCone(element); break;
    case 24: converted = convertBSplineSurface(element); break;
    case 27: converted = convertBSplineCurve(element); break;
    default: converted = false; break;
    }
  }
  catch (...)
  {
    // Nothing of a conversion that failed stays behind, whatever ends it.
    rollBackTo(count);
    restoreRecordedTraits(saved);
    throw;
  }
  if (!converted)
  {
    // The traits the removed actions announced are no longer recorded: the
    // kit drawing that follows must compare against what the cache says.
    rollBackTo(count);
    restoreRecordedTraits(saved);
  }
  return converted;
}

OdGiDrawDgnElementToCreateCache::RecordedTraitsState OdGiDrawDgnElementToCreateCache::saveRecordedTraits() const
{
  RecordedTraitsState s;
  s.levelId = m_levelId;
  s.lineWeight = m_lineWeight;
  s.lineStyleId = m_lineStyleId;
  s.lineStyleByLevel = m_lineStyleByLevel;
  s.color = m_color;
  s.fillColor = m_fillColor;
  s.materialId = m_materialId;
  s.transparency = m_transparency;
  s.lineStyleModifiers = m_lineStyleModifiers;
  s.lineStyleScale = m_lineStyleScale;
  s.extraDataSectionOpen = m_extraDataSectionOpen;
  return s;
}

void OdGiDrawDgnElementToCreateCache::restoreRecordedTraits(const RecordedTraitsState& s)
{
  m_levelId = s.levelId;
  m_lineWeight = s.lineWeight;
  m_lineStyleId = s.lineStyleId;
  m_lineStyleByLevel = s.lineStyleByLevel;
  m_color = s.color;
  m_fillColor = s.fillColor;
  m_materialId = s.materialId;
  m_transparency = s.transparency;
  m_lineStyleModifiers = s.lineStyleModifiers;
  m_lineStyleScale = s.lineStyleScale;
  m_extraDataSectionOpen = s.extraDataSectionOpen;
}

bool OdGiDrawDgnElementToCreateCache::convertLine(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  if (const OdDgLine2d* line = dynamic_cast<const OdDgLine2d*>(element.get()))
  {
    OdSmartPtr<OdDgPolyline2dGeometryCacheAction> a = appendAction<OdDgPolyline2dGeometryCacheAction>(2);
    a->addVertex(line->getStartPoint());
    a->addVertex(line->getEndPoint());
    a->setDepth(priorityOf(*line));
    return true;
  }
  const OdDgLine3d& line = elementAs<OdDgLine3d>(element);
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> a = appendAction<OdDgPolyline3dGeometryCacheAction>(1);
  a->addVertex(line.getStartPoint());
  a->addVertex(line.getEndPoint());
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertLineString(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  if (const OdDgLineString2d* ls = dynamic_cast<const OdDgLineString2d*>(element.get()))
  {
    OdSmartPtr<OdDgPolyline2dGeometryCacheAction> a = appendAction<OdDgPolyline2dGeometryCacheAction>(2);
    for (OdUInt32 i = 0; i < ls->getVerticesCount(); ++i)
      a->addVertex(ls->getVertexAt(i));
    a->setDepth(priorityOf(*ls));
    return true;
  }
  const OdDgLineString3d& ls = elementAs<OdDgLineString3d>(element);
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> a = appendAction<OdDgPolyline3dGeometryCacheAction>(1);
  for (OdUInt32 i = 0; i < ls.getVerticesCount(); ++i)
    a->addVertex(ls.getVertexAt(i));
  return true;
}

template <class Geometry, class Outline>
void OdGiDrawDgnElementToCreateCache::recordClosedElement(const OdDgGraphicsElement& element, bool closed,
                                                          Geometry geometry, Outline outline)
{
  if (m_nestedRecording)
  {
    // The enclosing composite fills, hatches and outlines the whole.
    geometry();
    return;
  }
  ClosedElementState state;
  if (closed)
    openClosedElement(element, state);
  const std::size_t first = m_actions.size();
  geometry();
  const std::size_t last = m_actions.size();
  if (closed)
    closeClosedElement(state);
  appendHatchPattern(element, first, last);
  if (closed && needsOutline(state))
    outline(first, last);
}

bool OdGiDrawDgnElementToCreateCache::convertShape(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  std::vector<OdGePoint3d> vertices;
  const OdDgGraphicsElement* shape = nullptr;
  if (const OdDgShape2d* s2 = dynamic_cast<const OdDgShape2d*>(element.get()))
  {
    for (OdUInt32 i = 0; i < s2->getVerticesCount(); ++i)
    {
      const OdGePoint2d p = s2->getVertexAt(i);
      vertices.emplace_back(p.x, p.y, 0.0);
    }
    shape = s2;
  }
  else
  {
    const OdDgShape3d& s3 = elementAs<OdDgShape3d>(element);
    for (OdUInt32 i = 0; i < s3.getVerticesCount(); ++i)
      vertices.push_back(s3.getVertexAt(i));
    shape = &s3;
  }
  recordClosedElement(
    *shape, true,
    [&]() {
      OdSmartPtr<OdDgPolygon3dGeometryCacheAction> a = appendAction<OdDgPolygon3dGeometryCacheAction>(9);
      for (const OdGePoint3d& p : vertices)
        a->addVertex(p);
    },
    [&](std::size_t, std::size_t) {
      OdSmartPtr<OdDgPolyline3dGeometryCacheAction> a = appendAction<OdDgPolyline3dGeometryCacheAction>(1);
      for (const OdGePoint3d& p : vertices)
        a->addVertex(p);
    });
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertEllipse(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgGraphicsElement* ellipse = nullptr;
  std::function<void()> geometry;
  if (const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(element.get()))
  {
    ellipse = e2;
    geometry = [this, e2]() {
      OdSmartPtr<OdDgEllipse2dGeometryCacheAction> a = appendAction<OdDgEllipse2dGeometryCacheAction>(8);
      a->setCenter(e2->getOrigin());
      a->setPrimaryRadius(e2->getPrimaryAxis());
      a->setSecondaryRadius(e2->getSecondaryAxis());
      a->setRotationAngle(e2->getRotationAngle());
    };
  }
  else
  {
    const OdDgEllipse3d& e3 = elementAs<OdDgEllipse3d>(element);
    ellipse = &e3;
    geometry = [this, &e3]() {
      OdSmartPtr<OdDgEllipse3dGeometryCacheAction> a = appendAction<OdDgEllipse3dGeometryCacheAction>(7);
      a->setCenter(e3.getOrigin());
      a->setPrimaryRadius(e3.getPrimaryAxis());
      a->setSecondaryRadius(e3.getSecondaryAxis());
      a->setRotation(e3.getRotation());
    };
  }
  recordClosedElement(*ellipse, true, geometry, [this](std::size_t first, std::size_t last) {
    appendCopies(first, last);
  });
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertArc(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  if (const OdDgArc2d* arc = dynamic_cast<const OdDgArc2d*>(element.get()))
  {
    OdSmartPtr<OdDgArc2dGeometryCacheAction> a = appendAction<OdDgArc2dGeometryCacheAction>(6);
    a->setCenter(arc->getOrigin());
    a->setPrimaryRadius(arc->getPrimaryAxis());
    a->setSecondaryRadius(arc->getSecondaryAxis());
    a->setRotationAngle(arc->getRotationAngle());
    a->setStartAngle(arc->getStartAngle());
    a->setSweepAngle(arc->getSweepAngle());
    a->setDepth(priorityOf(*arc));
    return true;
  }
  const OdDgArc3d& arc = elementAs<OdDgArc3d>(element);
  OdSmartPtr<OdDgArc3dGeometryCacheAction> a = appendAction<OdDgArc3dGeometryCacheAction>(5);
  a->setCenter(arc.getOrigin());
  a->setPrimaryRadius(arc.getPrimaryAxis());
  a->setSecondaryRadius(arc.getSecondaryAxis());
  a->setOrientation(frameOfQuaternion(arc.getRotation()));
  a->setStartAngle(arc.getStartAngle());
  a->setSweepAngle(arc.getSweepAngle());
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertCone(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgCone& cone = elementAs<OdDgCone>(element);
  OdSmartPtr<OdDgConeGeometryCacheAction> a = appendAction<OdDgConeGeometryCacheAction>(11);
  a->setBaseCenter(cone.getCenter1());
  a->setTopCenter(cone.getCenter2());
  a->setBaseRadius(cone.getRadius1());
  a->setTopRadius(cone.getRadius2());
  const OdGeMatrix3d frame = frameOfQuaternion(cone.getRotation());
  OdGeVector3d xAxis = OdGeVector3d::kXAxis, yAxis = OdGeVector3d::kYAxis;
  xAxis.transformBy(frame);
  yAxis.transformBy(frame);
  a->setXAxis(xAxis);
  a->setYAxis(yAxis);
  // Bit 15 of the properties asks for the cone without its cap faces.
  a->setCapped(!cone.getPropertyBit15());
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertBSplineSurface(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgBSplineSurface& surface = elementAs<OdDgBSplineSurface>(element);
  OdUInt8 orderU = 0, orderV = 0;
  bool rational = false, closedU = false, closedV = false;
  OdInt32 polesU = 0, polesV = 0;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector knotsU(1e-9), knotsV(1e-9);
  const OdResult read = surface.getBSplineSurfaceData(orderU, orderV, rational, closedU, closedV, polesU, polesV,
                                                      poles, weights, knotsU, knotsV);
  if (read != eOk)
  {
    onWarning(unreadDefinition("B-spline surface", surface, read));
    return false;
  }
  OdSmartPtr<OdDgBSplineSurfaceGeometryCacheAction> a = appendAction<OdDgBSplineSurfaceGeometryCacheAction>(27);
  const OdResult taken =
    a->setNurbsData(orderU, orderV, rational, closedU, closedV, polesU, polesV, poles, weights, knotsU, knotsV);
  if (taken != eOk)
  {
    // Poles or weights that do not make the grid the counts promise.
    onWarning(unreadDefinition("B-spline surface", surface, taken));
    return false;
  }
  a->setPropertyBit15Flag(surface.getPropertyBit15());
  OdUInt32 rulesU = 0, rulesV = 0;
  if (surface.getNumberOfRuleLinesU(rulesU) == eOk)
    a->setNumberOfRuleLinesU(static_cast<OdInt32>(rulesU));
  if (surface.getNumberOfRuleLinesV(rulesV) == eOk)
    a->setNumberOfRuleLinesV(static_cast<OdInt32>(rulesV));
  const OdUInt32 boundaries = surface.getBoundariesCount();
  for (OdUInt32 i = 0; i < boundaries; ++i)
  {
    std::vector<OdGePoint2d> points;
    if (surface.getBoundary(i, points) == eOk)
    {
      OdGePoint2dArray boundary;
      boundary.reserve(static_cast<OdGePoint2dArray::size_type>(points.size()));
      for (const OdGePoint2d& q : points)
        boundary.push_back(q);
      a->addBoundary(boundary);
    }
  }
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertBSplineCurve(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  int order = 0;
  bool rational = false, closed = false;
  std::vector<OdGePoint3d> poles;
  OdGeKnotVector knots(1e-9);
  OdGeDoubleArray weights;
  OdResult read = eOk;
  const OdDgGraphicsElement* curve = nullptr;
  if (const OdDgBSplineCurve2d* c2 = dynamic_cast<const OdDgBSplineCurve2d*>(element.get()))
  {
    OdGePoint2dArray poles2d;
    read = c2->getControlPoints(order, rational, closed, poles2d, knots, weights);
    for (const OdGePoint2d& p : poles2d)
      poles.emplace_back(p.x, p.y, 0.0);
    curve = c2;
  }
  else
  {
    const OdDgBSplineCurve3d& c3 = elementAs<OdDgBSplineCurve3d>(element);
    OdGePoint3dArray poles3d;
    read = c3.getControlPoints(order, rational, closed, poles3d, knots, weights);
    poles.assign(poles3d.begin(), poles3d.end());
    curve = &c3;
  }
  if (read != eOk)
  {
    // A curve whose definition does not read would be recorded empty.
    onWarning(unreadDefinition("B-spline curve", *curve, read));
    return false;
  }
  recordClosedElement(
    *curve, closed,
    [&]() {
      OdSmartPtr<OdDgBSplineCurve3dGeometryCacheAction> a = appendAction<OdDgBSplineCurve3dGeometryCacheAction>(26);
      a->setClosed(closed);
      a->setOrder(order);
      a->setRational(rational);
      a->setKnots(knots);
      a->setPoles(poles);
      if (rational)
        a->setWeights(std::vector<double>(weights.begin(), weights.end()));
    },
    [this](std::size_t first, std::size_t last) { appendCopies(first, last); });
  return true;
}

bool OdGiDrawDgnElementToCreateCache::convertCurve(const OdDgElementPtr& element)
{
  updateTraitsFromElement(*element);
  const OdDgGraphicsElement& source = elementAs<OdDgGraphicsElement>(element);
  OdGeNurbCurve3d nurbs;
  bool hasGeometry = false;
  if (const OdDgCurve2d* c2 = dynamic_cast<const OdDgCurve2d*>(element.get()))
    hasGeometry = c2->getCurveGeometry(nurbs);
  else
    hasGeometry = elementAs<OdDgCurve3d>(element).getCurveGeometry(nurbs);
  if (!hasGeometry)
    return false;
  OdDgBSplineCurve3dPtr spline = odDgCreateBSplineCurve3d();
  copyCurveProperties(source, *spline);
  if (spline->setFromOdGeCurve(nurbs) != eOk)
    return false;
  const bool wasNested = m_nestedRecording;
  m_nestedRecording = true;
  bool converted = false;
  try
  {
    converted = convertBSplineCurve(OdDgElementPtr(spline.get()));
  }
  catch (...)
  {
    m_nestedRecording = wasNested;
    throw;
  }
  m_nestedRecording = wasNested;
  return converted;
}

void OdGiDrawDgnElementToCreateCache::copyCurveProperties(const OdDgGraphicsElement& from, OdDgGraphicsElement& to)
{
  // The element's symbology and class travel with the curve that stands
  // for it; a property the new element refuses stays at its default.
  to.setLevelEntryId(from.getLevelEntryId());
  to.setColorIndex(from.getColorIndex());
  to.setLineWeight(from.getLineWeight());
  to.setLineStyleEntryId(from.getLineStyleEntryId());
  to.setElementClass(from.getElementClass(), false);
}

OdSmartPtr<OdDgHatchPatternGeometryCacheAction> OdGiDrawDgnElementToCreateCache::createHatchPatternAction(
  const OdDgElement& element)
{
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> none;
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&element);
  // Only closed, patterned elements have a pattern to give.
  const OdDgHatchPatternEntry* entry = graphic ? graphic->getClosedElementLinkage() : nullptr;
  if (!entry || entry->pattern.isNull())
    return none;
  const OdDgHatchPattern* pattern = dynamic_cast<const OdDgHatchPattern*>(entry->pattern.get());
  if (!pattern)
    return none;
  auto copyLineSymbology = [pattern](OdDgHatchPatternGeometryCacheAction& a) {
    const OdDgHatchPatternValues* values = odDgPatternValues(pattern);
    if (!values)
      return;
    if (values->hasLineStyle())
      a.setLineStyle(values->getLineStyle());
    if (values->hasLineWeight())
      a.setLineWeight(values->getLineWeight());
    if (values->hasColor())
      a.setLineColor(values->getColor());
  };
  if (dynamic_cast<const OdDgCrossHatchPattern*>(pattern))
  {
    OdSmartPtr<OdDgHatchPatternGeometryCacheAction> a = createAction<OdDgHatchPatternGeometryCacheAction>(49);
    // Spacings and angles are the pattern's own lines: always given.
    a->setFirstSpacing(pattern->getSpacing(0));
    a->setFirstAngle(pattern->getAngle(0));
    a->setSecondSpacing(pattern->getSpacing(1));
    a->setSecondAngle(pattern->getAngle(1));
    copyLineSymbology(*a);
    return a;
  }
  if (dynamic_cast<const OdDgLinearHatchPattern*>(pattern))
  {
    OdSmartPtr<OdDgHatchPatternGeometryCacheAction> a = createAction<OdDgHatchPatternGeometryCacheAction>(49);
    a->setFirstSpacing(pattern->getSpacing(0));
    a->setFirstAngle(pattern->getAngle(0));
    copyLineSymbology(*a);
    return a;
  }
  if (dynamic_cast<const OdDgDWGHatchPattern*>(pattern))
  {
    OdSmartPtr<OdDgHatchPatternGeometryCacheAction> a = createAction<OdDgHatchPatternGeometryCacheAction>(49);
    for (const DWGHatchLine& line : pattern->getDwgHatchLines())
      a->addHatchLine(line);
    // The lines are written only while the DWG-lines bit says so.
    a->setBit14(true);
    return a;
  }
  // Symbol and proxy patterns have no cache form.
  return none;
}

void OdGiDrawDgnElementToCreateCache::appendFillFlag(bool on)
{
  appendAction<OdDgSetTraitsDataGeometryCacheAction>(28)->setFillType(on ? 1u : 0u);
}

void OdGiDrawDgnElementToCreateCache::openClosedElement(const OdDgGraphicsElement& element, ClosedElementState& state)
{
  const OdUInt32 fillType = element.getFillType();
  if (fillType == 2)
  {
    appendAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40)->setGradient(element.getGradientFill());
    state.gradient = true;
  }
  if (fillType != 0)
  {
    appendFillFlag(true);
    state.filled = true;
  }
}

void OdGiDrawDgnElementToCreateCache::closeClosedElement(const ClosedElementState& state)
{
  if (state.gradient)
    appendAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40)->setNoGradient(true);
  if (state.filled)
    appendFillFlag(false);
}

void OdGiDrawDgnElementToCreateCache::appendHatchPattern(const OdDgElement& element, std::size_t first,
                                                         std::size_t last)
{
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> hatch = createHatchPatternAction(element);
  if (hatch.isNull())
    return;
  for (std::size_t i = first; i < last && i < m_actions.size(); ++i)
    hatch->addNestedAction(copyAction(*m_actions[i]));
  appendAction(OdDgGeometryCacheActionPtr(hatch.get()));
}

bool OdGiDrawDgnElementToCreateCache::needsOutline(const ClosedElementState& state) const
{
  return !state.gradient && state.filled && m_fillColor != m_color;
}

void OdGiDrawDgnElementToCreateCache::appendCopies(std::size_t first, std::size_t last)
{
  // Copied before appending: the range must not see its own copies.
  std::vector<OdDgGeometryCacheActionPtr> copies;
  for (std::size_t i = first; i < last && i < m_actions.size(); ++i)
    copies.push_back(copyAction(*m_actions[i]));
  for (const OdDgGeometryCacheActionPtr& c : copies)
    m_actions.push_back(c);
}

OdDgGeometryCacheActionPtr OdGiDrawDgnElementToCreateCache::copyAction(const OdDgGeometryCacheAction& action)
{
  OdDgGeometryCacheActionPtr copy = createGeometryCacheAction(static_cast<OdUInt16>(action.getType()));
  copy->setData(action.getData());
  return copy;
}

void OdGiDrawDgnElementToCreateCache::rollBackTo(std::size_t count)
{
  while (m_actions.size() > count)
    m_actions.pop_back();
}

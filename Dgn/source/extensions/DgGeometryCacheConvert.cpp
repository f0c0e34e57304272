#include "extensions/DgGeometryCacheConvert.h"
#include "elements/DgNewObject.h"
#include "elements/DgGraphicsElementPE.h"

#include <algorithm>
#include <cmath>

#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "linkages/DgDependencyKinds.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgHatchPatternKinds.h"
#include "elements/DgHatchPatterns.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "OdDoubleToInt.h"
#include "OdError.h"
#include "geometry/DgArcElements.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSmartSolid.h"
#include "OdMemoryStream.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "record/DgMultiVertexFields.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextProperties.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;

// A 2D action's depth becomes the display priority of what it makes. The
// depth is any double of the cache; a priority is a 32-bit word, so depths
// beyond it draw at its ends, and a NaN at the default priority.
OdInt32 priorityOfDepth(double depth) { return odDoubleToIntClamped<OdInt32>(depth); }
// The application value of the dependency that names the element whose
// cache a placed cache is; tried before the others.
constexpr OdUInt16 kCacheReferenceApp = 17;

// A transform the elements are not moved by: one that collapses an axis,
// or the identity within 1e-8 in every entry.
bool leavesElements(const OdGeMatrix3d& m)
{
  OdGeVector3d axis[3];
  for (int c = 0; c < 3; ++c)
    axis[c] = OdGeVector3d(m[0][c], m[1][c], m[2][c]);
  for (int c = 0; c < 3; ++c)
    if (axis[c].isZeroLength())
      return true;
  if (axis[0].isParallelTo(axis[1]) || axis[1].isParallelTo(axis[2]) || axis[0].isParallelTo(axis[2]))
    return true;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(m[r][c] - (r == c ? 1.0 : 0.0)) > 1e-8)
        return false;
  return true;
}

OdDgGraphicsElement* graphics(OdDgElement& e)
{
  return dynamic_cast<OdDgGraphicsElement*>(&e);
}

// The rotation of a 2D conic: its primary axis turned by `angle` about z,
// the axes being the rows of the rotation's matrix.
OdGeQuaternion turnAboutZ(double angle)
{
  OdGeQuaternion q;
  q.set(OdGeMatrix3d::rotation(-angle, OdGeVector3d::kZAxis));
  return q;
}

constexpr double kPi = 3.141592653589793;

bool isCurveKind(OdUInt32 type) { return (type >= 1 && type <= 2) || (type >= 5 && type <= 10) || type == 26; }

// The points of a profile element that rules start from: a line's ends,
// a line string's or shape's vertices without a closing one, four points
// a third of a curve's range apart. False for any other element.
bool rulePointsOf(const OdDgElement& e, std::vector<OdGePoint3d>& points)
{
  switch (e.getElementType())
  {
  case 3:
    if (const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(&e))
    {
      points = {line->getStartPoint(), line->getEndPoint()};
      return true;
    }
    return false;
  case 4:
  case 6:
    if (const OdDgMultiVertex3d* v = dynamic_cast<const OdDgMultiVertex3d*>(&e))
    {
      points.clear();
      for (OdUInt32 i = 0; i < v->getVerticesCount(); ++i)
        points.push_back(v->getVertexAt(i));
      if (points.size() > 1 && points.front().isEqualTo(points.back()))
        points.pop_back();
      return !points.empty();
    }
    return false;
  case 15:
  case 16:
  case 27:
    if (const OdDgCurveElement3d* c = dynamic_cast<const OdDgCurveElement3d*>(&e))
    {
      double start = 0.0, end = 0.0;
      if (c->getStartParam(start) != eOk || c->getEndParam(end) != eOk)
        return false;
      points.clear();
      for (int i = 0; i < 4; ++i)
      {
        OdGePoint3d p;
        if (c->getPointAtParam(start + i * (end - start) / 3.0, p) != eOk)
          return false;
        points.push_back(p);
      }
      return true;
    }
    return false;
  default:
    return false;
  }
}

// The range of a curve, to tell whether two of them can be joined.
bool paramRange(const OdDgElement& e, double& start, double& end)
{
  const OdDgCurveElement3d* c = dynamic_cast<const OdDgCurveElement3d*>(&e);
  return c && c->getStartParam(start) == eOk && c->getEndParam(end) == eOk;
}

// An arc's or ellipse's rotation from the frame whose columns are its axes.
OdGeQuaternion rotationOf(const OdGeMatrix3d& frame)
{
  OdGeQuaternion q;
  q.set(frame.transpose());
  return q;
}

// The frame a sphere or torus is built in: its axes normalised, a zero
// first axis the x axis, a zero second one the z axis, a second one
// parallel to the first replaced by one perpendicular to it; the third
// their cross product; the centre its origin.
OdGeMatrix3d primitiveFrame(OdGeVector3d x, OdGeVector3d y, const OdGePoint3d& center)
{
  x = x.isZeroLength() ? OdGeVector3d::kXAxis : x.normal();
  y = y.isZeroLength() ? OdGeVector3d::kZAxis : y.normal();
  if (x.isParallelTo(y))
    y = x.perpVector().normal();
  OdGeVector3d z = x.crossProduct(y);
  if (z.isZeroLength())
    z = OdGeVector3d::kZAxis;
  OdGeMatrix3d m;
  m.setCoordSystem(center, x, y, z);
  return m;
}

OdSmartPtr<OdDgArc3d> newArc(const OdGePoint3d& origin, const OdGeMatrix3d& rotation, double primary,
                             double secondary, double start, double sweep)
{
  OdSmartPtr<OdDgArc3d> arc = odDgNewObject<OdDgArc3d>();
  arc->setOrigin(origin);
  arc->setRotation(rotationOf(rotation));
  arc->setPrimaryAxis(primary);
  arc->setSecondaryAxis(secondary);
  arc->setStartAngle(start);
  arc->setSweepAngle(sweep);
  return arc;
}

OdSmartPtr<OdDgLine3d> newLine(const OdGePoint3d& from, const OdGePoint3d& to)
{
  OdSmartPtr<OdDgLine3d> line = odDgNewObject<OdDgLine3d>();
  line->setStartPoint(from);
  line->setEndPoint(to);
  return line;
}

// The run's points in one record rewrite: added a vertex at a time, the
// record is written again for each, the square of the count. Past the
// vertex limit the element keeps the first ones, as one at a time did;
// refused all at once for another reason, they go one at a time.
void addPoints(OdDgMultiVertex3d& element, const std::vector<OdGePoint3d>& points)
{
  const std::size_t kept = std::min<std::size_t>(points.size(), OdDgMultiVertexFields::kMaxVertices);
  if (element.addVertices(std::vector<OdGePoint3d>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(kept))) ==
      eOk)
    return;
  for (const OdGePoint3d& p : points)
    element.addVertex(p);
}
} // namespace

void OdDgConvertDgnCacheToDgElementsTool::setSourceElement(const OdDgElementPtr& element, OdUInt16 cacheVersion,
                                                           const std::vector<OdDgGeometryCacheActionPtr>& actions,
                                                           const OdDgElementId& modelId)
{
  if (!element.isNull())
  {
    m_source = element;
    m_database = element->database();
    if (const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(element.get()))
    {
      m_sourceLevel = g->getLevelEntryId();
      m_sourceColor = g->getColorIndex();
      m_sourceWeight = static_cast<OdUInt32>(g->getLineWeight());
      m_sourceStyle = g->getLineStyleEntryId();
      m_material = g->getMaterial();
      m_elementClass = g->getElementClass();
    }
  }
  m_cacheVersion = cacheVersion;
  m_actions = actions;
  m_modelId = modelId;
  m_fillMode = 0;
  m_level = m_sourceLevel;
  m_color = m_sourceColor;
  m_fillColor = 0;
  m_trueColor = 0;
  m_useTrueColor = m_fillColorSet = false;
  m_weight = m_sourceWeight;
  m_style = m_sourceStyle;
}

OdSmartPtr<OdDgCellHeader3d> OdDgConvertDgnCacheToDgElementsTool::createCell()
{
  OdSmartPtr<OdDgCellHeader3d> cell = odDgNewObject<OdDgCellHeader3d>();
  if (m_database)
    cell->setDatabaseDefaults(m_database, false);
  cell->OdDgElement::setLevelEntryId(m_sourceLevel);
  cell->setColorIndex(m_sourceColor, false);
  cell->setLineWeight(static_cast<OdInt32>(m_sourceWeight), false);
  cell->setLineStyleEntryId(m_sourceStyle, false);
  cell->setName(OdString("GraphicsCache"));
  cell->setElementClass(m_elementClass, false);
  cell->setGroupedHoleDrawOption(true);
  m_owners.push_back(cell);
  walk();
  return cell;
}

void OdDgConvertDgnCacheToDgElementsTool::walk()
{
  // A referenced cache is walked with its own list and position; this
  // walk's come back when it is done.
  const std::size_t resumed = m_index;
  for (m_index = 0; m_index < m_actions.size(); ++m_index)
    if (const OdDgGeometryCacheAction* a = currentAction())
      processAction(*a);
  m_index = resumed;
}

const OdDgGeometryCacheAction* OdDgConvertDgnCacheToDgElementsTool::currentAction() const
{
  return m_index < m_actions.size() ? m_actions[m_index].get() : nullptr;
}

const OdDgGeometryCacheAction* OdDgConvertDgnCacheToDgElementsTool::nextAction()
{
  if (m_index < m_actions.size())
    ++m_index;
  return currentAction();
}

OdUInt32 OdDgConvertDgnCacheToDgElementsTool::typeAt(std::size_t index) const
{
  return index < m_actions.size() && !m_actions[index].isNull() ? m_actions[index]->getType() : 0;
}

// The actions up to the end of the group: the end itself stays current for
// the walk to pass over. A group without its end takes the rest.
void OdDgConvertDgnCacheToDgElementsTool::processGroup(bool toHole)
{
  for (const OdDgGeometryCacheAction* a = nextAction(); m_index < m_actions.size(); a = nextAction())
  {
    const OdUInt32 type = typeAt(m_index);
    if (type == 22 || (toHole && type == 23))
      return;
    if (a)
      processAction(*a);
  }
}

void OdDgConvertDgnCacheToDgElementsTool::pushOwner(const OdDgElementPtr& owner)
{
  m_owners.push_back(owner);
}

void OdDgConvertDgnCacheToDgElementsTool::popOwner()
{
  if (m_owners.size() > 1)
    m_owners.pop_back();
}

void OdDgConvertDgnCacheToDgElementsTool::convertComplexString()
{
  OdSmartPtr<OdDgComplexString> chain = odDgNewObject<OdDgComplexString>();
  addToOwner(*chain);
  applyTraits(*chain);
  chain->setPropertyBit11(1);
  pushOwner(chain);
  // Its members are moved one by one: the chain itself is not.
  processGroup(false);
  popOwner();
}

void OdDgConvertDgnCacheToDgElementsTool::convertComplexGroup()
{
  // A hole anywhere in the group, however deep, makes it a region.
  bool region = false;
  int depth = 0;
  for (std::size_t k = m_index + 1; k < m_actions.size() && !region; ++k)
  {
    const OdUInt32 type = typeAt(k);
    if (type == 20 || type == 21)
      ++depth;
    else if (type == 23)
      region = true;
    else if (type == 22 && depth-- == 0)
      break;
  }
  if (!region)
  {
    OdSmartPtr<OdDgComplexShape> shape = odDgNewObject<OdDgComplexShape>();
    addToOwner(*shape);
    applyTraits(*shape);
    shape->setPropertyBit11(1);
    pushOwner(shape);
    processGroup(false);
    if (!m_material.isNull())
      shape->setMaterial(m_material);
    applyFill(*shape);
    popOwner();
    return;
  }
  OdSmartPtr<OdDgCellHeader3d> cell = odDgNewObject<OdDgCellHeader3d>();
  addToOwner(*cell);
  applyTraits(*cell);
  pushOwner(cell);
  convertBoundary(false);
  while (typeAt(m_index) == 23 && m_index < m_actions.size())
    convertBoundary(true);
  if (!m_material.isNull())
    cell->setMaterial(m_material);
  applyFill(*cell);
  popOwner();
}

// One boundary of a region: the actions after the current one up to the
// next hole mark or the group's end. Pieces of more than one curve go into
// a complex shape of their own.
void OdDgConvertDgnCacheToDgElementsTool::convertBoundary(bool hole)
{
  int pieces = 0;
  int depth = 0;
  for (std::size_t k = m_index + 1; k < m_actions.size() && pieces < 3; ++k)
  {
    const OdUInt32 type = typeAt(k);
    if (depth == 0 && (type == 22 || type == 23))
      break;
    if (type == 20 || type == 21)
    {
      if (depth++ == 0)
        ++pieces;
    }
    else if (type == 22)
      --depth;
    else if (depth == 0 && ((type >= 1 && type <= 2) || (type >= 5 && type <= 10) || type == 26))
      ++pieces;
  }
  OdSmartPtr<OdDgComplexShape> shape;
  if (pieces > 1)
  {
    shape = odDgNewObject<OdDgComplexShape>();
    addToOwner(*shape);
    applyTraits(*shape);
    shape->setPropertyBit15(hole);
    pushOwner(shape);
  }
  processGroup(true);
  if (pieces > 1)
    popOwner();
  else if (hole)
    if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(m_owners.back().get()))
    {
      const std::vector<OdDgElementPtr> members = cell->members(false);
      if (!members.empty())
        if (OdDgGraphicsElement* g = graphics(*members.back()))
          g->setPropertyBit15(true);
    }
}

void OdDgConvertDgnCacheToDgElementsTool::processAction(const OdDgGeometryCacheAction& action)
{
  if (action.isRawData())
    return;
  const auto as = [&action](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    const T* a = dynamic_cast<const T*>(&action);
    if (!a)
      throw OdError_NotThatKindOfClass(action.isA(), T::desc());
    return a;
  };
  switch (action.getType())
  {
  case 1:
  case 2:
  {
    std::vector<OdGePoint3d> points;
    double depth = 0.0;
    if (action.getType() == 1)
    {
      const OdDgPolyline3dGeometryCacheAction* a = as((OdDgPolyline3dGeometryCacheAction*)nullptr);
      for (OdUInt32 i = 0; i < a->getVertexCount(); ++i)
        points.push_back(a->getVertexAt(i));
    }
    else
    {
      const OdDgPolyline2dGeometryCacheAction* a = as((OdDgPolyline2dGeometryCacheAction*)nullptr);
      for (OdUInt32 i = 0; i < a->getVertexCount(); ++i)
        points.push_back(OdGePoint3d(a->getVertexAt(i).x, a->getVertexAt(i).y, 0.0));
      depth = a->getDepth();
    }
    convertPolyline(points, action.getType() == 2, depth);
    break;
  }
  case 9:
  case 10:
  {
    std::vector<OdGePoint3d> points;
    double depth = 0.0;
    if (action.getType() == 9)
    {
      const OdDgPolygon3dGeometryCacheAction* a = as((OdDgPolygon3dGeometryCacheAction*)nullptr);
      for (OdUInt32 i = 0; i < a->getVertexCount(); ++i)
        points.push_back(a->getVertexAt(i));
    }
    else
    {
      const OdDgPolygon2dGeometryCacheAction* a = as((OdDgPolygon2dGeometryCacheAction*)nullptr);
      for (OdUInt32 i = 0; i < a->getVertexCount(); ++i)
        points.push_back(OdGePoint3d(a->getVertexAt(i).x, a->getVertexAt(i).y, 0.0));
      depth = a->getDepth();
    }
    convertPolygon(points, filled(), action.getType() == 10, depth);
    break;
  }
  case 5:
  {
    const OdDgArc3dGeometryCacheAction* a = as((OdDgArc3dGeometryCacheAction*)nullptr);
    OdGeQuaternion q;
    q.set(a->getOrientation().transpose());
    convertArc(a->getCenter(), q, a->getPrimaryRadius(), a->getSecondaryRadius(), a->getStartAngle(),
               a->getSweepAngle(), nullptr);
    break;
  }
  case 6:
  {
    const OdDgArc2dGeometryCacheAction* a = as((OdDgArc2dGeometryCacheAction*)nullptr);
    const double depth = a->getDepth();
    convertArc(OdGePoint3d(a->getCenter().x, a->getCenter().y, 0.0), turnAboutZ(a->getRotationAngle()),
               a->getPrimaryRadius(), a->getSecondaryRadius(), a->getStartAngle(), a->getSweepAngle(), &depth);
    break;
  }
  case 7:
  {
    const OdDgEllipse3dGeometryCacheAction* a = as((OdDgEllipse3dGeometryCacheAction*)nullptr);
    convertEllipse(a->getCenter(), a->getRotation(), a->getPrimaryRadius(), a->getSecondaryRadius(), nullptr);
    break;
  }
  case 8:
  {
    const OdDgEllipse2dGeometryCacheAction* a = as((OdDgEllipse2dGeometryCacheAction*)nullptr);
    const double depth = a->getDepth();
    convertEllipse(OdGePoint3d(a->getCenter().x, a->getCenter().y, 0.0), turnAboutZ(a->getRotationAngle()),
                   a->getPrimaryRadius(), a->getSecondaryRadius(), &depth);
    break;
  }
  case 11:
    convertCone(*as((OdDgConeGeometryCacheAction*)nullptr));
    break;
  case 12:
    convertTorus(*as((OdDgTorusGeometryCacheAction*)nullptr));
    break;
  case 16:
  case 17:
  case 18:
    convertProfileGroup(action);
    break;
  case 30:
    convertSlab(*as((OdDgSlabSolidGeometryCacheAction*)nullptr));
    break;
  case 31:
    convertSphere(*as((OdDgSphereGeometryCacheAction*)nullptr));
    break;
  case 49:
    convertHatchPattern(*as((OdDgHatchPatternGeometryCacheAction*)nullptr));
    break;
  case 26:
    convertBSplineCurve(*as((OdDgBSplineCurve3dGeometryCacheAction*)nullptr));
    break;
  case 25:
    convertMesh(*as((OdDgMeshGeometryCacheAction*)nullptr));
    break;
  case 27:
    convertBSplineSurface(*as((OdDgBSplineSurfaceGeometryCacheAction*)nullptr));
    break;
  case 13:
  {
    const OdGeMatrix3d m = as((OdDgPushTransformGeometryCacheAction*)nullptr)->getTransform();
    m_transforms.push_back(m);
    m_transform = m_transform * m;
    break;
  }
  case 14:
    if (!m_transforms.empty())
    {
      m_transform = m_transform * m_transforms.back().inverse();
      m_transforms.pop_back();
    }
    break;
  case 20:
    convertComplexString();
    break;
  case 21:
    convertComplexGroup();
    break;
  case 24:
    convertBrep(*as((OdDgBrepGeometryCacheAction*)nullptr));
    break;
  case 28:
    setTraits(*as((OdDgSetTraitsDataGeometryCacheAction*)nullptr));
    break;
  case 34:
    placeReferencedCache(*as((OdDgOriginAndRotationGeometryCacheAction*)nullptr));
    break;
  case 37:
    convertText(*as((OdDgTextGeometryCacheAction*)nullptr));
    break;
  case 40:
    setByLevel(*as((OdDgByLevelOrGradientDataGeometryCacheAction*)nullptr));
    break;
  case 41:
  {
    const OdDgExtraDataSectionBeginGeometryCacheAction* a = as((OdDgExtraDataSectionBeginGeometryCacheAction*)nullptr);
    if (a->isIntegerForm() && !m_levelLocked)
      m_level = a->getIntegerValue();
    break;
  }
  default:
    break;
  }
}

void OdDgConvertDgnCacheToDgElementsTool::applyTraits(OdDgElement& element) const
{
  OdDgGraphicsElement* g = graphics(element);
  if (!g)
    return;
  // A kind's own defaults may rewrite its record (a text takes its
  // style): they come first, on their own.
  if (m_database)
    g->setDatabaseDefaults(m_database, false);
  OdUInt32 color = m_color;
  if (m_useTrueColor && m_database)
    color = OdDgColorTable::getColorIndexByRGB(m_database, m_trueColor);
  // Every element the cache gives passes here: its symbology reaches the
  // record bytes in one header write rather than one per field.
  g->changeHeaderFields([&] {
    // The element is no member of the database: its level is taken as it
    // stands, without counting it among the level's elements.
    g->OdDgElement::setLevelEntryId(m_level);
    g->setColorIndex(color, false);
    g->setLineStyleEntryId(m_style, false);
    g->setLineWeight(static_cast<OdInt32>(m_weight), false);
    g->setElementClass(m_elementClass, false);
  });
  if (m_modifiersGiven)
  {
    if (OdDgCurveElement3d* c = dynamic_cast<OdDgCurveElement3d*>(g))
    {
      c->setLineStyleScale(m_lineStyleScale);
      c->setLineStyleModifiers(m_modifiers);
    }
    else if (OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(g))
    {
      c2->setLineStyleScale(m_lineStyleScale);
      c2->setLineStyleModifiers(m_modifiers);
    }
  }
  // A cell the cache gives draws its holes as the cache drew them.
  if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(g))
    cell->setGroupedHoleDrawOption(true);
}

void OdDgConvertDgnCacheToDgElementsTool::applyFill(OdDgElement& element) const
{
  OdDgGraphicsElement* g = graphics(element);
  if (!g)
    return;
  if (m_fillMode == 1 || m_fillMode == 2)
  {
    if (m_gradientFill)
    {
      g->setColorIndex(m_fillColor, false);
      g->setGradientFill(m_gradient, true);
    }
    else if (m_fillColorSet)
    {
      g->setColorIndex(m_fillColor, false);
      g->setFillColor(m_fillColor, true);
    }
    else
      g->setFillColor(g->getColorIndex(), true);
  }
  else if (m_fillMode > 3 && m_fillColorSet)
    g->setColorIndex(m_fillColor, false);
}

void OdDgConvertDgnCacheToDgElementsTool::applyTransform(OdDgElement& element) const
{
  if (m_transformSuspended || leavesElements(m_transform))
    return;
  element.transformBy(m_transform);
}

void OdDgConvertDgnCacheToDgElementsTool::addToOwner(OdDgElement& element)
{
  if (m_owners.empty())
    return;
  if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(m_owners.back().get()))
    cell->add(&element);
  else if (OdDgComplexCurve* chain = dynamic_cast<OdDgComplexCurve*>(m_owners.back().get()))
    if (OdDgGraphicsElement* g = graphics(element))
      chain->add(g);
}

void OdDgConvertDgnCacheToDgElementsTool::convertPolyline(const std::vector<OdGePoint3d>& points, bool twoD,
                                                          double depth)
{
  if (versioned() && m_fillMode == 3)
    return;
  // The vertices go in before the symbology: a new multi-vertex element
  // whose header was set first refuses them (eInvalidInput).
  OdSmartPtr<OdDgLineString3d> line = odDgNewObject<OdDgLineString3d>();
  addPoints(*line, points);
  applyTraits(*line);
  if (twoD)
    line->setDisplayHeaderValue(priorityOfDepth(depth));
  addToOwner(*line);
  applyTransform(*line);
}

void OdDgConvertDgnCacheToDgElementsTool::convertPolygon(const std::vector<OdGePoint3d>& points, bool filledMode,
                                                         bool twoD, double depth)
{
  // 3D runs make shapes when filled or by the newer rules; 2D runs make
  // open line strings only by the newer rules and unfilled.
  const bool shape = twoD ? !(versioned() && !filledMode) : (versioned() || filledMode);
  OdDgElementPtr made;
  if (shape)
  {
    OdSmartPtr<OdDgShape3d> s = odDgNewObject<OdDgShape3d>();
    addPoints(*s, points);
    applyTraits(*s);
    applyFill(*s);
    if (!m_material.isNull())
      s->setMaterial(m_material);
    made = s;
  }
  else
  {
    OdSmartPtr<OdDgLineString3d> l = odDgNewObject<OdDgLineString3d>();
    addPoints(*l, points);
    applyTraits(*l);
    made = l;
  }
  if (twoD)
    if (OdDgGraphicsElement* g = graphics(*made))
      g->setDisplayHeaderValue(priorityOfDepth(depth));
  addToOwner(*made);
  applyTransform(*made);
}

void OdDgConvertDgnCacheToDgElementsTool::convertArc(const OdGePoint3d& center, const OdGeQuaternion& rotation,
                                                     double primary, double secondary, double start, double sweep,
                                                     const double* depth)
{
  if (versioned() && m_fillMode == 3)
    return;
  OdSmartPtr<OdDgArc3d> arc = odDgNewObject<OdDgArc3d>();
  applyTraits(*arc);
  arc->setOrigin(center);
  arc->setPrimaryAxis(primary);
  arc->setSecondaryAxis(secondary);
  arc->setStartAngle(start);
  arc->setSweepAngle(sweep);
  arc->setRotation(rotation);
  if (depth)
    arc->setDisplayHeaderValue(priorityOfDepth(*depth));
  addToOwner(*arc);
  applyTransform(*arc);
}

void OdDgConvertDgnCacheToDgElementsTool::convertEllipse(const OdGePoint3d& center, const OdGeQuaternion& rotation,
                                                         double primary, double secondary, const double* depth)
{
  // Ellipses are made whatever the fill mode; the newer rules fill them
  // unless the mode is 3, the older ones only when filled.
  OdSmartPtr<OdDgEllipse3d> ellipse = odDgNewObject<OdDgEllipse3d>();
  ellipse->setOrigin(center);
  ellipse->setRotation(rotation);
  ellipse->setPrimaryAxis(primary);
  ellipse->setSecondaryAxis(secondary);
  applyTraits(*ellipse);
  if (versioned() || filled())
  {
    if (m_fillMode != 3)
      applyFill(*ellipse);
    if (!m_material.isNull())
      ellipse->setMaterial(m_material);
  }
  if (depth)
    ellipse->setDisplayHeaderValue(priorityOfDepth(*depth));
  addToOwner(*ellipse);
  applyTransform(*ellipse);
}

OdDgGraphicsElement* OdDgConvertDgnCacheToDgElementsTool::lastMade() const
{
  if (m_owners.empty())
    return nullptr;
  std::vector<OdDgElementPtr> members;
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(m_owners.back().get()))
    members = cell->members(false);
  else if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(m_owners.back().get()))
    members = chain->getMembers(false);
  return members.empty() || members.back().isNull() ? nullptr : graphics(*members.back());
}

// The pattern goes to what was made last: a hatch after nothing is lost.
void OdDgConvertDgnCacheToDgElementsTool::convertHatchPattern(const OdDgHatchPatternGeometryCacheAction& a)
{
  if (a.isBit(5))
    return;
  OdDgGraphicsElement* target = lastMade();
  if (!target)
    return;
  const int type = a.isBit(14) ? OdDgHatchPattern::kDWGPattern
                   : a.isBit(2) ? OdDgHatchPattern::kCrossPattern
                                : OdDgHatchPattern::kLinearPattern;
  OdSmartPtr<OdDgHatchPattern> pattern = createHatchPattern(type);
  OdDgHatchPatternValues* v = odDgPatternValues(pattern.get());
  if (!v)
    return;
  if (type == OdDgHatchPattern::kDWGPattern)
  {
    std::vector<DWGHatchLine> lines;
    for (OdUInt32 i = 0; i < a.getHatchLineCount(); ++i)
      lines.push_back(a.getHatchLine(i));
    v->setHatchLines(lines);
  }
  else
  {
    v->setSpacing(a.getFirstSpacing());
    v->setAngle(a.getFirstAngle());
    if (type == OdDgHatchPattern::kCrossPattern)
    {
      v->setSpacing2(a.getSecondSpacing());
      v->setAngle2(a.getSecondAngle());
    }
  }
  if (a.isBit(6))
    v->setLengthValue(a.getTolerance());
  if (a.isBit(7))
    v->setLineStyle(a.getLineStyle());
  if (a.isBit(8))
    v->setLineWeight(a.getLineWeight());
  if (a.isBit(9))
    v->setColor(a.getLineColor());
  if (a.isBit(11))
  {
    const OdGeQuaternion q = a.getPatternRotation();
    const double r[4] = {q.w, q.x, q.y, q.z};
    v->setRotation(r);
  }
  if (a.isBit(12))
    v->setOffset(a.getPatternOffset());
  OdDgHatchPatternEntry entry;
  entry.type = static_cast<OdDgHatchPatternEntry::Type>(type);
  entry.pattern = pattern;
  target->setHatchPattern(entry);
}

void OdDgConvertDgnCacheToDgElementsTool::convertCone(const OdDgConeGeometryCacheAction& a)
{
  OdSmartPtr<OdDgCone> cone = odDgNewObject<OdDgCone>();
  applyTraits(*cone);
  cone->setRadius1(a.getBaseRadius());
  cone->setRadius2(a.getTopRadius());
  // Type 4 for a truncated cone, 2 for a cylinder.
  cone->setConeType(std::fabs(a.getBaseRadius() - a.getTopRadius()) > 1e-10 ? 4 : 2);
  cone->setCapped(a.isCapped());
  cone->setSurfaceFlag(!a.isCapped());
  cone->setCenter1(a.getBaseCenter());
  cone->setCenter2(a.getTopCenter());
  // The rows of the cone's rotation are its axes, the last the normal of
  // its end circles.
  OdGeVector3d x = a.getXAxis(), y = a.getYAxis();
  if (!x.isZeroLength())
    x.normalize();
  if (!y.isZeroLength())
    y.normalize();
  const OdGeVector3d z = x.crossProduct(y);
  OdGeMatrix3d rows;
  const OdGeVector3d axes[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
  {
    rows[r][0] = axes[r].x;
    rows[r][1] = axes[r].y;
    rows[r][2] = axes[r].z;
  }
  OdGeQuaternion q;
  q.set(rows);
  cone->setRotation(q);
  if (!m_material.isNull())
    cone->setMaterial(m_material);
  addToOwner(*cone);
  applyTransform(*cone);
}

OdDgElementPtr OdDgConvertDgnCacheToDgElementsTool::newBody(bool solid, OdUInt32 type)
{
  OdDgElementPtr body;
  if (solid)
  {
    OdSmartPtr<OdDgSolid> s = odDgNewObject<OdDgSolid>();
    s->setSolidType(type);
    body = s;
  }
  else
  {
    OdSmartPtr<OdDgSurface> s = odDgNewObject<OdDgSurface>();
    s->setSurfaceType(type);
    body = s;
  }
  addToOwner(*body);
  applyTraits(*body);
  return body;
}

void OdDgConvertDgnCacheToDgElementsTool::addBodyPart(const OdDgElementPtr& body, const OdDgElementPtr& part,
                                                      bool rule, const OdGeMatrix3d& frame, bool traits)
{
  OdDgGraphicsElement* g = graphics(*part);
  if (!g)
    return;
  if (traits)
    applyTraits(*g);
  if (rule)
    g->setElementClass(4, false);
  // The body holds its parts where they are: each is moved on its own.
  if (!leavesElements(frame))
    g->transformBy(frame);
  applyTransform(*g);
  OdDgSurfaceSolidAccessor accessor(body);
  if (rule)
    accessor.addRuleElement(part);
  else
    accessor.addBoundaryElement(part);
}

namespace
{
// The lines that join two profiles element by element; false when they do
// not pair up (other classes, counts or ranges, or an element no rule can
// start from).
bool ruleLinesBetween(const std::vector<OdDgElementPtr>& p, const std::vector<OdDgElementPtr>& q,
                      std::vector<OdDgElementPtr>& rules)
{
  if (p.size() != q.size())
    return false;
  for (std::size_t i = 0; i < p.size(); ++i)
  {
    if (p[i]->isA() != q[i]->isA())
      return false;
    const OdInt32 type = p[i]->getElementType();
    if (type == 15 || type == 16 || type == 27)
    {
      double s1 = 0, e1 = 0, s2 = 0, e2 = 0;
      if (!paramRange(*p[i], s1, e1) || !paramRange(*q[i], s2, e2) || std::fabs(s1 - s2) > 1e-10 ||
          std::fabs(e1 - e2) > 1e-10)
        return false;
    }
    std::vector<OdGePoint3d> from, to;
    if (!rulePointsOf(*p[i], from) || !rulePointsOf(*q[i], to) || from.size() != to.size())
      return false;
    for (std::size_t k = 0; k < from.size(); ++k)
      rules.push_back(newLine(from[k], to[k]));
  }
  return true;
}

// The arcs the points of a profile run along when it turns by `angle`
// about the axis through `origin` along `axis`; false for no turn or an
// element no rule can start from.
bool ruleArcsOf(const std::vector<OdDgElementPtr>& profile, const OdGePoint3d& origin, const OdGeVector3d& axis,
                double angle, std::vector<OdDgElementPtr>& rules)
{
  if (std::fabs(angle) <= 1e-10)
    return false;
  const OdGeVector3d normal = angle > 0 ? axis : -axis;
  for (const OdDgElementPtr& e : profile)
  {
    std::vector<OdGePoint3d> points;
    if (!rulePointsOf(*e, points))
      return false;
    for (const OdGePoint3d& p : points)
    {
      const OdGePoint3d center = origin + axis * (p - origin).dotProduct(axis);
      OdGeVector3d ref = p - center;
      const double radius = ref.length();
      ref = radius > 0 ? ref / radius : normal.perpVector().normal();
      OdGeMatrix3d frame;
      frame.setCoordSystem(OdGePoint3d::kOrigin, ref, normal.crossProduct(ref), normal);
      rules.push_back(newArc(center, frame, radius, radius, 0.0, std::fabs(angle)));
    }
  }
  return true;
}

std::vector<OdDgElementPtr> membersOfCell(const OdDgElementPtr& cell)
{
  const OdDgCellHeaderElement* c = dynamic_cast<const OdDgCellHeaderElement*>(cell.get());
  return c ? c->members(false) : std::vector<OdDgElementPtr>();
}

// Copies of a profile's elements, each moved by `m`.
std::vector<OdDgElementPtr> movedCopies(const std::vector<OdDgElementPtr>& profile, const OdGeMatrix3d& m)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementPtr& e : profile)
  {
    OdDgElementPtr copy = odDgFreeCopyOfElement(*e);
    copy->transformBy(m);
    out.push_back(copy);
  }
  return out;
}
} // namespace

std::vector<OdDgElementPtr> OdDgConvertDgnCacheToDgElementsTool::collectProfiles(bool split)
{
  std::vector<OdDgElementPtr> profiles;
  const auto newCollector = [this] {
    OdSmartPtr<OdDgCellHeader3d> collector = odDgNewObject<OdDgCellHeader3d>();
    pushOwner(collector);
    return collector;
  };
  OdDgElementPtr collector = newCollector();
  bool converted = false;
  int solids = 0, complexes = 0;
  for (const OdDgGeometryCacheAction* a = nextAction(); m_index < m_actions.size(); a = nextAction())
  {
    const OdUInt32 type = typeAt(m_index);
    if (type == 16 || type == 17 || type == 18)
      ++solids;
    else if (type == 19)
    {
      if (solids == 0)
        break;
      --solids;
    }
    else if (type == 20 || type == 21)
      ++complexes;
    else if (type == 22)
    {
      // A closed complex group of a begin solid is one profile.
      if (split && complexes == 1)
      {
        profiles.push_back(collector);
        popOwner();
        collector = newCollector();
        converted = false;
      }
      --complexes;
    }
    else if (type != 23 && solids == 0 && isCurveKind(type) && a)
    {
      processAction(*a);
      converted = true;
    }
  }
  popOwner();
  if (converted)
    profiles.push_back(collector);
  return profiles;
}

void OdDgConvertDgnCacheToDgElementsTool::convertProfileGroup(const OdDgGeometryCacheAction& action)
{
  const OdUInt32 kind = action.getType();
  bool capped = false;
  if (const auto* s = dynamic_cast<const OdDgBeginSolidGeometryCacheAction*>(&action))
    capped = s->isSolid();
  else if (const auto* x = dynamic_cast<const OdDgBeginExtrusionSolidGeometryCacheAction*>(&action))
    capped = x->isCapped();
  else if (const auto* r = dynamic_cast<const OdDgBeginRevolutionSolidGeometryCacheAction*>(&action))
    capped = r->isCapped();
  else
    throw OdError_NotThatKindOfClass(action.isA(), OdDgBeginSolidGeometryCacheAction::desc());
  const std::size_t begin = m_index;

  // Swept profiles are collected where the cache recorded them; a begin
  // solid's are moved one by one as they are made.
  std::vector<OdDgElementPtr> profiles;
  {
    const bool was = m_transformSuspended;
    m_transformSuspended = kind != 16 || was;
    struct Restore
    {
      bool& flag;
      bool was;
      ~Restore() { flag = was; }
    } restore{m_transformSuspended, was};
    profiles = collectProfiles(kind == 16);
  }
  std::vector<std::vector<OdDgElementPtr>> parts;
  for (const OdDgElementPtr& p : profiles)
    parts.push_back(membersOfCell(p));
  std::vector<OdDgElementPtr> rules;
  bool made = false;
  if (kind == 16)
  {
    if (parts.size() == 1)
    {
      // One profile of an even count is its two halves.
      const std::vector<OdDgElementPtr> all = parts[0];
      parts.clear();
      if (all.size() >= 2 && all.size() % 2 == 0)
      {
        parts.emplace_back(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2));
        parts.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
      }
    }
    made = parts.size() >= 2;
    for (std::size_t i = 1; made && i < parts.size(); ++i)
      made = ruleLinesBetween(parts[i - 1], parts[i], rules);
  }
  else if (parts.size() == 1 && !parts[0].empty())
  {
    if (kind == 17)
    {
      const auto& x = static_cast<const OdDgBeginExtrusionSolidGeometryCacheAction&>(action);
      parts.push_back(movedCopies(parts[0], OdGeMatrix3d::translation(x.getExtrusionVector())));
      made = ruleLinesBetween(parts[0], parts[1], rules);
    }
    else
    {
      const auto& r = static_cast<const OdDgBeginRevolutionSolidGeometryCacheAction&>(action);
      OdGeVector3d axis = r.getXAxis().crossProduct(r.getZAxis());
      axis = axis.isZeroLength() ? OdGeVector3d::kYAxis : axis.normal();
      parts.push_back(movedCopies(parts[0], OdGeMatrix3d::rotation(r.getSweepAngle(), axis, r.getCenter())));
      made = ruleArcsOf(parts[0], r.getCenter(), axis, r.getSweepAngle(), rules);
    }
  }
  if (!made)
  {
    // The group's actions are walked again as ordinary ones; its end
    // solid is then passed over.
    m_index = begin;
    return;
  }
  const OdDgElementPtr body = newBody(capped, kind == 18 ? (capped ? 1 : 8) : 0);
  // The swept body is moved as a whole by the transform in force; the
  // begin solid's profiles and rules were made where they belong.
  const OdGeMatrix3d none;
  const auto add = [&](const OdDgElementPtr& part, bool rule) {
    OdDgGraphicsElement* g = graphics(*part);
    if (!g)
      return;
    if (rule)
      g->setElementClass(4, false);
    else
      applyTraits(*g);
    if (kind != 16)
      applyTransform(*g);
    OdDgSurfaceSolidAccessor accessor(body);
    if (rule)
      accessor.addRuleElement(part);
    else
      accessor.addBoundaryElement(part);
  };
  for (const std::vector<OdDgElementPtr>& profile : parts)
    for (const OdDgElementPtr& e : profile)
      add(odDgFreeCopyOfElement(*e), false);
  for (const OdDgElementPtr& rule : rules)
    add(rule, true);
  if (OdDg3dObject* b = dynamic_cast<OdDg3dObject*>(body.get()))
    b->setBoundaryElementCount(static_cast<OdInt32>(parts.back().size()));
  if (!m_material.isNull())
    body->setMaterial(m_material);
}

void OdDgConvertDgnCacheToDgElementsTool::convertSlab(const OdDgSlabSolidGeometryCacheAction& a)
{
  const OdDgElementPtr body = newBody(a.isCapped(), 0);
  const OdGeVector3d u = a.getXAxis(), v = a.getYAxis();
  const auto corners = [&](const OdGePoint3d& c, double along, double across) {
    const OdGeVector3d du = u * (along / 2.0), dv = v * (across / 2.0);
    return std::vector<OdGePoint3d>{c - du - dv, c + du - dv, c + du + dv, c - du + dv, c - du - dv};
  };
  const std::vector<OdGePoint3d> base = corners(a.getBaseCenter(), a.getBaseXSize(), a.getBaseYSize());
  const std::vector<OdGePoint3d> top = corners(a.getTopCenter(), a.getTopXSize(), a.getTopYSize());
  const OdGeMatrix3d none;
  for (const std::vector<OdGePoint3d>* ring : {&base, &top})
  {
    OdSmartPtr<OdDgShape3d> shape = odDgNewObject<OdDgShape3d>();
    addPoints(*shape, *ring);
    addBodyPart(body, shape, false, none, true);
  }
  for (int i = 0; i < 4; ++i)
    addBodyPart(body, newLine(base[i], top[i]), true, none, true);
  if (!m_material.isNull())
    body->setMaterial(m_material);
}

void OdDgConvertDgnCacheToDgElementsTool::convertSphere(const OdDgSphereGeometryCacheAction& a)
{
  const OdDgElementPtr body = newBody(false, 8);
  const OdGeMatrix3d frame = primitiveFrame(a.getXAxis(), a.getYAxis(), a.getCenter());
  const double r1 = a.getRadius(), r2 = a.getSecondaryRadius(), start = a.getStartAngle(),
               sweep = a.getSweepAngle();
  // The meridian stands in the xz plane, turned about the z axis for the
  // rule meridians.
  const OdGeMatrix3d upright = OdGeMatrix3d::rotation(-kPi / 2.0, OdGeVector3d::kXAxis);
  const auto meridian = [&](double turn) {
    return newArc(OdGePoint3d::kOrigin, OdGeMatrix3d::rotation(turn, OdGeVector3d::kZAxis) * upright, r1, r2, start,
                  sweep);
  };
  addBodyPart(body, meridian(0.0), false, frame, true);
  addBodyPart(body, meridian(0.0), false, frame, true);
  // Parallels through the meridian's start, middle and end.
  for (double t : {start, start + sweep / 2.0, start + sweep})
  {
    const OdGePoint3d p = upright * OdGePoint3d(r1 * std::cos(t), r2 * std::sin(t), 0.0);
    const double radius = std::fabs(p.x);
    addBodyPart(body, newArc(OdGePoint3d(0, 0, p.z), OdGeMatrix3d(), radius, radius, 0.0, 2.0 * kPi), true, frame,
                true);
  }
  for (double turn : {kPi / 2.0, kPi, 3.0 * kPi / 2.0})
    addBodyPart(body, meridian(turn), true, frame, true);
  if (!m_material.isNull())
    body->setMaterial(m_material);
}

void OdDgConvertDgnCacheToDgElementsTool::convertTorus(const OdDgTorusGeometryCacheAction& a)
{
  const bool solid = a.isCapped();
  const OdDgElementPtr body = newBody(solid, solid ? 1 : 8);
  const OdGeMatrix3d frame = primitiveFrame(a.getXAxis(), a.getYAxis(), a.getCenter());
  const double major = a.getMajorRadius(), minor = a.getMinorRadius(), sweep = a.getSweepAngle();
  const OdGeMatrix3d upright = OdGeMatrix3d::rotation(-kPi / 2.0, OdGeVector3d::kXAxis);
  const OdGePoint3d origin(major, 0.0, 0.0);
  // The section circle, turned about the z axis.
  const auto section = [&](double turn, bool ellipse) -> OdDgElementPtr {
    const OdGeMatrix3d about = OdGeMatrix3d::rotation(turn, OdGeVector3d::kZAxis);
    if (!ellipse)
      return newArc(about * origin, about * upright, minor, minor, 0.0, 2.0 * kPi);
    OdSmartPtr<OdDgEllipse3d> e = odDgNewObject<OdDgEllipse3d>();
    e->setOrigin(about * origin);
    e->setRotation(rotationOf(about * upright));
    e->setPrimaryAxis(minor);
    e->setSecondaryAxis(minor);
    return e;
  };
  addBodyPart(body, section(0.0, true), false, frame, true);
  addBodyPart(body, section(sweep, true), false, frame, true);
  for (double turn : {sweep / 4.0, sweep / 2.0, 3.0 * sweep / 4.0})
    addBodyPart(body, section(turn, false), true, frame, true);
  // Arcs about the axis through four points of the section.
  for (double t : {0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0})
  {
    const OdGePoint3d p = origin + upright * OdGeVector3d(minor * std::cos(t), minor * std::sin(t), 0.0);
    const double radius = std::fabs(p.x);
    addBodyPart(body, newArc(OdGePoint3d(0, 0, p.z), OdGeMatrix3d(), radius, radius, p.x < 0 ? kPi : 0.0, sweep),
                true, frame, true);
  }
  if (!m_material.isNull())
    body->setMaterial(m_material);
}

void OdDgConvertDgnCacheToDgElementsTool::convertBSplineCurve(const OdDgBSplineCurve3dGeometryCacheAction& a)
{
  // A definition the curve element refuses ends this curve only: what was
  // added stays and the walk goes on.
  try
  {
    OdDgBSplineCurve3dPtr curve = odDgCreateBSplineCurve3d();
    OdGePoint3dArray poles;
    for (const OdGePoint3d& p : a.getPoles())
      poles.push_back(p);
    OdGeDoubleArray weights;
    for (double w : a.getWeights())
      weights.push_back(w);
    curve->setControlPoints(a.getOrder(), a.isRational(), a.isClosed(), poles, a.getKnots(), weights);
    applyTraits(*curve);
    addToOwner(*curve);
    applyTransform(*curve);
    if (a.isClosed())
    {
      applyFill(*curve);
      if (!m_material.isNull())
        curve->setMaterial(m_material);
    }
  }
  catch (const OdError& e)
  {
    if (e.code() == eNotInitializedYet)
      throw;
  }
}

void OdDgConvertDgnCacheToDgElementsTool::convertMesh(const OdDgMeshGeometryCacheAction& a)
{
  OdSmartPtr<OdDgMeshFaceLoops> mesh = odDgNewObject<OdDgMeshFaceLoops>();
  applyTraits(*mesh);
  addToOwner(*mesh);
  mesh->setUseColorIndices(false);
  mesh->setUseDoubleColors(a.getUseDoubleColors());
  mesh->setUseNormals(a.getUseNormals());
  mesh->setUseParameters(a.getUseTextureParameters());
  for (OdUInt32 i = 0; i < a.getPointCount(); ++i)
    mesh->addPoint(a.getPoint(i));
  for (OdUInt32 i = 0; i < a.getFaceCount(); ++i)
  {
    const OdDgGeometryCacheMeshFace face = a.getFace(i);
    mesh->addFace(std::vector<OdDgMeshVertexData>(face.vertices().begin(), face.vertices().end()));
  }
  if (!m_material.isNull())
    mesh->setMaterial(m_material);
  applyTransform(*mesh);
}

void OdDgConvertDgnCacheToDgElementsTool::convertBSplineSurface(const OdDgBSplineSurfaceGeometryCacheAction& a)
{
  OdSmartPtr<OdDgBSplineSurface> surface = odDgNewObject<OdDgBSplineSurface>();
  if (m_database)
    surface->setDatabaseDefaults(m_database, false);
  addToOwner(*surface);
  OdUInt8 orderU = 0, orderV = 0;
  bool rational = false, closedU = false, closedV = false;
  OdInt32 polesU = 0, polesV = 0;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector knotsU(1e-9), knotsV(1e-9);
  a.getNurbsData(orderU, orderV, rational, closedU, closedV, polesU, polesV, poles, weights, knotsU, knotsV);
  // A definition the surface refuses leaves it empty; its symbology and
  // boundaries still follow, as for any surface that cannot be built.
  surface->setBSplineSurfaceData(orderU, orderV, rational, closedU, closedV, polesU, polesV, poles, weights, knotsU,
                                 knotsV);
  surface->setPropertyBit15(a.getPropertyBit15Flag());
  surface->setNumberOfRuleLinesU(static_cast<OdUInt32>(a.getNumberOfRuleLinesU()));
  surface->setNumberOfRuleLinesV(static_cast<OdUInt32>(a.getNumberOfRuleLinesV()));
  for (OdUInt32 i = 0; i < a.getBoundaryCount(); ++i)
  {
    OdGePoint2dArray shared;
    a.getBoundary(i, shared);
    const OdGePoint2dArray& boundary = shared;
    surface->addBoundary(std::vector<OdGePoint2d>(boundary.begin(), boundary.end()));
  }
  applyTraits(*surface);
  if (!m_material.isNull())
    surface->setMaterial(m_material);
  applyTransform(*surface);
}

void OdDgConvertDgnCacheToDgElementsTool::convertBrep(const OdDgBrepGeometryCacheAction& action)
{
  OdSmartPtr<OdDgCellHeader3d> cell = odDgNewObject<OdDgCellHeader3d>();
  applyTraits(*cell);
  cell->setName(OdString(action.isSolid() ? "Smart Solid" : "Smart Surface"));
  addToOwner(*cell);
  OdGeMatrix3d placement = action.getTransformation();
  const OdGePoint3d origin(placement[0][3], placement[1][3], placement[2][3]);
  for (int r = 0; r < 3; ++r)
    placement[r][3] = 0.0;
  // Bodies are stored in B-rep units: the default model's solid extent
  // gives how many make one design unit (2^32 - 1 when it has none).
  double s = 1.0;
  if (m_database)
  {
    OdDgElementPtr m = m_database->getDefaultModelId().openObject();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(m.get()))
    {
      const double v = model->getSolidSize();
      s = v > 0.0 ? 1000.0 / v : 1000.0 / 4294967295.0;
    }
  }
  cell->setOrigin(origin);
  cell->setTransformation(OdGeMatrix3d::scaling(s) * placement);
  cell->storeModelId(m_modelId);
  // The body's bytes go into the cell's store, with its B-rep linkage and
  // name, so that the cell is a smart solid (or surface) like one read
  // from a file. A body without bytes has nothing to store: the cell stays
  // a plain named cell instead of a B-rep whose store is empty.
  const std::vector<OdUInt8>& body = action.getBrepData();
  if (!body.empty())
  {
    OdStreamBufPtr stream = OdMemoryStream::create(body.size());
    stream->putBytes(body.data(), body.size());
    odDgStoreSmartSolidBRep(cell.get(), stream.get(), action.isSolid(), !action.isSolid(), action.getTrailingValue());
    cell->setName(OdString(action.isSolid() ? "Smart Solid" : "Smart Surface"));
  }
  if (!m_material.isNull())
    cell->setMaterial(m_material);
  for (const OdDgElementPtr& child : cell->members(true))
    if (OdDgGraphicsElement* g = graphics(*child))
    {
      if (m_database)
        g->setDatabaseDefaults(m_database, false);
      applyTraits(*g);
    }
  applyTransform(*cell);
  cell->setFaceMaterialList(faceMaterialsAfter(m_index));
}

std::vector<OdDgCellHeader3d::FaceMaterial> OdDgConvertDgnCacheToDgElementsTool::faceMaterialsAfter(
  std::size_t bodyIndex) const
{
  // The traits actions right after a body name its faces (one-based); the
  // first face of a material carries the material, the faces after it
  // until the next material share it. The walk reaches these actions
  // afterwards as traits like any other.
  std::vector<OdDgCellHeader3d::FaceMaterial> list;
  OdDgCellHeader3d::FaceMaterial current(0, {});
  for (std::size_t i = bodyIndex + 1; i < m_actions.size() && typeAt(i) == 28; ++i)
  {
    const OdDgSetTraitsDataGeometryCacheAction* traits =
      dynamic_cast<const OdDgSetTraitsDataGeometryCacheAction*>(m_actions[i].get());
    if (!traits || traits->isRawData() || !traits->hasExtraValue())
      continue;
    if (traits->hasMaterial())
    {
      if (!current.second.empty())
        list.push_back(current);
      current.first = traits->getMaterial() == ~OdUInt64(0) ? 0 : traits->getMaterial();
      current.second.clear();
    }
    current.second.push_back(traits->getExtraValue() - 1);
  }
  if (!current.second.empty())
    list.push_back(current);
  return list;
}

void OdDgConvertDgnCacheToDgElementsTool::convertText(const OdDgTextGeometryCacheAction& a)
{
  OdSmartPtr<OdDgText3d> text = odDgNewObject<OdDgText3d>();
  applyTraits(*text);
  text->setText(a.getText());
  text->setOrigin(a.getOrigin());
  text->setOrientation(a.getRotation());
  text->setCharacterWidth(a.getWidth());
  text->setCharacterHeight(a.getHeight());
  text->setFontEntryId(a.getFontEntryId());
  // A decoration or background the action only partly gives takes the
  // rest from the text's own symbology.
  const OdUInt32 color = text->getColorIndex();
  const OdUInt32 style = static_cast<OdUInt32>(text->getLineStyleEntryId());
  const OdUInt32 weight = static_cast<OdUInt32>(text->getLineWeight());
  const auto given = [](bool has, OdUInt32 value, OdUInt32 own) { return has ? value : own; };
  if (a.hasUnderlineValue1() || a.hasUnderlineValue2() || a.hasUnderlineValue3())
    text->setUnderlineStyle(given(a.hasUnderlineValue1(), a.getUnderlineValue1(), color),
                            given(a.hasUnderlineValue2(), a.getUnderlineValue2(), style),
                            given(a.hasUnderlineValue3(), a.getUnderlineValue3(), weight));
  if (a.hasOverlineValue1() || a.hasOverlineValue2() || a.hasOverlineValue3())
    text->setOverlineStyle(given(a.hasOverlineValue1(), a.getOverlineValue1(), color),
                           given(a.hasOverlineValue2(), a.getOverlineValue2(), style),
                           given(a.hasOverlineValue3(), a.getOverlineValue3(), weight));
  // The background values: fill colour, border colour, border line style,
  // border weight, padding.
  if (a.hasBackgroundValue1() || a.hasBackgroundValue2() || a.hasBackgroundValue3() || a.hasBackgroundValue4() ||
      a.hasBackgroundMargins())
  {
    const OdDgTextGeometryCacheAction::DoublePair pad =
      a.hasBackgroundMargins() ? a.getBackgroundMargins() : OdDgTextGeometryCacheAction::DoublePair(0.0, 0.0);
    text->setBackground(given(a.hasBackgroundValue3(), a.getBackgroundValue3(), style),
                        given(a.hasBackgroundValue4(), a.getBackgroundValue4(), weight),
                        given(a.hasBackgroundValue2(), a.getBackgroundValue2(), color),
                        given(a.hasBackgroundValue1(), a.getBackgroundValue1(), color),
                        OdGeVector2d(pad.first, pad.second));
  }
  if (a.getScriptFlag())
    text->setCharacterSpacing(a.hasScriptKind() && a.getScriptKind() ? OdDgTextProperties::kSpacingFixedWidth
                                                                      : OdDgTextProperties::kSpacingAbsolute,
                              a.hasScriptScale() ? a.getScriptScale() : 1.0);
  text->setUnderlineFlag(a.isUnderlined());
  text->setUnderlineStyleFlag(a.getUnderlineSymbologyFlag());
  text->setOverlineFlag(a.isOverlined());
  text->setOverlineStyleFlag(a.getOverlineSymbologyFlag());
  text->setVerticalFlag(a.getVerticalFlag());
  text->setBoldFlag(a.getBoldFlag());
  text->setItalicsFlag(a.getItalicFlag());
  text->setBackgroundFlag(a.getBackgroundFlag());
  if (a.hasLineWeight())
    text->setLineWeight(static_cast<OdInt32>(a.getLineWeight()), false);
  if (a.hasUnderlineOffset())
    text->setUnderlineOffset(a.getUnderlineOffset());
  if (a.hasOverlineOffset())
    text->setOverlineOffset(a.getOverlineOffset());
  if (a.hasSlantAngle())
    text->setSlantAngle(a.getSlantAngle());
  addToOwner(*text);
  applyTransform(*text);
}

void OdDgConvertDgnCacheToDgElementsTool::setTraits(const OdDgSetTraitsDataGeometryCacheAction& a)
{
  if (a.hasColorIndex() && !m_colorByLevel)
  {
    m_color = a.getColorIndex();
    m_useTrueColor = false;
  }
  if (a.hasTrueColor() && !m_colorByLevel)
  {
    m_trueColor = a.getTrueColor();
    m_useTrueColor = true;
  }
  if (a.hasFillColorIndex() && !m_fillColorByLevel)
  {
    m_fillColor = a.getFillColorIndex();
    m_fillColorSet = true;
  }
  if (a.hasLineWeight() && !m_weightByLevel)
    m_weight = a.getLineWeight();
  if (a.hasLineStyle() && !m_styleByLevel)
    m_style = a.getLineStyle();
  if (a.hasMaterial() && m_database)
  {
    const OdUInt64 handle = a.getMaterial();
    m_material = handle && handle != ~OdUInt64(0) ? m_database->getElementId(handle) : OdDgElementId();
  }
  // A traits action's transparency stays with the action (it is written
  // back with it); the elements made from the cache keep their own.
  if (a.hasFillType())
  {
    m_fillMode = a.getFillType();
    m_gradientFill = m_gradientGiven;
  }
  if (a.hasLineStyleModifiers())
  {
    m_lineStyleScale = a.getLineStyleScale();
    m_modifiers = a.getLineStyleModifiers();
    m_modifiersGiven = true;
  }
}

void OdDgConvertDgnCacheToDgElementsTool::setByLevel(const OdDgByLevelOrGradientDataGeometryCacheAction& a)
{
  if (a.hasByLevelFlags())
  {
    m_colorByLevel = a.isColorByLevel();
    m_fillColorByLevel = a.isFillColorByLevel();
    m_styleByLevel = a.isLineStyleByLevel();
    m_weightByLevel = a.isLineWeightByLevel();
    if (m_colorByLevel)
    {
      m_color = 0xFFFFFFFFu;
      m_useTrueColor = false;
    }
    if (m_fillColorByLevel)
    {
      m_fillColor = 0xFFFFFFFFu;
      m_fillColorSet = true;
    }
    if (m_weightByLevel)
      m_weight = 0xFFFFFFFFu;
    if (m_styleByLevel)
      m_style = 0x7FFFFFFF;
  }
  if (a.hasFillItem())
  {
    m_gradientGiven = !a.isNoGradient();
    if (m_gradientGiven)
      m_gradient = a.getGradient();
  }
}

OdDgElementId OdDgConvertDgnCacheToDgElementsTool::findReferencedCacheElement(const OdDgElement& element) const
{
  OdDgDatabase* db = element.database() ? element.database() : m_database;
  if (!db)
    return OdDgElementId();
  std::vector<OdDgElementIdDependency> deps;
  for (const OdDgLinkageBytes* b : element.linkages().linkages(kDependencyLinkage))
  {
    OdDgElementIdDependency d;
    if (odDgReadElementIdDependency(*b, d) && !d.roots.empty())
      deps.push_back(d);
  }
  for (int pass = 0; pass < 2; ++pass)
    for (const OdDgElementIdDependency& d : deps)
    {
      if ((d.appValue == kCacheReferenceApp) != (pass == 0))
        continue;
      const OdDgElementId id = db->getElementId(d.roots.front());
      if (id.isNull())
        continue;
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->hasXAttribute(OdDgGeometryCacheXAttribute::kHandlerId))
        return id;
    }
  return OdDgElementId();
}

void OdDgConvertDgnCacheToDgElementsTool::placeReferencedCache(const OdDgOriginAndRotationGeometryCacheAction& a)
{
  OdDgElementPtr searched = m_referenced.empty() ? m_source : m_referenced.back().openObject();
  if (searched.isNull())
    return;
  const OdDgElementId found = findReferencedCacheElement(*searched);
  if (found.isNull())
    return;
  // A cache that leads back to one being converted would never end.
  if ((!m_source.isNull() && found == m_source->elementId()) ||
      std::find(m_referenced.begin(), m_referenced.end(), found) != m_referenced.end())
    return;
  OdDgElementPtr referenced = found.openObject();
  OdUInt16 version = m_cacheVersion;
  std::vector<OdDgGeometryCacheActionPtr> actions = odDgReadGeometryCacheActions(*referenced, version);
  // Scaled for this conversion only: the referenced element's own cache
  // stays as it is.
  if (std::fabs(m_cacheScale - 1.0) > 1e-10)
    for (OdDgGeometryCacheActionPtr& action : actions)
      action = odDgScaledCacheActionCopy(*action, m_cacheScale);
  if (actions.empty())
    return;
  const OdGeMatrix3d placement = a.placement();
  m_referenced.push_back(found);
  m_transforms.push_back(placement);
  m_transform = placement * m_transform;
  const bool levelLocked = m_levelLocked;
  const OdUInt16 cacheVersion = m_cacheVersion;
  m_levelLocked = true;
  m_cacheVersion = version;
  std::vector<OdDgGeometryCacheActionPtr> interrupted;
  interrupted.swap(m_actions);
  m_actions = actions;
  walk();
  m_actions.swap(interrupted);
  m_levelLocked = levelLocked;
  m_cacheVersion = cacheVersion;
  m_transform = m_transforms.back().inverse() * m_transform;
  m_transforms.pop_back();
  m_referenced.pop_back();
}

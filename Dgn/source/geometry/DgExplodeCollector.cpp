#include "geometry/DgExplodeCollector.h"

#include "elements/DgComplexTree.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <vector>

#include "geometry/DgArcElements.h"
#include "geometry/DgMultiVertexRecord.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "linkages/DgGeometryUtils.h"
#include "record/DgConicFields.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgWiresWorldGeometry.h"
#include "text/DgTextTableClasses.h"
#include "OdGeQuaternion.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeNurbCurve3d.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgLevelClasses.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// The traits draw the element's area filled.
constexpr OdUInt32 kContourFill = 0x8000;

// Shapes, complex shapes, ellipses and B-spline curves bound an area; so
// does a grouped hole, which draws its area with the holes as one shell.
bool isClosedKind(const OdDgElement& e)
{
  const OdInt32 type = e.getElementType();
  if (type == 2)
  {
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e);
    return cell && cell->isGroupedHole();
  }
  return type == 6 || type == 14 || type == 15 || type == 27;
}

bool isIdentity(const OdGeMatrix3d& m)
{
  return m.isEqualTo(OdGeMatrix3d());
}

bool differsFromOne(double v)
{
  return std::fabs(v - 1.0) > 1e-10;
}

// The line-style transform scale an element's transform applies to its
// line style, lent for one call and given back on every way out.
struct LentScaleValue
{
  LentScaleValue(const OdDgElement& e, double lent) : m_e(const_cast<OdDgElement&>(e)), m_own(e.getScaleValue())
  {
    m_e.setScaleValue(lent);
  }
  ~LentScaleValue() { m_e.setScaleValue(m_own); }
  OdDgElement& m_e;
  double m_own;
};

// A drawable is being drawn; the flag goes back on every way out.
struct FlagScope
{
  FlagScope(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
  ~FlagScope() { m_flag = m_old; }
  bool& m_flag;
  bool m_old;
};
} // namespace

OdGiDrawDgnElementForExplode::OdGiDrawDgnElementForExplode()
{
  // Every primitive reaches the simplifier as drawn: unstyled (a dashed
  // line is one piece, not its dashes). Elements draw for an explode, so
  // that what branches on it (patterns left out, cones as their circles,
  // the explode tolerance) does so here; shapes and line strings explode
  // through their own operations, not through this drawing.
  setLinetypesEnabled(false);
  setRegenType(kOdGiForExplode);
  OdGiBaseVectorizer::setDrawContext(static_cast<OdGiContextForDgDatabase*>(this));
  OdGiGeometrySimplifier::setDrawContext(static_cast<OdGiConveyorContext*>(this));
  setDestGeometry(static_cast<OdGiGeometrySimplifier*>(this));
}

OdGiDrawDgnElementForExplode::~OdGiDrawDgnElementForExplode()
{
  m_elements.clear();
}

OdResult OdGiDrawDgnElementForExplode::explodeElement(const OdDgElement& element, OdDgObjectArray& out)
{
  const std::size_t before = out.size();
  m_is3d = false;
  try
  {
    if (dynamic_cast<const OdDgGraphicsElement*>(&element))
    {
      m_is3d = element.is3d();
      const OdDgElementId modelId = element.getRootModelId();
      if (!modelId.isNull() && !modelId.isErased())
      {
        OdDgElementPtr opened = modelId.openObject();
        if (opened.get())
        {
          const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
          if (!model)
            throw OdError(eNotThatKindOfClass);
          m_uorScale = model->convertWorkingUnitsToUORs(1.0);
        }
      }
    }
    setDatabase(element.database());
    m_started = true;
    drawElement(&element);
  }
  catch (const OdEdCancel&)
  {
    // The user's cancel ends the whole run, not this element.
    throw;
  }
  catch (...)
  {
    // Whatever went wrong, the element cannot be exploded; what was
    // collected so far is not handed over.
    return eCannotExplodeEntity;
  }
  collectInto(out);
  return out.size() > before ? eOk : eCannotExplodeEntity;
}

// An explosion takes what the element is made of, shown or not: nested
// elements are copied whatever their display state, and those drawn
// instead (under a clip, or the contents of definitions and models) are
// drawn the same way.
bool OdGiDrawDgnElementForExplode::needDraw(OdUInt32) const
{
  return true;
}

void OdGiDrawDgnElementForExplode::drawElement(const OdGiDrawable* drawable)
{
  // The base vectorizer sets the drawable's traits and nesting up, then
  // draws it through the world draw and, when that leaves it to the
  // viewport, through the viewport draw.
  OdGiBaseVectorizer::draw(drawable);
}

void OdGiDrawDgnElementForExplode::draw(const OdGiDrawable* drawable)
{
  if (!drawable)
    return;
  if (!m_started)
  {
    // Drawn directly, not through explodeElement: taken as the element.
    m_started = true;
    drawElement(drawable);
    return;
  }
  drawNested(drawable, explodeOnlyWhenTransformFirst());
}

void OdGiDrawDgnElementForExplode::drawNested(const OdGiDrawable* drawable, bool onlyWhenTransformFirst)
{
  const OdDgElement* element = dynamic_cast<const OdDgElement*>(drawable);
  // What is no DGN element (lights, foreign drawables) becomes what it
  // draws.
  if (!element)
  {
    OdGiBaseVectorizer::draw(drawable);
    return;
  }
  const bool container = dynamic_cast<const OdDgSharedCellDefinition*>(element) ||
                         dynamic_cast<const OdDgModel*>(element) || drawsThrough(*element);
  if (!container && !m_passThrough)
  {
    OdDgElementPtr copy;
    OdResult r;
    {
      // The copy's line style moves in the units of the model it is drawn
      // in.
      LentScaleValue lent(*element, m_uorScale);
      r = element->getTransformedCopy(getModelToWorldTransform(), copy);
    }
    if (r == eOk && copy.get())
    {
      addToList(copy);
      return;
    }
    if (onlyWhenTransformFirst && r != eExplodeBeforeTransform)
      return;
    if (m_explodeDepth >= kMaxExplodeDepth)
    {
      warn(OdString("explosion nested too deeply; the innermost pieces are dropped"));
      return;
    }
    OdDgObjectArray pieces;
    if (element->explode(pieces) != eOk)
      return;
    ++m_explodeDepth;
    struct Depth
    {
      int& depth;
      ~Depth() { --depth; }
    } depth{m_explodeDepth};
    for (const OdRxObjectPtr& piece : pieces)
      if (const OdDgElement* e = dynamic_cast<const OdDgElement*>(piece.get()))
        draw(e);
    return;
  }
  // Shared cells inside shared cells multiply their scales; the outermost
  // one starts from the model's units.
  struct KeptScale
  {
    double& scale;
    double old;
    ~KeptScale() { scale = old; }
  } keptScale{m_cellScale, m_cellScale};
  if (const OdDgSharedCellReference* reference = dynamic_cast<const OdDgSharedCellReference*>(element))
  {
    const double s = reference->getTransformation().scale();
    if (std::isfinite(s))
      m_cellScale = differsFromOne(m_cellScale) ? m_cellScale * s : s * m_uorScale;
  }
  FlagScope closed(m_drawingClosedElement, isClosedKind(*element));
  // What is drawn through is taken from its world draw alone.
  drawWorldOnly(drawable);
}

void OdGiDrawDgnElementForExplode::polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* pNormal,
                                            const OdGeVector3d* pExtrusion, OdGiSelectionMarker marker)
{
  if (m_passThrough)
  {
    FlagScope drawn(m_passThrough, false);
    OdGiBaseVectorizer::polyline(n, v, pNormal, pExtrusion, marker);
    return;
  }
  // A single point is no line.
  if (n <= 1 || !v || !odgiAllFinite(v, n))
    return;
  addLinear(std::vector<OdGePoint3d>(v, v + n), false, true);
}

void OdGiDrawDgnElementForExplode::polygon(OdInt32 n, const OdGePoint3d* v)
{
  OdGiDrawDgnElementForExplode::polygon(n, v, nullptr);
}

void OdGiDrawDgnElementForExplode::polygon(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* pNormal)
{
  if (m_passThrough)
  {
    FlagScope drawn(m_passThrough, false);
    OdGiBaseVectorizer::polygon(n, v, pNormal);
    return;
  }
  // One shape, filled when the area was drawn filled: the fill and its
  // outline are one element.
  if (n <= 2 || !v || !odgiAllFinite(v, n))
    return;
  addLinear(std::vector<OdGePoint3d>(v, v + n), true, true);
}

void OdGiDrawDgnElementForExplode::pushClipBoundary(OdGiClipBoundary* boundary)
{
  OdGiBaseVectorizer::pushClipBoundary(boundary);
  m_passThrough = true;
}

void OdGiDrawDgnElementForExplode::pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* clipInfo)
{
  OdGiBaseVectorizer::pushClipBoundary(boundary, clipInfo);
  m_passThrough = true;
}

void OdGiDrawDgnElementForExplode::popClipBoundary()
{
  OdGiBaseVectorizer::popClipBoundary();
  m_passThrough = false;
}

bool OdGiDrawDgnElementForExplode::placeByModelTransform(OdDgElementPtr& element) const
{
  const OdGeMatrix3d xform = getModelToWorldTransform();
  if (isIdentity(xform) || element->transformBy(xform) == eOk)
    return true;
  OdDgElementPtr copy;
  {
    LentScaleValue lent(*element, m_uorScale);
    if (element->getTransformedCopy(xform, copy) != eOk || !copy.get())
      return false;
  }
  element = copy;
  return true;
}

void OdGiDrawDgnElementForExplode::addGeometryElement(OdDgElementPtr& element, bool transform)
{
  if (!element.get())
    return;
  if (transform && !placeByModelTransform(element))
    return;
  applyTraits(*element);
  // A cell's members take the symbology as well; its holes draw solid.
  if (element->getElementType() == 2)
    odDgVisitDescendantsWhile(*element, true, [&](OdDgElement& child) {
      OdDgGraphicsElement* member = dynamic_cast<OdDgGraphicsElement*>(&child);
      if (!member)
        throw OdError(eNotThatKindOfClass);
      applyTraits(*member);
      if (member->displayHeader().hasDisplayBlock() && member->getPropertyBit15())
        member->setLineStyleEntryId(0);
      return false;
    });
  addToList(element);
}

void OdGiDrawDgnElementForExplode::addToList(const OdDgElementPtr& element)
{
  if (element.get())
    m_elements.push_back(element);
}

void OdGiDrawDgnElementForExplode::collectInto(OdDgObjectArray& out) const
{
  out.reserve(out.size() + m_elements.size());
  for (const OdDgElementPtr& e : m_elements)
    out.push_back(OdRxObjectPtr(e.get()));
}

void OdGiDrawDgnElementForExplode::applyTraits(OdDgElement& piece) const
{
  if (!dynamic_cast<OdDgGraphicsElement*>(&piece))
    return;
  // The piece draws as its part of the element was drawn: the symbology
  // the drawing resolved (level overrides, display styles and references
  // included), not the values stored in the element.
  // The traits as the drawing set them: by level and by cell are kept, not
  // resolved to the level's or the cell's values.
  const OdDgElementId layerId(reinterpret_cast<OdDgElementStub*>(OdGiBaseVectorizer::layer()));
  if (!layerId.isNull() && !layerId.isErased())
  {
    OdDgElementPtr level = layerId.openObject();
    if (const OdDgLevelTableRecord* record = dynamic_cast<const OdDgLevelTableRecord*>(level.get()))
    {
      piece.setLevelEntryId(record->getEntryId());
      piece.setLevelId(layerId);
    }
  }
  piece.setColorIndex(colorIndexOf(OdGiBaseVectorizer::trueColor()));
  piece.setLineWeight(static_cast<OdInt32>(OdGiBaseVectorizer::lineWeight()));
  OdUInt32 style = 0;
  const OdDgElementId lineTypeId(reinterpret_cast<OdDgElementStub*>(OdGiBaseVectorizer::lineType()));
  if (!lineTypeId.isNull() && !lineTypeId.isErased())
  {
    OdDgElementPtr record = lineTypeId.openObject();
    if (const OdDgLineStyleTableRecord* lineStyle = dynamic_cast<const OdDgLineStyleTableRecord*>(record.get()))
      style = lineStyle->getEntryId();
  }
  piece.setLineStyleEntryId(static_cast<OdInt32>(style));
  applyLineStyleScale(piece);
  // Shapes and meshes draw with the material the element drew with.
  const OdInt32 type = piece.getElementType();
  if (type == 6 || type == 105)
  {
    const OdDgElementId material(reinterpret_cast<OdDgElementStub*>(effectiveTraits().material));
    if (!material.isNull() && !material.isErased())
    {
      OdDgElementPtr record = material.openObject();
      if (dynamic_cast<const OdDgMaterialTableRecord*>(record.get()))
        static_cast<OdDgGraphicsElement&>(piece).setMaterial(material);
    }
  }
  // An area drawn filled keeps its fill as a filled shape.
  if (type == 6)
  {
    const OdGiSubEntityTraitsData& traits = effectiveTraits();
    if (traits.drawFlags & kContourFill)
    {
      const OdInt16 index = traits.secondaryTrueColor.colorIndex();
      if (index >= 0)
        piece.setFillColor(static_cast<OdUInt32>(index));
    }
  }
}

void OdGiDrawDgnElementForExplode::applyLineStyleScale(OdDgElement& piece) const
{
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  const double lineTypeScale = traits.lineTypeScale;
  // Within a shared cell the modifiers' lengths and true widths are those
  // of the cell's scale, given in the model's units.
  OdGiDgLinetypeModifiers modifiers;
  const bool withModifiers = traits.lineStyleModifiers != nullptr;
  if (withModifiers)
  {
    modifiers = *traits.lineStyleModifiers;
    if (differsFromOne(m_cellScale) && m_uorScale != 0.0)
    {
      const double k = lineTypeScale / m_uorScale;
      if (modifiers.getDashScaleFlag())
        modifiers.setDashScale(modifiers.getDashScale() * k);
      if (modifiers.getGapScaleFlag())
        modifiers.setGapScale(modifiers.getGapScale() * k);
      if (modifiers.getWidthFlag() && modifiers.getTrueWidthFlag())
      {
        modifiers.setStartWidth(modifiers.getStartWidth() * k);
        modifiers.setEndWidth(modifiers.getEndWidth() * k);
      }
    }
  }
  // The built-in line codes draw at no scale.
  if (static_cast<OdUInt32>(piece.getLineStyleEntryId()) <= 7)
    return;
  const double total = m_cellScale * lineTypeScale;
  const OdInt32 type = piece.getElementType();
  if (!differsFromOne(total) || !std::isfinite(total) || !(type == 3 || type == 4 || type == 16 || type == 6))
    return;
  if (OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(&piece))
  {
    c3->setLineStyleScale(total);
    if (withModifiers)
      c3->setLineStyleModifiers(modifiers);
  }
  else if (OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(&piece))
  {
    c2->setLineStyleScale(total);
    if (withModifiers)
      c2->setLineStyleModifiers(modifiers);
  }
}

// ---------------------------------------------------------------------------
// Primitives into elements.

// The vectorizer hands primitives on already placed by the model
// transform (it maps every point before the geometry sees it), so the
// pieces are in world coordinates and are handed over as they are.
void OdGiDrawDgnElementForExplode::polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*,
                                                const OdGeVector3d*, OdGiSelectionMarker)
{
  // A single point is no line: points reach here as two equal points.
  if (n <= 1 || !v || !odgiAllFinite(v, n))
    return;
  addLinear(std::vector<OdGePoint3d>(v, v + n), false);
}

void OdGiDrawDgnElementForExplode::polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*,
                                               const OdGeVector3d*)
{
  // Two points enclose nothing. The shape takes the points as they are:
  // a shape is closed by its kind, not by a repeated vertex.
  if (n <= 2 || !v || !odgiAllFinite(v, n))
    return;
  addLinear(std::vector<OdGePoint3d>(v, v + n), true);
}

void OdGiDrawDgnElementForExplode::polylineOut(OdInt32 n, const OdGePoint3d* v)
{
  polylineProc(n, v);
}

void OdGiDrawDgnElementForExplode::polygonOut(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*)
{
  polygonProc(n, v);
}


namespace
{
// The x axis of the plane of a normal, as drawings choose it (world Y or
// world Z crossed with the normal).
OdGeVector3d planeXAxis(const OdGeVector3d& n)
{
  const OdGeVector3d x = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? OdGeVector3d::kYAxis.crossProduct(n)
                                                                                 : OdGeVector3d::kZAxis.crossProduct(n);
  return x.normal();
}

bool usableNormal(const OdGeVector3d& n)
{
  return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && n.length() > 1e-12;
}
} // namespace

void OdGiDrawDgnElementForExplode::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                              const OdGeVector3d* pExtrusion)
{
  // Under a clip the circle is cut, which only its chords can show.
  if (m_passThrough)
  {
    OdGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion);
    return;
  }
  // An extrusion draws no differently as an element: it is left out.
  addArc(center, radius, normal, nullptr, Od2PI);
}

void OdGiDrawDgnElementForExplode::circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                              const OdGeVector3d* pExtrusion)
{
  // The simplifier finds the circle through the points and hands it back
  // in the centre form (points on one line come out as a polyline).
  OdGiGeometrySimplifier::circleProc(a, b, c, pExtrusion);
}

void OdGiDrawDgnElementForExplode::circularArcProc(const OdGePoint3d& center, double radius,
                                                   const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                                   double sweepAngle, OdGiArcType arcType,
                                                   const OdGeVector3d* pExtrusion)
{
  // An extruded arc stands as a surface, and a clipped one is cut: both
  // are kept as their chords. Sectors and chords become plain arcs.
  if (pExtrusion || m_passThrough)
  {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
    return;
  }
  if (!std::isfinite(sweepAngle) || sweepAngle == 0.0)
    return;
  addArc(center, radius, normal, &startVector, std::max(-Od2PI, std::min(Od2PI, sweepAngle)));
}

void OdGiDrawDgnElementForExplode::circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                                   OdGiArcType arcType, const OdGeVector3d* pExtrusion)
{
  // The simplifier finds centre, start and sweep and hands the arc back in
  // the centre form (points on one line come out as a polyline).
  OdGiGeometrySimplifier::circularArcProc(a, b, c, arcType, pExtrusion);
}

// Elliptical arcs and curves stay what they are: elements of their own
// that explode through their drawing come back as themselves, not as their
// chords.
void OdGiDrawDgnElementForExplode::ellipArcProc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                                                OdGiArcType arcType, const OdGeVector3d* pExtrusion)
{
  // Cut by a clip or standing as a surface, only the chords can show it.
  if (m_passThrough || pExtrusion)
  {
    OdGiGeometrySimplifier::ellipArcProc(arc, endPointOverrides, arcType, pExtrusion);
    return;
  }
  addCurve(arc);
}

void OdGiDrawDgnElementForExplode::nurbsProc(const OdGeNurbCurve3d& curve)
{
  if (m_passThrough)
  {
    OdGiGeometrySimplifier::nurbsProc(curve);
    return;
  }
  try
  {
    addNurbs(curve);
  }
  catch (const OdError&)
  {
    // A curve the geometry cannot evaluate is no piece.
  }
}

void OdGiDrawDgnElementForExplode::addNurbs(const OdGeNurbCurve3d& curve)
{
  if (m_is3d)
  {
    OdSmartPtr<OdDgBSplineCurve3d> piece = odDgCreateRegistered<OdDgBSplineCurve3d>();
    if (piece->setFromNurbCurve(curve) == eOk)
    {
      OdDgElementPtr e(piece.get());
      addGeometryElement(e, false);
      return;
    }
  }
  // A flat drawing has no B-spline piece: the curve comes as its chords at
  // the deviation in force.
  OdGiGeometrySimplifier::nurbsProc(curve);
}

// A circular arc element: a full circle without a start vector. The 3D
// element turns by the plane system of the normal, its start measured
// from that system's x axis; the 2D element lies in the drawing plane, its
// start measured from the x axis about +Z, so a normal pointing down runs
// its sweep the other way.
void OdGiDrawDgnElementForExplode::addArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                          const OdGeVector3d* startVector, double sweep)
{
  if (!odgiAllFinite(&center, 1) || !(radius > 0.0) || !std::isfinite(radius) || !usableNormal(normal))
    return;
  const OdGeVector3d n = normal.normal();
  if (startVector && !usableNormal(*startVector))
    return;
  OdDgElementPtr made;
  if (m_is3d)
  {
    const OdGeVector3d x = planeXAxis(n);
    const OdGeVector3d y = n.crossProduct(x);
    OdSmartPtr<OdDgArc3d> arc = odDgCreateRegistered<OdDgArc3d>();
    arc->setOrigin(center);
    arc->setPrimaryAxis(radius);
    arc->setSecondaryAxis(radius);
    arc->setRotation(OdDgArcGeometry::quaternionOfRows(x, y, n));
    arc->setStartAngle(startVector ? x.angleTo(*startVector, n) : 0.0);
    arc->setSweepAngle(sweep);
    made = arc.get();
    if (startVector)
      keepThickness(*made);
  }
  else
  {
    const bool down = n.z < 0.0;
    double start = 0.0;
    if (startVector)
    {
      const OdGeVector3d s(startVector->x, startVector->y, 0.0);
      if (s.length() <= 1e-12)
        return;
      start = OdGeVector3d::kXAxis.angleTo(s, OdGeVector3d::kZAxis);
    }
    OdSmartPtr<OdDgArc2d> arc = odDgCreateRegistered<OdDgArc2d>();
    arc->setOrigin(OdGePoint2d(center.x, center.y));
    arc->setPrimaryAxis(radius);
    arc->setSecondaryAxis(radius);
    arc->setStartAngle(start);
    arc->setSweepAngle(down && startVector ? -sweep : sweep);
    made = arc.get();
  }
  addGeometryElement(made, false);
}

namespace
{
// The largest vertex count of a face-loop mesh, and of the rows or columns
// of a grid that can become one.
constexpr OdInt32 kMaxMeshVertices = 0x7FFE;

using ShellLoop = OdGiDrawDgnElementForExplode::ShellLoop;

// The loops of a shell's face list (a negative count marks a hole of the
// face before). False, with nothing read, when a count or an index lies
// outside the lists.
bool readShellLoops(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize, const OdInt32* faces,
                    std::vector<ShellLoop>& loops)
{
  loops.clear();
  if (n <= 0 || !v || !faces || faceListSize < 1 || !odgiAllFinite(v, n))
    return false;
  OdInt32 at = 0;
  while (at < faceListSize)
  {
    if (faces[at] == INT32_MIN)
      break;
    const OdInt32 count = faces[at] < 0 ? -faces[at] : faces[at];
    ShellLoop loop{{}, faces[at] < 0};
    ++at;
    if (count > faceListSize - at)
      break;
    for (OdInt32 k = 0; k < count; ++k)
    {
      const OdInt32 index = faces[at + k];
      if (index < 0 || index >= n)
      {
        loops.clear();
        return false;
      }
      loop.pts.push_back(v[index]);
    }
    at += count;
    loops.push_back(std::move(loop));
  }
  if (at < faceListSize)
  {
    loops.clear();
    return false;
  }
  return true;
}

void setHole(OdDgElement& shape, bool hole)
{
  if (OdDgShape3d* s3 = dynamic_cast<OdDgShape3d*>(&shape))
    s3->setHoleFlag(hole);
  else if (OdDgShape2d* s2 = dynamic_cast<OdDgShape2d*>(&shape))
    s2->setHoleFlag(hole);
}

// Whether the fourth point of a quad lies on the plane of the quad.
bool isPlanarQuad(const std::vector<OdGePoint3d>& quad)
{
  const OdGeVector3d n = computePointListNormal(quad, true, 1e-5, 0.01);
  const OdGeVector3d d = quad[3] - quad[0];
  return std::fabs(d.dotProduct(n)) <= 1e-6;
}
} // namespace

// The surfaces an element draws: the area of a closed element becomes its
// shape (holes and all, as a cell), a single small face a shape, every
// other shell the faces of a mesh.
void OdGiDrawDgnElementForExplode::shellProc(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize,
                                             const OdInt32* faces, const OdGiEdgeData* pEdgeData,
                                             const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData)
{
  std::vector<ShellLoop> loops;
  if (!readShellLoops(n, v, faceListSize, faces, loops))
    return;
  if (m_drawingClosedElement && n > 2 && faceListSize > 3)
  {
    OdDgElementPtr region = regionOf(loops);
    if (region.get())
    {
      addGeometryElement(region, false);
      return;
    }
  }
  if (!pEdgeData && !pFaceData && faceListSize <= 5)
  {
    const std::vector<OdGePoint3d>& face = loops.front().pts;
    if (face.size() <= 2 || (face.size() == 4 && !isPlanarQuad(face)))
      return;
    polygonProc(static_cast<OdInt32>(face.size()), face.data());
    return;
  }
  if (n <= kMaxMeshVertices)
    addFaceLoopMesh(n, v, faceListSize, faces, pEdgeData, pFaceData, pVertexData);
  else
    splitShell(n, v, faceListSize, faces, pEdgeData, pFaceData, pVertexData);
}

namespace
{
OdUInt64 edgePair(OdInt32 from, OdInt32 to)
{
  return (static_cast<OdUInt64>(static_cast<OdUInt32>(from)) << 32) | static_cast<OdUInt32>(to);
}

OdDgMeshRgb rgbOf(const OdCmEntityColor& c)
{
  return {{c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0}};
}
} // namespace

void OdGiDrawDgnElementForExplode::addFaceLoopMesh(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize,
                                                   const OdInt32* faces, const OdGiEdgeData* pEdgeData,
                                                   const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData)
{
  OdSmartPtr<OdDgMeshFaceLoops> mesh = odDgCreateRegistered<OdDgMeshFaceLoops>();
  // RGB colours need the element's own colour as RGB, which the database
  // resolves.
  mesh->setDatabase(getDatabase());
  for (OdInt32 i = 0; i < n; ++i)
    mesh->addPoint(v[i]);
  if (pEdgeData && pEdgeData->colors())
    mesh->setUseColorIndices(true);
  else if ((pEdgeData && pEdgeData->trueColors()) || (pVertexData && pVertexData->trueColors()))
    mesh->setUseDoubleColors(true);
  if (pVertexData && pVertexData->normals())
    mesh->setUseNormals(true);

  // The state lives for this shell only, and goes on every way out.
  struct Scope
  {
    OdGiDrawDgnElementForExplode& c;
    ~Scope()
    {
      c.m_edgeData = nullptr;
      c.m_vertexData = nullptr;
      c.m_currentMesh = nullptr;
      c.m_sourceEdges.clear();
      c.setVertexData(0, nullptr);
    }
  } scope{*this};
  m_currentMesh = mesh.get();
  m_edgeData = pEdgeData;
  m_vertexData = pVertexData;
  setVertexData(n, v, pVertexData);
  // The shell's own edges: along each loop, its closing edge, and where
  // the loop repeats its first point at the end, the edge before that.
  OdInt32 at = 0;
  while (at < faceListSize)
  {
    const OdInt32 count = faces[at] < 0 ? -faces[at] : faces[at];
    const OdInt32* loop = faces + at + 1;
    at += count + 1;
    if (count < 1)
      continue;
    for (OdInt32 k = 1; k < count; ++k)
      m_sourceEdges.insert(edgePair(loop[k - 1], loop[k]));
    m_sourceEdges.insert(edgePair(loop[0], loop[count - 1]));
    if (count > 2 && v[loop[count - 1]].distanceTo(v[loop[0]]) <= 1e-10)
      m_sourceEdges.insert(edgePair(loop[0], loop[count - 2]));
  }
  generateShellFaceLoops(faceListSize, faces, pEdgeData, pFaceData);
  const bool any = mesh->getFacesCount() > 0;
  m_edgeData = nullptr;
  m_sourceEdges.clear();
  if (any)
  {
    OdDgElementPtr made(mesh.get());
    addGeometryElement(made, false);
  }
}

void OdGiDrawDgnElementForExplode::shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                                                const OdInt32* edgeIndices)
{
  if (!m_currentMesh || faceListSize < 1 || !faceList || faceList[0] < 1 || faceList[0] > faceListSize - 1)
    return;
  const OdInt32 count = faceList[0];
  const OdInt32* points = faceList + 1;
  const OdUInt8* visibility = m_edgeData ? m_edgeData->visibility() : nullptr;
  std::vector<OdDgMeshVertexData> loop(static_cast<std::size_t>(count));
  for (OdInt32 k = 0; k < count; ++k)
  {
    OdDgMeshVertexData& record = loop[static_cast<std::size_t>(k)];
    const OdInt32 index = points[k], next = points[(k + 1) % count];
    const OdInt32 edge = edgeIndices ? edgeIndices[k] : -1;
    record.pointIndex = index;
    if (edge < 0 || !visibility || visibility[edge])
      record.edgeVisible = m_sourceEdges.count(edgePair(index, next)) || m_sourceEdges.count(edgePair(next, index));
    else
      record.edgeVisible = false;
    if (m_edgeData && edge >= 0 && m_edgeData->colors())
      record.colorIndex = m_edgeData->colors()[edge];
    else if (m_edgeData && edge >= 0 && m_edgeData->trueColors())
      record.color = rgbOf(m_edgeData->trueColors()[edge]);
    else if (m_vertexData && m_vertexData->trueColors())
      record.color = rgbOf(m_vertexData->trueColors()[index]);
    if (m_vertexData && m_vertexData->normals())
      record.normal = m_vertexData->normals()[index];
  }
  m_currentMesh->addFace(loop);
}

void OdGiDrawDgnElementForExplode::splitShell(OdInt32, const OdGePoint3d* v, OdInt32 faceListSize,
                                              const OdInt32* faces, const OdGiEdgeData* pEdgeData,
                                              const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData)
{
  struct Face
  {
    OdInt32 at, count, edge;
  };
  std::vector<Face> all;
  for (OdInt32 at = 0, edge = 0; at < faceListSize;)
  {
    if (faces[at] < 0)
      return;
    all.push_back(Face{at, faces[at], edge});
    edge += faces[at];
    at += faces[at] + 1;
  }
  std::size_t next = 0;
  while (next < all.size())
  {
    std::size_t end = next;
    OdInt64 sum = 0;
    while (end < all.size() && sum + all[end].count <= kMaxMeshVertices)
      sum += all[end++].count;
    if (end == next)
    {
      // A single face beyond the limit fits no mesh.
      ++next;
      continue;
    }
    // The group's vertices in order of first use, its faces renumbered,
    // and every data array cut down to its edges, faces and vertices.
    std::map<OdInt32, OdInt32> renumbered;
    std::vector<OdInt32> used, list;
    for (std::size_t f = next; f < end; ++f)
    {
      list.push_back(all[f].count);
      for (OdInt32 k = 0; k < all[f].count; ++k)
      {
        const OdInt32 old = faces[all[f].at + 1 + k];
        auto it = renumbered.emplace(old, static_cast<OdInt32>(used.size())).first;
        if (static_cast<std::size_t>(it->second) == used.size())
          used.push_back(old);
        list.push_back(it->second);
      }
    }
    std::vector<OdGePoint3d> points;
    for (OdInt32 old : used)
      points.push_back(v[old]);
    const OdInt32 firstEdge = all[next].edge;
    const std::size_t edgeCount = static_cast<std::size_t>(sum);
    auto cut = [](const auto* array, std::size_t from, std::size_t count, auto& into) {
      if (array)
        into.assign(array + from, array + from + count);
      return array ? into.data() : nullptr;
    };
    std::vector<OdUInt16> edgeColors, faceColors;
    std::vector<OdCmEntityColor> edgeTrue, faceTrue, vertexTrue;
    std::vector<OdUInt8> edgeVisible, faceVisible;
    std::vector<OdGeVector3d> faceNormals, vertexNormals;
    std::vector<OdGiSelectionMarker> faceMarkers;
    std::vector<OdGePoint3d> vertexMapping;
    OdGiEdgeData edgeData;
    OdGiFaceData faceData;
    OdGiVertexData vertexData;
    if (pEdgeData)
    {
      edgeData.setColors(cut(pEdgeData->colors(), firstEdge, edgeCount, edgeColors));
      edgeData.setTrueColors(cut(pEdgeData->trueColors(), firstEdge, edgeCount, edgeTrue));
      edgeData.setVisibility(cut(pEdgeData->visibility(), firstEdge, edgeCount, edgeVisible));
    }
    if (pFaceData)
    {
      faceData.setColors(cut(pFaceData->colors(), next, end - next, faceColors));
      faceData.setTrueColors(cut(pFaceData->trueColors(), next, end - next, faceTrue));
      faceData.setVisibility(cut(pFaceData->visibility(), next, end - next, faceVisible));
      faceData.setNormals(cut(pFaceData->normals(), next, end - next, faceNormals));
      faceData.setSelectionMarkers(cut(pFaceData->selectionMarkers(), next, end - next, faceMarkers));
    }
    if (pVertexData)
    {
      auto pick = [&](const auto* array, auto& into) {
        if (!array)
          return static_cast<decltype(into.data())>(nullptr);
        for (OdInt32 old : used)
          into.push_back(array[old]);
        return into.data();
      };
      vertexData.setNormals(pick(pVertexData->normals(), vertexNormals));
      vertexData.setTrueColors(pick(pVertexData->trueColors(), vertexTrue));
      vertexData.setMappingCoords(pick(pVertexData->mappingCoords(), vertexMapping));
    }
    shellProc(static_cast<OdInt32>(points.size()), points.data(), static_cast<OdInt32>(list.size()), list.data(),
              pEdgeData ? &edgeData : nullptr, pFaceData ? &faceData : nullptr, pVertexData ? &vertexData : nullptr);
    next = end;
  }
}

// The loops of a closed element's area: one shape, or a cell of the outer
// shapes followed by the holes.
OdDgElementPtr OdGiDrawDgnElementForExplode::regionOf(const std::vector<ShellLoop>& loops) const
{
  std::vector<const ShellLoop*> kept;
  for (const ShellLoop& loop : loops)
    if (loop.pts.size() >= 3)
      kept.push_back(&loop);
  if (kept.empty())
    return OdDgElementPtr();
  if (kept.size() == 1)
    return makeShape(kept.front()->pts);
  OdSmartPtr<OdDgCellHeaderElement> cell;
  if (m_is3d)
    cell = odDgCreateRegistered<OdDgCellHeader3d>();
  else
    cell = odDgCreateRegistered<OdDgCellHeader2d>();
  for (const bool holes : {false, true})
    for (const ShellLoop* loop : kept)
      if (loop->hole == holes)
      {
        OdDgElementPtr shape = makeShape(loop->pts);
        setHole(*shape, holes);
        cell->add(shape.get());
      }
  return OdDgElementPtr(cell.get());
}

// A grid becomes one face-loop mesh of its cells, each loop closed by its
// first vertex again.
void OdGiDrawDgnElementForExplode::meshProc(OdInt32 rows, OdInt32 columns, const OdGePoint3d* v,
                                            const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*)
{
  if (rows < 2 || columns < 2 || rows > kMaxMeshVertices || columns > kMaxMeshVertices || !v)
    return;
  // Counts within the limits can still claim more points than any drawing
  // holds: such a grid is damage, not a surface to take apart.
  const OdInt64 points = static_cast<OdInt64>(rows) * columns;
  if (points > static_cast<OdInt64>(kMaxMeshLines))
  {
    warn(OdString("a mesh too large to explode is left out"));
    return;
  }
  if (!odgiAllFinite(v, static_cast<OdInt32>(points)))
    return;
  OdSmartPtr<OdDgMeshFaceLoops> mesh = odDgCreateRegistered<OdDgMeshFaceLoops>();
  for (OdInt64 i = 0; i < points; ++i)
    mesh->addPoint(v[i]);
  std::vector<OdDgMeshVertexData> loop(5);
  for (OdInt32 r = 1; r < rows; ++r)
    for (OdInt32 c = 0; c + 1 < columns; ++c)
    {
      const OdInt32 at[5] = {(r - 1) * columns + c, (r - 1) * columns + c + 1, r * columns + c + 1, r * columns + c,
                             (r - 1) * columns + c};
      for (int k = 0; k < 5; ++k)
      {
        loop[k] = OdDgMeshVertexData();
        loop[k].pointIndex = at[k];
      }
      mesh->addFace(loop);
    }
  OdDgElementPtr made(mesh.get());
  addGeometryElement(made, false);
}

void OdGiDrawDgnElementForExplode::addLinear(const std::vector<OdGePoint3d>& pts, bool closed, bool transform)
{
  if (pts.size() < 2)
    return;
  OdDgElementPtr made;
  if (pts.size() == 2 && !closed)
  {
    if (m_is3d)
    {
      OdSmartPtr<OdDgLine3d> line = odDgCreateRegistered<OdDgLine3d>();
      line->setStartPoint(pts[0]);
      line->setEndPoint(pts[1]);
      made = line.get();
    }
    else
    {
      OdSmartPtr<OdDgLine2d> line = odDgCreateRegistered<OdDgLine2d>();
      line->setStartPoint(OdGePoint2d(pts[0].x, pts[0].y));
      line->setEndPoint(OdGePoint2d(pts[1].x, pts[1].y));
      made = line.get();
    }
  }
  else if (m_is3d)
  {
    OdSmartPtr<OdDgMultiVertex3d> e;
    if (closed)
      e = odDgCreateRegistered<OdDgShape3d>();
    else
      e = odDgCreateRegistered<OdDgLineString3d>();
    // One record rewrite for the whole run, up to what an element holds:
    // a curve stroked at a fine deviation gives thousands of points.
    const std::size_t n = std::min<std::size_t>(pts.size(), OdDgMultiVertexRecord::kMaxVertices);
    e->addVertices(std::vector<OdGePoint3d>(pts.begin(), pts.begin() + n));
    made = e.get();
  }
  else
  {
    OdSmartPtr<OdDgMultiVertex2d> e;
    if (closed)
      e = odDgCreateRegistered<OdDgShape2d>();
    else
      e = odDgCreateRegistered<OdDgLineString2d>();
    const std::size_t n = std::min<std::size_t>(pts.size(), OdDgMultiVertexRecord::kMaxVertices);
    std::vector<OdGePoint2d> flat;
    flat.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      flat.emplace_back(pts[i].x, pts[i].y);
    e->addVertices(flat);
    made = e.get();
  }
  if (m_is3d && !closed)
    keepThickness(*made);
  addGeometryElement(made, transform);
}

// The vectorizer draws no thickness: a 3D line, line string or arc piece
// carries the one the element was drawn with, so that it still stands as
// high. Areas and full circles do not take it.
void OdGiDrawDgnElementForExplode::keepThickness(OdDgElement& piece) const
{
  const double t = effectiveTraits().thickness;
  if (std::isfinite(t) && std::fabs(t) > 1e-10)
    piece.setThickness(t);
}

// A full ellipse becomes an ellipse element, a part of one an arc.
void OdGiDrawDgnElementForExplode::addCurve(const OdGeEllipArc3d& e)
{
  const OdGePoint3d center = e.center();
  if (!odgiAllFinite(&center, 1) || !std::isfinite(e.majorRadius()) || !std::isfinite(e.minorRadius()))
    return;
  const bool full = std::fabs(e.endAng() - e.startAng()) >= Od2PI - 1e-10;
  OdDgElementPtr made;
  if (m_is3d)
  {
    if (full)
    {
      OdSmartPtr<OdDgEllipse3d> piece = odDgCreateRegistered<OdDgEllipse3d>();
      if (piece->setFromOdGeCurve(e) == eOk)
        made = piece.get();
    }
    else
    {
      OdSmartPtr<OdDgArc3d> piece = odDgCreateRegistered<OdDgArc3d>();
      if (piece->setFromOdGeCurve(e) == eOk)
      {
        made = piece.get();
        keepThickness(*made);
      }
    }
  }
  else
  {
    // In a 2D element the curve lies in the drawing plane; a normal that
    // points down turns the minor axis round, which the 2D arc keeps as
    // its clockwise sense.
    const OdGeEllipArc2d flat(OdGePoint2d(e.center().x, e.center().y),
                              OdGeVector2d(e.majorAxis().x, e.majorAxis().y),
                              OdGeVector2d(e.minorAxis().x, e.minorAxis().y), e.majorRadius(), e.minorRadius(),
                              e.startAng(), e.endAng());
    if (full)
    {
      OdSmartPtr<OdDgEllipse2d> piece = odDgCreateRegistered<OdDgEllipse2d>();
      if (piece->setFromOdGeCurve(flat) == eOk)
        made = piece.get();
    }
    else
    {
      OdSmartPtr<OdDgArc2d> piece = odDgCreateRegistered<OdDgArc2d>();
      if (piece->setFromOdGeCurve(flat) == eOk)
        made = piece.get();
    }
  }
  addGeometryElement(made, false);
}

// ---------------------------------------------------------------------------
// Texts.

namespace
{
// The name a font file or typeface goes by in a font table: no folder, no
// extension of a font file, upper case.
OdString fontTableName(OdString name)
{
  name.replace(L'\\', L'/');
  const int slash = name.reverseFind(L'/');
  if (slash >= 0)
    name = name.mid(slash + 1);
  name.makeUpper();
  if (name.getLength() > 4 && name.right(4) == OdString(L".SHX"))
    name = name.left(name.getLength() - 4);
  if (name.getLength() > 4 && name.right(4) == OdString(L".TTF"))
    name = name.left(name.getLength() - 4);
  return name;
}

// The font kind flag of fonts the drawing's own resources provide: they
// are found by name in the font table.
constexpr OdUInt32 kResourceFontFlag = 0x200;

// The number of the font a text style names in the database's font table,
// 0 when there is none. A resource font goes by its name; any other by its
// file name (in 3D, a style without one by its typeface).
OdUInt32 fontNumberOf(OdDgDatabase* db, const OdGiTextStyle& style, bool threeD)
{
  if (!db)
    return 0;
  OdDgFontTablePtr table = db->getFontTable();
  if (table.isNull())
    return 0;
  if (style.isLoaded())
  {
    OdFontPtr font = style.getFont();
    if (!font.isNull() && (font->getFlags() & kResourceFontFlag))
    {
      OdDgFontTableRecordPtr named = table->getFontByName(style.fileName());
      return named.isNull() ? 0 : named->getNumber();
    }
  }
  OdString file = style.fileName();
  if (threeD && file.isEmpty())
    file = style.typeface();
  const OdString wanted = fontTableName(file);
  if (wanted.isEmpty())
    return 0;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgFontTableRecord* font = dynamic_cast<const OdDgFontTableRecord*>(e.get());
    if (!font)
      continue;
    OdString name = font->getName();
    name.makeUpper();
    if (name == wanted)
      return font->getNumber();
  }
  return 0;
}
} // namespace

void OdGiDrawDgnElementForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                        const OdGeVector3d& direction, double height, double width, double oblique,
                                        const OdString& msg)
{
  // The plain form's width is the text's length itself; the kit draws it
  // as a factor of the height, so the length is put back on the element.
  // A plain string drawn while another is being drawn gives the outer one
  // its flag and sizes back when it is done.
  struct Plain
  {
    OdGiDrawDgnElementForExplode& c;
    const bool flag;
    const double height, width;
    Plain(OdGiDrawDgnElementForExplode& collector, double h, double w)
        : c(collector), flag(c.m_plainText), height(c.m_plainTextHeight), width(c.m_plainTextWidth)
    {
      c.m_plainText = true;
      c.m_plainTextHeight = h;
      c.m_plainTextWidth = w;
    }
    ~Plain()
    {
      c.m_plainText = flag;
      c.m_plainTextHeight = height;
      c.m_plainTextWidth = width;
    }
  } plain(*this, height, width);
  OdGiBaseVectorizer::text(position, normal, direction, height, width, oblique, msg);
}

void OdGiDrawDgnElementForExplode::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdChar* msg, OdInt32 length, bool raw,
                                            const OdGiTextStyle* pStyle, const OdGeVector3d*)
{
  if (!msg || !odgiAllFinite(&position, 1))
    return;
  OdString text = length < 0 ? OdString(msg) : OdString(msg, length);
  if (text.isEmpty())
    return;
  // A string drawn as it is keeps its percent signs when read again.
  if (raw)
    text.replace(OdString(L"%%"), OdString(L"%%%%"));
  const double width = u.length(), height = v.length();
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 1e-300 || height <= 1e-300)
    return;
  const OdGeVector3d dir = u / width;
  OdGeVector3d n = u.crossProduct(v);
  n = n.length() > 1e-300 ? n.normal() : OdGeVector3d::kZAxis;
  const OdGiTextStyle fallback;
  const OdGiTextStyle& style = pStyle ? *pStyle : fallback;
  const OdGeVector3d x = planeXAxis(n);
  const double angle = x.angleTo(dir, n);
  const double slant = style.obliquingAngle();

  OdDgTextElement* t = nullptr;
  OdDgElementPtr made;
  if (m_is3d)
  {
    OdSmartPtr<OdDgText3d> t3 = odDgCreateRegistered<OdDgText3d>();
    // The rows of a text's rotation are its axes.
    const OdGeVector3d y = n.crossProduct(dir);
    OdGeMatrix3d rows;
    const OdGeVector3d axes[3] = {dir, y, n};
    for (int i = 0; i < 3; ++i)
    {
      rows(i, 0) = axes[i].x;
      rows(i, 1) = axes[i].y;
      rows(i, 2) = axes[i].z;
    }
    t3->setOrientation(OdGeQuaternion(rows));
    t = t3.get();
    made = t3.get();
  }
  else
  {
    OdSmartPtr<OdDgText2d> t2 = odDgCreateRegistered<OdDgText2d>();
    t2->setRotation(angle);
    t = t2.get();
    made = t2.get();
  }
  made->setDatabase(getDatabase());
  t->setText(text);
  t->setOrigin(m_is3d ? position : OdGePoint3d(position.x, position.y, 0.0));
  t->setCharacterHeight(height);
  // The kit drew the plain form's width as a factor of its height: the
  // height drawn over the height given is the drawing's scale, which the
  // given width takes as the length. Without a usable width the kit's
  // length (the height) stays, a text of no length being no text.
  const bool givenWidth = m_plainText && std::isfinite(m_plainTextWidth) && m_plainTextWidth > 1e-300 &&
                          std::isfinite(m_plainTextHeight) && m_plainTextHeight > 1e-300;
  t->setCharacterWidth(givenWidth ? m_plainTextWidth * (height / m_plainTextHeight) : width);
  // A style's slant shows at any angle; the plain form's only beyond the
  // tolerance angles are compared with.
  if (m_plainText ? std::fabs(slant) > 1e-10 : (slant != 0.0 || std::isnan(slant)))
  {
    t->setSlantAngle(std::isnan(slant) ? 0.0 : slant);
    t->setSlantFlag(true);
  }
  if (style.isBackward())
    t->setBackwardsFlag(true);
  if (style.isUpsideDown())
    t->setUpsideDownFlag(true);
  // The plain form names no font: the file the vectorizer falls back on
  // is no choice of the drawing's.
  t->setFontEntryId(m_plainText ? 0u : fontNumberOf(getDatabase(), style, m_is3d));
  if (m_is3d)
    keepThickness(*made);
  addGeometryElement(made, false);
}

// ---------------------------------------------------------------------------
// Fills.

OdUInt32 OdGiDrawDgnElementForExplode::traitsColorIndex() const
{
  return colorIndexOf(effectiveTraits().trueColor);
}

OdUInt32 OdGiDrawDgnElementForExplode::colorIndexOf(const OdCmEntityColor& c) const
{
  switch (c.colorMethod())
  {
  case OdCmEntityColor::kByLayer:
    return 0xFFFFFFFFu;
  case OdCmEntityColor::kByBlock:
    return 0xFFFFFFFEu;
  case OdCmEntityColor::kByColor:
    if (OdDgDatabase* db = getDatabase())
      return OdDgColorTable::getColorIndexByRGB(db, static_cast<OdUInt32>(c.red()) |
                                                        (static_cast<OdUInt32>(c.green()) << 8) |
                                                        (static_cast<OdUInt32>(c.blue()) << 16));
    break;
  default:
    break;
  }
  const OdInt16 index = c.colorIndex();
  return index < 0 ? 0u : static_cast<OdUInt32>(index);
}

OdDgElementPtr OdGiDrawDgnElementForExplode::makeShape(const std::vector<OdGePoint3d>& pts) const
{
  const std::vector<OdGePoint3d>& loop = pts;
  if (m_is3d)
  {
    OdSmartPtr<OdDgShape3d> shape = odDgCreateRegistered<OdDgShape3d>();
    for (const OdGePoint3d& p : loop)
      shape->addVertex(p);
    return OdDgElementPtr(shape.get());
  }
  OdSmartPtr<OdDgShape2d> shape = odDgCreateRegistered<OdDgShape2d>();
  for (const OdGePoint3d& p : loop)
    shape->addVertex(OdGePoint2d(p.x, p.y));
  return OdDgElementPtr(shape.get());
}

// ---------------------------------------------------------------------------
// The B-rep collector.

OdGiDrawBrepDgnElementForExplodeGeometry::OdGiDrawBrepDgnElementForExplodeGeometry()
{
  setRegenType(kOdGiHideOrShadeCommand);
}

bool OdGiDrawBrepDgnElementForExplodeGeometry::drawsThrough(const OdDgElement& element) const
{
  return dynamic_cast<const OdDgCellHeaderElement*>(&element) != nullptr;
}

// ---------------------------------------------------------------------------
// The text collector.

void OdGiDrawDgnTextForExplodeGeometry::shellProc(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize,
                                                  const OdInt32* faces, const OdGiEdgeData*, const OdGiFaceData*,
                                                  const OdGiVertexData*)
{
  if (isThreeD())
    addGlyphFill3d(n, v, faceListSize, faces);
  else
    addGlyphFill2d(n, v, faceListSize, faces);
}

void OdGiDrawDgnTextForExplodeGeometry::addGlyphFill3d(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize,
                                                       const OdInt32* faces)
{
  addGlyphFill(n, v, faceListSize, faces);
}

void OdGiDrawDgnTextForExplodeGeometry::addGlyphFill2d(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize,
                                                       const OdInt32* faces)
{
  addGlyphFill(n, v, faceListSize, faces);
}

// The pieces' kind (3D or 2D) follows the exploded element.
void OdGiDrawDgnTextForExplodeGeometry::addGlyphFill(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize,
                                                     const OdInt32* faces)
{
  std::vector<ShellLoop> loops;
  if (!readShellLoops(n, v, faceListSize, faces, loops))
    return;
  loops.erase(std::remove_if(loops.begin(), loops.end(), [](const ShellLoop& l) { return l.pts.size() < 3; }),
              loops.end());
  if (loops.empty())
    return;
  const OdUInt32 fill = traitsColorIndex();
  std::vector<OdDgElementPtr> shapes;
  for (const ShellLoop& loop : loops)
  {
    OdDgElementPtr shape = makeShape(loop.pts);
    applyTraits(*shape);
    shape->setFillColor(fill);
    if (loop.hole)
      setHole(*shape, true);
    shapes.push_back(shape);
  }
  if (shapes.size() == 1)
  {
    addGeometryElement(shapes.front(), false);
    return;
  }
  OdSmartPtr<OdDgCellHeaderElement> cell;
  if (isThreeD())
    cell = odDgCreateRegistered<OdDgCellHeader3d>();
  else
    cell = odDgCreateRegistered<OdDgCellHeader2d>();
  applyTraits(*cell);
  cell->setFillColor(fill);
  for (const OdDgElementPtr& shape : shapes)
    cell->add(shape.get());
  OdDgElementPtr made(cell.get());
  addGeometryElement(made, false);
}

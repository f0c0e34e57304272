/*
 * Turns the fills of a closed element into hatches laid over its boundary entities or a point
 * loop. The solid fill comes first, because it exchanges ids with the boundary entity and the
 * gradient and pattern hatches must then be built on the boundary's new id. Each hatch is appended
 * to its block before it is completed, since linetypes, symbol names and the id exchange need the
 * drawing's database; a guard erases it again if completion throws. The pattern setters share one
 * route: check the pattern's numbers, build line families in the hatch's plane, then shift them to
 * the pattern's origin. A setter that finds nothing to lay erases the hatch it was given, so a
 * hatch may be erased when a setter returns.
 */
#include "fills/DgnHatchFills.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "OdDbDatabase.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "database/DgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "explode/ExplodePrimitives.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "importer/DgnImporter.h"
#include "linkages/DgHatchPatternKinds.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Values that getElementType returns for the element kinds handled here; the cell header type also
// tells whether an element's owner is a cell whose pattern may take over.
constexpr OdInt32 kCellHeaderType = 2;
constexpr OdInt32 kShapeType = 6;
constexpr OdInt32 kComplexShapeType = 14;
constexpr OdInt32 kEllipseType = 15;
constexpr OdInt32 kBSplineCurveType = 27;

// The two overloads let the B-spline template below read 2D and 3D curves with the same code; a 2D
// point gets z = 0.
OdGePoint3d as3d(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGePoint3d as3d(const OdGePoint3d& p) { return p; }

// The low corner of the points that define a B-spline curve: its fit
// points for an interpolation curve, else its poles; points that cannot be
// read are passed over; the origin without any.
template <class Curve, class Point>
OdGePoint3d bsplineLowCorner(const Curve& curve)
{
  // The same choice decides both the count and the getter in the loop, so fit points and poles are
  // never mixed.
  const bool fit = curve.isInterpolationCurve();
  const int n = fit ? curve.numFitPoints() : curve.numControlPoints();
  bool any = false;
  OdGePoint3d low;
  for (int i = 0; i < n; ++i)
  {
    Point p;
    if ((fit ? curve.getFitPointAt(i, p) : curve.getControlPointAt(i, p)) != eOk)
      continue;
    const OdGePoint3d q = as3d(p);
    // The first readable point starts the minimum, since starting from a default point could pull
    // the corner towards the origin. The corner is taken per axis and need not be a point of the
    // curve: (3, 1) and (1, 4) give (1, 1).
    low = any ? OdGePoint3d(std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z)) : q;
    any = true;
  }
  return any ? low : OdGePoint3d::kOrigin;
}

// Null for a null element as well as for one that is not graphical, so callers test just the
// result.
const OdDgGraphicsElement* graphicsOf(const OdDgElement* element)
{
  return dynamic_cast<const OdDgGraphicsElement*>(element);
}

// A hatch appended before its fill is complete (its pattern needs the
// drawing's tables) is taken out again when completing it throws, so that
// the block never keeps a half-made fill.
class HatchInProgress
{
public:
  // The guard keeps a plain pointer and does not own the hatch: it must be destroyed while the
  // caller's smart pointer still holds the hatch, or have been marked done before that pointer is
  // reassigned.
  explicit HatchInProgress(OdDbHatch* hatch) : m_hatch(hatch) {}
  ~HatchInProgress()
  {
    // The done flag is tested before the hatch is touched, so a finished guard may outlive its
    // hatch. A hatch that was never appended, or that a pattern setter erased already, needs no
    // erasing.
    if (m_hatch && !m_done && m_hatch->database() && !m_hatch->isErased())
    {
      try
      {
        // An exception leaving a destructor while another one unwinds the stack would end the
        // program, so a failing erase is swallowed.
        m_hatch->erase();
      }
      catch (...)
      {
      }
    }
  }
  HatchInProgress(const HatchInProgress&) = delete;
  HatchInProgress& operator=(const HatchInProgress&) = delete;
  void done() { m_done = true; }

private:
  OdDbHatch* m_hatch;
  bool m_done = false;
};

// The boundary a hatch's loop names, after the boundary changed its id.
void associateLoop(OdDbHatch* hatch, int loop, const OdDbObjectIdArray& ids)
{
  hatch->setAssociative(true);
  hatch->setAssocObjIdsAt(loop, ids);
}

// The import's record of the element names the boundary entity: after the
// exchange of ids that entity carries the new one.
void followIdExchange(const OdDgElement* element, const OdDbObjectId& oldId, const OdDbObjectId& newId)
{
  // Without a running importer, or without a record for this element, there is nothing to correct.
  // The record is read into a local variable, so a changed one has to be stored back.
  DgnImporter* importer = currentImporter();
  if (!importer || !element)
    return;
  OdDgnImportPathData record;
  if (!importer->getImportedPath(element->elementId(), record))
    return;
  bool changed = false;
  for (unsigned i = 0; i < record.objectIds.size(); ++i)
    if (record.objectIds[i] == oldId)
    {
      record.objectIds[i] = newId;
      changed = true;
    }
  if (changed)
    importer->setImportedPath(element->elementId(), record);
}

// A pattern line as the drawing's hatch keeps it: turned by the pattern's
// angle (its base point and its offset, which the line gives in its own
// axes, come out in the plane's axes).
OdDbHatch::PatternLine turnedLine(double patternAngle, double lineAngle, const OdGePoint2d& base,
                                  const OdGeVector2d& ownOffset, const std::vector<double>& dashes)
{
  // Base point and offset are both rotated by the sum of the two angles. With a sum of 90 degrees,
  // the base (0, 0.5) becomes (-0.5, 0) and the own offset (0, 2) becomes (-2, 0): vertical lines
  // stepping 2 units to the left.
  const double a = patternAngle + lineAngle;
  const double c = std::cos(a), s = std::sin(a);
  OdDbHatch::PatternLine line;
  line.angle = a;
  line.basePoint = OdGePoint2d(base.x * c - base.y * s, base.x * s + base.y * c);
  line.offset = OdGeVector2d(ownOffset.x * c - ownOffset.y * s, ownOffset.x * s + ownOffset.y * c);
  line.dashes = dashes;
  return line;
}

// Accepts a finite length of either sign whose size is above 1e-10 and at most kMaxCoordinate; -5
// passes, while 0, NaN and infinity do not.
bool usableLength(double v)
{
  return std::isfinite(v) && std::fabs(v) > 1e-10 && std::fabs(v) <= kMaxCoordinate;
}

// Common last step of the linear, cross and DWG-style patterns. The lines must arrive already
// turned into the plane's axes, because just the origin is added here: a base of (0, 0.5) with the
// origin (10, 20) is stored as (10, 20.5).
void setUserPattern(OdDbHatch* hatch, const OdString& name, double angle,
                    const std::vector<OdDbHatch::PatternLine>& lines, const OdGePoint2d& origin)
{
  hatch->setHatchStyle(OdDbHatch::kNormal);
  hatch->setHatchObjectType(OdDbHatch::kHatchObject);
  hatch->setPattern(OdDbHatch::kUserDefined, name);
  hatch->setPatternAngle(angle);
  hatch->setPatternScale(1.0);
  // The families are laid out from the origin, each keeping its own base
  // point: moving the hatch's origin would put the first family's base on
  // it and drop that family's offset from the origin.
  std::vector<OdDbHatch::PatternLine> placed = lines;
  for (OdDbHatch::PatternLine& line : placed)
    line.basePoint += origin.asVector();
  hatch->setPatternLines(placed);
}

// The colour a linear or cross pattern carries overrides the element's.
void applyPatternColor(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPatternValues* values)
{
  // Has to run after the element's symbology has been applied, or that would overwrite the
  // pattern's own colour.
  if (values && values->hasColor())
    setEntityColor(element->database(), hatch, OdUInt32(values->getColor()));
}

// The hatch of step "make a hatch": over the points or the boundary ids.
OdDbHatchPtr makePatternHatch(const OdDgElement* element, const OdGePoint3dArray& points,
                              const OdDbObjectIdArray& loopIds, bool usePoints, bool associatePointLoop)
{
  const OdDgGraphicsElement* ge = graphicsOf(element);
  // The normal is worked out from the boundary just when this property bit is set; otherwise, and
  // for an element that is not graphical, the hatch lies in a plane with normal +Z.
  const bool computeNormal = ge && ge->getPropertyBit11();
  OdDbHatchPtr hatch;
  if (usePoints)
  {
    hatch = createHatchFromPoints(points, computeNormal);
    // A hatch over points has no source entities of its own, so it is tied to the ids passed
    // beside the points, if there are some. The branch over ids needs no such step, as
    // createHatchFromLoopIds associates its single loop itself.
    if (!hatch.isNull() && associatePointLoop && !loopIds.isEmpty())
    {
      hatch->setAssociative(true);
      hatch->setAssocObjIdsAt(0, loopIds);
    }
  }
  else
    hatch = createHatchFromLoopIds(loopIds, false, computeNormal);
  return hatch;
}
} // namespace

OdDbHatchPtr createHatchEntity()
{
  return OdDbHatch::createObject();
}

void importElementFills(const OdDgElement* element, OdDbEntity* boundary, OdDbBlockTableRecord* owner)
{
  if (!element || !boundary || !owner)
    return;
  const OdDgGraphicsElement* ge = graphicsOf(element);
  // Fill type 1 is the solid fill; importPatternHatches tests for type 2, the gradient.
  const bool solid = ge && ge->getFillType() == 1;
  OdUInt32 fillColor = 0;
  if (solid)
    fillColor = getLevelOverrideColor(ge->getFillColor(), ge->getLevelId());
  OdDbObjectIdArray loopIds;
  loopIds.append(boundary->objectId());
  if (solid && OdDgnImportViewFlags::getCurrent().getShowFill())
  {
    OdDbHatchPtr hatch = createHatchEntity();
    owner->appendOdDbEntity(hatch.get());
    HatchInProgress inProgress(hatch.get());
    OdGeVector3d normal;
    // The normal is set before the elevation step below, which measures along it. When no boundary
    // entity yields a normal, the hatch keeps the one it was created with.
    if (getLoopNormal(loopIds, normal))
      hatch->setNormal(normal);
    hatch->appendLoop(OdDbHatch::kExternal, loopIds);
    hatch->setPattern(OdDbHatch::kPreDefined, L"SOLID");
    setHatchElevationFromElement(hatch.get(), element);
    applyElementSymbology(ge, hatch.get());
    // Applied after the symbology so that the fill colour, and not the element's line colour, is
    // what the hatch ends up with.
    setEntityColor(element->database(), hatch.get(), fillColor);
    // The fill takes the place of the element's entity (its id and handle)
    // and the outline moves to a new one, so that what refers to the
    // element's entity finds the filled area.
    const OdDbObjectId oldId = boundary->objectId();
    // Both objects must be in the database for this, which is why the hatch was appended first.
    // From here on oldId names the hatch, and boundary->objectId() returns a different id than
    // before.
    hatch->swapIdWith(oldId, true, true);
    followIdExchange(element, oldId, boundary->objectId());
    // The list still holds the old id, which now belongs to the hatch. Left as it was, it would
    // make the hatch, and the pattern hatches that follow, name the solid hatch as their boundary.
    loopIds.clear();
    loopIds.append(boundary->objectId());
    associateLoop(hatch.get(), 0, loopIds);
    inProgress.done();
  }
  importPatternHatches(element, OdGePoint3dArray(), loopIds, false, owner, true, boundary->objectId());
}

void importPatternHatches(const OdDgElement* element, const OdGePoint3dArray& points,
                          const OdDbObjectIdArray& loopIds, bool usePoints, OdDbBlockTableRecord* owner,
                          bool associate, const OdDbObjectId& boundaryId)
{
  if (!element || !owner || !OdDgnImportViewFlags::getCurrent().getShowPatterns())
    return;
  // A pattern of the enclosing cell wins, and so does its symbology.
  const OdDgElement* symbologySource = element;
  // Declared outside the block below to keep the cell open: pattern and symbologySource may both
  // point into it until the end of the method.
  OdDgElementPtr ownerElement;
  const OdDgHatchPatternEntry* pattern = nullptr;
  if (!element->ownerId().isNull())
  {
    ownerElement = element->ownerId().openObject();
    if (!ownerElement.isNull() && ownerElement->getElementType() == kCellHeaderType &&
        ownerElement->getHatchPatternCount() > 0)
    {
      // Just the first pattern of the cell is looked at. If its entry holds no object, the search
      // falls back to the element's own patterns and the element's own symbology.
      pattern = ownerElement->getHatchPatternAt(0);
      if (pattern && !pattern->pattern.isNull())
        symbologySource = ownerElement.get();
      else
        pattern = nullptr;
    }
  }
  const bool gradient = element->getFillType() == 2;
  OdDgGradientFill gradientFill;
  if (gradient)
    gradientFill = element->getGradient();
  if (!pattern)
  {
    // A multiline has a pattern per line pair: the first that can be
    // imported is taken. Other elements have one.
    const bool multiline = dynamic_cast<const OdDgMultiline*>(element) != nullptr;
    // With three patterns of which the first is a proxy, a multiline goes on to its second, while
    // any other element looks at its first alone and gets no pattern.
    const std::size_t count = multiline ? element->getHatchPatternCount()
                                        : std::min<std::size_t>(1, element->getHatchPatternCount());
    // Proxy patterns hold nothing to lay: the multiline's next one is
    // taken instead.
    for (std::size_t i = 0; i < count && !pattern; ++i)
    {
      const OdDgHatchPatternEntry* p = element->getHatchPatternAt(i);
      const OdDgHatchPattern* object = p ? dynamic_cast<const OdDgHatchPattern*>(p->pattern.get()) : nullptr;
      if (object && object->getType() != OdDgHatchPattern::kProxyPattern)
        pattern = p;
    }
  }
  // Proxy patterns are never imported.
  const OdDgHatchPattern* patternObject =
      pattern ? dynamic_cast<const OdDgHatchPattern*>(pattern->pattern.get()) : nullptr;
  // The loop above has already passed over proxies, so this catches one taken from the enclosing
  // cell. The element's own patterns are not tried in that case; a gradient can still be laid.
  if (patternObject && patternObject->getType() == OdDgHatchPattern::kProxyPattern)
    patternObject = nullptr;
  if (!gradient && !patternObject)
    return;

  // This first hatch serves the gradient if there is one, else the pattern. An element with both
  // gets a second hatch further down, so the gradient lies in the block before the pattern.
  OdDbHatchPtr hatch = makePatternHatch(element, points, loopIds, usePoints, true);
  if (hatch.isNull())
    return;
  owner->appendOdDbEntity(hatch.get());
  auto inProgress = std::make_unique<HatchInProgress>(hatch.get());
  // Loop 0 is the only loop, since makePatternHatch puts all boundary entities, or all points,
  // into one.
  auto associateBoundary = [&](OdDbHatch* h) {
    if (associate && !boundaryId.isNull())
    {
      OdDbObjectIdArray ids;
      ids.append(boundaryId);
      associateLoop(h, 0, ids);
    }
  };
  associateBoundary(hatch.get());
  const OdDgGraphicsElement* elementGe = graphicsOf(element);
  const OdDgGraphicsElement* sourceGe = graphicsOf(symbologySource);
  if (gradient)
  {
    // Must come before setHatchGradient, which reads the hatch's colour when the gradient has no
    // keys. The gradient takes the element's symbology even where the pattern below takes that of
    // the cell.
    if (elementGe)
      applyElementSymbology(elementGe, hatch.get());
    setHatchGradient(hatch.get(), gradientFill);
    // Marked done before hatch is reassigned: the assignment can release the gradient hatch while
    // this guard still points to it. It also keeps the finished gradient if making the pattern
    // hatch fails.
    inProgress->done();
    if (!patternObject)
      return;
    hatch = makePatternHatch(element, points, loopIds, usePoints, false);
    if (hatch.isNull())
      return;
    owner->appendOdDbEntity(hatch.get());
    inProgress = std::make_unique<HatchInProgress>(hatch.get());
    associateBoundary(hatch.get());
  }
  if (sourceGe)
    applyElementSymbology(sourceGe, hatch.get());
  // The kind is decided by class. Each setter may erase the hatch when the pattern cannot be laid,
  // and a kind not listed here is erased as well, so that no empty hatch stays in the block.
  if (patternObject->isKindOf(OdDgLinearHatchPattern::desc()))
    setHatchFromLinearPattern(hatch.get(), element, patternObject);
  else if (patternObject->isKindOf(OdDgCrossHatchPattern::desc()))
    setHatchFromCrossPattern(hatch.get(), element, patternObject);
  else if (patternObject->isKindOf(OdDgDWGHatchPattern::desc()))
    setHatchFromDWGPattern(hatch.get(), element, patternObject);
  else if (patternObject->isKindOf(OdDgSymbolHatchPattern::desc()))
    setHatchFromSymbolPattern(hatch.get(), element, patternObject, owner);
  else
    hatch->erase();
  inProgress->done();
}

OdDbHatchPtr createHatchFromLoopIds(const OdDbObjectIdArray& loopIds, bool oneLoopPerEntity, bool computeNormal)
{
  if (loopIds.isEmpty())
    return OdDbHatchPtr();
  OdDbHatchPtr hatch = createHatchEntity();
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  // When a normal is asked for and no entity supplies one, the hatch keeps its default normal.
  // Without the request getLoopNormal is not called and +Z is set.
  if (!computeNormal || getLoopNormal(loopIds, normal))
    hatch->setNormal(normal);
  if (oneLoopPerEntity)
  {
    for (unsigned i = 0; i < loopIds.size(); ++i)
    {
      OdDbObjectIdArray one;
      one.append(loopIds[i]);
      hatch->appendLoop(OdDbHatch::kExternal, one);
    }
    return hatch;
  }
  hatch->appendLoop(OdDbHatch::kExternal, loopIds);
  hatch->setAssociative(true);
  hatch->setAssocObjIdsAt(hatch->numLoops() - 1, loopIds);
  return hatch;
}

OdDbHatchPtr createHatchFromPoints(const OdGePoint3dArray& points, bool computeNormal)
{
  const OdInt32 n = OdInt32(points.size());
  if (n < 3 || !areConvertiblePoints(n, points.getPtr()))
    return OdDbHatchPtr();
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  // Stays the identity when no normal is computed, so the points keep their x and y.
  OdGeMatrix3d toPlane;
  if (computeNormal)
  {
    OdGeVector3d computed;
    if (!planeNormalOf(n, points.getPtr(), computed))
      return OdDbHatchPtr();
    planeFrameOf(computed, normal, toPlane);
  }
  OdDbHatchPtr hatch = createHatchEntity();
  hatch->setNormal(normal);
  OdGePoint3d first = points[0];
  first.transformBy(toPlane);
  // The first point decides the height of the whole loop, because the vertices below are 2D: a
  // square at z = 4 with normal +Z gives elevation 4 and corners with x and y alone.
  hatch->setElevation(first.z);
  toPlane = OdGeMatrix3d::translation(OdGeVector3d(0, 0, -first.z)) * toPlane;
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  for (OdInt32 i = 0; i < n; ++i)
  {
    OdGePoint3d p = points[i];
    p.transformBy(toPlane);
    vertices.append(OdGePoint2d(p.x, p.y));
    // A bulge of zero makes the side a straight line; the loop needs one bulge per vertex.
    bulges.append(0.0);
  }
  hatch->appendLoop(OdDbHatch::kPolyline | OdDbHatch::kOutermost, vertices, bulges);
  return hatch;
}

bool getLoopNormal(const OdDbObjectIdArray& loopIds, OdGeVector3d& normal)
{
  // The order of the ids matters, as the first usable entity decides for the whole loop. Ids that
  // do not open, entities of other kinds and regions that fail to report a normal are passed over.
  for (unsigned i = 0; i < loopIds.size(); ++i)
  {
    OdDbObjectPtr object = loopIds[i].openObject();
    if (object.isNull())
      continue;
    if (OdDbCircle* c = dynamic_cast<OdDbCircle*>(object.get()))
      normal = c->normal();
    else if (OdDbEllipse* e = dynamic_cast<OdDbEllipse*>(object.get()))
      normal = e->normal();
    else if (OdDbArc* a = dynamic_cast<OdDbArc*>(object.get()))
      normal = a->normal();
    else if (OdDbPolyline* p = dynamic_cast<OdDbPolyline*>(object.get()))
      normal = p->normal();
    else if (OdDbHatch* h = dynamic_cast<OdDbHatch*>(object.get()))
      normal = h->normal();
    else if (OdDbRegion* r = dynamic_cast<OdDbRegion*>(object.get()))
    {
      if (r->getNormal(normal) != eOk)
        continue;
    }
    else
      continue;
    return true;
  }
  return false;
}

void setHatchFromLinearPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern)
{
  if (!hatch || !element || !pattern)
    return;
  const double spacing = pattern->getSpacing(0);
  const double angle = pattern->getAngle(0);
  // A zero spacing would lay infinitely many lines.
  if (!usableLength(spacing) || !std::isfinite(angle))
  {
    hatch->erase();
    return;
  }
  std::vector<OdDbHatch::PatternLine> lines;
  // The line's own angle is zero, so the pattern angle does all the turning. The offset is given
  // across the line: at angle 0 and spacing 2 the lines step by (0, 2).
  lines.push_back(turnedLine(angle, 0.0, OdGePoint2d(0.0, 0.5), OdGeVector2d(0.0, spacing), {spacing}));
  setUserPattern(hatch, L"HATCH", angle, lines, getHatchPatternOrigin(element, pattern, hatch));
  applyPatternColor(hatch, element, odDgPatternValues(pattern));
  setHatchPatternLineSymbology(hatch, element->database(), pattern);
}

void setHatchFromCrossPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern)
{
  if (!hatch || !element || !pattern)
    return;
  const double s1 = pattern->getSpacing(0), a1 = pattern->getAngle(0);
  const double s2 = pattern->getSpacing(1), a2 = pattern->getAngle(1);
  // One unusable direction rejects the whole pattern; it is not reduced to a single set of lines.
  if (!usableLength(s1) || !usableLength(s2) || !std::isfinite(a1) || !std::isfinite(a2))
  {
    hatch->erase();
    return;
  }
  std::vector<OdDbHatch::PatternLine> lines;
  // The pattern angle is zero here and each family turns by its own angle. With spacing 2 at 0
  // degrees and 3 at 90 degrees, the offsets are (0, 2) and (-3, 0).
  lines.push_back(turnedLine(0.0, a1, OdGePoint2d(0, 0), OdGeVector2d(0.0, s1), {s1}));
  lines.push_back(turnedLine(0.0, a2, OdGePoint2d(0, 0), OdGeVector2d(0.0, s2), {s2}));
  setUserPattern(hatch, L"CROSSHATCH", 0.0, lines, getHatchPatternOrigin(element, pattern, hatch));
  applyPatternColor(hatch, element, odDgPatternValues(pattern));
  setHatchPatternLineSymbology(hatch, element->database(), pattern);
}

void setHatchFromDWGPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern)
{
  if (!hatch || !element || !pattern)
    return;
  std::vector<OdDbHatch::PatternLine> lines;
  for (const DWGHatchLine& l : pattern->getDwgHatchLines())
  {
    // A line with a broken number is left out by itself and the others are kept; the hatch is
    // erased just when none remains.
    if (!std::isfinite(l.angle) || !std::isfinite(l.base.x) || !std::isfinite(l.base.y) ||
        !std::isfinite(l.offset.x) || !std::isfinite(l.offset.y))
      continue;
    // The DGN line keeps its offset in the plane's axes, as the hatch does.
    OdDbHatch::PatternLine line;
    line.angle = l.angle;
    line.basePoint = l.base;
    line.offset = l.offset;
    line.dashes = l.dashes;
    lines.push_back(line);
  }
  // A family without offset would lay every line on one place: no pattern
  // of such lines is drawn.
  if (lines.empty())
  {
    hatch->erase();
    return;
  }
  OdString name;
  const OdDgHatchPatternValues* values = odDgPatternValues(pattern);
  if (values)
    name = values->getText();
  if (name.isEmpty())
  {
    // The pattern is recognised by its address among the element's own entries. One that came from
    // the enclosing cell is not found here and so ends up as "_USER", unless its values carry a
    // text.
    for (std::size_t i = 0; i < element->getHatchPatternCount(); ++i)
    {
      const OdDgHatchPatternEntry* e = element->getHatchPatternAt(i);
      if (e && e->pattern.get() == pattern)
        name = e->name;
    }
  }
  if (name.isEmpty())
    name = L"_USER";
  else
  {
    OdString repaired;
    // The name comes from the DGN side and may hold characters a drawing symbol name does not
    // allow; these become underscores. If the repair fails or leaves nothing, the name is used
    // unchanged.
    if (OdDbSymUtil::repairSymbolName(repaired, name, hatch->database(), false, L'_') == eOk &&
        !repaired.isEmpty())
      name = repaired;
  }
  // For this kind of pattern the origin comes out as (0, 0), so the copied base points are not
  // shifted.
  setUserPattern(hatch, name, 0.0, lines, getHatchPatternOrigin(element, pattern, hatch));
}

OdString gradientNameOf(OdInt32 type, bool inverted)
{
  static const wchar_t* const names[5][2] = {{L"LINEAR", L"INVLINEAR"},
                                             {L"CURVED", L"INVCURVED"},
                                             {L"CYLINDER", L"INVCYLINDER"},
                                             {L"SPHERICAL", L"INVSPHERICAL"},
                                             {L"HEMISPHERICAL", L"INVHEMISPHERICAL"}};
  // A kind outside 1 to 5 falls back to the linear row: 3 inverted gives INVCYLINDER, 9 inverted
  // gives INVLINEAR.
  const int row = type >= 1 && type <= 5 ? type - 1 : 0;
  return names[row][inverted ? 1 : 0];
}

void setHatchGradient(OdDbHatch* hatch, const OdDgGradientFill& gradient)
{
  if (!hatch)
    return;
  const double angle = std::isfinite(gradient.getAngle()) ? gradient.getAngle() : 0.0;
  // The key count picks both the colour mode and the source of the two colours set at the end: no
  // keys, the hatch's colour and a grey; one key, its colour and the grey; more, the first and the
  // last key.
  const OdUInt16 keys = gradient.getKeyCount();
  hatch->setHatchObjectType(OdDbHatch::kGradientObject);
  hatch->setGradientAngle(angle);
  hatch->setGradientOneColorMode(keys <= 1);
  hatch->setGradient(OdDbHatch::kPreDefinedGradient, gradientNameOf(OdInt32(gradient.getType()),
                                                                     gradient.getInvertFlag()));
  double white = gradient.getWhiteIntensity();
  if (!std::isfinite(white))
    white = 0.0;
  white = std::min(1.0, std::max(0.0, white));
  // The intensity is clamped to 0 to 1 first, so the product fits a byte; the fraction is cut off,
  // and 0.5 gives 127.
  const OdUInt8 g = OdUInt8(OdInt64(white * 255.0) & 0xFF);
  const OdCmEntityColor grey(g, g, g);
  auto rgbOf = [](OdUInt32 word) {
    // Red sits in the lowest byte of the word: 0x00FF8040 is read as red 64, green 128 and blue
    // 255.
    return OdCmEntityColor(OdUInt8(word & 0xFF), OdUInt8((word >> 8) & 0xFF), OdUInt8((word >> 16) & 0xFF));
  };
  // Keeps a key's position within 0 to 1; one that is not finite counts as 0.
  auto position = [](double v) { return std::isfinite(v) ? std::min(1.0, std::max(0.0, v)) : 0.0; };
  std::vector<std::pair<double, OdCmEntityColor>> colors;
  if (keys == 0)
  {
    // This is the colour the element's symbology gave the hatch, which is why that has to be
    // applied before this call.
    OdCmEntityColor current = hatch->entityColor();
    // A colour by layer or block says nothing a gradient could show.
    if (!current.isByACI() && !current.isByColor())
      current = grey;
    colors = {{0.0, current}, {1.0, grey}};
  }
  else if (keys == 1)
  {
    const OdDgGradientKey k = gradient.getKey(0);
    colors = {{position(k.position), rgbOf(k.color)}, {1.0, grey}};
  }
  else
  {
    const OdDgGradientKey first = gradient.getKey(0), last = gradient.getKey(keys - 1);
    colors = {{position(first.position), rgbOf(first.color)}, {position(last.position), rgbOf(last.color)}};
  }
  hatch->setGradientColors(colors);
}

void setHatchPatternLineSymbology(OdDbHatch* hatch, const OdDgDatabase* database, const OdDgHatchPattern* pattern)
{
  const OdDgHatchPatternValues* values = odDgPatternValues(pattern);
  if (!hatch || !values)
    return;
  if (values->hasLineWeight())
    hatch->setLineWeight(OdDb::LineWeight(convertLineWeight(values->getLineWeight())));
  if (!values->hasLineStyle())
    return;
  // Linetypes are looked up in the hatch's own drawing, so a hatch that is not yet appended gets
  // its line weight here but no linetype.
  OdDbDatabase* drawing = hatch->database();
  if (!drawing)
    return;
  const OdUInt32 style = OdUInt32(values->getLineStyle());
  OdDbObjectId linetype;
  if (style == kDgnLineStyleByLevel)
    linetype = drawing->getLinetypeByLayerId();
  else if (style == kDgnLineStyleByCell)
    linetype = drawing->getLinetypeByBlockId();
  else if (style >= 1 && style <= kDgnHighestLineCode)
  {
    // Numbered line codes are found by name: code 3 looks for the linetype "DGN3". A name that is
    // missing leaves the id null and leads to the continuous linetype below.
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(drawing->getLinetypeTableId().openObject().get());
    if (!table.isNull())
      linetype = table->getAt(OdString(L"DGN") + OdString(std::to_wstring(style).c_str()));
  }
  else if (style != 0 && database)
  {
    // The line-style import keeps the DGN handles: the drawing linetype of
    // the style carries the style's handle.
    OdSmartPtr<OdDgLineStyleTable> styles = const_cast<OdDgDatabase*>(database)->getLineStyleTable();
    const OdDgElementId record = styles.isNull() ? OdDgElementId() : styles->getAt(style);
    if (!record.isNull())
    {
      const OdDbObjectId byHandle = drawing->getOdDbObjectId(OdDbHandle(OdUInt64(record.getHandle())));
      // A matching handle alone does not prove that the object is the style's linetype, so its
      // class is checked before the id is used.
      OdDbObjectPtr object = byHandle.openObject();
      if (!object.isNull() && object->isKindOf(OdDbLinetypeTableRecord::desc()))
        linetype = byHandle;
    }
  }
  // Continuous for 0 and for whatever the drawing does not hold.
  if (linetype.isNull())
    linetype = drawing->getLinetypeContinuousId();
  if (!linetype.isNull())
    hatch->setLinetype(linetype);
}

void setHatchElevationFromElement(OdDbHatch* hatch, const OdDgElement* element)
{
  if (!hatch || !element)
    return;
  OdGePoint3d start;
  // Elements other than 3D curve elements stop here and leave the elevation as it was.
  if (getCurveStartPoint(element, start) != 0 || !isConvertiblePoint(start))
    return;
  OdGeVector3d n = hatch->normal();
  if (n.isZeroLength())
    return;
  n.normalize();
  // The hatch's plane: its normal through the point at its elevation.
  const OdGePoint3d onPlane = OdGePoint3d::kOrigin + n * hatch->elevation();
  // The signed distance from the hatch's plane to the start point, along the normal. With normal
  // +Z, elevation 2 and a start point at z = 5 it is 3, and the elevation becomes 5.
  const double d = (start - onPlane).dotProduct(n);
  const OdGeVector3d v = n * d;
  if (v.isZeroLength())
    return;
  hatch->setElevation(hatch->elevation() + d);
}

OdUInt32 getCurveStartPoint(const OdDgElement* element, OdGePoint3d& point)
{
  const OdDgCurveElement3d* curve = dynamic_cast<const OdDgCurveElement3d*>(element);
  if (!curve)
    return 5;
  // Read into a local first, so that the caller's point is written on success only.
  OdGePoint3d p;
  const OdResult r = curve->getStartPoint(p);
  if (r != eOk)
    return OdUInt32(r);
  point = p;
  return 0;
}

OdGePoint3d getPatternReferencePoint(const OdDgElement* element)
{
  if (!element)
    return OdGePoint3d::kOrigin;
  switch (element->getElementType())
  {
  case kCellHeaderType:
  case kComplexShapeType:
  {
    // A cell or complex shape has no single defining vertex, so its extents are used; extents that
    // cannot be read or are not valid give the origin.
    OdGeExtents3d extents;
    if (element->getExtentsWithoutDrawing(extents) == eOk && extents.isValidExtents())
      return extents.minPoint();
    return OdGePoint3d::kOrigin;
  }
  case kShapeType:
    // The 3D class is tried first, then the 2D one, whose points get z = 0. The ellipse and
    // B-spline cases follow the same pattern.
    if (const OdDgShape3d* s = dynamic_cast<const OdDgShape3d*>(element))
      return s->getVerticesCount() > 0 ? s->getVertexAt(0) : OdGePoint3d::kOrigin;
    if (const OdDgShape2d* s = dynamic_cast<const OdDgShape2d*>(element))
    {
      if (s->getVerticesCount() == 0)
        return OdGePoint3d::kOrigin;
      const OdGePoint2d p = s->getVertexAt(0);
      return OdGePoint3d(p.x, p.y, 0.0);
    }
    return OdGePoint3d::kOrigin;
  case kEllipseType:
    if (const OdDgEllipse3d* e = dynamic_cast<const OdDgEllipse3d*>(element))
      return e->getOrigin();
    if (const OdDgEllipse2d* e = dynamic_cast<const OdDgEllipse2d*>(element))
    {
      const OdGePoint2d p = e->getOrigin();
      return OdGePoint3d(p.x, p.y, 0.0);
    }
    return OdGePoint3d::kOrigin;
  case kBSplineCurveType:
    if (const OdDgBSplineCurve3d* c = dynamic_cast<const OdDgBSplineCurve3d*>(element))
      return bsplineLowCorner<OdDgBSplineCurve3d, OdGePoint3d>(*c);
    if (const OdDgBSplineCurve2d* c = dynamic_cast<const OdDgBSplineCurve2d*>(element))
      return bsplineLowCorner<OdDgBSplineCurve2d, OdGePoint2d>(*c);
    return OdGePoint3d::kOrigin;
  default:
    return OdGePoint3d::kOrigin;
  }
}

OdGePoint2d getHatchPatternOrigin(const OdDgElement* element, const OdDgHatchPattern* pattern, const OdDbHatch* hatch)
{
  if (!element || !pattern || !hatch || hatch->isErased())
    return OdGePoint2d(0, 0);
  OdGePoint3d origin = OdGePoint3d::kOrigin;
  if (pattern->hasOffset())
    origin = pattern->getOffset();
  // A DWG-style pattern drops both the offset read above and the element's position.
  if (pattern->getType() == OdDgHatchPattern::kDWGPattern)
    origin = OdGePoint3d::kOrigin;
  else
  {
    const OdGePoint3d r = getPatternReferencePoint(element);
    // With the reference point (10, 20, 0) and the offset (1, 2, 0) the pattern starts at (11, 22,
    // 0). An offset more than 1e12 away from the reference point is ignored and the reference
    // point stands alone.
    origin = r.distanceTo(origin) > 1e12 ? r : r + origin.asVector();
  }
  if (!isConvertiblePoint(origin))
    return OdGePoint2d(0, 0);
  OdGeVector3d n = hatch->normal();
  if (n.isZeroLength())
    n = OdGeVector3d::kZAxis;
  // The sum above is in world axes while pattern lines live in the hatch's plane, so the point is
  // turned into that plane and its height dropped. The hatch's normal must therefore be final
  // before this is called.
  origin.transformBy(OdGeMatrix3d::worldToPlane(n.normal()));
  return OdGePoint2d(origin.x, origin.y);
}
} // namespace TD_DGN_IMPORT

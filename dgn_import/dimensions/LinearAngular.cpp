// Linear DGN dimensions as rotated dimensions, angle and arc dimensions as
// 3-point angular and arc dimensions, one drawing dimension per segment.
// The geometry follows the DGN drawing of the kinds: the same dimension
// line offsets, the same lift of a chained segment past a colliding text,
// the same stack spacing, so that the "*D" block of each segment (the DGN
// graphics of that segment) and the definition points agree.
#include <algorithm>
#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "context/DgnImportContext.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgnDimensionImport.h"
#include "dimensions/DgnDimensionKindImport.h"
#include "dimensions/DgnDimensionKindSupport.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
using namespace dimkind;

namespace
{
// The axes of a dimension: x, y, z of its rotation, the witness direction
// W (y turned about z by the witness angle less pi/2) and the view
// rotation.
struct LinearAxes
{
  OdGeVector3d x, y, z, w;
  OdDgDimRotation view;
};

LinearAxes linearAxes(const OdDgDimension* dim, const OdDgDimensionExportPE* pe)
{
  LinearAxes a;
  OdDgDimRotation rotation;
  dimensionRotation(dim, rotation);
  viewRotation(dim, a.view);
  a.x = unitOr(rotation.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  a.y = unitOr(rotation.rotateVector(OdGeVector3d::kYAxis), OdGeVector3d::kYAxis);
  a.z = unitOr(rotation.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
  a.w = turned(a.y, pe->getWitnessLineAngle(dim) - kPi / 2, a.z);
  return a;
}

double textHeightOf(const OdDgDimension* dim)
{
  OdDgDimTextAttributes attributes;
  dim->getDimTextAttributes(attributes);
  return attributes.getHeight();
}

OdDgDimGeometrySettings geometryOf(const OdDgDimension* dim)
{
  OdDgDimGeometrySettings geometry;
  dim->getDimGeometry(geometry);
  return geometry;
}

// Files the association record of a new segment: the roots of the given
// point numbers in the first slots.
void recordRoots(const OdDbObjectId& id, const AssocRoots& roots, std::initializer_list<OdUInt32> points)
{
  PendingDimAssociation record;
  std::size_t slot = 0;
  for (OdUInt32 index : points)
    record.slots[slot++] = rootOf(roots, index);
  addPendingDimAssociation(id, record);
}

// The angle of a segment direction to the view's x axis, folded to at most
// pi/2: how far a horizontal text stands across the dimension line.
double angleToViewX(const OdGeVector3d& direction, const OdDgDimRotation& view)
{
  return folded(angleBetween(direction, view.rotateVector(OdGeVector3d::kXAxis)));
}
} // namespace

void OdDgnLinearDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element);
  if (!dim || !owner || dim->getDrawSuppression() != 0)
    return;
  const OdDgDimensionExportPE* pe = getDimensionExportPE(dim);
  if (pe->getStackedFlag(dim))
    importStackedLinearDimension(dim, owner);
  else
    importChainedLinearDimension(dim, owner);
}

OdDbObjectId importLinearDimensionSegment(OdDgDimension* dgDimension, const OdDgDimPoint& basePoint,
                                          const OdDgDimPoint& firstPoint, const OdDgDimPoint& secondPoint,
                                          OdDbBlockTableRecord* owner, bool firstSegment, double lineOffset,
                                          bool lastSegment, OdUInt32 segment)
{
  const OdDgDimensionExportPE* pe = getDimensionExportPE(dgDimension);
  const LinearAxes a = linearAxes(dgDimension, pe);
  const OdGePoint3d B = basePoint.getPoint();
  const OdGePoint3d P = projectedAlong(firstPoint.getPoint(), B, a.z);
  const OdGePoint3d C = projectedAlong(secondPoint.getPoint(), B, a.z);
  const OdGePoint3d L = P + lineOffset * a.w;
  OdGePoint3d X;
  if (!meet(L, a.x, C, a.w, X))
    return OdDbObjectId();

  OdGeVector3d N = a.z;
  if (std::fabs(angleBetween(a.view.rotateVector(OdGeVector3d::kZAxis), N) - kPi) <= 1e-4)
    N = -N;

  OdDbDatabase* database = owner->database();
  OdDbRotatedDimensionPtr dimension = newDrawingDimension<OdDbRotatedDimension>("OdDbRotatedDimension");
  dimension->setDatabaseDefaults(database);
  applyElementSymbology(dgDimension, dimension.get());
  dimension->setXLine1Point(P);
  dimension->setXLine2Point(C);
  dimension->setDimLinePoint(X);
  dimension->setNormal(N);
  dimension->setRotation(-ccwAngle(a.x, OdGeVector3d::kXAxis, N));
  dimension->setOblique(ccwAngle(a.x, a.w, N) - kPi);
  importDimensionSettings(dgDimension, N, segment, firstPoint, secondPoint, L, X, L, a.x, firstSegment, lastSegment,
                          true, false, dimension.get(), database, 0, false, false);
  const OdDbObjectId id = appendDimension(dimension.get(), owner);
  finishDimension(dgDimension, dimension.get(), segment - 1, N);
  return id;
}

void importChainedLinearDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner)
{
  const OdUInt32 n = dgDimension->getPointsCount();
  if (n < 2)
    return;
  const OdDgDimensionExportPE* pe = getDimensionExportPE(dgDimension);
  AssocRoots roots;
  const bool hasRoots = collectAssocPointRoots(dgDimension, roots);
  const OdDgDimPoint p0 = dgDimension->getPoint(0);
  OdDgDimPoint previous = p0;
  OdUInt32 previousIndex = 0;

  // Texts are only tested for collisions while the terminators sit inside
  // and the fit option leaves the text where it is.
  const OdUInt32 orientation = dgDimension->getTerminatorMode();
  const OdUInt32 fit = dgDimension->getInfoCode1();
  bool noCollisionTest = !(orientation == 0 && (fit < 1 || fit > 4));
  // With fit off the dimension's own drawing never lifts a line past a
  // colliding text: the line points must stay where its block draws them.
  if (dgDimension->isFitOff())
    noCollisionTest = true;

  const double th = textHeightOf(dgDimension);
  const OdDgDimGeometrySettings geometry = geometryOf(dgDimension);
  const double margin = geometry.getTextMargin();
  const bool horizontal = dgDimension->isTextHorizontal();
  double S = geometry.getStackOffset();
  if (isZero(S))
  {
    S = (horizontal ? 1.5 * th : th) + std::fabs(margin);
    if (dgDimension->getExtendedMode() != 0)
      S += th;
    if (!dgDimension->getOption(OdDgDimOption::kSecondaryUnits).isNull())
      S += 2 * th;
  }
  if (orientation == 1 || orientation == 2)
    S = 0.0;

  const LinearAxes a = linearAxes(dgDimension, pe);
  const OdGePoint3d origin = p0.getPoint();
  const OdGePoint3d lineStart = origin + p0.getOffset() * a.w;
  const bool singleLocation = dgDimension->isKindOf(OdDgDimSingleLocation::desc());
  const OdSmartPtr<OdDgDimOption> offsetOption = dgDimension->getOption(OdDgDimOption::kOffset);
  if (!offsetOption.isNull() && !dynamic_cast<const OdDgDimOptionOffset*>(offsetOption.get()))
    throw OdError(eNotThatKindOfClass);

  bool keepFree = false;
  double lineAngle = 0.0;
  for (OdUInt32 i = 1; i < n; ++i)
  {
    const OdDgDimPoint current = dgDimension->getPoint(i);
    if (!offsetOption.isNull())
    {
      // A text moved off its place by an offset keeps the lines where
      // they are: it no longer sits between them.
      keepFree = pe->getFitWordBit8(dgDimension);
      if (keepFree)
        noCollisionTest = true;
      else if (!isZero(current.getOffsetAcross()) && current.getJustification() == 0)
        keepFree = noCollisionTest = true;
    }
    else if (keepFree)
      noCollisionTest = keepFree;

    const OdGePoint3d pp = projectedAlong(previous.getPoint(), origin, a.z);
    const OdGePoint3d cc = projectedAlong(current.getPoint(), origin, a.z);
    OdGePoint3d Q1, Q2;
    if (!meet(lineStart, a.x, pp, a.w, Q1) || !meet(lineStart, a.x, cc, a.w, Q2))
      continue;
    const OdGeVector3d toLine = Q1 - pp;
    double d = toLine.length();
    if (angleBetween(toLine, a.w) > kPi / 2)
      d = -d;
    if (i == 1)
      lineAngle = angleToViewX(Q2 - Q1, a.view);

    if (i > 1 && !noCollisionTest)
    {
      const double w = pe->getTextWidth(dgDimension, i);
      const double h = pe->getTextHeight(dgDimension, i);
      const double s = (S > 0.0 && h > S) ? th + h : S;
      const OdGePoint3d from = singleLocation ? lineStart : Q1;
      if (pe->textsOverlap(dgDimension, from, Q2, current, a.z, Q1.distanceTo(Q2), w, h, s))
      {
        // A location chain without spacing keeps its lines where they
        // are; a size chain still lifts past the text.
        if (S > 0.0 && horizontal)
          S = std::max(S, (2 * margin + w) * std::sin(lineAngle));
        if ((S > 0.0 || !singleLocation) && h > S)
          S = th + h;
        d += S;
      }
    }

    const OdDbObjectId id = importLinearDimensionSegment(dgDimension, singleLocation ? p0 : previous, previous,
                                                         current, owner, i == 1, d, i == n - 1, i);
    if (hasRoots && !id.isNull())
      recordRoots(id, roots, {previousIndex, i});
    previous = current;
    previousIndex = i;
  }
}

void importStackedLinearDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner)
{
  const OdUInt32 n = dgDimension->getPointsCount();
  if (n < 2)
    return;
  const OdDgDimensionExportPE* pe = getDimensionExportPE(dgDimension);
  AssocRoots roots;
  const bool hasRoots = collectAssocPointRoots(dgDimension, roots);
  const OdDgDimPoint p0 = dgDimension->getPoint(0);
  const double th = textHeightOf(dgDimension);
  const OdDgDimGeometrySettings geometry = geometryOf(dgDimension);
  const double margin = geometry.getTextMargin();
  const double stack = geometry.getStackOffset();
  const double G = isZero(stack) ? 2 * th + std::fabs(margin) : stack;
  const bool dualUnits =
    !dgDimension->getOption(OdDgDimOption::kSecondaryUnits).isNull() && dgDimension->getDualUnitsFlag();
  OdDgDimRotation view;
  viewRotation(dgDimension, view);
  OdDgDimTextAttributes attributes;
  dgDimension->getDimTextAttributes(attributes);

  double T = 0.0;
  for (OdUInt32 i = 1; i < n; ++i)
  {
    const OdDgDimPoint current = dgDimension->getPoint(i);
    const OdDbObjectId id =
      importLinearDimensionSegment(dgDimension, p0, p0, current, owner, i == 1, p0.getOffset() + T, i == n - 1, i);
    double v = 0.0;
    if (dgDimension->isTextHorizontal())
    {
      const double angle = angleToViewX(current.getPoint() - p0.getPoint(), view);
      v = (2 * margin + pe->getTextWidth(dgDimension, i, true)) * std::sin(angle);
    }
    if (isZero(stack) && dualUnits)
    {
      double t = pe->getTextHeight(dgDimension, i);
      if (dgDimension->getBoxTextFlag() || dgDimension->getCapsuleTextFlag())
        t += attributes.getWidth();
      v = std::max(v, std::fabs(2 * margin) + t);
    }
    T += (isZero(stack) && v > G) ? v : G;
    if (hasRoots && !id.isNull())
      recordRoots(id, roots, {0u, i});
  }
}

void OdDgnAngularDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element);
  if (!dim || !owner)
    return;
  importAngularDimension(dim, owner);
}

void importAngularDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner)
{
  const OdUInt32 n = dgDimension->getPointsCount();
  if (dgDimension->getDrawSuppression() != 0 || n < 3)
    return;
  const OdDgDimensionExportPE* pe = getDimensionExportPE(dgDimension);
  AssocRoots roots;
  const bool hasRoots = collectAssocPointRoots(dgDimension, roots);
  OdDgDimRotation rotation;
  dimensionRotation(dgDimension, rotation);
  const OdGeVector3d x = unitOr(rotation.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  const OdGeVector3d z = unitOr(rotation.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);

  const OdGePoint3d c = dgDimension->getPoint(0).getPoint();
  OdDgDimPoint first = dgDimension->getPoint(1);
  OdUInt32 firstIndex = 1;
  const double o = first.getOffset();
  const double s = o < 0.0 ? -1.0 : 1.0;
  OdGeVector3d E = z;

  const bool stacked = pe->getStackedFlag(dgDimension);
  double spacing = 0.0;
  if (stacked)
  {
    const double stack = geometryOf(dgDimension).getStackOffset();
    const double th = textHeightOf(dgDimension);
    spacing = !isZero(stack) ? stack : std::fabs((pe->getArcSymbolFlag(dgDimension) ? 4 : 2) * th);
  }
  OdDgDimTextFormatData format;
  dgDimension->getDimTextFormat(format);

  double r = 0.0;
  for (OdUInt32 i = 2; i < n; ++i)
  {
    const OdDgDimPoint current = dgDimension->getPoint(i);
    const OdGePoint3d F1 = first.getPoint();
    const OdGePoint3d Ci = current.getPoint();
    OdGeVector3d d3 = unitOr(F1 - c, x);
    OdGeVector3d d4 = unitOr(Ci - c, x);
    double alpha = ccwAngle(d3, d4, E);
    if (i == 2)
    {
      E = unitOr(d3.crossProduct(alpha > kPi ? -d4 : d4), z);
      r = std::fabs(F1.distanceTo(c) + o);
    }
    else
      r += spacing;

    OdGePoint3d A1 = c + r * d3;
    OdGePoint3d A2 = c + r * d4;
    if (r > F1.distanceTo(c))
      d3 = -d3;
    if (r > Ci.distanceTo(c))
      d4 = -d4;
    OdGePoint3d X1 = F1, X2 = Ci;
    if (dgDimension->isReversedAngle())
    {
      std::swap(d3, d4);
      std::swap(A1, A2);
      std::swap(X1, X2);
      alpha = 2 * kPi - alpha;
    }
    OdGePoint3d centre = c;
    if (dgDimension->getDimensionType() == 6 && n == 3 && !format.getFlagBit0() && alpha < kPi &&
        pe->getChordAlignFlag(dgDimension))
    {
      // The arc is moved along the bisector, its witness lines parallel to
      // it: the arc's ends and centre move with the offset.
      const OdGeVector3d m = turned(d3, alpha / 2, E);
      const double l = c.distanceTo(F1);
      A1 = c - (l * d3 + o * m) * s;
      A2 = c - (l * d4 + o * m) * s;
      centre = c - o * s * m;
    }

    const OdDbObjectId id =
      importAngularDimensionSegment(dgDimension, i - 2, centre, first, current, A1, A2, X1, X2, i == 2, owner);
    if (hasRoots && !id.isNull())
      recordRoots(id, roots, {firstIndex, i, 0u});
    if (!stacked)
    {
      first = current;
      firstIndex = i;
    }
  }
}

OdDbObjectId importAngularDimensionSegment(OdDgDimension* dgDimension, OdUInt32 segment, const OdGePoint3d& centre,
                                           const OdDgDimPoint& firstPoint, const OdDgDimPoint& secondPoint,
                                           const OdGePoint3d& arcEnd1, const OdGePoint3d& arcEnd2,
                                           const OdGePoint3d& extension1, const OdGePoint3d& extension2,
                                           bool firstSegment, OdDbBlockTableRecord* owner)
{
  OdDgDimRotation rotation;
  dimensionRotation(dgDimension, rotation);
  const OdGeVector3d N = unitOr(rotation.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
  OdDgDimTextFormatData format;
  dgDimension->getDimTextFormat(format);
  const bool angle = format.getFlagBit0();
  OdDbDatabase* database = owner->database();

  OdGeVector3d middle;
  const OdGePoint3d arcPoint = getAngularArcPoint(arcEnd1, arcEnd2, centre, N, segment, dgDimension, middle);
  OdDbDimensionPtr dimension;
  if (angle)
  {
    OdDb3PointAngularDimensionPtr made =
      newDrawingDimension<OdDb3PointAngularDimension>("OdDb3PointAngularDimension");
    made->setDatabaseDefaults(database);
    applyElementSymbology(dgDimension, made.get());
    made->setXLine1Point(extension1);
    made->setXLine2Point(extension2);
    made->setCenterPoint(centre);
    made->setArcPoint(arcPoint);
    dimension = made.get();
  }
  else
  {
    OdDbArcDimensionPtr made = newDrawingDimension<OdDbArcDimension>("OdDbArcDimension");
    made->setDatabaseDefaults(database);
    applyElementSymbology(dgDimension, made.get());
    made->setXLine1Point(extension1);
    made->setXLine2Point(extension2);
    made->setCenterPoint(centre);
    made->setArcPoint(arcPoint);
    dimension = made.get();
  }
  importDimensionSettings(dgDimension, N, segment, firstPoint, secondPoint, arcEnd1, arcEnd2, arcEnd1, middle,
                          firstSegment, false, false, angle, dimension.get(), database, 0, false, false);
  const OdDbObjectId id = appendDimension(dimension.get(), owner);
  finishDimension(dgDimension, dimension.get(), segment, N);
  return id;
}

OdDgnImportPE* linearDimensionImporter()
{
  static OdDgnLinearDimensionImportPE importer;
  return &importer;
}

OdDgnImportPE* angularDimensionImporter()
{
  static OdDgnAngularDimensionImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT

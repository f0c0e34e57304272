// Symbol patterns as hatches: the cell's linework as lattice line families,
// the hatch that takes them, and the block of exploded symbols for a cell
// that gives no families.
#include "fills/DgnSymbolPatterns.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeNurbCurve3d.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "explode/DgnPlaneExplode.h"
#include "fills/DgnHatchFills.h"
#include "importer/DgnImporter.h"
#include "linkages/DgHatchPatternKinds.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDotLength = 1e-10;
constexpr double kSnapAngle = 0.01;
constexpr double kEndGap = 1e-8;
constexpr double kRemapDistance = 0.001;
constexpr double kRemapMatch = 1e-4;

double nearest(double x) { return std::floor(x + 0.5); }

double angleOf(const OdGeVector2d& v)
{
  double a = std::atan2(v.y, v.x);
  if (a < 0.0)
    a += kTwoPi;
  return a;
}

bool near(double a, double b) { return std::fabs(a - b) <= kSnapAngle; }

void warnImport(const OdString& text)
{
  DgnImporter* importer = currentImporter();
  OdDbHostAppServicesObject* services = importer ? importer->hostServices() : nullptr;
  if (services)
    services->warning(OdError(eExtendedError, text));
}

// The symbol-name repair of the drawing: the repaired text replaces the
// name only when there is one.
OdString repairedName(const OdString& name, const OdDbDatabase* db)
{
  OdString repaired;
  if (OdDbSymUtil::repairSymbolName(repaired, name, db, false, L'_') == eOk && !repaired.isEmpty())
    return repaired;
  return name;
}

// Optional pattern values read as the DGN drawing of the pattern reads
// them: a value the pattern does not carry counts as 0.
double optionalValue(const OdDgHatchPatternValues& values, OdUInt32 bit, double (OdDgHatchPatternValues::*get)() const)
{
  return (values.getOptionFlags() & bit) ? (values.*get)() : 0.0;
}

OdGeVector2d turned(const OdGeVector2d& v, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  return OdGeVector2d(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The hatch keeps its families in the plane, laid out: the pattern's angle
// turns the families and their base points, its scale sizes every length,
// and the base points are measured from the pattern's origin.
std::vector<OdDbHatch::PatternLine> laidOut(const OdArray<OdHatchPatternLine>& lines, double angle, double scale,
                                            const OdGePoint2d& origin)
{
  std::vector<OdDbHatch::PatternLine> out;
  out.reserve(lines.size());
  for (const OdHatchPatternLine& l : lines)
  {
    OdDbHatch::PatternLine p;
    p.angle = angle + l.angle;
    p.basePoint = origin + turned(l.basePoint.asVector(), angle) * scale;
    p.offset = turned(l.offset, angle + l.angle) * scale;
    p.dashes = l.dashes;
    for (double& d : p.dashes)
      d *= scale;
    out.push_back(p);
  }
  return out;
}

// The symbol of a pattern: what the pattern carries, else what an
// element's list keeps beside it (a file keeps symbols in a linkage of
// their own). The pattern may be the element's, the enclosing cell's (an
// element inside a patterned cell) or a member's (a cell filled by the
// pattern of one of its members).
bool symbolBeside(const OdDgElement* element, const OdDgHatchPattern* pattern, OdUInt64& symbol)
{
  for (std::size_t i = 0; element && i < element->getHatchPatternCount(); ++i)
  {
    const OdDgHatchPatternEntry* entry = element->getHatchPatternAt(i);
    if (entry && entry->pattern.get() == pattern)
    {
      symbol = entry->symbol;
      return true;
    }
  }
  return false;
}

OdUInt64 symbolHandleOf(const OdDgElement* element, const OdDgHatchPattern* pattern,
                        const OdDgHatchPatternValues& values)
{
  OdUInt64 symbol = values.getSymbolCellHandle();
  if (symbol != 0 || symbolBeside(element, pattern, symbol))
    return symbol;
  if (!element->ownerId().isNull())
  {
    OdDgElementPtr owner = element->ownerId().openObject();
    if (symbolBeside(owner.get(), pattern, symbol))
      return symbol;
  }
  for (const OdDgElementId& id : element->childIds())
  {
    OdDgElementPtr member = id.openObject();
    if (symbolBeside(member.get(), pattern, symbol))
      return symbol;
  }
  return 0;
}

// Colour index -> how many graphics children use it.
OdInt32 dominantColor(const std::map<OdUInt32, unsigned>& counts)
{
  if (counts.empty() || counts.size() > 2)
    return OdDgnImportSymbolToHatchConverter::kNoDominantColor;
  // The map runs in index order, so the first of equal counts is the
  // smaller index.
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it->second > best->second)
      best = it;
  return OdInt32(best->first);
}
} // namespace

OdDgnImportSymbolToHatchConverter::OdDgnImportSymbolToHatchConverter()
{
  // The cell's geometry counts, not its line style: every dash of a styled
  // line would be a family of its own.
  setLinetypesEnabled(false);
  OdGiBaseVectorizer::setRegenType(OdGiRegenType(kStandardDisplay));
  OdGiBaseVectorizer::setDrawContext(static_cast<OdGiContextForDgDatabase*>(this));
  OdGiGeometrySimplifier::setDrawContext(static_cast<OdGiConveyorContext*>(this));
  setDestGeometry(static_cast<OdGiGeometrySimplifier*>(this));
}

OdDgnImportSymbolToHatchConverter::~OdDgnImportSymbolToHatchConverter()
{
  m_lines.clear();
  m_remapFrom.clear();
  m_remapTo.clear();
}

bool OdDgnImportSymbolToHatchConverter::isLayerDrawn(OdDbStub*) const { return true; }

bool OdDgnImportSymbolToHatchConverter::setTile(const OdGePoint2d& low, double width, double height,
                                                double tolerance, OdUInt32 searchLimit, OdUInt32 minSearchCount,
                                                OdInt32 samplesPerCurve)
{
  m_snapTolerance = tolerance;
  m_searchLimit = searchLimit;
  m_minSearchCount = minSearchCount;
  m_samplesPerCurve = samplesPerCurve;
  if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(low.x) || !std::isfinite(low.y) ||
      std::fabs(width) <= 1e-8 || std::fabs(height) <= 1e-8)
    return false;
  // Symbols that overlap by more than their size (a negative gap) lie on
  // the same grid as with the gap's opposite: the tile is its size's
  // magnitude, and the lattice search always looks at positive ratios.
  width = std::fabs(width);
  height = std::fabs(height);
  m_diagonalAngle = std::atan(height / width);
  m_unitScale = std::max(width, height);
  m_tileWidth = width / m_unitScale;
  m_tileHeight = height / m_unitScale;
  m_tileOrigin = OdGePoint2d(low.x / m_unitScale, low.y / m_unitScale);
  return true;
}

bool OdDgnImportSymbolToHatchConverter::convert(const OdDgSharedCellDefinition* cell, double tolerance,
                                                OdUInt32 searchLimit, OdUInt32 minSearchCount,
                                                OdInt32 samplesPerCurve, double gapX, double gapY)
{
  if (!cell)
    return false;
  OdGeExtents3d extents;
  if (cell->getGeomExtents(extents) != eOk)
    return false;
  const OdGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
  if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z)
    return false;
  if (!setTile(OdGePoint2d(lo.x, lo.y), (hi.x - lo.x) + gapX, (hi.y - lo.y) + gapY, tolerance, searchLimit,
               minSearchCount, samplesPerCurve))
    return false;
  // Text and other primitives the simplifier breaks down keep to a
  // hundredth of the tile, the snapping tolerance.
  OdGiGeometrySimplifier::setDeviation(m_unitScale * kSnapTolerance);
  OdGiBaseVectorizer::setDeviation(m_unitScale * kSnapTolerance);
  setDatabase(cell->database(), false);

  std::map<OdUInt32, unsigned> colors;
  for (OdSmartPtr<OdDgElementIterator> it = cell->createIterator(true); !it.isNull() && !it->done(); it->step())
  {
    if (m_refused)
      break;
    OdDgElementPtr child = it->item().openObject();
    const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(child.get());
    if (!graphics)
      continue;
    ++colors[graphics->getColorIndex()];
    OdGiBaseVectorizer::draw(child.get());
  }
  m_colorIndex = dominantColor(colors);
  if (m_searchCut && m_problem.isEmpty())
    m_problem = L"the lattice search of a steep piece was cut short; its family is the nearest found";
  return !m_refused;
}

void OdDgnImportSymbolToHatchConverter::refuse(const OdString& why)
{
  if (!m_refused)
    m_problem = why;
  m_refused = true;
}

void OdDgnImportSymbolToHatchConverter::emit(double angle, const OdGePoint2d& base, const OdGeVector2d& offset,
                                             std::vector<double> dashes)
{
  if (m_refused)
    return;
  if (m_lines.size() >= kMaxPatternLines)
  {
    refuse(L"the symbol has more pieces than a hatch holds families");
    return;
  }
  bool finite = std::isfinite(angle) && std::isfinite(base.x) && std::isfinite(base.y) &&
                std::isfinite(offset.x) && std::isfinite(offset.y);
  for (double d : dashes)
    finite = finite && std::isfinite(d);
  if (!finite)
  {
    refuse(L"a piece of the symbol gives no finite family");
    return;
  }
  OdHatchPatternLine line;
  line.angle = angle;
  line.basePoint = base;
  line.offset = offset;
  line.dashes = std::move(dashes);
  m_lines.push_back(line);
}

void OdDgnImportSymbolToHatchConverter::remap(const OdGePoint2d& from, const OdGePoint2d& to)
{
  m_remapFrom.push_back(from);
  m_remapTo.push_back(to);
}

void OdDgnImportSymbolToHatchConverter::addPolyline(OdInt32 numPoints, const OdGePoint3d* points)
{
  m_remapFrom.clear();
  m_remapTo.clear();
  if (!points || m_unitScale <= 0.0)
    return;
  const double S = m_unitScale;
  for (OdInt32 i = 0; i + 1 < numPoints && !m_refused; ++i)
  {
    OdGePoint2d P = OdGePoint2d(points[i].x / S, points[i].y / S) - m_tileOrigin.asVector();
    const OdGePoint2d Q = OdGePoint2d(points[i + 1].x / S, points[i + 1].y / S) - m_tileOrigin.asVector();
    // The piece starts where the previous one's snapped end went.
    for (unsigned k = 0; k < m_remapFrom.size(); ++k)
      if (m_remapFrom[k].distanceTo(P) <= kRemapMatch)
      {
        P = m_remapTo[k];
        break;
      }
    addSegment(P, Q);
  }
}

void OdDgnImportSymbolToHatchConverter::addSegment(const OdGePoint2d& from, const OdGePoint2d& to)
{
  const double W = m_tileWidth, H = m_tileHeight;
  OdGePoint2d P = from, Q = to;
  const double L = P.distanceTo(Q);
  if (!(L > kDotLength))
  {
    emit(0.0, P, OdGeVector2d(0.0, H), {0.0, -W});
    return;
  }
  double theta = angleOf(Q - P);
  if (near(theta, 0.0) || near(theta, kPi) || near(theta, kTwoPi))
  {
    const double x0 = std::min(P.x, Q.x), x1 = std::max(P.x, Q.x);
    std::vector<double> dashes;
    if (std::fabs(x0) > kEndGap)
      dashes.push_back(-x0);
    dashes.push_back(x1 - x0);
    if (std::fabs(W - x1) > kEndGap)
      dashes.push_back(-(W - x1));
    emit(0.0, OdGePoint2d(0.0, P.y), OdGeVector2d(0.0, H), std::move(dashes));
    const OdGePoint2d snapped(Q.x, P.y);
    if (snapped.distanceTo(Q) > kRemapDistance)
      remap(Q, snapped);
    return;
  }
  if (near(theta, kPi / 2) || near(theta, 3 * kPi / 2))
  {
    const double y0 = std::min(P.y, Q.y), y1 = std::max(P.y, Q.y);
    std::vector<double> dashes;
    if (std::fabs(y0) > kEndGap)
      dashes.push_back(-y0);
    dashes.push_back(y1 - y0);
    if (std::fabs(H - y1) > kEndGap)
      dashes.push_back(-(H - y1));
    emit(kPi / 2, OdGePoint2d(P.x, 0.0), OdGeVector2d(0.0, W), std::move(dashes));
    const OdGePoint2d snapped(P.x, Q.y);
    if (snapped.distanceTo(Q) > kRemapDistance)
      remap(Q, snapped);
    return;
  }
  // A family has no direction: pieces pointing left are laid from their
  // other end, so that only the first and fourth quadrants remain.
  if (theta > kPi / 2 && theta < 3 * kPi / 2)
  {
    std::swap(P, Q);
    theta = angleOf(Q - P);
  }
  addLatticeSegment(P, Q, L, theta);
}

void OdDgnImportSymbolToHatchConverter::addLatticeSegment(const OdGePoint2d& P, const OdGePoint2d& Q, double L,
                                                          double theta)
{
  const double W = m_tileWidth, H = m_tileHeight;
  enum Case
  {
    kSteep,
    kShallow,
    kFourth
  };
  const Case c = theta < kPi / 2 ? (theta > m_diagonalAngle ? kSteep : kShallow) : kFourth;
  auto ratio = [&](double a) {
    switch (c)
    {
    case kSteep:
      return std::tan(a) * W / H;
    case kShallow:
      return H / (std::tan(a) * W);
    default:
      return H / (std::fabs(std::tan(a)) * W);
    }
  };

  // The lattice point (i tiles one way, m the other) that the piece's
  // direction comes nearest to: the family through it repeats every m·i
  // tiles' worth of line.
  const double k = ratio(theta);
  double wanted = nearest(double(m_searchLimit) / k);
  if (!(wanted <= double(kMaxLatticeCandidates)))
  {
    wanted = double(kMaxLatticeCandidates);
    m_searchCut = true;
  }
  const OdUInt32 count = std::max(OdUInt32(wanted), m_minSearchCount);
  OdUInt32 i = 0, best = 0;
  double bestDeviation = 0.0;
  for (OdUInt32 n = 1; n < count; ++n)
  {
    const double v = double(n) * k;
    // A candidate that rounds to no tile is no lattice point.
    if (nearest(v) < 1.0)
      continue;
    const double deviation = std::fabs(v - nearest(v));
    if (deviation < m_snapTolerance)
    {
      i = n;
      break;
    }
    if (best == 0 || deviation < bestDeviation)
    {
      best = n;
      bestDeviation = deviation;
    }
  }
  if (i == 0)
    i = best;
  if (i == 0)
  {
    refuse(L"a piece of the symbol meets no lattice point within the search");
    return;
  }
  const double m = nearest(double(i) * k);
  if (m > kMaxLinesPerTile)
  {
    refuse(L"a piece of the symbol gives a family too dense to draw");
    return;
  }

  OdGeVector2d lattice;
  switch (c)
  {
  case kSteep:
    lattice = OdGeVector2d(double(i) * W, m * H);
    break;
  case kShallow:
    lattice = OdGeVector2d(m * W, double(i) * H);
    break;
  default:
    lattice = OdGeVector2d(m * W, -double(i) * H);
    break;
  }
  const double alpha = std::atan2(lattice.y, lattice.x);
  const OdGeVector2d u = lattice * (1.0 / lattice.length());
  const double kAlpha = ratio(alpha);

  const OdGePoint2d E = P + u * L;
  if (E.distanceTo(Q) > kRemapDistance)
    remap(Q, E);

  // The shift, in tiles, from one line of the family to the next.
  double D = 1.0, smallest = 1.0;
  for (OdUInt32 j = 1; j < i; ++j)
  {
    const double v = double(j) * kAlpha;
    const double f = v - nearest(v);
    if (f > 0.0 && f < smallest)
    {
      smallest = f;
      D = double(j);
    }
  }

  const double sa = std::sin(alpha), ca = std::cos(alpha), ta = std::tan(alpha);
  OdGeVector2d offset;
  double step;
  switch (c)
  {
  case kSteep:
    offset.y = sa * W / m;
    offset.x = -((D * W - W / m) / ca + (sa * W / m) / ta);
    step = H / sa;
    break;
  case kShallow:
    offset.y = ca * H / m;
    offset.x = (D * H - H / m) / sa + ta * (ca * H / m);
    step = W / ca;
    break;
  default:
    offset.y = ca * H / m;
    offset.x = -((D * H - H / m) / std::fabs(sa) + std::fabs(ta) * (ca * H / m));
    step = W / ca;
    break;
  }
  std::vector<double> dashes{L};
  if (step - L > kDotLength)
    dashes.push_back(-(step - L));
  if (std::fabs((m - 1.0) * step) > kDotLength)
    dashes.push_back(-(m - 1.0) * step);
  emit(alpha, P, offset, std::move(dashes));
}

void OdDgnImportSymbolToHatchConverter::addSamples(const OdGeCurve3d& curve)
{
  if (m_samplesPerCurve <= 0)
    return;
  OdGePoint3dArray points;
  curve.getSamplePoints(int(m_samplesPerCurve), points);
  if (points.size() < 2)
    return;
  if (curve.isClosed() && points[0].distanceTo(points[points.size() - 1]) > 1e-10)
    points.push_back(points[0]);
  addPolyline(OdInt32(points.size()), points.getPtr());
}

void OdDgnImportSymbolToHatchConverter::circleProc(const OdGePoint3d& center, double radius,
                                                   const OdGeVector3d& normal, const OdGeVector3d*)
{
  if (!(radius > 0.0) || normal.isZeroLength())
    return;
  addSamples(OdGeCircArc3d(center, normal.normal(), radius));
}

void OdDgnImportSymbolToHatchConverter::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                                   const OdGePoint3d& thirdPoint, const OdGeVector3d*)
{
  try
  {
    const OdGeCircArc3d through(firstPoint, secondPoint, thirdPoint);
    addSamples(OdGeCircArc3d(through.center(), through.normal(), through.radius()));
  }
  catch (const OdError&)
  {
    // Three points on one line make no circle: a piece through them.
    const OdGePoint3d pts[3] = {firstPoint, secondPoint, thirdPoint};
    addPolyline(3, pts);
  }
}

void OdDgnImportSymbolToHatchConverter::circularArcProc(const OdGePoint3d& center, double radius,
                                                        const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                                        double sweepAngle, OdGiArcType, const OdGeVector3d*)
{
  if (!(radius > 0.0) || normal.isZeroLength() || startVector.isZeroLength() || !std::isfinite(sweepAngle) ||
      sweepAngle == 0.0)
    return;
  // A clockwise sweep is the same arc about the reversed normal.
  const OdGeVector3d n = sweepAngle < 0.0 ? -normal.normal() : normal.normal();
  try
  {
    addSamples(OdGeCircArc3d(center, n, startVector.normal(), radius, 0.0, std::fabs(sweepAngle)));
  }
  catch (const OdError&)
  {
    // A start vector along the normal names no arc in the plane.
  }
}

void OdDgnImportSymbolToHatchConverter::circularArcProc(const OdGePoint3d& firstPoint,
                                                        const OdGePoint3d& secondPoint,
                                                        const OdGePoint3d& thirdPoint, OdGiArcType,
                                                        const OdGeVector3d*)
{
  try
  {
    addSamples(OdGeCircArc3d(firstPoint, secondPoint, thirdPoint));
  }
  catch (const OdError&)
  {
    const OdGePoint3d pts[3] = {firstPoint, secondPoint, thirdPoint};
    addPolyline(3, pts);
  }
}

void OdDgnImportSymbolToHatchConverter::ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d*,
                                                     OdGiArcType, const OdGeVector3d*)
{
  addSamples(ellipArc);
}

void OdDgnImportSymbolToHatchConverter::nurbsProc(const OdGeNurbCurve3d& nurbsCurve)
{
  addSamples(nurbsCurve);
}

void OdDgnImportSymbolToHatchConverter::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList)
{
  addPolyline(numPoints, vertexList);
}

void OdDgnImportSymbolToHatchConverter::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                   const OdGeVector3d*)
{
  addPolyline(numPoints, vertexList);
}

void setHatchFromSymbolPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern,
                               OdDbBlockTableRecord* owner)
{
  if (!hatch || !element || !pattern)
    return;
  hatch->setHatchStyle(OdDbHatch::kNormal);
  hatch->setHatchObjectType(OdDbHatch::kHatchObject);
  const OdDgHatchPatternValues* values = odDgPatternValues(pattern);
  const OdUInt64 handle = values ? symbolHandleOf(element, pattern, *values) : 0;
  OdDgDatabase* dgn = element->database();
  if (handle == 0 || !dgn)
  {
    hatch->erase();
    return;
  }
  OdDgElementPtr object = dgn->getElementId(handle).openObject();
  const OdDgSharedCellDefinition* cell = dynamic_cast<const OdDgSharedCellDefinition*>(object.get());
  if (!cell)
  {
    hatch->erase();
    return;
  }
  const OdString name = repairedName(cell->getName(), hatch->database());

  // A symbol of no size lays nothing (and would divide by zero below); a
  // mirrored scale lays the same grid.
  const double scale =
      std::fabs(optionalValue(*values, OdDgHatchPatternValues::kSymbolScale, &OdDgHatchPatternValues::getSymbolScale));
  if (!std::isfinite(scale) || scale <= 1e-10)
  {
    hatch->erase();
    return;
  }
  const double gapX =
      optionalValue(*values, OdDgHatchPatternValues::kSpacing2, &OdDgHatchPatternValues::getSpacing2) / scale;
  const double gapY =
      optionalValue(*values, OdDgHatchPatternValues::kSpacing, &OdDgHatchPatternValues::getSpacing) / scale;

  SymbolHatchCacheEntry entry;
  // A hit needs the gaps the entry was built for (within a millionth).
  if (!findSymbolHatch(cell->elementId(), entry, gapX, gapY))
  {
    OdStaticRxObject<OdDgnImportSymbolToHatchConverter> converter;
    const bool converted = converter.convert(cell, OdDgnImportSymbolToHatchConverter::kSnapTolerance,
                                             OdDgnImportSymbolToHatchConverter::kSearchLimit,
                                             OdDgnImportSymbolToHatchConverter::kMinSearchCount,
                                             OdDgnImportSymbolToHatchConverter::kSamplesPerCurve, gapX, gapY);
    if (!converter.problem().isEmpty())
      warnImport(OdString(L"Symbol pattern \"") + cell->getName() + L"\": " + converter.problem() +
                 (converted ? L"" : L"; its symbols are drawn as geometry instead"));
    if (!converted)
    {
      createSymbolPatternBlock(element, owner);
      return;
    }
    entry = SymbolHatchCacheEntry();
    entry.pattern = converter.lines();
    entry.value = converter.unitScale();
    entry.word = OdUInt32(converter.colorIndex());
    entry.scale1 = gapX;
    entry.scale2 = gapY;
    setSymbolHatch(cell->elementId(), entry);
  }
  const OdInt32 colorIndex = OdInt32(entry.word);

  const OdGePoint2d origin = getHatchPatternOrigin(element, pattern, hatch);
  double angle = optionalValue(*values, OdDgHatchPatternValues::kAngle, &OdDgHatchPatternValues::getAngle);
  const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(element);
  // A 2D element turns its pattern by the pattern's own matrix.
  if (values->hasRotation() && graphics && !graphics->getPropertyBit11())
  {
    OdGeMatrix2d M;
    getRotationMatrix2d(*values, M);
    const OdGeVector2d d(std::cos(angle), std::sin(angle));
    const OdGeVector2d v(M[0][0] * d.x + M[0][1] * d.y, M[1][0] * d.x + M[1][1] * d.y);
    const OdGeVector2d x(1.0, 0.0);
    angle = std::atan2(x.x * v.y - x.y * v.x, x.dotProduct(v));
  }
  const double patternScale = scale * entry.value;
  if (!std::isfinite(angle) || !std::isfinite(patternScale) || !(patternScale > 0.0))
  {
    hatch->erase();
    return;
  }
  hatch->setPattern(OdDbHatch::kUserDefined, name);
  hatch->setPatternAngle(angle);
  hatch->setPatternScale(patternScale);
  // The hatch keeps its origin as the first family's base point: the
  // families are laid from the origin in place of a separate origin call.
  hatch->setPatternLines(laidOut(entry.pattern, angle, patternScale, origin));

  if (cell->getPropertyBit12())
    return;
  // The cell's own colours and lines rule. The drawing refuses an entity
  // without a linetype (a null id raises eNullObjectId, and the hatch
  // would be lost): continuous lines, which is what the symbols' families
  // draw, stand for none.
  if (OdDbDatabase* drawing = hatch->database())
  {
    const OdDbObjectId continuous = drawing->getLinetypeContinuousId();
    if (!continuous.isNull())
      hatch->setLinetype(continuous);
  }
  if (colorIndex != OdDgnImportSymbolToHatchConverter::kNoDominantColor)
    setEntityColor(dgn, hatch, OdUInt32(colorIndex));
}

void createSymbolPatternBlock(const OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (!element || !owner || !owner->database())
    return;
  OdDbDatabase* db = owner->database();
  OdDbBlockTablePtr table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (table.isNull())
    return;
  OdString name;
  for (int n = 1;; ++n)
  {
    name.format(L"SymbolPattern_%d", n);
    if (!table->has(name))
      break;
  }
  name = repairedName(name, db);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(name);
  table->add(block.get());

  OdGePoint3d center = OdGePoint3d::kOrigin;
  OdGeExtents3d extents;
  if (element->getExtentsWithoutDrawing(extents) == eOk && extents.isValidExtents())
    center = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) * 0.5;
  explodeSymbolToBlock(const_cast<OdDgElement*>(element), block.get());
  // The block is laid about the element's centre, its reference there.
  const OdGeMatrix3d toCenter = OdGeMatrix3d::translation(-center.asVector());
  if (!toCenter.isEqualTo(OdGeMatrix3d::kIdentity))
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    {
      OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForWrite).get());
      if (!entity.isNull())
        entity->transformBy(toCenter);
    }
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(block->objectId());
  owner->appendOdDbEntity(reference.get());
  reference->setBlockTransform(OdGeMatrix3d::kIdentity);
  reference->setPosition(center);
  if (const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(element))
    applyElementSymbology(graphics, reference.get());
}
} // namespace TD_DGN_IMPORT

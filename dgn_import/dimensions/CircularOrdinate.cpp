// Diameter, radius and ordinate DGN dimensions as drawing dimensions. The
// two diameters that see their circle as a line (perpendicular, parallel)
// become rotated dimensions across the circle; diameters and radii become
// diametric and radial dimensions; every ordinate point with a witness
// line becomes an ordinate dimension from the datum.
#include <algorithm>
#include <cmath>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "context/DgnImportContext.h"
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
// What every circular kind reads first: the dimension's rotation and the
// view's, the normal N (the rotation's z axis) and the export extension.
struct CircularFrame
{
  OdDgDimRotation rotation;
  OdDgDimRotation view;
  OdGeVector3d N;
  const OdDgDimensionExportPE* pe = nullptr;
};

// False (nothing to import) for a dimension that draws nothing or has
// fewer than `least` points; the missing export extension throws.
bool circularFrame(OdDgDimension* dim, OdUInt32 least, CircularFrame& frame)
{
  if (dim->getDrawSuppression() != 0)
    return false;
  frame.pe = getDimensionExportPE(dim);
  if (dim->getPointsCount() < least)
    return false;
  dimensionRotation(dim, frame.rotation);
  viewRotation(dim, frame.view);
  frame.N = unitOr(frame.rotation.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
  return true;
}

// The location of a point, made absolute from `centre` when its relative
// code says it is an offset from point 0.
OdGePoint3d absoluteFrom(const OdDgDimPoint& point, const OdGePoint3d& centre)
{
  return point.getRelative() != 0 ? centre + point.getPoint().asVector() : point.getPoint();
}

// A copy of a point with justification 0 (left to the drawing) read as 2
// (centred), as a circle's dimension text stands by default.
OdDgDimPoint centredJustification(OdDgDimPoint point)
{
  if (point.getJustification() == 0)
    point.setJustification(2);
  return point;
}

// Files the association of point 0 in slot 0, when point 0 has one.
void recordCentreRoot(const OdDbObjectId& id, const AssocRoots& roots, bool diameter)
{
  const OdDgAssocPointRootPtr root = rootOf(roots, 0);
  if (root.isNull())
    return;
  PendingDimAssociation record;
  record.slots[0] = root;
  record.diameter = diameter;
  addPendingDimAssociation(id, record);
}

// The horizontal direction of a dimension (group 51 of its shared
// section, in degrees as files keep angles): the direction its texts
// count as horizontal in. The dimension has laid down its sections with
// its first point.
void setHorizontalDirection(OdDbDimension* dimension, double angle)
{
  dimension->dxfGroupsForWrite().setDouble(51, angle * 180.0 / kPi, "AcDbDimension");
}

// The signed distance of `p` from the line through `datum` along `d`,
// measured along `y`: negative when p lies against `positive`.
double signedValue(const OdGePoint3d& p, const OdGePoint3d& datum, const OdGeVector3d& y, const OdGeVector3d& d,
                   const OdGeVector3d& positive)
{
  OdGePoint3d foot;
  if (!meet(p, y, datum, d, foot))
    return 0.0;
  const OdGeVector3d off = p - foot;
  const double value = off.length();
  if (value > kZero && angleBetween(off, positive) > 1e-4)
    return -value;
  return value;
}
} // namespace

void importRotatedDimension(OdDgDimension* dgDimension, const OdGePoint3d& extension1,
                            const OdGePoint3d& extension2, const OdGePoint3d& lineStart, const OdGePoint3d& lineEnd,
                            const OdGeVector3d& normal, const OdDgDimPoint& referencePoint,
                            OdDbBlockTableRecord* owner)
{
  AssocRoots roots;
  const bool hasRoots = collectAssocPointRoots(dgDimension, roots);
  const OdGeVector3d v = lineEnd - lineStart;
  OdDbDatabase* database = owner->database();
  OdDbRotatedDimensionPtr dimension = newDrawingDimension<OdDbRotatedDimension>("OdDbRotatedDimension");
  dimension->setDatabaseDefaults(database);
  applyElementSymbology(dgDimension, dimension.get());
  dimension->setXLine1Point(extension1);
  dimension->setXLine2Point(extension2);
  dimension->setDimLinePoint(lineEnd);
  dimension->setNormal(normal);
  dimension->setRotation(-ccwAngle(v, OdGeVector3d::kXAxis, normal));
  importDimensionSettings(dgDimension, normal, 0, referencePoint, referencePoint, lineStart, lineEnd, lineStart, v,
                          false, false, true, false, dimension.get(), database, 0, false, true);
  const OdDbObjectId id = appendDimension(dimension.get(), owner);
  if (hasRoots)
    recordCentreRoot(id, roots, true);
  finishDimension(dgDimension, dimension.get(), 0, normal);
}

void importDiameterPerpDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner)
{
  CircularFrame f;
  if (!circularFrame(dgDimension, 3, f))
    return;
  const OdDgDimPoint P0 = dgDimension->getPoint(0);
  const OdGePoint3d C = P0.getPoint();
  const OdGePoint3d Q = dgDimension->getPoint(1).getPoint();
  const OdGePoint3d T = dgDimension->getPoint(2).getPoint();
  const double r = C.distanceTo(Q);
  // The circle is seen edge on: its diameter spreads along the text
  // point's direction in the plane, or along the normal itself when the
  // text point lies on the circle's axis.
  const OdGeVector3d e = unitOr(projectedOnto(T - C, f.N), f.N);
  const OdGePoint3d E1 = C + r * e, E2 = C - r * e;
  const OdGeVector3d w = unitOr(T - C, OdGeVector3d::kXAxis);
  const double h = T.distanceTo(C) * std::cos(angleBetween(w, f.N));
  importRotatedDimension(dgDimension, E1, E2, E1 + h * f.N, E2 + h * f.N, f.N, centredJustification(P0), owner);
}

void importDiameterParallelDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner)
{
  CircularFrame f;
  if (!circularFrame(dgDimension, 3, f))
    return;
  const OdGeVector3d& N = f.N;
  const OdDgDimPoint P0 = dgDimension->getPoint(0);
  const OdDgDimPoint P1 = dgDimension->getPoint(1);
  const OdDgDimPoint P2 = dgDimension->getPoint(2);
  const OdGePoint3d C = P0.getPoint();
  const OdGePoint3d Q = P1.getPoint();
  OdGePoint3d T = P2.getPoint();
  const double r = P1.getRelative() != 0 ? Q.asVector().length() : C.distanceTo(Q);
  const OdGeVector3d X = OdGeVector3d::kXAxis, Y = OdGeVector3d::kYAxis;
  const OdGeVector3d rotatedX = f.rotation.rotateVector(X);
  OdGeVector3d u = unitOr(T - C, rotatedX);
  const OdUInt32 alignment = dgDimension->getProjectionMode();

  OdGePoint3d E1, E2;
  OdGeVector3d L;
  double H = 0.0;
  if (alignment <= 1)
  {
    // Snapped to the view's or the drawing's axes: the diameter lies along
    // the axis (or diagonal) nearest to the text point's direction.
    OdGeVector3d Xp, Xq, Yq, Yp;
    if (P2.getRelative() != 0)
    {
      u = unitOr(T.asVector(), rotatedX);
      T = T + C.asVector();
      Xp = X;
      Xq = Y;
      Yq = X;
      Yp = Y;
    }
    else
    {
      OdGeVector3d a = alignment == 0 ? f.view.rotateVector(X) : X;
      OdGeVector3d b = alignment == 0 ? f.view.rotateVector(Y) : Y;
      a = projectedOnto(a, N);
      b = projectedOnto(b, N);
      if (a.length() <= kZero || b.length() <= kZero)
      {
        a = rotatedX;
        b = f.rotation.rotateVector(Y);
      }
      a = unitOr(a, X);
      b = unitOr(b, Y);
      Xp = a;
      Xq = turned(a, kPi / 2, N);
      Yp = b;
      Yq = turned(b, -kPi / 2, N);
    }
    const OdGeVector3d D1 = unitOr(Xp + Xq, turned(X, kPi / 4, N));
    const OdGeVector3d D2 = unitOr(Yq + Yp, D1);
    const double a1 = folded(angleBetween(u, Xp)), a2 = folded(angleBetween(u, Yp));
    const double a3 = folded(angleBetween(u, D1)), a4 = folded(angleBetween(u, D2));
    OdGeVector3d s, t;
    if (a2 > a1)
    {
      s = Xq;
      t = Xp;
    }
    else if (a4 > a3)
    {
      s = Xp;
      t = Xq;
    }
    else
    {
      s = Yq;
      t = Yp;
    }
    E1 = C - r * s;
    E2 = C + r * s;
    L = angleBetween(u, t) > angleBetween(u, -t) ? -t : t;
    const OdGeVector3d k = unitOr(T - E1, Y);
    const OdGeVector3d m = unitOr(E2 - E1, X);
    H = T.distanceTo(E1) * std::sin(angleBetween(m, k));
  }
  else
  {
    // The line follows point 2: across the circle, square to the
    // direction from the centre to point 2.
    if (P2.getRelative() != 0)
      T = T + C.asVector();
    L = unitOr(T - C, u);
    H = T.distanceTo(C);
    OdGeVector3d a = projectedOnto(f.view.rotateVector(X), N);
    OdGeVector3d b = projectedOnto(f.view.rotateVector(Y), N);
    if (a.length() > kZero)
    {
      a = a / a.length();
      b = turned(a, kPi / 2, N);
    }
    else
    {
      b = unitOr(b, Y);
      a = turned(b, -kPi / 2, N);
    }
    const OdGeVector3d w = unitOr(turned(L, kPi / 2, N), X);
    if (angleBetween(a, w) < kPi / 2)
    {
      E1 = C - r * w;
      E2 = C + r * w;
    }
    else
    {
      E1 = C + r * w;
      E2 = C - r * w;
    }
  }
  OdGePoint3d A = E1 + H * L, B = E2 + H * L;
  const OdGeVector3d g = turned(unitOr(B - A, X), kPi / 2, N);
  if (angleBetween(g, L) > kPi / 2)
    std::swap(A, B);
  importRotatedDimension(dgDimension, E1, E2, A, B, N, centredJustification(P0), owner);
}

void importRadialDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner, bool diameter)
{
  CircularFrame f;
  if (!circularFrame(dgDimension, 3, f))
    return;
  AssocRoots roots;
  const bool hasRoots = collectAssocPointRoots(dgDimension, roots);
  const OdGeVector3d& N = f.N;
  const OdUInt32 n = dgDimension->getPointsCount();
  OdDgDimPoint P0 = dgDimension->getPoint(0);
  const OdDgDimPoint P1 = dgDimension->getPoint(1);
  const OdDgDimPoint P2 = dgDimension->getPoint(2);
  const OdGePoint3d C = P0.getPoint();
  OdGePoint3d Q = P1.getPoint();
  double r = C.distanceTo(Q);
  if (P1.getRelative() != 0)
  {
    r = Q.asVector().length();
    Q = Q + C.asVector();
  }
  const OdGeVector3d rotatedX = f.rotation.rotateVector(OdGeVector3d::kXAxis);
  OdGePoint3d T = P2.getPoint();
  OdGeVector3d u;
  if (P2.getRelative() != 0)
  {
    u = unitOr(T.asVector(), rotatedX);
    T = T + C.asVector();
  }
  else
    u = unitOr(T - C, rotatedX);
  // The leader ends at the last point; whether it ends inside the circle
  // decides where the text and the arrows go.
  OdGePoint3d Z = T;
  for (OdUInt32 i = 3; i < n; ++i)
    Z = absoluteFrom(dgDimension->getPoint(i), C);
  const bool inside = r > C.distanceTo(Z);
  const OdUInt32 templateCode = f.pe->getRadialMode(dgDimension);
  const int textMove = (templateCode != 0 && inside) ? 2 : 0;
  const OdGeVector3d textDirection = f.pe->getTextDirection(dgDimension, 0);
  P0.setJustification(0);

  OdDbDatabase* database = owner->database();
  OdDbDimensionPtr dimension;
  if (diameter)
  {
    OdDbDiametricDimensionPtr made = newDrawingDimension<OdDbDiametricDimension>("OdDbDiametricDimension");
    made->setDatabaseDefaults(database);
    applyElementSymbology(dgDimension, made.get());
    // The far chord point lies opposite the chord point through the
    // centre; a chord point off the circle falls back to the text side.
    OdGePoint3d far = C - r * u;
    const double toChord = C.distanceTo(Q);
    if (toChord > kZero)
      far = C + r * ((C - Q) / toChord);
    if (std::fabs(Q.distanceTo(far) - 2 * r) > 1e-4)
      far = C + r * u;
    made->setChordPoint(Q);
    made->setFarChordPoint(far);
    made->setLeaderLength(0.0);
    made->setNormal(N);
    importDimensionSettings(dgDimension, N, 0, P0, P0, Q, C - r * u, Z, textDirection, false, false, true, false,
                            made.get(), database, textMove, false, false);
    dimension = made.get();
  }
  else
  {
    OdDbRadialDimensionPtr made = newDrawingDimension<OdDbRadialDimension>("OdDbRadialDimension");
    made->setDatabaseDefaults(database);
    applyElementSymbology(dgDimension, made.get());
    made->setCenter(C);
    made->setChordPoint(Q);
    made->setLeaderLength(0.0);
    made->setNormal(N);
    importDimensionSettings(dgDimension, N, 0, P0, P0, Z, C, Z, textDirection, false, false, true, false,
                            made.get(), database, textMove, false, false);
    dimension = made.get();
  }
  // The fit the DGN drawing chose wins over what the settings derived.
  dimension->setDimtofl(templateCode != 0);
  dimension->setDimtix(inside);
  if (inside)
    dimension->setDimatfit(1);
  const OdDbObjectId id = appendDimension(dimension.get(), owner);
  if (hasRoots)
    recordCentreRoot(id, roots, false);
  finishDimension(dgDimension, dimension.get(), 0, N);
}

namespace
{
// Where an ordinate's leader ends: from the point along the extension
// direction `d` by its offset along `a` (less the text margin on the side
// the text reads from), jogged across by `b` along `y`.
OdGePoint3d ordinateLeaderEnd(const OdGePoint3d& L, double a, double b, const OdGeVector3d& y, const OdGeVector3d& d,
                              double theta, double wo, double tm)
{
  const double aa = std::fabs(a);
  const bool early = theta < kPi / 2;
  if (std::fabs(b) > kZero)
  {
    const OdGePoint3d J = L + b * y;
    if (a > 0.0)
      return early ? J + (aa - tm) * d : J + aa * d;
    return early ? J - aa * d : J - (aa - tm) * d;
  }
  if (aa <= kZero)
    return L;
  if (a > 0.0)
  {
    if (early)
      return aa > std::fabs(wo) + std::fabs(tm) ? L + (aa - tm) * d : L;
    return aa > std::fabs(wo) ? L + aa * d : L;
  }
  if (early)
    return aa > std::fabs(wo) ? L - aa * d : L;
  return aa > std::fabs(wo) + std::fabs(tm) ? L - (aa - tm) * d : L;
}
} // namespace

void importOrdinateDimensions(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner)
{
  CircularFrame f;
  if (!circularFrame(dgDimension, 1, f))
    return;
  AssocRoots roots;
  const bool hasRoots = collectAssocPointRoots(dgDimension, roots);
  const OdUInt32 n = dgDimension->getPointsCount();

  const OdGeVector3d d = unitOr(f.rotation.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  const OdGeVector3d N0 = unitOr(f.rotation.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
  const OdGeVector3d Yd = turned(d, kPi / 2, N0);
  const OdGeVector3d N = angleBetween(N0, f.view.rotateVector(OdGeVector3d::kZAxis)) > kPi / 2 ? -N0 : N0;
  const OdGeVector3d Yr = f.rotation.rotateVector(OdGeVector3d::kYAxis);
  const double mu = angleBetween(Yr, Yd);

  OdGeVector3d vX = projectedOnto(f.view.rotateVector(OdGeVector3d::kXAxis), N);
  OdGeVector3d vY = projectedOnto(f.view.rotateVector(OdGeVector3d::kYAxis), N);
  if (vX.length() > kZero)
  {
    vX = vX / vX.length();
    vY = turned(vX, kPi / 2, N);
  }
  else
  {
    vY = unitOr(vY, OdGeVector3d::kYAxis);
    vX = turned(vY, -kPi / 2, N);
  }

  const bool order = f.pe->getStackedFlag(dgDimension);
  const double start = f.pe->getInfoDistance(dgDimension);
  const bool noStack = f.pe->getInfoFlag18(dgDimension);
  OdDgDimTextAttributes attributes;
  dgDimension->getDimTextAttributes(attributes);
  OdDgDimGeometrySettings geometry;
  dgDimension->getDimGeometry(geometry);
  const double tm = geometry.getTextMargin();
  const double wo = geometry.getWitnessLineOffset();
  const double step = attributes.getHeight() + std::fabs(tm);

  // The points in the order their texts stack: by their value from point
  // 0, rising or falling as the dimension's y axis agrees with the
  // measuring direction (equal values keep their order), or as stored.
  std::vector<OdUInt32> list;
  OdGeVector3d Y = Yr;
  if (order)
  {
    Y = Yd;
    const OdGePoint3d datum = dgDimension->getPoint(0).getPoint();
    std::vector<double> values;
    list.push_back(0);
    values.push_back(0.0);
    for (OdUInt32 i = 1; i < n; ++i)
    {
      const double v = signedValue(dgDimension->getPoint(i).getPoint(), datum, Y, d, Yd);
      std::size_t at = 0;
      while (at < values.size() && !(mu <= kPi / 2 ? values[at] > v : values[at] < v))
        ++at;
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), i);
      values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), v);
    }
  }
  else
  {
    for (OdUInt32 i = 0; i < n; ++i)
      list.push_back(i);
  }

  const OdGePoint3d B0 = dgDimension->getPoint(list[0]).getPoint();
  const double phi = folded(angleBetween(d, vX));
  const bool xType = phi > kPi / 4;
  double horizontal = xType ? ccwAngle(d, vY, N) : ccwAngle(d, vX, N);
  // The horizontal direction counts as a line: it is folded into a right
  // angle either way, which takes a half turn off twice for turns past
  // three right angles (a slight clockwise turn gives a slight negative
  // angle, not nearly half a turn).
  while (horizontal > kPi / 2)
    horizontal -= kPi;
  double theta = angleBetween(d, vX);
  if (std::fabs(theta - kPi / 2) <= kZero)
    theta = angleBetween(d, vY) < kPi / 2 ? theta - kPi / 4 : theta + kPi / 4;

  OdDbDatabase* database = owner->database();
  double lastNeg = 0.0, lastPos = 0.0;
  bool zeroSeen = false;
  for (OdUInt32 k = 0; k < n; ++k)
  {
    if (k >= list.size())
      throw OdError(eInvalidIndex);
    const OdUInt32 index = list[k];
    const OdDgDimPoint E = dgDimension->getPoint(index);
    const OdGePoint3d L = E.getPoint();
    const double a = E.getOffset();
    double b = E.getOffsetAcross();
    const double v = signedValue(L, B0, Y, d, Yd);
    if (order && !noStack)
    {
      // Each text is pushed out past the one before it on its side of the
      // datum; an entry without witness line still takes its room.
      if (v < 0.0)
      {
        if (v > lastNeg)
          b = lastNeg - v;
        lastNeg = v + b - step;
      }
      else if (v > 0.0)
      {
        if (v < lastPos)
          b = lastPos - v;
        lastPos = v + b + step;
      }
      else if (!zeroSeen)
      {
        lastNeg = -step;
        lastPos = step;
        zeroSeen = true;
      }
    }
    if (E.getNoWitnessLine())
      continue;
    const OdGePoint3d leaderEnd = ordinateLeaderEnd(L, a, b, Y, d, theta, wo, tm);

    OdDbOrdinateDimensionPtr dimension = newDrawingDimension<OdDbOrdinateDimension>("OdDbOrdinateDimension");
    dimension->setDatabaseDefaults(database);
    applyElementSymbology(dgDimension, dimension.get());
    dimension->setOrigin(B0 + start * Y);
    dimension->setDefiningPoint(L);
    dimension->setLeaderEndPoint(leaderEnd);
    if (xType)
      dimension->useXAxis();
    else
      dimension->useYAxis();
    setHorizontalDirection(dimension.get(), horizontal);
    // The "*D" block is drawn in the plane of N; the entity that carries
    // it lies in the same plane.
    dimension->setNormal(N);
    importDimensionSettings(dgDimension, N, k, E, E, L, leaderEnd, leaderEnd, d, false, false, true, false,
                            dimension.get(), database, 0, true, false);
    const OdDbObjectId id = appendDimension(dimension.get(), owner);
    if (hasRoots)
    {
      // The roots of the points this ordinate measures: its own point and
      // the datum it starts from (the first entry of the list).
      PendingDimAssociation record;
      record.slots[1] = rootOf(roots, index);
      if (std::fabs(start) <= kZero)
        record.slots[0] = rootOf(roots, list[0]);
      if (!record.slots[0].isNull() || !record.slots[1].isNull())
        addPendingDimAssociation(id, record);
    }
    finishDimension(dgDimension, dimension.get(), k, N);
  }
}

void OdDgnDiameterPerpDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element))
    if (owner)
      importDiameterPerpDimension(dim, owner);
}

void OdDgnDiameterParallelDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element))
    if (owner)
      importDiameterParallelDimension(dim, owner);
}

void OdDgnDiameterDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element))
    if (owner)
      importRadialDimension(dim, owner, true);
}

void OdDgnRadiusDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element))
    if (owner)
      importRadialDimension(dim, owner, false);
}

void OdDgnOrdinateDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element))
    if (owner)
      importOrdinateDimensions(dim, owner);
}

OdDgnImportPE* diameterPerpDimensionImporter()
{
  static OdDgnDiameterPerpDimensionImportPE importer;
  return &importer;
}

OdDgnImportPE* diameterParallelDimensionImporter()
{
  static OdDgnDiameterParallelDimensionImportPE importer;
  return &importer;
}

OdDgnImportPE* diameterDimensionImporter()
{
  static OdDgnDiameterDimensionImportPE importer;
  return &importer;
}

OdDgnImportPE* radiusDimensionImporter()
{
  static OdDgnRadiusDimensionImportPE importer;
  return &importer;
}

OdDgnImportPE* ordinateDimensionImporter()
{
  static OdDgnOrdinateDimensionImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT

// The note kind: a leader through the note's points (a polyline, or a curve
// fitted through them), a terminator at the first point, and, when the note
// has a text of its own, an elbow at the last point with the text beside it.
#include <cmath>
#include <vector>

#include "dimensions/DgDimDrawPlane.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePoint3dArray.h"
#include "OdGiDrawable.h"

using namespace dgdim;

namespace
{
constexpr double kZero = 1e-10;
constexpr double kPi = 3.14159265358979323846;

// The note settings the drawing reads, from its tool.
struct NoteSettings
{
  OdUInt32 terminator = 1;
  OdUInt32 elbowMode = 2;
  bool curved = false;
  double elbowLength = 0.0;
  double textGap = 0.0;
};

NoteSettings noteSettings(const OdDgDimension& dim, const EDimension& record)
{
  NoteSettings s;
  const bool horizontal = isTextHorizontal(record);
  s.textGap = distance(record, 3);
  s.elbowLength = horizontal ? 2 * record.fixedPart().textWidth : 0.0;
  const OdDgDimToolNote* note = dynamic_cast<const OdDgDimToolNote*>(&dim);
  if (!note)
  {
    s.elbowMode = horizontal ? 0u : 2u;
    return s;
  }
  s.terminator = note->getNoteTerminator();
  const OdUInt32 stored = note->getNoteElbowMode();
  s.elbowMode = horizontal ? 0u : (stored > 2 ? 2u : stored);
  s.curved = note->getNoteCurvedLeaderFlag();
  double v = 0.0;
  if (note->getNoteElbowLength(v))
    s.elbowLength = v;
  if (note->getNoteTextGap(v))
    s.textGap = v;
  if (!note->getNoteElbowFlag())
    s.elbowLength = 0.0;
  return s;
}

// `axis`, reversed when it turns more than a quarter turn away from `d`.
OdGeVector3d towards(const OdGeVector3d& axis, const OdGeVector3d& d)
{
  return d.angleTo(axis) > kPi / 2 ? -axis : axis;
}
} // namespace

bool OdDgDimension::drawNote(const EDimension& record, OdGiWorldDraw* wd) const
{
  if (!KindDrawFrame::hasPoints(record, 2) || !wd)
    return true;
  const KindDrawFrame frame(*this, record, wd);
  const EDimension& r = frame.record();
  const auto& points = r.points();
  const std::size_t n = points.size();
  const OdGeVector3d X = frame.xAxis();
  const OdGeVector3d N = frame.normal();
  OdGeVector3d vx, vy;
  frame.textAxes(N, vx, vy);
  const NoteSettings s = noteSettings(*this, r);

  OdGePoint3dArray P;
  for (const auto& p : points)
    P.push_back(p->getPoint());

  // Leader: the first direction that leaves the first point decides
  // whether a curve can start at all.
  OdGeVector3d v = P[n - 1] - P[0];
  for (std::size_t k = 1; k < n; ++k)
    if ((P[k] - P[0]).length() > kZero)
    {
      v = P[k] - P[0];
      break;
    }
  if (v.length() > kZero && s.curved)
  {
    const OdGeVector3d start = v / v.length();
    const OdGeVector3d de = unitOrFallback(P[n - 1] - P[n - 2], X);
    OdGeVector3d end = de;
    if (s.elbowMode == 0)
      end = towards(vx, de);
    else if (s.elbowMode == 1)
      end = towards(vy, de);
    wd->geometry().nurbs(OdGeNurbCurve3d(P, start, end));
  }
  else
    wd->geometry().polyline(static_cast<OdInt32>(n), P.asArrayPtr());

  drawTerminatorGeometry(r, wd, s.terminator, P[0], unitOrFallback(P[1] - P[0], OdGeVector3d(-1, 0, 0)),
                         distance(r, 5), distance(r, 6), N);

  // The note's own text: cached under point 0 or under the last point.
  const double textScale = odDgDimTextCacheScale(*this, wd);
  const OdUInt32 last = static_cast<OdUInt32>(n - 1);
  OdUInt32 key = 0;
  OdDgDimTextDrawHolder text = getTextLayout(0, textScale);
  if (text.isNull())
  {
    key = last;
    text = getTextLayout(last, textScale);
  }
  if (text.isNull())
  {
    key = r.getTextItemCount(0) != 0 ? 0u : last;
    text = kindTextLayout(*this, r, wd, key, key, 0.0, false, false, true, true);
  }
  if (text.isNull())
    return true;
  const double wt = text->getRightEdge(false), ht = text->getHeight(false);
  if (std::fabs(wt) <= kZero)
    return true;

  const OdGeVector3d dl = unitOrFallback(P[n - 1] - P[n - 2], OdGeVector3d::kXAxis);
  const OdGePoint3d Pl = P[n - 1];
  const double E = s.elbowLength, q = s.textGap;
  OdGeVector3d e = dl;
  OdGePoint3d Pe, O;
  if (s.elbowMode == 0 || s.elbowMode == 1)
  {
    const OdGeVector3d a = s.elbowMode == 0 ? vx : vy;
    e = a;
    if (dl.angleTo(a) > kPi / 2)
    {
      Pe = Pl - E * a;
      O = Pe - (q + wt) * a;
    }
    else
    {
      Pe = Pl + E * a;
      O = Pe + q * a;
    }
  }
  else
  {
    Pe = Pl + E * dl;
    O = Pe + q * dl;
    if (dl.angleTo(vx) > kPi / 2)
    {
      O = O + wt * dl;
      e = -dl;
    }
  }
  const OdGeVector3d u = turnedAbout(e, kPi / 2, N);
  if (flagBits(r, 9, 1) != 0)
    O = O - 0.5 * ht * u;
  else
    O = O - (wt + q) * dl + distance(r, 2) * u;

  if (std::fabs(E) > kZero)
    drawTwoPointLine(wd, Pl, Pe);
  drawTextAt(*this, wd, *text.get(), O, e, N);
  setMeasuredTextPlacement(key, O, e, false);
  return true;
}

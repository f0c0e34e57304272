// Composite curves: pieces joined end to end under one parameter.

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeMatrix3d.h"

namespace
{
  // Each piece is cloned with copy() and the clone handed to a new shared_ptr, so a composite and
  // its source share no piece, and transforming or reversing one leaves the other alone. Entries
  // must be non-null because they are dereferenced unchecked; setCurveList tests for that first.
  OdGeCurve3dPtrArray deepCopy(const OdGeCurve3dPtrArray& curves)
  {
    OdGeCurve3dPtrArray r;
    r.reserve(curves.size());
    for (const std::shared_ptr<OdGeCurve3d>& c : curves)
      r.append(std::shared_ptr<OdGeCurve3d>(c->copy()));
    return r;
  }
}

OdGeCompositeCurve3d::OdGeCompositeCurve3d(const OdGeCurve3dPtrArray& curves) { setCurveList(curves); }

OdGeCompositeCurve3d::OdGeCompositeCurve3d(const OdGeCompositeCurve3d& other)
  : OdGeCurve3d(other), m_curves(deepCopy(other.m_curves)), m_starts(other.m_starts)
{
}

OdGeCompositeCurve3d& OdGeCompositeCurve3d::operator=(const OdGeCompositeCurve3d& other)
{
  if (this != &other)
  {
    m_curves = deepCopy(other.m_curves);
    m_starts = other.m_starts;
  }
  return *this;
}

OdGeCompositeCurve3d& OdGeCompositeCurve3d::setCurveList(const OdGeCurve3dPtrArray& curves)
{
  // Every piece is checked before m_curves is touched, so a throw leaves the previous list in
  // place. Bounded pieces are required because their interval lengths are summed into start
  // offsets. An empty list passes.
  for (const std::shared_ptr<OdGeCurve3d>& c : curves)
    if (!c || !c->interval().isBounded())
      throw OdError(eInvalidInput, OdString(L"composite curve pieces must be bounded curves"));
  m_curves = deepCopy(curves);
  rebuildStarts();
  return *this;
}

void OdGeCompositeCurve3d::getCurveList(OdGeCurve3dPtrArray& curves) const { curves = deepCopy(m_curves); }

// Keeps one more entry than there are pieces: interval lengths 2, 3 and 1 give 0, 2, 5, 6, the
// last being the composite's end. Other methods read entry i + 1 for piece i, so this must follow
// any change to m_curves.
void OdGeCompositeCurve3d::rebuildStarts()
{
  m_starts.clear();
  double s = 0.0;
  for (const std::shared_ptr<OdGeCurve3d>& c : m_curves)
  {
    m_starts.append(s);
    s += c->interval().length();
  }
  m_starts.append(s);
}

OdGeCompositeCurve3d& OdGeCompositeCurve3d::transformBy(const OdGeMatrix3d& m)
{
  // The work is done on copies, so if a piece throws halfway the composite still holds its old
  // pieces and offsets.
  OdGeCurve3dPtrArray moved = deepCopy(m_curves);
  for (std::shared_ptr<OdGeCurve3d>& c : moved)
    c->transformBy(m);
  m_curves = moved;
  rebuildStarts();
  return *this;
}

OdGeCompositeCurve3d& OdGeCompositeCurve3d::reverseParam()
{
  OdGeCurve3dPtrArray reversed = deepCopy(m_curves);
  // Both steps are needed to keep the pieces end to end: the order is turned round and each piece
  // is run backwards. Lengths 2 and 3 change the starts from 0, 2, 5 to 0, 3, 5.
  reversed.reverse();
  for (std::shared_ptr<OdGeCurve3d>& c : reversed)
    c->reverseParam();
  m_curves = reversed;
  rebuildStarts();
  return *this;
}

int OdGeCompositeCurve3d::globalToLocalParam(double param, double& localParam) const
{
  const int n = numCurves();
  if (n == 0)
    return -1;
  // The last piece whose start is not beyond the parameter; parameters
  // outside the composite fall to the first or last piece.
  int i = 0;
  // With starts 0, 2, 5, parameter 2 selects piece 1, so a joint belongs to the piece that begins
  // there, while 5 stays in piece 1 because no piece follows.
  while (i + 1 < n && param >= m_starts.getPtr()[i + 1])
    ++i;
  // Nothing is clamped. If piece 1 starts at 2 and has its own interval [10, 13], parameter 4
  // becomes 12, and 7 becomes 15, beyond the piece's end.
  localParam = m_curves.getPtr()[i]->interval().lowerBound() + (param - m_starts.getPtr()[i]);
  return i;
}

double OdGeCompositeCurve3d::localToGlobalParam(double localParam, int piece) const
{
  if (piece < 0 || piece >= numCurves())
    throw OdError_InvalidIndex();
  // Inverse of globalToLocalParam for a known piece: local 12 on a piece with lower bound 10 and
  // start 2 gives back 4.
  return m_starts.getPtr()[piece] + (localParam - m_curves.getPtr()[piece]->interval().lowerBound());
}

void OdGeCompositeCurve3d::getInterval(OdGeInterval& interval) const
{
  interval.set(0.0, m_starts.isEmpty() ? 0.0 : m_starts.last());
}

OdGePoint3d OdGeCompositeCurve3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  double local = 0.0;
  const int i = globalToLocalParam(param, local);
  // An empty composite yields a default point and no derivatives instead of an error.
  if (i < 0)
  {
    derivs.clear();
    return OdGePoint3d();
  }
  return m_curves.getPtr()[i]->evalPoint(local, numDeriv, derivs);
}

double OdGeCompositeCurve3d::length(double fromParam, double toParam, double tol) const
{
  if (fromParam > toParam)
    std::swap(fromParam, toParam);
  double len = 0.0;
  for (int i = 0; i < numCurves(); ++i)
  {
    // The request is clipped to the piece in global parameters. With starts 0, 2, 5, the range 1
    // to 4 takes [1, 2] from piece 0 and [2, 4] from piece 1; anything outside the composite adds
    // no length.
    const double a = std::max(fromParam, m_starts.getPtr()[i]);
    const double b = std::min(toParam, m_starts.getPtr()[i + 1]);
    if (b > a)
    {
      const double lo = m_curves.getPtr()[i]->interval().lowerBound();
      len += m_curves.getPtr()[i]->length(lo + a - m_starts.getPtr()[i], lo + b - m_starts.getPtr()[i], tol);
    }
  }
  return len;
}

void OdGeCompositeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                           OdGePoint3dArray& points, OdGeDoubleArray& params) const
{
  points.clear();
  params.clear();
  const bool reversed = fromParam > toParam;
  if (reversed)
    std::swap(fromParam, toParam);
  for (int i = 0; i < numCurves(); ++i)
  {
    const double a = std::max(fromParam, m_starts.getPtr()[i]);
    const double b = std::min(toParam, m_starts.getPtr()[i + 1]);
    // A zero-width overlap counts only while no point has been collected. That lets a request with
    // equal ends still return a sample, yet stops a range ending at a joint from sampling the next
    // piece as well.
    if (b < a || (b == a && !points.isEmpty()))
      continue;
    const double lo = m_curves.getPtr()[i]->interval().lowerBound();
    OdGePoint3dArray pts;
    OdGeDoubleArray prm;
    m_curves.getPtr()[i]->getSamplePoints(lo + a - m_starts.getPtr()[i], lo + b - m_starts.getPtr()[i], approxEps,
                                          pts, prm);
    for (unsigned k = 0; k < pts.size(); ++k)
    {
      // Pieces meet at a shared point: keep it once.
      if (k == 0 && !points.isEmpty() && points.last().isEqualTo(pts[k]))
        continue;
      points.append(pts[k]);
      // Converts the piece's own parameter back to a global one. A skipped joint point skips its
      // parameter too, so the two arrays stay parallel.
      params.append(m_starts.getPtr()[i] + prm[k] - lo);
    }
  }
  if (reversed)
  {
    points.reverse();
    params.reverse();
  }
}

OdGeExtents3d OdGeCompositeCurve3d::getGeomExtents(double fromParam, double toParam) const
{
  if (fromParam > toParam)
    std::swap(fromParam, toParam);
  OdGeExtents3d e;
  for (int i = 0; i < numCurves(); ++i)
  {
    const double a = std::max(fromParam, m_starts.getPtr()[i]);
    const double b = std::min(toParam, m_starts.getPtr()[i + 1]);
    // Unlike in length, a zero-width overlap is kept here, because a single point still
    // contributes to the box.
    if (b < a)
      continue;
    const double lo = m_curves.getPtr()[i]->interval().lowerBound();
    e.addExt(m_curves.getPtr()[i]->getGeomExtents(lo + a - m_starts.getPtr()[i], lo + b - m_starts.getPtr()[i]));
  }
  return e;
}

void OdGeCompositeCurve3d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  params.clear();
  for (int i = 1; i < numCurves(); ++i)
  {
    // Only joints strictly inside the range are reported, so its ends are left out, and a
    // descending range gives none.
    const double s = m_starts.getPtr()[i];
    if (s > fromParam && s < toParam)
      params.append(s);
  }
}

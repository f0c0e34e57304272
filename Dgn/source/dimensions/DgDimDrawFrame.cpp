// The frame the linear, stacked, angular, radial, diameter-parallel,
// diameter-perpendicular, ordinate, note and label-line drawings share: the draw lock, the annotation-scale
// switch, the dimension's axes, the text of point 0, the handing of a
// dimension line to the segment layout and the centre mark.
#include <cmath>

#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"
#include "symbology/DgDrawUtilities.h"
#include "OdGiDrawable.h"

namespace dgdim
{
using namespace vec;

KindDrawFrame::KindDrawFrame(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd)
  : m_dim(dim), m_record(record), m_wd(wd)
{
  // The text cache and the scale switch write into what other threads
  // drawing the same annotative element read.
  if (hasAnnotationFlag(&dim))
  {
    m_lock.reset(new OdDgDimensionDrawLock());
    m_lock->lock(&dim, dim.database());
  }
  // A drawing inside one that scales already reads the scaled record.
  OdDgDimDrawState state = OdDgDimDrawScope::stateOf(&dim);
  const double factor = odDgDimAnnotationFactor(dim, wd);
  if (state.annotationFactor == 1.0 && std::fabs(factor - 1.0) > kZero)
  {
    m_scaled.reset(new EDimension(record));
    m_scaled->scaleAnnotationSizes(factor);
    // The texts read the dimension's own attributes: they learn the
    // factor from the drawing's state.
    state.annotationFactor = factor;
    m_scope.reset(new OdDgDimDrawScope(&dim, state));
  }
  m_rotation = dimensionRotation(dim, record);
  viewRotation(dim, record, m_view);
  m_x = unitOr(m_rotation.rotateVector(OdGeVector3d::kXAxis), OdGeVector3d::kXAxis);
  m_y = unitOr(m_rotation.rotateVector(OdGeVector3d::kYAxis), OdGeVector3d::kYAxis);
  m_normal = unitOr(m_rotation.rotateVector(OdGeVector3d::kZAxis), OdGeVector3d::kZAxis);
}

KindDrawFrame::~KindDrawFrame() = default;

const EDimension& KindDrawFrame::record() const { return m_scaled ? *m_scaled : m_record; }

bool KindDrawFrame::locked() const { return m_lock && m_lock->isHeld(); }

void KindDrawFrame::textAxes(const OdGeVector3d& normal, OdGeVector3d& tx, OdGeVector3d& ty) const
{
  const OdGeVector3d vx = m_view.rotateVector(OdGeVector3d::kXAxis);
  const OdGeVector3d vy = m_view.rotateVector(OdGeVector3d::kYAxis);
  const OdGeVector3d px = vx - vx.dotProduct(normal) * normal;
  if (px.length() > kZero)
  {
    tx = px / px.length();
    ty = tx;
    ty.rotateBy(kPi / 2, normal);
    return;
  }
  const OdGeVector3d py = vy - vy.dotProduct(normal) * normal;
  ty = unitOr(py, OdGeVector3d::kYAxis);
  tx = ty;
  tx.rotateBy(-kPi / 2, normal);
}

OdDgDimTextDrawHolder KindDrawFrame::pointZeroText(double value) const
{
  return segmentTextLayout(m_dim, record(), m_wd, 0, value * valueUnitFactor(m_dim));
}

void KindDrawFrame::drawSegment(const OdDgDimTextDraw* text, const OdGePoint3d& start, const OdGePoint3d& end,
                                const OdGeVector3d& normal, const OdGeVector3d& side, const OdGeVector3d& tx,
                                const OdGeVector3d& ty) const
{
  // Without its text the segment layout has nothing to place the line by.
  const EDimension& r = record();
  if (!text || !m_wd || r.points().empty())
    return;
  // Point 0 justifies the text, centred when it gives none; the segment
  // starts with no stored text position or offset of its own.
  CDGDimensionPoint point = *r.points()[0];
  if (justification(point) == 0)
    point.setFlags(static_cast<OdUInt16>((point.flags() & ~0x40C0u) | 0x80u));
  point.setOffset(0.0);
  point.setSecondOffset(0.0);
  SegmentGeometry seg;
  seg.start = start;
  seg.end = end;
  seg.normal = normal;
  seg.witness = side;
  seg.textX = tx;
  seg.textY = ty;
  terminatorTypes(r, true, false, seg.startTerminator, seg.endTerminator);
  seg.fitTest = true;
  seg.continued = false;
  seg.textKey = 0;
  drawAlignedSegment(m_dim, r, m_wd, seg, text, point);
}

void KindDrawFrame::drawCenterMark(const OdGePoint3d& centre, const OdGeVector3d& a, const OdGeVector3d& b) const
{
  const EDimension& r = record();
  if (!templateBit(r, 26))
    return;
  const double c = distance(r, 8);
  drawLine(centre + c * a, centre - c * a);
  drawLine(centre + c * b, centre - c * b);
}

void KindDrawFrame::drawLine(const OdGePoint3d& from, const OdGePoint3d& to) const
{
  if (!m_wd)
    return;
  const OdGePoint3d pts[2] = {from, to};
  m_wd->geometry().polyline(2, pts);
}
} // namespace dgdim

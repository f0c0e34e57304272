// The frame the linear, stacked, angular, radial, diameter-parallel,
// diameter-perpendicular, ordinate, note and label-line drawings share: the draw lock, the annotation-scale
// switch, the dimension's axes, the text of point 0, the handing of a
// dimension line to the segment drawing context and the centre mark.
#include <cmath>

#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimSegmentDraw.h"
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
  if (OdDgGraphicsElement::hasAnnotationFlag(&dim))
  {
    m_lock.reset(new OdDgDimensionDrawLock());
    m_lock->lock(&dim, dim.database());
  }
  // A drawing inside one that scales already reads the scaled record.
  OdDgDimDrawState state = OdDgDimDrawScope::stateOf(&dim);
  const double factor = odDgDimAnnotationFactor(dim, wd);
  if (state.annotationFactor == 1.0 && std::fabs(factor - 1.0) > kZero)
  {
    // Drawn at another annotation scale, the dimension scales as a whole:
    // text size, geometry distances and the points' offsets from what they
    // measure, so the dimension line keeps its place beside the text.
    m_scaled.reset(new EDimension(record));
    m_scaled->scaleSizes(factor);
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

void KindDrawFrame::drawSegment(const OdDgDimTextDrawHolder& text, const OdGePoint3d& start,
                                const OdGePoint3d& end, const OdGeVector3d& normal, const OdGeVector3d& side,
                                const OdGeVector3d& tx, const OdGeVector3d& ty, OdUInt32 drawInnerLine) const
{
  const EDimension& r = record();
  if (!m_wd || r.points().empty())
    return;
  // Point 0 justifies the text, centred when it gives none; the segment
  // has no stored text position or offset of its own.
  OdUInt32 j = justification(*r.points()[0]);
  if (j == 0)
    j = 2;
  // Without its text the context stays invalid and draws nothing.
  OdDgDimSegmentDrawer drawer;
  drawer.init(&m_dim, &r, text.get(), start, end, tx);
  OdDgDimSegmentGeometry seg;
  seg.start = start;
  seg.end = end;
  seg.normal = normal;
  seg.witnessDirection = side;
  seg.viewXDirection = tx;
  seg.viewYDirection = ty;
  seg.drawInnerLine = drawInnerLine;
  // A single segment that nothing continues: its start terminator is the
  // left one (or the joint one), its end the right one.
  seg.firstSegment = 0;
  seg.continued = 0;
  seg.textKey = 0;
  drawer.draw(&m_dim, &r, m_wd, text, j, 0.0, 0.0, seg);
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

/*
 * Turns the clip linkage stored on a cell header into a clip boundary placed by the cell's own
 * transformation and origin. Drawing goes through pushBoundaryClip, which asks getBoundaryClip for
 * separate loops and pushes them onto the world draw's geometry. The protocol extension asks for
 * one flat point list instead, and passes elements that are not cell headers to the shared cell
 * function. Registration attaches a single extension object to three classes and records how to
 * undo it.
 */
#include "cells/DgCellBoundaryClip.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "cells/DgSharedCellBoundaryClip.h"
#include "registry/DgExtensionRegistries.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgCellBoundaryClipPE, OdRxObject)

namespace
{
constexpr OdUInt16 kBoundaryClipLinkage = 0x56DC;
// A coordinate beyond this separates the loops of a clip.
constexpr double kLoopBreak = 1e100;

// UORs to working units of the cell's model (else the database's active
// model); 1 without one.
double workingUnitsFactor(const OdDgElement& cell)
{
  OdDgElementId modelId = cell.getRootModelId();
  if (modelId.isNull() && cell.database())
    modelId = cell.database()->getActiveModelId();
  OdDgElementPtr e = modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get());
  if (!model)
    return 1.0;
  const double f = model->convertUORsToWorkingUnits(1.0);
  // A factor of zero would collapse the clip onto one point, and a non-finite one would make each
  // point read as a loop separator.
  return std::isfinite(f) && f != 0.0 ? f : 1.0;
}
} // namespace

bool OdDgCellHeaderElement::getBoundaryClip(OdGiClipBoundary& boundary, OdGiExtendedClipBoundary& loops,
                                            bool extended) const
{
  const std::vector<const OdDgLinkageBytes*> raws = linkages().linkages(kBoundaryClipLinkage);
  if (raws.empty())
    return false;
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raws.front()->data(), raws.front()->size());
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::cast(l.get());
  // No linkage at all is a plain false, but one that does not cast to a boundary clip throws;
  // ClipScope catches that while drawing.
  if (clip.isNull())
    throw OdError(eNotThatKindOfClass);
  const double f = workingUnitsFactor(*this);
  const OdGePoint3d origin = getOrigin();
  const OdGePoint3d off = clip->getOffsetPoint();
  const OdGeVector2d d(off.x * f, off.y * f);
  const OdGeMatrix2d r2 = clip->getTransformation();
  const OdGeMatrix3d k = getTransformation();

  OdArray<OdGePoint2d> points;
  OdArray<OdInt32> counts;
  OdInt32 current = 0;
  auto closeLoop = [&]() {
    // Only the first loop gets a positive count: four points, a separator and three points give 4
    // and -3, with all seven points stored in one run.
    counts.push_back(counts.empty() ? current : -current);
    current = 0;
  };
  for (OdUInt32 i = 0; i < clip->getPointsCount(); ++i)
  {
    const OdGePoint2d p = clip->getPointAt(i);
    // Point and offset are both scaled, the matrix is not: with f 0.001, no rotation, p.x 2000 and
    // offset 500, q.x is 2.5. The cell's origin is added below without the factor.
    const OdGePoint2d q(r2(0, 0) * p.x * f + r2(0, 1) * p.y * f + d.x, r2(1, 0) * p.x * f + r2(1, 1) * p.y * f + d.y);
    const OdGePoint3d w = k * OdGePoint3d(q.x, q.y, 0.0) + origin.asVector();
    if (w.x > kLoopBreak || w.y > kLoopBreak || !std::isfinite(w.x) || !std::isfinite(w.y))
    {
      if (current > 0)
        closeLoop();
      continue;
    }
    points.push_back(OdGePoint2d(w.x, w.y));
    ++current;
  }
  // The last loop has no separator after it. A tail of one or two points is removed, so that the
  // points still match the counts.
  if (current > 2)
    closeLoop();
  else
    points.resize(points.size() - static_cast<std::size_t>(current));

  boundary.m_vNormal = OdGeVector3d::kZAxis;
  boundary.m_ptPoint = OdGePoint3d::kOrigin;
  if (extended && !counts.empty())
  {
    loops.m_loopCounts = counts;
    loops.m_loopPoints = points;
  }
  else if (!extended)
    boundary.m_Points = points;
  // The points already carry the cell's placement, so both matrices stay identity; putting it here
  // too would apply it twice.
  boundary.m_xToClipSpace = OdGeMatrix3d();
  boundary.m_xInverseBlockRefXForm = OdGeMatrix3d();
  boundary.m_bClippingFront = false;
  boundary.m_bClippingBack = false;
  boundary.m_bDrawBoundary = false;
  return true;
}

bool OdDgCellHeaderElement::pushBoundaryClip(OdGiWorldDraw* wd) const
{
  if (!wd)
    return false;
  OdGiClipBoundary boundary;
  OdGiExtendedClipBoundary loops;
  if (!getBoundaryClip(boundary, loops, true))
    return false;
  // A true result obliges the caller to pop the clip once.
  wd->geometry().pushClipBoundary(&boundary, &loops);
  return true;
}

bool OdDgCellBoundaryClipPE::getClipBoundary(const OdDgElement* element, OdGiClipBoundary& boundary) const
{
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(element);
  if (!cell)
    return odDgSharedCellReferenceClipBoundary(element, boundary);
  OdGiExtendedClipBoundary loops;
  return cell->getBoundaryClip(boundary, loops, false);
}

void odDgRegisterCellExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgCellBoundaryClipPE::rxInit();
  undo.push_back([] { OdDgCellBoundaryClipPE::rxUninit(); });
  // One object for the three classes, alive from start to stop whatever
  // references are taken to it: freed once every class let it go.
  OdDgCellBoundaryClipPE* object = new OdDgCellBoundaryClipPE();
  for (OdRxClass* cls : {OdDgCellHeader2d::desc(), OdDgCellHeader3d::desc(), OdDgSharedCellReference::desc()})
    if (cls)
      cls->addX(OdDgCellBoundaryClipPE::desc(), object);
  // Must run before the rxUninit step recorded earlier, because it still needs the class
  // descriptor; the list is therefore undone from its back.
  undo.push_back([object] {
    for (OdRxClass* cls : {OdDgCellHeader2d::desc(), OdDgCellHeader3d::desc(), OdDgSharedCellReference::desc()})
      if (cls && OdDgCellBoundaryClipPE::desc())
        cls->delX(OdDgCellBoundaryClipPE::desc());
    delete object;
  });
}

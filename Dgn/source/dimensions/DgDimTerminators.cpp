// Drawing pieces the segment drawers share beside the terminators
// themselves: the transient cell reference a cell terminator draws, the
// fit of a segment's text as the dimension's own settings decide it, and
// the text of an angular segment whose arc collapsed to its vertex.
#include "dimensions/DgDimDraw.h"

#include <cmath>

#include "cells/DgSharedCellElements.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimTextDraw.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "OdGiGeometry.h"

namespace dgdim
{
namespace
{
constexpr double kZero = 1e-10;
constexpr double kPi = 3.14159265358979323846;
} // namespace

OdSmartPtr<OdDgSharedCellReference> makeTerminatorCellReference(const OdDgDimension& dim,
                                                                const OdDgSharedCellDefinition& definition,
                                                                const OdDgElementId& definitionId,
                                                                const OdGeMatrix3d& transformation,
                                                                const OdGePoint3d& origin, OdUInt32 color,
                                                                OdUInt32 weight, OdInt32 lineStyle)
{
  OdDgSharedCellReferencePtr ref;
  try
  {
    ref = OdDgSharedCellReference::createObject();
    ref->setDefinitionName(definition.getName());
    // The link finds the definition even where its name is not unique.
    ref->linkDefinitionByHandle(definitionId);
    if (ref->setTransformation(transformation) != eOk || ref->setOrigin(origin) != eOk)
      return OdDgSharedCellReferencePtr();
    ref->setLevelEntryId(dim.getLevelEntryId());
    ref->setColorIndex(color);
    ref->setLineWeight(static_cast<OdInt32>(weight));
    ref->setLineStyleEntryId(lineStyle);
    // A reference with no class map stands for nothing and draws nothing;
    // this one shows what its definition holds.
    const OdUInt16 classes = ref->getClassMap();
    ref->setClassMap(classes != 0 ? classes : 1);
  }
  catch (const OdError&)
  {
    return OdDgSharedCellReferencePtr();
  }
  return ref;
}

OdInt32 lineStyleEntryOf(const OdGiSubEntityTraits& traits, OdInt32 fallback)
{
  OdDbStub* stub = traits.lineType();
  if (!stub)
    return fallback;
  OdDgElementPtr element = OdDgElementId(reinterpret_cast<OdDgElementStub*>(stub)).openObject();
  const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(element.get());
  return style ? static_cast<OdInt32>(style->getEntryId()) : fallback;
}
} // namespace dgdim

using namespace dgdim;

bool OdDgDimension::fitsByFitOption(bool inner, bool useMinLeader, bool outer, double needed, double available,
                                    double minLeader, double margin1, double margin2, double margin3) const
{
  FitSettings fit;
  fit.fitOption = getInfoCode1();
  fit.innerFlag = inner;
  fit.outerFlag = outer;
  fit.useMinLeader = useMinLeader;
  fit.terminatorMode = getTerminatorMode();
  return dgdim::fitsByFitOption(fit, needed, available, minLeader, margin1, margin2, margin3);
}

bool OdDgDimension::isTextOutsideAligned(const EDimension& record, const OdGePoint3d& start, const OdGePoint3d& end,
                                         const CDGDimensionPoint& point, const OdGeVector3d& normal, double available,
                                         double textLength, double reference) const
{
  // The settings as the record being drawn holds them.
  FitSettings fit;
  fit.fitOption = record.getInfoCode3();
  fit.innerFlag = record.getNumberedInfoFlag(6, false);
  fit.outerFlag = record.getNumberedInfoFlag(4, false);
  fit.useMinLeader = record.getNumberedInfoFlag(EDimension::kUseMinLeaderFlag, true);
  fit.terminatorMode = dgdim::terminatorMode(record);
  // A justified text goes by the fit option alone.
  if (justification(point) != 0)
  {
    const double margin = distance(record, 3);
    const double d = fit.useMinLeader ? distance(record, 4) : 2 * distance(record, 5);
    return !fitsByFitOption(fit.innerFlag, fit.useMinLeader, fit.outerFlag, textLength + 2 * margin, available, d,
                            margin, margin, margin);
  }
  Rotation view;
  viewRotation(*this, record, view);
  const bool hasOffsetOption = !record.getOption(OdDgDimOption::kOffset).isNull();
  return dgdim::isTextOutsideAligned(record, fit, start, end, point, normal, available, textLength, reference,
                                     hasOffsetOption, view.rotateVector(OdGeVector3d::kXAxis));
}

void OdDgDimension::drawCollapsedAngular(const EDimension& /*record*/, OdGiWorldDraw* wd, const OdGePoint3d& start,
                                         const OdGePoint3d& end, const OdGePoint3d& vertex,
                                         const OdGeVector3d& normal, double offset, const OdGeVector3d& xAxis,
                                         const OdGeVector3d& yAxis, const OdDgDimTextDraw* text) const
{
  const OdGeTol tol;
  if (!wd || !text || text->getRightEdge(false) <= kZero || start.isEqualTo(vertex, tol) || end.isEqualTo(vertex, tol))
    return;
  const OdGeVector3d u = (start - vertex).normal();
  const OdGeVector3d v = (end - vertex).normal();
  // Away from both legs; legs that cancel out turn the first a quarter
  // towards the side the text's frame faces.
  OdGeVector3d w = -(u + v);
  if (w.length() <= kZero)
  {
    w = u;
    const double side = xAxis.crossProduct(yAxis).angleTo(normal) < kPi / 2 ? kPi / 2 : -kPi / 2;
    w.rotateBy(side, normal);
  }
  if (w.length() <= kZero)
    return;
  w.normalize();
  const double L = text->getRightEdge(false);
  const double H = text->getHeight(false);
  double F = 0.5 * H + offset;
  // The text runs across w and reads upright in the frame: with w above
  // the vertex it runs a quarter turn clockwise from w, below it a quarter
  // turn the other way, and its base line moves out by its height so that
  // its glyphs, which rise towards the vertex, keep the same gap F. Turned
  // the other way round the text would stand on its head, its glyphs
  // reaching back over the vertex. With w across the frame's y axis the
  // text runs down the frame, its glyphs rising away from the vertex on
  // the +x side and towards it on the other.
  OdGeVector3d d = w;
  const double toY = d.angleTo(yAxis);
  if (std::fabs(toY - kPi / 2) <= kZero)
  {
    d.rotateBy(-kPi / 2, normal);
    if (d.angleTo(yAxis) < kPi / 2)
    {
      d.rotateBy(kPi, normal);
      F += H;
    }
  }
  else if (toY > kPi / 2)
  {
    d.rotateBy(kPi / 2, normal);
    F += H;
  }
  else
    d.rotateBy(-kPi / 2, normal);
  dgdim::drawTextAt(*this, wd, *text, vertex + F * w - (0.5 * L) * d, d, normal);
}

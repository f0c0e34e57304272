#include "elements/DgElement.h"
#include "cells/DgSmartSolid.h"

#include "cells/DgCellHeaderNesting.h"
#include "storage/Dgn8FileController.h"
#include "levels/DgLevelClasses.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
constexpr OdUInt32 kByCell = 0xFFFFFFFEu;     // -2 as the records store it
constexpr OdInt32 kByCellStyle = -2;

OdGeExtents3d emptyExtents()
{
  return OdGeExtents3d(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
}

bool valid(const OdGeExtents3d& e)
{
  const OdGePoint3d& lo = e.minPoint();
  const OdGePoint3d& hi = e.maxPoint();
  return hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z;
}

void addTo(OdGeExtents3d& sum, const OdGeExtents3d& e)
{
  if (!valid(sum))
    sum = e;
  else
  {
    sum.addPoint(e.minPoint());
    sum.addPoint(e.maxPoint());
  }
}
} // namespace

OdResult OdDgCellHeaderElement::sumChildExtents(const OdDgElementId* view, OdGeExtents3d& extents) const
{
  extents = emptyExtents();
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return eOk;
  // Each child answers through the public extents calls, so that an
  // overrule of its class can answer for it.
  auto measure = [view](const OdDgElement& child, OdGeExtents3d& e) {
    if (!view)
      return child.getGeomExtents(e);
    // In a view a child the view does not show answers eInvalidExtents
    // itself and adds nothing. One the view shows that still answers so
    // has only never been given a range (members a kind makes for itself):
    // its geometry counts as it stands.
    OdResult r = child.getGeomExtentsForView(*view, e);
    if (r != eOk && !dynamic_cast<const OdDgCellHeaderElement*>(&child) && child.isVisibleInView(*view))
      r = child.getGeomExtents(e);
    return r;
  };
  if (elementId().database())
  {
    // Members still waiting in the file answer from their stored range:
    // measuring a cell does not load what it holds.
    adoptPendingMembers();
    for (const OdDgElementId& id : childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdGeExtents3d e;
      if (!id.isLoaded())
      {
        if (odDgResolveElementByController(id, e) && valid(e))
          addTo(extents, e);
        continue;
      }
      OdDgElementPtr child = id.openObject();
      if (!child.isNull() && measure(*child, e) == eOk && valid(e))
        addTo(extents, e);
    }
    return eOk;
  }
  for (const OdDgElementPtr& child : members(true))
  {
    OdGeExtents3d e;
    if (measure(*child, e) == eOk && valid(e))
      addTo(extents, e);
  }
  return eOk;
}

OdResult OdDgCellHeaderElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  return sumChildExtents(nullptr, extents);
}

OdResult OdDgCellHeaderElement::getGeomExtentsInView(const OdDgElementId& viewId, OdGeExtents3d& extents) const
{
  // An invisible cell (its bit or a visibility overrule) shows nowhere;
  // its level is not asked here, each member answers for its own.
  if (getInvisibleFlag())
    return eInvalidExtents;
  return sumChildExtents(&viewId, extents);
}

OdResult OdDgCellHeaderElement::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  return getGeomExtentsInView(view, extents);
}

OdResult OdDgCellHeaderElement::subExplode(OdDgObjectArray& pieces) const
{
  // OLE data cannot be taken apart into members.
  if (hasLinkage(0xB01E))
    return eCannotExplodeEntity;
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return eCannotExplodeEntity;
  const double scale = odDgGetElementScaleFactor(this);
  // The cell's symbology for members drawn "by cell": its own colour, or
  // its level's when the cell's colour is by level.
  OdUInt32 color = getColorIndex();
  if (color == 0xFFFFFFFFu)
  {
    OdDgElementPtr level = getLevelId().openObject();
    if (const OdDgLevelTableRecord* l = dynamic_cast<const OdDgLevelTableRecord*>(level.get()))
      color = l->getElementColorIndex();
  }
  OdDgObjectArray made;
  for (const OdDgElementPtr& child : members(true))
  {
    if (!child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    OdDgElementPtr copy;
    // A member that cannot be copied (a nested cell that holds itself)
    // ends the explode with nothing appended.
    try
    {
      copy = odDgCopyOfCellMember(*child);
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    if (copy.isNull())
      continue;
    odDgSetElementScaleFactor(copy.get(), scale);
    if (copy->getColorIndex() == kByCell)
      copy->setColorIndex(color);
    if (copy->getLineStyleEntryId() == kByCellStyle)
      copy->setLineStyleEntryId(getLineStyleEntryId());
    if (copy->getLineWeight() == kByCellStyle)
      copy->setLineWeight(getLineWeight());
    made.push_back(OdRxObjectPtr(copy.get()));
  }
  pieces.insert(pieces.end(), made.begin(), made.end());
  return eOk;
}

void OdDgCellHeader3d::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  // The element core's read check, as every reading operation makes it.
  assertReadEnabled();
  if (odDgExplodeBRepCell(this, pieces) == eNotApplicable)
    OdDgCellHeaderElement::subExplodeGeometry(pieces);
}

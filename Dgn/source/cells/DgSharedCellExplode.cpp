// Exploding a shared cell reference: one ordinary cell holding transformed
// copies of the definition's children, with the reference's symbology where
// the children take it by cell or the reference overrides it.
#include "elements/DgElement.h"

#include <algorithm>
#include <cstdio>

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "cells/DgSharedCellRecord.h"
#include "cells/DgSharedCellWalk.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "cells/DgSharedCellElements.h"

typedef OdDgSharedCellReferenceRecord Rec;

namespace
{
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;      // -2
constexpr OdInt32 kWeightByCell = -2;
constexpr OdInt32 kStyleByCell = 0x7FFFFFFE;

// The members a copy holds outside any database, where a setter's
// children switch does not reach.
std::vector<OdDgElementPtr> copiedMembers(const OdDgElement& e)
{
  if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(&e))
    return chain->getMembers(true);
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e))
    return cell->members(true);
  return std::vector<OdDgElementPtr>();
}

// An override of the reference reaches every member below a copied child.
void applyOverridesBelow(OdDgElement& e, const OdDgSharedCellReference& ref, const Rec& r, int depth)
{
  if (depth > 64)
    return;
  for (const OdDgElementPtr& m : copiedMembers(e))
  {
    OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(m.get());
    if (!g)
      continue;
    if (r.getOverride(Rec::kColorOverride))
      g->setColorIndex(ref.getColorIndex(), true);
    if (r.getOverride(Rec::kStyleOverride))
      g->setLineStyleEntryId(ref.getLineStyleEntryId(), true);
    if (r.getOverride(Rec::kWeightOverride))
      g->setLineWeight(ref.getLineWeight(), true);
    if (r.getOverride(Rec::kLevelOverride))
      g->setLevelEntryId(ref.getLevelEntryId());
    if (r.getOverride(Rec::kClassOverride))
      g->setElementClass(ref.getElementClass(), true);
    applyOverridesBelow(*g, ref, r, depth + 1);
  }
}

// The reference's symbology on one copied child.
void applySymbology(OdDgGraphicsElement& g, const OdDgSharedCellReference& ref, const Rec& r)
{
  applyOverridesBelow(g, ref, r, 0);
  const bool color = r.getOverride(Rec::kColorOverride);
  const bool style = r.getOverride(Rec::kStyleOverride);
  const bool weight = r.getOverride(Rec::kWeightOverride);
  if (g.getColorIndex() == kColorByCell || color)
    g.setColorIndex(ref.getColorIndex(), color);
  if (g.getLineStyleEntryId() == kStyleByCell || style)
    g.setLineStyleEntryId(ref.getLineStyleEntryId(), style);
  if (g.getLineWeight() == kWeightByCell || weight)
    g.setLineWeight(ref.getLineWeight(), weight);
  if (r.getOverride(Rec::kLevelOverride))
    g.setLevelEntryId(ref.getLevelEntryId());
  if (r.getOverride(Rec::kClassOverride))
    g.setElementClass(ref.getElementClass(), true);
  // A nested reference passes the outer overrides on to its own children.
  if (OdDgSharedCellReference* nested = dynamic_cast<OdDgSharedCellReference*>(&g))
  {
    if (color)
      nested->setOverrideBit3(true);
    if (r.getOverride(Rec::kLevelOverride))
      nested->setOverrideBit0(true);
    if (style)
      nested->setOverrideBit5(true);
    if (weight)
      nested->setOverrideBit4(true);
    if (r.getOverride(Rec::kClassOverride))
      nested->setOverrideBit2(true);
  }
}
// A chain or complex shape outside any database whose members are copies
// of the source's; null for other kinds or when the copy cannot be made.
OdDgElementPtr chainCopy(const OdDgElement& source)
{
  const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(&source);
  if (!chain)
    return OdDgElementPtr();
  OdDgElementPtr made = OdDgElement::cast(chain->isA()->create().get());
  if (made.isNull())
    return made;
  try
  {
    made->copyFrom(chain);
  }
  catch (const OdError&)
  {
    return OdDgElementPtr();
  }
  made->setOpenMode(kDgForWrite);
  return made;
}

// Whether `copy` lists any component of `source` among its own.
bool listsComponentsOf(const OdDgElement& copy, const OdDgElement& source)
{
  const std::vector<OdDgElementId>& own = source.childIds();
  for (const OdDgElementId& id : copy.childIds())
    if (!id.isNull() && std::find(own.begin(), own.end(), id) != own.end())
      return true;
  return false;
}
} // namespace

void OdDgSharedCellReference::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  OdDgSharedCellDefinitionPtr def = findDefinition();
  if (def.isNull())
    return;
  OdDgSharedCellWalk walk(def.get());
  if (!walk.entered())
    return;
  const Rec r = referenceRecord();
  const OdGeMatrix3d p = r.placement();
  const double k = odDgGetElementScaleFactor(this);
  const bool threeD = displayHeader().hasDisplayBlock() && displayHeader().getPropertyBit(11);

  OdDgElementPtr made = threeD ? OdDgElementPtr(OdDgCellHeader3d::createObject().get())
                               : OdDgElementPtr(OdDgCellHeader2d::createObject().get());
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(made.get());
  if (!cell)
    throw OdError(eNotInitializedYet);
  cell->setName(def->getName());
  cell->setElementClass(getElementClass(), false);
  cell->setColorIndex(getColorIndex(), false);
  cell->setLineWeight(getLineWeight(), false);
  cell->setLineStyleEntryId(getLineStyleEntryId(), false);
  odDgSetElementScaleFactor(cell, k);

  OdDgObjectArray loose;
  bool cellTakesChildren = true;
  for (const OdDgElementId& id : def->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    if (!walk.spend())
      break;
    // A cell copies its members with it; a plain record copy of it would
    // still list the definition's own members.
    const OdDgCellHeaderElement* innerCell = dynamic_cast<const OdDgCellHeaderElement*>(child.get());
    OdDgElementPtr copy = innerCell ? innerCell->clone() : chainCopy(*child);
    // Any other complex element (a text node, a mesh header) comes as a
    // free copy holding copies of its components.
    if (copy.isNull() && !innerCell)
      copy = odDgFreeCopyOfElement(*child);
    if (copy.isNull())
      throw OdError(eNotThatKindOfClass);
    // A copy that still lists the definition's own components (a tree
    // deeper than copies are made for) would move them with it: such
    // children stay out.
    if (listsComponentsOf(*copy, *child))
    {
      odDgSharedCellWarning(this, nullptr,
                            OdString("a complex element of shared cell definition is not exploded: ") +
                                def->getName());
      continue;
    }
    if (OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(copy.get()))
      applySymbology(*g, *this, r);
    // A nested reference copied out of the database cannot look its
    // definition up by name or link until it is added: it is handed the one
    // its source draws, so the exploded cell draws what the reference did.
    if (const OdDgSharedCellReference* source = dynamic_cast<const OdDgSharedCellReference*>(child.get()))
      if (const OdDgSharedCellReference* nested = dynamic_cast<const OdDgSharedCellReference*>(copy.get()))
      {
        OdDgSharedCellDefinitionPtr inner = source->findDefinition();
        if (!inner.isNull())
          nested->setDefinitionForDrawing(inner->elementId());
      }
    odDgSetElementScaleFactor(copy.get(), k);
    // The copies are moved one by one: the cell's own transform does not
    // reach children it cannot hold.
    const OdResult placed = copy->transformBy(p);
    if (placed != eOk)
    {
      char kind[64];
      std::snprintf(kind, sizeof kind, " (element type %d, result %d)", copy->getElementType(), static_cast<int>(placed));
      odDgSharedCellWarning(this, nullptr,
                            OdString("an element of shared cell definition cannot be placed, left out: ") +
                                def->getName() + OdString(kind));
      continue;
    }
    if (cellTakesChildren)
    {
      try
      {
        cell->add(copy.get());
      }
      catch (const OdError&)
      {
        // Cells outside a database take no children yet: the pieces are
        // handed out as they are.
        cellTakesChildren = false;
      }
    }
    loose.push_back(OdRxObjectPtr(copy.get()));
  }
  if (cellTakesChildren)
  {
    cell->setOrigin(r.origin);
    cell->setTransformation(r.transformation, false);
    pieces.push_back(OdRxObjectPtr(cell));
  }
  else
    pieces.insert(pieces.end(), loose.begin(), loose.end());
}

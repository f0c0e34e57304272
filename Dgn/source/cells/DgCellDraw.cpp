#include "elements/DgElement.h"
#include "cells/DgSmartSolid.h"

#include <atomic>

#include "cells/DgCellHeaderNesting.h"
#include "cells/DgCellLeafSymbology.h"
#include "cells/DgCellGradientFill.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGsPath.h"
#include "OdGsDevice.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "ole/DgOle2Frame.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgElementDrawSymbology.h"

// DgCellDrawGradient.cpp
bool odDgTriangulateCellGradient(const OdDgElement& boundary, const OdGiCommonDraw* context, double tolerance,
                                 OdDgGradientMeshCache& mesh);

namespace
{
std::atomic<OdDgGroupedHoleCellDrawFn> g_groupedHoleDrawer{nullptr};

// Pops the cell's boundary clip on every way out of the drawing.
class ClipScope
{
public:
  ClipScope(const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd) : m_wd(wd)
  {
    try
    {
      m_pushed = cell.pushBoundaryClip(wd);
    }
    catch (const OdError&)
    {
      // A damaged clip linkage does not stop the cell from drawing.
      m_pushed = false;
    }
  }
  ~ClipScope()
  {
    if (m_pushed)
      m_wd->geometry().popClipBoundary();
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

private:
  OdGiWorldDraw* m_wd;
  bool m_pushed = false;
};
bool isWhiteMaterial(OdDbStub* material)
{
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(material));
  if (id.isNull() || id.isErased())
    return false;
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->isKindOf(OdDgWhiteMaterial::desc());
}
} // namespace

OdDgGroupedHoleCellDrawFn odDgSetGroupedHoleCellDrawer(OdDgGroupedHoleCellDrawFn drawer)
{
  return g_groupedHoleDrawer.exchange(drawer);
}

bool odDgRunGroupedHoleCellDrawer(const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd, bool drawOption)
{
  const OdDgGroupedHoleCellDrawFn drawer = g_groupedHoleDrawer;
  return drawer && wd && drawer(cell, wd, drawOption);
}

bool OdDgCellHeaderElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  OdDgCellNesting nesting;
  if (!nesting.ok())
    return true;
  const bool threeD = isKindOf(OdDgCellHeader3d::desc());
  // A print style the header's traits name prints the whole cell, its
  // members included.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), false, wd->context());
  ClipScope clip(*this, wd);
  // Drawn for extents, a cell measures its members as they are.
  if (wd->regenType() != kOdGiForExtents)
  {
    // A gradient of the cell, or of a grouped hole's outside member, fills
    // the area instead of the members.
    const bool hole = isGroupedHole();
    bool gradient = getFillType() == 2;
    if (!gradient && hole)
    {
      OdDgElementPtr leaf = odDgFindFirstLeafElement(this);
      gradient = !leaf.isNull() && leaf->getFillType() == 2;
    }
    bool outline = false;
    // The members' outlines are followed at the drawing's deviation, the
    // mesh's edges at a length of the view's.
    const OdDgGradientMeshBuilder triangulate = [wd](const OdDgElement& boundary, double tolerance,
                                                     OdDgGradientMeshCache& mesh) {
      return odDgTriangulateCellGradient(boundary, wd, tolerance, mesh);
    };
    if (gradient &&
        odDgDrawFillGradient(const_cast<OdDgCellHeaderElement&>(*this), wd->geometry(), wd->subEntityTraits(),
                             wd->deviation(kOdGiMaxDevForCurve, getOrigin()), 1.0, triangulate, outline))
      return OdDgGraphicsElement::subWorldDraw(wd);
    if (hole && odDgRunGroupedHoleCellDrawer(*this, wd, m_groupedHoleDrawOption))
      return OdDgGraphicsElement::subWorldDraw(wd);
  }
  // A cell with a body draws the body where it can; without a modeler it
  // falls back to its children, which are the body's wires.
  if (threeD && wd->regenType() != kOdGiForExtents)
  {
    switch (odDgDrawBRepCell(this, wd))
    {
    case OdDgBRepDrawOutcome::kNothing:
      return true;
    case OdDgBRepDrawOutcome::kBodyDrawn:
      return OdDgGraphicsElement::subWorldDraw(wd);
    case OdDgBRepDrawOutcome::kFallBack:
      break;
    }
  }
  // A member may leave other auxiliary data on the traits (a nested drawing
  // context of its own); the three-dimensional cell's later members and
  // its own graphics, and whatever the caller draws next, see the data it
  // was handed.
  struct AuxDataBack
  {
    OdGiSubEntityTraits* traits;
    OdGiAuxiliaryDataPtr saved;
    ~AuxDataBack()
    {
      if (traits)
        traits->setAuxData(saved.get());
    }
  };
  OdGiSubEntityTraits* traits = threeD ? &wd->subEntityTraits() : nullptr;
  const AuxDataBack auxBack{traits, OdGiAuxiliaryDataPtr(traits ? traits->auxData() : nullptr)};
  for (const OdDgElementPtr& child : members(true))
  {
    if (wd->regenAbort())
      break;
    // A three-dimensional cell draws only its graphic members.
    if (threeD && !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    wd->geometry().draw(child.get());
  }
  // A region draws its own graphics after its members.
  if (threeD || isAssocRegion())
    return OdDgGraphicsElement::subWorldDraw(wd);
  return true;
}

OdUInt32 OdDgCellHeaderElement::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const bool threeD = isKindOf(OdDgCellHeader3d::desc());
  const bool region = isKindOf(OdDgAssocRegion2d::desc()) || isKindOf(OdDgAssocRegion3d::desc());
  const bool hole = isGroupedHole();
  OdUInt32 base = OdDgGraphicsElement::subSetAttributes(traits);
  if (threeD && !hole)
    base |= 0x40;
  // Solids, OLE frames and 3D regions draw in the symbology of their first
  // leaf, as one object.
  const bool leafDrawn = threeD && !hole && (region || isKindOf(OdDgOle2Frame3d::desc()) || isBRepEntity());
  if (!hole && !(region && !threeD) && !leafDrawn)
    return base;
  OdDgElementPtr leaf = odDgFindFirstLeafElement(this);
  if (leaf.isNull() || leaf.get() == this)
    return base;
  if (leafDrawn)
  {
    // The leaf gives its layer, colour and weight, resolved as the leaf
    // itself is drawn; the rest of the symbology (line style, fill,
    // transparency, thickness, print style, flags) stays the header's, and
    // a material comes only from the header or from the leaf's colour.
    struct HeaderTraits
    {
      OdDbStub* lineType = nullptr;
      double lineTypeScale = 1.0;
      OdGiFillType fill = kOdGiFillNever;
      double thickness = 0.0;
      OdDbStub* plotStyle = nullptr;
      OdGiTransparency transparency;
      OdUInt32 drawFlags = 0;
      OdDbStub* material = nullptr;
      OdCmEntityColor secondary;
    } kept;
    if (traits)
      kept = {traits->lineType(),   traits->lineTypeScale(), traits->fillType(),
              traits->thickness(),  traits->plotStyleName(), traits->transparency(),
              traits->drawFlags(),  traits->material(),      traits->secondaryTrueColor()};
    leaf->setAttributes(traits);
    if (traits)
    {
      traits->setLineType(kept.lineType);
      traits->setLineTypeScale(kept.lineTypeScale);
      traits->setFillType(kept.fill);
      traits->setThickness(kept.thickness);
      traits->setPlotStyleName(kept.plotStyle);
      traits->setTransparency(kept.transparency);
      traits->setDrawFlags(kept.drawFlags);
      traits->setMaterial(kept.material);
      traits->setSecondaryTrueColor(kept.secondary);
    }
    if (traits)
    {
      // The traits a vectorizer hands over are its drawing as well.
      const OdGiCommonDraw* draw = odgiCommonDrawOf(traits);
      odDgApplyLeafLayerAndMaterial(*this, *leaf, *traits, draw ? draw->context() : nullptr);
    }
    // A body has no line style of its own.
    if (traits && isBRepEntity())
      traits->setLineType(nullptr);
    return getInvisibleFlag() ? (base | 0x10) : base;
  }
  // A cell drawn as one area takes the symbology of its first leaf; the
  // fill colour and material the header set stay.
  OdUInt32 savedFlags = 0;
  OdCmEntityColor savedSecondary;
  OdDbStub* savedMaterial = nullptr;
  if (traits)
  {
    savedFlags = traits->drawFlags();
    savedSecondary = traits->secondaryTrueColor();
    savedMaterial = traits->material();
  }
  OdUInt32 result = leaf->setAttributes(traits);
  if (traits)
  {
    // The header's material wins over the leaf's; only the database's
    // white material, a stand-in for no material of its own, yields to one
    // the leaf set.
    if (savedMaterial && !(traits->material() && isWhiteMaterial(savedMaterial)))
      traits->setMaterial(savedMaterial);
    if (savedFlags & 0x8000)
    {
      traits->setSecondaryTrueColor(savedSecondary);
      traits->setDrawFlags(traits->drawFlags() | 0x8000);
    }
  }
  if (region && !(base & 0x10))
    result &= ~0x10u;
  if (base & 0x4)
    result |= 0x4;
  // An invisible cell hides the area however its leaf is set.
  if (getInvisibleFlag())
    result |= 0x10;
  return result;
}

void OdDgCellHeaderElement::subHighlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool all) const
{
  // Ending write access is where a node would be made; an element opened
  // for read has no write access to end, and closing it would run its
  // close as a side effect of highlighting.
  if (!gsNode() && isWriteEnabled())
    const_cast<OdDgCellHeaderElement*>(this)->downgradeOpen();
  if (gsNode() || getRootModelId().isNull() || subentPath)
  {
    OdDgGraphicsElement::subHighlight(on, subentPath, all);
    return;
  }
  // Without a graphics node of its own the cell is shown by its members:
  // those with a node through their node's model, the rest on their own.
  const bool owned = !storedOwnerId().isNull();
  for (const OdDgElementPtr& m : members(true))
  {
    OdGsCache* node = m->gsNode();
    if (!node)
    {
      m->highlight(on, nullptr, all);
      continue;
    }
    OdGsModel* model = node->model();
    if (!model)
      continue;
    OdDgGsPath path;
    if (owned)
      path.addId(getRootModelId(), 0);
    path.addElement(m.get(), 0);
    model->highlight(*path.leafNode(), on, 0, nullptr);
  }
}

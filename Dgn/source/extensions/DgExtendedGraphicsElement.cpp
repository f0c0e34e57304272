// The extended graphics element: its description, cache version and action
// list, and their way back into its X-attributes.
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "cells/DgCellHeaderElements.h"
#include "terrain/DgTerrainElements.h"

#include <cmath>

#include "extensions/DgExtendedTypeXAttribute.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "OdError.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "registry/DgClassRefinement.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "registry/DgElementTypeTable.h"
#include "elements/DgRecordOnlyElements.h"
#include "record/DgXAttributes.h"
#include "texttables/DgTableElement.h"

// Keeps edits to a type 106 element in memory and brings its X-attributes up to date only in
// prepareForSave. The description, the cache version and the action list each have a working copy,
// with flags that tell the save what to rewrite. Drawing, measuring and exploding all go through
// convertedCell, which has the actions converted to a cell first. Edits that change the picture
// therefore mark that cell outdated as well as marking the cache for writing. Copies take over
// unsaved edits and the flags with them. The end of the file picks the class of a type 106 element
// from its X-attributes.
OdDgExtendedGraphicsElement::OdDgExtendedGraphicsElement()
{
  initNewRecord(106, 4, true);
  // A new element is 3D and of the primary class.
  m_threeD = true;
  m_disp.setPropertyBit(11, true);
  m_disp.setElementClass(0);
  // Comes after the property and class edits above, so that it works from their final values.
  syncHeaderBytes();
  startGeometryCacheActions(kDefaultCacheVersion);
}

OdString OdDgExtendedGraphicsElement::getDescription() const
{
  // Once held, the set text wins over the stored one, even when it is empty: an element given an
  // empty description reads as empty before the save removes the X-attribute.
  if (m_descriptionHeld)
    return m_description;
  for (const OdSmartPtr<OdDgXAttribute>& x : getXAttributeObjects(kDescriptionHandlerId))
  {
    OdSmartPtr<OdDgTerrainStringXAttribute> text = OdDgTerrainStringXAttribute::cast(x.get());
    if (text.isNull())
      throw OdError_NotThatKindOfClass(x.isNull() ? nullptr : x->isA(), OdDgTerrainStringXAttribute::desc());
    // The first X-attribute under the handler decides; later ones are not looked at.
    return text->getText();
  }
  return OdString();
}

void OdDgExtendedGraphicsElement::setDescription(const OdString& text)
{
  m_description = text;
  m_descriptionHeld = true;
  // The X-attribute itself stays as it was until prepareForSave sees this flag.
  m_descriptionChanged = true;
}

OdUInt16 OdDgExtendedGraphicsElement::getCacheVersion() const
{
  return const_cast<OdDgExtendedGraphicsElement*>(this)->geometryCacheVersion();
}

void OdDgExtendedGraphicsElement::setCacheVersion(OdUInt16 version)
{
  setGeometryCacheVersion(version);
  // Set directly rather than through cacheEdited, which would also mark the converted cell
  // outdated although no action changed.
  m_cacheChanged = true;
}

OdUInt32 OdDgExtendedGraphicsElement::getActionCount() const
{
  return static_cast<OdUInt32>(const_cast<OdDgExtendedGraphicsElement*>(this)->heldGeometryCacheActions().size());
}

OdDgGeometryCacheActionPtr OdDgExtendedGraphicsElement::getAction(OdUInt32 index) const
{
  const std::vector<OdRxObjectPtr>& list = const_cast<OdDgExtendedGraphicsElement*>(this)->heldGeometryCacheActions();
  return index < list.size() ? OdDgGeometryCacheAction::cast(list[index].get()) : OdDgGeometryCacheActionPtr();
}

// The two marks serve different readers: m_cacheChanged makes prepareForSave write the actions,
// the outdated mark concerns the cell made from them. An edit that sets only one leaves either the
// stored cache or the picture behind.
void OdDgExtendedGraphicsElement::cacheEdited()
{
  m_cacheChanged = true;
  setGeometryCacheOutdated(true);
}

void OdDgExtendedGraphicsElement::setAction(OdUInt32 index, const OdDgGeometryCacheActionPtr& action)
{
  // Tested before the index, so a null action throws even where the index would have made the call
  // do nothing.
  if (action.isNull())
    throw OdError(eNullObjectPointer);
  std::vector<OdRxObjectPtr>& list = heldGeometryCacheActions();
  if (index >= list.size())
    return;
  // The old action loses its owner before the new one gets it. In the other order, setting an
  // action over itself would leave it without an owner.
  if (OdDgGeometryCacheAction* old = OdDgGeometryCacheAction::cast(list[index].get()).get())
    old->setElementId(OdDgElementId());
  list[index] = OdRxObjectPtr(action.get());
  action->setElementId(elementId());
  cacheEdited();
}

void OdDgExtendedGraphicsElement::addAction(const OdDgGeometryCacheActionPtr& action)
{
  // The largest index is past the end of any list here, which insertAction takes as an append.
  insertAction(~OdUInt32(0), action);
}

void OdDgExtendedGraphicsElement::insertAction(OdUInt32 index, const OdDgGeometryCacheActionPtr& action)
{
  if (action.isNull())
    throw OdError(eNullObjectPointer);
  std::vector<OdRxObjectPtr>& list = heldGeometryCacheActions();
  const auto at = index < list.size() ? list.begin() + index : list.end();
  list.insert(at, OdRxObjectPtr(action.get()));
  action->setElementId(elementId());
  m_storedCacheUntouched = false;
  cacheEdited();
}

void OdDgExtendedGraphicsElement::removeAction(OdUInt32 index)
{
  std::vector<OdRxObjectPtr>& list = heldGeometryCacheActions();
  if (index >= list.size())
    return;
  // The owner is cleared while the list still holds the action, since erasing may drop the last
  // reference. A caller who kept the action then sees it without an owner.
  if (OdDgGeometryCacheAction* old = OdDgGeometryCacheAction::cast(list[index].get()).get())
    old->setElementId(OdDgElementId());
  list.erase(list.begin() + index);
  cacheEdited();
}

void OdDgExtendedGraphicsElement::prepareForSave()
{
  // Everything to be written is made before anything changes, so that a
  // class that is missing leaves the element as it was.
  OdSmartPtr<OdDgExtendedElementTypeXAttribute> type;
  if (!hasXAttribute(kExtendedTypeHandlerId))
    type = odDgNewExtendedTypeXAttribute(kExtendedTypeId);
  OdSmartPtr<OdDgTerrainStringXAttribute> text;
  // An empty text makes no object here, but the changed flag still leads to the removal below, so
  // the description ends up absent rather than stored empty.
  if (m_descriptionChanged && !m_description.isEmpty())
  {
    OdRxClass* cls = OdDgTerrainStringXAttribute::desc();
    if (!cls)
      throw OdError(eNotInitializedYet);
    text = OdDgTerrainStringXAttribute::cast(cls->create().get());
    if (text.isNull())
      throw OdError(eNotThatKindOfClass);
    text->setText(m_description);
  }
  // Actions never asked for cannot have changed.
  bool rewrite = m_cacheChanged;
  // The held test comes first because a save should not have to bring in actions just to find them
  // unmodified. One modified action is enough: the list is written as a whole.
  if (!rewrite && areGeometryCacheActionsHeld())
    for (const OdRxObjectPtr& a : heldGeometryCacheActions())
    {
      const OdDgGeometryCacheAction* action = OdDgGeometryCacheAction::cast(a.get()).get();
      if (action && action->isModified())
      {
        rewrite = true;
        break;
      }
    }
  // The last check that can refuse the save before the X-attributes are touched; keep any new one
  // above this point.
  if (rewrite && !OdDgGeometryCacheXAttribute::desc())
    throw OdError(eNotInitializedYet);

  if (!type.isNull())
    addXAttribute(kExtendedTypeHandlerId, 1, type->getData());
  if (m_descriptionChanged)
  {
    // Removing before adding keeps a second save from leaving two descriptions under the handler.
    removeXAttributes(kDescriptionHandlerId);
    if (!text.isNull())
      addXAttribute(kDescriptionHandlerId, 0, text->getData());
    m_descriptionChanged = false;
  }
  m_storedCacheUntouched = !rewrite;
  if (rewrite)
  {
    writeGeometryCacheActions();
    // Cleared only after the write returns, so a write that throws leaves the cache still marked
    // for the next save.
    m_cacheChanged = false;
  }
}

OdDgElementPtr OdDgExtendedGraphicsElement::convertedCell() const
{
  OdDgExtendedGraphicsElement* self = const_cast<OdDgExtendedGraphicsElement*>(this);
  // Drawing and measuring are const, yet the conversion stores its result in the element, hence
  // the cast.
  self->buildGeometryCacheElements(self);
  return getGeometryCacheCell();
}

bool OdDgExtendedGraphicsElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  const OdDgElementPtr cell = convertedCell();
  if (cell.isNull() || !wd)
    return false;
  wd->geometry().draw(cell.get());
  return true;
}

OdResult OdDgExtendedGraphicsElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  // Measured into a local box, so that a failed attempt leaves the caller's extents untouched for
  // the base class to fill.
  const OdDgElementPtr cell = convertedCell();
  OdGeExtents3d found;
  if (!cell.isNull() && cell->getGeomExtents(found) == eOk)
  {
    extents = found;
    return eOk;
  }
  return OdDgGraphicsElement::subGetGeomExtents(extents);
}

OdResult OdDgExtendedGraphicsElement::subGetGeomExtentsForView(const OdDgElementId& view,
                                                               OdGeExtents3d& extents) const
{
  const OdDgElementPtr cell = convertedCell();
  OdGeExtents3d found;
  if (!cell.isNull() && cell->getGeomExtentsForView(view, found) == eOk)
  {
    extents = found;
    return eOk;
  }
  return OdDgGraphicsElement::subGetGeomExtentsForView(view, extents);
}

void OdDgExtendedGraphicsElement::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  const OdDgElementPtr cell = convertedCell();
  if (!cell.isNull())
  {
    OdDgObjectArray found;
    if (cell->explodeGeometry(found) == eOk)
    {
      // Appended, so pieces already in the caller's array stay. A cell that fails to explode adds
      // nothing, because it worked on a separate array.
      pieces.insert(pieces.end(), found.begin(), found.end());
      return;
    }
  }
  OdDgGraphicsElement::subExplodeGeometry(pieces);
}

void OdDgExtendedGraphicsElement::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  // Reset before the cast below, so a source of another class leaves no description, change marks
  // or scale from this element's earlier state.
  m_description = OdString();
  m_descriptionHeld = m_descriptionChanged = m_cacheChanged = false;
  m_accumulatedScale = 1.0;
  const OdDgExtendedGraphicsElement* from = dynamic_cast<const OdDgExtendedGraphicsElement*>(&other);
  if (!from)
    return;
  // A copy takes what the source holds now, edits not yet written
  // included, as objects of its own. Its actions are copies of the
  // source's scaled ones, so they need no scaling of their own.
  m_storedCacheUntouched = from->m_storedCacheUntouched;
  m_accumulatedScale = from->m_accumulatedScale;
  if (from->m_descriptionHeld)
  {
    m_description = from->m_description;
    m_descriptionHeld = true;
    m_descriptionChanged = from->m_descriptionChanged;
  }
  if (!from->areGeometryCacheActionsHeld())
    return;
  OdDgExtendedGraphicsElement* source = const_cast<OdDgExtendedGraphicsElement*>(from);
  // The list is started with the source's version before it is filled; the version is not part of
  // any action.
  startGeometryCacheActions(source->geometryCacheVersion());
  std::vector<OdRxObjectPtr>& mine = heldGeometryCacheActions();
  for (const OdRxObjectPtr& a : source->heldGeometryCacheActions())
  {
    const OdDgGeometryCacheAction* action = OdDgGeometryCacheAction::cast(a.get()).get();
    // Entries that are no actions are left out, so the copy's list can be shorter than the
    // source's.
    if (!action)
      continue;
    OdDgGeometryCacheActionPtr copy = createGeometryCacheAction(static_cast<OdUInt16>(action->getType()));
    copy->setData(action->getData());
    // Carried over last, after the data are set, so the copy ends with the source's mark and an
    // unsaved change is still found by prepareForSave.
    copy->setModified(action->isModified());
    mine.push_back(OdRxObjectPtr(copy.get()));
  }
  m_cacheChanged = from->m_cacheChanged;
}

OdDgElementPtr OdDgExtendedGraphicsElement::clone() const
{
  // The run-time class is asked, so an element of a derived class is cloned as that class.
  OdRxClass* cls = isA();
  const OdRxObjectPtr made = cls ? cls->create() : OdRxObjectPtr();
  OdDgElementPtr copy = OdDgElement::cast(made.get());
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), OdDgElement::desc());
  copy->copyFrom(this);
  // Converting the cache again would only give the cell this element
  // holds; the copy is its own, so that changing one leaves the other.
  const OdDgElementPtr cell = getGeometryCacheCell();
  const auto copyCell = odDgElementHooks().copyGeometryCacheCell;
  if (!cell.isNull() && copyCell)
  {
    const OdDgElementPtr own = copyCell(*cell);
    if (!dynamic_cast<const OdDgCellHeader3d*>(own.get()))
      throw OdError_NotThatKindOfClass(own.isNull() ? nullptr : own->isA(), OdDgCellHeader3d::desc());
    copy->setGeometryCacheCell(own);
  }
  return copy;
}

void OdDgExtendedGraphicsElement::ownActions()
{
  // Going into a model does not by itself call for the actions, so those not held are left alone.
  if (!areGeometryCacheActionsHeld())
    return;
  for (const OdRxObjectPtr& a : heldGeometryCacheActions())
    if (OdDgGeometryCacheAction* action = OdDgGeometryCacheAction::cast(a.get()).get())
      action->setElementId(elementId());
}

void OdDgExtendedGraphicsElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  // Follows the base call, so the actions get the id the element has once that call is done.
  ownActions();
}

namespace
{
// The stored range of `e` carried by `xform`: the box around its moved
// corners, widened to whole units. A range that was never set, or one
// that would leave what its integers hold, stays as it is.
void moveStoredRange(OdDgElement& e, const OdGeMatrix3d& xform)
{
  const CDGDispHeader* disp = e.getDisplayHeaderIfBlock();
  if (!disp || !disp->isRangeComputed() || !disp->rangeData()->isDefined(true))
    return;
  // The first three values are the low corner and the last three the sizes along x, y and z.
  OdInt64 raw[6];
  disp->getRawRange(raw);
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  // The bits of the corner number choose the far side per axis: corner 5 (binary 101) has the far
  // x and z and the near y. All eight are needed because a rotation can make any of them the
  // outermost.
  for (int corner = 0; corner < 8; ++corner)
  {
    OdGePoint3d p(static_cast<double>(raw[0]) + ((corner & 1) ? static_cast<double>(raw[3]) : 0.0),
                  static_cast<double>(raw[1]) + ((corner & 2) ? static_cast<double>(raw[4]) : 0.0),
                  static_cast<double>(raw[2]) + ((corner & 4) ? static_cast<double>(raw[5]) : 0.0));
    p.transformBy(xform);
    for (int i = 0; i < 3; ++i)
    {
      lo[i] = std::min(lo[i], (&p.x)[i]);
      hi[i] = std::max(hi[i], (&p.x)[i]);
    }
  }
  OdInt64 moved[6];
  for (int i = 0; i < 3; ++i)
  {
    // Rounding outwards keeps the box around the element: x from 3 with size 4, halved, runs from
    // 1.5 to 3.5 and is stored as low 1, size 3.
    const double a = std::floor(lo[i]);
    const double b = std::ceil(hi[i]);
    // With both bounds within 4e18 the size is at most 8e18, which still fits a signed 64-bit
    // integer. Bounds left at their infinite start values fail b >= a. Returning here leaves the
    // whole range as it was, not one axis of it.
    if (!(a >= -4e18 && b <= 4e18 && b >= a))
      return;
    moved[i] = static_cast<OdInt64>(a);
    moved[i + 3] = static_cast<OdInt64>(b - a);
  }
  e.setRange(moved, true);
}
} // namespace

OdResult OdDgExtendedGraphicsElement::transformRecord(const OdGeMatrix3d& xform)
{
  // Fetches the actions even when nobody has asked for them yet: unlike a save, a move concerns
  // every one.
  for (const OdRxObjectPtr& a : heldGeometryCacheActions())
    if (OdDgGeometryCacheAction* action = OdDgGeometryCacheAction::cast(a.get()).get())
      action->transformBy(xform);
  // The elements drawn are made again from the moved actions rather than
  // moved themselves: they may be in other units than the actions.
  cacheEdited();
  moveStoredRange(*this, xform);
  return eOk;
}

OdResult OdDgExtendedGraphicsElement::applyUnitScale(double factor)
{
  // Refused before anything is touched. A negative factor passes.
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  assertWriteEnabled();
  if (std::fabs(factor - 1.0) > 1e-10)
    m_cacheChanged = true;
  for (const OdRxObjectPtr& a : heldGeometryCacheActions())
    if (OdDgGeometryCacheAction* action = OdDgGeometryCacheAction::cast(a.get()).get())
      action->scaleBy(factor);
  // The actions now carry the new units: the factor the elements drawn are
  // made with must not scale them again.
  const double unitsFactor = getUnitsFactor();
  scaleProperties(factor);
  setUnitsFactor(unitsFactor);
  // Scaling by 1000 and later by 4 leaves 4000 here.
  m_accumulatedScale *= factor;
  // Not cacheEdited, which would mark the cache for writing even for a factor within 1e-10 of 1.
  setGeometryCacheOutdated(true);
  return eOk;
}

namespace
{
// Chooses in two steps, the second overruling the first. An element with both section clip
// handlers and extended type 0x592D0000 becomes a table; with an extended type not listed it stays
// a section clip. Null when neither step finds a class.
OdDgElementPtr refineType106Element(OdDgElement* element, const std::vector<OdUInt32>& handlers)
{
  OdRxClass* cls = nullptr;
  if (odDgHandlersHold(handlers, 0x006D0000) && odDgHandlersHold(handlers, 0x006D0001))
    cls = OdDgSectionClip::desc();
  OdUInt32 ext = 0;
  // The extended type, when known, decides over the first step.
  if (odDgExtendedElementType(element->xAttributeSet(), ext))
  {
    if (ext == OdDgExtendedGraphicsElement::kExtendedTypeId)
      cls = OdDgExtendedGraphicsElement::desc();
    else if (ext == 0x58D3000C || ext == 0x58EC000B)
      cls = OdDgTerrain::desc();
    else if (ext == 0x592D0000)
      cls = OdDgTableElement::desc();
  }
  return cls ? convertElementClass(cls, element) : OdDgElementPtr();
}
} // namespace

void odDgRegisterExtendedGraphicsRefinement(OdDgElementTypeTable& table)
{
  // The handlers are collected anew for each element passed in; the second argument is not used.
  odDgRegisterRefinement(table, 106, [](OdDgElement& e, OdUInt32) {
    return refineType106Element(&e, odDgXAttributeHandlers(e.xAttributeSet()));
  });
}

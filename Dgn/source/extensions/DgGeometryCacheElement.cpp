// What the element base asks of the geometry cache X-attribute: the cache's
// actions read from and written to an element's X-attributes, and the cell
// of simple elements built from them (elements/DgGeometryCache.cpp keeps
// them and the cell).
#include "extensions/DgGeometryCacheElement.h"

#include <algorithm>
#include <cmath>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "extensions/DgGeometryCacheConvert.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "OdError.h"

static_assert(OdDgGeometryCacheXAttribute::kHandlerId == kOdDgGeometryCacheHandlerId,
              "the element base and the X-attribute name one handler");

namespace
{
// The cell and everything below it belong to `model`.
void bindToModel(OdDgElement& element, const OdDgElementId& model, int depth = 0)
{
  element.storeModelId(model);
  // Cache cells hold their members in memory only; no cache nests deeper.
  if (depth > 64)
    return;
  if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(&element))
    for (const OdDgElementPtr& member : cell->members(false))
      if (!member.isNull())
        bindToModel(*member, model, depth + 1);
}

// Every element below `element` and then `element` itself takes a range
// from what it draws. The conversion makes them in memory, with no range,
// and an element of no range is not displayed: a drawing that asks each
// nested element whether it shows (an explosion into a drawing database)
// would keep nothing of the cell.
void giveRanges(OdDgElement& element, int depth = 0)
{
  if (depth <= 64)
    if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(&element))
      for (const OdDgElementPtr& member : cell->members(false))
        if (!member.isNull())
          giveRanges(*member, depth + 1);
  element.updateRangeFromExtents();
}

std::vector<OdRxObjectPtr> readActions(const OdDgElement& element, OdUInt16& version)
{
  std::vector<OdRxObjectPtr> held;
  for (const OdDgGeometryCacheActionPtr& action : odDgReadGeometryCacheActions(element, version))
  {
    action->setElementId(element.elementId());
    held.push_back(OdRxObjectPtr(action.get()));
  }
  return held;
}

bool anyModified(const std::vector<OdRxObjectPtr>& actions)
{
  bool changed = false;
  for (const OdRxObjectPtr& a : actions)
    changed = changed || OdDgGeometryCacheAction::cast(a.get())->isModified();
  return changed;
}

std::vector<OdUInt8> writeActions(OdUInt16 version, const std::vector<OdRxObjectPtr>& actions)
{
  std::vector<OdUInt8> raw;
  OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
  cache->setHeaderWord(version);
  for (const OdRxObjectPtr& a : actions)
    cache->addAction(OdDgGeometryCacheAction::cast(a.get()));
  cache->writeData(raw);
  return raw;
}

void setUnmodified(const std::vector<OdRxObjectPtr>& actions)
{
  for (const OdRxObjectPtr& a : actions)
    OdDgGeometryCacheAction::cast(a.get())->setModified(false);
}

OdDgElementPtr buildCell(const OdDgElement& owner, OdDgElement* element, OdUInt16 version,
                         const std::vector<OdRxObjectPtr>& held)
{
  OdDgDatabase* db = owner.database();
  // Outside any model the database's default model gives the units: the
  // one a drawing's elements belong to when nothing says otherwise, not the
  // one the reader happens to show.
  OdDgElementId modelId = owner.getRootModelId();
  if (modelId.isNull() && db)
    modelId = db->getDefaultModelId();
  double scale = owner.getUnitsFactor();
  OdDgElementPtr modelElement = modelId.openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(modelElement.get()))
    scale = model->convertUORsToWorkingUnits(1.0);
  const bool scaling = std::fabs(scale) > 1e-10 && std::fabs(scale - 1.0) > 1e-10;
  // The held actions stay in the element's units: the conversion scales
  // copies of them.
  std::vector<OdDgGeometryCacheActionPtr> actions;
  actions.reserve(held.size());
  for (const OdRxObjectPtr& a : held)
    actions.push_back(OdDgGeometryCacheAction::cast(a.get()));
  if (scaling)
    for (OdDgGeometryCacheActionPtr& action : actions)
      action = odDgScaledCacheActionCopy(*action, scale);

  // The caches other elements hold are read as they are stored, in those
  // elements' units. They take the model's units, as this element's own
  // actions do here, and every unit scale applied to this element since it
  // was read, which its own actions took when it was applied.
  double cacheScale = scaling ? scale : 1.0;
  if (const OdDgExtendedGraphicsElement* extended = dynamic_cast<const OdDgExtendedGraphicsElement*>(&owner))
    cacheScale *= extended->getAccumulatedScale();
  OdDgConvertDgnCacheToDgElementsTool tool;
  tool.setCacheScale(cacheScale);
  tool.setSourceElement(OdDgElementPtr(element), version, actions, modelId);
  OdDgElementPtr cell = tool.createCell();
  if (!modelId.isNull())
    bindToModel(*cell, modelId);
  if (!cell.isNull())
    giveRanges(*cell);
  return cell;
}
} // namespace

std::vector<OdDgGeometryCacheActionPtr> odDgReadGeometryCacheActions(const OdDgElement& element, OdUInt16& version)
{
  std::vector<OdDgGeometryCacheActionPtr> actions;
  for (const OdDgXAttributeEntry& entry : element.getXAttributes(OdDgGeometryCacheXAttribute::kHandlerId))
  {
    const OdDgXAttributePtr x = OdDgXAttribute::createForHandler(OdDgGeometryCacheXAttribute::kHandlerId);
    OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(x.get());
    if (cache.isNull())
      throw OdError_NotThatKindOfClass(x.isNull() ? nullptr : x->isA(), OdDgGeometryCacheXAttribute::desc());
    cache->setXAttributeId(entry.xAttributeId);
    OdBinaryData raw;
    raw.resize(static_cast<unsigned>(entry.data.size()));
    if (!entry.data.empty())
      std::copy(entry.data.begin(), entry.data.end(), raw.asArrayPtr());
    // Damaged data keeps the actions before the damage; the element then
    // shows less than it was recorded with, which its reader is told.
    bool broken = false;
    try
    {
      cache->readRawData(raw, element.database());
    }
    catch (const OdError& e)
    {
      if (e.code() != eEndOfFile && e.code() != eInvalidIndex && e.code() != eInvalidInput)
        throw;
      broken = true;
    }
    version = cache->getHeaderWord();
    for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
      actions.push_back(cache->getAction(i));
    if (broken)
      if (OdDgDatabase* db = element.database())
        db->warning(OdString().format(L"The geometry cache of element %llX breaks off after action %u: what follows is lost",
                                      static_cast<unsigned long long>(element.elementId().getHandle()),
                                      static_cast<unsigned>(cache->getActionCount())));
  }
  return actions;
}

OdDgGeometryCacheActionPtr odDgScaledCacheActionCopy(const OdDgGeometryCacheAction& action, double factor)
{
  OdDgGeometryCacheActionPtr copy = createGeometryCacheAction(static_cast<OdUInt16>(action.getType()));
  copy->setData(action.getData());
  copy->scaleBy(factor);
  return copy;
}

// The element base holds the actions as objects; it hands them out typed
// here, with the class that types them.
std::vector<OdDgGeometryCacheActionPtr> OdDgElement::getGeometryCacheActions()
{
  std::vector<OdDgGeometryCacheActionPtr> out;
  const std::vector<OdRxObjectPtr>& held = heldGeometryCacheActions();
  out.reserve(held.size());
  for (const OdRxObjectPtr& a : held)
    out.push_back(OdDgGeometryCacheAction::cast(a.get()));
  return out;
}

void odDgRegisterGeometryCacheElementHooks()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.readGeometryCacheActions = &readActions;
  hooks.geometryCacheActionsModified = &anyModified;
  hooks.writeGeometryCacheActions = &writeActions;
  hooks.setGeometryCacheActionsUnmodified = &setUnmodified;
  hooks.buildGeometryCacheCell = &buildCell;
}

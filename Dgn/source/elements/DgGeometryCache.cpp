// The elements an element's geometry cache stands for, built on first use
// and kept until its X-attributes change.
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgGeometryCacheConvert.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "elements/DgPoolLock.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"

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
} // namespace

bool OdDgElement::hasGeometryCache() const
{
  return m_header.isGraphic() && hasXAttribute(OdDgGeometryCacheXAttribute::kHandlerId);
}

bool OdDgElement::isGeometryCachePending() const
{
  if (m_caches && m_caches->geometryCacheBuilt)
    return false;
  // Actions held but not yet written count as much as stored ones.
  return hasGeometryCache() || (m_caches && m_caches->geometryCacheActionsHeld && !m_caches->geometryCacheActions.empty());
}

OdDgElementPtr OdDgElement::getGeometryCacheCell() const
{
  return m_caches ? OdDgElementPtr(OdDgElement::cast(m_caches->geometryCache.get())) : OdDgElementPtr();
}

void OdDgElement::buildGeometryCacheElements(OdDgElement* element)
{
  if (!element || !isGeometryCachePending())
    return;
  OdDgElementPoolLock lock(m_id, database());
  // Another thread may have built it while this one waited.
  if (!isGeometryCachePending())
    return;

  OdDgDatabase* db = database();
  OdDgElementId modelId = getRootModelId();
  if (modelId.isNull() && db)
    modelId = db->getActiveModelId();
  double scale = m_unitsFactor;
  OdDgElementPtr modelElement = modelId.openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(modelElement.get()))
    scale = model->convertUORsToWorkingUnits(1.0);
  const bool scaling = std::fabs(scale) > 1e-10 && std::fabs(scale - 1.0) > 1e-10;

  // The held actions stay in the element's units: the conversion scales
  // copies of them.
  std::vector<OdDgGeometryCacheActionPtr> actions = getGeometryCacheActions();
  const OdUInt16 version = caches().geometryCacheVersion;
  if (scaling)
    for (OdDgGeometryCacheActionPtr& action : actions)
      action = odDgScaledCacheActionCopy(*action, scale);

  OdDgConvertDgnCacheToDgElementsTool tool;
  tool.setCacheScale(scaling ? scale : 1.0);
  tool.setSourceElement(OdDgElementPtr(element), version, actions, modelId);
  OdDgElementPtr cell = tool.createCell();
  if (!modelId.isNull())
    bindToModel(*cell, modelId);
  Caches& c = caches();
  c.geometryCache = cell;
  c.geometryCacheBuilt = true;
}

std::vector<OdDgGeometryCacheActionPtr> odDgReadGeometryCacheActions(const OdDgElement& element, OdUInt16& version)
{
  std::vector<OdDgGeometryCacheActionPtr> actions;
  for (const OdSmartPtr<OdDgXAttribute>& x : element.getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId))
  {
    OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(x.get());
    if (cache.isNull())
      throw OdError_NotThatKindOfClass(x.isNull() ? nullptr : x->isA(), OdDgGeometryCacheXAttribute::desc());
    version = cache->getHeaderWord();
    for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
      actions.push_back(cache->getAction(i));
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

std::vector<OdDgGeometryCacheActionPtr> OdDgElement::getGeometryCacheActions()
{
  Caches& c = caches();
  if (!c.geometryCacheActionsHeld)
  {
    // Without a cache X-attribute the version stays what it was.
    OdUInt16 version = c.geometryCacheVersion;
    std::vector<OdRxObjectPtr> held;
    for (const OdDgGeometryCacheActionPtr& action : odDgReadGeometryCacheActions(*this, version))
    {
      action->setElementId(m_id);
      held.push_back(OdRxObjectPtr(action.get()));
    }
    c.geometryCacheActions.swap(held);
    c.geometryCacheVersion = version;
    c.geometryCacheActionsHeld = true;
  }
  std::vector<OdDgGeometryCacheActionPtr> out;
  out.reserve(c.geometryCacheActions.size());
  for (const OdRxObjectPtr& a : c.geometryCacheActions)
    out.push_back(OdDgGeometryCacheAction::cast(a.get()));
  return out;
}

void OdDgElement::setGeometryCacheStale()
{
  if (!m_caches)
    return;
  m_caches->geometryCache.release();
  m_caches->geometryCacheBuilt = false;
}

bool OdDgElement::saveGeometryCacheActions()
{
  if (!areGeometryCacheActionsHeld())
    return false;
  bool changed = false;
  for (const OdDgGeometryCacheActionPtr& a : getGeometryCacheActions())
    changed = changed || a->isModified();
  if (!changed)
    return false;
  writeGeometryCacheActions();
  return true;
}

std::vector<OdRxObjectPtr>& OdDgElement::heldGeometryCacheActions()
{
  getGeometryCacheActions();
  return caches().geometryCacheActions;
}

OdUInt16 OdDgElement::geometryCacheVersion()
{
  getGeometryCacheActions();
  return caches().geometryCacheVersion;
}

void OdDgElement::setGeometryCacheVersion(OdUInt16 version)
{
  // Read first, so that a later first read does not overwrite it.
  getGeometryCacheActions();
  caches().geometryCacheVersion = version;
}

void OdDgElement::startGeometryCacheActions(OdUInt16 version)
{
  Caches& c = caches();
  c.geometryCacheActions.clear();
  c.geometryCacheVersion = version;
  c.geometryCacheActionsHeld = true;
}

void OdDgElement::writeGeometryCacheActions()
{
  const std::vector<OdDgGeometryCacheActionPtr> actions = getGeometryCacheActions();
  std::vector<OdUInt8> raw;
  if (!actions.empty())
  {
    OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
    cache->setHeaderWord(m_caches->geometryCacheVersion);
    for (const OdDgGeometryCacheActionPtr& a : actions)
      cache->addAction(a);
    cache->writeData(raw);
  }
  // Replacing the X-attributes drops what was built from them; the actions
  // stay the element's.
  std::vector<OdRxObjectPtr> held = m_caches->geometryCacheActions;
  const OdUInt16 version = m_caches->geometryCacheVersion;
  removeXAttributes(OdDgGeometryCacheXAttribute::kHandlerId);
  if (!actions.empty())
    addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, raw);
  Caches& c = caches();
  c.geometryCacheActions.swap(held);
  c.geometryCacheVersion = version;
  c.geometryCacheActionsHeld = true;
  for (const OdDgGeometryCacheActionPtr& a : actions)
    a->setModified(false);
}

// The elements an element's geometry cache stands for, built on first use
// and kept until its X-attributes change. The element keeps the cache's
// actions and the cell built from them; reading, writing and drawing the
// actions is the geometry cache X-attribute's (extensions/, through the
// element hooks).
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "elements/DgPoolLock.h"
#include "OdError.h"

bool OdDgElement::hasGeometryCache() const
{
  return m_header.isGraphic() && hasXAttribute(kOdDgGeometryCacheHandlerId);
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
  const auto build = odDgElementHooks().buildGeometryCacheCell;
  if (!build)
    return;
  OdDgElementPoolLock lock(m_id, database());
  // Another thread may have built it while this one waited.
  if (!isGeometryCachePending())
    return;

  // The held actions stay in the element's units: the cell is built from
  // scaled copies of them.
  const std::vector<OdRxObjectPtr> actions = heldGeometryCacheActions();
  const OdUInt16 version = caches().geometryCacheVersion;
  OdDgElementPtr cell = build(*this, element, version, actions);
  Caches& c = caches();
  c.geometryCache = cell;
  c.geometryCacheBuilt = true;
}

void OdDgElement::setGeometryCacheOutdated(bool outdated)
{
  if (!m_caches)
    return;
  if (!outdated)
  {
    // Only a cell there is can be current; without one it is still due.
    m_caches->geometryCacheBuilt = !m_caches->geometryCache.isNull();
    return;
  }
  m_caches->geometryCache.release();
  m_caches->geometryCacheBuilt = false;
}

bool OdDgElement::drawGeometryCache(OdDgElement* element, OdGiWorldDraw* wd)
{
  buildGeometryCacheElements(element);
  const OdDgElementPtr cell = getGeometryCacheCell();
  if (cell.isNull() || !wd)
    return false;
  wd->geometry().draw(cell.get());
  return true;
}

void OdDgElement::setGeometryCacheCell(const OdDgElementPtr& cell)
{
  if (cell.isNull())
  {
    setGeometryCacheOutdated(true);
    return;
  }
  Caches& c = caches();
  c.geometryCache = cell;
  c.geometryCacheBuilt = true;
}

bool OdDgElement::saveGeometryCacheActions()
{
  if (!areGeometryCacheActionsHeld())
    return false;
  const auto modified = odDgElementHooks().geometryCacheActionsModified;
  if (!modified || !modified(heldGeometryCacheActions()))
    return false;
  writeGeometryCacheActions();
  return true;
}

std::vector<OdRxObjectPtr>& OdDgElement::heldGeometryCacheActions()
{
  Caches& c = caches();
  if (!c.geometryCacheActionsHeld)
  {
    // Without a cache X-attribute the version stays what it was.
    OdUInt16 version = c.geometryCacheVersion;
    std::vector<OdRxObjectPtr> held;
    if (const auto read = odDgElementHooks().readGeometryCacheActions)
      held = read(*this, version);
    c.geometryCacheActions.swap(held);
    c.geometryCacheVersion = version;
    c.geometryCacheActionsHeld = true;
  }
  return c.geometryCacheActions;
}

OdUInt16 OdDgElement::geometryCacheVersion()
{
  heldGeometryCacheActions();
  return caches().geometryCacheVersion;
}

void OdDgElement::setGeometryCacheVersion(OdUInt16 version)
{
  // Read first, so that a later first read does not overwrite it.
  heldGeometryCacheActions();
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
  const OdDgElementHooks& hooks = odDgElementHooks();
  // Without the kind that writes them the stored cache stays as it is.
  if (!hooks.writeGeometryCacheActions)
    return;
  std::vector<OdRxObjectPtr> held = heldGeometryCacheActions();
  const OdUInt16 version = m_caches->geometryCacheVersion;
  std::vector<OdUInt8> raw;
  if (!held.empty())
    raw = hooks.writeGeometryCacheActions(version, held);
  // Replacing the X-attributes drops what was built from them; the actions
  // stay the element's.
  removeXAttributes(kOdDgGeometryCacheHandlerId);
  if (!held.empty())
    addXAttribute(kOdDgGeometryCacheHandlerId, 0, raw);
  Caches& c = caches();
  c.geometryCacheActions.swap(held);
  c.geometryCacheVersion = version;
  c.geometryCacheActionsHeld = true;
  if (hooks.setGeometryCacheActionsUnmodified)
    hooks.setGeometryCacheActionsUnmodified(c.geometryCacheActions);
}

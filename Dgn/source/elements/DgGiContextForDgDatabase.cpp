// The drawing context's own state: its hold on the database, the view, the
// line-weight configuration, the queries the kit asks of it, and the weight
// conversions. What depends on views, levels and models is asked of the
// kinds through the element hooks.
#include "elements/DgGiContextForDgDatabase.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"
#include "OdError.h"

RX_CONS_DEFINE_MEMBERS(OdGiContextForDgDatabase, OdGiDefaultContext, OdGiContextForDgDatabase)

namespace
{
constexpr OdInt32 kWeightByLevel = -1;
constexpr OdInt32 kWeightByCell = -2;
} // namespace

OdGiContextForDgDatabase::DatabaseHolder::~DatabaseHolder()
{
  // Leaving always leaves the reactors it joined, whatever was handed over
  // since, or the database would call a holder that is gone.
  if (m_attachedTo)
    m_attachedTo->removeReactor(this);
}

void OdGiContextForDgDatabase::DatabaseHolder::setDatabase(OdDgDatabase* database, bool attach)
{
  if (attach && m_attachedTo)
  {
    m_attachedTo->removeReactor(this);
    m_attachedTo = nullptr;
  }
  m_database = database;
  if (attach && m_database)
  {
    m_database->addReactor(this);
    m_attachedTo = m_database;
  }
}

void OdGiContextForDgDatabase::DatabaseHolder::goodbye(const OdDgDatabase* database)
{
  // The database leaves its reactors as it goes.
  if (database == m_attachedTo)
    m_attachedTo = nullptr;
  if (database == m_database)
    m_database = nullptr;
}

OdGiContextForDgDatabase::~OdGiContextForDgDatabase()
{
  // A context never leaves reactors behind that point back at it.
  try
  {
    detachLineStyleScaleReactors(true);
  }
  catch (const OdError&)
  {
    // A view or model that no longer opens has no reactors of ours left.
  }
  m_lineStyleScaleReactor = nullptr;
}

OdGiDrawablePtr OdGiContextForDgDatabase::openDrawable(const OdDgElementId& id) const
{
  if (id.isNull() || id.isErased())
    return OdGiDrawablePtr();
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return OdGiDrawablePtr();
  OdGiDrawable* drawable = dynamic_cast<OdGiDrawable*>(element.get());
  if (!drawable)
    throw OdError(eNotThatKindOfClass);
  return OdGiDrawablePtr(drawable);
}

void OdGiContextForDgDatabase::getDefaultTextStyle(OdGiTextStyle& style) const
{
  style = OdGiTextStyle();
  style.set(OdString(L"CHAR_FAST_FONT"), OdString(), 1.0, 1.0, 0.0, 0.0, false, false, false, false, false);
}

OdUInt32 OdGiContextForDgDatabase::lineWeightConfiguration(int entry) const
{
  switch (entry)
  {
  case 0:
    return m_pointLineWeight;
  case 1:
    return m_lineCapStyle;
  case 2:
    return m_lineJoinStyle;
  default:
    return 0;
  }
}

void OdGiContextForDgDatabase::setLineWeightConfiguration(int entry, OdUInt32 value)
{
  // The kit numbers caps 0 to 4 and joins 0 to 3 and 5.
  switch (entry)
  {
  case 0:
    m_pointLineWeight = value != 0 ? 1 : 0;
    break;
  case 1:
    if (value <= 4)
      m_lineCapStyle = value;
    break;
  case 2:
    if (value < 4 || value == 5)
      m_lineJoinStyle = value;
    break;
  default:
    break;
  }
}

OdDgElementId OdGiContextForDgDatabase::getMaterialIdByName(const OdString& name, OdRxObject* database) const
{
  OdDgDatabase* db = database ? dynamic_cast<OdDgDatabase*>(database) : getDatabase();
  if (!db)
    return OdDgElementId();
  OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable(kDgOpenForRead);
  if (table.isNull())
    return OdDgElementId();
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgMaterialTableRecord* material = dynamic_cast<const OdDgMaterialTableRecord*>(e.get());
    if (material && material->getName().iCompare(name) == 0)
      return id;
  }
  return OdDgElementId();
}

void OdGiContextForDgDatabase::setView(const OdDgElementId& viewId)
{
  if (m_reactorsAttached)
    detachLineStyleScaleReactors(false);
  m_viewId = viewId;
  updateLineStyleUnits();
}

void OdGiContextForDgDatabase::updateLineStyleUnits()
{
  m_uorsPerMaster = 1.0;
  OdDgDatabase* db = getDatabase();
  const auto unitsOf = odDgElementHooks().lineStyleUnitsPerMaster;
  if (!db || !unitsOf)
    return;
  const double uors = unitsOf(db);
  if (std::isfinite(uors) && uors > 1e-10 && uors < 1e300)
    m_uorsPerMaster = uors;
}

void OdGiContextForDgDatabase::setView(const OdDgElement* view)
{
  setView(view ? view->elementId() : OdDgElementId());
}

void OdGiContextForDgDatabase::attachLineStyleScaleReactors()
{
  if (m_reactorsAttached || m_viewId.isNull())
    return;
  if (const auto attach = odDgElementHooks().attachLineStyleScaleReactors)
    attach(*this);
  m_reactorsAttached = true;
}

void OdGiContextForDgDatabase::detachLineStyleScaleReactors(bool destroying)
{
  if (m_reactorsAttached && !m_viewId.isNull())
    if (const auto detach = odDgElementHooks().detachLineStyleScaleReactors)
      detach(*this, destroying);
  m_lineStyleScaleReactor = nullptr;
  m_reactorsAttached = false;
}

OdInt32 odDgLineWeightFromWeight(OdInt32 weight)
{
  if (weight == kWeightByLevel || weight == kWeightByCell || weight < 0 || weight > 31)
    return weight;
  switch (weight)
  {
  case 0:
    return 0;
  case 1:
    return 35;
  case 2:
    return 48;
  default:
    return 14 * (weight + 1);
  }
}

OdInt32 odDgWeightFromLineWeight(OdUInt32 lineWeight)
{
  if (lineWeight == 0)
    return 0;
  return static_cast<OdInt32>(std::floor(static_cast<double>(lineWeight) / 14.1 + 0.5)) - 1;
}

OdInt32 OdGiContextForDgDatabase::weightTableLineWeight(OdInt32 weight) const
{
  return keepsDrawingLineWeights() ? odDgLineWeightFromWeight(weight) : weight;
}

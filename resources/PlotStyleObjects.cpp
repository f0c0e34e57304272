// Plot styles, plot style tables and the services module that makes them.
#include <atomic>

#include "OdError.h"
#include "OdPsPlotStylesImpl.h"
#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdPsPlotStyle, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdPsPlotStyleTable, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdPsPlotStyleServices, OdRxModule, nullptr)

namespace
{
// The order matters: an entry's index is the position that customLineweight() takes, so
// customLineweight(8) on a new table gives 0.25.
const double kStandardLineweights[27] = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                         0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                         0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

// The services object whose initApp() ran last and has not been undone by its own uninitApp();
// null when there is none.
std::atomic<OdPsPlotStyleServices*> g_currentServices{nullptr};

// The position of the first entry holding pStyle, or -1.
int positionOf(const OdPsPlotStyleArray& list, const OdPsPlotStyle* pStyle)
{
  // Compares identity, not names: two styles with the same localized name are different entries
  // here.
  for (unsigned int i = 0; i < list.size(); ++i)
    if (list[i].get() == pStyle)
      return int(i);
  return -1;
}
} // namespace

OdPsPlotStylePtr OdPsPlotStyleImpl::createObject()
{
  return OdRxObjectImpl<OdPsPlotStyleImpl, OdPsPlotStyle>::createObject();
}

OdPsPlotStyleTableImpl::OdPsPlotStyleTableImpl()
{
  m_lineweights.reserve(27);
  // A new table starts with the full standard list. The file reader only overwrites positions that
  // exist, so lineweights a file doesn't mention keep these values.
  for (double w : kStandardLineweights)
    m_lineweights.push_back(w);
  m_added.reserve(256);
}

OdPsPlotStyleTablePtr OdPsPlotStyleTableImpl::createObject(OdPsPlotStyleServices* pServices)
{
  OdSmartPtr<OdPsPlotStyleTable> table = OdRxObjectImpl<OdPsPlotStyleTableImpl, OdPsPlotStyleTable>::createObject();
  static_cast<OdPsPlotStyleTableImpl*>(table.get())->m_services = pServices;
  return table;
}

double OdPsPlotStyleTableImpl::customLineweight(unsigned int position) const
{
  if (position >= m_lineweights.size())
    throw OdError_InvalidIndex();
  return m_lineweights[position];
}

void OdPsPlotStyleTableImpl::setCustomLineweight(unsigned int position, double value)
{
  // One condition, one error: every position outside the list is an
  // invalid index, whether at its end or beyond it.
  if (position >= m_lineweights.size())
    throw OdError_InvalidIndex();
  m_lineweights[position] = value;
}

// Finds a style by its localized name, the key addPlotStyle() files it under. A miss gives a null
// pointer instead of an error, which orderPlotStyles() relies on.
OdPsPlotStylePtr OdPsPlotStyleTableImpl::lookupPlotStyle(const OdString& name) const
{
  auto it = m_nameIndex.find(name);
  return it == m_nameIndex.end() ? OdPsPlotStylePtr() : it->second;
}

// Positions count in the presented order, which orderPlotStyles() can make differ from the order
// of addition.
OdPsPlotStylePtr OdPsPlotStyleTableImpl::plotStyle(unsigned int position) const
{
  if (position >= m_presented.size())
    throw OdError_InvalidIndex();
  return m_presented[position];
}

// Enters the style in three places: the name index, the addition order and the presented order.
// The first style with a given localized name keeps the index entry; a later one with the same
// name still joins both lists.
void OdPsPlotStyleTableImpl::addPlotStyle(OdPsPlotStyle* pStyle)
{
  if (!pStyle)
    throw OdError(eInvalidInput);
  OdPsPlotStylePtr style(pStyle);
  const OdString key = pStyle->localizedName();
  if (!m_nameIndex.count(key))
    m_nameIndex[key] = style;
  m_added.push_back(style);
  m_presented.push_back(style);
}

OdPsPlotStylePtr OdPsPlotStyleTableImpl::createPlotStyle(const OdString& name)
{
  OdString styleName = name;
  // An unnamed style is numbered by the current count: in a table of three it becomes "Style 3".
  if (styleName.isEmpty())
    styleName.format(L"Style %d", int(plotStyleCount()));
  OdPsPlotStylePtr style = OdPsPlotStyleImpl::createObject();
  style->setName(styleName);
  // The localized name must be set before addPlotStyle(), which reads it as the index key.
  style->setLocalizedName(styleName);
  addPlotStyle(style.get());
  return style;
}

// Removes the style indexed under the given style's localized name, which need not be the same
// object; the caller's reference is changed to the one removed. Returns a neighbour in the
// presented order, or null when there is none.
OdPsPlotStylePtr OdPsPlotStyleTableImpl::removePlotStyle(OdPsPlotStylePtr& style)
{
  if (style.isNull())
    throw OdError(eInvalidInput);
  auto it = m_nameIndex.find(style->localizedName());
  if (it == m_nameIndex.end())
    throw OdError(eInvalidInput);
  style = it->second;
  m_nameIndex.erase(it);

  const int added = positionOf(m_added, style.get());
  if (added >= 0)
    m_added.removeAt(unsigned(added));
  int p = positionOf(m_presented, style.get());
  if (p >= 0)
    m_presented.removeAt(unsigned(p));
  else
    p = added >= 0 ? added : 0;

  if (m_presented.isEmpty())
    return OdPsPlotStylePtr();
  // The neighbour is the style before the removed one: removing position 3 answers position 2.
  // Removing position 0 answers the style that has just moved into 0.
  const unsigned int at = p > 0 ? unsigned(p - 1) : 0u;
  // The style is gone by now; a neighbour position past the presented list
  // (the style was only in the addition order) answers no style rather than
  // an error after the change.
  if (at >= m_presented.size())
    return OdPsPlotStylePtr();
  return m_presented[at];
}

// Sets the presented order from localized names, all or nothing. With A, B, C added, the names C,
// A present just those two, while C, X fall back to A, B, C because X is unknown. The addition
// order and the name index stay unchanged.
void OdPsPlotStyleTableImpl::orderPlotStyles(const OdPsNameArray& names)
{
  if (names.isEmpty())
  {
    m_presented = m_added;
    return;
  }
  OdPsPlotStyleArray ordered;
  ordered.reserve(names.size());
  for (unsigned int i = 0; i < names.size(); ++i)
  {
    OdPsPlotStylePtr style = lookupPlotStyle(names[i]);
    if (style.isNull())
    {
      m_presented = m_added;
      return;
    }
    ordered.push_back(style);
  }
  m_presented = ordered;
}

OdPsPlotStyleTablePtr OdPsPlotStyleTableImpl::clone() const
{
  OdPsPlotStyleTablePtr copy = createObject(m_services.get());
  OdPsPlotStyleTableImpl* impl = static_cast<OdPsPlotStyleTableImpl*>(copy.get());
  impl->m_description = m_description;
  impl->m_scaleFactor = m_scaleFactor;
  impl->m_applyFactor = m_applyFactor;
  impl->m_displayUnits = m_displayUnits;
  impl->m_aciTable = m_aciTable;
  impl->m_lineweights = m_lineweights;
  impl->m_nameIndex = m_nameIndex;
  impl->m_presented = m_presented;
  return copy;
}

// Reads the source through the public table interface, so it need not be this implementation
// class.
void OdPsPlotStyleTableImpl::copyFrom(const OdRxObject* pSource)
{
  OdSmartPtr<OdPsPlotStyleTable> source = OdPsPlotStyleTable::cast(pSource);
  if (source.isNull())
    throw OdError_NotThatKindOfClass(pSource ? pSource->isA() : nullptr, OdPsPlotStyleTable::desc());
  // Read everything first: copying from itself must not see half a copy.
  const OdString description = source->description();
  const double scale = source->scaleFactor();
  const bool apply = source->applyFactor(), units = source->customLineweightDisplayUnits();
  const bool aci = source->aciTableAvailable();
  OdPsLineweightArray lineweights;
  for (unsigned int i = 0; i < source->customLineweightCount(); ++i)
    lineweights.push_back(source->customLineweight(i));
  const OdPsPlotStyleNameIndex index = source->nameIndex();
  const OdPsPlotStyleArray styles = source->plotStyles();
  setDescription(description);
  setScaleFactor(scale);
  setApplyFactor(apply);
  setCustomLineweightDisplayUnits(units);
  setAciTableAvailable(aci);
  setCustomLineweights(lineweights);
  setNameIndex(index);
  setPlotStyles(styles);
}

void OdPsPlotStyleServicesImpl::initApp()
{
  g_currentServices = this;
}

void OdPsPlotStyleServicesImpl::uninitApp()
{
  OdPsPlotStyleServices* self = this;
  // Clears the pointer only if it still names this object: if another services object was
  // initialised later, that one stays current. The local is needed because a failed exchange
  // overwrites it with the value found.
  g_currentServices.compare_exchange_strong(self, nullptr);
}

OdPsPlotStyleTablePtr OdPsPlotStyleServicesImpl::newPlotStyleTable()
{
  return OdPsPlotStyleTableImpl::createObject(this);
}

OdPsPlotStyleTablePtr OdPsPlotStyleServicesImpl::readPlotStyleTable(OdStreamBuf* pStream)
{
  return odPsReadPlotStyleTable(*this, pStream);
}

// Null arguments throw here, whereas reading from a null stream returns a null table.
void OdPsPlotStyleServicesImpl::writePlotStyleTable(OdStreamBuf* pStream, const OdPsPlotStyleTable* pTable)
{
  if (!pStream || !pTable)
    throw OdError(eInvalidInput);
  odPsWritePlotStyleTable(pStream, *pTable);
}

OdRxModule* odPsCreatePlotStyleServicesModule(const OdString& moduleName)
{
  return OdRxStaticModule<OdPsPlotStyleServicesImpl, OdPsPlotStyleServicesImpl>::createModule(moduleName);
}

// Null before any initApp(), so callers must test the result.
OdPsPlotStyleServices* odPsCurrentPlotStyleServices()
{
  return g_currentServices;
}

// The cells a dimension draws with (terminator cells, cell symbols, the
// proxy cell) as its element-id dependency linkages name them, so that a
// copy or a compaction that follows dependencies keeps them, and so that a
// proxy cell read from a file can be found again.
#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "linkages/DgDependencyKinds.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kCellAppId = 10003;
constexpr OdUInt16 kFirstRole = 1;
constexpr OdUInt16 kLastTerminatorRole = 4;
constexpr OdUInt16 kPrefixRole = 5;
constexpr OdUInt16 kSuffixRole = 6;
constexpr OdUInt16 kProxyCellRole = 7;
constexpr OdUInt16 kExtraTerminatorRole = 8;
constexpr OdUInt16 kLastRole = kExtraTerminatorRole;
// A terminator style of 2 or more is a cell (2 cell, 3 scaled cell).
constexpr OdUInt32 kFirstCellStyle = 2;
// How a copy treats the proxy cell's dependency: the check word leaves a
// dependency with this setting out of its sum.
constexpr OdUInt32 kProxyCellCloneMode = 3;

typedef OdSmartPtr<OdDgDepLinkageElementIdImpl> ElementIdsPtr;

// The element-id dependency of a stored linkage when it names cells.
ElementIdsPtr cellDependency(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  ElementIdsPtr ids = OdDgDepLinkageElementIdImpl::cast(l.get());
  if (ids.isNull() || ids->getAppId() != kCellAppId)
    return ElementIdsPtr();
  return ids;
}

int optionCodeOfRole(OdUInt16 role)
{
  if (role <= kLastTerminatorRole || role == kExtraTerminatorRole)
    return OdDgDimOption::kTerminators;
  if (role == kPrefixRole)
    return OdDgDimOption::kPrefixSymbol;
  if (role == kSuffixRole)
    return OdDgDimOption::kSuffixSymbol;
  return OdDgDimOption::kProxyCell;
}

// Where the first dependency of a role lies among the element's linkages
// of id 0x56D0; npos without one.
std::size_t firstOfRole(const OdDgElement& e, OdUInt16 role, ElementIdsPtr& found)
{
  const std::vector<const OdDgLinkageBytes*> all = e.linkages().linkages(kDependencyLinkage);
  for (std::size_t n = 0; n < all.size(); ++n)
  {
    if (!all[n])
      continue;
    ElementIdsPtr ids = cellDependency(*all[n]);
    if (!ids.isNull() && ids->getAppValue() == role)
    {
      found = ids;
      return n;
    }
  }
  return std::string::npos;
}

// Gives an option a value without its change report: the dependency says
// what the option holds already.
template <class F>
void quietly(OdDgDimOption& option, bool asChange, F&& change)
{
  const bool suspended = option.isUpdateSuspended();
  option.setUpdateSuspended(!asChange);
  change();
  option.setUpdateSuspended(suspended);
}
} // namespace

OdDgDimOption* OdDgDimension::optionForCells(int code, bool create)
{
  auto it = m_options.find(code);
  if (it != m_options.end() && it->second.get())
    return it->second.get();
  if (!create)
    return nullptr;
  OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(code);
  if (option.isNull())
    throw OdError(eNotInitializedYet);
  m_record->setOption(option.get());
  m_options[code] = option;
  option->setOwner(&m_optionOwner);
  return option.get();
}

void OdDgDimension::loadCellDependencies(bool asChange)
{
  m_proxyCellHandle = 0;
  m_extraTerminatorCellHandle = 0;
  bool seen[kLastRole + 1] = {};
  for (const OdDgLinkageBytes* raw : linkages().linkages(kDependencyLinkage))
  {
    ElementIdsPtr ids = raw ? cellDependency(*raw) : ElementIdsPtr();
    if (ids.isNull() || ids->getCount() == 0)
      continue;
    const OdUInt16 role = ids->getAppValue();
    if (role < kFirstRole || role > kLastRole || seen[role])
      continue;
    seen[role] = true;
    const OdUInt64 handle = ids->getItemAt(0);
    OdDgDimOption* option = optionForCells(optionCodeOfRole(role), true);
    if (role <= kLastTerminatorRole)
    {
      OdDgDimOptionTerminators* t = OdDgDimOptionTerminators::cast(option).get();
      if (t && t->getCellHandle(role - 1) != handle)
        quietly(*t, asChange, [&] { t->setCellHandle(role - 1, handle); });
    }
    else if (role == kPrefixRole || role == kSuffixRole)
    {
      OdDgDimOptionPrefixSuffixSymbol* s = OdDgDimOptionPrefixSuffixSymbol::cast(option).get();
      if (s && (s->getSymbolKind() != OdDgDimOptionPrefixSuffixSymbol::kCell || s->getCellHandle() != handle))
        quietly(*s, asChange, [&] { s->setCellHandle(handle); });
    }
    else if (role == kExtraTerminatorRole)
    {
      // The fifth terminator keeps its cell by id, which needs the
      // database; until then the handle is kept as read.
      m_extraTerminatorCellHandle = handle;
      OdDgDimOptionTerminators* t = OdDgDimOptionTerminators::cast(option).get();
      const OdDgElementId id = database() ? database()->getElementId(handle) : OdDgElementId();
      if (t && (database() || asChange) && t->getExtraTerminatorCell() != id)
        quietly(*t, asChange, [&] { t->setExtraTerminatorCell(id); });
    }
    else
    {
      m_proxyCellHandle = handle;
      // An id of another database (a copy's source) gives way too.
      OdDgDimOptionProxyCell* p = OdDgDimOptionProxyCell::cast(option).get();
      if (p && (database() || asChange))
        p->setProxyCellId(database() ? database()->getElementId(handle) : OdDgElementId());
    }
  }
  loadSymbolCellScales(asChange);
}

void OdDgDimension::loadSymbolCellScales(bool asChange)
{
  // A save puts the cell symbol's scale into the overall linkage; a read
  // gives it back to the symbols that are cells, so that the next save
  // finds them agreeing.
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> overall = m_record->getOverallLinkage(false);
  if (overall.isNull() || !overall->hasValue1())
    return;
  const double scale = overall->getValue1();
  for (int code : {OdDgDimOption::kPrefixSymbol, OdDgDimOption::kSuffixSymbol})
  {
    OdDgDimOptionPrefixSuffixSymbol* s = OdDgDimOptionPrefixSuffixSymbol::cast(optionForCells(code, false)).get();
    if (s && s->getSymbolKind() == OdDgDimOptionPrefixSuffixSymbol::kCell && s->getCellScale() != scale)
      quietly(*s, asChange, [&] { s->setCellScale(scale); });
  }
}

OdUInt64 OdDgDimension::extraTerminatorCellToName()
{
  const OdDgDimOptionTerminators* t =
      OdDgDimOptionTerminators::cast(optionForCells(OdDgDimOption::kTerminators, false)).get();
  const OdInt32 type = t ? t->getExtraTerminatorType() : 0;
  const OdUInt64 cell =
      t && !t->getExtraTerminatorCell().isNull() ? t->getExtraTerminatorCell().getHandle() : m_extraTerminatorCellHandle;
  if (type >= static_cast<OdInt32>(kFirstCellStyle))
    return cell;
  // No stored place of the fifth terminator's type is known, so a type of
  // 0 may be one that a read could not give back (and an empty terminators
  // option one that a copy did not keep): the cell that came with the
  // element stays named then. A type that is no cell drops it.
  return type == 0 && cell == m_extraTerminatorCellHandle ? cell : 0;
}

void OdDgDimension::writeDependencyLinkages()
{
  for (OdUInt16 role = kFirstRole; role <= kLastRole; ++role)
  {
    OdUInt64 wanted = 0;
    if (role == kExtraTerminatorRole)
      wanted = extraTerminatorCellToName();
    else if (OdDgDimOption* option = optionForCells(optionCodeOfRole(role), false))
    {
      if (role <= kLastTerminatorRole)
      {
        const OdDgDimOptionTerminators* t = OdDgDimOptionTerminators::cast(option).get();
        if (t && t->getTerminatorStyle(role - 1) >= kFirstCellStyle)
          wanted = t->getCellHandle(role - 1);
      }
      else if (role == kPrefixRole || role == kSuffixRole)
      {
        const OdDgDimOptionPrefixSuffixSymbol* s = OdDgDimOptionPrefixSuffixSymbol::cast(option).get();
        if (s && s->getSymbolKind() == OdDgDimOptionPrefixSuffixSymbol::kCell)
          wanted = s->getCellHandle();
      }
      else if (const OdDgDimOptionProxyCell* p = OdDgDimOptionProxyCell::cast(option).get())
      {
        // A proxy cell whose id is not resolved yet keeps the handle read.
        wanted = p->getProxyCellId().isNull() ? m_proxyCellHandle : p->getProxyCellId().getHandle();
      }
    }
    ElementIdsPtr ids;
    const std::size_t at = firstOfRole(*this, role, ids);
    if (wanted)
    {
      if (at != std::string::npos)
      {
        if (ids->getCount() != 0 && ids->getItemAt(0) == wanted)
          continue;
        if (ids->getCount() == 0)
          ids->append(wanted);
        else
          ids->setAt(0, wanted);
        replaceRawLinkage(kDependencyLinkage, at, odDgLinkageStoredForm(*ids));
      }
      else
      {
        ElementIdsPtr fresh = OdDgDepLinkageElementIdImpl::createObject();
        fresh->setAppId(kCellAppId);
        fresh->setAppValue(role);
        if (role == kProxyCellRole)
          fresh->setBits8To9(kProxyCellCloneMode);
        fresh->append(wanted);
        OdDgLinkageBytes data;
        fresh->getData(data);
        addRawLinkage(kDependencyLinkage, data.data(), data.size());
      }
    }
    else if (at != std::string::npos)
    {
      m_linkages.removeAt(kDependencyLinkage, at);
      m_linkagesChanged = true;
      onLinkageChanged(kDependencyLinkage, false);
    }
    else
      continue;
    if (role == kProxyCellRole)
      m_proxyCellHandle = wanted;
    if (role == kExtraTerminatorRole)
      m_extraTerminatorCellHandle = wanted;
    setModified(true);
  }
}

void OdDgDimension::dependencyReferencesTranslated()
{
  try
  {
    loadCellDependencies(true);
  }
  catch (const OdError&)
  {
    // Without the dependency or option classes the cells stay as they were.
  }
}

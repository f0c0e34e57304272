// A multiline's attribute linkages by their place in the element's store,
// and the break lookup of a vertex value.
#include <iterator>

#include "elements/DgAttributeLinkage.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgLinkageKinds.h"
#include "OdError.h"

namespace
{
// The id and the place within that id of the store's index-th linkage;
// false past the count.
bool placeOf(const OdDgLinkageMultimap& store, OdUInt32 index, OdUInt16& id, std::size_t& n)
{
  if (index >= store.size())
    return false;
  auto it = std::next(store.store().begin(), index);
  id = it->first;
  n = 0;
  for (auto before = store.store().lower_bound(id); before != it; ++before)
    ++n;
  return true;
}
} // namespace

void OdDgMultilinePoint::getBreak(OdUInt32 index, OdDgMultilineBreak& out) const
{
  if (index >= breaks.size())
    throw OdError(eInvalidInput);
  out = breaks[index];
}

OdUInt32 OdDgMultiline::getLinkagesCount() const
{
  return static_cast<OdUInt32>(linkages().size());
}

OdDgAttributeLinkagePtr OdDgMultiline::getLinkage(OdUInt32 index) const
{
  OdUInt16 id = 0;
  std::size_t n = 0;
  if (!placeOf(linkages(), index, id, n))
    return OdDgAttributeLinkagePtr();
  const OdDgLinkageBytes& raw = *linkages().linkages(id)[n];
  return OdDgAttributeLinkage::createFromRawData(id, raw.data(), raw.size());
}

bool OdDgMultiline::setLinkage(OdUInt32 index, const OdDgAttributeLinkage* linkage)
{
  assertWriteEnabled();
  OdUInt16 id = 0;
  std::size_t n = 0;
  if (!linkage || !placeOf(linkages(), index, id, n))
    return false;
  if (linkage->getPrimaryId() == id)
    return odDgStoreLinkage(*this, n, *linkage) == eOk;
  // Another id files the linkage elsewhere: the old one goes only when the
  // new one could be stored.
  if (odDgAppendLinkage(*this, *linkage) != eOk)
    return false;
  m_linkages.removeAt(id, n);
  m_linkagesChanged = true;
  onLinkageChanged(id, false);
  return true;
}

bool OdDgMultiline::addLinkage(const OdDgAttributeLinkage* linkage)
{
  assertWriteEnabled();
  return linkage && odDgAppendLinkage(*this, *linkage) == eOk;
}

void OdDgMultiline::removeLinkage(OdUInt32 index)
{
  assertWriteEnabled();
  OdUInt16 id = 0;
  std::size_t n = 0;
  if (!placeOf(linkages(), index, id, n))
    return;
  m_linkages.removeAt(id, n);
  m_linkagesChanged = true;
  onLinkageChanged(id, false);
  setModified(true);
}

// Multiline vertex associations: where they are stored (items of
// indexed association-point dependency linkages), when that store is
// rewritten, and the reactors that let a multiline follow the elements its
// vertices are associated with.
#include <algorithm>
#include <map>

#include "database/DgDatabase.h"
#include "linkages/DgAssocReactorSupport.h"
#include "linkages/DgDependencyKinds.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGsModelNotify.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgWriteModeScope.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgRecomputeMLinePointsPE, OdRxObject)

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kAssociationAppId = 10000;
constexpr OdUInt16 kAssociationAppValue = 1;

typedef OdSmartPtr<OdDgDepLinkageAssocPointIImpl> AssocPointIPtr;

// The typed object of one stored dependency linkage, when it is an
// indexed association-point one that reads.
AssocPointIPtr indexedPoints(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  return OdDgDepLinkageAssocPointIImpl::cast(l.get());
}

// Whether a stored linkage is of the indexed association-point class, read
// or kept as bytes: such linkages are the multiline's to rewrite.
bool isIndexedPointsClass(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  return !l.isNull() && l->isKindOf(OdDgDepLinkageAssocPointI::desc());
}

// An association compared by what it stores: a vertex read afresh holds a
// new object equal to the one set before.
std::vector<OdUInt8> keyOf(const OdDgAssocPointRootPtr& a)
{
  std::vector<OdUInt8> out;
  if (!a.isNull())
    writeAssociation(out, *a);
  return out;
}

OdDgMLineAssocReactor* reactorFor(const OdDgElementId& multiline, const OdDgElement& root)
{
  return findFollowerReactor<OdDgMLineAssocReactor>(root, multiline,
                                                    [](const OdDgMLineAssocReactor& r) { return r.multilineId(); });
}
} // namespace

// ---------------------------------------------------------------------------

void OdDgMultiline::rebuildAssociations(OdDgMultilineData& d) const
{
  for (OdDgMultilinePoint& p : d.points)
    p.association = OdDgAssocPointRootPtr();
  for (const OdDgLinkageBytes* raw : linkages().linkages(kDependencyLinkage))
  {
    AssocPointIPtr l = raw ? indexedPoints(*raw) : AssocPointIPtr();
    if (l.isNull())
      continue;
    // Items past the vertices are ignored; a later item for a vertex
    // replaces an earlier one.
    for (OdUInt32 i = 0; i < l->getCount(); ++i)
    {
      const OdDgDepAssocPointI item = l->getItemAt(i);
      if (item.pointIndex < d.points.size())
        d.points[item.pointIndex].association = item.association;
    }
  }
}

void OdDgMultiline::writeAssociationLinkages(const OdDgMultilineData& d, bool anyChanged)
{
  const std::vector<const OdDgLinkageBytes*> stored = linkages().linkages(kDependencyLinkage);
  std::map<OdUInt32, OdDgAssocPointRootPtr> associated;
  for (std::size_t i = 0; i < d.points.size(); ++i)
    if (!d.points[i].association.isNull())
      associated[static_cast<OdUInt32>(i)] = d.points[i].association;
  bool rewrite = anyChanged;
  if (!rewrite)
  {
    if (stored.empty())
      rewrite = !associated.empty();
    else
    {
      // Only items that name a vertex count: a stale item past the end
      // stays as stored until something else asks for a rewrite.
      std::size_t items = 0;
      for (const OdDgLinkageBytes* raw : stored)
      {
        AssocPointIPtr l = raw ? indexedPoints(*raw) : AssocPointIPtr();
        if (l.isNull())
          continue;
        for (OdUInt32 i = 0; i < l->getCount(); ++i)
          if (l->getItemAt(i).pointIndex < d.points.size())
            ++items;
      }
      rewrite = items != associated.size();
    }
  }
  if (!rewrite)
    return;

  // The new linkage is built first: an association that cannot be stored
  // leaves the linkages as they were.
  OdDgLinkageBytes fresh;
  if (!associated.empty())
  {
    AssocPointIPtr l = OdDgDepLinkageAssocPointIImpl::createObject();
    l->setAppId(kAssociationAppId);
    l->setAppValue(kAssociationAppValue);
    for (const auto& entry : associated)
    {
      OdDgDepAssocPointI item;
      item.association = entry.second;
      item.pointIndex = entry.first;
      l->append(item);
    }
    l->getData(fresh);
  }
  assertWriteEnabled(false, false);
  // The other dependency linkages keep their bytes and their order; only
  // the indexed association points go, from the last back.
  for (std::size_t n = stored.size(); n-- > 0;)
    if (stored[n] && isIndexedPointsClass(*stored[n]))
    {
      m_linkages.removeAt(kDependencyLinkage, n);
      m_linkagesChanged = true;
    }
  onLinkageChanged(kDependencyLinkage, false);
  if (!fresh.empty())
    addRawLinkage(kDependencyLinkage, fresh.data(), fresh.size());
  setModified(true);
}

void OdDgMultiline::followAssociationChanges(const OdDgMultilineData& before, const OdDgMultilineData& after)
{
  const std::size_t n = std::max(before.points.size(), after.points.size());
  std::vector<OdDgAssocPointRootPtr> gone, came;
  bool anyChanged = false;
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdDgAssocPointRootPtr was = i < before.points.size() ? before.points[i].association : OdDgAssocPointRootPtr();
    const OdDgAssocPointRootPtr now = i < after.points.size() ? after.points[i].association : OdDgAssocPointRootPtr();
    if (keyOf(was) == keyOf(now))
      continue;
    // A vertex that went away takes its association with it without a
    // rewrite of its own; a vertex that stays with another one asks for it.
    if (i < after.points.size())
      anyChanged = true;
    if (!was.isNull())
      gone.push_back(was);
    if (!now.isNull())
      came.push_back(now);
  }
  writeAssociationLinkages(after, anyChanged);
  for (const OdDgAssocPointRootPtr& a : gone)
    detachAssociationReactors(*a, after);
  for (const OdDgAssocPointRootPtr& a : came)
    attachAssociationReactors(*a);
}

bool OdDgMultiline::isFreeOfAssociations() const
{
  for (const OdDgMultilinePoint& p : data().points)
    if (!p.association.isNull())
      return false;
  return true;
}

OdUInt32 OdDgMultiline::removeAssociations()
{
  assertWriteEnabled();
  OdUInt32 count = 0;
  const OdResult r = change([&](OdDgMultilineData& d) {
    for (OdDgMultilinePoint& p : d.points)
      p.association = OdDgAssocPointRootPtr();
    count = static_cast<OdUInt32>(d.points.size());
    return true;
  });
  if (r != eOk)
    throw OdError(r);
  return count;
}

OdResult OdDgMultiline::recomputePoints()
{
  if (!isDatabaseResident(*this))
    return eNotInDatabase;
  OdDgRecomputeMLinePointsPEPtr pe = OdDgRecomputeMLinePointsPE::cast(this);
  if (pe.isNull())
    return eNotImplementedYet;
  assertWriteEnabled();
  const OdResult r = pe->recomputePoints(this);
  if (r == eOk)
  {
    setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
    // The vertices moved under the graphics system's cached picture.
    odDgTellGsModelModified(this);
  }
  return r;
}

// ---------------------------------------------------------------------------

void OdDgMultiline::attachAssociationReactors(const OdDgAssocPointRoot& a)
{
  if (!isDatabaseResident(*this))
    return;
  for (const OdDgElementPtr& root : associatedElementsOrNone(a, database()))
    if (root.get() && root.get() != this)
      attachMLineAssocReactor(elementId(), *root);
}

void OdDgMultiline::detachAssociationReactors(const OdDgAssocPointRoot& a, const OdDgMultilineData& d)
{
  if (!isDatabaseResident(*this))
    return;
  OdDgDatabase* db = database();
  std::vector<OdDgElementPtr> roots = associatedElementsOrNone(a, db);
  // A root that another vertex still follows keeps its reactor.
  for (const OdDgMultilinePoint& p : d.points)
  {
    if (p.association.isNull() || p.association.get() == &a)
      continue;
    keepOnlyUnfollowed(roots, associatedElementsOrNone(*p.association, db));
  }
  for (const OdDgElementPtr& root : roots)
    detachMLineAssocReactor(elementId(), *root);
}

void OdDgMultiline::attachAllAssociationReactors()
{
  if (!isDatabaseResident(*this))
    return;
  for (const OdDgMultilinePoint& p : data().points)
    if (!p.association.isNull())
      attachAssociationReactors(*p.association);
}

void OdDgMultiline::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  if (!attach)
    attachAllAssociationReactors();
}

void OdDgMultiline::afterLoad()
{
  OdDgGraphicsElement::afterLoad();
  attachAllAssociationReactors();
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgMLineAssocReactor> OdDgMLineAssocReactor::createObject(const OdDgElementId& multiline)
{
  OdSmartPtr<OdDgMLineAssocReactor> r = OdRxObjectImpl<OdDgMLineAssocReactor>::createObject();
  r->m_multiline = multiline;
  return r;
}

void OdDgMLineAssocReactor::modified(const OdDgElement* element)
{
  if (!changeMovesFollower(element, m_multiline))
    return;
  OdDgDatabase* db = m_multiline.database();
  OdDgElementPtr opened = db ? db->openForWrite(m_multiline) : OdDgElementPtr();
  if (opened.isNull())
    return;
  OdDgMultiline* multiline = dynamic_cast<OdDgMultiline*>(opened.get());
  if (!multiline)
    throw OdError(eNotThatKindOfClass);
  // Opened for write for the recompute only; the mode it had comes back on
  // every way out.
  OdDgWriteModeScope keep(*multiline);
  multiline->recomputePoints();
}

void attachMLineAssocReactor(const OdDgElementId& multiline, OdDgElement& root)
{
  if (reactorFor(multiline, root))
    return;
  OdSmartPtr<OdDgMLineAssocReactor> r = OdDgMLineAssocReactor::createObject(multiline);
  root.addReactor(r.get());
}

void detachMLineAssocReactor(const OdDgElementId& multiline, OdDgElement& root)
{
  if (OdDgMLineAssocReactor* r = reactorFor(multiline, root))
    root.removeReactor(r);
}

#include "elements/DgElement.h"

#include <cmath>

#include "linkages/DgAreaLinkages.h"
#include "cells/DgCellRecord.h"
#include "database/DgDatabase.h"
#include "linkages/DgDependencyKinds.h"
#include "registry/DgExtensionRegistries.h"
#include "linkages/DgLinkageKinds.h"
#include "elements/DgPoolLock.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
constexpr OdUInt16 kRegionLinkage = 0x56D8;
constexpr OdUInt16 kSeedLinkage = 0x56DA;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kDoubleArrayLinkage = 0x56D5;
constexpr OdUInt16 kPatternLinkage = 0x7D28;
constexpr OdUInt16 kRegionAppId = 10002;
constexpr OdInt32 kSecondaryDistanceKind = 12;
constexpr double kTol = 1e-10;
const OdString kRegionName(L"Associative Region");

// The whole linkages of `id`, in store order.
std::vector<OdDgLinkageBytes> wholeLinkages(const OdDgElement& e, OdUInt16 id)
{
  std::vector<OdDgLinkageBytes> out;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(id))
    out.push_back(*raw);
  return out;
}

// Puts `wholes` back as the linkages of `id`, each exactly as given.
void putBack(OdDgElement& e, OdUInt16 id, const std::vector<OdDgLinkageBytes>& wholes)
{
  e.removeLinkages(id);
  for (std::size_t k = 0; k < wholes.size(); ++k)
  {
    const OdDgLinkageBytes& w = wholes[k];
    if (w.size() < 4 || e.addRawLinkage(id, w.data() + 4, w.size() - 4) != eOk)
      continue;
    // The element writes a fresh header; the kept one (its flags) goes back.
    e.replaceRawLinkage(id, e.linkages().count(id) - 1, w);
  }
}

OdDgAttributeLinkagePtr linkageOf(const OdDgLinkageBytes& whole)
{
  return odDgCreateLinkage(whole.data(), whole.size());
}

template <class T> OdSmartPtr<T> expect(const OdDgAttributeLinkagePtr& l, OdRxClass* asked)
{
  OdSmartPtr<T> typed(dynamic_cast<T*>(l.get()));
  if (typed.isNull())
    throw OdError_NotThatKindOfClass(l.isNull() ? nullptr : l->isA(), asked);
  return typed;
}

OdSmartPtr<OdDgDepLinkageElementIdImpl> regionDependency(const OdDgLinkageBytes& whole)
{
  OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::cast(linkageOf(whole).get());
  if (!dep.isNull() && dep->getAppId() != kRegionAppId)
    dep.release();
  return dep;
}
} // namespace

// ---------------------------------------------------------------------------
// The values in the linkages

bool odDgReadAssocRegionFlagWord(const OdDgElement& element, OdUInt32& word)
{
  const std::vector<const OdDgLinkageBytes*> found = element.linkages().linkages(kRegionLinkage);
  if (found.empty() || found.front()->size() < 8)
    return false;
  OdByteReader r(found.front()->data() + 4, found.front()->size() - 4);
  word = r.readU32();
  return true;
}

OdUInt32 odDgMergeAssocRegionFlagWord(OdUInt32 stored, OdUInt32 type, OdUInt32 mode, bool flag)
{
  // Known: bits 0-1 (type less one), 0x4000 (type 0), 0x300 (mode), 0x400
  // (flag). A type this system does not know writes type 1's bits, as the
  // linkage's own writer does.
  OdUInt32 w = stored & ~(0x3u | 0x4000u | 0x300u | 0x400u);
  if (type == 0)
    w |= 0x4000u;
  else if (type <= 4)
    w |= (type - 1) & 3u;
  if (mode == 1)
    w |= 0x200u;
  else if (mode == 2)
    w |= 0x300u;
  if (flag)
    w |= 0x400u;
  return w;
}

OdDgAssocRegionValues odDgReadAssocRegionValues(const OdDgElement& element)
{
  OdDgAssocRegionValues v;
  const std::vector<const OdDgLinkageBytes*> params = element.linkages().linkages(kRegionLinkage);
  if (!params.empty())
  {
    OdSmartPtr<OdDgAssocRegionLinkageImpl> l =
        expect<OdDgAssocRegionLinkageImpl>(linkageOf(*params.front()), OdDgAssocRegionLinkage::desc());
    v.regionType = l->getRegionType();
    v.regionMode = l->getOption();
    v.regionFlag = l->getRegionFlag();
    v.primaryDistance = l->getRegionValue();
  }
  const std::vector<const OdDgLinkageBytes*> seeds = element.linkages().linkages(kSeedLinkage);
  if (!seeds.empty())
  {
    OdSmartPtr<OdDgSeedPointsLinkageImpl> l =
        expect<OdDgSeedPointsLinkageImpl>(linkageOf(*seeds.front()), OdDgSeedPointsLinkage::desc());
    for (OdUInt32 i = 0; i < l->getPointCount(); ++i)
      v.seedPoints.push_back(l->getPoint(i));
  }
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kDependencyLinkage))
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = regionDependency(*raw);
    if (dep.isNull())
      continue;
    // The linkage's reader bounded the count by its bytes.
    for (OdUInt32 i = 0; i < dep->getCount(); ++i)
      v.boundaryHandles.push_back(dep->getItemAt(i));
    break;
  }
  for (const OdDgLinkageBytes* raw : element.linkages().linkages(kDoubleArrayLinkage))
  {
    OdSmartPtr<OdDgDoubleArrayLinkage> a =
        expect<OdDgDoubleArrayLinkage>(linkageOf(*raw), OdDgDoubleArrayLinkage::desc());
    if (a->getArrayKind() == kSecondaryDistanceKind && a->getCount() > 0)
    {
      v.secondaryDistance = a->getValue(0);
      break;
    }
  }
  return v;
}

void odDgWriteAssocRegionValues(OdDgElement& element, const OdDgAssocRegionValues& v, unsigned groups)
{
  using namespace OdDgLinkageIo;
  if (groups & kDgRegionParameters)
  {
    OdUInt32 stored = 0x1880;
    const bool had = odDgReadAssocRegionFlagWord(element, stored);
    OdSmartPtr<OdDgAssocRegionLinkageImpl> l = OdDgAssocRegionLinkageImpl::createObject();
    l->setRegionType(v.regionType);
    l->setOption(v.regionMode);
    l->setRegionFlag(v.regionFlag);
    l->setRegionValue(v.primaryDistance);
    OdDgLinkageBytes data;
    l->getCanonicalData(data);
    // The bits of the stored word this system does not know go over.
    if (had && data.size() >= 4)
    {
      const OdUInt32 w = odDgMergeAssocRegionFlagWord(stored, v.regionType, v.regionMode, v.regionFlag);
      OdByteWriter(data.data(), data.size()).u32At(0, w);
    }
    element.removeLinkages(kRegionLinkage);
    element.addRawLinkage(kRegionLinkage, data.data(), data.size());
  }
  if (groups & kDgRegionSeedPoints)
  {
    element.removeLinkages(kSeedLinkage);
    if (v.regionType == 1 && !v.seedPoints.empty())
    {
      OdSmartPtr<OdDgSeedPointsLinkageImpl> l = OdDgSeedPointsLinkageImpl::createObject();
      for (const OdGePoint3d& p : v.seedPoints)
        l->addPoint(p);
      odDgAppendLinkage(element, *l);
    }
  }
  if (groups & kDgRegionBoundaries)
  {
    std::vector<OdDgLinkageBytes> kept = wholeLinkages(element, kDependencyLinkage);
    bool found = false;
    for (std::size_t k = 0; k < kept.size(); ++k)
    {
      OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = regionDependency(kept[k]);
      if (dep.isNull())
        continue;
      found = true;
      if (v.boundaryHandles.empty())
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
      else
      {
        while (dep->getCount() > 0)
          dep->removeAt(0);
        for (OdUInt64 h : v.boundaryHandles)
          dep->append(h);
        kept[k] = odDgLinkageStoredForm(*dep);
      }
      break;
    }
    putBack(element, kDependencyLinkage, kept);
    if (!found && !v.boundaryHandles.empty())
    {
      OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::createObject();
      dep->setAppId(kRegionAppId);
      dep->setAppValue(0);
      for (OdUInt64 h : v.boundaryHandles)
        dep->append(h);
      odDgAppendLinkage(element, *dep);
    }
  }
  if (groups & kDgRegionSecondaryDistance)
  {
    std::vector<OdDgLinkageBytes> kept = wholeLinkages(element, kDoubleArrayLinkage);
    bool found = false;
    const bool store = std::fabs(v.secondaryDistance) > kTol;
    for (std::size_t k = 0; k < kept.size(); ++k)
    {
      OdSmartPtr<OdDgDoubleArrayLinkage> a =
          expect<OdDgDoubleArrayLinkage>(linkageOf(kept[k]), OdDgDoubleArrayLinkage::desc());
      if (a->getArrayKind() != kSecondaryDistanceKind)
        continue;
      found = true;
      if (!store)
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
      else
      {
        while (a->getCount() > 0)
          a->removeValue(0);
        a->addValue(v.secondaryDistance);
        kept[k] = odDgLinkageStoredForm(*a);
      }
      break;
    }
    putBack(element, kDoubleArrayLinkage, kept);
    if (!found && store)
    {
      if (!OdDgDoubleArrayLinkage::desc())
        throw OdError(eNotInitializedYet);
      OdSmartPtr<OdDgDoubleArrayLinkage> a =
          OdSmartPtr<OdDgDoubleArrayLinkage>(OdDgDoubleArrayLinkage::desc()->create().get());
      if (a.isNull())
        throw OdError(eNotInitializedYet);
      a->setArrayKind(kSecondaryDistanceKind);
      a->addValue(v.secondaryDistance);
      odDgAppendLinkage(element, *a);
    }
  }
  element.setModified(true);
}

bool odDgIsAssocRegionCell(const OdDgElement& element)
{
  if (element.getElementType() != 2)
    return false;
  if (element.hasLinkage(kRegionLinkage))
    return true;
  const OdString upper(L"ASSOCIATIVE REGION");
  const std::vector<const OdDgLinkageBytes*> patterns = element.linkages().linkages(kPatternLinkage);
  if (!patterns.empty())
  {
    OdDgAttributeLinkagePtr l = linkageOf(*patterns.front());
    const bool isPattern = !l.isNull() && OdDgPatternLinkage::desc() && l->isKindOf(OdDgPatternLinkage::desc());
    return isPattern && OdDgCellRecord::getName(element) == upper;
  }
  if (!element.getStringLinkageText(38).isEmpty())
    return OdDgCellRecord::getName(element) == upper;
  return false;
}

// ---------------------------------------------------------------------------
// The region classes

namespace
{
// The database a region works in: that of its id when the id is in one.
OdDgDatabase* regionDatabase(const OdDgElement& e)
{
  const OdDgElementId id = e.elementId();
  if (!id.isNull() && id.getHandle() != 0)
    return id.database();
  return nullptr;
}

std::vector<OdDgElementId> idsOfHandles(const OdDgElement& e, const std::vector<OdUInt64>& handles)
{
  std::vector<OdDgElementId> ids;
  OdDgDatabase* db = e.database();
  if (!db)
    return ids;
  ids.reserve(handles.size());
  for (OdUInt64 h : handles)
    ids.push_back(h ? db->getElementId(h) : OdDgElementId());
  return ids;
}

void attachBoundaryReactors(const OdDgElement& e)
{
  OdDgDatabase* db = regionDatabase(e);
  if (!db)
    return;
  for (const OdDgElementId& id : idsOfHandles(e, odDgReadAssocRegionValues(e).boundaryHandles))
    if (!id.isNull())
      odDgAttachAssocRegionItemReactor(id, e.elementId());
}

// Writes one group after a change to the values.
template <class F> void changeRegion(OdDgElement& e, unsigned groups, F change)
{
  e.assertWriteEnabled();
  OdDgAssocRegionValues v = odDgReadAssocRegionValues(e);
  change(v);
  odDgWriteAssocRegionValues(e, v, groups);
}

void setRegionTypeOf(OdDgElement& e, OdDgAssocRegionElement& r, bool& pending, std::vector<OdGePoint3d>& seeds,
                     OdUInt32 type)
{
  (void)r;
  unsigned groups = kDgRegionParameters;
  const bool withSeeds = pending && type == 1;
  if (withSeeds)
    groups |= kDgRegionSeedPoints;
  changeRegion(e, groups, [&](OdDgAssocRegionValues& v) {
    v.regionType = type;
    if (withSeeds)
      v.seedPoints = seeds;
  });
  if (withSeeds)
    pending = false;
}

void setSeedsOf(OdDgElement& e, bool& pending, std::vector<OdGePoint3d>& kept, const std::vector<OdGePoint3d>& seeds)
{
  OdUInt32 type = 0;
  changeRegion(e, kDgRegionSeedPoints, [&](OdDgAssocRegionValues& v) {
    v.seedPoints = seeds;
    type = v.regionType;
  });
  // Seed points are stored for type 1 only; for another type they wait
  // here for the type to change.
  pending = type != 1;
  kept = pending ? seeds : std::vector<OdGePoint3d>();
}

void setBoundariesOf(OdDgElement& e, const std::vector<OdDgElementId>& ids)
{
  e.assertWriteEnabled();
  const OdDgElementId self = e.elementId();
  OdDgDatabase* db = regionDatabase(e);
  OdDgAssocRegionValues v = odDgReadAssocRegionValues(e);
  if (db)
    for (const OdDgElementId& id : idsOfHandles(e, v.boundaryHandles))
      odDgDetachAssocRegionItemReactor(id, self);
  v.boundaryHandles.clear();
  for (const OdDgElementId& id : ids)
    v.boundaryHandles.push_back(id.getHandle());
  odDgWriteAssocRegionValues(e, v, kDgRegionBoundaries);
  if (db)
    attachBoundaryReactors(e);
}

void scaleOf(OdDgElement& e, bool pending, std::vector<OdGePoint3d>& kept, double f)
{
  OdDgAssocRegionValues v = odDgReadAssocRegionValues(e);
  v.primaryDistance *= f;
  v.secondaryDistance *= f;
  for (OdGePoint3d& p : v.seedPoints)
    p.set(p.x * f, p.y * f, p.z * f);
  if (pending)
    for (OdGePoint3d& p : kept)
      p.set(p.x * f, p.y * f, p.z * f);
  // The scaled values reach the linkages at once: a file saved after a
  // unit change keeps them in the units of its geometry.
  unsigned groups = kDgRegionParameters;
  if (e.hasLinkage(kSeedLinkage))
    groups |= kDgRegionSeedPoints;
  if (std::fabs(v.secondaryDistance) > kTol || e.hasLinkage(kDoubleArrayLinkage))
    groups |= kDgRegionSecondaryDistance;
  e.assertWriteEnabled();
  odDgWriteAssocRegionValues(e, v, groups);
}

// Clears the recalculating flag on every way out, a throwing extension
// included: a flag left set would refuse every later recalculation.
class RecalculatingScope
{
public:
  explicit RecalculatingScope(OdDgAssocRegionElement& r) : m_r(r) { m_r.setRecalculating(true); }
  ~RecalculatingScope() { m_r.setRecalculating(false); }
  RecalculatingScope(const RecalculatingScope&) = delete;
  RecalculatingScope& operator=(const RecalculatingScope&) = delete;

private:
  OdDgAssocRegionElement& m_r;
};

bool recalculateOf(OdDgGraphicsElement& e, OdDgAssocRegionElement& r, const std::vector<OdDgElementId>& ids,
                   const std::vector<OdGePoint3d>& seeds, OdUInt32 type)
{
  OdDgElementPoolLock lock(e.elementId(), e.database());
  if (r.isRecalculating())
    return false;
  RecalculatingScope scope(r);
  odDgArmRegionChildReactors(e);
  if (!OdDgAssocRegionRecalculatePE::desc())
    return false;
  OdRxObjectPtr x = e.isA()->getX(OdDgAssocRegionRecalculatePE::desc());
  OdDgAssocRegionRecalculatePEPtr pe(dynamic_cast<OdDgAssocRegionRecalculatePE*>(x.get()));
  if (pe.isNull())
    return false;
  switch (type)
  {
  case 0:
    return pe->recalculateByElements(&e, ids);
  case 1:
    return pe->recalculateBySeedPoints(&e, ids, seeds);
  case 2:
    return pe->recalculateType2(&e, ids);
  case 3:
    return pe->recalculateType3(&e, ids);
  case 4:
    return ids.size() == 2 ? pe->recalculateType4(&e, ids[0], ids[1]) : pe->recalculateType2(&e, ids);
  default:
    return false;
  }
}

// A new region is named and stores its default values, as a file would
// hold them.
void initRegion(OdDgElement& e)
{
  OdDgCellRecord::setName(e, kRegionName);
  if (OdDgAssocRegionLinkage::desc())
    odDgWriteAssocRegionValues(e, OdDgAssocRegionValues(), kDgRegionAllGroups);
}

std::vector<OdGePoint3d> lift(const std::vector<OdGePoint2d>& in)
{
  std::vector<OdGePoint3d> out;
  out.reserve(in.size());
  for (const OdGePoint2d& p : in)
    out.emplace_back(p.x, p.y, 0.0);
  return out;
}
std::vector<OdGePoint2d> flatten(const std::vector<OdGePoint3d>& in)
{
  std::vector<OdGePoint2d> out;
  out.reserve(in.size());
  for (const OdGePoint3d& p : in)
    out.emplace_back(p.x, p.y);
  return out;
}
const std::vector<OdGePoint3d>& same(const std::vector<OdGePoint3d>& in) { return in; }
} // namespace

#define DG_ASSOC_REGION_DEFINE(Name, Cell, SeedPoint, ToStored, FromStored)                       \
  Name::Name() { initRegion(*this); }                                                              \
  OdUInt32 Name::getRegionType() const                                                             \
  {                                                                                                \
    return m_typeBeyondLinkage ? m_typeSet : odDgReadAssocRegionValues(*this).regionType;          \
  }                                                                                                \
  void Name::setRegionType(OdUInt32 type)                                                          \
  {                                                                                                \
    setRegionTypeOf(*this, *this, m_seedsPending, m_pendingSeeds, type);                           \
    m_typeBeyondLinkage = type > 4;                                                                \
    m_typeSet = type;                                                                              \
  }                                                                                                \
  OdUInt32 Name::getRegionMode() const { return odDgReadAssocRegionValues(*this).regionMode; }     \
  void Name::setRegionMode(OdUInt32 mode)                                                          \
  {                                                                                                \
    changeRegion(*this, kDgRegionParameters, [&](OdDgAssocRegionValues& v) { v.regionMode = mode; }); \
  }                                                                                                \
  bool Name::getRegionFlag() const { return odDgReadAssocRegionValues(*this).regionFlag; }         \
  void Name::setRegionFlag(bool flag)                                                              \
  {                                                                                                \
    changeRegion(*this, kDgRegionParameters, [&](OdDgAssocRegionValues& v) { v.regionFlag = flag; }); \
  }                                                                                                \
  double Name::getPrimaryDistance() const { return odDgReadAssocRegionValues(*this).primaryDistance; } \
  void Name::setPrimaryDistance(double d)                                                          \
  {                                                                                                \
    changeRegion(*this, kDgRegionParameters, [&](OdDgAssocRegionValues& v) { v.primaryDistance = d; }); \
  }                                                                                                \
  double Name::getSecondaryDistance() const { return odDgReadAssocRegionValues(*this).secondaryDistance; } \
  void Name::setSecondaryDistance(double d)                                                        \
  {                                                                                                \
    changeRegion(*this, kDgRegionSecondaryDistance,                                                \
                 [&](OdDgAssocRegionValues& v) { v.secondaryDistance = d; });                       \
  }                                                                                                \
  std::vector<SeedPoint> Name::getSeedPoints() const                                               \
  {                                                                                                \
    return FromStored(m_seedsPending ? m_pendingSeeds : odDgReadAssocRegionValues(*this).seedPoints); \
  }                                                                                                \
  void Name::setSeedPoints(const std::vector<SeedPoint>& points)                                   \
  {                                                                                                \
    setSeedsOf(*this, m_seedsPending, m_pendingSeeds, ToStored(points));                           \
  }                                                                                                \
  std::vector<OdDgElementId> Name::getBoundaryIds() const                                          \
  {                                                                                                \
    return idsOfHandles(*this, odDgReadAssocRegionValues(*this).boundaryHandles);                   \
  }                                                                                                \
  void Name::setBoundaryIds(const std::vector<OdDgElementId>& ids) { setBoundariesOf(*this, ids); } \
  void Name::scaleValues(double factor) { scaleOf(*this, m_seedsPending, m_pendingSeeds, factor); } \
  void Name::scaleProperties(double factor)                                                        \
  {                                                                                                \
    Cell::scaleProperties(factor);                                                                 \
    scaleValues(factor);                                                                           \
  }                                                                                                \
  OdResult Name::applyModelUnitScale(double factor)                                                \
  {                                                                                                \
    const OdResult r = Cell::applyModelUnitScale(factor);                                          \
    if (r == eOk)                                                                                  \
      scaleValues(factor);                                                                         \
    return r;                                                                                      \
  }                                                                                                \
  bool Name::recalculate()                                                                         \
  {                                                                                                \
    const OdDgAssocRegionValues v = odDgReadAssocRegionValues(*this);                              \
    const std::vector<OdGePoint3d> seeds =                                                         \
        ToStored(FromStored(m_seedsPending ? m_pendingSeeds : v.seedPoints));                      \
    return recalculateOf(*this, *this, getBoundaryIds(), seeds, getRegionType());                  \
  }                                                                                                \
  void Name::afterLoad()                                                                           \
  {                                                                                                \
    Cell::afterLoad();                                                                             \
    attachBoundaryReactors(*this);                                                                 \
    odDgAttachGroupedHoleReactors(*this);                                                          \
  }                                                                                                \
  void Name::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)           \
  {                                                                                                \
    Cell::setLevelFromModel(attach, children, modelId);                                            \
    if (!attach)                                                                                   \
    {                                                                                              \
      attachBoundaryReactors(*this);                                                               \
      odDgAttachGroupedHoleReactors(*this);                                                        \
    }                                                                                              \
  }

DG_ASSOC_REGION_DEFINE(OdDgAssocRegion2d, OdDgCellHeader2d, OdGePoint2d, lift, flatten)
DG_ASSOC_REGION_DEFINE(OdDgAssocRegion3d, OdDgCellHeader3d, OdGePoint3d, same, same)
#undef DG_ASSOC_REGION_DEFINE

// ---------------------------------------------------------------------------
// The extension's registration

RX_NO_CONS_DEFINE_MEMBERS(OdDgAssocRegionRecalculatePE, OdRxObject)

bool OdDgAssocRegionRecalculatePE::recalculateBySeedPoints(OdDgGraphicsElement*, const std::vector<OdDgElementId>&,
                                                           const std::vector<OdGePoint3d>&)
{
  return false;
}
bool OdDgAssocRegionRecalculatePE::recalculateType2(OdDgGraphicsElement*, const std::vector<OdDgElementId>&)
{
  return false;
}
bool OdDgAssocRegionRecalculatePE::recalculateType3(OdDgGraphicsElement*, const std::vector<OdDgElementId>&)
{
  return false;
}
bool OdDgAssocRegionRecalculatePE::recalculateType4(OdDgGraphicsElement*, const OdDgElementId&, const OdDgElementId&)
{
  return false;
}

void odDgRegisterAssocRegionExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgAssocRegionRecalculatePE::rxInit();
  undo.push_back([] { OdDgAssocRegionRecalculatePE::rxUninit(); });
  // One instance serves every region; the classes hold it while attached.
  OdRxObjectPtr instance(new OdRxObjectImpl<OdDgAssocRegionRecalculatePE>(), kOdRxAttach);
  for (OdRxClass* cls : {OdDgAssocRegion2d::desc(), OdDgAssocRegion3d::desc()})
    if (cls)
      cls->addX(OdDgAssocRegionRecalculatePE::desc(), instance.get());
  undo.push_back([] {
    for (OdRxClass* cls : {OdDgAssocRegion2d::desc(), OdDgAssocRegion3d::desc()})
      if (cls && OdDgAssocRegionRecalculatePE::desc())
        cls->delX(OdDgAssocRegionRecalculatePE::desc());
  });
  // Grouped-hole cells draw as one area with holes; a cell whose members
  // were found unable to form one is no grouped hole from then on.
  const OdDgGroupedHoleCellDrawFn before = odDgSetGroupedHoleCellDrawer(
      [](const OdDgCellHeaderElement& cell, OdGiWorldDraw* wd, bool drawOption) {
        return odDgDrawGroupedHoleCell(cell, wd, drawOption);
      });
  undo.push_back([before] { odDgSetGroupedHoleCellDrawer(before); });
}

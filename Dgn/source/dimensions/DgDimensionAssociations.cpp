// The associations of a dimension's points seen from outside: reactors on
// the elements they name, the recompute those reactors ask for, and what a
// dimension checks once it is loaded into its database.
#include <algorithm>
#include <cstdio>
#include <set>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimAssocReactor.h"
#include "dimensions/DgDimension.h"
#include "elements/DgWriteModeScope.h"
#include "linkages/DgAssocReactorSupport.h"
#include "linkages/DgAssociations.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
constexpr OdUInt16 kDimensionLinkage = 0x56DE;
constexpr OdUInt16 kTextStyleDataLinkage = 0x5801;

OdDgDimAssocReactor* reactorFor(const OdDgElementId& dimension, const OdDgElement& element)
{
  return findFollowerReactor<OdDgDimAssocReactor>(element, dimension,
                                                  [](const OdDgDimAssocReactor& r) { return r.getDimensionId(); });
}

// The dimensions being recomputed on this thread, from the reactor's
// decision until the dimension is closed again: a recompute whose close
// reaches a dimension associated back with it stops there.
thread_local OdDgElementIdSet t_recomputing;

struct RecomputeMark
{
  explicit RecomputeMark(const OdDgElementId& id) : m_id(id) { t_recomputing.insert(id); }
  ~RecomputeMark() { t_recomputing.erase(m_id); }
  RecomputeMark(const RecomputeMark&) = delete;
  RecomputeMark& operator=(const RecomputeMark&) = delete;

private:
  OdDgElementId m_id;
};

void warn(const OdDgElement& e, const char* what, std::size_t count)
{
  char text[160];
  std::snprintf(text, sizeof text, "Dimension <%llX>: %u %s", static_cast<unsigned long long>(e.elementId().getHandle()),
                static_cast<unsigned>(count), what);
  e.database()->warning(OdString(text));
}

// Dimension linkages of the info and overall sub-types, and text style
// data linkages, whose data did not read as their kind: the caches pass
// them over and they stay in the element as they are.
std::size_t foreignLinkages(const OdDgElement& e)
{
  std::size_t n = 0;
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(kDimensionLinkage))
  {
    if (!raw || raw->size() < 6)
      continue;
    const int subType = OdDgDimensionLinkage::subTypeOf(raw->data() + 4, raw->size() - 4);
    if (subType != OdDgDimensionLinkage::kInfo && subType != OdDgDimensionLinkage::kOverall)
      continue;
    OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    const bool expected = subType == OdDgDimensionLinkage::kInfo
                            ? !OdDgDimensionInfoLinkageImpl::cast(l.get()).isNull()
                            : !OdDgDimensionOverallLinkageImpl::cast(l.get()).isNull();
    n += expected ? 0 : 1;
  }
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(kTextStyleDataLinkage))
  {
    if (!raw)
      continue;
    OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    n += OdDgDimensionTextStyleDataLinkageImpl::cast(l.get()).isNull() ? 1 : 0;
  }
  return n;
}
} // namespace

// --- OdDgDimension ------------------------------------------------------------

void OdDgDimension::attachReactorsForAssociation(const OdDgAssocPointRoot& association)
{
  if (!isDatabaseResident(*this))
    return;
  for (const OdDgElementPtr& element : associatedElementsOrNone(association, database()))
    if (element.get() && element.get() != this)
      attachAssocReactor(elementId(), *element);
}

void OdDgDimension::detachReactorsForAssociation(const OdDgAssocPointRoot& association, OdUInt32 holder)
{
  if (!isDatabaseResident(*this))
    return;
  OdDgDatabase* db = database();
  std::vector<OdDgElementPtr> elements = associatedElementsOrNone(association, db);
  // An element another point still follows keeps its reactor.
  for (const auto& entry : pointAssociations())
  {
    if (entry.first == holder || entry.second.isNull())
      continue;
    keepOnlyUnfollowed(elements, associatedElementsOrNone(*entry.second, db));
  }
  for (const OdDgElementPtr& element : elements)
    if (element.get() && element.get() != this)
      detachAssocReactor(elementId(), *element);
}

void OdDgDimension::attachAssociationReactors()
{
  if (!isDatabaseResident(*this))
    return;
  for (const auto& entry : pointAssociations(true))
    attachReactorsForAssociation(*entry.second);
}

bool OdDgDimension::isIndependent() const
{
  return pointAssociations().empty();
}

OdResult OdDgDimension::recomputeFromAssociations()
{
  // The reactors move the points through the same host extension as the
  // explicit recompute, which also drops the texts measured for the points
  // before.
  const OdResult r = recomputeDimPoints();
  if (r == eOk)
    setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  return r;
}

void OdDgDimension::afterLoad()
{
  OdDgGraphicsElement::afterLoad();
  if (!isDatabaseResident(*this))
    return;
  if (const std::size_t foreign = foreignLinkages(*this))
    warn(*this, "dimension or text style linkage(s) of another kind passed over", foreign);
  // The proxy cell's id can be looked up now that the database is known.
  try
  {
    loadCellDependencies();
  }
  catch (const OdError&)
  {
    // Without the dependency or option classes the cells stay unnamed.
  }
  attachAssociationReactors();
  // The text style kept beside its data is the database's now.
  if (m_record)
    m_record->bindTextStyle(database());
}

void OdDgDimension::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  if (!attach)
    attachAssociationReactors();
}

// --- OdDgDimAssocReactor --------------------------------------------------------

OdSmartPtr<OdDgDimAssocReactor> OdDgDimAssocReactor::createObject(const OdDgElementId& dimension)
{
  OdSmartPtr<OdDgDimAssocReactor> r = OdRxObjectImpl<OdDgDimAssocReactor>::createObject();
  r->m_dimension = dimension;
  return r;
}

void OdDgDimAssocReactor::modified(const OdDgElement* element)
{
  if (!changeMovesFollower(element, m_dimension))
    return;
  if (t_recomputing.count(m_dimension))
    return;
  OdDgDatabase* db = m_dimension.database();
  if (!db)
    return;
  // The mark stays until the dimension is closed again below, since its
  // close tells its own reactors of the change.
  RecomputeMark mark(m_dimension);
  OdDgElementPtr opened = db->openForWrite(m_dimension);
  if (opened.isNull())
    return;
  if (OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(opened.get()))
  {
    OdDgWriteModeScope keep(*dimension);
    dimension->recomputeFromAssociations();
  }
  opened.release();
}

void attachAssocReactor(const OdDgElementId& dimension, OdDgElement& element)
{
  if (reactorFor(dimension, element))
    return;
  OdSmartPtr<OdDgDimAssocReactor> r = OdDgDimAssocReactor::createObject(dimension);
  element.addReactor(r.get());
}

void detachAssocReactor(const OdDgElementId& dimension, OdDgElement& element)
{
  if (OdDgDimAssocReactor* r = reactorFor(dimension, element))
    element.removeReactor(r);
}

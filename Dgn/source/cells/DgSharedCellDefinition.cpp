/*
 * Holds a group of child elements that many references place, and keeps its name, fields, stored
 * range and draw order in step with them. Adding a child, or a change reported by the reactor on
 * one, marks the cached extents and draw order stale; notifyReferences then has the references
 * redrawn. Drawing and measuring each open an OdDgSharedCellWalk first, so a definition met again
 * inside itself is refused instead of recursing. Range refreshes can be held back per thread while
 * many children are added, and run once at the end. Children are reached through ids, so the walks
 * skip null, erased or unopenable ones.
 */
#include "elements/DgElement.h"
#include "elements/DgGsModelNotify.h"

#include <cmath>
#include <set>

#include "elements/DgBSplinePolesRecord.h"
#include "database/DgDatabase.h"
#include "tables/DgTables.h"
#include "storage/DgElementIterator.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgModelMove.h"
#include "models/DgDisplayArray.h"
#include "elements/DgOwnFields.h"
#include "elements/DgPoolLock.h"
#include "cells/DgSharedCellRecord.h"
#include "cells/DgSharedCellWalk.h"
#include "linkages/DgValueLinkages.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdRxObjectImpl.h"
#include "cells/DgSharedCellElements.h"

using odDgOwnFields::changeFields;
using odDgOwnFields::freshFields;

namespace
{
// References hold the name of their definition under this same key, which lets setName write both
// sides with one constant.
constexpr OdUInt32 kNameKey = 1;
constexpr OdUInt32 kDescriptionKey = 2;

// The first shared cell flags linkage the element holds as that class;
// one too short for its flag word is kept as it is and not asked.
OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> firstFlags(const OdDgElement& e)
{
  const OdUInt16 id = OdDgSharedCellFlagsLinkageImpl::kPrimaryId;
  const std::size_t count = e.linkages().linkages(id).size();
  for (std::size_t n = 0; n < count; ++n)
  {
    OdDgAttributeLinkagePtr l = odDgLinkageAt(e, id, n);
    OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> flags = OdDgSharedCellFlagsLinkageImpl::cast(l.get());
    if (!flags.isNull())
      return flags;
  }
  return OdSmartPtr<OdDgSharedCellFlagsLinkageImpl>();
}

// The display range around the extents, widened to whole units; nothing
// for extents beyond what the range's integers hold.
void storeDisplayRange(OdDgElement& e, const OdGeExtents3d& ext)
{
  const OdGePoint3d& a = ext.minPoint();
  const OdGePoint3d& b = ext.maxPoint();
  // Low corner in the first three slots, lengths in the last three. Extents from x = -1.5 to 2.2
  // give r[0] = -2 and r[3] = 3 - (-2) = 5.
  OdInt64 r[6];
  for (int i = 0; i < 3; ++i)
  {
    const double lo = std::floor((&a.x)[i]);
    const double hi = std::ceil((&b.x)[i]);
    // The test is negated as a whole so that a NaN, which fails every comparison, leaves here too.
    // The bound of 4e18 keeps both casts and the length, at most 8e18, inside OdInt64. Leaving
    // before setRange means a half-filled range is not stored.
    if (!(lo >= -4e18 && hi <= 4e18 && hi >= lo))
      return;
    r[i] = static_cast<OdInt64>(lo);
    r[i + 3] = static_cast<OdInt64>(hi - lo);
  }
  e.setRange(r, true);
}
} // namespace

OdDgSharedCellDefinition::OdDgSharedCellDefinition()
{
  initNewRecord(34, 0, true);
  // A definition is complex: its children follow it; a new one also
  // carries header flag 0x0400.
  m_header.flags = static_cast<OdUInt16>(m_header.flags | OdDgRecord::kComplexFlag | 0x0400u);
  // The display header has its own copy of the flags, and the two must agree before the header
  // bytes are synchronised.
  m_disp.flags = m_header.flags;
  syncHeaderBytes();
  // The component count, then the fields with their defaults.
  std::vector<OdUInt8> fields(4, 0);
  const std::vector<OdUInt8> own = OdDgSharedCellDefinitionRecord().toBytes();
  fields.insert(fields.end(), own.begin(), own.end());
  // The rebuilt stretch begins four bytes before kFieldsAt because the component count put in
  // front of the fields is part of it.
  odDgRebuildOwnFields(m_record, m_disp, m_header, m_linkages, m_linkagesChanged,
                       OdDgSharedCellDefinitionRecord::kFieldsAt - 4, fields);
  syncHeaderBytes();
  // A plain assignment, made last, so flags raised by the steps above do not survive and the
  // record starts out as new and nothing else.
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

// The getters read through this method and the setters go through changeDefinition; both work on
// the same m_fields, so neither should be bypassed.
const OdDgSharedCellDefinitionRecord& OdDgSharedCellDefinition::definitionRecord() const
{
  return freshFields(*this, m_fields, m_fieldsRead);
}

OdResult OdDgSharedCellDefinition::changeDefinition(
    const std::function<OdResult(OdDgSharedCellDefinitionRecord&)>& change)
{
  return changeFields(*this, m_fields, m_fieldsRead, change);
}

OdString OdDgSharedCellDefinition::getName() const { return getStringLinkageText(kNameKey); }

// Renames in three places: the definition's own linkage, the table entry if the table has this
// element, and the linkage of each reference. The references are walked over a copy of the set, so
// a change to m_references on the way does not upset the loop.
OdResult OdDgSharedCellDefinition::setName(const OdString& name)
{
  assertWriteEnabled();
  // Taken before the linkage is overwritten, because renameEntry needs the name the table still
  // files the definition under.
  const OdString old = getName();
  setStringLinkageText(kNameKey, name);
  if (OdDgDatabase* db = database())
  {
    OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
    if (table.get() && table->has(elementId()))
      table->renameEntry(old, getName(), elementId());
  }
  // The table finds definitions by their names as they stand; the
  // references name their definition and must follow.
  for (const OdDgElementId& id : OdDgElementIdSet(m_references))
  {
    OdDgElementPtr e = id.openObject();
    OdDgSharedCellReference* ref = e.isNull() ? nullptr : OdDgSharedCellReference::cast(e.get()).get();
    if (!ref)
      continue;
    ref->assertWriteEnabled();
    ref->setStringLinkageText(kNameKey, name);
  }
  return eOk;
}

OdString OdDgSharedCellDefinition::getDescription() const { return getStringLinkageText(kDescriptionKey); }

OdResult OdDgSharedCellDefinition::setDescription(const OdString& text)
{
  setStringLinkageText(kDescriptionKey, text);
  return eOk;
}

OdGePoint3d OdDgSharedCellDefinition::getOrigin() const { return definitionRecord().origin; }
OdResult OdDgSharedCellDefinition::setOrigin(const OdGePoint3d& origin)
{
  const OdResult r = changeDefinition([&origin](OdDgSharedCellDefinitionRecord& f) { f.origin = origin; return eOk; });
  // The references place the definition by its origin.
  if (r == eOk)
    notifyReferences();
  return r;
}
OdResult OdDgSharedCellDefinition::set3dFormat(bool on)
{
  assertWriteEnabled();
  set3dFlag(on);
  return eOk;
}
OdGeMatrix3d OdDgSharedCellDefinition::getTransformation() const { return definitionRecord().transformation; }
OdResult OdDgSharedCellDefinition::setTransformation(const OdGeMatrix3d& m)
{
  return changeDefinition([&m](OdDgSharedCellDefinitionRecord& r) { r.setTransformation(m); return eOk; });
}
OdUInt16 OdDgSharedCellDefinition::getClassMap() const { return definitionRecord().classMap; }
OdGePoint3d OdDgSharedCellDefinition::getRangeLow() const { return definitionRecord().low; }
OdGePoint3d OdDgSharedCellDefinition::getRangeHigh() const { return definitionRecord().high; }
OdUInt8 OdDgSharedCellDefinition::getFlagByte0() const { return definitionRecord().flagByte0; }
OdUInt8 OdDgSharedCellDefinition::getFlagByte1() const { return definitionRecord().flagByte1; }

bool OdDgSharedCellDefinition::isAnnotative() const
{
  // A definition without a flags linkage counts as not annotative.
  const OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> flags = firstFlags(*this);
  return !flags.isNull() && flags->getFlag();
}

// Without a linkage, switching off returns at once and switching on creates one. With a linkage
// whose flag is already on, switching on changes nothing; switching it off clears the flag and
// drops the linkage if no other bit is left in its word.
OdResult OdDgSharedCellDefinition::setAnnotative(bool on)
{
  assertWriteEnabled();
  OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> flags = firstFlags(*this);
  // Unchanged, unless clearing leaves a word of 0 behind, which needs no
  // linkage.
  if (flags.isNull() ? !on : (flags->getFlag() == on && !flags->isEmpty()))
    return eOk;
  if (flags.isNull())
    flags = OdDgSharedCellFlagsLinkageImpl::createObject();
  flags->setFlag(on);
  const OdUInt16 id = OdDgSharedCellFlagsLinkageImpl::kPrimaryId;
  // The linkages with this id go before the changed one is appended, so at most one remains. The
  // flags object was read beforehand and still holds the word's other bits.
  removeLinkages(id);
  if (flags->isEmpty())
    return eOk;
  return odDgAppendLinkage(*this, *flags);
}

// Takes in an element in one of two ways: one already in this database is listed and given this
// owner, one in no database is added to it with this owner. A null element, a definition outside a
// database or an element of another database throws before the child list is touched.
void OdDgSharedCellDefinition::add(OdDgElement* element)
{
  assertWriteEnabled(false, true);
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgDatabase* db = elementId().database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDgDatabase* other = element->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
  if (other)
  {
    // Adding a child again does not list it twice, but its owner is still written.
    if (!hasChild(element->elementId()))
      appendChildId(element->elementId());
    element->storeOwnerId(elementId());
  }
  else
    appendChildId(db->addElement(element, 0, elementId()));
  // Must follow the branches above, since the reactor is attached by opening the child through its
  // id, which a new element gets only from addElement.
  odDgAttachDefinitionReactor(element->elementId(), elementId());
  m_displayArrayStale = true;
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  setExtentsStale(true);
  // Inside addComponents this only queues the definition; otherwise the children are measured
  // again right here.
  refreshStoredRange();
}

namespace
{
// The definitions whose range refresh waits for the end of addComponents
// on this thread, in the order their first refresh came.
struct HeldRangeRefreshes
{
  // Either 0 or 1: a nested addComponents finds it raised and leaves it alone.
  int depth = 0;
  std::vector<OdDgElementId> pending;
};
// One per thread, so adding components on one thread does not hold back refreshes on another.
thread_local HeldRangeRefreshes t_heldRefreshes;
} // namespace

// Runs the queued refreshes. It must be called with the depth back at 0, or refreshStoredRange
// would queue each definition again instead of measuring it.
void OdDgSharedCellDefinition::refreshHeldRanges()
{
  std::vector<OdDgElementId> ids;
  // Swapped out first, so the shared list is empty and can take new entries while the loop runs.
  ids.swap(t_heldRefreshes.pending);
  for (const OdDgElementId& id : ids)
  {
    // A definition may have been erased, or have lost its database, between being queued and now.
    if (id.isNull() || id.isErased() || !id.database())
      continue;
    OdDgSharedCellDefinitionPtr definition = OdDgSharedCellDefinition::cast(id.database()->openForWrite(id));
    if (!definition.isNull())
      definition->refreshStoredRange();
  }
}

// Runs adds with the range refreshes held, so adding 100 children to one definition measures them
// once instead of 100 times. Definitions other than this one that are changed in adds are held as
// well, because the queue belongs to the thread.
void OdDgSharedCellDefinition::addComponents(const std::function<void()>& adds)
{
  // The outermost call does the refreshing; a nested one just runs its work.
  if (t_heldRefreshes.depth > 0)
  {
    adds();
    return;
  }
  ++t_heldRefreshes.depth;
  try
  {
    adds();
  }
  catch (...)
  {
    // The depth goes down before the refreshes so that they measure. They are run on failure too,
    // because children added before the exception stay in their definitions and the ranges have to
    // cover them.
    --t_heldRefreshes.depth;
    refreshHeldRanges();
    throw;
  }
  --t_heldRefreshes.depth;
  refreshHeldRanges();
}

void OdDgSharedCellDefinition::refreshStoredRange()
{
  // A definition without an id cannot be queued, as the queue holds ids, so it is measured at once
  // even while refreshes are held.
  if (t_heldRefreshes.depth > 0 && !elementId().isNull())
  {
    // The flag keeps a definition from being queued twice, however many children are added.
    if (!m_rangeRefreshPending)
      t_heldRefreshes.pending.push_back(elementId());
    m_rangeRefreshPending = true;
    return;
  }
  m_rangeRefreshPending = false;
  // The stored range follows the children; a definition whose children
  // have no extents keeps the range it had.
  OdGeExtents3d ext;
  if (subGetGeomExtents(ext) == eOk)
  {
    // The extents are stored twice: as doubles in the definition's fields and, below, as whole
    // units in the display header. The header keeps its old range if the extents exceed what its
    // integers hold.
    changeDefinition([&ext](OdDgSharedCellDefinitionRecord& r) {
      r.low = ext.minPoint();
      r.high = ext.maxPoint();
      return eOk;
    });
    storeDisplayRange(*this, ext);
  }
}

bool OdDgSharedCellDefinition::isChangedSinceLoadWithElements() const
{
  if (isChangedSinceLoad())
    return true;
  // Every element below the definition, erased ones too, and through
  // nested references the definitions they place: any of them changed
  // changes what the definition shows. Each element is looked at once,
  // so a child list that loops back ends.
  std::vector<OdDgElementId> pending(childIds().rbegin(), childIds().rend());
  std::set<OdDgElementId> seen;
  seen.insert(elementId());
  while (!pending.empty())
  {
    // The vector serves as a stack. Children are pushed in reverse, so they come off in list
    // order.
    const OdDgElementId id = pending.back();
    pending.pop_back();
    if (id.isNull() || !seen.insert(id).second)
      continue;
    // The argument lets erased elements open as well, since erasing a child changes what the
    // definition shows.
    OdDgElementPtr e = id.openObject(true);
    if (e.isNull())
      continue;
    if (e->isChangedSinceLoad())
      return true;
    if (const OdDgSharedCellReference* nested = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
    {
      OdDgSharedCellDefinitionPtr inner;
      try
      {
        inner = nested->findDefinition();
      }
      catch (const OdError&)
      {
        // Something else under the name: it shows nothing here.
      }
      if (!inner.isNull())
      {
        // An inner definition already seen had its own change checked then. Its children are
        // pushed again regardless, and those already visited drop out at the top of the loop.
        if (seen.count(inner->elementId()) == 0 && inner->isChangedSinceLoad())
          return true;
        pending.insert(pending.end(), inner->childIds().rbegin(), inner->childIds().rend());
        seen.insert(inner->elementId());
      }
    }
    pending.insert(pending.end(), e->childIds().rbegin(), e->childIds().rend());
  }
  return false;
}

// Patches the range in a copy of the record's bytes and leaves the cached fields alone. A record
// too short to hold the fields, or a definition with nothing changed beneath it, keeps its bytes
// as they are.
void OdDgSharedCellDefinition::writeCurrentRange(OdDgByteArray& record) const
{
  typedef OdDgSharedCellDefinitionRecord Rec;
  if (record.size() < Rec::kFieldsAt + Rec::kSize || !isChangedSinceLoadWithElements())
    return;
  // The range of what the definition shows now; empty when it shows
  // nothing.
  OdGePoint3d low(1e20, 1e20, 1e20), high(-1e20, -1e20, -1e20);
  // If the extents cannot be had, the starting corners remain, with low above high, which marks
  // the range as empty.
  OdGeExtents3d ext;
  if (getGeomExtents(ext) == eOk && ext.isValidExtents())
  {
    low = ext.minPoint();
    high = ext.maxPoint();
  }
  OdByteWriter w(record.data(), record.size());
  // The range lies four bytes into the fields: low at kFieldsAt + 4 and high 24 bytes further, at
  // kFieldsAt + 28, each as three doubles.
  std::size_t at = Rec::kFieldsAt + 4;
  for (const OdGePoint3d& p : {low, high})
  {
    for (unsigned i = 0; i < 3; ++i)
      w.doubleAt(at + 8 * i, p[i]);
    at += 24;
  }
}

OdSmartPtr<OdDgElementIterator> OdDgSharedCellDefinition::createIterator(bool skipErased) const
{
  return odDgCreateElementIterator(&childIds(), true, skipErased);
}

// A repeated id leaves the set unchanged. The first reference also brings reactors to the loaded
// children, so that their changes reach the references.
void OdDgSharedCellDefinition::addReference(const OdDgElementId& id)
{
  if (id.isNull())
    return;
  m_references.insert(id);
  attachChildReactors();
}

void OdDgSharedCellDefinition::removeReference(const OdDgElementId& id) { m_references.erase(id); }

std::vector<OdDgElementId> OdDgSharedCellDefinition::displayOrder() const
{
  // A copy: drawing a child must not disturb the walk.
  const std::vector<OdDgElementId> list = childIds();
  if (getPropertyBit11())
    return m_drawInListOrder ? list : m_displayOrder;
  // Adding, erasing or changing a child marks the order stale (with the
  // extents); it is built once after that, not at every walk through the
  // definition.
  if (m_displayArrayStale)
  {
    OdDgElementPoolLock lock(elementId(), database());
    // Tested again under the lock, because another thread may have built the order while this one
    // waited.
    if (m_displayArrayStale)
    {
      OdDgDisplayArray items;
      std::vector<OdDgElementId> unresolved;
      bool dirty = true;
      bool inOrder = true;
      OdSmartPtr<OdDgElementIterator> it = odDgCreateElementIterator(&list, true, true);
      buildDisplayArray(database(), it.get(), nullptr, items, unresolved, dirty, inOrder, false);
      std::vector<OdDgElementId> order;
      order.reserve(items.size() + unresolved.size());
      for (const OdDgDisplayArrayItem& item : items)
        order.push_back(item.elementId);
      // Ids that the display array could not resolve are not lost; they follow the sorted ones.
      order.insert(order.end(), unresolved.begin(), unresolved.end());
      m_displayOrder.swap(order);
      m_drawInListOrder = inOrder;
      // Cleared last, because a caller that finds it clear goes straight to the two results stored
      // above.
      m_displayArrayStale = false;
    }
  }
  return m_drawInListOrder ? list : m_displayOrder;
}

// Returns true on every path, which tells OdGi that no separate viewport pass is wanted, even when
// nothing was drawn.
bool OdDgSharedCellDefinition::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  OdDgSharedCellWalk walk(this, wd);
  // Not entered when the walk refuses the definition, as when it is already being drawn further up
  // the chain; it then draws nothing at this level.
  if (!walk.entered())
    return true;
  const std::vector<OdDgElementId> ids = displayOrder();
  for (const OdDgElementId& id : ids)
  {
    if (wd->regenAbort())
      break;
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    // Spent only after the child has opened, so null and erased ids cost nothing. When the budget
    // is gone the remaining children are left out.
    if (!walk.spend())
      break;
    wd->geometry().draw(child.get());
  }
  return true;
}

void OdDgSharedCellDefinition::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  OdDgSharedCellWalk walk(this, vd);
  if (!walk.entered())
    return;
  // Takes the plain child list, copied, and not the sorted order that subWorldDraw uses.
  const std::vector<OdDgElementId> ids = childIds();
  for (const OdDgElementId& id : ids)
  {
    if (vd->regenAbort())
      break;
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    if (!walk.spend())
      break;
    vd->geometry().draw(child.get());
  }
}

// Joins the extents of the children that are graphics elements and can be measured. The output is
// written only on success; with no measurable child, or a refused walk, the caller's box stays
// untouched and eInvalidExtents comes back.
OdResult OdDgSharedCellDefinition::subGetGeomExtents(OdGeExtents3d& extents) const
{
  OdDgSharedCellWalk walk(this);
  if (!walk.entered())
    return eInvalidExtents;
  struct Flag
  {
    bool& slot;
    bool old;
    // Puts back the earlier value instead of false, so an inner call for the same definition does
    // not clear the mark of the outer one.
    ~Flag() { slot = old; }
  } flag{m_computingExtents, m_computingExtents};
  m_computingExtents = true;
  OdGeExtents3d all;
  bool any = false;
  const std::vector<OdDgElementId> ids = childIds();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    if (!walk.spend())
      break;
    OdGeExtents3d one;
    if (child->getGeomExtents(one) != eOk || !one.isValidExtents())
      continue;
    all.addExt(one);
    any = true;
  }
  if (!any)
    return eInvalidExtents;
  extents = all;
  return eOk;
}

// Moves the children one by one. A child that fails does not stop the others, and the first error
// is the one returned.
OdResult OdDgSharedCellDefinition::subTransformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  OdResult result = eOk;
  const std::vector<OdDgElementId> ids = childIds();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    const OdResult r = odDgTransformComponent(*this, *child, xform);
    if (r != eOk && result == eOk)
      result = r;
  }
  invalidateDisplayOrder();
  return result;
}

void OdDgSharedCellDefinition::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  cloneChildrenInto(pieces);
}

OdUInt32 OdDgSharedCellDefinition::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  return OdDgGraphicsElement::subSetAttributes(traits) | 0x2;
}

namespace
{
// Multiplies the line-style scales of the elements and their components.
void scaleLineStyles(const std::vector<OdDgElementId>& ids, double factor, int depth)
{
  // Components nest a few levels in real drawings; a deeper chain is a
  // loop in the owner lists.
  if (depth > 64)
    return;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(ids))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    e->assertWriteEnabled();
    // The factor multiplies the element's own scale: a scale of 2 with a factor of 0.5 becomes 1.
    e->setLineStyleScale(e->getLineStyleScale() * factor);
    if (e->keepsComponents())
      scaleLineStyles(e->childIds(), factor, depth + 1);
  }
}
} // namespace

// The line styles are scaled even when the transformation reports an error, and that error is
// still the result. A factor of 1 or one that is not finite leaves the scales alone.
OdResult OdDgSharedCellDefinition::transformByWithLineStyleScale(const OdGeMatrix3d& xform, double factor)
{
  const OdResult r = transformBy(xform);
  if (std::isfinite(factor) && std::fabs(factor - 1.0) > 1e-10)
    scaleLineStyles(childIds(), factor, 0);
  return r;
}

// Keeps one definition reactor per child: an existing one is pointed at the new definition, and
// only a child without one gets a new reactor. Repeated calls therefore do not pile up
// notifications. A child that does not open yields null.
OdDgSharedCellDefReactorPtr odDgAttachDefinitionReactor(const OdDgElementId& child, const OdDgElementId& definition)
{
  OdDgElementPtr e = child.openObject();
  if (e.isNull())
    return OdDgSharedCellDefReactorPtr();
  for (const OdDgElementReactorPtr& r : e->getReactors())
    if (OdDgSharedCellDefReactor* found = dynamic_cast<OdDgSharedCellDefReactor*>(r.get()))
    {
      found->setDefinitionId(definition);
      return OdDgSharedCellDefReactorPtr(found);
    }
  OdDgSharedCellDefReactorPtr made = OdRxObjectImpl<OdDgSharedCellDefReactor>::createObject();
  made->setDefinitionId(definition);
  e->addReactor(made.get());
  return made;
}

// Called when a child changes. The definition is found through its id, and if it no longer opens
// nothing happens.
void OdDgSharedCellDefReactor::modified(const OdDgElement*)
{
  OdDgElementPtr e = m_definition.openObject();
  if (OdDgSharedCellDefinition* def = dynamic_cast<OdDgSharedCellDefinition*>(e.get()))
    def->notifyReferences();
}

void OdDgSharedCellDefinition::notifyReferences()
{
  // Nothing is kept per reference: each draws and measures through the
  // definition. What the definition keeps from its children goes, and the
  // graphics system redraws each reference it holds.
  setExtentsStale(true);
  m_displayArrayStale = true;
  // A copy, so references may register or leave while the others are being told.
  const OdDgElementIdSet references = m_references;
  for (const OdDgElementId& id : references)
  {
    if (id.isNull() || id.isErased())
      continue;
    const OdDgElementPtr reference = id.openObject();
    if (reference.isNull())
      continue;
    if (!reference->isKindOf(OdDgGraphicsElement::desc()))
      throw OdError(eNotThatKindOfClass);
    odDgTellGsModelModified(reference.get());
  }
}

void OdDgSharedCellDefinition::moveToModel(const OdDgElementId& modelId)
{
  // Without the units adaptation: what a definition holds is placed by its
  // references, which take the model's units themselves; scaling it here
  // would scale every placement twice.
  odDgMoveRecordToModel(*this, modelId);
  // Without an id there is nothing the reactors could point back to.
  if (elementId().isNull())
    return;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(childIds()))
    if (!id.isNull() && !id.isErased() && id.isLoaded())
      odDgAttachDefinitionReactor(id, elementId());
}

// Does its work once per definition; children added later get their reactor in add. Only loaded
// children are visited, so a first reference does not pull the whole definition into memory.
void OdDgSharedCellDefinition::attachChildReactors()
{
  if (m_childReactorsAttached)
    return;
  m_childReactorsAttached = true;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(childIds()))
    if (!id.isNull() && !id.isErased() && id.isLoaded())
      odDgAttachDefinitionReactor(id, elementId());
}

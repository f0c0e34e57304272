// Complex strings and shapes: members, segment table, record hooks,
// drawing, extents and explode. The curve queries over the whole chain are
// in DgComplexGeometry.cpp.
#include "geometry/DgComplexChainSupport.h"
#include "levels/DgElementDrawSymbology.h"
#include "geometry/DgClosedGradient.h"
#include "elements/DgMaterialLookup.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "elements/DgPendingMembers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgComplexTree.h"
#include "elements/DgElementCopy.h"
#include "storage/Dgn8FileController.h"
#include "storage/DgElementIterator.h"
#include "linkages/DgGeometryUtils.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgPoolLock.h"
#include "elements/DgOverruleLookup.h"
#include "elements/DgOverrules.h"
#include "geometry/DgMultiVertexRecord.h"
#include "database/DgHostAppServices.h"
#include "symbology/DgDrawUtilities.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "OdByteWriter.h"

using namespace OdDgChainSupport;

OdDgComplexString::OdDgComplexString() { initChainRecord(12); }
OdDgComplexShape::OdDgComplexShape() { initChainRecord(14); }

void OdDgComplexCurve::initChainRecord(int type)
{
  initNewRecord(type, 0, true);
  // A chain record: the element header and display block, the member count
  // and the chain word; the complex flag says that members follow.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  const OdUInt32 fixed = static_cast<OdUInt32>(kChainWordAt + 4);
  m_disp.wordsToFollow = m_disp.attributeOffset = (fixed - 4) / 2;
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_record.assign(fixed, 0);
  syncHeaderBytes();
  // No members yet, and the record says so.
  m_storedCount = {true, 0, childIds().size(), childListGeneration()};
}

// ---------------------------------------------------------------------------
// Record hooks

OdUInt32 OdDgComplexCurve::getChainWord() const
{
  const OdDgByteArray& r = recordBytes();
  if (r.size() < kChainWordAt + 4 || header().attributeStart() < kChainWordAt + 4)
    return 0;
  return readU32At(r, kChainWordAt);
}

void OdDgComplexCurve::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgCurveElement3d::readRecord(key, record, size);
  m_symbologyPending = true;
}

void OdDgComplexCurve::copyRecordFrom(const OdDgElement& other)
{
  OdDgCurveElement3d::copyRecordFrom(other);
  // Members held outside a database are copies of their own in the copy:
  // one member object in two chains would be edited through both.
  freeOwnedStubs();
  if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(&other))
  {
    for (const OdDgElementPtr& m : chain->heldChildren())
      if (OdDgElementPtr c = odDgCopyOfElement(*m))
        holdPendingChild(c.get());
    // A copy outside any database holds copies of the members: moving or
    // editing it must not reach the members of the chain it came from.
    if (!elementId().database() && !childIds().empty())
    {
      for (const OdDgElementId& id : childIds())
        if (!id.isErased())
          if (OdDgElementPtr m = id.openObject())
            if (OdDgElementPtr c = odDgCopyOfElement(*m))
              holdPendingChild(c.get());
      while (!childIds().empty())
        removeChildId(childIds().front());
    }
  }
  m_symbologyPending = true;
}

void OdDgComplexCurve::afterLoad()
{
  for (const Member& m : memberList(true))
    if (m.element.get())
      OdDgComplexCurveItemReactor::getOrAttach(m.element.get());
}

void OdDgComplexCurve::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgCurveElement3d::setLevelFromModel(attach, children, modelId);
  if (!attach)
    afterLoad();
}

namespace
{
// A member that takes any transform in place as a free copy of it would:
// a line string whose vertices read (it refuses nothing else), with no
// overrule to have a say, in a database whose setting scales line styles
// with the element (as a free copy's absent database does) and with no
// transaction that tells tags of the move.
bool movesInPlaceSurely(const OdDgElement& member)
{
  const OdRxClass* cls = member.isA();
  bool readable = false;
  if (cls == OdDgLineString2d::desc())
    readable = !static_cast<const OdDgLineString2d&>(member).vertexRecordPtr()->damaged;
  else if (cls == OdDgLineString3d::desc())
    readable = !static_cast<const OdDgLineString3d&>(member).vertexRecordPtr()->damaged;
  if (!readable || odDgOverruleFor<OdDgTransformOverrule>(&member))
    return false;
  const OdDgDatabase* db = member.database();
  if (!db)
    return true;
  if (db->activeTransactionCount() != 0)
    return false;
  return !db->appServices() || db->appServices()->getScaleLineStylesWithElement();
}
} // namespace

OdResult OdDgComplexCurve::transformRecord(const OdGeMatrix3d& xform)
{
  m_symbologyPending = true;
  const std::vector<Member> members = memberList(false);
  // Members that cannot refuse move where they are: no copy is needed to
  // keep the others in place.
  if (std::all_of(members.begin(), members.end(),
                  [](const Member& m) { return !m.element.get() || movesInPlaceSurely(*m.element); }))
  {
    for (const Member& m : members)
    {
      if (!m.element.get())
        continue;
      OpenForWrite open(m.element.get());
      // The chain says that its graphics changed; a member's own mark stays
      // as it was, as when it takes a moved copy's record.
      const bool graphicsChanged = m.element->getGraphicsChangedFlag();
      const OdResult r = odDgTransformComponent(*this, *m.element, xform);
      m.element->setGraphicsChangedFlag(graphicsChanged);
      if (r != eOk)
        return r;
      m.element->setModified(true);
    }
    return eOk;
  }
  // Every member moves, or none: a member that refuses leaves the others
  // where they were.
  std::vector<std::pair<OdDgElementPtr, OdDgElementPtr>> moved;
  for (const Member& m : members)
  {
    if (!m.element.get())
      continue;
    OdDgElementPtr copy = odDgCopyOfElement(*m.element);
    if (!copy.get())
      return eNotApplicable;
    copy->setOpenMode(kDgForWrite);
    const OdResult r = odDgTransformComponent(*this, *copy, xform);
    if (r != eOk)
      return r;
    moved.emplace_back(m.element, copy);
  }
  for (auto& pair : moved)
  {
    OpenForWrite open(pair.first.get());
    const OdDgElementId id = pair.first->elementId();
    const OdDgElementId owner = pair.first->storedOwnerId();
    pair.first->copyRecordFrom(*pair.second);
    pair.first->setElementId(id);
    pair.first->storeOwnerId(owner);
    pair.first->setModified(true);
  }
  return eOk;
}

OdResult OdDgComplexCurve::applyModelUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  m_symbologyPending = true;
  for (const Member& m : memberList(true))
  {
    if (!m.element.get())
      continue;
    OpenForWrite open(m.element.get());
    // The chain says that its graphics changed; a member's own mark stays
    // as it was.
    const bool graphicsChanged = m.element->getGraphicsChangedFlag();
    const OdResult r = m.element->applyModelUnitScale(factor);
    m.element->setGraphicsChangedFlag(graphicsChanged);
    if (r != eOk)
      return r;
    m.element->setModified(true);
  }
  scaleProperties(factor);
  followStoredRange(OdGeMatrix3d::scaling(factor));
  return eOk;
}

// ---------------------------------------------------------------------------
// Members

std::vector<OdDgComplexCurve::Member> OdDgComplexCurve::memberList(bool skipErased) const
{
  adoptPendingMembers();
  std::vector<Member> out;
  if (elementId().database() == nullptr)
  {
    // The pending list: members given to the chain (held, with no id of
    // their own) and the ids a hand-over left.
    for (const OdDgElementId& id : pendingChildren())
    {
      if (OdDgElement* e = heldPendingChild(id))
      {
        if (!skipErased || !(e->recordFlags() & OdDgRecordFlags::kErased))
          out.push_back({OdDgElementPtr(e), OdDgElementId()});
      }
      else if (!id.isNull() && !(skipErased && id.isErased()))
        out.push_back({id.openObject(), id});
    }
    return out;
  }
  for (const OdDgElementId& id : childIds())
  {
    if (skipErased && id.isErased())
      continue;
    out.push_back({id.openObject(), id});
  }
  return out;
}

void OdDgComplexCurve::adoptPendingMembers() const
{
  if (!elementId().database() || !hasOwnedStubs())
    return;
  OdDgComplexCurve* self = const_cast<OdDgComplexCurve*>(this);
  // The held members leave their stubs first; ids a hand-over left stay
  // pending for the element's own turn.
  std::vector<OdDgElementPtr> held;
  const std::vector<OdDgElementId> pending = pendingChildren();
  for (const OdDgElementId& id : pending)
    if (OdDgElement* member = heldPendingChild(id))
    {
      held.push_back(OdDgElementPtr(member));
      self->freeOwnedStub(id);
    }
  odDgAdoptPendingMembers(*self, held, [](OdDgElement& e) { OdDgComplexCurveItemReactor::getOrAttach(&e); });
  self->storeMemberCount();
}

OdDgElementId OdDgComplexCurve::pendingIdOf(const OdDgElement* member) const
{
  if (!member)
    return OdDgElementId();
  for (const OdDgElementId& id : pendingChildren())
    if (heldPendingChild(id) == member || (!id.isNull() && id.openObject().get() == member))
      return id;
  return OdDgElementId();
}

std::vector<OdDgElementPtr> OdDgComplexCurve::getMembers(bool skipErased) const
{
  std::vector<OdDgElementPtr> out;
  for (const Member& m : memberList(skipErased))
    if (m.element.get())
      out.push_back(m.element);
  return out;
}

OdSmartPtr<OdDgElementIterator> OdDgComplexCurve::createIterator(bool atBeginning, bool skipErased) const
{
  adoptPendingMembers();
  return newChildIterator(atBeginning, skipErased);
}

bool OdDgComplexCurve::isMemberContainer(const OdDgElement* element, int depth) const
{
  // Whether `element` is this chain or holds it somewhere below: adding it
  // would make the chain its own member.
  if (element == this)
    return true;
  const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(element);
  if (!chain || depth > kMaxNesting)
    return false;
  for (const OdDgElementPtr& m : chain->getMembers(false))
    if (isMemberContainer(m.get(), depth + 1))
      return true;
  return false;
}

void OdDgComplexCurve::appendMember(OdDgGraphicsElement* element)
{
  insertMemberAt(std::numeric_limits<int>::max(), element, false);
}

namespace
{
void checkNewMember(const OdDgElement* chain, OdDgGraphicsElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgDatabase* db = chain->elementId().database();
  OdDgDatabase* other = element->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
}
} // namespace

void OdDgComplexCurve::insertMemberAt(int position, OdDgGraphicsElement* element, bool skipErased)
{
  checkNewMember(this, element);
  if (isMemberContainer(element, 0))
    throw OdError(eInvalidInput);
  OdDgDatabase* db = elementId().database();
  OdDgElementPtr keep(element);
  if (!db)
  {
    // Held once: an element that is a member already moves.
    const OdDgElementId held = holdPendingChild(element);
    std::vector<OdDgElementId>& list = m_pendingChildren;
    list.erase(std::remove(list.begin(), list.end(), held), list.end());
    int counted = 0;
    auto at = list.begin();
    for (; at != list.end() && counted != position; ++at)
    {
      const OdDgElement* e = heldPendingChild(*at);
      const bool erased = e ? (e->recordFlags() & OdDgRecordFlags::kErased) != 0 : at->isErased();
      if (!skipErased || !erased)
        ++counted;
    }
    list.insert(at, held);
    element->storeOwnerId(OdDgElementId());
  }
  else
  {
    OdDgElementId id = element->elementId();
    if (id.isNull())
      id = db->addElement(element, 0, elementId());
    element->storeOwnerId(elementId());
    insertChildAt(position, id, skipErased);
  }
  if (element->recordFlags() & OdDgRecordFlags::kErased)
  {
    // An element outside any database has no erase of its own to undo.
    if (element->elementId().isNull())
      element->setRecordFlags(OdDgRecordFlags::kErased, false);
    else
      element->erase(false);
  }
  OdDgComplexCurveItemReactor::getOrAttach(element);
}

void OdDgComplexCurve::replaceMemberAt(int position, OdDgGraphicsElement* element, bool skipErased)
{
  checkNewMember(this, element);
  if (isMemberContainer(element, 0))
    throw OdError(eInvalidInput);
  std::vector<Member> list = memberList(skipErased);
  if (position < 0 || position >= static_cast<int>(list.size()))
    return;
  OdDgElementPtr keep(element);
  OdDgElementPtr old = list[position].element;
  OdDgDatabase* db = elementId().database();
  if (!db)
  {
    // The element takes the old member's place in the pending list (moving
    // from its own when it is a member already); the old one is let go.
    const OdDgElementId oldId = list[position].id.isNull() ? pendingIdOf(old.get()) : list[position].id;
    if (old.get() != element)
    {
      const OdDgElementId held = holdPendingChild(element);
      std::vector<OdDgElementId>& pending = m_pendingChildren;
      pending.erase(std::remove(pending.begin(), pending.end(), held), pending.end());
      const auto at = std::find(pending.begin(), pending.end(), oldId);
      if (at != pending.end())
        *at = held;
      else
        pending.push_back(held);
      releasePendingChild(oldId);
    }
  }
  else
  {
    OdDgElementId id = element->elementId();
    if (id.isNull())
      id = db->addElement(element, 0, elementId());
    element->storeOwnerId(elementId());
    replaceChildAt(position, id, skipErased);
  }
  if (old.get() && old.get() != element)
    old->storeOwnerId(OdDgElementId());
  OdDgComplexCurveItemReactor::getOrAttach(element);
}

void OdDgComplexCurve::removeMemberAt(int position, bool skipErased)
{
  std::vector<Member> list = memberList(skipErased);
  if (position < 0 || position >= static_cast<int>(list.size()))
    return;
  if (!elementId().database())
  {
    const OdDgElementId gone = list[position].id.isNull() ? pendingIdOf(list[position].element.get()) : list[position].id;
    // A held member's stub lives on (released), so that an id somebody
    // kept of it names no freed memory.
    if (!releasePendingChild(gone))
      m_pendingChildren.erase(std::remove(m_pendingChildren.begin(), m_pendingChildren.end(), gone),
                              m_pendingChildren.end());
  }
  else
    removeChildAt(position, skipErased);
  if (list[position].element.get())
    list[position].element->storeOwnerId(OdDgElementId());
}

void OdDgComplexCurve::storeMemberCount()
{
  // The stored count names every record that follows the chain in a file:
  // its members and what they hold.
  OdUInt32 count = 0;
  bool flat = elementId().database() != nullptr;
  for (const Member& m : memberList(false))
  {
    ++count;
    if (m.element.get())
      count += m.element->countDescendants(false);
    flat = flat && m.element.get() && !m.element->keepsComponents();
  }
  putMemberCount(count, flat);
}

void OdDgComplexCurve::putMemberCount(OdUInt32 count, bool holds)
{
  OdUInt8 bytes[4];
  OdByteWriter(bytes, sizeof bytes).u32At(0, count);
  patchRecord(kMemberCountAt, bytes, 4);
  m_storedCount = {holds, count, childIds().size(), childListGeneration()};
}

void OdDgComplexCurve::storeMemberCountAfterAppend(const OdDgElement* element)
{
  // Counting every member again for each one appended makes a chain cost
  // the square of its length to build.
  StoredCount& stored = m_storedCount;
  const bool onlyThisAppended = stored.holds && elementId().database() && !hasOwnedStubs() &&
                                childIds().size() == stored.size + 1 &&
                                childListGeneration() == stored.generation + 1 && !childIds().empty() &&
                                childIds().back() == element->elementId() &&
                                readU32At(recordBytes(), kMemberCountAt) == stored.count;
  if (!onlyThisAppended || element->keepsComponents())
  {
    storeMemberCount();
    return;
  }
  putMemberCount(stored.count + 1 + element->countDescendants(false), true);
}

void OdDgComplexCurve::membersChanged()
{
  m_symbologyPending = true;
  storeMemberCount();
}

void OdDgComplexCurve::add(OdDgGraphicsElement* element)
{
  assertWriteEnabled(false, true);
  // Through the curve's own mark, so that a region bounded by the chain
  // learns of the new member.
  notifyGeometryChange(true);
  appendMember(element);
  m_symbologyPending = true;
  storeMemberCountAfterAppend(element);
}

void OdDgComplexCurve::invalidateCaches()
{
  assertWriteEnabled(true, true);
  m_symbologyPending = true;
}

void OdDgComplexCurve::set3dFlag(bool on)
{
  if (elementId().database())
    return;
  m_disp.setPropertyBit(11, on);
  m_threeD = on;
  syncHeaderBytes();
}

// ---------------------------------------------------------------------------
// Segments

bool OdDgComplexCurve::buildSegments(bool skipErased, OdDgComplexCurveSegmentArray& out) const
{
  out.clear();
  for (const Member& m : memberList(skipErased))
  {
    if (!m.element.get())
      continue;
    MemberCurve c(m.element.get());
    if (!c.isCurve())
      continue;
    OdGePoint3d s, e;
    double ps = 0.0, pe = 0.0;
    if (c.startPoint(s) != eOk || c.endPoint(e) != eOk || c.startParam(ps) != eOk || c.endParam(pe) != eOk)
    {
      out.clear();
      return false;
    }
    if (!out.empty() && !out.back().end.isEqualTo(s))
    {
      OdDgComplexCurveSegment gap;
      gap.length = out.back().end.distanceTo(s);
      gap.start = out.back().end;
      gap.end = s;
      out.push_back(gap);
    }
    double d0 = 0.0, d1 = 0.0;
    c.distAtParam(ps, d0);
    c.distAtParam(pe, d1);
    OdDgComplexCurveSegment seg;
    seg.length = std::fabs(d1 - d0);
    if (!std::isfinite(seg.length))
      seg.length = 0.0;
    seg.memberId = m.id;
    seg.member = m.element;
    seg.start = s;
    seg.end = e;
    out.push_back(seg);
  }
  if (!out.empty() && isClosedChain() && !out.back().end.isEqualTo(out.front().start))
  {
    OdDgComplexCurveSegment gap;
    gap.length = out.back().end.distanceTo(out.front().start);
    gap.start = out.back().end;
    gap.end = out.front().start;
    out.push_back(gap);
  }
  return true;
}

OdDgComplexCurveSegmentArray OdDgComplexCurve::getSegments(bool skipErased) const
{
  // Built afresh for every request: members change through their own
  // setters without telling their chain, so a kept table could be stale.
  OdDgComplexCurveSegmentArray segs;
  buildSegments(skipErased, segs);
  return segs;
}

OdUInt32 OdDgComplexCurve::getSegmentCount(bool skipErased) const
{
  return static_cast<OdUInt32>(getSegments(skipErased).size());
}

namespace
{
int memberPosition(const OdDgComplexCurveSegmentArray& segs, OdUInt32 index)
{
  int n = 0;
  for (OdUInt32 i = 0; i < index && i < segs.size(); ++i)
    n += segs[i].isGap() ? 0 : 1;
  return n;
}

void copySymbology(OdDgGraphicsElement& to, const OdDgElement& from)
{
  to.setColorIndex(from.getColorIndex());
  to.setLineStyleEntryId(from.getLineStyleEntryId());
  to.setLineWeight(from.getLineWeight());
  to.setElementClass(from.getElementClass());
  to.setLevelEntryId(from.getLevelEntryId());
  to.setThickness(from.getThickness(), false);
}
} // namespace

OdDgElementPtr OdDgComplexCurve::getSegmentElement(OdUInt32 index, bool skipErased, int openMode) const
{
  const OdDgComplexCurveSegmentArray segs = getSegments(skipErased);
  if (index >= segs.size())
    return OdDgElementPtr();
  const OdDgComplexCurveSegment& seg = segs[index];
  if (!seg.isGap())
  {
    if (openMode == kDgForWrite)
      seg.member->setOpenMode(kDgForWrite);
    return seg.member;
  }
  const bool threeD = get3dFlag();
  OdRxClass* cls = threeD ? OdDgLine3d::desc() : OdDgLine2d::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr made = OdDgElement::cast(cls->create().get());
  OdDgGraphicsElement* line = dynamic_cast<OdDgGraphicsElement*>(made.get());
  if (!line)
    throw OdError(eNotInitializedYet);
  OdGePoint3d start = seg.start, end = seg.end;
  const OdDgElement* prev = index > 0 && !segs[index - 1].isGap() ? segs[index - 1].member.get() : nullptr;
  if (prev)
  {
    OdGePoint3d p;
    if (MemberCurve(prev).endPoint(p) == eOk)
      start = p;
  }
  if (index + 1 < segs.size() && !segs[index + 1].isGap())
  {
    OdGePoint3d p;
    if (MemberCurve(segs[index + 1].member.get()).startPoint(p) == eOk)
      end = p;
  }
  // The points first: a new line takes them while its record is empty.
  if (OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(line))
    odDgSetLineEnds(c3, start, end);
  else if (OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(line))
    odDgSetLineEnds(c2, start, end);
  // The chain's database gives the line its defaults and its look-ups; the
  // neighbour's (or the chain's) symbology then overrides them.
  if (OdDgDatabase* db = database())
    line->setDatabaseDefaults(db, false);
  copySymbology(*line, prev ? *prev : static_cast<const OdDgElement&>(*this));
  return made;
}

void OdDgComplexCurve::setSegmentElement(OdUInt32 index, OdDgGraphicsElement* element, bool skipErased)
{
  assertWriteEnabled(true, true);
  notifyGeometryChange(true);
  const OdDgComplexCurveSegmentArray segs = getSegments(skipErased);
  if (index >= segs.size() || !element)
    return;
  const int position = memberPosition(segs, index);
  if (!segs[index].isGap())
    replaceMemberAt(position, element, skipErased);
  else
    insertMemberAt(position, element, skipErased);
  membersChanged();
}

void OdDgComplexCurve::insertSegmentElement(OdUInt32 index, OdDgGraphicsElement* element, bool skipErased)
{
  assertWriteEnabled(true, true);
  notifyGeometryChange(true);
  if (!element)
    return;
  const OdDgComplexCurveSegmentArray segs = getSegments(skipErased);
  const int position = index >= segs.size() ? std::numeric_limits<int>::max() : memberPosition(segs, index);
  insertMemberAt(position, element, skipErased);
  membersChanged();
}

void OdDgComplexCurve::removeSegmentElement(OdUInt32 index, bool skipErased)
{
  assertWriteEnabled(true, true);
  notifyGeometryChange(true);
  const OdDgComplexCurveSegmentArray segs = getSegments(skipErased);
  if (index >= segs.size() || segs[index].isGap())
    return;
  removeMemberAt(memberPosition(segs, index), skipErased);
  membersChanged();
}

// ---------------------------------------------------------------------------
// Copy, extents, explode

void OdDgComplexCurve::copyFrom(const OdRxObject* source)
{
  const OdDgComplexCurve* from = dynamic_cast<const OdDgComplexCurve*>(source);
  if (!source)
    throw OdError(eNullObjectPointer);
  if (!dynamic_cast<const OdDgElement*>(source))
    throw OdError(eNotThatKindOfClass);
  if (!from || from->isA() != isA())
    throw OdError(eWrongObjectType);
  if (from == this)
    return;
  assertWriteEnabled(true, true);
  // The clones are made before anything changes, so that a member that
  // cannot be copied leaves this chain as it was.
  std::vector<OdDgElementPtr> clones;
  for (const OdDgElementPtr& m : from->getMembers(true))
  {
    OdDgElementPtr c = odDgCopyOfElement(*m);
    if (!c.get() || !dynamic_cast<OdDgGraphicsElement*>(c.get()))
      throw OdError(eNotApplicable);
    clones.push_back(c);
  }
  const std::vector<Member> former = memberList(false);
  const std::vector<OdDgElementId> formerIds = childIds();
  odDgCopyElement(*this, source);
  // The source's member ids came with its record; the members here are the
  // former ones until the clones replace them.
  while (!childIds().empty())
    removeChildId(childIds().front());
  for (const OdDgElementId& id : formerIds)
    appendChildId(id);
  for (const Member& m : former)
  {
    if (!m.element.get())
      continue;
    OpenForWrite open(m.element.get());
    for (const OdDgElementReactorPtr& r : std::vector<OdDgElementReactorPtr>(m.element->getReactors()))
      m.element->removeReactor(r.get());
    if (m.id.isNull())
      m.element->setRecordFlags(OdDgRecordFlags::kErased, true);
    else if (!m.id.isErased())
      m.element->erase(true);
  }
  freeOwnedStubs();
  for (const OdDgElementPtr& c : clones)
  {
    c->setOpenMode(kDgForWrite);
    appendMember(static_cast<OdDgGraphicsElement*>(c.get()));
  }
  membersChanged();
}

OdResult OdDgComplexCurve::subGetGeomExtents(OdGeExtents3d& extents) const
{
  extents = OdGeExtents3d(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  NestingGuard guard;
  if (!guard.ok())
    return eOk;
  adoptPendingMembers();
  std::vector<OdDgElementId> ids;
  std::vector<OdDgElementPtr> held;
  if (elementId().database())
    ids = childIds();
  else
    for (const Member& m : memberList(true))
      if (m.element.get())
        held.push_back(m.element);
  const std::size_t n = ids.empty() ? held.size() : ids.size();
  for (std::size_t i = 0; i < n; ++i)
  {
    OdGeExtents3d e(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
    if (!ids.empty())
    {
      const OdDgElementId& id = ids[i];
      if (id.isErased())
        continue;
      // Members measure themselves (loading them when they wait in the
      // file), so that the chain's box is the union of what they give.
      if (OdDgElementPtr m = id.openObject())
        m->getGeomExtents(e);
    }
    else
    {
      if (held[i]->recordFlags() & OdDgRecordFlags::kErased)
        continue;
      held[i]->getGeomExtents(e);
    }
    const OdGePoint3d& lo = e.minPoint();
    const OdGePoint3d& hi = e.maxPoint();
    if (!(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z))
      continue;
    const OdGePoint3d& a = extents.minPoint();
    const OdGePoint3d& b = extents.maxPoint();
    if (!(b.x >= a.x && b.y >= a.y && b.z >= a.z))
      extents.set(lo, hi);
    else
      extents.set(OdGePoint3d(std::min(a.x, lo.x), std::min(a.y, lo.y), std::min(a.z, lo.z)),
                  OdGePoint3d(std::max(b.x, hi.x), std::max(b.y, hi.y), std::max(b.z, hi.z)));
  }
  return eOk;
}

void OdDgComplexCurve::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  // Members given while the chain was outside a database join it first.
  adoptPendingMembers();
  cloneChildrenInto(pieces);
}

// ---------------------------------------------------------------------------
// Symbology, stroke points, normal

bool OdDgComplexCurve::isSymbologyUniform() const
{
  // Computed for every request (see getSegments), under the chain's pool
  // lock: the answer is kept in the chain, and drawings on several loading
  // threads may ask at once.
  OdDgElementPoolLock lock(elementId(), database());
  return computeSymbologyUniform();
}

bool OdDgComplexCurve::computeSymbologyUniform() const
{
  OdDgElementPoolLock lock(elementId(), database());
  bool uniform = true;
  bool haveRef = false;
  OdUInt32 color = 0, cls = 0;
  OdInt32 weight = 0, style = 0;
  OdUInt32 level = 0;
  OdGiDgLinetypeModifiers mods;
  double scale = 1.0;
  for (const OdDgElementPtr& m : getMembers(true))
  {
    const OdDgCurveElement2d* c2 = dynamic_cast<const OdDgCurveElement2d*>(m.get());
    const OdDgCurveElement3d* c3 = dynamic_cast<const OdDgCurveElement3d*>(m.get());
    if (!c2 && !c3)
      continue;
    const OdGiDgLinetypeModifiers mm = c2 ? c2->getLineStyleModifiers() : c3->getLineStyleModifiers();
    const double ms = c2 ? c2->getLineStyleScale() : c3->getLineStyleScale();
    if (!haveRef)
    {
      color = m->getColorIndex();
      cls = m->getElementClass();
      weight = m->getLineWeight();
      style = m->getLineStyleEntryId();
      level = m->getLevelEntryId();
      mods = mm;
      scale = ms;
      haveRef = true;
    }
    else if (m->getColorIndex() != color || m->getElementClass() != cls || m->getLineWeight() != weight ||
             m->getLineStyleEntryId() != style || m->getLevelEntryId() != level || !sameModifiers(mm, mods) ||
             std::fabs(ms - scale) > 1e-10 || (modifierFlags(mm) & 0x0C) == 0x0C)
    {
      uniform = false;
      break;
    }
    if (hasDisconnect(m.get()))
    {
      uniform = false;
      break;
    }
  }
  m_symbologyUniform = uniform;
  m_symbologyPending = false;
  return uniform;
}

bool OdDgComplexCurve::getStrokePoints(std::vector<OdGePoint3d>& points, double tolerance) const
{
  return odDgCollectComplexChainPoints(getMembers(true), points, false, tolerance);
}

bool OdDgComplexCurve::getNormal(OdGeVector3d& normal) const
{
  if (!get3dFlag())
  {
    normal = OdGeVector3d::kZAxis;
    return true;
  }
  std::vector<OdGePoint3d> all;
  for (const OdDgElementPtr& m : getMembers(true))
  {
    const OdInt32 type = m->getElementType();
    if (type == 15 || type == 16 || type == 27)
    {
      // Conics and splines know their plane from their kit curve.
      if (planeNormalOf(m.get(), normal))
        return true;
      // Otherwise its points count with the others'.
    }
    std::vector<OdGePoint3d> piece;
    if (odDgStrokeCurveElement(m.get(), 1e-4, piece))
      all.insert(all.end(), piece.begin(), piece.end());
  }
  if (all.size() <= 1)
    return false;
  normal = computePointListNormal(all, true, 1e-5, 0.01);
  return true;
}

// ---------------------------------------------------------------------------
// Drawing

bool OdDgComplexCurve::isExtendedChain() const
{
  // Chains of an extended type draw their members as they are.
  for (const OdDgXAttributeEntry& x : getXAttributes(0x56EC0000))
  {
    if (x.xAttributeId != 1 || x.data.size() < 4)
      continue;
    const OdUInt32 type = OdByteReader(x.data.data(), x.data.size()).u32At(0);
    if (type == 0x58D30007 || type == 0x58D30008)
      return true;
  }
  return false;
}

bool OdDgComplexCurve::drawChain(OdGiWorldDraw* wd, bool close) const
{
  if (!wd)
    return true;
  NestingGuard guard;
  if (!guard.ok())
    return true;
  const std::vector<OdDgElementPtr> members = getMembers(true);
  if (isExtendedChain())
  {
    for (const OdDgElementPtr& m : members)
      wd->geometry().draw(m.get());
    return true;
  }
  OdGePoint3d ref;
  const bool haveRef = odDgGetElementStartPoint(this, ref);
  double deviation = haveRef ? computeScaledDeviation(wd, kOdGiMaxDevForCurve, ref) : 0.0;
  if (!(deviation > 0.0) || !std::isfinite(deviation))
    deviation = 0.0;
  if (isSymbologyUniform())
  {
    if (!haveRef)
      return true;
    std::vector<OdGePoint3d> points;
    if (!odDgCollectComplexChainPoints(members, points, true, deviation))
      return true;
    if (close && !points.back().isEqualTo(points.front()))
      points.push_back(points.front());
    if (std::fabs(getThickness()) > 1e-10)
    {
      const OdGeVector3d n = computePointListNormal(points, true, deviation, 0.01);
      wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.data(), &n, nullptr, -1);
    }
    else
      wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.data(), nullptr, nullptr, -1);
    return true;
  }
  OdGePoint3d prevEnd = haveRef ? ref : OdGePoint3d();
  // Ends meet when they are apart by no more than the draw's deviation or
  // the rounding their coordinates carry: a member's end and the next one's
  // start computed apart (an arc's end from its angles, say) differ in
  // their last digits, and a draw asking for no deviation would otherwise
  // draw that difference as a line of its own, which the same chain moved
  // elsewhere rounds away.
  auto meets = [deviation](const OdGePoint3d& a, const OdGePoint3d& b) {
    const double size = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    const double t = std::max(deviation, 1e-10 * size);
    return a.isEqualTo(b, OdGeTol(t, t));
  };
  bool first = true;
  for (const OdDgElementPtr& m : members)
  {
    if (!dynamic_cast<const OdDgGraphicsElement*>(m.get()))
      continue;
    MemberCurve c(m.get());
    OdGePoint3d s = prevEnd, e = prevEnd;
    if (c.isCurve())
    {
      if (c.startPoint(s) != eOk)
        s = prevEnd;
      if (c.endPoint(e) != eOk)
        e = prevEnd;
    }
    if (!first && !meets(prevEnd, s))
    {
      const OdGePoint3d gap[2] = {prevEnd, s};
      wd->geometry().polyline(2, gap, nullptr, nullptr, -1);
    }
    wd->geometry().draw(m.get());
    prevEnd = e;
    first = false;
  }
  return true;
}

bool OdDgComplexShape::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // A print style the shape's traits name prints its members too.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), false, wd->context());
  // A gradient fills the area first; in standard display its outline flag
  // asks for the shape's own drawing on top.
  bool result = true, linkagesDrawn = false, gradientOutline = false;
  if (odDgDrawClosedGradient(*this, wd, gradientOutline))
  {
    result = OdDgElement::subWorldDraw(wd);
    if (wd->regenType() != kOdGiStandardDisplay || !gradientOutline)
      return result;
    linkagesDrawn = true;
  }
  OdGePoint3d start;
  if (!odDgGetElementStartPoint(this, start))
    return true;
  // A chain of an extended type fills as any other; only its outline
  // (drawChain) is its members as they are.
  if (!odDgIsClosedAreaFilled(wd))
  {
    result = drawChain(wd, true);
    return linkagesDrawn ? result : OdDgElement::subWorldDraw(wd);
  }
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const OdGiFillType was = traits.fillType();
  traits.setFillType(kOdGiFillAlways);
  // The members' own symbology shows over the fill only in the wireframe
  // display; a shaded or rendered area and a uniform one are the fill.
  bool outline = wd->regenType() == kOdGiStandardDisplay && !isSymbologyUniform();
  {
    OdDgMapperScope mapperScope(traits);
    std::vector<OdGePoint3d> boundary, points, coords;
    std::vector<OdInt32> faces;
    double deviation = computeScaledDeviation(wd, kOdGiMaxDevForCurve, start);
    if (!(deviation > 0.0) || !std::isfinite(deviation))
      deviation = 0.0;
    if (odDgCollectComplexChainPoints(getMembers(true), boundary, true, deviation) &&
        getFillShell(boundary, deviation, points, faces))
    {
      mapFillTexture(wd, points, mapperScope, coords);
      OdGiVertexData vertexData;
      vertexData.setMappingCoords(coords.empty() ? nullptr : coords.data());
      wd->geometry().shell(static_cast<OdInt32>(points.size()), points.data(), static_cast<OdInt32>(faces.size()),
                           faces.data(), nullptr, nullptr, coords.empty() ? nullptr : &vertexData);
    }
    else
    {
      // A boundary that gives no area leaves the shape unfilled for this
      // drawing: its members are drawn as those of a shape without fill.
      outline = true;
    }
  }
  traits.setFillType(was);
  if (outline)
    result = drawChain(wd, true);
  if (!linkagesDrawn)
    result = OdDgElement::subWorldDraw(wd);
  return result;
}

bool OdDgComplexShape::mapFillTexture(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points,
                                      OdDgMapperScope& lend, std::vector<OdGePoint3d>& coords) const
{
  coords.clear();
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  OdDgElementPtr held;
  if (points.empty() || !odDgMappedMaterial(traits, wd->regenType(), held))
    return false;
  // The texture is placed about the middle of the shape's box, in the
  // material's own axes.
  OdGeExtents3d box(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  if (getGeomExtents(box) != eOk || !box.isValidExtents())
  {
    box = OdGeExtents3d();
    for (const OdGePoint3d& p : points)
      box.addPoint(p);
  }
  const OdGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
  OdDgMaterialMapperPlacement placement;
  placement.origin = centre;
  placement.parametricOrigin = OdGePoint3d::kOrigin;
  if (!odDgLendMaterialMapper(*this, *wd, odDgModelToWorldScale(wd->geometry()), placement, lend))
    return false;
  const OdDgElementId materialId(reinterpret_cast<OdDgElementStub*>(traits.material()));
  if (!odDgComputeMaterialMapper(&materialId, points, wd->regenType(), traits, lend, true, true, coords))
  {
    coords.clear();
    return false;
  }
  return true;
}

OdUInt32 OdDgComplexShape::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 flags = OdDgGraphicsElement::subSetAttributes(traits);
  if (!traits || !isSymbologyUniform())
    return flags | 0x40;
  for (const OdDgElementPtr& member : getMembers(true))
  {
    if (member.isNull() || !member->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    // What fills the area stays the shape's own.
    OdDbStub* const material = traits->material();
    const OdGiMapper* const mapper = traits->mapper();
    const OdCmEntityColor secondary = traits->secondaryTrueColor();
    const bool fill = (traits->drawFlags() & 0x8000u) != 0;
    flags = member->setAttributes(traits);
    traits->setMaterial(material);
    traits->setMapper(mapper);
    traits->setSecondaryTrueColor(secondary);
    traits->setDrawFlags(fill ? traits->drawFlags() | 0x8000u : traits->drawFlags() & ~0x8000u);
    if (getPropertyBit7())
      flags |= 0x10;
    break;
  }
  return flags | 0x40;
}

bool OdDgComplexCurve::getFillShell(const std::vector<OdGePoint3d>& outline, double deviation,
                                    std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces) const
{
  std::shared_ptr<const FillShell> held;
  {
    OdDgElementPoolLock lock(elementId(), database());
    held = m_fillShell;
  }
  if (!held || std::fabs(held->deviation - deviation) > 1e-10 || held->outline != outline)
  {
    auto made = std::make_shared<FillShell>();
    made->deviation = deviation;
    made->outline = outline;
    odDgEvenOddFillShell(outline, get3dFlag(), made->points, made->faces);
    held = made;
    OdDgElementPoolLock lock(elementId(), database());
    m_fillShell = held;
  }
  points = held->points;
  faces = held->faces;
  return !faces.empty();
}

bool OdDgComplexShape::buildPlanarFaceData(OdDgPlanarFaceData& data) const
{
  std::vector<OdGePoint3d> stroke;
  if (!getStrokePoints(stroke, planarFaceDeviation(data)))
    return false;
  OdGePoint3dArray points;
  points.reserve(static_cast<unsigned>(stroke.size()));
  for (const OdGePoint3d& p : stroke)
    points.push_back(p);
  return addPlanarFaceLoop(data, points);
}

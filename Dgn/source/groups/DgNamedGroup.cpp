// The named group header and component records, the member list loaded
// from and saved into the components, and the member operations.
#include "groups/DgNamedGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgPoolLock.h"
#include "elements/DgWriteModeScope.h"
#include "OdGiGeometry.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "record/DgRecordView.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kMemberApplicationId = 9998;
constexpr OdUInt32 kMemberCloneOption = 2;

// The flag word of a member from its stored value: truncated toward zero,
// its low 32 bits. Values out of the 64-bit range (or not numbers) give 0
// rather than an undefined conversion.
OdUInt32 flagsFromValue(double value)
{
  if (!(std::fabs(value) < 9.2e18))
    return 0;
  return static_cast<OdUInt32>(static_cast<OdUInt64>(static_cast<OdInt64>(std::trunc(value))));
}

OdDgNamedGroupItem itemOf(const std::vector<OdUInt64>& path, double value)
{
  OdDgNamedGroupItem item;
  item.setPath(path);
  item.setFlags(flagsFromValue(value));
  return item;
}

// Appends the members of one dependency linkage of root type 1, 5 or 6;
// other root types add nothing.
void decodeLinkage(const OdDgAttributeLinkage* linkage, OdDgNamedGroupItemArray& out)
{
  if (OdSmartPtr<OdDgDepLinkageElementIdVImpl> one = OdDgDepLinkageElementIdVImpl::cast(linkage))
  {
    for (OdUInt32 i = 0; i < one->getCount(); ++i)
    {
      const OdDgDepElementIdV e = one->getItemAt(i);
      out.push_back(itemOf({e.elementHandle}, e.value));
    }
  }
  else if (OdSmartPtr<OdDgDepLinkageFarElementIdVImpl> two = OdDgDepLinkageFarElementIdVImpl::cast(linkage))
  {
    // The two handles in their stored order.
    for (OdUInt32 i = 0; i < two->getCount(); ++i)
    {
      const OdDgDepFarElementIdV e = two->getItemAt(i);
      out.push_back(itemOf({e.elementHandle, e.referenceAttachmentHandle}, e.value));
    }
  }
  else if (OdSmartPtr<OdDgDepLinkagePathImpl> paths = OdDgDepLinkagePathImpl::cast(linkage))
  {
    for (OdUInt32 i = 0; i < paths->getCount(); ++i)
    {
      const OdDgDepPath e = paths->getItemAt(i);
      out.push_back(itemOf(e.idPath, e.value));
    }
  }
}

// Every 0x56D0 linkage of the element, decoded in store order.
void readComponentMembers(const OdDgElement& component, OdDgNamedGroupItemArray& out)
{
  for (const OdDgLinkageBytes* raw : component.linkages().linkages(kDependencyLinkage))
  {
    OdDgAttributeLinkagePtr linkage = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    if (!OdDgDependencyLinkage::cast(linkage.get()))
      throw OdError(eNotThatKindOfClass);
    decodeLinkage(linkage.get(), out);
  }
}

template <class Impl>
OdSmartPtr<Impl> newMemberLinkage()
{
  OdSmartPtr<Impl> linkage = Impl::createObject();
  if (linkage.isNull())
    throw OdError(eNotInitializedYet);
  linkage->setAppId(kMemberApplicationId);
  linkage->setAppValue(0);
  linkage->setBits8To9(kMemberCloneOption);
  return linkage;
}

void appendOrThrow(OdDgElement& element, const OdDgAttributeLinkage& linkage)
{
  const OdResult r = odDgAppendLinkage(element, linkage);
  if (r != eOk)
    throw OdError(r);
}

// Who is being drawn or measured on this thread: a group met again while
// its own members are drawn (it holds itself, directly or through other
// groups) is passed over instead of recursing without end.
thread_local std::vector<const void*> g_groupsInProgress;

class GroupVisit
{
public:
  explicit GroupVisit(const void* key) : m_key(key)
  {
    for (const void* k : g_groupsInProgress)
      if (k == key)
        return;
    g_groupsInProgress.push_back(key);
    m_entered = true;
  }
  ~GroupVisit()
  {
    if (m_entered)
      g_groupsInProgress.pop_back();
  }
  GroupVisit(const GroupVisit&) = delete;
  GroupVisit& operator=(const GroupVisit&) = delete;
  bool entered() const { return m_entered; }

private:
  const void* m_key;
  bool m_entered = false;
};
} // namespace

// ---------------------------------------------------------------------------
// Member entry

OdDgNamedGroupItem::OdDgNamedGroupItem() : m_path(std::make_shared<const std::vector<OdUInt64>>()) {}

void OdDgNamedGroupItem::getPath(std::vector<OdUInt64>& path) const
{
  path.clear();
  path = *m_path;
}

void OdDgNamedGroupItem::setPath(const std::vector<OdUInt64>& path)
{
  m_path = std::make_shared<const std::vector<OdUInt64>>(path);
}

// ---------------------------------------------------------------------------
// Component

OdDgNamedGroupComponent::OdDgNamedGroupComponent() { initNewRecord(111, 0, false); }

bool OdDgNamedGroupComponent::setMembers(const OdDgNamedGroupItemArray& members)
{
  assertWriteEnabled();
  // The linkages are made aside first, so that a member the encoding cannot
  // hold leaves the component as it was.
  std::vector<OdDgAttributeLinkagePtr> made;
  if (!members.empty())
  {
    const OdUInt32 length = members.front().getPathLength();
    if (length == 1)
    {
      OdSmartPtr<OdDgDepLinkageElementIdVImpl> one = newMemberLinkage<OdDgDepLinkageElementIdVImpl>();
      for (const OdDgNamedGroupItem& m : members)
      {
        if (m.getPathLength() < 1)
          throw OdError(eInvalidIndex);
        OdDgDepElementIdV e;
        e.elementHandle = m.path()[0];
        e.value = static_cast<double>(m.getFlags());
        one->append(e);
      }
      made.push_back(one);
    }
    else if (length == 2)
    {
      OdSmartPtr<OdDgDepLinkageFarElementIdVImpl> two = newMemberLinkage<OdDgDepLinkageFarElementIdVImpl>();
      for (const OdDgNamedGroupItem& m : members)
      {
        if (m.getPathLength() < 2)
          throw OdError(eInvalidIndex);
        OdDgDepFarElementIdV e;
        e.elementHandle = m.path()[0];
        e.referenceAttachmentHandle = m.path()[1];
        e.value = static_cast<double>(m.getFlags());
        two->append(e);
      }
      made.push_back(two);
    }
    else if (length >= 3)
    {
      // One path linkage per member, whatever its length: a later empty
      // path is kept as an empty path rather than lost.
      for (const OdDgNamedGroupItem& m : members)
      {
        OdSmartPtr<OdDgDepLinkagePathImpl> path = newMemberLinkage<OdDgDepLinkagePathImpl>();
        OdDgDepPath e;
        e.idPath = m.path();
        e.value = static_cast<double>(m.getFlags());
        path->append(e);
        made.push_back(path);
      }
    }
  }
  removeLinkages(kDependencyLinkage);
  for (const OdDgAttributeLinkagePtr& l : made)
    appendOrThrow(*this, *l);
  return true;
}

bool OdDgNamedGroupComponent::getMembers(OdDgNamedGroupItemArray& members) const
{
  members.clear();
  readComponentMembers(*this, members);
  return true;
}

// ---------------------------------------------------------------------------
// Header record

OdDgNamedGroupHeader::OdDgNamedGroupHeader()
{
  initNewRecord(110, 0, false);
  // A complex control record: the component count, then the group's fields.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  m_disp.wordsToFollow = m_disp.attributeOffset =
      static_cast<OdUInt32>((CDGDispHeader::kHeaderSize + 4 + kFieldsSize - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_record.assign(CDGDispHeader::kHeaderSize + 4 + kFieldsSize, 0);
  syncHeaderBytes();
}

std::size_t OdDgNamedGroupHeader::fieldsOffset() const
{
  return OdDgRecord::kHeaderSize + (isComplex() ? 4u : 0u);
}

void OdDgNamedGroupHeader::encodeFields(OdUInt8* out) const
{
  auto put32 = [&out](OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      *out++ = static_cast<OdUInt8>(v >> (8 * i));
  };
  auto put16 = [&out](OdUInt16 v) {
    *out++ = static_cast<OdUInt8>(v);
    *out++ = static_cast<OdUInt8>(v >> 8);
  };
  // The leading word is reserved and always written as 0.
  put32(0);
  put32(m_flags);
  put32(m_modes);
  put16(m_option1);
  put16(m_option2);
  for (OdUInt32 w : m_reserved)
    put32(w);
}

void OdDgNamedGroupHeader::decodeFields()
{
  m_flags = m_modes = 0;
  m_option1 = m_option2 = 0;
  std::memset(m_reserved, 0, sizeof(m_reserved));
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = fieldsOffset();
  const std::size_t end = std::min<std::size_t>(r.size(), OdDgRecordView(r).fieldsEnd());
  // A record too short for the fields keeps the values of a new group.
  if (end < at + kFieldsSize)
    return;
  OdByteReader in(r.data() + at, kFieldsSize);
  in.skip(4);
  m_flags = in.readU32();
  m_modes = in.readU32();
  m_option1 = in.readU16();
  m_option2 = in.readU16();
  for (OdUInt32& w : m_reserved)
    w = in.readU32();
}

void OdDgNamedGroupHeader::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  // A changed list of a group without components has no stored copy to
  // come back from: a record read again (the handle a group is given on
  // joining a database, say) must not lose it.
  const bool keepUnsaved = m_membersModified && childIds().empty();
  OdDgElement::readRecord(key, record, size);
  decodeFields();
  m_display.clear();
  m_displayStale = true;
  if (keepUnsaved)
    return;
  // The components hold the members of the record read.
  m_members.clear();
  m_membersLoaded = false;
  m_membersModified = false;
}

void OdDgNamedGroupHeader::writeRecord(OdDgByteArray& record) const
{
  OdDgElement::writeRecord(record);
  const std::size_t at = fieldsOffset();
  if (record.size() < OdDgRecord::kHeaderSize || OdDgRecordView(record).fieldsEnd() < at + kFieldsSize)
    return;
  encodeFields(record.data() + at);
}

void OdDgNamedGroupHeader::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  if (const OdDgNamedGroupHeader* g = dynamic_cast<const OdDgNamedGroupHeader*>(&other))
  {
    m_flags = g->m_flags;
    m_modes = g->m_modes;
    m_option1 = g->m_option1;
    m_option2 = g->m_option2;
    std::memcpy(m_reserved, g->m_reserved, sizeof(m_reserved));
    m_members = g->m_members;
    m_membersLoaded = g->m_membersLoaded;
    m_membersModified = g->m_membersModified;
  }
  else
    decodeFields();
  m_display.clear();
  m_displayStale = true;
}

void OdDgNamedGroupHeader::setFlag(OdUInt32 bit, bool on)
{
  assertWriteEnabled();
  m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
}

void OdDgNamedGroupHeader::setModeBits(unsigned shift, OdUInt32 mode)
{
  assertWriteEnabled();
  m_modes = (m_modes & ~(3u << shift)) | ((mode & 3u) << shift);
}

void OdDgNamedGroupHeader::setOption1(bool on)
{
  assertWriteEnabled();
  m_option1 = on ? 1 : 0;
}

void OdDgNamedGroupHeader::setOption2(bool on)
{
  assertWriteEnabled();
  m_option2 = on ? 1 : 0;
}

void OdDgNamedGroupHeader::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
}

void OdDgNamedGroupHeader::setDescription(const OdString& description)
{
  assertWriteEnabled();
  setStringLinkageText(kDescriptionKey, description);
}

// ---------------------------------------------------------------------------
// Member list

void OdDgNamedGroupHeader::loadMembers() const
{
  if (m_membersLoaded)
    return;
  m_membersLoaded = true;
  m_membersModified = false;
  m_members.clear();
  for (const OdDgElementId& id : std::vector<OdDgElementId>(childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    readComponentMembers(*child, m_members);
  }
}

void OdDgNamedGroupHeader::saveMembers()
{
  if (!m_membersModified)
    return;
  // Components live in a database: a group outside one (one only bound to
  // a database as well, which has no id to own them) keeps its list to be
  // saved once it has joined.
  const OdDgElementId self = elementId();
  OdDgDatabase* db = self.database();
  if (!db)
    return;
  OdDgNamedGroupItemArray lists[3];
  for (const OdDgNamedGroupItem& m : m_members)
  {
    const OdUInt32 n = m.getPathLength();
    lists[n == 1 ? 0 : n == 2 ? 1 : 2].push_back(m);
  }
  // The third component is encoded by its first member: one with an
  // empty path would store none of them. The long paths go first, the
  // empty ones after them, each kind in member order, so that every member
  // gets a path linkage of its own.
  std::stable_partition(lists[2].begin(), lists[2].end(),
                        [](const OdDgNamedGroupItem& m) { return m.getPathLength() != 0; });
  OdRxClass* cls = OdDgNamedGroupComponent::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  // The new components are made complete before anything of the old ones
  // goes: a failure here leaves the stored members as they were.
  std::vector<OdDgNamedGroupComponentPtr> made;
  for (const OdDgNamedGroupItemArray& list : lists)
  {
    if (list.empty())
      continue;
    OdDgNamedGroupComponentPtr component = OdDgNamedGroupComponent::cast(cls->create().get());
    if (component.isNull())
      throw OdError(eNotInitializedYet);
    component->setMembers(list);
    made.push_back(component);
  }
  std::vector<OdDgElementId> added;
  for (const OdDgNamedGroupComponentPtr& c : made)
    added.push_back(db->addElement(c.get(), 0, self));
  // Then the old components are erased and the new ones take their place.
  for (const OdDgElementId& old : std::vector<OdDgElementId>(childIds()))
  {
    if (old.isNull())
      continue;
    if (!old.isErased())
    {
      OdDgElementPtr child = db->openForWrite(old);
      if (!child.isNull())
        child->erase(true);
    }
    removeChildId(old);
  }
  for (const OdDgElementId& id : added)
    if (!id.isNull())
      appendChildId(id);
  m_membersModified = false;
}

void OdDgNamedGroupHeader::prepareForSave()
{
  if (!m_membersModified)
    return;
  // Saving runs on a group open for read as well: it is open for write
  // only for the rewrite, and back in its mode on every way out.
  OdDgWriteModeScope writing(*this);
  saveMembers();
}

OdUInt32 OdDgNamedGroupHeader::getMemberCount() const
{
  loadMembers();
  return static_cast<OdUInt32>(m_members.size());
}

OdDgNamedGroupItem OdDgNamedGroupHeader::getMember(OdUInt32 index) const
{
  loadMembers();
  return index < m_members.size() ? m_members[index] : OdDgNamedGroupItem();
}

bool OdDgNamedGroupHeader::admits(const OdDgNamedGroupItem& member, const OdDgNamedGroupItem* replaced) const
{
  const bool duplicates = getAllowDuplicates();
  const bool far = getAllowFarReferences();
  if (duplicates && far)
    return true;
  if (!far && member.getPathLength() >= 2)
    return false;
  if (!duplicates)
    for (const OdDgNamedGroupItem& m : m_members)
      if (&m != replaced && m.hasSamePath(member))
        return false;
  return true;
}

void OdDgNamedGroupHeader::memberListChanged()
{
  m_membersModified = true;
  m_displayStale = true;
}

bool OdDgNamedGroupHeader::addMember(const OdDgNamedGroupItem& member)
{
  assertWriteEnabled();
  loadMembers();
  if (!admits(member, nullptr))
    return false;
  m_members.push_back(member);
  memberListChanged();
  return true;
}

bool OdDgNamedGroupHeader::setMember(const OdDgNamedGroupItem& member, OdUInt32 index)
{
  assertWriteEnabled();
  loadMembers();
  if (index >= m_members.size() || !admits(member, &m_members[index]))
    return false;
  m_members[index] = member;
  memberListChanged();
  return true;
}

bool OdDgNamedGroupHeader::removeMember(OdUInt32 index)
{
  assertWriteEnabled();
  loadMembers();
  if (index >= m_members.size())
    return false;
  m_members.erase(m_members.begin() + index);
  memberListChanged();
  return true;
}

// ---------------------------------------------------------------------------
// Look-ups for the model's users

OdDgNamedGroupHeaderPtr odDgFindNamedGroup(const OdDgModel& model, const OdString& name)
{
  for (const OdDgElementId& id : std::vector<OdDgElementId>(model.controlElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.isNull() || element->getElementType() != 110)
      continue;
    // A named group record read without its class (a proxy) cannot say
    // its members and is passed over.
    OdDgNamedGroupHeaderPtr group = OdDgNamedGroupHeader::cast(element.get());
    if (!group.isNull() && group->getName() == name)
      return group;
  }
  return OdDgNamedGroupHeaderPtr();
}

std::vector<OdDgElementId> odDgNamedGroupLocalMembers(const OdDgNamedGroupHeader& group)
{
  std::vector<OdDgElementId> out;
  OdDgDatabase* db = group.database();
  if (!db)
    return out;
  const OdUInt32 n = group.getMemberCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const OdDgNamedGroupItem m = group.getMember(i);
    if (m.getPathLength() != 1)
      continue;
    const OdDgElementId id = db->getElementId(m.path()[0]);
    if (!id.isNull() && !id.isErased())
      out.push_back(id);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Display list, drawing and extents

namespace
{
// The key a group is known by while it is drawn or measured: its id, or
// the object itself outside a database.
const void* visitKey(const OdDgNamedGroupHeader& group)
{
  const OdDgElementId id = group.elementId();
  return id.isNull() ? static_cast<const void*>(&group) : static_cast<const void*>(id.stub());
}
} // namespace

void OdDgNamedGroupHeader::rebuildDisplayList() const
{
  loadMembers();
  m_display.clear();
  OdDgDatabase* db = database();
  if (!db)
    return;
  for (const OdDgNamedGroupItem& m : m_members)
  {
    // Members in references and empty paths are not drawn.
    if (m.getPathLength() != 1)
      continue;
    const OdDgElementId id = db->getElementId(m.path()[0]);
    if (id.isNull())
      continue;
    OdDgDisplayArrayItem item;
    item.elementId = id;
    item.displayValue = 0;
    OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
    // The priority as the element answers it: a stored value out of range
    // (a new block's second word) counts as none.
    if (!e.isNull() && e->isKindOf(OdDgGraphicsElement::desc()))
      item.displayValue = OdDgGraphicsElement::cast(e)->getDisplayHeaderValue();
    m_display.push_back(item);
  }
  if (m_display.size() > 1)
  {
    bool inOrder = true;
    sortDisplayArray(m_display, inOrder);
  }
  m_displayStale = false;
}

const OdDgDisplayArray& OdDgNamedGroupHeader::displayList() const
{
  if (m_displayStale)
    rebuildDisplayList();
  return m_display;
}

OdUInt32 OdDgNamedGroupHeader::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  if (traits)
    traits->setLayer(nullptr);
  // The element's own answer (an entity, not displayed when hidden) with
  // its members drawn nested in it; the group has no symbology to give.
  return OdDgElement::subSetAttributes(nullptr) + OdGiDrawable::kDrawableUsesNesting;
}

bool OdDgNamedGroupHeader::subWorldDraw(OdGiWorldDraw* wd) const
{
  GroupVisit visit(visitKey(*this));
  if (!visit.entered() || !wd)
    return true;
  if (m_displayStale)
  {
    // Several threads may draw the group at once (multi-threaded access
    // with more than one thread running): the list is built under the
    // group's lock, and once.
    OdDgElementPoolLock lock(elementId(), elementId().database());
    if (m_displayStale)
      rebuildDisplayList();
  }
  // A copy: drawing a member may not change the list under the walk.
  const OdDgDisplayArray items = m_display;
  for (const OdDgDisplayArrayItem& item : items)
  {
    if (wd->regenAbort())
      break;
    if (item.elementId.isNull() || item.elementId.isErased())
      continue;
    OdDgElementPtr member = item.elementId.openObject();
    if (member.isNull())
      continue;
    if (member->isKindOf(OdDgModel::desc()))
      continue;
    wd->geometry().draw(member.get());
  }
  return true;
}

OdResult OdDgNamedGroupHeader::mergeExtents(const OdDgElementId* view, OdGeExtents3d& extents) const
{
  GroupVisit visit(visitKey(*this));
  if (!visit.entered())
    return eOk;
  if (m_displayStale)
    rebuildDisplayList();
  const OdDgDisplayArray items = m_display;
  for (const OdDgDisplayArrayItem& item : items)
  {
    if (item.elementId.isNull() || item.elementId.isErased())
      continue;
    OdDgElementPtr member = item.elementId.openObject();
    if (member.isNull())
      continue;
    OdGeExtents3d box(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
    if (view)
      member->getGeomExtentsForView(*view, box);
    else
      member->getGeomExtents(box);
    if (!box.isValidExtents())
      continue;
    if (!extents.isValidExtents())
      extents = box;
    else
      extents.addExt(box);
  }
  return eOk;
}

OdResult OdDgNamedGroupHeader::subGetGeomExtents(OdGeExtents3d& extents) const
{
  return mergeExtents(nullptr, extents);
}

OdResult OdDgNamedGroupHeader::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  return mergeExtents(&view, extents);
}

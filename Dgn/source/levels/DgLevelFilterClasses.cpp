// Level filter tables and filter records over their records: fields in the
// record, member lists in filter member linkages (0x56DD), read afresh by
// every getter and written back by every setter.
#include "elements/DgElement.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "levels/DgLevelFilter.h"
#include "linkages/DgLinkageKinds.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr OdUInt16 kMemberLinkageId = 0x56DD;
// The string linkage under this key holds a filter's name, which getAt and add compare, and the
// table's own name as well.
constexpr OdUInt32 kNameKey = 1;
// A table's own data start with its component count; its fields follow.
constexpr std::size_t kTableFieldsAt = 4;

// Every filter member linkage of the element, in linkage order.
OdDgLevelFilterMemberArray readMembers(const OdDgElement& e)
{
  OdDgLevelFilterMemberArray out;
  const std::size_t count = e.linkages().linkages(kMemberLinkageId).size();
  for (std::size_t n = 0; n < count; ++n)
  {
    OdDgAttributeLinkagePtr l = odDgLinkageAt(e, kMemberLinkageId, n);
    OdSmartPtr<OdDgFilterMemberLinkage> m = OdDgFilterMemberLinkage::cast(l.get());
    // A linkage under the member id that is not of the member class stops the read with an error,
    // so a partly read list is never returned.
    if (m.isNull())
      throw OdError(eNotThatKindOfClass);
    OdDgLevelFilterMember member;
    member.id = m->getFirstValue();
    // The type is taken as a signed 16-bit value, so a stored 0xFFFF comes back as -1.
    member.type = static_cast<OdInt16>(m->getSecondValue());
    member.name = m->getFirstString();
    member.expression = m->getSecondString();
    out.push_back(member);
  }
  return out;
}

// The members' linkages in their stored form.
std::vector<OdDgLinkageBytes> memberLinkages(const OdDgLevelFilterMemberArray& members)
{
  std::vector<OdDgLinkageBytes> made;
  made.reserve(members.size());
  for (const OdDgLevelFilterMember& m : members)
  {
    OdSmartPtr<OdDgFilterMemberLinkage> l = OdDgFilterMemberLinkage::createObject();
    l->setFirstValue(m.id);
    l->setSecondValue(m.type);
    l->setFirstString(m.name);
    l->setSecondString(m.expression);
    // Whatever keeps a member from being put in its stored form is reported as eInvalidInput. No
    // element has been touched at this point.
    try
    {
      made.push_back(odDgLinkageStoredForm(*l));
    }
    catch (const OdError&)
    {
      throw OdError(eInvalidInput);
    }
  }
  return made;
}

void writeMemberLinkages(OdDgElement& e, const std::vector<OdDgLinkageBytes>& made)
{
  // Every linkage is made before the stored ones go.
  e.removeLinkages(kMemberLinkageId);
  // The order of appending becomes the order readMembers returns, and with it the index that
  // getMember and the filter getters use.
  for (const OdDgLinkageBytes& whole : made)
    if (odDgAppendStoredLinkage(e, kMemberLinkageId, whole) != eOk)
      throw OdError(eInvalidInput);
}

void writeMembers(OdDgElement& e, const OdDgLevelFilterMemberArray& members)
{
  // The argument is built before the call begins, so a member that cannot be stored throws while
  // the old linkages are still in place.
  writeMemberLinkages(e, memberLinkages(members));
}

OdDgLevelFilterTableImpl readTable(const OdDgElement& table)
{
  OdDgLevelFilterTableImpl impl;
  const OdDgByteArray own = odDgElementOwnData(table);
  // The fields need their first 4 bytes behind the 4-byte count, so own data shorter than 8 bytes
  // leave the defaults, such as 0xFFFFFFFF for the table value.
  if (own.size() >= kTableFieldsAt + 4)
    impl.readFields(own.data() + kTableFieldsAt, own.size() - kTableFieldsAt);
  impl.loadMembers(readMembers(table));
  return impl;
}

// Reads just what the record itself stores. Its entries then carry ids and texts, and names and
// types come in when the table is merged, so this serves the plain fields while access by member
// goes through fields().
OdDgLevelFilterTableRecordImpl readRecordFields(const OdDgElement& record)
{
  OdDgLevelFilterTableRecordImpl impl;
  const OdDgByteArray own = odDgElementOwnData(record);
  // A new record without fields answers the defaults.
  if (own.size() >= OdDgLevelFilterTableRecordImpl::kFieldsSize)
    impl.readFields(own.data(), own.size());
  impl.loadEntries(readMembers(record));
  return impl;
}

} // namespace

// ---------------------------------------------------------------------------
// Filter records

OdDgLevelFilterTableRecord::OdDgLevelFilterTableRecord()
{
  initNewRecord(95, 4, false);
}

// Gives the record's fields with the table's members merged in. Each call reads both the record
// and its owner table again, so the result is a snapshot and changes to it reach the record
// through storeExpressions. A record without an owner skips the merge and has no table names to
// look up.
OdDgLevelFilterTableRecordImpl OdDgLevelFilterTableRecord::fields() const
{
  OdDgLevelFilterTableRecordImpl impl = readRecordFields(*this);
  OdDgElementPtr owner = storedOwnerId().isNull() ? OdDgElementPtr() : storedOwnerId().openObject();
  if (!owner.isNull())
  {
    // The static_cast below relies on this check.
    if (!owner->isKindOf(OdDgLevelFilterTable::desc()))
      throw OdError(eNotThatKindOfClass);
    impl.mergeWith(static_cast<const OdDgLevelFilterTable&>(*owner).fields());
  }
  return impl;
}

// Applies f to the plain fields and writes those back. The member linkages are not written here,
// so a change that f made to an expression would be lost; storeExpressions is the way for those.
template <class F> void OdDgLevelFilterTableRecord::changeFields(F f)
{
  OdDgLevelFilterTableRecordImpl impl = readRecordFields(*this);
  f(impl);
  OdDgByteArray written;
  impl.writeFields(written);
  // Bytes behind the fields stay.
  const OdDgByteArray old = ownData();
  // With 20 bytes of old data the 16 bytes of fields are replaced and the last 4 are copied behind
  // them.
  if (old.size() > written.size())
    written.insert(written.end(), old.begin() + static_cast<std::ptrdiff_t>(written.size()), old.end());
  replaceOwnData(written);
}

OdUInt32 OdDgLevelFilterTableRecord::getEntryId() const
{
  return readRecordFields(*this).getEntryId();
}

void OdDgLevelFilterTableRecord::setEntryId(OdUInt32 id)
{
  changeFields([&](OdDgLevelFilterTableRecordImpl& r) { r.setEntryId(id); });
}

OdUInt32 OdDgLevelFilterTableRecord::getLinkedFilterEntryId() const
{
  return readRecordFields(*this).getLinkedFilterEntryId();
}

void OdDgLevelFilterTableRecord::setLinkedFilterEntryId(OdUInt32 id)
{
  changeFields([&](OdDgLevelFilterTableRecordImpl& r) { r.setLinkedFilterEntryId(id); });
}

void OdDgLevelFilterTableRecord::collectReferences(OdDgFiler* filer) const
{
  const OdUInt32 linked = getLinkedFilterEntryId();
  // 0xFFFFFFFF means that no filter is linked, so there is nothing to take along in a clone.
  if (linked != 0xFFFFFFFFu && filer && database())
    OdDgDatabase::collectLevelFilterForClone(linked, database(), filer);
}

// Answers true just when the linked entry id really changed; an id that maps to itself leaves the
// record unwritten.
bool OdDgLevelFilterTableRecord::translateReferences(const OdDgIdMapping& mapping)
{
  const OdUInt32 linked = getLinkedFilterEntryId();
  if (linked == 0xFFFFFFFFu)
    return false;
  const OdUInt32 mapped = OdDgDatabase::remapLevelFilterEntryId(linked, &mapping);
  if (mapped == linked)
    return false;
  setLinkedFilterEntryId(mapped);
  return true;
}

OdUInt16 OdDgLevelFilterTableRecord::getFilterWord() const
{
  return readRecordFields(*this).getFilterWord();
}

void OdDgLevelFilterTableRecord::setFilterWord(OdUInt16 word)
{
  changeFields([&](OdDgLevelFilterTableRecordImpl& r) { r.setFilterWord(word); });
}

bool OdDgLevelFilterTableRecord::getFilterFlag() const
{
  return readRecordFields(*this).getFilterFlag();
}

void OdDgLevelFilterTableRecord::setFilterFlag(bool on)
{
  changeFields([&](OdDgLevelFilterTableRecordImpl& r) { r.setFilterFlag(on); });
}

OdUInt32 OdDgLevelFilterTableRecord::getFilterMemberCount() const
{
  // Counts the table's members once merged, not the texts this record stores, so it is also the
  // bound for the indexes below.
  return fields().getFilterMemberCount();
}

OdString OdDgLevelFilterTableRecord::getFilterMemberName(OdUInt32 index) const
{
  return fields().getFilterMemberName(index);
}

OdInt32 OdDgLevelFilterTableRecord::getFilterMemberType(OdUInt32 index) const
{
  return fields().getFilterMemberType(index);
}

OdString OdDgLevelFilterTableRecord::getFilterExpressionAt(OdUInt32 index) const
{
  return fields().getFilterExpressionAt(index);
}

OdString OdDgLevelFilterTableRecord::getFilterExpression(const OdString& memberName) const
{
  return fields().getFilterExpression(memberName);
}

bool OdDgLevelFilterTableRecord::setFilterExpressionAt(OdUInt32 index, const OdString& expression)
{
  // The index counts the merged entries, in the table's member order. The merge may already have
  // marked the copy because a text lost its member, and the store below then drops that text too.
  OdDgLevelFilterTableRecordImpl impl = fields();
  if (!impl.setFilterExpressionAt(index, expression))
    return false;
  storeExpressions(impl);
  return true;
}

bool OdDgLevelFilterTableRecord::setFilterExpression(const OdString& memberName, const OdString& expression)
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  if (!impl.setFilterExpression(memberName, expression))
    return false;
  storeExpressions(impl);
  return true;
}

void OdDgLevelFilterTableRecord::storeExpressions(const OdDgLevelFilterTableRecordImpl& merged)
{
  // A record stores only member ids and their texts, and only when its
  // texts changed; names and types are the table's.
  OdDgLevelFilterTableRecordImpl copy = merged;
  // The copy is needed because entriesToWrite clears the changed switch and merged is const. The
  // linkages are replaced as a whole, so stored has to carry every text that is to survive and not
  // just the changed one.
  OdDgLevelFilterMemberArray stored;
  if (copy.entriesToWrite(stored))
    writeMembers(*this, stored);
}

// The base filter accepts every element, null included. A derived filter asks it first and then
// adds its own tests.
bool OdDgLevelFilterTableRecord::filter(const OdDgElement*) const
{
  return true;
}

// ---------------------------------------------------------------------------
// The name and group filter: its criteria act on a merged copy of its
// fields, stored back after a change.

OdSmartPtr<OdDgLevelNameAndGroupFilter> OdDgLevelNameAndGroupFilter::createObject()
{
  return OdRxObjectImpl<OdDgLevelNameAndGroupFilter>::createObject();
}

bool OdDgLevelNameAndGroupFilter::filter(const OdDgElement* level) const
{
  if (!OdDgLevelFilterTableRecord::filter(level))
    return false;
  // The criteria object keeps a reference to impl, so impl has to be a named local that outlives
  // it. The same pattern runs through the methods below, and those that change something also need
  // storeExpressions, as the criteria never touch the stored record.
  OdDgLevelFilterTableRecordImpl impl = fields();
  return OdDgLevelNameAndGroupCriteria(impl).filter(level);
}

bool OdDgLevelNameAndGroupFilter::hasNameExpression() const
{
  return !getNameExpression().isEmpty();
}

void OdDgLevelNameAndGroupFilter::clearNameExpression()
{
  setNameExpression(OdString());
}

OdString OdDgLevelNameAndGroupFilter::getNameExpression() const
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  return OdDgLevelNameAndGroupCriteria(impl).getNameExpression();
}

void OdDgLevelNameAndGroupFilter::setNameExpression(const OdString& expression)
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  // Without a "level-name" member in the table this sets nothing and does not raise the changed
  // switch, and no error tells the caller.
  OdDgLevelNameAndGroupCriteria(impl).setNameExpression(expression);
  storeExpressions(impl);
}

bool OdDgLevelNameAndGroupFilter::hasGroupExpression() const
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  return OdDgLevelNameAndGroupCriteria(impl).hasGroupExpression();
}

void OdDgLevelNameAndGroupFilter::clearGroupExpression()
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  OdDgLevelNameAndGroupCriteria(impl).clearGroupExpression();
  storeExpressions(impl);
}

OdUInt32 OdDgLevelNameAndGroupFilter::getGroupCount() const
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  return OdDgLevelNameAndGroupCriteria(impl).getGroupCount();
}

OdDgLevelTableRecordPtr OdDgLevelNameAndGroupFilter::getGroupLevel(OdUInt32 index, int mode) const
{
  OdDgLevelFilterTableRecordImpl impl = fields();
  // The index counts the parsed group names, and the level is looked up by name in this filter's
  // own database. The result is null when there is none.
  return OdDgLevelNameAndGroupCriteria(impl).getGroupLevel(index, database(), mode);
}

void OdDgLevelNameAndGroupFilter::addGroup(const OdDgLevelTableRecord* level)
{
  // Write access is checked before the null test, so a null level on a filter not open for writing
  // is still an error.
  assertWriteEnabled();
  if (!level)
    return;
  OdDgLevelFilterTableRecordImpl impl = fields();
  // The group keeps the level's name, not its id, so a level renamed later no longer matches until
  // its new name is added. A name already in the group leaves the expression alone.
  OdDgLevelNameAndGroupCriteria(impl).addGroup(odDgTableRecordName(level));
  storeExpressions(impl);
}

void OdDgLevelNameAndGroupFilter::removeGroupAt(OdUInt32 index)
{
  assertWriteEnabled();
  OdDgLevelFilterTableRecordImpl impl = fields();
  // An index past the end changes nothing.
  OdDgLevelNameAndGroupCriteria(impl).removeGroupAt(index);
  storeExpressions(impl);
}

void OdDgLevelNameAndGroupFilter::removeGroup(const OdDgLevelTableRecord* level)
{
  assertWriteEnabled();
  if (!level)
    return;
  OdDgLevelFilterTableRecordImpl impl = fields();
  // The level is matched by its current name.
  OdDgLevelNameAndGroupCriteria(impl).removeGroup(odDgTableRecordName(level));
  storeExpressions(impl);
}

// ---------------------------------------------------------------------------
// The table

OdDgLevelFilterTable::OdDgLevelFilterTable()
{
  initNewRecord(96, 4, false);
}

OdDgLevelFilterTableImpl OdDgLevelFilterTable::fields() const
{
  return readTable(*this);
}

// Runs one change on the member list and carries it through to the table's filters. The work is
// done on copies first, and writing begins after every filter has been read and merged.
template <class F> bool OdDgLevelFilterTable::changeMembers(F f)
{
  assertWriteEnabled();
  OdDgLevelFilterTableImpl table = readTable(*this);
  // A refused change, such as an unknown name or an index past the end, ends here with nothing
  // written.
  if (!f(table))
    return false;
  // Every filter takes the new list, keeping its texts by member id, before
  // the table's own linkages change, so that a filter of another class
  // leaves everything as it was.
  std::vector<std::pair<OdDgLevelFilterTableRecordPtr, OdDgLevelFilterTableRecordImpl>> filters;
  for (const OdDgElementId& id : childIds())
  {
    // Erased filters are passed over. Their texts are matched against the list of that time when
    // add brings them back.
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    OdDgLevelFilterTableRecordPtr record = OdDgLevelFilterTableRecord::cast(e.get());
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);
    OdDgLevelFilterTableRecordImpl merged = readRecordFields(*record);
    // Texts are matched by member id, so renaming a member keeps them, while removing member 3
    // drops the text a filter holds under 3.
    merged.mergeWith(table);
    filters.emplace_back(record, merged);
  }
  OdDgLevelFilterMemberArray members;
  // The result can be ignored because f returned true, and each change method marks the members
  // when it succeeds. A new one has to do so too: otherwise members would stay empty here and the
  // next line would remove all the table's member linkages.
  table.membersToWrite(members);
  writeMembers(*this, members);
  for (auto& f : filters)
    f.first->storeExpressions(f.second);
  return true;
}

bool OdDgLevelFilterTable::addMember(const OdString& name, OdInt32 type)
{
  return changeMembers([&](OdDgLevelFilterTableImpl& t) { return t.addMember(name, type); });
}

bool OdDgLevelFilterTable::removeMember(const OdString& name)
{
  return changeMembers([&](OdDgLevelFilterTableImpl& t) { return t.removeMember(name); });
}

bool OdDgLevelFilterTable::setMember(OdUInt32 index, const OdString& name, OdInt32 type)
{
  return changeMembers([&](OdDgLevelFilterTableImpl& t) { return t.setMember(index, name, type); });
}

bool OdDgLevelFilterTable::setMemberType(const OdString& name, OdInt32 type)
{
  return changeMembers([&](OdDgLevelFilterTableImpl& t) { return t.setMemberType(name, type); });
}

OdUInt32 OdDgLevelFilterTable::getMemberCount() const
{
  return readTable(*this).getMemberCount();
}

bool OdDgLevelFilterTable::getMember(OdUInt32 index, OdString& name, OdInt32& type) const
{
  return readTable(*this).getMember(index, name, type);
}

bool OdDgLevelFilterTable::getMemberType(const OdString& name, OdInt32& type) const
{
  return readTable(*this).getMemberType(name, type);
}

OdUInt32 OdDgLevelFilterTable::getTableValue() const
{
  return readTable(*this).getTableValue();
}

void OdDgLevelFilterTable::setTableValue(OdUInt32 value)
{
  assertWriteEnabled();
  OdDgLevelFilterTableImpl table = readTable(*this);
  table.setTableValue(value);
  OdDgByteArray written;
  // This gives the 12 bytes of fields without the count in front; the count is taken from the old
  // data below.
  table.writeFields(written);
  // The component count comes first; bytes behind the fields stay.
  const OdDgByteArray old = odDgElementOwnData(*this);
  // The 4 count bytes start as zeros, which remain where the old data are too short to supply
  // them.
  OdDgByteArray own(kTableFieldsAt, 0);
  std::copy_n(old.begin(), std::min(old.size(), kTableFieldsAt), own.begin());
  own.insert(own.end(), written.begin(), written.end());
  // own is now 16 bytes long, so old data of 20 bytes pass on their last 4.
  if (old.size() > own.size())
    own.insert(own.end(), old.begin() + static_cast<std::ptrdiff_t>(own.size()), old.end());
  const OdDgByteArray record = odDgRecordWithOwnData(*this, own);
  // The element is read anew from its rebuilt record, and its flags are set back afterwards so
  // that the reread leaves them as they were.
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

void OdDgLevelFilterTable::initDefaultMembers()
{
  assertWriteEnabled();
  // A table whose record cannot be read is refused, as before it is reset.
  OdDgLevelFilterTableImpl table = readTable(*this);
  // Every table takes the same members, whatever it held before: they and
  // their linkages are made once.
  static const std::vector<OdDgLinkageBytes> defaults = [&table] {
    // This runs once, during the first call that gets here, so the captured reference to that
    // call's table is not used later. If it throws, the static stays unset and the next call tries
    // again.
    table.initDefaultMembers();
    OdDgLevelFilterMemberArray members;
    table.membersToWrite(members);
    return memberLinkages(members);
  }();
  // The table's filters are not rewritten here. Their stored texts meet the new list by id at the
  // next merge, so a text under id 3 then belongs to "level-name".
  writeMemberLinkages(*this, defaults);
  setStringLinkageText(kNameKey, OdString("level-filter"));
  // The record is what a save writes from now on, so that a new database
  // compares equal to itself read back.
  OdDgByteArray record;
  writeRecord(record);
  // The record just written is read back into this element, with the flags kept across the reread
  // as in setTableValue.
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

// Returns the first child filter of that name, in table order, or a null id. Children of other
// classes are passed over.
OdDgElementId OdDgLevelFilterTable::getAt(const OdString& name, bool includeErased) const
{
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || (id.isErased() && !includeErased))
      continue;
    // An erased filter is taken from its stub instead of being opened. One whose stub holds no
    // object gives null and is skipped.
    OdDgElementPtr e = id.isErased() ? OdDgElementPtr(dynamic_cast<OdDgElement*>(id.stub()->object.get()))
                                     : id.openObject();
    if (!e.isNull() && e->isKindOf(OdDgLevelFilterTableRecord::desc()) &&
        e->getStringLinkageText(kNameKey) == name)
      return id;
  }
  return OdDgElementId();
}

// Takes a named filter into the table. An erased filter of the same name is revived and keeps its
// entry id; otherwise the filter gets a free entry id and is appended. Either way its texts are
// merged with the table's members at the end, so texts for unknown member ids are dropped.
void OdDgLevelFilterTable::add(OdDgElement* filterRecord)
{
  assertWriteEnabled();
  OdDgLevelFilterTableRecordPtr record = OdDgLevelFilterTableRecord::cast(filterRecord);
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdString name = record->getStringLinkageText(kNameKey);
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  // Reading the table first means that a table that cannot be read throws before the filter or its
  // erased namesake is changed.
  const OdDgLevelFilterTableImpl table = readTable(*this);
  const OdDgElementId same = getAt(name, true);
  if (!same.isNull())
  {
    if (!same.isErased())
      throw OdError(eDuplicateRecordName);
    // The erased namesake comes back: a free filter takes over its id, its
    // place in the table and its entry id; one already in the database
    // lends it its record instead.
    OdDgLevelFilterTableRecordPtr old = OdDgLevelFilterTableRecord::cast(same.stub()->object.get());
    // There is nothing to revive when the erased id holds no filter object, and a filter cannot
    // take over its own place.
    if (old.isNull() || old.get() == record.get())
      throw OdError(eInvalidInput);
    // Kept aside now because the record taken over below brings an entry id of its own.
    const OdUInt32 entryId = old->getEntryId();
    const OdResult r = old->erase(false);
    if (r != eOk)
      throw OdError(r);
    old->assertWriteEnabled();
    OdDgLevelFilterTableRecordPtr revived = old;
    if (record->elementId().isNull())
    {
      old->handOverTo(record.get());
      revived = record;
    }
    else
      old->copyRecordFrom(*record);
    // Filters link to each other by entry id, so setting the old one back keeps links to the
    // erased filter pointing at the revived one.
    revived->setEntryId(entryId);
    OdDgLevelFilterTableRecordImpl merged = readRecordFields(*revived);
    merged.mergeWith(table);
    revived->storeExpressions(merged);
    return;
  }
  // The first entry id from 1 that no live filter uses.
  std::vector<OdUInt32> used;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    // A child of another class is ignored here, whereas changeMembers throws for it.
    OdDgLevelFilterTableRecordPtr r = OdDgLevelFilterTableRecord::cast(id.openObject().get());
    if (!r.isNull())
      used.push_back(r->getEntryId());
  }
  // The search below needs ascending order. With 1, 2 and 4 in use it stops at 4 and gives 3; with
  // 1, 1 and 2 the second 1 matches neither branch and the result is 3 as well.
  std::sort(used.begin(), used.end());
  OdUInt32 entryId = 1;
  for (OdUInt32 u : used)
    if (u == entryId)
      ++entryId;
    else if (u > entryId)
      break;
  record->setEntryId(entryId);
  // A filter that is not yet an element joins the database first, owned by this table, which
  // therefore has to be in a database itself.
  if (record->elementId().isNull())
  {
    OdDgDatabase* db = database();
    if (!db)
      throw OdError(eNotInDatabase);
    db->addElement(record.get(), 0, elementId());
  }
  odDgAppendTableRecord(this, record.get());
  OdDgLevelFilterTableRecordImpl merged = readRecordFields(*record);
  // Merging marks the filter if one of its texts has no member in this table, and the store then
  // rewrites its linkages without that text. If nothing was marked, the linkages stay as they
  // came.
  merged.mergeWith(table);
  record->storeExpressions(merged);
}

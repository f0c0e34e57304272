/*
 * Holds the in-memory side of level filters: a table's member list, a filter record's texts for
 * those members, and the name and group test run on a level. Data come in through readFields with
 * loadMembers or loadEntries, and mergeWith then lays a record's texts over the table's members by
 * id. Setters raise a changed switch, which membersToWrite and entriesToWrite answer once and
 * clear. The criteria class finds two of the record's expressions by member name, so a record that
 * stores just ids has to be merged first.
 */
#include "levels/DgLevelFilter.h"

#include <iterator>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "record/DgRecordBytes.h"

namespace
{
void put(OdDgByteArray& out, OdUInt64 v, int bytes)
{
  OdDgRecordFields::putWord(out, v, bytes);
}

// Finds the first member of that name, or null. The pointer leads into the list, so it holds just
// until the list changes.
const OdDgLevelFilterMember* byName(const OdDgLevelFilterMemberArray& list, const OdString& name)
{
  for (const OdDgLevelFilterMember& m : list)
    if (m.name.compare(name) == 0)
      return &m;
  return nullptr;
}

struct DefaultMember
{
  const char* name;
  OdInt32 type;
};
// The order fixes the ids: initDefaultMembers numbers these from 1, so "level-name" is 3 and
// "level-group" is 31. Filter records store their texts under these ids, so an entry inserted
// before the end would shift the later ids and attach stored texts to other members.
const DefaultMember kDefaults[] = {
    {"filter-compose", 5},          {"level-id", 2},
    {"level-name", 5},              {"level-description", 5},
    {"level-attachment-name", 5},   {"level-attachment-logical", 5},
    {"level-color", 2},             {"level-style", 2},
    {"level-weight", 2},            {"level-fill-color", 2},
    {"level-element-color", 2},     {"level-element-style", 2},
    {"level-element-weight", 2},    {"level-element-fill-color", 2},
    {"level-color-override", 3},    {"level-style-override", 3},
    {"level-weight-override", 3},   {"level-fill-color-override", 3},
    {"level-display", 3},           {"level-plot", 3},
    {"level-external", 3},          {"level-bycell", 3},
    {"level-snap", 3},              {"level-readonly", 3},
    {"level-hidden", 3},            {"level-element-access", 2},
    {"level-frozen", 3},            {"level-used", 3},
    {"level-code", 2},              {"level-used-count", 2},
    {"level-group", 5},             {"level-style-name", 4},
    {"level-element-style-name", 4}, {"level-outofsync", 3},
    {"level-priority", 2},          {"level-transparency", 2},
    {"level-material", 5},          {"level-element-material", 5},
    {"level-locate", 3},
};
} // namespace

void OdDgLevelFilterTableImpl::readFields(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  const OdUInt16 word = r.readU16();
  r.readU16();
  m_word = word;
  // The data may end after the first 4 bytes; m_value then keeps what it held, 0xFFFFFFFF in a new
  // object.
  if (!r.atEnd())
  {
    const OdUInt32 value = r.readU32();
    r.readU32();
    m_value = value;
  }
}

// Writes 12 bytes whatever length was read, so the short 4-byte form gains the value. Both
// reserved words go out as 0.
void OdDgLevelFilterTableImpl::writeFields(OdDgByteArray& out) const
{
  out.clear();
  put(out, m_word, 2);
  put(out, 0, 2);
  put(out, m_value, 4);
  put(out, 0, 4);
}

bool OdDgLevelFilterTableImpl::addMember(const OdString& name, OdInt32 type)
{
  const OdDgLevelFilterMember* same = byName(m_members, name);
  if (same && same->id != 0)
    return false;
  OdDgLevelFilterMember m;
  // removeMember does not lower m_nextId, so a member added to this object after a removal gets a
  // fresh id and cannot inherit texts filed under the removed one.
  m.id = m_nextId++;
  m.type = type;
  m.name = name;
  m_members.push_back(m);
  m_changed = true;
  return true;
}

bool OdDgLevelFilterTableImpl::removeMember(const OdString& name)
{
  for (auto it = m_members.begin(); it != m_members.end(); ++it)
    if (it->name.compare(name) == 0)
    {
      m_members.erase(it);
      m_changed = true;
      return true;
    }
  return false;
}

bool OdDgLevelFilterTableImpl::setMember(OdUInt32 index, const OdString& name, OdInt32 type)
{
  if (index >= m_members.size())
    return false;
  // The id stays, so texts that filters hold for this member follow it through a change of name or
  // type.
  m_members[index].name = name;
  m_members[index].type = type;
  m_changed = true;
  return true;
}

bool OdDgLevelFilterTableImpl::setMemberType(const OdString& name, OdInt32 type)
{
  for (OdDgLevelFilterMember& m : m_members)
    if (m.name.compare(name) == 0)
    {
      m.type = type;
      m_changed = true;
      return true;
    }
  return false;
}

bool OdDgLevelFilterTableImpl::getMember(OdUInt32 index, OdString& name, OdInt32& type) const
{
  if (index >= m_members.size())
    return false;
  name = m_members[index].name;
  type = m_members[index].type;
  return true;
}

bool OdDgLevelFilterTableImpl::getMemberType(const OdString& name, OdInt32& type) const
{
  const OdDgLevelFilterMember* m = byName(m_members, name);
  if (!m)
    return false;
  type = m->type;
  return true;
}

OdString OdDgLevelFilterTableImpl::getMemberName(OdInt32 id) const
{
  for (const OdDgLevelFilterMember& m : m_members)
    if (m.id == id)
      return m.name;
  return OdString();
}

void OdDgLevelFilterTableImpl::loadMembers(const OdDgLevelFilterMemberArray& stored)
{
  m_members = stored;
  // A new object that loads the ids 3, 9 and 5 ends with m_nextId 10.
  for (const OdDgLevelFilterMember& m : stored)
    // Ids at the top of the range cannot be followed by another.
    if (m.id >= m_nextId && m.id < 0x7FFFFFFF)
      m_nextId = m.id + 1;
  m_changed = false;
}

// The switch is cleared on hand-over: a second call without a new change returns false and leaves
// out as it was, so the caller has to write what it got the first time.
bool OdDgLevelFilterTableImpl::membersToWrite(OdDgLevelFilterMemberArray& out)
{
  if (!m_changed)
    return false;
  m_changed = false;
  out = m_members;
  return true;
}

void OdDgLevelFilterTableImpl::initDefaultMembers()
{
  m_members.clear();
  // Restarting at 1 on an empty list makes each default's id its position in kDefaults plus 1.
  m_nextId = 1;
  for (const DefaultMember& d : kDefaults)
    addMember(OdString(d.name), d.type);
}

void OdDgLevelFilterTableRecordImpl::readFields(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  m_entryId = r.readU32();
  m_linked = r.readU32();
  m_wordA = r.readU16();
  m_wordB = r.readU16();
  m_flags = r.readU16();
  r.readU16();
}

void OdDgLevelFilterTableRecordImpl::writeFields(OdDgByteArray& out) const
{
  out.clear();
  put(out, m_entryId, 4);
  put(out, m_linked, 4);
  // m_wordB goes out as held, so a stored 0 stays 0 although getFilterWord answers 1 for it.
  put(out, m_wordA, 2);
  put(out, m_wordB, 2);
  put(out, m_flags, 2);
  put(out, 0, 2);
}

OdString OdDgLevelFilterTableRecordImpl::getFilterMemberName(OdUInt32 index) const
{
  return index < m_entries.size() ? m_entries[index].name : OdString();
}

OdInt32 OdDgLevelFilterTableRecordImpl::getFilterMemberType(OdUInt32 index) const
{
  return index < m_entries.size() ? m_entries[index].type : 0;
}

OdString OdDgLevelFilterTableRecordImpl::getFilterExpressionAt(OdUInt32 index) const
{
  return index < m_entries.size() ? m_entries[index].expression : OdString();
}

// An unknown member and a member without a text both answer the empty string, so the result does
// not tell them apart.
OdString OdDgLevelFilterTableRecordImpl::getFilterExpression(const OdString& memberName) const
{
  const OdDgLevelFilterMember* m = byName(m_entries, memberName);
  return m ? m->expression : OdString();
}

bool OdDgLevelFilterTableRecordImpl::setFilterExpressionAt(OdUInt32 index, const OdString& expression)
{
  if (index >= m_entries.size())
    return false;
  m_entries[index].expression = expression;
  m_changed = true;
  return true;
}

bool OdDgLevelFilterTableRecordImpl::setFilterExpression(const OdString& memberName, const OdString& expression)
{
  for (OdDgLevelFilterMember& m : m_entries)
    if (m.name.compare(memberName) == 0)
    {
      m.expression = expression;
      m_changed = true;
      return true;
    }
  return false;
}

void OdDgLevelFilterTableRecordImpl::loadEntries(const OdDgLevelFilterMemberArray& stored)
{
  m_entries = stored;
  m_changed = false;
}

void OdDgLevelFilterTableRecordImpl::mergeWith(const OdDgLevelFilterTableImpl& table)
{
  // The old entries are copied first because the next line replaces them. Say they hold texts
  // under ids 3 and 40 and the table has ids 1 to 39: the first text lands on entry 3, the second
  // is dropped and raises m_changed, so the next write removes its linkage.
  const OdDgLevelFilterMemberArray kept = m_entries;
  m_entries = table.members();
  for (const OdDgLevelFilterMember& k : kept)
  {
    // An entry without a text here keeps the expression that came with the table's member.
    if (k.expression.isEmpty())
      continue;
    bool placed = false;
    for (OdDgLevelFilterMember& m : m_entries)
      if (m.id == k.id)
      {
        m.expression = k.expression;
        placed = true;
        break;
      }
    if (!placed)
      m_changed = true;
  }
  // An empty table leaves no entries, so the record is marked even when it held no text to lose.
  if (table.members().empty())
    m_changed = true;
}

bool OdDgLevelFilterTableRecordImpl::entriesToWrite(OdDgLevelFilterMemberArray& out)
{
  if (!m_changed)
    return false;
  m_changed = false;
  // Entries without a text are left out, so clearing an expression removes its linkage at the next
  // write. An empty list returned with true still has to be written, since it means that no stored
  // linkage stays.
  out.clear();
  for (const OdDgLevelFilterMember& m : m_entries)
    if (!m.expression.isEmpty())
    {
      OdDgLevelFilterMember w;
      w.id = m.id;
      w.expression = m.expression;
      out.push_back(w);
    }
  return true;
}

// ---------------------------------------------------------------------------
// The name and group filter

namespace
{
const OdString kNameMember("level-name");
const OdString kGroupMember("level-group");
constexpr OdChar kQuote = L'"';
} // namespace

// Walks the text quote by quote. For "A"|"B" the first pair sits at 0 and 2 and gives A; the
// search for the next opening quote starts at 3 and finds it at 4, which gives B.
std::vector<OdString> odDgLevelGroupNames(const OdString& expression)
{
  std::vector<OdString> names;
  const int length = expression.getLength();
  int open = expression.find(kQuote);
  while (open >= 0)
  {
    int close = -1;
    for (int i = open + 1; i < length; ++i)
      if (expression.getAt(i) == kQuote)
      {
        close = i;
        break;
      }
    if (close < 0)
      break;
    // Two adjacent quotes enclose nothing and add no name.
    if (close > open + 1)
      names.push_back(expression.mid(open + 1, close - open - 1));
    open = -1;
    for (int i = close + 1; i < length; ++i)
      if (expression.getAt(i) == kQuote)
      {
        open = i;
        break;
      }
  }
  return names;
}

OdString odDgLevelGroupExpression(const std::vector<OdString>& names)
{
  OdString out;
  for (std::size_t i = 0; i < names.size(); ++i)
  {
    // The bar goes before every name but the first, so Walls and Doors become "Walls"|"Doors",
    // which odDgLevelGroupNames splits again.
    if (i)
      out += OdString("|");
    out += OdString("\"") + names[i] + OdString("\"");
  }
  return out;
}

// Both tests must pass. The name text is looked for anywhere in the level's name, so Wall accepts
// A-Wall-1 but not a-wall-1; the group test wants one whole name to be equal.
bool OdDgLevelNameAndGroupCriteria::filter(const OdString& levelName) const
{
  const OdString name = getNameExpression();
  if (!name.isEmpty() && levelName.find(name.c_str()) < 0)
    return false;
  const std::vector<OdString> groups = odDgLevelGroupNames(m_record.getFilterExpression(kGroupMember));
  // This tests the parsed names, not the text: a group expression without a quoted name accepts
  // every level, although hasGroupExpression answers true for it.
  if (groups.empty())
    return true;
  for (const OdString& g : groups)
    if (g.compare(levelName) == 0)
      return true;
  return false;
}

bool OdDgLevelNameAndGroupCriteria::filter(const OdDgElement* level) const
{
  return level && filter(odDgTableRecordName(level));
}

OdString OdDgLevelNameAndGroupCriteria::getNameExpression() const
{
  return m_record.getFilterExpression(kNameMember);
}

void OdDgLevelNameAndGroupCriteria::setNameExpression(const OdString& expression)
{
  m_record.setFilterExpression(kNameMember, expression);
}

bool OdDgLevelNameAndGroupCriteria::hasGroupExpression() const
{
  return !m_record.getFilterExpression(kGroupMember).isEmpty();
}

void OdDgLevelNameAndGroupCriteria::clearGroupExpression()
{
  m_record.setFilterExpression(kGroupMember, OdString());
}

OdUInt32 OdDgLevelNameAndGroupCriteria::getGroupCount() const
{
  return static_cast<OdUInt32>(odDgLevelGroupNames(m_record.getFilterExpression(kGroupMember)).size());
}

OdString OdDgLevelNameAndGroupCriteria::getGroupName(OdUInt32 index) const
{
  const std::vector<OdString> names = odDgLevelGroupNames(m_record.getFilterExpression(kGroupMember));
  return index < names.size() ? names[index] : OdString();
}

OdDgElementId OdDgLevelNameAndGroupCriteria::getGroupLevelId(OdUInt32 index, OdDgDatabase* database) const
{
  const OdString name = getGroupName(index);
  if (name.isEmpty() || !database)
    return OdDgElementId();
  OdDgLevelTablePtr table = database->getLevelTable();
  return table.isNull() ? OdDgElementId() : table->getAt(name);
}

OdDgLevelTableRecordPtr OdDgLevelNameAndGroupCriteria::getGroupLevel(OdUInt32 index, OdDgDatabase* database,
                                                                    int mode) const
{
  const OdDgElementId id = getGroupLevelId(index, database);
  if (id.isNull())
    return OdDgLevelTableRecordPtr();
  // A non-null id implies a non-null database, since getGroupLevelId answers null without one. Any
  // mode other than kDgOpenForWrite opens for reading.
  OdDgElementPtr element = mode == kDgOpenForWrite ? database->openForWrite(id) : id.openObject();
  if (element.isNull())
    return OdDgLevelTableRecordPtr();
  // The static_cast below relies on this check.
  if (!element->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return OdDgLevelTableRecordPtr(static_cast<OdDgLevelTableRecord*>(element.get()));
}

void OdDgLevelNameAndGroupCriteria::setGroupNames(const std::vector<OdString>& names)
{
  m_record.setFilterExpression(kGroupMember, odDgLevelGroupExpression(names));
}

void OdDgLevelNameAndGroupCriteria::addGroup(const OdString& levelName)
{
  // The stored text is parsed, changed as a list and rebuilt by setGroupNames, so whatever stood
  // outside the quotes is gone after an add.
  std::vector<OdString> names = odDgLevelGroupNames(m_record.getFilterExpression(kGroupMember));
  for (const OdString& n : names)
    if (n.compare(levelName) == 0)
      return;
  names.push_back(levelName);
  setGroupNames(names);
}

// The index counts the parsed names, as in getGroupName, so empty pairs of quotes are not counted.
// Removing the last name leaves an empty expression, and the group test then accepts every level.
void OdDgLevelNameAndGroupCriteria::removeGroupAt(OdUInt32 index)
{
  std::vector<OdString> names = odDgLevelGroupNames(m_record.getFilterExpression(kGroupMember));
  if (index >= names.size())
    return;
  names.erase(names.begin() + index);
  setGroupNames(names);
}

void OdDgLevelNameAndGroupCriteria::removeGroup(const OdString& levelName)
{
  std::vector<OdString> names = odDgLevelGroupNames(m_record.getFilterExpression(kGroupMember));
  for (auto it = names.begin(); it != names.end(); ++it)
    if (it->compare(levelName) == 0)
    {
      // The loop ends here because erase invalidates its iterator. One call removes one
      // occurrence.
      names.erase(it);
      setGroupNames(names);
      return;
    }
}

// Level filters: the level filter table holds the filter members (the level
// properties a filter can test, each with an id, a type and a default
// expression); each filter record holds one criterion text per member. A
// record stores only (member id, expression) pairs, so names and types
// always come from its table, merged in whenever the two meet.
#pragma once

#include <cstddef>
#include <vector>

#include "elements/DgElement.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgLevelTableRecord;

struct OdDgLevelFilterMember
{
  OdInt32 id = 0;
  OdInt32 type = 0;
  OdString name;
  OdString expression;
};
typedef std::vector<OdDgLevelFilterMember> OdDgLevelFilterMemberArray;

class OdDgLevelFilterTableRecordImpl;

class OdDgLevelFilterTableImpl
{
public:
  // Field data after the table's component count: word, reserved word,
  // then (when the data go on) the table value and a reserved word.
  // OdError(eEndOfFile) for fewer than the first two words.
  void readFields(const OdUInt8* data, std::size_t size);
  void writeFields(OdDgByteArray& out) const;

  // Member list changes; each successful one marks the members changed.
  // The caller merges the table's records afterwards.
  bool addMember(const OdString& name, OdInt32 type);
  bool removeMember(const OdString& name);
  bool setMember(OdUInt32 index, const OdString& name, OdInt32 type);
  bool setMemberType(const OdString& name, OdInt32 type);
  OdUInt32 getMemberCount() const { return static_cast<OdUInt32>(m_members.size()); }
  bool getMember(OdUInt32 index, OdString& name, OdInt32& type) const;
  bool getMemberType(const OdString& name, OdInt32& type) const;
  // The name of the first member with that id; empty when none.
  OdString getMemberName(OdInt32 id) const;
  const OdDgLevelFilterMemberArray& members() const { return m_members; }
  OdInt32 nextMemberId() const { return m_nextId; }
  bool membersChanged() const { return m_changed; }

  // The members as read from the table's member linkages, in order; the
  // next id goes past every id read.
  void loadMembers(const OdDgLevelFilterMemberArray& stored);
  // The members the linkages must carry, or false when the stored ones
  // stay. Clears the changed switch.
  bool membersToWrite(OdDgLevelFilterMemberArray& out);

  // The 39 standard members, ids 1 to 39.
  void initDefaultMembers();

  OdUInt32 getTableValue() const { return m_value; }
  void setTableValue(OdUInt32 v) { m_value = v; }

private:
  OdUInt16 m_word = 1;
  OdUInt32 m_value = 0xFFFFFFFFu;
  OdDgLevelFilterMemberArray m_members;
  OdInt32 m_nextId = 1;
  bool m_changed = false;
};

class OdDgLevelFilterTableRecordImpl
{
public:
  static constexpr std::size_t kFieldsSize = 16;
  void readFields(const OdUInt8* data, std::size_t size);
  void writeFields(OdDgByteArray& out) const;

  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  OdUInt32 getLinkedFilterEntryId() const { return m_linked; }
  void setLinkedFilterEntryId(OdUInt32 id) { m_linked = id; }
  // 1 for a stored 0.
  OdUInt16 getFilterWord() const { return m_wordB ? m_wordB : 1; }
  void setFilterWord(OdUInt16 w) { m_wordB = w; }
  bool getFilterFlag() const { return (m_flags & 1u) != 0; }
  void setFilterFlag(bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | 1u) : (m_flags & ~1u)); }

  OdUInt32 getFilterMemberCount() const { return static_cast<OdUInt32>(m_entries.size()); }
  OdString getFilterMemberName(OdUInt32 index) const;
  OdInt32 getFilterMemberType(OdUInt32 index) const;
  OdString getFilterExpressionAt(OdUInt32 index) const;
  OdString getFilterExpression(const OdString& memberName) const;
  bool setFilterExpressionAt(OdUInt32 index, const OdString& expression);
  bool setFilterExpression(const OdString& memberName, const OdString& expression);
  bool expressionsChanged() const { return m_changed; }

  // The (id, expression) pairs of the record's member linkages.
  void loadEntries(const OdDgLevelFilterMemberArray& stored);
  // Takes the table's members, keeping this record's expressions by member
  // id; an expression whose member is gone marks the record for rewriting.
  void mergeWith(const OdDgLevelFilterTableImpl& table);
  // The linkages to write (id, type 0, no name, expression) for the
  // entries with an expression, or false when the stored ones stay.
  bool entriesToWrite(OdDgLevelFilterMemberArray& out);

private:
  OdUInt32 m_entryId = 0;
  OdUInt32 m_linked = 0xFFFFFFFFu;
  OdUInt16 m_wordA = 0;
  OdUInt16 m_wordB = 1;
  OdUInt16 m_flags = 0;
  OdDgLevelFilterMemberArray m_entries;
  bool m_changed = false;
};

// The names of a group expression: the texts between pairs of double
// quotes, empty ones left out. Text outside the pairs (the bars between
// them) does not count, and an unpaired last quote is ignored.
std::vector<OdString> odDgLevelGroupNames(const OdString& expression);
// The names each in double quotes, joined by bars; empty for no names.
OdString odDgLevelGroupExpression(const std::vector<OdString>& names);

// The criteria of the name and group level filter: two of a filter
// record's expressions, the "level-name" text, which a level's name must contain (case-sensitive,
// no wildcards), and the "level-group" names, one of which a level's name
// must be. An empty expression accepts every level. It works on the filter
// record it is given and keeps nothing of its own; the expressions act on
// the record's first member of each name, and nothing happens without one.
class OdDgLevelNameAndGroupCriteria
{
public:
  explicit OdDgLevelNameAndGroupCriteria(OdDgLevelFilterTableRecordImpl& record) : m_record(record) {}

  bool filter(const OdString& levelName) const;
  // The level's name; a null level passes nothing.
  bool filter(const OdDgElement* level) const;

  bool hasNameExpression() const { return !getNameExpression().isEmpty(); }
  void clearNameExpression() { setNameExpression(OdString()); }
  OdString getNameExpression() const;
  void setNameExpression(const OdString& expression);
  bool hasGroupExpression() const;
  void clearGroupExpression();

  OdUInt32 getGroupCount() const;
  // The index-th group name; empty past the end.
  OdString getGroupName(OdUInt32 index) const;
  // The database's live level of the index-th group name; null past the
  // end, without a database or level table, or without such a level.
  OdDgElementId getGroupLevelId(OdUInt32 index, OdDgDatabase* database) const;
  // That level opened in `mode` (kDgOpenForRead or kDgOpenForWrite); null
  // for the same misses. OdError(eNotThatKindOfClass) when the element
  // under the name is no level.
  OdSmartPtr<OdDgLevelTableRecord> getGroupLevel(OdUInt32 index, OdDgDatabase* database, int mode) const;
  // Each rewrites the expression from the names it holds then (empty when
  // none remain): an add of a name already there, or a removal of one that
  // is not, changes nothing.
  void addGroup(const OdString& levelName);
  void removeGroupAt(OdUInt32 index);
  void removeGroup(const OdString& levelName);

private:
  void setGroupNames(const std::vector<OdString>& names);

  OdDgLevelFilterTableRecordImpl& m_record;
};

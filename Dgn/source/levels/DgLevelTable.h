// The level table of a DGN database (element type 96, table kind 1): its
// own fields, the levels it holds and how a new level gets its entry id
// and level number. A database has one master level table and may hold
// further ones for reference attachments whose levels the file overrides.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class CDGLevelTable
{
public:
  // Stored after the table's component count.
  static constexpr std::size_t kFieldsSize = 28;

  // Reads the five fields. OdError(eEndOfFile) for data shorter than them;
  // the fields read so far are kept.
  void readFields(const OdUInt8* data, std::size_t size);
  void writeFields(OdDgByteArray& out) const;

  OdInt16 getTableWord() const { return m_word; }
  OdUInt16 getTableFlags() const { return m_flags; }
  bool getFlagBit0() const { return (m_flags & 1u) != 0; }
  void setFlagBit0(bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | 1u) : (m_flags & ~1u)); }
  // 0 the database's own table; all bits set a reference table known by
  // its file and model names; else the owning reference attachment.
  OdUInt64 getOwnerAttachmentHandle() const { return m_owner; }
  void setOwnerAttachmentHandle(OdUInt64 handle) { m_owner = handle; }
  double getFirstReal() const { return m_real1; }
  double getSecondReal() const { return m_real2; }

private:
  OdInt16 m_word = 0;
  OdUInt16 m_flags = 0;
  OdUInt64 m_owner = 0;
  double m_real1 = 0.0;
  double m_real2 = 0.0;
};

// The table's own fields from its record; a record too short for them
// answers the defaults (a new table carries none of them).
CDGLevelTable odDgReadLevelTableFields(const OdDgElement& table);
// Writes the owner handle into a table open for write (after its component
// count); bytes behind the fields stay.
void odDgWriteLevelTableOwner(OdDgElement& table, OdUInt64 owner);

// Look-ups over the non-erased levels, in table order. Missing levels are
// the null id; nothing throws.
OdDgElementId odDgLevelTableGetAt(const OdDgElement* table, const OdString& name, bool includeErased = false);
OdDgElementId odDgLevelTableGetAtEntryId(const OdDgElement* table, OdUInt32 entryId, bool includeErased = false);
OdDgElementId odDgLevelTableGetAtNumber(const OdDgElement* table, OdUInt32 number);
// Highest entry id, ignoring the default level's 64; 0 when none.
OdUInt32 odDgLevelTableMaxEntryId(const OdDgElement* table);
// Highest level number (64 counts); 0 when none.
OdUInt32 odDgLevelTableMaxNumber(const OdDgElement* table);
OdUInt32 odDgLevelTableLevelCount(const OdDgElement* table);

// Adds a level to a table open for write. eNotThatKindOfClass for anything
// but a level record, eEmptyRecordName for a level without a name,
// eDuplicateRecordName for a name a live level has (names compare
// case-sensitively); the table is unchanged then. A level named like an
// erased one revives the erased level: the new level takes its element id,
// entry id and number (one already in the database trades ids with it, and
// the old level stays erased under the former id). Otherwise a taken or zero
// entry id becomes the highest plus one (64 is skipped: it belongs to the
// default level) and a taken or zero number the entry id, or the highest
// number plus one when that is taken too. A level outside the database is
// added to it first. Answers the level's id in the table.
OdDgElementId odDgLevelTableAdd(OdDgElement* table, OdDgElement* level);

// Reference level tables: level tables with an owner attachment handle,
// or whose reference attach path (linkage 0x56F1) starts at a loaded
// reference attachment of the table's database; false for any other
// element.
bool odDgIsReferenceLevelTable(const OdDgElement& table);
// The handle of the attachment a one-handle path names, or for a longer
// path of the reference override that attachment keeps for the rest of the
// path; 0 when the path is missing, empty, or names no loaded attachment or
// no such override.
OdUInt64 odDgLevelTableOwnerFromPath(const OdDgElement& table);
// The attachment's file name (string key 1) and model name (key 42).
OdString odDgLevelTableReferenceFileName(const OdDgElement& table);
OdString odDgLevelTableReferenceModelName(const OdDgElement& table);

// Registers the element template table's class (`undo` takes it back) and
// gives the database (database/DgDatabaseHooks.h) the level tables' classes
// and what it asks of levels; called while the DGN module starts.
void odDgRegisterLevelDatabaseHooks(std::vector<std::function<void()>>& undo);

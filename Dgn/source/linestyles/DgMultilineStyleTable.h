// The multiline style table: its records in table order, the active style
// mark, and its small body after the child list.
#pragma once

#include <memory>
#include <vector>

#include "linestyles/DgMultilineStyle.h"

class CDGMultiLineStyleTable
{
public:
  // The part of the body after the child list: the table word and five
  // reserved words (dropped on reading, written as zero).
  static constexpr std::size_t kTailSize = 12;
  void readFields(OdByteReader& reader);
  void writeFields(std::vector<OdUInt8>& out) const;

  // The first record holds its place: it cannot be moved and no record can
  // be placed in front of it.
  bool isFirstRecordFixed() const { return true; }

  CDGMultiLineStyle* add(std::unique_ptr<CDGMultiLineStyle> record);
  // eOk; eInvalidObjectId for moving the first record; eInvalidIndex for a
  // position out of range or position 0.
  OdResult moveRecord(std::size_t from, std::size_t to);
  // Erased records are skipped by lookups and by the active style.
  void setErased(CDGMultiLineStyle* record, bool erased);

  // Exact, character-for-character name comparison; null when none.
  CDGMultiLineStyle* getAt(const OdString& name) const;
  // The first live record with the active mark; null when none is marked.
  CDGMultiLineStyle* getActiveStyle() const;
  // Marks only `record`; null changes nothing.
  void setActiveStyle(const CDGMultiLineStyle* record);

  std::size_t count() const { return m_records.size(); }
  CDGMultiLineStyle* at(std::size_t i) const { return i < m_records.size() ? m_records[i].record.get() : nullptr; }

private:
  struct Entry
  {
    std::unique_ptr<CDGMultiLineStyle> record;
    bool erased = false;
  };
  OdInt16 m_tableWord = 0;
  std::vector<Entry> m_records;
};

// The set-variable-as-property X-attribute (0x58E4000A): a number, a
// text, a marker flag and named text entries an element carries. Nothing
// here reads their meaning; they are read and written back.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "OdError.h"

class OdDgSetVariableAsPropertyXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgSetVariableAsPropertyXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58E4000A;
  OdDgSetVariableAsPropertyXAttribute();

  // A record read whole is written back from its fields: the skipped
  // words as 1 and 0x1500, the marker word from the flag, the entries in
  // key order, each key once, every text terminated. One that ends inside
  // a fixed field or where a text has to begin is read as far as it goes:
  // the fields read stay, readStatus answers eEndOfFile, and the record
  // itself is kept and written back unchanged until a field is set, as
  // damaged records are.
  OdResult readStatus() const { return m_readStatus; }
  void writeRawData(OdBinaryData& data) const override;

  bool getMarkerFlag() const { return m_marker; }
  void setMarkerFlag(bool flag)
  {
    m_marker = flag;
    rewrite();
  }
  OdInt32 getNumber() const { return m_number; }
  void setNumber(OdInt32 value)
  {
    m_number = value;
    rewrite();
  }
  OdString getText() const { return m_text; }
  void setText(const OdString& text)
  {
    m_text = text;
    rewrite();
  }
  OdUInt32 getEntryCount() const { return static_cast<OdUInt32>(m_entries.size()); }
  // The entry at that position in key order; false, outputs untouched,
  // past the end.
  bool getEntryAt(OdUInt32 index, OdString& value, OdString& key) const;
  void setEntry(const OdString& value, const OdString& key)
  {
    m_entries[key] = value;
    rewrite();
  }
  // Entries as (key, value) pairs.
  typedef std::vector<std::pair<OdString, OdString>> Entries;
  // Every entry in key order, in one walk (getEntryAt walks to its index).
  Entries getEntries() const;
  // Sets each entry as setEntry would, in that order (a later pair of the
  // same key wins), and writes the record once: entry by entry, a list
  // of n entries would be written n times over.
  void setEntries(const Entries& entries);
  // Empty when there is no such entry.
  OdString getEntry(const OdString& key) const;
  void removeEntryAt(OdUInt32 index);
  void removeEntry(const OdString& key)
  {
    m_entries.erase(key);
    rewrite();
  }

protected:
  void dataChanged() override;

private:
  // The stored bytes follow every change and every whole read, so an
  // element storing the object's data stores what writeData writes.
  void rewrite();
  void parse();

  // Keys in order of their code units (case-sensitive).
  struct KeyOrder
  {
    bool operator()(const OdString& a, const OdString& b) const;
  };
  OdInt32 m_number = 0;
  OdString m_text;
  bool m_marker = false;
  OdResult m_readStatus = eOk;
  std::map<OdString, OdString, KeyOrder> m_entries;
};
typedef OdSmartPtr<OdDgSetVariableAsPropertyXAttribute> OdDgSetVariableAsPropertyXAttributePtr;

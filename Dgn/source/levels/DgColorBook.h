// Colour books: named lists of named colours that a DGN file carries as
// application elements (type 66, subtype 17) so that colours can be named
// by book and colour. The book keeps its own 64 bytes of field data
// verbatim; its name is string linkage 1 and its entries live in colour
// book X-attributes, which this record turns into entries after a read and
// back before a write.
#pragma once

#include <vector>

#include "levels/DgColorBookEntry.h"
#include "elements/DgElement.h"
#include "OdPlatformTypes.h"
#include "OdString.h"


class OdDgColorBookImpl
{
public:
  static constexpr std::size_t kRawSize = 64;
  static constexpr OdUInt32 kXAttributeHandler = 0x57040000;

  OdDgColorBookImpl() : m_raw(kRawSize, 0) {}

  // The 64 bytes of field data. OdError(eEndOfFile) when fewer are there;
  // the book keeps its bytes then.
  void readFields(const OdUInt8* data, std::size_t size);
  void writeFields(OdDgByteArray& out) const { out = m_raw; }
  const OdDgByteArray& rawData() const { return m_raw; }

  OdUInt32 getEntryCount() const { return static_cast<OdUInt32>(m_entries.size()); }
  // eInvalidIndex (thrown) when the index is not below the count.
  OdDgColorBookEntry getEntry(OdUInt32 index) const;
  void setEntry(OdUInt32 index, const OdDgColorBookEntry& entry);
  void addEntry(const OdDgColorBookEntry& entry);
  void deleteEntry(OdUInt32 index);
  bool entriesModified() const { return m_modified; }

  // After a read: the entries of every colour book X-attribute, in order.
  // The entries are replaced, not appended to, so a second read of the
  // same element does not double them; the modified switch is cleared.
  void loadEntries(const std::vector<std::vector<OdDgColorBookEntry>>& xattributes);
  // Before a write: the entries the one colour book X-attribute must hold,
  // or false when the X-attributes as read are to be written back.
  bool entriesToWrite(std::vector<OdDgColorBookEntry>& out) const;

  // The "Color" text of an entry, "(a,b,c)", first component first.
  static OdString formatColor(OdUInt32 color);
  // False (colour unchanged) for a text that is not three integers in
  // parentheses; each component keeps its low byte.
  static bool parseColor(const OdString& text, OdUInt32& color);

private:
  OdDgByteArray m_raw;
  std::vector<OdDgColorBookEntry> m_entries;
  bool m_modified = false;
};

// The colour book of that exact name (case-sensitive) among the members of
// a colour book table, erased ones skipped; the null id when none.
// OdError(eNotThatKindOfClass) for a member that is no colour book.
OdDgElementId odDgColorBookTableGetAt(const OdDgElement& table, const OdString& name);

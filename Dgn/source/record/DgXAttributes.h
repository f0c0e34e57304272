// An element's X-attribute set in its stored form: a 16-byte head (a mark,
// the byte count after the owner handle, two further words), the owner's
// 64-bit handle, an entry count, then the entries. Each entry: handler id,
// X-attribute id, a size word (data size in the low 24 bits, flags in the
// top byte), one further word, then the data as stored (possibly packed).
//
// Two ways in: OdDgRawXAttributeSet takes a whole set or nothing, for the
// classes that edit it; the walk by handler id below reads as far as the
// bytes hold entries, for the refinements that only ask what a set names.
#pragma once

#include <map>
#include <vector>

#include "OdPlatformTypes.h"

typedef std::vector<OdUInt8> OdDgXAttributeBytes;

struct OdDgXAttributeEntry
{
  OdUInt32 handlerId = 0;
  OdUInt32 xAttributeId = 0;
  OdUInt8 flags = 0;
  OdUInt32 further = 0;
  OdDgXAttributeBytes data;
};

class OdDgRawXAttributeSet
{
public:
  // False (and the set left empty) when the bytes are not a whole set:
  // every count and size is checked against what remains before use.
  bool parse(const OdUInt8* bytes, std::size_t size);
  // The stored form; the count and byte-count words follow the entries.
  OdDgXAttributeBytes toBytes() const;

  OdUInt64 ownerHandle() const { return m_handle; }
  void setOwnerHandle(OdUInt64 handle) { m_handle = handle; }
  const std::vector<OdDgXAttributeEntry>& entries() const { return m_entries; }
  bool has(OdUInt32 handlerId) const;
  std::vector<const OdDgXAttributeEntry*> find(OdUInt32 handlerId) const;
  // Appends a copy; an X-attribute id of 0 gets the next free id of its
  // handler and that id is recorded. Ids start at 1: an entry holding 0
  // would read as "no id yet" when it is added to another set.
  void add(const OdDgXAttributeEntry& entry);
  // The id the next entry of the handler gets: one above the highest id
  // this set gave the handler; without one, one above the highest id among
  // the handler's entries (1 when it has none). OdError(eInvalidInput)
  // when the ids of the handler are used up.
  OdUInt32 nextXAttrId(OdUInt32 handlerId) const;
  // Notes an id given to the handler (the highest noted stays).
  void recordXAttrId(OdUInt32 handlerId, OdUInt32 id);
  // Drops what was noted for the handler; its ids are taken from its
  // entries again.
  void forgetHandler(OdUInt32 handlerId) { m_givenIds.erase(handlerId); }
  // Appends a copy under the id it has, 0 included: entry numbers that
  // other elements name must not move.
  void append(const OdDgXAttributeEntry& entry) { m_entries.push_back(entry); }
  // Removes the entry at `index` (nothing past the end).
  void removeAt(std::size_t index)
  {
    if (index < m_entries.size())
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // Replaces the data of the entry at `index` (nothing past the end).
  void setDataAt(std::size_t index, const OdDgXAttributeBytes& data)
  {
    if (index < m_entries.size())
      m_entries[index].data = data;
  }
  // Forgets the handler's given ids and removes every entry of it,
  // keeping the others in order; how many went.
  std::size_t removeByHandler(OdUInt32 handlerId);

private:
  OdUInt32 m_head[4] = {0xA11B, 0, 0xAA, 0};
  OdUInt64 m_handle = 0;
  std::vector<OdDgXAttributeEntry> m_entries;
  // The highest id given per handler: an entry removed on its own does not
  // hand its id to the next one.
  std::map<OdUInt32, OdUInt32> m_givenIds;
};

// The handler ids of a stored set, in order; the entries before the first
// that the bytes do not hold.
std::vector<OdUInt32> odDgXAttributeHandlers(const OdDgXAttributeBytes& set);
// The extended element type of a set: the first word of the first
// X-attribute of handler 0x56EC0000; false when there is none.
bool odDgExtendedElementType(const OdDgXAttributeBytes& set, OdUInt32& typeId);

// The extended element type X-attribute (handler 0x56EC0000, id 1) of the
// type-107 tables: the type in the first of its two 32-bit words.
OdDgXAttributeEntry odDgExtendedTypeXAttribute(OdUInt32 extendedType);

// The element template an X-attribute names: the template id X-attribute
// (handler 0x583B0004, an element's template) and the template header
// X-attribute (0x583B0001, a template's parent) each hold the template's
// 32-bit handle.
constexpr OdUInt32 kDgTemplateIdHandler = 0x583B0004u;
constexpr OdUInt32 kDgTemplateHeaderHandler = 0x583B0001u;
inline bool odDgNamesTemplate(OdUInt32 handlerId)
{
  return handlerId == kDgTemplateIdHandler || handlerId == kDgTemplateHeaderHandler;
}
// Where that handle sits in the data; 0 when the data are too short to
// hold one (or the handler names no template).
std::size_t odDgTemplateHandleAt(OdUInt32 handlerId, const OdDgXAttributeBytes& data);
// The handle itself; 0 when there is none.
OdUInt32 odDgTemplateHandleOf(OdUInt32 handlerId, const OdDgXAttributeBytes& data);

/*
 * Reads, edits and writes X-attribute sets in two ways. walkSet passes over stored bytes without
 * building entries and stops quietly at the first one that does not fit; the handler list and the
 * extended type lookup rest on it. OdDgRawXAttributeSet::parse instead copies a set into entries
 * and refuses it if one does not fit, and toBytes writes the entries back with fresh counts. The
 * template functions work on the data of a single entry.
 */
#include "record/DgXAttributes.h"

#include <algorithm>

#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
constexpr std::size_t kHeadSize = 16;
// The head, then the owner's handle: the entry count follows both.
constexpr std::size_t kCountAt = kHeadSize + 8;
constexpr std::size_t kEntryHead = 16;
constexpr OdUInt32 kExtendedTypeHandler = 0x56EC0000;

// Hands each entry's handler id and data to `visit` until it answers
// false or the bytes hold no further whole entry. Only the count is taken
// from the head: a walk must also answer for a set whose other head words
// are damaged.
template <class Visit>
void walkSet(const OdDgXAttributeBytes& set, Visit visit)
{
  // The count ends at byte 28 (16 + 8 + 4); anything shorter visits nothing.
  if (set.size() < kCountAt + 4)
    return;
  OdByteReader reader(set.data(), set.size());
  reader.seek(kCountAt);
  const OdUInt32 count = reader.readU32();
  for (OdUInt32 i = 0; i < count && reader.remaining() >= kEntryHead; ++i)
  {
    const OdUInt32 handler = reader.readU32();
    reader.skip(4);
    // A size word of 0x80000008 means 8 data bytes; the top byte holds flags and must be masked
    // off.
    const OdUInt32 size = reader.readU32() & 0xFFFFFFu;
    reader.skip(4);
    if (!reader.canRead(size))
      return;
    // The visitor gets a reader over this entry's data only, so what it leaves unread does not
    // shift the walk.
    OdByteReader data = reader.subReader(size);
    if (!visit(handler, data))
      return;
  }
}
} // namespace

std::vector<OdUInt32> odDgXAttributeHandlers(const OdDgXAttributeBytes& set)
{
  std::vector<OdUInt32> handlers;
  walkSet(set, [&](OdUInt32 h, OdByteReader&) {
    handlers.push_back(h);
    return true;
  });
  return handlers;
}

bool odDgExtendedElementType(const OdDgXAttributeBytes& set, OdUInt32& typeId)
{
  bool found = false;
  walkSet(set, [&](OdUInt32 h, OdByteReader& data) {
    if (h != kExtendedTypeHandler)
      return true;
    // The first entry of this handler decides: with fewer than 4 data bytes the result is false
    // and typeId stays as it was, even if a later entry would fit.
    if (data.remaining() >= 4)
    {
      typeId = data.readU32();
      found = true;
    }
    return false;
  });
  return found;
}

bool OdDgRawXAttributeSet::parse(const OdUInt8* bytes, std::size_t size)
{
  m_entries.clear();
  m_givenIds.clear();
  m_handle = 0;
  if (!bytes)
    return false;
  // Entries, head and handle are read into locals and taken over only after the last read, so a
  // failure midway leaves no partial set.
  std::vector<OdDgXAttributeEntry> entries;
  OdUInt32 head[4];
  OdUInt64 handle = 0;
  try
  {
    OdByteReader reader(bytes, size);
    for (OdUInt32& w : head)
      w = reader.readU32();
    handle = reader.readU64();
    const OdUInt32 count = reader.readU32();
    // Each entry takes at least its 16-byte head: a count beyond that is
    // refused before anything is reserved.
    reader.requireCount(count, kEntryHead);
    entries.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i)
    {
      OdDgXAttributeEntry e;
      e.handlerId = reader.readU32();
      e.xAttributeId = reader.readU32();
      const OdUInt32 sizeWord = reader.readU32();
      e.flags = static_cast<OdUInt8>(sizeWord >> 24);
      e.further = reader.readU32();
      const OdUInt32 dataSize = sizeWord & 0xFFFFFFu;
      // Must come before the assign below, which copies from the raw pointer with no check of its
      // own.
      reader.requireCount(dataSize, 1);
      e.data.assign(bytes + reader.position(), bytes + reader.position() + dataSize);
      reader.skip(dataSize);
      entries.push_back(std::move(e));
    }
  }
  catch (const OdError&)
  {
    return false;
  }
  std::copy(head, head + 4, m_head);
  m_handle = handle;
  m_entries = std::move(entries);
  return true;
}

OdDgXAttributeBytes OdDgRawXAttributeSet::toBytes() const
{
  // The body is built first because its size goes into the head ahead of it: one entry with 8 data
  // bytes gives 4 + 16 + 8 = 28.
  OdDgXAttributeBytes body;
  OdDgRecordFields::putU32(body, static_cast<OdUInt32>(m_entries.size()));
  for (const OdDgXAttributeEntry& e : m_entries)
  {
    // A larger size would run into the flag bits of the size word.
    if (e.data.size() > 0xFFFFFFu)
      throw OdError(eInvalidInput);
    OdDgRecordFields::putU32(body, e.handlerId);
    OdDgRecordFields::putU32(body, e.xAttributeId);
    OdDgRecordFields::putU32(body, (static_cast<OdUInt32>(e.flags) << 24) | static_cast<OdUInt32>(e.data.size()));
    OdDgRecordFields::putU32(body, e.further);
    body.insert(body.end(), e.data.begin(), e.data.end());
  }
  OdDgXAttributeBytes out;
  out.reserve(kHeadSize + 8 + body.size());
  OdDgRecordFields::putU32(out, m_head[0]);
  // The byte count is worked out afresh; the one parse read into m_head[1] is not written back.
  OdDgRecordFields::putU32(out, static_cast<OdUInt32>(body.size()));
  OdDgRecordFields::putU32(out, m_head[2]);
  OdDgRecordFields::putU32(out, m_head[3]);
  OdDgRecordFields::putU32(out, static_cast<OdUInt32>(m_handle));
  OdDgRecordFields::putU32(out, static_cast<OdUInt32>(m_handle >> 32));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool OdDgRawXAttributeSet::has(OdUInt32 handlerId) const
{
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const OdDgXAttributeEntry& e) { return e.handlerId == handlerId; });
}

// The pointers lead into m_entries, so adding or removing entries can leave them dangling.
std::vector<const OdDgXAttributeEntry*> OdDgRawXAttributeSet::find(OdUInt32 handlerId) const
{
  std::vector<const OdDgXAttributeEntry*> out;
  for (const OdDgXAttributeEntry& e : m_entries)
    if (e.handlerId == handlerId)
      out.push_back(&e);
  return out;
}

OdDgXAttributeEntry odDgExtendedTypeXAttribute(OdUInt32 extendedType)
{
  OdDgXAttributeEntry entry;
  entry.handlerId = kExtendedTypeHandler;
  // A nonzero id, so add keeps it instead of assigning one.
  entry.xAttributeId = 1;
  entry.flags = 0x80;
  OdDgRecordFields::putU32(entry.data, extendedType);
  OdDgRecordFields::putU32(entry.data, 0);
  return entry;
}

// The template id X-attribute holds a 5-byte head, then the template's
// handle. The template header names its parent last: after four words,
// the counted 16-bit units of the name and a byte.
std::size_t odDgTemplateHandleAt(OdUInt32 handlerId, const OdDgXAttributeBytes& data)
{
  constexpr std::size_t kTemplateIdAt = 5;
  constexpr std::size_t kTemplateNameCountAt = 16;
  if (handlerId == kDgTemplateIdHandler)
    return data.size() >= kTemplateIdAt + 4 ? kTemplateIdAt : 0;
  if (handlerId != kDgTemplateHeaderHandler || data.size() < kTemplateNameCountAt + 4)
    return 0;
  // Held in 64 bits so that a huge stored count cannot wrap the offset below into range.
  const OdUInt64 units = OdByteReader(data.data(), data.size()).u32At(kTemplateNameCountAt);
  // A name of 3 units puts the handle at 16 + 4 + 6 + 1 = 27, so the data must hold at least 31
  // bytes.
  const OdUInt64 at = kTemplateNameCountAt + 4 + 2 * units + 1;
  // 0 can stand for "none" because a real offset is 5 or at least 21.
  return at + 4 <= data.size() ? static_cast<std::size_t>(at) : 0;
}

OdUInt32 odDgTemplateHandleOf(OdUInt32 handlerId, const OdDgXAttributeBytes& data)
{
  const std::size_t at = odDgTemplateHandleAt(handlerId, data);
  return at == 0 ? 0 : OdByteReader(data.data(), data.size()).u32At(at);
}

OdUInt32 OdDgRawXAttributeSet::nextXAttrId(OdUInt32 handlerId) const
{
  // One past the highest id given (or held) for the handler; the first
  // X-attribute of a handler on an element is number 0.
  bool any = false;
  OdUInt32 top = 0;
  const auto given = m_givenIds.find(handlerId);
  // A noted id takes precedence over the entries: after id 3 was noted and its entry removed, the
  // next is still 4.
  if (given != m_givenIds.end())
  {
    any = true;
    top = given->second;
  }
  else
    for (const OdDgXAttributeEntry& o : m_entries)
      if (o.handlerId == handlerId)
      {
        any = true;
        top = std::max(top, o.xAttributeId);
      }
  if (!any)
    return 0;
  // One more would wrap to 0, which add takes as a request for an id.
  if (top == 0xFFFFFFFFu)
    throw OdError(eInvalidInput);
  return top + 1;
}

void OdDgRawXAttributeSet::recordXAttrId(OdUInt32 handlerId, OdUInt32 id)
{
  // A handler not noted before starts at 0 here, so the first id noted is stored as it is.
  OdUInt32& top = m_givenIds[handlerId];
  top = std::max(top, id);
}

void OdDgRawXAttributeSet::add(const OdDgXAttributeEntry& entry)
{
  OdDgXAttributeEntry e = entry;
  // An entry that brings its own id keeps it, and that id is not noted.
  if (e.xAttributeId == 0)
  {
    e.xAttributeId = nextXAttrId(e.handlerId);
    recordXAttrId(e.handlerId, e.xAttributeId);
  }
  m_entries.push_back(std::move(e));
}

std::size_t OdDgRawXAttributeSet::removeByHandler(OdUInt32 handlerId)
{
  forgetHandler(handlerId);
  const std::size_t before = m_entries.size();
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [&](const OdDgXAttributeEntry& e) { return e.handlerId == handlerId; }),
                  m_entries.end());
  return before - m_entries.size();
}

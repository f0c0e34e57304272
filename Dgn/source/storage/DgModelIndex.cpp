/*
 * Converts the model index between its inflated bytes and a list of entries, and model numbers to
 * and from the names of their storages. Reader and writer handle the same fields in the same
 * order, so a change to one needs the same change in the other. What an entry says about a model
 * is left to a pair of installed hooks, held in atomics because saves and loads on any thread call
 * through them; without the hooks only the model's number, and on writing the time, is carried.
 */
#include "storage/DgModelIndex.h"

#include <atomic>
#include <cstdio>

#include "OdByteReader.h"
#include "OdError.h"
#include "elements/DgElement.h"
#include "record/DgRecordBytes.h"

namespace
{
using OdDgRecordFields::putDouble;
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
void putText(OdDgByteArray& b, const OdString& text)
{
  const OdChar* s = text.c_str();
  for (int i = 0; i < text.getLength(); ++i)
    putU16(b, static_cast<OdUInt16>(s[i]));
}
// Reads whole 16-bit units only: of 5 bytes the first 4 give two characters and the last is left
// out.
OdString readText(const OdUInt8* p, std::size_t bytes)
{
  std::wstring w;
  OdByteReader r(p, bytes);
  while (r.canRead(2))
    w.push_back(static_cast<wchar_t>(r.readU16()));
  return OdString(w.c_str());
}
} // namespace

bool odDgReadModelIndex(const OdDgByteArray& bytes, std::vector<OdDgModelIndexEntry>& entries)
{
  entries.clear();
  if (bytes.size() < OdDgModelIndex::kHeadSize)
    return false;
  OdByteReader head(bytes.data(), OdDgModelIndex::kHeadSize);
  // Neither the mark nor the version decides anything: files whose writers
  // stamped another mark still list their models in the same entries, and
  // an index that is damaged beyond its head is refused by its entries.
  head.readU32();
  head.readU32();
  const OdUInt32 count = head.readU32();
  // Never passes bytes.size(), since an entry is accepted only when its size fits in what remains;
  // the unsigned subtractions below rely on that.
  std::size_t at = OdDgModelIndex::kHeadSize;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    // Every entry needs its head: a count beyond the bytes stops here.
    if (bytes.size() - at < OdDgModelIndex::kEntryHeadSize)
      return false;
    OdByteReader r(bytes.data() + at, OdDgModelIndex::kEntryHeadSize);
    OdDgModelIndexEntry e;
    e.kind = r.readU16();
    e.flags = r.readU16();
    e.number = r.readU32();
    e.time = r.readDouble();
    const OdUInt16 size = r.readU16();
    const OdUInt16 nameBytes = r.readU16();
    const OdUInt16 descriptionBytes = r.readU16();
    r.readU16();
    const OdUInt16 extraBytes = r.readU16();
    e.tag = r.readU16();
    e.word = r.readU32();
    // The three lengths and the head can add up to 196637, more than 16 bits hold, so the sum is
    // made in a wider type before it is compared.
    const OdUInt64 needed = OdUInt64(OdDgModelIndex::kEntryHeadSize) + nameBytes + descriptionBytes + extraBytes;
    // The lower bound on size also makes each round move forward. Needed may be less than size: a
    // 10-byte name and a 4-byte description need 46 bytes, and an entry of size 48 is still taken.
    if (size < OdDgModelIndex::kEntryHeadSize || needed > size || size > bytes.size() - at)
      return false;
    const OdUInt8* p = bytes.data() + at + OdDgModelIndex::kEntryHeadSize;
    e.name = readText(p, nameBytes);
    e.description = readText(p + nameBytes, descriptionBytes);
    e.extra.assign(p + nameBytes + descriptionBytes, p + nameBytes + descriptionBytes + extraBytes);
    entries.push_back(e);
    // Steps by the stated size and not by the bytes used, so padding at the end of an entry is
    // skipped.
    at += size;
  }
  return true;
}

OdDgByteArray odDgWriteModelIndex(const std::vector<OdDgModelIndexEntry>& entries)
{
  OdDgByteArray out;
  putU32(out, OdDgModelIndex::kMark);
  putU32(out, OdDgModelIndex::kVersion);
  putU32(out, static_cast<OdUInt32>(entries.size()));
  putU32(out, 0);
  for (const OdDgModelIndexEntry& e : entries)
  {
    const std::size_t nameBytes = 2u * static_cast<std::size_t>(e.name.getLength());
    const std::size_t descriptionBytes = 2u * static_cast<std::size_t>(e.description.getLength());
    // For example, a name of 40 characters and a description of 10 with no extra data give 32 + 80
    // + 20 = 132. The texts and the data share the 65503 bytes that the head leaves, and once the
    // total fits, none of the 16-bit casts below can cut a length.
    const std::size_t size = OdDgModelIndex::kEntryHeadSize + nameBytes + descriptionBytes + e.extra.size();
    if (size > 0xFFFF)
      throw OdError(eOutOfRange, OdString("A model's name or description is too long for the model index"));
    putU16(out, e.kind);
    putU16(out, e.flags);
    putU32(out, e.number);
    putDouble(out, e.time);
    putU16(out, static_cast<OdUInt16>(size));
    putU16(out, static_cast<OdUInt16>(nameBytes));
    putU16(out, static_cast<OdUInt16>(descriptionBytes));
    putU16(out, 0);
    putU16(out, static_cast<OdUInt16>(e.extra.size()));
    putU16(out, e.tag);
    putU32(out, e.word);
    putText(out, e.name);
    putText(out, e.description);
    out.insert(out.end(), e.extra.begin(), e.extra.end());
  }
  return out;
}

OdString formatModelStorageName(OdUInt32 entryId)
{
  // The longest result is "#" with eight digits and the end mark, 10 characters. Number 42 gives
  // "#00002a"; a number above 0xffffff takes seven or eight digits, as the width is only a
  // minimum.
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06lx", static_cast<unsigned long>(entryId));
  return OdString(buf);
}

bool parseModelStorageName(const OdString& name, OdUInt32& entryId)
{
  // Eight digits hold every 32-bit number; six are always written.
  const int length = name.getLength();
  if (length < 7 || length > 9 || name.getAt(0) != L'#')
    return false;
  OdUInt32 value = 0;
  for (int i = 1; i < length; ++i)
  {
    const OdChar c = name.getAt(i);
    OdUInt32 digit = 0;
    if (c >= L'0' && c <= L'9')
      digit = static_cast<OdUInt32>(c - L'0');
    else if (c >= L'a' && c <= L'f')
      digit = static_cast<OdUInt32>(c - L'a' + 10);
    else if (c >= L'A' && c <= L'F')
      digit = static_cast<OdUInt32>(c - L'A' + 10);
    // With at most eight digits no bits are shifted out. The last two digits of "#00002a" give 2,
    // then 2 * 16 + 10 = 42.
    value = value * 16 + digit;
  }
  entryId = value;
  return true;
}

namespace
{
// Read by saves and loads on any thread while the module runs; set only
// when it starts or stops.
std::atomic<OdDgModelIndexEntry (*)(const OdDgModel&, double)> g_entryOf{nullptr};
std::atomic<void (*)(const OdDgModelIndexEntry&, OdDgModel&)> g_fill{nullptr};
} // namespace

void odDgSetModelIndexHooks(const OdDgModelIndexHooks& hooks, std::vector<std::function<void()>>& undo)
{
  if (!hooks.entryOf || !hooks.fill)
    throw OdError(eNullObjectPointer);
  // Both pointers were checked before this first exchange, so a refused pair leaves the installed
  // one in place. The previous pointers go into the undo step, which puts them back instead of
  // clearing the hooks; nested installs must therefore be undone in reverse order.
  const auto entryOf = g_entryOf.exchange(hooks.entryOf);
  const auto fill = g_fill.exchange(hooks.fill);
  undo.push_back([entryOf, fill] {
    g_entryOf.store(entryOf);
    g_fill.store(fill);
  });
}

OdDgModelIndexEntry odDgModelIndexEntryFor(const OdDgModel& model, double time)
{
  // Loaded once into a local, so that the pointer tested is the pointer called even if the hook is
  // removed in between.
  if (const auto entryOf = g_entryOf.load())
    return entryOf(model, time);
  OdDgModelIndexEntry entry;
  entry.number = model.getEntryId();
  entry.time = time;
  return entry;
}

void odDgFillModelFromIndexEntry(const OdDgModelIndexEntry& entry, OdDgModel& model)
{
  if (const auto fill = g_fill.load())
    fill(entry, model);
  else
    model.setEntryId(entry.number);
}

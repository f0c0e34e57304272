#include "record/DgLinkageStore.h"

#include <atomic>

#include "OdByteReader.h"
#include "OdError.h"

OdUInt32 OdDgLinkageHeader::encodedSize(OdUInt16 word)
{
  if (!(word & kUserData))
    return 8;
  const OdUInt32 count = word & 0xFF;
  if (word & kExponentSize)
    return count * (2u << ((word >> 8) & 0xF));
  return count * 2u + 2u;
}

OdUInt16 OdDgLinkageHeader::forSize(OdUInt32 size, bool userData)
{
  if (!userData)
    return 0;
  // Whole words below 256 bytes. From 256 on the size counts in units of
  // 2 << exponent, as the linkages of stored files do: a 256-512 byte
  // linkage written in the plain form would come back in a form that no
  // writer of these files produces.
  // No linkage is empty; a size of 0 would read as "the rest of the area".
  if (size == 0)
    throw OdError(eInvalidInput);
  if (size < 256)
  {
    const OdUInt32 words = (size + 1) / 2;
    return static_cast<OdUInt16>(kUserData | (words - 1));
  }
  for (OdUInt32 exponent = 1; exponent <= 15; ++exponent)
  {
    const OdUInt32 unit = 2u << exponent;
    const OdUInt32 count = (size + unit - 1) / unit;
    if (count <= 0xFF)
      return static_cast<OdUInt16>(kUserData | kExponentSize | (exponent << 8) | count);
  }
  throw OdError(eInvalidInput);
}

OdUInt16 OdDgLinkageHeader::storedWord(OdUInt32 size, OdUInt16 flags)
{
  const OdUInt16 kept = static_cast<OdUInt16>(flags & 0xA000);
  if (size < 256)
  {
    const OdUInt32 rounded = (size + 7) & ~7u;
    const OdUInt32 words = rounded / 2;
    return static_cast<OdUInt16>(kUserData | kept | (words ? words - 1 : 0));
  }
  for (OdUInt32 exponent = 1; exponent <= 15; ++exponent)
  {
    const OdUInt64 unit = 2ull << exponent;
    const OdUInt64 count = (size + unit - 1) / unit;
    if (count <= 0xFF)
      return static_cast<OdUInt16>(kUserData | kExponentSize | kept | (exponent << 8) | count);
  }
  throw OdError(eInvalidInput);
}

std::size_t OdDgLinkageHeader::lengthAt(const OdUInt8* data, std::size_t left)
{
  // No linkage is shorter than its 4-byte head.
  if (left < 4)
    return 0;
  std::size_t length = encodedSize(OdByteReader(data, left).peekU16());
  if (length == 0)
    length = left;
  return length < 4 || length > left ? 0 : length;
}

void OdDgLinkageHeader::clearChangedFlags(OdUInt8* area, std::size_t size)
{
  std::size_t at = 0;
  while (area && at < size)
  {
    const std::size_t length = lengthAt(area + at, size - at);
    if (length == 0)
      break;
    area[at + 1] = static_cast<OdUInt8>(area[at + 1] & ~(kChanged >> 8));
    at += length;
  }
}

void OdDgLinkageMultimap::touch()
{
  // Stamps are unique over every store, so that a stamp names one state of
  // the linkages wherever it was copied to. Each thread takes them from a
  // run of its own: one shared counter for every change made the loading
  // threads wait on each other. Stamp 0 stays the empty store's.
  constexpr OdUInt64 kRun = OdUInt64(1) << 16;
  static std::atomic<OdUInt64> runs{0};
  thread_local OdUInt64 next = 0, end = 0;
  if (next == end)
  {
    next = (runs.fetch_add(1, std::memory_order_relaxed) + 1) * kRun;
    end = next + kRun;
  }
  m_stamp = next++;
}

void OdDgLinkageMultimap::fromRawArea(const OdUInt8* data, std::size_t size)
{
  touch();
  clearStore();
  if (!data)
    return;
  OdByteReader r(data, size);
  std::size_t at = 0;
  while (size - at >= 4)
  {
    r.seek(at);
    const OdUInt16 word = r.readU16();
    // A malformed linkage ends the area: the rest is dropped.
    const std::size_t length = OdDgLinkageHeader::lengthAt(data + at, size - at);
    if (length == 0)
      break;
    const OdUInt16 key = (word & OdDgLinkageHeader::kUserData) ? r.readU16() : 0;
    own().emplace(key, OdDgLinkageBytes(data + at, data + at + length));
    at += length;
  }
}

void OdDgLinkageMultimap::toRawArea(OdDgLinkageBytes& out) const
{
  out.clear();
  if (!m_store)
    return;
  for (const auto& kv : *m_store)
    out.insert(out.end(), kv.second.begin(), kv.second.end());
}

void OdDgLinkageMultimap::toRawArea(OdDgLinkageBytes& out, bool clearChanged)
{
  if (!clearChanged)
  {
    static_cast<const OdDgLinkageMultimap&>(*this).toRawArea(out);
    return;
  }
  touch();
  out.clear();
  if (!m_store)
    return;
  for (auto& kv : *m_store)
  {
    if (kv.second.size() >= 2)
      kv.second[1] = static_cast<OdUInt8>(kv.second[1] & ~(OdDgLinkageHeader::kChanged >> 8));
    out.insert(out.end(), kv.second.begin(), kv.second.end());
  }
}

namespace
{
// A whole linkage says its own length: the check of insertRaw and replaceRaw.
void checkWhole(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 4 || OdDgLinkageHeader::encodedSize(OdByteReader(bytes, 2).readU16()) != size)
    throw OdError(eInvalidInput);
}
} // namespace

OdDgLinkageMultimap::Node OdDgLinkageMultimap::insertRaw(const OdUInt8* bytes, std::size_t size)
{
  touch();
  checkWhole(bytes, size);
  const OdByteReader r(bytes, size);
  const OdUInt16 key = (r.u16At(0) & OdDgLinkageHeader::kUserData) ? r.u16At(2) : 0;
  return own().emplace(key, OdDgLinkageBytes(bytes, bytes + size));
}

void OdDgLinkageMultimap::replaceRaw(Node node, const OdUInt8* bytes, std::size_t size)
{
  touch();
  checkWhole(bytes, size);
  node->second.assign(bytes, bytes + size);
}

OdDgLinkageMultimap::Node OdDgLinkageMultimap::nodeAt(OdUInt16 key, std::size_t n)
{
  // The caller may write through the node it gets.
  touch();
  Store& store = own();
  auto range = store.equal_range(key);
  for (auto it = range.first; it != range.second; ++it, --n)
    if (n == 0)
      return it;
  return store.end();
}

void OdDgLinkageMultimap::insert(OdUInt16 key, const OdDgLinkageBytes& bytes)
{
  touch();
  checkWhole(bytes.data(), bytes.size());
  own().emplace(key, bytes);
}

bool OdDgLinkageMultimap::replace(OdUInt16 key, std::size_t n, const OdDgLinkageBytes& bytes)
{
  touch();
  checkWhole(bytes.data(), bytes.size());
  // Nothing to find in a store without linkages: no map is made for it.
  if (empty())
    return false;
  const Node node = nodeAt(key, n);
  if (node == end())
    return false;
  replaceRaw(node, bytes.data(), bytes.size());
  return true;
}

bool OdDgLinkageMultimap::removeAt(OdUInt16 key, std::size_t n)
{
  touch();
  if (empty())
    return false;
  const Node node = nodeAt(key, n);
  if (node == end())
    return false;
  eraseNode(node);
  return true;
}

std::size_t OdDgLinkageMultimap::remove(OdUInt16 key)
{
  touch();
  return m_store ? m_store->erase(key) : 0;
}

std::vector<const OdDgLinkageBytes*> OdDgLinkageMultimap::linkages(OdUInt16 key) const
{
  std::vector<const OdDgLinkageBytes*> out;
  auto range = store().equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    out.push_back(&it->second);
  return out;
}

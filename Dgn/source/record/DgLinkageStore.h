// The raw attribute linkages of an element record: the bytes of every
// linkage as read, kept by 16-bit primary id (ascending, insertion order
// within one id) and written back in that order.
//
// A linkage opens with a header word (bits 0-7 count, 8-11 exponent, 12
// user data, 13 changed, 14 exponent size) and, with user data, its primary
// id. Its size: 8 bytes without user data; count << (exponent + 1) with bits
// 12 and 14; otherwise 2 × count + 2; 0 means "the rest of the area".
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"

typedef std::vector<OdUInt8> OdDgLinkageBytes;

// The checked reader over one linkage's bytes.
inline OdByteReader odDgLinkageReader(const OdDgLinkageBytes& bytes)
{
  return OdByteReader(bytes.data(), bytes.size());
}

namespace OdDgLinkageHeader
{
constexpr OdUInt16 kUserData = 0x1000;
constexpr OdUInt16 kChanged = 0x2000;
constexpr OdUInt16 kExponentSize = 0x4000;

// The size the header word encodes (0: the rest of the area).
OdUInt32 encodedSize(OdUInt16 word);
// The length of the linkage that starts at `data` with `left` bytes of the
// area from there (at least 4): what its header word encodes, the rest of
// the area for 0; 0 when it is shorter than its own header or longer than
// what is left, which ends the area.
std::size_t lengthAt(const OdUInt8* data, std::size_t left);
// A header word for a linkage of `size` bytes (rounded up to what the
// encoding can say), with the user-data flag when `userData`: the words
// form below 256 bytes, the exponent form (smallest exponent) from 256.
// OdError(eInvalidInput) beyond 255 << 16 bytes.
OdUInt16 forSize(OdUInt32 size, bool userData);
// The user-data header word with which linkage objects are stored: below
// 256 bytes the size rounded up to a multiple of 8, from 256 the exponent
// form; flags 13 and 15 of `flags` are kept. OdError(eInvalidInput) beyond
// 255 << 16 bytes.
OdUInt16 storedWord(OdUInt32 size, OdUInt16 flags);
// Clears the changed flag of every linkage of an attribute area in place,
// in the order they lie; stops where lengthAt ends the area.
void clearChangedFlags(OdUInt8* area, std::size_t size);
} // namespace OdDgLinkageHeader

// The map is made on first insertion: most elements of a V7 drawing carry
// no linkage, and an empty map would cost each of them its whole size.
class OdDgLinkageMultimap
{
public:
  typedef std::multimap<OdUInt16, OdDgLinkageBytes> Store;

  OdDgLinkageMultimap() = default;
  OdDgLinkageMultimap(const OdDgLinkageMultimap& other)
      : m_store(other.empty() ? nullptr : new Store(*other.m_store)), m_stamp(other.m_stamp)
  {
  }
  OdDgLinkageMultimap& operator=(const OdDgLinkageMultimap& other)
  {
    if (this != &other)
    {
      if (other.empty())
        clearStore();
      else
        own() = *other.m_store;
      m_stamp = other.m_stamp;
    }
    return *this;
  }
  OdDgLinkageMultimap(OdDgLinkageMultimap&&) noexcept = default;
  OdDgLinkageMultimap& operator=(OdDgLinkageMultimap&&) noexcept = default;

  // Splits an attribute area into linkages. Stops at the first linkage that
  // does not fit in what remains (the rest is dropped) and at fewer than 4
  // bytes left.
  void fromRawArea(const OdUInt8* data, std::size_t size);
  // Every linkage in store order; with `clearChanged` the changed flag of
  // each header is cleared in the store as well as in the output.
  void toRawArea(OdDgLinkageBytes& out, bool clearChanged);
  // Every linkage in store order, the store left as it is.
  void toRawArea(OdDgLinkageBytes& out) const;

  typedef Store::iterator Node;

  // An empty store; destroy drops every linkage (the owner's end).
  void init() { touch(); clearStore(); }
  void destroy() { touch(); clearStore(); }
  // Stores a copy of one whole linkage (header included) under the id its
  // header names (0 without the user-data flag), behind the others of that
  // id, and answers its node. OdError(eInvalidInput) for null bytes or a
  // length other than the size the header encodes; the store is unchanged.
  Node insertRaw(const OdUInt8* bytes, std::size_t size);
  // Replaces the node's bytes by a copy of these, with the same check; the
  // node keeps its key and its place.
  void replaceRaw(Node node, const OdUInt8* bytes, std::size_t size);
  // Unlinks the node and drops its bytes.
  void eraseNode(Node node) { touch(); own().erase(node); }
  // The n-th node under `key`, or end.
  Node nodeAt(OdUInt16 key, std::size_t n);
  Node end() { return own().end(); }

  // Stores one whole linkage (header included) under `key`. Throws
  // OdError(eInvalidInput) when its length differs from the size its header
  // encodes (or when it is shorter than a header); the store is unchanged.
  void insert(OdUInt16 key, const OdDgLinkageBytes& bytes);
  // Replaces the bytes of the n-th linkage under `key` in its place, with
  // the same check as insert. False (store unchanged) when there is none.
  bool replace(OdUInt16 key, std::size_t n, const OdDgLinkageBytes& bytes);
  // Erases the n-th linkage under `key`; false when there is none.
  bool removeAt(OdUInt16 key, std::size_t n);
  // Erases every linkage under `key`; how many went.
  std::size_t remove(OdUInt16 key);
  bool has(OdUInt16 key) const { return store().count(key) != 0; }
  std::size_t count(OdUInt16 key) const { return store().count(key); }
  std::size_t size() const { return m_store ? m_store->size() : 0; }
  bool empty() const { return !m_store || m_store->empty(); }
  void clear() { touch(); clearStore(); }
  // Changes with every change of the linkages and travels with copies:
  // two stores of one stamp hold the same linkages, so a reader may keep
  // what it read from them until the stamp moves.
  OdUInt64 stamp() const { return m_stamp; }
  // The linkages under `key`, in store order.
  std::vector<const OdDgLinkageBytes*> linkages(OdUInt16 key) const;
  const Store& store() const
  {
    static const Store none;
    return m_store ? *m_store : none;
  }

private:
  void touch();
  // The map, made when first needed; every node and end() handed out
  // comes from it.
  Store& own()
  {
    if (!m_store)
      m_store.reset(new Store());
    return *m_store;
  }
  // Empties the map without dropping it: an end() handed out stays valid.
  void clearStore()
  {
    if (m_store)
      m_store->clear();
  }

  std::unique_ptr<Store> m_store;
  OdUInt64 m_stamp = 0;
};

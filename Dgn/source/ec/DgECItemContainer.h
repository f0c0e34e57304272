// The keyed item list of the EC object model: the properties of a class
// and the custom attributes of a schema, class, property or relationship
// end. Items stay in the order they were added; each is found by its key.
//
// A key is a pair of texts (a name and, for class instances, the schema
// name), compared exactly. Joining the two into one text would let
// "A_B" of schema "C" and "A" of schema "B_C" name the same item.
//
// An item that already belongs to another owner is never shared: the list
// holds a copy of it. What leaves the list through a removal by key, or
// with the list itself, is detached from the owner it had here.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "OdError.h"
#include "OdString.h"

typedef std::pair<OdString, OdString> OdDgECItemKey;

// The index's order: shorter texts first, then code point by code point.
// Only finding needs an order (the list keeps its own), and most names
// of a schema's classes differ in length or early, so most comparisons end
// at once instead of walking a common prefix.
struct OdDgECItemKeyLess
{
  static int compareTexts(const OdString& a, const OdString& b)
  {
    const int la = a.getLength(), lb = b.getLength();
    if (la != lb)
      return la < lb ? -1 : 1;
    const OdChar* pa = a.c_str();
    const OdChar* pb = b.c_str();
    if (pa == pb)
      return 0;
    for (int i = 0; i < la; ++i)
      if (pa[i] != pb[i])
        return pa[i] < pb[i] ? -1 : 1;
    return 0;
  }
  bool operator()(const OdDgECItemKey& a, const OdDgECItemKey& b) const
  {
    const int first = compareTexts(a.first, b.first);
    return first != 0 ? first < 0 : compareTexts(a.second, b.second) < 0;
  }
};

// Traits give, for one item pointer type: key(item), offer(item) (an add
// was asked for it), isFree(item) (may be held as it is), copyOf(item) (a
// copy owned by nobody), hold(item) (the list now holds it), detach(item)
// (it left the list).
template <class ItemPtr, class Traits>
class OdDgECItemList
{
public:
  OdDgECItemList() = default;
  OdDgECItemList(const OdDgECItemList&) = delete;
  OdDgECItemList& operator=(const OdDgECItemList&) = delete;
  ~OdDgECItemList() { detachAll(); }

  unsigned size() const { return static_cast<unsigned>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }

  ItemPtr getAt(unsigned index) const { return index < m_items.size() ? m_items[index] : ItemPtr(); }
  ItemPtr get(const OdDgECItemKey& key) const
  {
    auto it = m_index.find(key);
    return it == m_index.end() ? ItemPtr() : m_items.at(it->second);
  }
  int indexOf(const OdDgECItemKey& key) const
  {
    auto it = m_index.find(key);
    return it == m_index.end() ? -1 : static_cast<int>(it->second);
  }

  // False for an item without a key or of a key already held. The item
  // offered is marked first, whether or not the list takes it.
  bool add(const ItemPtr& item)
  {
    if (!item)
      return false;
    Traits::offer(item);
    OdDgECItemKey key = Traits::key(item);
    if (key.first.isEmpty())
      return false;
    // One search serves the test and the entry.
    const auto at = m_index.lower_bound(key);
    if (at != m_index.end() && !m_index.key_comp()(key, at->first))
      return false;
    m_items.push_back(take(item));
    m_index.emplace_hint(at, std::move(key), size() - 1);
    return true;
  }
  // Replaces the item of the same key, or adds it. The replaced item is
  // detached: it no longer belongs here.
  bool set(const ItemPtr& item)
  {
    if (!item)
      return false;
    OdDgECItemKey key = Traits::key(item);
    if (key.first.isEmpty())
      return false;
    auto it = m_index.find(key);
    if (it == m_index.end())
      return add(item);
    replaceAt(it->second, key, item);
    return true;
  }
  // False for a key held at another index; OdError(eInvalidIndex) past the
  // end.
  bool setAt(unsigned index, const ItemPtr& item)
  {
    if (!item)
      return false;
    OdDgECItemKey key = Traits::key(item);
    if (key.first.isEmpty())
      return false;
    auto it = m_index.find(key);
    if (it != m_index.end() && it->second != index)
      return false;
    if (index >= m_items.size())
      throw OdError(eInvalidIndex);
    replaceAt(index, key, item);
    return true;
  }
  bool remove(const OdDgECItemKey& key)
  {
    int index = indexOf(key);
    return index >= 0 && removeAt(static_cast<unsigned>(index));
  }
  // What leaves the list is detached, whichever way it leaves.
  bool removeAt(unsigned index)
  {
    if (index >= m_items.size())
      return false;
    ItemPtr old = m_items[index];
    m_items.erase(m_items.begin() + index);
    rebuildIndex();
    if (old)
      Traits::detach(old);
    return true;
  }
  void clear()
  {
    detachAll();
    m_items.clear();
    m_index.clear();
  }
  // Appends without the adopt rule (readers of stored forms, whose items
  // are new); the index follows.
  void appendRead(const ItemPtr& item)
  {
    m_items.push_back(item);
    if (item)
    {
      Traits::hold(item);
      m_index[Traits::key(item)] = size() - 1;
    }
  }

  const std::vector<ItemPtr>& items() const { return m_items; }

  // After an item's key changed in place (a rename).
  void reindex() { rebuildIndex(); }

private:
  // The item already held there stays as it is (no copy of itself); any
  // other takes its place and the one it replaces is detached.
  void replaceAt(unsigned index, const OdDgECItemKey& key, const ItemPtr& item)
  {
    ItemPtr old = m_items[index];
    if (old == item)
      return;
    if (old)
      m_index.erase(Traits::key(old));
    m_items[index] = take(item);
    m_index[key] = index;
    if (old)
      Traits::detach(old);
  }
  static ItemPtr take(const ItemPtr& item)
  {
    ItemPtr held = Traits::isFree(item) ? item : Traits::copyOf(item);
    if (held)
      Traits::hold(held);
    return held;
  }
  void rebuildIndex()
  {
    m_index.clear();
    for (unsigned i = 0; i < m_items.size(); ++i)
      if (m_items[i])
        m_index[Traits::key(m_items[i])] = i;
  }
  void detachAll()
  {
    for (const ItemPtr& item : m_items)
      if (item)
        Traits::detach(item);
  }

  std::vector<ItemPtr> m_items;
  std::map<OdDgECItemKey, unsigned, OdDgECItemKeyLess> m_index;
};

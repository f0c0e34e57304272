// The pairs of a clone: each source id with the id of its clone and three
// flags, iterated in the order their keys were first assigned.
#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "database/DgElementId.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

struct OdDgIdPair
{
  OdDgElementId key;
  OdDgElementId value;
  bool cloned = false;
  bool ownerTranslated = false;
  bool primary = true;

  OdDgIdPair() = default;
  explicit OdDgIdPair(const OdDgElementId& k) : key(k) {}
  OdDgIdPair(const OdDgElementId& k, const OdDgElementId& v, bool isCloned, bool isOwnerTranslated = false,
             bool isPrimary = true)
    : key(k), value(v), cloned(isCloned), ownerTranslated(isOwnerTranslated), primary(isPrimary)
  {
  }
};

class OdDgIdMapping;

// Run-time class "OdDgIdMappingIter"; iterators come only from a
// mapping's newIterator, so the class makes none itself.
class OdDgIdMappingIter : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgIdMappingIter);

public:
  // The first key that has a pair.
  void start();
  // Key, value and flags at the position (only the key, or nothing, when
  // the position holds no pair).
  void getPair(OdDgIdPair& pair) const;
  // The next key that has a pair; eOutOfRange past the end.
  void next();
  bool done() const;

private:
  friend class OdDgIdMapping;
  const OdDgIdMapping* m_mapping = nullptr;   // not counted: the mapping must outlive the iterator
  std::size_t m_pos = 0;
  OdDgElementStub* m_current = nullptr;
  void advance();
};
typedef OdSmartPtr<OdDgIdMappingIter> OdDgIdMappingIterPtr;

// The class of the iterators a mapping hands out: run-time class
// "OdDgIdMappingIterImpl" with parent OdDgIdMappingIter, registered by the
// DGN module.
class OdDgIdMappingIterImpl : public OdDgIdMappingIter
{
  RX_DECLARE_MEMBERS(OdDgIdMappingIterImpl);
};

class OdDgDatabase;

class OdDgIdMapping : public OdRxObject
{
  // The mapping's run-time class; creating one asks the class
  // "OdDgIdMappingImpl", so a mapping exists only while the DGN module runs
  // (OdError(eNotInitializedYet) otherwise).
  RX_DECLARE_MEMBERS(OdDgIdMapping);

public:
  // With clone context 8 (a deep clone); a wblock clone uses 11. With 6 no
  // copy is made.
  static OdSmartPtr<OdDgIdMapping> createObject(int cloneContext);

  // eNullObjectId for a null key.
  void assign(const OdDgIdPair& pair);
  // False for a null key or one without a pair.
  bool lookup(OdDgIdPair& pair) const;
  bool remove(const OdDgElementId& key);
  OdDgIdMappingIterPtr newIterator() const;

  // The destination when set, else the origin.
  OdDgDatabase* destinationDatabase() const { return m_destination ? m_destination : m_origin; }
  void setDestinationDatabase(OdDgDatabase* db) { m_destination = db; }
  OdDgDatabase* originDatabase() const { return m_origin; }
  void setOriginDatabase(OdDgDatabase* db) { m_origin = db; }
  int cloneContext() const { return m_context; }
  void setCloneContext(int context) { m_context = context; }
  // 1 to 5: what a clone whose name is taken in the destination becomes.
  int duplicateRecordMode() const { return m_duplicateMode; }
  void setDuplicateRecordMode(int mode) { m_duplicateMode = mode; }
  int nameConflictMode() const { return m_duplicateMode; }
  // Whether a clone operation over this mapping holds its destination's
  // transaction open (started and neither ended nor aborted yet).
  bool cloneTransactionOpen() const { return m_transactionOpen; }
  void setCloneTransactionOpen(bool open) { m_transactionOpen = open; }
  // Palette index of the origin to palette index of the destination.
  std::map<OdUInt32, OdUInt32>& colorMap() { return m_colors; }

private:
  friend class OdDgIdMappingIter;
  struct Entry
  {
    bool mapped = false;
    OdDgIdPair pair;
  };
  int m_context = 8;
  int m_duplicateMode = 1;
  bool m_transactionOpen = false;
  OdDgDatabase* m_origin = nullptr;
  OdDgDatabase* m_destination = nullptr;
  std::vector<OdDgElementStub*> m_keys;       // each key once, in the order of first assignment
  std::unordered_map<OdDgElementStub*, Entry> m_entries;
  std::map<OdUInt32, OdUInt32> m_colors;
};
typedef OdSmartPtr<OdDgIdMapping> OdDgIdMappingPtr;

// The class that makes mappings: run-time class "OdDgIdMappingImpl" with
// parent OdDgIdMapping, registered by the DGN module.
class OdDgIdMappingImpl : public OdDgIdMapping
{
  RX_DECLARE_MEMBERS(OdDgIdMappingImpl);
};

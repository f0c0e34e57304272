// Copying elements: one element's content into another of the same class,
// and clones of elements in another database with the pairs of ids they
// make. A clone is filled completely before it joins its database, and ids
// that the clone operation did not map are cleared, never carried over
// into a database they do not belong to.
#pragma once

#include <map>

#include "elements/DgElement.h"

class OdDgDatabase;
class OdDgIdMapping;

// Copies record, linkages and X-attributes of `source` into `target`; the
// target keeps its own id and handle. The target's X-attributes are
// replaced by the source's. Throws OdError: eNullObjectPointer for no
// source, eNotThatKindOfClass for a source that is no element,
// eWrongObjectType for another class, eWrongDatabase for elements of two
// databases. Nothing changes when it throws.
void odDgCopyElement(OdDgElement& target, const OdRxObject* source);

// The id pairs of one clone operation (source id to clone id).
class OdDgCloneIdMap
{
public:
  // What a clone operation is for; a move hands the element itself over
  // instead of copying it.
  enum Context
  {
    kCopy = 0,
    kMove = 6
  };
  explicit OdDgCloneIdMap(OdDgDatabase* destination, int context = kCopy)
      : m_destination(destination), m_context(context)
  {
  }
  OdDgDatabase* destination() const { return m_destination; }
  int context() const { return m_context; }
  // The clone of `key`; null when it was not cloned.
  OdDgElementId lookup(const OdDgElementId& key) const;
  void assign(const OdDgElementId& key, const OdDgElementId& value);
  std::size_t size() const { return m_pairs.size(); }
  const std::map<const OdDgElementStub*, OdDgElementId>& pairs() const { return m_pairs; }

private:
  OdDgDatabase* m_destination;
  int m_context;
  std::map<const OdDgElementStub*, OdDgElementId> m_pairs;
};

// The record of `source` as a copy filer carries it (its head through the
// filer's typed writes, the rest as bytes), after an element that keeps live
// data beside its X-attributes has written that back: what a copy or a clone
// reads.
OdDgByteArray odDgCopyRecordBytes(const OdDgElement& source, OdDgDatabase* db);
// Puts `handle` into a record's handle field and an X-attribute set's owner.
void odDgRehomeRecord(OdDgByteArray& record, OdDgByteArray& xattr, OdUInt64 handle);

// Clones `source` and its components into the map's destination database
// (under the same handles where they are free) and records the pairs. Null
// when the source was cloned through this map already. Components and
// owners point at their clones; ids without a clone are cleared. Every
// clone carries the clone mark, and the source's "graphics changed" mark
// when it is open for write. A move (context kMove) answers the source
// itself, open for write, and neither adds an element nor records a pair.
// The work is the cloning service's (elements/DgElementHooks.h); without it,
// eNotApplicable.
OdDgElementPtr odDgWblockClone(const OdDgElement& source, OdDgCloneIdMap& map);

// The element's default clone over an id mapping: the database's clone of
// one element without an owner (components along, pairs in `mapping`,
// references translated by the operation's translation pass). Null when
// the mapping holds a clone of `source` already; `source` itself with
// clone context 6. eNoDatabase when the mapping names no destination.
// The work is the cloning service's (elements/DgElementHooks.h); without
// it, eNotApplicable.
OdDgElementPtr odDgCloneThroughMapping(const OdDgElement& source, OdDgIdMapping& mapping);

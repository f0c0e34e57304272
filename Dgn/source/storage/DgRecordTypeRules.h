// What the loader decides about a record from its type alone, for the few
// types whose kinds need another answer than every other record gets: the
// kinds give their types these rules when the module starts and take them
// back when it stops, so the loader asks here and names no kind. A type no
// kind gave a rule is loaded, measured and scaled like any other record.
// Written while the module starts and stops, read in between (also by
// restore and scale workers).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "OdPlatformTypes.h"

class OdDgXAttributeChunk;
class OdString;
struct OdDgElementHeader;
struct OdDgRecordKey;

enum OdDgRecordTypeRule : OdUInt32
{
  // A partial load reads top-level records outside the models that may not
  // wait at once, since the rest of the file needs them; a record of this
  // type gets its stub instead and is restored with the queue the walk
  // fills, as records that may not wait inside the models are.
  kDgRuleWaitsOnPartialLoad = 1u << 0,
  // The range block of its header does not hold the element's extents: an
  // element of this type that is not loaded yet has none to report.
  kDgRuleRangeIsNotExtents = 1u << 1,
  // What it stores is no distance: the unit-scale passes leave it alone.
  kDgRuleKeepsUnitScale = 1u << 2,
};

// Adds `rules` (OdDgRecordTypeRule bits) to those record type `type` has;
// `undo` gets what takes them back when the module stops. A type past the
// one-byte range of a header's type is a mistake of the kind
// (OdError(eInvalidInput)).
void odDgAddRecordTypeRules(OdUInt16 type, OdUInt32 rules, std::vector<std::function<void()>>& undo);

// The rules record type `type` has (0 for none, and for types no header
// can hold).
OdUInt32 odDgRecordTypeRules(OdInt32 type);

inline bool odDgRecordTypeHasRule(OdInt32 type, OdDgRecordTypeRule rule)
{
  return (odDgRecordTypeRules(type) & rule) != 0;
}

// What a partial read asks the kind of a record type about a record it
// could leave unloaded: whether it may stay so, and the name and entry
// number it is then found by. A type without one leaves every record
// unloaded, nameless.
struct OdDgUnloadedRecordRule
{
  // The rest of the file needs every record of the type as it loads.
  bool loadsAtOnce = false;
  // Otherwise, when set, whether this record may stay unloaded; `record`
  // spans exactly the record whose key has been read, `xattr` is the
  // X-attribute chunk of its section (null when there is none).
  bool (*mayStayUnloaded)(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                          const OdDgXAttributeChunk* xattr) = nullptr;
  // When set, the entry number a record of the type holds in its table
  // (0 when it has none or the record is too short for it). Cloning and
  // drawing ask it too, of records they hold, so it throws nothing.
  OdUInt32 (*entryNumber)(const OdDgElementHeader& header, const OdUInt8* record, std::size_t size) = nullptr;
  // When set, fills the name of an unloaded record (it comes in empty, the
  // number as entryNumber read it, else 0) and clears `mayStay` when the
  // record has no name to be found by. A read past the record (OdError)
  // keeps what was read. `xattr` is the X-attribute chunk of the section
  // (null when there is none), for kinds that keep the name there.
  void (*readName)(const OdDgElementHeader& header, const OdUInt8* record, std::size_t size,
                   const OdDgXAttributeChunk* xattr, OdString& name, OdUInt32& number, bool& mayStay) = nullptr;
};

// Gives record type `type` the unloaded-record rule `rule` (which lives as
// long as the module runs); `undo` gets what takes it back when the module
// stops. Giving a type the rule it has is nothing to do; a type past the
// one-byte range, or one another rule was given, is a mistake of the kind
// (OdError(eInvalidInput)).
void odDgSetUnloadedRecordRule(OdUInt16 type, const OdDgUnloadedRecordRule* rule,
                               std::vector<std::function<void()>>& undo);

// The unloaded-record rule of record type `type`, or null.
const OdDgUnloadedRecordRule* odDgUnloadedRecordRule(OdInt32 type);

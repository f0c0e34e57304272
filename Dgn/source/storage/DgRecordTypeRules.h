// What the loader decides about a record from its type alone, for the few
// types whose kinds need another answer than every other record gets: the
// kinds give their types these rules when the module starts and take them
// back when it stops, so the loader asks here and names no kind. A type no
// kind gave a rule is loaded, measured and scaled like any other record.
// Written while the module starts and stops, read in between (also by
// restore and scale workers).
#pragma once

#include <functional>
#include <vector>

#include "OdPlatformTypes.h"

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

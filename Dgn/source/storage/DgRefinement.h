// Classes the type table cannot tell apart: after a record is read, what it
// carries (X-attributes, linkages, application signature) may name a more
// specific class. The element then moves into an element of that class.
#pragma once

#include <vector>

#include "DgElement.h"
#include "DgXAttributes.h"

// Whether the record has an attribute linkage of that primary id.
bool odDgHasLinkage(const OdDgElement& element, OdUInt16 primaryId);

// The element in its refined class, or null when it keeps its class.
// Throws eNotInitializedYet when the refined class is not registered and
// OdError_NotThatKindOfClass for an X-attribute of a class its handler
// does not name. `childCount` is the count the record's key read (tag
// sets are checked against it); without it the record is asked.
// Dispatches through the refinements the type table holds for the
// element's type.
OdDgElementPtr odDgRefineElement(OdDgElement* element, OdUInt32 childCount);
OdDgElementPtr odDgRefineElement(OdDgElement* element);

class OdDgElementTypeTable;
// Registers the refinements of cells (type 2), tag sets (39), application
// data (66) and the extended elements of types 106 and 107.
void odDgRegisterRefinements(OdDgElementTypeTable& table);

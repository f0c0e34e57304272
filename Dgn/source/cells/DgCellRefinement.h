// Cells (type 2) the type table cannot tell apart: embedded OLE objects,
// lights, associative regions, annotation cells and detailing symbols all
// store a cell header record; what the cell carries says which it is.
#pragma once

#include <functional>
#include <vector>

#include "OdPlatformTypes.h"

class OdDgElement;
class OdDgElementTypeTable;

// Whether the record has an attribute linkage of that primary id.
bool odDgHasLinkage(const OdDgElement& element, OdUInt16 primaryId);

// Registers the refinement of cell header records with the type table.
void odDgRegisterCellRefinement(OdDgElementTypeTable& table);

// What a partial read asks of shared cell definitions (type 34): they wait,
// found by the name in their string linkage. Given when the module starts;
// `undo` takes it back.
void odDgRegisterSharedCellLoadRules(std::vector<std::function<void()>>& undo);

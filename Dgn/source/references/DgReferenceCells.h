// What a model's reference attachments show, as nested cells of a cell
// filled from that model: one 3D cell per attachment whose model is
// available, placed where the attachment shows it and filled from the
// referenced model without that model's own attachments.
#pragma once

#include <functional>

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"

class OdDgCellHeaderElement;

// Whether filling a cell from a model of this database expands the
// model's reference attachments and scales by units. Set for every
// database except while one of its models fills a nested reference cell.
bool odDgModelContentsExpanded(const OdDgDatabase* database);

// Adds the nested cells of the model's attachments to `cell`. `place` gets
// each filled nested cell, to bring it to the cell's dimension and
// placement. While it is filled the nested cell belongs to `model`;
// `ownersModel` is the model of its owner, which `place` gives it back. A
// nested cell that takes no element is erased again. Nothing when the
// model's database is filling a nested cell itself.
void odDgAddReferenceCells(OdDgCellHeaderElement& cell, const OdDgModel& model,
                           const std::function<void(OdDgElement& nested, const OdDgElementId& ownersModel)>& place);
// The same for any owner of nested cells: `add` makes the new, still empty
// cell a member of it (a shared cell definition adds it to its children).
void odDgAddReferenceCells(const std::function<void(OdDgElement& nested)>& add, const OdDgModel& model,
                           const std::function<void(OdDgElement& nested, const OdDgElementId& ownersModel)>& place);

// A 3D element turned into a 2D cell of its flattened explode pieces (cones
// and B-spline surfaces have no 2D form of their own).
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "OdGeExtents3d.h"

class OdDgDatabase;

// The database the new cell will join: the source's. OdError
// eNotInitializedYet while the 2D cell class is not registered, eNoDatabase
// for a source outside a database (a cell takes no children there).
OdDgDatabase* odDgFlatCellDatabase(const OdDgElement& source);

// The cell with the source's symbology, its origin at the centre of `box`
// in x and y (none when the box is not valid), added to `db` under the
// source's owner, holding `flat`. The pieces are made before this is
// called, so a failure to make them leaves the database as it was.
OdDgElementPtr odDgMakeFlatCell(const OdDgElement& source, OdDgDatabase* db, const std::vector<OdDgElementPtr>& flat,
                                const OdGeExtents3d& box);

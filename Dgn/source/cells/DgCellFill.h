// Filling a cell with copies of the graphic elements of a model, of the
// cell's own database or of another one. The copies are placed in the
// cell's coordinates: the model's global origin goes to the cell origin,
// the model's master units are scaled to those of the cell's model, and
// the cell's own transformation is applied.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"

class OdDgCellHeaderElement;

class OdDgModel;

// The work of the cell header's addModelContents. Checks write access,
// then copies the model's live graphic elements (raster frames and
// elements with properties bit 0x0080 left out) with the database's clone
// (`cloningOption` is its duplicate-record mode, 1 to 5) and places them.
// True when the cell has more children afterwards. With `namedGroup` the
// one-handle graphic members of the model's named group of that name are
// copied instead, when it has any.
//
// OdError(eNotInDatabase) when the cell or the model belongs to no
// database. Any other failure answers false and leaves the cell, its
// database and the model's database as they were.
// The size B-rep bodies of a model are measured against; 0 (within 1e-10)
// stands for the default size, 4294967295.
double odDgModelSolidSize(const OdDgModel& model);
// The solid size of a model's database: that of its default model, or of
// the model itself when the database has none.
double odDgDefaultSolidSize(const OdDgModel& model);

bool odDgAddModelContents(OdDgCellHeaderElement& cell, const OdDgModel* model, int cloningOption,
                          const OdString& namedGroup = OdString());

// The graphic members of the model's first named group called `name`
// (members named by one handle that the model's database knows), in
// member order; empty when it has no such group.
std::vector<OdDgElementId> odDgNamedGroupMembers(const OdDgModel& model, const OdString& name);

// The matrix that places a model's elements in a cell: translation by the
// cell origin, times the cell's transformation (a 2D cell's 2 by 2 part,
// with z scaled by the longer of its axes), times scaling by `factor`,
// times translation by the negated global origin.
OdGeMatrix3d odDgCellFillPlacement(const OdDgCellHeaderElement& cell, double factor, const OdGePoint3d& globalOrigin);

// The scale from the model's units to the cell's: the master unit ratio
// of the cell's model and `model`; the model's UORs per working unit when
// the cell belongs to no model; 1 when the cell's model cannot be opened.
double odDgCellFillUnitRatio(const OdDgCellHeaderElement& cell, const OdDgModel& model);
// The scale the copies are placed with: the unit ratio, except 1 for a
// cell of a model filled while the model's database fills a nested
// reference cell (its attachment places it, units included).
double odDgCellFillUnitFactor(const OdDgCellHeaderElement& cell, const OdDgModel& model);

// Multiplies the line-style scale of the element and of every graphic
// component below it by `factor`.
void odDgScaleLineStyleScales(OdDgElement& element, double factor);

class OdDgElementIterator;
// Rescales the bodies of the solids among the iterator's elements, in
// order, as odDgRescaleBRepCell does with `factor` and `pendingUnitScale`.
// An entry that does not open as an element raises
// OdError_NotThatKindOfClass; a null iterator does nothing.
void odDgRescaleBRepCells(OdDgElementIterator* it, double factor, double pendingUnitScale);

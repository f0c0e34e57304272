// Importing one DGN model into one drawing block: which elements go, in
// which order, under which view switches, level visibility and line-style
// scale; then the move by the model's global origin. The model-space and
// sheet-layout placements sit on top of it.
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "OdGePoint2d.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "importer/DgnImportSteps.h"
#include "models/DgViewClasses.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDgModel;
class OdDgSheetModel;

namespace TD_DGN_IMPORT
{
// View numbers above 7 (the property's default is 255) choose no view.
constexpr OdUInt32 kNoImportView = 255;

// Imports every element of the model into `block` (open for write): back
// rasters, the references ordered before the graphics, the graphics, the
// other references, the other rasters. Unless keepGlobalOrigin, what this
// call appended is then moved by minus the model's global origin. The
// context is left as it was found, except that a chosen view empties the
// view-switch stack. OdError(eNullObjectPointer) for a null model or
// block; errors of one element never stop the walk.
void importModel(OdDgModel* model, OdDbBlockTableRecord* block, bool keepGlobalOrigin, OdUInt32 viewIndex,
                 bool setLineWeightDisplay);
// The view that shows the model under that number: in the active view
// group when the model is the active one, then in the view group the
// design file header names, then in the first view group of the model.
// Null for a null model or a number above 7. Reads only.
OdDgViewPtr findModelView(OdDgModel* model, OdUInt32 viewIndex);
// Makes the model's view current and its switches the only set of the
// stack; false (nothing changed) when an enclosing import has a view or
// the model has none under that number.
bool pushModelViewFlags(OdDgModel* model, OdUInt32 viewIndex);
// One level visibility map for the model in that view: the reference
// attachment's mask while a reference is imported, else the view's own
// mask, else an empty map. Nothing for a null model or a number above 7.
void pushModelLevelVisibility(OdDgModel* model, OdUInt32 viewIndex);
// Only the members of the model's named group of that name (members
// inside references or cells excepted); the whole model when it has no
// group of that name.
void importModelNamedGroup(OdDgModel* model, const OdString& groupName, OdDbBlockTableRecord* block,
                           OdUInt32 viewIndex);

// The line-style scale a model imports with: its own scale, with or by
// its annotation scale as its flags say, else the file's, else 1.
double modelLineStyleScale(const OdDgModel* model);
// The references in import order: those the order names before its first
// 0 entry, and after it; then every one it does not name, as collected.
// An entry that names nothing is passed over; each reference goes once.
void orderReferences(const std::vector<OdUInt64>& order, std::vector<OdDgElementId> collected,
                     std::vector<OdDgElementId>& before, std::vector<OdDgElementId>& after);
// "XRefImportMode" of the current importer; 2 (references imported)
// without one.
OdUInt32 currentXRefImportMode();

// importModelToModelSpace and importSheetModelToLayout
// (importer/DgnImportSteps.h): the design model into the drawing's model
// space, its global origin taken off, the line-weight display of its view
// copied; a sheet model into a new layout named after it, with the
// sheet's plot settings (below), holding the sheet's elements.

// The plot settings of a layout made from a sheet model, in paper
// millimetres.
struct SheetLayoutSettings
{
  OdString mediaName;
  double paperWidth = 0.0, paperHeight = 0.0;
  double marginLeft = 0.0, marginBottom = 0.0, marginRight = 0.0, marginTop = 0.0;
  // Quarter turns: 0 to 3.
  int rotation = 0;
  OdGePoint2d origin;
  // Paper units per drawing unit.
  double scale = 1.0;
  // Millimetres per master unit.
  double unitFactor = 1.0;
};
// The sheet's values as plot settings. Divisors within 1e-10 of zero
// (unit numerator, sheet scale) count as 1. OdError(eNullObjectPointer)
// for no model.
SheetLayoutSettings sheetLayoutSettings(const OdDgSheetModel* sheet);
} // namespace TD_DGN_IMPORT

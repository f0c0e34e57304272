// Operations on a model as a whole: membership of elements, the view groups
// and named views that show it, what it refers to, its sheet values and the
// order in which its elements are drawn. They work on the live model object
// (its element lists and header), not on a copy of the header record.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "models/DgSheetDefinition.h"
#include "OdGeExtents3d.h"
#include "OdGePoint2d.h"

class OdDgIdMapping;
class OdDgModelTable;

// The work of adding an element: a null element is OdError(eAlreadyInDb);
// an element of another database OdError(eWrongDatabase), one owned by
// something other than this model OdError(eInvalidOwnerObject). An element
// outside any database joins the model's one. Its id is appended to the
// graphic list (graphic elements) or the control list (the rest), the
// model becomes its owner and the element and its loaded children take the
// model as theirs. Lists do not refuse an id they already hold. A second
// variables list is not added: the null id, nothing changed.
OdDgElementId odDgModelAddElementToLists(OdDgModel& model, OdDgElement* element);

// The model's extents as its own extents operation measures them, less
// the reference attachments whose files are not read yet, elements still
// waiting in the file measured by their stored range: what a save can take
// without reading every attached file or loading what a partial read left. The box is empty (low 1e20,
// high -1e20) when nothing counts.
void odDgModelExtentsWithoutReading(const OdDgModel& model, OdGeExtents3d& extents);

// The view groups and named views of the model's database whose model is
// this one, in table order; erased ones are left out. Empty outside a
// database.
std::vector<OdDgElementId> odDgModelViewGroupIds(const OdDgModel& model);
std::vector<OdDgElementId> odDgModelNamedViewIds(const OdDgModel& model);

// Views follow the model they show: erasing the model erases the view
// groups that show only it and points its views in mixed groups to the
// database's default model; un-erasing brings them back. The model's own
// erase (OdDgModel::subErase) runs them.
void odDgModelOnErase(OdDgModel& model);
void odDgModelOnUnerase(OdDgModel& model);

// What the model refers to, in this order: its default line style (not the
// standard ones, entry ids 0 to 7, nor the by-level and by-cell ids from
// 0x7FFFFFFE), its ACS element, its graphic then control elements, then the
// view groups and named views that show it. Null ids are left out.
std::vector<OdDgElementId> odDgModelCollectReferences(const OdDgModel& model);

// After a clone, what the clone of a model names of its source: the default
// line style as a line style (from another database the record of the same
// name, brought over when missing), the ACS element as an element handle
// (the clone's handle, stored only when it differs) and the default colour
// as a colour. The model must be open for write. True when anything changed.
bool odDgModelTranslateReferences(OdDgModel& model, OdDgIdMapping& mapping);

// The largest entry id of the database's models (erased ones included); 0
// without models. The next entry id for a new model: one past the last
// assigned one, or past the largest when a live model still carries the
// last assigned one; the database keeps the result as its last assigned
// id; 0 while none was assigned (a negative last id, as a reset header
// has) and no live model has 0. OdError(eNotInDatabase) for a null
// database; OdError(eInvalidIndex) when the header's signed 32-bit counter
// has no number left.
OdUInt32 odDgModelTableMaxEntryId(const OdDgDatabase* db);
OdUInt32 odDgModelTableNextEntryId(OdDgDatabase* db);

// The sheet values of a model. Getters read the header; setters assert
// write access and store the header back; values that fail their check
// (sizes not above 1e-10, negative margins, a standard size above 21) are
// ignored, as the sheet definition ignores them. Only a sheet model's
// header keeps the sheet: a design model's setters leave no trace.
class OdDgSheetModelValues
{
public:
  explicit OdDgSheetModelValues(OdDgModel& model) : m_model(model) {}

  SheetDefinition get() const;
  bool getShowSheetBoundary() const { return get().getShowSheetBoundary(); }
  void setShowSheetBoundary(bool on);
  bool getShowPrintArea() const { return get().getShowPrintArea(); }
  void setShowPrintArea(bool on);
  OdInt32 getExtensionValue() const { return get().getExtensionValue(); }
  void setExtensionValue(OdInt32 v);
  double getSheetWidth() const { return get().getWidth(); }
  void setSheetWidth(double w);
  double getSheetHeight() const { return get().getHeight(); }
  void setSheetHeight(double h);
  OdGePoint2d getSheetOrigin() const;
  void setSheetOrigin(const OdGePoint2d& origin);
  double getSheetRotation() const { return get().getRotation(); }
  void setSheetRotation(double r);
  double getLeftMargin() const { return get().getLeftMargin(); }
  void setLeftMargin(double m);
  double getRightMargin() const { return get().getRightMargin(); }
  void setRightMargin(double m);
  double getTopMargin() const { return get().getTopMargin(); }
  void setTopMargin(double m);
  double getBottomMargin() const { return get().getBottomMargin(); }
  void setBottomMargin(double m);
  OdString getSheetSizeName() const { return get().getSizeName(); }
  void setSheetSizeName(const OdString& name);
  void setStandardSheetSize(int index);
  UnitDefinition getSheetUnit() const { return get().getSheetUnit(); }
  void setSheetUnit(const UnitDefinition& def);

private:
  template <class F> void change(F f);
  OdDgModel& m_model;
};

// Adds the sheet boundary corners of the model to `extents`: an invalid
// box (a minimum above its maximum) is replaced by the first point, then
// grows. eOk when the box is valid at the end, eInvalidExtents otherwise.
OdResult odDgModelGetSheetBoundaryExtents(const OdDgModel& model, OdGeExtents3d& extents);

// The four reorderings of a two-dimensional model's drawing
// (OdDgModel::changeDisplayOrder); true when something changed.
bool odDgModelBringToFront(OdDgModel& model, const std::vector<OdDgElementId>& ids);
bool odDgModelSendToBack(OdDgModel& model, const std::vector<OdDgElementId>& ids);
bool odDgModelBringInFrontOf(OdDgModel& model, const std::vector<OdDgElementId>& ids,
                             const std::vector<OdDgElementId>& referenceIds);
bool odDgModelSendBehind(OdDgModel& model, const std::vector<OdDgElementId>& ids,
                         const std::vector<OdDgElementId>& referenceIds);

// Drops the newest entry of the drawing symbology cache of every loaded
// element of the model (and of the texts of its text nodes), as a drawing
// under print styles does before it decides which display order applies.
void odDgModelInvalidateSymbologyCaches(const OdDgModel& model);

// Puts a model into the database's model table: the model joins the
// database when it is in none (OdError(eWrongDatabase) for another one's,
// OdError(eNotThatKindOfClass) for a null model), takes the table as its
// owner, its element's handle as its own and the next entry id; with
// `createViewGroup` the view group table makes its view group "Default for "
// and its name. The model's entry id.
OdUInt32 odDgModelTableAdd(OdDgDatabase* db, OdDgModel* model, bool createViewGroup);

// A new database's default model: "Model", described "Default Model",
// three-dimensional with `is3d`, added with its view group.
OdDgModelPtr odDgCreateDefaultModel(OdDgDatabase* db, bool is3d);

// A sheet model's extents: the model's box, and eInvalidExtents when it is
// empty (a sheet that shows nothing has no box to fit to).
OdResult odDgSheetModelGetGeomExtents(const OdDgModel& model, OdGeExtents3d& extents);

// The first live model of the table whose name equals `name` ignoring
// case (null for an empty name or none), and the first live model with the
// entry id; the null id when there is none.
OdDgElementId odDgModelTableGetAt(OdDgDatabase* db, const OdString& name);
OdDgElementId odDgModelTableGetAtEntryId(OdDgDatabase* db, OdUInt32 entryId);

// What the database asks of the element kinds at its moments: the classes
// it files and creates, setting up a new drawing, finishing a read, a save,
// a change of the reference files' threading. The kinds fill the table when
// the DGN module starts; every entry left empty is skipped, so a database
// works (without what that kind would add) where no kind registered.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "database/DgElementId.h"
#include "OdRxClass.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgElement;
struct OdDgBuiltInLineStyle;
class OdDgHostAppServices;
class OdDgIdMapping;
class OdDgModel;
class OdGiContextForDgDatabase;
class OdGsDevice;

// The kinds' classes the database knows its tables and defaults by.
enum OdDgDatabaseKindClass
{
  kDgLevelTableClass,
  kDgLevelTableRecordClass,
  kDgLevelMaskIndexTableClass,
  kDgLevelFilterTableClass,
  kDgFontTableClass,
  kDgTextStyleTableClass,
  kDgMultilineStyleTableClass,
  kDgLineStyleTableClass,
  kDgLineStyleDefTableClass,
  kDgColorTableClass,
  kDgElementTemplateClass,
  kDgLinkSetClass,
  kDgSharedCellDefinitionClass,
  kDgSunLightClass,          // the distant light that stands for the sun
  kDgImageBackgroundClass,
  kDgViewGroupClass,
  kDgViewClass,              // views, the named view table's members
  kDgColorBookClass,
  kDgEnvironmentMapTableClass,
  kDgPrintStyleTableRecordClass,
  kDgDisplayStyleTableClass,
  kDgTagDefinitionSetClass,
  kDgPrototypeElementClass,  // table prototypes (type 107)
  // The schema-bearing members of the tag set table (type 39).
  kDgECSchemaClass,
  kDgItemTypeLibraryClass,
  kDgXMLSchemaContainerClass,
  kDgXMLCustomSchemaContainerClass,
  kDgDatabaseKindClassCount
};

struct OdDgDatabaseHooks
{
  // Each kind's descriptor function: a class that is not registered (the
  // module stopped) answers null through it, as an empty entry does.
  OdRxClass* (*kindClass[kDgDatabaseKindClassCount])() = {};

  // ---- levels
  // Whether a level table is one a reference attachment brought along.
  bool (*isReferenceLevelTable)(const OdDgElement& table) = nullptr;
  // A level filter table the database makes itself (a new drawing's, or
  // in place of one a file lacks) starts with the standard filters.
  void (*setUpLevelFilterTable)(OdDgElement& table) = nullptr;
  // After a read: the active level counts as used (not for a partial read).
  void (*finishLoadedLevels)(OdDgDatabase& db, bool partial) = nullptr;

  // ---- text
  // A new drawing's text settings and default text style.
  void (*setUpNewText)(OdDgDatabase& db) = nullptr;
  // A text node's number (0: not numbered yet, or not a text node) and its
  // setting: the database numbers the text nodes added to it.
  OdUInt32 (*textNodeNumber)(const OdDgElement& element) = nullptr;
  bool (*setTextNodeNumber)(OdDgElement& element, OdUInt32 number) = nullptr;

  // ---- lights
  // The sun (the database's default distant light) follows the header;
  // `recompute` also moves it to the solar date, time and place.
  void (*updateSunLight)(OdDgDatabase& db, OdDgElement& sun, bool recompute) = nullptr;
  // The distant lights of the views follow the header's view light.
  void (*updateViewLights)(OdDgDatabase& db) = nullptr;
  // The image background (a default element) shows the named image.
  void (*setImageBackgroundName)(OdDgElement& background, const OdString& name) = nullptr;

  // ---- models
  // A model the loader makes carries this name until its header is read.
  void (*nameNewModel)(OdDgModel& model, const OdString& name) = nullptr;
  // The handle a loaded model's header gives the model's own element; 0
  // when it gives none (never assigned, or no header read).
  OdUInt64 (*modelOwnHandle)(const OdDgModel& model) = nullptr;
  // The model header stream a save writes for the model, whose element
  // storages hold `entryCount` records.
  std::vector<OdUInt8> (*modelHeaderForSave)(const OdDgModel& model, OdUInt32 entryCount) = nullptr;
  // The model switches to the units mode and rescales its own data; the
  // factor its elements scale by (1 without the hook: nothing switches).
  double (*switchModelUnits)(OdDgModel& model, int mode) = nullptr;
  // A new drawing's default model, numbered and listed by the model table
  // with its view group; three-dimensional with `is3d`.
  OdSmartPtr<OdDgModel> (*createDefaultModel)(OdDgDatabase& db, bool is3d) = nullptr;
  // The model table's own rules (models/DgModelOperations.h), which
  // OdDgModelTable forwards to: adding a model with its number, owner,
  // handle and settings (and with `createViewGroup` its view group), the
  // searches by name (ignoring case) and by entry id that skip erased
  // models, the largest entry id and the next one to give. Empty: the table
  // adds at its end, finds nothing and numbers nothing (0).
  OdUInt32 (*addModel)(OdDgDatabase& db, OdDgModel* model, bool createViewGroup) = nullptr;
  OdDgElementId (*modelByName)(OdDgDatabase& db, const OdString& name) = nullptr;
  OdDgElementId (*modelByEntryId)(OdDgDatabase& db, OdUInt32 entryId) = nullptr;
  OdUInt32 (*maxModelEntryId)(const OdDgDatabase& db) = nullptr;
  OdUInt32 (*nextModelEntryId)(OdDgDatabase& db) = nullptr;

  // ---- views
  // The view group the model is best shown in, or the null id.
  OdDgElementId (*selectViewGroupForModel)(const OdDgDatabase& db, const OdDgElementId& model) = nullptr;
  // The first view group, in file order, that shows the active model; the
  // null id when none does.
  OdDgElementId (*findActiveModelViewGroup)(const OdDgDatabase& db) = nullptr;
  // Before a save: the active model gets a view group when it has none.
  void (*ensureActiveViewGroup)(OdDgDatabase& db) = nullptr;
  // The first live view of the active view group that is open (view flag
  // 7); the null id without such a group or view.
  OdDgElementId (*openViewOfActiveGroup)(const OdDgDatabase& db) = nullptr;

  // ---- drawing (drawing/DgDrawingServices.h)
  // The device set up to draw the model as seen in the view through the
  // context (with the references when asked), as the drawing services
  // answer it. Empty: nothing can draw a database.
  OdRxObjectPtr (*setupDeviceForModelView)(const OdDgElementId& model, const OdDgElementId& view, OdGsDevice* device,
                                           OdGiContextForDgDatabase* context, bool drawReferences) = nullptr;

  // ---- linkages
  // The handles the element's dependency linkages name, in their order.
  void (*dependencyHandles)(const OdDgElement& element, std::vector<OdUInt64>& handles) = nullptr;
  // Drops the first element-id dependency linkage that names `handle`
  // (the whole linkage); false when none does.
  bool (*dropDependencyOn)(OdDgElement& element, OdUInt64 handle) = nullptr;
  // Adds an element-id dependency linkage of that application and value
  // naming `handle`.
  void (*addDependencyOn)(OdDgElement& element, OdUInt16 appId, OdUInt16 appValue, OdUInt64 handle) = nullptr;

  // ---- display styles
  // After a read the display style table's styles become records of their
  // own; before a save they go back into the table as the file keeps them.
  void (*loadDisplayStyleRecords)(OdDgDatabase& db, OdDgElement& table) = nullptr;
  // The store also hides the records while the table element is written;
  // once the file is written (or the save failed) they show again.
  void (*storeDisplayStyleRecords)(OdDgElement& table) = nullptr;
  void (*displayStyleRecordsStored)(OdDgElement& table) = nullptr;
  // The first live style of the database's table with that index (0
  // included), or the null id; and the index of a style (false for an
  // element that is no display style).
  OdDgElementId (*displayStyleOfIndex)(OdDgDatabase& db, OdInt32 index) = nullptr;
  bool (*displayStyleIndex)(const OdDgElement& record, OdInt32& index) = nullptr;
  // A display style record handed to addElement is filed in the display
  // style table (made when missing) instead of as an element of its own:
  // true, with the record's id (null for one resident here already), for
  // such a record; false for any other element.
  bool (*fileDisplayStyleRecord)(OdDgDatabase& db, OdDgElement& element, OdDgElementId& id) = nullptr;

  // ---- colours
  // After a read: the database's extended colours become those of the
  // design file header's first true-colour X-attribute. One of another
  // class, or one that does not read, leaves the colours as they were and
  // stays in the header as it is (the hook warns).
  void (*loadTrueColors)(OdDgDatabase& db, const OdDgElement& header) = nullptr;
  // Before a save: extended colours changed since the read replace the
  // header's list (X-attributes it could not read stay behind it); an
  // unchanged list leaves the header as the file gave it.
  void (*storeTrueColors)(OdDgDatabase& db, OdDgElement& header) = nullptr;

  // ---- line styles
  // A line style record (not in any table) for a built-in line code, drawn
  // with the style's strokes: the database's own records of codes 1, 4, 6.
  OdDgElementPtr (*createBuiltInLineStyle)(const OdDgBuiltInLineStyle& style) = nullptr;

  // ---- resources
  // The services made a database: the resource fonts and line styles of
  // their resource files are loaded where they are not yet.
  void (*loadResources)(const OdDgHostAppServices& services) = nullptr;

  // ---- cloning (cloning/DgCloningServices.h)
  // The wblock clone of `ids` from `source` into `destination` under
  // `owner`, once the entry point has checked its arguments; `ownerIsNonModel`
  // tells that the owner is the destination's collection of other non-model
  // elements. Empty: a clone is refused with eNotApplicable, nothing half done.
  void (*cloneObjects)(OdDgDatabase& destination, OdDgDatabase* source, const std::vector<OdDgElementId>& ids,
                       OdDgElement* owner, bool ownerIsNonModel, OdDgIdMapping* mapping, int duplicateRecordMode,
                       bool deferTranslation) = nullptr;

  // ---- references
  // The threading mode set on a database passes to the files its
  // attachments show (loading those not loaded yet).
  void (*takeMultithreadingMode)(OdDgDatabase& db, int mode) = nullptr;
  // After a read: the models of the file that its own attachments show
  // (by file and model name) are linked to those attachments in the
  // database's reference links.
  void (*collectReferenceLinks)(OdDgDatabase& db) = nullptr;
  // The handle of the attachment a reference level table carries (its
  // owner field, else its one-handle attach path); 0 when it names none.
  OdUInt64 (*referenceLevelTableOwner)(const OdDgElement& table) = nullptr;
  // The handle of the loaded attachment whose file and model names are
  // those the reference level table keeps; 0 when none has them.
  OdUInt64 (*referenceLevelTableAttachment)(OdDgDatabase& db, const OdDgElement& table) = nullptr;

  // ---- element templates
  // The child templates of a template group, in their order (none for a
  // template that is no group).
  void (*elementTemplateChildren)(const OdDgElement& group, std::vector<OdDgElementId>& children) = nullptr;

  // ---- materials
  // After a read: the design file header's material table X-attribute
  // (the first of its handler) becomes the database's material table data.
  // OdError(eNotThatKindOfClass) for one that is of another class.
  void (*loadMaterialTableData)(OdDgDatabase& db, const OdDgElement& header) = nullptr;
  // Before a save: the database's data replaces the header's first
  // material table X-attribute in its place, or is added; empty data
  // removes that X-attribute instead.
  void (*storeMaterialTableData)(OdDgDatabase& db, OdDgElement& header) = nullptr;
  // Appends (colour index, material) to the material assignments of a
  // level record open for write; false for an element that is no level
  // record.
  bool (*addLevelMaterialAssignment)(OdDgElement& level, OdInt32 color, const OdString& material) = nullptr;
  // The material assignments of a level record in their order; false for
  // an element that is no level record.
  bool (*levelMaterialAssignments)(const OdDgElement& level, std::vector<std::pair<OdInt32, OdString>>& pairs) = nullptr;
  // Sets or clears the run-time mark of the active level on a level
  // record; false for an element that is no level record.
  bool (*setLevelActiveMark)(OdDgElement& level, bool active) = nullptr;

  // ---- table prototypes
  // The name and index of a prototype element as it holds them now; false
  // for an element that is no prototype.
  bool (*prototypeKey)(const OdDgElement& prototype, OdString& name, OdUInt16& index) = nullptr;
  // Gives a prototype element another index (it counts as changed); false
  // for an element that is no prototype.
  bool (*setPrototypeIndex)(OdDgElement& prototype, OdUInt16 index) = nullptr;
};

// The table of the process; written while the DGN module starts.
OdDgDatabaseHooks& odDgDatabaseHooks();

// Appends to `undo` the step that empties the table at the module's stop.
void odDgResetDatabaseHooksOnStop(std::vector<std::function<void()>>& undo);

// The registered class, or null when no kind gave one.
OdRxClass* odDgDatabaseKindClass(OdDgDatabaseKindClass which);

// Whether the element is of the registered class; false without one.
bool odDgIsDatabaseKind(const OdDgElement& element, OdDgDatabaseKindClass which);

// What the element base asks of the kinds above it. The base keeps the
// element's own behaviour; where that behaviour depends on what only a kind
// knows (how its elements explode into simple elements, the values its linkages
// carry, ...), it asks through an entry here. Each kind fills its entries
// from its registration function, called at module start-up; an entry left
// empty makes the base answer as for an element no kind claims.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "elements/DgElement.h"
#include "OdCmEntityColor.h"

class OdDgCloneIdMap;
class OdDgDatabase;
class OdDgTable;
class OdDgIdMapping;
class OdDgMaterialTableRecord;
struct OdDgTextLinkageValues;
class OdGiAuxDataForDgDatabase;
class OdGiContextForDgDatabase;
class OdGiDgLinetypeModifiers;
class OdGiMaterialColor;
class OdGiMaterialMap;
class OdGiWorldDraw;
class OdGiViewportDraw;

// The handler of the geometry cache X-attributes (0x5718/0), whose
// actions the element keeps (OdDgElement::hasGeometryCache).
constexpr OdUInt32 kOdDgGeometryCacheHandlerId = 0x57180000;

// What a level record gives the element base.
struct OdDgLevelValues
{
  OdUInt32 elementColorIndex = 0;
  OdUInt32 elementLineStyleEntryId = 0;
};

// A model's undo form as its record read it (models/DgModelElementHooks.h),
// before the model takes it: the header (empty for a model that had none
// yet, its name and description then apart), the working unit kind and the
// element lists when the form carried them.
struct OdDgModelFilerForm
{
  OdDgByteArray header;
  OdString name;
  OdString description;
  int workingUnitKind = 0;
  bool listsRead = false;
  std::vector<OdDgElementId> graphic;
  std::vector<OdDgElementId> control;
};

struct OdDgElementHooks
{
  // Appends the simple elements `element` draws to `out`; how many were
  // added (geometry/DgExplodeThroughDrawing.h). Empty: none.
  std::size_t (*explodeThroughDrawing)(const OdDgElement& element, OdDgObjectArray& out) = nullptr;
  // Reads the values texts and text nodes keep in linkages of their own
  // (elements/DgTextLinkageValues.h). Empty: none are found.
  void (*readTextLinkageValues)(const OdDgElement& element, OdDgTextLinkageValues& values) = nullptr;
  // Stores those values back into the element's linkages (open for write).
  // Empty: the linkages stay as they are.
  void (*writeTextLinkageValues)(OdDgElement& element, const OdDgTextLinkageValues& values) = nullptr;
  // The unit normal of the plane a 3D element lies in, by its kind; false
  // when it has none (geometry/DgKindPlaneNormal.h). Empty: none has one.
  bool (*transformPlaneNormal)(const OdDgElement& element, OdGeVector3d& normal) = nullptr;
  // Marks what `owner` (no model) keeps of its members' extents as stale
  // after a member changed (cells/DgCellElementHooks.h). Empty: nothing.
  void (*invalidateOwnerExtents)(OdDgElement& owner) = nullptr;
  // Whether `owner` takes exploded pieces (models, cell headers and shared
  // cell definitions), and with a `piece` the piece joins it
  // (cells/DgCellElementHooks.h). Empty: no element takes them.
  bool (*addExplodedPiece)(OdDgElement& owner, OdDgElement* piece) = nullptr;
  // The shared cell definition a shared cell reference places (its own
  // lookup, whose errors pass through); null for any other element or a
  // reference whose definition is not found (cells/DgCellElementHooks.h).
  // Empty: no element places a definition.
  OdDgElementPtr (*placedDefinition)(const OdDgElement& element) = nullptr;
  // Entry 0 of the element's first path dependency linkage (0x56D0):
  // false without such a linkage or without entries; and storing that
  // entry back in its place, the linkage (and the entry) made when missing
  // (linkages/DgLinkageElementHooks.h). Empty: no element has a path, and
  // none can be stored.
  bool (*idPathValues)(const OdDgElement& element, std::vector<OdUInt64>& ids) = nullptr;
  void (*setIdPathValues)(OdDgElement& element, const std::vector<OdUInt64>& ids) = nullptr;
  // What a transform does to the line-style modification linkage: its
  // widths times `widthFactor`, and with `withElement` the line-style scale
  // (`lineStyleScale`, kept in the linkage) times `styleFactor`;
  // `lineStyleChanged` is set when either changed (linkages/). Empty: only
  // the scale, without a linkage.
  void (*scaleLineStyleModification)(OdDgElement& element, double widthFactor, double styleFactor, bool withElement,
                                     double& lineStyleScale, bool& lineStyleChanged) = nullptr;
  // The thickness linkage `raw` (with its header) with its thickness times
  // `factor`, as linkage data; false for a linkage of another class.
  // Empty: no linkage is a thickness linkage.
  bool (*scaleThicknessLinkage)(const OdDgLinkageBytes& raw, double factor, OdDgLinkageBytes& scaled) = nullptr;
  // The line-style modification linkage `raw` (with its header) read:
  // its modifiers, whether it carries a scale and that scale, its
  // multiline target and its profile line list; false for a linkage of
  // another class. The data of a new one holding `modifiers`, the target
  // `entryId` when not 0 or else the lines `lines`, and `scale` when
  // `withScale`, and in `plain` whether the modifiers set nothing (no
  // scales, widths, shift or corners: a width alone needs the linkage). Empty: no linkage is one, and none
  // can be made (linkages/DgLinkageElementHooks.h).
  bool (*readLineStyleModification)(const OdDgLinkageBytes& raw, OdGiDgLinetypeModifiers& modifiers, bool& hasScale,
                                    double& scale, OdInt32& option, std::vector<OdUInt32>& data) = nullptr;
  OdDgLinkageBytes (*makeLineStyleModification)(const OdGiDgLinetypeModifiers& modifiers, OdInt32 entryId,
                                                const std::vector<OdUInt32>& lines, bool withScale,
                                                double scale, bool& plain) = nullptr;
  // The geometry cache (extensions/DgGeometryCacheElement.h): the actions
  // of an element's stored cache, each owned by the element, with the
  // header word of the last cache in `version` (left as it is without
  // one); whether any of `actions` is marked modified; the stored data of a
  // cache of `actions` written with `version`; the actions unmarked; and
  // the cell of simple elements `element` stands for, built from `owner`'s
  // `actions` in the working units of its root model (else the database's
  // active model, else its own units factor) and bound to that model.
  // Empty: no element has actions, none are written and no cell is built.
  std::vector<OdRxObjectPtr> (*readGeometryCacheActions)(const OdDgElement& element, OdUInt16& version) = nullptr;
  bool (*geometryCacheActionsModified)(const std::vector<OdRxObjectPtr>& actions) = nullptr;
  std::vector<OdUInt8> (*writeGeometryCacheActions)(OdUInt16 version, const std::vector<OdRxObjectPtr>& actions) = nullptr;
  void (*setGeometryCacheActionsUnmodified)(const std::vector<OdRxObjectPtr>& actions) = nullptr;
  OdDgElementPtr (*buildGeometryCacheCell)(const OdDgElement& owner, OdDgElement* element, OdUInt16 version,
                                           const std::vector<OdRxObjectPtr>& actions) = nullptr;
  // A separate copy of a built cache cell, members and all; a cell that
  // is no 3D cell header throws OdError_NotThatKindOfClass
  // (cells/DgProxyGraphicsCache.h). Empty: a clone builds its own cell.
  OdDgElementPtr (*copyGeometryCacheCell)(const OdDgElement& cell) = nullptr;
  // The colour table of a database (geometry/DgColorTableElement.h):
  // whether `index` has an entry, the red, green and blue of one that has,
  // and the entry of a colour, found or added. Empty: no entry, and no
  // colour can be given by value.
  bool (*isColorIndexValid)(const OdDgDatabase* database, OdUInt32 index) = nullptr;
  OdUInt32 (*colorIndexRgb)(const OdDgDatabase* database, OdUInt32 index) = nullptr;
  OdUInt32 (*colorIndexOfRgb)(OdDgDatabase* database, OdUInt32 rgb) = nullptr;
  // The kind's own change of dimension of `element` (a new element outside
  // any database; a record it cannot read raises its OdError), or null for
  // a kind whose record has no form in the other dimension; and whether a
  // kind copies itself through a transform rather than by its record
  // (geometry/DgKindDimensionConversion.h). Empty: no kind converts, every
  // kind copies by record.
  OdDgElementPtr (*convertDimension)(const OdDgElement& element, bool toThreeD) = nullptr;
  bool (*copiesByTransform)(const OdDgElement& element) = nullptr;
  // The line-style scale and modifiers curves keep in their modification
  // linkage; false for an element that is no curve. Empty: none is.
  bool (*curveLineStyleScale)(const OdDgElement& element, double& scale) = nullptr;
  bool (*setCurveLineStyleScale)(OdDgElement& element, double scale) = nullptr;
  bool (*curveLineStyleModifiers)(const OdDgElement& element, OdGiDgLinetypeModifiers& modifiers) = nullptr;
  bool (*setCurveLineStyleModifiers)(OdDgElement& element, const OdGiDgLinetypeModifiers& modifiers) = nullptr;
  // Whether the level of `element` (not invisible itself) and the view
  // `viewId` let it show there: the level's display state and override,
  // the view's level mask and its class switches (levels/DgElementVisibility.h).
  // Empty: it shows.
  bool (*levelAndViewShow)(const OdDgElement& element, const OdDgElementId& viewId) = nullptr;
  // A model's working units as the factor from its units of resolution and
  // its global origin (models/DgModelElementHooks.h). Empty: an element
  // moved into a model keeps its sizes and place.
  void (*modelUnitsAndOrigin)(const OdDgModel& model, double& unitScale, OdGePoint3d& origin) = nullptr;
  // The units of resolution in one working unit of a model. Empty: the
  // element's own scale factor stands.
  double (*modelUorsPerWorkingUnit)(const OdDgModel& model) = nullptr;
  // Whether `element` is a view (models/DgViewClasses.h). Empty: every
  // element may stand for one.
  bool (*isView)(const OdDgElement& element) = nullptr;
  // The auxiliary drawing data the top database of the reference chain of
  // `database` keeps (symbology/DgGiAuxDataForDgDatabase.h); null without
  // one. Empty: drawings made for the element's own use go without.
  OdRxObjectPtr (*masterAuxiliaryData)(OdDgDatabase* database) = nullptr;
  // The values of a level record the element base draws and measures by;
  // false for an element that is none (levels/DgLevelClasses.h). Empty: no
  // element is a level.
  bool (*levelValues)(const OdDgElement& level, OdDgLevelValues& values) = nullptr;
  // The level record of `entryId` in the level table of `database`; null
  // for none (levels/DgLevelElementHooks.cpp). Empty: no level is found.
  OdDgElementId (*levelAtEntryId)(OdDgDatabase* database, OdUInt32 entryId) = nullptr;
  // Moves the element usage of `element` from its level to `newLevel` and
  // gives the new level's entry id (0xFFFFFFFF for none); false, with
  // nothing changed, where the levels refuse the move (levels/DgLevelUsage.h).
  // Empty: no graphic element changes its level by id.
  bool (*moveLevelUsage)(const OdDgElement& element, const OdDgElementId& newLevel, OdUInt32& newEntryId) = nullptr;
  // The line-style table of a database (linestyles/): the record of entry
  // `entry` (the table answers its "Solid" record for a number it does not
  // know; null without a table) in the database's table, or with
  // `storedTableOnly` in the table element stored in the database; and the
  // entry id and units type of a line-style record (false for an element
  // that is none). Empty: no table, no record.
  OdDgElementId (*lineStyleIdOf)(OdDgDatabase* database, OdUInt32 entry, bool storedTableOnly) = nullptr;
  bool (*lineStyleRecordValues)(const OdDgElement& record, OdUInt32& entryId, OdUInt32& unitsType) = nullptr;
  // The units of resolution per master unit that line-style strokes are
  // measured in (1 without a default model).
  double (*lineStyleUnitsPerMaster)(OdDgDatabase* database) = nullptr;
  // Whether a B-spline curve (type 27) is closed (geometry/). Empty: none is.
  bool (*isClosedCurve)(const OdDgGraphicsElement& element) = nullptr;
  // Draws the element's hatch patterns; errors of the patterns never stop
  // the element's drawing. Empty: no patterns are drawn.
  void (*drawElementPatterns)(const OdDgElement& element, OdGiWorldDraw* wd) = nullptr;
  // The attributes a graphic element hands to drawing over `base`, those of
  // the element base: its level's, its view's and its tables' symbology
  // resolved (levels/DgElementDrawSymbology.h); `traitsModifiers` holds the
  // line-style modifiers the traits are given. Empty: `base` as an entity.
  OdUInt32 (*graphicsDrawAttributes)(const OdDgGraphicsElement& element, OdGiSubEntityTraits* traits, OdUInt32 base,
                                     std::shared_ptr<OdGiDgLinetypeModifiers>& traitsModifiers) = nullptr;

  // ---- cloning (cloning/DgCloningServices.h): the element's default deep
  // and wblock clone (odDgWblockClone). Empty: eNotApplicable.
  OdDgElementPtr (*cloneElement)(const OdDgElement& source, OdDgCloneIdMap& map) = nullptr;
  // The same over an id mapping (odDgCloneThroughMapping). Empty:
  // eNotApplicable.
  OdDgElementPtr (*cloneThroughMapping)(const OdDgElement& source, OdDgIdMapping& mapping) = nullptr;
  // Reports to a clone filer's queue what the element names
  // (odDgQueueCloneReferences), or with `dependencies` what its dependency
  // linkages name (those that lie in the filer's database). Empty: nothing
  // is reported.
  void (*queueCloneReferences)(const OdDgElement& element, OdDgFiler& filer, bool dependencies) = nullptr;

  // ---- cache recording (cacherecording/DgCacheRecording.h): a new
  // geometry cache X-attribute (handler kOdDgGeometryCacheHandlerId)
  // holding the element's drawing, recorded with `regenType` and written
  // with the cache version `version`; null when the drawing recorded
  // nothing. Its X-attribute id is the caller's to give. Empty: no cache
  // is made.
  OdSmartPtr<OdDgXAttribute> (*createGraphicsCache)(const OdDgGraphicsElement& element, OdInt32 regenType,
                                                    OdUInt16 version) = nullptr;

  // ---- symbology (symbology/DgSymbology.h): the drawing context's
  // resolution of a colour value, line style or weight with the level's
  // override symbology and the display switches of the drawing data or the
  // context's view (OdGiContextForDgDatabase::resolveColor and its
  // siblings), and the line type a line style record draws with (false for
  // another element or a style that draws continuous). Empty: no value
  // resolves.
  bool (*contextResolveColor)(const OdGiContextForDgDatabase& context, OdUInt32 colorIndex, OdCmEntityColor& out,
                              const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                              bool levelSymbology, const OdDgDatabase* database) = nullptr;
  bool (*contextResolveLineStyle)(const OdGiContextForDgDatabase& context, OdInt32 style, OdInt32& entryId,
                                  const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                                  bool levelSymbology) = nullptr;
  bool (*contextResolveLineWeight)(const OdGiContextForDgDatabase& context, OdInt32 weight, OdInt32& out,
                                   const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                                   bool weightDisplay, bool levelSymbology) = nullptr;
  // The line-style scale reactors of the context's view's model and of its
  // database (symbology/DgLineStyleScaleReactors.h): found or attached, and
  // detached (`destroying`: the context goes, and a view without a model
  // lets go of the reactor of the context's own database). Empty: the
  // common line-type scale stays as it was set.
  void (*attachLineStyleScaleReactors)(OdGiContextForDgDatabase& context) = nullptr;
  void (*detachLineStyleScaleReactors)(OdGiContextForDgDatabase& context, bool destroying) = nullptr;

  // ---- models (models/DgModelElementHooks.h): a model's drawing, its
  // attributes, extents, erasing and transforming (OdDgModel::kind...).
  // Empty: as an element.
  bool (*modelWorldDraw)(const OdDgModel& model, OdGiWorldDraw* wd) = nullptr;
  OdUInt32 (*modelSetAttributes)(const OdDgModel& model, OdGiSubEntityTraits* traits) = nullptr;
  OdResult (*modelGeomExtents)(const OdDgModel& model, OdGeExtents3d& extents) = nullptr;
  OdResult (*modelGeomExtentsForView)(const OdDgModel& model, const OdDgElementId& view,
                                      OdGeExtents3d& extents) = nullptr;
  OdResult (*modelErase)(OdDgModel& model, bool erasing) = nullptr;
  OdResult (*modelTransformBy)(OdDgModel& model, const OdGeMatrix3d& xform) = nullptr;
  // The model's undo form through its record: written, and read whole
  // into `form` (the model unchanged; a form cut short raises its OdError);
  // once the model took an undo state in place of `oldHeader`, what
  // follows from it (the display order stale after new lists, a change of
  // the scales it draws by told to the reactors of a model on screen).
  // Empty: the model writes and reads no form of its own.
  void (*modelWriteUndoForm)(const OdDgModel& model, OdDgFiler& filer) = nullptr;
  void (*modelReadUndoForm)(OdDgFiler& filer, OdDgModelFilerForm& form) = nullptr;
  void (*modelTookUndoForm)(OdDgModel& model, const OdDgByteArray& oldHeader, bool listsRead) = nullptr;
  // The model's step of setLevelFromModel (OdDgModel::setLevelFromModel).
  // Empty: the element's step only.
  void (*modelSetLevelFromModel)(OdDgModel& model, bool withElements) = nullptr;

  // ---- item types (extensions/DgExtensionElementHooks.h)
  // The item type library of a schema name (the table's name or the
  // schema's, prefix and all). Empty: none is found.
  OdDgElementId (*itemTypeLibraryByName)(OdDgDatabase* db, const OdString& schemaName) = nullptr;
  // The schema an item type library element gives its classes: its name
  // (the library name, prefix and all) and, from the library's document,
  // the schema's version and prefix; false (nothing changed) for a
  // library that gives no name. A tag set not read as a library gives its
  // name alone. Empty: the item types keep the names their X-attributes
  // store.
  bool (*itemTypeLibrarySchema)(const OdDgElementId& library, OdString& schemaName, OdString& version,
                                OdString& prefix) = nullptr;
  // The name of a named schema object (a tag definition set, an item type
  // library, an XML schema container, an EC schema); empty for anything
  // else. Empty: no object gives its name.
  OdString (*namedObjectName)(const OdDgElementId& id) = nullptr;
  // An element schema reference (prototype index and schema id) read from
  // its X-attribute, the prototype at an index, and a reference carried
  // over a clone. Empty: no reference is read, found or remapped.
  bool (*readElementSchemaReference)(const OdDgByteArray& data, OdUInt16& prototypeIndex,
                                     OdUInt16& schemaId) = nullptr;
  OdDgElementId (*prototypeAtIndex)(OdDgDatabase* db, OdUInt16 index) = nullptr;
  bool (*remapElementSchemaReference)(OdUInt16 prototypeIndex, OdUInt16 schemaId, const OdDgIdMapping& mapping,
                                      OdUInt16& newPrototypeIndex, OdUInt16& newSchemaId) = nullptr;

  // The table kinds that keep rules of their own for adding records and
  // finding them by name or entry id (the dimension style table: its
  // default record takes an unnamed style; the material table: a namesake
  // gives way, and a name the table does not hold is asked of the palettes;
  // the line style table: its standard styles). OdDgTable's add, getAt and
  // getAtEntryId follow the row of the table's class, else that of its
  // nearest base class with a row, through whatever pointer the table is
  // reached; an empty entry, or no row, leaves the table's own operation.
  // `add` gets a record the table's checks passed. Empty: every table adds
  // at its end and finds by its own index.
  struct TableRules
  {
    OdRxClass* (*tableClass)() = nullptr;
    void (*add)(OdDgTable& table, OdDgElement* record) = nullptr;
    OdDgElementId (*getAt)(const OdDgTable& table, const OdString& name, bool getErased) = nullptr;
    OdDgElementId (*getAtEntryId)(const OdDgTable& table, OdUInt32 entryId, bool getErased) = nullptr;
  };
  std::vector<TableRules> tableRules;
  // The dimension style table's own operations (dimensions/DgDimStyleTable.h),
  // which OdDgDimStyleTable forwards to: adding with the linked style
  // check, the default record and the active style opened for read or
  // write, making a style active, and the set-up that gives a new table its
  // default record. Empty: adding and the set-up raise eNotInitializedYet,
  // the lookups find nothing.
  OdDgElementId (*addDimStyle)(OdDgTable& table, OdDgElement* record, bool checkLinkedStyle) = nullptr;
  OdDgElementPtr (*dimStyleDefaultRecord)(const OdDgTable& table, bool forWrite) = nullptr;
  OdDgElementPtr (*dimStyleActiveStyle)(const OdDgTable& table, bool forWrite) = nullptr;
  bool (*setActiveDimStyle)(OdDgTable& table, const OdDgElement* record, bool copyValues) = nullptr;
  void (*createDefaultDimStyle)(OdDgTable& table) = nullptr;

  // How a raster frame shows the image of its attachment
  // (references/DgRasterImageDraw.h): the world drawing answers whether it
  // is complete. Empty: a frame draws as a plain graphic element.
  bool (*rasterFrameWorldDraw)(const OdDgElement& frame, OdGiWorldDraw* wd) = nullptr;
  void (*rasterFrameViewportDraw)(const OdDgElement& frame, OdGiViewportDraw* vd) = nullptr;
  // Its extents, asked of its attachment (eInvalidExtents without one).
  OdResult (*rasterFrameExtents)(const OdDgElement& frame, OdGeExtents3d& extents) = nullptr;
  OdResult (*rasterFrameViewExtents)(const OdDgElement& frame, const OdDgElementId& view,
                                     OdGeExtents3d& extents) = nullptr;
  // The attachment of a mutually linked frame, which is erased and
  // unerased with it; null otherwise.
  OdDgElementId (*rasterFrameMutualAttachment)(const OdDgElement& frame) = nullptr;
  // The material X-attribute (materials/DgMaterialXmlHooks.h):
  // the document text of `record`'s first one (false without one or for
  // one of another class), and the data of a new one holding `text`
  // (OdError(eNotInitializedYet) when its class is not registered).
  // Empty: materials read no document and write none.
  bool (*materialXmlText)(const OdDgElement& record, OdString& text) = nullptr;
  OdDgByteArray (*materialXmlData)(const OdString& text) = nullptr;
  // The diffuse and bump channels of a material's drawing traits
  // (materials/DgMaterialMapping.cpp): the diffuse colour, and the drawing
  // maps built from the mapper data of the pattern map and of the bump map
  // (an image map names its image file as the texture folders find it; a
  // map missing or switched off gives a map at the mapper data's
  // defaults). Empty: the colour alone, both maps at their defaults.
  void (*materialDrawingChannels)(const OdDgMaterialTableRecord& record, OdGiMaterialColor& diffuse,
                                  OdGiMaterialMap& diffuseMap, OdGiMaterialMap& bumpMap) = nullptr;
};

// The one set of entries of the module.
OdDgElementHooks& odDgElementHooks();

// Empties every entry again after `undo` has run to its end; the module
// start-up calls it once, before the kinds register.
void odDgResetElementHooksOnStop(std::vector<std::function<void()>>& undo);

// The state of one conversion of a V7 design file into a DGN database, and
// the walks that turn the file's record tree into V8 elements: on the
// calling thread, or with the element creation shared out over worker
// threads. The element conversions of the kinds record here what can only
// be settled once every element exists (association ids, shared cell
// names, tags, reference attachments and orders, B-rep cells, solids,
// dimension terminators); the steps after the walk read it back.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "OdString.h"
#include "database/DgDatabase.h"
#include "database/DgElementId.h"
#include "elements/DgElement.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"
#include "OdGePoint3d.h"
#include "linestyles/DgMultilineStyle.h"

class I_dgRasterHeader;
class I_dgMultiLine;
class OdDgRaster;

class I_dgSettings;
class I_dgNamedLevel;
class I_dgColorMap;
struct IsffWorkingUnits;
struct OdDgV7ConversionCall;

typedef OdSmartPtr<OdDgGraphicsElement> OdDgGraphicsElementPtr;

// A shared cell name an element uses (a pattern cell, a multiline symbol);
// `index` is the name's place among the names one element reported.
struct OdDgV7SharedCellReference
{
  OdString name;
  OdDgElementId elementId;
  OdInt32 index = 0;
};

// A dimension whose cell terminators are known by name only: the names in
// the order its cell terminators use them. The pointer keeps the dimension
// alive until the terminators are set (it may not be in the database yet
// when a worker records it).
struct OdDgV7DimensionTerminators
{
  OdDgElementPtr dimension;
  std::vector<OdString> cellNames;
};

// A reference attachment that carries a V7 file number (never 0 here) and
// the element it was added to.
struct OdDgV7ReferenceAttachmentEntry
{
  OdInt32 fileNumber = 0;
  OdDgElementId attachmentId;
  OdDgElementId ownerId;
};

// The V8 tag definition set made for one V7 tag set, with its V7 tag
// numbers mapped to the definitions' entry ids within the set.
struct OdDgV7TagSetEntry
{
  OdDgElementId setId;
  std::map<OdInt32, OdUInt16> definitions;
};

class OdDgDgnV7ToV8Converter
{
public:

  // The design file header step, before any element: model, units and
  // global origin, views, levels, tag sets, line style names, colour table
  // (v7tov8/tables/V7Tables.h). Without a design file header nothing
  // happens and the database keeps its defaults.
  static void convertDesignHeader(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                  OdDgDgnV7ToV8Converter& converter, OdDgn7ReadContext& openedFile);
  // Names the active view group "Default view group" and fills its first
  // eight views from the stored views.
  static void convertViews(OdDgDatabase* database, I_dgRecordsList* records);
  // The level name record of a list (type 66, level 6) and its colour
  // table, or null.
  static I_dgNamedLevel* findNamedLevelRecord(I_dgRecordsList* records);
  static I_dgColorMap* colorMapRecord(I_dgRecordsList* records);

  // Empties `list`, then appends the flattened index of every record whose
  // associations are recalculated (v7tov8/associations/V7Associations.h).
  static void collectAssociatedRecords(OdDgDgnV7ToV8Converter* converter, const OdArray<CRecHeader*>& records,
                                       OdArray<OdUInt32>& list);
  // Rebuilds the recalculation list from the root list and recalculates
  // the points of the V8 elements converted from its records.
  static void recalculateAssociations(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter,
                                      CIsffRecordsList* records, OdDgDatabase* database);

  // The steps after the walk, on the calling thread.
  static void resolveSymbolPatternCells(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter,
                                        OdDgDatabase* database);
  static void resolveReferenceOrders(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter,
                                     OdDgDatabase* database);
  // Tags reach their host through the module's tag element list (handles in
  // `database`).
  static void attachTagAssociationReactors(OdDgn7IOModuleImpl* module, OdDgDatabase* database);
  static void attachTagAssociationReactors(const OdArray<OdUInt64>& tagElements, OdDgDatabase* database);
  static void expandSharedCellsInCells(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter);
  static void moveForeignChildrenOutOfSolids(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter);
  // Whether an element may stay a child of a solid or surface: not solids,
  // surfaces, cones, texts, text nodes, nor cells holding one of those.
  static bool canStayInSolid(const OdDgElement* element);
  // The children of a solid or surface that may not stay in it go to its
  // owner, after it; a solid without an owner keeps them.
  static void moveForeignChildrenToOwner(OdDgElement* solid);

  // B-spline curves (type 27) and surfaces (type 24) as new V8 elements,
  // given the database's defaults (v7tov8/bspline/V7BSpline.h).
  static OdDgElementPtr convertBSplineCurve2d(I_dgRecHeader* record, OdDgDatabase* database);
  static OdDgElementPtr convertBSplineCurve3d(I_dgRecHeader* record, OdDgDatabase* database);
  static OdDgElementPtr convertBSplineSurface(I_dgRecHeader* record, OdDgDatabase* database);

  // Raster headers (87), raster data (88) and raster references (90)
  // (v7tov8/rasters/V7Rasters.h).
  static OdDgElementPtr convertRasterHeader2d(CRecHeader* record);
  static OdDgElementPtr convertRasterHeader3d(CRecHeader* record);
  static OdDgElementPtr convertRasterComponent(CRecHeader* record);
  static void applyRasterFlags(const I_dgRasterHeader* header, OdDgRaster& raster);
  static OdDgElementPtr convertRasterReference(CRecHeader* record, OdDgDatabase* database);

  // Multilines (36) (v7tov8/multilines/V7Multiline.h).
  static OdDgMultilineSymbology convertMultilineSymbology(OdUInt32 word);
  static OdGePoint3d multilinePoint(I_dgMultiLine& multiline, OdUInt32 index);
  static OdDgElementPtr convertMultiline(I_dgRecHeader* record, OdDgDgnV7ToV8Converter& converter,
                                         std::vector<OdString>& cellNames, bool& recordNames);

  // Keeps the root list and, when it opens with a design file header, that
  // header's settings; a null list (the element data of a line style) has
  // neither.
  explicit OdDgDgnV7ToV8Converter(I_dgRecordsList* rootList = nullptr);
  ~OdDgDgnV7ToV8Converter();
  OdDgDgnV7ToV8Converter(const OdDgDgnV7ToV8Converter&) = delete;
  OdDgDgnV7ToV8Converter& operator=(const OdDgDgnV7ToV8Converter&) = delete;

  // The whole conversion of an opened file into `database`, whose default
  // contents exist: model and tables, the walk (sequential or on workers by
  // the module's flag), then the steps that need every element. A record
  // that cannot be converted is dropped with a warning; the rest goes on.
  static void convert(OdDgn7IOModuleImpl* module, OdDgn7ReadContext* openedFile, const OdDgDatabasePtr& database);

  // Converts every record of `records` into components of `owner`, in
  // order, children below their converted owners. An owner that cannot
  // take components (no complexity tag) gets none. OdError(eInvalidInput)
  // for a null list.
  static void convertRecordList(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records,
                                OdDgElement* owner);
  // One record: the element made, attached to `owner` (a cell library
  // header gives its model), or null when the record gave nothing or
  // nothing is to be walked below it.
  static OdDgElementPtr convertRecord(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                      OdDgDgnV7ToV8Converter* converter, CRecHeader* record,
                                      OdDgElement* owner);
  // The worker road over the whole tree below `model`.
  // OdError(eInvalidInput) for a null list or model.
  static void convertRecordListMt(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                  OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records,
                                  OdDgModel* model);

  // Problems the conversion mends by itself, through the database's host
  // services, each text beginning "V7-V8 converter: ".
  static void warning(const OdDgDatabase* database, const OdString& text);

  // The conversion of one record by its type: the rows of
  // v7tov8/V7Conversions.def, unless the converter is given another (a
  // caller that converts only some kinds, or converts them its own way).
  typedef OdDgElementPtr (*ConversionFunction)(int type, OdDgV7ConversionCall& call);
  void setConversionFunction(ConversionFunction function);
  ConversionFunction conversionFunction() const { return m_conversion; }

  I_dgRecordsList* rootList() const { return m_rootList; }
  // The read's records are gone: the list and the header's settings with
  // them (what still asks for the working units is told so).
  void forgetRecords()
  {
    m_rootList = nullptr;
    m_settings = nullptr;
  }
  I_dgSettings* settings() const { return m_settings; }
  // Whether the worker road may delete a record as soon as its element is
  // made (odDgV7RecordGoesOnceMade): only for records of a read that lets
  // them all go after the conversion; a caller's own list stays whole.
  void setRecordsGoOnceMade(bool on) { m_recordsGoOnceMade = on; }
  bool recordsGoOnceMade() const { return m_recordsGoOnceMade; }

  // Units. getWorkingUnits needs the design file header (OdError
  // eNotInitializedYet without one); getFileUorsPerMaster is the raw
  // product of the header's counts (0 when one is 0); the UORs per master
  // are what the model set-up applied (1 until it runs).
  void getWorkingUnits(IsffWorkingUnits& units) const;
  double getFileUorsPerMaster() const;
  void setUorsPerMaster(double uors) { m_uorsPerMaster = uors; }
  double getUorsPerMaster() const { return m_uorsPerMaster; }

  // Association ids: OdError(eDuplicateKey) for an id already mapped (the
  // map keeps the first element); id 0 is no association and never maps.
  void addAssociation(OdUInt32 associationId, const OdDgElementId& elementId);
  OdDgElementId findAssociation(OdUInt32 associationId) const;

  // Lists without duplicates, in order of first insertion.
  void addBRepCell(const OdDgElementId& id);
  std::vector<OdDgElementId>& bRepCells() { return m_bRepCells; }
  void clearBRepCells() { m_bRepCells.clear(); }
  void addSolidOrSurface(const OdDgElementId& id);
  std::vector<OdDgElementId>& solidsAndSurfaces() { return m_solidsAndSurfaces; }
  void clearSolidsAndSurfaces() { m_solidsAndSurfaces.clear(); }

  // Indexed getters throw OdError_InvalidIndex at or past the count.
  void addSharedCellReference(const OdString& name, const OdDgElementId& elementId, int index);
  OdDgV7SharedCellReference getSharedCellReference(OdUInt32 i) const;
  OdUInt32 getSharedCellReferenceCount() const { return static_cast<OdUInt32>(m_sharedCellReferences.size()); }
  void clearSharedCellReferences() { m_sharedCellReferences.clear(); }

  // The one list workers append to: under the lock.
  void addDimensionTerminators(const OdDgElementPtr& dimension, const std::vector<OdString>& names);
  OdUInt32 getDimensionTerminatorsCount() const;
  // Sets each recorded dimension's cell terminators to the shared cell
  // definitions of their names, then empties the list.
  // OdError_InvalidIndex for more cell terminators than names,
  // OdError_NotThatKindOfClass for an entry that is no dimension (the list
  // then keeps its entries).
  void resolveDimensionTerminators();

  // V7 custom line style numbers -> V8 line style entry ids; the first
  // pair of a number wins, 0 when none.
  void addLineStyle(int v7Number, int v8EntryId);
  int findLineStyle(int v7Number) const;
  void clearLineStyles() { m_lineStyles.clear(); }

  // Tag elements with the V7 record each came from (found by identity).
  void addTag(const OdDgElementId& tagId, const I_dgRecHeader* record);
  OdDgElementId findTag(const I_dgRecHeader* record) const;
  OdUInt32 getTagCount() const { return static_cast<OdUInt32>(m_tags.size()); }
  void clearTags() { m_tags.clear(); }

  void addReferenceAttachment(int fileNumber, const OdDgElementId& attachmentId, const OdDgElementId& ownerId);
  OdDgV7ReferenceAttachmentEntry getReferenceAttachment(OdUInt32 i) const;
  OdUInt32 getReferenceAttachmentCount() const { return static_cast<OdUInt32>(m_referenceAttachments.size()); }
  void clearReferenceAttachments() { m_referenceAttachments.clear(); }

  void addReferenceOrder(const OdDgElementId& id);
  OdDgElementId getReferenceOrder(OdUInt32 i) const;
  OdUInt32 getReferenceOrderCount() const { return static_cast<OdUInt32>(m_referenceOrders.size()); }

  // V7 tag sets by key. setTagSet replaces the definitions of an existing
  // key (no merge); getTagSet leaves `entry` untouched for an unknown key.
  void setTagSet(OdInt64 key, const OdDgV7TagSetEntry& entry);
  bool getTagSet(OdInt64 key, OdDgV7TagSetEntry& entry) const;
  // Every entry of the same set id takes the given definitions.
  void updateTagSets(const OdDgV7TagSetEntry& entry);
  // The definitions of the first entry (in key order) of that set id.
  bool findTagSet(const OdDgElementId& setId, std::map<OdInt32, OdUInt16>& definitions) const;
  void clearTagSets() { m_tagSets.clear(); }

  // The tag sets of the root list `records` (type 66, level 24) become tag
  // definition sets of the database's table, registered under their V7
  // keys; runs before any tag is converted. A set of a name the table has
  // is extended. OdError(eInvalidInput) for a null list or database
  // (v7tov8/tags/V7Tags.cpp).
  void convertTagSets(I_dgRecordsList* records, OdDgDatabase* database);
  // A tag element for a type-37 record, unattached; null when its set or
  // definition is unknown or its value type differs from the definition's.
  // OdError(eInvalidInput) for a null record or one that is no tag.
  OdDgElementPtr convertTag(CRecHeader* record, bool is3d);

private:
  I_dgRecordsList* m_rootList = nullptr;
  I_dgSettings* m_settings = nullptr;
  std::map<OdUInt32, OdDgElementId> m_associations;
  std::vector<OdDgElementId> m_bRepCells;
  std::vector<OdDgElementId> m_solidsAndSurfaces;
  std::vector<OdDgV7SharedCellReference> m_sharedCellReferences;
  std::vector<OdDgV7DimensionTerminators> m_dimensionTerminators;
  std::vector<std::pair<int, int>> m_lineStyles;
  mutable std::recursive_mutex m_lock;
  std::vector<std::pair<OdDgElementId, const I_dgRecHeader*>> m_tags;
  std::vector<OdDgV7ReferenceAttachmentEntry> m_referenceAttachments;
  std::vector<OdDgElementId> m_referenceOrders;
  std::map<OdInt64, OdDgV7TagSetEntry> m_tagSets;
  double m_uorsPerMaster = 1.0;
  bool m_recordsGoOnceMade = false;
  ConversionFunction m_conversion;
};

// True for the V7 element types the conversion knows: 1-19, 21-28, 33-39,
// 66, 87, 88, 90, 100-103 and 105.
bool odDgV7IsConvertibleType(int type);
// The element's level entry id from the record's level (64 for level 0);
// nothing for an element that is not a graphics element.
void odDgV7SetLevelFromRecord(const CRecHeader* record, OdDgElement* element);
// Moves a converted element into an element of another class: database,
// header fields, root model and identity (the id then names `target`).
void odDgV7TransferElementHeader(OdDgElement* target, OdDgElement* source);
// Empty OLE frames; OdError(eNotInitializedYet) while their class is not
// registered.
OdDgElementPtr odDgV7CreateOle2Frame2d();
OdDgElementPtr odDgV7CreateOle2Frame3d();


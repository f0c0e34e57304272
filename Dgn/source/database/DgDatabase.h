// The DGN database: a DGN V8 file's header, settings, summary information,
// models and non-model elements, reached through element ids.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <atomic>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "elements/DgEditorServices.h"
#include "elements/DgElement.h"
#include "elements/DgReactorSnapshot.h"
#include "database/DgDatabaseReactor.h"
#include "database/DgElementId.h"
#include "database/DgHeaderSettings.h"
#include "database/DgHostAppServices.h"
#include "database/DgSummaryInformation.h"
#include "storage/DgIdMapping.h"
#include "storage/DgLoadSink.h"
#include "database/DgMaterialAssignments.h"
#include "database/DgECRegistry.h"
#include "database/DgBuiltInLineStyles.h"
#include "database/DgReferenceLinks.h"
#include "database/DgTrueColors.h"
#include "storage/DgUndoFiler.h"
#include "database/DgMutexPool.h"
#include "database/DgRecordHooks.h"
#include "tables/DgTables.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdGiRasterImage;

class OdDgColorTable;
// The compaction record is the compaction service's own type; the database
// only passes it through.
class OdDgCompressDatabaseResult;
class OdDgDictionaryTable;
class OdDgDimStyleTable;
class OdDgElementTemplateTable;
typedef OdSmartPtr<OdDgElementTemplateTable> OdDgElementTemplateTablePtr;
class OdDgColorBookTable;
typedef OdSmartPtr<OdDgColorBookTable> OdDgColorBookTablePtr;
class OdDgLinkSetTable;
typedef OdSmartPtr<OdDgLinkSetTable> OdDgLinkSetTablePtr;
class OdDgPrintStyleTable;
typedef OdSmartPtr<OdDgPrintStyleTable> OdDgPrintStyleTablePtr;
class OdDgPSTContainer;
class OdDgDisplayStyleTable;
class OdDgEnvironmentMapTable;
class OdDgFontTable;
class OdDgLevelFilterTable;
class OdDgLevelMaskIndexTable;
class OdDgLevelTable;
class OdDgLineStyleDefTable;
class OdDgLineStyleTable;
class OdDgMaterialTable;
class OdDgMultilineStyleTable;
class OdDgRegAppTable;
class OdDgTextStyleTable;

class OdDgn8FileController;
class OdDgBaseBlock;
class OdDgDatabaseImpl;
class OdDgBaseBlock;
class OdDgFile;
class OdDgFiler;

// The collections the non-model elements of a file are filed into.
enum OdDgNonModelCollection
{
  kDgViewGroups,                 // type 97
  kDgNamedViews,                 // type 98
  kDgSharedCellDefinitions,      // type 34
  kDgTagDefinitionSets,          // type 39, subtypes 0 and 235 to 238
  kDgElementTemplates,
  kDgLinkSets,
  kDgPrintStyles,
  kDgColorBooks,
  kDgPrototypeElements,
  kDgDictionaries,               // dictionary tables (type 96, subtype 9)
  kDgOtherNonModelElements,      // everything no other collection claims
  kDgNonModelCollectionCount
};

// The tables every database has from its creation, in the order a new
// database makes them resident.
enum OdDgBuiltinTable
{
  kDgLevelTable,
  kDgLevelMaskIndexTable,
  kDgLevelFilterTable,
  kDgFontTable,
  kDgTextStyleTable,
  kDgDimStyleTable,
  kDgSecondMaterialTable,
  kDgMaterialTable,
  kDgMultilineStyleTable,
  kDgLineStyleTable,
  kDgLineStyleDefTable,
  kDgRegAppTable,
  kDgBuiltinTableCount
};

// Where the default model's entry id sits in the header data.
constexpr std::size_t kHeaderDefaultModelAt = 312;

// Open modes of the table getters.
constexpr int kDgOpenForRead = 0;
constexpr int kDgOpenForWrite = 1;

// What a database tells the objects that follow its transactions; each
// notification is empty by default.
class OdDgTransactionReactor : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgTransactionReactor);

public:
  virtual void beforeTransactionStart(OdDgDatabase*) {}
  virtual void afterTransactionStart(OdDgDatabase*) {}
  virtual void beforeTransactionEnd(OdDgDatabase*) {}
  virtual void afterTransactionEnd(OdDgDatabase*) {}
  virtual void beforeTransactionAbort(OdDgDatabase*) {}
  virtual void afterTransactionAbort(OdDgDatabase*) {}
  virtual void beforeOutermostTransactionEnd(OdDgDatabase*) {}
  // A slot kept for reactors written for the full interface; the database
  // never sends it.
  virtual void reservedNotification(OdDgDatabase*) {}
};

// The state of an element before a change: what undo and abort put back.
struct OdDgElementImage
{
  OdDgElementPtr element;
  OdDgByteArray record;
  OdDgByteArray xattr;
  // What a class keeps in memory beside its bytes (a text table's whole
  // grid): its state-block fields, empty for most.
  OdDgByteArray fields;
  std::vector<OdDgElementId> children;
  OdDgElementId owner;
  bool erased = false;
  // The element was added in the step: putting this image back undoes or
  // redoes the addition.
  bool added = false;
  // A model's element lists.
  bool model = false;
  std::vector<OdDgElementId> graphic, control;
};
// The elements one open transaction changed, by stub, in the order they
// were first changed; their states before went into the undo filer.
struct OdDgUndoStep
{
  std::vector<std::pair<OdDgElementStub*, OdDgElementImage>> images;
  bool has(const OdDgElementStub* stub) const { return m_index.count(stub) != 0; }
  // Keeps the first image of each stub.
  void add(OdDgElementStub* stub, OdDgElementImage image);
  // Elements an inner transaction changed and aborted: put back, not
  // recorded here, but still closed with the outermost transaction.
  std::vector<OdDgElementStub*> abandoned;
  // The transaction's depth record went into the undo filer at its start:
  // an abort replays back to it. Without one (recording was off then) an
  // abort has nothing of its own to stop at and replays nothing.
  bool marked = false;
  // Whether the undo filer held data before the depth record, and where
  // that record starts: an outermost transaction that leaves nothing of
  // its own behind leaves an empty history empty.
  bool hadData = false;
  OdInt32 markAt = -1;

private:
  std::unordered_set<const OdDgElementStub*> m_index;
};

class OdDgDatabase : public OdGiDrawable, public OdDgLoadSink
{
  // A run-time class registered by the DGN module: the host services make
  // databases through it (its objects start without services, which
  // createDatabase binds), and protocol extensions of the database (the
  // lock flags) hang on it.
  RX_DECLARE_MEMBERS(OdDgDatabase);

public:
  // A new database holds two references: its creator's and that of its own
  // id stub. Databases are made with new (a database counts itself; no
  // reference-count wrapper goes round it).
  explicit OdDgDatabase(OdDgHostAppServices* services = nullptr);
  ~OdDgDatabase() override;

  // The own id stub holds one reference, so a database nobody else holds
  // answers 2. The release that leaves only the stub's reference frees the
  // stub and the database (once, whatever its reactors do meanwhile).
  void addRef() final;
  void release() final;
  long numRefs() const final;

  // The database as a drawable. Its id is its own stub (handle all ones,
  // naming the database itself, outside the handle tree); it draws nothing.
  OdDbStub* id() const override;
  bool isPersistent() const override { return id() != nullptr; }
  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override { return subSetAttributes(traits); }
  bool worldDraw(OdGiWorldDraw* wd) const override { return subWorldDraw(wd); }
  void viewportDraw(OdGiViewportDraw* vd) const override { subViewportDraw(vd); }
  virtual OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const
  {
    (void)traits;
    return 0;
  }
  virtual bool subWorldDraw(OdGiWorldDraw* wd) const
  {
    (void)wd;
    return true;
  }
  virtual void subViewportDraw(OdGiViewportDraw* vd) const { (void)vd; }

  OdDgHostAppServices* appServices() const { return m_services; }
  // The services a database made through its class works with; taken
  // once, before the database is used (the multi-threading mode follows
  // their loading setting, as for a database made with them).
  // eAlreadyInDb when the database has services already.
  void bindServices(OdDgHostAppServices* services);

  // Fills a new database with its defaults: the built-in tables, the model
  // table, the default light, image background and white material take
  // handles 1 to 16 in that order; then the design file header, the
  // default model (entry id 0) and the default level "Default" (entry id
  // 64). The model table makes the model: "Model", three-dimensional with
  // `defaultModelIs3d` and flat without it, with its view group, which is
  // active. eInvalidContext without host services; eNotInitializedYet
  // without the model kind (before anything changes) or the model classes;
  // eInvalidInput on a database that holds a file or was initialised
  // already.
  void initialize(bool defaultModelIs3d = false);
  // The next handle addElement would hand out: the handle tree's next free
  // one, or the header's handle seed plus one when that is larger.
  OdUInt64 getNextHandle() const;

  // Collections that always exist; the mode is ignored.
  OdDgViewGroupTablePtr getViewGroupTable(int mode = kDgOpenForRead);
  OdDgNamedViewTablePtr getNamedViewTable(int mode = kDgOpenForRead);
  OdDgPrintStyleTablePtr getPrintStyleTable(int mode = kDgOpenForRead);
  // The id the database's print styles of the drawing give `style`: the
  // first equal one held, else `style` itself, held from then on
  // (linkages/DgPlotStyleContainer.h); the null id for null.
  OdDgElementId findPlotStyle(OdDgInternalPlotStyle* style);
  OdDgModelTablePtr getModelTable(int mode = kDgOpenForRead);
  OdDgSharedCellDefinitionTablePtr getSharedCellDefinitionTable(int mode = kDgOpenForRead);
  OdDgTagDefinitionSetTablePtr getTagDefinitionSetTable(int mode = kDgOpenForRead);
  OdDgElementTemplateTablePtr getElementTemplateTable(int mode = kDgOpenForRead);
  OdDgLinkSetTablePtr getLinkSetTable(int mode = kDgOpenForRead);
  OdDgColorBookTablePtr getColorBookTable(int mode = kDgOpenForRead);
  OdDgNonModelElementCollectionPtr getNonModelElementCollection(int mode = kDgOpenForRead);
  // The file's prototype element table, else the database's own.
  OdSmartPtr<OdDgPrototypeElementTable> getPrototypeElementTable(int mode = kDgOpenForRead);

  // Tables that exist from creation but get an id and a handle only when
  // first opened for write (a read or initialize gives them one anyway).
  OdSmartPtr<OdDgLevelTable> getLevelTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgLevelMaskIndexTable> getLevelMaskIndexTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgLevelFilterTable> getLevelFilterTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgFontTable> getFontTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgTextStyleTable> getTextStyleTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgDimStyleTable> getDimStyleTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgMaterialTable> getMaterialTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgMultilineStyleTable> getMultilineStyleTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgLineStyleTable> getLineStyleTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgLineStyleDefTable> getLineStyleDefTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgRegAppTable> getRegAppTable(int mode = kDgOpenForRead);
  // Any built-in table by its place in OdDgBuiltinTable.
  OdDgElementPtr getBuiltinTable(OdDgBuiltinTable which, int mode = kDgOpenForRead);

  // Tables known only by id: null for read until they exist; the first
  // opening for write creates them. The colour table starts with the
  // default DGN palette; the root dictionary's handle goes into the design
  // file header.
  OdSmartPtr<OdDgDisplayStyleTable> getDisplayStyleTable(int mode = kDgOpenForRead);
  // The display style table as an element (its class is the display style
  // kind's, displaystyles/DgDisplayStyleTable.h).
  OdDgElementPtr displayStyleTableElement(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgEnvironmentMapTable> getEnvironmentMapTable(int mode = kDgOpenForRead);
  OdSmartPtr<OdDgColorTable> getColorTable(int mode = kDgOpenForRead);
  // The table getColorTable opens for read, as an element: null when the
  // database holds none.
  OdDgElementPtr getColorTableElement();
  // Null once the table has become the root dictionary (see below).
  OdSmartPtr<OdDgDictionaryTable> getDictionaryTable(int mode = kDgOpenForRead);
  OdDgElementId getDictionaryTableId() const { return m_dictionaryId; }

  // The dictionary tree. Files keep it as dictionary tables whose records
  // name the table of their own entries in a dependency linkage; every read
  // and every save turns that into dictionaries (rebuildDictionaries): the
  // table the header names hands its identity to the root dictionary, each
  // record to a dictionary owned by its parent. A dictionary keeps the
  // stored bytes of what it replaced and the tables keep their entry lists,
  // because a save writes the element tree as it stands. Tables met twice
  // (a looping file) are converted once. Dictionary tables outside the
  // tree go to the general non-model collection.
  struct DictionaryInfo
  {
    OdString name;
    // The record's 64-bit value (the first 8 bytes of its own data).
    OdUInt64 value = 0;
    // The table of the dictionary's entries and that table's two 16-bit
    // settings (the two words after its entry count), in this order.
    OdDgElementId childTable;
    OdUInt16 tableSettings[2] = {0, 0};
  };
  void rebuildDictionaries();
  // The same with undo recording suspended; saves run it first.
  void rebuildDictionariesForSave();
  OdDgElementId getRootDictionaryId() const { return m_rootDictionaryId; }
  // The root dictionary, or null when the database has none. Opened for
  // write it is made first when missing, the way files keep it: a
  // dictionary table that the header names, handed over to the dictionary.
  OdDgElementPtr getRootDictionary(int mode = kDgOpenForRead);
  // What getRootDictionary runs for write access without a root dictionary.
  void createRootDictionary();
  // What the rebuild learnt of a dictionary; null for anything else.
  const DictionaryInfo* getDictionaryInfo(const OdDgElementId& id) const;

  // Reads a DGN V8 file (a compound file, also .cel and .dgnlib). With
  // `partial`, graphic elements of models stay unloaded until they are
  // opened. Throws OdError: a V7 file or anything that is no compound file
  // with a text saying so, a protected file with eSecErrorEncryptingData.
  void readFile(const OdString& fileName, bool partial = false);
  // The same from a stream, read from its start; never partial.
  void readFile(OdStreamBuf* stream);
  // Writes the database as a new DGN V8 file; with `withThumbnail` a
  // thumbnail is drawn for it first, as for a stream.
  void writeFile(const OdString& fileName, bool withThumbnail = false);
  // The same into a stream, from its start. With `withThumbnail` the
  // thumbnail is drawn first (updateThumbnail: a kept one stays; a failed
  // drawing fails the save before anything is written).
  void writeFile(OdStreamBuf* stream, bool withThumbnail = false);
  OdString getFilename() const { return m_fileName; }
  void setFilename(const OdString& fileName) { m_fileName = fileName; }
  // 8 for a V8 file (and a new database), 7 for a V7 design file; the
  // minor version (0) goes to `minor` when it is given.
  OdUInt32 getFileVersion(OdUInt32* minor = nullptr) const
  {
    if (minor)
      *minor = m_fileMinorVersion;
    return m_fileVersion;
  }

  // The design file header element, opened for read (kDgOpenForRead) or
  // for write (kDgOpenForWrite: recorded first inside a transaction); null
  // while the database has none. A header a partial read left unloaded is
  // not loaded for it.
  OdDgElementPtr getDesignFileHeader(int mode = kDgOpenForRead) const;

  // While a read runs; cleared on every way out of it.
  bool isLoading() const { return m_loading; }
  bool isPartialLoad() const { return m_partialLoading; }

  // 0 off, 1 multi-threaded loading (chunks inflated and elements restored
  // on the thread pool), 2 multi-threaded access. A new database takes 1
  // when its host asks for multi-threaded loading, else 0.
  // Modes 0 and 2 pass on to the referenced databases; every change ends
  // a read's threaded loading.
  void setMultithreadingMode(int mode);
  int getMultithreadingMode() const { return m_mtMode; }
  // Hands the mode to the databases of the referenced files (modes 0 and
  // 2: setMultithreadingMode calls it for those).
  void propagateMultithreadingMode(int mode);
  bool isMultithreaded() const { return m_mtMode != 0; }
  // While a read runs: whether it loads on worker threads (mode 1 and a
  // thread pool, see loadThreadPool); false otherwise.
  bool multiThreadedLoad() const { return m_threadedLoad; }
  // Whether loading may use worker threads: only when wanted, the
  // "ThreadPool" module loads, the database has host services and their
  // loading thread count (0: the pool's processor count) is not 1. A
  // missing module is no error; a module of that name that is no thread
  // pool is (eNotThatKindOfClass).
  static bool loadThreadPool(OdDgDatabase* database, bool wanted);
  // The databases of referenced files loaded for this one (references
  // held). A database is kept once; one that is this database or already
  // reaches it through its own referenced databases is refused (false).
  bool addReferencedDatabase(OdDgDatabase* referenced);
  void removeReferencedDatabase(OdDgDatabase* referenced);
  std::size_t numReferencedDatabases() const { return m_referencedDatabases.size(); }
  // The registry of referenced files by name (DgReferencedFiles.h), made
  // by the reference code on first use.
  OdRxObjectPtr& referencedFileRegistry() { return m_referencedFileRegistry; }

  // Header and settings blocks as stored (inflated).
  const OdDgByteArray& headerData() const { return m_header; }
  const OdDgByteArray& settingsBlock1() const { return m_settings1; }
  const OdDgByteArray& settingsBlock2() const { return m_settings2; }
  // The two property sets, read from the streams above.
  const OdDgSummaryInformation& summaryInfo() const { return m_summaryInfo; }
  const OdDgDocumentSummaryInformation& documentSummaryInfo() const { return m_docSummaryInfo; }
  OdDgSummaryInformation& summaryInfo() { return m_summaryInfo; }
  OdDgDocumentSummaryInformation& documentSummaryInfo() { return m_docSummaryInfo; }
  // The thumbnail (a packed device-independent bitmap) of the summary
  // information: get answers whether there is one; set stores it (empty
  // removes it). The keep flag keeps a stored thumbnail from being rendered anew.
  bool getThumbnail(OdDgByteArray& bitmap) const;
  bool setThumbnail(const OdDgByteArray& bitmap);
  bool getKeepThumbnail() const { return m_summaryInfo.getKeepThumbnail(); }
  void setKeepThumbnail(bool keep) { m_summaryInfo.setKeepThumbnail(keep); }
  // Draws the active model as its active view group's first open view
  // shows it, on the host's bitmap device at the host's thumbnail size (8
  // bits, the default DGN palette, black behind), and stores the picture
  // as the thumbnail. eNoDatabase without host services; eAlreadyInDb when
  // the keep flag holds a stored thumbnail (it stays); eNullObjectId
  // without an open view in the active view group. Throws eFileNotFound
  // without a bitmap device, eNotInitializedYet while the DGN module is
  // not started, eNotThatKindOfClass when the set-up gives no device or
  // the active model is none, eUnsupportedMethod when the device gives no
  // picture; the thumbnail changes only on success.
  OdResult updateThumbnail();
  // A freshly drawn thumbnail, whatever the keep flag says; the stored
  // thumbnail and the flag are as they were afterwards, also when the
  // drawing fails. False when nothing was drawn.
  bool createThumbnail(OdDgByteArray& bitmap);
  // The packed device-independent bitmap of a picture (header, palette,
  // rows); eInvalidInput when the picture's sizes hold no bitmap.
  static OdDgByteArray packThumbnail(const OdGiRasterImage& image);
  // The same on a file, without loading it (see odDgReadThumbnailFromFile).
  static bool readThumbnailFromFile(const OdString& fileName, OdDgByteArray& bitmap);
  static bool writeThumbnailToFile(const OdString& fileName, const OdDgByteArray& bitmap);
  const OdDgByteArray& modelIndexData() const { return m_modelIndex; }
  // Writes the model index ("Dgn^Ix" holding "Dgn~Mix") and, when the
  // model table holds a live model, the model storages ("Dgn-Md", one per
  // live model) under `root` of a file image being saved; a block or chunk
  // the root has already is written into, not added again.
  // OdError(eNullObjectPointer) without a root.
  void saveModelIndex(OdDgBaseBlock* root);
  // The file stamp stream, kept as stored (a save of a database without
  // one writes this library's stamp).
  const OdDgByteArray& fileStamp() const { return m_stamp; }
  // The version bytes of the library that saved the file read, from its
  // stamp (first byte lowest); 0 without a stamp or with one that does not
  // read back under the file's save time.
  OdUInt32 getSavedByVersion() const { return m_savedByVersion; }

  // The header data of the header stream: the default model's entry id and
  // the last handle the file handed out (0 when the header is too short).
  OdUInt32 getDefaultModelEntryId() const;
  OdUInt64 getHandleSeed() const;
  // The number the next text node added without one gets (0 when the
  // header is too short). addElement gives it to such a node and raises
  // it; a node that has a number keeps it and leaves the counter alone.
  OdUInt32 getNextTextNodeNumber() const;
  // The entry id the newest model was given (never below that of any model
  // of the file); -1 when the header is too short.
  OdInt32 getLastModelId() const;
  void setLastModelId(OdInt32 id);
  // The header's time stamp: milliseconds since 1970, local time.
  double getHeaderTimeStamp() const;
  // A save wrote the header with this last save time: the database keeps
  // it, so that it answers the time its file now holds and a later save
  // starts from it. Nothing for a header too short to hold the time.
  void headerSavedAt(double time);
  // The default model: the one of the header's entry id, else the first
  // model that is not erased, whose entry id the header data then keeps;
  // null when there is none (the header data is left as it was).
  OdDgElementId getDefaultModelId() const;

  // The settings of the design file header element.
  OdDgHeaderSettings headerSettings() const;
  // The extents of the design kept in the design file header: (0, 0, 0)
  // without a header. The setters open the header for write
  // (OdError(eNotInDatabase) without one).
  OdGePoint3d getExtMin() const;
  OdGePoint3d getExtMax() const;
  void setExtMin(const OdGePoint3d& point);
  void setExtMax(const OdGePoint3d& point);
  // Some of them (0 when there is no header element).
  OdUInt32 getActiveModelEntryId() const;
  OdUInt64 getActiveViewGroupHandle() const;
  OdUInt32 getActiveLevelEntryId() const;
  OdUInt32 getActiveColor() const;
  // The entry id of the text style new texts and text nodes take.
  double getLineStyleScale() const;
  // The active model, or null when none is active or it is not loaded.
  OdDgElementId getActiveModelId() const;
  // The view group the header names as active, or null when it names none
  // or something else.
  OdDgElementId getActiveViewGroupId() const;
  // Makes a model of this database the active one and tells the reactors
  // (settingChanged, kind 1); the null id leaves no model active and tells
  // nobody.
  // eInvalidInput for an id that is no model of this database (the header
  // is opened for write first, so the refusal is recorded for undo).
  void setActiveModelId(const OdDgElementId& id);

  // Models in load order.
  const std::vector<OdDgModelPtr>& models() const { return m_models; }
  OdUInt32 numModels() const { return static_cast<OdUInt32>(m_models.size()); }
  OdDgModel* modelAt(OdUInt32 index) const { return index < m_models.size() ? m_models[index].get() : nullptr; }
  OdDgModel* findByEntryId(OdUInt32 number) const;
  // Top-level non-model elements (tables, styles, tag sets ...), in file order.
  const std::vector<OdDgElementId>& nonModelElementIds() const { return m_nonModel; }
  // The non-model elements of one collection, in file order. Tables, the
  // design file header and the colour table are reached by their getters.
  const std::vector<OdDgElementId>& collection(OdDgNonModelCollection kind) const;
  // Files every non-model element into its collection (a read does this);
  // elements of a partial read are loaded where their class decides.
  void fileNonModelElements();
  // Lists a new top-level non-model element (a shared cell definition, a
  // view group ...) so that a save writes it; listed once however often asked.
  // eWrongDatabase for an id of another database.
  void addNonModelElement(const OdDgElementId& id);
  // The top-level non-model elements a save writes, in the order the file
  // keeps them: the design file header, the colour table, the environment
  // map and display style tables, element templates, link sets, print
  // styles, colour books, prototype elements, dictionaries and the other
  // non-model elements, the reference level tables and the level, level
  // filter, line style definition, line style, dimension style, material
  // and level mask index tables, shared cell definitions, view groups,
  // named views, the text style, font, multiline style and registered
  // application tables, tag definition sets; listed elements none of these
  // take follow. A table without records is written only when it carries
  // linkages or X-attributes.
  std::vector<OdDgElementId> nonModelElementsForSave();
  // Run by the controller loading `file`, after the models: the records of
  // the file's non-model storage "Dgn^Nm" (X-attributes in "Dgn^NmA") come
  // into the database. A file without that storage keeps its models and
  // loads without its tables (a warning says so); the database then makes
  // the tables it lacks. The records are filed (fileNonModelElements,
  // bindFileTables) once the read has restored them.
  void loadNonModelElements(OdDgFile* file);
  // Run by the controller saving into `file`: the storages "Dgn^Nm" and
  // "Dgn^NmA" with the elements nonModelElementsForSave lists, in its order.
  void saveNonModelElements(OdDgBaseBlock* file);
  // Whether a save writes the table: it has a live record, or carries
  // linkages or X-attributes.
  static bool isTableWritten(const OdDgElement& table);
  // The material table data of the design file header, as the materials
  // kind keeps it (null until a read or a change gives one).
  OdRxObjectPtr materialTableData() const { return m_materialTableData; }
  void setMaterialTableData(const OdRxObjectPtr& data) { m_materialTableData = data; }
  // After the non-model elements of a read: a file without a design file
  // header gets a new one; its true-colour list becomes the database's
  // and, unless the read ran on several threads, its material table data.
  void loadHeaderColorsAndMaterials();
  // The header's material table data (a header is made when none is filed).
  void loadMaterialTableData();
  // What a new database starts with as active (initialize runs it last):
  // the entry id of the first live level of the level table (-1 without
  // one), model entry 0 and the first view group that shows that model
  // (none: handle 0). A header is made when none is filed.
  void initHeaderDefaults();

  // The first top-level non-model element of a class (a table, the design
  // file header ...), or the null id.
  // The first non-model element of a class, or with `last` the last one
  // (of two tables of one kind in a file, the later one is the table).
  static constexpr bool kLastOfKind = true;
  OdDgElementId findNonModelElement(const OdRxClass* cls, bool last = false) const;
  OdDgElementId getDesignFileHeaderId() const;
  OdDgElementId getLevelTableId() const;
  OdDgElementId getLevelFilterTableId() const;
  OdDgElementId getFontTableId() const;
  OdDgElementId getTextStyleTableId() const;
  OdDgElementId getDimStyleTableId() const;
  OdDgElementId getMultilineStyleTableId() const;
  OdDgElementId getLineStyleTableId() const;
  OdDgElementId getLineStyleDefTableId() const;
  OdDgElementId getRegAppTableId() const;
  OdDgElementId getMaterialTableId() const;
  OdDgElementId getColorTableId() const;
  // While a read finishes its elements the level table and its records do
  // not change, so one look-up of the table and one index of its records by
  // entry number serve every element; null outside that pass.
  struct LoadLevelLookup
  {
    OdDgElementId table;
    std::unordered_map<OdUInt32, OdDgElementId> byEntry;
    // A read's pass: the index is the table. Otherwise (a conversion's
    // walk, which may add levels) a number the index lacks, or whose
    // record went, is looked for in the table.
    bool missesAreFinal = true;
  };
  const LoadLevelLookup* loadLevelLookup() const { return m_loadLevels.get(); }
  // While a conversion adds a whole file's elements, each of which looks
  // its level up by number, one index of the level records serves them
  // (inside a read's own pass, that pass's index stays).
  class LevelIndexScope
  {
  public:
    explicit LevelIndexScope(OdDgDatabase* database);
    ~LevelIndexScope();
    LevelIndexScope(const LevelIndexScope&) = delete;
    LevelIndexScope& operator=(const LevelIndexScope&) = delete;

  private:
    OdDgDatabase* m_database = nullptr;
  };

  // Transactions. Inside one, every element about to change is recorded
  // (openForWrite, eraseElement, addElement) with its state before the
  // first change; ending the outermost one keeps its changes as the undo
  // step (only the newest step is kept), aborting puts them back. End and
  // abort without an open transaction throw eNoActiveTransactions.
  void startTransaction();
  void endTransaction();
  void abortTransaction();
  OdUInt32 activeTransactionCount() const { return static_cast<OdUInt32>(m_transactions.size()); }
  // Reactors in the order added (the same one may be added twice); removal
  // takes the first occurrence.
  void addTransactionReactor(OdDgTransactionReactor* reactor);
  void removeTransactionReactor(OdDgTransactionReactor* reactor);
  // The element, recorded for undo first when a transaction is open; null
  // for a null id, and for an erased one unless `openErased`.
  OdDgElementPtr openForWrite(const OdDgElementId& id, bool openErased = false);
  // Records the element's state when a transaction is open (openForWrite
  // does this).
  void recordChange(const OdDgElementId& id);
  // Erases (or brings back) an element; recorded like a change.
  void eraseElement(const OdDgElementId& id, bool erase = true);
  // Every ended outermost transaction that changed something, every undo
  // group begin and end and every mark is a top-level undo record of the
  // undo filer. Starting one hands the one before to the host's undo
  // controller (with none, that one is gone: only the newest can be
  // undone) and drops the redo data. An aborted transaction leaves the
  // history as it was.
  //
  // Undo replays the newest record back (nothing inside a transaction;
  // eUndoOperationNotAvailable without undo data); taking back the end of
  // a group goes on through the group's records to its begin. Redo replays
  // what the last undo not yet redone took back, group marks included. Any
  // new record drops the redo data.
  void undo();
  void redo();
  // Whether the history holds a step an undo to a mark can stop at
  // (hasUndoStep); whether the filer holds any undo data at all is
  // hasUndoData.
  bool hasUndo() const { return hasUndoStep(); }
  // Whether undo has anything to take back (the newest record or one the
  // controller keeps).
  bool hasUndoData() const;
  // Whether the history holds a step an undo to a mark can stop at: the
  // newest record is a group begin or a mark, else, newest first, a kept
  // mark or a group begin outside every group that ended after it.
  bool hasUndoStep() const;
  bool hasRedo() const;
  void clearUndoHistory();
  // A new top-level undo record (nothing inside a transaction); makes the
  // undo filer when recording is on.
  void startUndoRecord();
  // Undo groups: records between a begin and its end are undone as one.
  // A begin while a group is open ends that group first; an end without
  // an open group does nothing. eTransactionIsActive inside a transaction
  // (unless an undo replays the mark).
  void markUndoGroup(bool begin);
  bool isUndoGroupOpen() const { return (m_undoFlags & kUndoGroupOpen) != 0; }
  // Write access to the database object itself, which the undo group and
  // mark records change. A database starts open for write; a host that
  // hands it on for reading only takes the access away.
  // assertWriteEnabled: OdError_WithId(eNotOpenForWrite) naming the
  // database (the handle the undo records give it) unless open for write.
  bool isWriteEnabled() const { return (m_objectFlags & kObjectWriteEnabled) != 0; }
  void setWriteEnabled(bool enabled)
  {
    m_objectFlags = enabled ? (m_objectFlags | kObjectWriteEnabled) : (m_objectFlags & ~kObjectWriteEnabled);
  }
  void assertWriteEnabled() const;
  // A mark outside groups counts (outside transactions; nothing inside
  // one). undoToMark ends an open group, then undoes until it has taken
  // back a mark or a group begin or no undo data is left; it answers
  // whether undo data is left.
  void setUndoMark();
  bool undoToMark();
  // A mark that is not counted: outside transactions it is a top-level
  // record of its own, and the undo filer (when there is one) gets the
  // mark's byte record either way. setUndoMark writes one and counts it.
  void writeUndoMark();
  OdUInt32 undoMarkCount() const;
  // The undo-disable count that switches recording off: disableUndo(true)
  // raises it, disableUndo(false) lowers it while above 0. The recording
  // forms are the operations hosts call.
  void disableUndo(bool raise);
  bool isUndoDisabled() const { return m_undoDisabled > 0; }
  void disableUndoRecording(bool disable) { disableUndo(disable); }
  bool isUndoRecordingDisabled() const { return isUndoDisabled(); }
  // Counts the top-level undo records begun (the undo filer raises it).
  // Elements stay open here from one command to the next, where a host of
  // the kit closes them: an element recorded in an earlier top-level record
  // is recorded again in the next one, as a reopened element would be.
  OdUInt32 undoRecordSerial() const { return m_undoRecordSerial; }
  void noteUndoRecordStarted() { ++m_undoRecordSerial; }

  // The undo filer: the undo records as bytes. Undo flags: 0x01 replay running, 0x02 the caller may
  // write partial data, 0x04 record even when recorded at this depth,
  // 0x08 undo group open, 0x20 undo-to-mark running, 0x80 marks inside an
  // undone group are not depth marks.
  enum UndoFlags : OdUInt32
  {
    kUndoReplaying = 0x01,
    kUndoPartialAllowed = 0x02,
    kUndoForce = 0x04,
    kUndoGroupOpen = 0x08,
    kUndoToMark = 0x20,
    kUndoGroupMarks = 0x80
  };
  OdUInt32 undoFlags() const { return m_undoFlags; }
  void setUndoFlags(OdUInt32 flags) { m_undoFlags = flags; }
  // The database's undo filer, made on first need when `create` is set
  // (which also allows partial data); null while recording is disabled,
  // even when one exists.
  OdDgUndoFiler* undoFiler(bool create);
  // Whether the database ever kept undo data: an undo filer was made, or
  // the write gate recorded a change that one takes (noteUndoFilerNeeded,
  // nothing while recording is switched off). A file read starts afresh.
  bool hasHadUndoFiler() const { return m_undoFilerNeeded || m_undoFiler.get(); }
  void noteUndoFilerNeeded();
  // The undo filer while partial data may be written (flag 0x02) and
  // recording is enabled; else null.
  OdDgUndoFiler* partialUndoFiler();
  // Replays one database-level partial record from `filer`, positioned
  // after its class descriptor: opcode (16-bit), then its data. Records of
  // another class than the database's own (a null class) are ignored;
  // an unknown opcode is eInvalidInput.
  void applyPartialUndo(OdDgUndoFiler* filer, const OdRxClass* pClass);
  // Writes a database-level partial record (head, null class, opcode) into
  // `filer`; the caller adds the opcode's data.
  static void writeDatabaseOpcode(OdDgUndoFiler* filer, OdInt16 opcode);
  // Replays one element record of `filer` (its head read): a full record
  // puts the element's state back, a partial one goes to the element's
  // applyPartialUndo. The element's state before goes into the recording
  // filer, once per replay. OdError(eInvalidInput) for a damaged record.
  void replayElementRecord(OdDgUndoFiler* filer, const OdDgUndoFiler::RecordHead& head, OdUInt64 end,
                           OdDgUndoReplayLog& log);
  // After a replay: the elements put back hear of it.
  void finishUndoReplay(OdDgUndoReplayLog& log);
  // The state of the element behind `stub` (or `element` when there is no
  // stub) as undo keeps it.
  static OdDgElementImage imageOf(OdDgElementStub* stub, const OdDgElement* element = nullptr);

  // Cloning. Copies `ids` of `source` (this database for a deep clone)
  // with their components into this database, each a new element of the
  // source's class with the source's record under a new handle, and pairs
  // each source id with its clone in `mapping`. Where the clones go is
  // decided by the owner: a model takes them as graphic elements, a table
  // as its records, this database's non-model element collection as
  // non-model elements. An id the mapping has cloned already is not cloned
  // again. The work runs in a transaction of this database, aborted on
  // error. eOwnerNotSet for a null owner; eWrongDatabase when the mapping
  // or the owner belongs to another destination; eInvalidInput for a
  // duplicate-record mode outside 1 to 5.
  // With `deferTranslation` the clones stay unplaced and untranslated and
  // the operation stays open: a later call with the same mapping finishes it.
  void wblockCloneObjects(OdDgDatabase* source, const std::vector<OdDgElementId>& ids, OdDgElement* owner,
                          OdDgIdMapping* mapping, int duplicateRecordMode = 1, bool deferTranslation = false);
  void wblockCloneObjects(OdDgDatabase* source, const std::vector<OdDgElementId>& ids, const OdDgElementId& ownerId,
                          OdDgIdMapping* mapping, int duplicateRecordMode = 1, bool deferTranslation = false);
  // The passes of a clone. Inside one database: clone, then attach every
  // clone to the owner. Into another: clone free-standing (the sources'
  // owner paired with `ownerId`), then place each clone and translate the
  // ids it holds. The range forms clone [first, end) of an id list.
  void deepCloneInDatabase(OdDgDatabase* database, const std::vector<OdDgElementId>& ids,
                           const OdDgElementId& ownerId, OdDgIdMapping* mapping, bool deferTranslation);
  void deepCloneIntoOwner(const OdDgElementId* first, const OdDgElementId* end, const OdDgElementId& ownerId,
                          OdDgIdMapping* mapping);
  void wblockCloneIntoOwner(const OdDgElementId* first, const OdDgElementId* end, const OdDgElementId& ownerId,
                            OdDgIdMapping* mapping);
  void translateClones(OdDgIdMapping* mapping);
  // Places every clone not yet placed: under the clone of its owner, else
  // where its kind belongs in this database. Clones left unplaced go to
  // `unplaced` (when given), shared cell definitions among them also to
  // `unplacedIds`. eInvalidOwnerObject when an owner's clone lies elsewhere.
  void placeClones(OdDgIdMapping* mapping, std::vector<OdDgElementPtr>* unplaced = nullptr,
                   std::vector<OdDgElementId>* unplacedIds = nullptr);
  // Where a clone whose owner was not cloned goes, by its class and its
  // source owner's class. True when the pair is settled; errors inside are
  // taken as "not placed".
  bool placeClone(OdDgElement* clone, OdDgElement* sourceOwner, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // A clone whose owner was cloned too (or is given) joins that owner.
  // Owners in `skippedOwners` (and their components) take no clones.
  void attachCloneToOwner(OdDgElement* clone, OdDgElement* owner, OdDgIdMapping* mapping, OdDgIdPair& pair,
                          const std::vector<OdDgElementId>* skippedOwners);
  // Placement by kind; each answers whether the clone was placed.
  bool placeInNonModelCollection(OdDgElement* clone);
  bool placeEnvironmentMapTable(OdDgElement* clone);
  bool placeDisplayStyleTable(OdDgElement* clone);
  bool placeCloneInActiveModel(OdDgElement* clone);
  // A cell of a line style definition among the definition table's
  // component cells; false without that table.
  bool placeLineStyleComponentCell(OdDgElement* clone);
  bool placeColorBook(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // A template under the clone of its source's parent (unmapped: at the
  // top), unless the table holds its name: then mode 2 replaces that one
  // and the other modes leave the clone unplaced.
  bool placeElementTemplate(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // A display style into the display style table, its name checked; a
  // taken name follows the name-conflict mode (modes 0 and 1 keep the
  // style there).
  bool placeDisplayStyle(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // A prototype of a name the database has is not placed: the pair names
  // that one. Otherwise it is filed, with a free index when its own is
  // taken.
  bool placePrototypeElement(OdDgElement* clone, OdDgIdPair& pair);
  // A model into the model table; a taken name follows the name-conflict
  // mode, and in modes 0 and 1 both models stay.
  bool placeModel(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // An entry of the source's root dictionary into this database's root
  // dictionary (made when missing); a name it holds is replaced in mode 2
  // and kept in the others.
  bool placeRootDictionaryEntry(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // A level table placed only as the level table of the clone of the
  // reference attachment its source belonged to.
  bool placeReferenceLevelTable(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // The reference attachment whose level table `table` is; null for none.
  OdDgElementId attachmentOfLevelTable(const OdDgElementId& table) const;
  // A view into the view group of the active model (one of the same view
  // index there gives way in mode 2 only); a named view among the named
  // views, by name.
  bool placeViewInViewGroup(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  bool placeNamedView(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair);
  // A named record into a table whose name the table may hold already;
  // the mapping's name conflict mode decides (renaming only when allowed).
  bool placeNamedTableRecord(OdDgElement* clone, OdDgElement* table, OdDgIdMapping* mapping, OdDgIdPair& pair,
                             bool allowRename);
  // A named non-model element (shared cell definition, colour book) among
  // the members of `collection`: a name it holds already is replaced in
  // mode 2, renamed in modes 3 to 5 when allowed, else both stay.
  bool placeNamedControlElement(OdDgElement* clone, const OdDgNonDBROCollection* collection, OdDgIdMapping* mapping,
                                OdDgIdPair& pair, bool allowRename);

  // What an element names by number or handle, reported to a clone's
  // id-collecting filer (through its following id write) so that it is
  // cloned with the element. Nothing is reported without a database or a
  // filer, for entry id 0 of fonts and styles, and for the built-in line
  // codes 0 to 7, by-cell and by-level.
  static bool collectElementByHandle(OdUInt64 handle, OdDgDatabase* database, OdDgFiler* filer);
  static void collectLevelForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer);
  static void collectLevelFilterForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer);
  static void collectFontForClone(OdUInt32 number, OdDgDatabase* database, OdDgFiler* filer);
  static void collectTextStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer);
  static void collectDimStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer);
  static void collectMultilineStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer);
  static void collectLineStyleForClone(OdUInt32 entryId, OdDgDatabase* database, OdDgFiler* filer);
  // The entry id (font number) of the clone of the record with `entryId`
  // in the mapping's source database; unchanged when it was not cloned.
  static OdUInt32 remapLevelEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  static OdUInt32 remapLevelFilterEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  static OdUInt32 remapFontEntryId(OdUInt32 number, const OdDgIdMapping* mapping);
  static OdUInt32 remapTextStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  static OdUInt32 remapDimStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  static OdUInt32 remapMultilineStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  static OdUInt32 remapLineStyleEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  static OdUInt32 remapModelEntryId(OdUInt32 entryId, const OdDgIdMapping* mapping);
  // A palette index through the mapping's colour map (when the source's
  // host services allow it); a true colour by value into this side's
  // extended colour table; by-level and by-cell unchanged.
  static OdUInt32 remapColorIndex(OdUInt32 color, OdDgIdMapping* mapping);
  // Maps each source palette index to the nearest destination colour.
  static void buildCloneColorMap(OdDgIdMapping* mapping);
  static bool containsCloneId(const std::vector<OdDgElementId>& ids, const OdDgElement* element);
  // Working units of the clone's model over those of its source's model.
  static double getCloneScaleFactor(const OdDgElementId& cloneId, const OdDgIdMapping* mapping);
  void deepCloneObjects(const std::vector<OdDgElementId>& ids, const OdDgElementId& ownerId, OdDgIdMapping* mapping);
  // Clones `ids` of this database into `owner`, which may be of another
  // database: the clone of the owner's database (the mapping's destination
  // when it has one) with this database as the source, under that
  // clone's rules (eOwnerNotSet for a null owner, eWrongDatabase for an
  // owner outside the mapping's destination, eInvalidInput for a mode
  // outside 1 to 5).
  void deepCloneObjects(const std::vector<OdDgElementId>& ids, OdDgElement* owner, OdDgIdMapping* mapping,
                        int duplicateRecordMode, bool deferTranslation = false);
  // The clone in this database of one element, made without an owner and
  // paired in `mapping` (the one made before, when there is one). With
  // `written` (a filer the source wrote itself into with writeElement) the
  // copy reads its record back from it.
  OdDgElementId cloneForMapping(OdDgElement* source, OdDgIdMapping* mapping, OdDgFiler* written = nullptr);
  // The handle of the clone of the element with `handle` in this (source)
  // database; unmapped: 0 with zeroWhenUnmapped, else the handle itself.
  OdUInt64 remapElementHandle(OdUInt64 handle, const OdDgIdMapping* mapping, bool zeroWhenUnmapped) const;
  // The name a clone gets in modes 3 to 5 (empty in the others).
  static OdString makeCloneName(const OdString& name, int mode, int number, const OdString& prefix);
  // The source file's name without folders and extension.
  static OdString cloneNamePrefix(const OdDgIdMapping* mapping);

  // Compaction: each bit of `flags` selects a step (OdDgCompressDatabaseFlags).
  // With a result record the steps report what they find and erase
  // nothing; without one they erase it at once. Empty cells (0x1), empty
  // texts and text nodes without texts (0x2), texts of blanks only (0x4; a
  // text record that cannot be read is neither), the level tables of
  // reference attachments (0x100). Levels (0x40), text styles (0x20),
  // dimension styles (0x80), multiline styles (0x200) and element
  // templates (0x400) go when no element, component or style record names
  // them (see the steps below). Other steps give up, taking nothing, when
  // an element may name a candidate in a field not read yet: shared cell
  // definitions (0x8; shared cell instances, dimensions, terrains,
  // multilines, dependency linkages, dimension styles and symbol line
  // styles make it give up), line styles (0x10, below) and
  // item type libraries (0x800; an instance naming no library of the
  // database). Unresolved references (0x1000): attachments whose file
  // cannot be resolved (each loaded when it can be), their level tables and
  // the view masks that point at them.
  void compressDatabase(OdUInt32& flags, OdDgCompressDatabaseResult* result = nullptr);
  // The line style step (0x10): styles of the line style table that no
  // element, component, style record or level names (line codes 1 to 6,
  // 0, 0x7FFFFFFE and 0x7FFFFFFF name none), then the definition records
  // that no remaining style reaches through its definition and the
  // definitions' references. Nothing at all without styles. Styles stay
  // when an element names styles in fields not read yet (dimensions,
  // texts and text nodes, multilines, terrains, text and dimension style
  // records); definitions stay when one is named by type and number only.
  void removeUnusedLineStyles(OdDgCompressDatabaseResult* result);
  // The compaction steps (compaction/DgCompaction.cpp), each reporting into
  // `result` or, without one, erasing at once: empty texts and text nodes
  // (0x2) and texts of blanks only (0x4) in one walk; cells without
  // components (0x1); shared cell definitions nothing uses (0x8); the
  // level tables of reference attachments (0x100); item type libraries no
  // instance names (0x800); attachments whose file cannot be resolved, with
  // their level tables and the view masks naming them (0x1000).
  void removeEmptyTexts(bool emptyTexts, bool spaceOnlyTexts, OdDgCompressDatabaseResult* result);
  void removeEmptyCells(OdDgCompressDatabaseResult* result);
  void removeUnusedSharedCellDefinitions(OdDgCompressDatabaseResult* result);
  // Levels (0x40; the level of entry id 64 always stays), text styles
  // (0x20; a used style keeps its parent), dimension styles (true, 0x80) or
  // multiline styles (false, 0x200; unnamed and keyless styles stay) and
  // element templates (0x400; a used template keeps those nested in it and
  // those it is nested in) that nothing names: reported into `result`, or
  // erased at once without one.
  void removeUnusedLevels(OdDgCompressDatabaseResult* result);
  void removeUnusedTextStyles(OdDgCompressDatabaseResult* result);
  void removeUnusedStyles(bool dimensions, OdDgCompressDatabaseResult* result);
  void removeUnusedElementTemplates(OdDgCompressDatabaseResult* result);
  void removeReferenceLevelTables(OdDgCompressDatabaseResult* result);
  void removeUnusedItemTypeLibraries(OdDgCompressDatabaseResult* result);
  void removeUnresolvedReferences(OdDgCompressDatabaseResult* result);
  void removeUnusedLineStyleDefinitions(const OdDgElementIdSet& removedStyles,
                                        OdDgCompressDatabaseResult* result);

  // Lookup maps beside the tables.
  // The level table the file keeps for a reference attachment, or null.
  OdDgElementPtr getReferenceLevelTable(const OdDgElementId& attachmentId) const;
  // The table entered for the attachment; else `table` (a new level table
  // made resident when it is null, handed back through it) is entered.
  OdDgElementPtr getOrCreateReferenceLevelTable(const OdDgElementId& attachmentId, OdDgElementPtr& table);
  // Reference level tables of the file read last whose attachment was not
  // found by handle nor by names; they are kept with the other non-model
  // elements, where an attachment asking for its table finds them later.
  const std::vector<OdDgElementId>& unplacedReferenceLevelTables() const { return m_unplacedReferenceLevelTables; }
  // The reference layout of an attachment, made on first use: an element
  // with an id that no handle reaches and that is never saved.
  OdDgElementPtr getReferenceLayout(const OdDgElementId& attachmentId);
  // Takes in an element that the drawing of `ownerId` makes for itself:
  // owned by `ownerId`, under an id that no handle reaches, it is never
  // saved and no change of it marks the database. eNullObjectPointer for
  // a null element, eAlreadyInDb for one that has an id already.
  OdDgElementId addDetachedElement(OdDgElement* element, const OdDgElementId& ownerId);
  // An element that is not database-resident, found by a name; a second
  // registration under a name replaces the first. eAlreadyInDb for a
  // resident element.
  void registerNamedObject(const OdString& name, OdDgElement* element);
  // The level table registered under the name; null when the name is not
  // registered, eNotThatKindOfClass when it names something else.
  OdDgElementPtr findNamedLevelTable(const OdString& name) const;
  // The handle paths: element ids by the path keys a partial load builds
  // for the reference attachments and overrides it leaves unloaded ("%lld",
  // then "_%lld" for each further handle of a path, storage/
  // DgDeferredLoading.h). An existing key takes the new id.
  void setHandlePathElement(const OdString& key, const OdDgElementId& id);
  OdDgElementId findHandlePathElement(const OdString& key) const;
  bool hasHandlePaths() const { return !m_handlePaths.empty(); }
  void clearHandlePaths() { m_handlePaths.clear(); }

  // Handle tree.
  OdDgElementId getElementId(OdUInt64 handle) const;
  OdUInt64 getStubCount() const;
  // A new stub for `handle`, holding `object` (an element or a resolver).
  // A handle of 0, or one a stub holds already, is replaced by a fresh one:
  // the next free handle at once, except while the file's records load,
  // when the stub waits outside the handle tree for its number until the
  // file's own handles are known (assignPendingHandles, once every record
  // is in): a number given earlier could be one a later record holds.
  // With `inTree` false the stub waits that way whatever its handle.
  OdDgElementStub* createStub(OdUInt64 handle, OdRxObject* object, bool inTree = true);
  // Room in the handle tree for `count` more stubs, asked for by a reader
  // that knows how many elements come: the tree is not rebuilt again and
  // again as they are added one by one.
  void reserveStubs(std::size_t count);
  // Makes a record that a table element keeps in its own X-attributes
  // resident under `handle` (the next free one above it when taken),
  // owned by the table. Such records are no elements of the file: the
  // handle count does not move and forEachStub passes them over.
  OdDgElementId addTableOwnedRecord(OdDgElement* record, OdUInt64 handle, const OdDgElementId& tableId);
  void assignPendingHandles();
  // The default distant light, image background and white material become
  // resident when they are not (taking handles beyond the file's), the
  // built-in line style records are made (createBuiltInLineStyles), and
  // the model table becomes resident and owns every model (adoptModels).
  // Every read runs it once the file's elements are in, and initialize; a
  // database read twice keeps the objects of the first time.
  void addDefaultElements();
  // The model table becomes resident when it is not, and owns every model.
  void adoptModels();
  // The default distant light, image background and white material made
  // by initialize; null otherwise.
  OdDgElementId getDefaultLightId() const { return idOfDefault(0); }
  OdDgElementId getDefaultImageBackgroundId() const { return idOfDefault(1); }
  OdDgElementId getDefaultWhiteMaterialId() const { return idOfDefault(2); }
  // What every read does once its elements are in: the database-level
  // steps that need the whole file (the EC registry files the instances it
  // held back), before anyone is told the read is over.
  void initElementsAfterLoad(bool threaded, bool partial);
  // The road of V7 design files: the V7 module reads the file (a path, or
  // the stream when one is given) into this emptied database.
  void readV7File(const OdString& fileName, OdStreamBuf* stream);
  // The unit-scale passes for units mode `mode` (a unit kind, 0 to 4):
  // every model switches to the mode (OdDgModel::switchUnitsMode) and the
  // elements of a model whose factor is not 1 are scaled with it. Reads
  // ask for the mode files store (design units), in which models start:
  // nothing is rescaled. The threaded pass scales the elements on the
  // thread pool and answers false, nothing done, when it cannot run there
  // (no pool, no host services, one loading thread); both store the mode
  // as the last scale argument.
  static constexpr OdInt32 kStoredUnitsMode = 0;
  bool scaleElementsMT(OdInt32 mode);
  OdResult scaleElementsSerial(OdInt32 mode);
  // The factor from a model's units mode to `mode` (1 outside 0 to 4).
  static double unitsModeFactor(const OdDgModel& model, OdInt32 mode);
  // Makes the element resident under `handle` (or the next free handle,
  // which also becomes the header's handle seed), owned by `ownerId`. The
  // handle in the element's stored record is made to match. Null id for a
  // null element and for one already resident here; eAlreadyInDb for one
  // resident in another database.
  // A display style record goes into the display style table instead.
  OdDgElementId addElement(OdDgElement* element, OdUInt64 handle, const OdDgElementId& ownerId = OdDgElementId());
  // Makes the element's stored record name the handle its id has (also for
  // an element that took over an identity another object had).
  void stampStoredHandle(OdDgElement& element);
  // addElement without the display style rule: clone placement files a
  // copied record in its table itself, after its fields are read.
  OdDgElementId addElementAsElement(OdDgElement* element, OdUInt64 handle,
                                    const OdDgElementId& ownerId = OdDgElementId());
  // Visits every stub in handle order, except those of the objects a read
  // adds for the database itself (the default light, image background and
  // white material and the model table): no file holds them, and their
  // getters reach them.
  void forEachStub(const std::function<void(OdDgElementStub&)>& visit) const;

  // The controller of a partial load, which keeps the file image for
  // elements still to be restored; null otherwise.
  OdDgn8FileController* fileController() const { return m_controller.get(); }

  // Reactors, in the order they were added (no references held, no
  // duplicate check). While a file loads on worker threads none is told.
  void addReactor(OdDgDatabaseReactor* reactor);
  // The first occurrence; the others keep their order.
  void removeReactor(OdDgDatabaseReactor* reactor);
  void getReactors(std::vector<OdDgDatabaseReactor*>& reactors) const { reactors = m_reactors; }
  // The graphics-system node: layout helpers keep the graphics models they
  // share there (null while none is shared).
  // The graphics-system node of the database as a drawable (the layout
  // helpers' shared models); the database keeps a reference to it.
  OdGsCache* gsNode() const override;
  void setGsNode(OdGsCache* node) override;
  // The reactors as they are now, a few of them copied without the heap;
  // OdError(eOutOfMemory) when a longer list finds no memory for the copy.
  OdDgReactorSnapshot<OdDgDatabaseReactor*> reactorSnapshot() const;
  // Tells every reactor registered when the call starts and still registered
  // at its turn: a reactor may add or remove reactors while it is told.
  template <class F>
  void notifyReactors(F&& tell) const
  {
    if ((m_loading && multiThreadedLoad()) || m_reactors.empty())
      return;
    const OdDgReactorSnapshot<OdDgDatabaseReactor*> snapshot = reactorSnapshot();
    for (OdDgDatabaseReactor* r : snapshot)
      if (std::find(m_reactors.begin(), m_reactors.end(), r) != m_reactors.end())
        tell(r);
  }
  // The append of an element was undone or redone: the reactors hear that
  // it left the database (erased by the undo) or came back.
  enum AppendEvent
  {
    kElementUnappended,
    kElementReappended
  };
  void fireElementEvent(AppendEvent event, const OdDgElement* element) const
  {
    if (event == kElementUnappended)
      notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementUnappended(this, element); });
    else
      notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementReappended(this, element); });
  }
  // Element notices to the database reactors (opened for modify, appended,
  // erased, modified, unappended, reappended): as notifyReactors, but none
  // is told while the reactor-silence byte is not 0. Element reactors are
  // told all the same.
  template <class F>
  void notifyElementReactors(F&& tell) const
  {
    if (m_reactorSilence != 0)
      return;
    notifyReactors(tell);
  }
  OdUInt8 reactorSilence() const { return m_reactorSilence; }
  void setReactorSilence(OdUInt8 silence) { m_reactorSilence = silence; }
  // Stores the scale in the design file header (recorded for undo) and
  // tells the reactors when it moved by more than 1e-10. False, with
  // nobody told, without a header.
  bool setLineStyleScale(double scale);

  // Settings of the design file header that tell the reactors
  // (settingChanged with the kind in brackets). Each records the header
  // for undo first. eNotInDatabase when there is no design file header.
  void setActiveLevelEntryId(OdUInt32 entryId);                    // (2)
  void setActiveColor(OdUInt32 color);                             // (3)
  void setField0D0(OdInt32 value);                                 // (4)
  void setActiveLineStyleEntryId(OdInt32 entryId);                 // (5)
  void setActiveLineWeight(OdInt32 weight);                        // (6)
  // eInvalidInput, before anything changes, for an id that is no view group.
  void setActiveViewGroupId(const OdDgElementId& id);              // (7)
  void setText2D0(const OdString& text);                           // (8)
  void setText6D0(const OdString& text);                           // (8)
  void setTextAD8(const OdString& text);                           // (9)
  void setFieldED8(double a, double b, double c, double d, double e);   // (9)
  void setFieldF08(OdInt32 value, OdInt16 second);                // (10)
  void setTextF0E(const OdString& text);                           // (10)
  // The image background's name in the header (no notification), handed
  // to the database's image background element as well.
  void setImageBackgroundName(const OdString& name);
  // Solar settings of the header (no notification); each refreshes the sun
  // from the header afterwards, its direction computed anew unless fixed
  // (updateSunLight(true): an invalid solar date raises eOutOfRange after
  // the setting is stored).
  void setSolarDirectionFixed(bool fixed);
  void setSolarLatitude(const OdDgDegMinSec& latitude);
  void setSolarLongitude(const OdDgDegMinSec& longitude);
  void setSolarDateTimeWord(OdUInt32 word);
  void setSolarYear(OdInt32 year);
  void setSolarGmtOffset(double hours);
  // View light settings of the header; each refreshes the distant light
  // of every view afterwards (updateViewLights).
  void setViewLightOn(bool on);
  void setViewLightColor(const OdDgHeaderColor& color);
  // The background colour the drawing's views hand their viewports while
  // the switch is on: red, green and blue from 0 to 1 and a factor applied
  // to each. No setting of a stored file carries them, so they are kept
  // with the database and are neither saved nor read: a new database and
  // every read start with the switch off and black at factor 1.
  bool isBackgroundColorOn() const { return m_backgroundColorOn; }
  void setBackgroundColorOn(bool on) { m_backgroundColorOn = on; }
  OdDgHeaderColor getBackgroundColor() const { return m_backgroundColor; }
  void setBackgroundColor(const OdDgHeaderColor& color) { m_backgroundColor = color; }
  // The units code, without a notification. The host is given only codes
  // up to 20: a larger stored code reads as 0.
  void setUnitsCode(OdInt16 code);
  OdUInt16 getUnitsCode() const;
  // Read-only views of the first words of the design file header.
  OdInt32 getField000() const;
  OdInt32 getField004() const;
  OdInt32 getField008() const;
  OdUInt16 getField00C() const;
  OdInt16 getLockFlagWord1() const;
  OdInt32 getLockFlagWord2() const;
  OdInt32 getLockFlagWord3() const;
  // The setting at 0x0234 numbers its values 1 to 4 from another start than
  // the file: the file's 1, 2, 3, 4 are 2, 3, 4, 1 here; anything else is 0
  // both ways.
  OdUInt16 getField234() const;
  void setField234(OdUInt16 value);
  // The other settings of the design file header, passed through
  // (DgDatabaseSettings.def; the setters record the header for undo).
#define DG_DB_SETTING(Name, Type, Arg) Type get##Name() const; void set##Name(Arg value);
#define DG_DB_GETTER(Name, Type) Type get##Name() const;
#define DG_DB_NOTIFYING(Name, Type, Arg, Kind) Type get##Name() const; void set##Name(Arg value);
#include "database/DgDatabaseSettings.def"
#undef DG_DB_SETTING
#undef DG_DB_GETTER
#undef DG_DB_NOTIFYING
  OdString getTextF0EAlt() const;
  void setTextF0EAlt(const OdString& text);
  // Adds a registered-application record of that name; false, nothing
  // added, when the table holds one of the name already.
  bool addRegAppName(const OdString& name);
  // The model's entry id becomes the header data's default model.
  // eNotThatKindOfClass for an id that is no model, eWasErased for a null
  // or erased one.
  bool setDefaultModelId(const OdDgElementId& id);

  // A text the host keeps with the database; nothing reads or stores it.
  void setStoredText(const OdString& text) { m_storedText = text; }
  OdString getStoredText() const { return m_storedText; }

  // What the material assignment file beside the DGN file said (levels'
  // materials, rendering parameters, palettes) and the switch that makes a
  // save by name write it.
  OdDgMaterialAssignments& materialAssignments() { return m_materials; }
  const OdDgMaterialAssignments& materialAssignments() const { return m_materials; }
  bool getWriteMaterialAssignments() const { return m_materials.writeMaterialFile; }
  void setWriteMaterialAssignments(bool on) { m_materials.writeMaterialFile = on; }

  // The live EC class instances by schema and class; off while a file is
  // read, filled with what the read made when it ends.
  OdDgECClassRegistry& ecRegistry() { return m_ecRegistry; }
  // Made by odDgCreateECClassInstance for this database; an instance
  // leaves when it goes.
  void registerECInstance(OdDgECClassInstance* instance);
  void unregisterECInstance(OdDgECClassInstance* instance);
  // The end of a read: the registry is switched on and files what the read
  // made.
  void activateECRegistry();
  // A copy of the instances of a class (empty for none).
  OdDgECClassRegistry::Instances getECClassInstances(const OdDgECClassKey& key) const;
  // Schema, class and property changes reach every registered instance;
  // an instance held by an element's item-type cache changes there, with
  // the element opened for write meanwhile, and is written back with it.
  // Keys without a schema change nothing.
  void renameECClassInstances(const OdDgECClassKey& oldKey, const OdDgECClassKey& newKey);
  // A non-empty version is the schema's new one (under the same name it is
  // the only change the instances take).
  void renameECSchemaInstances(const OdString& oldSchema, const OdString& newSchema, const OdString& newVersion = OdString());
  void renameECProperty(const OdDgECClassKey& key, const OdString& oldName, const OdString& newName);
  // The value of the property converts to the new type
  // (OdDgECPropertyInstance::convertTo).
  void changeECPropertyType(const OdDgECClassKey& key, const OdString& name, OdDgECPropertyInstance::ValueType type);
  // The value of the property in each instance of the class that holds one
  // is handed to `convert` (a schema's property brings its values to its new
  // definition so); the instance is marked changed and written back through
  // its element.
  void convertECPropertyValues(const OdDgECClassKey& key, const OdString& name,
                               const std::function<void(OdDgECPropertyInstance&)>& convert);
  void removeECProperty(const OdDgECClassKey& key, const OdString& name);
  // The elements holding instances of the class (of any class of the
  // schema) lose those instances.
  void removeECClassInstances(const OdDgECClassKey& key);
  void removeECSchemaInstances(const OdString& schema);
  // What a schema-bearing element tells its database of a change to its
  // schema or one of its classes: the registered instances follow (as the
  // calls above do), and every schema element of the database that refers
  // to the schema or class is told through the schema owners' walk. A
  // reference without a schema name changes nothing; a rename whose name
  // (and, for a schema, version) stays walks nothing.
  void renameECSchema(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void renameECClass(const OdDgECClassReference& from, const OdDgECClassReference& to);
  void removeECClass(const OdDgECClassReference& removed);
  void removeECSchema(const OdDgECSchemaReference& erased);
  // While set and a file is read, item-type caches are not built (on by
  // default: a read makes no instances the registry must collect).
  bool defersItemTypeLoading() const { return m_deferItemTypes; }
  void setDeferItemTypeLoading(bool on) { m_deferItemTypes = on; }

  // The material assignment file beside the database's file
  // (database/DgMaterialAssignments.cpp). Reading applies it: each
  // assignment line adds its (colour, material) pair to the level of that
  // name, the rendering parameters go to the material table, palette files
  // are registered; a missing or foreign file changes nothing, and then the
  // host's default palettes are registered.
  void readMaterialAssignmentFile();
  // The assignment block of the level records' assignments ("assign",
  // materials with their "level" colour lines, "end"); true when it names a
  // material.
  bool collectMaterialAssignments(std::vector<std::string>& lines);
  // The rendering parameters block of the material table; false (no lines)
  // without a material table or when it has no parameters.
  bool collectRenderingParameters(std::vector<std::string>& lines);

  // The database's own line style records of line codes 1, 4 and 6 (the
  // strokes of odDgBuiltInLineStyle), made with the default elements
  // (addDefaultElements: every read, and initialize); null before, or where
  // the line style kind is not there.
  OdDgElementPtr getLineStyleRecord1() const { return m_builtInLineStyles[0]; }
  OdDgElementPtr getLineStyleRecord4() const { return m_builtInLineStyles[1]; }
  OdDgElementPtr getLineStyleRecord6() const { return m_builtInLineStyles[2]; }
  // Makes each of the three that does not exist yet (database/DgBuiltInLineStyles.cpp).
  void createBuiltInLineStyles();

  // The keyed locks of multi-threading mode 2 (97 buckets then, none
  // otherwise) and the named locks of reference attachments.
  OdDgMutexPool& mutexPool() { return m_mutexPool; }
  // A named recursive lock around the loading of one reference
  // attachment's file, taken only where threads may load side by side: in
  // multi-threading mode 2 while more than one thread runs. Answers whether
  // it was taken; only a lock taken is given back (unlockAttachment, which
  // does nothing in another mode).
  bool lockAttachment(const OdString& key);
  void unlockAttachment(const OdString& key);

  // Colours beyond the palette, by index.
  OdDgTrueColors& trueColors() { return m_trueColors; }
  // Attachments that show a model of this file, by the model's id.
  OdDgReferenceLinks& referenceLinks() { return m_referenceLinks; }
  // After a read: links every attachment that shows a model of this very
  // file to that model. Attachments still waiting for their record are
  // left out; wrong classes in the walked lists raise eNotThatKindOfClass.
  void collectReferenceLinks();
  // Tells the graphics model of every attachment linked to the model that
  // the attachment changed, with its owner as parent. Attachments without
  // a graphics-system node, or whose node has no model, are passed over;
  // an id that opens to no element raises eNotThatKindOfClass.
  void notifyReferenceLinks(const OdDgElementId& modelId);
  // The default distant light becomes the sun of the header's solar
  // settings: name "Sun", on and shadow switches, colour, intensity and
  // shadow resolution, shining against the stored sun direction. With
  // `recompute` the direction is computed anew from the solar date, time
  // and place and stored in the header, unless the header fixes it; an
  // invalid date then raises eOutOfRange with the rest already set.
  // Nothing happens without a default distant light.
  void updateSunLight(bool recompute);
  // The distant light of every live view of every live view group takes
  // the header's view light: on by the view light switch, its colour, and
  // 0.8 times its intensity. Views without a light get none; a view group
  // or view of another class raises eNotThatKindOfClass.
  void updateViewLights();

  // The kind of file the header data names (2 unless set); kinds 3 and 4
  // give a database without a colour table the drawing palette.
  OdInt32 getFileKind() const { return m_fileKind; }
  void setFileKind(OdInt32 kind) { m_fileKind = kind; }
  // A 32-bit value of the header data a host may keep there (0 in a new
  // database); nothing in the library reads it.
  OdInt32 getHeaderValue() const { return m_headerValue; }
  void setHeaderValue(OdInt32 value) { m_headerValue = value; }

  // Plot settings the host may change; nothing in the library does.
  struct PlotSettings
  {
    OdString paperName = OdString("ISO_A4_(210.00_x_297.00_MM)");
    bool lineweights = true;
    bool paperSpaceLinetypeScale = false;
    bool showPlotStyles = false;
    double paperWidth = 210.0, paperHeight = 297.0;
    OdInt32 rotation = 0;
    double marginTop = 20.0, marginBottom = 20.0, marginLeft = 7.5, marginRight = 7.5;
    bool useStandardScale = true;
    bool flag5 = false;
    double standardScale = 1.0;
    double customNumerator = 1.0, customDenominator = 1.0;
    double windowLowerLeftX = 0.0, windowLowerLeftY = 0.0, windowUpperRightX = 100.0, windowUpperRightY = 100.0;
    double originX = 0.0, originY = 0.0;
    OdInt32 paperUnits = 1;                                        // millimetres
    OdInt32 type = 0;
  };
  const PlotSettings& plotSettings() const { return m_plot; }
  PlotSettings& plotSettings() { return m_plot; }
  OdString getPlotPaperName() const { return m_plot.paperName; }
  void setPlotPaperName(const OdString& name) { m_plot.paperName = name; }
  void getPlotPaperSize(double& width, double& height) const
  {
    width = m_plot.paperWidth;
    height = m_plot.paperHeight;
  }
  void setPlotPaperSize(double width, double height)
  {
    m_plot.paperWidth = width;
    m_plot.paperHeight = height;
  }
  void getPlotMargins(double& top, double& bottom, double& left, double& right) const
  {
    top = m_plot.marginTop;
    bottom = m_plot.marginBottom;
    left = m_plot.marginLeft;
    right = m_plot.marginRight;
  }
  void setPlotMargins(double top, double bottom, double left, double right)
  {
    m_plot.marginTop = top;
    m_plot.marginBottom = bottom;
    m_plot.marginLeft = left;
    m_plot.marginRight = right;
  }
  OdInt32 getPlotPaperUnits() const { return m_plot.paperUnits; }
  void setPlotPaperUnits(OdInt32 units) { m_plot.paperUnits = units; }
  bool getPlotLineweights() const { return m_plot.lineweights; }
  void setPlotLineweights(bool on) { m_plot.lineweights = on; }
  bool getPlotPaperSpaceLinetypeScale() const { return m_plot.paperSpaceLinetypeScale; }
  void setPlotPaperSpaceLinetypeScale(bool on) { m_plot.paperSpaceLinetypeScale = on; }
  bool getPlotShowPlotStyles() const { return m_plot.showPlotStyles; }
  void setPlotShowPlotStyles(bool on) { m_plot.showPlotStyles = on; }
  OdInt32 getPlotRotation() const { return m_plot.rotation; }
  void setPlotRotation(OdInt32 rotation) { m_plot.rotation = rotation; }
  bool getPlotUseStandardScale() const { return m_plot.useStandardScale; }
  void setPlotUseStandardScale(bool on) { m_plot.useStandardScale = on; }
  bool getPlotFlag5() const { return m_plot.flag5; }
  void setPlotFlag5(bool on) { m_plot.flag5 = on; }
  // The fifth page switch is the plot-centred switch.
  bool getPlotCentered() const { return m_plot.flag5; }
  void setPlotCentered(bool on) { m_plot.flag5 = on; }
  double getPlotStandardScale() const { return m_plot.standardScale; }
  void setPlotStandardScale(double scale) { m_plot.standardScale = scale; }
  void getPlotCustomScale(double& numerator, double& denominator) const
  {
    numerator = m_plot.customNumerator;
    denominator = m_plot.customDenominator;
  }
  void setPlotCustomScale(double numerator, double denominator)
  {
    m_plot.customNumerator = numerator;
    m_plot.customDenominator = denominator;
  }
  void getPlotWindow(double& lowerLeftX, double& lowerLeftY, double& upperRightX, double& upperRightY) const
  {
    lowerLeftX = m_plot.windowLowerLeftX;
    lowerLeftY = m_plot.windowLowerLeftY;
    upperRightX = m_plot.windowUpperRightX;
    upperRightY = m_plot.windowUpperRightY;
  }
  void setPlotWindow(double lowerLeftX, double lowerLeftY, double upperRightX, double upperRightY)
  {
    m_plot.windowLowerLeftX = lowerLeftX;
    m_plot.windowLowerLeftY = lowerLeftY;
    m_plot.windowUpperRightX = upperRightX;
    m_plot.windowUpperRightY = upperRightY;
  }
  void getPlotOrigin(double& x, double& y) const
  {
    x = m_plot.originX;
    y = m_plot.originY;
  }
  void setPlotOrigin(double x, double y)
  {
    m_plot.originX = x;
    m_plot.originY = y;
  }
  OdInt32 getPlotType() const { return m_plot.type; }
  void setPlotType(OdInt32 type) { m_plot.type = type; }

  // The database a referenced file's database is referenced from (not
  // owned). A link is refused (false) when one is already set, unless
  // forced, and when it would close a cycle of parents; a null parent is
  // accepted without being stored unless forced.
  bool setParentDatabase(OdDgDatabase* parent, bool force);
  OdDgDatabase* getParentDatabase() const { return m_parent; }

  // Stubs by handle: the null id for 0; a handle not in the tree gives
  // the null id, or with `create` a new stub with nothing bound to it.
  OdDgElementId getStub(OdUInt64 handle, bool create);

  // Line styles that come from resource files: made resident (filed with
  // the other non-model elements) and found by resource number in one of
  // two maps; a number registered again takes the newer element.
  void registerResourceLineStyle(OdDgElement* element, OdUInt32 number, bool firstMap);
  OdDgElementId findResourceLineStyle(OdUInt32 number, bool firstMap) const;

  // Deferred updates: while collecting, records that depend on others
  // register here instead of updating at once; endTransaction collects
  // while it closes its elements and then runs the pass, which stops
  // collecting, updates every registered element once (in handle order)
  // and forgets them.
  bool isCollectingDeferredUpdates() const { return m_collectingDeferred; }
  void setCollectingDeferredUpdates(bool collect) { m_collectingDeferred = collect; }
  // Where `id` would go in the registered set: the first entry not before
  // it (the entry itself when it is registered already). The caller
  // completes the insert with addDeferredUpdate(slot, id).
  OdDgElementIdSet::const_iterator findDeferredUpdateSlot(const OdDgElementId& id) const
  {
    return m_deferredUpdates.lower_bound(id);
  }
  bool isDeferredUpdateSlotOf(OdDgElementIdSet::const_iterator slot, const OdDgElementId& id) const
  {
    return slot != m_deferredUpdates.end() && *slot == id;
  }
  // False when the element was registered already (a null id registers
  // nothing).
  bool addDeferredUpdate(OdDgElementIdSet::const_iterator slot, const OdDgElementId& id);
  bool addDeferredUpdate(const OdDgElementId& id) { return addDeferredUpdate(findDeferredUpdateSlot(id), id); }
  std::size_t numDeferredUpdates() const { return m_deferredUpdates.size(); }
  void runDeferredUpdates();

  // Before anything is written: every element of every model (graphic,
  // then control; elements still unloaded are left alone) and every tag
  // definition set writes its live data back (OdDgSavePreparation), with
  // undo recording suspended. Saves run it.
  void prepareForSave();

  // While set, changes record no undo data; bulk passes set it for their
  // duration and put the old value back.
  bool isUndoRecordingSuspended() const { return m_undoSuspended; }
  void setUndoRecordingSuspended(bool suspended) { m_undoSuspended = suspended; }
  // True only while the destructor lets go of the elements.
  bool isDestroying() const { return m_destroying; }
  // Drawing data shared along a chain of referenced files (a reference
  // held; setting the object already held changes nothing).
  OdRxObjectPtr getAuxData() const { return m_auxData; }
  // The database's own units formatter, bound to it; lives as long as the
  // database.
  OdDgUnitsFormatter* getUnitsFormatter() const;
  void setAuxData(OdRxObject* data);
  // The plot style table the database names; loaded by the host.
  OdString getPlotStyleTableName() const { return m_plotStyleTableName; }
  void setPlotStyleTableName(const OdString& name) { m_plotStyleTableName = name; }
  // The argument of the last post-load unit scale pass (0 before one ran).
  OdInt32 getLastScaleArgument() const { return m_lastScaleArgument; }
  void setLastScaleArgument(OdInt32 argument) { m_lastScaleArgument = argument; }
  // Set at rest; nested loads (shared cell definitions, cells, referenced
  // files) clear it while they work.
  bool isNestedLoadAllowed() const { return m_nestedLoad; }
  void setNestedLoadAllowed(bool allowed) { m_nestedLoad = allowed; }
  // Set while an element explodes, so that texts draw as pieces.
  bool isExploding() const { return m_exploding; }
  void setExploding(bool exploding) { m_exploding = exploding; }

  // A substitute element per reference attachment: kept outside the handle
  // tree (never saved) and replaced by a second call; null removes it.
  void setSubstituteElement(const OdDgElementId& attachmentId, OdDgElement* element);
  OdDgElementPtr getSubstituteElement(const OdDgElementId& attachmentId) const;

  // In multi-threading mode 2 an element opened for read stays loaded:
  // the database keeps one reference to it (stub flag 0x400) until the
  // mode changes. A stub held already, or any other mode, changes nothing.
  void holdStub(OdDgElementStub* stub);
  // Gives up the reference holdStub took (a write open of the element).
  void releaseHeldStub(OdDgElementStub* stub);
  std::size_t numHeldStubs() const;

  // The model a view group shows (that of its first view with an index),
  // or null when it shows none of this database's models.
  OdDgElementId getViewGroupModelId(const OdDgElementId& viewGroupId) const;
  // The first view group, in file order, that shows the active model; null
  // when there is no active model or no group shows it.
  OdDgElementId findViewGroupOfActiveModel() const;
  OdDgElementId findActiveModelViewGroupId() const { return findViewGroupOfActiveModel(); }
  OdDgElementId getActiveModelViewGroupId() const { return findViewGroupOfActiveModel(); }

  // Used by the loader.
  void setFileController(OdDgn8FileController* controller);
  void warning(const OdString& message) const;
  // Warnings a drawing gives once however often their cause recurs in it.
  enum OnceWarning : OdUInt32
  {
    kGradientTooLargeWarning = 1u << 0,
    // Keyed by the font number.
    kFontNotAvailableWarning = 1u << 1,
  };
  // True the first time `which` is asked of this database for `key` (again
  // after clearContents, for the next drawing read into it); false every
  // later time. For a warning another host than the database's gives.
  bool isFirstWarning(OnceWarning which, OdUInt32 key = 0) const;
  // Gives `message` as warning the first time `which` is asked of this
  // database; false, and nothing said, every later time.
  bool warnOnce(OnceWarning which, const OdString& message) const;
  void clearContents();
  // Recursive: finishing an element restored on demand may open other
  // records still waiting, on the thread that holds the lock already.
  std::recursive_mutex& onDemandMutex() const { return m_onDemandMutex; }

private:
  // The loader's calls, through the sink only.
  bool takeFileStream(FileStream which, const OdDgByteArray& bytes) override;
  OdDgModel* newModel(OdUInt32 number) override;
  OdDgModel* newModel(const OdDgModelIndexEntry& entry) override;
  // A resident model of the class, listed last.
  OdDgModel* newLoadedModel(OdRxClass* cls);
  void topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id) override;
  void componentRecord(const OdDgElementId& owner, const OdDgElementId& component) override;
  void recordRestored(OdDgElement& element, const OdDgElementId& owner,
                      const std::vector<OdDgElementId>& components) override;
  void recordLost(const OdDgElementId& id) override;
  void recordFinished(OdDgElementStub& stub) override;
  void loadDone(bool partial) override;
  // The loading state of a read, taken back on every way out.
  struct LoadScope;

  int nonModelCollectionOf(const OdDgElementId& id) const;
  OdDgHostAppServices* m_services = nullptr;
  OdString m_fileName;
  int m_mtMode = 0;
  OdUInt32 m_fileVersion = 8;
  OdUInt32 m_fileMinorVersion = 0;
  bool m_threadedLoad = false;
  std::vector<OdSmartPtr<OdDgDatabase>> m_referencedDatabases;
  OdRxObjectPtr m_referencedFileRegistry;
  bool reaches(const OdDgDatabase* target) const;
  bool m_loading = false;
  bool m_partialLoading = false;
  OdDgByteArray m_header, m_settings1, m_settings2, m_modelIndex, m_stamp;
  OdUInt32 m_savedByVersion = 0;
  bool m_backgroundColorOn = false;
  OdDgHeaderColor m_backgroundColor = kDefaultBackgroundColor;
  static constexpr OdDgHeaderColor kDefaultBackgroundColor{0.0, 0.0, 0.0, 1.0};
  OdDgSummaryInformation m_summaryInfo;
  OdDgDocumentSummaryInformation m_docSummaryInfo;
  std::vector<OdDgModelPtr> m_models;
  OdRxObjectPtr m_gsNode;
  // Two at creation: the creator's reference and the own stub's.
  std::atomic<long> m_refs{1};
  std::atomic<bool> m_released{false};
  // The once-only warnings given already, each with its key.
  mutable std::mutex m_warnedOnceLock;
  mutable std::set<std::pair<OdUInt32, OdUInt32>> m_warnedOnce;
  std::unique_ptr<OdDgElementStub> m_ownStub;
  std::vector<OdDgElementId> m_nonModel;
  std::unique_ptr<LoadLevelLookup> m_loadLevels;
  std::vector<OdDgElementId> m_collections[kDgNonModelCollectionCount];

  mutable std::shared_mutex m_stubMutex;
  mutable std::recursive_mutex m_onDemandMutex;
  std::deque<std::unique_ptr<OdDgElementStub>> m_stubs;
  std::unordered_map<OdUInt64, OdDgElementStub*> m_byHandle;
  OdUInt64 m_nextHandle = 1;
  std::vector<OdDgElementStub*> m_pending;

  OdSmartPtr<OdDgn8FileController> m_controller;
  OdDgDatabase* m_parent = nullptr;
  std::vector<OdDgDatabaseReactor*> m_reactors;
  OdUInt8 m_reactorSilence = 0;

  // Tables and collections; made on first use (their classes live in the
  // running DGN module).
  OdDgElementPtr builtinTable(OdDgBuiltinTable which);
  OdDgNonDBROCollectionPtr collectionObject(int which, OdRxClass* cls);
  OdDgElementPtr createdTable(OdDgElementId& id, OdRxClass* cls, int mode, bool fromRecord);
  OdDgElementPtr createdExtendedTable(OdDgElementId& id, OdRxClass* cls, int mode, OdUInt32 extendedType);
  void bindFileTables();
  // Enters the reference level tables of a read in their map: under the
  // attachment their handle names, else the one their names name; the
  // others join the non-model collection and the unplaced list.
  void fileModelLevelTables();
  // The design file header, made and listed first when there is none.
  OdDgElementPtr ensureDesignFileHeader();
  void setHandleSeed(OdUInt64 seed);
  OdDgElementPtr m_tables[kDgBuiltinTableCount];
  OdDgNonDBROCollectionPtr m_collectionObjects[kDgNonModelCollectionCount + 2];
  // The print styles of the drawing, made by their kind on first use and
  // kept while the database lives.
  std::shared_ptr<OdDgPSTContainer> m_plotStyles;
  std::mutex m_plotStylesMutex;
  OdDgElementId m_displayStyleTableId, m_environmentMapTableId, m_colorTableId, m_dictionaryId;
  OdDgElementPtr m_defaultElements[3];
  // Line codes 1, 4 and 6, in this order; kept here, in no table or list
  // that is saved.
  OdDgElementPtr m_builtInLineStyles[3];
  // Marks what the last read added for the database itself
  // (OdDgStubFlags::kDatabaseOwn).
  void noteOwnStubs();
  OdDgElementId idOfDefault(int i) const
  {
    return m_defaultElements[i].isNull() ? OdDgElementId() : m_defaultElements[i]->elementId();
  }
  OdDgElementId m_rootDictionaryId;
  OdDgElementIdMap<DictionaryInfo> m_dictionaries;
  // Turns the records `entries` into dictionaries owned by `parent`, and
  // the entries of each record's table below them in turn: depth first, on
  // a stack of its own rather than by recursion into each table.
  void convertDictionaryRecords(const OdDgElementId& parent, const std::vector<OdDgElementId>& entries,
                                OdDgElementIdSet& visited);
  // For the file alone, the tree takes the form files keep: the root
  // dictionary hands its identity to a dictionary table, every dictionary
  // to a dictionary table record of its parent's table, and a dictionary
  // with entries links (dependency linkage, application 9994) the table
  // that holds them: the one it was read with, else a new one. Nothing is
  // recorded for undo; the restore hands every identity back and drops
  // the new tables, so that a save leaves the tree as it was.
  struct DictionarySaveForm
  {
    struct Handed
    {
      OdDgElementPtr dictionary, stored;
      OdDgElementId owner;
      bool modified = false;
    };
    std::vector<Handed> handed;
    // Tables that took entries, with the entry lists they had before.
    std::vector<std::pair<OdDgElementPtr, std::vector<OdDgElementId>>> filled;
    std::vector<OdDgElementId> made;
  };
  void convertDictionariesForSave(DictionarySaveForm& form);
  void restoreDictionariesAfterSave(DictionarySaveForm& form);
  bool m_initialized = false;
  OdString m_storedText;
  OdInt32 m_fileKind = 2;
  OdInt32 m_headerValue = 0;
  OdDgMaterialAssignments m_materials;
  OdDgECClassRegistry m_ecRegistry;
  bool m_deferItemTypes = true;
  OdDgTrueColors m_trueColors;
  OdDgMutexPool m_mutexPool;
  OdDgReferenceLinks m_referenceLinks;
  PlotSettings m_plot;
  // Opens the design file header, recorded for undo; eNotInDatabase
  // without one.
  OdDgHeaderSettings headerForWrite();
  // The view group that shows a model made active: the active group when
  // it shows the model, else the first group of that model alone, else the
  // first mixed group with an open view of it; null when none does.
  OdDgElementId selectViewGroupForModel(const OdDgElementId& modelId) const;
  void notifySettingChanged(int kind);
  // Before a save: an active model that is no model of the file gives way
  // to the first model. The save takes the change back afterwards.
  void ensureActiveModel();
  // Before a save, after ensureActiveModel: the active view group shows the
  // active model, or the active model has a group of its own somewhere;
  // otherwise the view group table makes one for it, its views fitted to
  // the model, and that group becomes active. Taken back like the above.
  void ensureActiveViewGroup();
  // What a save adds to the database for the file alone (the view group
  // of ensureActiveViewGroup) is dropped again once the save is over and
  // its transaction taken back: the stubs made since `mark` that the
  // abort left erased go, and the next handle and the handle seed are
  // those of before, so that the database is as it was before the save.
  struct SaveMark
  {
    std::size_t stubs = 0;
    OdUInt64 nextHandle = 1;
    OdUInt64 seed = 0;
  };
  SaveMark saveMark() const;
  void dropSaveAdditions(const SaveMark& mark);
  std::vector<std::unique_ptr<OdDgElementStub>> m_droppedStubs;
public:
  // The active view group when it shows the model, else the first group of
  // the view group table that shows it; null when none does.
  OdDgElementId viewGroupOfModelInTable(const OdDgElementId& modelId) const;
private:
  // Runs a save with the adjustments above, undone when it is over. The
  // thumbnail (with `withThumbnail`) is drawn once the active model and
  // view group are in step, so that it shows what the file will open on;
  // it is no element, so the undoing keeps it. `started` runs after that,
  // just before anything is written; when the save fails after it,
  // `failed` runs before the adjustments are taken back.
  template <class Started, class Failed, class Save>
  void savePrepared(bool withThumbnail, Started&& started, Failed&& failed, Save&& save);

  template <class F>
  void tellTransactionReactors(F&& tell);
  // Puts one image back.
  void putBack(OdDgElementStub* stub, const OdDgElementImage& image);
  void recordAdded(OdDgElementStub* stub);
  // An element added outside transactions: its append record in the undo
  // filer (addElement).
  void recordAppend(OdDgElementStub* stub);
  // Enters the stub in the open transaction and writes `image` into the
  // undo filer, once per transaction depth.
  void recordImage(OdDgElementStub* stub, const OdDgElementImage& image);
  // The elements of an ended or aborted transaction record again from
  // `depth` on.
  static void lowerUndoDepths(const OdDgUndoStep& step, OdInt32 depth);
  OdDgElementId cloneElement(OdDgElement* source, const OdDgElementId& ownerId, OdDgIdMapping* mapping,
                             bool ownerTranslated, OdDgFiler* written = nullptr);
  // The existing record `keep` takes the clone's contents under its own
  // identity; the clone gives way.
  void fileElementTemplate(OdDgElement* clone);
  void fileClonedModel(OdDgModel* model);
  void replaceByClone(const OdDgElementId& keep, OdDgElement* clone);
  // The model part of replaceByClone: header and elements of the clone.
  void replaceModelContent(OdDgModel& kept, OdDgModel& clone);
  // replaceByClone, and the pair names the record kept; always true.
  bool replaceForPair(const OdDgElementId& keep, OdDgElement* clone, OdDgIdPair& pair);
  // A wblock clone whose operation is open: its destination transaction
  // runs until the translation pass ends or aborts it.
  void finishWblockClone(OdDgIdMapping* mapping, bool deferTranslation);
  std::vector<OdDgUndoStep> m_transactions;
  // At the end of the outermost transaction (or its abort): each element
  // it changed is closed, in the order first changed, those changed while
  // closing included; `keepWriteAccess` gives write access back to those
  // that had it.
  void closeTransactionElements(bool keepWriteAccess);
  // The outermost transaction's depth record goes again when the history
  // was empty before it and the transaction left nothing of its own.
  void forgetEmptyOutermostRecord(const OdDgUndoStep& step, bool aborted);
  // Sets or clears the active mark of the level with `entryId`, when the
  // level table holds one.
  void markActiveLevel(OdUInt32 entryId, bool active);
  // A mark written and counted inside the transaction a redo runs in.
  void countUndoMark();
  std::vector<OdDgTransactionReactor*> m_txReactors;
  // A stub outside the handle tree, owned by the database.
  OdDgElementStub* createDetachedStub(OdDgElement* element);
  OdDgElementIdMap<OdDgElementPtr> m_referenceLevelTables;
  std::vector<OdDgElementId> m_unplacedReferenceLevelTables;
  OdRxObjectPtr m_materialTableData;
  OdDgElementIdMap<OdDgElementId> m_referenceLayouts;
  std::map<OdString, OdDgElementStub*> m_namedObjects;
  std::map<OdString, OdDgElementId> m_handlePaths;
  std::deque<std::unique_ptr<OdDgElementStub>> m_detachedStubs;
  bool m_collectingDeferred = false;
  OdDgElementIdSet m_deferredUpdates;
  std::map<OdUInt32, OdDgElementId> m_resourceLineStyles[2];
  bool m_undoSuspended = false;
  bool m_destroying = false;
  bool m_nestedLoad = true;
  bool m_exploding = false;
  OdRxObjectPtr m_auxData;
  // Not counted: references to it never outlive the database.
  mutable OdStaticRxObject<OdDgUnitsFormatterImpl> m_unitsFormatter;
  OdString m_plotStyleTableName;
  OdInt32 m_lastScaleArgument = 0;
  OdDgElementIdMap<OdDgElementStub*> m_substitutes;
  mutable std::mutex m_heldMutex;
  // The stub and the reference the database keeps to its element.
  std::vector<std::pair<OdDgElementStub*, OdRxObjectPtr>> m_heldStubs;
  void releaseHeldStubs();
  void numberTextNode(OdDgElement* element);
  friend OdDgElementStub* odDgAssignElementHandle(OdDgDatabase*, OdDgElement*, OdUInt64&);
  friend OdDgElementStub* odDgCreateStub(OdDgDatabase*, OdRxObject*, OdUInt64&);
  OdDgElementStub* assignElementHandle(OdDgElement& element, OdUInt64& handle);
  std::atomic<int> m_undoDisabled{0};
  OdUInt32 m_undoRecordSerial = 0;
  // A new database starts with partial undo data allowed (0x02); the write
  // gate sets and clears it from then on.
  OdUInt32 m_undoFlags = kUndoPartialAllowed;
  static constexpr OdUInt32 kObjectWriteEnabled = 0x0010;
  OdUInt32 m_objectFlags = kObjectWriteEnabled;
  OdSmartPtr<OdDgUndoFiler> m_undoFiler;
  bool m_undoFilerNeeded = false;
};
typedef OdSmartPtr<OdDgDatabase> OdDgDatabasePtr;

// The database at the top of a chain of referenced files: itself for a
// master file, null for null.
OdDgDatabase* odDgGetMasterDatabase(OdDgDatabase* database);

// The stub factory of a database: a new stub in its handle tree holding
// `object` (an element, or the resolver of a record still to be read),
// flagged as waiting for its restore (0x20000000) and made (0x40000000).
// A handle of 0, or one a stub holds already, is replaced by the next free
// one, and `handle` says the one used (0 while the stub waits for the
// file's own handles, OdDgDatabase::createStub). eNoDatabase without a
// database; null when no stub can be had (no handle left).
OdDgElementStub* odDgCreateStub(OdDgDatabase* database, OdRxObject* object, OdUInt64& handle);
// Makes `element` resident in the handle tree of `database` under `handle`
// (the next free one for 0 or a taken one; `handle` says the one used),
// owned by the element's owner id. Outside a load the header's handle seed
// follows, the stored record names the handle, a text node without a
// number gets the next one, and the members a complex element was given
// outside any database become resident children right after it, in their
// order. eNoDatabase without a database, eNullObjectPointer without an
// element, eAlreadyInDb for an element that is resident already.
OdDgElementStub* odDgAssignElementHandle(OdDgDatabase* database, OdDgElement* element, OdUInt64& handle);

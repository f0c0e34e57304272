#include "importer/DgnImporter.h"

#include <malloc.h>

#include <mutex>

#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbObject.h"
#include "OdDbDictionary.h"
#include "OdDbDxfGroups.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "colors/DgnColorIndexMap.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgnDimAssociations.h"
#include "dimstyles/OdDgnImportDimStyle.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnProperties.h"
#include "importer/DgnServicesPreparation.h"
#include "views/DgnViews.h"
#include "module/DgElementKinds.h"

namespace TD_DGN_IMPORT
{
namespace
{
// One top-level run per process: the element importers are attached to
// the DGN classes for the whole process, and the run's context is the
// process's. A nested run happens on the thread that holds the lock.
std::recursive_mutex& runLock()
{
  static std::recursive_mutex s_lock;
  return s_lock;
}

const OdChar* const kRecomputeDimBlockModule = L"RecomputeDimBlock";

// The run's start and end actions, undone when the run leaves early
// (an error of a step, a file that was not read), so that the next run
// finds no context, no attached importer and the recompute switch back.
class RunCleanup
{
public:
  RunCleanup(DgnImporter& importer, OdDbHostAppServicesObject* services)
    : m_importer(importer), m_services(services)
  {
  }
  ~RunCleanup()
  {
    if (m_armed)
      finish();
  }
  void finish()
  {
    m_armed = false;
    clearPendingDimAssociations();
    clearSharedCellBlocks();
    popImportContext();
    m_importer.finishRun(m_services);
  }
  void contextPushed() { m_armed = true; }

private:
  DgnImporter& m_importer;
  OdDbHostAppServicesObject* m_services;
  bool m_armed = false;
};

// A transaction on the drawing that is aborted unless it was ended.
class DrawingTransaction
{
public:
  explicit DrawingTransaction(OdDbDatabase* db) : m_db(db) { m_db->startTransaction(); }
  ~DrawingTransaction()
  {
    if (!m_open)
      return;
    try
    {
      m_db->abortTransaction();
    }
    catch (const OdError&)
    {
    }
  }
  void end()
  {
    m_open = false;
    m_db->endTransaction();
  }

private:
  OdDbDatabase* m_db;
  bool m_open = true;
};

bool isSheetModel(const OdDgModel* model)
{
  return model && model->isKindOf(OdDgSheetModel::desc());
}

OdDgModelPtr openModel(const OdDgElementId& id)
{
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    throw OdError(eNullObjectId);
  OdDgModelPtr model = OdDgModel::cast(element.get());
  if (model.isNull())
    throw OdError_NotThatKindOfClass(element->isA(), OdDgModel::desc());
  return model;
}

// The ids of the model table, deleted models left out.
std::vector<OdDgElementId> modelIds(OdDgDatabase* dgnDb)
{
  std::vector<OdDgElementId> ids;
  OdDgModelTablePtr table = dgnDb->getModelTable();
  if (table.isNull())
    return ids;
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    ids.push_back(it->item());
  return ids;
}

// The DGN host services of a run that was given none: the library's
// defaults, held by the run until its end.
OdSmartPtr<OdDgHostAppServices> newDgnServices()
{
  return OdRxObjectImpl<OdDgHostAppServices>::createObject();
}
} // namespace

DgnImporter::DgnImporter()
  : m_properties(DgnProperties::create())
{
}

DgnImporter::~DgnImporter() = default;

OdSmartPtr<DgnImporter> DgnImporter::createObject()
{
  return OdSmartPtr<DgnImporter>(new DgnImporter);
}

void DgnImporter::addRef()
{
  ++m_refs;
}

void DgnImporter::release()
{
  if (--m_refs == 0)
    delete this;
}

long DgnImporter::numRefs() const
{
  return m_refs.load();
}

OdRxDictionaryPtr DgnImporter::properties()
{
  return OdRxDictionaryPtr(m_properties.get());
}

OdRxDictionaryPtr DgnImporter::properties() const
{
  return OdRxDictionaryPtr(m_properties.get());
}

// ---- element map

OdDbObjectId DgnImporter::getImportedObjectId(const OdDgElementId& element) const
{
  auto it = m_elements.find(element);
  if (it == m_elements.end() || !it->second.wholeElement)
    return OdDbObjectId();
  if (it->second.objectIds.empty())
    throw OdError_InvalidIndex();
  return it->second.objectIds.last();
}

bool DgnImporter::getImportedPath(const OdDgElementId& element, OdDgnImportPathData& record) const
{
  auto it = m_elements.find(element);
  if (it == m_elements.end())
    return false;
  record = it->second;
  return true;
}

void DgnImporter::setImportedPath(const OdDgElementId& element, const OdDgnImportPathData& record)
{
  m_elements[element] = record;
}

void DgnImporter::pushElementMap()
{
  m_savedMaps.push_back(m_elements);
  m_elements.clear();
}

OdDbObjectId DgnImporter::findOutermostElementObject(const OdDgElementId& element) const
{
  const DgnElementMap& outermost = m_savedMaps.empty() ? m_elements : m_savedMaps.first();
  const auto found = outermost.find(element);
  if (found == outermost.end() || found->second.objectIds.empty())
    return OdDbObjectId();
  return found->second.objectIds.first();
}

void DgnImporter::popElementMap()
{
  if (m_savedMaps.empty())
    return;
  m_elements = m_savedMaps.last();
  m_savedMaps.removeLast();
}

// ---- resources

bool DgnImporter::erasesUnusedResources() const
{
  return m_properties->eraseUnusedResources;
}

void DgnImporter::addResource(const OdDbObjectId& id)
{
  if (!id.isNull() && erasesUnusedResources())
    m_resources.emplace(id, false);
}

void DgnImporter::markResourceUsed(const OdDbObjectId& id)
{
  if (id.isNull() || !erasesUnusedResources())
    return;
  auto it = m_resources.find(id);
  if (it != m_resources.end())
    it->second = true;
}

OdDbObjectIdArray DgnImporter::unusedResources() const
{
  OdDbObjectIdArray unused;
  for (const auto& entry : m_resources)
    if (!entry.second)
      unused.push_back(entry.first);
  return unused;
}

unsigned DgnImporter::eraseUnusedResources()
{
  if (!erasesUnusedResources())
    return 0;
  unsigned erased = 0;
  for (const OdDbObjectId& id : unusedResources())
  {
    // A resource the drawing still relies on (a standard record, one an
    // entity or record points at) or one gone already stays as it is; the
    // others still go.
    try
    {
      // A drawing object the run found in place (a style a DGN style was
      // matched to) belongs to the drawing, used or not.
      if (id.isErased() || m_presentBeforeRun.count(id))
        continue;
      OdDbDatabase* db = id.database();
      if (db && db->isPermanentObject(id))
        continue;
      OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
      if (object.isNull())
        continue;
      object->erase();
      ++erased;
    }
    catch (const OdError&)
    {
    }
  }
  m_resources.clear();
  m_presentBeforeRun.clear();
  return erased;
}

void DgnImporter::notePresentResources(OdDbDatabase* db)
{
  m_presentBeforeRun.clear();
  for (const OdDbObjectId& tableId : {db->getTextStyleTableId(), db->getLinetypeTableId(), db->getLayerTableId(),
                                      db->getBlockTableId(), db->getDimStyleTableId()})
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject().get());
    if (!table.isNull())
      for (const OdDbObjectId& id : table->recordIds())
        m_presentBeforeRun.insert(id);
  }
  for (const OdDbObjectId& dictionaryId : {db->getMLStyleDictionaryId(false), db->getLayoutDictionaryId()})
  {
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject().get());
    if (!dictionary.isNull())
      for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        m_presentBeforeRun.insert(it->objectId());
  }
}

// ---- element errors

void DgnImporter::countElementError(const OdString& className, const OdString& description)
{
  if (++m_elementErrors[className] == 1)
    m_firstErrorTexts[className] = description;
}

void DgnImporter::warnElementErrors(OdDbHostAppServicesObject* services)
{
  if (services)
    for (const auto& entry : m_elementErrors)
    {
      OdString text;
      text.format(L"%u element(s) of class %ls could not be imported: %ls", entry.second,
                  entry.first.c_str(), m_firstErrorTexts[entry.first].c_str());
      services->warning(OdError(eExtendedError, text));
    }
  m_elementErrors.clear();
  m_firstErrorTexts.clear();
}

// ---- start and end of a run

void DgnImporter::prepareRun(OdDbHostAppServicesObject* services)
{
  if (isNestedDrawingImport())
    return;
  m_unloadedRecompute = false;
  if (!m_properties->recomputeDimensionsAfterImport && services)
  {
    m_savedRecompute = services->getRecomputeDimBlocksRequired();
    // The module goes only while nothing but the linker's one load holds
    // it: another user keeps it, and the run keeps its hands off.
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    if (linker->numLoads(kRecomputeDimBlockModule) == 1)
      m_unloadedRecompute = linker->unloadModule(kRecomputeDimBlockModule);
    services->setRecomputeDimBlocksRequired(false);
  }
  registerElementImportPEs(m_properties->explodeTextNodes);
}

void DgnImporter::finishRun(OdDbHostAppServicesObject* services)
{
  if (isNestedDrawingImport())
    return;
  unregisterElementImportPEs();
  if (!m_properties->recomputeDimensionsAfterImport && services && m_savedRecompute)
  {
    services->setRecomputeDimBlocksRequired(true);
    // Only what the run unloaded comes back: a module that was never
    // loaded stays so.
    if (m_unloadedRecompute)
      odrxDynamicLinker()->loadModule(kRecomputeDimBlockModule, false);
    m_unloadedRecompute = false;
  }
  clearFontNames();
  clearSymbolHatches();
}

bool DgnImporter::setTextNodeImportPE()
{
  if (!m_properties->explodeTextNodes)
    return false;
  attachTextNodeImportPEs(false);
  return true;
}

void DgnImporter::setTextNodeExplodePE()
{
  attachTextNodeImportPEs(true);
}

void DgnImporter::checkSheetModels(OdDgDatabase* database)
{
  if (isNestedDrawingImport())
    return;
  if (!m_properties->importPaperSpaceModels)
  {
    setNoSheetModelsImported(true);
    return;
  }
  bool sheet = false;
  for (const OdDgElementId& id : modelIds(database))
    if (isSheetModel(openModel(id).get()))
    {
      sheet = true;
      break;
    }
  setNoSheetModelsImported(!sheet);
}

void DgnImporter::transferDimAssociations(OdDgDatabase* database)
{
  transferDimensionAssociations(*this, database);
  clearPendingDimAssociations();
}

// ---- the run

OdUInt8 DgnImporter::import()
{
  std::lock_guard<std::recursive_mutex> lock(runLock());
  DgnProperties& p = *m_properties;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::cast(p.services.get());
  if (services.isNull() || !services->services())
    return kDgnImportFailure;

  // What the importer records of the run means nothing after it, however
  // it ends.
  struct RunRecord
  {
    DgnImporter& importer;
    ~RunRecord()
    {
      importer.m_dgnDatabase = nullptr;
      importer.m_services = nullptr;
    }
  } record{*this};
  prepareRun(services.get());
  RunCleanup cleanup(*this, services.get());
  pushImportContext(this, false);
  cleanup.contextPushed();

  setConvertColorIndicesToTrueColors(p.convertDgnColorIndicesToTrueColors);
  setConvertEmptyDataFieldsToSpaces(p.convertEmptyDataFieldsToSpaces);
  setCropXRefExtraClipByExtents(p.cropXRefExtraClipByExtents);
  m_elements.clear();

  OdDbDatabasePtr db = OdDbDatabase::cast(p.database.get());
  const bool createdDb = db.isNull();
  if (createdDb)
    db = services->services()->createDatabase(false, OdDb::kEnglish);

  OdSmartPtr<OdDgHostAppServices> dgnServices;
  if (OdDgHostAppServices* given = dynamic_cast<OdDgHostAppServices*>(p.dgnServices.get()))
    dgnServices = given;
  else
    dgnServices = newDgnServices();

  OdDgDatabasePtr dgnDb;
  if (OdDgDatabase* given = dynamic_cast<OdDgDatabase*>(p.dgnDatabase.get()))
    dgnDb = given;
  const bool dgnDbGiven = !dgnDb.isNull();

  if (!isNestedDrawingImport() && !dgnDbGiven)
    prepareDgnServicesForRead(*dgnServices, std::vector<OdString>(p.symbolResources.begin(), p.symbolResources.end()),
                              p.dgnFastFont, p.showNewXRefLevels);
  setShowNewXRefLevels(p.showNewXRefLevels);
  dgnServices->setOptionFlags(p.enableDgnFileMTLoading ? OdDgHostAppServices::kMtLoading : 0);

  try
  {
    if (!dgnDbGiven)
    {
      // A read that raises its error (missing, not a DGN file, damaged
      // beyond reading) fails the run like any other step, and the error's
      // description reaches the services; only a read that quietly gives
      // no database is "not read".
      dgnDb = dgnServices->readFile(p.dgnPath);
      if (dgnDb.isNull())
        return kDgnImportFileNotRead;
      // The read's worker threads made the elements in heaps of their own;
      // what the read freed there (its records, the elements' first
      // records) cannot serve the import's allocations on this thread, so
      // it goes back to the system before the import grows the drawing.
      malloc_trim(0);
    }
    m_dgnDatabase = dgnDb.get();
    m_services = services.get();
    prepareLineStyleSymbols(dgnDb.get());

    // Drawing objects made from now on take handles past the DGN file's,
    // so that table records can keep the handles of their DGN records. The
    // file's next free handle is reserved, not its stored seed: the seed is
    // the handle given last (a record that holds it must keep it), and a
    // file may carry a seed that lags behind the handles it holds.
    db->getOdDbObjectId(OdDbHandle(dgnDb->getNextHandle()), true);
    if (createdDb)
      db->initialize(OdDb::kEnglish);

    notePresentResources(db.get());
    setColorIndexMapFromDatabase(dgnDb.get());
    setImportInvisibleElements(!p.dontImportInvisibleElements);
    setImportDgTextsAsDbMTexts(p.importDgTextsAsDbMTexts);

    OdDgModelPtr model;
    bool modelSpaceFilled = false;
    OdDgElementId activeModelId;
    if (p.importActiveModelToModelSpace && !dgnDb->getActiveModelId().isNull())
    {
      model = openModel(dgnDb->getActiveModelId());
      modelSpaceFilled = true;
      activeModelId = dgnDb->getActiveModelId();
    }
    else
    {
      for (const OdDgElementId& id : modelIds(dgnDb.get()))
      {
        model = openModel(id);
        if (!isSheetModel(model.get()))
        {
          modelSpaceFilled = true;
          break;
        }
      }
    }

    importRegApps(*this, dgnDb.get(), db.get());
    importTextStyles(*this, dgnDb.get(), db.get());
    importMaterials(*this, dgnDb.get(), db.get());
    importLineStyles(dgnDb.get(), db.get());
    {
      OdSmartPtr<OdDgLevelTable> levels = dgnDb->getLevelTable(kDgOpenForRead);
      importLevels(*this, levels.get(), db.get(), false, OdString());
    }
    importDisplayStyles(*this, dgnDb.get(), db.get());
    // With only sheet models the last one met still names the views and
    // the units the drawing takes.
    importActiveView(*this, dgnDb.get(), db.get(), model.get());
    importNamedViews(*this, dgnDb.get(), db.get());
    importMultilineStyles(*this, dgnDb.get(), db.get(), model.get());
    importSharedCellDefinitions(*this, dgnDb.get(), db.get(), false);
    // Between the passes: the terminator blocks of the first are there
    // for the styles' arrows, and the cells of the second may hold
    // dimensions that look for their style.
    importDimensionStyles(*this, dgnDb.get(), db.get());
    importSharedCellDefinitions(*this, dgnDb.get(), db.get(), true);
    importHeader(*this, dgnDb.get(), db.get());
    db->setLWDISPLAY(true);
    {
      OdDbDxfGroups frame;
      frame.append(280, 0);
      db->setHeaderVariable("$XCLIPFRAME", frame);
    }
    checkSheetModels(dgnDb.get());

    // The models go in as one change of the drawing: a failure on the way
    // takes back what they appended, and a drawing the caller gave keeps
    // its state before them.
    DrawingTransaction transaction(db.get());
    if (modelSpaceFilled)
      importModelToModelSpace(*this, model.get(), db.get());
    if (!modelSpaceFilled || p.importPaperSpaceModels)
    {
      bool defaultLayouts = true;
      for (const OdDgElementId& id : modelIds(dgnDb.get()))
      {
        if (!activeModelId.isNull() && id == activeModelId)
          continue;
        OdDgModelPtr other = openModel(id);
        if (isSheetModel(other.get()) && p.importPaperSpaceModels)
        {
          importSheetModelToLayout(*this, other.get(), db.get());
          if (createdDb && defaultLayouts)
            defaultLayouts = !dropDefaultLayouts(services.get(), db.get());
        }
        else if (!modelSpaceFilled)
        {
          importModelToModelSpace(*this, other.get(), db.get());
          modelSpaceFilled = true;
        }
      }
    }
    transaction.end();
    fitActiveViewToModelSpace(db.get());

    if (!p.breakDimensionAssociation)
      transferDimAssociations(dgnDb.get());
    else
      clearPendingDimAssociations();
  }
  catch (const OdError& error)
  {
    cleanup.finish();
    services->warning(error);
    warnElementErrors(services.get());
    return kDgnImportFailure;
  }

  cleanup.finish();
  warnElementErrors(services.get());
  eraseUnusedResources();
  p.database = db.get();
  return kDgnImportSuccess;
}

bool DgnImporter::dropDefaultLayouts(OdDbHostAppServicesObject* services, OdDbDatabase* db)
{
  OdDbLayoutManager* layouts = services->services()->layoutManager();
  if (!layouts || layouts->countLayouts(db) <= 2)
    return false;
  // A drawing made without the two default layouts has nothing to drop.
  for (const wchar_t* name : {L"Layout1", L"Layout2"})
    if (!layouts->findLayoutNamed(db, name).isNull())
      layouts->deleteLayout(db, name);
  return true;
}
} // namespace TD_DGN_IMPORT

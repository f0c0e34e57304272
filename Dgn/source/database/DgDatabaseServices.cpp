// Smaller services of the database: stub lookup, resource line styles,
// deferred updates, save preparation, held stubs, substitute elements and
// the units formatter.
#include <algorithm>
#include <cctype>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "record/DgRecordView.h"
#include "elements/DgEditorServices.h"
#include "storage/Dgn8FileController.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdMutex.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"

OdDgElementId OdDgDatabase::getStub(OdUInt64 handle, bool create)
{
  if (handle == 0)
    return OdDgElementId();
  OdDgElementId id = getElementId(handle);
  if (!id.isNull() || !create)
    return id;
  // Nothing bound and no flags: whoever asked for it fills it.
  return OdDgElementId(createStub(handle, nullptr, true));
}

void OdDgDatabase::registerResourceLineStyle(OdDgElement* element, OdUInt32 number, bool firstMap)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgElementId id = element->elementId();
  if (id.database() != this || id.getHandle() == 0)
  {
    // Resident, but in no list that is saved: it came from a resource file
    // and goes back there, not into the DGN file.
    id = addElement(element, 0);
    if (id.isNull())
      throw OdError(eAlreadyInDb);
  }
  m_resourceLineStyles[firstMap ? 0 : 1][number] = id;
}

OdDgElementId OdDgDatabase::findResourceLineStyle(OdUInt32 number, bool firstMap) const
{
  const auto& map = m_resourceLineStyles[firstMap ? 0 : 1];
  const auto it = map.find(number);
  return it == map.end() ? OdDgElementId() : it->second;
}

bool OdDgDatabase::addDeferredUpdate(OdDgElementIdSet::const_iterator slot, const OdDgElementId& id)
{
  if (id.isNull() || isDeferredUpdateSlotOf(slot, id))
    return false;
  m_deferredUpdates.insert(slot, id);
  return true;
}

void OdDgDatabase::runDeferredUpdates()
{
  m_collectingDeferred = false;
  // An update may register further elements (a region that depends on a
  // region): those run in a further round, each element at most once per
  // round, so a cycle of registrations ends when the set stays empty.
  OdDgElementIdSet done;
  while (!m_deferredUpdates.empty())
  {
    OdDgElementIdSet round;
    round.swap(m_deferredUpdates);
    for (const OdDgElementId& id : round)
    {
      if (!done.insert(id).second)
        continue;
      OdDgElementPtr element = id.openObject();
      if (element.isNull())
        continue;
      if (auto* client = dynamic_cast<OdDgDeferredUpdateClient*>(element.get()))
        client->deferredUpdate();
    }
  }
}

namespace
{
// Restores a switch on every way out.
struct SwitchScope
{
  bool& value;
  bool saved;
  SwitchScope(bool& v, bool set)
    : value(v)
    , saved(v)
  {
    value = set;
  }
  ~SwitchScope() { value = saved; }
};

// Any element may hold its geometry cache actions; edits of them are only
// in memory until the cache X-attribute is written again. An element whose
// actions were never asked for, or not changed, keeps its stored bytes.
void saveHeldCacheActions(OdDgElement& element)
{
  // Nothing is read here: actions never asked for are not held.
  element.saveGeometryCacheActions();
}

void prepareElement(OdDgElement& element)
{
  if (auto* prep = dynamic_cast<OdDgSavePreparation*>(&element))
    prep->prepareForSave();
  saveHeldCacheActions(element);
}

void prepareOne(const OdDgElementId& id)
{
  // Elements still behind their resolver hold nothing live: their stored
  // bytes are what gets written.
  if (id.isNull() || id.isErased() || !id.isLoaded())
    return;
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return;
  prepareElement(*element);
  // Components of a complex element write theirs too.
  std::vector<OdDgElementId> work = element->childIds();
  std::set<OdDgElementStub*> seen;
  while (!work.empty())
  {
    const OdDgElementId child = work.back();
    work.pop_back();
    if (child.isNull() || child.isErased() || !child.isLoaded() || !seen.insert(child.stub()).second)
      continue;
    OdDgElementPtr c = child.openObject();
    if (c.isNull())
      continue;
    prepareElement(*c);
    const std::vector<OdDgElementId> grand = c->childIds();
    work.insert(work.end(), grand.rbegin(), grand.rend());
  }
}
} // namespace

void OdDgDatabase::prepareForSave()
{
  SwitchScope suspend(m_undoSuspended, true);
  // The models read or made with the database, then those added through
  // the model table since: they are written too.
  std::vector<OdDgModelPtr> models = m_models;
  if (const OdDgNonDBROCollection* table = m_collectionObjects[kDgNonModelCollectionCount].get())
    for (const OdDgElementId& id : table->members())
      if (!id.isNull() && !id.isErased() && id.stub())
        if (OdDgModel* m = dynamic_cast<OdDgModel*>(id.stub()->object.get()))
          if (std::none_of(models.begin(), models.end(), [m](const OdDgModelPtr& k) { return k.get() == m; }))
            models.push_back(OdDgModelPtr(m));
  for (const OdDgModelPtr& model : models)
  {
    if (model.isNull() || model->isErased())
      continue;
    // Copies: a preparation may add elements to the model.
    const std::vector<OdDgElementId> graphic = model->graphicElementIds();
    for (const OdDgElementId& id : graphic)
      prepareOne(id);
    const std::vector<OdDgElementId> control = model->controlElementIds();
    for (const OdDgElementId& id : control)
      prepareOne(id);
  }
  // Print styles build their documents again where a setting changed.
  const std::vector<OdDgElementId> printStyles = m_collections[kDgPrintStyles];
  for (const OdDgElementId& id : printStyles)
    prepareOne(id);
  const std::vector<OdDgElementId> tagSets = m_collections[kDgTagDefinitionSets];
  for (const OdDgElementId& id : tagSets)
    prepareOne(id);
  const std::vector<OdDgElementId> templates = m_collections[kDgElementTemplates];
  for (const OdDgElementId& id : templates)
    prepareOne(id);
  // Table prototypes write their changed schemas into their X-attributes.
  const std::vector<OdDgElementId> prototypes = m_collections[kDgPrototypeElements];
  for (const OdDgElementId& id : prototypes)
    prepareOne(id);
  // Environment map tables keep their entries outside their X-attributes
  // until then, view groups list the views that are on in their
  // view-order linkage, and DgnStore headers (type 39, subtype 28) given a
  // new block split it into their components; other non-model elements
  // are written as they are.
  const std::vector<OdDgElementId> nonModel = m_nonModel;
  for (const OdDgElementId& id : nonModel)
  {
    if (id.isNull() || id.isErased() || !id.isLoaded())
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.get() && (odDgIsDatabaseKind(*element, kDgEnvironmentMapTableClass) ||
                          odDgIsDatabaseKind(*element, kDgViewGroupClass) ||
                          (element->getElementType() == OdDgElement::kTypeDgnStoreHeader &&
                           element->getElementSubType() == 28)))
      prepareElement(*element);
    // Materials keep their definitions beside their X-attributes.
    else if (dynamic_cast<const OdDgMaterialTable*>(element.get()))
      prepareOne(id);
  }
}

void OdDgDatabase::setAuxData(OdRxObject* data)
{
  if (m_auxData.get() == data)
    return;
  m_auxData = data;
}

void OdDgDatabase::setSubstituteElement(const OdDgElementId& attachmentId, OdDgElement* element)
{
  if (attachmentId.isNull())
    throw OdError(eNullObjectId);
  const auto it = m_substitutes.find(attachmentId);
  if (it != m_substitutes.end())
  {
    // The old stub stays (its element may still name it) but lets go.
    it->second->object = nullptr;
    it->second->setFlag(OdDgStubFlags::kNoElement);
    m_substitutes.erase(it);
  }
  if (!element)
    return;
  if (element->elementId().database() && element->elementId().getHandle() != 0)
    throw OdError(eAlreadyInDb);
  OdDgElementStub* stub = createDetachedStub(element);
  element->setElementId(OdDgElementId(stub));
  m_substitutes[attachmentId] = stub;
}

OdDgElementPtr OdDgDatabase::getSubstituteElement(const OdDgElementId& attachmentId) const
{
  const auto it = m_substitutes.find(attachmentId);
  if (it == m_substitutes.end())
    return OdDgElementPtr();
  return OdDgElement::cast(it->second->object.get());
}

void OdDgDatabase::holdStub(OdDgElementStub* stub)
{
  if (!stub || stub->database != this || m_mtMode != 2)
    return;
  std::lock_guard<std::mutex> lock(m_heldMutex);
  // The flag is tested under the lock: two readers opening one element
  // hold it once.
  if (stub->hasFlag(OdDgStubFlags::kHeld) || stub->object.isNull())
    return;
  m_heldStubs.emplace_back(stub, stub->object);
  stub->setFlag(OdDgStubFlags::kHeld);
}

void OdDgDatabase::releaseHeldStub(OdDgElementStub* stub)
{
  OdRxObjectPtr released;
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (!stub || !stub->hasFlag(OdDgStubFlags::kHeld))
      return;
    const auto it = std::find_if(m_heldStubs.begin(), m_heldStubs.end(),
                                 [stub](const std::pair<OdDgElementStub*, OdRxObjectPtr>& e) { return e.first == stub; });
    if (it != m_heldStubs.end())
    {
      released = it->second;
      m_heldStubs.erase(it);
    }
    stub->clearFlag(OdDgStubFlags::kHeld);
  }
  // The reference goes outside the lock: the stub keeps the element anyway.
}

std::size_t OdDgDatabase::numHeldStubs() const
{
  std::lock_guard<std::mutex> lock(m_heldMutex);
  return m_heldStubs.size();
}

void OdDgDatabase::releaseHeldStubs()
{
  std::vector<std::pair<OdDgElementStub*, OdRxObjectPtr>> held;
  {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    held.swap(m_heldStubs);
  }
  // The references go with `held`.
  for (auto& entry : held)
    entry.first->clearFlag(OdDgStubFlags::kHeld | OdDgStubFlags::kHeldCompanion);
}

bool OdDgDatabase::lockAttachment(const OdString& key)
{
  if (m_mtMode != 2 || odRunningThreadCount() <= 1)
    return false;
  m_mutexPool.lockAttachment(key);
  return true;
}

void OdDgDatabase::unlockAttachment(const OdString& key)
{
  // The thread count may have dropped since the lock was taken: a lock
  // held is given back all the same.
  if (m_mtMode == 2)
    m_mutexPool.unlockAttachment(key);
}

OdDgDatabase* odDgGetMasterDatabase(OdDgDatabase* database)
{
  // Parent links are refused when they would close a cycle; the bound
  // still ends a chain that was forced into one.
  std::size_t steps = 0;
  while (database && database->getParentDatabase() && ++steps < 100000)
    database = database->getParentDatabase();
  return database;
}

void OdDgDatabase::collectReferenceLinks()
{
  if (auto collect = odDgDatabaseHooks().collectReferenceLinks)
    collect(*this);
}

OdDgUnitsFormatter* OdDgDatabase::getUnitsFormatter() const
{
  return &m_unitsFormatter;
}

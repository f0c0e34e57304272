// Smaller services of the database: stub lookup, resource line styles,
// deferred updates, save preparation, held stubs, substitute elements and
// the units formatter.
#include <algorithm>
#include <cctype>

#include "database/DgDatabase.h"
#include "record/DgRecordView.h"
#include "elements/DgEditorServices.h"
#include "references/DgReferenceRecord.h"

#include "models/DgViewGroupRecord.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "storage/Dgn8FileController.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"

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

bool OdDgDatabase::addDeferredUpdate(const OdDgElementId& id)
{
  if (id.isNull())
    return false;
  return m_deferredUpdates.insert(id).second;
}

void OdDgDatabase::runDeferredUpdates()
{
  m_collectingDeferred = false;
  // An update may register further elements (a region that depends on a
  // region): those run in a further round, each element at most once per
  // round, so a cycle of registrations ends when the set stays empty.
  std::set<OdDgElementId> done;
  while (!m_deferredUpdates.empty())
  {
    std::set<OdDgElementId> round;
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
  for (const OdDgModelPtr& model : m_models)
  {
    if (model.isNull() || model->elementId().isErased())
      continue;
    // Copies: a preparation may add elements to the model.
    const std::vector<OdDgElementId> graphic = model->graphicElementIds();
    for (const OdDgElementId& id : graphic)
      prepareOne(id);
    const std::vector<OdDgElementId> control = model->controlElementIds();
    for (const OdDgElementId& id : control)
      prepareOne(id);
  }
  const std::vector<OdDgElementId> tagSets = m_collections[kDgTagDefinitionSets];
  for (const OdDgElementId& id : tagSets)
    prepareOne(id);
  const std::vector<OdDgElementId> templates = m_collections[kDgElementTemplates];
  for (const OdDgElementId& id : templates)
    prepareOne(id);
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
    it->second->setFlag(OdDgStubFlags::kErased);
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

OdDgDatabase* odDgGetMasterDatabase(OdDgDatabase* database)
{
  // Parent links are refused when they would close a cycle; the bound
  // still ends a chain that was forced into one.
  std::size_t steps = 0;
  while (database && database->getParentDatabase() && ++steps < 100000)
    database = database->getParentDatabase();
  return database;
}

namespace
{
constexpr OdUInt8 kViewType = 98;
} // namespace

OdDgElementId OdDgDatabase::getViewGroupModelId(const OdDgElementId& viewGroupId) const
{
  OdDgElementPtr group = viewGroupId.isNull() ? OdDgElementPtr() : viewGroupId.openObject();
  if (group.isNull() || !group->isKindOf(OdDgViewGroup::desc()))
    return OdDgElementId();
  std::vector<std::pair<OdUInt16, OdInt32>> views;
  for (const OdDgElementId& id : group->childIds())
  {
    if (id.isErased())
      continue;
    // A view a partial read left unloaded is read from its stored record:
    // asking for the group's model (a save does) loads nothing.
    OdDgByteArray stored;
    if (const OdDgElementMTResolverPtr r = odDgWaitingResolver(id.stub()))
      if (const OdDgElementChunk* chunk = r->chunk.get())
      {
        const OdUInt32 size = chunk->recordSizeAt(r->recordOffset);
        const OdUInt8* record = chunk->data() + r->recordOffset;
        if (size >= OdDgRecord::kHeaderSize && OdDgRecordView(record, size).type() == kViewType)
          stored.assign(record, record + size);
      }
    OdDgElementPtr view;
    if (stored.empty())
    {
      view = id.openObject();
      if (view.isNull() || !view->isKindOf(OdDgView::desc()))
        continue;
    }
    CDGView fields;
    try
    {
      fields.readRecord(stored.empty() ? view->recordBytes() : stored);
    }
    catch (const OdError&)
    {
      continue;                                    // a cut-short view shows nothing
    }
    views.emplace_back(fields.getIndex(), fields.getModelIndex());
  }
  const OdInt32 number = CDGViewGroup::modelIndexOf(views);
  if (number < 0)
    return OdDgElementId();
  OdDgModel* model = findModel(static_cast<OdUInt32>(number));
  return model ? model->elementId() : OdDgElementId();
}

OdDgElementId OdDgDatabase::findViewGroupOfActiveModel() const
{
  const OdDgElementId active = getActiveModelId();
  if (active.isNull())
    return OdDgElementId();
  for (const OdDgElementId& group : odDgViewGroupIds(const_cast<OdDgDatabase*>(this)))
    if (getViewGroupModelId(group) == active)
      return group;
  return OdDgElementId();
}

void OdDgDatabase::collectReferenceLinks()
{
  OdDgModelTablePtr table = getModelTable();
  for (const OdDgElementId& modelId : table->members())
  {
    if (modelId.isNull() || modelId.isErased())
      continue;
    OdDgElementPtr element = modelId.openObject();
    if (element.isNull())
      continue;
    OdDgModel* model = dynamic_cast<OdDgModel*>(element.get());
    if (!model)
      throw OdError(eNotThatKindOfClass, OdString(L"A model table member is a ") + element->isA()->name());
    // A copy: opening an attachment must not change the list walked.
    const std::vector<OdDgElementId> controls = model->controlElementIds();
    for (const OdDgElementId& id : controls)
    {
      if (id.isNull() || id.isErased() || !id.isLoaded())
        continue;
      OdRxObjectPtr object = id.openObject();
      if (object.isNull())
        continue;
      OdDgElement* control = dynamic_cast<OdDgElement*>(object.get());
      if (!control)
        throw OdError(eNotThatKindOfClass, OdString(L"A control element is a ") + object->isA()->name());
      if (!control->isKindOf(OdDgReferenceAttachmentHeader::desc()))
        continue;
      // Decided from the names, as resolving the attachment would: no file
      // is searched or read while the read finishes.
      const OdDgReferenceAttachment attachment(*control);
      if (!odDgReferenceNamesHostFile(attachment.getFileName(), getFilename()))
        continue;
      const OdString shown = attachment.getModelName();
      for (const OdDgElementId& otherId : table->members())
      {
        if (otherId.isNull() || otherId.isErased())
          continue;
        OdDgElementPtr other = otherId.openObject();
        const OdDgModel* candidate = dynamic_cast<const OdDgModel*>(other.get());
        if (candidate && candidate->getName() == shown)
        {
          m_referenceLinks.addReferenceLink(otherId, id);
          break;
        }
      }
    }
  }
}

void OdDgDatabase::notifyReferenceLinks(const OdDgElementId& modelId)
{
  if (modelId.isNull())
    return;
  for (const OdDgElementId& id : m_referenceLinks.linksOf(modelId))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdRxObjectPtr object = id.openObject();
    OdDgElement* attachment = dynamic_cast<OdDgElement*>(object.get());
    if (!attachment)
      throw OdError(eNotThatKindOfClass);
    if (!attachment->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      continue;
    OdGsCache* node = attachment->gsNode();
    OdGsModel* gsModel = node ? node->model() : nullptr;
    if (!gsModel)
      continue;
    const OdDgElementId parentId = attachment->ownerId();
    if (parentId.isNull())
      continue;
    OdDgElementPtr parent = parentId.isErased() ? OdDgElementPtr() : parentId.openObject();
    gsModel->onModified(attachment, parent.get());
  }
}

OdRxObjectPtr OdDgDatabase::getUnitsFormatter() const
{
  if (m_unitsFormatter.isNull())
  {
    OdSmartPtr<OdDgUnitsFormatterImpl> formatter = OdDgUnitsFormatterImpl::createObject();
    formatter->setDatabase(const_cast<OdDgDatabase*>(this));
    m_unitsFormatter = formatter;
  }
  return m_unitsFormatter;
}

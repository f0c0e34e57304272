/*
 * Reads the EC schema document of a DGN element into a model of document parts and item types on
 * first use, lets callers edit that model, and writes the document again before a save. Getters go
 * through model(), which reuses or rebuilds what m_slot holds; most setters go through
 * changeModel(), which checks for write and marks the model first. Item types join and leave
 * through attach() and detach(), which keep their owner and schema reference in step with the
 * container. A setter that changes the schema's identity takes the old reference first and calls
 * renamed() afterwards. Undo images, state blocks and copies come back through takeModel().
 */
#include "itemtypes/DgXMLCustomSchemaContainer.h"

#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeLibraryModel.h"
#include "xml/DgECNames.h"

namespace
{
const OdChar* const kCustomAttributes = L"ECCustomAttributes";

// The root's items the model reads itself; the others are extra items.
bool modelled(const OdDgProcessedXmlItem& item)
{
  // Complex and simple items are judged against separate names, so a complex item called "version"
  // or a simple one called "ECClass" counts as extra.
  if (item.isComplex())
    return item.getName() == OdString(L"ECSchemaReference") || item.getName() == OdString(L"ECClass") ||
           item.getName() == OdString(kCustomAttributes);
  for (const OdChar* name : {L"schemaName", L"nameSpacePrefix", L"version", L"displayLabel", L"description",
                             L"xmlns", L"xmlns:ec"})
    if (item.getName() == OdString(name))
      return true;
  return false;
}
} // namespace

// Adds to the shared item type model what this container needs of the document root: its extra
// items, its custom attributes, and the form used for undo images and copies.
struct OdDgXMLCustomSchemaContainer::Model : OdDgSchemaModel<OdDgCustomItemTypePtr>
{
  // The root's position of the index-th extra item, -1 past them.
  int extraAt(unsigned index) const
  {
    // The index is counted down only at items that are not modelled, because && stops before
    // index-- otherwise. With a root of schemaName, A, ECClass, B and index 1, A lowers it to 0,
    // ECClass leaves it alone and B is returned as position 3.
    for (unsigned i = 0; i < parts.root.size(); ++i)
      if (!modelled(parts.root.at(i)) && index-- == 0)
        return static_cast<int>(i);
    return -1;
  }
  OdDgProcessedXmlItemList* customAttributes(bool make)
  {
    // The list handed back is the one inside the root, not a copy, so edits through it change the
    // document parts directly.
    for (unsigned i = 0; i < parts.root.size(); ++i)
      if (parts.root.at(i).isComplex() && parts.root.at(i).getName() == OdString(kCustomAttributes))
        return &parts.root.at(i).childList();
    if (!make)
      return nullptr;
    // Inserted first and looked up again afterwards, so that the caller gets the list held by the
    // root and not the temporary built here.
    parts.root.insertAt(
      OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(OdString(kCustomAttributes))), -1);
    return customAttributes(false);
  }

  // The in-memory form: the seven texts of the schema, the model's own
  // change mark (the item types carry theirs), the parts and the item
  // types.
  void writeForm(OdDgFiler& f) const
  {
    // The order of these texts, the mark, the parts and the item types is the format itself:
    // readForm() reads them back by position, so a change here needs the same change there.
    for (const OdString* text : {&parts.schemaName, &parts.displayLabel, &parts.description, &parts.version,
                                 &parts.namespacePrefix, &parts.xmlNamespace, &parts.ecNamespace})
      OdDgItemTypeXml::writeString(&f, *text);
    f.writeInt16(modified ? 1 : 0);
    odDgWriteSchemaPartsForm(f, parts);
    odDgWriteItemTypesForm(f, itemTypes);
  }
  // Fills a new model; OdError for a form that does not read.
  void readForm(OdDgFiler& f)
  {
    for (OdString* text : {&parts.schemaName, &parts.displayLabel, &parts.description, &parts.version,
                           &parts.namespacePrefix, &parts.xmlNamespace, &parts.ecNamespace})
      *text = OdDgItemTypeXml::readString(&f);
    modified = f.readInt16() != 0;
    odDgReadSchemaPartsForm(f, parts);
    odDgReadItemTypesForm(f, itemTypes);
    fromBlock = true;
  }
  OdDgECSchemaSnapshot snapshot() const
  {
    return odDgSnapshotOfItemTypes(OdDgECSchemaReference(parts.schemaName, parts.version, parts.namespacePrefix),
                                   itemTypes);
  }
};

// The element is the first base and so is already constructed when the other bases are given a
// reference to it; m_slot is constructed after all of them.
OdDgXMLCustomSchemaContainer::OdDgXMLCustomSchemaContainer()
  : OdDgSchemaBearing(*this, OdDgSchemaElementKind::kXMLCustomSchemaContainer),
    OdDgItemTypeHolder(static_cast<OdDgElement&>(*this))
{
  initNewRecord(39, 236, false);
  initSchemaRecord(kOdDgSchemaRecordWord2);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgXMLCustomSchemaContainer::~OdDgXMLCustomSchemaContainer()
{
  // Item types are held by smart pointer and can outlive the container, so their owner pointer is
  // cleared here or it would dangle. One that has another owner by now is left alone.
  m_slot.eachItemType([this](const OdDgCustomItemTypePtr& t) {
    if (t->getOwner() == this)
      detach(*t);
  });
}

OdDgXMLCustomSchemaContainer::Model& OdDgXMLCustomSchemaContainer::model() const
{
  // The mutex is recursive because the getters hold it while they call this method, which locks it
  // again.
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // A held model answers only for the document generation it was read from; after the generation
  // moves on, the document is read afresh.
  const OdUInt64 generation = documentGeneration();
  if (Model* m = m_slot.current(generation))
    return *m;
  auto fresh = std::make_unique<Model>();
  fresh->generation = generation;
  // Qualified on purpose: this class's own getXmlText() may answer from the model, which is what
  // is being built here.
  const OdString text = OdDgSchemaBearing::getXmlText();
  // An empty or unreadable document is no error; it gives a model without item types.
  if (text.isEmpty() || !fresh->parts.read(text))
  {
    // A container refers to the first two of a library's standard schemas.
    fresh->parts.references = odDgLibraryStandardECSchemas();
    fresh->parts.references.resize(2);
  }
  else
    for (const OdDgProcessedXmlItemList& element : fresh->parts.classes)
    {
      OdDgCustomItemTypePtr t = OdDgCustomItemType::createObject();
      t->readXml(element);
      fresh->itemTypes.push_back(t);
    }
  // The version X-attribute names the version the container is known by;
  // it holds over the document's attribute.
  const OdString storedVersion = getStoredVersion();
  // With 1.0 in the document and 1.2 in the X-attribute the model says 1.2; an empty X-attribute
  // leaves 1.0 standing.
  if (!storedVersion.isEmpty())
    fresh->parts.version = storedVersion;
  return *installModel(std::move(fresh));
}

// Null when the slot is emptied (a copy of a record whose model was never
// read).
OdDgXMLCustomSchemaContainer::Model* OdDgXMLCustomSchemaContainer::installModel(std::unique_ptr<Model> fresh) const
{
  // model() is const but reading it makes this container the owner of the item types, and an owner
  // is held as a non-const pointer.
  auto* self = const_cast<OdDgXMLCustomSchemaContainer*>(this);
  return m_slot.replace(
    std::move(fresh),
    [self](const OdDgCustomItemTypePtr& t) {
      if (t->getOwner() == self)
        detach(*t);
    },
    [self](const OdDgCustomItemTypePtr& t) {
      // attach() takes the schema's name, version and prefix from the slot, so the fresh model
      // must already be in the slot when this runs.
      self->attach(*t);
      t->giveRuntimeIds();
    });
}

OdDgXMLCustomSchemaContainer::Model& OdDgXMLCustomSchemaContainer::changeModel()
{
  // The write check comes before the model is handed out, so that the undo image holds the state
  // before the caller's edit.
  assertWriteEnabled();
  return m_slot.markChanged(model());
}

bool OdDgXMLCustomSchemaContainer::isModelModified() const
{
  return m_slot.isModified(*this);
}

bool OdDgXMLCustomSchemaContainer::pendingDocument(OdString& text) const
{
  return m_slot.pendingDocument(*this, text);
}

OdString OdDgXMLCustomSchemaContainer::getXmlText() const { return currentXmlText(); }

std::vector<OdUInt8> OdDgXMLCustomSchemaContainer::getXmlData() const { return currentXmlData(); }

OdResult OdDgXMLCustomSchemaContainer::updateDocument()
{
  return m_slot.update(*this);
}

// The result of the update is passed on, so a document that could not be written is not silently
// dropped at this point.
void OdDgXMLCustomSchemaContainer::prepareForSave() { odDgPrepareSchemaModelSave(updateDocument()); }

OdDgECSchemaReference OdDgXMLCustomSchemaContainer::getSchemaReference() const
{
  // Held until the reference is built, because p refers into the model and another thread could
  // otherwise replace it meanwhile.
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdDgSchemaDocumentParts& p = model().parts;
  return OdDgECSchemaReference(p.schemaName, p.version, p.namespacePrefix);
}

// Called after the model has taken its new value, with the reference as it was before; the new one
// is read from the model here. A setter that changed nothing ends at the comparison.
void OdDgXMLCustomSchemaContainer::renamed(const OdDgECSchemaReference& from, bool tellDatabase)
{
  Model& m = *m_slot.get();
  const OdDgECSchemaReference to = getSchemaReference();
  if (from == to)
    return;
  // The container's own entry among its references follows, and with it
  // the item types.
  for (OdDgECSchemaReference& r : m.parts.references)
    if (r.getSchemaName() == from.getSchemaName())
    {
      // The entry is found by the old name alone and then replaced whole. Going from version 1.0
      // to 1.1 of a schema "Parts" turns the first "Parts" entry into "Parts" 1.1, whatever
      // version it carried.
      r = to;
      break;
    }
  for (const OdDgCustomItemTypePtr& t : m.itemTypes)
    t->renameSchemaReference(from, to);
  if (tellDatabase)
    renameSchemaInstances(from, to);
}

OdString OdDgXMLCustomSchemaContainer::getName() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.schemaName;
}

void OdDgXMLCustomSchemaContainer::setName(const OdString& name)
{
  // Taken before the change, since renamed() can no longer learn the old name from the model.
  const OdDgECSchemaReference from = getSchemaReference();
  changeModel().parts.schemaName = odDgEncodeECName(name);
  renamed(from, true);
  // Stored in the same encoded spelling as the model's name; subErase() falls back on it when the
  // model has no name.
  setStoredName(odDgEncodeECName(name));
}

OdString OdDgXMLCustomSchemaContainer::getNamespacePrefix() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.namespacePrefix;
}

void OdDgXMLCustomSchemaContainer::setNamespacePrefix(const OdString& prefix)
{
  const OdDgECSchemaReference from = getSchemaReference();
  changeModel().parts.namespacePrefix = odDgEncodeECName(prefix);
  // The database is not told of a new prefix; only the references and the item types follow.
  renamed(from, false);
}

OdString OdDgXMLCustomSchemaContainer::getVersion() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.version;
}

void OdDgXMLCustomSchemaContainer::setVersion(const OdString& version)
{
  const OdDgECSchemaReference from = getSchemaReference();
  changeModel().parts.version = version;
  renamed(from, true);
  // model() prefers the stored version to the document's attribute, so without this line the next
  // reading of the document would bring the old version back.
  setStoredVersion(version);
}

OdString OdDgXMLCustomSchemaContainer::getDisplayLabel() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // The label is decoded on the way out, undoing the setter's encoding, while getName() and
  // getNamespacePrefix() return their text still encoded.
  return odDgDecodeECName(model().parts.displayLabel);
}

void OdDgXMLCustomSchemaContainer::setDisplayLabel(const OdString& label)
{
  changeModel().parts.displayLabel = odDgEncodeECName(label, true);
}

OdString OdDgXMLCustomSchemaContainer::getDescription() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.description;
}

void OdDgXMLCustomSchemaContainer::setDescription(const OdString& description)
{
  changeModel().parts.description = description;
}

std::vector<OdDgECSchemaReference> OdDgXMLCustomSchemaContainer::getSchemaReferences() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.references;
}

void OdDgXMLCustomSchemaContainer::setSchemaReferences(const std::vector<OdDgECSchemaReference>& references)
{
  // The list is taken as given. The container's own schema is not added to it, and renamed()
  // updates no entry when it is absent.
  changeModel().parts.references = references;
}

void OdDgXMLCustomSchemaContainer::removeSchemaReference(const OdDgECSchemaReference& reference, bool openForWrite)
{
  // A container never drops its own schema.
  if (reference.getSchemaName() == getName())
    return;
  std::vector<OdDgECSchemaReference>& refs = model().parts.references;
  // Only the name is compared, so the version and prefix of the given reference do not matter, and
  // the search ends with the first match.
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (refs[i].getSchemaName() == reference.getSchemaName())
    {
      // A resident container held open for read is put in write mode; the
      // write check (undo image, modified mark) is the caller's choice.
      if (!elementId().isNull())
        upgradeOpen();
      if (openForWrite)
        assertWriteEnabled();
      // Reached through the slot again and not through refs, which would dangle if opening for
      // write had replaced the model.
      m_slot.get()->parts.references.erase(m_slot.get()->parts.references.begin() + static_cast<std::ptrdiff_t>(i));
      // The document must lose it as well.
      m_slot.get()->modified = true;
      return;
    }
}

unsigned OdDgXMLCustomSchemaContainer::getItemTypeCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return static_cast<unsigned>(model().itemTypes.size());
}

OdDgCustomItemTypePtr OdDgXMLCustomSchemaContainer::getItemType(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().at(index);
}

OdDgCustomItemTypePtr OdDgXMLCustomSchemaContainer::getItemType(const OdString& name) const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().named(name);
}

void OdDgXMLCustomSchemaContainer::attach(OdDgCustomItemType& itemType)
{
  // Reads the slot directly and not through model(), because this also runs while model() is still
  // installing what it has read.
  const OdDgSchemaDocumentParts& p = m_slot.get()->parts;
  itemType.setSchemaReference(OdDgECSchemaReference(p.schemaName, p.version, p.namespacePrefix));
  itemType.setOwner(this);
  // Zero means no id yet. An item type that already has one keeps it, also when it leaves and
  // joins again, since detach() does not clear it.
  if (itemType.getRuntimeId() == 0)
    itemType.setRuntimeId(odDgNextECItemId());
}

void OdDgXMLCustomSchemaContainer::detach(OdDgCustomItemType& itemType)
{
  itemType.setSchemaReference(OdDgECSchemaReference());
  itemType.setOwner(nullptr);
}

void OdDgXMLCustomSchemaContainer::classRemoved(const OdString& name)
{
  if (name.isEmpty())
    return;
  // The class is named by its encoded name together with this container's schema reference. An
  // empty name names no class and has ended the call above.
  const OdDgECClassReference ref(odDgEncodeECName(name), getSchemaReference());
  // Walks the item types still listed, so a caller that keeps the leaving one in the list detaches
  // it first.
  for (const OdDgCustomItemTypePtr& t : m_slot.get()->itemTypes)
    t->removeClassReferences(ref);
  removeItemTypeClass(ref);
}

void OdDgXMLCustomSchemaContainer::setItemType(unsigned index, OdDgCustomItemType* itemType)
{
  if (!itemType)
    throw OdError(eNullObjectPointer);
  // Both refusals come before changeModel(), so a call that throws leaves the model unmarked.
  if (itemType->getOwner() && itemType->getOwner() != this)
    throw OdError(eInvalidInput);
  Model& m = changeModel();
  if (index >= m.itemTypes.size() || m.itemTypes[index].get() == itemType)
    return;
  // This pointer keeps the old item type alive after its place in the list is taken.
  OdDgCustomItemTypePtr old = m.itemTypes[index];
  detach(*old);
  // A replacement of the same name goes on defining the same class, so its instances stay. Putting
  // "Window" in the place of "Door" removes the uses and instances of "Door".
  if (old->getName() != itemType->getName())
    classRemoved(old->getName());
  m.itemTypes[index] = OdDgCustomItemTypePtr(itemType);
  attach(*itemType);
}

void OdDgXMLCustomSchemaContainer::setItemType(OdDgCustomItemType* itemType)
{
  if (!itemType)
    throw OdError(eNullObjectPointer);
  // Looked up in the unchanged model; whichever method is called next does its own write check and
  // marking.
  const int at = model().indexOf(itemType->getName());
  if (at < 0)
    addItemType(itemType);
  else
    setItemType(static_cast<unsigned>(at), itemType);
}

void OdDgXMLCustomSchemaContainer::addItemType(OdDgCustomItemType* itemType)
{
  if (!itemType)
    throw OdError(eNullObjectPointer);
  // One container at a time: an item type held elsewhere is refused.
  if (itemType->getOwner() && itemType->getOwner() != this)
    throw OdError(eInvalidInput);
  Model& m = changeModel();
  // The comparison is by object, so adding an item type twice lists it once, while two different
  // ones may share a name.
  for (const OdDgCustomItemTypePtr& t : m.itemTypes)
    if (t.get() == itemType)
      return;
  m.itemTypes.push_back(OdDgCustomItemTypePtr(itemType));
  attach(*itemType);
}

void OdDgXMLCustomSchemaContainer::deleteItemType(unsigned index)
{
  Model& m = changeModel();
  if (index >= m.itemTypes.size())
    return;
  OdDgCustomItemTypePtr gone = m.itemTypes[index];
  // Told while still listed, detached first: its own schema no longer
  // matches, so it keeps what it has.
  detach(*gone);
  classRemoved(gone->getName());
  m.itemTypes.erase(m.itemTypes.begin() + index);
}

void OdDgXMLCustomSchemaContainer::deleteItemType(const OdString& name)
{
  // Checked before the lookup, so the write check applies even when no item type has that name.
  assertWriteEnabled();
  const int i = model().indexOf(name);
  if (i >= 0)
    deleteItemType(static_cast<unsigned>(i));
}

unsigned OdDgXMLCustomSchemaContainer::getCustomAttributeCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // Asked without making the element, so that counting never adds an empty ECCustomAttributes to
  // the document.
  const OdDgProcessedXmlItemList* list = model().customAttributes(false);
  return list ? list->size() : 0;
}

OdDgProcessedXmlItem OdDgXMLCustomSchemaContainer::getCustomAttribute(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdDgProcessedXmlItemList* list = model().customAttributes(false);
  return list && index < list->size() ? list->at(index) : OdDgProcessedXmlItem();
}

void OdDgXMLCustomSchemaContainer::setCustomAttribute(unsigned index, const OdDgProcessedXmlItem& item)
{
  OdDgProcessedXmlItemList* list = changeModel().customAttributes(false);
  if (list && index < list->size())
    list->setAt(index, item);
}

void OdDgXMLCustomSchemaContainer::addCustomAttribute(const OdDgProcessedXmlItem& item)
{
  // The one caller that has the element made when the schema has none, so that there is a list to
  // insert into.
  changeModel().customAttributes(true)->insertAt(item, -1);
}

void OdDgXMLCustomSchemaContainer::removeCustomAttribute(unsigned index)
{
  OdDgProcessedXmlItemList* list = changeModel().customAttributes(false);
  if (list && index < list->size())
    list->removeAt(index);
}

unsigned OdDgXMLCustomSchemaContainer::getExtraItemCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdDgProcessedXmlItemList& root = model().parts.root;
  unsigned n = 0;
  // Uses the same test as extraAt(), so the indexes from 0 to one below this count are the ones
  // that method finds.
  for (unsigned i = 0; i < root.size(); ++i)
    n += modelled(root.at(i)) ? 0 : 1;
  return n;
}

OdDgProcessedXmlItem OdDgXMLCustomSchemaContainer::getExtraItem(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const Model& m = model();
  const int at = m.extraAt(index);
  return at < 0 ? OdDgProcessedXmlItem() : m.parts.root.at(static_cast<unsigned>(at));
}

void OdDgXMLCustomSchemaContainer::setExtraItem(unsigned index, const OdDgProcessedXmlItem& item)
{
  Model& m = changeModel();
  // The caller's index counts extra items only and must be turned into a root position before the
  // root is touched.
  const int at = m.extraAt(index);
  if (at >= 0)
    m.parts.root.setAt(static_cast<unsigned>(at), item);
}

void OdDgXMLCustomSchemaContainer::addExtraItem(const OdDgProcessedXmlItem& item)
{
  // Kept for the next document written; alone it does not have one written.
  assertWriteEnabled();
  model().parts.root.insertAt(item, -1);
}

void OdDgXMLCustomSchemaContainer::removeExtraItem(unsigned index)
{
  Model& m = changeModel();
  const int at = m.extraAt(index);
  if (at >= 0)
    m.parts.root.removeAt(static_cast<unsigned>(at));
}


void OdDgXMLCustomSchemaContainer::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  // Walks a copy of the references, so this method does not hold the lock while report runs.
  for (const OdDgECSchemaReference& r : getSchemaReferences())
  {
    // A reference whose schema the database does not hold gives a null id and is passed over.
    const OdDgElementId schema = r.findSchema(db);
    if (!schema.isNull() && schema != elementId())
      report(schema);
  }
}

// Called for the write check and the change mark; the model returned is not needed.
void OdDgXMLCustomSchemaContainer::assertLibraryWriteEnabled() { changeModel(); }

void OdDgXMLCustomSchemaContainer::renameClassReferences(const ClassReference& from, const ClassReference& to)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = model();
  const OdString own = getSchemaReference().getSchemaName();
  m.renameClass(own, from, to);
  // A class of another schema changed what the document says of it.
  if (from.getSchemaName() != own && m.parts.usesSchema(own, from.getSchemaName()))
    m_slot.markChanged(m);
}

void OdDgXMLCustomSchemaContainer::removeClassReferences(const OdDgECClassReference& removed)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = model();
  const OdString own = getSchemaReference().getSchemaName();
  if (!m.parts.usesSchema(own, removed.getSchemaName()))
    return;
  // Opened for write before anything goes, so that an undo brings back
  // what the removal takes; marked when an item type lost something (or
  // the class of another schema changed what the document says of it),
  // so that the document is written.
  assertWriteEnabled();
  // removeClass() must stay the left operand: with the name test first, || would skip the removal
  // itself for a class of another schema.
  if (m.removeClass(own, removed) || removed.getSchemaName() != own)
    m_slot.markChanged(m);
}

bool OdDgXMLCustomSchemaContainer::renameSchemaReference(const OdDgECSchemaReference& from,
                                                         const OdDgECSchemaReference& to)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = model();
  // The own schema renames through the setters, which tell the item types.
  if (from.getSchemaName() == m.parts.schemaName || !m.renameReference(from, to))
    return false;
  m_slot.markChanged(m);
  return true;
}

OdResult OdDgXMLCustomSchemaContainer::subErase(bool erasing)
{
  const OdResult res = applyErasedState(erasing);
  // Cleaning up follows only a successful erase of an element that has an id; bringing an element
  // back does nothing more here.
  if (res != eOk || !erasing || elementId().isNull())
    return res;
  // A record kept as stored reads no model: its name X-attribute names it.
  OdDgECSchemaReference erased = getSchemaReference();
  if (erased.getSchemaName().isEmpty())
    erased.set(getStoredName(), getStoredVersion(), erased.getPrefix());
  schemaErased(erased);
  return res;
}





// ---------------------------------------------------------------------------
// Undo images and other state blocks, as for item type libraries.

#include "itemtypes/DgItemTypeCustomAttributes.h"

void OdDgXMLCustomSchemaContainer::preWriteFields(OdDgFiler* filer) const
{
  OdDgElement::preWriteFields(filer);
  if (!filer)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  m_slot.writeBlock(*filer, *this, true, [](const Model& m, OdDgFiler& f) { m.writeForm(f); });
}

void OdDgXMLCustomSchemaContainer::postReadFields(OdDgFiler* filer)
{
  OdDgElement::postReadFields(filer);
  if (!filer)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // A block without a model gives null, and takeModel() then leaves the record to be read when the
  // model is next asked for.
  takeModel(OdDgSchemaModelSlot<Model>::readBlock(*filer));
}

void OdDgXMLCustomSchemaContainer::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdDgXMLCustomSchemaContainer* from = dynamic_cast<const OdDgXMLCustomSchemaContainer*>(&other);
  // Copied by way of the in-memory form, since item types name a single owner and two containers
  // cannot share them. An element of another class gives no slot to copy from.
  takeModel(OdDgSchemaModelSlot<Model>::copyOf(from ? &from->m_slot : nullptr, database(),
                                               [](const Model& m, OdDgFiler& f) { m.writeForm(f); }));
}

void OdDgXMLCustomSchemaContainer::takeModel(std::unique_ptr<Model> fresh)
{
  // The present generation goes along with the model, so that model() can accept it as current and
  // need not read the document again.
  m_slot.take(std::move(fresh), documentGeneration(), database(),
              [this](std::unique_ptr<Model> m) { installModel(std::move(m)); });
}

#include "itemtypes/DgItemTypeLibraryElements.h"

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgItemTypes.h"
#include "ecschemas/DgECSchemaElement.h"
#include "extensions/DgNamedControls.h"
#include "itemtypes/DgItemTypeCustomAttributes.h"
#include "itemtypes/DgItemTypeLibraryModel.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "tables/DgTables.h"
#include "tags/DgTagDefinitions.h"
#include "xml/DgECNames.h"

using namespace OdDgItemTypeXml;

OdDgItemTypeLibrary::OdDgItemTypeLibrary() : OdDgItemTypeLibrary(238, OdDgSchemaElementKind::kItemTypeLibrary) {}

OdDgItemTypeLibrary::OdDgItemTypeLibrary(OdUInt8 subtype, OdDgSchemaElementKind kind)
  : OdDgSchemaBearing(*this, kind), OdDgItemTypeHolder(static_cast<OdDgElement&>(*this))
{
  initNewRecord(39, subtype, false);
  initSchemaRecord(kOdDgSchemaRecordWord2);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgXMLSchemaContainer::OdDgXMLSchemaContainer()
  : OdDgItemTypeLibrary(237, OdDgSchemaElementKind::kXMLSchemaContainer)
{
}

void odDgRegisterSchemaElementHooks(std::vector<std::function<void()>>& undo)
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgECSchemaClass] = &OdDgECSchema::desc;
  hooks.kindClass[kDgItemTypeLibraryClass] = &OdDgItemTypeLibrary::desc;
  hooks.kindClass[kDgXMLSchemaContainerClass] = &OdDgXMLSchemaContainer::desc;
  hooks.kindClass[kDgXMLCustomSchemaContainerClass] = &OdDgXMLCustomSchemaContainer::desc;
  odDgRegisterStandardECSchemas();
  undo.push_back([] { odDgUnregisterStandardECSchemas(); });
}

// ---------------------------------------------------------------------------
// The library's model.

const OdChar* const kOdDgItemTypeSchemaPrefix = L"DgnCustomItemTypes_";

namespace
{
const unsigned kPrefixLength = 19;
const OdUInt32 kFirstItemTypeId = 1;
const OdUInt32 kFirstStructId = 0x80001;
// The handlers of the extended element type, version and provider
// X-attributes, and the text of the version X-attribute every library
// carries.
const OdUInt32 kExtendedTypeHandler = 0x56EC0000;
const OdUInt32 kVersionHandler = 0x56D20050;
const OdUInt32 kProviderHandler = 0x56D20054;
const OdChar* const kLibraryVersionText = L"01.00";

bool startsWithPrefix(const OdString& name, int longerThan)
{
  return name.getLength() > longerThan && name.left(kPrefixLength) == OdString(kOdDgItemTypeSchemaPrefix);
}

std::vector<OdDgECSchemaReference> defaultLibraryReferences()
{
  // The units schema is no schema of the standard classes, but every
  // library names it after them.
  std::vector<OdDgECSchemaReference> references = odDgLibraryStandardECSchemas();
  references.push_back(OdDgECSchemaReference(L"Units_Schema", L"01.00", L"units"));
  return references;
}

const OdChar* const kSchemaAttributes = L"ECCustomAttributes";
const OdChar* const kDisplayOptions = L"DisplayOptions";

// The first child element of that name, -1 for none.
int childElement(const OdDgProcessedXmlItemList& list, const OdChar* name)
{
  for (unsigned i = 0; i < list.size(); ++i)
    if (list.at(i).isComplex() && list.at(i).getName() == OdString(name))
      return static_cast<int>(i);
  return -1;
}

} // namespace

struct OdDgItemTypeLibrary::Model : OdDgSchemaModel<OdDgItemTypePtr>
{
  Model() { writesEmptyLabels = true; }
  OdUInt32 nextItemTypeId = kFirstItemTypeId;
  OdUInt32 nextStructId = kFirstStructId;
  // The flags while the schema has no DisplayOptions to hold them.
  bool hidden = false;
  bool hideInstances = true;

  // The schema's DisplayOptions as read or last set; an empty namespace
  // for none.
  DisplayOptionsAttribute displayOptions() const
  {
    DisplayOptionsAttribute options{OdString(), hidden, hideInstances};
    const int at = childElement(parts.root, kSchemaAttributes);
    if (at < 0)
      return options;
    const OdDgProcessedXmlItemList& attributes = parts.root.at(static_cast<unsigned>(at)).childList();
    const int d = childElement(attributes, kDisplayOptions);
    if (d >= 0)
      readFragment(attributes.at(static_cast<unsigned>(d)).childList(), options);
    return options;
  }
  // Writes the DisplayOptions into the schema's custom attributes where it
  // stood (first when new), the other attributes untouched; an empty
  // namespace takes it out, and an emptied ECCustomAttributes goes too.
  void setDisplayOptions(const DisplayOptionsAttribute& options)
  {
    hidden = options.hidden;
    hideInstances = options.hideInstances;
    OdDgProcessedXmlItemList& root = parts.root;
    int at = childElement(root, kSchemaAttributes);
    if (at < 0)
    {
      if (options.namespaceText.isEmpty())
        return;
      // Before the classes, as a written schema has it.
      root.insertAt(OdDgProcessedXmlItem::constructComplex(
                      OdDgProcessedXmlItemList::constructNamed(OdString(kSchemaAttributes))),
                    childElement(root, L"ECClass"));
      at = childElement(root, kSchemaAttributes);
    }
    OdDgProcessedXmlItemList attributes = root.at(static_cast<unsigned>(at)).childList();
    const int d = childElement(attributes, kDisplayOptions);
    if (d >= 0)
      attributes.removeAt(static_cast<unsigned>(d));
    if (!options.namespaceText.isEmpty())
    {
      OdDgProcessedXmlItemList written;
      writeFragment(written, options);
      attributes.insertAt(written.at(0), d >= 0 ? d : 0);
    }
    if (attributes.size() == 0)
      root.removeAt(static_cast<unsigned>(at));
    else
      root.setAt(static_cast<unsigned>(at), OdDgProcessedXmlItem::constructComplex(attributes));
  }

  OdUInt32& counterOf(const OdDgItemType& t)
  {
    return t.getCategory() == OdDgItemType::kStruct ? nextStructId : nextItemTypeId;
  }
  // An id kept keeps its counter past it.
  void follow(const OdDgItemType& t)
  {
    OdUInt32& counter = counterOf(t);
    if (t.getEntryId() != 0 && t.getEntryId() >= counter)
      counter = t.getEntryId() + 1;
  }

  // The in-memory form: the ten texts (the schema's seven, the version
  // and provider X-attributes' texts and the DisplayOptions namespace, the
  // last three only told: the X-attributes and the root hold them), the
  // entry id counters, the model's own change mark (the item types carry
  // theirs), the two DisplayOptions flags, the parts and the item types.
  void writeForm(OdDgFiler& f, const OdString& versionText, const OdString& provider) const
  {
    const OdString optionsNamespace = displayOptions().namespaceText;
    for (const OdString* text : {&parts.schemaName, &parts.displayLabel, &parts.description, &parts.version,
                                 &versionText, &provider, &parts.namespacePrefix, &parts.xmlNamespace,
                                 &parts.ecNamespace, &optionsNamespace})
      writeString(&f, *text);
    f.writeInt32(static_cast<OdInt32>(nextItemTypeId));
    f.writeInt32(static_cast<OdInt32>(nextStructId));
    f.writeInt16(modified ? 1 : 0);
    f.writeInt8(hidden ? 1 : 0);
    f.writeInt8(hideInstances ? 1 : 0);
    odDgWriteSchemaPartsForm(f, parts);
    odDgWriteItemTypesForm(f, itemTypes);
  }
  // Fills a new model; OdError for a form that does not read.
  void readForm(OdDgFiler& f)
  {
    OdString told;
    for (OdString* text : {&parts.schemaName, &parts.displayLabel, &parts.description, &parts.version, &told,
                           &told, &parts.namespacePrefix, &parts.xmlNamespace, &parts.ecNamespace, &told})
      *text = readString(&f);
    nextItemTypeId = static_cast<OdUInt32>(f.readInt32());
    nextStructId = static_cast<OdUInt32>(f.readInt32());
    modified = f.readInt16() != 0;
    hidden = f.readInt8() != 0;
    hideInstances = f.readInt8() != 0;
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

OdDgItemTypeLibrary::~OdDgItemTypeLibrary()
{
  // The item types may outlive us in their callers' hands: they lose us.
  m_slot.eachItemType([this](const OdDgItemTypePtr& t) {
    if (t->getOwner() == this)
      t->setOwner(nullptr);
  });
}

OdDgItemTypeLibrary::Model& OdDgItemTypeLibrary::model() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdUInt64 generation = documentGeneration();
  if (Model* m = m_slot.current(generation))
    return *m;
  auto fresh = std::make_unique<Model>();
  fresh->generation = generation;
  const OdString text = OdDgSchemaBearing::getXmlText();
  if (text.isEmpty() || !fresh->parts.read(text))
  {
    // Nothing read (a new library, or a record kept as it came): the
    // defaults, and no document is written unless something changes.
    fresh->parts.references = defaultLibraryReferences();
  }
  else
  {
    const OdDgECSchemaReference own(fresh->parts.schemaName, fresh->parts.version, fresh->parts.namespacePrefix);
    for (const OdDgProcessedXmlItemList& element : fresh->parts.classes)
    {
      OdDgItemTypePtr t = OdDgItemType::createObject();
      t->readXml(element);
      t->setSchemaReference(own);
      fresh->follow(*t);
      fresh->itemTypes.push_back(t);
    }
  }
  return *installModel(std::move(fresh));
}

// Null when the slot is emptied (a copy of a record whose model was never
// read).
OdDgItemTypeLibrary::Model* OdDgItemTypeLibrary::installModel(std::unique_ptr<Model> fresh) const
{
  // The old model's item types leave; the new ones join.
  auto* self = const_cast<OdDgItemTypeLibrary*>(this);
  return m_slot.replace(
    std::move(fresh),
    [self](const OdDgItemTypePtr& t) {
      if (t->getOwner() == self)
        t->setOwner(nullptr);
    },
    [self](const OdDgItemTypePtr& t) {
      t->setOwner(self);
      if (t->getRuntimeId() == 0)
        t->setRuntimeId(odDgNextECItemId());
      t->giveRuntimeIds();
    });
}

OdDgItemTypeLibrary::Model& OdDgItemTypeLibrary::changeModel()
{
  assertWriteEnabled();
  return m_slot.markChanged(model());
}

bool OdDgItemTypeLibrary::isModelModified() const
{
  return m_slot.isModified(*this);
}

bool OdDgItemTypeLibrary::pendingDocument(OdString& text) const
{
  // Raw by request: the stored bytes are the record and the answer.
  if (m_rawFlag)
    return false;
  return m_slot.pendingDocument(*this, text);
}

OdString OdDgItemTypeLibrary::getXmlText() const { return currentXmlText(); }

std::vector<OdUInt8> OdDgItemTypeLibrary::getXmlData() const { return currentXmlData(); }

OdResult OdDgItemTypeLibrary::updateDocument()
{
  // Raw by request: the stored bytes are the record, the model waits.
  if (m_rawFlag)
    return eNotApplicable;
  return m_slot.update(*this);
}

void OdDgItemTypeLibrary::setRawDataFlag(bool raw)
{
  assertWriteEnabled();
  m_rawFlag = raw;
}

OdResult OdDgItemTypeLibrary::setRawData(const std::vector<OdUInt8>& data)
{
  if (!isRawData())
    return eNotApplicable;
  assertWriteEnabled();
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // The own fields follow the display header (and a complex header's
  // word); the record is read again from them when next asked for.
  return rebuildOwnFields(displayHeader().size() + (isComplex() ? 4 : 0), data);
}

void OdDgItemTypeLibrary::prepareForSave()
{
  odDgPrepareSchemaModelSave(updateDocument());
  refreshXAttributes();
}

void OdDgItemTypeLibrary::refreshXAttributes()
{
  // The X-attributes tell a file's reader what the record is before its
  // document is read: a record kept as it came keeps its own, and one
  // with no document has no name to tell.
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  if (isKindOf(OdDgXMLSchemaContainer::desc()) || isRawData() ||
      getStorageState() != OdDgSchemaRecordState::kRead)
    return;
  // A name the document no longer has is replaced; one that is missing
  // (a library given only a document) is added.
  const OdString schemaName = model().parts.schemaName;
  if (getStoredName() != schemaName)
    setStoredName(schemaName);
  if (!hasXAttribute(kExtendedTypeHandler))
    setWriteExtendedTypeFlag(true);
  // A library that came with its version or provider keeps what it came
  // with; a new one takes both.
  if (!hasXAttribute(kVersionHandler) && !hasXAttribute(kProviderHandler))
  {
    setStoredVersion(kLibraryVersionText);
    setWriteProviderFlag(true);
  }
}

OdUInt32 OdDgItemTypeLibrary::getRawDataSize() const
{
  return isRawData() ? static_cast<OdUInt32>(getRecordFields().size()) : 0;
}

void OdDgItemTypeLibrary::getRawData(std::vector<OdUInt8>& data) const
{
  if (isRawData())
    data = getRecordFields();
}

OdString OdDgItemTypeLibrary::getName() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdString& name = model().parts.schemaName;
  return startsWithPrefix(name, kPrefixLength) ? name.mid(kPrefixLength) : name;
}

OdDgECSchemaReference OdDgItemTypeLibrary::getSchemaReference() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const Model& m = model();
  OdString name = getName();
  if (!startsWithPrefix(name, kPrefixLength - 1))
    name = OdString(kOdDgItemTypeSchemaPrefix) + name;
  return OdDgECSchemaReference(name, m.parts.version, m.parts.namespacePrefix);
}

bool OdDgItemTypeLibrary::setName(const OdString& name) { return renameSchema(name, true); }

bool OdDgItemTypeLibrary::renameSchema(const OdString& name, bool withLibraryPrefix)
{
  Model& m = changeModel();
  OdDgSchemaDocumentParts& p = m.parts;
  if (p.displayLabel.isEmpty())
    p.displayLabel = odDgEncodeECName(name, true);
  const OdString oldName = p.schemaName;
  const OdString oldPrefix = p.namespacePrefix;
  // Without the library prefix (a container naming itself) no namespace
  // prefix is made from the name.
  p.namespacePrefix = withLibraryPrefix ? odDgEncodeECName(name) : OdString();
  p.schemaName = !withLibraryPrefix || startsWithPrefix(name, kPrefixLength)
                   ? odDgEncodeECName(name)
                   : odDgEncodeECName(OdString(kOdDgItemTypeSchemaPrefix) + name);
  // True when the name went in as given: a name carrying the prefix
  // counts as well as one without (comparing the stored name without its
  // prefix with the given one would call every prefixed name changed).
  const bool plain = odDgEncodeECName(name) == name;
  const OdString version = getStoredVersion().isEmpty() ? p.version : getStoredVersion();
  const OdDgECSchemaReference from(oldName, version, oldPrefix);
  const OdDgECSchemaReference to(p.schemaName, version, p.namespacePrefix);
  if (oldName != p.schemaName)
    for (const OdDgItemTypePtr& t : m.itemTypes)
      t->renameSchemaReference(from, to);
  // The table's name index keys the library by its reported name: it is
  // told of every change of that name (not only a plain one), so that the
  // library keeps its entry under the new name even where an earlier
  // member has that name too (reading the names again would give it to
  // that one). A first name has no entry to move: the table's look-up
  // finds it by reading the names again. Told before the name changes, so
  // that the entry it moves is still the library's.
  if (oldName != p.schemaName)
  {
    auto reported = [](const OdString& n) { return startsWithPrefix(n, kPrefixLength) ? n.mid(kPrefixLength) : n; };
    tellTableOfRename(reported(oldName), reported(p.schemaName));
  }
  setStoredName(p.schemaName);
  // The instances and the schema elements referring to the library follow
  // once the library answers to its new name.
  if (oldName != p.schemaName)
    renameSchemaInstances(from, to);
  return plain;
}

void OdDgItemTypeLibrary::setSchemaVersion(const OdString& version)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = changeModel();
  m.parts.version = version;
  const OdDgECSchemaReference own = getSchemaReference();
  for (const OdDgItemTypePtr& t : m.itemTypes)
    t->setSchemaReference(own);
}

void OdDgItemTypeLibrary::rewriteRecord(const OdUInt32* words, const std::vector<OdUInt8>* leading)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // Marked, so that a new element's model writes its first document: the
  // record has no document to compose around before that.
  Model& m = changeModel();
  OdResult res = updateDocument();
  if (res == eOk)
  {
    const OdDgSchemaRecord record = getStoredRecord();
    res = setRecordLayout(words ? words[0] : record.word0, words ? words[1] : record.word2, leading);
  }
  if (res != eOk)
    throw OdError(res);
  // The record was read again, but its document is the one the model
  // wrote: the model stays current rather than being read back.
  m.generation = documentGeneration();
}

void OdDgItemTypeLibrary::tellTableOfRename(const OdString& oldEntryName, const OdString& newEntryName)
{
  OdDgDatabase* db = database();
  if (!db || elementId().isNull())
    return;
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  if (!table.isNull() && table->has(elementId()))
    table->rename(oldEntryName, newEntryName, elementId());
}

OdResult OdDgItemTypeLibrary::setXmlText(const OdString& text)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdString oldEntryName = odDgTagSetTableEntryName(*this);
  const OdResult res = OdDgSchemaBearing::setXmlText(text);
  // A schema container keeps no name of its own, and a record kept as it
  // came keeps the X-attributes it came with (as a save's preparation).
  if (res != eOk || isKindOf(OdDgXMLSchemaContainer::desc()) || isRawData() ||
      getStorageState() != OdDgSchemaRecordState::kRead)
    return res;
  // Only the schema's name is wanted: the model stays unread until its
  // item types are asked for, as a loaded library's does.
  OdDgSchemaDocumentParts parts;
  if (!parts.read(text))
    return res;
  const OdString& schemaName = parts.schemaName;
  if (schemaName.isEmpty() || getStoredName() == schemaName)
    return res;
  // Told before the name X-attribute changes, while the entry it moves is
  // still the library's.
  tellTableOfRename(oldEntryName, odDgTagSetTableEntryName(schemaName));
  setStoredName(schemaName);
  return res;
}

OdString OdDgItemTypeLibrary::getDescription() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.description;
}

void OdDgItemTypeLibrary::setDescription(const OdString& description) { changeModel().parts.description = description; }

OdString OdDgItemTypeLibrary::getDisplayLabel() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return odDgDecodeECName(model().parts.displayLabel);
}

void OdDgItemTypeLibrary::setDisplayLabel(const OdString& label)
{
  Model& m = changeModel();
  m.parts.displayLabel = odDgEncodeECName(label, true);
  m.parts.namespacePrefix = odDgEncodeECName(label);
}

OdString OdDgItemTypeLibrary::getVersion() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.version;
}

OdString OdDgItemTypeLibrary::getNamespacePrefix() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.namespacePrefix;
}

std::vector<OdDgECSchemaReference> OdDgItemTypeLibrary::getSchemaReferences() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().parts.references;
}

void OdDgItemTypeLibrary::setSchemaReferences(const std::vector<OdDgECSchemaReference>& references)
{
  changeModel().parts.references = references;
}

OdString OdDgItemTypeLibrary::getDisplayOptionsNamespace() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().displayOptions().namespaceText;
}

bool OdDgItemTypeLibrary::getHidden() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().displayOptions().hidden;
}

bool OdDgItemTypeLibrary::getHideInstances() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().displayOptions().hideInstances;
}

void OdDgItemTypeLibrary::setDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  changeModel().setDisplayOptions(DisplayOptionsAttribute{namespaceText, hidden, hideInstances});
}

void OdDgItemTypeLibrary::resetToDefaults()
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = changeModel();
  for (const OdDgItemTypePtr& t : m.itemTypes)
    detach(*t);
  m.itemTypes.clear();
  OdDgSchemaDocumentParts fresh;
  fresh.schemaName = m.parts.schemaName;
  fresh.displayLabel = m.parts.displayLabel;
  fresh.description = m.parts.description;
  fresh.namespacePrefix = m.parts.namespacePrefix;
  fresh.references = defaultLibraryReferences();
  m.parts = fresh;
  m.nextItemTypeId = kFirstItemTypeId;
  m.nextStructId = kFirstStructId;
  m.hidden = true;
  m.hideInstances = false;
}

unsigned OdDgItemTypeLibrary::getItemTypeCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return static_cast<unsigned>(model().itemTypes.size());
}

OdDgItemTypePtr OdDgItemTypeLibrary::getItemType(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().at(index);
}

OdDgItemTypePtr OdDgItemTypeLibrary::getItemType(const OdString& name) const
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  return model().named(name);
}

void OdDgItemTypeLibrary::attach(OdDgItemType& itemType)
{
  itemType.setSchemaReference(getSchemaReference());
  itemType.setOwner(this);
  if (itemType.getRuntimeId() == 0)
    itemType.setRuntimeId(odDgNextECItemId());
}

void OdDgItemTypeLibrary::detach(OdDgItemType& itemType)
{
  itemType.setSchemaReference(OdDgECSchemaReference());
  itemType.setOwner(nullptr);
}

void OdDgItemTypeLibrary::setItemType(unsigned index, OdDgItemType* itemType)
{
  if (!itemType)
    throw OdError(eNullObjectPointer);
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  assertWriteEnabled();
  Model& current = model();
  if (index >= current.itemTypes.size() || current.itemTypes[index].get() == itemType)
    return;
  if (itemType->getOwner() && itemType->getOwner() != this)
    throw OdError(eInvalidInput);
  // Two classes of one name, or one without, make the schema invalid:
  // such a replacement is refused and nothing changes.
  const OdString name = itemType->getName();
  const int named = current.indexOf(name);
  if (name.isEmpty() || (named >= 0 && named != static_cast<int>(index)))
    return;
  Model& m = changeModel();
  const OdDgItemTypePtr old = m.itemTypes[index];
  const OdDgECClassReference oldClass = old->getClassReference();
  detach(*old);
  m.itemTypes[index] = OdDgItemTypePtr(itemType);
  m.follow(*itemType);
  attach(*itemType);
  // A class of another name took the place: the old class is gone, as a
  // deleted one is (the others' uses of it, its instances).
  if (!oldClass.getClassName().isEmpty() && oldClass.getClassName() != name)
  {
    m.removeClass(oldClass.getSchemaName(), oldClass);
    removeItemTypeClass(oldClass);
  }
}

void OdDgItemTypeLibrary::addItemType(OdDgItemType* itemType)
{
  if (!itemType)
    throw OdError(eNullObjectPointer);
  // An item type belongs to one library: one held elsewhere is refused,
  // so that it never answers to two.
  if (itemType->getOwner() && itemType->getOwner() != this)
    throw OdError(eInvalidInput);
  Model& m = changeModel();
  const int at = m.indexOf(itemType->getName());
  if (at >= 0)
  {
    if (m.itemTypes[at].get() == itemType)
      return;
    detach(*m.itemTypes[at]);
    m.itemTypes[at] = OdDgItemTypePtr(itemType);
  }
  else
  {
    OdUInt32& counter = m.counterOf(*itemType);
    if (itemType->getEntryId() == 0)
      itemType->setEntryId(counter++);
    else
      m.follow(*itemType);
    m.itemTypes.push_back(OdDgItemTypePtr(itemType));
  }
  attach(*itemType);
}

void OdDgItemTypeLibrary::removeAt(unsigned index)
{
  Model& m = changeModel();
  if (index >= m.itemTypes.size())
    return;
  OdDgItemTypePtr gone = m.itemTypes[index];
  m.itemTypes.erase(m.itemTypes.begin() + index);
  const OdDgECClassReference ref = gone->getClassReference();
  // The other item types drop their uses of it (base classes, struct
  // properties), the database its instances.
  for (const OdDgItemTypePtr& t : m.itemTypes)
    t->removeClassReferences(ref);
  removeItemTypeClass(ref);
  detach(*gone);
}

void OdDgItemTypeLibrary::deleteItemType(unsigned index) { removeAt(index); }

void OdDgItemTypeLibrary::deleteItemType(const OdString& name)
{
  assertWriteEnabled();
  Model& m = changeModel();
  const int i = m.indexOf(name);
  if (i < 0)
    return;
  OdDgItemTypePtr gone = m.itemTypes[static_cast<unsigned>(i)];
  const OdDgECClassReference ref = gone->getClassReference();
  detach(*gone);
  // By name the uses go while the item type is still listed, so that it
  // drops its own uses of itself as well.
  for (const OdDgItemTypePtr& t : m.itemTypes)
    t->removeClassReferences(ref);
  removeItemTypeClass(ref);
  m.itemTypes.erase(m.itemTypes.begin() + i);
}


void OdDgItemTypeLibrary::assertLibraryWriteEnabled() { changeModel(); }

OdResult OdDgItemTypeLibrary::subErase(bool erasing)
{
  const OdResult res = applyErasedState(erasing);
  if (res != eOk || !erasing || elementId().isNull())
    return res;
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  // The schema as its document names it, which is how the item types read
  // from it, their instances and the other schemas know it; a record kept
  // as stored reads no model, and its name X-attribute names it then.
  const OdDgSchemaDocumentParts& p = model().parts;
  OdDgECSchemaReference erased(p.schemaName, p.version, p.namespacePrefix);
  if (p.schemaName.isEmpty())
    erased.set(getStoredName(), getStoredVersion(), p.namespacePrefix);
  schemaErased(erased);
  // Item types added here name the schema with the prefix (a read-only
  // container's reference goes without): that name goes too, when other.
  const OdDgECSchemaReference reported = getSchemaReference();
  if (!p.schemaName.isEmpty() && reported.getSchemaName() != erased.getSchemaName())
    schemaErased(reported);
  return res;
}

void OdDgItemTypeLibrary::renameClassReferences(const ClassReference& from, const ClassReference& to)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = model();
  const OdString own = getSchemaReference().getSchemaName();
  m.renameClass(own, from, to);
  // A class of another schema changed what the document says of it.
  if (from.getSchemaName() != own && m.parts.usesSchema(own, from.getSchemaName()))
    m_slot.markChanged(m);
}

void OdDgItemTypeLibrary::removeClassReferences(const OdDgECClassReference& removed)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdString own = getSchemaReference().getSchemaName();
  Model& m = model();
  if (!m.parts.usesSchema(own, removed.getSchemaName()))
    return;
  // Opened for write before anything goes, so that an undo brings back
  // what the removal takes; marked, so that the document is written (a
  // class of another schema changed what the document says of it).
  assertWriteEnabled();
  if (m.removeClass(own, removed) || removed.getSchemaName() != own)
    m_slot.markChanged(m);
}

bool OdDgItemTypeLibrary::renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  Model& m = model();
  if (!m.renameReference(from, to))
    return false;
  m_slot.markChanged(m);
  return true;
}





// The container: built through its own setters, read-only through the
// library's (copies out, no changes in).

const OdChar* const kOdDgXMLSchemaProvider = L"ECXDProvider";

bool OdDgXMLSchemaContainer::setContainerName(const OdString& name) { return renameSchema(name, false); }

void OdDgXMLSchemaContainer::setContainerDescription(const OdString& description)
{
  OdDgItemTypeLibrary::setDescription(description);
}

void OdDgXMLSchemaContainer::setRecordSettings(OdUInt32 first, OdUInt32 second)
{
  const OdUInt32 words[2] = {first, second};
  rewriteRecord(words, nullptr);
}

void OdDgXMLSchemaContainer::getRecordSettings(OdUInt32& first, OdUInt32& second) const
{
  const OdDgSchemaRecord record = getStoredRecord();
  first = record.word0;
  second = record.word2;
}

void OdDgXMLSchemaContainer::setProvider(const OdString& provider) { setStoredProvider(provider); }

OdString OdDgXMLSchemaContainer::getProvider() const { return getStoredProvider(); }

void OdDgXMLSchemaContainer::setVersion(const OdString& version)
{
  setSchemaVersion(version);
  setStoredVersion(version);
}

void OdDgXMLSchemaContainer::setLeadingData(const std::vector<OdUInt8>& bytes) { rewriteRecord(nullptr, &bytes); }

std::vector<OdUInt8> OdDgXMLSchemaContainer::getLeadingData() const
{
  const std::vector<OdUInt8> payload = getXmlData();
  if (payload.empty())
    return std::vector<OdUInt8>();
  OdDgTagDefinitionXmlPtr container = OdDgTagDefinitionXml::createObject();
  try
  {
    container->readFromBytes(payload);
  }
  catch (const OdError&)
  {
    return std::vector<OdUInt8>();
  }
  const std::shared_ptr<const std::vector<OdUInt8>> leading = container->getLeadingData();
  return leading ? *leading : std::vector<OdUInt8>();
}

void OdDgXMLSchemaContainer::setContainerSchemaReferences(const std::vector<OdDgECSchemaReference>& references)
{
  OdDgItemTypeLibrary::setSchemaReferences(references);
}

void OdDgXMLSchemaContainer::addContainerItemType(OdDgItemType* itemType) { OdDgItemTypeLibrary::addItemType(itemType); }

void OdDgXMLSchemaContainer::setContainerDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances)
{
  OdDgItemTypeLibrary::setDisplayOptions(namespaceText, hidden, hideInstances);
}

bool OdDgXMLSchemaContainer::setName(const OdString&) { return false; }

OdDgECSchemaReference OdDgXMLSchemaContainer::getSchemaReference() const
{
  return OdDgECSchemaReference(getName(), getVersion(), getNamespacePrefix());
}

void OdDgXMLSchemaContainer::setDescription(const OdString&) {}
void OdDgXMLSchemaContainer::setDisplayLabel(const OdString&) {}
void OdDgXMLSchemaContainer::setSchemaReferences(const std::vector<OdDgECSchemaReference>&) {}

OdDgItemTypePtr OdDgXMLSchemaContainer::getItemType(unsigned index) const
{
  OdDgItemTypePtr t = OdDgItemTypeLibrary::getItemType(index);
  return t.isNull() ? t : t->clone();
}

OdDgItemTypePtr OdDgXMLSchemaContainer::getItemType(const OdString& name) const
{
  OdDgItemTypePtr t = OdDgItemTypeLibrary::getItemType(name);
  return t.isNull() ? t : t->clone();
}

void OdDgXMLSchemaContainer::setItemType(unsigned, OdDgItemType*) {}
void OdDgXMLSchemaContainer::addItemType(OdDgItemType*) {}
void OdDgXMLSchemaContainer::deleteItemType(unsigned) {}
void OdDgXMLSchemaContainer::deleteItemType(const OdString&) {}
void OdDgXMLSchemaContainer::setRawDataFlag(bool) {}
OdResult OdDgXMLSchemaContainer::setRawData(const std::vector<OdUInt8>&) { return eNotApplicable; }
void OdDgXMLSchemaContainer::setDisplayOptions(const OdString&, bool, bool) {}
void OdDgXMLSchemaContainer::resetToDefaults() {}

// ---------------------------------------------------------------------------
// Undo images and other state blocks.


void OdDgItemTypeLibrary::preWriteFields(OdDgFiler* filer) const
{
  OdDgElement::preWriteFields(filer);
  if (!filer)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  m_slot.writeBlock(*filer, *this, !m_rawFlag, [this](const Model& m, OdDgFiler& f) {
    m.writeForm(f, getStoredVersion(), getWriteProviderFlag() ? OdString(L"ECXAProvider") : OdString());
  });
}

void OdDgItemTypeLibrary::postReadFields(OdDgFiler* filer)
{
  OdDgElement::postReadFields(filer);
  if (!filer)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  takeModel(OdDgSchemaModelSlot<Model>::readBlock(*filer));
}

void OdDgItemTypeLibrary::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  std::lock_guard<std::recursive_mutex> lock(m_slot.mutex());
  const OdDgItemTypeLibrary* from = dynamic_cast<const OdDgItemTypeLibrary*>(&other);
  takeModel(OdDgSchemaModelSlot<Model>::copyOf(from ? &from->m_slot : nullptr, database(),
                                               [](const Model& m, OdDgFiler& f) { m.writeForm(f, OdString(), OdString()); }));
}

void OdDgItemTypeLibrary::takeModel(std::unique_ptr<Model> fresh)
{
  m_slot.take(std::move(fresh), documentGeneration(), database(),
              [this](std::unique_ptr<Model> m) { installModel(std::move(m)); });
}

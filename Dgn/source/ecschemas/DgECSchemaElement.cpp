#include "ecschemas/DgECSchemaElement.h"

#include "ec/DgECClassLookupHook.h"
#include "ecschemas/DgECSchemaXmlReader.h"
#include "elements/DgECInstance.h"

namespace
{
std::vector<OdDgECSchemaReference> g_standardSchemas;

} // namespace

OdDgECSchema::OdDgECSchema() : OdDgSchemaBearing(*this, OdDgSchemaElementKind::kECSchema)
{
  initNewRecord(39, 235, false);
  // The properties word of a schema element: bits 6 and 10 set, 7 and 8
  // clear.
  for (const int bit : {6, 10})
    m_disp.setPropertyBit(bit, true);
  for (const int bit : {7, 8})
    m_disp.setPropertyBit(bit, false);
  syncHeaderBytes();
  initSchemaRecord(kOdDgSchemaRecordWord2);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

void odDgRegisterStandardECSchemas()
{
  // The list writes the schemas of the standard classes in the forms of
  // its own columns of the class table.
  g_standardSchemas.clear();
  for (const OdDgECStandardSchema& row : odDgStandardECSchemaRows())
    g_standardSchemas.push_back(OdDgECSchemaReference(odDgStandardECSchemaListedName(row),
                                                      OdString(row.listedVersion), OdString(row.listedPrefix)));
  OdDgECClassLookupHooks hooks = odDgECClassLookupHooks();
  hooks.findStandardSchemaByPrefix = &odDgStandardECSchemaOfPrefix;
  odDgSetECClassLookupHooks(hooks);
}

void odDgUnregisterStandardECSchemas()
{
  OdDgECClassLookupHooks hooks = odDgECClassLookupHooks();
  hooks.findStandardSchemaByPrefix = nullptr;
  odDgSetECClassLookupHooks(hooks);
  g_standardSchemas.clear();
}

const std::vector<OdDgECSchemaReference>& odDgStandardECSchemas() { return g_standardSchemas; }

bool odDgFindStandardECSchemaByName(const OdString& name, OdDgECSchemaReference& found)
{
  for (const OdDgECSchemaReference& s : g_standardSchemas)
    if (s.getSchemaName() == name)
    {
      found = s;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// The schema's model.

#include "database/DgDatabase.h"
#include "database/DgECRegistry.h"
#include "ec/DgECCustomAttribute.h"
#include "ecschemas/DgECSchemaSnapshot.h"
#include "extensions/DgNamedControls.h"
#include "tables/DgTables.h"
#include "xml/DgECNames.h"

// The document's model with the element behind it: what a class, property
// or custom attribute asks of its owner before it changes opens the element
// for write, and the renames inside a class reach the database.
class OdDgECSchema::Model : public OdDgECSchemaXmlModel
{
public:
  explicit Model(OdDgECSchema& element) : m_element(element) {}

  bool modified = false;
  // While the document is read nothing is a change.
  bool reading = false;
  // Read from an undo image or a copy rather than the document.
  bool fromBlock = false;
  // The document generation the model was read from or written to.
  OdUInt64 generation = 0;

  void prepareForChange() override
  {
    if (reading)
      return;
    m_element.assertWriteEnabled();
    modified = true;
  }
  // Renames reach the live instances through the database, as the item
  // type libraries' do: an instance an element holds changes with its
  // element open for write and is written back with it.
  void renamePropertyValues(const OdDgECClassReference& ownerClass, const OdString& oldName,
                            const OdString& newName) override
  {
    if (OdDgDatabase* db = m_element.database())
      db->renameECProperty(OdDgECClassKey{ownerClass.getSchemaName(), ownerClass.getClassName()}, oldName, newName);
  }
  void removePropertyValues(const OdDgECClassReference& ownerClass, const OdString& name) override
  {
    if (OdDgDatabase* db = m_element.database())
      db->removeECProperty(OdDgECClassKey{ownerClass.getSchemaName(), ownerClass.getClassName()}, name);
  }
  // A property that changes its type brings the values the live instances
  // of its class keep to its new definition, each element holding one
  // opened for write and written back with it; a text that reads as the
  // new type keeps its meaning, one that does not becomes the type's empty
  // value.
  void convertPropertyValues(const OdDgECClassReference& ownerClass, const OdString& name) override
  {
    OdDgDatabase* db = m_element.database();
    if (!db || ownerClass.getSchemaName().isEmpty())
      return;
    const OdDgECClassPtr cls = classes.get(OdDgECItemKey(ownerClass.getClassName(), OdString()));
    if (cls.isNull())
      return;
    OdDgECPropertyPtr property;
    for (OdUInt32 i = 0; i < cls->getPropertyCount() && property.isNull(); ++i)
    {
      OdDgECPropertyPtr p = cls->getPropertyAt(i);
      if (!p.isNull() && p->getName() == name)
        property = p;
    }
    if (property.isNull())
      return;
    const OdRxObjectPtr definition(property.get());
    db->convertECPropertyValues(OdDgECClassKey{ownerClass.getSchemaName(), ownerClass.getClassName()}, name,
                                [&](OdDgECPropertyInstance& value) { odDgConvertECPropertyValue(value, definition, db); });
  }
  void classRenamed(const OdDgECClassReference& oldClass, const OdDgECClassReference& newClass) override
  {
    // The name index follows the class's new name; base classes and
    // struct types naming the old one follow it too.
    classes.reindex();
    for (const OdDgECClassPtr& c : classes.items())
      if (c)
        c->renameClassReferences(oldClass, newClass);
    // The instances follow, and so do the other schema elements using the
    // class.
    if (OdDgDatabase* db = m_element.database())
      db->renameECClass(oldClass, newClass);
  }
  // Whether a custom attribute or class of the schema names that schema.
  bool contentNames(const OdString& schemaName) const
  {
    OdDgECSchemaReferenceArray used;
    for (OdUInt32 i = 0; i < getCustomAttributeCount(); ++i)
      odDgCollectSchemaReferences(getCustomAttributeAt(i), used);
    for (const OdDgECClassPtr& c : classes.items())
      if (c)
        odDgCollectSchemaReferences(*c, used);
    OdDgECSchemaReference found;
    return used.findByName(schemaName, found);
  }
  // What named a class that left the schema forgets it.
  void forgetClass(const OdDgECClassReference& cls)
  {
    removeCustomAttributesOf(cls);
    for (const OdDgECClassPtr& c : classes.items())
      if (c)
        c->removeClassReferences(cls);
  }
  // The custom attributes and classes bound to a database.
  void bindTo(OdDgDatabase* db)
  {
    bindCustomAttributes(db);
    for (const OdDgECClassPtr& c : classes.items())
      if (c)
        c->setDatabase(db);
  }
  // A schema that left: the reference to it goes, and so does whatever
  // the schema's own custom attributes and classes take from it.
  void forgetSchema(const OdDgECSchemaReference& schema)
  {
    for (unsigned i = 0; i < references.count(); ++i)
      if (references.getAt(i).getSchemaName() == schema.getSchemaName())
      {
        references.removeAt(i);
        break;
      }
    removeCustomAttributesOfSchema(schema.getSchemaName());
    for (const OdDgECClassPtr& c : classes.items())
      if (c)
        c->removeSchemaReferences(schema);
  }
  // After a name, version or prefix change: what inside the schema names
  // it by its old reference names the new one, its own generic custom
  // attributes included.
  void ownReferenceChanged(const OdDgECSchemaReference& before)
  {
    const OdDgECSchemaReference now = getSchemaReference();
    for (const OdDgECClassPtr& c : classes.items())
      if (c)
      {
        c->setSchemaReference(now);
        c->renameSchemaReferences(before, now);
      }
    stampContainerSchema();
  }
  bool anyChange() const
  {
    if (modified || anyCustomAttributeChanged())
      return true;
    for (const OdDgECClassPtr& c : classes.items())
      if (c->isModified())
        return true;
    return false;
  }
  void clearMarks()
  {
    modified = false;
    clearCustomAttributeMarks();
    for (const OdDgECClassPtr& c : classes.items())
      c->setModified(false);
  }

  // The in-memory form: the schema's seven texts, the namespace flag, the
  // provider (8 bits) and extended type (16 bits) flags, the references,
  // the custom attributes and the classes; then what the model keeps of
  // its document unread, and whether it changed since its document.
  void writeForm(OdDgFiler& f, bool provider, bool extendedType) const;
  // Fills a new model; OdError for a form that does not read.
  void readForm(OdDgFiler& f, OdDgDatabase* database);
  // Each class by its id and each property by its id, for telling renames.
  OdDgECSchemaSnapshot snapshot() const;

protected:
  void announceChange() override { prepareForChange(); }

private:
  OdDgECSchema& m_element;
};

OdDgECSchema::~OdDgECSchema()
{
  // Classes may outlive us in their callers' hands: they lose us.
  if (m_model)
    for (const OdDgECClassPtr& c : m_model->classes.items())
      if (c->getOwnerSchema() == m_model.get())
        c->setOwnerSchema(nullptr);
}

OdDgECSchema::Model& OdDgECSchema::model() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  const OdUInt64 generation = documentGeneration();
  if (m_model && m_model->generation == generation)
    return *m_model;
  auto* self = const_cast<OdDgECSchema*>(this);
  auto fresh = std::make_unique<Model>(*self);
  fresh->generation = generation;
  const OdString text = OdDgSchemaBearing::getXmlText();
  // A record kept in its stored form reads nothing: its model is empty and
  // stays unmarked, so the save writes the record as it came.
  if (!text.isEmpty())
  {
    fresh->reading = true;
    fresh->readXmlText(text, database());
    fresh->reading = false;
  }
  else
  {
    // Without a document the record still says what it is through its
    // name and version X-attributes, as the table holding it does.
    const OdString storedName = getStoredName(), storedVersion = getStoredVersion();
    if (!storedName.isEmpty())
      fresh->schemaName = storedName;
    if (!storedVersion.isEmpty())
      fresh->version = storedVersion;
  }
  if (fresh->version.isEmpty())
    fresh->version = L"01.00";
  if (fresh->xmlNamespace.isEmpty())
    fresh->xmlNamespace = kOdDgECXml2Namespace;
  fresh->clearMarks();
  if (m_model)
    for (const OdDgECClassPtr& c : m_model->classes.items())
      if (c->getOwnerSchema() == m_model.get())
        c->setOwnerSchema(nullptr);
  m_model = std::move(fresh);
  return *m_model;
}

bool OdDgECSchema::keptAsStored() const
{
  // A model that came through an undo image or a copy is the truth even
  // while the record under it does not read (its chunks not back yet).
  if (m_model && m_model->fromBlock)
    return false;
  return isXmlNotParsed() && getStoredRecord().payloadSize != 0;
}

OdDgECSchema::Model& OdDgECSchema::changeModel()
{
  assertWriteEnabled();
  // A record whose document did not read has an empty model: a document
  // written from it would replace the schema by nothing. It is kept as
  // it came; a new document comes in through setXmlText only.
  if (keptAsStored())
    throw OdError(eNotApplicable);
  Model& m = model();
  m.modified = true;
  return m;
}

OdSmartPtr<OdDgElementIterator> OdDgECSchema::createChildIterator(bool atBeginning, bool skipErased) const
{
  return newChildIterator(atBeginning, skipErased);
}

OdUInt32 OdDgECSchema::reservedOperation(OdUInt32, OdUInt32)
{
  assertWriteEnabled();
  return 0;
}

bool OdDgECSchema::isModelModified() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  if (!m_model || m_model->generation != documentGeneration() || keptAsStored())
    return false;
  // A model from a block over a record that does not read is written, or
  // the record would be saved as it stands.
  return m_model->anyChange() ||
         (m_model->fromBlock && isXmlNotParsed() && getStoredRecord().payloadSize != 0);
}

OdResult OdDgECSchema::updateDocument()
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  if (!isModelModified())
    return eOk;
  Model& m = *m_model;
  const OdResult res = setXmlText(m.writeXmlText());
  if (res != eOk)
    return res;
  // The document now is the model: it is not read again.
  m.clearMarks();
  m.generation = documentGeneration();
  return eOk;
}

bool OdDgECSchema::pendingDocument(OdString& text) const
{
  if (keptAsStored())
    return false;
  if (isModelModified() || OdDgSchemaBearing::getXmlText().isEmpty())
  {
    text = model().writeXmlText();
    return true;
  }
  return false;
}

OdString OdDgECSchema::getXmlText() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return currentXmlText();
}

std::vector<OdUInt8> OdDgECSchema::getXmlData() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return currentXmlData();
}

void OdDgECSchema::prepareForSave()
{
  const OdResult res = updateDocument();
  if (res != eOk)
    throw OdError(res);
}

OdString OdDgECSchema::getName() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().schemaName;
}

OdString OdDgECSchema::getNamespacePrefix() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().namespacePrefix;
}

OdString OdDgECSchema::getVersion() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().version;
}

OdDgECSchemaReference OdDgECSchema::getSchemaReference() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().getSchemaReference();
}

namespace
{
OdDgECSchemaSnapshot schemaOnly(const OdDgECSchemaReference& schema)
{
  OdDgECSchemaSnapshot s;
  s.schema = schema;
  return s;
}
} // namespace

void OdDgECSchema::setName(const OdString& name)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  Model& m = changeModel();
  const OdDgECSchemaSnapshot before = schemaOnly(m.getSchemaReference());
  m.schemaName = odDgEncodeECName(name);
  const OdDgECSchemaReference now = m.getSchemaReference();
  m.ownReferenceChanged(before.schema);
  odDgApplyECSchemaChanges(before, schemaOnly(now), database());
  // The table holding the schema finds it by its new name from now on, as
  // it finds a renamed library or tag set, also where an earlier member
  // has that name (reading the names again would give it to that one).
  // Told before the stored name changes, while its entry is still ours.
  OdDgDatabase* db = database();
  if (before.schema.getSchemaName() != m.schemaName && db && !elementId().isNull())
  {
    OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
    if (!table.isNull() && table->has(elementId()))
      table->rename(odDgTagSetTableEntryName(*this), odDgTagSetTableEntryName(m.schemaName), elementId());
  }
  setStoredName(m.schemaName);
  // The other schema elements referring to the schema follow once it
  // answers to its new name (its instances followed above).
  if (db && !elementId().isNull())
    db->renameECSchema(before.schema, now);
}

void OdDgECSchema::setNamespacePrefix(const OdString& prefix)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  Model& m = changeModel();
  const OdDgECSchemaReference before = m.getSchemaReference();
  m.namespacePrefix = odDgEncodeECName(prefix);
  m.ownReferenceChanged(before);
}

void OdDgECSchema::setVersion(const OdString& version)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  Model& m = changeModel();
  const OdDgECSchemaReference before = m.getSchemaReference();
  m.version = version;
  m.ownReferenceChanged(before);
  setStoredVersion(version);
  OdDgDatabase* db = database();
  if (db && !elementId().isNull())
    db->renameECSchema(before, m.getSchemaReference());
}

OdString OdDgECSchema::getDisplayLabel() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return odDgDecodeECName(model().displayLabel);
}

void OdDgECSchema::setDisplayLabel(const OdString& label)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  changeModel().displayLabel = odDgEncodeECName(label, true);
}

OdString OdDgECSchema::getDescription() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().description;
}

void OdDgECSchema::setDescription(const OdString& description)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  changeModel().description = description;
}

bool OdDgECSchema::getEcNamespaceFlag() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().hasEcNamespace;
}

void OdDgECSchema::setEcNamespaceFlag(bool on)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  Model& m = changeModel();
  m.hasEcNamespace = on;
  if (on && m.ecNamespace.isEmpty())
    m.ecNamespace = kOdDgECXml2Namespace;
}

unsigned OdDgECSchema::getReferencedSchemaCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().references.count();
}

OdDgECSchemaReference OdDgECSchema::getReferencedSchemaAt(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().references.getAt(index);
}

void OdDgECSchema::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  OdDgECSchemaReferenceArray held;
  {
    std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
    if (keptAsStored())
      return;
    const Model& m = model();
    for (unsigned i = 0; i < m.references.count(); ++i)
      held.append(m.references.getAt(i), false);
  }
  for (unsigned i = 0; i < held.count(); ++i)
  {
    const OdDgElementId schema = held.getAt(i).findSchema(db);
    if (!schema.isNull() && schema != elementId())
      report(schema);
  }
}

void OdDgECSchema::addReferencedSchema(const OdDgECSchemaReference& reference, bool flag)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  assertWriteEnabled();
  // A schema does not refer to itself: its document would list itself.
  if (reference.getSchemaName() == model().schemaName)
    return;
  changeModel().references.append(reference, flag);
}

void OdDgECSchema::addReferencedSchemaIfAbsent(const OdDgECSchemaReference& reference)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  assertWriteEnabled();
  OdDgECSchemaReference found;
  if (reference.isEmpty() || reference.getSchemaName() == model().schemaName ||
      model().references.findByName(reference.getSchemaName(), found))
    return;
  changeModel().references.append(reference, true);
}

void OdDgECSchema::addReferencedSchemas(const OdDgECSchemaReferenceArray& references)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  if (references.count() == 0)
    return;
  changeModel();
  for (unsigned i = 0; i < references.count(); ++i)
    addReferencedSchemaIfAbsent(references.getAt(i));
}

bool OdDgECSchema::setReferencedSchemaAt(unsigned index, const OdDgECSchemaReference& reference)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  assertWriteEnabled();
  // A refusal leaves the schema unmarked.
  const Model& now = model();
  if (index >= now.references.count() || reference.isEmpty() || reference.getSchemaName() == now.schemaName)
    return false;
  // The same schema under another version or prefix may replace itself.
  const OdString held = now.references.getAt(index).getSchemaName();
  if (held != reference.getSchemaName() && now.contentNames(held))
    return false;
  Model& m = changeModel();
  return m.references.setAt(index, reference, m.references.getFlagByName(held));
}

bool OdDgECSchema::renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  OdDgECSchemaReference held;
  if (to.isEmpty() || from.getSchemaName() == model().schemaName ||
      !model().references.findByName(from.getSchemaName(), held))
    return false;
  Model& m = changeModel();
  for (unsigned i = 0; i < m.references.count(); ++i)
    if (m.references.getAt(i).getSchemaName() == from.getSchemaName())
    {
      m.references.setAt(i, to, m.references.getFlagByName(from.getSchemaName()));
      break;
    }
  for (const OdDgECClassPtr& c : m.classes.items())
    if (c)
      c->renameSchemaReferences(held, to);
  return true;
}

unsigned OdDgECSchema::renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  OdDgECSchemaReference held;
  if (from.getSchemaName() == model().schemaName || !model().references.findByName(from.getSchemaName(), held))
    return getClassCount();
  Model& m = changeModel();
  for (const OdDgECClassPtr& c : m.classes.items())
    if (c)
      c->renameClassReferences(from, to);
  return getClassCount();
}

bool OdDgECSchema::removeClassReferences(const OdDgECClassReference& removed)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  OdDgECSchemaReference held;
  if (removed.getSchemaName() == model().schemaName || !model().references.findByName(removed.getSchemaName(), held))
    return false;
  changeModel().forgetClass(removed);
  return true;
}

unsigned OdDgECSchema::removeSchemaReferences(const OdDgECSchemaReference& removed)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  // Nothing of the schema itself, and nothing changes (or is marked) for a
  // schema neither referred to nor named by the content.
  const Model& now = model();
  const OdString& name = removed.getSchemaName();
  OdDgECSchemaReference held;
  if (name.isEmpty() || name == now.schemaName ||
      (!now.references.findByName(name, held) && !now.contentNames(name)))
    return getClassCount();
  changeModel().forgetSchema(removed);
  return getClassCount();
}

void OdDgECSchema::setDatabase()
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  // Binding is no change of the schema: nothing is marked.
  OdDgDatabase* db = database();
  model().bindTo(db);
}

bool OdDgECSchema::removeReferencedSchemaAt(unsigned index)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  assertWriteEnabled();
  // A refusal leaves the schema unmarked.
  const Model& now = model();
  if (index >= now.references.count() || now.contentNames(now.references.getAt(index).getSchemaName()))
    return false;
  return changeModel().references.removeAt(index);
}

unsigned OdDgECSchema::getCustomAttributeCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().OdDgECCustomAttributeHolder::getCustomAttributeCount();
}

OdDgECClassInstancePtr OdDgECSchema::findCustomAttribute(const OdDgECClassReference& cls) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().getCustomAttribute(cls);
}

OdDgECClassInstancePtr OdDgECSchema::getCustomAttributeAt(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().OdDgECCustomAttributeHolder::getCustomAttributeAt(index);
}

bool OdDgECSchema::addCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return changeModel().OdDgECCustomAttributeHolder::addCustomAttribute(instance);
}

bool OdDgECSchema::removeCustomAttribute(const OdDgECClassReference& cls)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return changeModel().OdDgECCustomAttributeHolder::removeCustomAttribute(cls);
}

bool OdDgECSchema::addOrReplaceCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return changeModel().OdDgECCustomAttributeHolder::setCustomAttribute(instance);
}

bool OdDgECSchema::setCustomAttributeAt(unsigned index, const OdDgECClassInstancePtr& instance)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  Model& m = changeModel();
  if (index >= m.OdDgECCustomAttributeHolder::getCustomAttributeCount())
    return false;
  return m.OdDgECCustomAttributeHolder::setCustomAttributeAt(index, instance);
}

bool OdDgECSchema::removeCustomAttributeAt(unsigned index)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return changeModel().OdDgECCustomAttributeHolder::removeCustomAttributeAt(index);
}

unsigned OdDgECSchema::getClassCount() const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().classes.size();
}

OdDgECClassPtr OdDgECSchema::findClass(const OdString& name) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().classes.get(OdDgECItemKey(odDgEncodeECName(name), OdString()));
}

OdDgECClassPtr OdDgECSchema::getClassAt(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return model().classes.getAt(index);
}

bool OdDgECSchema::enter(const OdDgECClassPtr& cls, bool replace)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  if (cls.isNull())
    return false;
  Model& m = changeModel();
  if (!(replace ? m.classes.set(cls) : m.classes.add(cls)))
    return false;
  // The list holds a copy of a class another schema owns: give the held
  // one (found by name) our reference and us as its owner.
  OdDgECClassPtr held = m.classes.get(OdDgECItemKey(cls->getName(), OdString()));
  if (held.isNull())
    return false;
  adopt(m, held);
  return true;
}

void OdDgECSchema::adopt(Model& m, const OdDgECClassPtr& held)
{
  odDgAttachECClassToSchema(held.get(), &m);
}

OdDgDatabase* OdDgECSchema::residentDatabase() const
{
  return elementId().isNull() ? nullptr : database();
}

bool OdDgECSchema::noInstancesOf(const OdString& encodedName) const
{
  OdDgDatabase* db = residentDatabase();
  return !db || !db->ecRegistry().hasClass(OdDgECClassKey{model().schemaName, encodedName});
}

bool OdDgECSchema::canRemoveClass(const OdString& name) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  return noInstancesOf(odDgEncodeECName(name));
}

bool OdDgECSchema::canRemoveClassAt(unsigned index) const
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  // The held name is encoded already.
  const OdDgECClassPtr held = model().classes.getAt(index);
  return held.isNull() || noInstancesOf(held->getName());
}

bool OdDgECSchema::setClassAt(unsigned index, const OdDgECClassPtr& cls, bool force)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  if (cls.isNull() || index >= getClassCount() || (!force && !canRemoveClassAt(index)))
    return false;
  // A class without a name, or of a name held at another position, is
  // refused before the model is marked.
  const int holder = model().classes.indexOf(OdDgECItemKey(cls->getName(), OdString()));
  if (cls->getName().isEmpty() || (holder >= 0 && static_cast<unsigned>(holder) != index))
    return false;
  Model& m = changeModel();
  const OdString oldName = m.classes.getAt(index)->getName();
  if (!m.classes.setAt(index, cls))
    return false;
  const OdDgECClassPtr held = m.classes.getAt(index);
  adopt(m, held);
  if (!oldName.isEmpty() && oldName != held->getName())
  {
    OdDgECClassReference gone;
    gone.setFromSchema(oldName, m.getSchemaReference());
    m.forgetClass(gone);
    // The database's instances of the old class (a forced replacement)
    // now belong to the class that took its place.
    if (OdDgDatabase* db = residentDatabase())
      db->renameECClassInstances(OdDgECClassKey{m.schemaName, oldName}, OdDgECClassKey{m.schemaName, held->getName()});
  }
  return true;
}

bool OdDgECSchema::addClass(const OdDgECClassPtr& cls) { return enter(cls, false); }

bool OdDgECSchema::addOrReplaceClass(const OdDgECClassPtr& cls) { return enter(cls, true); }

bool OdDgECSchema::removeClass(const OdString& name, bool force)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  // Absent, the index is past the end and nothing is removed.
  const int index = model().classes.indexOf(OdDgECItemKey(odDgEncodeECName(name), OdString()));
  return removeClassAt(static_cast<unsigned>(index), force);
}

bool OdDgECSchema::removeClassAt(unsigned index, bool force)
{
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  // A removal that removes nothing leaves the model unmarked, so the save
  // keeps the document as read.
  if (model().classes.getAt(index).isNull() || (!force && !canRemoveClassAt(index)))
    return false;
  Model& m = changeModel();
  const OdDgECClassPtr held = m.classes.getAt(index);
  // The key before the list lets the class go (and forgets its schema).
  const OdDgECClassKey key{m.schemaName, held->getName()};
  if (!m.classes.removeAt(index))
    return false;
  // What named the class (base classes, struct types, custom attributes)
  // would name nothing now, nor would the database's instances of it.
  OdDgECClassReference gone;
  gone.setFromSchema(key.className, m.getSchemaReference());
  m.forgetClass(gone);
  if (OdDgDatabase* db = residentDatabase())
    db->removeECClassInstances(key);
  return true;
}

OdResult OdDgECSchema::subErase(bool erasing)
{
  const OdResult res = applyErasedState(erasing);
  OdDgDatabase* db = elementId().isNull() ? nullptr : database();
  if (res != eOk || !erasing || !db)
    return res;
  // A record kept as stored reads no model: its name X-attribute names it.
  OdString name = getStoredName();
  if (name.isEmpty())
    name = getName();
  // The instances of its classes go, and the other schema elements drop
  // their references to it.
  OdDgECSchemaReference erased = getSchemaReference();
  erased.set(name, erased.getVersion().isEmpty() ? getStoredVersion() : erased.getVersion(), erased.getPrefix());
  db->removeECSchema(erased);
  return res;
}

// ---------------------------------------------------------------------------
// Undo records and other in-memory state blocks.

#include "ec/DgECForms.h"
#include "storage/DgFiler.h"
#include "OdMemoryStream.h"

void OdDgECSchema::Model::writeForm(OdDgFiler& f, bool provider, bool extendedType) const
{
  for (const OdString* text :
       {&schemaName, &displayLabel, &description, &version, &namespacePrefix, &xmlNamespace, &ecNamespace})
    OdDgECForms::writeText(f, *text);
  f.writeInt8(hasEcNamespace ? 1 : 0);
  f.writeInt8(provider ? 1 : 0);
  f.writeInt16(extendedType ? 1 : 0);
  references.writeFields(&f);
  OdDgECForms::writeCustomAttributes(f, customAttributes());
  odDgWriteECClassList(classes, f);
  writeKeptForm(f);
  f.writeInt16(anyChange() ? 1 : 0);
}

void OdDgECSchema::Model::readForm(OdDgFiler& f, OdDgDatabase* database)
{
  reading = true;
  for (OdString* text : {&schemaName, &displayLabel, &description, &version, &namespacePrefix, &xmlNamespace, &ecNamespace})
    *text = OdDgECForms::readText(f);
  hasEcNamespace = f.readInt8() != 0;
  // The two X-attribute flags travel in the block's X-attributes, which
  // follow and are the truth.
  f.readInt8();
  f.readInt16();
  if (!references.readFields(&f))
    throw OdError(eInvalidInput);
  OdDgECForms::readCustomAttributes(f, database, customAttributesToReplace());
  stampContainerSchema();
  odDgReadECClassList(classes, f, database);
  readKeptForm(f);
  const bool changed = f.readInt16() != 0;
  fromBlock = true;
  for (const OdDgECClassPtr& c : classes.items())
    if (c)
      c->setOwnerSchema(this);
  reading = false;
  // A model that equalled its document still does: the record it came
  // with holds that document, and a save writes the record as it is.
  if (changed)
    modified = true;
  else
    clearMarks();
}

OdDgECSchemaSnapshot OdDgECSchema::Model::snapshot() const
{
  OdDgECSchemaSnapshot s;
  s.schema = getSchemaReference();
  for (const OdDgECClassPtr& c : classes.items())
  {
    if (!c)
      continue;
    if (c->getId() != 0)
      s.classes[c->getId()] = c->getClassReference();
    c->collectPropertyIds(s.properties);
  }
  return s;
}

void OdDgECSchema::preWriteFields(OdDgFiler* filer) const
{
  OdDgElement::preWriteFields(filer);
  if (!filer)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  // Asking for the generation reads the record again only when the model
  // exists: a schema nobody read stays unread.
  const bool inMemory = m_model && m_model->generation == documentGeneration() && !keptAsStored();
  filer->writeInt16(inMemory ? 0 : 1);
  if (inMemory)
    m_model->writeForm(*filer, getWriteProviderFlag(), getWriteExtendedTypeFlag());
}

void OdDgECSchema::postReadFields(OdDgFiler* filer)
{
  OdDgElement::postReadFields(filer);
  if (!filer)
    return;
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  std::unique_ptr<Model> fresh;
  if (filer->readInt16() == 0)
  {
    // Read aside: a form cut short leaves the model as it was.
    fresh = std::make_unique<Model>(*this);
    fresh->readForm(*filer, database());
  }
  takeModel(std::move(fresh));
}

void OdDgECSchema::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  std::lock_guard<std::recursive_mutex> lock(m_modelMutex);
  const OdDgECSchema* from = dynamic_cast<const OdDgECSchema*>(&other);
  if (!from || !from->m_model || !from->m_model->fromBlock)
  {
    takeModel(nullptr);
    return;
  }
  // An undo puts its image back through a scratch element, which read the
  // model: it comes over through its form, bound to this element.
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdSmartPtr<OdDgCopyFiler> f = OdDgCopyFiler::createObject(stream.get(), database());
  from->m_model->writeForm(*f, false, false);
  f->rewind();
  auto fresh = std::make_unique<Model>(*this);
  fresh->readForm(*f, database());
  takeModel(std::move(fresh));
}

void OdDgECSchema::takeModel(std::unique_ptr<Model> fresh)
{
  // The model the element showed until now (the record under it was
  // replaced already).
  const bool hadModel = m_model != nullptr;
  const OdDgECSchemaSnapshot before = hadModel ? m_model->snapshot() : OdDgECSchemaSnapshot();
  if (m_model)
    for (const OdDgECClassPtr& c : m_model->classes.items())
      if (c->getOwnerSchema() == m_model.get())
        c->setOwnerSchema(nullptr);
  m_model.reset();
  // Without one the record just taken is the truth, read again when first
  // asked for.
  if (!fresh)
    return;
  fresh->generation = documentGeneration();
  const OdDgECSchemaSnapshot after = fresh->snapshot();
  m_model = std::move(fresh);
  if (hadModel)
    odDgApplyECSchemaChanges(before, after, database());
}

// The schema document of an item type library or XML custom schema
// container taken apart: the schema's own attributes, its references and
// its classes. What the model does not hold (custom attributes of the
// schema, unknown attributes and children) stays in the root as it was
// read, in its place, and a regenerated document writes it back there.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ec/DgECReferences.h"
#include "OdError.h"
#include "ecschemas/DgECSchemaSnapshot.h"
#include "ecschemas/DgECSchemaXmlReader.h"
#include "elements/DgItemTypes.h"
#include "itemtypes/DgItemType.h"
#include "xml/DgECNames.h"
#include "xml/DgProcessedXml.h"
#include "storage/DgFiler.h"

// The header's fields (ecschemas/DgECSchemaXmlReader.h) of a schema made
// here: version "01.00", both namespaces kOdDgECXmlNamespace; one read
// keeps its own, and where it lacks them the version "01.00", the prefix
// its display label and the namespaces those of one made here.
struct OdDgSchemaDocumentParts : OdDgECSchemaHeader
{
  OdDgSchemaDocumentParts()
  {
    version = OdString(L"01.00");
    xmlNamespace = OdString(kOdDgECXmlNamespace);
    ecNamespace = OdString(kOdDgECXmlNamespace);
  }
  // As read: a reference without a version is of "01.00".
  std::vector<OdDgECSchemaReference> references;
  // The root as read, without the classes (taken out into `classes`).
  OdDgProcessedXmlItemList root = OdDgProcessedXmlItemList::constructNamed(OdString(L"ECSchema"));
  std::vector<OdDgProcessedXmlItemList> classes;

  // False, the parts unchanged, for a text that does not parse or whose
  // root is not ECSchema.
  bool read(const OdString& text);
  // The document of the parts with the given classes: the root's other
  // content in its order, the references where the first one stood (else
  // at the front of the children), the classes where the first one stood
  // (else at the end). Empty optional attributes are left out unless the
  // document read had them.
  // `emptyLabels`: a new root carries "displayLabel" and "description"
  // even when empty (an item type library's document always names them; a
  // custom schema container's only when it has them).
  OdString write(const std::vector<OdDgProcessedXmlItemList>& classElements, bool emptyLabels = false) const;
  // Whether the schema's item types can use classes of the named schema:
  // their own (`own`) or one it refers to.
  bool usesSchema(const OdString& own, const OdString& schemaName) const
  {
    if (schemaName == own)
      return true;
    for (const OdDgECSchemaReference& r : references)
      if (r.getSchemaName() == schemaName)
        return true;
    return false;
  }
};

class OdDgSchemaBearing;
// Whether an element holds a record that did not assemble or read (not an
// empty new one): it is written back as it came, never regenerated.
bool odDgIsKeptAsStored(const OdDgSchemaBearing& element);

// The database's key of an item type's class, and the instance value type
// of a property type (a struct class's name: nested instances).
OdDgECClassKey odDgItemTypeRegistryKey(const OdDgECClassReference& reference);
OdDgECPropertyInstance::ValueType odDgItemTypeValueType(OdDgItemTypeProperty::ItemTypeValueType type);

// The standard schemas a new library or custom schema container refers
// to, in their order and under the prefixes libraries give them (the
// class table's library columns).
std::vector<OdDgECSchemaReference> odDgLibraryStandardECSchemas();

// What a library and a custom schema container hold of their document:
// the parts, the item types read or added (`Ptr` is the smart pointer of
// either kind of item type), the changed mark and the document generation
// the model was read from or last written to.
template <class Ptr>
struct OdDgSchemaModel
{
  OdDgSchemaDocumentParts parts;
  std::vector<Ptr> itemTypes;
  bool modified = false;
  OdUInt64 generation = 0;
  // Read from an undo image or a copy rather than the document: the truth
  // even while the record under it does not read (its chunks not back
  // yet), and then written before a save.
  bool fromBlock = false;
  // Whether a new document names an empty display label and description.
  bool writesEmptyLabels = false;

  // By the name plain or encoded; case counts.
  int indexOf(const OdString& name) const
  {
    const OdString encoded = odDgEncodeECName(name);
    for (std::size_t i = 0; i < itemTypes.size(); ++i)
      if (itemTypes[i]->getName() == encoded)
        return static_cast<int>(i);
    return -1;
  }
  // Null past the count or for a name no item type has.
  Ptr at(unsigned index) const { return index < itemTypes.size() ? itemTypes[index] : Ptr(); }
  Ptr named(const OdString& name) const
  {
    const int i = indexOf(name);
    return i < 0 ? Ptr() : itemTypes[static_cast<std::size_t>(i)];
  }
  // The entry of `references` naming the schema; null for none.
  const OdDgECSchemaReference* referenceTo(const OdString& schemaName) const
  {
    for (const OdDgECSchemaReference& r : parts.references)
      if (r.getSchemaName() == schemaName)
        return &r;
    return nullptr;
  }
  // A class of another schema as this document names it: with the prefix
  // its reference to that schema gives, which may differ from the one the
  // schema gives itself.
  OdDgECClassReference asReferred(const OdString& own, const OdDgECClassReference& cls) const
  {
    const OdDgECSchemaReference* r = cls.getSchemaName() == own ? nullptr : referenceTo(cls.getSchemaName());
    return r ? OdDgECClassReference(cls.getClassName(), *r) : cls;
  }
  // A class renamed or removed reaches the item types when its schema is
  // the own one (`own`) or one referred to.
  void renameClass(const OdString& own, const OdDgECClassReference& from, const OdDgECClassReference& to) const
  {
    if (parts.usesSchema(own, from.getSchemaName()))
      for (const Ptr& t : itemTypes)
        t->renameClassReferences(asReferred(own, from), asReferred(own, to));
  }
  // True when an item type lost something.
  bool removeClass(const OdString& own, const OdDgECClassReference& removed) const
  {
    bool gone = false;
    if (parts.usesSchema(own, removed.getSchemaName()))
      for (const Ptr& t : itemTypes)
        gone = t->removeClassReferences(asReferred(own, removed)) || gone;
    return gone;
  }
  // Another schema's new name, version or prefix: the first entry naming
  // it takes them, and the item types' uses of it follow (from the prefix
  // this document gave it). False, nothing changed, without such an entry.
  bool renameReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
  {
    for (OdDgECSchemaReference& r : parts.references)
      if (r.getSchemaName() == from.getSchemaName())
      {
        const OdDgECSchemaReference was = r;
        r = to;
        for (const Ptr& t : itemTypes)
          t->renameSchemaReference(was, to);
        return true;
      }
    return false;
  }
  bool changed() const
  {
    if (modified)
      return true;
    for (const Ptr& t : itemTypes)
      if (t->isModified())
        return true;
    return false;
  }
  // The document the model writes: its parts around its item types'
  // classes.
  OdString document() const
  {
    std::vector<OdDgProcessedXmlItemList> classes;
    for (const Ptr& t : itemTypes)
    {
      OdDgProcessedXmlItemList item;
      t->writeXml(item, parts.schemaName);
      classes.push_back(item);
    }
    return parts.write(classes, writesEmptyLabels);
  }
  // Writes the document of the model into the element when it changed;
  // eNotApplicable, nothing written, for a record kept as stored.
  template <class Element>
  OdResult write(Element& element)
  {
    const bool kept = odDgIsKeptAsStored(element);
    if (!changed() && !(fromBlock && kept))
      return eOk;
    // A record kept in its stored form goes back as it came: a model that
    // never read it must not replace it with an empty schema.
    if (kept && !fromBlock)
      return eNotApplicable;
    // The document store's own setter: an element's public one may ask
    // the model again, which is the one being written.
    const OdResult res = static_cast<OdDgSchemaBearing&>(element).setXmlText(document());
    if (res != eOk)
      return res;
    // The document now is the model: it is not read again.
    modified = false;
    generation = element.documentGeneration();
    return eOk;
  }
};

// The model an item type library or custom schema container holds, and
// the lock guarding it: read from the element's document when missing or
// stale, marked when changed, written back before a save. The element
// (`Element`) is an OdDgSchemaBearing writing through its setXmlText.
class OdDgDatabase;
class OdDgFiler;
// Writes a form into a memory copy filer of the database and reads it back
// from the start.
void odDgCopyThroughForm(OdDgDatabase* database, const std::function<void(OdDgFiler&)>& write,
                         const std::function<void(OdDgFiler&)>& read);

template <class Model>
class OdDgSchemaModelSlot
{
public:
  std::recursive_mutex& mutex() const { return m_mutex; }
  Model* get() const { return m_model.get(); }
  // The model read from (or last written to) that document generation;
  // null when there is none or it is stale.
  Model* current(OdUInt64 generation) const
  {
    return m_model && m_model->generation == generation ? m_model.get() : nullptr;
  }
  template <class F>
  void eachItemType(F f) const
  {
    if (m_model)
      for (const auto& t : m_model->itemTypes)
        f(t);
  }
  // The fresh model takes the old one's place: the old one's item types
  // leave first, the new one's join once it is in place (joining may read
  // the new model's parts). Answers the model now held: null when `fresh`
  // was, as when the record is to be read again on first use.
  template <class Leave, class Join>
  Model* replace(std::unique_ptr<Model> fresh, Leave leave, Join join) const
  {
    eachItemType(leave);
    m_model = std::move(fresh);
    eachItemType(join);
    return m_model.get();
  }
  // A model from a state block or a copy (or none) takes the held one's
  // place through `install`; what it renames or removes against the held
  // one reaches the database's users. Without a held model there is
  // nothing anyone used; without a fresh one the record is the truth,
  // read again when first asked for.
  template <class Install>
  void take(std::unique_ptr<Model> fresh, OdUInt64 generation, OdDgDatabase* database, Install install) const
  {
    const bool tell = m_model && fresh;
    const OdDgECSchemaSnapshot before = m_model ? m_model->snapshot() : OdDgECSchemaSnapshot();
    if (fresh)
      fresh->generation = generation;
    const OdDgECSchemaSnapshot after = fresh ? fresh->snapshot() : OdDgECSchemaSnapshot();
    install(std::move(fresh));
    if (tell)
      odDgApplyECSchemaChanges(before, after, database);
  }
  // A state block: 16-bit 0 and the model's form while the model is the
  // element's (current, and not standing over a record kept as stored
  // that it never read); 1 alone otherwise. `usable` false writes 1 too.
  // The generation is asked for only when a model exists: an element
  // nobody read stays unread.
  template <class Element, class Write>
  void writeBlock(OdDgFiler& filer, const Element& element, bool usable, Write write) const
  {
    const Model* m = m_model.get();
    const bool inMemory = usable && m && m->generation == element.documentGeneration() &&
                          (m->fromBlock || !odDgIsKeptAsStored(element));
    filer.writeInt16(inMemory ? 0 : 1);
    if (inMemory)
      write(*m, filer);
  }
  // The model a state block holds, null for none. Read aside: a form cut
  // short throws and leaves the held model as it was.
  static std::unique_ptr<Model> readBlock(OdDgFiler& filer)
  {
    if (filer.readInt16() != 0)
      return nullptr;
    auto fresh = std::make_unique<Model>();
    fresh->readForm(filer);
    return fresh;
  }
  // A copy of another element's model through its form (the other
  // element's item types answer to it); null when the other one holds
  // no model of its own state blocks.
  template <class Write>
  static std::unique_ptr<Model> copyOf(const OdDgSchemaModelSlot* from, OdDgDatabase* database, Write write)
  {
    const Model* m = from ? from->get() : nullptr;
    if (!m || !m->fromBlock)
      return nullptr;
    auto fresh = std::make_unique<Model>();
    odDgCopyThroughForm(
      database, [&](OdDgFiler& f) { write(*m, f); }, [&](OdDgFiler& f) { fresh->readForm(f); });
    return fresh;
  }
  static Model& markChanged(Model& model)
  {
    model.modified = true;
    return model;
  }
  // Whether the model changed since its document was read or written.
  template <class Element>
  bool isModified(const Element& element) const
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_model && m_model->generation == element.documentGeneration() &&
           (m_model->changed() || (m_model->fromBlock && odDgIsKeptAsStored(element)));
  }
  // The document a save would write, while it differs from the record's
  // (the model changed, or came from a state block over a record that
  // does not read): the element answers with it, the record changing only
  // at the save. False, the record's document the answer, otherwise and
  // for a record kept as stored that the model never read. No model is
  // read for it.
  template <class Element>
  bool pendingDocument(const Element& element, OdString& text) const
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!isModified(element) || (odDgIsKeptAsStored(element) && !m_model->fromBlock))
      return false;
    text = m_model->document();
    return true;
  }
  // Writes the document of a changed model now (eOk when unchanged).
  template <class Element>
  OdResult update(Element& element)
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return isModified(element) ? m_model->write(element) : eOk;
  }

private:
  mutable std::recursive_mutex m_mutex;
  mutable std::unique_ptr<Model> m_model;
};

class OdDgFiler;
// What the in-memory forms (undo images, copies) of a library and a custom
// schema container share. The parts: the references (a 32-bit count, then
// name, version and prefix of each), then the root as held, which keeps
// the schema's custom attributes and what else the model does not read,
// and the places of the references and classes, in the item form of
// OdDgECForms. Reading fills the parts given; OdError for a form that does
// not read (counts the stream cannot hold, a stream that ends early).
void odDgWriteSchemaPartsForm(OdDgFiler& filer, const OdDgSchemaDocumentParts& parts);
void odDgReadSchemaPartsForm(OdDgFiler& filer, OdDgSchemaDocumentParts& parts);
// The item types: a 32-bit count, then a 16-bit 1 and each one's own form
// (0 for an empty slot, which reads as nothing).
void odDgWriteItemTypeCount(OdDgFiler& filer, std::size_t count);
// The count read, refused when the stream cannot hold it.
OdUInt32 odDgReadItemTypeCount(OdDgFiler& filer);
template <class Ptr>
void odDgWriteItemTypesForm(OdDgFiler& filer, const std::vector<Ptr>& itemTypes);
template <class T>
void odDgReadItemTypesForm(OdDgFiler& filer, std::vector<OdSmartPtr<T>>& itemTypes);
// The snapshot of a model for telling renames: the schema, each item type
// by its run-time id and each property by its own.
template <class Ptr>
OdDgECSchemaSnapshot odDgSnapshotOfItemTypes(const OdDgECSchemaReference& schema, const std::vector<Ptr>& itemTypes)
{
  OdDgECSchemaSnapshot s;
  s.schema = schema;
  for (const Ptr& t : itemTypes)
  {
    if (t->getRuntimeId() != 0)
      s.classes[t->getRuntimeId()] = t->getClassReference();
    t->describeForCompare(s);
  }
  return s;
}

class OdDgElement;
// The database's share of an item type holder (a library or a custom schema
// container): the notices the item types send pass to the database's
// instances while the holder is resident.
class OdDgItemTypeHolder : public OdDgItemTypeOwner
{
protected:
  explicit OdDgItemTypeHolder(OdDgElement& holder) : m_holder(holder) {}
  bool isDatabaseResident() const override;
  void renameItemTypeClass(const ClassReference& from, const ClassReference& to) override;
  void convertItemTypePropertyValues(const ClassReference& item, const OdString& name,
                                     OdDgItemTypeProperty::ItemTypeValueType type, bool isArray) override;
  void removeItemTypePropertyValues(const ClassReference& item, const OdString& name) override;
  void renameItemTypePropertyValues(const ClassReference& item, const OdString& oldName,
                                    const OdString& newName) override;
  // The class's instances go (the holder's item type of that class left),
  // and the other schema elements forget the class.
  void removeItemTypeClass(const OdDgECClassReference& removed);
  // The holder's schema renamed: its instances and the schema elements
  // referring to it follow.
  void renameSchemaInstances(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  // The holder erased: the other schema elements drop their references to
  // its schema, the elements its instances.
  void schemaErased(const OdDgECSchemaReference& erased);

private:
  OdDgElement& m_holder;
};

// The save's step: a failure to write fails the save, a record kept as
// stored is saved as it came.
void odDgPrepareSchemaModelSave(OdResult written);

template <class Ptr>
void odDgWriteItemTypesForm(OdDgFiler& filer, const std::vector<Ptr>& itemTypes)
{
  odDgWriteItemTypeCount(filer, itemTypes.size());
  for (const Ptr& t : itemTypes)
  {
    filer.writeInt16(t ? 1 : 0);
    if (t)
      t->writeToCopyFiler(&filer);
  }
}

template <class T>
void odDgReadItemTypesForm(OdDgFiler& filer, std::vector<OdSmartPtr<T>>& itemTypes)
{
  itemTypes.clear();
  const OdUInt32 count = odDgReadItemTypeCount(filer);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    if (filer.readInt16() == 0)
      continue;
    OdSmartPtr<T> t = T::createObject();
    t->readFromCopyFiler(&filer);
    itemTypes.push_back(t);
  }
}

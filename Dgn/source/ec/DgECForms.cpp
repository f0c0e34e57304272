/*
 * Keeps the custom attributes of an EC definition both as instances and as the XML block they were
 * read from, and holds the helpers that store this XML, class references and texts in a filer.
 * Inside a matching deferred scope a block is only remembered; the first call of
 * customAttributes() then turns it into instances. Edits and the change marks of the instances
 * decide whether writing returns the kept block as read or builds a new one. The filer functions
 * come in writing and reading pairs that must keep the same field order. Counts read from a filer
 * are checked against the bytes left before any loop relies on them.
 */
#include "ec/DgECForms.h"

#include "elements/DgECInstanceForms.h"
#include "OdError.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

namespace
{
// Values read from the kept items are what was read: the instance's change
// mark stays as it was, so an unchanged block is still written as read.
OdDgECClassInstancePtr withValuesRead(const OdDgECClassInstancePtr& instance)
{
  // Null passes through, and an instance whose XML is already loaded is handed out as it stands.
  if (instance && !instance->isXmlLoaded())
  {
    const bool changed = instance->isChanged();
    instance->loadProperties();
    instance->setChanged(changed);
  }
  return instance;
}
} // namespace

OdDgECClassInstancePtr OdDgECCustomAttributeHolder::getCustomAttribute(const OdDgECClassReference& cls) const
{
  // The key holds class and schema name alone, so the version and prefix in `cls` play no part in
  // the search.
  return withValuesRead(customAttributes().get(OdDgECItemKey(cls.getClassName(), cls.getSchemaName())));
}

OdDgECClassInstancePtr OdDgECCustomAttributeHolder::getCustomAttributeAt(OdUInt32 index) const
{
  return withValuesRead(customAttributes().getAt(index));
}

// Announced first: the owner opens its schema element before the list
// changes.
void OdDgECCustomAttributeHolder::beginEdit()
{
  announceChange();
  // Set before the outcome is known: an add that is then refused still makes the next write build
  // the block from the instances.
  m_customAttributesEdited = true;
}

// What entered takes the definition's schema.
bool OdDgECCustomAttributeHolder::entered(bool done) const
{
  if (done)
    stampContainerSchema();
  return done;
}

bool OdDgECCustomAttributeHolder::addCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  // The edit mark comes before customAttributes(), which may first have to read a pending block.
  // That reading clears the marks of the instances only, so the holder's own mark survives it.
  beginEdit();
  return entered(customAttributes().add(instance));
}

bool OdDgECCustomAttributeHolder::setCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  beginEdit();
  return entered(customAttributes().set(instance));
}

bool OdDgECCustomAttributeHolder::setCustomAttributeAt(OdUInt32 index, const OdDgECClassInstancePtr& instance)
{
  beginEdit();
  return entered(customAttributes().setAt(index, instance));
}

bool OdDgECCustomAttributeHolder::removeCustomAttribute(const OdDgECClassReference& cls)
{
  beginEdit();
  return customAttributes().remove(OdDgECItemKey(cls.getClassName(), cls.getSchemaName()));
}

bool OdDgECCustomAttributeHolder::removeCustomAttributeAt(OdUInt32 index)
{
  beginEdit();
  return customAttributes().removeAt(index);
}

void OdDgECCustomAttributeHolder::stampContainerSchema() const
{
  // Instances still to be made take the schema when they are made.
  if (m_deferred)
    return;
  // Only generic instances carry the container schema. The cast also passes over null entries,
  // since a dynamic_cast of null gives null.
  const OdDgECSchemaReference schema = containerSchema();
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (OdDgECCustomClassInstance* generic = dynamic_cast<OdDgECCustomClassInstance*>(ca.get()))
      generic->setContainerSchemaReference(schema);
}

// Looks at the list directly instead of through customAttributes(), so asking does not force a
// pending block to be read. readCustomAttributesXml empties the list before it defers, so the loop
// then finds nothing.
bool OdDgECCustomAttributeHolder::anyCustomAttributeChanged() const
{
  // No instance was handed out before they were made: none changed.
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca && ca->isChanged())
      return true;
  return false;
}

void OdDgECCustomAttributeHolder::clearCustomAttributeMarks()
{
  // Instances still to be made start unmarked.
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca)
      ca->setChanged(false);
}

namespace
{
template <class Matches> bool removeGenericAttributes(OdDgECCustomAttributeList& list, Matches matches)
{
  bool any = false;
  // Runs from the end so that a removal does not move entries still to be visited. With entries 0,
  // 1, 2 and matches at 1 and 2, entry 2 goes first and 1 is still in place; counting upwards,
  // removing 1 would move 2 into its position and skip it. removeAt stands left of `||` so that it
  // runs even when `any` is already true.
  for (unsigned i = list.size(); i-- > 0;)
  {
    const OdDgECClassInstancePtr ca = list.getAt(i);
    // Only instances of classes a schema defines follow it; a standard
    // class's instance stays where it is.
    if (ca && !ca->isStandardClass() && matches(*ca))
      any = list.removeAt(i) || any;
  }
  return any;
}
} // namespace

OdUInt32 OdDgECCustomAttributeHolder::removeCustomAttributesOfClass(const OdDgECClassReference& cls)
{
  const bool removed = removeGenericAttributes(customAttributes(), [&](const OdDgECClassInstance& ca) {
    return ca.getSchemaName() == cls.getSchemaName() && ca.getClassName() == cls.getClassName();
  });
  // Marked only when something went, unlike beginEdit: a call that matches nothing leaves an
  // unedited block to be written as it was read.
  m_customAttributesEdited = m_customAttributesEdited || removed;
  // The answer is the number of attributes left, not the number removed; removeCustomAttributesOf
  // relies on this.
  return customAttributes().size();
}

OdUInt32 OdDgECCustomAttributeHolder::removeCustomAttributesOfSchema(const OdDgECSchemaReference& schema)
{
  // The name selects the OdString overload, which does the work; its bool is dropped and the
  // remaining count is returned instead.
  removeCustomAttributesOfSchema(schema.getSchemaName());
  return customAttributes().size();
}

bool OdDgECCustomAttributeHolder::removeCustomAttributesOf(const OdDgECClassReference& cls)
{
  // Taking the size first also reads a pending block, so both counts are of real instances. With 5
  // before and 2 removed, the call below answers 3, and 3 != 5 gives true.
  const OdUInt32 before = customAttributes().size();
  return removeCustomAttributesOfClass(cls) != before;
}

bool OdDgECCustomAttributeHolder::removeCustomAttributesOfSchema(const OdString& schemaName)
{
  const bool removed = removeGenericAttributes(
      customAttributes(), [&](const OdDgECClassInstance& ca) { return ca.getSchemaName() == schemaName; });
  m_customAttributesEdited = m_customAttributesEdited || removed;
  return removed;
}

void OdDgECCustomAttributeHolder::addCustomAttributesOf(const OdDgECCustomAttributeHolder& source)
{
  // Null entries are skipped and an entry the list refuses does not stop the loop. A source
  // without instances leaves this holder's edit mark alone.
  for (const OdDgECClassInstancePtr& ca : source.customAttributes().items())
    if (ca)
      addCustomAttribute(ca);
}

void OdDgECCustomAttributeHolder::bindCustomAttributes(OdDgDatabase* database) const
{
  // Instances still to be made are made for that database.
  if (m_deferred)
  {
    // The pending record is replaced by a changed copy, not altered in place, so another holder
    // that shares the record keeps its own database. The copy still points to the same references.
    auto rebound = std::make_shared<DeferredReading>(*m_deferred);
    rebound->database = database;
    m_deferred = rebound;
    return;
  }
  // Only generic instances are bound; standard class instances keep the database they have.
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (dynamic_cast<OdDgECCustomClassInstance*>(ca.get()))
      ca->setDatabase(database);
}

namespace
{
// The innermost open scope of the current thread. Being thread_local, a scope has no effect on
// documents read by other threads.
thread_local OdDgECCustomAttributeHolder::DeferredReadingScope* t_deferredReading = nullptr;
} // namespace

OdDgECCustomAttributeHolder::DeferredReadingScope::DeferredReadingScope(const OdDgECSchemaReferenceArray& references)
  : m_source(&references), m_outer(t_deferredReading)
{
  // Scopes nest as a chain through m_outer and must end in reverse order of their start, as local
  // variables do. Only the address of the references is held, so the array must outlive the scope.
  t_deferredReading = this;
}

OdDgECCustomAttributeHolder::DeferredReadingScope::~DeferredReadingScope()
{
  t_deferredReading = m_outer;
}

OdDgECCustomAttributeList& OdDgECCustomAttributeHolder::customAttributes() const
{
  // Even a const holder may parse here on first access. Code that needs the instances has to come
  // this way; m_customAttributes itself is empty while a reading is pending.
  if (m_deferred)
    readDeferred();
  return m_customAttributes;
}

OdDgECCustomAttributeList& OdDgECCustomAttributeHolder::customAttributesToReplace()
{
  // The pending block is dropped unread, since its instances would be replaced anyway. The list is
  // not emptied here and the kept XML stays.
  m_deferred.reset();
  return m_customAttributes;
}

void OdDgECCustomAttributeHolder::readCustomAttributesXml(OdDgProcessedXmlItemList& items,
                                                          const OdDgECSchemaReferenceArray& references,
                                                          const OdDgECSchemaReference& documentSchema,
                                                          OdDgDatabase* database)
{
  // State of an earlier read goes first, the pending reading included; otherwise the old block
  // could still be read into the new list on the next access.
  m_deferred.reset();
  m_customAttributes.clear();
  // Read into a new definition nearly always: nothing to empty then.
  for (OdDgProcessedXmlItemList* held : {&m_keptCustomAttributes, &m_customAttributeExtras})
    if (held->size() || !held->getName().isEmpty() || held->hasSecondText())
      *held = OdDgProcessedXmlItemList();
  m_customAttributesEdited = false;
  OdDgECForms::takeElement(items, L"ECCustomAttributes", m_keptCustomAttributes);
  // The name tells an absent element from an empty one. An empty ECCustomAttributes element has a
  // name but no items: there is nothing to read, yet an unedited write puts the empty element
  // back.
  m_hasKeptCustomAttributes = !m_keptCustomAttributes.getName().isEmpty();
  if (!m_keptCustomAttributes.size())
    return;
  DeferredReadingScope* scope = t_deferredReading;
  // Compared by address: only the very array the scope was opened with defers. Another array, even
  // one with equal content, is read at once, because the shared copy stands for the scope's array
  // alone.
  if (scope && scope->m_source == &references)
  {
    // One copy of the references serves every definition of the read.
    if (!scope->m_copy)
      scope->m_copy = std::make_shared<const OdDgECSchemaReferenceArray>(references);
    // The record keeps its own hold on the references and the document schema, as the caller's
    // arguments may be gone by the first access. The database can still be exchanged through
    // bindCustomAttributes.
    auto deferred = std::make_shared<DeferredReading>();
    deferred->references = scope->m_copy;
    deferred->documentSchema = documentSchema;
    deferred->database = database;
    m_deferred = std::move(deferred);
    return;
  }
  readBlock(references, documentSchema, database);
}

void OdDgECCustomAttributeHolder::readDeferred() const
{
  // The pending state must be cleared before readBlock runs: stampContainerSchema returns early
  // while m_deferred is set, and a call of customAttributes() during the reading would start it
  // again.
  const std::shared_ptr<const DeferredReading> deferred = std::move(m_deferred);
  m_deferred.reset();
  // The attributes of one definition ask for the same few schemas.
  const OdDgECSchemaElementLookupScope lookups(deferred->database);
  readBlock(*deferred->references, deferred->documentSchema, deferred->database);
}

void OdDgECCustomAttributeHolder::readBlock(const OdDgECSchemaReferenceArray& references,
                                            const OdDgECSchemaReference& documentSchema,
                                            OdDgDatabase* database) const
{
  OdDgECCustomAttributeReading reading;
  // Points at the parameter, so `reading` must not be used beyond this call.
  reading.documentSchema = &documentSchema;
  // A second instance of a class is kept with what names none.
  reading.keep = [this](const OdDgECClassInstancePtr& instance) { return m_customAttributes.add(instance); };
  // What yields no instance is collected in the extras, from where a rebuilt block takes it again.
  // The kept block has to stay whole for the unedited write.
  odDgReadECCustomAttributeBlock(m_keptCustomAttributes, references, database, &m_customAttributeExtras, reading);
  // Stamping comes before the marks are cleared, so neither adding nor stamping counts as an edit.
  stampContainerSchema();
  // What was read is no change.
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca)
      ca->setChanged(false);
}

void OdDgECCustomAttributeHolder::writeCustomAttributesXml(OdDgProcessedXmlItemList& element) const
{
  // An unedited definition is written from its kept block without making instances, even while its
  // reading is pending. Without a kept block nothing is written.
  if (!m_customAttributesEdited && !anyCustomAttributeChanged())
  {
    if (m_hasKeptCustomAttributes)
      element.insertAt(OdDgProcessedXmlItem::constructComplex(m_keptCustomAttributes), -1);
    return;
  }
  OdDgProcessedXmlItemList block = OdDgProcessedXmlItemList::constructNamed(L"ECCustomAttributes");
  for (const OdDgECClassInstancePtr& ca : customAttributes().items())
    if (ca)
    {
      // An instance nobody asked for may still hold its values as unread XML; they are loaded
      // before it is written.
      ca->loadProperties();
      ca->writeXml(block);
    }
  // Follows the instances, so entries that never became instances survive an edit. If neither
  // gives an item, no element is written at all.
  OdDgECForms::appendKept(block, m_customAttributeExtras);
  if (block.size())
    element.insertAt(OdDgProcessedXmlItem::constructComplex(block), -1);
}

void OdDgECCustomAttributeHolder::writeKeptForm(OdDgFiler& filer) const
{
  // What gave no instance is known once the instances are made.
  customAttributes();
  // Bit 0 says that a block was present, bit 1 that the attributes were edited: 3 means both, 2 an
  // edited definition that had no block. readKeptForm takes the bits apart the same way.
  filer.writeInt16(static_cast<OdInt16>((m_hasKeptCustomAttributes ? 1 : 0) | (m_customAttributesEdited ? 2 : 0)));
  OdDgECForms::writeXmlList(filer, m_keptItems);
  OdDgECForms::writeXmlList(filer, m_keptCustomAttributes);
  OdDgECForms::writeXmlList(filer, m_customAttributeExtras);
}

void OdDgECCustomAttributeHolder::readKeptForm(OdDgFiler& filer)
{
  // All fields are read into locals before a member changes, so a reading error thrown on the way
  // leaves the holder as it was. The order is that of writeKeptForm.
  const OdInt16 flags = filer.readInt16();
  OdDgProcessedXmlItemList kept = OdDgECForms::readXmlList(filer);
  OdDgProcessedXmlItemList block = OdDgECForms::readXmlList(filer);
  OdDgProcessedXmlItemList extras = OdDgECForms::readXmlList(filer);
  // The form replaces what was read: its instances come with it.
  m_deferred.reset();
  m_hasKeptCustomAttributes = (flags & 1) != 0;
  m_customAttributesEdited = (flags & 2) != 0;
  m_keptItems = kept;
  m_keptCustomAttributes = block;
  m_customAttributeExtras = extras;
}

void OdDgECCustomAttributeHolder::writeKeptItems(OdDgProcessedXmlItemList& element) const
{
  OdDgECForms::appendKept(element, m_keptItems);
}

void OdDgECCustomAttributeHolder::copyKept(const OdDgECCustomAttributeHolder& source)
{
  // Called for its effect: a pending block is read so that the source's extras are complete before
  // they are copied. Instances and the edit mark are not copied here.
  source.customAttributes();
  m_keptItems = source.m_keptItems;
  m_keptCustomAttributes = source.m_keptCustomAttributes;
  m_customAttributeExtras = source.m_customAttributeExtras;
  m_hasKeptCustomAttributes = source.m_hasKeptCustomAttributes;
}

OdDgECClassReference odDgClassReferenceFromNamespace(const OdString& className, const OdString& namespaceText,
                                                     const OdDgECSchemaReferenceArray& references)
{
  OdString name, version;
  const bool split = OdDgECForms::splitNamespace(namespaceText, name, version);
  // The version split off is not used: the resulting reference takes the version found in
  // `references`.
  return odDgClassReferenceFromSchemaName(className, name, split, references);
}

OdDgECClassReference odDgClassReferenceFromSchemaName(const OdString& className, const OdString& schemaName,
                                                      bool split, const OdDgECSchemaReferenceArray& references)
{
  OdDgECSchemaReference schema;
  // A namespace without a dot, or a schema that is not among the references, gives an empty
  // reference; callers can tell by the empty class name.
  if (!split || !references.findByName(schemaName, schema))
    return OdDgECClassReference();
  return OdDgECClassReference(odDgEncodeECName(className), schema);
}

namespace OdDgECForms
{
namespace
{
// Deeper than any document the XML reader accepts.
const int kMaxXmlItemDepth = 256;

void writeListBody(OdDgFiler& filer, const OdDgProcessedXmlItemList& list)
{
  // Layout: name, a flag for the second text, that text if there is one, the item count, the
  // items. readListBody reads exactly this order.
  writeText(filer, list.getName());
  filer.writeInt16(list.hasSecondText() ? 1 : 0);
  if (list.hasSecondText())
    writeText(filer, list.getSecondText());
  filer.writeInt32(static_cast<OdInt32>(list.size()));
  for (unsigned i = 0; i < list.size(); ++i)
    writeXmlItem(filer, list.at(i));
}

OdDgProcessedXmlItem readItemAt(OdDgFiler& filer, int depth);

OdDgProcessedXmlItemList readListBody(OdDgFiler& filer, int depth)
{
  // The outermost list has depth 0 and each nested list one more, so depth 256 is still read and
  // 257 throws. This bounds the recursion on damaged data.
  if (depth > kMaxXmlItemDepth)
    throw OdError(eInvalidInput);
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(readText(filer));
  if (filer.readInt16() != 0)
    list.setSecondText(readText(filer));
  // Every item takes at least four bytes.
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  // A negative count has become a very large unsigned one, -1 being 4294967295, and is stopped
  // here too, as it would need some 17 GB of data.
  requireEntries(filer, count, 4);
  for (OdUInt32 i = 0; i < count; ++i)
    list.insertAt(readItemAt(filer, depth + 1), -1);
  return list;
}

OdDgProcessedXmlItem readItemAt(OdDgFiler& filer, int depth)
{
  const OdString name = readText(filer);
  if (filer.readInt16() == 0)
    return OdDgProcessedXmlItem::constructText(name, readText(filer));
  OdDgProcessedXmlItem item = OdDgProcessedXmlItem::constructComplex(readListBody(filer, depth));
  // The item's name is stored apart from the name of its list, so it is set after the list body
  // has been read.
  item.setName(name);
  return item;
}
} // namespace

void writeXmlItem(OdDgFiler& filer, const OdDgProcessedXmlItem& item)
{
  writeText(filer, item.getName());
  filer.writeInt16(item.isComplex() ? 1 : 0);
  if (!item.isComplex())
  {
    writeText(filer, item.getText());
    return;
  }
  writeListBody(filer, item.childList());
}

OdDgProcessedXmlItem readXmlItem(OdDgFiler& filer) { return readItemAt(filer, 0); }

void writeXmlList(OdDgFiler& filer, const OdDgProcessedXmlItemList& list) { writeListBody(filer, list); }

OdDgProcessedXmlItemList readXmlList(OdDgFiler& filer) { return readListBody(filer, 0); }

void writeText(OdDgFiler& filer, const OdString& text)
{
  filer.writeWideString(text);
  // The zero ends the text, so an empty text still takes two bytes. The smallest entry size in
  // readListBody builds on this: two bytes for an empty name and two for the kind flag make four.
  filer.writeInt16(0);
}

OdString readText(OdDgFiler& filer)
{
  return filer.readWideString(-1);
}

void writeSchemaName(OdDgFiler& filer, const OdDgECSchemaReference& s)
{
  writeText(filer, s.getSchemaName());
  writeText(filer, s.getVersion());
  writeText(filer, s.getPrefix());
}

OdDgECSchemaReference readSchemaName(OdDgFiler& filer)
{
  const OdString name = readText(filer);
  const OdString version = readText(filer);
  // Name and version are read into locals first because C++ leaves the order of argument
  // evaluation open. Only the last read may stand inside the call.
  return OdDgECSchemaReference(name, version, readText(filer));
}

void writeClassName(OdDgFiler& filer, const OdDgECClassReference& c)
{
  writeText(filer, c.getClassName());
  writeSchemaName(filer, c);
}

OdDgECClassReference readClassName(OdDgFiler& filer)
{
  const OdString className = readText(filer);
  // The class name is read in its own statement for the same reason: it has to leave the filer
  // before the schema texts.
  return OdDgECClassReference(className, readSchemaName(filer));
}

void readClassList(OdDgFiler& filer, OdDgECClassReferenceArray& list)
{
  if (!list.readFields(&filer))
    throw OdError(eInvalidInput);
}

bool renameSchemaIn(OdDgECClassReferenceArray& list, const OdString& oldSchemaName,
                    const OdDgECSchemaReference& newSchema)
{
  bool any = false;
  for (unsigned i = 0; i < list.count(); ++i)
  {
    const OdDgECClassReference c = list.getAt(i);
    // Matches by schema name alone. The class name stays, while version and prefix come from the
    // new schema. setAt stands first so that an earlier success does not skip it.
    if (c.getSchemaName() == oldSchemaName)
      any = list.setAt(i, OdDgECClassReference(c.getClassName(), newSchema)) || any;
  }
  return any;
}

bool renameClassIn(OdDgECClassReferenceArray& list, const OdDgECClassReference& oldClass,
                   const OdDgECClassReference& newClass)
{
  bool any = false;
  for (unsigned i = 0; i < list.count(); ++i)
    if (sameClass(list.getAt(i), oldClass))
      any = list.setAt(i, newClass) || any;
  return any;
}

bool removeClassIn(OdDgECClassReferenceArray& list, const OdDgECClassReference& c)
{
  return list.remove(c);
}

bool removeSchemaIn(OdDgECClassReferenceArray& list, const OdString& schemaName)
{
  bool any = false;
  // Backwards, so that a removal does not shift entries not yet visited.
  for (unsigned i = list.count(); i-- > 0;)
    if (list.getAt(i).getSchemaName() == schemaName)
      any = list.removeAt(i) || any;
  return any;
}

std::vector<OdDgECClassReference> entries(const OdDgECClassReferenceArray& list)
{
  // A snapshot: the caller can change the list while walking the result.
  std::vector<OdDgECClassReference> all;
  all.reserve(list.count());
  for (unsigned i = 0; i < list.count(); ++i)
    all.push_back(list.getAt(i));
  return all;
}

bool setClassAt(OdDgECClassReferenceArray& list, unsigned index, const OdDgECClassReference& c)
{
  return index < list.count() && !c.getClassName().isEmpty() && list.setAt(index, c);
}

bool addClass(OdDgECClassReferenceArray& list, const OdDgECClassReference& c)
{
  return !c.getClassName().isEmpty() && list.add(c);
}

void requireEntries(OdDgFiler& filer, OdUInt64 count, OdUInt64 entryBytes)
{
  // A position at or past the end counts as nothing left instead of wrapping to a huge unsigned
  // number.
  const OdUInt64 left = filer.length() > filer.tell() ? filer.length() - filer.tell() : 0;
  // Dividing avoids the overflow that count * entryBytes could have; entryBytes must not be zero.
  // With length 100, position 60 and 4 bytes an entry, 40 / 4 allows 10 entries, and 11 throws.
  if (count > left / entryBytes)
    throw OdError(eInvalidInput);
}

void writeCustomAttributes(OdDgFiler& filer, const OdDgECCustomAttributeList& list)
{
  const std::vector<OdDgECClassInstancePtr>& items = list.items();
  filer.writeInt32(static_cast<OdInt32>(items.size()));
  for (const OdDgECClassInstancePtr& ca : items)
  {
    // Null entries are counted and written as a bare marker of two bytes, the smallest entry size
    // readCustomAttributes checks for. The marker for an instance must match the one tested there.
    filer.writeInt16(ca ? 7 : 0);
    if (ca)
      odDgWriteECInstanceToFiler(*ca, filer);
  }
}

void readCustomAttributes(OdDgFiler& filer, OdDgDatabase* database, OdDgECCustomAttributeList& list)
{
  list.clear();
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  requireEntries(filer, count, 2);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    // An entry without an instance is dropped, not kept as null: a list written as A, null, B is
    // read back as A, B, with B one position lower.
    if (filer.readInt16() != 7)
      continue;
    list.appendRead(odDgReadECInstanceFromFiler(filer, database));
  }
}

OdString takeText(OdDgProcessedXmlItemList& items, const OdChar* name, const OdChar* fallback)
{
  // Read for every attribute of every class and property: neither the name
  // nor an item for the fallback is made.
  OdString text;
  // The fallback serves a missing item only; one that is present with empty text gives the empty
  // text. A null fallback counts as empty.
  if (!items.takeText(name, text) && fallback && *fallback)
    text = OdString(fallback);
  return text;
}

bool takeFlag(OdDgProcessedXmlItemList& items, const OdChar* name, bool fallback)
{
  OdString text;
  // The fallback is for a missing item; the text of a present one is left to readFlag.
  return items.takeText(name, text) ? readFlag(text) : fallback;
}

OdString peekText(const OdDgProcessedXmlItemList& items, const OdChar* name, const OdChar* fallback)
{
  OdString text;
  // The fallback rule is that of takeText, but the item stays in the list for a later take.
  if (!items.findText(name, text) && fallback && *fallback)
    text = OdString(fallback);
  return text;
}

bool readFlag(const OdString& text)
{
  return OdDgProcessedXmlItem::matchText(text, L"true", L"false", false);
}

bool takeElement(OdDgProcessedXmlItemList& items, const OdChar* name, OdDgProcessedXmlItemList& out)
{
  // One pass to find and take it, stopping there. Asked of every
  // definition read: the names are compared as they stand, neither copied
  // nor made into texts.
  return items.removeFirstIf([&](OdDgProcessedXmlItem& item) {
    // A text item of the same name is passed over; only one with a child list counts as an
    // element.
    if (!item.isComplex() || !item.hasName(name))
      return false;
    // The content is moved out just before `true` has the hollow item removed, so a large block is
    // not copied.
    out = std::move(item.childList());
    return true;
  });
}

bool splitNamespace(const OdString& text, OdString& schemaName, OdString& version)
{
  // The thousands of custom attributes of a document name a handful of
  // namespaces: a text split lately is answered with the same parts again
  // instead of new copies. The parts depend on the text alone.
  struct Split
  {
    OdString text, schemaName, version;
    bool dotted = false;
  };
  // The slots form a ring: the fifth different text overwrites the first. Each thread has its own
  // set, so no lock is needed.
  const int kRemembered = 4;
  thread_local Split recent[kRemembered];
  thread_local int next = 0;
  // An empty text marks an unused slot, so an empty namespace is not answered from here but takes
  // the ordinary path below.
  for (const Split& r : recent)
    if (!r.text.isEmpty() && r.text == text)
    {
      schemaName = r.schemaName;
      version = r.version;
      return r.dotted;
    }
  // Held first: either part may be the text itself.
  const OdString whole = text;
  // The first dot splits: "Core.01.02" has it at 4 and gives "Core" and "01.02". Without a dot the
  // whole text is the name, the version is empty and the answer is false.
  const int dot = whole.find(L'.');
  schemaName = dot < 0 ? whole : whole.left(dot);
  version = dot < 0 ? OdString() : whole.mid(dot + 1);
  Split& kept = recent[next];
  next = (next + 1) % kRemembered;
  kept.text = whole;
  kept.schemaName = schemaName;
  kept.version = version;
  kept.dotted = dot >= 0;
  return dot >= 0;
}

void appendAttribute(OdDgProcessedXmlItemList& element, const OdChar* name, const OdString& text)
{
  element.setItem(OdDgProcessedXmlItem::constructText(name, text));
}

namespace
{
const OdChar* const kPropertyNameAttribute = L"propertyName";
}

OdString propertyNameInXml(const OdDgProcessedXmlItemList& items)
{
  // Only looks, so takePropertyAttributes still finds the name afterwards.
  return peekText(items, kPropertyNameAttribute, L"");
}

void takePropertyAttributes(OdDgProcessedXmlItemList& items, PropertyAttributes& a)
{
  a.name = takeText(items, kPropertyNameAttribute, L"");
  a.typeName = takeText(items, L"typeName", L"");
  a.description = takeText(items, L"description", L"");
  a.displayLabel = takeText(items, L"displayLabel", L"");
  a.readOnly = takeFlag(items, L"readOnly", false);
  // Falls back on what the caller has already set in `a`: a single struct property is known by its
  // element name and is written without this attribute.
  a.isStruct = takeFlag(items, L"isStruct", a.isStruct);
}

void writePropertyAttributes(OdDgProcessedXmlItemList& element, const PropertyAttributes& a, bool isArray,
                             PropertyAttributeOrder order)
{
  // Array wins over struct: an array of structs is an ECArrayProperty and needs the isStruct
  // attribute below to be recognised, while a single struct is told by its element name.
  element.setName(isArray ? L"ECArrayProperty" : a.isStruct ? L"ECStructProperty" : L"ECProperty");
  const bool schema = order == PropertyAttributeOrder::kSchema;
  // Schema order leaves out an empty description and puts the display label right after it. The
  // other order writes the description even when empty and the label last, after propertyName.
  if (!schema || !a.description.isEmpty())
    appendAttribute(element, L"description", a.description);
  if (schema && !a.displayLabel.isEmpty())
    appendAttribute(element, L"displayLabel", a.displayLabel);
  appendAttribute(element, L"typeName", a.typeName);
  appendAttribute(element, L"readOnly", a.readOnly ? L"true" : L"false");
  if (isArray && a.isStruct)
    appendAttribute(element, L"isStruct", L"true");
  appendAttribute(element, L"propertyName", a.name);
  if (!schema && !a.displayLabel.isEmpty())
    appendAttribute(element, L"displayLabel", a.displayLabel);
}

void appendKept(OdDgProcessedXmlItemList& element, const OdDgProcessedXmlItemList& kept)
{
  // Appends copies in their order; `kept` is unchanged and can be written again.
  for (unsigned i = 0; i < kept.size(); ++i)
    element.insertAt(kept.at(i), -1);
}

bool sameClass(const OdDgECClassReference& a, const OdDgECClassReference& b)
{
  // Version and prefix are left out, so references to one class through different versions of its
  // schema count as the same.
  return a.getSchemaName() == b.getSchemaName() && a.getClassName() == b.getClassName();
}

OdString classNameInDocument(const OdDgECClassReference& c, const OdString& documentSchemaName)
{
  // Within its own schema's document a class needs no prefix. A class Pipe of schema Plant with
  // prefix pl is "Pipe" there and "pl:Pipe" in any other document.
  if (c.getSchemaName() == documentSchemaName)
    return c.getClassName();
  return c.getPrefix() + L":" + c.getClassName();
}
} // namespace OdDgECForms

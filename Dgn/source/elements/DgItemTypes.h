// Item-type instances of elements: named, typed business properties kept in
// X-attributes (handler 0x56FF0000), one per instance. An element turns them
// into class instances on first use, keeps them in a cache, and writes the
// cache back into its X-attributes before the element is written.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "database/DgElementId.h"
#include "ec/DgECReferences.h"
#include "elements/DgECVariant.h"
#include "OdRxObject.h"
#include "OdString.h"
#include "xml/DgProcessedXml.h"

class OdDgDatabase;
class OdDgElement;
class OdDgIdMapping;
struct OdDgECClassShape;

// Which class an instance is of, as the database's registry files it: the
// schema's name and the class's name. A key without a schema names nothing.
struct OdDgECClassKey
{
  OdString schema;
  OdString className;
  bool isValid() const { return !schema.isEmpty(); }
};

// The instance of one EC class: its class reference and its property values
// in order. Instances are compared by class key, the text form of the
// reference, exactly.
//
// A run-time class, so that instances of the standard custom-attribute
// classes (DgECInstance.h) are told apart and cast by class. Instances are
// shared through std::shared_ptr. An instance made with new (or on the
// stack) does not count references: its owner frees it. One made through a
// class descriptor or odDgCreateECClassInstance is counted (the counting
// wrapper's addRef and release take over) and its shared owner holds the
// one reference it was made with.
class OdDgECClassInstance : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgECClassInstance);

public:
  OdDgECClassInstance(const OdString& schemaName, const OdString& schemaVersion, const OdString& className)
    : m_schema(schemaName), m_version(schemaVersion), m_class(className)
  {
  }
  // An instance made for a database leaves the database's registry.
  ~OdDgECClassInstance() override;

  void addRef() override {}
  void release() override {}

  OdString getSchemaName() const { return m_schema; }
  OdString getSchemaVersion() const { return m_version; }
  OdString getClassName() const { return m_class; }
  // The schema's short name ("bsca"); empty where the reference has none.
  OdString getSchemaPrefix() const { return m_prefix; }
  void setSchemaPrefix(const OdString& prefix) { m_prefix = prefix; }
  // "schema.version:class".
  OdString classKey() const;
  OdDgECClassKey registryKey() const { return OdDgECClassKey{m_schema, m_class}; }
  // Renames of schemas and classes reach live instances through these.
  void setClassKey(const OdDgECClassKey& key);
  // False when no property value has that name (exact comparison).
  bool renameProperty(const OdString& oldName, const OdString& newName);
  bool removeProperty(const OdString& name);

  // Direct access for code that edits the values in bulk; the name index
  // is rebuilt on the next lookup.
  std::vector<OdDgECPropertyInstance>& properties()
  {
    m_indexStale = true;
    return m_properties;
  }
  const std::vector<OdDgECPropertyInstance>& properties() const { return m_properties; }
  // Sets the value of the property of that name, appending it when new.
  void setProperty(const OdDgECPropertyInstance& value) { setPropertyValue(value); }

  // "class_schema": a text only for showing. Two different pairs can give
  // the same text ("A_B" of "C" and "A" of "B_C"), so nothing is keyed by it.
  OdString getQualifiedClassName() const;
  // Takes the four texts as given (already encoded), without looking the
  // schema up; an instance filed in a database's registry is filed again
  // under its new class.
  void assignClassReference(const OdString& schemaName, const OdString& prefix, const OdString& schemaVersion,
                            const OdString& className);
  // The four texts as one reference, and back (as stored, not encoded
  // again); the schema fields alone leaves the class name as it is.
  OdDgECClassReference getClassReference() const
  {
    OdDgECClassReference r;
    r.setFromSchema(m_class, getSchemaReference());
    return r;
  }
  OdDgECSchemaReference getSchemaReference() const;
  void assignClassReference(const OdDgECClassReference& r)
  {
    assignClassReference(r.getSchemaName(), r.getPrefix(), r.getVersion(), r.getClassName());
  }
  void setClassReference(const OdDgECClassReference& r)
  {
    setClassReference(r.getSchemaName(), r.getPrefix(), r.getVersion(), r.getClassName());
  }
  void setSchemaReference(const OdDgECSchemaReference& r)
  {
    assignClassReference(r.getSchemaName(), r.getPrefix(), r.getVersion(), m_class);
  }
  // The handle of the schema element the instance's schema was found as;
  // 0 while none was.
  OdUInt64 getSchemaElementId() const { return m_schemaHandle; }
  void setSchemaId(OdUInt64 handle);

  // The values in insertion order, found by name through an ordered index.
  OdUInt32 getPropertyCount() const { return static_cast<OdUInt32>(m_properties.size()); }
  // Replaces the value of the same name in place, or appends it; marks the
  // instance changed. Always true for a generic instance.
  virtual bool setPropertyValue(const OdDgECPropertyInstance& value);
  bool addPropertyValue(const OdDgECPropertyInstance& value) { return setPropertyValue(value); }
  // The empty value for an index not below the count.
  OdDgECPropertyInstance getPropertyValueAt(OdUInt32 index) const;
  // The name is encoded first (odDgEncodeECName), so "My Prop" and
  // "My__x0020__Prop" find the same value; the empty value when none.
  OdDgECPropertyInstance getPropertyValue(const OdString& name) const;
  // False when there are no values, when the index is not below the
  // count, or when another position holds a value of the new name.
  // Virtual, as setPropertyValue: a class that checks its values checks
  // them whichever entry the caller holds.
  virtual bool setPropertyValueAt(OdUInt32 index, const OdDgECPropertyInstance& value);
  // False, and nothing marked, when no value has the (encoded) name.
  bool removePropertyValue(const OdString& name);
  bool removePropertyValueAt(OdUInt32 index);

  // Same schema element when both know theirs, same class name, schema
  // name, version and prefix (exact), and the same values by name in any
  // order. Virtual, so that a struct value at any depth is compared by its
  // own instance's test (OdDgECPropertyInstance::isEqual bounds the
  // nesting).
  virtual bool isEqualInstance(const OdDgECClassInstance& other) const;
  // Takes the other's class reference, schema handle and values (through
  // setPropertyValue, so a standard class keeps only what it accepts); the
  // database, the owner and the switch stay. The stored XML and whether
  // it was read are taken too. Virtual, so that a class that carries more
  // state (definitions) takes it through any entry.
  virtual void copyFrom(const OdDgECClassInstance& other);
  // Whether the instance is of one of the standard custom-attribute
  // classes (DgECInstance.h), which know their definitions; false for a
  // generic instance.
  virtual bool isStandardClass() const { return false; }

  bool getModifiedFlag() const { return m_changed; }
  // Clearing the flag clears it in every nested instance of the struct
  // values too; setting it touches only this one.
  void setModified(bool modified);
  // The own flag, or any nested instance modified.
  bool isModified() const;
  // On while no owner holds the instance: an owner takes a free instance
  // as it is and copies one that another owner holds.
  bool getInstanceSwitch() const { return !m_held; }
  void setInstanceSwitch(bool free) { m_held = !free; }

  // The handle of the item type library the instance came from.
  OdUInt64 libraryHandle() const { return m_library; }
  void setLibraryHandle(OdUInt64 handle) { m_library = handle; }

  // An instance that no cache holds may be taken as it is; one that a cache
  // holds is copied, so two elements never share one instance.
  bool isFreeToTake() const { return !m_held; }
  bool isDetached() const { return m_detached; }
  bool isChanged() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }
  // A new instance of the same class reference with the same values and
  // stored XML, made under the bind rule for the same database: generic
  // and filed there when the database stores the schema, else of the
  // standard class where the reference names one (filed nowhere).
  virtual std::shared_ptr<OdDgECClassInstance> createCopy() const;

  // Takes the four texts as assignClassReference does; with a database
  // bound, the schema is then looked up there (odDgFindECSchemaElement)
  // and a schema element found gives the schema handle. Virtual: a class
  // whose reference is fixed keeps it through any entry.
  virtual void setClassReference(const OdString& schemaName, const OdString& prefix, const OdString& schemaVersion,
                         const OdString& className);

  // The XML form of the values as read (property items), kept unparsed
  // until the values are needed. Storing it clears the loaded mark and
  // answers false: no value has been taken yet.
  // A class that knows its definitions may take the items at once and
  // answer true when every item was taken.
  virtual bool setXmlData(const OdDgProcessedXmlItemList& items);
  OdDgProcessedXmlItemList getXmlData() const { return m_xml; }
  // The same where it is held, for a reader that only looks.
  const OdDgProcessedXmlItemList& storedXmlData() const { return m_xml; }
  bool isXmlLoaded() const { return m_xmlLoaded; }
  // Once: reads the stored items into values with the class definition the
  // bound database gives (odDgFindECClassShape), or without one
  // (texts become strings, lists arrays by their entries' names). A
  // "prefix:Class" type name is resolved against `schemas` where given
  // (the schemas of the document the items came from), else against the
  // instance's own schema and the standard ones.
  void loadProperties(const OdDgECSchemaReferenceArray* schemas = nullptr);
  // Reads every stored item in order; an item that gives no value is
  // skipped. Answers the number of items looked at. The schemas of the
  // loadProperties under way, if any, resolve type names.
  virtual OdUInt32 parseXmlData(const OdDgECClassShape* definition);
  // The same with the schemas given.
  OdUInt32 loadPropertiesFromXml(const OdDgECClassShape* definition, const OdDgECSchemaReferenceArray* schemas);
  // Reads one stored item as the value of the property `name` of the
  // class `definition` (null: none) into `value`; false when it gives none.
  bool readPropertyItem(const OdString& name, const OdDgECClassShape* definition, const OdDgProcessedXmlItem& item,
                        const OdDgECSchemaReferenceArray* schemas, OdDgECPropertyInstance& value) const;
  // Appends the instance as one complex item named after the class, with
  // "xmlns" (schema "." version) and one item per value.
  void writeXml(OdDgProcessedXmlItemList& parent) const;

  // The database whose registry files the instance (null: none does).
  OdDgDatabase* getDatabase() const { return m_database; }
  OdDgDatabase* database() const { return getDatabase(); }
  // Binds the instance to a database for class and schema lookups. An
  // instance lives in one database's registry at most: binding another
  // database (or none) takes it out of the former's first. Binding does
  // not file it in the new one's registry (the factory does).
  void setDatabase(OdDgDatabase* db);
  // The database in which the schema handle is resolved (setSchemaId) and
  // copies are made (createCopy). Only stored: while none is given the
  // bound database serves, so an instance bound to one keeps finding its
  // schema and its copies stay filed beside it.
  OdDgDatabase* getSchemaDatabase() const { return m_schemaDatabase; }
  void setSchemaDatabase(OdDgDatabase* db) { m_schemaDatabase = db; }
  // The element whose item-type cache holds the instance; null while no
  // cache holds it. Only stored and handed back: the cache sets it when it
  // takes the instance and clears it when it lets it go.
  OdDgElement* getHostElement() const { return m_host; }
  void setHostElement(OdDgElement* host) { m_host = host; }

protected:
  // The class reference of an instance made through a descriptor; the
  // standard classes bind theirs in their constructors.
  OdDgECClassInstance() = default;
  // Stores the XML form as it is, with the mark of whether its items were
  // read into values already.
  void storeXmlData(const OdDgProcessedXmlItemList& items, bool loaded)
  {
    m_xml = items;
    m_xmlLoaded = loaded;
  }
  // The same for items made for this instance alone: taken over, not copied.
  void storeXmlData(OdDgProcessedXmlItemList&& items, bool loaded)
  {
    m_xml = std::move(items);
    m_xmlLoaded = loaded;
  }
  // The handle setClassReference finds, for a class that files itself.
  void bindSchemaHandle(OdUInt64 handle) { m_schemaHandle = handle; }
  void bindClass(const OdString& schemaName, const OdString& schemaVersion, const OdString& prefix,
                 const OdString& className)
  {
    m_schema = schemaName;
    m_version = schemaVersion;
    m_prefix = prefix;
    m_class = className;
  }

private:
  friend class OdDgItemTypeCache;
  friend class OdDgDatabase;
  friend class OdDgECClassRegistry;
  const std::map<OdString, OdUInt32>& nameIndex() const;
  void refile(const std::function<void()>& change);
  friend std::shared_ptr<OdDgECClassInstance> odDgCreateECClassInstance(const OdString&, const OdString&,
                                                                        const OdString&, OdDgDatabase*);
  friend std::shared_ptr<OdDgECClassInstance> odDgCreateStandardECClassInstance(int, const OdString&,
                                                                                const OdString&);
  OdDgDatabase* schemaLookupDatabase() const { return m_schemaDatabase ? m_schemaDatabase : m_database; }
  OdDgDatabase* m_database = nullptr;
  OdDgDatabase* m_schemaDatabase = nullptr;
  OdDgElement* m_host = nullptr;
  OdString m_prefix;
  OdString m_schema;
  OdString m_version;
  OdString m_class;
  std::vector<OdDgECPropertyInstance> m_properties;
  OdUInt64 m_library = 0;
  OdUInt64 m_schemaHandle = 0;
  OdDgProcessedXmlItemList m_xml;
  bool m_xmlLoaded = false;
  // The schemas of the loadProperties under way (null: none given).
  const OdDgECSchemaReferenceArray* m_readSchemas = nullptr;
  // Property name to position; rebuilt when stale.
  mutable std::map<OdString, OdUInt32> m_index;
  mutable bool m_indexStale = true;
  bool m_held = false;
  bool m_detached = false;
  bool m_changed = true;
};
typedef std::shared_ptr<OdDgECClassInstance> OdDgECClassInstancePtr;

// One item-type X-attribute as the cache sees it.
struct OdDgItemTypeXAttributeData
{
  OdString schemaName;
  OdString schemaVersion;
  OdString className;
  OdUInt64 libraryHandle = 0;
  std::vector<OdDgECPropertyInstance> properties;
};

// Turns the stored data of an item-type X-attribute (names, library handle
// and the property values as a binary XML tree) into its parts and back.
// The binary-XML form of the files is installed at module start-up; code
// that keeps item types otherwise installs its own. With none installed item
// types cannot be read or written (OdError(eNotInitializedYet)).
class OdDgItemTypeXAttributeCodec
{
public:
  virtual ~OdDgItemTypeXAttributeCodec() = default;
  // False for data that is no item-type X-attribute.
  virtual bool decode(const std::vector<OdUInt8>& data, OdDgItemTypeXAttributeData& out) const = 0;
  virtual std::vector<OdUInt8> encode(const OdDgItemTypeXAttributeData& in) const = 0;
};
// Not owned; null removes it.
void odDgSetItemTypeXAttributeCodec(const OdDgItemTypeXAttributeCodec* codec);
// The handle in the mapping's destination of the named object a copied
// X-attribute names: `name`, or when it is empty the name of the object
// of `sourceHandle` in the mapping's origin, looked up in the destination's
// tag definition set table. False, `handle` untouched, when there is no
// name or no namesake.
bool odDgMapNamedObjectHandle(const OdString& name, OdUInt64 sourceHandle, OdUInt64& handle,
                              const OdDgIdMapping& mapping);
// Installs `codec` unless one is installed already. The module start-up
// installs the binary-XML codec so (extensions/DgItemTypeBinXmlCodec.h).
void odDgInstallItemTypeXAttributeCodecIfNone(const OdDgItemTypeXAttributeCodec* codec);

// The cache of one element, in the order of the element's X-attributes.
// Built from them on first use (references resolved); changes only mark it
// for writing back: the element writes it back as its item-type
// X-attributes (ids 1, 2, ... in cache order; an instance without property
// values writes none) before it is written (OdDgElement::
// saveItemTypeInstances).
class OdDgItemTypeCache
{
public:
  static constexpr OdUInt32 kHandlerId = 0x56FF0000;

  explicit OdDgItemTypeCache(OdDgElement& element) : m_element(element) {}
  ~OdDgItemTypeCache();
  OdDgItemTypeCache(const OdDgItemTypeCache&) = delete;
  OdDgItemTypeCache& operator=(const OdDgItemTypeCache&) = delete;

  // The ids the element's X-attributes hold (its item type libraries,
  // templates and schema prototypes), then the item type library of each
  // cached instance's schema (found in the element's database), so that
  // copies take them along. Builds nothing.
  void collectItemTypeReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // Replaces the item-type X-attributes by the cache when it was built or
  // changed (the mark stays: every later write writes it again).
  // OdError(eNotInitializedYet) when item types cannot be encoded; the
  // stored X-attributes are then left as they were.
  void saveItemTypeInstances();

  OdUInt32 getItemTypeInstanceCount();
  // Null for an index not below the count.
  OdDgECClassInstancePtr getItemTypeInstanceAt(OdUInt32 index);
  // The first instance of the class key (OdDgECClassInstance::classKey).
  OdDgECClassInstancePtr findItemTypeInstance(const OdString& classKey);
  // The instance whose class reference is the one given: schema name,
  // version, prefix and class name all equal, case counting.
  OdDgECClassInstancePtr findItemTypeInstance(const OdDgECClassReference& classReference);
  // Nothing when the class sits at another position; OdError(eInvalidIndex)
  // for an index that is not there.
  void setItemTypeInstanceAt(OdUInt32 index, const OdDgECClassInstancePtr& instance);
  // Replaces the instance of the same class in place, or appends.
  void addItemTypeInstance(const OdDgECClassInstancePtr& instance);
  // Appends unless the class is already there.
  void addNewItemTypeInstance(const OdDgECClassInstancePtr& instance);
  void removeItemTypeInstanceAt(OdUInt32 index);
  // Removes every instance of the class key; leaves the write-back mark as
  // it is.
  void removeItemTypeInstance(const OdString& classKey);
  void removeItemTypeInstance(const OdDgECClassReference& classReference);

  // Builds the cache from the X-attributes (OdError(eNotThatKindOfClass)
  // for data that is no item-type X-attribute). With `resolve`, the schema
  // of a class whose library the X-attribute names is the library's. While
  // the database reads its file with deferred item-type loading, or while
  // the element moves to another model, nothing is built (the next use
  // tries again).
  void loadItemTypeInstances(bool resolve);
  bool isLoaded() const { return m_loaded; }
  bool needsWriteBack() const { return m_writeBack; }
  // Marks the cache for writing back after its instances were changed in
  // place (the database's registry does so).
  void markChanged();

private:
  friend class OdDgElement;
  void ensureLoaded();
  void touch();
  OdDgECClassInstancePtr take(const OdDgECClassInstancePtr& instance) const;
  void leave(const OdDgECClassInstancePtr& instance) const;
  int indexOf(const OdString& classKey) const;
  int indexOf(const OdDgECClassReference& classReference) const;

  OdDgElement& m_element;
  std::vector<OdDgECClassInstancePtr> m_instances;
  bool m_loaded = false;
  bool m_writeBack = false;
};

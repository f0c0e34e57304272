// EC property definitions: the named, typed values that instances of an EC
// class carry. Three kinds share one data block: a primitive property, an
// array property (of primitives or of structs) and a struct property; they
// differ in their interface and in the constant answers of isArray and
// isStruct. Definitions are read from and written to the "ECProperty",
// "ECArrayProperty" and "ECStructProperty" elements of a class element, and
// copied through the DGN filer.
#pragma once

#include <memory>
#include <vector>

#include "ec/DgECItemContainer.h"
#include "ec/DgECReferences.h"
#include "elements/DgECInstance.h"
#include "elements/DgItemTypes.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "xml/DgProcessedXml.h"

class OdDgDatabase;
class OdDgFiler;

// The type of a property's value; names as the XML form spells them.
enum OdDgECPropertyType : OdUInt32
{
  kECTypeStruct = 0,  // the class named by the property's struct class
  kECTypeString = 1,
  kECTypeDouble = 2,
  kECTypeInt = 3,
  kECTypeLong = 4,
  kECTypeBoolean = 5,
  kECTypeDateTime = 6,
  kECTypePoint3d = 7,
  kECTypeBinary = 8
};

// The lower and upper array bounds that stand for "no bound".
const OdInt32 kECUnboundedMinOccurs = -10000000;
const OdInt32 kECUnboundedMaxOccurs = 10000000;

// What a property needs of the class that holds it: the change of a held
// definition is first announced to the owner (which opens its schema
// element for write), and renames and type changes reach the values that
// the class's instances keep.
class OdDgECDefinitionOwner
{
public:
  virtual ~OdDgECDefinitionOwner() = default;
  virtual void prepareForChange() = 0;
  virtual void renamePropertyValues(const OdDgECClassReference& ownerClass, const OdString& oldName,
                                    const OdString& newName) = 0;
  virtual void convertPropertyValues(const OdDgECClassReference& ownerClass, const OdString& name) = 0;
  // A held property of that name left the class (removed, or replaced by
  // one of another name): the instances' values of it go too.
  virtual void removePropertyValues(const OdDgECClassReference& ownerClass, const OdString& name)
  {
    (void)ownerClass;
    (void)name;
  }
  // Whether a held property may take `newName`: a class holds each name
  // once, so a rename onto a name another property holds is refused.
  virtual bool acceptsPropertyName(const OdString& newName) const
  {
    (void)newName;
    return true;
  }
  // A held class was renamed: the other definitions and the instances that
  // name it follow.
  virtual void classRenamed(const OdDgECClassReference& oldClass, const OdDgECClassReference& newClass)
  {
    (void)oldClass;
    (void)newClass;
  }
};

struct OdDgECClassInstanceItemTraits
{
  static OdDgECItemKey key(const OdDgECClassInstancePtr& item)
  {
    return OdDgECItemKey(item->getClassName(), item->getSchemaName());
  }
  // A generic instance that a definition holds has that definition's
  // schema as its container schema; a standard one has its switch off.
  static bool isFree(const OdDgECClassInstancePtr& item)
  {
    if (const OdDgECCustomClassInstance* generic = dynamic_cast<const OdDgECCustomClassInstance*>(item.get()))
      return generic->getContainerSchemaReference().getSchemaName().isEmpty();
    return item->getInstanceSwitch();
  }
  // A standard or generic instance offered to a list counts as held from
  // then on, also when the add is refused: a standard one is stored as a
  // copy, and no second owner takes the offered one as it is. (A generic
  // one is adopted by its container schema alone.)
  static void offer(const OdDgECClassInstancePtr& item)
  {
    if (item->isStandardClass() || dynamic_cast<const OdDgECCustomClassInstance*>(item.get()))
      item->setInstanceSwitch(false);
  }
  static OdDgECClassInstancePtr copyOf(const OdDgECClassInstancePtr& item) { return item->createCopy(); }
  static void hold(const OdDgECClassInstancePtr& item) { item->setInstanceSwitch(false); }
  static void detach(const OdDgECClassInstancePtr& item)
  {
    item->setInstanceSwitch(true);
    if (OdDgECCustomClassInstance* generic = dynamic_cast<OdDgECCustomClassInstance*>(item.get()))
      generic->setContainerSchemaReference(OdDgECSchemaReference());
  }
};
typedef OdDgECItemList<OdDgECClassInstancePtr, OdDgECClassInstanceItemTraits> OdDgECCustomAttributeList;

// What every definition (property, class, relationship end) has beside its
// own fields: its custom attributes, whose changes it announces first, and
// the items of its XML element that it keeps without reading them.
class OdDgECCustomAttributeHolder
{
public:
  // While one lives on this thread, definitions read with `references`
  // (the very array) take their "ECCustomAttributes" block out of their
  // element as always but make its instances only when first asked for
  // them: a schema document's custom attributes cost a reader of its
  // classes nearly half as much again as the classes, and most readers
  // never ask. The instances are made as they would have been at once,
  // against a copy of the references as they stand now. Scopes nest.
  class DeferredReadingScope
  {
  public:
    explicit DeferredReadingScope(const OdDgECSchemaReferenceArray& references);
    ~DeferredReadingScope();
    DeferredReadingScope(const DeferredReadingScope&) = delete;
    DeferredReadingScope& operator=(const DeferredReadingScope&) = delete;

  private:
    friend class OdDgECCustomAttributeHolder;
    const OdDgECSchemaReferenceArray* m_source;
    std::shared_ptr<const OdDgECSchemaReferenceArray> m_copy;
    DeferredReadingScope* m_outer;
  };

  OdUInt32 getCustomAttributeCount() const { return customAttributes().size(); }
  // The custom attribute of that class (by class and schema name).
  OdDgECClassInstancePtr getCustomAttribute(const OdDgECClassReference& cls) const;
  // Both getters hand out the instance with its values read; reading them
  // is no change, so the block stays as read.
  OdDgECClassInstancePtr getCustomAttributeAt(OdUInt32 index) const;
  bool addCustomAttribute(const OdDgECClassInstancePtr& instance);
  bool setCustomAttribute(const OdDgECClassInstancePtr& instance);
  bool setCustomAttributeAt(OdUInt32 index, const OdDgECClassInstancePtr& instance);
  bool removeCustomAttribute(const OdDgECClassReference& cls);
  bool removeCustomAttributeAt(OdUInt32 index);

protected:
  OdDgECCustomAttributeHolder() = default;
  ~OdDgECCustomAttributeHolder() = default;
  virtual void announceChange() = 0;
  // The schema of the definition, which its generic custom attributes
  // take as their container schema; none for a holder that names no schema.
  virtual OdDgECSchemaReference containerSchema() const { return OdDgECSchemaReference(); }
  // Gives every generic custom attribute the definition's schema: after
  // the attributes or the definition's own reference changed.
  void stampContainerSchema() const;
  void beginEdit();
  bool entered(bool done) const;

  bool anyCustomAttributeChanged() const;
  void clearCustomAttributeMarks();
  // Removals that follow a removed class or schema: every custom attribute
  // of a file's class (schema and class names) or of the schema goes,
  // the standard ones stay (they know their classes without any schema of
  // the file). Each answers the number of custom attributes left.
  OdUInt32 removeCustomAttributesOfClass(const OdDgECClassReference& cls);
  OdUInt32 removeCustomAttributesOfSchema(const OdDgECSchemaReference& schema);
  // The same, true when any went.
  bool removeCustomAttributesOf(const OdDgECClassReference& cls);
  bool removeCustomAttributesOfSchema(const OdString& schemaName);
  void addCustomAttributesOf(const OdDgECCustomAttributeHolder& source);
  // Binds every generic custom attribute, wherever it stands among
  // standard ones, to `database` (none: unbinds them); standard ones know
  // their classes without one.
  void bindCustomAttributes(OdDgDatabase* database) const;

  // Takes the first "ECCustomAttributes" child out of `items`: each
  // element in it becomes a class instance (its schema from "xmlns",
  // "name.version"; the prefix from `references`, else the document's
  // schema's) holding the element's items until its values are asked for.
  // The block itself is kept as read and written back unchanged until a
  // custom attribute is added, replaced or removed, or one of them reports
  // a change; then the block is written from the instances, followed by
  // what it held that gave no instance (texts, a second element of one
  // class). A second "ECCustomAttributes" child stays in `items`.
  void readCustomAttributesXml(OdDgProcessedXmlItemList& items, const OdDgECSchemaReferenceArray& references,
                               const OdDgECSchemaReference& documentSchema, OdDgDatabase* database);
  void writeCustomAttributesXml(OdDgProcessedXmlItemList& element) const;
  void writeKeptItems(OdDgProcessedXmlItemList& element) const;
  void copyKept(const OdDgECCustomAttributeHolder& source);
  // What the definition keeps of its element without reading it, as
  // copies and undo carry it: without it a definition changed in memory
  // would come back without the unknown items it was read with.
  void writeKeptForm(OdDgFiler& filer) const;
  void readKeptForm(OdDgFiler& filer);

  // The instances, made first when their reading was put off.
  OdDgECCustomAttributeList& customAttributes() const;
  // The same for a reader that fills the list anew: a reading put off is
  // dropped unread.
  OdDgECCustomAttributeList& customAttributesToReplace();
  // What the block held that gave no instance (texts, a second element of
  // one class).
  const OdDgProcessedXmlItemList& customAttributeExtras() const
  {
    customAttributes();
    return m_customAttributeExtras;
  }

  OdDgProcessedXmlItemList m_keptItems;
  OdDgProcessedXmlItemList m_keptCustomAttributes;
  bool m_hasKeptCustomAttributes = false;
  bool m_customAttributesEdited = false;

private:
  // What a put-off reading needs of the reader that put it off.
  struct DeferredReading
  {
    std::shared_ptr<const OdDgECSchemaReferenceArray> references;
    OdDgECSchemaReference documentSchema;
    OdDgDatabase* database = nullptr;
  };
  // Makes the instances of the kept block as readCustomAttributesXml
  // would have made them.
  void readBlock(const OdDgECSchemaReferenceArray& references, const OdDgECSchemaReference& documentSchema,
                 OdDgDatabase* database) const;
  void readDeferred() const;

  // Made on first use when the reading was put off: mutable so that the
  // getters, which are const, can make them.
  mutable OdDgECCustomAttributeList m_customAttributes;
  mutable OdDgProcessedXmlItemList m_customAttributeExtras;
  mutable std::shared_ptr<const DeferredReading> m_deferred;
};

class OdDgECProperty;
typedef OdSmartPtr<OdDgECProperty> OdDgECPropertyPtr;

// The data every kind of property keeps, and what it does with it.
class OdDgECBasePropertyImpl
{
public:
  OdDgECBasePropertyImpl() = default;
  OdDgECBasePropertyImpl(const OdDgECBasePropertyImpl&) = delete;
  OdDgECBasePropertyImpl& operator=(const OdDgECBasePropertyImpl&) = delete;

  OdString name;
  OdUInt32 typeCode = kECTypeString;
  OdDgECClassReference structClass;
  OdString displayLabel;               // the "\U+" escaped form
  OdString description;
  bool readOnly = false;
  OdInt32 minOccurs = kECUnboundedMinOccurs;
  OdInt32 maxOccurs = kECUnboundedMaxOccurs;
  bool arrayFlag = false;
  bool structFlag = false;
  bool modified = true;
  OdDgECClassReference ownerClassReference;
  OdDgDatabase* database = nullptr;
  OdDgECDefinitionOwner* ownerClass = nullptr;
  bool loading = false;
  OdUInt32 id = 0;
};

class OdDgECProperty : public OdRxObject, public OdDgECCustomAttributeHolder
{
  RX_DECLARE_MEMBERS(OdDgECProperty);

  OdString getName() const { return m_data.name; }
  // The name is stored encoded. Renaming a held property announces the
  // change and renames the values of the class's instances; a name that
  // another property of the class holds is refused (nothing changes).
  void setName(const OdString& name);

  virtual bool isArray() const { return false; }
  virtual bool isStruct() const { return false; }

  OdDgECPropertyType getType(OdDgECClassReference& structClass) const;
  OdDgECPropertyType getTypeCode() const { return static_cast<OdDgECPropertyType>(m_data.typeCode); }
  void setType(OdDgECPropertyType type, const OdDgECClassReference& structClass);

  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const { return m_data.description; }
  void setDescription(const OdString& description);
  bool isReadOnly() const { return m_data.readOnly; }
  void setReadOnly(bool readOnly);

  OdDgECClassReference getOwnerClassReference() const { return m_data.ownerClassReference; }
  void setOwnerClassReference(const OdDgECClassReference& owner)
  {
    m_data.ownerClassReference = owner;
    stampContainerSchema();
  }
  OdDgECDefinitionOwner* getOwnerClass() const { return m_data.ownerClass; }
  void setOwnerClass(OdDgECDefinitionOwner* owner) { m_data.ownerClass = owner; }
  OdDgDatabase* getDatabase() const { return m_data.database; }
  // Stores the database and gives it to every generic custom attribute.
  void setDatabase(OdDgDatabase* database)
  {
    m_data.database = database;
    bindCustomAttributes(database);
  }
  OdUInt32 getId() const { return m_data.id; }
  void setId(OdUInt32 id) { m_data.id = id; }

  bool getArrayFlag() const { return m_data.arrayFlag; }
  void setArrayFlag(bool flag);
  bool getStructFlag() const { return m_data.structFlag; }
  void setStructFlag(bool flag);

  // Reads the attributes and children of a property element; what is not
  // read stays in the definition and is written back. `references` are the
  // document's referenced schemas (prefixed struct classes resolve against
  // them); `documentSchema` is the schema being read. The element is taken
  // by value, so that a reader done with it moves it in.
  void readXml(OdDgProcessedXmlItemList element, const OdDgECSchemaReferenceArray& references,
               const OdDgECSchemaReference& documentSchema, OdDgDatabase* database);
  // Appends the property element to the class element's list.
  void writeXml(OdDgProcessedXmlItemList& classElement) const;
  // The element name the definition writes.
  OdString xmlElementName() const;

  // Follow renames of schemas and classes the definition names.
  void renameSchemaReferences(const OdDgECSchemaReference& oldSchema, const OdDgECSchemaReference& newSchema);
  void renameClassReferences(const OdDgECClassReference& oldClass, const OdDgECClassReference& newClass);
  // A class or schema removed: the property's custom attributes of it go
  // (the property marked when any went). Whether the property itself goes
  // with a struct class is its class's matter.
  void removeClassReferences(const OdDgECClassReference& cls);
  void removeSchemaReferences(const OdString& schemaName);
  // The holder's removals, the property marked when any went; each
  // answers the number of custom attributes left.
  OdUInt32 removeCustomAttributesOfClass(const OdDgECClassReference& cls)
  {
    const OdUInt32 before = getCustomAttributeCount();
    const OdUInt32 left = OdDgECCustomAttributeHolder::removeCustomAttributesOfClass(cls);
    m_data.modified = m_data.modified || left != before;
    return left;
  }
  OdUInt32 removeCustomAttributesOfSchema(const OdDgECSchemaReference& schema)
  {
    const OdUInt32 before = getCustomAttributeCount();
    const OdUInt32 left = OdDgECCustomAttributeHolder::removeCustomAttributesOfSchema(schema);
    m_data.modified = m_data.modified || left != before;
    return left;
  }
  using OdDgECCustomAttributeHolder::removeCustomAttributesOfSchema;

  void writeInMemoryForm(OdDgFiler& filer) const;
  void readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database);

  bool isOwnModified() const { return m_data.modified; }
  void setModified(bool modified);
  bool isModified() const;

  // A new property of the same kind and settings; custom attributes copied
  // where another owner holds them.
  OdDgECPropertyPtr clone() const;
  // Another property of an accepted kind: its settings on top of this one's.
  void copyFrom(const OdRxObject* source) override;

  // The text of the unbounded array bound.
  static OdString unboundedText() { return OdString(L"unbounded"); }

protected:
  OdDgECProperty() = default;
  void notifyChange();
  void announceChange() override { notifyChange(); }
  OdDgECSchemaReference containerSchema() const override
  {
    const OdDgECClassReference& o = m_data.ownerClassReference;
    return OdDgECSchemaReference(o.getSchemaName(), o.getVersion(), o.getPrefix());
  }
  virtual bool acceptsCopyFrom(const OdDgECProperty& source) const = 0;
  void copySettings(const OdDgECProperty& source);

  OdDgECBasePropertyImpl m_data;
};

class OdDgECArrayProperty : public OdDgECProperty
{
  RX_DECLARE_MEMBERS(OdDgECArrayProperty);

  OdDgECArrayProperty() { m_data.arrayFlag = true; }
  bool isArray() const override { return true; }
  bool isStruct() const override { return m_data.structFlag; }

  OdString getMaxOccursText() const;
  void setMaxOccurs(const OdString& text);
  OdString getMinOccursText() const;
  void setMinOccurs(const OdString& text);
  void setIsStruct(bool isStruct) { setStructFlag(isStruct); }
  OdString getDefaultMinOccursText() const { return OdString(L"0"); }
  OdString getUnboundedText() const { return unboundedText(); }

protected:
  bool acceptsCopyFrom(const OdDgECProperty& source) const override;
};

class OdDgECStructProperty : public OdDgECProperty
{
  RX_DECLARE_MEMBERS(OdDgECStructProperty);

  OdDgECStructProperty() { m_data.structFlag = true; }
  bool isStruct() const override { return true; }

protected:
  bool acceptsCopyFrom(const OdDgECProperty& source) const override;
};

// The primitive kind: any other property kind may be copied into it.
class OdDgECPrimitiveProperty : public OdDgECProperty
{
protected:
  bool acceptsCopyFrom(const OdDgECProperty& source) const override;
};

typedef OdSmartPtr<OdDgECArrayProperty> OdDgECArrayPropertyPtr;

// A new property of one of four shapes: primitive, struct, array of
// primitives, array of structs (the array argument decides first).
OdDgECPropertyPtr odDgCreateECProperty(bool isStruct, bool isArray);

// Type names of the XML form (ec/DgECTypeNames.def): the eight primitive
// types by their names; any other text (an empty one too) names a struct
// class (type 0), which has no name of its own (null).
OdDgECPropertyType odDgParseECTypeName(const OdString& text);
const OdChar* odDgECTypeName(OdDgECPropertyType type);
// A class named in a document: "prefix:name" names a class of the
// referenced schema of that prefix, else of the standard schema of that
// prefix; a bare name (or an unknown prefix) one of `documentSchema`. The class name is stored encoded.
OdDgECClassReference odDgResolveECClassName(const OdString& text, const OdDgECSchemaReferenceArray& references,
                                       const OdDgECSchemaReference& documentSchema);
// A bound text: leading white space, an optional sign and the digits that
// follow; no digits give 0. Values past 32 bits are cut to 32 bits.
OdInt32 odDgParseECBound(const OdString& text);


// Properties in a class's list: keyed by name; one that another class
// holds enters as a copy; one that leaves loses its owner.
struct OdDgECPropertyItemTraits
{
  static OdDgECItemKey key(const OdDgECPropertyPtr& item) { return OdDgECItemKey(item->getName(), OdString()); }
  static bool isFree(const OdDgECPropertyPtr& item) { return item->getOwnerClassReference().getSchemaName().isEmpty(); }
  static OdDgECPropertyPtr copyOf(const OdDgECPropertyPtr& item) { return item->clone(); }
  // The class binds what it holds (owner, reference, database).
  static void offer(const OdDgECPropertyPtr&) {}
  static void hold(const OdDgECPropertyPtr&) {}
  static void detach(const OdDgECPropertyPtr& item)
  {
    item->setOwnerClass(nullptr);
    item->setOwnerClassReference(OdDgECClassReference());
  }
};
typedef OdDgECItemList<OdDgECPropertyPtr, OdDgECPropertyItemTraits> OdDgECPropertyList;

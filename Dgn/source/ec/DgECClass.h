// EC classes and relationship classes: one kind of business data with its
// name, label, description, kind (domain, struct, custom-attribute class),
// base classes, custom attributes and property definitions; a relationship
// class also has a strength, a direction and its two ends. Read from and
// written to the "ECClass" and "ECRelationshipClass" elements of a schema
// document; what an element holds that the class does not read is kept and
// written back after what the class writes itself.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ec/DgECProperty.h"
#include "ec/DgECRelationshipConstraint.h"
#include "elements/DgECInstanceForms.h"

enum OdDgECClassType : OdUInt32
{
  kECClassPlain = 0,
  kECClassDomain = 1,
  kECClassStruct = 2,
  kECClassDomainStruct = 3,
  kECClassCustomAttribute = 4
};

enum OdDgECRelationshipStrength : OdUInt32
{
  kECStrengthReferencing = 0,
  kECStrengthEmbedding = 1,
  kECStrengthHolding = 2
};

enum OdDgECRelationshipDirection : OdUInt32
{
  kECDirectionForward = 0,
  kECDirectionBackward = 1
};

class OdDgECClass;
typedef OdSmartPtr<OdDgECClass> OdDgECClassPtr;

class OdDgECClass : public OdRxObject, public OdDgECDefinitionOwner, public OdDgECCustomAttributeHolder
{
  RX_DECLARE_MEMBERS(OdDgECClass);

  ~OdDgECClass() override;

  OdString getName() const { return m_name; }
  // Stored encoded; a real rename of a class in a schema reaches the schema.
  void setName(const OdString& name);
  // The schema reference with the class's name.
  OdDgECClassReference getClassReference() const;
  virtual bool isRelationshipClass() const { return false; }

  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& description);
  OdDgECClassType getClassType() const { return static_cast<OdDgECClassType>(m_classType); }
  void setClassType(OdDgECClassType type);

  OdUInt32 getBaseClassCount() const { return m_baseClasses.count(); }
  OdDgECClassReference getBaseClassAt(OdUInt32 index) const { return m_baseClasses.getAt(index); }
  bool setBaseClassAt(OdUInt32 index, const OdDgECClassReference& cls);
  bool addBaseClass(const OdDgECClassReference& cls);
  bool removeBaseClassAt(OdUInt32 index);

  OdUInt32 getPropertyCount() const { return m_properties.size(); }
  OdDgECPropertyPtr getPropertyAt(OdUInt32 index) const { return m_properties.getAt(index); }
  // The class's own property of that name (encoded before the look-up).
  OdDgECPropertyPtr getProperty(const OdString& name) const;
  // A property that another class holds enters as a copy; the one held is
  // owned by this class from then on.
  bool addProperty(const OdDgECPropertyPtr& property);
  bool setProperty(const OdDgECPropertyPtr& property);
  bool setPropertyAt(OdUInt32 index, const OdDgECPropertyPtr& property);
  bool removeProperty(const OdString& name);
  bool removePropertyAt(OdUInt32 index);

  OdDgECSchemaReference getSchemaReference() const { return m_schemaReference; }
  // Passed on to the properties as their owner class reference.
  void setSchemaReference(const OdDgECSchemaReference& schema);
  // setSchemaReference for a class just read (readXml) with `schema` as
  // its own: its properties and custom attributes took it while they were
  // read, so only the relationship ends are given it again.
  void setSchemaReferenceRead(const OdDgECSchemaReference& schema);
  OdDgECDefinitionOwner* getOwnerSchema() const { return m_ownerSchema; }
  void setOwnerSchema(OdDgECDefinitionOwner* schema) { m_ownerSchema = schema; }
  OdDgDatabase* getDatabase() const { return m_database; }
  void setDatabase(OdDgDatabase* database);
  OdUInt32 getId() const { return m_id; }
  void setId(OdUInt32 id) { m_id = id; }
  // The class and name of every property that has an id, by id; the
  // schema keeps them to tell a rename from a removal and an addition.
  typedef std::map<OdUInt32, std::pair<OdDgECClassReference, OdString>> PropertyIds;
  void collectPropertyIds(PropertyIds& ids) const;

  // The name readXml gives a class read from `element`, without taking the
  // element apart: a document keeping the classes its schema does not take
  // moves only the others in.
  static OdString nameInXml(const OdDgProcessedXmlItemList& element);
  // Takes the element by value: a reader done with its parse moves it in.
  void readXml(OdDgProcessedXmlItemList element, const OdDgECSchemaReferenceArray& references,
               const OdDgECSchemaReference& ownSchema, OdDgDatabase* database);
  void writeXml(OdDgProcessedXmlItemList& parent) const;

  // Each answers the number of properties left; a relationship class runs
  // the same on its source and then its target end and answers the
  // target's class count, else the source's.
  OdUInt32 renameSchemaReferences(const OdDgECSchemaReference& oldSchema, const OdDgECSchemaReference& newSchema);
  OdUInt32 renameClassReferences(const OdDgECClassReference& oldClass, const OdDgECClassReference& newClass);
  OdUInt32 removeClassReferences(const OdDgECClassReference& cls);
  OdUInt32 removeSchemaReferences(const OdDgECSchemaReference& schema);

  void writeInMemoryForm(OdDgFiler& filer) const;
  void readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database);

  bool isOwnModified() const { return m_modified; }
  void setModified(bool modified);
  bool isModified() const;

  OdDgECClassPtr clone() const;
  void copyFrom(const OdRxObject* source) override;

  // What the held properties and ends announce reaches the schema.
  void prepareForChange() override { notifyChange(); }
  void renamePropertyValues(const OdDgECClassReference& ownerClass, const OdString& oldName,
                            const OdString& newName) override;
  void convertPropertyValues(const OdDgECClassReference& ownerClass, const OdString& name) override;
  bool acceptsPropertyName(const OdString& newName) const override;

protected:
  void notifyChange();
  void announceChange() override { notifyChange(); }
  OdDgECSchemaReference containerSchema() const override { return m_schemaReference; }
  // The relationship class's share of reading, writing and copying.
  virtual void readEnds(OdDgProcessedXmlItemList&, const OdDgECSchemaReferenceArray&, OdDgDatabase*) {}
  virtual void writeEnds(OdDgProcessedXmlItemList&) const {}
  virtual void writeRelationshipAttributes(OdDgProcessedXmlItemList&) const {}
  virtual void readRelationshipAttributes(OdDgProcessedXmlItemList&) {}
  virtual void copyRelationship(const OdDgECClass&) {}
  // The ends of a relationship class, as far as they are set.
  virtual std::vector<OdDgECRelationshipPtr> ends() const { return {}; }
  virtual bool acceptsCopyFrom(const OdDgECClass& source) const;
  void copySettings(const OdDgECClass& source);
  void readLists(OdDgFiler& filer, OdDgDatabase* database);
  void adoptProperty(const OdString& name);
  // A property name left the class (removed, replaced by another name, or
  // its struct class gone): the schema holding the class is told, so that
  // the instances' values of it go.
  void propertyLeft(const OdString& name);
  // Struct properties whose class `gone` names leave, from the last back.
  void removePropertiesTypedBy(const std::function<bool(const OdDgECClassReference&)>& gone);
  void setPropertiesOwnerReference();
  void writeLists(OdDgFiler& filer) const;

  OdString m_name;
  OdString m_displayLabel;
  OdString m_description;
  OdUInt32 m_classType = kECClassPlain;
  OdDgECPropertyList m_properties;
  OdDgECClassReferenceArray m_baseClasses;
  OdDgECSchemaReference m_schemaReference;
  OdDgDatabase* m_database = nullptr;
  OdDgECDefinitionOwner* m_ownerSchema = nullptr;
  bool m_loading = false;
  bool m_modified = true;
  OdUInt32 m_id = 0;
};

class OdDgECRelationshipClass : public OdDgECClass
{
  RX_DECLARE_MEMBERS(OdDgECRelationshipClass);

  ~OdDgECRelationshipClass() override;

  bool isRelationshipClass() const override { return true; }

  OdDgECRelationshipStrength getStrength() const { return static_cast<OdDgECRelationshipStrength>(m_strength); }
  void setStrength(OdDgECRelationshipStrength strength);
  OdDgECRelationshipDirection getDirection() const { return static_cast<OdDgECRelationshipDirection>(m_direction); }
  void setDirection(OdDgECRelationshipDirection direction);
  OdDgECRelationshipPtr getSource() const { return m_source; }
  // A constraint of no relationship class is taken itself, one of another
  // class as a copy; the replaced one is let go. Null clears the end.
  void setSource(const OdDgECRelationshipPtr& constraint) { setEnd(m_source, constraint); }
  OdDgECRelationshipPtr getTarget() const { return m_target; }
  void setTarget(const OdDgECRelationshipPtr& constraint) { setEnd(m_target, constraint); }

  void writeRelationshipForm(OdDgFiler& filer) const;
  void readRelationshipForm(OdDgFiler& filer, OdDgDatabase* database);

protected:
  void readEnds(OdDgProcessedXmlItemList& items, const OdDgECSchemaReferenceArray& references,
                OdDgDatabase* database) override;
  void writeEnds(OdDgProcessedXmlItemList& element) const override;
  void writeRelationshipAttributes(OdDgProcessedXmlItemList& element) const override;
  void readRelationshipAttributes(OdDgProcessedXmlItemList& items) override;
  void copyRelationship(const OdDgECClass& source) override;
  bool acceptsCopyFrom(const OdDgECClass& source) const override;
  std::vector<OdDgECRelationshipPtr> ends() const override;

private:
  void setEnd(OdDgECRelationshipPtr& end, const OdDgECRelationshipPtr& constraint);

  OdUInt32 m_strength = kECStrengthReferencing;
  OdUInt32 m_direction = kECDirectionForward;
  OdDgECRelationshipPtr m_source;
  OdDgECRelationshipPtr m_target;
};
typedef OdSmartPtr<OdDgECRelationshipClass> OdDgECRelationshipClassPtr;

// A new, empty class; a relationship class when asked.
OdDgECClassPtr odDgCreateECClass(bool relationship);

// Classes in a schema's list: keyed by name; one that another schema holds
// enters as a copy; one that leaves belongs to no schema any more.
struct OdDgECClassItemTraits
{
  static OdDgECItemKey key(const OdDgECClassPtr& item) { return OdDgECItemKey(item->getName(), OdString()); }
  static bool isFree(const OdDgECClassPtr& item) { return item->getSchemaReference().isEmpty(); }
  static OdDgECClassPtr copyOf(const OdDgECClassPtr& item) { return item->clone(); }
  static void offer(const OdDgECClassPtr&) {}
  static void hold(const OdDgECClassPtr&) {}
  static void detach(const OdDgECClassPtr& item)
  {
    item->setOwnerSchema(nullptr);
    item->setSchemaReference(OdDgECSchemaReference());
  }
};
typedef OdDgECItemList<OdDgECClassPtr, OdDgECClassItemTraits> OdDgECClassList;
// A class list's in-memory form: a 32-bit count, then per class its kind
// (4 class, 5 relationship class, 0 none) and its own form. Reading
// replaces the list; a count the stream cannot hold is refused
// (OdError(eInvalidInput)) and a second class of one name is dropped.
void odDgWriteECClassList(const OdDgECClassList& list, OdDgFiler& filer);
void odDgReadECClassList(OdDgECClassList& list, OdDgFiler& filer, OdDgDatabase* database);

// Adds to `references` every schema a definition refers to (append with the
// flag set, which refuses a name or prefix already there): a custom
// attribute's schema; a property's custom attributes and struct class; a
// class's custom attributes, properties and base classes, and for a
// relationship class its ends; an end's custom attributes and classes.
void odDgCollectSchemaReferences(const OdDgECClassInstancePtr& instance, OdDgECSchemaReferenceArray& references);
void odDgCollectSchemaReferences(const OdDgECProperty& property, OdDgECSchemaReferenceArray& references);
void odDgCollectSchemaReferences(const OdDgECRelationship& end, OdDgECSchemaReferenceArray& references);
void odDgCollectSchemaReferences(const OdDgECClass& cls, OdDgECSchemaReferenceArray& references);

// The value type instances hold for a property: the primitive type, its
// array kind for an array property, a nested instance (or a list of them)
// for a struct.
OdDgECPropertyInstance::ValueType odDgECValueTypeOf(const OdDgECProperty& property);
// What reading instance values needs of a class: its properties' names and
// value types.
OdDgECClassShape odDgECClassShapeOf(const OdDgECClass& cls);

// The struct class a struct property names, or null when none is known.
typedef std::function<OdDgECClassPtr(const OdDgECClassReference& structClass)> OdDgECStructClassFinder;
// Adapts `instance` to `definition`: the instance takes the class's
// reference; each value named after a property becomes the empty value of
// its type; a property without a value gets one when `addMissing`; values
// that match no property stay. A struct value holds a new instance of its
// struct class, made the same way through `findStruct` (null: left empty).
// A struct class met again inside itself, or nesting beyond
// kECMaxStructNesting, gets an empty instance of its class instead, so a
// struct holding itself ends.
void odDgInitECInstanceFromClass(OdDgECClassInstance& instance, const OdDgECClass& definition, bool addMissing,
                                 const OdDgECStructClassFinder& findStruct);

// A property taken in by a class: the class's reference and the class as
// owner, the database, and the next item id when it has none. The same
// for a relationship class.
void odDgAttachECPropertyToClass(OdDgECProperty* property, OdDgECClass* cls, OdDgDatabase* database);
void odDgAttachECPropertyToRelationshipClass(OdDgECProperty* property, OdDgECRelationshipClass* cls,
                                             OdDgDatabase* database);

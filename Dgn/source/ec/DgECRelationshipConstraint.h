// One end (source or target) of an EC relationship class: the classes whose
// instances may stand there, a role label, a cardinality text kept as text,
// whether subclasses are accepted, and custom attributes of its own. Its XML
// form is the content of the "Source" or "Target" element.
#pragma once

#include <vector>

#include "ec/DgECProperty.h"

class OdDgECRelationship;
typedef OdSmartPtr<OdDgECRelationship> OdDgECRelationshipPtr;

class OdDgECRelationship : public OdRxObject, public OdDgECCustomAttributeHolder
{
  RX_DECLARE_MEMBERS(OdDgECRelationship);

  OdString getRoleLabel() const { return m_roleLabel; }
  void setRoleLabel(const OdString& label);
  bool isPolymorphic() const { return m_polymorphic; }
  void setPolymorphic(bool polymorphic);
  OdString getCardinality() const { return m_cardinality; }
  void setCardinality(const OdString& cardinality);
  static OdString cardinalityZeroToOne() { return OdString(L"(0,1)"); }
  static OdString cardinalityZeroToMany() { return OdString(L"(0,N)"); }

  OdDgECClassInstancePtr findCustomAttribute(const OdDgECClassReference& cls) const { return getCustomAttribute(cls); }
  bool addOrReplaceCustomAttribute(const OdDgECClassInstancePtr& instance) { return setCustomAttribute(instance); }

  // The allowed classes, each once (by class and schema name).
  OdUInt32 getClassCount() const { return m_classes.count(); }
  OdDgECClassReference getClassAt(OdUInt32 index) const { return m_classes.getAt(index); }
  bool setClassAt(OdUInt32 index, const OdDgECClassReference& cls);
  bool addClass(const OdDgECClassReference& cls);
  bool removeClassAt(OdUInt32 index);

  // Announces a change to the owning relationship class (unless reading),
  // then marks the constraint modified.
  void prepareForChange();

  OdDgECSchemaReference getSchemaReference() const { return m_schemaReference; }
  // The constraint joins a schema (or its schema was renamed): its generic
  // custom attributes of the schema it had, and those naming none, take
  // the new one as their own schema; those of another schema keep it,
  // since their class is defined there. All take it as container schema.
  void setSchemaReference(const OdDgECSchemaReference& schema);
  OdDgECDefinitionOwner* getOwner() const { return m_owner; }
  void setOwner(OdDgECDefinitionOwner* owner) { m_owner = owner; }
  OdDgDatabase* getDatabase() const { return m_database; }
  // Binds the constraint and its generic custom attributes, which look
  // their classes up there; standard ones know theirs and stay unbound.
  void bindItemsToDatabase(OdDgDatabase* database);

  // Reads the content of a "Source" or "Target" element; what it does not
  // read is kept and written back after its own items. Taken by value, so
  // that a reader done with the element moves it in.
  void readXml(OdDgProcessedXmlItemList element, const OdDgECSchemaReferenceArray& references,
               const OdDgECSchemaReference& defaultSchema, OdDgDatabase* database);
  // Appends the content to `element`; classes of `documentSchema` bare,
  // others with their prefix.
  void writeXml(OdDgProcessedXmlItemList& element, const OdDgECSchemaReference& documentSchema) const;

  // Follow renames and removals; each answers the number of classes left.
  OdUInt32 renameSchemaReferences(const OdDgECSchemaReference& oldSchema, const OdDgECSchemaReference& newSchema);
  OdUInt32 renameClassReferences(const OdDgECClassReference& oldClass, const OdDgECClassReference& newClass);
  OdUInt32 removeClassReferences(const OdDgECClassReference& cls);
  OdUInt32 removeSchemaReferences(const OdDgECSchemaReference& schema);

  OdInt32 getTag() const { return m_tag; }
  void setTag(OdInt32 tag) { m_tag = tag; }

  void writeInMemoryForm(OdDgFiler& filer) const;
  // The modified flag stays as it was.
  void readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database);

  bool isOwnModified() const { return m_modified; }
  void setModified(bool modified);
  bool isModified() const;

  // A new constraint of the same settings, classes and custom attributes;
  // schema reference, owner and tag are not copied.
  OdDgECRelationshipPtr clone() const;
  // Settings of another constraint; its classes and custom attributes are
  // added to this one's.
  void copyFrom(const OdRxObject* source) override;

protected:
  void announceChange() override { prepareForChange(); }
  OdDgECSchemaReference containerSchema() const override { return m_schemaReference; }

private:
  OdString m_roleLabel;
  OdString m_cardinality;
  bool m_polymorphic = false;
  OdDgECClassReferenceArray m_classes;
  OdDgECSchemaReference m_schemaReference;
  OdDgDatabase* m_database = nullptr;
  OdDgECDefinitionOwner* m_owner = nullptr;
  bool m_loading = false;
  OdInt32 m_tag = 0;
  bool m_modified = true;
};

// A new constraint made through the run-time class, which the module
// registers when it starts: before that (or after it stops) the class is
// not there, and making one fails with OdError(eNotInitializedYet).
OdDgECRelationshipPtr odDgCreateECRelationship();

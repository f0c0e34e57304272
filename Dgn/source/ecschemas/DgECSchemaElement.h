// The EC schema element (element type 39, subtype 235): one EC schema of
// the design file, stored as an EC XML document in the DGN XML container
// (DgSchemaStorage.h). Its record and chunks stay as read until a new
// document is set; the model the document describes is read by the EC
// schema reader through the document reader hook.
#pragma once

#include <functional>

#include <memory>
#include <mutex>
#include <vector>

#include "database/DgRecordHooks.h"
#include "ec/DgECClass.h"
#include "ec/DgECReferences.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"

// The schema's model (name, version, prefix, references, custom attributes,
// classes) is read from the document when first asked for, under the
// element's own lock; a drawing's load reads no document. Every change,
// made here or inside a class or property the schema hands out, first
// opens the element for write (assertWriteEnabled) and marks the model; a
// marked model writes its document again before a save, an unmarked one
// leaves the record as it was read.
class OdDgECSchema : public OdDgElement, public OdDgSchemaBearing, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgECSchema);

public:
  OdDgECSchema();
  ~OdDgECSchema() override;

  // Names as stored (encoded); the setters encode. A changed name or
  // version reaches the database's instances of the schema's classes.
  OdString getName() const;
  void setName(const OdString& name);
  OdString getNamespacePrefix() const;
  void setNamespacePrefix(const OdString& prefix);
  OdString getVersion() const;
  void setVersion(const OdString& version);
  OdDgECSchemaReference getSchemaReference() const;
  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const;
  void setDescription(const OdString& description);
  bool getEcNamespaceFlag() const;
  void setEcNamespaceFlag(bool on);

  // The schema elements of the database its references name (never
  // itself): a clone takes them along, so that its base classes, struct
  // types and custom attributes find their classes where it arrives.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;

  unsigned getReferencedSchemaCount() const;
  // The empty reference past the count.
  OdDgECSchemaReference getReferencedSchemaAt(unsigned index) const;
  // Appended with the flag, unless it names the schema itself (nothing
  // happens then, the schema is not marked changed either).
  void addReferencedSchema(const OdDgECSchemaReference& reference, bool flag = false);
  // Appended with its flag set when no reference of that name is held yet
  // and it does not name the schema itself.
  void addReferencedSchemaIfAbsent(const OdDgECSchemaReference& reference);
  // Each reference not held yet (by name), the schema itself never.
  void addReferencedSchemas(const OdDgECSchemaReferenceArray& references);
  // Both refuse (false) while a custom attribute or class of the schema
  // still names the schema now at the index; a reference to the schema
  // itself is refused as well.
  bool setReferencedSchemaAt(unsigned index, const OdDgECSchemaReference& reference);
  bool removeReferencedSchemaAt(unsigned index);
  // Another schema this one refers to renamed (name, version or prefix):
  // the reference takes the new texts and the classes naming the schema
  // follow. False, nothing changed, when no reference names it.
  bool renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  // A class of another schema this one refers to renamed or removed: the
  // classes naming it (base classes, struct types, relationship ends,
  // custom attributes) follow or forget it. Nothing changes for a class of
  // this schema (its own changes do that) or of a schema not referred to:
  // the removal then answers false. The rename answers the number of the
  // schema's classes either way.
  unsigned renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to);
  bool removeClassReferences(const OdDgECClassReference& removed);
  // Another schema gone (its element erased): the reference to it leaves
  // and so does what names it: the schema's custom attributes of its
  // classes and, in every class, base classes, struct properties typed by
  // it, custom attributes and relationship ends. Answers the number of the
  // schema's classes; nothing changes for the schema itself or for one
  // neither referred to nor named.
  unsigned removeSchemaReferences(const OdDgECSchemaReference& removed);
  unsigned removeReferencesToSchema(const OdDgECSchemaReference& removed) { return removeSchemaReferences(removed); }
  // Binds the schema's custom attributes and classes (with their
  // properties and ends) to the element's database, for the look-ups they
  // make; nothing is marked changed.
  void setDatabase();

  unsigned getCustomAttributeCount() const;
  OdDgECClassInstancePtr findCustomAttribute(const OdDgECClassReference& cls) const;
  OdDgECClassInstancePtr getCustomAttributeAt(unsigned index) const;
  // False when the schema holds one of that class already.
  bool addCustomAttribute(const OdDgECClassInstancePtr& instance);
  // Replaces the one of that class, else adds it.
  bool addOrReplaceCustomAttribute(const OdDgECClassInstancePtr& instance);
  // False past the count or for a class held at another index.
  bool setCustomAttributeAt(unsigned index, const OdDgECClassInstancePtr& instance);
  bool removeCustomAttribute(const OdDgECClassReference& cls);
  bool removeCustomAttributeAt(unsigned index);

  unsigned getClassCount() const;
  // The name is encoded before it is compared; null when absent.
  OdDgECClassPtr findClass(const OdString& name) const;
  OdDgECClassPtr getClassAt(unsigned index) const;
  // A class another schema holds enters as a copy; the class held gets
  // this schema's reference and answers to it. False for a class without
  // a name or of a name held already.
  bool addClass(const OdDgECClassPtr& cls);
  // Replaces the class of the same name, else adds it.
  bool addOrReplaceClass(const OdDgECClassPtr& cls);
  // The class leaves the schema (no schema reference, no owner) and what
  // named it forgets it. Unless forced, refused while the database holds
  // instances of the class; forced, the elements holding them lose them
  // (OdDgDatabase::removeECClassInstances).
  bool removeClass(const OdString& name, bool force = false);
  bool removeClassAt(unsigned index, bool force = false);
  // Replaces the class at the index. Unless forced, refused while the
  // database holds instances of the class there. A class of another name
  // takes the old one's place: what named the old class (base classes,
  // struct types, custom attributes) forgets it, and the database's
  // instances of it are renamed to the new class
  // (OdDgDatabase::renameECClassInstances). False past the count.
  bool setClassAt(unsigned index, const OdDgECClassPtr& cls, bool force = false);
  // False while the database holds instances of the class; a schema
  // outside a database, or a position holding no class, answers true.
  bool canRemoveClass(const OdString& name) const;
  bool canRemoveClassAt(unsigned index) const;

  // Whether the model changed since its document was read or written.
  // A schema whose record is kept in its stored form (its document did not
  // read) refuses every change of its model (eNotApplicable) and never
  // writes a document from it.
  bool isModelModified() const;
  // The continuation chunks of a long document, the element's own
  // components.
  OdSmartPtr<OdDgElementIterator> createChildIterator(bool atBeginning = true, bool skipErased = true) const;
  // Kept for callers of the full operation set: a write operation that
  // changes nothing and answers 0.
  OdUInt32 reservedOperation(OdUInt32 first, OdUInt32 second);
  // Writes the document of a changed model now (eOk when unchanged).
  OdResult updateDocument();
  // The document (and its packed payload) as the schema stands: a schema
  // changed since its document was read or written, or one without a
  // document yet, answers what its model writes now, while the record
  // keeps the old one until the next save. A record kept in its stored
  // form answers what it holds.
  OdString getXmlText() const;
  std::vector<OdUInt8> getXmlData() const;
  void prepareForSave() override;

protected:
  // An erased schema takes the database's instances of its classes off
  // the elements holding them: they would name classes nobody defines.
  OdResult subErase(bool erasing) override;
  // Undo images and other state blocks of the element (never its file
  // form, which is its record) carry a 16-bit word after the element's
  // bytes: 0 when the model follows in its in-memory form, which is then
  // the truth, else the element's bytes (its stored record) are. A schema
  // whose model was never read goes in its stored form and stays unread;
  // one whose model was read goes as that model, changed or not, so that
  // an undo brings back a change not yet written into the record. A model
  // read back from its form tells the database of the renames between the
  // model it replaces and itself; a block cut short changes nothing
  // (OdError).
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // A record taken over brings its model when the other element read one
  // from a block (an undo image goes back through a scratch element);
  // otherwise the record is the truth and the model is read from it again.
  void copyRecordFrom(const OdDgElement& other) override;

private:
  class Model;
  Model& model() const;
  Model& changeModel();
  bool keptAsStored() const;
  // The model's document when it is the one to answer (see getXmlText).
  bool pendingDocument(OdString& text) const override;
  // Adds (or replaces by name) and makes the held class ours.
  bool enter(const OdDgECClassPtr& cls, bool replace);
  // The held class answers to this schema.
  void adopt(Model& m, const OdDgECClassPtr& held);
  // The database while the element is in one, else null.
  OdDgDatabase* residentDatabase() const;
  // Whether the database (if any) holds no instance of the class.
  bool noInstancesOf(const OdString& encodedName) const;

  // The model read from a block (null: the stored form) replaces the one
  // held, and the database hears of the renames between them.
  void takeModel(std::unique_ptr<Model> fresh);

  mutable std::recursive_mutex m_modelMutex;
  mutable std::unique_ptr<Model> m_model;
};
typedef OdSmartPtr<OdDgECSchema> OdDgECSchemaPtr;

// The schemas every database knows without a schema element. Filled at
// module start (emptied first), emptied at stop; read without locks in
// between.
void odDgRegisterStandardECSchemas();
void odDgUnregisterStandardECSchemas();
const std::vector<OdDgECSchemaReference>& odDgStandardECSchemas();
// The first standard schema of that (encoded) name, compared exactly,
// copied out; false (found untouched) for none.
bool odDgFindStandardECSchemaByName(const OdString& name, OdDgECSchemaReference& found);

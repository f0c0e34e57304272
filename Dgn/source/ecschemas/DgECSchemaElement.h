// The EC schema element (element type 39, subtype 235): one EC schema of
// the design file, stored as an EC XML document in the DGN XML container
// (DgSchemaStorage.h). Its record and chunks stay as read until a new
// document is set; the model the document describes is read by the EC
// schema reader through the document reader hook.
#pragma once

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

  unsigned getReferencedSchemaCount() const;
  // The empty reference past the count.
  OdDgECSchemaReference getReferencedSchemaAt(unsigned index) const;
  void addReferencedSchema(const OdDgECSchemaReference& reference);
  void removeReferencedSchemaAt(unsigned index);

  unsigned getCustomAttributeCount() const;
  OdDgECClassInstancePtr findCustomAttribute(const OdDgECClassReference& cls) const;
  OdDgECClassInstancePtr getCustomAttributeAt(unsigned index) const;
  // False when the schema holds one of that class already.
  bool addCustomAttribute(const OdDgECClassInstancePtr& instance);
  bool removeCustomAttribute(const OdDgECClassReference& cls);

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
  // The class leaves the schema (no schema reference, no owner).
  bool removeClass(const OdString& name);
  bool removeClassAt(unsigned index);

  // Whether the model changed since its document was read or written.
  bool isModelModified() const;
  // Writes the document of a changed model now (eOk when unchanged).
  OdResult updateDocument();
  void prepareForSave() override;

private:
  class Model;
  Model& model() const;
  Model& changeModel();
  void hold(const OdDgECClassPtr& cls);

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
// The standard schema of that (encoded) name, exact, or null.
const OdDgECSchemaReference* odDgFindStandardECSchema(const OdString& name);

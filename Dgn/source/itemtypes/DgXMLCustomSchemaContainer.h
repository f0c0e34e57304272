// The XML custom schema container (element type 39, subtype 236), made
// through the interface only: a custom EC schema document in the DGN XML
// container, stored as the EC schema element stores its own
// (ecschemas/DgSchemaStorage.h), read into custom item types when first
// asked for and written again before a save when its model changed (as an
// item type library is, itemtypes/DgItemTypeLibraryElements.h).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "database/DgRecordHooks.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"
#include "itemtypes/DgCustomItemType.h"
#include "itemtypes/DgItemTypeLibraryModel.h"

class OdDgXMLCustomSchemaContainer : public OdDgElement,
                                     public OdDgSchemaBearing,
                                     public OdDgSavePreparation,
                                     protected OdDgItemTypeHolder
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgXMLCustomSchemaContainer);

public:
  OdDgXMLCustomSchemaContainer();
  ~OdDgXMLCustomSchemaContainer() override;

  // Name and prefix are stored encoded, the version as given; a change of
  // any renames the container's reference to its own schema, and of the
  // name or version the database's instances too.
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
  std::vector<OdDgECSchemaReference> getSchemaReferences() const;
  void setSchemaReferences(const std::vector<OdDgECSchemaReference>& references);

  unsigned getItemTypeCount() const;
  OdDgCustomItemTypePtr getItemType(unsigned index) const;
  OdDgCustomItemTypePtr getItemType(const OdString& name) const;
  // Replaces by index (nothing past the count); a replaced item type of
  // another name takes its instances and uses with it.
  void setItemType(unsigned index, OdDgCustomItemType* itemType);
  // Replaces the item type of the same name, else appends.
  void setItemType(OdDgCustomItemType* itemType);
  // Appends; names are not compared.
  void addItemType(OdDgCustomItemType* itemType);
  void deleteItemType(unsigned index);
  void deleteItemType(const OdString& name);

  // The children of the schema's ECCustomAttributes, kept as read; an
  // index past the count gives an empty item and changes nothing.
  unsigned getCustomAttributeCount() const;
  OdDgProcessedXmlItem getCustomAttribute(unsigned index) const;
  void setCustomAttribute(unsigned index, const OdDgProcessedXmlItem& item);
  void addCustomAttribute(const OdDgProcessedXmlItem& item);
  void removeCustomAttribute(unsigned index);
  // What else the root holds that the model does not read, in its place.
  // Adding one alone does not have the document written again.
  unsigned getExtraItemCount() const;
  OdDgProcessedXmlItem getExtraItem(unsigned index) const;
  void setExtraItem(unsigned index, const OdDgProcessedXmlItem& item);
  void addExtraItem(const OdDgProcessedXmlItem& item);
  void removeExtraItem(unsigned index);
  // The schema elements of the database its references name (never
  // itself): a clone takes them along.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // Drops a reference to another schema (never the own one).
  void removeSchemaReference(const OdDgECSchemaReference& reference, bool openForWrite = true);
  // Another schema renamed: the first reference naming it takes its new
  // name, version and prefix, and the item types' uses of it follow. False,
  // nothing changed, when no reference names it (or it is the own schema).
  bool renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);

  // The schema's document: after an edit the one the model writes (the
  // record takes it only at the save), else the record's.
  OdString getXmlText() const;
  // The record's payload, or after an edit the model's document packed as
  // the save will pack it.
  std::vector<OdUInt8> getXmlData() const;
  bool isModelModified() const;
  OdResult updateDocument();
  void prepareForSave() override;
  // A class renamed or removed: the item types' uses of it follow, when
  // the class's schema is this one or one it refers to (nothing else).
  void renameClassReferences(const ClassReference& from, const ClassReference& to) override;
  // Write check first when the class's schema is in use; a removal that
  // takes something marks the model changed, so that it is written.
  void removeClassReferences(const OdDgECClassReference& removed);

protected:
  void assertLibraryWriteEnabled() override;
  // An erased container takes the database's instances of its classes off
  // the elements holding them, and the other schema elements drop their
  // references to its schema: both would name a schema nobody defines.
  OdResult subErase(bool erasing) override;
  // State blocks and undo images as for item type libraries
  // (itemtypes/DgItemTypeLibraryElements.h): a 16-bit word, 0 when the
  // model follows in its in-memory form, else the record is the truth.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  void copyRecordFrom(const OdDgElement& other) override;

private:
  struct Model;
  Model& model() const;
  Model& changeModel();
  void attach(OdDgCustomItemType& itemType);
  static void detach(OdDgCustomItemType& itemType);
  // The class of an item type leaving under that name: its uses and
  // instances go.
  void classRemoved(const OdString& name);
  // The schema reference renamed (old, new), passed on to the item types.
  void renamed(const OdDgECSchemaReference& from, bool tellDatabase);

  // The model read from a block (null: the record) replaces the one held.
  void takeModel(std::unique_ptr<Model> fresh);
  // The fresh model in the held one's place: the old item types leave, the
  // new ones join.
  Model* installModel(std::unique_ptr<Model> fresh) const;
  // The model's document while it is the one to answer (see getXmlText).
  bool pendingDocument(OdString& text) const override;

  OdDgSchemaModelSlot<Model> m_slot;
};
typedef OdSmartPtr<OdDgXMLCustomSchemaContainer> OdDgXMLCustomSchemaContainerPtr;

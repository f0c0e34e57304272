// Item type libraries (element type 39, subtype 238) and XML schema
// containers (subtype 237, made through the interface only): an EC schema
// document of item types in the DGN XML container, stored as the EC schema
// element stores its own (ecschemas/DgSchemaStorage.h). The library keeps
// its name and version in X-attributes as well.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "database/DgRecordHooks.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryModel.h"

struct OdDgSchemaDocumentParts;

// What every internal library schema name starts with; the name reported
// goes without it.
extern const OdChar* const kOdDgItemTypeSchemaPrefix;

// The library reads its document into item types when they are first asked
// for (a drawing's load reads no document), under the element's own lock,
// so that threads asking at once read it once. A change to the model marks
// it; a marked library writes its document again before it is saved (or
// at once through updateDocument); a document set through setXmlText or a
// copy replaces the model, and an undo puts back the model its image holds
// (see preWriteFields).
class OdDgItemTypeLibrary : public OdDgElement,
                            public OdDgSchemaBearing,
                            public OdDgSavePreparation,
                            protected OdDgItemTypeHolder
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgItemTypeLibrary);

public:
  OdDgItemTypeLibrary();
  ~OdDgItemTypeLibrary() override;

  // The schema name without the prefix, as stored (encoded).
  OdString getName() const;
  // The name encoded, with the prefix; the prefix of the namespace follows
  // it. True when the name needed no encoding. A changed name is passed
  // on to the item types and the database's instances as (old, new).
  virtual bool setName(const OdString& name);
  virtual OdDgECSchemaReference getSchemaReference() const;
  OdString getDescription() const;
  virtual void setDescription(const OdString& description);
  OdString getDisplayLabel() const;
  virtual void setDisplayLabel(const OdString& label);
  OdString getVersion() const;
  OdString getNamespacePrefix() const;
  std::vector<OdDgECSchemaReference> getSchemaReferences() const;
  virtual void setSchemaReferences(const std::vector<OdDgECSchemaReference>& references);

  // The schema's DisplayOptions, kept in its place among the schema's
  // custom attributes: an empty namespace means the schema has none, and
  // the flags then are the ones last set (a reset's: hidden, instances
  // shown).
  OdString getDisplayOptionsNamespace() const;
  bool getHidden() const;
  bool getHideInstances() const;
  // An empty namespace removes the DisplayOptions the schema had.
  virtual void setDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances);
  // A new library's content again (no item types, no custom attributes or
  // other kept content, the default references, version and namespaces,
  // the entry id counters from the start); the name, display label,
  // prefix and description stay. A record kept in its stored form still
  // goes back as it came.
  virtual void resetToDefaults();

  unsigned getItemTypeCount() const;
  // Null past the count or for a name no item type has (the name is
  // encoded before it is compared; case counts).
  virtual OdDgItemTypePtr getItemType(unsigned index) const;
  virtual OdDgItemTypePtr getItemType(const OdString& name) const;
  // Replaces the item type at the index (nothing past the count, nothing
  // for an empty name or one another item type has); the old one leaves
  // the library, and when the name changes its class goes as a deleted
  // one's does.
  virtual void setItemType(unsigned index, OdDgItemType* itemType);
  // Replaces the item type of the same name, else appends it with an entry
  // id from its category's counter when it has none.
  virtual void addItemType(OdDgItemType* itemType);
  // The item type leaves the library; its instances and the other item
  // types' uses of it go with it.
  virtual void deleteItemType(unsigned index);
  virtual void deleteItemType(const OdString& name);

  // A record that does not assemble or read, or one set raw here, is kept
  // in its stored form and written back as it came: its own fields, and
  // their size in full (a record may pass 64 KB). A new library's empty
  // record holds no document yet, and nothing is kept of it: not raw.
  bool isRawData() const { return m_rawFlag || odDgIsKeptAsStored(*this); }
  // Write check. While the flag is set the record's stored bytes stay as
  // they are: a changed model is not written into them (not before a save
  // either) until the flag is cleared again. A record that does not read
  // stays raw whatever the flag.
  virtual void setRawDataFlag(bool raw);
  OdUInt32 getRawDataSize() const;
  // Untouched when the record is not raw.
  void getRawData(std::vector<OdUInt8>& data) const;
  // Write check. While raw, the bytes become the element's own fields and
  // are read again as its record (eOk); eNotApplicable, nothing changed,
  // when it is not raw; eInvalidInput, nothing changed, when the record
  // cannot hold them.
  virtual OdResult setRawData(const std::vector<OdUInt8>& data);

  // The schema's document (OdDgSchemaBearing::setXmlText), which replaces
  // the model. A library then answers to the document's schema name at
  // once: its name X-attribute follows it (not only at the next save),
  // and the tag set table holding it finds it by that name.
  OdResult setXmlText(const OdString& text);
  // The schema's document: after an edit the one the model writes (the
  // record takes it only at the save), else the record's.
  OdString getXmlText() const;
  // The record's payload, or after an edit the model's document packed as
  // the save will pack it.
  std::vector<OdUInt8> getXmlData() const;
  // Whether the model changed since its document was read or written.
  bool isModelModified() const;
  // Writes the document of a changed model now (eOk when unchanged).
  OdResult updateDocument();
  // Writes a changed model's document, then brings the X-attributes in
  // line with it: the name X-attribute follows the document's schema
  // name, the extended type is added when missing, and a library with
  // neither version nor provider X-attribute (a new one, or one given
  // only a document) takes both, as every library read from a file
  // carries them.
  void prepareForSave() override;
  // A class renamed or removed: the item types' uses of it follow, when
  // the class's schema is this one or one it refers to (nothing else).
  void renameClassReferences(const ClassReference& from, const ClassReference& to) override;
  // Write check first when the class's schema is in use; a removal marks
  // the model changed, so that it is written.
  void removeClassReferences(const OdDgECClassReference& removed);
  // Another schema renamed: the first reference naming it takes its new
  // name, version and prefix, and the item types' uses of it follow. False,
  // nothing changed, when no reference names it.
  bool renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);

protected:
  OdDgItemTypeLibrary(OdUInt8 subtype, OdDgSchemaElementKind kind);
  // setName's work: with the flag off the name goes in encoded but
  // without the library prefix in front.
  bool renameSchema(const OdString& name, bool withLibraryPrefix);
  // The document's version, which the item types' schema reference
  // follows.
  void setSchemaVersion(const OdString& version);
  // The model's document is written into the record first (a new
  // element's first document), then the record is composed again around
  // it with these words (the record's own when none are given) and
  // leading bytes (those held when none are given); the model stays the
  // truth, as its document did not change. OdError(eNotApplicable) for a
  // record kept as stored.
  void rewriteRecord(const OdUInt32* words, const std::vector<OdUInt8>* leading);
  // What the item types ask of their library.
  void assertLibraryWriteEnabled() override;
  // An erased library takes the database's instances of its classes off
  // the elements holding them, and the custom schema containers and EC
  // schemas drop their references to its schema: both would name a schema
  // nobody defines. Libraries referring to it keep theirs (their item
  // types name its classes as their document does).
  OdResult subErase(bool erasing) override;
  // Undo images and other state blocks (never the file form, which is the
  // record) carry a 16-bit word after the element's bytes: 0 when the
  // model follows in its in-memory form, else the record is the truth. A
  // library whose model was never read, or whose record is raw or kept as
  // stored, goes as its record and stays unread; one whose model was read
  // goes as that model, so that an undo or a redo brings back a change not
  // yet written into the record. A model read back tells the database of
  // the renames between the model it replaces and itself; a block cut
  // short changes nothing (OdError).
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // A record taken over brings the model the other element read from a
  // block (an undo image goes back through a scratch element); otherwise
  // the record is the truth and the model is read from it again.
  void copyRecordFrom(const OdDgElement& other) override;

private:
  struct Model;
  // The model, read from the document when it is missing or stale.
  Model& model() const;
  // Write check and the mark of a changed model.
  Model& changeModel();
  void attach(OdDgItemType& itemType);
  void detach(OdDgItemType& itemType);
  void removeAt(unsigned index);
  void refreshXAttributes();
  // The table holding the library moves its name index entry from the old
  // name it knows the library by to the new one, so that the library keeps
  // its entry even where an earlier member has the new name.
  void tellTableOfRename(const OdString& oldEntryName, const OdString& newEntryName);

  // The model read from a block (null: the record) replaces the one held.
  void takeModel(std::unique_ptr<Model> fresh);
  // The fresh model in the held one's place: the old item types leave, the
  // new ones join.
  Model* installModel(std::unique_ptr<Model> fresh) const;
  // The model's document while it is the one to answer (see getXmlText).
  bool pendingDocument(OdString& text) const override;

  OdDgSchemaModelSlot<Model> m_slot;
  bool m_rawFlag = false;
};
typedef OdSmartPtr<OdDgItemTypeLibrary> OdDgItemTypeLibraryPtr;

// The provider a schema container's provider X-attribute names; a tag set
// record that names it is read as a schema container.
extern const OdChar* const kOdDgXMLSchemaProvider;

class OdDgXMLSchemaContainer : public OdDgItemTypeLibrary
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgXMLSchemaContainer);

public:
  OdDgXMLSchemaContainer();

  // Building a container: a schema the drawing declares for its own
  // users, set up once when it is made. These are apart from the
  // library's setters below, which a container refuses (it is never
  // edited as a library is). Each has the write check.
  //
  // The schema name, encoded, without the library prefix in front; the
  // name X-attribute follows, by which the tag set table finds the
  // container. True when the name needed no encoding.
  bool setContainerName(const OdString& name);
  void setContainerDescription(const OdString& description);
  // The record's first and second words (a container's: 0 and the
  // handler id 0x56FF0001).
  void setRecordSettings(OdUInt32 first, OdUInt32 second);
  void getRecordSettings(OdUInt32& first, OdUInt32& second) const;
  // The provider X-attribute's text.
  void setProvider(const OdString& provider);
  OdString getProvider() const;
  // The document's version and the version X-attribute.
  void setVersion(const OdString& version);
  // The bytes the XML container holds ahead of the document.
  void setLeadingData(const std::vector<OdUInt8>& bytes);
  std::vector<OdUInt8> getLeadingData() const;
  void setContainerSchemaReferences(const std::vector<OdDgECSchemaReference>& references);
  // The item type joins as it would join a library; the caller may go on
  // setting it up through its pointer.
  void addContainerItemType(OdDgItemType* itemType);
  // The schema's DisplayOptions custom attribute.
  void setContainerDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances);

  // Item types are handed out as copies; the setters change nothing.
  bool setName(const OdString& name) override;
  OdDgECSchemaReference getSchemaReference() const override;
  void setDescription(const OdString& description) override;
  void setDisplayLabel(const OdString& label) override;
  void setSchemaReferences(const std::vector<OdDgECSchemaReference>& references) override;
  OdDgItemTypePtr getItemType(unsigned index) const override;
  OdDgItemTypePtr getItemType(const OdString& name) const override;
  void setItemType(unsigned index, OdDgItemType* itemType) override;
  void addItemType(OdDgItemType* itemType) override;
  void deleteItemType(unsigned index) override;
  // A container's record is never raw by request.
  void setRawDataFlag(bool raw) override;
  OdResult setRawData(const std::vector<OdUInt8>& data) override;
  void deleteItemType(const OdString& name) override;
  void setDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances) override;
  void resetToDefaults() override;
};
typedef OdSmartPtr<OdDgXMLSchemaContainer> OdDgXMLSchemaContainerPtr;

class OdDgElementTypeTable;
// Tag set records (39) that are item type libraries or EC schemas become
// elements of those classes: an extended type X-attribute 0xEC340000 marks
// both, a library name starting "DgnCustomItemTypes_" the libraries; older
// schemas say so only in the XML text of their one definition.
void odDgRegisterTagSetRefinement(OdDgElementTypeTable& table);
// What the database and the module ask of the schema-bearing elements: their
// classes for the tag set table, the standard schema table (emptied at
// stop through `undo`).
void odDgRegisterSchemaElementHooks(std::vector<std::function<void()>>& undo);

// The variables list of a model: the element that owns the model's
// parametric variables and variation sets.
#pragma once

#include "elements/DgElement.h"
#include "database/DgElementId.h"
#include "database/DgRecordHooks.h"
#include "elements/DgECVariant.h"
#include "elements/DgUnitDefinition.h"
#include "storage/DgElementIterator.h"
#include "variables/DgExpressionItems.h"
#include "OdArray.h"
#include "OdString.h"

#include <map>
#include <memory>
#include <vector>

class OdDgDatabase;
class OdDgVariable;
class OdDgItemTypeBasedVariable;
class OdDgFiler;

// The variables list of a model (element type 107, subtype 8). It keeps a
// copy of its model's master unit, which converts the values of variables
// bound to item types: the model hands it over when the list joins it and
// whenever the model's master unit changes. A new list holds base 0,
// system 0, 1 over 1 and no label.
// Its children (local variables, item-type-based variables, variation
// sets) are kept as ids in the order they were added; erased ones stay.
// The name maps only spare a search: an entry may be missing or stale, so
// whoever finds an id there checks the element it opens.
// What a recomputation did not get to: the variables left in a dependency
// cycle, which keep their values (and everything depending on them).
struct OdDgRecomputeOutcome
{
  std::vector<OdDgElementId> cycle;
  bool stoppedByCycle() const { return !cycle.empty(); }
};

class OdDgVariablesList : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgVariablesList);

public:
  typedef std::map<OdString, OdDgElementId> NameMap;

  OdDgVariablesList();
  // The children go with the list unless held elsewhere: those lose their
  // id, as the list that gave it is gone.
  ~OdDgVariablesList() override;
  UnitDefinition getUnitsInfo() const { return m_units; }
  // Write check first. A unit with a zero denominator would make every
  // conversion divide by zero: eInvalidInput, nothing changed. The values
  // the item type instance holds for the item-type-based variables are
  // written again in the new unit; the variables' own values (internal
  // units) stay.
  OdResult setUnitsInfo(const UnitDefinition& units);

  // Children by (encoded) name, exact and case-sensitive: the kind's name
  // map first, checked against the element it gives (a stale entry goes),
  // then a search in the order of addition, whose hit is entered in the
  // map. Null for an empty name or none of that name. With `skipErased`
  // false erased children count too. OdError_NotThatKindOfClass for an id
  // of the kind that opens as another class; a search for an
  // item-type-based variable passes over other elements.
  OdDgElementId getLocalVariable(const OdString& name, bool skipErased = true);
  OdDgElementId getItemTypeBasedVariable(const OdString& name, bool skipErased = true);
  // The local variable of that name, else the item-type-based one.
  OdDgElementId getVariable(const OdString& name, bool skipErased = true);

  // Adding a local variable. A live one of the same name: OdError
  // eDuplicateRecordName. An erased one of the same name and type comes
  // back instead, taking the new one's value, label, flags, units name and
  // expression (shared); the new one is not added and the revived id is
  // answered. Otherwise the variable gets an id of the list's own (see
  // adoptVariable). OdError: eNullPtr, eEmptyRecordName, eAlreadyInDb.
  OdDgElementId addLocalVariable(OdDgVariable* variable);
  // Adding an item-type-based variable: a live one of the same name and
  // type takes the new one's scope, visibility, value and expression
  // (shared) instead, and its id is answered; the same name with another
  // type is added beside it. OdError: eNullPtr, eEmptyRecordName,
  // eAlreadyInDb.
  OdDgElementId addItemTypeBasedVariable(OdDgItemTypeBasedVariable* variable);

  // Over the kind's ids in place: the list must not gain children while
  // an iterator is in use. Started at the first id (else the last), past
  // erased ids in that direction when `skipErased`.
  OdDgElementIteratorPtr createLocalVariablesIterator(bool atBeginning = true, bool skipErased = true) const;
  OdDgElementIteratorPtr createItemTypeBasedVariablesIterator(bool atBeginning = true, bool skipErased = true) const;

  // The value of the live variable of that name: a local one, else (only
  // while the list is bound to an item type library) an item-type-based
  // one; a value without type for none.
  OdDgVariableValueVariant getVariableValue(const OdString& name);
  // The current values of all live variables, by id: what expressions are
  // evaluated against.
  void collectVariableValues(OdDgVariableValuesMap& values) const;
  // After a variable's value changed in the list: the dependents' records
  // take their new values. A list that has no item type instance yet keeps
  // the values of its item-type-based variables in their records only.
  OdDgRecomputeOutcome propagateValueChange(const OdDgElementId& changed) const;
  // Every expression of every live variation set of the list.
  void recomputeAllSets() const;

  // The item type the item-type-based variables are bound to.
  OdDgElementId getItemTypeLibraryId() const { return m_itemTypeLibraryId; }
  OdString getItemTypeName() const { return m_itemTypeName; }
  // Nothing happens for the current pair; otherwise both are kept and the
  // item-type-based side follows the new item type.
  void setItemType(const OdDgElementId& libraryId, const OdString& itemTypeName);
  // The instance that holds the bound properties' values; null for none.
  OdDgECClassInstancePtr getItemTypeInstance() const { return m_itemTypeInstance; }
  // Keeps a copy of `instance`, fitted to the list's item type, and hands
  // its values to the item-type-based variables; null drops the instance.
  // False, nothing changed, while the list has no item type library or
  // when the copy cannot be fitted.
  bool setItemTypeInstance(const OdDgECClassInstancePtr& instance);
  // The value of an item-type-based variable into the property of its
  // name (else into the member of a struct property that the name spells
  // as "property.member"), in the property's units; nothing for a null
  // instance or no such property.
  static void writeValueToItemTypeInstance(const OdDgItemTypeBasedVariable& variable,
                                           const OdDgVariableValueVariant& value,
                                           const OdDgECClassInstancePtr& instance, const UnitDefinition& units);

  // The steps of a change of item type (DgItemTypeBinding.cpp), in the
  // order setItemType runs them. Each works on the list's current binding
  // and does nothing for a library or item type that is missing.
  // The old binding goes: the sets forget it and their values of
  // item-type-based variables, local expressions keep constants of those
  // variables' last values, and the item-type-based variables are erased.
  void unbindItemType();
  // A new instance of the bound item type, one initial value per property
  // (none when the library or item type is missing).
  void createItemTypeInstance();
  // One item-type-based variable per boolean, 32-bit integer and double
  // property of the bound item type, and per such member of a structure
  // property (named "property.member"); other types and arrays give none.
  void createItemTypeBasedVariables();
  // The instance's values into the item-type-based variables of their
  // names, reals converted into the list's units.
  void pushInstanceValues();
  // Every variation set records the live item-type-based variables and
  // takes the list's binding and instance.
  void rebindVariationSets();
  // Every variable with an expression recomputed in dependency order; the
  // changed values reach the records and, for bound ones, the instance.
  void recomputeAllVariables();
  // The value of the item-type-based variable of that name, from a value
  // of the property it stands for (a real in the variable's units); false
  // when the list has no such variable.
  bool setItemTypeBasedValueByName(const OdString& name, bool value);
  bool setItemTypeBasedValueByName(const OdString& name, OdInt32 value);
  bool setItemTypeBasedValueByName(const OdString& name, double value);

  // Loading what the list element's X-attributes store (DgParameterLoad.cpp).
  // A list record loads once: when it first joins a model, or after the
  // read of its file on the reading thread. Entries that do not read are
  // skipped with a warning of the database; nothing of a damaged entry
  // stops the others or the file's read.
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  void afterLoad() override;
  // Its finishing reads the prototypes, libraries and model of the file.
  bool canInitInThread() const override { return false; }
  bool finishWhenRestored() const override { return true; }
  // The local variables, binding, instance, expressions and variation sets
  // from the stored descriptions and value blocks.
  void loadStoredParameters();
  // "flag:name:" entries: flag 1 sets the definition scope of the
  // item-type-based variable of that name, 2 hides it, 3 does both.
  void applyDomainParameterMetadata(const OdString& text);
  // Each row's expression, its names resolved against the list, becomes
  // the expression of the local variable of the row's name, else of the
  // item-type-based one; rows of no variable are passed over.
  void applyExpressionTable(const std::vector<OdDgExpressionVariablePtr>& rows);
  // True for "true" in any letter case.
  static bool parseBooleanText(const OdString& text);
  bool parametersLoaded() const { return m_parametersLoaded; }

  // Whether `expression` may become the expression of the variable
  // `variableId` of type `type`: no dependency on the variable itself,
  // directly or through other variables; every name a variable of this
  // list; a result that fits the type. From the name resolution on,
  // `expression` is a rewritten copy (names replaced by ids, a plain
  // number wrapped in the type's conversion function) whatever the
  // answer; the caller's object is never changed.
  bool checkExpression(const OdDgElementId& variableId, OdInt32 type, OdDgExpressionVariablePtr& expression);
  // True when no variable of `chain` is reached from `expression`, through
  // the expressions of the variables it refers to. Stricter than a cycle
  // test: a variable reached twice on one path (directly, and through
  // another variable referred to) is refused too. False for a list without
  // id, and for a dependency web too large to follow (more than 100000
  // expressions visited).
  bool checkExpressionReferences(const OdArray<OdDgElementId>& chain, const OdDgExpressionVariable& expression);
  // A copy of `expression` (through its stored form) whose references by
  // name to variables of this list refer by id; other names stay.
  OdDgExpressionVariablePtr resolveVariableNames(const OdDgExpressionVariable& expression);
  // Whether a reference by name is left at or below `item`.
  static bool containsVariableName(const OdDgExpressionItem* item);
  // Whether the value of `expression` fits a variable of `type`; a number
  // of another kind is wrapped in the conversion to the type.
  bool checkExpressionType(OdInt32 type, OdDgExpressionVariable& expression);

  const std::vector<OdDgElementId>& localVariableIds() const { return m_localVariables; }
  const std::vector<OdDgElementId>& itemTypeBasedVariableIds() const { return m_itemTypeBasedVariables; }
  const std::vector<OdDgElementId>& variationSetIds() const { return m_variationSets; }
  const NameMap& localVariableNames() const { return m_localVariableNames; }
  const NameMap& itemTypeBasedVariableNames() const { return m_itemTypeBasedVariableNames; }
  const NameMap& variationSetNames() const { return m_variationSetNames; }
  // The lookups by name keep the maps: an entry found stale goes, a name
  // found by a search is entered. Cache entries, so no write check.
  void cacheVariableName(bool itemTypeBased, const OdString& name, const OdDgElementId& id)
  {
    (itemTypeBased ? m_itemTypeBasedVariableNames : m_localVariableNames)[name] = id;
  }
  void forgetVariableName(bool itemTypeBased, const OdString& name)
  {
    (itemTypeBased ? m_itemTypeBasedVariableNames : m_localVariableNames).erase(name);
  }
  // A local variable was renamed: the old name's entry goes, the new one
  // names `id`. A cache entry, so no write check.
  void renameLocalVariable(const OdString& oldName, const OdString& newName, const OdDgElementId& id);

  // Gives a variable an id of the list's own (handle 0: the child is no
  // element of the file; its content is stored with the list), makes the
  // list its owner and enters its name; the adding operations check the
  // names first. OdError: eNullPtr for no variable, eEmptyRecordName for
  // an empty name, eDuplicateRecordName for a variable the list holds
  // already, eAlreadyInDb for an element of a file (the id made for it is
  // counted, then dropped). Write check first.
  OdDgElementId adoptVariable(OdDgElement* variable, const OdString& name, bool itemTypeBased);
  // The number of ids the list made for its children, copies of it
  // included.
  OdInt32 createdIdCount() const { return m_createdIds; }

  // Whether the parametric content changed since it was last loaded from
  // the list's X-attributes (saving rewrites them only then); true for a
  // new list.
  bool getModifiedFlag() const { return m_contentModified; }
  void setModifiedFlag(bool modified) { m_contentModified = modified; }

  // Variation sets (DgVariationSets.cpp). The set of that name (exact,
  // case-sensitive), null for an empty name or none; with `skipErased`
  // false erased sets count too. OdError_NotThatKindOfClass for a set id
  // that opens as another class.
  OdDgElementId getVariationSet(const OdString& name, bool skipErased = true);
  // A new set holding the current value of every variable of the list.
  // Write check first; OdError: eEmptyRecordName, eDuplicateRecordName
  // for a live set of that name, eNotInitializedYet while the set class is
  // not registered.
  OdDgElementId addVariationSet(const OdString& name);
  // Over the sets in the order they were added; the list must not gain
  // sets while the iterator is in use.
  OdDgElementIteratorPtr createVariationSetsIterator(bool atBeginning = true, bool skipErased = true) const;
  // Every live set records the variable's name and current value.
  void addVariableToVariationSets(const OdDgElementId& variableId) const;

  // Stored form (DgParameterSchemasEnsure.cpp, DgParameterSave.cpp). The
  // database these work in: the owner's, when the owner is an element of a
  // file, else the list's own; null for a list outside any database.
  OdDgDatabase* parameterDatabase() const;
  // Makes the prototype elements the stored form is laid out by, when
  // missing: "DgnComponentSchema" (its five fixed schemas) and, for a list
  // bound to an item type library, the library's prototype element (whose
  // schemas are refreshed when it exists) and the XML schema container of
  // the library's parameter classes (never changed once made; made again
  // when erased). Nothing without a database. OdError(eNotInitializedYet)
  // while the prototype element, container or item type class is not
  // registered; OdError_NotThatKindOfClass for a library id that opens as
  // another class.
  void ensureParameterSchemas();
  // Reports to `filer` the element's own references, then (writeIdB) the
  // prototype elements the stored form refers to: "DgnComponentSchema",
  // then the bound library's. When one of them is missing it is made
  // first (ensureParameterSchemas), so that a copy of a list never saved
  // still takes them along.
  void collectReferences(OdDgFiler* filer) const;
  // Writes the list's content as its X-attributes: the extended type
  // X-attribute when missing, then, only while the modified flag is set,
  // one schema description per local variable (of the list and of every
  // variation set) and one value block for the current parameters and per
  // set. The new X-attributes are built whole before they replace the old
  // ones, so a failure (thrown) leaves the old ones in place. eNoDatabase
  // or eNotApplicable, old ones kept, when the list has no database or the
  // prototype element the blocks are laid out by cannot be found. The
  // modified flag is left as it is.
  OdResult saveStoredParameters();
  // saveStoredParameters with the database's undo recording suspended:
  // the rewrite belongs to the content already recorded.
  OdResult updateStoredData();
  // A file being written: the stored parameters follow a changed list. A
  // list that cannot write them keeps the ones it has, and the database
  // hears why.
  void prepareForSave() override;
  // A new list of this class holding a deep copy of this one's content
  // (copyContentFrom), in no model. OdError(eNotInitializedYet) while the
  // class is not registered.
  OdSmartPtr<OdDgVariablesList> clone() const;
  // Fills a list that has no children yet with a copy of `source`: its
  // item type binding, a copy of its instance, its units and created-ids
  // count; a clone of every live child, added under an id of this list;
  // the copied expressions bound to this list's variables; each live set
  // again with its description, sort order, a copy of its instance and
  // its values, given by variable name. Erased children stay behind. The
  // modified flag ends true. Nothing for a null source or the list
  // itself; eInvalidInput for a list that has children already. Errors of
  // the adding and of children of the wrong class propagate and leave the
  // copy partial.
  void copyContentFrom(const OdDgVariablesList* source);
  // A clone of `source` takes its content from there, as a copy does,
  // bound to `libraryId`: the library of the source's binding in the
  // clone's database (the source's own within one database, its clone or
  // namesake in another; null drops the binding). Then the stored form the
  // clone's record came with, laid out by prototype elements of the
  // source's database, is written again against its own database's (made
  // there when missing); a list that cannot write it keeps the old one,
  // and the database hears why. Nothing for a list that holds content or
  // read its stored form already, nor from a source that never read its
  // own and holds nothing: the stored form is all there is then.
  void takeClonedContent(const OdDgVariablesList& source, const OdDgElementId& libraryId);
  // A list filled before it had an id (a copy, which joins its model
  // after it was filled) hands its id on as it joins: its children and
  // the stubs behind their ids take it as their owner, so that they find
  // their list. Nothing for a list without id.
  void ownChildren();

private:
  // copyContentFrom, bound to `libraryId` instead of the source's library.
  void copyContent(const OdDgVariablesList& source, const OdDgElementId& libraryId);
  // checkExpressionReferences, remembering which variables passed below
  // which chains and counting the expressions it may still visit: many
  // paths may reach the same variable, so the walk of a densely linked
  // list could otherwise grow exponentially. Running out counts as
  // refused.
  struct ReferenceWalk;
  bool checkReferencesWithin(const OdArray<OdDgElementId>& chain, const OdDgExpressionVariable& expression,
                             ReferenceWalk& walk);
  // Lookup by name over one kind's ids and name map.
  OdDgElementId findByName(const OdString& name, bool skipErased, bool itemTypeBased);
  // The item-type-based variables follow the bound item type and its
  // instance.
  void rebuildItemTypeSide();
  // The units of the owning model, and the stored parameters once.
  void attachToModel();

  UnitDefinition m_units;
  OdDgElementId m_itemTypeLibraryId;
  OdString m_itemTypeName;
  OdDgECClassInstancePtr m_itemTypeInstance;
  std::vector<OdDgElementId> m_localVariables;
  std::vector<OdDgElementId> m_itemTypeBasedVariables;
  std::vector<OdDgElementId> m_variationSets;
  NameMap m_localVariableNames;
  NameMap m_itemTypeBasedVariableNames;
  NameMap m_variationSetNames;
  bool m_contentModified = true;
  bool m_parametersLoaded = false;
  // The stubs behind the children's ids, each holding its child.
  std::vector<std::unique_ptr<OdDgElementStub>> m_childStubs;
  OdInt32 m_createdIds = 0;

  // ----- Element bytes, state blocks and undo (DgVariablesListUndo.cpp).
public:
  // The list's own bytes behind the generic fields of its record: eight
  // bytes, kept and written back as they are. A new list writes eight
  // zero bytes; a record read keeps its bytes as read, and these hold the
  // first eight of them (zeros where the record is shorter).
  const OdDgByteArray& rawElementData() const { return m_rawElementData; }
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void writeRecord(OdDgByteArray& record) const override;
  // The record extension of a state block. The undo filer carries the
  // whole content instead (writeUndoData), as the children write nothing
  // of their own; any other filer the generic extension and the eight
  // bytes.
  void preWriteFields(OdDgFiler* filer) const override;
  void postReadFields(OdDgFiler* filer) override;
  // The image of the list's content: every live child (variables of both
  // kinds, variation sets with their values) with all its fields, the
  // units record, the modified flag and the item type binding and
  // instance. One length-prefixed block, so that a reader knows before
  // anything changes whether all of it is there; then the children's ids,
  // which the undo filer carries as identities.
  void writeUndoData(OdDgFiler* filer) const;
  // Takes the list back to an image: a child is matched by the id it had
  // (renamed since or not), else by name (an erased one comes back, a
  // missing one is added); live children the image does not hold are
  // erased, and every field takes its image value. The whole image is
  // read and checked first: a short or damaged
  // one (OdError eEndOfFile, eInvalidInput), an empty name
  // (eEmptyRecordName), a class not registered (eNotInitializedYet) or an
  // id of the list opening as another class (OdError_NotThatKindOfClass)
  // fails before the list changes.
  void readUndoData(OdDgFiler* filer);
  // The move into this class keeps the list's own eight bytes; an undo,
  // which reads its image into a scratch list first, puts the image back
  // here, reconciled with this list's children.
  void copyRecordFrom(const OdDgElement& other) override;
  void takeUndoStateFrom(const OdDgElement& scratch) override;

private:
  // Before the list goes: the children callers still hold no longer refer
  // to their siblings by id.
  void detachHeldChildren();
  struct UndoImage;
  // readUndoData; inside a state block the X-attributes behind the image
  // must be there too before anything changes.
  void readUndoImage(OdDgFiler* filer, bool inStateBlock);
  // The elements the image's children of one kind go to: the child of the
  // id the image was taken of, else one of the name; made afresh where
  // there is none.
  template <class Children>
  void resolveImageChildren(Children& children, const std::vector<OdDgElementId>& ids, bool itemTypeBased);
  // The same for the sets, by id and name.
  void resolveImageSets(UndoImage& image);
  void applyUndoImage(UndoImage& image);
  OdDgByteArray m_rawElementData = OdDgByteArray(8, 0);
  // An undo image read by a list without an id (a scratch copy, which has
  // no children to reconcile with), kept for the list that takes its
  // record; the database reads its ids.
  OdDgByteArray m_pendingUndoImage;
  OdDgDatabase* m_pendingUndoDatabase = nullptr;
};
typedef OdSmartPtr<OdDgVariablesList> OdDgVariablesListPtr;

// The list's variables as the walks and evaluations of an expression see
// them: names found among the live variables (exact, local ones first),
// the names of ids, and the values of bound variables.
class OdDgVariablesListLookup : public OdDgExpressionVariableLookup
{
public:
  explicit OdDgVariablesListLookup(const OdDgVariablesList& list) : m_list(list) {}

  OdDgElementId variableByName(const OdString& name) const override;
  OdString nameOfVariable(const OdDgElementId& id) const override;
  bool itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const override;

private:
  const OdDgVariablesList& m_list;
};

// Fits a copy of an item type instance to the item type `itemTypeName` of
// the library `libraryId`; false for no library.
bool odDgNormalizeItemTypeInstance(OdDgECClassInstance& instance, const OdDgElementId& libraryId,
                                   const OdString& itemTypeName, OdDgDatabase* db);

// The variables list of a model: the element that owns the model's
// parametric variables and variation sets.
#pragma once

#include "elements/DgElement.h"
#include "database/DgElementId.h"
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

// The variables list of a model (element type 107, subtype 8). It keeps a
// copy of its model's master unit, which converts the values of variables
// bound to item types: the model hands it over when the list joins it and
// whenever the model's master unit changes. A new list holds base 0,
// system 0, 1 over 1 and no label.
// Its children (local variables, item-type-based variables, variation
// sets) are kept as ids in the order they were added; erased ones stay.
// The name maps only spare a search: an entry may be missing or stale, so
// whoever finds an id there checks the element it opens.
class OdDgVariablesList : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgVariablesList);

public:
  typedef std::map<OdString, OdDgElementId> NameMap;

  OdDgVariablesList();
  // The children go with the list unless held elsewhere: those lose their
  // id, as the list that gave it is gone.
  ~OdDgVariablesList() override;
  OdDgUnitDefinition getUnitsInfo() const { return m_units; }
  // Write check first. A unit with a zero denominator would make every
  // conversion divide by zero: eInvalidInput, nothing changed. The values
  // the item type instance holds for the item-type-based variables are
  // written again in the new unit; the variables' own values (internal
  // units) stay.
  OdResult setUnitsInfo(const OdDgUnitDefinition& units);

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
                                           const OdDgECClassInstancePtr& instance, const OdDgUnitDefinition& units);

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
  // A list filled before it had an id (a copy, which joins its model
  // after it was filled) hands its id on as it joins: its children and
  // the stubs behind their ids take it as their owner, so that they find
  // their list. Nothing for a list without id.
  void ownChildren();

private:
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
  void rebuildItemTypeSide() {}

  OdDgUnitDefinition m_units;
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
  // The stubs behind the children's ids, each holding its child.
  std::vector<std::unique_ptr<OdDgElementStub>> m_childStubs;
  OdInt32 m_createdIds = 0;
};
typedef OdSmartPtr<OdDgVariablesList> OdDgVariablesListPtr;

// Fits a copy of an item type instance to the item type `itemTypeName` of
// the library `libraryId`; false for no library.
bool odDgNormalizeItemTypeInstance(OdDgECClassInstance& instance, const OdDgElementId& libraryId,
                                   const OdString& itemTypeName, OdDgDatabase* db);

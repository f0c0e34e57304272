// Variation sets of a variables list (element type 107, subtype 11): a named
// set of values, one for each variable of the list, that may differ from
// the variables' current values. Like the variables, a set draws nothing
// and never reaches the element stream: its content is stored with the
// list, so the element keeps a plain record beside an empty element record.
//
// Variables bound to an item type also have their values of the set kept
// in an EC class instance of that item type, written whenever such a value
// changes through the set.
//
// Also here: the recomputation of the variables that depend on a changed
// value, in dependency order, for the list and for its sets.
#pragma once

#include "elements/DgECVariant.h"
#include "elements/DgUnitDefinition.h"
#include "storage/DgElementIterator.h"
#include "variables/DgVariableElements.h"
#include "OdString.h"

#include <iterator>
#include <map>
#include <vector>

class OdDgDatabase;

// The record of a variation set. Ids of the values map are ordered as ids
// are; the name cache only spares a scan and is checked on every use, so a
// renamed or erased variable never answers from it.
class OdDgVariationSetImpl
{
public:
  typedef std::map<OdString, OdDgElementId> NameCache;

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& description) { m_description = description; }
  OdInt32 getSortOrder() const { return m_sortOrder; }
  void setSortOrder(OdInt32 order) { m_sortOrder = order; }

  OdDgElementId getItemTypeLibraryId() const { return m_libraryId; }
  OdString getItemTypeName() const { return m_itemTypeName; }
  // Nothing changes when both equal the stored ones.
  void setItemType(const OdDgElementId& libraryId, const OdString& itemTypeName);
  OdDgECClassInstancePtr getItemTypeInstance() const { return m_instance; }
  // Normalised against the set's item type first (which needs a library
  // id and an item type of that name: false and nothing stored
  // otherwise); then the values of the item-type-based variables are taken
  // from the instance, reals converted with `units`.
  bool setItemTypeInstance(const OdDgECClassInstancePtr& instance, const UnitDefinition& units);
  // The instance as it is, for undo, which puts back one that was fitted
  // when it was taken.
  void takeItemTypeInstance(const OdDgECClassInstancePtr& instance) { m_instance = instance; }
  // The set's instance goes (an unbound set keeps none).
  void releaseItemTypeInstance() { m_instance.reset(); }

  // Variables whose ids are erased (or null) are not counted; the index
  // runs over the others in id order. Null past the end.
  unsigned getVariableCount() const;
  OdDgElementId getVariableIdAt(unsigned index) const;
  // Records the variable's name and current value; nothing for an id that
  // does not open or is no variable.
  void addVariable(const OdDgElementId& id);

  // The variable of that (encoded) name among the set's values: the cache
  // first, verified against the variable, then a scan in id order whose
  // find is cached. Null for none.
  OdDgElementId findVariable(const OdString& name);
  // A variable of the set was renamed: its old name's cache entry goes and
  // the new name names it.
  void renameVariable(const OdString& oldName, const OdString& newName, const OdDgElementId& id);
  // The set's value of the variable goes, with the cache entries naming it.
  void forgetVariable(const OdDgElementId& id)
  {
    m_values.erase(id);
    for (auto it = m_nameCache.begin(); it != m_nameCache.end();)
      it = it->second == id ? m_nameCache.erase(it) : std::next(it);
  }
  // A cleared value when the set holds none for the id or name.
  OdDgVariableValueVariant getValueById(const OdDgElementId& id) const;
  OdDgVariableValueVariant getValueByName(const OdString& name);
  // Stores the whole value (the record does not check its type) into an
  // existing entry only; false when there is none. With `writeInstance`, a
  // value of an item-type-based variable also goes into the set's
  // instance, converted from internal units with `units`.
  bool setValueById(const OdDgElementId& id, const OdDgVariableValueVariant& value, bool writeInstance,
                    const UnitDefinition& units);
  bool setValueByName(const OdString& name, const OdDgVariableValueVariant& value, bool writeInstance,
                      const UnitDefinition& units);

  const OdDgVariableValuesMap& values() const { return m_values; }
  OdDgVariableValuesMap& values() { return m_values; }
  const NameCache& nameCache() const { return m_nameCache; }

  // Everything: names, sort order, item type, both maps, and a copy of
  // the instance of its own (none when the source has none).
  void copyFrom(const OdDgVariationSetImpl& source);
  // For a set of a copied list, which has its name and item type already:
  // the source's instance is shared, and each live variable's value is
  // given to the variable of the same name in this set.
  void copyValuesFrom(const OdDgVariationSetImpl& source);

private:
  OdString m_name;
  OdString m_description;
  OdInt32 m_sortOrder = 0;
  OdDgElementId m_libraryId;
  OdString m_itemTypeName;
  OdDgECClassInstancePtr m_instance;
  NameCache m_nameCache;
  OdDgVariableValuesMap m_values;
};

class OdDgVariableValuesSet : public OdDgElement, public OdDgVariableElementBase
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgVariableValuesSet);

public:
  OdDgVariableValuesSet();
  ~OdDgVariableValuesSet() override;

  // After a value changed in the set: the dependents' values in the set,
  // and those of item-type-based variables in its instance too.
  OdDgRecomputeOutcome recomputeDependentsInSet(const OdDgElementId& changed);
  // After a variable got a new expression: its value in the set from the
  // expression, then its dependents.
  OdDgRecomputeOutcome recomputeVariableInSet(const OdDgElementId& variable);
  // Every expression of the set.
  OdDgRecomputeOutcome recomputeSet();
  // Closed at the release that leaves only the system's references as soon
  // as it has an id, handle or not: its list keeps it by id.
  bool needsPinListing() const override { return !elementId().isNull(); }

  OdString getName() const { return m_record.getName(); }
  // Taken as given: the list keeps set names unique when sets are added.
  void setName(const OdString& name);
  OdString getDescription() const { return m_record.getDescription(); }
  void setDescription(const OdString& description);
  OdInt32 getSortOrder() const { return m_record.getSortOrder(); }
  void setSortOrder(OdInt32 order);
  OdDgECClassInstancePtr getItemTypeInstance() const { return m_record.getItemTypeInstance(); }
  // False, nothing changed, when the instance cannot be normalised
  // against the set's item type.
  bool setItemTypeInstance(const OdDgECClassInstancePtr& instance);
  unsigned getVariableCount() const { return m_record.getVariableCount(); }
  OdDgElementId getVariableIdAt(unsigned index) const { return m_record.getVariableIdAt(index); }
  OdDgVariableValueVariant getValueById(const OdDgElementId& id) const { return m_record.getValueById(id); }
  OdDgVariableValueVariant getValueByName(const OdString& name) { return m_record.getValueByName(name); }
  // The value must suit the variable: false, nothing changed, for a
  // variable with an expression or a value of another type than the
  // variable's, and for an id or name the set holds no value for. A value
  // taken goes into the item type instance for an item-type-based
  // variable, and the variables computed from it are recomputed in the set.
  bool setValueById(const OdDgElementId& id, const OdDgVariableValueVariant& value);
  bool setValueByName(const OdString& name, const OdDgVariableValueVariant& value);

  // The list's units record; a set outside a list has the default one (no
  // base, no system, 1 over 1, no label).
  UnitDefinition unitsInfo() const;

  const OdDgVariationSetImpl& record() const { return m_record; }
  // For the list and loading code, which fill a set without the checks.
  OdDgVariationSetImpl& record() { return m_record; }

  // A new set of this class with a copy of this one's record, in no list.
  // OdError(eNotInitializedYet) while the class is not registered.
  OdSmartPtr<OdDgVariableValuesSet> clone() const;
  void copyFrom(const OdRxObject* source) override;

  OdResult subOpen(OdDgOpenMode mode) override;
  OdResult subClose() override;
  // An erased set changes its list.
  OdResult subErase(bool erasing) override;

private:
  OdDgVariationSetImpl m_record;
};
typedef OdSmartPtr<OdDgVariableValuesSet> OdDgVariableValuesSetPtr;

// An item type instance rebuilt for the item type `itemTypeName` of the
// library `libraryId`: one value for each property of the item type in its
// order, taken from `instance` where it holds one of that name (structs
// member by member, arrays of structs only when of the struct's class) and
// the property's default otherwise. False, `instance` untouched, without a
// library id, for an id that is no library, or when the library has no
// such item type.
bool odDgNormalizeItemTypeInstance(OdDgECClassInstance& instance, const OdDgElementId& libraryId,
                                   const OdString& itemTypeName, OdDgDatabase* db);

// ---------------------------------------------------------------------------
// Recomputing dependent variables


// Every variable of `values` that depends on `changed`, directly or through
// other variables, evaluated against `values` after the variables it
// depends on; each new value goes into `values` and `out`. The changed
// variable itself is not evaluated. A cycle stops the recomputation; the
// database of the variables hears a warning naming the variables left.
OdDgRecomputeOutcome recomputeDependents(OdDgVariableValuesMap& values, const OdDgElementId& changed,
                                         OdDgVariableValuesMap& out);
// Every variable of `values` that has an expression, in dependency order,
// with the names resolved against the list `listId`.
OdDgRecomputeOutcome recomputeAll(const OdDgElementId& listId, OdDgVariableValuesMap& values,
                                  OdDgVariableValuesMap& out);
// The same with the list itself, which need not have an id yet (a copy
// not yet in a model).
OdDgRecomputeOutcome recomputeAll(const OdDgVariablesList* list, OdDgVariableValuesMap& values,
                                  OdDgVariableValuesMap& out);

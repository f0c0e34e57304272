// The variables list of a model: the element that owns the model's
// parametric variables and variation sets.
#pragma once

#include "elements/DgElement.h"
#include "database/DgElementId.h"
#include "elements/DgUnitDefinition.h"
#include "storage/DgElementIterator.h"
#include "OdString.h"

#include <map>
#include <memory>
#include <vector>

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
  // conversion divide by zero: eInvalidInput, nothing changed.
  OdResult setUnitsInfo(const OdDgUnitDefinition& units);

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
  // element of the file; its content is stored with the list) and makes
  // the list its owner; the adding operations of the variables
  // (DgVariableElements.h) check its name first. OdError: eNullPtr for no
  // variable, eEmptyRecordName for an empty name, eDuplicateRecordName for
  // a variable the list holds already, eAlreadyInDb for an element of a
  // file. Write check first.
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

private:
  OdDgUnitDefinition m_units;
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

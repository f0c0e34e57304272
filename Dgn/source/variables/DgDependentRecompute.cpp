// Recomputing the variables whose expressions depend on a changed value,
// each after the variables it depends on, in the list and in its
// variation sets.
#include "variables/DgVariationSets.h"

#include "database/DgDatabase.h"
#include "OdError.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// The expression of a local or item-type-based variable; null for a
// variable without one and for other elements.
OdDgExpressionVariablePtr expressionOf(const OdDgElement* e)
{
  if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e))
    return v->getExpression();
  if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e))
    return v->getExpression();
  return OdDgExpressionVariablePtr();
}

OdDgVariablesListPtr listOf(const OdDgElementId& listId)
{
  const OdDgElementPtr e = listId.isNull() ? OdDgElementPtr() : listId.openObject(true);
  return OdDgVariablesListPtr(dynamic_cast<OdDgVariablesList*>(e.get()));
}

// The variables an expression uses; false when the variable has none or
// its list is unknown.
bool dependencies(const OdDgElement* e, const OdDgVariablesList* list, OdArray<OdDgElementId>& uses)
{
  const OdDgExpressionVariablePtr expression = expressionOf(e);
  if (expression.isNull() || !list)
    return false;
  expression->getDependentVariables(OdDgVariablesListLookup(*list), uses);
  return true;
}

typedef OdDgElementIdMap<OdArray<OdDgElementId>> DependencyTable;

// Evaluates the affected variables, each once every variable it uses that
// is affected too has its new value. What is left when no variable is
// ready depends on itself through the others: a cycle, which the values
// cannot settle, so those keep theirs and the database hears of it.
OdDgRecomputeOutcome evaluateInOrder(OdDgElementIdSet& affected, DependencyTable& table,
                                     OdDgVariableValuesMap& values, OdDgVariableValuesMap& out)
{
  OdDgRecomputeOutcome outcome;
  while (!affected.empty())
  {
    auto ready = table.end();
    for (auto it = table.begin(); it != table.end(); ++it)
    {
      bool waits = false;
      for (const OdDgElementId& used : it->second)
        if (affected.count(used))
        {
          waits = true;
          break;
        }
      if (!waits)
      {
        ready = it;
        break;
      }
    }
    if (ready == table.end())
    {
      outcome.cycle.assign(affected.begin(), affected.end());
      break;
    }
    const OdDgElementId k = ready->first;
    const OdDgElementPtr e = k.openObject();
    const OdDgExpressionVariablePtr expression = expressionOf(e.get());
    OdDgVariableValueVariant result;
    // A failed evaluation keeps the old value, which the dependents see.
    if (!expression.isNull() && expression->evaluate(values, result))
    {
      values[k] = result;
      out[k] = result;
    }
    affected.erase(k);
    table.erase(ready);
  }
  if (outcome.stoppedByCycle())
  {
    // Named in name order: ids without handle order by where they live
    // in memory, which must not change the message.
    std::vector<OdString> sorted;
    OdDgDatabase* db = nullptr;
    for (const OdDgElementId& id : outcome.cycle)
    {
      sorted.push_back(getVariableNameById(id));
      if (!db)
        db = id.database();
    }
    std::sort(sorted.begin(), sorted.end());
    OdString names;
    for (const OdString& name : sorted)
    {
      if (!names.isEmpty())
        names += OdString(", ");
      names += name;
    }
    if (db)
      db->warning(OdString("Variables that depend on each other in a cycle keep their values: ") + names);
  }
  return outcome;
}

// The new values of item-type-based variables go into the set's instance.
void writeBoundValues(OdDgVariableValuesSet& set, const OdDgVariableValuesMap& changed)
{
  const UnitDefinition units = set.unitsInfo();
  for (const auto& entry : changed)
  {
    const OdDgElementPtr e = entry.first.openObject(true);
    if (dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
      set.record().setValueById(entry.first, entry.second, true, units);
  }
}
} // namespace

OdDgRecomputeOutcome recomputeDependents(OdDgVariableValuesMap& values, const OdDgElementId& changed,
                                             OdDgVariableValuesMap& out)
{
  if (changed.isNull())
    return OdDgRecomputeOutcome();
  const OdDgElementPtr source = changed.openObject(true);
  if (source.isNull() || source->storedOwnerId().isNull())
    return OdDgRecomputeOutcome();
  const OdDgVariablesListPtr list = listOf(source->storedOwnerId());
  OdDgElementIdSet affected{changed};
  DependencyTable table;
  // Each pass takes in the variables that use one taken in before; a chain
  // of n variables needs n passes.
  for (bool grew = true; grew;)
  {
    grew = false;
    for (const auto& entry : values)
    {
      const OdDgElementId& k = entry.first;
      if (affected.count(k))
        continue;
      const OdDgElementPtr e = k.openObject();
      OdArray<OdDgElementId> uses;
      if (e.isNull() || !dependencies(e.get(), list.get(), uses) || uses.isEmpty())
        continue;
      for (const OdDgElementId& used : uses)
        if (affected.count(used))
        {
          affected.insert(k);
          table[k] = uses;
          grew = true;
          break;
        }
    }
  }
  affected.erase(changed);
  return evaluateInOrder(affected, table, values, out);
}

OdDgRecomputeOutcome recomputeAll(const OdDgElementId& listId, OdDgVariableValuesMap& values,
                                      OdDgVariableValuesMap& out)
{
  if (listId.isNull())
    return OdDgRecomputeOutcome();
  const OdDgVariablesListPtr list = listOf(listId);
  return recomputeAll(list.get(), values, out);
}

OdDgRecomputeOutcome recomputeAll(const OdDgVariablesList* list, OdDgVariableValuesMap& values,
                                      OdDgVariableValuesMap& out)
{
  if (!list)
    return OdDgRecomputeOutcome();
  OdDgElementIdSet affected;
  DependencyTable table;
  for (const auto& entry : values)
  {
    const OdDgElementPtr e = entry.first.openObject();
    OdArray<OdDgElementId> uses;
    if (e.isNull() || !dependencies(e.get(), list, uses))
      continue;
    affected.insert(entry.first);
    table[entry.first] = uses;
  }
  return evaluateInOrder(affected, table, values, out);
}

OdDgRecomputeOutcome OdDgVariablesList::propagateValueChange(const OdDgElementId& changed) const
{
  const OdDgVariablesList& list = *this;
  OdDgVariableValuesMap values;
  list.collectVariableValues(values);
  OdDgVariableValuesMap recomputed;
  const OdDgRecomputeOutcome outcome = recomputeDependents(values, changed, recomputed);
  const OdDgECClassInstancePtr instance = list.getItemTypeInstance();
  const UnitDefinition units = list.getUnitsInfo();
  for (const auto& entry : recomputed)
  {
    const OdDgElementPtr e = entry.first.openObject();
    if (OdDgVariable* v = dynamic_cast<OdDgVariable*>(e.get()))
      v->record().setValue(entry.second);
    else if (OdDgItemTypeBasedVariable* v = dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
    {
      v->record().setValue(entry.second);
      OdDgVariablesList::writeValueToItemTypeInstance(*v, entry.second, instance, units);
    }
  }
  return outcome;
}

OdDgRecomputeOutcome OdDgVariableValuesSet::recomputeDependentsInSet(const OdDgElementId& changed)
{
  OdDgVariableValuesSet& set = *this;
  OdDgVariableValuesMap recomputed;
  const OdDgRecomputeOutcome outcome = recomputeDependents(set.record().values(), changed, recomputed);
  writeBoundValues(set, recomputed);
  return outcome;
}

OdDgRecomputeOutcome OdDgVariableValuesSet::recomputeVariableInSet(const OdDgElementId& variable)
{
  OdDgVariableValuesSet& set = *this;
  if (variable.isNull())
    return OdDgRecomputeOutcome();
  const OdDgElementPtr e = variable.openObject(true);
  const OdDgExpressionVariablePtr expression = expressionOf(e.get());
  OdDgVariableValueVariant result;
  if (expression.isNull() || !expression->evaluate(set.record().values(), result))
    return OdDgRecomputeOutcome();
  set.record().values()[variable] = result;
  // A bound variable's value in a set is saved from the set's instance:
  // the variable's own new value goes there too, not only its dependents'.
  writeBoundValues(set, OdDgVariableValuesMap{{variable, result}});
  OdDgVariableValuesMap recomputed;
  const OdDgRecomputeOutcome outcome = recomputeDependents(set.record().values(), variable, recomputed);
  writeBoundValues(set, recomputed);
  return outcome;
}

OdDgRecomputeOutcome OdDgVariableValuesSet::recomputeSet()
{
  OdDgVariableValuesSet& set = *this;
  const OdDgElementId listId = set.elementId().isNull() ? OdDgElementId() : set.storedOwnerId();
  OdDgVariableValuesMap recomputed;
  const OdDgRecomputeOutcome outcome = recomputeAll(listId, set.record().values(), recomputed);
  writeBoundValues(set, recomputed);
  return outcome;
}

void OdDgVariablesList::recomputeAllSets() const
{
  const OdDgVariablesList& list = *this;
  for (OdDgElementIteratorPtr it = list.createVariationSetsIterator(true, true); !it->done(); it->step(true, true))
  {
    const OdDgElementPtr e = it->item().openObject();
    if (OdDgVariableValuesSet* set = dynamic_cast<OdDgVariableValuesSet*>(e.get()))
      set->recomputeSet();
  }
}

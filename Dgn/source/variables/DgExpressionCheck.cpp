// The test a variable's new expression passes before the variable takes
// it: no dependency on the variable itself, no name the list does not
// know, and a result that fits the variable's type.
#include "variables/DgVariablesList.h"

#include "variables/DgVariableElements.h"
#include "OdError.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The expression of a variable element, null for a variable without one
// and for any other element.
OdDgExpressionVariablePtr expressionOf(const OdDgElementPtr& e)
{
  if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
    return v->hasExpression() ? v->getExpression() : OdDgExpressionVariablePtr();
  if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
    return v->hasExpression() ? v->getExpression() : OdDgExpressionVariablePtr();
  return OdDgExpressionVariablePtr();
}

// A reference by id to the variable that a reference by name names; null
// when the list has no variable of that name.
OdDgExpressionItemPtr idReferenceFor(OdDgVariablesList& list, const OdDgExpressionItemPtr& item)
{
  const OdDgVariableValue* byName = dynamic_cast<const OdDgVariableValue*>(item.get());
  if (!byName)
    throw OdError_NotThatKindOfClass(item->isA(), OdDgVariableValue::desc());
  const OdDgElementId id = list.getVariable(byName->getVariableName(), true);
  if (id.isNull())
    return OdDgExpressionItemPtr();
  OdDgExpressionItemPtr created = createExpressionItem(OdDgExpressionItem::kVariableById);
  OdDgVariableIdValue* byId = dynamic_cast<OdDgVariableIdValue*>(created.get());
  if (!byId)
    throw OdError_NotThatKindOfClass(created->isA(), OdDgVariableIdValue::desc());
  byId->setVariableId(id);
  return created;
}

// Every operand below `item` that names a variable of the list refers to
// it by id instead. Trees are finite (an item never reaches itself), so
// the walk ends; an operand shared by two parents is walked twice, which
// finds nothing left to replace the second time.
void resolveBelow(OdDgVariablesList& list, OdDgExpressionItem* item)
{
  for (OdUInt32 i = 0; i < item->getOperandCount(); ++i)
  {
    const OdDgExpressionItemPtr operand = item->getOperand(i);
    if (operand.isNull())
      continue;
    if (operand->getType() == OdDgExpressionItem::kVariableByName)
    {
      const OdDgExpressionItemPtr byId = idReferenceFor(list, operand);
      if (!byId.isNull())
        item->setOperand(i, byId.get());
    }
    else
      resolveBelow(list, operand.get());
  }
}

// Far more expressions than any list holds are visited only when many
// paths lead to the same variables.
const OdUInt32 kMaxExpressionVisits = 100000;

// The conversion functions that give a number the type of a variable.
enum ConversionFunction : OdUInt32
{
  kToInteger = 5,
  kToScalar = 6,
  kToDistance = 7,
  kToAngle = 8,
  kToArea = 24
};

// What a variable of type `type` does with a result of type `result`:
// refuse it (false), take it as it is (true, `wrap` 0) or take it through
// the conversion function `wrap`.
bool fitResult(OdInt32 type, OdInt32 result, OdUInt32& wrap)
{
  using namespace OdDgVariableType;
  wrap = 0;
  if (result == type)
    return true;
  // A truth value is never a number, and only a truth value fits a
  // boolean.
  if (type == kBoolean || result == kBoolean)
    return false;
  // Measures of different kinds do not convert into each other.
  const bool measure = result == kDistance || result == kAngle || result == kArea;
  switch (type)
  {
  case kDistance:
    wrap = kToDistance;
    return !measure;
  case kAngle:
    wrap = kToAngle;
    return !measure;
  case kArea:
    wrap = kToArea;
    return !measure;
  case kScalar:
    wrap = kToScalar;
    return true;
  case kInteger:
    wrap = kToInteger;
    return true;
  default:
    return true;
  }
}
} // namespace

bool OdDgVariablesList::checkExpression(const OdDgElementId& variableId, OdInt32 type,
                                        OdDgExpressionVariablePtr& expression)
{
  if (expression.isNull())
    throw OdError(eNullPtr);
  OdArray<OdDgElementId> chain;
  chain.append(variableId);
  if (!checkExpressionReferences(chain, *expression))
    return false;
  expression = resolveVariableNames(*expression);
  // A name left over is a variable the list does not have.
  if (containsVariableName(expression->getRootItem().get()))
    return false;
  return checkExpressionType(type, *expression);
}

struct OdDgVariablesList::ReferenceWalk
{
  // A variable whose expression passed below a chain (as a sorted set of
  // ids: only membership counts) passes there again.
  typedef std::pair<OdDgElementId, std::vector<OdDgElementId>> State;
  std::set<State> passed;
  OdUInt32 visits = kMaxExpressionVisits;
};

bool OdDgVariablesList::checkExpressionReferences(const OdArray<OdDgElementId>& chain,
                                                  const OdDgExpressionVariable& expression)
{
  ReferenceWalk walk;
  return checkReferencesWithin(chain, expression, walk);
}

bool OdDgVariablesList::checkReferencesWithin(const OdArray<OdDgElementId>& chain,
                                              const OdDgExpressionVariable& expression, ReferenceWalk& walk)
{
  // References by name are found through the list, which needs an id to
  // be found by.
  if (elementId().isNull())
    return false;
  if (walk.visits == 0)
    return false;
  --walk.visits;
  const OdDgVariablesListLookup lookup(*this);
  OdArray<OdDgElementId> refs;
  expression.getDependentVariables(lookup, refs);
  for (const OdDgElementId& r : refs)
    for (const OdDgElementId& c : chain)
      if (r == c)
        return false;
  OdArray<OdDgElementId> longer = chain;
  for (const OdDgElementId& r : refs)
    longer.append(r);
  std::vector<OdDgElementId> members(longer.begin(), longer.end());
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  // Each step down adds at least one id not yet in the chain, and the ids
  // are the list's variables, so the depth is bounded by their number.
  for (const OdDgElementId& r : refs)
  {
    const OdDgExpressionVariablePtr next = expressionOf(r.openObject(true));
    if (next.isNull())
      continue;
    ReferenceWalk::State state(r, members);
    if (walk.passed.count(state))
      continue;
    if (!checkReferencesWithin(longer, *next, walk))
      return false;
    walk.passed.insert(std::move(state));
  }
  return true;
}

OdDgExpressionVariablePtr OdDgVariablesList::resolveVariableNames(const OdDgExpressionVariable& expression)
{
  OdRxClass* cls = OdDgExpressionVariable::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr made = cls->create();
  OdDgExpressionVariablePtr copy(dynamic_cast<OdDgExpressionVariable*>(made.get()));
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), cls);
  copy->setData(expression.getData());
  const OdDgExpressionItemPtr root = copy->getRootItem();
  if (root.isNull())
    return copy;
  if (root->getType() == OdDgExpressionItem::kVariableByName)
  {
    const OdDgExpressionItemPtr byId = idReferenceFor(*this, root);
    if (!byId.isNull())
      copy->setRootItem(byId.get());
    return copy;
  }
  resolveBelow(*this, root.get());
  return copy;
}

bool OdDgVariablesList::containsVariableName(const OdDgExpressionItem* item)
{
  if (!item)
    return false;
  if (dynamic_cast<const OdDgVariableValue*>(item))
    return true;
  for (OdUInt32 i = 0; i < item->getOperandCount(); ++i)
    if (containsVariableName(item->getOperand(i).get()))
      return true;
  return false;
}

bool OdDgVariablesList::checkExpressionType(OdInt32 type, OdDgExpressionVariable& expression)
{
  OdDgVariableValuesMap values;
  collectVariableValues(values);
  OdDgVariableValueVariant result;
  if (!expression.evaluate(values, result))
    return false;
  if (type <= OdDgVariableType::kNone || type > OdDgVariableType::kArea)
    return true;
  OdUInt32 wrap = 0;
  if (!fitResult(type, result.getType(), wrap))
    return false;
  if (wrap == 0)
    return true;
  const OdDgExpressionItemPtr function = createExpressionItem(OdDgExpressionItem::kFunction);
  OdDgFunctionOperator* call = dynamic_cast<OdDgFunctionOperator*>(function.get());
  if (!call)
    throw OdError_NotThatKindOfClass(function->isA(), OdDgFunctionOperator::desc());
  call->setFunction(wrap);
  call->setOperand(0, expression.getRootItem().get());
  expression.setRootItem(function.get());
  return true;
}

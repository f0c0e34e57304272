/*
 * Builds expression trees from type codes and values, edits them, and searches them for references
 * to variables. Operands go in through setOperand, which refuses any link that would close a loop,
 * so the recursive walks below can rely on reaching an end. Those walks recognise references by id
 * or by name, with the caller's lookup translating between the two; one walk gathers the ids and
 * the other swaps references for constants. Both replacement methods share that second walk and
 * differ only in the function that decides which items give way to a constant.
 */
#include "variables/DgExpressionItems.h"

#include <type_traits>
#include <unordered_set>
#include <vector>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgExpressionItem, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgExpressionVariable, OdRxObject, OdDgExpressionVariable)
RX_CONS_DEFINE_MEMBERS(OdDgProxyExpressionItem, OdDgExpressionItem, OdDgProxyExpressionItem)
RX_CONS_DEFINE_MEMBERS(OdDgConstantValue, OdDgExpressionItem, OdDgConstantValue)
RX_CONS_DEFINE_MEMBERS(OdDgVariableValue, OdDgExpressionItem, OdDgVariableValue)
RX_CONS_DEFINE_MEMBERS(OdDgVariableIdValue, OdDgExpressionItem, OdDgVariableIdValue)
RX_CONS_DEFINE_MEMBERS(OdDgArithmeticOperator, OdDgExpressionItem, OdDgArithmeticOperator)
RX_CONS_DEFINE_MEMBERS(OdDgGroupOperator, OdDgExpressionItem, OdDgGroupOperator)
RX_CONS_DEFINE_MEMBERS(OdDgConditionOperator, OdDgExpressionItem, OdDgConditionOperator)
RX_CONS_DEFINE_MEMBERS(OdDgCompareOperator, OdDgExpressionItem, OdDgCompareOperator)
RX_CONS_DEFINE_MEMBERS(OdDgLogicalOperator, OdDgExpressionItem, OdDgLogicalOperator)
RX_CONS_DEFINE_MEMBERS(OdDgEqualOrNotOperator, OdDgExpressionItem, OdDgEqualOrNotOperator)
RX_CONS_DEFINE_MEMBERS(OdDgNegativeOperator, OdDgExpressionItem, OdDgNegativeOperator)
RX_CONS_DEFINE_MEMBERS(OdDgSpecialConstant, OdDgExpressionItem, OdDgSpecialConstant)
RX_CONS_DEFINE_MEMBERS(OdDgFunctionOperator, OdDgExpressionItem, OdDgFunctionOperator)

bool OdDgExpressionItem::evaluate(OdDgVariableValuesMap, OdDgVariableValueVariant&) const
{
  // The evaluator gives each kind its rule; an item without one has no value.
  return false;
}

// Depth-first search with its own stack, so a deeply nested tree does not use up the call stack.
// The search starts at this item, so an item reaches itself; setOperand relies on that.
bool OdDgExpressionItem::reaches(const OdDgExpressionItem* item) const
{
  if (!item)
    return false;
  // Shared operands make a tree a graph: each item is visited once, so the
  // work stays linear in the number of distinct items.
  std::unordered_set<const OdDgExpressionItem*> seen;
  std::vector<const OdDgExpressionItem*> pending{this};
  while (!pending.empty())
  {
    const OdDgExpressionItem* at = pending.back();
    pending.pop_back();
    if (at == item)
      return true;
    // An item pushed by two parents before its first visit is in the stack twice; the second one
    // is dropped here.
    if (!seen.insert(at).second)
      continue;
    const OdUInt32 n = at->getOperandCount();
    for (OdUInt32 i = 0; i < n; ++i)
    {
      OdDgExpressionItemPtr op = at->getOperand(i);
      if (op.get())
        pending.push_back(op.get());
    }
  }
  return false;
}

// Linking an item that already reaches this one would close a loop. If A holds B, then
// B.setOperand(0, A) throws, and so does A.setOperand(0, A). The test comes before putOperand, so
// a refused call leaves the operands as they were. Sharing one operand between several parents
// stays allowed, and null skips the test.
void OdDgExpressionItem::setOperand(OdUInt32 index, OdDgExpressionItem* item)
{
  if (item && item->reaches(this))
    throw OdError(eInvalidInput);
  putOperand(index, item);
}

void OdDgExpressionItemWithOperandArray::putOperand(OdUInt32 index, OdDgExpressionItem* item)
{
  // An index past the end appends and is not kept as a position: with two operands, index 7 stores
  // the item at index 2. Operands of a new item therefore have to be set in ascending order.
  if (index < m_operands.size())
  {
    if (m_operands[index].get() != item)
      m_operands[index] = item;
  }
  else
    m_operands.push_back(OdDgExpressionItemPtr(item));
}

void OdDgArithmeticOperator::setType(OdUInt32 code)
{
  if (isArithmeticCode(m_type))
    m_type = code;
}

void OdDgLogicalOperator::setType(OdUInt32 code)
{
  if (isLogicalCode(m_type))
    m_type = code;
}

// An expression with no root has no value, and result is then left untouched. The map arrives by
// value and is moved on, which saves a second copy at this step.
bool OdDgExpressionVariable::evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const
{
  return !m_root.isNull() && m_root->evaluate(std::move(values), result);
}

namespace
{
template <class T, class = void>
struct HasSetType : std::false_type
{
};
// Chosen only when setType(0u) compiles and returns void, since the decltype must match the
// default argument. A setType with another return type would count as absent, and makeItem would
// silently skip the code.
template <class T>
struct HasSetType<T, decltype(std::declval<T&>().setType(0u))> : std::true_type
{
};

template <class T>
OdDgExpressionItemPtr makeItem(OdUInt32 code)
{
  OdSmartPtr<T> item = T::createObject();
  if constexpr (HasSetType<T>::value)
    item->setType(code);
  // The returned pointer takes its own reference before the local one is released, so the new item
  // survives the return.
  return OdDgExpressionItemPtr(item.get());
}

// Gives a null id for an item that is no reference, and for a null item, because dynamic_cast of
// null yields null.
OdDgElementId referredId(const OdDgExpressionItem* item, const OdDgExpressionVariableLookup& lookup)
{
  if (const auto* byId = dynamic_cast<const OdDgVariableIdValue*>(item))
    return byId->getVariableId();
  if (const auto* byName = dynamic_cast<const OdDgVariableValue*>(item))
    return lookup.variableByName(byName->getVariableName());
  return OdDgElementId();
}

// Adds ids in the order they are first met. The item must not be null; both callers check that.
void collect(const OdDgExpressionItem* item, const OdDgExpressionVariableLookup& lookup,
             OdArray<OdDgElementId>& ids)
{
  const OdDgElementId id = referredId(item, lookup);
  if (!id.isNull())
  {
    // Entries already in the caller's array count as held too. A shared operand is walked once for
    // each path to it, and this test keeps its variable from being listed twice.
    for (const OdDgElementId& held : ids)
      if (held == id)
        return;
    ids.push_back(id);
    return;
  }
  const OdUInt32 n = item->getOperandCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdDgExpressionItemPtr op = item->getOperand(i);
    if (op.get())
      collect(op.get(), lookup, ids);
  }
}

// Replaces, below `item`, every operand `replacement` answers a constant for
// and descends into the others. A shared operand is replaced in each parent
// by a constant of its own.
template <class Replacement>
void replaceBelow(OdDgExpressionItem* item, const Replacement& replacement)
{
  const OdUInt32 n = item->getOperandCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdDgExpressionItemPtr op = item->getOperand(i);
    if (!op.get())
      continue;
    OdDgExpressionItemPtr constant = replacement(op.get());
    // A replaced operand is not descended into. The count read before the loop still holds, as
    // setting an existing index replaces and does not append.
    if (constant.get())
      item->setOperand(i, constant.get());
    else
      replaceBelow(op.get(), replacement);
  }
}

// The root has no parent whose operand could be set, so it is tested here first. An expression
// that is a single reference becomes a single constant this way.
template <class Replacement>
void replaceIn(OdDgExpressionItemPtr& root, const Replacement& replacement)
{
  if (root.isNull())
    return;
  OdDgExpressionItemPtr constant = replacement(root.get());
  if (constant.get())
    root = constant;
  else
    replaceBelow(root.get(), replacement);
}
} // namespace

// Appends to ids without clearing it; an empty expression adds nothing.
void OdDgExpressionVariable::getDependentVariables(const OdDgExpressionVariableLookup& lookup,
                                                   OdArray<OdDgElementId>& ids) const
{
  if (!m_root.isNull())
    collect(m_root.get(), lookup, ids);
}

void OdDgExpressionVariable::replaceVariableByValue(const OdDgExpressionVariableLookup& lookup,
                                                    const OdDgElementId& variableId,
                                                    const OdDgVariableValueVariant& value)
{
  // A null pointer from the function means the item stays and its operands are searched.
  replaceIn(m_root, [&](const OdDgExpressionItem* item) {
    return refersToVariable(item, variableId, lookup) ? createConstantItem(value) : OdDgExpressionItemPtr();
  });
}

void OdDgExpressionVariable::replaceItemTypeBasedVariablesByValues(const OdDgExpressionVariableLookup& lookup)
{
  replaceIn(m_root, [&](const OdDgExpressionItem* item) {
    const OdDgElementId id = referredId(item, lookup);
    OdDgVariableValueVariant value;
    // The null id is tested first, so the lookup is asked only about items that refer to a
    // variable.
    if (id.isNull() || !lookup.itemTypeBasedValue(id, value))
      return OdDgExpressionItemPtr();
    return createConstantItem(value);
  });
}

OdDgExpressionItemPtr createExpressionItem(OdUInt32 code)
{
  // The cases are generated from the table, so two rows with the same code fail to compile. A code
  // without a row becomes a proxy item.
  switch (code)
  {
#define DG_EXPRESSION_ITEM(Code, Class, Operands, Infix)                                                      \
  case Code:                                                                                                  \
    return makeItem<Class>(code);
#include "variables/DgExpressionItemKinds.def"
#undef DG_EXPRESSION_ITEM
  default:
    return makeItem<OdDgProxyExpressionItem>(code);
  }
}

// The constant keeps the type of the value, because the evaluation rules depend on it: an integer
// 3 stays an integer, which odd( accepts, while a scalar 3.0 has no value there. Booleans have no
// case in the constant variant's switch and become the named true or false item.
OdDgExpressionItemPtr createConstantItem(const OdDgVariableValueVariant& value)
{
  if (value.getType() == OdDgVariableType::kBoolean)
  {
    OdSmartPtr<OdDgSpecialConstant> named = OdDgSpecialConstant::createObject();
    named->setConstant(value.getBooleanValue() ? OdDgSpecialConstant::kTrue : OdDgSpecialConstant::kFalse);
    return OdDgExpressionItemPtr(named.get());
  }
  OdDgExpressionConstValueVariant constant;
  switch (value.getType())
  {
  case OdDgVariableType::kDistance:
    constant.setDoubleValue(OdDgExpressionConstValueVariant::kDistance, value.getRealValue());
    break;
  case OdDgVariableType::kAngle:
    constant.setDoubleValue(OdDgExpressionConstValueVariant::kAngle, value.getRealValue());
    break;
  case OdDgVariableType::kScalar:
    constant.setDoubleValue(OdDgExpressionConstValueVariant::kScalar, value.getRealValue());
    break;
  case OdDgVariableType::kInteger:
    constant.setIntValue(value.getIntegerValue());
    break;
  case OdDgVariableType::kArea:
    constant.setDoubleValue(OdDgExpressionConstValueVariant::kArea, value.getRealValue());
    break;
  // A value of any other type leaves the constant as it was constructed.
  default:
    break;
  }
  OdSmartPtr<OdDgConstantValue> item = OdDgConstantValue::createObject();
  item->setValue(constant);
  return OdDgExpressionItemPtr(item.get());
}

// A reference by id is compared by id alone. For one by name, the variable's name is fetched and
// compared, where referredId goes the other way and resolves the name to an id.
bool refersToVariable(const OdDgExpressionItem* item, const OdDgElementId& variableId,
                      const OdDgExpressionVariableLookup& lookup)
{
  if (!item)
    return false;
  if (const auto* byId = dynamic_cast<const OdDgVariableIdValue*>(item))
    return byId->getVariableId() == variableId;
  const auto* byName = dynamic_cast<const OdDgVariableValue*>(item);
  if (!byName)
    return false;
  // A variable without a name matches no reference by name.
  const OdString name = lookup.nameOfVariable(variableId);
  return !name.isEmpty() && name == byName->getVariableName();
}


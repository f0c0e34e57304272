// The walks of an expression asked through the id of its variables list
// and through a variable's id alone: the list's own variables are found by
// name, a null list id finds nothing, an id of another class is refused.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "variables/DgVariableElements.h"
#include "OdError.h"

namespace
{
OdDgExpressionItemPtr name(const char* n)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableByName);
  static_cast<OdDgVariableValue*>(item.get())->setVariableName(OdString(n));
  return item;
}

OdDgExpressionItemPtr byId(const OdDgElementId& id)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(item.get())->setVariableId(id);
  return item;
}

OdDgExpressionItemPtr binary(OdUInt32 code, const OdDgExpressionItemPtr& l, const OdDgExpressionItemPtr& r)
{
  OdDgExpressionItemPtr item = createExpressionItem(code);
  item->setOperand(0, l.get());
  item->setOperand(1, r.get());
  return item;
}

OdDgExpressionVariablePtr expressionOf(const OdDgExpressionItemPtr& root)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(root.get());
  return e;
}

bool isConstant(const OdDgExpressionItemPtr& item, double value)
{
  return !item.isNull() && item->isA() == OdDgConstantValue::desc() &&
         static_cast<OdDgConstantValue*>(item.get())->getValue().getDoubleValue() == value;
}

class ExpressionListWalks : public dgntest::VariablesListFixture
{
protected:
  ExpressionListWalks() : dgntest::VariablesListFixture("expression_list_walks") {}

  OdDgItemTypeBasedVariablePtr bound(const char* n, double value)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(n));
    v->record().setType(OdDgVariableType::kDistance);
    EXPECT_TRUE(v->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, value)));
    list->addItemTypeBasedVariable(v.get());
    return v;
  }
};
} // namespace

TEST_F(ExpressionListWalks, DependenciesComeFromTheListTheIdOpens)
{
  const OdDgVariableValueVariant one(OdDgVariableType::kDistance, 1.0);
  OdDgVariablePtr a = addLocal("a", OdDgVariableType::kDistance, &one);
  OdDgVariablePtr b = addLocal("b", OdDgVariableType::kDistance, &one);
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  // a + b * a, and a name the list does not hold.
  OdDgExpressionVariablePtr expr = expressionOf(binary(
      OdDgExpressionItem::kAddition, name("a"),
      binary(OdDgExpressionItem::kMultiplication, name("b"), binary(OdDgExpressionItem::kAddition, name("a"), name("zz")))));
  OdArray<OdDgElementId> ids;
  ASSERT_TRUE(expr->getDependentVariables(list->elementId(), ids));
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], a->elementId());
  EXPECT_EQ(ids[1], b->elementId());

  // A null list id answers false and leaves the ids as they were.
  OdArray<OdDgElementId> untouched;
  untouched.push_back(b->elementId());
  EXPECT_FALSE(expr->getDependentVariables(OdDgElementId(), untouched));
  ASSERT_EQ(untouched.size(), 1u);
  EXPECT_EQ(untouched[0], b->elementId());

  // An id that opens as a variable, not a list, is refused.
  OdResult error = eOk;
  try
  {
    expr->getDependentVariables(a->elementId(), ids);
  }
  catch (const OdError& e)
  {
    error = e.code();
  }
  EXPECT_EQ(error, eNotThatKindOfClass);
}

TEST_F(ExpressionListWalks, AVariableIsReplacedByItsIdAndTheNameItOpensWith)
{
  const OdDgVariableValueVariant one(OdDgVariableType::kDistance, 1.0);
  OdDgVariablePtr a = addLocal("a", OdDgVariableType::kDistance, &one);
  OdDgVariablePtr b = addLocal("b", OdDgVariableType::kDistance, &one);
  ASSERT_FALSE(a.isNull());
  OdDgExpressionItemPtr left = binary(OdDgExpressionItem::kLogicalAnd, name("a"), name("b"));
  OdDgExpressionItemPtr right = binary(OdDgExpressionItem::kLogicalOr, byId(a->elementId()), name("A"));
  OdDgExpressionVariablePtr expr = expressionOf(binary(OdDgExpressionItem::kLogicalAnd, left, right));
  EXPECT_TRUE(refersToVariable(left->getOperand(0).get(), a->elementId()));
  EXPECT_FALSE(refersToVariable(right->getOperand(1).get(), a->elementId()));
  expr->replaceVariableByValue(a->elementId(), OdDgVariableValueVariant(true));
  auto isTrue = [](const OdDgExpressionItemPtr& item) {
    return !item.isNull() && item->isA() == OdDgSpecialConstant::desc() &&
           static_cast<OdDgSpecialConstant*>(item.get())->getConstant() == OdDgSpecialConstant::kTrue;
  };
  EXPECT_TRUE(isTrue(left->getOperand(0)));
  EXPECT_EQ(left->getOperand(1)->isA(), OdDgVariableValue::desc());
  EXPECT_TRUE(isTrue(right->getOperand(0)));
  // Names compare case by case: "A" is not a.
  EXPECT_EQ(right->getOperand(1)->isA(), OdDgVariableValue::desc());
}

TEST_F(ExpressionListWalks, ItemTypeBasedReferencesTakeTheirValuesThroughTheList)
{
  const OdDgVariableValueVariant one(OdDgVariableType::kDistance, 1.0);
  ASSERT_FALSE(addLocal("local", OdDgVariableType::kDistance, &one).isNull());
  OdDgItemTypeBasedVariablePtr width = bound("Width", 2.5);
  OdDgItemTypeBasedVariablePtr depth = bound("Depth", 4.0);

  auto tree = [&] {
    return binary(OdDgExpressionItem::kAddition, name("Width"),
                  binary(OdDgExpressionItem::kMultiplication, name("local"), byId(depth->elementId())));
  };
  OdDgExpressionItemPtr sum = tree();
  OdDgExpressionVariablePtr expr = expressionOf(sum);
  expr->replaceItemTypeBasedVariablesByValues(list->elementId());
  EXPECT_TRUE(isConstant(sum->getOperand(0), 2.5));
  OdDgExpressionItemPtr product = sum->getOperand(1);
  EXPECT_EQ(product->getOperand(0)->isA(), OdDgVariableValue::desc());
  EXPECT_TRUE(isConstant(product->getOperand(1), 4.0));

  // Without a list only the reference by id is found.
  OdDgExpressionItemPtr again = tree();
  OdDgExpressionVariablePtr noList = expressionOf(again);
  noList->replaceItemTypeBasedVariablesByValues(OdDgElementId());
  EXPECT_EQ(again->getOperand(0)->isA(), OdDgVariableValue::desc());
  EXPECT_TRUE(isConstant(again->getOperand(1)->getOperand(1), 4.0));

  // A list id of another class is refused.
  OdResult error = eOk;
  try
  {
    noList->replaceItemTypeBasedVariablesByValues(width->elementId());
  }
  catch (const OdError& e)
  {
    error = e.code();
  }
  EXPECT_EQ(error, eNotThatKindOfClass);
}

// The check a variable's new expression passes in its list: dependencies
// on the variable itself refused (directly, through chains, a variable
// reached twice), unknown names refused, known names replaced by ids, and
// the result fitted to the variable's type.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "variables/DgVariableElements.h"
#include "OdAnsiString.h"
#include "OdError.h"

using dgntest::narrow;

namespace
{
OdDgExpressionItemPtr name(const char* n)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableByName);
  static_cast<OdDgVariableValue*>(item.get())->setVariableName(OdString(n));
  return item;
}

OdDgExpressionItemPtr number(OdInt32 value)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(value));
  return item;
}

OdDgExpressionItemPtr constant(OdUInt32 type, double value)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(type, value));
  return item;
}

OdDgExpressionItemPtr binary(OdUInt32 code, const OdDgExpressionItemPtr& l, const OdDgExpressionItemPtr& r)
{
  OdDgExpressionItemPtr item = createExpressionItem(code);
  item->setOperand(0, l.get());
  item->setOperand(1, r.get());
  return item;
}

OdDgExpressionItemPtr greater(const OdDgExpressionItemPtr& l, const OdDgExpressionItemPtr& r)
{
  OdDgExpressionItemPtr item = binary(OdDgExpressionItem::kCompare, l, r);
  static_cast<OdDgCompareOperator*>(item.get())->setOperator(OdDgCompareOperator::kGreater);
  return item;
}

OdDgExpressionVariablePtr expressionOf(const OdDgExpressionItemPtr& root)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(root.get());
  return e;
}

class ExpressionCheck : public dgntest::VariablesListFixture
{
protected:
  ExpressionCheck() : dgntest::VariablesListFixture("expression_check") {}

  OdDgVariablePtr local(const char* n, OdInt32 type, double value = 1.0)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(n)));
    v->setType(type);
    OdDgVariableValueVariant x;
    if (type == OdDgVariableType::kInteger)
      x.setIntegerValue(static_cast<OdInt32>(value));
    else if (type == OdDgVariableType::kBoolean)
      x.setBooleanValue(value != 0.0);
    else
      x.setRealValue(type, value);
    EXPECT_TRUE(v->record().setValue(x));
    list->addLocalVariable(v.get());
    return v;
  }

  OdDgItemTypeBasedVariablePtr bound(const char* n, OdInt32 type, double value)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(n));
    v->record().setType(type);
    EXPECT_TRUE(v->record().setValue(OdDgVariableValueVariant(type, value)));
    list->addItemTypeBasedVariable(v.get());
    return v;
  }
};
} // namespace

TEST_F(ExpressionCheck, DependenciesOnTheVariableItselfAreRefused)
{
  OdDgVariablePtr x = local("x", OdDgVariableType::kDistance);
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance);
  OdDgVariablePtr b = local("b", OdDgVariableType::kDistance);
  OdDgExpressionVariablePtr forB = expressionOf(name("a"));
  ASSERT_TRUE(b->setExpression(forB));

  struct Case
  {
    const char* what;
    OdDgExpressionItemPtr root;
    bool accepted;
  } cases[] = {
    {"x + 1", binary(OdDgExpressionItem::kAddition, name("x"), number(1)), false},
    // a again through b: refused like a cycle.
    {"a + b", binary(OdDgExpressionItem::kAddition, name("a"), name("b")), false},
    {"b", name("b"), true},
    {"a + 1", binary(OdDgExpressionItem::kAddition, name("a"), number(1)), true},
  };
  for (const Case& c : cases)
  {
    OdDgExpressionVariablePtr given = expressionOf(c.root);
    OdDgExpressionVariablePtr e = given;
    EXPECT_EQ(list->checkExpression(x->elementId(), OdDgVariableType::kDistance, e), c.accepted) << c.what;
    EXPECT_EQ(narrow(given->toString()), c.what) << "the caller's expression changed";
  }

  // A two-variable cycle: a may not follow b while b follows a.
  OdDgExpressionVariablePtr forA = expressionOf(name("b"));
  EXPECT_FALSE(a->setExpression(forA));
  EXPECT_FALSE(a->hasExpression());
  EXPECT_EQ(forA->getRootItem()->getType(), static_cast<OdUInt32>(OdDgExpressionItem::kVariableByName));
}

TEST_F(ExpressionCheck, NamesAreResolvedToIdsOrRefused)
{
  OdDgVariablePtr x = local("x", OdDgVariableType::kScalar);
  OdDgVariablePtr a = local("a", OdDgVariableType::kScalar, 2.0);
  OdDgItemTypeBasedVariablePtr p = bound("p", OdDgVariableType::kScalar, 3.0);

  // No variable y: the name stays and the expression is refused.
  OdDgExpressionVariablePtr unknown = expressionOf(binary(OdDgExpressionItem::kAddition, name("y"), number(1)));
  EXPECT_FALSE(list->checkExpression(x->elementId(), OdDgVariableType::kScalar, unknown));
  EXPECT_TRUE(OdDgVariablesList::containsVariableName(unknown->getRootItem().get()));
  // Names compare exactly.
  OdDgExpressionVariablePtr upper = expressionOf(name("A"));
  EXPECT_FALSE(list->checkExpression(x->elementId(), OdDgVariableType::kScalar, upper));

  // A bound variable's name as well as a local one's, at the root or below.
  OdDgExpressionVariablePtr root = expressionOf(name("p"));
  ASSERT_TRUE(list->checkExpression(x->elementId(), OdDgVariableType::kScalar, root));
  const OdDgVariableIdValue* byId = dynamic_cast<const OdDgVariableIdValue*>(root->getRootItem().get());
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId->getVariableId(), p->elementId());

  OdDgExpressionVariablePtr given = expressionOf(
    binary(OdDgExpressionItem::kAddition, name("a"), binary(OdDgExpressionItem::kMultiplication, name("p"), number(2))));
  OdDgExpressionVariablePtr sum = given;
  ASSERT_TRUE(list->checkExpression(x->elementId(), OdDgVariableType::kScalar, sum));
  EXPECT_NE(sum.get(), given.get());
  EXPECT_FALSE(OdDgVariablesList::containsVariableName(sum->getRootItem().get()));
  EXPECT_TRUE(OdDgVariablesList::containsVariableName(given->getRootItem().get()));
  const OdDgExpressionItemPtr product = sum->getRootItem()->getOperand(1);
  ASSERT_FALSE(product.isNull());
  const OdDgVariableIdValue* left = dynamic_cast<const OdDgVariableIdValue*>(sum->getRootItem()->getOperand(0).get());
  const OdDgVariableIdValue* right = dynamic_cast<const OdDgVariableIdValue*>(product->getOperand(0).get());
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->getVariableId(), a->elementId());
  EXPECT_EQ(right->getVariableId(), p->elementId());
  EXPECT_EQ(narrow(sum->toString()), "a + p * 2");
}

TEST_F(ExpressionCheck, TheResultIsFittedToTheVariablesType)
{
  OdDgVariablePtr x = local("x", OdDgVariableType::kDistance);
  local("s", OdDgVariableType::kScalar, 3.0);
  local("d", OdDgVariableType::kDistance, 2.0);
  local("g", OdDgVariableType::kAngle, 0.5);
  local("r", OdDgVariableType::kArea, 4.0);
  local("i", OdDgVariableType::kInteger, 2.0);
  local("f", OdDgVariableType::kBoolean, 1.0);
  using T = OdDgVariableType::Type;
  struct Case
  {
    T type;
    const char* source;
    bool accepted;
    OdUInt32 wrappedIn; // 0: unchanged
  } cases[] = {
    {OdDgVariableType::kDistance, "s", true, 7},
    {OdDgVariableType::kDistance, "i", true, 7},
    {OdDgVariableType::kDistance, "d", true, 0},
    {OdDgVariableType::kDistance, "g", false, 0},
    {OdDgVariableType::kDistance, "r", false, 0},
    {OdDgVariableType::kDistance, "f", false, 0},
    {OdDgVariableType::kAngle, "s", true, 8},
    {OdDgVariableType::kAngle, "g", true, 0},
    {OdDgVariableType::kAngle, "r", false, 0},
    {OdDgVariableType::kAngle, "d", false, 0},
    {OdDgVariableType::kScalar, "d", true, 6},
    {OdDgVariableType::kScalar, "s", true, 0},
    {OdDgVariableType::kScalar, "f", false, 0},
    {OdDgVariableType::kInteger, "s", true, 5},
    {OdDgVariableType::kInteger, "i", true, 0},
    {OdDgVariableType::kInteger, "f", false, 0},
    {OdDgVariableType::kBoolean, "f", true, 0},
    {OdDgVariableType::kBoolean, "i", false, 0},
    {OdDgVariableType::kArea, "i", true, 24},
    {OdDgVariableType::kArea, "r", true, 0},
    {OdDgVariableType::kArea, "d", false, 0},
    {OdDgVariableType::kNone, "g", true, 0},
    {OdDgVariableType::kNone, "f", true, 0},
  };
  for (const Case& c : cases)
  {
    OdDgExpressionVariablePtr e = expressionOf(name(c.source));
    const std::string what = std::string(c.source) + " for type " + std::to_string(c.type);
    ASSERT_EQ(list->checkExpression(x->elementId(), c.type, e), c.accepted) << what;
    if (!c.accepted)
      continue;
    const OdDgExpressionItemPtr root = e->getRootItem();
    if (c.wrappedIn == 0)
    {
      EXPECT_NE(dynamic_cast<const OdDgVariableIdValue*>(root.get()), nullptr) << what;
      continue;
    }
    const OdDgFunctionOperator* call = dynamic_cast<const OdDgFunctionOperator*>(root.get());
    ASSERT_NE(call, nullptr) << what;
    EXPECT_EQ(call->getFunction(), c.wrappedIn) << what;
    ASSERT_EQ(call->getOperandCount(), 1u) << what;
    EXPECT_NE(dynamic_cast<const OdDgVariableIdValue*>(call->getOperand(0).get()), nullptr) << what;
  }
}

TEST_F(ExpressionCheck, ADistanceTakesAScaledNumberThroughItsConversion)
{
  OdDgVariablePtr x = local("x", OdDgVariableType::kDistance);
  OdDgVariablePtr a = local("a", OdDgVariableType::kScalar, 1.5);
  OdDgExpressionVariablePtr e = expressionOf(binary(OdDgExpressionItem::kMultiplication, name("a"), number(2)));
  ASSERT_TRUE(x->setExpression(e));
  EXPECT_EQ(x->getExpression().get(), e.get());
  EXPECT_EQ(narrow(e->toString()).rfind("dist(", 0), 0u) << narrow(e->toString());
  const OdDgFunctionOperator* call = dynamic_cast<const OdDgFunctionOperator*>(e->getRootItem().get());
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->getFunction(), 7u);
  const OdDgExpressionItemPtr product = call->getOperand(0);
  ASSERT_FALSE(product.isNull());
  EXPECT_EQ(product->getType(), static_cast<OdUInt32>(OdDgExpressionItem::kMultiplication));
  const OdDgVariableIdValue* ref = dynamic_cast<const OdDgVariableIdValue*>(product->getOperand(0).get());
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->getVariableId(), a->elementId());

  // A comparison fits a boolean as it is.
  OdDgVariablePtr flag = local("flag", OdDgVariableType::kBoolean, 0.0);
  OdDgExpressionVariablePtr compare = expressionOf(greater(name("a"), number(1)));
  ASSERT_TRUE(flag->setExpression(compare));
  EXPECT_EQ(compare->getRootItem()->getType(), static_cast<OdUInt32>(OdDgExpressionItem::kCompare));

  // An area for an angle is refused.
  OdDgVariablePtr turn = local("turn", OdDgVariableType::kAngle, 0.0);
  OdDgExpressionVariablePtr area = expressionOf(constant(OdDgExpressionConstValueVariant::kArea, 2.0));
  EXPECT_FALSE(turn->setExpression(area));
  EXPECT_FALSE(turn->hasExpression());
}

TEST_F(ExpressionCheck, WhatCannotBeEvaluatedIsRefused)
{
  OdDgVariablePtr x = local("x", OdDgVariableType::kNone);
  // A kind without a class has no value, whatever the variable's type.
  for (OdInt32 type = OdDgVariableType::kNone; type <= OdDgVariableType::kArea; ++type)
  {
    OdDgExpressionVariablePtr e = expressionOf(createExpressionItem(200));
    EXPECT_FALSE(list->checkExpression(x->elementId(), type, e)) << type;
  }
  // Nor has an empty tree.
  OdDgExpressionVariablePtr empty = OdDgExpressionVariable::createObject();
  EXPECT_FALSE(list->checkExpression(x->elementId(), OdDgVariableType::kNone, empty));
}

TEST_F(ExpressionCheck, AListWithoutIdRefusesEveryExpression)
{
  OdDgVariablesListPtr loose = OdDgVariablesList::createObject();
  OdDgExpressionVariablePtr e = expressionOf(number(1));
  EXPECT_FALSE(loose->checkExpression(OdDgElementId(), OdDgVariableType::kInteger, e));
  // The same expression passes in a list of the model.
  OdDgVariablePtr x = local("x", OdDgVariableType::kInteger);
  EXPECT_TRUE(list->checkExpression(x->elementId(), OdDgVariableType::kInteger, e));
}

// Layers of two variables, each computed from both of the next layer: the
// paths down double with every layer, the variables do not.
TEST_F(ExpressionCheck, ADenseWebOfDependenciesIsFollowedOncePerVariable)
{
  const int layers = 40;
  std::vector<OdDgVariablePtr> vars;
  for (int i = 0; i < 2 * layers; ++i)
    vars.push_back(local(("v" + std::to_string(i)).c_str(), OdDgVariableType::kScalar));
  auto sumOfLayer = [&](int layer) {
    OdDgExpressionItemPtr l = createExpressionItem(OdDgExpressionItem::kVariableById);
    static_cast<OdDgVariableIdValue*>(l.get())->setVariableId(vars[2 * layer]->elementId());
    OdDgExpressionItemPtr r = createExpressionItem(OdDgExpressionItem::kVariableById);
    static_cast<OdDgVariableIdValue*>(r.get())->setVariableId(vars[2 * layer + 1]->elementId());
    return expressionOf(binary(OdDgExpressionItem::kAddition, l, r));
  };
  for (int layer = 0; layer + 1 < layers; ++layer)
    for (int k = 0; k < 2; ++k)
      vars[2 * layer + k]->record().setExpression(sumOfLayer(layer + 1).get());
  OdDgVariablePtr x = local("x", OdDgVariableType::kScalar);
  OdArray<OdDgElementId> chain;
  chain.append(x->elementId());
  EXPECT_TRUE(list->checkExpressionReferences(chain, *sumOfLayer(0)));

  // The deepest layer reading the top one closes a cycle far down.
  vars[2 * layers - 1]->record().setExpression(expressionOf(name("v0")).get());
  EXPECT_FALSE(list->checkExpressionReferences(chain, *sumOfLayer(0)));
}

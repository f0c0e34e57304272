// The item model of expression trees: kinds by code, operand positions,
// shared operands and refused cycles, and the walks over variables.

#include <gtest/gtest.h>

#include "ExpressionTestSupport.h"
#include "OdError.h"
#include "OdRxClass.h"

using namespace exprtest;

namespace
{
// Google Test builds a new fixture object for each test, so the module scope inside it is set up
// before the body runs. It is destroyed after the body ends, by which time the item pointers local
// to the body have already been released.
class ExpressionItems : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(ExpressionItems, TheFactoryMakesTheKindOfEachCode)
{
  struct Case
  {
    OdUInt32 code;
    OdRxClass* cls;
    // Count reported by a fresh item, before an operand is set. Kinds with fixed positions report
    // them while they are still empty; the function and proxy kinds keep arrays and start at 0.
    // Code 15 shares its class with 13 and 14 but reports 1.
    OdUInt32 operands;
  } cases[] = {
    {1, OdDgConstantValue::desc(), 0},       {2, OdDgVariableValue::desc(), 0},
    {3, OdDgArithmeticOperator::desc(), 2},  {4, OdDgArithmeticOperator::desc(), 2},
    {5, OdDgArithmeticOperator::desc(), 2},  {6, OdDgArithmeticOperator::desc(), 2},
    {7, OdDgArithmeticOperator::desc(), 2},  {18, OdDgArithmeticOperator::desc(), 2},
    {8, OdDgGroupOperator::desc(), 1},       {9, OdDgNegativeOperator::desc(), 1},
    {10, OdDgFunctionOperator::desc(), 0},   {11, OdDgSpecialConstant::desc(), 0},
    {12, OdDgConditionOperator::desc(), 3},  {13, OdDgLogicalOperator::desc(), 2},
    {14, OdDgLogicalOperator::desc(), 2},    {15, OdDgLogicalOperator::desc(), 1},
    {16, OdDgEqualOrNotOperator::desc(), 2}, {17, OdDgCompareOperator::desc(), 2},
    {255, OdDgVariableIdValue::desc(), 0},   {0, OdDgProxyExpressionItem::desc(), 0},
    {19, OdDgProxyExpressionItem::desc(), 0}, {20, OdDgProxyExpressionItem::desc(), 0},
    {254, OdDgProxyExpressionItem::desc(), 0}, {1000, OdDgProxyExpressionItem::desc(), 0},
  };
  // Codes 0, 19, 20, 254 and 1000 belong to no specific kind. They still yield an item, a proxy
  // that keeps the requested code, so the type check below holds for them too.
  for (const Case& c : cases)
  {
    OdDgExpressionItemPtr item = createExpressionItem(c.code);
    ASSERT_TRUE(item.get()) << c.code;
    EXPECT_EQ(item->isA(), c.cls) << c.code;
    EXPECT_TRUE(item->isKindOf(OdDgExpressionItem::desc())) << c.code;
    EXPECT_EQ(item->getType(), c.code) << c.code;
    EXPECT_EQ(item->getOperandCount(), c.operands) << c.code;
    // The returned smart pointer must be the sole owner. A higher count here would mean the
    // factory leaks a reference.
    EXPECT_EQ(item->numRefs(), 1) << c.code;
  }
}

TEST_F(ExpressionItems, ClassesMadeByDescriptorHoldTheirDefaults)
{
  // Creates through the class descriptor instead of the factory, so no code is passed in and the
  // type has to come from the constructor. The result of cast() is itself a smart pointer, which
  // keeps the item alive after the one from create() is gone.
  auto make = [](OdRxClass* cls) { return OdDgExpressionItem::cast(cls->create().get()); };
  EXPECT_EQ(make(OdDgArithmeticOperator::desc())->getType(), 3u);
  EXPECT_EQ(make(OdDgLogicalOperator::desc())->getType(), 13u);
  EXPECT_EQ(make(OdDgProxyExpressionItem::desc())->getType(), 0u);
  EXPECT_EQ(OdDgCompareOperator::cast(make(OdDgCompareOperator::desc()).get())->getOperator(), 21u);
  EXPECT_EQ(OdDgEqualOrNotOperator::cast(make(OdDgEqualOrNotOperator::desc()).get())->getOperator(), 25u);
  EXPECT_EQ(OdDgSpecialConstant::cast(make(OdDgSpecialConstant::desc()).get())->getConstant(), 0u);
  EXPECT_EQ(OdDgFunctionOperator::cast(make(OdDgFunctionOperator::desc()).get())->getFunction(), 0u);
  OdDgExpressionConstValueVariant v = OdDgConstantValue::cast(make(OdDgConstantValue::desc()).get())->getValue();
  // A fresh constant is an integer zero: 8 is the same type that createConstantItem gives an
  // OdInt32 value further down.
  EXPECT_EQ(v.getType(), 8u);
  EXPECT_EQ(v.getIntValue(), 0);
  EXPECT_EQ(v.getDoubleValue(), 0.0);
  EXPECT_TRUE(v.getStringValue().isEmpty());
  OdDgExpressionVariablePtr variable = OdDgExpressionVariable::createObject();
  EXPECT_TRUE(variable->getName().isEmpty());
  EXPECT_TRUE(variable->getRootItem().isNull());
  // Seeded with 9 rather than 0, so that a failed evaluation that wrote a default value would
  // show.
  OdDgVariableValueVariant result(OdInt32(9));
  // Without a root, and for a proxy, there is nothing to compute: the result stays.
  EXPECT_FALSE(variable->evaluate(OdDgVariableValuesMap(), result));
  EXPECT_FALSE(make(OdDgProxyExpressionItem::desc())->evaluate(OdDgVariableValuesMap(), result));
  EXPECT_EQ(result.getIntegerValue(), 9);
}

TEST_F(ExpressionItems, FixedPositionsIgnoreOtherIndexes)
{
  struct Case
  {
    OdUInt32 code;
    // Number of indexes that setOperand accepts, which can differ from getOperandCount(). Code 15
    // stores two operands although it reports a count of 1.
    OdUInt32 positions;
  } cases[] = {{3, 2}, {13, 2}, {15, 2}, {16, 2}, {17, 2}, {8, 1}, {9, 1}, {12, 3}, {1, 0}, {2, 0}, {11, 0}, {255, 0}};
  for (const Case& c : cases)
  {
    OdDgExpressionItemPtr item = createExpressionItem(c.code);
    OdDgExpressionItemPtr x = integer(1);
    // Runs three indexes past the last position. For code 3 that is 0 to 4: positions 0 and 1 take
    // x, while 2, 3 and 4 must be ignored without an error and read back as null.
    for (OdUInt32 i = 0; i < c.positions + 3; ++i)
      item->setOperand(i, x.get());
    for (OdUInt32 i = 0; i < c.positions + 3; ++i)
      EXPECT_EQ(item->getOperand(i).get(), i < c.positions ? x.get() : nullptr) << c.code << " at " << i;
    // One reference belongs to the local x and one to each filled position, so code 12 gives 1 + 3
    // = 4. An ignored index that still took a reference would raise the count.
    EXPECT_EQ(x->numRefs(), 1 + static_cast<int>(c.positions)) << c.code;
  }
}

TEST_F(ExpressionItems, ArraysAppendAtOrPastTheirEndAndRemoveInRange)
{
  // 10 makes a function and 40 a proxy; both keep their operands in an array and must behave
  // alike.
  for (OdUInt32 code : {10u, 40u})
  {
    OdDgExpressionItemPtr a = name("a"), b = name("b"), c = name("c"), x = name("x");
    OdDgExpressionItemPtr item = op(code, {a, b});
    // Index 7 is past the end of two operands, so x is appended at index 2 and no gap opens
    // between.
    item->setOperand(7, x.get());
    ASSERT_EQ(item->getOperandCount(), 3u) << code;
    EXPECT_EQ(item->getOperand(2).get(), x.get()) << code;
    // Index 2 now exists, so this replaces instead of appending, and x drops back to the single
    // reference held here.
    item->setOperand(2, c.get());
    EXPECT_EQ(item->getOperand(2).get(), c.get()) << code;
    EXPECT_EQ(x->numRefs(), 1) << code;
    // removeOperand is reached through the concrete class, so the cast has to follow the code that
    // built the item.
    auto remove = [&](OdUInt32 index) {
      if (code == 10)
        static_cast<OdDgFunctionOperator*>(item.get())->removeOperand(index);
      else
        static_cast<OdDgProxyExpressionItem*>(item.get())->removeOperand(index);
    };
    // With three operands, index 3 is one past the end and is ignored, unlike in setOperand, where
    // it would append.
    remove(3);
    EXPECT_EQ(item->getOperandCount(), 3u) << code;
    // Removal closes the gap: b moves from 1 to 0 and c from 2 to 1, and the array's reference to
    // a is released.
    remove(0);
    ASSERT_EQ(item->getOperandCount(), 2u) << code;
    EXPECT_EQ(item->getOperand(0).get(), b.get()) << code;
    EXPECT_EQ(item->getOperand(1).get(), c.get()) << code;
    EXPECT_EQ(a->numRefs(), 1) << code;
  }
}

TEST_F(ExpressionItems, TypeSettersChangeOnlyCodesOfTheirOwnFamily)
{
  // The setter looks at the code the item has now, not at the one it is given. 13, 14 and 15 can
  // be changed, even to the foreign 20, but from 20 there is no way back to 13.
  OdDgExpressionItemPtr logical = createExpressionItem(13);
  auto* l = static_cast<OdDgLogicalOperator*>(logical.get());
  l->setType(14);
  EXPECT_EQ(l->getType(), 14u);
  l->setType(15);
  // The operand count follows the current code: 2 under 13 and 14, 1 under 15.
  EXPECT_EQ(l->getOperandCount(), 1u);
  l->setType(20);
  EXPECT_EQ(l->getType(), 20u);
  l->setType(13);
  EXPECT_EQ(l->getType(), 20u);

  // 18 counts as arithmetic although it lies apart from 3 to 7. Once the code is 9, the item is
  // outside its family and setting 3 has no effect.
  OdDgExpressionItemPtr arithmetic = createExpressionItem(18);
  auto* a = static_cast<OdDgArithmeticOperator*>(arithmetic.get());
  a->setType(7);
  EXPECT_EQ(a->getType(), 7u);
  a->setType(9);
  EXPECT_EQ(a->getType(), 9u);
  a->setType(3);
  EXPECT_EQ(a->getType(), 9u);

  // A proxy accepts 3, but changing the code does not change the object: it remains a proxy and
  // does not become an arithmetic operator.
  OdDgExpressionItemPtr proxy = createExpressionItem(77);
  static_cast<OdDgProxyExpressionItem*>(proxy.get())->setType(3);
  EXPECT_EQ(proxy->getType(), 3u);
  EXPECT_EQ(proxy->isA(), OdDgProxyExpressionItem::desc());
}

TEST_F(ExpressionItems, SharedOperandsAreCountedAndCyclesRefused)
{
  OdDgExpressionItemPtr a = name("a");
  // Both positions hold the same item, so the count is 1 for the local plus 2. The copies in the
  // initializer list are gone once the statement ends.
  OdDgExpressionItemPtr sum = op(3, {a, a});
  EXPECT_EQ(a->numRefs(), 3);
  OdDgExpressionItemPtr group = op(8, {sum});
  OdDgExpressionItemPtr top = op(5, {group, a});
  EXPECT_EQ(a->numRefs(), 4);
  // An item may not become its own operand, nor an operand of anything
  // below it; the refused call changes nothing.
  struct Case
  {
    // Plain pointers suffice here, because the locals above own the items for the whole loop.
    OdDgExpressionItem* parent;
    OdUInt32 index;
    OdDgExpressionItem* item;
  } refused[] = {{sum.get(), 0, sum.get()}, {sum.get(), 1, top.get()}, {group.get(), 0, top.get()},
                 {group.get(), 0, group.get()}};
  for (const Case& c : refused)
  {
    // Holding the old operand keeps its address from being reused, so the pointer comparison after
    // the refused call really compares the same object.
    OdDgExpressionItemPtr before = c.parent->getOperand(c.index);
    EXPECT_EQ(codeOf([&] { c.parent->setOperand(c.index, c.item); }), eInvalidInput);
    EXPECT_EQ(c.parent->getOperand(c.index).get(), before.get());
  }
  // addOperand has to make the same cycle check as setOperand, and must refuse before the array
  // grows.
  OdDgExpressionItemPtr fn = function(3, {a});
  EXPECT_EQ(codeOf([&] { static_cast<OdDgFunctionOperator*>(fn.get())->addOperand(fn.get()); }), eInvalidInput);
  EXPECT_EQ(fn->getOperandCount(), 1u);
  // Sharing without a cycle stays allowed, also between siblings.
  top->setOperand(1, sum.get());
  EXPECT_EQ(top->getOperand(1).get(), sum.get());
  // Held by this test, twice by the sum and once by the function.
  EXPECT_EQ(a->numRefs(), 4);
  // Setting the operand already held changes no count.
  top->setOperand(1, sum.get());
  // One reference is the local, one the group's and one position 1 of top.
  EXPECT_EQ(sum->numRefs(), 3);
}

TEST_F(ExpressionItems, ConstantsForValuesTakeTheMatchingConstantType)
{
  struct Case
  {
    OdDgVariableValueVariant value;
    OdUInt32 constType;
    double real;
    // The member that does not match the constant's type is expected to be zero, so each row
    // checks both. The default-made value in the last row becomes an integer 0.
    OdInt32 integer;
  } cases[] = {
    {OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.5), 6, 2.5, 0},
    {OdDgVariableValueVariant(OdDgVariableType::kAngle, 1.5), 7, 1.5, 0},
    {OdDgVariableValueVariant(OdDgVariableType::kScalar, -3.0), 5, -3.0, 0},
    {OdDgVariableValueVariant(OdDgVariableType::kArea, 8.0), 30, 8.0, 0},
    {OdDgVariableValueVariant(OdInt32(4)), 8, 0.0, 4},
    {OdDgVariableValueVariant(), 8, 0.0, 0},
  };
  for (const Case& c : cases)
  {
    OdDgExpressionItemPtr item = createConstantItem(c.value);
    ASSERT_EQ(item->isA(), OdDgConstantValue::desc());
    OdDgExpressionConstValueVariant v = static_cast<OdDgConstantValue*>(item.get())->getValue();
    EXPECT_EQ(v.getType(), c.constType);
    EXPECT_EQ(v.getDoubleValue(), c.real);
    EXPECT_EQ(v.getIntValue(), c.integer);
  }
  // Booleans have no constant type of their own; they become special constants, 3 for true and 4
  // for false.
  for (bool b : {true, false})
  {
    OdDgExpressionItemPtr item = createConstantItem(OdDgVariableValueVariant(b));
    ASSERT_EQ(item->isA(), OdDgSpecialConstant::desc());
    EXPECT_EQ(static_cast<OdDgSpecialConstant*>(item.get())->getConstant(), b ? 3u : 4u);
  }
}

TEST_F(ExpressionItems, DependentVariablesComeOnceInWalkOrder)
{
  TableLookup lookup;
  const OdDgElementId a = lookup.add("a");
  const OdDgElementId b = lookup.add("b");
  const OdDgElementId c = lookup.add("c");
  OdDgExpressionItemPtr byId = createExpressionItem(255);
  static_cast<OdDgVariableIdValue*>(byId.get())->setVariableId(c);
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  // a + b * a, then the id of c and a name the lookup does not know.
  expr->setRootItem(op(3, {name("a"), op(5, {name("b"), op(3, {name("a"), op(4, {byId, name("zz")})})})}).get());
  OdArray<OdDgElementId> ids;
  // The list starts with b already in it, as left by an earlier call. The walk meets a, b, a, c
  // and zz from left to right: b is not added again, a is added once, c is found through its id,
  // and zz resolves to nothing and is skipped.
  ids.push_back(b);
  expr->getDependentVariables(lookup, ids);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], b);
  EXPECT_EQ(ids[1], a);
  EXPECT_EQ(ids[2], c);

  OdDgExpressionVariablePtr empty = OdDgExpressionVariable::createObject();
  OdArray<OdDgElementId> none;
  empty->getDependentVariables(lookup, none);
  EXPECT_EQ(none.size(), 0u);
}

TEST_F(ExpressionItems, ReplacementGivesEachReferenceItsOwnConstant)
{
  TableLookup lookup;
  const OdDgElementId a = lookup.add("a");
  lookup.add("b");
  OdDgExpressionItemPtr byId = createExpressionItem(255);
  static_cast<OdDgVariableIdValue*>(byId.get())->setVariableId(a);
  // This one item sits at position 0 of left and position 1 of right, and byId refers to the same
  // variable by id. Replacement has to catch both forms.
  OdDgExpressionItemPtr shared = name("a");
  OdDgExpressionItemPtr left = op(13, {shared, name("b")});
  OdDgExpressionItemPtr right = op(14, {byId, shared});
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setRootItem(op(13, {left, right}).get());
  // The operators are changed in place, which is why the local left and right show the result
  // without being fetched again from the root.
  expr->replaceVariableByValue(lookup, a, OdDgVariableValueVariant(true));
  auto isTrue = [](const OdDgExpressionItemPtr& item) {
    return item->isA() == OdDgSpecialConstant::desc() &&
           static_cast<OdDgSpecialConstant*>(item.get())->getConstant() == OdDgSpecialConstant::kTrue;
  };
  EXPECT_TRUE(isTrue(left->getOperand(0)));
  EXPECT_EQ(left->getOperand(1)->isA(), OdDgVariableValue::desc());
  EXPECT_TRUE(isTrue(right->getOperand(0)));
  EXPECT_TRUE(isTrue(right->getOperand(1)));
  // The shared item was replaced by two separate constants, so a later change to one side cannot
  // reach the other.
  EXPECT_NE(left->getOperand(0).get(), right->getOperand(1).get());

  // A root that is the reference itself is replaced as a whole.
  OdDgExpressionVariablePtr single = OdDgExpressionVariable::createObject();
  single->setRootItem(name("a").get());
  single->replaceVariableByValue(lookup, a, OdDgVariableValueVariant(OdDgVariableType::kAngle, 1.5));
  // The root object itself was exchanged, so it must be read again from the variable.
  ASSERT_EQ(single->getRootItem()->isA(), OdDgConstantValue::desc());
  EXPECT_EQ(static_cast<OdDgConstantValue*>(single->getRootItem().get())->getValue().getType(), 7u);
}

TEST_F(ExpressionItems, ItemTypeBasedReferencesBecomeTheirCurrentValues)
{
  TableLookup lookup;
  lookup.add("local");
  // Width is flagged as item type based and carries a value; local is not, so itemTypeBasedValue
  // answers false for it and its reference must survive.
  const OdDgElementId width = lookup.add("Width", true, OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.0));
  OdDgExpressionItemPtr byId = createExpressionItem(255);
  static_cast<OdDgVariableIdValue*>(byId.get())->setVariableId(width);
  OdDgExpressionItemPtr sum = op(3, {name("Width"), op(5, {name("local"), byId})});
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setRootItem(sum.get());
  expr->replaceItemTypeBasedVariablesByValues(lookup);
  ASSERT_EQ(sum->getOperand(0)->isA(), OdDgConstantValue::desc());
  EXPECT_EQ(static_cast<OdDgConstantValue*>(sum->getOperand(0).get())->getValue().getDoubleValue(), 2.0);
  // Width is referenced by name directly under the sum and by id one level down in the product, so
  // this also checks that the walk descends.
  OdDgExpressionItemPtr product = sum->getOperand(1);
  EXPECT_EQ(product->getOperand(0)->isA(), OdDgVariableValue::desc());
  EXPECT_EQ(product->getOperand(1)->isA(), OdDgConstantValue::desc());
}

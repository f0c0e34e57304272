// Values of expression items other than functions: constants, named
// constants, references to variables, and the operators with the unit
// types of their operands.

#include <cmath>
#include <limits>
#include <vector>

#include "ExpressionEvaluateSupport.h"

using namespace exprtest;

namespace
{
// Gives each test its module. The tests build item trees by hand and mostly pass them as tables to
// expectCases, which checks success, then the type, then the number.
class ExpressionEvaluate : public ::testing::Test
{
protected:
  // Made anew for each test and destroyed only after the test body has released its items.
  OdDgModuleScope module;
};

// Passes the code and the operands on unchecked, so a table can ask for operator 27 or leave an
// operand null. The cast needs kCompare to create an OdDgCompareOperator.
OdDgExpressionItemPtr compare(OdUInt32 code, OdDgExpressionItemPtr l, OdDgExpressionItemPtr r)
{
  OdDgExpressionItemPtr item = op(OdDgExpressionItem::kCompare, {l, r});
  static_cast<OdDgCompareOperator*>(item.get())->setOperator(code);
  return item;
}

OdDgExpressionItemPtr equalOrNot(OdUInt32 code, OdDgExpressionItemPtr l, OdDgExpressionItemPtr r)
{
  OdDgExpressionItemPtr item = op(OdDgExpressionItem::kEqualOrNot, {l, r});
  static_cast<OdDgEqualOrNotOperator*>(item.get())->setOperator(code);
  return item;
}

// A well-formed constant of a kind that evaluation refuses, so the failure is not due to a broken
// item.
OdDgExpressionItemPtr stringConstant()
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  OdDgExpressionConstValueVariant v;
  v.setStringValue(OdString("text"));
  static_cast<OdDgConstantValue*>(item.get())->setValue(v);
  return item;
}

constexpr OdUInt32 kAdd = OdDgExpressionItem::kAddition, kSub = OdDgExpressionItem::kSubtraction,
                   kMul = OdDgExpressionItem::kMultiplication, kDiv = OdDgExpressionItem::kDivision,
                   kPow = OdDgExpressionItem::kPower, kRem = OdDgExpressionItem::kRemainder;
} // namespace

// The -7 is one negative constant, not a sign over 7, so no operator takes part in these rows.
TEST_F(ExpressionEvaluate, ConstantsGiveTheirValueTypes)
{
  expectCases({
    {"2.5", S(2.5), scalar(2.5)},
    {"[2.5]", D(2.5), distance(2.5)},
    {"<2.5>", A(2.5), angle(2.5)},
    {"[[2.5]]", AR(2.5), area(2.5)},
    {"-7", I(-7), whole(-7)},
    {"a string", stringConstant(), kFails},
    {"a real constant that is not finite", S(std::numeric_limits<double>::infinity()), kFails},
  });
}

// Plain numbers pin the codes: 3 and 4 are booleans amid the scalars, and 10 is the first code
// past the end.
TEST_F(ExpressionEvaluate, NamedConstantsGiveTheirValues)
{
  expectCases({
    {"Pi", special(0), scalar(3.141592653589793)},
    {"E", special(1), scalar(2.718281828459045)},
    {"Sqrt2", special(2), scalar(1.4142135623730951)},
    {"true", special(3), boolean(true)},
    {"false", special(4), boolean(false)},
    {"Sqrt1_2", special(5), scalar(0.7071067811865475)},
    {"Ln2", special(6), scalar(0.6931471805599453)},
    {"Ln10", special(7), scalar(2.302585092994046)},
    {"Log2E", special(8), scalar(1.4426950408889634)},
    {"Log10E", special(9), scalar(0.43429448190325176)},
    {"code 10", special(10), kFails},
  });
  // Sqrt1_2 is exactly the double one step below 0.7071067811865476.
  OdDgVariableValueVariant v;
  ASSERT_TRUE(special(5)->evaluate(OdDgVariableValuesMap(), v));
  // EXPECT_DOUBLE_EQ in the table accepts neighbours up to 4 units in the last place; only an
  // exact comparison tells this double from the next.
  EXPECT_EQ(v.getRealValue(), std::nextafter(0.7071067811865476, 0.0));
}

// Two integers give an integer cut toward zero, so -7 / 2 is -3, and a remainder takes the sign of
// the left operand. An integer with a real scalar gives a scalar. A plain number scales a unit and
// keeps it, while [2] * [3] stays a distance, not an area. Sums of different units fail, as does a
// boolean or missing operand on either side.
TEST_F(ExpressionEvaluate, ArithmeticFollowsTheTypeTable)
{
  expectCases({
    {"7 / 2", op(kDiv, {I(7), I(2)}), whole(3)},
    {"-7 / 2", op(kDiv, {I(-7), I(2)}), whole(-3)},
    {"7 / 2.0", op(kDiv, {I(7), S(2)}), scalar(3.5)},
    {"1 / 0.001", op(kDiv, {I(1), S(0.001)}), scalar(1000)},
    {"5 % 3", op(kRem, {I(5), I(3)}), whole(2)},
    {"-5 % 3", op(kRem, {I(-5), I(3)}), whole(-2)},
    {"-7.5 % 2", op(kRem, {S(-7.5), I(2)}), scalar(-1.5)},
    {"2 ^ 0.5", op(kPow, {I(2), S(0.5)}), scalar(1.4142135623730951)},
    {"2 ^ 10", op(kPow, {I(2), I(10)}), whole(1024)},
    {"7 - 9", op(kSub, {I(7), I(9)}), whole(-2)},
    {"[2] * [3]", op(kMul, {D(2), D(3)}), distance(6)},
    {"[2] * 3.0", op(kMul, {D(2), S(3)}), distance(6)},
    {"3 * [2]", op(kMul, {I(3), D(2)}), distance(6)},
    {"[2] + <3>", op(kAdd, {D(2), A(3)}), kFails},
    {"<3> - [2]", op(kSub, {A(3), D(2)}), kFails},
    {"<3> + <1>", op(kAdd, {A(3), A(1)}), angle(4)},
    {"<3> * 2", op(kMul, {A(3), I(2)}), angle(6)},
    {"0.5 * <3>", op(kMul, {S(0.5), A(3)}), angle(1.5)},
    {"<3> * [[2]]", op(kMul, {A(3), AR(2)}), kFails},
    {"[[2]] + [2]", op(kAdd, {AR(2), D(2)}), kFails},
    {"3 * [[2]]", op(kMul, {I(3), AR(2)}), area(6)},
    {"[[2]] / 4.0", op(kDiv, {AR(2), S(4)}), area(0.5)},
    {"[[2]] + [[3]]", op(kAdd, {AR(2), AR(3)}), area(5)},
    {"1.5 + 2", op(kAdd, {S(1.5), I(2)}), scalar(3.5)},
    {"2 + 1.5", op(kAdd, {I(2), S(1.5)}), scalar(3.5)},
    {"true + 1", op(kAdd, {T(), I(1)}), kFails},
    {"1 * false", op(kMul, {I(1), F()}), kFails},
    {"missing right operand", op(kAdd, {I(1), nullptr}), kFails},
    {"missing left operand", op(kAdd, {nullptr, I(1)}), kFails},
  });
}

// A divisor within the tolerance counts as zero: 1e-11 and -1e-10 fail, while 1 / 0.001 in the
// table above gives 1000. Results are checked too: 65536 * 65536 is 4294967296, too large for 32
// bits, 1e308 * 10.0 overflows to infinity, and the root of -8.0 is not a number.
TEST_F(ExpressionEvaluate, DivisionByZeroAndResultsWithoutAValueFail)
{
  // In "-2 ^ 31" the minus belongs to the constant: the result -2147483648 is the smallest 32-bit
  // integer and fits, while 2 ^ 31 is one more than the largest.
  expectCases({
    {"1 / 0", op(kDiv, {I(1), I(0)}), kFails},
    {"[1.0] / 0.00000000001", op(kDiv, {D(1), S(1e-11)}), kFails},
    {"1 / -0.0000000001", op(kDiv, {I(1), S(-1e-10)}), kFails},
    {"[1] / 0", op(kDiv, {D(1), I(0)}), kFails},
    // Only division tests for zero; the integer remainder by 0 has no value.
    {"5 % 0", op(kRem, {I(5), I(0)}), kFails},
    {"5 * 0", op(kMul, {I(5), I(0)}), whole(0)},
    // Integer results outside 32 bits have no integer to give.
    {"65536 * 65536", op(kMul, {I(65536), I(65536)}), kFails},
    {"2 ^ 31", op(kPow, {I(2), I(31)}), kFails},
    {"-2 ^ 31", op(kPow, {I(-2), I(31)}), whole(std::numeric_limits<OdInt32>::min())},
    {"2147483647 + 1", op(kAdd, {I(2147483647), I(1)}), kFails},
    // Neither do reals that are not finite.
    {"1e308 * 10.0", op(kMul, {S(1e308), S(10)}), kFails},
    {"-8.0 ^ 0.5", op(kPow, {S(-8), S(0.5)}), kFails},
  });
  // A code set outside the arithmetic ones names no operation.
  OdDgExpressionItemPtr stuck = op(kAdd, {I(1), I(2)});
  // Both operands are valid, so only the code can make this fail.
  static_cast<OdDgArithmeticOperator*>(stuck.get())->setType(20);
  expectEvaluates(stuck, kFails, "arithmetic item of code 20");
}

// The >= and <= rows show the tolerance: by plain comparison 1 >= 1.00000000001 would be false.
// 1.001 lies outside it. Units are ignored, so [2] > <1> compares 2 with 1. Booleans have no
// order, and equality takes them only in pairs, so true == 1 fails.
TEST_F(ExpressionEvaluate, ComparisonsUseTheTolerance)
{
  const OdUInt32 gt = OdDgCompareOperator::kGreater, lt = OdDgCompareOperator::kLess,
                 ge = OdDgCompareOperator::kGreaterOrEqual, le = OdDgCompareOperator::kLessOrEqual;
  const OdUInt32 eq = OdDgEqualOrNotOperator::kEqual, ne = OdDgEqualOrNotOperator::kNotEqual;
  // The two item classes treat unknown codes differently: order fails on 27, while equality takes
  // 30 as "not equal", so 1 and 2 give true.
  expectCases({
    {"1 > 1.00000000001", compare(gt, S(1), S(1.00000000001)), boolean(false)},
    {"1 >= 1.00000000001", compare(ge, S(1), S(1.00000000001)), boolean(true)},
    {"1.00000000001 < 1", compare(lt, S(1.00000000001), S(1)), boolean(false)},
    {"1.00000000001 <= 1", compare(le, S(1.00000000001), S(1)), boolean(true)},
    {"2 > 1.5", compare(gt, I(2), S(1.5)), boolean(true)},
    {"1.5 < 2", compare(lt, S(1.5), I(2)), boolean(true)},
    {"1.001 <= 1", compare(le, S(1.001), I(1)), boolean(false)},
    {"[2] > <1>: units are not matched", compare(gt, D(2), A(1)), boolean(true)},
    {"true > 1", compare(gt, T(), I(1)), kFails},
    {"operator 27", compare(27, I(2), I(1)), kFails},
    {"missing operand", compare(gt, I(2), nullptr), kFails},
    {"1 == 1.00000000001", equalOrNot(eq, S(1), S(1.00000000001)), boolean(true)},
    {"1 != 1.00000000001", equalOrNot(ne, S(1), S(1.00000000001)), boolean(false)},
    {"2 == [2]", equalOrNot(eq, I(2), D(2)), boolean(true)},
    {"1 == 2", equalOrNot(eq, I(1), I(2)), boolean(false)},
    {"true == 1", equalOrNot(eq, T(), I(1)), kFails},
    {"1 == true", equalOrNot(eq, I(1), T()), kFails},
    {"true != false", equalOrNot(ne, T(), F()), boolean(true)},
    {"true == true", equalOrNot(eq, T(), T()), boolean(true)},
    {"false == true", equalOrNot(eq, F(), T()), boolean(false)},
    {"operator 30 of 1 and 2 asks for a difference", equalOrNot(30, I(1), I(2)), boolean(true)},
  });
}

// There is no short circuit: true || missing fails because the unknown name has no value, although
// the left side already decides the result. Numbers are not turned into booleans, so true && 1 and
// !1 fail.
TEST_F(ExpressionEvaluate, LogicalOperatorsNeedBooleansAndEvaluateBothSides)
{
  const OdUInt32 gt = OdDgCompareOperator::kGreater;
  expectCases({
    {"true && false", op(OdDgExpressionItem::kLogicalAnd, {T(), F()}), boolean(false)},
    {"true && true", op(OdDgExpressionItem::kLogicalAnd, {T(), T()}), boolean(true)},
    {"false || true", op(OdDgExpressionItem::kLogicalOr, {F(), T()}), boolean(true)},
    {"false || false", op(OdDgExpressionItem::kLogicalOr, {F(), F()}), boolean(false)},
    {"true && missing > 1",
     op(OdDgExpressionItem::kLogicalAnd, {T(), compare(gt, name("missing"), I(1))}), kFails},
    {"true || missing", op(OdDgExpressionItem::kLogicalOr, {T(), name("missing")}), kFails},
    {"true && 1", op(OdDgExpressionItem::kLogicalAnd, {T(), I(1)}), kFails},
    {"missing right operand", op(OdDgExpressionItem::kLogicalAnd, {T(), nullptr}), kFails},
    {"!true", op(OdDgExpressionItem::kLogicalNot, {T()}), boolean(false)},
    {"!false", op(OdDgExpressionItem::kLogicalNot, {F()}), boolean(true)},
    {"!1", op(OdDgExpressionItem::kLogicalNot, {I(1)}), kFails},
    {"! without operand", op(OdDgExpressionItem::kLogicalNot, {}), kFails},
  });
  OdDgExpressionItemPtr stuck = op(OdDgExpressionItem::kLogicalAnd, {T(), T()});
  static_cast<OdDgLogicalOperator*>(stuck.get())->setType(20);
  expectEvaluates(stuck, kFails, "logical item of code 20");
}

// A condition takes the test, the true item and the false item. Both items are evaluated whichever
// is chosen, so a failing one spoils the result even when unused. Their types may differ; the
// chosen one sets the type. A sign keeps the unit, refuses booleans and fails for -2147483648,
// whose opposite does not fit in 32 bits.
TEST_F(ExpressionEvaluate, ConditionsGroupsAndSigns)
{
  const OdUInt32 cond = OdDgExpressionItem::kCondition, neg = OdDgExpressionItem::kNegative;
  expectCases({
    {"true ? 1 : 2", op(cond, {T(), I(1), I(2)}), whole(1)},
    {"false ? 1 : [2]", op(cond, {F(), I(1), D(2)}), distance(2)},
    {"true ? 1 : missing", op(cond, {T(), I(1), name("missing")}), kFails},
    {"false ? missing : 2", op(cond, {F(), name("missing"), I(2)}), kFails},
    {"1 ? 1 : 2", op(cond, {I(1), I(1), I(2)}), kFails},
    {"condition without false item", op(cond, {T(), I(1), nullptr}), kFails},
    {"(5)", op(OdDgExpressionItem::kGroup, {I(5)}), whole(5)},
    {"((<2>))", op(OdDgExpressionItem::kGroup, {op(OdDgExpressionItem::kGroup, {A(2)})}), angle(2)},
    {"() without operand", op(OdDgExpressionItem::kGroup, {}), kFails},
    {"-true", op(neg, {T()}), kFails},
    {"-3", op(neg, {I(3)}), whole(-3)},
    {"-<90>", op(neg, {A(90)}), angle(-90)},
    {"-[[2]]", op(neg, {AR(2)}), area(-2)},
    {"-(-2147483648)", op(neg, {I(std::numeric_limits<OdInt32>::min())}), kFails},
    {"- without operand", op(neg, {}), kFails},
  });
}

// A variable is found by its id in the map passed to evaluate, and its type takes part in the
// operators: [2.5] * 4 is [10]. A lookup that finds nothing fails the whole expression around it.
TEST_F(ExpressionEvaluate, VariablesComeFromTheMap)
{
  // The map orders ids by handle.
  OdDgElementStub stubs[3];
  // The handles must differ, or the ids would fall together as one key, and must be set before the
  // ids go into the map.
  for (OdUInt64 i = 0; i < 3; ++i)
    stubs[i].handle = 0x10 + i;
  const OdDgElementId width(&stubs[0]), height(&stubs[1]), absent(&stubs[2]);
  OdDgVariableValuesMap values;
  values[width] = OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.5);
  values[height] = OdDgVariableValueVariant(OdInt32(4));
  expectCases(
    {
      {"width by id", byId(width), distance(2.5)},
      {"height by id", byId(height), whole(4)},
      {"width * height", op(kMul, {byId(width), byId(height)}), distance(10)},
      {"id not in the map", byId(absent), kFails},
      {"null id", byId(OdDgElementId()), kFails},
      // The map's variables bear no such name: a name finds only variables
      // of the map.
      {"unknown name", name("Width"), kFails},
      {"1 + unknown name", op(kAdd, {I(1), name("depth")}), kFails},
      {"empty name", name(""), kFails},
    },
    values);
  expectEvaluates(name("Width"), kFails, "a name and no map");
}

// A default variant has no type. Equality reads it as 0, but order, arithmetic and the sign refuse
// it: untyped > -1 would be true if it counted as 0 there, yet it fails.
TEST_F(ExpressionEvaluate, ValuesOfNoTypeCountAsZeroOnlyWhereNumbersMayBeUntyped)
{
  OdDgElementStub stub;
  const OdDgElementId untyped(&stub);
  OdDgVariableValuesMap values;
  values[untyped] = OdDgVariableValueVariant();
  const OdUInt32 gt = OdDgCompareOperator::kGreater;
  expectCases(
    {
      {"untyped == 0", equalOrNot(OdDgEqualOrNotOperator::kEqual, byId(untyped), I(0)), boolean(true)},
      {"untyped > -1", compare(gt, byId(untyped), I(-1)), kFails},
      {"untyped + 1", op(kAdd, {byId(untyped), I(1)}), kFails},
      {"-untyped", op(OdDgExpressionItem::kNegative, {byId(untyped)}), kFails},
    },
    values);
}

// Without a root the variable has nothing to evaluate and fails; with one it gives the root's
// value and type, here [2] * 1.5 = [3].
TEST_F(ExpressionEvaluate, TheExpressionVariableEvaluatesItsRoot)
{
  OdDgExpressionVariablePtr variable = OdDgExpressionVariable::createObject();
  OdDgVariableValueVariant result;
  EXPECT_FALSE(variable->evaluate(OdDgVariableValuesMap(), result));
  // The smart pointer that op returns is gone after this statement, so the variable itself must
  // keep the tree alive for the next call.
  variable->setRootItem(op(kMul, {D(2), S(1.5)}).get());
  ASSERT_TRUE(variable->evaluate(OdDgVariableValuesMap(), result));
  EXPECT_EQ(result.getType(), OdDgVariableType::kDistance);
  EXPECT_DOUBLE_EQ(result.getRealValue(), 3.0);
}

// Starts from a scalar because an integer would leave 32 bits at the 31st doubling and fail.
TEST_F(ExpressionEvaluate, SharedOperandsAreComputedOnce)
{
  // Each level uses the level below twice: 80 levels have 2^80 paths, which
  // only an evaluation that computes each item once can finish.
  OdDgExpressionItemPtr level = S(1);
  // Both operands point at the same item below, so 81 items hold the whole tree. The sum 2^80 is
  // exact as a double.
  for (int i = 0; i < 80; ++i)
    level = op(kAdd, {level, level});
  expectEvaluates(level, scalar(std::ldexp(1.0, 80)), "1 doubled 80 times");
}

// 998 signs over the constant still evaluate and 2000 fail; where the limit lies in between is not
// pinned here. The even count of signs brings 7 back to 7.
TEST_F(ExpressionEvaluate, NestingIsCappedLikeTheStoredForm)
{
  auto nested = [](int depth) {
    OdDgExpressionItemPtr item = I(7);
    for (int i = 0; i < depth; ++i)
      item = op(OdDgExpressionItem::kNegative, {item});
    return item;
  };
  expectEvaluates(nested(998), whole(7), "998 signs");
  expectEvaluates(nested(2000), kFails, "2000 signs");
}

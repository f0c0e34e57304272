// The text form of expression items: constants by their bracket style,
// infix operators with their blanks, groups as the only parentheses,
// functions by operand count, and the empty text of broken items.

#include <gtest/gtest.h>

#include "ExpressionTestSupport.h"
#include "OdError.h"

using namespace exprtest;

namespace
{
class ExpressionText : public ::testing::Test
{
protected:
  // Lives for one test and outlasts the items local to its body.
  OdDgModuleScope module;
};

typedef OdDgExpressionConstValueVariant C;

OdDgExpressionItemPtr stringConstant(const char* text)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  OdDgExpressionConstValueVariant v;
  v.setStringValue(OdString(text));
  static_cast<OdDgConstantValue*>(item.get())->setValue(v);
  return item;
}

// The item code picks the class and oper the sign written between the operands. Codes other than
// kCompare are cast to OdDgEqualOrNotOperator, so pass 16 or 17 here.
OdDgExpressionItemPtr withOperator(OdUInt32 code, OdUInt32 oper, std::initializer_list<OdDgExpressionItemPtr> operands)
{
  OdDgExpressionItemPtr item = op(code, operands);
  if (code == OdDgExpressionItem::kCompare)
    static_cast<OdDgCompareOperator*>(item.get())->setOperator(oper);
  else
    static_cast<OdDgEqualOrNotOperator*>(item.get())->setOperator(oper);
  return item;
}

struct Case
{
  const char* what;
  OdDgExpressionItemPtr item;
  const char* text;
};

void expectTexts(const std::vector<Case>& cases)
{
  // Comparing as std::string makes a failure print both texts, with the row's label behind them.
  for (const Case& c : cases)
    EXPECT_EQ(narrow(c.item->toString()), c.text) << c.what;
}
} // namespace

TEST_F(ExpressionText, ConstantsShowTheirKindByBrackets)
{
  // Built as a valid scalar, then given type 12, which has no text form. The result is an empty
  // string, not a bare number.
  OdDgExpressionItemPtr unknown = real(5, 1.0);
  OdDgExpressionConstValueVariant odd;
  odd.setDoubleValue(12, 1.0);
  static_cast<OdDgConstantValue*>(unknown.get())->setValue(odd);
  expectTexts({
    {"scalar", real(C::kScalar, 1.0), "1.000000"},
    {"distance", real(C::kDistance, -0.5), "[-0.500000]"},
    {"angle", real(C::kAngle, 90.0), "<90.000000>"},
    {"area", real(C::kArea, 2.25), "[[2.250000]]"},
    {"integer", integer(-7), "-7"},
    {"string", stringConstant("abc"), "abc"},
    {"other type", unknown, ""},
  });
}

TEST_F(ExpressionText, OperatorsWriteTheirOperandsAroundTheirSign)
{
  // The same two items serve as operands in nearly every row, which works because an item may have
  // several parents.
  OdDgExpressionItemPtr a = name("a"), b = name("b");
  expectTexts({
    {"+", op(3, {a, b}), "a + b"},
    {"-", op(4, {a, b}), "a - b"},
    {"*", op(5, {a, b}), "a * b"},
    {"/", op(6, {a, b}), "a / b"},
    {"^", op(7, {a, b}), "a ^ b"},
    {"%", op(18, {a, b}), "a % b"},
    {">", withOperator(17, 21, {a, b}), "a > b"},
    {"<", withOperator(17, 22, {a, b}), "a < b"},
    {">=", withOperator(17, 23, {a, b}), "a >= b"},
    {"<=", withOperator(17, 24, {a, b}), "a <= b"},
    {"==", withOperator(16, 25, {a, b}), "a == b"},
    {"!=", withOperator(16, 26, {a, b}), "a != b"},
    {"&&", op(13, {a, b}), "a && b"},
    {"||", op(14, {a, b}), "a || b"},
    {"!", op(15, {a}), "!a"},
    {"group", op(8, {a}), "( a )"},
    {"negative", op(9, {special(0)}), "- Pi"},
    {"condition", op(12, {a, b, integer(0)}), "a ? b : 0"},
  });
}

TEST_F(ExpressionText, OnlyGroupsAddParentheses)
{
  OdDgExpressionItemPtr sum = op(3, {name("a"), real(C::kDistance, 2.5)});
  OdDgExpressionItemPtr x = name("x");
  OdDgExpressionItemPtr greater = withOperator(17, 21, {x, real(C::kScalar, 0.0)});
  // The text alone does not preserve the tree. With a = 5, b = 3 and c = 1, the tree a - (b - c)
  // gives 3, but its ungrouped text "a - b - c", read from left to right, gives 1. The group item
  // is what keeps the difference visible.
  OdDgExpressionItemPtr inner = op(4, {name("b"), name("c")});
  expectTexts({
    {"sum", sum, "a + [2.500000]"},
    {"grouped product", op(5, {op(8, {sum}), integer(3)}), "( a + [2.500000] ) * 3"},
    // The tree decides the order; without a group nothing shows it.
    {"ungrouped product", op(5, {sum, integer(3)}), "a + [2.500000] * 3"},
    {"right nested", op(4, {name("a"), inner}), "a - b - c"},
    {"right grouped", op(4, {name("a"), op(8, {inner})}), "a - ( b - c )"},
    {"condition", op(12, {greater, real(C::kAngle, 90.0), real(C::kAngle, 0.0)}),
     "x > 0.000000 ? <90.000000> : <0.000000>"},
    {"not of a group", op(15, {op(8, {op(13, {name("p"), name("q")})})}), "!( p && q )"},
    {"stored example", op(6, {name("_LOCAL_Variable_2"), integer(2)}), "_LOCAL_Variable_2 / 2"},
  });
}

TEST_F(ExpressionText, SpecialConstantsByName)
{
  // Indexed by the constant's code, so the order matters. Codes 10 and 11 lie past the last name
  // and give empty text.
  const char* names[] = {"Pi", "E", "Sqrt2", "true", "false", "Sqrt1_2", "Ln2", "Ln10", "Log2E", "Log10E", "", ""};
  for (OdUInt32 code = 0; code < 12; ++code)
    EXPECT_EQ(narrow(special(code)->toString()), names[code]) << code;
}

TEST_F(ExpressionText, FunctionsFitTheirNameToTheirOperandCount)
{
  OdDgExpressionItemPtr a = name("a"), b = name("b"), c = name("c");
  // Indexed by function code. A null entry marks a function with no form for one operand: 1 is
  // limit, 3 is max and 4 is min. The spellings are the expected output to the letter, so they
  // must match what toString writes.
  const char* oneOperand[] = {"sqrt(", nullptr, "sin(", nullptr, nullptr, "int(", "num(", "dist(", "ang(",
                              "abs(", "acos(", "asin(", "atan(", "cos(", "tan(", "floor(", "ceil(", "log(",
                              "log10(", "trunc(", "round(", "odd(", "sign(", "degress(", "area("};
  for (OdUInt32 code = 0; code < 25; ++code)
  {
    // The null test has to come first, since a std::string cannot be made from a null pointer. For
    // code 2 this gives "sin(" + "a)" = "sin(a)".
    const std::string expected = oneOperand[code] ? std::string(oneOperand[code]) + "a)" : std::string();
    EXPECT_EQ(narrow(function(code, {a})->toString()), expected) << code;
  }
  // Operand counts differ by function: limit needs exactly three, round takes one or two, and max
  // is written with none, two or more, though the loop above expects nothing for one. A count that
  // does not fit empties the whole text.
  expectTexts({
    {"round with digits", function(20, {name("w"), integer(2)}), "round(w,2)"},
    {"limit", function(1, {a, b, c}), "limit(a,b,c)"},
    {"max of two", function(3, {a, b}), "max(a,b)"},
    {"min of three", function(4, {a, b, c}), "min(a,b,c)"},
    {"max of none", function(3, {}), "max()"},
    {"int of a quotient", function(5, {op(6, {name("_LOCAL_Variable_1"), name("_LOCAL_Variable_6")})}),
     "int(_LOCAL_Variable_1 / _LOCAL_Variable_6)"},
    {"limit of two", function(1, {a, b}), ""},
    {"sqrt of two", function(0, {a, b}), ""},
    {"round of three", function(20, {a, b, c}), ""},
    {"unknown code", function(25, {a}), ""},
  });
}

TEST_F(ExpressionText, MissingOperandsOrCodesEmptyTheText)
{
  OdDgExpressionItemPtr a = name("a"), b = name("b");
  // Setting 19 takes the item out of its family but keeps its class and both operands, so the
  // empty text comes from the code alone.
  OdDgExpressionItemPtr badArithmetic = op(3, {a, b});
  static_cast<OdDgArithmeticOperator*>(badArithmetic.get())->setType(19);
  OdDgExpressionItemPtr badLogical = op(13, {a, b});
  static_cast<OdDgLogicalOperator*>(badLogical.get())->setType(16);
  // Filled as an "and" and then turned into a "not". The change of code does not clear the right
  // operand, and its presence is enough to empty the text.
  OdDgExpressionItemPtr notWithRight = op(13, {a, b});
  static_cast<OdDgLogicalOperator*>(notWithRight.get())->setType(15);
  // op() skips nulls and so cannot build this case: position 0 is cleared by hand and b is added
  // after it.
  OdDgExpressionItemPtr gappedFunction = function(3, {a});
  gappedFunction->setOperand(0, nullptr);
  static_cast<OdDgFunctionOperator*>(gappedFunction.get())->addOperand(b.get());
  // A fresh item of this kind has had no id set, so there is no variable whose name it could show.
  OdDgExpressionItemPtr byNullId = createExpressionItem(255);
  expectTexts({
    {"sum without right", op(3, {a}), ""},
    {"sum without left", op(3, {nullptr, b}), ""},
    {"unknown arithmetic code", badArithmetic, ""},
    {"compare outside its codes", withOperator(17, 25, {a, b}), ""},
    {"equal outside its codes", withOperator(16, 21, {a, b}), ""},
    {"and without right", op(13, {a}), ""},
    {"unknown logical code", badLogical, ""},
    {"not with a right operand", notWithRight, ""},
    {"not without operand", op(15, {}), ""},
    {"group without operand", op(8, {}), ""},
    {"negative without operand", op(9, {}), ""},
    {"condition without false item", op(12, {a, b}), ""},
    {"function with a gap", gappedFunction, ""},
    {"proxy", op(40, {a, b}), ""},
    {"reference by a null id", byNullId, ""},
    // An operand's empty text still stands in its place.
    {"operand with empty text", op(3, {a, op(8, {})}), "a + "},
  });
  // A variable writes the text of its root, or nothing without one. The name below passes through
  // with its __x002D__ unchanged.
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  EXPECT_TRUE(expr->toString().isEmpty());
  expr->setRootItem(op(4, {name("_LOCAL_Variable_1"), name("_LOCAL_Variable__x002D__6")}).get());
  EXPECT_EQ(narrow(expr->toString()), "_LOCAL_Variable_1 - _LOCAL_Variable__x002D__6");
}

TEST_F(ExpressionText, TextHasABudgetOfDepthAndItems)
{
  // Nests the given number of negations over one name, so each adds a level of depth and a "- " to
  // the text.
  auto chain = [](int negations) {
    OdDgExpressionItemPtr item = name("a");
    for (int i = 0; i < negations; ++i)
      item = op(9, {item});
    return item;
  };
  std::string expected;
  for (int i = 0; i < 1000; ++i)
    expected += "- ";
  EXPECT_EQ(narrow(chain(1000)->toString()), expected + "a");
  // True just for an OdError with eInvalidInput. A call that returns normally or fails with
  // another code gives false, and other exception types pass through and fail the test.
  auto fails = [](const OdDgExpressionItemPtr& item) {
    try
    {
      item->toString();
    }
    catch (const OdError& e)
    {
      return e.code() == eInvalidInput;
    }
    return false;
  };
  // One negation more than the chain accepted above, which pins the depth limit exactly.
  EXPECT_TRUE(fails(chain(1001)));
  // Forty shared levels would write 2^40 names.
  OdDgExpressionItemPtr item = name("x");
  // Each round uses the item twice, so the walk doubles while just one new object is made. At 40
  // levels the depth is far below the 1000 allowed above, so it is the limit on visited items that
  // must stop it.
  for (int i = 0; i < 40; ++i)
    item = op(3, {item, item});
  EXPECT_TRUE(fails(item));
  // A failed call leaves no count behind for the next one.
  EXPECT_EQ(narrow(op(3, {name("a"), name("b")})->toString()), "a + b");
}

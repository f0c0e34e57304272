// Values of function items: each function's rule by its operand types, the
// rules chosen by the number of operands, and calls that have no value.

#include <limits>
#include <vector>

#include "ExpressionEvaluateSupport.h"

using namespace exprtest;

namespace
{
// Gives each test its module. A table row is a call built by function from a code and its
// operands. The type of the result matters as much as its number, since some functions keep their
// operand's unit and others set their own.
class ExpressionFunctions : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Function codes, as the text form names them.
enum : OdUInt32
{
  // The codes run from 0 to 24 without a gap, so 25 is the first that names no function.
  fSqrt = 0,
  fLimit = 1,
  fSin = 2,
  fMax = 3,
  fMin = 4,
  fInt = 5,
  fNum = 6,
  fDist = 7,
  fAng = 8,
  fAbs = 9,
  fAcos = 10,
  fAsin = 11,
  fAtan = 12,
  fCos = 13,
  fTan = 14,
  fFloor = 15,
  fCeil = 16,
  fLog = 17,
  fLog10 = 18,
  fTrunc = 19,
  fRound = 20,
  fOdd = 21,
  fSign = 22,
  fDegrees = 23,
  fArea = 24
};

constexpr double kPi = 3.141592653589793;
} // namespace

// sqrt keeps the operand's unit, so sqrt([[4]]) is [[2]], and an integer gives a scalar. The
// inverse functions return angles in radians, while fDegrees gives an angle holding 180 for Pi.
// Arguments just past 1 are pulled back to it: 1.00000000005 counts as 1, but 1.0000001 fails. A
// logarithm needs an operand above the tolerance, so log(1e-11) fails although its logarithm
// exists.
TEST_F(ExpressionFunctions, RootsPowersAndTrigonometry)
{
  expectCases({
    {"sqrt(9)", function(fSqrt, {I(9)}), scalar(3)},
    {"sqrt([4])", function(fSqrt, {D(4)}), distance(2)},
    {"sqrt([[4]])", function(fSqrt, {AR(4)}), area(2)},
    {"sqrt(-1)", function(fSqrt, {I(-1)}), kFails},
    {"sqrt(-1.0)", function(fSqrt, {S(-1)}), kFails},
    // Within the tolerance below zero counts as zero.
    {"sqrt(-0.00000000001)", function(fSqrt, {S(-1e-11)}), scalar(0)},
    {"sin(0)", function(fSin, {I(0)}), scalar(0)},
    {"sin(<Pi / 2>)", function(fSin, {A(kPi / 2)}), scalar(1)},
    {"cos(0)", function(fCos, {I(0)}), scalar(1)},
    {"tan(0.0)", function(fTan, {S(0)}), scalar(0)},
    {"acos(1)", function(fAcos, {I(1)}), angle(0)},
    {"acos(2)", function(fAcos, {I(2)}), kFails},
    {"acos(1.0000001)", function(fAcos, {S(1.0000001)}), kFails},
    {"acos(1.00000000005)", function(fAcos, {S(1.00000000005)}), angle(0)},
    {"asin(1)", function(fAsin, {I(1)}), angle(kPi / 2)},
    {"asin(-1.00000000005)", function(fAsin, {S(-1.00000000005)}), angle(-kPi / 2)},
    {"asin(-2.0)", function(fAsin, {S(-2)}), kFails},
    {"atan(1)", function(fAtan, {I(1)}), angle(kPi / 4)},
    {"degress(3.141592653589793)", function(fDegrees, {S(kPi)}), angle(180)},
    {"degress(<Pi>)", function(fDegrees, {A(kPi)}), angle(180)},
    {"log(0)", function(fLog, {I(0)}), kFails},
    {"log(-1)", function(fLog, {I(-1)}), kFails},
    {"log(1e-11)", function(fLog, {S(1e-11)}), kFails},
    {"log(E)", function(fLog, {special(1)}), scalar(1)},
    {"log10(100)", function(fLog10, {I(100)}), scalar(2)},
    {"log10(0.001)", function(fLog10, {S(0.001)}), scalar(-3)},
  });
}

TEST_F(ExpressionFunctions, RoundingAndConversions)
{
  // int checks the range after cutting, so -2147483648.5 fits as -2147483648. The digit count must
  // be an integer and not negative. area only changes the type: area([2]) is 2, not 4.
  // abs(-2147483648) would be 2147483648, one too many for 32 bits.
  expectCases({
    {"int(2.9)", function(fInt, {S(2.9)}), whole(2)},
    {"int(-2.9)", function(fInt, {S(-2.9)}), whole(-2)},
    {"int(5)", function(fInt, {I(5)}), whole(5)},
    {"int([3.5])", function(fInt, {D(3.5)}), whole(3)},
    {"int(3e9)", function(fInt, {S(3e9)}), kFails},
    {"int(-2147483648.5)", function(fInt, {S(-2147483648.5)}), whole(std::numeric_limits<OdInt32>::min())},
    {"round(2.5)", function(fRound, {S(2.5)}), scalar(3)},
    {"round(-2.5)", function(fRound, {S(-2.5)}), scalar(-2)},
    {"round(-2.6)", function(fRound, {S(-2.6)}), scalar(-3)},
    {"round([2.4])", function(fRound, {D(2.4)}), distance(2)},
    {"round(7)", function(fRound, {I(7)}), whole(7)},
    {"round(1.125, 2)", function(fRound, {S(1.125), I(2)}), scalar(1.13)},
    {"round(<1.125>, 2)", function(fRound, {A(1.125), I(2)}), angle(1.13)},
    {"round(-1.125, 2)", function(fRound, {S(-1.125), I(2)}), scalar(-1.12)},
    {"round(2.5, 0)", function(fRound, {S(2.5), I(0)}), scalar(3)},
    {"round(2.5, -1)", function(fRound, {S(2.5), I(-1)}), kFails},
    {"round(2.5, 1.0)", function(fRound, {S(2.5), S(1)}), kFails},
    {"round(7, 3)", function(fRound, {I(7), I(3)}), whole(7)},
    {"round(true, 1)", function(fRound, {T(), I(1)}), kFails},
    // Past the range of doubles the scale leaves nothing to round.
    {"round(1.5, 400)", function(fRound, {S(1.5), I(400)}), scalar(1.5)},
    {"trunc(-2.7)", function(fTrunc, {S(-2.7)}), scalar(-2)},
    {"trunc(2.7)", function(fTrunc, {S(2.7)}), scalar(2)},
    {"trunc(-4)", function(fTrunc, {I(-4)}), whole(-4)},
    {"floor(-2.5)", function(fFloor, {S(-2.5)}), scalar(-3)},
    {"floor([2.5])", function(fFloor, {D(2.5)}), scalar(2)},
    {"floor(4)", function(fFloor, {I(4)}), whole(4)},
    {"ceil(2.1)", function(fCeil, {S(2.1)}), scalar(3)},
    {"ceil(-2)", function(fCeil, {I(-2)}), whole(-2)},
    {"num(3)", function(fNum, {I(3)}), scalar(3)},
    {"num([3])", function(fNum, {D(3)}), scalar(3)},
    {"dist(3)", function(fDist, {I(3)}), distance(3)},
    {"ang(1.5)", function(fAng, {S(1.5)}), angle(1.5)},
    {"area([2])", function(fArea, {D(2)}), area(2)},
    {"abs(-4)", function(fAbs, {I(-4)}), whole(4)},
    {"abs(<-1.5>)", function(fAbs, {A(-1.5)}), angle(1.5)},
    {"abs(-2147483648)", function(fAbs, {I(std::numeric_limits<OdInt32>::min())}), kFails},
  });
}

// sign gives an integer even for a distance, and 0 within the tolerance. -3 must count as odd
// although its remainder by 2 is -1 in C++.
TEST_F(ExpressionFunctions, SignsAndOddness)
{
  expectCases({
    {"sign(1e-11)", function(fSign, {S(1e-11)}), whole(0)},
    {"sign(-1e-11)", function(fSign, {S(-1e-11)}), whole(0)},
    {"sign(-3)", function(fSign, {I(-3)}), whole(-1)},
    {"sign(7)", function(fSign, {I(7)}), whole(1)},
    {"sign(0)", function(fSign, {I(0)}), whole(0)},
    {"sign([-0.5])", function(fSign, {D(-0.5)}), whole(-1)},
    {"odd(3)", function(fOdd, {I(3)}), boolean(true)},
    {"odd(-3)", function(fOdd, {I(-3)}), boolean(true)},
    {"odd(4)", function(fOdd, {I(4)}), boolean(false)},
    {"odd(3.0): only integers are odd", function(fOdd, {S(3)}), kFails},
    {"sign(true)", function(fSign, {T()}), kFails},
  });
}

// Inside the bounds limit returns its operand, unit included; when a bound takes over, the result
// is a scalar, even among integers. limit(5, 10, 0) gives 0 because 5 is above 0; testing the low
// bound first would give 10. max and min compare numbers without matching units and return the
// winning operand itself.
TEST_F(ExpressionFunctions, LimitsMinimaAndMaxima)
{
  expectCases({
    {"limit(5, 0, 10)", function(fLimit, {I(5), I(0), I(10)}), whole(5)},
    {"limit([5], 0, 10)", function(fLimit, {D(5), I(0), I(10)}), distance(5)},
    {"limit(15, 0, 10)", function(fLimit, {I(15), I(0), I(10)}), scalar(10)},
    {"limit(-1, 0, 10)", function(fLimit, {I(-1), I(0), I(10)}), scalar(0)},
    // The bounds are taken in their order: above high comes first.
    {"limit(5, 10, 0)", function(fLimit, {I(5), I(10), I(0)}), scalar(0)},
    {"limit(5, true, 10)", function(fLimit, {I(5), T(), I(10)}), kFails},
    {"max(1, 5, 3)", function(fMax, {I(1), I(5), I(3)}), whole(5)},
    {"min(4, 2, 2)", function(fMin, {I(4), I(2), I(2)}), whole(2)},
    // Among equal values the earliest operand is the result, type and all.
    {"min(4, [2], 2.0)", function(fMin, {I(4), D(2), S(2)}), distance(2)},
    {"max(2, [2])", function(fMax, {I(2), D(2)}), whole(2)},
    {"max([1], <7>)", function(fMax, {D(1), A(7)}), angle(7)},
    {"max(1, true)", function(fMax, {I(1), T()}), kFails},
    {"max()", function(fMax, {}), kFails},
    {"min()", function(fMin, {}), kFails},
  });
}

// The operand count helps choose the rule: max and min need at least two, round takes one or two,
// limit takes three. The two sin rows have the right count and fail through the operand itself.
TEST_F(ExpressionFunctions, CallsWithAnOperandCountTheirFunctionDoesNotTakeFail)
{
  expectCases({
    {"limit(1, 2)", function(fLimit, {I(1), I(2)}), kFails},
    {"limit(1)", function(fLimit, {I(1)}), kFails},
    {"sqrt(1, 2)", function(fSqrt, {I(1), I(2)}), kFails},
    {"sqrt()", function(fSqrt, {}), kFails},
    {"max(1)", function(fMax, {I(1)}), kFails},
    {"min(1)", function(fMin, {I(1)}), kFails},
    {"round(1.5, 1, 1)", function(fRound, {S(1.5), I(1), I(1)}), kFails},
    {"function 25", function(25, {I(1)}), kFails},
    {"function 1000", function(1000, {I(1), I(2)}), kFails},
    {"sin(true)", function(fSin, {T()}), kFails},
    {"sin of a failing operand", function(fSin, {op(OdDgExpressionItem::kDivision, {I(1), I(0)})}), kFails},
  });
  // An operand entry that holds no item fails the call.
  OdDgExpressionItemPtr holed = function(fMax, {I(1), I(2)});
  // The null entry is not skipped: skipping it would leave max(1, 2), which has a value.
  static_cast<OdDgFunctionOperator*>(holed.get())->addOperand(nullptr);
  expectEvaluates(holed, kFails, "max(1, 2, <no item>)");
}

// Functions that set their own result type read an untyped operand as 0, unlike addition, which
// refuses it. In max(untyped, 1) the 0 loses to 1, so the integer comes out.
TEST_F(ExpressionFunctions, OperandsOfNoTypeCountAsZeroAndKeepNoType)
{
  OdDgElementStub stub;
  const OdDgElementId untyped(&stub);
  OdDgVariableValuesMap values;
  // The entry exists, so the id is found and only its type is missing.
  values[untyped] = OdDgVariableValueVariant();
  expectCases(
    {
      {"sin(untyped)", function(fSin, {byId(untyped)}), scalar(0)},
      {"int(untyped)", function(fInt, {byId(untyped)}), whole(0)},
      {"dist(untyped)", function(fDist, {byId(untyped)}), distance(0)},
      {"max(untyped, 1)", function(fMax, {byId(untyped), I(1)}), whole(1)},
      // Rules that keep the operand's type have none to keep.
      {"sqrt(untyped)", function(fSqrt, {byId(untyped)}), kFails},
      {"abs(untyped)", function(fAbs, {byId(untyped)}), kFails},
      {"round(untyped)", function(fRound, {byId(untyped)}), kFails},
    },
    values);
}

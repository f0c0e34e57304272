// The values of function items. Which rule applies depends on the number of
// operands as well as on the code: the arities come from
// DgExpressionFunctions.def, and a call whose operand count its function
// does not take has no value.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "variables/DgExpressionEvaluator.h"

namespace
{
using Value = OdDgVariableValueVariant;
using Ev = OdDgExpressionEvaluator;
namespace VT = OdDgVariableType;

enum Function : OdUInt32
{
  kSqrt = 0,
  kLimit = 1,
  kSin = 2,
  kMax = 3,
  kMin = 4,
  kInt = 5,
  kNum = 6,
  kDist = 7,
  kAng = 8,
  kAbs = 9,
  kAcos = 10,
  kAsin = 11,
  kAtan = 12,
  kCos = 13,
  kTan = 14,
  kFloor = 15,
  kCeil = 16,
  kLog = 17,
  kLog10 = 18,
  kTrunc = 19,
  kRound = 20,
  kOdd = 21,
  kSign = 22,
  kDegrees = 23,
  kArea = 24
};

// Operand counts of the table: a count, or one of these for the functions
// that take several.
constexpr int kTwoOrMore = -2;
constexpr int kOneOrTwo = -12;

struct FunctionRow
{
  OdUInt32 code;
  const char* name;
  int operands;
};

constexpr FunctionRow kFunctions[] = {
#define DG_EXPRESSION_FUNCTION(Code, Name, Operands) {Code, Name, Operands},
#include "variables/DgExpressionFunctions.def"
#undef DG_EXPRESSION_FUNCTION
};
constexpr OdUInt32 kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

constexpr bool sameText(const char* a, const char* b)
{
  return *a == *b && (*a == '\0' || sameText(a + 1, b + 1));
}
constexpr bool rowIs(OdUInt32 code, const char* name)
{
  return code < kFunctionCount && kFunctions[code].code == code && sameText(kFunctions[code].name, name);
}
// The rules below are written against these codes; the table is the one
// that the text writer uses, so the two cannot drift apart.
static_assert(kFunctionCount == kArea + 1, "one rule per function of the table");
static_assert(rowIs(kSqrt, "sqrt(") && rowIs(kLimit, "limit(") && rowIs(kSin, "sin(") && rowIs(kMax, "max(") &&
                rowIs(kMin, "min(") && rowIs(kInt, "int(") && rowIs(kNum, "num(") && rowIs(kDist, "dist(") &&
                rowIs(kAng, "ang(") && rowIs(kAbs, "abs(") && rowIs(kAcos, "acos(") && rowIs(kAsin, "asin(") &&
                rowIs(kAtan, "atan(") && rowIs(kCos, "cos(") && rowIs(kTan, "tan(") && rowIs(kFloor, "floor(") &&
                rowIs(kCeil, "ceil(") && rowIs(kLog, "log(") && rowIs(kLog10, "log10(") &&
                rowIs(kTrunc, "trunc(") && rowIs(kRound, "round(") && rowIs(kOdd, "odd(") &&
                rowIs(kSign, "sign(") && rowIs(kDegrees, "degress(") && rowIs(kArea, "area("),
              "the function table and the rules name the same codes");

bool takes(int arity, OdUInt32 n)
{
  switch (arity)
  {
  case kTwoOrMore:
    return n >= 2;
  case kOneOrTwo:
    return n == 1 || n == 2;
  default:
    return arity >= 0 && n == OdUInt32(arity);
  }
}

bool operandValue(const OdDgFunctionOperator& item, OdUInt32 index, Ev& ev, Value& v)
{
  return ev.value(item.getOperand(index).get(), v) && v.getType() != VT::kBoolean;
}

bool isRealType(OdInt32 type)
{
  return type == VT::kDistance || type == VT::kAngle || type == VT::kScalar || type == VT::kArea;
}

// Rules that keep the operand's unit: a value of no type has none to keep.
bool sameType(const Value& v, double x, Value& result)
{
  return isRealType(v.getType()) && Ev::setReal(result, v.getType(), x);
}

bool inUnitRange(double x, bool integer)
{
  const double reach = integer ? 1.0 : 1.0 + Ev::kTolerance;
  return x >= -reach && x <= reach;
}

// Half up: -2.5 gives -2.
double roundHalfUp(double x)
{
  const double f = std::floor(x);
  return x - f >= 0.5 ? f + 1.0 : f;
}

bool evaluateOne(OdUInt32 code, const Value& v, Value& result)
{
  const bool integer = v.getType() == VT::kInteger;
  const OdInt32 i = v.getIntegerValue();
  const double x = Ev::numericValue(v);
  switch (code)
  {
  case kSqrt:
    if (integer)
      return i >= 0 && Ev::setReal(result, VT::kScalar, std::sqrt(x));
    if (x < -Ev::kTolerance)
      return false;
    // Within the tolerance below zero is zero, not a not-a-number.
    return sameType(v, std::sqrt(std::fmax(x, 0.0)), result);
  case kSin:
    return Ev::setReal(result, VT::kScalar, std::sin(x));
  case kCos:
    return Ev::setReal(result, VT::kScalar, std::cos(x));
  case kTan:
    return Ev::setReal(result, VT::kScalar, std::tan(x));
  case kInt:
    if (integer)
    {
      result = v;
      return true;
    }
    return Ev::setTruncatedInteger(result, x);
  case kNum:
    return Ev::setReal(result, VT::kScalar, x);
  case kDist:
    return Ev::setReal(result, VT::kDistance, x);
  case kAng:
    return Ev::setReal(result, VT::kAngle, x);
  case kArea:
    return Ev::setReal(result, VT::kArea, x);
  case kAbs:
    if (integer)
    {
      if (i == std::numeric_limits<OdInt32>::min())
        return false;
      result = Value(OdInt32(std::abs(i)));
      return true;
    }
    return sameType(v, std::fabs(x), result);
  case kAcos:
  case kAsin:
    if (!inUnitRange(x, integer))
      return false;
    // Within the tolerance beyond one is one.
    {
      const double c = std::fmax(-1.0, std::fmin(1.0, x));
      return Ev::setReal(result, VT::kAngle, code == kAcos ? std::acos(c) : std::asin(c));
    }
  case kAtan:
    return Ev::setReal(result, VT::kAngle, std::atan(x));
  case kFloor:
  case kCeil:
  case kTrunc:
    if (integer)
    {
      result = v;
      return true;
    }
    if (code == kTrunc)
      return Ev::setReal(result, VT::kScalar, x > 0 ? std::floor(x) : std::ceil(x));
    return Ev::setReal(result, VT::kScalar, code == kFloor ? std::floor(x) : std::ceil(x));
  case kLog:
  case kLog10:
    if (integer ? i <= 0 : x <= Ev::kTolerance)
      return false;
    return Ev::setReal(result, VT::kScalar, code == kLog ? std::log(x) : std::log10(x));
  case kRound:
    if (integer)
    {
      result = v;
      return true;
    }
    return sameType(v, roundHalfUp(x), result);
  case kOdd:
    // Only an integer is odd or even.
    if (!integer)
      return false;
    result = Value((i & 1) != 0);
    return true;
  case kSign:
    if (integer)
      result = Value(OdInt32(i > 0 ? 1 : i < 0 ? -1 : 0));
    else
      result = Value(OdInt32(x > Ev::kTolerance ? 1 : x < -Ev::kTolerance ? -1 : 0));
    return true;
  case kDegrees:
    return Ev::setReal(result, VT::kAngle, x * 180.0 / 3.141592653589793);
  default:
    return false;
  }
}

bool roundToDigits(const OdDgFunctionOperator& item, Ev& ev, Value& result)
{
  Value v, d;
  if (!operandValue(item, 0, ev, v))
    return false;
  if (!ev.value(item.getOperand(1).get(), d) || d.getType() != VT::kInteger || d.getIntegerValue() < 0)
    return false;
  if (v.getType() == VT::kInteger)
  {
    result = v;
    return true;
  }
  const double x = Ev::numericValue(v);
  const double s = std::pow(10.0, double(d.getIntegerValue()));
  const double y = x * s;
  // From 2^52 on a double has no fraction left to round; past the range of
  // doubles the scale is infinite and the value is kept as it is.
  if (!std::isfinite(y))
    return sameType(v, x, result);
  const double f = std::fabs(y) >= 4503599627370496.0 ? y : std::floor(y);
  return sameType(v, (y - f >= 0.5 ? f + 1.0 : f) / s, result);
}

// The bounds are not put in order: with low above high the test against
// high comes first.
bool clamp(const OdDgFunctionOperator& item, Ev& ev, Value& result)
{
  Value x, low, high;
  if (!operandValue(item, 0, ev, x) || !operandValue(item, 1, ev, low) || !operandValue(item, 2, ev, high))
    return false;
  const double vx = Ev::numericValue(x), vl = Ev::numericValue(low), vh = Ev::numericValue(high);
  if (vx > vh)
    return Ev::setReal(result, VT::kScalar, vh);
  if (vl > vx)
    return Ev::setReal(result, VT::kScalar, vl);
  result = x;
  return true;
}

// The operand chosen is the result with its own type; among equal values the
// earliest wins.
bool extreme(const OdDgFunctionOperator& item, bool largest, Ev& ev, Value& result)
{
  const OdUInt32 n = item.getOperandCount();
  if (n == 0)
    return false;
  Value best;
  for (OdUInt32 k = 0; k < n; ++k)
  {
    Value v;
    if (!operandValue(item, k, ev, v))
      return false;
    if (k == 0 || (largest ? Ev::numericValue(v) > Ev::numericValue(best)
                           : Ev::numericValue(v) < Ev::numericValue(best)))
      best = v;
  }
  result = best;
  return true;
}
} // namespace

bool odDgEvaluateFunction(const OdDgFunctionOperator& item, OdDgExpressionEvaluator& ev,
                          OdDgVariableValueVariant& result)
{
  const OdUInt32 code = item.getFunction();
  const OdUInt32 n = item.getOperandCount();
  // Functions of several operands called with one (limit, max, min), and
  // codes past the table, have no value.
  if (code >= kFunctionCount || !takes(kFunctions[code].operands, n))
    return false;
  if (n == 1)
  {
    Value v;
    return operandValue(item, 0, ev, v) && evaluateOne(code, v, result);
  }
  switch (code)
  {
  case kRound:
    return roundToDigits(item, ev, result);
  case kLimit:
    return clamp(item, ev, result);
  case kMax:
  case kMin:
    return extreme(item, code == kMax, ev, result);
  default:
    return false;
  }
}

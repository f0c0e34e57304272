// The values of expression items other than functions. Every operator is
// strict: all its operands are evaluated, and the failure of any one fails
// it. A rule that has no value to give fails rather than report success with
// nothing written, so a caller never takes a stale result for a computed one.
#include <cmath>
#include <limits>

#include "variables/DgExpressionEvaluator.h"
#include "variables/DgVariableElements.h"

namespace
{
using Value = OdDgVariableValueVariant;
using Ev = OdDgExpressionEvaluator;
namespace VT = OdDgVariableType;

// Deeper than any stored expression may be (the stored form refuses more),
// and shallow enough for the stack.
constexpr unsigned kMaxDepth = 1000;

bool evaluateConstant(const OdDgConstantValue& item, Value& result)
{
  const OdDgExpressionConstValueVariant c = item.getValue();
  switch (c.getType())
  {
  case OdDgExpressionConstValueVariant::kScalar:
    return Ev::setReal(result, VT::kScalar, c.getDoubleValue());
  case OdDgExpressionConstValueVariant::kDistance:
    return Ev::setReal(result, VT::kDistance, c.getDoubleValue());
  case OdDgExpressionConstValueVariant::kAngle:
    return Ev::setReal(result, VT::kAngle, c.getDoubleValue());
  case OdDgExpressionConstValueVariant::kArea:
    return Ev::setReal(result, VT::kArea, c.getDoubleValue());
  case OdDgExpressionConstValueVariant::kInteger:
    result = Value(c.getIntValue());
    return true;
  default:
    // A string has no numeric value.
    return false;
  }
}

bool evaluateSpecialConstant(const OdDgSpecialConstant& item, Value& result)
{
  // Written to full double precision; Sqrt1_2 is the double one step below
  // 0.7071067811865476, as stored values expect.
  static const double kScalars[] = {3.141592653589793,  2.718281828459045,  1.4142135623730951,
                                    0.0,                0.0,                0.7071067811865475,
                                    0.6931471805599453, 2.302585092994046,  1.4426950408889634,
                                    0.43429448190325176};
  const OdUInt32 code = item.getConstant();
  if (code == OdDgSpecialConstant::kTrue || code == OdDgSpecialConstant::kFalse)
  {
    result = Value(code == OdDgSpecialConstant::kTrue);
    return true;
  }
  if (code >= sizeof(kScalars) / sizeof(kScalars[0]))
    return false;
  result = Value(VT::kScalar, kScalars[code]);
  return true;
}

// A reference by name finds only variables the caller put in the map: the
// first entry, in id order, whose variable bears exactly that name.
bool evaluateVariableByName(const OdDgVariableValue& item, const OdDgVariableValuesMap& values, Value& result)
{
  const OdString name = item.getVariableName();
  if (name.isEmpty())
    return false;
  for (const auto& entry : values)
  {
    if (getVariableNameById(entry.first) == name)
    {
      result = entry.second;
      return true;
    }
  }
  return false;
}

bool evaluateVariableById(const OdDgVariableIdValue& item, const OdDgVariableValuesMap& values, Value& result)
{
  const OdDgElementId id = item.getVariableId();
  const auto at = values.find(id);
  if (at != values.end())
  {
    result = at->second;
    return true;
  }
  // Outside the map the variable answers its own current value.
  if (id.isNull())
    return false;
  const OdDgElementPtr element = id.openObject();
  if (const auto* local = dynamic_cast<const OdDgVariable*>(element.get()))
  {
    result = local->getValue();
    return true;
  }
  if (const auto* bound = dynamic_cast<const OdDgItemTypeBasedVariable*>(element.get()))
  {
    result = bound->getValue();
    return true;
  }
  return false;
}

bool evaluateNegative(const OdDgNegativeOperator& item, Ev& ev, Value& result)
{
  Value v;
  if (!ev.value(item.getOperand(0).get(), v))
    return false;
  switch (v.getType())
  {
  case VT::kInteger:
    // The most negative integer has no negation in 32 bits.
    if (v.getIntegerValue() == std::numeric_limits<OdInt32>::min())
      return false;
    result = Value(-v.getIntegerValue());
    return true;
  case VT::kDistance:
  case VT::kAngle:
  case VT::kScalar:
  case VT::kArea:
    return Ev::setReal(result, v.getType(), -v.getRealValue());
  default:
    // Booleans, and values of no type, have no negative.
    return false;
  }
}

// The type of an arithmetic result by the types of its operands; kNone when
// they do not combine. Units are not multiplied out: a distance times a
// distance stays a distance, and angles meet only angles, scalars and
// integers.
OdInt32 arithmeticType(OdInt32 left, OdInt32 right)
{
  if (!Ev::isNumber(left) || !Ev::isNumber(right))
    return VT::kNone;
  if (left == right)
    return left;
  const auto plain = [](OdInt32 t) { return t == VT::kScalar || t == VT::kInteger; };
  if (plain(left) && plain(right))
    return VT::kScalar;
  if (plain(right))
    return left;
  if (plain(left))
    return right;
  return VT::kNone;
}

bool evaluateArithmetic(const OdDgArithmeticOperator& item, Ev& ev, Value& result)
{
  Value l, r;
  if (!ev.operands(item, l, r))
    return false;
  if (l.getType() == VT::kBoolean || r.getType() == VT::kBoolean)
    return false;
  const double a = Ev::numericValue(l), b = Ev::numericValue(r);
  const OdUInt32 code = item.getType();
  if (code == OdDgExpressionItem::kDivision)
  {
    const bool zero = r.getType() == VT::kInteger ? r.getIntegerValue() == 0 : std::fabs(b) <= Ev::kTolerance;
    if (zero)
      return false;
  }
  double x;
  switch (code)
  {
  case OdDgExpressionItem::kAddition:
    x = a + b;
    break;
  case OdDgExpressionItem::kSubtraction:
    x = a - b;
    break;
  case OdDgExpressionItem::kMultiplication:
    x = a * b;
    break;
  case OdDgExpressionItem::kDivision:
    x = a / b;
    break;
  case OdDgExpressionItem::kPower:
    x = std::pow(a, b);
    break;
  case OdDgExpressionItem::kRemainder:
    // Truncated: the remainder has the sign of the left operand.
    x = a - b * std::trunc(a / b);
    break;
  default:
    // A code set outside the arithmetic ones names no operation.
    return false;
  }
  const OdInt32 type = arithmeticType(l.getType(), r.getType());
  if (type == VT::kNone)
    return false;
  if (type == VT::kInteger)
    return Ev::setTruncatedInteger(result, x);
  return Ev::setReal(result, type, x);
}

bool evaluateCompare(const OdDgCompareOperator& item, Ev& ev, Value& result)
{
  Value l, r;
  if (!ev.operands(item, l, r))
    return false;
  if (!Ev::isNumber(l.getType()) || !Ev::isNumber(r.getType()))
    return false;
  // Units are not matched: a distance compares with an angle by number.
  const double a = Ev::numericValue(l), b = Ev::numericValue(r);
  bool holds;
  switch (item.getOperator())
  {
  case OdDgCompareOperator::kGreater:
    holds = a > b + Ev::kTolerance;
    break;
  case OdDgCompareOperator::kLess:
    holds = a < b - Ev::kTolerance;
    break;
  case OdDgCompareOperator::kGreaterOrEqual:
    holds = a >= b - Ev::kTolerance;
    break;
  case OdDgCompareOperator::kLessOrEqual:
    holds = a <= b + Ev::kTolerance;
    break;
  default:
    return false;
  }
  result = Value(holds);
  return true;
}

bool evaluateEqualOrNot(const OdDgEqualOrNotOperator& item, Ev& ev, Value& result)
{
  Value l, r;
  if (!ev.operands(item, l, r))
    return false;
  const bool lb = l.getType() == VT::kBoolean, rb = r.getType() == VT::kBoolean;
  if (lb != rb)
    return false;
  // A value of no type counts with its real.
  const bool equal = lb ? l.getBooleanValue() == r.getBooleanValue()
                        : std::fabs(Ev::numericValue(l) - Ev::numericValue(r)) <= Ev::kTolerance;
  result = Value(item.getOperator() == OdDgEqualOrNotOperator::kEqual ? equal : !equal);
  return true;
}

bool evaluateLogical(const OdDgLogicalOperator& item, Ev& ev, Value& result)
{
  const OdUInt32 code = item.getType();
  if (code == OdDgExpressionItem::kLogicalNot)
  {
    Value v;
    if (!ev.value(item.getOperand(0).get(), v) || v.getType() != VT::kBoolean)
      return false;
    result = Value(!v.getBooleanValue());
    return true;
  }
  if (code != OdDgExpressionItem::kLogicalAnd && code != OdDgExpressionItem::kLogicalOr)
    return false;
  // No short circuit: a broken right operand fails the whole, whatever the
  // left one says.
  Value l, r;
  if (!ev.operands(item, l, r))
    return false;
  if (l.getType() != VT::kBoolean || r.getType() != VT::kBoolean)
    return false;
  result = Value(code == OdDgExpressionItem::kLogicalAnd ? l.getBooleanValue() && r.getBooleanValue()
                                                          : l.getBooleanValue() || r.getBooleanValue());
  return true;
}

bool evaluateCondition(const OdDgConditionOperator& item, Ev& ev, Value& result)
{
  const OdDgExpressionItemPtr condition = item.getCondition(), whenTrue = item.getTrueItem(),
                              whenFalse = item.getFalseItem();
  if (condition.isNull() || whenTrue.isNull() || whenFalse.isNull())
    return false;
  Value c;
  if (!ev.value(condition.get(), c) || c.getType() != VT::kBoolean)
    return false;
  // Both branches must have a value, also the one not chosen.
  Value t, f;
  if (!ev.value(whenTrue.get(), t) || !ev.value(whenFalse.get(), f))
    return false;
  result = c.getBooleanValue() ? t : f;
  return true;
}
} // namespace

bool OdDgExpressionEvaluator::isNumber(OdInt32 type)
{
  return type == VT::kDistance || type == VT::kAngle || type == VT::kScalar || type == VT::kInteger ||
         type == VT::kArea;
}

double OdDgExpressionEvaluator::numericValue(const OdDgVariableValueVariant& v)
{
  return v.getType() == VT::kInteger ? double(v.getIntegerValue()) : v.getRealValue();
}

bool OdDgExpressionEvaluator::setReal(OdDgVariableValueVariant& result, OdInt32 type, double value)
{
  if (!std::isfinite(value))
    return false;
  result = OdDgVariableValueVariant(type, value);
  return true;
}

bool OdDgExpressionEvaluator::setTruncatedInteger(OdDgVariableValueVariant& result, double value)
{
  const double t = std::trunc(value);
  if (!(t >= double(std::numeric_limits<OdInt32>::min()) && t <= double(std::numeric_limits<OdInt32>::max())))
    return false;
  result = OdDgVariableValueVariant(OdInt32(t));
  return true;
}

bool OdDgExpressionEvaluator::value(const OdDgExpressionItem* item, OdDgVariableValueVariant& result)
{
  if (!item || m_depth >= kMaxDepth)
    return false;
  const auto known = m_known.find(item);
  if (known != m_known.end())
  {
    if (known->second.first)
      result = known->second.second;
    return known->second.first;
  }
  ++m_depth;
  OdDgVariableValueVariant v;
  const bool ok = compute(*item, v);
  --m_depth;
  m_known.emplace(item, std::make_pair(ok, v));
  if (ok)
    result = v;
  return ok;
}

bool OdDgExpressionEvaluator::compute(const OdDgExpressionItem& item, OdDgVariableValueVariant& result)
{
  // By class, not by type code: a proxy may carry any code.
  if (const auto* i = dynamic_cast<const OdDgConstantValue*>(&item))
    return evaluateConstant(*i, result);
  if (const auto* i = dynamic_cast<const OdDgSpecialConstant*>(&item))
    return evaluateSpecialConstant(*i, result);
  if (const auto* i = dynamic_cast<const OdDgVariableValue*>(&item))
    return evaluateVariableByName(*i, m_values, result);
  if (const auto* i = dynamic_cast<const OdDgVariableIdValue*>(&item))
    return evaluateVariableById(*i, m_values, result);
  if (const auto* i = dynamic_cast<const OdDgArithmeticOperator*>(&item))
    return evaluateArithmetic(*i, *this, result);
  if (const auto* i = dynamic_cast<const OdDgGroupOperator*>(&item))
    return value(i->getOperand(0).get(), result);
  if (const auto* i = dynamic_cast<const OdDgNegativeOperator*>(&item))
    return evaluateNegative(*i, *this, result);
  if (const auto* i = dynamic_cast<const OdDgFunctionOperator*>(&item))
    return odDgEvaluateFunction(*i, *this, result);
  if (const auto* i = dynamic_cast<const OdDgConditionOperator*>(&item))
    return evaluateCondition(*i, *this, result);
  if (const auto* i = dynamic_cast<const OdDgLogicalOperator*>(&item))
    return evaluateLogical(*i, *this, result);
  if (const auto* i = dynamic_cast<const OdDgEqualOrNotOperator*>(&item))
    return evaluateEqualOrNot(*i, *this, result);
  if (const auto* i = dynamic_cast<const OdDgCompareOperator*>(&item))
    return evaluateCompare(*i, *this, result);
  // Proxies, and kinds this walk does not know, answer for themselves.
  return item.evaluate(m_values, result);
}

#define DG_EVALUATE_BY_EVALUATOR(Class)                                                                       \
  bool Class::evaluate(OdDgVariableValuesMap values, OdDgVariableValueVariant& result) const                  \
  {                                                                                                           \
    return OdDgExpressionEvaluator(values).value(this, result);                                               \
  }
DG_EVALUATE_BY_EVALUATOR(OdDgConstantValue)
DG_EVALUATE_BY_EVALUATOR(OdDgSpecialConstant)
DG_EVALUATE_BY_EVALUATOR(OdDgVariableValue)
DG_EVALUATE_BY_EVALUATOR(OdDgVariableIdValue)
DG_EVALUATE_BY_EVALUATOR(OdDgArithmeticOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgGroupOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgNegativeOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgFunctionOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgConditionOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgLogicalOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgEqualOrNotOperator)
DG_EVALUATE_BY_EVALUATOR(OdDgCompareOperator)
#undef DG_EVALUATE_BY_EVALUATOR

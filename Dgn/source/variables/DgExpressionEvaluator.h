// The walk that computes the value of an expression tree, shared by the
// rules of the operators (DgExpressionEvaluate.cpp) and of the functions
// (DgExpressionFunctionsEvaluate.cpp). Not part of the folder's interface:
// callers use the items' `evaluate`.
#pragma once

#include <unordered_map>
#include <utility>

#include "variables/DgExpressionItems.h"

// One top-level evaluation. The values map is shared by reference by every
// item below, instead of the copy per operand that `evaluate` would make.
// Items are strict and depend only on the map, so the value of a shared
// operand is computed once: a tree that shares operands level by level costs
// its number of distinct items, not the number of its paths.
class OdDgExpressionEvaluator
{
public:
  explicit OdDgExpressionEvaluator(const OdDgVariableValuesMap& values) : m_values(values) {}

  // The item's value; false for a null item, a failed rule, or a tree nested
  // deeper than a stored expression may be.
  bool value(const OdDgExpressionItem* item, OdDgVariableValueVariant& result);
  const OdDgVariableValuesMap& values() const { return m_values; }
  // The values of operands 0 and 1 of a two-operand item; false when
  // either is missing or has no value.
  bool operands(const OdDgExpressionItem& item, OdDgVariableValueVariant& left, OdDgVariableValueVariant& right)
  {
    return value(item.getOperand(0).get(), left) && value(item.getOperand(1).get(), right);
  }

  // Comparisons, the division-by-zero test and several functions use this
  // absolute tolerance.
  static constexpr double kTolerance = 1e-10;

  static bool isNumber(OdInt32 type);
  // The real, or the integer as a real for an integer value.
  static double numericValue(const OdDgVariableValueVariant& v);
  // A real of one of the real types; false when it is not finite, since an
  // infinity or a not-a-number is no length, angle or area a model can use.
  static bool setReal(OdDgVariableValueVariant& result, OdInt32 type, double value);
  // A real truncated toward zero; false when it is not finite or outside the
  // 32-bit range, which has no integer to give.
  static bool setTruncatedInteger(OdDgVariableValueVariant& result, double value);

private:
  bool compute(const OdDgExpressionItem& item, OdDgVariableValueVariant& result);

  const OdDgVariableValuesMap& m_values;
  std::unordered_map<const OdDgExpressionItem*, std::pair<bool, OdDgVariableValueVariant>> m_known;
  unsigned m_depth = 0;
};

bool odDgEvaluateFunction(const OdDgFunctionOperator& item, OdDgExpressionEvaluator& evaluator,
                          OdDgVariableValueVariant& result);

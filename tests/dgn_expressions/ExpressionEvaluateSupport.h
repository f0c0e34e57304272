// Expected values of evaluations, and short builders of the constants the
// evaluation tests combine.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExpressionTestSupport.h"

namespace exprtest
{
// What an evaluation should give: failure, or a value of a type with its
// number (for booleans 1 or 0).
struct Want
{
  bool ok;
  OdInt32 type;
  double number;
};
constexpr Want kFails{false, 0, 0.0};
inline Want distance(double x) { return {true, OdDgVariableType::kDistance, x}; }
inline Want angle(double x) { return {true, OdDgVariableType::kAngle, x}; }
inline Want scalar(double x) { return {true, OdDgVariableType::kScalar, x}; }
inline Want whole(OdInt32 x) { return {true, OdDgVariableType::kInteger, double(x)}; }
inline Want boolean(bool x) { return {true, OdDgVariableType::kBoolean, x ? 1.0 : 0.0}; }
inline Want area(double x) { return {true, OdDgVariableType::kArea, x}; }

inline void expectEvaluates(const OdDgExpressionItemPtr& item, const Want& want, const std::string& what,
                            const OdDgVariableValuesMap& values = OdDgVariableValuesMap())
{
  OdDgVariableValueVariant result;
  const bool ok = item->evaluate(values, result);
  ASSERT_EQ(ok, want.ok) << what;
  if (!ok)
    return;
  ASSERT_EQ(result.getType(), want.type) << what;
  switch (want.type)
  {
  case OdDgVariableType::kInteger:
    EXPECT_EQ(result.getIntegerValue(), OdInt32(want.number)) << what;
    break;
  case OdDgVariableType::kBoolean:
    EXPECT_EQ(result.getBooleanValue(), want.number != 0.0) << what;
    break;
  default:
    EXPECT_DOUBLE_EQ(result.getRealValue(), want.number) << what;
    break;
  }
}

// Constants in the notation of the text form: [x] distance, <x> angle,
// [[x]] area, x.0 scalar, x integer.
inline OdDgExpressionItemPtr I(OdInt32 v) { return integer(v); }
inline OdDgExpressionItemPtr S(double v) { return real(OdDgExpressionConstValueVariant::kScalar, v); }
inline OdDgExpressionItemPtr D(double v) { return real(OdDgExpressionConstValueVariant::kDistance, v); }
inline OdDgExpressionItemPtr A(double v) { return real(OdDgExpressionConstValueVariant::kAngle, v); }
inline OdDgExpressionItemPtr AR(double v) { return real(OdDgExpressionConstValueVariant::kArea, v); }
inline OdDgExpressionItemPtr T() { return special(OdDgSpecialConstant::kTrue); }
inline OdDgExpressionItemPtr F() { return special(OdDgSpecialConstant::kFalse); }

inline OdDgExpressionItemPtr byId(const OdDgElementId& id)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(item.get())->setVariableId(id);
  return item;
}
// One evaluation case of a table: its text, the tree and what it gives.
struct Case
{
  const char* text;
  OdDgExpressionItemPtr item;
  Want want;
};

inline void expectCases(const std::vector<Case>& cases,
                        const OdDgVariableValuesMap& values = OdDgVariableValuesMap())
{
  for (const Case& c : cases)
    expectEvaluates(c.item, c.want, c.text, values);
}
} // namespace exprtest

// The value record of parametric variables: one type and three fields, of
// which the type selects one while the others keep their content.

#include <gtest/gtest.h>

#include "variables/DgTypedVariableValue.h"

namespace
{
struct Expected
{
  OdInt32 type;
  double real;
  OdInt32 integer;
  bool boolean;
};

void expectValue(const OdDgTypedVariableValue& v, const Expected& e, const char* what)
{
  EXPECT_EQ(v.getType(), e.type) << what;
  EXPECT_EQ(v.getRealValue(), e.real) << what;
  EXPECT_EQ(v.getIntegerValue(), e.integer) << what;
  EXPECT_EQ(v.getBooleanValue(), e.boolean) << what;
}
} // namespace

TEST(TypedVariableValue, ConstructorsSetOneFieldAndClearTheOthers)
{
  expectValue(OdDgTypedVariableValue(), {0, 0.0, 0, false}, "default");
  expectValue(OdDgTypedVariableValue(OdInt32(-12)), {4, 0.0, -12, false}, "integer");
  expectValue(OdDgTypedVariableValue(true), {5, 0.0, 0, true}, "boolean");
}

TEST(TypedVariableValue, ARealOfATypeWithoutRealIsAScalar)
{
  struct Case
  {
    OdInt32 type;
    OdInt32 expected;
  } cases[] = {{0, 3}, {4, 3}, {5, 3}, {1, 1}, {2, 2}, {3, 3}, {6, 6}, {7, 7}, {-1, -1}};
  for (const Case& c : cases)
    expectValue(OdDgTypedVariableValue(c.type, 2.5), {c.expected, 2.5, 0, false}, std::to_string(c.type).c_str());
}

TEST(TypedVariableValue, RetypingKeepsTheFieldsOfOtherTypes)
{
  OdDgTypedVariableValue distance(OdDgVariableType::kDistance, 3.0);
  // A type without real is refused outright.
  for (OdInt32 refused : {0, 4, 5})
  {
    OdDgTypedVariableValue v = distance;
    v.setRealValue(refused, 9.0);
    expectValue(v, {1, 3.0, 0, false}, "refused");
  }
  OdDgTypedVariableValue angle = distance;
  angle.setRealValue(OdDgVariableType::kAngle, 0.25);
  expectValue(angle, {2, 0.25, 0, false}, "angle");

  OdDgTypedVariableValue integer = distance;
  integer.setIntegerValue(7);
  expectValue(integer, {4, 3.0, 7, false}, "integer over distance");

  OdDgTypedVariableValue boolean = integer;
  boolean.setBooleanValue(true);
  expectValue(boolean, {5, 3.0, 7, true}, "boolean over integer");

  boolean.resetType();
  expectValue(boolean, {0, 3.0, 7, true}, "reset");
  // The real of a retyped value is its own again after a real retyping.
  boolean.setRealValue(OdDgVariableType::kArea, 4.0);
  expectValue(boolean, {6, 4.0, 7, true}, "area");
}

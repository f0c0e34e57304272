// Units of parametric variable values: the codes' table, and values taken
// into the model's internal units and back against its master unit.

#include <gtest/gtest.h>

#include <cmath>

#include "variables/DgVariableUnits.h"

namespace
{
namespace U = OdDgVariableUnits;
using V = OdDgVariableValueVariant;

// Sets just the two fields of the ratio; the rest of the definition stays as its default
// construction leaves it.
UnitDefinition masterUnit(double numerator, double denominator)
{
  UnitDefinition units;
  units.numerator = numerator;
  units.denominator = denominator;
  return units;
}
} // namespace

TEST(VariableUnits, TheTableHoldsFortyCodesOfThreeKinds)
{
  struct Case
  {
    OdInt32 code;
    const char* name;
    U::Kind kind;
    // Size of one unit in the base of its kind: metres, square metres or radians, so METRE has 1.0
    // and DEGREE pi / 180.
    double factor;
  } cases[] = {
    {1, "ACRE", U::kArea, 4046.8564224},
    {12, "METRE_KILOMETRE", U::kArea, 1000.0000000000001},
    {20, "YARD_SQUARED", U::kArea, 0.8361273600000001},
    {21, "DEGREE", U::kAngle, M_PI / 180.0},
    {25, "ANGLE_SECOND", U::kAngle, M_PI / (180.0 * 3600.0)},
    {27, "GRADIAN", U::kAngle, M_PI / 200.0},
    {28, "METRE", U::kLength, 1.0},
    {33, "FOOT", U::kLength, 0.3048},
    {40, "YARD", U::kLength, 0.9144},
  };
  for (const Case& c : cases)
  {
    const U::Unit* unit = U::byCode(c.code);
    // Fatal on purpose: the checks below dereference the pointer, so a missing code has to end the
    // test here.
    ASSERT_NE(unit, nullptr) << c.code;
    EXPECT_STREQ(unit->name, c.name);
    EXPECT_EQ(unit->kind, c.kind) << c.name;
    EXPECT_DOUBLE_EQ(unit->factor, c.factor) << c.name;
    EXPECT_EQ(U::codeOfName(OdString(c.name)), c.code);
  }
  // The scan runs past both ends of the codes, negatives and 0 included, so a stray entry just
  // outside the table changes the count as much as a missing one. Each comparison adds 0 or 1.
  int known = 0;
  for (OdInt32 code = -5; code <= 60; ++code)
    known += U::byCode(code) != nullptr;
  EXPECT_EQ(known, 40);
  EXPECT_EQ(U::byCode(0), nullptr);
  // Name lookup is case-sensitive, and a failed one gives 0, which can't be mistaken for a unit
  // because no unit has that code.
  EXPECT_EQ(U::codeOfName(OdString("foot")), 0);
  EXPECT_EQ(U::codeOfName(OdString("")), 0);
}

TEST(VariableUnits, ValuesConvertByTheirKindAndTheMasterUnit)
{
  struct Case
  {
    const char* what;
    OdInt32 type;
    double value;
    OdInt32 code;
    double numerator, denominator;
    // A distance is multiplied by factor and numerator / denominator: 1 foot at 3/2 gives 0.3048 *
    // 1.5 = 0.4572. An area takes the ratio squared: 1.5 square metres at 2/1 give 1.5 * 4 = 6. An
    // angle takes the factor alone. Where type and code differ in kind, or the code is unknown,
    // the value passes through.
    double inside;
  } cases[] = {
    {"a foot", OdDgVariableType::kDistance, 1.0, 33, 1, 1, 0.3048},
    {"a metre in millimetres", OdDgVariableType::kDistance, 2.0, 28, 1000, 1, 2000.0},
    {"a foot in a scaled model", OdDgVariableType::kDistance, 1.0, 33, 3, 2, 3 * 0.3048 / 2},
    {"a distance with an angle code", OdDgVariableType::kDistance, 5.0, 22, 1000, 1, 5.0},
    {"a distance with an area code", OdDgVariableType::kDistance, 5.0, 14, 1000, 1, 5.0},
    {"degrees, master unit ignored", OdDgVariableType::kAngle, 180.0, 21, 1000, 1, M_PI},
    {"radians", OdDgVariableType::kAngle, 2.0, 22, 1000, 1, 2.0},
    {"an angle with a length code", OdDgVariableType::kAngle, 2.0, 33, 1, 1, 2.0},
    {"square metres, doubled master unit", OdDgVariableType::kArea, 1.5, 14, 2, 1, 6.0},
    {"hectares", OdDgVariableType::kArea, 1.0, 6, 1, 1, 10000.0},
    {"an area with a length code", OdDgVariableType::kArea, 3.0, 28, 2, 1, 3.0},
    {"a scalar", OdDgVariableType::kScalar, 3.0, 33, 1000, 1, 3.0},
    {"code 0", OdDgVariableType::kDistance, 7.0, 0, 1000, 1, 7.0},
    {"an unknown code", OdDgVariableType::kDistance, 7.0, 99, 1000, 1, 7.0},
  };
  for (const Case& c : cases)
  {
    const UnitDefinition units = masterUnit(c.numerator, c.denominator);
    const V inside = U::toInternal(V(c.type, c.value), c.code, units);
    EXPECT_EQ(inside.getType(), c.type) << c.what;
    EXPECT_DOUBLE_EQ(inside.getRealValue(), c.inside) << c.what;
    const V back = U::fromInternal(inside, c.code, units);
    EXPECT_EQ(back.getType(), c.type) << c.what;
    // The tolerance is relative, as scaling there and back may round the last bits.
    EXPECT_NEAR(back.getRealValue(), c.value, 1e-12 * std::fabs(c.value)) << c.what;
  }
}

TEST(VariableUnits, IntegersAndBooleansKeepEveryField)
{
  const UnitDefinition units = masterUnit(1000, 1);
  // No unit, then one code each of area, angle and length.
  for (OdInt32 code : {0, 14, 21, 33})
  {
    V integer(OdInt32(12));
    V boolean(true);
    for (const V& v : {integer, boolean})
    {
      // Both directions start from the same v, so neither can hide a change made by the other.
      for (const V& out : {U::toInternal(v, code, units), U::fromInternal(v, code, units)})
      {
        EXPECT_EQ(out.getType(), v.getType()) << code;
        EXPECT_EQ(out.getIntegerValue(), v.getIntegerValue()) << code;
        EXPECT_EQ(out.getBooleanValue(), v.getBooleanValue()) << code;
        EXPECT_EQ(out.getRealValue(), v.getRealValue()) << code;
      }
    }
  }
  // Only the real of a converted value changes.
  V distance(OdInt32(9));
  distance.setBooleanValue(true);
  // Set last so that the type ends as a distance while the integer 9 and the boolean stay in their
  // fields.
  distance.setRealValue(OdDgVariableType::kDistance, 1.0);
  // A 1/1 master unit leaves just the foot's factor to see.
  const V inside = U::toInternal(distance, 33, masterUnit(1, 1));
  EXPECT_EQ(inside.getIntegerValue(), 9);
  EXPECT_TRUE(inside.getBooleanValue());
  EXPECT_DOUBLE_EQ(inside.getRealValue(), 0.3048);
}

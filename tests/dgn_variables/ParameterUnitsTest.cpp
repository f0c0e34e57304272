// The text forms of variable types and units in stored parameters and item
// type definitions: type names, unit names by variable type, the type and
// unit a property's unit definition gives, and stored distances and areas
// brought into the model's units.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "variables/DgVariableUnits.h"
#include "OdAnsiString.h"

using namespace OdDgVariableUnits;

using dgntest::narrow;

namespace
{
} // namespace

// Runs tables of names, unit codes and values through the unit helpers and compares each answer
// with a literal. One group of tests goes from text to a type or a unit code, and checks the
// reverse direction where a name or table entry exists. The other scales variable values by a
// model's UnitDefinition, first from stored to model units and then back. The tests share no
// state, so each builds its own cases. The bare numbers in the tables are expected variable types
// and unit codes, and a unit code of 0 means that no unit was chosen.
TEST(ParameterUnits, TypeNamesAreMatchedExactly)
{
  struct Case
  {
    const char* name;
    OdInt32 type;
  } cases[] = {
    {"Distance", OdDgVariableType::kDistance},    {"Angle", OdDgVariableType::kAngle},
    {"BindableScalar", OdDgVariableType::kScalar}, {"BindableInteger", OdDgVariableType::kInteger},
    {"BindableBoolean", OdDgVariableType::kBoolean}, {"Area", OdDgVariableType::kArea},
    {"distance", OdDgVariableType::kNone},         {"", OdDgVariableType::kNone},
    {"Scalar", OdDgVariableType::kNone},           {"Distance ", OdDgVariableType::kNone},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.type, variableTypeFromName(OdString(c.name))) << c.name;
    // Rows that expect kNone have no way back: "Scalar" gives kNone, and the name of kNone is
    // empty, not "Scalar".
    if (c.type != OdDgVariableType::kNone)
    {
      EXPECT_EQ(c.name, narrow(variableTypeName(c.type)));
    }
  }
  EXPECT_TRUE(variableTypeName(OdDgVariableType::kNone).isEmpty());
  // A number without a type name gives an empty string, just as kNone does.
  EXPECT_TRUE(variableTypeName(7).isEmpty());
}

TEST(ParameterUnits, UnitNamesAreLookedUpOnlyAmongTheirType)
{
  // The same name may appear under several types, and only the matching one finds it: "METRE" is
  // 28 under type 1 and 0 under types 3, 4 and 6. Case counts as well, so "metre" gives 0.
  struct Case
  {
    const char* name;
    OdInt32 type;
    OdInt32 code;
  } cases[] = {
    {"ACRE", 6, 1},          {"METRE_KILOMETRE", 6, 12}, {"MILLIMETRE_KILOMETRE", 6, 16},
    {"YARD_SQUARED", 6, 20}, {"DEGREE", 2, 21},          {"GRADIAN", 2, 27},
    {"METRE", 1, 28},        {"YARD", 1, 40},            {"MILLIMETRE", 1, 39},
    {"METRE", 6, 0},         {"DEGREE", 1, 0},           {"ACRE", 2, 0},
    {"METRE", 3, 0},         {"METRE", 4, 0},            {"", 1, 0},
    {"metre", 1, 0},         {"PARSEC", 1, 0},           {"HECTARE", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, unitCodeFromName(OdString(c.name), c.type)) << c.name << " " << c.type;
  // The two kilometre areas are different units.
  EXPECT_NE(byCode(12)->factor, byCode(16)->factor);
}

TEST(ParameterUnits, EveryTableUnitIsFoundUnderTheTypeOfItsKind)
{
  OdInt32 found = 0;
  // Codes start at 1 because 0 is the answer for a name that was not found.
  for (OdInt32 code = 1; code <= 40; ++code)
  {
    const Unit* unit = byCode(code);
    // This must be fatal, since the pointer is dereferenced on the next line.
    ASSERT_NE(nullptr, unit) << code;
    // A kind that is neither area nor angle is taken as a distance, type 1.
    const OdInt32 type = unit->kind == kArea ? 6 : unit->kind == kAngle ? 2 : 1;
    EXPECT_EQ(type, variableTypeFromUnitName(OdString(unit->name))) << unit->name;
    // Going from code to name and back also shows that names are unique within a type: if two
    // units shared both, one of their codes would come back as the other.
    EXPECT_EQ(code, unitCodeFromName(OdString(unit->name), type)) << unit->name;
    ++found;
  }
  // This count and the loop bound have to change together when the table grows.
  EXPECT_EQ(40, found);
}

TEST(ParameterUnits, TypeOfAUnitName)
{
  // An empty or unknown unit name falls back to type 3, whereas variableTypeFromName answers kNone
  // for a name it does not know. "FOOT" gives 1 but "foot" gives 3.
  struct Case
  {
    const char* name;
    OdInt32 type;
  } cases[] = {
    {"", 3}, {"HECTARE", 6}, {"RADIAN", 2}, {"FOOT", 1}, {"FURLONG", 3}, {"foot", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.type, variableTypeFromUnitName(OdString(c.name))) << c.name;
}

TEST(ParameterUnits, PropertyUnitsChooseTypeAndCode)
{
  // Only custom units with a known name yield a code. The working-unit kinds settle at most the
  // type, so square working units give type 6 with code 0, and the raw kind 17 ends like kNone.
  struct Case
  {
    OdInt32 kind;
    const char* name;
    OdInt32 type;
    OdInt32 code;
  } cases[] = {
    {OdDgItemTypePropertyUnits::kCustom, "INCH", 1, 34},
    {OdDgItemTypePropertyUnits::kCustom, "ANGLE_SECOND", 2, 25},
    {OdDgItemTypePropertyUnits::kCustom, "FOOT_MILE", 6, 4},
    {OdDgItemTypePropertyUnits::kCustom, "Pascal", 3, 0},
    {OdDgItemTypePropertyUnits::kWorkingUnits, "", 1, 0},
    {OdDgItemTypePropertyUnits::kSquareWorkingUnits, "", 6, 0},
    {OdDgItemTypePropertyUnits::kAngularWorkingUnits, "", 2, 0},
    {OdDgItemTypePropertyUnits::kCubicWorkingUnits, "", 3, 0},
    {OdDgItemTypePropertyUnits::kNone, "", 3, 0},
    {17, "", 3, 0},
  };
  for (const Case& c : cases)
  {
    OdDgItemTypePropertyUnits units;
    units.setUnitsType(c.kind);
    if (c.kind == OdDgItemTypePropertyUnits::kCustom)
      units.setUnitsName(OdString(c.name));
    // The kind has to survive the setter unchanged, 17 included, or the checks below would test
    // another case than the row says.
    ASSERT_EQ(c.kind, units.getUnitsType()) << c.name;
    // Starting from -1 shows that the function writes the code on every path: 0 is a valid
    // expectation, so a code left untouched would otherwise pass.
    OdInt32 code = -1;
    EXPECT_EQ(c.type, variableTypeFromPropertyUnits(units, code)) << c.kind << " " << c.name;
    EXPECT_EQ(c.code, code) << c.kind << " " << c.name;
  }
}

TEST(ParameterUnits, StoredDistancesAndAreasComeInModelUnits)
{
  UnitDefinition mm; // a millimetre model: 1000 internal units per metre
  mm.numerator = 1000.0;
  mm.denominator = 1.0;
  // The factor is 1000 / 1 for a distance and its square for an area: 2.5 becomes 2500, and 2.0
  // becomes 2.0 * 1000 * 1000 = 2000000. Angles and scalars carry no length and stay as they are.
  struct Case
  {
    OdDgVariableValueVariant in;
    double real;
  } cases[] = {
    {OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.5), 2500.0},
    {OdDgVariableValueVariant(OdDgVariableType::kArea, 2.0), 2000000.0},
    {OdDgVariableValueVariant(OdDgVariableType::kAngle, 90.0), 90.0},
    {OdDgVariableValueVariant(OdDgVariableType::kScalar, 0.5), 0.5},
  };
  for (const Case& c : cases)
  {
    const OdDgVariableValueVariant out = convertStoredValueToModelUnits(c.in, mm);
    EXPECT_EQ(c.in.getType(), out.getType());
    EXPECT_DOUBLE_EQ(c.real, out.getRealValue()) << c.in.getType();
  }
  // Integers and booleans are checked apart from the table because they are read through their own
  // getters; no scale applies to them.
  const OdDgVariableValueVariant count = convertStoredValueToModelUnits(OdDgVariableValueVariant(OdInt32(7)), mm);
  EXPECT_EQ(OdDgVariableType::kInteger, count.getType());
  EXPECT_EQ(7, count.getIntegerValue());
  const OdDgVariableValueVariant flag = convertStoredValueToModelUnits(OdDgVariableValueVariant(true), mm);
  EXPECT_EQ(OdDgVariableType::kBoolean, flag.getType());
  EXPECT_TRUE(flag.getBooleanValue());
}

TEST(ParameterUnits, ModelValuesGoBackToStoredUnits)
{
  UnitDefinition feet; // internal units per metre: 10000 / 3048
  feet.numerator = 10000.0;
  feet.denominator = 3048.0;
  const OdDgVariableValueVariant values[] = {
    OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.25),
    OdDgVariableValueVariant(OdDgVariableType::kArea, 0.8),
    OdDgVariableValueVariant(OdDgVariableType::kAngle, 1.5),
    OdDgVariableValueVariant(OdDgVariableType::kScalar, 3.0),
  };
  for (const OdDgVariableValueVariant& v : values)
  {
    const OdDgVariableValueVariant inside = convertStoredValueToModelUnits(v, feet);
    const OdDgVariableValueVariant back = convertValueToStoredUnits(inside, feet);
    EXPECT_EQ(v.getType(), back.getType());
    // Scaling there and back may lose the last bits, with this factor and even more with its
    // square, so the comparison allows a small difference.
    EXPECT_NEAR(v.getRealValue(), back.getRealValue(), 1e-12) << v.getType();
  }
  // One metre stored is 10000 / 3048 feet inside.
  EXPECT_DOUBLE_EQ(10000.0 / 3048.0,
                   convertStoredValueToModelUnits(OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.0), feet)
                     .getRealValue());
  // The single conversions fix the direction, which the round trip cannot: it would still pass if
  // both functions used the inverse factor. Here 1.0 * 3048 / 10000 = 0.3048.
  EXPECT_DOUBLE_EQ(0.3048, convertValueToStoredUnits(OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.0), feet)
                             .getRealValue());
  EXPECT_EQ(5, convertValueToStoredUnits(OdDgVariableValueVariant(OdInt32(5)), feet).getIntegerValue());
}

// The records of local and item-type-based variables: defaults, retyping of
// the value on a type change, the expression a type change drops or keeps,
// values of the wrong type, and copies that own their expression.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "module/DgModule.h"
#include "variables/DgVariableElements.h"
#include "OdAnsiString.h"

using dgntest::narrow;

namespace
{
// Drives the two variable records directly, without elements or a list, and checks what each
// setter and copy leaves behind. Several tests run the local and the item-type-based record side
// by side, because they treat values alike but differ on a type change: the local record drops its
// expression and the other keeps it. A type is set before a value, since a value is taken only
// when its type equals the record's. Test expressions are a named variable over a single constant,
// and values are compared by type and by each stored field.
OdDgExpressionVariablePtr expressionOf(const char* name, OdInt32 constant)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setName(OdString(name));
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  // The factory returns the base item type, so this cast holds only because a constant item was
  // asked for above.
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(constant));
  e->setRootItem(item.get());
  return e;
}

// The expected state of a value. The real, integer and boolean fields exist side by side, whatever
// the type says, so each has its own entry.
struct Fields
{
  OdInt32 type;
  double real;
  OdInt32 integer;
  bool boolean;
};

// Reads all three fields regardless of the type, which works because the getters do not convert: a
// distance of 2.5 answers 0 as an integer. The text in what names the failing row.
void expectValue(const OdDgVariableValueVariant& v, const Fields& f, const std::string& what)
{
  EXPECT_EQ(v.getType(), f.type) << what;
  EXPECT_EQ(v.getRealValue(), f.real) << what;
  EXPECT_EQ(v.getIntegerValue(), f.integer) << what;
  EXPECT_EQ(v.getBooleanValue(), f.boolean) << what;
}

class VariableRecords : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(VariableRecords, NewRecordsHoldTheirDefaults)
{
  const OdDgLocalVariableImpl local;
  EXPECT_TRUE(local.getName().isEmpty());
  EXPECT_TRUE(local.getDisplayLabel().isEmpty());
  EXPECT_TRUE(local.getTypeName().isEmpty());
  EXPECT_TRUE(local.getUnitsName().isEmpty());
  EXPECT_TRUE(local.getValueText().isEmpty());
  EXPECT_EQ(local.getType(), OdDgVariableType::kNone);
  EXPECT_EQ(local.getDefinitionScope(), 0);
  EXPECT_FALSE(local.isReadOnly());
  // Visibility is the one flag here that starts out true.
  EXPECT_TRUE(local.isVisible());
  EXPECT_FALSE(local.hasExpression());
  // Type 0 is kNone, with every field at zero.
  expectValue(local.getValue(), {0, 0.0, 0, false}, "local value");

  const OdDgItemTypeBasedVariableImpl bound;
  EXPECT_TRUE(bound.getName().isEmpty());
  EXPECT_EQ(bound.getType(), OdDgVariableType::kNone);
  EXPECT_EQ(bound.getDefinitionScope(), 0);
  EXPECT_EQ(bound.getUnitsCode(), 0);
  EXPECT_TRUE(bound.isVisible());
  EXPECT_FALSE(bound.hasExpression());
  expectValue(bound.getValue(), {0, 0.0, 0, false}, "bound value");
}

TEST_F(VariableRecords, ATypeChangeTakesTheNewTypesOwnFieldWithoutConversion)
{
  // A distance of 2.5 that never held an integer or a boolean.
  struct Case
  {
    OdInt32 type;
    Fields expected;
  } cases[] = {
    {OdDgVariableType::kInteger, {4, 2.5, 0, false}},
    {OdDgVariableType::kBoolean, {5, 2.5, 0, false}},
    {OdDgVariableType::kAngle, {2, 2.5, 0, false}},
    {OdDgVariableType::kScalar, {3, 2.5, 0, false}},
    {OdDgVariableType::kArea, {6, 2.5, 0, false}},
    {OdDgVariableType::kNone, {0, 2.5, 0, false}},
    {7, {0, 2.5, 0, false}},
    {-3, {0, 2.5, 0, false}},
  };
  for (const Case& c : cases)
  {
    const std::string what = "type " + std::to_string(c.type);
    // New records for each row, so the integer and boolean fields have never been written.
    OdDgLocalVariableImpl local;
    local.setType(OdDgVariableType::kDistance);
    ASSERT_TRUE(local.setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.5)));
    local.setType(c.type);
    // The record keeps whatever code it was given, while its value falls back to type 0 for
    // unknown ones. After setType(7) the record answers 7 and the value 0.
    EXPECT_EQ(local.getType(), c.type) << what;
    expectValue(local.getValue(), c.expected, what + " local");

    OdDgItemTypeBasedVariableImpl bound;
    bound.setType(OdDgVariableType::kDistance);
    ASSERT_TRUE(bound.setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.5)));
    bound.setType(c.type);
    EXPECT_EQ(bound.getType(), c.type) << what;
    expectValue(bound.getValue(), c.expected, what + " bound");
  }
}

TEST_F(VariableRecords, RetypingBackFindsTheFormerField)
{
  OdDgLocalVariableImpl local;
  local.setType(OdDgVariableType::kInteger);
  ASSERT_TRUE(local.setValue(OdDgVariableValueVariant(OdInt32(5))));
  // The 5 stays in the integer field while the scalar reads the untouched real field, 0.0.
  // Changing back to integer therefore brings the 5 up again.
  local.setType(OdDgVariableType::kScalar);
  expectValue(local.getValue(), {3, 0.0, 5, false}, "scalar");
  local.setType(OdDgVariableType::kInteger);
  expectValue(local.getValue(), {4, 0.0, 5, false}, "integer again");
}

TEST_F(VariableRecords, ATypeChangeDropsOnlyALocalVariablesExpression)
{
  // The flag speaks for the local record only; the bound one is expected to keep its expression in
  // every row.
  struct Case
  {
    OdInt32 from;
    OdInt32 to;
    bool localKeeps;
  } cases[] = {
    {OdDgVariableType::kDistance, OdDgVariableType::kInteger, false},
    {OdDgVariableType::kInteger, OdDgVariableType::kBoolean, false},
    // The variable's own type: nothing changes.
    {OdDgVariableType::kDistance, OdDgVariableType::kDistance, true},
  };
  for (const Case& c : cases)
  {
    const std::string what = std::to_string(c.from) + " to " + std::to_string(c.to);
    // Both records are given the same expression object, so the local one dropping it must not
    // affect the bound one.
    OdDgExpressionVariablePtr expression = expressionOf("e", 3);
    OdDgLocalVariableImpl local;
    local.setType(c.from);
    local.setExpression(expression.get());
    local.setType(c.to);
    EXPECT_EQ(local.hasExpression(), c.localKeeps) << what;

    OdDgItemTypeBasedVariableImpl bound;
    bound.setType(c.from);
    bound.setExpression(expression.get());
    bound.setType(c.to);
    EXPECT_TRUE(bound.hasExpression()) << what;
    // Compared by pointer: the setter keeps the object it was given and makes no copy.
    EXPECT_EQ(bound.getExpression().get(), expression.get()) << what;
  }
}

TEST_F(VariableRecords, TheOwnTypeAgainRetypesAValueOfAnotherType)
{
  // A type outside the known codes leaves the value without type; giving
  // the variable that type again compares it with the value's type, so the
  // value is untyped again and the local record drops its expression.
  OdDgExpressionVariablePtr expression = expressionOf("e", 1);
  OdDgLocalVariableImpl local;
  // The value ends up with type 0 although the record says 7, and this mismatch is what the second
  // call runs into.
  local.setType(7);
  local.setExpression(expression.get());
  // Here 7 is compared with the value's 0, so the call counts as a change and the expression goes.
  local.setType(7);
  EXPECT_EQ(local.getType(), 7);
  expectValue(local.getValue(), {0, 0.0, 0, false}, "untyped");
  EXPECT_TRUE(local.getExpression().isNull());
  // Of the value's own type the expression stays.
  local.setType(OdDgVariableType::kDistance);
  // Set after the type change, which would otherwise have dropped it. Record and value now agree
  // on the type, so repeating the type has no effect.
  local.setExpression(expression.get());
  local.setType(OdDgVariableType::kDistance);
  EXPECT_EQ(local.getExpression().get(), expression.get());
}

TEST_F(VariableRecords, AValueOfAnotherTypeIsRefused)
{
  // The angle is the closest case: it uses the same real field as a distance and is still refused
  // for its type. The last entry, without a type, is refused as well.
  const OdDgVariableValueVariant offered[] = {
    OdDgVariableValueVariant(OdDgVariableType::kAngle, 1.0),
    OdDgVariableValueVariant(OdInt32(4)),
    OdDgVariableValueVariant(true),
    OdDgVariableValueVariant(),
  };
  for (const OdDgVariableValueVariant& v : offered)
  {
    const std::string what = "type " + std::to_string(v.getType());
    OdDgLocalVariableImpl local;
    local.setType(OdDgVariableType::kDistance);
    ASSERT_TRUE(local.setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 8.0)));
    EXPECT_FALSE(local.setValue(v)) << what;
    // Had the angle been taken, the real field would hold 1.0 instead of 8.0.
    expectValue(local.getValue(), {1, 8.0, 0, false}, what);

    OdDgItemTypeBasedVariableImpl bound;
    bound.setType(OdDgVariableType::kDistance);
    ASSERT_TRUE(bound.setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 8.0)));
    EXPECT_FALSE(bound.setValue(v)) << what;
    expectValue(bound.getValue(), {1, 8.0, 0, false}, what);
  }
}

TEST_F(VariableRecords, ACopyOwnsASeparateExpression)
{
  OdDgLocalVariableImpl source;
  source.setName(OdString("width"));
  source.setDisplayLabel(OdString("Width"));
  source.setTypeName(OdString("Odd"));
  source.setUnitsName(OdString("mm"));
  // The type comes before the value and the expression: the value must match it, and a later type
  // change would drop the expression.
  source.setType(OdDgVariableType::kDistance);
  source.setDefinitionScope(1);
  // Read-only and visible are both set opposite to their defaults, so a flag the copy missed would
  // show.
  source.setReadOnly(true);
  source.setVisible(false);
  source.setValueText(OdString("12"));
  ASSERT_TRUE(source.setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 12.0)));
  // The temporary pointer ends with this statement, so from here on the record's own reference
  // keeps the expression alive.
  source.setExpression(expressionOf("e", 12).get());

  OdDgLocalVariableImpl copy;
  copy.copyFrom(source);
  EXPECT_EQ(narrow(copy.getName()), "width");
  EXPECT_EQ(narrow(copy.getDisplayLabel()), "Width");
  EXPECT_EQ(narrow(copy.getTypeName()), "Odd");
  EXPECT_EQ(narrow(copy.getUnitsName()), "mm");
  EXPECT_EQ(copy.getType(), OdDgVariableType::kDistance);
  EXPECT_EQ(copy.getDefinitionScope(), 1);
  EXPECT_TRUE(copy.isReadOnly());
  EXPECT_FALSE(copy.isVisible());
  EXPECT_EQ(narrow(copy.getValueText()), "12");
  expectValue(copy.getValue(), {1, 12.0, 0, false}, "copied value");
  ASSERT_TRUE(copy.hasExpression());
  // A separate object with the same data and text, unlike setExpression, which shares the one it
  // is given.
  EXPECT_NE(copy.getExpression().get(), source.getExpression().get());
  EXPECT_EQ(copy.getExpression()->getData(), source.getExpression()->getData());
  EXPECT_EQ(narrow(copy.getExpression()->toString()), narrow(source.getExpression()->toString()));

  // Changing the copy's tree leaves the source's alone.
  const OdString before = source.getExpression()->toString();
  // Replaces the root constant 12 with 99 in the copy only. If the two records shared a tree, the
  // source's text would change too.
  copy.getExpression()->setRootItem(expressionOf("f", 99)->getRootItem().get());
  EXPECT_EQ(narrow(source.getExpression()->toString()), narrow(before));
  EXPECT_NE(narrow(copy.getExpression()->toString()), narrow(before));
}

TEST_F(VariableRecords, ACopyOfAVariableWithoutExpressionKeepsTheTargets)
{
  OdDgExpressionVariablePtr kept = expressionOf("kept", 1);
  OdDgLocalVariableImpl local;
  local.setExpression(kept.get());
  // The source is a default record, so it has no expression to hand over, and copyFrom does not
  // clear the target's. A copy equal in every part needs a target without an expression of its
  // own.
  local.copyFrom(OdDgLocalVariableImpl());
  EXPECT_EQ(local.getExpression().get(), kept.get());

  OdDgItemTypeBasedVariableImpl source;
  source.setName(OdString("Length"));
  source.setUnitsCode(7);
  source.setType(OdDgVariableType::kDistance);
  source.setDefinitionScope(1);
  source.setVisible(false);
  ASSERT_TRUE(source.setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 3.0)));
  OdDgItemTypeBasedVariableImpl bound;
  bound.setExpression(kept.get());
  // The target has no type yet. Copying brings type and value over together, so the type check of
  // setValue does not stand in the way.
  bound.copyFrom(source);
  EXPECT_EQ(narrow(bound.getName()), "Length");
  EXPECT_EQ(bound.getUnitsCode(), 7);
  EXPECT_EQ(bound.getType(), OdDgVariableType::kDistance);
  EXPECT_EQ(bound.getDefinitionScope(), 1);
  EXPECT_FALSE(bound.isVisible());
  expectValue(bound.getValue(), {1, 3.0, 0, false}, "bound copy");
  // The bound record follows the same rule as the local one: the very same expression object is
  // still there.
  EXPECT_EQ(bound.getExpression().get(), kept.get());
}

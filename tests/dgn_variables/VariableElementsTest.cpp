// The variable elements and the variables list: their classes, the checks a
// variable outside a list passes, the refusals reported by the setters,
// clones, and the list's units and changed flag.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "module/DgModule.h"
#include "variables/DgVariableElements.h"
#include "OdAnsiString.h"
#include "OdError.h"

using dgntest::narrow;
using dgntest::constantExpression;

namespace
{
// Exercises variable elements and the variables list as freshly created objects, with no variable
// placed in a list. The element setters are the guarded path and answer true or false, while
// record() reaches the data beneath and lets a test plant a state the element would refuse, such
// as an expression. Each test plants its state that way, calls a guarded setter, a clone or a
// copy, and then reads back through the getters what was kept.
class VariableElements : public ::testing::Test
{
protected:
  // As a fixture member it is built before a test body starts and destroyed after the body's own
  // smart pointers have been released, so the elements live entirely within it.
  OdDgModuleScope module;
};
} // namespace

TEST_F(VariableElements, ClassesAnswerTheirTypeAndSubtype)
{
  struct Case
  {
    OdDgElementPtr element;
    const char* name;
    OdInt32 subtype;
  } cases[] = {
    {OdDgVariablesList::createObject(), "OdDgVariablesList", 8},
    {OdDgVariable::createObject(), "OdDgVariable", 9},
    {OdDgItemTypeBasedVariable::createObject(), "OdDgItemTypeBasedVariable", 10},
  };
  for (const Case& c : cases)
  {
    // Stops on a null element, because the lines below dereference it.
    ASSERT_FALSE(c.element.isNull()) << c.name;
    EXPECT_EQ(narrow(c.element->isA()->name()), c.name);
    EXPECT_EQ(c.element->getElementType(), 107) << c.name;
    EXPECT_EQ(c.element->getElementSubType(), c.subtype) << c.name;
    // The record's own numbers must agree with the element's. The subtype is signed in one and
    // unsigned in the other, hence the cast.
    EXPECT_EQ(c.element->recordType(), 107) << c.name;
    EXPECT_EQ(c.element->recordSubType(), OdUInt32(c.subtype)) << c.name;
  }
}

TEST_F(VariableElements, AVariableOutsideAListTakesAnyEncodedName)
{
  // The setter answers true even when the text it stores differs from the text given: the space,
  // code 0x20, is held as __x0020__, so "a b" reads back as "a__x0020__b".
  struct Case
  {
    const char* given;
    const char* stored;
  } cases[] = {
    {"width", "width"},
    {"a b", "a__x0020__b"},
    {"", ""},
  };
  // One variable is renamed by every row. The last row leaves it with the empty name, which the
  // check after the loop then sets again.
  OdDgVariablePtr v = OdDgVariable::createObject();
  for (const Case& c : cases)
  {
    EXPECT_TRUE(v->setName(OdString(c.given))) << c.given;
    EXPECT_EQ(narrow(v->getName()), c.stored) << c.given;
  }
  // Its current name again is no clash with itself.
  EXPECT_TRUE(v->setName(OdString("")));
}

TEST_F(VariableElements, OutsideAListOnlyANullExpressionIsTaken)
{
  OdDgVariablePtr local = OdDgVariable::createObject();
  OdDgItemTypeBasedVariablePtr bound = OdDgItemTypeBasedVariable::createObject();
  // The type has to be set before the value, since a new variable has none and a value of another
  // type is refused. The bound variable gets its type through the record.
  local->setType(OdDgVariableType::kInteger);
  bound->record().setType(OdDgVariableType::kInteger);
  ASSERT_TRUE(local->setValue(OdDgVariableValueVariant(OdInt32(3))));
  ASSERT_TRUE(bound->setValue(OdDgVariableValueVariant(OdInt32(3))));

  // The constant 4 differs from the stored 3, so finding 3 at the end shows that the refused
  // expression left the value alone.
  OdDgExpressionVariablePtr expression = constantExpression(4);
  EXPECT_FALSE(local->setExpression(expression));
  EXPECT_FALSE(bound->setExpression(expression));
  EXPECT_FALSE(local->hasExpression());
  EXPECT_FALSE(bound->hasExpression());

  // An empty pointer asks for no expression, which needs no list to resolve anything.
  OdDgExpressionVariablePtr none;
  EXPECT_TRUE(local->setExpression(none));
  EXPECT_TRUE(bound->setExpression(none));
  EXPECT_EQ(local->getValue().getIntegerValue(), 3);
  EXPECT_EQ(bound->getValue().getIntegerValue(), 3);
}

TEST_F(VariableElements, SettersReportWhatTheyRefuse)
{
  OdDgVariablePtr local = OdDgVariable::createObject();
  local->setType(OdDgVariableType::kDistance);
  EXPECT_TRUE(local->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.0)));
  // Another type.
  EXPECT_FALSE(local->setValue(OdDgVariableValueVariant(OdInt32(9))));
  // Neither the type nor the number may move: a refused integer 9 leaves a distance of 2.0.
  EXPECT_EQ(local->getValue().getType(), OdDgVariableType::kDistance);
  EXPECT_EQ(local->getValue().getRealValue(), 2.0);
  // A computed variable takes no value of its own.
  local->record().setExpression(constantExpression(1).get());
  // The type matches this time, so the expression alone causes the refusal.
  EXPECT_FALSE(local->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 5.0)));
  EXPECT_EQ(local->getValue().getRealValue(), 2.0);

  OdDgItemTypeBasedVariablePtr bound = OdDgItemTypeBasedVariable::createObject();
  bound->record().setType(OdDgVariableType::kBoolean);
  EXPECT_TRUE(bound->setValue(OdDgVariableValueVariant(true)));
  EXPECT_FALSE(bound->setValue(OdDgVariableValueVariant(OdDgVariableType::kScalar, 1.0)));
  EXPECT_TRUE(bound->getValue().getBooleanValue());
  bound->record().setExpression(constantExpression(1).get());
  // The held value is true, so a false that slipped through would show in the next check.
  EXPECT_FALSE(bound->setValue(OdDgVariableValueVariant(false)));
  EXPECT_TRUE(bound->getValue().getBooleanValue());
}

TEST_F(VariableElements, ATypeChangeOfALocalVariableDropsItsExpression)
{
  OdDgVariablePtr local = OdDgVariable::createObject();
  local->setType(OdDgVariableType::kDistance);
  OdDgExpressionVariablePtr expression = constantExpression(2);
  // Planted through the record, as the element's own setter takes no expression outside a list.
  local->record().setExpression(expression.get());
  // Setting the type it already has must not count as a change, otherwise the expression would be
  // lost here.
  local->setType(OdDgVariableType::kDistance);
  EXPECT_TRUE(local->hasExpression());
  local->setType(OdDgVariableType::kInteger);
  EXPECT_FALSE(local->hasExpression());
  EXPECT_EQ(local->getType(), OdDgVariableType::kInteger);
  // The integer field was never filled, so it reads 0.
  EXPECT_EQ(local->getValue().getIntegerValue(), 0);
}

TEST_F(VariableElements, AClonedVariableOwnsItsExpression)
{
  OdDgVariablePtr local = OdDgVariable::createObject();
  ASSERT_TRUE(local->setName(OdString("depth")));
  local->setType(OdDgVariableType::kScalar);
  local->setReadOnly(true);
  local->record().setExpression(constantExpression(6).get());
  OdDgVariablePtr copy = local->clone();
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy.get(), local.get());
  EXPECT_EQ(narrow(copy->getName()), "depth");
  EXPECT_EQ(copy->getType(), OdDgVariableType::kScalar);
  EXPECT_TRUE(copy->isReadOnly());
  ASSERT_TRUE(copy->hasExpression());
  // Different objects with equal data: the clone has its own expression, and the two variables do
  // not share one.
  EXPECT_NE(copy->getExpression().get(), local->getExpression().get());
  EXPECT_EQ(copy->getExpression()->getData(), local->getExpression()->getData());
  // A clone has not been added to a drawing, so it has no id yet.
  EXPECT_TRUE(copy->elementId().isNull());

  OdDgItemTypeBasedVariablePtr bound = OdDgItemTypeBasedVariable::createObject();
  bound->record().setName(OdString("Height"));
  bound->record().setUnitsCode(3);
  bound->record().setExpression(constantExpression(6).get());
  OdDgItemTypeBasedVariablePtr boundCopy = bound->clone();
  ASSERT_FALSE(boundCopy.isNull());
  EXPECT_EQ(narrow(boundCopy->getName()), "Height");
  EXPECT_EQ(boundCopy->getUnitsCode(), 3);
  ASSERT_TRUE(boundCopy->hasExpression());
  EXPECT_NE(boundCopy->getExpression().get(), bound->getExpression().get());
}

TEST_F(VariableElements, OpeningAVariableOutsideAListHoldsNothing)
{
  OdDgVariablePtr local = OdDgVariable::createObject();
  // With no list to open, the call still succeeds, and callers can pair it with subClose without a
  // special case.
  EXPECT_EQ(local->subOpen(kDgForWrite), eOk);
  local->setVisible(false);
  EXPECT_FALSE(local->isVisible());
  EXPECT_EQ(local->subClose(), eOk);
}

TEST_F(VariableElements, ANewListHoldsTheDefaultUnitAndIsChanged)
{
  OdDgVariablesListPtr list = OdDgVariablesList::createObject();
  const UnitDefinition units = list->getUnitsInfo();
  EXPECT_EQ(units.base, 0u);
  EXPECT_EQ(units.system, 0u);
  EXPECT_EQ(units.numerator, 1.0);
  EXPECT_EQ(units.denominator, 1.0);
  EXPECT_TRUE(units.label.isEmpty());
  // A new list counts as changed until the flag is cleared explicitly.
  EXPECT_TRUE(list->getModifiedFlag());
  EXPECT_TRUE(list->localVariableIds().empty());
  EXPECT_TRUE(list->itemTypeBasedVariableIds().empty());
  EXPECT_TRUE(list->variationSetIds().empty());
  list->setModifiedFlag(false);
  EXPECT_FALSE(list->getModifiedFlag());
}

TEST_F(VariableElements, AUnitWithAZeroDenominatorIsRefused)
{
  // The denominator alone decides: 0/0 is refused like 1/0, while 1/3 is accepted although it has
  // no exact binary value.
  struct Case
  {
    double numerator;
    double denominator;
    OdResult expected;
  } cases[] = {
    {1000.0, 1.0, eOk},
    {1.0, 0.0, eInvalidInput},
    {0.0, 0.0, eInvalidInput},
    {1.0, 3.0, eOk},
  };
  for (const Case& c : cases)
  {
    // A new list for each row, so a refused unit is checked against the default denominator 1.0
    // and not against the unit of an earlier row.
    OdDgVariablesListPtr list = OdDgVariablesList::createObject();
    UnitDefinition units;
    units.numerator = c.numerator;
    units.denominator = c.denominator;
    units.label = OdString("mm");
    EXPECT_EQ(list->setUnitsInfo(units), c.expected) << c.numerator << "/" << c.denominator;
    const UnitDefinition held = list->getUnitsInfo();
    if (c.expected == eOk)
    {
      EXPECT_TRUE(held == units);
    }
    else
    {
      EXPECT_EQ(held.denominator, 1.0);
    }
  }
}

TEST_F(VariableElements, ACopyTakesTheRecordAlong)
{
  OdDgVariablePtr source = OdDgVariable::createObject();
  ASSERT_TRUE(source->setName(OdString("span")));
  source->setType(OdDgVariableType::kDistance);
  ASSERT_TRUE(source->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 7.5)));
  source->record().setExpression(constantExpression(7).get());
  OdDgVariablePtr target = OdDgVariable::createObject();
  target->copyFrom(source.get());
  EXPECT_EQ(narrow(target->getName()), "span");
  EXPECT_EQ(target->getValue().getRealValue(), 7.5);
  ASSERT_TRUE(target->hasExpression());
  // The copy gets an expression object of its own, as a clone does.
  EXPECT_NE(target->getExpression().get(), source->getExpression().get());

  OdDgItemTypeBasedVariablePtr bound = OdDgItemTypeBasedVariable::createObject();
  bound->record().setName(OdString("Width"));
  bound->record().setUnitsCode(2);
  OdDgItemTypeBasedVariablePtr boundTarget = OdDgItemTypeBasedVariable::createObject();
  boundTarget->copyFrom(bound.get());
  EXPECT_EQ(narrow(boundTarget->getName()), "Width");
  EXPECT_EQ(boundTarget->getUnitsCode(), 2);

  // Another class is refused before anything changes.
  EXPECT_THROW(target->copyFrom(bound.get()), OdError);
  // The source is named "Width", so a copy that had begun before the class check would show here.
  EXPECT_EQ(narrow(target->getName()), "span");
}

// Variables in a list of a model: adding them, the name check, renaming in
// the list's name map, the list held open and marked while a variable
// changes, and expressions that keep a variable's value when it changes its
// type or is erased.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"
#include "OdError.h"

using dgntest::narrow;
using dgntest::errorOf;

namespace
{
// Helpers that create a variable, fill it and add it to the fixture's list, in that order: the
// list checks the name at the moment of adding, so a variable must be named before it goes in.
class VariablesList : public dgntest::VariablesListFixture
{
protected:
  VariablesList() : dgntest::VariablesListFixture("variables_list") {}

  // Returns the same object the list now holds, so a test can change it directly and watch the
  // list react. The value is written just for a distance: with another type the `value` argument
  // is ignored, and the variable keeps what setType leaves it.
  OdDgVariablePtr local(const char* name, OdInt32 type = OdDgVariableType::kDistance, double value = 0.0)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(name)));
    v->setType(type);
    if (type == OdDgVariableType::kDistance)
    {
      EXPECT_TRUE(v->setValue(OdDgVariableValueVariant(type, value)));
    }
    list->addLocalVariable(v.get());
    return v;
  }

  // Name and type go straight into the record, without the result check that setName of a local
  // variable gets. The type is a scalar, and a test that adds a second variable of this name has
  // to pick another type to provoke a refusal.
  OdDgItemTypeBasedVariablePtr bound(const char* name)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(name));
    v->record().setType(OdDgVariableType::kScalar);
    list->addItemTypeBasedVariable(v.get());
    return v;
  }

public:
  // An expression that reads `source` by id.
  static OdDgExpressionVariablePtr readingOf(const OdDgElementId& source)
  {
    // Static and public so that the lifetime test, which does not use this fixture, can build the
    // same expression. The reference is the root itself, so when a variable's value takes the
    // place of the reference, the whole expression turns into one constant, which is what the
    // tests look for.
    OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
    OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableById);
    static_cast<OdDgVariableIdValue*>(item.get())->setVariableId(source);
    e->setRootItem(item.get());
    return e;
  }
};
} // namespace

TEST_F(VariablesList, AddedVariablesBelongToTheList)
{
  OdDgVariablePtr a = local("a");
  OdDgVariablePtr b = local("b");
  OdDgItemTypeBasedVariablePtr p = bound("p");
  ASSERT_EQ(list->localVariableIds().size(), 2u);
  EXPECT_EQ(list->localVariableIds()[0], a->elementId());
  EXPECT_EQ(list->localVariableIds()[1], b->elementId());
  ASSERT_EQ(list->itemTypeBasedVariableIds().size(), 1u);
  EXPECT_EQ(list->itemTypeBasedVariableIds()[0], p->elementId());
  // One counter serves both kinds of variables: two local ones and one bound one make three ids.
  EXPECT_EQ(list->createdIdCount(), 3);
  // One variable of each kind goes through the same checks, since both kinds are held by the list
  // in the same way.
  for (OdDgElement* e : {static_cast<OdDgElement*>(a.get()), static_cast<OdDgElement*>(p.get())})
  {
    EXPECT_EQ(e->storedOwnerId(), list->elementId());
    // A held variable is outside the database (handle 0): it answers no owner, but keeps its list as the stored one.
    EXPECT_TRUE(e->ownerId().isNull());
    EXPECT_EQ(e->elementId().getHandle(), 0u);
    // Although its handle is 0, the id still opens the very object that was added, not a copy of
    // it.
    EXPECT_EQ(e->elementId().openObject().get(), e);
    EXPECT_EQ(OdDgVariableElementBase::owningList(*e).get(), list.get());
  }
  EXPECT_EQ(list->localVariableNames().at(OdString("b")), b->elementId());
  EXPECT_EQ(narrow(getVariableNameById(a->elementId())), "a");
  EXPECT_EQ(narrow(getVariableNameById(p->elementId())), "p");
}

TEST_F(VariablesList, AddingRefusesWhatTheListCannotTake)
{
  local("a");
  bound("p");
  OdDgVariablePtr unnamed = OdDgVariable::createObject();
  OdDgVariablePtr again = OdDgVariable::createObject();
  // Outside a list there is nothing to compare the name with, so a second "a" can be named freely.
  // The clash shows up when the variable is added.
  again->setName(OdString("a"));
  OdDgItemTypeBasedVariablePtr boundAgain = OdDgItemTypeBasedVariable::createObject();
  boundAgain->record().setName(OdString("p"));
  // Of the same type it would update the list's own.
  boundAgain->record().setType(OdDgVariableType::kDistance);
  // The rows share one list holding "a" and "p", and none of them may change it, so their order
  // does not matter.
  struct Case
  {
    const char* what;
    std::function<void()> add;
    OdResult expected;
  } cases[] = {
    {"null", [&] { list->addLocalVariable(nullptr); }, eNullPtr},
    {"null bound", [&] { list->addItemTypeBasedVariable(nullptr); }, eNullPtr},
    {"no name", [&] { list->addLocalVariable(unnamed.get()); }, eEmptyRecordName},
    {"used name", [&] { list->addLocalVariable(again.get()); }, eDuplicateRecordName},
    {"used bound name", [&] { list->addItemTypeBasedVariable(boundAgain.get()); }, eDuplicateRecordName},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(c.add), c.expected) << c.what;
  // A refused add leaves nothing behind: the lists still hold the first "a" and "p" alone, and the
  // refused variable was given no id.
  EXPECT_EQ(list->localVariableIds().size(), 1u);
  EXPECT_EQ(list->itemTypeBasedVariableIds().size(), 1u);
  EXPECT_TRUE(again->elementId().isNull());
}

TEST_F(VariablesList, ANameOfAnotherVariableOfTheListIsRefused)
{
  OdDgVariablePtr a = local("a");
  local("b");
  bound("p");
  // The rows run in order on the same variable, and `stored` is its name after the attempt. A
  // refused row leaves the name before it, so "a" stands through the first three. "B" is accepted
  // although "b" is in use, because case counts. The space in the last name is stored as its code,
  // hexadecimal 20, between double underscores.
  struct Case
  {
    const char* name;
    bool taken;
    const char* stored;
  } cases[] = {
    {"b", false, "a"},
    {"p", false, "a"},
    {"a", true, "a"},
    {"B", true, "B"},
    {"new name", true, "new__x0020__name"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(a->setName(OdString(c.name)), c.taken) << c.name;
    EXPECT_EQ(narrow(a->getName()), c.stored) << c.name;
  }
  // The list finds the variable under its last name only.
  EXPECT_EQ(list->localVariableNames().count(OdString("a")), 0u);
  EXPECT_EQ(list->localVariableNames().count(OdString("B")), 0u);
  EXPECT_EQ(list->localVariableNames().at(OdString("new__x0020__name")), a->elementId());
}

// A changed variable changes its list, open for write or not: a list that
// was not marked would save its old content.
TEST_F(VariablesList, AChangedVariableMarksItsList)
{
  OdDgVariablePtr a = local("a");
  // Adding a variable touches the list too, so the flag is cleared before each step below. A set
  // flag afterwards can then come from nothing but the change under test.
  list->setModifiedFlag(false);
  a->setDisplayLabel(OdString("A"));
  EXPECT_TRUE(list->getModifiedFlag());
  list->setModifiedFlag(false);
  ASSERT_EQ(a->subOpen(kDgForWrite), eOk);
  // Opened twice: the list is taken once and kept.
  ASSERT_EQ(a->subOpen(kDgForWrite), eOk);
  a->setReadOnly(true);
  EXPECT_TRUE(list->getModifiedFlag());
  // A single close follows two opens. The next change, made with the variable no longer open for
  // write, must still reach the list and mark it.
  a->subClose();
  list->setModifiedFlag(false);
  a->setVisible(false);
  EXPECT_TRUE(list->getModifiedFlag());
  EXPECT_FALSE(a->isVisible());
  list->setModifiedFlag(false);
  OdDgVariablePtr b = local("b");
  // Cleared a second time, after "b" was added, so that the erasing is what sets the flag.
  list->setModifiedFlag(false);
  ASSERT_EQ(b->erase(true), eOk);
  EXPECT_TRUE(list->getModifiedFlag());
  // A variable outside a list changes alone.
  OdDgVariablePtr loose = OdDgVariable::createObject();
  loose->setDisplayLabel(OdString("L"));
  EXPECT_EQ(narrow(loose->getDisplayLabel()), "L");
}

TEST_F(VariablesList, OtherExpressionsKeepTheValueOfAVariableThatChangesType)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 2.5);
  OdDgVariablePtr b = local("b");
  OdDgItemTypeBasedVariablePtr p = bound("p");
  // Two expression objects of the same content, one for a local and one for a bound variable: the
  // retyping of `a` has to find its readers among both kinds.
  OdDgExpressionVariablePtr forB = readingOf(a->elementId());
  OdDgExpressionVariablePtr forP = readingOf(a->elementId());
  // Setting the expression through the record keeps this very object, unlike setExpression of the
  // variable, which puts a checked copy in its place. That is why the test can go on looking at
  // forB and forP.
  b->record().setExpression(forB.get());
  p->record().setExpression(forP.get());

  // From here `a` is an integer, but its readers must keep the 2.5 it had as a distance, neither
  // rounded to 2 nor reset to 0.
  a->setType(OdDgVariableType::kInteger);
  for (const OdDgExpressionVariablePtr& e : {forB, forP})
  {
    const OdDgConstantValue* c = dynamic_cast<const OdDgConstantValue*>(e->getRootItem().get());
    // A null here means that the root is something other than a constant, such as the old
    // reference. The assert also protects the dereference below.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getValue().getDoubleValue(), 2.5);
  }
  // The constant was put into the expression the variable already held; the expression object
  // itself was not exchanged.
  EXPECT_EQ(b->getExpression().get(), forB.get());

  // Its own type again: the value stays, and the other expressions hold
  // it in place of the reference all the same.
  OdDgVariablePtr d = local("d", OdDgVariableType::kDistance, 4.0);
  OdDgExpressionVariablePtr again = readingOf(d->elementId());
  b->record().setExpression(again.get());
  // Before the retyping the root is still the reference, so the constant found further down is the
  // work of setType and not of setExpression.
  ASSERT_NE(dynamic_cast<OdDgVariableIdValue*>(again->getRootItem().get()), nullptr);
  d->setType(OdDgVariableType::kDistance);
  EXPECT_EQ(d->getType(), OdDgVariableType::kDistance);
  EXPECT_EQ(d->getValue().getRealValue(), 4.0);
  const OdDgConstantValue* c = dynamic_cast<const OdDgConstantValue*>(again->getRootItem().get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getValue().getDoubleValue(), 4.0);
}

TEST_F(VariablesList, OtherExpressionsKeepTheValueOfAnErasedVariable)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 4.0);
  OdDgVariablePtr b = local("b");
  OdDgExpressionVariablePtr forB = readingOf(a->elementId());
  b->record().setExpression(forB.get());
  // Erasing has the same effect on readers as retyping: the reference to `a` gives way to the
  // constant 4.0, its last value, so forB does not depend on the erased variable any more.
  ASSERT_EQ(a->erase(true), eOk);
  const OdDgConstantValue* c = dynamic_cast<const OdDgConstantValue*>(forB->getRootItem().get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getValue().getDoubleValue(), 4.0);
  // Its name is free again.
  EXPECT_NO_THROW(local("a"));
}

TEST_F(VariablesList, ANonNullExpressionIsTakenAsTheListsCheckedCopy)
{
  OdDgVariablePtr a = local("a");
  OdDgVariablePtr b = local("b");
  OdDgExpressionVariablePtr given = readingOf(a->elementId());
  // A second pointer to the same expression. setExpression takes its argument by reference and
  // points it at the list's copy, while `given` keeps the original for the comparison below.
  OdDgExpressionVariablePtr e = given;
  ASSERT_TRUE(b->setExpression(e));
  ASSERT_TRUE(b->hasExpression());
  EXPECT_EQ(b->getExpression().get(), e.get());
  EXPECT_NE(e.get(), given.get());
  // The copy still refers to `a` by its id; checking does not turn the reference into a name or a
  // value.
  const OdDgVariableIdValue* ref = dynamic_cast<const OdDgVariableIdValue*>(e->getRootItem().get());
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->getVariableId(), a->elementId());

  // Outside a list nothing checks it: refused.
  OdDgVariablePtr alone = OdDgVariable::createObject();
  // The expression itself is sound and names a variable that exists. It is refused because `alone`
  // has no list to check it, and the variable is left without an expression.
  OdDgExpressionVariablePtr forAlone = readingOf(a->elementId());
  EXPECT_FALSE(alone->setExpression(forAlone));
  EXPECT_FALSE(alone->hasExpression());
}

TEST(VariablesListLifetime, AVariableHeldBeyondItsListLosesItsId)
{
  // Declared first and therefore destroyed last, after the smart pointers below it have let go of
  // their objects.
  OdDgModuleScope module;
  OdDgVariablesListPtr list = OdDgVariablesList::createObject();
  OdDgVariablePtr kept = OdDgVariable::createObject();
  kept->setName(OdString("kept"));
  OdDgVariablePtr dropped = OdDgVariable::createObject();
  dropped->setName(OdString("dropped"));
  list->addLocalVariable(kept.get());
  list->addLocalVariable(dropped.get());
  ASSERT_FALSE(kept->elementId().isNull());
  // The kept variable reads the dropped one, and a kept set holds values
  // of both: neither may keep ids of the list's children once it is gone.
  dropped->setType(OdDgVariableType::kScalar);
  // The 1.5 has to be in place before the list goes away, because it is the value that will
  // replace the reference in the kept variable's expression.
  ASSERT_TRUE(dropped->setValue(OdDgVariableValueVariant(OdDgVariableType::kScalar, 1.5)));
  kept->setType(OdDgVariableType::kScalar);
  kept->record().setExpression(VariablesList::readingOf(dropped->elementId()).get());
  OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(list->addVariationSet(OdString("S")).openObject().get());
  ASSERT_FALSE(set.isNull());
  // A new set starts with a value for each of the two variables already in the list.
  EXPECT_EQ(set->record().values().size(), 2u);
  // The test gives up its own hold on `dropped` first, so the list is what still keeps it. When
  // the list goes next, `dropped` goes with it, while `kept` and `set` live on through the
  // pointers here.
  dropped.release();
  list.release();
  EXPECT_TRUE(kept->elementId().isNull());
  EXPECT_EQ(narrow(kept->getName()), "kept");
  ASSERT_TRUE(kept->hasExpression());
  // The reference has become the constant 1.5, printed with six decimals. It also evaluates with
  // an empty value map below, which a reference to another variable could not do.
  EXPECT_EQ(narrow(kept->getExpression()->toString()), "1.500000");
  OdDgVariableValueVariant result;
  ASSERT_TRUE(kept->getExpression()->evaluate(OdDgVariableValuesMap(), result));
  EXPECT_EQ(result.getRealValue(), 1.5);
  // The values were keyed by ids of the list's children, so the set drops them together with the
  // list.
  EXPECT_TRUE(set->record().values().empty());
  EXPECT_EQ(set->getVariableCount(), 0u);
}

TEST_F(VariablesList, VariablesAreFoundByTheirCurrentName)
{
  OdDgVariablePtr a = local("a");
  OdDgVariablePtr gone = local("gone");
  OdDgItemTypeBasedVariablePtr p = bound("p");
  ASSERT_TRUE(a->setName(OdString("renamed")));
  ASSERT_EQ(gone->erase(true), eOk);
  // A stale entry: the map still names `a` under a name it no longer has.
  list->cacheVariableName(false, OdString("old"), a->elementId());
  // `local` is the answer of the search among local variables, `any` that of the search over both
  // kinds. They differ for "p", which is bound: null for the first, its id for the second. The two
  // "gone" rows show that an erased variable is found just when erased ones are not skipped.
  struct Case
  {
    const char* name;
    bool skipErased;
    OdDgElementId local;
    OdDgElementId any;
  } cases[] = {
    {"renamed", true, a->elementId(), a->elementId()},
    {"a", true, OdDgElementId(), OdDgElementId()},
    {"old", true, OdDgElementId(), OdDgElementId()},
    {"p", true, OdDgElementId(), p->elementId()},
    {"P", true, OdDgElementId(), OdDgElementId()},
    {"gone", true, OdDgElementId(), OdDgElementId()},
    {"gone", false, gone->elementId(), gone->elementId()},
    {"", true, OdDgElementId(), OdDgElementId()},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(list->getLocalVariable(OdString(c.name), c.skipErased), c.local) << c.name;
    EXPECT_EQ(list->getVariable(OdString(c.name), c.skipErased), c.any) << c.name;
  }
  EXPECT_EQ(list->getItemTypeBasedVariable(OdString("p")), p->elementId());
  EXPECT_EQ(list->getItemTypeBasedVariable(OdString("renamed")), OdDgElementId());
  // Looking up "old" led to `a`, whose name is "renamed" by now, so the lookup answered null. The
  // outdated entry is no longer in the map afterwards.
  EXPECT_EQ(list->localVariableNames().count(OdString("old")), 0u);
}

TEST_F(VariablesList, AVariableWhoseOwnerIsNoListRefusesToOpenForWrite)
{
  OdDgVariablePtr a = local("a");
  // The stored owner now names an element that exists but is a model and not a list, so there is
  // no list to take and mark for a write.
  a->storeOwnerId(model->elementId());
  // The failure is an exception here, not a returned error code. Opening for read needs no list
  // and still succeeds.
  EXPECT_THROW(a->subOpen(kDgForWrite), OdError);
  EXPECT_EQ(a->subOpen(kDgForRead), eOk);
}

TEST_F(VariablesList, IdsOfTheListsChildrenKeyMapsApart)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 1.0);
  OdDgVariablePtr b = local("b", OdDgVariableType::kDistance, 2.0);
  OdDgItemTypeBasedVariablePtr p = bound("p");
  OdDgVariableValuesMap values;
  values[a->elementId()] = a->getValue();
  values[b->elementId()] = b->getValue();
  values[p->elementId()] = p->getValue();
  // All three variables have the handle 0. Keys compared by handle would fall together into one
  // entry; three entries show that the ids are told apart in another way.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[a->elementId()].getRealValue(), 1.0);
  EXPECT_EQ(values[b->elementId()].getRealValue(), 2.0);
  // The two rules an ordered map needs from its keys: no id comes before itself, and of two
  // different ids exactly one comes before the other.
  EXPECT_FALSE(a->elementId() < a->elementId());
  EXPECT_NE(a->elementId() < b->elementId(), b->elementId() < a->elementId());
}

// Expressions naming the list's variables: a reference by name finds the
// variable of exactly that name among the values given, one by id its own
// entry, and both print the variable's name.
TEST_F(VariablesList, ExpressionsReadTheValuesOfTheVariablesTheyName)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 1.5);
  OdDgVariablePtr b = local("b", OdDgVariableType::kDistance, 2.0);
  OdDgVariableValuesMap values;
  values[a->elementId()] = a->getValue();
  values[b->elementId()] = b->getValue();
  // Builds a reference that carries just a name, with no check that such a variable exists. It is
  // resolved at evaluation, which lets the loop below try names that lead nowhere.
  auto byName = [](const char* n) {
    OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableByName);
    static_cast<OdDgVariableValue*>(item.get())->setVariableName(OdString(n));
    return item;
  };
  // Operand 0 is the left side and operand 1 the right one. The temporaries passed in live until
  // the end of the whole statement, so their raw pointers stay valid while the tree is put
  // together.
  auto binary = [](OdUInt32 code, OdDgExpressionItem* l, OdDgExpressionItem* r) {
    OdDgExpressionItemPtr item = createExpressionItem(code);
    item->setOperand(0, l);
    item->setOperand(1, r);
    return item;
  };
  OdDgExpressionItemPtr two = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(two.get())->setValue(OdDgExpressionConstValueVariant(OdInt32(2)));
  OdDgExpressionItemPtr idOfB = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(idOfB.get())->setVariableId(b->elementId());

  // a * 2 + b: a distance times a number is a distance, and so is the sum.
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  // `a` is reached by name and `b` by id in one expression. With the values given this is 1.5 * 2
  // + 2.0 = 5.0, and the integer factor does not change the distance type of the result.
  expr->setRootItem(binary(OdDgExpressionItem::kAddition,
                           binary(OdDgExpressionItem::kMultiplication, byName("a").get(), two.get()).get(), idOfB.get())
                      .get());
  EXPECT_EQ(narrow(expr->toString()), "a * 2 + b");
  OdDgVariableValueVariant result;
  ASSERT_TRUE(expr->evaluate(values, result));
  EXPECT_EQ(result.getType(), OdDgVariableType::kDistance);
  EXPECT_DOUBLE_EQ(result.getRealValue(), 5.0);

  // Names are compared exactly, and only the values given are read.
  for (const char* other : {"A", "c", ""})
  {
    // Filled with 7 beforehand, so that a failed evaluation which still wrote to its result would
    // show.
    OdDgVariableValueVariant untouched(OdInt32(7));
    EXPECT_FALSE(byName(other)->evaluate(values, untouched)) << other;
    EXPECT_EQ(untouched.getIntegerValue(), 7) << other;
  }
  // `a` is still in the list with its value 1.5, but the evaluation does not look there: without
  // an entry in the map passed in, the name cannot be resolved.
  OdDgVariableValuesMap withoutA;
  withoutA[b->elementId()] = b->getValue();
  EXPECT_FALSE(byName("a")->evaluate(withoutA, result));
}

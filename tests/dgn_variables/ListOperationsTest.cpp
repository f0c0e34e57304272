// What the variables list does with its children: adding (duplicates and
// revived erased variables), finding by exact name with a cache that may
// be stale, walking in both directions, reading values, and writing the
// bound variables' values into the item type instance in its units.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "elements/DgItemTypes.h"
#include "variables/DgVariableElements.h"
#include "OdAnsiString.h"
#include "OdError.h"

using dgntest::narrow;
using dgntest::errorOf;

namespace
{
// Builds variables and expressions outside the database, hands them to the fixture's `list`, and
// checks both what the list answers and what the pointers the test still holds show afterwards. A
// pointer that was added reads the list's own element, while a refused or merged one keeps a null
// id. Bound variables need more order: binding an item type erases the bound variables already
// there and makes new ones, so tests set up their own after `setItemType`. Instance values are
// then written from the variables through the list's units.
OdDgExpressionVariablePtr constantExpression(double value)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  OdDgExpressionItemPtr c = createExpressionItem(OdDgExpressionItem::kConstant);
  // The factory hands back the general item type, so this cast holds only because `kConstant` was
  // asked for above.
  static_cast<OdDgConstantValue*>(c.get())->setValue(
    OdDgExpressionConstValueVariant(OdDgExpressionConstValueVariant::kScalar, value));
  e->setRootItem(c.get());
  return e;
}

// The item type the bound variables of these tests stand for.
const wchar_t kGaugeLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Gauges\" nameSpacePrefix=\"gauge\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Metres\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Plain\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

class ListOperations : public dgntest::VariablesListFixture
{
protected:
  ListOperations() : dgntest::VariablesListFixture("list_operations") {}

  // Gives a variable that belongs to no database yet, so its id stays null until a caller adds it.
  // The value carries the same type code as the variable itself.
  static OdDgVariablePtr variable(const char* name, OdInt32 type, double value)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(name)));
    v->setType(type);
    EXPECT_TRUE(v->record().setValue(OdDgVariableValueVariant(type, value)));
    return v;
  }

  // Writes straight to the record and leaves the value's form to the caller, who passes an
  // integer, boolean or real variant that fits `type`. Nothing is added here, which lets tests
  // offer the result to the list and watch it be refused or merged.
  static OdDgItemTypeBasedVariablePtr boundVariable(const char* name, OdInt32 type, OdInt32 unitsCode,
                                                    const OdDgVariableValueVariant& value)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(name));
    v->record().setType(type);
    v->record().setUnitsCode(unitsCode);
    EXPECT_TRUE(v->record().setValue(value));
    return v;
  }

  // Use this only for a name that no live bound variable has. The result of the add is not looked
  // at: with a used name of the same type the list would update its own variable, and the one
  // returned here would keep a null id.
  OdDgItemTypeBasedVariablePtr bound(const char* name, OdInt32 type = OdDgVariableType::kDistance,
                                     OdInt32 unitsCode = 0, double value = 0.0)
  {
    OdDgItemTypeBasedVariablePtr v = boundVariable(name, type, unitsCode, OdDgVariableValueVariant(type, value));
    list->addItemTypeBasedVariable(v.get());
    return v;
  }

  // The direction must fit the end the iterator was created at, and `skipErased` must be the same
  // as at creation, or the first id and the later ones would follow different rules.
  static std::vector<OdDgElementId> walk(OdDgElementIteratorPtr it, bool forward, bool skipErased)
  {
    std::vector<OdDgElementId> ids;
    for (; !it->done(); it->step(forward, skipErased))
      ids.push_back(it->item());
    return ids;
  }
};
} // namespace

// Name and type together decide the outcome: a live match is refused, an erased match of the same
// type is brought back under its old id, and an erased one of another type is left alone while a
// new variable is added.
TEST_F(ListOperations, AddingALocalVariableRevivesAnErasedOneOfItsNameAndType)
{
  OdDgVariablePtr first = variable("a", OdDgVariableType::kDistance, 1.0);
  const OdDgElementId firstId = list->addLocalVariable(first.get());
  EXPECT_EQ(firstId, first->elementId());

  // A live variable of the name.
  OdDgVariablePtr live = variable("a", OdDgVariableType::kDistance, 2.0);
  // `errorOf` turns the thrown error into a code to compare. The refused variable must come out
  // unattached, so that the caller could still rename it and add it.
  EXPECT_EQ(errorOf([&] { list->addLocalVariable(live.get()); }), eDuplicateRecordName);
  EXPECT_TRUE(live->elementId().isNull());

  // Erased, same type: it comes back with the new one's settings.
  ASSERT_EQ(first->erase(true), eOk);
  // From here the settings are put on `again` but checked on `first`, because the revival copies
  // them into the erased element instead of taking `again` into the list.
  OdDgVariablePtr again = variable("a", OdDgVariableType::kDistance, 3.0);
  again->setDisplayLabel(OdString("Length"));
  again->setReadOnly(true);
  again->setDefinitionScope(2);
  again->setUnitsName(OdString("mm"));
  again->setVisible(false);
  OdDgExpressionVariablePtr expression = constantExpression(3.0);
  again->record().setExpression(expression.get());
  // Taken just before the add, so that the comparison afterwards also catches an id that was made
  // and then left unused.
  const OdInt32 created = list->createdIdCount();
  EXPECT_EQ(list->addLocalVariable(again.get()), firstId);
  // `firstId` was copied long before the erase, yet it reports the present state: an id tells
  // whether its element is erased now, not when the copy was taken.
  EXPECT_FALSE(firstId.isErased());
  EXPECT_TRUE(again->elementId().isNull());
  EXPECT_EQ(list->localVariableIds().size(), 1u);
  EXPECT_EQ(list->createdIdCount(), created);
  // `first` was never reopened. It still reads the revived element, now with the 3.0 of `again` in
  // place of its own 1.0.
  EXPECT_EQ(first->getValue().getRealValue(), 3.0);
  EXPECT_EQ(narrow(first->getDisplayLabel()), "Length");
  EXPECT_TRUE(first->isReadOnly());
  EXPECT_EQ(first->getDefinitionScope(), 2);
  EXPECT_EQ(narrow(first->getUnitsName()), "mm");
  EXPECT_FALSE(first->isVisible());
  // An expression of its own, the same as the one given.
  ASSERT_FALSE(first->getExpression().isNull());
  // A different pointer with the same text means the list cloned the expression, so later changes
  // to the caller's object do not reach the stored variable.
  EXPECT_NE(first->getExpression().get(), expression.get());
  EXPECT_EQ(narrow(first->getExpression()->toString()), narrow(expression->toString()));

  // Erased, another type: a second variable of the name.
  ASSERT_EQ(first->erase(true), eOk);
  // The erased "a" is a distance and this one a scalar, so there is nothing to revive. The id list
  // grows to 2 because it goes on counting the erased variable.
  OdDgVariablePtr other = variable("a", OdDgVariableType::kScalar, 4.0);
  const OdDgElementId otherId = list->addLocalVariable(other.get());
  EXPECT_NE(otherId, firstId);
  EXPECT_EQ(list->localVariableIds().size(), 2u);
  EXPECT_TRUE(firstId.isErased());
  // Both forms of the lookup must pass over the erased variable that shares the name and give the
  // live one.
  EXPECT_EQ(list->getLocalVariable(OdString("a")), otherId);
  EXPECT_EQ(list->getLocalVariable(OdString("a"), false), otherId);
}

// A failed add must leave the ids, the bound ids and the name cache as they were, whichever check
// stops it.
TEST_F(ListOperations, AddingRefusesBeforeTheListChanges)
{
  list->addLocalVariable(variable("a", OdDgVariableType::kDistance, 1.0).get());
  OdDgVariablePtr unnamed = OdDgVariable::createObject();
  OdDgItemTypeBasedVariablePtr unnamedBound = OdDgItemTypeBasedVariable::createObject();
  // An element of the file already.
  OdDgVariablePtr resident = variable("resident", OdDgVariableType::kDistance, 1.0);
  // Adding it to the model directly gives it a handle without the list knowing of it, which is
  // what the last case needs.
  ASSERT_FALSE(model->addElement(resident.get()).isNull());
  ASSERT_NE(resident->elementId().getHandle(), 0u);
  struct Case
  {
    const char* what;
    std::function<void()> add;
    OdResult expected;
    // How far the id counter moves although the add fails. Null and unnamed variables are stopped
    // before an id is made, so they cost 0; the resident one is refused only after the list has
    // made an id for it, so it costs 1.
    OdInt32 idsMade;
  } cases[] = {
    {"null", [&] { list->addLocalVariable(nullptr); }, eNullPtr, 0},
    {"null bound", [&] { list->addItemTypeBasedVariable(nullptr); }, eNullPtr, 0},
    {"no name", [&] { list->addLocalVariable(unnamed.get()); }, eEmptyRecordName, 0},
    {"no bound name", [&] { list->addItemTypeBasedVariable(unnamedBound.get()); }, eEmptyRecordName, 0},
    {"in a file", [&] { list->addLocalVariable(resident.get()); }, eAlreadyInDb, 1},
  };
  for (const Case& c : cases)
  {
    // Read again for each case, so that the id used by one case is not charged to the next.
    const OdInt32 before = list->createdIdCount();
    EXPECT_EQ(errorOf(c.add), c.expected) << c.what;
    EXPECT_EQ(list->createdIdCount() - before, c.idsMade) << c.what;
  }
  // The one entry is "a" from the start of the test; the id used up by the resident case must not
  // show up here.
  EXPECT_EQ(list->localVariableIds().size(), 1u);
  EXPECT_TRUE(list->itemTypeBasedVariableIds().empty());
  EXPECT_EQ(list->localVariableNames().count(OdString("resident")), 0u);
}

// A used name of another type is refused and the list does not change; of
// the same type the list's variable takes the new definition scope,
// visibility, value and expression, and nothing is added. An erased one's
// name can be used again.
TEST_F(ListOperations, ABoundVariableOfAUsedNameUpdatesTheSameTypeAndRefusesAnother)
{
  OdDgItemTypeBasedVariablePtr p = bound("p", OdDgVariableType::kDistance, 0, 1.0);
  // Both values are derived from what `p` has now, one step up and the opposite flag, so the
  // checks below cannot pass merely because the defaults agree.
  const OdInt32 scope = p->getDefinitionScope() + 1;
  const bool visible = !p->isVisible();
  {
    OdDgItemTypeBasedVariablePtr other =
      boundVariable("p", OdDgVariableType::kInteger, 0, OdDgVariableValueVariant(OdInt32(2)));
    EXPECT_EQ(errorOf([&] { list->addItemTypeBasedVariable(other.get()); }), eDuplicateRecordName);
    EXPECT_TRUE(other->elementId().isNull());
    ASSERT_EQ(list->itemTypeBasedVariableIds().size(), 1u);
    // The value is still the old one, so the type is compared before anything is written to the
    // list's variable.
    EXPECT_EQ(p->getValue().getRealValue(), 1.0);
  }
  {
    OdDgItemTypeBasedVariablePtr same =
      boundVariable("p", OdDgVariableType::kDistance, 0, OdDgVariableValueVariant(OdDgVariableType::kDistance, 5.0));
    same->record().setDefinitionScope(scope);
    same->record().setVisible(visible);
    OdDgExpressionVariablePtr expression = OdDgExpressionVariable::createObject();
    OdDgExpressionItemPtr root = createExpressionItem(OdDgExpressionItem::kConstant);
    // The constant is 3 while the variable's value is 5.0. Finding 5.0 afterwards shows that the
    // add takes the value as given and does not evaluate the expression.
    static_cast<OdDgConstantValue*>(root.get())->setValue(OdDgExpressionConstValueVariant(OdInt32(3)));
    expression->setRootItem(root.get());
    same->record().setExpression(expression.get());
    // The caller gets the id of the existing variable and must go on with that one, since `same`
    // never becomes part of the list.
    EXPECT_EQ(list->addItemTypeBasedVariable(same.get()), p->elementId());
    EXPECT_TRUE(same->elementId().isNull());
    ASSERT_EQ(list->itemTypeBasedVariableIds().size(), 1u);
    EXPECT_EQ(p->getValue().getRealValue(), 5.0);
    EXPECT_EQ(p->getDefinitionScope(), scope);
    EXPECT_EQ(p->isVisible(), visible);
    ASSERT_FALSE(p->getExpression().isNull());
    EXPECT_NE(p->getExpression().get(), expression.get());
    EXPECT_EQ(p->getExpression()->toString(), expression->toString());
  }
  ASSERT_EQ(p->erase(true), eOk);
  OdDgItemTypeBasedVariablePtr integer =
    boundVariable("p", OdDgVariableType::kInteger, 0, OdDgVariableValueVariant(OdInt32(2)));
  list->addItemTypeBasedVariable(integer.get());
  // The erased distance variable keeps its place beside the new integer one. A changed type is
  // accepted here only because the earlier holder of the name is erased.
  EXPECT_EQ(list->itemTypeBasedVariableIds().size(), 2u);
  EXPECT_EQ(list->getItemTypeBasedVariable(OdString("p")), integer->elementId());
}

// The name cache is only a hint: a cached id counts only if the variable still bears the name
// asked for, and a lookup repairs the cache on its way.
TEST_F(ListOperations, LookupsAreExactAndMendAStaleCache)
{
  OdDgVariablePtr a = variable("Width", OdDgVariableType::kDistance, 1.0);
  list->addLocalVariable(a.get());
  OdDgItemTypeBasedVariablePtr p = bound("Height");
  EXPECT_EQ(list->getLocalVariable(OdString("Width")), a->elementId());

  // Renamed behind the list's back: the entry under the old name is stale.
  a->record().setName(OdString("Depth"));
  // Confirms the starting point: writing the name through the record did not touch the cache, so
  // "Width" still leads to the renamed variable.
  ASSERT_EQ(list->localVariableNames().at(OdString("Width")), a->elementId());
  EXPECT_TRUE(list->getLocalVariable(OdString("Width")).isNull());
  // The failed lookup also removed the wrong entry, not just ignored it.
  EXPECT_EQ(list->localVariableNames().count(OdString("Width")), 0u);
  EXPECT_EQ(list->getLocalVariable(OdString("Depth")), a->elementId());
  EXPECT_EQ(list->localVariableNames().at(OdString("Depth")), a->elementId());

  struct Case
  {
    const char* name;
    OdDgElementId local;
    OdDgElementId bound;
    // What `getVariable` must give, which searches both kinds; the two other lookups must each
    // stay blind to the other kind.
    OdDgElementId any;
  } cases[] = {
    {"Depth", a->elementId(), OdDgElementId(), a->elementId()},
    {"depth", OdDgElementId(), OdDgElementId(), OdDgElementId()},
    {"DEPTH", OdDgElementId(), OdDgElementId(), OdDgElementId()},
    {"Height", OdDgElementId(), p->elementId(), p->elementId()},
    {"height", OdDgElementId(), OdDgElementId(), OdDgElementId()},
    {"Heigh", OdDgElementId(), OdDgElementId(), OdDgElementId()},
    {"", OdDgElementId(), OdDgElementId(), OdDgElementId()},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(list->getLocalVariable(OdString(c.name)), c.local) << c.name;
    EXPECT_EQ(list->getItemTypeBasedVariable(OdString(c.name)), c.bound) << c.name;
    EXPECT_EQ(list->getVariable(OdString(c.name)), c.any) << c.name;
  }
  // A miss leaves no entry.
  EXPECT_EQ(list->localVariableNames().count(OdString("depth")), 0u);
}

TEST_F(ListOperations, IteratorsWalkEitherWayAndPassErasedIdsOnRequest)
{
  OdDgItemTypeBasedVariablePtr p = bound("p");
  OdDgItemTypeBasedVariablePtr q = bound("q");
  OdDgItemTypeBasedVariablePtr r = bound("r");
  // The first and the last of the three are erased, so a walk that skips erased ids must pass one
  // before its first result and another after it, in both directions.
  ASSERT_EQ(r->erase(true), eOk);
  ASSERT_EQ(p->erase(true), eOk);
  // Erased elements keep their ids and their places in the list, which is why they can still be
  // expected in the walks that do not skip them.
  const OdDgElementId P = p->elementId(), Q = q->elementId(), R = r->elementId();
  struct Case
  {
    bool atBeginning;
    bool skipErased;
    std::vector<OdDgElementId> expected;
  } cases[] = {
    {true, false, {P, Q, R}},
    {false, false, {R, Q, P}},
    {true, true, {Q}},
    {false, true, {Q}},
  };
  // `atBeginning` serves as the direction too: true starts at P and steps forward, false starts at
  // R and steps back.
  for (const Case& c : cases)
    EXPECT_EQ(walk(list->createItemTypeBasedVariablesIterator(c.atBeginning, c.skipErased), c.atBeginning,
                   c.skipErased),
              c.expected)
      << c.atBeginning << c.skipErased;
  // With no local variables the iterator is done at once, even when it starts from the end and
  // does not skip erased ids.
  EXPECT_TRUE(list->createLocalVariablesIterator()->done());
  EXPECT_TRUE(list->createLocalVariablesIterator(false, false)->done());
}

TEST_F(ListOperations, ValuesByNameAndForEvaluation)
{
  OdDgVariablePtr a = variable("a", OdDgVariableType::kDistance, 1.5);
  list->addLocalVariable(a.get());
  OdDgVariablePtr gone = variable("gone", OdDgVariableType::kDistance, 9.0);
  list->addLocalVariable(gone.get());
  ASSERT_EQ(gone->erase(true), eOk);
  OdDgItemTypeBasedVariablePtr p = bound("p", OdDgVariableType::kScalar, 0, 4.0);

  // Without a library the bound variable has no value by name.
  EXPECT_EQ(list->getVariableValue(OdString("p")).getType(), OdDgVariableType::kNone);
  EXPECT_EQ(list->getVariableValue(OdString("a")).getRealValue(), 1.5);
  const OdDgElementId library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Gauges", kGaugeLibrary);
  list->setItemType(library, OdString("Door"));
  EXPECT_EQ(list->getItemTypeLibraryId(), library);
  EXPECT_EQ(narrow(list->getItemTypeName()), "Door");
  // The binding replaced the bound variables by those of the item type's
  // properties; one more is added by hand.
  EXPECT_TRUE(p->elementId().isErased());
  // The name is free again because the binding erased the first `p`. The pointer now stands for
  // the new variable, and its id is the one looked up in the map below.
  p = bound("p", OdDgVariableType::kScalar, 0, 4.0);
  const OdDgVariableValueVariant value = list->getVariableValue(OdString("p"));
  EXPECT_EQ(value.getType(), OdDgVariableType::kScalar);
  EXPECT_EQ(value.getRealValue(), 4.0);
  // An erased variable, a name differing only in case and the empty name all give a value of type
  // `kNone`, not an error.
  for (const char* none : {"gone", "A", ""})
    EXPECT_EQ(list->getVariableValue(OdString(none)).getType(), OdDgVariableType::kNone) << none;

  OdDgVariableValuesMap values;
  // Puts an entry for an erased variable into the map beforehand. The size of 5 expected below
  // leaves no room for it, so collecting must drop what the map held before.
  values[gone->elementId()] = OdDgVariableValueVariant(OdInt32(1));
  list->collectVariableValues(values);
  // a, p and the item type's Width, Metres and Plain.
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values.at(a->elementId()).getRealValue(), 1.5);
  EXPECT_EQ(values.at(p->elementId()).getRealValue(), 4.0);
  for (const char* name : {"Width", "Metres", "Plain"})
  {
    const OdDgElementId id = list->getItemTypeBasedVariable(OdString(name));
    ASSERT_FALSE(id.isNull()) << name;
    // The schema declares these properties as double, which makes scalar variables, and they start
    // at 0.0 as no instance has been set.
    EXPECT_EQ(values.at(id).getType(), OdDgVariableType::kScalar) << name;
    EXPECT_EQ(values.at(id).getRealValue(), 0.0) << name;
  }
}

TEST_F(ListOperations, AnItemTypeInstanceNeedsALibraryAndIsCopied)
{
  auto instance = std::make_shared<OdDgECClassInstance>(OdString("Doors"), OdString("01.00"), OdString("Door"));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 1.0));
  // Without a library the call answers false instead of throwing, and the list holds no instance
  // afterwards.
  EXPECT_FALSE(list->setItemTypeInstance(instance));
  EXPECT_FALSE(list->getItemTypeInstance());

  list->setItemType(dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Gauges", kGaugeLibrary), OdString("Door"));
  ASSERT_TRUE(list->setItemTypeInstance(instance));
  const OdDgECClassInstancePtr held = list->getItemTypeInstance();
  ASSERT_TRUE(held);
  // The list holds a copy, so the caller may go on changing its own instance without touching the
  // list's.
  EXPECT_NE(held.get(), instance.get());
  EXPECT_EQ(held->getPropertyValue(OdString("Width")).getDouble(), 1.0);
  // No instance: the item type's defaults, for every property.
  EXPECT_TRUE(list->setItemTypeInstance(OdDgECClassInstancePtr()));
  const OdDgECClassInstancePtr defaults = list->getItemTypeInstance();
  ASSERT_TRUE(defaults);
  // Door declares three properties, while the instance held before had only Width. The 1.0 of that
  // Width must be gone as well, since the defaults replace the instance and are not merged into
  // it.
  EXPECT_EQ(defaults->getPropertyCount(), 3u);
  EXPECT_EQ(defaults->getPropertyValue(OdString("Width")).getDouble(), 0.0);
  EXPECT_EQ(narrow(defaults->getPropertyValue(OdString("Plain")).getName()), "Plain");
}

// The writer is a static call that works on the objects passed to it, so neither the list nor a
// library takes part and the instance can have properties the gauge library lacks.
TEST_F(ListOperations, ABoundValueIsWrittenIntoItsPropertyOrStructMember)
{
  auto instance = std::make_shared<OdDgECClassInstance>(OdString("Doors"), OdString("01.00"), OdString("Door"));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Count"), OdInt32(0)));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Open"), false));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.0));
  auto frame = std::make_shared<OdDgECClassInstance>(OdString("Doors"), OdString("01.00"), OdString("Frame"));
  frame->setPropertyValue(OdDgECPropertyInstance(OdString("Depth"), 0.0));
  // Shares its last name with the outer Width, to tell a match on the whole name from a match on
  // the last part.
  frame->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.0));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Frame"), OdDgECClassInstancePtr(frame)));
  UnitDefinition units;
  // A value in metres, units code 28, is the internal value divided by 1000 here: 1200 becomes 1.2
  // and 150 becomes 0.15.
  units.numerator = 1000.0;
  units.denominator = 1.0;

  OdDgItemTypeBasedVariablePtr count = boundVariable("Count", OdDgVariableType::kInteger, 0,
                                                     OdDgVariableValueVariant(OdInt32(7)));
  OdDgItemTypeBasedVariablePtr open = boundVariable("Open", OdDgVariableType::kBoolean, 0,
                                                    OdDgVariableValueVariant(true));
  OdDgItemTypeBasedVariablePtr width = boundVariable("Width", OdDgVariableType::kDistance, 28,
                                                     OdDgVariableValueVariant(OdDgVariableType::kDistance, 1200.0));
  // The dot leads into a struct: Frame is the property of the instance and Depth the member that
  // takes the value.
  OdDgItemTypeBasedVariablePtr depth = boundVariable("Frame.Depth", OdDgVariableType::kDistance, 28,
                                                     OdDgVariableValueVariant(OdDgVariableType::kDistance, 150.0));
  // Frame has no Height, so this value has nowhere to go. It must be passed over without an error
  // and without a new member.
  OdDgItemTypeBasedVariablePtr missing = boundVariable("Frame.Height", OdDgVariableType::kDistance, 28,
                                                       OdDgVariableValueVariant(OdDgVariableType::kDistance, 9.0));
  for (const OdDgItemTypeBasedVariablePtr& v : {count, open, width, depth, missing})
    OdDgVariablesList::writeValueToItemTypeInstance(*v, v->getValue(), instance, units);
  // A null instance is no error.
  OdDgVariablesList::writeValueToItemTypeInstance(*width, width->getValue(), OdDgECClassInstancePtr(), units);

  EXPECT_EQ(instance->getPropertyValue(OdString("Count")).getInt32(), 7);
  EXPECT_TRUE(instance->getPropertyValue(OdString("Open")).getBool());
  EXPECT_DOUBLE_EQ(instance->getPropertyValue(OdString("Width")).getDouble(), 1.2);
  // Count, Open, Width and Frame. A dotted name must not turn into a property of its own beside
  // them.
  EXPECT_EQ(instance->getPropertyCount(), 4u);
  // Read through the instance and not through `frame`, so the check sees what the instance really
  // holds, whether the struct was shared or replaced.
  const OdDgECClassInstancePtr written = instance->getPropertyValue(OdString("Frame")).getClassInstance();
  ASSERT_TRUE(written);
  EXPECT_DOUBLE_EQ(written->getPropertyValue(OdString("Depth")).getDouble(), 0.15);
  // The whole-name property wins over the struct member of the same last
  // name, which stays.
  EXPECT_EQ(written->getPropertyValue(OdString("Width")).getDouble(), 0.0);
  EXPECT_EQ(written->getPropertyCount(), 2u);
}

// Changing the units must carry over to the instance the list holds, while the variables' internal
// values and the caller's instance stay as they are.
TEST_F(ListOperations, NewUnitsRewriteTheBoundValuesOfTheInstance)
{
  auto instance = std::make_shared<OdDgECClassInstance>(OdString("Doors"), OdString("01.00"), OdString("Door"));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Metres"), 0.0));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Plain"), 0.0));
  list->setItemType(dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Gauges", kGaugeLibrary), OdString("Door"));
  // The binding made the bound variables; these two are made a distance in
  // metres and one without unit.
  auto boundOf = [&](const char* name, OdInt32 unitsCode) {
    OdDgItemTypeBasedVariablePtr v =
      OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString(name)).openObject().get());
    EXPECT_FALSE(v.isNull()) << name;
    // The lambda returns a value, so it cannot use the ASSERT macros. The failure is recorded and
    // a null pointer goes back, which the caller asserts on.
    if (!v.isNull())
    {
      v->record().setType(OdDgVariableType::kDistance);
      v->record().setUnitsCode(unitsCode);
    }
    return v;
  };
  OdDgItemTypeBasedVariablePtr metres = boundOf("Metres", 28);
  OdDgItemTypeBasedVariablePtr plain = boundOf("Plain", 0);
  ASSERT_FALSE(metres.isNull());
  ASSERT_FALSE(plain.isNull());
  // Comes after the types and unit codes are set, because this step brings the instance's values
  // into the variables.
  ASSERT_TRUE(list->setItemTypeInstance(instance));
  // The instance's values reached the variables.
  EXPECT_EQ(metres->getValue().getRealValue(), 0.0);
  EXPECT_EQ(plain->getValue().getRealValue(), 0.0);
  // Both variables get the same internal number, so a difference in the instance afterwards can
  // come only from their unit codes.
  EXPECT_TRUE(metres->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 2500.0)));
  EXPECT_TRUE(plain->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 2500.0)));

  UnitDefinition units;
  units.numerator = 1000.0;
  units.denominator = 1.0;
  // This call rewrites the held instance. Metres has a unit and becomes 2500 / 1000 = 2.5; Plain
  // has units code 0 and is written as 2500 unchanged.
  ASSERT_EQ(list->setUnitsInfo(units), eOk);
  const OdDgECClassInstancePtr held = list->getItemTypeInstance();
  ASSERT_TRUE(held);
  EXPECT_DOUBLE_EQ(held->getPropertyValue(OdString("Metres")).getDouble(), 2.5);
  EXPECT_DOUBLE_EQ(held->getPropertyValue(OdString("Plain")).getDouble(), 2500.0);
  // The variables keep their internal values.
  EXPECT_EQ(metres->getValue().getRealValue(), 2500.0);
  EXPECT_EQ(plain->getValue().getRealValue(), 2500.0);
  // The caller's instance is not the list's.
  EXPECT_EQ(instance->getPropertyValue(OdString("Metres")).getDouble(), 0.0);
}

// Variation sets of a variables list: adding and finding them, the values
// they hold for the list's variables, the checks of their setters, their
// item type instance, and copies.

#include <gtest/gtest.h>

#include <functional>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"
#include "OdError.h"

using dgntest::narrow;
using dgntest::errorOf;
using dgntest::constantExpression;

namespace
{
const wchar_t kDoorLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Leaves\" typeName=\"int\"/>"
  L"<ECProperty propertyName=\"Glazed\" typeName=\"boolean\"/>"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"<ECStructProperty propertyName=\"Size\" typeName=\"Size\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Frame\" isDomainClass=\"true\">"
  L"<ECStructProperty propertyName=\"Hinge\" typeName=\"Missing\"/>"
  L"<ECArrayProperty propertyName=\"Panes\" typeName=\"Size\" isStruct=\"True\"/>"
  L"<ECArrayProperty propertyName=\"Marks\" typeName=\"Size\" isStruct=\"True\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Size\" isStruct=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Height\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

class VariationSets : public dgntest::VariablesListFixture
{
protected:
  VariationSets() : dgntest::VariablesListFixture("variation_sets") {}

  OdDgVariablePtr local(const char* name, OdInt32 type = OdDgVariableType::kDistance, double value = 0.0)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(name)));
    v->setType(type);
    if (type == OdDgVariableType::kInteger)
    {
      EXPECT_TRUE(v->setValue(OdDgVariableValueVariant(OdInt32(value))));
    }
    else if (type != OdDgVariableType::kBoolean)
    {
      EXPECT_TRUE(v->setValue(OdDgVariableValueVariant(type, value)));
    }
    list->addLocalVariable(v.get());
    return v;
  }

  OdDgItemTypeBasedVariablePtr bound(const char* name, OdInt32 type, OdInt32 unitsCode = 0)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(name));
    v->record().setType(type);
    v->record().setUnitsCode(unitsCode);
    list->addItemTypeBasedVariable(v.get());
    return v;
  }

  OdDgVariableValuesSetPtr addSet(const char* name)
  {
    const OdDgElementId id = list->addVariationSet(OdString(name));
    return OdDgVariableValuesSet::cast(id.openObject().get());
  }

  OdDgElementId addLibrary() { return dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary); }
};
} // namespace

TEST_F(VariationSets, TheSetClassAnswersItsTypeAndSubtype)
{
  OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::createObject();
  ASSERT_FALSE(set.isNull());
  EXPECT_EQ(narrow(set->isA()->name()), "OdDgVariableValuesSet");
  EXPECT_EQ(set->getElementType(), 107);
  EXPECT_EQ(set->getElementSubType(), 11);
  EXPECT_EQ(set->getVariableCount(), 0u);
  EXPECT_TRUE(set->getVariableIdAt(0).isNull());
  EXPECT_EQ(set->getSortOrder(), 0);
  EXPECT_TRUE(set->getName().isEmpty());
  EXPECT_FALSE(set->getItemTypeInstance());
  // Outside a list the default units record converts.
  const UnitDefinition units = set->unitsInfo();
  EXPECT_EQ(units.base, 0u);
  EXPECT_EQ(units.system, 0u);
  EXPECT_EQ(units.numerator, 1.0);
  EXPECT_EQ(units.denominator, 1.0);
}

// A set made after three local variables, one of them erased, holds a value
// for each of them; the erased one is not counted nor indexed.
TEST_F(VariationSets, ASetHoldsEveryLocalVariableErasedOnesIncluded)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 1.0);
  OdDgVariablePtr b = local("b", OdDgVariableType::kDistance, 2.0);
  OdDgVariablePtr c = local("c", OdDgVariableType::kInteger, 3);
  ASSERT_EQ(b->erase(true), eOk);
  OdDgVariableValuesSetPtr set = addSet("High");
  ASSERT_FALSE(set.isNull());
  EXPECT_EQ(set->storedOwnerId(), list->elementId());
  EXPECT_EQ(narrow(set->getName()), "High");
  EXPECT_EQ(set->record().values().size(), 3u);
  EXPECT_EQ(set->getValueById(a->elementId()).getRealValue(), 1.0);
  EXPECT_EQ(set->getValueById(b->elementId()).getRealValue(), 2.0);
  EXPECT_EQ(set->getValueById(c->elementId()).getIntegerValue(), 3);
  EXPECT_EQ(set->getVariableCount(), 2u);
  std::vector<OdDgElementId> indexed;
  for (unsigned i = 0; i < set->getVariableCount(); ++i)
    indexed.push_back(set->getVariableIdAt(i));
  EXPECT_TRUE(set->getVariableIdAt(2).isNull());
  ASSERT_EQ(indexed.size(), 2u);
  EXPECT_TRUE(indexed[0] < indexed[1]);
  for (const OdDgElementId& id : indexed)
    EXPECT_TRUE(id == a->elementId() || id == c->elementId());
  // Unerased, the variable is counted again.
  ASSERT_EQ(b->erase(false), eOk);
  EXPECT_EQ(set->getVariableCount(), 3u);
}

TEST_F(VariationSets, AddingASetRefusesWhatTheListCannotTake)
{
  local("a");
  OdDgVariableValuesSetPtr first = addSet("Std");
  const struct
  {
    const char* name;
    OdResult expected;
  } cases[] = {
    {"", eEmptyRecordName},
    {"Std", eDuplicateRecordName},
    {"std", eOk},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { list->addVariationSet(OdString(c.name)); }), c.expected) << c.name;
  EXPECT_EQ(list->variationSetIds().size(), 2u);
  // An erased set gives its name free.
  ASSERT_EQ(first->erase(true), eOk);
  EXPECT_EQ(errorOf([&] { list->addVariationSet(OdString("Std")); }), eOk);
  EXPECT_EQ(list->variationSetIds().size(), 3u);
  EXPECT_EQ(list->createdIdCount(), 4);
}

TEST_F(VariationSets, SetsAreFoundByTheirExactName)
{
  OdDgVariableValuesSetPtr open = addSet("Open");
  OdDgVariableValuesSetPtr closed = addSet("Closed");
  const struct
  {
    const char* name;
    OdDgElementId expected;
  } cases[] = {
    {"Open", open->elementId()},
    {"Closed", closed->elementId()},
    {"open", OdDgElementId()},
    {"", OdDgElementId()},
    {"Ajar", OdDgElementId()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(list->getVariationSet(OdString(c.name)), c.expected) << c.name;

  // Renamed behind the list's back: the stale entry goes on the first
  // look-up, and the new name is found by a search and then cached.
  open->record().setName(OdString("Wide"));
  EXPECT_TRUE(list->getVariationSet(OdString("Open")).isNull());
  EXPECT_EQ(list->variationSetNames().count(OdString("Open")), 0u);
  EXPECT_EQ(list->getVariationSet(OdString("Wide")), open->elementId());
  EXPECT_EQ(list->variationSetNames().at(OdString("Wide")), open->elementId());

  // Erased sets are found only when asked for.
  ASSERT_EQ(closed->erase(true), eOk);
  EXPECT_TRUE(list->getVariationSet(OdString("Closed")).isNull());
  EXPECT_EQ(list->getVariationSet(OdString("Closed"), false), closed->elementId());
}

TEST_F(VariationSets, TheIteratorRunsBothWaysAndSkipsErasedSets)
{
  OdDgVariableValuesSetPtr s1 = addSet("1");
  OdDgVariableValuesSetPtr s2 = addSet("2");
  OdDgVariableValuesSetPtr s3 = addSet("3");
  ASSERT_EQ(s3->erase(true), eOk);
  auto walk = [&](bool atBeginning, bool skipErased) {
    std::string seen;
    for (OdDgElementIteratorPtr it = list->createVariationSetsIterator(atBeginning, skipErased); !it->done();
         it->step(atBeginning, skipErased))
    {
      OdDgElementPtr e = it->item().openObject(true);
      seen += narrow(OdDgVariableValuesSet::cast(e.get())->getName());
    }
    return seen;
  };
  EXPECT_EQ(walk(true, true), "12");
  EXPECT_EQ(walk(true, false), "123");
  EXPECT_EQ(walk(false, true), "21");
  EXPECT_EQ(walk(false, false), "321");
}

TEST_F(VariationSets, AVariableAddedLaterReachesEveryLiveSet)
{
  OdDgVariableValuesSetPtr live = addSet("live");
  OdDgVariableValuesSetPtr gone = addSet("gone");
  ASSERT_EQ(gone->erase(true), eOk);
  // Adding the variable to the list tells the sets; telling them again
  // keeps the one entry.
  OdDgVariablePtr d = local("d", OdDgVariableType::kDistance, 7.0);
  EXPECT_EQ(live->getVariableCount(), 1u);
  list->addVariableToVariationSets(d->elementId());
  EXPECT_EQ(live->getVariableCount(), 1u);
  EXPECT_EQ(live->getValueById(d->elementId()).getRealValue(), 7.0);
  EXPECT_EQ(live->record().nameCache().at(OdString("d")), d->elementId());
  EXPECT_EQ(gone->getVariableCount(), 0u);
  // Ids that are no variable are passed over.
  list->addVariableToVariationSets(OdDgElementId());
  list->addVariableToVariationSets(live->elementId());
  EXPECT_EQ(live->record().values().size(), 1u);
}

TEST_F(VariationSets, ValuesAreReadByIdAndByName)
{
  OdDgVariablePtr w = local("w", OdDgVariableType::kDistance, 2.5);
  OdDgItemTypeBasedVariablePtr n = bound("n", OdDgVariableType::kInteger);
  ASSERT_TRUE(n->setValue(OdDgVariableValueVariant(OdInt32(4))));
  OdDgVariableValuesSetPtr set = addSet("S");
  EXPECT_EQ(set->getValueByName(OdString("w")).getRealValue(), 2.5);
  EXPECT_EQ(set->getValueByName(OdString("n")).getIntegerValue(), 4);
  EXPECT_EQ(set->getValueById(n->elementId()).getIntegerValue(), 4);
  // Unknown names and ids give a cleared value.
  for (const char* other : {"W", "", "x"})
    EXPECT_EQ(set->getValueByName(OdString(other)).getType(), OdDgVariableType::kNone) << other;
  EXPECT_EQ(set->getValueById(list->elementId()).getType(), OdDgVariableType::kNone);
}

// A name the cache gives for a renamed variable is dropped on the next
// look-up; the scan finds the variable under its new name only, and caches
// it for the following look-up.
TEST_F(VariationSets, AStaleNameCacheEntryIsDroppedOnUse)
{
  OdDgVariablePtr w = local("w", OdDgVariableType::kDistance, 2.5);
  OdDgVariableValuesSetPtr set = addSet("S");
  w->record().setName(OdString("width"));
  EXPECT_TRUE(set->record().findVariable(OdString("w")).isNull());
  EXPECT_EQ(set->record().nameCache().count(OdString("w")), 0u);
  EXPECT_EQ(set->record().nameCache().count(OdString("width")), 0u);
  EXPECT_EQ(set->getValueByName(OdString("width")).getRealValue(), 2.5);
  EXPECT_EQ(set->record().nameCache().at(OdString("width")), w->elementId());
  EXPECT_EQ(set->record().findVariable(OdString("width")), w->elementId());

  // Told of a rename, the set answers from its cache at once.
  w->record().setName(OdString("breadth"));
  set->record().renameVariable(OdString("width"), OdString("breadth"), w->elementId());
  EXPECT_EQ(set->record().nameCache().count(OdString("width")), 0u);
  EXPECT_EQ(set->record().nameCache().at(OdString("breadth")), w->elementId());
  EXPECT_EQ(set->getValueByName(OdString("breadth")).getRealValue(), 2.5);
}

// The set's setters take only values that suit the variable.
TEST_F(VariationSets, ValuesOfTheWrongTypeOrForComputedVariablesAreRefused)
{
  OdDgVariablePtr w = local("w", OdDgVariableType::kDistance, 1.0);
  OdDgVariablePtr k = local("k", OdDgVariableType::kInteger, 2);
  OdDgVariableValuesSetPtr set = addSet("S");
  k->record().setExpression(constantExpression(2).get());
  const struct
  {
    const char* name;
    OdDgVariableValueVariant value;
    bool taken;
  } cases[] = {
    {"w", OdDgVariableValueVariant(OdDgVariableType::kDistance, 3.0), true},
    {"w", OdDgVariableValueVariant(OdDgVariableType::kScalar, 4.0), false},
    {"w", OdDgVariableValueVariant(OdInt32(5)), false},
    {"k", OdDgVariableValueVariant(OdInt32(6)), false},
    {"nobody", OdDgVariableValueVariant(OdDgVariableType::kDistance, 7.0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(set->setValueByName(OdString(c.name), c.value), c.taken) << c.name;
  EXPECT_EQ(set->getValueByName(OdString("w")).getRealValue(), 3.0);
  EXPECT_EQ(set->getValueByName(OdString("w")).getType(), OdDgVariableType::kDistance);
  EXPECT_EQ(set->getValueByName(OdString("k")).getIntegerValue(), 2);
  EXPECT_EQ(set->record().values().size(), 2u);
  // The set's values are its own: the variables keep theirs.
  EXPECT_EQ(w->getValue().getRealValue(), 1.0);

  // The record itself checks nothing, but adds no entry either.
  EXPECT_TRUE(set->record().setValueById(w->elementId(), OdDgVariableValueVariant(OdInt32(9)), false,
                                         set->unitsInfo()));
  EXPECT_EQ(set->getValueById(w->elementId()).getType(), OdDgVariableType::kInteger);
  EXPECT_FALSE(set->record().setValueById(list->elementId(), OdDgVariableValueVariant(OdInt32(9)), false,
                                          set->unitsInfo()));
  EXPECT_FALSE(set->setValueById(list->elementId(), OdDgVariableValueVariant(OdInt32(9))));
  EXPECT_EQ(set->record().values().size(), 2u);
}

TEST_F(VariationSets, AChangedSetMarksItsList)
{
  OdDgVariableValuesSetPtr set = addSet("S");
  list->setModifiedFlag(false);
  set->setDescription(OdString("not held"));
  EXPECT_TRUE(list->getModifiedFlag());
  list->setModifiedFlag(false);
  ASSERT_EQ(set->subOpen(kDgForWrite), eOk);
  set->setSortOrder(3);
  EXPECT_TRUE(list->getModifiedFlag());
  set->subClose();
  list->setModifiedFlag(false);
  set->setName(OdString("T"));
  EXPECT_TRUE(list->getModifiedFlag());
  EXPECT_EQ(narrow(set->getName()), "T");
  EXPECT_EQ(set->getSortOrder(), 3);
  OdDgVariableValuesSetPtr other = addSet("U");
  list->setModifiedFlag(false);
  ASSERT_EQ(other->erase(true), eOk);
  EXPECT_TRUE(list->getModifiedFlag());
}

TEST_F(VariationSets, CopiesKeepEverythingButTheList)
{
  OdDgVariablePtr w = local("w", OdDgVariableType::kDistance, 1.5);
  OdDgVariableValuesSetPtr set = addSet("Narrow");
  set->setDescription(OdString("narrow door"));
  set->setSortOrder(2);
  ASSERT_TRUE(set->setValueById(w->elementId(), OdDgVariableValueVariant(OdDgVariableType::kDistance, 0.8)));

  OdDgVariableValuesSetPtr copy = set->clone();
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy.get(), set.get());
  EXPECT_TRUE(copy->elementId().isNull());
  EXPECT_EQ(narrow(copy->getName()), "Narrow");
  EXPECT_EQ(narrow(copy->getDescription()), "narrow door");
  EXPECT_EQ(copy->getSortOrder(), 2);
  EXPECT_EQ(copy->getValueById(w->elementId()).getRealValue(), 0.8);
  EXPECT_EQ(copy->record().nameCache(), set->record().nameCache());
  EXPECT_EQ(copy->unitsInfo().numerator, 1.0);

  // The element's own copy takes the record too.
  OdDgVariableValuesSetPtr other = OdDgVariableValuesSet::createObject();
  other->copyFrom(set.get());
  EXPECT_EQ(narrow(other->getDescription()), "narrow door");
  EXPECT_EQ(other->getSortOrder(), 2);
  EXPECT_EQ(other->getValueByName(OdString("w")).getRealValue(), 0.8);
}

// The values of a set of a copied list follow the variables by name.
TEST_F(VariationSets, ValuesCopiedIntoAnotherSetFollowTheNames)
{
  OdDgVariablePtr w = local("w", OdDgVariableType::kDistance, 1.5);
  OdDgVariablePtr h = local("h", OdDgVariableType::kDistance, 2.0);
  OdDgVariableValuesSetPtr source = addSet("S");
  ASSERT_TRUE(source->setValueById(w->elementId(), OdDgVariableValueVariant(OdDgVariableType::kDistance, 0.5)));
  ASSERT_EQ(h->erase(true), eOk);

  // The copy's list: a model holds one list, so this one stays outside.
  OdDgVariablesListPtr other = OdDgVariablesList::createObject();
  OdDgVariablePtr w2 = OdDgVariable::createObject();
  ASSERT_TRUE(w2->setName(OdString("w")));
  w2->setType(OdDgVariableType::kDistance);
  other->addLocalVariable(w2.get());
  OdDgVariablePtr h2 = OdDgVariable::createObject();
  ASSERT_TRUE(h2->setName(OdString("h")));
  h2->setType(OdDgVariableType::kDistance);
  other->addLocalVariable(h2.get());
  OdDgVariableValuesSetPtr target =
    OdDgVariableValuesSet::cast(other->addVariationSet(OdString("S")).openObject().get());
  target->record().copyValuesFrom(source->record());
  EXPECT_EQ(target->getValueById(w2->elementId()).getRealValue(), 0.5);
  // The erased source variable gives nothing.
  EXPECT_EQ(target->getValueById(h2->elementId()).getRealValue(), 0.0);
  EXPECT_EQ(target->record().values().size(), 2u);
}

// An item type instance is rebuilt against the set's item type: missing
// values take the defaults, and the bound variables take their values of
// the set from it, struct members through "property.member".
TEST_F(VariationSets, TheItemTypeInstanceIsNormalisedAndGivesTheBoundValues)
{
  const OdDgElementId library = addLibrary();
  OdDgItemTypeBasedVariablePtr leaves = bound("Leaves", OdDgVariableType::kInteger);
  OdDgItemTypeBasedVariablePtr glazed = bound("Glazed", OdDgVariableType::kBoolean);
  OdDgItemTypeBasedVariablePtr width = bound("Width", OdDgVariableType::kDistance);
  OdDgItemTypeBasedVariablePtr sizeWidth = bound("Size.Width", OdDgVariableType::kDistance);
  OdDgVariableValuesSetPtr set = addSet("S");

  // Without an item type nothing can be normalised.
  OdDgECClassInstancePtr given = odDgCreateGenericECClassInstance();
  EXPECT_FALSE(set->setItemTypeInstance(given));
  EXPECT_FALSE(set->getItemTypeInstance());
  set->record().setItemType(library, OdString("Gate"));
  EXPECT_FALSE(set->setItemTypeInstance(given));

  set->record().setItemType(library, OdString("Door"));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Leaves"), OdInt32(2)));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.9));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Stray"), OdInt32(1)));
  OdDgECClassInstancePtr size = odDgCreateGenericECClassInstance();
  size->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 1.25));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Size"), size));
  ASSERT_TRUE(set->setItemTypeInstance(given));

  OdDgECClassInstancePtr held = set->getItemTypeInstance();
  ASSERT_TRUE(held);
  EXPECT_EQ(narrow(held->getClassName()), "Door");
  ASSERT_EQ(held->getPropertyCount(), 4u);
  const char* order[] = {"Leaves", "Glazed", "Width", "Size"};
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(narrow(held->getPropertyValueAt(i).getName()), order[i]);
  EXPECT_TRUE(held->getPropertyValue(OdString("Stray")).getName().isEmpty());
  const OdDgECClassInstancePtr heldSize = held->getPropertyValue(OdString("Size")).getClassInstance();
  ASSERT_TRUE(heldSize);
  EXPECT_EQ(heldSize->getPropertyValue(OdString("Width")).getDouble(), 1.25);
  EXPECT_FALSE(heldSize->getPropertyValue(OdString("Height")).getName().isEmpty());

  EXPECT_EQ(set->getValueById(leaves->elementId()).getIntegerValue(), 2);
  EXPECT_EQ(set->getValueById(glazed->elementId()).getType(), OdDgVariableType::kBoolean);
  EXPECT_FALSE(set->getValueById(glazed->elementId()).getBooleanValue());
  EXPECT_EQ(set->getValueById(width->elementId()).getType(), OdDgVariableType::kDistance);
  EXPECT_EQ(set->getValueById(width->elementId()).getRealValue(), 0.9);
  EXPECT_EQ(set->getValueById(sizeWidth->elementId()).getRealValue(), 1.25);
  // The variables themselves keep their values.
  EXPECT_EQ(leaves->getValue().getIntegerValue(), 0);

  // A value set through the set goes into its instance, a member's into
  // the struct.
  ASSERT_TRUE(set->setValueById(leaves->elementId(), OdDgVariableValueVariant(OdInt32(1))));
  ASSERT_TRUE(set->setValueByName(OdString("Size.Width"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.0)));
  held = set->getItemTypeInstance();
  EXPECT_EQ(held->getPropertyValue(OdString("Leaves")).getInt32(), 1);
  EXPECT_EQ(held->getPropertyValue(OdString("Size")).getClassInstance()->getPropertyValue(OdString("Width")).getDouble(),
            2.0);
  // Without the flag the record leaves the instance alone.
  ASSERT_TRUE(set->record().setValueById(leaves->elementId(), OdDgVariableValueVariant(OdInt32(5)), false,
                                         set->unitsInfo()));
  EXPECT_EQ(set->getItemTypeInstance()->getPropertyValue(OdString("Leaves")).getInt32(), 1);

  // A copy holds an instance of its own.
  OdDgVariableValuesSetPtr copy = set->clone();
  ASSERT_TRUE(copy->getItemTypeInstance());
  EXPECT_NE(copy->getItemTypeInstance().get(), set->getItemTypeInstance().get());
  EXPECT_TRUE(copy->getItemTypeInstance()->isEqualInstance(*set->getItemTypeInstance()));
}

TEST_F(VariationSets, AnInstanceWithoutValuesTakesEveryDefault)
{
  const OdDgElementId library = addLibrary();
  OdDgECClassInstancePtr empty = odDgCreateGenericECClassInstance();
  EXPECT_FALSE(odDgNormalizeItemTypeInstance(*empty, OdDgElementId(), OdString("Door"), db.get()));
  EXPECT_EQ(empty->getPropertyCount(), 0u);
  ASSERT_TRUE(odDgNormalizeItemTypeInstance(*empty, library, OdString("Door"), db.get()));
  EXPECT_EQ(narrow(empty->getClassName()), "Door");
  ASSERT_EQ(empty->getPropertyCount(), 4u);
  EXPECT_EQ(empty->getPropertyValue(OdString("Leaves")).getType(), OdDgECPropertyInstance::kInt32);
  EXPECT_EQ(empty->getPropertyValue(OdString("Glazed")).getType(), OdDgECPropertyInstance::kBool);
  EXPECT_EQ(empty->getPropertyValue(OdString("Width")).getType(), OdDgECPropertyInstance::kDouble);
  EXPECT_EQ(empty->getPropertyValue(OdString("Size")).getType(), OdDgECPropertyInstance::kClassInstance);
}

// Reals of the instance are in the property's units, the set's values in
// the model's: 1000 internal units a metre make 0.9 m a value of 900, and
// a value of 2000 written back 2 m. A variable without units code takes
// the real as it is.
TEST_F(VariationSets, RealsCrossTheListsUnitsBetweenInstanceAndSet)
{
  const OdDgElementId library = addLibrary();
  UnitDefinition units = list->getUnitsInfo();
  units.numerator = 1000.0;
  units.denominator = 1.0;
  ASSERT_EQ(list->setUnitsInfo(units), eOk);
  OdDgItemTypeBasedVariablePtr width = bound("Width", OdDgVariableType::kDistance, 28);
  OdDgItemTypeBasedVariablePtr sizeWidth = bound("Size.Width", OdDgVariableType::kDistance, 0);
  OdDgVariableValuesSetPtr set = addSet("S");
  set->record().setItemType(library, OdString("Door"));
  EXPECT_EQ(set->unitsInfo().numerator, 1000.0);

  OdDgECClassInstancePtr given = odDgCreateGenericECClassInstance();
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.9));
  OdDgECClassInstancePtr size = odDgCreateGenericECClassInstance();
  size->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 1.5));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Size"), size));
  ASSERT_TRUE(set->setItemTypeInstance(given));
  EXPECT_DOUBLE_EQ(set->getValueById(width->elementId()).getRealValue(), 900.0);
  EXPECT_DOUBLE_EQ(set->getValueById(sizeWidth->elementId()).getRealValue(), 1.5);

  ASSERT_TRUE(set->setValueById(width->elementId(), OdDgVariableValueVariant(OdDgVariableType::kDistance, 2000.0)));
  EXPECT_DOUBLE_EQ(set->getItemTypeInstance()->getPropertyValue(OdString("Width")).getDouble(), 2.0);
  ASSERT_TRUE(set->setValueById(sizeWidth->elementId(), OdDgVariableValueVariant(OdDgVariableType::kDistance, 2500.0)));
  EXPECT_DOUBLE_EQ(set->getItemTypeInstance()
                     ->getPropertyValue(OdString("Size"))
                     .getClassInstance()
                     ->getPropertyValue(OdString("Width"))
                     .getDouble(),
                   2500.0);
}

// No values given: every property at its default, and the bound variables'
// values of the set taken from those defaults.
TEST_F(VariationSets, AnInstanceWithoutValuesGivesTheDefaultsToTheBoundVariables)
{
  const OdDgElementId library = addLibrary();
  OdDgItemTypeBasedVariablePtr leaves = bound("Leaves", OdDgVariableType::kInteger);
  OdDgItemTypeBasedVariablePtr width = bound("Width", OdDgVariableType::kDistance);
  ASSERT_TRUE(leaves->setValue(OdDgVariableValueVariant(OdInt32(3))));
  ASSERT_TRUE(width->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 4.0)));
  OdDgVariableValuesSetPtr set = addSet("S");
  EXPECT_EQ(set->getValueById(leaves->elementId()).getIntegerValue(), 3);
  set->record().setItemType(library, OdString("Door"));
  ASSERT_TRUE(set->setItemTypeInstance(odDgCreateGenericECClassInstance()));
  EXPECT_EQ(set->getItemTypeInstance()->getPropertyCount(), 4u);
  EXPECT_EQ(set->getValueById(leaves->elementId()).getIntegerValue(), 0);
  EXPECT_EQ(set->getValueById(width->elementId()).getRealValue(), 0.0);
  EXPECT_EQ(set->getValueById(width->elementId()).getType(), OdDgVariableType::kDistance);
}

// Struct arrays are kept only when they hold instances of the struct's
// class; a struct property whose type the library lacks is left out.
TEST_F(VariationSets, StructPropertiesAreKeptOnlyWhenTheyFit)
{
  const OdDgElementId library = addLibrary();
  OdDgECClassInstancePtr pane = odDgCreateGenericECClassInstance();
  pane->assignClassReference(OdString("DgnCustomItemTypes_Doors"), OdString("door"), OdString("01.00"),
                             OdString("Size"));
  pane->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.4));
  OdDgECClassInstancePtr stranger = odDgCreateGenericECClassInstance();
  stranger->assignClassReference(OdString("DgnCustomItemTypes_Doors"), OdString("door"), OdString("01.00"),
                                 OdString("Door"));
  OdDgECClassInstancePtr given = odDgCreateGenericECClassInstance();
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Panes"), std::vector<OdDgECClassInstancePtr>{pane}));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Marks"), std::vector<OdDgECClassInstancePtr>{stranger}));
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Hinge"), OdInt32(1)));
  ASSERT_TRUE(odDgNormalizeItemTypeInstance(*given, library, OdString("Frame"), db.get()));
  EXPECT_EQ(narrow(given->getClassName()), "Frame");
  EXPECT_TRUE(given->getPropertyValue(OdString("Hinge")).getName().isEmpty());
  const OdDgECPropertyInstance panes = given->getPropertyValue(OdString("Panes"));
  ASSERT_EQ(panes.getClassInstanceCount(), 1u);
  EXPECT_EQ(panes.getClassInstanceAt(0)->getPropertyValue(OdString("Width")).getDouble(), 0.4);
  const OdDgECPropertyInstance marks = given->getPropertyValue(OdString("Marks"));
  EXPECT_FALSE(marks.getName().isEmpty());
  EXPECT_EQ(marks.getClassInstanceCount(), 0u);
}

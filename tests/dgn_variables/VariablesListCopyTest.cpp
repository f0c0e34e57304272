// Copies of a whole variables list: the list's own fields, its live
// children cloned under ids of the copy, the copied expressions bound to
// the copy's variables, and the variation sets with their values,
// descriptions, sort orders and instances of their own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "VariablesTestSupport.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"
#include "OdError.h"

using dgntest::narrow;

namespace
{
// Runs the callable and turns a thrown OdError into its code, so a test can compare a refusal with
// EXPECT_EQ. A call that returns normally gives eOk. Exceptions of other types are not caught here
// and reach the test framework.
OdResult errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Builds a reference by variable name, not by id. The static_cast relies on createExpressionItem
// returning an OdDgVariableValue for this kind, so the kind and the cast have to change together.
OdDgExpressionItemPtr name(const char* n)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableByName);
  static_cast<OdDgVariableValue*>(item.get())->setVariableName(OdString(n));
  return item;
}

// Builds an integer constant. As in name(), the cast holds only for the kind requested on the line
// before it.
OdDgExpressionItemPtr number(OdInt32 value)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(value));
  return item;
}

// Operand 0 is the left factor and operand 1 the right one. Trees are built bottom up, so
// times(name("a"), number(3)) stands for a * 3.
OdDgExpressionItemPtr times(const OdDgExpressionItemPtr& l, const OdDgExpressionItemPtr& r)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kMultiplication);
  item->setOperand(0, l.get());
  item->setOperand(1, r.get());
  return item;
}

OdDgExpressionVariablePtr expressionOf(const OdDgExpressionItemPtr& root)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(root.get());
  return e;
}

// The ids an expression refers to, and whether a reference by name is
// left, anywhere in its tree.
void referencesBelow(const OdDgExpressionItem* item, std::vector<OdDgElementId>& ids, bool& byName)
{
  if (!item)
    return;
  if (const OdDgVariableIdValue* ref = dynamic_cast<const OdDgVariableIdValue*>(item))
    ids.push_back(ref->getVariableId());
  if (dynamic_cast<const OdDgVariableValue*>(item))
    byName = true;
  for (OdUInt32 i = 0; i < item->getOperandCount(); ++i)
    referencesBelow(item->getOperand(i).get(), ids, byName);
}

// Item type library with one class, Door, and two properties. The schema name has to stay the same
// as the name passed in addLibrary(), and the class and property names are the ones the tests look
// up.
const wchar_t kDoorLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Leaves\" typeName=\"int\"/>"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

class VariablesListCopy : public dgntest::DefaultModelFixture
{
protected:
  VariablesListCopy() : dgntest::DefaultModelFixture("variables_list_copy") {}

  void SetUp() override
  {
    // The base fixture has to be set up first, since the model used below comes from it. Joining
    // the model gives the list an id and a database. A failed ASSERT here keeps the test body from
    // running.
    dgntest::DefaultModelFixture::SetUp();
    list = OdDgVariablesList::createObject();
    ASSERT_FALSE(model->addElement(list.get()).isNull());
  }

  // Name, type and value are set while the variable is still outside any list; it joins the list
  // last. The checks are EXPECT because ASSERT macros cannot be used in a function that returns a
  // value. Without a third argument the variable goes into the fixture's current list.
  OdDgVariablePtr local(const char* n, double value = 0.0, OdDgVariablesList* into = nullptr)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(n)));
    v->setType(OdDgVariableType::kDistance);
    EXPECT_TRUE(v->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, value)));
    (into ? into : list.get())->addLocalVariable(v.get());
    return v;
  }

  // Fills name and type straight into the record, so a list can hold an item type variable without
  // a library or a setItemType call.
  OdDgItemTypeBasedVariablePtr bound(const char* n, OdInt32 type)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(n));
    v->record().setType(type);
    list->addItemTypeBasedVariable(v.get());
    return v;
  }

  // Adds the set and opens it through the id that addVariationSet returns. The tests add their
  // variables first, and the new set then already has a value for each of them.
  OdDgVariableValuesSetPtr addSet(const char* n, OdDgVariablesList* in = nullptr)
  {
    OdDgVariablesList* l = in ? in : list.get();
    return OdDgVariableValuesSet::cast(l->addVariationSet(OdString(n)).openObject().get());
  }

  // Looks the variable up in the list passed in, so the same name gives the source's object or the
  // copy's depending on that argument.
  static OdDgVariablePtr localOf(OdDgVariablesList& l, const char* n)
  {
    return OdDgVariable::cast(l.getLocalVariable(OdString(n)).openObject().get());
  }

  static OdDgVariableValuesSetPtr setOf(OdDgVariablesList& l, const char* n)
  {
    return OdDgVariableValuesSet::cast(l.getVariationSet(OdString(n)).openObject().get());
  }

  // Collects names in iterator order, from wherever the iterator stands. An element of none of the
  // three types adds no name, so it shows up as a result that is too short.
  static std::vector<std::string> liveNames(const OdDgElementIteratorPtr& it)
  {
    std::vector<std::string> names;
    for (; !it->done(); it->step())
    {
      const OdDgElementPtr e = it->item().openObject();
      if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
        names.push_back(narrow(v->getName()));
      else if (const OdDgItemTypeBasedVariable* b = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
        names.push_back(narrow(b->getName()));
      else if (const OdDgVariableValuesSet* s = dynamic_cast<const OdDgVariableValuesSet*>(e.get()))
        names.push_back(narrow(s->getName()));
    }
    return names;
  }

  OdDgElementId addLibrary() { return dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary); }

  OdDgVariablesListPtr list;
};
} // namespace

TEST_F(VariablesListCopy, TheCopyTakesTheListsFieldsAndStartsModified)
{
  const OdDgElementId library = addLibrary();
  // The item type has to be known before an instance of it is given. Setting it also makes the
  // item type based variables that are counted at the end of the test.
  list->setItemType(library, OdString("Door"));
  OdDgECClassInstancePtr given = odDgCreateGenericECClassInstance();
  given->setPropertyValue(OdDgECPropertyInstance(OdString("Leaves"), OdInt32(2)));
  ASSERT_TRUE(list->setItemTypeInstance(given));
  // The units are read, changed and written back, so members not named here keep their values.
  // Each number differs from the others, so two members swapped by the copy would be noticed.
  UnitDefinition units = list->getUnitsInfo();
  units.base = 1;
  units.system = 2;
  units.numerator = 1000.0;
  units.denominator = 3.0;
  units.label = OdString("mm");
  ASSERT_EQ(list->setUnitsInfo(units), eOk);
  local("a", 1.0);
  local("b", 2.0);
  // The edits above would leave the source marked as modified. With the flag cleared, the checks
  // after clone() show that the copy sets its own flag and that cloning does not touch the
  // source's.
  list->setModifiedFlag(false);

  const OdDgVariablesListPtr copy = list->clone();
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy.get(), list.get());
  EXPECT_TRUE(copy->getModifiedFlag());
  EXPECT_FALSE(list->getModifiedFlag());
  // In no model yet, but with the source's database, where its item type
  // library is.
  EXPECT_TRUE(copy->elementId().isNull());
  EXPECT_EQ(copy->database(), db.get());
  EXPECT_EQ(copy->getItemTypeLibraryId(), library);
  EXPECT_EQ(narrow(copy->getItemTypeName()), "Door");
  ASSERT_TRUE(copy->getItemTypeInstance());
  // Two separate objects with equal content: a shared instance would pass the equality check but
  // let a change in one list reach the other.
  EXPECT_NE(copy->getItemTypeInstance().get(), list->getItemTypeInstance().get());
  EXPECT_TRUE(copy->getItemTypeInstance()->isEqualInstance(*list->getItemTypeInstance()));
  const UnitDefinition taken = copy->getUnitsInfo();
  EXPECT_EQ(taken.base, 1);
  EXPECT_EQ(taken.system, 2);
  EXPECT_EQ(taken.numerator, 1000.0);
  EXPECT_EQ(taken.denominator, 3.0);
  EXPECT_EQ(narrow(taken.label), "mm");
  // The source's count, then one for each child the copy made: the two
  // local variables and those the binding made for the item type.
  const std::size_t children = list->localVariableIds().size() + list->itemTypeBasedVariableIds().size();
  // Makes sure the sum above includes item type based variables. Were there none, the count check
  // would pass without saying anything about them.
  EXPECT_GT(list->itemTypeBasedVariableIds().size(), 0u);
  EXPECT_EQ(static_cast<std::size_t>(copy->createdIdCount()), list->createdIdCount() + children);

  // A list without instance gives a copy without one.
  OdDgVariablesListPtr bare = OdDgVariablesList::createObject();
  EXPECT_FALSE(bare->clone()->getItemTypeInstance());
}

TEST_F(VariablesListCopy, ChildrenGetIdsOfTheCopyAndErasedOnesStayBehind)
{
  // One row for each kind of child that can be erased, plus one where nothing is. The three lists
  // name what the copy should still hold, in order.
  struct Case
  {
    const char* erased; // which child is erased in the source, if any
    std::vector<std::string> locals;
    std::vector<std::string> boundNames;
    std::vector<std::string> sets;
  } cases[] = {
    {"", {"a", "b"}, {"Leaves"}, {"S", "T"}},
    {"a", {"b"}, {"Leaves"}, {"S", "T"}},
    {"Leaves", {"a", "b"}, {}, {"S", "T"}},
    {"S", {"a", "b"}, {"Leaves"}, {"T"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.erased);
    // Each case starts with a new list in place of the fixture's, so no children or ids carry over
    // from the case before. This list joins no model.
    list = OdDgVariablesList::createObject();
    OdDgVariablePtr a = local("a", 1.0);
    OdDgVariablePtr b = local("b", 2.0);
    OdDgItemTypeBasedVariablePtr leaves = bound("Leaves", OdDgVariableType::kInteger);
    OdDgVariableValuesSetPtr s = addSet("S");
    OdDgVariableValuesSetPtr t = addSet("T");
    const std::string erased = c.erased;
    // The three objects have different types, and a conditional expression needs a common one,
    // hence the casts to OdDgElement. An erased name that matches none of them gives null, and the
    // erase is skipped.
    OdDgElement* gone = erased == "a" ? static_cast<OdDgElement*>(a.get())
                        : erased == "Leaves" ? static_cast<OdDgElement*>(leaves.get())
                        : erased == "S" ? static_cast<OdDgElement*>(s.get())
                                        : nullptr;
    if (gone)
    {
      ASSERT_EQ(gone->erase(true), eOk);
    }

    const OdDgVariablesListPtr copy = list->clone();
    EXPECT_EQ(liveNames(copy->createLocalVariablesIterator(true, false)), c.locals);
    EXPECT_EQ(liveNames(copy->createItemTypeBasedVariablesIterator(true, false)), c.boundNames);
    EXPECT_EQ(liveNames(copy->createVariationSetsIterator(true, false)), c.sets);
    // A set holds one value for each variable, local or item type based. With nothing erased that
    // is 2 + 1 = 3, with "a" or "Leaves" erased it is 2, and with the set S erased it stays 3 for
    // the remaining set.
    const std::size_t variables = c.locals.size() + c.boundNames.size();
    for (const std::vector<OdDgElementId>* ids :
         {&copy->localVariableIds(), &copy->itemTypeBasedVariableIds(), &copy->variationSetIds()})
      for (const OdDgElementId& id : *ids)
      {
        // The copy has no id until it joins a model, so the owner a child reports here is still
        // the null id. ACopyThatJoinsAModelIsItsChildrensList checks the owner once there is a
        // real one.
        EXPECT_EQ(id.openObject()->ownerId(), copy->elementId());
        for (const OdDgElementId& own : list->localVariableIds())
          EXPECT_NE(id, own);
      }
    // The sets of the copy hold a value for each copied variable only.
    for (const OdDgElementId& id : copy->variationSetIds())
    {
      OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(id.openObject().get());
      EXPECT_EQ(set->getVariableCount(), variables);
      // The record's stored values are counted as well, so an entry left behind for an erased
      // variable would be found even if no lookup reaches it.
      EXPECT_EQ(set->record().values().size(), variables);
      // A name the set does not know gives a value of type kNone, not an error. That is what the
      // case with "a" erased expects.
      EXPECT_EQ(set->getValueByName(OdString("a")).getType(),
                erased == "a" ? OdDgVariableType::kNone : OdDgVariableType::kDistance);
    }
  }
}

TEST_F(VariablesListCopy, CopiedExpressionsReferToTheCopysVariables)
{
  // A chain of dependents: a is 2, b is a * 3 = 6, and c is b * 2 = 12. Each variable exists
  // before an expression names it.
  OdDgVariablePtr a = local("a", 2.0);
  OdDgVariablePtr b = local("b");
  OdDgVariablePtr c = local("c");
  OdDgExpressionVariablePtr forB = expressionOf(times(name("a"), number(3)));
  ASSERT_TRUE(b->setExpression(forB));
  OdDgExpressionVariablePtr forC = expressionOf(times(name("b"), number(2)));
  ASSERT_TRUE(c->setExpression(forC));
  addSet("S");
  // setExpression computes the value at once: b was created with 0 and now reads 6.
  ASSERT_DOUBLE_EQ(b->getValue().getRealValue(), 6.0);

  const OdDgVariablesListPtr copy = list->clone();
  OdDgVariablePtr ca = localOf(*copy, "a");
  OdDgVariablePtr cb = localOf(*copy, "b");
  OdDgVariablePtr cc = localOf(*copy, "c");
  ASSERT_FALSE(ca.isNull());
  ASSERT_FALSE(cb.isNull());
  ASSERT_FALSE(cc.isNull());
  // Each copied expression must refer to exactly one variable, the copy's counterpart of the one
  // its source refers to. The row for c covers a reference to a variable that has an expression
  // itself.
  struct Case
  {
    const OdDgVariable* copied;
    const OdDgVariable* source;
    std::vector<OdDgElementId> expected;
  } cases[] = {
    {cb.get(), b.get(), {ca->elementId()}},
    {cc.get(), c.get(), {cb->elementId()}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(narrow(k.copied->getName()));
    ASSERT_TRUE(k.copied->hasExpression());
    EXPECT_NE(k.copied->getExpression().get(), k.source->getExpression().get());
    std::vector<OdDgElementId> ids;
    bool byName = false;
    referencesBelow(k.copied->getExpression()->getRootItem().get(), ids, byName);
    // The expressions were written with names. No name may be left in the copied tree, as the
    // reference has to be held by id.
    EXPECT_FALSE(byName);
    EXPECT_EQ(ids, k.expected);
    // The ids underneath differ, yet both expressions must still read the same as text.
    EXPECT_EQ(narrow(k.copied->getExpression()->toString()), narrow(k.source->getExpression()->toString()));
  }

  // Evaluated against the copy's values, the copied expressions read the
  // copy's variables; the source's still read the source's.
  ASSERT_TRUE(ca->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 5.0)));
  OdDgVariableValuesMap values;
  copy->collectVariableValues(values);
  OdDgVariableValueVariant result;
  ASSERT_TRUE(cb->getExpression()->evaluate(values, result));
  EXPECT_DOUBLE_EQ(result.getRealValue(), 15.0);
  // The same map is filled again, now from the source. Its a is still 2, so the result must be 6;
  // the copy's 5 must not show through.
  list->collectVariableValues(values);
  ASSERT_TRUE(b->getExpression()->evaluate(values, result));
  EXPECT_DOUBLE_EQ(result.getRealValue(), 6.0);
  EXPECT_DOUBLE_EQ(a->getValue().getRealValue(), 2.0);
  EXPECT_DOUBLE_EQ(b->getValue().getRealValue(), 6.0);
  EXPECT_DOUBLE_EQ(c->getValue().getRealValue(), 12.0);
  // Erasing one of the copy's variables leaves the source's expression
  // its reference.
  ASSERT_EQ(ca->erase(true), eOk);
  std::vector<OdDgElementId> ids;
  bool byName = false;
  referencesBelow(b->getExpression()->getRootItem().get(), ids, byName);
  EXPECT_EQ(ids, std::vector<OdDgElementId>{a->elementId()});
}

TEST_F(VariablesListCopy, SetsKeepTheirValuesByNameDescriptionSortOrderAndAnInstanceOfTheirOwn)
{
  const OdDgElementId library = addLibrary();
  // Binding the item type before the sets are added gives both sets the Leaves variable and an
  // instance to carry its value.
  list->setItemType(library, OdString("Door"));
  OdDgVariablePtr a = local("a", 1.0);
  OdDgVariablePtr b = local("b", 2.0);
  // The binding made the variable of the item type's property.
  OdDgItemTypeBasedVariablePtr leaves =
    OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString("Leaves")).openObject().get());
  ASSERT_FALSE(leaves.isNull());
  OdDgVariableValuesSetPtr s = addSet("S");
  OdDgVariableValuesSetPtr t = addSet("T");
  s->setDescription(OdString("High"));
  s->setSortOrder(3);
  t->setSortOrder(-1);
  // Each set overrides only some variables: S has its own a and Leaves, T its own b. The rest keep
  // what the list had when the set was added.
  ASSERT_TRUE(s->setValueByName(OdString("a"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 7.0)));
  ASSERT_TRUE(s->setValueByName(OdString("Leaves"), OdDgVariableValueVariant(OdInt32(4))));
  ASSERT_TRUE(t->setValueByName(OdString("b"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 9.0)));
  // The value reaches the copy's variable of the current name.
  ASSERT_TRUE(a->setName(OdString("renamed")));

  const OdDgVariablesListPtr copy = list->clone();
  // Expected values per set. S has 7 and 4 of its own and takes b = 2 from the list; T has b = 9
  // of its own, takes 1 for the renamed variable, and its Leaves was never set and reads 0. The
  // negative sort order shows that the sign survives.
  struct Case
  {
    const char* set;
    const char* description;
    OdInt32 sortOrder;
    double renamed;
    double b;
    OdInt32 leaves;
  } cases[] = {
    {"S", "High", 3, 7.0, 2.0, 4},
    {"T", "", -1, 1.0, 9.0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.set);
    OdDgVariableValuesSetPtr source = setOf(*list, c.set);
    OdDgVariableValuesSetPtr made = setOf(*copy, c.set);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(narrow(made->getDescription()), c.description);
    EXPECT_EQ(made->getSortOrder(), c.sortOrder);
    EXPECT_EQ(made->record().getItemTypeLibraryId(), library);
    EXPECT_EQ(narrow(made->record().getItemTypeName()), "Door");
    // Exact comparison is right here, since these values are carried over and not computed.
    EXPECT_EQ(made->getValueByName(OdString("renamed")).getRealValue(), c.renamed);
    // Reading by the id of the copy's variable shows that the value is stored under that id, not
    // under the source's.
    EXPECT_EQ(made->getValueById(copy->getLocalVariable(OdString("renamed"))).getRealValue(), c.renamed);
    EXPECT_EQ(made->getValueByName(OdString("b")).getRealValue(), c.b);
    EXPECT_EQ(made->getValueByName(OdString("Leaves")).getIntegerValue(), c.leaves);
    // An instance of its own, equal to the source's.
    ASSERT_TRUE(made->getItemTypeInstance());
    ASSERT_TRUE(source->getItemTypeInstance());
    EXPECT_NE(made->getItemTypeInstance().get(), source->getItemTypeInstance().get());
    EXPECT_TRUE(made->getItemTypeInstance()->isEqualInstance(*source->getItemTypeInstance()));
    // The set's value for Leaves is also held as a property of its instance, so both must agree: 4
    // for S and 0 for T.
    EXPECT_EQ(made->getItemTypeInstance()->getPropertyValue(OdString("Leaves")).getInt32(), c.leaves);
  }

  // Changes on either side stay there: the source's instance object, a
  // copied set's value, description and a copied variable's name.
  OdDgECClassInstancePtr held = s->getItemTypeInstance();
  // The property is read, changed and handed back with setPropertyValue. If the copied set shared
  // this instance, it would read 11 below and not 4.
  OdDgECPropertyInstance leavesValue = held->getPropertyValue(OdString("Leaves"));
  leavesValue.setInt32(11);
  held->setPropertyValue(leavesValue);
  OdDgVariableValuesSetPtr copiedS = setOf(*copy, "S");
  EXPECT_EQ(copiedS->getItemTypeInstance()->getPropertyValue(OdString("Leaves")).getInt32(), 4);
  // This has to come before the rename two steps below: afterwards the copy no longer has a
  // variable called "b" to set a value for.
  ASSERT_TRUE(copiedS->setValueByName(OdString("b"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 8.0)));
  copiedS->setDescription(OdString("Changed"));
  ASSERT_TRUE(localOf(*copy, "b")->setName(OdString("b2")));
  EXPECT_EQ(s->getValueByName(OdString("b")).getRealValue(), 2.0);
  EXPECT_EQ(narrow(s->getDescription()), "High");
  EXPECT_EQ(narrow(b->getName()), "b");
  // Lookup by name is separate for each list: after the copy's rename, the source still finds "b"
  // and knows no "b2".
  EXPECT_FALSE(list->getLocalVariable(OdString("b")).isNull());
  EXPECT_TRUE(list->getLocalVariable(OdString("b2")).isNull());
}

// A copy is filled before it has an id: joining a model, it hands its id
// on, and its children then find it, for their checks and recomputation.
TEST_F(VariablesListCopy, ACopyThatJoinsAModelIsItsChildrensList)
{
  OdDgVariablePtr a = local("a", 2.0);
  OdDgVariablePtr b = local("b");
  OdDgExpressionVariablePtr forB = expressionOf(times(name("a"), number(3)));
  ASSERT_TRUE(b->setExpression(forB));
  OdDgVariableValuesSetPtr s = addSet("S");
  // The set has its own a, so its b is computed from that: 4 * 3 = 12, while the list itself keeps
  // 2 and 6.
  ASSERT_TRUE(s->setValueByName(OdString("a"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 4.0)));

  const OdDgVariablesListPtr copy = list->clone();
  OdDgModelPtr other = OdDgModel::createObject();
  // The new model has to be in the database before it can take the copy. A second model also keeps
  // the copy apart from the source's.
  db->addElement(other.get(), 0);
  ASSERT_FALSE(other->addElement(copy.get()).isNull());
  ASSERT_FALSE(copy->elementId().isNull());
  for (const std::vector<OdDgElementId>* ids : {&copy->localVariableIds(), &copy->variationSetIds()})
    for (const OdDgElementId& id : *ids)
    {
      // The owner is kept in two places, in the child itself and in the stub of its id. Both have
      // to follow when the copy gets its id.
      EXPECT_EQ(id.openObject()->storedOwnerId(), copy->elementId());
      EXPECT_EQ(id.stub()->owner, copy->elementId().stub());
    }

  OdDgVariablePtr ca = localOf(*copy, "a");
  OdDgVariablePtr cb = localOf(*copy, "b");
  OdDgVariableValuesSetPtr cs = setOf(*copy, "S");
  ASSERT_FALSE(ca.isNull());
  ASSERT_FALSE(cb.isNull());
  ASSERT_FALSE(cs.isNull());
  // The lookup must end at this very copy, not at the source or at another object with the same
  // content.
  EXPECT_EQ(OdDgVariableElementBase::owningList(*ca).get(), copy.get());
  // The copy's name check knows the copy's variables.
  EXPECT_FALSE(cb->setName(OdString("a")));
  // A new value reaches the copy's dependents, in the list and in the set.
  ASSERT_TRUE(ca->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 5.0)));
  // This time nothing is evaluated by hand: setting a to 5 makes b 5 * 3 = 15.
  EXPECT_DOUBLE_EQ(cb->getValue().getRealValue(), 15.0);
  // The set recomputes from its own values, so b becomes 7 * 3 = 21 there, whatever the list's a
  // is.
  ASSERT_TRUE(cs->setValueByName(OdString("a"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 7.0)));
  EXPECT_DOUBLE_EQ(cs->getValueByName(OdString("b")).getRealValue(), 21.0);
  // The source is left as it was.
  EXPECT_DOUBLE_EQ(a->getValue().getRealValue(), 2.0);
  EXPECT_DOUBLE_EQ(b->getValue().getRealValue(), 6.0);
  EXPECT_DOUBLE_EQ(s->getValueByName(OdString("a")).getRealValue(), 4.0);
  EXPECT_DOUBLE_EQ(s->getValueByName(OdString("b")).getRealValue(), 12.0);
}

TEST_F(VariablesListCopy, CopyingIntoAListRefusesOrIgnoresWhatItCannotTake)
{
  local("a", 1.0);
  OdDgVariablesListPtr target = OdDgVariablesList::createObject();
  // Null and the list itself: nothing happens.
  target->copyContentFrom(nullptr);
  // The list has a child, so it would fall under the refusal tested below if copying onto itself
  // were not recognised first. An exception here would fail the test.
  list->copyContentFrom(list.get());
  EXPECT_EQ(list->localVariableIds().size(), 1u);
  EXPECT_TRUE(target->localVariableIds().empty());
  // A list with children of its own would mix two lists' ids.
  local("x", 0.0, target.get());
  // The refusal comes as a thrown eInvalidInput. The count after it shows that the target keeps
  // its one variable and has taken nothing from the source.
  EXPECT_EQ(errorOf([&] { target->copyContentFrom(list.get()); }), eInvalidInput);
  EXPECT_EQ(target->localVariableIds().size(), 1u);
  // An empty one takes the copy.
  OdDgVariablesListPtr empty = OdDgVariablesList::createObject();
  // Cleared first, so that a set flag afterwards can only come from copyContentFrom.
  empty->setModifiedFlag(false);
  empty->copyContentFrom(list.get());
  EXPECT_TRUE(empty->getModifiedFlag());
  EXPECT_EQ(liveNames(empty->createLocalVariablesIterator()), std::vector<std::string>{"a"});
}

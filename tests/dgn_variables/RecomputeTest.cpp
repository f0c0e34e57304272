// Recomputing the variables computed from a changed value: the dependency
// order, what is left alone, the stop at a cycle, and the places that run
// it (the list, a set after a value or an expression changed, whole sets).

#include <gtest/gtest.h>

#include <string>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"

using dgntest::narrow;

namespace
{
OdDgExpressionItemPtr byId(const OdDgElementId& id)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(item.get())->setVariableId(id);
  return item;
}

OdDgExpressionItemPtr number(OdInt32 n)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(n));
  return item;
}

OdDgExpressionVariablePtr binary(OdUInt32 code, const OdDgExpressionItemPtr& l, const OdDgExpressionItemPtr& r)
{
  OdDgExpressionItemPtr item = createExpressionItem(code);
  item->setOperand(0, l.get());
  item->setOperand(1, r.get());
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(item.get());
  return e;
}

// `id` * 2.
OdDgExpressionVariablePtr twice(const OdDgElementId& id)
{
  return binary(OdDgExpressionItem::kMultiplication, byId(id), number(2));
}

OdDgExpressionVariablePtr sum(const OdDgElementId& a, const OdDgElementId& b)
{
  return binary(OdDgExpressionItem::kAddition, byId(a), byId(b));
}

const wchar_t kPanelLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Panels\" nameSpacePrefix=\"pan\" version=\"01.00\">"
  L"<ECClass typeName=\"Panel\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Height\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

class Recompute : public dgntest::VariablesListFixture
{
protected:
  Recompute() : dgntest::VariablesListFixture("recompute") {}

  OdDgVariablePtr local(const char* name, double value = 0.0)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(name)));
    v->setType(OdDgVariableType::kDistance);
    EXPECT_TRUE(v->setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, value)));
    list->addLocalVariable(v.get());
    return v;
  }

  OdDgVariableValuesMap listValues() const
  {
    OdDgVariableValuesMap values;
    for (const OdDgElementId& id : list->localVariableIds())
      values[id] = OdDgVariable::cast(id.openObject().get())->getValue();
    for (const OdDgElementId& id : list->itemTypeBasedVariableIds())
      values[id] = OdDgItemTypeBasedVariable::cast(id.openObject().get())->getValue();
    return values;
  }

  static OdDgVariableValueVariant distance(double d) { return OdDgVariableValueVariant(OdDgVariableType::kDistance, d); }
};
} // namespace

// y uses x and z uses y: each is evaluated after the one it uses, whichever
// of them the list made first, and only they appear in the output.
TEST_F(Recompute, AChainIsRecomputedInDependencyOrder)
{
  // One chain per order of making, side by side in the model's list.
  int chain = 0;
  for (const char* order : {"xyz", "zyx", "yzx"})
  {
    SCOPED_TRACE(order);
    ++chain;
    std::map<char, OdDgVariablePtr> v;
    for (const char* c = order; *c; ++c)
      v[*c] = local((std::string(1, *c) + std::to_string(chain)).c_str());
    OdDgVariablePtr w = local(("w" + std::to_string(chain)).c_str(), 9.0);
    v['y']->record().setExpression(twice(v['x']->elementId()).get());
    v['z']->record().setExpression(twice(v['y']->elementId()).get());
    w->record().setExpression(twice(w->elementId()).get());

    OdDgVariableValuesMap values = listValues();
    values[v['x']->elementId()] = distance(1.5);
    OdDgVariableValuesMap out;
    const OdDgRecomputeOutcome outcome = recomputeDependents(values, v['x']->elementId(), out);
    EXPECT_FALSE(outcome.stoppedByCycle());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.count(v['x']->elementId()), 0u);
    EXPECT_EQ(out.at(v['y']->elementId()).getRealValue(), 3.0);
    EXPECT_EQ(out.at(v['z']->elementId()).getRealValue(), 6.0);
    EXPECT_EQ(out.at(v['z']->elementId()).getType(), OdDgVariableType::kDistance);
    EXPECT_EQ(values.at(v['z']->elementId()).getRealValue(), 6.0);
    // A variable that does not depend on x is not evaluated.
    EXPECT_EQ(values.at(w->elementId()).getRealValue(), 9.0);
  }
}

// z uses x directly and through y: evaluated once, after y.
TEST_F(Recompute, AVariableUsingTheChangeTwiceWaitsForTheOtherPath)
{
  OdDgVariablePtr z = local("z");
  OdDgVariablePtr x = local("x");
  OdDgVariablePtr y = local("y");
  y->record().setExpression(twice(x->elementId()).get());
  z->record().setExpression(sum(x->elementId(), y->elementId()).get());
  OdDgVariableValuesMap values = listValues();
  values[x->elementId()] = distance(1.0);
  OdDgVariableValuesMap out;
  recomputeDependents(values, x->elementId(), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.at(y->elementId()).getRealValue(), 2.0);
  EXPECT_EQ(out.at(z->elementId()).getRealValue(), 3.0);
}

// a uses b and c, b uses a: changing c cannot settle a and b, which keep
// their values; the database hears a warning naming both. A variable that
// depends on c alone is recomputed all the same.
TEST_F(Recompute, ACycleStopsWithAWarningNamingItsVariables)
{
  OdDgVariablePtr a = local("a", 4.0);
  OdDgVariablePtr b = local("b", 5.0);
  OdDgVariablePtr c = local("c", 1.0);
  OdDgVariablePtr d = local("d");
  a->record().setExpression(sum(b->elementId(), c->elementId()).get());
  b->record().setExpression(twice(a->elementId()).get());
  d->record().setExpression(twice(c->elementId()).get());
  services->clearWarnings();

  OdDgVariableValuesMap values = listValues();
  values[c->elementId()] = distance(2.0);
  OdDgVariableValuesMap out;
  const OdDgRecomputeOutcome outcome = recomputeDependents(values, c->elementId(), out);
  ASSERT_TRUE(outcome.stoppedByCycle());
  ASSERT_EQ(outcome.cycle.size(), 2u);
  for (const OdDgElementId& id : outcome.cycle)
    EXPECT_TRUE(id == a->elementId() || id == b->elementId());
  EXPECT_EQ(values.at(a->elementId()).getRealValue(), 4.0);
  EXPECT_EQ(values.at(b->elementId()).getRealValue(), 5.0);
  EXPECT_EQ(out.count(a->elementId()) + out.count(b->elementId()), 0u);
  // d may come before or after the cycle is found, by id order; the ready
  // search finds it first either way.
  EXPECT_EQ(out.at(d->elementId()).getRealValue(), 4.0);

  const std::vector<OdString> warnings = services->warnings();
  ASSERT_EQ(warnings.size(), 1u);
  const std::string text = narrow(warnings[0]);
  EXPECT_NE(text.find("cycle"), std::string::npos) << text;
  EXPECT_NE(text.find(": a, b"), std::string::npos) << text;

  // Recomputing everything stops at the same cycle.
  services->clearWarnings();
  out.clear();
  EXPECT_TRUE(recomputeAll(list->elementId(), values, out).stoppedByCycle());
  EXPECT_EQ(services->warnings().size(), 1u);
}

TEST_F(Recompute, EdgesOfTheInputChangeNothing)
{
  OdDgVariablePtr x = local("x", 1.0);
  OdDgVariablePtr y = local("y");
  y->record().setExpression(twice(x->elementId()).get());
  OdDgVariableValuesMap values = listValues();
  OdDgVariableValuesMap out;
  // A null id, an id without a list and a list id that is null.
  EXPECT_FALSE(recomputeDependents(values, OdDgElementId(), out).stoppedByCycle());
  OdDgVariablePtr loose = OdDgVariable::createObject();
  recomputeDependents(values, loose->elementId(), out);
  recomputeAll(OdDgElementId(), values, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(values.at(y->elementId()).getRealValue(), 0.0);
  // Everything of the list: y from x.
  recomputeAll(list->elementId(), values, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out.at(y->elementId()).getRealValue(), 2.0);
}

TEST_F(Recompute, TheListsVariablesTakeTheirDependentsValues)
{
  OdDgVariablePtr x = local("x", 1.0);
  OdDgVariablePtr y = local("y");
  OdDgVariablePtr z = local("z");
  y->record().setExpression(twice(x->elementId()).get());
  z->record().setExpression(twice(y->elementId()).get());
  ASSERT_TRUE(x->record().setValue(distance(2.5)));
  list->propagateValueChange(x->elementId());
  EXPECT_EQ(y->getValue().getRealValue(), 5.0);
  EXPECT_EQ(z->getValue().getRealValue(), 10.0);
  EXPECT_EQ(x->getValue().getRealValue(), 2.5);
}

// In a set: its values follow the changed one, the list's variables keep
// theirs, and a bound variable's new value reaches the set's instance.
TEST_F(Recompute, ASetRecomputesItsOwnValues)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::createObject();
  table->add(library.get());
  library->setStoredName(L"DgnCustomItemTypes_Panels");
  library->setStoredVersion(L"01.00");
  ASSERT_EQ(library->setXmlText(kPanelLibrary), eOk);

  OdDgVariablePtr x = local("x", 1.0);
  OdDgVariablePtr y = local("y");
  OdDgItemTypeBasedVariablePtr height = OdDgItemTypeBasedVariable::createObject();
  height->record().setName(OdString("Height"));
  height->record().setType(OdDgVariableType::kDistance);
  list->addItemTypeBasedVariable(height.get());
  y->record().setExpression(twice(x->elementId()).get());
  height->record().setExpression(twice(y->elementId()).get());

  OdDgVariableValuesSetPtr set =
    OdDgVariableValuesSet::cast(list->addVariationSet(OdString("Tall")).openObject().get());
  set->record().setItemType(library->elementId(), OdString("Panel"));
  ASSERT_TRUE(set->setItemTypeInstance(OdDgECClassInstancePtr()));

  ASSERT_TRUE(set->setValueById(x->elementId(), distance(3.0)));
  EXPECT_EQ(set->getValueById(y->elementId()).getRealValue(), 6.0);
  EXPECT_EQ(set->getValueById(height->elementId()).getRealValue(), 12.0);
  EXPECT_EQ(set->getItemTypeInstance()->getPropertyValue(OdString("Height")).getDouble(), 12.0);
  EXPECT_EQ(y->getValue().getRealValue(), 0.0);
  EXPECT_EQ(height->getValue().getRealValue(), 0.0);

  // The whole set again after its values were changed behind its back.
  set->record().values()[x->elementId()] = distance(0.5);
  list->recomputeAllSets();
  EXPECT_EQ(set->getValueById(y->elementId()).getRealValue(), 1.0);
  EXPECT_EQ(set->getValueById(height->elementId()).getRealValue(), 2.0);
  EXPECT_EQ(set->getItemTypeInstance()->getPropertyValue(OdString("Height")).getDouble(), 2.0);
}

// A variable with a new expression: its value in the set from the
// expression, then its dependents; its own value stays out of the
// instance.
TEST_F(Recompute, ANewExpressionIsEvaluatedInTheSet)
{
  OdDgVariablePtr x = local("x", 1.0);
  OdDgVariablePtr y = local("y", 7.0);
  OdDgVariablePtr z = local("z");
  z->record().setExpression(twice(y->elementId()).get());
  OdDgVariableValuesSetPtr set =
    OdDgVariableValuesSet::cast(list->addVariationSet(OdString("S")).openObject().get());
  ASSERT_TRUE(set->setValueById(x->elementId(), distance(4.0)));
  // Without an expression nothing is evaluated.
  set->recomputeVariableInSet(y->elementId());
  EXPECT_EQ(set->getValueById(y->elementId()).getRealValue(), 7.0);

  y->record().setExpression(twice(x->elementId()).get());
  set->recomputeVariableInSet(y->elementId());
  EXPECT_EQ(set->getValueById(y->elementId()).getRealValue(), 8.0);
  EXPECT_EQ(set->getValueById(z->elementId()).getRealValue(), 16.0);
  EXPECT_EQ(y->getValue().getRealValue(), 7.0);
}

// The variables' own setters run the recomputation: a new expression gives
// its variable a value in the list and in every set, a new value reaches
// the variables computed from it, a rename reaches the sets' name caches
// and a type change the sets' values.
TEST_F(Recompute, TheVariablesSettersKeepTheListAndItsSetsComputed)
{
  OdDgVariablePtr x = local("x", 1.5);
  OdDgVariablePtr y = local("y");
  const OdDgElementId setId = list->addVariationSet(OdString("S"));
  OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(setId.openObject().get());
  ASSERT_FALSE(set.isNull());
  ASSERT_TRUE(set->setValueById(x->elementId(), distance(4.0)));

  OdDgExpressionVariablePtr e = twice(x->elementId());
  ASSERT_TRUE(y->setExpression(e));
  EXPECT_EQ(y->getValue().getRealValue(), 3.0);
  EXPECT_EQ(set->getValueById(y->elementId()).getRealValue(), 8.0);

  EXPECT_TRUE(x->setValue(distance(5.0)));
  EXPECT_EQ(y->getValue().getRealValue(), 10.0);
  // The set keeps its own values.
  EXPECT_EQ(set->getValueById(y->elementId()).getRealValue(), 8.0);
  // A value the variable refuses (another type) leaves both as they are.
  EXPECT_FALSE(x->setValue(OdDgVariableValueVariant(OdInt32(7))));
  EXPECT_EQ(x->getValue().getRealValue(), 5.0);
  EXPECT_EQ(y->getValue().getRealValue(), 10.0);

  ASSERT_TRUE(x->setName(OdString("width")));
  EXPECT_EQ(set->record().findVariable(OdString("width")), x->elementId());
  EXPECT_EQ(set->record().nameCache().count(OdString("x")), 0u);
  EXPECT_EQ(set->getValueByName(OdString("width")).getRealValue(), 4.0);

  // Retyped, the variable's value goes to the set as it is now.
  x->setType(OdDgVariableType::kScalar);
  EXPECT_EQ(set->getValueById(x->elementId()).getType(), OdDgVariableType::kScalar);
  EXPECT_EQ(set->getValueById(x->elementId()).getRealValue(), 5.0);
}

// A reference by id to a variable the caller's map lacks takes the
// variable's own current value; the map's value wins when it has one, and
// an element that is no variable gives none.
TEST_F(Recompute, AVariableMissingFromTheMapGivesItsOwnValue)
{
  OdDgVariablePtr x = local("x", 3.5);
  OdDgExpressionVariablePtr e = twice(x->elementId());
  OdDgVariableValueVariant result;
  ASSERT_TRUE(e->evaluate(OdDgVariableValuesMap(), result));
  EXPECT_EQ(result.getType(), OdDgVariableType::kDistance);
  EXPECT_DOUBLE_EQ(result.getRealValue(), 7.0);

  OdDgVariableValuesMap values;
  values[x->elementId()] = distance(1.0);
  ASSERT_TRUE(e->evaluate(values, result));
  EXPECT_DOUBLE_EQ(result.getRealValue(), 2.0);

  OdDgVariableValueVariant untouched;
  EXPECT_FALSE(twice(model->elementId())->evaluate(OdDgVariableValuesMap(), untouched));
  EXPECT_FALSE(twice(OdDgElementId())->evaluate(OdDgVariableValuesMap(), untouched));
}

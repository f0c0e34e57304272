// A model's variables through a file and through undo: what a list holds
// in memory is written when the file is saved and loaded when it is read,
// a rename reaches every set and expression on the way, and undoing a
// rename brings the old name back.

#include <gtest/gtest.h>

#include "VariablesTestSupport.h"
#include "variables/DgVariationSets.h"

using dgntest::narrow;

namespace
{
OdDgExpressionVariablePtr twice(const OdDgElementId& id)
{
  OdDgExpressionItemPtr ref = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(ref.get())->setVariableId(id);
  OdDgExpressionItemPtr two = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(two.get())->setValue(OdDgExpressionConstValueVariant(OdInt32(2)));
  OdDgExpressionItemPtr product = createExpressionItem(OdDgExpressionItem::kMultiplication);
  product->setOperand(0, ref.get());
  product->setOperand(1, two.get());
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(product.get());
  return e;
}

OdDgVariableValueVariant distance(double d) { return OdDgVariableValueVariant(OdDgVariableType::kDistance, d); }

class VariablesRoundTrip : public dgntest::VariablesListFixture
{
protected:
  VariablesRoundTrip() : dgntest::VariablesListFixture("variables_round_trip") {}

  // A = 1.5, B = A * 2, a set "Tall" holding A = 4.
  void fill()
  {
    const OdDgVariableValueVariant a0 = distance(1.5);
    OdDgVariablePtr a = addLocal("A", OdDgVariableType::kDistance, &a0);
    ASSERT_FALSE(a.isNull());
    OdDgVariablePtr b = addLocal("B", OdDgVariableType::kDistance);
    ASSERT_FALSE(b.isNull());
    OdDgExpressionVariablePtr e = twice(a->elementId());
    ASSERT_TRUE(b->setExpression(e));
    OdDgVariableValuesSetPtr tall = OdDgVariableValuesSet::cast(list->addVariationSet(OdString("Tall")).openObject().get());
    ASSERT_FALSE(tall.isNull());
    ASSERT_TRUE(tall->setValueByName(OdString("A"), distance(4.0)));
  }

  static OdDgVariablesListPtr listOf(OdDgDatabase* d)
  {
    OdSmartPtr<OdDgModel> m = d->getDefaultModelId().openObject();
    if (!m.get())
      return OdDgVariablesListPtr();
    for (const OdDgElementId& id : m->controlElementIds())
    {
      OdDgVariablesListPtr l = OdDgVariablesList::cast(id.openObject().get());
      if (!l.isNull())
        return l;
    }
    return OdDgVariablesListPtr();
  }

  static OdDgVariablePtr variable(OdDgVariablesList& l, const char* name)
  {
    return OdDgVariable::cast(l.getLocalVariable(OdString(name)).openObject().get());
  }

  static OdDgVariableValuesSetPtr set(OdDgVariablesList& l, const char* name)
  {
    return OdDgVariableValuesSet::cast(l.getVariationSet(OdString(name)).openObject().get());
  }
};
} // namespace

TEST_F(VariablesRoundTrip, AListMadeInMemoryIsWrittenWithTheFileAndLoadedBack)
{
  fill();
  OdDgDatabasePtr back = saveAndRead("made");
  OdDgVariablesListPtr l = listOf(back.get());
  ASSERT_FALSE(l.isNull());
  EXPECT_FALSE(l->getModifiedFlag());
  OdDgVariablePtr a = variable(*l, "A"), b = variable(*l, "B");
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(a->getType(), OdDgVariableType::kDistance);
  EXPECT_DOUBLE_EQ(a->getValue().getRealValue(), 1.5);
  EXPECT_DOUBLE_EQ(b->getValue().getRealValue(), 3.0);
  ASSERT_TRUE(b->hasExpression());
  EXPECT_EQ(narrow(b->getExpression()->toString()), "A * 2");
  // The expression names the loaded A: a new value reaches B.
  EXPECT_TRUE(a->setValue(distance(2.0)));
  EXPECT_DOUBLE_EQ(b->getValue().getRealValue(), 4.0);
  OdDgVariableValuesSetPtr tall = set(*l, "Tall");
  ASSERT_FALSE(tall.isNull());
  EXPECT_DOUBLE_EQ(tall->getValueByName(OdString("A")).getRealValue(), 4.0);
  EXPECT_DOUBLE_EQ(tall->getValueByName(OdString("B")).getRealValue(), 8.0);
}

TEST_F(VariablesRoundTrip, ARenameIsSavedInEverySetAndExpression)
{
  fill();
  OdDgDatabasePtr once = saveAndRead("once");
  OdDgVariablesListPtr l = listOf(once.get());
  ASSERT_FALSE(l.isNull());
  OdDgVariablePtr a = variable(*l, "A");
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a->subOpen(kDgForWrite), eOk);
  EXPECT_TRUE(a->setName(OdString("Width")));
  a->subClose();
  EXPECT_TRUE(l->getModifiedFlag());

  const std::string path = "/tmp/variables_round_trip_renamed_" + std::to_string(getpid()) + ".dgn";
  once->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr twice = services->createDatabase();
  twice->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDgVariablesListPtr again = listOf(twice.get());
  ASSERT_FALSE(again.isNull());
  EXPECT_TRUE(variable(*again, "A").isNull());
  OdDgVariablePtr width = variable(*again, "Width"), b = variable(*again, "B");
  ASSERT_FALSE(width.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(narrow(b->getExpression()->toString()), "Width * 2");
  OdDgVariableValuesSetPtr tall = set(*again, "Tall");
  ASSERT_FALSE(tall.isNull());
  EXPECT_DOUBLE_EQ(tall->getValueByName(OdString("Width")).getRealValue(), 4.0);
  EXPECT_EQ(tall->getValueByName(OdString("A")).getType(), OdDgVariableType::kNone);
}

TEST_F(VariablesRoundTrip, ARenameUndoes)
{
  fill();
  OdDgVariablePtr a = variable(*list, "A");
  ASSERT_FALSE(a.isNull());
  db->startTransaction();
  ASSERT_EQ(a->subOpen(kDgForWrite), eOk);
  EXPECT_TRUE(a->setName(OdString("Width")));
  a->subClose();
  db->endTransaction();
  ASSERT_FALSE(list->getLocalVariable(OdString("Width")).isNull());
  db->undo();
  OdDgVariablesListPtr l = listOf(db.get());
  ASSERT_FALSE(l.isNull());
  EXPECT_TRUE(l->getLocalVariable(OdString("Width")).isNull());
  OdDgVariablePtr back = variable(*l, "A");
  ASSERT_FALSE(back.isNull());
  OdDgVariableValuesSetPtr tall = set(*l, "Tall");
  ASSERT_FALSE(tall.isNull());
  EXPECT_DOUBLE_EQ(tall->getValueByName(OdString("A")).getRealValue(), 4.0);
  OdDgVariablePtr b = variable(*l, "B");
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(narrow(b->getExpression()->toString()), "A * 2");
}

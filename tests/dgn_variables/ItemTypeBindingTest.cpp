// Binding a variables list to an item type: the item-type-based variables
// its properties give, the instance holding their values, the local
// expressions that used the old ones, and the variation sets.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "VariablesTestSupport.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"

using dgntest::narrow;

namespace
{
const wchar_t kPartsLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Parts\" nameSpacePrefix=\"part\" version=\"01.00\">"
  L"<ECClass typeName=\"Panel\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"><ECCustomAttributes>"
  L"<UnitSpecification xmlns=\"Unit_Attributes.01.00\"><UnitName>MILLIMETRE</UnitName></UnitSpecification>"
  L"</ECCustomAttributes></ECProperty>"
  L"<ECProperty propertyName=\"Count\" typeName=\"int\"/>"
  L"<ECProperty propertyName=\"Flag\" typeName=\"boolean\"/>"
  L"<ECProperty propertyName=\"Note\" typeName=\"string\"/>"
  L"<ECStructProperty propertyName=\"Size\" typeName=\"Size\"/>"
  L"<ECArrayProperty propertyName=\"Marks\" typeName=\"double\"/>"
  L"<ECArrayProperty propertyName=\"Panes\" typeName=\"Size\" isStruct=\"True\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Frame\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Depth\" typeName=\"double\"/>"
  L"</ECClass>"
  L"<ECClass typeName=\"Size\" isStruct=\"true\">"
  L"<ECProperty propertyName=\"X\" typeName=\"double\"/>"
  L"<ECProperty propertyName=\"Y\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";

OdDgExpressionVariablePtr referenceTo(const OdDgElementId& id, double factor)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  OdDgExpressionItemPtr product = createExpressionItem(OdDgExpressionItem::kMultiplication);
  OdDgExpressionItemPtr ref = createExpressionItem(OdDgExpressionItem::kVariableById);
  static_cast<OdDgVariableIdValue*>(ref.get())->setVariableId(id);
  OdDgExpressionItemPtr constant = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(constant.get())->setValue(OdDgExpressionConstValueVariant(factor));
  product->setOperand(0, ref.get());
  product->setOperand(1, constant.get());
  e->setRootItem(product.get());
  return e;
}

class ItemTypeBinding : public dgntest::DefaultModelFixture
{
protected:
  ItemTypeBinding() : dgntest::DefaultModelFixture("item_type_binding") {}

  void SetUp() override
  {
    dgntest::DefaultModelFixture::SetUp();
    list = OdDgVariablesList::createObject();
    ASSERT_FALSE(model->addElement(list.get()).isNull());
    library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Parts", kPartsLibrary);
  }

  OdDgItemTypeBasedVariablePtr boundVariable(const char* name)
  {
    return OdDgItemTypeBasedVariable::cast(list->getItemTypeBasedVariable(OdString(name)).openObject().get());
  }

  // Name to type of the live item-type-based variables.
  std::map<std::string, OdInt32> liveBound()
  {
    std::map<std::string, OdInt32> out;
    for (OdDgElementIteratorPtr it = list->createItemTypeBasedVariablesIterator(); !it->done(); it->step())
    {
      OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::cast(it->item().openObject().get());
      if (!v.isNull())
        out[narrow(v->getName())] = v->getType();
    }
    return out;
  }

  OdDgVariablesListPtr list;
  OdDgElementId library;
};
} // namespace

TEST_F(ItemTypeBinding, PropertiesGiveVariablesByTheirTypes)
{
  list->setItemType(library, OdString("Panel"));
  const std::map<std::string, OdInt32> expected = {{"Width", OdDgVariableType::kDistance},
                                                   {"Count", OdDgVariableType::kInteger},
                                                   {"Flag", OdDgVariableType::kBoolean},
                                                   {"Size.X", OdDgVariableType::kScalar},
                                                   {"Size.Y", OdDgVariableType::kScalar}};
  EXPECT_EQ(liveBound(), expected);
  // No variable for the string, the arrays or the structure itself.
  for (const char* none : {"Note", "Marks", "Panes", "Size"})
    EXPECT_TRUE(list->getItemTypeBasedVariable(OdString(none)).isNull()) << none;

  const struct
  {
    const char* name;
    OdInt32 unitsCode;
  } codes[] = {{"Width", 39}, {"Count", 0}, {"Flag", 0}, {"Size.X", 0}};
  for (const auto& c : codes)
  {
    OdDgItemTypeBasedVariablePtr v = boundVariable(c.name);
    ASSERT_FALSE(v.isNull()) << c.name;
    EXPECT_EQ(v->getUnitsCode(), c.unitsCode) << c.name;
    EXPECT_TRUE(v->isVisible()) << c.name;
    EXPECT_EQ(v->getDefinitionScope(), 0) << c.name;
    EXPECT_EQ(v->getValue().getType(), v->getType()) << c.name;
  }
  EXPECT_FALSE(boundVariable("Flag")->getValue().getBooleanValue());
  EXPECT_EQ(boundVariable("Count")->getValue().getIntegerValue(), 0);

  // The instance holds one value per property.
  const OdDgECClassInstancePtr instance = list->getItemTypeInstance();
  ASSERT_TRUE(instance);
  EXPECT_EQ(narrow(instance->getClassName()), "Panel");
  EXPECT_EQ(instance->getPropertyCount(), 7u);
  EXPECT_EQ(instance->getPropertyValue(OdString("Size")).getType(), OdDgECPropertyInstance::kClassInstance);
}

TEST_F(ItemTypeBinding, TheSamePairChangesNothing)
{
  list->setItemType(library, OdString("Panel"));
  const OdDgElementId set = list->addVariationSet(OdString("A"));
  const std::vector<OdDgElementId> before = list->itemTypeBasedVariableIds();
  const OdInt32 made = list->createdIdCount();
  const OdDgECClassInstancePtr instance = list->getItemTypeInstance();
  OdDgVariableValuesSetPtr s = OdDgVariableValuesSet::cast(set.openObject().get());
  const OdDgECClassInstancePtr setInstance = s->getItemTypeInstance();
  list->setModifiedFlag(false);

  list->setItemType(library, OdString("Panel"));
  EXPECT_EQ(list->itemTypeBasedVariableIds(), before);
  EXPECT_EQ(list->createdIdCount(), made);
  EXPECT_EQ(list->getItemTypeInstance(), instance);
  EXPECT_EQ(s->getItemTypeInstance(), setInstance);
  EXPECT_FALSE(list->getModifiedFlag());
  // A name that differs in case is another item type: none here, so the
  // binding stays as it is.
  list->setItemType(library, OdString("panel"));
  EXPECT_EQ(list->itemTypeBasedVariableIds(), before);
  EXPECT_EQ(narrow(list->getItemTypeName()), "Panel");
  EXPECT_EQ(list->getItemTypeInstance(), instance);
  EXPECT_FALSE(list->getModifiedFlag());
}

TEST_F(ItemTypeBinding, RebindingReplacesTheVariablesAndKeepsExpressionsAsConstants)
{
  list->setItemType(library, OdString("Panel"));
  OdDgItemTypeBasedVariablePtr width = boundVariable("Width");
  ASSERT_FALSE(width.isNull());
  ASSERT_TRUE(width->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 3.0)));
  OdDgVariablePtr local = OdDgVariable::createObject();
  ASSERT_TRUE(local->setName(OdString("Double")));
  local->setType(OdDgVariableType::kDistance);
  list->addLocalVariable(local.get());
  local->record().setExpression(referenceTo(width->elementId(), 2.0).get());
  const OdDgElementId oldWidth = width->elementId();

  list->setItemType(library, OdString("Frame"));
  EXPECT_TRUE(oldWidth.isErased());
  const std::map<std::string, OdInt32> expected = {{"Depth", OdDgVariableType::kScalar}};
  EXPECT_EQ(liveBound(), expected);
  // The expression holds the old variable's last value instead.
  ASSERT_TRUE(local->hasExpression());
  OdDgVariableValuesMap none;
  OdDgVariableValueVariant result;
  ASSERT_TRUE(local->getExpression()->evaluate(none, result));
  EXPECT_DOUBLE_EQ(result.getRealValue(), 6.0);
  EXPECT_EQ(narrow(local->getExpression()->toString()).find("Width"), std::string::npos);

  // No binding: everything item-type-based goes.
  list->setItemType(OdDgElementId(), OdString());
  EXPECT_TRUE(liveBound().empty());
  EXPECT_FALSE(list->getItemTypeInstance());
  EXPECT_TRUE(list->itemTypeBasedVariableNames().empty());
}

TEST_F(ItemTypeBinding, VariationSetsFollowTheBinding)
{
  OdDgVariablePtr local = OdDgVariable::createObject();
  ASSERT_TRUE(local->setName(OdString("Keep")));
  local->setType(OdDgVariableType::kInteger);
  ASSERT_TRUE(local->setValue(OdDgVariableValueVariant(OdInt32(7))));
  list->addLocalVariable(local.get());
  const OdDgElementId first = list->addVariationSet(OdString("First"));
  list->setItemType(library, OdString("Panel"));
  const OdDgElementId second = list->addVariationSet(OdString("Second"));
  for (const OdDgElementId& id : {first, second})
  {
    OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(id.openObject().get());
    ASSERT_FALSE(set.isNull());
    SCOPED_TRACE(narrow(set->getName()));
    EXPECT_EQ(set->record().getItemTypeLibraryId(), library);
    EXPECT_EQ(narrow(set->record().getItemTypeName()), "Panel");
    EXPECT_TRUE(set->getItemTypeInstance());
    // The local value and one per item-type-based variable, at its
    // current value.
    EXPECT_EQ(set->getVariableCount(), 6u);
    EXPECT_EQ(set->getValueByName(OdString("Keep")).getIntegerValue(), 7);
    for (const char* name : {"Width", "Count", "Flag", "Size.X", "Size.Y"})
    {
      const OdDgElementId vid = list->getItemTypeBasedVariable(OdString(name));
      OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::cast(vid.openObject().get());
      ASSERT_FALSE(v.isNull()) << name;
      const OdDgVariableValueVariant held = set->getValueById(vid);
      EXPECT_EQ(held.getType(), v->getType()) << name;
      EXPECT_EQ(held.getRealValue(), v->getValue().getRealValue()) << name;
      EXPECT_EQ(held.getIntegerValue(), v->getValue().getIntegerValue()) << name;
      EXPECT_EQ(held.getBooleanValue(), v->getValue().getBooleanValue()) << name;
    }
  }
  list->setItemType(library, OdString("Frame"));
  OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(first.openObject().get());
  EXPECT_EQ(set->getVariableCount(), 2u);
  EXPECT_TRUE(set->getValueByName(OdString("Width")).getType() == OdDgVariableType::kNone);
  EXPECT_EQ(set->getValueByName(OdString("Keep")).getIntegerValue(), 7);
  EXPECT_EQ(narrow(set->record().getItemTypeName()), "Frame");
  for (const auto& entry : set->record().nameCache())
    EXPECT_FALSE(entry.second.isErased()) << narrow(entry.first);

  list->setItemType(OdDgElementId(), OdString());
  EXPECT_TRUE(set->record().getItemTypeLibraryId().isNull());
  EXPECT_TRUE(set->record().getItemTypeName().isEmpty());
  EXPECT_FALSE(set->getItemTypeInstance());
  EXPECT_EQ(set->getVariableCount(), 1u);
}

TEST_F(ItemTypeBinding, InstanceValuesReachTheVariablesInTheListsUnits)
{
  UnitDefinition units = list->getUnitsInfo();
  units.numerator = 1000.0; // internal units per metre
  units.denominator = 1.0;
  ASSERT_EQ(list->setUnitsInfo(units), eOk);
  list->setItemType(library, OdString("Panel"));
  auto instance = std::make_shared<OdDgECClassInstance>(OdString("Parts"), OdString("01.00"), OdString("Panel"));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 250.0)); // millimetres
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Count"), OdInt32(3)));
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Flag"), true));
  ASSERT_TRUE(list->setItemTypeInstance(instance));
  EXPECT_DOUBLE_EQ(boundVariable("Width")->getValue().getRealValue(),
                   OdDgVariableUnits::toInternal(OdDgVariableValueVariant(OdDgVariableType::kDistance, 250.0), 39,
                                                 units)
                     .getRealValue());
  EXPECT_DOUBLE_EQ(boundVariable("Width")->getValue().getRealValue(), 250.0);
  EXPECT_EQ(boundVariable("Count")->getValue().getIntegerValue(), 3);
  EXPECT_TRUE(boundVariable("Flag")->getValue().getBooleanValue());

  // By name, one per kind; an unknown name sets nothing.
  EXPECT_TRUE(list->setItemTypeBasedValueByName(OdString("Count"), OdInt32(9)));
  EXPECT_EQ(boundVariable("Count")->getValue().getIntegerValue(), 9);
  EXPECT_TRUE(list->setItemTypeBasedValueByName(OdString("Size.X"), 1.5));
  EXPECT_DOUBLE_EQ(boundVariable("Size.X")->getValue().getRealValue(), 1.5);
  EXPECT_FALSE(list->setItemTypeBasedValueByName(OdString("Flag"), OdInt32(1)));
  EXPECT_FALSE(list->setItemTypeBasedValueByName(OdString("Nothing"), true));
}

TEST_F(ItemTypeBinding, RecomputingReachesLocalDependentsAndTheInstance)
{
  list->setItemType(library, OdString("Panel"));
  OdDgItemTypeBasedVariablePtr x = boundVariable("Size.X");
  OdDgItemTypeBasedVariablePtr y = boundVariable("Size.Y");
  ASSERT_FALSE(x.isNull());
  ASSERT_FALSE(y.isNull());
  ASSERT_TRUE(x->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kScalar, 4.0)));
  y->record().setExpression(referenceTo(x->elementId(), 3.0).get());
  OdDgVariablePtr local = OdDgVariable::createObject();
  ASSERT_TRUE(local->setName(OdString("Twice")));
  local->setType(OdDgVariableType::kScalar);
  list->addLocalVariable(local.get());
  local->record().setExpression(referenceTo(y->elementId(), 2.0).get());

  list->recomputeAllVariables();
  EXPECT_DOUBLE_EQ(y->getValue().getRealValue(), 12.0);
  EXPECT_DOUBLE_EQ(local->getValue().getRealValue(), 24.0);
  const OdDgECClassInstancePtr size =
    list->getItemTypeInstance()->getPropertyValue(OdString("Size")).getClassInstance();
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->getPropertyValue(OdString("Y")).getDouble(), 12.0);
}

// A list not yet in a model (a copy) has no id: its expressions are
// recomputed all the same.
TEST_F(ItemTypeBinding, AListWithoutAnIdRecomputesToo)
{
  list->setItemType(library, OdString("Panel"));
  OdDgItemTypeBasedVariablePtr x = boundVariable("Size.X");
  ASSERT_FALSE(x.isNull());
  ASSERT_TRUE(x->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kScalar, 4.0)));
  OdDgVariablePtr local = OdDgVariable::createObject();
  ASSERT_TRUE(local->setName(OdString("Twice")));
  local->setType(OdDgVariableType::kScalar);
  list->addLocalVariable(local.get());
  local->record().setExpression(referenceTo(x->elementId(), 2.0).get());

  const OdDgVariablesListPtr copy = list->clone();
  ASSERT_FALSE(copy.isNull());
  ASSERT_TRUE(copy->elementId().isNull());
  const OdDgVariablePtr copied = OdDgVariable::cast(copy->getLocalVariable(OdString("Twice")).openObject().get());
  ASSERT_FALSE(copied.isNull());
  copy->recomputeAllVariables();
  EXPECT_DOUBLE_EQ(copied->getValue().getRealValue(), 8.0);
}

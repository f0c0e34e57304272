// What the tests of variables lists share: texts for messages, small
// expressions, item type properties and libraries made from EC schema XML,
// and a model that holds a variables list.
#pragma once

#include "../dgn_testkit/DefaultModelFixture.h"
#include "../dgn_testkit/ErrorOf.h"
#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "tables/DgTables.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariablesList.h"
#include "OdAnsiString.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dgntest
{
inline std::string narrow(const OdString& s) { return std::string(OdAnsiString(s).c_str()); }

// An expression that is one integer constant.
inline OdDgExpressionVariablePtr constantExpression(OdInt32 constant)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(item.get())->setValue(OdDgExpressionConstValueVariant(constant));
  e->setRootItem(item.get());
  return e;
}

// A property of an item type: of `type`, or of the struct class
// `structure` when one is named.
inline OdDgItemTypePropertyPtr itemTypeProperty(const wchar_t* name, OdDgItemTypeProperty::ItemTypeValueType type,
                                                bool array = false, const wchar_t* structure = nullptr)
{
  OdDgItemTypePropertyPtr p = OdDgItemTypeProperty::createObject();
  p->setName(OdString(name));
  if (structure)
  {
    p->setTypeName(OdString(structure));
    p->setStructFlag(true);
  }
  else
    p->setType(type);
  p->setArrayFlag(array);
  return p;
}

// An item type library in the tag definition set table of `db`;
// `storedName` is the schema name the XML declares.
inline OdDgElementId addItemTypeLibrary(OdDgDatabase* db, const wchar_t* storedName, const wchar_t* xml)
{
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable(kDgOpenForWrite);
  OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::createObject();
  table->add(library.get());
  library->setStoredName(storedName);
  library->setStoredVersion(L"01.00");
  EXPECT_EQ(library->setXmlText(xml), eOk);
  return library->elementId();
}

// A default model with a variables list in it.
class VariablesListFixture : public DefaultModelFixture
{
protected:
  explicit VariablesListFixture(const char* name) : DefaultModelFixture(name) {}

  void SetUp() override
  {
    DefaultModelFixture::SetUp();
    list = OdDgVariablesList::createObject();
    ASSERT_FALSE(model->addElement(list.get()).isNull());
  }

  // A local variable of the list of that name and type, with `value`
  // when given; null when the name or value is refused.
  OdDgVariablePtr addLocal(const char* name, OdInt32 type,
                           const OdDgVariableValueVariant* value = nullptr)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    if (!v->setName(OdString(name)))
      return OdDgVariablePtr();
    v->setType(type);
    if (value && !v->setValue(*value))
      return OdDgVariablePtr();
    list->addLocalVariable(v.get());
    return v;
  }

  OdDgVariablesListPtr list;
};
} // namespace dgntest

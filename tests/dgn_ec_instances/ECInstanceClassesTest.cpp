#include <gtest/gtest.h>

#include <set>
#include <string>

#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "geometry/DgLinearElements.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

OdRxClass* byName(const std::string& name)
{
  OdRxObjectPtr found = odrxClassDictionary()->getAt(OdString(name.c_str()));
  return found ? static_cast<OdRxClass*>(found.get()) : nullptr;
}

class ECInstanceClasses : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(ECInstanceClasses, EveryStandardClassIsRegisteredBelowTheInstanceInterface)
{
  ASSERT_NE(OdDgECClassInstance::desc(), nullptr);
  EXPECT_EQ(OdDgECClassInstance::desc()->myParent(), OdRxObject::desc());
  EXPECT_EQ(OdDgECCustomClassInstance::desc()->myParent(), OdDgECClassInstance::desc());
  const std::vector<OdDgECStandardClass>& all = odDgStandardECClasses();
  EXPECT_EQ(all.size(), 157u);
  std::set<std::string> names;
  for (const OdDgECStandardClass& c : all)
  {
    const std::string runTime = std::string("OdDg") + c.className + "ClassInstance";
    names.insert(runTime);
    OdRxClass* cls = byName(runTime);
    ASSERT_NE(cls, nullptr) << runTime;
    EXPECT_EQ(cls, c.desc()) << runTime;
    EXPECT_EQ(cls->myParent(), OdDgECClassInstance::desc()) << runTime;
  }
  EXPECT_EQ(names.size(), all.size()) << "two rows make one class";
}

TEST_F(ECInstanceClasses, AStandardClassMakesACountedInstanceBoundToItsClass)
{
  // The interface makes nothing.
  EXPECT_FALSE(OdDgECClassInstance::pseudoConstructor());
  EXPECT_THROW(OdDgECClassInstance::desc()->create(), OdError);

  OdRxObjectPtr made = OdDgAlwaysExpandClassInstance::desc()->create();
  ASSERT_TRUE(made.get());
  EXPECT_EQ(made->isA(), OdDgAlwaysExpandClassInstance::desc());
  EXPECT_EQ(made->numRefs(), 1);
  OdSmartPtr<OdDgECClassInstance> inst = OdDgECClassInstance::cast(made.get());
  ASSERT_TRUE(inst.get());
  EXPECT_EQ(made->numRefs(), 2);
  EXPECT_EQ(narrow(inst->getSchemaName()), "EditorCustomAttributes");
  EXPECT_EQ(narrow(inst->getSchemaVersion()), "1.3");
  EXPECT_EQ(narrow(inst->getSchemaPrefix()), "beca");
  EXPECT_EQ(narrow(inst->getClassName()), "AlwaysExpand");
  EXPECT_EQ(narrow(inst->classKey()), "EditorCustomAttributes.1.3:AlwaysExpand");
  // Its own class and the interface answer; a sibling class does not.
  OdRxObject* self = made->queryX(OdDgECClassInstance::desc());
  EXPECT_EQ(self, made.get());
  self->release();
  EXPECT_EQ(made->queryX(OdDgCategoryClassInstance::desc()), nullptr);
  EXPECT_EQ(made->queryX(OdDgECCustomClassInstance::desc()), nullptr);
}

TEST_F(ECInstanceClasses, TheFactoryPicksTheStandardClassByExactSchemaAndClassName)
{
  struct Case
  {
    const char* schema;
    const char* version;
    const char* cls;
    OdRxClass* (*expected)();
    const char* key;
  };
  const Case cases[] = {
    {"EditorCustomAttributes", "1.3", "Category", &OdDgCategoryClassInstance::desc,
     "EditorCustomAttributes.1.3:Category"},
    // The version read from a file stays, so the key reads back unchanged;
    // without one the standard version is taken.
    {"EditorCustomAttributes", "01.03", "Category", &OdDgCategoryClassInstance::desc,
     "EditorCustomAttributes.01.03:Category"},
    {"EditorCustomAttributes", "", "Category", &OdDgCategoryClassInstance::desc,
     "EditorCustomAttributes.1.3:Category"},
    {"Unit_Attributes", "1.0", "Unit_Attributes", &OdDgUnit_AttributesClassInstance::desc,
     "Unit_Attributes.1.0:Unit_Attributes"},
    // The schemas files carry under their maker's word match under any one
    // word, and keep the spelling read; two words or none do not match.
    {"Acme_Standard_CustomAttributes", "1.13", "AdhocPropertyContainerDefinition",
     &OdDgAdhocPropertyContainerDefinitionClassInstance::desc,
     "Acme_Standard_CustomAttributes.1.13:AdhocPropertyContainerDefinition"},
    {"Two_Words_Standard_CustomAttributes", "1.13", "AdhocPropertyContainerDefinition",
     &OdDgECCustomClassInstance::desc, "Two_Words_Standard_CustomAttributes.1.13:AdhocPropertyContainerDefinition"},
    {"_Standard_CustomAttributes", "1.13", "AdhocPropertyContainerDefinition", &OdDgECCustomClassInstance::desc,
     "_Standard_CustomAttributes.1.13:AdhocPropertyContainerDefinition"},
    // A standard class name in another schema, another case or an unknown
    // class: the generic instance with the reference as given.
    {"MyItems", "1.0", "Category", &OdDgECCustomClassInstance::desc, "MyItems.1.0:Category"},
    {"EditorCustomAttributes", "1.3", "category", &OdDgECCustomClassInstance::desc,
     "EditorCustomAttributes.1.3:category"},
    {"Pipes", "2.0", "Valve", &OdDgECCustomClassInstance::desc, "Pipes.2.0:Valve"},
  };
  for (const Case& c : cases)
  {
    std::shared_ptr<OdDgECClassInstance> i =
      odDgCreateECClassInstance(OdString(c.schema), OdString(c.version), OdString(c.cls));
    ASSERT_TRUE(i) << c.key;
    EXPECT_EQ(i->isA(), c.expected()) << c.key;
    EXPECT_EQ(narrow(i->classKey()), c.key);
    EXPECT_EQ(i->numRefs(), 1) << c.key;
    // A generic instance takes any value; a standard one only values of
    // its own properties, in their types.
    OdDgECPropertyInstance p(OdString("Width"));
    p.setInt32(7);
    auto* store = dynamic_cast<OdDgECDefaultClassInstanceImpl*>(i.get());
    EXPECT_EQ(i->setPropertyValue(p), store == nullptr) << c.key;
    if (store && store->getPropertyDefinitionCount() != 0)
    {
      OdDgECPropertyInstance own(store->getPropertyDefinitionAt(0).name);
      own.setInt32(7);
      EXPECT_TRUE(i->setPropertyValue(own)) << c.key;
    }
    if (!store || store->getPropertyDefinitionCount() != 0)
      ASSERT_EQ(i->properties().size(), 1u) << c.key;
    // A copy is of the same class, with the same values, and free to take.
    std::shared_ptr<OdDgECClassInstance> copy = i->createCopy();
    EXPECT_EQ(copy->isA(), i->isA()) << c.key;
    EXPECT_EQ(narrow(copy->classKey()), c.key);
    ASSERT_EQ(copy->properties().size(), i->properties().size());
    for (std::size_t k = 0; k < copy->properties().size(); ++k)
      EXPECT_TRUE(copy->properties()[k].isEqual(i->properties()[k], true)) << c.key;
    if (!store)
      EXPECT_EQ(copy->properties()[0].getInt32(), 7);
    EXPECT_TRUE(copy->isFreeToTake());
  }
}

TEST_F(ECInstanceClasses, TheItemTypeCacheBuildsInstancesOfTheStandardClasses)
{
  OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  ASSERT_TRUE(e.get());
  auto category = odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString("1.3"), OdString("Category"));
  OdDgECPropertyInstance p(OdString("Name"));
  p.setString(OdString("General"));
  category->setProperty(p);
  e->itemTypes().addNewItemTypeInstance(category);
  auto custom = odDgCreateECClassInstance(OdString("Pipes"), OdString("2.0"), OdString("Valve"));
  OdDgECPropertyInstance q(OdString("Size"));
  q.setInt32(4);
  custom->setProperty(q);
  e->itemTypes().addNewItemTypeInstance(custom);
  e->saveItemTypeInstances();
  ASSERT_EQ(e->getXAttributes(OdDgItemTypeCache::kHandlerId).size(), 2u);

  // Read back from the stored X-attributes alone.
  OdDgElementPtr back = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  back->setXAttributeSet(e->xAttributeSet());
  ASSERT_EQ(back->itemTypes().getItemTypeInstanceCount(), 2u);
  EXPECT_EQ(back->itemTypes().getItemTypeInstanceAt(0)->isA(), OdDgCategoryClassInstance::desc());
  EXPECT_EQ(back->itemTypes().getItemTypeInstanceAt(1)->isA(), OdDgECCustomClassInstance::desc());
  EXPECT_EQ(narrow(back->itemTypes().getItemTypeInstanceAt(0)->getSchemaPrefix()), "beca");
}

TEST(ECInstanceClassesModule, TheClassesComeAndGoWithTheModuleButInstancesDoNotNeedThem)
{
  ASSERT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgECClassInstance::desc(), nullptr);
  // Before the module the registry of the standard classes is empty: the
  // instance made is a generic one of the class named.
  auto before = odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString(), OdString("HideProperty"));
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->isStandardClass());
  EXPECT_EQ(narrow(before->getClassName()), "HideProperty");
  std::shared_ptr<OdDgECClassInstance> i;
  {
    OdDgModuleScope module;
    i = odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString(), OdString("HideProperty"));
    EXPECT_EQ(narrow(i->classKey()), "EditorCustomAttributes.1.3:HideProperty");
    EXPECT_EQ(i->isA(), OdDgHidePropertyClassInstance::desc());
    EXPECT_NE(OdDgHidePropertyClassInstance::desc(), nullptr);
  }
  // The instance outlives the module: it knows its class reference, its
  // run-time class is simply gone.
  EXPECT_EQ(narrow(i->classKey()), "EditorCustomAttributes.1.3:HideProperty");
  EXPECT_EQ(i->isA(), nullptr);
  EXPECT_EQ(OdDgHidePropertyClassInstance::desc(), nullptr);
  EXPECT_EQ(OdDgECCustomClassInstance::desc(), nullptr);
}

// The proxy class object: a stand-in class that creates nothing, ranks as
// the element base class, and takes over another class's names and flags.
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "storage/DgProxyClass.h"
#include "OdError.h"
#include "OdRxDictionary.h"

TEST(DgProxyClass, RegisteredWithTheModuleAndGoneAfter)
{
  EXPECT_EQ(OdDgProxyClass::desc(), nullptr);
  {
    OdDgModuleScope module;
    ASSERT_NE(OdDgProxyClass::desc(), nullptr);
    EXPECT_EQ(OdDgProxyClass::desc()->name(), OdString("OdDgProxyClass"));
    EXPECT_EQ(OdDgProxyClass::desc()->myParent(), OdRxClass::desc());
    EXPECT_THROW(OdDgProxyClass::rxInit(), OdError);
  }
  EXPECT_EQ(OdDgProxyClass::desc(), nullptr);
  try
  {
    OdDgProxyClass::rxUninit();
    FAIL() << "removing an unregistered class must throw";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}

TEST(DgProxyClass, NewObjectIsEmptyCreatesNothingAndAnswersItsOwnClass)
{
  OdDgModuleScope module;
  OdRxObjectPtr made = OdDgProxyClass::desc()->create();
  OdDgProxyClassPtr proxy = OdDgProxyClass::cast(made.get());
  ASSERT_FALSE(proxy.isNull());
  EXPECT_EQ(proxy->numRefs(), 2); // ours and the cast's
  EXPECT_EQ(proxy->isA(), OdDgProxyClass::desc());
  EXPECT_TRUE(proxy->name().isEmpty());
  EXPECT_TRUE(proxy->secondName().isEmpty());
  EXPECT_TRUE(proxy->extraName().isEmpty());
  EXPECT_EQ(proxy->flagWord(), 0u);
  // Called through the base class, as class-driven code does.
  const OdRxClass* asClass = proxy.get();
  EXPECT_TRUE(asClass->create().isNull());
  EXPECT_TRUE(OdRxClass::cast(made.get()).get() == proxy.get());
}

TEST(DgProxyClass, RanksAsTheElementBaseClass)
{
  OdDgModuleScope module;
  OdDgProxyClassPtr proxy = OdDgProxyClass::createObject();
  const OdRxClass* asClass = proxy.get();
  struct Case
  {
    const char* what;
    OdRxClass* cls;
    bool expected;
  } cases[] = {
    {"element base", OdDgElement::desc(), true},
    {"root ancestor", OdRxObject::desc(), true},
    {"element subclass", OdDgProxyElement::desc(), false},
    {"model", OdDgModel::desc(), false},
    {"its own class", OdDgProxyClass::desc(), false},
    {"class object class", OdRxClass::desc(), false},
    {"null", nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(asClass->isDerivedFrom(c.cls), c.expected) << c.what;
}

TEST(DgProxyClass, CopyFromTakesNameAppNameAndProxyFlagsOfAClass)
{
  OdDgModuleScope module;
  OdDgProxyClassPtr proxy = OdDgProxyClass::createObject();
  proxy->copyFrom(OdDgElement::desc());
  EXPECT_EQ(proxy->name(), OdString("OdDgElement"));
  const OdRxClass* asClass = proxy.get();
  EXPECT_EQ(asClass->name(), OdString("OdDgElement"));

  OdRxClass* custom = odrxCreateClass(OdString("VtTestCustomClass"), OdRxObject::desc(), nullptr, 0, 0, 0x25,
                                      OdString("VT_DXF"), OdString("VtTestApp"), nullptr, 0, nullptr, nullptr);
  proxy->copyFrom(custom);
  EXPECT_EQ(proxy->name(), OdString("VtTestCustomClass"));
  EXPECT_EQ(proxy->secondName(), OdString("VtTestApp"));
  EXPECT_EQ(proxy->flagWord(), 0x25u);
  odrxDeleteClass(custom);

  // A proxy copied from a proxy takes the name that one stands in for.
  OdDgProxyClassPtr other = OdDgProxyClass::createObject();
  other->copyFrom(proxy.get());
  EXPECT_EQ(other->name(), OdString("VtTestCustomClass"));
}

TEST(DgProxyClass, CopyFromRefusesAnythingButAClassAndKeepsItsFields)
{
  OdDgModuleScope module;
  OdDgProxyClassPtr proxy = OdDgProxyClass::createObject();
  proxy->copyFrom(OdDgElement::desc());
  OdRxObjectPtr element = OdDgProxyElement::createObject();
  const OdRxObject* sources[] = {element.get(), nullptr};
  for (const OdRxObject* source : sources)
  {
    try
    {
      proxy->copyFrom(source);
      ADD_FAILURE() << "a non-class source must be refused";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eBadObjType);
    }
    EXPECT_EQ(proxy->name(), OdString("OdDgElement"));
    EXPECT_EQ(proxy->flagWord(), 0u);
  }
}

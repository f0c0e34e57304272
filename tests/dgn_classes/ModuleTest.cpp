#include <gtest/gtest.h>

#include <set>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgElementTypeTable.h"
#include "elements/DgLayerOverrides.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "../dgn_testkit/ErrorOf.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "levels/DgLevelMask.h"
#include "registry/DgExtensionRegistries.h"
#include "rsc/RscFont.h"

using namespace dgel;

namespace
{
std::set<std::string> classNames()
{
  // Platform classes that the library names as parents exist from their
  // first use to the end of the program; made here, they are in every
  // snapshot.
  OdGiLayerOverrides::desc();
  OdGiDrawable::desc();
  OdGsDevice::desc();
  std::set<std::string> names;
  for (OdRxDictionaryIteratorPtr it = odrxClassDictionary()->newIterator(); !it->done(); it->next())
    names.insert(std::string(OdAnsiString(it->getKey()).c_str()));
  return names;
}
} // namespace

// Platform classes are made on first use and stay registered; a start and a
// stop first leave only what the module itself must take back to compare.
static void touchPlatformClasses()
{
  OdDgModuleScope module;
}

TEST(DgModule, StartStopStartLeavesTheClassDictionaryAsItWas)
{
  ASSERT_FALSE(odDgIsInitialized());
  touchPlatformClasses();
  const std::set<std::string> before = classNames();
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    odDgInitialize();
    ASSERT_TRUE(odDgIsInitialized());
    ASSERT_NE(OdDgElementTypeTable::getInstance(), nullptr);
    EXPECT_GT(classNames().size(), before.size() + 170);
    EXPECT_EQ(OdDgElementTypeTable::getInstance()->lookup(3, 1), OdDgLine3d::desc());
    EXPECT_EQ(OdDgElementTypeTable::getInstance()->lookup(95, 1), OdDgLevelTableRecord::desc());
    // An element made by a class of this start works after the next start
    // too: nothing keeps a descriptor of the previous one.
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    ASSERT_TRUE(e.get());
    EXPECT_TRUE(e->isKindOf(OdDgElement::desc()));
    e.release();
    odDgUninitialize();
    EXPECT_FALSE(odDgIsInitialized());
    EXPECT_EQ(OdDgElementTypeTable::getInstance(), nullptr);
    EXPECT_EQ(OdDgLine3d::desc(), nullptr);
    EXPECT_EQ(classNames(), before);
  }
}

namespace
{
// One thing a running start holds: whether it is held now.
struct HeldByTheStart
{
  const char* what;
  bool (*held)();
};

using dgntest::errorOf;

const HeldByTheStart kHeldByTheStart[] = {
    {"the resource font class", [] { return OdRscFont::desc() != nullptr; }},
    {"the X-attribute handler registry",
     [] { return errorOf([] { OdDgXAttributeHandlerRegistry::instance(); }) == eOk; }},
    {"the linkage creator registry", [] { return errorOf([] { OdDgLinkageCreatorRegistry::instance(); }) == eOk; }},
    {"the list of hidden levels", [] { return odDgHiddenLevelListContains(OdDgElementId()); }},
};
} // namespace

TEST(DgModule, AStopLetsGoOfWhatTheRunningStartHeld)
{
  ASSERT_FALSE(odDgIsInitialized());
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    odDgInitialize();
    // What a view set-up leaves in the list until the next one.
    odDgHiddenLevelListAdd(OdDgElementId(), true);
    for (const HeldByTheStart& row : kHeldByTheStart)
      EXPECT_TRUE(row.held()) << row.what << " while the module runs";
    EXPECT_EQ(OdDgXAttributeHandlerRegistry::instance().size(), 52u);
    odDgUninitialize();
    for (const HeldByTheStart& row : kHeldByTheStart)
      EXPECT_FALSE(row.held()) << row.what << " after the stop";
  }
  // The accessors say why they cannot answer.
  EXPECT_EQ(errorOf([] { OdDgXAttributeHandlerRegistry::instance(); }), eNotInitializedYet);
  EXPECT_EQ(errorOf([] { OdDgXAttributeHandlerRegistry::registerClass(1, nullptr); }), eNotInitializedYet);
}

TEST(DgModule, StartsAreCountedAndAStopWithoutAStartDoesNothing)
{
  odDgUninitialize();
  EXPECT_FALSE(odDgIsInitialized());
  odDgInitialize();
  odDgInitialize();
  odDgUninitialize();
  EXPECT_TRUE(odDgIsInitialized());
  EXPECT_NE(OdDgElement::desc(), nullptr);
  odDgUninitialize();
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgElement::desc(), nullptr);
}

TEST(DgModule, AFailingStartTakesBackWhatItRegistered)
{
  touchPlatformClasses();
  const std::set<std::string> before = classNames();
  // A class under a name of the vocabulary, registered by someone else,
  // makes the start fail half way.
  OdRxClass* squatter = ::odrxCreateClass(OdString("OdDgTextNode3d"), OdRxObject::desc(), nullptr, 0, 0, 0, OdString(),
                                          OdString(), nullptr, 0, nullptr, nullptr);
  ASSERT_TRUE(squatter);
  try
  {
    odDgInitialize();
    ADD_FAILURE() << "the start went through";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
  }
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgElementTypeTable::getInstance(), nullptr);
  EXPECT_EQ(OdDgElement::desc(), nullptr);
  EXPECT_EQ(OdDgTextNode3d::desc(), nullptr);
  ::odrxDeleteClass(squatter);
  EXPECT_EQ(classNames(), before);
  // And the next start succeeds.
  OdDgModuleScope module;
  EXPECT_TRUE(odDgIsInitialized());
}

TEST(DgModule, FilesLoadAfterARestart)
{
  const std::string path = v8Folder() + "/mspython/2dMetricGeneral.dgn";
  if (!fileExists(path))
    GTEST_SKIP() << path << " is absent";
  std::size_t counts[2] = {0, 0};
  for (int round = 0; round < 2; ++round)
  {
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.get() && !dynamic_cast<OdDgProxyElement*>(e.get()))
        ++counts[round];
    });
  }
  EXPECT_GT(counts[0], 0u);
  EXPECT_EQ(counts[0], counts[1]);
}

TEST(DgModule, TheLibraryLoadsAndUnloadsAsAModule)
{
  odDgRegisterStaticModule();
  odDgRegisterStaticModule();                            // a second entry changes nothing
  const OdString name(OD_DGN_MODULE_NAME);
  EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(name));
  touchPlatformClasses();
  const std::set<std::string> before = classNames();
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    OdRxModulePtr module = odrxDynamicLinker()->loadModule(name, false);
    ASSERT_TRUE(module.get());
    EXPECT_EQ(module->moduleName(), name);
    EXPECT_TRUE(odDgIsInitialized());
    EXPECT_NE(OdDgElementTypeTable::getInstance(), nullptr);
    // A second load is counted; the library stays up until the last unload.
    odrxDynamicLinker()->loadModule(name, false);
    module.release();
    EXPECT_TRUE(odrxDynamicLinker()->unloadModule(name));
    EXPECT_TRUE(odDgIsInitialized());
    EXPECT_TRUE(odrxDynamicLinker()->unloadModule(name));
    EXPECT_FALSE(odDgIsInitialized());
    EXPECT_EQ(classNames(), before);
  }
  EXPECT_FALSE(odrxDynamicLinker()->unloadModule(name));
}

// The V7 module: registered and stopped with the DGN library, its hold on
// the library's module, the complexity tags it attaches, the read state of
// nested reads, the worker-thread choice of its read entries, and element
// data read into a cell.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "V7ReadKit.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdRxDynamicLinker.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffComplexity.h"

using namespace v7read;

namespace
{
const OdString kLibrary(L"ZI_Zu");

OdDgn7IOModuleImpl* v7Module()
{
  return dynamic_cast<OdDgn7IOModuleImpl*>(odDgLoadV7Module());
}

// A host that names its own count of loading threads.
class ThreadHost : public OdDgHostAppServices
{
public:
  int threads = 4;
  int numThreads(int purpose) const override { return purpose == kLoading ? threads : 1; }
};

class V7ModuleReads : public ::testing::Test
{
protected:
  OdDgModuleScope scope;
  OdSmartPtr<ThreadHost> host{new OdRxObjectImpl<ThreadHost>(), kOdRxAttach};
  std::string path = v7test::V7FileBuilder(false).write(v7test::tempPath("module.dgn"));
  ~V7ModuleReads() override { std::remove(path.c_str()); }

  OdDgn7IOModuleImpl& module()
  {
    OdDgn7IOModuleImpl* m = v7Module();
    if (!m)
      throw OdError(eNotThatKindOfClass);
    return *m;
  }
  OdDgDatabasePtr database(int mtMode)
  {
    OdDgDatabasePtr db = host->createDatabase();
    db->setMultithreadingMode(mtMode);
    return db;
  }
};
} // namespace

TEST(V7Module, TheLibraryEntersStartsAndStopsTheModule)
{
  {
    OdDgModuleScope scope;
    EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(kOdDgn7IOModuleName));
    OdDgn7IOModuleImpl* m = v7Module();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(OdAnsiString(m->moduleName()).c_str()), "DA_Voz7AR");
    EXPECT_TRUE(m->isIdle());
    EXPECT_EQ(odrxDynamicLinker()->numLoads(kOdDgn7IOModuleName), 1u);
    // Loaded again it is the same module.
    EXPECT_EQ(v7Module(), m);
    EXPECT_EQ(odrxDynamicLinker()->numLoads(kOdDgn7IOModuleName), 1u);
    // Its start registered the tag class, which cannot be registered twice.
    EXPECT_EQ(codeOf([] { Complexity_extension::rxInit(); }), eExtendedError);
    EXPECT_EQ(codeOf([&] { m->notImplemented(); }), eNotImplementedYet);
  }
  // The library's stop took the module down before its classes.
  EXPECT_EQ(odrxDynamicLinker()->numLoads(kOdDgn7IOModuleName), 0u);
  EXPECT_EQ(Complexity_extension::desc(), nullptr);
  EXPECT_FALSE(odDgIsInitialized());
}

TEST(V7Module, TheLibraryModuleIsHeldOnlyWhenNobodyHadLoadedIt)
{
  odDgRegisterStaticModule();
  {
    // Started without the library's module: the V7 module loads it and
    // keeps that load until it stops.
    OdDgModuleScope scope;
    OdDgn7IOModuleImpl* m = v7Module();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->holdsLibraryModule());
    EXPECT_EQ(odrxDynamicLinker()->numLoads(kLibrary), 1u);
  }
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(odrxDynamicLinker()->numLoads(kLibrary), 0u);
  EXPECT_EQ(odrxDynamicLinker()->numLoads(kOdDgn7IOModuleName), 0u);
  {
    // Loaded before: nothing is held, and the V7 module's stop leaves it.
    OdRxModulePtr library = odrxDynamicLinker()->loadModule(kLibrary, false);
    OdDgn7IOModuleImpl* m = v7Module();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->holdsLibraryModule());
    EXPECT_TRUE(odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName));
    EXPECT_EQ(odrxDynamicLinker()->numLoads(kLibrary), 1u);
    EXPECT_TRUE(odDgIsInitialized());
    library.release();
    EXPECT_TRUE(odrxDynamicLinker()->unloadModule(kLibrary));
  }
  EXPECT_FALSE(odDgIsInitialized());
}

TEST(V7Module, TagsMarkTheClassesThatTakeComponents)
{
  OdDgModuleScope scope;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  ASSERT_NE(v7Module(), nullptr);
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  const Complexity_extension* modelTag = odIsffComplexityOf(model.get());
  ASSERT_NE(modelTag, nullptr);
  EXPECT_EQ(odIsffComplexityOf(OdDgLine3d::createObject().get()), nullptr);
  EXPECT_EQ(odIsffComplexityOf(nullptr), nullptr);

  // Each tag appends to its own class: a cell to the model, a line to the
  // cell, a line to a solid.
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  modelTag->addComponent(model.get(), OdDgElementPtr(cell.get()));
  EXPECT_FALSE(cell->elementId().isNull());
  const Complexity_extension* cellTag = odIsffComplexityOf(cell.get());
  ASSERT_NE(cellTag, nullptr);
  cellTag->addComponent(cell.get(), OdDgElementPtr(OdDgLine3d::createObject().get()));
  EXPECT_EQ(cell->members(false).size(), 1u);
  OdSmartPtr<OdDgSolid> solid = OdDgSolid::createObject();
  modelTag->addComponent(model.get(), OdDgElementPtr(solid.get()));
  const Complexity_extension* solidTag = odIsffComplexityOf(solid.get());
  ASSERT_NE(solidTag, nullptr);
  OdSmartPtr<OdDgLine3d> edge = OdDgLine3d::createObject();
  solidTag->addComponent(solid.get(), OdDgElementPtr(edge.get()));
  EXPECT_EQ(solid->childIds().size(), 1u);
  EXPECT_EQ(edge->ownerId(), solid->elementId());
  // A tag used on an owner of another class, or with no child, refuses.
  EXPECT_EQ(codeOf([&] { solidTag->addComponent(cell.get(), OdDgElementPtr(OdDgLine3d::createObject().get())); }),
            eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { cellTag->addComponent(cell.get(), OdDgElementPtr()); }), eNullObjectPointer);

  // A chain takes graphic components only: a control element is refused
  // and stays out of its list.
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  modelTag->addComponent(model.get(), OdDgElementPtr(chain.get()));
  const Complexity_extension* chainTag = odIsffComplexityOf(chain.get());
  ASSERT_NE(chainTag, nullptr);
  chainTag->addComponent(chain.get(), OdDgElementPtr(OdDgLine3d::createObject().get()));
  const OdDgElementPtr control(OdDgReferenceOrder::createObject().get());
  EXPECT_EQ(codeOf([&] { chainTag->addComponent(chain.get(), control); }), eNotThatKindOfClass);
  EXPECT_EQ(chain->childIds().size(), 1u);

  // Another object kept under the tags' key is no tag.
  OdSmartPtr<OdDgLine3d> stranger = OdDgLine3d::createObject();
  OdDgLine3d::desc()->addX(Complexity_extension::desc(), stranger.get());
  const Complexity_extension* strangerTag = odIsffComplexityOf(OdDgLine3d::createObject().get());
  OdDgLine3d::desc()->delX(Complexity_extension::desc());
  EXPECT_EQ(strangerTag, nullptr);
}

TEST_F(V7ModuleReads, ReadStateIsKeptPerRead)
{
  OdDgn7IOModuleImpl& m = module();
  EXPECT_TRUE(m.isIdle());
  m.restoreReadState();       // nothing kept: nothing happens
  EXPECT_TRUE(m.isIdle());
  m.recalculationList().push_back(1);
  m.tagElementList().push_back(2);
  m.saveReadState();
  EXPECT_FALSE(m.isIdle());
  EXPECT_TRUE(m.recalculationList().empty());
  EXPECT_TRUE(m.tagElementList().empty());
  m.recalculationList().push_back(3);
  m.restoreReadState();
  EXPECT_TRUE(m.isIdle());
  EXPECT_EQ(m.recalculationList().size(), 1u);
  EXPECT_EQ(m.recalculationList()[0], 1u);
  EXPECT_EQ(m.tagElementList()[0], 2u);
  m.recalculationList().clear();
  m.tagElementList().clear();
}

TEST_F(V7ModuleReads, OnlyTheOutermostReadOfAThreadedDatabaseChoosesThreads)
{
  OdDgn7IOModuleImpl& m = module();
  const struct
  {
    int mode;
    bool nested;
    OdInt32 threads;     // after the read (the count is not set back)
  } cases[] = {{0, false, 7}, {2, false, 7}, {1, false, 4}, {1, true, 7}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode * 10 + c.nested);
    m.setConversionThreads(7);
    m.setMtConversion(false);
    if (c.nested)
    {
      // An outer read in progress, with lists of its own.
      m.saveReadState();
      m.recalculationList().push_back(11);
      m.tagElementList().push_back(12);
    }
    OdDgDatabasePtr db = database(c.mode);
    m.readFile(db.get(), OdString(path.c_str()));
    EXPECT_EQ(db->getFileVersion(), 8u);    // the database's road marks it, not the module
    EXPECT_EQ(m.getConversionThreads(), c.threads);
    EXPECT_FALSE(m.getMtConversion());       // the flag is set back
    if (c.nested)
    {
      ASSERT_EQ(m.recalculationList().size(), 1u);
      EXPECT_EQ(m.recalculationList()[0], 11u);
      ASSERT_EQ(m.tagElementList().size(), 1u);
      EXPECT_EQ(m.tagElementList()[0], 12u);
      m.restoreReadState();
    }
    EXPECT_TRUE(m.isIdle());
  }
  // Without host services there is no thread count to ask: 0. The read
  // then fails, as a database without services cannot be initialised, and
  // keeps the flag it chose.
  {
    OdDgDatabasePtr bare(new OdDgDatabase(nullptr), kOdRxAttach);
    bare->setMultithreadingMode(1);
    m.setConversionThreads(7);
    EXPECT_EQ(codeOf([&] { m.readFile(bare.get(), OdString(path.c_str())); }), eInvalidContext);
    EXPECT_EQ(m.getConversionThreads(), 0);
    EXPECT_TRUE(m.getMtConversion());
    EXPECT_TRUE(m.isIdle());
  }
  // The stream entry neither sets nor sets back the flag.
  m.setMtConversion(true);
  OdDgDatabasePtr db = database(1);
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  stream->putBytes(bytes.data(), bytes.size());
  stream->rewind();
  m.readStream(db.get(), stream.get());
  EXPECT_TRUE(m.getMtConversion());
  m.setMtConversion(false);
}

TEST_F(V7ModuleReads, AFailedReadKeepsItsCauseAndEndsTheReadState)
{
  OdDgn7IOModuleImpl& m = module();
  m.setMtConversion(false);
  OdDgDatabasePtr db = database(1);
  EXPECT_EQ(codeOf([&] { m.readFile(db.get(), OdString("v7test_does_not_exist.dgn")); }), eInvalidInput);
  EXPECT_TRUE(m.isIdle());
  // The failed read keeps the flag it chose.
  EXPECT_TRUE(m.getMtConversion());
  m.setMtConversion(false);
  // A database already read is not new: its initialisation refuses.
  OdDgDatabasePtr used = database(0);
  used->initialize();
  EXPECT_NE(codeOf([&] { m.readFile(used.get(), OdString(path.c_str())); }), eOk);
  EXPECT_TRUE(m.isIdle());
  EXPECT_EQ(codeOf([&] { m.readFile(nullptr, OdString(path.c_str())); }), eInvalidInput);
}

TEST_F(V7ModuleReads, ElementDataGoesIntoItsOwner)
{
  OdDgn7IOModuleImpl& m = module();
  OdDgDatabasePtr db = database(0);
  db->initialize();
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  cell->setDatabase(db.get());
  OdBinaryData none;
  m.readElementData(OdRxObjectPtr(cell.get()), none);
  EXPECT_TRUE(cell->members(false).empty());
  OdBinaryData some;
  for (std::uint8_t b : v7test::V7FileBuilder(false).bytes())
    some.push_back(b);
  EXPECT_EQ(codeOf([&] { m.readElementData(OdRxObjectPtr(), some); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { m.readElementData(OdRxObjectPtr(host.get()), some); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { m.readElementData(OdRxObjectPtr(cell.get()), some); }), eOk);
  // The caller's bytes are left as they were.
  EXPECT_EQ(some.size(), v7test::V7FileBuilder(false).bytes().size());
}

namespace
{
// A module under the V7 module's name that reads no V7 files.
class NotAReader : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};
} // namespace

TEST_F(V7ModuleReads, TheDatabaseRoadReportsDropsAndRefusesAForeignModule)
{
  // A cell too short for its own fields is dropped; the read goes on and
  // the host hears of the drop.
  v7test::V7FileBuilder file(false);
  file.appendWords(plain(2, 10));
  file.appendWords(plain(3, 4));
  const std::string dropping = file.write(v7test::tempPath("dropping.dgn"));
  OdDgDatabasePtr db = database(0);
  host->clearWarnings();
  db->readFile(OdString(dropping.c_str()));
  EXPECT_EQ(db->getFileVersion(), 7u);
  bool reported = false;
  for (const OdString& w : host->warnings())
    reported |= std::string(OdAnsiString(w).c_str()).find("V7 reader: element of type 2") != std::string::npos;
  EXPECT_TRUE(reported);
  std::remove(dropping.c_str());

  // A module of the name that is no V7 reader is refused as such.
  while (odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName))
    ;
  odrxDynamicLinker()->registerStaticModule(kOdDgn7IOModuleName, &OdRxStaticModule<NotAReader>::createModule);
  OdDgDatabasePtr other = database(0);
  EXPECT_EQ(codeOf([&] { other->readFile(OdString(path.c_str())); }), eNotThatKindOfClass);
  while (odrxDynamicLinker()->unloadModule(kOdDgn7IOModuleName))
    ;
  odrxDynamicLinker()->registerStaticModule(
    kOdDgn7IOModuleName, &OdRxStaticModule<OdDgn7IOModuleImpl, OdDgn7IOModuleImpl>::createModule);
  OdDgDatabasePtr again = database(0);
  again->readFile(OdString(path.c_str()));
  EXPECT_EQ(again->getFileVersion(), 7u);
  OdUInt32 minor = 9;
  EXPECT_EQ(again->getFileVersion(&minor), 7u);
  EXPECT_EQ(minor, 0u);
}

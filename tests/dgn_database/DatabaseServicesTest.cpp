// Stub lookup, resource line styles, deferred updates, save preparation,
// held stubs, substitute elements and the master database of a chain.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "../dgn_load/DgnFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "models/DgViewTables.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"

using dbtest::codeOf;

namespace
{
// A line that counts what the database asks of it.
class HookedLine : public OdDgLine3d, public OdDgSavePreparation, public OdDgDeferredUpdateClient
{
public:
  int prepared = 0;
  int updated = 0;
  bool suspendedWhilePrepared = false;
  // Registers itself again from its own update: the pass must still end.
  bool reRegister = false;
  void prepareForSave() override
  {
    ++prepared;
    suspendedWhilePrepared = elementId().database()->isUndoRecordingSuspended();
  }
  void deferredUpdate() override
  {
    ++updated;
    if (reRegister)
      elementId().database()->addDeferredUpdate(elementId());
  }
};
typedef OdSmartPtr<HookedLine> HookedLinePtr;

HookedLinePtr newHookedLine()
{
  return HookedLinePtr(new OdRxObjectImpl<HookedLine>(), kOdRxAttach);
}

// Registers an element for a deferred update while the transaction ends.
class Registrar : public OdDgTransactionReactor
{
public:
  OdDgElementId id;
  bool sawCollecting = false;
  void addRef() override {}
  void release() override {}
  void beforeOutermostTransactionEnd(OdDgDatabase* db) override
  {
    sawCollecting = db->isCollectingDeferredUpdates();
    db->addDeferredUpdate(id);
    db->addDeferredUpdate(id);
  }
};

class DgnDatabaseServices : public dbtest::FreshDatabase
{
protected:
  HookedLinePtr addHookedLine()
  {
    HookedLinePtr line = newHookedLine();
    OdDgModel* model = db->modelAt(0);
    db->addElement(line.get(), 0, model->elementId());
    model->graphicElementIds().push_back(line->elementId());
    return line;
  }
};
} // namespace

TEST_F(DgnDatabaseServices, StubLookupCreatesOnlyWhenAsked)
{
  EXPECT_TRUE(db->getStub(0, true).isNull());
  const OdUInt64 count = db->getStubCount();
  const OdDgElementId level = db->getLevelTable()->elementId();
  EXPECT_EQ(db->getStub(level.getHandle(), true), level);
  EXPECT_EQ(db->getStubCount(), count);

  const OdUInt64 absent = 0x7000;
  EXPECT_TRUE(db->getStub(absent, false).isNull());
  EXPECT_EQ(db->getStubCount(), count);
  const OdDgElementId made = db->getStub(absent, true);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made.getHandle(), absent);
  EXPECT_EQ(made.stub()->flags.load(), 0u);
  EXPECT_TRUE(made.stub()->object.isNull());
  EXPECT_EQ(db->getStubCount(), count + 1);
  EXPECT_EQ(db->getStub(absent, false), made);
  // The tree's seed moved past it.
  EXPECT_GT(db->getNextHandle(), absent);
}

// The stub walk goes by handle whatever order the stubs were made in, and
// passes over a stub still waiting for its handle and a record a table
// keeps for itself.
TEST_F(DgnDatabaseServices, StubWalkGoesByHandleAndSkipsWaitingAndTableKeptStubs)
{
  const OdUInt64 base = db->getNextHandle() + 100;
  OdSmartPtr<OdDgLine3d> high = OdDgLine3d::createObject(), low = OdDgLine3d::createObject(),
                         waiting = OdDgLine3d::createObject(), kept = OdDgLine3d::createObject();
  OdDgElementStub* highStub = db->createStub(base + 20, high.get());
  OdDgElementStub* lowStub = db->createStub(base + 10, low.get());
  OdDgElementStub* waitingStub = db->createStub(base + 30, waiting.get(), false);
  const OdDgElementId keptId = db->addTableOwnedRecord(kept.get(), base + 40, db->getLevelTable()->elementId());
  ASSERT_FALSE(keptId.isNull());
  std::vector<OdUInt64> handles;
  std::vector<const OdDgElementStub*> seen;
  db->forEachStub([&](OdDgElementStub& stub) {
    handles.push_back(stub.handle);
    seen.push_back(&stub);
  });
  EXPECT_TRUE(std::is_sorted(handles.begin(), handles.end()));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), highStub), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), lowStub), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), waitingStub), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), keptId.stub()), 0);
  // Once numbered, the waiting stub is walked too, after the others.
  db->assignPendingHandles();
  seen.clear();
  db->forEachStub([&](OdDgElementStub& stub) { seen.push_back(&stub); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), waitingStub);
}

TEST_F(DgnDatabaseServices, ResourceLineStylesAreFoundPerMapAndNotSaved)
{
  OdDgElementPtr first = OdDgElement::cast(OdDgLineStyleDefTableRecord::desc()->create().get());
  OdDgElementPtr second = OdDgElement::cast(OdDgLineStyleDefTableRecord::desc()->create().get());
  OdDgElementPtr other = OdDgElement::cast(OdDgLineStyleDefTableRecord::desc()->create().get());
  ASSERT_FALSE(first.isNull());
  const std::size_t nonModel = db->nonModelElementIds().size();

  db->registerResourceLineStyle(first.get(), 7, true);
  EXPECT_NE(first->elementId().getHandle(), 0u);
  EXPECT_EQ(first->elementId().database(), db.get());
  EXPECT_EQ(db->findResourceLineStyle(7, true), first->elementId());
  EXPECT_TRUE(db->findResourceLineStyle(7, false).isNull());
  EXPECT_TRUE(db->findResourceLineStyle(8, true).isNull());

  db->registerResourceLineStyle(other.get(), 7, false);
  db->registerResourceLineStyle(second.get(), 7, true);
  EXPECT_EQ(db->findResourceLineStyle(7, true), second->elementId());
  EXPECT_EQ(db->findResourceLineStyle(7, false), other->elementId());
  // Registering a resident element again does not make it resident twice.
  const OdUInt64 stubs = db->getStubCount();
  db->registerResourceLineStyle(first.get(), 9, true);
  EXPECT_EQ(db->getStubCount(), stubs);
  // They belong to the resource file, not to the DGN file.
  EXPECT_EQ(db->nonModelElementIds().size(), nonModel);
  EXPECT_EQ(codeOf([&] { db->registerResourceLineStyle(nullptr, 1, true); }), eNullObjectPointer);
}

TEST_F(DgnDatabaseServices, TransactionEndRunsDeferredUpdatesOnce)
{
  // An empty pass only stops collecting.
  db->setCollectingDeferredUpdates(true);
  db->runDeferredUpdates();
  EXPECT_FALSE(db->isCollectingDeferredUpdates());

  HookedLinePtr line = addHookedLine();
  Registrar registrar;
  registrar.id = line->elementId();
  db->addTransactionReactor(&registrar);
  db->startTransaction();
  db->startTransaction();
  db->endTransaction();
  // Only the outermost end collects and runs the pass.
  EXPECT_EQ(line->updated, 0);
  db->endTransaction();
  EXPECT_TRUE(registrar.sawCollecting);
  EXPECT_EQ(line->updated, 1);
  EXPECT_FALSE(db->isCollectingDeferredUpdates());
  EXPECT_EQ(db->numDeferredUpdates(), 0u);
  db->removeTransactionReactor(&registrar);

  // An update that registers its own element again ends all the same.
  line->reRegister = true;
  EXPECT_TRUE(db->addDeferredUpdate(line->elementId()));
  EXPECT_FALSE(db->addDeferredUpdate(line->elementId()));
  EXPECT_FALSE(db->addDeferredUpdate(OdDgElementId()));
  db->runDeferredUpdates();
  EXPECT_EQ(line->updated, 2);
  EXPECT_EQ(db->numDeferredUpdates(), 0u);
}

TEST_F(DgnDatabaseServices, SavePreparesEveryLoadedElementWithUndoSuspended)
{
  HookedLinePtr line = addHookedLine();
  // A component of a complex element is prepared as well.
  HookedLinePtr component = newHookedLine();
  db->addElement(component.get(), 0, line->elementId());
  line->appendChildId(component->elementId());
  // An erased one is not.
  HookedLinePtr erased = addHookedLine();
  db->eraseElement(erased->elementId());

  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  EXPECT_EQ(line->prepared, 1);
  EXPECT_EQ(component->prepared, 1);
  EXPECT_EQ(erased->prepared, 0);
  EXPECT_TRUE(line->suspendedWhilePrepared);
  EXPECT_FALSE(db->isUndoRecordingSuspended());

  // Changes made while suspended are not recorded.
  db->startTransaction();
  db->setUndoRecordingSuspended(true);
  db->recordChange(line->elementId());
  db->setUndoRecordingSuspended(false);
  db->endTransaction();
  EXPECT_FALSE(db->hasUndoData());
}

TEST_F(DgnDatabaseServices, UndoDisableCounterIsNotLoweredBelowZero)
{
  db->disableUndoRecording(false);
  EXPECT_FALSE(db->isUndoRecordingDisabled());
  db->disableUndoRecording(true);
  EXPECT_TRUE(db->isUndoRecordingDisabled());
  db->disableUndoRecording(false);
  EXPECT_FALSE(db->isUndoRecordingDisabled());

  db->disableUndoRecording(false);
  db->disableUndoRecording(true);
  db->disableUndoRecording(true);
  db->disableUndoRecording(false);
  // Two raises and one lowering: still off (the stray lowering before did
  // not count against them).
  EXPECT_TRUE(db->isUndoRecordingDisabled());
  db->disableUndoRecording(false);
  EXPECT_FALSE(db->isUndoRecordingDisabled());
}

TEST_F(DgnDatabaseServices, HeldStubsKeepTheirElementsUntilTheModeChanges)
{
  OdDgElementId id;
  OdDgElementStub* stub = nullptr;
  {
    HookedLinePtr line = addHookedLine();
    id = line->elementId();
    stub = id.stub();
    // Any other mode holds nothing.
    db->holdStub(stub);
    EXPECT_EQ(db->numHeldStubs(), 0u);
    EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kHeld));

    db->setMultithreadingMode(2);
    db->holdStub(stub);
    db->holdStub(stub);
    db->holdStub(nullptr);
    EXPECT_EQ(db->numHeldStubs(), 1u);
    EXPECT_TRUE(stub->hasFlag(OdDgStubFlags::kHeld));
  }
  // The stub and the held reference: the element is still alive.
  OdRxObject* object = stub->object.get();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->numRefs(), 2);

  stub->setFlag(OdDgStubFlags::kHeldCompanion);
  db->setMultithreadingMode(0);
  EXPECT_EQ(db->numHeldStubs(), 0u);
  EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kHeld));
  EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kHeldCompanion));
  EXPECT_EQ(object->numRefs(), 1);
  EXPECT_FALSE(id.openObject().isNull());
}

TEST_F(DgnDatabaseServices, SubstituteElementsLiveOutsideTheHandleTree)
{
  const OdDgElementId attachment = db->getLevelTable()->elementId();
  const OdUInt64 stubs = db->getStubCount();
  EXPECT_TRUE(db->getSubstituteElement(attachment).isNull());

  HookedLinePtr first = newHookedLine();
  db->setSubstituteElement(attachment, first.get());
  EXPECT_EQ(db->getSubstituteElement(attachment).get(), static_cast<OdDgElement*>(first.get()));
  EXPECT_EQ(first->elementId().getHandle(), 0u);
  EXPECT_EQ(first->elementId().database(), db.get());
  EXPECT_EQ(db->getStubCount(), stubs);

  HookedLinePtr second = newHookedLine();
  db->setSubstituteElement(attachment, second.get());
  EXPECT_EQ(db->getSubstituteElement(attachment).get(), static_cast<OdDgElement*>(second.get()));
  // The replaced one is let go: its id opens nothing any more.
  EXPECT_TRUE(first->elementId().openObject().isNull());

  db->setSubstituteElement(attachment, nullptr);
  EXPECT_TRUE(db->getSubstituteElement(attachment).isNull());

  HookedLinePtr resident = addHookedLine();
  EXPECT_EQ(codeOf([&] { db->setSubstituteElement(attachment, resident.get()); }), eAlreadyInDb);
  EXPECT_EQ(codeOf([&] { db->setSubstituteElement(OdDgElementId(), second.get()); }), eNullObjectId);
}

TEST_F(DgnDatabaseServices, DetachedElementsLiveOutsideTheHandleTree)
{
  const OdDgElementId owner = db->getLevelTable()->elementId();
  const OdUInt64 stubs = db->getStubCount();
  const OdUInt64 nextHandle = db->getNextHandle();
  HookedLinePtr line = newHookedLine();
  const OdDgElementId id = db->addDetachedElement(line.get(), owner);
  EXPECT_EQ(id, line->elementId());
  EXPECT_EQ(0u, id.getHandle());
  EXPECT_EQ(db.get(), id.database());
  // Kept with it, but without a handle it is no resident element: it
  // answers no owner.
  EXPECT_EQ(owner, line->storedOwnerId());
  EXPECT_TRUE(line->ownerId().isNull());
  EXPECT_EQ(static_cast<OdDgElement*>(line.get()), id.openObject().get());
  EXPECT_EQ(stubs, db->getStubCount());
  EXPECT_EQ(nextHandle, db->getNextHandle());

  EXPECT_EQ(eNullObjectPointer, codeOf([&] { db->addDetachedElement(nullptr, owner); }));
  EXPECT_EQ(eAlreadyInDb, codeOf([&] { db->addDetachedElement(line.get(), owner); }));
  HookedLinePtr resident = addHookedLine();
  EXPECT_EQ(eAlreadyInDb, codeOf([&] { db->addDetachedElement(resident.get(), owner); }));
}

TEST_F(DgnDatabaseServices, MasterDatabaseIsTheTopOfTheChain)
{
  EXPECT_EQ(odDgGetMasterDatabase(nullptr), nullptr);
  EXPECT_EQ(odDgGetMasterDatabase(db.get()), db.get());
  OdDgDatabasePtr middle = services->createDatabase();
  OdDgDatabasePtr leaf = services->createDatabase();
  ASSERT_TRUE(middle->setParentDatabase(db.get(), false));
  ASSERT_TRUE(leaf->setParentDatabase(middle.get(), false));
  EXPECT_EQ(odDgGetMasterDatabase(leaf.get()), db.get());
  // A link that would close the chain into a cycle is refused.
  EXPECT_FALSE(db->setParentDatabase(leaf.get(), false));
  EXPECT_EQ(odDgGetMasterDatabase(middle.get()), db.get());
}

TEST(DgnDatabaseFiles, TheActiveModelsViewGroupIsTheFirstThatShowsIt)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int found = 0, agreeing = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    const OdDgElementId group = db->findViewGroupOfActiveModel();
    if (group.isNull())
      continue;
    ++found;
    EXPECT_EQ(db->getViewGroupModelId(group), db->getActiveModelId());
    // The group the header names as active, when it shows the active
    // model, is that group or comes after it in file order.
    const OdDgElementId named = db->getActiveViewGroupId();
    if (!named.isNull() && db->getViewGroupModelId(named) == db->getActiveModelId())
    {
      ++agreeing;
      const std::vector<OdDgElementId> order = odDgViewGroupIds(db.get());
      const auto at = [&](const OdDgElementId& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
      EXPECT_LE(at(group), at(named));
    }
  }
  EXPECT_GT(found, 0);
  EXPECT_GT(agreeing, 0);
  std::printf("%d files with a view group of the active model, %d naming one as active\n", found, agreeing);
}

TEST_F(DgnDatabaseServices, ANewDatabasesActiveModelHasTheViewGroupMadeWithIt)
{
  const OdDgElementId group = db->findViewGroupOfActiveModel();
  ASSERT_FALSE(group.isNull());
  EXPECT_EQ(group, db->getActiveViewGroupId());
  EXPECT_EQ(db->getViewGroupModelId(group), db->modelAt(0)->elementId());
  // A model is no view group: it shows no model.
  EXPECT_TRUE(db->getViewGroupModelId(db->modelAt(0)->elementId()).isNull());
  EXPECT_TRUE(db->getViewGroupModelId(OdDgElementId()).isNull());
}

TEST_F(DgnDatabaseServices, TextNodesAddedWithoutANumberAreNumberedInTurn)
{
  EXPECT_EQ(db->getNextTextNodeNumber(), 1u);
  auto addNode = [&](OdUInt32 number) {
    // A 2D node with room for its own fields.
    OdSmartPtr<OdDgTextNodeElement> node = odDgCreateElementFromRecord(dgtest::record(7, 0x3000, 172, 0));
    EXPECT_EQ(node->isA(), OdDgTextNode2d::desc());
    if (number)
      EXPECT_EQ(node->setTextNodeNumber(number), eOk);
    db->addElement(node.get(), 0, db->modelAt(0)->elementId());
    db->modelAt(0)->graphicElementIds().push_back(node->elementId());
    return node;
  };
  OdSmartPtr<OdDgTextNodeElement> first = addNode(0);
  EXPECT_EQ(first->getTextNodeNumber(), 1u);
  EXPECT_EQ(db->getNextTextNodeNumber(), 2u);
  // A node that has its number keeps it and leaves the counter alone.
  OdSmartPtr<OdDgTextNodeElement> numbered = addNode(5);
  EXPECT_EQ(numbered->getTextNodeNumber(), 5u);
  EXPECT_EQ(db->getNextTextNodeNumber(), 2u);
  OdSmartPtr<OdDgTextNodeElement> second = addNode(0);
  EXPECT_EQ(second->getTextNodeNumber(), 2u);
  EXPECT_EQ(db->getNextTextNodeNumber(), 3u);

  // The numbers and the counter are saved.
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(stream.get());
  EXPECT_EQ(again->getNextTextNodeNumber(), 3u);
  std::vector<OdUInt32> numbers;
  for (const OdDgElementId& id : again->modelAt(0)->graphicElementIds())
    if (auto* node = dynamic_cast<OdDgTextNodeElement*>(id.openObject().get()))
      numbers.push_back(node->getTextNodeNumber());
  EXPECT_EQ(numbers, (std::vector<OdUInt32>{1, 5, 2}));
}

TEST_F(DgnDatabaseServices, TheLastModelIdIsKeptInTheHeader)
{
  EXPECT_EQ(db->getLastModelId(), 0);
  db->setLastModelId(7);
  EXPECT_EQ(db->getLastModelId(), 7);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(stream.get());
  EXPECT_EQ(again->getLastModelId(), 7);
  // A database without header data has none.
  EXPECT_EQ(services->createDatabase()->getLastModelId(), -1);
}

TEST(DgnDatabaseFiles, NoModelOfAFileIsAboveItsLastModelId)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int checked = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    for (OdUInt32 i = 0; i < db->numModels(); ++i)
      EXPECT_LE(static_cast<OdInt64>(db->modelAt(i)->getEntryId()), db->getLastModelId());
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

namespace
{
class OpenCounter : public OdDgDatabaseReactor
{
public:
  int opened = 0;
  void addRef() override {}
  void release() override {}
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement*) override { ++opened; }
};
} // namespace

TEST_F(DgnDatabaseServices, WriteGateDoesNothingMoreWhileUndoIsSuspended)
{
  HookedLinePtr line = addHookedLine();
  line->setModified(false);
  OpenCounter counter;
  db->addReactor(&counter);
  db->startTransaction();
  db->setUndoRecordingSuspended(true);
  line->assertWriteEnabled();
  // Neither marked, told nor entered in the transaction.
  EXPECT_FALSE(line->isModified());
  EXPECT_EQ(counter.opened, 0);
  EXPECT_EQ(line->transactionListDepth(), -1);
  db->setUndoRecordingSuspended(false);
  // The same change afterwards goes the whole way.
  line->assertWriteEnabled();
  EXPECT_TRUE(line->isModified());
  EXPECT_EQ(counter.opened, 1);
  EXPECT_EQ(line->transactionListDepth(), 1);
  db->endTransaction();
  db->removeReactor(&counter);
}

namespace
{
// A database kind of a host's own, made through its own run-time class.
// A database counts itself: the class makes its objects with new.
class HostDatabase : public OdDgDatabase
{
  RX_DECLARE_MEMBERS(HostDatabase);
};
RX_USER_CONS_DEFINE_MEMBERS(HostDatabase, OdDgDatabase)
OdRxObjectPtr HostDatabase::pseudoConstructor()
{
  return OdRxObjectPtr(new HostDatabase(), kOdRxAttach);
}

// A creatable class whose objects are no databases.
class NotADatabase : public OdRxObject
{
  RX_DECLARE_MEMBERS(NotADatabase);
};
RX_CONS_DEFINE_MEMBERS(NotADatabase, OdRxObject, NotADatabase)

class ClassHost : public OdDgHostAppServices
{
public:
  OdRxClass* cls = nullptr;
  OdRxClass* databaseClass() const override { return cls; }
};

// Registers a test class for the length of a test.
template <class T>
struct ClassScope
{
  ClassScope() { T::rxInit(); }
  ~ClassScope() { T::rxUninit(); }
};
} // namespace

TEST_F(DgnDatabaseServices, DatabasesAreMadeThroughTheClassTheServicesName)
{
  EXPECT_EQ(services->databaseClass(), OdDgDatabase::desc());
  EXPECT_EQ(db->isA(), OdDgDatabase::desc());
  EXPECT_EQ(db->appServices(), services.get());

  ClassScope<HostDatabase> hostClass;
  OdSmartPtr<ClassHost> host(new OdRxObjectImpl<ClassHost>(), kOdRxAttach);
  host->cls = HostDatabase::desc();
  for (int mode : {0, 1, 2})
  {
    OdDgDatabasePtr made = host->createDatabase(mode);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->isA(), HostDatabase::desc());
    EXPECT_EQ(made->numRefs(), 2);
    EXPECT_EQ(made->appServices(), host.get());
    // Mode 0 leaves it empty; the others initialise it with the services bound.
    EXPECT_EQ(made->getDesignFileHeaderId().isNull(), mode == 0);
  }
}

TEST_F(DgnDatabaseServices, AClassOfOtherObjectsIsRefused)
{
  ClassScope<NotADatabase> otherClass;
  OdSmartPtr<ClassHost> host(new OdRxObjectImpl<ClassHost>(), kOdRxAttach);
  host->cls = NotADatabase::desc();
  EXPECT_THROW(host->createDatabase(1), OdError_NotThatKindOfClass);
  // A class without a pseudo-constructor makes nothing: its refusal is
  // passed on.
  host->cls = OdDgTransactionReactor::desc();
  EXPECT_THROW(host->createDatabase(0), OdError);
}

TEST_F(DgnDatabaseServices, ADatabaseOfTheClassTakesItsServicesOnce)
{
  OdDgDatabasePtr bare = OdDgDatabase::cast(OdDgDatabase::desc()->create().get());
  ASSERT_FALSE(bare.isNull());
  EXPECT_EQ(bare->appServices(), nullptr);
  EXPECT_THROW(
    {
      try
      {
        bare->initialize();
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eInvalidContext);
        throw;
      }
    },
    OdError);
  bare->bindServices(services.get());
  EXPECT_EQ(bare->appServices(), services.get());
  bare->initialize();
  EXPECT_FALSE(bare->getDesignFileHeaderId().isNull());
  EXPECT_THROW(bare->bindServices(services.get()), OdError);
  EXPECT_EQ(bare->appServices(), services.get());
}

TEST_F(DgnDatabaseServices, ANewDatabaseIsVersionEightZeroWithAZeroHeaderValue)
{
  OdUInt32 minor = 99;
  EXPECT_EQ(8u, db->getFileVersion(&minor));
  EXPECT_EQ(0u, minor);
  EXPECT_EQ(8u, db->getFileVersion());
  EXPECT_EQ(0, db->getHeaderValue());
  db->setHeaderValue(-5);
  EXPECT_EQ(-5, db->getHeaderValue());
}

TEST_F(DgnDatabaseServices, TheNonModelCollectionContainsItsErasedMembersToo)
{
  OdDgNonModelElementCollectionPtr collection = db->getNonModelElementCollection(kDgOpenForWrite);
  HookedLinePtr kept = newHookedLine(), erased = newHookedLine(), outside = newHookedLine();
  collection->add(kept.get());
  collection->add(erased.get());
  db->addElement(outside.get(), 0);
  db->eraseElement(erased->elementId());
  EXPECT_TRUE(collection->contains(kept->elementId()));
  EXPECT_TRUE(collection->contains(erased->elementId()));
  EXPECT_FALSE(collection->contains(outside->elementId()));
  EXPECT_FALSE(collection->contains(OdDgElementId()));
}

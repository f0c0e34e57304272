#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "database/DgRxEvent.h"
#include "storage/DgUndoFiler.h"
#include "registry/DgRegistryClasses.h"
#include "DgnFixtures.h"
#include "../dgn_testkit/ErrorOf.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdMemoryStream.h"

using namespace dgtest;

namespace
{
struct Log : public OdDgRxEventReactor
{
  std::vector<std::string>* log = nullptr;
  std::string name;
  OdDgRxEventReactor* removeOnRead = nullptr;
  OdDgRxEventReactor* addOnRead = nullptr;
  bool loadingSeen = false;
  void fileRead(OdDgDatabase* db, const OdString&) override
  {
    log->push_back(name + ":fileRead");
    loadingSeen = db->isLoading();
    if (removeOnRead)
      odDgRxEvent()->removeReactor(removeOnRead);
    if (addOnRead)
      odDgRxEvent()->addReactor(addOnRead);
    // Another thread changing the list must not wait for this notification.
    std::thread([] { odDgRxEvent()->hasReactor(nullptr); }).join();
  }
  void loadCompleted(OdDgDatabase*) override { log->push_back(name + ":loadCompleted"); }
  void databaseCreated(OdDgDatabase*) override { log->push_back(name + ":databaseCreated"); }
  void saveStarting(OdDgDatabase*, const OdString&) override { log->push_back(name + ":saveStarting"); }
  void saveCompleted(OdDgDatabase*, const OdString&) override { log->push_back(name + ":saveCompleted"); }
  void saveAborted(OdDgDatabase*) override { log->push_back(name + ":saveAborted"); }
};

OdSmartPtr<Log> reactor(std::vector<std::string>& log, const char* name)
{
  OdSmartPtr<Log> r(new OdRxObjectImpl<Log>(), kOdRxAttach);
  r->log = &log;
  r->name = name;
  return r;
}
} // namespace

TEST(DgEvents, ReadAndSaveAreAnnouncedToReactorsRegisteredAtTheTime)
{
  OdDgModuleScope module;
  OdDgRxEventPtr events = odDgRxEvent();
  ASSERT_FALSE(events.isNull());
  std::vector<std::string> log;
  auto a = reactor(log, "a");
  auto b = reactor(log, "b");
  auto c = reactor(log, "c");
  events->addReactor(a.get());
  events->addReactor(a.get());                      // once only
  events->addReactor(b.get());
  a->removeOnRead = b.get();                        // b goes before its turn
  a->addOnRead = c.get();                           // c comes too late for this firing
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const std::string path = tempPath("events.dgn");
  writeV8(path, {});
  db->readFile(OdString(path));
  EXPECT_TRUE(a->loadingSeen);
  EXPECT_FALSE(db->isLoading());
  EXPECT_EQ(log, (std::vector<std::string>{"a:databaseCreated", "b:databaseCreated", "a:fileRead",
                                           "a:loadCompleted", "c:loadCompleted"}));
  log.clear();
  db->writeFile(OdString(path));
  EXPECT_EQ(log, (std::vector<std::string>{"a:saveStarting", "c:saveStarting", "a:saveCompleted",
                                           "c:saveCompleted"}));
  log.clear();
  EXPECT_THROW(db->writeFile(OdString(tempPath("no-such-folder/x.dgn"))), OdError);
  EXPECT_EQ(log, (std::vector<std::string>{"a:saveStarting", "c:saveStarting", "a:saveAborted", "c:saveAborted"}));
  events->removeReactor(a.get());
  events->removeReactor(c.get());
  events->removeReactor(c.get());
  std::remove(path.c_str());
}

// How a save ended is told while the database is still as the file has it:
// the view group made for the save is there and the file name is the new one;
// only then is the save's adjustment taken back.
TEST(DgEvents, TheEndOfASaveIsToldBeforeItsAdjustmentsAreTakenBack)
{
  OdDgModuleScope module;
  struct Seen : public OdDgRxEventReactor
  {
    std::vector<std::string> log;
    void saveCompleted(OdDgDatabase* db, const OdString&) override { note(db, "completed"); }
    void saveAborted(OdDgDatabase* db) override { note(db, "aborted"); }
    void note(OdDgDatabase* db, const char* what)
    {
      log.push_back(std::string(what) + (db->getActiveViewGroupId().isNull() ? " without" : " with") +
                    " a view group, file " + std::string(OdAnsiString(db->getFilename()).c_str()));
    }
  };
  OdSmartPtr<Seen> seen(new OdRxObjectImpl<Seen>(), kOdRxAttach);
  odDgRxEvent()->addReactor(seen.get());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  db->eraseElement(db->getActiveViewGroupId());
  ASSERT_TRUE(db->getActiveViewGroupId().isNull());
  const std::string path = tempPath("ended.dgn");
  db->writeFile(OdString(path));
  const std::string bad = tempPath("no-such-folder/x.dgn");
  EXPECT_THROW(db->writeFile(OdString(bad)), OdError);
  // A save that fails after it started but before anything is written (here
  // a reactor refusing it) is told the same way.
  struct Refusing : public OdDgRxEventReactor
  {
    void saveStarting(OdDgDatabase*, const OdString&) override { throw OdError(eInvalidInput); }
    // Nor does a listener that fails on the abort keep the adjustments.
    void saveAborted(OdDgDatabase*) override { throw OdError(eNotApplicable); }
  };
  OdSmartPtr<Refusing> refusing(new OdRxObjectImpl<Refusing>(), kOdRxAttach);
  odDgRxEvent()->addReactor(refusing.get());
  const std::string refused = tempPath("refused.dgn");
  std::remove(refused.c_str());
  EXPECT_EQ(dgntest::errorOf([&] { db->writeFile(OdString(refused)); }), eInvalidInput);
  odDgRxEvent()->removeReactor(refusing.get());
  odDgRxEvent()->removeReactor(seen.get());
  EXPECT_EQ(seen->log, (std::vector<std::string>{"completed with a view group, file " + path,
                                                 "aborted with a view group, file " + path,
                                                 "aborted with a view group, file " + path}));
  std::FILE* none = std::fopen(refused.c_str(), "rb");
  EXPECT_EQ(none, nullptr);
  if (none)
    std::fclose(none);
  EXPECT_TRUE(db->getActiveViewGroupId().isNull());
  EXPECT_EQ(db->activeTransactionCount(), 0u);
  EXPECT_EQ(std::string(OdAnsiString(db->getFilename()).c_str()), path);
  std::remove(path.c_str());
}

TEST(DgEvents, ASaveIntoAStreamIsAnnouncedToNoReactorAndKeepsTheFileName)
{
  OdDgModuleScope module;
  std::vector<std::string> log;
  auto a = reactor(log, "a");
  odDgRxEvent()->addReactor(a.get());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const std::string path = tempPath("streamsave.dgn");
  writeV8(path, {});
  db->readFile(OdString(path));
  log.clear();
  OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
  ASSERT_NO_THROW(db->writeFile(out.get()));
  EXPECT_GT(out->length(), 0u);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(db->getFilename(), OdString(path));
  // What was written reads back as a drawing.
  OdDgDatabasePtr back = services->createDatabase();
  out->rewind();
  ASSERT_NO_THROW(back->readFile(out.get()));
  EXPECT_EQ(back->numModels(), db->numModels());
  odDgRxEvent()->removeReactor(a.get());
  std::remove(path.c_str());
}

TEST(DgEvents, ServiceLivesWithTheModule)
{
  EXPECT_TRUE(odDgRxEvent().isNull());
  {
    OdDgModuleScope module;
    EXPECT_FALSE(odDgRxEvent().isNull());
  }
  EXPECT_TRUE(odDgRxEvent().isNull());
}

TEST(DgLoading, FlagsAndControllerAreResetOnEveryWayOut)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("flags.dgn");
  // A file without its settings block fails after the controller attached.
  {
    OdDgFilePtr file = OdDgFile::createNew(OdString(path));
    addRaw(file.get(), "Dgn~H", stream(std::vector<OdUInt8>(824, 1), 20));
    file->saveAs(OdString(path));
  }
  for (bool partial : {false, true})
  {
    OdDgDatabasePtr db = services->createDatabase();
    EXPECT_THROW(db->readFile(OdString(path), partial), OdError);
    EXPECT_FALSE(db->isLoading());
    EXPECT_FALSE(db->isPartialLoad());
    EXPECT_EQ(db->fileController(), nullptr);
  }
  std::remove(path.c_str());
}

TEST(DgLoading, StreamReadGivesTheSameDatabaseAsFileRead)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("stream.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x44), record(17, 0x1000, 150, 0x45)}, 2), 16)}});
  OdDgDatabasePtr fromFile = services->createDatabase();
  fromFile->readFile(OdString(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  OdMemoryStreamPtr s = OdMemoryStream::create();
  s->putBytes(bytes.data(), bytes.size());
  OdDgDatabasePtr fromStream = services->createDatabase();
  fromStream->readFile(s.get());
  ASSERT_EQ(fromStream->numModels(), 1u);
  EXPECT_EQ(fromStream->modelAt(0)->graphicElementIds().size(), 2u);
  EXPECT_EQ(fromStream->getElementId(0x45).openObject()->recordBytes(),
            fromFile->getElementId(0x45).openObject()->recordBytes());
  // A stream that is no compound file: the V7 road's refusal.
  OdMemoryStreamPtr text = OdMemoryStream::create();
  text->putBytes("hello", 5);
  EXPECT_THROW(fromStream->readFile(text.get()), OdError);
  EXPECT_FALSE(fromStream->isLoading());
  std::remove(path.c_str());
}

TEST(DgHostAppServices, WarningsAreBounded)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::size_t n = OdDgHostAppServices::kMaxWarnings + 5;
  for (std::size_t i = 0; i < n; ++i)
    services->warning(OdString("w"));
  const std::vector<OdString> w = services->warnings();
  ASSERT_EQ(w.size(), OdDgHostAppServices::kMaxWarnings);
  EXPECT_EQ(str(w.back()), "6 further warnings");
  services->clearWarnings();
  EXPECT_TRUE(services->warnings().empty());
}

TEST(DgEvents, ReactorsToldOfAReadFindTheECRegistryOn)
{
  OdDgModuleScope module;
  struct Seen : public OdDgRxEventReactor
  {
    int told = 0;
    int activeWhenTold = 0;
    void note(OdDgDatabase* db)
    {
      ++told;
      if (db->ecRegistry().isActive())
        ++activeWhenTold;
    }
    void fileRead(OdDgDatabase* db, const OdString&) override { note(db); }
    void loadCompleted(OdDgDatabase* db) override { note(db); }
  };
  OdSmartPtr<Seen> seen(new OdRxObjectImpl<Seen>(), kOdRxAttach);
  odDgRxEvent()->addReactor(seen.get());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const std::string path = tempPath("ec-active.dgn");
  writeV8(path, {});
  db->readFile(OdString(path));
  odDgRxEvent()->removeReactor(seen.get());
  EXPECT_EQ(seen->told, 2);
  EXPECT_EQ(seen->activeWhenTold, 2);
  EXPECT_TRUE(db->ecRegistry().isActive());
  std::remove(path.c_str());
}

namespace
{
// A meter that notes what it is told.
class NotingMeter : public OdDgHostAppProgressMeter
{
public:
  std::vector<std::string> starts;
  int stops = 0;
  int steps = 0;
  int limit = -1;
  // The stub count of the metered database when the limit is set: a save
  // adds the records it needs for the file and drops them again after.
  const OdDgDatabase* db = nullptr;
  long long stubsAtLimit = -1;
  void start(const OdString& text) override { starts.push_back(str(text)); }
  void stop() override { ++stops; }
  void meterProgress() override { ++steps; }
  void setLimit(int max) override
  {
    limit = max;
    stubsAtLimit = db ? static_cast<long long>(db->getStubCount()) : -1;
  }
};

class MeteredServices : public OdDgHostAppServices
{
public:
  NotingMeter meter;
  int handedOut = 0;
  int handedBack = 0;
  OdDgHostAppProgressMeter* newProgressMeter(OdDgDatabase* db) override
  {
    ++handedOut;
    meter.db = db;
    return &meter;
  }
  void releaseProgressMeter(OdDgHostAppProgressMeter* m) override
  {
    if (m == &meter)
      ++handedBack;
  }
};
} // namespace

// A read meters the records it restores against the file's record count;
// building the file image for a save meters against the stub count. Each
// meter is started, stopped and handed back once.
TEST(DgHostAppServices, ReadsAndSavesAreMetered)
{
  OdDgModuleScope module;
  OdSmartPtr<MeteredServices> services(new OdRxObjectImpl<MeteredServices>(), kOdRxAttach);
  const std::string path = tempPath("metered.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50), record(3, 0x1000, 120, 0x51),
                                          record(3, 0x1000, 120, 0x52)},
                                         3),
                               16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  EXPECT_EQ(services->meter.starts, std::vector<std::string>{"Loading DGN file..."});
  EXPECT_EQ(services->meter.limit, 3);
  EXPECT_EQ(services->meter.steps, 3);
  EXPECT_EQ(services->meter.stops, 1);
  EXPECT_EQ(services->handedOut, 1);
  EXPECT_EQ(services->handedBack, 1);

  const std::string saved = tempPath("metered_saved.dgn");
  db->writeFile(OdString(saved));
  ASSERT_EQ(services->meter.starts.size(), 2u);
  EXPECT_EQ(services->meter.starts[1], "Saving to " + saved + " ... ");
  EXPECT_EQ(services->meter.limit, services->meter.stubsAtLimit);
  EXPECT_GE(services->meter.limit, static_cast<int>(db->getStubCount()));
  // Stopped by the file image's run and by the undoing of the save's
  // adjustments.
  EXPECT_EQ(services->meter.stops, 3);
  EXPECT_EQ(services->handedBack, services->handedOut);
  std::remove(path.c_str());
  std::remove(saved.c_str());
}

// Undoing what a save adjusted runs with a meter of the host's on the undo
// filer: advanced as records are put back, stopped at the end, handed back
// and cleared from the filer. A save into a stream builds its file image
// under the name "Tmp.dgn".
TEST(DgHostAppServices, TheUndoingOfASavesAdjustmentsIsMetered)
{
  OdDgModuleScope module;
  // A meter of its own for every request.
  class Services : public OdDgHostAppServices
  {
  public:
    std::vector<std::unique_ptr<NotingMeter>> meters;
    int handedBack = 0;
    OdDgHostAppProgressMeter* newProgressMeter(OdDgDatabase*) override
    {
      meters.push_back(std::make_unique<NotingMeter>());
      return meters.back().get();
    }
    void releaseProgressMeter(OdDgHostAppProgressMeter*) override { ++handedBack; }
  };
  OdSmartPtr<Services> services(new OdRxObjectImpl<Services>(), kOdRxAttach);
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // The save makes a view group for the file and takes it back after.
  db->eraseElement(db->getActiveViewGroupId());
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  // One meter builds the file image; one undoes the adjustments: never
  // started, advanced for each record put back, stopped once.
  ASSERT_EQ(services->meters.size(), 2u);
  EXPECT_EQ(services->handedBack, 2);
  EXPECT_EQ(services->meters[0]->starts, std::vector<std::string>{"Saving to Tmp.dgn ... "});
  EXPECT_TRUE(services->meters[1]->starts.empty());
  EXPECT_GT(services->meters[1]->steps, 0);
  EXPECT_EQ(services->meters[1]->stops, 1);
  ASSERT_NE(db->undoFiler(false), nullptr);
  EXPECT_EQ(db->undoFiler(false)->progressMeter(), nullptr);
  EXPECT_TRUE(db->getActiveViewGroupId().isNull());
}

namespace
{
struct EditorLog : public OdDgEditorReactor
{
  std::vector<std::string> seen;
  void fileRead(OdDgDatabase*, const OdString&) override { seen.push_back("fileRead"); }
  void loadCompleted(OdDgDatabase*) override { seen.push_back("loadCompleted"); }
};
} // namespace

TEST(DgEvents, TheEditorServiceIsTheEventService)
{
  EXPECT_TRUE(odDgEditor().isNull());
  {
    OdDgModuleScope module;
    OdDgEditorPtr editor = odDgEditor();
    ASSERT_FALSE(editor.isNull());
    ASSERT_FALSE(odDgRxEvent().isNull());
    EXPECT_EQ(static_cast<OdRxObject*>(editor.get()), static_cast<OdRxObject*>(odDgRxEvent().get()));
    // A reactor added through the editor hears what the event service fires.
    OdSmartPtr<EditorLog> r(new OdRxObjectImpl<EditorLog>(), kOdRxAttach);
    editor->addReactor(r.get());
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    const std::string path = tempPath("editor_events.dgn");
    writeV8(path, {});
    db->readFile(OdString(path));
    EXPECT_EQ(r->seen, (std::vector<std::string>{"fileRead", "loadCompleted"}));
    editor->removeReactor(r.get());
    EXPECT_FALSE(odDgRxEvent()->hasReactor(r.get()));
    std::remove(path.c_str());
  }
  EXPECT_TRUE(odDgEditor().isNull());
}

namespace
{
// Every notification slot the library never sends, noted when called.
struct FullInterfaceLog : public OdDgEditorReactor
{
  std::vector<std::string> seen;
  void databaseCreated(OdDgDatabase*) override { seen.push_back("databaseCreated"); }
  void fileRead(OdDgDatabase*, const OdString&) override { seen.push_back("fileRead"); }
  void loadCompleted(OdDgDatabase*) override { seen.push_back("loadCompleted"); }
  void databaseDestroying(OdDgDatabase*) override { seen.push_back("databaseDestroying"); }
#define DG_UNSENT(n)                                                                                \
  void notification##n() override { seen.push_back("notification" #n); }
  DG_UNSENT(8) DG_UNSENT(9) DG_UNSENT(10) DG_UNSENT(11) DG_UNSENT(12) DG_UNSENT(13) DG_UNSENT(14)
  DG_UNSENT(15) DG_UNSENT(16) DG_UNSENT(17) DG_UNSENT(18) DG_UNSENT(19) DG_UNSENT(25)
  DG_UNSENT(26) DG_UNSENT(27) DG_UNSENT(28) DG_UNSENT(29) DG_UNSENT(30) DG_UNSENT(31) DG_UNSENT(32)
  DG_UNSENT(33) DG_UNSENT(34) DG_UNSENT(35) DG_UNSENT(36) DG_UNSENT(37) DG_UNSENT(38) DG_UNSENT(39)
  DG_UNSENT(40) DG_UNSENT(41) DG_UNSENT(42) DG_UNSENT(43) DG_UNSENT(44) DG_UNSENT(45) DG_UNSENT(46)
  DG_UNSENT(47) DG_UNSENT(48) DG_UNSENT(49) DG_UNSENT(50) DG_UNSENT(51) DG_UNSENT(52) DG_UNSENT(53)
  DG_UNSENT(54) DG_UNSENT(55) DG_UNSENT(56) DG_UNSENT(57) DG_UNSENT(58) DG_UNSENT(59) DG_UNSENT(60)
  DG_UNSENT(61) DG_UNSENT(62) DG_UNSENT(63) DG_UNSENT(64) DG_UNSENT(65) DG_UNSENT(66) DG_UNSENT(67)
#undef DG_UNSENT
};
} // namespace

// A reactor written for the whole interface fits the slots and hears only
// what the library sends: creation, the read and the end of the database.
TEST(DgEvents, AReactorOfTheWholeInterfaceHearsOnlyWhatIsSent)
{
  OdDgModuleScope module;
  OdSmartPtr<FullInterfaceLog> r(new OdRxObjectImpl<FullInterfaceLog>(), kOdRxAttach);
  odDgRxEvent()->addReactor(r.get());
  const std::string path = tempPath("full_interface_events.dgn");
  writeV8(path, {});
  {
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->readFile(OdString(path));
  }
  odDgRxEvent()->removeReactor(r.get());
  EXPECT_EQ(r->seen,
            (std::vector<std::string>{"databaseCreated", "fileRead", "loadCompleted", "databaseDestroying"}));
  std::remove(path.c_str());
}

// Another object under the service's name is told to whoever fires: a
// database is not made as if nobody listened.
TEST(DgEvents, AnotherObjectUnderTheServicesNameIsRefused)
{
  OdDgModuleScope module;
  OdRxObjectPtr service = odrxSysRegistry()->getAt(OdString("OdDgRxEvent"));
  ASSERT_FALSE(service.isNull());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  odrxSysRegistry()->putAt(OdString("OdDgRxEvent"), services.get());
  OdResult code = eOk;
  try
  {
    services->createDatabase();
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  odrxSysRegistry()->putAt(OdString("OdDgRxEvent"), service.get());
  EXPECT_EQ(code, eNotThatKindOfClass);
  EXPECT_FALSE(odDgRxEvent().isNull());
  EXPECT_FALSE(services->createDatabase().isNull());
}

// The database's and the element's reactors hear additions, changes and
// erasures from the database itself: nobody delivers them by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "elements/DgElement.h"
#include "elements/DgElementReactor.h"
#include "text/DgTextEnvironmentCache.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "record/DgRecordView.h"
#include "tables/DgNewElementFromRecord.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "geometry/DgColorTableElement.h"

namespace
{
// Both kinds of reactor write into one log, so the order across them shows.
class Log
{
public:
  std::vector<std::string> events;
  void add(const std::string& e) { events.push_back(e); }
};

class DbReactor : public OdDgDatabaseReactor
{
public:
  explicit DbReactor(Log& log) : m_log(log) {}
  void elementAppended(const OdDgDatabase*, const OdDgElement*) override { m_log.add("db appended"); }
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement*) override { m_log.add("db opened"); }
  void elementModified(const OdDgDatabase*, const OdDgElement*) override { m_log.add("db modified"); }
  void elementErased(const OdDgDatabase*, const OdDgElement*, bool erased) override
  {
    m_log.add(erased ? "db erased" : "db unerased");
  }
  void addRef() override {}
  void release() override {}

private:
  Log& m_log;
};

class ElementReactor : public OdDgElementReactor
{
public:
  explicit ElementReactor(Log& log) : m_log(log) {}
  void openedForModify(const OdDgElement*) override { m_log.add("el opened"); }
  void modified(const OdDgElement*) override { m_log.add("el modified"); }
  void modifiedGraphics(const OdDgElement*) override { m_log.add("el graphics"); }
  void erased(const OdDgElement*, bool erased) override { m_log.add(erased ? "el erased" : "el unerased"); }
  void closed(const OdDgElementId&) override { m_log.add("el closed"); }
  void addRef() override {}
  void release() override {}

private:
  Log& m_log;
};

using Events = std::vector<std::string>;

class ElementNotification : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    FreshDatabase::SetUp();
    db->addReactor(&dbReactor);
  }
  void TearDown() override
  {
    db->removeReactor(&dbReactor);
    // Elements keep the element reactor: they go before it does.
    db.release();
  }

  // A line held outside the database, with an element reactor.
  OdDgElementPtr newLine()
  {
    OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    line->addReactor(&elementReactor);
    return line;
  }
  // A line in the default model, closed once and held open for write,
  // with nothing told yet.
  OdDgElementPtr residentLineOpenForWrite()
  {
    OdDgElementPtr line = newLine();
    db->addElement(line.get(), 0, db->getDefaultModelId());
    line->downgradeOpen();
    line->setOpenMode(kDgForWrite);
    take();
    return line;
  }
  // The events since the last call.
  Events take()
  {
    Events out;
    out.swap(log.events);
    return out;
  }

  Log log;
  DbReactor dbReactor{log};
  ElementReactor elementReactor{log};
};
} // namespace

TEST_F(ElementNotification, AddingAnnouncesTheElementOnceAndItsFirstCloseReportsTheChange)
{
  OdDgElementPtr line = newLine();
  db->addElement(line.get(), 0, db->getDefaultModelId());
  EXPECT_EQ(take(), (Events{"el opened", "db opened", "db appended"}));
  EXPECT_FALSE(line->isNewElement());
  EXPECT_TRUE(line->isModified());

  line->downgradeOpen();
  EXPECT_EQ(take(), (Events{"el modified", "db modified", "el closed"}));
  EXPECT_FALSE(line->isModified());
  // The reactors may read; the element is back in the mode it had.
  EXPECT_EQ(line->openMode(), kDgForRead);

  // Nothing changed since: closing again tells nobody.
  line->downgradeOpen();
  EXPECT_TRUE(take().empty());
}

TEST_F(ElementNotification, AChangedElementTellsOnCloseAndAnUnchangedOneDoesNot)
{
  OdDgElementPtr line = newLine();
  db->addElement(line.get(), 0, db->getDefaultModelId());
  line->downgradeOpen();
  line->setOpenMode(kDgForWrite);
  take();

  line->assertWriteEnabled();
  // The write gate tells the first change at once; the rest waits for close.
  EXPECT_EQ(take(), (Events{"db opened", "el opened"}));
  line->assertWriteEnabled();
  EXPECT_TRUE(take().empty());
  line->downgradeOpen();
  // A change of an element with a display block is a change of its graphics.
  Events expected{"el modified", "db modified", "el closed"};
  if (line->getDisplayHeaderIfBlock())
    expected.insert(expected.begin(), "el graphics");
  EXPECT_EQ(take(), expected);
}

TEST_F(ElementNotification, AnElementOutsideADatabaseTellsNobody)
{
  OdDgElementPtr loose = newLine();
  loose->setModified(true);
  EXPECT_EQ(loose->erase(true), eNoDatabase);
  loose->downgradeOpen();
  EXPECT_TRUE(take().empty());
  // Its changes stay marked for when it joins a database.
  EXPECT_TRUE(loose->isModified());
}

TEST_F(ElementNotification, EraseAndUneraseAreToldOnceEachWhicheverWayTheyCome)
{
  OdDgElementPtr line = newLine();
  const OdDgElementId id = db->addElement(line.get(), 0, db->getDefaultModelId());
  line->downgradeOpen();
  line->setOpenMode(kDgForWrite);
  take();

  // The element's own erase passes the write gate, which tells the first
  // change; the database's erase goes around it.
  struct Way
  {
    const char* name;
    std::function<void(bool)> erase;
    Events before;
  } ways[] = {
    {"element", [&](bool e) { ASSERT_EQ(line->erase(e), eOk); }, {"db opened", "el opened"}},
    {"database", [&](bool e) { db->eraseElement(id, e); }, {}},
  };
  auto with = [](Events events, const char* a, const char* b) {
    events.push_back(a);
    events.push_back(b);
    return events;
  };
  for (const Way& way : ways)
  {
    SCOPED_TRACE(way.name);
    way.erase(true);
    EXPECT_EQ(take(), with(way.before, "el erased", "db erased"));
    EXPECT_TRUE(id.isErased());
    // Asking again changes nothing and tells nobody.
    way.erase(true);
    EXPECT_TRUE(take().empty());
    // The close reports the change but not the erasure a second time.
    line->downgradeOpen();
    line->setOpenMode(kDgForWrite);
    for (const std::string& e : take())
      EXPECT_EQ(e.find("erased"), std::string::npos) << e;
    way.erase(false);
    EXPECT_EQ(take(), with(way.before, "el unerased", "db unerased"));
    EXPECT_FALSE(id.isErased());
    line->downgradeOpen();
    line->setOpenMode(kDgForWrite);
    take();
  }
}

TEST_F(ElementNotification, AReactorThatThrowsLeavesTheOpenModeAndNotifyingMarkAsTheyWere)
{
  class Throwing : public OdDgDatabaseReactor
  {
  public:
    void elementModified(const OdDgDatabase*, const OdDgElement*) override { throw OdError(eInvalidInput); }
    void addRef() override {}
    void release() override {}
  } thrower;
  OdDgElementPtr line = newLine();
  db->addElement(line.get(), 0, db->getDefaultModelId());
  line->setOpenMode(kDgNotOpen);
  db->addReactor(&thrower);
  EXPECT_EQ(dbtest::codeOf([&] { line->notifyOnClose(); }), eInvalidInput);
  db->removeReactor(&thrower);
  EXPECT_EQ(line->openMode(), kDgNotOpen);
  EXPECT_EQ(line->recordFlags() & OdDgRecordFlags::kNotifying, 0);
}

TEST_F(ElementNotification, TheTextTablesAreReadAgainAfterATableChangesOrGoes)
{
  const OdDgElementId tableId = db->getTextStyleTableId();
  ASSERT_FALSE(tableId.isNull());
  OdDgElementPtr table = tableId.openObject();
  ASSERT_FALSE(table.isNull());
  ASSERT_TRUE(table->getElementType() == 95 || table->getElementType() == 96) << table->getElementType();

  auto before = odDgTextTablesOf(db.get());
  ASSERT_TRUE(before);
  EXPECT_EQ(odDgTextTablesOf(db.get()), before);  // kept while nothing changes

  // A change of something else keeps them.
  OdDgElementPtr line = newLine();
  db->addElement(line.get(), 0, db->getDefaultModelId());
  line->downgradeOpen();
  EXPECT_EQ(odDgTextTablesOf(db.get()), before);

  // The table changed and closed.
  table->setModified(false);
  table->assertWriteEnabled();
  table->downgradeOpen();
  auto afterChange = odDgTextTablesOf(db.get());
  EXPECT_NE(afterChange, before);

  // The table erased.
  db->eraseElement(tableId, true);
  auto afterErase = odDgTextTablesOf(db.get());
  EXPECT_NE(afterErase, afterChange);
  db->eraseElement(tableId, false);
  EXPECT_NE(odDgTextTablesOf(db.get()), afterErase);
}

// An entry added to a table the text tables are read from must be known to
// the tables handed out next, by every table that feeds them.
TEST_F(ElementNotification, TheTextTablesKnowAnEntryAddedToTheirTables)
{
  struct Case
  {
    const char* what;
    std::function<void(OdDgDatabase&, const OdString&)> add;
    std::function<bool(const OdDgTextTables&, const OdString&)> knows;
  };
  const Case cases[] = {
      {"font",
       [](OdDgDatabase& d, const OdString& name) {
         OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
         font->setName(name);
         font->setType(1);
         d.getFontTable(kDgOpenForWrite)->add(font.get());
       },
       [](const OdDgTextTables& t, const OdString& name) {
         const auto& entries = t.fonts.entries();
         return std::any_of(entries.begin(), entries.end(),
                            [&](const CDGFontPtr& f) { return !f.isNull() && f->getName() == name; });
       }},
      {"text style",
       [](OdDgDatabase& d, const OdString& name) {
         OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
         style->setName(name);
         d.getTextStyleTable(kDgOpenForWrite)->add(style.get());
       },
       [](const OdDgTextTables& t, const OdString& name) { return t.styles.getAt(name) != nullptr; }},
  };
  // Held open, the tables are not closed by the additions: the cache must
  // hear of the new entry itself.
  const OdDgElementPtr fontTable = db->getFontTable(kDgOpenForWrite);
  const OdDgElementPtr styleTable = db->getTextStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(fontTable.isNull());
  ASSERT_FALSE(styleTable.isNull());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdString name(OdString("Added ") + OdString(c.what));
    auto before = odDgTextTablesOf(db.get());
    ASSERT_TRUE(before);
    ASSERT_FALSE(c.knows(*before, name));
    c.add(*db, name);
    auto after = odDgTextTablesOf(db.get());
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_TRUE(c.knows(*after, name));
  }
}

namespace
{
// Remembers which elements the database announced as added.
class AppendedReactor : public OdDgDatabaseReactor
{
public:
  std::vector<const OdDgElement*> appended;
  void elementAppended(const OdDgDatabase*, const OdDgElement* e) override { appended.push_back(e); }
  void addRef() override {}
  void release() override {}
};

// A reactor of the database for one scope.
struct Listening
{
  OdDgDatabase& db;
  OdDgDatabaseReactor& reactor;
  Listening(OdDgDatabase& d, OdDgDatabaseReactor& r) : db(d), reactor(r) { db.addReactor(&reactor); }
  ~Listening() { db.removeReactor(&reactor); }
};

// The record of a line made by its class, as its bytes stand.
OdDgByteArray lineRecord()
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(OdGePoint2d(0, 0));
  line->setEndPoint(OdGePoint2d(3, 4));
  return line->recordBytes();
}
} // namespace

// An element that joins with a record of its own has its new handle
// written into that record. Its owner held open for write, no close of the
// owner tells anyone of it: the addition itself must.
TEST_F(ElementNotification, AnElementStampedWithItsHandleIsAnnouncedWhileItsOwnerStaysOpen)
{
  struct Case
  {
    const char* what;
    std::function<OdDgElementPtr()> owner;
    std::function<OdDgElementPtr()> make;
    std::function<void(OdDgElement& owner, OdDgElement& element)> add;
  };
  const Case cases[] = {
      {"line in a model", [&] { return db->getDefaultModelId().openObject(kDgForWrite); },
       [] {
         OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
         line->setStartPoint(OdGePoint2d(0, 0));
         line->setEndPoint(OdGePoint2d(3, 4));
         return OdDgElementPtr(line.get());
       },
       [](OdDgElement& owner, OdDgElement& e) { OdDgModel::cast(&owner)->addElement(&e); }},
      {"font entry", [&] { return OdDgElementPtr(db->getFontTable(kDgOpenForWrite).get()); },
       [] {
         OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
         font->setName(OdString("Stamped font"));
         font->setType(1);
         return OdDgElementPtr(font.get());
       },
       [](OdDgElement& owner, OdDgElement& e) {
         OdDgFontTable::cast(&owner)->add(OdDgFontTableRecord::cast(&e).get());
       }},
      {"text style entry", [&] { return OdDgElementPtr(db->getTextStyleTable(kDgOpenForWrite).get()); },
       [] {
         OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
         style->setName(OdString("Stamped style"));
         return OdDgElementPtr(style.get());
       },
       [](OdDgElement& owner, OdDgElement& e) {
         OdDgTextStyleTable::cast(&owner)->add(OdDgTextStyleTableRecord::cast(&e).get());
       }},
      // Made from a record of its own rather than by its class: it is new all
      // the same.
      {"level entry", [&] { return OdDgElementPtr(db->getLevelTable(kDgOpenForWrite).get()); },
       [] { return odDgCreateLevelRecord(OdString("Stamped level"), 0); },
       [](OdDgElement& owner, OdDgElement& e) {
         OdDgLevelTable::cast(&owner)->add(OdDgLevelTableRecord::cast(&e).get());
       }},
      {"line from a record made here", [&] { return db->getDefaultModelId().openObject(kDgForWrite); },
       [] { return odDgCreateNewElementFromRecord(lineRecord()); },
       [](OdDgElement& owner, OdDgElement& e) { OdDgModel::cast(&owner)->addElement(&e); }},
  };
  AppendedReactor heard;
  Listening listening{*db, heard};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    heard.appended.clear();
    OdDgElementPtr owner = c.owner();
    ASSERT_FALSE(owner.isNull());
    OdDgElementPtr element = c.make();
    ASSERT_FALSE(element.isNull());
    // A record made before joining: the one whose handle is written then.
    ASSERT_GE(element->recordBytes().size(), static_cast<std::size_t>(OdDgRecord::kHeaderSize));
    c.add(*owner, *element);
    const OdUInt64 handle = element->elementId().getHandle();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(OdDgRecordView(element->recordBytes()).elementId(), handle);
    EXPECT_EQ(element->getHeaderElementId(), handle);
    EXPECT_EQ(heard.appended, std::vector<const OdDgElement*>{element.get()});
    // Closing the element and its owner later tells nobody a second time.
    element.release();
    owner.release();
    EXPECT_EQ(heard.appended.size(), 1u);
  }
}

// An element read from a record that exists already is no addition to
// tell of when it joins.
TEST_F(ElementNotification, AnElementReadFromAStoredRecordIsNotAnnounced)
{
  AppendedReactor heard;
  Listening listening{*db, heard};
  OdDgElementPtr element = odDgCreateElementFromRecord(lineRecord());
  ASSERT_FALSE(element.isNull());
  EXPECT_FALSE(element->isNewElement());
  ASSERT_FALSE(db->addElement(element.get(), 0, db->getDefaultModelId()).isNull());
  element.release();
  EXPECT_TRUE(heard.appended.empty());
}

// A table the database makes when it is first asked for is an addition,
// whether its class makes it or a record built for it: those made from a
// record were read as stored and told nobody.
TEST_F(ElementNotification, ATableTheDatabaseMakesOnDemandIsAnnounced)
{
  struct Case
  {
    const char* what;
    std::function<OdDgElementPtr(int mode)> get;
  };
  const Case cases[] = {
      {"dictionary table (from a record)",
       [&](int mode) { return OdDgElementPtr(db->getDictionaryTable(mode).get()); }},
      {"display style table (from a record)",
       [&](int mode) { return OdDgElementPtr(db->getDisplayStyleTable(mode).get()); }},
      {"colour table (by its class)",
       [&](int mode) { return OdDgElementPtr(db->getColorTable(mode).get()); }},
  };
  AppendedReactor heard;
  Listening listening{*db, heard};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    heard.appended.clear();
    OdDgElementPtr table = c.get(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(heard.appended, std::vector<const OdDgElement*>{table.get()});
    const OdDgElementId id = table->elementId();
    table.release();
    // Asked again, the table exists: nothing more is added.
    OdDgElementPtr again = c.get(kDgOpenForWrite);
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->elementId(), id);
    again.release();
    EXPECT_EQ(heard.appended.size(), 1u);
  }
}

TEST_F(ElementNotification, UndoingAndRedoingAnAdditionTellsTheErasedStateItLeaves)
{
  db->startTransaction();
  OdDgElementPtr line = newLine();
  const OdDgElementId id = db->addElement(line.get(), 0, db->getDefaultModelId());
  db->endTransaction();
  // The end of the transaction closes the element, and its close reports
  // the change.
  EXPECT_EQ(take(), (Events{"el opened", "db opened", "db appended", "el modified", "db modified", "el closed"}));

  db->undo();
  EXPECT_TRUE(id.isErased());
  EXPECT_EQ(take(), (Events{"el erased", "db erased"}));
  db->redo();
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(take(), (Events{"el unerased", "db unerased"}));
}

namespace
{
// Hears what undo and redo tell, on both sides.
class ReplayLog : public OdDgDatabaseReactor, public OdDgElementReactor
{
public:
  Events events;
  void elementUnappended(const OdDgDatabase*, const OdDgElement*) override { events.push_back("db unappended"); }
  void elementReappended(const OdDgDatabase*, const OdDgElement*) override { events.push_back("db reappended"); }
  void elementErased(const OdDgDatabase*, const OdDgElement*, bool erased) override
  {
    events.push_back(erased ? "db erased" : "db unerased");
  }
  void modifyUndone(const OdDgElement*) override { events.push_back("el undone"); }
  void unappended(const OdDgElement*) override { events.push_back("el unappended"); }
  void reappended(const OdDgElement*) override { events.push_back("el reappended"); }
  void erased(const OdDgElement*, bool erased) override { events.push_back(erased ? "el erased" : "el unerased"); }
  void addRef() override {}
  void release() override {}
  Events take()
  {
    Events out;
    out.swap(events);
    return out;
  }
};

// An owner that counts the children it hears of.
class Owner : public OdDgLine2d
{
public:
  std::vector<OdDgElementId> told;
  void childModified(const OdDgElement* child) override { told.push_back(child->elementId()); }
};
} // namespace

TEST_F(ElementNotification, UndoTellsAnAdditionTakenBackAsUnappendedAndRedoneAsReappended)
{
  ReplayLog replay;
  db->addReactor(static_cast<OdDgDatabaseReactor*>(&replay));
  OdDgElementPtr line = newLine();
  line->addReactor(static_cast<OdDgElementReactor*>(&replay));
  db->startTransaction();
  const OdDgElementId id = db->addElement(line.get(), 0, db->getDefaultModelId());
  db->endTransaction();
  replay.take();

  db->undo();
  EXPECT_TRUE(id.isErased());
  EXPECT_EQ(replay.take(), (Events{"el undone", "el unappended", "db unappended", "el erased", "db erased"}));
  // The marks of the replay are spent.
  EXPECT_EQ(line->recordFlags() & (OdDgRecordFlags::kUndoReplay | OdDgRecordFlags::kAppendUndone), 0);
  db->redo();
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(replay.take(), (Events{"el undone", "el reappended", "db reappended", "el unerased", "db unerased"}));
  EXPECT_EQ(line->recordFlags() & (OdDgRecordFlags::kUndoReplay | OdDgRecordFlags::kAppendUndone), 0);

  // An erasure undone is no addition undone: the erased state alone. It
  // is the host's next command, under a top-level record of its own.
  db->startUndoRecord();
  db->startTransaction();
  db->eraseElement(id, true);
  db->endTransaction();
  replay.take();
  db->undo();
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(replay.take(), (Events{"el undone", "el unerased", "db unerased"}));
  db->redo();
  EXPECT_EQ(replay.take(), (Events{"el undone", "el erased", "db erased"}));

  line->removeReactor(static_cast<OdDgElementReactor*>(&replay));
  db->removeReactor(static_cast<OdDgDatabaseReactor*>(&replay));
}

TEST_F(ElementNotification, AnAbortedAdditionIsToldAsUnappended)
{
  ReplayLog replay;
  db->addReactor(static_cast<OdDgDatabaseReactor*>(&replay));
  db->startTransaction();
  OdDgElementPtr line = newLine();
  line->addReactor(static_cast<OdDgElementReactor*>(&replay));
  const OdDgElementId id = db->addElement(line.get(), 0, db->getDefaultModelId());
  db->abortTransaction();
  EXPECT_TRUE(id.isErased());
  const Events heard = replay.take();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "db unappended"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "el unappended"), 1);
  line->removeReactor(static_cast<OdDgElementReactor*>(&replay));
  db->removeReactor(static_cast<OdDgDatabaseReactor*>(&replay));
}

TEST_F(ElementNotification, AChangedChildTellsItsOwnerAtItsClose)
{
  OdSmartPtr<Owner> owner(new OdRxObjectImpl<Owner>(), kOdRxAttach);
  const OdDgElementId ownerId = db->addElement(owner.get(), 0, db->getDefaultModelId());
  OdDgElementPtr child = newLine();
  const OdDgElementId childId = db->addElement(child.get(), 0, ownerId);
  owner->appendChildId(childId);

  child->downgradeOpen();
  EXPECT_EQ(owner->told, (std::vector<OdDgElementId>{childId}));
  // Nothing changed since: nothing more.
  child->downgradeOpen();
  EXPECT_EQ(owner->told.size(), 1u);

  // An erased owner is not told.
  db->eraseElement(ownerId, true);
  child->setOpenMode(kDgForWrite);
  child->setModified(true);
  child->downgradeOpen();
  EXPECT_EQ(owner->told.size(), 1u);
  db->eraseElement(ownerId, false);
  child->setOpenMode(kDgForWrite);
  child->setModified(true);
  child->downgradeOpen();
  EXPECT_EQ(owner->told.size(), 2u);
}

TEST_F(ElementNotification, AppendEventsReachOnlyTheReactorsStillRegistered)
{
  // The first reactor takes the second away while it is told.
  class Remover : public ReplayLog
  {
  public:
    OdDgDatabase* database = nullptr;
    OdDgDatabaseReactor* victim = nullptr;
    const OdDgElement* seen = nullptr;
    void elementUnappended(const OdDgDatabase* d, const OdDgElement* e) override
    {
      ReplayLog::elementUnappended(d, e);
      seen = e;
      database->removeReactor(victim);
    }
  };
  Remover first;
  ReplayLog second;
  first.database = db.get();
  first.victim = &second;
  db->addReactor(&first);
  db->addReactor(&second);
  OdDgElementPtr line = newLine();
  db->fireElementEvent(OdDgDatabase::kElementUnappended, line.get());
  EXPECT_EQ(first.take(), (Events{"db unappended"}));
  EXPECT_EQ(first.seen, line.get());
  EXPECT_TRUE(second.take().empty());
  db->addReactor(&second);
  db->fireElementEvent(OdDgDatabase::kElementReappended, line.get());
  EXPECT_EQ(first.take(), (Events{"db reappended"}));
  EXPECT_EQ(second.take(), (Events{"db reappended"}));
  // Element reactors are not told by the database's broadcast.
  EXPECT_TRUE(take().empty());
  db->removeReactor(&first);
  db->removeReactor(&second);
}

TEST_F(ElementNotification, TheOutermostEndClosesWhatTheTransactionsChangedAndOnlyThen)
{
  OdDgElementPtr line = residentLineOpenForWrite();

  db->startTransaction();
  db->startTransaction();
  line->assertWriteEnabled();
  db->endTransaction();
  // The inner end hands the element to the outer transaction: no close yet.
  EXPECT_EQ(take(), (Events{"db opened", "el opened"}));
  // Changed again while still open: the outer transaction holds it once.
  line->assertWriteEnabled();
  db->endTransaction();
  EXPECT_EQ(take(), (Events{"el graphics", "el modified", "db modified", "el closed"}));
  // The caller keeps the write access it had.
  EXPECT_EQ(line->openMode(), kDgForWrite);
  EXPECT_FALSE(line->isModified());
}

namespace
{
// On its element's close, changes another element.
class Chain : public OdDgElementReactor
{
public:
  OdDgElement* next = nullptr;
  std::vector<std::string>* log = nullptr;
  void closed(const OdDgElementId&) override
  {
    log->push_back("first closed");
    if (next)
      next->assertWriteEnabled();
  }
  void addRef() override {}
  void release() override {}
};
} // namespace

TEST_F(ElementNotification, AnElementChangedWhileAnotherClosesIsClosedInTheSameEnd)
{
  OdDgElementPtr first = residentLineOpenForWrite();
  OdDgElementPtr second = residentLineOpenForWrite();
  first->removeReactor(&elementReactor);
  Chain chain;
  chain.next = second.get();
  chain.log = &log.events;
  first->addReactor(&chain);

  db->startTransaction();
  first->assertWriteEnabled();
  db->endTransaction();
  EXPECT_EQ(take(), (Events{"db opened", "db modified", "first closed", "db opened", "el opened", "el graphics",
                            "el modified", "db modified", "el closed"}));
  EXPECT_FALSE(second->isModified());
  first->removeReactor(&chain);
}

TEST_F(ElementNotification, AnOutermostAbortClosesWhatItChangedAndEndsTheWriteAccess)
{
  OdDgElementPtr line = residentLineOpenForWrite();

  db->startTransaction();
  db->startTransaction();
  line->assertWriteEnabled();
  db->abortTransaction();
  // The inner abort leaves it open for the outer transaction.
  EXPECT_EQ(line->openMode(), kDgForWrite);
  line->assertWriteEnabled();
  db->abortTransaction();
  EXPECT_EQ(line->openMode(), kDgForRead);
  EXPECT_FALSE(line->isModified());
}

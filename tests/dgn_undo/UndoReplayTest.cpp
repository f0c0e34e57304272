// Undo and redo replayed from the undo filer's bytes: adds, changes and
// erasures across marks, records that straddle the pages of a small undo
// stream, kept pages handed back by the host, aborts that leave the
// history alone, and damaged pages refused with an error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "storage/DgUndoFiler.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "levels/DgLevelClasses.h"

namespace
{
using dbtest::codeOf;

std::vector<OdUInt8> bytesOf(OdStreamBuf* s)
{
  std::vector<OdUInt8> out(static_cast<size_t>(s->length()));
  s->rewind();
  if (!out.empty())
    s->getBytes(out.data(), out.size());
  s->rewind();
  return out;
}

OdSmartPtr<OdMemoryStream> streamOf(const std::vector<OdUInt8>& bytes)
{
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
  if (!bytes.empty())
    s->putBytes(bytes.data(), bytes.size());
  s->rewind();
  return s;
}

OdInt32 int32At(const std::vector<OdUInt8>& b, size_t at)
{
  return static_cast<OdInt32>(OdUInt32(b[at]) | OdUInt32(b[at + 1]) << 8 | OdUInt32(b[at + 2]) << 16 |
                              OdUInt32(b[at + 3]) << 24);
}

void putInt32(std::vector<OdUInt8>& b, size_t at, OdInt32 v)
{
  const OdUInt32 u = static_cast<OdUInt32>(v);
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(u >> (8 * i));
}

// Ways a kept page comes back damaged.
enum class Damage
{
  kNone,
  kTooShort,          // fewer bytes than a trailer and a head
  kTrailerPastEnd,    // the newest record said to start past the records
  kBackLinkForward,   // the newest record links to itself
  kCutKeepingTrailer, // the newest record's bytes cut off, the trailer kept
  kHugeLength         // the newest record claims more bytes than it has
};

// A host that keeps every page and, from the chosen page taken back on,
// damages it; its undo streams use pages of `pageSize` bytes (0: the
// library's own stream).
class TestHost : public OdDgHostAppServices
{
public:
  OdUInt32 pageSize = 0;
  bool keeping = true;
  Damage damage = Damage::kNone;
  int damageFromTake = 1;
  int streamsMade = 0;

  class Controller : public OdDgUndoController
  {
  public:
    TestHost* host = nullptr;
    int taken = 0;
    OdRxObjectPtr takeNewestPage(OdUInt32& value) override
    {
      OdRxObjectPtr page = OdDgUndoController::takeNewestPage(value);
      ++taken;
      OdStreamBuf* s = dynamic_cast<OdStreamBuf*>(page.get());
      if (!s || host->damage == Damage::kNone || taken != host->damageFromTake)
        return page;
      std::vector<OdUInt8> b = bytesOf(s);
      const size_t trailerAt = b.size() - 4;
      const OdInt32 last = int32At(b, trailerAt);
      switch (host->damage)
      {
      case Damage::kTooShort:
        b.resize(3);
        break;
      case Damage::kTrailerPastEnd:
        putInt32(b, trailerAt, static_cast<OdInt32>(trailerAt));
        break;
      case Damage::kBackLinkForward:
        putInt32(b, static_cast<size_t>(last), last);
        break;
      case Damage::kCutKeepingTrailer:
      {
        std::vector<OdUInt8> cut(b.begin(), b.begin() + last + 16);
        cut.resize(cut.size() + 4);
        putInt32(cut, cut.size() - 4, last);
        b = cut;
        break;
      }
      case Damage::kHugeLength:
        // A full record: the record bytes' length follows the head.
        putInt32(b, static_cast<size_t>(last) + 13, 0x7FFFFFF0);
        break;
      case Damage::kNone:
        break;
      }
      return OdRxObjectPtr(streamOf(b).get());
    }
  };

  OdDgUndoControllerPtr newUndoController() override
  {
    if (!keeping)
      return OdDgUndoControllerPtr();
    OdSmartPtr<Controller> c(new OdRxObjectImpl<Controller>(), kOdRxAttach);
    c->host = this;
    return OdDgUndoControllerPtr(c.get());
  }
  OdSmartPtr<OdStreamBuf> newUndoStream() override
  {
    if (!pageSize)
      return OdSmartPtr<OdStreamBuf>();
    ++streamsMade;
    return OdSmartPtr<OdStreamBuf>(OdMemoryStream::create(pageSize).get());
  }
};

struct Fixture
{
  OdDgModuleScope module;
  OdSmartPtr<TestHost> host{new OdRxObjectImpl<TestHost>(), kOdRxAttach};
  OdDgDatabasePtr db;

  void open()
  {
    db = host->createDatabase();
    db->initialize();
  }
  // Each helper is one command of the host: it starts its own top-level
  // undo record (inside a transaction that does nothing), so each undoes
  // on its own. Cleared, the helpers join the record already open.
  bool ownRecords = true;
  void command()
  {
    if (ownRecords)
      db->startUndoRecord();
  }
  OdDgElementId addLevel(const std::string& name, OdUInt32 entry)
  {
    command();
    db->startTransaction();
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name.c_str()), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    db->endTransaction();
    return level->elementId();
  }
  void rename(const OdDgElementId& id, const std::string& name)
  {
    command();
    db->startTransaction();
    OdDgElementPtr level = db->openForWrite(id);
    odDgSetTableRecordName(level.get(), OdString(name.c_str()));
    db->endTransaction();
  }
  void erase(const OdDgElementId& id)
  {
    command();
    db->startTransaction();
    db->eraseElement(id);
    db->endTransaction();
  }
  // The level's name, or "-" when it is erased.
  static std::string state(const OdDgElementId& id)
  {
    if (id.isErased())
      return "-";
    OdDgElementPtr e = id.openObject();
    return std::string(OdAnsiString(odDgTableRecordName(e.get())).c_str());
  }
};
} // namespace

TEST(DgnUndoReplay, AddChangeAndEraseAcrossMarksUndoAndRedoStepByStep)
{
  // Run with the library's own stream and with streams of 16-byte pages,
  // so that nearly every record straddles a page boundary, and with and
  // without the host keeping pages.
  const struct
  {
    OdUInt32 pageSize;
    bool keeping;
  } hosts[] = {{0, true}, {16, true}, {16, false}};
  for (const auto& h : hosts)
  {
    SCOPED_TRACE(std::to_string(h.pageSize) + (h.keeping ? " keeping" : " newest only"));
    Fixture f;
    f.host->pageSize = h.pageSize;
    f.host->keeping = h.keeping;
    f.open();
    OdDgElementPtr table = f.db->getLevelTable();
    const OdDgByteArray tableBefore = table->recordBytes();

    const OdDgElementId a = f.addLevel("Walls", 70);
    f.db->setUndoMark();
    f.rename(a, "Doors");
    const OdDgElementId b = f.addLevel("Roof", 71);
    f.db->setUndoMark();
    f.erase(a);
    if (h.pageSize)
      EXPECT_GT(f.host->streamsMade, 0);
    EXPECT_EQ(Fixture::state(a), "-");
    EXPECT_EQ(Fixture::state(b), "Roof");

    if (!h.keeping)
    {
      // Only the newest record is kept: the erasure, then nothing.
      EXPECT_EQ(f.db->undoMarkCount(), 0u);
      f.db->undo();
      EXPECT_EQ(Fixture::state(a), "Doors");
      EXPECT_FALSE(f.db->hasUndoData());
      EXPECT_EQ(codeOf([&] { f.db->undo(); }), eUndoOperationNotAvailable);
      f.db->redo();
      EXPECT_EQ(Fixture::state(a), "-");
      EXPECT_EQ(Fixture::state(b), "Roof");
      continue;
    }

    EXPECT_EQ(f.db->undoMarkCount(), 2u);
    // Back to the second mark: the erasure and the mark are taken back.
    EXPECT_TRUE(f.db->undoToMark());
    EXPECT_EQ(Fixture::state(a), "Doors");
    EXPECT_EQ(Fixture::state(b), "Roof");
    EXPECT_EQ(f.db->undoMarkCount(), 1u);
    // To the first: the add of b, the rename and the mark.
    EXPECT_TRUE(f.db->undoToMark());
    EXPECT_EQ(Fixture::state(a), "Walls");
    EXPECT_EQ(Fixture::state(b), "-");
    EXPECT_EQ(f.db->undoMarkCount(), 0u);
    // Past the first mark: the add of a, and nothing is left.
    EXPECT_FALSE(f.db->undoToMark());
    EXPECT_EQ(Fixture::state(a), "-");
    EXPECT_EQ(table->recordBytes(), tableBefore);
    EXPECT_FALSE(f.db->hasUndoData());
    EXPECT_EQ(codeOf([&] { f.db->undo(); }), eUndoOperationNotAvailable);

    // Each redo takes one undo back, newest undo first.
    const std::vector<std::pair<std::string, std::string>> redone = {
        {"Walls", "-"},    // the add of a
        {"Walls", "-"},    // the first mark
        {"Doors", "-"},    // the rename
        {"Doors", "Roof"}, // the add of b
        {"Doors", "Roof"}, // the second mark
        {"-", "Roof"},     // the erasure
    };
    for (size_t i = 0; i < redone.size(); ++i)
    {
      SCOPED_TRACE("redo " + std::to_string(i));
      ASSERT_TRUE(f.db->hasRedo());
      f.db->redo();
      EXPECT_EQ(Fixture::state(a), redone[i].first);
      EXPECT_EQ(Fixture::state(b), redone[i].second);
    }
    EXPECT_FALSE(f.db->hasRedo());
    EXPECT_EQ(f.db->undoMarkCount(), 2u);
    // The history redo made undoes like the first one.
    EXPECT_TRUE(f.db->undoToMark());
    EXPECT_EQ(Fixture::state(a), "Doors");
    EXPECT_TRUE(f.db->undoToMark());
    EXPECT_EQ(Fixture::state(a), "Walls");
    EXPECT_EQ(Fixture::state(b), "-");
  }
}

TEST(DgnUndoReplay, ManyStepsThroughTinyPagesComeBackInOrder)
{
  Fixture f;
  f.host->pageSize = 7;
  f.open();
  std::vector<OdDgElementId> ids;
  for (int i = 0; i < 25; ++i)
  {
    ids.push_back(f.addLevel("L" + std::to_string(i), 200 + i));
    f.rename(ids.back(), "R" + std::to_string(i));
  }
  // Every undo takes back exactly the newest step.
  for (int i = 24; i >= 0; --i)
  {
    f.db->undo();
    EXPECT_EQ(Fixture::state(ids[i]), "L" + std::to_string(i));
    f.db->undo();
    EXPECT_EQ(Fixture::state(ids[i]), "-");
    if (i > 0)
      EXPECT_EQ(Fixture::state(ids[i - 1]), "R" + std::to_string(i - 1));
  }
  EXPECT_FALSE(f.db->hasUndoData());
  for (int i = 0; i < 25; ++i)
  {
    f.db->redo();
    EXPECT_EQ(Fixture::state(ids[i]), "L" + std::to_string(i));
    f.db->redo();
    EXPECT_EQ(Fixture::state(ids[i]), "R" + std::to_string(i));
  }
  EXPECT_FALSE(f.db->hasRedo());
}

TEST(DgnUndoReplay, AnAbortLeavesTheHistoryAndTheRedoDataAsTheyWere)
{
  for (bool keeping : {false, true})
  {
    SCOPED_TRACE(keeping ? "keeping" : "newest only");
    Fixture f;
    f.host->keeping = keeping;
    f.open();
    const OdDgElementId a = f.addLevel("A", 80);
    const OdDgElementId b = f.addLevel("B", 81);
    f.db->undo();
    ASSERT_TRUE(f.db->hasRedo());
    // An aborted change, nested transactions included, puts back what it
    // changed and nothing else.
    f.db->startTransaction();
    OdDgElementPtr level = f.db->openForWrite(a);
    odDgSetTableRecordName(level.get(), OdString("Z"));
    f.db->startTransaction();
    f.db->eraseElement(a);
    f.db->abortTransaction();                    // the inner one only
    EXPECT_EQ(Fixture::state(a), "Z");
    f.db->abortTransaction();
    EXPECT_EQ(Fixture::state(a), "A");
    EXPECT_TRUE(f.db->hasRedo());
    f.db->redo();
    EXPECT_EQ(Fixture::state(b), "B");
    f.db->undo();
    EXPECT_EQ(Fixture::state(b), "-");
    EXPECT_EQ(Fixture::state(a), "A");
    if (keeping)
    {
      f.db->undo();
      EXPECT_EQ(Fixture::state(a), "-");
    }
    else
      EXPECT_FALSE(f.db->hasUndoData());
  }
}

TEST(DgnUndoReplay, AnInnerTransactionFoldsIntoTheOuterOneAndUndoesWithIt)
{
  Fixture f;
  f.open();
  f.db->startTransaction();
  const OdDgElementId a = f.addLevel("A", 90);   // a transaction inside
  f.db->startTransaction();
  OdDgElementPtr level = f.db->openForWrite(a);
  odDgSetTableRecordName(level.get(), OdString("B"));
  f.db->endTransaction();
  f.db->endTransaction();
  EXPECT_EQ(Fixture::state(a), "B");
  f.db->undo();
  EXPECT_EQ(Fixture::state(a), "-");
  EXPECT_FALSE(f.db->hasUndoData());
  f.db->redo();
  EXPECT_EQ(Fixture::state(a), "B");
}

TEST(DgnUndoReplay, ADamagedPageIsRefusedAndWhatWasUndoneIsPutBack)
{
  const struct
  {
    Damage damage;
    const char* name;
  } cases[] = {
      {Damage::kTooShort, "too short"},
      {Damage::kTrailerPastEnd, "trailer past the end"},
      {Damage::kBackLinkForward, "back-link forward"},
      {Damage::kCutKeepingTrailer, "cut, trailer kept"},
      {Damage::kHugeLength, "huge length"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.host->damage = c.damage;
    f.host->damageFromTake = 2;                  // the second page taken back
    f.open();
    const OdDgElementId keep = f.addLevel("Keep", 60);
    f.db->markUndoGroup(true);
    const OdDgElementId a = f.addLevel("A", 61);
    const OdDgElementId b = f.addLevel("B", 62);
    f.db->markUndoGroup(false);
    // The group undoes as one: b's page comes back whole, a's damaged.
    EXPECT_EQ(codeOf([&] { f.db->undo(); }), eInvalidInput);
    // What the failed undo had taken back is there again.
    EXPECT_EQ(Fixture::state(a), "A");
    EXPECT_EQ(Fixture::state(b), "B");
    EXPECT_EQ(Fixture::state(keep), "Keep");
    EXPECT_FALSE(f.db->isUndoGroupOpen());
    EXPECT_EQ(f.db->undoFlags() & (OdDgDatabase::kUndoReplaying | OdDgDatabase::kUndoGroupMarks), 0u);
    // The damaged page is gone; the history before it still undoes, and
    // the database goes on recording.
    ASSERT_TRUE(f.db->hasUndoData());
    EXPECT_EQ(codeOf([&] { while (f.db->hasUndoData()) f.db->undo(); }), eOk);
    const OdDgElementId d = f.addLevel("D", 63);
    f.db->undo();
    EXPECT_EQ(Fixture::state(d), "-");
  }
}

TEST(DgnUndoReplay, APartialRecordOfAClassTheFilerNeverWroteIsRefused)
{
  Fixture f;
  f.open();
  const OdDgElementId a = f.addLevel("A", 50);
  f.db->startTransaction();
  OdDgElementPtr level = f.db->openForWrite(a);
  odDgSetTableRecordName(level.get(), OdString("B"));
  OdDgUndoFiler* u = f.db->undoFiler(false);
  ASSERT_NE(u, nullptr);
  // Eight bytes nobody wrote as a class: a stray pointer, not to follow.
  u->writeObjectRecord(level.get(), false);
  u->writeRaw64(0x0000123456789ab0ull);
  u->writeInt16(9);
  f.db->endTransaction();
  EXPECT_EQ(codeOf([&] { f.db->undo(); }), eInvalidInput);
  EXPECT_EQ(Fixture::state(a), "B");
  EXPECT_EQ(f.db->undoFlags() & OdDgDatabase::kUndoReplaying, 0u);
}

TEST(DgnUndoReplay, ChangesThroughTheWriteGateInLaterTransactionsAreEachUndone)
{
  Fixture f;
  f.open();
  OdDgModelPtr model = OdDgModel::cast(f.db->getActiveModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(40, 10, 0));
  f.db->startUndoRecord();
  f.db->startTransaction();
  model->addElement(line.get());
  f.db->endTransaction();
  // The line stays open all along: each transaction's first change of it
  // is its own undo step.
  for (double x : {1.0, 2.0, 3.0})
  {
    f.db->startUndoRecord();
    f.db->startTransaction();
    line->setStartPoint(OdGePoint3d(x, x, 0));
    line->setStartPoint(OdGePoint3d(x, x, 9));  // a second change in the same transaction
    f.db->endTransaction();
  }
  for (double x : {2.0, 1.0, 0.0})
  {
    f.db->undo();
    EXPECT_EQ(line->getStartPoint(), OdGePoint3d(x, x, 0 == x ? 0 : 9));
  }
  f.db->undo();
  EXPECT_TRUE(line->elementId().isErased());
  f.db->redo();
  EXPECT_FALSE(line->elementId().isErased());
  for (double x : {1.0, 2.0, 3.0})
  {
    f.db->redo();
    EXPECT_EQ(line->getStartPoint(), OdGePoint3d(x, x, 9));
  }
}

TEST(DgnUndoReplay, GroupAndMarkRecordsNeedTheDatabaseOpenForWrite)
{
  // Each operation that writes or replays a group or mark record of the
  // database itself, run with the database's own write access taken away.
  const struct
  {
    const char* name;
    void (*prepare)(OdDgDatabase*);
    void (*run)(OdDgDatabase*);
  } cases[] = {
      {"begin group", [](OdDgDatabase*) {}, [](OdDgDatabase* db) { db->markUndoGroup(true); }},
      {"end group", [](OdDgDatabase* db) { db->markUndoGroup(true); },
       [](OdDgDatabase* db) { db->markUndoGroup(false); }},
      {"write mark", [](OdDgDatabase*) {}, [](OdDgDatabase* db) { db->writeUndoMark(); }},
      {"set mark", [](OdDgDatabase*) {}, [](OdDgDatabase* db) { db->setUndoMark(); }},
      {"undo a mark", [](OdDgDatabase* db) { db->setUndoMark(); }, [](OdDgDatabase* db) { db->undo(); }},
      {"undo a group end", [](OdDgDatabase* db) {
         db->markUndoGroup(true);
         db->markUndoGroup(false);
       },
       [](OdDgDatabase* db) { db->undo(); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.open();
    f.addLevel("A", 95);
    EXPECT_TRUE(f.db->isWriteEnabled());
    c.prepare(f.db.get());
    f.db->setWriteEnabled(false);
    EXPECT_FALSE(f.db->isWriteEnabled());
    try
    {
      c.run(f.db.get());
      ADD_FAILURE() << "no error";
    }
    catch (const OdError_WithId& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForWrite);
      EXPECT_EQ(e.id(), OdDgUndoFiler::kDatabaseObject);
      EXPECT_EQ(std::string(OdAnsiString(e.className()).c_str()), "OdDgDatabase");
    }
    // With the access back, the same operation goes through.
    f.db->setWriteEnabled(true);
    EXPECT_EQ(codeOf([&] { c.run(f.db.get()); }), eOk);
  }
}

TEST(DgnUndoReplay, AChangeAfterAnInnerAbortIsTakenBackByTheOuterAbort)
{
  Fixture f;
  f.open();
  const OdDgElementId a = f.addLevel("A", 96);
  f.db->startTransaction();
  f.db->startTransaction();
  OdDgElementPtr level = f.db->openForWrite(a);
  odDgSetTableRecordName(level.get(), OdString("B"));
  f.db->abortTransaction();
  EXPECT_EQ(Fixture::state(a), "A");
  level = f.db->openForWrite(a);
  odDgSetTableRecordName(level.get(), OdString("C"));
  EXPECT_EQ(Fixture::state(a), "C");
  f.db->abortTransaction();
  EXPECT_EQ(Fixture::state(a), "A");
}

TEST(DgnUndoReplay, TheTransactionsOfOneHostCommandUndoAsOneStep)
{
  // A transaction starts no top-level record: it writes its depth record
  // into the one the host started, so a command's transactions (an
  // aborted and an empty one among them) undo and redo together, and the
  // commands before it keep their own records.
  for (bool keeping : {false, true})
  {
    SCOPED_TRACE(keeping ? "keeping" : "newest only");
    Fixture f;
    f.host->keeping = keeping;
    f.open();
    ASSERT_FALSE(f.db->hasUndoData());
    f.db->startTransaction();
    f.db->endTransaction();
    EXPECT_FALSE(f.db->hasUndoData());           // an empty history stays empty
    const OdDgElementId keep = f.addLevel("Keep", 110);

    f.db->startUndoRecord();
    f.ownRecords = false;
    const OdDgElementId a = f.addLevel("A", 111);
    f.rename(a, "B");
    f.db->startTransaction();
    OdDgElementPtr level = f.db->openForWrite(a);
    odDgSetTableRecordName(level.get(), OdString("Z"));
    f.db->abortTransaction();
    EXPECT_EQ(Fixture::state(a), "B");
    f.db->startTransaction();
    f.db->endTransaction();

    f.db->undo();
    EXPECT_EQ(Fixture::state(a), "-");
    EXPECT_EQ(Fixture::state(keep), "Keep");
    f.db->redo();
    EXPECT_EQ(Fixture::state(a), "B");
    EXPECT_FALSE(f.db->hasRedo());
    f.db->undo();
    EXPECT_EQ(Fixture::state(a), "-");
    // The command before: kept as a page of its own, or gone with no
    // controller to keep it.
    EXPECT_EQ(f.db->hasUndoData(), keeping);
    if (keeping)
    {
      f.db->undo();
      EXPECT_EQ(Fixture::state(keep), "-");
    }
  }
}

// A transaction started while recording was off marks its depth at its
// first recorded change; its abort forgets that record alone, so the
// host's command before it can still be undone.
TEST(DgnUndoReplay, AnAbortOfATransactionRecordedLateKeepsWhatCameBefore)
{
  Fixture f;
  f.open();
  f.db->startUndoRecord();
  f.ownRecords = false;
  const OdDgElementId a = f.addLevel("A", 120);
  f.rename(a, "B");
  f.db->disableUndoRecording(true);
  f.db->startTransaction();
  f.db->disableUndoRecording(false);
  OdDgElementPtr level = f.db->openForWrite(a);
  odDgSetTableRecordName(level.get(), OdString("Z"));
  f.db->abortTransaction();
  EXPECT_EQ(Fixture::state(a), "B");
  ASSERT_TRUE(f.db->hasUndoData());
  f.db->undo();
  EXPECT_EQ(Fixture::state(a), "-");
}

// An outer transaction started while recording was off gets its depth
// record before the records of a transaction inside it: aborting the outer
// one puts back what the inner one changed, whether the outer one changed
// something itself afterwards or not.
TEST(DgnUndoReplay, AnOuterTransactionStartedUnrecordedAbortsWhatItsInnerOnesChanged)
{
  for (bool outerChangesToo : {false, true})
  {
    SCOPED_TRACE(outerChangesToo ? "outer changes too" : "inner only");
    Fixture f;
    f.open();
    const OdDgElementId a = f.addLevel("A", 130);
    const OdDgElementId b = f.addLevel("B", 131);
    f.db->startUndoRecord();
    f.db->disableUndoRecording(true);
    f.db->startTransaction();
    f.db->disableUndoRecording(false);
    f.db->startTransaction();
    OdDgElementPtr level = f.db->openForWrite(a);
    odDgSetTableRecordName(level.get(), OdString("Y"));
    f.db->endTransaction();
    if (outerChangesToo)
    {
      OdDgElementPtr other = f.db->openForWrite(b);
      odDgSetTableRecordName(other.get(), OdString("Z"));
    }
    f.db->abortTransaction();
    EXPECT_EQ(Fixture::state(a), "A");
    EXPECT_EQ(Fixture::state(b), "B");
  }
}

TEST(DgnUndoReplay, AnInnerAbortPutsBackWhatItChangedWhereverTheElementWasOpened)
{
  // The element is opened for write before the transactions, inside the
  // outer one or inside the inner one; each change through the record
  // editor is recorded where it is made.
  enum class Opened
  {
    kBefore,
    kInOuter,
    kInInner
  };
  for (Opened opened : {Opened::kBefore, Opened::kInOuter, Opened::kInInner})
  {
    SCOPED_TRACE(static_cast<int>(opened));
    Fixture f;
    f.open();
    const OdDgElementId a = f.addLevel("A", 120);
    OdDgElementPtr level;
    if (opened == Opened::kBefore)
      level = f.db->openForWrite(a);
    f.db->startTransaction();
    if (opened == Opened::kInOuter)
      level = f.db->openForWrite(a);
    f.db->startTransaction();
    if (opened == Opened::kInInner)
      level = f.db->openForWrite(a);
    odDgSetTableRecordName(level.get(), OdString("B"));
    f.db->abortTransaction();
    EXPECT_EQ(Fixture::state(a), "A");
    odDgSetTableRecordName(level.get(), OdString("C"));
    EXPECT_EQ(Fixture::state(a), "C");
    f.db->abortTransaction();
    EXPECT_EQ(Fixture::state(a), "A");
    // The name changed in an ended transaction undoes with its command.
    f.db->startUndoRecord();
    f.db->startTransaction();
    odDgSetTableRecordName(level.get(), OdString("D"));
    f.db->endTransaction();
    f.db->undo();
    EXPECT_EQ(Fixture::state(a), "A");
  }
}

// Undoing a change of level puts the element back on its level, and redo
// moves it again: the level it reports follows the entry id put back.
TEST(DgnUndoReplay, UndoingALevelChangeGivesTheElementItsLevelBack)
{
  Fixture f;
  f.open();
  const OdDgElementId a = f.addLevel("A", 80);
  const OdDgElementId b = f.addLevel("B", 81);
  f.db->startUndoRecord();
  f.db->startTransaction();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdDgElementPtr modelElement = f.db->openForWrite(f.db->getActiveModelId());
  OdDgModel* model = dynamic_cast<OdDgModel*>(modelElement.get());
  ASSERT_NE(model, nullptr);
  model->addElement(line.get());
  line->setLevelEntryId(80, false);
  f.db->endTransaction();
  ASSERT_EQ(line->getLevelId(), a);

  f.db->startUndoRecord();
  f.db->startTransaction();
  OdDgElementPtr open = f.db->openForWrite(line->elementId());
  OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(open.get());
  ASSERT_NE(g, nullptr);
  g->setLevelId(b, false);
  f.db->endTransaction();
  ASSERT_EQ(line->getLevelId(), b);

  f.db->undo();
  EXPECT_EQ(line->getLevelEntryId(), 80u);
  EXPECT_EQ(line->getLevelId(), a);
  f.db->redo();
  EXPECT_EQ(line->getLevelEntryId(), 81u);
  EXPECT_EQ(line->getLevelId(), b);
}

// Undo and redo put the line-style modifiers and scale back with the
// record, whichever way the change reached the modification linkage.
TEST(DgnUndoReplay, UndoingALineStyleChangeGivesTheElementItsModifiersBack)
{
  OdGiDgLinetypeModifiers wide;
  wide.setWidthFlag(true);
  wide.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  wide.setStartWidth(0.5);
  const struct
  {
    const char* name;
    std::function<void(OdDgLine3d&)> change;
    double scale;
    bool widened;
  } cases[] = {
      {"modifiers", [&](OdDgLine3d& l) { l.setLineStyleModifiers(wide); }, 1.0, true},
      {"scale", [](OdDgLine3d& l) { l.setLineStyleScale(3.0); }, 3.0, false},
      {"new linkage", [&](OdDgLine3d& l) { l.setLineStyleModification(wide, 0, {}, 2.0); }, 2.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.open();
    f.db->startUndoRecord();
    f.db->startTransaction();
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    OdDgElementPtr modelElement = f.db->openForWrite(f.db->getActiveModelId());
    OdDgModel* model = dynamic_cast<OdDgModel*>(modelElement.get());
    ASSERT_NE(model, nullptr);
    model->addElement(line.get());
    // A level of its own gives the new element its stored head, which the
    // undo image holds.
    f.addLevel("A", 80);
    line->setLevelEntryId(80, false);
    f.db->endTransaction();

    f.db->startUndoRecord();
    f.db->startTransaction();
    OdDgElementPtr open = f.db->openForWrite(line->elementId());
    OdDgLine3d* l = dynamic_cast<OdDgLine3d*>(open.get());
    ASSERT_NE(l, nullptr);
    c.change(*l);
    f.db->endTransaction();
    const auto widened = [&] {
      return line->getLineStyleModifiers().getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthConstant;
    };
    ASSERT_DOUBLE_EQ(line->getLineStyleScale(), c.scale);
    ASSERT_EQ(widened(), c.widened);

    f.db->undo();
    EXPECT_EQ(line->linkages().count(0x79F9), 0u);
    EXPECT_DOUBLE_EQ(line->getLineStyleScale(), 1.0);
    EXPECT_FALSE(widened());
    f.db->redo();
    EXPECT_EQ(line->linkages().count(0x79F9), 1u);
    EXPECT_DOUBLE_EQ(line->getLineStyleScale(), c.scale);
    EXPECT_EQ(widened(), c.widened);
  }
}

// The opens that hand elements out for good (no close follows) and the
// element operations around open modes, owners and the hooks the element
// base offers its kinds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "database/DgHostAppServices.h"
#include "database/DgMutexPool.h"
#include "elements/DgElement.h"
#include "elements/DgItemTypes.h"
#include "elements/DgOverrules.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "storage/DgIdMapping.h"
#include "tags/DgTagElements.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"
#include "OdError.h"
#include "OdMutex.h"
#include "OdRxObjectImpl.h"

namespace
{
class DgOpenModes : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->initialize();
  }
  OdSmartPtr<OdDgLine3d> addLine(OdDgLine3d* made = nullptr)
  {
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    OdSmartPtr<OdDgLine3d> l = made ? OdSmartPtr<OdDgLine3d>(made) : OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(0, 0, 0));
    l->setEndPoint(OdGePoint3d(1, 0, 0));
    model->addElement(l.get());
    return l;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
};

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Counts the opens it is asked for.
class SeenOpens : public OdDgElementOverrule
{
public:
  std::vector<OdDgOpenMode> modes;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult open(OdDgElement* element, OdDgOpenMode mode) override
  {
    modes.push_back(mode);
    return OdDgElementOverrule::open(element, mode);
  }
};

// A line that tells which of the element base's hooks ran.
class HookedLine : public OdDgLine3d
{
public:
  std::vector<std::string> heard;
  OdDgDatabase* defaultsFrom = nullptr;
  void subHandOverTo(OdDgElement* replacement) override
  {
    heard.push_back(replacement && replacement->elementId().isNull() ? "hand over" : "hand over?");
  }
  void setDatabaseDefaultsHook(OdDgDatabase* database, bool children) override
  {
    defaultsFrom = database;
    heard.push_back(children ? "defaults, children" : "defaults");
  }
  void gripHook() override { heard.push_back("grip"); }
  void subSwapIdWith(const OdDgElementId& otherId) override
  {
    // Heard before anything changed hands.
    heard.push_back(otherId == elementId() ? "swap?" : "swap");
  }
};

// A line that counts its closes.
class ClosingLine : public OdDgLine3d
{
public:
  int closes = 0;
  OdResult subClose() override
  {
    ++closes;
    return OdDgLine3d::subClose();
  }
};

// What the database tells of its elements' changes.
class HeardChanges : public OdDgDatabaseReactor
{
public:
  int appended = 0, opened = 0, modified = 0;
  void elementAppended(const OdDgDatabase*, const OdDgElement*) override { ++appended; }
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement*) override { ++opened; }
  void elementModified(const OdDgDatabase*, const OdDgElement*) override { ++modified; }
  void addRef() override {}
  void release() override {}
};
// Hears an element go: how it reads then, and what it does to it.
class HearsTheEnd : public OdDgElementReactor
{
public:
  int told = 0;
  OdDgOpenMode mode = kDgNotOpen;
  bool notifying = false;
  // Taken off the element by this one before its turn.
  OdDgElementReactor* drops = nullptr;
  void beingDeleted(const OdDgElement* element) override
  {
    ++told;
    mode = element->openMode();
    notifying = (element->recordFlags() & OdDgRecordFlags::kNotifying) != 0;
    // A pointer taken and dropped again while the element goes.
    OdDgElementPtr again(const_cast<OdDgElement*>(element));
    again.release();
    if (drops)
      const_cast<OdDgElement*>(element)->removeReactor(drops);
  }
};

// Closes without passing on to the element's own close.
class SkipsTheClose : public OdDgElementOverrule
{
public:
  int closes = 0;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult close(OdDgElement*) override
  {
    ++closes;
    return eOk;
  }
};

// Counts graphics-changed notices.
class HearsGraphics : public OdDgElementReactor
{
public:
  int graphics = 0;
  void graphicsChanged(const OdDgElement*) override { ++graphics; }
};
} // namespace

// The opens for callers without a close: a closed record stays closed
// (and so may change), an open one keeps the higher mode; the open hook
// hears every one of them with the mode asked, and the mode from before
// is handed back.
TEST_F(DgOpenModes, OpensWithoutACloseNeverLowerAModeNorOpenAClosedRecord)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  const OdDgElementId id = line->elementId();
  OdSmartPtr<SeenOpens> seen = OdRxObjectImpl<SeenOpens>::createObject();
  OdRxOverrule::addOverrule(OdDgLine3d::desc(), seen.get());
  OdRxOverrule::setIsOverruling(true);
  const struct
  {
    const char* what;
    OdDgOpenMode before;
    std::function<OdDgElementPtr()> open;
    OdDgOpenMode asked;
    OdDgOpenMode after;
  } cases[] = {
    {"read open of a closed record", kDgNotOpen, [&] { return id.openObject(); }, kDgForRead, kDgNotOpen},
    {"read open, erased asked too", kDgNotOpen, [&] { return id.openObject(true); }, kDgForRead, kDgNotOpen},
    {"read open of a read record", kDgForRead, [&] { return id.openObject(); }, kDgForRead, kDgForRead},
    {"read open of a write record", kDgForWrite, [&] { return id.openObject(); }, kDgForRead, kDgForWrite},
    {"write open of a closed record", kDgNotOpen, [&] { return db->openForWrite(id); }, kDgForWrite, kDgNotOpen},
    {"write open of a read record", kDgForRead, [&] { return db->openForWrite(id); }, kDgForWrite, kDgForWrite},
    {"caller's write open of a read record", kDgForRead, [&] { return id.openForCaller(kDgForWrite); },
     kDgForWrite, kDgForWrite},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    line->setOpenMode(c.before);
    seen->modes.clear();
    OdDgElementPtr opened = c.open();
    EXPECT_EQ(opened.get(), line.get());
    EXPECT_EQ(seen->modes, std::vector<OdDgOpenMode>{c.asked});
    EXPECT_EQ(line->openMode(), c.after);
    // What the open hands out may change unless it is held for read only.
    EXPECT_EQ(codeOf([&] { line->setStartPoint(OdGePoint3d(0, 1, 0)); }),
              c.after == kDgForRead ? eNotOpenForWrite : eOk);
  }
  line->setOpenMode(kDgForRead);
  OdDgOpenMode before = kDgNotOpen;
  EXPECT_EQ(id.openForCaller(kDgForNotify, false, &before).get(), line.get());
  EXPECT_EQ(before, kDgForRead);
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgLine3d::desc(), seen.get());
  line->setOpenMode(kDgNotOpen);
}

// The database's open for write gave an element open for read as it was,
// which then refused the change it was opened for; and a write mode it set
// on a closed record would have been lowered to read by the end of the
// transaction, locking later changes out.
TEST_F(DgOpenModes, TheDatabasesOpenForWriteGivesWriteAccessThatOutlivesItsTransaction)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  const OdDgElementId id = line->elementId();
  line->setOpenMode(kDgForRead);
  db->startTransaction();
  OdDgElementPtr writable = db->openForWrite(id);
  ASSERT_EQ(writable.get(), line.get());
  EXPECT_EQ(codeOf([&] { line->setStartPoint(OdGePoint3d(0, 2, 0)); }), eOk);
  db->endTransaction();

  line->setOpenMode(kDgNotOpen);
  db->startTransaction();
  db->openForWrite(id);
  line->setStartPoint(OdGePoint3d(0, 3, 0));
  db->endTransaction();
  EXPECT_EQ(codeOf([&] { OdDgLine3d::cast(id.openObject().get())->setEndPoint(OdGePoint3d(2, 0, 0)); }), eOk);
  EXPECT_EQ(line->getStartPoint(), OdGePoint3d(0, 3, 0));
}

// upgradeOpen: a read record becomes a write one; a write one, a closed one
// (which may change already) and one without an id stay as they are. A
// move (clone context 6) takes the element itself open for write.
TEST_F(DgOpenModes, UpgradeOpenGivesWriteAccessWhereItWasMissing)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  OdSmartPtr<OdDgLine3d> free = OdDgLine3d::createObject();
  const struct
  {
    OdDgLine3d* element;
    OdDgOpenMode before, after;
  } cases[] = {
    {line.get(), kDgForRead, kDgForWrite},
    {line.get(), kDgForWrite, kDgForWrite},
    {line.get(), kDgNotOpen, kDgNotOpen},
    {free.get(), kDgForRead, kDgForRead},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.before << (c.element == free.get() ? " free" : ""));
    c.element->setOpenMode(c.before);
    c.element->upgradeOpen();
    EXPECT_EQ(c.element->openMode(), c.after);
  }

  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdDgIdMappingPtr move = OdDgIdMapping::createObject(6);
  move->setOriginDatabase(db.get());
  move->setDestinationDatabase(into.get());
  line->setOpenMode(kDgForRead);
  EXPECT_EQ(line->wblockClone(*move).get(), line.get());
  EXPECT_EQ(line->openMode(), kDgForWrite);
}

// An erase its reactors were not told of yet (as undo replay leaves one)
// is still to be told after opens that leave the record closed; the open
// that opens the record takes the state over, as it is then told.
TEST_F(DgOpenModes, AnUnannouncedEraseSurvivesOpensThatLeaveTheRecordClosed)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  const OdDgElementId id = line->elementId();
  line->setOpenMode(kDgNotOpen);
  line->setRecordFlags(OdDgRecordFlags::kErased, false);
  id.stub()->setFlag(OdDgStubFlags::kErased);
  EXPECT_EQ(id.openObject(true).get(), line.get());
  EXPECT_EQ(id.openForCaller(kDgForWrite, true).get(), line.get());
  EXPECT_FALSE(line->recordFlags() & OdDgRecordFlags::kErased);
  EXPECT_EQ(id.openObject(kDgForRead, true).get(), line.get());
  EXPECT_TRUE(line->recordFlags() & OdDgRecordFlags::kErased);
  line->setOpenMode(kDgNotOpen);
}

// An id whose element never came from its record opens as nothing, in
// every form.
TEST_F(DgOpenModes, AStubStillWaitingForItsRecordOpensNothing)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  const OdDgElementId id = line->elementId();
  id.stub()->setFlag(OdDgStubFlags::kRestorePending);
  EXPECT_TRUE(id.openObject().isNull());
  EXPECT_TRUE(id.openObject(true).isNull());
  EXPECT_TRUE(id.openObject(kDgForWrite).isNull());
  EXPECT_TRUE(id.openForCaller(kDgForRead).isNull());
  EXPECT_TRUE(db->openForWrite(id).isNull());
  EXPECT_EQ(codeOf([&] { id.safeOpenObject(); }), eWasErased);
  id.stub()->clearFlag(OdDgStubFlags::kRestorePending);
  EXPECT_EQ(id.openObject().get(), line.get());
}

// setOwnerId is a change: refused for an element without an id and for
// one open for read only; otherwise the owner is stored in the element
// and its stub, the element is marked modified, and its graphics-changed
// mark stays as it was.
TEST_F(DgOpenModes, AnOwnerChangeIsAChangeButNeverAGraphicsChange)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  OdSmartPtr<OdDgLine3d> free = OdDgLine3d::createObject();
  const OdDgElementId owner = db->getDefaultModelId();
  const struct
  {
    OdDgLine3d* element;
    OdDgOpenMode mode;
    bool graphicsChanged;
    OdResult expected;
  } cases[] = {
    {free.get(), kDgForWrite, false, eNotInDatabase},
    {line.get(), kDgForRead, false, eNotOpenForWrite},
    {line.get(), kDgNotOpen, false, eOk},
    {line.get(), kDgForWrite, true, eOk},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.graphicsChanged);
    c.element->setOpenMode(c.mode);
    c.element->setRecordFlags(OdDgRecordFlags::kGraphicsChanged | OdDgRecordFlags::kModified, false);
    c.element->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, c.graphicsChanged);
    c.element->storeOwnerId(OdDgElementId());
    EXPECT_EQ(codeOf([&] { c.element->setOwnerId(owner); }), c.expected);
    EXPECT_EQ(c.element->isGraphicsChanged(), c.graphicsChanged);
    if (c.expected != eOk)
    {
      EXPECT_TRUE(c.element->ownerId().isNull());
      continue;
    }
    EXPECT_EQ(c.element->ownerId(), owner);
    EXPECT_EQ(c.element->elementId().stub()->owner, owner.stub());
    EXPECT_TRUE(c.element->isModified());
  }
  line->setOpenMode(kDgNotOpen);
}

// The erased mark of the stub, the undo-replay mark, and the id container
// that no kind here has.
// The owner is a database's business: an element outside one answers none,
// even when it carries the owner it was given (or kept from a copy), and
// answers it once the database holds it.
TEST_F(DgOpenModes, AnElementOutsideADatabaseAnswersNoOwnerUntilItJoinsOne)
{
  const OdDgElementId model = db->getDefaultModelId();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->storeOwnerId(model);
  EXPECT_TRUE(line->ownerId().isNull());
  EXPECT_EQ(line->storedOwnerId(), model);
  addLine(line.get());
  ASSERT_TRUE(line->isDBRO());
  EXPECT_EQ(line->ownerId(), model);
  EXPECT_EQ(line->storedOwnerId(), model);
}

TEST_F(DgOpenModes, ErasedAndReplayMarksAndTheEmptyIdContainer)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  OdSmartPtr<OdDgLine3d> free = OdDgLine3d::createObject();
  for (bool erased : {true, false, true, false})
  {
    line->setErasedFlag(erased);
    EXPECT_EQ(line->elementId().stub()->hasFlag(OdDgStubFlags::kErased), erased);
    EXPECT_EQ(line->isErased(), erased);
  }
  free->setErasedFlag(true);
  EXPECT_FALSE(free->isErased());
  ASSERT_EQ(line->erase(true), eOk);
  EXPECT_TRUE(line->elementId().stub()->hasFlag(OdDgStubFlags::kErased));
  ASSERT_EQ(line->erase(false), eOk);
  EXPECT_FALSE(line->elementId().stub()->hasFlag(OdDgStubFlags::kErased));

  for (bool replay : {true, false})
  {
    line->setRecordFlags(OdDgRecordFlags::kUndoReplay, replay);
    EXPECT_EQ(line->getRecordFlag80(), replay);
  }

  EXPECT_TRUE(line->containerAdd(free.get()).isNull());
  EXPECT_TRUE(free->elementId().isNull());
  line->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { line->clearIdContainer(); }), eNotOpenForWrite);
  line->setOpenMode(kDgForWrite);
  EXPECT_EQ(codeOf([&] { line->clearIdContainer(); }), eOk);
  line->setOpenMode(kDgNotOpen);
}

// The hooks a kind may take: the hand-over's before the identity moves, the
// database defaults' last with the database they used, and the grip hook,
// which no overrule is offered.
TEST_F(DgOpenModes, TheElementBaseHooksRunWhereTheirOperationsSay)
{
  OdSmartPtr<HookedLine> line = OdRxObjectImpl<HookedLine>::createObject();
  addLine(line.get());
  OdSmartPtr<OdDgLine3d> replacement = OdDgLine3d::createObject();
  const OdDgElementId id = line->elementId();
  line->handOverTo(replacement.get());
  EXPECT_EQ(replacement->elementId(), id);
  EXPECT_EQ(line->heard, std::vector<std::string>{"hand over"});

  OdSmartPtr<HookedLine> swapping = OdRxObjectImpl<HookedLine>::createObject();
  addLine(swapping.get());
  const OdDgElementId mine = swapping->elementId(), theirs = replacement->elementId();
  swapping->swapIdWith(theirs);
  EXPECT_EQ(swapping->elementId(), theirs);
  EXPECT_EQ(replacement->elementId(), mine);
  EXPECT_EQ(swapping->heard, std::vector<std::string>{"swap"});

  OdSmartPtr<HookedLine> free = OdRxObjectImpl<HookedLine>::createObject();
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  const struct
  {
    OdDgDatabase* given;
    OdResult expected;
    OdDgDatabase* used;
  } cases[] = {
    {nullptr, eNoDatabase, nullptr},
    {db.get(), eOk, db.get()},
    // The database it has now decides.
    {nullptr, eOk, db.get()},
    {other.get(), eWrongDatabase, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.given == db.get() ? "db" : c.given ? "other" : "none"));
    free->heard.clear();
    free->defaultsFrom = nullptr;
    EXPECT_EQ(codeOf([&] { free->setDatabaseDefaults(c.given, true); }), c.expected);
    EXPECT_EQ(free->defaultsFrom, c.used);
    EXPECT_EQ(free->heard.size(), c.used ? 1u : 0u);
  }
  EXPECT_EQ(free->database(), db.get());

  OdRxOverrule::setIsOverruling(true);
  free->heard.clear();
  static_cast<OdDgElement*>(free.get())->gripHook();
  EXPECT_EQ(free->heard, std::vector<std::string>{"grip"});
  OdRxOverrule::setIsOverruling(false);
}

// A copied X-attribute names a schema object by name, or by its handle in
// the source: the destination's namesake answers.
TEST_F(DgOpenModes, ANamedObjectIsFoundByItsNameOrItsSourcesName)
{
  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  auto addSet = [](OdDgDatabase* in, const char* name) {
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
    set->setName(OdString(name));
    in->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
    return set->elementId().getHandle();
  };
  const OdUInt64 sourceSet = addSet(db.get(), "Doors");
  const OdUInt64 sourceOnly = addSet(db.get(), "Windows");
  const OdUInt64 target = addSet(into.get(), "Doors");
  OdSmartPtr<OdDgLine3d> line = addLine();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(into.get());
  const struct
  {
    const char* name;
    OdUInt64 source;
    bool found;
  } cases[] = {
    {"", 0, false},
    {"Doors", 0, true},
    {"", sourceSet, true},
    {"Windows", 0, false},
    {"", sourceOnly, false},
    // A handle of something else has no name.
    {"", line->elementId().getHandle(), false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.source);
    OdUInt64 handle = 77;
    EXPECT_EQ(odDgMapNamedObjectHandle(OdString(c.name), c.source, handle, *mapping), c.found);
    EXPECT_EQ(handle, c.found ? target : 77u);
  }
}

// The release that leaves only the id's reference closes a resident
// element: its close hook runs, what changed is told then, and the record
// is closed. Releases with other users left, and the last release of an
// element outside any database, close nothing.
TEST_F(DgOpenModes, TheLastReleaseOutsideTheDatabaseClosesAResidentElement)
{
  HeardChanges heard;
  db->addReactor(&heard);
  OdSmartPtr<ClosingLine> line = OdRxObjectImpl<ClosingLine>::createObject();
  ClosingLine* raw = line.get();
  addLine(line.get());
  const OdDgElementId id = line->elementId();
  ASSERT_EQ(line->numRefs(), 2);
  line->setOpenMode(kDgForWrite);
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  ASSERT_TRUE(line->isModified());
  const int closesBefore = raw->closes, modifiedBefore = heard.modified;
  OdDgElementPtr second(line.get());
  line.release();
  EXPECT_EQ(raw->closes, closesBefore);
  EXPECT_TRUE(raw->isModified());
  EXPECT_EQ(heard.modified, modifiedBefore);
  second.release();
  EXPECT_EQ(raw->closes, closesBefore + 1);
  EXPECT_EQ(heard.modified, modifiedBefore + 1);
  EXPECT_FALSE(raw->isNewElement());
  EXPECT_FALSE(raw->isModified());
  EXPECT_EQ(raw->openMode(), kDgNotOpen);
  EXPECT_EQ(raw->numRefs(), 1);
  const int opened = heard.opened, modified = heard.modified;

  // Each opening that changes the element is told once, and its change at
  // its close.
  for (int opening = 1; opening <= 2; ++opening)
  {
    SCOPED_TRACE(opening);
    OdSmartPtr<OdDgLine3d> open = OdDgLine3d::cast(id.openObject().get());
    ASSERT_EQ(open.get(), raw);
    open->setOpenMode(kDgForWrite);
    open->setEndPoint(OdGePoint3d(2.0 * opening, 0, 0));
    open->setEndPoint(OdGePoint3d(3.0 * opening, 0, 0));
    EXPECT_EQ(heard.opened, opened + opening);
    EXPECT_EQ(heard.modified, modified + opening - 1);
    open.release();
    EXPECT_EQ(heard.modified, modified + opening);
    EXPECT_EQ(raw->closes, closesBefore + 1 + opening);
    EXPECT_FALSE(raw->isModified());
    EXPECT_EQ(raw->openMode(), kDgNotOpen);
  }
  db->removeReactor(&heard);

  // An element outside any database goes at its last release unclosed.
  OdSmartPtr<ClosingLine> free = OdRxObjectImpl<ClosingLine>::createObject();
  OdDgElementPtr keep(free.get());
  free.release();
  EXPECT_EQ(static_cast<ClosingLine*>(keep.get())->closes, 0);
  EXPECT_EQ(keep->numRefs(), 1);
}

// The kinds that their lists keep by id ask for the close as soon as they
// have one; every other kind leaves it to residence.
TEST_F(DgOpenModes, KindsKeptByIdAskForTheCloseOnceTheyHaveAnId)
{
  const struct
  {
    const char* what;
    OdRxClass* kind;
    bool withId;
  } cases[] = {
    {"display style", OdDgDisplayStyleTableRecord::desc(), true},
    {"local variable", OdDgVariable::desc(), true},
    {"item-type based variable", OdDgItemTypeBasedVariable::desc(), true},
    {"variation set", OdDgVariableValuesSet::desc(), true},
    {"line", OdDgLine3d::desc(), false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr e = OdDgElement::cast(c.kind->create().get());
    ASSERT_FALSE(e.isNull());
    EXPECT_FALSE(e->needsPinListing());
    // Display styles join their table by name.
    if (OdDgDisplayStyleTableRecord* style = dynamic_cast<OdDgDisplayStyleTableRecord*>(e.get()))
      style->setName(OdString("kept by id"));
    db->addElement(e.get(), 0);
    ASSERT_FALSE(e->elementId().isNull());
    EXPECT_EQ(e->needsPinListing(), c.withId);
  }
}

// Clearing the database for another read frees its ids: an element held
// across it forgets its id first, so that its later releases look at no
// freed id and close nothing.
TEST_F(DgOpenModes, AnElementHeldAcrossAClearForgetsItsIdAndClosesNothing)
{
  OdSmartPtr<ClosingLine> line = OdRxObjectImpl<ClosingLine>::createObject();
  addLine(line.get());
  ASSERT_FALSE(line->elementId().isNull());
  OdDgElementPtr second(line.get());
  db->clearContents();
  EXPECT_TRUE(line->elementId().isNull());
  second.release();
  EXPECT_EQ(line->closes, 0);
  EXPECT_EQ(line->numRefs(), 1);
}

// The last reference tells the reactors still attached that the element
// goes, reading as open for read and as notifying; a reactor taken off by
// an earlier one hears nothing, and a pointer a reactor takes and drops
// then neither closes nor deletes the element again. A resident element
// goes so when its database goes.
TEST_F(DgOpenModes, TheLastReferenceTellsTheAttachedReactorsThatTheElementGoes)
{
  OdSmartPtr<HearsTheEnd> first = OdRxObjectImpl<HearsTheEnd>::createObject();
  OdSmartPtr<HearsTheEnd> second = OdRxObjectImpl<HearsTheEnd>::createObject();
  first->drops = second.get();
  {
    OdSmartPtr<ClosingLine> free = OdRxObjectImpl<ClosingLine>::createObject();
    free->addReactor(first.get());
    free->addReactor(second.get());
    OdDgElementPtr other(free.get());
    free.release();
    EXPECT_EQ(first->told, 0);
  }
  EXPECT_EQ(first->told, 1);
  EXPECT_EQ(first->mode, kDgForRead);
  EXPECT_TRUE(first->notifying);
  EXPECT_EQ(second->told, 0);

  OdSmartPtr<HearsTheEnd> resident = OdRxObjectImpl<HearsTheEnd>::createObject();
  OdSmartPtr<ClosingLine> line = OdRxObjectImpl<ClosingLine>::createObject();
  addLine(line.get());
  line->addReactor(resident.get());
  line.release();
  // Closed, and still held by its id.
  EXPECT_EQ(resident->told, 0);
  db.release();
  EXPECT_EQ(resident->told, 1);
  EXPECT_EQ(resident->mode, kDgForRead);
}

// The change is announced at the close even when an overrule closes the
// element without its own close.
TEST_F(DgOpenModes, AnOverruledCloseThatSkipsTheElementsOwnStillAnnouncesTheChange)
{
  HeardChanges heard;
  db->addReactor(&heard);
  OdSmartPtr<ClosingLine> line = OdRxObjectImpl<ClosingLine>::createObject();
  ClosingLine* raw = line.get();
  addLine(line.get());
  line.release();
  OdSmartPtr<SkipsTheClose> skips = OdRxObjectImpl<SkipsTheClose>::createObject();
  OdRxOverrule::addOverrule(OdDgLine3d::desc(), skips.get());
  OdRxOverrule::setIsOverruling(true);
  const int closes = raw->closes, modified = heard.modified;
  {
    OdSmartPtr<OdDgLine3d> open = OdDgLine3d::cast(raw->elementId().openObject().get());
    open->setOpenMode(kDgForWrite);
    open->setEndPoint(OdGePoint3d(5, 5, 0));
  }
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgLine3d::desc(), skips.get());
  db->removeReactor(&heard);
  EXPECT_EQ(skips->closes, 1);
  EXPECT_EQ(raw->closes, closes);
  EXPECT_EQ(heard.modified, modified + 1);
  EXPECT_FALSE(raw->isModified());
}

// With threads sharing the database the whole release waits for a thread
// that holds the element: even one that leaves another holder behind.
TEST_F(DgOpenModes, AReleaseWaitsForAThreadHoldingTheElementWhenThreadsShareTheDatabase)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  OdDgElementPtr other(line.get());
  ASSERT_EQ(line->numRefs(), 3);
  db->setMultithreadingMode(2);
  odThreadsCounterIncrease();
  odThreadsCounterIncrease();
  std::atomic<bool> released{false};
  std::thread worker;
  {
    OdDgScopedPoolLock held(db->mutexPool(), line->elementId().stub());
    worker = std::thread([&] {
      other.release();
      released = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(released.load());
    EXPECT_EQ(line->numRefs(), 3);
  }
  worker.join();
  EXPECT_TRUE(released.load());
  EXPECT_EQ(line->numRefs(), 2);
  odThreadsCounterDecrease();
  odThreadsCounterDecrease();
  db->setMultithreadingMode(0);
}

// Every close of a graphic element leaves its graphics changed, an
// unchanged one too: the next changed close says so.
TEST_F(DgOpenModes, AnUnchangedCloseOfAGraphicElementStillMarksItsGraphicsChanged)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  const OdDgElementId id = line->elementId();
  OdDgLine3d* raw = line.get();
  line.release();
  // As a loaded element that no close reached yet.
  raw->setGraphicsChangedFlag(false);
  OdSmartPtr<HearsGraphics> reactor = OdRxObjectImpl<HearsGraphics>::createObject();
  raw->addReactor(reactor.get());
  {
    OdDgElementPtr open = id.openObject();
    open->setOpenMode(kDgForWrite);
  }
  EXPECT_TRUE(raw->getGraphicsChangedFlag());
  {
    OdSmartPtr<OdDgLine3d> open = OdDgLine3d::cast(id.openObject().get());
    open->setOpenMode(kDgForWrite);
    open->setEndPoint(OdGePoint3d(7, 0, 0));
  }
  EXPECT_EQ(reactor->graphics, 1);
  raw->removeReactor(reactor.get());
}

// An explicit open for read of an element a holder has open for write took
// the write mode away, and the holder's next change was refused.
TEST_F(DgOpenModes, AnExplicitOpenAddsItsModeToTheOneTheRecordHas)
{
  OdSmartPtr<OdDgLine3d> line = addLine();
  const OdDgElementId id = line->elementId();
  const struct
  {
    OdDgOpenMode before;
    OdDgOpenMode asked;
    OdDgOpenMode after;
  } cases[] = {
    {kDgForWrite, kDgForRead, kDgForWrite},
    {kDgForRead, kDgForWrite, kDgForWrite},
    {kDgForRead, kDgForRead, kDgForRead},
    {kDgNotOpen, kDgForRead, kDgForRead},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.before << " then " << c.asked);
    line->setOpenMode(c.before);
    OdDgElementPtr reader = id.openObject(c.asked);
    ASSERT_EQ(reader.get(), line.get());
    EXPECT_EQ(line->openMode(), c.after);
    EXPECT_EQ(codeOf([&] { line->setStartPoint(OdGePoint3d(0, 2, 0)); }),
              c.after == kDgForRead ? eNotOpenForWrite : eOk);
  }
  line->setOpenMode(kDgNotOpen);
}

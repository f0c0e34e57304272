// The undo records of the element base in the database's undo filer: the
// erase-state records and their replay, hand-over (proxies included), id
// swaps, the undo-marks and id-translation records, the suspension stack
// of the database flag, the undo forms of cells and surfaces, and the
// close-time notices that go with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabaseReactor.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgElement.h"
#include "elements/DgElementUndo.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgBSplineSurfaceImpl.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "record/DgRecordView.h"
#include "storage/DgUndoFiler.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace dgel;

namespace
{
OdDgElementPtr loadRecord(OdRxClass* cls, const std::vector<OdUInt8>& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

class Log : public OdDgElementReactor
{
public:
  std::vector<std::string> heard;
  void modified(const OdDgElement*) override { heard.push_back("modified"); }
  void graphicsChanged(const OdDgElement*) override { heard.push_back("graphicsChanged"); }
  void erased(const OdDgElement*, bool erasing) override { heard.push_back(erasing ? "erased" : "unerased"); }
  void closed(const OdDgElementId&) override { heard.push_back("closed"); }
};

class DbLog : public OdDgDatabaseReactor
{
public:
  std::vector<std::string> heard;
  void elementModified(const OdDgDatabase*, const OdDgElement*) override { heard.push_back("elementModified"); }
  void elementErased(const OdDgDatabase*, const OdDgElement*, bool) override { heard.push_back("elementErased"); }
  void elementUnappended(const OdDgDatabase*, const OdDgElement*) override { heard.push_back("elementUnappended"); }
  void elementReappended(const OdDgDatabase*, const OdDgElement*) override { heard.push_back("elementReappended"); }
  void addRef() override {}
  void release() override {}
};

class ElementUndo : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgModelPtr model = OdDgModel::createObject();
  OdDgElementId modelId;
  OdUInt64 nextHandle = 0x7000;

  void SetUp() override { modelId = db->addElement(model.get(), 0x6FFF); }

  // A line with a record of its own in the model.
  OdDgElementPtr addLine(OdUInt32 color = 3)
  {
    const OdUInt64 handle = nextHandle++;
    OdDgElementPtr e = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 116, 116, handle));
    e->setColorIndex(color);
    db->addElement(e.get(), handle, modelId);
    e->setModified(false);
    return e;
  }
  // Recording from here on: the next changes form one undo step.
  void startRecording()
  {
    ASSERT_NE(db->undoFiler(true), nullptr);
    db->startUndoRecord();
  }
  // The opcode of the newest record that has data (a write check whose
  // caller wrote nothing leaves a bare head): an element-base record.
  OdInt16 newestOpcode(std::vector<OdDgElementId>* rest = nullptr)
  {
    OdDgUndoFiler* f = db->undoFiler(false);
    const OdUInt64 end = f->tell();
    OdUInt64 recordEnd = end;
    OdInt32 start = f->lastRecordStart();
    OdInt16 opcode = -1;
    while (start >= 0)
    {
      f->seek(start, 0);
      const OdDgUndoFiler::RecordHead head = f->readRecordHead();
      if (recordEnd - f->tell() >= 10)
      {
        EXPECT_EQ(f->readClass(), OdDgElement::desc());
        opcode = f->readInt16();
        while (rest && f->tell() < recordEnd)
          rest->push_back(f->readId());
        break;
      }
      recordEnd = static_cast<OdUInt64>(start);
      start = head.backLink;
    }
    f->seek(static_cast<OdInt64>(end), 0);
    return opcode;
  }
};

OdSmartPtr<OdDgUndoFiler> recordOf(OdDgDatabase* db, const std::function<void(OdDgUndoFiler&)>& write)
{
  OdSmartPtr<OdDgUndoFiler> f = OdDgUndoFiler::createForWriting(db);
  write(*f);
  f->seek(0, 0);
  return f;
}
} // namespace

TEST_F(ElementUndo, EraseWritesItsStateRecordAndUndoPutsItBackAndMarksTheModel)
{
  OdDgElementPtr line = addLine();
  startRecording();
  ASSERT_EQ(line->erase(true), eOk);
  EXPECT_EQ(newestOpcode(), OdDgElement::kUndoErased);
  EXPECT_TRUE(line->elementId().isErased());
  // A second erase changes nothing and records nothing.
  const OdUInt64 length = db->undoFiler(false)->tell();
  EXPECT_EQ(line->erase(true), eOk);
  EXPECT_EQ(db->undoFiler(false)->tell(), length);
  model->setContentChanged(false);
  model->setExtentsStale(false);

  db->undo();
  EXPECT_FALSE(line->elementId().isErased());
  EXPECT_EQ(line->elementId().openObject().get(), line.get());
  EXPECT_TRUE(model->isContentChanged());
  EXPECT_TRUE(model->areExtentsStale());
  // Undoing wrote the inverse record: redo erases again.
  db->redo();
  EXPECT_TRUE(line->elementId().isErased());
  db->undo();
  EXPECT_FALSE(line->elementId().isErased());
}

TEST_F(ElementUndo, TheAdditionFlagChoosesTheOpcodesAndComesBackOnReplay)
{
  const struct
  {
    bool addition;
    OdInt16 erase, unerase;
  } cases[] = {{false, OdDgElement::kUndoErased, OdDgElement::kUndoUnerased},
               {true, OdDgElement::kUndoErasedAppend, OdDgElement::kUndoUnerasedAppend}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.addition);
    OdDgElementPtr line = addLine();
    startRecording();
    line->setRecordFlags(OdDgRecordFlags::kAppendUndone, c.addition);
    ASSERT_EQ(line->erase(true), eOk);
    EXPECT_EQ(newestOpcode(), c.erase);
    ASSERT_EQ(line->erase(false), eOk);
    EXPECT_EQ(newestOpcode(), c.unerase);
  }
  // Replaying 2 or 3 sets the flag whatever the element had.
  for (OdInt16 opcode : {OdDgElement::kUndoUnerasedAppend, OdDgElement::kUndoErasedAppend})
  {
    OdDgElementPtr line = addLine();
    if (opcode == OdDgElement::kUndoErasedAppend)
      ASSERT_EQ(line->erase(true), eOk);
    line->setRecordFlags(OdDgRecordFlags::kAppendUndone, false);
    auto f = recordOf(db.get(), [&](OdDgUndoFiler& w) { w.writeInt16(opcode); });
    line->applyPartialUndo(f.get(), OdDgElement::desc());
    EXPECT_TRUE(line->recordFlags() & OdDgRecordFlags::kAppendUndone);
    EXPECT_EQ(line->elementId().isErased(), opcode == OdDgElement::kUndoUnerasedAppend);
  }
}

TEST_F(ElementUndo, UnknownOpcodesAreConsumedAndForeignClassesRefused)
{
  OdDgElementPtr line = addLine();
  const OdDgByteArray before = line->recordBytes();
  for (OdUInt16 opcode : {OdUInt16(11), OdUInt16(0x7FFF), OdUInt16(0xFFFF)})
  {
    SCOPED_TRACE(opcode);
    auto f = recordOf(db.get(), [&](OdDgUndoFiler& w) { w.writeInt16(static_cast<OdInt16>(opcode)); });
    line->applyPartialUndo(f.get(), OdDgElement::desc());
    EXPECT_EQ(f->tell(), 2u);
    EXPECT_FALSE(line->elementId().isErased());
    EXPECT_EQ(line->recordBytes(), before);
  }
  auto f = recordOf(db.get(), [&](OdDgUndoFiler& w) { w.writeInt16(0); });
  for (const OdRxClass* cls : {static_cast<const OdRxClass*>(OdDgModel::desc()), static_cast<const OdRxClass*>(nullptr)})
  {
    try
    {
      line->applyPartialUndo(f.get(), cls);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
  }
  EXPECT_FALSE(line->elementId().isErased());
}

TEST_F(ElementUndo, TheMarksRecordChangesNothingDuringAnUndoRun)
{
  OdDgElementPtr line = addLine();
  for (bool replaying : {true, false})
  {
    SCOPED_TRACE(replaying);
    db->setUndoFlags(replaying ? OdDgDatabase::kUndoReplaying : 0u);
    line->setRecordFlags(OdDgRecordFlags::kUndoReplay, true);
    auto f = recordOf(db.get(), [&](OdDgUndoFiler& w) {
      w.writeInt16(OdDgElement::kUndoMarks);
      w.writeInt32(4);
      w.writeInt32(2);
    });
    line->applyPartialUndo(f.get(), OdDgElement::desc());
    EXPECT_EQ(f->tell(), 10u);
    EXPECT_EQ(line->transactionListDepth(), replaying ? -1 : 4);
    EXPECT_EQ(line->undoDepth(), replaying ? -1 : 2);
    EXPECT_EQ((line->recordFlags() & OdDgRecordFlags::kUndoReplay) != 0, replaying);
  }
  db->setUndoFlags(0);
}

TEST_F(ElementUndo, SuspensionsNestOnTheDatabaseFlag)
{
  OdDgElementPtr line = addLine();
  for (bool start : {false, true})
  {
    SCOPED_TRACE(start);
    db->setUndoRecordingSuspended(start);
    line->suspendUndoRecording();
    line->suspendUndoRecording();
    EXPECT_TRUE(db->isUndoRecordingSuspended());
    EXPECT_EQ(line->undoSuspensionDepth(), 2u);
    line->restoreUndoRecording();
    EXPECT_TRUE(db->isUndoRecordingSuspended());
    line->restoreUndoRecording();
    EXPECT_EQ(db->isUndoRecordingSuspended(), start);
  }
  // Restoring more often than suspending clears the flag.
  db->setUndoRecordingSuspended(true);
  line->restoreUndoRecording();
  EXPECT_FALSE(db->isUndoRecordingSuspended());
  // While suspended an erase records nothing.
  startRecording();
  const OdUInt64 length = db->undoFiler(false)->tell();
  line->suspendUndoRecording();
  EXPECT_EQ(line->undoFiler(), nullptr);
  ASSERT_EQ(line->erase(true), eOk);
  line->restoreUndoRecording();
  EXPECT_EQ(db->undoFiler(false)->tell(), length);
  // An element outside a database keeps no stack.
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  loose->suspendUndoRecording();
  EXPECT_EQ(loose->undoSuspensionDepth(), 0u);
  // The suppression counter stays at 0 when lowered there.
  line->adjustUndoSuppression(false);
  EXPECT_EQ(line->undoSuppressionCount(), 0);
  line->adjustUndoSuppression(true);
  EXPECT_EQ(line->undoFiler(), nullptr);
  line->adjustUndoSuppression(false);
  EXPECT_EQ(line->undoFiler(), db->undoFiler(false));
}

TEST_F(ElementUndo, UndoingAHandOverBringsBackTheElementAndAProxysStoodForClass)
{
  const struct
  {
    OdRxClass* (*cls)();
    OdRxClass* original;
  } cases[] = {{&OdDgLine2d::desc, nullptr},
               {&OdDgProxyElement::desc, OdDgLine3d::desc()},
               {&OdDgProxyGraphicsElement::desc, OdDgLine2d::desc()}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.cls()->name().c_str());
    const OdUInt64 handle = nextHandle++;
    OdDgElementPtr e = loadRecord(c.cls(), graphicRecord(3, 116, 116, handle));
    if (OdDgProxyElement* p = dynamic_cast<OdDgProxyElement*>(e.get()))
      p->setOriginalClass(c.original);
    if (OdDgProxyGraphicsElement* g = dynamic_cast<OdDgProxyGraphicsElement*>(e.get()))
      g->setOriginalClass(c.original);
    const OdDgElementId id = db->addElement(e.get(), handle, modelId);
    e->setXAttributeSet(OdDgByteArray{1, 2, 3, 4});
    const OdDgByteArray before = e->recordBytes();
    startRecording();
    OdDgElementPtr replacement = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    e->handOverTo(replacement.get());
    EXPECT_EQ(newestOpcode(), OdDgElement::kUndoHandOver);
    EXPECT_TRUE(e->elementId().isNull());
    EXPECT_EQ(id.openObject().get(), replacement.get());

    db->undo();
    OdDgElementPtr back = id.openObject();
    ASSERT_TRUE(back.get());
    EXPECT_NE(back.get(), replacement.get());
    EXPECT_EQ(back->isA(), c.cls());
    EXPECT_EQ(back->recordBytes(), before);
    EXPECT_EQ(back->xAttributeSet(), (OdDgByteArray{1, 2, 3, 4}));
    EXPECT_EQ(back->ownerId(), modelId);
    EXPECT_TRUE(replacement->elementId().isNull());
    if (const OdDgProxyElement* p = dynamic_cast<const OdDgProxyElement*>(back.get()))
    {
      EXPECT_EQ(p->getOriginalClass(), c.original);
    }
    if (const OdDgProxyGraphicsElement* g = dynamic_cast<const OdDgProxyGraphicsElement*>(back.get()))
    {
      EXPECT_EQ(g->getOriginalClass(), c.original);
    }
    // Rebuilding it by undo recorded nothing of its own; the replay let it
    // go as the last user outside the database, which closed it and put
    // the suppression counter back to 0.
    EXPECT_EQ(back->undoSuppressionCount(), 0);
  }
  // The refusals.
  OdDgElementPtr loose = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgElementPtr resident = addLine();
  for (auto call : {std::function<void()>([&] { loose->handOverTo(OdDgElement::cast(OdDgLine2d::desc()->create().get()).get()); }),
                    std::function<void()>([&] { addLine()->handOverTo(resident.get()); })})
  {
    try
    {
      call();
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eIllegalReplacement);
    }
  }
}

namespace
{
// A line that notes what its identity hooks saw: whose id it still had
// and whose the other object had when it was told.
class HookedLine : public OdDgLine2d
{
public:
  std::vector<std::string>* log = nullptr;
  void subHandOverTo(OdDgElement* replacement) override
  {
    log->push_back(std::string("hand over: mine ") + (elementId().isNull() ? "null" : "set") + ", theirs " +
                   (replacement->elementId().isNull() ? "null" : "set"));
  }
  void subSwapIdWith(const OdDgElementId& otherId) override
  {
    log->push_back(std::string("swap: ") + (otherId.openObject(true).get() == this ? "mine" : "theirs"));
  }
};

OdSmartPtr<OdDgComplexString> chainWithPendingLine(OdDgElementPtr& member)
{
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  chain->add(line.get());
  member = line.get();
  return chain;
}
} // namespace

TEST_F(ElementUndo, AnIdentityThatMovesTellsTheClassFirstAndTakesTheNewObjectsMembersAndHandle)
{
  std::vector<std::string> log;
  // Hand-over: the class hears it while the ids are still where they were.
  OdSmartPtr<HookedLine> hooked(new OdRxObjectImpl<HookedLine>(), kOdRxAttach);
  hooked->log = &log;
  const std::vector<OdUInt8> record = graphicRecord(3, 116, 116, nextHandle++);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  hooked->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  const OdDgElementId id = db->addElement(hooked.get(), 0, modelId);
  const OdUInt64 handle = id.getHandle();
  hooked->setRecordFlags(OdDgRecordFlags::kMovingToModel, true);

  // The replacement is built from another element's record.
  const OdUInt64 foreignHandle = nextHandle++;
  OdDgElementPtr replacement = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 116, 116, foreignHandle));
  ASSERT_EQ(replacement->getHeaderElementId(), foreignHandle);

  hooked->handOverTo(replacement.get());
  EXPECT_EQ(log, (std::vector<std::string>{"hand over: mine set, theirs null"}));
  EXPECT_EQ(id.openObject().get(), replacement.get());
  // Its header names the handle of the identity it took, in memory and in
  // what is stored.
  EXPECT_EQ(replacement->getHeaderElementId(), handle);
  EXPECT_EQ(OdDgRecordView(replacement->recordBytes()).elementId(), handle);
  // The old object is a free new element that moves nowhere.
  EXPECT_TRUE(hooked->elementId().isNull());
  EXPECT_TRUE(hooked->isNewElement());
  EXPECT_EQ(hooked->recordFlags() & OdDgRecordFlags::kMovingToModel, 0);

  // A replacement given a member while it stood outside the database: the
  // member joins the database under the identity.
  OdDgElementPtr member;
  OdSmartPtr<OdDgComplexString> chain = chainWithPendingLine(member);
  OdDgElementPtr line = addLine();
  const OdDgElementId lineId = line->elementId();
  line->handOverTo(chain.get());
  EXPECT_EQ(lineId.openObject().get(), chain.get());
  EXPECT_NE(member->elementId().getHandle(), 0u);
  EXPECT_EQ(member->ownerId(), lineId);
  EXPECT_EQ(chain->childIds(), std::vector<OdDgElementId>{member->elementId()});

  // Swap: the class hears it before the ids change.
  log.clear();
  OdSmartPtr<HookedLine> swapper(new OdRxObjectImpl<HookedLine>(), kOdRxAttach);
  swapper->log = &log;
  swapper->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  const OdDgElementId swapperId = db->addElement(swapper.get(), 0, modelId);
  OdDgElementPtr other = addLine();
  const OdDgElementId otherId = other->elementId();
  swapper->swapIdWith(otherId);
  EXPECT_EQ(log, (std::vector<std::string>{"swap: theirs"}));
  EXPECT_EQ(swapperId.openObject().get(), other.get());
  EXPECT_EQ(otherId.openObject().get(), swapper.get());
}

TEST_F(ElementUndo, IdSwapsAreUndoneBySwappingAgain)
{
  OdDgElementPtr a = addLine(1), b = addLine(2);
  const OdDgElementId ida = a->elementId(), idb = b->elementId();
  startRecording();
  a->swapIdWith(idb);
  EXPECT_EQ(newestOpcode(), OdDgElement::kUndoSwapId);
  EXPECT_EQ(ida.openObject().get(), b.get());
  EXPECT_EQ(idb.openObject().get(), a.get());
  EXPECT_EQ(a->elementId(), idb);
  db->undo();
  EXPECT_EQ(ida.openObject().get(), a.get());
  EXPECT_EQ(idb.openObject().get(), b.get());
  db->redo();
  EXPECT_EQ(ida.openObject().get(), b.get());
  // Opcodes 6 to 8 replay as a swap.
  for (OdInt16 opcode : {OdInt16(6), OdInt16(7), OdInt16(8)})
  {
    OdDgElementPtr holder = ida.openObject();
    auto f = recordOf(db.get(), [&](OdDgUndoFiler& w) {
      w.writeInt16(opcode);
      w.writeId(idb);
    });
    f->trustIdentitiesOf(*f);
    OdDgElementPtr other = idb.openObject();
    holder->applyPartialUndo(f.get(), OdDgElement::desc());
    EXPECT_EQ(ida.openObject().get(), other.get());
  }
  // Refusals: no element, another database.
  OdDgHostAppServicesPtr otherServices = odDgCreateHostAppServices();
  OdDgDatabasePtr otherDb = otherServices->createDatabase();
  OdDgElementPtr foreign = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  otherDb->addElement(foreign.get(), 0x100);
  const struct
  {
    OdDgElementId id;
    OdResult code;
  } refusals[] = {{OdDgElementId(), eNoDatabase}, {foreign->elementId(), eWrongDatabase}};
  for (const auto& r : refusals)
  {
    try
    {
      a->swapIdWith(r.id);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), r.code);
    }
  }
}

TEST_F(ElementUndo, TheTranslationRecordMapsTheHeldIdsAndWritesItsRedo)
{
  OdDgElementPtr line = addLine(), x = addLine(), y = addLine(), p = addLine(), q = addLine();
  line->storeOwnerId(x->elementId());
  line->addPersistentReactor(p->elementId());
  const OdDgByteArray before = line->recordBytes();
  startRecording();
  auto f = recordOf(db.get(), [&](OdDgUndoFiler& w) {
    w.writeInt16(OdDgElement::kUndoTranslateIds);
    w.writeId(x->elementId());
    w.writeId(p->elementId());  // replaced by the later pair of the same key
    w.writeId(p->elementId());
    w.writeId(q->elementId());
    w.writeId(x->elementId());
    w.writeId(y->elementId());
    w.writeId(OdDgElementId());
  });
  line->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  line->applyPartialUndo(f.get(), OdDgElement::desc());
  EXPECT_EQ(line->ownerId(), y->elementId());
  EXPECT_TRUE(line->hasPersistentReactor(q->elementId()));
  EXPECT_FALSE(line->hasPersistentReactor(p->elementId()));
  EXPECT_EQ(line->recordBytes(), before);
  EXPECT_EQ(line->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
  // The redo record: values then keys in key order, then a null id.
  std::vector<OdDgElementId> pairs;
  EXPECT_EQ(newestOpcode(&pairs), OdDgElement::kUndoTranslateIds);
  const bool xFirst = OdDgElementIdHandleLess()(x->elementId(), p->elementId());
  const std::vector<OdDgElementId> expected =
      xFirst ? std::vector<OdDgElementId>{y->elementId(), x->elementId(), q->elementId(), p->elementId(), OdDgElementId()}
             : std::vector<OdDgElementId>{q->elementId(), p->elementId(), y->elementId(), x->elementId(), OdDgElementId()};
  EXPECT_EQ(pairs, expected);
  // The filer of the translation.
  OdStaticRxObject<OdDgUndoXlateFiler> xlate;
  xlate.open(db.get());
  EXPECT_EQ(xlate.filerType(), OdDgFiler::kUndoXlateFiler);
  EXPECT_THROW(xlate.readIdA(), OdError);
}

TEST_F(ElementUndo, CloseNoticesGraphicsChangesAndTheSilenceByte)
{
  OdSmartPtr<Log> log = OdRxObjectImpl<Log>::createObject();
  DbLog dbLog;
  db->addReactor(&dbLog);
  OdDgElementPtr line = addLine();
  line->addReactor(log.get());
  // The first modified close of a graphic element does not say its
  // graphics changed; the next one does, once.
  line->setModified(true);
  line->notifyOnClose();
  EXPECT_EQ(log->heard, (std::vector<std::string>{"modified", "closed"}));
  EXPECT_TRUE(line->getGraphicsChangedFlag());
  log->heard.clear();
  line->setModified(true);
  line->notifyOnClose();
  EXPECT_EQ(log->heard, (std::vector<std::string>{"modified", "graphicsChanged", "closed"}));
  EXPECT_EQ(dbLog.heard, (std::vector<std::string>{"elementModified", "elementModified"}));
  // An unchanged element hears nothing.
  log->heard.clear();
  line->notifyOnClose();
  EXPECT_TRUE(log->heard.empty());
  // Silence: the database reactors hear nothing, the element's do.
  db->setReactorSilence(1);
  dbLog.heard.clear();
  line->setModified(true);
  line->notifyOnClose();
  EXPECT_EQ(log->heard, (std::vector<std::string>{"modified", "graphicsChanged", "closed"}));
  db->fireElementEvent(OdDgDatabase::kElementUnappended, line.get());
  db->fireElementEvent(OdDgDatabase::kElementReappended, line.get());
  EXPECT_TRUE(dbLog.heard.empty());
  db->setReactorSilence(0);
  db->fireElementEvent(OdDgDatabase::kElementUnappended, line.get());
  db->fireElementEvent(OdDgDatabase::kElementReappended, line.get());
  EXPECT_EQ(dbLog.heard, (std::vector<std::string>{"elementUnappended", "elementReappended"}));
  db->removeReactor(&dbLog);
}

TEST_F(ElementUndo, ACellCarriesItsChildListInItsUndoStateBlockOnceReordered)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0, modelId);
  for (int i = 0; i < 3; ++i)
    cell->add(OdDgLine2d::createObject().get());
  const std::vector<OdDgElementId> order = cell->childIds();
  ASSERT_EQ(order.size(), 3u);
  // A block written through the undo filer, then the children turned round
  // before it is read back.
  auto roundTrip = [&](OdDgFiler* filer) {
    cell->writeAllFields(filer);
    std::vector<OdDgElementId> reversed(order.rbegin(), order.rend());
    for (const OdDgElementId& c : order)
      cell->removeChildId(c);
    for (const OdDgElementId& c : reversed)
      cell->appendChildId(c);
    filer->seek(0, 0);
    EXPECT_EQ(cell->readAllFields(filer), eOk);
    EXPECT_EQ(filer->tell(), filer->length());
  };
  const std::vector<OdDgElementId> reversed(order.rbegin(), order.rend());
  {
    SCOPED_TRACE("not raised: the marker alone, the list left alone");
    EXPECT_FALSE(cell->childListInUndo());
    OdSmartPtr<OdDgUndoFiler> f = OdDgUndoFiler::createForWriting(db.get());
    roundTrip(f.get());
    EXPECT_EQ(cell->childIds(), reversed);
  }
  // A reordering raises it.
  std::vector<OdDgElementId> first = {cell->childIds()[2]};
  ASSERT_TRUE(cell->reorderChildren(first, {}, 0));
  EXPECT_TRUE(cell->childListInUndo());
  for (const OdDgElementId& c : std::vector<OdDgElementId>(cell->childIds()))
    cell->removeChildId(c);
  for (const OdDgElementId& c : order)
    cell->appendChildId(c);
  {
    SCOPED_TRACE("raised: the list comes back");
    OdSmartPtr<OdDgUndoFiler> f = OdDgUndoFiler::createForWriting(db.get());
    roundTrip(f.get());
    EXPECT_EQ(cell->childIds(), order);
  }
  {
    SCOPED_TRACE("another filer: no list written or read");
    OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
    OdDgFileFilerPtr f = OdDgFileFiler::createObject(stream.get(), db.get());
    roundTrip(f.get());
    EXPECT_EQ(cell->childIds(), reversed);
  }
}

TEST_F(ElementUndo, ASurfaceCarriesItsWholeDefinitionInItsUndoStateBlock)
{
  OdSmartPtr<OdDgBSplineSurface> surface = OdDgBSplineSurface::createObject();
  auto define = [&](double height, bool trim) {
    OdGePoint3dArray poles;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        poles.push_back(OdGePoint3d(i, j, (i + j) * height));
    OdGeKnotVector knots;
    for (double k : {0.0, 0.0, 1.0, 1.0})
      knots.append(k);
    ASSERT_EQ(surface->setBSplineSurfaceData(2, 2, false, false, false, 2, 2, poles, OdGeDoubleArray(), knots, knots),
              eOk);
    surface->setTrimInsideFlag(trim);
  };
  define(1.0, true);
  ASSERT_EQ(surface->addBoundary({OdGePoint2d(0.1, 0.1), OdGePoint2d(0.9, 0.1), OdGePoint2d(0.5, 0.9), OdGePoint2d(0.1, 0.1)}),
            eOk);
  OdGePoint3d top;
  ASSERT_EQ(surface->getControlPointAt(1, 1, top), eOk);
  ASSERT_EQ(top.z, 2.0);
  OdSmartPtr<OdDgUndoFiler> undo = OdDgUndoFiler::createForWriting(db.get());
  surface->writeAllFields(undo.get());
  // Another definition, then the block back.
  define(5.0, false);
  ASSERT_EQ(surface->removeBoundary(0), eOk);
  undo->seek(0, 0);
  ASSERT_EQ(surface->readAllFields(undo.get()), eOk);
  EXPECT_EQ(undo->tell(), undo->length());
  OdGePoint3d back;
  ASSERT_EQ(surface->getControlPointAt(1, 1, back), eOk);
  EXPECT_EQ(back.z, 2.0);
  EXPECT_TRUE(surface->getTrimInsideFlag());
  EXPECT_EQ(surface->getBoundariesCount(), 1u);
  std::vector<OdGePoint2d> loop;
  ASSERT_EQ(surface->getBoundary(0, loop), eOk);
  EXPECT_EQ(loop.size(), 4u);
  // Through a file filer the definition does not travel: only the record.
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  OdDgFileFilerPtr plain = OdDgFileFiler::createObject(stream.get(), db.get());
  surface->writeAllFields(plain.get());
  EXPECT_LT(plain->length(), undo->length());
}

TEST_F(ElementUndo, ASurfaceUndoBlockEndsWithItsWordsDefinitionAndStateInTheirOrder)
{
  OdSmartPtr<OdDgBSplineSurface> surface = OdDgBSplineSurface::createObject();
  OdDgBSplineSurfaceImpl impl(*surface);
  OdDgBSplineSurfaceState st;
  st.hasWords = true;
  // Distinct words: U word, U poles, U knots, U rules, V word, V poles,
  // V knots, V rules, boundaries.
  const OdUInt32 words[9] = {0x21, 1, 7, 11, 0x42, 1, 8, 12, 9};
  std::copy(words, words + 9, st.words);
  st.numU = st.numV = 1;
  st.poles.append(OdGePoint3d(1, 2, 3));
  st.uKnots = {0.5};
  st.loaded = true;
  st.pending = true;
  impl.restoreState(st);
  OdSmartPtr<OdDgUndoFiler> undo = OdDgUndoFiler::createForWriting(db.get());
  surface->writeAllFields(undo.get());
  // The tail: six words, one pole, one U knot, no V knots, no weights, no
  // loops, then the trim bit and the two state bytes; the size of the
  // (empty) extended attributes follows the block.
  const OdUInt64 tail = 6 * 4 + (4 + 24) + (4 + 8) + 4 + 4 + 4 + 3 * 2 + 8;
  ASSERT_GE(undo->length(), tail);
  undo->seek(static_cast<OdInt64>(undo->length() - tail), 0);
  std::vector<OdUInt32> six;
  for (int i = 0; i < 6; ++i)
    six.push_back(static_cast<OdUInt32>(undo->readInt32()));
  EXPECT_EQ(six, (std::vector<OdUInt32>{0x21, 0x42, 11, 12, 1, 1}));
  EXPECT_EQ(undo->readInt32(), 1);
  EXPECT_EQ(undo->readPoint3d(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(undo->readInt32(), 1);
  EXPECT_EQ(undo->readDouble(), 0.5);
  EXPECT_EQ(undo->readInt32(), 0);
  EXPECT_EQ(undo->readInt32(), 0);
  EXPECT_EQ(undo->readInt32(), 0);
  EXPECT_EQ(undo->readInt16(), 0);
  EXPECT_EQ(undo->readInt16(), 1);
  EXPECT_EQ(undo->readInt16(), 1);
  EXPECT_EQ(undo->readInt64(), 0);
  EXPECT_EQ(undo->tell(), undo->length());

  // Read back: the words and state bytes come from the block (the record
  // itself was written with the default rule lines), the cache is to be
  // rebuilt.
  impl.setNurbsCacheValid(1);
  undo->seek(0, 0);
  ASSERT_EQ(surface->readAllFields(undo.get()), eOk);
  EXPECT_TRUE(impl.isGeometryLoaded());
  EXPECT_TRUE(impl.isWriteBackPending());
  EXPECT_FALSE(impl.isNurbsCacheValid());
  EXPECT_EQ(impl.getRuleLinesV(), 12u);
  EXPECT_EQ(impl.getUOrder(), 3);
}

#include <atomic>
#include <chrono>
#include <thread>

#include "OdGsDevice.h"
#include "OdMutex.h"
#include "database/DgMutexPool.h"

namespace
{
// A graphics model that notes each notice: which notice, which drawable.
class NoticeModel : public OdGsModel
{
public:
  std::vector<std::pair<char, const OdGiDrawable*>> notes;
  void onModified(OdGiDrawable* d, OdGiDrawable*) override { notes.push_back({'m', d}); }
  void onAdded(OdGiDrawable* d, OdGiDrawable*) override { notes.push_back({'a', d}); }
  void onErased(OdGiDrawable* d, OdGiDrawable*) override { notes.push_back({'e', d}); }
};

class NoticeNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};
} // namespace

TEST_F(ElementUndo, GraphicsNodesFollowTheIdentityAndTheirModelsAreTold)
{
  OdSmartPtr<NoticeModel> first = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeModel> second = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeNode> n1 = OdRxObjectImpl<NoticeNode>::createObject();
  OdSmartPtr<NoticeNode> n2 = OdRxObjectImpl<NoticeNode>::createObject();
  n1->owner = first.get();
  n2->owner = second.get();

  // A hand-over: the node moves to the replacement, which its model draws
  // afresh.
  OdDgElementPtr e = addLine();
  e->setGsNode(n1.get());
  OdDgElementPtr replacement = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  e->handOverTo(replacement.get());
  EXPECT_EQ(e->gsNode(), nullptr);
  EXPECT_EQ(replacement->gsNode(), n1.get());
  ASSERT_EQ(first->notes.size(), 1u);
  EXPECT_EQ(first->notes[0], std::make_pair('m', static_cast<const OdGiDrawable*>(replacement.get())));
  first->notes.clear();

  // A swap between two models: each loses its element and gains the other.
  OdDgElementPtr a = replacement, b = addLine();
  b->setGsNode(n2.get());
  a->swapIdWith(b->elementId());
  EXPECT_EQ(a->gsNode(), nullptr);
  EXPECT_EQ(b->gsNode(), nullptr);
  using Note = std::pair<char, const OdGiDrawable*>;
  EXPECT_EQ(first->notes, (std::vector<Note>{{'e', a.get()}, {'a', b.get()}}));
  EXPECT_EQ(second->notes, (std::vector<Note>{{'e', b.get()}, {'a', a.get()}}));

  // Within one model the nodes change hands and nobody is told.
  first->notes.clear();
  n2->owner = first.get();
  a->setGsNode(n1.get());
  b->setGsNode(n2.get());
  a->swapIdWith(b->elementId());
  EXPECT_EQ(a->gsNode(), n2.get());
  EXPECT_EQ(b->gsNode(), n1.get());
  EXPECT_TRUE(first->notes.empty());
  a->setGsNode(nullptr);
  b->setGsNode(nullptr);
}

TEST_F(ElementUndo, ReactorChangesWaitForAThreadHoldingTheElementWhenThreadsShareTheDatabase)
{
  OdDgElementPtr e = addLine();
  OdSmartPtr<Log> reactor = OdRxObjectImpl<Log>::createObject();
  db->setMultithreadingMode(2);
  odThreadsCounterIncrease();
  odThreadsCounterIncrease();
  std::atomic<bool> added{false};
  std::thread worker;
  {
    // Another party holds the element object's key: the addition waits.
    OdDgScopedPoolLock held(db->mutexPool(), e.get());
    worker = std::thread([&] {
      e->addReactor(reactor.get());
      added = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(added.load());
  }
  worker.join();
  EXPECT_TRUE(added.load());
  EXPECT_EQ(db->mutexPool().keysInBucketOf(e.get()), 0u);
  e->removeReactor(reactor.get());
  odThreadsCounterDecrease();
  odThreadsCounterDecrease();
  db->setMultithreadingMode(0);
}

namespace
{
// Closing its element, opens the other element for write and changes it,
// once, after both threads are inside a close.
class OpensTheOther : public OdDgElementReactor
{
public:
  OdDgElementId other;
  std::atomic<int>* inside = nullptr;
  std::atomic<int>* opened = nullptr;
  std::atomic<int>* refused = nullptr;
  std::atomic<bool> fired{false};
  void modified(const OdDgElement*) override
  {
    if (fired.exchange(true))
      return;
    ++*inside;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (inside->load() < 2 && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    OdDgElementPtr e = other.openObject(kDgForWrite);
    if (e.isNull())
    {
      ++*refused;
      return;
    }
    e->setColorIndex(9);
    ++*opened;
  }
};

// Runs the scenario in a child process and answers its exit status, or -1
// when it has not ended in time (a hang), after killing it.
int exitStatusWithin(std::chrono::seconds limit, const std::function<int()>& scenario)
{
  const pid_t child = fork();
  if (child == 0)
    _exit(scenario());
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0)
  {
    if (std::chrono::steady_clock::now() > until)
    {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}
} // namespace

// Two threads close two elements whose reactors open each other: each
// thread holds its own element while it closes and would wait for ever for
// the other's. The open that would close the circle does not open; the
// other thread's waits until the first close is done, and goes through.
TEST_F(ElementUndo, ThreadsClosingElementsWhoseReactorsOpenEachOtherDoNotWaitForEver)
{
  OdDgElementId ids[2];
  for (OdDgElementId& id : ids)
  {
    OdDgElementPtr e = addLine();
    id = e->elementId();
  }
  const int status = exitStatusWithin(std::chrono::seconds(30), [&]() -> int {
    std::atomic<int> inside{0}, opened{0}, refused{0};
    OdSmartPtr<OpensTheOther> reactors[2];
    for (int i = 0; i < 2; ++i)
    {
      reactors[i] = OdRxObjectImpl<OpensTheOther>::createObject();
      reactors[i]->other = ids[1 - i];
      reactors[i]->inside = &inside;
      reactors[i]->opened = &opened;
      reactors[i]->refused = &refused;
      ids[i].openObject(kDgForWrite)->addReactor(reactors[i].get());
    }
    db->setMultithreadingMode(2);
    odThreadsCounterIncrease();
    odThreadsCounterIncrease();
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
      threads[i] = std::thread([&, i] {
        OdDgElementPtr e = ids[i].openObject(kDgForWrite);
        e->setColorIndex(4);
        e.release();
      });
    for (std::thread& t : threads)
      t.join();
    odThreadsCounterDecrease();
    odThreadsCounterDecrease();
    db->setMultithreadingMode(0);
    if (inside != 2)
      return 3;
    if (opened != 1 || refused != 1)
      return 4;
    // Both ended closed; one carries its own change, the other the change
    // the reactor made after the first close was done.
    int changedByTheOther = 0;
    for (const OdDgElementId& id : ids)
    {
      OdDgElementPtr e = id.openObject(kDgForRead);
      if (e.isNull() || e->isWriteEnabled())
        return 5;
      changedByTheOther += e->getColorIndex() == 9 ? 1 : 0;
    }
    return changedByTheOther == 1 ? 0 : 6;
  });
  EXPECT_EQ(status, 0) << "-1: the threads waited for each other for ever";
}

// An add outside transactions is part of the undo record that is open:
// undo takes the element out again (erased, as an undone append) and redo
// brings it back. Without an open record nothing is recorded.
TEST_F(ElementUndo, AnAddJoinsTheOpenUndoRecord)
{
  startRecording();
  OdDgElementPtr line = addLine();
  EXPECT_EQ(newestOpcode(), OdDgElement::kUndoUnerasedAppend);
  DbLog log;
  db->addReactor(&log);
  db->undo();
  EXPECT_TRUE(line->elementId().isErased());
  EXPECT_EQ(std::count(log.heard.begin(), log.heard.end(), "elementUnappended"), 1);
  db->redo();
  EXPECT_FALSE(line->elementId().isErased());
  db->removeReactor(&log);

  // Without an undo record begun, an add leaves no undo data.
  OdDgDatabasePtr quiet = services->createDatabase();
  OdDgModelPtr other = OdDgModel::createObject();
  const OdDgElementId otherId = quiet->addElement(other.get(), 0x10);
  OdDgElementPtr loose = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 116, 116, 0x11));
  quiet->addElement(loose.get(), 0x11, otherId);
  EXPECT_FALSE(quiet->hasUndoData());
}

// An element stays open from one command to the next here: a change in a
// later top-level undo record is recorded again, so undo takes back just
// the last command.
TEST_F(ElementUndo, EachTopLevelRecordKeepsItsOwnImageOfAnElement)
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setEndPoint(OdGePoint2d(1, 0));
  db->addElement(line.get(), nextHandle++, modelId);
  auto endX = [&] { return line->getEndPoint().x; };
  startRecording();
  line->setEndPoint(OdGePoint2d(5, 0));
  db->startUndoRecord();
  line->setEndPoint(OdGePoint2d(6, 0));
  db->undo();
  EXPECT_EQ(endX(), 5.0);
  // Within one record the first image is the one kept.
  db->startUndoRecord();
  line->setEndPoint(OdGePoint2d(7, 0));
  line->setEndPoint(OdGePoint2d(8, 0));
  db->undo();
  EXPECT_EQ(endX(), 5.0);
}

// Adding an element forces the next change to be recorded, also for an
// element recorded in this step already; undo still brings back the state
// from before the step.
TEST_F(ElementUndo, AnAddedElementForcesTheNextChangeToBeRecorded)
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setEndPoint(OdGePoint2d(1, 0));
  db->addElement(line.get(), nextHandle++, modelId);
  startRecording();
  line->setEndPoint(OdGePoint2d(2, 0));
  OdDgUndoFiler* f = db->undoFiler(false);
  const OdUInt64 once = f->tell();
  // Recorded at this depth: a second change writes nothing.
  line->setEndPoint(OdGePoint2d(3, 0));
  EXPECT_EQ(f->tell(), once);
  EXPECT_FALSE(db->undoFlags() & OdDgDatabase::kUndoForce);

  OdSmartPtr<OdDgLine2d> added = OdDgLine2d::createObject();
  db->addElement(added.get(), nextHandle++, modelId);
  EXPECT_TRUE(db->undoFlags() & OdDgDatabase::kUndoForce);
  const OdUInt64 afterAdd = f->tell();
  line->setEndPoint(OdGePoint2d(4, 0));
  EXPECT_GT(f->tell(), afterAdd);
  // Taken by that change.
  EXPECT_FALSE(db->undoFlags() & OdDgDatabase::kUndoForce);

  db->undo();
  EXPECT_EQ(line->getEndPoint().x, 1.0);
  EXPECT_TRUE(added->elementId().isErased());
}

// A display style added as an element is filed in the display style table;
// it forces the next change to be recorded as any added element does.
TEST_F(ElementUndo, AnAddedDisplayStyleForcesTheNextChangeToBeRecorded)
{
  startRecording();
  db->setUndoFlags(db->undoFlags() & ~OdDgDatabase::kUndoForce);
  OdSmartPtr<OdDgDisplayStyleTableRecord> style = OdDgDisplayStyleTableRecord::createObject();
  style->setName(OdString(L"Filed"));
  const OdDgElementId id = db->addElement(style.get(), 0, OdDgElementId());
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id, style->elementId());
  EXPECT_EQ(style->ownerId(), db->getDisplayStyleTable(kDgOpenForRead)->elementId());
  EXPECT_TRUE(db->undoFlags() & OdDgDatabase::kUndoForce);
}

// The component list goes into an undo filer only, and only for an element
// in a database; undoing a hand-over of a cell gives the element back its
// components, owned by it again.
TEST_F(ElementUndo, TheComponentListTravelsInUndoFilersOnly)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0, modelId);
  for (int i = 0; i < 3; ++i)
    cell->add(OdDgLine2d::createObject().get());
  const std::vector<OdDgElementId> children = cell->childIds();
  ASSERT_EQ(children.size(), 3u);

  struct Case
  {
    const char* name;
    bool undoFiler;
    bool resident;
    OdUInt64 bytes;   // written: a 32-bit count, then eight bytes a component
  } cases[] = {
      {"undo filer, in a database", true, true, 4 + 3 * 8},
      {"another filer", false, true, 0},
      {"undo filer, element outside a database", true, false, 0},
  };
  OdSmartPtr<OdDgCellHeader2d> loose = OdDgCellHeader2d::createObject();
  loose->appendChildId(children[0]);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdMemoryStreamPtr stream = OdMemoryStream::create();
    OdDgFilerPtr filer;
    if (c.undoFiler)
      filer = OdDgUndoFiler::createForWriting(db.get());
    else
      filer = OdDgFileFiler::createObject(stream.get(), db.get());
    const OdDgElement& from = c.resident ? static_cast<const OdDgElement&>(*cell) : *loose;
    const OdUInt64 start = filer->tell();
    from.writeChildHandles(filer.get());
    EXPECT_EQ(filer->tell() - start, c.bytes);
    if (!c.bytes)
      continue;
    // Read back into the element: the same list, in its order.
    filer->seek(static_cast<OdInt64>(start), 0);
    cell->removeChildId(children[1]);
    cell->readChildHandles(filer.get());
    EXPECT_EQ(cell->childIds(), children);
  }

  startRecording();
  OdSmartPtr<OdDgCellHeader2d> replacement = OdDgCellHeader2d::createObject();
  const OdDgElementId id = cell->elementId();
  cell->handOverTo(replacement.get());
  // The components stay behind with the element they were made for.
  EXPECT_TRUE(replacement->childIds().empty());
  EXPECT_EQ(cell->pendingChildren(), children);
  db->undo();
  OdDgElementPtr back = id.openObject();
  ASSERT_TRUE(back.get());
  EXPECT_NE(back.get(), replacement.get());
  EXPECT_EQ(back->childIds(), children);
  for (const OdDgElementId& child : children)
    EXPECT_EQ(child.openObject()->ownerId(), id);
}

// A hand-over leaves the components with the element they were made for,
// as its pending members owned by no resident identity; the replacement
// takes in only the members it was given itself. Given the identity back,
// the element takes its components in again. A caller that wants the
// replacement to keep them moves them.
TEST_F(ElementUndo, AHandOverLeavesTheComponentsWithTheElementTheyWereMadeFor)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0, modelId);
  for (int i = 0; i < 2; ++i)
    cell->add(OdDgLine2d::createObject().get());
  const std::vector<OdDgElementId> children = cell->childIds();
  ASSERT_EQ(children.size(), 2u);
  const OdDgElementId id = cell->elementId();
  auto expectOwnedBy = [&](const OdDgElementId& owner) {
    for (const OdDgElementId& child : children)
    {
      EXPECT_EQ(child.openObject()->ownerId(), owner);
      EXPECT_EQ(child.stub()->owner, owner.stub());
    }
  };

  OdSmartPtr<OdDgCellHeader2d> replacement = OdDgCellHeader2d::createObject();
  OdSmartPtr<OdDgLine2d> own = OdDgLine2d::createObject();
  replacement->add(own.get());
  cell->handOverTo(replacement.get());
  ASSERT_EQ(id.openObject().get(), replacement.get());
  EXPECT_EQ(replacement->childIds(), std::vector<OdDgElementId>{own->elementId()});
  EXPECT_EQ(own->ownerId(), id);
  EXPECT_TRUE(cell->childIds().empty());
  EXPECT_EQ(cell->pendingChildren(), children);
  expectOwnedBy(OdDgElementId());

  replacement->handOverTo(cell.get());
  ASSERT_EQ(id.openObject().get(), cell.get());
  EXPECT_EQ(cell->childIds(), children);
  EXPECT_TRUE(cell->pendingChildren().empty());
  expectOwnedBy(id);
  EXPECT_EQ(replacement->pendingChildren(), std::vector<OdDgElementId>{own->elementId()});

  // Moved by the caller, the components stay with the identity.
  OdSmartPtr<OdDgCellHeader2d> keeper = OdDgCellHeader2d::createObject();
  cell->handOverTo(keeper.get());
  odDgMoveChildrenTo(*cell, *keeper);
  EXPECT_EQ(keeper->childIds(), children);
  EXPECT_TRUE(cell->pendingChildren().empty());
  expectOwnedBy(id);
}

// After a hand-over the old element stands outside the database with its
// members pending: every walk of its children reaches them, and the
// pending list answers by position and by id.
TEST_F(ElementUndo, AnElementLeftOutsideItsDatabaseWalksItsPendingMembers)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  db->addElement(cell.get(), 0, modelId);
  for (int i = 0; i < 3; ++i)
    cell->add(OdDgLine2d::createObject().get());
  const std::vector<OdDgElementId> children = cell->childIds();
  ASSERT_EQ(children.size(), 3u);
  // The last member erased: walks that skip erased ones pass over it.
  ASSERT_EQ(children[2].openObject()->erase(true), eOk);
  const std::vector<OdDgElementId> visible(children.begin(), children.begin() + 2);
  auto walk = [](OdDgElementIteratorPtr it, bool skipErased) {
    std::vector<OdDgElementId> ids;
    for (; !it.isNull() && !it->done(); it->step(true, skipErased))
      ids.push_back(it->item());
    return ids;
  };

  cell->handOverTo(OdDgCellHeader2d::createObject().get());
  ASSERT_TRUE(cell->childIds().empty());
  struct Walk
  {
    const char* name;
    std::function<OdDgElementIteratorPtr(bool)> make;
    bool skipErased;
    std::vector<OdDgElementId> expected;
  };
  const Walk walks[] = {
    {"child iterator", [&](bool skip) { return cell->newChildIterator(true, skip); }, true, visible},
    {"child iterator with erased", [&](bool skip) { return cell->newChildIterator(true, skip); }, false, children},
    {"cell iterator", [&](bool skip) { return cell->createIterator(true, skip); }, true, visible},
    {"pending iterator", [&](bool skip) { return cell->newSecondListIterator(true, skip); }, false, children},
    {"resident iterator", [&](bool skip) { return cell->newFirstListIterator(true, skip); }, false, {}},
  };
  for (const Walk& w : walks)
    EXPECT_EQ(walk(w.make(w.skipErased), w.skipErased), w.expected) << w.name;
  std::vector<OdDgElementId> members;
  for (const OdDgElementPtr& e : cell->members())
    members.push_back(e->elementId());
  EXPECT_EQ(members, visible);

  EXPECT_EQ(cell->getSecondListCount(), 3u);
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_EQ(cell->getSecondListItem(i), children[i]);
  EXPECT_TRUE(cell->hasSecondListChild(children[0]));
  EXPECT_FALSE(cell->hasSecondListChild(OdDgElementId()));
  // Membership answers from the list the child iterator walks.
  EXPECT_TRUE(cell->hasChild(children[0]));
  EXPECT_FALSE(cell->hasChild(children[2]));
  OdResult error = eOk;
  try
  {
    cell->getSecondListItem(3);
  }
  catch (const OdError& e)
  {
    error = e.code();
  }
  EXPECT_EQ(error, eInvalidIndex);
}

// A deep clone into the owner its source is in joins the owner as it is
// appended: the step keeps one record of the clone (its append), no second
// copy of the same state, and undo and redo take it out and bring it back
// in place.
TEST_F(ElementUndo, ADeepCloneIntoAnOwnerIsUndoneAndRedoneAsItsAppend)
{
  OdDgElementPtr line = addLine();
  const std::vector<OdDgElementId> listed = model->graphicElementIds();
  startRecording();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  db->deepCloneObjects({line->elementId()}, modelId, mapping.get());
  OdDgIdPair pair(line->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  const OdDgElementId clone = pair.value;
  ASSERT_FALSE(clone.isNull());
  ASSERT_NE(clone, line->elementId());
  OdDgElementPtr c = clone.openObject();
  ASSERT_TRUE(c.get());
  EXPECT_EQ(c->ownerId(), modelId);
  EXPECT_EQ(clone.stub()->owner, modelId.stub());
  const std::vector<OdDgElementId> withClone = model->graphicElementIds();
  EXPECT_EQ(withClone.size(), listed.size() + 1);
  EXPECT_EQ(std::count(withClone.begin(), withClone.end(), clone), 1);
  const OdDgByteArray cloned = c->recordBytes();

  OdDgUndoFiler* f = db->undoFiler(false);
  const OdUInt64 end = f->tell();
  int records = 0;
  for (OdInt32 start = f->lastRecordStart(); start >= 0;)
  {
    f->seek(start, 0);
    const OdDgUndoFiler::RecordHead head = f->readRecordHead();
    if (head.object == clone)
      ++records;
    start = head.backLink;
  }
  f->seek(static_cast<OdInt64>(end), 0);
  EXPECT_EQ(records, 1);

  db->undo();
  EXPECT_TRUE(clone.isErased());
  EXPECT_EQ(model->graphicElementIds(), listed);
  ASSERT_TRUE(db->hasRedo());
  db->redo();
  EXPECT_FALSE(clone.isErased());
  EXPECT_EQ(model->graphicElementIds(), withClone);
  EXPECT_EQ(c->ownerId(), modelId);
  EXPECT_EQ(clone.stub()->owner, modelId.stub());
  EXPECT_EQ(c->recordBytes(), cloned);
}

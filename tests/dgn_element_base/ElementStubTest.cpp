// Ids and the stubs behind them: comparisons and redirections between
// databases, the extension values a stub keeps, opening in a mode, and
// what an element still held elsewhere keeps when its stub goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgElementRedirection.h"
#include "elements/DgElementUndo.h"
#include "elements/DgLayerOverrides.h"
#include "elements/DgOverrules.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"

namespace
{
class DgElementStubs : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->initialize();
    other = services->createDatabase();
    other->initialize();
  }
  static OdSmartPtr<OdDgLine3d> addLine(OdDgDatabase* in)
  {
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(in->getDefaultModelId().openObject().get());
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(0, 0, 0));
    l->setEndPoint(OdGePoint3d(1, 0, 0));
    model->addElement(l.get());
    return l;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db, other;
};

// Every ordering answer for a pair, in one word: <, >, <=, >=, ==, !=.
std::string orderOf(const OdDgElementId& a, const OdDgElementId& b)
{
  std::string s;
  for (bool r : {a < b, a > b, a <= b, a >= b, a == b, a != b})
    s += r ? '1' : '0';
  return s;
}
const std::string kEqual = "001110", kLess = "101001", kGreater = "010101";

// An overrule of the open of lines that counts what it is asked and may
// refuse.
class CountingOpenOverrule : public OdDgElementOverrule
{
public:
  std::vector<OdDgOpenMode> modes;
  OdResult refuseWith = eOk;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult open(OdDgElement* element, OdDgOpenMode mode) override
  {
    modes.push_back(mode);
    return refuseWith != eOk ? refuseWith : OdDgElementOverrule::open(element, mode);
  }
};

// An overrule of the erase of lines that notes the state it was asked in
// and answers as told, carrying nothing out itself unless told to pass on.
class EraseHookOverrule : public OdDgElementOverrule
{
public:
  std::vector<bool> erasedWhenAsked;
  OdResult answer = eOk;
  bool passOn = false;
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult erase(OdDgElement* element, bool erasing) override
  {
    erasedWhenAsked.push_back(element->elementId().isErased());
    if (answer != eOk)
      return answer;
    return passOn ? OdDgElementOverrule::erase(element, erasing) : eOk;
  }
};
} // namespace

TEST_F(DgElementStubs, NullIdsAreErasedEqualAndFirst)
{
  const OdDgElementId none, alsoNone;
  const OdDgElementId line = addLine(db.get())->elementId();
  EXPECT_TRUE(none.isErased());
  EXPECT_EQ(none.getHandle(), 0u);
  EXPECT_EQ(none.database(), nullptr);
  EXPECT_EQ(orderOf(none, alsoNone), kEqual);
  EXPECT_EQ(orderOf(none, line), kLess);
  EXPECT_EQ(orderOf(line, none), kGreater);
  EXPECT_FALSE(line.isErased());
}

// The erase bit and the no-element bit are apart: an erase sets the first,
// an unerase clears it, and both count for the erased test.
TEST_F(DgElementStubs, EraseSetsItsOwnBitAndTheTestTakesEither)
{
  OdSmartPtr<OdDgLine3d> line = addLine(db.get());
  OdDgElementStub* stub = line->elementId().stub();
  ASSERT_EQ(line->erase(true), eOk);
  EXPECT_TRUE(stub->hasFlag(OdDgStubFlags::kErased));
  EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kNoElement));
  EXPECT_TRUE(line->elementId().isErased());
  ASSERT_EQ(line->erase(false), eOk);
  EXPECT_FALSE(stub->hasFlag(OdDgStubFlags::kErased));
  EXPECT_FALSE(line->elementId().isErased());
  stub->setFlag(OdDgStubFlags::kNoElement);
  EXPECT_TRUE(line->elementId().isErased());
  EXPECT_TRUE(line->elementId().openObject().isNull());
  EXPECT_EQ(line->elementId().openObject(true).get(), line.get());
  // A new element in the stub makes it usable again.
  stub->setObject(line.get());
  EXPECT_FALSE(line->elementId().isErased());
  EXPECT_EQ(line->elementId().openObject().get(), line.get());
}

// The erase hook is asked first, with the element as it was: a refusal
// leaves it untouched (not even marked modified), and a hook that lets the
// request through need not carry it out: erase changes the state itself.
TEST_F(DgElementStubs, EraseAsksItsHookFirstAndThenChangesTheStateItself)
{
  struct Case
  {
    const char* name;
    OdResult answer;
    bool passOn;
  };
  const Case cases[] = {
      {"allowed, hook does nothing", eOk, false},
      {"allowed, hook passes on to the element", eOk, true},
      {"refused", eCannotBeErasedByCaller, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgLine3d> line = addLine(db.get());
    const OdDgElementId id = line->elementId();
    line->closeRecord();
    ASSERT_EQ(id.openObject(kDgForWrite).get(), line.get());
    ASSERT_FALSE(line->isModified());
    OdSmartPtr<EraseHookOverrule> overrule = OdRxObjectImpl<EraseHookOverrule>::createObject();
    overrule->answer = c.answer;
    overrule->passOn = c.passOn;
    OdRxOverrule::addOverrule(OdDgLine3d::desc(), overrule.get());
    OdRxOverrule::setIsOverruling(true);
    const bool allowed = c.answer == eOk;
    EXPECT_EQ(line->erase(true), c.answer);
    EXPECT_EQ(id.isErased(), allowed);
    EXPECT_EQ(line->isModified(), allowed);
    if (allowed)
    {
      EXPECT_EQ(line->erase(false), eOk);
      EXPECT_FALSE(id.isErased());
      EXPECT_EQ(overrule->erasedWhenAsked, (std::vector<bool>{false, true}));
    }
    else
      EXPECT_EQ(overrule->erasedWhenAsked, (std::vector<bool>{false}));
    OdRxOverrule::setIsOverruling(false);
    OdRxOverrule::removeOverrule(OdDgLine3d::desc(), overrule.get());
  }
}

// An element erased in a database that has recorded no change at all
// leaves the database at once: nothing could bring it back. A recorded
// change (the erase's own one too), a transaction or a caller's undo
// recorder keep it under its id, erased, so that an unerase finds it.
TEST_F(DgElementStubs, AnEraseNothingCouldTakeBackDetachesTheElement)
{
  enum Before
  {
    kNothing,
    kAChange,
    kATransaction,
    kARecorder,
  };
  struct Case
  {
    const char* name;
    Before before;
    bool suspended, disabled, detached;
  };
  const Case cases[] = {
      {"nothing recorded, recording suspended", kNothing, true, false, true},
      {"nothing recorded, recording switched off", kNothing, false, true, true},
      {"the erase's own change is recorded", kNothing, false, false, false},
      {"a change was recorded before", kAChange, true, false, false},
      {"inside a transaction", kATransaction, true, false, false},
      {"the caller keeps the erase", kARecorder, true, false, false},
  };
  addLine(db.get());
  OdMemoryStreamPtr file = OdMemoryStream::create();
  db->writeFile(file.get());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Read with recording switched off (the read's own updates are
    // changes too): nothing recorded yet.
    OdDgDatabasePtr read = services->createDatabase();
    read->disableUndo(true);
    read->readFile(file.get());
    read->disableUndo(false);
    ASSERT_FALSE(read->hasHadUndoFiler());
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(read->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    OdSmartPtr<OdDgLine3d> line;
    for (const OdDgElementId& g : model->graphicElementIds())
      if (OdDgLine3d* l = dynamic_cast<OdDgLine3d*>(g.openObject().get()))
        line = l;
    ASSERT_FALSE(line.isNull());
    const OdDgElementId id = line->elementId();
    if (c.before == kAChange)
      line->setEndPoint(OdGePoint3d(2, 0, 0));
    if (c.before == kATransaction)
      read->startTransaction();
    OdDgUndoRecorder recorder;
    read->setUndoRecordingSuspended(c.suspended);
    if (c.disabled)
      read->disableUndo(true);
    ASSERT_EQ(line->erase(true, c.before == kARecorder ? &recorder : nullptr), eOk);
    read->setUndoRecordingSuspended(false);
    if (c.disabled)
      read->disableUndo(false);
    EXPECT_TRUE(id.isErased());
    if (c.detached)
    {
      EXPECT_TRUE(line->elementId().isNull());
      EXPECT_EQ(line->database(), nullptr);
      EXPECT_TRUE(id.openObject(true).isNull());
      EXPECT_TRUE(id.stub()->hasFlag(OdDgStubFlags::kNoElement));
      EXPECT_FALSE(id.stub()->hasFlag(OdDgStubFlags::kLoaded));
      // A free element again, as a new one is.
      EXPECT_EQ(line->recordFlags() & OdDgRecordFlags::kNewRecord, OdDgRecordFlags::kNewRecord);
      EXPECT_EQ(line->erase(false), eNoDatabase);
    }
    else
    {
      EXPECT_EQ(line->elementId(), id);
      EXPECT_EQ(id.openObject(true).get(), line.get());
      EXPECT_EQ(line->erase(false), eOk);
      EXPECT_FALSE(id.isErased());
    }
    if (c.before == kATransaction)
      read->endTransaction();
  }
}

// A stub whose object is no element gives nothing on its first open and is
// marked, so that the id then reads as erased.
TEST_F(DgElementStubs, AStubOfNoElementIsMarkedOnItsFirstOpen)
{
  OdDgElementStub stub;
  stub.database = db.get();
  stub.object = OdMemoryStream::create();
  const OdDgElementId id(&stub);
  EXPECT_FALSE(id.isErased());
  EXPECT_TRUE(id.openObject().isNull());
  EXPECT_TRUE(stub.hasFlag(OdDgStubFlags::kNoElement));
  EXPECT_TRUE(stub.object.isNull());
  EXPECT_TRUE(id.isErased());
  // The database's own id keeps its database.
  const OdDgElementId own(reinterpret_cast<OdDgElementStub*>(db->id()));
  ASSERT_EQ(own.stub()->object.get(), static_cast<OdRxObject*>(db.get()));
  EXPECT_TRUE(own.openObject().isNull());
  EXPECT_FALSE(own.stub()->hasFlag(OdDgStubFlags::kNoElement));
  EXPECT_EQ(own.stub()->object.get(), static_cast<OdRxObject*>(db.get()));
}

// Within one database ids compare by stub even when redirected; an id
// redirected into another database is the id it stands for there, and
// answers that id's database and handle.
TEST_F(DgElementStubs, RedirectedIdsCompareAsTheirTargetsAcrossDatabases)
{
  // Two lines in the other database: its second has a handle the first
  // database does not give its first line.
  addLine(other.get());
  OdSmartPtr<OdDgLine3d> a = addLine(db.get()), b = addLine(db.get()), foreignLine = addLine(other.get());
  const OdDgElementId local = a->elementId(), sibling = b->elementId(), foreign = foreignLine->elementId();
  const OdUInt64 foreignHandle = foreign.getHandle();
  ASSERT_NE(local.getHandle(), foreignHandle);

  odDgRedirectElementId(sibling, local);
  EXPECT_NE(sibling, local);
  EXPECT_EQ(sibling.database(), db.get());

  odDgRedirectElementId(foreign, local);
  EXPECT_EQ(orderOf(foreign, local), kEqual);
  EXPECT_EQ(orderOf(local, foreign), kEqual);
  EXPECT_EQ(foreign.database(), db.get());
  EXPECT_EQ(foreign.originalDatabase(), other.get());
  EXPECT_EQ(foreign.getHandle(), local.getHandle());
  EXPECT_EQ(foreign.openObject().get(), a.get());
  // Keyed by the plain order, the two are one key (level overrides while a
  // reference draws).
  OdSmartPtr<OdGiLayerOverridesForDgDatabase> overrides = OdGiLayerOverridesForDgDatabase::createObject();
  overrides->set(local, sibling);
  EXPECT_EQ(overrides->find(foreign), sibling);

  // Without a target: no database, the zero handle, nothing opens; the
  // zero handle is the shared one the null id answers.
  odDgRedirectElementId(foreign, OdDgElementId());
  EXPECT_EQ(foreign.database(), other.get());
  EXPECT_EQ(foreign.getHandle(), foreignHandle);
  foreign.stub()->setFlag(OdDgStubFlags::kRedirected);
  EXPECT_EQ(foreign.database(), nullptr);
  EXPECT_EQ(&foreign.getHandle(), &OdDgElementId().getHandle());
  EXPECT_TRUE(foreign.openObject().isNull());
  OdDgElementId resolved = foreign;
  odDgResolveRedirectedId(resolved);
  EXPECT_TRUE(resolved.isNull());
  foreign.stub()->clearFlag(OdDgStubFlags::kRedirected);
  resolved = foreign;
  odDgResolveRedirectedId(resolved);
  EXPECT_EQ(resolved.stub(), foreign.stub());
}

// Opening follows redirections to their end; a loop opens nothing (and
// ends), a stub redirected to itself opens as it is.
TEST_F(DgElementStubs, OpeningFollowsTheWholeChain)
{
  OdSmartPtr<OdDgLine3d> l[3] = {addLine(db.get()), addLine(db.get()), addLine(other.get())};
  const OdDgElementId a = l[0]->elementId(), b = l[1]->elementId(), c = l[2]->elementId();
  odDgRedirectElementId(a, b);
  odDgRedirectElementId(b, c);
  EXPECT_EQ(a.openObject().get(), l[2].get());
  ASSERT_EQ(l[2]->erase(true), eOk);
  EXPECT_TRUE(a.openObject().isNull());
  EXPECT_EQ(a.openObject(true).get(), l[2].get());
  ASSERT_EQ(l[2]->erase(false), eOk);

  odDgRedirectElementId(c, a);
  EXPECT_TRUE(a.openObject().isNull());
  EXPECT_TRUE(c.openObject().isNull());

  // Set by hand: the redirect setter takes a target of the stub itself as
  // the end of the redirection.
  odDgRedirectElementId(c, OdDgElementId());
  c.stub()->setExtensionValue(OdDgStubFlags::kRedirectTarget, c.stub());
  c.stub()->setFlag(OdDgStubFlags::kRedirected);
  EXPECT_EQ(c.openObject().get(), l[2].get());
  EXPECT_EQ(a.openObject().get(), l[2].get());
}

// Extension values: one is the word itself, more make a chain in kind
// order; removing one of two goes back to the word.
TEST_F(DgElementStubs, ExtensionValuesInlineAndChained)
{
  OdDgElementStub stub, target, other1;
  const OdUInt32 first = OdDgStubFlags::kFirstExtension, redirect = OdDgStubFlags::kRedirectTarget;
  stub.setExtensionValue(redirect, &target);
  EXPECT_TRUE(stub.hasFlag(OdDgStubFlags::kInlineExtension));
  EXPECT_EQ(stub.extension, &target);
  EXPECT_EQ(stub.redirectTarget(), &target);

  stub.setExtensionValue(first, &other1);
  EXPECT_FALSE(stub.hasFlag(OdDgStubFlags::kInlineExtension));
  EXPECT_TRUE(stub.hasFlag(first) && stub.hasFlag(redirect));
  EXPECT_EQ(stub.extensionValue(first), &other1);
  EXPECT_EQ(stub.redirectTarget(), &target);
  EXPECT_EQ(stub.extensionValue(0x40000), nullptr);

  stub.setExtensionValue(0x40000, &stub);
  EXPECT_EQ(stub.extensionValue(0x40000), &stub);
  EXPECT_EQ(stub.redirectTarget(), &target);
  stub.setExtensionValue(first, nullptr);
  stub.setExtensionValue(0x40000, nullptr);
  EXPECT_TRUE(stub.hasFlag(OdDgStubFlags::kInlineExtension));
  EXPECT_FALSE(stub.hasFlag(first));
  EXPECT_EQ(stub.redirectTarget(), &target);
  stub.setExtensionValue(redirect, nullptr);
  EXPECT_EQ(stub.flags.load() & (OdDgStubFlags::kExtensionKinds | OdDgStubFlags::kInlineExtension), 0u);
  EXPECT_EQ(stub.extension, nullptr);
  // A chain left in place is freed with the stub (the leak check sees it).
  stub.setExtensionValue(first, &other1);
  stub.setExtensionValue(redirect, &target);
}

// Opening in a mode: the previous mode comes back, the record takes the
// new one through the open hook, an overrule of it is asked, and a refusal
// opens nothing.
TEST_F(DgElementStubs, OpenInAModeGoesThroughTheOpenHook)
{
  OdSmartPtr<OdDgLine3d> line = addLine(db.get());
  const OdDgElementId id = line->elementId();
  line->closeRecord();
  OdDgOpenMode before = kDgForNotify;
  EXPECT_EQ(id.openObject(kDgForRead, false, &before).get(), line.get());
  EXPECT_EQ(before, kDgNotOpen);
  EXPECT_EQ(line->openMode(), kDgForRead);
  EXPECT_EQ(id.openObject(kDgForWrite, false, &before).get(), line.get());
  EXPECT_EQ(before, kDgForRead);
  EXPECT_EQ(line->openMode(), kDgForWrite);

  OdSmartPtr<CountingOpenOverrule> overrule = OdRxObjectImpl<CountingOpenOverrule>::createObject();
  OdRxOverrule::addOverrule(OdDgLine3d::desc(), overrule.get());
  OdRxOverrule::setIsOverruling(true);
  EXPECT_EQ(id.openObject(kDgForRead).get(), line.get());
  overrule->refuseWith = eNotApplicable;
  EXPECT_TRUE(id.openObject(kDgForWrite).isNull());
  try
  {
    id.safeOpenObject(kDgForWrite);
    ADD_FAILURE() << "a refused open gave an element";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eWasErased);
  }
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgLine3d::desc(), overrule.get());
  EXPECT_EQ(overrule->modes, (std::vector<OdDgOpenMode>{kDgForRead, kDgForWrite, kDgForWrite}));
}

// A closed record opened with erased elements asked for learns that it is
// erased; opened again after the unerase, that it is not.
TEST_F(DgElementStubs, AClosedRecordTakesTheErasedStateOnItsOpen)
{
  OdSmartPtr<OdDgLine3d> line = addLine(db.get());
  const OdDgElementId id = line->elementId();
  ASSERT_EQ(line->erase(true), eOk);
  line->closeRecord();
  line->setRecordFlags(OdDgRecordFlags::kErased, false);
  EXPECT_TRUE(id.openObject(kDgForRead).isNull());
  EXPECT_EQ(id.openObject(kDgForRead, true).get(), line.get());
  EXPECT_TRUE(line->recordFlags() & OdDgRecordFlags::kErased);
  // An open record keeps its flag as it is.
  id.stub()->clearFlag(OdDgStubFlags::kErased);
  EXPECT_EQ(id.openObject(kDgForRead).get(), line.get());
  EXPECT_TRUE(line->recordFlags() & OdDgRecordFlags::kErased);
  line->closeRecord();
  EXPECT_EQ(id.openObject(kDgForRead).get(), line.get());
  EXPECT_FALSE(line->recordFlags() & OdDgRecordFlags::kErased);
}

// An element still held when its database goes forgets its id and the
// database: nothing of it points into the freed stubs.
TEST_F(DgElementStubs, AnElementHeldPastItsDatabaseForgetsItsId)
{
  OdSmartPtr<OdDgLine3d> line = addLine(other.get());
  ASSERT_EQ(line->database(), other.get());
  other = nullptr;
  EXPECT_TRUE(line->elementId().isNull());
  EXPECT_EQ(line->database(), nullptr);
  EXPECT_EQ(line->elementId().getHandle(), 0u);
}

// Detaching lets a held element go from its stub and clears its id; an
// element only the stub keeps stays. Invalidating marks the stub first.
TEST_F(DgElementStubs, DetachAndInvalidate)
{
  OdSmartPtr<OdDgLine3d> held = OdDgLine3d::createObject();
  {
    OdDgElementStub stub;
    stub.database = db.get();
    stub.handle = 77;
    stub.setObject(held.get());
    EXPECT_EQ(held->elementId().stub(), &stub);
    odDgInvalidateStub(&stub);
    EXPECT_TRUE(stub.hasFlag(OdDgStubFlags::kNoElement));
    EXPECT_TRUE(stub.object.isNull());
    EXPECT_TRUE(held->elementId().isNull());
  }
  {
    OdDgElementStub stub;
    stub.setObject(OdDgLine3d::createObject().get());
    odDgDetachElementFromStub(&stub);
    ASSERT_FALSE(stub.object.isNull());
    OdDgElement* alone = OdDgElement::cast(stub.object.get()).get();
    EXPECT_EQ(alone->elementId().stub(), &stub);
  }
  {
    // An element that names another stub keeps its id; the stub lets go.
    OdDgElementStub mine, another;
    mine.setObject(held.get());
    another.object = held.get();
    odDgDetachElementFromStub(&another);
    EXPECT_TRUE(another.object.isNull());
    EXPECT_EQ(held->elementId().stub(), &mine);
  }
  EXPECT_TRUE(held->elementId().isNull());
}

// Dropping lets go of an element only its stub holds, with the components
// only their stubs hold; an element held elsewhere stays whole, and ids
// that stand for no resident element drop nothing.
TEST_F(DgElementStubs, DroppingLetsGoOfWhatOnlyTheStubsHold)
{
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  chain->set3dFlag(true);
  for (double x : {1.0, 2.0})
  {
    OdSmartPtr<OdDgLine3d> piece = OdDgLine3d::createObject();
    piece->setStartPoint(OdGePoint3d(x - 1, 0, 0));
    piece->setEndPoint(OdGePoint3d(x, 0, 0));
    chain->add(piece.get());
  }
  model->addElement(chain.get());
  const OdDgElementId chainId = chain->elementId();
  ASSERT_EQ(chain->childIds().size(), 2u);
  const OdDgElementId first = chain->childIds()[0], second = chain->childIds()[1];
  ASSERT_FALSE(first.openObject().isNull());
  ASSERT_FALSE(second.openObject().isNull());

  // Held here: nothing goes, not even the components.
  EXPECT_FALSE(odDgDropResidentElement(chainId));
  EXPECT_FALSE(chainId.openObject().isNull());
  EXPECT_FALSE(first.openObject().isNull());

  OdDgElementPtr keptPiece = second.openObject();
  chain = nullptr;
  EXPECT_TRUE(odDgDropResidentElement(chainId));
  EXPECT_TRUE(chainId.openObject().isNull());
  EXPECT_TRUE(first.openObject().isNull());
  // The component somebody holds stays in its stub, its id unchanged.
  ASSERT_FALSE(second.openObject().isNull());
  EXPECT_EQ(keptPiece->elementId(), second);
  // A stub without element has nothing more to drop.
  EXPECT_FALSE(odDgDropResidentElement(chainId));
  EXPECT_FALSE(odDgDropResidentElement(OdDgElementId()));
  // Other elements of the model are untouched.
  OdSmartPtr<OdDgLine3d> line = addLine(db.get());
  const OdDgElementId lineId = line->elementId();
  line = nullptr;
  EXPECT_FALSE(lineId.openObject().isNull());
}

// The database of a record: its id's when the id is in a database with a
// handle; an id without handle keeps the database the record was given.
TEST_F(DgElementStubs, ARecordsDatabaseNeedsAHandleInItsId)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setDatabase(db.get());
  OdDgElementStub part;
  part.database = other.get();
  line->setElementId(OdDgElementId(&part));
  EXPECT_EQ(line->database(), db.get());
  part.handle = 5;
  EXPECT_EQ(line->database(), other.get());
  line->setElementId(OdDgElementId());
}

// The order maps keyed for output use is by handle, whatever the stubs'
// addresses; the plain order is by stub address and agrees with its own
// other operators.
TEST_F(DgElementStubs, HandleOrderAndAddressOrder)
{
  OdDgElementStub s[3];
  const OdUInt64 handles[3] = {30, 10, 20};
  for (int i = 0; i < 3; ++i)
  {
    s[i].database = db.get();
    s[i].handle = handles[i];
  }
  OdDgElementIdSet byHandle;
  for (OdDgElementStub& stub : s)
    byHandle.insert(OdDgElementId(&stub));
  std::vector<OdUInt64> walked;
  for (const OdDgElementId& id : byHandle)
    walked.push_back(id.getHandle());
  EXPECT_EQ(walked, (std::vector<OdUInt64>{10, 20, 30}));
  EXPECT_EQ(orderOf(OdDgElementId(&s[0]), OdDgElementId(&s[1])), kLess);
  EXPECT_EQ(orderOf(OdDgElementId(&s[2]), OdDgElementId(&s[1])), kGreater);
  EXPECT_EQ(orderOf(OdDgElementId(&s[2]), OdDgElementId(&s[2])), kEqual);
}

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgElementUndo.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

namespace
{
// A reactor that writes what it heard into a shared log, and may act on
// the element while it hears.
class LogReactor : public OdDgElementReactor
{
public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void(const OdDgElement*)> onModified;
  // Set when the reactor is destroyed.
  bool* gone = nullptr;
  ~LogReactor() override
  {
    if (gone)
      *gone = true;
  }
  void modified(const OdDgElement* e) override
  {
    log->push_back(name);
    if (onModified)
      onModified(e);
  }
  void erased(const OdDgElement*, bool erasing) override { log->push_back(name + (erasing ? " erased" : " unerased")); }
};
typedef OdSmartPtr<LogReactor> LogReactorPtr;

LogReactorPtr reactor(std::vector<std::string>& log, const std::string& name)
{
  LogReactorPtr r(new OdRxObjectImpl<LogReactor>(), kOdRxAttach);
  r->log = &log;
  r->name = name;
  return r;
}

// An element that logs what it hears as a persistent reactor.
class Listener : public OdDgLine2d
{
public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void()> onHeard;
  void persistentEvent(const OdDgElement*, OdDgElementEvent event, bool) override
  {
    log->push_back(name + " heard " + std::to_string(static_cast<int>(event)));
    if (onHeard)
      onHeard();
  }
};

class DgReactors : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  std::deque<OdDgElementStub> stubs;
  std::vector<std::string> log;

  OdDgElementPtr make(const char* listenerName = nullptr)
  {
    stubs.emplace_back();
    OdDgElementStub& s = stubs.back();
    s.handle = stubs.size();
    OdDgElementPtr e;
    if (listenerName)
    {
      OdSmartPtr<Listener> l(new OdRxObjectImpl<Listener>(), kOdRxAttach);
      l->log = &log;
      l->name = listenerName;
      e = l.get();
    }
    else
      e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    e->setElementId(OdDgElementId(&s));
    s.object = e.get();
    return e;
  }
  void TearDown() override
  {
    for (OdDgElementStub& s : stubs)
      s.object.release();
  }
};
} // namespace

TEST_F(DgReactors, ReactorsRemovedOrAddedDuringABroadcastAreHandledSafely)
{
  OdDgElementPtr e = make();
  LogReactorPtr a = reactor(log, "a"), b = reactor(log, "b"), c = reactor(log, "c"), late = reactor(log, "late");
  e->addReactor(a.get());
  e->addReactor(b.get());
  e->addReactor(c.get());
  // a removes b and adds another while it hears: b is not told, the new
  // one not this time.
  a->onModified = [&](const OdDgElement*) {
    e->removeReactor(b.get());
    e->addReactor(late.get());
  };
  OdDgElementEventBroadcast(*e, kDgEventModified);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(e->getReactors().size(), 3u);
  // Exact classes only: these reactors answer the reactor base class.
  EXPECT_EQ(e->findReactor(OdDgElementReactor::desc()), a.get());
  EXPECT_EQ(e->findReactor(OdDgLine2d::desc()), nullptr);
  log.clear();
  OdDgElementEventBroadcast(*e, kDgEventErased, true);
  EXPECT_EQ(log, (std::vector<std::string>{"a erased", "c erased", "late erased"}));
}

// The list a broadcast walks holds the reactors it started with, however
// long: one taken off under the walk, whose last reference was the
// element's, is not told and lives until the walk is over.
TEST_F(DgReactors, AReactorTakenOffDuringABroadcastLivesUntilItEnds)
{
  for (int count : {3, 9})
  {
    SCOPED_TRACE(count);
    log.clear();
    OdDgElementPtr e = make();
    std::vector<LogReactorPtr> held;
    for (int i = 0; i < count; ++i)
    {
      held.push_back(reactor(log, "r" + std::to_string(i)));
      e->addReactor(held.back().get());
    }
    bool secondGone = false;
    held[1]->gone = &secondGone;
    LogReactorPtr late = reactor(log, "late");
    held[0]->onModified = [&](const OdDgElement*) {
      e->removeReactor(held[1].get());
      held[1].release();
      e->addReactor(late.get());
    };
    held.back()->onModified = [&](const OdDgElement*) { log.push_back(secondGone ? "r1 gone" : "r1 alive"); };
    OdDgElementEventBroadcast(*e, kDgEventModified);
    std::vector<std::string> expected{"r0"};
    for (int i = 2; i < count; ++i)
      expected.push_back("r" + std::to_string(i));
    expected.push_back("r1 alive");
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(e->getReactors().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(e->getReactors().back().get(), late.get());
  }
}

TEST_F(DgReactors, TheNotifyingMarkGoesEvenWhenAReactorThrows)
{
  OdDgElementPtr e = make();
  LogReactorPtr a = reactor(log, "a"), b = reactor(log, "b");
  a->onModified = [](const OdDgElement*) { throw std::runtime_error("reactor failed"); };
  e->addReactor(a.get());
  e->addReactor(b.get());
  EXPECT_THROW(OdDgElementEventBroadcast(*e, kDgEventModified), std::runtime_error);
  EXPECT_EQ(e->recordFlags() & OdDgRecordFlags::kNotifying, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(DgReactors, PersistentReactorsSkipTheElementItselfAndShrinkingLists)
{
  OdDgElementPtr e = make(), other = make("other"), third = make("third");
  e->addPersistentReactor(e->elementId());        // itself: never told
  e->addPersistentReactor(OdDgElementId());       // opens to nothing
  e->addPersistentReactor(other->elementId());
  e->addPersistentReactor(third->elementId());
  EXPECT_TRUE(e->hasPersistentReactor(other->elementId()));
  // The other element listens through a transient reactor of its own kind:
  // here the list is changed while it is walked.
  LogReactorPtr a = reactor(log, "a");
  a->onModified = [&](const OdDgElement*) {
    e->removePersistentReactor(third->elementId());
    e->removePersistentReactor(other->elementId());
  };
  e->addReactor(a.get());
  OdDgElementEventBroadcast(*e, kDgEventClosed);
  EXPECT_EQ(log, (std::vector<std::string>{"other heard 13", "third heard 13"}));
  log.clear();
  // Now a listener takes itself and the one after it off the list while
  // it hears: the walk reaches a position the live list no longer has and
  // says so instead of reading past it or ending quietly.
  static_cast<Listener*>(other.get())->onHeard = [&] {
    e->removePersistentReactor(third->elementId());
    e->removePersistentReactor(other->elementId());
  };
  try
  {
    OdDgElementEventBroadcast(*e, kDgEventModifiedLinkages);
    ADD_FAILURE() << "no error for a shrunk list";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eInvalidIndex);
  }
  EXPECT_EQ(e->recordFlags() & OdDgRecordFlags::kNotifying, 0);
  EXPECT_EQ(e->getPersistentReactors().size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"other heard 8"}));
  // The copy replaces what the array held, in the element's order.
  std::vector<OdDgElementId> out = {e->elementId(), e->elementId(), e->elementId()};
  e->getPersistentReactors(out);
  EXPECT_EQ(out, e->getPersistentReactors());
}

TEST_F(DgReactors, ErasedListenersHearToo)
{
  OdDgElementPtr e = make(), gone = make("gone"), here = make("here");
  stubs[1].setFlag(OdDgStubFlags::kErased);
  e->addPersistentReactor(gone->elementId());
  e->addPersistentReactor(here->elementId());
  OdDgElementEventBroadcast(*e, kDgEventModified);
  EXPECT_EQ(log, (std::vector<std::string>{"gone heard 5", "here heard 5"}));
}

TEST_F(DgReactors, HandOverMovesTheReactorsAndUndoMovesThemBack)
{
  OdDgElementPtr e = make(), listener = make();
  LogReactorPtr a = reactor(log, "a");
  e->addReactor(a.get());
  e->addPersistentReactor(listener->elementId());
  OdDgElementPtr replacement = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgUndoRecorder undo;
  const OdDgElementId id = e->elementId();
  odDgHandOver(*e, *replacement, &undo);
  EXPECT_TRUE(e->getReactors().empty());
  EXPECT_EQ(replacement->getReactors().size(), 1u);
  EXPECT_TRUE(replacement->hasPersistentReactor(listener->elementId()));
  undo.undoAll();
  OdDgElementPtr back = id.openObject();
  ASSERT_TRUE(back.get());
  EXPECT_EQ(back->getReactors().size(), 1u);
  EXPECT_TRUE(replacement->getReactors().empty());
}

TEST_F(DgReactors, PersistentReactorChangesPassTheWriteCheckAndAreNoGraphicsChange)
{
  OdDgElementPtr e = make(), other = make();
  e->setModified(false);
  e->addPersistentReactor(other->elementId());
  EXPECT_TRUE(e->isModified());
  EXPECT_EQ(e->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
  e->setModified(false);
  e->removePersistentReactor(other->elementId());
  EXPECT_TRUE(e->isModified());
  EXPECT_EQ(e->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
  EXPECT_TRUE(e->getPersistentReactors().empty());
  // Opened for read only: refused, the list as it was.
  e->addPersistentReactor(other->elementId());
  e->setOpenMode(kDgForRead);
  for (auto change : {std::function<void()>([&] { e->addPersistentReactor(other->elementId()); }),
                      std::function<void()>([&] { e->removePersistentReactor(other->elementId()); })})
  {
    try
    {
      change();
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& err)
    {
      EXPECT_EQ(err.code(), eNotOpenForWrite);
    }
    EXPECT_EQ(e->getPersistentReactors().size(), 1u);
  }
}

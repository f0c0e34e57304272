// Reference counting, smart pointers and interface queries.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "RxTestClasses.h"

namespace
{
class RxObjects : public ::testing::Test
{
protected:
  // A member and not SetUp code: gtest builds the fixture before SetUp and destroys it after
  // TearDown, so the classes are still there when TearDown counts the live objects.
  RxTestClassesScope m_classes;
  void SetUp() override { RxTestCircle::s_alive = 0; }
  // The pointers local to a test body are gone by now, so the live count must be back at zero.
  void TearDown() override { EXPECT_EQ(RxTestCircle::s_alive.load(), 0) << "objects leaked or freed twice"; }
};

// Runs f and returns the error it threw as a plain OdError, so only the base part of a derived
// error is kept. If f throws nothing, the test is marked failed and eOk is returned, which lets
// the caller carry on with its comparison.
template <class F>
OdError catchOdError(F f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e;
  }
  ADD_FAILURE() << "no OdError thrown";
  return OdError(eOk);
}
} // namespace

TEST_F(RxObjects, NewObjectHasOneReferenceAndDiesWithTheLast)
{
  RxTestCirclePtr p = RxTestCircle::createObject();
  EXPECT_EQ(p->numRefs(), 1);
  EXPECT_EQ(RxTestCircle::s_alive.load(), 1);
  {
    RxTestCirclePtr q = p;
    EXPECT_EQ(p->numRefs(), 2);
    // A reference taken by hand counts like a pointer's: 1 for p, 2 with q, 3 now. It must be
    // given back by hand as well, because no pointer will do it.
    p->addRef();
    EXPECT_EQ(p->numRefs(), 3);
    p->release();
  }
  EXPECT_EQ(p->numRefs(), 1);
  // The dot calls the pointer's own release, which gives up its reference and leaves it null. The
  // arrow used above calls the object's release and leaves the pointer set.
  p.release();
  EXPECT_TRUE(p.isNull());
  EXPECT_EQ(RxTestCircle::s_alive.load(), 0);
}

TEST_F(RxObjects, PseudoConstructorHandsOverTheOnlyReference)
{
  OdRxObjectPtr p = RxTestCircle::pseudoConstructor();
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->numRefs(), 1);
  EXPECT_EQ(p->isA(), RxTestCircle::desc());
  EXPECT_TRUE(RxTestShape::pseudoConstructor().isNull()) << "an abstract class creates nothing";
}

TEST_F(RxObjects, ConcurrentReleasesDestroyExactlyOnce)
{
  for (int round = 0; round < 20; ++round)
  {
    // detach hands out the object with its one reference, so each round starts at a count of 1.
    RxTestCircle* pRaw = RxTestCircle::createObject().detach();
    const int kThreads = 8, kPerThread = 500;
    // The threads make 8 * 500 = 4000 releases. One reference exists already, so 3999 are added
    // and exactly the last release reaches zero.
    for (int i = 0; i < kThreads * kPerThread - 1; ++i)
      pRaw->addRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([pRaw] {
        // kPerThread needs no capture, being a constant with a value known at compile time.
        for (int i = 0; i < kPerThread; ++i)
          pRaw->release();
      });
    for (auto& t : threads)
      t.join();
    // Read only after all threads have joined. ASSERT ends the test at the first bad round.
    ASSERT_EQ(RxTestCircle::s_alive.load(), 0);
  }
}

TEST_F(RxObjects, StaticObjectCountsNothing)
{
  {
    // This object ends with its block and not with its count, so its reference calls must have no
    // effect.
    OdStaticRxObject<RxTestCircle> circle;
    EXPECT_EQ(circle.numRefs(), 1);
    for (int i = 0; i < 5; ++i)
      circle.addRef();
    // Ten releases against five added references would destroy a counted object.
    for (int i = 0; i < 10; ++i)
      circle.release();
    EXPECT_EQ(circle.numRefs(), 1);
    RxTestCirclePtr p(&circle);
    p.release();
    // The pointer is gone but the object is still alive; only the end of the block destroys it.
    EXPECT_EQ(RxTestCircle::s_alive.load(), 1);
  }
  EXPECT_EQ(RxTestCircle::s_alive.load(), 0);
}

TEST_F(RxObjects, AttachTakesOverTheCallersReference)
{
  RxTestCircle* pRaw = RxTestCircle::createObject().detach();
  EXPECT_EQ(pRaw->numRefs(), 1);
  {
    // With kOdRxAttach the pointer adds no reference of its own, so the count stays 1 and the end
    // of the block destroys the object.
    RxTestCirclePtr p(pRaw, kOdRxAttach);
    EXPECT_EQ(pRaw->numRefs(), 1);
  }
  EXPECT_EQ(RxTestCircle::s_alive.load(), 0);
}

TEST_F(RxObjects, AssigningAnObjectToItselfKeepsIt)
{
  RxTestCirclePtr p = RxTestCircle::createObject();
  // p holds the only reference. An assignment that released the old object before securing the new
  // one would destroy it here.
  p = p.get();
  p = p;
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->numRefs(), 1);
}

TEST_F(RxObjects, ConversionBetweenClasses)
{
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  OdRxObjectPtr pObj = pCircle;
  EXPECT_EQ(pCircle->numRefs(), 2);

  // Down the chain by query.
  RxTestShapePtr pShape = pObj;
  EXPECT_EQ(pShape.get(), pCircle.get());
  EXPECT_EQ(pCircle->numRefs(), 3);

  // Null stays null, with no error.
  OdRxObjectPtr pNull;
  RxTestShapePtr pShapeNull = pNull;
  EXPECT_TRUE(pShapeNull.isNull());

  // Another class: the error carries both classes.
  try
  {
    // pObj is typed as OdRxObject, so the class can only be checked at run time, by asking the
    // object.
    RxTestOtherPtr pOther = pObj;
    ADD_FAILURE() << "no error";
  }
  catch (const OdError_NotThatKindOfClass& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
    // The object's actual class is reported, not the OdRxObject type of the pointer it was
    // converted from.
    EXPECT_EQ(e.fromClass(), RxTestCircle::desc());
    EXPECT_EQ(e.toClass(), RxTestOther::desc());
  }
  EXPECT_EQ(pCircle->numRefs(), 3) << "a failed conversion keeps no reference";
}

TEST_F(RxObjects, AttachingConversionReleasesEvenWhenItFails)
{
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  pCircle->addRef(); // the reference the conversion is handed
  // The count is 2 before this line. The failed conversion must still use up the reference it was
  // handed, which gives 1.
  EXPECT_THROW(RxTestOtherPtr(static_cast<OdRxObject*>(pCircle.get()), kOdRxAttach), OdError_NotThatKindOfClass);
  EXPECT_EQ(pCircle->numRefs(), 1);
  pCircle->addRef();
  {
    // The successful case: the count is 2 again, the conversion takes over one reference without
    // adding any, and the end of the block gives it back.
    RxTestShapePtr pShape(static_cast<OdRxObject*>(pCircle.get()), kOdRxAttach);
    EXPECT_EQ(pCircle->numRefs(), 2);
  }
  EXPECT_EQ(pCircle->numRefs(), 1);
}

TEST_F(RxObjects, CastAnswersNullInsteadOfThrowing)
{
  RxTestArcPtr pArc = RxTestArc::createObject();
  EXPECT_EQ(RxTestCircle::cast(pArc).get(), pArc.get());
  EXPECT_EQ(RxTestShape::cast(pArc).get(), pArc.get());
  EXPECT_TRUE(RxTestOther::cast(pArc).isNull());
  EXPECT_TRUE(RxTestOther::cast(nullptr).isNull());
  // The pointers that cast returned were temporaries and dropped their references at the end of
  // their statements.
  EXPECT_EQ(pArc->numRefs(), 1);
}

TEST_F(RxObjects, QueryX)
{
  RxTestArcPtr pArc = RxTestArc::createObject();
  // The null class and the unrelated class must give null, while the object's own class and each
  // of its ancestors must give the object itself.
  struct Case
  {
    const char* name;
    OdRxClass* pClass;
    bool answersSelf;
  } cases[] = {
    {"null", nullptr, false},
    {"own class", RxTestArc::desc(), true},
    {"parent", RxTestCircle::desc(), true},
    {"grandparent", RxTestShape::desc(), true},
    {"root", OdRxObject::desc(), true},
    {"unrelated", RxTestOther::desc(), false},
  };
  for (const Case& c : cases)
  {
    // A successful query adds a reference for the caller, taking the count from 1 to 2. An
    // unsuccessful one leaves it at 1.
    OdRxObject* pRes = pArc->queryX(c.pClass);
    if (c.answersSelf)
    {
      EXPECT_EQ(pRes, static_cast<OdRxObject*>(pArc.get())) << c.name;
      EXPECT_EQ(pArc->numRefs(), 2) << c.name;
      // queryX returns a raw pointer, so its reference is given back by hand. Otherwise the next
      // row would not start at 1.
      pRes->release();
    }
    else
    {
      EXPECT_EQ(pRes, nullptr) << c.name;
      EXPECT_EQ(pArc->numRefs(), 1) << c.name;
    }
  }
}

TEST_F(RxObjects, StrictQueryReportsItsTwoErrors)
{
  RxTestCirclePtr p = RxTestCircle::createObject();
  // x is the throwing form of queryX: a null class and a foreign class, both answered with null
  // there, are two different errors here.
  EXPECT_EQ(catchOdError([&] { p->x(nullptr); }).code(), eInvalidInput);
  EXPECT_EQ(catchOdError([&] { p->x(RxTestOther::desc()); }).code(), eNotThatKindOfClass);
  OdRxObject* pSelf = p->x(RxTestShape::desc());
  EXPECT_EQ(pSelf, static_cast<OdRxObject*>(p.get()));
  pSelf->release();
  EXPECT_EQ(p->numRefs(), 1);
}

TEST_F(RxObjects, KindOfFollowsTheParentChain)
{
  RxTestArcPtr pArc = RxTestArc::createObject();
  EXPECT_TRUE(pArc->isKindOf(RxTestArc::desc()));
  EXPECT_TRUE(pArc->isKindOf(RxTestShape::desc()));
  EXPECT_TRUE(pArc->isKindOf(OdRxObject::desc()));
  EXPECT_FALSE(pArc->isKindOf(RxTestOther::desc()));
  EXPECT_FALSE(pArc->isKindOf(nullptr));
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  // The relation runs upwards only: a parent is not a kind of its child.
  EXPECT_FALSE(pCircle->isKindOf(RxTestArc::desc()));
}

TEST_F(RxObjects, NotThatKindOfClassNamesTheClasses)
{
  RxTestCirclePtr p = RxTestCircle::createObject();
  const OdError e = catchOdError([&] { p->x(RxTestOther::desc()); });
  const OdString text = e.description();
  // find gives a position, so 0 or more means that the name occurs in the text.
  EXPECT_GE(text.find(L"RxTestCircle"), 0) << text.toUtf8();
  EXPECT_GE(text.find(L"RxTestOther"), 0) << text.toUtf8();
}

namespace
{
// A first base that does not lead to OdRxObject, as the implementation bases
// of two-base objects.
struct RxTestPlainBase
{
  // Counts destructions of the first base, which shows whether a release made through the second
  // base destroyed the complete object.
  static int s_destroyed;
  virtual ~RxTestPlainBase() { ++s_destroyed; }
  virtual int plainValue() const { return 7; }
};
int RxTestPlainBase::s_destroyed = 0;

// Derives from the counting wrapper of its interface (second base) and is
// itself created inside a counting wrapper of its own: one live count.
class RxTestTwoBaseImpl : public RxTestPlainBase, public OdRxObjectImpl<RxTestCircle, RxTestCircle>
{
};
} // namespace

TEST_F(RxObjects, NestedWrapperThroughItsSecondBaseCountsOnceAndDiesWhole)
{
  RxTestPlainBase::s_destroyed = 0;
  // Two counting wrappers are nested here: the outer one around RxTestTwoBaseImpl, and the one
  // that class already derives from.
  RxTestCirclePtr pIface = OdRxObjectImpl<RxTestTwoBaseImpl, RxTestCircle>::createObject();
  auto* pImpl = static_cast<RxTestTwoBaseImpl*>(pIface.get());
  // Both sides are cast to void pointers to compare raw addresses. Comparing the typed pointers
  // would convert one to the other's type first and hide the offset.
  ASSERT_NE(static_cast<const void*>(pIface.get()), static_cast<const void*>(pImpl))
    << "the interface is not the start of the object";
  EXPECT_EQ(pIface->numRefs(), 1);
  EXPECT_EQ(pImpl->plainValue(), 7);

  // Counting through the interface and through the complete object act on
  // the same counter.
  pImpl->addRef();
  EXPECT_EQ(pIface->numRefs(), 2);
  EXPECT_EQ(pImpl->numRefs(), 2);
  pIface->release();
  EXPECT_EQ(pImpl->numRefs(), 1);
  // RxTestTwoBaseImpl declares no class of its own, so the object reports that of its interface.
  EXPECT_EQ(pIface->isA(), RxTestCircle::desc());

  pIface.release();
  EXPECT_EQ(RxTestPlainBase::s_destroyed, 1) << "the last release destroys the whole object once";
}

TEST_F(RxObjects, FailedConversionErrorOutlivesTheClasses)
{
  RxTestCirclePtr p = RxTestCircle::createObject();
  // Declared outside the try block so that a copy of the caught error survives the handler.
  OdError_NotThatKindOfClass e(nullptr, nullptr);
  try
  {
    RxTestOtherPtr pOther(static_cast<OdRxObject*>(p.get()));
    ADD_FAILURE() << "no error";
  }
  catch (const OdError_NotThatKindOfClass& caught)
  {
    e = caught;
  }
  // Copying into the base type drops the derived part, and the description must still name the
  // class.
  const OdError sliced = e;
  // A module stop removes the class while the error is still held.
  RxTestOther::rxUninit();
  EXPECT_FALSE(odrxClassDictionary()->has(OdString(L"RxTestOther")));
  const OdString text = sliced.description();
  EXPECT_GE(text.find(L"RxTestOther"), 0) << text.toUtf8();
  // The error must still give a usable class after the dictionary has dropped it. ASSERT protects
  // the dereference below.
  ASSERT_NE(e.toClass(), nullptr);
  EXPECT_EQ(e.toClass()->name(), OdString(L"RxTestOther"));
}

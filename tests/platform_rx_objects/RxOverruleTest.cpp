// Overrule registration, order, applicability and the successor chain.

#include <gtest/gtest.h>

#include <string>

#include "OdError.h"
#include "OdRxOverrule.h"
#include "RxTestClasses.h"

// A family ("sides" overrules) with a default operation that walks the rest
// of the chain the way every family's defaults do.
class RxTestSidesOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(RxTestSidesOverrule)
public:
  // Looks from its own successor onwards for the next overrule that applies and calls its virtual
  // sides, which normally ends up here again one step further on. When none is left, the shape's
  // own answer ends the recursion.
  virtual int sides(const RxTestShape* pShape)
  {
    // The cast below relies on the chain holding overrules of this one family.
    if (OdRxOverrule* pNext = findApplicable(successor(), pShape))
      return static_cast<RxTestSidesOverrule*>(pNext)->sides(pShape);
    return pShape->sides();
  }
};
RX_NO_CONS_DEFINE_MEMBERS(RxTestSidesOverrule, OdRxOverrule)

// A concrete overrule of that family: adds its amount, when it applies, and
// passes on to its successor.
class RxTestAdder : public RxTestSidesOverrule
{
  RX_DECLARE_MEMBERS(RxTestAdder)
public:
  int amount = 0;
  bool applies = true;
  std::string* pLog = nullptr;
  bool isApplicable(const OdRxObject*) const override { return applies; }
  // Logs before passing on, so the log shows the order of the calls. With the chain 10, 1, 100 and
  // a shape that answers 0, the result is 10 + (1 + (100 + 0)) = 111 and the log is "10;1;100;".
  int sides(const RxTestShape* pShape) override
  {
    if (pLog)
      *pLog += std::to_string(amount) + ";";
    // The qualified name calls the family default directly. An unqualified call would be virtual
    // and come straight back here without end.
    return amount + RxTestSidesOverrule::sides(pShape);
  }
};
RX_NO_CONS_DEFINE_MEMBERS(RxTestAdder, RxTestSidesOverrule)

namespace
{
// The subject side: what an overrulable operation does.
int overruledSides(const RxTestShape* pShape)
{
  // With the switch off the list is not looked at, even if overrules are registered.
  if (OdRxOverrule::isOverruling())
  {
    // The list belongs to the object's actual class and one family. findApplicable skips the
    // overrules at its front that decline, and null means that the shape answers itself.
    if (OdRxOverrule* p =
          OdRxOverrule::findApplicable(pShape->isA()->overrules(RxTestSidesOverrule::desc()), pShape))
      return static_cast<RxTestSidesOverrule*>(p)->sides(pShape);
  }
  return pShape->sides();
}

class RxOverrules : public ::testing::Test
{
protected:
  RxTestClassesScope m_classes;
  // Fixture members whose count never frees them, so TearDown has to take them off the lists
  // before the fixture is destroyed.
  OdStaticRxObject<RxTestAdder> m_add1, m_add10, m_add100;
  std::string m_log;

  void SetUp() override
  {
    RxTestSidesOverrule::rxInit();
    RxTestAdder::rxInit();
    m_add1.amount = 1;
    m_add10.amount = 10;
    m_add100.amount = 100;
    m_add1.pLog = m_add10.pLog = m_add100.pLog = &m_log;
    // The switch is global, so TearDown turns it off again for the tests that follow.
    OdRxOverrule::setIsOverruling(true);
  }
  void TearDown() override
  {
    OdRxOverrule::setIsOverruling(false);
    for (OdRxOverrule* p : {&m_add1, &m_add10, &m_add100})
    {
      // No test adds all three to RxTestShape in every case, and removing an absent one throws, so
      // that error is ignored. Only RxTestShape is cleared here: a test that uses another class
      // must remove its overrules itself.
      try
      {
        OdRxOverrule::removeOverrule(RxTestShape::desc(), p);
      }
      catch (const OdError&)
      {
      }
    }
    // Only after the overrules are off the lists, and the derived class before its parent.
    RxTestAdder::rxUninit();
    RxTestSidesOverrule::rxUninit();
  }
};
} // namespace

TEST_F(RxOverrules, FamilyIsTheClassBelowOdRxOverrule)
{
  EXPECT_EQ(OdRxOverrule::familyOf(RxTestAdder::desc()), RxTestSidesOverrule::desc());
  EXPECT_EQ(OdRxOverrule::familyOf(RxTestSidesOverrule::desc()), RxTestSidesOverrule::desc());
  // The root belongs to no family, and neither does a class outside the overrule tree.
  EXPECT_EQ(OdRxOverrule::familyOf(OdRxOverrule::desc()), nullptr);
  EXPECT_EQ(OdRxOverrule::familyOf(RxTestShape::desc()), nullptr);
}

TEST_F(RxOverrules, OrderHeadAndTailAndTheWholeChainRuns)
{
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add1);
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add10);            // at the head
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add100, true);     // at the tail
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  // The list grows as 1, then 10,1, then 10,1,100. It was registered on the parent class and must
  // reach a circle too.
  EXPECT_EQ(overruledSides(pCircle), 111);
  EXPECT_EQ(m_log, "10;1;100;");
}

TEST_F(RxOverrules, InapplicableOverrulesAreSkippedAlongTheChain)
{
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add1, true);
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add10, true);
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add100, true);
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  // All three were added at the tail, so the order is 1, 10, 100. The first row skips the middle
  // one: 1 + 100 = 101. In the last row none applies and the circle's own 0 remains.
  struct Case
  {
    bool a1, a10, a100;
    int expected;
    const char* log;
  } cases[] = {
    {true, false, true, 101, "1;100;"},
    {false, true, false, 10, "10;"},
    {false, false, false, 0, ""},
  };
  for (const Case& c : cases)
  {
    m_log.clear();
    m_add1.applies = c.a1;
    m_add10.applies = c.a10;
    m_add100.applies = c.a100;
    EXPECT_EQ(overruledSides(pCircle), c.expected);
    EXPECT_EQ(m_log, c.log);
  }
}

TEST_F(RxOverrules, SwitchOffMeansNoOverrule)
{
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add1);
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  OdRxOverrule::setIsOverruling(false);
  EXPECT_EQ(overruledSides(pCircle), 0);
  EXPECT_TRUE(m_log.empty());
  // hasOverrule reports registration and does not depend on the switch.
  EXPECT_TRUE(OdRxOverrule::hasOverrule(pCircle, RxTestAdder::desc()));
}

TEST_F(RxOverrules, ReachDescendantsPresentAndFutureButNotOtherClasses)
{
  OdRxOverrule::addOverrule(RxTestCircle::desc(), &m_add1);
  EXPECT_NE(RxTestArc::desc()->overrules(RxTestSidesOverrule::desc()), nullptr);
  // Registration reaches down to derived classes, not up to the parent.
  EXPECT_EQ(RxTestShape::desc()->overrules(RxTestSidesOverrule::desc()), nullptr);

  // A class registered afterwards starts with its parent's overrules.
  RxTestArc::rxUninit();
  RxTestArc::rxInit();
  RxTestArcPtr pArc = RxTestArc::createObject();
  EXPECT_EQ(overruledSides(pArc), 1);

  // Removal from the parent class must also reach the class that took over its list on
  // registration.
  OdRxOverrule::removeOverrule(RxTestCircle::desc(), &m_add1);
  EXPECT_EQ(overruledSides(pArc), 0);
  EXPECT_EQ(RxTestArc::desc()->overrules(RxTestSidesOverrule::desc()), nullptr);
}

TEST_F(RxOverrules, RegistrationErrors)
{
  // Turns a call into its error code, with eOk when nothing is thrown, so that each case fits on
  // one line.
  auto codeOf = [](auto f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(codeOf([&] { OdRxOverrule::addOverrule(nullptr, &m_add1); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdRxOverrule::addOverrule(RxTestShape::desc(), nullptr); }), eInvalidInput);
  OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add1);
  EXPECT_EQ(codeOf([&] { OdRxOverrule::addOverrule(RxTestShape::desc(), &m_add1); }), eDuplicateKey);
  EXPECT_EQ(codeOf([&] { OdRxOverrule::removeOverrule(RxTestShape::desc(), &m_add10); }), eKeyNotFound);
  // The list keeps a reference on a counted overrule until it is removed.
  OdSmartPtr<RxTestAdder> pCounted(new OdRxObjectImpl<RxTestAdder>, kOdRxAttach);
  OdRxOverrule::addOverrule(RxTestOther::desc(), pCounted);
  // One reference is held by the pointer and one by the list.
  EXPECT_EQ(pCounted->numRefs(), 2);
  // TearDown clears only RxTestShape, so this one has to be removed here.
  OdRxOverrule::removeOverrule(RxTestOther::desc(), pCounted);
  EXPECT_EQ(pCounted->numRefs(), 1);
}

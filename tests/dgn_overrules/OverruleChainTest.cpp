// Overrule bases pass each operation to the next applicable overrule and
// finally to the element; highlight, close and the visibility setter keep
// their own rules. The grip-point extension base answers "not implemented".
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"

#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"
#include "module/DgModule.h"
#include "elements/DgOverrules.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

namespace
{
// A line that reports which of its own operations ran.
class TracedLine : public OdDgLine2d
{
public:
  mutable std::vector<std::string> calls;
  OdResult closeAnswer = eOk;

  void subHighlight(bool, const OdDbBaseFullSubentPath*, bool) const override { calls.push_back("highlight"); }
  OdResult subClose() override
  {
    calls.push_back("close");
    return closeAnswer;
  }
  OdResult subMoveGripPointsAt(const OdDgIndexArray& indices, const OdGeVector3d&) override
  {
    calls.push_back("move grips " + std::to_string(indices.size()));
    return eInvalidIndex;
  }
  void subGripStatusChanged(OdUInt32 status) override { calls.push_back("grip status " + std::to_string(status)); }
  OdResult subSetPropertyBit7(bool on, bool children) override
  {
    calls.push_back("set bit 7");
    return OdDgLine2d::subSetPropertyBit7(on, children);
  }
  void subPropertiesHook() override { calls.push_back("properties"); }
};

// Overrules that apply to every subject unless told otherwise and note
// their calls in a shared log before doing what their base does.
template <class Base>
class Applicable : public Base
{
public:
  bool applies = true;
  bool isApplicable(const OdRxObject*) const override { return applies; }
};

class NotingGrip : public Applicable<OdDgGripOverrule>
{
public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  OdResult moveGripPointsAt(OdDgElement* e, const OdDgIndexArray& i, const OdGeVector3d& v) override
  {
    log->push_back(name);
    return OdDgGripOverrule::moveGripPointsAt(e, i, v);
  }
};

class NotingVisibility : public Applicable<OdDgVisibilityOverrule>
{
public:
  std::vector<std::string>* log = nullptr;
  OdResult setPropertyBit7(OdDgGraphicsElement* e, bool on, bool children) override
  {
    log->push_back("overrule set bit 7");
    // Taking the call over: nothing passed on from here.
    (void)e, (void)on, (void)children;
    return eNotApplicable;
  }
  bool getPropertyBit7(const OdDgGraphicsElement*) override { return true; }
};

class OverruleScope
{
public:
  OverruleScope(OdRxClass* cls) : m_cls(cls) { OdRxOverrule::setIsOverruling(true); }
  ~OverruleScope()
  {
    for (OdRxOverrule* o : m_added)
      OdRxOverrule::removeOverrule(m_cls, o);
    OdRxOverrule::setIsOverruling(false);
  }
  void add(OdRxOverrule* o)
  {
    OdRxOverrule::addOverrule(m_cls, o, true);
    m_added.push_back(o);
  }

private:
  OdRxClass* m_cls;
  std::vector<OdRxOverrule*> m_added;
};

template <class T>
OdSmartPtr<T> make()
{
  return OdRxObjectImpl<T>::createObject();
}

class DgOverruleChain : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<TracedLine> line = make<TracedLine>();
};
} // namespace

TEST_F(DgOverruleChain, AGripOverruleAloneReachesTheElementWithItsAnswer)
{
  auto grip = make<NotingGrip>();
  std::vector<std::string> log;
  grip->log = &log;
  grip->name = "grip";
  OverruleScope scope(OdDgLine2d::desc());
  scope.add(grip.get());
  EXPECT_EQ(line->moveGripPointsAt(OdDgIndexArray{1, 2}, OdGeVector3d(1, 0, 0)), eInvalidIndex);
  EXPECT_EQ(log, std::vector<std::string>{"grip"});
  EXPECT_EQ(line->calls, std::vector<std::string>{"move grips 2"});
  // The notification reaches the element through the default too.
  line->gripStatusChanged(7);
  EXPECT_EQ(line->calls.back(), "grip status 7");
}

TEST_F(DgOverruleChain, TheChainSkipsOverrulesThatDoNotApplyAndRunsTheElementOnce)
{
  auto first = make<NotingGrip>(), skipped = make<NotingGrip>(), last = make<NotingGrip>();
  std::vector<std::string> log;
  first->log = skipped->log = last->log = &log;
  first->name = "first";
  skipped->name = "skipped";
  last->name = "last";
  skipped->applies = false;
  OverruleScope scope(OdDgLine2d::desc());
  scope.add(first.get());
  scope.add(skipped.get());
  scope.add(last.get());
  EXPECT_EQ(line->moveGripPointsAt(OdDgIndexArray{0}, OdGeVector3d()), eInvalidIndex);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(line->calls.size(), 1u);
  // Switched off, the element answers alone.
  OdRxOverrule::setIsOverruling(false);
  log.clear();
  line->moveGripPointsAt(OdDgIndexArray{0}, OdGeVector3d());
  EXPECT_TRUE(log.empty());
  OdRxOverrule::setIsOverruling(true);
}

TEST_F(DgOverruleChain, TwoDefaultHighlightOverrulesRunTheElementsHighlightTwice)
{
  auto a = make<Applicable<OdDgHighlightOverrule>>(), b = make<Applicable<OdDgHighlightOverrule>>();
  OverruleScope scope(OdDgLine2d::desc());
  scope.add(a.get());
  scope.add(b.get());
  line->highlight(true);
  EXPECT_EQ(line->calls, (std::vector<std::string>{"highlight", "highlight"}));
}

TEST_F(DgOverruleChain, CloseThroughAnOverruleAnswersOkWhateverTheHookSays)
{
  auto close = make<Applicable<OdDgElementOverrule>>();
  OverruleScope scope(OdDgLine2d::desc());
  scope.add(close.get());
  line->closeAnswer = eInvalidInput;
  // Outside any database there is nothing to close: neither the overrule
  // nor the element hears of it.
  EXPECT_EQ(line->downgradeOpen(), eOk);
  EXPECT_TRUE(line->calls.empty());
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  ASSERT_FALSE(db->addElement(line.get(), 0).isNull());
  line->calls.clear();
  EXPECT_EQ(line->downgradeOpen(), eOk);
  EXPECT_EQ(line->calls, std::vector<std::string>{"close"});
}

TEST_F(DgOverruleChain, DefaultsReachTheElementsOwnAnswers)
{
  auto transform = make<Applicable<OdDgTransformOverrule>>();
  auto geometry = make<Applicable<OdDgGeometryOverrule>>();
  auto snap = make<Applicable<OdDgOsnapOverrule>>();
  auto properties = make<Applicable<OdDgPropertiesOverrule>>();
  OverruleScope scope(OdDgLine2d::desc());
  for (OdRxOverrule* o : {static_cast<OdRxOverrule*>(transform.get()), static_cast<OdRxOverrule*>(geometry.get()),
                          static_cast<OdRxOverrule*>(snap.get()), static_cast<OdRxOverrule*>(properties.get())})
    scope.add(o);
  EXPECT_TRUE(line->transformTestA());
  EXPECT_FALSE(line->transformTestB());
  EXPECT_TRUE(line->isSnappable());
  OdGeExtents3d a, b;
  EXPECT_EQ(line->getGeomExtentsForView(OdDgElementId(), a), line->subGetGeomExtentsForView(OdDgElementId(), b));
  OdGePoint3dArray points;
  // No intersection extension: the element cannot answer.
  EXPECT_EQ(line->intersectWith(line.get(), 0, points), eNotImplementedYet);
  EXPECT_EQ(line->intersectWith(line.get(), 0, OdGeMatrix3d(), points), eNotImplementedYet);
  OdDgGripDataArray grips;
  EXPECT_EQ(line->getGripData(grips, 1.0, 3, OdGeVector3d(0, 0, 1), 0), eNotImplementedYet);
  EXPECT_EQ(line->moveGripDataAt(grips, OdGeVector3d(), 0), eNotImplementedYet);
  line->propertiesHook();
  EXPECT_EQ(line->calls, std::vector<std::string>{"properties"});
}

TEST_F(DgOverruleChain, AVisibilitySetterOverruleIsFollowedByTheElementsSetter)
{
  // The first overrule passes on; the second takes the call over, and the
  // element's own setter still runs after it.
  auto passing = make<Applicable<OdDgVisibilityOverrule>>();
  auto taking = make<NotingVisibility>();
  std::vector<std::string> log;
  taking->log = &log;
  EXPECT_FALSE(line->getPropertyBit7());
  OverruleScope scope(OdDgLine2d::desc());
  scope.add(passing.get());
  scope.add(taking.get());
  EXPECT_TRUE(line->getPropertyBit7()); // the second overrule answers
  // The element's answer is the result, not the overrule's.
  EXPECT_EQ(line->setPropertyBit7(true, false), eOk);
  EXPECT_EQ(log, std::vector<std::string>{"overrule set bit 7"});
  EXPECT_EQ(line->calls, std::vector<std::string>{"set bit 7"});
  OdRxOverrule::setIsOverruling(false);
  EXPECT_TRUE(line->getPropertyBit7());
  EXPECT_TRUE(line->getInvisibleFlag());
  OdRxOverrule::setIsOverruling(true);
}

TEST_F(DgOverruleChain, ThePropertyBitReadsFalseWithoutADisplayBlock)
{
  // An element without a display block: the graphics base over a
  // non-graphic record.
  class Bare : public OdDgGraphicsElement
  {
  public:
    Bare() { initNewRecord(66, 0, false); }
  };
  auto bare = make<Bare>();
  EXPECT_FALSE(bare->getPropertyBit7());
}

TEST_F(DgOverruleChain, TheGripPointsExtensionBaseImplementsNothing)
{
  auto pe = make<OdDgGripPointsPE>();
  OdGePoint3dArray points;
  OdDgGripDataArray grips;
  const OdDgSnapQuery query;
  EXPECT_EQ(pe->getGripPoints(line.get(), points), eNotImplementedYet);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(pe->moveGripPointsAt(line.get(), OdDgIndexArray{0}, OdGeVector3d()), eNotImplementedYet);
  EXPECT_EQ(pe->getGripData(line.get(), grips, 0.0, 0, OdGeVector3d(), 0), eNotImplementedYet);
  EXPECT_EQ(pe->moveGripDataAt(line.get(), grips, OdGeVector3d(), 0), eNotImplementedYet);
  EXPECT_EQ(pe->getStretchPoints(line.get(), points), eNotImplementedYet);
  EXPECT_EQ(pe->moveStretchPointsAt(line.get(), OdDgIndexArray{0}, OdGeVector3d()), eNotImplementedYet);
  EXPECT_EQ(pe->getOsnapPoints(line.get(), query, points), eNotImplementedYet);
  EXPECT_EQ(pe->getOsnapPointsWithInsertion(line.get(), query, OdGeMatrix3d(), points), eNotImplementedYet);
  EXPECT_TRUE(points.empty());
}

TEST_F(DgOverruleChain, ClassGlueRegistersOnceAndRefusesTwice)
{
  auto codeOf = [](void (*f)()) {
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
  struct Glue
  {
    const char* name;
    OdRxClass* (*desc)();
    void (*init)();
    void (*uninit)();
    OdRxClass* parent;
  } glue[] = {
      {"OdDgGripPointsPE", &OdDgGripPointsPE::desc, [] { OdDgGripPointsPE::rxInit(); },
       [] { OdDgGripPointsPE::rxUninit(); }, OdRxObject::desc()},
      {"OdDgElementXDataPE", &OdDgElementXDataPE::desc, [] { OdDgElementXDataPE::rxInit(); },
       [] { OdDgElementXDataPE::rxUninit(); }, OdRxObject::desc()},
      {"OdDgElementIntersectionPE", &OdDgElementIntersectionPE::desc, [] { OdDgElementIntersectionPE::rxInit(); },
       [] { OdDgElementIntersectionPE::rxUninit(); }, OdRxObject::desc()},
      {"OdDgVisibilityOverrule", &OdDgVisibilityOverrule::desc, [] { OdDgVisibilityOverrule::rxInit(); },
       [] { OdDgVisibilityOverrule::rxUninit(); }, OdRxOverrule::desc()},
      {"OdDgPropertiesOverrule", &OdDgPropertiesOverrule::desc, [] { OdDgPropertiesOverrule::rxInit(); },
       [] { OdDgPropertiesOverrule::rxUninit(); }, OdRxOverrule::desc()},
  };
  for (const Glue& g : glue)
  {
    SCOPED_TRACE(g.name);
    OdRxClass* cls = g.desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->name(), OdString(g.name));
    EXPECT_EQ(cls->myParent(), g.parent);
    // Abstract: the class makes no object (the platform's factory refuses).
    bool made = true;
    try
    {
      made = !cls->create().isNull();
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotApplicable);
      made = false;
    }
    EXPECT_FALSE(made);
    EXPECT_EQ(codeOf(g.init), eExtendedError);
    EXPECT_EQ(codeOf(g.uninit), eOk);
    EXPECT_EQ(g.desc(), nullptr);
    EXPECT_EQ(codeOf(g.uninit), eNotInitializedYet);
    EXPECT_EQ(codeOf(g.init), eOk);
  }
}

// The invisible flag, intersections and the properties hook of graphic
// elements go to the overrules of their class first.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <string>
#include <vector>

#include "elements/DgGraphicsElementPE.h"
#include "elements/DgOverrules.h"
#include "OdGePlane.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

using namespace levelfixture;

namespace
{
class TestVisibility : public OdDgVisibilityOverrule
{
public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  bool applies = true;
  bool callDefault = true;
  bool isApplicable(const OdRxObject*) const override { return applies; }
  bool getInvisibleFlag(const OdDgGraphicsElement* e) override
  {
    log->push_back(name + " get");
    return callDefault ? OdDgVisibilityOverrule::getInvisibleFlag(e) : true;
  }
  OdResult setInvisibleFlag(OdDgGraphicsElement* e, bool invisible, bool children) override
  {
    log->push_back(name + " set");
    return callDefault ? OdDgVisibilityOverrule::setInvisibleFlag(e, invisible, children) : eNotApplicable;
  }
};

class TestProperties : public OdDgPropertiesOverrule
{
public:
  int calls = 0;
  bool isApplicable(const OdRxObject*) const override { return true; }
  void propertiesOverruleHook(OdDgGraphicsElement* e) override
  {
    ++calls;
    OdDgPropertiesOverrule::propertiesOverruleHook(e);
  }
};

class TestIntersections : public OdDgElementIntersectionPE
{
public:
  mutable const OdDgElement* lastOther = nullptr;
  mutable OdDgIntersect lastKind = kDgOnBothOperands;
  mutable OdGiSelectionMarker lastMarkers[2] = {0, 0};
  mutable bool planar = false;
  OdResult intersectWith(const OdDgGraphicsElement*, const OdDgElement* other, OdDgIntersect kind,
                         OdGePoint3dArray& points, OdGiSelectionMarker a, OdGiSelectionMarker b) const override
  {
    lastOther = other;
    lastKind = kind;
    lastMarkers[0] = a;
    lastMarkers[1] = b;
    planar = false;
    points.append(OdGePoint3d(1, 2, 3));
    return eOk;
  }
  OdResult intersectWith(const OdDgGraphicsElement*, const OdDgElement* other, OdDgIntersect kind, const OdGePlane&,
                         OdGePoint3dArray&, OdGiSelectionMarker, OdGiSelectionMarker) const override
  {
    lastOther = other;
    lastKind = kind;
    planar = true;
    return eInvalidInput;
  }
};

class GraphicOverrules : public DatabaseTest
{
protected:
  void TearDown() override
  {
    for (const OdRxOverrulePtr& o : added)
      OdRxOverrule::removeOverrule(OdDgLine3d::desc(), o.get());
    OdRxOverrule::setIsOverruling(false);
  }
  void addOverrule(OdRxOverrule* o)
  {
    OdRxOverrule::addOverrule(OdDgLine3d::desc(), o);
    added.push_back(OdRxOverrulePtr(o));
  }
  std::vector<OdRxOverrulePtr> added;
};
} // namespace

TEST_F(GraphicOverrules, InvisibleFlagGoesThroughTheChainToTheElement)
{
  std::vector<std::string> log;
  OdSmartPtr<TestVisibility> skipped = OdRxObjectImpl<TestVisibility>::createObject();
  skipped->log = &log;
  skipped->name = "skipped";
  skipped->applies = false;
  OdSmartPtr<TestVisibility> first = OdRxObjectImpl<TestVisibility>::createObject();
  first->log = &log;
  first->name = "first";
  addOverrule(skipped.get());
  addOverrule(first.get());
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();

  // Overruling off: the element alone.
  EXPECT_EQ(line->setInvisibleFlag(true, false), eOk);
  EXPECT_TRUE(line->getInvisibleFlag());
  EXPECT_TRUE(log.empty());

  OdRxOverrule::setIsOverruling(true);
  EXPECT_EQ(line->setInvisibleFlag(false, false), eOk);
  EXPECT_FALSE(line->getInvisibleFlag());
  EXPECT_EQ(log, (std::vector<std::string>{"first set", "first get"}));
  EXPECT_FALSE(line->displayHeader().getPropertyBit(7)) << "the default reached the element";

  // An overrule that answers itself keeps the element out of it.
  first->callDefault = false;
  EXPECT_EQ(line->setInvisibleFlag(true, false), eNotApplicable);
  EXPECT_TRUE(line->getInvisibleFlag());
  EXPECT_FALSE(line->subGetInvisibleFlag());
}

TEST_F(GraphicOverrules, ChildrenTakeTheFlagThroughTheirOwnOverrules)
{
  std::vector<std::string> log;
  OdSmartPtr<TestVisibility> o = OdRxObjectImpl<TestVisibility>::createObject();
  o->log = &log;
  o->name = "line";
  addOverrule(o.get());
  OdRxOverrule::setIsOverruling(true);
  OdSmartPtr<OdDgCellHeader3d> cell = add<OdDgCellHeader3d>();
  OdDgElementPtr child = cell->addNewChild(OdDgLine3d::desc());
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(cell->setInvisibleFlag(true, true), eOk);
  EXPECT_TRUE(cell->getInvisibleFlag());
  EXPECT_TRUE(child->displayHeader().getPropertyBit(7));
  EXPECT_EQ(log, (std::vector<std::string>{"line set"})) << "the line child's overrule took part";
}

TEST_F(GraphicOverrules, IntersectionsComeFromTheExtension)
{
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  OdSmartPtr<OdDgLine3d> other = add<OdDgLine3d>();
  OdGePoint3dArray points;
  EXPECT_EQ(line->intersectWith(other.get(), kDgExtendBoth, points), eNotImplementedYet);
  EXPECT_EQ(line->intersectWith(other.get(), kDgExtendBoth, OdGePlane(), points), eNotImplementedYet);
  EXPECT_TRUE(points.empty());

  OdSmartPtr<TestIntersections> pe = OdRxObjectImpl<TestIntersections>::createObject();
  OdDgLine3d::desc()->addX(OdDgElementIntersectionPE::desc(), pe.get());
  EXPECT_EQ(line->intersectWith(other.get(), kDgExtendArg, points, 7, 9), eOk);
  EXPECT_EQ(points.size(), 1u);
  EXPECT_EQ(pe->lastOther, other.get());
  EXPECT_EQ(pe->lastKind, kDgExtendArg);
  EXPECT_EQ(pe->lastMarkers[0], 7);
  EXPECT_EQ(pe->lastMarkers[1], 9);
  EXPECT_FALSE(pe->planar);
  EXPECT_EQ(line->intersectWith(other.get(), kDgExtendThis, OdGePlane(), points), eInvalidInput);
  EXPECT_TRUE(pe->planar);
  OdDgLine3d::desc()->delX(OdDgElementIntersectionPE::desc());
  EXPECT_EQ(line->intersectWith(other.get(), kDgExtendBoth, points), eNotImplementedYet);
}

TEST_F(GraphicOverrules, TheGeometryFamilyTakesIntersectionsFirst)
{
  class Geometry : public OdDgGeometryOverrule
  {
  public:
    int calls = 0;
    bool isApplicable(const OdRxObject*) const override { return true; }
    OdResult intersectWith(const OdDgGraphicsElement* e, const OdDgElement* other, OdDgIntersect kind,
                           OdGePoint3dArray& points, OdGiSelectionMarker a, OdGiSelectionMarker b) override
    {
      ++calls;
      return OdDgGeometryOverrule::intersectWith(e, other, kind, points, a, b);
    }
  };
  OdSmartPtr<Geometry> g = OdRxObjectImpl<Geometry>::createObject();
  addOverrule(g.get());
  OdRxOverrule::setIsOverruling(true);
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  OdGePoint3dArray points;
  EXPECT_EQ(line->intersectWith(line.get(), kDgOnBothOperands, points), eNotImplementedYet);
  EXPECT_EQ(g->calls, 1);
}

TEST_F(GraphicOverrules, PropertiesHook)
{
  OdSmartPtr<TestProperties> p = OdRxObjectImpl<TestProperties>::createObject();
  addOverrule(p.get());
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  line->propertiesOverruleHook();
  EXPECT_EQ(p->calls, 0);
  OdRxOverrule::setIsOverruling(true);
  line->propertiesOverruleHook();
  EXPECT_EQ(p->calls, 1);
}

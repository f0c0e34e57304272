// The curve interface's own answers: what a class that overrides nothing
// gets, the composed operations, the extension operations routed to an
// attached extension, the line-style modifiers and scale kept in the
// element's modification linkage, the region reactor told of a changed
// boundary, and the elements made from geometry-library curves.
#include "GeoLinearFixtures.h"

#include <memory>

#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine2d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePolyline2d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"

using namespace geolin;

namespace
{
// A curve class that computes nothing itself.
class BareCurve2d : public OdDgCurveElement2d
{
};
class BareCurve3d : public OdDgCurveElement3d
{
};

// A curve that knows its parameters but cannot turn a distance into one.
class NoDistanceCurve : public OdDgCurveElement2d
{
public:
  OdResult getParamAtDist(double, double&) const override { return eInvalidInput; }
  OdResult getPointAtParam(double, OdGePoint2d& p) const override
  {
    p.set(1, 1);
    return eOk;
  }
  OdResult getParamAtPoint(const OdGePoint2d&, double& param) const override
  {
    param = 42.0;
    return eDegenerateGeometry;
  }
};

// An extension that records what reached it.
class RecordingPE : public OdDgCurveElement2dPE
{
public:
  int calls = 0;
  bool throwIt = false;
  const OdDgCurveElement2d* seen = nullptr;
  OdResult answer(const OdDgCurveElement2d* e)
  {
    ++calls;
    seen = e;
    if (throwIt)
      throw OdError(eInvalidContext);
    return eOk;
  }
  OdResult extensionOperationE(OdDgCurveElement2d* e, void*, double) override { return answer(e); }
  OdResult getSplitCurvesAtParams(const OdDgCurveElement2d* e, const OdGeDoubleArray&, OdDgObjectArray&) override
  {
    return answer(e);
  }
  OdResult extensionOperationF(OdDgCurveElement2d* e, void*, void*) override { return answer(e); }
  OdResult extensionOperationC(OdDgCurveElement2d* e, double) override { return answer(e); }
  OdResult extensionOperationD(OdDgCurveElement2d* e, bool, void*) override { return answer(e); }
  OdResult extensionOperationB(OdDgCurveElement2d* e, void*) override { return answer(e); }
  OdResult extensionOperationA(OdDgCurveElement2d* e, void*, void*, bool) override { return answer(e); }
};

class RegionReactor : public OdDgAssocRegionItemReactor
{
};
} // namespace

class DgCurveInterface : public Fixture
{
};

TEST_F(DgCurveInterface, AClassThatComputesNothingAnswersNotImplementedAndCountsAsClosed)
{
  OdSmartPtr<BareCurve2d> c2 = OdRxObjectImpl<BareCurve2d>::createObject();
  OdSmartPtr<BareCurve3d> c3 = OdRxObjectImpl<BareCurve3d>::createObject();
  // Two zero points are equal.
  EXPECT_TRUE(c2->isClosed());
  EXPECT_TRUE(c3->isClosed());
  EXPECT_FALSE(c2->isPeriodic());
  double d = 7.0;
  OdGePoint2d p(5, 5);
  OdGeVector2d v(1, 1);
  EXPECT_EQ(c2->getStartParam(d), eNotImplementedYet);
  EXPECT_EQ(c2->getEndParam(d), eNotImplementedYet);
  EXPECT_EQ(c2->getStartPoint(p), eNotImplementedYet);
  EXPECT_EQ(c2->getPointAtParam(1.0, p), eNotImplementedYet);
  EXPECT_EQ(c2->getDistAtPoint(p, d), eNotImplementedYet);
  EXPECT_EQ(c2->getPointAtDist(1.0, p), eNotImplementedYet);
  EXPECT_EQ(c2->getFirstDerivAtPoint(p, v), eNotImplementedYet);
  EXPECT_EQ(c2->getSecondDerivAtPoint(p, v), eNotImplementedYet);
  EXPECT_EQ(c2->getArea(d), eNotImplementedYet);
  EXPECT_EQ(c2->reverseCurve(), eNotImplementedYet);
  OdGeCurve2d* curve = nullptr;
  EXPECT_EQ(c2->getOdGeCurve(curve), eNotImplementedYet);
  EXPECT_EQ(curve, nullptr);
  EXPECT_EQ(c2->setFromOdGeCurve(OdGeLineSeg2d()), eNotImplementedYet);
  EXPECT_EQ(d, 7.0);
  EXPECT_EQ(p, OdGePoint2d(5, 5));
}

TEST_F(DgCurveInterface, ComposedOperationsPassTheFirstFailureOn)
{
  OdSmartPtr<NoDistanceCurve> c = OdRxObjectImpl<NoDistanceCurve>::createObject();
  OdGePoint2d p(9, 9);
  EXPECT_EQ(c->getPointAtDist(2.0, p), eInvalidInput);
  EXPECT_EQ(p, OdGePoint2d(9, 9));
  // The distance holds what the parameter step wrote.
  double dist = 0.0;
  EXPECT_EQ(c->getDistAtPoint(OdGePoint2d(), dist), eDegenerateGeometry);
  EXPECT_EQ(dist, 42.0);
}

TEST_F(DgCurveInterface, ExtensionOperationsReachAnAttachedExtensionOnly)
{
  OdSmartPtr<OdDgLine2d> line = make<OdDgLine2d>();
  OdSmartPtr<OdDgLine3d> line3 = make<OdDgLine3d>();
  OdGeDoubleArray params;
  OdDgObjectArray pieces;
  // Nothing attached: every extension operation is not implemented.
  EXPECT_EQ(line->extensionOperationA(nullptr, nullptr, true), eNotImplementedYet);
  EXPECT_EQ(line->extensionOperationC(1.0), eNotImplementedYet);
  EXPECT_EQ(line->getSplitCurvesAtParams(params, pieces), eNotImplementedYet);
  EXPECT_EQ(line3->extensionOperationG(nullptr, nullptr, nullptr, false), eNotImplementedYet);
  EXPECT_EQ(line3->extensionOperationJ(nullptr, nullptr, 1.0), eNotImplementedYet);
  EXPECT_EQ(line3->getSplitCurvesAtParams(params, pieces), eNotImplementedYet);

  // Attached to the parent class, found from the line.
  OdSmartPtr<RecordingPE> pe = OdRxObjectImpl<RecordingPE>::createObject();
  OdDgCurveElement2d::desc()->addX(OdDgCurveElement2dPE::desc(), pe.get());
  const long refs = pe->numRefs();
  EXPECT_EQ(line->extensionOperationB(nullptr), eOk);
  EXPECT_EQ(line->getSplitCurvesAtParams(params, pieces), eOk);
  EXPECT_EQ(pe->calls, 2);
  EXPECT_EQ(pe->seen, line.get());
  // A throwing extension lets its error through and is released.
  pe->throwIt = true;
  EXPECT_EQ(errorOf([&] { line->extensionOperationD(true, nullptr); }), eInvalidContext);
  EXPECT_EQ(pe->numRefs(), refs);
  OdDgCurveElement2d::desc()->delX(OdDgCurveElement2dPE::desc());
  EXPECT_EQ(line->extensionOperationB(nullptr), eNotImplementedYet);
}

TEST_F(DgCurveInterface, TheExtensionClassesAreRegisteredAndAbstract)
{
  for (OdRxClass* cls : {OdDgCurveElement2dPE::desc(), OdDgCurveElement3dPE::desc(), OdDgBSplineCurve2dPE::desc(),
                         OdDgBSplineCurve3dPE::desc()})
  {
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->myParent(), OdRxObject::desc());
  }
  EXPECT_EQ(OdDgCurveElement2dPE::desc()->name(), OdString("OdDgCurveElement2dPE"));
  // Registering twice is refused.
  EXPECT_EQ(errorOf([] { OdDgCurveElement3dPE::rxInit(); }), eExtendedError);
}

TEST_F(DgCurveInterface, LineStyleScaleChangesBeyondATolerance)
{
  OdSmartPtr<OdDgLineString2d> e = make<OdDgLineString2d>();
  EXPECT_EQ(e->getLineStyleScale(), 1.0);
  const OdDgByteArray before = bytesOf(*e);
  e->setLineStyleScale(1.0 + 1e-11);
  EXPECT_EQ(e->getLineStyleScale(), 1.0);
  EXPECT_FALSE(e->hasLinkage(0x79F9));
  EXPECT_EQ(bytesOf(*e), before);
  e->setLineStyleScale(1.0 + 1e-9);
  EXPECT_DOUBLE_EQ(e->getLineStyleScale(), 1.0 + 1e-9);
  e->setLineStyleScale(2.5);
  EXPECT_EQ(e->getLineStyleScale(), 2.5);
  // The scale lives in the modification linkage and survives the record.
  EXPECT_TRUE(e->hasLinkage(0x79F9));
  OdDgElementPtr back = loadRecord(OdDgLineString2d::desc(), bytesOf(*e));
  EXPECT_EQ(OdDgLineString2d::cast(back.get())->getLineStyleScale(), 2.5);
}

TEST_F(DgCurveInterface, ModifiersGoThroughTheModificationLinkage)
{
  OdSmartPtr<OdDgLine3d> e = make<OdDgLine3d>();
  OdGiDgLinetypeModifiers m = e->getLineStyleModifiers();
  EXPECT_FALSE(m.getDashScaleFlag());
  EXPECT_FALSE(m.getWidthFlag());
  m.setDashScaleFlag(true);
  m.setDashScale(3.0);
  m.setWidthFlag(true);
  m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
  m.setStartWidth(0.5);
  m.setEndWidth(1.5);
  m.setCornersMode(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  e->setLineStyleModifiers(m);
  OdDgElementPtr back = loadRecord(OdDgLine3d::desc(), bytesOf(*e));
  const OdGiDgLinetypeModifiers r = OdDgLine3d::cast(back.get())->getLineStyleModifiers();
  EXPECT_TRUE(r.getDashScaleFlag());
  EXPECT_EQ(r.getDashScale(), 3.0);
  EXPECT_EQ(r.getWidthMode(), OdGiDgLinetypeModifiers::kLsWidthTapered);
  EXPECT_EQ(r.getStartWidth(), 0.5);
  EXPECT_EQ(r.getEndWidth(), 1.5);
  EXPECT_EQ(r.getCornersMode(), OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  EXPECT_EQ(back->linkages().count(0x79F9), 1u);
  // Setting again replaces the linkage rather than adding another.
  OdDgLine3d::cast(back.get())->setLineStyleModifiers(OdGiDgLinetypeModifiers());
  EXPECT_EQ(back->linkages().count(0x79F9), 1u);
  EXPECT_FALSE(OdDgLine3d::cast(back.get())->getLineStyleModifiers().getDashScaleFlag());
}

TEST_F(DgCurveInterface, ChangesNeedTheElementOpenForWrite)
{
  OdSmartPtr<OdDgLine2d> e = make<OdDgLine2d>();
  e->setOpenMode(kDgForRead);
  EXPECT_EQ(errorOf([&] { e->setLineStyleScale(2.0); }), eNotOpenForWrite);
  EXPECT_EQ(errorOf([&] { e->setLineStyleModifiers(OdGiDgLinetypeModifiers()); }), eNotOpenForWrite);
  EXPECT_EQ(errorOf([&] { e->reverseCurve(); }), eNotOpenForWrite);
  // The write check comes before the curve kind is looked at.
  EXPECT_EQ(errorOf([&] { e->setFromOdGeCurve(OdGeCircArc2d()); }), eNotOpenForWrite);
  EXPECT_EQ(e->getLineStyleScale(), 1.0);
}

TEST_F(DgCurveInterface, AChangedBoundaryTellsItsRegion)
{
  OdSmartPtr<OdDgLine2d> e = make<OdDgLine2d>();
  OdSmartPtr<RegionReactor> first = OdRxObjectImpl<RegionReactor>::createObject();
  OdSmartPtr<RegionReactor> second = OdRxObjectImpl<RegionReactor>::createObject();
  e->addReactor(first.get());
  e->addReactor(second.get());
  e->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  e->setEndPoint(OdGePoint2d(3, 4));
  EXPECT_TRUE(first->isBoundaryChanged());
  // Only the first region reactor hears it.
  EXPECT_FALSE(second->isBoundaryChanged());
  EXPECT_TRUE(e->recordFlags() & OdDgRecordFlags::kGraphicsChanged);
}

TEST_F(DgCurveInterface, KitCurvesBecomeTheMatchingElements)
{
  struct Case
  {
    const char* name;
    std::shared_ptr<OdGeCurve2d> curve;
    OdRxClass* (*cls)();
  } cases[] = {
      {"closed circle", std::make_shared<OdGeCircArc2d>(OdGePoint2d(0, 0), 2.0), &OdDgEllipse2d::desc},
      {"open arc", std::make_shared<OdGeCircArc2d>(OdGePoint2d(0, 0), 2.0, 0.0, 1.0, OdGeVector2d::kXAxis, false),
       &OdDgArc2d::desc},
      {"closed elliptical arc", std::make_shared<OdGeEllipArc2d>(OdGeCircArc2d(OdGePoint2d(0, 0), 2.0)),
       &OdDgArc2d::desc},
      {"segment", std::make_shared<OdGeLineSeg2d>(OdGePoint2d(0, 0), OdGePoint2d(3, 4)), &OdDgLine2d::desc},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgCurveElement2dPtr made;
    OdDgCurveElement2d::createFromOdGeCurve(*c.curve, made);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->isA(), c.cls());
  }
  // The segment's element holds its points.
  OdDgCurveElement2dPtr line;
  ASSERT_EQ(OdDgCurveElement2d::createFromOdGeCurve(OdGeLineSeg2d(OdGePoint2d(1, 2), OdGePoint2d(3, 4)), line), eOk);
  OdGePoint2d end;
  line->getEndPoint(end);
  EXPECT_EQ(end, OdGePoint2d(3, 4));
  OdGePoint2dArray pts;
  pts.push_back(OdGePoint2d(0, 0));
  pts.push_back(OdGePoint2d(1, 0));
  pts.push_back(OdGePoint2d(1, 1));
  OdDgCurveElement2dPtr poly;
  ASSERT_EQ(OdDgCurveElement2d::createFromOdGeCurve(OdGePolyline2d(pts), poly), eOk);
  ASSERT_EQ(poly->isA(), OdDgLineString2d::desc());
  EXPECT_EQ(OdDgLineString2d::cast(poly.get())->getVerticesCount(), 3u);

  // An infinite line has no element: nothing is made.
  OdDgCurveElement2dPtr none;
  EXPECT_EQ(OdDgCurveElement2d::createFromOdGeCurve(OdGeLine2d(), none), eNotImplementedYet);
  EXPECT_TRUE(none.isNull());

  // 3D: a closed elliptical arc gives an ellipse.
  OdDgCurveElement3dPtr e3;
  OdDgCurveElement3d::createFromOdGeCurve(OdGeEllipArc3d(OdGeCircArc3d(OdGePoint3d(), OdGeVector3d::kZAxis, 1.0)), e3);
  ASSERT_FALSE(e3.isNull());
  EXPECT_EQ(e3->isA(), OdDgEllipse3d::desc());
  OdDgCurveElement3dPtr l3;
  ASSERT_EQ(OdDgCurveElement3d::createFromOdGeCurve(OdGeLineSeg3d(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)), l3), eOk);
  EXPECT_EQ(OdDgLine3d::cast(l3.get())->getStartPoint(), OdGePoint3d(1, 2, 3));
}

// The element's graphics-changed operation is one operation: called on a
// curve, also through the element base (as the notice at every close does),
// it arms the first region reactor the curve carries, then sets the
// element's own flag; the record's change mark is left to the edits.
TEST_F(DgCurveInterface, TheGraphicsChangedFlagArmsTheRegionThroughTheElementBaseToo)
{
  std::vector<OdDgElementPtr> curves = {OdDgElementPtr(OdDgLine2d::createObject().get()),
                                        OdDgElementPtr(OdDgLine3d::createObject().get()),
                                        OdDgElementPtr(OdDgArc3d::createObject().get())};
  for (const OdDgElementPtr& curve : curves)
  {
    SCOPED_TRACE(curve->isA()->name().c_str());
    OdSmartPtr<OdDgAssocRegionItemReactor> first = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
    OdSmartPtr<OdDgAssocRegionItemReactor> second = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
    curve->addReactor(first.get());
    curve->addReactor(second.get());
    curve->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    OdDgElement& base = *curve;
    base.setGraphicsChangedFlag(false);
    EXPECT_TRUE(first->isBoundaryChanged());
    EXPECT_FALSE(second->isBoundaryChanged());
    EXPECT_FALSE(base.getGraphicsChangedFlag());
    EXPECT_EQ(curve->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);

    // The close notice marks every graphic element's graphics changed for
    // its next close: on a curve that arms the region as well.
    first->setArmed(false);
    base.notifyOnClose();
    EXPECT_TRUE(first->isBoundaryChanged());
    EXPECT_TRUE(base.getGraphicsChangedFlag());
    EXPECT_EQ(curve->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
  }

  // An edit of the curve marks both, so that the close reports it.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdSmartPtr<OdDgAssocRegionItemReactor> item = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
  line->addReactor(item.get());
  line->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  static_cast<OdDgElement&>(*line).setGraphicsChangedFlag(false);
  item->setArmed(false);
  line->setEndPoint(OdGePoint3d(1, 2, 3));
  EXPECT_TRUE(item->isBoundaryChanged());
  EXPECT_TRUE(line->getGraphicsChangedFlag());
  EXPECT_NE(line->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
}

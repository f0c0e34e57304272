// The curve header's property word, its components and the write-back of
// changes, including changes that must leave the element as it was.
#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>

#include "CurveFixtures.h"
#include "elements/DgBSplinePolesRecord.h"
#include "storage/DgFiler.h"
#include "models/DgModelRecord.h"
#include "tables/DgTables.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2dArray.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "../dgn_testkit/DgModelUnits.h"

using namespace bsctest;

// Both classes start from the same 12 bytes: the property word, then two 32-bit counts that stay 0
// until geometry has been written to components. The order test further down shares one object
// between its cases, so the case order matters there.
TEST(DgBSplineCurveNew, NewCurvesCarryTheDefaultWordAndNoCounts)
{
  OdDgModuleScope module;
  for (OdDgElementPtr e : {OdDgElementPtr(OdDgBSplineCurve2d::createObject().get()),
                           OdDgElementPtr(OdDgBSplineCurve3d::createObject().get())})
  {
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->getElementType(), 27);
    EXPECT_TRUE(e->isComplex());
    const std::size_t at = OdDgBSplineCurveImpl::wordAt(*e);
    OdDgByteArray written;
    e->writeRecord(written);
    ASSERT_GE(written.size(), at + 12);
    // The record keeps its numbers low byte first, so the value is put together byte by byte and
    // does not depend on the host's byte order. Each byte is widened to OdUInt32 before the shift;
    // a plain byte would become a signed int, and a set top bit shifted by 24 would land in its
    // sign.
    const auto u32 = [&](std::size_t o) {
      return OdUInt32(written[o]) | (OdUInt32(written[o + 1]) << 8) | (OdUInt32(written[o + 2]) << 16) |
             (OdUInt32(written[o + 3]) << 24);
    };
    // 0x600020 has bits 5, 21 and 22 set and its low five bits are 0. That is why the getters
    // below answer order 2, fit flags 21 and 22 on and fit flag 23 off: the order is stored as
    // order minus 2.
    EXPECT_EQ(u32(at), 0x600020u);
    EXPECT_EQ(u32(at + 4), 0u);
    EXPECT_EQ(u32(at + 8), 0u);
  }
  OdDgBSplineCurve3dPtr c = OdDgBSplineCurve3d::createObject();
  EXPECT_EQ(c->getOrder(), 2);
  EXPECT_TRUE(c->getCurveDisplayFlag());
  EXPECT_FALSE(c->getPolygonDisplayFlag());
  EXPECT_TRUE(c->getFitFlagBit21());
  EXPECT_TRUE(c->getFitFlagBit22());
  EXPECT_FALSE(c->getFitFlagBit23());
  EXPECT_TRUE(c->is3d());
  EXPECT_FALSE(OdDgBSplineCurve2d::createObject()->is3d());

  // The order's five bits.
  OdDgBSplineCurveImpl& impl = c->impl();
  struct Case
  {
    int set;
    int expected;
  };
  // Five bits hold order minus 2, so 2 to 33 can be stored: 33 gives 31, the largest value. 34
  // gives 32, whose sixth bit is lost, and reads back as 2. Orders 1 and 0 are ignored, so both
  // cases still see the 5 set by the first case; moving that case would change what they expect.
  for (const Case& k : {Case{5, 5}, Case{1, 5}, Case{0, 5}, Case{33, 33}, Case{34, 2}})
  {
    impl.setOrder(k.set);
    EXPECT_EQ(c->getOrder(), k.expected) << k.set;
  }
}

// Follows one definition along its whole route: set on the curve, written to the poles (21) and
// knots (26) components, dropped from memory and read back from those components. A plain curve
// has no weights component (28), and the header counts must agree with what the components hold.
TEST_F(CurveInDatabase, ControlPointsGoToComponentsAndReadBack)
{
  makeOpenCubic();
  EXPECT_EQ(curve->getOrder(), 4);
  EXPECT_EQ(polesOf(*curve).size(), 6u);
  // Only the interior knots are stored. With 6 poles and order 4 there are 6 - 4 = 2 of them; the
  // repeated end knots are put back when the curve is read.
  EXPECT_EQ(valuesOf(*curve, 26), (std::vector<double>{0.3, 0.6}));
  EXPECT_TRUE(child(*curve, 28).isNull());
  EXPECT_EQ(headerCount(*curve, 0), 6u);
  EXPECT_EQ(headerCount(*curve, 1), 2u);
  EXPECT_TRUE(word(*curve) & OdDgBSplineCurveImpl::kStoredKnots);
  EXPECT_FALSE(word(*curve) & OdDgBSplineCurveImpl::kLongKnotList);
  EXPECT_TRUE(dynamic_cast<OdDgBSplinePoles3d*>(child(*curve, 21).get()));

  // Forgetting the working copy reads the same definition back.
  OdGeNurbCurve3d before;
  curve->getNurbCurve(before);
  // Without this reset the second getNurbCurve could be answered from the copy still in memory,
  // and the components would not be tested. The first curve has to be taken before it for the same
  // reason.
  curve->impl().reset();
  OdGeNurbCurve3d after;
  curve->getNurbCurve(after);
  ASSERT_EQ(after.numControlPoints(), 6);
  ASSERT_EQ(after.numKnots(), before.numKnots());
  for (int i = 0; i < after.numKnots(); ++i)
    EXPECT_EQ(after.knotAt(i), before.knotAt(i));
  OdGeKnotVector k;
  int order = 0;
  // Both flags start as the opposite of the expected answer, so the test fails if getControlPoints
  // returns eOk without writing them.
  bool rational = true, closed = true;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  ASSERT_EQ(curve->getControlPoints(order, rational, closed, poles, k, weights), eOk);
  EXPECT_EQ(order, 4);
  EXPECT_FALSE(rational);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(weights.isEmpty());
  // The full list has poles + order = 6 + 4 = 10 knots: 0 four times, the two stored ones, 1 four
  // times. getControlPoints hands out this full form although the component holds just the middle
  // two.
  const std::vector<double> full{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
  ASSERT_EQ(k.length(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_DOUBLE_EQ(k[i], full[std::size_t(i)]);
}

TEST_F(CurveInDatabase, EvenlySpacedKnotsAreNotStored)
{
  // The curve first gets uneven knots so that a knots component exists. The even knots set
  // afterwards must then remove that component, which is a stronger demand than not creating one.
  makeOpenCubic();
  ASSERT_FALSE(child(*curve, 26).isNull());
  ASSERT_EQ(curve->setControlPoints(4, false, false,
                                    pts3({{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}}),
                                    knots({1.0 / 3, 2.0 / 3}), OdGeDoubleArray()),
            eOk);
  // For 6 poles of order 4 the even interior knots are 1/3 and 2/3, exactly what a reader would
  // work out for itself. Component, both knot flags and the knot count must go together; a flag or
  // count left behind would announce knots that are no longer there.
  EXPECT_TRUE(child(*curve, 26).isNull());
  EXPECT_FALSE(word(*curve) & (OdDgBSplineCurveImpl::kStoredKnots | OdDgBSplineCurveImpl::kLongKnotList));
  EXPECT_EQ(headerCount(*curve, 1), 0u);
}

TEST_F(CurveInDatabase, RationalWeightsAreStoredAndShortListsReadAsOne)
{
  ASSERT_EQ(curve->setControlPoints(3, true, false, pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}),
                                    OdGeKnotVector(), doubles({1, 2, 3, 4})),
            eOk);
  EXPECT_EQ(valuesOf(*curve, 28), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(curve->isRational());
  // A weights component shorter than the poles: the rest read as 1.
  OdDgElementPtr w = db->openForWrite(child(*curve, 28)->elementId());
  // The component is shortened directly, behind the curve's back: it now holds two weights while
  // the poles component still has four poles.
  dynamic_cast<OdDgBSplineWeights&>(*w).setNumberOfWeights(2);
  // The working copy still has all four weights, so it must be dropped before the short list can
  // be seen.
  curve->impl().reset();
  EXPECT_EQ(curve->getWeightAt(1), 2.0);
  EXPECT_EQ(curve->getWeightAt(2), 1.0);
  EXPECT_EQ(curve->getWeightAt(3), 1.0);
  // Index 17 is far beyond the four poles and still reads as 1. getWeightAt returns a value and no
  // result code, so a caller cannot tell a missing weight from a stored 1.
  EXPECT_EQ(curve->getWeightAt(17), 1.0);
}

TEST_F(CurveInDatabase, RefusedEditsLeaveElementAndComponentsAsTheyWere)
{
  makeOpenCubic();
  // These three snapshots are compared after the whole run of refused calls, so any one of them
  // that wrote something would show. The first refused call has 5 poles and order 3, hence the
  // right number of interior knots (2); it is turned down for their order alone, as 0.6 to 0.5 is
  // a step back of 0.1.
  const OdDgByteArray head = curve->recordBytes();
  const std::vector<OdGePoint3d> poles = polesOf(*curve);
  const std::vector<double> storedKnots = valuesOf(*curve, 26);
  // A knot step backwards beyond 1e-7 describes no curve.
  EXPECT_EQ(curve->setControlPoints(3, false, false, pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}),
                                    knots({0.6, 0.5}), OdGeDoubleArray()),
            eInvalidInput);
  // Too few poles for the order.
  EXPECT_EQ(curve->setControlPoints(5, false, false, pts3({{0, 0, 0}, {1, 1, 0}}), OdGeKnotVector(), OdGeDoubleArray()),
            eInvalidInput);
  // Weights on a curve that is not rational.
  EXPECT_EQ(curve->setWeightAt(0, 2.0), eInvalidIndex);
  // Valid pole indices are 0 to 5, so 6 is the first one out of range.
  EXPECT_EQ(curve->setControlPointAt(6, OdGePoint3d(1, 1, 1)), eInvalidIndex);
  OdGePoint3d unused;
  // A curve defined by control points is the wrong kind for a fit point query, whatever the index,
  // while the plain count simply answers 0.
  EXPECT_EQ(curve->getFitPointAt(0, unused), eWrongObjectType);
  EXPECT_EQ(curve->numFitPoints(), 0);
  EXPECT_EQ(curve->recordBytes(), head);
  EXPECT_EQ(polesOf(*curve), poles);
  EXPECT_EQ(valuesOf(*curve, 26), storedKnots);
  EXPECT_EQ(curve->getOrder(), 4);

  // Closed curves refuse knot insertion and degree elevation.
  ASSERT_EQ(curve->setClosedFlag(true), eOk);
  // Closing changed the property word, so the earlier snapshot no longer fits and a new one is
  // taken for the refusals that follow.
  const OdDgByteArray closedHead = curve->recordBytes();
  EXPECT_EQ(curve->insertKnot(0.5), eNotImplementedYet);
  EXPECT_EQ(curve->elevateDegree(2), eNotImplementedYet);
  EXPECT_EQ(curve->recordBytes(), closedHead);
  // Setting the flag it has changes nothing.
  curve->setModified(false);
  // The modified mark was cleared just before, so it would reveal any write. Setting a flag to the
  // value it already has must return eOk without marking the element as changed.
  EXPECT_EQ(curve->setClosedFlag(true), eOk);
  EXPECT_FALSE(curve->isModified());

  // Read only: every change is refused before anything happens.
  curve->setOpenMode(kDgForRead);
  // An element open for reading reports a change by throwing OdError, not through the returned
  // code. The check has to come before any work, since the record is compared again after both
  // throws.
  EXPECT_THROW(curve->reverseCurve(), OdError);
  EXPECT_THROW(curve->setControlPointAt(0, OdGePoint3d()), OdError);
  EXPECT_EQ(curve->recordBytes(), closedHead);
}

TEST_F(CurveInDatabase, ClosingAndOpeningKeepKnotsThatFitTheNewForm)
{
  makeOpenCubic();
  // n - k = 2 stored knots: closing keeps none of them (needs n +- 1).
  EXPECT_FALSE(curve->isAreaKind());
  // Closing needs a knot list of another length, so the two stored knots cannot be carried over
  // and their component goes. The area kind follows the closed flag in both directions.
  ASSERT_EQ(curve->setClosedFlag(true), eOk);
  EXPECT_TRUE(curve->isClosed());
  EXPECT_TRUE(curve->isAreaKind());
  EXPECT_TRUE(child(*curve, 26).isNull());
  OdGePoint3d s, e;
  ASSERT_EQ(curve->getStartPoint(s), eOk);
  ASSERT_EQ(curve->getEndPoint(e), eOk);
  // Start and end are evaluated on the curve itself: once it is closed they must fall on one
  // point, although its first and last poles, (0,0,0) and (5,2,0), lie far apart.
  EXPECT_TRUE(s.isEqualTo(e, OdGeTol(1e-9)));
  ASSERT_EQ(curve->setClosedFlag(false), eOk);
  EXPECT_FALSE(curve->isClosed());
  EXPECT_FALSE(curve->isAreaKind());
}

TEST_F(CurveInDatabase, ReversingTwiceGivesBackPolesAndKnots)
{
  // Neither the poles nor the knots are symmetric, so a reversal cannot be mistaken for no change.
  // Reversing mirrors each knot about the middle of the range: 0.2 and 0.7 become 0.3 and 0.8.
  ASSERT_EQ(curve->setControlPoints(3, true, false, pts3({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 3, 0}, {5, 1, 0}}),
                                    knots({0.2, 0.7}), doubles({1, 2, 1, 3, 1})),
            eOk);
  const std::vector<OdGePoint3d> poles = polesOf(*curve);
  const std::vector<double> k = valuesOf(*curve, 26), w = valuesOf(*curve, 28);
  OdGePoint3d start;
  curve->getStartPoint(start);
  ASSERT_EQ(curve->reverseCurve(), eOk);
  OdGePoint3d endAfter;
  curve->getEndPoint(endAfter);
  EXPECT_TRUE(endAfter.isEqualTo(start, OdGeTol(1e-9)));
  EXPECT_EQ(polesOf(*curve).front(), poles.back());
  EXPECT_EQ(valuesOf(*curve, 28).front(), w.back());
  ASSERT_EQ(curve->reverseCurve(), eOk);
  // Poles and weights merely change places, so two reversals must restore them exactly. Knots go
  // through a subtraction twice, which may leave a rounding error; that is why they alone are
  // compared with a tolerance below.
  EXPECT_EQ(polesOf(*curve), poles);
  EXPECT_EQ(valuesOf(*curve, 28), w);
  const std::vector<double> back = valuesOf(*curve, 26);
  ASSERT_EQ(back.size(), k.size());
  for (std::size_t i = 0; i < k.size(); ++i)
    EXPECT_NEAR(back[i], k[i], 1e-12);
}

// Walks an interpolation curve through its life: set from fit points, given tangents, grown,
// shrunk and finally turned into a plain curve. In this form the poles component holds the fit
// points and two tangent points, while the control points that callers count are computed from
// them.
TEST_F(CurveInDatabase, InterpolationCurvesStoreFitPointsAndTangentPoints)
{
  const OdGePoint3dArray fit = pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}});
  ASSERT_EQ(curve->setFitData(fit, OdGeVector3d(), OdGeVector3d(), false, true), eOk);
  // No tangents were given, and the word records that with one bit for each end. The same word is
  // checked again after setFitTangents, which must clear the start bit.
  const OdUInt32 w = word(*curve);
  EXPECT_EQ(curve->getOrder(), 4);
  EXPECT_TRUE(curve->isInterpolationCurve());
  EXPECT_TRUE(w & OdDgBSplineCurveImpl::kStartTangentZero);
  EXPECT_TRUE(w & OdDgBSplineCurveImpl::kEndTangentZero);
  EXPECT_EQ(curve->numFitPoints(), 5);
  OdGeNurbCurve3d cache;
  curve->getNurbCurve(cache);
  // numControlPoints answers for the computed curve, not for the five fit points, so it is
  // compared with the NURBS curve handed out.
  EXPECT_EQ(curve->numControlPoints(), cache.numControlPoints());
  // The kit interpolates: the curve passes through every fit point.
  for (const OdGePoint3d& p : fit)
    EXPECT_LT(cache.distanceTo(p), 1e-8);
  // The components: fit points, then F0 + T0 and Flast - T1; no weights.
  const std::vector<OdGePoint3d> stored = polesOf(*curve);
  // Five fit points and two tangent points make 7. With zero tangents F0 + T0 is F0 and Flast - T1
  // is Flast, so the last two entries repeat the first and last fit point.
  ASSERT_EQ(stored.size(), 7u);
  EXPECT_EQ(stored[5], fit[0]);
  EXPECT_EQ(stored[6], fit[4]);
  EXPECT_TRUE(child(*curve, 28).isNull());

  // Tangents go through the same points and come back.
  ASSERT_EQ(curve->setFitTangents(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)), eOk);
  EXPECT_FALSE(word(*curve) & OdDgBSplineCurveImpl::kStartTangentZero);
  // Forces the tangents to be worked out from the stored points again. The tangent points are
  // (0,0,0) + (1,0,0) = (1,0,0) and (4,0,0) - (0,1,0) = (4,-1,0); taking the differences the other
  // way round gives back (1,0,0) and (0,1,0).
  curve->impl().reset();
  OdGeVector3d s, e;
  ASSERT_EQ(curve->getFitTangents(s, e), eOk);
  EXPECT_TRUE(s.isEqualTo(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(e.isEqualTo(OdGeVector3d(0, 1, 0)));
  OdGePoint3d third;
  ASSERT_EQ(curve->getFitPointAt(2, third), eOk);
  EXPECT_EQ(third, fit[2]);
  // Knots and weights belong to the control point form, so the fit form refuses both as the wrong
  // kind of curve. A plain curve that is not rational refuses setWeightAt with eInvalidIndex
  // instead.
  EXPECT_EQ(curve->insertKnot(0.5), eWrongObjectType);
  EXPECT_EQ(curve->setWeightAt(0, 1.0), eWrongObjectType);

  // Insertion: -1 in front, past the end appended.
  ASSERT_EQ(curve->insertFitPointAt(-1, OdGePoint3d(-1, 0, 0)), eOk);
  // The count is 6 here, so index 11 lies past the end and the point goes last without an error.
  // Removing is stricter: index 99 is refused below. The count runs 5, 6, 7 and, after the
  // removal, 6.
  ASSERT_EQ(curve->insertFitPointAt(curve->numFitPoints() + 5, OdGePoint3d(5, 1, 0)), eOk);
  OdGePoint3d p;
  curve->getFitPointAt(0, p);
  EXPECT_EQ(p, OdGePoint3d(-1, 0, 0));
  curve->getFitPointAt(curve->numFitPoints() - 1, p);
  EXPECT_EQ(p, OdGePoint3d(5, 1, 0));
  EXPECT_EQ(curve->removeFitPointAt(99), eInvalidIndex);
  ASSERT_EQ(curve->removeFitPointAt(0), eOk);
  EXPECT_EQ(curve->numFitPoints(), 6);

  // Leaving the fit form keeps the computed poles.
  const int computed = curve->numControlPoints();
  // The number of computed poles is read before this call, because afterwards the fit points it
  // came from are gone. The poles component then holds exactly those computed poles, with no
  // tangent points behind them.
  ASSERT_EQ(curve->removeFitData(), eOk);
  EXPECT_FALSE(curve->isInterpolationCurve());
  EXPECT_EQ(curve->numControlPoints(), computed);
  EXPECT_EQ(int(polesOf(*curve).size()), computed);
}

TEST_F(CurveInDatabase, AStoredFitCurveWithThreePointsHasZeroTangents)
{
  const OdGePoint3dArray fit = pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  ASSERT_EQ(curve->setFitData(fit, OdGeVector3d(), OdGeVector3d(), false, true), eOk);
  // Three points in the poles component: all fit points.
  OdDgElementPtr poles = db->openForWrite(child(*curve, 21)->elementId());
  // setFitData stored 3 + 2 = 5 points; this leaves three. Taking the last two as tangent points
  // would leave a single fit point, so a list this short must be read as fit points throughout.
  ASSERT_EQ(dynamic_cast<OdDgBSplinePolesElement&>(*poles).replacePoles({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), eOk);
  curve->impl().reset();
  EXPECT_EQ(curve->numFitPoints(), 3);
  // The vectors start away from zero, so the zero tangents below must have been written by the
  // call.
  OdGeVector3d s(9, 9, 9), e(9, 9, 9);
  ASSERT_EQ(curve->getFitTangents(s, e), eOk);
  EXPECT_TRUE(s.isZeroLength());
  EXPECT_TRUE(e.isZeroLength());
}

TEST_F(CurveInDatabase, ClosingA2dFitCurveAppendsItsFirstPointAndSharesTheTangent)
{
  ASSERT_EQ(curve2d->setFitData(pts2({{0, 0}, {1, 1}, {2, 0}}), OdGeVector2d(), OdGeVector2d(), false), eOk);
  // Closing makes the end meet the start by adding a copy of the first point, so the count goes
  // from 3 to 4 and the seam lies at (0,0).
  ASSERT_EQ(curve2d->setClosedFlag(true), eOk);
  ASSERT_EQ(curve2d->numFitPoints(), 4);
  OdGePoint2d last;
  curve2d->getFitPointAt(3, last);
  EXPECT_EQ(last, OdGePoint2d(0, 0));
  OdGeVector2d s, e;
  ASSERT_EQ(curve2d->getFitTangents(s, e), eOk);
  // The shared tangent has length 1 and runs along the line joining the seam's two neighbours:
  // from (2,0) to (1,1) is (-1,1), divided by its length, the square root of 2. Start and end must
  // be equal bit for bit, or the curve would have a kink at the seam.
  const double r = 1.0 / std::sqrt(2.0);
  EXPECT_NEAR(s.x, -r, 1e-12);
  EXPECT_NEAR(s.y, r, 1e-12);
  EXPECT_EQ(s, e);
  // 2D components are 2D poles.
  EXPECT_TRUE(dynamic_cast<OdDgBSplinePoles2d*>(child(*curve2d, 21).get()));
}

TEST_F(CurveInDatabase, TransformMovesPolesAndDropsTheFillShell)
{
  ASSERT_EQ(curve->setControlPoints(3, false, true, pts3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  OdGePoint3dArray v1, v2, v3;
  std::vector<OdInt32> f1, f2, f3;
  // The same request made twice must give the same vertices. The face list opens with the number
  // of vertices in the face, the form a shell is drawn from, and a negative tolerance yields no
  // shell.
  ASSERT_TRUE(curve->impl().getFillShell(v1, f1, 0.01));
  ASSERT_TRUE(curve->impl().getFillShell(v2, f2, 0.01));
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(f1.front(), OdInt32(v1.size()));
  EXPECT_FALSE(curve->impl().getFillShell(v3, f3, -1.0));
  ASSERT_EQ(curve->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  EXPECT_EQ(polesOf(*curve)[0], OdGePoint3d(10, 0, 0));
  // A shell kept from before the move would still begin at v1[0]. Finding each compared quantity
  // shifted by 10 in x shows that transformBy makes the curve build its shell anew from the moved
  // poles.
  ASSERT_TRUE(curve->impl().getFillShell(v3, f3, 0.01));
  ASSERT_EQ(v3.size(), v1.size());
  EXPECT_TRUE(v3[0].isEqualTo(v1[0] + OdGeVector3d(10, 0, 0)));
  // A closed convex curve does not cross itself; an open one never does.
  EXPECT_FALSE(curve->impl().isSelfIntersecting());
}

// Order 2 makes the curve its own polygon, so the crossing can be checked by hand: (0,0)-(2,2) and
// (2,0)-(0,2) meet at (1,1). Opening the curve leaves those two sides in place, yet the answer
// turns to false, because an open curve is not examined for crossings.
TEST_F(CurveInDatabase, AFigureEightCrossesItself)
{
  ASSERT_EQ(curve->setControlPoints(2, false, true, pts3({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  EXPECT_TRUE(curve->impl().isSelfIntersecting());
  ASSERT_EQ(curve->setClosedFlag(false), eOk);
  EXPECT_FALSE(curve->impl().isSelfIntersecting());
}

TEST_F(CurveInDatabase, ComponentsClaimingMorePolesThanTheyHoldLeaveTheCurveDegenerate)
{
  makeOpenCubic();
  OdDgElementPtr poles = db->openForWrite(child(*curve, 21)->elementId());
  OdDgByteArray bytes = poles->recordBytes();
  const std::size_t at = OdDgBSplinePolesRecord::fieldsAt(*poles);
  // Read low byte first these four bytes are 65535, set over the true count of 6. The claim has to
  // be checked against the bytes present before poles are allocated or read.
  const OdUInt8 claim[4] = {0xFF, 0xFF, 0, 0};
  ASSERT_TRUE(poles->patchRecord(at, claim, 4));
  curve->impl().reset();
  double t = 0;
  EXPECT_EQ(curve->getStartParam(t), eDegenerateGeometry);
  EXPECT_EQ(curve->numControlPoints(), 0);
  EXPECT_TRUE(curve->isDegenerate());
  // The odd pointer value is a marker that is compared and not followed. getOdGeCurve returns eOk
  // here but leaves the pointer alone, so a caller must set it to null beforehand and test it, not
  // the result code, before using or deleting it.
  OdGeCurve3d* out = reinterpret_cast<OdGeCurve3d*>(0x1);
  EXPECT_EQ(curve->getOdGeCurve(out), eOk);
  EXPECT_EQ(out, reinterpret_cast<OdGeCurve3d*>(0x1));
  OdGeExtents3d ext;
  // The 3D class reports success with a box that is not valid. Code that merges extents has to ask
  // isValidExtents and cannot rely on the result alone.
  EXPECT_EQ(curve->subGetGeomExtents(ext), eOk);
  EXPECT_FALSE(ext.isValidExtents());
  KeepingDraw draw;
  EXPECT_TRUE(curve->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
  // The 2D twin answers 147 where the 3D class answers 0.
  OdGeCurve2d* out2 = nullptr;
  EXPECT_EQ(curve2d->getOdGeCurve(out2), eDegenerateGeometry);
  EXPECT_EQ(curve2d->subGetGeomExtents(ext), eDegenerateGeometry);
  OdGeVector3d n;
  // The normal of a 2D curve is the z axis by definition, so it is available even where there is
  // no geometry to derive one from.
  EXPECT_TRUE(curve2d->impl().getNormal(n));
  EXPECT_EQ(n, OdGeVector3d::kZAxis);
}

TEST_F(CurveInDatabase, APoleThatIsNotANumberIsKeptAndLeavesTheCurveDegenerate)
{
  // A pole left as not-a-number by its writer reaches the curve as read;
  // the curve then has no geometry: every query comes back at once and
  // nothing not-a-number is drawn or measured.
  makeOpenCubic();
  OdDgElementPtr poles = db->openForWrite(child(*curve, 21)->elementId());
  const double nan = std::nan("");
  OdUInt8 bytes[8];
  std::memcpy(bytes, &nan, 8);
  // Skips the 4-byte count and the 4 bytes after it, then two poles of three 8-byte coordinates: 8
  // + 2 * 24 = 56 bytes on lies the x of the third pole. The check that pole 3 is still (3,2,0)
  // confirms that one coordinate alone was hit.
  const std::size_t at = OdDgBSplinePolesRecord::fieldsAt(*poles) + 8 + 2 * 24;
  ASSERT_TRUE(poles->patchRecord(at, bytes, 8));
  curve->impl().reset();
  // The damaged pole is still handed out as it was read, so the data is not lost or altered
  // silently. It is the geometry built from the poles that is withheld, which the queries below go
  // through one by one.
  ASSERT_EQ(polesOf(*curve).size(), 6u);
  EXPECT_TRUE(std::isnan(polesOf(*curve)[2].x));
  EXPECT_EQ(polesOf(*curve)[3], OdGePoint3d(3, 2, 0));

  EXPECT_TRUE(curve->isDegenerate());
  double t = 0, d = 0, area = 0;
  OdGePoint3d p;
  OdGeVector3d v;
  EXPECT_EQ(curve->getStartParam(t), eDegenerateGeometry);
  EXPECT_EQ(curve->getEndParam(t), eDegenerateGeometry);
  EXPECT_NE(curve->getStartPoint(p), eOk);
  EXPECT_NE(curve->getPointAtParam(0.5, p), eOk);
  EXPECT_NE(curve->getParamAtPoint(OdGePoint3d(1, 1, 0), t), eOk);
  EXPECT_NE(curve->getDistAtParam(1.0, d), eOk);
  EXPECT_NE(curve->getParamAtDist(1.0, t), eOk);
  EXPECT_NE(curve->getFirstDeriv(0.5, v), eOk);
  EXPECT_NE(curve->getArea(area), eOk);
  OdGeExtents3d ext;
  EXPECT_EQ(curve->subGetGeomExtents(ext), eOk);
  EXPECT_FALSE(ext.isValidExtents());
  OdGeCurve3d* out = reinterpret_cast<OdGeCurve3d*>(0x1);
  EXPECT_EQ(curve->getOdGeCurve(out), eOk);
  EXPECT_EQ(out, reinterpret_cast<OdGeCurve3d*>(0x1));
  KeepingDraw draw;
  EXPECT_TRUE(curve->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
  OdGeDoubleArray params;
  params.append(0.5);
  // Splitting a curve without geometry must leave the result array empty, not return one piece
  // that is a copy of the damaged curve.
  OdDgObjectArray split;
  curve->getSplitCurvesAtParams(params, split);
  EXPECT_TRUE(split.empty());
}

TEST_F(CurveInDatabase, ConversionToTheOtherDimensionCarriesTheDefinition)
{
  ASSERT_EQ(curve2d->setControlPoints(3, false, false, pts2({{0, 0}, {1, 2}, {3, 2}, {4, 0}}), knots({0.3}),
                                      OdGeDoubleArray()),
            eOk);
  // The polygon flag is switched from its default so that the check on the twin proves it was
  // copied; a new curve would answer false.
  curve2d->setPolygonDisplayFlag(true);
  OdDgElementPtr made = curve2d->convertTo3d();
  OdDgBSplineCurve3d* three = dynamic_cast<OdDgBSplineCurve3d*>(made.get());
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->getPolygonDisplayFlag());
  OdGeNurbCurve3d a, b;
  curve2d->getNurbCurve(a);
  three->getNurbCurve(b);
  ASSERT_EQ(a.numControlPoints(), b.numControlPoints());
  for (int i = 0; i <= 10; ++i)
    EXPECT_TRUE(a.evalPoint(i / 10.0).isEqualTo(b.evalPoint(i / 10.0), OdGeTol(1e-12)));
  // Converting to the dimension the curve already has is a caller's mistake and throws; it does
  // not hand back a copy.
  EXPECT_THROW(curve2d->convertTo2d(), OdError);
}

TEST_F(CurveInDatabase, ACurveBuiltOutsideTheDatabaseWritesItsComponentsWhenSaved)
{
  OdDgBSplineCurve3dPtr loose = OdDgBSplineCurve3d::createObject();
  ASSERT_EQ(loose->setControlPoints(3, false, false, pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), OdGeKnotVector(),
                                    OdGeDoubleArray()),
            eOk);
  // Components are elements of a database. Without one there is nowhere to write them, so the
  // geometry stays in memory and the curve remembers that the write-back is still owed.
  EXPECT_TRUE(loose->impl().isWriteBackPending());
  db->addElement(loose.get(), 0x5200);
  // The curve is set to reading so that the save must cope with it: prepareForSave has to write
  // the owed components all the same and leave the open mode as it found it, which the last check
  // confirms.
  loose->setOpenMode(kDgForRead);
  // What the database's save does for each element of its models.
  loose->prepareForSave();
  EXPECT_FALSE(loose->impl().isWriteBackPending());
  EXPECT_EQ(polesOf(*loose).size(), 3u);
  EXPECT_EQ(headerCount(*loose, 0), 3u);
  EXPECT_EQ(loose->openMode(), kDgForRead);
}

// With order 3 an interior knot occurring three times cuts the curve in two, and one pole has no
// influence left. The definition keeps its 6 poles and 6 + 3 = 9 knots; the kit curve drops one
// pole, its weight and one knot, leaving 5, 5 and 5 + 3 = 8. Pole indices of the two therefore
// need not match.
TEST_F(CurveInDatabase, AnInteriorKnotAsOftenAsTheOrderCostsTheCacheOnePole)
{
  ASSERT_EQ(curve->setControlPoints(3, true, false,
                                    pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}),
                                    knots({0.5, 0.5, 0.5}), doubles({1, 1, 1, 1, 1, 1})),
            eOk);
  EXPECT_EQ(curve->numControlPoints(), 6);
  OdGeNurbCurve3d kit;
  curve->getNurbCurve(kit);
  EXPECT_EQ(kit.numControlPoints(), 5);
  EXPECT_EQ(kit.numWeights(), 5);
  EXPECT_EQ(kit.numKnots(), 8);
}

TEST_F(CurveInDatabase, FitCurvesStoreTheirComputedKnotsAndRefuseKnotsOfAnotherCount)
{
  const OdGePoint3dArray fit = pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}});
  // Uniform spacing: the computed knots stay in memory, the write-back
  // stores none and the curve stays uniform.
  ASSERT_EQ(curve->setFitData(fit, OdGeVector3d(), OdGeVector3d(), false, true), eOk);
  EXPECT_TRUE(child(*curve, 26).isNull());
  EXPECT_FALSE(word(*curve) & OdDgBSplineCurveImpl::kStoredKnots);
  EXPECT_EQ(headerCount(*curve, 1), 0u);
  // Chord spacing: the write-back stores the computed knots.
  ASSERT_EQ(curve->setFitData(fit, OdGeVector3d(), OdGeVector3d(), false, false), eOk);
  // A fit curve stores its whole knot list, not just the interior part. Five fit points give 5 + 2
  // = 7 poles, and at order 4 that takes 7 + 4 = 11 knots, the same as 5 + 2 * 4 - 2.
  EXPECT_EQ(valuesOf(*curve, 26).size(), fit.size() + 2 * 4 - 2);
  EXPECT_EQ(headerCount(*curve, 1), fit.size() + 2 * 4 - 2);
  EXPECT_TRUE(word(*curve) & OdDgBSplineCurveImpl::kStoredKnots);
  EXPECT_FALSE(word(*curve) & OdDgBSplineCurveImpl::kLongKnotList);
  // A knots component of another count: the curve cannot be built.
  OdDgElementPtr k = db->openForWrite(child(*curve, 26)->elementId());
  dynamic_cast<OdDgBSplineKnots&>(*k).setNumberOfKnots(3);
  curve->impl().reset();
  double t = 0;
  // Three knots cannot serve a curve that needs 11, so no NURBS is built and the pole count is 0.
  // The fit points come from the poles component and are still counted, so the definition remains
  // readable although the curve has no geometry.
  EXPECT_EQ(curve->getStartParam(t), eDegenerateGeometry);
  EXPECT_EQ(curve->numControlPoints(), 0);
  EXPECT_EQ(curve->numFitPoints(), 5);
}

// A fit curve keeps the spacing it was given through a save and a reading
// of the file: uneven fit points make uniform and chord spacing differ.
namespace
{
// Takes one fit curve through two rebuilds, from its components and from a saved file, and
// compares both with the curve as first set. It serves either dimension through its type
// arguments. A failing ASSERT returns from this helper alone; the calling test goes on.
template <class Curve, class Points, class Vector>
void expectSpacingKeptThroughSave(OdDgHostAppServices& services, const Points& fit, bool uniform)
{
  OdDgDatabasePtr db = services.createDatabase();
  db->initialize();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(model, nullptr);
  OdSmartPtr<Curve> c = Curve::createObject();
  model->addElement(c.get());
  c->setOpenMode(kDgForWrite);
  ASSERT_EQ(c->setFitData(fit, Vector(), Vector(), false, uniform), eOk);
  OdGeNurbCurve3d before;
  c->getNurbCurve(before);
  ASSERT_GT(before.numControlPoints(), 0);
  // Built again from what was written back, the curve is unchanged.
  c->impl().reset();
  OdGeNurbCurve3d rebuilt;
  c->getNurbCurve(rebuilt);
  // The handle must be taken before the pointer is released. It is what identifies the curve in
  // the database read back, whose element objects are different ones.
  const OdUInt64 handle = c->elementId().getHandle();
  c.release();

  // The process id keeps test runs going on at the same time from writing to one another's file.
  const std::string path = "/tmp/vt_dgn_fit_spacing_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services.createDatabase();
  back->readFile(OdString(path.c_str()));
  // The file is deleted before the next ASSERT, since a failure there leaves the helper and would
  // otherwise leave the file behind.
  std::remove(path.c_str());
  OdSmartPtr<Curve> found;
  for (const OdDgModelPtr& m : back->models())
    for (const OdDgElementId& id : m->graphicElementIds())
      if (id.getHandle() == handle)
        found = Curve::cast(id.openObject().get());
  ASSERT_FALSE(found.isNull());
  Points points;
  Vector s, e;
  // Starts as the opposite of the expected value, so getFitData has to write it for the check to
  // pass.
  bool tangents = true, knotsUniform = !uniform;
  int order = 0;
  ASSERT_EQ(found->getFitData(points, order, tangents, s, e, knotsUniform), eOk);
  EXPECT_EQ(knotsUniform, uniform);
  OdGeNurbCurve3d after;
  found->getNurbCurve(after);
  for (const OdGeNurbCurve3d* k : {&rebuilt, &after})
  {
    ASSERT_EQ(k->numControlPoints(), before.numControlPoints());
    for (int i = 0; i < before.numControlPoints(); ++i)
      EXPECT_LT(k->controlPointAt(i).distanceTo(before.controlPointAt(i)), 1e-9) << i;
    ASSERT_EQ(k->numKnots(), before.numKnots());
    // Knots may come back over another range, which does not change the curve, so they are
    // compared after stretching one list to the other's last knot. If one range ended at 15 and
    // the other at 1, the factor would be 15 and a knot of 0.5 would be matched with 7.5.
    const double scale = before.knotAt(before.numKnots() - 1) / k->knotAt(k->numKnots() - 1);
    for (int i = 0; i < before.numKnots(); ++i)
      EXPECT_NEAR(k->knotAt(i) * scale, before.knotAt(i), 1e-9) << i;
  }
}
} // namespace

TEST(DgBSplineCurveSaved, AFitCurveKeepsItsSpacingThroughSaveAndReload)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // The chords between these points are about 1.41, 5.10, 1.41 and 8.06 long. Steps this uneven
  // make chord spacing differ clearly from equal steps; on evenly placed points a lost spacing
  // would go unnoticed.
  const OdGePoint3dArray fit = pts3({{0, 0, 0}, {1, 1, 0}, {6, 0, 0}, {7, 1, 0}, {15, 0, 0}});
  OdGePoint2dArray fit2;
  for (const OdGePoint3d& p : fit)
    fit2.append(OdGePoint2d(p.x, p.y));
  for (const bool uniform : {true, false})
  {
    SCOPED_TRACE(uniform ? "uniform" : "chord");
    // A throwaway database is made just to learn which dimension its first model has. The curve
    // class used must match the model it is added to, so one of the two forms of the helper runs.
    OdDgDatabasePtr probe = services->createDatabase();
    probe->initialize();
    OdDgModel* model = probe->modelAt(0);
    ASSERT_NE(model, nullptr);
    if (model->is3d())
      expectSpacingKeptThroughSave<OdDgBSplineCurve3d, OdGePoint3dArray, OdGeVector3d>(*services, fit, uniform);
    else
      expectSpacingKeptThroughSave<OdDgBSplineCurve2d, OdGePoint2dArray, OdGeVector2d>(*services, fit2, uniform);
  }
  // The two spacings do give different curves through these points.
  OdGeNurbCurve3d u, ch;
  u.setFitData(fit, OdGeVector3d(), OdGeVector3d(), OdGe::kUniform, OdGeGlobals::tolerance);
  ch.setFitData(fit, OdGeVector3d(), OdGeVector3d(), OdGe::kChord, OdGeGlobals::tolerance);
  // Equal counts are needed before the poles can be compared index by index. The distance found
  // below proves that the test can tell the spacings apart.
  ASSERT_EQ(u.numControlPoints(), ch.numControlPoints());
  double apart = 0;
  for (int i = 0; i < u.numControlPoints(); ++i)
    apart = std::max(apart, u.controlPointAt(i).distanceTo(ch.controlPointAt(i)));
  EXPECT_GT(apart, 1e-3);
}

TEST_F(CurveInDatabase, TheUndoFormCarriesTheGeometryAndLeavesItPendingWriteBack)
{
  makeOpenCubic();
  OdDgBSplineCurveImpl& impl = curve->impl();
  const OdGePoint3dArray polesBefore = impl.getPoles();
  // The saved state serves as the reference for word, poles and stored knots after the round trip,
  // since the curve itself is reversed in between.
  const OdDgBSplineCurveImpl::State before = impl.saveState();
  OdGeNurbCurve3d nurbsBefore;
  curve->getNurbCurve(nurbsBefore);

  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  impl.writeUndoFields(*out);
  // The position after the last write is the length: 232 bytes for this curve. Pole and knot lists
  // are each preceded by their count, so the layout shifts with the geometry and no offset after
  // the first list is fixed.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  stream->getBytes(bytes.data(), bytes.size());
  // Word, 6 poles, no weights, 2 stored knots, no fit points, two
  // tangents, two 16-bit values.
  EXPECT_EQ(bytes.size(), 4u + 4 + 6 * 24 + 4 + 4 + 2 * 8 + 4 + 2 * 24 + 2 + 2);
  // Written while loaded and not pending: the last two values say so.
  EXPECT_EQ(std::vector<OdUInt8>(bytes.end() - 4, bytes.end()), (std::vector<OdUInt8>{1, 0, 0, 0}));

  // A stream cut short or a count beyond its bytes changes nothing.
  ASSERT_EQ(curve->reverseCurve(), eOk);
  // The curve was reversed after writing, so its present state differs from the record. A failed
  // read that had already replaced some poles would show up against this copy.
  const OdGePoint3dArray reversed = impl.getPoles();
  std::vector<OdUInt8> huge = bytes;
  // The word takes bytes 0 to 3 and the pole count starts at byte 4. Two bytes of 0xFF turn 6 into
  // 65535 poles, some 1.5 million bytes in a record of 232.
  huge[4] = 0xFF;
  huge[5] = 0xFF;
  // The cuts fall one byte before the end and at byte 40, in the middle of the second pole. Since
  // even the loss of the last byte must leave the poles untouched, the reader has to take in the
  // complete record before it replaces anything.
  for (const std::vector<OdUInt8>& bad :
       {std::vector<OdUInt8>(bytes.begin(), bytes.end() - 1), std::vector<OdUInt8>(bytes.begin(), bytes.begin() + 40), huge})
  {
    OdStreamBufPtr in = OdFlatMemStream::create(bad.data(), bad.size());
    OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
    EXPECT_THROW(impl.readUndoFields(*reader), OdError);
    EXPECT_EQ(impl.getPoles(), reversed);
  }

  // Read back, the curve is what was written and waits to be written to
  // its components.
  OdStreamBufPtr in = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  impl.readUndoFields(*reader);
  const OdDgBSplineCurveImpl::State back = impl.saveState();
  // The record was written with nothing pending, yet reading it must set the mark: by now the
  // components hold the reversed curve, not the one just restored. The cached NURBS curve belongs
  // to the old poles too and has to be invalid.
  EXPECT_TRUE(back.pending);
  EXPECT_TRUE(back.loaded);
  EXPECT_FALSE(back.cacheValid);
  EXPECT_EQ(back.word, before.word);
  EXPECT_EQ(back.poles, polesBefore);
  ASSERT_EQ(back.storedKnots.length(), before.storedKnots.length());
  for (int i = 0; i < back.storedKnots.length(); ++i)
    EXPECT_EQ(back.storedKnots[i], before.storedKnots[i]);
  OdGeNurbCurve3d nurbsBack;
  curve->getNurbCurve(nurbsBack);
  ASSERT_EQ(nurbsBack.numControlPoints(), nurbsBefore.numControlPoints());
  for (int i = 0; i < nurbsBack.numControlPoints(); ++i)
    EXPECT_EQ(nurbsBack.controlPointAt(i), nurbsBefore.controlPointAt(i));
}

namespace
{
using dgntest::modelInMasterUnits;
} // namespace

// Moves one curve three times: with its geometry loaded, with nothing loaded, and out of every
// model. The poles in the component must be right after each step, whichever way they were scaled.
TEST_F(CurveInDatabase, MovingToAModelScalesTheCurveFromUorsToWorkingUnits)
{
  OdDgModelPtr model = modelInMasterUnits(*db);
  const double f = model->convertUORsToWorkingUnits(1.0);
  // A factor of 1 would let each check below pass without any scaling, so the test refuses to run
  // on such a model.
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  const std::vector<OdGePoint3d> start{{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}};
  auto scaled = [&](const std::vector<OdGePoint3d>& v, double by) {
    std::vector<OdGePoint3d> out;
    for (const OdGePoint3d& p : v)
      out.push_back(OdGePoint3d(p.x * by, p.y * by, p.z * by));
    return out;
  };
  auto near = [](const std::vector<OdGePoint3d>& a, const std::vector<OdGePoint3d>& b) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!a[i].isEqualTo(b[i], OdGeTol(1e-12)))
        return false;
    return true;
  };

  // Loaded geometry: scaled in memory and written through; the knots stay.
  makeOpenCubic();
  ASSERT_TRUE(curve->impl().isGeometryLoaded());
  // A 3D curve keeps the heights of its poles in its component.
  EXPECT_TRUE(near(polesOf(*curve), start));
  EXPECT_TRUE(child(*curve, 21)->is3d());
  curve->moveToModel(model->elementId());
  EXPECT_EQ(curve->getRootModelId(), model->elementId());
  EXPECT_TRUE(near(polesOf(*curve), scaled(start, f)));
  // Knots are parameters, not lengths, and stay the same while the poles around them are scaled.
  EXPECT_EQ(valuesOf(*curve, 26), (std::vector<double>{0.3, 0.6}));
  OdGePoint3d end;
  // Asking for the end point makes the curve evaluate its NURBS form; a cache kept from before the
  // move would still answer (5,2,0).
  ASSERT_EQ(curve->impl().getEndPoint(end), eOk);
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(5 * f, 2 * f, 0), OdGeTol(1e-9)));

  // Nothing loaded: the poles component is scaled where it stands and the
  // curve reads it afresh.
  curve->impl().reset();
  curve->moveToModel(model->elementId());
  // Moving must not load the geometry as a side effect. The move into the same model scales once
  // more, so the poles now stand at f * f times their first values.
  EXPECT_FALSE(curve->impl().isGeometryLoaded());
  EXPECT_TRUE(near(polesOf(*curve), scaled(start, f * f)));
  ASSERT_EQ(curve->impl().getEndPoint(end), eOk);
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(5 * f * f, 2 * f * f, 0), OdGeTol(1e-9)));

  // An id that is not a model is refused with nothing changed; out of
  // every model nothing scales.
  const std::vector<OdGePoint3d> before = polesOf(*curve);
  // The refusal comes as an exception, so its code is kept for the check outside the catch block.
  // Starting from eOk makes a move that does not throw fail that check.
  OdResult refused = eOk;
  try
  {
    curve->moveToModel(curve2d->elementId());
  }
  catch (const OdError& e)
  {
    refused = e.code();
  }
  EXPECT_EQ(refused, eNotThatKindOfClass);
  EXPECT_EQ(curve->getRootModelId(), model->elementId());
  EXPECT_EQ(polesOf(*curve), before);
  // A null id takes the curve out of its model. There is no target unit to convert to, so the
  // poles keep their present values and are not scaled back.
  curve->moveToModel(OdDgElementId());
  EXPECT_TRUE(curve->getRootModelId().isNull());
  EXPECT_EQ(polesOf(*curve), before);
}

TEST(DgBSplineCurveNew, ACurveOutsideADatabaseKeepsItsGeometryWhenItMovesToAModel)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgModelPtr model = modelInMasterUnits(*db);
  const double f = model->convertUORsToWorkingUnits(1.0);
  OdDgBSplineCurve3dPtr loose = OdDgBSplineCurve3d::createObject();
  ASSERT_EQ(loose->setControlPoints(2, false, false, pts3({{0, 0, 0}, {10, 0, 0}}), OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  // The qualified name calls the base class's setter itself, past any version the curve class
  // declares or overrides.
  loose->OdDgElement::setThickness(2.0);
  loose->setLineStyleScale(3.0);
  // Its geometry cannot reach components yet: it stays loaded and scales,
  // and with it what is measured in the same units.
  loose->moveToModel(model->elementId());
  EXPECT_TRUE(loose->impl().isGeometryLoaded());
  OdGePoint3d p;
  ASSERT_EQ(loose->impl().getControlPointAt(1, p), eOk);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(10 * f, 0, 0), OdGeTol(1e-12)));
  EXPECT_NEAR(loose->getThickness(), 2.0 * f, 1e-12);
  EXPECT_NEAR(loose->getLineStyleScale(), 3.0 * f, 1e-12);
  // A line-style scale of 1 is none and stays.
  OdDgBSplineCurve3dPtr plain = OdDgBSplineCurve3d::createObject();
  ASSERT_EQ(plain->setControlPoints(2, false, false, pts3({{0, 0, 0}, {10, 0, 0}}), OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  plain->moveToModel(model->elementId());
  // The value 1 means that no scale is applied and is not a length, so multiplying it by the units
  // factor would invent a scale. A thickness of 0 needs no such exception, as 0 times the factor
  // is still 0.
  EXPECT_DOUBLE_EQ(plain->getLineStyleScale(), 1.0);
  EXPECT_DOUBLE_EQ(plain->getThickness(), 0.0);
}

// Whether the curve's geometry was loaded or still sits in its components
// when it moves, the curve ends the same: poles, thickness and line-style
// scale in the model's working units. Components scaled where they stand
// take the model's units factor as well.
TEST_F(CurveInDatabase, MovingToAModelScalesTheCurvesOwnSizesWhetherOrNotItsGeometryIsLoaded)
{
  OdDgModelPtr model = modelInMasterUnits(*db);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  for (const bool loaded : {true, false})
  {
    SCOPED_TRACE(loaded);
    OdDgBSplineCurve3dPtr c = OdDgBSplineCurve3d::createObject();
    db->addElement(c.get(), loaded ? 0x5300 : 0x5400);
    c->setOpenMode(kDgForWrite);
    ASSERT_EQ(c->setControlPoints(2, false, false, pts3({{0, 0, 0}, {10, 0, 0}, {10, 4, 2}}), OdGeKnotVector(),
                                  OdGeDoubleArray()),
              eOk);
    c->OdDgElement::setThickness(2.0);
    c->setLineStyleScale(3.0);
    // Brings the geometry into the components first. Resetting a curve whose write-back was still
    // pending would throw its definition away, and the unloaded case would have nothing to scale.
    c->prepareForSave();
    ASSERT_FALSE(c->impl().isWriteBackPending());
    if (!loaded)
      c->impl().reset();
    ASSERT_EQ(c->impl().isGeometryLoaded(), loaded);
    c->moveToModel(model->elementId());
    const std::vector<OdGePoint3d> poles = polesOf(*c);
    ASSERT_EQ(poles.size(), 3u);
    EXPECT_TRUE(poles[2].isEqualTo(OdGePoint3d(10 * f, 4 * f, 2 * f), OdGeTol(1e-12)));
    EXPECT_NEAR(c->getThickness(), 2.0 * f, 1e-12);
    EXPECT_NEAR(c->getLineStyleScale(), 3.0 * f, 1e-12);
    OdGePoint3d end;
    ASSERT_EQ(c->impl().getEndPoint(end), eOk);
    EXPECT_TRUE(end.isEqualTo(OdGePoint3d(10 * f, 4 * f, 2 * f), OdGeTol(1e-9)));
    // In the unloaded case the poles component was scaled in place by the move, so it has to carry
    // the factor itself. In the loaded case the curve writes scaled poles, and the factor is not
    // checked.
    if (!loaded)
      EXPECT_NEAR(child(*c, 21)->getUnitScaleInverse(), f, 1e-12);
  }
}

// A poles component moved into a model on its own scales its coordinates
// and the sizes kept beside them, in either dimension; a factor of 0 is
// refused with nothing changed.
TEST_F(CurveInDatabase, APolesComponentMovedAloneScalesItsPolesAndSizes)
{
  OdDgModelPtr model = modelInMasterUnits(*db);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  struct Case
  {
    bool threeD;
    OdGePoint3d pole;
    OdGePoint3d expected;
  };
  const Case cases[] = {
      {false, OdGePoint3d(3, 4, 0), OdGePoint3d(3 * f, 4 * f, 0)},
      {true, OdGePoint3d(1, 2, 3), OdGePoint3d(1 * f, 2 * f, 3 * f)},
  };
  OdUInt64 handle = 0x5600;
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.threeD);
    OdDgElementPtr made = k.threeD ? OdDgElementPtr(OdDgBSplinePoles3d::createObject().get())
                                   : OdDgElementPtr(OdDgBSplinePoles2d::createObject().get());
    OdDgBSplinePolesElement& poles = dynamic_cast<OdDgBSplinePolesElement&>(*made);
    db->addElement(made.get(), handle++);
    made->setOpenMode(kDgForWrite);
    ASSERT_EQ(poles.replacePoles({OdGePoint3d(0, 0, 0), k.pole}), eOk);
    made->OdDgElement::setLineStyleScale(3.0);
    // A factor of 0 would put every pole on the origin with no way back, so it is refused before
    // the first coordinate is touched; the pole is checked right after to prove it.
    EXPECT_EQ(poles.applyUnitScale(0.0), eInvalidInput);
    EXPECT_EQ(poles.getPole(1), k.pole);
    made->moveToModel(model->elementId());
    EXPECT_EQ(made->getRootModelId(), model->elementId());
    EXPECT_TRUE(poles.getPole(1).isEqualTo(k.expected, OdGeTol(1e-12)));
    EXPECT_NEAR(made->OdDgElement::getLineStyleScale(), 3.0 * f, 1e-12);
    EXPECT_NEAR(made->getUnitScaleInverse(), f, 1e-12);
  }
}

// Attached to its model (as a read does for every element) a curve looks up
// its components at once and answers whether it crosses itself: a closed
// curve reads its geometry for that, an open one needs none.
TEST_F(CurveInDatabase, AttachingFindsTheComponentsAndAnswersWhetherTheCurveCrossesItself)
{
  ASSERT_EQ(curve->setControlPoints(2, false, true, pts3({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  ASSERT_EQ(curve2d->setControlPoints(2, false, false, pts2({{0, 0}, {2, 2}, {4, 0}}), OdGeKnotVector(),
                                      OdGeDoubleArray()),
            eOk);
  // The components must hold both curves before the working copies are dropped, otherwise there
  // would be nothing left to find when the curves are attached.
  curve->prepareForSave();
  curve2d->prepareForSave();
  // As read again: nothing known of the components.
  curve->impl().reset();
  curve2d->impl().reset();
  curve->setLevelFromModel(true, false, nullptr);
  curve2d->setLevelFromModel(true, false, nullptr);
  // Loading is the price of the crossing test: the closed curve needed its poles for it. The open
  // curve is known not to cross itself from its flag alone and stays unloaded, which keeps reading
  // a file with many open curves cheap.
  EXPECT_TRUE(curve->impl().isGeometryLoaded());
  EXPECT_TRUE(curve->impl().isSelfIntersecting());
  OdGePoint3d p;
  ASSERT_EQ(curve->impl().getControlPointAt(1, p), eOk);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(2, 2, 0)));
  EXPECT_FALSE(curve2d->impl().isGeometryLoaded());
  EXPECT_FALSE(curve2d->impl().isSelfIntersecting());
  // The number of stored poles is known once the components have been looked up, while the open
  // curve has still not read its poles.
  EXPECT_EQ(curve2d->impl().getStoredPoleCount(), 3u);
}

// The twin in the other dimension keeps what the source carries besides its
// geometry, in both directions, and belongs with the source's database
// without being in it.
TEST_F(CurveInDatabase, ConvertingKeepsHeaderLinkagesAndXAttributesInBothDirections)
{
  ASSERT_EQ(curve2d->setControlPoints(3, false, false, pts2({{0, 0}, {1, 2}, {3, 2}, {4, 0}}), knots({0.3}),
                                      OdGeDoubleArray()),
            eOk);
  makeOpenCubic();
  struct Case
  {
    OdDgElement* source;
    bool toThreeD;
  } cases[] = {{curve2d.get(), true}, {curve.get(), false}};
  const OdUInt8 linkage[6] = {9, 8, 7, 6, 5, 4};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.toThreeD ? "2D to 3D" : "3D to 2D");
    OdDgElement& src = *c.source;
    src.setColorIndex(5);
    src.setLineWeight(3);
    src.setGroupValue(17);
    ASSERT_EQ(src.addRawLinkage(0x56D2, linkage, sizeof linkage), eOk);
    src.addXAttribute(0x56FF0000, 0, OdDgByteArray{1, 2, 3});
    // Taken before the conversion, so the twin's word is compared with what the source had at that
    // moment, including its order, flags and stored-knots bit.
    const OdUInt32 sourceWord = word(src);
    OdDgElementPtr made = c.toThreeD ? static_cast<OdDgBSplineCurve2d&>(src).convertTo3d()
                                     : static_cast<OdDgBSplineCurve3d&>(src).convertTo2d();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->is3d(), c.toThreeD);
    // The twin knows its database but has no id and no components: it is a free element until the
    // caller adds it. Both points matter to a caller, who has to add it or the geometry will not
    // be stored anywhere.
    EXPECT_TRUE(made->elementId().isNull());
    EXPECT_EQ(made->database(), db.get());
    EXPECT_TRUE(made->childIds().empty());
    EXPECT_EQ(made->getColorIndex(), 5u);
    EXPECT_EQ(made->getLineWeight(), 3u);
    EXPECT_EQ(made->getGroupValue(), 17u);
    EXPECT_TRUE(made->hasLinkage(0x56D2));
    const std::vector<OdDgXAttributeEntry> x = made->getXAttributes(0x56FF0000);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(std::vector<OdUInt8>(x[0].data.begin(), x[0].data.end()), (std::vector<OdUInt8>{1, 2, 3}));
    EXPECT_EQ(word(*made), sourceWord);
    // Outside a database the twin holds no components and says so in its counts.
    EXPECT_EQ(headerCount(*made, 0), 0u);
    EXPECT_EQ(headerCount(*made, 1), 0u);
    // Its own components come in its dimension once it joins the database.
    db->addElement(made.get(), c.toThreeD ? 0x5400 : 0x5500);
    if (c.toThreeD)
      static_cast<OdDgBSplineCurve3d&>(*made).prepareForSave();
    else
      static_cast<OdDgBSplineCurve2d&>(*made).prepareForSave();
    OdDgElementPtr poles = child(*made, 21);
    ASSERT_FALSE(poles.isNull());
    EXPECT_EQ(poles->is3d(), c.toThreeD);
    // Once saved, the twin's count must equal the source's number of poles and its knots must be
    // the same values. Changing the dimension alters the poles' third coordinate, not how many
    // there are.
    EXPECT_EQ(headerCount(*made, 0), OdUInt32(polesOf(src).size()));
    EXPECT_EQ(valuesOf(*made, 26), valuesOf(src, 26));
    // The source keeps its own components.
    EXPECT_EQ(child(src, 21)->is3d(), !c.toThreeD);
  }
}

// A poles component converted on its own is a free element that belongs
// with its source's database and carries its linkages and X-attributes.
TEST_F(CurveInDatabase, AConvertedPolesComponentBelongsWithItsSourcesDatabase)
{
  ASSERT_EQ(curve2d->setControlPoints(3, false, false, pts2({{0, 0}, {1, 2}, {3, 2}, {4, 0}}), knots({0.3}),
                                      OdGeDoubleArray()),
            eOk);
  OdDgElementPtr poles = child(*curve2d, 21);
  ASSERT_FALSE(poles.isNull());
  // The component is opened for writing before an attribute is put on it; child() was just used to
  // find it.
  poles = db->openForWrite(poles->elementId());
  poles->addXAttribute(0x56FF0000, 0, OdDgByteArray{7});
  OdDgElementPtr made = static_cast<OdDgBSplinePoles2d&>(*poles).convertTo3d();
  ASSERT_FALSE(made.isNull());
  EXPECT_TRUE(made->is3d());
  EXPECT_TRUE(made->elementId().isNull());
  // No owner either: the converted component is not attached to the source curve, which would
  // otherwise end up with two poles components.
  EXPECT_TRUE(made->ownerId().isNull());
  EXPECT_EQ(made->database(), db.get());
  EXPECT_EQ(made->getXAttributes(0x56FF0000).size(), 1u);
  EXPECT_EQ(dynamic_cast<OdDgBSplinePolesElement&>(*made).getPoles(), polesOf(*curve2d));
}

TEST_F(CurveInDatabase, ConvertingA2dCurveGivesA3dPolesComponentOnThePlane)
{
  ASSERT_EQ(curve2d->setControlPoints(3, false, false, pts2({{0, 0}, {1, 2}, {3, 2}, {4, 0}}), knots({0.3}),
                                      OdGeDoubleArray()),
            eOk);
  ASSERT_TRUE(dynamic_cast<OdDgBSplinePoles2d*>(child(*curve2d, 21).get()));
  OdDgElementPtr made = curve2d->convertTo3d();
  ASSERT_FALSE(made.isNull());
  // The copy writes its components once it is in a database and saves.
  db->addElement(made.get(), 0x5300);
  static_cast<OdDgBSplineCurve3d&>(*made).prepareForSave();
  OdDgElementPtr poles = child(*made, 21);
  OdDgBSplinePoles3d* three = dynamic_cast<OdDgBSplinePoles3d*>(poles.get());
  ASSERT_TRUE(three);
  const double expected[][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  ASSERT_EQ(three->getNumPoints(), 4u);
  // A 2D pole has no height of its own, so each one must arrive in the 3D component with z exactly
  // 0.
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(three->getPointAt(i), OdGePoint3d(expected[i][0], expected[i][1], 0.0)) << i;
  // The knots go across with the poles; the source keeps its 2D poles.
  EXPECT_EQ(valuesOf(*made, 26), valuesOf(*curve2d, 26));
  EXPECT_TRUE(dynamic_cast<OdDgBSplinePoles2d*>(child(*curve2d, 21).get()));
}

// The components cannot help here, because they do not hold the curve yet. The geometry before the
// change therefore has to come out of the undo data itself, and the debt to the components must
// come back with it.
TEST_F(CurveInDatabase, AnAbortedChangeGivesBackTheGeometryTheCurveHeldInMemory)
{
  // A curve given its definition before it joined the database keeps it
  // in memory until it is saved: its components do not hold it yet when
  // the change starts.
  OdDgBSplineCurve3dPtr loose = OdDgBSplineCurve3d::createObject();
  ASSERT_EQ(loose->setControlPoints(4, false, false,
                                    pts3({{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}}),
                                    knots({0.3, 0.6}), OdGeDoubleArray()),
            eOk);
  db->addElement(loose.get(), 0x5200);
  ASSERT_TRUE(loose->impl().isWriteBackPending());
  curve = loose;
  db->startUndoRecord();
  db->startTransaction();
  OdDgElementPtr open = db->openForWrite(curve->elementId());
  OdDgBSplineCurve3d& c = dynamic_cast<OdDgBSplineCurve3d&>(*open);
  ASSERT_EQ(c.setControlPointAt(1, OdGePoint3d(9, 9, 9)), eOk);
  // The second edit also changes the order from 4 to 2 and the number of poles from 6 to 2. An
  // abort that took back just the last edit would leave (9,9,9) at pole 1, which the check on
  // (1,2,0) would catch.
  ASSERT_EQ(c.setControlPoints(2, false, false, pts3({{0, 0, 0}, {7, 7, 7}}), knots({}), OdGeDoubleArray()), eOk);
  db->abortTransaction();

  EXPECT_EQ(curve->getOrder(), 4);
  ASSERT_EQ(curve->numControlPoints(), 6);
  OdGePoint3d p;
  ASSERT_EQ(curve->getControlPointAt(1, p), eOk);
  EXPECT_EQ(p, OdGePoint3d(1, 2, 0));
  OdGeNurbCurve3d nurbs;
  curve->getNurbCurve(nurbs);
  EXPECT_EQ(nurbs.numControlPoints(), 6);
  // What came back goes to the components at the next walk over them.
  EXPECT_TRUE(curve->impl().isWriteBackPending());
  // Writes out what the abort restored. Six poles in the component show that the restored
  // definition went there, not the two poles of the aborted one.
  curve->impl().flushToChildren();
  EXPECT_EQ(polesOf(*curve).size(), 6u);
}

TEST_F(CurveInDatabase, AnUndoFormWrittenBeforeAnyGeometryLeavesTheComponentsAlone)
{
  makeOpenCubic();
  curve->impl().flushToChildren();
  ASSERT_EQ(polesOf(*curve).size(), 6u);
  // A record read afresh has loaded nothing; its undo form carries nothing.
  OdDgBSplineCurve3dPtr blank = OdDgBSplineCurve3d::createObject();
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  blank->impl().writeUndoFields(*out);
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgFileFilerPtr in = OdDgFileFiler::createObject(stream.get(), nullptr);
  // The blank record is read into a curve with six stored poles. If this marked a write-back as
  // pending, the next flush would replace those six poles with an empty definition.
  curve->impl().readUndoFields(*in);
  EXPECT_FALSE(curve->impl().isWriteBackPending());
  curve->impl().flushToChildren();
  EXPECT_EQ(polesOf(*curve).size(), 6u);
}

// Each named flag of the property word reads and writes its own bit and no other.
TEST(DgBSplineCurveNew, EachPropertyFlagOwnsOneBitOfTheWord)
{
  OdDgModuleScope module;
  OdDgBSplineCurve3dPtr c = OdDgBSplineCurve3d::createObject();
  OdDgBSplineCurveImpl& impl = c->impl();
  using Impl = OdDgBSplineCurveImpl;
  struct Flag
  {
    const char* name;
    int bit;
    // Pointers to member functions let one loop run every getter and setter. The getters must be
    // const and take nothing, or they would not fit the table.
    bool (Impl::*get)() const;
    void (Impl::*set)(bool);
  };
  const Flag flags[] = {
      {"flag 5", 5, &Impl::getFlag5, &Impl::setFlag5},
      {"flag 6", 6, &Impl::getFlag6, &Impl::setFlag6},
      {"rational", 7, &Impl::isRational, &Impl::setRational},
      {"closed", 8, &Impl::getClosedFlag, &Impl::setClosedFlag},
      {"fit option 1", 21, &Impl::getFitOption1, &Impl::setFitOption1},
      {"fit option 2", 22, &Impl::getFitOption2, &Impl::setFitOption2},
      {"fit option 3", 23, &Impl::getFitOption3, &Impl::setFitOption3},
      {"stored knots", 24, &Impl::hasStoredKnots, &Impl::setStoredKnots},
      {"start tangent zero", 25, &Impl::isStartTangentZero, &Impl::setStartTangentZero},
      {"end tangent zero", 26, &Impl::isEndTangentZero, &Impl::setEndTangentZero},
      {"long knot list", 27, &Impl::hasLongKnotList, &Impl::setLongKnotList},
  };
  for (const Flag& f : flags)
  {
    SCOPED_TRACE(f.name);
    const OdUInt32 mask = 1u << f.bit;
    // Unused bits around the flag stay as they were.
    const OdUInt32 start = 0x600020u | 0xF0001E00u;
    // The flag starts cleared even when it is one of the default bits, so setting it is a real
    // change. For bit 8 the word goes from 0xF0601E20 to 0xF0601F20 and back.
    impl.setWord(start & ~mask);
    (impl.*f.set)(true);
    EXPECT_EQ(impl.word(), start | mask);
    EXPECT_TRUE((impl.*f.get)());
    (impl.*f.set)(false);
    EXPECT_EQ(impl.word(), start & ~mask);
    EXPECT_FALSE((impl.*f.get)());
  }
}

// A new 3D curve saved and read back keeps a 3D poles component: its poles
// come back with their z, not read as 2D ones.
TEST(DgBSplineCurveSaved, ANew3dCurvesPolesComeBackIn3d)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(model, nullptr);
  OdDgBSplineCurve3dPtr c = OdDgBSplineCurve3d::createObject();
  model->addElement(c.get());
  c->setOpenMode(kDgForWrite);
  // Each pole has a z other than 0, so poles written or read as 2D ones cannot match by chance.
  const std::vector<OdGePoint3d> poles = {{0, 0, 1}, {2, 1, 3}, {4, 0, 5}, {6, 2, 7}};
  ASSERT_EQ(c->setControlPoints(3, false, false, pts3({{0, 0, 1}, {2, 1, 3}, {4, 0, 5}, {6, 2, 7}}), OdGeKnotVector(),
                                OdGeDoubleArray()),
            eOk);
  const OdUInt64 handle = c->elementId().getHandle();
  c.release();

  const std::string path = "/tmp/vt_dgn_poles3d_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDgBSplineCurve3dPtr found;
  for (const OdDgModelPtr& m : back->models())
    for (const OdDgElementId& id : m->graphicElementIds())
      if (id.getHandle() == handle)
        found = OdDgBSplineCurve3d::cast(id.openObject().get());
  ASSERT_FALSE(found.isNull());
  OdDgElementPtr component;
  // Looks among the curve's children for the component of type 21 directly, so that the stored
  // form is examined before the curve itself has been asked for its geometry.
  for (const OdDgElementId& id : found->childIds())
    if (OdDgElementPtr e = id.openObject())
      if (e->getElementType() == 21)
        component = e;
  ASSERT_FALSE(component.isNull());
  EXPECT_TRUE(component->is3d());
  EXPECT_FALSE(OdDgBSplinePoles3d::cast(component.get()).isNull());
  const std::vector<OdGePoint3d> stored = dynamic_cast<OdDgBSplinePolesElement&>(*component).getPoles();
  ASSERT_EQ(stored.size(), poles.size());
  // Compared without a tolerance: coordinates are stored as whole doubles, so saving and reading
  // must not change a bit.
  for (std::size_t i = 0; i < poles.size(); ++i)
    EXPECT_EQ(stored[i], poles[i]) << i;
  int order = 0;
  bool rational = true, closed = true;
  OdGePoint3dArray read;
  OdGeKnotVector knots;
  OdGeDoubleArray weights;
  ASSERT_EQ(found->getControlPoints(order, rational, closed, read, knots, weights), eOk);
  ASSERT_EQ(read.size(), poles.size());
  for (std::size_t i = 0; i < poles.size(); ++i)
    EXPECT_EQ(read[i], poles[i]) << i;
}

// Converting a curve converts its poles component too: the twin's poles,
// once it joins the database and saves, keep the source component's extra
// word and X-attributes, in the twin's dimension.
TEST_F(CurveInDatabase, TheCurvesConversionConvertsItsPolesComponent)
{
  ASSERT_EQ(curve2d->setControlPoints(3, false, false, pts2({{0, 0}, {1, 2}, {3, 2}, {4, 0}}), knots({0.3}),
                                      OdGeDoubleArray()),
            eOk);
  makeOpenCubic();
  struct Case
  {
    OdDgElement* source;
    bool toThreeD;
    OdUInt64 handle;
  } cases[] = {{curve2d.get(), true, 0x5600}, {curve.get(), false, 0x5700}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.toThreeD ? "2D to 3D" : "3D to 2D");
    OdDgElementPtr sourcePoles = child(*c.source, 21);
    ASSERT_FALSE(sourcePoles.isNull());
    sourcePoles = db->openForWrite(sourcePoles->elementId());
    // This extra word and the X-attribute below are no part of the curve's definition. A twin that
    // built a new component from the poles alone would lose both, so they show that the component
    // itself was converted.
    ASSERT_EQ(dynamic_cast<OdDgBSplinePolesElement&>(*sourcePoles).setValueAfterCount(0x2468u), eOk);
    sourcePoles->addXAttribute(0x56FF0000, 0, OdDgByteArray{4, 5});
    const std::vector<OdGePoint3d> before = polesOf(*c.source);
    OdDgElementPtr made = c.toThreeD ? static_cast<OdDgBSplineCurve2d&>(*c.source).convertTo3d()
                                     : static_cast<OdDgBSplineCurve3d&>(*c.source).convertTo2d();
    ASSERT_FALSE(made.isNull());
    db->addElement(made.get(), c.handle);
    if (c.toThreeD)
      static_cast<OdDgBSplineCurve3d&>(*made).prepareForSave();
    else
      static_cast<OdDgBSplineCurve2d&>(*made).prepareForSave();
    // Erased children are passed over and the rest counted. Exactly one poles component may
    // remain: saving must reuse the converted one and not add a second beside it.
    int polesCount = 0;
    for (const OdDgElementId& id : made->childIds())
      if (!id.isErased())
        if (OdDgElementPtr e = id.openObject())
          polesCount += e->getElementType() == 21;
    EXPECT_EQ(polesCount, 1);
    OdDgElementPtr poles = child(*made, 21);
    ASSERT_FALSE(poles.isNull());
    EXPECT_EQ(poles->is3d(), c.toThreeD);
    EXPECT_EQ(dynamic_cast<OdDgBSplinePolesElement&>(*poles).getValueAfterCount(), 0x2468u);
    EXPECT_EQ(poles->getXAttributes(0x56FF0000).size(), 1u);
    const std::vector<OdGePoint3d> after = polesOf(*made);
    // Same number of poles either way. Going to 2D the height is dropped, so (2,0,1) becomes
    // (2,0,0), while x and y must agree exactly.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(after[i], OdGePoint3d(before[i].x, before[i].y, c.toThreeD ? before[i].z : 0.0)) << i;
    // The source keeps its own component.
    EXPECT_EQ(child(*c.source, 21)->is3d(), !c.toThreeD);
  }
}

// Lines: their two points in the record, the curve answers along them, the
// infinite kinds, extents, drawing, transforms and the change of dimension.
#include "GeoLinearFixtures.h"

#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "OdGeCircArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgLinearElements.h"

using namespace geolin;

class DgLines : public Fixture
{
protected:
  OdSmartPtr<OdDgLine2d> line2(OdGePoint2d s, OdGePoint2d e)
  {
    OdSmartPtr<OdDgLine2d> l = make<OdDgLine2d>();
    l->setStartPoint(s);
    l->setEndPoint(e);
    return l;
  }
  OdSmartPtr<OdDgLine3d> line3(OdGePoint3d s, OdGePoint3d e)
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(s);
    l->setEndPoint(e);
    return l;
  }
};

TEST_F(DgLines, PointsLiveInTheRecordAndComeBackFromIt)
{
  OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
  const OdDgByteArray r = bytesOf(*l);
  // Two 2D points: 32 bytes of own fields.
  ASSERT_EQ(r.size(), kFieldsAt + 32);
  OdDgElementPtr back = loadRecord(OdDgLine2d::desc(), r);
  EXPECT_EQ(OdDgLine2d::cast(back.get())->getEndPoint(), OdGePoint2d(3, 4));
  EXPECT_EQ(bytesOf(*back), r);
  OdSmartPtr<OdDgLine3d> l3 = line3(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(bytesOf(*l3).size(), kFieldsAt + 48);
  // A record too short for its points is refused, not read past.
  OdDgByteArray cut = r;
  cut.resize(kFieldsAt + 20);
  putU32(cut, 8, static_cast<OdUInt32>((cut.size() - 4) / 2));
  putU32(cut, 12, static_cast<OdUInt32>((cut.size() - 4) / 2));
  OdDgElementPtr shortLine = loadRecord(OdDgLine2d::desc(), cut);
  EXPECT_EQ(errorOf([&] { OdDgLine2d::cast(shortLine.get())->getStartPoint(); }), eInvalidInput);
  // Whoever draws or measures a whole model gets nothing from it, no error.
  OdGeExtents3d ext;
  EXPECT_EQ(shortLine->getGeomExtents(ext), eInvalidExtents);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(shortLine->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
  EXPECT_EQ(shortLine->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eInvalidInput);
  EXPECT_EQ(bytesOf(*shortLine), cut);
}

TEST_F(DgLines, CurveAnswersAlongTheSegment)
{
  OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(0, 0), OdGePoint2d(10, 0));
  double d = 0;
  EXPECT_EQ(l->getEndParam(d), eOk);
  EXPECT_EQ(d, 10.0);
  OdGePoint2d p;
  EXPECT_EQ(l->getPointAtParam(15, p), eOk);
  EXPECT_EQ(p, OdGePoint2d(15, 0));
  // 2D: any point whose projection falls on the segment.
  const struct
  {
    OdGePoint2d q;
    OdResult r;
    double param;
  } cases[] = {{OdGePoint2d(5, 3), eOk, 5.0},
               {OdGePoint2d(10 + 5e-11, 0), eOk, 10 + 5e-11},
               {OdGePoint2d(10 + 2e-10, 0), eInvalidInput, 10 + 2e-10},
               {OdGePoint2d(-1e-12, 0), eInvalidInput, -1e-12}};
  for (const auto& c : cases)
  {
    double param = 99;
    EXPECT_EQ(l->getParamAtPoint(c.q, param), c.r) << c.q.x;
    EXPECT_DOUBLE_EQ(param, c.param);
  }
  // 3D: only points on the segment.
  OdSmartPtr<OdDgLine3d> l3 = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  double param = 99;
  EXPECT_EQ(l3->getParamAtPoint(OdGePoint3d(5, 3, 0), param), eInvalidInput);
  EXPECT_EQ(param, 99);
  EXPECT_EQ(l3->getParamAtPoint(OdGePoint3d(5, 0, 0), param), eOk);
  EXPECT_EQ(param, 5.0);
  // The composed answers follow.
  EXPECT_EQ(l3->getDistAtPoint(OdGePoint3d(4, 0, 0), param), eOk);
  EXPECT_EQ(param, 4.0);

  OdSmartPtr<OdDgLine2d> slope = line2(OdGePoint2d(1, 1), OdGePoint2d(4, 5));
  OdGeVector2d v;
  EXPECT_EQ(slope->getFirstDeriv(123.0, v), eOk);
  EXPECT_EQ(v, OdGeVector2d(3, 4));
  EXPECT_EQ(slope->getSecondDeriv(1.0, v), eOk);
  EXPECT_EQ(v, OdGeVector2d(0, 0));
  EXPECT_FALSE(slope->isClosed());
  EXPECT_EQ(slope->getArea(d), eOk);
  EXPECT_EQ(d, 0.0);
}

TEST_F(DgLines, DegenerateLinesSayIt)
{
  OdSmartPtr<OdDgLine2d> tiny = line2(OdGePoint2d(0, 0), OdGePoint2d(1e-12, 0));
  OdGePoint2d p;
  EXPECT_EQ(tiny->getPointAtParam(0.5e-12, p), eOk);
  EXPECT_NEAR(p.x, 0.5e-12, 1e-24);
  double param = 0;
  EXPECT_EQ(tiny->getParamAtPoint(OdGePoint2d(0, 0), param), eDegenerateGeometry);
  OdGeCurve2d* curve = nullptr;
  EXPECT_EQ(tiny->getOdGeCurve(curve), eDegenerateGeometry);
  EXPECT_EQ(curve, nullptr);
  OdSmartPtr<OdDgLine3d> point = make<OdDgLine3d>();
  EXPECT_FALSE(point->isClosed());
  OdGePoint3d q(7, 7, 7);
  EXPECT_EQ(point->getPointAtParam(1.0, q), eDegenerateGeometry);
  EXPECT_EQ(q, OdGePoint3d(7, 7, 7));
}

TEST_F(DgLines, ReverseAndKitCurves)
{
  OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
  l->setInfiniteLineType(1);
  ASSERT_EQ(l->reverseCurve(), eOk);
  EXPECT_EQ(l->getStartPoint(), OdGePoint2d(3, 4));
  EXPECT_EQ(l->getEndPoint(), OdGePoint2d(1, 2));
  EXPECT_EQ(l->getInfiniteLineType(), 1u);
  OdGeCurve2d* curve = nullptr;
  ASSERT_EQ(l->getOdGeCurve(curve), eOk);
  std::unique_ptr<OdGeCurve2d> owned(curve);
  EXPECT_EQ(curve->type(), OdGe::kLineSeg2d);
  EXPECT_EQ(static_cast<OdGeLineSeg2d*>(curve)->startPoint(), OdGePoint2d(3, 4));

  OdSmartPtr<OdDgLine3d> l3 = line3(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(l3->setFromOdGeCurve(OdGeCircArc3d()), eWrongObjectType);
  EXPECT_EQ(l3->getEndPoint(), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(l3->setFromOdGeCurve(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 9))), eOk);
  EXPECT_EQ(l3->getEndPoint(), OdGePoint3d(0, 0, 9));
}

TEST_F(DgLines, InfiniteKindsDrawAndMeasureAsTheyShould)
{
  const struct
  {
    OdUInt32 kind;
    const char* drawn;
    OdGePoint3d first;
  } cases[] = {{0, "polyline", OdGePoint3d(1, 2, 0)},
               {1, "ray", OdGePoint3d(3, 4, 0)},
               {2, "ray", OdGePoint3d(1, 2, 0)},
               {3, "xline", OdGePoint3d(3, 4, 0)},
               {7, "", OdGePoint3d()}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.kind);
    OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
    l->setInfiniteLineType(c.kind);
    EXPECT_EQ(l->getInfiniteLineType(), c.kind);
    EXPECT_EQ(l->hasLinkage(0x56E9), c.kind != 0);
    EXPECT_EQ((l->subSetAttributes(nullptr) & 0x100) != 0, c.kind != 0);
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(l->worldDraw(&draw));
    if (*c.drawn)
    {
      ASSERT_EQ(draw.drawn().size(), 1u);
      EXPECT_EQ(draw.drawn()[0].kind, c.drawn);
      EXPECT_EQ(draw.drawn()[0].points[0], c.first);
    }
    else
      EXPECT_TRUE(draw.drawn().empty());
    OdGeExtents3d ext;
    EXPECT_EQ(l->getGeomExtents(ext), eOk);
    EXPECT_EQ(ext.isValidExtents(), c.kind == 0);
    // Nothing is drawn for extents by an infinite line.
    dgntest::RecordingDraw forExtents(kOdGiForExtents);
    l->worldDraw(&forExtents);
    EXPECT_EQ(forExtents.drawn().size(), c.kind == 0 ? 1u : 0u);
  }
  OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
  l->setInfiniteLineType(2);
  l->setInfiniteLineType(0);
  EXPECT_FALSE(l->hasLinkage(0x56E9));
  OdGeExtents3d ext;
  l->getGeomExtents(ext);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(3, 4, 0));
}

TEST_F(DgLines, ThickLinesDrawWithTheirExtrusionNormal)
{
  const struct
  {
    OdGePoint3d end;
    double thickness;
    bool hasNormal;
    OdGeVector3d normal;
  } cases[] = {{OdGePoint3d(0, 0, 5), 2.0, true, OdGeVector3d(1, 0, 0)},
               {OdGePoint3d(3, 0, 4), 2.0, true, OdGeVector3d(-0.8, 0, 0.6)},
               {OdGePoint3d(3, 4, 0), 2.0, true, OdGeVector3d(0, 0, 1)},
               {OdGePoint3d(0, 0, 0), 2.0, true, OdGeVector3d(1, 0, 0)},
               {OdGePoint3d(3, 4, 0), 1e-10, false, OdGeVector3d()}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgLine3d> l = line3(OdGePoint3d(0, 0, 0), c.end);
    l->setThickness(c.thickness, false);
    dgntest::RecordingDraw draw;
    l->worldDraw(&draw);
    ASSERT_EQ(draw.drawn().size(), 1u);
    if (c.hasNormal)
    {
      EXPECT_NEAR(draw.drawn()[0].normal.x, c.normal.x, 1e-12);
      EXPECT_NEAR(draw.drawn()[0].normal.y, c.normal.y, 1e-12);
      EXPECT_NEAR(draw.drawn()[0].normal.z, c.normal.z, 1e-12);
    }
    else
      EXPECT_EQ(draw.drawn()[0].normal, OdGeVector3d());
  }
}

TEST_F(DgLines, TransformsMoveThePointsAndTwoDimensionsIgnoreZ)
{
  OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
  ASSERT_EQ(l->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30))), eOk);
  EXPECT_EQ(l->getStartPoint(), OdGePoint2d(11, 22));
  EXPECT_EQ(l->getEndPoint(), OdGePoint2d(13, 24));
  OdSmartPtr<OdDgLine3d> l3 = line3(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  ASSERT_EQ(l3->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(l3->getStartPoint(), OdGePoint3d(2, 4, 6));
  EXPECT_EQ(l3->getEndPoint(), OdGePoint3d(8, 10, 12));
}

TEST_F(DgLines, ConversionKeepsSymbologyAndLinkages)
{
  OdSmartPtr<OdDgLine2d> l = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
  l->setColorIndex(5);
  l->setInfiniteLineType(2);
  OdDgElementPtr up = l->convertTo3d();
  OdSmartPtr<OdDgLine3d> l3 = OdDgLine3d::cast(up.get());
  ASSERT_FALSE(l3.isNull());
  EXPECT_TRUE(l3->is3d());
  EXPECT_EQ(l3->getStartPoint(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(l3->getEndPoint(), OdGePoint3d(3, 4, 0));
  EXPECT_EQ(l3->getColorIndex(), 5u);
  EXPECT_EQ(l3->getInfiniteLineType(), 2u);
  EXPECT_EQ(bytesOf(*l3).size(), bytesOf(*l).size() + 16);
  OdSmartPtr<OdDgLine2d> down = OdDgLine2d::cast(l3->convertTo2d().get());
  ASSERT_FALSE(down.isNull());
  EXPECT_EQ(down->getStartPoint(), OdGePoint2d(1, 2));
  EXPECT_EQ(bytesOf(*down), bytesOf(*l));
  // The conversion extension of the module finds them too.
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(l.get());
  ASSERT_FALSE(pe.isNull());
  OdDgElementPtr viaPe = pe->convertTo3d(l.get());
  ASSERT_FALSE(viaPe.isNull());
  EXPECT_EQ(viaPe->isA(), OdDgLine3d::desc());
}

TEST_F(DgLines, VerticesByIndexAreTheTwoPointsAndOtherIndicesAreRefused)
{
  OdSmartPtr<OdDgLine2d> l2 = line2(OdGePoint2d(1, 2), OdGePoint2d(3, 4));
  EXPECT_EQ(l2->getVerticesCount(), 2u);
  EXPECT_EQ(l2->getVertexAt(0), OdGePoint2d(1, 2));
  EXPECT_EQ(l2->getVertexAt(1), OdGePoint2d(3, 4));
  l2->setVertexAt(1, OdGePoint2d(7, 8));
  EXPECT_EQ(l2->getEndPoint(), OdGePoint2d(7, 8));
  l2->setVertexAt(0, OdGePoint2d(-1, -2));
  EXPECT_EQ(l2->getStartPoint(), OdGePoint2d(-1, -2));
  EXPECT_EQ(errorOf([&] { l2->getVertexAt(2); }), eInvalidInput);
  EXPECT_EQ(errorOf([&] { l2->setVertexAt(2, OdGePoint2d(9, 9)); }), eInvalidInput);
  EXPECT_EQ(l2->getStartPoint(), OdGePoint2d(-1, -2));
  EXPECT_EQ(l2->getEndPoint(), OdGePoint2d(7, 8));

  OdSmartPtr<OdDgLine3d> l3 = line3(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(l3->getVerticesCount(), 2u);
  EXPECT_EQ(l3->getVertexAt(1), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(l3->setVertexAt(0, OdGePoint3d(0, 0, 9)), eOk);
  EXPECT_EQ(l3->getStartPoint(), OdGePoint3d(0, 0, 9));
  EXPECT_EQ(errorOf([&] { l3->getVertexAt(2); }), eInvalidIndex);
  const OdDgByteArray before = bytesOf(*l3);
  EXPECT_EQ(l3->setVertexAt(2, OdGePoint3d(7, 7, 7)), eNotImplementedYet);
  EXPECT_EQ(bytesOf(*l3), before);
  // Read only: the setters refuse like the point setters.
  l3->setOpenMode(kDgForRead);
  EXPECT_EQ(errorOf([&] { l3->setVertexAt(1, OdGePoint3d()); }), eNotOpenForWrite);
  EXPECT_EQ(l3->getEndPoint(), OdGePoint3d(4, 5, 6));
}

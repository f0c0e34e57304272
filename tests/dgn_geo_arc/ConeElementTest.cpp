// Cone elements on hand-made cones: fields and flags, the segment count of
// their circles, world drawing (line, disc, side mesh and caps), viewport
// drawing (end circles and silhouettes), transforms and explode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ArcFixtures.h"
#include "geometry/DgConeRecord.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdError.h"
#include "geometry/DgArcElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

using namespace geoarc;

namespace
{
class ConeElements : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

std::size_t count(const std::vector<dgntest::DrawnPrimitive>& drawn, const char* kind)
{
  std::size_t n = 0;
  for (const auto& p : drawn)
    n += p.kind == kind;
  return n;
}
} // namespace

TEST_F(ConeElements, NewConesAndTheirFlags)
{
  OdSmartPtr<OdDgCone> c = OdDgCone::createObject();
  EXPECT_TRUE(c->is3d());
  EXPECT_EQ(c->getElementType(), 23);
  EXPECT_EQ(c->getRotation(), OdGeQuaternion(-1, 0, 0, 0));
  EXPECT_TRUE(c->isCapped());
  c->setCapped(false);
  EXPECT_FALSE(c->isCapped());
  c->setConeType(9);
  EXPECT_EQ(c->getConeType(), 1u);
  EXPECT_FALSE(c->isCapped());   // bit 15 kept
  ASSERT_EQ(c->setRadius1(-3.0), eOk);
  EXPECT_EQ(c->getRadius1(), -3.0);
  c->setSurfaceFlag(true);
  EXPECT_TRUE(c->getSurfaceFlag());
  EXPECT_FALSE(c->isCapped());
}

TEST_F(ConeElements, SegmentCountsFollowTheDeviationAndStayBounded)
{
  const struct
  {
    double r, dev;
    int regen;
    bool forty;
    unsigned n;
  } cases[] = {
      {10, 0.01, 3, false, 72},
      {10, 0.0, 3, false, 40},
      {10, 20.0, 2, true, 4},      // deviation beyond the radius
      {10, 20.0, 7, true, 40},     // ... but extents
      {10, 20.0, 5, false, 40},    // ... and explode
      {10, 20.0, 7, false, 4},     // discs take 4 for extents
      {1e66, 1e-3, 2, true, 4096}, // a huge radius is capped
      {0.0, 0.5, 2, true, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odDgConeSegments(c.r, c.dev, c.regen, c.forty), c.n) << c.r << " " << c.dev << " " << c.regen;
}

TEST_F(ConeElements, ConesWithoutRadiusDrawOneLine)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 0, OdGePoint3d(0, 0, 5), 0);
  dgntest::RecordingDraw draw(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(c->worldDraw(&draw));
  ASSERT_EQ(draw.drawn().size(), 1u);
  EXPECT_EQ(draw.drawn()[0].kind, "polyline");
  EXPECT_EQ(draw.drawn()[0].points.size(), 2u);
  RecordingViewportDraw vp;
  c->viewportDraw(&vp);
  ASSERT_EQ(vp.drawn().size(), 1u);
  EXPECT_EQ(vp.drawn()[0].kind, "polyline");
}

TEST_F(ConeElements, FlatConesDrawAsDiscsOrCircles)
{
  const struct
  {
    bool capped;
    OdGiRegenType regen;
    double dev;
    const char* kind;
    std::size_t points;
  } cases[] = {
      {true, kOdGiHideOrShadeCommand, 0.0, "polygon", 41},
      {true, kOdGiHideOrShadeCommand, 0.01, "polygon", 73},
      {false, kOdGiHideOrShadeCommand, 0.0, "circle", 2},
      {true, kOdGiForExtents, 0.0, "circle", 2},
  };
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgCone> disc = cone(OdGePoint3d(1, 1, 1), 10, OdGePoint3d(1, 1, 1), 10);
    disc->setCapped(c.capped);
    dgntest::RecordingDraw draw(c.regen);
    draw.setDeviation(c.dev);
    disc->worldDraw(&draw);
    ASSERT_EQ(draw.drawn().size(), 1u);
    EXPECT_EQ(draw.drawn()[0].kind, c.kind);
    EXPECT_EQ(draw.drawn()[0].points.size(), c.points);
    for (const OdGePoint3d& p : draw.drawn()[0].points)
      if (draw.drawn()[0].kind == std::string("polygon"))
        EXPECT_NEAR(p.distanceTo(OdGePoint3d(1, 1, 1)), 10.0, 1e-9);
  }
}

// A filled disc is drawn with its normal: the cone's axis as a unit vector,
// the side its points turn counter-clockwise about, whatever the length of
// the stored rotation.
TEST_F(ConeElements, FlatConesDrawTheirDiscWithTheAxisAsNormal)
{
  const double s = std::sqrt(0.5);
  const struct
  {
    const char* name;
    OdGeQuaternion rotation;
    OdGiRegenType regen;
  } cases[] = {
      {"unturned", OdGeQuaternion(1, 0, 0, 0), kOdGiHideOrShadeCommand},
      {"quarter turn about x", OdGeQuaternion(s, s, 0, 0), kOdGiRenderCommand},
      {"tilted, rotation of length 2", OdGeQuaternion(1.6, 0.6, 0.8, 0.6), kOdGiHideOrShadeCommand},
      {"standard display", OdGeQuaternion(s, 0, s, 0), kOdGiStandardDisplay},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdGePoint3d centre(1, 2, 3);
    OdSmartPtr<OdDgCone> disc = cone(centre, 10, centre, 10, c.rotation);
    dgntest::RecordingDraw draw(c.regen);
    disc->worldDraw(&draw);
    ASSERT_EQ(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& area = draw.drawn()[0];
    ASSERT_EQ(area.kind, "polygon");
    ASSERT_GE(area.points.size(), 4u);
    const OdGeVector3d n = area.normal;
    EXPECT_NEAR(n.length(), 1.0, 1e-12) << "given and of unit length";
    for (const OdGePoint3d& p : area.points)
      EXPECT_NEAR((p - centre).dotProduct(n), 0.0, 1e-9) << "normal to the disc";
    const OdGeVector3d turn = (area.points[1] - centre).crossProduct(area.points[2] - centre);
    EXPECT_GT(turn.dotProduct(n), 0.0) << "points turn counter-clockwise about it";
  }
}

// The plain caps are drawn with unit normals across their plane that point
// out of the cone, whichever way the axis runs between the centres.
TEST_F(ConeElements, CapsAreDrawnWithNormalsPointingOutOfTheCone)
{
  const double s = std::sqrt(0.5);
  const struct
  {
    const char* name;
    OdGePoint3d c1, c2;
    double r1, r2;
    OdGeQuaternion rotation;
  } cases[] = {
      {"axis from centre 1 to centre 2", OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 10), 5, 3, OdGeQuaternion(1, 0, 0, 0)},
      {"axis against it", OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, -10), 5, 3, OdGeQuaternion(1, 0, 0, 0)},
      {"cylinder along y", OdGePoint3d(1, 2, 3), OdGePoint3d(1, -6, 3), 2, 2, OdGeQuaternion(s, s, 0, 0)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgCone> body = cone(c.c1, c.r1, c.c2, c.r2, c.rotation);
    dgntest::RecordingDraw draw(kOdGiHideOrShadeCommand);
    ASSERT_TRUE(body->worldDraw(&draw));
    std::vector<dgntest::DrawnPrimitive> caps;
    for (const auto& p : draw.drawn())
      if (p.kind == "polygon")
        caps.push_back(p);
    ASSERT_EQ(caps.size(), 2u);
    // Circle 2 first, then circle 1.
    const OdGePoint3d centres[2] = {c.c2, c.c1};
    for (int k = 0; k < 2; ++k)
    {
      const OdGeVector3d n = caps[k].normal;
      EXPECT_NEAR(n.length(), 1.0, 1e-12) << "cap " << k;
      for (const OdGePoint3d& p : caps[k].points)
        EXPECT_NEAR((p - centres[k]).dotProduct(n), 0.0, 1e-9) << "cap " << k;
      EXPECT_GT((centres[k] - centres[1 - k]).dotProduct(n), 0.0) << "cap " << k << " faces out of the cone";
    }
  }
}

TEST_F(ConeElements, ConesDrawASideMeshAndCaps)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 5, OdGePoint3d(0, 0, 10), 0);
  const OdDgByteArray before = c->recordBytes();
  dgntest::RecordingDraw draw(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(c->worldDraw(&draw));
  ASSERT_EQ(count(draw.drawn(), "mesh"), 1u);
  const dgntest::DrawnPrimitive& mesh = draw.drawn()[0];
  ASSERT_EQ(mesh.faces, (std::vector<OdInt32>{2, 41}));
  for (int i = 0; i <= 40; ++i)
  {
    EXPECT_NEAR(mesh.points[i].distanceTo(OdGePoint3d()), 5.0, 1e-9);
    expectPoint(mesh.points[41 + i], OdGePoint3d(0, 0, 10));
  }
  EXPECT_EQ(count(draw.drawn(), "polygon"), 2u);
  // Without caps only the side; a coarse deviation gives four segments.
  c->setCapped(false);
  dgntest::RecordingDraw open;
  open.setDeviation(100.0);
  c->worldDraw(&open);
  ASSERT_EQ(open.drawn().size(), 1u);
  EXPECT_EQ(open.drawn()[0].faces, (std::vector<OdInt32>{2, 5}));
  c->setCapped(true);
  EXPECT_EQ(c->recordBytes(), before);
}

TEST_F(ConeElements, ViewportDrawingShowsEndCirclesAndSilhouettes)
{
  // A cylinder seen along its axis still gets two side lines.
  OdSmartPtr<OdDgCone> cyl = cone(OdGePoint3d(0, 0, 0), 1, OdGePoint3d(0, 0, 10), 1);
  RecordingViewportDraw along;
  cyl->viewportDraw(&along);
  EXPECT_EQ(count(along.drawn(), "circle"), 2u);
  EXPECT_EQ(count(along.drawn(), "polyline"), 2u);
  // Seen from the side: two lines along the cylinder at distance 1.
  RecordingViewportDraw side;
  side.m_viewport.dir = OdGeVector3d::kXAxis;
  cyl->viewportDraw(&side);
  ASSERT_EQ(count(side.drawn(), "polyline"), 2u);
  for (const auto& p : side.drawn())
    if (p.kind == "polyline")
    {
      EXPECT_NEAR(std::fabs(p.points[0].y), 1.0, 1e-9);
      EXPECT_NEAR(p.points[1].z - p.points[0].z, 10.0, 1e-9);
    }
  // A cone seen from the side: two silhouette lines from base to apex.
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 3, OdGePoint3d(0, 0, 4), 0);
  RecordingViewportDraw coneSide;
  coneSide.m_viewport.dir = OdGeVector3d::kXAxis;
  c->viewportDraw(&coneSide);
  EXPECT_EQ(count(coneSide.drawn(), "circle"), 2u);
  EXPECT_EQ(count(coneSide.drawn(), "polyline"), 2u);
  // For extents only the circles.
  RecordingViewportDraw ext(kOdGiForExtents);
  c->viewportDraw(&ext);
  EXPECT_EQ(ext.drawn().size(), 2u);
}

TEST_F(ConeElements, TransformsScaleRadiiAndTurnTheFrame)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(1, 0, 0), 1, OdGePoint3d(1, 0, 5), 2);
  ASSERT_EQ(c->scaleBy(3.0), eOk);
  EXPECT_EQ(c->getRadius1(), 3.0);
  EXPECT_EQ(c->getRadius2(), 6.0);
  EXPECT_NEAR(c->getCenter1().distanceTo(c->getCenter2()), 15.0, 1e-12);
  EXPECT_EQ(c->getRotation(), OdGeQuaternion(1, 0, 0, 0));

  ASSERT_EQ(c->transformBy(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kXAxis)), eOk);
  EXPECT_NEAR(c->getRadius1(), 3.0, 1e-12);
  expectPoint(c->getCenter2(), OdGePoint3d(3, -15, 0));
  // The end circles' axis turned with the cone: it runs along -Y now.
  OdDgObjectArray pieces;
  ASSERT_EQ(c->explode(pieces), eOk);
  OdDgArc3d* arc = dynamic_cast<OdDgArc3d*>(pieces[0].get());
  ASSERT_TRUE(arc);
  EXPECT_TRUE(arc->getNormal().isParallelTo(OdGeVector3d::kYAxis));
}

TEST_F(ConeElements, ExplodeGivesTheEndCirclesAndFourRuleLines)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(1, 2, 3), 2, OdGePoint3d(1, 2, 9), -1, rotationAboutZ(0.3));
  c->setColorIndex(4);
  c->setLevelEntryId(12);
  c->setLineWeight(5);
  const OdDgByteArray before = c->recordBytes();
  OdDgObjectArray pieces;
  ASSERT_EQ(c->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 6u);
  EXPECT_EQ(c->recordBytes(), before);
  for (int k = 0; k < 2; ++k)
  {
    OdDgArc3d* arc = dynamic_cast<OdDgArc3d*>(pieces[k].get());
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->getOrigin(), k == 0 ? OdGePoint3d(1, 2, 3) : OdGePoint3d(1, 2, 9));
    EXPECT_EQ(arc->getPrimaryAxis(), k == 0 ? 2.0 : -1.0);   // signed, as stored
    EXPECT_EQ(arc->getSweepAngle(), 2 * kPi);
    EXPECT_EQ(arc->getRotation(), rotationAboutZ(0.3));
    EXPECT_EQ(arc->getColorIndex(), 4u);
    EXPECT_EQ(arc->getLevelEntryId(), 12u);
    EXPECT_EQ(arc->getLineWeight(), 0);
  }
  for (int j = 2; j < 6; ++j)
  {
    OdDgElement* line = dynamic_cast<OdDgElement*>(pieces[j].get());
    ASSERT_TRUE(line && line->isKindOf(OdDgLine3d::desc()));
    EXPECT_EQ(line->getColorIndex(), 4u);
    double v[6];
    std::memcpy(v, line->recordBytes().data() + 108, sizeof v);
    // From circle 1 (radius 2) to circle 2 (radius -1: the opposite side).
    const OdGeVector3d d0(v[0] - 1, v[1] - 2, v[2] - 3), d1(v[3] - 1, v[4] - 2, v[5] - 9);
    EXPECT_NEAR(d0.length(), 2.0, 1e-12);
    EXPECT_NEAR(d1.length(), 1.0, 1e-12);
    EXPECT_TRUE(d0.isCodirectionalTo(-d1));
  }
}

#include "database/DgDatabase.h"

TEST_F(ConeElements, ConversionTo2dGivesACellOfTheFlatCirclesAndTwoRuleLines)
{
  // A cylinder along z from (10, 20, 0) to (10, 20, 5), radius 2.
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(10, 20, 0), 2, OdGePoint3d(10, 20, 5), 2);
  c->setColorIndex(4);
  c->setLevelEntryId(7);
  c->setLineWeight(2);

  // Outside a database no cell can hold children: a clear refusal.
  try
  {
    odDgConvertConeTo2d(c.get());
    ADD_FAILURE() << "a cone outside any database was converted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  EXPECT_THROW(odDgConvertConeTo2d(line.get()), OdError);
  EXPECT_THROW(odDgConvertConeTo2d(nullptr), OdError);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->addElement(c.get(), 0x7000);
  OdDgByteArray before;
  c->writeRecord(before);
  OdDgElementPtr made = odDgConvertConeTo2d(c.get());
  OdDgCellHeader2d* cell = dynamic_cast<OdDgCellHeader2d*>(made.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->is3d());
  EXPECT_EQ(cell->getColorIndex(), 4u);
  EXPECT_EQ(cell->getLevelEntryId(), 7u);
  EXPECT_EQ(cell->getLineWeight(), 2);
  // The origin is the centre of the cone's box in x and y.
  expectPoint(cell->getOrigin(), OdGePoint3d(10, 20, 0));
  // Two circles and the rule lines at explode positions 2 and 4, in 2D.
  std::size_t arcs = 0, lines = 0;
  for (const OdDgElementId& id : cell->childIds())
  {
    OdDgElementPtr kid = id.openObject();
    ASSERT_FALSE(kid.isNull());
    EXPECT_FALSE(kid->is3d());
    if (OdDgArc2d* a = dynamic_cast<OdDgArc2d*>(kid.get()))
    {
      ++arcs;
      EXPECT_NEAR(a->getPrimaryAxis(), 2.0, 1e-9);
    }
    else if (dynamic_cast<OdDgLine2d*>(kid.get()))
      ++lines;
  }
  EXPECT_EQ(arcs, 2u);
  EXPECT_EQ(lines, 2u);
  OdDgByteArray after;
  c->writeRecord(after);
  EXPECT_EQ(after, before);
}

TEST_F(ConeElements, TheConversionEntryGivesTheFlatCellInTheConesDatabase)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(10, 20, 0), 2, OdGePoint3d(10, 20, 5), 1);
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(c.get());
  ASSERT_FALSE(pe.isNull());
  // Outside a database the entry refuses as clearly as the cone does.
  try
  {
    pe->convertTo2d(c.get());
    ADD_FAILURE() << "a cone outside any database was converted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
  // Other kinds keep the common conversion through the same entry.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdDgElementPtr flatLine = OdDg2d3dConversionGraphicsElementPE::cast(line.get())->convertTo2d(line.get());
  EXPECT_NE(dynamic_cast<OdDgLine2d*>(flatLine.get()), nullptr);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgLine3d> owner = OdDgLine3d::createObject();
  const OdDgElementId ownerId = db->addElement(owner.get(), 0x7001);
  db->addElement(c.get(), 0x7002, ownerId);
  OdDgByteArray before;
  c->writeRecord(before);
  OdDgElementPtr made = pe->convertTo2d(c.get());
  OdDgCellHeader2d* cell = dynamic_cast<OdDgCellHeader2d*>(made.get());
  ASSERT_NE(cell, nullptr);
  // The cell joined the cone's database under the cone's owner.
  EXPECT_EQ(cell->database(), db.get());
  EXPECT_EQ(cell->ownerId(), c->ownerId());
  EXPECT_EQ(cell->childIds().size(), 4u);
  // The 3D entry leaves a cone a cone (a copy, never the cone itself).
  OdDgElementPtr same = pe->convertTo3d(c.get());
  EXPECT_NE(same.get(), c.get());
  EXPECT_NE(dynamic_cast<OdDgCone*>(same.get()), nullptr);
  OdDgByteArray after;
  c->writeRecord(after);
  EXPECT_EQ(after, before);
}

TEST_F(ConeElements, TheHostCanAskForViewDependentConesInStandardDisplay)
{
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 3, OdGePoint3d(0, 0, 4), 1);
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->addElement(c.get(), 0x7000);
  const OdDgByteArray before = c->recordBytes();
  EXPECT_EQ(c->subSetAttributes(nullptr) & 0x140u, 0x40u);
  dgntest::RecordingDraw standard;
  EXPECT_TRUE(c->worldDraw(&standard));
  EXPECT_EQ(count(standard.drawn(), "mesh"), 1u);

  // View dependent: standard display leaves the cone to each viewport,
  // other drawings still take it whole.
  services->setConeViewDependentDraw(true);
  dgntest::RecordingDraw perView;
  EXPECT_FALSE(c->worldDraw(&perView));
  EXPECT_TRUE(perView.drawn().empty());
  for (OdGiRegenType regen : {kOdGiHideOrShadeCommand, kOdGiRenderCommand, kOdGiForExtents})
  {
    dgntest::RecordingDraw other(regen);
    EXPECT_TRUE(c->worldDraw(&other)) << regen;
    EXPECT_EQ(count(other.drawn(), "mesh"), 1u) << regen;
  }
  // Regenerated on every draw only while both options are on.
  EXPECT_EQ(c->subSetAttributes(nullptr) & 0x140u, 0x40u);
  services->setConeRegenOnEveryDraw(true);
  EXPECT_EQ(c->subSetAttributes(nullptr) & 0x140u, 0x140u);
  services->setConeViewDependentDraw(false);
  EXPECT_EQ(c->subSetAttributes(nullptr) & 0x140u, 0x40u);
  dgntest::RecordingDraw again;
  EXPECT_TRUE(c->worldDraw(&again));
  EXPECT_EQ(c->recordBytes(), before);
}

TEST_F(ConeElements, ARotationOfFourZerosIsRefusedByDrawingAndExplode)
{
  // No local Z to normalise: every road refuses the record with
  // eInvalidInput, as the B-rep form does, and makes nothing.
  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 1, OdGePoint3d(0, 0, 5), 2, OdGeQuaternion(0, 0, 0, 0));
  auto code = [](const std::function<void()>& run) {
    try
    {
      run();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiForExtents})
  {
    dgntest::RecordingDraw draw(regen);
    EXPECT_EQ(code([&] { c->worldDraw(&draw); }), eInvalidInput) << regen;
    EXPECT_TRUE(draw.drawn().empty()) << regen;
  }
  RecordingViewportDraw vp;
  EXPECT_EQ(code([&] { c->viewportDraw(&vp); }), eInvalidInput);
  EXPECT_TRUE(vp.drawn().empty());
  OdDgObjectArray pieces;
  EXPECT_EQ(code([&] { c->explode(pieces); }), eInvalidInput);
  EXPECT_TRUE(pieces.empty());
  // The frame is built before the radii are looked at, so even the line
  // form of a cone without radius is refused.
  OdSmartPtr<OdDgCone> line = cone(OdGePoint3d(0, 0, 0), 0, OdGePoint3d(0, 0, 5), 0, OdGeQuaternion(0, 0, 0, 0));
  dgntest::RecordingDraw lineDraw(kOdGiHideOrShadeCommand);
  EXPECT_EQ(code([&] { line->worldDraw(&lineDraw); }), eInvalidInput);
  // A quaternion that is merely not unit still gives a frame.
  OdSmartPtr<OdDgCone> scaled = cone(OdGePoint3d(0, 0, 0), 1, OdGePoint3d(0, 0, 5), 2, OdGeQuaternion(2, 0, 0, 0));
  dgntest::RecordingDraw fine(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(scaled->worldDraw(&fine));
  EXPECT_FALSE(fine.drawn().empty());
}

// Surfaces and solids as B-rep builder input: the extension and its
// attachment, the sweep type, projection bodies with their side faces and
// caps, nested bodies, revolution parts and single planar faces.
#include "SolidBrepFixtures.h"

#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbSurface.h"
#include "OdRxObjectImpl.h"
#include "solids/DgSolidBrep.h"
#include "solids/DgSurfaceSolidAccessor.h"

using namespace solbrep;

namespace
{
// Builds surface and solid elements in a fresh database, asks the extension attached to their
// class for builder input and checks the edge table, the faces and the caps. A body's children
// decide the outcome: elements of class 0 are its profiles or nested bodies, those of class 4 its
// rules, and the kinds of the rules give the sweep type. Projection bodies then go through
// getBrepBuilderInitialData, revolution bodies through getRevolutionParts. Some tests skip the
// elements and call the profile functions directly on curves. Bad input shows up in two ways, as a
// false result or as an error code, and the tests keep them apart.
typedef std::vector<std::pair<OdDgElementPtr, OdUInt32>> Children;
typedef std::shared_ptr<OdGeCurve3d> CurvePtr;

// A complex index past the end gives an empty list, so a test can ask for the faces of refused
// data. The pointers lead into the data and stay good only while it is alive and unchanged.
std::vector<const OdDgBrepFace*> facesOf(const OdDgBrepBuilderInitialData& data, std::size_t complex = 0)
{
  std::vector<const OdDgBrepFace*> faces;
  if (complex < data.complexes.size())
    for (const OdDgBrepShell& shell : data.complexes[complex])
      for (const OdDgBrepFace& f : shell.faces)
        faces.push_back(&f);
  return faces;
}

class SolidBrep : public Fixture
{
protected:
  // The lookup goes through the element's class and uses the base extension as the key; the cast
  // then gives access to the sweep type and the revolution parts.
  OdDg3dSolidBrepBuilderInitialDataPEPtr extension(const OdDgElementPtr& e)
  {
    return OdDg3dSolidBrepBuilderInitialDataPE::cast(e->isA()->getX(OdDgBrepBuilderInitialDataPE::desc()).get());
  }
};
} // namespace

TEST_F(SolidBrep, OneSharedExtensionIsAttachedToSurfacesAndSolids)
{
  OdRxObjectPtr onSolid = OdDgSolid::desc()->getX(OdDgBrepBuilderInitialDataPE::desc());
  OdRxObjectPtr onSurface = OdDgSurface::desc()->getX(OdDgBrepBuilderInitialDataPE::desc());
  ASSERT_FALSE(onSolid.isNull());
  // Both classes must hand out the very same object, not two equal ones.
  EXPECT_EQ(onSolid.get(), onSurface.get());
  EXPECT_TRUE(onSolid->isKindOf(OdDg3dSolidBrepBuilderInitialDataPE::desc()));
  EXPECT_TRUE(onSolid->isKindOf(OdDgBrepBuilderInitialDataPE::desc()));
  // The fixture's module scope has registered the class already, so a second registration must
  // fail.
  EXPECT_EQ(codeOf([] { OdDg3dSolidBrepBuilderInitialDataPE::rxInit(); }), eExtendedError);
  OdDg3dSolidBrepBuilderInitialDataPEPtr made = OdDg3dSolidBrepBuilderInitialDataPE::createObject();
  ASSERT_FALSE(made.isNull());
  EXPECT_NE(made.get(), onSolid.get()) << "the pseudo-constructor makes counted instances of its own";
}

// Written without the fixture, because the test has to start and stop the module itself and the
// fixture would keep a scope of its own open throughout.
TEST(SolidBrepRegistration, StopTakesTheClassAwayAndASecondRemovalIsRefused)
{
  {
    OdDgModuleScope module;
    EXPECT_TRUE(OdDg3dSolidBrepBuilderInitialDataPE::desc());
  }
  EXPECT_FALSE(OdDg3dSolidBrepBuilderInitialDataPE::desc());
  EXPECT_EQ(codeOf([] { OdDg3dSolidBrepBuilderInitialDataPE::rxUninit(); }), eNotInitializedYet);
  // The second scope stays open to the end of the test, so the class is registered for the two
  // checks that follow.
  OdDgModuleScope again;
  EXPECT_TRUE(OdDg3dSolidBrepBuilderInitialDataPE::desc()) << "a new start registers and attaches it again";
  EXPECT_FALSE(OdDgSolid::desc()->getX(OdDgBrepBuilderInitialDataPE::desc()).isNull());
}

TEST_F(SolidBrep, TheBaseExtensionAndOtherElementsAreRefused)
{
  // The base class answers for element kinds that feed no builder.
  struct Plain : OdDgBrepBuilderInitialDataPE
  {
  };
  // Plain overrides nothing, so the call lands in the base class's own implementation.
  OdStaticRxObject<Plain> base;
  // kOdRxAttach takes over the reference that the new object starts with. Adding another would
  // keep the object from being freed.
  OdSmartPtr<OdDgBrepBuilderInitialDataObject> data(new OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>(),
                                                    kOdRxAttach);
  EXPECT_EQ(codeOf([&] { base.getBrepBuilderInitialData(nullptr, data.get()); }), eNotImplementedYet);
  OdDgElementPtr notBody = line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  // Created directly and not looked up, so that it can be given an element that is no surface or
  // solid.
  OdDg3dSolidBrepBuilderInitialDataPEPtr pe = OdDg3dSolidBrepBuilderInitialDataPE::createObject();
  EXPECT_EQ(codeOf([&] { pe->getSweepType(notBody.get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { pe->getBrepBuilderInitialData(notBody.get(), data.get()); }), eInvalidInput);
  // The generic entry takes the builder input's holder only.
  const OdDgElementPtr box = body(true, boxChildren(1, 1, 0, 1));
  // The box is a proper body but the wrong type for the second argument, so this error comes from
  // the target and not from the source.
  EXPECT_EQ(codeOf([&] { pe->getBrepBuilderInitialData(box.get(), box.get()); }), eInvalidInput);
}

TEST_F(SolidBrep, SweepTypeFollowsTheKindsOfTheRules)
{
  struct Case
  {
    const char* name;
    std::vector<int> rules; // 3 line, 16 arc, 15 ellipse, 4 line string
    // The value is 0 for a projection and 1 for a revolution; rules that mix arcs with lines give
    // 2.
    OdUInt8 want;
  } cases[] = {
    {"lines", {3, 3}, 0}, {"arcs", {16, 16}, 1}, {"arc and ellipse", {16, 15}, 1},
    {"arc and line", {16, 3}, 2}, {"line strings", {4, 4}, 0}, {"one rule", {3}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The profiles are the same for each row, so the rules alone decide the result. They need not
    // join the profiles' corners for this.
    Children children = {{shape(square(0, 0, 1, 1, 0)), 0}, {shape(square(0, 0, 1, 1, 5)), 0}};
    for (int r : c.rules)
    {
      OdDgElementPtr e;
      if (r == 3)
        e = line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
      else if (r == 16)
        e = arc(OdGePoint3d(0, 0, 0), 1, 0, 1);
      else if (r == 15)
        e = ellipse(OdGePoint3d(0, 0, 0), 1, 1);
      else
        e = lineString({{0, 0, 0}, {0, 0, 5}});
      // Class 4 marks the child as a rule; the profiles above carry class 0.
      children.push_back({e, 4});
    }
    const OdDgElementPtr b = body(true, children);
    EXPECT_EQ(extension(b)->getSweepType(b.get()), c.want);
  }
  // Fewer than three children hold no body; a single boundary element
  // cannot be split into profiles for its rules.
  const OdDgElementPtr two = body(false, {{shape(square(0, 0, 1, 1, 0)), 0}, {shape(square(0, 0, 1, 1, 0)), 2}});
  EXPECT_EQ(codeOf([&] { extension(two)->getSweepType(two.get()); }), eInvalidInput);
  const OdDgElementPtr odd = body(false, {{shape(square(0, 0, 1, 1, 0)), 0}, {arc(OdGePoint3d(0, 0, 0), 1, 0, 1), 4},
                                          {arc(OdGePoint3d(0, 0, 0), 1, 0, 1), 4}});
  EXPECT_EQ(codeOf([&] { extension(odd)->getSweepType(odd.get()); }), eIllegalEntityType);
  OdDgBrepBuilderInitialData data;
  EXPECT_EQ(codeOf([&] { extension(two)->getBrepBuilderInitialData(two.get(), data); }), eInvalidInput);
}

TEST_F(SolidBrep, BoxesGiveTwelveEdgesFourPlanarSidesAndCapsForSolidsOnly)
{
  for (bool solid : {true, false})
  {
    SCOPED_TRACE(solid ? "solid" : "surface");
    const OdDgElementPtr b = body(solid, boxChildren(4, 3, 0, 10));
    // This test goes through the generic entry, which takes a counted holder object; most others
    // pass the plain data structure.
    OdSmartPtr<OdDgBrepBuilderInitialDataObject> holder(new OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>(),
                                                        kOdRxAttach);
    ASSERT_TRUE(extension(b)->getBrepBuilderInitialData(b.get(), holder.get()));
    const OdDgBrepBuilderInitialData& data = holder->data;
    // The table holds the first square as edges 0 to 3, the second as 4 to 7 and the rules as 8 to
    // 11. The cap and rule checks below count on this layout.
    EXPECT_EQ(data.edges.size(), 12u) << "8 profile edges and 4 rules";
    ASSERT_EQ(data.complexes.size(), 1u);
    ASSERT_EQ(data.complexes[0].size(), 1u);
    const std::vector<const OdDgBrepFace*> faces = facesOf(data);
    ASSERT_EQ(faces.size(), solid ? 6u : 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
      const OdDgBrepFace& f = *faces[i];
      EXPECT_EQ(f.surface.kind, OdDgBrepSurface::kPlane);
      ASSERT_EQ(f.loops.size(), 1u);
      ASSERT_EQ(f.loops[0].coedges.size(), 4u);
      // Only the z part and the length are checked, so the sides may face inwards or outwards
      // here.
      EXPECT_NEAR(f.surface.axis.z, 0.0, 1e-12) << "sides stand upright";
      EXPECT_NEAR(f.surface.axis.length(), 1.0, 1e-12);
      // Backwards along A, up the start rule, along B, down the end rule.
      EXPECT_TRUE(f.loops[0].coedges[0].reversed);
      EXPECT_FALSE(f.loops[0].coedges[1].reversed);
      EXPECT_TRUE(f.loops[0].coedges[2].reversed) << "B is the last profile, running backwards";
      EXPECT_TRUE(f.loops[0].coedges[3].reversed);
      for (const OdDgBrepCoedge& c : f.loops[0].coedges)
        EXPECT_LT(c.edge, 12u);
    }
    if (solid)
    {
      // The caps follow the four sides, the first profile's before the last profile's. A surface
      // has neither.
      const OdDgBrepFace& first = *faces[4];
      const OdDgBrepFace& last = *faces[5];
      EXPECT_EQ(first.surface.kind, OdDgBrepSurface::kPlane);
      expectVector(first.surface.axis, OdGeVector3d(0, 0, -1));
      // The last cap takes the negated normal of the last profile.
      expectVector(last.surface.axis, OdGeVector3d(0, 0, 1));
      EXPECT_NEAR(first.surface.origin.z, 0.0, 1e-12);
      EXPECT_NEAR(last.surface.origin.z, 10.0, 1e-12);
      EXPECT_EQ(first.loops[0].coedges[0].edge, 0u);
      EXPECT_EQ(last.loops[0].coedges[0].edge, 4u);
    }
    // The rule edges join the corners of the two profiles.
    for (std::size_t e = 8; e < 12; ++e)
    {
      // A rule edge runs from the first profile to the last, so its z goes from 0 to 10 and not
      // back.
      EXPECT_NEAR(startOf(*data.edges[e].curve).z, 0.0, 1e-12);
      EXPECT_NEAR(endOf(*data.edges[e].curve).z, 10.0, 1e-12);
    }
  }
}

TEST_F(SolidBrep, NestedBodiesGiveTheirOwnFacesInTheirOwnComplex)
{
  for (int levels : {1, 3})
  {
    SCOPED_TRACE(levels);
    OdDgElementPtr inner;
    // Built from the inside out, since a body needs its nested one as a child. With levels = 1 the
    // first pass makes a 9 by 9 box from z = 1 to 19, and the second wraps a 10 by 10 box from 0
    // to 20 around it.
    for (int l = levels; l >= 0; --l)
    {
      Children c = boxChildren(10 - l, 10 - l, l, 20 - l);
      // The innermost box has no body to hold. A nested body gets class 0 like the profiles, so
      // its class does not set it apart from them.
      if (inner)
        c.push_back({inner, 0});
      inner = body(true, c);
    }
    OdDgBrepBuilderInitialData data;
    ASSERT_TRUE(extension(inner)->getBrepBuilderInitialData(inner.get(), data));
    // The complexes go from the outside in, so number 1 is the box directly inside the outer one.
    ASSERT_EQ(data.complexes.size(), std::size_t(levels + 1));
    EXPECT_EQ(data.edges.size(), 12u * (levels + 1));
    for (std::size_t i = 0; i < data.complexes.size(); ++i)
      EXPECT_EQ(facesOf(data, i).size(), 6u) << "body " << i;
    // The nested box's faces name its own edges.
    for (const OdDgBrepFace* f : facesOf(data, 1))
      for (const OdDgBrepLoop& l : f->loops)
        for (const OdDgBrepCoedge& c : l.coedges)
        {
          // The edges of the bodies share one table, 12 for each body in turn, so the second body
          // owns 12 to 23. An index below 12 would tie its faces to the outer box.
          EXPECT_GE(c.edge, 12u);
          EXPECT_LT(c.edge, 24u);
        }
    EXPECT_EQ(extension(inner)->getSweepType(inner.get()), 0);
  }
}

TEST_F(SolidBrep, NestingBeyondTheLimitRefusesTheBodyWithAWarning)
{
  OdDgElementPtr inner;
  // The loop runs one time more than the limit, so the outermost body has exactly
  // kOdDgBodyMaxNestingDepth bodies below it. That many is already refused.
  for (int l = 0; l <= kOdDgBodyMaxNestingDepth; ++l)
  {
    Children c = boxChildren(1, 1, 0, 1);
    if (inner)
      c.push_back({inner, 0});
    inner = body(true, c);
  }
  // Counted beforehand because the services may hold earlier warnings. The whole refusal must add
  // a single one, however deep the nesting goes.
  const std::size_t warnings = services->warnings().size();
  OdDgBrepBuilderInitialData data;
  EXPECT_FALSE(extension(inner)->getBrepBuilderInitialData(inner.get(), data));
  EXPECT_EQ(services->warnings().size(), warnings + 1);
}

TEST_F(SolidBrep, ProfilesOfDifferentShapesOrTooFewAreRefused)
{
  struct Case
  {
    const char* name;
    Children children;
  } cases[] = {
    {"curve counts differ",
     {{shape(square(0, 0, 1, 1, 0)), 0}, {shape({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}), 0}, {line({0, 0, 0}, {0, 0, 1}), 4}}},
    {"loop counts differ",
     {{shape(square(0, 0, 4, 4, 0)), 0}, {shape(square(1, 1, 2, 2, 0)), 0},
      {lineString({{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}}), 0}, {line({0, 4, 1}, {0, 0, 1}), 0},
      {line({0, 0, 0}, {0, 0, 1}), 4}}},
    {"arc rules", {{shape(square(0, 0, 1, 1, 0)), 0}, {shape(square(0, 0, 1, 1, 1)), 0}, {arc({0, 0, 0}, 1, 0, 1), 4}}},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDgElementPtr b = body(true, c.children);
    OdDgBrepBuilderInitialData data;
    EXPECT_FALSE(extension(b)->getBrepBuilderInitialData(b.get(), data));
  }
}

TEST_F(SolidBrep, TwoCirclesGiveACylinderOrConeBoundedByThemAlone)
{
  struct Case
  {
    const char* name;
    double r1, r2;
    OdDgBrepSurface::Kind kind;
  } cases[] = {{"equal circles", 2, 2, OdDgBrepSurface::kCylinder},
               {"narrowing", 2, 1, OdDgBrepSurface::kCone},
               {"widening", 1, 3, OdDgBrepSurface::kCone}};
  for (const Case& c : cases)
    for (bool solid : {false, true})
    {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(solid);
      // The two rules lie on opposite sides of the circles, at x = r and x = -r, and lean inwards
      // or outwards when the radii differ.
      const OdDgElementPtr b =
        body(solid, {{ellipse(OdGePoint3d(0, 0, 0), c.r1, c.r1), 0}, {ellipse(OdGePoint3d(0, 0, 10), c.r2, c.r2), 0},
                     {line(OdGePoint3d(c.r1, 0, 0), OdGePoint3d(c.r2, 0, 10)), 4},
                     {line(OdGePoint3d(-c.r1, 0, 0), OdGePoint3d(-c.r2, 0, 10)), 4}});
      OdDgBrepBuilderInitialData data;
      ASSERT_TRUE(extension(b)->getBrepBuilderInitialData(b.get(), data));
      EXPECT_EQ(data.edges.size(), 2u) << "the loop's two rule edges are removed again";
      const std::vector<const OdDgBrepFace*> faces = facesOf(data);
      ASSERT_EQ(faces.size(), solid ? 3u : 1u);
      const OdDgBrepFace& side = *faces[0];
      EXPECT_EQ(side.surface.kind, c.kind);
      // A zero cross product accepts an axis along +z or -z; for a cone the direction depends on
      // which end is narrower.
      expectVector(OdGeVector3d(side.surface.axis).crossProduct(OdGeVector3d::kZAxis), OdGeVector3d(0, 0, 0));
      if (c.kind == OdDgBrepSurface::kCylinder)
      {
        EXPECT_NEAR(side.surface.radius, c.r1, 1e-9);
        expectPoint(side.surface.origin, OdGePoint3d(0, 0, 0));
      }
      else
      {
        // Radius grows by tan F along the axis, from whichever base.
        EXPECT_NEAR(side.surface.sinHalfAngle / side.surface.cosHalfAngle, std::fabs(c.r2 - c.r1) / 10.0, 1e-9);
        // Sine and cosine are stored as two values, and the ratio above would not notice a common
        // factor, so their length is checked as well.
        EXPECT_NEAR(std::hypot(side.surface.cosHalfAngle, side.surface.sinHalfAngle), 1.0, 1e-9);
      }
      // The side has no seam: each full circle forms a loop of its own with a single coedge.
      ASSERT_EQ(side.loops.size(), 2u);
      ASSERT_EQ(side.loops[0].coedges.size(), 1u);
      ASSERT_EQ(side.loops[1].coedges.size(), 1u);
      EXPECT_EQ(side.loops[0].coedges[0].edge, 0u);
      EXPECT_TRUE(side.loops[0].coedges[0].reversed);
      EXPECT_EQ(side.loops[1].coedges[0].edge, 1u);
      EXPECT_TRUE(side.loops[1].coedges[0].reversed) << "the last profile runs backwards";
      for (const OdDgBrepFace* f : faces)
        for (const OdDgBrepLoop& l : f->loops)
          for (const OdDgBrepCoedge& e : l.coedges)
            EXPECT_LT(e.edge, data.edges.size());
    }
}

TEST_F(SolidBrep, EllipsesSweptGiveOneSideFaceOfTheSurfaceBetweenThem)
{
  struct Case
  {
    const char* name;
    double rx, ry;
  } cases[] = {{"ellipses", 3, 1}, {"ellipses with the longer second axis", 1, 3}};
  // With rx = 1 and ry = 3 the longer axis is the second one, so the major radius cannot simply be
  // taken from the first.
  for (const Case& c : cases)
    for (bool solid : {false, true})
    {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(solid);
      const OdDgElementPtr b =
        body(solid, {{ellipse(OdGePoint3d(0, 0, 0), c.rx, c.ry), 0}, {ellipse(OdGePoint3d(0, 0, 10), c.rx, c.ry), 0},
                     {line(OdGePoint3d(c.rx, 0, 0), OdGePoint3d(c.rx, 0, 10)), 4},
                     {line(OdGePoint3d(-c.rx, 0, 0), OdGePoint3d(-c.rx, 0, 10)), 4}});
      OdDgBrepBuilderInitialData data;
      ASSERT_TRUE(extension(b)->getBrepBuilderInitialData(b.get(), data));
      const std::vector<const OdDgBrepFace*> faces = facesOf(data);
      ASSERT_EQ(faces.size(), solid ? 3u : 1u);
      const OdDgBrepFace& side = *faces[0];
      // The surface between the ellipses is an elliptical cylinder, bounded
      // by the two ellipses alone, or a ruled NURBS surface closing on its
      // start rule.
      if (side.surface.kind == OdDgBrepSurface::kEllipCylinder)
      {
        EXPECT_EQ(data.edges.size(), 2u) << "the two closed curves; the loop's rules go again";
        EXPECT_NEAR(side.surface.radius, std::max(c.rx, c.ry), 1e-12) << "the major radius is the larger";
        EXPECT_NEAR(side.surface.minorRadius, std::min(c.rx, c.ry), 1e-12);
        EXPECT_TRUE(side.surface.axis.isParallelTo(OdGeVector3d::kZAxis));
        ASSERT_EQ(side.loops.size(), 2u);
        for (std::size_t l = 0; l < 2; ++l)
        {
          ASSERT_EQ(side.loops[l].coedges.size(), 1u);
          EXPECT_EQ(side.loops[l].coedges[0].edge, l);
        }
        continue;
      }
      EXPECT_EQ(data.edges.size(), 3u) << "two closed curves and the one rule left";
      ASSERT_EQ(side.loops.size(), 1u);
      ASSERT_EQ(side.loops[0].coedges.size(), 4u);
      EXPECT_EQ(side.loops[0].coedges[1].edge, 2u);
      // The same edge serves as start and end rule, so the face is cut open along it and its loop
      // passes there twice.
      EXPECT_EQ(side.loops[0].coedges[3].edge, 2u) << "the start rule closes the loop";
      ASSERT_EQ(side.surface.kind, OdDgBrepSurface::kNurbs);
      EXPECT_EQ(side.surface.nurbs->propertiesInU(), 10) << "rational and closed";
      // The surface holds both curves and the straight rules between them.
      for (double u : {0.0, 0.3, 0.7})
        for (double v : {0.0, 0.5, 1.0})
        {
          const OdGePoint3d p = side.surface.nurbs->evalPoint(OdGePoint2d(u, v));
          // The ellipse equation must hold at the middle height too, not just at the ends, so the
          // section keeps its size along the sweep. The z check shows that v = 0 lies on the first
          // ellipse and that height grows evenly with v.
          EXPECT_NEAR(p.x * p.x / (c.rx * c.rx) + p.y * p.y / (c.ry * c.ry), 1.0, 1e-9);
          EXPECT_NEAR(p.z, 10.0 * v, 1e-9);
        }
    }
}
TEST_F(SolidBrep, ARectangleRevolvedByArcRulesGivesOnePartWithTheSummedAngle)
{
  struct Case
  {
    const char* name;
    double step1, step2;
    bool sameAxis;
    std::size_t parts;
  } cases[] = {
    {"two quarter turns", OdQuarterPI, OdQuarterPI, true, 1},
    {"uneven steps", 0.3, 0.9, true, 1},
    {"axis moves", OdQuarterPI, OdQuarterPI, false, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The rectangle x 1..2, z 0..1 in the XZ plane, turned about z.
    auto profileAt = [&](double angle) {
      // Each profile is turned afresh from the same rectangle by its full angle, not from the
      // profile before it.
      std::vector<OdGePoint3d> pts = {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 0}};
      for (OdGePoint3d& p : pts)
        p.rotateBy(angle, OdGeVector3d::kZAxis);
      return shape(pts);
    };
    Children children = {{profileAt(0), 0}, {profileAt(c.step1), 0}};
    for (const OdGePoint3d& corner : {OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 1)})
      children.push_back({arc(OdGePoint3d(0, 0, corner.z), corner.x, 0, c.step1), 4});
    children.push_back({profileAt(c.step1 + c.step2), 0});
    // The second step's first rule names the axis: a centre off the axis
    // line moves it.
    const OdGePoint3d centre = c.sameAxis ? OdGePoint3d(0, 0, 0) : OdGePoint3d(0.5, 0, 0);
    // One rule is enough for the second step. It starts at step1, the angle where the first step
    // ended.
    children.push_back({arc(centre, 1, c.step1, c.step2), 4});
    const OdDgElementPtr b = body(true, children);
    OdDg3dSolidBrepBuilderInitialDataPEPtr pe = extension(b);
    ASSERT_EQ(pe->getSweepType(b.get()), 1);
    // The array starts with one entry of its own, so the new parts begin at index 1. A call that
    // cleared the array first would fail the size check.
    OdDgRevolutionPartArray parts(1);
    ASSERT_TRUE(pe->getRevolutionParts(b.get(), parts));
    ASSERT_EQ(parts.size(), 1 + c.parts) << "appended after what the array held";
    const OdDgRevolutionPart& first = parts[1];
    expectPoint(first.axisOrigin, OdGePoint3d(0, 0, 0));
    expectVector(first.axisDirection, OdGeVector3d(0, 0, 1));
    // Steps about one axis are merged into a single part: 0.3 and 0.9 give 1.2, and two steps of
    // OdQuarterPI give a right angle. When the axis moves, the first part keeps just its own step.
    EXPECT_NEAR(first.sweepAngle, c.sameAxis ? c.step1 + c.step2 : c.step1, 1e-12);
    ASSERT_EQ(first.profile.size(), 1u);
    EXPECT_EQ(first.profile[0].curves.size(), 4u);
    // The sign is left open, because only the plane of the rectangle is settled here.
    EXPECT_NEAR(std::fabs(first.capNormal.y), 1.0, 1e-9) << "the XZ rectangle's normal";
    if (!c.sameAxis)
    {
      const OdDgRevolutionPart& second = parts[2];
      expectPoint(second.axisOrigin, centre);
      EXPECT_NEAR(second.sweepAngle, c.step2, 1e-12);
      // The running normal has turned with the first step.
      expectVector(second.capNormal, OdGeVector3d(first.capNormal).rotateBy(c.step1, OdGeVector3d::kZAxis), 1e-9);
    }
    OdDgBrepBuilderInitialData data;
    EXPECT_FALSE(pe->getBrepBuilderInitialData(b.get(), data)) << "no projection data for a revolution";
  }
}

TEST_F(SolidBrep, EllipseRulesAloneGiveNoCapDirectionAndNoParts)
{
  // A full ellipse turn gives the rotation but no rule direction: the
  // profiles have no hint for their cap normals and the body is refused.
  Children children = {{shape({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}), 0},
                       {shape({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}), 0},
                       {ellipse(OdGePoint3d(0, 0, 0), 1, 1), 4}};
  const OdDgElementPtr b = body(false, children);
  EXPECT_EQ(extension(b)->getSweepType(b.get()), 1) << "a revolution body all the same";
  OdDgRevolutionPartArray parts;
  EXPECT_FALSE(extension(b)->getRevolutionParts(b.get(), parts));
  EXPECT_TRUE(parts.empty());
  // The steps are repeated one by one to show where the body fails: the profiles and their curves
  // are collected without trouble, and the cap normals are the step that gives false.
  OdDgProfileElementPairArray pairs;
  OdDgSurfaceSolidAccessor(b).collectProfiles(pairs);
  OdDgProfileArray profiles;
  ASSERT_TRUE(odDgCollectProfileCurves(pairs, profiles, false));
  OdGeVector3d first, last;
  EXPECT_FALSE(odDgComputeCapNormals(pairs, profiles, first, last));
  // Projection bodies have no revolution parts.
  const OdDgElementPtr box = body(true, boxChildren(1, 1, 0, 1));
  OdDgRevolutionPartArray none;
  EXPECT_FALSE(extension(box)->getRevolutionParts(box.get(), none));
  EXPECT_TRUE(none.empty());
}

TEST_F(SolidBrep, AProfileBecomesAPlanarFaceOnlyWhenItsLoopsClose)
{
  struct Case
  {
    const char* name;
    // The x offset between the end of the third segment and the start of the first. The limit for
    // a closed loop lies somewhere between 1e-9 and 1e-7.
    double gap;
    bool ok;
  } cases[] = {{"closed", 0.0, true}, {"1e-9 apart", 1e-9, true}, {"1e-7 apart", 1e-7, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfile p(1);
    p[0].curves = {std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)),
                   std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)),
                   std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 1, 0), OdGePoint3d(c.gap, 0, 0))};
    OdDgBrepBuilderInitialData data;
    EXPECT_EQ(odDgProfileToBrepData(p, OdGeVector3d::kZAxis, data), c.ok);
    EXPECT_EQ(facesOf(data).size(), c.ok ? 1u : 0u);
    if (c.ok)
    {
      EXPECT_EQ(data.edges.size(), 3u);
      // The face takes the normal that was passed in.
      expectVector(facesOf(data)[0]->surface.axis, OdGeVector3d::kZAxis);
      EXPECT_EQ(facesOf(data)[0]->loops[0].coedges.size(), 3u);
    }
  }
}

TEST_F(SolidBrep, EdgesAndFacesCarryNoVerticesColoursFlagsOrMaterials)
{
  // The builder takes its own defaults for whatever a DGN body does not
  // say: every record the body, its caps and a single face add is bare.
  OdDgBrepBuilderInitialData box;
  const OdDgElementPtr b = body(true, boxChildren(4, 3, 0, 10));
  ASSERT_TRUE(extension(b)->getBrepBuilderInitialData(b.get(), box));
  OdDgBrepBuilderInitialData single;
  // The shape made here lives until the call returns, which is long enough because only the
  // resulting data is used afterwards.
  ASSERT_TRUE(odDgPlanarElementToBrepData(shape({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}).get(), single));
  for (const OdDgBrepBuilderInitialData* data : {&box, &single})
  {
    ASSERT_FALSE(data->edges.empty());
    for (const OdDgBrepEdge& e : data->edges)
    {
      EXPECT_TRUE(e.curve);
      // Both fields hold -5 when an edge has no vertex; 0 would not do for that if vertices are
      // counted from zero.
      EXPECT_EQ(e.startVertex, -5);
      EXPECT_EQ(e.endVertex, -5);
      EXPECT_EQ(e.color.colorMethod(), OdCmEntityColor::kNone);
      EXPECT_EQ(e.flags, 0u);
    }
    const std::vector<const OdDgBrepFace*> faces = facesOf(*data);
    ASSERT_FALSE(faces.empty());
    for (const OdDgBrepFace* f : faces)
    {
      EXPECT_EQ(f->materialId, 0u);
      EXPECT_EQ(f->color.colorMethod(), OdCmEntityColor::kNone);
      // These are the values of a mapper that nothing was written to; the same goes for the
      // identity transform.
      EXPECT_EQ(f->mapper.projection(), 1);
      EXPECT_EQ(f->mapper.uTiling(), 1);
      EXPECT_EQ(f->mapper.vTiling(), 1);
      EXPECT_EQ(f->mapper.autoTransform(), 1);
      EXPECT_TRUE(f->mapper.transform().isEqualTo(OdGeMatrix3d::kIdentity));
    }
  }
}

TEST_F(SolidBrep, AProfileWithoutCurvesHasNoEdgeForItsFace)
{
  // No loops at all and loops without curves end alike: the first edge cannot be found, which
  // raises an error. A loop that merely fails to close gives false instead, as in the test with
  // the gaps.
  for (std::size_t loops : {0u, 1u, 2u})
  {
    SCOPED_TRACE(loops);
    OdDgProfile empty(loops);
    OdDgBrepBuilderInitialData data;
    EXPECT_EQ(codeOf([&] { odDgProfileToBrepData(empty, OdGeVector3d::kZAxis, data); }), eInvalidIndex);
    EXPECT_TRUE(facesOf(data).empty());
  }
}

TEST_F(SolidBrep, PlanarElementsGiveOneOrientedFace)
{
  // A clockwise square seen from +z: the face normal follows its winding.
  OdDgBrepBuilderInitialData data;
  ASSERT_TRUE(odDgPlanarElementToBrepData(shape({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}).get(), data));
  ASSERT_EQ(facesOf(data).size(), 1u);
  // The shape lists four vertices without repeating the first, so the fourth edge is the one that
  // closes it.
  EXPECT_EQ(data.edges.size(), 4u);
  expectVector(facesOf(data)[0]->surface.axis, OdGeVector3d(0, 0, -1));
  // One data object takes both refused calls, a null element and a line; each must answer false
  // without throwing.
  OdDgBrepBuilderInitialData none;
  EXPECT_FALSE(odDgPlanarElementToBrepData(nullptr, none));
  EXPECT_FALSE(odDgPlanarElementToBrepData(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get(), none))
    << "a lone line spans no plane";
}

TEST_F(SolidBrep, OrientLoopTurnsOuterLoopsCounterClockwiseAndHolesClockwise)
{
  // The fifth point repeats the first, so the four segments made from it form a closed loop. Read
  // backwards, the same points give the counter-clockwise row.
  const std::vector<OdGePoint3d> cw = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  struct Case
  {
    const char* name;
    bool hole;
    std::vector<OdGePoint3d> points;
    bool ok, reversed;
  } cases[] = {
    {"clockwise outer", false, cw, true, true},
    {"clockwise hole", true, cw, true, false},
    {"counter-clockwise hole", true, {cw.rbegin(), cw.rend()}, true, true},
    {"one segment", false, {{0, 0, 0}, {1, 0, 0}}, true, false},
    {"no curve", false, {}, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfileLoop loop;
    loop.isHole = c.hole;
    // Pairs each point with the one before it. An empty list gives no segment and leaves the loop
    // without curves, which is the case that odDgOrientLoop refuses.
    for (std::size_t i = 1; i < c.points.size(); ++i)
      loop.curves.push_back(std::make_shared<OdGeLineSeg3d>(c.points[i - 1], c.points[i]));
    // A closed loop keeps its start when reversed; its first curve's end
    // tells the way round.
    const OdGePoint3d before = loop.curves.empty() ? OdGePoint3d() : endOf(*loop.curves[0]);
    EXPECT_EQ(odDgOrientLoop(loop, OdGeVector3d::kZAxis), c.ok);
    if (!loop.curves.empty())
    {
      EXPECT_EQ(!endOf(*loop.curves[0]).isEqualTo(before), c.reversed);
    }
  }
}

TEST_F(SolidBrep, ACurveAnEdgeCannotHoldRefusesTheBody)
{
  OdDgProfileArray profiles(1, OdDgProfile(1));
  // The second curve is an infinite line. It has no end points, so it cannot bound a face as an
  // edge.
  profiles[0][0].curves = {std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)),
                           std::make_shared<OdGeLine3d>(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis)};
  OdDgBrepBuilderInitialData data;
  OdUInt32 count = 99;
  EXPECT_FALSE(odDgAddProfileEdges(profiles, data, count));
  for (const OdDgBrepEdge& edge : data.edges)
    EXPECT_TRUE(edge.curve) << "no edge without a curve";
  // Two curves cannot fill the edge table as far as index 7, so the cap would name an edge that
  // does not exist.
  EXPECT_EQ(codeOf([&] { odDgAddPlanarCapFace(profiles[0], OdGeVector3d::kZAxis, 7, data); }), eInvalidIndex);
}

TEST_F(SolidBrep, ThreeProfilesGiveTwoRingsOfSidesAndCapsAtTheEnds)
{
  // The rules of a step stand after the profiles they join for the first ring, and after the third
  // profile for the second ring.
  Children c = {{shape(square(0, 0, 2, 2, 0)), 0}, {shape(square(0, 0, 2, 2, 5)), 0}};
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
    c.push_back({line(p, p + OdGeVector3d(0, 0, 5)), 4});
  // The third profile is shifted sideways: an oblique, still planar, ring.
  c.push_back({shape(square(1, 0, 3, 2, 9)), 0});
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 5), OdGePoint3d(2, 0, 5), OdGePoint3d(2, 2, 5), OdGePoint3d(0, 2, 5)})
    c.push_back({line(p, p + OdGeVector3d(1, 0, 4)), 4});
  const OdDgElementPtr b = body(true, c);
  OdDgBrepBuilderInitialData data;
  ASSERT_TRUE(extension(b)->getBrepBuilderInitialData(b.get(), data));
  // The edges of all three profiles come first, as 0 to 3, 4 to 7 and 8 to 11, and the rules of
  // both rings after them. The middle profile's edges serve both rings and get no cap.
  EXPECT_EQ(data.edges.size(), 20u) << "12 profile edges and 4 rules per ring";
  const std::vector<const OdDgBrepFace*> faces = facesOf(data);
  ASSERT_EQ(faces.size(), 10u);
  for (std::size_t i = 0; i < 8; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(faces[i]->surface.kind, OdDgBrepSurface::kPlane);
    // Only the ring ending at the last profile runs along it backwards.
    EXPECT_EQ(faces[i]->loops[0].coedges[2].reversed, i >= 4);
    // The third coedge runs along the far profile of its ring, which is the middle one for the
    // first four faces and the last one for the other four.
    const OdUInt32 bEdge = faces[i]->loops[0].coedges[2].edge;
    EXPECT_GE(bEdge, i < 4 ? 4u : 8u);
    EXPECT_LT(bEdge, i < 4 ? 8u : 12u);
  }
  EXPECT_EQ(faces[8]->loops[0].coedges[0].edge, 0u);
  EXPECT_EQ(faces[9]->loops[0].coedges[0].edge, 8u) << "the last cap starts at the last profile's edges";
  EXPECT_NEAR(faces[9]->surface.origin.z, 9.0, 1e-12);
  // The cap stays level although the second ring leans sideways: its normal comes from the plane
  // of the profile and not from the direction of the rules.
  expectVector(faces[9]->surface.axis, OdGeVector3d(0, 0, 1));
}

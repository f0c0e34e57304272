// Surfaces and solids of projection and revolution drawn as shells: strips
// between profiles, caps with outward normals, texture coordinates, runs
// between corners, the drawing tolerance and the real drawings.
#include "SolidTessFixtures.h"
#include "WarningContext.h"

#include <dirent.h>
#include <functional>
#include <string>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "solids/DgSolidGeometry.h"
#include "storage/DgElementIterator.h"

using namespace soltess;

namespace
{
class SolidTessDraw : public BodyFixture
{
};

// Mean of the vertices, not of the area: a closed loop that repeats its first point weighs that
// point twice, so the mean lies a little towards it. The list must not be empty, because the sum
// is divided by its size.
OdGePoint3d centreOf(const std::vector<OdGePoint3d>& pts)
{
  OdGeVector3d s;
  for (const OdGePoint3d& p : pts)
    s += p.asVector();
  return OdGePoint3d::kOrigin + s / static_cast<double>(pts.size());
}

// Loops of a first profile as the drawing makes them, with their flags.
OdDgTessellatedLoop splitLoop(const std::vector<OdGePoint3d>& pts, const std::vector<OdUInt8>& flags)
{
  OdDgTessellatedLoop loop;
  loop.points = pts;
  // Fills loop.runs from loop.points, so the points have to be set first. The null argument means
  // that there are no curve parameters to cut along with them.
  odDgSplitLoopIntoRuns(loop, flags, nullptr);
  return loop;
}
} // namespace

TEST_F(SolidTessDraw, BoxGivesFourQuadStripsAndTwoCapsWithOutwardNormals)
{
  OdSmartPtr<OdDgGraphicsElement> solid = box();
  OdGiMapper mapper;
  mapper.setProjection(50);
  // Standard display is expected to give bare shells, the two shaded types the same shells with
  // normals and texture coordinates.
  for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiRenderCommand})
  {
    SCOPED_TRACE(regen);
    ShellDraw draw(regen);
    draw.traits.setMapper(&mapper);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
    const std::vector<Shell>& shells = draw.shells();
    ASSERT_EQ(shells.size(), 6u);
    const bool shaded = regen != kOdGiStandardDisplay;
    // Caps first and last, the four sides between.
    for (std::size_t s : {std::size_t(0), std::size_t(5)})
    {
      // A cap keeps the closing vertex of its profile, so a square gives five points and one face
      // with a count of 5.
      EXPECT_EQ(shells[s].points.size(), 5u);
      EXPECT_EQ(shells[s].faces.front(), 5);
      const double z = s == 0 ? 0.0 : 10.0;
      for (const OdGePoint3d& p : shells[s].points)
        EXPECT_DOUBLE_EQ(p.z, z);
      ASSERT_EQ(shells[s].normals.size(), shaded ? 5u : 0u);
      for (const OdGeVector3d& n : shells[s].normals)
        EXPECT_TRUE(n.isEqualTo(OdGeVector3d(0, 0, s == 0 ? -1 : 1), OdGeTol(1e-9)));
      // The face is wound about the same outside its normal names, as a
      // device that culls back faces by winding sees it.
      double turn = 0.0;
      // Index 0 holds the count, so the walk starts at 1 and wraps back to 1. The sum is the z
      // part of Newell's normal: a square of side 2 gives 8 when it runs counterclockwise seen
      // from above and -8 the other way, which the bottom cap needs.
      for (std::size_t k = 1; k < shells[s].faces.size(); ++k)
      {
        const OdGePoint3d& a = shells[s].points[shells[s].faces[k]];
        const OdGePoint3d& b = shells[s].points[shells[s].faces[k + 1 < shells[s].faces.size() ? k + 1 : 1]];
        turn += (a.x - b.x) * (a.y + b.y);
      }
      EXPECT_GT(s == 0 ? -turn : turn, 0.0);
    }
    // The middle of the box, which spans 2 by 2 by 10 from the origin.
    const OdGePoint3d centre(1, 1, 5);
    std::vector<double> us;
    for (std::size_t s = 1; s <= 4; ++s)
    {
      const Shell& side = shells[s];
      ASSERT_EQ(side.points.size(), 4u);
      // Points 2 and 3 repeat points 0 and 1 at the far end of the rule, so the face has to visit
      // them as 0, 1, 3, 2. In plain order the quad would cross itself.
      EXPECT_EQ(side.faces, (std::vector<OdInt32>{4, 0, 1, 3, 2}));
      EXPECT_DOUBLE_EQ(side.points[0].z, 0.0);
      EXPECT_DOUBLE_EQ(side.points[2].z, 10.0);
      ASSERT_EQ(side.normals.size(), shaded ? 4u : 0u);
      for (std::size_t k = 0; k < side.normals.size(); ++k)
      {
        const OdGeVector3d out = side.points[k] - centreOf(side.points);
        EXPECT_NEAR(side.normals[k].length(), 1.0, 1e-9);
        EXPECT_NEAR(side.normals[k].z, 0.0, 1e-9);
        // The direction from the box's middle to the middle of the side is outward. For the side
        // in the plane y = 0 it is (1, 0, 5) - (1, 1, 5) = (0, -1, 0).
        EXPECT_GT(side.normals[k].dotProduct(centreOf(side.points) - centre), 0.0);
        (void)out;
      }
      // Texture coordinates only in shaded drawing with the mapper: u along
      // the loop, v from the rule length down to 0.
      ASSERT_EQ(side.mapping.size(), shaded ? 4u : 0u);
      if (shaded)
      {
        EXPECT_DOUBLE_EQ(side.mapping[0].y, 10.0);
        EXPECT_DOUBLE_EQ(side.mapping[2].y, 0.0);
        EXPECT_DOUBLE_EQ(side.mapping[1].x - side.mapping[0].x, 2.0);
        EXPECT_DOUBLE_EQ(side.mapping[2].x, side.mapping[0].x);
        // The start of each side is kept to see below that u carries on from one strip to the
        // next.
        us.push_back(side.mapping[0].x);
      }
    }
    if (shaded)
    {
      // Each side is 2 long, so the strips start at 0, 2, 4 and 6. Were u counted afresh for each
      // strip, all four would start at 0.
      EXPECT_EQ(us, (std::vector<double>{0, 2, 4, 6}));
    }
  }
}

TEST_F(SolidTessDraw, SurfacesDrawNoCapsAndTooFewProfilesDrawNothing)
{
  // The arguments of body are the element type (18 surface, 19 solid), 0 for a projection or 1 for
  // a revolution, and the number of boundary elements in each profile.
  OdSmartPtr<OdDgGraphicsElement> surface = body(18, 0, 1);
  shapeChild(surface, square(2, 0));
  shapeChild(surface, square(2, 1));
  lineRule(surface, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
  ShellDraw draw(kOdGiHideOrShadeCommand);
  // The last argument is 0 for a surface and 1 for a solid. With 0 there are the four side strips
  // and no caps.
  ASSERT_TRUE(odDgDrawSurfaceOrSolid(surface, &draw, 0));
  EXPECT_EQ(draw.shells().size(), 4u);

  OdSmartPtr<OdDgGraphicsElement> single = body(19, 0, 1);
  shapeChild(single, square(2, 0));
  ShellDraw none;
  // One profile leaves nothing to span a strip to. The call returns false and draws nothing, not
  // even a cap, although the solid flag is set.
  EXPECT_FALSE(odDgDrawSurfaceOrSolid(single, &none, 1));
  EXPECT_TRUE(none.shells().empty());
  // A null element is refused with false as well.
  EXPECT_FALSE(odDgDrawSurfaceOrSolid(OdSmartPtr<OdDgGraphicsElement>(), &none, 1));
}

TEST_F(SolidTessDraw, WireframeAndExtentsDrawTheChildren)
{
  OdSmartPtr<OdDgGraphicsElement> solid = box();
  services->setDrawSurfaceWireframe(true);
  dgntest::RecordingDraw wire(kOdGiStandardDisplay);
  EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &wire, 1));
  EXPECT_EQ(wire.count("shell"), 0u);
  EXPECT_GE(wire.drawn().size(), 6u);
  // The switch lives in the services, not in the drawing, so it has to go off again before the
  // extents are looked at. Otherwise the children could be drawn because of the switch and the
  // check would prove nothing.
  services->setDrawSurfaceWireframe(false);
  // For extents a projection draws what its children draw, no strips.
  dgntest::RecordingDraw extents(kOdGiForExtents);
  EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &extents, 1));
  dgntest::RecordingDraw children(kOdGiForExtents);
  // Each child draws itself into a second recorder, which gives the list to compare with: the same
  // kinds and the same points in the same order.
  for (OdDgElementIteratorPtr it = solid->newChildIterator(true, true); !it->done(); it->step(true, true))
    it->item().openObject()->worldDraw(&children);
  ASSERT_EQ(extents.drawn().size(), children.drawn().size());
  for (std::size_t i = 0; i < children.drawn().size(); ++i)
  {
    EXPECT_EQ(extents.drawn()[i].kind, children.drawn()[i].kind);
    EXPECT_EQ(extents.drawn()[i].points, children.drawn()[i].points);
  }
  // A revolution is not drawn by its children for extents.
  OdSmartPtr<OdDgGraphicsElement> turned = body(19, 1, 1);
  shapeChild(turned, sectionAt(0));
  shapeChild(turned, sectionAt(OdHalfPI));
  arcRule(turned, 3.0, OdHalfPI);
  ShellDraw turnedExtents(kOdGiForExtents);
  EXPECT_TRUE(odDgDrawSurfaceOrSolid(turned, &turnedExtents, 1));
  // Two caps and four strips, as in a normal drawing. The profiles alone do not show how far a
  // turn reaches: with sections at 0 and 180 degrees the middle of the sweep lies well to the side
  // of both.
  EXPECT_EQ(turnedExtents.shells().size(), 6u);
}

TEST_F(SolidTessDraw, OneWireframeSwitchServesEveryKindOfSurface)
{
  // Either name of the host's switch turns the shells into the children,
  // and each name reads what the other set.
  OdSmartPtr<OdDgGraphicsElement> solid = box();
  const std::vector<std::function<void(bool)>> setters = {
    [&](bool on) { services->setDrawSurfaceWireframe(on); },
    [&](bool on) { services->setSurfaceWireframeMode(on); },
  };
  // Each pass ends with the switch off, so the true values read in the next pass can come from
  // that pass's own setter alone.
  for (std::size_t k = 0; k < setters.size(); ++k)
  {
    SCOPED_TRACE(k);
    setters[k](true);
    EXPECT_TRUE(services->getDrawSurfaceWireframe());
    EXPECT_TRUE(services->getSurfaceWireframeMode());
    ShellDraw wire(kOdGiStandardDisplay);
    EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &wire, 1));
    EXPECT_TRUE(wire.shells().empty());
    dgntest::RecordingDraw children(kOdGiStandardDisplay);
    for (OdDgElementIteratorPtr it = solid->newChildIterator(true, true); !it->done(); it->step(true, true))
      it->item().openObject()->worldDraw(&children);
    EXPECT_GE(children.drawn().size(), 6u);
    // As many primitives as the children give by themselves, so they are drawn once each and
    // nothing of the body's own is added.
    EXPECT_EQ(wire.geom.drawn.size(), children.drawn().size());
    // Shaded drawing keeps its shells whatever the switch says.
    ShellDraw shaded(kOdGiHideOrShadeCommand);
    EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &shaded, 1));
    EXPECT_EQ(shaded.shells().size(), 6u);
    setters[k](false);
    EXPECT_FALSE(services->getDrawSurfaceWireframe());
    EXPECT_FALSE(services->getSurfaceWireframeMode());
    ShellDraw shells(kOdGiStandardDisplay);
    EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &shells, 1));
    EXPECT_EQ(shells.shells().size(), 6u);
  }
}

namespace
{
using soltest::WarningContext;

// A shell recorder whose context collects warnings, so that a test can count them and read their
// text.
class WarnedShellDraw : public ShellDraw
{
public:
  using ShellDraw::ShellDraw;
  OdGiContext* context() const override { return &ctx; }
  // Mutable because context() is const but hands out a pointer through which the drawing adds
  // warnings.
  mutable WarningContext ctx;
};
} // namespace

TEST_F(SolidTessDraw, NestedBodiesDrawTheirOwnShellsAfterTheBody)
{
  // A box of side 2 holding a unit box above it, and a surface holding it.
  struct Case
  {
    const char* name;
    OdInt16 innerType;
    // Shells expected from the nested body alone: four sides, plus two caps when it is a solid.
    std::size_t innerShells;
  };
  const std::vector<Case> cases = {{"nested solid", 19, 6}, {"nested surface", 18, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgGraphicsElement> outer = box();
    // The second argument of child is the element class: 0 for boundary elements, 4 for rules.
    // Both branches are turned into OdDgElementPtr because the conditional operator needs one
    // common type.
    const OdDgElementPtr inner =
      c.innerType == 19 ? OdDgElementPtr(child<OdDgSolid>(outer, 0).get()) : OdDgElementPtr(child<OdDgSurface>(outer, 0).get());
    // The nested body stands at z 20 to 21, clear of the outer box at 0 to 10, so the coordinates
    // of a shell tell which body it belongs to.
    shapeChild(inner, square(1, 20));
    shapeChild(inner, square(1, 21));
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 20), OdGePoint3d(1, 0, 20), OdGePoint3d(1, 1, 20), OdGePoint3d(0, 1, 20)})
      lineRule(inner, p, p + OdGeVector3d(0, 0, 1));
    ShellDraw draw(kOdGiHideOrShadeCommand);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(outer, &draw, 1));
    // Twelve shells with the nested solid, ten with the nested surface.
    ASSERT_EQ(draw.shells().size(), 6u + c.innerShells);
    for (std::size_t s = 0; s < draw.shells().size(); ++s)
      for (const OdGePoint3d& p : draw.shells()[s].points)
      {
        // The body's own shells first, in its box; the nested ones in theirs.
        const bool own = s < 6;
        EXPECT_LE(p.x, own ? 2.0 : 1.0);
        EXPECT_GE(p.z, own ? 0.0 : 20.0);
        EXPECT_LE(p.z, own ? 10.0 : 21.0);
      }
    // Drawn on its own, the nested body gives the same shells.
    ShellDraw alone(kOdGiHideOrShadeCommand);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(OdSmartPtr<OdDgGraphicsElement>(dynamic_cast<OdDgGraphicsElement*>(inner.get())),
                                       &alone, c.innerType == 19 ? 1 : 0));
    // Shell s of the lone drawing is compared with shell 6 + s of the joint one, since the outer
    // box's six come first. The points must match exactly, so nesting moves nothing.
    ASSERT_EQ(alone.shells().size(), c.innerShells);
    for (std::size_t s = 0; s < c.innerShells; ++s)
      EXPECT_EQ(alone.shells()[s].points, draw.shells()[6 + s].points);
  }
}

TEST_F(SolidTessDraw, NestedBodiesStopAtTheSharedDepthCapWithOneWarning)
{
  // A chain of boxes each holding the next, deeper than the cap: every box
  // down to the cap draws, the rest is left out with one warning.
  const int levels = kOdDgBodyMaxNestingDepth + 6;
  OdSmartPtr<OdDgGraphicsElement> top = box();
  OdDgElementPtr owner(top.get());
  for (int level = 1; level < levels; ++level)
  {
    OdSmartPtr<OdDgSolid> next = child<OdDgSolid>(owner, 0);
    shapeChild(next, square(2, 0));
    shapeChild(next, square(2, 10));
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
      lineRule(next, p, p + OdGeVector3d(0, 0, 10));
    // The box just made holds the next one. The boxes of the chain share the same corners, so the
    // number of shells, not their place, shows how many levels were drawn.
    owner = OdDgElementPtr(next.get());
  }
  WarnedShellDraw draw(kOdGiHideOrShadeCommand);
  // Reaching the cap is no failure: the outer boxes are drawn and the result stays true.
  EXPECT_TRUE(odDgDrawSurfaceOrSolid(top, &draw, 1));
  // Six shells for each level drawn. The outermost box counts as the first level, so exactly as
  // many boxes appear as the cap allows.
  EXPECT_EQ(draw.shells().size(), std::size_t(6 * kOdDgBodyMaxNestingDepth));
  ASSERT_EQ(draw.ctx.warnings.size(), 1u);
  EXPECT_NE(draw.ctx.warnings[0].find("nested too deeply"), std::string::npos);

  // The next drawing starts from the top again.
  WarnedShellDraw again(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(odDgDrawSurfaceOrSolid(top, &again, 1));
  // A depth count left over from the first drawing would make this one stop sooner and give fewer
  // shells.
  EXPECT_EQ(again.shells().size(), std::size_t(6 * kOdDgBodyMaxNestingDepth));
  EXPECT_EQ(again.ctx.warnings.size(), 1u);
}

TEST_F(SolidTessDraw, RevolutionsTurnTheProfileBySweep)
{
  struct Case
  {
    const char* name;
    double sweep;
  };
  const std::vector<Case> cases = {{"quarter turn", OdHalfPI}, {"half turn", OdPI}, {"full turn", Od2PI}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgGraphicsElement> solid = body(19, 1, 1);
    shapeChild(solid, sectionAt(0));
    // The last profile is the first one turned by the sweep. For the full turn the two coincide.
    shapeChild(solid, sectionAt(c.sweep));
    arcRule(solid, 3.0, c.sweep);
    ShellDraw draw(kOdGiHideOrShadeCommand);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
    const std::vector<Shell>& shells = draw.shells();
    // Two caps and one strip for each of the section's four sides. The full turn keeps both caps,
    // although they lie on one another.
    ASSERT_EQ(shells.size(), 6u);
    for (std::size_t s = 1; s <= 4; ++s)
    {
      const Shell& strip = shells[s];
      // Two points, each a ring of n vertices, n - 1 quads between them.
      ASSERT_EQ(strip.points.size() % 2, 0u);
      const std::size_t n = strip.points.size() / 2;
      ASSERT_GE(n, 3u);
      // Each quad takes five entries, its count and four indices. With n = 3 there are two quads
      // and ten entries.
      EXPECT_EQ(strip.faces.size(), 5 * (n - 1));
      const OdGeMatrix3d turn = OdGeMatrix3d::rotation(c.sweep, OdGeVector3d::kZAxis);
      for (std::size_t ring = 0; ring < 2; ++ring)
      {
        // Vertices are stored ring by ring: ring * n + i is the profile point `ring` after i steps
        // of the turn. The last step must land on the full sweep, not merely near it.
        const OdGePoint3d first = strip.points[ring * n];
        OdGePoint3d turned = first;
        turned.transformBy(turn);
        EXPECT_TRUE(strip.points[ring * n + n - 1].isEqualTo(turned, OdGeTol(1e-9)));
        // Every ring lies on the circle of its point.
        const double r = std::hypot(first.x, first.y);
        for (std::size_t i = 0; i < n; ++i)
        {
          const OdGePoint3d& p = strip.points[ring * n + i];
          EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
          // Compared as equal doubles because a turn about z leaves z as it is.
          EXPECT_DOUBLE_EQ(p.z, first.z);
        }
      }
      ASSERT_EQ(strip.normals.size(), strip.points.size());
      for (std::size_t k = 0; k < strip.points.size(); ++k)
      {
        EXPECT_NEAR(strip.normals[k].length(), 1.0, 1e-9);
        // Outward: away from the section's centre turned with the vertex.
        const OdGePoint3d& p = strip.points[k];
        const double r = std::hypot(p.x, p.y);
        // The section's middle lies at radius 2.5 and height 0.5, here turned to the angle of the
        // vertex. A vertex at (0, 3, 0) gives the core (0, 2.5, 0.5), so outward there is (0, 0.5,
        // -0.5). A vertex on the axis would divide by zero.
        const OdGePoint3d core(2.5 * p.x / r, 2.5 * p.y / r, 0.5);
        EXPECT_GT(strip.normals[k].dotProduct(p - core), 0.0) << k;
      }
    }
    // The last cap lies where the first one turned by the sweep lies.
    const std::vector<OdGePoint3d> expected = sectionAt(c.sweep);
    // Compared index by index, so the cap must also keep the vertex order of its profile.
    ASSERT_EQ(shells[5].points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(shells[5].points[i].isEqualTo(expected[i], OdGeTol(1e-9)));
  }
}

TEST_F(SolidTessDraw, SuccessiveRevolutionsAboutOneAxisDrawAsOne)
{
  OdSmartPtr<OdDgGraphicsElement> solid = body(19, 1, 1);
  shapeChild(solid, sectionAt(0));
  shapeChild(solid, sectionAt(OdHalfPI));
  arcRule(solid, 3.0, OdHalfPI);
  // The children run profile, profile, rule, profile, rule. Both rules turn a quarter about the
  // same axis, which makes one half turn.
  shapeChild(solid, sectionAt(OdPI));
  arcRule(solid, 3.0, OdHalfPI);
  ShellDraw draw(kOdGiHideOrShadeCommand);
  ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
  // One strip per side over the half turn, not two.
  ASSERT_EQ(draw.shells().size(), 6u);
  const Shell& strip = draw.shells()[1];
  const std::size_t n = strip.points.size() / 2;
  OdGePoint3d turned = strip.points[0];
  turned.transformBy(OdGeMatrix3d::rotation(OdPI, OdGeVector3d::kZAxis));
  // The ring's last vertex is the first one turned by the whole 180 degrees, so the strip does not
  // end at the middle profile.
  EXPECT_TRUE(strip.points[n - 1].isEqualTo(turned, OdGeTol(1e-9)));
}

TEST_F(SolidTessDraw, FirstElementWithoutExtentsStillDrawsBounded)
{
  // The first boundary element (a line string without vertices) has no
  // extents: the tolerance comes from the others, and sampling stays capped.
  OdSmartPtr<OdDgGraphicsElement> surface = body(18, 0, 2);
  child<OdDgLineString3d>(surface, 0);
  OdSmartPtr<OdDgEllipse3d> c0 = child<OdDgEllipse3d>(surface, 0);
  c0->setPrimaryAxis(1e6);
  c0->setSecondaryAxis(1e6);
  child<OdDgLineString3d>(surface, 0);
  OdSmartPtr<OdDgEllipse3d> c1 = child<OdDgEllipse3d>(surface, 0);
  c1->setPrimaryAxis(1e6);
  c1->setSecondaryAxis(1e6);
  c1->setOrigin(OdGePoint3d(0, 0, 10));
  lineRule(surface, OdGePoint3d(1e6, 0, 0), OdGePoint3d(1e6, 0, 10));
  ShellDraw draw(kOdGiHideOrShadeCommand);
  ASSERT_TRUE(odDgDrawSurfaceOrSolid(surface, &draw, 0));
  // The empty line string gives no strip, the circle gives one, and a surface has no caps.
  ASSERT_EQ(draw.shells().size(), 1u);
  EXPECT_GE(draw.shells()[0].points.size(), 8u);
  // Two circles, each held to the cap on samples per curve. At a radius of a million a tolerance
  // that did not grow with the profile would ask for far more points.
  EXPECT_LE(draw.shells()[0].points.size(), 2 * kOdDgMaxSamplesPerCurve);
  // A circle is one closed smooth run: its seam vertices share a normal.
  const Shell& s = draw.shells()[0];
  // Vertices 0 to m - 1 are the first circle and m to 2m - 1 the second. The first and last of
  // each lie on the same spot, the seam.
  const std::size_t m = s.points.size() / 2;
  EXPECT_TRUE(s.normals[0].isEqualTo(s.normals[m - 1], OdGeTol(1e-9)));
  EXPECT_TRUE(s.normals[m].isEqualTo(s.normals[2 * m - 1], OdGeTol(1e-9)));
}

TEST_F(SolidTessDraw, LoopsSplitIntoRunsAtCorners)
{
  // Five different points and the first one again, as a closed loop is stored.
  std::vector<OdGePoint3d> six;
  for (int i = 0; i < 5; ++i)
    six.push_back(OdGePoint3d(i, i * i, 0));
  six.push_back(six[0]);
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> points;
    std::vector<OdUInt8> flags;
    std::vector<std::vector<OdGePoint3d>> runs;
    // True when no vertex is flagged as a corner, so that the whole loop is one run whose two ends
    // meet smoothly.
    bool closedSmooth;
  };
  // A flag of 0 marks its vertex as a corner, which ends one run and starts the next. In the last
  // case the corners are 1 and 4: one run goes from 4 over the seam to 1, the other from 1 to 4.
  // The seam point is stored twice in the loop but comes once in the run.
  const std::vector<Case> cases = {
    {"no corner", square(1, 0), {1, 1, 1, 1, 1}, {square(1, 0)}, true},
    {"no flags", square(1, 0), {}, {square(1, 0)}, true},
    {"rectangle", square(1, 0), {0, 0, 0, 0, 0},
     {{square(1, 0)[0], square(1, 0)[1]}, {square(1, 0)[1], square(1, 0)[2]}, {square(1, 0)[2], square(1, 0)[3]},
      {square(1, 0)[3], square(1, 0)[4]}},
     false},
    {"smooth across the seam", six, {1, 0, 1, 1, 0, 1},
     {{six[4], six[0], six[1]}, {six[1], six[2], six[3], six[4]}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDgTessellatedLoop loop = splitLoop(c.points, c.flags);
    ASSERT_EQ(loop.runs.size(), c.runs.size());
    for (std::size_t r = 0; r < c.runs.size(); ++r)
    {
      EXPECT_EQ(loop.runs[r].points, c.runs[r]);
      EXPECT_EQ(loop.runs[r].closedSmooth, c.closedSmooth);
    }
  }
  // Parameters are cut with the points.
  OdDgTessellatedLoop loop;
  loop.points = square(1, 0);
  std::vector<double> params = {0, 1, 2, 3, 4};
  odDgSplitLoopIntoRuns(loop, {0, 0, 0, 0, 0}, &params);
  // Each run needs a parameter for both of its ends, so the values at the inner corners are
  // doubled: 0 1, 1 2, 2 3, 3 4. Five values become eight.
  EXPECT_EQ(params, (std::vector<double>{0, 1, 1, 2, 2, 3, 3, 4}));
}

TEST_F(SolidTessDraw, GlassColorSolidsGiveSixShellsEach)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/GlassColor.dgn";
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "no " << path;
  OdDgDatabasePtr file = services->createDatabase();
  file->readFile(OdString(path.c_str()));
  std::size_t solids = 0, shells = 0, outward = 0, normals = 0;
  dgntest::forEachLoadedElement(file.get(), [&](const OdDgElementPtr& e) {
    if (e->getElementType() != 19)
      return;
    OdSmartPtr<OdDgGraphicsElement> g(dynamic_cast<OdDgGraphicsElement*>(e.get()));
    ShellDraw draw(kOdGiHideOrShadeCommand);
    // A solid that fails to draw is left out of the count, so it shows below as a total under
    // 1824.
    if (!odDgDrawSurfaceOrSolid(g, &draw, 1))
      return;
    ++solids;
    shells += draw.shells().size();
    // Outward: every side normal points away from the body's centre.
    std::vector<OdGePoint3d> all;
    for (const Shell& s : draw.shells())
      all.insert(all.end(), s.points.begin(), s.points.end());
    // The mean over the points of all shells of this body, caps included. Each normal is then
    // measured along the line from here to the middle of its own shell.
    const OdGePoint3d centre = centreOf(all);
    for (const Shell& s : draw.shells())
      for (std::size_t k = 0; k < s.normals.size(); ++k)
      {
        ++normals;
        // The comparison adds 1 or 0. The caps are not left out, so their normals have to face
        // away from the middle too.
        outward += s.normals[k].dotProduct(centreOf(s.points) - centre) > 0.0;
      }
  });
  EXPECT_EQ(solids, 1824u);
  EXPECT_EQ(shells, 10944u);
  // Without normals the equality below would hold as 0 = 0.
  EXPECT_GT(normals, 0u);
  EXPECT_EQ(outward, normals);
}

TEST_F(SolidTessDraw, ToleranceComesFromTheContextOrTheProfileSize)
{
  // A cylinder of radius 10: its circle's sample count shows the tolerance.
  auto cylinder = [&]() {
    // Two circles 5 apart and a single rule between them. A circle has no corners, so the side is
    // one strip.
    OdSmartPtr<OdDgGraphicsElement> solid = body(19, 0, 1);
    OdSmartPtr<OdDgEllipse3d> c0 = child<OdDgEllipse3d>(solid, 0);
    c0->setPrimaryAxis(10);
    c0->setSecondaryAxis(10);
    OdSmartPtr<OdDgEllipse3d> c1 = child<OdDgEllipse3d>(solid, 0);
    c1->setPrimaryAxis(10);
    c1->setSecondaryAxis(10);
    c1->setOrigin(OdGePoint3d(0, 0, 5));
    lineRule(solid, OdGePoint3d(10, 0, 0), OdGePoint3d(10, 0, 5));
    return solid;
  };
  OdSmartPtr<OdDgGraphicsElement> solid = cylinder();
  auto ringSize = [&](OdGiRegenType regen, double deviation) {
    ShellDraw draw(regen);
    // The deviation that the drawing context reports. At 0 the context gives none and the size of
    // the profile decides.
    draw.dev = deviation;
    EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
    // Cap, the one closed smooth strip, cap.
    EXPECT_EQ(draw.shells().size(), 3u);
    // Half the strip's points belong to each circle, so this is the number of samples on one. If
    // the shell count is wrong, 0 is returned and the index stays within the list.
    return draw.shells().size() == 3 ? draw.shells()[1].points.size() / 2 : std::size_t(0);
  };
  // Without a deviation: 0.02 of the diagonal (about 0.57), a tenth of
  // that for explode; a deviation of the context is taken as it is.
  const std::size_t standard = ringSize(kOdGiStandardDisplay, 0.0);
  // A chord over the angle a leaves a circle of radius r by about r * a * a / 8. A tenth of the
  // tolerance therefore needs about 3.16 times the samples, and the margin of 0.6 allows for
  // rounding to whole samples.
  const std::size_t exploded = ringSize(kOdGiForExplode, 0.0);
  const std::size_t fine = ringSize(kOdGiStandardDisplay, 0.001);
  EXPECT_GE(standard, 8u);
  // Samples grow with the inverse square root of the tolerance.
  EXPECT_NEAR(static_cast<double>(exploded) / static_cast<double>(standard), std::sqrt(10.0), 0.6);
  // The context's 0.001 is finer than the 0.057 used for explode, so it must give more samples,
  // though still no more than the cap.
  EXPECT_GT(fine, exploded);
  EXPECT_LE(fine, kOdDgMaxSamplesPerCurve);
}

TEST_F(SolidTessDraw, NestedBodiesAreNotProfiles)
{
  OdSmartPtr<OdDgGraphicsElement> solid = box();
  // A solid without children of its own, in the same class as the profiles. Taken for a third
  // profile it would upset the grouping, and it has no shells to add, so the box's six are
  // expected unchanged.
  OdSmartPtr<OdDgSolid> inner = child<OdDgSolid>(solid, 0);
  ASSERT_FALSE(inner.isNull());
  ShellDraw draw(kOdGiHideOrShadeCommand);
  ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
  EXPECT_EQ(draw.shells().size(), 6u);
}

TEST_F(SolidTessDraw, RevolutionWithoutAnAxisDrawsOnlyItsCaps)
{
  OdSmartPtr<OdDgGraphicsElement> solid = body(19, 1, 1);
  shapeChild(solid, sectionAt(0));
  shapeChild(solid, sectionAt(OdHalfPI));
  // An arc of radius 0 gives no axis to turn about. The strips are left out, but the caps need no
  // axis, so the two are still drawn and the call returns true.
  arcRule(solid, 0.0, OdHalfPI);
  ShellDraw draw(kOdGiHideOrShadeCommand);
  EXPECT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
  EXPECT_EQ(draw.shells().size(), 2u);
}

TEST_F(SolidTessDraw, HolesGetCapsWithHoleLoopsAndSidesFacingIntoTheHole)
{
  // A 4 x 4 square with a 2 x 2 hole, 3 high; the hole's loop runs either way.
  for (bool holeReversed : {false, true})
  {
    SCOPED_TRACE(holeReversed);
    // Two loops in each profile, the outer square first and then the hole. The children below must
    // keep this order.
    OdSmartPtr<OdDgGraphicsElement> solid = body(19, 0, 2);
    auto hole = [&](double z) {
      std::vector<OdGePoint3d> h = {OdGePoint3d(1, 1, z), OdGePoint3d(3, 1, z), OdGePoint3d(3, 3, z),
                                    OdGePoint3d(1, 3, z), OdGePoint3d(1, 1, z)};
      // The loop starts and ends at the same point, so it is still closed after the reversal and
      // only its direction changes.
      if (holeReversed)
        std::reverse(h.begin(), h.end());
      return h;
    };
    shapeChild(solid, square(4, 0));
    shapeChild(solid, hole(0));
    shapeChild(solid, square(4, 3));
    shapeChild(solid, hole(3));
    lineRule(solid, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 3));
    ShellDraw draw(kOdGiHideOrShadeCommand);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
    const std::vector<Shell>& shells = draw.shells();
    // Two caps, four outer sides and four sides of the hole.
    ASSERT_EQ(shells.size(), 10u);
    for (std::size_t s : {std::size_t(0), std::size_t(9)})
    {
      // A cap is one face with a hole: the count 5 and five indices, then -5 and five more, twelve
      // entries in all. The negative count at entry 6 marks the loop as a hole.
      ASSERT_EQ(shells[s].faces.size(), 12u);
      EXPECT_EQ(shells[s].faces[0], 5);
      EXPECT_EQ(shells[s].faces[6], -5);
    }
    const OdGePoint3d centre(2, 2, 1.5);
    for (std::size_t s = 1; s <= 8; ++s)
    {
      const Shell& side = shells[s];
      const OdGePoint3d mid = centreOf(side.points);
      // Told apart by the middle of the side: for the hole's side at y = 1 it is (2, 1), within
      // 1.5 of (2, 2) both ways, while for the outer side at y = 0 it is (2, 0), which is 2 away.
      const bool holeSide = std::fabs(mid.x - 2) < 1.5 && std::fabs(mid.y - 2) < 1.5;
      ASSERT_EQ(side.normals.size(), 4u);
      for (const OdGeVector3d& n : side.normals)
      {
        // For the hole's side at y = 1 the direction from the middle is (0, -1, 0), while its
        // normal has to point into the hole along +y, so the product is negative. This must hold
        // for either direction of the loop.
        const double away = n.dotProduct(mid - centre);
        // Outer sides face away from the centre, hole sides towards it.
        EXPECT_EQ(away > 0.0, !holeSide) << s;
      }
    }
  }
}

TEST_F(SolidTessDraw, EllipseRulesTurnAFullRevolution)
{
  OdSmartPtr<OdDgGraphicsElement> solid = body(19, 1, 1);
  shapeChild(solid, sectionAt(0));
  shapeChild(solid, sectionAt(Od2PI));
  // A whole ellipse in the rule class in place of an arc. It is closed, so it stands for a sweep
  // of 360 degrees.
  OdSmartPtr<OdDgEllipse3d> rule = child<OdDgEllipse3d>(solid, 4);
  rule->setPrimaryAxis(3);
  rule->setSecondaryAxis(3);
  ShellDraw draw(kOdGiHideOrShadeCommand);
  ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
  ASSERT_EQ(draw.shells().size(), 6u);
  for (std::size_t s = 1; s <= 4; ++s)
  {
    const Shell& strip = draw.shells()[s];
    const std::size_t n = strip.points.size() / 2;
    ASSERT_GE(n, 8u);
    // After a full turn the last step returns to the first point, which is stored again rather
    // than shared by index.
    for (std::size_t ring = 0; ring < 2; ++ring)
      EXPECT_TRUE(strip.points[ring * n + n - 1].isEqualTo(strip.points[ring * n], OdGeTol(1e-9)));
    // Outward, and the seam of the full turn shares its normals.
    for (std::size_t k = 0; k < strip.points.size(); ++k)
    {
      const OdGePoint3d& p = strip.points[k];
      const double r = std::hypot(p.x, p.y);
      const OdGePoint3d core(2.5 * p.x / r, 2.5 * p.y / r, 0.5);
      EXPECT_GT(strip.normals[k].dotProduct(p - core), 0.0) << k;
    }
    // Equal normals on the two stored copies keep the shading from showing an edge where the turn
    // closes.
    EXPECT_TRUE(strip.normals[0].isEqualTo(strip.normals[n - 1], OdGeTol(1e-9)));
  }
}

TEST_F(SolidTessDraw, TorusIsOneSmoothStripWithSharedSeamNormals)
{
  // A circle of radius 1 about (5, 0, 0) in the XZ plane, turned about z.
  OdSmartPtr<OdDgGraphicsElement> solid = body(19, 1, 1);
  // A turn of 90 degrees about x, given by the cosine and sine of half the angle. It stands the
  // circle up from the XY plane into the XZ plane.
  const OdGeQuaternion upright(std::cos(OdQuarterPI), std::sin(OdQuarterPI), 0, 0);
  // The first and last profile of a full turn lie in the same place, so both circles are alike.
  for (int k = 0; k < 2; ++k)
  {
    OdSmartPtr<OdDgEllipse3d> c = child<OdDgEllipse3d>(solid, 0);
    c->setPrimaryAxis(1);
    c->setSecondaryAxis(1);
    c->setOrigin(OdGePoint3d(5, 0, 0));
    c->setRotation(upright);
  }
  OdSmartPtr<OdDgEllipse3d> rule = child<OdDgEllipse3d>(solid, 4);
  rule->setPrimaryAxis(5);
  rule->setSecondaryAxis(5);
  ShellDraw draw(kOdGiHideOrShadeCommand);
  ASSERT_TRUE(odDgDrawSurfaceOrSolid(solid, &draw, 1));
  // The circle is one smooth run, so there is one strip between the two caps.
  ASSERT_EQ(draw.shells().size(), 3u);
  const Shell& tube = draw.shells()[1];
  ASSERT_EQ(tube.normals.size(), tube.points.size());
  // Rings of n vertices, one per point of the circle (first and last alike).
  std::size_t last = 1;
  // Looks for the vertex where the first ring comes back to its start; index 0 is skipped as it
  // would match itself. If none is found, n is one more than the number of points and m is 0, so
  // the product check below fails.
  while (last < tube.points.size() && !tube.points[last].isEqualTo(tube.points[0], OdGeTol(1e-9)))
    ++last;
  const std::size_t n = last + 1;
  const std::size_t m = tube.points.size() / n;
  ASSERT_EQ(m * n, tube.points.size());
  ASSERT_GE(m, 8u);
  for (std::size_t k = 0; k < tube.points.size(); ++k)
  {
    const OdGePoint3d& p = tube.points[k];
    const double r = std::hypot(p.x, p.y);
    // The middle of the tube at the vertex's angle: (0, 6, 0) gives the core (0, 5, 0) and the
    // outward direction (0, 1, 0). The allowed 0.05 lets a normal lean by about 18 degrees, as the
    // strip is made of flat pieces.
    const OdGePoint3d core(5 * p.x / r, 5 * p.y / r, 0);
    EXPECT_NEAR(tube.normals[k].dotProduct((p - core).normal()), 1.0, 0.05) << k;
  }
  // First the seam around the tube, where the circle's first and last point meet, at each step of
  // the turn.
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_TRUE(tube.normals[i].isEqualTo(tube.normals[(m - 1) * n + i], OdGeTol(1e-9))) << i;
  // Then the seam of the turn, where the first and last step meet, for each point of the circle.
  for (std::size_t k = 0; k < m; ++k)
    EXPECT_TRUE(tube.normals[k * n].isEqualTo(tube.normals[k * n + n - 1], OdGeTol(1e-9))) << k;
}

TEST_F(SolidTessDraw, ChildrenGroupIntoProfilesByClass)
{
  struct Case
  {
    const char* name;
    std::function<void(const OdDgElementPtr&)> build;
    bool drawn;
    // Each case has square profiles, so an interval between two of them gives four strips, and the
    // caps add two.
    std::size_t shells;
  };
  // A rule made of one line string along z with a vertex at each whole height, so its vertex count
  // can tell how many profiles it joins.
  auto lineStringRule = [this](const OdDgElementPtr& s, int vertexCount) {
    OdSmartPtr<OdDgLineString3d> l = child<OdDgLineString3d>(s, 4);
    for (int i = 0; i < vertexCount; ++i)
      l->addVertex(OdGePoint3d(0, 0, i));
  };
  // Two profiles give 4 + 2 = 6 shells and three give 8 + 2 = 10. Unlike turns about one axis,
  // projections that follow each other are not joined into one. A layout that cannot be made out
  // returns false and draws nothing.
  const std::vector<Case> cases = {
    {"two profiles, then their rules",
     [&](const OdDgElementPtr& s) {
       shapeChild(s, square(2, 0));
       shapeChild(s, square(2, 1));
       lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
     },
     true, 6},
    // A first child of a rule class makes the layout come from the element
    // types and the boundary size of one element per profile.
    {"a rule before any profile, in types that give no layout",
     [&](const OdDgElementPtr& s) {
       // The types begin with a line, and no profile can be placed from that, although the same
       // children without this rule would draw.
       lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
       shapeChild(s, square(2, 0));
       shapeChild(s, square(2, 1));
       lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
     },
     false, 0},
    {"a first profile of a rule class, its place given by the types",
     [&](const OdDgElementPtr& s) {
       // This shape carries the rule class, yet the types run shape, shape, then four lines, which
       // places it as the first profile.
       OdSmartPtr<OdDgShape3d> first = child<OdDgShape3d>(s, 4);
       for (const OdGePoint3d& p : square(2, 0))
         first->addVertex(p);
       shapeChild(s, square(2, 1));
       for (const OdGePoint3d& c : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)})
         lineRule(s, c, c + OdGeVector3d(0, 0, 1));
     },
     true, 6},
    {"three profiles divided by a rule line string of three vertices",
     [&](const OdDgElementPtr& s) {
       for (int z = 0; z < 3; ++z)
         shapeChild(s, square(2, z));
       // Three vertices for three profiles, one at each of the heights 0, 1 and 2.
       lineStringRule(s, 3);
     },
     true, 10},
    {"profile, rules, profile, rules",
     [&](const OdDgElementPtr& s) {
       shapeChild(s, square(2, 0));
       shapeChild(s, square(2, 1));
       lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
       shapeChild(s, square(2, 2));
       // The second rule starts at height 1, where the first one ended, and leads on to the third
       // profile.
       lineRule(s, OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 2));
     },
     true, 10},
    {"a rule line string without vertices divides nothing",
     [&](const OdDgElementPtr& s) {
       shapeChild(s, square(2, 0));
       shapeChild(s, square(2, 1));
       // No vertices means no number of profiles to divide the two shapes by, so the body is
       // refused.
       lineStringRule(s, 0);
     },
     false, 0},
    {"a single boundary cannot be divided",
     [&](const OdDgElementPtr& s) {
       shapeChild(s, square(2, 0));
       lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
     },
     false, 0},
    {"a child of the dimension class",
     [&](const OdDgElementPtr& s) {
       shapeChild(s, square(2, 0));
       shapeChild(s, square(2, 1));
       // The dimension class is neither boundary nor rule. One such child is enough to refuse a
       // body that would draw without it.
       child<OdDgLine3d>(s, 3);
       lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
     },
     false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A solid of projection with one boundary element in each profile, the same for each case, so
    // the children alone make the difference.
    OdSmartPtr<OdDgGraphicsElement> solid = body(19, 0, 1);
    c.build(solid);
    ShellDraw draw(kOdGiHideOrShadeCommand);
    EXPECT_EQ(odDgDrawSurfaceOrSolid(solid, &draw, 1), c.drawn);
    EXPECT_EQ(draw.shells().size(), c.shells);
  }
}

TEST_F(SolidTessDraw, EverySurfaceAndSolidOfTheTestDrawingsDraws)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no test drawings";
  std::size_t bodies = 0, drawn = 0, surfaces = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = services->createDatabase();
    // Only the reading is guarded. An error thrown while drawing still fails the test, and a
    // drawing that cannot be read adds nothing to the counts below.
    try
    {
      file->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;  // the reader's own tests look at drawings it refuses
    }
    dgntest::forEachLoadedElement(file.get(), [&](const OdDgElementPtr& e) {
      const OdInt32 type = e->getElementType();
      if (type != 18 && type != 19)
        return;
      ++bodies;
      surfaces += type == 18;
      OdSmartPtr<OdDgGraphicsElement> g(dynamic_cast<OdDgGraphicsElement*>(e.get()));
      ShellDraw draw(kOdGiHideOrShadeCommand);
      const bool ok = odDgDrawSurfaceOrSolid(g, &draw, type == 19 ? 1 : 0);
      // A failed body is reported by its type and the walk goes on, so one run shows each failure.
      EXPECT_TRUE(ok) << type;
      // A solid has its two caps besides its strips; a surface strips only.
      if (ok)
      {
        ++drawn;
        // Three is the least for a solid, such as a cylinder with its caps and one smooth strip. A
        // surface may have a single strip.
        EXPECT_GE(draw.shells().size(), type == 19 ? 3u : 1u);
      }
    });
  }
  // These totals belong to the set of test drawings: 2136 solids and one surface. Adding a drawing
  // that holds such bodies changes them.
  EXPECT_EQ(bodies, 2137u);
  EXPECT_EQ(surfaces, 1u);
  EXPECT_EQ(drawn, bodies);
}

// Strips between two tessellated profiles drawn on their own: projection
// quads, revolution rings, points on the axis, the angle steps and the
// texture coordinates.
#include "SolidTessFixtures.h"

using namespace soltess;

namespace
{
// A profile of one loop cut into runs at every point (a polygon).
OdDgTessellatedProfile polygonProfile(const std::vector<OdGePoint3d>& pts, const OdGeVector3d& normal)
{
  OdDgTessellatedProfile p;
  p.normal = normal;
  OdDgTessellatedLoop loop;
  loop.points = pts;
  loop.oriented = true;
  odDgSplitLoopIntoRuns(loop, std::vector<OdUInt8>(pts.size(), 0), nullptr);
  p.loops.push_back(loop);
  return p;
}

OdDgTessellatedPairRecord zAxisTurn(double sweep)
{
  OdDgTessellatedPairRecord r;
  r.isRevolution = true;
  r.axis = OdGeLine3d::kZAxis;
  r.sweepAngle = sweep;
  return r;
}

class SolidTessStrips : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(SolidTessStrips, IdenticalSquaresOneUnitApartGiveOneQuadPerSide)
{
  const OdDgTessellatedProfile a = polygonProfile(square(1, 0), -OdGeVector3d::kZAxis);
  const OdDgTessellatedProfile b = polygonProfile(square(1, 1), -OdGeVector3d::kZAxis);
  ShellDraw draw(kOdGiStandardDisplay);
  odDgDrawProjectionStrip(&draw, a, b, OdDgTessTextureList(), false, false, 0.01);
  ASSERT_EQ(draw.shells().size(), 4u);
  for (std::size_t s = 0; s < 4; ++s)
  {
    const Shell& shell = draw.shells()[s];
    EXPECT_EQ(shell.faces, (std::vector<OdInt32>{4, 0, 1, 3, 2}));
    ASSERT_EQ(shell.points.size(), 4u);
    EXPECT_EQ(shell.points[0], square(1, 0)[s]);
    EXPECT_EQ(shell.points[1], square(1, 0)[s + 1]);
    EXPECT_EQ(shell.points[2], square(1, 1)[s]);
    EXPECT_EQ(shell.points[3], square(1, 1)[s + 1]);
    EXPECT_TRUE(shell.normals.empty());
    EXPECT_TRUE(shell.mapping.empty());
  }
}

TEST_F(SolidTessStrips, TextureCoordinatesFollowTheMapperKind)
{
  OdDgTessTextureList texture;
  OdDgTessellatedProfile a = polygonProfile(square(2, 0), -OdGeVector3d::kZAxis);
  const OdDgTessellatedProfile b = polygonProfile(square(2, 4), -OdGeVector3d::kZAxis);
  a.computeTextureParameters(texture.loops);
  // The parameters as the runs cut them: each corner twice.
  std::vector<double>& params = texture.loops[0].parameters;
  params = {0, 2, 2, 4, 4, 6, 6, 8};
  texture.vValues = {1.0, 5.0};
  texture.runningV = 5.0;
  struct Case
  {
    const char* name;
    OdInt32 autoTransform;
    double scale;
    double uDiv, vDiv;
    OdInt32 projection;
  };
  // The kind value that fits the texture to the body is the mapper's
  // automatic transform, not its projection (the mapping kind).
  const std::vector<Case> cases = {
    {"scaled mapper", 1, 2.0, 2.0, 2.0, 50},
    {"mapper fitted to the body", 2, 2.0, 8.0, 5.0, 50},
    {"fitted, planar projection", 2, 2.0, 8.0, 5.0, 51},
    {"projection 2 is no fitting", 1, 2.0, 2.0, 2.0, 2},
    {"tiling 2 is no fitting", 1, 2.0, 2.0, 2.0, -2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiMapper mapper;
    mapper.setProjection(c.projection < 0 ? 50 : c.projection);
    if (c.projection < 0)
    {
      mapper.setUTiling(2);
      mapper.setVTiling(2);
    }
    mapper.setAutoTransform(c.autoTransform);
    mapper.setTransform(OdGeMatrix3d::scaling(c.scale));
    ShellDraw draw(kOdGiHideOrShadeCommand);
    draw.traits.setMapper(&mapper);
    odDgDrawProjectionStrip(&draw, a, b, texture, true, false, 0.01);
    ASSERT_EQ(draw.shells().size(), 4u);
    for (std::size_t s = 0; s < 4; ++s)
    {
      const Shell& shell = draw.shells()[s];
      ASSERT_EQ(shell.mapping.size(), 4u);
      EXPECT_TRUE(shell.normals.empty());
      EXPECT_DOUBLE_EQ(shell.mapping[0].x, 2.0 * s / c.uDiv);
      EXPECT_DOUBLE_EQ(shell.mapping[1].x, 2.0 * (s + 1) / c.uDiv);
      EXPECT_DOUBLE_EQ(shell.mapping[2].x, shell.mapping[0].x);
      EXPECT_DOUBLE_EQ(shell.mapping[0].y, 5.0 / c.vDiv);
      EXPECT_DOUBLE_EQ(shell.mapping[3].y, 1.0 / c.vDiv);
    }
  }
}

TEST_F(SolidTessStrips, RevolutionRingsAndTheTurnedPartner)
{
  struct Case
  {
    const char* name;
    double sweep;
    double tolerance;
    bool projection;  // only the two end samples: drawn as a projection
  };
  const std::vector<Case> cases = {
    {"quarter turn", OdHalfPI, 0.01, false},
    {"negative quarter turn", -OdHalfPI, 0.01, false},
    {"tolerance above the radius", OdHalfPI, 100.0, true},
    // However coarse the tolerance, a full turn keeps a sample per quarter
    // turn: it never comes down to the two end samples of a projection.
    {"full turn at a coarse tolerance", Od2PI, 1.5, false},
  };
  const std::vector<OdGePoint3d> section = {OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(3, 0, 1)};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDgTessellatedProfile a = polygonProfile(section, -OdGeVector3d::kYAxis);
    std::vector<OdGePoint3d> turnedSection = section;
    for (OdGePoint3d& p : turnedSection)
      p.transformBy(OdGeMatrix3d::rotation(c.sweep, OdGeVector3d::kZAxis));
    OdDgTessellatedProfile b = polygonProfile(turnedSection, -OdGeVector3d::kYAxis);
    ShellDraw draw(kOdGiHideOrShadeCommand);
    odDgDrawRevolutionStrip(&draw, a, b, zAxisTurn(c.sweep), OdDgTessTextureList(), false, c.sweep, c.tolerance,
                            true);
    ASSERT_EQ(draw.shells().size(), 2u);
    for (std::size_t s = 0; s < 2; ++s)
    {
      const Shell& shell = draw.shells()[s];
      if (c.projection)
      {
        EXPECT_EQ(shell.faces, (std::vector<OdInt32>{4, 0, 1, 3, 2}));
        EXPECT_TRUE(shell.points[2].isEqualTo(turnedSection[s], OdGeTol(1e-9)));
        continue;
      }
      const std::size_t n = shell.points.size() / 2;
      ASSERT_GE(n, 3u);
      if (c.sweep == Od2PI)
      {
        EXPECT_EQ(n, 5u);  // the four quarter turns and the closing ring
      }
      // Ring of point s then ring of point s + 1, each ending turned by the sweep.
      for (std::size_t ring = 0; ring < 2; ++ring)
      {
        EXPECT_TRUE(shell.points[ring * n].isEqualTo(section[s + ring], OdGeTol(1e-12)));
        EXPECT_TRUE(shell.points[ring * n + n - 1].isEqualTo(turnedSection[s + ring], OdGeTol(1e-9)));
        // The chord of every step stays within the tolerance of the arc.
        const double r = std::hypot(section[s + ring].x, section[s + ring].y);
        for (std::size_t i = 1; i < n; ++i)
        {
          const OdGePoint3d mid = shell.points[ring * n + i - 1] + (shell.points[ring * n + i] - shell.points[ring * n + i - 1]) / 2;
          EXPECT_LE(r - std::hypot(mid.x, mid.y), c.tolerance * 1.01);
        }
      }
      EXPECT_EQ(shell.faces.size(), 5 * (n - 1));
      EXPECT_EQ(shell.faces[1], 0);
      EXPECT_EQ(shell.faces[2], 1);
      EXPECT_EQ(shell.faces[3], static_cast<OdInt32>(n) + 1);
      EXPECT_EQ(shell.faces[4], static_cast<OdInt32>(n));
    }
    // The partner's runs hold the first profile's points turned by the sweep.
    if (!c.projection)
    {
      for (std::size_t r = 0; r < b.loops[0].runs.size(); ++r)
        for (std::size_t k = 0; k < b.loops[0].runs[r].points.size(); ++k)
          EXPECT_TRUE(b.loops[0].runs[r].points[k].isEqualTo(turnedSection[r + k], OdGeTol(1e-9)));
    }
  }
}

TEST_F(SolidTessStrips, PointsOnTheAxisCollapseFacesAndTakeTheAxisNormal)
{
  // (0,0,0)-(0,0,1) lies on the axis; (0,0,1)-(1,0,1) has one end on it.
  const std::vector<OdGePoint3d> section = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1), OdGePoint3d(1, 0, 1)};
  const OdDgTessellatedProfile a = polygonProfile(section, -OdGeVector3d::kYAxis);
  OdDgTessellatedProfile b = a;
  ShellDraw draw(kOdGiHideOrShadeCommand);
  odDgDrawRevolutionStrip(&draw, a, b, zAxisTurn(OdPI), OdDgTessTextureList(), false, OdPI, 0.01, true);
  // The run on the axis gives no face and so no shell; the next one a cone.
  ASSERT_EQ(draw.shells().size(), 1u);
  const Shell& cone = draw.shells()[0];
  const std::size_t n = cone.points.size() / 2;
  ASSERT_GE(n, 3u);
  EXPECT_EQ(cone.faces.size(), 5 * (n - 1));
  for (std::size_t i = 0; i < n; ++i)
  {
    EXPECT_EQ(cone.points[i], OdGePoint3d(0, 0, 1));
    // The apex takes the axis direction, on the side the faces point to.
    EXPECT_TRUE(cone.normals[i].isParallelTo(OdGeVector3d::kZAxis)) << i;
    EXPECT_NEAR(cone.normals[n + i].length(), 1.0, 1e-9);
  }
}

TEST_F(SolidTessStrips, FullTurnThatDoesNotCloseGetsTheFullAngle)
{
  // Within 1e-6 of a full turn, the last sample stops short of the first by
  // more than the tolerance: 2 pi is added so that the last ring repeats
  // the first.
  const double sweep = Od2PI - 9e-7;
  const std::vector<OdGePoint3d> section = {OdGePoint3d(1e4, 0, 0), OdGePoint3d(1e4, 0, 1)};
  const OdDgTessellatedProfile a = polygonProfile(section, -OdGeVector3d::kYAxis);
  OdDgTessellatedProfile b = a;
  ShellDraw draw(kOdGiStandardDisplay);
  odDgDrawRevolutionStrip(&draw, a, b, zAxisTurn(sweep), OdDgTessTextureList(), false, sweep, 5e-3, false);
  ASSERT_EQ(draw.shells().size(), 1u);
  const Shell& s = draw.shells()[0];
  const std::size_t n = s.points.size() / 2;
  ASSERT_GE(n, 3u);
  EXPECT_LE(n, kOdDgMaxSamplesPerCurve + 1);
  EXPECT_TRUE(s.points[n - 1].isEqualTo(s.points[0], OdGeTol(1e-6)));
  EXPECT_GT(s.points[n - 2].distanceTo(s.points[0]), 5e-3);
}

TEST_F(SolidTessStrips, RevolutionTexturesSpreadTheVValuesOverTheRing)
{
  const std::vector<OdGePoint3d> section = {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 1)};
  OdDgTessellatedProfile a = polygonProfile(section, -OdGeVector3d::kYAxis);
  OdDgTessellatedProfile b = a;
  OdDgTessTextureList texture;
  a.computeTextureParameters(texture.loops);
  texture.vValues = {0.0, OdPI};
  texture.runningV = OdPI;
  OdGiMapper mapper;
  mapper.setProjection(51);
  ShellDraw draw(kOdGiRenderCommand);
  draw.traits.setMapper(&mapper);
  odDgDrawRevolutionStrip(&draw, a, b, zAxisTurn(OdHalfPI), texture, true, OdHalfPI, 0.01, true);
  ASSERT_EQ(draw.shells().size(), 1u);
  const Shell& s = draw.shells()[0];
  const std::size_t n = s.points.size() / 2;
  ASSERT_EQ(s.mapping.size(), s.points.size());
  for (std::size_t i = 0; i < n; ++i)
  {
    const double v = OdPI - OdPI * static_cast<double>(i) / static_cast<double>(n - 1);
    EXPECT_NEAR(s.mapping[i].y, v, 1e-12);
    EXPECT_NEAR(s.mapping[n + i].y, v, 1e-12);
    EXPECT_DOUBLE_EQ(s.mapping[i].x, 0.0);
    EXPECT_DOUBLE_EQ(s.mapping[n + i].x, 1.0);
  }
}

TEST_F(SolidTessStrips, SweepsAndAxesThatAreNotNumbersDrawNothing)
{
  const std::vector<OdGePoint3d> section = {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 1)};
  const OdDgTessellatedProfile a = polygonProfile(section, -OdGeVector3d::kYAxis);
  struct Case
  {
    const char* name;
    OdGeLine3d axis;
    double sweep;
    double tolerance;
  };
  const std::vector<Case> cases = {
    {"sweep not a number", OdGeLine3d::kZAxis, std::nan(""), 0.01},
    {"infinite sweep", OdGeLine3d::kZAxis, HUGE_VAL, 0.01},
    {"tolerance not a number", OdGeLine3d::kZAxis, OdHalfPI, std::nan("")},
    {"axis without direction", OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 0)), OdHalfPI, 0.01},
    {"axis not a number", OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(std::nan(""), 0, 1)), OdHalfPI, 0.01},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTessellatedProfile b = a;
    OdDgTessellatedPairRecord r = zAxisTurn(c.sweep);
    r.axis = c.axis;
    ShellDraw draw(kOdGiHideOrShadeCommand);
    odDgDrawRevolutionStrip(&draw, a, b, r, OdDgTessTextureList(), false, c.sweep, c.tolerance, true);
    EXPECT_TRUE(draw.shells().empty());
  }
}

TEST_F(SolidTessStrips, AFineRevolutionOfALongProfileKeepsItsVerticesBounded)
{
  // A thousand-point section turned half round at a tolerance far below its
  // radius: each point would get a ring of the most samples a curve takes.
  std::vector<OdGePoint3d> section;
  for (int i = 0; i < 1000; ++i)
    section.push_back(OdGePoint3d(2, 0, i / 999.0));
  const OdDgTessellatedProfile a = polygonProfile(section, -OdGeVector3d::kYAxis);
  OdDgTessellatedProfile b = a;
  ShellDraw draw(kOdGiHideOrShadeCommand);
  odDgDrawRevolutionStrip(&draw, a, b, zAxisTurn(OdPI), OdDgTessTextureList(), false, OdPI, 1e-12, false);
  ASSERT_EQ(draw.shells().size(), section.size() - 1);
  std::size_t vertices = 0;
  for (const Shell& shell : draw.shells())
    vertices += shell.points.size();
  EXPECT_LE(vertices, kOdDgMaxRevolutionVertices);
  // The rings still run the whole sweep, from the section to its half turn.
  const Shell& first = draw.shells().front();
  const std::size_t n = first.points.size() / 2;
  ASSERT_GE(n, 5u);
  EXPECT_TRUE(first.points[0].isEqualTo(section[0], OdGeTol(1e-9)));
  EXPECT_TRUE(first.points[n - 1].isEqualTo(OdGePoint3d(-2, 0, 0), OdGeTol(1e-9)));
}

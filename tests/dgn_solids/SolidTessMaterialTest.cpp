// Materials on surfaces and solids drawn as shells: a surface lays its
// material over the plane of its first loop and draws its strips with that
// mapper; the caps of a solid take texture coordinates from the material.
#include "SolidTessFixtures.h"

#include <algorithm>

#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"

using namespace soltess;

namespace
{
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

// The largest axis scale of a mapper's transform.
double scaleOf(const OdGiMapper& m)
{
  const OdGeMatrix3d& t = m.transform();
  double s = 0.0;
  for (unsigned c = 0; c < 3; ++c)
    s = std::max(s, std::sqrt(t(0, c) * t(0, c) + t(1, c) * t(1, c) + t(2, c) * t(2, c)));
  return s;
}

class SolidTessMaterial : public BodyFixture
{
protected:
  void SetUp() override
  {
    mapped = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    mappedId = db->addElement(mapped.get(), 0);
    plain = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    plainId = db->addElement(plain.get(), 0);
    OdDgMaterialMap map;
    map.exists = true;
    map.enabled = true;
    map.mode = OdDgMaterialMap::kPlanar;
    map.scaleU = 0.5;
    map.scaleV = 0.5;
    mapped->setPatternMap(map);
    host.setProjection(50);
  }
  // A surface between two squares of side 2, one unit apart.
  OdSmartPtr<OdDgGraphicsElement> surface()
  {
    OdSmartPtr<OdDgGraphicsElement> s = body(18, 0, 1);
    shapeChild(s, square(2, 0));
    shapeChild(s, square(2, 1));
    lineRule(s, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
    return s;
  }
  OdSmartPtr<OdDgMaterialTableRecord> mapped, plain;
  OdDgElementId mappedId, plainId;
  OdGiMapper host;  // the host's mapper: planar kind, identity transform
};
} // namespace

TEST_F(SolidTessMaterial, ASurfaceDrawsItsStripsWithTheMappingOfItsFirstLoop)
{
  struct Case
  {
    const char* name;
    bool material;  // a material in the traits
    bool mappedMap; // that material has a map on
    bool lends;     // the strips are drawn with the first loop's mapper
  };
  const Case cases[] = {
    {"mapped material", true, true, true},
    {"material without a map", true, false, false},
    {"no material", false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ShellDraw draw(kOdGiHideOrShadeCommand);
    draw.traits.setMapper(&host);
    if (c.material)
      draw.traits.setMaterial(stubOf(c.mappedMap ? mappedId : plainId));
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(surface(), &draw, 0));
    // The host's mapper is back once the body is drawn.
    EXPECT_EQ(draw.traits.mapper(), &host);
    const std::vector<Shell>& shells = draw.shells();
    ASSERT_EQ(shells.size(), 4u);
    std::vector<double> us;
    for (const Shell& side : shells)
    {
      ASSERT_TRUE(side.lent);
      ASSERT_EQ(side.mapping.size(), 4u);
      if (c.lends)
      {
        // The material's planar mapper over the z = 0 plane of the first
        // loop: the loop's first point is its origin, one repeat per half
        // unit along x and y.
        EXPECT_EQ(side.mapper.projection(), 50 + OdDgMaterialMap::kPlanar);
        EXPECT_TRUE((side.mapper.transform() * OdGePoint3d(0, 0, 0)).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
        EXPECT_TRUE((side.mapper.transform() * OdGePoint3d(2, 0, 0)).isEqualTo(OdGePoint3d(4, 0, 0), OdGeTol(1e-9)));
        EXPECT_TRUE((side.mapper.transform() * OdGePoint3d(0, 2, 0)).isEqualTo(OdGePoint3d(0, 4, 0), OdGeTol(1e-9)));
      }
      else
      {
        EXPECT_EQ(side.mapper.projection(), 50);
        EXPECT_TRUE(side.mapper.transform() == OdGeMatrix3d());
      }
      // The strips' coordinates are sized by the mapper they are drawn with:
      // the loop distance and the rule length over its scale (4 repeats a
      // unit along u and v; w keeps its unit).
      const double s = scaleOf(side.mapper);
      EXPECT_NEAR(s, c.lends ? 2.0 : 1.0, 1e-12);
      EXPECT_NEAR(side.mapping[0].y, 1.0 / s, 1e-12);
      EXPECT_NEAR(side.mapping[2].y, 0.0, 1e-12);
      EXPECT_NEAR(side.mapping[1].x - side.mapping[0].x, 2.0 / s, 1e-12);
      us.push_back(side.mapping[0].x * s);
    }
    ASSERT_EQ(us.size(), 4u);
    for (std::size_t k = 0; k < us.size(); ++k)
      EXPECT_NEAR(us[k], 2.0 * static_cast<double>(k), 1e-12);
  }
}

TEST_F(SolidTessMaterial, AMappedSurfaceWithoutAHostMapperOrInAnExplodeDrawsAsBefore)
{
  // Without a mapper in the traits there is nothing to hand the mapping to,
  // and an explode drawing shows no texture: neither lends a mapper.
  for (OdGiRegenType regen : {kOdGiHideOrShadeCommand, kOdGiForExplode})
  {
    SCOPED_TRACE(regen);
    ShellDraw bare(regen), plainDraw(regen);
    bare.traits.setMaterial(stubOf(mappedId));
    if (regen == kOdGiForExplode)
    {
      bare.traits.setMapper(&host);
      plainDraw.traits.setMapper(&host);
    }
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(surface(), &bare, 0));
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(surface(), &plainDraw, 0));
    ASSERT_EQ(bare.shells().size(), plainDraw.shells().size());
    for (std::size_t k = 0; k < bare.shells().size(); ++k)
    {
      const Shell& a = bare.shells()[k];
      const Shell& b = plainDraw.shells()[k];
      EXPECT_EQ(a.points, b.points);
      EXPECT_EQ(a.faces, b.faces);
      EXPECT_EQ(a.mapping, b.mapping);
      EXPECT_EQ(a.lent, b.lent);
      if (a.lent)
      {
        EXPECT_EQ(a.mapper.projection(), 50);
      }
    }
  }
}

TEST_F(SolidTessMaterial, CapsTakeTextureCoordinatesFromTheMaterial)
{
  struct Case
  {
    const char* name;
    bool material;
    bool hostMapper;
    OdGiRegenType regen;
    bool coords;
  };
  const Case cases[] = {
    {"material, own plane", true, false, kOdGiHideOrShadeCommand, true},
    {"material, host mapper", true, true, kOdGiRenderCommand, true},
    {"no material", false, true, kOdGiHideOrShadeCommand, false},
    {"explode", true, false, kOdGiForExplode, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ShellDraw draw(c.regen);
    if (c.material)
      draw.traits.setMaterial(stubOf(mappedId));
    if (c.hostMapper)
      draw.traits.setMapper(&host);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(box(), &draw, 1));
    const std::vector<Shell>& shells = draw.shells();
    ASSERT_EQ(shells.size(), 6u);
    for (std::size_t s : {std::size_t(0), std::size_t(5)})
    {
      const Shell& cap = shells[s];
      ASSERT_EQ(cap.mapping.size(), c.coords ? cap.points.size() : 0u);
      if (!c.coords)
        continue;
      for (std::size_t k = 0; k < cap.points.size(); ++k)
      {
        if (c.hostMapper)
        {
          // The host's identity mapper hands the points back as they are.
          EXPECT_TRUE(cap.mapping[k].isEqualTo(cap.points[k], OdGeTol(1e-12)));
          continue;
        }
        // The cap's own plane: its first vertex at the origin, one repeat
        // per half unit, flat in w.
        EXPECT_NEAR(cap.mapping[k].distanceTo(cap.mapping[0]), cap.points[k].distanceTo(cap.points[0]) * 2.0, 1e-9);
        EXPECT_NEAR(cap.mapping[k].z, 0.0, 1e-9);
      }
      if (!c.hostMapper)
      {
        EXPECT_TRUE(cap.mapping[0].isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
      }
    }
  }
}

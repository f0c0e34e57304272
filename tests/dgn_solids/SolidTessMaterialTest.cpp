// Materials on surfaces and solids drawn as shells: a surface fits its
// material's mapper to its first loop and draws its strips with it; the
// caps of a solid take texture coordinates from the material.
#include "SolidTessFixtures.h"
#include "../dgn_testkit/DgMaterialTestKit.h"

#include <algorithm>

#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialMapperData.h"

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
    // The map's image lies in a texture folder the host searches.
    ASSERT_TRUE(textures.addImage("oak.jpg"));
    services->setTextureFolders({OdString(textures.path().c_str())});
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
    mapped->getPatternMap()->setFileName(OdString("oak.jpg"));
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
  OdGiMapper host;  // the host's mapper: parametric kind, identity transform
  dgntest::TextureFolder textures;
};
} // namespace

TEST_F(SolidTessMaterial, ASurfaceDrawsItsStripsWithTheMappingOfItsFirstLoop)
{
  struct Case
  {
    const char* name;
    bool material;   // a material in the traits
    bool mappedMap;  // that material has a map on
    OdInt32 mapping; // the map's mapping
    bool lends;      // the strips are drawn with a mapper fitted to the first loop
  };
  const Case cases[] = {
    {"spherical map: projected, fitted to the loop", true, true, OdDgMaterialMapping::kSpherical, true},
    {"planar map: coordinates only, nothing fitted", true, true, OdDgMaterialMapping::kPlanar, false},
    {"material without a map", true, false, OdDgMaterialMapping::kSpherical, false},
    {"no material", false, false, OdDgMaterialMapping::kSpherical, false},
  };
  // Relative scale: the fitted mapper spans the loop's extent.
  mapped->getPatternMap()->setScaleMode(OdDgMaterialMapping::kRelative);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mapped->getPatternMap()->setMapping(c.mapping);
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
      // A copy of the host's mapper either way.
      EXPECT_EQ(side.mapper.projection(), 50);
      if (c.lends)
      {
        // Fitted to the first loop (normal -Z as its points turn): the
        // first axis from its second point to its first (-X), the second
        // the first across the normal (-Y), both as long as the loop's
        // extent (2), the third the normal at the host's scale (1), about
        // the world origin (a spherical fit shifts no origin).
        const OdGeMatrix3d& t = side.mapper.transform();
        EXPECT_TRUE((t * OdGePoint3d(0, 0, 0)).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
        EXPECT_TRUE((t * OdGePoint3d(1, 0, 0)).isEqualTo(OdGePoint3d(-2, 0, 0), OdGeTol(1e-9)));
        EXPECT_TRUE((t * OdGePoint3d(0, 1, 0)).isEqualTo(OdGePoint3d(0, -2, 0), OdGeTol(1e-9)));
        EXPECT_TRUE((t * OdGePoint3d(0, 0, 1)).isEqualTo(OdGePoint3d(0, 0, -1), OdGeTol(1e-9)));
        EXPECT_EQ(side.mapper.autoTransform(), 0);
      }
      else
      {
        EXPECT_TRUE(side.mapper.transform() == OdGeMatrix3d());
      }
      // The strips' coordinates are sized by the mapper they are drawn with:
      // the loop distance and the rule length over its scale.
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
  OdSmartPtr<OdDgMaterialTableRecord> missing =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  const OdDgElementId missingId = db->addElement(missing.get(), 0);
  missing->setPatternMap(mapped->getPatternPlacement());
  missing->getPatternMap()->setFileName(OdString("nowhere.jpg"));
  struct Case
  {
    const char* name;
    const OdDgElementId* material;
    bool hostMapper;
    OdGiRegenType regen;
    bool coords;
  };
  const Case cases[] = {
    {"material, host mapper, rendered", &mappedId, true, kOdGiRenderCommand, true},
    {"material, host mapper, shaded", &mappedId, true, kOdGiHideOrShadeCommand, true},
    {"material without a mapper to start from", &mappedId, false, kOdGiHideOrShadeCommand, false},
    {"an image found nowhere", &missingId, true, kOdGiRenderCommand, false},
    {"no material", nullptr, true, kOdGiHideOrShadeCommand, false},
    {"explode", &mappedId, true, kOdGiForExplode, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ShellDraw draw(c.regen);
    if (c.material)
      draw.traits.setMaterial(stubOf(*c.material));
    if (c.hostMapper)
      draw.traits.setMapper(&host);
    ASSERT_TRUE(odDgDrawSurfaceOrSolid(box(), &draw, 1));
    const std::vector<Shell>& shells = draw.shells();
    ASSERT_EQ(shells.size(), 6u);
    for (std::size_t s : {std::size_t(0), std::size_t(5)})
    {
      const Shell& cap = shells[s];
      ASSERT_EQ(cap.mapping.size(), c.coords ? cap.points.size() : 0u);
      // A planar map lends the cap no mapper of its own: it is drawn with
      // the host's.
      if (c.hostMapper && cap.lent)
      {
        EXPECT_EQ(cap.mapper.projection(), 50);
        EXPECT_TRUE(cap.mapper.transform() == OdGeMatrix3d());
      }
      if (!c.coords)
        continue;
      // Planar in master units over the host's identity mapper: each
      // vertex's projections on two unit axes of the cap's plane (normal
      // along Z, so the axes are X and Y up to their signs), not shifted
      // to start at 0, flat in w.
      for (std::size_t k = 0; k < cap.points.size(); ++k)
      {
        EXPECT_NEAR(std::fabs(cap.mapping[k].x), std::fabs(cap.points[k].x), 1e-9) << k;
        EXPECT_NEAR(std::fabs(cap.mapping[k].y), std::fabs(cap.points[k].y), 1e-9) << k;
        EXPECT_NEAR(cap.mapping[k].z, 0.0, 1e-12) << k;
        EXPECT_NEAR(cap.mapping[k].distanceTo(cap.mapping[0]), cap.points[k].distanceTo(cap.points[0]), 1e-9) << k;
      }
    }
    EXPECT_EQ(draw.traits.mapper(), c.hostMapper ? &host : nullptr);
  }
}

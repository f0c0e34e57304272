// The caps of a solid drawn with a material whose map names an image that
// is found: the map's own mapping places the cap (parametric and planar
// faces take coordinates, projected mappings leave them to the renderer).
#include "SolidTessFixtures.h"

#include "../dgn_testkit/DgMaterialTestKit.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "OdGeExtents3d.h"

using namespace soltess;

namespace
{
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

class SolidCapImageMapping : public BodyFixture
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(textures.addImage("oak.jpg"));
    services->setTextureFolders({OdString(textures.path().c_str())});
    material = OdDgMaterialTableRecord::createObject();
    materialId = db->addElement(material.get(), 0);
    map = OdDgMaterialPattern::createObject(1);
    map->setFileName(OdString("oak.jpg"));
    map->setPatternOn(true);
    map->setScaleMode(0);
    material->addMap(map);
  }
  dgntest::TextureFolder textures;
  OdSmartPtr<OdDgMaterialTableRecord> material;
  OdDgElementId materialId;
  OdDgMaterialPatternPtr map;
  OdGiMapper host;
};
} // namespace

TEST_F(SolidCapImageMapping, TheMapsMappingPlacesTheCaps)
{
  struct Case
  {
    const char* what;
    OdInt32 mapping;
    bool hostMapper;
    bool coords;
  };
  const Case cases[] = {
      {"parametric", 0, true, true},
      {"planar", 2, true, true},
      {"spherical: left to the renderer", 5, true, false},
      {"elevation drape: none", 1, true, false},
      {"no mapper to start from", 0, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    map->setMapping(c.mapping);
    ShellDraw draw(kOdGiRenderCommand);
    draw.traits.setMaterial(stubOf(materialId));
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
      // Fitted to the cap (a square of side 2): every coordinate within
      // one tile, the range one tile wide in u and v.
      OdGeExtents3d range;
      for (const OdGePoint3d& m : cap.mapping)
        range.addPoint(m);
      EXPECT_NEAR(range.maxPoint().x - range.minPoint().x, 1.0, 1e-9);
      EXPECT_NEAR(range.maxPoint().y - range.minPoint().y, 1.0, 1e-9);
      EXPECT_NEAR(range.maxPoint().z, 0.0, 1e-12);
    }
    EXPECT_EQ(draw.traits.mapper(), c.hostMapper ? &host : nullptr);
  }
}

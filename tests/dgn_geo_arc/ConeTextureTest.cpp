// A cone drawn with a material that lends a mapper: the mapper's projection
// decides whether the side carries its own texture coordinates and whether
// the caps are mapped.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgMaterialTestKit.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "ArcFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialMapperData.h"

using namespace geoarc;

namespace
{
class MaterialDraw : public dgntest::RecordingDraw
{
public:
  using dgntest::RecordingDraw::RecordingDraw;
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable dgntest::LendingTraits traits;
};

std::size_t countOf(const std::vector<dgntest::DrawnPrimitive>& drawn, const char* kind)
{
  std::size_t n = 0;
  for (const auto& p : drawn)
    n += p.kind == kind;
  return n;
}
} // namespace

TEST(ConeTexture, TheLentMappersProjectionDecidesSideAndCapMapping)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  dgntest::TextureFolder textures;
  ASSERT_TRUE(textures.addImage("oak.jpg"));
  services->setTextureFolders({OdString(textures.path().c_str())});
  OdSmartPtr<OdDgMaterialTableRecord> material =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  const OdDgElementId materialId = db->addElement(material.get(), 0);
  OdDgMaterialMap map;
  map.exists = true;
  map.enabled = true;
  map.mode = OdDgMaterialMap::kPlanar;
  material->setPatternMap(map);
  material->getPatternMap()->setFileName(OdString("oak.jpg"));

  OdSmartPtr<OdDgCone> c = cone(OdGePoint3d(0, 0, 0), 5, OdGePoint3d(0, 0, 10), 3);
  db->addElement(c.get(), 0);

  const struct
  {
    const char* what;
    OdInt32 mapping;
    bool capped;      // for a cylindrical map: its capped switch
    OdInt32 projection;
    bool ownTexture;  // the side a shell with texture coordinates
    bool capsMapped;  // the caps handed to the material's mapper
  } cases[] = {
    {"parametric: side and caps", OdDgMaterialMapping::kParametric, false, OdDgMapperProjection::kParametric, true, true},
    {"planar: side only", OdDgMaterialMapping::kPlanar, false, OdDgMapperProjection::kDgnPlanar, true, false},
    {"capped cylinder: caps only", OdDgMaterialMapping::kCylindrical, true, OdDgMapperProjection::kDgnCappedCylinder,
     false, true},
    {"open cylinder: neither", OdDgMaterialMapping::kCylindrical, false, OdDgMapperProjection::kDgnCylinder, false,
     false},
    {"sphere: neither", OdDgMaterialMapping::kSpherical, false, OdDgMapperProjection::kDgnSphere, false, false},
    {"elevation drape: neither", OdDgMaterialMapping::kElevationDrape, false, OdDgMapperProjection::kPlanar, false,
     false},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    material->getPatternMap()->setMapping(k.mapping);
    material->getPatternMap()->setCylindricalCapped(k.capped);
    MaterialDraw draw(kOdGiHideOrShadeCommand);
    draw.traits.setMaterial(reinterpret_cast<OdDbStub*>(materialId.stub()));
    EXPECT_TRUE(c->worldDraw(&draw));
    // The cone's own mapper first, one more per cap handed to the mapper.
    ASSERT_FALSE(draw.traits.lent.empty());
    EXPECT_EQ(draw.traits.lent[0], k.projection);
    const std::vector<dgntest::DrawnPrimitive>& drawn = draw.drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].kind, k.ownTexture ? "shell" : "mesh");
    if (k.ownTexture)
      EXPECT_EQ(drawn[0].mapping.size(), drawn[0].points.size());
    std::size_t capShells = 0, capPolygons = countOf(drawn, "polygon");
    for (std::size_t i = 1; i < drawn.size(); ++i)
      capShells += drawn[i].kind == "shell";
    EXPECT_EQ(capShells + capPolygons, 2u);
    // A mapped cap that the material gives coordinates for is a shell; an
    // unmapped one a plain polygon, and no further mapper is lent.
    EXPECT_EQ(capShells, k.capsMapped ? 2u : 0u);
    if (!k.capsMapped)
      EXPECT_EQ(draw.traits.lent.size(), 1u);
  }
}

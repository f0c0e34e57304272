// Materials that ask for a mapper: the mapper a material builds from an
// element's frame, the texture coordinates of drawn points, and the
// drawings that lay a texture with them (flat cones, grouped-hole cells,
// closed B-spline curves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../dgn_testkit/DgMaterialTestKit.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdGiGeometry.h"

namespace
{
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

using Traits = dgntest::LendingTraits;

class Draw : public dgntest::RecordingDraw
{
public:
  explicit Draw(OdGiRegenType regen) : RecordingDraw(regen) { setDeviation(0.01); }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable Traits traits;
};

OdDgMaterialMap planarMap(double size)
{
  OdDgMaterialMap map;
  map.exists = true;
  map.enabled = true;
  map.mode = OdDgMaterialMap::kPlanar;
  map.scaleU = size;
  map.scaleV = size;
  return map;
}

class MaterialMapping : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The maps' image lies in a texture folder the host searches.
    ASSERT_TRUE(textures.addImage("oak.jpg"));
    services->setTextureFolders({OdString(textures.path().c_str())});
    material = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    ASSERT_FALSE(material.isNull());
    materialId = db->addElement(material.get(), 0);
    plain = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    plainId = db->addElement(plain.get(), 0);
    setMap(*material, planarMap(2.0));
    missing = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    missingId = db->addElement(missing.get(), 0);
    setMap(*missing, planarMap(2.0), "nowhere.jpg");
  }
  // The pattern map placed by `map`, drawing the image `file`.
  static void setMap(OdDgMaterialTableRecord& record, const OdDgMaterialMap& map, const char* file = "oak.jpg")
  {
    record.setPatternMap(map);
    record.getPatternMap()->setFileName(OdString(file));
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // `missing` names an image that no folder holds.
  OdSmartPtr<OdDgMaterialTableRecord> material, plain, missing;
  OdDgElementId materialId, plainId, missingId;
  dgntest::TextureFolder textures;
};
} // namespace

TEST_F(MaterialMapping, AMaterialBuildsItsMapperFromTheMapInUse)
{
  OdGiMapper mapper;
  const OdGePoint3d origin(10, 0, 0);
  const OdDgMaterialMapperPlacement flat{origin, origin, OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis,
                                         OdGeVector3d::kZAxis};
  // No map at all: no mapper, nothing touched.
  EXPECT_FALSE(plain->hasEnabledMap());
  EXPECT_FALSE(plain->getMapper(nullptr, mapper, 1.0, flat));
  EXPECT_EQ(mapper.projection(), 1);
  // A bump map alone serves; drawing asks for a mapper only while it is on.
  OdDgMaterialMap bump = planarMap(1.0);
  bump.mode = OdDgMaterialMap::kParametric;
  bump.enabled = false;
  plain->setBumpMap(bump);
  EXPECT_FALSE(plain->hasEnabledMap());
  bump.enabled = true;
  plain->setBumpMap(bump);
  EXPECT_TRUE(plain->hasEnabledMap());
  ASSERT_TRUE(plain->getMapper(nullptr, mapper, 1.0, flat));
  EXPECT_EQ(mapper.projection(), 50);

  // The pattern map, planar: a face lying flat keeps its axes about the
  // world origin; a standing one gets axes level with the world about its
  // own origin. Master units (the map's scale mode) scale by 1.
  ASSERT_TRUE(material->getMapper(nullptr, mapper, 1.5, flat));
  EXPECT_EQ(mapper.projection(), 51);
  EXPECT_EQ(mapper.autoTransform(), 0);
  const OdDgMaterialMapperPlacement standing{origin, origin, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis,
                                             OdGeVector3d::kXAxis};
  OdGiMapper upright;
  ASSERT_TRUE(material->getMapper(nullptr, upright, 1.5, standing));
  EXPECT_EQ(upright.projection(), 51);
  const struct
  {
    const OdGiMapper* mapper;
    OdGePoint3d local;
    OdGePoint3d world;
  } cases[] = {
      {&mapper, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)},
      {&mapper, OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)},
      {&mapper, OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0)},
      {&upright, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)},
      {&upright, OdGePoint3d(1, 0, 0), OdGePoint3d(10, -1, 0)},
      {&upright, OdGePoint3d(0, 1, 0), OdGePoint3d(10, 0, -1)},
  };
  for (const auto& c : cases)
  {
    const OdGePoint3d w = c.mapper->transform() * c.local;
    EXPECT_TRUE(w.isEqualTo(c.world, OdGeTol(1e-12))) << c.local.x << "," << c.local.y << " -> " << w.x << ","
                                                      << w.y << "," << w.z;
  }
  // A cylindrical map is a capped cylinder only with its capped bit.
  for (const bool capped : {false, true})
  {
    material->getPatternMap()->setMapping(OdDgMaterialMapping::kCylindrical);
    material->getPatternMap()->setCylindricalCapped(capped);
    ASSERT_TRUE(material->getMapper(nullptr, mapper, 1.0, flat));
    EXPECT_EQ(mapper.projection(), capped ? 53 : 52);
  }
}

TEST_F(MaterialMapping, PointsGetOneTextureCoordinateEach)
{
  const std::vector<OdGePoint3d> square{OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0),
                                        OdGePoint3d(0, 2, 0)};
  // The traits carry the mapper the element's drawing lent: the material's
  // for the square's frame.
  OdGiMapper elementMapper;
  ASSERT_TRUE(material->getMapper(nullptr, elementMapper, 1.0,
                                  OdDgMaterialMapperPlacement{OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 0),
                                                              OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                                              OdGeVector3d::kZAxis}));
  ASSERT_EQ(elementMapper.projection(), 51);
  Traits traits;
  traits.setMapper(&elementMapper);
  const std::size_t lentBefore = traits.lent.size();
  const OdGePoint3d kept(7, 7, 7);
  // A map whose image is found nowhere draws no texture.
  struct Refusal
  {
    const char* what;
    const OdDgElementId* material;
    OdGiRegenType regen;
    bool withMapper;
  };
  const OdDgElementId none;
  const Refusal refusals[] = {
      {"extents", &materialId, kOdGiForExtents, true},
      {"explode", &materialId, kOdGiForExplode, true},
      {"wireframe display", &materialId, kOdGiStandardDisplay, true},
      {"a material without a map", &plainId, kOdGiRenderCommand, true},
      {"a null id", &none, kOdGiRenderCommand, true},
      {"no id at all", nullptr, kOdGiRenderCommand, true},
      {"an image that is not found", &missingId, kOdGiRenderCommand, true},
      {"traits without a mapper", &materialId, kOdGiRenderCommand, false},
  };
  for (const Refusal& r : refusals)
  {
    SCOPED_TRACE(r.what);
    Traits bare;
    Traits& t = r.withMapper ? traits : bare;
    OdDgMapperScope lend(t);
    std::vector<OdGePoint3d> coords{kept};
    EXPECT_FALSE(odDgComputeMaterialMapper(r.material, square, r.regen, t, lend, true, true, coords));
    EXPECT_EQ(coords, std::vector<OdGePoint3d>{kept});
  }
  EXPECT_EQ(traits.lent.size(), lentBefore);

  // Planar in master units: each vertex's projections on the face's axes
  // over the mapper's scale, 1, appended after what the list held. The
  // point-list normal of this square is -Z (its winding read from the
  // second point), so the first axis, minus the arbitrary-axis
  // perpendicular of the normal, is +X, and the second, the normal across
  // it, is -Y.
  {
    OdDgMapperScope lend(traits);
    std::vector<OdGePoint3d> coords{kept};
    ASSERT_TRUE(odDgComputeMaterialMapper(&materialId, square, kOdGiRenderCommand, traits, lend, true, true, coords));
    const std::vector<OdGePoint3d> expected{kept, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, -2, 0),
                                            OdGePoint3d(0, -2, 0)};
    ASSERT_EQ(coords.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(coords[i].isEqualTo(expected[i], OdGeTol(1e-12))) << i << ": " << coords[i].x << "," << coords[i].y;
    // A planar face takes coordinates only: no mapper is lent.
    EXPECT_EQ(traits.lent.size(), lentBefore);
  }
  // Relative scale: over the projections' ranges (2), not shifted.
  material->getPatternMap()->setScaleMode(OdDgMaterialMapping::kRelative);
  {
    OdDgMapperScope lend(traits);
    std::vector<OdGePoint3d> coords;
    ASSERT_TRUE(odDgComputeMaterialMapper(&materialId, square, kOdGiRenderCommand, traits, lend, false, true, coords));
    ASSERT_EQ(coords.size(), 4u);
    EXPECT_TRUE(coords[1].isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(1e-12)));
    EXPECT_TRUE(coords[2].isEqualTo(OdGePoint3d(1, -1, 0), OdGeTol(1e-12)));
    // Without coordinates allowed a planar face takes nothing.
    coords.clear();
    EXPECT_FALSE(
        odDgComputeMaterialMapper(&materialId, square, kOdGiRenderCommand, traits, lend, true, false, coords));
    EXPECT_TRUE(coords.empty());
  }
  EXPECT_EQ(traits.mapper(), &elementMapper);
}

TEST_F(MaterialMapping, AFlatConeWithAMappedMaterialDrawsATexturedShell)
{
  OdSmartPtr<OdDgCone> cone = OdDgCone::createObject();
  db->addElement(cone.get(), 0);
  ASSERT_EQ(cone->setRadius1(10.0), eOk);
  ASSERT_EQ(cone->setRadius2(10.0), eOk);
  struct Case
  {
    const char* what;
    OdDgElementId material;
    OdInt32 mode;
    bool capped;
    OdGiRegenType regen;
    const char* kind;
    // The projections of the mappers lent for the drawing: the cone's, and
    // for a capped cylinder the one fitted to the disc.
    std::vector<OdInt32> lent;
  };
  const Case cases[] = {
      {"rendered, parametric", materialId, OdDgMaterialMap::kParametric, false, kOdGiRenderCommand, "shell", {50}},
      {"shaded, parametric", materialId, OdDgMaterialMap::kParametric, false, kOdGiHideOrShadeCommand, "shell",
       {50}},
      {"rendered, capped cylinder", materialId, OdDgMaterialMap::kCylindrical, true, kOdGiRenderCommand, "shell",
       {53, 53}},
      {"shaded, capped cylinder", materialId, OdDgMaterialMap::kCylindrical, true, kOdGiHideOrShadeCommand, "shell",
       {53, 53}},
      // Any other projection lends its mapper and leaves the disc a polygon.
      {"rendered, planar", materialId, OdDgMaterialMap::kPlanar, false, kOdGiRenderCommand, "polygon", {51}},
      {"rendered, open cylinder", materialId, OdDgMaterialMap::kCylindrical, false, kOdGiRenderCommand, "polygon",
       {52}},
      {"rendered, spherical", materialId, OdDgMaterialMap::kSpherical, false, kOdGiRenderCommand, "polygon", {54}},
      {"an image found nowhere lends the mapper, gives no coordinates", missingId, OdDgMaterialMap::kParametric,
       false, kOdGiRenderCommand, "polygon", {50}},
      {"the wireframe display maps nothing", materialId, OdDgMaterialMap::kParametric, false, kOdGiStandardDisplay,
       "polygon", {}},
      {"a material without a map", plainId, OdDgMaterialMap::kParametric, false, kOdGiRenderCommand, "polygon", {}},
      {"no material", OdDgElementId(), OdDgMaterialMap::kParametric, false, kOdGiRenderCommand, "polygon", {}},
      {"explode draws the circle", materialId, OdDgMaterialMap::kParametric, false, kOdGiForExplode, "circle", {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    for (OdDgMaterialTableRecord* record : {material.get(), missing.get()})
    {
      OdDgMaterialMap map = planarMap(2.0);
      map.mode = c.mode;
      setMap(*record, map, record == missing.get() ? "nowhere.jpg" : "oak.jpg");
      record->getPatternMap()->setCylindricalCapped(c.capped);
    }
    Draw draw(c.regen);
    draw.traits.setMaterial(stubOf(c.material));
    ASSERT_TRUE(cone->worldDraw(&draw));
    ASSERT_EQ(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& drawn = draw.drawn()[0];
    EXPECT_EQ(drawn.kind, c.kind);
    if (std::string(c.kind) == "shell")
    {
      ASSERT_FALSE(drawn.faces.empty());
      EXPECT_EQ(drawn.faces[0], OdInt32(drawn.points.size()));
      EXPECT_EQ(drawn.faces.size(), drawn.points.size() + 1);
      EXPECT_EQ(drawn.mapping.size(), drawn.points.size());
    }
    // The material's mapper was lent to the traits for the drawing and
    // taken back.
    EXPECT_EQ(draw.traits.lent, c.lent);
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
}

TEST_F(MaterialMapping, AGroupedHoleCellWithAMappedMaterialDropsItsFillColour)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  const double sizes[2][3] = {{0, 0, 10}, {2, 2, 3}};
  for (const auto& sq : sizes)
  {
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    const double xs[5] = {0, 1, 1, 0, 0}, ys[5] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i)
      s->addVertex(OdGePoint3d(sq[0] + xs[i] * sq[2], sq[1] + ys[i] * sq[2], 0));
    // The second square is the hole.
    s->setHoleFlag(&sq != &sizes[0]);
    cell->add(s.get());
  }
  cell->setPropertyBit15(true);
  ASSERT_TRUE(cell->isGroupedHole());
  for (const bool mapped : {false, true})
  {
    SCOPED_TRACE(mapped);
    Draw draw(kOdGiRenderCommand);
    draw.traits.setDrawFlags(0x8000);
    draw.traits.setMaterial(stubOf(mapped ? materialId : plainId));
    ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw));
    ASSERT_GE(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
    EXPECT_EQ(shell.kind, "shell");
    // The texture takes the place of the fill colour; a planar map gives
    // every vertex of the area, holes too, a coordinate and lends the
    // material's mapper (projection 51) alone.
    EXPECT_EQ((draw.traits.drawFlags() & 0x8000) != 0, !mapped);
    EXPECT_EQ(shell.mapping.size(), mapped ? shell.points.size() : 0u);
    EXPECT_EQ(draw.traits.lent, mapped ? std::vector<OdInt32>{51} : std::vector<OdInt32>{});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
}

TEST_F(MaterialMapping, AClosedTwoDimensionalCurveIsAShellOnlyWhenTextured)
{
  OdDgBSplineCurve2dPtr curve = OdDgBSplineCurve2d::createObject();
  db->addElement(curve.get(), 0);
  curve->setOpenMode(kDgForWrite);
  OdGePoint2dArray poles;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)})
    poles.push_back(p);
  ASSERT_EQ(curve->setControlPoints(3, false, true, poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);
  // A drawing that neither fills nor shades (one saved for a proxy) strokes
  // the curve afresh: a plain area, or a shell that carries the texture.
  for (const bool mapped : {false, true})
  {
    SCOPED_TRACE(mapped);
    Draw draw(kOdGiSaveWorldDrawForProxy);
    draw.traits.setMaterial(stubOf(mapped ? materialId : plainId));
    curve->worldDraw(&draw);
    ASSERT_EQ(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& area = draw.drawn()[0];
    EXPECT_EQ(area.kind, mapped ? "shell" : "polygon");
    // The mapper laid in the area's plane is lent while it is drawn; the
    // planar map gives each stroked point a coordinate.
    EXPECT_EQ(area.mapping.size(), mapped ? area.points.size() : 0u);
    EXPECT_EQ(draw.traits.lent, mapped ? std::vector<OdInt32>{51} : std::vector<OdInt32>{});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
  // The wireframe display never textures.
  Draw wire(kOdGiStandardDisplay);
  wire.traits.setMaterial(stubOf(materialId));
  curve->worldDraw(&wire);
  ASSERT_EQ(wire.drawn().size(), 1u);
  EXPECT_EQ(wire.drawn()[0].kind, "polygon");
}

TEST_F(MaterialMapping, AFaceLoopMeshLendsTheMaterialsMapperForItsShell)
{
  OdSmartPtr<OdDgMeshFaceLoops> mesh = OdDgMeshFaceLoops::createObject();
  db->addElement(mesh.get(), 0);
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)})
    mesh->addPoint(p);
  std::vector<OdDgMeshVertexData> face(3);
  for (int i = 0; i < 3; ++i)
    face[i].pointIndex = i;
  mesh->addFace(face);
  struct Case
  {
    OdDgElementId material;
    OdGiRegenType regen;
    bool lends;
  };
  const Case cases[] = {{materialId, kOdGiRenderCommand, true},
                        {materialId, kOdGiStandardDisplay, false},
                        {materialId, kOdGiForExtents, false},
                        {plainId, kOdGiRenderCommand, false}};
  for (const Case& c : cases)
  {
    Draw draw(c.regen);
    draw.traits.setMaterial(stubOf(c.material));
    ASSERT_TRUE(mesh->worldDraw(&draw));
    ASSERT_EQ(draw.count("shell"), 1u) << c.regen;
    // The lent mapper is the material's (projection 51) and places the
    // texture alone: the vertices take no coordinates of their own.
    for (const dgntest::DrawnPrimitive& d : draw.drawn())
      if (d.kind == "shell")
        EXPECT_TRUE(d.mapping.empty()) << c.regen;
    EXPECT_EQ(draw.traits.lent, c.lends ? std::vector<OdInt32>{51} : std::vector<OdInt32>{}) << c.regen;
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
}

TEST_F(MaterialMapping, ACylindersTextureWrapsItsSideOrLiesOnItsCapsByProjection)
{
  OdSmartPtr<OdDgCone> cone = OdDgCone::createObject();
  db->addElement(cone.get(), 0);
  ASSERT_EQ(cone->setRadius1(2.0), eOk);
  ASSERT_EQ(cone->setRadius2(2.0), eOk);
  cone->setCenter2(OdGePoint3d(0, 0, 5));
  struct Case
  {
    const char* what;
    OdInt32 mode;
    bool capped;
    bool withMaterial;
    const char* side;
    const char* caps;
    // The projections of the mappers lent: the cone's, then where the
    // mapping projects, for each cap in turn the one fitted to it and the
    // cone's again once the cap is drawn.
    std::vector<OdInt32> lent;
  };
  const Case cases[] = {
      {"parametric: side and caps textured", OdDgMaterialMap::kParametric, false, true, "shell", "shell", {50}},
      {"draped: left to the pipeline", OdDgMaterialMap::kElevationDrape, false, true, "mesh", "polygon", {1}},
      {"planar: the side alone", OdDgMaterialMap::kPlanar, false, true, "shell", "polygon", {51}},
      {"spherical: left to the pipeline", OdDgMaterialMap::kSpherical, false, true, "mesh", "polygon", {54}},
      {"cylindrical: left to the pipeline", OdDgMaterialMap::kCylindrical, false, true, "mesh", "polygon", {52}},
      {"capped cylinder: each cap lies flat and is fitted", OdDgMaterialMap::kCylindrical, true, true, "mesh",
       "shell", {53, 53, 53, 53, 53}},
      {"no material", OdDgMaterialMap::kParametric, false, false, "mesh", "polygon", {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgMaterialMap map = planarMap(2.0);
    map.mode = c.mode;
    material->setPatternMap(map);
    material->getPatternMap()->setCylindricalCapped(c.capped);
    Draw draw(kOdGiRenderCommand);
    draw.traits.setMaterial(stubOf(c.withMaterial ? materialId : OdDgElementId()));
    ASSERT_TRUE(cone->worldDraw(&draw));
    ASSERT_EQ(draw.drawn().size(), 3u);
    EXPECT_EQ(draw.drawn()[0].kind, c.side);
    EXPECT_EQ(draw.drawn()[1].kind, c.caps);
    EXPECT_EQ(draw.drawn()[2].kind, c.caps);
    EXPECT_EQ(draw.traits.lent, c.lent);
    const std::vector<OdGeMatrix3d>& t = draw.traits.transforms;
    if (t.size() == 5)
    {
      // Fitted to each cap (another transform), the cone's given back.
      EXPECT_FALSE(t[1] == t[0]);
      EXPECT_FALSE(t[3] == t[0]);
      EXPECT_TRUE(t[2] == t[0]);
      EXPECT_TRUE(t[4] == t[0]);
    }
    for (int cap : {1, 2})
      if (draw.drawn()[cap].kind == "shell")
      {
        // Each cap's coordinates are its own face's, one per point.
        EXPECT_EQ(draw.drawn()[cap].mapping.size(), draw.drawn()[cap].points.size()) << cap;
      }
    if (std::string(c.side) == "shell")
    {
      // One quadrilateral per segment between the two circles.
      const dgntest::DrawnPrimitive& side = draw.drawn()[0];
      const std::size_t segments = side.points.size() / 2 - 1;
      EXPECT_EQ(side.faces.size(), 5 * segments);
      EXPECT_EQ(side.faces[0], 4);
    }
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
}

namespace
{
template <class Shape, class Point> OdSmartPtr<Shape> squareShape(OdDgDatabase* db, const Point (&corners)[5])
{
  OdSmartPtr<Shape> s = Shape::createObject();
  for (const Point& p : corners)
    s->addVertex(p);
  db->addElement(s.get(), 0);
  return s;
}
} // namespace

TEST_F(MaterialMapping, AShapesFillCarriesTheTextureOfAMappedMaterial)
{
  const OdGePoint3d corners3[5] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0),
                                   OdGePoint3d(0, 4, 0), OdGePoint3d(0, 0, 0)};
  const OdGePoint2d corners2[5] = {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4),
                                   OdGePoint2d(0, 0)};
  OdSmartPtr<OdDgShape3d> flat3 = squareShape<OdDgShape3d>(db.get(), corners3);
  OdSmartPtr<OdDgShape3d> thick3 = squareShape<OdDgShape3d>(db.get(), corners3);
  thick3->setThickness(5.0, false);
  OdSmartPtr<OdDgShape2d> flat2 = squareShape<OdDgShape2d>(db.get(), corners2);
  struct Case
  {
    const char* what;
    OdDgElement* shape;
    OdDgElementId material;
    OdGiRegenType regen;
    const char* kind;
    bool textured;
  };
  const Case cases[] = {
      {"3D rendered, mapped", flat3.get(), materialId, kOdGiRenderCommand, "shell", true},
      {"3D shaded, mapped", flat3.get(), materialId, kOdGiHideOrShadeCommand, "shell", true},
      {"3D rendered, no map", flat3.get(), plainId, kOdGiRenderCommand, "shell", false},
      {"3D wireframe, mapped", flat3.get(), materialId, kOdGiStandardDisplay, "polyline", false},
      {"3D with thickness, mapped: an area", thick3.get(), materialId, kOdGiRenderCommand, "shell", true},
      {"3D with thickness, no map: an outline", thick3.get(), plainId, kOdGiRenderCommand, "polyline", false},
      {"2D rendered, mapped", flat2.get(), materialId, kOdGiRenderCommand, "shell", true},
      {"2D rendered, no map", flat2.get(), plainId, kOdGiRenderCommand, "polygon", false},
      {"2D wireframe, mapped", flat2.get(), materialId, kOdGiStandardDisplay, "polygon", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Draw draw(c.regen);
    draw.traits.setDrawFlags(0x8000);
    draw.traits.setMaterial(stubOf(c.material));
    c.shape->worldDraw(&draw);
    ASSERT_GE(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& first = draw.drawn()[0];
    EXPECT_EQ(first.kind, c.kind);
    if (first.kind == "shell")
    {
      ASSERT_EQ(first.faces.size(), first.points.size() + 1);
      EXPECT_EQ(first.faces[0], OdInt32(first.points.size()));
      EXPECT_EQ(first.mapping.size(), c.textured ? first.points.size() : 0u);
      // Planar in master units: the corners' projections over the lent
      // mapper's scale (1); the map's own size is the renderer's to apply.
      if (c.textured)
        EXPECT_NEAR(first.mapping[0].distanceTo(first.mapping[2]), std::sqrt(32.0), 1e-9);
    }
    // The mapper is lent for the shape's own fill and taken back; the
    // material takes the place of the fill colour wherever the shape is
    // filled (here: shaded and rendered), textured or not.
    EXPECT_EQ(draw.traits.lent, c.textured ? std::vector<OdInt32>{51} : std::vector<OdInt32>{});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
    EXPECT_EQ((draw.traits.drawFlags() & 0x8000) != 0, c.regen == kOdGiStandardDisplay);
  }
}

TEST_F(MaterialMapping, ASurfaceTexturesItsShellByItsParameters)
{
  // A flat 4 x 4 square whose parameters run from 0 to 1 along x and y:
  // the isoline v = 0 is 4 long, so a vertex at (x, y) has the parameters
  // (x / 4, y / 4) and, scaled by that length, the texture coordinate
  // (x, -y).
  OdDgModelPtr model = OdDgModel::createObject();
  db->addElement(model.get(), 0);
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(0, 4, 0), OdGePoint3d(4, 4, 0)})
    poles.append(p);
  const auto square = [&](const OdDgElementId& owner) {
    OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
    db->addElement(s.get(), 0, owner);
    EXPECT_EQ(s->setBSplineSurfaceData(2, 2, false, false, false, 2, 2, poles, OdGeDoubleArray(), OdGeKnotVector(),
                                       OdGeKnotVector()),
              eOk);
    return s;
  };
  OdSmartPtr<OdDgBSplineSurface> surface = square(model->elementId());
  ASSERT_EQ(surface->getRootModelId(), model->elementId());
  // Without a model to lay it in (none active either) a surface takes no
  // texture.
  OdSmartPtr<OdDgBSplineSurface> loose = square(OdDgElementId());
  ASSERT_TRUE(loose->getRootModelId().isNull());
  ASSERT_TRUE(db->getActiveModelId().isNull());
  // Parametric maps of size 0.25 in three scale modes.
  std::vector<OdSmartPtr<OdDgMaterialTableRecord>> parametric;
  const auto parametricIn = [&](OdInt32 scaleMode) {
    parametric.push_back(OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get()));
    const OdDgElementId id = db->addElement(parametric.back().get(), 0);
    OdDgMaterialMap map = planarMap(0.25);
    map.mode = OdDgMaterialMap::kParametric;
    setMap(*parametric.back(), map);
    parametric.back()->getPatternMap()->setScaleMode(scaleMode);
    return id;
  };
  const OdDgElementId masterId = parametricIn(OdDgMaterialMapping::kMasterUnits);
  const OdDgElementId relativeId = parametricIn(OdDgMaterialMapping::kRelative);
  const OdDgElementId subId = parametricIn(OdDgMaterialMapping::kSubUnits);
  // Sub units scale the mapper by master over sub units of the model.
  const UnitDefinition master = model->getMasterUnit(), sub = model->getSubUnit();
  const double subFactor = (master.numerator / master.denominator) / (sub.numerator / sub.denominator);
  ASSERT_GT(subFactor, 0.0);
  struct Case
  {
    const char* what;
    OdDgElementId material;
    OdGiRegenType regen;
    // Texture coordinate per unit of world x and -y; 0: none given.
    double perUnit;
    OdInt32 projection;
    OdDgBSplineSurface* drawn;
  };
  // The mapper is the material's (planar 51, parametric 50); its
  // coordinates run along the isoline's length (4 over the parameter's 1)
  // over the scale of the mapper's transform, which the scale mode gives
  // (1 for master units), or are the parameters themselves for a relative
  // map (automatic transform 2).
  const Case cases[] = {
      {"planar map, rendered", materialId, kOdGiRenderCommand, 1.0, 51, surface.get()},
      {"planar map, shaded", materialId, kOdGiHideOrShadeCommand, 1.0, 51, surface.get()},
      {"parametric map in master units", masterId, kOdGiRenderCommand, 1.0, 50, surface.get()},
      {"parametric map, relative", relativeId, kOdGiRenderCommand, 0.25, 50, surface.get()},
      {"parametric map in sub units", subId, kOdGiRenderCommand, 1.0 / subFactor, 50, surface.get()},
      {"wireframe display", materialId, kOdGiStandardDisplay, 0.0, 0, surface.get()},
      {"material without a map", plainId, kOdGiRenderCommand, 0.0, 0, surface.get()},
      {"no material", OdDgElementId(), kOdGiRenderCommand, 0.0, 0, surface.get()},
      {"outside any model", materialId, kOdGiRenderCommand, 0.0, 0, loose.get()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Draw draw(c.regen);
    draw.traits.setMaterial(stubOf(c.material));
    ASSERT_TRUE(c.drawn->worldDraw(&draw));
    ASSERT_EQ(draw.count("shell"), 1u);
    const dgntest::DrawnPrimitive* shell = nullptr;
    for (const dgntest::DrawnPrimitive& d : draw.drawn())
      if (d.kind == "shell")
        shell = &d;
    ASSERT_TRUE(shell);
    ASSERT_GE(shell->points.size(), 4u);
    if (c.perUnit == 0.0)
    {
      EXPECT_TRUE(shell->mapping.empty());
      EXPECT_TRUE(draw.traits.lent.empty());
      continue;
    }
    ASSERT_EQ(shell->mapping.size(), shell->points.size());
    for (std::size_t i = 0; i < shell->points.size(); ++i)
    {
      EXPECT_NEAR(shell->mapping[i].x, c.perUnit * shell->points[i].x, 1e-9) << i;
      EXPECT_NEAR(shell->mapping[i].y, -c.perUnit * shell->points[i].y, 1e-9) << i;
    }
    EXPECT_EQ(draw.traits.lent, std::vector<OdInt32>{c.projection});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
}

TEST_F(MaterialMapping, AThreeDimensionalEllipseLendsTheMapperOfItsOwnFrameFacingUp)
{
  // Axes along +X and -Y, normal -Z: the texture frame turns the normal up,
  // so its second axis runs along +Y.
  OdGeMatrix3d rows;
  const OdGeVector3d axes[3] = {OdGeVector3d::kXAxis, -OdGeVector3d::kYAxis, -OdGeVector3d::kZAxis};
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      rows[r][c] = axes[r][c];
  OdSmartPtr<OdDgEllipse3d> e = OdDgEllipse3d::createObject();
  e->setOpenMode(kDgForWrite);
  e->setPrimaryAxis(3.0);
  e->setSecondaryAxis(1.0);
  e->setRotation(OdGeQuaternion(rows));
  e->setOrigin(OdGePoint3d(5, 5, 2));
  db->addElement(e.get(), 0);
  struct Case
  {
    OdDgElementId material;
    OdGiRegenType regen;
    bool lends;
  } cases[] = {{materialId, kOdGiRenderCommand, true},
               {materialId, kOdGiHideOrShadeCommand, true},
               // Unlike the other kinds, an ellipse maps in the wireframe
               // display too; only explode and extents go without.
               {materialId, kOdGiStandardDisplay, true},
               {materialId, kOdGiForExplode, false},
               {materialId, kOdGiForExtents, false},
               {plainId, kOdGiRenderCommand, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.regen);
    Draw draw(c.regen);
    draw.traits.setMaterial(stubOf(c.material));
    e->worldDraw(&draw);
    EXPECT_FALSE(draw.drawn().empty());
    // Lent for the drawing (planar: projection 51) and taken back.
    EXPECT_EQ(draw.traits.lent, c.lends ? std::vector<OdInt32>{51} : std::vector<OdInt32>{});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
    if (!c.lends)
      continue;
    ASSERT_EQ(draw.traits.transforms.size(), 1u);
    const OdGeMatrix3d& m = draw.traits.transforms[0];
    // A planar frame facing up keeps its axes about the world origin, in
    // master units at scale 1: the ellipse's axes with the normal turned
    // up, so its second axis runs along +Y.
    EXPECT_TRUE(m.getCsOrigin().isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(m.getCsXAxis().isEqualTo(OdGeVector3d::kXAxis));
    EXPECT_TRUE(m.getCsYAxis().isEqualTo(OdGeVector3d::kYAxis));
    EXPECT_TRUE(m.getCsZAxis().isEqualTo(OdGeVector3d::kZAxis));
  }
}

TEST_F(MaterialMapping, AFrameGivenPlacesTheFaceInsteadOfItsFirstVertices)
{
  const std::vector<OdGePoint3d> square{OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0),
                                        OdGePoint3d(0, 2, 0)};
  OdGiMapper elementMapper;
  ASSERT_TRUE(material->getMapper(nullptr, elementMapper, 1.0,
                                  OdDgMaterialMapperPlacement{OdGePoint3d(), OdGePoint3d(), OdGeVector3d::kXAxis,
                                                              OdGeVector3d::kYAxis, OdGeVector3d::kZAxis}));
  Traits traits;
  traits.setMapper(&elementMapper);
  auto coordsOf = [&](const OdDgMaterialMapperFrame* frame) {
    OdDgMapperScope lend(traits);
    std::vector<OdGePoint3d> coords;
    EXPECT_TRUE(odDgComputeMaterialMapper(&materialId, square, kOdGiRenderCommand, traits, lend, false, true, coords,
                                          frame));
    return coords;
  };
  auto expectCoords = [](const std::vector<OdGePoint3d>& got, const std::vector<OdGePoint3d>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_TRUE(got[i].isEqualTo(want[i], OdGeTol(1e-12))) << i << ": " << got[i].x << "," << got[i].y;
  };
  // Planar: measured from the frame's origin rather than the world's.
  const OdDgMaterialMapperFrame shifted{OdGePoint3d(2, 0, 0), OdGeVector3d(0, 3, 0)};
  expectCoords(coordsOf(nullptr),
               {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, -2, 0), OdGePoint3d(0, -2, 0)});
  expectCoords(coordsOf(&shifted),
               {OdGePoint3d(-2, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(0, -2, 0), OdGePoint3d(-2, -2, 0)});
  // Parametric in relative scale: the U axis of the frame, not the first
  // edge, runs along u (the normal is -Z as the first vertices wind it).
  OdDgMaterialMap parametric = planarMap(2.0);
  parametric.mode = OdDgMaterialMap::kParametric;
  setMap(*material, parametric);
  material->getPatternMap()->setScaleMode(OdDgMaterialMapping::kRelative);
  const std::vector<OdGePoint3d> alongEdge = coordsOf(nullptr);
  const std::vector<OdGePoint3d> alongFrame = coordsOf(&shifted);
  ASSERT_EQ(alongEdge.size(), 4u);
  ASSERT_EQ(alongFrame.size(), 4u);
  // Along the first edge u grows from vertex 0 to vertex 1; along the
  // frame's U axis (+Y) it grows from vertex 1 to vertex 2 instead.
  EXPECT_NEAR(alongEdge[1].x - alongEdge[0].x, 1.0, 1e-12);
  EXPECT_NEAR(alongEdge[2].x - alongEdge[1].x, 0.0, 1e-12);
  EXPECT_NEAR(alongFrame[1].x - alongFrame[0].x, 0.0, 1e-12);
  EXPECT_NEAR(alongFrame[2].x - alongFrame[1].x, 1.0, 1e-12);
}

TEST_F(MaterialMapping, AGroupedHoleCellLaysItsTextureAlongItsFirstMembersDirection)
{
  // A circle first: its loop starts at (1, 0) along the tangent (+Y), but
  // the member starts along its X axis, which the texture's u follows.
  OdDgMaterialMap parametric = planarMap(2.0);
  parametric.mode = OdDgMaterialMap::kParametric;
  setMap(*material, parametric);
  material->getPatternMap()->setScaleMode(OdDgMaterialMapping::kRelative);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  OdSmartPtr<OdDgEllipse3d> circle = OdDgEllipse3d::createObject();
  circle->setPrimaryAxis(1);
  circle->setSecondaryAxis(1);
  cell->add(circle.get());
  // A small square hole inside it.
  OdSmartPtr<OdDgShape3d> hole = OdDgShape3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(-0.1, -0.1, 0), OdGePoint3d(0.1, -0.1, 0), OdGePoint3d(0.1, 0.1, 0),
                               OdGePoint3d(-0.1, 0.1, 0), OdGePoint3d(-0.1, -0.1, 0)})
    hole->addVertex(p);
  hole->setHoleFlag(true);
  cell->add(hole.get());
  cell->setPropertyBit15(true);
  ASSERT_TRUE(cell->isGroupedHole());
  Draw draw(kOdGiRenderCommand);
  draw.traits.setDrawFlags(0x8000);
  draw.traits.setMaterial(stubOf(materialId));
  ASSERT_TRUE(odDgDrawGroupedHoleCell(*cell, &draw));
  ASSERT_GE(draw.drawn().size(), 1u);
  const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
  ASSERT_EQ(shell.kind, "shell");
  ASSERT_EQ(shell.mapping.size(), shell.points.size());
  ASSERT_GT(shell.points.size(), 8u);
  // u follows x alone, from the leftmost vertex (0) to the rightmost (1):
  // the texture lies along the circle's X axis, not along its tangent at
  // the start (+Y).
  double xMin = 1e300, xMax = -1e300;
  for (const OdGePoint3d& p : shell.points)
  {
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
  }
  ASSERT_GT(xMax - xMin, 1.0);
  for (std::size_t i = 0; i < shell.points.size(); ++i)
    EXPECT_NEAR(shell.mapping[i].x, (shell.points[i].x - xMin) / (xMax - xMin), 1e-9) << i;
}

namespace
{
class Screen : public OdGiContextForDgDatabase
{
};

// A drawing through a DGN context, which shows fills.
class ScreenDraw : public Draw
{
public:
  explicit ScreenDraw(OdGiRegenType regen)
    : Draw(regen), screen(OdSmartPtr<Screen>(new OdRxObjectImpl<Screen>(), kOdRxAttach))
  {
  }
  OdGiContext* context() const override { return screen.get(); }
  OdSmartPtr<Screen> screen;
};

// A 4 by 4 square of four lines held by a complex shape; `oddColour`
// gives its third side a colour of its own, so that the members' symbology
// is not uniform.
OdSmartPtr<OdDgComplexShape> squareChain(OdDgDatabase* db, bool oddColour)
{
  OdSmartPtr<OdDgComplexShape> shape = OdDgComplexShape::cast(OdDgComplexShape::desc()->create().get());
  db->addElement(shape.get(), 0);
  const OdGePoint3d p[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  for (int i = 0; i < 4; ++i)
  {
    OdSmartPtr<OdDgLine3d> side = OdDgLine3d::cast(OdDgLine3d::desc()->create().get());
    side->setStartPoint(p[i]);
    side->setEndPoint(p[(i + 1) % 4]);
    db->addElement(side.get(), 0);
    if (oddColour && i == 2)
      side->setColorIndex(3);
    shape->add(side.get());
  }
  return shape;
}
} // namespace

TEST_F(MaterialMapping, AComplexShapesFillCarriesTheTextureAndItsMembersShowOnlyWhereTheyDiffer)
{
  OdSmartPtr<OdDgComplexShape> uniform = squareChain(db.get(), false);
  OdSmartPtr<OdDgComplexShape> mixed = squareChain(db.get(), true);
  struct Case
  {
    const char* what;
    OdDgComplexShape* shape;
    OdDgElementId material;
    OdGiRegenType regen;
    OdUInt32 drawFlags;
    bool shell;
    bool lends;    // the material's mapper is lent for the fill
    bool textured; // the fill's points carry texture coordinates
    std::size_t members; // sides drawn one by one after the fill
  };
  const Case cases[] = {
      {"rendered, mapped", uniform.get(), materialId, kOdGiRenderCommand, 0, true, true, true, 0},
      {"shaded, mapped, mixed colours", mixed.get(), materialId, kOdGiHideOrShadeCommand, 0, true, true, true, 0},
      {"rendered, no map", uniform.get(), plainId, kOdGiRenderCommand, 0, true, false, false, 0},
      // The mapper is the map's; only the coordinates need its image.
      {"rendered, image nowhere", uniform.get(), missingId, kOdGiRenderCommand, 0, true, true, false, 0},
      {"wireframe filled, uniform", uniform.get(), materialId, kOdGiStandardDisplay, 0x8000, true, false, false, 0},
      {"wireframe filled, mixed colours", mixed.get(), materialId, kOdGiStandardDisplay, 0x8000, true, false, false,
       4},
      {"wireframe not filled, mixed colours", mixed.get(), materialId, kOdGiStandardDisplay, 0, false, false, false,
       4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ScreenDraw draw(c.regen);
    draw.traits.setDrawFlags(c.drawFlags);
    draw.traits.setMaterial(stubOf(c.material));
    draw.traits.setFillType(kOdGiFillNever);
    c.shape->worldDraw(&draw);
    const std::vector<dgntest::DrawnPrimitive>& drawn = draw.drawn();
    EXPECT_EQ(draw.count("shell"), c.shell ? 1u : 0u);
    if (c.shell)
    {
      ASSERT_FALSE(drawn.empty());
      const dgntest::DrawnPrimitive& fill = drawn[0];
      ASSERT_EQ(fill.kind, "shell");
      EXPECT_GE(fill.points.size(), 4u);
      EXPECT_EQ(fill.mapping.size(), c.textured ? fill.points.size() : 0u);
      if (c.textured)
      {
        // Planar in master units: the texture coordinates stand apart as
        // the corners do.
        double widest = 0.0;
        for (const OdGePoint3d& a : fill.mapping)
          for (const OdGePoint3d& b : fill.mapping)
            widest = std::max(widest, a.distanceTo(b));
        EXPECT_NEAR(widest, std::sqrt(32.0), 1e-9);
      }
    }
    // The sides come after the fill, each as itself.
    EXPECT_EQ(drawn.size() - (c.shell ? 1u : 0u), c.members);
    // The mapper is lent for the fill alone, and the fill type is the
    // traits' own again.
    EXPECT_EQ(draw.traits.lent.size(), c.lends ? 1u : 0u);
    EXPECT_EQ(draw.traits.mapper(), nullptr);
    EXPECT_EQ(draw.traits.fillType(), kOdGiFillNever);
  }
}

// The texture is placed in the shape's model: an owner that opens as
// something else is refused, where a drawing that lays no texture never
// asks for it.
TEST_F(MaterialMapping, AComplexShapesFillRefusesAModelThatIsNone)
{
  OdSmartPtr<OdDgComplexShape> shape = squareChain(db.get(), false);
  OdDgElement::setModelIdRecursive(shape.get(), plainId);
  ASSERT_EQ(shape->getRootModelId(), plainId);
  struct Case
  {
    const char* what;
    OdDgElementId material;
    OdGiRegenType regen;
    OdUInt32 drawFlags;
    OdResult result;
  };
  const Case cases[] = {
      {"rendered, mapped", materialId, kOdGiRenderCommand, 0, eNotThatKindOfClass},
      {"shaded, mapped", materialId, kOdGiHideOrShadeCommand, 0, eNotThatKindOfClass},
      {"rendered, no map", plainId, kOdGiRenderCommand, 0, eOk},
      {"wireframe filled, mapped", materialId, kOdGiStandardDisplay, 0x8000, eOk},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ScreenDraw draw(c.regen);
    draw.traits.setDrawFlags(c.drawFlags);
    draw.traits.setMaterial(stubOf(c.material));
    OdResult result = eOk;
    try
    {
      shape->worldDraw(&draw);
    }
    catch (const OdError& e)
    {
      result = e.code();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(draw.count("shell"), c.result == eOk ? 1u : 0u);
  }
}

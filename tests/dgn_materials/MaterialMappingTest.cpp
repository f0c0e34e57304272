// Materials that ask for a mapper: the mapper a material builds from an
// element's frame, the texture coordinates of drawn points, and the
// drawings that lay a texture with them (flat cones, grouped-hole cells,
// closed B-spline curves).
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "module/DgModule.h"
#include "OdGeKnotVector.h"
#include "OdGiGeometry.h"

namespace
{
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

// Traits that keep what they are given and remember the projection of
// every mapper lent to them.
class Traits : public OdGiDummySubEntityTraits
{
public:
  void setMapper(const OdGiMapper* mapper) override
  {
    if (mapper)
    {
      lent.push_back(mapper->projection());
      transforms.push_back(mapper->transform());
    }
    OdGiDummySubEntityTraits::setMapper(mapper);
  }
  std::vector<OdInt32> lent;
  std::vector<OdGeMatrix3d> transforms;
};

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
    material = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    ASSERT_FALSE(material.isNull());
    materialId = db->addElement(material.get(), 0);
    plain = OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    plainId = db->addElement(plain.get(), 0);
    material->setPatternMap(planarMap(2.0));
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgMaterialTableRecord> material, plain;
  OdDgElementId materialId, plainId;
};
} // namespace

TEST_F(MaterialMapping, AMaterialBuildsItsMapperFromTheMapInUse)
{
  OdGiMapper mapper;
  const OdGePoint3d origin(10, 0, 0);
  // Neither map on: no mapper, nothing touched.
  EXPECT_FALSE(plain->hasEnabledMap());
  EXPECT_FALSE(plain->computeMapper(nullptr, mapper, 1.0, origin, origin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                    OdGeVector3d::kZAxis));
  EXPECT_EQ(mapper.projection(), 1);
  // A bump map alone serves; a map that exists switched off does not.
  OdDgMaterialMap bump = planarMap(1.0);
  bump.mode = OdDgMaterialMap::kParametric;
  bump.enabled = false;
  plain->setBumpMap(bump);
  EXPECT_FALSE(plain->hasEnabledMap());
  bump.enabled = true;
  plain->setBumpMap(bump);
  EXPECT_TRUE(plain->hasEnabledMap());
  ASSERT_TRUE(plain->computeMapper(nullptr, mapper, 1.0, origin, origin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                   OdGeVector3d::kZAxis));
  EXPECT_EQ(mapper.projection(), 50);

  // The pattern map: a planar map of size 2 at drawing scale 1.5 repeats
  // every 3 units from the origin along the frame.
  ASSERT_TRUE(material->computeMapper(nullptr, mapper, 1.5, origin, origin, OdGeVector3d::kYAxis,
                                      -OdGeVector3d::kXAxis, OdGeVector3d::kZAxis));
  EXPECT_EQ(mapper.projection(), 53);
  const struct
  {
    OdGePoint3d world;
    OdGePoint3d texture;
  } cases[] = {
      {OdGePoint3d(10, 0, 0), OdGePoint3d(0, 0, 0)},
      {OdGePoint3d(10, 3, 0), OdGePoint3d(1, 0, 0)},
      {OdGePoint3d(7, 0, 0), OdGePoint3d(0, 1, 0)},
  };
  for (const auto& c : cases)
  {
    const OdGePoint3d t = mapper.transform() * c.world;
    EXPECT_NEAR(t.x, c.texture.x, 1e-12) << c.world.x << "," << c.world.y;
    EXPECT_NEAR(t.y, c.texture.y, 1e-12) << c.world.x << "," << c.world.y;
  }
  // A degenerate frame builds nothing.
  EXPECT_FALSE(material->computeMapper(nullptr, mapper, 1.0, origin, origin, OdGeVector3d(), OdGeVector3d::kYAxis,
                                       OdGeVector3d::kZAxis));
}

TEST_F(MaterialMapping, PointsGetOneTextureCoordinateEach)
{
  const OdGePoint3d square[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)};
  Traits traits;
  std::vector<OdGePoint3d> coords{OdGePoint3d()};
  // Not for extents or explode, not without a material that maps.
  EXPECT_FALSE(odDgComputeMaterialMapper(materialId, square, 4, kOdGiForExtents, traits, coords));
  EXPECT_TRUE(coords.empty());
  EXPECT_FALSE(odDgComputeMaterialMapper(materialId, square, 4, kOdGiForExplode, traits, coords));
  EXPECT_FALSE(odDgComputeMaterialMapper(plainId, square, 4, kOdGiRenderCommand, traits, coords));
  EXPECT_FALSE(odDgComputeMaterialMapper(OdDgElementId(), square, 4, kOdGiRenderCommand, traits, coords));
  // Collinear points span no plane.
  const OdGePoint3d line[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)};
  EXPECT_FALSE(odDgComputeMaterialMapper(materialId, line, 3, kOdGiRenderCommand, traits, coords));

  // The points' own plane, size 2: the square is one repeat.
  ASSERT_TRUE(odDgComputeMaterialMapper(materialId, square, 4, kOdGiRenderCommand, traits, coords));
  ASSERT_EQ(coords.size(), 4u);
  EXPECT_TRUE(coords[1].isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(1e-12)));
  EXPECT_TRUE(coords[2].isEqualTo(OdGePoint3d(1, 1, 0), OdGeTol(1e-12)));
  // The traits' mapper wins when they carry one.
  OdGiMapper mapper;
  ASSERT_TRUE(material->computeMapper(nullptr, mapper, 1.0, OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 0),
                                      OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis));
  traits.setMapper(&mapper);
  ASSERT_TRUE(odDgComputeMaterialMapper(materialId, square, 4, kOdGiRenderCommand, traits, coords));
  EXPECT_TRUE(coords[0].isEqualTo(OdGePoint3d(-1, 0, 0), OdGeTol(1e-12)));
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
    OdGiRegenType regen;
    const char* kind;
  };
  const Case cases[] = {
      {"rendered with the mapped material", materialId, kOdGiRenderCommand, "shell"},
      {"shaded with the mapped material", materialId, kOdGiHideOrShadeCommand, "shell"},
      {"the wireframe display maps nothing", materialId, kOdGiStandardDisplay, "polygon"},
      {"a material without a map", plainId, kOdGiRenderCommand, "polygon"},
      {"no material", OdDgElementId(), kOdGiRenderCommand, "polygon"},
      {"explode draws the circle", materialId, kOdGiForExplode, "circle"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Draw draw(c.regen);
    draw.traits.setMaterial(stubOf(c.material));
    ASSERT_TRUE(cone->worldDraw(&draw));
    ASSERT_EQ(draw.drawn().size(), 1u);
    EXPECT_EQ(draw.drawn()[0].kind, c.kind);
    if (std::string(c.kind) == "shell")
    {
      const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
      ASSERT_FALSE(shell.faces.empty());
      EXPECT_EQ(shell.faces[0], OdInt32(shell.points.size()));
      EXPECT_EQ(shell.faces.size(), shell.points.size() + 1);
    }
    // The material's mapper was lent to the traits for the drawing and
    // taken back.
    const bool lends = c.material == materialId && c.regen != kOdGiStandardDisplay && c.regen != kOdGiForExplode;
    EXPECT_EQ(draw.traits.lent, lends ? std::vector<OdInt32>{53} : std::vector<OdInt32>{});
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
    EXPECT_EQ(draw.drawn()[0].kind, "shell");
    // The texture takes the place of the fill colour.
    EXPECT_EQ((draw.traits.drawFlags() & 0x8000) != 0, !mapped);
    EXPECT_EQ(draw.traits.lent.size(), mapped ? 1u : 0u);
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
    EXPECT_EQ(draw.drawn()[0].kind, mapped ? "shell" : "polygon");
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
    EXPECT_EQ(draw.count("shell"), 1u) << c.regen;
    EXPECT_EQ(draw.traits.lent, c.lends ? std::vector<OdInt32>{53} : std::vector<OdInt32>{}) << c.regen;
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
    bool withMaterial;
    const char* side;
    const char* caps;
  };
  const Case cases[] = {
      {"parametric: side and caps textured", OdDgMaterialMap::kParametric, true, "shell", "shell"},
      {"draped: the side alone", OdDgMaterialMap::kElevationDrape, true, "shell", "polygon"},
      {"planar: the caps alone", OdDgMaterialMap::kPlanar, true, "mesh", "shell"},
      {"spherical: neither", OdDgMaterialMap::kSpherical, true, "mesh", "polygon"},
      {"no material", OdDgMaterialMap::kParametric, false, "mesh", "polygon"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgMaterialMap map = planarMap(2.0);
    map.mode = c.mode;
    material->setPatternMap(map);
    Draw draw(kOdGiRenderCommand);
    draw.traits.setMaterial(stubOf(c.withMaterial ? materialId : OdDgElementId()));
    ASSERT_TRUE(cone->worldDraw(&draw));
    ASSERT_EQ(draw.drawn().size(), 3u);
    EXPECT_EQ(draw.drawn()[0].kind, c.side);
    EXPECT_EQ(draw.drawn()[1].kind, c.caps);
    EXPECT_EQ(draw.drawn()[2].kind, c.caps);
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
      // Corners 4 apart in a map of size 2 lie two tiles apart.
      if (c.textured)
        EXPECT_NEAR(first.mapping[0].distanceTo(first.mapping[2]), std::sqrt(8.0), 1e-9);
    }
    // The mapper is lent for the shape's own fill and taken back; the
    // texture takes the place of the fill colour.
    EXPECT_EQ(draw.traits.lent, c.textured ? std::vector<OdInt32>{53} : std::vector<OdInt32>{});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
    EXPECT_EQ((draw.traits.drawFlags() & 0x8000) != 0, !c.textured);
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
  OdSmartPtr<OdDgMaterialTableRecord> parametric =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  const OdDgElementId parametricId = db->addElement(parametric.get(), 0);
  OdDgMaterialMap map = planarMap(0.25);
  map.mode = OdDgMaterialMap::kParametric;
  parametric->setPatternMap(map);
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
  // A parametric mapper's coordinates are over the scale of its transform
  // (a map of size 0.25 makes its largest axis 4 long), a planar one's are
  // not.
  const Case cases[] = {
      {"planar map, rendered", materialId, kOdGiRenderCommand, 1.0, 53, surface.get()},
      {"planar map, shaded", materialId, kOdGiHideOrShadeCommand, 1.0, 53, surface.get()},
      {"parametric map, rendered", parametricId, kOdGiRenderCommand, 0.25, 50, surface.get()},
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
               {materialId, kOdGiStandardDisplay, false},
               {materialId, kOdGiForExtents, false},
               {plainId, kOdGiRenderCommand, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.regen);
    Draw draw(c.regen);
    draw.traits.setMaterial(stubOf(c.material));
    e->worldDraw(&draw);
    EXPECT_FALSE(draw.drawn().empty());
    // Lent for the drawing and taken back.
    EXPECT_EQ(draw.traits.lent, c.lends ? std::vector<OdInt32>{53} : std::vector<OdInt32>{});
    EXPECT_EQ(draw.traits.mapper(), nullptr);
    if (!c.lends)
      continue;
    ASSERT_EQ(draw.traits.transforms.size(), 1u);
    const OdGeMatrix3d& m = draw.traits.transforms[0];
    // One tile per map size (2) from the ellipse's origin.
    EXPECT_TRUE((m * OdGePoint3d(5, 5, 2)).isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE((m * OdGePoint3d(7, 5, 2)).isEqualTo(OdGePoint3d(1, 0, 0)));
    EXPECT_TRUE((m * OdGePoint3d(5, 7, 2)).isEqualTo(OdGePoint3d(0, 1, 0)));
  }
}

// Element to mesh: the sink's collection of polygons, meshes and shells
// with their face data, its reference counting, and the driver's answers
// for the element kinds, with the modeler module's parameters as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "../dgn_testkit/SmartSolidsKit.h"
#include "terrain/DgTerrainElements.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "solids/DgElementToMesh.h"
#include "solids/DgModelerGeometry.h"
#include "solids/DgSurfaceSolid.h"
#include "tables/DgTables.h"

namespace
{
using solidstest::FreshDb;
typedef OdStaticRxObject<OdDgDrawDgElementToMesh> Sink;
const OdString kModule(L"TG_ModelerGeometry");

// A module that says it has a modeler kit, so that the driver overrides
// its parameters for the call.
class KitModule : public DgModelerModule
{
public:
  bool hasModelerKit() const override { return true; }
};
class OtherModule : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};

void unloadAll()
{
  while (odrxDynamicLinker()->unloadModule(kModule))
  {
  }
}

class ElementToMesh : public FreshDb
{
protected:
  void TearDown() override
  {
    unloadAll();
    odDgRegisterModelerGeometryModule();
  }
  OdSmartPtr<OdDgShape3d> square(double size)
  {
    OdSmartPtr<OdDgShape3d> s = addToModel<OdDgShape3d>();
    const OdGePoint3d p[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(size, 0, 0), OdGePoint3d(size, size, 0),
                             OdGePoint3d(0, size, 0), OdGePoint3d(0, 0, 0)};
    for (const OdGePoint3d& q : p)
      s->addVertex(q);
    placed(*s);
    return s;
  }
  // The stored range follows the geometry, so the element is displayed.
  static void placed(OdDgElement& e) { ASSERT_EQ(e.transformBy(OdGeMatrix3d()), eOk); }
  OdResult mesh(OdDgGraphicsElement* e, double deviation = 0.01)
  {
    return odDgDrawElementToMesh(e, vertices, faces, faceData, deviation);
  }
  // Every face-list index names a collected vertex, loop by loop.
  void expectConsistentFaceList() const
  {
    unsigned at = 0;
    while (at < faces.size())
    {
      const int n = std::abs(faces[at]);
      ASSERT_GT(n, 0);
      ASSERT_LE(at + n, faces.size() - 1);
      for (int k = 1; k <= n; ++k)
      {
        EXPECT_GE(faces[at + k], 0);
        EXPECT_LT(faces[at + k], int(vertices.size()));
      }
      at += n + 1;
    }
  }
  int loopCount() const
  {
    int loops = 0;
    for (unsigned at = 0; at < faces.size(); at += std::abs(faces[at]) + 1)
      ++loops;
    return loops;
  }

  OdGePoint3dArray vertices;
  OdDgMeshFaceList faces;
  std::unique_ptr<OdDgMeshFaceData> faceData;
};

OdGiFaceData colouredFaces(const OdCmEntityColor* colours, const OdUInt8* visibility, const OdGeVector3d* normals)
{
  OdGiFaceData d;
  d.setTrueColors(colours);
  d.setVisibility(visibility);
  d.setNormals(normals);
  return d;
}

// A 2 x 3 mesh, which is two cells, then a 4 x 4 square shell with a square
// hole: four face records.
void drawTwoCellsAndAHoledSquare(Sink& sink)
{
  const OdGePoint3d grid[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0),
                              OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0)};
  sink.mesh(2, 3, grid);
  const OdGePoint3d shellPoints[] = {OdGePoint3d(0, 0, 1), OdGePoint3d(4, 0, 1), OdGePoint3d(4, 4, 1),
                                     OdGePoint3d(0, 4, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 1, 1),
                                     OdGePoint3d(2, 2, 1), OdGePoint3d(1, 2, 1)};
  const OdInt32 shellFaces[] = {4, 0, 1, 2, 3, -4, 4, 7, 6, 5};
  sink.shell(8, shellPoints, 10, shellFaces);
}
} // namespace

TEST(MeshSink, PolygonsBecomeFacesWithComputedNormals)
{
  Sink sink;
  const OdGePoint3d tri[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  const OdGePoint3d quad[] = {OdGePoint3d(0, 0, 5), OdGePoint3d(0, 2, 5), OdGePoint3d(2, 2, 5),
                              OdGePoint3d(2, 0, 5)};
  const OdGePoint3d two[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
  sink.polygon(3, tri);
  sink.polygon(2, two);  // too few points: no face
  sink.polygon(4, quad, nullptr);
  const std::vector<OdDgMeshFaceTraits>& r = sink.faceRecords();
  ASSERT_EQ(r.size(), 2u);
  // The library's point-list normal of a loop counter-clockwise seen from
  // +z points to -z; the opposite loop keeps the opposite sign.
  EXPECT_TRUE(r[0].normal.isEqualTo(OdGeVector3d(0, 0, -1)));
  EXPECT_TRUE(r[1].normal.isEqualTo(OdGeVector3d(0, 0, 1)));
  EXPECT_FALSE(r[0].normalGiven);
  EXPECT_TRUE(r[0].visible && r[0].colourInherited && r[0].layerInherited);
}

TEST(MeshSink, MeshesAndShellsAreShiftedAndKeepTheirHoles)
{
  Sink sink;
  const OdGePoint3d first[] = {OdGePoint3d(9, 9, 9), OdGePoint3d(8, 9, 9), OdGePoint3d(9, 8, 9)};
  sink.polygon(3, first);
  drawTwoCellsAndAHoledSquare(sink);

  OdGePoint3dArray v;
  OdDgMeshFaceList f;
  std::unique_ptr<OdDgMeshFaceData> d;
  OdSmartPtr<OdDgElement> none;
  EXPECT_EQ(sink.drawElement(none.get(), v, f, d), eEmptySet);
  // One record per face: the hole belongs to the square's face.
  ASSERT_EQ(sink.faceRecords().size(), 1u + 2u + 1u);
  // drawElement of nothing hands nothing over; read the records instead
  // and draw once more through an element below.
  const std::vector<OdDgMeshFaceTraits>& r = sink.faceRecords();
  // The mesh cell and the square's outer loop run the same way; the
  // square's normal is that of its outer loop, not of its hole.
  EXPECT_TRUE(r[1].normal.isEqualTo(OdGeVector3d(0, 0, -1)));
  EXPECT_TRUE(r[3].normal.isEqualTo(OdGeVector3d(0, 0, -1)));
}

TEST_F(ElementToMesh, SinkFaceListAndArraysOutliveTheSink)
{
  OdSmartPtr<OdDgShape3d> shape = square(2.0);
  OdGePoint3dArray v;
  OdDgMeshFaceList f;
  std::unique_ptr<OdDgMeshFaceData> d;
  {
    Sink sink;
    drawTwoCellsAndAHoledSquare(sink);
    // References the drawing takes and gives back leave the sink alone.
    OdRxObject* object = &sink;
    object->addRef();
    object->addRef();
    object->release();
    object->release();
    object->release();
    EXPECT_EQ(object->numRefs(), 1);
    {
      OdRxObjectPtr held(object);
      EXPECT_EQ(held->numRefs(), 1);
    }
    ASSERT_EQ(sink.drawElement(shape.get(), v, f, d), eOk);
  }
  const OdInt32 expected[] = {4, 0, 1, 4, 3, 4, 1, 2, 5, 4,        // mesh cells
                              4, 6, 7, 8, 9, -4, 10, 13, 12, 11};  // shell, shifted by 6
  const unsigned n = sizeof(expected) / sizeof(expected[0]);
  ASSERT_GT(f.size(), n);
  for (unsigned i = 0; i < n; ++i)
    EXPECT_EQ(f[i], expected[i]) << i;
  // The shape's shell follows, shifted by the 14 vertices before it.
  const int shapeLoop = f[n];
  ASSERT_GE(shapeLoop, 4);
  ASSERT_EQ(f.size(), n + 1 + unsigned(shapeLoop));
  ASSERT_EQ(v.size(), 14u + unsigned(shapeLoop));
  for (int k = 0; k < shapeLoop; ++k)
    EXPECT_GE(f[n + 1 + k], 14);
  EXPECT_EQ(v[14 + 1], OdGePoint3d(2, 0, 0));
  // The shape's traits differ from those of the primitives drawn outside
  // any element: colours and layers get arrays. Every face lies in a plane
  // of z with its loop running the same way, so the normals are shared, as
  // are visibility and mappers.
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->trueColors(), nullptr);
  ASSERT_NE(d->layers(), nullptr);
  EXPECT_EQ(d->normals(), nullptr);
  EXPECT_EQ(d->visibility(), nullptr);
  EXPECT_EQ(d->mappers(), nullptr);
  EXPECT_EQ(d->layers()[0], nullptr);
  // Records: two mesh cells, the holed square, the shape.
  EXPECT_NE(d->layers()[3], nullptr);
  EXPECT_EQ(d->trueColors()[0], d->trueColors()[2]);
  EXPECT_NE(d->trueColors()[2], d->trueColors()[3]);
}

TEST(MeshSink, FaceDataOfTheDrawnPrimitivesDecidesTheArrays)
{
  const OdGePoint3d grid[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0),
                              OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0)};
  const OdCmEntityColor red(255, 0, 0), blue(0, 0, 255);
  const OdCmEntityColor sameColours[] = {red, red};
  const OdCmEntityColor twoColours[] = {red, blue};
  const OdUInt8 bothVisible[] = {1, 1};
  const OdUInt8 oneHidden[] = {1, 0};
  const OdGeVector3d up[] = {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, 1)};
  const OdGeVector3d upAndDown[] = {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, -1)};
  struct Case
  {
    const char* name;
    const OdCmEntityColor* colours;
    const OdUInt8* visibility;
    const OdGeVector3d* normals;
    bool data, colourArray, visibilityArray, normalArray;
  };
  const Case cases[] = {
    // Given colours are no longer inherited: an array even when equal.
    {"same given colours", sameColours, nullptr, up, true, true, false, false},
    {"two colours", twoColours, nullptr, up, true, true, false, false},
    {"all visible, normals given", nullptr, bothVisible, up, false, false, false, false},
    {"one hidden", nullptr, oneHidden, up, true, false, true, false},
    // Normals, given or computed, get an array only when they differ.
    {"normals computed, all alike", nullptr, nullptr, nullptr, false, false, false, false},
    {"normals given, differing", nullptr, nullptr, upAndDown, true, false, false, true},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    Sink sink;
    const OdGiFaceData fd = colouredFaces(k.colours, k.visibility, k.normals);
    sink.mesh(2, 3, grid, nullptr, &fd);
    std::unique_ptr<OdDgMeshFaceData> d = OdDgMeshFaceData::fromRecords(sink.faceRecords());
    ASSERT_EQ(d != nullptr, k.data);
    if (!d)
      continue;
    EXPECT_EQ(d->trueColors() != nullptr, k.colourArray);
    EXPECT_EQ(d->visibility() != nullptr, k.visibilityArray);
    EXPECT_EQ(d->normals() != nullptr, k.normalArray);
    if (k.colourArray)
    {
      EXPECT_EQ(d->trueColors()[1], k.colours[1]);
    }
    if (k.visibilityArray)
    {
      EXPECT_EQ(d->visibility()[1], 0);
    }
    if (k.normalArray)
    {
      EXPECT_TRUE(d->normals()[1].isEqualTo(k.normals[1]));
    }
  }
  EXPECT_EQ(OdDgMeshFaceData::fromRecords({}), nullptr);
}

TEST(MeshSink, LayersMaterialsTransparenciesAndMappersAreReadPerFace)
{
  const OdGePoint3d grid[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0),
                              OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0)};
  // Any distinct addresses serve as the ids of two layers and materials.
  static int ids[4];
  OdDbStub* const layers[] = {reinterpret_cast<OdDbStub*>(&ids[0]), reinterpret_cast<OdDbStub*>(&ids[1])};
  OdDbStub* const materials[] = {reinterpret_cast<OdDbStub*>(&ids[2]), reinterpret_cast<OdDbStub*>(&ids[2])};
  const OdGiTransparency clear, half = OdGiTransparency::alpha(128);
  const OdGiTransparency transparencies[] = {half, clear};
  OdGiMapper planar, tiled;
  tiled.setProjection(2);
  const OdGiMapper mappers[] = {tiled, planar};
  OdGiFaceData fd;
  fd.setLayers(layers);
  fd.setMaterials(materials);
  fd.setTransparency(transparencies);
  fd.setMappers(mappers);

  Sink sink;
  sink.mesh(2, 3, grid, nullptr, &fd);
  const std::vector<OdDgMeshFaceTraits>& r = sink.faceRecords();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].layer, layers[1]);
  EXPECT_EQ(r[0].material, materials[0]);
  EXPECT_EQ(r[0].transparency.alpha(), 128);
  EXPECT_EQ(r[0].mapper.projection(), 2);
  EXPECT_FALSE(r[0].layerInherited || r[0].materialInherited || r[0].transparencyInherited || r[0].mapperInherited);

  // Given values are no longer inherited: each gets its array, even the
  // materials, which are alike.
  std::unique_ptr<OdDgMeshFaceData> d = OdDgMeshFaceData::fromRecords(r);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->layerIds(), nullptr);
  EXPECT_EQ(d->layerIds()[0], layers[0]);
  EXPECT_EQ(d->layerIds()[1], layers[1]);
  ASSERT_NE(d->materials(), nullptr);
  EXPECT_EQ(d->materials()[1], materials[1]);
  ASSERT_NE(d->transparency(), nullptr);
  EXPECT_EQ(d->transparency()[1].alpha(), clear.alpha());
  ASSERT_NE(d->mappers(), nullptr);
  EXPECT_EQ(d->mappers()[1].projection(), planar.projection());
}

TEST(MeshSink, AGivenPolygonNormalIsTheFaceNormal)
{
  const OdGePoint3d tri[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  struct Case
  {
    const char* name;
    bool hasNormal;
    OdGeVector3d normal;
    OdGeVector3d expected;
    bool given;
  };
  // Without a normal the loop's own is computed (-z for this loop).
  const Case cases[] = {
    {"given, not unit", true, OdGeVector3d(0, 0, 5), OdGeVector3d(0, 0, 1), true},
    {"given, tilted", true, OdGeVector3d(0, 3, 4), OdGeVector3d(0, 0.6, 0.8), true},
    {"of no length", true, OdGeVector3d(0, 0, 0), OdGeVector3d(0, 0, -1), false},
    {"none", false, OdGeVector3d(), OdGeVector3d(0, 0, -1), false},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    Sink sink;
    sink.polygon(3, tri, k.hasNormal ? &k.normal : nullptr);
    ASSERT_EQ(sink.faceRecords().size(), 1u);
    EXPECT_TRUE(sink.faceRecords()[0].normal.isEqualTo(k.expected)) << sink.faceRecords()[0].normal.z;
    EXPECT_EQ(sink.faceRecords()[0].normalGiven, k.given);
  }
}

TEST(MeshSink, FacesDrawnWithDifferentMappersGetAMapperArray)
{
  const OdGePoint3d tri[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  OdGiMapper planar, tiled;
  tiled.setProjection(2);
  tiled.setUTiling(3);
  struct Case
  {
    const char* name;
    const OdGiMapper* second;
    bool mapperArray;
  };
  const Case cases[] = {{"same mapper", &planar, false}, {"two mappers", &tiled, true}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    Sink sink;
    sink.setMapper(&planar);
    sink.polygon(3, tri);
    sink.setMapper(k.second);
    sink.polygon(3, tri);
    std::unique_ptr<OdDgMeshFaceData> d = OdDgMeshFaceData::fromRecords(sink.faceRecords());
    ASSERT_EQ(d != nullptr, k.mapperArray);
    if (!d)
      continue;
    ASSERT_NE(d->mappers(), nullptr);
    EXPECT_EQ(d->mappers()[0].projection(), 1);
    EXPECT_EQ(d->mappers()[1].projection(), 2);
    EXPECT_EQ(d->mappers()[1].uTiling(), 3);
  }
}

TEST(MeshSink, ShellLoopsPastTheListOrItsVerticesEndTheShell)
{
  const OdGePoint3d p[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  struct Case
  {
    std::vector<OdInt32> faces;
    std::size_t records;
  };
  const Case cases[] = {
    {{3, 0, 1, 2}, 1},
    {{3, 0, 1, 2, 3, 0, 1}, 1},   // the second loop runs past the list
    {{3, 0, 1, 7}, 0},            // a vertex the shell lacks
    {{3, 0, 1, -1}, 0},
    {{0, 1, 2}, 0},               // an empty loop
    {{3, 0, 1, 2, INT32_MIN, 0, 1, 2}, 1},  // a count without a size
    {{INT32_MIN, 0, 1, 2}, 0},
    {{-3, 0, 1, 2}, 0},           // a hole of no face
  };
  for (const Case& k : cases)
  {
    Sink sink;
    sink.shell(3, p, OdInt32(k.faces.size()), k.faces.data());
    EXPECT_EQ(sink.faceRecords().size(), k.records);
  }
}

TEST_F(ElementToMesh, ShellFaceDataIsReadPerFaceAndHolesShareTheirFace)
{
  // Two squares side by side, the first with a square hole, then a
  // triangle: three faces and one hole in the list.
  const OdGePoint3d p[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0),
                           OdGePoint3d(0, 4, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0),
                           OdGePoint3d(2, 2, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(5, 0, 0),
                           OdGePoint3d(9, 0, 0), OdGePoint3d(9, 4, 0), OdGePoint3d(5, 4, 0)};
  const OdCmEntityColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  // Exactly one entry per face: a reader that counted the hole would take
  // blue for the second square and read past the arrays for the triangle.
  const OdCmEntityColor colours[] = {red, green, blue};
  const OdUInt8 visibility[] = {1, 0, 1};
  struct Case
  {
    const char* name;
    std::vector<OdInt32> faces;
    std::vector<OdInt32> expected;  // the collected face list
  };
  const Case cases[] = {
    {"hole after its face",
     {4, 0, 1, 2, 3, -4, 4, 7, 6, 5, 4, 8, 9, 10, 11, 3, 8, 9, 10},
     {4, 0, 1, 2, 3, -4, 4, 7, 6, 5, 4, 8, 9, 10, 11, 3, 8, 9, 10}},
    // A hole before any face belongs to nothing and is left out.
    {"hole before any face",
     {-4, 4, 7, 6, 5, 4, 0, 1, 2, 3, 4, 8, 9, 10, 11, 3, 8, 9, 10},
     {4, 0, 1, 2, 3, 4, 8, 9, 10, 11, 3, 8, 9, 10}},
  };
  OdSmartPtr<OdDgShape3d> shape = square(1.0);
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    Sink sink;
    OdGiFaceData fd;
    fd.setTrueColors(colours);
    fd.setVisibility(visibility);
    sink.shellProc(12, p, OdInt32(k.faces.size()), k.faces.data(), nullptr, &fd);
    const std::vector<OdDgMeshFaceTraits> r = sink.faceRecords();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].colour, red);
    EXPECT_EQ(r[1].colour, green);
    EXPECT_EQ(r[2].colour, blue);
    EXPECT_TRUE(r[0].visible);
    EXPECT_FALSE(r[1].visible);
    EXPECT_TRUE(r[2].visible);
    // The shape drawn after the shell adds one face; the handed-over face
    // data lines up with the faces of the handed-over list.
    OdGePoint3dArray v;
    OdDgMeshFaceList f;
    std::unique_ptr<OdDgMeshFaceData> d;
    ASSERT_EQ(sink.drawElement(shape.get(), v, f, d), eOk);
    ASSERT_GT(f.size(), k.expected.size());
    for (std::size_t i = 0; i < k.expected.size(); ++i)
      EXPECT_EQ(f[unsigned(i)], k.expected[i]) << i;
    int positive = 0;
    for (unsigned at = 0; at < f.size(); at += unsigned(std::abs(f[at])) + 1)
      positive += f[at] > 0 ? 1 : 0;
    EXPECT_EQ(positive, 4);
    EXPECT_EQ(sink.faceRecords().size(), 4u);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->trueColors(), nullptr);
    ASSERT_NE(d->visibility(), nullptr);
    EXPECT_EQ(d->trueColors()[1], green);
    EXPECT_EQ(d->trueColors()[2], blue);
    EXPECT_EQ(d->visibility()[1], 0);
    EXPECT_EQ(d->visibility()[3], 1);
  }
}

namespace
{
// Draws one triangle, holding references to what it draws into, then
// throws when asked to.
class Triangle : public OdGiDrawable
{
public:
  bool fail = false;
  mutable int drawn = 0;
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    ++drawn;
    OdRxObjectPtr held(dynamic_cast<OdRxObject*>(wd));
    OdRxObjectPtr again(held);
    EXPECT_FALSE(held.isNull());
    const OdGePoint3d p[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
    wd->geometry().polygon(3, p);
    if (fail)
      throw OdError(eInvalidInput);
    return true;
  }
};
} // namespace

TEST(MeshSink, AFailingDrawableEndsItsOwnDrawingOnly)
{
  Sink sink;
  OdStaticRxObject<Triangle> good, bad;
  bad.fail = true;
  sink.draw(&bad);
  sink.draw(&good);
  EXPECT_EQ(bad.drawn, 1);
  EXPECT_EQ(good.drawn, 1);
  // Both triangles were collected: what the failing one drew before it
  // threw stays, and the sink is intact for the next one.
  EXPECT_EQ(sink.faceRecords().size(), 2u);
  EXPECT_EQ(static_cast<OdRxObject*>(&sink)->numRefs(), 1);
}

TEST(MeshSink, AnswersShadingAndItsDeviation)
{
  Sink sink;
  EXPECT_EQ(sink.regenType(), kOdGiHideOrShadeCommand);
  sink.setDeviation(0.125);
  EXPECT_EQ(sink.deviation(kOdGiMaxDevForCurve, OdGePoint3d()), 0.125);
  EXPECT_EQ(sink.deviation(kOdGiMaxDevForFacet, OdGePoint3d(5, 5, 5)), 0.125);
}

TEST_F(ElementToMesh, KindsThatCannotBeMeshedAreRefusedAndLoadNothing)
{
  OdSmartPtr<OdDgLine3d> line = addToModel<OdDgLine3d>();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  odDgRegisterModelerGeometryModule();
  unloadAll();
  OdSmartPtr<OdDgLineString3d> lineString = addToModel<OdDgLineString3d>();
  lineString->addVertex(OdGePoint3d(0, 0, 0));
  lineString->addVertex(OdGePoint3d(1, 0, 0));
  lineString->addVertex(OdGePoint3d(1, 1, 0));
  OdSmartPtr<OdDgArc3d> arc = addToModel<OdDgArc3d>();
  OdSmartPtr<OdDgPointString3d> points = addToModel<OdDgPointString3d>();
  for (OdDgGraphicsElement* e : {static_cast<OdDgGraphicsElement*>(line.get()),
                                 static_cast<OdDgGraphicsElement*>(lineString.get()),
                                 static_cast<OdDgGraphicsElement*>(arc.get()),
                                 static_cast<OdDgGraphicsElement*>(points.get())})
  {
    SCOPED_TRACE(e->getElementType());
    EXPECT_EQ(mesh(e), eNotThatKindOfClass);
    EXPECT_TRUE(odrxDynamicLinker()->getModule(kModule).isNull());
    EXPECT_TRUE(vertices.isEmpty() && faces.isEmpty());
  }
  EXPECT_EQ(mesh(nullptr), eNullObjectPointer);
}

TEST_F(ElementToMesh, EmptyCellGivesEmptySetAndLeavesTheModuleAsItWas)
{
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  odDgRegisterModelerGeometryModule();
  OdRxModulePtr m = odrxDynamicLinker()->loadModule(kModule, true);
  DgModelerModule* modeler = dynamic_cast<DgModelerModule*>(m.get());
  ASSERT_NE(modeler, nullptr);
  OdDgModelerRenderParams before;
  modeler->getRenderParams(before);
  EXPECT_EQ(mesh(cell.get()), eEmptySet);
  OdDgModelerRenderParams after;
  modeler->getRenderParams(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(DgModelerModule::effectiveRenderParams(true), before);
}

TEST_F(ElementToMesh, ShapeConeAndSurfaceGiveVerticesFacesAndFaceData)
{
  OdSmartPtr<OdDgShape3d> shape = square(3.0);
  OdSmartPtr<OdDgCone> cone = addToModel<OdDgCone>();
  cone->setCenter1(OdGePoint3d(0, 0, 0));
  cone->setCenter2(OdGePoint3d(0, 0, 8));
  ASSERT_EQ(cone->setRadius1(2), eOk);
  ASSERT_EQ(cone->setRadius2(1), eOk);
  cone->setCapped(true);
  OdSmartPtr<OdDgBSplineSurface> surface = addToModel<OdDgBSplineSurface>();
  OdGePoint3dArray poles;
  for (int v = 0; v < 2; ++v)
    for (int u = 0; u < 3; ++u)
      poles.push_back(OdGePoint3d(u, v, u * v));
  const double ku[] = {0, 0, 0, 1, 1, 1};
  const double kv[] = {0, 0, 1, 1};
  ASSERT_EQ(surface->setBSplineSurfaceData(3, 2, false, false, false, 3, 2, poles, OdGeDoubleArray(),
                                           OdGeKnotVector(6, ku), OdGeKnotVector(4, kv)),
            eOk);
  OdSmartPtr<OdDgEllipse3d> ellipse = addToModel<OdDgEllipse3d>();
  ASSERT_EQ(ellipse->setOrigin(OdGePoint3d(1, 1, 0)), eOk);
  ASSERT_EQ(ellipse->setPrimaryAxis(3.0), eOk);
  ASSERT_EQ(ellipse->setSecondaryAxis(2.0), eOk);
  placed(*cone);
  placed(*surface);
  placed(*ellipse);
  struct Case
  {
    const char* name;
    OdDgGraphicsElement* element;
    unsigned minLoops;
    bool faceData;  // one flat face shares everything: no face data
  };
  const Case cases[] = {{"shape", shape.get(), 1, false}, {"cone", cone.get(), 3, true},
                        {"surface", surface.get(), 2, true}, {"ellipse", ellipse.get(), 1, false}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    vertices.clear();
    faces.clear();
    ASSERT_EQ(mesh(k.element, 0.01), eOk);
    EXPECT_GT(vertices.size(), 2u);
    EXPECT_GE(faces.size(), 3u);
    expectConsistentFaceList();
    EXPECT_GE(unsigned(loopCount()), k.minLoops);
    EXPECT_EQ(faceData != nullptr, k.faceData);
    if (faceData)
    {
      EXPECT_NE(faceData->normals(), nullptr);
    }
  }
  // The shape's one face holds its five vertices as drawn.
  ASSERT_EQ(mesh(shape.get()), eOk);
  ASSERT_GE(faces.size(), 5u);
  EXPECT_EQ(unsigned(faces[0]) + 1, faces.size());
  EXPECT_EQ(vertices[2], OdGePoint3d(3, 3, 0));
  EXPECT_EQ(faceData, nullptr);
}

TEST_F(ElementToMesh, SurfacesSolidsAndCellsAreTakenWhatTheyDraw)
{
  // Their drawing decides what is collected; they are never refused.
  OdSmartPtr<OdDgSolid> solid = addToModel<OdDgSolid>();
  OdSmartPtr<OdDgSurface> surface = addToModel<OdDgSurface>();
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  for (OdDgGraphicsElement* e : {static_cast<OdDgGraphicsElement*>(solid.get()),
                                 static_cast<OdDgGraphicsElement*>(surface.get()),
                                 static_cast<OdDgGraphicsElement*>(cell.get())})
  {
    SCOPED_TRACE(e->getElementType());
    const OdResult r = mesh(e);
    EXPECT_TRUE(r == eOk || r == eEmptySet) << r;
    if (r == eEmptySet)
      EXPECT_TRUE(vertices.size() <= 2 || faces.size() < 3);
    else
      expectConsistentFaceList();
  }
}

TEST_F(ElementToMesh, OpenBSplineCurveIsRefusedAndClosedOneIsDrawn)
{
  OdSmartPtr<OdDgBSplineCurve3d> curve = addToModel<OdDgBSplineCurve3d>();
  ASSERT_EQ(curve->setFromNurbCurve(OdGeNurbCurve3d(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)))),
            eOk);
  placed(*curve);
  ASSERT_FALSE(curve->getClosedFlag());
  EXPECT_EQ(mesh(curve.get()), eNotThatKindOfClass);
  ASSERT_EQ(curve->setClosedFlag(true), eOk);
  EXPECT_EQ(mesh(curve.get()), eOk);
  EXPECT_GT(vertices.size(), 2u);
  expectConsistentFaceList();
}

TEST_F(ElementToMesh, ModuleOfAnotherClassIsRefusedAndKeepsNoLoad)
{
  unloadAll();
  odrxDynamicLinker()->registerStaticModule(kModule, &OdRxStaticModule<OtherModule>::createModule);
  OdSmartPtr<OdDgShape3d> shape = square(1.0);
  EXPECT_EQ(mesh(shape.get()), eNotThatKindOfClass);
  EXPECT_TRUE(vertices.isEmpty());
  EXPECT_TRUE(odrxDynamicLinker()->getModule(kModule).isNull());
}

TEST_F(ElementToMesh, ModuleStaysLoadedWithOneLoadWhateverTheNumberOfCalls)
{
  unloadAll();
  odDgRegisterModelerGeometryModule();
  OdSmartPtr<OdDgShape3d> shape = square(1.0);
  ASSERT_EQ(mesh(shape.get()), eOk);
  EXPECT_FALSE(odrxDynamicLinker()->getModule(kModule).isNull());
  const OdUInt32 loads = odrxDynamicLinker()->numLoads(kModule);
  EXPECT_EQ(loads, 1u);
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(mesh(shape.get()), eOk);
  EXPECT_EQ(odrxDynamicLinker()->numLoads(kModule), loads);
}

TEST_F(ElementToMesh, ModelerParametersComeBackAfterAnOverriddenCall)
{
  unloadAll();
  odrxDynamicLinker()->registerStaticModule(kModule, &OdRxStaticModule<KitModule>::createModule);
  OdRxModulePtr m = odrxDynamicLinker()->loadModule(kModule, true);
  DgModelerModule* modeler = dynamic_cast<DgModelerModule*>(m.get());
  ASSERT_NE(modeler, nullptr);
  ASSERT_TRUE(modeler->hasModelerKit());
  OdDgModelerRenderParams before;
  before.deviation = 0.75;
  before.gridLineLimit = 12;
  modeler->setRenderParams(&before);
  OdSmartPtr<OdDgShape3d> shape = square(1.0);
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  for (OdDgGraphicsElement* e : {static_cast<OdDgGraphicsElement*>(shape.get()),
                                 static_cast<OdDgGraphicsElement*>(cell.get())})
  {
    mesh(e, 0.001);
    OdDgModelerRenderParams after;
    modeler->getRenderParams(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(DgModelerModule::effectiveRenderParams(false), before);
  }
  const OdDgModelerRenderParams defaults;
  modeler->setRenderParams(&defaults);
}

namespace
{
// A shape that notes the modeler parameters in force on its thread while
// it is drawn, as a body the module facets would take them.
class ParameterSpyShape : public OdDgShape3d
{
public:
  mutable bool drawn = false;
  mutable OdDgModelerRenderParams seen;
  mutable OdDgModelerRenderParams seenAcis;
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    drawn = true;
    seen = DgModelerModule::effectiveRenderParams(false);
    seenAcis = DgModelerModule::effectiveRenderParams(true);
    return OdDgShape3d::subWorldDraw(wd);
  }
};

// A graphics record of a type no class of ours takes, which loads as a
// proxy of a graphics element.
OdDgElementPtr proxyGraphic()
{
  std::vector<OdUInt8> rec(112, 0);
  rec[4] = 200;
  rec[7] = 0x10;
  rec[8] = rec[12] = 54;
  rec[108] = 7;
  rec[109] = 9;
  return odDgCreateElementFromRecord(rec);
}
} // namespace

TEST_F(ElementToMesh, TheCallsDeviationIsInForceWhileTheElementDraws)
{
  struct Case
  {
    const char* name;
    bool kit;
  };
  // Without a modeler kit nothing is faceted by the module: its parameters
  // stay as they are during the call too.
  const Case cases[] = {{"module with a kit", true}, {"module without a kit", false}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    unloadAll();
    if (k.kit)
      odrxDynamicLinker()->registerStaticModule(kModule, &OdRxStaticModule<KitModule>::createModule);
    else
      odDgRegisterModelerGeometryModule();
    OdRxModulePtr m = odrxDynamicLinker()->loadModule(kModule, true);
    DgModelerModule* modeler = dynamic_cast<DgModelerModule*>(m.get());
    ASSERT_NE(modeler, nullptr);
    OdDgModelerRenderParams before;
    before.deviation = 0.75;
    before.gridLineLimit = 12;
    modeler->setRenderParams(&before);
    ASSERT_TRUE(before.deviationFromContext);

    OdSmartPtr<ParameterSpyShape> spy = OdRxObjectImpl<ParameterSpyShape>::createObject();
    db->addElement(spy.get(), 0, model->elementId());
    for (const OdGePoint3d& q : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                 OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0)})
      spy->addVertex(q);
    placed(*spy);
    EXPECT_EQ(mesh(spy.get(), 0.001), eOk);
    ASSERT_TRUE(spy->drawn);
    OdDgModelerRenderParams during = before;
    if (k.kit)
    {
      during.deviation = 0.001;
      during.deviationFromContext = false;
    }
    EXPECT_EQ(spy->seen, during);
    EXPECT_EQ(spy->seenAcis, during);
    // Afterwards the thread sees the module's own parameters again.
    OdDgModelerRenderParams after;
    modeler->getRenderParams(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(DgModelerModule::effectiveRenderParams(false), before);
    const OdDgModelerRenderParams defaults;
    modeler->setRenderParams(&defaults);
  }
}

TEST_F(ElementToMesh, TerrainsAndGraphicProxiesAreMeshedAndOtherElementsRefused)
{
  OdSmartPtr<OdDgTerrain> terrain = addToModel<OdDgTerrain>();
  OdDgElementPtr proxy = proxyGraphic();
  ASSERT_FALSE(proxy.isNull());
  ASSERT_EQ(proxy->isA(), OdDgProxyGraphicsElement::desc());
  OdSmartPtr<OdDgTerrainControlElement> control = OdDgTerrainControlElement::createObject();
  struct Case
  {
    const char* name;
    OdDgElement* element;
    bool meshable;
  };
  const Case cases[] = {{"terrain", terrain.get(), true},
                        {"proxy of a graphics element", proxy.get(), true},
                        {"element that is no graphics element", control.get(), false}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    unloadAll();
    odDgRegisterModelerGeometryModule();
    const OdResult r = odDgDrawElementToMesh(k.element, vertices, faces, faceData, 0.01);
    if (!k.meshable)
    {
      EXPECT_EQ(r, eNotThatKindOfClass);
      EXPECT_TRUE(odrxDynamicLinker()->getModule(kModule).isNull());
      continue;
    }
    // Accepted: the module was loaded and the element drawn; neither draws
    // a mesh here (no terrain data, no cached graphics).
    EXPECT_EQ(r, eEmptySet);
    EXPECT_FALSE(odrxDynamicLinker()->getModule(kModule).isNull());
  }
}

// The public mesh classes: access checks, extents, drawing into a
// recording draw, explode into shapes, transformation and conversion.
#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "elements/DgCmColor.h"
#include "tables/DgColorTable.h"
#include "elements/DgElementCopy.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "storage/DgIdMapping.h"
#include "MeshTestSupport.h"
#include "OdMutex.h"

#include <functional>
#include <thread>
#include "geometry/DgColorTableElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

using namespace meshtest;

namespace
{
// The fixture adds nothing to MeshDb, which supplies db, services and add<>(). Tests that need
// database behaviour such as flags, tables or levels take their mesh from add<>(), and the others
// use createObject() for a mesh that stands alone.
class DgMeshElements : public MeshDb
{
};

// Traits that keep the fill type they were given.
class FillTraits : public OdGiSubEntityTraits
{
public:
  // Starts as kOdGiFillNever, the same value a shaded list draw ends on, so the final value alone
  // can't show that filling was ever switched on. That is what history is for.
  OdGiFillType fill = kOdGiFillNever;
  // The fill types in the order they were set. An empty list means the draw left the fill type
  // alone, which is different from setting it and putting it back.
  std::vector<OdGiFillType> history;
  void setColor(OdUInt16) override {}
  void setTrueColor(const OdCmEntityColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setFillType(OdGiFillType f) override
  {
    fill = f;
    history.push_back(f);
  }
  void setLineWeight(int) override {}
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency&) override {}
  void setDrawFlags(OdUInt32) override {}
  void setMaterial(OdDbStub*) override {}
  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override { return OdCmEntityColor(); }
  OdDbStub* layer() const override { return nullptr; }
  OdDbStub* lineType() const override { return nullptr; }
  OdGiFillType fillType() const override { return fill; }
  int lineWeight() const override { return 0; }
  double lineTypeScale() const override { return 1.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  OdGiTransparency transparency() const override { return OdGiTransparency(); }
  OdUInt32 drawFlags() const override { return 0; }
  OdDbStub* material() const override { return nullptr; }
};

class TraitsDraw : public dgntest::RecordingDraw
{
public:
  using dgntest::RecordingDraw::RecordingDraw;
  // The override is const but has to hand out a reference the mesh can write through, so traits is
  // mutable. The test reads the same object back after worldDraw.
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable FillTraits traits;
};

// The vertices of a shape piece, read from its record bytes: count at
// 108, points from 116.
std::vector<OdGePoint3d> shapeVertices(const OdRxObjectPtr& piece)
{
  // The cast gives null both for a null pointer and for an object that is not an element. Either
  // way the caller gets an empty list, so a wrong piece shows up as a wrong vertex count and not
  // as a crash in this helper.
  const OdDgElement* e = dynamic_cast<const OdDgElement*>(piece.get());
  std::vector<OdGePoint3d> out;
  if (!e)
    return out;
  const OdDgByteArray& r = e->recordBytes();
  const OdUInt32 n = u32(r, 108);
  // Each vertex is three doubles, 24 bytes, so vertex 2 starts at 116 + 48 = 164 with y at 172 and
  // z at 180. A change in the record layout has to be followed here, in the count's offset and in
  // the stride.
  for (OdUInt32 i = 0; i < n; ++i)
    out.push_back(OdGePoint3d(f64(r, 116 + 24 * i), f64(r, 124 + 24 * i), f64(r, 132 + 24 * i)));
  return out;
}

// Builds the vertices of one face in the given order and sets only their point indices. Colour,
// normal and the other members keep the defaults of VertexData, so a test that needs them sets
// them on the result before addFace or setFace.
std::vector<OdDgMesh::VertexData> face(std::initializer_list<OdInt32> points)
{
  std::vector<OdDgMesh::VertexData> f;
  for (OdInt32 p : points)
  {
    f.emplace_back();
    f.back().pointIndex = p;
  }
  return f;
}

// A draw through a drawing context that keeps how many face colours each
// shell was handed.
class ShellColourGeometry : public dgntest::RecordingGeometry
{
public:
  // One entry per shell call, so its size also tells how many shells were drawn.
  std::vector<std::size_t> faceColours;
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* list, const OdGiEdgeData* e,
             const OdGiFaceData* f, const OdGiVertexData* vd) override
  {
    // The base class records the shell first, so the points and faces stay available to the test
    // beside the colour count.
    dgntest::RecordingGeometry::shell(n, v, size, list, e, f, vd);
    std::size_t faces = 0;
    // The face list is a run of groups, each a vertex count followed by that many indices, so the
    // step is the count plus one. For {3, 0, 2, 3, 3, 0, 3, 1} the walk visits 0 and 4, stops at 8
    // and finds two faces. It relies on counts that are not negative.
    for (OdInt32 i = 0; i < size; i += list[i] + 1)
      ++faces;
    // The interface passes the colours as a bare pointer without a length, so the number of faces
    // stands for the number of colours. Zero means that no face colours were handed over at all.
    faceColours.push_back(f && f->trueColors() ? faces : 0);
  }
};

// A draw through a drawing context whose geometry (and, for the second
// form, traits) keep what the tests look at.
template <class Geometry> class GeometryDraw : public dgntest::RecordingDraw
{
public:
  // The recorder keeps the address of this draw, so an instance has to stay where it was
  // constructed. The assignment sits in the constructor body because geom exists only by then.
  GeometryDraw() { geom.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geom; }
  OdGiGeometry& rawGeometry() const override { return geom; }
  OdGiContext* context() const override { return ctx; }
  mutable Geometry geom;
  // Null unless a test sets it, and null is how the tests draw without a DGN drawing context. The
  // pointer does not own the context, so the test's smart pointer has to outlive the draw.
  OdGiContext* ctx = nullptr;
};

// Adds replaceable traits to GeometryDraw, for tests that must hand the mesh auxiliary data or a
// plot style through the traits as well as look at the geometry it draws.
template <class Geometry, class Traits> class GeometryTraitsDraw : public GeometryDraw<Geometry>
{
public:
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable Traits traits;
};

using ContextDraw = GeometryDraw<ShellColourGeometry>;

// Adds nothing to its base. It gives the tests a class they can create as
// OdRxObjectImpl<PrintContext>, which supplies the reference counting, and hold in a smart pointer
// attached with kOdRxAttach.
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};
class ScreenContext : public OdGiContextForDgDatabase
{
};

// Column goes to x, row to y and their product to z, so points at different places in a grid
// differ and swapped rows and columns show. Row 1, column 2 gives (2, 1, 2), while row 2, column 1
// gives (1, 2, 2).
OdGePoint3d gridPoint(OdUInt32 r, OdUInt32 c) { return OdGePoint3d(c, r, r * c); }

// Works for both grid classes. The size has to be set first, because setPoint addresses a row and
// column that must already exist; after that the loops write each point of the grid.
template <class Grid> void fillGrid(Grid& g, OdUInt32 rows, OdUInt32 columns)
{
  g.setGridSize(rows, columns);
  for (OdUInt32 r = 0; r < rows; ++r)
    for (OdUInt32 c = 0; c < columns; ++c)
      g.setPoint(r, c, gridPoint(r, c));
}
} // namespace

TEST_F(DgMeshElements, TypesExtentsAndIndexErrorsFollowTheForm)
{
  struct Case
  {
    OdDgElementPtr mesh;
    int subtype;
  };
  // The six forms are made outside a database and left empty, so the loop below sees the type
  // numbers and extents of a mesh with no content.
  const Case cases[] = {{OdDgMeshFaceLoops::createObject(), 1},    {OdDgMeshPointCloud::createObject(), 2},
                        {OdDgMeshTriangleList::createObject(), 3}, {OdDgMeshQuadList::createObject(), 4},
                        {OdDgMeshTriangleGrid::createObject(), 5}, {OdDgMeshQuadGrid::createObject(), 6}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.mesh->getElementType(), 105);
    EXPECT_EQ(c.mesh->getElementSubType(), c.subtype);
    OdGeExtents3d ext;
    EXPECT_EQ(c.mesh->getGeomExtents(ext), eOk);
    // An empty mesh reports eOk but leaves the extents inverted, with the minimum at 1e20 above
    // the maximum at -1e20. A caller therefore can't take eOk as proof of a usable box and has to
    // check the extents themselves.
    EXPECT_EQ(ext.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
    EXPECT_EQ(ext.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));
  }
  // OdDgMesh is only the common base of the six forms, so its class descriptor has nothing to
  // create and returns null.
  EXPECT_TRUE(OdDgMesh::desc()->create().isNull());

  // Face-loop extents include points no face uses; the point cloud's
  // extents for a view stay invalid.
  OdSmartPtr<OdDgMeshFaceLoops> loops = OdDgMeshFaceLoops::createObject();
  loops->addPoint(OdGePoint3d(0, 0, 0));
  loops->addPoint(OdGePoint3d(5, -1, 2));
  OdGeExtents3d ext;
  ASSERT_EQ(loops->getGeomExtents(ext), eOk);
  // The maximum is taken per axis: x = 5 and z = 2 come from the second point, but y = 0 comes
  // from the first because the second has y = -1.
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(5, 0, 2));
  OdSmartPtr<OdDgMeshPointCloud> cloud = OdDgMeshPointCloud::createObject();
  for (int i = 0; i < 5; ++i)
    cloud->addPoint(OdGePoint3d(i, i, i));
  // ext still holds the face-loop box from above, so finding the inverted values afterwards shows
  // that the call resets its argument and does not merely leave it alone.
  EXPECT_EQ(cloud->subGetGeomExtentsForView(OdDgElementId(), ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
  ASSERT_EQ(cloud->getGeomExtents(ext), eOk);
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(4, 4, 4));
  // Deleting point 5 of five: 40 for the cloud, 5 for face loops.
  EXPECT_OD_ERROR(cloud->deletePoint(5), eWrongDatabase);
  // Two points are there already, so three more make five, and index 5 is one past the end just as
  // it is for the cloud.
  for (int i = 0; i < 3; ++i)
    loops->addPoint(OdGePoint3d());
  EXPECT_OD_ERROR(loops->deletePoint(5), eInvalidInput);
  OdSmartPtr<OdDgMeshQuadGrid> grid = OdDgMeshQuadGrid::createObject();
  grid->setGridSize(2, 3);
  // With 2 rows and 3 columns the valid columns are 0 to 2, so column 3 is the first one refused.
  EXPECT_OD_ERROR(grid->getPoint(0, 3), eInvalidInput);
}

TEST_F(DgMeshElements, ChangesNeedWriteAccessAndMarkGraphicsAsTheFormSays)
{
  OdSmartPtr<OdDgMeshQuadGrid> quad = add<OdDgMeshQuadGrid>();
  OdSmartPtr<OdDgMeshTriangleGrid> tri = add<OdDgMeshTriangleGrid>();
  OdSmartPtr<OdDgMeshFaceLoops> loops = add<OdDgMeshFaceLoops>();
  // Adding an element may already have set these flags. Both are cleared here so that what the
  // loop below finds can only come from the three changes in between.
  for (OdDgElement* e : {static_cast<OdDgElement*>(quad.get()), static_cast<OdDgElement*>(tri.get()),
                         static_cast<OdDgElement*>(loops.get())})
    e->setRecordFlags(OdDgRecordFlags::kGraphicsChanged | OdDgRecordFlags::kModified, false);
  tri->setGridSize(2, 2);
  quad->setGridSize(2, 2);
  loops->addPoint(OdGePoint3d());
  // Every change passes the write gate, which marks the element modified.
  for (OdDgElement* e : {static_cast<OdDgElement*>(quad.get()), static_cast<OdDgElement*>(tri.get()),
                         static_cast<OdDgElement*>(loops.get())})
  {
    EXPECT_TRUE(e->isModified());
    EXPECT_TRUE(e->recordFlags() & OdDgRecordFlags::kGraphicsChanged);
  }

  // The mesh stays in the database and only its open mode changes. The refused addRow must not
  // have touched the grid before it failed, so the row count is still the 2 set above.
  tri->setOpenMode(kDgForRead);
  EXPECT_OD_ERROR(tri->addRow(), eNotOpenForWrite);
  EXPECT_EQ(tri->getRowsCount(), 2u);
}

TEST_F(DgMeshElements, ListsDrawClosedPolygonsFilledWhileShading)
{
  OdSmartPtr<OdDgMeshTriangleList> list = OdDgMeshTriangleList::createObject();
  const OdGePoint3d a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  list->addTriangle({{a, b, c}});
  for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiRenderCommand})
  {
    // A fresh draw for each regeneration type keeps the polygon count and the fill history of one
    // pass out of the next.
    TraitsDraw draw(regen);
    EXPECT_TRUE(list->worldDraw(&draw));
    ASSERT_EQ(draw.count("polygon"), 1u);
    // The polygon repeats its first vertex at the end, so a triangle arrives as four points, and
    // the quad further down as five.
    EXPECT_EQ(draw.drawn()[0].points, (std::vector<OdGePoint3d>{a, b, c, a}));
    // For a shaded draw the fill is switched on before the polygon and set to kOdGiFillNever after
    // it. Without the second call, whatever is drawn next through the same traits would be filled
    // too. A standard display draw doesn't touch the fill type.
    if (regen == kOdGiRenderCommand)
      EXPECT_EQ(draw.traits.history, (std::vector<OdGiFillType>{kOdGiFillAlways, kOdGiFillNever}));
    else
      EXPECT_TRUE(draw.traits.history.empty());
  }
  OdSmartPtr<OdDgMeshQuadList> quads = OdDgMeshQuadList::createObject();
  quads->addQuad({{a, b, OdGePoint3d(1, 1, 0), c}});
  dgntest::RecordingDraw draw;
  quads->worldDraw(&draw);
  ASSERT_EQ(draw.count("polygon"), 1u);
  EXPECT_EQ(draw.drawn()[0].points.size(), 5u);
}

TEST_F(DgMeshElements, GridsDrawColumnByColumn)
{
  OdSmartPtr<OdDgMeshTriangleGrid> tri = OdDgMeshTriangleGrid::createObject();
  fillGrid(*tri, 2, 3);
  dgntest::RecordingDraw draw;
  tri->worldDraw(&draw);
  ASSERT_EQ(draw.count("shell"), 1u);
  const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
  // Vertices run down each column before moving to the next, so with R rows vertex k lies at row k
  // % R, column k / R. Here R is 2, and vertex 3 is row 1, column 1.
  EXPECT_EQ(shell.points, (std::vector<OdGePoint3d>{gridPoint(0, 0), gridPoint(1, 0), gridPoint(0, 1), gridPoint(1, 1),
                                                     gridPoint(0, 2), gridPoint(1, 2)}));
  // Each cell gives two triangles that share the diagonal. With k as the cell's first vertex and 2
  // rows they are (k, k+2, k+3) and (k, k+3, k+1). The first cell has k = 0 and the second k = 2,
  // which gives (2, 4, 5) and (2, 5, 3).
  EXPECT_EQ(shell.faces, (std::vector<OdInt32>{3, 0, 2, 3, 3, 0, 3, 1, 3, 2, 4, 5, 3, 2, 5, 3}));

  // One row has no cells. The triangle grid still hands over a shell with its four points and an
  // empty face list, so a shell call alone does not mean there are faces.
  fillGrid(*tri, 1, 4);
  dgntest::RecordingDraw line;
  tri->worldDraw(&line);
  ASSERT_EQ(line.count("shell"), 1u);
  EXPECT_EQ(line.drawn()[0].points.size(), 4u);
  EXPECT_TRUE(line.drawn()[0].faces.empty());

  OdSmartPtr<OdDgMeshQuadGrid> quad = OdDgMeshQuadGrid::createObject();
  fillGrid(*quad, 2, 3);
  dgntest::RecordingDraw mesh;
  quad->worldDraw(&mesh);
  ASSERT_EQ(mesh.count("mesh"), 1u);
  // The quad grid goes out as a mesh and not as a shell. For 2 rows and 3 columns the recorded
  // sizes are 3 and then 2: because the points run column by column, each grid column acts as a
  // row of the drawn mesh.
  EXPECT_EQ(mesh.drawn()[0].faces, (std::vector<OdInt32>{3, 2}));

  // Nothing to draw: no rows, a point cloud, a face-loop mesh without faces.
  quad->clear();
  OdSmartPtr<OdDgMeshPointCloud> cloud = OdDgMeshPointCloud::createObject();
  cloud->addPoint(OdGePoint3d(1, 1, 1));
  OdSmartPtr<OdDgMeshFaceLoops> loops = OdDgMeshFaceLoops::createObject();
  loops->addPoint(OdGePoint3d(1, 1, 1));
  for (const OdDgElement* e : {static_cast<const OdDgElement*>(quad.get()), static_cast<const OdDgElement*>(cloud.get()),
                               static_cast<const OdDgElement*>(loops.get())})
  {
    dgntest::RecordingDraw none(kOdGiRenderCommand);
    // Having nothing to draw still counts as done, so worldDraw returns true for all three.
    EXPECT_TRUE(e->worldDraw(&none));
    EXPECT_TRUE(none.drawn().empty());
  }
}

TEST_F(DgMeshElements, FaceLoopsDrawOneShellWithEdgesColoursAndNormals)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  // The three low bits of i are x, y and z, which gives the corners of a unit cube; corner 5 is
  // (1, 0, 1). The quads below name corners by these numbers.
  for (int i = 0; i < 8; ++i)
    m->addPoint(OdGePoint3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
  const OdInt32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads)
    m->addFace(face({q[0], q[1], q[2], q[3]}));
  const OdDgByteArray before = m->recordBytes();
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(m->worldDraw(&draw));
  ASSERT_EQ(draw.count("shell"), 1u);
  // Faces do not share vertices in the shell: 6 quads with 4 corners each give 24 points although
  // the mesh stores 8. The face list has 6 groups of one count and four indices, which is 30
  // entries.
  EXPECT_EQ(draw.drawn()[0].points.size(), 24u);
  EXPECT_EQ(draw.drawn()[0].faces.size(), 30u);
  // Drawing changes nothing stored and builds the cache once.
  EXPECT_EQ(m->recordBytes(), before);
  std::vector<OdGePoint3d> cached;
  m->getCachedVertices(cached);
  EXPECT_EQ(cached.size(), 24u);
  // A change rebuilds it.
  m->setUseParameters(true);
  m->getCachedVertices(cached);
  EXPECT_EQ(cached.size(), 8u);
}

TEST_F(DgMeshElements, ExplodeMakesClosedShapesWithTheMeshSymbology)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  ASSERT_EQ(m->setColorIndex(3), eOk);
  ASSERT_EQ(m->setLineWeight(4), eOk);
  ASSERT_EQ(m->setLineStyleEntryId(2), eOk);
  ASSERT_EQ(m->setElementClass(2), eOk);
  ASSERT_EQ(m->setLevelEntryId(70), eOk);
  for (int i = 0; i < 6; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 0));
  // These two points lie either side of the 1e-10 closing tolerance measured from point 0 at the
  // origin. They are used as the last vertices of the two faces added at the end.
  m->addPoint(OdGePoint3d(0, 2e-10, 0));
  m->addPoint(OdGePoint3d(0, 5e-11, 0));
  m->addFace(face({0, 1, 2}));
  // A face of two vertices makes no shape and is skipped without an error. That is why six faces
  // give five shapes.
  m->addFace(face({3, 4}));
  m->addFace(face({2, 3, 4, 5}));
  m->setUseColorIndices(true);
  std::vector<OdDgMesh::VertexData> coloured = face({1, 2, 3});
  // A face colour must not reach the shape made from it. The loop below expects the mesh's own
  // colour index 3 on every piece, this face's included.
  coloured[0].colorIndex = 99;
  m->addFace(coloured);
  m->addFace(face({0, 1, 2, 6}));  // last point 2e-10 from the first
  m->addFace(face({0, 1, 2, 7}));  // last point within 1e-10 of the first
  OdDgObjectArray pieces;
  pieces.push_back(OdRxObjectPtr());  // what the caller held stays
  ASSERT_EQ(m->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 6u);
  // Shape sizes in face order, without the two-vertex face. A triangle gets a closing vertex and
  // becomes 4, and the quad becomes 5. The face ending 2e-10 away from its start is still open and
  // becomes 5, while the one ending 5e-11 away already counts as closed and keeps its 4.
  const std::size_t sizes[] = {4, 5, 4, 5, 4};
  for (std::size_t i = 1; i < pieces.size(); ++i)
  {
    const OdDgElement* s = dynamic_cast<const OdDgElement*>(pieces[i].get());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isKindOf(OdDgShape3d::desc()));
    EXPECT_EQ(s->getColorIndex(), 3u);
    EXPECT_EQ(s->getLineWeight(), 4);
    EXPECT_EQ(s->getLineStyleEntryId(), 2);
    EXPECT_EQ(s->getElementClass(), 2u);
    EXPECT_EQ(s->getLevelEntryId(), 70u);
    const std::vector<OdGePoint3d> v = shapeVertices(pieces[i]);
    EXPECT_EQ(v.size(), sizes[i - 1]) << i;
    // The ends are compared by distance and not for equality, because the last face keeps its own
    // end point, 5e-11 away from its start.
    EXPECT_LE(v.front().distanceTo(v.back()), 1e-10);
  }

  // Lists: one shape per item, degenerate ones too.
  OdSmartPtr<OdDgMeshTriangleList> list = OdDgMeshTriangleList::createObject();
  // The three corners coincide. List items are not tested for size or shape, so this one still
  // gives a closed shape of four equal vertices.
  list->addTriangle({{OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1)}});
  OdDgObjectArray tri;
  ASSERT_EQ(list->explode(tri), eOk);
  ASSERT_EQ(tri.size(), 1u);
  EXPECT_EQ(shapeVertices(tri[0]).size(), 4u);

  // The point cloud refuses and leaves the array as it was.
  OdSmartPtr<OdDgMeshPointCloud> cloud = OdDgMeshPointCloud::createObject();
  cloud->addPoint(OdGePoint3d());
  OdDgObjectArray none;
  EXPECT_EQ(cloud->explode(none), eCannotExplodeEntity);
  EXPECT_TRUE(none.empty());
}

TEST_F(DgMeshElements, AFaceThatFailsToExplodeLeavesTheShapesMadeBeforeIt)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 0));
  m->addFace(face({0, 1, 2}));
  m->addFace(face({1, 2, 3}));
  // addFace takes the index without complaint. With only points 0 to 3 in the mesh, the bad index
  // 9 comes to light when the face is exploded.
  m->addFace(face({0, 2, 9}));  // a vertex past the points
  m->addFace(face({0, 1, 3}));
  OdDgObjectArray pieces;
  pieces.push_back(OdRxObjectPtr());
  try
  {
    m->explode(pieces);
    FAIL() << "a vertex past the points was exploded";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  // What the caller held, then the two shapes made before the bad face.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(shapeVertices(pieces[1]),
            (std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 4, 0), OdGePoint3d(0, 0, 0)}));
  EXPECT_EQ(shapeVertices(pieces[2]).front(), OdGePoint3d(1, 1, 0));
}

TEST_F(DgMeshElements, GridsExplodeCellByCellColumnPairsFirst)
{
  OdSmartPtr<OdDgMeshTriangleGrid> tri = OdDgMeshTriangleGrid::createObject();
  fillGrid(*tri, 3, 2);
  OdDgObjectArray pieces;
  ASSERT_EQ(tri->explode(pieces), eOk);
  // Column-major vertex k is point (k % 3, k / 3).
  auto v = [](OdUInt32 k) { return gridPoint(k % 3, k / 3); };
  // Vertex numbers of the closed triangles. Rows number 3, so the cell starting at k gives (k,
  // k+3, k+4) and (k, k+4, k+1), each closed with k again. The two cells start at k = 0 and k = 1,
  // and 2 cells of 2 triangles make 4 pieces.
  const OdUInt32 expected[4][4] = {{0, 3, 4, 0}, {0, 4, 1, 0}, {1, 4, 5, 1}, {1, 5, 2, 1}};
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
  {
    const std::vector<OdGePoint3d> got = shapeVertices(pieces[i]);
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(got[k], v(expected[i][k])) << i << "," << k;
  }
  OdSmartPtr<OdDgMeshQuadGrid> quad = OdDgMeshQuadGrid::createObject();
  fillGrid(*quad, 2, 2);
  OdDgObjectArray cells;
  ASSERT_EQ(quad->explode(cells), eOk);
  ASSERT_EQ(cells.size(), 1u);
  auto q = [](OdUInt32 k) { return gridPoint(k % 2, k / 2); };
  // The ring goes round the cell as 0, 2, 3, 1 and back to 0. Taking the vertices in storage order
  // 0, 1, 2, 3 would give a crossed outline.
  EXPECT_EQ(shapeVertices(cells[0]), (std::vector<OdGePoint3d>{q(0), q(2), q(3), q(1), q(0)}));
  // One row: nothing but success; no rows: refused.
  fillGrid(*quad, 1, 3);
  cells.clear();
  EXPECT_EQ(quad->explode(cells), eOk);
  EXPECT_TRUE(cells.empty());
  quad->clear();
  EXPECT_EQ(quad->explode(cells), eCannotExplodeEntity);
}

TEST_F(DgMeshElements, TransformMovesPointsAndTheirTableButNotNormals)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 3; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 0));
  m->addFace(face({0, 1, 2}));
  m->setUseNormals(true);
  std::vector<OdDgMesh::VertexData> f = face({0, 1, 2});
  f[1].normal = OdGeVector3d(1, 0, 0);
  m->setFace(0, f);
  // The tables have to exist before the transformation, as the test goes on to check that the
  // stored points move together with those in memory.
  ASSERT_EQ(m->writeTables(), eOk);
  ASSERT_EQ(m->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  EXPECT_EQ(m->getPoint(2), OdGePoint3d(12, 4, 0));
  const RawData points = rawData(children(*tableHeader(*m, 2))[0]->recordBytes());
  // The table stores three doubles per point, so point 2 starts at index 6. Its x was 2 and the
  // translation adds 10.
  EXPECT_EQ(points.doubles[6], 12.0);
  const RawData normals = rawData(children(*tableHeader(*m, 4))[0]->recordBytes());
  EXPECT_EQ(normals.doubles[3], 1.0);
  std::vector<OdDgMesh::VertexData> back;
  m->getFace(0, back);
  EXPECT_EQ(back[1].normal, OdGeVector3d(1, 0, 0));

  // Scaling with the children scales the table; without them a face-loop
  // mesh reloads its table's points, a grid keeps the scaled ones.
  OdSmartPtr<OdDgMeshQuadGrid> grid = add<OdDgMeshQuadGrid>();
  fillGrid(*grid, 2, 2);
  ASSERT_EQ(grid->writeTables(), eOk);
  // The first argument says whether the children, and with them the stored tables, are scaled too.
  // Point (1, 1) is the fourth of the 2 by 2 grid, so its x is at index 9 of the table and goes
  // from 1 to 2.
  grid->applyUnitScale(true, 2.0);
  EXPECT_EQ(grid->getPoint(1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(rawData(children(*tableHeader(*grid, 2))[0]->recordBytes()).doubles[9], 2.0);
  // Here the tables are left out. The point reads (12, 4, 0) as before and not (36, 12, 0),
  // because the mesh takes its points from the unscaled table again.
  m->applyUnitScale(false, 3.0);
  EXPECT_EQ(m->getPoint(2), OdGePoint3d(12, 4, 0));

  // A transformed copy moves its own points; the source and its tables
  // stay where they were.
  const OdDgByteArray table = children(*tableHeader(*grid, 2))[0]->recordBytes();
  OdDgElementPtr copy;
  // The grid was scaled above, so its last point is (2, 2, 2), and only the copy moves on to z =
  // 7. The table bytes saved just before show that the copy didn't write through to the source's
  // children.
  ASSERT_EQ(grid->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5)), copy), eOk);
  OdDgMeshQuadGrid* moved = dynamic_cast<OdDgMeshQuadGrid*>(copy.get());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->getPoint(1, 1), OdGePoint3d(2, 2, 7));
  EXPECT_EQ(grid->getPoint(1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(children(*tableHeader(*grid, 2))[0]->recordBytes(), table);
}

TEST_F(DgMeshElements, ConversionTo2dFlattensACopyAndLeavesTheSource)
{
  OdSmartPtr<OdDgMeshTriangleList> list = add<OdDgMeshTriangleList>();
  list->addTriangle({{OdGePoint3d(1, 0, 7), OdGePoint3d(0, 1, 7), OdGePoint3d(0, 0, 7)}});
  ASSERT_EQ(list->writeTables(), eOk);
  // A new mesh is 2D: converting it to 2D gives it back.
  EXPECT_EQ(list->convertTo2d().get(), list.get());
  OdDgElementPtr three = list->convertTo3d();
  ASSERT_TRUE(three.get());
  // The conversion makes a new object and does not change the list in place. Converting that
  // result to 3D again returns the same object, so a caller can't count on always getting a copy.
  ASSERT_NE(three.get(), list.get());
  OdDgMeshTriangleList* t3 = dynamic_cast<OdDgMeshTriangleList*>(three.get());
  ASSERT_TRUE(t3);
  EXPECT_EQ(t3->convertTo3d().get(), three.get());
  // The converted copy holds its triangles in memory only. The tables written for the source stay
  // children of the source.
  EXPECT_TRUE(t3->childIds().empty());
  OdDgElementPtr two = t3->convertTo2d();
  OdDgMeshTriangleList* t2 = dynamic_cast<OdDgMeshTriangleList*>(two.get());
  ASSERT_TRUE(t2);
  OdDgMeshTriangleList::Triangle tri;
  t2->getTriangle(0, tri);
  EXPECT_EQ(tri[0], OdGePoint3d(1, 0, 0));
  t3->getTriangle(0, tri);
  EXPECT_EQ(tri[0], OdGePoint3d(1, 0, 7));
  // Index 2 is the z of the first stored vertex. It is still 7, so neither conversion reached the
  // source's table.
  EXPECT_EQ(rawData(children(*tableHeader(*list, 2))[0]->recordBytes()).doubles[2], 7.0);
}

TEST_F(DgMeshElements, AClonedMeshHasTablesOfItsOwn)
{
  OdSmartPtr<OdDgMeshPointCloud> source = add<OdDgMeshPointCloud>();
  source->addPoint(OdGePoint3d(1, 2, 3));
  source->addPoint(OdGePoint3d(4, 5, 6));
  ASSERT_EQ(source->writeTables(), eOk);
  // The bytes are kept from before the clone, so the last check can show that editing and saving
  // the copy left the source's table as it was.
  const OdDgByteArray table = children(*tableHeader(*source, 2))[0]->recordBytes();

  OdDgDatabasePtr target = services->createDatabase();
  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = odDgWblockClone(*source, map);
  OdDgMeshPointCloud* copy = dynamic_cast<OdDgMeshPointCloud*>(clone.get());
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->getPointsCount(), 2u);
  ASSERT_FALSE(tableHeader(*copy, 2).isNull());
  EXPECT_NE(tableHeader(*copy, 2)->elementId(), tableHeader(*source, 2)->elementId());
  copy->setPoint(0, OdGePoint3d(9, 9, 9));
  ASSERT_EQ(copy->writeTables(), eOk);
  // Reading the tables back replaces the points in memory, so the next check proves that the new
  // point was stored in the copy's own table and not just held in its array.
  ASSERT_EQ(copy->readTables(), eOk);
  EXPECT_EQ(copy->getPoint(0), OdGePoint3d(9, 9, 9));
  EXPECT_EQ(source->getPoint(0), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(children(*tableHeader(*source, 2))[0]->recordBytes(), table);
}

TEST_F(DgMeshElements, ThreadsDrawingAtOnceFindOneCacheBuilt)
{
  // Loading on several threads: the pool lock serialises the builders and
  // every thread gets the same shell.
  db->setMultithreadingMode(2);
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 8; ++i)
    m->addPoint(OdGePoint3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
  const OdInt32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads)
    m->addFace(face({q[0], q[1], q[2], q[3]}));
  constexpr int kThreads = 4;
  std::vector<std::vector<OdGePoint3d>> vertices(kThreads);
  std::vector<std::vector<OdInt32>> faces(kThreads);
  // The counter is raised for the main thread as well as inside each worker, and every increase
  // has its decrease. The main thread lowers its own only after the joins, so the count can't drop
  // to zero while a worker still runs.
  odThreadsCounterIncrease();
  {
    std::vector<std::thread> threads;
    // The outer vectors already have their full size, so no thread makes them reallocate, and each
    // writes only its own slot. t is captured by value because the loop variable changes while the
    // threads start; the rest is shared by reference.
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        odThreadsCounterIncrease();
        m->getCachedVertices(vertices[static_cast<std::size_t>(t)]);
        m->getCachedFaceList(faces[static_cast<std::size_t>(t)]);
        odThreadsCounterDecrease();
      });
    for (std::thread& t : threads)
      t.join();
  }
  odThreadsCounterDecrease();
  for (int t = 0; t < kThreads; ++t)
  {
    EXPECT_EQ(vertices[static_cast<std::size_t>(t)].size(), 24u);
    // Equal sizes would not be enough, since a cache read while half built could have the right
    // size. The contents are compared with those the first thread got.
    EXPECT_EQ(vertices[static_cast<std::size_t>(t)], vertices[0]);
    EXPECT_EQ(faces[static_cast<std::size_t>(t)], faces[0]);
  }
  // Every lock taken was given back.
  EXPECT_EQ(db->mutexPool().keysInBucketOf(m->elementId().stub()), 0u);
}

TEST_F(DgMeshElements, ClonedFaceLoopColoursNameTheDestinationsColours)
{
  db->initialize();
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgCmColor first, second;
  first.setRGB(1, 2, 3);
  second.setRGB(200, 100, 50);
  // This colour is used by no face. It only takes up an entry ahead of the second one in the
  // source table, and the target gets neither from the test, so an index has to be translated to
  // name the right colour there.
  OdDgColorTable::addExtendedColor(db.get(), first);
  const OdUInt32 extended = OdDgColorTable::addExtendedColor(db.get(), second);
  // Indices below 256 belong to the palette. The test needs one from the extended range, as those
  // are the ones that get translated.
  ASSERT_GE(extended, 256u);

  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i, i % 2, 0));
  m->setUseColorIndices(true);
  std::vector<OdDgMesh::VertexData> f = face({0, 1, 2});
  f[0].colorIndex = static_cast<OdInt32>(extended);
  f[1].colorIndex = 5;   // a palette colour stays
  m->addFace(f);

  // Nothing without an origin database.
  OdSmartPtr<OdDgIdMapping> none = OdDgIdMapping::createObject();
  EXPECT_FALSE(m->translateReferences(*none));

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(target.get());
  EXPECT_TRUE(m->translateReferences(*mapping));
  std::vector<OdDgMesh::VertexData> got;
  m->getFace(0, got);
  ASSERT_EQ(got.size(), 3u);
  OdDgCmColor there;
  // The translated index is looked up in the target's table and the components are compared. The
  // index itself is not checked, because only the colour it names has to stay the same.
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(target.get(), static_cast<OdUInt32>(got[0].colorIndex), there));
  EXPECT_EQ(there.red(), 200);
  EXPECT_EQ(there.green(), 100);
  EXPECT_EQ(there.blue(), 50);
  EXPECT_EQ(got[1].colorIndex, 5);
  // The points and faces stay.
  EXPECT_EQ(got[2].pointIndex, 2);
  EXPECT_EQ(m->getPointsCount(), 4u);

  // Faces without colour indices have nothing to translate.
  OdSmartPtr<OdDgMeshFaceLoops> plain = add<OdDgMeshFaceLoops>();
  plain->addPoint(OdGePoint3d(0, 0, 0));
  EXPECT_FALSE(plain->translateReferences(*mapping));
}

TEST_F(DgMeshElements, MovingToAModelReadsTheTablesAgainUnlessTheArraysHoldChanges)
{
  OdDgModelPtr model = OdDgModel::createObject();
  db->addElement(model.get(), 0);
  OdSmartPtr<OdDgMeshQuadGrid> grid = add<OdDgMeshQuadGrid>();
  fillGrid(*grid, 2, 2);
  ASSERT_EQ(grid->writeTables(), eOk);
  const OdGePoint3d stored = grid->getPoint(1, 1);
  const OdGePoint3d edited(50, 60, 70);
  grid->setPoint(1, 1, edited);
  // The modified flag is what decides between the two moves below: while it is set the arrays win,
  // and once it is cleared the tables do.
  ASSERT_TRUE(grid->isModified());
  // A change not yet stored stays.
  grid->moveToModel(model->elementId());
  EXPECT_EQ(grid->getRootModelId(), model->elementId());
  EXPECT_EQ(grid->getPoint(1, 1), edited);
  // Without one the arrays are what the tables hold.
  grid->setModified(false);
  grid->moveToModel(model->elementId());
  EXPECT_EQ(grid->getPoint(1, 1), stored);
  EXPECT_EQ(grid->getRowsCount(), 2u);
}

TEST_F(DgMeshElements, APrintStyleColourLeavesTheFacesUncoloured)
{
  db->initialize();
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i & 1, i >> 1, 0));
  m->setUseColorIndices(true);
  std::vector<OdDgMesh::VertexData> a = face({0, 1, 3}), b = face({0, 3, 2});
  // Only the first vertex of each face gets a colour index, which is enough to colour the whole
  // face.
  a[0].colorIndex = 3;
  b[0].colorIndex = 4;
  m->addFace(a);
  m->addFace(b);

  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
  print->setDatabase(db.get());
  screen->setDatabase(db.get());

  struct Case
  {
    const char* what;
    bool printing;
    bool pushEntry;
    int kind; // -1: no colour override
    // How many face colours the shell must carry: 2 when both faces keep theirs, 0 when the print
    // style's colour replaces them. Only an index or RGB override on a printing context leads to
    // 0.
    std::size_t colours;
  };
  const Case cases[] = {
    {"no symbology entry", true, false, OdDgPlotStyleData::kColorIndex, 2},
    {"index override", true, true, OdDgPlotStyleData::kColorIndex, 0},
    {"RGB override", true, true, OdDgPlotStyleData::kColorRgb, 0},
    {"a colour of neither kind", true, true, OdDgPlotStyleData::kColorOther, 2},
    {"a weight override only", true, true, -1, 2},
    {"not printing", false, true, OdDgPlotStyleData::kColorIndex, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.pushEntry)
    {
      OdDgSymbologyCacheEntry entry;
      // A kind of -1 stands for an entry with an override that is not a colour, so that the mere
      // presence of an entry can be told apart from a colour override.
      if (c.kind >= 0)
        entry.plotStyle.setColorOverride(static_cast<OdUInt8>(c.kind), 0x102030);
      else
        entry.plotStyle.setOverride8(0, 5);
      m->pushSymbologyCache(entry);
      ASSERT_TRUE(m->isSymbologyCacheInvalid());
    }
    ContextDraw draw;
    draw.ctx = c.printing ? static_cast<OdGiContext*>(print.get()) : screen.get();
    EXPECT_TRUE(m->worldDraw(&draw));
    ASSERT_EQ(draw.geom.faceColours.size(), 1u);
    EXPECT_EQ(draw.geom.faceColours[0], c.colours);
    // The edges stay whatever colours the faces get.
    EXPECT_EQ(draw.geom.drawn[0].faces.size(), 8u);
    // Matches the push above. Without it the entry would stay on the shared mesh and colour the
    // outcome of the next case.
    if (c.pushEntry)
      m->popSymbologyCache();
  }
}

TEST_F(DgMeshElements, OnlyGeometryChangesMarkGraphicsOutsideADatabase)
{
  // Outside a database the write gate marks nothing, so the flag seen here
  // is the operation's own mark.
  typedef std::function<void(OdDgElement&)> Op;
  struct Case
  {
    const char* name;
    OdDgElementPtr mesh;
    Op op;
    bool marks;
  };
  // These helpers cast without a check, so each case below has to pair an operation with a mesh of
  // exactly the class its helper names.
  auto L = [](OdDgElement& e) -> OdDgMeshFaceLoops& { return static_cast<OdDgMeshFaceLoops&>(e); };
  auto T = [](OdDgElement& e) -> OdDgMeshTriangleGrid& { return static_cast<OdDgMeshTriangleGrid&>(e); };
  auto Q = [](OdDgElement& e) -> OdDgMeshQuadGrid& { return static_cast<OdDgMeshQuadGrid&>(e); };
  auto P = [](OdDgElement& e) -> OdDgMeshPointCloud& { return static_cast<OdDgMeshPointCloud&>(e); };
  auto S = [](OdDgElement& e) -> OdDgMeshQuadList& { return static_cast<OdDgMeshQuadList&>(e); };
  // The last member is the expected mark. The setUse switches of the face loops leave it clear,
  // and the two grids differ: setGridSize marks the triangle grid but not the quad grid.
  const Case cases[] = {
      {"loops addPoint", OdDgMeshFaceLoops::createObject(), [&](OdDgElement& e) { L(e).addPoint(OdGePoint3d(1, 2, 3)); }, true},
      {"loops setUseColorIndices", OdDgMeshFaceLoops::createObject(), [&](OdDgElement& e) { L(e).setUseColorIndices(true); }, false},
      {"loops setUseDoubleColors", OdDgMeshFaceLoops::createObject(), [&](OdDgElement& e) { L(e).setUseDoubleColors(true); }, false},
      {"loops setUseNormals", OdDgMeshFaceLoops::createObject(), [&](OdDgElement& e) { L(e).setUseNormals(true); }, false},
      {"loops setUseParameters", OdDgMeshFaceLoops::createObject(), [&](OdDgElement& e) { L(e).setUseParameters(true); }, false},
      {"loops setFacesCount", OdDgMeshFaceLoops::createObject(), [&](OdDgElement& e) { L(e).setFacesCount(2); }, true},
      {"cloud setPointsCount", OdDgMeshPointCloud::createObject(), [&](OdDgElement& e) { P(e).setPointsCount(3); }, true},
      {"quads clearQuads", OdDgMeshQuadList::createObject(), [&](OdDgElement& e) { S(e).clearQuads(); }, true},
      {"triangle grid setGridSize", OdDgMeshTriangleGrid::createObject(), [&](OdDgElement& e) { T(e).setGridSize(2, 3); }, true},
      {"quad grid setGridSize", OdDgMeshQuadGrid::createObject(), [&](OdDgElement& e) { Q(e).setGridSize(2, 3); }, false},
      {"quad grid addRow", OdDgMeshQuadGrid::createObject(), [&](OdDgElement& e) { Q(e).addRow(); }, true},
      {"quad grid clear", OdDgMeshQuadGrid::createObject(), [&](OdDgElement& e) { Q(e).clear(); }, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new mesh may already carry the flag, so it is cleared just before the operation runs.
    c.mesh->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    c.op(*c.mesh);
    EXPECT_EQ((c.mesh->recordFlags() & OdDgRecordFlags::kGraphicsChanged) != 0, c.marks);
  }
  // Reads leave the mark alone.
  OdSmartPtr<OdDgMeshQuadGrid> grid = OdDgMeshQuadGrid::createObject();
  grid->setGridSize(2, 2);
  grid->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  EXPECT_EQ(grid->getPoint(1, 1), OdGePoint3d());
  EXPECT_EQ(grid->getColumnsCount(), 2u);
  EXPECT_EQ(grid->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0u);
  EXPECT_EQ(static_cast<OdDgMesh*>(grid.get())->getMeshStyle(), 6);
}

namespace
{
// A shell's face colours as they were handed over.
class FaceColourGeometry : public dgntest::RecordingGeometry
{
public:
  std::vector<std::vector<OdUInt32>> colours;
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* list, const OdGiEdgeData* e,
             const OdGiFaceData* f, const OdGiVertexData* vd) override
  {
    dgntest::RecordingGeometry::shell(n, v, size, list, e, f, vd);
    std::vector<OdUInt32> got;
    // i jumps from group to group in the face list while k counts the groups, since the colours
    // are indexed by face and not by list position. Without colours the shell still adds an empty
    // list, which keeps one entry per shell.
    for (OdInt32 i = 0, k = 0; i < size; i += list[i] + 1, ++k)
      if (f && f->trueColors())
        got.push_back(f->trueColors()[k].color());
    colours.push_back(got);
  }
};

// Traits that carry the drawing's auxiliary data.
class AuxTraits : public dgntest::KeepingTraits
{
public:
  OdRxObjectPtr aux;
  // The smart pointer takes a reference of its own, so the data lives as long as the traits need
  // it, even after the test's pointer is gone.
  void setAuxData(OdGiAuxiliaryData* data) override { aux = OdRxObjectPtr(data); }
  OdGiAuxiliaryData* auxData() const override { return static_cast<OdGiAuxiliaryData*>(aux.get()); }
};

using LevelContextDraw = GeometryTraitsDraw<FaceColourGeometry, AuxTraits>;
} // namespace

TEST_F(DgMeshElements, FaceColoursOfTheTableResolveWithTheLevelTheMeshDrawsOn)
{
  db->initialize();
  OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr made = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Override"), 0).get());
  const OdDgElementId levelId = table->add(made.get());
  ASSERT_FALSE(levelId.isNull());
  // The override colour is set on the record reopened through the id that add returned, so it goes
  // onto the level the table holds.
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(levelId.openObject(kDgOpenForWrite).get());
  level->setUseOverrideColor(true);
  level->setOverrideColorIndex(5);

  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  ASSERT_EQ(m->setLevelEntryId(level->getEntryId()), eOk);
  ASSERT_EQ(m->getLevelId(), levelId);
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i & 1, i >> 1, 0));
  m->setUseColorIndices(true);
  std::vector<OdDgMesh::VertexData> a = face({0, 1, 3}), b = face({0, 3, 2});
  a[0].colorIndex = 3;
  b[0].colorIndex = 4;
  m->addFace(a);
  m->addFace(b);

  OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
  screen->setDatabase(db.get());
  const struct
  {
    const char* what;
    bool levelSymbology;
    std::vector<OdUInt32> colours;
  } cases[] = {
    {"level symbology shown: the level's colour", true, {0xC7000005u, 0xC7000005u}},
    {"level symbology hidden: the table's DGN colours", false, {0xC7000003u, 0xC7000004u}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    LevelContextDraw draw;
    draw.ctx = screen.get();
    OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::createObject();
    data->setFlag10(c.levelSymbology);
    draw.traits.setAuxData(data.get());
    EXPECT_TRUE(m->worldDraw(&draw));
    ASSERT_EQ(draw.geom.colours.size(), 1u);
    EXPECT_EQ(draw.geom.colours[0], c.colours);
  }
  // Without a DGN drawing context nothing resolves the table's entries:
  // the faces carry no colours of their own and take the mesh's.
  LevelContextDraw bare;
  EXPECT_TRUE(m->worldDraw(&bare));
  ASSERT_EQ(bare.geom.colours.size(), 1u);
  EXPECT_TRUE(bare.geom.colours[0].empty());
}

namespace
{
// Geometry that notes, for every primitive, whether the print context's
// colour and weight overrides were in force.
class OverrideGeometry : public dgntest::RecordingGeometry
{
public:
  // Has to be set before anything is drawn, because note() reads the flags through it without a
  // null check. It must be the same context the draw returns from context(), or the flags would
  // say nothing about this draw.
  const OdGiContextForDgDatabaseToPlotStyleSupport* print = nullptr;
  std::vector<std::pair<bool, bool>> during;
  // Called from inside each primitive, because the overrides hold only while the mesh is drawing.
  // Reading them after worldDraw would show the context's restored state.
  void note() { during.push_back({print->getColorOverrideFlag(), print->getLineWeightOverrideFlag()}); }
  void polygon(OdInt32 n, const OdGePoint3d* v) override
  {
    dgntest::RecordingGeometry::polygon(n, v);
    note();
  }
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* list, const OdGiEdgeData* e,
             const OdGiFaceData* f, const OdGiVertexData* vd) override
  {
    dgntest::RecordingGeometry::shell(n, v, size, list, e, f, vd);
    note();
  }
  void mesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* v, const OdGiEdgeData* e, const OdGiFaceData* f,
            const OdGiVertexData* vd) override
  {
    dgntest::RecordingGeometry::mesh(rows, columns, v, e, f, vd);
    note();
  }
};

class PlotStyleTraits : public dgntest::KeepingTraits
{
public:
  // Held as a plain stub pointer without ownership, so the style element has to remain in the
  // database while the traits are in use.
  OdDbStub* style = nullptr;
  void setPlotStyleName(OdDbStub* s) override { style = s; }
  OdDbStub* plotStyleName() const override { return style; }
};

using PrintStyleDraw = GeometryTraitsDraw<OverrideGeometry, PlotStyleTraits>;
} // namespace

TEST_F(DgMeshElements, EveryDrawnFormPrintsWithItsPrintStylesColourButKeepsItsWeight)
{
  db->initialize();
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(db.get());
  print->setPlotGeneration(true);
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 4);
  style->plotStyleData().setOverride8(1, 3);
  // The style has to be a database element, since the draw refers to it by the stub of its id and
  // not by the object.
  const OdDgElementId styleId = db->addElement(style.get(), 0);

  OdSmartPtr<OdDgMeshFaceLoops> loops = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    loops->addPoint(OdGePoint3d(i & 1, i >> 1, 0));
  loops->addFace(face({0, 1, 3}));
  OdSmartPtr<OdDgMeshTriangleList> triangles = add<OdDgMeshTriangleList>();
  triangles->addTriangle({{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)}});
  OdSmartPtr<OdDgMeshQuadList> quads = add<OdDgMeshQuadList>();
  quads->addQuad({{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)}});
  OdSmartPtr<OdDgMeshTriangleGrid> triGrid = add<OdDgMeshTriangleGrid>();
  fillGrid(*triGrid, 2, 2);
  OdSmartPtr<OdDgMeshQuadGrid> quadGrid = add<OdDgMeshQuadGrid>();
  fillGrid(*quadGrid, 2, 2);
  const std::pair<const char*, OdDgElement*> forms[] = {{"face loops", loops.get()},
                                                        {"triangle list", triangles.get()},
                                                        {"quad list", quads.get()},
                                                        {"triangle grid", triGrid.get()},
                                                        {"quad grid", quadGrid.get()}};
  for (const auto& form : forms)
  {
    SCOPED_TRACE(form.first);
    PrintStyleDraw draw;
    draw.ctx = print.get();
    draw.geom.print = print.get();
    draw.traits.setPlotStyleName(reinterpret_cast<OdDbStub*>(styleId.stub()));
    EXPECT_TRUE(form.second->worldDraw(&draw));
    // Each form is set up with a single item or a single grid, so it must reach the geometry as
    // exactly one primitive, whether polygon, shell or mesh.
    ASSERT_EQ(draw.geom.during.size(), 1u);
    EXPECT_TRUE(draw.geom.during[0].first);
    EXPECT_FALSE(draw.geom.during[0].second);
    // The context's own state is back once the mesh is drawn.
    EXPECT_FALSE(print->getColorOverrideFlag());
  }
}

// A change of the model's units reaches each mesh as its own scaling: the
// points in memory and those of its points table double once, and the sizes
// beside them follow as a line string's do.
TEST_F(DgMeshElements, AChangeOfTheModelsUnitsScalesThePointsAndTheirTableOnce)
{
  db->initialize();
  OdDgModelPtr model = db->models().front();
  OdSmartPtr<OdDgMeshQuadGrid> grid = OdDgMeshQuadGrid::createObject();
  model->addElement(grid.get());
  fillGrid(*grid, 2, 2);
  ASSERT_EQ(grid->writeTables(), eOk);
  OdSmartPtr<OdDgMeshFaceLoops> loops = OdDgMeshFaceLoops::createObject();
  model->addElement(loops.get());
  for (int i = 0; i < 3; ++i)
    loops->addPoint(OdGePoint3d(i, i * i, 1));
  loops->addFace(face({0, 1, 2}));
  ASSERT_EQ(loops->writeTables(), eOk);
  OdSmartPtr<OdDgMeshPointCloud> cloud = OdDgMeshPointCloud::createObject();
  model->addElement(cloud.get());
  cloud->addPoint(OdGePoint3d(1, -2, 3));
  ASSERT_EQ(cloud->writeTables(), eOk);
  // A plain line string in the same model serves as the yardstick: whatever the unit change does
  // to its line style scale, it must also do to the meshes.
  OdSmartPtr<OdDgLineString3d> beside = OdDgLineString3d::createObject();
  beside->addVertex(OdGePoint3d(0, 0, 0));
  beside->addVertex(OdGePoint3d(1, 0, 0));
  model->addElement(beside.get());
  // All four start from the same line style scale, so comparing them after the change is
  // meaningful without stating what the new value should be.
  for (OdDgElement* e : {static_cast<OdDgElement*>(grid.get()), static_cast<OdDgElement*>(loops.get()),
                         static_cast<OdDgElement*>(cloud.get()), static_cast<OdDgElement*>(beside.get())})
    e->setLineStyleScale(3.0);

  ASSERT_EQ(model->applyUnitScale(true, 2.0), eOk);
  EXPECT_EQ(beside->getVertexAt(1), OdGePoint3d(2, 0, 0));
  EXPECT_EQ(grid->getPoint(1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(rawData(children(*tableHeader(*grid, 2))[0]->recordBytes()).doubles[9], 2.0);
  // Point 2 was (2, 4, 1). Scaled once it is (4, 8, 2); scaling it both as an element and again
  // through its table would give (8, 16, 4).
  EXPECT_EQ(loops->getPoint(2), OdGePoint3d(4, 8, 2));
  const RawData stored = rawData(children(*tableHeader(*loops, 2))[0]->recordBytes());
  // Stops the test before the lookups at 6 to 8, the third point's coordinates, if the table holds
  // fewer than three points.
  ASSERT_GE(stored.doubles.size(), 9u);
  EXPECT_EQ(stored.doubles[6], 4.0);
  EXPECT_EQ(stored.doubles[7], 8.0);
  EXPECT_EQ(stored.doubles[8], 2.0);
  EXPECT_EQ(cloud->getPoint(0), OdGePoint3d(2, -4, 6));
  EXPECT_EQ(rawData(children(*tableHeader(*cloud, 2))[0]->recordBytes()).doubles[1], -4.0);
  EXPECT_DOUBLE_EQ(cloud->getLineStyleScale(), beside->getLineStyleScale());
  EXPECT_DOUBLE_EQ(grid->getLineStyleScale(), beside->getLineStyleScale());
  EXPECT_DOUBLE_EQ(loops->getLineStyleScale(), beside->getLineStyleScale());
  // Read back from the tables: scaled once, not again.
  ASSERT_EQ(loops->readTables(), eOk);
  EXPECT_EQ(loops->getPoint(2), OdGePoint3d(4, 8, 2));
  ASSERT_EQ(grid->readTables(), eOk);
  EXPECT_EQ(grid->getPoint(1, 1), OdGePoint3d(2, 2, 2));
  ASSERT_EQ(cloud->readTables(), eOk);
  EXPECT_EQ(cloud->getPoint(0), OdGePoint3d(2, -4, 6));
}

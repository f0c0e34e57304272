// DGN meshes into the drawing: quad grids become polygon meshes (the grid
// transposed), the other four kinds polyface meshes numbered from 1 in the
// order their vertices are appended; face loops with a face of more than
// four corners take the generic conversion. Meshes larger than 16-bit
// vertex numbers can address go out as several meshes holding every face.
#include "CurvesFixtures.h"

#include <array>
#include <chrono>

#include "OdDbSymbolTable.h"
#include "OdRxDynamicLinker.h"
#include "module/OdDgnImport.h"
#include "geometry/DgMeshElements.h"
#include "importer/DgnImportRegistry.h"
#include "meshes/DgnMeshImporters.h"
#include "protocol/OdDgnImportPE.h"
#include "symbology/DgnElementSymbology.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// Four vertex numbers of one face record. Numbers count from 1, 0 is an empty corner, and a minus
// sign hides the edge that begins at the corner: {1, -2, 3, 0} is a triangle over vertices 1, 2
// and 3 with its second edge hidden.
typedef std::array<OdInt16, 4> Face;

// What a drawing mesh holds, read back through its vertex iterator.
struct ReadMesh
{
  // Kept in iterator order, so vertex number k of a face is vertices[k - 1].
  std::vector<OdGePoint3d> vertices;
  std::vector<Face> faces;
};

// Works for polygon and polyface meshes alike, since both hand out their parts through the vertex
// iterator; a polygon mesh simply leaves faces empty. The parts are opened by object id, so the
// mesh has to be in a database already.
ReadMesh readMesh(const OdDbPolylineBase* mesh)
{
  ReadMesh m;
  for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
  {
    // The smart pointer keeps the part open while f or p is used. The face record is asked for
    // before the vertex, so that a record which would also pass as a vertex is not read as a
    // position.
    OdDbObjectPtr v = it->objectId().openObject();
    if (OdDbFaceRecord* f = OdDbFaceRecord::cast(v.get()))
      m.faces.push_back({f->getVertexAt(0), f->getVertexAt(1), f->getVertexAt(2), f->getVertexAt(3)});
    else if (OdDbVertex* p = OdDbVertex::cast(v.get()))
      m.vertices.push_back(p->position());
  }
  return m;
}

// A point that tells its grid place: x the column, y the row.
OdGePoint3d gridPoint(OdUInt32 row, OdUInt32 column)
{
  // The height differs by row and column too, so swapped or shifted points show up in a
  // comparison. Row 1, column 2 gives (2, 1, 1.25); quarters and halves are exact in a double.
  return OdGePoint3d(column, row, 0.25 * row + 0.5 * column);
}

// Serves the quad and the triangle grid, which share these two setters. With zero rows or columns
// only the size is set and no point is written.
template <class Grid> void fillGrid(Grid& grid, OdUInt32 rows, OdUInt32 columns)
{
  // The size comes first, because the points are then set by row and column within it.
  grid.setGridSize(rows, columns);
  for (OdUInt32 r = 0; r < rows; ++r)
    for (OdUInt32 c = 0; c < columns; ++c)
      grid.setPoint(r, c, gridPoint(r, c));
}

// The point index counts from 0 here, while the drawing's face records count from 1: corner(1,
// false) is expected to come out as -2.
OdDgMeshFaceLoops::VertexData corner(OdInt32 point, bool visible = true)
{
  OdDgMeshFaceLoops::VertexData v;
  v.pointIndex = point;
  v.edgeVisible = visible;
  return v;
}

// The corner positions of a face of a read mesh, with the visibility of
// each corner's edge; empty corners (0) left out.
std::vector<std::pair<OdGePoint3d, bool>> cornersOf(const ReadMesh& m, const Face& f)
{
  // Turns numbers into positions so that faces can be compared across meshes, where the same point
  // may carry different numbers. Face {1, -2, 3, 0} gives three pairs: vertices[0] with true,
  // vertices[1] with false, vertices[2] with true. A number beyond the vertices makes at() throw
  // instead of reading past the end.
  std::vector<std::pair<OdGePoint3d, bool>> out;
  for (OdInt16 k : f)
    if (k != 0)
      out.emplace_back(m.vertices.at(std::size_t(k < 0 ? -k : k) - 1), k > 0);
  return out;
}

// Adds to the import fixture a way to look at a split mesh as one run of faces, whatever the
// places where it was split.
class MeshImport : public ImportFixture
{
protected:
  // The face corners of every polyface mesh of the owner, in block order,
  // each mesh checked against the drawing limits on the way.
  std::vector<std::vector<std::pair<OdGePoint3d, bool>>> allFaceCorners(std::size_t& meshes)
  {
    // Faces are joined mesh after mesh, so the result follows the source order only if the
    // importer appends its meshes in that order; the large mesh tests rely on this.
    std::vector<std::vector<std::pair<OdGePoint3d, bool>>> out;
    // Reset here, so a caller may pass the same variable again for a second conversion.
    meshes = 0;
    for (const OdDbPolyFaceMeshPtr& mesh : entitiesOf<OdDbPolyFaceMesh>())
    {
      ++meshes;
      const ReadMesh m = readMesh(mesh.get());
      // These checks do not stop the helper: a mesh over the limit is reported and its faces are
      // still collected, so the caller can also compare the geometry.
      EXPECT_LE(m.vertices.size(), std::size_t(kMaxMeshCount));
      EXPECT_LE(m.faces.size(), std::size_t(kMaxMeshCount));
      // The counts the mesh reports about itself must agree with the parts the iterator really
      // finds.
      EXPECT_EQ(std::size_t(mesh->numVertices()), m.vertices.size());
      EXPECT_EQ(std::size_t(mesh->numFaces()), m.faces.size());
      for (const Face& f : m.faces)
        out.push_back(cornersOf(m, f));
    }
    return out;
  }
};

// Checks size, openness, vertex order and the recorded id on a grid small enough to write out,
// then the grid without points.
TEST_F(MeshImport, QuadGridIsThePolygonMeshOfTheTransposedGrid)
{
  OdSmartPtr<OdDgMeshQuadGrid> grid = add(OdDgMeshQuadGrid::createObject());
  // Two rows and three columns: the columns become the M direction and the rows the N direction,
  // hence mSize 3 and nSize 2 below. Unequal sizes are needed to tell a transposed grid from a
  // plain one.
  fillGrid(*grid, 2, 3);
  meshQuadGridImporter()->convertElement(grid.get(), owner);
  const std::vector<OdDbEntityPtr> all = entities();
  ASSERT_EQ(all.size(), 1u);
  OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::cast(all[0].get());
  ASSERT_FALSE(mesh.isNull());
  EXPECT_EQ(mesh->mSize(), 3);
  EXPECT_EQ(mesh->nSize(), 2);
  EXPECT_FALSE(mesh->isMClosed());
  EXPECT_FALSE(mesh->isNClosed());
  // N runs fastest, so vertex i * 2 + j is the point of row j, column i. Index 2 is i = 1, j = 0,
  // which is gridPoint(0, 1).
  EXPECT_EQ(readMesh(mesh.get()).vertices, (std::vector<OdGePoint3d>{gridPoint(0, 0), gridPoint(1, 0), gridPoint(0, 1),
                                                                      gridPoint(1, 1), gridPoint(0, 2), gridPoint(1, 2)}));
  EXPECT_EQ(recordedFor(grid.get()), mesh->objectId());

  // A grid without points has no polygon mesh to become.
  for (const OdDbEntityPtr& e : entities())
    e->upgradeOpen(), e->erase();
  // No size is set, so there are no points; the importer must add nothing to the block, not even
  // an empty mesh. The empty triangle grid and the empty lists differ here: they do leave a mesh.
  OdSmartPtr<OdDgMeshQuadGrid> empty = add(OdDgMeshQuadGrid::createObject());
  meshQuadGridImporter()->convertElement(empty.get(), owner);
  EXPECT_TRUE(entities().empty());
}

TEST_F(MeshImport, TriangleGridTakesTwoTrianglesPerCellColumnByColumn)
{
  // The last three cases have no cell, as a cell needs two rows and two columns. They still give
  // one polyface mesh, holding whatever vertices there are and no faces.
  const struct
  {
    OdUInt32 rows, columns;
    // Vertices are numbered down the columns, so row r, column c has number c * rows + r + 1. In
    // the 3 x 2 case the cell at row 1, column 0 has corners 2, 5, 6 and 3, which gives {2, 5, 6}
    // and {2, 6, 3}.
    std::vector<Face> faces;
  } cases[] = {
      {2, 2, {{1, 3, 4, 0}, {1, 4, 2, 0}}},
      {3, 2, {{1, 4, 5, 0}, {1, 5, 2, 0}, {2, 5, 6, 0}, {2, 6, 3, 0}}},
      {2, 3, {{1, 3, 4, 0}, {1, 4, 2, 0}, {3, 5, 6, 0}, {3, 6, 4, 0}}},
      {1, 3, {}},
      {3, 1, {}},
      {0, 0, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    // The cases share one block, so the meshes of the previous case are erased first; otherwise
    // the counts of one below would fail from the second case on.
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgMeshTriangleGrid> grid = add(OdDgMeshTriangleGrid::createObject());
    fillGrid(*grid, c.rows, c.columns);
    meshTriangleGridImporter()->convertElement(grid.get(), owner);
    const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(entities().size(), 1u);
    const ReadMesh m = readMesh(meshes[0].get());
    // The expected vertices are built with the column as the outer loop, the order on which the
    // face numbers in the table depend.
    std::vector<OdGePoint3d> order;
    for (OdUInt32 col = 0; col < c.columns; ++col)
      for (OdUInt32 row = 0; row < c.rows; ++row)
        order.push_back(gridPoint(row, col));
    EXPECT_EQ(m.vertices, order);
    EXPECT_EQ(m.faces, c.faces);
  }
}

TEST_F(MeshImport, ListsGiveEveryItemItsOwnCornersInStoredOrder)
{
  // The points are all different, so a corner taken from the wrong item or in the wrong order
  // cannot go unnoticed.
  const OdGePoint3d p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {5, 5, 5}, {6, 5, 5}, {6, 6, 4}, {5, 6, 3}};
  OdSmartPtr<OdDgMeshTriangleList> triangles = add(OdDgMeshTriangleList::createObject());
  triangles->addTriangle({{p[0], p[1], p[2]}});
  triangles->addTriangle({{p[4], p[5], p[6]}});
  meshTriangleListImporter()->convertElement(triangles.get(), owner);
  OdSmartPtr<OdDgMeshQuadList> quads = add(OdDgMeshQuadList::createObject());
  quads->addQuad({{p[0], p[1], p[2], p[3]}});
  quads->addQuad({{p[4], p[5], p[6], p[7]}});
  meshQuadListImporter()->convertElement(quads.get(), owner);

  // Block order follows the order of the two conversions: the triangles' mesh is first, the quads'
  // second.
  const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
  ASSERT_EQ(meshes.size(), 2u);
  const ReadMesh t = readMesh(meshes[0].get()), q = readMesh(meshes[1].get());
  EXPECT_EQ(t.vertices, (std::vector<OdGePoint3d>{p[0], p[1], p[2], p[4], p[5], p[6]}));
  // Corners are not shared between items, so item i starts at number 3 * i + 1 for triangles and 4
  // * i + 1 for quads: the second triangle is {4, 5, 6, 0}, the second quad {5, 6, 7, 8}.
  EXPECT_EQ(t.faces, (std::vector<Face>{{1, 2, 3, 0}, {4, 5, 6, 0}}));
  EXPECT_EQ(q.vertices, std::vector<OdGePoint3d>(p, p + 8));
  EXPECT_EQ(q.faces, (std::vector<Face>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
  EXPECT_EQ(recordedFor(triangles.get()), meshes[0]->objectId());
  EXPECT_EQ(recordedFor(quads.get()), meshes[1]->objectId());
}

TEST_F(MeshImport, MeshesTakeTheElementsSymbologyEmptyListsToo)
{
  // Both lists stay empty on purpose; only the two grids get points.
  OdSmartPtr<OdDgMeshTriangleList> triangles = add(OdDgMeshTriangleList::createObject());
  OdSmartPtr<OdDgMeshQuadList> quads = add(OdDgMeshQuadList::createObject());
  OdSmartPtr<OdDgMeshTriangleGrid> grid = add(OdDgMeshTriangleGrid::createObject());
  OdSmartPtr<OdDgMeshQuadGrid> quadGrid = add(OdDgMeshQuadGrid::createObject());
  fillGrid(*grid, 2, 2);
  fillGrid(*quadGrid, 2, 2);
  for (OdDgMesh* m : {static_cast<OdDgMesh*>(triangles.get()), static_cast<OdDgMesh*>(quads.get()),
                      static_cast<OdDgMesh*>(grid.get()), static_cast<OdDgMesh*>(quadGrid.get())})
  {
    // The same colour and weight go on all four elements, so a single styled line can serve as the
    // reference for every mesh below.
    m->setColorIndex(5);
    m->setLineWeight(4);
  }
  meshTriangleListImporter()->convertElement(triangles.get(), owner);
  meshQuadListImporter()->convertElement(quads.get(), owner);
  meshTriangleGridImporter()->convertElement(grid.get(), owner);
  meshQuadGridImporter()->convertElement(quadGrid.get(), owner);
  const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
  // In conversion order: the empty triangle list, the empty quad list, the triangle grid. The quad
  // grid is counted apart, being a polygon mesh.
  ASSERT_EQ(meshes.size(), 3u);
  const std::vector<OdDbPolygonMeshPtr> polygonMeshes = entitiesOf<OdDbPolygonMesh>();
  ASSERT_EQ(polygonMeshes.size(), 1u);

  // What the symbology transfer gives an entity of the same drawing, and
  // what the entity would have without it.
  OdDbLinePtr styled = OdDbLine::createObject(), plain = OdDbLine::createObject();
  plain->setDatabaseDefaults(drawing.get());
  styled->setDatabaseDefaults(drawing.get());
  // The styled line joins the owner block before it gets its symbology, so that it stands in the
  // same drawing as the meshes; the plain one stays outside and only shows the defaults.
  owner->appendOdDbEntity(styled.get());
  applyElementSymbology(triangles.get(), styled.get());
  // Guards the comparisons that follow: if the symbology matched the defaults, meshes that never
  // received it would pass as well.
  ASSERT_NE(styled->entityColor(), plain->entityColor());
  ASSERT_NE(styled->lineWeight(), plain->lineWeight());
  EXPECT_EQ(meshes[0]->numVertices(), 0);
  EXPECT_EQ(meshes[0]->numFaces(), 0);
  EXPECT_EQ(meshes[1]->numVertices(), 0);
  EXPECT_EQ(meshes[1]->numFaces(), 0);
  // Gathered under the common base class, whose vertex iterator lets one loop check both mesh
  // kinds and their parts.
  std::vector<OdDbPolylineBase*> all;
  for (const OdDbPolyFaceMeshPtr& mesh : meshes)
    all.push_back(mesh.get());
  all.push_back(polygonMeshes[0].get());
  for (OdDbPolylineBase* mesh : all)
  {
    EXPECT_EQ(mesh->entityColor(), styled->entityColor());
    EXPECT_EQ(mesh->lineWeight(), styled->lineWeight());
    EXPECT_EQ(mesh->layerId(), styled->layerId());
    EXPECT_EQ(mesh->linetypeId(), styled->linetypeId());
    // The vertices and face records go with their mesh in a file.
    for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    {
      OdDbEntityPtr v = it->entity();
      EXPECT_EQ(v->entityColor(), styled->entityColor());
      EXPECT_EQ(v->layerId(), styled->layerId());
      EXPECT_EQ(v->lineWeight(), styled->lineWeight());
    }
  }
}

TEST_F(MeshImport, FaceLoopsKeepTheirCornersAndHiddenEdges)
{
  OdSmartPtr<OdDgMeshFaceLoops> loops = add(OdDgMeshFaceLoops::createObject());
  const OdGePoint3d p[5] = {{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 1}, {1, 1, 3}};
  for (const OdGePoint3d& q : p)
    loops->addPoint(q);
  // The four faces have three, one, two and four corners, so that filling up with zeros is seen at
  // each length a face record can hold.
  loops->addFace({corner(0), corner(1, false), corner(2)});
  loops->addFace({corner(3)});
  loops->addFace({corner(3, false), corner(4)});
  loops->addFace({corner(0), corner(1), corner(3, false), corner(4, false)});
  meshFaceLoopsImporter()->convertElement(loops.get(), owner);
  const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(entities().size(), 1u);
  const ReadMesh m = readMesh(meshes[0].get());
  // The shared points go over once, in stored order, although several faces use points 0, 1, 3 and
  // 4.
  EXPECT_EQ(m.vertices, std::vector<OdGePoint3d>(p, p + 5));
  // Index + 1, negative where the edge is hidden, with zeros behind: the third face, corner(3,
  // false) and corner(4), becomes {-4, 5, 0, 0}.
  EXPECT_EQ(m.faces, (std::vector<Face>{{1, -2, 3, 0}, {4, 0, 0, 0}, {-4, 5, 0, 0}, {1, 2, -4, -5}}));
  // Face records come after the vertices they number, so the last id of the mesh must open as a
  // face record.
  EXPECT_FALSE(OdDbFaceRecord::cast(meshes[0]->vertexIds().last().openObject().get()) == nullptr);
}

TEST_F(MeshImport, FaceWithoutCornersIsAnEmptyFaceRecord)
{
  // Goes straight to the splitting step and then to the step that writes its parts, without an
  // importer in between.
  MeshFaces mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // A corner here is a pair of an index from 0 and the visibility of its edge. The first face has
  // no corners at all.
  mesh.faces = {{}, {{0, true}, {1, true}, {2, false}}};
  const std::vector<PolyFacePart> parts = splitPolyFace(mesh);
  ASSERT_EQ(parts.size(), 1u);
  // A face without corners is kept, unlike a face with a corner that names no vertex, which is
  // dropped. Dropping it would shift the faces behind it.
  ASSERT_EQ(parts[0].faces.size(), 2u);
  EXPECT_TRUE(parts[0].faces[0].empty());
  // With no parts there is nothing to write, so this call gets by without an element.
  importPolyFaceParts(nullptr, {}, owner);
  EXPECT_TRUE(entities().empty());

  OdSmartPtr<OdDgMeshTriangleList> element = add(OdDgMeshTriangleList::createObject());
  importPolyFaceParts(element.get(), parts, owner);
  const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
  ASSERT_EQ(meshes.size(), 1u);
  // The empty face is written as a record of four zeros, and the second face still holds its place
  // behind it.
  EXPECT_EQ(readMesh(meshes[0].get()).faces, (std::vector<Face>{{0, 0, 0, 0}, {1, 2, -3, 0}}));
}

TEST_F(MeshImport, FaceLoopsWithAFaceBeyondFourCornersTakeTheGenericConversionWhole)
{
  const OdGePoint3d p[6] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 1}, {2, 5, 2}, {-1, 3, 1}, {2, 2, 6}};
  OdSmartPtr<OdDgMeshFaceLoops> loops = add(OdDgMeshFaceLoops::createObject());
  for (const OdGePoint3d& q : p)
    loops->addPoint(q);
  // This triangle alone would fit a face record; the five-cornered face after it sends the whole
  // element to the generic conversion, the triangle included.
  loops->addFace({corner(0), corner(1), corner(5)});
  loops->addFace({corner(0), corner(1), corner(2), corner(3), corner(4)});
  meshFaceLoopsImporter()->convertElement(loops.get(), owner);
  // Collected from the owner block only, so the second conversion into the other block does not
  // mix with it.
  const std::vector<OdDbEntityPtr> ours = entities();
  ASSERT_FALSE(ours.empty());

  // The same element through the generic conversion into another block.
  OdDbBlockTableRecordPtr other = OdDbBlockTableRecord::createObject();
  // The record gets its name before it joins the table, which finds its records by name.
  other->setName(L"GENERIC");
  OdDbBlockTablePtr table = drawing->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  table->add(other.get());
  // Called directly on the same element, this gives the reference result. The test compares
  // against it instead of fixing what the generic conversion produces.
  baseElementImporter()->convertElement(loops.get(), other.get());
  // The classes are compared in block order, so a differing number, kind or order of entities is
  // enough to fail.
  std::vector<const OdRxClass*> generic, made;
  for (OdDbObjectIteratorPtr it = other->newIterator(); !it->done(); it->step())
    generic.push_back(it->entity()->isA());
  for (const OdDbEntityPtr& e : ours)
    made.push_back(e->isA());
  EXPECT_EQ(made, generic);
  // Mesh for mesh the same faces: the pentagon is drawn, not left out.
  std::vector<std::vector<Face>> genericFaces, madeFaces;
  for (OdDbObjectIteratorPtr it = other->newIterator(); !it->done(); it->step())
    if (OdDbPolyFaceMesh* mesh = OdDbPolyFaceMesh::cast(it->entity().get()))
      genericFaces.push_back(readMesh(mesh).faces);
  for (const OdDbPolyFaceMeshPtr& mesh : entitiesOf<OdDbPolyFaceMesh>())
    madeFaces.push_back(readMesh(mesh.get()).faces);
  // Equal classes alone would not show a missing face, so the face numbers of the polyface meshes
  // are compared as well.
  EXPECT_EQ(madeFaces, genericFaces);
}

TEST_F(MeshImport, CornersNamingNoVertexLeaveTheirFaceOut)
{
  MeshFaces mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  // With four vertices the valid indices are 0 to 3. The second face names 7 and the third names
  // -1, one beyond each end of the range; the first and last faces are valid.
  mesh.faces = {{{0, true}, {1, true}, {2, true}}, {{1, true}, {7, true}, {3, true}}, {{-1, true}, {0, true}, {1, true}},
                {{1, true}, {3, false}, {2, true}}};
  const std::vector<PolyFacePart> parts = splitPolyFace(mesh);
  ASSERT_EQ(parts.size(), 1u);
  // Vertices are kept even if a dropped face was among their users, so the numbers of the
  // remaining faces do not move.
  EXPECT_EQ(parts[0].vertices, mesh.vertices);
  // Two faces remain, in source order. The last one, with indices 1, 3 (hidden) and 2, becomes {2,
  // -4, 3}.
  EXPECT_EQ(parts[0].faces, (std::vector<std::vector<OdInt16>>{{1, 2, 3}, {2, -4, 3}}));
}

TEST_F(MeshImport, AFaceLoopNamingNoPointIsLeftOutOfAWholeMesh)
{
  OdSmartPtr<OdDgMeshFaceLoops> loops = add(OdDgMeshFaceLoops::createObject());
  const OdGePoint3d p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
  for (const OdGePoint3d& q : p)
    loops->addPoint(q);
  // Only three points exist, so index 9 names none; the face behind it is valid and must survive.
  loops->addFace({corner(0), corner(1), corner(9)});
  loops->addFace({corner(2), corner(0, false), corner(1)});
  // Reads the face back first: if the element itself had refused or changed the index, the
  // importer would never meet it and the test would prove nothing.
  std::vector<OdDgMeshFaceLoops::VertexData> stored;
  loops->getFace(0, stored);
  ASSERT_EQ(stored.size(), 3u);
  ASSERT_EQ(stored[2].pointIndex, 9) << "the mesh keeps the index as given";
  meshFaceLoopsImporter()->convertElement(loops.get(), owner);
  const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
  ASSERT_EQ(meshes.size(), 1u);
  const ReadMesh m = readMesh(meshes[0].get());
  EXPECT_EQ(m.vertices, std::vector<OdGePoint3d>(p, p + 3));
  // The bad face leaves no empty record behind. The other one has indices 2, 0 (hidden) and 1,
  // hence {3, -1, 2, 0}.
  EXPECT_EQ(m.faces, (std::vector<Face>{{3, -1, 2, 0}}));
}

TEST_F(MeshImport, DuringARunEveryMeshKindCarriesItsImporter)
{
  // The import module gives the protocol its class.
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  // The smart pointer holds the module while the protocol class is in use; it is let go only at
  // the end, just before the unload.
  OdRxModulePtr loaded = odrxDynamicLinker()->loadModule(kOdDgnImportModuleName);
  ASSERT_FALSE(loaded.isNull());
  OdRxClass* protocol = OdDgnImportPE::desc();
  ASSERT_NE(protocol, nullptr);
  registerElementImportPEs(false);
  // Pairs each element class with the importer expected on it. The comparison is by address, so
  // the class must carry that very object, not just one of the same kind.
  const std::pair<OdRxClass*, OdDgnImportPE*> rows[] = {
      {OdDgMeshQuadGrid::desc(), meshQuadGridImporter()},
      {OdDgMeshTriangleGrid::desc(), meshTriangleGridImporter()},
      {OdDgMeshTriangleList::desc(), meshTriangleListImporter()},
      {OdDgMeshQuadList::desc(), meshQuadListImporter()},
      {OdDgMeshFaceLoops::desc(), meshFaceLoopsImporter()},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.first->getX(protocol).get(), row.second) << row.first->name().c_str();
  // A point cloud has no faces to convert, so its class carries the importer for ignored elements.
  EXPECT_EQ(OdDgMeshPointCloud::desc()->getX(protocol).get(), ignoredElementImporter());

  // The run's own call reaches the importer of the class.
  OdSmartPtr<OdDgMeshTriangleList> list = add(OdDgMeshTriangleList::createObject());
  list->addTriangle({{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)}});
  // The pointer returned by getX lasts only for this statement. The raw pointer stays usable
  // through the registration on the class, so it is used before the importers are unregistered.
  OdDgnImportPE* pe = static_cast<OdDgnImportPE*>(OdDgMeshTriangleList::desc()->getX(protocol).get());
  pe->runImport(list.get(), owner);
  // Teardown runs against the order of setup: the importers leave the classes, then the module is
  // released and unloaded. The mesh belongs to the drawing and is read after that.
  unregisterElementImportPEs();
  loaded.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  const std::vector<OdDbPolyFaceMeshPtr> meshes = entitiesOf<OdDbPolyFaceMesh>();
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(readMesh(meshes[0].get()).faces, (std::vector<Face>{{1, 2, 3, 0}}));
}

// Meshes beyond what 16-bit vertex numbers address: 40000 vertices and more
// go out as several meshes within the limits that hold every face of the
// source, in order, with its corners where the source has them.
TEST_F(MeshImport, LargeTriangleListAndGridSplitIntoMeshesHoldingEveryFace)
{
  const auto start = std::chrono::steady_clock::now();
  OdSmartPtr<OdDgMeshTriangleList> list = add(OdDgMeshTriangleList::createObject());
  // Three corners of its own per triangle make 3 * 13334 = 40002 vertices, more than the 32767
  // that a signed 16-bit number can reach.
  const OdUInt32 triangles = 13334;  // 40002 corners
  // x names the triangle and y the corner, so a failed comparison tells which one is wrong.
  // Triangle 2, corner 1 is (2, 1, 4), as 15 % 11 is 4.
  auto corner3 = [](OdUInt32 j, int k) { return OdGePoint3d(j, k, (j * 7 + k) % 11); };
  for (OdUInt32 j = 0; j < triangles; ++j)
    list->addTriangle({{corner3(j, 0), corner3(j, 1), corner3(j, 2)}});
  meshTriangleListImporter()->convertElement(list.get(), owner);
  std::size_t meshes = 0;
  auto faces = allFaceCorners(meshes);
  EXPECT_GT(meshes, 1u);
  // Has to stop the test on a mismatch, because the loop below indexes faces by triangle number.
  ASSERT_EQ(faces.size(), std::size_t(triangles));
  for (OdUInt32 j = 0; j < triangles; ++j)
    ASSERT_EQ(faces[j], (std::vector<std::pair<OdGePoint3d, bool>>{
                            {corner3(j, 0), true}, {corner3(j, 1), true}, {corner3(j, 2), true}}))
        << "triangle " << j;
  // An element split over several meshes is recorded with the first of them.
  EXPECT_EQ(recordedFor(list.get()), entities().front()->objectId());

  for (const OdDbEntityPtr& e : entities())
    e->upgradeOpen(), e->erase();
  OdSmartPtr<OdDgMeshTriangleGrid> grid = add(OdDgMeshTriangleGrid::createObject());
  // The faces now weigh more than the vertices: 2 * 199 * 199 = 79202 triangles do not fit in two
  // meshes of at most 32767 faces, so at least three are expected.
  const OdUInt32 n = 200;  // 40000 vertices, 79202 triangles
  fillGrid(*grid, n, n);
  meshTriangleGridImporter()->convertElement(grid.get(), owner);
  faces = allFaceCorners(meshes);
  EXPECT_GT(meshes, 2u);
  ASSERT_EQ(faces.size(), std::size_t(2 * (n - 1) * (n - 1)));
  // Runs on through both loops, two faces per cell, and so checks the order of the faces across
  // mesh borders too.
  std::size_t f = 0;
  for (OdUInt32 c = 0; c + 1 < n; ++c)
    for (OdUInt32 r = 0; r + 1 < n; ++r)
    {
      // The four corners of a cell, going round from row r, column c. Both triangles start at a
      // and share the diagonal a to d, the pattern {1, 3, 4} and {1, 4, 2} of the 2 x 2 grid.
      const OdGePoint3d a = gridPoint(r, c), b = gridPoint(r, c + 1), d = gridPoint(r + 1, c + 1), e = gridPoint(r + 1, c);
      ASSERT_EQ(faces[f++], (std::vector<std::pair<OdGePoint3d, bool>>{{a, true}, {b, true}, {d, true}}));
      ASSERT_EQ(faces[f++], (std::vector<std::pair<OdGePoint3d, bool>>{{a, true}, {d, true}, {e, true}}));
    }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time is only noted in the test report; no limit is set on it.
  RecordProperty("seconds", std::to_string(seconds));
}

TEST_F(MeshImport, LargeFaceLoopsSplitKeepingSharedCornersAndHiddenEdges)
{
  OdSmartPtr<OdDgMeshFaceLoops> loops = add(OdDgMeshFaceLoops::createObject());
  // 20000 faces would fit one mesh by their count; it is the 40002 points that force the split.
  const OdUInt32 quads = 20000;  // a strip of 40002 shared points
  for (OdUInt32 i = 0; i <= quads; ++i)
  {
    // Points 2 * i and 2 * i + 1 are the two ends of the cross line at x = i, so neighbouring
    // quads have two points in common.
    loops->addPoint(OdGePoint3d(i, 0, i % 3));
    loops->addPoint(OdGePoint3d(i, 1, i % 5));
  }
  // Quad 0 takes points 0, 2, 3 and 1 with the edge from point 2 hidden. Points 2 and 3 belong to
  // quad 1 as well, so where the strip is split both meshes need them.
  for (OdUInt32 i = 0; i < quads; ++i)
    loops->addFace({corner(2 * i), corner(2 * i + 2, false), corner(2 * i + 3), corner(2 * i + 1)});
  meshFaceLoopsImporter()->convertElement(loops.get(), owner);
  std::size_t meshes = 0;
  const auto faces = allFaceCorners(meshes);
  EXPECT_GT(meshes, 1u);
  ASSERT_EQ(faces.size(), std::size_t(quads));
  // Compared by position and visibility, since the vertex numbers start anew in each mesh.
  for (OdUInt32 i = 0; i < quads; ++i)
    ASSERT_EQ(faces[i], (std::vector<std::pair<OdGePoint3d, bool>>{{loops->getPoint(2 * i), true},
                                                                   {loops->getPoint(2 * i + 2), false},
                                                                   {loops->getPoint(2 * i + 3), true},
                                                                   {loops->getPoint(2 * i + 1), true}}))
        << "face " << i;
}

TEST_F(MeshImport, LargeQuadGridGoesOutAsTilesSharingTheirBorders)
{
  const struct
  {
    // The first grid is too long in its columns, the second in its rows. The second has a single
    // column, so its tiles are only one point wide in the M direction.
    OdUInt32 rows, columns;
  } cases[] = {{2, 40000}, {40000, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdSmartPtr<OdDgMeshQuadGrid> grid = add(OdDgMeshQuadGrid::createObject());
    fillGrid(*grid, c.rows, c.columns);
    meshQuadGridImporter()->convertElement(grid.get(), owner);
    const std::vector<OdDbPolygonMeshPtr> tiles = entitiesOf<OdDbPolygonMesh>();
    ASSERT_EQ(tiles.size(), 2u);
    // Each tile is the part of the transposed grid from its first point
    // on; the next tile starts on the last column (or row) of this one.
    OdUInt32 r0 = 0, c0 = 0;
    for (const OdDbPolygonMeshPtr& tile : tiles)
    {
      // M counts grid columns and N grid rows, because the mesh is the transposed grid.
      const OdUInt32 m = OdUInt32(tile->mSize()), n = OdUInt32(tile->nSize());
      ASSERT_GE(m, 1u);
      ASSERT_GE(n, 1u);
      const std::vector<OdGePoint3d> v = readMesh(tile.get()).vertices;
      ASSERT_EQ(v.size(), std::size_t(m) * n);
      // Vertex i * n + j of a tile must be the grid point j rows and i columns away from the
      // tile's first point.
      for (OdUInt32 i = 0; i < m; ++i)
        for (OdUInt32 j = 0; j < n; ++j)
          ASSERT_EQ(v[std::size_t(i) * n + j], gridPoint(r0 + j, c0 + i));
      // Moves on by one less than the tile's size, as the border points are repeated. If a first
      // tile held 30000 columns, the next would start at column 29999 and hold the remaining
      // 10001.
      if (c.columns > c.rows)
        c0 += m - 1;
      else
        r0 += n - 1;
    }
    // After the last tile the offset stands on the last column or row, so one more gives the full
    // size. In the same example 29999 + 10000 + 1 = 40000, which shows that the tiles reach the
    // end of the grid.
    EXPECT_EQ(c.columns > c.rows ? c0 + 1 : r0 + 1, c.columns > c.rows ? c.columns : c.rows);
  }
}
} // namespace

#include "meshes/DgnMeshImporters.h"

#include <algorithm>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "curves/DgnImportedEntities.h"
#include "explode/ExplodePrimitives.h"
#include "geometry/DgMeshElements.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
template <class Mesh> Mesh* meshOf(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  Mesh* mesh = dynamic_cast<Mesh*>(element);
  if (!mesh || !owner)
    throw OdError(eNotThatKindOfClass);
  return mesh;
}

// The first steps every drawing mesh takes: the database's defaults, then
// its place in the database and in the block, before any vertex - a
// polyline appends its vertices only while it is in a database.
void placeMesh(OdDbEntity* mesh, OdDbBlockTableRecord* owner)
{
  setImportedEntityDefaults(mesh, owner);
  addImportedEntityToDatabase(mesh, owner);
  appendImportedEntity(mesh, owner);
}

bool convertible(const std::vector<OdGePoint3d>& points)
{
  return areConvertiblePoints(OdInt64(points.size()), points.data());
}

// The grid points column by column, rows in order within a column: the
// order of the drawing meshes' vertices.
template <class Grid> std::vector<OdGePoint3d> columnMajor(const Grid& grid, OdUInt32 rows, OdUInt32 columns)
{
  std::vector<OdGePoint3d> points;
  points.reserve(std::size_t(rows) * columns);
  for (OdUInt32 c = 0; c < columns; ++c)
    for (OdUInt32 r = 0; r < rows; ++r)
      points.push_back(grid.getPoint(r, c));
  return points;
}

// Faces of `n` corners each over vertices taken `n` at a time, in order.
MeshFaces unsharedFaces(std::vector<OdGePoint3d> vertices, int n)
{
  MeshFaces mesh;
  const std::size_t count = vertices.size() / n;
  mesh.faces.resize(count);
  for (std::size_t j = 0; j < count; ++j)
    for (int k = 0; k < n; ++k)
      mesh.faces[j].push_back({OdInt32(n * j + k), true});
  mesh.vertices = std::move(vertices);
  return mesh;
}

bool namesVertex(const MeshCorner& corner, std::size_t count)
{
  return corner.vertex >= 0 && std::size_t(corner.vertex) < count;
}

OdInt16 faceNumber(OdInt32 local, bool visible)
{
  const OdInt16 number = OdInt16(local + 1);
  return visible ? number : OdInt16(-number);
}
} // namespace

std::vector<PolyFacePart> splitPolyFace(const MeshFaces& mesh)
{
  const std::size_t count = mesh.vertices.size();
  std::vector<const std::vector<MeshCorner>*> faces;
  faces.reserve(mesh.faces.size());
  for (const std::vector<MeshCorner>& face : mesh.faces)
    if (face.size() <= 4 &&
        std::all_of(face.begin(), face.end(), [count](const MeshCorner& c) { return namesVertex(c, count); }))
      faces.push_back(&face);

  std::vector<PolyFacePart> parts;
  if (count <= std::size_t(kMaxMeshCount) && faces.size() <= std::size_t(kMaxMeshCount))
  {
    // Everything fits: the vertices keep their numbers, unused ones too.
    PolyFacePart part;
    part.vertices = mesh.vertices;
    for (const std::vector<MeshCorner>* face : faces)
    {
      std::vector<OdInt16> record;
      for (const MeshCorner& c : *face)
        record.push_back(faceNumber(c.vertex, c.edgeVisible));
      part.faces.push_back(std::move(record));
    }
    parts.push_back(std::move(part));
    return parts;
  }

  // Runs of faces in order, a run ending where its next face would need a
  // vertex or a face beyond the limit. `local` holds each source vertex's
  // 0-based number in the current run plus one (0: not in it); `used`
  // lists the entries to clear when a run ends.
  std::vector<OdInt32> local(count, 0);
  std::vector<OdInt32> used;
  PolyFacePart part;
  auto flush = [&]() {
    for (OdInt32 v : used)
      local[v] = 0;
    used.clear();
    parts.push_back(std::move(part));
    part = PolyFacePart();
  };
  for (const std::vector<MeshCorner>* face : faces)
  {
    std::size_t needed = 0;
    for (std::size_t k = 0; k < face->size(); ++k)
    {
      const OdInt32 v = (*face)[k].vertex;
      bool repeated = false;
      for (std::size_t i = 0; i < k; ++i)
        repeated = repeated || (*face)[i].vertex == v;
      if (!repeated && local[v] == 0)
        ++needed;
    }
    if (part.faces.size() >= std::size_t(kMaxMeshCount) ||
        part.vertices.size() + needed > std::size_t(kMaxMeshCount))
      flush();
    std::vector<OdInt16> record;
    for (const MeshCorner& c : *face)
    {
      if (local[c.vertex] == 0)
      {
        part.vertices.push_back(mesh.vertices[c.vertex]);
        local[c.vertex] = OdInt32(part.vertices.size());
        used.push_back(c.vertex);
      }
      record.push_back(faceNumber(local[c.vertex] - 1, c.edgeVisible));
    }
    part.faces.push_back(std::move(record));
  }
  if (!part.faces.empty() || parts.empty())
    flush();
  return parts;
}

OdDbObjectId importPolyFaceParts(const OdDgGraphicsElement* element, const std::vector<PolyFacePart>& parts,
                                 OdDbBlockTableRecord* owner)
{
  OdDbObjectId first;
  for (const PolyFacePart& part : parts)
  {
    OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
    placeMesh(mesh.get(), owner);
    if (first.isNull())
      first = mesh->objectId();
    // Every vertex before the first face: the mesh refuses a vertex after
    // a face record.
    for (const OdGePoint3d& p : part.vertices)
    {
      OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
      vertex->setPosition(p);
      mesh->appendVertex(vertex.get());
    }
    for (const std::vector<OdInt16>& face : part.faces)
    {
      OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
      for (std::size_t e = 0; e < face.size(); ++e)
        record->setVertexAt(int(e), face[e]);
      mesh->appendFaceRecord(record.get());
    }
    applyElementSymbology(element, mesh.get());
  }
  return first;
}

void OdDgMeshQuadGridImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgMeshQuadGrid* grid = meshOf<OdDgMeshQuadGrid>(element, owner);
  const OdUInt32 rows = grid->getRowsCount(), columns = grid->getColumnsCount();
  // A polygon mesh has at least one vertex each way: a grid without
  // points has no mesh to become.
  if (rows == 0 || columns == 0)
    return;
  const std::vector<OdGePoint3d> points = columnMajor(*grid, rows, columns);
  if (!convertible(points))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  // Tiles of at most kMaxMeshCount vertices each way; neighbours share
  // their border column or row, so that every cell of the grid is a cell
  // of exactly one tile.
  const OdUInt32 step = OdUInt32(kMaxMeshCount - 1);
  OdDbObjectId first;
  for (OdUInt32 c0 = 0;; c0 += step)
  {
    const OdUInt32 tc = std::min(columns - c0, OdUInt32(kMaxMeshCount));
    for (OdUInt32 r0 = 0;; r0 += step)
    {
      const OdUInt32 tr = std::min(rows - r0, OdUInt32(kMaxMeshCount));
      OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
      placeMesh(mesh.get(), owner);
      if (first.isNull())
        first = mesh->objectId();
      // M runs along the DGN columns, N along the rows: vertex (m, n) is
      // DGN point (row n, column m).
      mesh->setMSize(OdInt16(tc));
      mesh->setNSize(OdInt16(tr));
      for (OdUInt32 c = c0; c < c0 + tc; ++c)
        for (OdUInt32 r = r0; r < r0 + tr; ++r)
        {
          OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
          vertex->setPosition(points[std::size_t(c) * rows + r]);
          mesh->appendVertex(vertex.get());
        }
      applyElementSymbology(grid, mesh.get());
      if (r0 + tr >= rows)
        break;
    }
    if (c0 + tc >= columns)
      break;
  }
  registerCreatedObjects(grid->elementId(), first);
}

void OdDgMeshTriangleGridImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgMeshTriangleGrid* grid = meshOf<OdDgMeshTriangleGrid>(element, owner);
  const OdUInt32 rows = grid->getRowsCount(), columns = grid->getColumnsCount();
  MeshFaces mesh;
  mesh.vertices = columnMajor(*grid, rows, columns);
  if (!convertible(mesh.vertices))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  // Vertex v(r, c) is c * rows + r (0-based); each cell gives the
  // triangles (v(r,c), v(r,c+1), v(r+1,c+1)) and (v(r,c), v(r+1,c+1), v(r+1,c)).
  if (rows >= 2 && columns >= 2)
  {
    mesh.faces.reserve(2 * std::size_t(rows - 1) * (columns - 1));
    for (OdUInt32 c = 0; c + 1 < columns; ++c)
      for (OdUInt32 r = 0; r + 1 < rows; ++r)
      {
        const OdInt32 a = OdInt32(c * rows + r), b = a + OdInt32(rows);
        mesh.faces.push_back({{a, true}, {b, true}, {b + 1, true}});
        mesh.faces.push_back({{a, true}, {b + 1, true}, {a + 1, true}});
      }
  }
  registerCreatedObjects(grid->elementId(), importPolyFaceParts(grid, splitPolyFace(mesh), owner));
}

void OdDgMeshTriangleListImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgMeshTriangleList* list = meshOf<OdDgMeshTriangleList>(element, owner);
  const OdUInt32 count = list->getTrianglesCount();
  std::vector<OdGePoint3d> corners;
  corners.reserve(std::size_t(count) * 3);
  OdDgMeshTriangleList::Triangle triangle;
  for (OdUInt32 j = 0; j < count; ++j)
  {
    list->getTriangle(j, triangle);
    corners.insert(corners.end(), triangle.begin(), triangle.end());
  }
  if (!convertible(corners))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  registerCreatedObjects(list->elementId(),
                          importPolyFaceParts(list, splitPolyFace(unsharedFaces(std::move(corners), 3)), owner));
}

void OdDgMeshQuadListImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgMeshQuadList* list = meshOf<OdDgMeshQuadList>(element, owner);
  const OdUInt32 count = list->getQuadsCount();
  std::vector<OdGePoint3d> corners;
  corners.reserve(std::size_t(count) * 4);
  OdDgMeshQuadList::Quad quad;
  for (OdUInt32 j = 0; j < count; ++j)
  {
    list->getQuad(j, quad);
    corners.insert(corners.end(), quad.begin(), quad.end());
  }
  if (!convertible(corners))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  registerCreatedObjects(list->elementId(),
                          importPolyFaceParts(list, splitPolyFace(unsharedFaces(std::move(corners), 4)), owner));
}

void OdDgMeshFaceLoopsImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgMeshFaceLoops* loops = meshOf<OdDgMeshFaceLoops>(element, owner);
  MeshFaces mesh;
  const OdUInt32 faces = loops->getFacesCount();
  mesh.faces.reserve(faces);
  std::vector<OdDgMeshFaceLoops::VertexData> entries;
  for (OdUInt32 i = 0; i < faces; ++i)
  {
    loops->getFace(i, entries);
    // A face record holds four corners: a larger face makes the whole
    // element a case for the generic conversion, before anything exists.
    if (entries.size() > 4)
    {
      OdDgnImportPE::convertElement(element, owner);
      return;
    }
    std::vector<MeshCorner> face;
    for (const OdDgMeshFaceLoops::VertexData& entry : entries)
      face.push_back({entry.pointIndex, entry.edgeVisible});
    mesh.faces.push_back(std::move(face));
  }
  const OdUInt32 points = loops->getPointsCount();
  mesh.vertices.reserve(points);
  for (OdUInt32 k = 0; k < points; ++k)
    mesh.vertices.push_back(loops->getPoint(k));
  if (!convertible(mesh.vertices))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  registerCreatedObjects(loops->elementId(), importPolyFaceParts(loops, splitPolyFace(mesh), owner));
}

OdDgnImportPE* meshQuadGridImporter()
{
  static OdDgMeshQuadGridImportPE importer;
  return &importer;
}

OdDgnImportPE* meshTriangleGridImporter()
{
  static OdDgMeshTriangleGridImportPE importer;
  return &importer;
}

OdDgnImportPE* meshTriangleListImporter()
{
  static OdDgMeshTriangleListImportPE importer;
  return &importer;
}

OdDgnImportPE* meshQuadListImporter()
{
  static OdDgMeshQuadListImportPE importer;
  return &importer;
}

OdDgnImportPE* meshFaceLoopsImporter()
{
  static OdDgMeshFaceLoopsImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT

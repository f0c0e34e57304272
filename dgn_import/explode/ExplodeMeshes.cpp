// Meshes and shells of the explode vectorizer: polygon meshes, polyface
// meshes, 3D faces and, for flat shells, regions. Both primitives come from
// outside data (a DGN mesh, a solid's tessellation), so every count, index
// and coordinate is checked before an entity is made, and an entity is
// handed over only once it is complete.
#include <algorithm>
#include <cmath>

#include "OdDbEntities.h"
#include "explode/ExplodePrimitives.h"
#include "explode/OdTGDrawObjectForExplode.h"

namespace TD_DGN_IMPORT
{
namespace
{
bool hasFaceArrays(const OdGiFaceData* f)
{
  return f && (f->colors() || f->trueColors() || f->visibility());
}

bool hasEdgeSymbology(const OdGiEdgeData* e)
{
  return e && (e->colors() || e->trueColors());
}

// The face values of one face of a mesh or shell on its face record:
// visibility (1 is the only visible value), colour index, true colour.
void applyFaceValues(OdDbFaceRecord* record, const OdGiFaceData* data, OdInt64 face, const OdDgDatabase* dgn)
{
  if (!data || face < 0)
    return;
  if (data->visibility() && data->visibility()[face] != 1)
    record->setVisibility(OdDb::kInvisible);
  if (data->colors())
    record->setColorIndex(OdInt16(data->colors()[face]));
  if (data->trueColors())
    record->setColor(convertTraitsColor(data->trueColors()[face], dgn).entityColor());
}

// The vertex number a face record stores for a 0-based index.
bool faceRecordNumber(OdInt64 index, OdInt16& number)
{
  if (index < 0 || index >= kMaxFaceRecordVertices + 1)
    return false;
  number = OdInt16(index + 1);
  return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Meshes

void OdTGDrawObjectForExplode::meshProc(OdInt32 rows, OdInt32 columns, const OdGePoint3d* pts,
                                        const OdGiEdgeData*, const OdGiFaceData* faceData, const OdGiVertexData*)
{
  if (rows > kMaxFaceRecordVertices || columns > kMaxFaceRecordVertices || rows < 1 || columns < 1 || !pts)
    return;
  const OdInt64 count = OdInt64(rows) * columns;
  if (count > kMaxConvertedVertices || !areConvertiblePoints(count, pts))
    return;
  if (!hasFaceArrays(faceData))
  {
    OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
    applyTraitsToEntity(mesh.get());
    mesh->setNSize(OdInt16(columns));
    mesh->setMSize(OdInt16(rows));
    for (OdInt64 i = 0; i < count; ++i)
    {
      OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
      applyTraitsToEntity(vertex.get());
      vertex->setPosition(pts[i]);
      mesh->appendVertexOrKeep(vertex.get());
    }
    addEntity(mesh.get(), false);
    return;
  }
  // Face records number vertices in 16 bits: a larger grid goes out as
  // tiles that share their border rows and columns, each a polyface mesh
  // of its own, so that every cell is one face of exactly one tile.
  OdInt32 tileColumns = columns, tileRows = rows;
  if (count > kMaxFaceRecordVertices)
  {
    if (2 * OdInt64(columns) <= kMaxFaceRecordVertices)
      tileRows = OdInt32(kMaxFaceRecordVertices / columns);
    else
    {
      tileColumns = std::min(columns, OdInt32(181));
      tileRows = std::min(rows, OdInt32(kMaxFaceRecordVertices / tileColumns));
    }
  }
  const OdInt32 rowStep = std::max(1, tileRows - 1), columnStep = std::max(1, tileColumns - 1);
  for (OdInt32 r0 = 0; r0 == 0 || r0 < rows - 1; r0 += rowStep)
    for (OdInt32 c0 = 0; c0 == 0 || c0 < columns - 1; c0 += columnStep)
    {
      const OdInt32 tr = std::min(tileRows, rows - r0), tc = std::min(tileColumns, columns - c0);
      OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
      applyTraitsToEntity(mesh.get());
      for (OdInt32 r = 0; r < tr; ++r)
        for (OdInt32 c = 0; c < tc; ++c)
        {
          OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
          applyTraitsToEntity(vertex.get());
          vertex->setPosition(pts[OdInt64(r0 + r) * columns + (c0 + c)]);
          mesh->appendVertexOrKeep(vertex.get());
        }
      if (tr >= 2 && tc >= 2)
        for (OdInt32 r = 0; r + 1 < tr; ++r)
          for (OdInt32 c = 0; c + 1 < tc; ++c)
          {
            const OdInt16 k = OdInt16(r * tc + c + 1);
            OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
            record->setVertexAt(0, k);
            record->setVertexAt(1, OdInt16(k + 1));
            record->setVertexAt(2, OdInt16(k + tc + 1));
            record->setVertexAt(3, OdInt16(k + tc));
            // The face's number in the whole grid, row after row.
            const OdInt64 face = OdInt64(r0 + r) * (columns - 1) + (c0 + c);
            applyFaceValues(record.get(), faceData, face, getDatabase());
            mesh->appendVertexOrKeep(record.get());
          }
      addEntity(mesh.get(), false);
    }
}

// ---------------------------------------------------------------------------
// Shells

void OdTGDrawObjectForExplode::shellProc(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces,
                                         const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                         const OdGiVertexData* vertexData)
{
  if (nv <= 0 || !pts || fls < 0 || (fls > 0 && !faces))
    return;
  if (OdInt64(nv) > kMaxConvertedVertices || !areConvertiblePoints(nv, pts))
    return;
  std::vector<ShellLoop> loops;
  if (!readShellLoops(nv, fls, faces, loops))
    return;
  if (m_modelStagePoints)
  {
    // Points of a drawing-stage polygon: they take the model transform
    // here, once, and every entity made of them is then in world
    // coordinates like any other output.
    ValueScope<bool> stage(m_modelStagePoints, false);
    const OdGeMatrix3d toWorld = getModelToWorldTransform();
    if (toWorld.isEqualTo(OdGeMatrix3d::kIdentity))
    {
      shellProc(nv, pts, fls, faces, edgeData, faceData, vertexData);
      return;
    }
    std::vector<OdGePoint3d> world(pts, pts + nv);
    for (OdGePoint3d& p : world)
      p.transformBy(toWorld);
    if (areConvertiblePoints(nv, world.data()))
      shellProc(nv, world.data(), fls, faces, edgeData, faceData, vertexData);
    return;
  }

  // A shell of one face of up to four corners is a 3D face.
  if (fls <= 5 && !faceData && nv <= 4 && !hasEdgeSymbology(edgeData))
  {
    if (loops.empty() || loops[0].count < 3)
      return;
    OdDbFacePtr face = OdDbFace::createObject();
    applyTraitsToEntity(face.get());
    const ShellLoop& l = loops[0];
    for (int i = 0; i < 4; ++i)
      face->setPointAt(i, OdGePoint3d());
    for (OdInt32 i = 0; i < l.count; ++i)
      face->setPointAt(i, pts[faces[l.start + i]]);
    if (l.count == 3)
      face->setPointAt(3, pts[faces[l.start + 2]]);
    if (edgeData && edgeData->visibility())
      for (OdInt32 i = 0; i < l.count; ++i)
        if (edgeData->visibility()[l.firstEdge + i] == 0)
          face->makeEdgeInvisibleAt(i);
    OdGePoint3d c[4];
    for (int i = 0; i < 4; ++i)
      face->getPointAt(i, c[i]);
    if (c[1].isEqualTo(c[2]) && c[0].isEqualTo(c[3]))
      return;
    addEntity(face.get(), false);
    return;
  }

  if (nv > kMaxFaceRecordVertices)
  {
    largeShell(nv, pts, fls, faces, edgeData, faceData, vertexData);
    return;
  }

  if (!m_forcePolyface && arePointsCoplanar(nv, pts) && !faceData && !hasEdgeSymbology(edgeData) &&
      !faceListHasHoles(fls, faces))
  {
    // A flat shell: each face filled on its own, as regions at the least.
    for (const ShellLoop& l : loops)
    {
      std::vector<OdGePoint3d> points;
      for (OdInt32 k = 0; k < l.count; ++k)
        points.push_back(pts[faces[l.start + k]]);
      ValueScope<OdUInt8> mode(m_shapeMode, m_shapeMode == 0 ? OdUInt8(1) : m_shapeMode);
      addEntity(makeFilledPolygon(OdInt32(points.size()), points.data()).get(), false);
    }
    return;
  }
  polyfaceShell(nv, pts, fls, faces, loops, edgeData, faceData);
}

void OdTGDrawObjectForExplode::largeShell(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces,
                                          const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                          const OdGiVertexData* vertexData)
{
  if (faceListHasHoles(fls, faces))
    return;
  std::vector<ShellChunk> chunks;
  if (!splitShell(nv, pts, fls, faces, chunks))
    return;
  for (const ShellChunk& chunk : chunks)
  {
    // Every array of the source follows the chunk's faces, edges and
    // vertices; an absent one stays absent.
    std::vector<OdUInt16> faceColors, edgeColors;
    std::vector<OdCmEntityColor> faceTrue, edgeTrue, vertexTrue;
    std::vector<OdUInt8> faceVisible, edgeVisible;
    std::vector<OdGeVector3d> faceNormals, vertexNormals;
    std::vector<OdGiSelectionMarker> faceMarkers;
    OdGiFaceData f;
    if (faceData)
    {
      for (OdUInt32 s : chunk.sourceFaces)
      {
        if (faceData->colors())
          faceColors.push_back(faceData->colors()[s]);
        if (faceData->trueColors())
          faceTrue.push_back(faceData->trueColors()[s]);
        if (faceData->visibility())
          faceVisible.push_back(faceData->visibility()[s]);
        if (faceData->normals())
          faceNormals.push_back(faceData->normals()[s]);
        if (faceData->selectionMarkers())
          faceMarkers.push_back(faceData->selectionMarkers()[s]);
      }
      if (faceData->colors())
        f.setColors(faceColors.data());
      if (faceData->trueColors())
        f.setTrueColors(faceTrue.data());
      if (faceData->visibility())
        f.setVisibility(faceVisible.data());
      if (faceData->normals())
        f.setNormals(faceNormals.data());
      if (faceData->selectionMarkers())
        f.setSelectionMarkers(faceMarkers.data());
    }
    OdGiEdgeData e;
    if (edgeData)
    {
      for (OdUInt32 s : chunk.sourceEdges)
      {
        if (edgeData->colors())
          edgeColors.push_back(edgeData->colors()[s]);
        if (edgeData->trueColors())
          edgeTrue.push_back(edgeData->trueColors()[s]);
        if (edgeData->visibility())
          edgeVisible.push_back(edgeData->visibility()[s]);
      }
      if (edgeData->colors())
        e.setColors(edgeColors.data());
      if (edgeData->trueColors())
        e.setTrueColors(edgeTrue.data());
      if (edgeData->visibility())
        e.setVisibility(edgeVisible.data());
    }
    OdGiVertexData v;
    if (vertexData)
    {
      for (OdUInt32 s : chunk.sourceVertices)
      {
        if (vertexData->normals())
          vertexNormals.push_back(vertexData->normals()[s]);
        if (vertexData->trueColors())
          vertexTrue.push_back(vertexData->trueColors()[s]);
      }
      if (vertexData->normals())
        v.setNormals(vertexNormals.data());
      if (vertexData->trueColors())
        v.setTrueColors(vertexTrue.data());
    }
    // A chunk always carries face data, so it is made a polyface mesh.
    shellProc(OdInt32(chunk.vertices.size()), chunk.vertices.data(), OdInt32(chunk.faceList.size()),
              chunk.faceList.data(), edgeData ? &e : nullptr, &f, vertexData ? &v : nullptr);
  }
}

void OdTGDrawObjectForExplode::polyfaceShell(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces,
                                             const std::vector<ShellLoop>& loops, const OdGiEdgeData* edgeData,
                                             const OdGiFaceData* faceData)
{
  OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
  applyTraitsToEntity(mesh.get());
  for (OdInt32 i = 0; i < nv; ++i)
  {
    OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
    applyTraitsToEntity(vertex.get());
    vertex->setPosition(pts[i]);
    mesh->appendVertexOrKeep(vertex.get());
  }
  // The state of this one conversion, emptied again however it ends.
  struct Reset
  {
    OdTGDrawObjectForExplode& o;
    ~Reset()
    {
      o.m_edgeSet.clear();
      o.m_pCurrentEdgeData = nullptr;
      o.m_pCurrentPolyFaceMesh = nullptr;
      o.m_pCurrentFaceData = nullptr;
      o.m_currentFace = -1;
    }
  } reset{*this};
  m_edgeSet.clear();
  m_pCurrentPolyFaceMesh = mesh.get();
  m_pCurrentEdgeData = edgeData;
  m_pCurrentFaceData = faceData;
  OdInt32 records = 0;
  generateShellFaces(pts, faces, loops, 4, [&](OdInt32 face, const OdInt32* faceIndices, const OdInt32* edges) {
    m_currentFace = face;
    const OdInt32 before = m_faceRecordsAdded;
    shellFaceOut(faceIndices, edges);
    records += m_faceRecordsAdded - before;
  });

  // The source edges: consecutive indices of every loop and its closing
  // side; a loop that repeats its first point closes from the one before.
  for (const ShellLoop& l : loops)
  {
    if (l.count < 2)
      continue;
    for (OdInt32 k = 0; k + 1 < l.count; ++k)
      m_edgeSet.insert(shellEdgeKey(OdUInt32(faces[l.start + k]), OdUInt32(faces[l.start + k + 1])));
    const OdInt32 first = faces[l.start], last = faces[l.start + l.count - 1];
    m_edgeSet.insert(shellEdgeKey(OdUInt32(last), OdUInt32(first)));
    if (l.count > 2 && pts[last].distanceTo(pts[first]) <= 1e-10)
      m_edgeSet.insert(shellEdgeKey(OdUInt32(faces[l.start + l.count - 2]), OdUInt32(first)));
  }
  if ((!edgeData || !edgeData->visibility()) && records > 0)
  {
    // Sides that no source loop has (inside a triangulated face) are
    // hidden; every side of the record is judged, four-sided ones too.
    OdDbObjectIdArray ids;
    for (const OdDbObjectPtr& p : m_pendingFaceRecords)
    {
      OdDbFaceRecordPtr record = OdDbFaceRecord::cast(p.get());
      if (record.isNull())
        continue;
      OdInt16 slot[4];
      int used = 0;
      for (int k = 0; k < 4; ++k)
      {
        slot[k] = OdInt16(std::abs(record->getVertexAt(k)));
        if (slot[k] != 0)
          ++used;
      }
      for (int k = 0; k < used; ++k)
      {
        const OdInt16 a = slot[k], b = slot[(k + 1) % used];
        const bool visible = m_edgeSet.count(shellEdgeKey(OdUInt32(a - 1), OdUInt32(b - 1))) != 0;
        record->setVertexAt(k, visible ? a : OdInt16(-a));
      }
    }
  }
  m_pendingFaceRecords.clear();
  if (records > 0)
  {
    addEntity(mesh.get(), false);
    return;
  }
  // Nothing to face: the loops as closed outlines.
  if (nv > 1 && fls > 0)
    for (const ShellLoop& l : loops)
    {
      if (l.count < 2)
        continue;
      std::vector<OdGePoint3d> outline;
      for (OdInt32 k = 0; k < l.count; ++k)
        outline.push_back(pts[faces[l.start + k]]);
      if (!outline.back().isEqualTo(outline.front()))
        outline.push_back(outline.front());
      addEntity(makePolylineEntity(OdInt32(outline.size()), outline.data()).get(), false);
    }
}

void OdTGDrawObjectForExplode::shellFaceOut(const OdInt32* face, const OdInt32* edgeIndices)
{
  if (!m_pCurrentPolyFaceMesh || !face || face[0] < 3 || face[0] > 4)
    return;
  const OdInt32 n = face[0];
  OdInt16 number[4] = {0, 0, 0, 0};
  for (OdInt32 i = 0; i < n; ++i)
    if (!faceRecordNumber(face[1 + i], number[i]))
      return;
  OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
  applyTraitsToEntity(record.get());
  applyFaceValues(record.get(), m_pCurrentFaceData, m_currentFace, getDatabase());
  const OdUInt8* visibility = m_pCurrentEdgeData ? m_pCurrentEdgeData->visibility() : nullptr;
  for (OdInt32 i = 0; i < n; ++i)
  {
    const OdInt32 a = face[1 + i], b = face[1 + (i + 1) % n];
    const OdInt32 edge = edgeIndices ? edgeIndices[i] : -1;
    bool visible = true;
    if (visibility)
      // A side made inside a face is no edge of the shell.
      visible = edge >= 0 && visibility[edge] != 0;
    else
    {
      const OdUInt64 key = shellEdgeKey(OdUInt32(a), OdUInt32(b));
      if (!m_edgeSet.erase(key))
        m_edgeSet.insert(key);
    }
    record->setVertexAt(i, visible ? number[i] : OdInt16(-number[i]));
  }
  m_pCurrentPolyFaceMesh->appendVertexOrKeep(record.get());
  m_pendingFaceRecords.push_back(OdDbObjectPtr(record.get()));
  ++m_faceRecordsAdded;
}
} // namespace TD_DGN_IMPORT

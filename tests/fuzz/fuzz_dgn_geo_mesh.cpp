// Mesh tables from untrusted bytes: a mesh of the form the first byte
// picks gets tables of every kind, whose records' fields are then replaced
// by the input (any length, any counts). Loading, the form's getters,
// extents, drawing, explode, transformation and storing must end in a
// result or an OdError, never a crash, hang or unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "FuzzDgnFile.h"
#include "elements/DgElement.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "geometry/DgMeshElements.h"

namespace
{
OdDgElementPtr newMesh(int form)
{
  switch (form)
  {
  case 1:
    return OdDgMeshPointCloud::createObject();
  case 2:
    return OdDgMeshTriangleList::createObject();
  case 3:
    return OdDgMeshQuadList::createObject();
  case 4:
    return OdDgMeshTriangleGrid::createObject();
  case 5:
    return OdDgMeshQuadGrid::createObject();
  default:
    return OdDgMeshFaceLoops::createObject();
  }
}

// Gives every table of a face-loop mesh something to hold.
void fillFaceLoops(OdDgMeshFaceLoops& m)
{
  for (int i = 0; i < 4; ++i)
    m.addPoint(OdGePoint3d(i, i * i, i & 1));
  std::vector<OdDgMesh::VertexData> f(3);
  for (int j = 0; j < 3; ++j)
    f[static_cast<std::size_t>(j)].pointIndex = j;
  m.addFace(f);
  m.setUseColorIndices(true);
  m.setUseNormals(true);
  m.setUseParameters(true);
  f[0].color = {{0.5, 0.25, 1.0}};
  m.addFace(f);
  m.setUseDoubleColors(true);
}

// Replaces the fields of a table record by the next slice of the input;
// the slice's length is the input's choice.
void replaceFields(OdDgElement& e, const uint8_t*& data, size_t& size)
{
  if (size < 2)
    return;
  std::size_t take = static_cast<std::size_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  if (take > size)
    take = size;
  const OdDgByteArray& old = e.recordBytes();
  const std::size_t head = 36 + (e.isComplex() ? 4 : 0);
  if (old.size() < head)
    return;
  OdDgByteArray r(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(head));
  r.insert(r.end(), data, data + take);
  data += take;
  size -= take;
  if (r.size() & 1)
    r.push_back(0);
  const OdUInt32 words = static_cast<OdUInt32>((r.size() - 4) / 2);
  for (int i = 0; i < 4; ++i)
  {
    r[8 + static_cast<std::size_t>(i)] = static_cast<OdUInt8>(words >> (8 * i));
    r[12 + static_cast<std::size_t>(i)] = static_cast<OdUInt8>(words >> (8 * i));
  }
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  e.readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const WarningsDropped dropped(services());
  // Each run's mesh is erased with its tables at the end, in a database of
  // the run's own: erased elements stay in their database until it closes,
  // and blocks an input leaves allocated make libFuzzer scan the whole heap
  // for leaks after it.
  OdDgDatabasePtr db = services()->createDatabase();
  const int form = data[0] % 6;
  ++data;
  --size;
  OdDgElementPtr e = newMesh(form);
  db->addElement(e.get(), 0);
  OdDgMesh* mesh = dynamic_cast<OdDgMesh*>(e.get());
  if (OdDgMeshFaceLoops* loops = dynamic_cast<OdDgMeshFaceLoops*>(mesh))
    fillFaceLoops(*loops);
  else if (OdDgMeshGrid* grid = dynamic_cast<OdDgMeshGrid*>(mesh))
    grid->setGridSize(2, 3);
  else if (OdDgMeshPointCloud* cloud = dynamic_cast<OdDgMeshPointCloud*>(mesh))
    cloud->addPoint(OdGePoint3d(1, 2, 3));
  else if (OdDgMeshTriangleList* tri = dynamic_cast<OdDgMeshTriangleList*>(mesh))
    tri->addTriangle({{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)}});
  else if (OdDgMeshQuadList* quad = dynamic_cast<OdDgMeshQuadList*>(mesh))
    quad->addQuad({{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)}});
  mesh->writeTables();
  // Headers and data records alike take the input's fields.
  for (const OdDgElementId& hid : mesh->childIds())
  {
    OdDgElementPtr header = hid.openObject();
    if (header.isNull())
      continue;
    for (const OdDgElementId& did : header->childIds())
    {
      OdDgElementPtr d = did.openObject();
      if (!d.isNull())
        replaceFields(*d, data, size);
    }
    replaceFields(*header, data, size);
  }
  try
  {
    mesh->readTables();
  }
  catch (const OdError&)
  {
  }
  try
  {
    OdGeExtents3d ext;
    mesh->getGeomExtents(ext);
    dgntest::RecordingDraw draw(kOdGiRenderCommand);
    mesh->worldDraw(&draw);
    OdDgObjectArray pieces;
    mesh->explode(pieces);
    if (OdDgMeshFaceLoops* loops = dynamic_cast<OdDgMeshFaceLoops*>(mesh))
    {
      std::vector<OdDgMesh::VertexData> vertices;
      for (OdUInt32 i = 0; i < loops->getFacesCount() && i < 64; ++i)
        loops->getFace(i, vertices);
    }
    mesh->transformBy(OdGeMatrix3d::scaling(2.0));
    mesh->writeTables();
  }
  catch (const OdError&)
  {
  }
  for (const OdDgElementId& hid : mesh->childIds())
  {
    OdDgElementPtr header = hid.openObject();
    if (header.isNull())
      continue;
    for (const OdDgElementId& did : header->childIds())
    {
      OdDgElementPtr d = did.openObject();
      if (!d.isNull())
        d->erase(true);
    }
    header->erase(true);
  }
  mesh->erase(true);
  return 0;
}

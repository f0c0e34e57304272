// The face-loop importer on the meshes of real drawings: a mesh whose faces
// have at most four corners is one polyface mesh of its points, in order,
// and one face record per face with the face's corners (1-based, negative
// where the edge is hidden); any other mesh gives what the generic
// conversion gives.
#include "CurvesFixtures.h"

#include <array>
#include <string>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "OdDbSymbolTable.h"
#include "geometry/DgMeshElements.h"
#include "meshes/DgnMeshImporters.h"
#include "protocol/OdDgnImportPE.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// The corners of one face as a polyface mesh stores them; a slot left at 0 means the face has no
// such corner.
typedef std::array<OdInt16, 4> Face;

class MeshesOfARealDrawing : public ImportFixture, public ::testing::WithParamInterface<const char*>
{
protected:
  void SetUp() override
  {
    path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + GetParam();
    FILE* f = std::fopen(path.c_str(), "rb");
    // A drawing that is not on disk skips the test instead of failing it, and this comes before
    // the base set-up so that a skipped case builds no database.
    if (!f)
      GTEST_SKIP() << "no " << path;
    std::fclose(f);
    ImportFixture::SetUp();
    file = services->createDatabase();
    file->readFile(OdString(path.c_str()));
    OdDbBlockTablePtr table = drawing->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    // The generic conversion gets a block of its own, so its entities and those made in owner can
    // be listed apart.
    generic = OdDbBlockTableRecord::createObject();
    generic->setName(L"GENERIC");
    table->add(generic.get());
  }
  static void clear(OdDbBlockTableRecord* block)
  {
    // The entities are erased, not taken out of the block; content() relies on the iterator
    // passing over them, so that each mesh starts from an empty list.
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      it->entity(OdDb::kForWrite)->erase();
  }
  static std::vector<OdDbEntityPtr> content(OdDbBlockTableRecord* block)
  {
    std::vector<OdDbEntityPtr> out;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      out.push_back(it->entity());
    return out;
  }
  std::string path;
  OdDgDatabasePtr file;
  OdDbBlockTableRecordPtr generic;
};

TEST_P(MeshesOfARealDrawing, EveryFaceLoopMeshBecomesItsPolyfaceMeshOrTheGenericConversion)
{
  int meshes = 0, ours = 0;
  dgntest::forEachLoadedElement(file.get(), [&](const OdDgElementPtr& element) {
    OdDgMeshFaceLoops* loops = OdDgMeshFaceLoops::cast(element.get());
    if (!loops)
      return;
    ++meshes;
    SCOPED_TRACE(testing::Message() << "mesh " << std::hex << element->elementId().getHandle());
    clear(owner.get());
    meshFaceLoopsImporter()->convertElement(loops, owner.get());
    const std::vector<OdDbEntityPtr> made = content(owner.get());

    std::vector<Face> expected;
    bool small = true;
    std::vector<OdDgMeshFaceLoops::VertexData> corners;
    // Stops at the first face with more than four corners: the mesh then belongs to the generic
    // conversion and the expected faces are not used.
    for (OdUInt32 i = 0; i < loops->getFacesCount() && small; ++i)
    {
      loops->getFace(i, corners);
      small = corners.size() <= 4;
      Face face{0, 0, 0, 0};
      // A visible corner on point 0 gives 1 and a hidden one on point 4 gives -5. Counting from 1
      // leaves room for the sign, which 0 could not carry.
      for (std::size_t k = 0; k < corners.size() && small; ++k)
        face[k] = OdInt16((corners[k].edgeVisible ? 1 : -1) * (corners[k].pointIndex + 1));
      expected.push_back(face);
    }
    if (!small)
    {
      clear(generic.get());
      baseElementImporter()->convertElement(loops, generic.get());
      // Only the classes of the entities and their order are compared here, not their geometry.
      std::vector<const OdRxClass*> want, got;
      for (const OdDbEntityPtr& e : content(generic.get()))
        want.push_back(e->isA());
      for (const OdDbEntityPtr& e : made)
        got.push_back(e->isA());
      EXPECT_EQ(got, want);
      // Leaves the lambda only; the walk goes on with the next element.
      return;
    }
    ++ours;
    ASSERT_EQ(made.size(), 1u);
    OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(made[0].get());
    ASSERT_FALSE(mesh.isNull());
    std::vector<OdGePoint3d> vertices;
    std::vector<Face> faces;
    // The iterator yields points and face records in one sequence, so the class of each object
    // decides which list it joins.
    for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    {
      OdDbObjectPtr v = it->objectId().openObject();
      if (OdDbFaceRecord* f = OdDbFaceRecord::cast(v.get()))
        faces.push_back({f->getVertexAt(0), f->getVertexAt(1), f->getVertexAt(2), f->getVertexAt(3)});
      else
        vertices.push_back(OdDbVertex::cast(v.get())->position());
    }
    ASSERT_EQ(vertices.size(), std::size_t(loops->getPointsCount()));
    for (OdUInt32 k = 0; k < loops->getPointsCount(); ++k)
      ASSERT_EQ(vertices[k], loops->getPoint(k)) << "point " << k;
    EXPECT_EQ(faces, expected);
  });
  // Both counts keep the test from passing when the walk met nothing to compare.
  EXPECT_GT(meshes, 0) << "the drawing holds face-loop meshes";
  EXPECT_GT(ours, 0) << "some have faces of up to four corners";
}

INSTANTIATE_TEST_SUITE_P(Drawings, MeshesOfARealDrawing,
                         ::testing::Values("TerrainVolumeWithHoles.dgn", "Complex Element Sample dataset.dgn",
                                           "GlassColor.dgn"));
} // namespace

// Element to mesh of solids and surfaces drawn as shells: a box gives its
// six faces, sides and caps, with their normals as face data.
#include "SolidTessFixtures.h"

#include <cstdlib>

#include "OdRxDynamicLinker.h"
#include "solids/DgElementToMesh.h"
#include "solids/DgModelerGeometry.h"

using namespace soltess;

namespace
{
class ElementToMeshBody : public BodyFixture
{
protected:
  OdGePoint3dArray vertices;
  OdDgMeshFaceList faces;
  std::unique_ptr<OdDgMeshFaceData> faceData;

  // The six faces of the box of side 2 and height 10: two caps along z,
  // four sides across it, one normal a face as face data.
  void expectBoxFaces(std::size_t firstFace) const
  {
    const std::vector<std::vector<OdGePoint3d>> all = outerLoops();
    ASSERT_EQ(all.size(), firstFace + 6);
    ASSERT_NE(faceData, nullptr);
    ASSERT_NE(faceData->normals(), nullptr);
    int caps = 0;
    int sides = 0;
    for (std::size_t i = firstFace; i < all.size(); ++i)
    {
      SCOPED_TRACE(i);
      const std::vector<OdGePoint3d>& loop = all[i];
      ASSERT_GE(loop.size(), 4u);
      double zMin = 1e300, zMax = -1e300;
      for (const OdGePoint3d& p : loop)
      {
        EXPECT_TRUE(p.x > -1e-9 && p.x < 2 + 1e-9 && p.y > -1e-9 && p.y < 2 + 1e-9) << p.x << " " << p.y;
        zMin = std::min(zMin, p.z);
        zMax = std::max(zMax, p.z);
      }
      const OdGeVector3d& n = faceData->normals()[i];
      EXPECT_NEAR(n.length(), 1.0, 1e-9);
      if (zMax - zMin < 1e-9)
      {
        ++caps;
        EXPECT_TRUE(n.isParallelTo(OdGeVector3d::kZAxis));
      }
      else
      {
        if (std::fabs(zMin) < 1e-9 && std::fabs(zMax - 10) < 1e-9)
          ++sides;
        EXPECT_NEAR(n.z, 0.0, 1e-9);
      }
    }
    EXPECT_EQ(caps, 2);
    EXPECT_EQ(sides, 4);
  }

  // The faces of the collected list, each its vertices; holes are joined
  // to their face.
  std::vector<std::vector<OdGePoint3d>> outerLoops() const
  {
    std::vector<std::vector<OdGePoint3d>> loops;
    unsigned at = 0;
    while (at < faces.size())
    {
      const int count = faces[at];
      const unsigned n = unsigned(std::abs(count));
      EXPECT_GT(n, 0u);
      EXPECT_LE(at + n, faces.size() - 1);
      if (n == 0 || at + n > faces.size() - 1)
        break;
      if (count > 0)
      {
        loops.emplace_back();
        for (unsigned k = 1; k <= n; ++k)
        {
          EXPECT_LT(unsigned(faces[at + k]), vertices.size());
          loops.back().push_back(vertices[unsigned(faces[at + k])]);
        }
      }
      at += n + 1;
    }
    return loops;
  }
};
} // namespace

namespace
{
// Draws a body's shells as the surface and solid drawing makes them.
class BodyShells : public OdGiDrawable
{
public:
  OdSmartPtr<OdDgGraphicsElement> body;
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override { return odDgDrawSurfaceOrSolid(body, wd, 1); }
};
} // namespace

TEST_F(ElementToMeshBody, BoxShellsAreCollectedAsSixFacesWithTheirNormals)
{
  OdStaticRxObject<OdDgDrawDgElementToMesh> sink;
  sink.setDeviation(0.01);
  OdStaticRxObject<BodyShells> shells;
  shells.body = box();
  sink.draw(&shells);
  // A plain box: one record a face, no holes.
  ASSERT_EQ(sink.faceRecords().size(), 6u);
  // A line draws no face; its drawing hands over what was collected.
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  db->addElement(line.get(), 0);
  ASSERT_EQ(sink.drawElement(line.get(), vertices, faces, faceData), eOk);
  expectBoxFaces(0);
}

TEST_F(ElementToMeshBody, BoxSolidIsMeshedFromTheShellsItDrawsForShading)
{
  // Every face the solid draws for shading is collected, point for point,
  // in drawing order.
  OdSmartPtr<OdDgGraphicsElement> solid = box();
  ShellDraw draw(kOdGiHideOrShadeCommand);
  solid->worldDraw(&draw);
  std::vector<std::vector<OdGePoint3d>> drawn;
  for (const Shell& shell : draw.shells())
  {
    for (std::size_t at = 0; at < shell.faces.size(); at += std::size_t(std::abs(shell.faces[at])) + 1)
    {
      if (shell.faces[at] < 0)
        continue;
      drawn.emplace_back();
      for (OdInt32 k = 1; k <= shell.faces[at]; ++k)
        drawn.back().push_back(shell.points[std::size_t(shell.faces[at + std::size_t(k)])]);
    }
  }
  ASSERT_EQ(draw.shells().size(), 6u);
  ASSERT_EQ(odDgDrawElementToMesh(solid.get(), vertices, faces, faceData, 0.01), eOk);
  const std::vector<std::vector<OdGePoint3d>> collected = outerLoops();
  ASSERT_EQ(collected.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i)
  {
    ASSERT_EQ(collected[i].size(), drawn[i].size()) << i;
    for (std::size_t k = 0; k < drawn[i].size(); ++k)
      EXPECT_TRUE(collected[i][k].isEqualTo(drawn[i][k])) << i << " " << k;
  }
  // Drawn as the six shells of its sides and caps, the box gives six faces.
  expectBoxFaces(0);

  // A solid that draws no face for shading gives nothing to mesh.
  OdSmartPtr<OdDgGraphicsElement> bare = body(19, 0, 1);
  ShellDraw none(kOdGiHideOrShadeCommand);
  bare->worldDraw(&none);
  ASSERT_TRUE(none.shells().empty());
  EXPECT_EQ(odDgDrawElementToMesh(bare.get(), vertices, faces, faceData, 0.01), eEmptySet);
}

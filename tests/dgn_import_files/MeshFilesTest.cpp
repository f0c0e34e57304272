// DGN meshes of real drawings through the whole program: each drawing is
// converted to DXF and read back by an outside reader (ezdxf). Every shown
// face-loop mesh of the active model whose faces have at most four corners
// must be a polyface mesh of the DXF with its point count, its face count
// and its face records (told apart by the sum of their signed vertex
// numbers, computed here from the DGN faces), its vertices on its layer;
// the strict reader takes the file without audit errors. The SVG picture draws the meshes' faces.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgMeshElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";

typedef std::tuple<long, long, long long> MeshKey;  // points, faces, index sum

struct MeshFigures
{
  int faceLoops = 0;
  long faces = 0;                // of the meshes below
  std::map<MeshKey, int> meshes; // shown meshes of faces of up to four corners
};

bool levelShown(const OdDgGraphicsElement* e)
{
  const OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(e->getLevelId().openObject().get());
  return level.isNull() || (level->getIsDisplayed() && !level->getFlagBit14());
}

MeshFigures readFigures(const std::string& path)
{
  MeshFigures f;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->readFile(OdString(path.c_str()));
  OdDgModelPtr model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
  if (model.isNull())
    return f;
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdSmartPtr<OdDgMeshFaceLoops> mesh = OdDgMeshFaceLoops::cast(it->item().openObject().get());
    if (mesh.isNull())
      continue;
    ++f.faceLoops;
    if (mesh->getInvisibleFlag() || !levelShown(mesh.get()))
      continue;
    long long sum = 0;
    bool small = true;
    std::vector<OdDgMeshFaceLoops::VertexData> corners;
    for (OdUInt32 i = 0; i < mesh->getFacesCount() && small; ++i)
    {
      mesh->getFace(i, corners);
      small = corners.size() <= 4;
      for (const OdDgMeshFaceLoops::VertexData& c : corners)
        sum += (c.edgeVisible ? 1 : -1) * (long long)(c.pointIndex + 1);
    }
    if (!small)
      continue;
    ++f.meshes[MeshKey(mesh->getPointsCount(), mesh->getFacesCount(), sum)];
    f.faces += mesh->getFacesCount();
  }
  return f;
}

struct Written
{
  std::map<MeshKey, int> polyfaces;
  std::vector<std::pair<long, long>> polygonMeshes;  // M, N
  int strays = -1;
  int auditErrors = -1;
};

bool readWritten(const std::string& dxf, Written& out, std::string& why)
{
  std::string text;
  if (runTool("/usr/bin/python3 " + shellQuoted(VT_SOURCE_DIR "/tests/dgn_import_files/dgn_dxf_meshes.py") + " " +
                  shellQuoted(dxf) + " 2>&1",
              text) != 0)
  {
    why = text;
    return false;
  }
  std::istringstream lines(text);
  std::string key;
  while (lines >> key)
  {
    if (key == "POLYFACE")
    {
      long v = 0, faces = 0;
      long long sum = 0;
      lines >> v >> faces >> sum;
      ++out.polyfaces[MeshKey(v, faces, sum)];
    }
    else if (key == "AUDIT")
      lines >> out.auditErrors;
    else if (key == "POLYMESH")
    {
      long m = 0, n = 0, v = 0;
      lines >> m >> n >> v;
      out.polygonMeshes.emplace_back(m, n);
    }
    else if (key == "STRAYS")
      lines >> out.strays;
    else
      lines.ignore(1 << 20, '\n');
  }
  return true;
}

class MeshFiles : public filestest::RealDrawingRun
{
protected:
  void SetUp() override { setUpRun("mspython/", "vt_dgn_meshes_"); }
};

TEST_P(MeshFiles, FaceLoopMeshesArePolyfaceMeshesOfTheDxf)
{
  const MeshFigures f = readFigures(input);
  ASSERT_GT(f.faceLoops, 0) << "the drawing holds face-loop meshes";
  ASSERT_FALSE(f.meshes.empty()) << "some are shown, with faces of up to four corners";
  const fs::path dxf = out / "meshes.dxf";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  Written w;
  std::string why;
  ASSERT_TRUE(readWritten(dxf.string(), w, why)) << why;
  EXPECT_EQ(w.auditErrors, 0);
  EXPECT_EQ(w.strays, 0) << "vertices on another layer than their mesh";
  for (const auto& mesh : f.meshes)
  {
    const auto found = w.polyfaces.find(mesh.first);
    EXPECT_TRUE(found != w.polyfaces.end() && found->second >= mesh.second)
        << "no polyface mesh of " << std::get<0>(mesh.first) << " vertices and " << std::get<1>(mesh.first)
        << " faces (index sum " << std::get<2>(mesh.first) << ") in the DXF";
  }
}

TEST_P(MeshFiles, TheSvgPictureDrawsEveryFace)
{
  const MeshFigures f = readFigures(input);
  ASSERT_GT(f.faces, 0);
  const fs::path svg = out / "meshes.svg";
  std::string log;
  ASSERT_EQ(convert(svg, "SVG", log), 0) << log;
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long paths = 0;
  for (std::size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1))
    ++paths;
  EXPECT_GE(paths, f.faces);
  if (::access("/usr/bin/rsvg-convert", X_OK) != 0)
    GTEST_SKIP() << "no rsvg-convert to read the picture back";
  std::string png;
  EXPECT_EQ(runTool("/usr/bin/rsvg-convert " + shellQuoted(svg.string()) + " -o " +
                        shellQuoted((out / "meshes.png").string()) + " 2>&1",
                    png),
            0)
      << png;
  EXPECT_GT(fs::file_size(out / "meshes.png"), 0u);
}

// A drawing we write ourselves with meshes beyond the 16-bit counts of the
// drawing's meshes: a triangle list of 40002 corners, a triangle grid of
// 200 x 200 points and a quad grid of 2 x 40000. The DXF holds them as
// meshes within those counts that together have every face and cell; the
// picture draws.
TEST(MeshFilesLarge, MeshesBeyondSixteenBitCountsReachTheDxfWhole)
{
  if (!fs::is_regular_file(kProgram))
    GTEST_SKIP() << "no " << kProgram;
  const fs::path out = fs::temp_directory_path() / ("vt_dgn_large_meshes_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path dgnPath = out / "large.dgn";
  const OdUInt32 triangles = 13334, n = 200, columns = 40000;
  {
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr dgn = services->createDatabase();
    dgn->initialize();
    OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject(kDgForWrite).get());
    ASSERT_FALSE(model.isNull());
    OdSmartPtr<OdDgMeshTriangleList> list = OdDgMeshTriangleList::createObject();
    model->addElement(list.get());
    for (OdUInt32 j = 0; j < triangles; ++j)
    {
      // Rows of 120 triangles, side by side: the meshes lie in one square
      // of the picture each, large enough to be drawn.
      const double x = j % 120, y = j / 120;
      list->addTriangle({{OdGePoint3d(x, y, 0), OdGePoint3d(x + 1, y, 1), OdGePoint3d(x, y + 1, 2)}});
    }
    OdSmartPtr<OdDgMeshTriangleGrid> grid = OdDgMeshTriangleGrid::createObject();
    model->addElement(grid.get());
    grid->setGridSize(n, n);
    for (OdUInt32 r = 0; r < n; ++r)
      for (OdUInt32 c = 0; c < n; ++c)
        grid->setPoint(r, c, OdGePoint3d(c + 150, r, 0.01 * r * c));
    OdSmartPtr<OdDgMeshQuadGrid> quads = OdDgMeshQuadGrid::createObject();
    model->addElement(quads.get());
    quads->setGridSize(2, columns);
    for (OdUInt32 r = 0; r < 2; ++r)
      for (OdUInt32 c = 0; c < columns; ++c)
        quads->setPoint(r, c, OdGePoint3d(400 + c % 200, c / 200 + 0.5 * r, r));
    dgn->writeFile(OdString(dgnPath.string().c_str()));
  }
  auto run = [&](const fs::path& output, const char* format, std::string& log) {
    return runTool(shellQuoted(kProgram) + " " + shellQuoted(dgnPath.string()) + " " + shellQuoted(output.string()) +
                       " -F=" + format + " -QUIET 2>&1",
                   log);
  };
  std::string log, why;
  ASSERT_EQ(run(out / "large.dxf", "DXF", log), 0) << log;
  Written w;
  ASSERT_TRUE(readWritten((out / "large.dxf").string(), w, why)) << why;
  EXPECT_EQ(w.auditErrors, 0);
  EXPECT_EQ(w.strays, 0);
  long faces = 0, meshes = 0;
  for (const auto& mesh : w.polyfaces)
  {
    EXPECT_LE(std::get<0>(mesh.first), 32767);
    EXPECT_LE(std::get<1>(mesh.first), 32767);
    faces += std::get<1>(mesh.first) * mesh.second;
    meshes += mesh.second;
  }
  EXPECT_GT(meshes, 3);
  EXPECT_EQ(faces, long(triangles + 2 * (n - 1) * (n - 1)));
  long cells = 0;
  for (const auto& mn : w.polygonMeshes)
  {
    EXPECT_LE(mn.first, 32767);
    EXPECT_LE(mn.second, 32767);
    cells += (mn.first - 1) * (mn.second - 1);
  }
  EXPECT_EQ(w.polygonMeshes.size(), 2u);
  EXPECT_EQ(cells, long(columns - 1));
  ASSERT_EQ(run(out / "large.svg", "SVG", log), 0) << log;
  // Every face of the polyface meshes is a figure of the picture.
  std::ifstream in(out / "large.svg");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long paths = 0;
  for (std::size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1))
    ++paths;
  EXPECT_GE(paths, faces);
  std::error_code ec;
  fs::remove_all(out, ec);
}

INSTANTIATE_TEST_SUITE_P(Drawings, MeshFiles,
                         ::testing::Values("TerrainVolumeWithHoles.dgn", "Complex Element Sample dataset.dgn",
                                           "GlassColor.dgn"));
} // namespace

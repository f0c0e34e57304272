// Drawables drawn through the bridge into the real output devices: the SVG
// file is checked with xmllint and XPath, the PDF file with qpdf.
#include <filesystem>

#include "../output_pdf/PdfDeviceFixture.h"
#include "../output_svg/SvgTestSupport.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
EntityFacts::Vertex V(double x, double y, double bulge = 0.0)
{
  EntityFacts::Vertex v;
  v.point = OdGePoint2d(x, y);
  v.bulge = bulge;
  return v;
}

// A scene of a solid hatch with a hole, a ring donut, a circle and a line.
std::vector<FakeEntityPtr> Scene()
{
  std::vector<FakeEntityPtr> scene;
  auto hatch = Entity(EntityFacts::kHatch, "HATCH");
  hatch->cls = "AcDbHatch";
  hatch->entityHandle = "H1";
  hatch->solid = true;
  hatch->color = 1;
  EntityFacts::HatchLoop outer, hole;
  outer.outer = true;
  outer.vertices = {V(0, 0), V(40, 0), V(40, 40), V(0, 40)};
  hole.vertices = {V(10, 10), V(30, 10), V(30, 30), V(10, 30)};
  hatch->loops = {hole, outer};
  scene.push_back(hatch);

  auto ring = Entity(EntityFacts::kPolyline, "LWPOLYLINE");
  ring->entityHandle = "R1";
  ring->verts = {V(60, 70, 1), V(80, 70, 1)};
  ring->width = 25.4;
  scene.push_back(ring);

  auto circle = Entity(EntityFacts::kCircle, "CIRCLE", [](OdGiWorldDraw* wd, const FakeEntity&) {
    wd->rawGeometry().circle(OdGePoint3d(70, 20, 0), 8, OdGeVector3d::kZAxis);
  });
  circle->entityHandle = "C1";
  circle->r = 8;
  scene.push_back(circle);

  auto line = Line(0, 95, 100, 95);
  line->entityHandle = "L1";
  scene.push_back(line);
  return scene;
}

std::vector<OdGiDrawable*> Raw(const std::vector<FakeEntityPtr>& scene)
{
  std::vector<OdGiDrawable*> out;
  for (const auto& e : scene)
    out.push_back(e.get());
  return out;
}
} // namespace

class BridgeSvgTest : public svgtest::SvgDeviceTest
{
};

TEST_F(BridgeSvgTest, SceneBecomesAWellFormedFileWithHolesAndHandles)
{
  device->SetAllHandleLayers();
  BeginView("ModelSpace", 1);
  Frame("0");
  {
    Rig rig(1016, device.get());
    const auto scene = Scene();
    rig.Draw(Raw(scene));
  }
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string file = Path("plan.svg");
  ASSERT_TRUE(svgtest::Exists(file));
  ASSERT_TRUE(svgtest::WellFormed(file));
  // The hatch is one path element with both loops: the hole stays open.
  const std::string hatchPath =
    svgtest::XPath(file, "string(//*[local-name()='path'][@*[local-name()='handle']='H1']/@d)");
  EXPECT_EQ(2u, svgtest::CountOf(hatchPath, "M")) << hatchPath;
  EXPECT_EQ("1", svgtest::XPath(file, "count(//*[local-name()='path'][@*[local-name()='handle']='H1'])"));
  // The donut and the circle are circles.
  EXPECT_EQ("2", svgtest::XPath(file, "count(//*[local-name()='circle'])"))
    << svgtest::ReadText(file);
  EXPECT_EQ("1", svgtest::XPath(file, "count(//*[@*[local-name()='handle']='L1'])"));
}

class BridgePdfTest : public PdfDeviceTest
{
};

TEST_F(BridgePdfTest, SceneBecomesACheckedDocument)
{
  const std::string pdf = folder + "/scene.pdf";
  device->SetOutputFileName(OdString(pdf));
  ASSERT_EQ(device->BeginOutput(), 0);
  device->ResetViewState();
  device->DefineView(OdString("Model"), 3);
  device->SetOutputSize(100, 100);
  device->SetLayerName(OdString(L"0"));
  device->SetColor(7);
  {
    Rig rig(1007, device.get());
    const auto scene = Scene();
    rig.Draw(Raw(scene));
  }
  device->SaveViewSettings(OdString());
  EXPECT_EQ(device->FitAndOutputDrawing(true), 0);
  EXPECT_EQ(device->EndOutput(), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // setup installs qpdf: without it nothing was checked.
  ASSERT_TRUE(pdfcheck::toolExists("qpdf")) << "qpdf is missing; scripts/setup.sh installs it";
  std::string output;
  EXPECT_EQ(pdfcheck::run("/usr/bin/qpdf --check " + pdfcheck::shellQuote(pdf), output), 0) << output;
}

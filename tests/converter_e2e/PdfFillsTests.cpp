// The solid fills of an imported PDF come in on a layer of their own, which
// the viewer SVG writes as bare fill groups under every layer group rather
// than as a layer the viewer could switch off; any other drawing's layer of
// that name stays an ordinary layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "../platform_pdfimport/PdfTextFixtures.h"
#include "E2eRig.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
// One page: a blue filled rectangle and a stroked line.
std::string pdfWithFill()
{
  const std::string content = "0 0 1 rg 20 20 120 50 re f 0 0 0 RG 1 w 10 90 m 190 90 l S";
  return pdftest::pdfOfObjects({
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
    "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

// A DXF whose one layer carries the name the PDF import gives its fills.
std::string dxfWithFillsLayerName()
{
  return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nPDF_Solid Fills\n70\n0\n62\n5\n6\n"
         "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nSOLID\n8\nPDF_Solid Fills\n"
         "10\n0\n20\n0\n11\n100\n21\n0\n12\n0\n22\n50\n13\n100\n23\n50\n0\nLINE\n8\nPDF_Solid Fills\n"
         "10\n0\n20\n80\n11\n100\n21\n80\n0\nENDSEC\n0\nEOF\n";
}
} // namespace

TEST(ImportedPdfFills, AreFillGroupsOutsideTheLayerGroups)
{
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_pdffills_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case
  {
    const char* input;
    std::string bytes;
    bool fillsOutsideLayers; // the fills stand before the first layer group, which is not theirs
  };
  const Case cases[] = {
    {"page.pdf", pdfWithFill(), true},
    {"plan.dxf", dxfWithFillsLayerName(), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.input);
    const std::string input = dir + "/" + c.input;
    std::ofstream(input, std::ios::binary) << c.bytes;
    const std::string output = dir + "/out.svg";
    fs::remove(output);
    const RunResult r = run({kProgram, input, output, "-F=SVG", "-QUIET"});
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string svg = readFile(output);
    const size_t drawing = svg.find("<g id=\"lm_main_drawing\">");
    ASSERT_NE(drawing, std::string::npos) << svg;
    const size_t fillsLayer = svg.find("<g id=\"layer_PDF_Solid_20_Fills\"");
    const size_t fillGroup = svg.find("stroke=\"none\" fill=\"", drawing);
    ASSERT_NE(fillGroup, std::string::npos) << svg;
    const size_t firstLayer = svg.find("<g id=\"layer_", drawing);
    if (c.fillsOutsideLayers)
    {
      EXPECT_EQ(fillsLayer, std::string::npos) << svg;
      EXPECT_LT(fillGroup, firstLayer) << svg;
      // The stroked line keeps its own layer group.
      EXPECT_NE(firstLayer, std::string::npos) << svg;
    }
    else
    {
      EXPECT_NE(fillsLayer, std::string::npos) << svg;
      EXPECT_GT(fillGroup, fillsLayer) << svg;
    }
  }
  fs::remove_all(dir);
}

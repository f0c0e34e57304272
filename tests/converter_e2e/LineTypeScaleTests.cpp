// A line type drawn at another scale than 1 gets its dash array on the element
// itself, one drawn at scale 1 the line type's class; the two never share an
// element, and the line type is found whatever case its name is spelled in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "E2eRig.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
std::string entity(const char* kind, bool scaled, const std::string& body)
{
  return std::string("0\n") + kind + "\n100\nAcDbEntity\n8\n0\n6\nDashed\n" + (scaled ? "48\n2.0\n" : "") + body;
}

// A line, an arc and a polyline in the line type "Dashed" at scale 2, then the
// same three at scale 1.
std::string dxfOfScaledShapes()
{
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  s += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDashed\n70\n0\n3\nDashed __ __\n72\n65\n"
       "73\n2\n40\n0.75\n49\n0.5\n74\n0\n49\n-0.25\n74\n0\n0\nENDTAB\n0\nENDSEC\n";
  s += "0\nSECTION\n2\nENTITIES\n";
  for (const bool scaled : {true, false})
  {
    const int y = scaled ? 0 : 10;
    const std::string ys = std::to_string(y);
    s += entity("LINE", scaled, "100\nAcDbLine\n10\n0\n20\n" + ys + "\n11\n100\n21\n" + ys + "\n");
    s += entity("ARC", scaled,
                "100\nAcDbCircle\n10\n" + std::to_string(30 + 4 * y) + "\n20\n50\n40\n10\n100\nAcDbArc\n50\n0\n51\n90\n");
    s += entity("LWPOLYLINE", scaled,
                "100\nAcDbPolyline\n90\n3\n70\n0\n10\n0\n20\n" + std::to_string(80 + y) + "\n10\n50\n20\n" +
                  std::to_string(90 + y) + "\n10\n100\n20\n" + std::to_string(80 + y) + "\n");
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// The start tags of the path elements of the drawing.
std::vector<std::string> pathTags(const std::string& svg)
{
  std::vector<std::string> tags;
  for (size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
    tags.push_back(svg.substr(at, svg.find(" d=\"", at) - at));
  return tags;
}
} // namespace

TEST(ScaledLineTypes, TakeTheirDashArrayOnElementsOfTheirOwn)
{
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_ltscale_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string input = dir + "/plan.dxf";
  std::ofstream(input, std::ios::binary) << dxfOfScaledShapes();
  for (const char* format : {"-F=SVG", "-F=SSVG"})
  {
    SCOPED_TRACE(format);
    const std::string output = dir + "/plan.svg";
    fs::remove(output);
    const RunResult r = run({kProgram, input, output, format, "-QUIET"});
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string svg = readFile(output);
    int dashed = 0, classed = 0;
    for (const std::string& tag : pathTags(svg))
    {
      const bool dashArray = tag.find(" stroke-dasharray=\"") != std::string::npos;
      const bool lineTypeClass = tag.find("sLt_DASHED") != std::string::npos;
      EXPECT_FALSE(dashArray && lineTypeClass) << tag;
      dashed += dashArray ? 1 : 0;
      classed += lineTypeClass ? 1 : 0;
    }
    // The line, the arc and the polyline of each scale.
    EXPECT_EQ(dashed, 3) << svg;
    EXPECT_EQ(classed, 3) << svg;
  }
  fs::remove_all(dir);
}

// Model space through the vt2020 program to PNG: the image is sized and
// framed by the boxes the view's extents test gives the entities, so a text
// counts up to 1.25 x its height above its baseline, a multiline text by its
// lines, and curves and hatches by their geometry; nothing is cut off at any
// edge. On small drawings of our own, made with ezdxf.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string kProgram = VT_BINARY_DIR "/vt2020";

// argv: the DXF to write, then the lines of model space to add.
const char* kMakeDrawing = R"py(import sys
import ezdxf
doc = ezdxf.new('R2010')
msp = doc.modelspace()
exec(sys.argv[2])
doc.saveas(sys.argv[1])
)py";

// The box of the dark pixels, rows counted from the top; false when none.
struct Ink
{
  unsigned left = 0, right = 0, top = 0, bottom = 0;
};
bool inkOf(FIBITMAP* image, Ink& ink)
{
  const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
  bool any = false;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      if ((pixelAt(image, x, h - 1 - y) & 0xFF) >= 128)
        continue;
      if (!any)
        ink = Ink{x, x, y, y};
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      any = true;
    }
  return any;
}

TEST(ModelSpaceFrame, EveryEntityIsInsideAnImageSizedByItsBox)
{
  int status = 0;
  runTool("/usr/bin/python3 -c 'import ezdxf'", status);
  ASSERT_EQ(status, 0) << "python3-ezdxf is missing; scripts/setup.sh installs it";
  FreeImage_Initialise(FALSE);
  ScratchFolder folder;
  const std::string script = folder.file("make.py");
  std::ofstream(script) << kMakeDrawing;

  const char* const baseLine = "msp.add_line((0, 0), (100, 0)); ";
  struct Case
  {
    const char* name;
    std::string entities;
    const char* options;
    unsigned width, height;   // 800 wide: the height is 800 / (dx / dy)
    unsigned edge;            // the ink keeps at least this far from the left, right and bottom
  };
  const Case cases[] = {
      // 100 x 62.5 units: the text's 10 units and a quarter more above it.
      {"text at the top", std::string(baseLine) + "msp.add_text('TOP', height=10, dxfattribs={'insert': (0, 50)})",
       "", 800, 500, 1},
      // Its box reaches one line above its top at 60: 100 x 70 units.
      {"multiline text at the top",
       std::string(baseLine) +
           "msp.add_mtext('TOP', dxfattribs={'insert': (0, 60), 'char_height': 10, 'attachment_point': 1})",
       "", 800, 560, 1},
      {"ellipse", "msp.add_ellipse((50, 25), major_axis=(50, 0), ratio=0.5)", "", 800, 400, 1},
      {"hatch", "h = msp.add_hatch(color=7); h.paths.add_polyline_path([(0, 0), (100, 0), (100, 40), (0, 40)])", "",
       800, 320, 1},
      // Through its fit points, it peaks at 40.
      {"spline", "msp.add_spline([(0, 0), (50, 40), (100, 0)])", "", 800, 320, 1},
      // The margin becomes a border of drawing units; the height still
      // follows the ratio from the raster width.
      {"text with a margin", std::string(baseLine) + "msp.add_text('TOP', height=10, dxfattribs={'insert': (0, 50)})",
       " -MA=10", 780, 500, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dxf = folder.file("plan.dxf"), png = folder.file("plan.png");
    std::string out = runTool("/usr/bin/python3 '" + script + "' '" + dxf + "' \"" + c.entities + "\"", status);
    ASSERT_EQ(status, 0) << out;
    out = runTool("'" + kProgram + "' '" + dxf + "' '" + png + "' -F=PNG -MODEL -RWD=800 -RHT=800 -QUIET" + c.options,
                  status);
    ASSERT_EQ(status, 0) << out;
    TestBitmap image = loadFile(png);
    ASSERT_TRUE(image);
    const unsigned w = FreeImage_GetWidth(image.get()), h = FreeImage_GetHeight(image.get());
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    Ink ink;
    ASSERT_TRUE(inkOf(image.get(), ink));
    // Inside on every side, and filling the image but for the border.
    EXPECT_GE(ink.top, 1u);
    EXPECT_GE(ink.left, c.edge);
    EXPECT_LE(ink.right + 1 + c.edge, w);
    EXPECT_LE(ink.bottom + 1 + c.edge, h);
    EXPECT_LE(ink.left, c.edge + 8);
    EXPECT_GE(ink.right + 9 + c.edge, w);
    EXPECT_GE(ink.bottom + 9 + c.edge, h);
  }
}

} // namespace

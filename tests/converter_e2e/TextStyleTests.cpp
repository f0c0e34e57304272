// Texts of a drawing through the program: a text whose style names a
// right-to-left SHX font reaches the SVG as strokes, not as a text element
// that would be laid out left to right; a text of another style stays text.
// On a small drawing of our own, made with ezdxf.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "E2eRig.h"

using namespace e2e;

namespace
{
const char* kMakeDrawing = R"py(import sys
import ezdxf
doc = ezdxf.new('R2010')
doc.styles.new('SIVAN', dxfattribs={'font': 'sivan.shx'})
doc.styles.new('PLAIN', dxfattribs={'font': 'romans.shx'})
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0))
msp.add_line((0, 0), (0, 100))
msp.add_text('RIGHTTOLEFT', dxfattribs={'style': 'SIVAN', 'height': 5, 'insert': (10, 20)})
msp.add_text('LEFTTORIGHT', dxfattribs={'style': 'PLAIN', 'height': 5, 'insert': (10, 60)})
doc.saveas(sys.argv[1])
)py";
} // namespace

class DrawingTexts : public DrawingFolderTest
{
protected:
  DrawingTexts() : DrawingFolderTest("texts") {}
};

TEST_F(DrawingTexts, RightToLeftShxStylesAreStroked)
{
  const std::string script = dir + "/make.py";
  std::ofstream(script) << kMakeDrawing;
  const std::string dxf = dir + "/texts.dxf";
  const RunResult made = run({"/usr/bin/python3", script, dxf});
  ASSERT_TRUE(made.exited && made.status == 0) << made.output;
  const std::string svg = dir + "/texts.svg";
  const RunResult r = run({kProgram, dxf, svg, "-MODEL"});
  ASSERT_TRUE(r.exited) << r.output;
  ASSERT_EQ(0, r.status) << r.output;
  const std::string content = readFile(svg);
  ASSERT_FALSE(content.empty());
  EXPECT_NE(content.find("LEFTTORIGHT"), std::string::npos) << "a text of another style stays text";
  EXPECT_EQ(content.find("RIGHTTOLEFT"), std::string::npos) << "the right-to-left text is drawn as strokes";
  // Beside the one path of the two lines, the strokes give a path per glyph.
  size_t paths = 0;
  for (size_t at = content.find("<path"); at != std::string::npos; at = content.find("<path", at + 1))
    ++paths;
  EXPECT_GT(paths, 5u) << "the right-to-left text's strokes are drawn";
}

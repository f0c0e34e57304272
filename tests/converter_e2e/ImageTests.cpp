// Raster images of a drawing through the program: a picture whose file is
// there is placed in the SVG; one whose file cannot be found leaves the
// picture out and is written to the critical errors log of the output
// folder. On a small drawing of our own, made with ezdxf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "E2eRig.h"

using namespace e2e;

namespace
{
// argv: the DXF to write, the image file name its picture refers to, and a
// PNG to write (or "-" for none).
const char* kMakeDrawing = R"py(import struct, sys, zlib
import ezdxf
out, image, png = sys.argv[1], sys.argv[2], sys.argv[3]
if png != '-':
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    rows = b''.join(b'\x00' + b'\xff\x00\x00' * 4 for _ in range(4))
    with open(png, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0))
msp.add_line((0, 0), (0, 100))
definition = doc.add_image_def(filename=image, size_in_pixel=(4, 4))
msp.add_image(definition, insert=(10, 10), size_in_units=(40, 40))
doc.saveas(out)
)py";

std::string readWhole(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
} // namespace

TEST(DrawingImages, AMissingPictureIsACriticalErrorAndAFoundOneIsPlaced)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_images_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir + "/out");
  const std::string script = dir + "/make.py";
  std::ofstream(script) << kMakeDrawing;

  struct Case
  {
    const char* name;
    const char* image;  // the file name the drawing's picture refers to
    bool written;       // the picture's file is there
    const char* storedAt; // where it is, when not where the name says
  };
  const Case cases[] = {
    {"found", "photo.png", true, nullptr},
    {"missing", "missing_photo.png", false, nullptr},
    // A folder named without "./" is the drawing's sub folder.
    {"in_a_folder", "sub/inner.png", true, nullptr},
    // Found by name in a reference folder of the run, by the run's search.
    {"in_a_reference_folder", "C:\\scans\\plan_photo.png", true, "refs/plan_photo.png"},
  };
  fs::create_directories(dir + "/sub");
  fs::create_directories(dir + "/refs");
  for (const Case& c : cases)
  {
    const std::string dxf = dir + "/" + c.name + ".dxf";
    const std::string png = dir + "/" + (c.storedAt ? c.storedAt : c.image);
    const RunResult made = run({"/usr/bin/python3", script, dxf, c.image, c.written ? png : "-"});
    ASSERT_TRUE(made.exited && made.status == 0) << made.output;
    const std::string log = dir + "/out/critical_errors.log";
    fs::remove(log);
    const std::string svg = dir + "/out/" + c.name + ".svg";
    const RunResult r = run({kProgram, dxf, svg, "-MODEL", "-XPATH=" + dir + "/refs"});
    ASSERT_TRUE(r.exited) << c.name << ": " << r.output;
    ASSERT_EQ(0, r.status) << c.name << ": " << r.output;
    const std::string content = readWhole(svg);
    ASSERT_FALSE(content.empty()) << c.name;
    const std::string critical = fs::exists(log) ? readWhole(log) : std::string();
    const bool told = critical.find("Raster File Not found - " + std::string(c.image)) != std::string::npos;
    EXPECT_EQ(!c.written, told) << c.name << ": " << critical;
    EXPECT_EQ(c.written, content.find("<image") != std::string::npos) << c.name;
  }
  fs::remove_all(dir);
}

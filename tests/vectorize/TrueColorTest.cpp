// True colours reach the output device channel for channel: the device
// takes red, green and blue as they are, whichever way the colour value
// stores them.
#include <cmath>
#include <map>

#include "DbSceneKit.h"

using namespace vtest;

TEST(TrueColors, ReachTheDeviceChannelForChannel)
{
  const std::string file = ezdxfDrawing("true_colours.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
for y, rgb in ((10, (10, 200, 30)), (20, (250, 5, 120)), (30, (1, 2, 3))):
    line = msp.add_line((10, y), (20, y))
    line.rgb = rgb
msp.add_line((10, 40), (20, 40), dxfattribs={'color': 5})
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  DbScene scene(file);
  ASSERT_FALSE(scene.db.isNull());
  Rig rig;
  scene.draw(rig);
  std::map<int, DrawColor> byRow;
  for (const DrawPath* p : Paths(*rig.out))
    for (const DrawLineShape& l : p->lines)
      byRow.emplace(int(std::lround(std::min(l.start.y, 100.0 - l.start.y))), PathColor(*rig.out, *p));
  struct Case
  {
    int row, red, green, blue;
  };
  for (const Case& c : {Case{10, 10, 200, 30}, Case{20, 250, 5, 120}, Case{30, 1, 2, 3}, Case{40, 0, 0, 255}})
  {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(byRow.count(c.row));
    const DrawColor got = byRow.at(c.row);
    EXPECT_TRUE(got.Equals(c.red, c.green, c.blue)) << got.red << " " << got.green << " " << got.blue;
  }
}

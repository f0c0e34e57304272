// The block the options name as the special block becomes a clickable room of
// the viewer: its group carries its handle, its lines' extents become a node
// path named after the room attribute, and with the attributes exported its
// values follow at the end of the group. Other blocks are plain groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <tuple>
#include <utility>
#include <vector>

#include "E2eRig.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
std::string groups(const std::vector<std::pair<int, std::string>>& list)
{
  std::string text;
  for (const auto& g : list)
    text += std::to_string(g.first) + "\n" + g.second + "\n";
  return text;
}

// A line across (0, 0) to (100, 100) and, inserted at (50, 50) with the
// handle 2F, the block Door: a line 10 to the right, one 20 up, and the
// attributes ROOM "R101" and WIDTH "900".
std::string doorDxf()
{
  std::string s = groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
  s += groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "20"}, {100, "AcDbEntity"}, {8, "0"},
               {100, "AcDbBlockBegin"}, {2, "Door"}, {70, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "Door"}});
  s += groups({{0, "LINE"}, {5, "21"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"},
               {11, "10"}, {21, "0"}});
  s += groups({{0, "LINE"}, {5, "22"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "10"}, {20, "0"},
               {11, "10"}, {21, "20"}});
  for (const auto& [handle, tag, y] : {std::tuple{"23", "ROOM", "0"}, std::tuple{"24", "WIDTH", "5"}})
    s += groups({{0, "ATTDEF"}, {5, handle}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "0"},
                 {20, y}, {40, "2"}, {1, ""}, {100, "AcDbAttributeDefinition"}, {3, tag}, {2, tag}, {70, "0"}});
  s += groups({{0, "ENDBLK"}, {5, "25"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}, {0, "ENDSEC"}});
  s += groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "30"}, {100, "AcDbEntity"}, {8, "0"},
               {100, "AcDbLine"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "100"}});
  s += groups({{0, "INSERT"}, {5, "2F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"}, {66, "1"},
               {2, "Door"}, {10, "50"}, {20, "50"}});
  for (const auto& [handle, tag, value, y] :
       {std::tuple{"31", "ROOM", "R101", "50"}, std::tuple{"32", "WIDTH", "900", "55"}})
    s += groups({{0, "ATTRIB"}, {5, handle}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "50"},
                 {20, y}, {40, "2"}, {1, value}, {100, "AcDbAttribute"}, {2, tag}, {70, "0"}});
  return s + groups({{0, "SEQEND"}, {5, "33"}, {100, "AcDbEntity"}, {8, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
}
} // namespace

TEST(SpecialBlock, BecomesARoomOfTheViewerWithItsAttributes)
{
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_special_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string input = dir + "/plan.dxf";
  std::ofstream(input, std::ios::binary) << doorDxf();
  // The drawing fills the canvas at 25 units a drawing unit, y turned down:
  // the door's lines span x 1250 to 1500 and y 750 to 1250.
  const std::string box = "fill=\"transparent\" d=\"M1250,750h250.000000v500.000000h-250.000000v-500.000000\"";
  const std::string special = "<g class=\"Door lmjs_block AcDbBlockReference\" lmjs:handle='2F' id=\"lm_Block_Door_1\"";
  const std::string attributes = "<lmjs:attributes  id=\"lm_Attrib_1\" >\n"
                                 "<lmjs:attribute  id=\"lm_Attrib_1_1\" lmjs:tag=\"ROOM\" lmjs:value=\"R101\" />\n"
                                 "<lmjs:attribute  id=\"lm_Attrib_1_2\" lmjs:tag=\"WIDTH\" lmjs:value=\"900\" />\n"
                                 "</lmjs:attributes>\n</g>";
  struct Case
  {
    std::vector<std::string> options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
    {{}, {"<g class=\"Door\" id=\"lm_Block_Door_1\">"}, {"lmjs_nodes", "lmjs:handle='2F'", "<lmjs:attributes"}},
    // Without a room tag the node is named after the block's handle.
    {{"-BN=Door"},
     {special + " lmjs:block='Door_1' lmjs:attribId='lm_Attrib_1' lmjs:attribCount=\"2\" >",
      "lmjs:roomName='2F' lmjs:roomId='2F' ", box},
     {"<lmjs:attributes"}},
    {{"-BN=door", "-TLTAG=ROOM"}, {special, "lmjs:roomName='R101' lmjs:roomId='R101' ", box}, {"<lmjs:attributes"}},
    {{"-BN=Door", "-TLTAG=ROOM", "-AA"}, {special, "lmjs:roomName='R101' ", box, attributes}, {}},
  };
  for (const Case& c : cases)
  {
    std::string label;
    for (const std::string& o : c.options)
      label += o + " ";
    SCOPED_TRACE(label);
    const std::string output = dir + "/plan.svg";
    fs::remove(output);
    std::vector<std::string> args = {kProgram, input, output, "-F=SVG", "-QUIET"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = run(args);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string svg = readFile(output);
    for (const std::string& text : c.present)
      EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
    for (const std::string& text : c.absent)
      EXPECT_EQ(svg.find(text), std::string::npos) << text << "\n" << svg;
  }
  fs::remove_all(dir);
}

// The line type tables the view set-up builds from the drawing, and what the
// walk does with them: a line type of more than one dash, no shape and no
// text reaches the device by name (the device draws its dashes); one of a
// single dash is drawn solid; one with a text is the vectorizer's to draw.
#include <regex>

#include "RoadRig.h"

namespace
{
using roadtest::Road;

TEST_F(Road, LineTypeTablesHoldWhatTheirDashesSay)
{
  // ezdxf takes a pattern as its total length followed by the dashes.
  const std::string drawing = fixture("linetypes.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
doc.linetypes.add('TWODASH', [0.75, 0.5, -0.25])
doc.linetypes.add('GAP', [0.5, -0.5])
doc.linetypes.add('SOLO', [0.5, 0.5])
doc.linetypes.add('DOTS', [0.1, 0.0, -0.1])
doc.linetypes.add('TEXTY', 'A,.5,-.25,["GAS",STANDARD,S=.1,U=0.0,X=-0.1,Y=-.05],-.25', length=1.0)
for i, name in enumerate(['TWODASH', 'GAP', 'SOLO', 'DOTS', 'TEXTY']):
    msp.add_line((0, i * 10), (100, i * 10), dxfattribs={'linetype': name})
doc.saveas(path)
)");
  if (drawing.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const Outcome o = convert(drawing, path("lt.svg"), 1016, [](CDrawingConverter& c) { c.SetModelSpaceMode(); });
  ASSERT_EQ(o.convert, 0) << o.log;
  const std::string svg = roadtest::readText(path("lt.svg"));

  auto listed = [](const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  const struct
  {
    const char* name;
    bool recorded, singleDash, noPositiveDash, dashless, complex;
    bool drawnByName; // a path of the SVG carries its line type class
  } cases[] = {
    {"TWODASH", true, false, false, false, false, true},
    {"GAP", true, true, true, true, false, false},
    {"SOLO", true, true, true, true, false, false},
    {"DOTS", true, false, true, true, false, true},
    {"TEXTY", false, false, false, false, true, false},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.name);
    const LinetypeDashRecord* record = FindLinetypeDashRecord(k.name);
    ASSERT_EQ(record != nullptr, k.recorded);
    if (record)
    {
      EXPECT_EQ(record->singleDash, k.singleDash);
      EXPECT_EQ(record->noPositiveDash, k.noPositiveDash);
    }
    EXPECT_EQ(listed(dashlessLinetypeNames, k.name), k.dashless);
    EXPECT_EQ(listed(complexLinetypeNames, k.name), k.complex);
    EXPECT_EQ(std::regex_search(svg, std::regex(std::string("<path [^>]*class=\"sLt_") + k.name + "[ \"]")),
              k.drawnByName);
  }
  ASSERT_NE(FindLinetypeDashRecord("TWODASH"), nullptr);
  EXPECT_EQ(FindLinetypeDashRecord("TWODASH")->dashes, (std::vector<double>{0.5, -0.25}));
}
} // namespace

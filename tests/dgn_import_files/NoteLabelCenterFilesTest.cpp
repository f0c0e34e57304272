// Real drawings with notes, label lines and centre marks through the whole
// program: in the DXF copy, read by an outside reader (ezdxf), each note is
// a MULTILEADER naming a "CustomMLeaderStyle" style, each centre mark an
// INSERT of an anonymous "*D" block holding the mark, each label line one
// middle-centre MTEXT with its two texts as two paragraphs. The DWG copy
// keeps the multileaders as the DXF copy has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const char* const kSummary = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
styles = {s.dxf.handle: s.dxf.name for s in doc.objects.query('MLEADERSTYLE')}
leaders = msp.query('MULTILEADER')
print('MULTILEADER', len(leaders))
print('WITH TEXT', sum(1 for m in leaders if m.context.mtext is not None and m.dxf.content_type == 2))
print('CUSTOM STYLE', sum(1 for m in leaders if styles.get(m.dxf.style_handle, '').startswith('CustomMLeaderStyle')))
print('LINES', sum(1 for m in leaders for l in m.context.leaders for ln in l.lines if len(ln.vertices) >= 2))
for m in leaders:
    if m.context.mtext is not None:
        print('TEXT', m.context.mtext.default_content.replace('\\P', ' | '))
print('INSERT', len(msp.query('INSERT')))
print('ATTRIB', len(msp.query('ATTRIB')) + sum(len(i.attribs) for i in msp.query('INSERT')))
marks = [i for i in msp.query('INSERT') if i.dxf.name.startswith('*D') and len(doc.blocks[i.dxf.name]) > 0]
print('D INSERT', len(marks))
# A mark drawn where its circle is: the middle of what the reference draws
# is a circle's centre.
centres = [c.dxf.center for c in msp.query('CIRCLE')]
from ezdxf.math import Vec3
def middle(i):
    m = i.matrix44()
    pts = [m.transform(p) for e in doc.blocks[i.dxf.name] if e.dxftype() == 'LINE' for p in (e.dxf.start, e.dxf.end)]
    return sum(pts, Vec3()) / len(pts) if pts else None
print('MARKS ON CIRCLES', sum(1 for i in marks if middle(i) is not None and any(middle(i).isclose(c, abs_tol=1e-6 * max(1.0, c.magnitude)) for c in centres)))
labels = [t for t in msp.query('MTEXT') if t.dxf.attachment_point == 5 and t.dxf.get('line_spacing_style') == 2]
print('LABEL', len(labels), sum(1 for t in labels if len(t.plain_text().split('\n')) == 2))
print('MTEXT', len(msp.query('MTEXT')))
)";

struct Case
{
  const char* drawing;
  const char* expected[4];
};

class NoteLabelCenterFile : public filestest::RealDrawingRun
{
protected:
  void SetUp() override { setUpRun("mspython/", "vt_dgn_notes_"); }
};

const Case* caseOf(const char* drawing);

TEST_P(NoteLabelCenterFile, DxfCopyHoldsTheKinds)
{
  const fs::path dxf = out / "copy.dxf";
  std::string log;
  ASSERT_EQ(convert(dxf, "DXF", log), 0) << log;
  const fs::path script = out / "summary.py";
  std::ofstream(script) << kSummary;
  std::string summary;
  ASSERT_EQ(runTool("/usr/bin/python3 " + shellQuoted(script.string()) + " " + shellQuoted(dxf.string()) +
                        " 2>/dev/null",
                    summary),
            0)
      << summary;
  const Case* c = caseOf(GetParam());
  ASSERT_NE(c, nullptr);
  for (const char* line : c->expected)
    if (line)
      EXPECT_NE(summary.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << summary;
}

// The DWG copy, read back and copied to DXF, keeps the multileaders.
class NoteDwgCopy : public filestest::RealDrawingRun
{
protected:
  void SetUp() override { setUpRun("mspython/", "vt_dgn_notes_dwg_"); }
};

TEST_P(NoteDwgCopy, KeepsTheMultileaders)
{
  const fs::path direct = out / "direct.dxf", dwg = out / "copy.dwg", again = out / "again.dxf";
  std::string log;
  ASSERT_EQ(convert(direct, "DXF", log), 0) << log;
  ASSERT_EQ(convert(dwg, "DWG", log), 0) << log;
  ASSERT_EQ(convert(dwg, again, "DXF", log), 0) << log;
  const fs::path script = out / "summary.py";
  std::ofstream(script) << kSummary;
  std::string first, second;
  ASSERT_EQ(runTool("/usr/bin/python3 " + shellQuoted(script.string()) + " " + shellQuoted(direct.string()) +
                        " 2>/dev/null",
                    first),
            0);
  ASSERT_EQ(runTool("/usr/bin/python3 " + shellQuoted(script.string()) + " " + shellQuoted(again.string()) +
                        " 2>/dev/null",
                    second),
            0);
  EXPECT_EQ(first.substr(0, first.find("ATTRIB")), second.substr(0, second.find("ATTRIB")));
  EXPECT_EQ(first.find("MULTILEADER 0\n"), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Drawings, NoteDwgCopy, ::testing::Values("problem_dims.dgn", "leader_only.dgn"));

const Case kCases[] = {
    // Every note a multileader of a style of its own kind; no note brings
    // attributes.
    {"problem_dims.dgn", {"MULTILEADER 114", "CUSTOM STYLE 114", "LINES 114", "ATTRIB 0"}},
    // A note whose text is its own drawing's.
    {"dim_radial_note.dgn", {"MULTILEADER 1", "TEXT R 0.5101", "CUSTOM STYLE 1", "LINES 1"}},
    // The text of the note's cell, which is not brought in a second time.
    {"leader_only.dgn", {"MULTILEADER 1", "CUSTOM STYLE 1", "TEXT 1'-5\" Subbase of | Crushed Gravel", "INSERT 0"}},
    {"dim_center.dgn", {"D INSERT 1", "MARKS ON CIRCLES 1", "MULTILEADER 0", nullptr}},
    {"dim_radial_center.dgn", {"D INSERT 1", "MARKS ON CIRCLES 1", nullptr, nullptr}},
    // Four centre marks and two label lines of two paragraphs each; no
    // other text: its angle dimensions of kind code 10 come as dimensions,
    // not as their loose pieces.
    {"2dMetricGeneral.dgn", {"D INSERT 4", "INSERT 4", "LABEL 2 2", "MTEXT 2"}},
};

const Case* caseOf(const char* drawing)
{
  for (const Case& c : kCases)
    if (std::string(c.drawing) == drawing)
      return &c;
  return nullptr;
}

INSTANTIATE_TEST_SUITE_P(Drawings, NoteLabelCenterFile,
                         ::testing::Values("problem_dims.dgn", "dim_radial_note.dgn", "leader_only.dgn",
                                           "dim_center.dgn", "dim_radial_center.dgn", "2dMetricGeneral.dgn"));
} // namespace

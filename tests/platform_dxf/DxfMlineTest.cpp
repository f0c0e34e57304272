// Multilines built in code: their vertices are laid out (directions,
// miters, where each line starts) the way ezdxf lays out the same
// multiline, and breaks set on a vertex survive later changes.

#include "DxfTestSupport.h"

#include <cmath>
#include <functional>

#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbMlineStyle.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGeScale3d.h"

using namespace dxftest;

namespace
{
// Holds a database whose style "Three" gives a multiline three lines, and builds multilines in its
// model space. Tests make their own instance, so what one does to its drawing does not show in
// another.
struct Drawing
{
  // Members are destroyed in reverse order, so the services, declared first, outlive the database
  // they created.
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb;
  OdDbObjectId styleId;

  Drawing()
  {
    pDb = services.createDatabase();
    OdDbDictionaryPtr pStyles = pDb->getMLStyleDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbMlineStylePtr pStyle = OdDbMlineStyle::createObject();
    pStyle->initMlineStyle();
    pStyle->setName(OdString(L"Three"));
    // The order of the elements fixes the indices used further down: params[0] is the line at
    // 0.75, params[1] the one at 0, params[2] the one at -0.25. The two sides lie at unequal
    // distances, so a layout with its sides swapped gives different numbers.
    for (double offset : {0.75, 0.0, -0.25})
      pStyle->addElement(offset, OdCmEntityColor(OdCmEntityColor::kByLayer), OdDbObjectId());
    styleId = pStyles->setAt(OdString(L"Three"), pStyle);
  }

  // Returns the multiline still open, so callers go on changing the same object that model space
  // holds.
  OdDbMlinePtr add(std::initializer_list<OdGePoint3d> points, OdDbMline::MlineJustification j, bool closed,
                   double scale)
  {
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbMlinePtr pMline = OdDbMline::createObject();
    pModel->appendOdDbEntity(pMline);
    pMline->setStyle(styleId);
    for (const OdGePoint3d& p : points)
      pMline->appendSeg(p);
    // These three come after the vertices, so each has to act on a layout that already exists. A
    // setter that left the old miters and line starts in place would show up in the comparison
    // with ezdxf.
    pMline->setJustification(j);
    pMline->setScale(scale);
    pMline->setClosedMline(closed);
    return pMline;
  }
};
} // namespace

TEST(DxfMline, LayoutAgreesWithEzdxf)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  Drawing d;
  d.add({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, OdDbMline::kBottom, true, 1.0);
  // The path turns right at (5, 2) and left at (7, -3), so miters to both sides are compared, here
  // at scale 2 and hung from the top line.
  d.add({OdGePoint3d(0, 0, 0), OdGePoint3d(5, 2, 0), OdGePoint3d(7, -3, 0), OdGePoint3d(12, 0, 0)}, OdDbMline::kTop,
        false, 2.0);
  d.add({OdGePoint3d(1, 1, 0), OdGePoint3d(4, 5, 0)}, OdDbMline::kZero, false, 0.5);
  const std::string path = tempDir() + "/mlines.dxf";
  writeBytes(path, odDbWriteDxf(d.pDb, false, OdDb::kDHL_CURRENT));
  // ezdxf lays each multiline out again from its vertices and style; every
  // number must stay where this system put it.
  const std::string script = tempDir() + "/mlines.py";
  // The numbers are flattened once as read and once after update_geometry(), which overwrites them
  // in place; that is why the first list is taken before the call. Lists of different length count
  // as 1e9 off, because zip would otherwise drop the surplus unseen.
  writeBytes(script, R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
def flat(ml):
    out = []
    for v in ml.vertices:
        out += list(v.location) + list(v.line_direction) + list(v.miter_direction)
        for p in v.line_params:
            out += list(p)
    return out
n = 0
for ml in doc.modelspace().query('MLINE'):
    ours = flat(ml)
    ml.update_geometry()
    theirs = flat(ml)
    worst = max(abs(a - b) for a, b in zip(ours, theirs)) if len(ours) == len(theirs) else 1e9
    print('mline', len(ml.vertices), 'closed' if ml.is_closed else 'open', 'worst %.3g' % worst)
    n += 1
print('count', n, 'errors', len(doc.audit().errors))
)");
  const std::string out = run(std::string(kPython) + " '" + script + "' '" + path + "' 2>&1");
  EXPECT_NE(out.find("count 3 errors 0"), std::string::npos) << out;
  std::size_t checked = 0;
  // Each hit is the start of "worst ", six characters long, so the number begins at +6 and stod
  // stops at the line's end. The hits are counted because output without a single "worst " would
  // pass through the loop with nothing compared.
  for (std::size_t at = out.find("worst "); at != std::string::npos; at = out.find("worst ", at + 1), ++checked)
    EXPECT_LT(std::stod(out.substr(at + 6)), 1e-9) << out;
  EXPECT_EQ(checked, 3u) << out;
  // Closing adds no vertex: the closed path still counts three, and the segment back to the start
  // is implied by the flag.
  EXPECT_NE(out.find("mline 3 closed"), std::string::npos) << out;
}

TEST(DxfMline, BreaksSurviveChangesAndBadInputIsRefused)
{
  Drawing d;
  OdDbMlinePtr pMline =
      d.add({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, OdDbMline::kZero, false, 1.0);
  ASSERT_EQ(pMline->numVertices(), 3);
  EXPECT_EQ(pMline->vertexAt(2), OdGePoint3d(10, 10, 0));
  OdMLSegmentArray params;
  pMline->getParametersAt(1, params);
  // One entry per line of the style, whatever the vertex.
  ASSERT_EQ(params.length(), 3u);
  // A gap from 2 to 3 on the first line of the second segment.
  params[0].m_SegParams.append(2.0);
  params[0].m_SegParams.append(3.0);
  // getParametersAt filled a separate array, so the gap reaches the multiline through this call.
  // It has to come before the two setters below, whose new layout must carry it along.
  pMline->setParametersAt(1, params);
  pMline->setJustification(OdDbMline::kTop);
  pMline->setScale(2.0);
  pMline->getParametersAt(1, params);
  // Two numbers from the layout and the two appended. The breaks are distances along the segment
  // and keep their values under setScale, while the start at index 0 is laid out again.
  ASSERT_EQ(params[0].m_SegParams.length(), 4u);
  EXPECT_EQ(params[0].m_SegParams[2], 2.0);
  EXPECT_EQ(params[0].m_SegParams[3], 3.0);
  // Top justification: the top line starts on the vertex, the lowest one
  // (offset -0.25, scale 2) two miter lengths of its distance away.
  EXPECT_NEAR(params[0].m_SegParams[0], 0.0, 1e-12);
  // With the top line on the vertex, the lowest is (-0.25 - 0.75) * 2 = -2 away from it. The path
  // turns by a right angle here, so the miter runs at 45 degrees to the lines and the distance
  // along it grows by sqrt(2), to about -2.83.
  EXPECT_NEAR(params[2].m_SegParams[0], -2.0 * std::sqrt(2.0), 1e-12);

  // The calls capture by reference and run in this order on the same multiline, so one that got
  // through would change what the later rows and the final vertex count see.
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"vertex beyond the end", [&] { pMline->vertexAt(3); }},
      {"parameters of a missing vertex", [&] { pMline->getParametersAt(-1, params); }},
      {"too few lines", [&] { pMline->setParametersAt(0, OdMLSegmentArray()); }},
      {"nan vertex", [&] { pMline->appendSeg(OdGePoint3d(std::nan(""), 0, 0)); }},
      {"zero normal", [&] { pMline->setNormal(OdGeVector3d()); }},
      {"a layer as style", [&] { pMline->setStyle(d.pDb->getLayerZeroId()); }},
  };
  for (const auto& c : refused)
  {
    // Starting from eOk makes a call that throws nothing fail the check below.
    OdResult r = eOk;
    try
    {
      c.second();
    }
    catch (const OdError& e)
    {
      r = e.code();
    }
    EXPECT_NE(r, eOk) << c.first;
  }
  // An accepted nan vertex would make this 4.
  EXPECT_EQ(pMline->numVertices(), 3) << "refused changes leave the multiline as it was";
}

TEST(DxfMline, TransformingMovesVerticesAndScalesBreaks)
{
  // Each of these keeps the proportions of the drawing, which a multiline needs, as it has a
  // single scale for all its lines.
  const struct
  {
    const char* what;
    OdGeMatrix3d xform;
  } cases[] = {
      {"moved", OdGeMatrix3d::translation(OdGeVector3d(5, -2, 1))},
      {"scaled about a point", OdGeMatrix3d::scaling(2.0, OdGePoint3d(1, 1, 0))},
      {"turned", OdGeMatrix3d::rotation(0.7, OdGeVector3d::kZAxis, OdGePoint3d(3, 0, 0))},
      {"mirrored", OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis))},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Drawing d;
    OdDbMlinePtr pMline =
        d.add({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, OdDbMline::kZero, false, 1.0);
    OdMLSegmentArray params;
    pMline->getParametersAt(0, params);
    params[0].m_SegParams.append(2.0);
    params[0].m_SegParams.append(3.0);
    pMline->setParametersAt(0, params);
    const OdGePoint3d v1 = pMline->vertexAt(1);
    // 0.75 here: zero justification at scale 1 puts the line at its own offset, and the miter at
    // the open end is square to the path.
    const double start0 = params[0].m_SegParams[0];
    ASSERT_EQ(pMline->transformBy(c.xform), eOk);
    const double s = c.xform.scale();
    for (int i = 0; i < 3; ++i)
    {
      OdGePoint3d expected = i == 0 ? OdGePoint3d(0, 0, 0) : i == 1 ? v1 : OdGePoint3d(10, 10, 0);
      expected.transformBy(c.xform);
      EXPECT_TRUE(pMline->vertexAt(i).isEqualTo(expected, OdGeTol(1e-9)));
    }
    EXPECT_NEAR(pMline->scale(), s, 1e-12);
    pMline->getParametersAt(0, params);
    ASSERT_EQ(params[0].m_SegParams.length(), 4u);
    // Unlike setScale, a transformation scales the breaks too, since the segment itself changes
    // length: scaled by 2, the gap from 2 to 3 becomes one from 4 to 6.
    EXPECT_NEAR(params[0].m_SegParams[2], 2.0 * s, 1e-9);
    EXPECT_NEAR(params[0].m_SegParams[3], 3.0 * s, 1e-9);
    EXPECT_NEAR(params[0].m_SegParams[0], start0 * s, 1e-9);
    // The top line (offset 0.75) stays the image of where it was: at the
    // first vertex it lay at (0, 0.75), on the left of the path.
    OdGePoint3d top(0, 0.75, 0);
    top.transformBy(c.xform);
    // Normal cross direction points to the left of the path. In the mirrored case the path runs
    // along -x while the top line's image stays at (0, 0.75), so with a positive start the normal
    // has to point along -z for this to hold.
    const OdGeVector3d side = pMline->normal().crossProduct(pMline->vertexAt(1) - pMline->vertexAt(0)).normal();
    EXPECT_TRUE((pMline->vertexAt(0) + side * params[0].m_SegParams[0]).isEqualTo(top, OdGeTol(1e-9)));
  }
  Drawing d;
  OdDbMlinePtr pMline = d.add({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, OdDbMline::kZero, false, 1.0);
  OdGeMatrix3d stretch;
  stretch.setToScaling(OdGeScale3d(2.0, 1.0, 1.0));
  // The refusal comes back as a result code, not as an exception, and the vertex stays at x = 10
  // instead of moving to 20.
  EXPECT_EQ(pMline->transformBy(stretch), eCannotScaleNonUniformly);
  EXPECT_EQ(pMline->vertexAt(1), OdGePoint3d(10, 0, 0));
}

TEST(DxfMline, DrawingFollowsEachLineWithItsBreaks)
{
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  Drawing d;
  OdDbMlinePtr pMline =
      d.add({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, OdDbMline::kZero, false, 1.0);
  OdMLSegmentArray params;
  pMline->getParametersAt(0, params);
  // The top line (offset 0.75) stops at 2 and starts again at 3.
  params[0].m_SegParams.append(2.0);
  // The line's numbers now read: start on the miter, 0.75; begin of the line, 0; stop at 2; begin
  // again at 3, from where it runs to the corner.
  params[0].m_SegParams.append(3.0);
  pMline->setParametersAt(0, params);
  // An R12 copy holds the multiline as its drawing gives it.
  const std::string path = tempDir() + "/mline_drawn.dxf";
  writeBytes(path, odDbWriteDxf(d.pDb, false, OdDb::vAC12));
  const std::string script = tempDir() + "/mline_drawn.py";
  writeBytes(script, R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
for p in doc.modelspace().query('POLYLINE'):
    print(' '.join('%.6g,%.6g' % (v.dxf.location.x, v.dxf.location.y) for v in p.vertices))
)");
  const std::string out = run(std::string(kPython) + " '" + script + "' '" + path + "' 2>&1");
  // The top line in two pieces, the others whole, each unbroken piece one
  // polyline round the corner.
  EXPECT_NE(out.find("0,0.75 2,0.75\n"), std::string::npos) << out;
  // The corner is the inner one of a left turn, so the line at 0.75 meets itself at (10 - 0.75,
  // 0.75). The line at -0.25 runs outside and turns at (10.25, -0.25). The newline in each pattern
  // pins the end of the polyline, so a piece that ran on would not match.
  EXPECT_NE(out.find("3,0.75 9.25,0.75 9.25,10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0,0 10,0 10,10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0,-0.25 10.25,-0.25 10.25,10\n"), std::string::npos) << out;
}

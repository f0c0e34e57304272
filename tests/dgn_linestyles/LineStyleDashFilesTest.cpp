// The dashed line styles of real drawings through the vectorizer and the
// DGN line-style node: each element's dashes are measured back onto the
// element's own segments and compared with what its style says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "LinetyperNodeFixture.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
struct Interval
{
  double from;
  double to;
};

struct Segment
{
  OdGePoint3d a;
  OdGePoint3d b;
  double length() const { return a.distanceTo(b); }
};

// Where a point lies along a segment (distance from its start), or a
// negative value when it lies off it.
double along(const Segment& s, const OdGePoint3d& p, double tol)
{
  const OdGeVector3d d = s.b - s.a;
  const double len = d.length();
  if (len <= tol)
    return -1.0;
  const double t = (p - s.a).dotProduct(d) / len;
  if (t < -tol || t > len + tol)
    return -1.0;
  const OdGePoint3d foot = s.a + d * (t / len);
  return foot.distanceTo(p) <= tol ? std::min(std::max(t, 0.0), len) : -1.0;
}

// The pieces the node drew for one element, each given back as the
// interval it covers on the one segment it lies on. False when a piece
// lies on no segment or runs across a vertex.
bool piecesBySegment(const std::vector<lsnode::Drawn>& drawn, const std::vector<Segment>& segments, double tol,
                     std::vector<std::vector<Interval>>& bySegment)
{
  bySegment.assign(segments.size(), {});
  for (const lsnode::Drawn& d : drawn)
  {
    if (d.kind != "polyline" || d.points.empty())
      return false;
    bool placed = false;
    for (std::size_t s = 0; s < segments.size() && !placed; ++s)
    {
      double lo = 1e300, hi = -1e300;
      bool all = true;
      for (const OdGePoint3d& p : d.points)
      {
        const double t = along(segments[s], p, tol);
        if (t < 0.0)
        {
          all = false;
          break;
        }
        lo = std::min(lo, t);
        hi = std::max(hi, t);
      }
      if (all)
      {
        bySegment[s].push_back({lo, hi});
        placed = true;
      }
    }
    if (!placed)
      return false;
  }
  for (std::vector<Interval>& v : bySegment)
    std::sort(v.begin(), v.end(), [](const Interval& x, const Interval& y) { return x.from < y.from; });
  return true;
}

// Centred dashes: the pieces of a segment mirror about its midpoint, so the
// first and the last are as long as each other.
::testing::AssertionResult mirrored(const std::vector<Interval>& pieces, double length, double tol)
{
  if (pieces.empty())
    return ::testing::AssertionFailure() << "no dash on a segment of length " << length;
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i)
  {
    const Interval& p = pieces[i];
    const Interval& q = pieces[n - 1 - i];
    if (std::fabs(p.from + q.to - length) > tol || std::fabs(p.to + q.from - length) > tol)
      return ::testing::AssertionFailure() << "dash " << i << " [" << p.from << ", " << p.to << "] does not mirror ["
                                           << q.from << ", " << q.to << "] on length " << length;
  }
  if (pieces.front().from > tol || pieces.back().to < length - tol)
    return ::testing::AssertionFailure() << "centred dashes leave the segment's ends bare";
  return ::testing::AssertionSuccess();
}

struct Drawing
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdSmartPtr<OdGiContextForDgDatabase> ctx;
  lsnode::Destination output;
  OdGiBaseVectorizer vect;

  bool open(const std::string& path)
  {
    if (!std::ifstream(path))
      return false;
    db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    ctx = OdSmartPtr<OdGiContextForDgDatabase>(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
    ctx->setDatabase(db.get());
    vect.setDrawContext(ctx.get());
    vect.setDestGeometry(&output);
    return true;
  }

  // The element's own segments (its one polyline drawn without line types);
  // empty when it draws anything else.
  static std::vector<Segment> segmentsOf(const OdDgElement& e)
  {
    dgntest::RecordingDraw own;
    try
    {
      e.worldDraw(&own);
    }
    catch (const OdError&)
    {
      return {};
    }
    if (own.drawn().size() != 1 || own.drawn()[0].kind != "polyline")
      return {};
    const std::vector<OdGePoint3d>& p = own.drawn()[0].points;
    std::vector<Segment> s;
    for (std::size_t i = 1; i < p.size(); ++i)
      s.push_back({p[i - 1], p[i]});
    return s;
  }

  template <class F> void forEachStyled(OdInt32 style, F f)
  {
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->header().isGraphic() || !e->header().hasDisplayBlock() ||
          e->getLineStyleEntryId() != style)
        return;
      const std::vector<Segment> segments = segmentsOf(*e);
      if (segments.empty())
        return;
      output.drawn.clear();
      vect.draw(e.get());
      f(*e, segments);
    });
  }
};

const std::string v8Dir() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/"; }
} // namespace

TEST(DgLineStyleDashFiles, CentredStylesDashTheirLinesSymmetrically)
{
  // problem_dims.dgn's dashed styles are one centred component each: along
  // a line the layout starts and ends with a dash of one length, and where
  // the strokes after the first read the same both ways (a dash and a gap
  // do) the dashes mirror about the midpoint. The styles measure in master
  // units, the lines in units of resolution: drawn at the drawing's scale
  // the lines break into dashes instead of passing as one dense stroke.
  Drawing drawing;
  if (!drawing.open(v8Dir() + "problem_dims.dgn"))
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgLineStyleTablePtr table = drawing.db->getLineStyleTable();
  ASSERT_FALSE(table.isNull());
  int style16Lines = 0, dashedLines = 0, mirroredLines = 0;
  for (OdInt32 style : {-2, -3, -5, -12, -13, -14, -15, -16, -19})
  {
    SCOPED_TRACE(style);
    // Whether the style's strokes after the first read the same both ways.
    OdGiDgLinetyperPtr made = odGiCreateConveyorNode<OdGiDgLinetyper>();
    OdGiDgLinetyperImpl* node = static_cast<OdGiDgLinetyperImpl*>(made.get());
    node->setDrawContext(&drawing.vect);
    node->setDgLinetype(reinterpret_cast<OdDbStub*>(table->getAt(static_cast<OdUInt32>(style)).stub()), 1.0, 0.0,
                        1.0);
    ASSERT_TRUE(node->getComponents() && node->getComponents()->size() == 1);
    const std::vector<OdGiDgLinetypeStroke>& strokes = node->getComponents()->front().strokes;
    bool palindrome = true;
    for (std::size_t k = 1; k < strokes.size(); ++k)
      palindrome = palindrome && strokes[k].length == strokes[strokes.size() - k].length &&
                   (strokes[k].flags & 1u) == (strokes[strokes.size() - k].flags & 1u);
    drawing.forEachStyled(style, [&](const OdDgElement& e, const std::vector<Segment>& segments) {
      if (e.getElementType() != 3 || segments.size() != 1)
        return;
      const double length = segments[0].length();
      const double tol = 1e-7 * std::max(1.0, length);
      std::vector<std::vector<Interval>> pieces;
      ASSERT_TRUE(piecesBySegment(drawing.output.drawn, segments, tol, pieces))
        << "element " << e.elementId().getHandle() << ": a dash off its line";
      const std::vector<Interval>& p = pieces[0];
      ASSERT_FALSE(p.empty());
      // The first and the last dash touch the ends and are as long as each other.
      EXPECT_NEAR(p.front().from, 0.0, tol);
      EXPECT_NEAR(p.back().to, length, tol);
      EXPECT_NEAR(p.front().to - p.front().from, p.back().to - p.back().from, tol)
        << "element " << e.elementId().getHandle();
      // A line over two patterns long, at the scale it is drawn at, holds
      // more than one dash.
      const double pattern =
        node->getComponents()->front().length * drawing.ctx->commonLinetypeScale() * e.getLineStyleScale();
      if (length > 2.0 * pattern)
      {
        EXPECT_GT(p.size(), 1u) << "element " << e.elementId().getHandle() << " drawn unbroken";
        ++dashedLines;
      }
      if (palindrome)
      {
        EXPECT_TRUE(mirrored(p, length, tol)) << "element " << e.elementId().getHandle();
        ++mirroredLines;
      }
      if (style == -16)
      {
        ++style16Lines;
        // A dash and a gap: the gaps between the dashes are all alike.
        for (std::size_t i = 2; i < p.size(); ++i)
          EXPECT_NEAR(p[i].from - p[i - 1].to, p[1].from - p[0].to, tol);
      }
    });
  }
  std::printf("problem_dims.dgn: %d lines of style -16, %d lines dashed, %d mirrored\n", style16Lines, dashedLines,
              mirroredLines);
  EXPECT_EQ(style16Lines, 100);
  EXPECT_GT(dashedLines, 0);
  EXPECT_GE(mirroredLines, 100);
}

namespace
{
// The library's node, keeping the last one made so that a test can read
// the modifiers it decoded for the element it drew last.
class ProbeLinetyper : public OdGiDgLinetyperImpl
{
public:
  static ProbeLinetyper* last;
  static OdRxObjectPtr make()
  {
    OdRxObjectPtr made = OdRxObjectImpl<ProbeLinetyper, OdGiDgLinetyper>::createObject();
    last = static_cast<ProbeLinetyper*>(static_cast<OdGiDgLinetyper*>(made.get()));
    return made;
  }
};
ProbeLinetyper* ProbeLinetyper::last = nullptr;

struct ProbeRegistered
{
  ProbeRegistered()
  {
    OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&ProbeLinetyper::make);
  }
  ~ProbeRegistered()
  {
    OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&OdGiDgLinetyperImpl::pseudoConstructor);
    ProbeLinetyper::last = nullptr;
  }
};
} // namespace

TEST(DgLineStyleDashFiles, SegmentStylesRestartAtEveryVertexUnlessTheElementRunsThroughCorners)
{
  // The same styles are in segment mode: along a line string or a shape the
  // pattern starts again at every vertex, so no dash runs round a corner -
  // unless the element's own modifiers say to run through corners, which
  // take precedence over the style's segment mode.
  Drawing drawing;
  if (!drawing.open(v8Dir() + "problem_dims.dgn"))
    GTEST_SKIP() << "no DGN V8 test data";
  ProbeRegistered probe;
  int strings = 0, shapes = 0, restarted = 0, runThrough = 0;
  for (OdInt32 style : {-2, -3, -5, -12, -13, -14, -15, -16, -19})
  {
    SCOPED_TRACE(style);
    drawing.forEachStyled(style, [&](const OdDgElement& e, const std::vector<Segment>& segments) {
      const int type = e.getElementType();
      if (type != 4 && type != 6)
        return;
      (type == 4 ? strings : shapes)++;
      ASSERT_NE(ProbeLinetyper::last, nullptr);
      const OdGiDgLinetypeModifierState& m = ProbeLinetyper::last->modifierState();
      const bool through = (m.flags & OdGiDgLinetypeModifierState::kHasModifiers) != 0 &&
                           m.cornersMode == OdUInt32(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
      double total = 0.0;
      for (const Segment& s : segments)
        total += s.length();
      const double tol = 1e-7 * std::max(1.0, total);
      std::vector<std::vector<Interval>> pieces;
      const bool bySegment = piecesBySegment(drawing.output.drawn, segments, tol, pieces);
      if (through)
      {
        ++runThrough;
        return;
      }
      ++restarted;
      ASSERT_TRUE(bySegment) << "element " << e.elementId().getHandle() << ": a dash runs round a corner";
      // Every segment of some length begins and ends with a dash.
      for (std::size_t s = 0; s < segments.size(); ++s)
        if (segments[s].length() > tol)
        {
          ASSERT_FALSE(pieces[s].empty()) << "element " << e.elementId().getHandle() << " segment " << s;
          EXPECT_NEAR(pieces[s].front().from, 0.0, tol);
          EXPECT_NEAR(pieces[s].back().to, segments[s].length(), tol);
        }
    });
  }
  std::printf("problem_dims.dgn: %d line strings, %d shapes; %d restart at every vertex, %d run through corners\n",
              strings, shapes, restarted, runThrough);
  EXPECT_EQ(strings, 13);
  EXPECT_EQ(shapes, 23);
  EXPECT_EQ(restarted + runThrough, strings + shapes);
}
TEST(DgLineStyleDashFiles, LineCodesDrawTheirBuiltInPatterns)
{
  // Line codes 1 to 7 draw through the same node as named styles: code 1
  // as dots, code 2 as dashes half as long again as their gaps; each line
  // cut into pieces that keep to it. (ref4.dgn's six shapes of code 2 are
  // filled: they draw their fill, which takes no line code.) With a line
  // weight, code 1 draws the database's own record of it, whose dots have
  // a length: 0.01 to a gap of 0.0370771570490697.
  struct Case
  {
    const char* file;
    OdInt32 code;
    bool weighted;       // the elements drawn with a line weight, else those without
    int outlines;        // elements of the code that draw one outline (filled shapes draw fills)
  } cases[] = {{"PythonMeasuringDistanceExample.dgn", 1, false, 9},
               {"ref4.dgn", 2, false, 1},
               {"SeedWithElements.dgn", 1, true, 1}};
  bool any = false;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    Drawing drawing;
    if (!drawing.open(v8Dir() + c.file))
      continue;
    any = true;
    int checked = 0;
    drawing.forEachStyled(c.code, [&](const OdDgElement& e, const std::vector<Segment>& segments) {
      if ((e.getLineWeight() != 0) != c.weighted)
        return;
      double total = 0.0;
      for (const Segment& s : segments)
        total += s.length();
      const double tol = 1e-7 * std::max(1.0, total);
      std::vector<std::vector<Interval>> pieces;
      ASSERT_TRUE(piecesBySegment(drawing.output.drawn, segments, tol, pieces))
        << "element " << e.elementId().getHandle();
      std::vector<double> dashes, gaps;
      for (const std::vector<Interval>& p : pieces)
        for (std::size_t i = 0; i < p.size(); ++i)
        {
          dashes.push_back(p[i].to - p[i].from);
          if (i > 0)
            gaps.push_back(p[i].from - p[i - 1].to);
        }
      ASSERT_GT(dashes.size(), 2u) << "element " << e.elementId().getHandle() << " drawn unbroken";
      if (c.code == 1 && !c.weighted)
      {
        for (double d : dashes)
          EXPECT_LT(d, tol) << "a dot of code 1 has length";
      }
      else
      {
        // All but the last dash are whole; all gaps are whole.
        for (std::size_t i = 0; i + 1 < dashes.size(); ++i)
          EXPECT_NEAR(dashes[i], dashes[0], tol);
        for (double g : gaps)
          EXPECT_NEAR(g, gaps[0], tol);
        EXPECT_GT(dashes[0], tol);
        EXPECT_NEAR(dashes[0] / gaps[0], c.code == 1 ? 0.01 / 0.03707715704906973 : 1.5, 1e-6);
      }
      ++checked;
    });
    EXPECT_EQ(checked, c.outlines);
  }
  if (!any)
    GTEST_SKIP() << "no DGN V8 test data";
}

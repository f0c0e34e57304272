// The real drawings through the DGN line-style node: elements whose style
// has nothing to stroke ("Continuous", an undefined style) come out of a
// vectorizer as unbroken as they were drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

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
// The library's own node, counting what it is told and what it answers.
class CountingLinetyper : public OdGiDgLinetyperImpl
{
public:
  static int calls;
  static int stroking;       // calls after which lines would be cut
  static OdRxObjectPtr make() { return OdRxObjectImpl<CountingLinetyper, OdGiDgLinetyper>::createObject(); }
  OdUInt32 setDgLinetype(OdDbStub* id, double scale, double minimum, double alternative) override
  {
    const OdUInt32 flags = OdGiDgLinetyperImpl::setDgLinetype(id, scale, minimum, alternative);
    ++calls;
    if ((flags & 0x8E0000) == 0 && !dgApplier().linetype().dashes.empty())
      ++stroking;
    return flags;
  }
};
int CountingLinetyper::calls = 0;
int CountingLinetyper::stroking = 0;

struct CountingRegistered
{
  CountingRegistered()
  {
    CountingLinetyper::calls = CountingLinetyper::stroking = 0;
    OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&CountingLinetyper::make);
  }
  ~CountingRegistered()
  {
    OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&OdGiDgLinetyperImpl::pseudoConstructor);
  }
};

struct Context : OdGiContextForDgDatabase
{
};

bool isCurve(const std::string& kind)
{
  return kind == "polyline" || kind == "arc" || kind == "circle" || kind == "ellipArc" || kind == "nurbs";
}

struct Counts
{
  int curves = 0;
  int other = 0;
};

Counts countOf(const std::vector<lsnode::Drawn>& drawn)
{
  Counts c;
  for (const lsnode::Drawn& d : drawn)
    (isCurve(d.kind) ? c.curves : c.other)++;
  return c;
}

// Every primitive the vectorizer hands on.
class Output : public lsnode::Destination
{
public:
  void circularArcProc(const OdGePoint3d& c, double, const OdGeVector3d&, const OdGeVector3d&, double, OdGiArcType,
                       const OdGeVector3d*) override
  {
    add("arc", 1, &c);
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                       const OdGeVector3d*) override
  {
    add("arc", 1, &a);
  }
  void ellipArcProc(const OdGeEllipArc3d& e, const OdGePoint3d*, OdGiArcType, const OdGeVector3d*) override
  {
    const OdGePoint3d c = e.center();
    add("ellipArc", 1, &c);
  }
  void nurbsProc(const OdGeNurbCurve3d&) override { add("nurbs", 0, nullptr); }
  void textProc(const OdGePoint3d& p, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
                const OdGiTextStyle*, const OdGeVector3d*) override
  {
    add("text", 1, &p);
  }
  void shellProc(OdInt32 n, const OdGePoint3d* p, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
                 const OdGiVertexData*) override
  {
    add("shell", n, p);
  }
};
} // namespace

TEST(DgLinetyperFiles, StylesWithNothingToStrokeDrawUnbrokenThroughTheNode)
{
  // The "Continuous" style -1 and the undefined style -11, and the solid
  // style 0 beside them. A vectorizer draws their elements as it draws them
  // without line types; and each element's lines handed to the node with
  // the record the table answers for the style come out whole.
  struct Case
  {
    const char* file;
    OdInt32 style;
  } cases[] = {{"problem_dims.dgn", -1}, {"GlassColor.dgn", -11}, {"GlassColor.dgn", 0}};
  // (problem_dims.dgn's elements of style 0 are cells but one, which draws
  // no curve: GlassColor.dgn's stand for the solid style.)
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  if (!std::ifstream(dir + cases[0].file) && !std::ifstream(dir + cases[1].file))
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  CountingRegistered registered;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    if (!std::ifstream(dir + c.file))
      continue;
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString((dir + c.file).c_str()));
    OdSmartPtr<Context> ctx(new OdRxObjectImpl<Context>(), kOdRxAttach);
    ctx->setDatabase(db.get());
    Output output, plain;
    OdGiBaseVectorizer vect;
    vect.setDrawContext(ctx.get());
    vect.setDestGeometry(&output);
    // The same drawing with no line types laid at all.
    OdGiBaseVectorizer reference;
    reference.setDrawContext(ctx.get());
    reference.setDestGeometry(&plain);
    reference.setLinetypesEnabled(false);
    CountingLinetyper::calls = CountingLinetyper::stroking = 0;
    int styled = 0, compared = 0, drawnCurves = 0, fedThrough = 0;
    OdDgLineStyleTablePtr table = db->getLineStyleTable();
    ASSERT_FALSE(table.isNull());
    // A node of the library's class with the file's drawing context.
    OdGiDgLinetyperPtr made = odGiCreateConveyorNode<OdGiDgLinetyper>();
    OdGiDgLinetyper* node = made.get();
    node->setDrawContext(&reference);
    node->enableCaching();
    OdGiConveyorEntryPoint entry;
    node->input().addSourceNode(entry);
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->header().isGraphic() || !e->header().hasDisplayBlock() ||
          e->getLineStyleEntryId() != c.style)
        return;
      // Cells and shared cell definitions draw their members, each with a
      // line style of its own.
      const int type = e->getElementType();
      if (type == 2 || type == 34 || type == 35)
        return;
      ++styled;
      // What the element draws by itself, with no line type laid.
      dgntest::RecordingDraw own;
      try
      {
        e->worldDraw(&own);
      }
      catch (const OdError&)
      {
        return;
      }
      int ownCurves = 0;
      for (const dgntest::DrawnPrimitive& p : own.drawn())
      {
        if (!isCurve(p.kind))
          return;        // texts and areas are not lines of the style
        ++ownCurves;
      }
      if (ownCurves == 0)
        return;
      output.drawn.clear();
      plain.drawn.clear();
      vect.draw(e.get());
      reference.draw(e.get());
      // Unbroken: the same primitives with the same points as without line types.
      ASSERT_EQ(output.drawn.size(), plain.drawn.size()) << "element " << e->elementId().getHandle();
      for (std::size_t i = 0; i < plain.drawn.size(); ++i)
      {
        EXPECT_EQ(output.drawn[i].kind, plain.drawn[i].kind);
        EXPECT_EQ(output.drawn[i].points.size(), plain.drawn[i].points.size());
      }
      EXPECT_LE(countOf(output.drawn).curves, ownCurves);
      drawnCurves += countOf(output.drawn).curves;
      ++compared;
      // The element's own lines through the node, with its style's record.
      const OdDgElementId record = table->getAt(static_cast<OdUInt32>(c.style));
      if (record.isNull())
        return;
      node->setDgLinetype(reinterpret_cast<OdDbStub*>(record.stub()), 1.0, 0.0, 1.0);
      lsnode::Destination through;
      node->output().setDestGeometry(through);
      std::size_t fed = 0;
      for (const dgntest::DrawnPrimitive& p : own.drawn())
        if (p.kind == "polyline")
        {
          entry.polylineProc(OdInt32(p.points.size()), p.points.data());
          ++fed;
        }
        else if (p.kind == "arc")
        {
          entry.circularArcProc(p.points[0], p.points[1], p.points[2]);
          ++fed;
        }
      std::size_t out = 0;
      for (const lsnode::Drawn& d : through.drawn)
        out += d.kind == "polyline" ? 1 : 0;
      EXPECT_EQ(out, std::count_if(own.drawn().begin(), own.drawn().end(),
                                   [](const dgntest::DrawnPrimitive& p) { return p.kind == "polyline"; }));
      fedThrough += int(fed);
      node->output().setDestGeometry(OdGiEmptyGeometry::instance());
    });
    std::printf("%s: %d elements of style %d, %d compared (%d curves drawn, %d fed to the node), node told %d "
                "times, stroking %d\n",
                c.file, styled, c.style, compared, drawnCurves, fedThrough, CountingLinetyper::calls,
                CountingLinetyper::stroking);
    EXPECT_GT(styled, 0);
    EXPECT_GT(compared, 0);
    node->input().removeSourceNode(entry);
    EXPECT_GT(fedThrough, 0);
    EXPECT_GT(CountingLinetyper::calls, 0);
    EXPECT_EQ(CountingLinetyper::stroking, 0);
  }
}

// Point symbols of line styles recorded once and replayed at placements:
// a symbol cell of a few elements with their own colours and weights,
// replayed with its own symbology or with the element's, its extents, the
// traits it leaves as they were, and symbols that draw themselves.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "linestyles/DgSymbolRecording.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiConveyorNodes.h"
#include "OdRxObjectImpl.h"

namespace
{
class Context : public OdGiContextForDgDatabase
{
};

// A drawable made of a lambda, for symbols that do what no element does.
class LambdaDrawable : public OdGiDrawable
{
public:
  std::function<void(OdGiWorldDraw*)> body;
  mutable int drawn = 0;
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    ++drawn;
    if (body)
      body(wd);
    return true;
  }
};
typedef OdSmartPtr<LambdaDrawable> LambdaDrawablePtr;

LambdaDrawablePtr lambda(std::function<void(OdGiWorldDraw*)> body)
{
  LambdaDrawablePtr d(new OdRxObjectImpl<LambdaDrawable>(), kOdRxAttach);
  d->body = std::move(body);
  return d;
}

// The renderer's drawing vectorizer as the replay sees it: counts the
// traits notifications.
class DrawContext : public OdGiBaseVectorizer
{
public:
  int notified = 0;
  void onTraitsModified() override
  {
    OdGiBaseVectorizer::onTraitsModified();
    ++notified;
  }
};

// A device that keeps each line with the drawing context's traits at the
// time it arrived.
struct Line
{
  std::vector<OdGePoint3d> points;
  OdCmEntityColor color;
  int weight;
  OdUInt32 drawFlags;
  OdGiFillType fill;
  bool selection;
};
class TraitsDevice : public OdGiEmptyGeometry
{
public:
  explicit TraitsDevice(OdGiConveyorContext& context) : m_context(context) {}
  std::vector<Line> lines;
  int texts = 0;
  void polylineProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    OdGiSubEntityTraits& t = m_context.subEntityTraits();
    lines.push_back(Line{std::vector<OdGePoint3d>(pts, pts + n), t.trueColor(), t.lineWeight(), t.drawFlags(),
                         t.fillType(), t.selectionGeom()});
  }
  void textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
                const OdGiTextStyle*, const OdGeVector3d*) override
  {
    ++texts;
  }

private:
  OdGiConveyorContext& m_context;
};

// Hands conveyor lines and texts to a world draw: the recording device of
// the DGN tests at the end of a conveyor.
class ToWorldDraw : public OdGiEmptyGeometry
{
public:
  explicit ToWorldDraw(dgntest::RecordingDraw& draw) : m_draw(draw) {}
  void polylineProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                    OdGiSelectionMarker marker) override
  {
    m_draw.geometry().polyline(n, pts, normal, extrusion, marker);
  }
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* style, const OdGeVector3d*) override
  {
    m_draw.geometry().text(position, u.crossProduct(v), u, msg, length, raw, style);
  }

private:
  dgntest::RecordingDraw& m_draw;
};

OdCmEntityColor dgnIndex(OdUInt32 index)
{
  OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
  c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | index);
  return c;
}

const OdCmEntityColor kElementColor(200, 100, 50);
const OdCmEntityColor kElementSecondary(1, 2, 3);
constexpr int kElementWeight = 7;

constexpr OdInt64 kRange[6] = {-1000, -1000, -1000, 2000, 2000, 2000};

class SymbolRecording : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdSmartPtr<Context> context{new OdRxObjectImpl<Context>(), kOdRxAttach};
  OdSmartPtr<OdDgCellHeader3d> cell;

  // The symbol fixture: a cell of three lines, each with its own colour
  // and weight.
  struct Member
  {
    OdGePoint3d a, b;
    OdUInt32 color;
    OdInt32 weight;
  };
  const std::vector<Member> members = {
    {{0, 0, 0}, {2, 0, 0}, 3, 2},
    {{0, 0, 0}, {0, 1, 0}, 5, 4},
    {{-1, -0.5, 0}, {1, 0.5, 0.25}, 9, 1},
  };

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    context->setDatabase(db.get());
    cell = OdDgCellHeader3d::createObject();
    db->addElement(cell.get(), 0);
    for (const Member& m : members)
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
      line->setStartPoint(m.a);
      line->setEndPoint(m.b);
      ASSERT_EQ(line->setColorIndex(m.color), eOk);
      ASSERT_EQ(line->setLineWeight(m.weight), eOk);
      ASSERT_EQ(line->setRange(kRange, false), eOk);
      cell->add(line.get());
    }
    // Elements with a range show (one never computed shows nothing).
    ASSERT_EQ(cell->setRange(kRange, false), eOk);
  }

  OdGiDgSymDrawablePtr record(const OdGiDrawable& source, bool expected = true)
  {
    OdGiDgSymDrawablePtr symbol = OdGiDgSymDrawable::createObject();
    EXPECT_EQ(OdGiDgSymRecorder::recordSymbol(*symbol, source, context.get()), expected);
    return symbol;
  }

  void setElementTraits(DrawContext& draw)
  {
    draw.setDrawContext(context.get());
    draw.subEntityTraits().setTrueColor(kElementColor);
    draw.subEntityTraits().setSecondaryTrueColor(kElementSecondary);
    draw.subEntityTraits().setLineWeight(kElementWeight);
    draw.subEntityTraits().setFillType(kOdGiFillNever);
    draw.subEntityTraits().setDrawFlags(0x4);
    draw.subEntityTraits().setSelectionGeom(false);
  }
  static void expectElementTraits(DrawContext& draw)
  {
    EXPECT_EQ(draw.trueColor(), kElementColor);
    EXPECT_EQ(draw.secondaryTrueColor(), kElementSecondary);
    EXPECT_EQ(draw.lineWeight(), kElementWeight);
    EXPECT_EQ(draw.fillType(), kOdGiFillNever);
    EXPECT_EQ(draw.drawFlags(), 0x4u);
    EXPECT_FALSE(draw.selectionGeom());
  }
};
} // namespace

TEST_F(SymbolRecording, ASymbolCellIsRecordedWithItsMembersTraitsAndExtents)
{
  OdGiDgSymDrawablePtr symbol = record(*cell);
  EXPECT_EQ(symbol->numRefs(), 1);
  EXPECT_TRUE(symbol->container().recordedTraits() & kOdGiDgSymColor);
  EXPECT_TRUE(symbol->container().recordedTraits() & kOdGiDgSymLineWeight);
  EXPECT_FALSE(symbol->container().recordedTraits() & kOdGiDgSymSelectionGeom);
  EXPECT_FALSE(symbol->container().isEmpty());

  OdGeExtents3d box;
  ASSERT_EQ(symbol->getGeomExtents(box), eOk);
  EXPECT_NEAR(box.minPoint().x, -1, 1e-9);
  EXPECT_NEAR(box.minPoint().y, -0.5, 1e-9);
  EXPECT_NEAR(box.minPoint().z, 0, 1e-9);
  EXPECT_NEAR(box.maxPoint().x, 2, 1e-9);
  EXPECT_NEAR(box.maxPoint().y, 1, 1e-9);
  EXPECT_NEAR(box.maxPoint().z, 0.25, 1e-9);

  // The drawable itself draws nothing and sets no traits: it is replayed.
  OdGiDrawablePtr asDrawable(symbol.get());
  EXPECT_EQ(OdGiDgSymDrawable::cast(asDrawable.get()).get(), symbol.get());
  EXPECT_EQ(symbol->setAttributes(nullptr), 0u);
  dgntest::RecordingDraw plain;
  EXPECT_TRUE(symbol->worldDraw(&plain));
  EXPECT_TRUE(plain.drawn().empty());
  EXPECT_FALSE(symbol->isPersistent());
  EXPECT_EQ(symbol->id(), nullptr);
}

TEST_F(SymbolRecording, ReplayTakesTheSymbolsOrTheElementsColourAndWeightAndGivesTheElementsBack)
{
  OdGiDgSymDrawablePtr symbol = record(*cell);
  struct Case
  {
    bool useColour, useWeight;
  } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "colour " << c.useColour << " weight " << c.useWeight);
    DrawContext draw;
    setElementTraits(draw);
    TraitsDevice device(draw);
    draw.notified = 0;
    OdGiDgSymReader::replaySymbol(*symbol, &device, &draw, c.useColour, c.useWeight);

    ASSERT_EQ(device.lines.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      SCOPED_TRACE(i);
      const Line& l = device.lines[i];
      ASSERT_EQ(l.points.size(), 2u);
      EXPECT_TRUE(l.points[0].isEqualTo(members[i].a));
      EXPECT_TRUE(l.points[1].isEqualTo(members[i].b));
      EXPECT_EQ(l.color, c.useColour ? dgnIndex(members[i].color) : kElementColor);
      EXPECT_EQ(l.weight, c.useWeight ? members[i].weight : kElementWeight);
    }
    expectElementTraits(draw);
    // Told of each symbol trait it applied, and once more at the end when
    // anything was applied at all.
    EXPECT_EQ(draw.notified > 0, c.useColour || c.useWeight);
  }
}

TEST_F(SymbolRecording, FillFlagsAndSelectionAlwaysApplyAndAreRestored)
{
  // What no element of a symbol sets by itself but a drawable may.
  auto source = lambda([](OdGiWorldDraw* wd) {
    OdGiSubEntityTraits& t = wd->subEntityTraits();
    t.setFillType(kOdGiFillAlways);
    t.setDrawFlags(0x8001);
    t.setSelectionGeom(true);
    t.setSecondaryTrueColor(OdCmEntityColor(9, 9, 9));
    t.setTrueColor(OdCmEntityColor(4, 5, 6));
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    wd->geometry().polyline(2, pts);
  });
  OdGiDgSymDrawablePtr symbol = record(*source);
  EXPECT_EQ(symbol->container().recordedTraits(),
            OdUInt32(kOdGiDgSymColor | kOdGiDgSymFillType | kOdGiDgSymDrawFlags | kOdGiDgSymSelectionGeom |
                     kOdGiDgSymSecondaryColor));

  struct Case
  {
    bool useColour;
    OdUInt32 drawFlags;   // the contour-fill bit belongs to the symbol's colours
    OdCmEntityColor color;
  } const cases[] = {{false, 0x0001, kElementColor}, {true, 0x8001, OdCmEntityColor(4, 5, 6)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.useColour);
    DrawContext draw;
    setElementTraits(draw);
    TraitsDevice device(draw);
    OdGiDgSymReader::replaySymbol(*symbol, &device, &draw, c.useColour, false);
    ASSERT_EQ(device.lines.size(), 1u);
    EXPECT_EQ(device.lines[0].fill, kOdGiFillAlways);
    EXPECT_EQ(device.lines[0].drawFlags, c.drawFlags);
    EXPECT_TRUE(device.lines[0].selection);
    EXPECT_EQ(device.lines[0].color, c.color);
    EXPECT_EQ(device.lines[0].weight, kElementWeight);
    expectElementTraits(draw);
  }
}

TEST_F(SymbolRecording, TraitsNotificationsFollowWhatTheSymbolSet)
{
  // Fill type alone is applied without a notification of its own, and
  // told once at the end; a symbol that set nothing tells nothing.
  auto fillOnly = lambda([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, pts);
  });
  auto nothing = lambda([](OdGiWorldDraw* wd) {
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, pts);
  });
  auto weightOnly = lambda([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineWeight(30);
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, pts);
  });
  struct Case
  {
    const char* name;
    const OdGiDrawable* source;
    bool useWeight;
    int notified;
  } const cases[] = {
    {"fill only", fillOnly.get(), false, 1},
    {"nothing", nothing.get(), true, 0},
    {"weight ignored", weightOnly.get(), false, 0},
    {"weight applied", weightOnly.get(), true, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiDgSymDrawablePtr symbol = record(*c.source);
    DrawContext draw;
    setElementTraits(draw);
    TraitsDevice device(draw);
    draw.notified = 0;
    OdGiDgSymReader::replaySymbol(*symbol, &device, &draw, true, c.useWeight);
    EXPECT_EQ(draw.notified, c.notified);
    ASSERT_EQ(device.lines.size(), 1u);
    expectElementTraits(draw);
  }
}

TEST_F(SymbolRecording, ReplayThroughATransformGivesTheRecordedGeometryPlaced)
{
  OdGiDgSymDrawablePtr symbol = record(*cell);
  // The placement the renderer sets on its symbol conveyor: turned a
  // quarter about z, scaled by 2 and moved.
  OdGeMatrix3d placement = OdGeMatrix3d::translation(OdGeVector3d(10, 5, 1)) *
                           OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kZAxis) *
                           OdGeMatrix3d::scaling(2.0);
  OdGiXformPtr xform = odGiCreateConveyorNode<OdGiXform>();
  xform->setTransform(placement);
  OdGiConveyorEntryPoint entry;
  xform->input().addSourceNode(entry);
  dgntest::RecordingDraw recorded;
  ToWorldDraw toWorld(recorded);
  xform->output().setDestGeometry(toWorld);

  DrawContext draw;
  setElementTraits(draw);
  for (int placed = 0; placed < 2; ++placed)
    OdGiDgSymReader::replaySymbol(*symbol, &entry.geometry(), &draw, true, true);

  ASSERT_EQ(recorded.count("polyline"), 2 * members.size());
  for (std::size_t i = 0; i < recorded.drawn().size(); ++i)
  {
    SCOPED_TRACE(i);
    const Member& m = members[i % members.size()];
    const dgntest::DrawnPrimitive& p = recorded.drawn()[i];
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_TRUE(p.points[0].isEqualTo(OdGePoint3d(m.a).transformBy(placement), OdGeTol(1e-9)));
    EXPECT_TRUE(p.points[1].isEqualTo(OdGePoint3d(m.b).transformBy(placement), OdGeTol(1e-9)));
  }
  // The first member's end: (2, 0, 0) turned to (0, 4, 0), moved to (10, 9, 1).
  EXPECT_TRUE(recorded.drawn()[0].points[1].isEqualTo(OdGePoint3d(10, 9, 1), OdGeTol(1e-9)));
  xform->input().removeSourceNode(entry);
}

TEST_F(SymbolRecording, ShapesImagesAndMetafilesAreNotRecorded)
{
  OdGiDgSymContainer container;
  const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
  const OdChar text[] = {'A', 'B', 0};
  container.polylineProc(2, pts);
  container.rasterImageProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, nullptr, nullptr, 0);
  container.metafileProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, nullptr);
  container.shapeProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 65, nullptr);
  container.textProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, text, 2, false, nullptr);
  EXPECT_EQ(container.numRecords(), 2u);
  EXPECT_EQ(container.recordedTraits(), 0u);

  OdGiDgSymDrawablePtr symbol = OdGiDgSymDrawable::createObject();
  symbol->container().polylineProc(2, pts);
  symbol->container().textProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, text, 2, false, nullptr);
  symbol->container().rasterImageProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, nullptr, nullptr,
                                      0);
  DrawContext draw;
  TraitsDevice device(draw);
  OdGiDgSymReader::replaySymbol(*symbol, &device, &draw, true, true);
  EXPECT_EQ(device.lines.size(), 1u);
  EXPECT_EQ(device.texts, 1);
}

TEST_F(SymbolRecording, EmptyOrFailingSymbolsAreNotRecordedAndCanBeRetried)
{
  // Nothing drawn: no extents, false, and the drawable keeps its invalid
  // extents.
  auto empty = lambda(nullptr);
  OdGiDgSymDrawablePtr none = record(*empty, false);
  OdGeExtents3d box(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(none->getGeomExtents(box), eNotApplicable);
  EXPECT_EQ(box.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));

  // A source that throws while drawing: false, whatever it recorded before
  // stays in the discarded drawable. Once it draws, a second try records.
  bool fail = true;
  auto flaky = lambda([&](OdGiWorldDraw* wd) {
    const OdGePoint3d pts[2] = {{0, 0, 0}, {3, 4, 0}};
    wd->geometry().polyline(2, pts);
    if (fail)
      throw OdError(eInvalidInput);
  });
  OdGiDgSymDrawablePtr failed = record(*flaky, false);
  EXPECT_EQ(failed->getGeomExtents(box), eNotApplicable);
  EXPECT_EQ(failed->container().numRecords() > 0, true);
  fail = false;
  OdGiDgSymDrawablePtr retried = record(*flaky, true);
  ASSERT_EQ(retried->getGeomExtents(box), eOk);
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(3, 4, 0));

  // Any exception, not only the kit's.
  auto throwsStd = lambda([](OdGiWorldDraw*) { throw std::runtime_error("broken symbol"); });
  record(*throwsStd, false);

  // No destination: nothing happens; no drawing context: a clear error.
  DrawContext draw;
  EXPECT_NO_THROW(OdGiDgSymReader::replaySymbol(*retried, nullptr, &draw, true, true));
  TraitsDevice device(draw);
  try
  {
    OdGiDgSymReader::replaySymbol(*retried, &device, nullptr, true, true);
    ADD_FAILURE() << "no error without a drawing context";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  EXPECT_TRUE(device.lines.empty());
}

TEST_F(SymbolRecording, TraitsAreRestoredWhenTheReplayEndsByAnError)
{
  auto source = lambda([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineWeight(40);
    wd->subEntityTraits().setTrueColor(OdCmEntityColor(7, 7, 7));
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, pts);
  });
  OdGiDgSymDrawablePtr symbol = record(*source);
  struct Throwing : TraitsDevice
  {
    using TraitsDevice::TraitsDevice;
    void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d* a, const OdGeVector3d* b,
                      OdGiSelectionMarker m) override
    {
      TraitsDevice::polylineProc(n, p, a, b, m);
      throw OdError(eOutOfMemory);
    }
  };
  DrawContext draw;
  setElementTraits(draw);
  Throwing device(draw);
  EXPECT_THROW(OdGiDgSymReader::replaySymbol(*symbol, &device, &draw, true, true), OdError);
  ASSERT_EQ(device.lines.size(), 1u);
  EXPECT_EQ(device.lines[0].weight, 40);  // applied while it drew
  expectElementTraits(draw);              // and given back
}

TEST_F(SymbolRecording, ASymbolDrawingThroughItselfIsRecordedOnce)
{
  // What a line style whose symbol uses the same style does: drawing the
  // symbol prepares the style again, which records the symbol again.
  OdGiDgSymDrawablePtr inner;
  bool innerRecorded = true;
  LambdaDrawablePtr self;
  self = lambda([&](OdGiWorldDraw* wd) {
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, pts);
    inner = OdGiDgSymDrawable::createObject();
    innerRecorded = OdGiDgSymRecorder::recordSymbol(*inner, *self, context.get());
  });
  OdGiDgSymDrawablePtr symbol = record(*self);
  EXPECT_FALSE(innerRecorded);
  EXPECT_EQ(self->drawn, 1);
  EXPECT_EQ(symbol->container().numRecords() > 0, true);

  // Through another symbol: a -> b -> a ends at the second a.
  LambdaDrawablePtr a, b;
  std::vector<std::string> order;
  std::vector<bool> answers;
  // Raw pointers: the two must not hold each other alive.
  auto nested = [&](const LambdaDrawable* next, const char* name) {
    return [&, next, name](OdGiWorldDraw* wd) {
      order.push_back(name);
      const OdGePoint3d pts[2] = {{0, 0, 0}, {0, 1, 0}};
      wd->geometry().polyline(2, pts);
      OdGiDgSymDrawablePtr s = OdGiDgSymDrawable::createObject();
      answers.push_back(OdGiDgSymRecorder::recordSymbol(*s, *next, context.get()));
    };
  };
  a = lambda(nullptr);
  b = lambda(nullptr);
  a->body = nested(b.get(), "a");
  b->body = nested(a.get(), "b");
  record(*a);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  // Innermost first: the inner a refused, then b recorded inside a.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));

  // The marks go with the recordings: a is recorded afresh later.
  order.clear();
  answers.clear();
  record(*a);
  EXPECT_EQ(order.size(), 2u);

  // Also when the recording ends by an error.
  auto throwsAfterNesting = lambda(nullptr);
  throwsAfterNesting->body = [&](OdGiWorldDraw*) { throw OdError(eInvalidInput); };
  record(*throwsAfterNesting, false);
  throwsAfterNesting->body = [](OdGiWorldDraw* wd) {
    const OdGePoint3d pts[2] = {{0, 0, 0}, {0, 1, 0}};
    wd->geometry().polyline(2, pts);
  };
  record(*throwsAfterNesting, true);
}

TEST_F(SymbolRecording, TheRecordingPassIsMarkedForDrawingCode)
{
  OdUInt32 flags = 0;
  OdGiContext* seen = nullptr;
  auto probe = lambda([&](OdGiWorldDraw* wd) {
    auto* v = dynamic_cast<OdGiBaseVectorizer*>(wd);
    ASSERT_NE(v, nullptr);
    flags = v->drawContextFlags();
    seen = wd->context();
    const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
    wd->geometry().polyline(2, pts);
  });
  record(*probe);
  EXPECT_EQ(flags & kOdGiDgDrawingPointSymbol, kOdGiDgDrawingPointSymbol);
  EXPECT_EQ(seen, static_cast<OdGiContext*>(context.get()));
}

// Plot style pens and per-drawable overrides as the vectorizer applies them:
// colours, grey and screening, pen widths and line types, once per drawable
// however deeply nested; overrides hold for their drawable only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GiTestKit.h"
#include "OdError.h"
#include "OdGiPlotStyle.h"
#include "OdMemoryStream.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "OdRxModule.h"

using namespace gitest;

namespace
{
OdCmEntityColor aci(int n)
{
  OdCmEntityColor c;
  c.setColorIndex(OdInt16(n));
  return c;
}

OdCmEntityColor rgb(int r, int g, int b)
{
  return OdCmEntityColor(OdUInt8(r), OdUInt8(g), OdUInt8(b));
}

OdGiPlotStylePen pen(bool object, const OdCmEntityColor& color, bool grey, int screen)
{
  OdGiPlotStylePen p;
  p.useObjectColor = object;
  p.color = color;
  p.grayscale = grey;
  p.screening = screen;
  return p;
}

// Ten units long along x; the piece counts and dash lengths expected below follow from this
// length.
const OdGePoint3d kLine[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};

// Builds an entity that draws kLine once. Its traits are set in the attributes callback, from
// values captured by copy, so they are in place before the polyline is drawn and stay valid after
// this function returns.
DrawablePtr line(int color, OdDbStub* lineType = nullptr, int weight = kOdGiLnWtByLwDefault)
{
  auto d = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().polyline(2, kLine); });
  d->attributes = [=](OdGiDrawableTraits* t) {
    t->setColor(OdUInt16(color));
    t->setLineType(lineType);
    t->setLineWeight(weight);
    return OdUInt32(OdGiDrawable::kDrawableIsAnEntity);
  };
  return d;
}
} // namespace

TEST(GiPlotStyles, PenColours)
{
  struct Case
  {
    const char* what;
    OdGiPlotStylePen pen;
    OdCmEntityColor object, expected;
  };
  // Grey uses the usual luminance weights: red gives 0.299 * 255 = 76, blue 0.114 * 255 = 29.
  // Screening then moves each channel towards 255: black at 50 gives 255 - 255 * 0.5 = 127.5,
  // rounded to 128. The by layer case has both grey and screening set, yet must come back
  // unchanged.
  const Case cases[] = {
    {"object colour as it is", pen(true, rgb(0, 0, 0), false, 100), aci(1), aci(1)},
    {"pen colour", pen(false, rgb(0, 0, 0), false, 100), aci(1), rgb(0, 0, 0)},
    {"pen colour number stays a number", pen(false, aci(5), false, 100), aci(1), aci(5)},
    {"grey by luminance", pen(true, rgb(0, 0, 0), true, 100), aci(1), rgb(76, 76, 76)},
    {"grey of a true colour", pen(true, rgb(0, 0, 0), true, 100), rgb(0, 0, 255), rgb(29, 29, 29)},
    {"screened half way to white", pen(false, rgb(0, 0, 0), false, 50), aci(1), rgb(128, 128, 128)},
    {"screened to nothing", pen(true, rgb(0, 0, 0), false, 0), aci(3), rgb(255, 255, 255)},
    {"screening above 100 is 100", pen(true, rgb(0, 0, 0), false, 250), aci(3), aci(3)},
    {"screening below 0 is 0", pen(false, rgb(10, 20, 30), false, -5), aci(3), rgb(255, 255, 255)},
    {"by layer left to the layer", pen(true, rgb(0, 0, 0), true, 50),
     OdCmEntityColor(OdCmEntityColor::kByLayer), OdCmEntityColor(OdCmEntityColor::kByLayer)},
  };
  for (const Case& c : cases)
  {
    const OdCmEntityColor got = odgiPlotStyleColor(c.pen, c.object);
    // Compares the whole colour value, not only the red, green and blue that the message prints,
    // so a colour number turned into its true colour does not pass as the same.
    EXPECT_EQ(got.color(), c.expected.color()) << c.what << ": " << int(got.red()) << " " << int(got.green()) << " "
                                               << int(got.blue());
  }
}

TEST(GiPlotStyles, PenLineTypesRepeatInTheirSize)
{
  OdGiLinetype lt;
  // None of these numbers names a pattern, so the call reports false: 0 is the solid line, and the
  // others are the object's own line type and numbers outside 1 to 30.
  for (int number : {0, OdGiPlotStylePen::kUseObjectLinetype, -1, 99})
    EXPECT_FALSE(odgiPlotStyleLinetype(number, 1.0, lt)) << number;
  for (int number = 1; number <= 30; ++number)
  {
    // The size is the length of one whole repetition, dashes and gaps together, whichever pattern
    // is chosen.
    ASSERT_TRUE(odgiPlotStyleLinetype(number, 2.5, lt)) << number;
    EXPECT_NEAR(lt.patternLength(), 2.5, 1e-12) << number;
    EXPECT_FALSE(lt.isContinuous()) << number;
  }
  // No size of its own (or a broken one): one drawing unit.
  for (double size : {0.0, -3.0, std::nan("")})
  {
    // NaN fails every comparison, so a plain test for size <= 0 would let it through into the
    // pattern's length.
    ASSERT_TRUE(odgiPlotStyleLinetype(2, size, lt));
    EXPECT_NEAR(lt.patternLength(), 1.0, 1e-12);
    // A dash of length zero is how a line type stores a dot.
    EXPECT_EQ(lt.dashes.front().length, 0.0) << "dotted starts with a dot";
  }
}

TEST(GiPlotStyles, PensReplaceColourWidthAndLineType)
{
  Rig rig;
  OdGiLinetype dashes;
  ASSERT_TRUE(odgiPlotStyleLinetype(1, 2.0, dashes));
  // Makes stub(7) resolve to these dashes, so drawables that name it as their line type come out
  // in pieces.
  rig.ctx.linetypes[stub(7)] = dashes;
  rig.ctx.pens = [](const OdGiSubEntityTraitsData& t, OdGiPlotStylePen& p) {
    if (t.color() == 1)
    {
      p = pen(false, rgb(0, 0, 0), false, 100);
      // Millimetres here, hundredths of a millimetre in the recorded line weight: 0.5 becomes 50.
      p.lineWeightMm = 0.5;
      p.lineType = 1;
      p.linePatternSize = 2.0;
      return true;
    }
    if (t.color() == 2)
    {
      // A fresh pen keeps the object's colour, which is why colour number 2 is still expected
      // after drawing.
      p = OdGiPlotStylePen();
      p.lineType = 0; // solid over the object's dashes
      return true;
    }
    // False means that no pen applies, and the object's own colour, weight and line type stand.
    return false;
  };
  auto red = line(1), yellow = line(2, stub(7)), green = line(3, stub(7), 70);

  rig.vect.draw(red.get());
  const auto redPieces = rig.rec.of("polyline");
  // Stops the test on a wrong count, since the first piece is read right after.
  ASSERT_EQ(redPieces.size(), 5u) << "10 units of a pattern 2 long";
  EXPECT_EQ(redPieces[0].color.color(), rgb(0, 0, 0).color());
  EXPECT_EQ(redPieces[0].lineWeight, 50);

  // The recorder adds up over draws; without this the next count would include the five dashes of
  // the red line.
  rig.rec.prims.clear();
  rig.vect.draw(yellow.get());
  ASSERT_EQ(rig.rec.of("polyline").size(), 1u) << "the pen's solid line";
  EXPECT_EQ(rig.rec.prims[0].color.colorIndex(), 2);

  rig.rec.prims.clear();
  rig.vect.draw(green.get());
  EXPECT_EQ(rig.rec.of("polyline").size(), 5u) << "no pen: its own dashes";
  EXPECT_EQ(rig.rec.prims[0].lineWeight, 70);
}

TEST(GiPlotStyles, APenAppliesOncePerDrawableHoweverDeeplyNested)
{
  Rig rig;
  // Grey and half screened: applied twice, red would end lighter (211).
  rig.ctx.pens = [](const OdGiSubEntityTraitsData&, OdGiPlotStylePen& p) {
    // Answers for every drawable alike, so each of the three nested levels has its own chance to
    // apply the pen.
    p = pen(true, rgb(0, 0, 0), true, 50);
    return true;
  };
  // Colour 0 takes the colour of whatever contains the drawable. The middle one uses 0 as well, so
  // red has to come down two levels from the outer one.
  auto inner = line(0); // by block
  auto middle = makeDrawable([&](OdGiWorldDraw* wd) { wd->geometry().draw(inner.get()); });
  middle->attributes = [](OdGiDrawableTraits* t) {
    t->setColor(0);
    return OdUInt32(0);
  };
  auto outer = makeDrawable([&](OdGiWorldDraw* wd) { wd->geometry().draw(middle.get()); });
  outer->attributes = [](OdGiDrawableTraits* t) {
    t->setColor(1);
    return OdUInt32(0);
  };
  rig.vect.draw(outer.get());
  const auto lines = rig.rec.of("polyline");
  ASSERT_EQ(lines.size(), 1u);
  // Red turns grey 76, then half screened: 255 - (255 - 76) * 0.5 = 165.5, rounded to 166.
  // Inheriting the colour after the pen has changed it would screen it again.
  EXPECT_EQ(lines[0].color.color(), rgb(166, 166, 166).color())
    << int(lines[0].color.red()) << " " << int(lines[0].color.green()) << " " << int(lines[0].color.blue());
}

TEST(GiDrawOverrides, HoldForTheirDrawableOnlyAndUntilCleared)
{
  Rig rig;
  OdGiLinetype dashes;
  ASSERT_TRUE(odgiPlotStyleLinetype(1, 2.0, dashes));
  rig.ctx.linetypes[stub(7)] = dashes;
  auto inner = line(3, stub(7), 70);
  // Draws its own line before the nested one, so the outer pieces come first in the recorder; the
  // index checks below rely on that order.
  auto outer = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->geometry().polyline(2, kLine);
    wd->geometry().draw(inner.get());
  });
  outer->attributes = [](OdGiDrawableTraits* t) {
    t->setLineType(stub(7));
    t->setLineWeight(70);
    return OdUInt32(0);
  };
  // Clears, redraws and returns only the polylines of that draw, so each call counts from zero.
  auto polylines = [&] {
    rig.rec.prims.clear();
    rig.vect.draw(outer.get());
    return rig.rec.of("polyline");
  };
  EXPECT_EQ(polylines().size(), 10u) << "both dashed";
  // Looking up overrides does not create them; drawOverridesFor does.
  EXPECT_EQ(rig.vect.drawOverridesOf(outer.get()), nullptr);

  // Held by reference: the settings made through it take effect at the next draw without being
  // handed back.
  OdGiDrawOverrides& ov = rig.vect.drawOverridesFor(outer.get());
  ov.continuous = true;
  ov.defaultLineWeight = true;
  const auto drawn = polylines();
  // One whole outer line and five inner dashes, 1 + 5 = 6, against 5 + 5 before.
  ASSERT_EQ(drawn.size(), 6u) << "the outer line whole, the inner one still dashed";
  EXPECT_EQ(drawn[0].lineWeight, 25) << "the default weight";
  EXPECT_EQ(drawn[1].lineWeight, 70) << "the inner drawable keeps its own";
  ASSERT_NE(rig.vect.drawOverridesOf(outer.get()), nullptr);
  EXPECT_TRUE(rig.vect.drawOverridesOf(inner.get()) == nullptr);

  // Removes the entry itself rather than resetting its fields, as the null lookup below shows; ov
  // is not used after this.
  rig.vect.clearDrawOverrides(outer.get());
  EXPECT_EQ(polylines().size(), 10u);
  EXPECT_EQ(rig.vect.drawOverridesOf(outer.get()), nullptr);
}

// An adaptive pen stretches its pattern to whole repetitions of each curve;
// otherwise the pattern runs on and is cut at the end.
TEST(GiPlotStyles, AdaptivePensFitWholeRepetitions)
{
  for (const bool adaptive : {false, true})
  {
    SCOPED_TRACE(adaptive ? "adaptive" : "fixed");
    // A new rig for each pass, so pieces from the fixed pattern are not counted with the adaptive
    // ones.
    Rig rig;
    rig.ctx.pens = [adaptive](const OdGiSubEntityTraitsData&, OdGiPlotStylePen& p) {
      p = OdGiPlotStylePen();
      p.lineType = 1; // dashed: 6 on, 2 off
      p.linePatternSize = 3.0;
      p.adaptiveLinetype = adaptive;
      return true;
    };
    auto red = line(1);
    rig.vect.draw(red.get());
    const auto pieces = rig.rec.of("polyline");
    if (adaptive)
    {
      // 10 units hold 3 repetitions of 10/3: dashes 2.5 long.
      ASSERT_EQ(pieces.size(), 3u);
      for (const auto& p : pieces)
        EXPECT_NEAR(p.points[0].distanceTo(p.points[1]), 2.5, 1e-9);
      // The third dash starts after two stretched repetitions, 2 * 10/3.
      EXPECT_NEAR(pieces[2].points[0].x, 20.0 / 3.0, 1e-9);
    }
    else
    {
      // Dashes of 2.25 every 3 units; the fourth is cut at the end.
      ASSERT_EQ(pieces.size(), 4u);
      EXPECT_NEAR(pieces[0].points[0].distanceTo(pieces[0].points[1]), 2.25, 1e-9);
      // Dashes start at 0, 3, 6 and 9, so the last has only the unit from 9 to 10 left of its
      // 2.25.
      EXPECT_NEAR(pieces[3].points[0].distanceTo(pieces[3].points[1]), 1.0, 1e-9);
    }
  }
}

// The pen's fill, end and join styles are what a device finds while the
// drawable draws; without a pen they are the object's.
TEST(GiPlotStyles, PenFillEndAndJoinStylesReachTheDevice)
{
  Rig rig;
  rig.ctx.pens = [](const OdGiSubEntityTraitsData& t, OdGiPlotStylePen& p) {
    if (t.color() != 1)
      return false;
    p = OdGiPlotStylePen();
    p.fillStyle = 66;
    p.endStyle = 2;
    p.joinStyle = 1;
    return true;
  };
  struct Seen
  {
    // None of the pen's values is -1, so a draw callback that never ran cannot pass the checks for
    // the penned drawable.
    int fill = -1, end = -1, join = -1;
  };
  auto drawSeeing = [&rig](int color, Seen& seen) {
    auto d = makeDrawable([&rig, &seen](OdGiWorldDraw* wd) {
      wd->geometry().polyline(2, kLine);
      // Read inside the draw callback because the styles hold only while the drawable is drawing.
      seen = Seen{rig.vect.penFillStyle(), rig.vect.penEndStyle(), rig.vect.penJoinStyle()};
    });
    d->attributes = [color](OdGiDrawableTraits* t) {
      t->setColor(OdUInt16(color));
      return OdUInt32(OdGiDrawable::kDrawableIsAnEntity);
    };
    rig.vect.draw(d.get());
  };
  Seen penned, plain;
  drawSeeing(1, penned);
  // Drawn after the penned one on the same rig, so styles left over from that pen would show here.
  drawSeeing(3, plain);
  EXPECT_EQ(penned.fill, 66);
  EXPECT_EQ(penned.end, 2);
  EXPECT_EQ(penned.join, 1);
  EXPECT_EQ(plain.fill, OdGiPlotStylePen::kUseObjectFillStyle);
  EXPECT_EQ(plain.end, OdGiPlotStylePen::kUseObjectEndStyle);
  EXPECT_EQ(plain.join, OdGiPlotStylePen::kUseObjectJoinStyle);
}

namespace
{
// Stands in for the plot style reading module, which lives above this floor.
class FakePlotStyleServices : public OdRxModule
{
  RX_DECLARE_BUILTIN_MEMBERS(FakePlotStyleServices)

public:
  void initApp() override {}
  void uninitApp() override {}
};

// Pens by colour: colour 1 draws with a black pen; a stream that starts
// with "X" holds no table.
class FakeTable : public OdGiPlotStyleTable
{
public:
  bool isColorDependent() const override { return true; }
  bool penForColor(OdUInt16 colorIndex, OdGiPlotStylePen& p) const override
  {
    if (colorIndex != 1)
      return false;
    p = pen(false, rgb(0, 0, 0), false, 100);
    return true;
  }
  bool penForName(const OdString&, OdGiPlotStylePen&) const override { return false; }
};

class FakeReader : public OdGiPlotStyleTableReader
{
public:
  // Mutable because readPens is const but has to note which module it was handed.
  mutable const OdRxModule* seenModule = nullptr;
  OdGiPlotStyleTablePtr readPens(OdRxModule* pServices, OdStreamBuf* pStream) const override
  {
    seenModule = pServices;
    // The end is tested first so that an empty stream is never read from. The null table returned
    // here surfaces as eInvalidInput from odgiReadPlotStyleTable.
    if (pStream->isEof() || pStream->getByte() == 'X')
      return OdGiPlotStyleTablePtr();
    return OdGiPlotStyleTablePtr(OdRxObjectImpl<FakeTable>::createObject().get());
  }
};
} // namespace

RX_DEFINE_BUILTIN_MEMBERS(FakePlotStyleServices, OdRxModule, nullptr)

// A context loads a table from a stream through the module that reads plot
// style files and the reader its provider attached to it; every way that can
// fail says which.
TEST(GiPlotStyles, TablesLoadFromStreamsThroughTheReadingModule)
{
  auto streamOf = [](const char* bytes) {
    OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
    s->putBytes(bytes, OdUInt32(std::strlen(bytes)));
    // Writing leaves the position at the end; without the rewind "CTB" would look like an empty
    // stream.
    s->rewind();
    return s;
  };
  // Turns the thrown error into its code, or eOk when the table loads, so each way to fail can be
  // compared in one line.
  auto failure = [&](OdStreamBuf* pStream) {
    try
    {
      odgiReadPlotStyleTable(pStream);
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(failure(nullptr), eNullPtr);
  EXPECT_EQ(failure(streamOf("CTB").get()), eLoadFailed) << "no module of that name yet";

  // Must come after the check for eLoadFailed, which needs the module name to be still unknown.
  odrxDynamicLinker()->registerStaticModule(OdString(kOdGiPlotStyleServicesModule),
                                            &OdRxStaticModule<FakePlotStyleServices>::createModule);
  EXPECT_EQ(failure(streamOf("CTB").get()), eNotApplicable) << "a module without a reader";

  OdSmartPtr<FakeReader> reader = OdRxObjectImpl<FakeReader>::createObject();
  // Attaches the reader to the module's class, where the loader finds it by the reader's own class
  // descriptor. From here on failures come from the stream's content.
  FakePlotStyleServices::desc()->addX(OdGiPlotStyleTableReader::desc(), reader.get());
  EXPECT_EQ(failure(streamOf("X").get()), eInvalidInput);
  EXPECT_EQ(failure(streamOf("").get()), eInvalidInput);

  OdGiPlotStyleTablePtr table = odgiReadPlotStyleTable(streamOf("CTB").get());
  ASSERT_FALSE(table.isNull());
  ASSERT_NE(reader->seenModule, nullptr);
  EXPECT_TRUE(reader->seenModule->isKindOf(FakePlotStyleServices::desc())) << "the reader is handed the module";
  OdGiPlotStylePen p;
  EXPECT_TRUE(table->penForColor(1, p));
  EXPECT_FALSE(p.useObjectColor);

  // The class descriptor outlives this test, so the reader is detached rather than left attached
  // to it.
  FakePlotStyleServices::desc()->delX(OdGiPlotStyleTableReader::desc());
}

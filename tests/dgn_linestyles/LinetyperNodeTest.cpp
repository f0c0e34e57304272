// The DGN line-style node: per-id preparation through the line-style
// records, what passes unchanged, the flags of the applier around each
// kind of geometry, the symbols of a style and its teardown.
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "LinetyperNodeFixture.h"
#include "OdError.h"
#include "OdGiLinetype.h"
#include "OdRxClass.h"

using namespace lsnode;

namespace
{
// The line is 10 long on the x axis. A 2 and -1 pattern repeats every 3, so at scale 1 it breaks
// the line into several pieces, while a continuous style leaves one polyline.
const OdGePoint3d kLine[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
// kSolid is the bit the node answers with for a style drawn continuous. kLinetype is used below
// only to build the flags a record returns.
constexpr OdUInt32 kSolid = 0x80000, kLinetype = 0x400000;

// Registers the style under number n, so that stubOf(n) handed to setDgLinetype leads to it. The
// returned pointer stays usable for changing the record before it is asked and for reading its
// counters afterwards.
OdSmartPtr<FakeStyle> dashedStyle(int n, std::vector<double> lengths = {2.0, -1.0})
{
  OdSmartPtr<FakeStyle> style = addDrawable<FakeStyle>(n);
  style->components = {dashList(lengths)};
  // Taken from the component just stored, so components must be set first. The default 2 and -1
  // gives 3: gaps count by their size.
  style->maximumLength = style->components[0].length;
  return style;
}

// The dashes the kit's line typer makes of the line with a dash list.
std::vector<std::vector<OdGePoint3d>> plainDashes(std::vector<double> lengths, double scale)
{
  // The expected strokes come from the plain dash stroker, not from hand-written points, so a test
  // compares two routes over the same kLine and needs no table for each scale.
  OdGiLinetype lt;
  for (double l : lengths)
  {
    OdGiLinetypeDash d;
    // The sign is passed on as it is: a positive length is a dash, a negative one a gap.
    d.length = l;
    lt.dashes.push_back(d);
  }
  std::vector<std::vector<OdGePoint3d>> dashes;
  // Each call of the callback adds one copied point list, so both the number of strokes and their
  // points can be compared once apply has returned.
  OdGiDashStroker::apply(lt, scale, 2, kLine, [&](OdInt32 n, const OdGePoint3d* p) { dashes.emplace_back(p, p + n); },
                         nullptr);
  return dashes;
}
} // namespace

TEST(DgLinetyperNode, StylesWithNothingToStrokePassUnchanged)
{
  // Entry id 0 (solid), by cell and by level.
  for (OdUInt32 flags : {kSolid, OdUInt32(0x20000), OdUInt32(0x40000)})
  {
    // A fresh rig for each pass, so that neither recorded geometry nor an entry prepared for the
    // previous flags can answer for this one.
    Rig rig;
    OdSmartPtr<FakeStyle> style = dashedStyle(1);
    style->flags = flags;
    const OdUInt32 answered = rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
    // The mask joins 0x800000, 0x80000, 0x40000 and 0x20000. If one of these bits is in the answer
    // there is nothing to stroke, and the tests of dashed styles expect the same mask to give 0.
    EXPECT_NE(answered & 0x8E0000, 0u) << flags;
    const OdGeVector3d normal = OdGeVector3d::kZAxis;
    // The normal and the marker 17 are there to be recognised at the destination: a polyline that
    // had been rebuilt on the way could lose them.
    rig.in().polylineProc(2, kLine, &normal, nullptr, 17);
    rig.in().circleProc(OdGePoint3d(1, 2, 0), 3.0, OdGeVector3d::kZAxis);
    ASSERT_EQ(rig.destination.drawn.size(), 2u) << flags;
    EXPECT_EQ(rig.destination.drawn[0].points.size(), 2u);
    EXPECT_EQ(rig.destination.drawn[0].marker, 17);
    EXPECT_TRUE(rig.destination.drawn[0].hadNormal);
    // Arriving as a circle, not as a polyline, shows that the curve was not broken down.
    EXPECT_EQ(rig.destination.drawn[1].kind, "circle");
    // Geometry that passes straight through must not cause a simplifier to be set up.
    EXPECT_EQ(rig.node->simplifier(), nullptr);
  }
}

TEST(DgLinetyperNode, ADashListIsLaidAsThePlainLineTyperLaysIt)
{
  // The pattern is 4 long, so it measures 4, 2 and 12 at these scales. The last is longer than the
  // line, which therefore ends inside the first repeat.
  for (double scale : {1.0, 0.5, 3.0})
  {
    Rig rig;
    dashedStyle(1, {2.0, -1.0, 0.5, -0.5});
    // The minimum length is 0, so even the pattern at half scale is not refused as too short.
    EXPECT_EQ(rig.node->setDgLinetype(stubOf(1), scale, 0.0, scale) & 0x8E0000, 0u);
    rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
    const auto expected = plainDashes({2.0, -1.0, 0.5, -0.5}, scale);
    // This must be an assertion that stops the test, because the loop below indexes both lists by
    // the expected count.
    ASSERT_EQ(rig.destination.drawn.size(), expected.size()) << scale;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
      ASSERT_EQ(rig.destination.drawn[i].points.size(), expected[i].size());
      for (std::size_t k = 0; k < expected[i].size(); ++k)
        EXPECT_TRUE(rig.destination.drawn[i].points[k].isEqualTo(expected[i][k]));
    }
  }
}

TEST(DgLinetyperNode, TheViewDecidesTheScaleOfPlainDashLists)
{
  Rig rig;
  dashedStyle(1, {2.0, -1.0});
  rig.node->setDgLinetype(stubOf(1), 3.0, 0.0, 3.0);
  // The first argument chooses between the view's own scale (false) and the measured one (true).
  // With no view both fall back to the scale passed last.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(false, {}, 3.0), 3.0);  // no view
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(true, {}, 3.0), 3.0);
  View view;
  view.lowerLeft.set(10, 0);
  view.upperRight.set(210, 100);
  view.fieldWidth = 400.0;
  view.fieldHeight = 300.0;
  // Negative on purpose: the result below is 0.5, so only the size of the scale counts.
  view.ownScale = -0.5;
  rig.context.view = &view;
  // The view's own scale (its size), or the larger side it shows over its
  // device width.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(false, {}, 3.0), 0.5);
  // The view shows 210 - 10 = 200 across and its field is 400 by 300. The larger field side over
  // that width is 400 / 200 = 2.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(true, {}, 3.0), 2.0);
  view.fieldHeight = 900.0;
  // Now the field height is the larger side: 900 / 200 = 4.5. The divisor is still the width
  // shown; dividing by the height of 100 would give 9.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(true, {}, 3.0), 4.5);
  // A view that cannot be measured across leaves the node's scale.
  view.upperRight.x = view.lowerLeft.x;
  // The width shown is now 0, so the division has to be avoided, and the 3 passed in comes back.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(true, {}, 3.0), 3.0);
  view.bounded = false;
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(true, {}, 3.0), 3.0);
  // The view's own scale needs no bounds, so it is still used when the view is unbounded.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(false, {}, 3.0), 0.5);
}

TEST(DgLinetyperNode, AFittedDashListIsLaidAtTheScaleOfTheView)
{
  Rig rig;
  OdSmartPtr<FakeStyle> style = dashedStyle(1, {2.0, -1.0, 0.5, -0.5});
  // This flag makes the component take its scale from the view. It has to be set before
  // setDgLinetype reads the record.
  style->components[0].flags |= OdGiDgLinetypeComponent::kFitScale;
  View view;
  view.lowerLeft.set(0, 0);
  view.upperRight.set(100, 50);
  view.fieldWidth = 50.0;
  view.fieldHeight = 25.0;
  rig.context.view = &view;
  // The line is given scale 3 so that a wrong choice shows: the pattern is 12 long at 3 but only 2
  // long at 0.5, and the strokes would differ in number and place.
  EXPECT_EQ(rig.node->setDgLinetype(stubOf(1), 3.0, 0.0, 3.0) & 0x8E0000, 0u);
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  // Laid at 50 / 100 = 0.5, not at the line's own 3.
  const auto expected = plainDashes({2.0, -1.0, 0.5, -0.5}, 0.5);
  ASSERT_EQ(rig.destination.drawn.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    ASSERT_EQ(rig.destination.drawn[i].points.size(), expected[i].size());
    for (std::size_t k = 0; k < expected[i].size(); ++k)
      EXPECT_TRUE(rig.destination.drawn[i].points[k].isEqualTo(expected[i][k]));
  }
}

TEST(DgLinetyperNode, EachStyleIsPreparedOncePerIdAndScale)
{
  Rig rig;
  OdSmartPtr<FakeStyle> a = dashedStyle(1);
  OdSmartPtr<FakeStyle> b = dashedStyle(2, {1.0, -1.0});
  rig.node->enableCaching();
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  // The address is kept, not a copy. It must still match at the end of the test, after the second
  // style has joined the cache, so adding an entry may not move the ones already there.
  const OdGiDgLinetypeCacheEntry* first = &rig.node->currentEntry();
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_EQ(&rig.node->currentEntry(), first);
  EXPECT_EQ(a->asked, 1);
  // Switching between the two ids rules out a mere check against the previous call. Only entries
  // kept per id can hold both counters at 1.
  rig.node->setDgLinetype(stubOf(2), 1.0, 0.0, 1.0);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  rig.node->setDgLinetype(stubOf(2), 1.0, 0.0, 1.0);
  EXPECT_EQ(a->asked, 1);
  EXPECT_EQ(b->asked, 1);
  EXPECT_EQ(rig.node->entryCache().size(), 2u);
  // Another scale re-reads the cached entry, not the record.
  rig.node->setDgLinetype(stubOf(1), 2.0, 0.0, 2.0);
  EXPECT_EQ(a->asked, 1);
  EXPECT_EQ(&rig.node->currentEntry(), first);
  EXPECT_DOUBLE_EQ(rig.node->linetypeScale(), 2.0);
}

TEST(DgLinetyperNode, ACachedEntryIsRescaledByItsScaleRatio)
{
  Rig rig;
  rig.node->enableCaching();
  OdSmartPtr<FakeStyle> style = dashedStyle(1);
  style->scaleToSet = 4.0;      // the record asks for four times the scale
  // The record turns the asked scale 1 into 4, and the entry remembers the ratio 4 / 1 = 4.
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_DOUBLE_EQ(rig.node->linetypeScale(), 4.0);
  EXPECT_DOUBLE_EQ(rig.node->currentEntry().scaleRatio, 4.0);
  // Served from the cache, so the record cannot apply its factor again. The stored ratio does it:
  // 2 * 4 = 8. Without it the scale would drop to 2 on a cache hit.
  rig.node->setDgLinetype(stubOf(1), 2.0, 0.0, 2.0);
  EXPECT_EQ(style->asked, 1);
  EXPECT_DOUBLE_EQ(rig.node->linetypeScale(), 8.0);
}

TEST(DgLinetyperNode, WithoutCachingOnlyARepeatedCallSkipsTheRecord)
{
  Rig rig;
  rig.node->disableCaching();
  OdSmartPtr<FakeStyle> a = dashedStyle(1);
  OdSmartPtr<FakeStyle> b = dashedStyle(2);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  // Same id and scales as the call before, so the current entry still fits and the record is left
  // alone even though nothing is cached.
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_EQ(a->asked, 1);
  rig.node->setDgLinetype(stubOf(2), 1.0, 0.0, 1.0);
  // Style 2 has replaced the current entry in between, so id 1 must be read again. The ids run 1,
  // 1, 2, 1, which makes two reads of a and one of b.
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_EQ(a->asked, 2);
  EXPECT_EQ(b->asked, 1);
  EXPECT_TRUE(rig.node->entryCache().empty());
  // The style is still stroked.
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  EXPECT_EQ(rig.destination.count("polyline"), plainDashes({2.0, -1.0}, 1.0).size());
}

TEST(DgLinetyperNode, ResetEmptiesTheCacheAndTheNextCallAsksAgain)
{
  Rig rig;
  rig.node->enableCaching();
  OdSmartPtr<FakeStyle> style = dashedStyle(1);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  // Stroking first makes reset meet a node that has already drawn, not one that was merely
  // prepared.
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  rig.node->reset();
  EXPECT_TRUE(rig.node->entryCache().empty());
  EXPECT_TRUE(rig.node->currentEntry().isDefault());
  // Besides showing the second read, this call fills the cache again. Otherwise the check after
  // disableCaching would pass on a map that was empty anyway.
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_EQ(style->asked, 2);
  // Switching the cache lets the entries go as well.
  rig.node->disableCaching();
  EXPECT_TRUE(rig.node->entryCache().empty());
}

TEST(DgLinetyperNode, AnIdThatDoesNotOpenDrawsContinuousAndIsCached)
{
  Rig rig;
  rig.node->enableCaching();
  // Continuous, and so too short to stroke as well.
  EXPECT_EQ(rig.node->setDgLinetype(stubOf(9), 1.0, 0.0, 1.0), kSolid | 0x800000);
  ASSERT_EQ(rig.node->entryCache().size(), 1u);
  // Only kSolid is kept in the entry. The 0x800000 seen in the answer is not part of the saved
  // flags.
  EXPECT_EQ(rig.node->entryCache().begin()->second.savedFlags, kSolid);
  EXPECT_TRUE(rig.node->currentEntry().componentList().empty());
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  ASSERT_EQ(rig.destination.drawn.size(), 1u);
  EXPECT_EQ(rig.destination.drawn[0].points.size(), 2u);
}

TEST(DgLinetyperNode, AStyleWithoutComponentsIsContinuous)
{
  Rig rig;
  // The style is registered directly, since dashedStyle would give it a component.
  OdSmartPtr<FakeStyle> style = addDrawable<FakeStyle>(1);
  EXPECT_EQ(rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0) & kSolid, kSolid);
  // The entry carries its own mark for the missing components, apart from the flags answered to
  // the caller.
  EXPECT_NE(rig.node->currentEntry().flags & OdGiDgLinetypeCacheEntry::kNoComponents, 0);
}

TEST(DgLinetyperNode, APatternShorterThanAskedIsDrawnContinuousUnlessItIsADashList)
{
  // Each style is given a length of 3, so only the minimum and the kind of component decide: 3
  // reaches 2, but not 5. A dash list is exempt from the minimum and is dashed even at 5.
  struct Case
  {
    const char* name;
    OdGiDgLinetypeComponent component;
    double minimum;
    bool continuous;
  } cases[] = {
    {"pattern long enough", pattern({2.0, -1.0}), 2.0, false},
    {"pattern too short", pattern({2.0, -1.0}), 5.0, true},
    {"dash list too short", dashList({2.0, -1.0}), 5.0, false},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    OdSmartPtr<FakeStyle> style = addDrawable<FakeStyle>(1);
    style->components = {c.component};
    style->maximumLength = 3.0;
    const OdUInt32 flags = rig.node->setDgLinetype(stubOf(1), 1.0, c.minimum, 1.0);
    EXPECT_EQ((flags & 0x800000) != 0, c.continuous) << c.name;
    rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
    // A continuous line arrives as exactly one polyline. Comparing the result with c.continuous
    // checks both directions: one piece where expected, and not one piece elsewhere.
    EXPECT_EQ(rig.destination.count("polyline") == 1, c.continuous) << c.name;
  }
}

TEST(DgLinetyperNode, ANormalPointingAwayIsTurnedRound)
{
  Rig rig;
  OdGeVector3d normal;
  // The answer is true when no normal was given with the geometry, and false when one was.
  EXPECT_TRUE(rig.node->normalQuery(normal));    // none known yet
  dashedStyle(1);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  const OdGeVector3d away(0, 0, -1);
  rig.in().polylineProc(2, kLine, &away, nullptr, -1);
  EXPECT_FALSE(rig.node->normalQuery(normal));
  // The stroking turned it round before laying the pattern.
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d::kZAxis));
  // The earlier normal must not linger: a call without one makes the query answer true again, with
  // the z axis as the value.
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  EXPECT_TRUE(rig.node->normalQuery(normal));
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d::kZAxis));
}

TEST(DgLinetyperNode, TheVertexFlagFollowsTheKindOfGeometryAndTheDrawFlags)
{
  using A = OdGiDgLinetypeApplierImpl;
  // Polygon fill in the draw flags clears the flag for both kinds of geometry. Without traits the
  // kinds part: a polyline keeps the flag and a polygon loses it.
  struct Case
  {
    const char* name;
    bool polygon;
    int traits;          // 0 none, 1 without polygon fill, 2 with it
    bool vertices;       // the vertex flag while the call strokes
  } cases[] = {
    {"polyline, no traits", false, 0, true},
    {"polyline, plain traits", false, 1, true},
    {"polyline, polygon fill", false, 2, false},
    {"polygon, no traits", true, 0, false},
    {"polygon, plain traits", true, 1, true},
    {"polygon, polygon fill", true, 2, false},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    OdGiDummySubEntityTraits traits;
    // Both cases with traits use the same object and differ in the fill bit alone. Case 0 never
    // hands it to the node.
    traits.setDrawFlags(c.traits == 2 ? OdUInt32(OdGiSubEntityTraits::kDrawPolygonFill) : 0u);
    rig.node->setTraitsContext(c.traits ? &traits : nullptr);
    dashedStyle(1);
    rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
    std::vector<bool> seen;
    // The flag is changed only while a call runs, so it has to be sampled from inside the
    // destination, as each piece arrives. Reading it after the call would show the restored value.
    rig.destination.onEach = [&] { seen.push_back(rig.node->dgApplier().hasFlag(A::kVertices)); };
    if (c.polygon)
      rig.in().polygonProc(2, kLine, nullptr, nullptr);
    else
      rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
    // Without this the loop would pass on an empty list, when nothing was drawn at all.
    ASSERT_FALSE(seen.empty()) << c.name;
    for (bool s : seen)
      EXPECT_EQ(s, c.vertices) << c.name;
    // Whatever the call did with the flag, it is set again afterwards, ready for the next
    // geometry.
    EXPECT_TRUE(rig.node->dgApplier().hasFlag(A::kVertices)) << c.name;
  }
}

TEST(DgLinetyperNode, TheVertexFlagComesBackWhenStrokingThrows)
{
  using A = OdGiDgLinetypeApplierImpl;
  Rig rig;
  OdGiDummySubEntityTraits traits;
  // Polygon fill is what makes the polyline call clear the flag. Without it the flag would stay
  // set throughout and the test would prove nothing about putting it back.
  traits.setDrawFlags(OdGiSubEntityTraits::kDrawPolygonFill);
  rig.node->setTraitsContext(&traits);
  dashedStyle(1);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  // Thrown on the first piece that arrives, which is while the flag is cleared.
  rig.destination.onEach = [] { throw std::runtime_error("device gone"); };
  EXPECT_THROW(rig.in().polylineProc(2, kLine, nullptr, nullptr, -1), std::runtime_error);
  EXPECT_TRUE(rig.node->dgApplier().hasFlag(A::kVertices));
  // The second throw starts from the node the first one left behind, and goes through the curve
  // path, which clears the flag whatever the traits say.
  EXPECT_THROW(rig.in().circleProc(OdGePoint3d(), 5.0, OdGeVector3d::kZAxis), std::runtime_error);
  EXPECT_TRUE(rig.node->dgApplier().hasFlag(A::kVertices));
}

TEST(DgLinetyperNode, CurvesAreStrokedWithoutVertices)
{
  using A = OdGiDgLinetypeApplierImpl;
  Rig rig;
  dashedStyle(1, {1.0, -1.0});
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  std::vector<bool> seen;
  rig.destination.onEach = [&] { seen.push_back(rig.node->dgApplier().hasFlag(A::kVertices)); };
  rig.in().circleProc(OdGePoint3d(), 5.0, OdGeVector3d::kZAxis);
  rig.in().circularArcProc(OdGePoint3d(), 5.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, kOdGiArcSimple);
  rig.in().ellipArcProc(OdGeEllipArc3d(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 6.0, 3.0));
  // Three curves passed on whole would give three pieces, so more than three means that dashes
  // really were laid.
  ASSERT_GT(seen.size(), 3u);
  for (bool s : seen)
    EXPECT_FALSE(s);
  EXPECT_TRUE(rig.node->dgApplier().hasFlag(A::kVertices));
  EXPECT_EQ(rig.destination.count("circle"), 0u);   // dashed: broken down
}

namespace
{
// A straight run from (0, 0) to (10, 0), the same as kLine, so plainDashes gives the expected
// strokes for it too. The constant width of 2 is there to show that the node ignores it.
class Bulges : public OdGiPolyline
{
public:
  unsigned int numVerts() const override { return 2; }
  bool isClosed() const override { return false; }
  void getPointAt(unsigned int i, OdGePoint2d& p) const override { p.set(i * 10.0, 0.0); }
  double getBulgeAt(unsigned int) const override { return 0.0; }
  double getConstantWidth() const override { return 2.0; }
  bool hasWidth() const override { return true; }
};
} // namespace

TEST(DgLinetyperNode, LightweightPolylinesTakeTheContextsMarkerSwitchesForTheCallOnly)
{
  using A = OdGiDgLinetypeApplierImpl;
  Rig rig;
  // Two switches of the context, expected below as two flags of the applier.
  rig.context.drawFlags = 0x40 | 0x80;
  dashedStyle(1);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  std::vector<OdUInt16> seen;
  // The whole flag word is kept for each piece, because two bits are checked and both are gone
  // again once plineProc returns.
  rig.destination.onEach = [&] { seen.push_back(rig.node->dgApplier().flags()); };
  const Bulges wide;
  rig.in().plineProc(wide, nullptr, 0, 0);
  ASSERT_FALSE(seen.empty());
  for (OdUInt16 f : seen)
  {
    EXPECT_NE(f & A::kVertexMarkers, 0);
    EXPECT_NE(f & A::kTraitsNotify, 0);
  }
  EXPECT_EQ(rig.node->dgApplier().flags() & (A::kVertexMarkers | A::kTraitsNotify), 0);
  // Widths are the style's: the polyline's own width draws no area.
  EXPECT_EQ(rig.destination.count("polygon"), 0u);
  // The count is that of a plain line without width, so the strokes are neither doubled nor
  // dropped because of it.
  EXPECT_EQ(rig.destination.count("polyline"), plainDashes({2.0, -1.0}, 1.0).size());
}

TEST(DgLinetyperNode, TheElementsModifiersAreTakenUpBeforeEachRun)
{
  Rig rig;
  dashedStyle(1);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  OdGiDgLinetypeModifiers m;
  m.setWidthFlag(true);
  m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
  m.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftCentered);
  m.setCornersMode(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  // Set after setDgLinetype on purpose: the modifiers are read when geometry is drawn, not when
  // the style is prepared. The context holds a plain pointer, so m must outlive the calls that
  // draw with it.
  rig.context.traits.lineStyleModifiers = &m;
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  // A reference to the node's own state. The values are checked before the next polyline changes
  // them.
  const OdGiDgLinetypeModifierState& s = rig.node->modifierState();
  EXPECT_EQ(s.flags, 3);
  EXPECT_EQ(s.widthMode, 2u);
  EXPECT_EQ(s.shiftMode, 3u);
  EXPECT_EQ(s.cornersMode, 2u);
  // An element without modifiers puts the state back to 0, with a true-width scale of 1. Otherwise
  // the width of the previous element would carry over to this one.
  rig.context.traits.lineStyleModifiers = nullptr;
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  EXPECT_EQ(rig.node->modifierState().flags, 0);
  EXPECT_EQ(rig.node->modifierState().widthMode, 0u);
  EXPECT_DOUBLE_EQ(rig.node->modifierState().trueWidthScale, 1.0);
}

TEST(DgLinetyperNode, ScalesFollowTheModelOnlyWhereTheContextSaysSo)
{
  Rig rig;
  rig.context.modelToWorld = OdGeMatrix3d::scaling(5.0);
  // The model transform scales by 5, a factor that shows up in the products below.
  EXPECT_DOUBLE_EQ(rig.node->modelTransformScale(), 5.0);
  OdSmartPtr<FakeStyle> style = dashedStyle(1);
  style->flags = kLinetype | 0x200000;     // the record's scale follows the model
  // The second and fourth arguments differ so that the result tells which was used. With the
  // context's switch off it is the 2.
  rig.node->setDgLinetype(stubOf(1), 2.0, 0.0, 7.0);
  EXPECT_DOUBLE_EQ(rig.node->linetypeScale(), 2.0);
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(false, {}, 2.0), 2.0);
  // The next call takes the model's scale as the true-width scale; with the
  // context's switch on, into the scale too.
  rig.context.scaleFollowsModel = true;
  rig.node->setDgLinetype(stubOf(1), 2.0, 0.0, 7.0);
  EXPECT_DOUBLE_EQ(rig.node->modifierState().trueWidthScale, 5.0);
  // The asked 2 times the model's 5.
  EXPECT_DOUBLE_EQ(rig.node->linetypeScale(), 10.0);
  // The model's factor is applied to whatever scale is passed in, so 10 becomes 50. With the
  // switch off the same call gave back its 2.
  EXPECT_DOUBLE_EQ(rig.node->simpleComponentScale(false, {}, 10.0), 50.0);
  // Without the record's switch the alternative scale stands in.
  Rig other;
  other.context.scaleFollowsModel = true;
  dashedStyle(2);
  other.node->setDgLinetype(stubOf(2), 2.0, 0.0, 7.0);
  // The fourth argument, 7, is taken in place of the 2. Neither is multiplied here, since this
  // record lacks the 0x200000 bit.
  EXPECT_DOUBLE_EQ(other.node->linetypeScale(), 7.0);
}

TEST(DgLinetyperNode, TheTraitsTakeComponentsAndPatternListsAlike)
{
  Rig rig;
  OdGiDgLinetypeTraits& traits = rig.node->dgTraits();
  // Writing through the traits changes the node's current entry directly, with no separate step to
  // hand the components over.
  traits.setComponents({dashList({1.0, -1.0})});
  EXPECT_EQ(rig.node->currentEntry().componentList().size(), 1u);
  auto list = std::make_shared<const std::vector<OdGiDgLinetypeComponent>>(
    std::vector<OdGiDgLinetypeComponent>{dashList({3.0, -1.0}), pattern({1.0, -2.0})});
  traits.setPatternList(list);
  // The same pointer comes back, so the list is shared and not copied.
  EXPECT_EQ(traits.patternList().get(), list.get());
  // Two, not three: the pattern list replaces the component set before it.
  EXPECT_EQ(traits.components().size(), 2u);
  traits.setPatternLength(4.0);
  EXPECT_DOUBLE_EQ(rig.node->maximumLength(), 4.0);
  traits.setLinetypeScale(2.5);
  EXPECT_DOUBLE_EQ(rig.node->linetypeScale(), 2.5);
  // The records find the traits among the drawable traits they are handed.
  EXPECT_EQ(dynamic_cast<OdGiDgLinetypeTraits*>(&rig.node->drawableTraits()), &traits);
  EXPECT_EQ(OdGiDgLinetypeTraits::cast(&rig.node->drawableTraits()), &traits);
}

TEST(DgLinetyperNode, LineStyleTraitsAreFoundByTheirRunTimeClass)
{
  // A run-time class under the drawable traits' own, with nothing to make.
  OdRxClass* cls = OdGiDgLinetypeTraits::desc();
  // The test has to stop here on null, since the next line uses the class.
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->name(), OdString("OdGiDgLinetypeTraits"));
  EXPECT_EQ(cls->myParent(), OdGiDrawableTraits::desc());
  EXPECT_EQ(OdGiDrawableTraits::desc()->name(), OdString("OdGiDrawableTraits"));
  EXPECT_EQ(cls->constructor(), nullptr);
  // Traits answer the class query for it only when they are line-style
  // traits: plain listening traits, or none, give nothing.
  OdGiDgLinetypeTraits own;
  EXPECT_EQ(own.queryTraits(cls), &own);
  // The query matches the exact class. The parent class gets no answer, though the object derives
  // from it.
  EXPECT_EQ(own.queryTraits(OdGiDrawableTraits::desc()), nullptr);
  OdGiDummyDrawableTraits plain;
  EXPECT_EQ(OdGiDgLinetypeTraits::cast(&plain), nullptr);
  EXPECT_EQ(OdGiDgLinetypeTraits::cast(nullptr), nullptr);
  // A record fills what it finds through the query.
  Rig rig;
  OdSmartPtr<FakeStyle> style = dashedStyle(1, {4.0, -1.0});
  EXPECT_EQ(style->setAttributes(&rig.node->drawableTraits()), style->flags);
  // The lengths 4 and -1 add up to 5 by size, which shows that the record reached the node's own
  // traits.
  EXPECT_DOUBLE_EQ(rig.node->maximumLength(), 5.0);
  // The flags are returned even when the traits are not line-style traits and there is nothing to
  // fill.
  EXPECT_EQ(style->setAttributes(&plain), style->flags);
}

TEST(DgLinetyperNode, ASymbolIsRecordedOncePerEntry)
{
  Rig rig;
  rig.node->enableCaching();
  // The symbol's body is run by the node when it records the symbol, and drawn counts those runs.
  OdSmartPtr<FakeSymbol> symbol = addDrawable<FakeSymbol>(20);
  symbol->body = [](OdGiWorldDraw* wd) {
    const OdGePoint3d tick[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)};
    wd->geometry().polyline(2, tick);
  };
  OdSmartPtr<FakeStyle> style = dashedStyle(1);
  // The stroke refers to its symbol by element id, so the stub the kit hands out is viewed as the
  // element stub type. It is the same pointer, which lets the symbol be found under 20.
  style->components[0].strokes[0].symbol = OdDgElementId(reinterpret_cast<OdDgElementStub*>(stubOf(20)));
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  rig.node->setDgLinetype(stubOf(1), 2.0, 0.0, 2.0);
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  // Three calls at two scales, yet one drawing: a recording does not depend on the scale and is
  // kept with the entry.
  EXPECT_EQ(symbol->drawn, 1);
  const OdGiDgLinetypeCacheEntry& entry = rig.node->currentEntry();
  EXPECT_NE(entry.flags & OdGiDgLinetypeCacheEntry::kSymbolsRecorded, 0);
  ASSERT_EQ(entry.symbols.size(), 1u);
  EXPECT_NE(entry.symbols.begin()->second.get(), nullptr);
  rig.node->reset();
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  // The recordings go with the entries on reset, so the symbol has to be drawn a second time.
  EXPECT_EQ(symbol->drawn, 2);
}

TEST(DgLinetyperNode, ASymbolThatCannotBeOpenedLeavesItsSlotEmpty)
{
  Rig rig;
  OdSmartPtr<FakeStyle> style = dashedStyle(1);
  style->components[0].strokes[0].symbol = OdDgElementId(reinterpret_cast<OdDgElementStub*>(stubOf(21)));
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  ASSERT_EQ(rig.node->currentEntry().symbols.size(), 1u);
  // The symbol keeps its slot, with a null recording in it, so code that reads the map must check
  // for null before replaying.
  EXPECT_EQ(rig.node->currentEntry().symbols.begin()->second.get(), nullptr);
  rig.in().polylineProc(2, kLine, nullptr, nullptr, -1);
  EXPECT_EQ(rig.destination.count("polyline"), plainDashes({2.0, -1.0}, 1.0).size());
}

namespace
{
// The node class made by the test's maker while a test runs, the one that
// was registered put back afterwards.
struct TestNodesRegistered
{
  // A member initialiser runs before the constructor's body, so this sees the state before rxInit
  // registers the test's maker.
  bool hadClass = OdGiDgLinetyper::desc() != nullptr;
  TestNodesRegistered()
  {
    if (hadClass)
      OdGiDgLinetyper::rxUninit();
    OdGiDgLinetyper::rxInit(&TestLinetyper::make);
  }
  // Running in the destructor, this also puts the class back when a failed assertion leaves the
  // test early. Otherwise later tests would get nodes from the test's maker.
  ~TestNodesRegistered()
  {
    OdGiDgLinetyper::rxUninit();
    if (hadClass)
      OdGiDgLinetyper::rxInit(&OdGiDgLinetyperImpl::pseudoConstructor);
  }
};
} // namespace

TEST(DgLinetyperNode, ASymbolDrawnWithTheStyleItBelongsToIsRecordedOnce)
{
  // Declared before the rig and so destroyed after it: the class stays registered until the rig
  // has gone.
  TestNodesRegistered registered;
  Rig rig;
  // The symbol draws a line with the very style it is the symbol of.
  OdSmartPtr<FakeSymbol> symbol = addDrawable<FakeSymbol>(30);
  symbol->body = [](OdGiWorldDraw* wd) {
    // This closes a loop: style 1 has symbol 30, and symbol 30 draws with style 1. Recording must
    // be refused the second time round, or it would never end.
    wd->subEntityTraits().setLineType(stubOf(1));
    const OdGePoint3d tick[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)};
    wd->geometry().polyline(2, tick);
  };
  OdSmartPtr<FakeStyle> style = dashedStyle(1);
  style->components[0].strokes[0].symbol = OdDgElementId(reinterpret_cast<OdDgElementStub*>(stubOf(30)));
  rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
  EXPECT_EQ(symbol->drawn, 1);
  // The outer recording holds the symbol's line; the inner one was refused.
  ASSERT_EQ(rig.node->currentEntry().symbols.size(), 1u);
  EXPECT_NE(rig.node->currentEntry().symbols.begin()->second.get(), nullptr);
  // The record is read for the rig's node and again when the symbol's line asks for style 1. Only
  // the drawing of the symbol is cut short, not the reading of its style.
  EXPECT_GE(style->asked, 2);
}

TEST(DgLinetyperNode, TheNodeIsMadeThroughItsClassWithItsSymbolConveyor)
{
  TestNodesRegistered registered;
  OdGiDgLinetyperPtr made = odGiCreateConveyorNode<OdGiDgLinetyper>();
  ASSERT_NE(made.get(), nullptr);
  // The cast succeeds only if the class used the maker registered above.
  TestLinetyper* node = dynamic_cast<TestLinetyper*>(made.get());
  ASSERT_NE(node, nullptr);
  // The pointer holds the only reference. A second one left over from making the node would keep
  // it alive for good.
  EXPECT_EQ(made->numRefs(), 1);
  // Replayed symbols: the direct entry and the clipper both feed the
  // transform node, whose output is where the transform node draws.
  Destination symbols;
  node->symbolTransformNode().output().setDestGeometry(symbols);
  // One line through each entry, so a count of 2 means that both paths arrive and neither sends
  // its line twice.
  node->directSymbolEntry().polylineProc(2, kLine);
  node->clippedSymbolEntry().polylineProc(2, kLine);
  EXPECT_EQ(symbols.count("polyline"), 2u);
  EXPECT_TRUE(node->currentEntry().isDefault());
  EXPECT_EQ(node->firstSwitch(), 0);
  // Different values, so that two switches sharing one store would be noticed.
  node->setFirstSwitch(3);
  node->setSecondSwitch(4);
  EXPECT_EQ(node->firstSwitch(), 3);
  EXPECT_EQ(node->secondSwitch(), 4);
}

TEST(DgLinetyperNode, OnlyTheReferenceCountDestroysTheNode)
{
  // Neither the node's class nor its drawing interface can be deleted
  // directly: the last release is the one way a node goes.
  EXPECT_FALSE(std::is_destructible<OdGiDgLinetyperImpl>::value);
  EXPECT_FALSE(std::is_destructible<OdGiDgLinetyper>::value);
  // Nor through the segment taker it is to its applier, nor its conveyor
  // faces.
  EXPECT_FALSE(std::is_destructible<OdGiDgLinetypeApplierImpl::DgSegTaker>::value);
  EXPECT_FALSE(std::is_destructible<OdGiLinetypeApplier::SegTaker>::value);
  EXPECT_FALSE(std::is_destructible<OdGiConveyorInput>::value);
  EXPECT_FALSE(std::is_destructible<OdGiConveyorOutput>::value);
  // The concrete class does need a reachable destructor, because releasing the last reference has
  // to destroy it. The extra parentheses keep the comma between the template arguments from
  // splitting the macro's argument.
  EXPECT_TRUE((std::is_destructible<OdRxObjectImpl<OdGiDgLinetyperImpl, OdGiDgLinetyper>>::value));
}

// The display options of a terrain: the defaults of every kind, the one
// setter that tests its value, and copying between options.
#include <gtest/gtest.h>

#include "module/DgModule.h"
#include "OdError.h"
#include "terrain/DgTerrainOptions.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"

namespace
{
// Goes through the same factory as the first test, picking the kind by its own kCode, so a code
// wired to another class gives a null pointer from the dynamic_cast. The new smart pointer must
// take its own reference within this expression, because the factory's temporary releases its
// reference at the end of the statement.
template <class Kind>
OdSmartPtr<Kind> make()
{
  return OdSmartPtr<Kind>(dynamic_cast<Kind*>(createTerrainOptions(Kind::kCode).get()));
}

using dbtest::codeOf;
} // namespace

// Walks codes 1 to 14 through the factory and holds each result against one table row. The shared
// defaults are written once in the loop, and only what differs between kinds, the display flag and
// the color, has a column.
TEST(TerrainOptions, EveryCodeHasItsKindWithTheCommonDefaults)
{
  // Triangles are the only kind that starts switched on, and the two contour kinds are the only
  // ones with a color of their own, 2 for minor and 3 for major. A new kind needs a row here and a
  // higher upper probe after the loop.
  const struct
  {
    OdUInt32 code;
    const char* name;
    bool on;
    OdUInt32 color;
  } cases[] = {{1, "OdDgTerrainOptionsTriangles", true, 0xFFFFFFFFu},
               {2, "OdDgTerrainOptionsTriangleVertices", false, 0xFFFFFFFFu},
               {3, "OdDgTerrainOptionsLowPoints", false, 0xFFFFFFFFu},
               {4, "OdDgTerrainOptionsHighPoints", false, 0xFFFFFFFFu},
               {5, "OdDgTerrainOptionsFlowArrows", false, 0xFFFFFFFFu},
               {6, "OdDgTerrainOptionsMinorContour", false, 2},
               {7, "OdDgTerrainOptionsMajorContour", false, 3},
               {8, "OdDgTerrainOptionsSourceVertices", false, 0xFFFFFFFFu},
               {9, "OdDgTerrainOptionsSourceBreakLine", false, 0xFFFFFFFFu},
               {10, "OdDgTerrainOptionsSourceHole", false, 0xFFFFFFFFu},
               {11, "OdDgTerrainOptionsSourceIsland", false, 0xFFFFFFFFu},
               {12, "OdDgTerrainOptionsSourceVoid", false, 0xFFFFFFFFu},
               {13, "OdDgTerrainOptionsSourceBoundary", false, 0xFFFFFFFFu},
               {14, "OdDgTerrainOptionsSourceContour", false, 0xFFFFFFFFu}};
  // Lives until the end of the test, so the class lookups through isA() and create() below all run
  // inside it.
  OdDgModuleScope module;
  for (const auto& c : cases)
  {
    OdDgTerrainOptionsPtr o = createTerrainOptions(c.code);
    // Fatal on purpose: the lines below dereference the pointer, so a null here has to end the
    // test.
    ASSERT_FALSE(o.isNull()) << c.code;
    EXPECT_EQ(c.code, o->getType());
    // The returned pointer must be the only holder. A count of 2 would mean the factory left a
    // reference behind and the object would never be freed.
    EXPECT_EQ(1, o->numRefs()) << c.code;
    EXPECT_EQ(64u, o->getLevelEntryId()) << c.code;
    EXPECT_EQ(c.color, o->getColorIndex()) << c.code;
    // The line style is compared as a signed number, so its default is the largest signed 32-bit
    // value, while color and weight use all bits set.
    EXPECT_EQ(2147483647, o->getLineStyleEntryId()) << c.code;
    EXPECT_EQ(0xFFFFFFFFu, o->getLineWeight()) << c.code;
    EXPECT_EQ(0.0, o->getTransparency()) << c.code;
    EXPECT_EQ(c.on, o->getDisplayOn()) << c.code;
    // Registered under its own name, made by its class as well.
    ASSERT_NE(nullptr, o->isA()) << c.code;
    EXPECT_EQ(OdString(c.name), o->isA()->name()) << c.code;
    OdRxObjectPtr made = o->isA()->create();
    ASSERT_FALSE(made.isNull()) << c.code;
    // An object made through the class descriptor must report the same code as one made by the
    // factory, which ties the two ways of creation together.
    EXPECT_EQ(c.code, OdDgTerrainOptions::cast(made.get())->getType());
    EXPECT_TRUE(o->isKindOf(OdDgTerrainOptions::desc())) << c.code;
    // The generic copy is not the way to copy options.
    EXPECT_EQ(eNotApplicable, codeOf([&] { o->copyFrom(made.get()); })) << c.code;
  }
  // The nearest codes on either side of the valid range, 0 and 15, give a null pointer and no
  // exception.
  EXPECT_TRUE(createTerrainOptions(0).isNull());
  EXPECT_TRUE(createTerrainOptions(15).isNull());
}

TEST(TerrainOptions, KindsStartWithTheirOwnDefaults)
{
  OdDgTerrainOptionsTrianglesPtr t = make<OdDgTerrainOptionsTriangles>();
  EXPECT_EQ(0u, t->getMaterialHandle());
  EXPECT_EQ(0u, t->getDisplayStyleEntryId());

  OdDgTerrainOptionsLowPointsPtr p = make<OdDgTerrainOptionsLowPoints>();
  EXPECT_FALSE(p->getDisplayText());
  EXPECT_EQ(1.0, p->getScale().sx);
  EXPECT_EQ(1.0, p->getScale().sy);
  EXPECT_EQ(1.0, p->getScale().sz);
  EXPECT_EQ(0u, p->getDisplayKind());
  EXPECT_EQ(0u, p->getCharacter());
  EXPECT_EQ(0u, p->getTextStyleEntryId());
  EXPECT_TRUE(p->getCellName().isEmpty());
  EXPECT_TRUE(p->getTextPrefix().isEmpty());
  EXPECT_TRUE(p->getTextSuffix().isEmpty());
  EXPECT_EQ(0.0, p->getMinimumDepth());

  OdDgTerrainOptionsFlowArrowsPtr f = make<OdDgTerrainOptionsFlowArrows>();
  EXPECT_EQ(0u, f->getDisplayKind());
  EXPECT_EQ(1.0, f->getScale().sx);

  OdDgTerrainOptionsMajorContourPtr c = make<OdDgTerrainOptionsMajorContour>();
  EXPECT_EQ(1.0, c->getInterval());
  EXPECT_EQ(0u, c->getSmoothing());
  EXPECT_EQ(5u, c->getSmoothingFactor());
  EXPECT_FALSE(c->getDisplayText());
  EXPECT_EQ(500.0, c->getTextInterval());
  EXPECT_EQ(1.0, c->getContourReal1());
  EXPECT_FALSE(c->getContourFlag());
  EXPECT_EQ(1.0, c->getContourReal2());
  EXPECT_EQ(2u, c->getTextPrecision());
  EXPECT_EQ(0u, c->getTextStyleEntryId());
  EXPECT_EQ(0xFFFFFFFFu, c->getDepressionColorIndex());
  EXPECT_EQ(2147483647, c->getDepressionLineStyleEntryId());
  EXPECT_EQ(0xFFFFFFFFu, c->getDepressionLineWeight());

  // Strings handed out are copies.
  p->setCellName(OdString("PT"));
  OdString name = p->getCellName();
  // Assigning to the local string must leave the option at "PT"; a getter that handed out shared
  // storage would now show "other".
  name = OdString("other");
  EXPECT_EQ(OdString("PT"), p->getCellName());
}

// Checks both ends of the range and their neighbours: 1 and 10 are stored, while 0 and 11 raise
// eOutOfRange and leave the old value.
TEST(TerrainOptions, TheSmoothingFactorTakesOneToTenOnly)
{
  const struct
  {
    OdUInt32 factor;
    OdResult result;
    OdUInt32 kept;
  } cases[] = {{1, eOk, 1}, {10, eOk, 10}, {0, eOutOfRange, 5}, {11, eOutOfRange, 5}, {0xFFFFFFFFu, eOutOfRange, 5}};
  for (const auto& c : cases)
  {
    // A fresh object for each row, so the 5 expected after a refusal is the starting value and not
    // what the row before left, such as the 10 of the second row.
    OdDgTerrainOptionsMinorContourPtr o = make<OdDgTerrainOptionsMinorContour>();
    EXPECT_EQ(c.result, codeOf([&] { o->setSmoothingFactor(c.factor); })) << c.factor;
    EXPECT_EQ(c.kept, o->getSmoothingFactor()) << c.factor;
  }
  // Other setters store what they are given.
  OdDgTerrainOptionsMinorContourPtr o = make<OdDgTerrainOptionsMinorContour>();
  o->setSmoothing(7);
  o->setTransparency(1.5);
  EXPECT_EQ(7u, o->getSmoothing());
  EXPECT_EQ(1.5, o->getTransparency());
}

TEST(TerrainOptions, CopyingTakesEveryValueOfTheSameKindOnly)
{
  // The values must differ from the defaults, or a field the copy skips would go unnoticed: level
  // 7 against 64, color 9 against 2, smoothing factor 8 against 5. A field added to the contour
  // options needs a setter here and a check below.
  OdDgTerrainOptionsMinorContourPtr source = make<OdDgTerrainOptionsMinorContour>();
  source->setLevelEntryId(7);
  source->setColorIndex(9);
  source->setLineStyleEntryId(3);
  source->setLineWeight(4);
  source->setTransparency(1.5);
  source->setDisplayOn(true);
  source->setInterval(2.5);
  source->setSmoothing(2);
  source->setSmoothingFactor(8);
  source->setDisplayText(true);
  source->setTextInterval(40.0);
  source->setContourReal1(0.25);
  source->setTextStyleEntryId(12);
  source->setContourFlag(true);
  source->setContourReal2(0.75);
  source->setTextPrecision(4);
  source->setDepressionColorIndex(5);
  source->setDepressionLineStyleEntryId(6);
  source->setDepressionLineWeight(2);

  OdDgTerrainOptionsMinorContourPtr copy = make<OdDgTerrainOptionsMinorContour>();
  // The temporary base pointer shares ownership of the source, which is used again after this
  // call.
  copy->copyOptionsFrom(OdDgTerrainOptionsPtr(source.get()));
  EXPECT_EQ(7u, copy->getLevelEntryId());
  EXPECT_EQ(9u, copy->getColorIndex());
  EXPECT_EQ(3, copy->getLineStyleEntryId());
  EXPECT_EQ(4u, copy->getLineWeight());
  EXPECT_EQ(1.5, copy->getTransparency());
  EXPECT_TRUE(copy->getDisplayOn());
  EXPECT_EQ(2.5, copy->getInterval());
  EXPECT_EQ(2u, copy->getSmoothing());
  EXPECT_EQ(8u, copy->getSmoothingFactor());
  EXPECT_TRUE(copy->getDisplayText());
  EXPECT_EQ(40.0, copy->getTextInterval());
  EXPECT_EQ(0.25, copy->getContourReal1());
  EXPECT_EQ(12u, copy->getTextStyleEntryId());
  EXPECT_TRUE(copy->getContourFlag());
  EXPECT_EQ(0.75, copy->getContourReal2());
  EXPECT_EQ(4u, copy->getTextPrecision());
  EXPECT_EQ(5u, copy->getDepressionColorIndex());
  EXPECT_EQ(6, copy->getDepressionLineStyleEntryId());
  EXPECT_EQ(2u, copy->getDepressionLineWeight());
  // A later change of the source stays there.
  source->setInterval(9.0);
  EXPECT_EQ(2.5, copy->getInterval());

  // Another kind (major contours share the layout) changes nothing.
  OdDgTerrainOptionsMajorContourPtr major = make<OdDgTerrainOptionsMajorContour>();
  // The source is a minor contour, so the major one must keep its own defaults: color 3 and not 9,
  // interval 1.0 and not the 9.0 set just above.
  major->copyOptionsFrom(OdDgTerrainOptionsPtr(source.get()));
  EXPECT_EQ(64u, major->getLevelEntryId());
  EXPECT_EQ(3u, major->getColorIndex());
  EXPECT_FALSE(major->getDisplayOn());
  EXPECT_EQ(1.0, major->getInterval());
  // Nor does nothing, or the option itself.
  copy->copyOptionsFrom(OdDgTerrainOptionsPtr());
  // The 2.5 and 1.5 checked next came from the earlier copy, so a self-copy that reset the fields
  // before reading them would show.
  copy->copyOptionsFrom(OdDgTerrainOptionsPtr(copy.get()));
  EXPECT_EQ(2.5, copy->getInterval());
  EXPECT_EQ(1.5, copy->getTransparency());

  // Point options take their strings by value.
  OdDgTerrainOptionsLowPointsPtr low = make<OdDgTerrainOptionsLowPoints>();
  low->setCellName(OdString("LOW"));
  low->setTextPrefix(OdString("<"));
  low->setMinimumDepth(0.5);
  low->setScale(OdGeScale3d(2, 3, 4));
  OdDgTerrainOptionsLowPointsPtr low2 = make<OdDgTerrainOptionsLowPoints>();
  low2->copyOptionsFrom(OdDgTerrainOptionsPtr(low.get()));
  // Changed after the copy, so the "LOW" expected in low2 proves its string is independent of the
  // source.
  low->setCellName(OdString("CHANGED"));
  EXPECT_EQ(OdString("LOW"), low2->getCellName());
  EXPECT_EQ(OdString("<"), low2->getTextPrefix());
  EXPECT_EQ(0.5, low2->getMinimumDepth());
  // The three scale factors differ, so 3.0 in sy also shows that the axes were not mixed up.
  EXPECT_EQ(3.0, low2->getScale().sy);
}

namespace
{
// The defaults every point kind starts with, and values outside what the
// drawing uses kept as given.
template <class Kind>
void checkPointKind(const char* what)
{
  OdSmartPtr<Kind> p = make<Kind>();
  // A fatal failure only leaves this helper; the calling test goes on with its next kind, and the
  // label in the message tells which one failed.
  ASSERT_FALSE(p.isNull()) << what;
  EXPECT_FALSE(p->getDisplayText()) << what;
  EXPECT_TRUE(p->getScale().sx == 1.0 && p->getScale().sy == 1.0 && p->getScale().sz == 1.0) << what;
  EXPECT_EQ(0u, p->getDisplayKind()) << what;
  EXPECT_EQ(0u, p->getCharacter()) << what;
  EXPECT_EQ(0u, p->getTextStyleEntryId()) << what;
  EXPECT_TRUE(p->getCellName().isEmpty()) << what;
  EXPECT_TRUE(p->getTextPrefix().isEmpty()) << what;
  EXPECT_TRUE(p->getTextSuffix().isEmpty()) << what;
  p->setDisplayKind(7);
  // Negative and zero factors must come back exactly, with no clamping or sign change.
  p->setScale(OdGeScale3d(-2.0, 0.0, -0.5));
  // The name is filled first because it starts empty: without the "X", the last check would pass
  // even if setting an empty string did nothing.
  p->setCellName(OdString("X"));
  p->setCellName(OdString());
  EXPECT_EQ(7u, p->getDisplayKind()) << what;
  EXPECT_EQ(-2.0, p->getScale().sx) << what;
  EXPECT_EQ(0.0, p->getScale().sy) << what;
  EXPECT_EQ(-0.5, p->getScale().sz) << what;
  EXPECT_TRUE(p->getCellName().isEmpty()) << what;
}
} // namespace

TEST(TerrainOptions, EveryPointKindAndTheFlowArrowsStartAlikeAndStoreWhatTheyAreGiven)
{
  checkPointKind<OdDgTerrainOptionsTriangleVertices>("triangle vertices");
  checkPointKind<OdDgTerrainOptionsLowPoints>("low points");
  checkPointKind<OdDgTerrainOptionsHighPoints>("high points");
  checkPointKind<OdDgTerrainOptionsSourceVertices>("source vertices");

  // Flow arrows are checked by hand, on the character, cell name, scale and display kind alone,
  // without the text settings that the helper also reads.
  OdDgTerrainOptionsFlowArrowsPtr f = make<OdDgTerrainOptionsFlowArrows>();
  EXPECT_EQ(0u, f->getCharacter());
  EXPECT_TRUE(f->getCellName().isEmpty());
  EXPECT_EQ(1.0, f->getScale().sy);
  EXPECT_EQ(1.0, f->getScale().sz);
  f->setDisplayKind(3);
  f->setScale(OdGeScale3d(-1.0, -1.0, -1.0));
  f->setCellName(OdString());
  EXPECT_EQ(3u, f->getDisplayKind());
  EXPECT_EQ(-1.0, f->getScale().sx);
  EXPECT_TRUE(f->getCellName().isEmpty());
}

// Merged content keeps the look it had through its attachment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/DgDatabase.h"
// After the database: the colour table needs the element classes first.
#include "geometry/DgColorTableElement.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "models/DgMergedSymbology.h"
#include "models/DgModelOperations.h"
#include "module/DgModule.h"
#include "geometry/DgMultilineElements.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgHatchPatternKinds.h"
#include "tables/DgTables.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Gives each test a new database with one line in its first model. The line is there to be
// changed, and its level is the one the override tables are keyed by.
class MergedSymbology : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  OdSmartPtr<OdDgLine3d> line;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    line = OdDgLine3d::createObject();
    model->addElement(line.get());
  }
  // Adapts the line and drops the entry that was used. The result tells whether anything about the
  // line changed, while found tells whether its level had an entry. The two are independent: an
  // entry can be found and still change nothing.
  bool adapt(const OdDgMergeColorMap& colors, const OdDgLevelOverrideTable& overrides, OdUInt32 transparency,
             bool mapColors, bool& found)
  {
    OdDgLevelOverride entry;
    return odDgAdaptMergedSymbology(*line, colors, overrides, transparency, mapColors, entry, found);
  }
};

TEST_F(MergedSymbology, ByLevelValuesTakeTheLevelsOverride)
{
  ASSERT_EQ(eOk, line->setColorIndex(0xFFFFFFFFu));
  ASSERT_EQ(eOk, line->setLineStyleEntryId(0x7FFFFFFF));
  // Weight and line style are signed here, so -1 carries the same bits as the 0xFFFFFFFF of the
  // colour, and by level for a style is the largest positive value.
  ASSERT_EQ(eOk, line->setLineWeight(-1));
  ASSERT_EQ(eOk, line->setDisplayHeaderValue(500));
  OdDgLevelOverride entry;
  entry.colour = 3;
  entry.lineStyle = 2;
  entry.weight = 4;
  // A shift and not a new value: the display priority of 500 set above becomes 500 - 2000 = -1500.
  entry.priorityDelta = -2000;
  entry.displayed = false;
  OdDgLevelOverrideTable overrides{{line->getLevelId(), entry}};
  bool found = false;
  // The colour map is empty and mapping is off, so all that changes comes from the level's entry.
  // The by-level colour is resolved even so.
  EXPECT_TRUE(adapt({}, overrides, 0x020000FFu, false, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(3u, line->getColorIndex());
  EXPECT_EQ(2, line->getLineStyleEntryId());
  EXPECT_EQ(4, line->getLineWeight());
  EXPECT_EQ(-1500, line->getDisplayHeaderValue());
  EXPECT_TRUE(line->getInvisibleFlag());

  // Nothing by level any more, nothing to shift: a second pass changes
  // only the priority again.
  entry.priorityDelta = 0;
  // Still hidden by the entry, but the line is invisible already, so this must not be reported as
  // a change.
  entry.displayed = false;
  overrides[line->getLevelId()] = entry;
  EXPECT_FALSE(adapt({}, overrides, 0x020000FFu, false, found));
  // found is true from the call before, so the check that follows also shows that each call sets
  // it anew.
  EXPECT_FALSE(adapt({}, {}, 0x020000FFu, false, found));
  EXPECT_FALSE(found);
}

TEST_F(MergedSymbology, ColoursGoThroughTheColourMap)
{
  ASSERT_EQ(eOk, line->setColorIndex(5));
  // The top byte tells how to read the rest: with 199 the low byte is a palette index, here 7, and
  // with 0xC2, as further down, the low three bytes are a true colour.
  OdDgMergeColorMap colors{{5u, (199u << 24) | 7u}};
  bool found = false;
  EXPECT_FALSE(adapt(colors, {}, 0x020000FFu, false, found)) << "colours stay without mapColors";
  EXPECT_EQ(5u, line->getColorIndex());
  odDgAdaptMergedElement(line->elementId(), colors, {}, 0x020000FFu, true);
  EXPECT_EQ(7u, line->getColorIndex());
  // Not graphic, or no element: nothing to adapt.
  OdSmartPtr<OdDgVariablesList> variables = OdDgVariablesList::createObject();
  model->addElement(variables.get());
  // The transparency given is not opaque, so there would be something to fold in if the element
  // were graphic. A null id has to be passed over in the same way.
  odDgAdaptMergedElement(variables->elementId(), colors, {}, 0x02000010u, true);
  odDgAdaptMergedElement(OdDgElementId(), colors, {}, 0x02000010u, true);

  // A true colour maps to the host palette's index of it.
  OdUInt32 redIndex = 0;
  // The palette keeps red in the lowest byte, so pure red is 0x0000FF here, while the true colour
  // in the map has it in the third byte, 0xFF0000. The remapping has to swap them to find the same
  // index.
  ASSERT_TRUE(OdDgColorTable::findColorIndexByRGB(db.get(), 0x0000FFu, redIndex));
  EXPECT_EQ(redIndex, odDgRemapMergedColor(9, {{9u, 0xC2FF0000u}}, db.get()));
  // A colour the map does not hold stays.
  EXPECT_EQ(11u, odDgRemapMergedColor(11, {{9u, 0xC2FF0000u}}, db.get()));
}

// The alpha in the low byte is multiplied as a fraction of 255: 128 * 128 / 255 is about 64.25 and
// gives 0x40, and an opaque 255 leaves the other factor as it is.
TEST_F(MergedSymbology, TransparencyMultipliesTheElementsAlpha)
{
  struct Case
  {
    OdUInt32 own, given, expected;
  } cases[] = {
    {0x020000FFu, 0x02000080u, 0x02000080u},
    {0x02000080u, 0x02000080u, 0x02000040u},
    {0x02000080u, 0x020000FFu, 0x02000080u},  // opaque: nothing to fold in
    {0x01000000u, 0x02000080u, 0x02000080u},  // another method counts as opaque
  };
  for (const Case& c : cases)
  {
    // Set anew for each case, because the adaptation before has left its product in the line.
    line->setTransparency(c.own, false);
    bool found = false;
    adapt({}, {}, c.given, false, found);
    EXPECT_EQ(c.expected, line->getTransparency()) << std::hex << c.own << " " << c.given;
  }
}

TEST(MergedPalette, NeutralAdjustmentKeepsThePaletteAndPercentagesScale)
{
  const OdDgPalette original = OdDgColorTable::defaultPalette();
  OdDgPalette p = original;
  // At 100 percent and with no hue given, each entry must come back bit for bit, so the way
  // through the adjustment may not lose anything to rounding.
  odDgAdjustPalette(p, 100.0, 100.0, 0, false, 0.0);
  EXPECT_EQ(original, p);

  // Half brightness halves a pure red; absolute mode sets the value.
  OdDgPalette red{0x0000FFu};
  odDgAdjustPalette(red, 50.0, 100.0, 0, false, 0.0);
  // Half of 255 is 127.5, and the fraction is dropped, which gives 0x7F.
  EXPECT_EQ(0x00007Fu, red[0]);
  OdDgPalette grey{0x808080u};
  odDgAdjustPalette(grey, 100.0, 100.0, 1, true, 120.0);
  EXPECT_EQ(0x808080u, grey[0]) << "no saturation, no hue to show";
  // Red starts at 0 degrees and 120 degrees is green. With red in the lowest byte, the result has
  // only its middle byte set.
  OdDgPalette toGreen{0x0000FFu};
  odDgAdjustPalette(toGreen, 100.0, 100.0, 0, true, 120.0);
  EXPECT_EQ(0x00FF00u, toGreen[0]);
}

// An attachment's hue is a double of the file: one that is no number
// (NaN, infinite) shows as the start of the circle, red.
TEST(MergedPalette, AHueThatIsNoNumberShowsAsRed)
{
  OdDgPalette red{0x00FF00u};
  // The expected colour comes from the same call with a hue of 0, so the test does not depend on
  // what the other settings make of it. The start is green, so a hue that was merely ignored would
  // not give this result.
  odDgAdjustPalette(red, 100.0, 50.0, 1, true, 0.0);
  for (double hue : {std::nan(""), std::numeric_limits<double>::infinity()})
  {
    OdDgPalette p{0x00FF00u};
    odDgAdjustPalette(p, 100.0, 50.0, 1, true, hue);
    EXPECT_EQ(red[0], p[0]) << hue;
  }
}

TEST_F(MergedSymbology, OnlyKindsWithALineStyleScaleAreScaled)
{
  static_cast<OdDgCurveElement3d*>(line.get())->setLineStyleScale(2.0);
  // The factor multiplies the scale the element has: 2.0 * 1.5 = 3.0.
  odDgScaleLineStyleScale(line.get(), 1.5);
  OdSmartPtr<OdDgVariablesList> variables = OdDgVariablesList::createObject();
  // The variables list has accessors of the same name, but it is no drawn element and must keep
  // its 2.0.
  variables->setLineStyleScale(2.0);
  odDgScaleLineStyleScale(variables.get(), 1.5);
  EXPECT_EQ(2.0, variables->getLineStyleScale());
  // A curve keeps its scale in its line-style linkage.
  EXPECT_DOUBLE_EQ(3.0, static_cast<OdDgCurveElement3d*>(line.get())->getLineStyleScale());
  // So does a multiline, through its own accessors.
  OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::createObject();
  model->addElement(ml.get());
  ml->setLineStyleScale(2.0);
  odDgScaleLineStyleScale(ml.get(), 1.5);
  EXPECT_DOUBLE_EQ(3.0, ml->getLineStyleScale());

  // A null element is accepted and nothing happens.
  odDgScaleLineStyleScale(nullptr, 2.0);
}
} // namespace

namespace
{
TEST_F(MergedSymbology, LevelSymbologyIsCopiedWithMappedColours)
{
  OdDgLevelTableRecordPtr source = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Ref"), 20).get());
  OdDgLevelTableRecordPtr host = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Host"), 21).get());
  ASSERT_FALSE(source.isNull());
  ASSERT_FALSE(host.isNull());
  // Only the host's level joins the database. The source is just read from, and needs no place
  // there.
  db->addElement(host.get(), 0);
  source->setElementLineWeight(3);
  source->setElementLineStyleEntryId(2);
  source->setOverrideLineWeight(5);
  source->setUseOverrideLineStyle(true);
  source->setPriority(7);
  source->setFlagBit14(true);
  source->setIsDisplayed(false);
  source->setElementColorIndex(5);
  source->setOverrideColorIndex(6);
  const OdDgMergeColorMap colors{{5u, (199u << 24) | 9u}};

  // With mapping off the colours are copied as numbers, so the host gets the source's 5 although
  // the map holds it.
  odDgCopyLevelSymbology(*host, *source, colors, false);
  EXPECT_EQ(3u, host->getElementLineWeight());
  EXPECT_EQ(2u, host->getElementLineStyleEntryId());
  EXPECT_EQ(5u, host->getOverrideLineWeight());
  EXPECT_TRUE(host->getUseOverrideLineStyle());
  EXPECT_EQ(7, host->getPriority());
  EXPECT_TRUE(host->getFlagBit14());
  EXPECT_FALSE(host->getIsDisplayed());
  EXPECT_EQ(5u, host->getElementColorIndex());

  // The copy starts from the source again and not from what the host got before. 5 becomes 9, and
  // 6, which the map does not hold, is copied as it is.
  odDgCopyLevelSymbology(*host, *source, colors, true);
  EXPECT_EQ(9u, host->getElementColorIndex());
  EXPECT_EQ(6u, host->getOverrideColorIndex());
  // Only symbology is copied, so the host's level keeps its identity after both passes.
  EXPECT_EQ(OdString("Host"), host->getName());
}
} // namespace

namespace
{
// Patterns and fills follow the level as the element does, also when the
// element itself changed.
TEST_F(MergedSymbology, PatternsAndFillsTakeTheLevelsOverrideBesideTheElement)
{
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
  // The last point repeats the first and closes the triangle.
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(0, 0, 0)})
    shape->addVertex(p);
  model->addElement(shape.get());
  ASSERT_EQ(eOk, shape->setColorIndex(0xFFFFFFFFu));
  ASSERT_TRUE(shape->setFillColor(0xFFFFFFFFu, true));
  OdDgHatchPatternEntry hatch;
  hatch.type = OdDgHatchPatternEntry::kLinear;
  OdSmartPtr<OdDgHatchPattern> linear = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  ASSERT_FALSE(linear.isNull());
  // Refers to the values inside the pattern object itself, so it can show later whether that
  // object was altered after being handed to the shape. No line style is set, which is the case
  // checked below.
  OdDgHatchPatternValues& values = *odDgPatternValues(linear.get());
  values.setSpacing(1.0);
  values.setColor(-1);
  values.setLineWeight(-1);
  hatch.pattern = linear;
  ASSERT_TRUE(shape->setHatchPattern(hatch));

  OdDgLevelOverride entry;
  entry.colour = 3;
  entry.weight = 4;
  entry.lineStyle = 2;
  const OdDgLevelOverrideTable overrides{{shape->getLevelId(), entry}};
  OdDgLevelOverride used;
  bool found = false;
  // The element, its fill and its pattern are all by level and must all be adapted in one call. A
  // change of the element's own colour must not end the work early.
  EXPECT_TRUE(odDgAdaptMergedSymbology(*shape, {}, overrides, 0x020000FFu, false, used, found));
  EXPECT_EQ(3u, shape->getColorIndex());
  EXPECT_EQ(3u, shape->getFillColor());
  ASSERT_EQ(1u, shape->getHatchPatternCount());
  // Read from the shape again, since the adapted values are in the shape's pattern and not in the
  // object handed in.
  const OdDgHatchPatternValues* adapted =
      odDgPatternValues(OdDgHatchPattern::cast(shape->getHatchPatternAt(0)->pattern.get()).get());
  ASSERT_NE(nullptr, adapted);
  EXPECT_EQ(3, adapted->getColor());
  EXPECT_EQ(4, adapted->getLineWeight());
  EXPECT_FALSE(adapted->hasLineStyle()) << "a pattern without a style of its own keeps none";
  EXPECT_EQ(-1, values.getColor()) << "the pattern handed in is not changed behind its owner";

  // Without a level entry only mapped colours change: the fill's, not the
  // pattern's.
  ASSERT_TRUE(shape->setFillColor(5, true));
  // The shape's colour is 3 after the first pass and maps to 8, and the new fill colour 5 maps to
  // 7. The pattern's 3 is in the map too, which shows that it is left alone on purpose.
  const OdDgMergeColorMap colors{{5u, (199u << 24) | 7u}, {3u, (199u << 24) | 8u}};
  EXPECT_TRUE(odDgAdaptMergedSymbology(*shape, colors, {}, 0x020000FFu, true, used, found));
  EXPECT_FALSE(found);
  EXPECT_EQ(7u, shape->getFillColor());
  EXPECT_EQ(8u, shape->getColorIndex());
  EXPECT_EQ(3, odDgPatternValues(OdDgHatchPattern::cast(shape->getHatchPatternAt(0)->pattern.get()).get())->getColor());
}

// A multiline's lines and caps that carry their own symbology follow the
// level they name, else the element's.
TEST_F(MergedSymbology, MultilineLinesFollowTheirOwnLevelsEntry)
{
  OdDgLevelTableRecordPtr own = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Own"), 30).get());
  ASSERT_FALSE(own.isNull());
  // The lines name their level by entry id 30, while the override table is keyed by the element id
  // that add returns here. The adaptation has to find one from the other.
  const OdDgElementId ownId = db->getLevelTable(kDgOpenForWrite)->add(own.get());
  ASSERT_FALSE(ownId.isNull());

  OdSmartPtr<OdDgMultiline> ml = OdDgMultiline::createObject();
  model->addElement(ml.get());
  // One bit for each value: only a value whose bit is set is the line's own and may be adapted.
  constexpr OdUInt32 kOwnStyle = 1u << 16, kOwnWeight = 1u << 17, kOwnColor = 1u << 18;
  struct Line
  {
    OdUInt32 flags;
    OdUInt32 level;
    OdUInt32 color, style, weight;
    OdUInt32 expectColor, expectStyle, expectWeight;
  };
  const Line lines[] = {
    // Its own level's entry: by-level values take it.
    {kOwnColor | kOwnStyle | kOwnWeight, 30, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu, 9, 6, 2},
    // The element's level has no entry: colours are mapped, the rest stays.
    {kOwnColor | kOwnStyle | kOwnWeight, 0, 5, 0x7FFFFFFFu, 0xFFFFFFFFu, 7, 0x7FFFFFFFu, 0xFFFFFFFFu},
    // Values it does not use as its own stay as they are.
    {0, 30, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu},
  };
  for (const Line& l : lines)
  {
    OdDgMultilineProfile p;
    // The count before the line is added, so the distances are 0, 1 and 2 and later show whether
    // writing the lines back kept their order.
    p.distance = static_cast<double>(ml->getProfilesCount());
    p.symbology().flags = l.flags;
    p.symbology().levelEntryId = l.level;
    p.symbology().colorIndex = l.color;
    p.symbology().lineStyle = l.style;
    p.symbology().weight = l.weight;
    ml->addProfile(p);
  }
  OdDgMultilineSymbology cap;
  // Only the colour is the cap's own. It is by level and the cap names level 30, so it ends as
  // that entry's 9.
  cap.flags = kOwnColor;
  cap.levelEntryId = 30;
  cap.colorIndex = 0xFFFFFFFFu;
  ASSERT_EQ(eOk, ml->setEndCapSymbology(cap));

  OdDgLevelOverride entry;
  entry.colour = 9;
  entry.lineStyle = 6;
  entry.weight = 2;
  const OdDgMergeColorMap colors{{5u, (199u << 24) | 7u}};
  // The table holds level 30 alone and nothing for the multiline's own level. The second line,
  // which names no level, therefore finds no entry and only has its 5 mapped to 7.
  odDgAdaptMergedElement(ml->elementId(), colors, {{ownId, entry}}, 0x020000FFu, true);
  ASSERT_EQ(3u, ml->getProfilesCount());
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    OdDgMultilineProfile p;
    ASSERT_EQ(eOk, ml->getProfile(i, p));
    EXPECT_EQ(static_cast<double>(i), p.distance) << "the lines keep their order";
    EXPECT_EQ(lines[i].expectColor, p.symbology().colorIndex);
    EXPECT_EQ(lines[i].expectStyle, p.symbology().lineStyle);
    EXPECT_EQ(lines[i].expectWeight, p.symbology().weight);
  }
  EXPECT_EQ(9u, ml->getEndCapSymbology().colorIndex);
}
} // namespace

// The rules of pen tables: the print overrides and how they merge and
// resolve, the pen table's maps and settings, each section criterion on
// hand-built elements, and a plot of a model run through a pen table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../dgn_testkit/DgModelDrawFixture.h"
#include "cells/DgCellHeaderElements.h"
#include "symbology/DgDrawUtilities.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "models/DgPenTable.h"
#include "references/DgReferenceRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "OdRxObjectImpl.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"

namespace
{
// Kind 0 makes the index the part that counts. The resolution test below shows the other two kinds
// in use: 1 goes by the rgb value, 2 turns a colour grey.
OdDgPlotStyleColor indexColor(OdInt32 index)
{
  OdDgPlotStyleColor c;
  c.kind = 0;
  c.index = index;
  return c;
}

// The default scale of 1.0 equals the one a new record reports, so a style given by name alone
// leaves the scale neutral.
OdDgPlotStyleLineStyle namedStyle(const char* name, double scale = 1.0)
{
  OdDgPlotStyleLineStyle s;
  s.name = OdString(name);
  s.scale = scale;
  return s;
}
} // namespace

// Two questions are kept apart here: whether a switch is on, and whether the record as a whole
// overrides something. The name pair has a switch of its own, yet isEmpty does not count it.
TEST(PlotStyleData, ANewRecordIsEmptyWithTheDrawingDefaults)
{
  OdDgPlotStyleData d;
  EXPECT_TRUE(d.isEmpty());
  EXPECT_TRUE(d.isTrivial());
  EXPECT_EQ(d.getFillStyle(), 73);
  EXPECT_EQ(d.getEndStyle(), 4);
  EXPECT_EQ(d.getJoinStyle(), 5);
  EXPECT_DOUBLE_EQ(d.getOverride9Value().scale, 1.0);
  // The name pair is carried, it overrides nothing.
  d.setNamePair(OdString("a"), OdString("b"));
  EXPECT_TRUE(d.hasNamePairOverride());
  EXPECT_TRUE(d.isEmpty());
  // Each value setter turns its own switch on and nothing else.
  struct Case
  {
    const char* what;
    // Turns one override on in a fresh record. The fill case passes 0 on purpose: a zero value is
    // still an override, because the switch tells and not the value.
    std::function<void(OdDgPlotStyleData&)> set;
    // Asked twice, after the setter and after reset. Where the case has a number it must also come
    // back unchanged, as 40 does for the screening.
    std::function<bool(const OdDgPlotStyleData&)> on;
  } cases[] = {
    {"no plot", [](OdDgPlotStyleData& x) { x.setNoPlot(true); }, [](const OdDgPlotStyleData& x) { return x.isNoPlot(); }},
    {"fill", [](OdDgPlotStyleData& x) { x.setFill(0); }, [](const OdDgPlotStyleData& x) { return x.hasFillOverride(); }},
    {"screening", [](OdDgPlotStyleData& x) { x.setScreening(40); },
     [](const OdDgPlotStyleData& x) { return x.hasScreeningOverride() && x.getScreening() == 40; }},
    {"transparency", [](OdDgPlotStyleData& x) { x.setTransparency(30); },
     [](const OdDgPlotStyleData& x) { return x.hasTransparencyOverride() && x.getTransparency() == 30; }},
    {"fill style", [](OdDgPlotStyleData& x) { x.setFillStyle(64); },
     [](const OdDgPlotStyleData& x) { return x.hasFillStyleOverride() && x.getFillStyle() == 64; }},
    {"end style", [](OdDgPlotStyleData& x) { x.setEndStyle(2); },
     [](const OdDgPlotStyleData& x) { return x.hasEndStyleOverride() && x.getEndStyle() == 2; }},
    {"join style", [](OdDgPlotStyleData& x) { x.setJoinStyle(1); },
     [](const OdDgPlotStyleData& x) { return x.hasJoinStyleOverride() && x.getJoinStyle() == 1; }},
  };
  // A new record for each case keeps a switch set by one setter from hiding a fault in the next.
  // The text after each check names the case, since all of them fail at the same line.
  for (const Case& c : cases)
  {
    OdDgPlotStyleData x;
    c.set(x);
    EXPECT_TRUE(c.on(x)) << c.what;
    EXPECT_FALSE(x.isEmpty()) << c.what;
    EXPECT_FALSE(x.isTrivial()) << c.what;
    // One reset has to undo whichever setter ran, both for the record's own view of itself and for
    // the single switch.
    x.reset();
    EXPECT_TRUE(x.isEmpty()) << c.what;
    EXPECT_FALSE(c.on(x)) << c.what;
  }
  // Screening counts as an override found in plot styles only, a colour does not. The reset in
  // between is needed, or the screening would still answer for the colour.
  OdDgPlotStyleData only;
  only.setScreening(10);
  EXPECT_TRUE(only.hasPlotStyleOnlyOverride());
  only.reset();
  only.setColor(indexColor(3));
  EXPECT_FALSE(only.hasPlotStyleOnlyOverride());
}

// Merge writes the second record over the first and reports a changed priority through its third
// argument. The steps share one flag, so their order matters: it must still be false after the
// first merge, and it is cleared by hand before the last one.
TEST(PlotStyleData, MergeRules)
{
  OdDgPlotStyleData target;
  target.setColor(indexColor(9));
  bool priority = false;

  // Do not plot wins alone: the source's colour is not taken, the
  // target's survives.
  OdDgPlotStyleData hide;
  // The source also carries a colour and a priority, so that there is something to lose: after the
  // merge the target still has colour 9, not 4, and no priority at all.
  hide.setNoPlot(true);
  hide.setColor(indexColor(4));
  hide.setPriority(7);
  OdDgPlotStyleData::merge(target, hide, priority);
  EXPECT_TRUE(target.isNoPlot());
  EXPECT_EQ(target.getColor().index, 9);
  EXPECT_FALSE(target.hasPriorityOverride());
  EXPECT_FALSE(priority);

  // A fill style drops the fill colour and turns the fill off.
  OdDgPlotStyleData area;
  // The area has both a fill colour and a fill style. The style wins inside the merge, so colour 2
  // does not reach the target.
  area.setFillColor(indexColor(2));
  area.setFillStyle(70);
  OdDgPlotStyleData filled;
  // The target starts with its fill on. Afterwards the fill override is still there but its value
  // went from 1 to 0: a fill turned off is an override too, not a missing one.
  filled.setFill(1);
  OdDgPlotStyleData::merge(filled, area, priority);
  EXPECT_FALSE(filled.hasFillColorOverride());
  EXPECT_TRUE(filled.hasFillOverride());
  EXPECT_EQ(filled.getFill(), 0);
  EXPECT_FALSE(filled.getFillFlag());
  EXPECT_EQ(filled.getFillStyle(), 70);

  // The later priority wins and reports the change.
  OdDgPlotStyleData first, second, order;
  // The numbers are chosen so that size cannot decide: 3 is merged first and -2 second, and -2
  // stays. Taking the larger one would leave 3 and fail.
  first.setPriority(3);
  second.setPriority(-2);
  OdDgPlotStyleData::merge(order, first, priority);
  OdDgPlotStyleData::merge(order, second, priority);
  EXPECT_EQ(order.getPriority(), -2);
  EXPECT_TRUE(priority);

  // Every other switch copies its value; switches off leave the target.
  OdDgPlotStyleData all;
  // Kind 1 means that the width is the valid part. Kind and width have to arrive together, or 0.35
  // would be read as something else.
  OdDgPlotStyleWeight w;
  w.kind = 1;
  w.width = 0.35;
  all.setOverride8Value(w);
  all.setOverride9Value(namedStyle("Dashed", 2.5));
  all.setTransparency(20);
  all.setScreening(50);
  all.setEndStyle(1);
  all.setJoinStyle(2);
  all.setNamePair(OdString("x"), OdString("y"));
  OdDgPlotStyleData into;
  // The source has no colour, so colour 6 must survive although every other value around it is
  // replaced.
  into.setColor(indexColor(6));
  // The flag is still true from the priorities above. Cleared here, it shows that a source without
  // a priority does not raise it.
  priority = false;
  OdDgPlotStyleData::merge(into, all, priority);
  EXPECT_FALSE(priority);
  EXPECT_EQ(into.getColor().index, 6);
  EXPECT_EQ(into.getOverride8Value().kind, 1);
  EXPECT_DOUBLE_EQ(into.getOverride8Value().width, 0.35);
  EXPECT_EQ(into.getOverride9Value().name, OdString("Dashed"));
  EXPECT_DOUBLE_EQ(into.getOverride9Value().scale, 2.5);
  EXPECT_EQ(into.getTransparency(), 20);
  EXPECT_EQ(into.getScreening(), 50);
  EXPECT_EQ(into.getEndStyle(), 1);
  EXPECT_EQ(into.getJoinStyle(), 2);
  OdString a, b;
  into.getNamePair(a, b);
  EXPECT_EQ(a, OdString("x"));
  EXPECT_EQ(b, OdString("y"));
}

TEST(PlotStyleData, ColourWeightAndTransparencyResolution)
{
  OdDgPlotStyleData none;
  // The out values in this test start with a recognisable content, so that a call that answers
  // false can be seen to have left them alone.
  OdCmEntityColor untouched(1, 2, 3);
  bool notHandled = false;
  EXPECT_FALSE(none.resolveColor(untouched, notHandled));
  EXPECT_EQ(untouched, OdCmEntityColor(1, 2, 3));

  OdDgPlotStyleData rgb;
  OdDgPlotStyleColor c;
  c.kind = 1;
  // Red sits in the lowest byte: 0x00332211 is red 0x11, green 0x22, blue 0x33. The resolved
  // colour holds them the other way round, below a top byte of 0xC2, which gives 0xC2112233.
  c.rgb = 0x00332211u;
  rgb.setColor(c);
  OdCmEntityColor out;
  // Set to the wrong answer first, so the check below proves that a successful call clears the
  // flag.
  notHandled = true;
  ASSERT_TRUE(rgb.resolveColor(out, notHandled));
  EXPECT_FALSE(notHandled);
  EXPECT_EQ(out.color(), 0xC2112233u);

  OdDgPlotStyleData index;
  index.setColor(indexColor(5));
  // An index stays an index. It is handed on as 5 and not looked up in a colour table here.
  ASSERT_TRUE(index.resolveColor(out, notHandled));
  EXPECT_TRUE(out.isByDgnIndex());
  EXPECT_EQ(out.colorIndex(), 5);

  OdDgPlotStyleData grey;
  // The same colour value is used again with another kind; its rgb is left over and plays no part.
  // resolveColor answers false as it does for a missing override, but raises notHandled, so a
  // caller can tell the two apart.
  c.kind = 2;
  grey.setColor(c);
  OdCmEntityColor kept(9, 8, 7);
  EXPECT_FALSE(grey.resolveColor(kept, notHandled));
  EXPECT_TRUE(notHandled);
  EXPECT_EQ(kept, OdCmEntityColor(9, 8, 7));

  OdDgPlotStyleData fill;
  fill.setFillColor(c);
  // For a fill the argument goes in as the present colour and comes out grey. The usual luma
  // weights give 0.299 * 100 + 0.587 * 200 + 0.114 * 50 = 153, the value expected in all three
  // channels.
  OdCmEntityColor toGrey(100, 200, 50);
  ASSERT_TRUE(fill.resolveFillColor(toGrey, nullptr));
  EXPECT_EQ(toGrey, OdCmEntityColor(153, 153, 153));

  OdDgPlotStyleData weight;
  OdInt32 number = -7;
  bool isWidth = false;
  EXPECT_FALSE(weight.resolveWeight(number, isWidth));
  EXPECT_EQ(number, -7);
  // Kind 0 carries a weight number, so 4 is handed out and isWidth stays false.
  weight.setOverride8(0, 4);
  EXPECT_TRUE(weight.resolveWeight(number, isWidth));
  EXPECT_EQ(number, 4);
  EXPECT_FALSE(isWidth);
  // Kind 2 is a width. The call still answers true, because there is an override, but it leaves
  // the number at -7. A caller must look at isWidth before it uses the number.
  weight.setOverride8(2, 0);
  number = -7;
  EXPECT_TRUE(weight.resolveWeight(number, isWidth));
  EXPECT_EQ(number, -7);
  EXPECT_TRUE(isWidth);

  OdDgPlotStyleData clear;
  double percent = -1.0;
  EXPECT_FALSE(clear.resolveTransparency(percent));
  EXPECT_EQ(percent, -1.0);
  clear.setTransparency(65);
  EXPECT_TRUE(clear.resolveTransparency(percent));
  EXPECT_DOUBLE_EQ(percent, 65.0);
  // A real percentage is kept within 0 to 100.
  clear.setTransparencyOverride(250.0);
  EXPECT_EQ(clear.getTransparency(), 100);
  clear.setTransparencyOverride(-3.0);
  EXPECT_EQ(clear.getTransparency(), 0);
}

// The whole name must be a single digit from 0 to 7. "07" is refused for its length although its
// value would fit, and "8" for its value.
TEST(PlotStyleData, StandardLineStyleNumbersAreOneDigitUpToSeven)
{
  struct Case
  {
    const wchar_t* name;
    bool number;
    OdInt32 value;
  } cases[] = {{L"0", true, 0}, {L"5", true, 5}, {L"7", true, 7}, {L"8", false, 0},
               {L"12", false, 0}, {L"", false, 0}, {L"x", false, 0}, {L"07", false, 0}};
  for (const Case& c : cases)
  {
    OdInt32 got = -1;
    EXPECT_EQ(OdDgPlotStyleLineStyle::parseLineStyleNumber(OdString(c.name), got), c.number) << c.name;
    // For a refused name the 0 in the table is only a filler, and what the call leaves in the
    // number is not checked.
    if (c.number)
    {
      EXPECT_EQ(got, c.value) << c.name;
    }
    // The same names wrapped in a line style value must get the same answer, so both ways of
    // asking stay in step.
    OdDgPlotStyleLineStyle value;
    value.name = OdString(c.name);
    EXPECT_EQ(odDgStandardLineStyleNumber(value, got), c.number) << c.name;
  }
}

namespace
{
// Base of the pen table tests: an empty model and its database come from the parent, an empty pen
// table from here. gtest builds a new object for each test, so sections and maps set by one test
// do not reach another.
class PenTableRules : public dgntest::EmptyModelTest
{
protected:
  // Made through the class description and not by a direct constructor call, so every test here
  // also depends on the class being registered and able to make a working object.
  OdDgPsPlotStylePtr table = OdDgPsPlotStyle::desc()->create();

  // Hands back the record opened through the id that the table returned, so later changes to it
  // are changes to the level the database knows.
  OdDgLevelTableRecordPtr level(const char* name)
  {
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr made = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    return OdDgLevelTableRecord::cast(levels->add(made.get()).openObject().get());
  }
  // The entry id is read after the table has taken the style. Elements refer to the style by that
  // id, while a section's filter asks for its name.
  OdUInt32 lineStyle(const char* name)
  {
    OdDgLineStyleTablePtr styles = db->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    EXPECT_EQ(styles->add(style.get()), eOk);
    return style->getEntryId();
  }
  // A tag whose value is a string, or a 32-bit number, or a real.
  OdDgElementPtr tag(OdInt16 valueType, const std::vector<OdUInt8>& value)
  {
    OdDgElementPtr t = OdDgTagElement::createObject();
    // All fields are zero except two: the value type, two bytes at offset 106, and the length of
    // the value, two bytes at offset 208. The value itself is appended, so it begins at byte 216.
    std::vector<OdUInt8> fields(216, 0);
    std::memcpy(fields.data() + 106, &valueType, 2);
    const OdUInt16 length = static_cast<OdUInt16>(value.size());
    std::memcpy(fields.data() + 208, &length, 2);
    fields.insert(fields.end(), value.begin(), value.end());
    dgntest::loadRecord(*t, 37, 0x1000, 0, fields);
    db->addElement(t.get(), 0, model->elementId());
    return t;
  }
  // Runs one pass over one element and returns the newest entry of its cache. A pass adds an entry
  // and does not replace the last one, so the result has to be fetched anew after each pass, and
  // the depth of the cache counts the passes.
  const OdDgSymbologyCacheEntry* apply(const OdDgElementPtr& e, bool& order,
                                       const OdGiAuxDataForDgDatabase* aux = nullptr)
  {
    applyPenTable(*table, *e, db.get(), nullptr, aux, order);
    return e->getSymbologyCache();
  }
  // A new filter is off and matches nothing. Clearing it switches it on without any criterion, so
  // each test states just the criteria it is about.
  static OdDgPsSectionFilter on()
  {
    OdDgPsSectionFilter f;
    f.clear();
    return f;
  }
};
} // namespace

TEST_F(PenTableRules, TheRegisteredClassMakesAWorkingEmptyPenTable)
{
  ASSERT_FALSE(table.isNull());
  EXPECT_TRUE(table->isKindOf(OdDgPsPlotStyle::desc()));
  EXPECT_EQ(table->getSectionCount(), 0u);
  EXPECT_EQ(table->getName(), OdString());
  // The defaults matter to the tests below: without a match setting the pass stops at the first
  // section that fits, and symbology mode 1 lets a level's override weight count.
  const OdDgPsPlotStyleSettings s = table->getSettings();
  EXPECT_EQ(s.getCode(), 890);
  EXPECT_EQ(s.getSymbologyMode(), 1);
  EXPECT_FALSE(s.getContinueAfterMatch());
  EXPECT_EQ(s.getNumberCount(), 8u);
  EXPECT_EQ(s.getNumberAt(0), 1);
  EXPECT_EQ(s.getNumberAt(7), 8);
  // The numbers have the indexes 0 to 7. One past the end gives 0 and not an error.
  EXPECT_EQ(s.getNumberAt(8), 0);
  // It works: a section on lines gives them its colour.
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  OdDgPsPlotStyleSection lines;
  lines.filter = on();
  // 3 is the element type of a line; the criterion is used with that meaning in the whole suite.
  lines.filter.elementTypes = {3};
  lines.data.setColor(indexColor(2));
  table->appendSection(lines);
  bool order = false;
  const OdDgSymbologyCacheEntry* got = apply(line, order);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->plotStyle.hasColorOverride());
  EXPECT_EQ(got->plotStyle.getColor().index, 2);
  // A colour alone does not ask for the plot's own order. A priority does, and so does a reference
  // attachment.
  EXPECT_FALSE(order);
}

TEST_F(PenTableRules, WeightWidthColourMapAndTextMapsKeepOneEntryEach)
{
  OdDgPsWeightWidth w;
  // The last argument decides what a missing weight gives: false reports the miss, true fills in a
  // default width. The default is not stored, as the count further down is 2, from weights 9 and 2
  // alone.
  EXPECT_FALSE(table->getWeightWidth(3, w, false));
  ASSERT_TRUE(table->getWeightWidth(3, w, true));
  EXPECT_NEAR(w.width, 2.95, 1e-12);
  EXPECT_EQ(w.unit, 0);
  OdDgPsWeightWidth inch;
  inch.width = 0.02;
  inch.unit = 1;
  table->setWeightWidth(inch, 9);
  inch.width = 0.03;
  // The second width for weight 9 takes the place of the first: 0.03 is read back, not 0.02.
  table->setWeightWidth(inch, 9);
  OdDgPsWeightWidth mm;
  mm.width = 0.1;
  table->setWeightWidth(mm, 2);
  EXPECT_EQ(table->getWeightWidthCount(), 2u);
  OdInt32 weight = -1;
  // Positions follow the weight number and not the order of insertion: 9 was set before 2, yet 2
  // comes first.
  ASSERT_TRUE(table->getWeightWidthAt(0, w, weight));
  EXPECT_EQ(weight, 2);
  ASSERT_TRUE(table->getWeightWidthAt(1, w, weight));
  EXPECT_EQ(weight, 9);
  EXPECT_DOUBLE_EQ(w.width, 0.03);
  EXPECT_FALSE(table->getWeightWidthAt(2, w, weight));
  table->removeWeightWidth(2);
  EXPECT_FALSE(table->hasWeightWidth(2));

  OdDgPsColorMapping m;
  EXPECT_TRUE(m.isDefault());
  // Values that change nothing, full screening, no width and colour 0, leave a new mapping at its
  // default, even though it reports that it uses a colour.
  m.setScreening(100.0);
  m.setWidth(0.0);
  m.setColor(0);
  EXPECT_TRUE(m.isDefault());
  EXPECT_TRUE(m.getUseColor());
  m.setColor(0x102030u);
  EXPECT_FALSE(m.isDefault());
  OdDgPsColorMapping screened;
  screened.setScreening(60.0);
  EXPECT_FALSE(screened.isDefault());
  // Going back to 100 does not make the mapping default again. Once a real screening was set it
  // stays marked as changed, so isDefault cannot be worked out from the present values alone.
  screened.setScreening(100.0);
  EXPECT_FALSE(screened.isDefault());
  EXPECT_FALSE(table->hasColorMappings());
  table->setColorMapping(m, 12);
  // The later mapping replaces the earlier one as a whole and is not merged with it: colour
  // 0x102030 is gone and index 12 reads back colour 0.
  table->setColorMapping(screened, 12);
  table->setColorMapping(m, 3);
  EXPECT_EQ(table->getColorMappingCount(), 2u);
  OdDgPsColorMapping got;
  ASSERT_TRUE(table->getColorMapping(12, got));
  EXPECT_DOUBLE_EQ(got.getScreening(), 100.0);
  EXPECT_EQ(got.getColor(), 0u);
  OdInt32 index = 0;
  ASSERT_TRUE(table->getColorMappingAt(0, got, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(table->getColorMapping(4, got));

  table->setTextSubstitution(OdString("B"), OdString("1"));
  table->setTextSubstitution(OdString("A"), OdString("0"));
  // Again one entry per text: the second "B" replaces "1" by "2", and "A" sorts ahead of it
  // although it came later.
  table->setTextSubstitution(OdString("B"), OdString("2"));
  EXPECT_EQ(table->getTextSubstitutionCount(), 2u);
  OdString text, replacement;
  ASSERT_TRUE(table->getTextSubstitutionAt(1, text, replacement));
  EXPECT_EQ(text, OdString("B"));
  EXPECT_EQ(replacement, OdString("2"));
  EXPECT_FALSE(table->getTextSubstitutionAt(2, text, replacement));
  // The lookup minds upper and lower case. A text without an entry comes back as it is, so an
  // unchanged result means that there is no substitution.
  EXPECT_EQ(table->getTextSubstitution(OdString("b")), OdString("b"));

  // Past the end: a section whose filter is off and whose data is empty.
  const OdDgPsPlotStyleSection past = table->getSectionAt(5);
  EXPECT_TRUE(past.filter.off);
  EXPECT_TRUE(past.data.isEmpty());
}

TEST_F(PenTableRules, EachCriterionOnHandBuiltElements)
{
  OdDgLevelTableRecordPtr walls = level("Walls");
  ASSERT_FALSE(walls.isNull());
  // The level gets values that the elements do not have themselves, so a match on 6 or 3 can come
  // from the level alone.
  walls->setElementColorIndex(6);
  walls->setElementLineWeight(3);
  const OdUInt32 dashed = lineStyle("Hidden");

  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  line->setLevelEntryId(walls->getEntryId());
  line->setColorIndex(0xFFFFFFFFu);  // by level: prints in colour 6
  line->setLineWeight(-1);           // by level: weight 3
  line->setLineStyleEntryId(static_cast<OdInt32>(dashed));
  OdSmartPtr<OdDgLine2d> solid = add<OdDgLine2d>(0);
  solid->setLevelEntryId(walls->getEntryId());
  solid->setLineStyleEntryId(0);
  OdSmartPtr<OdDgText2d> text = add<OdDgText2d>(0);

  struct Case
  {
    const char* what;
    // A plain pointer; the smart pointers above keep the elements alive while the cases run.
    const OdDgElement* element;
    std::function<void(OdDgPsSectionFilter&)> set;
    bool matches;
  } cases[] = {
    {"line style name", line.get(), [](OdDgPsSectionFilter& f) { f.lineStyleNames = {OdString("Hidden")}; }, true},
    {"other line style", solid.get(), [](OdDgPsSectionFilter& f) { f.lineStyleNames = {OdString("Hidden")}; }, false},
    {"text has no line style", text.get(),
     [](OdDgPsSectionFilter& f) { f.lineStyleNames = {OdString("Hidden")}; }, false},
    {"colour by level", line.get(), [](OdDgPsSectionFilter& f) { f.colors = {6}; }, true},
    {"not the stored value", line.get(), [](OdDgPsSectionFilter& f) { f.colors = {255}; }, false},
    {"weight by level", line.get(), [](OdDgPsSectionFilter& f) { f.weights = {3}; }, true},
    {"text carries a weight", text.get(), [](OdDgPsSectionFilter& f) { f.weights = {0}; }, true},
    {"reference number alone", line.get(), [](OdDgPsSectionFilter& f) { f.referenceNumbers = {-1}; }, false},
    {"master file line", line.get(),
     [](OdDgPsSectionFilter& f) {
       // -1 stands for the master file. A reference number alone does not match a plain element,
       // so the line needs a second criterion, here its type, before the number can take part.
       f.referenceNumbers = {-1};
       f.elementTypes = {3};
     },
     true},
    {"not from that reference", line.get(),
     [](OdDgPsSectionFilter& f) {
       f.referenceNumbers = {4};
       f.elementTypes = {3};
     },
     false},
    {"empty type set", line.get(), [](OdDgPsSectionFilter& f) { f.elementTypes.clear(); }, false},
  };
  // Each case starts from a cleared filter, so criteria do not pile up. Colour and weight are
  // compared after by level has been followed to the level: 6 fits the line, while 255, the low
  // byte of its stored 0xFFFFFFFF, does not.
  for (const Case& c : cases)
  {
    OdDgPsSectionFilter f = on();
    c.set(f);
    EXPECT_EQ(matchesSection(table.get(), *c.element, db.get(), nullptr, nullptr, f), c.matches) << c.what;
  }
  // Without a database no line style name is known.
  OdDgPsSectionFilter named = on();
  // The same line and the same name match in the first case above. Only the database is left out
  // here, and with it the way from the style's id to its name.
  named.lineStyleNames = {OdString("Hidden")};
  EXPECT_FALSE(matchesSection(table.get(), *line, nullptr, nullptr, nullptr, named));

  // A true colour never matches a colour criterion.
  OdSmartPtr<OdDgLine2d> rgb = add<OdDgLine2d>(0);
  ASSERT_EQ(rgb->setColor(0x00573412u, false), eOk);
  ASSERT_GT(rgb->getColorIndex(), 255u);
  OdDgPsSectionFilter colours = on();
  // The list holds the true colour's own index cut to 16 bits, plus 0 and 1. A comparison that
  // merely shortened the index would find it here, so the answer must come from the index lying
  // above 255.
  colours.colors = {static_cast<OdInt32>(static_cast<OdInt16>(rgb->getColorIndex())), 0, 1};
  EXPECT_FALSE(matchesSection(table.get(), *rgb, db.get(), nullptr, nullptr, colours));
}

TEST_F(PenTableRules, ALevelsOverrideWeightCountsWhileLevelSymbologyIsShown)
{
  OdDgLevelTableRecordPtr walls = level("Walls");
  walls->setElementLineWeight(1);
  walls->setOverrideLineWeight(9);
  // The level now holds two weights, 1 and 9, and the line is by level. Which of them a criterion
  // sees depends on the drawing flags and on the table's mode, both varied below.
  walls->setUseOverrideLineWeight(true);
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  line->setLevelEntryId(walls->getEntryId());
  line->setLineWeight(-1);
  OdDgPsSectionFilter nine = on();
  nine.weights = {9};
  OdDgPsSectionFilter one = on();
  one.weights = {1};
  OdSmartPtr<OdGiAuxDataForDgDatabase> shown = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  // Bit 10 is the flag that makes the level's override count. The second object keeps its default
  // flags, and with it the plain weight 1 applies.
  shown->setFlags(1u << 10);
  OdSmartPtr<OdGiAuxDataForDgDatabase> hidden = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  EXPECT_TRUE(matchesSection(table.get(), *line, db.get(), nullptr, shown.get(), nine));
  EXPECT_FALSE(matchesSection(table.get(), *line, db.get(), nullptr, shown.get(), one));
  EXPECT_TRUE(matchesSection(table.get(), *line, db.get(), nullptr, hidden.get(), one));
  // Another symbology mode never takes the override weight.
  OdDgPsPlotStyleSettings s = table->getSettings();
  s.setSymbologyMode(0);
  // The settings were read into a copy, so the new mode takes effect only when they are handed
  // back to the table.
  table->setSettings(s);
  EXPECT_TRUE(matchesSection(table.get(), *line, db.get(), nullptr, shown.get(), one));
}

TEST_F(PenTableRules, ReferenceCriteriaGoByTheReferenceBeingDrawn)
{
  OdDgReferenceFields fields;
  fields.attachmentNumber = 4;
  OdDgElementPtr attachment = odDgNewReferenceAttachment(fields);
  model->addElement(attachment.get());
  // The reference names of a filter are compared with this logical name, "Site".
  attachment->setStringLinkageText(kDgRefLogicalName, OdString("Site"));
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);

  OdDgPsSectionFilter four = on();
  four.referenceNumbers = {4};
  // Both name filters start as copies of the one for number 4, since an attachment is judged by
  // its reference number first. "Road" then fails on the name although the number fits.
  OdDgPsSectionFilter named = four;
  named.referenceNames = {OdString("Site")};
  OdDgPsSectionFilter otherName = four;
  otherName.referenceNames = {OdString("Road")};
  // The attachment itself: its own number and name apply.
  EXPECT_TRUE(matchesSection(table.get(), *attachment, db.get(), nullptr, nullptr, four));
  EXPECT_TRUE(matchesSection(table.get(), *attachment, db.get(), nullptr, nullptr, named));
  EXPECT_FALSE(matchesSection(table.get(), *attachment, db.get(), nullptr, nullptr, otherName));
  // Without reference numbers an attachment has nothing to be asked.
  OdDgPsSectionFilter types = on();
  types.elementTypes = {100};
  EXPECT_FALSE(matchesSection(table.get(), *attachment, db.get(), nullptr, nullptr, types));

  // Elements drawn through that reference.
  OdSmartPtr<OdGiAuxDataForDgDatabase> through = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  // The line itself knows nothing of a reference. Its number comes from the attachment pushed
  // here, which is why the same filter fails below when no drawing data is passed.
  through->pushReferenceAttachment(attachment.get(), false);
  ASSERT_EQ(through->getReferenceCount(), 1u);
  OdDgPsSectionFilter linesOfFour = four;
  // The type is needed: for an ordinary element, unlike the attachment itself, a reference number
  // alone is no match.
  linesOfFour.elementTypes = {3};
  EXPECT_TRUE(matchesSection(table.get(), *line, db.get(), nullptr, through.get(), linesOfFour));
  EXPECT_FALSE(matchesSection(table.get(), *line, db.get(), nullptr, nullptr, linesOfFour));

  // An attachment always asks for the plot's own order.
  bool order = false;
  // The table has no section at this point, so the request for the order comes from the element
  // being an attachment and not from a priority.
  ASSERT_NE(apply(attachment, order), nullptr);
  EXPECT_TRUE(order);
}

TEST_F(PenTableRules, TagsAndTextsTakeTheirSubstitutions)
{
  table->setTextSubstitution(OdString("REV"), OdString("Rev. C"));
  // The map works on text, so a number is written out before it is looked up. The 32-bit and the
  // 16-bit tag both become "42" and find the same entry.
  table->setTextSubstitution(OdString("42"), OdString("forty-two"));
  table->setTextSubstitution(OdString("2.5"), OdString("two and a half"));
  struct Case
  {
    const char* what;
    OdInt16 type;
    // The bytes are little endian. The real ends in 0x04 0x40, the double 0x4004000000000000,
    // which is 1.25 * 2 = 2.5 and must be written as "2.5" without trailing zeros to be found.
    std::vector<OdUInt8> value;
    const char* replaced;  // null: no substitution
  } cases[] = {
    {"string", 1, {'R', 'E', 'V', 0}, "Rev. C"},
    {"other string", 1, {'R', 'E', 'W', 0}, nullptr},
    {"integer", 3, {42, 0, 0, 0}, "forty-two"},
    {"short", 2, {42, 0}, "forty-two"},
    {"real without trailing zeros", 4, {0, 0, 0, 0, 0, 0, 4, 0x40}, "two and a half"},
    {"byte block shows nothing", 5, {'R', 'E', 'V', 0}, nullptr},
  };
  for (const Case& c : cases)
  {
    OdDgElementPtr t = tag(c.type, c.value);
    bool order = false;
    const OdDgSymbologyCacheEntry* got = apply(t, order);
    // A pass leaves an entry even when nothing is replaced, so the entry is there in every case
    // and only its text override differs.
    ASSERT_NE(got, nullptr) << c.what;
    EXPECT_EQ(got->plotStyle.hasTextOverride(), c.replaced != nullptr) << c.what;
    if (c.replaced)
      EXPECT_EQ(got->plotStyle.getTextOverride(), OdString(c.replaced)) << c.what;
  }
  OdSmartPtr<OdDgText2d> text = add<OdDgText2d>(0);
  ASSERT_EQ(eOk, text->setText(OdString("REV")));
  OdDgPlotStyleResult result;
  // Called directly, the substitution goes into the result passed in. The replacement alone is
  // enough to make that result count as not empty.
  applyTextSubstitution(*table, *text, result);
  EXPECT_TRUE(result.textSubstituted);
  EXPECT_EQ(result.text, OdString("Rev. C"));
  EXPECT_FALSE(result.isEmpty());
  // A line has no text to replace.
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  OdDgPlotStyleResult none;
  applyTextSubstitution(*table, *line, none);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(PenTableRules, TheWeightMapGivesAWidthUnlessTheOverridesHaveOne)
{
  OdDgLevelTableRecordPtr walls = level("Walls");
  walls->setElementLineWeight(4);
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  line->setLevelEntryId(walls->getEntryId());
  line->setLineWeight(-1);
  OdDgPsWeightWidth inches;
  inches.width = 0.01;
  inches.unit = 1;
  table->setWeightWidth(inches, 4);
  OdDgPsWeightWidth mm;
  mm.width = 0.7;
  table->setWeightWidth(mm, 2);

  OdDgPlotStyleData plain;
  // The line's weight is by level, so it is 4, which the map gives as 0.01 with unit 1. That unit
  // becomes kind 2, and the weight number in the override goes to 0 because the width has taken
  // its place.
  applyWeightMap(*table, *line, nullptr, nullptr, plain);
  ASSERT_TRUE(plain.hasOverride8());
  EXPECT_EQ(plain.getOverride8Value().kind, 2);
  EXPECT_EQ(plain.getOverride8Value().weight, 0);
  EXPECT_DOUBLE_EQ(plain.getOverride8Value().width, 0.01);

  // A weight number of the overrides is mapped instead.
  OdDgPlotStyleData number;
  // The overrides ask for weight 2, which takes precedence over the line's own 4. The entry has
  // the default unit, so the result is kind 1 with 0.7.
  number.setOverride8(0, 2);
  applyWeightMap(*table, *line, nullptr, nullptr, number);
  EXPECT_EQ(number.getOverride8Value().kind, 1);
  EXPECT_DOUBLE_EQ(number.getOverride8Value().width, 0.7);

  // A width of the overrides stays; a weight the map lacks changes nothing.
  OdDgPlotStyleData width;
  OdDgPlotStyleWeight w;
  w.kind = 1;
  w.width = 0.2;
  width.setOverride8Value(w);
  applyWeightMap(*table, *line, nullptr, nullptr, width);
  EXPECT_DOUBLE_EQ(width.getOverride8Value().width, 0.2);
  OdDgPlotStyleData unmapped;
  // 7 is not in the map. The override keeps its kind and number, and there is no falling back to
  // the line's own weight 4, which the map does know.
  unmapped.setOverride8(0, 7);
  applyWeightMap(*table, *line, nullptr, nullptr, unmapped);
  EXPECT_EQ(unmapped.getOverride8Value().kind, 0);
  EXPECT_EQ(unmapped.getOverride8Value().weight, 7);
}

TEST_F(PenTableRules, ThePassPrintsTheWeightAsTheWidthOfTheMap)
{
  // No section matches: the element's own weight goes through the map.
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  line->setLineWeight(3);
  OdDgPsWeightWidth mm;
  mm.width = 0.35;
  // The step that maps weights belongs to the pass itself. With no section in the table, weight 3
  // still becomes a width of 0.35.
  table->setWeightWidth(mm, 3);
  bool order = false;
  const OdDgSymbologyCacheEntry* got = apply(line, order);
  ASSERT_NE(got, nullptr);
  ASSERT_TRUE(got->plotStyle.hasOverride8());
  EXPECT_EQ(got->plotStyle.getOverride8Value().kind, 1);
  EXPECT_DOUBLE_EQ(got->plotStyle.getOverride8Value().width, 0.35);
}

TEST_F(PenTableRules, TwoMatchingSectionsMergeOnlyWhenThePassGoesOn)
{
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  OdDgPsPlotStyleSection first;
  first.filter = on();
  first.filter.elementTypes = {3};
  first.data.setColor(indexColor(3));
  first.data.setOverride8(0, 2);
  OdDgPsPlotStyleSection second;
  second.filter = on();
  // The line keeps the colour index 0 it was made with, so this section fits it too, by another
  // criterion than the first.
  second.filter.colors = {0};
  second.data.setColor(indexColor(5));
  second.data.setOverride9Value(namedStyle("2"));
  OdDgPsPlotStyleSection hide;
  hide.filter = on();
  hide.filter.elementTypes = {3};
  hide.data.setNoPlot(true);
  hide.data.setColor(indexColor(11));
  table->appendSection(first);
  table->appendSection(second);

  bool order = false;
  const OdDgSymbologyCacheEntry* got = apply(line, order);
  ASSERT_NE(got, nullptr);
  // The first match ends the pass: colour 3 and the weight come from the first section, and the
  // line style of the second is missing.
  EXPECT_EQ(got->plotStyle.getColor().index, 3);
  EXPECT_TRUE(got->plotStyle.hasOverride8());
  EXPECT_FALSE(got->plotStyle.hasOverride9());

  table->setContinueAfterMatch(true);
  EXPECT_TRUE(table->getSettings().getContinueAfterMatch());
  got = apply(line, order);
  // Now both sections are merged in table order. Colour 5 replaces 3, the weight 2 stays because
  // the second section has none, and the line style is added.
  EXPECT_EQ(got->plotStyle.getColor().index, 5);
  EXPECT_EQ(got->plotStyle.getOverride8Value().weight, 2);
  EXPECT_EQ(got->plotStyle.getOverride9Value().name, OdString("2"));

  // Do not plot: the earlier colour stays, and the element is hidden.
  table->appendSection(hide);
  got = apply(line, order);
  EXPECT_TRUE(got->plotStyle.isNoPlot());
  // The hiding section also has colour 11. It is not taken, so 5 from the section before it is
  // still there.
  EXPECT_EQ(got->plotStyle.getColor().index, 5);
  EXPECT_NE(got->overrideFlags[0], 0);
  EXPECT_FALSE(order);
  // Three passes ran on this line, and each left its entry.
  EXPECT_EQ(line->symbologyCacheDepth(), 3u);
}

TEST_F(PenTableRules, AModelPlotRunsEveryElementThroughThePenTable)
{
  model->setFlagBit0(false);
  OdDgLevelTableRecordPtr notes = level("Notes");
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(1);
  OdSmartPtr<OdDgLine2d> noted = add<OdDgLine2d>(2);
  noted->setLevelEntryId(notes->getEntryId());
  OdSmartPtr<OdDgText2d> text = add<OdDgText2d>(3);
  ASSERT_EQ(eOk, text->setText(OdString("DRAFT")));
  table->setTextSubstitution(OdString("DRAFT"), OdString("FINAL"));
  OdDgPsPlotStyleSection onNotes;
  onNotes.filter = on();
  // The pattern fits "Notes" and is the only criterion, so of the three elements just the one put
  // on that level gets colour and priority.
  onNotes.filter.levelNamePattern = OdString("No.*");
  onNotes.data.setColor(indexColor(1));
  onNotes.data.setPriority(-10);
  table->appendSection(onNotes);

  class PlotContext : public OdGiContextForDgDatabaseToPlotStyleSupport
  {
  };
  OdSmartPtr<OdGiContextForDgDatabaseToPlotStyleSupport> plot = OdRxObjectImpl<PlotContext>::createObject();
  // The model takes the pen table from the drawing context, so the context has to be complete, in
  // plot generation and with database and table, before the probe gets it.
  plot->setPlotGeneration(true);
  plot->setDatabase(db.get());
  plot->setPenTable(table.get());
  dgntest::OrderDraw probe;
  probe.dgn = plot;
  bool applied = false;
  model->applyPlotStyle(&probe, nullptr, applied);
  EXPECT_TRUE(applied);
  ASSERT_NE(noted->getSymbologyCache(), nullptr);
  EXPECT_EQ(noted->getSymbologyCache()->plotStyle.getColor().index, 1);
  EXPECT_EQ(noted->getSymbologyCache()->plotStyle.getPriority(), -10);
  ASSERT_NE(line->getSymbologyCache(), nullptr);
  // An element that no section fits still gets its entry, an empty one. This shows that the pass
  // reached it, which a missing entry would leave open.
  EXPECT_TRUE(line->getSymbologyCache()->plotStyle.isEmpty());
  ASSERT_NE(text->getSymbologyCache(), nullptr);
  EXPECT_EQ(text->getSymbologyCache()->plotStyle.getTextOverride(), OdString("FINAL"));
  // One plot is one pass: the line must not be visited twice.
  EXPECT_EQ(line->symbologyCacheDepth(), 1u);
}

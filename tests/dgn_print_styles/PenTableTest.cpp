// A pen table's sections are tried on each element in order; the overrides
// of those that match are gathered on the element's cached symbology.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgModelDrawFixture.h"
#include "cells/DgCellHeaderElements.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgPenTable.h"
#include "tables/DgTables.h"
#include "OdRxObjectImpl.h"

namespace
{
// Base of the tests below. It makes the implementation class directly and uses the short forms of
// applyPenTable and matchesSection, which take neither drawing data nor, for the match, a table.
class PenTable : public dgntest::EmptyModelTest
{
protected:
  OdDgPsPlotStyleImplPtr table = OdRxObjectImpl<OdDgPsPlotStyleImpl>::createObject();

  // A section matching `filter` whose data overrides the priority.
  void section(const OdDgPsSectionFilter& filter, OdInt32 priority)
  {
    OdDgPsPlotStyleSection s;
    s.filter = filter;
    // The priority doubles as a label: the number found on the element afterwards tells which
    // section was taken.
    s.data.setPriority(priority);
    table->appendSection(s);
  }
  static OdDgPsSectionFilter types(std::set<OdInt32> t)
  {
    OdDgPsSectionFilter f;
    // Without this the filter would stay off, and the types set next would match nothing.
    f.clear();
    f.elementTypes = std::move(t);
    return f;
  }
  // The entry the pass leaves on the element, and whether it asked for
  // the plot's own order.
  const OdDgPlotStyleData* apply(const OdDgElementPtr& e, bool& order)
  {
    // The result points into the newest cache entry of the element and is null if there is none.
    // Each pass puts another entry on top, so the pointer is fetched again after every pass.
    applyPenTable(*table, *e, db.get(), order);
    const OdDgSymbologyCacheEntry* top = e->getSymbologyCache();
    return top ? &top->plotStyle : nullptr;
  }
  OdDgLevelTableRecordPtr level(const char* name, OdUInt32 entryId = 0)
  {
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr made = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
    return OdDgLevelTableRecord::cast(levels->add(made.get()).openObject().get());
  }
};
} // namespace

TEST(PenTableLevelPattern, AnyRunStandsForDotStarOnly)
{
  struct Case
  {
    const char* pattern;
    const char* name;
    bool fits;
  } cases[] = {
    {"ABC.*", "ABC", true},   {"ABC.*", "ABCD", true},  {"ABC.*", "XABC", false},
    {".*ABC", "ABC", true},   {".*ABC", "XABC", true},  {".*ABC", "ABCD", false},
    {"ABC", "ABC", true},     {"ABC", "ABCD", false},   {"abc", "ABC", false},
    {"", "anything", true},   {".*", "anything", true}, {"A.*B.*C", "AxxBxC", true},
    {"A.*B.*C", "ACB", false}, {"AB.*BC", "ABC", false}, {"A.*A", "A", false},
  };
  // The pattern must cover the whole name, and its literal parts must follow each other without
  // sharing letters. "AB.*BC" does not fit "ABC", as the one B cannot serve both parts, and "A.*A"
  // needs two letters A. An empty pattern fits any name.
  for (const Case& c : cases)
    EXPECT_EQ(matchesLevelPattern(OdString(c.pattern), OdString(c.name)), c.fits)
        << c.pattern << " / " << c.name;
}

TEST_F(PenTable, TheFirstMatchingSectionEndsThePassUnlessTheTableGoesOn)
{
  OdDgElementPtr line = add<OdDgLine2d>(0);
  // In spite of the variable's name this is a line string, element type 4. It fits the section for
  // types 3 and 4 but not the one for type 3 alone.
  OdDgElementPtr arc = add<OdDgLineString2d>(0);
  // A new filter is off; a cleared one with no criterion matches nothing.
  section(OdDgPsSectionFilter(), 1);
  OdDgPsSectionFilter none;
  none.clear();
  // Were one of the first two sections to match, its priority 1 or 2 would turn up below in place
  // of 30.
  section(none, 2);
  section(types({3}), 30);
  OdDgPsPlotStyleSection colour;
  colour.filter = types({3, 4});
  colour.data.setColorOverride(OdDgPlotStyleData::kColorIndex, 7);
  table->appendSection(colour);

  bool order = false;
  const OdDgPlotStyleData* got = apply(line, order);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->hasPriorityOverride());
  EXPECT_EQ(got->getPriority(), 30);
  EXPECT_FALSE(got->hasColorOverride());
  // The priority is what asks for the plot's own order. The line string further down gets a colour
  // only and does not ask.
  EXPECT_TRUE(order);

  // Not a line: only the colour section fits, and the priority stays.
  order = false;
  got = apply(arc, order);
  ASSERT_NE(got, nullptr);
  EXPECT_FALSE(got->hasPriorityOverride());
  EXPECT_TRUE(got->hasColorOverride());
  EXPECT_EQ(got->getColorValue(), 7u);
  EXPECT_FALSE(order);

  table->setContinueAfterMatch(true);
  got = apply(line, order);
  // Both sections now contribute: priority 30 from the first match, colour 7 from the one after
  // it.
  EXPECT_EQ(got->getPriority(), 30);
  EXPECT_TRUE(got->hasColorOverride());
  // One entry per pass, each on top of the one before.
  EXPECT_EQ(line->symbologyCacheDepth(), 2u);
}

TEST_F(PenTable, EachCriterionThatAppliesMustBeMet)
{
  OdDgLevelTableRecordPtr walls = level("Walls-1");
  ASSERT_FALSE(walls.isNull());
  OdSmartPtr<OdDgLine2d> line = add<OdDgLine2d>(0);
  line->setLevelEntryId(walls->getEntryId());
  line->setColorIndex(5);
  // The ranges of ids include both ends: a range that starts and ends at this handle matches,
  // while one from handle + 1 on does not.
  const OdUInt32 handle = static_cast<OdUInt32>(line->elementId().getHandle());

  struct Case
  {
    const char* what;
    std::function<void(OdDgPsSectionFilter&)> set;
    bool matches;
  } cases[] = {
    {"colour", [](OdDgPsSectionFilter& f) { f.colors = {5}; }, true},
    {"other colour", [](OdDgPsSectionFilter& f) { f.colors = {4}; }, false},
    {"level name", [](OdDgPsSectionFilter& f) { f.levelNames = {OdString("Walls-1")}; }, true},
    {"level pattern", [](OdDgPsSectionFilter& f) { f.levelNamePattern = OdString("Walls.*"); }, true},
    {"level pattern off", [](OdDgPsSectionFilter& f) { f.levelNamePattern = OdString(".*Roof"); }, false},
    {"class 0", [](OdDgPsSectionFilter& f) { f.elementClasses = {0}; }, true},
    {"unfilled counts as fill 0", [](OdDgPsSectionFilter& f) { f.fillColors = {0}; }, true},
    {"fill 3", [](OdDgPsSectionFilter& f) { f.fillColors = {3}; }, false},
    {"its handle", [&](OdDgPsSectionFilter& f) { f.idRanges = {{handle, handle}}; }, true},
    {"other handles", [&](OdDgPsSectionFilter& f) { f.idRanges = {{handle + 1, handle + 9}}; }, false},
    {"type and colour", [](OdDgPsSectionFilter& f) { f.elementTypes = {3}; f.colors = {5}; }, true},
    {"type but not colour", [](OdDgPsSectionFilter& f) { f.elementTypes = {3}; f.colors = {6}; }, false},
  };
  // Every case asks the same line, on level "Walls-1" with colour 5 and no fill. When two criteria
  // are set they are joined by and: type 3 with colour 6 fails although the type fits.
  for (const Case& c : cases)
  {
    OdDgPsSectionFilter f;
    f.clear();
    c.set(f);
    EXPECT_EQ(matchesSection(f, *line, db.get()), c.matches) << c.what;
  }
}

TEST_F(PenTable, ACellWithoutALevelGoesByLevel64ForNamesOnly)
{
  // A new database holds the level of entry id 64, its default level.
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr cells = OdDgLevelTableRecord::cast(levels->getAt(64u).openObject().get());
  ASSERT_FALSE(cells.isNull());
  // The level is renamed so that the name can be found through this level only.
  cells->setName(OdString("CellLevel"));
  OdSmartPtr<OdDgCellHeader2d> cell = add<OdDgCellHeader2d>(0);
  cell->setLevelEntryId(0);
  OdDgPsSectionFilter names;
  names.clear();
  names.levelNames = {OdString("CellLevel")};
  // An entry id of 0 means no level. The list of names then falls back to level 64 and matches,
  // while the pattern below, which would fit the same name, gets no such help.
  EXPECT_TRUE(matchesSection(names, *cell, db.get()));
  OdDgPsSectionFilter pattern;
  pattern.clear();
  pattern.levelNamePattern = OdString("Cell.*");
  EXPECT_FALSE(matchesSection(pattern, *cell, db.get()));
}

TEST_F(PenTable, ATextWithASubstitutionGetsItWithoutAnySection)
{
  OdSmartPtr<OdDgText2d> text = add<OdDgText2d>(0);
  ASSERT_EQ(eOk, text->setText(OdString("DATE")));
  OdSmartPtr<OdDgText2d> other = add<OdDgText2d>(0);
  ASSERT_EQ(eOk, other->setText(OdString("NAME")));
  // The table has no section here, so the replacement cannot depend on a match. Only the text
  // "DATE" has an entry.
  table->setTextSubstitution(OdString("DATE"), OdString("28.12.2026"));
  EXPECT_EQ(table->getTextSubstitution(OdString("NAME")), OdString("NAME"));
  bool order = false;
  const OdDgPlotStyleData* got = apply(text, order);
  ASSERT_TRUE(got->hasTextOverride());
  EXPECT_EQ(got->getTextOverride(), OdString("28.12.2026"));
  EXPECT_FALSE(apply(other, order)->hasTextOverride());
  // The flag is shared by both passes and is still false: replacing a text does not ask for the
  // plot's own order.
  EXPECT_FALSE(order);
}

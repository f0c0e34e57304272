// A merged table follows the level the host kept and the colour map: its
// overridden text colour and weight, its row fills and every cell's fill
// and text.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgMergedSymbology.h"
#include "module/DgModule.h"
#include "texttables/DgTableElementGrid.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "texttables/DgTableElement.h"

namespace
{
// The table tests use this value for colours: text colour, row fills, cell fills and the underline
// colour. The table's text weight has its own by-level value, one lower, so the two constants are
// not interchangeable.
constexpr OdUInt32 kByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kTableWeightByLevel = 0xFFFFFFFEu;

// Each test sets symbology on the shared table, calls adapt() and reads the same table back. SetUp
// must put the table in a model first, because adapt() reaches it through its element id and
// overrides() through its level id.
class MergedTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgTableElementPtr table;
  // Palette colour 5 goes to 7; the level's entry gives colour 3, line
  // style 2, weight 4.
  const OdDgMergeColorMap colors{{5u, (199u << 24) | 7u}};
  OdDgLevelOverride entry;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = OdDgTableElement::createObject();
    // Two rounds of one row and one column give the cells (0, 0) to (1, 1) that the fill and text
    // tests address.
    for (int i = 0; i < 2; ++i)
    {
      table->insertRow(0);
      table->insertColumn(0);
    }
    db->models().front()->addElement(table.get());
    entry.colour = 3;
    entry.lineStyle = 2;
    entry.weight = 4;
  }
  // The entry is keyed by the level the table has at the time of the call, so the lookup matches
  // whatever level the table was given.
  OdDgLevelOverrideTable overrides() const { return {{table->getLevelId(), entry}}; }
  // The two switches are independent: withEntry false passes an empty override table, while
  // mapColors decides whether a colour such as 5 goes through the map. By-level values are
  // resolved from the entry alone.
  void adapt(bool withEntry, bool mapColors)
  {
    odDgAdaptMergedElement(table->elementId(), colors, withEntry ? overrides() : OdDgLevelOverrideTable(),
                           0x020000FFu, mapColors);
  }
};

// The by-default flag decides first: when it is set the colour stays as it is, even by level with
// an entry at hand. Otherwise 5 becomes 7 if mapping is on, and by level becomes 3 if an entry
// exists. The high byte of the mapped value, 199, does not reach the table.
TEST_F(MergedTable, TextColourFollowsTheRulesOnlyWhereTheTableOverridesIt)
{
  struct Case
  {
    const char* name;
    OdUInt32 color;
    bool byDefault, withEntry, mapColors;
    OdUInt32 expected;
  } cases[] = {
      {"overridden, mapped", 5, false, false, true, 7},
      {"kept by default, not mapped", 5, true, false, true, 5},
      {"overridden, colours not mapped", 5, false, true, false, 5},
      {"by level with an entry", kByLevel, false, true, false, 3},
      {"by level without an entry", kByLevel, false, false, true, kByLevel},
      {"by level, kept by default", kByLevel, true, true, true, kByLevel},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Colour and flag are set again for each case, because the previous adaptation may have
    // rewritten the colour on the same table.
    table->setTextColor(c.color, c.byDefault);
    adapt(c.withEntry, c.mapColors);
    EXPECT_EQ(c.expected, table->getTextColor());
    EXPECT_EQ(c.byDefault, table->getTextColorByDefault());
  }
}

// Only the table's own by-level weight, overridden and with an entry, becomes 4. The element value
// 0xFFFFFFFF passes through unchanged, as does an explicit weight of 2.
TEST_F(MergedTable, TableWeightByLevelTakesTheEntrysWeight)
{
  struct Case
  {
    const char* name;
    OdUInt32 weight;
    bool byDefault, withEntry;
    OdUInt32 expected;
  } cases[] = {
      {"by level, overridden, entry", kTableWeightByLevel, false, true, 4},
      {"by level, kept by default", kTableWeightByLevel, true, true, kTableWeightByLevel},
      {"by level, no entry", kTableWeightByLevel, false, false, kTableWeightByLevel},
      {"an element's by-level value is no table weight", kByLevel, false, true, kByLevel},
      {"a weight of its own", 2, false, true, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    table->setTextWeight(c.weight, c.byDefault);
    adapt(c.withEntry, true);
    EXPECT_EQ(c.expected, table->getTextWeight());
  }
}

TEST_F(MergedTable, RowFillsAndCellFillsFollowTheColourRule)
{
  table->setOddRowFillOn(true);
  table->setOddRowFillColor(5);
  table->setEvenRowFillColor(kByLevel);
  table->getCell(0, 1)->setFillColor(5);
  table->getCell(1, 0)->setFillColor(kByLevel);
  // A colour kept without a fill is not the cell's colour.
  table->getCell(1, 1)->setFillColor(5);
  // The order matters: the colour goes in first and the fill is switched off after it, which
  // leaves a stored 5 that must not turn into 7.
  table->getCell(1, 1)->setHasFill(false);

  adapt(false, false);
  EXPECT_EQ(5u, table->getOddRowFillColor()) << "nothing found, nothing mapped";

  adapt(true, true);
  EXPECT_EQ(7u, table->getOddRowFillColor());
  EXPECT_EQ(3u, table->getEvenRowFillColor());
  EXPECT_EQ(7u, table->getCell(0, 1)->getFillColor());
  EXPECT_EQ(3u, table->getCell(1, 0)->getFillColor());
  EXPECT_EQ(5u, table->getCell(1, 1)->getFillColor());
  EXPECT_FALSE(table->getCell(1, 1)->hasFill());
  EXPECT_FALSE(table->getCell(0, 0)->hasFill());
}

TEST_F(MergedTable, CellTextNodeAndItsTextsFollowTheRules)
{
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  // The arguments are colour, line style and weight. Colour 5 goes through the map to 7, while the
  // line style 0x7FFFFFFF and the weight are by level and take 2 and 4 from the entry.
  ASSERT_EQ(eOk, node->setUnderlineStyle(5, 0x7FFFFFFF, kByLevel));
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  ASSERT_EQ(eOk, text->setText(OdString("cell")));
  // This is the reverse mix: the colour is by level and becomes 3, while the explicit line style 9
  // has to survive.
  ASSERT_EQ(eOk, text->setUnderlineStyle(kByLevel, 9, 1));
  node->add(text.get());
  table->getCell(1, 1)->setTextNode(node);
  ASSERT_TRUE(table->getCell(1, 1)->hasText());

  adapt(true, true);
  // The node is fetched again after adapting, since the adapted values are in the cell's node and
  // the one built above keeps its 5.
  OdSmartPtr<OdDgTextNode3d> back = table->getCell(1, 1)->getTextNode();
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(7u, back->getUnderlineColor());
  EXPECT_EQ(2u, back->getUnderlineLineStyle());
  EXPECT_EQ(4u, back->getUnderlineWeight());
  const std::vector<OdDgElementPtr> children = back->getChildren();
  ASSERT_EQ(1u, children.size());
  OdDgText3d* child = dynamic_cast<OdDgText3d*>(children[0].get());
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(3u, child->getUnderlineColor());
  EXPECT_EQ(9u, child->getUnderlineLineStyle());
  // The node the caller gave is not the cell's.
  EXPECT_EQ(5u, node->getUnderlineColor());
}
} // namespace

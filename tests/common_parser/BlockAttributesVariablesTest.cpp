#include "BlockAttributes.h"
#include "ParserTestSupport.h"
#include "Variables.h"

TEST_F(CommonParserTest, BlockAttributeHandleRules)
{
  CBlockAttributes store;
  store.AddAttribute("DOOR", "", "WIDTH", "900");
  store.AddAttribute("door", "1A", "WIDTH", "1000");
  ASSERT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(store.FindRecord("Door", "anything")->attributes.at("WIDTH"), "1000");

  CBlockAttributes second;
  second.AddAttribute("door", "1A", "W", "a");
  second.AddAttribute("door", "", "W", "b");
  ASSERT_EQ(second.RecordCount(), 2);
  EXPECT_EQ(second.FindRecord("DOOR", "1a")->attributes.at("W"), "a");
  EXPECT_EQ(second.FindRecord("door", "2B")->attributes.at("W"), "b");
  EXPECT_EQ(second.blockNames.size(), 1u);
  EXPECT_EQ(second.FindRecord("window", ""), nullptr);
}

TEST_F(CommonParserTest, BlockAttributeTrimmingAndCase)
{
  CBlockAttributes store;
  store.AddAttribute("Door ", "", "  W ", "   ");
  store.AddAttribute(" DOOR", "", "w", "x");
  ASSERT_EQ(store.RecordCount(), 1);
  EXPECT_TRUE(store.HasBlockName("door"));
  const auto& attributes = store.records[0].attributes;
  EXPECT_EQ(attributes.at("W"), "");
  EXPECT_EQ(attributes.at("w"), "x");
  EXPECT_EQ(store.records[0].blockName, "door");
}

TEST_F(CommonParserTest, BlockAttributeStoreScalesToManyRecords)
{
  // A parameter file of a few megabytes holds this many entries; each one
  // must cost the same, whatever the store already holds.
  const int count = 20000;
  CBlockAttributes store;
  for (int i = 0; i < count; ++i) {
    store.AddAttribute("Block" + std::to_string(i), "", "T", "v" + std::to_string(i));
    store.AddAttribute("DOOR", "H" + std::to_string(i), "T", "d" + std::to_string(i));
  }
  store.AddAttribute("door", "h7", "T", "changed");  // handles compare ignoring case
  ASSERT_EQ(store.RecordCount(), 2 * count);
  EXPECT_EQ(store.blockNames.size(), static_cast<std::size_t>(count + 1));
  EXPECT_EQ(store.FindRecord("BLOCK123", "any")->attributes.at("T"), "v123");
  EXPECT_EQ(store.FindRecord("door", "h7")->attributes.at("T"), "changed");
  EXPECT_EQ(store.FindRecord("door", "H8")->attributes.at("T"), "d8");
  EXPECT_EQ(store.FindRecord("door", "none"), nullptr);
  // A handle-less record added now serves every other handle; the earlier
  // record for h7 stays first for its own handle, and both take later pairs.
  store.AddAttribute("Door", "", "T", "all");
  store.AddAttribute("Door", "H7", "U", "both");
  EXPECT_EQ(store.FindRecord("door", "none")->attributes.at("T"), "all");
  EXPECT_EQ(store.FindRecord("door", "h7")->attributes.at("T"), "changed");
  EXPECT_EQ(store.FindRecord("door", "h7")->attributes.at("U"), "both");
  EXPECT_EQ(store.records.back().attributes.at("U"), "both");
  // The converter works on a copy.
  const CBlockAttributes copy = store;
  EXPECT_EQ(copy.FindRecord("door", "H9")->attributes.at("T"), "d9");
  EXPECT_TRUE(copy.HasBlockName(" block0 "));
}

TEST_F(CommonParserTest, VariablesAddReplaceAndFind)
{
  CVariable first{"", "Project", "Tower/nA/Pwest", 0.0};
  EXPECT_FALSE(first.AddVariable());
  CVariable again{"pre/P", "PROJECT", "Tower B /p\\n", 2.0};
  EXPECT_TRUE(again.AddVariable());
  ASSERT_EQ(variableList.size(), 1u);
  EXPECT_EQ(variableList[0].name, "Project");

  CVariable found{"keep", "keep", "keep", 9.0};
  EXPECT_FALSE(FindVariable("Project ", found));
  EXPECT_EQ(found.value, "keep");
  ASSERT_TRUE(FindVariable("project", found));
  EXPECT_EQ(found.prefix, "pre\\P");
  EXPECT_EQ(found.value, "Tower B /p\\n");
  EXPECT_DOUBLE_EQ(found.number, 2.0);
  EXPECT_EQ(variableList[0].prefix, "pre/P");  // the stored entry keeps its text

  variableList[0].value = "a/nb/Pc";
  ASSERT_TRUE(FindVariable("PROJECT", found));
  EXPECT_EQ(found.value, "a\\Pb\\Pc");
  ASSERT_TRUE(FindVariable("PROJECT", found));
  EXPECT_EQ(found.value, "a\\Pb\\Pc");
}

TEST_F(CommonParserTest, VariablesListScalesAndFollowsChangesToTheList)
{
  // Many thousands of definitions cost each the same; a redefinition in
  // another letter case still replaces the first entry in place.
  const int count = 20000;
  for (int i = 0; i < count; ++i)
    EXPECT_FALSE((CVariable{"", "Var" + std::to_string(i), std::to_string(i), 0.0}.AddVariable()));
  EXPECT_TRUE((CVariable{"p", "VAR7", "seven", 7.0}.AddVariable()));
  ASSERT_EQ(variableList.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(variableList[7].name, "Var7");
  EXPECT_EQ(variableList[7].value, "seven");
  CVariable found;
  ASSERT_TRUE(FindVariable("var19999", found));
  EXPECT_EQ(found.value, "19999");

  // The list emptied (and refilled) from outside is what the lookup sees.
  variableList.clear();
  EXPECT_FALSE(FindVariable("var7", found));
  variableList.push_back(CVariable{"", "Other", "x", 0.0});
  EXPECT_TRUE(FindVariable("OTHER", found));
  EXPECT_FALSE((CVariable{"", "Var7", "again", 0.0}.AddVariable()));
  EXPECT_TRUE((CVariable{"", "other", "y", 0.0}.AddVariable()));
  ASSERT_EQ(variableList.size(), 2u);
  EXPECT_EQ(variableList[0].value, "y");
  EXPECT_EQ(variableList[1].value, "again");
}

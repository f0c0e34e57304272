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

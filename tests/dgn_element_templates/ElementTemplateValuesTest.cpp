#include <gtest/gtest.h>

#include "levels/DgElementTemplateValues.h"

TEST(ElementTemplateValues, CompoundValuesAnswerOnlyWhatWasSet)
{
  OdDgElementTemplateCompoundValue c;
  c.setValueB(-7);
  EXPECT_EQ(c.getValueA(), 0);
  EXPECT_EQ(c.getValueB(), -7);
  EXPECT_EQ(c.getPresenceFlags(), 0x02);
  EXPECT_TRUE(c.getText().isEmpty());
  c.setText("t");
  EXPECT_EQ(c.getPresenceFlags(), 0x12);
  EXPECT_EQ(c.getText(), OdString("t"));
  auto data = std::make_shared<const std::vector<OdUInt8>>(std::vector<OdUInt8>{1, 2, 3});
  c.setAttachedData(data);
  c.setSubKind(3);

  OdDgElementTemplateValue v;
  v.setCompoundValue(c);
  EXPECT_EQ(v.getKind(), 0u);                   // setters leave the kind alone
  const OdDgElementTemplateCompoundValue back = v.getCompoundValue();
  EXPECT_EQ(back.getSubKind(), 3u);
  EXPECT_EQ(back.getValueB(), -7);
  EXPECT_EQ(back.getAttachedData().get(), data.get());   // shared, not copied
  v.setPointValue(OdGePoint3d(1, 2, 3));
  EXPECT_EQ(v.getPointValue().z, 3.0);
}

TEST(ElementTemplateValues, ListsIgnoreIndexesOutOfRange)
{
  OdDgElementTemplateValueList list;
  OdDgElementTemplateValue v;
  v.setKind(OdDgElementTemplateValue::kText);
  v.setTextValue("first");
  list.appendValue(v);
  for (int i = 0; i < 40; ++i)                   // grows past any first capacity
    list.appendValue(list.getValueAt(0));
  ASSERT_EQ(list.getValueCount(), 41u);
  EXPECT_EQ(list.getValueAt(40).getTextValue(), OdString("first"));
  list.setValueAt(41, OdDgElementTemplateValue());
  EXPECT_EQ(list.getValueCount(), 41u);

  list.appendName("a");
  list.appendName("b");
  EXPECT_TRUE(list.getNameAt(2).isEmpty());
  list.removeNameAt(2);
  list.setNameAt(2, "x");
  EXPECT_EQ(list.getNameCount(), 2u);
  list.removeNameAt(0);
  EXPECT_EQ(list.getNameAt(0), OdString("b"));
}

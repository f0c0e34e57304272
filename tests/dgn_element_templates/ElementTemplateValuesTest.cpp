#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "levels/DgElementTemplateValues.h"
#include "levels/DgTemplateItems.h"
#include "OdError.h"
#include "../dgn_testkit/TestAllocator.h"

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

// An element template's items keep their path and values in these holders:
// a colour setting in the compound value of its value, the path as the
// list's names; copies share the arrays until one of them changes.
TEST(ElementTemplateValues, TemplateItemsAreValueListsOfTheseValues)
{
  OdDgTemplateColor colour;
  colour.setKind(4);
  colour.setColorIndex(3);
  colour.setRgb(0xFFEEDD);
  colour.setBookName(OdString("Book"));
  colour.setExtraBytes({1, 2});
  OdDgTemplateValue value;
  value.setType(OdDgTemplateValue::kColor);
  value.setColorValue(colour);
  OdDgTemplateItem item;
  item.addPathName(OdString("A"));
  item.addPathName(OdString("X"));
  item.addValue(value);

  const OdDgElementTemplateValueList& list = item;
  ASSERT_EQ(list.getNameCount(), 2u);
  EXPECT_EQ(list.getNameAt(1), OdString("X"));
  ASSERT_EQ(list.getValueCount(), 1u);
  const OdDgElementTemplateValue held = list.getValueAt(0);
  EXPECT_EQ(held.getKind(), 6u);
  const OdDgElementTemplateCompoundValue c = held.getCompoundValue();
  EXPECT_EQ(c.getSubKind(), 4u);
  EXPECT_EQ(c.getValueA(), 3);
  EXPECT_EQ(c.getValueB(), 0xFFEEDD);
  EXPECT_EQ(c.getValueC(), 0);
  EXPECT_EQ(c.getPresenceFlags(), 0x13);
  EXPECT_EQ(c.getText(), OdString("Book"));
  ASSERT_TRUE(c.getAttachedData());
  EXPECT_EQ(*c.getAttachedData(), (std::vector<OdUInt8>{1, 2}));
  EXPECT_EQ(item.getValue(0).getColorValue(), colour);

  OdDgTemplateItem copy = item;
  EXPECT_TRUE(copy.sharesArraysWith(item));
  copy.setNameAt(0, OdString("B"));
  EXPECT_FALSE(copy.sharesArraysWith(item));
  EXPECT_EQ(item.getNameAt(0), OdString("A"));
  EXPECT_EQ(copy.getNameAt(0), OdString("B"));
  // A list's own value appended to it.
  item.appendValue(item.getValueAt(0));
  ASSERT_EQ(item.getValueCount(), 2u);
  EXPECT_EQ(item.getValue(1), item.getValue(0));
  EXPECT_EQ(copy.getValueCount(), 1u);
}

// A change that cannot get its memory throws eOutOfMemory and leaves both
// items as they were: an item still sharing its arrays with a copy, and an
// array that has to grow.
TEST(ElementTemplateValues, ChangesWithoutMemoryAreOutOfMemoryAndChangeNothing)
{
  const std::size_t n = 20000;
  OdDgTemplateItem item;
  OdDgTemplateValue value;
  value.setType(OdDgTemplateValue::kColor);
  for (std::size_t i = 0; i < n; ++i)
  {
    item.addPathName(OdString("P"));
    item.addValue(value);
  }
  const OdDgTemplateItem copy = item;
  ASSERT_TRUE(copy.sharesListsWith(item));

  auto codeOf = [](const std::function<void()>& f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  const struct
  {
    const char* what;
    std::function<void(OdDgTemplateItem&)> change;
  } cases[] = {
      {"add a value", [&](OdDgTemplateItem& i) { i.addValue(value); }},
      {"set a value", [&](OdDgTemplateItem& i) { i.setValue(3, value); }},
      {"remove a value", [](OdDgTemplateItem& i) { i.removeValue(0); }},
      {"add a path name", [](OdDgTemplateItem& i) { i.addPathName(OdString("Q")); }},
      {"set a path name", [](OdDgTemplateItem& i) { i.setPathName(3, OdString("Q")); }},
      {"remove a path name", [](OdDgTemplateItem& i) { i.removePathName(0); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTemplateItem changed = item;
    testalloc::refuseFrom = 64 * 1024;
    const OdResult code = codeOf([&] { c.change(changed); });
    testalloc::refuseFrom = 0;
    EXPECT_EQ(code, eOutOfMemory);
    EXPECT_TRUE(changed.sharesListsWith(item));
    EXPECT_EQ(changed.getPathCount(), n);
    EXPECT_EQ(changed.getValueCount(), n);
  }
  // An array of its own that has to grow past what may be had.
  OdDgTemplateItem own = item;
  own.addPathName(OdString("Q"));
  own.addValue(value);
  ASSERT_FALSE(own.sharesListsWith(item));
  while (true)
  {
    testalloc::refuseFrom = 64 * 1024;
    const OdResult code = codeOf([&] { own.addPathName(OdString("R")); });
    testalloc::refuseFrom = 0;
    if (code != eOk)
    {
      EXPECT_EQ(code, eOutOfMemory);
      break;
    }
  }
  EXPECT_EQ(own.getPathName(own.getPathCount() - 1), OdString("R"));
  EXPECT_EQ(copy.getPathCount(), n);
  EXPECT_EQ(item.getPathName(n - 1), OdString("P"));
}
